// The command line as a user meets it: kelvolink, its stream client and klhosts run as real
// processes, with their standard output, standard error, exit status, log file and what reached
// a silent UDP port read back. Help and version, unknown options and unusable values, a misspelt
// option before an address, a transport without its server or key, no display, the session key
// of an invitation in /proc/PID/cmdline, settings files that do not parse, klhosts' own options,
// and the manual page.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/proto/streamfiles.h"
#include "shell/core/shelloptions.h"
#include "streaming/client/player/streamingclientoptions.h"
#include "tests/common/testwebca.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/tools/demohost/demohostprocess.h"

extern char **environ;

namespace {

std::string ReadText(const std::string &sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

int Count(const std::string &s, const std::string &sWhat)
{
    int n = 0;
    for (size_t i = s.find(sWhat); i != std::string::npos; i = s.find(sWhat, i + 1))
        ++n;
    return n;
}

// One program run as its own process: its own environment (what the test gives, over a clean
// copy of the test's without display, SDL and Qt variables), standard input from a file,
// standard output and error to files of their own.
class CRun
{
public:
    CRun(const std::string &sFolder, const std::vector<std::string> &vecArgs, const std::vector<std::string> &vecEnv,
         const std::string &sStdin = "/dev/null")
        : m_sOut(sFolder + "/stdout." + std::to_string(++s_nRuns)), m_sErr(sFolder + "/stderr." + std::to_string(s_nRuns))
    {
        std::vector<std::string> vecEnvironment = vecEnv;
        for (char **pp = environ; *pp; ++pp) {
            const std::string s(*pp);
            bool bDrop = false;
            for (const char *pszPrefix :
                 {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_", "QT_", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "LSAN_OPTIONS="})
                bDrop = bDrop || s.rfind(pszPrefix, 0) == 0;
            if (!bDrop)
                vecEnvironment.push_back(s);
        }
        // Libraries loaded at run time keep blocks that cannot be attributed.
        vecEnvironment.push_back("LSAN_OPTIONS=detect_leaks=0");
        std::vector<std::string> vecArgv = vecArgs;
        std::vector<char *> argv, envp;
        for (std::string &s : vecArgv)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string &s : vecEnvironment)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, sStdin.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CRun()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }
    bool BRunning()
    {
        int nStatus = 0;
        if (m_pid > 0 && waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
            m_pid = -1;
            m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        }
        return m_pid > 0;
    }
    // The exit status once it ended within the bound (generous: a sanitized program on a busy
    // machine), -1 when it did not.
    int Wait(int nSeconds = 300)
    {
        for (int i = 0; i < nSeconds * 20 && BRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return BRunning() ? -1 : m_nExit;
    }
    std::string Out() const { return ReadText(m_sOut); }
    std::string Err() const { return ReadText(m_sErr); }

private:
    static inline int s_nRuns = 0;
    std::string m_sOut, m_sErr;
    pid_t m_pid = -1;
    int m_nExit = -1;
};

// A UDP port on 127.0.0.1 that answers nothing and counts what reaches it.
class CSilentPort
{
public:
    CSilentPort()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, (sockaddr *)&sin, sizeof(sin));
        socklen_t cb = sizeof(sin);
        getsockname(m_fd, (sockaddr *)&sin, &cb);
        m_nPort = ntohs(sin.sin_port);
    }
    ~CSilentPort() { close(m_fd); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    int Received()
    {
        int n = 0;
        char rg[2048];
        while (recv(m_fd, rg, sizeof(rg), MSG_DONTWAIT) >= 0)
            ++n;
        return n;
    }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

const std::string k_sKelvolink = std::string(KL_BINARY_DIR) + "/shell/kelvolink";
const std::string k_sKlhosts = std::string(KL_BINARY_DIR) + "/tools/klhosts/klhosts";

class Cli : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sDir = std::string(testing::TempDir()) + "/cli_" + std::to_string(getpid());
        std::filesystem::remove_all(m_sDir);
        std::filesystem::create_directories(m_sDir + "/config/Tarvo Corporation");
        // The shell's web services go to a closed loopback port.
        std::ofstream(m_sDir + "/config/Tarvo Corporation/KelvoLink.conf")
            << "[General]\nnetworkConfigURL=https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1\nwebAPIHost=127.0.0.1:1\n";
        m_sPrefs = m_sDir + "/data/Tarvo Corporation/KelvoLink/";
    }
    void TearDown() override { std::filesystem::remove_all(m_sDir); }
    // The environment of a user without a display, with this test's private folders.
    std::vector<std::string> Env(std::vector<std::string> vecMore = {}) const
    {
        vecMore.push_back("XDG_DATA_HOME=" + m_sDir + "/data");
        vecMore.push_back("XDG_CONFIG_HOME=" + m_sDir + "/config");
        return vecMore;
    }
    std::string Log() const { return ReadText(m_sPrefs + "streaming_client.log"); }
    void WritePrivate(const std::string &sPath, const std::string &sText) const
    {
        std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
        int fd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, sText.data(), sText.size()), (ssize_t)sText.size());
        close(fd);
    }
    std::string m_sDir, m_sPrefs;
};

// The same processes, for faults that were mended.
class CliRegressions : public Cli
{
};

} // namespace

// --help lists every option of the program's own table on standard output, with the one rule of
// exit codes (0 done, 1 arguments that cannot be used, 2 a run that could not do its job), and
// --version prints the version; both exit 0 and do nothing else (the stream client writes no
// log, starts no player). "klhosts CMD --help" is the command's own help.
TEST_F(Cli, HelpAndVersionOfEveryProgram)
{
    std::vector<std::string> vecShellNames = {"kelvolink://", "streaming_client"};
    int n = 0;
    for (const ShellOption_t *p = GetShellOptions(&n); n-- > 0; ++p)
        vecShellNames.push_back(p->m_pszName);
    std::vector<std::string> vecStreamNames = {"k_EStreamTransportUDP", "k_EStreamTransportQRN", "k_EStreamTransportUDP_KNL"};
    for (const StreamingClientOption_t *p = GetStreamingClientOptions(&n); n-- > 0; ++p)
        vecStreamNames.push_back(p->m_pszName);
    EXPECT_GE(vecStreamNames.size(), 50u);
    vecStreamNames.push_back("--server ADDRESS[:PORT]");
    const std::vector<std::string> vecKlhostsNames = {"list", "pair", "stream", "art", "add", "--seconds", "--prefs", "--known",
                                                      "--pin-file", "--streaming-pin-file", "--service", "--service-ca",
                                                      "--no-lan", "--help", "--version"};
    const std::string k_sKnlecho = std::string(KL_BINARY_DIR) + "/tools/knlecho/knlecho";
    const std::string k_sNetimpair = std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair";
    struct Row_t
    {
        std::vector<std::string> m_vecArgs;
        std::vector<std::string> m_vecNamed;
        std::string m_sVersion;
        std::vector<std::string> m_vecNotNamed = {};
    } rows[] = {
        {{k_sKelvolink, "--help"}, vecShellNames, ""},
        {{k_sKelvolink, "streaming_client", "--help"}, vecStreamNames, "", {"--server HOST"}},
        {{k_sKelvolink, "streaming_client", "--transport", "k_EStreamTransportUDP", "--help"}, vecStreamNames, ""},
        {{k_sKlhosts, "--help"}, vecKlhostsNames, ""},
        {{k_sKlhosts, "list", "--help"},
         {"klhosts list [OPTION]", "--seconds", "--prefs", "--known", "--service", "--no-lan"},
         "",
         {"--pin-file", "klhosts pair", "klhosts art"}},
        {{k_sKlhosts, "stream", "--help"}, {"klhosts stream CLIENTID", "--pin-file", "--streaming-pin-file"}, "", {"--known"}},
        {{k_sKlhosts, "add", "--help"}, {"klhosts add ADDRESS", "--seconds", "--prefs"}, "", {"--known", "--no-lan"}},
        {{k_sKnlecho, "--help"}, {"--pair", "--listen", "--connect", "--p2p-connect", "--ping-location", "--routes"}, ""},
        {{k_sNetimpair, "--help"}, {"--listen PORT", "--target", "--loss", "--outage"}, ""},
        {{k_sKelvolink, "--version"}, {}, std::string(KL_PROJECT_VERSION) + "\n"},
        {{k_sKelvolink, "streaming_client", "--version"}, {}, std::string(KL_PROJECT_VERSION) + "\n"},
        {{k_sKlhosts, "--version"}, {}, "klhosts " + std::string(KL_PROJECT_VERSION) + "\n"},
        {{k_sKnlecho, "--version"}, {}, "knlecho " + std::string(KL_PROJECT_VERSION) + "\n"},
        {{k_sNetimpair, "--version"}, {}, "netimpair " + std::string(KL_PROJECT_VERSION) + "\n"},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_vecArgs.back() + " of " + row.m_vecArgs[row.m_vecArgs.size() > 2 ? 1 : 0]);
        CRun run(m_sDir, row.m_vecArgs, Env());
        EXPECT_EQ(run.Wait(), 0) << run.Err();
        const std::string sOut = run.Out();
        for (const std::string &sName : row.m_vecNamed)
            EXPECT_NE(sOut.find(sName), std::string::npos) << sName << "\n" << sOut;
        for (const std::string &sName : row.m_vecNotNamed)
            EXPECT_EQ(sOut.find(sName), std::string::npos) << sName << "\n" << sOut;
        if (!row.m_sVersion.empty()) {
            EXPECT_EQ(sOut, row.m_sVersion);
        } else {
            // The one rule, in every help.
            EXPECT_NE(sOut.find("Exit status: 0 "), std::string::npos) << sOut;
            EXPECT_NE(sOut.find("; 1 a"), std::string::npos) << sOut;
            EXPECT_NE(sOut.find("; 2 a"), std::string::npos) << sOut;
        }
        EXPECT_EQ(run.Err(), "");
        EXPECT_FALSE(std::filesystem::exists(m_sPrefs + "streaming_client.log"));
    }
}

// Arguments the stream client cannot use: each named on standard error and in the log, exit 1,
// and not one datagram reaches the server. An unknown option is passed over but named, so a
// misspelt --server leaves an address that is no session key; a bad size or settings text keeps
// what was stored (and is named); a transport without its server or its key ends at once.
TEST_F(Cli, StreamClientArgumentsThatCannotBeUsedSendNothing)
{
    CSilentPort port;
    const std::string sKeyFile = m_sDir + "/key", sEmptyKey = m_sDir + "/empty.key";
    WritePrivate(sKeyFile, std::string(k_szDemoSessionKeyHex) + "\n");
    WritePrivate(sEmptyKey, "");
    const std::vector<std::string> vecUDP = {"--transport", "k_EStreamTransportUDP"};
    struct Row_t
    {
        std::vector<std::string> m_vecArgs;
        std::vector<std::string> m_vecSaid;
        std::string m_sStdin = "/dev/null";
    } rows[] = {
        {{"--sever", port.Address(), "--key-file", sKeyFile},
         {"Ignoring '--sever': no such option", "Couldn't use the argument '" + port.Address() + "'"}},
        {{"--transport", "udp", "--server", port.Address()}, {"Couldn't parse transport 'udp'", "k_EStreamTransportUDP_KNL"}},
        {{"--bitrate", "abc", "--server", port.Address()}, {"Couldn't use --bitrate 'abc'"}},
        {{"--framerate", "1e30", "--server", port.Address()}, {"Couldn't use --framerate '1e30'"}},
        {{"--size", "abc", "--key-file", sKeyFile}, {"Couldn't use --size 'abc'"}},
        {{"--size", "2000000000x2000000000", "--key-file", sKeyFile}, {"Couldn't use --size '2000000000x2000000000'"}},
        {{"--settingsdata", "zzz", "--key-file", sKeyFile}, {"Couldn't use --settingsdata"}},
        {{"--key-file", sKeyFile}, {"--server is needed for k_EStreamTransportUDP"}},
        {{"--server", "0.0.0.0:0", "--key-file", sKeyFile}, {"--server is needed for k_EStreamTransportUDP"}},
        {{"--server", port.Address()}, {"A session key is needed for k_EStreamTransportUDP"}},
        {{"--server", port.Address(), "--key-file", sEmptyKey}, {sEmptyKey + " holds none"}},
        {{"--server", port.Address(), "--key-file", "-"}, {"standard input holds none"}},
        {{"--server", port.Address(), "--key-file", "-"}, {"standard input holds none"}, sEmptyKey},
        {{"--server", port.Address(), "5a5a"}, {"the session key must be 32 or 64 hex digits"}},
    };
    for (const Row_t &row : rows) {
        std::string sTrace;
        for (const std::string &s : row.m_vecArgs)
            sTrace += s + " ";
        SCOPED_TRACE(sTrace);
        std::filesystem::remove(m_sPrefs + "streaming_client.log");
        std::vector<std::string> vecArgs = {k_sKelvolink, "streaming_client"};
        if (row.m_vecArgs[0] != "--transport")
            vecArgs.insert(vecArgs.end(), vecUDP.begin(), vecUDP.end());
        vecArgs.insert(vecArgs.end(), row.m_vecArgs.begin(), row.m_vecArgs.end());
        CRun run(m_sDir, vecArgs, Env({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}), row.m_sStdin);
        EXPECT_EQ(run.Wait(), 1) << run.Err();
        const std::string sErr = run.Err(), sLog = Log();
        for (const std::string &sSaid : row.m_vecSaid) {
            EXPECT_NE(sErr.find(sSaid), std::string::npos) << sSaid << "\n" << sErr;
            EXPECT_NE(sLog.find(sSaid), std::string::npos) << sSaid << "\n" << sLog;
        }
        EXPECT_EQ(sErr.find(k_szDemoSessionKeyHex), std::string::npos);
        EXPECT_EQ(sErr.find("0.0.0.0:0"), std::string::npos) << sErr;
        EXPECT_EQ(port.Received(), 0);
    }
}

// Every option that takes a value refuses a value it cannot use alike: the error names the option
// and the value, the run exits 1 and not one datagram leaves. One row for each such option of
// the table (a new option without a row fails the test); an unknown locale alone stays a warning.
TEST_F(CliRegressions, EveryBadValueOfAKnownOptionExitsOneAndSendsNothing)
{
    CSilentPort port;
    const std::string sKeyFile = m_sDir + "/key";
    WritePrivate(sKeyFile, std::string(k_szDemoSessionKeyHex) + "\n");
    const std::string sMissing = m_sDir + "/no-such-file";
    struct Row_t
    {
        std::string m_sOption, m_sValue, m_sSaid;
    } rows[] = {
        {"--server", "no.such.host", "Couldn't parse IP address 'no.such.host'"},
        {"--transport", "udp", "Couldn't parse transport 'udp'"},
        {"--key-file", sMissing, "Couldn't read the session key"},
        {"--kelvoid", "abc", "Couldn't use --kelvoid 'abc'"},
        {"--universe", "-1", "Couldn't use --universe '-1'"},
        {"--realm", "x", "Couldn't use --realm 'x'"},
        {"--relay", "", "Couldn't use --relay ''"},
        {"--cert", "", "Couldn't use --cert ''"},
        {"--root-key", "ssh-rsa AAAA", "Couldn't use --root-key 'ssh-rsa AAAA'"},
        {"--web-api-host", "a host/x", "Couldn't use --web-api-host 'a host/x'"},
        {"--web-ca-file", sMissing, "Couldn't use --web-ca-file '" + sMissing + "': it takes a file that can be read"},
        {"--qrn_config", "", "Couldn't use --qrn_config ''"},
        {"--qrn-config-host", "host:0", "Couldn't use --qrn-config-host 'host:0'"},
        {"--qrn-config-ca-file", m_sDir, "Couldn't use --qrn-config-ca-file '" + m_sDir + "': it takes a file that can be read (not a file)"},
        {"--trusted-web-host", "x:99999", "Couldn't use --trusted-web-host 'x:99999'"},
        {"--gameid", "-5", "Couldn't use --gameid '-5'"},
        {"--appid", "abc", "Couldn't use --appid 'abc'"},
        {"--settings", "", "Couldn't use --settings ''"},
        {"--settingsdata", "zz", "Couldn't use --settingsdata 'zz'"},
        {"--stats", "", "Couldn't use --stats ''"},
        {"--locale", "", "Couldn't use --locale ''"},
        {"--size", "0x0", "Couldn't use --size '0x0'"},
        {"--geometry", "1280x720x", "Couldn't use --geometry '1280x720x'"},
        {"--display", "-1", "Couldn't use --display '-1'"},
        {"--display_index", "abc", "Couldn't use --display_index 'abc'"},
        {"--scale", "2", "Couldn't use --scale '2'"},
        {"--mousescale", "0", "Couldn't use --mousescale '0'"},
        {"--audio-buffer-size", "99999999", "Couldn't use --audio-buffer-size '99999999'"},
        {"--quality", "7", "Couldn't use --quality '7'"},
        {"--captureres", "12x", "Couldn't use --captureres '12x'"},
        {"--framerate", "abc", "Couldn't use --framerate 'abc'"},
        {"--bitrate", "-1", "Couldn't use --bitrate '-1'"},
        {"--burst", "x", "Couldn't use --burst 'x'"},
        {"--hardwarebitratelimit", "1.5", "Couldn't use --hardwarebitratelimit '1.5'"},
        {"--controller-overlay-hotkey", "jump", "Couldn't use --controller-overlay-hotkey 'jump'"},
    };
    std::set<std::string> setCovered;
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_sOption + " '" + row.m_sValue + "'");
        setCovered.insert(row.m_sOption);
        std::filesystem::remove(m_sPrefs + "streaming_client.log");
        CRun run(m_sDir,
                 {k_sKelvolink, "streaming_client", "--transport", "k_EStreamTransportUDP", "--server", port.Address(),
                  "--key-file", sKeyFile, row.m_sOption, row.m_sValue},
                 Env({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}));
        EXPECT_EQ(run.Wait(), 1) << run.Err();
        EXPECT_NE(run.Err().find(row.m_sSaid), std::string::npos) << run.Err();
        EXPECT_NE(Log().find(row.m_sSaid), std::string::npos) << Log();
        EXPECT_EQ(port.Received(), 0);
    }
    int n = 0;
    for (const StreamingClientOption_t *p = GetStreamingClientOptions(&n); n-- > 0; ++p)
        if (p->m_pszValue) {
            EXPECT_TRUE(setCovered.count(p->m_pszName)) << p->m_pszName << " has no row";
        }
}

// No display: the stream client ends before it sends anything (exit 2) and the shell, each with
// one line naming DISPLAY (the probe's own lines, the display's and the Wayland library's, go to
// the log only); a trailing --locale adds no word, a trailing --size does.
TEST_F(Cli, WithoutADisplayBothFacesSaySoAndExitTwo)
{
    CSilentPort port;
    struct Row_t
    {
        std::vector<std::string> m_vecArgs;
        std::vector<std::string> m_vecEnv;
        std::string m_sSaid;
        bool m_bPlayer;
    } rows[] = {
        {{"streaming_client", "--transport", "k_EStreamTransportUDP", "--server", port.Address(), k_szDemoSessionKeyHex},
         {},
         "no display to show the stream on (DISPLAY is not set",
         true},
        {{"streaming_client", "--transport", "k_EStreamTransportUDP", "--server", port.Address(), k_szDemoSessionKeyHex},
         {"DISPLAY=:59999"},
         "no display to show the stream on (DISPLAY=:59999 names no X server that answers",
         true},
        {{}, {}, "kelvolink: no display to show the shell on (DISPLAY is not set", false},
        {{"--locale"}, {}, "kelvolink: no display to show the shell on (DISPLAY is not set", false},
        {{"--windowed"}, {"DISPLAY=:59999"}, "kelvolink: no display to show the shell on (DISPLAY=:59999 names no X server", false},
        {{"--size"}, {}, "kelvolink: ignoring --size at the end: it needs a value (WxH)", false},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_sSaid);
        if (row.m_bPlayer && access("/dev/dri", F_OK) == 0) {
            // A DRM device is a display of its own for the player.
            continue;
        }
        std::vector<std::string> vecArgs = {k_sKelvolink};
        vecArgs.insert(vecArgs.end(), row.m_vecArgs.begin(), row.m_vecArgs.end());
        CRun run(m_sDir, vecArgs, Env(row.m_vecEnv));
        EXPECT_EQ(run.Wait(), 2) << run.Err();
        const std::string sErr = run.Err();
        EXPECT_NE(sErr.find(row.m_sSaid), std::string::npos) << sErr;
        EXPECT_EQ(sErr.find("Reinstalling"), std::string::npos) << sErr;
        if (row.m_bPlayer) {
            EXPECT_NE(Log().find(row.m_sSaid), std::string::npos) << Log();
            EXPECT_EQ(port.Received(), 0);
            // That one line, not the steps of the probe before it (those are the log's).
            EXPECT_EQ(Count(sErr, "\n"), 1) << sErr;
            EXPECT_NE(Log().find("Initializing player"), std::string::npos) << Log();
        } else {
            EXPECT_EQ(Count(sErr, "\n"), row.m_vecArgs == std::vector<std::string>{"--size"} ? 2 : 1) << sErr;
            EXPECT_EQ(sErr.find("--locale"), std::string::npos) << sErr;
        }
    }
}

// The shell's arguments that are the stream client's go on to it with the next stream, and the
// shell says so (not that they are no options); those of neither are named as such; a value the
// shell cannot use ends it with exit 1, as the stream client's do.
TEST_F(CliRegressions, TheShellSaysTrulyWhatGoesOnToTheStream)
{
    struct Row_t
    {
        std::vector<std::string> m_vecArgs;
        int m_nExit;
        std::vector<std::string> m_vecSaid, m_vecNotSaid;
    } rows[] = {
        {{"--server", "127.0.0.1:1", "--key-file", "/x/key", "--windowed"},
         2,
         {"kelvolink: for the stream client, with the next stream: --server 127.0.0.1:1 --key-file /x/key\n"},
         {"not shell options", "no option of"}},
        {{"--frob", "--bitrate", "900"},
         2,
         {"kelvolink: for the stream client, with the next stream: --bitrate 900\n",
          "kelvolink: no option of kelvolink or of its stream client: --frob "},
         {}},
        {{std::string(k_szDemoSessionKeyHex)}, 2, {"no option of kelvolink or of its stream client: xxxx"}, {k_szDemoSessionKeyHex}},
        {{"--size", "abc", "--server", "127.0.0.1:1"},
         1,
         {"kelvolink: couldn't use --size 'abc': it takes WxH with sides from 1 to 16384\n"},
         {"no display", "for the stream client"}},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_vecArgs[0]);
        std::vector<std::string> vecArgs = {k_sKelvolink};
        vecArgs.insert(vecArgs.end(), row.m_vecArgs.begin(), row.m_vecArgs.end());
        CRun run(m_sDir, vecArgs, Env());
        EXPECT_EQ(run.Wait(), row.m_nExit) << run.Err();
        for (const std::string &sSaid : row.m_vecSaid)
            EXPECT_NE(run.Err().find(sSaid), std::string::npos) << sSaid << "\n" << run.Err();
        for (const std::string &sNot : row.m_vecNotSaid)
            EXPECT_EQ(run.Err().find(sNot), std::string::npos) << sNot << "\n" << run.Err();
    }
}

// klhosts list asks the hosts that klhosts add made known, and names those that did not answer
// beside those that did, with the address they were asked at; add says where each form of the
// host's id is written.
TEST_F(CliRegressions, KlhostsListShowsTheKnownHostsBesideThoseThatAnswered)
{
    const std::string sAddress = "127.73." + std::to_string(getpid() % 200 + 20) + ".9";
    const std::string sPrefs = m_sDir + "/klhosts-prefs/";
    std::string sID;
    {
        CDemoHostProcess host({"--address", sAddress, "--discovery", "--discovery-bind", sAddress, "--discovery-ip", sAddress});
        ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
        CRun add(m_sDir, {k_sKlhosts, "add", sAddress, "--prefs", sPrefs}, Env());
        ASSERT_EQ(add.Wait(), 0) << add.Out() << add.Err();
        const std::string sAdded = add.Out();
        const size_t iAdded = sAdded.find("added\t");
        ASSERT_NE(iAdded, std::string::npos) << sAdded;
        const size_t iID = sAdded.find('\t', iAdded + 6) + 1;
        sID = sAdded.substr(iID, 16);
        EXPECT_NE(sAdded.find("its record is " + sPrefs), std::string::npos) << sAdded;
        EXPECT_NE(sAdded.find("activeHostClientID=" + std::to_string(std::stoull(sID, nullptr, 16))), std::string::npos)
            << sAdded;
        CRun list(m_sDir, {k_sKlhosts, "list", "--no-lan", "--seconds", "3", "--prefs", sPrefs}, Env());
        EXPECT_EQ(list.Wait(), 0) << list.Err();
        EXPECT_NE(list.Out().find("added\tdemohost\t" + sID + "\t" + sAddress + "\t"), std::string::npos) << list.Out();
        EXPECT_EQ(list.Out().find("no host"), std::string::npos) << list.Out();
    }
    CRun list(m_sDir, {k_sKlhosts, "list", "--no-lan", "--seconds", "1", "--prefs", sPrefs}, Env());
    EXPECT_EQ(list.Wait(), 0) << list.Err();
    EXPECT_NE(list.Out().find("known\t-\t" + sID + "\t" + sAddress + "\tdid not answer\nklhosts: no host answered\n"),
              std::string::npos)
        << list.Out();
}

// A host that never answers: the stream client says every 2 s what it waits for and how long it
// still waits, then that it could not connect (exit 2); no 0.0.0.0:0 anywhere.
TEST_F(Cli, WaitingForAHostThatNeverAnswersIsSaidAsItGoes)
{
    CSilentPort port;
    CRun run(m_sDir,
             {k_sKelvolink, "streaming_client", "--transport", "k_EStreamTransportUDP", "--server", port.Address(),
              k_szDemoSessionKeyHex},
             Env({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}));
    EXPECT_EQ(run.Wait(), 2) << run.Err();
    const std::string sErr = run.Err();
    const std::string sWaiting = "Waiting for the host at " + port.Address() + " to answer (giving up in ";
    EXPECT_NE(sErr.find(sWaiting + "10 s)"), std::string::npos) << sErr;
    // The passes of a loaded machine may be slow, but the lines come at least every 2 s of the
    // clock: the 10 s hold several, counting down.
    EXPECT_GE(Count(sErr, sWaiting), 2) << sErr;
    const size_t iSecond = sErr.find(sWaiting, sErr.find(sWaiting) + 1);
    if (iSecond != std::string::npos) {
        EXPECT_LT(atoi(sErr.c_str() + iSecond + sWaiting.size()), 10) << sErr;
    }
    EXPECT_NE(sErr.find("Couldn't connect to " + port.Address()), std::string::npos) << sErr;
    EXPECT_EQ(sErr.find("0.0.0.0:0"), std::string::npos) << sErr;
    EXPECT_GT(port.Received(), 0);
}

// A transport that signals through the remote-client service, which nobody answers: the session
// starts the service again on every pass while its signals wait and logs each start. The log
// keeps every start; the terminal shows the line once and then, in one line, how many more
// times it came.
TEST_F(CliRegressions, AServiceStartedOnEveryPassIsOneLineWithItsCountOnTheTerminal)
{
    CSilentPort port;
    CRun run(m_sDir,
             {k_sKelvolink, "streaming_client", "--transport", "k_EStreamTransportUDP_KNL", "--server", port.Address(),
              "--web-api-host", "127.0.0.1:1", k_szDemoSessionKeyHex},
             Env({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}));
    EXPECT_EQ(run.Wait(), 2) << run.Err();
    const std::string sErr = run.Err();
    const std::string sStart = "CStreamTransportClient starting Remote Client service connection";
    const int cLogged = Count(Log(), sStart + "\n");
    // A pass every few milliseconds for 10 s: many starts, however slow the machine.
    EXPECT_GE(cLogged, 5) << Log();
    EXPECT_EQ(Count(sErr, "INFO: " + sStart + "\n"), 1) << sErr;
    const std::string sCount = " more times, only in the log: " + sStart + ")\n";
    ASSERT_EQ(Count(sErr, sCount), 1) << sErr;
    const size_t iCount = sErr.find(sCount);
    const size_t iOpen = sErr.rfind('(', iCount);
    ASSERT_NE(iOpen, std::string::npos) << sErr;
    EXPECT_EQ(1 + atoi(sErr.c_str() + iOpen + 1), cLogged) << sErr;
    EXPECT_NE(sErr.find("Couldn't connect to " + port.Address()), std::string::npos) << sErr;
}

// The session key of an invitation is readable in /proc/PID/cmdline by every local user: the
// program blanks it in its own argument memory at once, through the shell and in the stream
// client's own form, and the stream still authenticates with it.
TEST_F(Cli, InvitationKeyLeavesTheCommandLineWhileTheStreamRuns)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    const std::vector<std::vector<std::string>> rgForms = {{"streaming_client"}, {"--autoconnect"}};
    for (const std::vector<std::string> &vecForm : rgForms) {
        SCOPED_TRACE(vecForm[0]);
        std::filesystem::remove(m_sPrefs + "streaming_client.log");
        CDemoHostProcess host({"--duration", "6"});
        ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
        const std::string sURL = "kelvolink://127.0.0.1/76561197960265729?appid=5&transport=k_EStreamTransportUDP&auth=" +
                                 std::string(k_szDemoSessionKeyHex);
        std::vector<std::string> vecArgs = {k_sKelvolink};
        vecArgs.insert(vecArgs.end(), vecForm.begin(), vecForm.end());
        vecArgs.insert(vecArgs.end(), {"--server", "127.0.0.1:" + std::to_string(host.GetPort()), sURL});
        CRun run(m_sDir, vecArgs,
                 Env({"DISPLAY=" + xvfb.Display(), "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"}));
        // Read while the stream runs: the host took the key (the session got past authentication).
        std::string sCmdline;
        for (int i = 0; i < 6000 && run.BRunning(); ++i) {
            if (Log().find("Session state Authenticating -> Negotiating") != std::string::npos) {
                sCmdline = ReadText("/proc/" + std::to_string(run.Pid()) + "/cmdline");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(sCmdline.empty()) << run.Err() << Log();
        EXPECT_EQ(sCmdline.find(k_szDemoSessionKeyHex), std::string::npos) << sCmdline;
        EXPECT_NE(sCmdline.find("&auth=" + std::string(64, 'x')), std::string::npos) << sCmdline;
        EXPECT_EQ(run.Wait(), 0) << run.Err();
        EXPECT_NE(Log().find("Session state StreamStopping -> Idle"), std::string::npos) << Log();
        // Nor does the key reach the terminal or the log.
        EXPECT_EQ(run.Err().find(k_szDemoSessionKeyHex), std::string::npos) << run.Err();
        EXPECT_EQ(Log().find(k_szDemoSessionKeyHex), std::string::npos);
    }
}

// A stream that SIGINT or SIGTERM ends ends as a quit does: the player says why, the host sees the
// connection closed at once (a killed player would only time out), the stream's statistics and
// its settings are saved, and the exit status is 128 and the signal's number, as help says.
TEST_F(CliRegressions, ASignalledStreamEndsAsAQuitAndExitsAsHelpSays)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    const std::string sKeyFile = m_sDir + "/key";
    WritePrivate(sKeyFile, std::string(k_szDemoSessionKeyHex) + "\n");
    EXPECT_NE(FormatStreamingClientHelp().find("SIGINT or SIGTERM ends a stream as quitting it does"), std::string::npos);
    EXPECT_NE(FormatStreamingClientHelp().find("(130, 143)"), std::string::npos);
    struct Row_t
    {
        int m_nSignal;
        const char *m_pszName;
    } rows[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszName);
        std::filesystem::remove(m_sPrefs + "streaming_client.log");
        const std::string sStats = m_sDir + "/stats.bin", sSettings = m_sDir + "/settings.bin";
        std::filesystem::remove(sStats);
        std::filesystem::remove(sSettings);
        CDemoHostProcess host({"--duration", "120"});
        ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
        CRun run(m_sDir,
                 {k_sKelvolink, "streaming_client", "--transport", "k_EStreamTransportUDP", "--server",
                  "127.0.0.1:" + std::to_string(host.GetPort()), "--key-file", sKeyFile, "--stats", sStats, "--settings",
                  sSettings, "--windowed", "--size", "640x360"},
                 Env({"DISPLAY=" + xvfb.Display(), "SDL_AUDIODRIVER=dummy"}));
        bool bStreaming = false;
        for (int i = 0; i < 6000 && run.BRunning() && !bStreaming; ++i) {
            bStreaming = Log().find("Session state StreamStarting -> Streaming") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(bStreaming) << run.Err() << Log();
        ASSERT_TRUE(host.Event("disconnected").empty());
        kill(run.Pid(), row.m_nSignal);
        EXPECT_EQ(run.Wait(), 128 + row.m_nSignal) << run.Err();
        EXPECT_NE(run.Err().find(std::string("Ending the stream: ") + row.m_pszName + " received"), std::string::npos)
            << run.Err();
        EXPECT_NE(host.WaitForEvent("disconnected"), "") << "the host was not told";
        EXPECT_TRUE(std::filesystem::exists(sStats)) << "the stream's statistics were not saved";
        EXPECT_GT(std::filesystem::exists(sSettings) ? std::filesystem::file_size(sSettings) : 0u, 0u);
        EXPECT_EQ(run.Err().find("Couldn't connect"), std::string::npos) << run.Err();
    }
}

// An invitation's account and appid are numbers: a link with another text in either is refused
// with its name (exit 1, nothing sent). A failed https lookup says in one line why, with the host
// and the answer's status, and the library's own line of the failure stays in the log.
TEST_F(CliRegressions, InvitationsRefuseTextsThatAreNoNumbersAndSayWhyALookupFailed)
{
    CSilentPort port;
    // An https server on loopback that answers every request with 501 (no method is served).
    ASSERT_TRUE(BMakeTestWebCA(m_sDir));
    const std::string sPortFile = m_sDir + "/https.port";
    CRun server(m_sDir,
                {"/usr/bin/python3", "-c",
                 "import http.server, ssl, sys\n"
                 "s = http.server.HTTPServer(('127.0.0.1', 0), http.server.BaseHTTPRequestHandler)\n"
                 "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                 "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                 "open(sys.argv[3] + '.tmp', 'w').write(str(s.server_address[1]))\n"
                 "import os; os.rename(sys.argv[3] + '.tmp', sys.argv[3])\n"
                 "s.serve_forever()\n",
                 m_sDir + "/server.pem", m_sDir + "/server.key", sPortFile},
                {});
    std::string sHTTPSPort;
    for (int i = 0; i < 1200 && (sHTTPSPort = ReadText(sPortFile)).empty() && server.BRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(sHTTPSPort.empty()) << server.Err();
    struct Row_t
    {
        std::string m_sURL;
        int m_nExit;
        std::string m_sSaid;
    } rows[] = {
        {"https://127.0.0.1:" + sHTTPSPort + "/connect/abc", 2,
         "Couldn't look up the invitation at 127.0.0.1:" + sHTTPSPort + ": HTTP status 501\n"},
        {"kelvolink://127.0.0.1/76561197960265729?appid=portal&transport=k_EStreamTransportUDP&auth=" +
             std::string(k_szDemoSessionKeyHex),
         1, "Couldn't use the invitation: its appid 'portal' is no number"},
        {"kelvolink://127.0.0.1/friend?appid=5&transport=k_EStreamTransportUDP&auth=" + std::string(k_szDemoSessionKeyHex),
         1, "Couldn't use the invitation: its account 'friend' is no number"},
        // Nothing listens on port 1.
        {"https://127.0.0.1:1/connect/abc", 2, "Couldn't look up the invitation at 127.0.0.1:1: "},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_sURL);
        std::filesystem::remove(m_sPrefs + "streaming_client.log");
        CRun run(m_sDir,
                 {k_sKelvolink, "streaming_client", "--server", port.Address(), "--web-ca-file", m_sDir + "/ca.pem",
                  row.m_sURL},
                 Env({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}));
        EXPECT_EQ(run.Wait(), row.m_nExit) << run.Err();
        const std::string sErr = run.Err();
        EXPECT_NE(sErr.find(row.m_sSaid), std::string::npos) << sErr;
        EXPECT_EQ(sErr.find("CURL error"), std::string::npos) << sErr;
        EXPECT_EQ(sErr.find(k_szDemoSessionKeyHex), std::string::npos);
        EXPECT_EQ(port.Received(), 0);
        if (row.m_nExit == 2) {
            EXPECT_EQ(Count(sErr, "Couldn't look up the invitation"), 1) << sErr;
            EXPECT_NE(Log().find("CURL error"), std::string::npos) << Log();
        }
    }
}

// A settings file that does not parse is kept as NAME.bad, with a line saying so, before the
// program writes its defaults and the change over it: the shell's and the stream client's stream
// settings, and the known-host list that klhosts reads.
TEST_F(Cli, UnreadableSettingsAreKeptAsBadBeforeTheyAreWrittenAgain)
{
    const std::string sSettings = m_sPrefs + "streaming_settings.bin", sPaired = m_sPrefs + "paired_kelvoid.txt";
    const std::string sGarbage = "\xff\xff\xff not settings";
    struct Row_t
    {
        std::string m_sFile;
        std::string m_sContents;
        std::vector<std::string> m_vecArgs;
        std::string m_sSaid;
        std::string m_sRewritten; // what the new file holds, when it is text
    } rows[] = {
        {sSettings, sGarbage, {k_sKelvolink, "--windowed", "--help"}, "Couldn't read the stream settings in " + sSettings, ""},
        {sSettings,
         sGarbage,
         {k_sKelvolink, "streaming_client", "--settings", sSettings, "--windowed", "--transport", "k_EStreamTransportUDP"},
         "Couldn't read the stream settings in " + sSettings,
         ""},
        {sPaired, "not an id\n0100000000000000\n", {k_sKlhosts, "list", "--no-lan", "--seconds", "0.2", "--prefs", m_sPrefs},
         "Couldn't read the known-host list in " + sPaired, "0100000000000000\n"},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_vecArgs[1]);
        WritePrivate(row.m_sFile, row.m_sContents);
        std::filesystem::remove(row.m_sFile + ".bad");
        CRun run(m_sDir, row.m_vecArgs, Env());
        EXPECT_GE(run.Wait(), 0);
        EXPECT_NE(run.Err().find(row.m_sSaid + ": it is kept as " + row.m_sFile + ".bad"), std::string::npos) << run.Err();
        EXPECT_EQ(ReadText(row.m_sFile + ".bad"), row.m_sContents);
        if (!row.m_sRewritten.empty()) {
            EXPECT_EQ(ReadText(row.m_sFile), row.m_sRewritten);
        } else {
            EXPECT_NE(ReadText(row.m_sFile), row.m_sContents);
        }
    }
}

// A stream settings file of many unterminated groups (101 bytes of 0x6b) was read in part and
// saved in a form the program could not read, over the .bad copy it had announced: every later
// start warned again and no setting survived. Two starts: the first keeps the damaged bytes as
// .bad with its line and saves what reads back; the second reads the settings without a word.
TEST_F(CliRegressions, ADamagedStreamSettingsFileWarnsOnceAndItsSettingsSurvive)
{
    const std::string sSettings = m_sPrefs + "streaming_settings.bin";
    const std::string sDamaged(101, '\x6b');
    WritePrivate(sSettings, sDamaged);
    std::filesystem::remove(sSettings + ".bad");
    CRun first(m_sDir, {k_sKelvolink, "--windowed", "--help"}, Env());
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    const std::string sLine = "Couldn't read the stream settings in " + sSettings;
    EXPECT_NE(first.Err().find(sLine + ": it is kept as " + sSettings + ".bad"), std::string::npos) << first.Err();
    EXPECT_EQ(ReadText(sSettings + ".bad"), sDamaged);
    CRun second(m_sDir, {k_sKelvolink, "--size", "800x600", "--help"}, Env());
    EXPECT_EQ(second.Wait(), 0) << second.Err();
    EXPECT_EQ(second.Err().find(sLine), std::string::npos) << second.Err();
    EXPECT_EQ(ReadText(sSettings + ".bad"), sDamaged);
    CStreamingClientConfig config;
    EXPECT_EQ(LoadStreamingClientConfig(sSettings.c_str(), &config), k_EStreamFileLoadOK);
    EXPECT_TRUE(config.windowed()) << "the first start's setting survives";
    EXPECT_EQ(config.window_width(), 800);
}

// klhosts' own usage errors name what is wrong (exit 1); list ends by itself after its default
// time, pair says where it looks and for how long, and a wait of more than 2 s says every 2 s
// what it waits for; a run that could not do its job exits 2. LAN discovery stays off: nothing
// leaves the machine.
TEST_F(Cli, KlhostsOptionsAndItsWaits)
{
    struct Row_t
    {
        std::vector<std::string> m_vecArgs;
        int m_nExit;
        std::string m_sStdout, m_sStderr;
        // How often the standard output holds m_sStdout (the lines of a 5 s wait every 2 s).
        int m_nTimes = 1;
    } rows[] = {
        {{"list", "--seconds", "abc"}, 1, "", "klhosts: --seconds takes a number of seconds, not 'abc'"},
        {{"list", "--colour"}, 1, "", "klhosts: list takes no option '--colour'"},
        {{"list", "--pin-file", "x"}, 1, "", "klhosts: list takes no option '--pin-file'"},
        {{"list", "--known", "zz"}, 1, "", "klhosts: --known takes a client id"},
        {{"pair", "not-an-id"}, 1, "", "klhosts: pair needs the host's client id"},
        {{"frobnicate"}, 1, "", "klhosts: 'frobnicate' is no command"},
        {{"add", "no.such.host"}, 1, "", "klhosts: no.such.host is not a host address"},
        {{"list", "--no-lan", "--seconds", "0.3"}, 0, "klhosts: no hosts found", ""},
        {{"list", "--no-lan", "--known", "0123456789abcdef", "--seconds", "0.3"},
         0,
         "known\t-\t0123456789abcdef\t-\tdid not answer\nklhosts: no host answered",
         ""},
        {{"list", "--no-lan"}, 0, "klhosts: looking for hosts for 10 s", ""},
        {{"pair", "4b4c52454d4f5445", "--no-lan", "--seconds", "1"}, 2, "klhosts: looking for 4b4c52454d4f5445 for up to 1 s",
         "klhosts: host 4b4c52454d4f5445 not found"},
        {{"stream", "4b4c52454d4f5445", "--no-lan", "--seconds", "5"},
         2,
         "klhosts: waiting for host 4b4c52454d4f5445 to answer (giving up in ",
         "klhosts: host 4b4c52454d4f5445 not found",
         2},
        {{"add", "127.0.0.9", "--seconds", "5"},
         2,
         "klhosts: waiting for a host to answer at 127.0.0.9 (giving up in ",
         "klhosts: no Kelvo host answered at 127.0.0.9 within 5 s",
         2},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_vecArgs[0] + " " + (row.m_vecArgs.size() > 1 ? row.m_vecArgs[1] : ""));
        std::vector<std::string> vecArgs = {k_sKlhosts};
        vecArgs.insert(vecArgs.end(), row.m_vecArgs.begin(), row.m_vecArgs.end());
        vecArgs.insert(vecArgs.end(), {"--prefs", m_sDir + "/klhosts"});
        if (row.m_nExit == 1)
            vecArgs.resize(vecArgs.size() - 2); // the error comes first either way
        CRun run(m_sDir, vecArgs, Env());
        EXPECT_EQ(run.Wait(), row.m_nExit) << run.Out() << run.Err();
        EXPECT_NE(run.Out().find(row.m_sStdout), std::string::npos) << run.Out();
        EXPECT_GE(Count(run.Out(), row.m_sStdout), row.m_nTimes) << run.Out();
        EXPECT_NE(run.Err().find(row.m_sStderr), std::string::npos) << run.Err();
    }
}

// The manual page renders with man and names every option of both tables.
TEST_F(Cli, ManualPageNamesEveryOption)
{
    const std::string sPage = std::string(KL_BINARY_DIR) + "/shell/kelvolink.1";
    ASSERT_TRUE(std::filesystem::exists(sPage));
    CRun run(m_sDir, {"/usr/bin/man", "-l", "-P", "cat", sPage}, Env({"LC_ALL=C", "MANWIDTH=200", "MAN_DISABLE_SECCOMP=1"}));
    ASSERT_EQ(run.Wait(), 0) << run.Err();
    const std::string sText = run.Out();
    EXPECT_NE(sText.find("KELVOLINK(1)"), std::string::npos) << sText;
    int n = 0;
    for (const ShellOption_t *p = GetShellOptions(&n); n-- > 0; ++p)
        EXPECT_NE(sText.find(std::string(p->m_pszName) + (p->m_pszValue ? std::string(" ") + p->m_pszValue : "")),
                  std::string::npos)
            << p->m_pszName;
    for (const StreamingClientOption_t *p = GetStreamingClientOptions(&n); n-- > 0; ++p)
        EXPECT_NE(sText.find(std::string(p->m_pszName) + (p->m_pszValue ? std::string(" ") + p->m_pszValue : "")),
                  std::string::npos)
            << p->m_pszName;
    for (const char *psz : {"kelvolink://INVITATION", "streaming_client", "EXIT STATUS", "DISPLAY", "SDL_VIDEODRIVER"})
        EXPECT_NE(sText.find(psz), std::string::npos) << psz;
}

// Without a way to show its message boxes (no display here, so SDL has none), a stream that
// ended on an error left the terminal with log lines only, and a host that vanished mid-stream
// with not even those. The reason is now written to standard error as one line of kelvolink's
// own, by the stream client alone and by the shell with --autoconnect (no shell comes after that
// stream to show it): a key the host refuses, and a host killed mid-stream (after the 15 s
// inactivity limit, in real time: these are real processes).
TEST_F(CliRegressions, WhyAStreamEndedIsWrittenToTheTerminal)
{
    struct Row_t
    {
        const char *m_pszName;
        std::vector<std::string> m_vecHost;
        bool m_bKillMidStream;
        std::string m_sLine;
    } rows[] = {
        {"refused key", {"--refuse-auth"}, false, "kelvolink: Streaming Error: Authentication failed.\n"},
        {"host killed", {"--duration", "600"}, true, "kelvolink: Streaming Error: The connection to the host was lost.\n"},
    };
    const std::vector<std::vector<std::string>> rgForms = {{"streaming_client"}, {"--autoconnect"}};
    for (const Row_t &row : rows)
        for (const std::vector<std::string> &vecForm : rgForms) {
            SCOPED_TRACE(std::string(row.m_pszName) + ", " + vecForm[0]);
            std::filesystem::remove(m_sPrefs + "streaming_client.log");
            CDemoHostProcess host(row.m_vecHost);
            ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
            std::vector<std::string> vecArgs = {k_sKelvolink};
            vecArgs.insert(vecArgs.end(), vecForm.begin(), vecForm.end());
            const std::string sServer = "127.0.0.1:" + std::to_string(host.GetPort());
            if (vecForm[0] == "streaming_client")
                vecArgs.insert(vecArgs.end(), {"--transport", "k_EStreamTransportUDP", "--server", sServer, k_szDemoSessionKeyHex});
            else
                vecArgs.insert(vecArgs.end(), {"--server", sServer,
                                               "kelvolink://127.0.0.1/76561197960265729?appid=5&transport=k_EStreamTransportUDP&auth=" +
                                                   std::string(k_szDemoSessionKeyHex)});
            CRun run(m_sDir, vecArgs, Env({"QT_QPA_PLATFORM=offscreen", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}));
            if (row.m_bKillMidStream) {
                for (int i = 0; i < 6000 && run.BRunning() && Log().find("StreamStarting -> Streaming") == std::string::npos; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ASSERT_NE(Log().find("StreamStarting -> Streaming"), std::string::npos) << run.Err();
                host.Kill(SIGKILL);
            }
            ASSERT_NE(run.Wait(), -1) << "still running\n" << run.Err();
            const std::string sErr = run.Err();
            EXPECT_EQ(Count(sErr, row.m_sLine), 1) << sErr;
            EXPECT_NE(sErr.find("Couldn't show the message box"), std::string::npos) << sErr;
        }
}
