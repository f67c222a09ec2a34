// Link statistics trackers: the ping tracker and percentile reservoir, the statistics records
// handed to callers, the tracker base with its counters, receive window, interval roll-up,
// activity level, statistics schedule and reply time-out, the end-to-end tracker, and the base
// of a datagram a tracker may hold for out-of-order correction, and the conversions of the
// records to and from the statistics messages. The per-packet operations are in
// kelvonetworking_statsutils.h. Everything runs under the owning connection's lock; nothing
// here allocates but the parts of a statistics message being filled.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

class CMsgKelvoDatagramLinkInstantaneousStats;
class CMsgKelvoDatagramLinkLifetimeStats;
class CMsgKelvoDatagramConnectionQuality;

namespace KelvoNetworkingSocketsLib {

// The last three round-trip samples of a link, a smoothed value and a pessimistic estimate.
struct PingTracker
{
    struct Ping
    {
        int m_nPingMS;
        int64 m_usecTimeRecv;
    };
    // Within this time of the last shift a new sample replaces the newest one.
    static constexpr int64 k_usecSampleSlot = 100000;

    Ping m_arPing[3];
    int m_nValidPings;
    int m_nSmoothedPing;
    int64 m_usecTimeLastSentPingRequest;
    int64 m_usecNextSampleSlot;

    void Reset();
    void ReceivedPing(int nPingMS, int64 usecNow);
    // The largest valid sample; without samples the smoothed value. With no ping data at all
    // (a fault of the caller) an assertion fails and the estimate is 500.
    int PessimisticPingEstimate() const;
};

// A bounded random sample (reservoir of 1000) answering percentile queries.
template <typename T> struct PercentileGenerator
{
    static constexpr int k_nMaxSamples = 1000;
    int m_nSamples = 0;
    int m_nSamplesTotal = 0;
    bool m_bNeedSort = false;
    T m_arSamples[k_nMaxSamples];

    void Clear()
    {
        m_nSamples = 0;
        m_nSamplesTotal = 0;
        m_bNeedSort = false;
    }
    // pfnRandomInt(lo, hi) is inclusive at both ends (the library's weak random source).
    void AddSample(T v, int (*pfnRandomInt)(int, int));
    void AddSample(T v);
    // flPct strictly between 0 and 1; 0 after a report when there are no samples.
    T GetPercentile(float flPct);
};

// A weak random number in [nMin, nMax], both ends included; never fails.
int KnlRandomInt(int nMin, int nMax);

template <typename T> void PercentileGenerator<T>::AddSample(T v, int (*pfnRandomInt)(int, int))
{
    if (m_nSamples < k_nMaxSamples) {
        m_arSamples[m_nSamples++] = v;
        m_bNeedSort = true;
    } else {
        int j = pfnRandomInt(0, m_nSamplesTotal);
        if (j < k_nMaxSamples) {
            m_arSamples[j] = v;
            m_bNeedSort = true;
        }
    }
    ++m_nSamplesTotal;
}

template <typename T> void PercentileGenerator<T>::AddSample(T v)
{
    AddSample(v, KnlRandomInt);
}

template <typename T> T PercentileGenerator<T>::GetPercentile(float flPct)
{
    Assert(0 < flPct && flPct < 1.0f);
    if (m_nSamples <= 0) {
        Assert(m_nSamples > 0);
        return T(0);
    }
    if (m_bNeedSort) {
        std::sort(m_arSamples, m_arSamples + m_nSamples);
        m_bNeedSort = false;
    }
    float x = float(m_nSamples - 1) * flPct;
    if (x <= 0.0f)
        return m_arSamples[0];
    int i = int(x);
    if (i >= m_nSamples - 1)
        return m_arSamples[m_nSamples - 1];
    return T(float(m_arSamples[i]) + (x - float(i)) * (float(m_arSamples[i + 1]) - float(m_arSamples[i])));
}

enum class ELinkActivityLevel
{
    Active = 0,
    Idle = 1,
    Disconnected = 2,
};

// Timing of the link statistics (microseconds).
constexpr int64 k_usecLinkStatsMeasureInterval = 5000000;
constexpr int64 k_usecLinkStatsInstantaneousReportInterval = 20000000;
constexpr int64 k_usecLinkStatsInstantaneousReportMaxInterval = 30000000;
constexpr int64 k_usecLinkStatsLifetimeReportInterval = 120000000;
constexpr int64 k_usecLinkStatsLifetimeReportMaxInterval = 140000000;
// One packet of allowance per this much time before instantaneous figures count as changed.
constexpr int64 k_usecLinkStatsInstantaneousAllowancePerPacket = 3000000;
// Packets more than this since the last lifetime report make lifetime figures changed.
constexpr int64 k_nLinkStatsLifetimeChangePackets = 100;
constexpr int64 k_usecLinkStatsMaxReplyTimeout = 1250000;
constexpr int64 k_usecLinkStatsReplyTimeoutPingSlack = 250000;
constexpr int64 k_usecLinkStatsDelayedReplySlack = 200000;
constexpr int64 k_usecLinkStatsImmediateRequestSpacing = 200000;
constexpr int64 k_usecLinkStatsSilenceAckActive = 10000000;
constexpr int64 k_usecLinkStatsSilenceAckIdle = 60000000;
constexpr int64 k_usecLinkStatsPingStaleWarn = 5000000;
constexpr int64 k_usecLinkStatsPingStaleRequest = 7000000;
// Sender and receiver gaps above this give no jitter sample.
constexpr int64 k_usecLinkStatsMaxJitterGap = 249999;
// A forward jump of this many numbers or more restarts the receive window (a lurch).
constexpr int64 k_nLinkStatsLurchGap = 100;
// Out-of-order arrivals contradict the bookkeeping only among the first packets of a link.
constexpr int64 k_nLinkStatsConsistencyCheckPackets = 255;
constexpr float k_flLinkStatsMinQualityInterval = 4.5f;

// Statistics need bits: due statistics go into the next packet, ready ones where there is room.
constexpr int k_nSendStats_Instantaneous_Due = 1;
constexpr int k_nSendStats_Instantaneous_Ready = 2;
constexpr int k_nSendStats_Lifetime_Due = 4;
constexpr int k_nSendStats_Lifetime_Ready = 8;
constexpr int k_nSendStats_Instantaneous = k_nSendStats_Instantaneous_Due | k_nSendStats_Instantaneous_Ready;
constexpr int k_nSendStats_Lifetime = k_nSendStats_Lifetime_Due | k_nSendStats_Lifetime_Ready;
constexpr int k_nSendStats_Due = k_nSendStats_Instantaneous_Due | k_nSendStats_Lifetime_Due;

// Acknowledgement kinds a transport passes to DecideAckRequest (the values of the connection's
// reply requests): 2 asks for an acknowledgement, 3 for an immediate one.
constexpr int k_nLinkStatsAckKind_Ack = 2;
constexpr int k_nLinkStatsAckKind_Immediate = 3;

// One measured quantity: the open interval, the closed ones, and the rate of the last one.
struct IntervalCounter
{
    int64 m_nCurrentInterval = 0;
    int64 m_nAccumulator = 0;
    float m_flRate = 0.0f;

    void Reset()
    {
        m_nCurrentInterval = m_nAccumulator = 0;
        m_flRate = 0.0f;
    }
    int64 Total() const { return m_nCurrentInterval + m_nAccumulator; }
    // Closes the interval: the rate per second over flElapsed seconds.
    void CloseInterval(float flElapsed)
    {
        m_flRate = float(m_nCurrentInterval) / flElapsed;
        m_nAccumulator += m_nCurrentInterval;
        m_nCurrentInterval = 0;
    }
};

// Rates and loss of the last closed interval; -1 marks a missing value.
struct LinkStatsInstantaneous
{
    float m_flOutPacketsPerSec;
    float m_flOutBytesPerSec;
    float m_flInPacketsPerSec;
    float m_flInBytesPerSec;
    int m_nPingMS;
    float m_flPacketsDroppedPct;
    float m_flPacketsWeirdSequenceNumberPct;
    int m_usecMaxJitter;
    int m_nSendRate;
    int m_nPendingBytes;

    void Clear();
};

constexpr int k_nLinkStatsPingHistogramBuckets = 9;
constexpr int k_nLinkStatsQualityHistogramBuckets = 9;
constexpr int k_nLinkStatsJitterHistogramBuckets = 6;

// Totals, histograms and n-tiles over the life of a link; -1 marks a missing n-tile.
struct LinkStatsLifetime
{
    int m_nConnectedSeconds;
    int64 m_nPacketsSent, m_nBytesSent, m_nPacketsRecv, m_nBytesRecv;
    int64 m_nPktsRecvSequenced, m_nPktsRecvDropped, m_nPktsRecvOutOfOrder, m_nPktsRecvOutOfOrderCorrected,
        m_nPktsRecvDuplicate, m_nPktsRecvLurch;
    bool m_bMultipathSendEnabled;
    int64 m_nMultipathRecvSequenced[2], m_nMultipathRecvLater[2];
    int m_nPingHistogram[k_nLinkStatsPingHistogramBuckets];
    int16 m_nPingNtile5th, m_nPingNtile50th, m_nPingNtile75th, m_nPingNtile95th, m_nPingNtile98th;
    int m_nQualityHistogram[k_nLinkStatsQualityHistogramBuckets];
    int16 m_nQualityNtile2nd, m_nQualityNtile5th, m_nQualityNtile25th, m_nQualityNtile50th;
    int m_nJitterHistogram[k_nLinkStatsJitterHistogramBuckets];

    void Clear();
};

// Our figures and the peer's last reported ones with their ages (seconds, -1 never received).
struct LinkStats
{
    LinkStatsInstantaneous m_latest;
    LinkStatsLifetime m_lifetime;
    LinkStatsInstantaneous m_latestRemote;
    float m_flAgeLatestRemote;
    LinkStatsLifetime m_lifetimeRemote;
    float m_flAgeLifetimeRemote;

    void Clear();
};

// Conversions between the statistics records and their messages. A value that is -1 (absent)
// stays out of the message, an absent field reads back as 0 or -1 (see the records); floats go
// into the message truncated toward zero and saturated to 0..UINT32_MAX. Reading a message
// clamps every count to the width of its field (a histogram count to INT32_MAX, an n-tile to
// INT16_MAX), so a peer's large numbers never turn negative. FromMsg of the instantaneous
// record leaves m_nSendRate and m_nPendingBytes as they are (they never travel).
void LinkStatsInstantaneousToMsg(const LinkStatsInstantaneous &s, CMsgKelvoDatagramLinkInstantaneousStats &msg);
void LinkStatsInstantaneousFromMsg(const CMsgKelvoDatagramLinkInstantaneousStats &msg, LinkStatsInstantaneous &s);
void LinkStatsLifetimeToMsg(const LinkStatsLifetime &s, CMsgKelvoDatagramLinkLifetimeStats &msg);
void LinkStatsLifetimeFromMsg(const CMsgKelvoDatagramLinkLifetimeStats &msg, LinkStatsLifetime &s);

// What a packet being built should ask of the peer (DecideAckRequest).
struct LinkStatsAckDecision
{
    bool m_bRequestAck = false;
    bool m_bRequestImmediateAck = false;
    // 0 fresh, 1 getting old (ask when statistics ride along), 2 stale (already asked).
    int m_nPingStaleness = 0;
};

struct LinkStatsTrackerBase;

// A datagram a tracker may hold for out-of-order correction. Derived packets override
// Release (the default deletes the object).
class CPossibleOutOfOrderPacket
{
public:
    CPossibleOutOfOrderPacket() = default;
    virtual void Release() { delete this; }
    virtual ~CPossibleOutOfOrderPacket() { AssertMsg(m_pOwner == nullptr, "m_pOwner == nullptr"); }
    CPossibleOutOfOrderPacket(const CPossibleOutOfOrderPacket &) = delete;
    CPossibleOutOfOrderPacket &operator=(const CPossibleOutOfOrderPacket &) = delete;

    // Links packet and tracker both ways; an existing link on either side is reported and cut.
    void AttachTo(LinkStatsTrackerBase *pTracker);
    // The former owner, or null.
    LinkStatsTrackerBase *Detach();
    void DetachAndRelease()
    {
        Detach();
        Release();
    }

    LinkStatsTrackerBase *m_pOwner = nullptr;
};

// The state of one link's statistics. Only LinkStatsTracker<T> (kelvonetworking_statsutils.h)
// is instantiated; it adds the per-packet operations. The fields are public because the
// transports, the message protocol and the connection read them directly.
struct LinkStatsTrackerBase
{
    // Sequence events of the current interval.
    struct SequenceCounters
    {
        int m_nRecv;
        int m_nDropped;
        int m_nOutOfOrder;
        int m_nOutOfOrderCorrected;
        int m_nLurch;
        int m_nDuplicate;
        int m_usecMaxJitter; // -1 while no jitter sample exists
        void Reset()
        {
            m_nRecv = m_nDropped = m_nOutOfOrder = m_nOutOfOrderCorrected = m_nLurch = m_nDuplicate = 0;
            m_usecMaxJitter = -1;
        }
    };
    struct PacketsAndBytes
    {
        IntervalCounter m_packets;
        IntervalCounter m_bytes;
    };

    uint32 m_nPeerProtocolVersion = 0;
    PingTracker m_ping;
    // Mutable: reading a percentile sorts the reservoir once after a change.
    mutable PercentileGenerator<uint16> m_percentilesPing;
    int m_nPingHistogram[k_nLinkStatsPingHistogramBuckets] = {};
    int64 m_nNextSendSequenceNumber = 1;
    PacketsAndBytes m_sent;
    int64 m_usecTimeLastSent = 0;
    int64 m_nMaxRecvPktNum = 0;
    PacketsAndBytes m_recv;
    int64 m_nInitRecvPktNum = 0;
    int64 m_nRecvInOrder = 0;
    int64 m_arRecentRecvSeqNum[8] = {};
    // Receive window: bit b of word w stands for number (max rounded down to 64) - 64 + 64 w + b.
    uint64 m_recvPktNumberMask[2] = {};
    int64 m_usecTimeLastRecv = 0;
    int64 m_usecTimeLastRecvSeq = 0;
    uint64 m_recvPktNumberMaskByPath[2][2] = {};
    int64 m_nRecvLaterByPath[2] = {};
    int64 m_nRecvSequencedByPath[2] = {};
    bool m_bMultipathSendEnabled = false;
    SequenceCounters m_seqPktCounters = {0, 0, 0, 0, 0, 0, -1};
    float m_flInPacketsDroppedPct = -1.0f;
    float m_flInPacketsWeirdSequencePct = -1.0f;
    int m_usecMaxJitterPreviousInterval = -1;
    int64 m_nPktsRecvSequenced = 0;
    int64 m_nPktsRecvDropped = 0, m_nPktsRecvOutOfOrder = 0, m_nPktsRecvOutOfOrderCorrected = 0,
          m_nPktsRecvDuplicate = 0, m_nPktsRecvLurch = 0;
    mutable PercentileGenerator<uint8> m_percentilesQuality;
    int m_nQualityHistogram[k_nLinkStatsQualityHistogramBuckets] = {};
    int m_nJitterHistogram[k_nLinkStatsJitterHistogramBuckets] = {};
    LinkStatsInstantaneous m_latestRemote;
    int64 m_usecTimeRecvLatestRemote = 0;
    LinkStatsLifetime m_lifetimeRemote;
    int64 m_usecTimeRecvLifetimeRemote = 0;
    int64 m_pktNumInFlight = 0;
    bool m_bInFlightInstantaneous = false, m_bInFlightLifetime = false;
    int64 m_usecIntervalStart = 0;
    int64 m_usecInFlightReplyTimeout = 0;
    int64 m_usecLastSendPacketExpectingImmediateReply = 0;
    int m_nReplyTimeoutsSinceLastRecv = 0;
    int64 m_usecWhenTimeoutStarted = 0;
    ELinkActivityLevel m_eActivityLevel = ELinkActivityLevel::Disconnected;
    int64 m_nRecvSeqAtLastInstantaneousReport = 0, m_nSentAtLastInstantaneousReport = 0;
    int64 m_nRecvSeqAtLastLifetimeReport = 0, m_nSentAtLastLifetimeReport = 0;
    int64 m_usecLastLifetimeReport = 0, m_usecLastInstantaneousReport = 0;
    CPossibleOutOfOrderPacket *m_pPossibleOutOfOrderPacket = nullptr;

    LinkStatsTrackerBase();
    // Releases a held out-of-order packet.
    virtual ~LinkStatsTrackerBase();
    LinkStatsTrackerBase(const LinkStatsTrackerBase &) = delete;
    LinkStatsTrackerBase &operator=(const LinkStatsTrackerBase &) = delete;

    // ---- virtual operations (in slot order) ----
    virtual void GetLifetimeStats(LinkStatsLifetime &s) const;
    // Names the link in diagnostics.
    virtual std::string Describe() const = 0;
    // One held packet was followed by the missing one: counts an out-of-order correction.
    virtual void CountSequenceEvent() { ++m_seqPktCounters.m_nOutOfOrderCorrected; }

    // ---- life ----
    // Every field back to its initial value (level Disconnected); a held out-of-order packet is
    // reported and released. The report bookkeeping stays (SetActivityLevel sets it).
    void Reset();
    // Whether the link is at level Disconnected.
    bool IsDisconnected() const { return m_eActivityLevel == ELinkActivityLevel::Disconnected; }
    // Restarts the receive window at n: n and every lower number count as received.
    void InitMaxRecvPktNum(int64 nPktNum);

    // ---- intervals ----
    // Closes the measuring interval: quality sample, rates, loss fractions, jitter.
    void UpdateInterval(int64 usecNow);
    // Adds the interval's sequence events to the lifetime totals and opens a new interval.
    void StartNextInterval(int64 usecNow);

    // ---- schedule and reply time-outs ----
    // Changes the level and restarts the interval and the statistics schedule; entering or
    // leaving Disconnected drops a pending reply time-out.
    void SetActivityLevel(ELinkActivityLevel eLevel, int64 usecNow);
    // A packet needing a reply went out: arms the reply time-out when none is pending (twice the
    // pessimistic ping plus 250 ms, at most 1.25 s; 200 ms more when the peer may delay).
    void ArmReplyTimeout(int64 usecNow, bool bAllowDelayedReply);
    // The need bits for the packet being built; 0 while statistics are in flight or the link is
    // not Active. May move the report bookkeeping forward when nothing changed.
    int GetStatsSendNeed(int64 usecNow);
    // The reason text (from a table indexed by due bits 1 instantaneous, 2 lifetime) of the
    // statistics due now, or null; lowers usecNextThink to the reply time-out and to when the
    // next statistics fall due.
    const char *GetDueStatsReason(int64 usecNow, const char *const arpszReasons[4], int64 &usecNextThink);
    // Anything new to report; false moves the report bookkeeping to now. Active links only.
    bool BInstantaneousStatsChanged(int64 usecNow);
    bool BLifetimeStatsChanged(int64 usecNow);

    // ---- reading ----
    void GetInstantaneousStats(LinkStatsInstantaneous &s) const;
    // Fills a cleared record: ours, and the peer's last figures with their ages.
    void GetLinkStats(LinkStats &s, int64 usecNow) const;
    // "maxrecv=..., init=..., inorder=..., mask=..,.." followed by the recent numbers, newest first.
    std::string RecvPktNumStateText() const;
    // The peer reported its receive fractions: each kept within 0..1 (garbage is clamped).
    void SetRemoteQuality(float flDroppedPct, float flWeirdPct);
    // 1 - dropped - weird of the last interval (ours, and the peer's last report), each
    // fraction clamped to 0..1 and the result to at least 0; -1 while unknown (no interval
    // measured yet, or no report from the peer).
    float LocalQuality() const;
    float RemoteQuality() const;

    // ---- statistics messages (kelvonetworkingsockets_statsmsg.cpp) ----
    // Our lifetime figures (slot 0) as a message.
    void PopulateLifetimeMessage(CMsgKelvoDatagramLinkLifetimeStats &msg) const;
    // The statistics that needBits asks for (instantaneous for bits 1 and 2, lifetime for 4 and
    // 8) into msg, creating its parts as needed; other parts of msg are left as they are.
    void PopulateStatsMessage(int nNeedBits, CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow) const;
    // The peer's report arrived: the parts it carries replace the peer's last figures, stamped
    // usecNow. Peer numbers too wide for our fields are clamped, never wrapped.
    void RecordPeerStats(const CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow);

protected:
    // Cold paths of the per-packet operations.
    void ReportOutOfOrderWithoutDrops(int64 nPktNum) const;
    void RecordPingSample(int nPingMS, int64 usecNow);
    void AddQualitySample(int nQuality);
    void HandleReplyTimeoutExpiry(int64 usecNow);
};

// The tracker of a connection's end-to-end link.
struct LinkStatsTrackerEndToEnd : LinkStatsTrackerBase
{
    int64 m_usecWhenStartedConnectedState = 0;
    int64 m_usecWhenEndedConnectedState = 0;
    // Largest jitter sample since the application last read the real-time status, -1 none.
    int m_usecPeakJitterSinceStatusQuery = -1;
    // The once-a-second mark of the connection's think.
    int64 m_usecLastThinkMark = 0;

    // Reset, then no peak jitter and no connected-state times.
    void Init(int64 usecNow);
    void MarkThinkTime(int64 usecNow) { m_usecLastThinkMark = usecNow; }
    void GetLifetimeStats(LinkStatsLifetime &s) const override;
    std::string Describe() const override { return "EndToEnd"; }
};

} // namespace KelvoNetworkingSocketsLib
