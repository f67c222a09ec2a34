// Ping tracker, the out-of-order packet link, and the end-to-end tracker's activity, receive
// and reply-time-out bookkeeping.
#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"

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
        Assert(false);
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

LinkStatsTrackerBase::~LinkStatsTrackerBase()
{
    if (m_pPossibleOutOfOrderPacket)
        m_pPossibleOutOfOrderPacket->DetachAndRelease();
}

void LinkStatsTrackerBase::SetActivityLevel(ELinkActivityLevel eLevel, int64 usecNow)
{
    m_eActivityLevel = eLevel;
    m_usecActivityLevelChanged = usecNow;
    if (eLevel != ELinkActivityLevel::Disconnected) {
        m_usecIntervalStart = usecNow;
        m_usecLastThinkMark = usecNow;
    }
}

void LinkStatsTrackerBase::TrackRecvPacket(int cbPacket, int64 usecNow)
{
    m_usecTimeLastRecv = usecNow;
    ++m_nPktsRecv;
    m_nBytesRecv += cbPacket;
    m_usecInFlightReplyTimeout = 0;
    m_nReplyTimeoutsSinceLastRecv = 0;
    m_usecWhenTimeoutStarted = 0;
}

void LinkStatsTrackerBase::ArmReplyTimeout(int64 usecNow, bool bImmediate)
{
    if (m_usecInFlightReplyTimeout == 0) {
        int64 usecTimeout = k_usecReplyTimeoutNoPing;
        if (m_ping.m_nValidPings > 0 || m_ping.m_nSmoothedPing >= 0)
            usecTimeout = std::min(int64(m_ping.PessimisticPingEstimate()) * 2000 + k_usecReplyTimeoutPingSlack,
                                   k_usecReplyTimeoutMax);
        m_usecInFlightReplyTimeout = usecNow + usecTimeout;
    }
    m_usecTimeLastSent = usecNow;
    if (bImmediate)
        m_usecLastSendPacketExpectingImmediateReply = usecNow;
}

const char *LinkStatsTrackerBase::GetDueStatsReason(int64, const char *const arpszReasons[4], int64 &) const
{
    // The periodic statistics schedule belongs to the message protocol's tracker; without it
    // only keep-alives and urgent pings are sent.
    return arpszReasons[0];
}

static float ClampFraction(float f)
{
    if (!(f >= 0.0f))
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

void LinkStatsTrackerBase::SetRemoteQuality(float flDroppedPct, float flWeirdPct)
{
    m_latestRemote.m_flPacketsDroppedPct = ClampFraction(flDroppedPct);
    m_latestRemote.m_flPacketsWeirdSequencePct = ClampFraction(flWeirdPct);
}

static float QualityOf(float flDropped, float flWeird)
{
    if (flDropped < 0.0f)
        return -1.0f;
    float q = 1.0f - ClampFraction(flDropped) - ClampFraction(flWeird);
    return q < 0.0f ? 0.0f : q;
}

float LinkStatsTrackerBase::LocalQuality() const
{
    return QualityOf(m_flInPacketsDroppedPct, m_flInPacketsWeirdSequencePct);
}

float LinkStatsTrackerBase::RemoteQuality() const
{
    return QualityOf(m_latestRemote.m_flPacketsDroppedPct, m_latestRemote.m_flPacketsWeirdSequencePct);
}

void LinkStatsTrackerEndToEnd::Init(int64 usecNow)
{
    if (m_pPossibleOutOfOrderPacket)
        m_pPossibleOutOfOrderPacket->DetachAndRelease();
    m_eActivityLevel = ELinkActivityLevel::Disconnected;
    m_usecActivityLevelChanged = usecNow;
    m_usecTimeLastRecv = m_usecTimeLastRecvSeq = 0;
    m_usecInFlightReplyTimeout = 0;
    m_nReplyTimeoutsSinceLastRecv = 0;
    m_usecWhenTimeoutStarted = 0;
    m_usecLastSendPacketExpectingImmediateReply = 0;
    m_usecIntervalStart = m_usecLastThinkMark = usecNow;
    m_usecWhenStartedConnectedState = m_usecWhenEndedConnectedState = 0;
    m_nPktsSent = m_nBytesSent = m_nPktsRecv = m_nBytesRecv = 0;
    m_nMaxJitter = -1;
    m_usecPeakJitter = -1;
    m_ping.Reset();
    m_flInPacketsDroppedPct = m_flInPacketsWeirdSequencePct = -1.0f;
    m_latestRemote = Remote{};
}

} // namespace KelvoNetworkingSocketsLib
