// Relay data packets of a P2P connection: the client-to-router data packet (header, inline
// statistics that shrink until they fit, TimeSincePrev, the encrypted chunk) sent through the
// primary session, and a router-to-client data packet once the dispatch decrypted it (inline
// statistics, the relay sequence on the session's link, the end-to-end payload). Global lock and
// connection lock held.
#include <cstring>

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int k_cbMaxRelayDataPacket = 1300;
constexpr uint8 k_nClientDataLead = 0xA0;
constexpr uint8 k_nClientDataFlag_Stats = 0x01;
constexpr uint8 k_nClientDataFlag_TimeSincePrev = 0x02;
constexpr int64 k_usecMaxTimeSincePrev = 250000;
constexpr int k_nTimeSincePrevShift = 4;

// Drops the instantaneous part of a quality with both parts, else the whole quality.
void ShrinkQuality(CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg, bool bRelay)
{
    CMsgKelvoDatagramConnectionQuality *q = bRelay ? msg.mutable_quality_relay() : msg.mutable_quality_e2e();
    if (q->has_instantaneous() && q->has_lifetime())
        q->clear_instantaneous();
    else if (bRelay)
        msg.clear_quality_relay();
    else
        msg.clear_quality_e2e();
}

} // namespace

bool CConnectionTransportP2PQRN::SendDataPacket(int64 usecNow)
{
    ClientRelaySession *pSession = PrimarySession();
    if (!pSession)
        return false;
    QRNSendPacketContext ctx(usecNow, "data", pSession);
    InitSessionStatsContext(ctx, k_EStatsAckRequest_NothingDue, false);
    return m_connection.SNP_SendPacket(this, ctx);
}

int CConnectionTransportP2PQRN::SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx)
{
    return SerializeDataPacket(pChunk, cbChunk, *static_cast<QRNSendPacketContext *>(pCtx));
}

uint8 *CConnectionTransportP2PQRN::SerializeInlineRelayStats(uint8 *p, const uint8 *pMaxOut, uint8 &nLead,
                                                             QRNSendPacketContext &ctx)
{
    auto &msg = ctx.m_msg;
    while (ctx.m_cbTotalSize != 0) {
        if (ctx.m_cbTotalSize < pMaxOut - p) {
            uint8 *pOut = WriteVarint(p, pMaxOut, uint64_t(ctx.m_cbMsgSize));
            if (pOut)
                pOut = msg.SerializeWithCachedSizesToArray(pOut);
            if (pOut != p + ctx.m_cbTotalSize) {
                AssertMsg(false, "Size mismatch after serializing inline stats blob");
                return p;
            }
            nLead |= k_nClientDataFlag_Stats;
            OnSentStats(*ctx.m_pSession, msg, ctx.m_pszReason, ctx.m_usecNow);
            return pOut;
        }
        if (msg.has_quality_relay()) {
            ShrinkQuality(msg, true);
        } else if (msg.has_quality_e2e()) {
            ShrinkQuality(msg, false);
        } else {
            if (BRateLimitedWarningAllowed(ctx.m_usecNow))
                SpewWarning("Serialized inline stats message (%s) is %d bytes, still won't fit, ever after clearing "
                            "connection quality stats?  %s",
                            msg.GetTypeName().c_str(), ctx.m_cbMsgSize, DescribeRelayStatsMsg(msg).c_str());
            return p;
        }
        ComputeStatsFlagsAndSize(ctx);
    }
    return p;
}

int CConnectionTransportP2PQRN::SerializeDataPacket(const void *pChunk, int cbChunk, QRNSendPacketContext &ctx)
{
    ClientRelaySession &session = *ctx.m_pSession;
    RelayServer *pServer = session.m_pServer;
    if (!pServer)
        return 0;
    uint8 pkt[k_cbMaxRelayDataPacket];
    uint8 *p = pkt + k_cbRelayDataHeader;
    const uint8 *pMaxOut = pkt + k_cbMaxRelayDataPacket - cbChunk;
    if (pMaxOut < p) {
        AssertMsg(false, "m_pMaxOut >= m_pOut");
        return 0;
    }
    auto &S = session.m_stats;
    auto &E = m_connection.m_statsEndToEnd;
    // TimeSincePrev only when the previous end-to-end packet went through this session.
    const int64 usecPrev = E.m_usecTimeLastSent == S.m_usecTimeLastSent ? E.m_usecTimeLastSent : 0;

    uint8 nLead = k_nClientDataLead;
    E.m_usecTimeLastSent = ctx.m_usecNow;
    WriteLE16(pkt + 1, uint16(E.m_nNextSendSequenceNumber++));
    WriteLE16(pkt + 3, uint16(S.m_nNextSendSequenceNumber++));
    S.m_usecTimeLastSent = ctx.m_usecNow;
    const uint32 unID = m_connection.m_unConnectionIDLocal;
    memcpy(pkt + 5, &unID, 4);

    p = SerializeInlineRelayStats(p, pMaxOut, nLead, ctx);

    if (m_connection.m_connectionConfig.SendTimeSincePreviousPacket.Get() != 0 && pMaxOut - p >= 2 && usecPrev != 0) {
        const int64 usecGap = ctx.m_usecNow - usecPrev;
        if (usecGap < 0) {
            AssertMsg(false, "(int64)usecTimeSinceSentLast >= 0");
        } else if (usecGap <= k_usecMaxTimeSincePrev) {
            WriteLE16(p, uint16(usecGap >> k_nTimeSincePrevShift));
            p += 2;
            nLead |= k_nClientDataFlag_TimeSincePrev;
        }
    }
    if (p > pMaxOut)
        AssertMsg(false, "m_pOut <= m_pMaxOut");
    pkt[0] = nLead;
    const int cbHeader = int(p - pkt);
    const int cbSend = cbHeader + cbChunk;
    if (cbSend > k_cbMaxRelayDataPacket) {
        AssertMsg(false, "cbSend <= sizeof(pkt)");
        return 0;
    }
    E.CountSentPacket(cbChunk);
    S.CountSentPacket(cbSend);
    const iovec_t chunks[2] = { { pkt, size_t(cbHeader) }, { pChunk, size_t(cbChunk) } };
    if (!pServer->SendRawPacket(2, chunks, cbSend, &session, -1))
        return 0;
    return cbSend;
}

void CConnectionTransportP2PQRN::RecvDataPacket(ClientRelaySession &session, const RouterToClientData &d,
                                                int64 nRelayPktNum, RecvPacketContext_t &ctx)
{
    const int64 usecNow = ctx.m_usecNow;
    // One reused message: only the thread holding the global lock parses router packets.
    static CMsgKelvoDatagramConnectionStatsP2PRouterToClient *s_pMsg = new CMsgKelvoDatagramConnectionStatsP2PRouterToClient;
    const CMsgKelvoDatagramConnectionStatsP2PRouterToClient *pStats = nullptr;
    if (d.m_pStats) {
        if (!s_pMsg->ParseFromArray(d.m_pStats, d.m_cbStats)) {
            if (BRateLimitedWarningAllowed(usecNow))
                SpewWarning("Malformed %s from %s: protobuf failed to parse inline stats message", s_pMsg->GetTypeName().c_str(),
                            session.m_pServer ? session.m_pServer->Name() : "?");
            return;
        }
        s_pMsg->set_seq_num_r2c(d.m_nRelaySeq);
        s_pMsg->set_seq_num_e2e(d.m_nEndToEndSeq);
        pStats = s_pMsg;
    }
    session.m_stats.RecordRecvPktNum(nRelayPktNum, usecNow,
                                     d.m_usecRouterTimeSincePrev < 0 ? UINT32_MAX : uint32(d.m_usecRouterTimeSincePrev), 0);
    if (!m_connection.SNP_DecodePacket(d.m_usecSenderTimeSincePrev, ctx))
        return;
    CKelvoNetworkConnectionP2P &conn = Connection();
    const bool bNotPrimary = pStats && (pStats->flags() & k_nRelayStatsFlag_NotPrimaryTransportE2E);
    if (!bNotPrimary && conn.m_pPeerSelectedTransport != this) {
        conn.m_pPeerSelectedTransport = this;
        conn.PeerSelectedTransportChanged();
    }
    if (pStats)
        RecvRouterStatsRouting(&session, *pStats, true, usecNow);
    else
        OnRecvValidEndToEndPacket(usecNow, "data", &session);
}

} // namespace KelvoNetworkingSocketsLib
