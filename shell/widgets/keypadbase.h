// CKeypadBase: what the PIN keypad and the host-address keyboard share: a line edit above a grid
// of keys with "Done" and "Cancel", moved through with the d-pad (or arrow keys) and pressed with
// A; B presses "Cancel". It emits done or cancel; the owner reads the text from the line edit.
//
// GUI thread only. Keys, field, validator and handler are children of the keypad.
#pragma once

#include "shell/controller/controllerevent.h"
#include "shell/widgets/widgetkit.h"

#include <QLineEdit>
#include <QPointer>

class CControllerHandler;
class CFocusGrid;
class QGridLayout;

// The entry field of the keypads (a plain line edit the style sheet addresses by class).
class CLineEdit : public QLineEdit
{
public:
    explicit CLineEdit(QWidget *pParent = nullptr) : QLineEdit(pParent) {}
};

class CKeypadBase : public TControllerEventWidget<QWidget>
{
    Q_OBJECT

public:
    ~CKeypadBase() override;

    CLineEdit *Edit() const { return m_pEdit; }
    CPushButton *DoneButton() const { return m_pDoneButton; }
    CPushButton *CancelButton() const { return m_pCancelButton; }
    QWidget *Selection() const { return m_pSelection; }
    const CFocusGrid *FocusGrid() const { return m_pFocusGrid; }
    CControllerHandler *ControllerHandler() const { return m_pControllerHandler; }

    void controllerEvent(QControllerEvent *pEvent) override;
    void SetSelection(QWidget *pWidget);

signals:
    void done();
    void cancel();

public slots:
    void OnUpdateFocus();
    void OnButtonA();
    void OnButtonB();
    // '<' deletes the character before the cursor; any other key is inserted (if the validator
    // takes it).
    void OnKeyPressed(char cKey);
    void OnButtonDoneClicked();
    void OnButtonCancelClicked();
    void OnDirectionUp();
    void OnDirectionDown();
    void OnDirectionLeft();
    void OnDirectionRight();

protected:
    // Builds the field with the validator's pattern; the subclass then builds its keys with
    // AddKeyRows and selects its first key.
    CKeypadBase(QWidget *pParent, const QString &sValidatorPattern, QLineEdit::EchoMode eEcho);
    // One key per character of each row ('\0' an empty cell, 'A' "Done", 'B' "Cancel", other
    // characters a key made by pfnMakeKey); every row becomes a focus-grid row. Texts are
    // translated in the subclass's context. Returns the first key created, null when the rows
    // hold no key; *ppGrid (when ppGrid is given) the layout. Cannot fail otherwise.
    QWidget *AddKeyRows(const QList<QByteArray> &vecRows, CToolButton *(*pfnMakeKey)(char cKey), QGridLayout **ppGrid);

    CControllerHandler *m_pControllerHandler = nullptr;
    CFocusGrid *m_pFocusGrid = nullptr;
    CLineEdit *m_pEdit = nullptr;
    CPushButton *m_pDoneButton = nullptr;
    CPushButton *m_pCancelButton = nullptr;
    QPointer<QWidget> m_pSelection;
};
