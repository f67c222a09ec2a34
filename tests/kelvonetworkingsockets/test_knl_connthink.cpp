// Connection think and time-outs on the test clock, connect requests, stray-reply rate limit,
// poll groups, the ping tracker and percentiles, and the end-to-end run on the service thread.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "knl_captured.h"
#include "knl_testconnection.h"

using namespace knltest;

namespace {

bool QuietAssert(const char *, const char *, int)
{
    return true;
}

// Advances the test clock in 10 ms steps with one manual poll each, so every timer fires
// within 10 ms of its moment.
void StepClockAndPoll(int64 usecTotal)
{
    while (usecTotal > 0) {
        int64 usecStep = std::min<int64>(usecTotal, 10000);
        KbaseAdvanceTestClockNanoseconds(uint64(usecStep) * 1000u);
        usecTotal -= usecStep;
        KelvoNetworkingSockets_Poll(0);
    }
}

class KnlConnThink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(true);
        SetAssertHookForTesting(QuietAssert);
        CCaptured::Get().Clear();
        m_pSockets = new CTestSockets(&m_utils);
        char errMsg[1024] = {};
        ASSERT_TRUE(m_pSockets->BInitLowLevelAndRegister(errMsg)) << errMsg;
        InternalSetDebugOutputFunction(k_ESpewLevel_Verbose, CCaptured::Log);
    }
    void TearDown() override
    {
        m_pSockets->Destroy();
        InternalSetDebugOutputFunction(0, nullptr);
        SetAssertHookForTesting(nullptr);
        int32 v = 10000;
        SetConfigValue(k_EKelvoNetworkingConfig_TimeoutInitial, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Int32, &v);
        SetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Int32, &v);
    }
    HKelvoNetConnection Connected()
    {
        HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
        WithConnection(h, [](CTestConnection &c) { c.PeerAccepted(GetLocalTimestampUsec()); });
        return h;
    }
    int State(HKelvoNetConnection h)
    {
        int s = 99;
        WithConnection(h, [&](CTestConnection &c) { s = c.GetState(); });
        return s;
    }
    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
};

TEST_F(KnlConnThink, IncomingNeverAccepted)
{
    HKelvoNetConnection h = CreateTestConnection(m_pSockets, true);
    StepClockAndPoll(9900000);
    EXPECT_EQ(State(h), k_EKelvoNetworkingConnectionState_Connecting);
    StepClockAndPoll(200000);
    WithConnection(h, [](CTestConnection &c) {
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
        EXPECT_EQ(c.m_eCloseReason, 5003);
        EXPECT_STREQ(c.m_szCloseDebug, "App didn't accept or close incoming connection in time.");
    });
    EXPECT_EQ(CCaptured::CountLog("Application didn't accept or close incoming connection in a reasonable amount of time"), 1);
}

TEST_F(KnlConnThink, InitialTimeoutsByState)
{
    int32 v = 0;
    KelvoNetworkingConfigOption_t opt{};
    opt.m_eValue = k_EKelvoNetworkingConfig_TimeoutInitial;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    opt.m_val.m_int32 = v;
    HKelvoNetConnection h = CreateTestConnection(m_pSockets, false, 1, &opt);
    StepClockAndPoll(1000);
    WithConnection(h, [](CTestConnection &c) {
        EXPECT_EQ(c.m_eCloseReason, 5003);
        EXPECT_STREQ(c.m_szCloseDebug, "Timed out attempting to connect");
    });
    HKelvoNetConnection h2 = CreateTestConnection(m_pSockets, false);
    WithConnection(h2, [](CTestConnection &c) { c.ConnectionState_FindingRoute(GetLocalTimestampUsec()); });
    StepClockAndPoll(10100000);
    WithConnection(h2, [](CTestConnection &c) {
        EXPECT_EQ(c.m_eCloseReason, 5008);
        EXPECT_STREQ(c.m_szCloseDebug, "Timed out attempting to negotiate rendezvous");
    });
}

namespace {
// A connection type whose connect hook answers with a time already past.
class CPastHookConnection : public CTestConnection
{
public:
    using CTestConnection::CTestConnection;
    int64 ThinkConnecting(int64 usecNow) override { return usecNow - 5; }
};
std::vector<std::string> g_vecPastAsserts;
bool CapturePastAssert(const char *pszMsg, const char *, int)
{
    g_vecPastAsserts.push_back(pszMsg ? pszMsg : "");
    return true;
}
} // namespace

TEST_F(KnlConnThink, PastHookTimeBecomesTenMillisecondsAhead)
{
    HKelvoNetConnection h;
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        auto *p = new CPastHookConnection(m_pSockets, connLock);
        p->m_identityRemote.SetGenericString("peer");
        char errMsg[1024] = {};
        const int64 usecNow = GetLocalTimestampUsec();
        ASSERT_TRUE(p->BInitConnectionCommon(usecNow, 0, nullptr, errMsg) &&
                    p->BConnectionState_Connecting(usecNow, errMsg))
            << errMsg;
        h = p->m_hConnectionSelf;
    }
    g_vecPastAsserts.clear();
    SetAssertHookForTesting(CapturePastAssert);
    KbaseAdvanceTestClockNanoseconds(20000000);
    KelvoNetworkingSockets_Poll(0);
    SetAssertHookForTesting(QuietAssert);
    const int64 usecNow = GetLocalTimestampUsec();
    int64 usecNext = 0;
    WithConnection(h, [&](CTestConnection &c) { usecNext = c.GetNextThinkTime(); });
    EXPECT_EQ(usecNext, usecNow + 10000);
    EXPECT_EQ(std::count(g_vecPastAsserts.begin(), g_vecPastAsserts.end(),
                         std::string("Assertion Failed: Trying to set next think time -5usec in the past")),
              1);
}

TEST_F(KnlConnThink, ConnectRequestsPacedByTransport)
{
    HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
    WithConnection(h, [](CTestConnection &c) { c.m_pTestTransport->m_bCanSendConnectRequest = false; });
    StepClockAndPoll(300000);
    int64 next = 0;
    WithConnection(h, [&](CTestConnection &c) {
        EXPECT_EQ(c.m_pTestTransport->CountCalls("connect"), 0);
        next = c.GetNextThinkTime() - GetLocalTimestampUsec();
        c.m_pTestTransport->m_bCanSendConnectRequest = true;
    });
    EXPECT_LE(next, 50000);
    StepClockAndPoll(1060000);
    WithConnection(h, [](CTestConnection &c) {
        const auto &v = c.m_pTestTransport->m_vecCalls;
        ASSERT_EQ(c.m_pTestTransport->CountCalls("connect"), 3);
        EXPECT_GE(v[1].m_usecWhen - v[0].m_usecWhen, 500000);
        EXPECT_LE(v[1].m_usecWhen - v[0].m_usecWhen, 510000);
    });
}

TEST(KnlConnThinkStray, StrayReplyRateLimit)
{
    int64 t = 1000000000;
    EXPECT_TRUE(BAllowStrayPacketReply(t));
    EXPECT_FALSE(BAllowStrayPacketReply(t + 100000));
    EXPECT_TRUE(BAllowStrayPacketReply(t + 300000));
    EXPECT_TRUE(BAllowStrayPacketReply(t + 600000));
}

TEST_F(KnlConnThink, SilentPeerUrgentPingsThenDropped)
{
    HKelvoNetConnection h = Connected();
    // Nothing arrives any more; after the keep-alive the reply times out and urgent pings start.
    StepClockAndPoll(10000000 + 20000);
    WithConnection(h, [](CTestConnection &c) { EXPECT_EQ(c.m_pTestTransport->CountCalls("stats", "E2EKeepAlive"), 1); });
    StepClockAndPoll(1250000 + 20000);
    StepClockAndPoll(1000000);
    WithConnection(h, [](CTestConnection &c) {
        const auto &v = c.m_pTestTransport->m_vecCalls;
        std::vector<int64> urgent;
        for (const auto &k : v)
            if (k.m_strReason == "E2EUrgentPing") {
                EXPECT_EQ(k.m_eRequest, 3);
                urgent.push_back(k.m_usecWhen);
            }
        ASSERT_GE(urgent.size(), 2u);
        for (size_t i = 1; i < urgent.size(); ++i)
            EXPECT_GE(urgent[i] - urgent[i - 1], 200000);
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_Connected);
    });
    // TimeoutConnected (10 s) after the first reply time-out.
    StepClockAndPoll(9500000);
    WithConnection(h, [](CTestConnection &c) {
        EXPECT_GE(c.m_statsEndToEnd.m_nReplyTimeoutsSinceLastRecv, 4);
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
        EXPECT_STREQ(c.m_szCloseDebug, "Connection dropped");
        EXPECT_EQ(c.m_eCloseReason, 5003);
    });
}

TEST_F(KnlConnThink, CannotSendDroppedAfterTimeoutConnected)
{
    HKelvoNetConnection h = Connected();
    StepClockAndPoll(2000000);
    WithConnection(h, [](CTestConnection &c) {
        c.PeerPacket(GetLocalTimestampUsec());
        c.m_pTestTransport->m_bCanSendData = false;
    });
    StepClockAndPoll(9900000);
    EXPECT_EQ(State(h), k_EKelvoNetworkingConnectionState_Connected);
    StepClockAndPoll(200000);
    EXPECT_EQ(State(h), k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
}

TEST_F(KnlConnThink, KeepAliveIdleCleanupWarningAndFinWait)
{
    int32 v = 1000000;
    SetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_Global, 0,
                   k_EKelvoNetworkingConfigType_Int32, &v);
    HKelvoNetConnection h = Connected();
    WithConnection(h, [](CTestConnection &c) {
        c.m_statsEndToEnd.SetActivityLevel(ELinkActivityLevel::Idle, GetLocalTimestampUsec());
    });
    StepClockAndPoll(59000000);
    WithConnection(h, [](CTestConnection &c) { EXPECT_EQ(c.m_pTestTransport->CountCalls("stats", "E2EKeepAlive"), 0); });
    StepClockAndPoll(1100000);
    WithConnection(h, [](CTestConnection &c) { EXPECT_EQ(c.m_pTestTransport->CountCalls("stats", "E2EKeepAlive"), 1); });

    WithConnection(h, [](CTestConnection &c) { c.ConnectionState_ClosedByPeer(4000, "bye"); });
    StepClockAndPoll(19000000);
    EXPECT_EQ(CCaptured::CountLog("Did you forget to call CloseConnection()?"), 0);
    StepClockAndPoll(1100000);
    EXPECT_EQ(CCaptured::CountLog("Did you forget to call CloseConnection()?"), 1);
    StepClockAndPoll(30000000);
    EXPECT_EQ(CCaptured::CountLog("Did you forget to call CloseConnection()?"), 1);

    m_pSockets->CloseConnection(h, 0, nullptr, false);
    StepClockAndPoll(4900000);
    EXPECT_TRUE(WithConnection(h, [](CTestConnection &c) {
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_FinWait);
    }));
    StepClockAndPoll(200000);
    EXPECT_FALSE(WithConnection(h, [](CTestConnection &) {}));
}

// ---------------------------------------------------------------------------------------------
// Poll groups
// ---------------------------------------------------------------------------------------------

TEST_F(KnlConnThink, PollGroupMergeMoveAndDestroy)
{
    HKelvoNetConnection hA = Connected();
    HKelvoNetConnection hB = Connected();
    HKelvoNetPollGroup g = m_pSockets->CreatePollGroup();
    EXPECT_NE(g & 0x80000000u, 0u);
    auto Recv = [](CTestConnection &c, int64 n, int64 t) {
        auto *m = CKelvoNetworkingMessage::New(1);
        m->m_nMessageNumber = n;
        m->m_usecWhenReceived = t;
        c.ReceivedMessage(m);
    };
    WithConnection(hB, [&](CTestConnection &c) {
        Recv(c, 1, 20);
        Recv(c, 2, 30);
    });
    ASSERT_TRUE(m_pSockets->SetConnectionPollGroup(hB, g));
    WithConnection(hA, [&](CTestConnection &c) {
        Recv(c, 1, 10);
        Recv(c, 2, 30);
    });
    ASSERT_TRUE(m_pSockets->SetConnectionPollGroup(hA, g));
    ASSERT_TRUE(m_pSockets->SetConnectionPollGroup(hA, g)); // the same group: nothing changes
    KelvoNetworkingMessage_t *out[8];
    // Peek at the group's order without taking.
    {
        ConnectionScopeLock lock;
        CKelvoNetworkPollGroup *p = GetPollGroupByHandle(g, lock, "test");
        ASSERT_NE(p, nullptr);
        std::vector<std::pair<HKelvoNetConnection, int64>> v;
        for (CKelvoNetworkingMessage *m = p->m_queueRecvMessages.m_pFirst; m; m = m->m_linksSecondaryQueue.m_pNext)
            v.push_back({m->m_conn, m->m_usecWhenReceived});
        std::vector<std::pair<HKelvoNetConnection, int64>> expect = {{hA, 10}, {hB, 20}, {hB, 30}, {hA, 30}};
        EXPECT_EQ(v, expect);
    }
    // A move takes the unread messages along.
    HKelvoNetPollGroup g2 = m_pSockets->CreatePollGroup();
    ASSERT_TRUE(m_pSockets->SetConnectionPollGroup(hA, g2));
    EXPECT_EQ(m_pSockets->ReceiveMessagesOnPollGroup(g2, out, 8), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out[i]->m_conn, hA);
        out[i]->Release();
    }
    WithConnection(hA, [](CTestConnection &c) { EXPECT_TRUE(c.m_queueRecvMessages.empty()); });
    // A destroyed group leaves the messages readable per connection.
    ASSERT_TRUE(m_pSockets->DestroyPollGroup(g));
    EXPECT_EQ(m_pSockets->ReceiveMessagesOnPollGroup(g, out, 8), -1);
    EXPECT_EQ(m_pSockets->ReceiveMessagesOnConnection(hB, out, 8), 2);
    out[0]->Release();
    out[1]->Release();
}

TEST_F(KnlConnThink, PollGroupReceiveDuringAppends)
{
    KelvoNetworkingSockets_SetManualPollMode(false);
    HKelvoNetPollGroup g = m_pSockets->CreatePollGroup();
    std::vector<HKelvoNetConnection> v;
    for (int i = 0; i < 4; ++i) {
        v.push_back(Connected());
        m_pSockets->SetConnectionPollGroup(v.back(), g);
    }
    constexpr int k_nPerConn = 2000;
    std::atomic<bool> bProducersDone{false};
    std::atomic<int> nAccepted{0};
    std::vector<std::thread> producers;
    for (HKelvoNetConnection h : v)
        producers.emplace_back([h, &nAccepted] {
            for (int i = 1; i <= k_nPerConn; ++i)
                WithConnection(h, [&](CTestConnection &c) {
                    if (c.ReceivedMessageData("m", 1, 0, i, 0, GetLocalTimestampUsec()))
                        ++nAccepted; // a full queue drops (the receive limit)
                });
        });
    std::map<HKelvoNetConnection, int64> last;
    int nTotal = 0;
    std::thread consumer([&] {
        KelvoNetworkingMessage_t *out[64];
        for (;;) {
            bool bLast = bProducersDone.load();
            int n = m_pSockets->ReceiveMessagesOnPollGroup(g, out, 64);
            for (int i = 0; i < n; ++i) {
                EXPECT_GT(out[i]->m_nMessageNumber, last[out[i]->m_conn]);
                last[out[i]->m_conn] = out[i]->m_nMessageNumber;
                out[i]->Release();
            }
            nTotal += n;
            if (n == 0) {
                if (bLast)
                    break;
                std::this_thread::yield();
            }
        }
    });
    for (auto &t : producers)
        t.join();
    bProducersDone = true;
    consumer.join();
    EXPECT_EQ(nTotal, nAccepted.load());
    EXPECT_GT(nTotal, 0);
    KelvoNetworkingSockets_SetManualPollMode(true);
}

// ---------------------------------------------------------------------------------------------
// Ping tracker and percentiles
// ---------------------------------------------------------------------------------------------

TEST(KnlPingTracker, SamplesAndEstimates)
{
    const int64 t0 = 1000000;
    struct Row
    {
        std::vector<std::pair<int, int64>> samples; // (ms, time)
        int nSmoothed, nPessimistic;
    } rows[] = {
        {{{50, t0}, {40, t0 + 1}, {90, t0 + 2}}, 45, 90},
        {{{50, t0}, {40, t0 + 1}, {90, t0 + 2}, {30, t0 + 50000}}, 35, 50},
        {{{50, t0}, {40, t0 + 1}, {90, t0 + 2}, {95, t0 + 50000}}, 45, 90},
        {{{50, t0}, {40, t0 + 1}, {90, t0 + 2}, {95, t0 + 200000}}, 65, 95},
        {{{70, t0}}, 70, 70},
        {{{70, t0}, {60, t0 + 1}}, 60, 70},
    };
    for (const Row &r : rows) {
        PingTracker p;
        p.Reset();
        for (auto s : r.samples)
            p.ReceivedPing(s.first, s.second);
        EXPECT_EQ(p.m_nSmoothedPing, r.nSmoothed) << r.samples.size();
        EXPECT_EQ(p.PessimisticPingEstimate(), r.nPessimistic) << r.samples.size();
    }
    PingTracker p;
    p.Reset();
    SetAssertHookForTesting(QuietAssert);
    EXPECT_EQ(p.PessimisticPingEstimate(), 500);
    SetAssertHookForTesting(nullptr);
}

TEST(KnlPercentile, ValuesReservoirAndUniformReplacement)
{
    PercentileGenerator<uint16> g;
    g.AddSample(10);
    g.AddSample(20);
    EXPECT_EQ(g.GetPercentile(0.5f), 15);
    g.Clear();
    g.AddSample(10);
    EXPECT_EQ(g.GetPercentile(0.1f), 10);
    EXPECT_EQ(g.GetPercentile(0.9f), 10);
    g.Clear();
    for (int i = 0; i < 1001; ++i)
        g.AddSample(uint16(i));
    EXPECT_EQ(g.m_nSamples, 1000);
    EXPECT_EQ(g.m_nSamplesTotal, 1001);

    // Replacement slots follow the random draw: a seeded source must spread them evenly.
    static std::mt19937 s_rng;
    s_rng.seed(777);
    auto Draw = [](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(s_rng); };
    auto *pg = new PercentileGenerator<uint16>;
    for (int i = 0; i < 1000; ++i)
        pg->AddSample(0, Draw);
    constexpr int k_nBuckets = 10;
    int hist[k_nBuckets] = {};
    int nReplaced = 0;
    for (int i = 0; i < 200000; ++i) {
        uint16 before[1000];
        std::memcpy(before, pg->m_arSamples, sizeof(before));
        pg->AddSample(1, Draw);
        for (int j = 0; j < 1000; ++j)
            if (before[j] != pg->m_arSamples[j]) {
                ++hist[j / 100];
                ++nReplaced;
                pg->m_arSamples[j] = 0;
                break;
            }
        if (nReplaced >= 5000)
            break;
    }
    double chi = 0, e = nReplaced / double(k_nBuckets);
    for (int b = 0; b < k_nBuckets; ++b)
        chi += (hist[b] - e) * (hist[b] - e) / e;
    EXPECT_LT(chi, 27.9); // 9 degrees of freedom, p = 0.001
    delete pg;
}

// ---------------------------------------------------------------------------------------------
// End to end on the service thread
// ---------------------------------------------------------------------------------------------

std::mutex g_mutexE2E;
std::map<HKelvoNetConnection, std::vector<int>> g_mapE2E;
std::atomic<int> g_nE2ELockHeld{0};
// While a probe runs the sending threads stand aside, so that a busy machine cannot starve the
// probe's timed wait for the lock (the mutex is not fair): the probe then fails only when the
// callback's own thread holds the lock.
std::atomic<int> g_nE2EProbing{0};
CTestSockets *g_pE2ESockets = nullptr;

void OnE2EChanged(KelvoNetConnectionStatusChangedCallback_t *p)
{
    // No library lock is held: taking the global lock from here is fine, and so is calling in.
    // Another thread gets the global lock within its wait only when this one does not hold it
    // (probed on every 25th callback: a thread per callback would slow the run too much).
    static std::atomic<int> s_nCalls{0};
    if (s_nCalls++ % 25 == 0) {
    ++g_nE2EProbing;
    std::thread probe([] {
        if (KelvoNetworkingGlobalLock::TryLock("probe", 30000))
            KelvoNetworkingGlobalLock::Unlock();
        else
            ++g_nE2ELockHeld;
    });
    probe.join();
    --g_nE2EProbing;
    }
    KelvoNetConnectionInfo_t info;
    g_pE2ESockets->GetConnectionInfo(p->m_hConn, &info);
    std::lock_guard<std::mutex> lock(g_mutexE2E);
    g_mapE2E[p->m_hConn].push_back(p->m_eOldState * 10 + p->m_info.m_eState);
}

TEST_F(KnlConnThink, EndToEndTwoHundredConnectionsDropOnTheirTimers)
{
    int32 v = 2000;
    SetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_Global, 0,
                   k_EKelvoNetworkingConfigType_Int32, &v);
    g_pE2ESockets = m_pSockets;
    void *fn = reinterpret_cast<void *>(&OnE2EChanged);
    SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Interface,
                   intptr_t(m_pSockets), k_EKelvoNetworkingConfigType_Ptr, &fn);
    KelvoNetworkingSockets_SetManualPollMode(false);
    std::vector<HKelvoNetConnection> v200;
    for (int i = 0; i < 200; ++i)
        v200.push_back(Connected());
    std::atomic<bool> bStop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            int i = t;
            while (!bStop) {
                if (g_nE2EProbing.load() != 0) {
                    std::this_thread::yield();
                    continue;
                }
                m_pSockets->SendMessageToConnection(v200[size_t(i) % v200.size()], "x", 1, 0, nullptr);
                i += 4;
            }
        });
    // The test clock runs the peers' silence forward; the service thread thinks meanwhile.
    bool bAllDropped = WaitFor(
        [&] {
            KbaseAdvanceTestClockNanoseconds(200000000);
            int n = 0;
            for (HKelvoNetConnection h : v200) {
                KelvoNetConnectionInfo_t info;
                if (m_pSockets->GetConnectionInfo(h, &info) && info.m_eState == 5 && info.m_eEndReason == 5003)
                    ++n;
            }
            m_pSockets->RunCallbacks();
            return n == 200;
        },
        120000, false);
    bStop = true;
    for (auto &t : senders)
        t.join();
    EXPECT_TRUE(bAllDropped);
    if (!bAllDropped)
        WithConnection(v200[0], [](CTestConnection &c) {
            ADD_FAILURE() << "state " << c.GetState() << " timeouts " << c.m_statsEndToEnd.m_nReplyTimeoutsSinceLastRecv
                          << " since recv " << GetLocalTimestampUsec() - c.m_statsEndToEnd.m_usecTimeLastRecv
                          << " calls " << c.m_pTestTransport->m_vecCalls.size() << " next "
                          << c.GetNextThinkTime() - GetLocalTimestampUsec();
        });
    m_pSockets->RunCallbacks();
    KelvoNetworkingSockets_SetManualPollMode(true);
    std::lock_guard<std::mutex> lock(g_mutexE2E);
    for (HKelvoNetConnection h : v200) {
        std::vector<int> expect = {1, 13, 35};
        EXPECT_EQ(g_mapE2E[h], expect) << h;
    }
    EXPECT_EQ(g_nE2ELockHeld.load(), 0);
    for (HKelvoNetConnection h : v200) {
        KelvoNetConnectionInfo_t info;
        ASSERT_TRUE(m_pSockets->GetConnectionInfo(h, &info));
        EXPECT_STREQ(info.m_szEndDebug, "Connection dropped");
    }
}

} // namespace

namespace {

// The peer reports its receive fractions as unchecked numbers: they must not make the quality
// negative or above 1.
TEST(KnlConnectionsRegressions, PeerQualityFractionsClamped)
{
    struct Row
    {
        float flDropped, flWeird, flExpect;
    } rows[] = {{0.1f, 0.2f, 0.7f}, {3.0f, 0.0f, 0.0f}, {0.6f, 0.7f, 0.0f}, {-5.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const Row &r : rows) {
        LinkStatsTrackerEndToEnd t;
        t.SetRemoteQuality(r.flDropped, r.flWeird);
        EXPECT_NEAR(t.RemoteQuality(), r.flExpect, 1e-6) << r.flDropped << " " << r.flWeird;
        EXPECT_GE(t.m_latestRemote.m_flPacketsDroppedPct, 0.0f);
        EXPECT_LE(t.m_latestRemote.m_flPacketsDroppedPct, 1.0f);
    }
    LinkStatsTrackerEndToEnd unknown;
    EXPECT_EQ(unknown.RemoteQuality(), -1.0f);
}

} // namespace
