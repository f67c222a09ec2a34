// The road's panels on the offscreen platform with the real server manager (LAN discovery and
// the remote-client service switched off, hosts put into its table directly): logo and
// welcome, the main panel's rows, the computers list and its actions, the connect panel's
// request states, and the network test's graph and pure tables.
#include <fstream>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QTimer>

#include "common/hid/sdlgamepadlayer.h"
#include "shell/panels/panelcomputers.h"
#include "shell/panels/panelconnect.h"
#include "shell/panels/panelfactory.h"
#include "shell/panels/panellogo.h"
#include "shell/panels/panelmain.h"
#include "shell/panels/panelrules.h"
#include "shell/panels/panelwelcome.h"
#include "shell/widgets/pinentry.h"
#include "tests/shell/remoteservicestandin.h"
#include "tests/shell/shelltestenv.h"
#include "tests/shell/widgets/virtualgamepad.h"

namespace {

constexpr uint64 k_ulHostA = 0x1111000000000001ull, k_ulHostB = 0x1111000000000002ull;

ServerInfo_t Host(uint64 ulID, const char *pszName, bool bEnabled = true)
{
    ServerInfo_t info;
    info.m_ulClientID = ulID;
    info.m_ulKelvoID = 0x0110000100000001ull;
    info.m_strHostname = pszName;
    info.m_bSupportsStreaming = true;
    info.m_bStreamingEnabled = bEnabled;
    return info;
}

qint64 g_nFakeNowMs = 0;
qint64 FakeNowMs() { return g_nFakeNowMs; }
qint64 g_nShellNowMs = 0;
qint64 ShellNowMs() { return g_nShellNowMs; }

class ShellPanels : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetShellPanelFactory(&CreateShellPanel);
        SetSetting("welcomeShown", true);
    }
    void TearDown() override
    {
        CPanelConnect::SetClockForTesting(nullptr);
        ShellTest::TearDown();
    }
    // A shell whose server manager never touches the network, with the logo panel (and its
    // timer) gone and the panel slot empty.
    void Start()
    {
        ASSERT_TRUE(Init());
        m_pShell->GetServerManager()->SetLANDiscoveryEnabled(false);
        m_pShell->GetServerManager()->SetRemoteClientServiceEnabled(false);
        m_pShell->GetServerManager()->BStart(); // no socket: the table is filled by hand
        m_pShell->SetPanel(15, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Shows panel nPanel (starting the shell first when there is none).
    template <class T>
    T *Show(int nPanel)
    {
        if (!m_pShell)
            Start();
        m_pShell->PushPanel(nPanel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<T *>(m_pShell->GetCurrentPanel());
    }
    CServerManager &Manager() { return *m_pShell->GetServerManager(); }
    void AddHost(const ServerInfo_t &info) { Manager().UpdateServer(info.m_ulClientID, info); }
    QStringList Names(CPanelComputers *pPanel)
    {
        QStringList names;
        for (CComputerWidget *p : pPanel->Computers())
            names << p->Name();
        return names;
    }
    template <class T>
    T *Child(QWidget *pParent, const char *pszName)
    {
        return pParent->findChild<T *>(QString::fromLatin1(pszName));
    }
};

using ShellPanelsRegressions = ShellPanels;

} // namespace

// ---- logo and welcome ----

TEST_F(ShellPanels, LogoWelcomeMainOnFirstStartThenLogoMain)
{
    SetSetting("welcomeShown", false);
    SetSetting("activeHostSet", true);
    ASSERT_TRUE(Init());
    m_pShell->GetServerManager()->SetLANDiscoveryEnabled(false);
    EXPECT_NE(qobject_cast<CPanelLogo *>(m_pShell->GetCurrentPanel()), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetCurrentPanelID() == 2; }));
    auto *pWelcome = qobject_cast<CPanelWelcome *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pWelcome, nullptr);
    EXPECT_EQ(pWelcome->Selection(), pWelcome->GetStartedButton());
    pWelcome->OnButtonA(); // A presses the selected "Get Started"
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 3);
    EXPECT_TRUE(QSettings().value("welcomeShown").toBool());

    ASSERT_TRUE(Init());
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetCurrentPanelID() != 1; }));
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 3);
}

TEST_F(ShellPanels, BOnWelcomeQuitsWithoutSettingTheFlag)
{
    SetSetting("welcomeShown", false);
    auto *pWelcome = Show<CPanelWelcome>(2);
    ASSERT_NE(pWelcome, nullptr);
    bool bQuit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { bQuit = true; });
    QTimer::singleShot(0, pWelcome, [pWelcome] { pWelcome->OnButtonB(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "B must quit the loop";
    EXPECT_FALSE(QSettings().value("welcomeShown", false).toBool());
    EXPECT_TRUE(CPanelWelcome::BShouldShow());
}

TEST(ShellPanelRules, WelcomeSpacing)
{
    EXPECT_EQ(CPanelWelcome::GetSpacing(1.0f, true), 50);
    EXPECT_EQ(CPanelWelcome::GetSpacing(1.0f, false), 25);
    EXPECT_EQ(CPanelWelcome::GetSpacing(1.5f, false), 37); // 37.5 rounded down
    EXPECT_EQ(CPanelWelcome::GetSpacing(0.75f, true), 37);
}

// ---- main panel ----

TEST(ShellPanelRules, HostStatusTable)
{
    struct Case {
        const char *pszName;
        void (*fnSet)(ServerInfo_t &);
        const char *pszText;
        bool bReady;
    };
    const Case cases[] = {
        {"plain", [](ServerInfo_t &) {}, "", true},
        {"no streaming support", [](ServerInfo_t &i) { i.m_bSupportsStreaming = false; }, "Unsupported", false},
        {"streaming disabled", [](ServerInfo_t &i) { i.m_bStreamingEnabled = false; }, "Disabled", false},
        {"locked", [](ServerInfo_t &i) { i.m_bScreenLocked = true; i.m_bGamesRunning = true; }, "Locked", false},
        {"VR", [](ServerInfo_t &i) { i.m_bVRActive = true; i.m_bGamesRunning = true; }, "VR Mode", true},
        {"streaming active", [](ServerInfo_t &i) { i.m_bFarcastActive = true; }, "Farcast active", true},
        {"games running", [](ServerInfo_t &i) { i.m_bGamesRunning = true; }, "Game in progress", true},
    };
    for (const Case &c : cases) {
        ServerInfo_t info = Host(1, "h");
        c.fnSet(info);
        HostStatus_t status = GetListedHostStatus(info);
        EXPECT_STREQ(status.m_pszText, c.pszText) << c.pszName;
        EXPECT_EQ(status.m_bReady, c.bReady) << c.pszName;
    }
    EXPECT_STREQ(GetUnlistedHostStatus(true, false, false), "Checking...");
    EXPECT_STREQ(GetUnlistedHostStatus(false, false, true), "Unavailable");
    EXPECT_STREQ(GetUnlistedHostStatus(false, true, true), "Offline");
    EXPECT_STREQ(GetUnlistedHostStatus(false, true, false), "Kelvo Unavailable");
}

// A connected joystick of the type on the Bluetooth bus: both the type of its ids and the bus of
// its own GUID count (two joysticks, each on its own bus); SDL's GUID of a virtual joystick
// names no Bluetooth bus.
TEST(ShellMainPanel, BluetoothControllerOfTypeByItsIdsAndItsBus)
{
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    EXPECT_FALSE(BHasBluetoothControllerOfType(31)) << "no joystick";
    auto pXbox = std::make_unique<CShellVirtualPad>(0x045E, 0x028E); // type 31
    auto pOther = std::make_unique<CShellVirtualPad>(0x054C, 0x05C4); // type 34
    ASSERT_TRUE(pXbox->BValid() && pOther->BValid()) << SDL_GetError();
    EXPECT_FALSE(BHasBluetoothControllerOfType(31)) << "SDL's own GUIDs of virtual joysticks";

    // The GUIDs as SDL gives them, with the bus byte of each joystick set here.
    struct CBusLayer : CSDLGamepadLayer {
        std::map<SDL_JoystickID, Uint8> m_mapBus;
        SDL_JoystickGUID GetJoystickGUIDForID(SDL_JoystickID nID) override
        {
            SDL_JoystickGUID guid = CSDLGamepadLayer::GetJoystickGUIDForID(nID);
            guid.data[0] = m_mapBus[nID];
            return guid;
        }
    } layer;
    SetSDLGamepadLayerForTesting(&layer);
    constexpr Uint8 k_unUSB = 0x03, k_unBluetooth = 0x05;
    struct Case_t {
        Uint8 m_unXboxBus, m_unOtherBus;
        int m_nType;
        bool m_bExpected;
    } rgCases[] = {
        {k_unBluetooth, k_unUSB, 31, true},  {k_unUSB, k_unBluetooth, 31, false},
        {k_unUSB, k_unBluetooth, 34, true},  {k_unBluetooth, k_unUSB, 34, false},
        {k_unBluetooth, k_unBluetooth, 30, false},
    };
    for (const Case_t &c : rgCases) {
        layer.m_mapBus = {{pXbox->ID(), c.m_unXboxBus}, {pOther->ID(), c.m_unOtherBus}};
        EXPECT_EQ(BHasBluetoothControllerOfType(c.m_nType), c.m_bExpected)
            << "type " << c.m_nType << ", buses " << int(c.m_unXboxBus) << "/" << int(c.m_unOtherBus);
    }
    SetSDLGamepadLayerForTesting(nullptr);
    pXbox.reset();
    pOther.reset();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(ShellPanels, MainFirstRunOpensComputersAndListedHostIsReady)
{
    ASSERT_EQ(Show<CPanelMain>(3), nullptr);
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 5) << "no host ever chosen: set-up starts with the computers";

    QSettings().setValue("activeHostClientID", (qulonglong)k_ulHostA);
    QSettings().setValue("activeHostName", "old name");
    ServerInfo_t info = Host(k_ulHostA, "gamer-pc");
    info.m_bGamesRunning = true;
    AddHost(info);
    auto *pMain = Show<CPanelMain>(3);
    ASSERT_NE(pMain, nullptr);
    EXPECT_TRUE(pMain->BHostReady());
    EXPECT_EQ(pMain->HostNameLabel()->text(), "gamer-pc");
    EXPECT_EQ(pMain->HostStatusLabel()->text(), "Game in progress");
    EXPECT_FALSE(pMain->HostReadyIcon()->isHidden());
    EXPECT_EQ(QSettings().value("activeHostName").toString(), "gamer-pc");
    EXPECT_TRUE(QSettings().value("activeHostSet").toBool());
    EXPECT_EQ(pMain->NetworkStatusLabel()->text(), "Network Test Ready");

    info.m_bScreenLocked = true;
    AddHost(info);
    pMain->OnServerUpdated(k_ulHostA);
    EXPECT_FALSE(pMain->BHostReady());
    EXPECT_EQ(pMain->HostStatusLabel()->text(), "Locked");
    EXPECT_TRUE(pMain->HostReadyIcon()->isHidden());
}

TEST_F(ShellPanels, MainIgnoredControllerNameCountsAsNone)
{
    SetSetting("activeHostSet", true);
    SetSetting("activeControllerName", "IGNORED");
    auto *pMain = Show<CPanelMain>(3);
    ASSERT_NE(pMain, nullptr);
    EXPECT_FALSE(pMain->BControllerReady());
    EXPECT_TRUE(pMain->ControllerNameLabel()->isHidden());
    // Within the start-up window the row still checks; the stored name was cleared.
    EXPECT_EQ(pMain->ControllerStatusLabel()->text(), "Checking...");
    EXPECT_EQ(QSettings().value("activeControllerName").toString(), "");
    EXPECT_EQ(pMain->ControllerIcon()->property("type").toString(), "MainPanelGameControllerIcon");
}

// The controller row around the 8 s scan after activation, with SDL2 virtual gamepads: a stored
// controller that is not connected stays on screen with "Checking..." (a pad plugged in meanwhile
// does not replace it yet); when the window ends the first connected pad replaces it; unplugged,
// the row reads "No Controller Detected".
TEST_F(ShellPanels, MainControllerRowWithVirtualGamepadsAroundTheEightSecondWindow)
{
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    SetSetting("activeHostSet", true);
    SetSetting("activeControllerName", "Old Pad");
    Start();
    // The scan window runs on the real clock from the activation.
    QPointer<CPanelMain> pMain = Show<CPanelMain>(3);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->ControllerScans(), 1);
    EXPECT_EQ(pMain->ControllerNameLabel()->text(), "Old Pad");
    EXPECT_EQ(pMain->ControllerStatusLabel()->text(), "Checking...");
    EXPECT_FALSE(pMain->BControllerReady());

    auto pPad = std::make_unique<CShellVirtualPad>(0x28de, 0x1142, SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Road Test Pad");
    ASSERT_TRUE(pPad->BValid()) << SDL_GetError();
    SDL_PumpEvents();
    if (pMain->ControllerScans() > 0) { // the machine may be slow enough for the window to pass
        EXPECT_EQ(pMain->ControllerNameLabel()->text(), "Old Pad") << "no replacement within the window";
    }

    ASSERT_TRUE(WaitUntil([&] { return pMain && pMain->ControllerScans() == 0 && pMain->BControllerReady(); }));
    EXPECT_EQ(pMain->ControllerNameLabel()->text(), "Road Test Pad");
    EXPECT_FALSE(pMain->ControllerStatusLabel()->isVisibleTo(pMain));
    EXPECT_EQ(QSettings().value("activeControllerName").toString(), "Road Test Pad");
    EXPECT_EQ(pMain->ControllerIcon()->property("type").toString(), "MainPanelGameControllerIcon");

    pPad.reset();
    ASSERT_TRUE(WaitUntil([&] { SDL_PumpEvents(); return pMain && !pMain->BControllerReady(); }));
    EXPECT_EQ(pMain->ControllerStatusLabel()->text(), "No Controller Detected");
    EXPECT_TRUE(pMain->ControllerStatusLabel()->isVisibleTo(pMain));
    EXPECT_EQ(pMain->ControllerNameLabel()->text(), "Road Test Pad") << "the name of a pad gone stays on screen";
}

TEST_F(ShellPanels, MainQuickLaunchSkipsMissingArtwork)
{
    SetSetting("activeHostSet", true);
    SetSetting("showQuickLaunch", true);
    std::ofstream(m_sPrefs + "recent_apps.txt") << "101\n102\n103\n104\n105\n";
    for (int n : {102, 103, 104, 105})
        std::ofstream(m_sPrefs + "app_image_" + std::to_string(n) + ".jpg") << "x";
    auto *pMain = Show<CPanelMain>(3);
    ASSERT_NE(pMain, nullptr);
    ASSERT_EQ(pMain->AppButtons().size(), 3);
    EXPECT_EQ(pMain->AppButtons()[0]->GameID(), 102u);
    EXPECT_EQ(pMain->AppButtons()[2]->GameID(), 104u);
}

TEST_F(ShellPanels, MainDiscoveryFollowsApplicationState)
{
    SetSetting("activeHostSet", true);
    auto *pMain = Show<CPanelMain>(3);
    ASSERT_NE(pMain, nullptr);
    EXPECT_NE(Manager().GetState(), k_EStateOffline);
    pMain->OnApplicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_EQ(Manager().GetState(), k_EStateOffline);
    pMain->OnApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(Manager().GetState(), k_EStateIdle);
}

TEST_F(ShellPanels, MainResetForgetsTheHostAndQuits)
{
    SetSetting("activeHostClientID", (qulonglong)k_ulHostA);
    SetSetting("activeHostName", "pc");
    std::ofstream(m_sPrefs + "streaming_stats.bin") << "stats";
    auto *pMain = Show<CPanelMain>(3);
    ASSERT_NE(pMain, nullptr);
    QTimer::singleShot(0, pMain, [pMain] { QMetaObject::invokeMethod(pMain, "OnReset"); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    QSettings settings;
    EXPECT_FALSE(settings.value("welcomeShown").toBool());
    EXPECT_EQ(settings.value("activeHostClientID").toULongLong(), 0u);
    EXPECT_EQ(settings.value("activeHostName").toString(), "");
    EXPECT_EQ(std::filesystem::file_size(m_sPrefs + "streaming_stats.bin"), 0u);
}

// ---- computers ----

TEST_F(ShellPanels, ComputersSortFilterAndButtons)
{
    struct Case {
        const char *pszFirst, *pszSecond;
        QStringList expected;
    };
    const Case cases[] = {{"alpha", "Beta", {"alpha", "Beta"}}, {"beta", "Alpha", {"Alpha", "beta"}}};
    SetShellClockForTesting(&ShellNowMs);
    for (const Case &c : cases) {
        m_pShell.reset();
        g_nShellNowMs = 1000;
        Start();
        g_nShellNowMs += 20000; // start-up long ago: the list at once
        AddHost(Host(k_ulHostA, c.pszFirst));
        AddHost(Host(k_ulHostB, c.pszSecond));
        AddHost(Host(0x33, "hidden", false));
        m_pShell->PushPanel(9);
        auto *pPanel = qobject_cast<CPanelComputers *>(m_pShell->GetCurrentPanel());
        ASSERT_NE(pPanel, nullptr);
        EXPECT_EQ(pPanel->State(), CPanelComputers::k_EStateList);
        EXPECT_EQ(Names(pPanel), c.expected) << "streaming-disabled hosts are not listed";
        auto *pTest = Child<QPushButton>(pPanel, "NetworkTestButton");
        ASSERT_NE(pTest, nullptr);
        EXPECT_FALSE(pTest->isEnabled()) << "no active host stored";
        EXPECT_EQ(Child<QPushButton>(pPanel, "SkipButton"), nullptr);
        EXPECT_EQ(pPanel->Selection(), pPanel->Computers().first());
    }
    SetShellClockForTesting(nullptr);
}

TEST_F(ShellPanels, ComputersSkipAndChoosing)
{
    SetShellClockForTesting(&ShellNowMs);
    g_nShellNowMs = 1000;
    Start();
    g_nShellNowMs += 20000;
    AddHost(Host(k_ulHostA, "pc"));
    AddHost(Host(k_ulHostB, "other"));
    auto *pSetup = Show<CPanelComputers>(5);
    ASSERT_NE(pSetup, nullptr);
    EXPECT_EQ(Child<QPushButton>(pSetup, "NetworkTestButton"), nullptr);
    Child<QPushButton>(pSetup, "SkipButton")->click();
    EXPECT_TRUE(QSettings().value("activeHostSet").toBool());
    EXPECT_EQ(QSettings().value("activeHostClientID", 0).toULongLong(), 0u);
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 3);

    QSettings().setValue("activeHostClientID", (qulonglong)k_ulHostA);
    std::ofstream(m_sPrefs + "streaming_stats.bin") << "stats";
    auto *pSettings = Show<CPanelComputers>(9);
    ASSERT_NE(pSettings, nullptr);
    ASSERT_NE(pSettings->ActiveComputer(), nullptr);
    EXPECT_EQ(pSettings->ActiveComputer()->ClientID(), k_ulHostA);
    EXPECT_TRUE(Child<QPushButton>(pSettings, "NetworkTestButton")->isEnabled());
    pSettings->OnComputerClicked(pSettings->ActiveComputer());
    EXPECT_EQ(std::filesystem::file_size(m_sPrefs + "streaming_stats.bin"), 5u) << "the active entry keeps the stats";
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 3);

    pSettings = Show<CPanelComputers>(9);
    CComputerWidget *pOther = pSettings->Computers().first(); // "other" sorts first
    ASSERT_EQ(pOther->ClientID(), k_ulHostB);
    pOther->click();
    EXPECT_EQ(std::filesystem::file_size(m_sPrefs + "streaming_stats.bin"), 0u);
    EXPECT_EQ(QSettings().value("activeHostClientID").toULongLong(), k_ulHostB);
    EXPECT_EQ(QSettings().value("activeHostName").toString(), "other");
    SetShellClockForTesting(nullptr);
}

TEST_F(ShellPanelsRegressions, ComputersStartDiscoveryOnTheFirstStart)
{
    // The first start's main panel opens the computers panel before it starts the manager.
    ASSERT_TRUE(Init());
    m_pShell->GetServerManager()->SetLANDiscoveryEnabled(false);
    m_pShell->GetServerManager()->SetRemoteClientServiceEnabled(false);
    m_pShell->PushPanel(3);
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 5);
    EXPECT_EQ(m_pShell->GetServerManager()->GetState(), k_EStateIdle);
}

TEST_F(ShellPanels, ComputersScanningPageTimesOutOrBacksOut)
{
    auto *pPanel = Show<CPanelComputers>(9); // within 10 s of start-up: the scan first
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pPanel->State(), CPanelComputers::k_EStateScanning);
    EXPECT_EQ(pPanel->SearchTimer()->interval(), 3000);
    EXPECT_TRUE(pPanel->SearchTimer()->isActive());
    ASSERT_TRUE(WaitUntil([&] { return pPanel->State() == CPanelComputers::k_EStateList; }, 20000));

    pPanel->OnRescan();
    EXPECT_EQ(pPanel->State(), CPanelComputers::k_EStateScanning);
    pPanel->OnButtonB();
    EXPECT_EQ(pPanel->State(), CPanelComputers::k_EStateList);
    EXPECT_FALSE(pPanel->SearchTimer()->isActive());
    ASSERT_NE(pPanel->Selection(), nullptr);
    EXPECT_EQ(pPanel->Selection()->objectName(), "RescanButton") << "an empty list selects Rescan";
}

TEST(ShellPanelRules, PairingFailureTexts)
{
    const std::pair<int, const char *> cases[] = {
        {2, "Authorization denied"}, {3, "Remote Kelvo client is not logged in"}, {4, "Remote Kelvo client is offline"},
        {5, "Remote Kelvo client is currently authorizing another device"}, {6, "Authorization timed out"},
        {18, "Couldn't connect to Kelvo servers"}, {1, "Unknown error"}, {7, "Unknown error"}, {-3, "Unknown error"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(GetPairingFailureText(c.first), c.second) << c.first;
}

TEST_F(ShellPanels, ComputersOtherComputerWithoutServiceFails)
{
    SetShellClockForTesting(&ShellNowMs);
    g_nShellNowMs = 1000;
    Start();
    g_nShellNowMs += 20000;
    auto *pPanel = Show<CPanelComputers>(5);
    ASSERT_NE(pPanel, nullptr);
    Child<QPushButton>(pPanel, "OtherComputerButton")->click();
    ASSERT_NE(pPanel->Dialog(), nullptr) << "no service connection: result 18 at once";
    EXPECT_NE(pPanel->Dialog()->findChildren<QLabel *>().size(), 0);
    bool bText = false;
    for (QLabel *p : pPanel->Dialog()->findChildren<QLabel *>())
        bText = bText || p->text() == "Couldn't connect to Kelvo servers";
    EXPECT_TRUE(bText);
    pPanel->Dialog()->accept();
    EXPECT_EQ(pPanel->State(), CPanelComputers::k_EStateList);
    SetShellClockForTesting(nullptr);
}

// "Other Computer" pairs over the Internet through the service stand-in: the panel shows the PIN
// the service handed out, the user types it into the host, and the set-up goes on to the network
// test with that host active (the real manager and remote-client session; LAN discovery off).
TEST_F(ShellPanels, ComputersInternetPairingThroughTheServiceLeadsToTheNetworkTest)
{
    constexpr uint64 k_ulFarHost = 0x4b4c52454d4f5445ull, k_ulFarAccount = 0x0110000100000077ull;
    constexpr int k_nBoundMs = 120000;
    CRemoteServiceStandIn service;
    std::string sError;
    ASSERT_TRUE(service.BStart(m_sDir, k_ulFarHost, k_ulFarAccount, &sError)) << sError;
    SetWebAPIHost(k_EWebAPIHostPublic, service.WebAPIHost().c_str());
    SetWebRequestExtraCAFile(service.CAFile().c_str());
    SetShellClockForTesting(&ShellNowMs);
    g_nShellNowMs = 1000;
    ASSERT_TRUE(Init());
    m_pShell->SetPanel(15, true); // the logo and its timer gone
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CServerManager &manager = Manager();
    manager.SetLANDiscoveryEnabled(false);
    ASSERT_TRUE(manager.BStart());
    ASSERT_TRUE(WaitUntil([&] { return manager.BIsRemoteClientServiceConnected(); }, k_nBoundMs)) << service.ServiceLog();
    g_nShellNowMs += 20000; // past the scanning page
    m_pShell->PushPanel(5);
    QPointer<CPanelComputers> pPanel = qobject_cast<CPanelComputers *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pPanel, nullptr);
    Child<QPushButton>(pPanel, "OtherComputerButton")->click();

    QString sPIN;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!pPanel)
                return true;
            QLabel *pPIN = Child<QLabel>(pPanel, "PairingPIN");
            sPIN = pPIN ? pPIN->text() : QString();
            return pPanel->State() == CPanelComputers::k_EStatePIN && !sPIN.isEmpty();
        },
        k_nBoundMs))
        << service.ServiceLog();
    ASSERT_NE(pPanel, nullptr) << "the panel went before it showed the PIN";
    EXPECT_EQ(sPIN.toStdString(), manager.GetPairingPIN());
    EXPECT_NE(service.ServiceLog().find("pin: " + sPIN.toStdString()), std::string::npos) << "the service's PIN is the one shown";
    ASSERT_TRUE(service.BTypePINIntoHost(sPIN.toStdString())) << service.ServiceLog();

    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetCurrentPanelID() == 6; }, k_nBoundMs))
        << service.ServiceLog() << service.HostLog();
    EXPECT_EQ(QSettings().value("activeHostClientID").toULongLong(), k_ulFarHost);
    EXPECT_NE(service.HostLog().find("pairing\tauthorization"), std::string::npos) << service.HostLog();
    m_pShell.reset();
    SetWebRequestExtraCAFile(nullptr);
    SetShellClockForTesting(nullptr);
}

// ---- connect ----

TEST(ShellPanelRules, ConnectFailureTexts)
{
    const std::pair<int, const char *> cases[] = {
        {2, "Authorization denied"},
        {3, "Kelvo client is not logged in"},
        {4, "Kelvo client is offline"},
        {5, "Kelvo client is currently authorizing another device"},
        {6, "Authorization timed out"},
        {7, "Streaming canceled on the remote computer"},
        {8, "Streaming is disabled in the settings on the remote computer"},
        {9, "Streaming requires additional driver installation.\n\nPlease follow the Kelvo prompts on the remote computer."},
        {11, "The screen is locked on the remote computer"},
        {12, "Kelvo client is currently broadcasting a video stream"},
        {13, "Kelvo client is currently in VR mode"},
        {15, "Kelvo Link Anywhere is not currently available"},
        {16, "Couldn't start streaming on the remote computer"},
        {17, "Quick launch isn't possible.\n\nStart streaming normally and then launch the game from Kelvo."},
        {18, "Please make sure it is turned on and Kelvo is running."},
        {1, "Unknown error"},
        {10, "Unknown error"},
        {99, "Unknown error"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(GetConnectFailureText(c.first), c.second) << c.first;
}

TEST_F(ShellPanels, ConnectWakingGivesUpAt300Seconds)
{
    SetSetting("activeHostClientID", (qulonglong)k_ulHostA);
    SetSetting("activeHostName", "pc");
    g_nFakeNowMs = 1000;
    CPanelConnect::SetClockForTesting(&FakeNowMs);
    std::ofstream(m_sPrefs + "streaming_stats.bin") << "";
    auto *pPanel = Show<CPanelConnect>(4);
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateWaking);
    g_nFakeNowMs += 299000;
    pPanel->OnUpdate();
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateWaking);
    EXPECT_EQ(pPanel->Dialog(), nullptr);
    g_nFakeNowMs += 1001;
    pPanel->OnUpdate();
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateIdle);
    ASSERT_NE(pPanel->Dialog(), nullptr);
    QStringList texts;
    for (QLabel *p : pPanel->Dialog()->findChildren<QLabel *>())
        texts << p->text();
    EXPECT_TRUE(texts.contains("Can't connect to pc")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Please make sure it is turned on and Kelvo is running."));
}

TEST_F(ShellPanels, ConnectRequestParametersProgressAndPIN)
{
    SetSetting("activeHostClientID", (qulonglong)k_ulHostA);
    SetSetting("streamInterface", 2);
    Start();
    AddHost(Host(k_ulHostA, "pc"));
    auto *pPanel = Show<CPanelConnect>(6);
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateRequesting);
    EXPECT_EQ(Manager().GetState(), k_EStateStartingStreaming);
    EXPECT_EQ(Manager().m_nMaxResolutionX, 1920);
    EXPECT_EQ(Manager().m_nMaxResolutionY, 1080);
    EXPECT_TRUE(Manager().m_bNetworkTest);
    EXPECT_EQ((int)Manager().m_eStreamInterface, 2);
    EXPECT_EQ(Manager().m_nAudioChannels, 2);
    EXPECT_EQ(Manager().m_nGamepadCount, 0);

    pPanel->OnStreamingProgress(0.999f);
    EXPECT_EQ(pPanel->Page(), CPanelConnect::k_EConnectPageProgress);
    ASSERT_NE(pPanel->ProgressBar(), nullptr);
    EXPECT_EQ(pPanel->ProgressBar()->value(), 100);
    pPanel->OnStreamingProgress(1.0f);
    EXPECT_EQ(pPanel->Page(), CPanelConnect::k_EConnectPageConnecting);

    pPanel->OnRequestFailed(k_EServerRequestResultPINRequired);
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStatePINEntry);
    ASSERT_NE(pPanel->Dialog(), nullptr);
    auto *pEntry = pPanel->Dialog()->findChild<CPINEntry *>();
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->DoneButton()->text(), "Connect");
    pEntry->Edit()->setText("4321");
    pEntry->DoneButton()->click();
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateRequesting);
    EXPECT_EQ(Manager().GetState(), k_EStateStartingStreaming);

    pPanel->OnRequestFailed(k_EServerRequestResultPINRequired);
    pPanel->Dialog()->findChild<CPINEntry *>()->CancelButton()->click();
    EXPECT_EQ(Manager().GetState(), k_EStateIdle) << "cancelling the PIN stops the request";
}

// ---- network test ----

TEST(ShellPanelRules, NetworkTestPlansAndOffers)
{
    struct Plan {
        int nDesired, eQuality, eKind;
        uint32_t unKbps;
    };
    const Plan plans[] = {{20000, 2, 1, 20000}, {-1, 1, 2, 10000}, {-1, 2, 2, 15000}, {-1, 3, 2, 30000}, {0, 2, 2, 250000}};
    for (const Plan &p : plans) {
        NetworkTestPlan_t plan = PlanNetworkTest(p.nDesired, p.eQuality);
        EXPECT_EQ(plan.m_eKind, p.eKind) << p.nDesired;
        EXPECT_EQ(plan.m_unTargetKbps, p.unKbps) << p.nDesired;
    }
    EXPECT_EQ(GetSearchOffer(99999, 2), k_ENetworkTestOfferLowBandwidth);
    EXPECT_EQ(GetSearchOffer(99999, 1), k_ENetworkTestOfferNone);
    EXPECT_EQ(GetSearchOffer(100000, 2), k_ENetworkTestOfferHighQuality);
    EXPECT_EQ(GetSearchOffer(100000, 3), k_ENetworkTestOfferNone);
    EXPECT_STREQ(GetRatingExclamation(2, 1), "Awesome!");
    EXPECT_STREQ(GetRatingExclamation(1, 0), "Okay...");
    EXPECT_STREQ(GetRatingExclamation(0, 2), "Darn...");
}

// The settings panel shows any negative bit rate as "Auto"; the network test must plan the same
// automatic search for it, not a fixed test at the negative number read as unsigned (over four
// billion kbps).
TEST(ShellPanelRulesRegressions, NegativeBitrateOtherThanAutoPlansTheAutomaticSearch)
{
    for (int nDesired : {-2, -250000, INT32_MIN}) {
        NetworkTestPlan_t plan = PlanNetworkTest(nDesired, 2);
        EXPECT_EQ(plan.m_eKind, k_ENetworkTestKindSearch) << nDesired;
        EXPECT_EQ(plan.m_unTargetKbps, 15000u) << nDesired;
    }
    EXPECT_EQ(PlanNetworkTest(-7, 3).m_unTargetKbps, 30000u);
}

TEST(ShellPanelRules, GraphDrawingTable)
{
    struct Case {
        std::vector<float> samples;
        std::vector<NetworkGraphItem_t> items;
    };
    const Case cases[] = {
        {{5, -1, 7}, {{true, 1.5f, 99.75f, 1.0f, 1.0f}}},
        {{10, 20}, {{false, 0, 95, 1, 90}}},
        {{10, 20, 30}, {{false, 0, 95, 1, 90}, {false, 1, 90, 2, 85}}},
    };
    for (const Case &c : cases) {
        CNetworkGraphBuilder builder;
        std::vector<NetworkGraphItem_t> items;
        for (float f : c.samples) {
            NetworkGraphItem_t item;
            if (builder.BAddSample(f, &item))
                items.push_back(item);
        }
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].m_bLost, c.items[i].m_bLost);
            EXPECT_FLOAT_EQ(items[i].m_x1, c.items[i].m_x1);
            EXPECT_FLOAT_EQ(items[i].m_y1, c.items[i].m_y1);
            EXPECT_FLOAT_EQ(items[i].m_x2, c.items[i].m_x2);
            EXPECT_FLOAT_EQ(items[i].m_y2, c.items[i].m_y2);
        }
        EXPECT_EQ(builder.SamplesDrawn(), c.samples.size());
    }
}

TEST_F(ShellPanels, SearchOf100000FramesKeepsTheSceneBounded)
{
    SetSetting("activeHostClientID", (qulonglong)k_ulHostA);
    Start();
    AddHost(Host(k_ulHostA, "pc"));
    auto *pPanel = Show<CPanelConnect>(10);
    ASSERT_NE(pPanel, nullptr);
    pPanel->ShowNetworkTestPage();
    ASSERT_NE(pPanel->GraphScene(), nullptr);
    for (int i = 0; i < 100000; ++i)
        pPanel->AddNetworkTestSample(i % 97 == 0 ? -1.0f : (float)(i % 40));
    pPanel->DrawPendingSamples();
    const size_t cItems = pPanel->GraphScene()->items().size();
    EXPECT_LE(cItems, CBoundedGraphItems<QGraphicsItem *>::k_cMaxItems);
    EXPECT_EQ(cItems, pPanel->GraphItemCount());
    // The newest items are all there: the last 600 frames' lines and dots.
    QRectF newest(100000 - 600, 0, 600, 200);
    EXPECT_GE(pPanel->GraphScene()->items(newest).size(), 580);
}
