// Fake network conditions, the packet laggers and out-of-order correction, between two raw
// sockets of the low-level layer on 127.0.0.1. The test clock drives time: each datagram's
// arrival time is the library clock when the receiving socket read it (or the lagger delivered
// it), so delays are checked to the microsecond and the order of arrival is asserted. One test
// runs the service thread with several sending threads; one compares the library's loss with
// iptables' statistic match inside a network namespace the test makes (root only).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../common/selfrerun.h"
#include "../common/testneeds.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_fakenet.h"
#include "kelvonetworkingsockets/kelvonetworking_statsutils.h"
#include "knl_assertlog.h"
#include "knl_testsupport.h"

using namespace knltest;

namespace {

constexpr int64 k_usecMs = 1000;
// Arrival is read at the first poll after the due time: the thinker runs when due < now.
constexpr int64 k_usecThinkSlack = 2;

void ResetFakeConfig()
{
    using namespace GlobalConfig;
    for (GlobalConfigValue<float> *p :
         {&FakePacketLoss_Send, &FakePacketLoss_Recv, &FakePacketReorder_Send, &FakePacketReorder_Recv,
          &FakePacketDup_Send, &FakePacketDup_Recv, &FakePacketJitter_Send_Avg, &FakePacketJitter_Send_Max,
          &FakePacketJitter_Send_Pct, &FakePacketJitter_Recv_Avg, &FakePacketJitter_Recv_Max, &FakePacketJitter_Recv_Pct})
        p->ResetToDefault();
    for (GlobalConfigValue<int32> *p :
         {&FakePacketLag_Send, &FakePacketLag_Recv, &FakePacketReorder_Time, &FakePacketDup_TimeMax,
          &FakeRateLimit_Send_Rate, &FakeRateLimit_Send_Burst, &FakeRateLimit_Recv_Rate, &FakeRateLimit_Recv_Burst,
          &OutOfOrderCorrectionWindowMicroseconds})
        p->ResetToDefault();
}

// One datagram as the receiving socket's callback saw it.
struct Arrival
{
    int m_nSeq;
    int64 m_usecAt;
    int m_cb;
    bool m_bRedelivered;
};

// The receiving end. Payloads start with a 4-byte sequence number. With a tracker it acts as a
// relayed link's transport: a datagram that jumps ahead of the next expected number, or any
// datagram while the tracker holds one, goes through out-of-order correction first.
struct Sink
{
    std::mutex m_lock;
    std::vector<Arrival> m_vecArrivals;  // every datagram the callback got
    std::vector<Arrival> m_vecProcessed; // the ones the transport processed
    std::vector<std::pair<int, int>> m_vecResults; // (sequence number, correction result)
    LinkStatsTracker<LinkStatsTrackerEndToEnd> *m_pTracker = nullptr;
    int m_nNextExpected = -1;

    static void Callback(const RecvPktInfo_t &info, void *pContext)
    {
        Sink *p = static_cast<Sink *>(pContext);
        std::lock_guard<std::mutex> l(p->m_lock);
        int nSeq = -1;
        if (info.m_cbPkt >= 4)
            memcpy(&nSeq, info.m_pPkt, 4);
        Arrival a{nSeq, info.m_usecNow, info.m_cbPkt, info.m_bQueuedForOutOfOrder};
        p->m_vecArrivals.push_back(a);
        if (!p->m_pTracker) {
            p->m_vecProcessed.push_back(a);
            return;
        }
        int nResult = k_nOutOfOrder_ProcessNow;
        if (p->m_pTracker->m_pPossibleOutOfOrderPacket || (p->m_nNextExpected >= 0 && nSeq > p->m_nNextExpected)) {
            nResult = ProcessPossiblyOutOfOrderPacket(nSeq & 0xFFFF, *p->m_pTracker, info);
            p->m_vecResults.emplace_back(nSeq, nResult);
        }
        if (nResult == k_nOutOfOrder_Held)
            return;
        p->m_vecProcessed.push_back(a);
        p->m_nNextExpected = std::max(p->m_nNextExpected, nSeq + 1);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_vecArrivals.size();
    }
    std::vector<Arrival> Arrivals()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_vecArrivals;
    }
};

std::string Payload(int nSeq, int cb)
{
    std::string s(size_t(cb), 'x');
    memcpy(s.data(), &nSeq, 4);
    return s;
}

// A sender A and a receiver B on 127.0.0.1, manual polling on the test clock.
class KnlFakeNet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        InstallTestClockAtNow();
        m_nFdBaseline = CountOpenDescriptors();
        m_pRef = std::make_unique<CLowLevelRef>();
        ASSERT_TRUE(m_pRef->BOK()) << m_pRef->Error();
        m_pA = Open(&m_sinkA);
        m_pB = Open(&m_sinkB);
        ASSERT_TRUE(m_pA && m_pB);
        m_adrB.BSetFromString("127.0.0.1");
        m_adrB.SetPort(m_pB->m_boundAddr.m_port);
        m_countersBase = GetFakeNetCountersForTest();
    }
    void TearDown() override
    {
        {
            KelvoNetworkingGlobalLock lock("test");
            if (m_pA)
                m_pA->Close();
            if (m_pB)
                m_pB->Close();
        }
        ResetFakeConfig();
        m_pRef.reset();
        EXPECT_EQ(CountOpenDescriptors(), m_nFdBaseline);
    }

    IRawUDPSocket *Open(Sink *pSink)
    {
        KelvoNetworkingIPAddr addr;
        addr.Clear();
        addr.ParseString("127.0.0.1:0");
        char err[1024];
        KelvoNetworkingGlobalLock lock("test");
        IRawUDPSocket *p = OpenRawUDPSocket(Sink::Callback, pSink, err, &addr);
        EXPECT_NE(p, nullptr) << err;
        return p;
    }

    static int64 Now() { return GetLocalTimestampUsec(); }

    bool Send(int nSeq, int cb = 100)
    {
        std::string s = Payload(nSeq, cb);
        return m_pA->BSendRawPacket(s.data(), cb, m_adrB);
    }

    // Datagrams let through to the system that no raw socket has read yet.
    int64 Outstanding() const
    {
        FakeNetCounters_t c = GetFakeNetCountersForTest();
        return (c.m_nSendToSystem - m_countersBase.m_nSendToSystem) - (c.m_nRecvRead - m_countersBase.m_nRecvRead);
    }

    // Polls, with the test clock standing still, until every datagram on its way is read.
    void Pump()
    {
        KelvoNetworkingSockets_Poll(0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Outstanding() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << Outstanding() << " datagrams never arrived";
            KelvoNetworkingSockets_Poll(5);
        }
    }

    static void Advance(int64 usec)
    {
        while (usec > 0) {
            int64 usecStep = std::min(usec, k_nMillion);
            KbaseAdvanceTestClockNanoseconds(uint64(usecStep) * 1000u);
            (void)GetLocalTimestampUsec();
            usec -= usecStep;
        }
    }

    // Runs the clock to usecEnd, stopping just after each lagger due time so that every lagged
    // datagram is processed at the first microsecond it can be.
    void RunTo(int64 usecEnd)
    {
        for (;;) {
            Pump();
            int64 usecNow = Now();
            int64 usecNext = GetNextThinkTime();
            if (usecNext == k_nThinkTime_Never || usecNext >= usecEnd) {
                if (usecEnd > usecNow)
                    Advance(usecEnd - usecNow);
                Pump();
                return;
            }
            if (usecNext + 1 > usecNow)
                Advance(usecNext + 1 - usecNow);
        }
    }
    void RunFor(int64 usec) { RunTo(Now() + usec); }

    // Sends nCount datagrams usecSpacing apart, then runs until usecAfter past the last; returns
    // each send time.
    std::vector<int64> SendSpaced(int nCount, int64 usecSpacing, int64 usecAfter, int cb = 100)
    {
        std::vector<int64> vecSent;
        for (int i = 0; i < nCount; ++i) {
            if (i > 0)
                RunFor(usecSpacing);
            vecSent.push_back(Now());
            EXPECT_TRUE(Send(i, cb));
        }
        RunFor(usecAfter);
        return vecSent;
    }

    CAssertLog m_asserts;
    int m_nFdBaseline = 0;
    std::unique_ptr<CLowLevelRef> m_pRef;
    Sink m_sinkA, m_sinkB;
    IRawUDPSocket *m_pA = nullptr;
    IRawUDPSocket *m_pB = nullptr;
    CIPAndPort m_adrB;
    FakeNetCounters_t m_countersBase{};
};

class KnlFakeNetRegressions : public KnlFakeNet
{
};

std::vector<int> Sequence(const std::vector<Arrival> &v)
{
    std::vector<int> r;
    for (const Arrival &a : v)
        r.push_back(a.m_nSeq);
    return r;
}

std::vector<int> Iota(int n)
{
    std::vector<int> r;
    for (int i = 0; i < n; ++i)
        r.push_back(i);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Send side
// ---------------------------------------------------------------------------------------------

TEST_F(KnlFakeNet, LossOf100PercentSendsNothingAndReportsSuccess)
{
    GlobalConfig::FakePacketLoss_Send.Set(100.0f);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(Send(i));
    RunFor(k_nMillion);
    for (int i = 0; i < 20; ++i)
        KelvoNetworkingSockets_Poll(2);
    EXPECT_EQ(m_sinkB.Count(), 0u);
    EXPECT_EQ(GetFakeNetCountersForTest().m_nSendToSystem, m_countersBase.m_nSendToSystem);
}

TEST_F(KnlFakeNet, LagOf50MsDelaysEveryDatagramInOrder)
{
    GlobalConfig::FakePacketLag_Send.Set(50);
    std::vector<int64> vecSent = SendSpaced(20, 3 * k_usecMs, 200 * k_usecMs);
    // Ten more at one instant: they keep their order.
    int64 usecBurst = Now();
    for (int i = 20; i < 30; ++i)
        EXPECT_TRUE(Send(i));
    RunFor(100 * k_usecMs);

    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(Sequence(v), Iota(30));
    for (int i = 0; i < 30; ++i) {
        int64 usecDelay = v[i].m_usecAt - (i < 20 ? vecSent[i] : usecBurst);
        EXPECT_GE(usecDelay, 50 * k_usecMs) << i;
        EXPECT_LE(usecDelay, 50 * k_usecMs + k_usecThinkSlack) << i;
    }
}

namespace {
struct JitterCase
{
    float flAvg, flMax, flPct;
};
class KnlFakeNetJitter : public KnlFakeNet, public ::testing::WithParamInterface<JitterCase>
{
};
} // namespace

// Datagrams far enough apart not to queue behind each other show the delay of each: none for
// the share that gets no jitter, exponential of the mean for the others, never above the cap.
// Datagrams sent at one instant still leave in order.
TEST_P(KnlFakeNetJitter, ExponentialDelaysCappedAndInOrder)
{
    const JitterCase &jc = GetParam();
    GlobalConfig::FakePacketJitter_Send_Avg.Set(jc.flAvg);
    GlobalConfig::FakePacketJitter_Send_Max.Set(jc.flMax);
    GlobalConfig::FakePacketJitter_Send_Pct.Set(jc.flPct);
    constexpr int k_nSpaced = 400;
    std::vector<int64> vecSent = SendSpaced(k_nSpaced, int64(jc.flMax) * k_usecMs + 10 * k_usecMs, 0);
    RunFor(int64(jc.flMax) * k_usecMs + 10 * k_usecMs);

    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(Sequence(v), Iota(k_nSpaced));
    int nJittered = 0, nCapped = 0;
    double flSumMs = 0;
    const int64 usecMax = int64(jc.flMax * 1000.0f);
    for (int i = 0; i < k_nSpaced; ++i) {
        int64 usecDelay = v[i].m_usecAt - vecSent[i];
        ASSERT_GE(usecDelay, 0);
        ASSERT_LE(usecDelay, usecMax + k_usecThinkSlack) << i;
        if (usecDelay > 0) {
            ++nJittered;
            flSumMs += double(usecDelay) / 1000.0;
            if (usecDelay >= usecMax)
                ++nCapped;
        }
    }
    // Binomial share within 5 standard deviations.
    double flExpect = k_nSpaced * jc.flPct / 100.0;
    double flSd = std::sqrt(k_nSpaced * (jc.flPct / 100.0) * (1.0 - jc.flPct / 100.0));
    EXPECT_NEAR(nJittered, flExpect, 5 * flSd + 1);
    if (jc.flMax >= 10 * jc.flAvg) {
        // Hardly ever capped: the mean is the configured one (standard error about 0.5 ms).
        EXPECT_NEAR(flSumMs / nJittered, jc.flAvg, 3.0);
    } else {
        // P(exponential > max) = exp(-max / avg).
        double flShare = std::exp(-jc.flMax / jc.flAvg);
        EXPECT_NEAR(double(nCapped) / nJittered, flShare, 0.12);
    }

    size_t nBefore = v.size();
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(Send(k_nSpaced + i));
    RunFor(int64(jc.flMax) * k_usecMs + 300 * k_usecMs);
    v = m_sinkB.Arrivals();
    ASSERT_EQ(v.size(), nBefore + 200);
    for (size_t i = nBefore; i < v.size(); ++i) {
        EXPECT_EQ(v[i].m_nSeq, int(k_nSpaced + (i - nBefore)));
        if (i > nBefore) {
            EXPECT_GE(v[i].m_usecAt, v[i - 1].m_usecAt);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KnlFakeNetJitter,
                         ::testing::Values(JitterCase{10.0f, 100.0f, 75.0f}, JitterCase{10.0f, 5.0f, 100.0f}));

namespace {
struct ReorderCase
{
    int nLagMs;
    float flReorder;
    int nReorderMs;
};
class KnlFakeNetReorder : public KnlFakeNet, public ::testing::WithParamInterface<ReorderCase>
{
};
} // namespace

// Every datagram picked for reordering comes the reorder time later than the in-order schedule;
// the rest keep the schedule, so picked ones are overtaken.
TEST_P(KnlFakeNetReorder, PickedDatagramsComeTheReorderTimeLate)
{
    const ReorderCase &rc = GetParam();
    GlobalConfig::FakePacketLag_Send.Set(rc.nLagMs);
    GlobalConfig::FakePacketReorder_Send.Set(rc.flReorder);
    GlobalConfig::FakePacketReorder_Time.Set(rc.nReorderMs);
    constexpr int k_nCount = 200;
    std::vector<int64> vecSent = SendSpaced(k_nCount, k_usecMs, 200 * k_usecMs);

    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(v.size(), size_t(k_nCount));
    int nLate = 0;
    for (const Arrival &a : v) {
        int64 usecDelay = a.m_usecAt - vecSent[a.m_nSeq];
        int64 usecLag = int64(rc.nLagMs) * k_usecMs;
        bool bLate = usecDelay >= usecLag + int64(rc.nReorderMs) * k_usecMs;
        int64 usecBase = usecLag + (bLate ? int64(rc.nReorderMs) * k_usecMs : 0);
        EXPECT_GE(usecDelay, usecBase) << a.m_nSeq;
        EXPECT_LE(usecDelay, usecBase + k_usecThinkSlack) << a.m_nSeq;
        nLate += bLate;
    }
    if (rc.flReorder >= 100.0f) {
        EXPECT_EQ(nLate, k_nCount);
        EXPECT_EQ(Sequence(v), Iota(k_nCount));
    } else {
        EXPECT_GT(nLate, k_nCount / 4);
        EXPECT_LT(nLate, 3 * k_nCount / 4);
        EXPECT_NE(Sequence(v), Iota(k_nCount));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KnlFakeNetReorder,
                         ::testing::Values(ReorderCase{0, 100.0f, 15}, ReorderCase{50, 100.0f, 15},
                                           ReorderCase{0, 50.0f, 15}));

TEST_F(KnlFakeNet, DuplicatesFollowWithinTheDuplicateTime)
{
    GlobalConfig::FakePacketDup_Send.Set(100.0f);
    constexpr int k_nCount = 100;
    std::vector<int64> vecSent = SendSpaced(k_nCount, 20 * k_usecMs, 50 * k_usecMs);
    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(v.size(), size_t(2 * k_nCount));
    std::vector<std::vector<int64>> vecTimes(k_nCount);
    for (const Arrival &a : v) {
        ASSERT_GE(a.m_nSeq, 0);
        ASSERT_LT(a.m_nSeq, k_nCount);
        vecTimes[a.m_nSeq].push_back(a.m_usecAt);
    }
    int64 usecLatest = 0;
    for (int i = 0; i < k_nCount; ++i) {
        ASSERT_EQ(vecTimes[i].size(), 2u) << i;
        EXPECT_EQ(vecTimes[i][0], vecSent[i]) << "the original leaves at once";
        int64 usecGap = vecTimes[i][1] - vecTimes[i][0];
        EXPECT_GE(usecGap, 1) << i;
        EXPECT_LE(usecGap, 10 * k_usecMs + k_usecThinkSlack) << i;
        usecLatest = std::max(usecLatest, usecGap);
    }
    EXPECT_GT(usecLatest, 5 * k_usecMs) << "copies spread over the duplicate time";
}

TEST_F(KnlFakeNet, LaggingADatagramAbove1300BytesDropsItWithAReport)
{
    GlobalConfig::FakePacketLag_Send.Set(10);
    EXPECT_TRUE(Send(1, 1400));
    EXPECT_TRUE(m_asserts.BSaw("Tried to lag a packet that w as too big!"));
    EXPECT_TRUE(Send(2, 1300));
    RunFor(100 * k_usecMs);
    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_nSeq, 2);
    EXPECT_EQ(v[0].m_cb, 1300);
}

// The lagger sends with the socket's own address form: an IPv4 destination from a dual-stack
// socket goes out as IPv4-mapped IPv6.
TEST_F(KnlFakeNet, LaggedSendFromADualStackSocketReachesAnIPv4Peer)
{
    GlobalConfig::FakePacketLag_Send.Set(5);
    Sink sinkDual;
    char err[1024];
    int nFamilies = k_nAddressFamily_Auto;
    IRawUDPSocket *pDual;
    {
        KelvoNetworkingGlobalLock lock("test");
        pDual = OpenRawUDPSocket(Sink::Callback, &sinkDual, err, nullptr, &nFamilies);
    }
    ASSERT_NE(pDual, nullptr) << err;
    if (nFamilies != k_nAddressFamily_DualStack) {
        KelvoNetworkingGlobalLock lock("test");
        pDual->Close();
        KL_SKIP_UNLESS_MACHINE_HAS("dual-stack", false, "an IPv6 socket that also carries IPv4");
    }
    std::string s = Payload(42, 100);
    int64 usecSent = Now();
    EXPECT_TRUE(pDual->BSendRawPacket(s.data(), 100, m_adrB));
    RunFor(20 * k_usecMs);
    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_nSeq, 42);
    EXPECT_GE(v[0].m_usecAt - usecSent, 5 * k_usecMs);
    KelvoNetworkingGlobalLock lock("test");
    pDual->Close();
}

TEST_F(KnlFakeNet, ClosingASocketReleasesItsLaggedDatagrams)
{
    GlobalConfig::FakePacketLag_Send.Set(20);
    GlobalConfig::FakePacketLag_Recv.Set(20);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Send(i));
    RunFor(25 * k_usecMs); // sent by A's lagger, now waiting in B's receive lagger
    EXPECT_EQ(FakeRecvLagger().CountForTest(), 5);
    for (int i = 5; i < 10; ++i)
        EXPECT_TRUE(Send(i));
    EXPECT_EQ(FakeSendLagger().CountForTest(), 5);
    {
        KelvoNetworkingGlobalLock lock("test");
        m_pA->Close();
        m_pB->Close();
    }
    m_pA = m_pB = nullptr;
    EXPECT_EQ(FakeSendLagger().CountForTest(), 0);
    EXPECT_EQ(FakeRecvLagger().CountForTest(), 0);
    RunFor(100 * k_usecMs);
    EXPECT_EQ(m_sinkB.Count(), 0u);
    EXPECT_FALSE(m_asserts.BSaw("Lagged packet remains in queue"));
}

TEST_F(KnlFakeNet, RandomBoolWithOddsOutsideTheRangeIsReportedAndUsed)
{
    EXPECT_FALSE(RandomBoolWithOdds(0.0f));
    EXPECT_EQ(m_asserts.Count(), 0u);
    EXPECT_TRUE(RandomBoolWithOdds(100.0f));
    EXPECT_FALSE(RandomBoolWithOdds(-5.0f));
    EXPECT_TRUE(m_asserts.BSaw("odds >= 0.0f && odds <= 100.0f"));
    m_asserts.Clear();
    EXPECT_TRUE(RandomBoolWithOdds(150.0f));
    EXPECT_TRUE(m_asserts.BSaw("odds >= 0.0f && odds <= 100.0f"));
}

// ---------------------------------------------------------------------------------------------
// Rate limit, both directions
// ---------------------------------------------------------------------------------------------

namespace {
class KnlFakeNetRateRegressions : public KnlFakeNetRegressions, public ::testing::WithParamInterface<bool>
{
};
} // namespace

// A limit set after the low-level support started bites at once: the bucket starts at its
// burst when the rate changes (it used to start at 2^31 bytes). A datagram passes while the
// bucket is above 0 before it; the bucket refills at the rate up to the burst.
TEST_P(KnlFakeNetRateRegressions, TokenBucketFromTheMomentTheRateIsSet)
{
    const bool bSend = GetParam();
    (bSend ? GlobalConfig::FakeRateLimit_Send_Rate : GlobalConfig::FakeRateLimit_Recv_Rate).Set(10000);
    (bSend ? GlobalConfig::FakeRateLimit_Send_Burst : GlobalConfig::FakeRateLimit_Recv_Burst).Set(16384);
    auto SendBurst = [&](int nFirst, int nCount) {
        for (int i = nFirst; i < nFirst + nCount; ++i)
            EXPECT_TRUE(Send(i, 1000));
        Pump();
        for (int i = 0; i < 5; ++i)
            KelvoNetworkingSockets_Poll(1);
    };
    // 16384 - 16 x 1000 = 384 > 0: the 17th passes and leaves -616.
    SendBurst(0, 20);
    EXPECT_EQ(Sequence(m_sinkB.Arrivals()), Iota(17));
    // 200 ms refill 2000 bytes: 1384, 384, then empty.
    RunFor(200 * k_usecMs);
    SendBurst(100, 3);
    std::vector<int> vecExpect = Iota(17);
    vecExpect.push_back(100);
    vecExpect.push_back(101);
    EXPECT_EQ(Sequence(m_sinkB.Arrivals()), vecExpect);
    // Ten seconds refill only up to the burst.
    RunFor(10 * k_nMillion);
    SendBurst(200, 20);
    EXPECT_EQ(m_sinkB.Count(), 19u + 17u);
    // No rate, no limit.
    (bSend ? GlobalConfig::FakeRateLimit_Send_Rate : GlobalConfig::FakeRateLimit_Recv_Rate).Set(0);
    SendBurst(300, 40);
    EXPECT_EQ(m_sinkB.Count(), 19u + 17u + 40u);
}

INSTANTIATE_TEST_SUITE_P(Directions, KnlFakeNetRateRegressions, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Send" : "Recv"; });

// ---------------------------------------------------------------------------------------------
// Receive side
// ---------------------------------------------------------------------------------------------

TEST_F(KnlFakeNet, ReceiveLagDeliversLaterInOrderWithTheDeliveryTime)
{
    GlobalConfig::FakePacketLag_Recv.Set(50);
    std::vector<int64> vecSent = SendSpaced(20, 2 * k_usecMs, 100 * k_usecMs);
    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(Sequence(v), Iota(20));
    for (int i = 0; i < 20; ++i) {
        EXPECT_GE(v[i].m_usecAt - vecSent[i], 50 * k_usecMs) << i;
        EXPECT_LE(v[i].m_usecAt - vecSent[i], 50 * k_usecMs + k_usecThinkSlack) << i;
        EXPECT_EQ(v[i].m_cb, 100);
        EXPECT_FALSE(v[i].m_bRedelivered);
    }
}

TEST_F(KnlFakeNet, ReceiveLossAndDuplicates)
{
    GlobalConfig::FakePacketLoss_Recv.Set(100.0f);
    SendSpaced(20, k_usecMs, 10 * k_usecMs);
    EXPECT_EQ(m_sinkB.Count(), 0u);
    EXPECT_EQ(GetFakeNetCountersForTest().m_nRecvRead - m_countersBase.m_nRecvRead, 20) << "read, then dropped";

    GlobalConfig::FakePacketLoss_Recv.Set(0.0f);
    GlobalConfig::FakePacketDup_Recv.Set(100.0f);
    GlobalConfig::FakePacketDup_TimeMax.Set(4);
    SendSpaced(20, 10 * k_usecMs, 10 * k_usecMs);
    std::vector<Arrival> v = m_sinkB.Arrivals();
    ASSERT_EQ(v.size(), 40u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(v[2 * i].m_nSeq, i);
        EXPECT_EQ(v[2 * i + 1].m_nSeq, i);
        EXPECT_GE(v[2 * i + 1].m_usecAt - v[2 * i].m_usecAt, 1);
        EXPECT_LE(v[2 * i + 1].m_usecAt - v[2 * i].m_usecAt, 4 * k_usecMs + k_usecThinkSlack);
    }
}

// ---------------------------------------------------------------------------------------------
// Out-of-order correction
// ---------------------------------------------------------------------------------------------

namespace {

struct OutOfOrderCase
{
    const char *pszName;
    std::vector<int> vecArrive;                  // sent back to back, read in one poll
    std::vector<std::pair<int, int>> vecResults; // (sequence number, correction result)
    std::vector<int> vecProcessed;               // the order the transport processes
    int nCorrected;
    bool bLastWaitsWindow; // the last one processed comes at the end of its window
};

class KnlFakeNetOutOfOrder : public KnlFakeNet, public ::testing::WithParamInterface<OutOfOrderCase>
{
};

} // namespace

// The window is 1000 us. A datagram that skips ahead waits; the one it skipped passes with
// result 2 and the held one follows at once; one further ahead than the next keeps it waiting;
// a newer one goes behind it; a held one nothing overtakes comes at the end of its window,
// marked as re-delivered.
TEST_P(KnlFakeNetOutOfOrder, HeldDatagramsFollowTheOnesTheySkipped)
{
    const OutOfOrderCase &oc = GetParam();
    LinkStatsTracker<LinkStatsTrackerEndToEnd> tracker;
    m_sinkB.m_pTracker = &tracker;
    int64 usecStart = Now();
    for (int nSeq : oc.vecArrive)
        EXPECT_TRUE(Send(nSeq));
    Pump();
    RunFor(5 * k_usecMs);

    std::vector<Arrival> v;
    {
        std::lock_guard<std::mutex> l(m_sinkB.m_lock);
        v = m_sinkB.m_vecProcessed;
        EXPECT_EQ(m_sinkB.m_vecResults, oc.vecResults);
    }
    EXPECT_EQ(Sequence(v), oc.vecProcessed);
    EXPECT_EQ(tracker.m_seqPktCounters.m_nOutOfOrderCorrected, oc.nCorrected);
    EXPECT_EQ(tracker.m_pPossibleOutOfOrderPacket, nullptr);
    EXPECT_EQ(FakeRecvLagger().CountForTest(), 0);
    for (const Arrival &a : v) {
        int64 usecAfter = a.m_usecAt - usecStart;
        if (oc.bLastWaitsWindow && a.m_nSeq == oc.vecProcessed.back()) {
            EXPECT_TRUE(a.m_bRedelivered);
            EXPECT_GE(usecAfter, 1000);
            EXPECT_LE(usecAfter, 1000 + k_usecThinkSlack);
        } else {
            EXPECT_EQ(usecAfter, 0) << a.m_nSeq;
        }
    }
    m_sinkB.m_pTracker = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnlFakeNetOutOfOrder,
    ::testing::Values(
        OutOfOrderCase{"Gap_5_7_6", {5, 7, 6}, {{7, 0}, {6, 2}}, {5, 6, 7}, 1, false},
        OutOfOrderCase{"Lone_5_7", {5, 7}, {{7, 0}, {7, 1}}, {5, 7}, 0, true},
        OutOfOrderCase{"FurtherAhead_5_8_6_7", {5, 8, 6, 7}, {{8, 0}, {6, 1}, {7, 2}}, {5, 6, 7, 8}, 1, false},
        OutOfOrderCase{"Newer_5_7_9", {5, 7, 9}, {{7, 0}, {9, 0}, {7, 1}, {9, 1}}, {5, 7, 9}, 0, false},
        OutOfOrderCase{"InOrder_5_6_7", {5, 6, 7}, {}, {5, 6, 7}, 0, false}),
    [](const ::testing::TestParamInfo<OutOfOrderCase> &i) { return std::string(i.param.pszName); });

TEST_F(KnlFakeNet, WithoutAWindowNothingIsHeld)
{
    GlobalConfig::OutOfOrderCorrectionWindowMicroseconds.Set(0);
    LinkStatsTracker<LinkStatsTrackerEndToEnd> tracker;
    m_sinkB.m_pTracker = &tracker;
    for (int nSeq : {5, 7, 6})
        EXPECT_TRUE(Send(nSeq));
    RunFor(5 * k_usecMs);
    {
        std::lock_guard<std::mutex> l(m_sinkB.m_lock);
        EXPECT_EQ(Sequence(m_sinkB.m_vecProcessed), (std::vector<int>{5, 7, 6}));
    }
    m_sinkB.m_pTracker = nullptr;
}

// A datagram above the lagger's 1300 bytes used to be copied into it past its end: it is
// processed at once instead of being held.
TEST_F(KnlFakeNetRegressions, ADatagramAbove1300BytesIsNeverHeld)
{
    LinkStatsTracker<LinkStatsTrackerEndToEnd> tracker;
    m_sinkB.m_pTracker = &tracker;
    EXPECT_TRUE(Send(5));
    EXPECT_TRUE(Send(7, 2000));
    Pump();
    EXPECT_EQ(tracker.m_pPossibleOutOfOrderPacket, nullptr);
    EXPECT_EQ(FakeRecvLagger().CountForTest(), 0);
    // Behind a held one, too large to follow it: processed now, the held one after.
    EXPECT_TRUE(Send(9));
    Pump();
    EXPECT_NE(tracker.m_pPossibleOutOfOrderPacket, nullptr);
    EXPECT_TRUE(Send(10, 2324));
    Pump();
    RunFor(5 * k_usecMs);
    {
        std::lock_guard<std::mutex> l(m_sinkB.m_lock);
        EXPECT_EQ(Sequence(m_sinkB.m_vecProcessed), (std::vector<int>{5, 7, 10, 9}));
        EXPECT_EQ(m_sinkB.m_vecProcessed[1].m_cb, 2000);
    }
    m_sinkB.m_pTracker = nullptr;
}

TEST_F(KnlFakeNet, ADestroyedTrackerReleasesItsHeldDatagram)
{
    {
        LinkStatsTracker<LinkStatsTrackerEndToEnd> tracker;
        m_sinkB.m_pTracker = &tracker;
        EXPECT_TRUE(Send(5));
        EXPECT_TRUE(Send(7));
        Pump();
        EXPECT_NE(tracker.m_pPossibleOutOfOrderPacket, nullptr);
        EXPECT_EQ(FakeRecvLagger().CountForTest(), 1);
        KelvoNetworkingGlobalLock lock("test");
        m_sinkB.m_pTracker = nullptr;
    }
    EXPECT_EQ(FakeRecvLagger().CountForTest(), 0);
    RunFor(5 * k_usecMs);
    // 5 and 7 reached the callback once each; the held copy of 7 never came back.
    EXPECT_EQ(m_sinkB.Count(), 2u);
    std::lock_guard<std::mutex> l(m_sinkB.m_lock);
    EXPECT_EQ(Sequence(m_sinkB.m_vecProcessed), (std::vector<int>{5}));
}

// ---------------------------------------------------------------------------------------------
// Threads: application threads sending with a send condition on, beside the service thread
// ---------------------------------------------------------------------------------------------

// The send-side state (bucket, last lagged time, lagger queue) used to be touched by every
// sending thread without a lock. Four threads send at once with lag, jitter and a rate limit on
// while the service thread runs the lagger: every datagram leaves, once, and what arrives keeps
// each thread's order. (Loopback may drop under load, so arrivals are checked for order, the
// lagger's sends for the count.)
TEST(KnlFakeNetThreadsRegressions, ConcurrentSendersWithSendConditionsOn)
{
    KelvoNetworkingSockets_SetManualPollMode(false);
    InstallTestClockAtNow();
    GlobalConfig::FakePacketLag_Send.Set(2);
    GlobalConfig::FakePacketJitter_Send_Avg.Set(0.2f);
    GlobalConfig::FakePacketJitter_Send_Max.Set(1.0f);
    GlobalConfig::FakeRateLimit_Send_Rate.Set(1000000000);
    constexpr int k_nThreads = 4, k_nPerThread = 250;
    const int64 nSentBase = GetFakeNetCountersForTest().m_nSendToSystem;
    {
        CLowLevelRef ref;
        ASSERT_TRUE(ref.BOK()) << ref.Error();
        ASSERT_TRUE(BServiceThreadRunning());
        Sink sinkA, sinkB;
        KelvoNetworkingIPAddr addr;
        addr.Clear();
        addr.ParseString("127.0.0.1:0");
        char err[1024];
        IRawUDPSocket *pA, *pB;
        {
            KelvoNetworkingGlobalLock lock("test");
            pA = OpenRawUDPSocket(Sink::Callback, &sinkA, err, &addr);
            pB = OpenRawUDPSocket(Sink::Callback, &sinkB, err, &addr);
        }
        ASSERT_TRUE(pA && pB) << err;
        CIPAndPort adrB;
        adrB.BSetFromString("127.0.0.1");
        adrB.SetPort(pB->m_boundAddr.m_port);

        std::atomic<bool> bStop{false};
        // Time moves on the test clock, about as fast as real time, while the threads send.
        std::thread clock([&] {
            while (!bStop.load()) {
                KbaseAdvanceTestClockNanoseconds(200 * 1000);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::vector<std::thread> vecThreads;
        for (int t = 0; t < k_nThreads; ++t)
            vecThreads.emplace_back([&, t] {
                for (int i = 0; i < k_nPerThread; ++i) {
                    std::string s = Payload(t * 100000 + i, 100);
                    EXPECT_TRUE(pA->BSendRawPacket(s.data(), 100, adrB));
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
            });
        for (std::thread &th : vecThreads)
            th.join();
        const int64 nExpect = k_nThreads * k_nPerThread;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (GetFakeNetCountersForTest().m_nSendToSystem - nSentBase < nExpect &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bStop.store(true);
        clock.join();
        EXPECT_EQ(GetFakeNetCountersForTest().m_nSendToSystem - nSentBase, nExpect);
        EXPECT_EQ(FakeSendLagger().CountForTest(), 0);

        std::vector<Arrival> v = sinkB.Arrivals();
        EXPECT_GT(v.size(), size_t(nExpect / 2));
        // Each thread's datagrams arrive in the order it sent them.
        std::vector<int> vecLast(k_nThreads, -1);
        std::vector<int> vecSeen(k_nThreads * k_nPerThread, 0);
        for (const Arrival &a : v) {
            int t = a.m_nSeq / 100000, i = a.m_nSeq % 100000;
            ASSERT_LT(t, k_nThreads);
            ASSERT_LT(i, k_nPerThread);
            EXPECT_EQ(vecSeen[t * k_nPerThread + i]++, 0);
            EXPECT_GT(i, vecLast[t]) << "thread " << t;
            vecLast[t] = i;
        }
        KelvoNetworkingGlobalLock lock("test");
        pA->Close();
        pB->Close();
    }
    ResetFakeConfig();
    KelvoNetworkingSockets_SetManualPollMode(true);
}

// ---------------------------------------------------------------------------------------------
// The library's loss beside iptables' in a network namespace (root only)
// ---------------------------------------------------------------------------------------------

TEST(KnlFakeNetNamespace, LibraryLossBesideIptablesStatisticLoss)
{
    if (getenv("KNL_IN_NETNS") == nullptr) {
        KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                   "iptables' loss applies inside a network namespace of the test's own");
        KL_SKIP_UNLESS_MACHINE_HAS("iptables", testneeds::BMachineHasIptables(), "its statistic match drops the datagrams");
        bool bPassed = false;
        std::string sOut = RunSelfInNewNamespace("--net", "KNL_IN_NETNS=1",
                                                 "KnlFakeNetNamespace.LibraryLossBesideIptablesStatisticLoss", 1, &bPassed);
        EXPECT_TRUE(bPassed) << sOut;
        size_t ofs = sOut.find("loss:");
        if (ofs != std::string::npos)
            printf("%s\n", sOut.substr(ofs, sOut.find('\n', ofs) - ofs).c_str());
        return;
    }
    int nStatus = 0;
    std::string sOut = RunCommandOutput("ip link set lo up 2>&1", &nStatus);
    ASSERT_EQ(nStatus, 0) << sOut;

    KelvoNetworkingSockets_SetManualPollMode(true);
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    Sink sinkA, sinkLib, sinkIpt;
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    addr.ParseString("127.0.0.1:0");
    char err[1024];
    IRawUDPSocket *pA, *pLib, *pIpt;
    {
        KelvoNetworkingGlobalLock lock("test");
        pA = OpenRawUDPSocket(Sink::Callback, &sinkA, err, &addr);
        pLib = OpenRawUDPSocket(Sink::Callback, &sinkLib, err, &addr);
        pIpt = OpenRawUDPSocket(Sink::Callback, &sinkIpt, err, &addr);
    }
    ASSERT_TRUE(pA && pLib && pIpt) << err;
    sOut = RunCommandOutput("iptables -A INPUT -p udp --dport " + std::to_string(pIpt->m_boundAddr.m_port) +
                                " -m statistic --mode random --probability 0.05 -j DROP 2>&1",
                            &nStatus);
    ASSERT_EQ(nStatus, 0) << sOut;

    constexpr int k_nCount = 6000;
    auto Blast = [&](IRawUDPSocket *pTo, bool bLibraryLoss) {
        GlobalConfig::FakePacketLoss_Send.Set(bLibraryLoss ? 5.0f : 0.0f);
        CIPAndPort adr;
        adr.BSetFromString("127.0.0.1");
        adr.SetPort(pTo->m_boundAddr.m_port);
        for (int i = 0; i < k_nCount; ++i) {
            std::string s = Payload(i, 64);
            EXPECT_TRUE(pA->BSendRawPacket(s.data(), 64, adr));
            if (i % 100 == 99)
                for (int j = 0; j < 3; ++j)
                    KelvoNetworkingSockets_Poll(1);
        }
        for (int j = 0; j < 50; ++j)
            KelvoNetworkingSockets_Poll(2);
    };
    Blast(pLib, true);
    Blast(pIpt, false);
    double flLib = 1.0 - double(sinkLib.Count()) / k_nCount;
    double flIpt = 1.0 - double(sinkIpt.Count()) / k_nCount;
    printf("loss: library %.2f %%, iptables %.2f %% of %d datagrams each\n", 100 * flLib, 100 * flIpt, k_nCount);
    // 5 % of 6000: standard deviation 0.28 %.
    EXPECT_NEAR(flLib, 0.05, 0.017);
    EXPECT_NEAR(flIpt, 0.05, 0.017);
    GlobalConfig::FakePacketLoss_Send.ResetToDefault();
    KelvoNetworkingGlobalLock lock("test");
    pA->Close();
    pLib->Close();
    pIpt->Close();
}
