// The one place where the message protocol meets the connection's end-to-end statistics: packet
// numbers sent and received, reply requests, ping samples and the statistics packet in flight.
// The numbers live in the connection's end-to-end tracker, the one home of a connection's packet
// numbers. Runs with the connection's lock held.
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

int CKelvoNetworkConnectionBase::SNP_StatsSmoothedPing() const
{
    return m_statsEndToEnd.m_ping.m_nSmoothedPing;
}

int CKelvoNetworkConnectionBase::SNP_StatsValidPings() const { return m_statsEndToEnd.m_ping.m_nValidPings; }

int64 CKelvoNetworkConnectionBase::SNP_StatsNewestPingTime() const
{
    return m_statsEndToEnd.m_ping.m_arPing[0].m_usecTimeRecv;
}

void CKelvoNetworkConnectionBase::SNP_StatsConsumeSendPktNum(int cbSent, int64 usecNow)
{
    m_statsEndToEnd.CountSentSequencedPacket(cbSent, usecNow);
}

void CKelvoNetworkConnectionBase::SNP_StatsRecordRecvPktNum(int64 nPktNum, int64 usecNow, int64 usecTimeSincePrev,
                                                            int idxPath)
{
    // The sender's gap travels as 32 bits; none (negative) or too large to carry counts as none.
    const uint32 usecSenderGap = usecTimeSincePrev < 0 || usecTimeSincePrev > int64(UINT32_MAX)
                                     ? UINT32_MAX
                                     : uint32(usecTimeSincePrev);
    m_statsEndToEnd.RecordRecvPktNum(nPktNum, usecNow, usecSenderGap, idxPath);
}

void CKelvoNetworkConnectionBase::SNP_StatsSentExpectingReply(int64 usecNow)
{
    m_statsEndToEnd.ArmReplyTimeout(usecNow, true); // the peer may delay its ack
    m_statsEndToEnd.m_ping.m_usecTimeLastSentPingRequest = usecNow;
}

// Through the connection's own handler: it fills the ping histogram and percentiles, and a P2P
// connection also scores the transport the ack came in on.
void CKelvoNetworkConnectionBase::SNP_StatsPing(int nPingMS, const RecvPacketContext_t &ctx)
{
    ProcessEndToEndPing(nPingMS, ctx);
}

// What the acknowledged packet carried counts as reported now, so it falls due again only after
// its interval. Clearing the packet alone left the statistics due at once again: every packet that
// may carry them then did, and on a backup relay transport, which answers end-to-end statistics at
// once, both ends answered each other's in a loop.
void CKelvoNetworkConnectionBase::SNP_StatsInFlightAcked(int64 usecNow) { m_statsEndToEnd.StatsInFlightAcked(usecNow); }

void CKelvoNetworkConnectionBase::SNP_StatsInFlightLost() { m_statsEndToEnd.StatsInFlightLost(); }

} // namespace KelvoNetworkingSocketsLib
