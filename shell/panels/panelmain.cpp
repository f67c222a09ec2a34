// The main panel: its layout, the three status rows, the start-up steps and the buttons.
#include "shell/panels/panelmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "common/hid/controllerfamily.h"
#include "common/hid/sdlgamepadlayer.h"
#include "kbase/files.h"
#include "shell/controller/controllermanager.h"
#include "shell/controller/sdlgamepadcompat.h"
#include "shell/panels/panelrules.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/paneldialog.h"
#include "streaming/client/servers/appimages.h"
#include "streaming/common/streamqualitystats.h"

namespace {

CImageLabel *TypedImage(const char *pszType)
{
    auto *pImage = new CImageLabel();
    pImage->setProperty("type", pszType);
    return pImage;
}

QLabel *TypedLabel(const char *pszType, const QString &sText = QString())
{
    auto *pLabel = new QLabel(sText);
    pLabel->setProperty("type", pszType);
    return pLabel;
}

// The setting "IGNORED" in "activeControllerName" means the user chose no controller.
constexpr const char *k_pszIgnoredController = "IGNORED";

// The rows' own texts (the host and network statuses come from panelrules.h).
constexpr const char *k_pszNoHost = QT_TRANSLATE_NOOP("CPanelMain", "No computer selected");
constexpr const char *k_pszNetworkNotRun = QT_TRANSLATE_NOOP("CPanelMain", "Network test not run");
constexpr const char *k_pszNetworkReady = QT_TRANSLATE_NOOP("CPanelMain", "Network Test Ready");
constexpr const char *k_pszControllerChecking = QT_TRANSLATE_NOOP("CPanelMain", "Checking...");
constexpr const char *k_pszNoController = QT_TRANSLATE_NOOP("CPanelMain", "No Controller Detected");

// The widest that pLabel (styled by the application's style sheet) is with any of the texts;
// its own text is put back. Never fails.
int WidestWith(QLabel *pLabel, const std::vector<const char *> &vecTexts)
{
    pLabel->ensurePolished();
    const QString sOwn = pLabel->text();
    int nWidest = 0;
    for (const char *pszText : vecTexts) {
        pLabel->setText(QCoreApplication::translate("CPanelMain", pszText));
        nWidest = std::max(nWidest, pLabel->sizeHint().width());
    }
    pLabel->setText(sOwn);
    return nWidest;
}

// Keeps a widget's room in its layout while it is hidden.
void KeepRoomWhenHidden(QWidget *pWidget)
{
    QSizePolicy policy = pWidget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    pWidget->setSizePolicy(policy);
}

} // namespace

bool BHasBluetoothControllerOfType(int nControllerType)
{
    for (SDL_JoystickID nID : KlGetJoysticks()) {
        if (LookupControllerType(KlGetJoystickVendorForID(nID), KlGetJoystickProductForID(nID)) == nControllerType &&
            GetSDLGamepadLayer().GetJoystickGUIDForID(nID).data[0] == k_unSDLHardwareBusBluetooth)
            return true;
    }
    return false;
}

CAppButton::CAppButton(uint32 unGameID, const QString &sImagePath) : m_unGameID(unGameID)
{
    setProperty("type", "MainPanelAppButton");
    setIcon(QIcon(sImagePath));
    connect(this, &QToolButton::clicked, this, &CAppButton::OnClicked);
}

void CAppButton::OnClicked() { emit clicked(m_unGameID); }

CPanelMain::CPanelMain(CShellApplication *pApp) : CPanelBase(pApp), m_pShellApp(pApp)
{
    m_pServerManager = pApp->GetServerManager();
    m_pControllerManager = pApp->GetShellSystem() ? pApp->GetShellSystem()->m_pControllerManager : nullptr;
    m_ulActiveHostClientID = GetShellSetting(k_EShellSettingActiveHostClientID).toULongLong();
    if (m_ulActiveHostClientID != 0) {
        if (!GetShellSetting(k_EShellSettingActiveHostSet).toBool())
            (void)BSetShellSetting(k_EShellSettingActiveHostSet, true);
        m_pServerManager->AddKnownServer(m_ulActiveHostClientID);
    } else if (!GetShellSetting(k_EShellSettingActiveHostSet).toBool()) {
        // No host was ever chosen: set-up starts with the computers panel.
        pApp->PushPanel(k_EShellPanelComputersSetup);
        return;
    }
    BuildLayout();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &CPanelMain::OnApplicationStateChanged);
    m_pServerManager->AddDelegate(this);
    m_bRegistered = true;
    if (m_pControllerManager)
        connect(m_pControllerManager, &CControllerManager::controllerConfigurationChanged, this,
                &CPanelMain::OnControllerConfigurationChanged);
    OnApplicationStateChanged(Qt::ApplicationActive);
    QTimer::singleShot(0, this, &CPanelMain::OnAdvancePanelState);
}

CPanelMain::~CPanelMain()
{
    if (m_bRegistered && m_pServerManager)
        m_pServerManager->RemoveDelegate(this);
}

// ---- layout ----

void CPanelMain::BuildLayout()
{
    auto *pRoot = new QWidget();
    auto *pRootLayout = new QVBoxLayout(pRoot);
    pRootLayout->setContentsMargins(0, 0, 0, 0);
    auto *pGrid = new CFocusGrid();

    auto *pHeader = new QWidget();
    auto *pHeaderLayout = new CMarginlessHBoxLayout(pHeader);
    pHeaderLayout->addWidget(TypedLabel("MainPanelTitle", tr("Kelvo Link")));
    pHeaderLayout->addStretch(1);
    auto *pSettings = new CPushButton();
    pSettings->setObjectName(QStringLiteral("SettingsButton"));
    pSettings->setProperty("type", "MainPanelSettingsButton");
    connect(pSettings, &QAbstractButton::clicked, this, &CPanelMain::OnSettings);
    auto *pHelp = new CPushButton();
    pHelp->setObjectName(QStringLiteral("HelpButton"));
    pHelp->setProperty("type", "MainPanelHelpButton");
    connect(pHelp, &QAbstractButton::clicked, this, &CPanelMain::OnSupport);
    pHeaderLayout->addWidget(pSettings);
    pHeaderLayout->addWidget(pHelp);
    pGrid->AddRow({pSettings, pHelp});
    pRootLayout->addWidget(pHeader);

    auto *pDescription = TypedLabel("MainPanelDescription", tr("Stream games from your computer with Kelvo."));
    pDescription->setWordWrap(true);
    pRootLayout->addWidget(pDescription);
    pRootLayout->addWidget(TypedLabel("MainPanelHeaderSpacer"));

    QWidget *pPlayTop = new QWidget();
    pPlayTop->setProperty("type", "MainPanelPlayButtonTop");
    QWidget *pPlay = BuildPlayButton();
    QWidget *pStatus = BuildStatusGrid();
    auto *pTop = new CWidgetPackTop({pPlayTop, new CWidgetPackLeft(pPlay, pStatus)});
    pRootLayout->addWidget(new CWidgetPackLeft(pTop));
    pGrid->AddRow(m_pPlayButton);
    pRootLayout->addStretch(1);

    if (GetShellSetting(k_EShellSettingShowQuickLaunch).toBool())
        pRootLayout->addWidget(BuildQuickLaunch(pGrid));

    SetContent(pRoot, pGrid);
    SetSelection(m_pPlayButton);
}

QWidget *CPanelMain::BuildPlayButton()
{
    m_pPlayButton = new CToolButton();
    m_pPlayButton->setObjectName(QStringLiteral("PlayButton"));
    m_pPlayButton->setProperty("type", "MainPanelPlayButton");
    m_pPlayButton->setText(tr("Start Playing"));
    m_pPlayButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(m_pPlayButton, &QAbstractButton::clicked, this, qOverload<>(&CPanelMain::OnStartPlaying));

    CStreamingClientConfig config;
    m_pShellApp->LoadStreamingSettings(config);
    const bool bVideoOff = !config.enable_video_streaming(), bAudioOff = !config.enable_audio_streaming();
    const bool bInputOff = !config.enable_input_streaming(), bMicOn = config.enable_microphone_streaming();
    if (bVideoOff || bAudioOff || bInputOff || bMicOn) {
        auto *pArea = new QFrame();
        pArea->setProperty("type", "MainPanelDisabledIconArea");
        auto *pAreaLayout = new CMarginlessVBoxLayout(pArea);
        if (bVideoOff)
            pAreaLayout->addWidget(TypedImage("MainPanelVideoDisabled"));
        if (bAudioOff)
            pAreaLayout->addWidget(TypedImage("MainPanelAudioDisabled"));
        if (bInputOff)
            pAreaLayout->addWidget(TypedImage("MainPanelInputDisabled"));
        if (bMicOn)
            pAreaLayout->addWidget(TypedImage("MainPanelMicrophoneEnabled"));
        auto *pLayout = new CMarginlessHBoxLayout(m_pPlayButton);
        pLayout->addStretch(1);
        pLayout->addWidget(new CWidgetPackTop(pArea));
    }
    return m_pPlayButton;
}

QWidget *CPanelMain::BuildStatusGrid()
{
    auto *pArea = new QWidget();
    pArea->setProperty("type", "MainPanelStatusArea");
    auto *pLayout = new QGridLayout(pArea);
    pLayout->setContentsMargins(0, 0, 0, 0);

    m_pComputerIcon = TypedImage("MainPanelComputerIcon");
    m_pHostNameLabel = TypedLabel("MainPanelStatusLabel");
    m_pHostStatusLabel = TypedLabel("MainPanelStatusText");
    m_pHostReadyIcon = TypedImage("MainPanelStatusReady");
    m_pControllerIcon = TypedImage("MainPanelControllerIcon");
    m_pControllerNameLabel = TypedLabel("MainPanelStatusLabel");
    m_pControllerStatusLabel = TypedLabel("MainPanelStatusText");
    m_pControllerReadyIcon = TypedImage("MainPanelStatusReady");
    m_pNetworkIcon = TypedImage("MainPanelNetworkIcon");
    m_pNetworkStatusLabel = TypedLabel("MainPanelStatusLabel");
    m_pNetworkReadyIcon = TypedImage("MainPanelStatusReady");
    m_pHostNameLabel->setObjectName(QStringLiteral("HostName"));
    m_pHostStatusLabel->setObjectName(QStringLiteral("HostStatus"));
    m_pNetworkStatusLabel->setObjectName(QStringLiteral("NetworkStatus"));
    m_pHostReadyIcon->hide();
    m_pControllerReadyIcon->hide();
    m_pNetworkReadyIcon->hide();

    pLayout->addWidget(m_pComputerIcon, 0, 0);
    pLayout->addWidget(new CWidgetPackCenterVertically(m_pHostNameLabel, m_pHostStatusLabel), 0, 1);
    pLayout->addWidget(m_pHostReadyIcon, 0, 2);
    pLayout->addWidget(m_pControllerIcon, 1, 0);
    pLayout->addWidget(new CWidgetPackCenterVertically(m_pControllerNameLabel, m_pControllerStatusLabel), 1, 1);
    pLayout->addWidget(m_pControllerReadyIcon, 1, 2);
    pLayout->addWidget(m_pNetworkIcon, 2, 0);
    pLayout->addWidget(new CWidgetPackCenterVertically(m_pNetworkStatusLabel), 2, 1);
    pLayout->addWidget(m_pNetworkReadyIcon, 2, 2);

    // The box keeps its width while the rows change state (a scan ends, a host or a controller
    // comes, a test is run): the texts column has room for the widest status it can show, and
    // a hidden ready mark keeps its place. Only a name wider than all of them widens it.
    std::vector<const char *> vecStatuses = GetHostStatusTexts();
    vecStatuses.insert(vecStatuses.end(), {k_pszControllerChecking, k_pszNoController});
    std::vector<const char *> vecLines = GetNetworkRatingTexts();
    vecLines.insert(vecLines.end(), {k_pszNoHost, k_pszNetworkNotRun, k_pszNetworkReady});
    pLayout->setColumnMinimumWidth(1, std::max(WidestWith(m_pHostStatusLabel, vecStatuses), WidestWith(m_pNetworkStatusLabel, vecLines)));
    for (CImageLabel *pMark : {m_pHostReadyIcon, m_pControllerReadyIcon, m_pNetworkReadyIcon})
        KeepRoomWhenHidden(pMark);
    return pArea;
}

QWidget *CPanelMain::BuildQuickLaunch(CFocusGrid *pGrid)
{
    auto *pRow = new QWidget();
    auto *pLayout = new CMarginlessHBoxLayout(pRow);
    CAppImages images(nullptr, 1, 0);
    images.LoadRecentApps();
    const std::vector<uint32> &vecApps = images.GetRecentApps();
    QList<QWidget *> vecFocus;
    const size_t cApps = std::min(vecApps.size(), (size_t)k_cMaxQuickLaunchApps);
    for (size_t i = 0; i < cApps; ++i) {
        const std::string sPath = CAppImages::GetImagePath(vecApps[i]);
        if (!BPathExists(sPath.c_str()))
            continue; // a missing picture drops the game; later ones do not take its place
        auto *pButton = new CAppButton(vecApps[i], QString::fromStdString(sPath));
        connect(pButton, &CAppButton::clicked, this, qOverload<uint32>(&CPanelMain::OnStartPlaying));
        pLayout->addWidget(pButton);
        vecFocus.append(pButton);
        m_vecAppButtons.append(pButton);
    }
    pLayout->addStretch(1);
    if (!vecFocus.isEmpty())
        pGrid->AddRow(vecFocus);
    return pRow;
}

// ---- start-up steps ----

void CPanelMain::OnAdvancePanelState()
{
    constexpr int k_nLastStartupStep = 3;
    for (;;) {
        if (m_nStartupStep == k_nLastStartupStep) {
            OnCheckSystemState();
            return;
        }
        ++m_nStartupStep;
        if (m_nStartupStep == 1 && BShowUnsupportedHardwareWarning())
            return; // the dialog's end resumes the steps
        if (m_nStartupStep == 2 && BShowDeviceIDRenewal())
            return;
        if (m_nStartupStep == k_nLastStartupStep) {
            OnCheckSystemState();
            return;
        }
    }
}

bool CPanelMain::BShowUnsupportedHardwareWarning()
{
    if (GetShellSetting(k_EShellSettingUnsupportedHardwareShown).toBool())
        return false;
    CShellSystem *pSystem = m_pShellApp->GetShellSystem();
    int eReason = 1;
    if (!pSystem || pSystem->BIsSupportedDevice(eReason))
        return false;
    const QString sHost = pSystem->GetHostName();
    constexpr int k_eReasonNetwork = 2;
    CPanelDialog *pDialog =
        eReason == k_eReasonNetwork
            ? new CPanelDialog(this, tr("Warning: Unsupported Device"),
                               tr("This device (%1) doesn't have the network performance to stream Kelvo games.").arg(sHost),
                               CPanelDialog::k_EButtonsOK)
            : new CPanelDialog(this, tr("Warning: Unknown Device"),
                               tr("Kelvo Link performance hasn't been verified on this device (%1), so it may not perform well.").arg(sHost),
                               CPanelDialog::k_EButtonsOK);
    connect(pDialog, &CPanelDialog::finished, this, &CPanelMain::OnAdvancePanelState);
    pDialog->Show();
    (void)BSetShellSetting(k_EShellSettingUnsupportedHardwareShown, true);
    return true;
}

bool CPanelMain::BShowDeviceIDRenewal()
{
    std::string sKeptAs;
    m_pServerManager->GetClientID();
    if (!m_pServerManager->TakeDeviceIDRenewal(&sKeptAs))
        return false;
    QString sText = tr("This device's id could not be read, so it has a new one. Every computer it was paired with must be "
                       "paired again.");
    if (!sKeptAs.empty())
        sText += QStringLiteral("\n\n") + tr("The old file is kept as %1.").arg(QString::fromStdString(sKeptAs));
    auto *pDialog = new CPanelDialog(this, tr("Pairing Needed Again"), sText, CPanelDialog::k_EButtonsOK);
    connect(pDialog, &CPanelDialog::finished, this, &CPanelMain::OnAdvancePanelState);
    pDialog->Show();
    return true;
}

void CPanelMain::OnCheckSystemState()
{
    if (m_pControllerManager && m_pControllerManager->BHasUnconfiguredController()) {
        m_pShellApp->PushPanel(k_EShellPanelControllers);
        return;
    }
    QTimer::singleShot(k_nSystemCheckMs, this, &CPanelMain::OnCheckSystemState);
}

// ---- application state and scans ----

int CPanelMain::ElapsedSinceActivation() const
{
    return (int)(int32)(GetShellNowMs() - m_pShellApp->GetActivatedTime());
}

void CPanelMain::OnApplicationStateChanged(Qt::ApplicationState eState)
{
    if (eState == Qt::ApplicationSuspended) {
        m_pServerManager->Stop();
        return;
    }
    if (eState != Qt::ApplicationActive)
        return;
    if (m_pServerManager->GetState() == k_EStateOffline)
        m_pServerManager->BStart();
    const int nElapsed = ElapsedSinceActivation();
    if (nElapsed < k_nComputerScanMs) {
        ++m_nComputerScans;
        QTimer::singleShot(k_nComputerScanMs - nElapsed, this, &CPanelMain::OnScanningComputersComplete);
        if (nElapsed < k_nControllerScanMs) {
            ++m_nControllerScans;
            QTimer::singleShot(k_nControllerScanMs - nElapsed, this, &CPanelMain::OnScanningControllersComplete);
            UpdateAllStatus();
            return;
        }
    } else if (m_ulActiveHostClientID != 0 && m_nComputerScans == 0 &&
               m_pServerManager->GetServerInfo(m_ulActiveHostClientID).m_ulClientID == 0) {
        ++m_nComputerScans;
        QTimer::singleShot(k_nComputerScanMs, this, &CPanelMain::OnScanningComputersComplete);
    }
    UpdateControllerStatus(true);
    UpdateAllStatus();
}

void CPanelMain::OnControllerConfigurationChanged()
{
    const bool bActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    UpdateControllerStatus(m_nControllerScans == 0 && bActive);
}

void CPanelMain::OnScanningComputersComplete()
{
    if (--m_nComputerScans == 0)
        UpdateHostStatus();
}

void CPanelMain::OnScanningControllersComplete()
{
    if (--m_nControllerScans == 0)
        UpdateControllerStatus(true);
}

void CPanelMain::OnRemoteClientServiceConnected()
{
    ++m_nComputerScans;
    QTimer::singleShot(k_nComputerScanMs, this, &CPanelMain::OnScanningComputersComplete);
    UpdateHostStatus();
}

void CPanelMain::OnServerUpdated(uint64 ulClientID)
{
    if (ulClientID == m_ulActiveHostClientID)
        UpdateHostStatus();
}

void CPanelMain::OnServerRemoved(uint64 ulClientID) { OnServerUpdated(ulClientID); }

// ---- status rows ----

void CPanelMain::UpdateAllStatus()
{
    UpdateHostStatus();
    UpdateControllerStatus(false);
    UpdateNetworkStatus();
}

void CPanelMain::UpdateHostStatus()
{
    if (m_ulActiveHostClientID == 0) {
        m_pHostNameLabel->setText(tr(k_pszNoHost));
        m_pHostStatusLabel->setText(QString());
        m_pHostStatusLabel->hide();
        m_pHostReadyIcon->hide();
        return;
    }
    m_bHostReady = false;
    QString sName = GetShellSetting(k_EShellSettingActiveHostName).toString();
    const ServerInfo_t &info = m_pServerManager->GetServerInfo(m_ulActiveHostClientID);
    QString sStatus;
    if (info.m_ulClientID != 0) {
        const QString sListed = QString::fromStdString(info.m_strHostname);
        if (sListed != sName) {
            sName = sListed;
            (void)BSetShellSetting(k_EShellSettingActiveHostName, sName);
        }
        HostStatus_t status = GetListedHostStatus(info);
        sStatus = tr(status.m_pszText);
        m_bHostReady = status.m_bReady;
    } else {
        sStatus = tr(GetUnlistedHostStatus(m_nComputerScans > 0, m_pServerManager->BIsRemoteClientServiceEnabled(),
                                           m_pServerManager->BIsRemoteClientServiceConnected()));
    }
    m_pHostNameLabel->setText(sName);
    m_pHostStatusLabel->setText(sStatus);
    m_pHostStatusLabel->setVisible(!sStatus.isEmpty());
    m_pHostReadyIcon->setVisible(m_bHostReady);
    if (m_bHostReady && m_pShellApp->m_bAutoConnect)
        QTimer::singleShot(0, this, qOverload<>(&CPanelMain::OnStartPlaying));
}

void CPanelMain::UpdateControllerStatus(bool bRescan)
{
    CShellSystem *pSystem = m_pShellApp->GetShellSystem();
    const QString sTouch = pSystem ? pSystem->GetTouchControllerName() : QString();
    QString sName = GetShellSetting(k_EShellSettingActiveControllerName).toString();
    if (sName == QLatin1String(k_pszIgnoredController))
        sName.clear();
    auto bHasNamed = [this](const QString &s) { return m_pControllerManager && m_pControllerManager->BHasControllerNamed(s); };
    if (bRescan || sName.isEmpty() || sName == sTouch) {
        if (!bHasNamed(sName)) {
            const QString sFirst = m_pControllerManager ? m_pControllerManager->GetFirstControllerName() : QString();
            if (!sFirst.isEmpty()) {
                sName = sFirst;
                (void)BSetShellSetting(k_EShellSettingActiveControllerName, sName);
            } else if (pSystem && pSystem->BHasTouchController()) {
                sName = sTouch;
                (void)BSetShellSetting(k_EShellSettingActiveControllerName, sName);
            } else {
                (void)BSetShellSetting(k_EShellSettingActiveControllerName, QString());
            }
        }
    }
    m_bControllerReady = bHasNamed(sName) || (!sName.isEmpty() && sName == sTouch);
    const char *pszIcon = sName == QLatin1String(CControllerManager::k_pszKelvoControllerName) ? "MainPanelKelvoControllerIcon"
                          : (!sTouch.isEmpty() && sName == sTouch)                               ? "MainPanelTouchControllerIcon"
                                                                                                 : "MainPanelGameControllerIcon";
    m_pControllerIcon->setProperty("type", pszIcon);
    m_pControllerIcon->setStyle(nullptr);
    m_pControllerIcon->setStyle(QApplication::style());
    m_pControllerNameLabel->setText(sName);
    m_pControllerNameLabel->setVisible(!sName.isEmpty());
    if (!m_bControllerReady)
        m_pControllerStatusLabel->setText(tr(m_nControllerScans > 0 ? k_pszControllerChecking : k_pszNoController));
    m_pControllerStatusLabel->setVisible(!m_bControllerReady);
    m_pControllerReadyIcon->setVisible(m_bControllerReady);
}

void CPanelMain::UpdateNetworkStatus()
{
    if (m_ulActiveHostClientID == 0) {
        m_pNetworkStatusLabel->setText(tr(k_pszNetworkNotRun));
        m_pNetworkReadyIcon->hide();
        return;
    }
    NetworkTestResult_t result;
    if (!m_pShellApp->BLoadNetworkTestStats(&result)) {
        m_pNetworkStatusLabel->setText(tr(k_pszNetworkReady));
        m_pNetworkReadyIcon->hide();
        return;
    }
    const int eRating = CStreamQualityStats::RateQuality(result.m_flMeanMS, result.m_flStdDevMS, result.m_flLossPercent);
    m_pNetworkStatusLabel->setText(tr(GetNetworkRatingText(eRating)));
    m_pNetworkReadyIcon->setVisible(eRating == k_EStreamQualityExcellent);
}

// ---- buttons ----

void CPanelMain::OnStartPlaying() { OnStartPlaying(0u); }

void CPanelMain::OnStartPlaying(uint32 unGameID)
{
    m_pServerManager->m_ulGameID = unGameID;
    if (unGameID != 0) {
        CAppImages images(nullptr, 1, 0);
        images.LoadRecentApps();
        images.AddRecentApp(unGameID);
    }
    m_pShellApp->PushPanel(m_ulActiveHostClientID != 0 ? k_EShellPanelConnect : k_EShellPanelComputersSetup);
}

void CPanelMain::OnSettings() { m_pShellApp->PushPanel(k_EShellPanelSettings); }

void CPanelMain::OnSupport() { m_pShellApp->PushPanel(k_EShellPanelSupport); }

void CPanelMain::OnActionCancel()
{
    CShellSystem *pSystem = m_pShellApp->GetShellSystem();
    if (pSystem && (pSystem->BIsTV() || pSystem->BIsDesktop()))
        QCoreApplication::quit();
}

void CPanelMain::OnReset()
{
    (void)BSetShellSetting(k_EShellSettingWelcomeShown, false);
    (void)BSetShellSetting(k_EShellSettingActiveControllerName, QString());
    (void)BSetShellSetting(k_EShellSettingActiveHostName, QString());
    (void)BSetShellSetting(k_EShellSettingActiveHostClientID, 0);
    m_pShellApp->ClearNetworkTestStats();
    QCoreApplication::quit();
}
