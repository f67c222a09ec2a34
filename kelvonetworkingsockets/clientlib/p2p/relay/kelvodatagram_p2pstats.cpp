// The P2P relay transport's relay statistics: what its client-to-router statistics message
// carries (forward target, routes, the end-to-end level and flags), its standalone send or its
// ride inline in a data packet, the bookkeeping after either, and its part of a router's
// statistics. The message itself is built by the relay statistics code
// (qrn/kelvodatagram_relaystats.h). Global lock and connection lock held.
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace KelvoNetworkingSocketsLib {

void CConnectionTransportP2PQRN::InitSessionStatsContext(QRNSendPacketContext &ctx, EStatsAckRequest eRequest,
                                                         bool bForceEndToEnd)
{
    ClientRelaySession *pSession = ctx.m_pSession;
    const bool bPrimary = !m_vecActiveSessions.empty() && PrimarySession() == pSession;
    uint32 nFlags = 0;
    int nLevel = 0;
    if (!BSessionHasForwardTarget(pSession)) {
        if (!bPrimary)
            nFlags |= k_nRelayStatsFlag_NotPrimarySession;
    } else {
        AssertMsg(pSession->m_nP2PCurrentForwardTargetRevision > 0,
                  "ctx.m_pSession->m_nP2PCurrentForwardTargetRevision > 0");
        if (!pSession->m_bP2PCurrentForwardTargetAcked) {
            ctx.m_msg.set_forward_target_relay_routing_token(pSession->m_sP2PCurrentForwardTargetToken);
            ctx.m_msg.set_forward_target_revision(pSession->m_nP2PCurrentForwardTargetRevision);
        }
        if (bPrimary || bForceEndToEnd) {
            nLevel = 1;
            if (m_bNeedToAckPeerRoutes || m_bNeedToConfirmEndToEndConnectivity) {
                ctx.m_msg.set_ack_peer_routes_revision(m_msgPeerRoutes.revision());
                nLevel = 2;
            }
            if (m_msgCurrentRoutes.revision() != m_nPeerAckedRoutesRevision &&
                (m_usecWhenSendRoutes < ctx.m_usecNow || m_bNeedToConfirmEndToEndConnectivity)) {
                ctx.m_msg.set_routes(m_msgCurrentRoutes.SerializeAsString());
                nLevel = 2;
            }
            if (bForceEndToEnd)
                nLevel = 2;
        } else {
            nFlags |= k_nRelayStatsFlag_NotPrimarySession;
        }
    }
    if (m_connection.m_pTransport != this)
        nFlags |= k_nRelayStatsFlag_NotPrimaryTransportE2E;
    const uint32 nExtra = m_bUsedRelayOverride ? k_nRelayStatsFlag_ClientRelayOverride : 0;
    PopulateSessionStats(*this, ctx, eRequest, nLevel, k_cbRelayDataHeader, nFlags, nExtra);
}

bool CConnectionTransportP2PQRN::SendSessionStats(ClientRelaySession &session, EStatsAckRequest eRequest,
                                                  bool bEndToEndAllowed, int64 usecNow, const char *pszReason)
{
    QRNSendPacketContext ctx(usecNow, pszReason, &session);
    InitSessionStatsContext(ctx, eRequest, bEndToEndAllowed);
    auto &msg = ctx.m_msg;
    const bool bE2EContent = (msg.flags() & k_nRelayStatsFlag_AckRequestE2E) || msg.has_quality_e2e();
    const bool bConnected = m_connection.GetWireState() == k_EKelvoNetworkingConnectionState_Connected;
    if (bConnected && (bE2EContent || bEndToEndAllowed)) {
        // The statistics ride inline in a data packet the end-to-end layer sends now.
        if (m_connection.SNP_SendPacket(this, ctx))
            return true;
    } else if (bConnected && m_connection.m_pTransport == this && &session == PrimarySession()) {
        const int64 usecFlush = m_connection.m_receiverState.TimeWhenFlushAcks();
        if ((usecFlush != INT64_MAX || m_connection.SNP_NextWantedSendTime() <= usecNow) &&
            m_connection.SNP_SendPacket(this, ctx))
            return true;
    }

    // Standalone.
    auto &S = session.m_stats;
    auto &E = m_connection.m_statsEndToEnd;
    const uint32 nImplied = (msg.has_quality_relay() ? k_nRelayStatsFlag_AckRequestRelay : 0) |
                            (msg.has_quality_e2e() ? k_nRelayStatsFlag_AckRequestE2E : 0);
    msg.set_flags(ctx.m_nFlags | nImplied);
    msg.set_connection_id(m_connection.m_unConnectionIDLocal);
    msg.set_seq_num_c2r(uint32(uint16(S.m_nNextSendSequenceNumber++)));
    S.m_usecTimeLastSent = usecNow;
    const bool bE2E = bE2EContent || bEndToEndAllowed;
    if (bE2E) {
        msg.set_seq_num_e2e(uint32(uint16(E.m_nNextSendSequenceNumber++)));
        E.m_usecTimeLastSent = usecNow;
    }
    if (!session.m_pServer)
        return false;
    const int cbSent = session.m_pServer->SendControlMessage(k_nRelayMsgID_P2PStats, msg, &session);
    if (cbSent < 0)
        return false;
    S.CountSentPacket(cbSent);
    if (bE2E) {
        E.CountSentPacket(cbSent);
        m_connection.SNP_RecordSentPacketWithoutData(this, cbSent, usecNow);
    }
    OnSentStats(session, msg, pszReason, usecNow);
    return true;
}

void CConnectionTransportP2PQRN::SendEndToEndStatsMsg(EStatsReplyRequest eRequest, int64 usecNow, const char *pszReason)
{
    ClientRelaySession *pPrimary = PrimarySession();
    if (!pPrimary) {
        AssertMsg(false, "No active session");
        return;
    }
    SendSessionStats(*pPrimary, EStatsAckRequest(int(eRequest)), true, usecNow, pszReason);
}

void CConnectionTransportP2PQRN::OnSentStats(ClientRelaySession &session,
                                             const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg,
                                             const char *pszReason, int64 usecNow)
{
    TrackSentStats(session, msg, pszReason, usecNow);
    if (msg.has_ack_peer_routes_revision()) {
        AssertMsg(msg.ack_peer_routes_revision() == m_msgPeerRoutes.revision(),
                  "msgStatsOut.ack_peer_routes_revision() == m_msgPeerRoutes.revision()");
        m_bNeedToAckPeerRoutes = false;
    }
    if (msg.has_routes())
        m_usecWhenSendRoutes = usecNow + 500000;
    if (msg.has_quality_e2e() || (msg.flags() & k_nRelayStatsFlag_AckRequestE2E))
        P2PTransportTrackSentEndToEndPingRequest(usecNow, !(msg.flags() & k_nRelayStatsFlag_AckRequestImmediate));
}

void CConnectionTransportP2PQRN::TrackSentStats(ClientRelaySession &session,
                                                const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg,
                                                const char *pszReason, int64 usecNow)
{
    auto &S = session.m_stats;
    auto &E = m_connection.m_statsEndToEnd;
    const uint32 nFlags = msg.has_flags() ? msg.flags()
                                          : (msg.has_quality_relay() ? k_nRelayStatsFlag_AckRequestRelay : 0) |
                                                (msg.has_quality_e2e() ? k_nRelayStatsFlag_AckRequestE2E : 0);
    const bool bDelayedOK = !(nFlags & k_nRelayStatsFlag_AckRequestImmediate);
    if (msg.has_quality_relay() || (nFlags & k_nRelayStatsFlag_AckRequestRelay)) {
        if (msg.has_quality_relay()) {
            if (S.m_eActivityLevel == ELinkActivityLevel::Disconnected)
                AssertMsg(false, "TLinkStatsTracker::m_eActivityLevel != ELinkActivityLevel::Disconnected");
            S.m_pktNumInFlight = S.m_nNextSendSequenceNumber - 1;
            S.m_bInFlightInstantaneous = msg.quality_relay().has_instantaneous();
            S.m_bInFlightLifetime = msg.quality_relay().has_lifetime();
        }
        TrackSentPacketExpectingRelayAck(session, usecNow, bDelayedOK);
    }
    if (msg.has_quality_e2e()) {
        E.m_pktNumInFlight = E.m_nNextSendSequenceNumber - 1;
        E.m_bInFlightInstantaneous = msg.quality_e2e().has_instantaneous();
        E.m_bInFlightLifetime = msg.quality_e2e().has_lifetime();
    }
    if (msg.has_quality_e2e() || (nFlags & k_nRelayStatsFlag_AckRequestE2E))
        E.TrackSentPacketExpectingReply(usecNow, bDelayedOK);
    if (msg.ack_relay_size() > 0)
        RemoveSentPendedAcks(session, msg);
    if (BSpewLevelEnabled(k_ESpewLevel_Debug))
        SpewDebug("[%s] Sent stats (%s) via %s:%s\n", m_connection.GetDescription(), pszReason,
                  session.m_pServer ? DescribeRelay(*session.m_pServer).c_str() : "?", DescribeRelayStatsMsg(msg).c_str());
}

// ---------------------------------------------------------------------------------------------
// A router's statistics
// ---------------------------------------------------------------------------------------------

void CConnectionTransportP2PQRN::ProcessRelayStatsCommon(ClientRelaySession *pSession,
                                                         const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                                         bool bInline, int64 usecNow)
{
    KelvoNetworkingSocketsLib::ProcessRelayStatsCommon(*this, *pSession, msg, bInline, usecNow);
    // While connecting, end-to-end statistics only ask for the ConnectRequest again; there is no
    // connectivity to confirm yet.
    if (msg.has_seq_num_e2e() && m_connection.GetState() != k_EKelvoNetworkingConnectionState_Connecting)
        OnRecvValidEndToEndPacket(usecNow, "Stats", pSession);
}

void CConnectionTransportP2PQRN::SendSessionStatsNow(ClientRelaySession *pSession, int64 usecNow, const char *pszReason)
{
    SendSessionStats(*pSession, k_EStatsAckRequest_NoAck, true, usecNow, pszReason);
}

} // namespace KelvoNetworkingSocketsLib
