// Whole sessions of the client against the demo host process over loopback: every state from
// Connecting through Streaming and back to Idle, the summary line and the statistics file, and
// the ways a stream can end (the host's duration, a stop request, the client's disconnect, the
// host vanishing while streaming, a host that goes silent during set-up).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>

#include "tests/streaming/client/session_demohost/sessiondemohostfixture.h"

namespace
{
const std::vector<std::string> k_vecSetUpLines = {
    "Idle -> Connecting",          "Connecting -> Handshake",       "Handshake -> Authenticating",
    "Authenticating -> Negotiating", "Negotiating -> StreamStarting", "StreamStarting -> Streaming",
};

std::vector<std::string> SetUpLinesThen(std::initializer_list<const char *> rgEnd)
{
    std::vector<std::string> vec = k_vecSetUpLines;
    vec.insert(vec.end(), rgEnd.begin(), rgEnd.end());
    return vec;
}

// What the quality statistics were fed, seen through their sample callback.
struct SeenFrames_t
{
    std::mutex m_Mutex;
    uint32 m_nCounted = 0;
    uint32 m_nLost = 0;
    std::vector<float> m_vecMs;

    static void Callback(void *pv, uint32 nIndex, bool bLost, float flMs)
    {
        SeenFrames_t *p = (SeenFrames_t *)pv;
        std::lock_guard<std::mutex> lock(p->m_Mutex);
        EXPECT_EQ(nIndex, p->m_nCounted);
        ++p->m_nCounted;
        if (bLost)
            ++p->m_nLost;
        else
            p->m_vecMs.push_back(flMs);
    }
};

float ReadLittleEndianFloat(const std::string &s, size_t iOffset)
{
    uint32 n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | (uint8)s[iOffset + i];
    float fl;
    memcpy(&fl, &n, sizeof(fl));
    return fl;
}

const char *RatingWord(EStreamQualityRating e)
{
    switch (e) {
    case k_EStreamQualityPoor: return "poor";
    case k_EStreamQualityFair: return "fair";
    case k_EStreamQualityExcellent: return "excellent";
    }
    return "unknown";
}

class SessionLifecycleTest : public DemoHostSessionFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // Checks the statistics file against the quality statistics the session finished with and
    // the summary line it logged.
    void CheckStatsFile()
    {
        // A stream that ended by either side's word is no lost host connection.
        EXPECT_FALSE(m_pClient->BLostHostConnection());
        std::string sBytes = ReadFileBytes(StatsPath());
        ASSERT_EQ(sBytes.size(), 15u);
        EXPECT_EQ((uint8)sBytes[0], 0x0D);
        EXPECT_EQ((uint8)sBytes[5], 0x15);
        EXPECT_EQ((uint8)sBytes[10], 0x1D);
        CStreamingSessionStats stats;
        ASSERT_EQ(LoadStreamingSessionStats(StatsPath().c_str(), &stats), k_EStreamFileLoadOK);
        EXPECT_FALSE(stats.has_test_data());
        EXPECT_EQ(stats.frame_loss_percentage(), ReadLittleEndianFloat(sBytes, 1));
        EXPECT_EQ(stats.average_network_time_ms(), ReadLittleEndianFloat(sBytes, 6));
        EXPECT_EQ(stats.stddev_network_time_ms(), ReadLittleEndianFloat(sBytes, 11));

        const CStreamQualityStats &quality = m_pClient->GetQualityStats();
        EXPECT_EQ(stats.frame_loss_percentage(), quality.GetLoss());
        EXPECT_EQ(stats.average_network_time_ms(), quality.GetMean());
        EXPECT_EQ(stats.stddev_network_time_ms(), quality.GetStdDev());

        std::vector<std::string> vecSummary = m_Log.Matching("Streaming session complete, ");
        ASSERT_EQ(vecSummary.size(), 1u);
        char szExpected[256];
        snprintf(szExpected, sizeof(szExpected),
                 "Streaming session complete, average network time: %.2fms, stddev: %.2fms, %.2f percent frame "
                 "loss, result: %s",
                 stats.average_network_time_ms(), stats.stddev_network_time_ms(), stats.frame_loss_percentage(),
                 RatingWord(CStreamQualityStats::RateQuality(stats.average_network_time_ms(),
                                                             stats.stddev_network_time_ms(),
                                                             stats.frame_loss_percentage())));
        EXPECT_EQ(vecSummary[0], szExpected);
    }
    // A stream whose host fell silent: the summary is logged, and the statistics file is left
    // empty, which reads as nothing measured (rated poor): the figures before the silence must
    // not call that link good.
    void CheckLostStreamLeftNoRating()
    {
        EXPECT_TRUE(m_pClient->BLostHostConnection());
        struct stat st;
        ASSERT_EQ(stat(StatsPath().c_str(), &st), 0) << "no statistics file";
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(m_Log.Matching("Streaming session complete, ").size(), 1u);
        EXPECT_TRUE(m_Log.BContains("The connection to the host was lost: " + StatsPath() + " keeps no rating of this stream"));
    }
    // After the session the client holds nothing of it.
    void CheckNothingLeft()
    {
        size_t nLines = m_Log.Lines().size();
        m_pClient->Disconnect();
        m_pClient->Shutdown();
        EXPECT_EQ(m_pClient->GetSendSequence(), 0u);
        EXPECT_EQ(m_pClient->GetReceiveSequence(), 0u);
        EXPECT_EQ(m_pClient->GetQueuedControlPacketCount(), 0);
        EXPECT_EQ(m_pClient->GetQueuedLogMessageCount(), 0);
        EXPECT_EQ(m_pClient->GetPendingDataPacketCount(), 0);
        EXPECT_EQ(CCountingDecoder::s_nLive.load(), 0);
        // Disconnect and Shutdown in Idle finish nothing a second time.
        for (size_t i = nLines; i < m_Log.Lines().size(); ++i) {
            EXPECT_EQ(m_Log.Lines()[i].find("Session state"), std::string::npos) << m_Log.Lines()[i];
            EXPECT_EQ(m_Log.Lines()[i].find("Streaming session complete"), std::string::npos) << m_Log.Lines()[i];
        }
    }
    void StreamUntilMedia(CDemoHostProcess &host)
    {
        ASSERT_TRUE(Connect(host));
        ASSERT_TRUE(Pump([&] {
            return CCountingDecoder::s_rgnPackets[0].load() >= 10 && CCountingDecoder::s_rgnPackets[1].load() >= 10;
        })) << "state " << CStreamClient::GetSessionStateName(m_pClient->GetSessionState());
        ASSERT_TRUE(BState(k_ESessionStateStreaming));
    }
};
} // namespace

TEST_P(SessionLifecycleTest, HostEndsTheStreamAfterItsDuration)
{
    MakeClient(GetParam());
    SeenFrames_t seen;
    m_pClient->GetQualityStats().SetSampleCallback(&SeenFrames_t::Callback, &seen);
    CDemoHostProcess host({"--duration", "1.6", "--audio-codecs", "opus,raw", "--video-codecs", "h264"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateIdle); }))
        << "state " << CStreamClient::GetSessionStateName(m_pClient->GetSessionState());

    EXPECT_EQ(StateLines(), SetUpLinesThen({"Streaming -> StreamStopping", "StreamStopping -> Idle"}));
    EXPECT_TRUE(m_Log.BContains("Connecting to server at 127.0.0.1:" + std::to_string(host.GetPort()) +
                                " using direct UDP"));

    // The player was told of the start, asked for both media and told of the end, in that order.
    std::vector<std::string> vecCalls;
    for (const std::string &s : m_pPlayer->m_vecCalls)
        if (s.rfind("ShowError", 0) == 0 || s == "OnStreamStart" || s == "OnStreamStop" ||
            s.rfind("StartAudio", 0) == 0 || s.rfind("BStartVideo", 0) == 0)
            vecCalls.push_back(s);
    EXPECT_EQ(vecCalls, (std::vector<std::string>{"OnStreamStart", "StartAudio 48000 2", "BStartVideo 320 240",
                                                  "OnStreamStop"}));
    EXPECT_EQ(CCountingDecoder::s_rgnCodec[0].load(), k_EStreamAudioCodecOpus);
    EXPECT_EQ(CCountingDecoder::s_rgnCodec[1].load(), k_EStreamVideoCodecH264);
    EXPECT_EQ(CCountingDecoder::s_nLive.load(), 0);
    // The host's stop messages came before its close and were taken, like everything it sent.
    EXPECT_EQ(m_Log.Matching("Got control packet k_EStreamControlStopAudioData").size(), 1u);
    EXPECT_EQ(m_Log.Matching("Got control packet k_EStreamControlStopVideoData").size(), 1u);
    EXPECT_EQ(m_Log.Matching("Got unexpected packet").size(), 0u);

    // The host's side of the same session.
    EXPECT_NE(host.Event("authentication succeeded"), "");
    EXPECT_NE(host.Event("negotiated audio opus video h264"), "");
    std::string sEnd = host.Event("stream ended duration video frames ");
    ASSERT_NE(sEnd, "");
    unsigned nHostFrames = 0, nAudioPackets = 0, nDropped = 99;
    ASSERT_EQ(sscanf(sEnd.c_str(), "stream ended duration video frames %u audio packets %u dropped %u", &nHostFrames,
                     &nAudioPackets, &nDropped), 3) << sEnd;
    EXPECT_EQ(nDropped, 0u);
    // How much the host sends in its 1.6 s, and how much of it the client takes before the stop,
    // depends on how busy the machine is: both decoders got media.
    EXPECT_GE(nAudioPackets, 1u);
    EXPECT_GE(nHostFrames, 1u);
    // The client drops audio still on its way when the stop arrives, so it may have decoded fewer.
    EXPECT_GE(CCountingDecoder::s_rgnPackets[0].load(), 1u);
    EXPECT_LE(CCountingDecoder::s_rgnPackets[0].load(), nAudioPackets);
    EXPECT_GE(CCountingDecoder::s_rgnPackets[1].load(), 1u);
    EXPECT_EQ(host.CountMessages("control", k_EStreamControlNegotiationComplete), 1);
    // Frames the client displayed are reported about once a second; on a busy machine the client
    // may have streamed less than a second of the host's 1.6 s, so there may be no report yet.
    std::string sFrameStats = host.Message("stats", k_EStreamStatsFrameEvents);
    if (!sFrameStats.empty()) {
        EXPECT_NE(sFrameStats.find("data_type: k_EStreamingVideoData"), std::string::npos) << sFrameStats;
        EXPECT_NE(sFrameStats.find("latest_frame_id: "), std::string::npos) << sFrameStats;
    }

    CheckStatsFile();
    // Log lines may reach the host: none of them holds the session key, in bytes or in hex.
    for (const std::string &sLine : m_Log.Lines()) {
        EXPECT_EQ(sLine.find(k_sDemoSessionKey.substr(0, 8)), std::string::npos) << sLine;
        EXPECT_EQ(sLine.find(std::string(k_szDemoSessionKeyHex).substr(0, 16)), std::string::npos) << sLine;
    }
    // The file says what the session saw: every video frame the host numbered was counted,
    // received or missing, and loss and mean follow from those samples (one window).
    {
        std::lock_guard<std::mutex> lock(seen.m_Mutex);
        const CStreamQualityStats &quality = m_pClient->GetQualityStats();
        EXPECT_EQ(seen.m_nCounted, quality.GetFramesCounted());
        EXPECT_LE(seen.m_nCounted, nHostFrames);
        EXPECT_GE(seen.m_nCounted + 3, nHostFrames);
        ASSERT_LT(seen.m_nCounted, CStreamQualityStats::k_nWindowFrames);
        ASSERT_FALSE(seen.m_vecMs.empty());
        float flSum = 0.0f;
        for (float fl : seen.m_vecMs)
            flSum += fl;
        float flLoss = 100.0f - (float)seen.m_vecMs.size() * 100.0f / (float)seen.m_nCounted;
        EXPECT_FLOAT_EQ(quality.GetLoss(), flLoss);
        EXPECT_FLOAT_EQ(quality.GetMean(), flSum / (float)seen.m_vecMs.size());
        EXPECT_EQ(seen.m_nLost, seen.m_nCounted - (uint32)seen.m_vecMs.size());
    }
    CheckNothingLeft();
}

TEST_P(SessionLifecycleTest, StopRequestEndsTheStreamAndTheHostServesTheNextClient)
{
    MakeClient(GetParam());
    CDemoHostProcess host({});
    StreamUntilMedia(host);
    m_pClient->SendStopRequest();
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateIdle); }));
    EXPECT_EQ(StateLines(), SetUpLinesThen({"Streaming -> StreamStopping", "StreamStopping -> Idle"}));
    EXPECT_NE(host.Event("stream ended requested"), "");
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "OnStreamStop");
    CheckStatsFile();
    CheckNothingLeft();

    // The host is back to listening: the next stream client gets a whole session from it.
    m_pPlayer.reset();
    m_pClient.reset();
    m_Log.Clear();
    CCountingDecoder::Reset();
    unlink(StatsPath().c_str());
    MakeClient(GetParam());
    StreamUntilMedia(host);
    m_pClient->SendStopRequest();
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateIdle); }));
    EXPECT_EQ(StateLines(), SetUpLinesThen({"Streaming -> StreamStopping", "StreamStopping -> Idle"}));
    CheckStatsFile();
}

TEST_P(SessionLifecycleTest, ClientDisconnectFinishesTheStreamAndTellsTheHost)
{
    MakeClient(GetParam());
    CDemoHostProcess host({});
    StreamUntilMedia(host);
    m_pClient->Disconnect();
    EXPECT_TRUE(BState(k_ESessionStateIdle));
    EXPECT_EQ(StateLines(), SetUpLinesThen({"Streaming -> Idle"}));
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "OnStreamStop");
    CheckStatsFile();
    // The host learns of the end from the client's Disconnected packet, not by a time-out.
    EXPECT_NE(host.WaitForEvent("disconnected"), "");
    CheckNothingLeft();
}

TEST_P(SessionLifecycleTest, VanishedHostEndsTheStreamAtTheInactivityLimit)
{
    MakeClient(GetParam());
    CDemoHostProcess host({});
    StreamUntilMedia(host);
    ASSERT_TRUE(host.Kill(SIGKILL));
    Settle();
    ASSERT_TRUE(PumpPastInactivity([&] { return BState(k_ESessionStateIdle); }));
    EXPECT_TRUE(m_Log.BContains("Disconnecting due to inactivity"));
    EXPECT_EQ(StateLines(), SetUpLinesThen({"Streaming -> StreamStopping", "StreamStopping -> Idle"}));
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "OnStreamStop");
    CheckLostStreamLeftNoRating();
    CheckNothingLeft();
}

TEST_P(SessionLifecycleTest, HostSilentDuringSetUpGoesStraightToIdleWithoutAStatsFile)
{
    MakeClient(GetParam());
    CDemoHostProcess host({"--stop-answering-after", "0"});
    ASSERT_TRUE(Connect(host));
    // The host falls silent just after its Connected; the server handshake may or may not have
    // gone out before, so the set-up stalls in Handshake or in Authenticating.
    auto BStalledState = [&] { return BState(k_ESessionStateHandshake) || BState(k_ESessionStateAuthenticating); };
    ASSERT_TRUE(Pump(BStalledState));
    Settle();
    ASSERT_TRUE(BStalledState());
    ASSERT_TRUE(PumpPastInactivity([&] { return BState(k_ESessionStateIdle); }));
    // The link's inactivity limit ends the set-up. On a busy machine the server handshake can
    // reach the client only after the clock has jumped: that restarts the silence, and the
    // set-up's own limit, which began before the jump, may end it first. Either limit is a
    // correct end; nothing else may be.
    EXPECT_TRUE(m_Log.BContains("Disconnecting due to inactivity") || m_Log.BContains("Session set-up timed out"))
        << "the set-up ended by neither limit";
    // The state the set-up stalled in is the one it left for Idle (the server handshake may
    // have been taken only after the first look at the state).
    std::vector<std::string> vecLines = StateLines();
    ASSERT_GE(vecLines.size(), 3u);
    std::string sStalled = vecLines.back().substr(0, vecLines.back().find(' '));
    std::vector<std::string> vecExpected = {"Idle -> Connecting", "Connecting -> Handshake"};
    if (sStalled == "Authenticating")
        vecExpected.push_back("Handshake -> Authenticating");
    vecExpected.push_back(sStalled + " -> Idle");
    EXPECT_TRUE(sStalled == "Handshake" || sStalled == "Authenticating") << sStalled;
    EXPECT_EQ(vecLines, vecExpected);
    EXPECT_FALSE(BPlayerCalled("OnStreamStop"));
    EXPECT_TRUE(m_Log.Matching("Streaming session complete").empty());
    struct stat st;
    EXPECT_NE(stat(StatsPath().c_str(), &st), 0);
    CheckNothingLeft();
}

TEST_F(DemoHostSessionFixture, WholeSessionOverIPv6Loopback)
{
    MakeClient(false);
    CDemoHostProcess host({"--address", "::1", "--duration", "0.5"});
    ASSERT_NE(host.GetPort(), 0);
    CIPAddress adr;
    ASSERT_TRUE(adr.BSetFromString("::1"));
    ASSERT_TRUE(m_pClient->Connect(k_nStreamTransportUDP, 1, 0, 0, CIPAndPort(adr, host.GetPort()), "", "", false));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateIdle); }));
    EXPECT_TRUE(m_Log.BContains("Connecting to server at [::1]:" + std::to_string(host.GetPort()) + " using direct UDP"));
    EXPECT_EQ(StateLines(), SetUpLinesThen({"Streaming -> StreamStopping", "StreamStopping -> Idle"}));
    EXPECT_NE(host.Event("connected [::1]:"), "");
    EXPECT_NE(host.Event("stream ended duration"), "");
    EXPECT_EQ(ReadFileBytes(StatsPath()).size(), 15u);
}

TEST_F(DemoHostSessionFixture, UnansweredConnectEndsAtTheInactivityLimit)
{
    MakeClient(false);
    // A loopback port held by a socket that never answers.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cubSin = sizeof(sin);
    ASSERT_EQ(bind(fd, (sockaddr *)&sin, sizeof(sin)), 0);
    ASSERT_EQ(getsockname(fd, (sockaddr *)&sin, &cubSin), 0);
    CIPAddress adr;
    adr.BSetFromString("127.0.0.1");
    ASSERT_TRUE(m_pClient->Connect(k_nStreamTransportUDP, 1, 0, 0, CIPAndPort(adr, ntohs(sin.sin_port)), "", "", false));
    Settle(0.1);
    EXPECT_TRUE(BState(k_ESessionStateConnecting));
    ASSERT_TRUE(PumpPastInactivity([&] { return BState(k_ESessionStateIdle); }));
    EXPECT_EQ(StateLines(), (std::vector<std::string>{"Idle -> Connecting", "Connecting -> Idle"}));
    EXPECT_TRUE(m_pPlayer->m_vecCalls.empty());
    close(fd);
}

// A host that authenticates and then only keeps the link alive: the connection never goes quiet,
// so only the client's own set-up limit ends the session. (Pumped: the test reads the receive
// sequence, which the sockets thread would be writing.)
TEST_F(DemoHostSessionFixture, StalledNegotiationIsGivenUpAfterTheSetUpLimit)
{
    MakeClient(false);
    CDemoHostProcess host({"--stall-negotiation"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateNegotiating) && m_pClient->GetReceiveSequence() >= 2; }));
    EXPECT_NE(host.Event("negotiation stalled"), "");
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    // Half-second steps, each waiting for the next keep-alive, until past the 30 s limit.
    for (int i = 0; i < 62 && !BState(k_ESessionStateIdle); ++i) {
        uint64 nReceived = m_pClient->GetReceiveSequence();
        KbaseAdvanceTestClockNanoseconds(500ull * 1000000ull);
        ASSERT_TRUE(Pump([&] { return m_pClient->GetReceiveSequence() > nReceived || BState(k_ESessionStateIdle); }))
            << "step " << i;
    }
    EXPECT_TRUE(BState(k_ESessionStateIdle));
    EXPECT_FALSE(m_Log.BContains("Disconnecting due to inactivity"));
    EXPECT_EQ(m_Log.Matching("Session set-up timed out in state Negotiating").size(), 1u);
    EXPECT_EQ(StateLines(), (std::vector<std::string>{"Idle -> Connecting", "Connecting -> Handshake",
                                                      "Handshake -> Authenticating", "Authenticating -> Negotiating",
                                                      "Negotiating -> Idle"}));
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "ShowError 4");
    EXPECT_NE(host.WaitForEvent("disconnected"), "");
}

INSTANTIATE_TEST_SUITE_P(Threads, SessionLifecycleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Threaded") : std::string("Pumped");
                         });

using HostSkipRegressions = SessionLifecycleTest;

// A host that stalls (frozen here for 300 ms; a loaded machine's scheduler in the road tests)
// skips the frames of its schedule that fell due meanwhile. It numbered them all, so the client
// counted every skipped frame as lost on the way and rated a clean link poor. The frames that go
// out keep consecutive ids: the client counts none missing.
TEST_P(HostSkipRegressions, FramesAStalledHostSkippedAreNoLoss)
{
    MakeClient(GetParam());
    SeenFrames_t seen;
    m_pClient->GetQualityStats().SetSampleCallback(&SeenFrames_t::Callback, &seen);
    CDemoHostProcess host({"--video-codecs", "h264"});
    ASSERT_TRUE(Connect(host));
    auto Counted = [&] {
        std::lock_guard<std::mutex> lock(seen.m_Mutex);
        return seen.m_nCounted;
    };
    ASSERT_TRUE(Pump([&] { return Counted() >= 20; }));
    host.Signal(SIGSTOP);
    const auto stall = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    Pump([&] { return std::chrono::steady_clock::now() >= stall; });
    host.Signal(SIGCONT);
    const uint32 nBefore = Counted();
    ASSERT_TRUE(Pump([&] { return Counted() >= nBefore + 30; }));
    host.EndStream();
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateIdle); }))
        << "state " << CStreamClient::GetSessionStateName(m_pClient->GetSessionState());
    // "video skipped FIRST LAST": the schedule's slots the host skipped.
    const std::string sSkipped = host.Event("video skipped ");
    ASSERT_NE(sSkipped, "") << "the host skipped no frame: nothing shown";
    unsigned nFirst = 0, nLast = 0;
    ASSERT_EQ(sscanf(sSkipped.c_str() + sSkipped.find("video skipped ") + 14, "%u %u", &nFirst, &nLast), 2) << sSkipped;
    const uint32 nSkipped = uint16(nLast - nFirst) + 1u;
    ASSERT_GE(nSkipped, 2u) << sSkipped;
    std::lock_guard<std::mutex> lock(seen.m_Mutex);
    ASSERT_GE(seen.m_nCounted, 50u);
    // The stop can land while a frame is half sent; on a loaded machine the rest then comes after
    // the client gave that frame up, and it is lost on the way. No more than that one: counting
    // the skipped slots as lost gives at least nSkipped.
    EXPECT_LE(seen.m_nLost, 1u) << "of " << seen.m_nCounted << " frames, " << nSkipped << " skipped";
    if (seen.m_nLost == 0)
        EXPECT_EQ(m_pClient->GetQualityStats().GetLoss(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Threads, HostSkipRegressions, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "Threaded" : "Pumped"); });
