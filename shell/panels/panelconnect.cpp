// The connect panel's request road: waking, the streaming request, LAN pairing, the streaming
// PIN, progress, failures and the hand-over.
#include "shell/panels/panelconnect.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <cmath>

#include "kbase/files.h"
#include "shell/controller/controllermanager.h"
#include "shell/panels/networktestgraph.h"
#include "shell/panels/panelcomputers.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/widgets/paneldialog.h"
#include "shell/widgets/pinentry.h"

namespace {

qint64 RealNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
qint64 (*g_pfnConnectNowMs)() = &RealNowMs;

// Longest address text handed to the stream client.
constexpr size_t k_cchMaxServerAddress = 128;

QString HexText(const std::vector<uint8> &vecBytes)
{
    static const char k_szHex[] = "0123456789abcdef";
    QString s;
    s.reserve((int)vecBytes.size() * 2);
    for (uint8 b : vecBytes) {
        s.append(QLatin1Char(k_szHex[b >> 4]));
        s.append(QLatin1Char(k_szHex[b & 0xF]));
    }
    return s;
}

} // namespace

void CPanelConnect::SetClockForTesting(qint64 (*pfnNowMs)()) { g_pfnConnectNowMs = pfnNowMs ? pfnNowMs : &RealNowMs; }

CPanelConnect::CPanelConnect(CShellApplication *pApp, int eMode)
    : CPanelBase(pApp), m_pShellApp(pApp), m_pServerManager(pApp->GetServerManager()), m_eMode(eMode)
{
    m_ulHostClientID = GetShellSetting(k_EShellSettingActiveHostClientID).toULongLong();
    m_strHostName = GetShellSetting(k_EShellSettingActiveHostName).toString();
    if (m_eMode == k_EConnectModeConnect && !pApp->BLoadNetworkTestStats(nullptr)) {
        CStreamingClientConfig config;
        pApp->LoadStreamingSettings(config);
        if (config.enable_video_streaming())
            m_eMode = k_EConnectModeNetworkTestThenConnect;
    }
    m_bNetworkTestPending = m_eMode != k_EConnectModeConnect;
    m_pUpdateTimer = new QTimer(this);
    m_pUpdateTimer->setInterval(k_nUpdateMs);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &CPanelConnect::OnUpdate);
    m_pUpdateTimer->start();
    m_pServerManager->AddDelegate(this);
    if (BHostKnown())
        BeginStreamingRequest();
    else
        BeginWaking();
}

CPanelConnect::~CPanelConnect()
{
    m_pServerManager->RemoveDelegate(this);
    // The test's worker stops in m_NetworkTest's destructor (after this body); until then its
    // callback touches only the sample list and mutex, which are destroyed after the test.
}

bool CPanelConnect::BHostKnown() const { return m_pServerManager->GetServerInfo(m_ulHostClientID).m_ulClientID != 0; }

void CPanelConnect::OnUpdate()
{
    switch (m_eState) {
    case k_EConnectStateIdle:
    case k_EConnectStatePINEntry:
        return;
    case k_EConnectStateWaking:
        UpdateWaking();
        return;
    case k_EConnectStateNetworkTest:
        UpdateNetworkTest();
        return;
    default:
        break;
    }
    switch (m_pServerManager->GetState()) {
    case k_EStateStartingStreaming:
        BeginStreamingRequest();
        break;
    case k_EStateStreaming:
        if (m_bNetworkTestPending)
            BeginNetworkTest();
        else
            LaunchStreaming();
        break;
    case k_EStateAuthorizing:
        BeginPairing();
        break;
    default:
        break;
    }
}

// ---- waking ----

void CPanelConnect::BeginWaking()
{
    if (m_eState == k_EConnectStateWaking)
        return;
    ShowConnectingPage();
    m_nWakingStartMs = g_pfnConnectNowMs();
    m_eState = k_EConnectStateWaking;
    m_pServerManager->WakeServer(m_ulHostClientID);
}

void CPanelConnect::UpdateWaking()
{
    if (BHostKnown()) {
        BeginStreamingRequest();
        return;
    }
    if (g_pfnConnectNowMs() - m_nWakingStartMs > k_nWakeTimeoutMs)
        OnRequestFailed(k_EServerRequestResultNotConnected);
}

// ---- the request ----

void CPanelConnect::FillRequestParameters()
{
    CStreamingClientConfig config;
    m_pShellApp->LoadStreamingSettings(config);
    CServerManager &manager = *m_pServerManager;
    manager.m_bEnableVideo = config.enable_video_streaming();
    manager.m_bEnableAudio = config.enable_audio_streaming();
    manager.m_bEnableInput = config.enable_input_streaming();
    const double flRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    manager.m_nMaxResolutionX = (int32)std::lround(m_pShellApp->GetScreenWidth() * flRatio);
    manager.m_nMaxResolutionY = (int32)std::lround(m_pShellApp->GetScreenHeight() * flRatio);
    int nNumerator = 0, nDenominator = 0;
    CShellSystem::GetDisplayRefreshRate(nNumerator, nDenominator);
    manager.m_nFramerateNumerator = nNumerator;
    manager.m_nFramerateDenominator = nDenominator;
    CShellSystem *pSystem = m_pShellApp->GetShellSystem();
    manager.m_bDisplayHDR = pSystem && pSystem->BIsDisplayHDR();
    manager.m_nAudioChannels = pSystem ? pSystem->GetSpeakerChannelCount() : 2;
    manager.m_nGamepadCount = pSystem && pSystem->m_pControllerManager ? pSystem->m_pControllerManager->GetControllerCount() : 0;
    manager.m_eStreamInterface = EStreamInterface(GetShellSetting(k_EShellSettingStreamInterface).toUInt());
    manager.m_bNetworkTest = m_bNetworkTestPending;
}

void CPanelConnect::BeginStreamingRequest()
{
    if (m_eState == k_EConnectStateRequesting)
        return;
    ShowConnectingPage();
    FillRequestParameters();
    m_eState = k_EConnectStateRequesting;
    m_pServerManager->StartStreaming(m_ulHostClientID, m_strStreamingPIN.toUtf8().constData());
}

void CPanelConnect::BeginPairing()
{
    if (m_eState == k_EConnectStatePairing)
        return;
    ShowPairingPage();
    m_eState = k_EConnectStatePairing;
}

void CPanelConnect::OnStreamingProgress(float flProgress)
{
    if (flProgress == 1.0f) {
        ShowConnectingPage();
        return;
    }
    ShowProgressPage();
    m_pProgressBar->setValue((int)std::lround(flProgress * 100.0f));
}

void CPanelConnect::ShowPINEntry()
{
    auto *pEntry = new CPINEntry();
    pEntry->DoneButton()->setText(tr("Connect"));
    m_pPINEdit = pEntry->Edit();
    auto *pDialog = new CPanelDialog(this);
    pDialog->AddTitle(tr("Enter a numeric PIN to connect to the remote computer"), Qt::AlignLeft);
    pDialog->AddWidget(pEntry);
    pDialog->AddText(tr("To update security code: Kelvo > Settings > Farcast > Set PIN"), Qt::AlignLeft);
    connect(pEntry, &CKeypadBase::done, pDialog, &CPanelDialog::accept);
    connect(pEntry, &CKeypadBase::cancel, pDialog, &CPanelDialog::reject);
    connect(pDialog, &CPanelDialog::accepted, this, &CPanelConnect::OnPINEntered);
    connect(pDialog, &CPanelDialog::rejected, this, &CPanelConnect::OnActionCancel);
    ShowDialog(pDialog);
    m_eState = k_EConnectStatePINEntry;
}

void CPanelConnect::OnPINEntered()
{
    if (m_pPINEdit)
        m_strStreamingPIN = m_pPINEdit->text();
    m_pPINEdit = nullptr;
    HideDialog();
    BeginStreamingRequest();
}

void CPanelConnect::OnRequestFailed(EServerRequestResult eResult)
{
    if (eResult == k_EServerRequestResultPINRequired) {
        ShowPINEntry();
        return;
    }
    ShowFailureDialog(tr(GetConnectFailureText(eResult)));
}

void CPanelConnect::ShowFailureDialog(const QString &sText)
{
    auto *pDialog = new CPanelDialog(this, tr("Can't connect to %1").arg(m_strHostName), sText, CPanelDialog::k_EButtonsOK);
    connect(pDialog, &CPanelDialog::finished, this, &CPanelConnect::OnActionCancel);
    ShowDialog(pDialog);
    m_eState = k_EConnectStateIdle;
}

void CPanelConnect::OnActionCancel()
{
    m_pServerManager->StopStreaming(k_EServerRequestResultOK);
    m_pShellApp->Back();
}

void CPanelConnect::LaunchStreaming()
{
    char szServer[k_cchMaxServerAddress] = {};
    m_pServerManager->GetStreamingServerAddress().ToString(szServer, sizeof(szServer));
    const QString sRelay = QString::fromStdString(m_pServerManager->GetStreamingRelayServer());
    const QString sCert = QString::fromStdString(m_pServerManager->GetStreamingCert());
    const QString sKey = HexText(m_pServerManager->GetSessionKey());
    CShellApplication::EStreamHandOverFailure eFailure = CShellApplication::k_EStreamHandOverNoFailure;
    if (!m_pShellApp->StartStreaming((int)m_pServerManager->GetStreamTransport(), m_pServerManager->GetStreamingKelvoID(),
                                     QString::fromUtf8(szServer), sRelay, sCert, sKey, &eFailure)) {
        // The request ends as a failure; the dialog names what failed when it is ours to name.
        m_pServerManager->StopStreaming(k_EServerRequestResultOK);
        if (eFailure == CShellApplication::k_EStreamHandOverKeyFileUnwritten)
            ShowFailureDialog(tr("The session key file could not be written to %1.")
                                  .arg(QDir::toNativeSeparators(QDir::cleanPath(QString::fromUtf8(GetPrefPath())))));
        else
            OnRequestFailed(k_EServerRequestResultFailed);
        return;
    }
    // The shell hides its window and quits its loop; nothing more happens on this panel.
    m_eState = k_EConnectStateIdle;
}

// ---- pages ----

void CPanelConnect::ShowConnectingPage()
{
    if (m_ePage == k_EConnectPageConnecting)
        return;
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Connecting..."));
    SetDescription(tr("Connecting to %1").arg(m_strHostName));
    QWidget *pContent = CreateConnectingContent(m_pShellApp->GetScale());
    m_pProgressBar = nullptr;
    SetContent(pContent, nullptr);
    m_ePage = k_EConnectPageConnecting;
}

void CPanelConnect::ShowProgressPage()
{
    if (m_ePage == k_EConnectPageProgress)
        return;
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Connecting..."));
    SetDescription(tr("Updating game..."));
    auto *pContent = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    m_pProgressBar = new QProgressBar();
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setTextVisible(false);
    pLayout->addStretch(1);
    pLayout->addWidget(m_pProgressBar);
    pLayout->addStretch(1);
    SetContent(pContent, nullptr);
    m_ePage = k_EConnectPageProgress;
}

void CPanelConnect::ShowPairingPage()
{
    if (m_ePage == k_EConnectPagePairing)
        return;
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Pairing"));
    SetDescription(QString());
    auto *pContent = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    auto *pCode = new QLabel(m_pServerManager->BIsAuthorizing() ? QString::fromStdString(m_pServerManager->GetPairingPIN()) : QString());
    pCode->setObjectName(QStringLiteral("PairingPIN"));
    pCode->setProperty("type", "AuthorizationCode");
    pCode->setAlignment(Qt::AlignCenter);
    auto *pLabel = new QLabel(tr("Enter the following code into Kelvo running on %1.").arg(m_strHostName));
    pLabel->setProperty("type", "AuthorizationLabel");
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setWordWrap(true);
    pLayout->addStretch(1);
    pLayout->addWidget(pCode);
    pLayout->addWidget(pLabel);
    pLayout->addStretch(1);
    pLayout->addStretch(1);
    m_pProgressBar = nullptr;
    SetContent(pContent, nullptr);
    m_ePage = k_EConnectPagePairing;
}
