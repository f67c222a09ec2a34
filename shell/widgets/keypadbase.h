// CKeypadBase: what the PIN keypad and the host-address keyboard share: a line edit above a grid
// of keys with "Done" and "Cancel", moved through with the d-pad (or arrow keys) and pressed with
// A; B presses "Cancel". It emits done or cancel; the owner reads the text from the line edit.
// CKeypadKey is the one character key class of both.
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

// One character key of a keypad: it holds its character and emits keyPressed with it when
// clicked (audibly, as every CToolButton). The one-character string of the key goes into the
// dynamic property the keypad's style sheet selects on (named by pszStyleProperty); with
// bShowsCharacter the key also shows its character as text, except '<' (backspace), which the
// style sheet draws as an icon. CPINButton and CKeyButton are its two
// faces: the style sheet also picks them out by class name.
class CKeypadKey : public CToolButton
{
    Q_OBJECT
public:
    CKeypadKey(char cKey, const char *pszStyleProperty, bool bShowsCharacter, QWidget *pParent);
    char Key() const { return m_cKey; }

signals:
    void keyPressed(char cKey);

public slots:
    void OnClick();

private:
    char m_cKey;
};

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
    // characters a key made by pfnMakeKey, its keyPressed connected to OnKeyPressed); every row
    // becomes a focus-grid row. Texts are translated in the subclass's context. Returns the first
    // key created, null when the rows hold no key; *ppGrid (when ppGrid is given) the layout.
    // Cannot fail otherwise.
    QWidget *AddKeyRows(const QList<QByteArray> &vecRows, CKeypadKey *(*pfnMakeKey)(char cKey), QGridLayout **ppGrid);

    CControllerHandler *m_pControllerHandler = nullptr;
    CFocusGrid *m_pFocusGrid = nullptr;
    CLineEdit *m_pEdit = nullptr;
    CPushButton *m_pDoneButton = nullptr;
    CPushButton *m_pCancelButton = nullptr;
    QPointer<QWidget> m_pSelection;
};
