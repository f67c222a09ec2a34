// CPanelDialog: a message box drawn inside the current panel: a dimmed background covering the
// panel with a framed content box in its middle (title, text, any widgets, a row of buttons).
//
// Left/right move between the buttons, A presses the selected one, B the other one; clicking the
// background cancels unless the dialog is modal. When it hides, for whatever reason, it gives the
// keyboard focus back to the widget that had it, emits hidden and deletes itself on the next
// event-loop pass: a dialog is used once. GUI thread only; the parent panel owns it until then.
#pragma once

#include "shell/controller/controllerevent.h"
#include "shell/widgets/widgetkit.h"

#include <QPointer>

class CControllerHandler;

class CPanelDialog : public TControllerEventWidget<CTransparentButton>
{
    Q_OBJECT

public:
    // Button choices of the convenience constructor.
    enum { k_EButtonsOK = 0, k_EButtonsOKCancel = 1 };

    // An empty dialog over pParent (the panel); sType is the content box's "type", "PanelDialog"
    // when empty.
    CPanelDialog(QWidget *pParent, const QString &sType = QString());
    // Title and text when not empty; nButtons 0 gives "OK", 1 "OK" and "Cancel", others none.
    CPanelDialog(QWidget *pParent, const QString &sTitle, const QString &sText, int nButtons,
                 const QString &sType = QString());

    void AddTitle(const QString &sTitle, Qt::Alignment eAlignment = Qt::AlignLeft);
    void AddText(const QString &sText, Qt::Alignment eAlignment = Qt::AlignLeft);
    void SetText(const QString &sText);
    void AddWidget(QWidget *pWidget);
    // The reject button only when sReject is not empty.
    void AddButtons(const QString &sAccept, const QString &sReject);
    void SetModal(bool bModal) { m_bIgnoreBackgroundClick = bModal; }
    // Shows the dialog over its whole parent and takes the keyboard focus.
    void Show();
    void Done(int nResult);

    // -1 while shown, then 1 accepted or 0 rejected.
    int Result() const { return m_nResult; }
    // Index 0 the accept button, 1 the reject button; null when absent.
    CPushButton *Button(int nIndex) const { return nIndex == 0 || nIndex == 1 ? m_pButtons[nIndex] : nullptr; }
    int SelectedButton() const { return m_nSelectedButton; }
    // The framed content box (made by the constructor); never null while the dialog lives.
    QWidget *Content() const;

    void controllerEvent(QControllerEvent *pEvent) override;

signals:
    void accepted();
    void rejected();
    void finished(int nResult);
    void hidden(CPanelDialog *pDialog);

public slots:
    virtual void OnButtonA();
    virtual void OnButtonB();
    virtual void OnDirectionUp();
    virtual void OnDirectionDown();
    virtual void OnDirectionLeft();
    virtual void OnDirectionRight();
    void accept() { Done(1); }
    void reject() { Done(0); }
    void OnBackgroundClicked();
    void OnFocusDestroyed(QObject *pObject);

protected:
    void hideEvent(QHideEvent *pEvent) override;
    // Follows the parent's resizes to keep covering it; never consumes an event (false, the base
    // class's answer).
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void SelectButton(int nIndex);
    void ClickButton(int nIndex);

    QString m_sType;
    CControllerHandler *m_pControllerHandler = nullptr;
    bool m_bIgnoreBackgroundClick = false;
    CDialogContent *m_pContent = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    QLabel *m_pTextLabel = nullptr;
    CPushButton *m_pButtons[2] = {};
    int m_nSelectedButton = 0;
    int m_nResult = -1;
    QPointer<QWidget> m_pFocusReturn;
};
