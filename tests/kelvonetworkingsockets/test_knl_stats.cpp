// Link statistics trackers: wire-number widening and the receive window, drops, lurches,
// duplicates and out-of-order accounting, interval quality, n-tiles, Reset, a long random run
// against a set model; and the statistics schedule, reply time-outs and acknowledgement
// requests, driven by explicit times and, through a connection, by the test clock.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "knl_assertlog.h"
#include "knl_testconnection.h"

using namespace knltest;

namespace {

using Tracker = LinkStatsTracker<LinkStatsTrackerEndToEnd>;

constexpr int64 k_usecT0 = 1000000000; // an arbitrary start, far from 0 ("never")

// A fresh tracker as a connection sets it up: reset, Active from t0.
void StartActive(Tracker &t, int64 usecNow = k_usecT0)
{
    t.Init(usecNow);
    t.SetActivityLevel(ELinkActivityLevel::Active, usecNow);
}

// Receives number n (its wire form) on a path; returns what the check returned.
int64 Receive(Tracker &t, int64 n, int64 usecNow, int idxPath = 0, uint32 usecSenderGap = 0xFFFFFFFFu)
{
    int64 nFull = t.CheckRecvPktNum(uint16(n), idxPath);
    if (nFull > 0) {
        t.CountReceivedPacket(100, usecNow);
        t.RecordRecvPktNum(nFull, usecNow, usecSenderGap, idxPath);
    }
    return nFull;
}

// Starts the window at nMax as if every number up to it had been received in order.
void WindowAt(Tracker &t, int64 nMax)
{
    t.InitMaxRecvPktNum(nMax);
}

class CountedPacket : public CPossibleOutOfOrderPacket
{
public:
    explicit CountedPacket(int *pnReleased) : m_pnReleased(pnReleased) {}
    void Release() override
    {
        ++*m_pnReleased;
        delete this;
    }

private:
    int *m_pnReleased;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Receive window and sequence accounting
// ---------------------------------------------------------------------------------------------

TEST(KnlLinkStats, FirstPacketsAndSendNumbers)
{
    Tracker t;
    StartActive(t);
    EXPECT_EQ(Receive(t, 1, k_usecT0), 1);
    EXPECT_EQ(t.m_nRecvInOrder, 1);
    EXPECT_EQ(t.m_nMaxRecvPktNum, 1);
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 0);
    // Number 0 and below count as received from the start: never accepted.
    EXPECT_EQ(t.CheckRecvPktNum(0, 0), 0);
    EXPECT_EQ(t.CheckRecvPktNum(0xFFFF, 0), 0);
    EXPECT_EQ(t.CountSentSequencedPacket(50, k_usecT0), 1);
    EXPECT_EQ(t.CountSentSequencedPacket(50, k_usecT0 + 5), 2);
    EXPECT_EQ(t.CountSentSequencedPacket(50, k_usecT0 + 9), 3);
    EXPECT_EQ(t.m_nNextSendSequenceNumber, 4);
    EXPECT_EQ(t.m_sent.m_packets.Total(), 3);
    EXPECT_EQ(t.m_sent.m_bytes.Total(), 150);
    EXPECT_EQ(t.m_usecTimeLastSent, k_usecT0 + 9);
}

TEST(KnlLinkStats, WireNumberWidening)
{
    struct Row
    {
        int64 nMax;
        uint16 nWire;
        int idxPath;
        int64 nExpect;
        int nDuplicates, nLaterOnPath1;
    } rows[] = {
        {65535, 0, 0, 65536, 0, 0},
        {70000, uint16(70000 % 65536), 0, 0, 1, 0},     // the maximum itself: a duplicate
        {70000, uint16(70000 % 65536), 1, 0, 0, 1},     // ... or, on the other path, a later arrival
        {0x1FFFF, 0, 0, 0x20000, 0, 0},
        {100000, uint16(100000 + 32767), 0, 100000 + 32767, 0, 0}, // the farthest ahead
        {100000, uint16(100000 - 32768), 0, 0, 0, 0},   // the farthest behind: older than the window
    };
    for (const Row &r : rows) {
        // The maximum arrived on path 0 just before.
        Tracker t;
        StartActive(t);
        WindowAt(t, r.nMax - 1);
        ASSERT_EQ(Receive(t, r.nMax, k_usecT0), r.nMax);
        EXPECT_EQ(t.CheckRecvPktNum(r.nWire, r.idxPath), r.nExpect) << r.nMax << " " << r.nWire;
        EXPECT_EQ(t.m_seqPktCounters.m_nDuplicate, r.nDuplicates) << r.nMax;
        EXPECT_EQ(t.m_nRecvLaterByPath[1], r.nLaterOnPath1) << r.nMax;
        EXPECT_EQ(t.m_nPktsRecvSequenced, 2);
        EXPECT_EQ(t.m_nRecvSequencedByPath[r.idxPath], r.idxPath == 0 ? 2 : 1);
    }
}

TEST(KnlLinkStats, DuplicatesByPath)
{
    Tracker t;
    StartActive(t);
    for (int64 n = 1; n <= 10; ++n)
        ASSERT_EQ(Receive(t, n, k_usecT0 + n), n);
    // Same path twice: a duplicate.
    EXPECT_EQ(t.CheckRecvPktNum(7, 0), 0);
    EXPECT_EQ(t.m_seqPktCounters.m_nDuplicate, 1);
    // First on path 0 then on path 1: one later arrival on path 1, no duplicate; again on
    // path 1: now a duplicate.
    EXPECT_EQ(Receive(t, 11, k_usecT0 + 11, 0), 11);
    EXPECT_EQ(t.CheckRecvPktNum(11, 1), 0);
    EXPECT_EQ(t.m_nRecvLaterByPath[1], 1);
    EXPECT_EQ(t.m_seqPktCounters.m_nDuplicate, 1);
    EXPECT_EQ(t.CheckRecvPktNum(11, 1), 0);
    EXPECT_EQ(t.m_seqPktCounters.m_nDuplicate, 2);
    EXPECT_EQ(t.m_nRecvLaterByPath[0], 0);
}

TEST(KnlLinkStats, LurchForwardAndBackward)
{
    CAssertLog asserts;
    Tracker t;
    StartActive(t);
    for (int64 n = 1; n <= 5; ++n)
        Receive(t, n, k_usecT0 + n);
    // 99 ahead is a gap of 98 drops; 100 ahead from there is a lurch that restarts the window.
    EXPECT_EQ(Receive(t, 104, k_usecT0 + 10), 104);
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 98);
    EXPECT_EQ(t.m_seqPktCounters.m_nLurch, 0);
    EXPECT_EQ(Receive(t, 204, k_usecT0 + 20), 204);
    EXPECT_EQ(t.m_seqPktCounters.m_nLurch, 1);
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 98);
    EXPECT_EQ(t.m_nInitRecvPktNum, 204);
    EXPECT_EQ(t.m_usecTimeLastRecvSeq, k_usecT0 + 20);
    // Every older number now counts as received: late ones inside the window are duplicates,
    // ones older than the window lurches.
    EXPECT_EQ(t.CheckRecvPktNum(150, 0), 0);
    EXPECT_EQ(t.m_seqPktCounters.m_nDuplicate, 1);
    EXPECT_EQ(t.CheckRecvPktNum(120, 0), 0); // window starts at 192 - 64 = 128
    EXPECT_EQ(t.m_seqPktCounters.m_nLurch, 2);
    // The window goes on normally after the restart.
    EXPECT_EQ(Receive(t, 205, k_usecT0 + 21), 205);
    EXPECT_EQ(t.m_nRecvInOrder, 6);
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST(KnlLinkStats, DropsCorrectedByLateArrivalsInTheSameIntervalOnly)
{
    CAssertLog asserts;
    Tracker t;
    StartActive(t);
    Receive(t, 1, k_usecT0 + 1);
    Receive(t, 5, k_usecT0 + 2); // 2, 3, 4 missing
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 3);
    EXPECT_EQ(Receive(t, 3, k_usecT0 + 3), 3);
    EXPECT_EQ(t.m_seqPktCounters.m_nOutOfOrder, 1);
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 2);
    EXPECT_EQ(t.m_nMaxRecvPktNum, 5);
    EXPECT_EQ(t.m_usecTimeLastRecvSeq, k_usecT0 + 2);

    t.UpdateInterval(k_usecT0 + 5000000);
    EXPECT_EQ(t.m_nPktsRecvDropped, 2);
    EXPECT_EQ(t.m_nPktsRecvOutOfOrder, 1);
    // 2 arrives in the next interval: out of order there, the earlier drop stays counted.
    EXPECT_EQ(Receive(t, 2, k_usecT0 + 5000001), 2);
    EXPECT_EQ(t.m_seqPktCounters.m_nOutOfOrder, 1);
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 0);
    LinkStatsLifetime life;
    life.Clear();
    t.GetLifetimeStats(life);
    EXPECT_EQ(life.m_nPktsRecvDropped, 2);
    EXPECT_EQ(life.m_nPktsRecvOutOfOrder, 2);
    EXPECT_EQ(life.m_nPktsRecvSequenced, 4);
    EXPECT_EQ(life.m_nPacketsRecv, 4);
    // A peer new enough for the consistency check never reached it: drops had been counted.
    EXPECT_EQ(asserts.CountWith("No dropped packets"), 0);
}

TEST(KnlLinkStats, OutOfOrderWithoutAnyDropIsReported)
{
    CAssertLog asserts;
    Tracker t;
    StartActive(t);
    t.m_nPeerProtocolVersion = 11;
    Receive(t, 1, k_usecT0);
    Receive(t, 2, k_usecT0 + 1);
    // Forge a hole the drop counting never saw: clear bit 1 and feed 1 again.
    t.m_recvPktNumberMask[1] &= ~(uint64(1) << 1);
    ASSERT_EQ(t.CheckRecvPktNum(1, 0), 1);
    t.RecordRecvPktNum(1, k_usecT0 + 2, 0xFFFFFFFFu, 0);
    EXPECT_EQ(asserts.CountWith("No dropped packets, pkt num 1, dup bit not set?  recvseq=3 inorder=2"), 1);
    EXPECT_EQ(asserts.CountWith("EndToEnd"), 1);
    EXPECT_EQ(t.m_seqPktCounters.m_nOutOfOrder, 1);
}

TEST(KnlLinkStats, JitterSamplesAndPeak)
{
    Tracker t;
    StartActive(t);
    Receive(t, 1, k_usecT0);
    Receive(t, 2, k_usecT0 + 10000, 0, 7000);  // jitter 3000
    Receive(t, 3, k_usecT0 + 20000, 0, 10500); // jitter 500
    Receive(t, 4, k_usecT0 + 30000, 0, 250000); // no sender time: no sample
    Receive(t, 5, k_usecT0 + 300000, 0, 0);    // receive gap above 249,999: no sample
    EXPECT_EQ(t.m_seqPktCounters.m_usecMaxJitter, 3000);
    EXPECT_EQ(t.m_usecPeakJitterSinceStatusQuery, 3000);
    EXPECT_EQ(t.m_nJitterHistogram[0], 1);
    EXPECT_EQ(t.m_nJitterHistogram[2], 1);
    t.UpdateInterval(k_usecT0 + 5000000);
    EXPECT_EQ(t.m_usecMaxJitterPreviousInterval, 3000);
    EXPECT_EQ(t.m_seqPktCounters.m_usecMaxJitter, -1);
}

TEST(KnlLinkStats, IntervalQuality)
{
    const int64 usec5s = 5000000;
    struct Row
    {
        const char *pszName;
        int nInOrder;        // numbers 1..n received
        int nDuplicates;     // then the last one again
        int nSent;
        int nReplyTimeouts;
        int64 usecElapsed;
        int nQuality; // -1: no sample
        int nBucket;
    } rows[] = {
        {"six with one duplicate", 5, 1, 0, 0, usec5s, 83, 5},
        {"six clean", 6, 0, 0, 0, usec5s, 100, 0},
        {"dead", 0, 0, 6, 2, usec5s, 0, 8},
        {"dead needs two time-outs", 0, 0, 6, 1, usec5s, -1, -1},
        {"dead needs more sent than seconds", 0, 0, 5, 2, usec5s, -1, -1},
        {"five packets", 5, 0, 0, 0, usec5s, -1, -1},
        {"short interval", 6, 0, 0, 0, 4400000, -1, -1},
    };
    for (const Row &r : rows) {
        Tracker t;
        StartActive(t);
        for (int n = 1; n <= r.nInOrder; ++n)
            Receive(t, n, k_usecT0 + n);
        for (int i = 0; i < r.nDuplicates; ++i)
            t.CheckRecvPktNum(uint16(r.nInOrder), 0);
        for (int i = 0; i < r.nSent; ++i)
            t.CountSentSequencedPacket(100, k_usecT0 + i);
        t.m_nReplyTimeoutsSinceLastRecv = r.nReplyTimeouts;
        t.UpdateInterval(k_usecT0 + r.usecElapsed);
        EXPECT_EQ(t.m_percentilesQuality.m_nSamples, r.nQuality < 0 ? 0 : 1) << r.pszName;
        if (r.nQuality >= 0) {
            EXPECT_EQ(t.m_percentilesQuality.m_arSamples[0], r.nQuality) << r.pszName;
            EXPECT_EQ(t.m_nQualityHistogram[r.nBucket], 1) << r.pszName;
        }
        // Rates and fractions are computed whatever the length.
        const float flSeconds = float(r.usecElapsed) * 1e-6f;
        EXPECT_FLOAT_EQ(t.m_recv.m_packets.m_flRate, float(r.nInOrder) / flSeconds) << r.pszName;
        EXPECT_FLOAT_EQ(t.m_sent.m_packets.m_flRate, float(r.nSent) / flSeconds) << r.pszName;
        if (r.nInOrder + r.nDuplicates > 0) {
            EXPECT_FLOAT_EQ(t.m_flInPacketsDroppedPct, 0.0f) << r.pszName;
            EXPECT_FLOAT_EQ(t.m_flInPacketsWeirdSequencePct,
                            float(r.nDuplicates) / float(r.nInOrder + r.nDuplicates))
                << r.pszName;
        } else {
            EXPECT_EQ(t.m_flInPacketsDroppedPct, -1.0f) << r.pszName;
        }
        EXPECT_EQ(t.m_usecIntervalStart, k_usecT0 + r.usecElapsed);
        EXPECT_EQ(t.m_seqPktCounters.m_nRecv, 0);
    }
}

TEST(KnlLinkStats, QualityCutsAtTheEnds)
{
    // 99 (never 98 rounded up to perfect), 1 at the bottom (never 0 unless dead).
    Tracker t;
    StartActive(t);
    for (int n = 1; n <= 200; ++n)
        Receive(t, n, k_usecT0 + n);
    t.CheckRecvPktNum(200, 0); // one duplicate in 201: 99.5 -> 99
    t.UpdateInterval(k_usecT0 + 5000000);
    ASSERT_EQ(t.m_percentilesQuality.m_nSamples, 1);
    EXPECT_EQ(t.m_percentilesQuality.m_arSamples[0], 99);
    EXPECT_EQ(t.m_nQualityHistogram[1], 1);

    Tracker u;
    StartActive(u);
    Receive(u, 1, k_usecT0);
    for (int i = 0; i < 6; ++i)
        u.CheckRecvPktNum(1, 0); // 7 received, 6 weird: (1 * 100) / 7 = 14
    Receive(u, 99, k_usecT0 + 1); // 97 dropped: (8 - 6) * 100 / 105 = 1
    u.UpdateInterval(k_usecT0 + 5000000);
    ASSERT_EQ(u.m_percentilesQuality.m_nSamples, 1);
    EXPECT_EQ(u.m_percentilesQuality.m_arSamples[0], 1);
    EXPECT_EQ(u.m_nQualityHistogram[7], 1);
}

TEST(KnlLinkStats, NtileThresholds)
{
    struct Row
    {
        int nPingSamples;
        bool b5th, b50th, b75th, b95th, b98th;
    } pingRows[] = {
        {1, false, false, false, false, false}, {2, false, true, false, false, false},
        {3, false, true, false, false, false},  {4, false, true, true, false, false},
        {19, false, true, true, false, false},  {20, true, true, true, true, false},
        {49, true, true, true, true, false},    {50, true, true, true, true, true},
    };
    for (const Row &r : pingRows) {
        Tracker t;
        StartActive(t);
        for (int i = 0; i < r.nPingSamples; ++i)
            t.RecordPing(10 + i, k_usecT0 + i * 200000);
        LinkStatsLifetime s;
        s.Clear();
        t.GetLifetimeStats(s);
        EXPECT_EQ(s.m_nPingNtile5th >= 0, r.b5th) << r.nPingSamples;
        EXPECT_EQ(s.m_nPingNtile50th >= 0, r.b50th) << r.nPingSamples;
        EXPECT_EQ(s.m_nPingNtile75th >= 0, r.b75th) << r.nPingSamples;
        EXPECT_EQ(s.m_nPingNtile95th >= 0, r.b95th) << r.nPingSamples;
        EXPECT_EQ(s.m_nPingNtile98th >= 0, r.b98th) << r.nPingSamples;
        if (r.b50th) {
            EXPECT_EQ(s.m_nPingNtile50th, int16(t.m_percentilesPing.GetPercentile(0.5f)));
        }
    }
    struct QRow
    {
        int nSamples;
        bool b2nd, b5th, b25th, b50th;
    } qualityRows[] = {
        {1, false, false, false, false}, {2, false, false, false, true}, {4, false, false, true, true},
        {20, false, true, true, true},   {49, false, true, true, true},  {50, true, true, true, true},
    };
    for (const QRow &r : qualityRows) {
        Tracker t;
        StartActive(t);
        for (int i = 0; i < r.nSamples; ++i)
            t.m_percentilesQuality.AddSample(uint8(50 + i));
        LinkStatsLifetime s;
        s.Clear();
        t.GetLifetimeStats(s);
        EXPECT_EQ(s.m_nQualityNtile2nd >= 0, r.b2nd) << r.nSamples;
        EXPECT_EQ(s.m_nQualityNtile5th >= 0, r.b5th) << r.nSamples;
        EXPECT_EQ(s.m_nQualityNtile25th >= 0, r.b25th) << r.nSamples;
        EXPECT_EQ(s.m_nQualityNtile50th >= 0, r.b50th) << r.nSamples;
    }
}

TEST(KnlLinkStats, PingRecordsHistogramAndCappedSample)
{
    Tracker t;
    StartActive(t);
    const int arPings[] = {25, 26, 150, 151, 300, 301, 70000};
    const int arBuckets[] = {0, 1, 5, 6, 7, 8, 8};
    for (int i = 0; i < 7; ++i)
        t.RecordPing(arPings[i], k_usecT0 + i * 200000);
    int arExpect[9] = {};
    for (int b : arBuckets)
        ++arExpect[b];
    for (int b = 0; b < 9; ++b)
        EXPECT_EQ(t.m_nPingHistogram[b], arExpect[b]) << b;
    EXPECT_EQ(t.m_percentilesPing.m_arSamples[6], 65535);
    EXPECT_EQ(t.m_ping.m_arPing[0].m_nPingMS, 70000);
}

TEST(KnlLinkStats, ConnectedSecondsAndLinkStats)
{
    Tracker t;
    StartActive(t);
    LinkStatsLifetime s;
    s.Clear();
    t.GetLifetimeStats(s);
    EXPECT_EQ(s.m_nConnectedSeconds, 0);
    t.m_usecWhenStartedConnectedState = k_usecT0;
    t.m_usecWhenEndedConnectedState = k_usecT0 + 2499999;
    t.GetLifetimeStats(s);
    EXPECT_EQ(s.m_nConnectedSeconds, 2);
    t.m_usecWhenEndedConnectedState = k_usecT0 + 100000;
    t.GetLifetimeStats(s);
    EXPECT_EQ(s.m_nConnectedSeconds, 1);

    LinkStats ls;
    ls.Clear();
    t.GetLinkStats(ls, k_usecT0);
    EXPECT_EQ(ls.m_flAgeLatestRemote, -1.0f);
    EXPECT_EQ(ls.m_latestRemote.m_nPingMS, -1);
    t.m_latestRemote.m_nPingMS = 33;
    t.m_usecTimeRecvLatestRemote = k_usecT0;
    t.GetLinkStats(ls, k_usecT0 + 1500000);
    EXPECT_EQ(ls.m_latestRemote.m_nPingMS, 33);
    EXPECT_FLOAT_EQ(ls.m_flAgeLatestRemote, 1.5f);
    EXPECT_EQ(ls.m_flAgeLifetimeRemote, -1.0f);
    EXPECT_EQ(ls.m_lifetime.m_nConnectedSeconds, 1);
}

TEST(KnlLinkStats, StateTextNewestFirst)
{
    Tracker t;
    StartActive(t);
    EXPECT_EQ(t.RecvPktNumStateText(), "maxrecv=0, init=0, inorder=0, mask=ffffffffffffffff,1");
    for (int64 n = 1; n <= 10; ++n)
        Receive(t, n, k_usecT0 + n);
    EXPECT_EQ(t.RecvPktNumStateText(), "maxrecv=10, init=0, inorder=10, mask=ffffffffffffffff,7ff | 10,9,8,7,6,5,4,3");
}

TEST(KnlLinkStats, ResetReleasesAHeldPacket)
{
    CAssertLog asserts;
    int nReleased = 0;
    Tracker t;
    StartActive(t);
    Receive(t, 1, k_usecT0);
    t.RecordPing(20, k_usecT0);
    auto *p = new CountedPacket(&nReleased);
    p->AttachTo(&t);
    ASSERT_EQ(t.m_pPossibleOutOfOrderPacket, p);
    t.Reset();
    EXPECT_EQ(nReleased, 1);
    EXPECT_EQ(t.m_pPossibleOutOfOrderPacket, nullptr);
    EXPECT_EQ(asserts.CountWith("false"), 1);
    EXPECT_EQ(t.m_eActivityLevel, ELinkActivityLevel::Disconnected);
    EXPECT_EQ(t.m_nMaxRecvPktNum, 0);
    EXPECT_EQ(t.m_nPktsRecvSequenced, 0);
    EXPECT_EQ(t.m_ping.m_nSmoothedPing, -1);
    EXPECT_EQ(t.m_percentilesPing.m_nSamples, 0);
    EXPECT_EQ(t.m_nNextSendSequenceNumber, 1);
    EXPECT_EQ(t.m_seqPktCounters.m_usecMaxJitter, -1);

    // A destroyed tracker releases its packet too, without a report.
    {
        Tracker u;
        (new CountedPacket(&nReleased))->AttachTo(&u);
    }
    EXPECT_EQ(nReleased, 2);
    // Out-of-order corrections are counted through the tracker the packet is attached to.
    auto *q = new CountedPacket(&nReleased);
    q->AttachTo(&t);
    q->m_pOwner->CountSequenceEvent();
    EXPECT_EQ(t.m_seqPktCounters.m_nOutOfOrderCorrected, 1);
    q->DetachAndRelease();
    EXPECT_EQ(nReleased, 3);
    EXPECT_EQ(asserts.CountWith("false"), 1);
}

// A million numbers with loss, reordering, duplicates, second-path copies and forward jumps,
// checked packet by packet against a set of what was received.
TEST(KnlLinkStats, MillionNumbersAgainstASetModel)
{
    CAssertLog asserts;
    Tracker t;
    StartActive(t);

    struct Model
    {
        int64 nMax = 0;
        int64 nFloor = 0; // every number up to here counts as received (window restarts)
        std::set<int64> received[2]; // above the floor, per path; overall = union
        int64 nDup = 0, nLater = 0, nLurch = 0, nDropped = 0, nOoo = 0, nInOrder = 0;

        int64 WindowStart() const { return (nMax & ~int64(63)) - 64; }
        bool Has(int64 n, int p) const { return n <= nFloor || received[p].count(n); }
        // What the tracker must return for n on path p, and the counts it must make.
        int64 Check(int64 n, int p)
        {
            if (n > nMax)
                return n;
            if (n < WindowStart()) {
                ++nLurch;
                return 0;
            }
            if (Has(n, 0) || Has(n, 1)) {
                if (Has(n, p)) {
                    ++nDup;
                } else {
                    received[p].insert(n);
                    ++nLater;
                }
                return 0;
            }
            return n;
        }
        void Record(int64 n, int p, int64 nDroppedThisInterval)
        {
            const int64 gap = n - nMax;
            if (gap >= 100) {
                ++nLurch;
                nFloor = nMax = n;
                received[0].clear();
                received[1].clear();
                return;
            }
            received[p].insert(n);
            if (gap == 1) {
                ++nInOrder;
                nMax = n;
            } else if (gap > 1) {
                nDropped += gap - 1;
                nMax = n;
            } else {
                ++nOoo;
                if (nDroppedThisInterval > 0)
                    --nDropped;
            }
            // Numbers that fell out of the window can never be looked at again.
            for (auto &s : received)
                while (!s.empty() && *s.begin() < WindowStart())
                    s.erase(s.begin());
        }
    } model;

    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<int64> pending; // sent numbers waiting to be delivered, in an order shuffled a little
    int64 nNextSend = 1;
    int64 usecNow = k_usecT0;
    int nChecked = 0;
    constexpr int k_nPackets = 1000000;
    while (nChecked < k_nPackets) {
        // The sender: mostly the next number; now and then a jump forward (a lurch or a burst
        // of loss), 5 % lost outright.
        const double r = u(rng);
        if (r < 0.0005)
            nNextSend += 100 + int64(u(rng) * 200);
        else if (r < 0.002)
            nNextSend += 2 + int64(u(rng) * 90);
        const int64 n = nNextSend++;
        if (u(rng) >= 0.05)
            pending.push_back(n);
        if (u(rng) < 0.02)
            pending.push_back(n); // duplicated on the way
        // Reordering: swap with one of the last few still pending.
        if (pending.size() >= 2 && u(rng) < 0.1) {
            size_t k = pending.size() - 1 - size_t(u(rng) * double(std::min<size_t>(pending.size() - 1, 40)));
            std::swap(pending.back(), pending[k]);
        }
        while (pending.size() > 48 || (!pending.empty() && u(rng) < 0.5)) {
            const int64 m = pending.front();
            pending.erase(pending.begin());
            const int p = u(rng) < 0.1 ? 1 : 0;
            usecNow += 100;
            const int64 nExpect = model.Check(m, p);
            const int64 nGot = t.CheckRecvPktNum(uint16(m), p);
            ASSERT_EQ(nGot, nExpect) << "packet " << m << " path " << p << " after " << nChecked << ": "
                                     << t.RecvPktNumStateText();
            if (nGot > 0) {
                t.CountReceivedPacket(100, usecNow);
                const int64 nDroppedNow = t.m_seqPktCounters.m_nDropped;
                t.RecordRecvPktNum(nGot, usecNow, 100, p);
                model.Record(nGot, p, nDroppedNow);
                ASSERT_EQ(t.m_nMaxRecvPktNum, model.nMax);
            }
            if (++nChecked % 50000 == 0)
                t.UpdateInterval(usecNow);
        }
    }
    LinkStatsLifetime s;
    s.Clear();
    t.GetLifetimeStats(s);
    EXPECT_EQ(s.m_nPktsRecvSequenced, nChecked);
    EXPECT_EQ(s.m_nPktsRecvDuplicate, model.nDup);
    EXPECT_EQ(s.m_nMultipathRecvLater[0] + s.m_nMultipathRecvLater[1], model.nLater);
    EXPECT_EQ(s.m_nPktsRecvLurch, model.nLurch);
    EXPECT_EQ(s.m_nPktsRecvOutOfOrder, model.nOoo);
    EXPECT_EQ(s.m_nPktsRecvDropped, model.nDropped);
    EXPECT_EQ(t.m_nRecvInOrder, model.nInOrder);
    EXPECT_GT(model.nDup, 1000);
    EXPECT_GT(model.nLater, 100);
    EXPECT_GT(model.nOoo, 1000);
    EXPECT_GT(model.nLurch, 100);
    EXPECT_EQ(asserts.Count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Schedule, reply time-outs and acknowledgement requests
// ---------------------------------------------------------------------------------------------

namespace {

const char *const s_arpszReasons[4] = {nullptr, "E2EInstantaneousStats", "E2ELifetimeStats", "E2EAllStats"};

// Three ping samples whose largest (the pessimistic estimate) is nPessimistic.
void PingsUpTo(Tracker &t, int nPessimistic, int64 usecNow)
{
    t.RecordPing(nPessimistic / 2, usecNow - 400000);
    t.RecordPing(nPessimistic / 2, usecNow - 200000);
    t.RecordPing(nPessimistic, usecNow);
}

void SendPackets(Tracker &t, int n, int64 usecNow)
{
    for (int i = 0; i < n; ++i)
        t.CountSentSequencedPacket(100, usecNow);
}

} // namespace

TEST(KnlLinkStatsSchedule, ReplyTimeoutArming)
{
    struct Row
    {
        int nPessimisticPing; // 0: no sample
        bool bAllowDelayedReply;
        int64 usecExpect;
    } rows[] = {
        {0, false, 1250000}, {0, true, 1450000}, {200, false, 650000},
        {200, true, 850000}, {600, false, 1250000},
    };
    for (const Row &r : rows) {
        Tracker t;
        StartActive(t);
        const int64 usecNow = k_usecT0 + 1000000;
        if (r.nPessimisticPing)
            PingsUpTo(t, r.nPessimisticPing, usecNow);
        t.ArmReplyTimeout(usecNow, r.bAllowDelayedReply);
        EXPECT_EQ(t.m_usecInFlightReplyTimeout - usecNow, r.usecExpect) << r.nPessimisticPing;
        EXPECT_EQ(t.m_usecLastSendPacketExpectingImmediateReply, r.bAllowDelayedReply ? 0 : usecNow);
    }
    // Armed: a second call keeps the time-out; without delayed replies it notes the request.
    Tracker t;
    StartActive(t);
    t.ArmReplyTimeout(k_usecT0, true);
    t.ArmReplyTimeout(k_usecT0 + 500, true);
    EXPECT_EQ(t.m_usecInFlightReplyTimeout, k_usecT0 + 1450000);
    EXPECT_EQ(t.m_usecLastSendPacketExpectingImmediateReply, 0);
    t.ArmReplyTimeout(k_usecT0 + 700, false);
    EXPECT_EQ(t.m_usecInFlightReplyTimeout, k_usecT0 + 1450000);
    EXPECT_EQ(t.m_usecLastSendPacketExpectingImmediateReply, k_usecT0 + 700);
    // The acknowledged packet's request time is what the next ping sample is measured from.
    t.TrackSentPacketExpectingReply(k_usecT0 + 900, true);
    EXPECT_EQ(t.m_ping.m_usecTimeLastSentPingRequest, k_usecT0 + 900);
    // Anything received clears it; changing to Disconnected too.
    t.CountReceivedPacket(10, k_usecT0 + 1000);
    EXPECT_EQ(t.m_usecInFlightReplyTimeout, 0);
    t.ArmReplyTimeout(k_usecT0 + 2000, true);
    t.SetActivityLevel(ELinkActivityLevel::Idle, k_usecT0 + 2001);
    EXPECT_NE(t.m_usecInFlightReplyTimeout, 0);
    t.SetActivityLevel(ELinkActivityLevel::Disconnected, k_usecT0 + 2002);
    EXPECT_EQ(t.m_usecInFlightReplyTimeout, 0);
}

TEST(KnlLinkStatsSchedule, SendNeedOverTime)
{
    CAssertLog asserts;
    const int64 s = 1000000;
    {
        Tracker t;
        StartActive(t);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0), 0);
        SendPackets(t, 9, k_usecT0 + s); // more than one per 3 s of 25 s
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 25 * s), k_nSendStats_Instantaneous_Ready);
        SendPackets(t, 2, k_usecT0 + 26 * s); // 11: more than one per 3 s of 31 s
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 31 * s), k_nSendStats_Instantaneous_Due);
    }
    {
        // Eight packets in 25 s are nothing new: the report time moves to now.
        Tracker t;
        StartActive(t);
        SendPackets(t, 8, k_usecT0 + s);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 25 * s), 0);
        EXPECT_EQ(t.m_usecLastInstantaneousReport, k_usecT0 + 25 * s);
        EXPECT_EQ(t.m_nSentAtLastInstantaneousReport, 8);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 31 * s), 0); // 6 s since the move
    }
    {
        Tracker t;
        StartActive(t);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 25 * s), 0);
        EXPECT_EQ(t.m_usecLastInstantaneousReport, k_usecT0 + 25 * s);
    }
    {
        // Lifetime: ready after 120 s with more than 100 packets, due after 140 s.
        Tracker t;
        StartActive(t);
        SendPackets(t, 101, k_usecT0 + s);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 130 * s) & k_nSendStats_Lifetime, k_nSendStats_Lifetime_Ready);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 141 * s) & k_nSendStats_Lifetime, k_nSendStats_Lifetime_Due);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 141 * s), k_nSendStats_Lifetime_Due | k_nSendStats_Instantaneous_Due);
        // 100 packets are not enough.
        Tracker u;
        StartActive(u);
        SendPackets(u, 100, k_usecT0 + s);
        EXPECT_EQ(u.GetStatsSendNeed(k_usecT0 + 141 * s) & k_nSendStats_Lifetime, 0);
        EXPECT_EQ(u.m_usecLastLifetimeReport, k_usecT0 + 141 * s);
    }
    {
        // Only an Active link reports.
        Tracker t;
        StartActive(t);
        t.SetActivityLevel(ELinkActivityLevel::Idle, k_usecT0);
        SendPackets(t, 500, k_usecT0 + s);
        EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 200 * s), 0);
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST(KnlLinkStatsSchedule, StatsInFlight)
{
    const int64 s = 1000000;
    Tracker t;
    StartActive(t);
    SendPackets(t, 300, k_usecT0 + s);
    int64 usecNext = INT64_MAX;
    EXPECT_STREQ(t.GetDueStatsReason(k_usecT0 + 31 * s, s_arpszReasons, usecNext), "E2EInstantaneousStats");
    const int nNeed = t.GetStatsSendNeed(k_usecT0 + 31 * s);
    ASSERT_EQ(nNeed, k_nSendStats_Instantaneous_Due); // lifetime figures wait 120 s
    t.CountSentSequencedPacket(100, k_usecT0 + 31 * s);
    t.MarkStatsInFlight(true, true, k_usecT0 + 31 * s, true);
    EXPECT_EQ(t.m_pktNumInFlight, 301);
    EXPECT_EQ(t.m_usecInFlightReplyTimeout, k_usecT0 + 31 * s + 1450000);

    // In flight: nothing is due even 200 s later, but the think time still comes down to the
    // reply time-out.
    usecNext = INT64_MAX;
    EXPECT_EQ(t.GetDueStatsReason(k_usecT0 + 200 * s, s_arpszReasons, usecNext), nullptr);
    EXPECT_EQ(usecNext, k_usecT0 + 31 * s + 1450000);
    EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 200 * s), 0);

    // Lost: due again at once. Acknowledged: the report times move to the acknowledgement.
    t.StatsInFlightLost();
    EXPECT_EQ(t.GetStatsSendNeed(k_usecT0 + 200 * s), k_nSendStats_Instantaneous_Due | k_nSendStats_Lifetime_Due);
    usecNext = INT64_MAX;
    EXPECT_STREQ(t.GetDueStatsReason(k_usecT0 + 200 * s, s_arpszReasons, usecNext), "E2EAllStats");
    t.CountSentSequencedPacket(100, k_usecT0 + 200 * s);
    t.MarkStatsInFlight(true, true, k_usecT0 + 200 * s, true);
    t.StatsInFlightAcked(k_usecT0 + 201 * s);
    EXPECT_EQ(t.m_pktNumInFlight, 0);
    EXPECT_EQ(t.m_usecLastInstantaneousReport, k_usecT0 + 201 * s);
    EXPECT_EQ(t.m_usecLastLifetimeReport, k_usecT0 + 201 * s);
    EXPECT_EQ(t.m_nSentAtLastLifetimeReport, 302);
    usecNext = INT64_MAX;
    EXPECT_EQ(t.GetDueStatsReason(k_usecT0 + 202 * s, s_arpszReasons, usecNext), nullptr);
    EXPECT_EQ(usecNext, k_usecT0 + 31 * s + 1450000); // the reply time-out is still armed
    t.CountReceivedPacket(10, k_usecT0 + 202 * s);
    usecNext = INT64_MAX;
    t.GetDueStatsReason(k_usecT0 + 202 * s, s_arpszReasons, usecNext);
    EXPECT_EQ(usecNext, k_usecT0 + 231 * s); // the next instantaneous report
}

TEST(KnlLinkStatsSchedule, ReplyTimeoutExpiriesAndDeadInterval)
{
    Tracker t;
    StartActive(t);
    const int64 usecFirst = k_usecT0 + 1250000;
    t.ArmReplyTimeout(k_usecT0, false);
    t.Think(usecFirst - 1);
    EXPECT_EQ(t.m_nReplyTimeoutsSinceLastRecv, 0);
    t.Think(usecFirst);
    EXPECT_EQ(t.m_nReplyTimeoutsSinceLastRecv, 1);
    EXPECT_EQ(t.m_usecInFlightReplyTimeout, 0);
    EXPECT_EQ(t.m_usecWhenTimeoutStarted, usecFirst);
    t.ArmReplyTimeout(usecFirst + 100, false);
    t.Think(usecFirst + 100 + 1250000);
    EXPECT_EQ(t.m_nReplyTimeoutsSinceLastRecv, 2);
    EXPECT_EQ(t.m_usecWhenTimeoutStarted, usecFirst);
    // The interval heard nothing and sent more packets than seconds: a dead sample.
    SendPackets(t, 6, k_usecT0 + 2000000);
    t.Think(k_usecT0 + 5000000);
    ASSERT_EQ(t.m_percentilesQuality.m_nSamples, 1);
    EXPECT_EQ(t.m_percentilesQuality.m_arSamples[0], 0);
    EXPECT_EQ(t.m_nQualityHistogram[8], 1);
    EXPECT_EQ(t.m_usecIntervalStart, k_usecT0 + 5000000);
    // A packet from the peer clears the count.
    t.CountReceivedPacket(10, k_usecT0 + 5000001);
    EXPECT_EQ(t.m_nReplyTimeoutsSinceLastRecv, 0);
    EXPECT_EQ(t.m_usecWhenTimeoutStarted, 0);

    // Idle: time-outs run, intervals do not; Disconnected: nothing.
    Tracker u;
    StartActive(u);
    u.SetActivityLevel(ELinkActivityLevel::Idle, k_usecT0);
    u.ArmReplyTimeout(k_usecT0, false);
    u.Think(k_usecT0 + 6000000);
    EXPECT_EQ(u.m_nReplyTimeoutsSinceLastRecv, 1);
    EXPECT_EQ(u.m_usecIntervalStart, k_usecT0);
    u.SetActivityLevel(ELinkActivityLevel::Disconnected, k_usecT0 + 6000000);
    u.m_usecInFlightReplyTimeout = k_usecT0 + 6000001;
    u.Think(k_usecT0 + 20000000);
    EXPECT_EQ(u.m_nReplyTimeoutsSinceLastRecv, 1);
    EXPECT_EQ(u.m_usecIntervalStart, k_usecT0 + 6000000);
}

TEST(KnlLinkStatsSchedule, AckRequests)
{
    const int64 s = 1000000;
    // Reply time-outs counted: an immediate request at most every 200 ms.
    {
        Tracker t;
        StartActive(t);
        t.CountReceivedPacket(10, k_usecT0);
        t.RecordPing(20, k_usecT0);
        t.m_nReplyTimeoutsSinceLastRecv = 1;
        t.m_usecLastSendPacketExpectingImmediateReply = k_usecT0;
        LinkStatsAckDecision d = t.DecideAckRequest(k_usecT0 + 150000, 0);
        EXPECT_FALSE(d.m_bRequestImmediateAck);
        EXPECT_FALSE(d.m_bRequestAck);
        d = t.DecideAckRequest(k_usecT0 + 250000, 0);
        EXPECT_TRUE(d.m_bRequestImmediateAck);
        EXPECT_TRUE(d.m_bRequestAck);
        // What the caller asks for.
        d = t.DecideAckRequest(k_usecT0 + 150000, k_nLinkStatsAckKind_Immediate);
        EXPECT_TRUE(d.m_bRequestImmediateAck);
        d = t.DecideAckRequest(k_usecT0 + 150000, k_nLinkStatsAckKind_Ack);
        EXPECT_TRUE(d.m_bRequestAck);
        EXPECT_FALSE(d.m_bRequestImmediateAck);
    }
    // Ping staleness of an Active link.
    {
        Tracker t;
        StartActive(t);
        t.CountReceivedPacket(10, k_usecT0);
        t.RecordPing(20, k_usecT0);
        EXPECT_EQ(t.DecideAckRequest(k_usecT0 + 4 * s, 0).m_nPingStaleness, 0);
        LinkStatsAckDecision d = t.DecideAckRequest(k_usecT0 + 6 * s, 0);
        EXPECT_EQ(d.m_nPingStaleness, 1);
        EXPECT_FALSE(d.m_bRequestAck);
        d = t.DecideAckRequest(k_usecT0 + 8 * s, 0);
        EXPECT_EQ(d.m_nPingStaleness, 2);
        EXPECT_TRUE(d.m_bRequestAck);
        // A request sent since counts as fresh as a sample.
        t.TrackSentPacketExpectingReply(k_usecT0 + 7 * s, true);
        EXPECT_EQ(t.DecideAckRequest(k_usecT0 + 8 * s, 0).m_nPingStaleness, 0);
    }
    // A silent peer with a reply pending: Active asks after 10 s, Idle after 60 s.
    struct Row
    {
        ELinkActivityLevel eLevel;
        int64 usecSilence;
        bool bAck;
    } rows[] = {
        {ELinkActivityLevel::Idle, 30 * s, false},  {ELinkActivityLevel::Idle, 61 * s, true},
        {ELinkActivityLevel::Active, 9 * s, false}, {ELinkActivityLevel::Active, 10 * s, true},
        {ELinkActivityLevel::Disconnected, 100 * s, false},
    };
    for (const Row &r : rows) {
        Tracker t;
        StartActive(t);
        t.SetActivityLevel(r.eLevel, k_usecT0);
        t.CountReceivedPacket(10, k_usecT0);
        const int64 usecNow = k_usecT0 + r.usecSilence;
        t.RecordPing(20, usecNow); // fresh ping: staleness plays no part
        t.ArmReplyTimeout(usecNow - 1000, true);
        EXPECT_EQ(t.DecideAckRequest(usecNow, 0).m_bRequestAck, r.bAck) << int(r.eLevel) << " " << r.usecSilence;
    }
}

// Through a connection on the test clock: the connection's think sends the statistics when
// they fall due and leaves them in flight until the peer acknowledges them.
TEST(KnlLinkStatsSchedule, ConnectionSendsDueStatistics)
{
    InstallTestClockAtNow();
    KelvoNetworkingSockets_SetManualPollMode(true);
    CAssertLog asserts;
    CTestNetworkingUtils utils;
    auto *pSockets = new CTestSockets(&utils);
    char errMsg[1024] = {};
    ASSERT_TRUE(pSockets->BInitLowLevelAndRegister(errMsg)) << errMsg;
    HKelvoNetConnection h = CreateTestConnection(pSockets, false);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    WithConnection(h, [](CTestConnection &c) { c.PeerAccepted(GetLocalTimestampUsec()); });

    // The peer sends a sequenced packet every 500 ms (and so keeps the link alive) for 32 s.
    int64 nPeer = 0;
    for (int i = 0; i < 64; ++i) {
        AdvanceTestClockAndPoll(500000);
        WithConnection(h, [&](CTestConnection &c) {
            const int64 usecNow = GetLocalTimestampUsec();
            const int64 n = c.m_statsEndToEnd.CheckRecvPktNum(uint16(++nPeer), 0);
            c.m_statsEndToEnd.CountReceivedPacket(100, usecNow);
            c.m_statsEndToEnd.RecordRecvPktNum(n, usecNow, 500000, 0);
        });
    }
    int nStats = 0;
    int64 nInFlight = 0;
    WithConnection(h, [&](CTestConnection &c) {
        nStats = c.m_pTestTransport->CountCalls("stats", "E2EInstantaneousStats");
        nInFlight = c.m_statsEndToEnd.m_pktNumInFlight;
        // Intervals of about 5 s were rolled up (each closes at the first think after 5 s):
        // the rate of the last one, a quality sample for each.
        EXPECT_NEAR(c.m_statsEndToEnd.m_recv.m_packets.m_flRate, 2.0f, 0.25f);
        EXPECT_GE(c.m_statsEndToEnd.m_percentilesQuality.m_nSamples, 5);
        EXPECT_LE(c.m_statsEndToEnd.m_percentilesQuality.m_nSamples, 6);
        EXPECT_EQ(c.m_statsEndToEnd.m_nQualityHistogram[0], c.m_statsEndToEnd.m_percentilesQuality.m_nSamples);
        c.m_statsEndToEnd.StatsInFlightAcked(GetLocalTimestampUsec());
    });
    EXPECT_EQ(nStats, 1);
    EXPECT_GT(nInFlight, 0);
    EXPECT_EQ(asserts.CountWith("Stats sending didn't clear"), 0);
    pSockets->Destroy();
}
