// The in-panel dialog.
#include "shell/widgets/paneldialog.h"

#include "shell/controller/controllerhandler.h"

#include <QApplication>
#include <QResizeEvent>

CPanelDialog::CPanelDialog(QWidget *pParent, const QString &sType)
    : TControllerEventWidget<CTransparentButton>(pParent), m_sType(sType)
{
    m_pControllerHandler = new CControllerHandler(this);
    connect(m_pControllerHandler, &CControllerHandler::buttonA, this, &CPanelDialog::OnButtonA);
    connect(m_pControllerHandler, &CControllerHandler::buttonB, this, &CPanelDialog::OnButtonB);
    connect(m_pControllerHandler, &CControllerHandler::directionUp, this, &CPanelDialog::OnDirectionUp);
    connect(m_pControllerHandler, &CControllerHandler::directionDown, this, &CPanelDialog::OnDirectionDown);
    connect(m_pControllerHandler, &CControllerHandler::directionLeft, this, &CPanelDialog::OnDirectionLeft);
    connect(m_pControllerHandler, &CControllerHandler::directionRight, this, &CPanelDialog::OnDirectionRight);
    setProperty("type", "PanelDialogBackground");
    connect(this, &QAbstractButton::clicked, this, &CPanelDialog::OnBackgroundClicked);

    auto *pLayout = new CMarginlessVBoxLayout(this);
    m_pContent = new CDialogContent;
    m_pContent->setProperty("type", m_sType.isEmpty() ? QStringLiteral("PanelDialog") : m_sType);
    m_pContentLayout = new CMarginlessVBoxLayout(m_pContent);
    pLayout->addWidget(new CWidgetCenter(m_pContent));
    hide();
    // The background covers the whole panel, following its size.
    if (pParent)
        pParent->installEventFilter(this);
}

CPanelDialog::CPanelDialog(QWidget *pParent, const QString &sTitle, const QString &sText, int nButtons,
                           const QString &sType)
    : CPanelDialog(pParent, sType)
{
    if (!sTitle.isEmpty())
        AddTitle(sTitle, Qt::AlignLeft);
    if (!sText.isEmpty())
        AddText(sText, Qt::AlignLeft);
    if (nButtons == k_EButtonsOK)
        AddButtons(tr("OK"), QString());
    else if (nButtons == k_EButtonsOKCancel)
        AddButtons(tr("OK"), tr("Cancel"));
}

QWidget *CPanelDialog::Content() const
{
    return m_pContent;
}

void CPanelDialog::AddTitle(const QString &sTitle, Qt::Alignment eAlignment)
{
    auto *pTitle = new CWrappingLabel(sTitle);
    pTitle->setProperty("type", "DialogTitle");
    pTitle->setAlignment(eAlignment);
    m_pContentLayout->addWidget(pTitle);
    auto *pSpacing = new QWidget;
    pSpacing->setProperty("type", "DialogTitleSpacing");
    m_pContentLayout->addWidget(pSpacing);
}

void CPanelDialog::AddText(const QString &sText, Qt::Alignment eAlignment)
{
    m_pTextLabel = new CWrappingLabel(sText);
    m_pTextLabel->setProperty("type", "DialogText");
    m_pTextLabel->setAlignment(eAlignment);
    m_pContentLayout->addWidget(m_pTextLabel);
}

void CPanelDialog::SetText(const QString &sText)
{
    if (m_pTextLabel)
        m_pTextLabel->setText(sText);
}

void CPanelDialog::AddWidget(QWidget *pWidget)
{
    m_pContentLayout->addWidget(pWidget);
}

void CPanelDialog::AddButtons(const QString &sAccept, const QString &sReject)
{
    auto *pSpacing = new QWidget;
    pSpacing->setProperty("type", "DialogTitleSpacing");
    m_pContentLayout->addWidget(pSpacing);
    m_pContentLayout->addStretch();
    auto *pRow = new QWidget;
    auto *pRowLayout = new CMarginlessHBoxLayout(pRow);
    if (!sReject.isEmpty()) {
        m_pButtons[1] = new CPushButton(sReject);
        m_pButtons[1]->setProperty("type", "DialogButton");
        connect(m_pButtons[1], &QAbstractButton::clicked, this, &CPanelDialog::reject);
        pRowLayout->addWidget(m_pButtons[1]);
    }
    pRowLayout->addStretch();
    m_pButtons[0] = new CPushButton(sAccept);
    m_pButtons[0]->setProperty("type", "DialogButton");
    connect(m_pButtons[0], &QAbstractButton::clicked, this, &CPanelDialog::accept);
    pRowLayout->addWidget(m_pButtons[0]);
    m_pContentLayout->addWidget(pRow);
}

void CPanelDialog::Show()
{
    m_nResult = -1;
    if (m_pFocusReturn)
        disconnect(m_pFocusReturn, &QObject::destroyed, this, &CPanelDialog::OnFocusDestroyed);
    m_pFocusReturn = QApplication::focusWidget();
    if (m_pFocusReturn)
        connect(m_pFocusReturn, &QObject::destroyed, this, &CPanelDialog::OnFocusDestroyed);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    m_pContent->setFocus(Qt::OtherFocusReason);
    if (m_pButtons[0])
        SelectButton(0);
    else
        m_pContentLayout->addStretch();
}

void CPanelDialog::Done(int nResult)
{
    m_nResult = nResult;
    if (nResult == 0)
        emit rejected();
    else
        emit accepted();
    emit finished(nResult);
    hide();
}

void CPanelDialog::SelectButton(int nIndex)
{
    if (!m_pButtons[nIndex])
        return;
    m_nSelectedButton = nIndex;
    if (CPushButton *pOther = m_pButtons[1 - nIndex])
        SetStyleProperty(pOther, "state", "normal");
    m_pButtons[nIndex]->setFocus(Qt::OtherFocusReason);
    SetStyleProperty(m_pButtons[nIndex], "state", "selected");
}

void CPanelDialog::ClickButton(int nIndex)
{
    if (m_pButtons[nIndex])
        m_pButtons[nIndex]->click();
}

void CPanelDialog::controllerEvent(QControllerEvent *pEvent)
{
    m_pControllerHandler->HandleControllerEvent(pEvent);
}

void CPanelDialog::OnButtonA()
{
    ClickButton(m_nSelectedButton);
}

void CPanelDialog::OnButtonB()
{
    ClickButton(1 - m_nSelectedButton);
}

void CPanelDialog::OnDirectionUp()
{
}

void CPanelDialog::OnDirectionDown()
{
}

void CPanelDialog::OnDirectionLeft()
{
    SelectButton(1);
}

void CPanelDialog::OnDirectionRight()
{
    SelectButton(0);
}

void CPanelDialog::OnBackgroundClicked()
{
    if (!m_bIgnoreBackgroundClick)
        reject();
}

void CPanelDialog::OnFocusDestroyed(QObject *pObject)
{
    if (m_pFocusReturn == pObject || !m_pFocusReturn)
        m_pFocusReturn = nullptr;
}

void CPanelDialog::hideEvent(QHideEvent *pEvent)
{
    TControllerEventWidget<CTransparentButton>::hideEvent(pEvent);
    if (m_pFocusReturn) {
        disconnect(m_pFocusReturn, &QObject::destroyed, this, &CPanelDialog::OnFocusDestroyed);
        m_pFocusReturn->setFocus(Qt::OtherFocusReason);
        m_pFocusReturn = nullptr;
    }
    emit hidden(this);
    deleteLater();
}

bool CPanelDialog::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == parentWidget() && pEvent->type() == QEvent::Resize)
        setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent *>(pEvent)->size()));
    return TControllerEventWidget<CTransparentButton>::eventFilter(pWatched, pEvent);
}
