// The shell pass: start-up, panel stack, window geometry and tear-down.
#include "shell/shellapplication.h"

#include <cmath>

#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtDebug>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "shell/core/stylesheetrules.h"
#include "shell/clicksound.h"
#include "shell/controller/controllermanager.h"
#include "shell/localizedapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/soundmanager.h"
#include "shell/widgets/widgetkit.h"
#include "streaming/client/servers/remoteclientsession.h"
#include "streaming/client/servers/servermanager.h"

#include <SDL.h>

QStringList g_PendingStreamingArgs;
bool g_bStreamingRequested = false;
std::vector<UnshownStreamMessage_t> g_PendingStreamEndMessages;

namespace {

ShellPanelFactory_t g_pfnPanelFactory = nullptr;
QString &OrganizationDomain()
{
    static QString s_sDomain = QStringLiteral("kelvo.invalid");
    return s_sDomain;
}

constexpr qint64 k_nGeometrySettleMs = 2000;

qint64 (*g_pfnShellClock)() = nullptr;

// Milliseconds since the epoch, or the test's clock.
qint64 NowMs() { return g_pfnShellClock ? g_pfnShellClock() : QDateTime::currentMSecsSinceEpoch(); }

} // namespace

void SetShellClockForTesting(qint64 (*pfnNowMs)()) { g_pfnShellClock = pfnNowMs; }
qint64 GetShellNowMs() { return NowMs(); }
void SetShellPanelFactory(ShellPanelFactory_t pfnFactory) { g_pfnPanelFactory = pfnFactory; }
ShellPanelFactory_t GetShellPanelFactory() { return g_pfnPanelFactory ? g_pfnPanelFactory : &CreatePlaceholderPanel; }
void SetShellOrganizationDomain(const QString &sDomain) { OrganizationDomain() = sDomain; }

// The outside services' settings, read from the shell's settings store when they are there
// (tests and the demo point them at loopback stand-ins).
static void ApplyShellServiceSettings()
{
    QCoreApplication::setOrganizationDomain(BHasShellSetting(k_EShellSettingOrganizationDomain)
                                                ? GetShellSetting(k_EShellSettingOrganizationDomain).toString()
                                                : OrganizationDomain());
    if (BHasShellSetting(k_EShellSettingNetworkConfigURL))
        SetNetworkConfigURL(GetShellSetting(k_EShellSettingNetworkConfigURL).toString());
    if (BHasShellSetting(k_EShellSettingAppID))
        SetShellApplicationID(GetShellSetting(k_EShellSettingAppID).toUInt());
    if (BHasShellSetting(k_EShellSettingWebAPIHost))
        SetWebAPIHost(k_EWebAPIHostPublic, GetShellSetting(k_EShellSettingWebAPIHost).toString().toUtf8().constData());
    if (BHasShellSetting(k_EShellSettingWebCAFile))
        SetWebRequestExtraCAFile(GetShellSetting(k_EShellSettingWebCAFile).toString().toUtf8().constData());
}

bool BShouldShowWelcomePanel() { return !GetShellSetting(k_EShellSettingWelcomeShown).toBool(); }

// ---- companions --------------------------------------------------------------------------

void CRootWindow::moveEvent(QMoveEvent *pEvent)
{
    m_pShellApp->OnRootWindowMoved();
    QWidget::moveEvent(pEvent);
}

void CRootWindow::resizeEvent(QResizeEvent *pEvent)
{
    m_pShellApp->OnRootWindowResized();
    QWidget::resizeEvent(pEvent);
}

void CApplicationStateWatcher::OnApplicationStateChanged(Qt::ApplicationState eState)
{
    m_pShellApp->OnApplicationStateChanged(eState);
}

CServerManagerNetworkWatcher::CServerManagerNetworkWatcher(CServerManager *pServerManager)
    : QObject(nullptr), m_pServerManager(pServerManager), m_pTimer(new QTimer(this))
{
    connect(m_pTimer, &QTimer::timeout, this, &CServerManagerNetworkWatcher::OnUpdate);
    m_pTimer->start(100);
}

void CServerManagerNetworkWatcher::OnUpdate() { m_pServerManager->RunFrame(); }

// ---- CShellApplication -------------------------------------------------------------------

namespace {
// The shell's settings file when it does not read as the settings store's text (random bytes,
// NUL bytes, lines the store would drop) or Qt cannot read it: set aside (NAME.bad, a warning)
// before the shell's first setting writes a fresh file over it. A missing file is left alone.
void SetAsideUnreadableSettings()
{
    QString sPath;
    bool bFormatError = false;
    {
        QSettings settings;
        bFormatError = settings.status() == QSettings::FormatError;
        sPath = settings.fileName();
    }
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (!bFormatError && BReadsAsShellSettingsText(bytes.toStdString()))
        return;
    (void)BMoveAsideUnreadableFile(sPath.toUtf8().constData(), "shell settings");
}
} // namespace

CShellApplication::CShellApplication() : QObject(nullptr) {}

CShellApplication::~CShellApplication()
{
    Shutdown();
    m_pixmapCache.clear();
    m_customHosts.clear();
    m_history.clear();
}

bool CShellApplication::BInit(int &argc, char **argv)
{
    m_nActivatedTime = NowMs();

    // Qt 6 always scales by the device pixel ratio; the style sheet does its own scaling, so the
    // ratio is held at 1 (environment before the application object, whole-ratio rounding off).
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);

    m_pApplication = new CLocalizedApplication(argc, argv);
    m_pShellSystem = new CShellSystem();
    SetShellSettingsMobileDevice(m_pShellSystem->BIsMobileDevice());
    m_nCurrentPanel = 0;

    auto *pWatcher = new CApplicationStateWatcher(this, m_pApplication);
    connect(m_pApplication, &QGuiApplication::applicationStateChanged, pWatcher,
            &CApplicationStateWatcher::OnApplicationStateChanged);

    QCoreApplication::setOrganizationName("Tarvo Corporation");
    QCoreApplication::setApplicationName("KelvoLink");
    // The icon and desktop entry the install puts in share/: desktops match the windows to them.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/kelvolink.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral(KL_APP_ID));
    SetAsideUnreadableSettings();
    ApplyShellServiceSettings();

    // The stream client of the last pass quit SDL, which freed SDL's log lock; SDL makes it again
    // without a lock on whichever thread logs first, and this pass's web worker may log while the
    // sound start below takes it. SDL_Init with no subsystem makes it here, before any thread of
    // this pass exists.
    SDL_Init(0);
    CreateServerManager();
    if (!BNetworkConfigFetched())
        StartNetworkConfigDownload();

    m_pApplication->installEventFilter(new CShellURLHandler(this, m_pApplication));
    if (BHandOverStartupURL())
        return false;

    LoadApplicationFonts(m_pShellSystem->GetLanguage());
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(font);

    CShellSystem::GetScreenSize(m_nScreenWidth, m_nScreenHeight);
    CompleteWindowDefaults();
    m_pApplication->setAutoSipEnabled(false);

    CStreamingClientConfig config;
    LoadStreamingSettings(config);
    if (!config.windowed())
        QCursor::setPos(65535, 65535);

    // SDL2's hint list is not safe to grow while an SDL thread reads it, and the sound device's
    // thread reads hints as it starts: the controller manager enters its hints (and the only
    // one a panel sets later) before the sound starts.
    m_pShellSystem->m_pControllerManager = new CControllerManager(m_pApplication);
    SDL_SetHint(k_pszHintLowLatencyAudio, nullptr);
    m_pShellSystem->CreateSoundManager();
    // Every button of the widget kit plays the click first.
    SetShellClickSound(&PlayClickSound);

    CreateRootWindow(config.windowed());
    AdvancePanel();
    return true;
}

void CShellApplication::CreateServerManager()
{
    // Hosts paired over the Internet are reached through the remote-client service: without the
    // session factory the manager never connects to it and "Other Computer" always fails.
    SetRemoteClientSessionFactory(&CreateRemoteClientSession);
    m_pServerManager = new CServerManager();
    m_pServerManager->SetRemoteClientServiceEnabled(true);
    m_pServerManager->SetDeviceName(m_pShellSystem->GetHostName().toUtf8().constData());
    m_pServerManager->SetDeviceModel(m_pShellSystem->GetDeviceModel().toUtf8().constData());
    m_pServerManager->SetDeviceSerial(m_pShellSystem->GetDeviceSerial().toUtf8().constData());
    m_pServerManager->SetDeviceProvisioningID(m_pShellSystem->GetDeviceProvisioningID());

    const quint64 ulActive = GetShellSetting(k_EShellSettingActiveHostClientID).toULongLong();
    if (ulActive != 0) {
        const quint64 ulMapped = m_pServerManager->TranslateClientID(ulActive);
        if (ulMapped != ulActive)
            (void)BSetShellSetting(k_EShellSettingActiveHostClientID, ulMapped);
    }

    if (m_pShellSystem->BIsHMD())
        m_pServerManager->m_eFormFactor = EStreamDeviceFormFactor(5);
    else if (m_pShellSystem->BIsMobileDevice())
        m_pServerManager->m_eFormFactor = EStreamDeviceFormFactor(1 + (SDL_IsTablet() ? 1 : 0));
    else
        m_pServerManager->m_eFormFactor = EStreamDeviceFormFactor(3 + (m_pShellSystem->BIsTV() ? 1 : 0));
    m_pServerManager->EnableFullDiscovery();
    m_pNetworkWatcher = new CServerManagerNetworkWatcher(m_pServerManager);
}

bool CShellApplication::BHandOverStartupURL()
{
    g_bStreamingRequested = false;
    static bool s_bURLArgumentTaken = false;
    // The start-up URL is handed over in the first pass only: it stays in the arguments of
    // every later pass, and taking it again would stream again after each stream forever.
    if (!s_bURLArgumentTaken) {
        const QStringList args = QCoreApplication::arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (args[i].contains("://")) {
                s_bURLArgumentTaken = true;
                LaunchStreamingClient(QStringList());
                break;
            }
        }
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return g_bStreamingRequested;
}

void CShellApplication::CreateRootWindow(bool bWindowed)
{
    m_pRootWindow = new CRootWindow(this);
    m_pRootWindow->setWindowTitle(tr("Kelvo Link"));
    SetWindowed(bWindowed);
    m_pRootWindow->show();
    m_pPanelLayout = new QVBoxLayout(m_pRootWindow);
    m_pPanelLayout->setContentsMargins(0, 0, 0, 0);
    m_pPanelLayout->setSpacing(0);
}

int CShellApplication::Exec() { return QApplication::exec(); }

void CShellApplication::Shutdown()
{
    if (m_pRootWindow) {
        CStreamingClientConfig config;
        LoadStreamingSettings(config);
        if (!config.windowed())
            QCursor::setPos(m_nScreenWidth / 2, m_nScreenHeight / 2);
        delete m_pRootWindow;
        m_pRootWindow = nullptr;
        m_pPanelLayout = nullptr;
        m_pCurrentPanel = nullptr;
    }
    CSoundManager::DestroyInstance();
    if (m_pNetworkConfigRequest) {
        m_pNetworkConfigRequest->Release();
        m_pNetworkConfigRequest = nullptr;
    }
    if (m_bCurlReferenced) {
        CCURLRequestManager::GlobalRelease();
        m_bCurlReferenced = false;
    }
    if (m_pApplication) {
        if (m_pShellSystem)
            m_pShellSystem->m_pControllerManager = nullptr;
        // Window-system events still queued (the cursor move above is one on platforms that
        // deliver it as an event, such as offscreen) would outlive the application object and be
        // delivered by the next pass's, with this pass's freed pointing device: deliver them now.
        QCoreApplication::processEvents();
        delete m_pApplication;
        m_pApplication = nullptr;
    }
    delete m_pNetworkWatcher;
    m_pNetworkWatcher = nullptr;
    delete m_pServerManager;
    m_pServerManager = nullptr;
    delete m_pShellSystem;
    m_pShellSystem = nullptr;
}

QWidget *CShellApplication::GetRootWindow() const { return m_pRootWindow; }

// ---- panel stack -------------------------------------------------------------------------

void CShellApplication::SetPanel(int nPanel, bool bForce)
{
    if (nPanel == m_nCurrentPanel && !bForce)
        return;
    if (m_pCurrentPanel) {
        if (m_pPanelLayout)
            m_pPanelLayout->removeWidget(m_pCurrentPanel);
        m_pCurrentPanel->setProperty("deleted", true);
        m_pCurrentPanel->hide();
        m_pCurrentPanel->deleteLater();
        m_pCurrentPanel = nullptr;
    }
    m_nCurrentPanel = nPanel;
    if (nPanel < 1 || nPanel > k_EShellPanelLast)
        return;
    QWidget *pPanel = GetShellPanelFactory()(*this, nPanel);
    if (!pPanel)
        return;
    if (m_pCurrentPanel) {
        // The new panel's constructor switched panels itself.
        delete pPanel;
        return;
    }
    m_pCurrentPanel = pPanel;
    if (m_pPanelLayout)
        m_pPanelLayout->addWidget(pPanel, 0);
    // The logo goes by on its own: what the last stream could not say waits for the next panel.
    // The layout shows the panel on the event loop's next pass; the dialog comes after that, so
    // that it has the keyboard focus (a panel that is gone by then takes the call with it).
    if (nPanel != k_EShellPanelLogo)
        QTimer::singleShot(0, pPanel, [this, pPanel] { ShowPendingStreamEndMessages(pPanel); });
}

void CShellApplication::PushPanel(int nPanel)
{
    if (nPanel == m_nCurrentPanel)
        return;
    m_history.append(m_nCurrentPanel);
    SetPanel(nPanel, false);
}

bool CShellApplication::BIsPanelNeeded(int nPanel)
{
    if (nPanel == k_EShellPanelWelcome)
        return BShouldShowWelcomePanel();
    return true;
}

void CShellApplication::AdvancePanel()
{
    for (int nPanel = m_nCurrentPanel + 1; nPanel <= k_EShellPanelLast; ++nPanel) {
        if (BIsPanelNeeded(nPanel)) {
            PushPanel(nPanel);
            return;
        }
    }
    PushPanel(k_EShellPanelSupport);
}

void CShellApplication::PopToPanel(int nPanel)
{
    while (!m_history.isEmpty()) {
        if (m_history.takeLast() == nPanel)
            break;
    }
    PushPanel(nPanel);
}

void CShellApplication::Back()
{
    if (m_nCurrentPanel < k_EShellPanelConnect) {
        QCoreApplication::quit();
        return;
    }
    if (m_history.isEmpty()) {
        SetPanel(m_nCurrentPanel, false);
        return;
    }
    SetPanel(m_history.takeLast(), false);
}

void CShellApplication::OnApplicationStateChanged(Qt::ApplicationState eState)
{
    if (eState != Qt::ApplicationActive)
        return;
    m_nActivatedTime = NowMs();
    if (CSoundManager *pSound = CSoundManager::GetInstance())
        pSound->EnsureAudio();
}

// ---- window geometry ---------------------------------------------------------------------

void CShellApplication::SetWindowed(bool bWindowed)
{
    m_nGeometrySettleTime = NowMs() + k_nGeometrySettleMs;
    CStreamingClientConfig config;
    LoadStreamingSettings(config);
    if (config.windowed() != bWindowed) {
        config.set_windowed(bWindowed);
        SaveStreamingSettings(config);
    }
    if (bWindowed) {
        m_nWindowWidth = config.window_width();
        m_nWindowHeight = config.window_height();
    } else {
        m_nWindowWidth = m_nScreenWidth;
        m_nWindowHeight = m_nScreenHeight;
    }
    m_bSmallLayout = m_nWindowHeight < k_nSmallLayoutHeight;
    UpdateScale();
    ReloadStyleSheet();
    if (!m_pRootWindow)
        return;

    Qt::WindowState eState = bWindowed ? Qt::WindowNoState : Qt::WindowFullScreen;
    m_pRootWindow->setWindowState(eState);
    if (QWindow *pHandle = m_pRootWindow->windowHandle())
        pHandle->setWindowState(eState);
    m_pRootWindow->resize(m_nWindowWidth, m_nWindowHeight);

    if (bWindowed && config.has_window_position_x() && config.has_window_position_y()) {
        QRect rect(config.window_position_x(), config.window_position_y(), m_nWindowWidth, m_nWindowHeight);
        bool bOnScreen = false;
        for (QScreen *pScreen : QGuiApplication::screens())
            bOnScreen = bOnScreen || rect.intersects(pScreen->geometry());
        if (bOnScreen)
            m_pRootWindow->move(config.window_position_x() - config.window_frame_offset_x(),
                                config.window_position_y() - config.window_frame_offset_y());
    }
}

void CShellApplication::OnRootWindowMoved()
{
    CStreamingClientConfig config;
    LoadStreamingSettings(config);
    QWindow *pHandle = m_pRootWindow ? m_pRootWindow->windowHandle() : nullptr;
    if (!config.windowed() || !pHandle || NowMs() < m_nGeometrySettleTime)
        return;
    QRect geometry = m_pRootWindow->geometry();
    QMargins margins = pHandle->frameMargins();
    config.set_window_position_x(geometry.x());
    config.set_window_position_y(geometry.y());
    config.set_window_frame_offset_x(margins.left());
    config.set_window_frame_offset_y(margins.top());
    SaveStreamingSettings(config);
}

void CShellApplication::OnRootWindowResized()
{
    if (!m_pRootWindow)
        return;
    m_nWindowWidth = m_pRootWindow->width();
    m_nWindowHeight = m_pRootWindow->height();
    bool bSmall = m_nWindowHeight <= k_nSmallLayoutHeight - 1;
    if (bSmall != m_bSmallLayout) {
        m_bSmallLayout = bSmall;
        UpdateScale();
        ReloadStyleSheet();
    } else {
        UpdateScale();
        if (std::fabs(m_flScale - m_flStyleSheetScale) >= 0.01f)
            ReloadStyleSheet();
    }

    CStreamingClientConfig config;
    LoadStreamingSettings(config);
    if (config.windowed() && NowMs() >= m_nGeometrySettleTime) {
        config.set_window_width(m_nWindowWidth);
        config.set_window_height(m_nWindowHeight);
        SaveStreamingSettings(config);
    }
    emit windowResized();
}

void CShellApplication::ReloadStyleSheet()
{
    if (!m_pApplication)
        return;
    m_pApplication->setStyleSheet(PreprocessStyleSheet(*this, ":/resources/shell.qss"));
    m_flStyleSheetScale = m_flScale;
    ++m_nStyleSheetLoads;
}
