// Link statistics of a connection: the ping tracker and percentile reservoir, the end-to-end
// tracker's activity level, receive times and reply time-outs that the connection's think and
// status read, and the base of a datagram a tracker may hold for out-of-order correction.
// Everything runs under the owning connection's lock; nothing here allocates.
#pragma once

#include <algorithm>
#include <cstring>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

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
    // The largest valid sample; without samples the smoothed value, else 500 after a report.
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

struct LinkStatsTrackerBase;

// A datagram a tracker may hold for out-of-order correction. Derived packets override
// Release (the default deletes the object).
class CPossibleOutOfOrderPacket
{
public:
    CPossibleOutOfOrderPacket() = default;
    virtual void Release() { delete this; }
    virtual ~CPossibleOutOfOrderPacket() { Assert(m_pOwner == nullptr); }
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

// The part of a link statistics tracker that the connection layer reads and writes: activity,
// receive times, the reply time-out, connected-state times, rates and quality fractions.
struct LinkStatsTrackerBase
{
    static constexpr int64 k_usecReplyTimeoutNoPing = 1250000;
    static constexpr int64 k_usecReplyTimeoutMax = 1250000;
    static constexpr int64 k_usecReplyTimeoutPingSlack = 250000;

    ELinkActivityLevel m_eActivityLevel = ELinkActivityLevel::Disconnected;
    int64 m_usecActivityLevelChanged = 0;
    int64 m_usecTimeLastRecv = 0;
    int64 m_usecTimeLastRecvSeq = 0;
    int64 m_usecInFlightReplyTimeout = 0;
    int m_nReplyTimeoutsSinceLastRecv = 0;
    int64 m_usecWhenTimeoutStarted = 0;
    int64 m_usecLastSendPacketExpectingImmediateReply = 0;
    int64 m_usecIntervalStart = 0;
    int64 m_usecLastThinkMark = 0;
    int64 m_usecWhenStartedConnectedState = 0;
    int64 m_usecWhenEndedConnectedState = 0;
    int64 m_usecTimeLastSent = 0;
    int64 m_nPktsSent = 0, m_nBytesSent = 0, m_nPktsRecv = 0, m_nBytesRecv = 0;
    int m_nMaxJitter = -1;
    int m_usecPeakJitter = -1;
    PingTracker m_ping;
    float m_flInPacketsPerSec = 0, m_flInBytesPerSec = 0, m_flOutPacketsPerSec = 0, m_flOutBytesPerSec = 0;
    // Fractions of the last interval (0..1), negative while unknown.
    float m_flInPacketsDroppedPct = -1.0f;
    float m_flInPacketsWeirdSequencePct = -1.0f;
    struct Remote
    {
        float m_flPacketsDroppedPct = -1.0f;
        float m_flPacketsWeirdSequencePct = -1.0f;
    } m_latestRemote;
    CPossibleOutOfOrderPacket *m_pPossibleOutOfOrderPacket = nullptr;

    LinkStatsTrackerBase() { m_ping.Reset(); }
    virtual ~LinkStatsTrackerBase();
    LinkStatsTrackerBase(const LinkStatsTrackerBase &) = delete;
    LinkStatsTrackerBase &operator=(const LinkStatsTrackerBase &) = delete;

    bool IsDisconnected() const { return m_eActivityLevel == ELinkActivityLevel::Disconnected; }
    void SetActivityLevel(ELinkActivityLevel eLevel, int64 usecNow);
    // Closes the current measuring interval.
    void UpdateInterval(int64 usecNow) { m_usecIntervalStart = usecNow; }
    // Records a packet from the peer: receive time and counters; clears the reply time-outs.
    void TrackRecvPacket(int cbPacket, int64 usecNow);
    // A packet asking for a reply went out: arms the reply time-out when none is armed.
    void ArmReplyTimeout(int64 usecNow, bool bImmediate);
    // The statistics reason now due, from a four-entry table; lowers usecNextThink to the next
    // moment something falls due. Null: nothing due.
    const char *GetDueStatsReason(int64 usecNow, const char *const arpszReasons[4], int64 &usecNextThink) const;
    // The peer reported its receive fractions: each kept within 0..1 (garbage is clamped).
    void SetRemoteQuality(float flDroppedPct, float flWeirdPct);
    // 1 - dropped - weird, never below 0; -1 while unknown.
    float LocalQuality() const;
    float RemoteQuality() const;
};

struct LinkStatsTrackerEndToEnd : LinkStatsTrackerBase
{
    void Init(int64 usecNow);
    void MarkThinkTime(int64 usecNow) { m_usecLastThinkMark = usecNow; }
};

} // namespace KelvoNetworkingSocketsLib
