// The out-of-line operations of the link statistics trackers: ping tracker, the out-of-order
// packet link, reset and window restart, interval roll-up and quality samples, lifetime
// figures, the statistics schedule and reply time-outs, and the diagnostic texts.
#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"

#include <cinttypes>
#include <cstdio>

#include "kbase/randomstream.h"

namespace KelvoNetworkingSocketsLib {

int KnlRandomInt(int nMin, int nMax)
{
    return RandomInt(nMin, nMax);
}

void PingTracker::Reset()
{
    std::memset(m_arPing, 0, sizeof(m_arPing));
    m_nValidPings = 0;
    m_nSmoothedPing = -1;
    m_usecTimeLastSentPingRequest = 0;
    m_usecNextSampleSlot = 0;
}

void PingTracker::ReceivedPing(int nPingMS, int64 usecNow)
{
    Assert(nPingMS >= 0);
    if (usecNow >= m_usecNextSampleSlot || m_nValidPings < 3) {
        m_arPing[2] = m_arPing[1];
        m_arPing[1] = m_arPing[0];
        m_arPing[0] = Ping{nPingMS, usecNow};
        m_usecNextSampleSlot = usecNow + k_usecSampleSlot;
    } else if (nPingMS >= m_arPing[0].m_nPingMS) {
        m_arPing[0].m_usecTimeRecv = usecNow;
        return;
    } else {
        m_arPing[0] = Ping{nPingMS, usecNow};
    }
    switch (m_nValidPings) {
    case 0:
        m_nValidPings = 1;
        m_nSmoothedPing = nPingMS;
        m_usecNextSampleSlot = 0;
        return;
    case 1:
        m_nValidPings = 2;
        m_nSmoothedPing = std::min(m_arPing[0].m_nPingMS, m_arPing[1].m_nPingMS);
        m_usecNextSampleSlot = 0;
        return;
    case 2:
        m_nValidPings = 3;
        break;
    case 3:
        break;
    default:
        AssertMsg(false, "Unexpected valid ping count %d", m_nValidPings);
        m_nValidPings = 3;
        break;
    }
    int a = m_arPing[0].m_nPingMS, b = m_arPing[1].m_nPingMS, c = m_arPing[2].m_nPingMS;
    m_nSmoothedPing = (a + b + c - std::max(a, std::max(b, c))) >> 1;
}

int PingTracker::PessimisticPingEstimate() const
{
    if (m_nValidPings > 0) {
        int n = m_arPing[0].m_nPingMS;
        for (int i = 1; i < m_nValidPings && i < 3; ++i)
            n = std::max(n, m_arPing[i].m_nPingMS);
        return n;
    }
    if (m_nSmoothedPing >= 0)
        return m_nSmoothedPing;
    AssertMsg(false, "Tried to make a pessimistic ping estimate without any ping data at all!");
    return 500;
}

void CPossibleOutOfOrderPacket::AttachTo(LinkStatsTrackerBase *pTracker)
{
    if (m_pOwner || pTracker->m_pPossibleOutOfOrderPacket) {
        AssertMsg(false, "false");
        Detach();
        if (pTracker->m_pPossibleOutOfOrderPacket)
            pTracker->m_pPossibleOutOfOrderPacket->Detach();
    }
    m_pOwner = pTracker;
    pTracker->m_pPossibleOutOfOrderPacket = this;
}

LinkStatsTrackerBase *CPossibleOutOfOrderPacket::Detach()
{
    LinkStatsTrackerBase *pOwner = m_pOwner;
    if (pOwner) {
        AssertMsg(pOwner->m_pPossibleOutOfOrderPacket == this, "m_pOwner->m_pPossibleOutOfOrderPacket == this");
        pOwner->m_pPossibleOutOfOrderPacket = nullptr;
        m_pOwner = nullptr;
    }
    return pOwner;
}

void LinkStatsInstantaneous::Clear()
{
    m_flOutPacketsPerSec = m_flOutBytesPerSec = m_flInPacketsPerSec = m_flInBytesPerSec = 0.0f;
    m_nPingMS = -1;
    m_flPacketsDroppedPct = m_flPacketsWeirdSequenceNumberPct = -1.0f;
    m_usecMaxJitter = -1;
    m_nSendRate = -1;
    m_nPendingBytes = 0;
}

void LinkStatsLifetime::Clear()
{
    std::memset(this, 0, sizeof(*this));
    m_nConnectedSeconds = -1;
    m_nPingNtile5th = m_nPingNtile50th = m_nPingNtile75th = m_nPingNtile95th = m_nPingNtile98th = -1;
    m_nQualityNtile2nd = m_nQualityNtile5th = m_nQualityNtile25th = m_nQualityNtile50th = -1;
}

void LinkStats::Clear()
{
    m_latest.Clear();
    m_lifetime.Clear();
    m_latestRemote.Clear();
    m_flAgeLatestRemote = -1.0f;
    m_lifetimeRemote.Clear();
    m_flAgeLifetimeRemote = -1.0f;
}

LinkStatsTrackerBase::LinkStatsTrackerBase()
{
    m_ping.Reset();
    m_latestRemote.Clear();
    m_lifetimeRemote.Clear();
    InitMaxRecvPktNum(0);
}

LinkStatsTrackerBase::~LinkStatsTrackerBase()
{
    if (m_pPossibleOutOfOrderPacket)
        m_pPossibleOutOfOrderPacket->DetachAndRelease();
    AssertMsg(m_pPossibleOutOfOrderPacket == nullptr, "m_pPossibleOutOfOrderPacket == nullptr");
}

void LinkStatsTrackerBase::Reset()
{
    m_nPeerProtocolVersion = 0;
    m_ping.Reset();
    m_percentilesPing.Clear();
    m_percentilesQuality.Clear();
    std::memset(m_nPingHistogram, 0, sizeof(m_nPingHistogram));
    std::memset(m_nQualityHistogram, 0, sizeof(m_nQualityHistogram));
    std::memset(m_nJitterHistogram, 0, sizeof(m_nJitterHistogram));
    m_nNextSendSequenceNumber = 1;
    m_sent.m_packets.Reset();
    m_sent.m_bytes.Reset();
    m_recv.m_packets.Reset();
    m_recv.m_bytes.Reset();
    m_usecTimeLastSent = 0;
    InitMaxRecvPktNum(0);
    m_nRecvInOrder = 0;
    std::memset(m_arRecentRecvSeqNum, 0, sizeof(m_arRecentRecvSeqNum));
    m_nRecvLaterByPath[0] = m_nRecvLaterByPath[1] = 0;
    m_nRecvSequencedByPath[0] = m_nRecvSequencedByPath[1] = 0;
    m_bMultipathSendEnabled = false;
    m_seqPktCounters.Reset();
    m_flInPacketsDroppedPct = m_flInPacketsWeirdSequencePct = -1.0f;
    m_usecMaxJitterPreviousInterval = -1;
    m_nPktsRecvSequenced = 0;
    m_nPktsRecvDropped = m_nPktsRecvOutOfOrder = m_nPktsRecvOutOfOrderCorrected = 0;
    m_nPktsRecvDuplicate = m_nPktsRecvLurch = 0;
    m_usecTimeLastRecv = m_usecTimeLastRecvSeq = 0;
    m_latestRemote.Clear();
    m_usecTimeRecvLatestRemote = 0;
    m_lifetimeRemote.Clear();
    m_usecTimeRecvLifetimeRemote = 0;
    m_pktNumInFlight = 0;
    m_bInFlightInstantaneous = m_bInFlightLifetime = false;
    m_usecIntervalStart = m_usecInFlightReplyTimeout = 0;
    m_usecLastSendPacketExpectingImmediateReply = m_usecWhenTimeoutStarted = 0;
    m_nReplyTimeoutsSinceLastRecv = 0;
    m_eActivityLevel = ELinkActivityLevel::Disconnected;
    if (m_pPossibleOutOfOrderPacket) {
        AssertMsg(false, "false");
        m_pPossibleOutOfOrderPacket->DetachAndRelease();
    }
    AssertMsg(m_pPossibleOutOfOrderPacket == nullptr, "m_pPossibleOutOfOrderPacket == nullptr");
}

void LinkStatsTrackerBase::InitMaxRecvPktNum(int64 nPktNum)
{
    if (nPktNum < 0) {
        AssertMsg(false, "nPktNum >= 0");
        nPktNum = 0;
    }
    m_nMaxRecvPktNum = m_nInitRecvPktNum = nPktNum;
    const int nBit = int(nPktNum & 63);
    const uint64 upper = nBit == 63 ? ~uint64(0) : (uint64(1) << (nBit + 1)) - 1;
    m_recvPktNumberMask[0] = ~uint64(0);
    m_recvPktNumberMask[1] = upper;
    for (auto &path : m_recvPktNumberMaskByPath) {
        path[0] = ~uint64(0);
        path[1] = upper;
    }
}

// Quality histogram bucket of a sample: 100, 99, 97-98, 95-96, 90-94, 75-89, 50-74, 1-49, 0.
static int QualityBucket(int q)
{
    static const int s_arLowerBounds[] = {100, 99, 97, 95, 90, 75, 50, 1};
    for (int i = 0; i < 8; ++i)
        if (q >= s_arLowerBounds[i])
            return i;
    return 8;
}

void LinkStatsTrackerBase::AddQualitySample(int nQuality)
{
    m_percentilesQuality.AddSample(uint8(nQuality));
    ++m_nQualityHistogram[QualityBucket(nQuality)];
}

void LinkStatsTrackerBase::UpdateInterval(int64 usecNow)
{
    const float flElapsed = std::max(float(double(usecNow - m_usecIntervalStart) * 1e-6), 0.001f);
    const int64 nRecv = m_seqPktCounters.m_nRecv;
    const int64 nDropped = m_seqPktCounters.m_nDropped;
    const int64 nWeird =
        int64(m_seqPktCounters.m_nOutOfOrder) + m_seqPktCounters.m_nDuplicate + m_seqPktCounters.m_nLurch;

    if (flElapsed > k_flLinkStatsMinQualityInterval) {
        if (nRecv > 5) {
            int64 q = 100;
            if (nDropped + nWeird != 0) {
                q = (nRecv - nWeird) * 100 / (nRecv + nDropped);
                if (q > 98)
                    q = 99;
                else if (q <= 1)
                    q = 1;
            }
            AddQualitySample(int(q));
        } else if (m_recv.m_packets.m_nCurrentInterval == 0 &&
                   m_sent.m_packets.m_nCurrentInterval > int64(flElapsed) && m_nReplyTimeoutsSinceLastRecv > 1) {
            AddQualitySample(0);
        }
    }

    m_sent.m_packets.CloseInterval(flElapsed);
    m_sent.m_bytes.CloseInterval(flElapsed);
    m_recv.m_packets.CloseInterval(flElapsed);
    m_recv.m_bytes.CloseInterval(flElapsed);

    AssertMsg(nWeird <= nRecv, "nWeirdSequenceCurrentInterval <= m_seqPktCounters.m_nRecv");
    if (nRecv > 0) {
        m_flInPacketsDroppedPct = float(double(nDropped) / double(nRecv + nDropped));
        m_flInPacketsWeirdSequencePct = float(double(nWeird) / double(nRecv + nDropped));
    } else {
        m_flInPacketsDroppedPct = m_flInPacketsWeirdSequencePct = -1.0f;
    }
    m_usecMaxJitterPreviousInterval = m_seqPktCounters.m_usecMaxJitter;
    StartNextInterval(usecNow);
}

void LinkStatsTrackerBase::StartNextInterval(int64 usecNow)
{
    m_nPktsRecvDropped += m_seqPktCounters.m_nDropped;
    m_nPktsRecvOutOfOrder += m_seqPktCounters.m_nOutOfOrder;
    m_nPktsRecvOutOfOrderCorrected += m_seqPktCounters.m_nOutOfOrderCorrected;
    m_nPktsRecvDuplicate += m_seqPktCounters.m_nDuplicate;
    m_nPktsRecvLurch += m_seqPktCounters.m_nLurch;
    m_seqPktCounters.Reset();
    m_usecIntervalStart = usecNow;
}

// Ping histogram bucket: at most 25, 50, 75, 100, 125, 150, 200, 300 ms, and above.
static int PingBucket(int nPingMS)
{
    static const int s_arUpperBounds[] = {25, 50, 75, 100, 125, 150, 200, 300};
    for (int i = 0; i < 8; ++i)
        if (nPingMS <= s_arUpperBounds[i])
            return i;
    return 8;
}

void LinkStatsTrackerBase::RecordPingSample(int nPingMS, int64 usecNow)
{
    m_ping.ReceivedPing(nPingMS, usecNow);
    m_percentilesPing.AddSample(uint16(std::clamp(nPingMS, 0, 65535)));
    ++m_nPingHistogram[PingBucket(nPingMS)];
}

void LinkStatsTrackerBase::HandleReplyTimeoutExpiry(int64 usecNow)
{
    m_usecInFlightReplyTimeout = 0;
    if (m_usecWhenTimeoutStarted == 0) {
        AssertMsg(m_nReplyTimeoutsSinceLastRecv == 0, "pThis->m_nReplyTimeoutsSinceLastRecv == 0");
        m_usecWhenTimeoutStarted = usecNow;
    }
    ++m_nReplyTimeoutsSinceLastRecv;
}

void LinkStatsTrackerBase::ReportOutOfOrderWithoutDrops(int64 nPktNum) const
{
    AssertMsg(false,
              "No dropped packets, pkt num %lld, dup bit not set?  recvseq=%lld inorder=%lld, dup=%lld, lurch=%lld, "
              "ooo=%lld, %s.  (%s)",
              (long long)nPktNum, (long long)m_nPktsRecvSequenced, (long long)m_nRecvInOrder,
              (long long)(m_nPktsRecvDuplicate + m_seqPktCounters.m_nDuplicate),
              (long long)(m_nPktsRecvLurch + m_seqPktCounters.m_nLurch),
              (long long)(m_nPktsRecvOutOfOrder + m_seqPktCounters.m_nOutOfOrder), RecvPktNumStateText().c_str(),
              Describe().c_str());
}

std::string LinkStatsTrackerBase::RecvPktNumStateText() const
{
    char sz[256];
    int cch = std::snprintf(sz, sizeof(sz), "maxrecv=%lld, init=%lld, inorder=%lld, mask=%llx,%llx",
                            (long long)m_nMaxRecvPktNum, (long long)m_nInitRecvPktNum, (long long)m_nRecvInOrder,
                            (unsigned long long)m_recvPktNumberMask[0], (unsigned long long)m_recvPktNumberMask[1]);
    std::string s(sz, size_t(std::max(cch, 0)));
    const int64 nRecent = std::min<int64>(m_nPktsRecvSequenced, 8);
    for (int64 i = 0; i < nRecent; ++i) {
        const int64 idx = (m_nPktsRecvSequenced - 1 - i) & 7;
        std::snprintf(sz, sizeof(sz), "%s%lld", i == 0 ? " | " : ",", (long long)m_arRecentRecvSeqNum[idx]);
        s += sz;
    }
    return s;
}

// Percentile p of a generator as a signed 16-bit n-tile, or -1 below nMinSamples samples.
template <typename TSample> static int16 Ntile(PercentileGenerator<TSample> &gen, float flPct, int nMinSamples)
{
    return gen.m_nSamples >= nMinSamples ? int16(gen.GetPercentile(flPct)) : int16(-1);
}

void LinkStatsTrackerBase::GetLifetimeStats(LinkStatsLifetime &s) const
{
    s.m_nPacketsSent = m_sent.m_packets.Total();
    s.m_nBytesSent = m_sent.m_bytes.Total();
    s.m_nPacketsRecv = m_recv.m_packets.Total();
    s.m_nBytesRecv = m_recv.m_bytes.Total();
    s.m_nPktsRecvSequenced = m_nPktsRecvSequenced;
    s.m_nPktsRecvDropped = m_nPktsRecvDropped + m_seqPktCounters.m_nDropped;
    s.m_nPktsRecvOutOfOrder = m_nPktsRecvOutOfOrder + m_seqPktCounters.m_nOutOfOrder;
    s.m_nPktsRecvOutOfOrderCorrected = m_nPktsRecvOutOfOrderCorrected + m_seqPktCounters.m_nOutOfOrderCorrected;
    s.m_nPktsRecvDuplicate = m_nPktsRecvDuplicate + m_seqPktCounters.m_nDuplicate;
    s.m_nPktsRecvLurch = m_nPktsRecvLurch + m_seqPktCounters.m_nLurch;
    s.m_bMultipathSendEnabled = m_bMultipathSendEnabled;
    for (int i = 0; i < 2; ++i) {
        s.m_nMultipathRecvSequenced[i] = m_nRecvSequencedByPath[i];
        s.m_nMultipathRecvLater[i] = m_nRecvLaterByPath[i];
    }
    std::memcpy(s.m_nPingHistogram, m_nPingHistogram, sizeof(s.m_nPingHistogram));
    std::memcpy(s.m_nQualityHistogram, m_nQualityHistogram, sizeof(s.m_nQualityHistogram));
    std::memcpy(s.m_nJitterHistogram, m_nJitterHistogram, sizeof(s.m_nJitterHistogram));

    auto &ping = m_percentilesPing;
    s.m_nPingNtile5th = Ntile(ping, 0.05f, 20);
    s.m_nPingNtile50th = Ntile(ping, 0.50f, 2);
    s.m_nPingNtile75th = Ntile(ping, 0.75f, 4);
    s.m_nPingNtile95th = Ntile(ping, 0.95f, 20);
    s.m_nPingNtile98th = Ntile(ping, 0.98f, 50);
    auto &quality = m_percentilesQuality;
    s.m_nQualityNtile50th = Ntile(quality, 0.50f, 2);
    s.m_nQualityNtile25th = Ntile(quality, 0.25f, 4);
    s.m_nQualityNtile5th = Ntile(quality, 0.05f, 20);
    s.m_nQualityNtile2nd = Ntile(quality, 0.02f, 50);
}

void LinkStatsTrackerBase::GetInstantaneousStats(LinkStatsInstantaneous &s) const
{
    s.m_flOutPacketsPerSec = m_sent.m_packets.m_flRate;
    s.m_flOutBytesPerSec = m_sent.m_bytes.m_flRate;
    s.m_flInPacketsPerSec = m_recv.m_packets.m_flRate;
    s.m_flInBytesPerSec = m_recv.m_bytes.m_flRate;
    s.m_nPingMS = m_ping.m_nSmoothedPing;
    s.m_flPacketsDroppedPct = m_flInPacketsDroppedPct;
    s.m_flPacketsWeirdSequenceNumberPct = m_flInPacketsWeirdSequencePct;
    s.m_usecMaxJitter = m_usecMaxJitterPreviousInterval;
}

// The peer's last figures and their age in seconds; cleared and -1 when none arrived.
template <typename TStats>
static void CopyRemoteStats(const TStats &remote, int64 usecWhenReceived, int64 usecNow, TStats &out, float &flAge)
{
    if (usecWhenReceived != 0) {
        out = remote;
        flAge = float(double(usecNow - usecWhenReceived) * 1e-6);
    } else {
        out.Clear();
        flAge = -1.0f;
    }
}

void LinkStatsTrackerBase::GetLinkStats(LinkStats &s, int64 usecNow) const
{
    GetInstantaneousStats(s.m_latest);
    GetLifetimeStats(s.m_lifetime);
    CopyRemoteStats(m_latestRemote, m_usecTimeRecvLatestRemote, usecNow, s.m_latestRemote, s.m_flAgeLatestRemote);
    CopyRemoteStats(m_lifetimeRemote, m_usecTimeRecvLifetimeRemote, usecNow, s.m_lifetimeRemote,
                    s.m_flAgeLifetimeRemote);
}

void LinkStatsTrackerBase::SetActivityLevel(ELinkActivityLevel eLevel, int64 usecNow)
{
    if (eLevel == ELinkActivityLevel::Disconnected || m_eActivityLevel == ELinkActivityLevel::Disconnected)
        m_usecInFlightReplyTimeout = 0;
    m_eActivityLevel = eLevel;
    m_pktNumInFlight = 0;
    m_bInFlightInstantaneous = m_bInFlightLifetime = false;
    m_usecLastInstantaneousReport = m_usecLastLifetimeReport = usecNow;
    m_nRecvSeqAtLastInstantaneousReport = m_nRecvSeqAtLastLifetimeReport = m_nPktsRecvSequenced;
    m_nSentAtLastInstantaneousReport = m_nSentAtLastLifetimeReport = m_sent.m_packets.Total();
    StartNextInterval(usecNow);
}

void LinkStatsTrackerBase::ArmReplyTimeout(int64 usecNow, bool bAllowDelayedReply)
{
    if (m_usecInFlightReplyTimeout != 0) {
        if (!bAllowDelayedReply)
            m_usecLastSendPacketExpectingImmediateReply = usecNow;
        return;
    }
    int64 usecTimeout = k_usecLinkStatsMaxReplyTimeout;
    if (m_ping.m_nSmoothedPing >= 0)
        usecTimeout = std::min(int64(m_ping.PessimisticPingEstimate()) * 2000 + k_usecLinkStatsReplyTimeoutPingSlack,
                               k_usecLinkStatsMaxReplyTimeout);
    if (bAllowDelayedReply) {
        m_usecInFlightReplyTimeout = usecNow + usecTimeout + k_usecLinkStatsDelayedReplySlack;
    } else {
        m_usecInFlightReplyTimeout = usecNow + usecTimeout;
        m_usecLastSendPacketExpectingImmediateReply = usecNow;
    }
}

bool LinkStatsTrackerBase::BInstantaneousStatsChanged(int64 usecNow)
{
    AssertMsg(m_eActivityLevel == ELinkActivityLevel::Active, "m_eActivityLevel == ELinkActivityLevel::Active");
    const int64 usecElapsed = usecNow - m_usecLastInstantaneousReport;
    AssertMsg(usecElapsed >= k_usecLinkStatsInstantaneousReportInterval,
              "usecElapsed >= k_usecLinkStatsInstantaneousReportInterval");
    const int64 nAllowance = usecElapsed / k_usecLinkStatsInstantaneousAllowancePerPacket;
    const int64 nSent = m_sent.m_packets.Total();
    if (m_nPktsRecvSequenced > m_nRecvSeqAtLastInstantaneousReport + nAllowance ||
        nSent > m_nSentAtLastInstantaneousReport + nAllowance)
        return true;
    m_usecLastInstantaneousReport = usecNow;
    m_nRecvSeqAtLastInstantaneousReport = m_nPktsRecvSequenced;
    m_nSentAtLastInstantaneousReport = nSent;
    return false;
}

bool LinkStatsTrackerBase::BLifetimeStatsChanged(int64 usecNow)
{
    AssertMsg(m_eActivityLevel == ELinkActivityLevel::Active, "m_eActivityLevel == ELinkActivityLevel::Active");
    if (m_nPktsRecvSequenced > m_nRecvSeqAtLastLifetimeReport + k_nLinkStatsLifetimeChangePackets ||
        m_sent.m_packets.Total() > m_nSentAtLastLifetimeReport + k_nLinkStatsLifetimeChangePackets)
        return true;
    m_usecLastLifetimeReport = usecNow;
    return false;
}

int LinkStatsTrackerBase::GetStatsSendNeed(int64 usecNow)
{
    if (m_pktNumInFlight != 0 || m_eActivityLevel != ELinkActivityLevel::Active)
        return 0;
    int nNeed = 0;
    if (usecNow - m_usecLastInstantaneousReport >= k_usecLinkStatsInstantaneousReportInterval &&
        BInstantaneousStatsChanged(usecNow))
        nNeed |= usecNow - m_usecLastInstantaneousReport >= k_usecLinkStatsInstantaneousReportMaxInterval
                     ? k_nSendStats_Instantaneous_Due
                     : k_nSendStats_Instantaneous_Ready;
    if (usecNow - m_usecLastLifetimeReport >= k_usecLinkStatsLifetimeReportInterval && BLifetimeStatsChanged(usecNow))
        nNeed |= usecNow - m_usecLastLifetimeReport >= k_usecLinkStatsLifetimeReportMaxInterval
                     ? k_nSendStats_Lifetime_Due
                     : k_nSendStats_Lifetime_Ready;
    return nNeed;
}

const char *LinkStatsTrackerBase::GetDueStatsReason(int64 usecNow, const char *const arpszReasons[4],
                                                    int64 &usecNextThink)
{
    if (m_usecInFlightReplyTimeout > 0 && m_usecInFlightReplyTimeout < usecNextThink)
        usecNextThink = m_usecInFlightReplyTimeout;
    if (m_eActivityLevel == ELinkActivityLevel::Idle)
        return nullptr;
    if (m_eActivityLevel == ELinkActivityLevel::Disconnected) {
        AssertMsg(false, "m_eActivityLevel == ELinkActivityLevel::Idle");
        return nullptr;
    }
    if (m_pktNumInFlight != 0)
        return nullptr;
    int d = 0;
    if (usecNow - m_usecLastInstantaneousReport >= k_usecLinkStatsInstantaneousReportMaxInterval &&
        BInstantaneousStatsChanged(usecNow))
        d |= 1;
    else
        usecNextThink =
            std::min(usecNextThink, m_usecLastInstantaneousReport + k_usecLinkStatsInstantaneousReportMaxInterval);
    if (usecNow - m_usecLastLifetimeReport >= k_usecLinkStatsLifetimeReportMaxInterval && BLifetimeStatsChanged(usecNow))
        d |= 2;
    else
        usecNextThink = std::min(usecNextThink, m_usecLastLifetimeReport + k_usecLinkStatsLifetimeReportMaxInterval);
    return arpszReasons[d];
}

static float ClampLinkFraction(float f)
{
    if (!(f >= 0.0f))
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

void LinkStatsTrackerBase::SetRemoteQuality(float flDroppedPct, float flWeirdPct)
{
    m_latestRemote.m_flPacketsDroppedPct = ClampLinkFraction(flDroppedPct);
    m_latestRemote.m_flPacketsWeirdSequenceNumberPct = ClampLinkFraction(flWeirdPct);
}

static float QualityOf(float flDropped, float flWeird)
{
    if (flDropped < 0.0f)
        return -1.0f;
    float q = 1.0f - ClampLinkFraction(flDropped) - ClampLinkFraction(flWeird);
    return q < 0.0f ? 0.0f : q;
}

float LinkStatsTrackerBase::LocalQuality() const
{
    return QualityOf(m_flInPacketsDroppedPct, m_flInPacketsWeirdSequencePct);
}

float LinkStatsTrackerBase::RemoteQuality() const
{
    return QualityOf(m_latestRemote.m_flPacketsDroppedPct, m_latestRemote.m_flPacketsWeirdSequenceNumberPct);
}

void LinkStatsTrackerEndToEnd::Init(int64 usecNow)
{
    Reset();
    m_usecPeakJitterSinceStatusQuery = -1;
    m_usecWhenStartedConnectedState = m_usecWhenEndedConnectedState = 0;
    m_usecLastThinkMark = usecNow;
}

void LinkStatsTrackerEndToEnd::GetLifetimeStats(LinkStatsLifetime &s) const
{
    LinkStatsTrackerBase::GetLifetimeStats(s);
    if (m_usecWhenStartedConnectedState == 0 || m_usecWhenStartedConnectedState == m_usecWhenEndedConnectedState) {
        s.m_nConnectedSeconds = 0;
        return;
    }
    const int64 usecEnd = m_usecWhenEndedConnectedState ? m_usecWhenEndedConnectedState : GetLocalTimestampUsec();
    s.m_nConnectedSeconds =
        int(std::max<int64>(usecEnd - m_usecWhenStartedConnectedState + 500000, 1000000) / 1000000);
}

} // namespace KelvoNetworkingSocketsLib
