// The computers panel: the scanning, list, Internet-pairing and PIN pages and their actions.
#include "shell/panels/panelcomputers.h"

#include <QMovie>
#include <QScrollArea>
#include <QScroller>
#include <QSettings>
#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "shell/panels/panelrules.h"
#include "shell/panels/panelscroll.h"
#include "shell/panels/panelsupport.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/paneldialog.h"

namespace {

// The connecting animation's unscaled size.
constexpr int k_nConnectingWidth = 600, k_nConnectingHeight = 14;

// The support site named in the empty list: a setting (the host, the support panel's
// k_pszSupportSiteHostKey); empty when none is set, and the list then names no site.
QString &SupportSiteURL()
{
    static QString s_sURL;
    return s_sURL;
}

CPushButton *BottomButton(const QString &sText, const char *pszName)
{
    auto *pButton = new CPushButton(sText);
    pButton->setObjectName(QString::fromLatin1(pszName));
    pButton->setProperty("type", "PanelBottomButton");
    return pButton;
}

} // namespace

void SetSupportSiteURL(const QString &sURL) { SupportSiteURL() = sURL; }
QString GetSupportSiteURL()
{
    if (!SupportSiteURL().isEmpty())
        return SupportSiteURL();
    const QString sHost = QSettings().value(k_pszSupportSiteHostKey).toString();
    return sHost.isEmpty() ? QString() : QStringLiteral("https://") + sHost;
}

QWidget *CreateConnectingRow(float flScale)
{
    auto *pRow = new QWidget();
    auto *pLayout = new CMarginlessHBoxLayout(pRow);
    auto *pDevice = new CImageLabel();
    pDevice->setProperty("type", "ConnectingDeviceIcon");
    auto *pComputer = new CImageLabel();
    pComputer->setProperty("type", "ConnectingComputerIcon");
    auto *pAnimation = new QLabel();
    pAnimation->setObjectName(QStringLiteral("ConnectingAnimation"));
    auto *pMovie = new QMovie(QStringLiteral(":/resources/connecting.gif"), QByteArray(), pAnimation);
    pMovie->setScaledSize(QSize((int)std::floor(k_nConnectingWidth * flScale), (int)std::floor(k_nConnectingHeight * flScale)));
    pAnimation->setMovie(pMovie);
    pMovie->start();
    pLayout->addStretch(1);
    pLayout->addWidget(pDevice);
    pLayout->addWidget(pAnimation);
    pLayout->addWidget(pComputer);
    pLayout->addStretch(1);
    return pRow;
}

QWidget *CreateConnectingContent(float flScale)
{
    auto *pContent = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    pLayout->addStretch(1);
    pLayout->addWidget(CreateConnectingRow(flScale));
    pLayout->addStretch(1);
    return pContent;
}

// ---- one entry ----

CComputerWidget::CComputerWidget(CShellApplication *pApp, uint64 ulClientID) : m_ulClientID(ulClientID)
{
    const ServerInfo_t info = pApp->GetServerManager()->GetServerInfo(ulClientID);
    m_strName = QString::fromStdString(info.m_strHostname);
    setText(m_strName);
    setProperty("type", "ComputerWidget");
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_pActiveIcon = new CImageLabel();
    m_pActiveIcon->setProperty("type", "ComputerActiveIcon");
    m_pActiveIcon->hide();
    auto *pLayout = new CMarginlessVBoxLayout(this);
    auto *pRight = new CWidgetPackRight(m_pActiveIcon);
    pLayout->addWidget(new CWidgetPackTop(pRight));
    connect(this, &QToolButton::clicked, this, &CComputerWidget::OnClicked);
}

void CComputerWidget::SetActive(bool bActive) { m_pActiveIcon->setVisible(bActive); }

bool CComputerWidget::BIsActive() const { return !m_pActiveIcon->isHidden(); }

void CComputerWidget::OnClicked() { emit clicked(this); }

bool CompareComputerNames(const CComputerWidget *a, const CComputerWidget *b)
{
    return a->Name().toLower() < b->Name().toLower();
}

// ---- the panel ----

CPanelComputers::CPanelComputers(CShellApplication *pApp, bool bSetupMode)
    : CPanelBase(pApp), m_pShellApp(pApp), m_pServerManager(pApp->GetServerManager()), m_bSetupMode(bSetupMode)
{
    m_pSearchTimer = new QTimer(this);
    m_pSearchTimer->setSingleShot(true);
    connect(m_pSearchTimer, &QTimer::timeout, this, &CPanelComputers::OnSearchComplete);
    m_pServerManager->AddDelegate(this);
    // On the first start the main panel opens this panel before it starts discovery; a list
    // that is never searched for would stay empty.
    if (m_pServerManager->GetState() == k_EStateOffline)
        m_pServerManager->BStart();
    const int nElapsed = (int)(int32)(GetShellNowMs() - pApp->GetActivatedTime());
    if (nElapsed > k_nActivationWindowMs)
        ShowComputers();
    else
        ShowScanning();
}

CPanelComputers::~CPanelComputers()
{
    ReleaseScrollArea();
    m_pServerManager->RemoveDelegate(this);
    m_listComputers.clear();
}

void CPanelComputers::ReleaseScrollArea()
{
    // The drag gesture's recognizer belongs to Qt's gesture registry until it is ungrabbed.
    if (m_pScrollArea)
        QScroller::ungrabGesture(m_pScrollArea);
    m_pScrollArea = nullptr;
}

void CPanelComputers::ShowScanning()
{
    ReleaseScrollArea();
    m_listComputers.clear();
    m_pActiveComputer = nullptr;
    SetButtons(0);
    SetTitle(tr("Scanning for Computers"));
    SetDescription(tr("Scanning for computers running Kelvo..."));
    QWidget *pContent = CreateConnectingContent(m_pShellApp->GetScale());
    SetContent(pContent, nullptr);
    m_pServerManager->RefreshServers();
    m_pSearchTimer->start(k_nScanMs);
    m_eState = k_EStateScanning;
}

QWidget *CPanelComputers::BuildBottomRow(bool bHaveEntries, QList<QWidget *> *pvecRow, QWidget **ppRescan)
{
    if (m_bSetupMode) {
        CPushButton *pSkip = BottomButton(tr("Skip"), "SkipButton");
        connect(pSkip, &QAbstractButton::clicked, this, &CPanelComputers::OnActionCancel);
        pvecRow->append(pSkip);
    } else if (bHaveEntries) {
        CPushButton *pTest = BottomButton(tr("Network Test"), "NetworkTestButton");
        connect(pTest, &QAbstractButton::clicked, this, &CPanelComputers::OnNetworkTest);
        pTest->setEnabled(GetShellSetting(k_EShellSettingActiveHostClientID).toULongLong() != 0);
        pvecRow->append(pTest);
    }
    CPushButton *pRescan = BottomButton(tr("Rescan"), "RescanButton");
    connect(pRescan, &QAbstractButton::clicked, this, &CPanelComputers::OnRescan);
    pvecRow->append(pRescan);
    CPushButton *pOther = BottomButton(tr("Other Computer"), "OtherComputerButton");
    connect(pOther, &QAbstractButton::clicked, this, &CPanelComputers::OnOtherComputer);
    pvecRow->append(pOther);
    m_pOtherComputerButton = pOther;
    *ppRescan = pRescan;
    return new CWidgetPackLeft(*pvecRow);
}

void CPanelComputers::ShowComputers()
{
    SetButtons(k_EPanelButtonHelp | (m_bSetupMode ? 0 : k_EPanelButtonBack));
    SetTitle(m_bSetupMode ? tr("Connect to Computer") : tr("Computer Settings"));
    SetDescription(m_bSetupMode ? QString() : tr("Select a computer"));
    ReleaseScrollArea();
    m_listComputers.clear();
    m_pActiveComputer = nullptr;
    const uint64 ulActive = GetShellSetting(k_EShellSettingActiveHostClientID).toULongLong();

    for (const auto &entry : m_pServerManager->GetServers()) {
        const ServerInfo_t &info = m_pServerManager->GetServerInfo(entry.first);
        if (!info.m_bStreamingEnabled)
            continue;
        auto *pComputer = new CComputerWidget(m_pShellApp, entry.first);
        connect(pComputer, &CComputerWidget::clicked, this, &CPanelComputers::OnComputerClicked);
        m_listComputers.append(pComputer);
    }
    std::sort(m_listComputers.begin(), m_listComputers.end(), CompareComputerNames);
    if (m_listComputers.isEmpty())
        SetDescription(QString());

    auto *pContent = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    QList<QWidget *> vecEntries;
    QWidget *pSelect = nullptr;
    if (m_listComputers.isEmpty()) {
        const QString sSite = GetSupportSiteURL();
        auto *pEmpty = new QLabel(
            sSite.isEmpty()
                ? tr("No computers running Kelvo were found, please use the \"Other Computer\" button to pair with your computer.")
                : tr("No computers running Kelvo were found, please use the \"Other Computer\" button to pair with your computer.\n\nVisit %1 for help.")
                      .arg(sSite + QStringLiteral("/kelvolink")));
        pEmpty->setProperty("type", "PanelComputersEmptyList");
        pEmpty->setWordWrap(true);
        pLayout->addWidget(pEmpty);
    } else {
        m_pScrollArea = new QScrollArea();
        auto *pRow = new QWidget();
        auto *pRowLayout = new CMarginlessHBoxLayout(pRow);
        for (CComputerWidget *pComputer : m_listComputers) {
            if (pComputer->ClientID() == ulActive) {
                m_pActiveComputer = pComputer;
                pComputer->SetActive(true);
                pSelect = pComputer;
            }
            pRowLayout->addWidget(pComputer);
            vecEntries.append(pComputer);
        }
        if (!pSelect)
            pSelect = m_listComputers.first();
        pRowLayout->addStretch(1);
        m_pScrollArea->setWidget(pRow);
        m_pScrollArea->setWidgetResizable(true);
        m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QScroller::grabGesture(m_pScrollArea, QScroller::LeftMouseButtonGesture);
        pLayout->addWidget(m_pScrollArea);
    }
    pLayout->addStretch(1);
    QList<QWidget *> vecButtons;
    QWidget *pRescan = nullptr;
    pLayout->addWidget(BuildBottomRow(!m_listComputers.isEmpty(), &vecButtons, &pRescan));

    auto *pGrid = new CFocusGrid();
    pGrid->AddRow(vecEntries);
    pGrid->AddRow(vecButtons);
    SetContent(pContent, pGrid);
    SetSelection(pSelect ? pSelect : pRescan);
    m_eState = k_EStateList;
}

void CPanelComputers::OnSearchComplete() { ShowComputers(); }

void CPanelComputers::OnRescan() { ShowScanning(); }

void CPanelComputers::LeaveWithHost()
{
    if (m_bSetupMode)
        m_pShellApp->PushPanel(k_EShellPanelConnectSetupNetworkTest);
    else
        m_pShellApp->PopToPanel(k_EShellPanelMain);
}

void CPanelComputers::OnComputerClicked(CComputerWidget *pComputer)
{
    SetSelection(pComputer);
    if (pComputer != m_pActiveComputer) {
        if (m_pActiveComputer)
            m_pActiveComputer->SetActive(false);
        pComputer->SetActive(true);
        m_pActiveComputer = pComputer;
        (void)BSetShellSetting(k_EShellSettingActiveHostName, pComputer->Name());
        (void)BSetShellSetting(k_EShellSettingActiveHostClientID, (qulonglong)pComputer->ClientID());
        m_pShellApp->ClearNetworkTestStats();
    }
    LeaveWithHost();
}

void CPanelComputers::OnNetworkTest() { m_pShellApp->PushPanel(k_EShellPanelConnectNetworkTest); }

void CPanelComputers::OnOtherComputer() { StartOtherComputerPairing(); }

void CPanelComputers::StartOtherComputerPairing()
{
    ReleaseScrollArea();
    m_listComputers.clear();
    m_pActiveComputer = nullptr;
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Pairing"));
    SetDescription(tr("Connecting to Kelvo..."));
    QWidget *pContent = CreateConnectingContent(m_pShellApp->GetScale());
    SetContent(pContent, nullptr);
    m_eState = k_EStateConnecting;
    m_pServerManager->StartRemotePairing();
}

void CPanelComputers::OnPairingStarted() { ShowPairingPIN(); }

void CPanelComputers::ShowPairingPIN()
{
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Pairing"));
    SetDescription(tr("Waiting for PIN..."));
    auto *pContent = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    pLayout->addStretch(1);
    auto *pCode = new QLabel(m_pServerManager->BIsAuthorizing() ? QString::fromStdString(m_pServerManager->GetPairingPIN()) : QString());
    pCode->setObjectName(QStringLiteral("PairingPIN"));
    pCode->setProperty("type", "AuthorizationCode");
    pCode->setAlignment(Qt::AlignCenter);
    auto *pInstructions = new QLabel(tr("1. Go to Kelvo and click Kelvo > Settings > Farcast\n2. Click on Pair Kelvo Link\n3. Enter this PIN to continue"));
    pInstructions->setProperty("type", "AuthorizationLabelInstructions");
    pInstructions->setWordWrap(true);
    pLayout->addWidget(pCode);
    pLayout->addWidget(pInstructions);
    pLayout->addStretch(1);
    pLayout->addStretch(1);
    SetContent(pContent, nullptr);
    m_eState = k_EStatePIN;
}

void CPanelComputers::OnAuthorizationSucceeded(uint64 ulClientID)
{
    (void)BSetShellSetting(k_EShellSettingActiveHostName, QStringLiteral("Kelvo"));
    (void)BSetShellSetting(k_EShellSettingActiveHostClientID, (qulonglong)ulClientID);
    LeaveWithHost();
}

void CPanelComputers::OnRequestFailed(EServerRequestResult eResult)
{
    // One failure, one dialog: failures reported while it shows (a retry failing again) add none.
    if (BDialogShown())
        return;
    auto *pDialog = new CPanelDialog(this, tr("Can't pair with Kelvo"), tr(GetPairingFailureText(eResult)), CPanelDialog::k_EButtonsOK);
    connect(pDialog, &CPanelDialog::finished, this, &CPanelComputers::OnPairingFailureClosed);
    ShowDialog(pDialog);
}

void CPanelComputers::OnPairingFailureClosed()
{
    OnActionCancel();
    // The list is back; the user was on "Other Computer" and stays there (to try again, or to
    // move on from where they were), not on the list's default selection.
    if (m_eState == k_EStateList && m_pOtherComputerButton)
        SetSelection(m_pOtherComputerButton);
}

void CPanelComputers::OnActionCancel()
{
    switch (m_eState) {
    case k_EStateScanning:
        m_pSearchTimer->stop();
        ShowComputers();
        break;
    case k_EStateList:
        if (!m_bSetupMode) {
            m_pShellApp->Back();
            break;
        }
        (void)BSetShellSetting(k_EShellSettingActiveHostSet, true);
        m_pShellApp->PopToPanel(k_EShellPanelMain);
        break;
    case k_EStateConnecting:
    case k_EStatePIN:
        m_pServerManager->CancelPairing();
        ShowComputers();
        break;
    default:
        break;
    }
}

void CPanelComputers::OnActionHelp()
{
    ShowDialog(new CPanelDialog(this, tr("Tip:"), tr("To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo."),
                                CPanelDialog::k_EButtonsOK));
}

void CPanelComputers::OnSelectionUpdated()
{
    CPanelBase::OnSelectionUpdated();
    if (m_eState == k_EStateList && m_pScrollArea && Selection())
        m_pScrollArea->ensureWidgetVisible(Selection(), k_nEnsureVisibleMargin, k_nEnsureVisibleMargin);
}
