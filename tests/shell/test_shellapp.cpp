// CShellApplication on the offscreen platform: the panel stack with placeholder panels, window
// geometry, the hand-over lists, the style sheet and pixmaps, the settings store, the relay
// configuration download from an HTTPS stand-in, the device facts and the click sound.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QApplication>
#include <QFile>
#include <QFileOpenEvent>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

#include <SDL_mixer.h>

#include "common/web/webrequest.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "shell/core/shellfiles.h"
#include "shell/shellmain.h"
#include "shell/shellsystem.h"
#include "shell/soundmanager.h"
#include "streaming/client/player/streamingclientmain.h"
#include "streaming/client/servers/servermanager.h"
#include "streaming/client/transport/streamtransport_knl.h"
#include "tests/shell/shelltestenv.h"
#include "tests/shell/shelltestutil.h"

namespace {


// streaming_settings.bin of a windowed shell of that size.
bool BSaveWindowedSettings(int nWidth, int nHeight)
{
    CStreamingClientConfig config;
    config.set_windowed(true);
    config.set_window_width(nWidth);
    config.set_window_height(nHeight);
    return SaveStreamingSettingsFile(config);
}

qint64 g_nFakeNow = 1000000;
qint64 FakeNow() { return g_nFakeNow; }

// Runs the event loop with fn queued; true when the loop was quit within the bound.
bool BQuitsEventLoop(CShellApplication &shell, const std::function<void()> &fn)
{
    bool bTimedOut = false;
    QTimer::singleShot(0, fn);
    QTimer::singleShot(20000, [&] {
        bTimedOut = true;
        QCoreApplication::quit();
    });
    shell.Exec();
    return !bTimedOut;
}

QStringList BaseList(const std::string &sPrefs, const char *pszBuffer = "0")
{
    QString p = QString::fromStdString(sPrefs);
    return {"streaming_client", "--settings", p + "streaming_settings.bin", "--stats", p + "streaming_stats.bin",
            "--qrn_config", p + "qrn_config.txt", "--audio-buffer-size", pszBuffer};
}

} // namespace

// ---- panel stack -----------------------------------------------------------------------------

using ShellPanelStack = ShellTest;

TEST_F(ShellPanelStack, FirstStartLogoWelcomeMainThenWelcomeSkipped)
{
    ASSERT_TRUE(Init());
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 1);
    m_pShell->AdvancePanel();
    m_pShell->AdvancePanel();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 3);
    EXPECT_EQ(MadePanels(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m_pShell->GetHistory(), (QList<int>{0, 1, 2}));
    ASSERT_NE(m_pShell->GetCurrentPanel(), nullptr);
    EXPECT_EQ(m_pShell->GetCurrentPanel()->parentWidget(), m_pShell->GetRootWindow());

    QSettings().setValue("welcomeShown", true);
    MadePanels().clear();
    ASSERT_TRUE(Init());
    m_pShell->AdvancePanel();
    EXPECT_EQ(MadePanels(), (std::vector<int>{1, 3}));
}

TEST_F(ShellPanelStack, Sequences)
{
    SetSetting("welcomeShown", true);
    struct Case
    {
        const char *m_pszName;
        std::function<void(CShellApplication &)> m_fnSteps;
        int nCurrent;
        QList<int> history;
    };
    const Case rgCases[] = {
        {"main, computers, connect, pop to main",
         [](CShellApplication &s) {
             s.PushPanel(5);
             s.PushPanel(6);
             s.PopToPanel(3);
         },
         3, {0, 1, 6}},
        {"back returns to the id pushed before",
         [](CShellApplication &s) {
             s.PushPanel(7);
             s.PushPanel(11);
             s.Back();
         },
         7, {0, 1, 3}},
        {"back twice from settings", [](CShellApplication &s) {
             s.PushPanel(7);
             s.PushPanel(11);
             s.Back();
             s.Back();
         },
         3, {0, 1}},
        {"pushing the current id adds no history", [](CShellApplication &s) { s.PushPanel(3); }, 3, {0, 1}},
        {"id 15 leaves the slot empty", [](CShellApplication &s) { s.PushPanel(15); }, 15, {0, 1, 3}},
    };
    for (const Case &c : rgCases) {
        ASSERT_TRUE(Init());
        m_pShell->AdvancePanel(); // 1 -> 3
        c.m_fnSteps(*m_pShell);
        EXPECT_EQ(m_pShell->GetCurrentPanelID(), c.nCurrent) << c.m_pszName;
        EXPECT_EQ(m_pShell->GetHistory(), c.history) << c.m_pszName;
        if (c.nCurrent == 15)
            EXPECT_EQ(m_pShell->GetCurrentPanel(), nullptr);
        else
            ASSERT_NE(m_pShell->GetCurrentPanel(), nullptr) << c.m_pszName;
    }
}

TEST_F(ShellPanelStack, BackFromMainAfterPopQuits)
{
    SetSetting("welcomeShown", true);
    ASSERT_TRUE(Init());
    m_pShell->AdvancePanel();
    m_pShell->PushPanel(5);
    m_pShell->PushPanel(6);
    m_pShell->PopToPanel(3);
    EXPECT_TRUE(BQuitsEventLoop(*m_pShell, [this] { m_pShell->Back(); }));
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 3);
}

TEST_F(ShellPanelStack, ConstructorThatSwitchesPanelsWins)
{
    // A panel whose constructor moves on itself: the shell keeps the panel made by the switch.
    SetShellPanelFactory([](CShellApplication &app, int nPanel) -> QWidget * {
        MadePanels().push_back(nPanel);
        if (nPanel == 1)
            app.AdvancePanel();
        return new QWidget();
    });
    SetSetting("welcomeShown", true);
    ASSERT_TRUE(Init());
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), 3);
    EXPECT_EQ(MadePanels(), (std::vector<int>{1, 3}));
    EXPECT_NE(m_pShell->GetCurrentPanel(), nullptr);
}

TEST_F(ShellPanelStack, ShutdownTwiceIsSafe)
{
    ASSERT_TRUE(Init());
    m_pShell->Shutdown();
    m_pShell->Shutdown();
    EXPECT_EQ(m_pShell->GetRootWindow(), nullptr);
    EXPECT_EQ(CSoundManager::GetInstance(), nullptr);
}

// ---- window geometry -------------------------------------------------------------------------

using ShellGeometry = ShellTest;

TEST_F(ShellGeometry, ChangesWithinTwoSecondsOfSetWindowedAreNotSaved)
{
    SetShellClockForTesting(&FakeNow);
    CStreamingClientConfig config;
    ASSERT_TRUE(BSaveWindowedSettings(1280, 720));
    ASSERT_TRUE(Init());
    QWidget *pRoot = m_pShell->GetRootWindow();
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetWindowWidth() == 1280; }));
    EXPECT_FLOAT_EQ(m_pShell->GetScale(), 0.7f);
    int nLoads = m_pShell->GetStyleSheetLoadCount();

    // Within the settle time: applied, not saved.
    g_nFakeNow += 1999;
    pRoot->resize(1000, 650);
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetWindowWidth() == 1000; }));
    pRoot->move(40, 50);
    QCoreApplication::processEvents();
    ASSERT_TRUE(LoadStreamingSettingsFile(config));
    EXPECT_EQ(config.window_width(), 1280);
    EXPECT_FALSE(config.has_window_position_x());
    EXPECT_TRUE(m_pShell->BIsSmallLayout());
    EXPECT_GT(m_pShell->GetStyleSheetLoadCount(), nLoads);

    // Later: saved.
    g_nFakeNow += 2;
    pRoot->resize(1100, 660);
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetWindowWidth() == 1100; }));
    pRoot->move(60, 70);
    ASSERT_TRUE(WaitUntil([&] {
        LoadStreamingSettingsFile(config);
        return config.has_window_position_x();
    }));
    EXPECT_EQ(config.window_width(), 1100);
    EXPECT_EQ(config.window_height(), 660);
    EXPECT_EQ(config.window_position_x(), pRoot->geometry().x());

    // A resize that keeps the layout and moves the scale by less than 0.01 keeps the sheet.
    nLoads = m_pShell->GetStyleSheetLoadCount();
    pRoot->resize(1101, 661);
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetWindowWidth() == 1101; }));
    EXPECT_EQ(m_pShell->GetStyleSheetLoadCount(), nLoads);
}

TEST_F(ShellGeometry, StoredPositionOnNoScreenIsIgnoredAndKept)
{
    CStreamingClientConfig config;
    config.set_windowed(true);
    config.set_window_width(800);
    config.set_window_height(600);
    config.set_window_position_x(5000);
    config.set_window_position_y(5000);
    ASSERT_TRUE(SaveStreamingSettingsFile(config));
    ASSERT_TRUE(Init());
    QCoreApplication::processEvents();
    EXPECT_LT(m_pShell->GetRootWindow()->geometry().x(), 1920);
    ASSERT_TRUE(LoadStreamingSettingsFile(config));
    EXPECT_EQ(config.window_position_x(), 5000);
    EXPECT_EQ(config.window_position_y(), 5000);
}

TEST_F(ShellGeometry, WindowDefaultsOfASmallScreen)
{
    SetScreen(1024, 600);
    ASSERT_TRUE(Init());
    CStreamingClientConfig config;
    ASSERT_TRUE(LoadStreamingSettingsFile(config));
    EXPECT_FALSE(config.windowed());
    EXPECT_EQ(config.window_width(), 1024);
    EXPECT_EQ(config.window_height(), 600);
    EXPECT_FLOAT_EQ(config.window_pixel_density(), 1.0f);
    EXPECT_TRUE(m_pShell->BIsSmallLayout());
    EXPECT_FLOAT_EQ(m_pShell->GetScale(), 600.0f / 720.0f);
}

// ---- hand-over -------------------------------------------------------------------------------

using ShellHandOver = ShellTest;

TEST_F(ShellHandOver, GoldenLists)
{
    struct Case
    {
        const char *m_pszName;
        int eTransport;
        const char *m_pszRelay, *m_pszCert, *m_pszKey;
        QStringList tail;
    };
    const QString sKeyFile = QString::fromStdString(m_sPrefs) + "session_key.txt";
    const Case rgCases[] = {
        {"direct UDP", 1, "", "", "0a1b",
         {"--transport", "k_EStreamTransportUDP", "--kelvoid", "76561197960265729", "--server", "127.0.0.1:27031", "--key-file",
          sKeyFile}},
        {"relay and certificate", 4, "127.0.0.2:3478", "CERTTEXT", "0a1b",
         {"--transport", "k_EStreamTransportQRN", "--kelvoid", "76561197960265729", "--server", "127.0.0.1:27031",
          "--relay", "127.0.0.2:3478", "--cert", "CERTTEXT", "--key-file", sKeyFile}},
        {"empty key", 1, "", "", "",
         {"--transport", "k_EStreamTransportUDP", "--kelvoid", "76561197960265729", "--server", "127.0.0.1:27031"}},
    };
    for (const Case &c : rgCases) {
        RemoveHandedOverSessionKey();
        ASSERT_TRUE(Init({"kelvolink", "--windowed"}));
        // Called from the running loop, as the connect panel does: the loop ends.
        bool bStarted = false;
        EXPECT_TRUE(BQuitsEventLoop(*m_pShell, [&] {
            bStarted = m_pShell->StartStreaming(c.eTransport, 76561197960265729ull, "127.0.0.1:27031", c.m_pszRelay,
                                                c.m_pszCert, c.m_pszKey);
        }));
        ASSERT_TRUE(bStarted);
        QStringList expected = BaseList(m_sPrefs) + QStringList{"--windowed"} + c.tail;
        EXPECT_EQ(g_PendingStreamingArgs, expected) << c.m_pszName;
        EXPECT_TRUE(g_bStreamingRequested);
        EXPECT_FALSE(m_pShell->GetRootWindow()->isVisible());
        // The key never reaches the list; the file holds it, for its owner alone.
        EXPECT_FALSE(g_PendingStreamingArgs.join('|').contains(QString::fromLatin1(c.m_pszKey)) && *c.m_pszKey) << c.m_pszName;
        struct stat st;
        const bool bFile = stat(sKeyFile.toUtf8().constData(), &st) == 0;
        EXPECT_EQ(bFile, *c.m_pszKey != 0) << c.m_pszName;
        if (bFile) {
            EXPECT_EQ(st.st_mode & 0777, 0600u) << c.m_pszName;
            EXPECT_EQ(ReadFileText(sKeyFile.toStdString()), std::string(c.m_pszKey) + "\n");
        }
    }
}

// The stream client reads the key from the file the hand-over wrote, exactly as from a key on
// the command line; once it returned, the shell loop removes the file (also when it drops a list).
TEST_F(ShellHandOver, StreamClientReadsTheKeyFileThenItIsRemoved)
{
    ASSERT_TRUE(Init({"kelvolink"}));
    const std::string sKey(64, 'c');
    ASSERT_TRUE(m_pShell->StartStreaming(1, 5, "10.0.0.9:27031", "", "", QString::fromStdString(sKey)));
    m_pShell.reset();
    const std::string sKeyFile = m_sPrefs + "session_key.txt";
    static std::vector<uint8> s_vecKeyRead;
    static bool s_bFileThere = false;
    s_vecKeyRead.clear();
    auto fnStreamClient = [](int argc, char **argv) {
        CStreamingClientOptions opts;
        for (int i = 0; i + 1 < argc; ++i)
            if (!strcmp(argv[i], "--key-file"))
                opts.m_sKeyFile = argv[i + 1];
        s_bFileThere = !opts.m_sKeyFile.empty() && std::filesystem::exists(opts.m_sKeyFile);
        return BTakeSessionKey(opts, &s_vecKeyRead) ? 0 : 1;
    };
    bool bNotRun = true;
    ASSERT_TRUE(RunPendingStreamingCommand(bNotRun, fnStreamClient));
    EXPECT_TRUE(s_bFileThere);
    EXPECT_EQ(s_vecKeyRead, std::vector<uint8>(32, 0xcc));
    EXPECT_FALSE(std::filesystem::exists(sKeyFile)) << "removed after the stream";

    ASSERT_TRUE(Init({"kelvolink"}));
    ASSERT_TRUE(m_pShell->StartStreaming(1, 5, "10.0.0.9:27031", "", "", QString::fromStdString(sKey)));
    m_pShell.reset();
    ASSERT_TRUE(std::filesystem::exists(sKeyFile));
    g_PendingStreamingArgs[0] = "not_streaming_client";
    EXPECT_FALSE(RunPendingStreamingCommand(bNotRun, fnStreamClient));
    EXPECT_FALSE(std::filesystem::exists(sKeyFile)) << "removed with the dropped list";
}

TEST_F(ShellHandOver, GameIdFileTokensAndBufferSizeInOrder)
{
    std::ofstream(m_sPrefs + "streaming_args.txt") << "  --size 1280x720 \"--locale\" de_DE\n";
    SetSetting("audioBufferSize", "480");
    ASSERT_TRUE(Init({"kelvolink", "--fullscreen"}));
    m_pShell->GetServerManager()->m_ulGameID = 440;
    ASSERT_TRUE(m_pShell->StartStreaming(1, 5, "10.0.0.9:27031", "", "", "ff"));
    QStringList expected = BaseList(m_sPrefs, "480") +
                           QStringList{"--gameid", "440", "--size", "1280x720", "--locale", "de_DE", "--fullscreen",
                                       "--transport", "k_EStreamTransportUDP", "--kelvoid", "5", "--server",
                                       "10.0.0.9:27031", "--key-file", QString::fromStdString(m_sPrefs) + "session_key.txt"};
    EXPECT_EQ(g_PendingStreamingArgs, expected);
}

using ShellHandOverRegressions = ShellTest;

TEST_F(ShellHandOverRegressions, TransportWithoutNameIsRefused)
{
    ASSERT_TRUE(Init());
    EXPECT_FALSE(m_pShell->StartStreaming(99, 5, "10.0.0.9:27031", "", "", "ff"));
    EXPECT_TRUE(g_PendingStreamingArgs.isEmpty());
    EXPECT_FALSE(g_bStreamingRequested);
    EXPECT_TRUE(m_pShell->GetRootWindow()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(m_sPrefs + "session_key.txt")) << "no key file for a list never handed over";
}

TEST_F(ShellHandOver, URLArgumentHandsOverBeforeAnyPanel)
{
    EXPECT_FALSE(Init({"kelvolink", "--windowed", "kelvolink://connect/abc"}));
    EXPECT_EQ(m_pShell->GetRootWindow(), nullptr);
    EXPECT_TRUE(MadePanels().empty());
    QStringList expected = BaseList(m_sPrefs) + QStringList{"--windowed", "kelvolink://connect/abc"};
    EXPECT_EQ(g_PendingStreamingArgs, expected);
}

TEST_F(ShellHandOver, FileOpenEventHandsOver)
{
    ASSERT_TRUE(Init());
    QFileOpenEvent event(QUrl("kelvolink://connect/xyz?key=1"));
    QCoreApplication::sendEvent(qApp, &event);
    EXPECT_TRUE(g_bStreamingRequested);
    QStringList expected = BaseList(m_sPrefs) + QStringList{"kelvolink://connect/xyz?key=1"};
    EXPECT_EQ(g_PendingStreamingArgs, expected);
}

// ---- style sheet, pixmaps, fonts -------------------------------------------------------------

using ShellLook = ShellTest;

TEST_F(ShellLook, SheetAndPixmapsAtScale07)
{
    CStreamingClientConfig config;
    ASSERT_TRUE(BSaveWindowedSettings(1280, 720));
    ASSERT_TRUE(Init());
    EXPECT_FLOAT_EQ(m_pShell->GetScale(), 0.7f);
    QString sSheet = qApp->styleSheet();
    EXPECT_TRUE(sSheet.contains("font-size: 21px;"));
    EXPECT_TRUE(sSheet.contains("panelmain_1920x1080.png"));
    EXPECT_TRUE(sSheet.contains("padding: 35px;")); // 50px, the IPHONEX block not taken
    EXPECT_FALSE(sSheet.contains("$"));

    QPixmap pixmap = m_pShell->GetPixmap("controller_button");
    EXPECT_EQ(pixmap.size(), QSize(35, 35));
    EXPECT_EQ(m_pShell->GetPixmap("controller_button").cacheKey(), pixmap.cacheKey());
    // 316x218 asked; the icon keeps its aspect (315x218), which is within the 1-pixel allowance.
    EXPECT_EQ(m_pShell->GetPixmap("panelcontroller_map_ps").size(), QSize(315, 218));
    EXPECT_TRUE(m_pShell->GetPixmap("no_such_asset").isNull());
    EXPECT_EQ(m_pShell->GetWindowWidthPercent(90), 1152);
    EXPECT_EQ(m_pShell->ScaleStyleSheetUnits("a: 12px;"), "a: 8px;");
    EXPECT_TRUE(m_pShell->BEvaluateStyleSheetCondition("#if LAYOUT == LARGE", 1));
    EXPECT_TRUE(m_pShell->BEvaluateStyleSheetCondition("#if PLATFORM == DESKTOP", 1));
    EXPECT_FALSE(m_pShell->BEvaluateStyleSheetCondition("#if CONTROLLER == TRUE", 1));
}

TEST_F(ShellLook, GermanTranslationLoads)
{
    ASSERT_TRUE(Init({"kelvolink"}));
    // The catalogue of the shell is in the resources; English is the source language.
    EXPECT_TRUE(QFile::exists(":/translations/shell_de_DE.qm"));
    EXPECT_TRUE(QFile::exists(":/version.txt"));
}

// ---- settings store --------------------------------------------------------------------------

using ShellSettings = ShellTest;

TEST_F(ShellSettings, AddCustomHostKeepsOneOfEach)
{
    ASSERT_TRUE(Init());
    m_pShell->AddCustomHost("10.0.0.7");
    m_pShell->AddCustomHost("host.example");
    m_pShell->AddCustomHost("10.0.0.7");
    EXPECT_EQ(m_pShell->GetCustomHosts(), (QStringList{"10.0.0.7", "host.example"}));
    QSettings settings;
    int n = settings.beginReadArray("customHosts");
    ASSERT_EQ(n, 2);
    settings.setArrayIndex(1);
    EXPECT_EQ(settings.value("address").toString(), "host.example");
    settings.endArray();
}

// ---- relay configuration download ------------------------------------------------------------

class ShellRelayConfig : public ShellTest
{
protected:
    static void SetUpTestSuite()
    {
        char sz[] = "/tmp/kl-relaycfg-XXXXXX";
        s_sDir = mkdtemp(sz);
        std::string d = s_sDir;
        std::string sCmd = "cd " + d +
                           " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kl-test-ca -keyout ca.key "
                           "-out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key "
                           "-out server.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && openssl x509 -req "
                           "-in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf -out server.pem";
        ASSERT_EQ(system((sCmd + " >/dev/null 2>&1").c_str()), 0);
        int rgPipe[2];
        ASSERT_EQ(pipe(rgPipe), 0);
        s_pid = fork();
        if (s_pid == 0) {
            dup2(rgPipe[1], 1);
            close(rgPipe[0]);
            std::string sScript = std::string(KL_SOURCE_DIR) + "/tests/shell/relayconfigserver.py";
            execl("/usr/bin/python3", "python3", sScript.c_str(), (d + "/server.pem").c_str(), (d + "/server.key").c_str(),
                  (d + "/events.txt").c_str(), (char *)nullptr);
            _exit(127);
        }
        close(rgPipe[1]);
        FILE *p = fdopen(rgPipe[0], "r");
        ASSERT_EQ(fscanf(p, "%d", &s_nPort), 1);
        fclose(p);
        SetWebRequestExtraCAFile((d + "/ca.pem").c_str());
    }
    static void TearDownTestSuite()
    {
        SetWebRequestExtraCAFile(nullptr);
        if (s_pid > 0) {
            kill(s_pid, SIGTERM);
            waitpid(s_pid, nullptr, 0);
        }
        std::filesystem::remove_all(s_sDir);
    }
    QString URL(const char *pszPath) { return QString("https://127.0.0.1:%1%2").arg(s_nPort).arg(pszPath); }
    // What the stand-in saw so far: "asked PATH" and "answered PATH" lines.
    static std::string ServerEvents() { return ReadFileText(s_sDir + "/events.txt"); }

    static std::string s_sDir;
    static pid_t s_pid;
    static int s_nPort;
};
std::string ShellRelayConfig::s_sDir;
pid_t ShellRelayConfig::s_pid = -1;
int ShellRelayConfig::s_nPort = 0;

static const char k_szServedConfig[] = "{\"revision\": 7, \"relays\": [\"127.0.0.1:27099\"]}";

TEST_F(ShellRelayConfig, DownloadWritesTheCacheAndTheText)
{
    SetNetworkConfigURL(URL("/IKelvoApps/GetQRNConfig/v1?appid=7"));
    ASSERT_TRUE(Init());
    ASSERT_TRUE(WaitUntil([] { return BNetworkConfigFetched(); }));
    EXPECT_EQ(GetNetworkConfigText(), k_szServedConfig);
    EXPECT_EQ(GetStreamTransportNetworkConfigText(), k_szServedConfig); // for the first stream transport
    EXPECT_EQ(ReadFileText(m_sPrefs + "qrn_config.txt"), k_szServedConfig);
    // Fetched once per process: the next pass does not ask again.
    ASSERT_TRUE(Init());
    EXPECT_FALSE(m_pShell->BIsNetworkConfigRequestPending());
}

// Without a URL of its own the shell asks the networking library's builder, the one the
// library's own fetch uses: the web host, the path and the application id.
TEST(ShellRelayConfigURL, DefaultComesFromTheLibrarysBuilder)
{
    SetNetworkConfigURL(QString());
    SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:5");
    SetShellApplicationID(7);
    char szURL[256];
    KelvoNetworkingSocketsLib::BuildNetworkConfigURL(7, szURL, sizeof(szURL), false);
    EXPECT_EQ(GetNetworkConfigURL().toStdString(), szURL);
    EXPECT_EQ(GetNetworkConfigURL().toStdString(), "https://127.0.0.1:5/IKelvoApps/GetQRNConfig/v1?appid=7");
    SetShellApplicationID(0);
    SetWebAPIHost(k_EWebAPIHostPublic, "");
}

TEST_F(ShellRelayConfig, FailedDownloadKeepsTheCache)
{
    std::ofstream(m_sPrefs + "qrn_config.txt") << "cached";
    SetNetworkConfigURL(URL("/fail"));
    ASSERT_TRUE(Init());
    EXPECT_EQ(GetNetworkConfigText(), "cached");
    EXPECT_EQ(GetStreamTransportNetworkConfigText(), "cached");
    ASSERT_TRUE(WaitUntil([this] { return !m_pShell->BIsNetworkConfigRequestPending(); }));
    EXPECT_FALSE(BNetworkConfigFetched());
    EXPECT_EQ(GetNetworkConfigText(), "cached");
    EXPECT_EQ(ReadFileText(m_sPrefs + "qrn_config.txt"), "cached");
}

class ShellRelayConfigRegressions : public ShellRelayConfig
{
};

TEST_F(ShellRelayConfigRegressions, ReleasedRequestNeverCallsBack)
{
    SetNetworkConfigURL(URL("/hold"));
    ASSERT_TRUE(Init());
    // The stand-in holds the request until told; the shell releases it meanwhile, then the answer
    // comes. Generous bounds, for a busy machine and the sanitizers.
    ASSERT_TRUE(WaitUntil([] { return ServerEvents().find("asked /hold") != std::string::npos; }, 120000)) << ServerEvents();
    m_pShell->Shutdown();
    std::ofstream(s_sDir + "/events.txt.go") << "go";
    ASSERT_TRUE(WaitUntil([] { return ServerEvents().find("answered /hold") != std::string::npos; }, 120000)) << ServerEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(BNetworkConfigFetched());
    EXPECT_FALSE(std::filesystem::exists(m_sPrefs + "qrn_config.txt"));
}

// ---- device facts ----------------------------------------------------------------------------

using ShellFacts = ShellTest;

TEST_F(ShellFacts, FourKScreens)
{
    struct Case
    {
        int w, h;
        bool b4K;
    };
    const Case rgCases[] = {{3840, 2160, true}, {2560, 1080, false}, {1920, 1080, false}};
    for (const Case &c : rgCases) {
        SetScreen(c.w, c.h);
        ASSERT_TRUE(Init());
        EXPECT_EQ(m_pShell->GetShellSystem()->BIs4KCapable(), c.b4K) << c.w << "x" << c.h;
        int nW = 0, nH = 0;
        CShellSystem::GetScreenSize(nW, nH);
        EXPECT_EQ(nW, c.w);
    }
}

TEST_F(ShellFacts, SpeakerFileAndLanguageNames)
{
    ASSERT_TRUE(Init());
    CShellSystem *pSystem = m_pShell->GetShellSystem();
    EXPECT_EQ(pSystem->GetSpeakerChannelCount(), 2); // no file
    pSystem->SetSpeakerChannelCount(6);
    EXPECT_EQ(ReadFileText(m_sPrefs + "speaker_configuration.txt"), "6\n");
    EXPECT_EQ(pSystem->GetSpeakerChannelCount(), 6);
    std::ofstream(m_sPrefs + "speaker_configuration.txt") << "-1";
    EXPECT_EQ(pSystem->GetSpeakerChannelCount(), -1);
    EXPECT_EQ(CShellSystem::LanguageNameForCode("pt_BR"), "brazilian");
    EXPECT_EQ(CShellSystem::LanguageNameForCode("xx_YY"), "english");
    EXPECT_TRUE(pSystem->BSupportsWindowedMode());
}

TEST_F(ShellFacts, LaunchCommandWithEmptyTMPDIRUsesTmp)
{
    ASSERT_TRUE(Init());
    const char *pszOld = getenv("TMPDIR");
    std::string sOld = pszOld ? pszOld : "";
    setenv("TMPDIR", "", 1);
    std::filesystem::remove("/tmp/launch_cmdline.txt");
    EXPECT_TRUE(BQuitsEventLoop(*m_pShell, [this] { m_pShell->GetShellSystem()->LaunchCommand({"--beta", "x y"}); }));
    EXPECT_EQ(ReadFileText("/tmp/launch_cmdline.txt"), "\"--beta\" \"x y\"\n");
    std::filesystem::remove("/tmp/launch_cmdline.txt");
    if (pszOld)
        setenv("TMPDIR", sOld.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// ---- click sound and microphone meter --------------------------------------------------------

using ShellSound = ShellTest;

TEST_F(ShellSound, ClickPlaysOnTheDummyDriver)
{
    ASSERT_TRUE(Init());
    CSoundManager *pSound = CSoundManager::GetInstance();
    ASSERT_NE(pSound, nullptr);
    ASSERT_TRUE(pSound->BIsAudioUp());
    EXPECT_EQ(Mix_Playing(-1), 0);
    pSound->PlayClick();
    EXPECT_GE(Mix_Playing(-1), 1);
}

TEST_F(ShellSound, BufferHints)
{
    ASSERT_TRUE(Init());
    CSoundManager *pSound = CSoundManager::GetInstance();
    ASSERT_NE(pSound, nullptr);
    EXPECT_EQ(pSound->GetBufferHint(), "960"); // absent
    struct Case
    {
        const char *m_pszSetting, *m_pszHint;
    };
    const Case rgCases[] = {{"0", "960"}, {"480", "480"}, {"-1", "-1"}};
    for (const Case &c : rgCases) {
        QSettings().setValue("audioBufferSize", c.m_pszSetting);
        pSound->ReopenAudioDevice();
        EXPECT_EQ(pSound->GetBufferHint(), c.m_pszHint);
        EXPECT_TRUE(pSound->BIsAudioUp()) << c.m_pszSetting;
    }
}

TEST_F(ShellSound, MissingClickFileRetriesAtNextActivation)
{
    ASSERT_TRUE(Init());
    CSoundManager *pSound = CSoundManager::GetInstance();
    CSoundManager::SetClickSoundPathForTesting(":/resources/sounds/missing.flac");
    pSound->ReopenAudioDevice();
    EXPECT_FALSE(pSound->BIsAudioUp());
    pSound->PlayClick(); // nothing to play, no crash
    CSoundManager::SetClickSoundPathForTesting(QString());
    m_pShell->OnApplicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(pSound->BIsAudioUp());
    m_pShell->OnApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(pSound->BIsAudioUp());
}

TEST_F(ShellSound, MeterBlocksAttackAndDecay)
{
    ASSERT_TRUE(Init());
    CSoundManager *pSound = CSoundManager::GetInstance();
    std::vector<int> vecPowers;
    QObject::connect(pSound, &CSoundManager::InputAudioPowerChanged, [&](int n) { vecPowers.push_back(n); });
    std::vector<float> vecTone(480, 0.5f), vecSilence(480 * 10, 0.0f);
    // Given in uneven pieces: the meter works in whole 480-sample blocks.
    pSound->UpdateInputLevel(vecTone.data(), 300);
    EXPECT_TRUE(vecPowers.empty());
    pSound->UpdateInputLevel(vecTone.data() + 300, 180);
    pSound->UpdateInputLevel(vecSilence.data(), (int)vecSilence.size());
    // rms 0.5 against the peak 0.375: level 1.33, shown as 100 until 5 % per block brings it under 1.
    EXPECT_EQ(vecPowers, (std::vector<int>{100, 98, 93, 88, 84, 80}));
}

TEST_F(ShellSound, MeterOnADiskDriverCapture)
{
    // 0.3 s of a 0.5-amplitude square tone, then the driver gives silence.
    std::string sTone = m_sDir + "/tone.raw";
    ASSERT_EQ(system(("sox -n -r 48000 -c 1 -e floating-point -b 32 -t raw " + sTone +
                      " synth 0.3 square 500 vol 0.5 2>/dev/null").c_str()),
              0);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", sTone.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (m_sDir + "/out.raw").c_str(), 1);
    ASSERT_TRUE(Init());
    CSoundManager *pSound = CSoundManager::GetInstance();
    std::mutex mutex;
    std::vector<int> vecPowers;
    QObject::connect(pSound, &CSoundManager::InputAudioPowerChanged, pSound, [&](int n) {
        std::lock_guard<std::mutex> lock(mutex);
        vecPowers.push_back(n);
    }, Qt::DirectConnection);
    ASSERT_TRUE(pSound->BOpenMicrophone());
    EXPECT_TRUE(pSound->BOpenMicrophone()); // once open, stays one stream
    bool bDecayed = WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(vecPowers.begin(), vecPowers.end(), 100) != vecPowers.end() && !vecPowers.empty() &&
               vecPowers.back() < 50;
    });
    pSound->CloseMicrophone();
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(bDecayed);
    // Below the top every step is a 5 % decay of the one before (rounded either side).
    auto it = std::find(vecPowers.begin(), vecPowers.end(), 100);
    for (++it; it != vecPowers.end() && it + 1 != vecPowers.end() && *(it + 1) > 30; ++it)
        EXPECT_NEAR(*(it + 1), *it * 0.95, 1.0);
}
