// The session client against the demo host running as its own process on loopback: set-up,
// streaming, the host's record of the client's input, the end of a stream, and the host's
// misbehaviour switches as the client sees them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/streaming/client/session/sessiontestutil.h"
#include "kbase/testclock.h"
#include "streaming/common/streamtransportudp.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tools/demohost/demohost.h"
#include "tools/demohost/demovideocounter.h"


namespace
{
const std::string &k_sKey = k_sDemoSessionKey;

// Video goes to the counting decoder, audio to the recording fake.
IStreamDecoder *CountingFactory(IStreamDecoderSession *c, IStreamPlayer *p, bool bVideo, int nCodec, int a, int b)
{
    if (bVideo)
        return new CDemoVideoCounter(c, p);
    return CFakeDecoder::Factory(c, p, bVideo, nCodec, a, b);
}

class DemoHostSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStreamSocketManagerThreaded(false);
        SetStreamDecoderFactory(&CFakeDecoder::Factory);
        g_nStreamMTU.store(1024);
        m_pClient = std::make_unique<CStreamClient>();
        m_pClient->SetSessionKey((const uint8 *)k_sKey.data(), (uint32)k_sKey.size());
        m_pPlayer = std::make_unique<CRecordingPlayer>(m_pClient.get());
    }
    void TearDown() override
    {
        KbaseClearTestClock();
        m_pClient->Shutdown();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
        m_pPlayer.reset();
        m_pClient.reset();
        SetStreamDecoderFactory(nullptr);
    }
    bool Connect(const CDemoHostProcess &host, uint16 nPort = 0)
    {
        if (host.GetPort() == 0)
            return false;
        if (nPort == 0)
            nPort = host.GetPort();
        CIPAddress adr;
        adr.BSetFromString("127.0.0.1");
        CStreamTransportUDP *pTransport = new CStreamTransportUDP;
        if (!pTransport->BInit()) {
            pTransport->Release();
            return false;
        }
        return m_pClient->ConnectOverTransport(pTransport, CIPAndPort(adr, nPort));
    }
    // Runs the client's frames (each waits up to 2 ms for packets) until the condition holds.
    template <typename Pred> bool Pump(Pred pred, int nPasses = 10000)
    {
        for (int i = 0; i < nPasses; ++i) {
            if (pred())
                return true;
            m_pClient->RunFrame();
        }
        return pred();
    }
    bool BPlayerCalled(const std::string &sCall)
    {
        for (const std::string &s : m_pPlayer->m_vecCalls)
            if (s == sCall)
                return true;
        return false;
    }

    std::unique_ptr<CStreamClient> m_pClient;
    std::unique_ptr<CRecordingPlayer> m_pPlayer;
};
} // namespace

TEST_F(DemoHostSession, StreamsAndRecordsTheClientsInput)
{
    CDemoHostProcess host({"--video-codecs", "h264", "--audio-codecs", "opus,raw", "--mtu", "1200"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] {
        CFakeDecoder *pVideo = CFakeDecoder::Find(true), *pAudio = CFakeDecoder::Find(false);
        return pVideo && pAudio && pVideo->m_vecPackets.size() >= 30 && pAudio->m_vecPackets.size() >= 30;
    })) << "state " << m_pClient->GetSessionState();
    EXPECT_EQ(m_pClient->GetSessionState(), k_ESessionStateStreaming);
    EXPECT_EQ(g_nStreamMTU.load(), 1200);
    EXPECT_EQ(CFakeDecoder::Find(true)->m_nCodec, k_EStreamVideoCodecH264);
    EXPECT_EQ(CFakeDecoder::Find(false)->m_nCodec, k_EStreamAudioCodecOpus);
    EXPECT_TRUE(host.BHasLine("event", "connected 127.0.0.1:"));
    EXPECT_TRUE(host.BHasLine("event", "authentication succeeded"));
    EXPECT_TRUE(host.BHasLine("event", "negotiated audio opus video h264"));
    // The token proves the session key, so the log shows only its length.
    EXPECT_TRUE(host.BHasLine("control", "1\tk_EStreamControlAuthenticationRequest\ttoken_bytes: 32 version"));
    for (const std::string &sLine : host.LogLines())
        EXPECT_EQ(sLine.find("token: "), std::string::npos) << sLine;

    m_pClient->SendInputKeyDown(1000, 4, 0, 97);
    m_pClient->SendInputKeyUp(1010, 4, 0, 97);
    m_pClient->OnLogMessage(1, "line with a\nbreak %s");
    ASSERT_TRUE(Pump([&] { return host.BHasLine("control", "59\t") && host.BHasLine("stats", "3\t"); }));
    // Text from the client is kept on one line and never taken as a format.
    EXPECT_TRUE(host.BHasLine("stats", "3\tk_EStreamStatsLogMessage\ttype: 1 message: \"line with a\\nbreak %s\""))
        << host.Lines("stats").back();
    std::vector<std::string> vecControl = host.Lines("control");
    std::string sKeyDown, sKeyUp;
    for (const std::string &s : vecControl) {
        if (s.rfind("58\t", 0) == 0)
            sKeyDown = s;
        if (s.rfind("59\t", 0) == 0)
            sKeyUp = s;
    }
    EXPECT_NE(sKeyDown.find("scancode: 4"), std::string::npos) << sKeyDown;
    EXPECT_NE(sKeyUp.find("scancode: 4"), std::string::npos) << sKeyUp;

    m_pClient->SendStopRequest();
    EXPECT_TRUE(Pump([&] { return host.BHasLine("event", "stream ended requested"); }));
    EXPECT_TRUE(Pump([&] { return m_pClient->GetSessionState() == k_ESessionStateIdle; }));
}

TEST_F(DemoHostSession, HostChoicesAndRefusalsAsTheClientSeesThem)
{
    struct Case_t
    {
        std::vector<std::string> m_vecArgs;
        const char *m_pszPlayerCall;  // expected player call, or null for a stream that starts
        int m_nMTU;                    // the client's packet size limit afterwards (0: not checked)
        int m_nAudioCodec;
    };
    const Case_t rgCases[] = {
        {{"--refuse-auth"}, "ShowError 7", 0, 0},
        {{"--auth-version", "2"}, "ShowError 5", 0, 0},
        {{"--auth-version", "0"}, "ShowError 6", 0, 0},
        {{"--advertise-mtu", "1500", "--audio-codecs", "raw,opus"}, nullptr, 1472, k_EStreamAudioCodecRaw},
        {{"--advertise-mtu", "0"}, nullptr, 512, k_EStreamAudioCodecOpus},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_vecArgs[0] + " " + c.m_vecArgs[1 % c.m_vecArgs.size()]);
        TearDown();
        SetUp();
        CDemoHostProcess host(c.m_vecArgs);
        ASSERT_TRUE(Connect(host));
        if (c.m_pszPlayerCall) {
            EXPECT_TRUE(Pump([&] { return BPlayerCalled(c.m_pszPlayerCall); }));
            EXPECT_TRUE(Pump([&] { return m_pClient->GetSessionState() == k_ESessionStateIdle; }));
            continue;
        }
        ASSERT_TRUE(Pump([&] {
            CFakeDecoder *pAudio = CFakeDecoder::Find(false);
            return pAudio && pAudio->m_vecPackets.size() >= 5;
        }));
        EXPECT_EQ(g_nStreamMTU.load(), c.m_nMTU);
        EXPECT_EQ(CFakeDecoder::Find(false)->m_nCodec, c.m_nAudioCodec);
    }
}

TEST_F(DemoHostSession, DurationEndsTheStreamFromTheHostSide)
{
    CDemoHostProcess host({"--duration", "0.5", "--video-codecs", "h264"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return m_pClient->GetSessionState() == k_ESessionStateStreaming; }));
    EXPECT_TRUE(Pump([&] { return host.BHasLine("event", "stream ended duration"); }));
    EXPECT_TRUE(Pump([&] { return m_pClient->GetSessionState() == k_ESessionStateIdle; }));
    EXPECT_TRUE(BPlayerCalled("OnStreamStop"));
}

TEST_F(DemoHostSession, SilentHostIsGivenUpByTheClient)
{
    // The host falls silent a while after the connection: long enough for a busy machine to get
    // the session streaming first.
    CDemoHostProcess host({"--stop-answering-after", "5"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return m_pClient->GetSessionState() == k_ESessionStateStreaming; }));
    ASSERT_TRUE(Pump([&] { return host.BHasLine("event", "silent"); }));
    // The host may finish a send it began before it fell silent, and a busy machine may hold the
    // last datagrams back: wait until nothing has arrived for a full second of real time. Only then
    // move the client's clock past its inactivity limit, so no late packet can restart the limit.
    uint32 unLastReceive = m_pClient->GetConnection()->GetLastReceiveTime();
    uint64 nQuietSince = KbaseReadBootClockNanoseconds();
    ASSERT_TRUE(Pump([&] {
        uint32 unNow = m_pClient->GetConnection()->GetLastReceiveTime();
        if (unNow != unLastReceive) {
            unLastReceive = unNow;
            nQuietSince = KbaseReadBootClockNanoseconds();
        }
        return KbaseReadBootClockNanoseconds() - nQuietSince >= 1000000000ull;
    }, 30000)) << "the host kept sending after it fell silent";
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds() + 16ull * 1000000000ull);
    EXPECT_TRUE(Pump([&] { return m_pClient->GetSessionState() == k_ESessionStateIdle; }));
}

TEST_F(DemoHostSession, ImpairedLinkRecoversVideoThroughFEC)
{
    SetStreamDecoderFactory(&CountingFactory);
    CDemoHostProcess host({"--fec-percent", "50", "--video-codecs", "h264", "--bitrate", "1500", "--framerate", "60"});
    ASSERT_NE(host.GetPort(), 0);

    // The impairment relay between the two ends drops 5% of the datagrams in each direction.
    int nRelayPort = 0;
    {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof(a);
        bind(fd, (sockaddr *)&a, sizeof(a));
        getsockname(fd, (sockaddr *)&a, &n);
        nRelayPort = ntohs(a.sin_port);
        close(fd);
    }
    std::string sListen = std::to_string(nRelayPort), sTarget = "127.0.0.1:" + std::to_string(host.GetPort());
    std::string sRelay = std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair";
    char *rgArgs[] = {sRelay.data(), (char *)"--listen", sListen.data(), (char *)"--target", sTarget.data(),
                      (char *)"--loss", (char *)"0.05", (char *)"--seed", (char *)"3", nullptr};
    pid_t pidRelay = -1;
    ASSERT_EQ(posix_spawn(&pidRelay, rgArgs[0], nullptr, nullptr, rgArgs, environ), 0);
    usleep(200000);  // the relay binds its port before the client sends

    ASSERT_TRUE(Connect(host, (uint16)nRelayPort));
    ASSERT_TRUE(Pump([&] { return CDemoVideoCounter::s_pLive && CDemoVideoCounter::s_pLive->GetPackets() >= 300; }, 40000))
        << "state " << m_pClient->GetSessionState();
    CDemoVideoCounter *pVideo = CDemoVideoCounter::s_pLive;
    uint64 nSpan = pVideo->GetSpan();
    // Without recovery 5% of the video packets would be missing; the FEC groups bring back all
    // but the rare group that lost more than its recovery blocks.
    EXPECT_GE(pVideo->GetPackets() * 100, nSpan * 99) << pVideo->GetPackets() << " of " << nSpan;
    ASSERT_NE(m_pClient->GetConnection(), nullptr);
    EXPECT_GT(m_pClient->GetConnection()->GetFECRecoveredGroups(), 0u);
    // Set-up messages lost on the way were resent: the session got to streaming at all.
    EXPECT_TRUE(host.BHasLine("event", "streaming"));

    kill(pidRelay, SIGTERM);
    int nStatus;
    waitpid(pidRelay, &nStatus, 0);
}

TEST_F(DemoHostSession, SkewedHostClockShowsAsTheClockOffset)
{
    for (int nSkewMs : {0, 5000, -3000}) {
        SCOPED_TRACE(nSkewMs);
        TearDown();
        SetUp();
        CDemoHostProcess host({"--clock-skew-ms", std::to_string(nSkewMs)});
        ASSERT_TRUE(Connect(host));
        ASSERT_TRUE(Pump([&] {
            CFakeDecoder *pAudio = CFakeDecoder::Find(false);
            return pAudio && pAudio->m_vecPackets.size() >= 50;
        }));
        int32 nOffset = m_pClient->GetConnection()->GetLinkStats().GetClockOffset();
        EXPECT_NEAR((double)nOffset * 1000.0 / k_nStreamTimeSecond, nSkewMs, 100.0);
    }
}

TEST_F(DemoHostSession, DroppedAndRepeatedPacketsFromTheHost)
{
    struct Case_t
    {
        const char *m_pszSwitch;
        const char *m_pszPercent;
        bool m_bDrops;  // the host reports packets it dropped
    };
    const Case_t rgCases[] = {{"--duplicate-percent", "30", false}, {"--drop-percent", "10", true}};
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszSwitch);
        TearDown();
        SetUp();
        SetStreamDecoderFactory(&CountingFactory);
        CDemoHostProcess host({c.m_pszSwitch, c.m_pszPercent, "--framerate", "60"});
        ASSERT_TRUE(Connect(host));
        ASSERT_TRUE(Pump([&] { return CDemoVideoCounter::s_pLive && CDemoVideoCounter::s_pLive->GetPackets() >= 200; }, 40000));
        CDemoVideoCounter *pVideo = CDemoVideoCounter::s_pLive;
        // Repeats never reach the decoder twice, and what the host dropped was asked for again
        // and resent: the decoder sees every video packet once.
        EXPECT_EQ(pVideo->GetRepeatedPackets(), 0u);
        EXPECT_EQ(pVideo->GetLostPackets(), 0u);
        m_pClient->SendStopRequest();
        ASSERT_TRUE(Pump([&] { return host.BHasLine("event", "stream ended requested"); }));
        std::string sEnd;
        for (const std::string &s : host.Lines("event"))
            if (s.rfind("stream ended", 0) == 0)
                sEnd = s;
        EXPECT_EQ(sEnd.find(" dropped 0") == std::string::npos, c.m_bDrops) << sEnd;
    }
}

TEST_F(DemoHostSession, InProcessHostServesTheClient)
{
    // The library form: host and client in one process share the socket manager, which this
    // thread pumps for both.
    CDemoHostOptions options;
    bool bHelp = false;
    std::string sError;
    std::string sLog = std::string(testing::TempDir()) + "/demohost_inprocess_" + std::to_string(getpid()) + ".log";
    const char *rgArgs[] = {"demohost", "--key", k_szDemoSessionKeyHex, "--message-log", sLog.c_str(), "--width", "320",
                            "--height", "240", "--audio-codecs", "raw"};
    ASSERT_TRUE(BParseDemoHostOptions((int)std::size(rgArgs), rgArgs, &options, &bHelp, &sError)) << sError;
    CDemoHost host;
    ASSERT_TRUE(host.BStart(options, &sError)) << sError;

    CIPAddress adr;
    adr.BSetFromString("127.0.0.1");
    CStreamTransportUDP *pTransport = new CStreamTransportUDP;
    ASSERT_TRUE(pTransport->BInit());
    ASSERT_TRUE(m_pClient->ConnectOverTransport(pTransport, CIPAndPort(adr, host.GetPort())));
    bool bStreamed = false;
    for (int i = 0; i < 20000 && !bStreamed; ++i) {
        host.RunFrame();
        m_pClient->RunFrame();
        CFakeDecoder *pAudio = CFakeDecoder::Find(false);
        bStreamed = pAudio && pAudio->m_vecPackets.size() >= 20;
    }
    EXPECT_TRUE(bStreamed);
    EXPECT_EQ(host.GetState(), k_EDemoHostStreaming);
    EXPECT_EQ(CFakeDecoder::Find(false)->m_nCodec, k_EStreamAudioCodecRaw);
    m_pClient->SendStopRequest();
    for (int i = 0; i < 2000 && host.GetSessionsServed() == 0; ++i) {
        host.RunFrame();
        m_pClient->RunFrame();
    }
    EXPECT_EQ(host.GetSessionsServed(), 1);
    host.Shutdown();
    unlink(sLog.c_str());
}
