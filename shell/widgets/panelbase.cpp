// The panel base: standard frame, controller selection, dialogs.
#include "shell/widgets/panelbase.h"

#include "shell/controller/controllerhandler.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/panelhost.h"
#include "shell/widgets/paneldialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QtDebug>

namespace {
QWidget *TypedWidget(const char *pszType)
{
    auto *pWidget = new QWidget;
    pWidget->setProperty("type", pszType);
    return pWidget;
}
} // namespace

CPanelBase::CPanelBase(IShellPanelHost *pApp) : m_pApp(pApp)
{
    m_pControllerHandler = new CControllerHandler(this);
    connect(m_pControllerHandler, &CControllerHandler::buttonA, this, &CPanelBase::OnButtonA);
    connect(m_pControllerHandler, &CControllerHandler::buttonB, this, &CPanelBase::OnButtonB);
    connect(m_pControllerHandler, &CControllerHandler::directionUp, this, &CPanelBase::OnDirectionUp);
    connect(m_pControllerHandler, &CControllerHandler::directionDown, this, &CPanelBase::OnDirectionDown);
    connect(m_pControllerHandler, &CControllerHandler::directionLeft, this, &CPanelBase::OnDirectionLeft);
    connect(m_pControllerHandler, &CControllerHandler::directionRight, this, &CPanelBase::OnDirectionRight);
}

CPanelBase::~CPanelBase()
{
    // A dialog still showing goes first, while the panel it reports to is whole: closing the
    // panel's window later would hide it and make it signal a half-destroyed panel.
    if (m_pDialog) {
        disconnect(m_pDialog, nullptr, this, nullptr);
        delete m_pDialog;
    }
    delete m_pFocusGrid;
}

void CPanelBase::SetButtons(int nButtons)
{
    m_nButtons = nButtons;
    if (!m_pBackButton)
        return;
    m_pBackButton->setVisible(nButtons & k_EPanelButtonBack);
    m_pTopLeftPlaceholder->setVisible(!(nButtons & k_EPanelButtonBack));
    m_pNextButton->setVisible(nButtons & k_EPanelButtonNext);
    m_pCloseButton->setVisible(nButtons & k_EPanelButtonClose);
    m_pHelpButton->setVisible(nButtons & k_EPanelButtonHelp);
    m_pTopRightPlaceholder->setVisible(!(nButtons & (k_EPanelButtonNext | k_EPanelButtonClose | k_EPanelButtonHelp)));
}

void CPanelBase::SetTitle(const QString &sTitle)
{
    m_sTitle = sTitle;
    if (m_pTitleLabel) {
        m_pTitleLabel->setText(sTitle);
        m_pTitleLabel->setVisible(!sTitle.isEmpty());
    }
}

void CPanelBase::SetDescription(const QString &sDescription)
{
    m_sDescription = sDescription;
    if (m_pDescriptionLabel) {
        m_pDescriptionLabel->setText(sDescription);
        m_pDescriptionLabel->setVisible(!sDescription.isEmpty());
    }
}

CPushButton *CPanelBase::AddHeaderButton(QLayout *pLayout, const char *pszType, void (CPanelBase::*pfnSlot)())
{
    auto *pButton = new CPushButton;
    pButton->setProperty("type", pszType);
    connect(pButton, &QAbstractButton::clicked, this, pfnSlot);
    pLayout->addWidget(pButton);
    return pButton;
}

void CPanelBase::SetContent(QWidget *pContent, CFocusGrid *pGrid)
{
    ClearLayout(this);
    m_pBackButton = m_pNextButton = m_pCloseButton = m_pHelpButton = nullptr;
    m_pTopLeftPlaceholder = m_pTopRightPlaceholder = m_pSeparator = nullptr;
    m_pTitleLabel = m_pDescriptionLabel = nullptr;

    delete m_pFocusGrid;
    m_pFocusGrid = nullptr;
    m_pSelection = nullptr;
    m_pControllerHandler->Reset();

    setProperty("type", m_sType);
    RestyleWidget(this);
    auto *pLayout = new CMarginlessVBoxLayout(this);

    if (!m_sTitle.isEmpty()) {
        QWidget *pHeader = TypedWidget("PanelHeader");
        auto *pHeaderLayout = new CMarginlessVBoxLayout(pHeader);
        QWidget *pTop = TypedWidget("PanelHeaderTop");
        auto *pTopLayout = new CMarginlessHBoxLayout(pTop);
        m_pBackButton = AddHeaderButton(pTopLayout, "PanelBackButton", &CPanelBase::OnButtonBack);
        m_pTopLeftPlaceholder = TypedWidget("PanelTopLeftButtonPlaceholder");
        pTopLayout->addWidget(m_pTopLeftPlaceholder);
        pTopLayout->addStretch();
        m_pTitleLabel = new QLabel;
        m_pTitleLabel->setProperty("type", "PanelTitle");
        pTopLayout->addWidget(m_pTitleLabel);
        pTopLayout->addStretch();
        m_pNextButton = AddHeaderButton(pTopLayout, "PanelNextButton", &CPanelBase::OnButtonNext);
        m_pCloseButton = AddHeaderButton(pTopLayout, "PanelCloseButton", &CPanelBase::OnButtonClose);
        m_pHelpButton = AddHeaderButton(pTopLayout, "PanelHelpButton", &CPanelBase::OnButtonHelp);
        m_pTopRightPlaceholder = TypedWidget("PanelTopRightButtonPlaceholder");
        pTopLayout->addWidget(m_pTopRightPlaceholder);
        pHeaderLayout->addWidget(pTop);
        m_pSeparator = TypedWidget("PanelSeparator");
        pHeaderLayout->addWidget(m_pSeparator);
        pLayout->addWidget(pHeader);

        m_pDescriptionLabel = new QLabel;
        m_pDescriptionLabel->setProperty("type", "PanelDescription");
        pLayout->addWidget(m_pDescriptionLabel);
    }

    if (pContent) {
        QWidget *pHolder = TypedWidget("PanelContent");
        auto *pHolderLayout = new CMarginlessVBoxLayout(pHolder);
        pHolderLayout->addWidget(pContent);
        pLayout->addWidget(pHolder);
    }

    SetButtons(m_nButtons);
    SetTitle(m_sTitle);
    SetDescription(m_sDescription);

    m_pFocusGrid = pGrid ? pGrid : new CFocusGrid;
    if (m_pBackButton && m_pHelpButton && m_pNextButton && m_pCloseButton)
        m_pFocusGrid->InsertFirstRow({m_pBackButton, m_pHelpButton, m_pNextButton, m_pCloseButton});

    // Content built while a dialog shows goes under it: the dialog stays on top.
    if (m_pDialog)
        m_pDialog->raise();
    QTimer::singleShot(0, this, &CPanelBase::OnUpdateFocus);
}

void CPanelBase::SetSelectionByName(const QString &sName)
{
    if (QWidget *pWidget = findChild<QWidget *>(sName, Qt::FindChildrenRecursively))
        SetSelection(pWidget);
    else
        qWarning() << "Couldn't find widget named" << sName;
}

void CPanelBase::SetSelection(QWidget *pWidget)
{
    if (pWidget == m_pSelection)
        return;
    if (m_pSelection)
        SetStyleProperty(m_pSelection, "state", "normal");
    m_pSelection = pWidget;
    if (pWidget) {
        // A shown dialog keeps the keyboard focus; the selection takes it when the dialog goes.
        if (!BDialogShown())
            pWidget->setFocus(Qt::OtherFocusReason);
        SetStyleProperty(pWidget, "state", "selected");
    }
    QTimer::singleShot(k_nSelectionUpdateDelayMS, Qt::PreciseTimer, this, SLOT(OnSelectionUpdated()));
}

void CPanelBase::ShowDialog(CPanelDialog *pDialog)
{
    HideDialog();
    if (!pDialog)
        return;
    m_pDialog = pDialog;
    connect(pDialog, &CPanelDialog::hidden, this, &CPanelBase::OnDialogHidden);
    pDialog->Show();
}

void CPanelBase::HideDialog()
{
    if (!m_pDialog)
        return;
    CPanelDialog *pDialog = m_pDialog;
    m_pDialog = nullptr;
    pDialog->hide();
}

void CPanelBase::OnDialogHidden(CPanelDialog *pDialog)
{
    if (pDialog != m_pDialog)
        return;
    m_pDialog = nullptr;
    // The dialog gave the focus back to the widget that had it; when that one went with a
    // rebuilt content, the focus comes back to the panel's selection (or the panel).
    QWidget *pFocus = QApplication::focusWidget();
    if (isVisible() && (!pFocus || !isAncestorOf(pFocus)))
        OnUpdateFocus();
}

bool CPanelBase::BDialogShown() const
{
    return m_pDialog && m_pDialog->isVisible();
}

void CPanelBase::controllerEvent(QControllerEvent *pEvent)
{
    m_pControllerHandler->HandleControllerEvent(pEvent);
}

void CPanelBase::OnButtonA() { OnActionSelect(); }
void CPanelBase::OnButtonB() { OnActionCancel(); }
void CPanelBase::OnButtonBack() { OnActionCancel(); }
void CPanelBase::OnButtonNext() { OnActionNext(); }
void CPanelBase::OnButtonClose() { OnActionClose(); }
void CPanelBase::OnButtonHelp() { OnActionHelp(); }

void CPanelBase::OnDirectionUp()
{
    if (!m_pFocusGrid)
        return;
    QWidget *pNext = m_pFocusGrid->Up(m_pSelection);
    // Up onto the header prefers the button that moves on over the one that goes back.
    if (pNext && pNext == m_pBackButton) {
        if (m_pNextButton && m_pNextButton->isVisible())
            pNext = m_pNextButton;
        else if (m_pCloseButton && m_pCloseButton->isVisible())
            pNext = m_pCloseButton;
    }
    SetSelection(pNext);
}

void CPanelBase::OnDirectionDown()
{
    if (m_pFocusGrid)
        SetSelection(m_pFocusGrid->Down(m_pSelection));
}

void CPanelBase::OnDirectionLeft()
{
    if (m_pFocusGrid)
        SetSelection(m_pFocusGrid->Left(m_pSelection));
}

void CPanelBase::OnDirectionRight()
{
    if (m_pFocusGrid)
        SetSelection(m_pFocusGrid->Right(m_pSelection));
}

void CPanelBase::OnActionSelect()
{
    if (auto *pButton = qobject_cast<QAbstractButton *>(m_pSelection.data()))
        pButton->click();
}

void CPanelBase::OnActionCancel()
{
    if ((m_nButtons & k_EPanelButtonBack) && m_pApp)
        m_pApp->Back();
}

void CPanelBase::OnActionNext() {}
void CPanelBase::OnActionClose() {}
void CPanelBase::OnActionHelp() {}

void CPanelBase::OnUpdateFocus()
{
    // A focus reset queued by a content rebuild never takes the focus from a shown dialog.
    if (BDialogShown()) {
        m_pDialog->raise();
        return;
    }
    if (m_pSelection)
        m_pSelection->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void CPanelBase::OnSelectionUpdated() {}
