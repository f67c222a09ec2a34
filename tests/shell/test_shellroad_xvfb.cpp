// The user's road end to end: the real kelvolink (with the road probe's log) in a window under a
// private X server, driven by xdotool key presses, against the demo host as its own process:
// logo, welcome, the computers list with the demo host, choosing it, the LAN pairing PIN (which
// the test types into the host), the network test and its results, the main panel with the host
// active, Start Playing, the hand-over, the stream in the same process, and the fresh shell after
// it. Then the same road with --autoconnect. Screenshots of every panel are saved in the build
// folder (tests/shell/shellroad-shots/).
//
// FirstStart...: client and host sit in network namespaces of their own joined by a veth pair, so
// discovery's broadcasts stay inside: the outer run (what ctest starts) re-executes this binary
// under `unshare --net`; the inner run makes the host namespace with `ip netns add kl-...`.
// Without root (or without unshare) that test is skipped.
// Loopback...: the same road without namespaces, so it runs everywhere: the demo host listens on
// a loopback address of its own (127.73.x.y, port 27036 shared with no one), the client's
// known-server record names that address and the active host is set, so discovery reaches the
// host by unicast alone; broadcasts are switched off and the web hosts point at a closed
// loopback port, so nothing leaves the machine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/childprocess.h"
#include "tests/common/netnssweep.h"
#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"
#include "tests/common/xvfbdisplay.h"

namespace {

const char k_szInnerRunVariable[] = "KL_SHELLROAD_NETNS_OUTER";
const uint64_t k_ulHost = 0x4b4c000000000d51ull;
const uint64_t k_ulHostKelvo = 0x0110000100000053ull;
const char k_szHostName[] = "demohost";
const char k_szClosedService[] = "127.0.0.1:1";
// Generous bounds: the machine may be busy and the build has the sanitizers in.
constexpr int k_nStepSeconds = 90;

std::string NetworkNamespaceID()
{
    struct stat st;
    if (stat("/proc/self/ns/net", &st) != 0)
        return std::string();
    return std::to_string((unsigned long long)st.st_ino);
}

std::string ReadText(const std::string &sPath)
{
    std::ifstream f(sPath);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int System(const std::string &sCommand) { return system(("(" + sCommand + ") >/dev/null 2>&1").c_str()); }

// The known-server folder name of a client id: its 8 bytes least significant first, as hex.
std::string KnownServerFolder(uint64_t ulID)
{
    static const char k_rgch[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 8; ++i) {
        const unsigned ub = unsigned(ulID >> (8 * i)) & 0xFF;
        s.push_back(k_rgch[ub >> 4]);
        s.push_back(k_rgch[ub & 15]);
    }
    return s;
}

std::vector<std::string> Split(const std::string &s, char ch)
{
    std::vector<std::string> vec;
    std::stringstream ss(s);
    for (std::string sPart; std::getline(ss, sPart, ch);)
        vec.push_back(sPart);
    return vec;
}

class ShellRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).rfind("Loopback", 0) == 0)
            return;
        const char *pszOuter = getenv(k_szInnerRunVariable);
        m_bInner = pszOuter && NetworkNamespaceID() != pszOuter;
        if (m_bInner)
            return;
        KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                   "the road's discovery broadcasts stay inside network namespaces");
    }
    void TearDown() override
    {
        m_pShell.reset();
        m_pHost.reset();
        m_pXvfb.reset();
        if (!m_sNamespace.empty())
            System("ip netns del " + m_sNamespace);
        if (!m_sWork.empty())
            std::filesystem::remove_all(m_sWork);
    }
    // The outer run: the same test, inside a fresh network namespace.
    void RunInner()
    {
        bool bPassed = false;
        const std::string sName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string sOutput = RunSelfInNewNamespace("--net", std::string(k_szInnerRunVariable) + "=" + NetworkNamespaceID(),
                                                    "ShellRoad." + sName, 1, &bPassed);
        EXPECT_TRUE(bPassed) << sOutput;
    }

    void MakeWorkFolders(const std::string &sShotsFolder)
    {
        m_sWork = std::string(testing::TempDir()) + "/kl_shellroad_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(m_sWork + "home");
        m_sPrefs = m_sWork + "home/data/Tarvo Corporation/KelvoLink/";
        m_sShots = std::string(KL_BINARY_DIR) + "/tests/shell/" + sShotsFolder + "/";
        std::filesystem::create_directories(m_sShots);
    }
    // The demo host with discovery, LAN pairing (the PIN typed through a file) and the stream, at
    // 20 frames a second instead of 60: the road is what these tests check, and the frames'
    // encoding, decoding and drawing were most of their processor time under the sanitizers.
    std::vector<std::string> HostArgs() const
    {
        return {std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address", m_sHostAddress, "--message-log",
                m_sWork + "stream.log", "--duration", "15", "--framerate", "20", "--discovery", "--discovery-id", std::to_string(k_ulHost),
                "--discovery-kelvoid", std::to_string(k_ulHostKelvo), "--discovery-name", k_szHostName, "--discovery-ip",
                m_sHostAddress, "--discovery-log", m_sWork + "host.log", "--pairing", "--pairing-store", m_sWork + "hostkeys",
                "--pairing-pin-file", m_sWork + "pin", "--pairing-grant-key-file", m_sWork + "granted"};
    }

    // Host namespace, veth, the demo host, the X server.
    void MakeTopology()
    {
        MakeWorkFolders("shellroad-shots");
        m_sHostAddress = "10.73.1.2";
        m_sNamespace = "kl-road-" + std::to_string(getpid());
        RemoveNamespacesOfEndedProcesses("kl-road");
        ASSERT_EQ(System("ip link set lo up"), 0);
        ASSERT_EQ(System("ip netns add " + m_sNamespace), 0);
        const std::string sIn = "ip netns exec " + m_sNamespace + " ";
        ASSERT_EQ(System(sIn + "ip link set lo up"), 0);
        ASSERT_EQ(System("ip link add krc type veth peer name krh"), 0);
        ASSERT_EQ(System("ip link set krh netns " + m_sNamespace), 0);
        ASSERT_EQ(System("ip addr add 10.73.1.1/24 broadcast 10.73.1.255 dev krc"), 0);
        ASSERT_EQ(System(sIn + "ip addr add 10.73.1.2/24 broadcast 10.73.1.255 dev krh"), 0);
        ASSERT_EQ(System("ip link set krc up"), 0);
        ASSERT_EQ(System(sIn + "ip link set krh up"), 0);
        std::vector<std::string> vecArgs = {"/usr/sbin/ip", "netns", "exec", m_sNamespace};
        const std::vector<std::string> vecHost = HostArgs();
        vecArgs.insert(vecArgs.end(), vecHost.begin(), vecHost.end());
        m_pHost = std::make_unique<CChildProcess>(vecArgs, m_sWork + "host.out");
        ASSERT_TRUE(m_pHost->BStarted());
        m_pXvfb = std::make_unique<CXvfbDisplay>();
        ASSERT_TRUE(m_pXvfb->BValid());
    }

    // The road on loopback: a host address of this run's own, the client's known-server record
    // naming it, the host active, broadcasts off and the web hosts at a closed port.
    void MakeLoopback()
    {
        MakeWorkFolders("shellroad-loopback-shots");
        const unsigned nPid = (unsigned)getpid();
        m_sHostAddress = "127.73." + std::to_string(1 + nPid / 250 % 250) + "." + std::to_string(1 + nPid % 250);
        m_bUnicastOnly = true;
        const std::string sRecord = m_sPrefs + KnownServerFolder(k_ulHost) + "/";
        std::filesystem::create_directories(sRecord);
        std::ofstream(sRecord + "network_addresses.txt") << m_sHostAddress << "\n";
        std::filesystem::create_directories(m_sWork + "home/config/Tarvo Corporation");
        std::ofstream(m_sWork + "home/config/Tarvo Corporation/KelvoLink.conf")
            << "[General]\nactiveHostClientID=" << k_ulHost << "\nactiveHostName=" << k_szHostName
            << "\nnetworkConfigURL=https://" << k_szClosedService << "/IKelvoApps/GetQRNConfig/v1\nwebAPIHost=" << k_szClosedService
            << "\n";
        std::vector<std::string> vecArgs = HostArgs();
        vecArgs.insert(vecArgs.end(), {"--discovery-bind", m_sHostAddress});
        m_pHost = std::make_unique<CChildProcess>(vecArgs, m_sWork + "host.out");
        ASSERT_TRUE(m_pHost->BStarted());
        for (int i = 0; i < k_nStepSeconds * 10 && m_pHost->Output().find("answering discovery") == std::string::npos; ++i) {
            ASSERT_FALSE(m_pHost->BExited()) << m_pHost->Output();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(m_pHost->Output().find("answering discovery"), std::string::npos) << m_pHost->Output();
        m_pXvfb = std::make_unique<CXvfbDisplay>();
        ASSERT_TRUE(m_pXvfb->BValid());
    }

    void StartShell(const std::vector<std::string> &vecOptions)
    {
        m_sLog = m_sWork + "road.log";
        setenv("DISPLAY", m_pXvfb->Display().c_str(), 1);
        setenv("HOME", (m_sWork + "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_sWork + "home/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_sWork + "home/data").c_str(), 1);
        setenv("KL_ROAD_LOG", m_sLog.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (m_sWork + "audio.raw").c_str(), 1);
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        const std::string sRuntime = m_sWork + "run";
        mkdir(sRuntime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", sRuntime.c_str(), 1);
        setenv("KL_ROAD_UNICAST_ONLY", m_bUnicastOnly ? "1" : "0", 1);
        std::vector<std::string> vecArgs = {std::string(KL_BINARY_DIR) + "/tools/shellprobe/kelvolink_shellprobe", "--windowed"};
        vecArgs.insert(vecArgs.end(), vecOptions.begin(), vecOptions.end());
        m_nLogLine = 0;
        std::filesystem::remove(m_sLog);
        m_pShell = std::make_unique<CChildProcess>(vecArgs, m_sWork + "shell.out");
        ASSERT_TRUE(m_pShell->BStarted());
    }

    // Waits for the next probe line (after those already seen) that starts with sPrefix.
    std::string WaitForLine(const std::string &sPrefix, int nSeconds = k_nStepSeconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
        for (;;) {
            std::vector<std::string> vecLines = Split(ReadText(m_sLog), '\n');
            for (size_t i = m_nLogLine; i < vecLines.size(); ++i) {
                if (vecLines[i].compare(0, sPrefix.size(), sPrefix) == 0) {
                    m_nLogLine = i + 1;
                    return vecLines[i];
                }
            }
            if (std::chrono::steady_clock::now() > deadline || (m_pShell && m_pShell->BExited())) {
                ADD_FAILURE() << "no \"" << sPrefix << "\" in the probe log:\n" << ReadText(m_sLog) << "\n--- shell output (tail):\n"
                              << Tail(m_pShell ? m_pShell->Output() : "") << "\n--- host:\n" << Tail(ReadText(m_sWork + "host.log"))
                              << "\n--- host output:\n" << Tail(m_pHost ? m_pHost->Output() : "");
                return std::string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    static std::string Tail(const std::string &s) { return s.size() > 6000 ? s.substr(s.size() - 6000) : s; }

    std::string Window(const char *pszName = "Kelvo Link")
    {
        std::string sIds = RunCommandOutput(std::string("xdotool search --onlyvisible --name '") + pszName + "' 2>/dev/null");
        return sIds.substr(0, sIds.find('\n'));
    }
    // A screenshot of the shell's window as the user sees it, after the panel settled.
    void Shot(const std::string &sName, const char *pszWindow = "Kelvo Link", int nSettleMs = 700)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(nSettleMs));
        std::string sWindow = Window(pszWindow);
        for (int i = 0; i < 600 && sWindow.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sWindow = Window(pszWindow);
        }
        ASSERT_FALSE(sWindow.empty()) << "no window for " << sName << "; visible windows: "
                                      << RunCommandOutput("for w in $(xdotool search --onlyvisible --name '.*'); do xdotool getwindowname $w; done");
        const std::string sPath = m_sShots + sName + ".png";
        std::filesystem::remove(sPath);
        System("import -window " + sWindow + " '" + sPath + "'");
        EXPECT_TRUE(std::filesystem::exists(sPath)) << sPath;
    }
    // The mean brightness of a saved screenshot, 0 to 1 (ImageMagick reads it as a user's tool would).
    double Brightness(const std::string &sName)
    {
        return atof(RunCommandOutput("convert '" + m_sShots + sName + ".png' -colorspace Gray -format '%[fx:mean]' info:").c_str());
    }
    void Key(const char *pszKey)
    {
        const std::string sWindow = Window();
        ASSERT_FALSE(sWindow.empty());
        System("xdotool windowfocus --sync " + sWindow + "; xdotool key " + pszKey);
    }

    // From "Start Playing" on the main panel: the hand-over's golden list, the stream in the same
    // process, the fresh shell on the main panel with the host active; then the next start with
    // --autoconnect plays unaided and exits after the stream.
    void StreamAndComeBack();
    // A first start: the logo, the welcome and its "Get Started", then the main panel.
    void FirstStartToTheMainPanel()
    {
    ASSERT_EQ(WaitForLine("panel "), "panel 1");
    Shot("01-logo");
    ASSERT_EQ(WaitForLine("panel "), "panel 2");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the first paint of the welcome
    Shot("02-welcome");
    Key("Return"); // A on the selected "Get Started"
    ASSERT_EQ(WaitForLine("panel "), "panel 3");
    }
    void AutoconnectPlays();
    void ExpectRequestsAsTheHostRecordedThem();

    bool m_bInner = false;
    bool m_bUnicastOnly = false;
    std::string m_sWork, m_sShots, m_sNamespace, m_sLog, m_sPrefs, m_sHostAddress;
    size_t m_nLogLine = 0;
    std::unique_ptr<CChildProcess> m_pHost, m_pShell;
    std::unique_ptr<CXvfbDisplay> m_pXvfb;
};

} // namespace

TEST_F(ShellRoad, FirstStartPairsTestsStreamsAndComesBack)
{
    if (!m_bInner)
        return RunInner();
    MakeTopology();
    ASSERT_FALSE(HasFatalFailure());
    StartShell({});
    ASSERT_FALSE(HasFatalFailure());

    FirstStartToTheMainPanel();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(WaitForLine("panel "), "panel 5") << "first run: the main panel opens the computers list";
    ASSERT_NE(WaitForLine("title Scanning for Computers"), "");
    Shot("03-computers-scanning");
    ASSERT_NE(WaitForLine("title Connect to Computer"), "");
    Shot("04-computers-list");
    Key("Return"); // the demo host, the only entry, is selected
    ASSERT_EQ(WaitForLine("panel "), "panel 6");

    const std::string sPIN = WaitForLine("pin ").substr(4);
    ASSERT_EQ(sPIN.size(), 4u);
    Shot("05-connect-pairing-pin");
    std::ofstream(m_sWork + "pin") << sPIN << "\n"; // typed on the host
    ASSERT_NE(WaitForLine("title Testing Network"), "");
    Shot("06-network-test");
    ASSERT_NE(WaitForLine("dialog Network Test Complete"), "");
    Shot("07-network-test-results");
    Key("Return");
    ASSERT_EQ(WaitForLine("panel "), "panel 3");
    const std::vector<std::string> vecHost = Split(WaitForLine("host " + std::string(k_szHostName) + "||1").substr(5), '|');
    ASSERT_EQ(vecHost.size(), 3u);
    Shot("08-main-host-active");
    EXPECT_TRUE(std::filesystem::exists(m_sWork + "home/data/Tarvo Corporation/KelvoLink/streaming_stats.bin"));

    Key("Return"); // "Start Playing" is selected
    ASSERT_EQ(WaitForLine("panel "), "panel 4");
    StreamAndComeBack();
    ASSERT_FALSE(HasFatalFailure());
    AutoconnectPlays();
}

TEST_F(ShellRoad, LoopbackByUnicastPairsTestsStreamsAndComesBack)
{
    MakeLoopback();
    ASSERT_FALSE(HasFatalFailure());
    StartShell({});
    ASSERT_FALSE(HasFatalFailure());

    FirstStartToTheMainPanel();
    ASSERT_FALSE(HasFatalFailure());
    // The known-server record's address alone finds the host.
    ASSERT_NE(WaitForLine("host " + std::string(k_szHostName) + "||1"), "");
    Shot("03-main-host-found");
    const std::string sHostLog = ReadText(m_sWork + "host.log");
    EXPECT_NE(sHostLog.find("discovery\t127."), std::string::npos) << sHostLog;

    Key("Return"); // "Start Playing" is selected
    ASSERT_EQ(WaitForLine("panel "), "panel 4");
    const std::string sPIN = WaitForLine("pin ").substr(4);
    ASSERT_EQ(sPIN.size(), 4u);
    Shot("04-connect-pairing-pin");
    std::ofstream(m_sWork + "pin") << sPIN << "\n"; // typed on the host
    // No stats yet: the connect panel tests the network over the granted stream first.
    ASSERT_NE(WaitForLine("title Testing Network"), "");
    Shot("05-network-test");
    ASSERT_NE(WaitForLine("dialog Network Test Complete"), "");
    Shot("06-network-test-results");
    Key("Return");
    StreamAndComeBack();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(std::filesystem::exists(m_sPrefs + "streaming_stats.bin"));
    ExpectRequestsAsTheHostRecordedThem();
    AutoconnectPlays();
}

// The streaming requests' parameters as they reached the host: the screen in device pixels
// (Xvfb's 1920x1080 at ratio 1), its refresh as a fraction, two speakers (no speaker file), no
// gamepads; the first request (before any stats) asked for the network test, the stream's did not.
void ShellRoad::ExpectRequestsAsTheHostRecordedThem()
{
    std::vector<std::string> vecRequests;
    for (const std::string &sLine : Split(ReadText(m_sWork + "host.log"), '\n'))
        if (sLine.rfind("pairing\trequest\t", 0) == 0)
            vecRequests.push_back(sLine.substr(strlen("pairing\trequest\t")));
    ASSERT_GE(vecRequests.size(), 2u) << ReadText(m_sWork + "host.log");
    for (size_t i = 0; i < vecRequests.size(); ++i) {
        unsigned nW = 0, nH = 0, nSpeakers = 0, nGamepads = 0, nTest = 9;
        int nNum = 0, nDen = 0;
        ASSERT_EQ(sscanf(vecRequests[i].c_str(), "resolution %ux%u refresh %d/%d speakers %u gamepads %u network_test %u", &nW,
                         &nH, &nNum, &nDen, &nSpeakers, &nGamepads, &nTest),
                  7)
            << vecRequests[i];
        EXPECT_EQ(nW, 1920u) << vecRequests[i];
        EXPECT_EQ(nH, 1080u) << vecRequests[i];
        EXPECT_GT(nNum, 0) << vecRequests[i];
        EXPECT_GT(nDen, 0) << vecRequests[i];
        EXPECT_EQ(nSpeakers, 2u) << vecRequests[i];
        EXPECT_EQ(nGamepads, 0u) << vecRequests[i];
    }
    EXPECT_NE(vecRequests.front().find("network_test 1"), std::string::npos) << vecRequests.front();
    EXPECT_NE(vecRequests.back().find("network_test 0"), std::string::npos) << vecRequests.back();
}

void ShellRoad::StreamAndComeBack()
{
    const std::vector<std::string> vecArgs = Split(WaitForLine("stream ").substr(7), '|');
    const std::string &sPrefs = m_sPrefs;
    const std::string sKey = ReadText(m_sWork + "granted");
    ASSERT_FALSE(sKey.empty());
    // The golden list: the fixed head, then the connection, the granted key in a file of the
    // preferences folder and never on the list.
    ASSERT_GE(vecArgs.size(), 17u) << ReadText(m_sLog);
    const std::vector<std::string> vecHead = {"streaming_client", "--settings", sPrefs + "streaming_settings.bin",
        "--stats", sPrefs + "streaming_stats.bin", "--qrn_config", sPrefs + "qrn_config.txt", "--audio-buffer-size"};
    EXPECT_EQ(std::vector<std::string>(vecArgs.begin(), vecArgs.begin() + 8), vecHead);
    const size_t n = vecArgs.size();
    EXPECT_EQ(vecArgs[n - 8], "--transport");
    EXPECT_EQ(vecArgs[n - 6], "--kelvoid");
    EXPECT_EQ(vecArgs[n - 5], std::to_string(k_ulHostKelvo));
    EXPECT_EQ(vecArgs[n - 4], "--server");
    EXPECT_EQ(vecArgs[n - 3].rfind(m_sHostAddress + ":", 0), 0u) << vecArgs[n - 3];
    EXPECT_EQ(vecArgs[n - 2], "--key-file");
    EXPECT_EQ(vecArgs[n - 1], sPrefs + "session_key.txt");
    const std::string sKeyTrimmed = sKey.substr(0, sKey.find_last_not_of("\r\n") + 1);
    EXPECT_EQ(ReadText(m_sLog).find(sKeyTrimmed), std::string::npos) << "the key is on no command line";

    // The shell is gone during the stream: the only window is the player's, showing the host's
    // moving test picture (far brighter than any panel's dark background). The first pictures
    // may take a while under the sanitizers, so it looks a few times while the stream runs.
    double flBest = -1.0;
    for (int i = 0; i < 30 && ReadText(m_sLog).find("streamend") == std::string::npos; ++i) {
        Shot("09-stream-look", "^", 800);
        const double fl = Brightness("09-stream-look");
        if (fl > flBest) {
            flBest = fl;
            std::filesystem::rename(m_sShots + "09-stream-look.png", m_sShots + "09-stream.png");
        }
        if (flBest > 0.2)
            break;
    }
    std::filesystem::remove(m_sShots + "09-stream-look.png");
    EXPECT_GT(flBest, 0.2) << "the stream's window shows no picture";
    const std::string sEnd = WaitForLine("streamend ");
    EXPECT_EQ(sEnd, "streamend 0") << Tail(m_pShell->Output());
    // The frames reached the player: its reports to the host count displayed frames.
    const std::string sHostLog = ReadText(m_sWork + "stream.log");
    EXPECT_NE(sHostLog.find("stat_type: k_EFrameStatFPS count: "), std::string::npos) << Tail(sHostLog);
    EXPECT_NE(sHostLog.find("stream ended"), std::string::npos) << Tail(sHostLog);
    ASSERT_EQ(WaitForLine("panel "), "panel 1");
    ASSERT_EQ(WaitForLine("panel "), "panel 3") << "the fresh shell skips the welcome\n" << ReadText(m_sLog) << "\n---\n"
                                                << ReadText(m_sWork + "home/config/Tarvo Corporation/KelvoLink.conf");
    ASSERT_NE(WaitForLine("host " + std::string(k_szHostName) + "||1"), "");
    EXPECT_FALSE(std::filesystem::exists(sPrefs + "session_key.txt")) << "the key file goes with the stream";
    Shot("10-main-after-stream");
    m_pShell->End();
}

void ShellRoad::AutoconnectPlays()
{
    // The next start: straight to the main panel; with --autoconnect it plays unaided and exits.
    StartShell({"--autoconnect"});
    ASSERT_EQ(WaitForLine("panel "), "panel 1");
    ASSERT_EQ(WaitForLine("panel "), "panel 3");
    ASSERT_EQ(WaitForLine("panel "), "panel 4");
    ASSERT_NE(WaitForLine("stream "), "");
    EXPECT_EQ(WaitForLine("streamend "), "streamend 0");
    int nExit = -1;
    for (int i = 0; i < k_nStepSeconds * 10 && !m_pShell->BExited(&nExit); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(nExit, 0) << "--autoconnect exits after the stream";
}
