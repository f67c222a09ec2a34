// CPanelBase: the common base of every shell screen. It builds the standard frame (a header with
// back, next, close and help buttons, a title, a separator and a description above the panel's
// own content), keeps the controller selection and moves it with the d-pad through a focus grid,
// turns controller buttons into actions, and shows at most one in-panel dialog at a time.
//
// GUI thread only. The shell application creates a panel, shows it in its root window and
// deletes it when another replaces it.
#pragma once

#include "shell/controller/controllerevent.h"
#include "shell/widgets/widgetkit.h"

#include <QFrame>
#include <QPointer>

class CControllerHandler;
class CFocusGrid;
class CPanelDialog;
class IShellPanelHost;

class CPanelBase : public TControllerEventWidget<QFrame>
{
    Q_OBJECT

public:
    enum {
        k_EPanelButtonBack = 1,
        k_EPanelButtonNext = 2,
        k_EPanelButtonClose = 4,
        k_EPanelButtonHelp = 8,
    };

    // pApp: the shell application (not owned; outlives the panel). The panel has no parent.
    explicit CPanelBase(IShellPanelHost *pApp);
    ~CPanelBase() override;

    // Header button flags; the header's buttons and placeholders follow them when it exists.
    void SetButtons(int nButtons);
    void SetTitle(const QString &sTitle);
    void SetDescription(const QString &sDescription);
    // Rebuilds the panel around pContent (may be null) with pGrid (null: an empty grid); takes
    // ownership of both. Call SetButtons/SetTitle/SetDescription first; choose a selection after.
    void SetContent(QWidget *pContent, CFocusGrid *pGrid);
    // Selects the first descendant with that object name; warns and keeps the selection when none.
    void SetSelectionByName(const QString &sName);
    // Hides the current dialog, then shows pDialog (nothing more when null).
    void ShowDialog(CPanelDialog *pDialog);
    void HideDialog();

    virtual void SetSelection(QWidget *pWidget);

    QWidget *Selection() const { return m_pSelection; }
    CPanelDialog *Dialog() const { return m_pDialog; }
    // True while a dialog of this panel is on the screen.
    bool BDialogShown() const;
    CFocusGrid *FocusGrid() const { return m_pFocusGrid; }
    CControllerHandler *ControllerHandler() const { return m_pControllerHandler; }
    int Buttons() const { return m_nButtons; }
    CPushButton *BackButton() const { return m_pBackButton; }
    CPushButton *NextButton() const { return m_pNextButton; }
    CPushButton *CloseButton() const { return m_pCloseButton; }
    CPushButton *HelpButton() const { return m_pHelpButton; }
    QLabel *TitleLabel() const { return m_pTitleLabel; }
    QLabel *DescriptionLabel() const { return m_pDescriptionLabel; }

    void controllerEvent(QControllerEvent *pEvent) override;

public slots:
    virtual void OnButtonA();
    virtual void OnButtonB();
    virtual void OnButtonBack();
    virtual void OnButtonNext();
    virtual void OnButtonClose();
    virtual void OnButtonHelp();
    virtual void OnDirectionUp();
    virtual void OnDirectionDown();
    virtual void OnDirectionLeft();
    virtual void OnDirectionRight();
    virtual void OnActionSelect();
    virtual void OnActionCancel();
    virtual void OnActionNext();
    virtual void OnActionClose();
    virtual void OnActionHelp();
    virtual void OnUpdateFocus();
    virtual void OnSelectionUpdated();
    void OnDialogHidden(CPanelDialog *pDialog);

protected:
    // The delay after which OnSelectionUpdated follows a selection change.
    static constexpr int k_nSelectionUpdateDelayMS = 10;

    IShellPanelHost *m_pApp;
    CControllerHandler *m_pControllerHandler = nullptr;
    CFocusGrid *m_pFocusGrid = nullptr;
    QString m_sType = QStringLiteral("Panel");
    int m_nButtons = 0;
    CPushButton *m_pBackButton = nullptr;
    CPushButton *m_pNextButton = nullptr;
    CPushButton *m_pCloseButton = nullptr;
    CPushButton *m_pHelpButton = nullptr;
    QWidget *m_pTopLeftPlaceholder = nullptr;
    QWidget *m_pTopRightPlaceholder = nullptr;
    QString m_sTitle;
    QString m_sDescription;
    QLabel *m_pTitleLabel = nullptr;
    QLabel *m_pDescriptionLabel = nullptr;
    QWidget *m_pSeparator = nullptr;
    // Guarded: a panel may delete a selected widget without telling the base.
    QPointer<QWidget> m_pSelection;
    QPointer<CPanelDialog> m_pDialog;

private:
    // A header button of that style-sheet type, clicks connected to pfnSlot, added to pLayout (the
    // layout owns it then). Never null; cannot fail.
    CPushButton *AddHeaderButton(QLayout *pLayout, const char *pszType, void (CPanelBase::*pfnSlot)());
};
