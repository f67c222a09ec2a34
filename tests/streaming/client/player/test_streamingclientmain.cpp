// The stream-client entry: its command line, invitation URLs and the runs that cannot stream.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include <SDL.h>

#include "kbase/testclock.h"
#include "streaming/client/overlay/uifont.h"
#include "streaming/client/player/streamendreport.h"
#include "streaming/client/player/streamingclientmain.h"
#include "streaming/client/player/streamingclientoptions.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tstdlib/langs.h"

namespace {

struct Args
{
    explicit Args(std::vector<std::string> v) : m_vec(std::move(v))
    {
        m_vec.insert(m_vec.begin(), "kelvolink");
        for (std::string &s : m_vec)
            m_ptrs.push_back(s.data());
        m_ptrs.push_back(nullptr);
    }
    int argc() const { return (int)m_vec.size(); }
    char **argv() { return m_ptrs.data(); }
    std::vector<std::string> m_vec;
    std::vector<char *> m_ptrs;
};

std::string AddressText(const CIPAndPort &adr)
{
    char sz[64];
    adr.ToString(sz, sizeof(sz));
    return sz;
}

int Parse(CStreamClient &client, CStreamingClientOptions &opts, std::vector<std::string> v)
{
    Args a(std::move(v));
    if (!BParseStreamingClientFirstPass(client, a.argc(), a.argv()))
        return k_EStreamingClientExitBadArguments;
    return ParseStreamingClientOptions(client, a.argc(), a.argv(), opts);
}

} // namespace

TEST(StreamingClientBuildTimestamp, DateAndTimeBecomeOneNumber)
{
    struct Case {
        const char *m_pszDate, *m_pszTime, *m_pszExpected;
    } rgCases[] = {
        {"Jan  1 2024", "00:00:00", "20240101000000"}, // the compiler pads one-digit days with a space
        {"Dec 31 1999", "23:59:59", "19991231235959"},
        {"sep 09 2025", "07:08:09", "20250909070809"},  // month names in any case
        {"SEP 9 2025", "7:8:9", "00250909070809"},      // the year is read at offset 7 whatever stands there
        {"Foo 10 2020", "12:34:56", "20201310123456"},  // no month name: 13
        {"Jun 15 2021", "12:xx:56", "20210615120000"},  // the time up to what does not parse
        {"Jun", "01:02:03", "00000600010203"},          // a short date: no day, no year
        {nullptr, nullptr, "00001300000000"},
    };
    for (const Case &c : rgCases) {
        char szOut[32];
        memset(szOut, 'X', sizeof(szOut));
        FormatBuildTimestamp(c.m_pszDate, c.m_pszTime, szOut, sizeof(szOut));
        EXPECT_STREQ(szOut, c.m_pszExpected) << (c.m_pszDate ? c.m_pszDate : "(null)");
    }
    // A short buffer gets what fits and the terminator; a buffer of none gets nothing.
    char szShort[9];
    FormatBuildTimestamp("Feb 28 2023", "10:11:12", szShort, sizeof(szShort));
    EXPECT_STREQ(szShort, "20230228");
    char szNone[2] = {'Q', 0};
    FormatBuildTimestamp("Feb 28 2023", "10:11:12", szNone, 0);
    EXPECT_EQ(szNone[0], 'Q');
}

TEST(StreamingClientCommandLine, ServerAddressGetsTheDefaultPort)
{
    struct Row_t
    {
        const char *m_pszValue;
        const char *m_pszExpected;
    } rows[] = {
        {"192.168.1.5", "192.168.1.5:27031"},
        {"192.168.1.5:0", "192.168.1.5:27031"},
        {"192.168.1.5:4000", "192.168.1.5:4000"},
    };
    for (const Row_t &row : rows) {
        CStreamClient client;
        CStreamingClientOptions opts;
        EXPECT_EQ(Parse(client, opts, {"--server", row.m_pszValue}), k_EStreamingClientExitOK) << row.m_pszValue;
        EXPECT_EQ(AddressText(opts.m_adrServer), row.m_pszExpected);
    }
}

TEST(StreamingClientCommandLine, ParseErrorsExitWithOne)
{
    for (std::vector<std::string> v : {std::vector<std::string>{"--server", "300.1.1.1"},
                                       std::vector<std::string>{"--server", "not an address"},
                                       std::vector<std::string>{"--transport", "k_EStreamTransportBogus"},
                                       std::vector<std::string>{"--transport", "1"},
                                       std::vector<std::string>{"--size", "1280x0"},
                                       std::vector<std::string>{"--captureres", "12x"},
                                       std::vector<std::string>{"--quality", "7"},
                                       std::vector<std::string>{"--settingsdata", "zz"}}) {
        CStreamClient client;
        CStreamingClientOptions opts;
        EXPECT_EQ(Parse(client, opts, v), k_EStreamingClientExitBadArguments) << v[0] << " " << v[1];
    }
}

TEST(StreamingClientCommandLine, OptionsAndValues)
{
    CStreamClient client;
    CStreamingClientOptions opts;
    ASSERT_EQ(Parse(client, opts,
                    {"--transport", "k_EStreamTransportUDP", "--kelvoid", "0x10", "--size", "1280x720", "--framerate",
                     "59.94", "--captureres", "1920x1080", "--gameid", "730", "--novsync", "--mousescale", "1.5",
                     "--disable-audio", "--enable-hevc", "--unknown-switch", "--quality", "3", "--audio-buffer-size",
                     "480", "--burst", "9000", "-kelvo-overlay", "--server"}),
              k_EStreamingClientExitOK);
    const CStreamingClientConfig &config = client.GetClientConfig();
    EXPECT_EQ(opts.m_eTransport, 1);
    EXPECT_EQ(opts.m_unAccountID, 0x10u);
    EXPECT_EQ(config.window_width(), 1280);
    EXPECT_EQ(config.window_height(), 720);
    EXPECT_EQ(config.desired_framerate_numerator(), 5994u);
    EXPECT_EQ(config.desired_framerate_denominator(), 100u);
    EXPECT_EQ(config.desired_resolution_x(), 1920);
    EXPECT_EQ(config.desired_resolution_y(), 1080);
    EXPECT_EQ(opts.m_ulGameID, 730u);
    EXPECT_FALSE(opts.m_bVsync);
    EXPECT_FLOAT_EQ(opts.m_flMouseScale, 1.5f);
    EXPECT_FALSE(config.enable_audio_streaming());
    EXPECT_TRUE(config.enable_video_hevc());
    EXPECT_EQ(config.quality(), 3);
    EXPECT_EQ(opts.m_nAudioBufferSize, 480);
    EXPECT_EQ(client.GetClientCaps().maximum_burst_bitrate_kbps(), 9000);
    EXPECT_TRUE(opts.m_bPlatformOverlay);
    EXPECT_FALSE(opts.m_adrServer.BIsValid()) << "--server without a value is ignored";
}

TEST(StreamingClientCommandLine, BareTokenIsTheKeyAndEndsParsing)
{
    CStreamClient client;
    CStreamingClientOptions opts;
    ASSERT_EQ(Parse(client, opts, {"--realm", "2", "abcdef0123", "--realm", "5", "--server", "junk"}),
              k_EStreamingClientExitOK);
    EXPECT_EQ(opts.m_sSessionKeyHex, "abcdef0123");
    EXPECT_EQ(opts.m_nRealm, 2);
    EXPECT_TRUE(opts.m_sInvitationURL.empty());

    CStreamingClientOptions opts2;
    ASSERT_EQ(Parse(client, opts2, {"kelvolink://host/12?appid=1"}), k_EStreamingClientExitOK);
    EXPECT_EQ(opts2.m_sInvitationURL, "kelvolink://host/12?appid=1");
    EXPECT_TRUE(opts2.m_sSessionKeyHex.empty());
}

TEST(StreamingClientCommandLine, WindowOptionsAreSavedToTheSettingsFile)
{
    std::string sPath = std::string(testing::TempDir()) + "/entry_settings_" + std::to_string(getpid()) + ".bin";
    unlink(sPath.c_str());
    {
        CStreamClient client;
        CStreamingClientOptions opts;
        ASSERT_EQ(Parse(client, opts, {"--settings", "\"" + sPath + "\"", "--windowed", "--size", "1024x600"}),
                  k_EStreamingClientExitOK);
    }
    CStreamClient client;
    client.SetSettingsPath(sPath.c_str());
    EXPECT_TRUE(client.GetClientConfig().windowed());
    EXPECT_EQ(client.GetClientConfig().window_width(), 1024);
    EXPECT_EQ(client.GetClientConfig().window_height(), 600);
    unlink(sPath.c_str());
}

TEST(StreamingClientCommandLine, PeerToPeerScope)
{
    struct Row_t
    {
        int m_nScope;
        bool m_bInvitation;
        bool m_bAllowed;
    } rows[] = {{0, false, true}, {0, true, true},  {1, false, false}, {2, false, true}, {2, true, false},
                {3, true, true},  {4, false, true}, {5, false, false}, {-1, false, false}};
    for (const Row_t &row : rows)
        EXPECT_EQ(BAllowP2PForScope(row.m_nScope, row.m_bInvitation), row.m_bAllowed)
            << row.m_nScope << " " << row.m_bInvitation;
}

TEST(StreamingClientInvitation, URLKeys)
{
    CStreamingClientOptions opts;
    opts.m_eTransport = 1;
    ASSERT_TRUE(BApplyInvitationURL("kelvolink://connect/76561198000000001?appid=-2&cert=a%2Bb+c&AUTH=00ff"
                                    "&transport=k_EStreamTransportQRN&relay=r1",
                                    opts));
    EXPECT_EQ(opts.m_unAccountID, 76561198000000001ull);
    EXPECT_EQ(opts.m_ulGameID, (uint64)(int64)-2) << "the 32-bit value, sign-extended";
    EXPECT_EQ(opts.m_sCertificate, "a+b c");
    EXPECT_EQ(opts.m_sSessionKeyHex, "00ff") << "keys compare without regard to case";
    EXPECT_EQ(opts.m_eTransport, 4);
    EXPECT_EQ(opts.m_sRelay, "r1");
    EXPECT_TRUE(opts.m_bInvitationMode);

    CStreamingClientOptions keep;
    keep.m_eTransport = 1;
    ASSERT_TRUE(BApplyInvitationURL("kelvolink://x/5?transport=bogus&cert=plain+text", keep));
    EXPECT_EQ(keep.m_eTransport, 1) << "an invalid transport name keeps --transport";
    EXPECT_EQ(keep.m_sCertificate, "plain+text") << "decoded only when it holds '%'";
    EXPECT_EQ(keep.m_ulGameID, 0u);

    CStreamingClientOptions none;
    EXPECT_FALSE(BApplyInvitationURL("not a url", none));
    EXPECT_FALSE(none.m_bInvitationMode);
}

TEST(StreamingClientInvitation, LookupIsHttpsOnly)
{
    // A plain-http lookup would hand the session key to anyone on the path: it is refused
    // without a request.
    EXPECT_EQ(LookupInvitationURL("http://127.0.0.1:1/connect/5", 1000), "");
}

TEST(StreamingClientErrors, MessagesByCode)
{
    EXPECT_EQ(GetStreamErrorText(1, "", ""), "");
    EXPECT_EQ(GetStreamErrorText(2, "", ""), "Unexpected error");
    EXPECT_EQ(GetStreamErrorText(3, "", ""), "Couldn't find a streaming game for your account on the local network.");
    EXPECT_EQ(GetStreamErrorText(4, "127.0.0.1:27031", "relay-a"), "Couldn't connect to 127.0.0.1:27031");
    EXPECT_EQ(GetStreamErrorText(4, "", "relay-a"), "Couldn't connect to relay relay-a");
    EXPECT_EQ(GetStreamErrorText(5, "", ""), "The streaming client is out of date.");
    EXPECT_EQ(GetStreamErrorText(6, "", ""), "The streaming server is out of date.");
    EXPECT_EQ(GetStreamErrorText(7, "", ""), "Authentication failed.");
    EXPECT_EQ(GetStreamErrorText(8, "", "").rfind("Couldn't create renderer: ", 0), 0u);
    EXPECT_EQ(GetStreamErrorText(0, "", ""), "");
    EXPECT_EQ(GetStreamErrorText(9, "", ""), "");
}

namespace {
std::vector<std::pair<std::string, std::string>> g_vecBoxes;
bool RecordBox(const char *pszTitle, const char *pszText, SDL_Window *)
{
    g_vecBoxes.emplace_back(pszTitle, pszText);
    return true;
}

class StreamingClientRun : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_sPrefs = std::string(testing::TempDir()) + "/entry_prefs_" + std::to_string(getpid());
        setenv("XDG_DATA_HOME", m_sPrefs.c_str(), 1);
        g_vecBoxes.clear();
        SetStreamPlayerMessageBoxHook(RecordBox);
    }
    void TearDown() override
    {
        SetStreamPlayerMessageBoxHook(nullptr);
        KbaseClearTestClock();
        // The run's preferences folder (its log, its settings) goes with the test.
        std::error_code ec;
        std::filesystem::remove_all(m_sPrefs, ec);
    }
    int Run(std::vector<std::string> v)
    {
        Args a(std::move(v));
        return StreamingClientMain(a.argc(), a.argv());
    }
    std::string m_sPrefs;
};
} // namespace

TEST_F(StreamingClientRun, NoTransportShowsErrorThreeAndFails)
{
    EXPECT_EQ(Run({}), k_EStreamingClientExitFailed);
    ASSERT_EQ(g_vecBoxes.size(), 1u);
    EXPECT_EQ(g_vecBoxes[0].first, "Streaming Error");
    EXPECT_EQ(g_vecBoxes[0].second, "Couldn't find a streaming game for your account on the local network.");
}

TEST_F(StreamingClientRun, ParseErrorShowsNothingAndExitsWithOne)
{
    EXPECT_EQ(Run({"--transport", "k_EStreamTransportUDP", "--server", "1.2.3"}), k_EStreamingClientExitBadArguments);
    EXPECT_TRUE(g_vecBoxes.empty());
}

TEST_F(StreamingClientRun, InvitationThatCannotBeFoundShowsTheBox)
{
    EXPECT_EQ(Run({"http://127.0.0.1:1/connect/5"}), k_EStreamingClientExitFailed);
    ASSERT_EQ(g_vecBoxes.size(), 1u);
    EXPECT_EQ(g_vecBoxes[0].second, "Couldn't locate Farcast invitation, please request a new one");
}

TEST_F(StreamingClientRun, SilentHostIsGivenUpAfterTenSecondsOfStreamTime)
{
    // Nothing listens on the port: the session stays Connecting until the entry's limit, which
    // runs on the test clock (moved by a helper thread, in large steps).
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, (sockaddr *)&sin, sizeof(sin)), 0);
    socklen_t len = sizeof(sin);
    getsockname(fd, (sockaddr *)&sin, &len);
    int nPort = ntohs(sin.sin_port);

    KbaseSetTestClockNanoseconds(1000000000ull);
    std::atomic<bool> bRunning{true};
    std::thread clock([&] {
        while (bRunning.load()) {
            KbaseAdvanceTestClockNanoseconds(50000000ull);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int nExit = Run({"--transport", "k_EStreamTransportUDP", "--server", "127.0.0.1:" + std::to_string(nPort),
                     "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"});
    bRunning = false;
    clock.join();
    close(fd);
    EXPECT_EQ(nExit, k_EStreamingClientExitFailed);
    ASSERT_GE(g_vecBoxes.size(), 1u);
    EXPECT_EQ(g_vecBoxes[0].second, "Couldn't connect to 127.0.0.1:" + std::to_string(nPort));
}

namespace {
class StreamingClientRunRegressions : public StreamingClientRun
{
protected:
    void SetUp() override
    {
        StreamingClientRun::SetUp();
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(m_fd, (sockaddr *)&sin, sizeof(sin)), 0);
        socklen_t len = sizeof(sin);
        getsockname(m_fd, (sockaddr *)&sin, &len);
        m_sServer = "127.0.0.1:" + std::to_string(ntohs(sin.sin_port));
        m_sKeyFile = std::string(testing::TempDir()) + "/entry_key_" + std::to_string(getpid());
    }
    void TearDown() override
    {
        close(m_fd);
        unlink(m_sKeyFile.c_str());
        StreamingClientRun::TearDown();
    }
    // Datagrams the silent server got since the last call.
    int Received()
    {
        int n = 0;
        char rg[2048];
        while (recv(m_fd, rg, sizeof(rg), MSG_DONTWAIT) >= 0)
            ++n;
        return n;
    }
    void WriteKeyFile(const std::string &sText, mode_t mode)
    {
        unlink(m_sKeyFile.c_str());
        int fd = open(m_sKeyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, sText.data(), sText.size()), (ssize_t)sText.size());
        fchmod(fd, mode);
        close(fd);
    }
    // A run against the silent server that gives up at once: the test clock leaps past the
    // entry's ten-second limit while it waits.
    int RunAgainstSilentServer(std::vector<std::string> vecArgs)
    {
        KbaseSetTestClockNanoseconds(1000000000ull);
        std::atomic<bool> bRunning{true};
        std::thread clock([&] {
            while (bRunning.load()) {
                KbaseAdvanceTestClockNanoseconds(200000000ull);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        vecArgs.insert(vecArgs.begin(), {"--transport", "k_EStreamTransportUDP", "--server", m_sServer});
        int nExit = Run(vecArgs);
        bRunning = false;
        clock.join();
        return nExit;
    }
    int m_fd = -1;
    std::string m_sServer, m_sKeyFile;
};
} // namespace

// A key that is not hex, or not 16 or 32 bytes, is refused before any packet leaves: exit code 1
// and no message box, as for any other argument that cannot be used.
TEST_F(StreamingClientRunRegressions, UnusableSessionKeysAreRefusedBeforeAnythingIsSent)
{
    for (const char *pszKey : {"5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5g", "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a", "abcdef0123",
                               "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a", "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"}) {
        SCOPED_TRACE(pszKey);
        g_vecBoxes.clear();
        EXPECT_EQ(RunAgainstSilentServer({pszKey}), k_EStreamingClientExitBadArguments);
        EXPECT_TRUE(g_vecBoxes.empty());
        EXPECT_EQ(Received(), 0);
    }
    // The same key from a file, and a good one of 16 and of 32 bytes, which goes on to connect.
    WriteKeyFile("abcdef0123\n", 0600);
    EXPECT_EQ(RunAgainstSilentServer({"--key-file", m_sKeyFile}), k_EStreamingClientExitBadArguments);
    EXPECT_EQ(Received(), 0);
    for (std::string sKey : {std::string(32, 'a'), std::string(64, '0')}) {
        EXPECT_EQ(RunAgainstSilentServer({sKey}), k_EStreamingClientExitFailed);
        EXPECT_GT(Received(), 0) << "connect requests to the silent server";
    }
}

// --key-file PATH and --key-file - (standard input) give the key without putting it on the
// command line; a file others can read, a missing one, or a key given twice is refused (exit 1).
TEST_F(StreamingClientRunRegressions, SessionKeyFromAFileOrStandardInput)
{
    const std::string sKey(64, 'b');
    WriteKeyFile("  " + sKey + "\n", 0600);
    EXPECT_EQ(RunAgainstSilentServer({"--key-file", m_sKeyFile}), k_EStreamingClientExitFailed);
    EXPECT_GT(Received(), 0);

    int rgfd[2];
    ASSERT_EQ(pipe(rgfd), 0);
    ASSERT_EQ(write(rgfd[1], sKey.data(), sKey.size()), (ssize_t)sKey.size());
    close(rgfd[1]);
    int fdStdin = dup(0);
    dup2(rgfd[0], 0);
    close(rgfd[0]);
    int nExit = RunAgainstSilentServer({"--key-file", "-"});
    dup2(fdStdin, 0);
    close(fdStdin);
    EXPECT_EQ(nExit, k_EStreamingClientExitFailed);
    EXPECT_GT(Received(), 0);

    struct
    {
        const char *m_pszName;
        mode_t m_mode;
        bool m_bFile;
        std::vector<std::string> m_vecExtra;
    } cases[] = {
        {"readable by others", 0644, true, {}},
        {"missing", 0600, false, {}},
        {"key given twice", 0600, true, {sKey}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_pszName);
        if (c.m_bFile)
            WriteKeyFile(sKey, c.m_mode);
        else
            unlink(m_sKeyFile.c_str());
        std::vector<std::string> vecArgs = {"--key-file", m_sKeyFile};
        vecArgs.insert(vecArgs.end(), c.m_vecExtra.begin(), c.m_vecExtra.end());
        EXPECT_EQ(RunAgainstSilentServer(vecArgs), k_EStreamingClientExitBadArguments);
        EXPECT_EQ(Received(), 0);
    }
}

// The session key's hex text is wiped from the options on every way out of BTakeSessionKey, as
// its declaration says: the refusal of a key given beside a key file used to return with the key
// still in them (found by the fuzz target of the command line).
TEST(StreamingClientKeyRegressions, KeyTextIsWipedWhenRefusedBesideAKeyFile)
{
    char szFolder[] = "/tmp/kl-keytext-XXXXXX";
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    const std::string sKeyFile = std::string(szFolder) + "/key.txt";
    const std::string sKey(32, 'c');
    struct Row_t
    {
        const char *m_pszName;
        const char *m_pszFileText; // null: no key file
        bool m_bTaken;
    } rows[] = {
        {"key beside a key file", "dddddddddddddddddddddddddddddddd\n", false},
        {"key beside a missing key file", nullptr, false},
        {"key alone", nullptr, true},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszName);
        unlink(sKeyFile.c_str());
        CStreamingClientOptions opts;
        opts.m_sSessionKeyHex = sKey;
        if (row.m_pszFileText || !row.m_bTaken)
            opts.m_sKeyFile = sKeyFile;
        if (row.m_pszFileText) {
            int fd = open(sKeyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, row.m_pszFileText, strlen(row.m_pszFileText)), (ssize_t)strlen(row.m_pszFileText));
            close(fd);
        }
        std::vector<uint8> key;
        EXPECT_EQ(BTakeSessionKey(opts, &key), row.m_bTaken);
        EXPECT_TRUE(opts.m_sSessionKeyHex.empty());
        EXPECT_EQ(key.size(), row.m_bTaken ? 16u : 0u);
    }
    unlink(sKeyFile.c_str());
    rmdir(szFolder);
}

// Every auth= value the invitation's reader takes is blanked in the arguments: the blanking used
// to look for pairs after "&" only, and from the first "?" of the argument, while the reader
// also splits pairs at ";" and starts the query after "://", so those keys stayed readable in
// /proc/PID/cmdline (found by the fuzz target of the command line).
TEST(StreamingClientKeyRegressions, InvitationKeysAreBlankedWhereverTheReaderFindsThem)
{
    const std::string sKey = "00112233445566778899aabbccddeeff";
    const std::string rgsURLs[] = {
        "kelvolink://connect/5?appid=5&auth=" + sKey,
        "kelvolink://connect/5?appid=5;auth=" + sKey,
        "why?kelvolink://connect/5?auth=" + sKey,
        "kelvolink://connect/5?AUTH=" + sKey + ";transport=k_EStreamTransportUDP",
        "kelvolink://connect/5?auth=" + sKey + "#and" + sKey,
    };
    for (const std::string &sURL : rgsURLs) {
        SCOPED_TRACE(sURL);
        CStreamingClientOptions before;
        ASSERT_TRUE(BApplyInvitationURL(sURL, before));
        EXPECT_EQ(before.m_sSessionKeyHex.substr(0, sKey.size()), sKey);
        std::string sHidden = sURL;
        char *rgpsz[2] = {nullptr, sHidden.data()};
        HideSessionKeysInArguments(2, rgpsz);
        EXPECT_EQ(sHidden.size(), sURL.size());
        EXPECT_EQ(sHidden.find(sKey), std::string::npos) << sHidden;
        CStreamingClientOptions after;
        ASSERT_TRUE(BApplyInvitationURL(sHidden, after));
        EXPECT_EQ(after.m_sSessionKeyHex, std::string(before.m_sSessionKeyHex.size(), 'x'));
        // What is not a key stays as it was.
        EXPECT_EQ(after.m_ulGameID, before.m_ulGameID);
        EXPECT_EQ(after.m_eTransport, before.m_eTransport);
    }
}

namespace {
// The UI font's load count when the client logged that it connects (on the main thread, just
// before the first packet leaves); -1 until then.
int g_nFontLoadsAtConnect = -1;
void RecordFontLoadsAtConnect(void *, int, SDL_LogPriority, const char *pszMessage)
{
    if (g_nFontLoadsAtConnect < 0 && strstr(pszMessage, "Connecting to server at"))
        g_nFontLoadsAtConnect = GetUIFontPackageLoadCountForTesting();
}
} // namespace

// The start-up screen's first frame (its text needs the UI font, a one-time load, as the
// renderer's first present is) used to be drawn only after the Connect had left: on a slow GPU
// driver the main thread then spent the first seconds of the connection's inactivity limit on it
// instead of answering the host's handshake, and the connection timed out. It is drawn first now.
TEST_F(StreamingClientRunRegressions, TheFirstFrameIsDrawnBeforeConnecting)
{
    ResetInternalFontCache();
    int nLoadsBefore = GetUIFontPackageLoadCountForTesting();
    SDL_LogOutputFunction pfnOld = nullptr;
    void *pOldUserData = nullptr;
    SDL_LogGetOutputFunction(&pfnOld, &pOldUserData);
    SDL_LogSetOutputFunction(RecordFontLoadsAtConnect, nullptr);
    g_nFontLoadsAtConnect = -1;
    EXPECT_EQ(RunAgainstSilentServer({"5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"}), k_EStreamingClientExitFailed);
    SDL_LogSetOutputFunction(pfnOld, pOldUserData);
    EXPECT_GT(Received(), 0) << "it connected";
    EXPECT_GT(g_nFontLoadsAtConnect, nLoadsBefore) << "the first frame was not drawn before connecting";
}

// A host that refuses the key ends the run with the code of a failed connection, not with 0.
TEST_F(StreamingClientRunRegressions, RefusedAuthenticationExitsLikeAFailedConnection)
{
    CDemoHostProcess host({"--refuse-auth"});
    ASSERT_NE(host.GetPort(), 0);
    EXPECT_EQ(Run({"--transport", "k_EStreamTransportUDP", "--server", "127.0.0.1:" + std::to_string(host.GetPort()),
                   k_szDemoSessionKeyHex}),
              k_EStreamingClientExitFailed);
}

namespace {
// The message-box seam of a machine where SDL cannot show a box: the box is counted, not shown.
bool FailToShowBox(const char *pszTitle, const char *pszText, SDL_Window *)
{
    g_vecBoxes.emplace_back(pszTitle, pszText);
    return false;
}
// Set (on whichever thread logs) once the session is streaming.
std::atomic<bool> g_bStreaming{false};
void NoteStreaming(void *, int, SDL_LogPriority, const char *pszMessage)
{
    if (strstr(pszMessage, "StreamStarting -> Streaming"))
        g_bStreaming = true;
}
} // namespace

// A message box SDL could not show (no helper program, no window manager) left the user with no
// word at all: its message is kept for whoever ran the stream client, taken once; a run starts
// with nothing left over from an earlier one, and a box that was shown is not kept.
TEST_F(StreamingClientRunRegressions, BoxesThatCannotBeShownAreKeptForTheCaller)
{
    SetStreamPlayerMessageBoxHook(FailToShowBox);
    RecordUnshownStreamMessage("Streaming Error", "left over from an earlier run");
    EXPECT_EQ(Run({}), k_EStreamingClientExitFailed);
    const std::vector<UnshownStreamMessage_t> vec = TakeUnshownStreamMessages();
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_EQ(vec[0].m_sTitle, "Streaming Error");
    EXPECT_EQ(vec[0].m_sText, "Couldn't find a streaming game for your account on the local network.");
    EXPECT_TRUE(TakeUnshownStreamMessages().empty());
    EXPECT_EQ(FormatUnshownStreamMessagesForTerminal(vec),
              "kelvolink: Streaming Error: Couldn't find a streaming game for your account on the local network.\n");

    SetStreamPlayerMessageBoxHook(RecordBox);
    EXPECT_EQ(Run({}), k_EStreamingClientExitFailed);
    EXPECT_TRUE(TakeUnshownStreamMessages().empty());
}

// A host that vanished mid-stream (killed) ended the stream at the connection's inactivity limit
// without a word. The player now says the connection was lost, once. The host is killed as soon
// as the session streams, and the test clock then leaps past the limit.
TEST_F(StreamingClientRunRegressions, VanishedHostIsToldAsALostConnection)
{
    CDemoHostProcess host({"--duration", "600"});
    ASSERT_NE(host.GetPort(), 0);
    SDL_LogOutputFunction pfnOld = nullptr;
    void *pOldUserData = nullptr;
    SDL_LogGetOutputFunction(&pfnOld, &pOldUserData);
    SDL_LogSetOutputFunction(NoteStreaming, nullptr);
    g_bStreaming = false;
    std::atomic<bool> bRunEnded{false};
    std::thread killer([&] {
        while (!g_bStreaming.load() && !bRunEnded.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        host.Kill(SIGKILL);
        KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds() + 16ull * 1000000000ull);
        while (!bRunEnded.load()) {
            KbaseAdvanceTestClockNanoseconds(100ull * 1000000ull);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const int nExit = Run({"--transport", "k_EStreamTransportUDP", "--server", "127.0.0.1:" + std::to_string(host.GetPort()),
                           k_szDemoSessionKeyHex});
    bRunEnded = true;
    killer.join();
    SDL_LogSetOutputFunction(pfnOld, pOldUserData);
    ASSERT_TRUE(g_bStreaming.load()) << "the session never streamed";
    EXPECT_EQ(nExit, k_EStreamingClientExitFailed) << "a stream that lost its host did not run to its end";
    ASSERT_EQ(g_vecBoxes.size(), 1u);
    EXPECT_EQ(g_vecBoxes[0].first, "Streaming Error");
    EXPECT_EQ(g_vecBoxes[0].second, "The connection to the host was lost.");
}
