// The session side of a P2P connection's relay transport: the signed session request with the
// peer's identity enciphered for the relay, the closing messages with the routing summary, the
// router's grant (a session with its routing token, or an update of the existing one), and the
// router's standalone statistics by connection state. Global lock held; the router dispatch
// also holds the connection's lock.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_fakenet.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_tickets.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr uint32 k_nSessionRequestProtocolVersion = 13;

// The relay key the request is enciphered for: the POP's own, else the network's; null: none.
const CECKeyExchangePublicKey *RelayKeyFor(const RelayServer &server)
{
    const KelvoDatagramNetwork::POP *pPOP = server.m_pCluster ? server.m_pCluster->m_pConfig : nullptr;
    if (pPOP && pPOP->m_relayPublicKey.IsValid())
        return &pPOP->m_relayPublicKey;
    if (g_KelvoDatagramNetwork.m_relayPublicKey.IsValid())
        return &g_KelvoDatagramNetwork.m_relayPublicKey;
    return nullptr;
}

// Moves the peer's identity into encrypted_data for the relay key (key: SHA-256 of the X25519
// secret and our certificate's identity text; IV: the challenge little-endian, four zeros).
// False: the key derivation or the encryption failed; the body is then unchanged.
bool BEncipherPeerIdentity(CMsgKelvoDatagramP2PSessionRequestBody &body, const CECKeyExchangePublicKey &relayKey,
                           const std::string &strOurIdentity)
{
    CECKeyExchangePublicKey keyEphemeralPublic;
    CECKeyExchangePrivateKey keyEphemeralPrivate;
    CCrypto::MakeKeyExchangeKeyPair(&keyEphemeralPublic, &keyEphemeralPrivate);
    AES_GCM_EncryptContext ctx;
    uint8 iv[k_cbKeyExchangeIV];
    if (!BInitSymmetricCryptFromKeyExchange(keyEphemeralPrivate, relayKey, body.challenge(), strOurIdentity.data(),
                                            strOurIdentity.size(), ctx, iv, true))
        return false;
    CMsgKelvoDatagramP2PSessionRequestBody_EncryptedData msgPlain;
    msgPlain.set_peer_identity_string(body.peer_identity_string());
    const std::string strPlain = msgPlain.SerializeAsString();
    std::string strCipher(strPlain.size() + 64, '\0');
    uint32 cbCipher = uint32(strCipher.size());
    const bool bOK = ctx.Encrypt(strPlain.data(), uint32(strPlain.size()), iv, strCipher.data(), &cbCipher, nullptr, 0);
    std::string strEphemeral, strRelayKey;
    if (!bOK || !keyEphemeralPublic.GetRawDataAsStdString(&strEphemeral) || !relayKey.GetRawDataAsStdString(&strRelayKey) ||
        strRelayKey.empty())
        return false;
    strCipher.resize(cbCipher);
    body.set_encrypted_data(strCipher);
    body.set_encryption_my_ephemeral_public_key(strEphemeral);
    body.set_encryption_your_public_key_lead_byte(uint8(strRelayKey[0]));
    body.clear_peer_identity_string();
    return true;
}

} // namespace

void CConnectionTransportP2PQRN::SendSessionRequest(RelayServer &server, const RouteMetrics &m)
{
    IConnectionSocketsInterface &sockets = *m_connection.m_pKelvoNetworkingSocketsInterface;
    SpewMsg("[%s] Requesting session from %s.  Ping = %d = %d+%d+%d (front+interior+remote).  %s\n",
            m_connection.GetDescription(), DescribeRelay(server).c_str(),
            m.m_nFrontPingLocal + m.m_nInteriorPing + m.m_nFrontPingRemote, m.m_nFrontPingLocal, m.m_nInteriorPing,
            m.m_nFrontPingRemote, m.Describe().c_str());
    // An invalid key would sign with zeros: no request then (the next pass tries again).
    if (!sockets.GetCertPrivateKey().IsValid()) {
        SpewWarning("[%s] No valid private key; not requesting a session from %s\n", m_connection.GetDescription(),
                    server.Name());
        return;
    }

    CMsgKelvoDatagramP2PSessionRequestBody body;
    AssertMsg(server.m_nChallenge && server.m_unChallengeServerTime, "server.m_nChallenge && server.m_unChallengeServerTime");
    body.set_challenge(server.m_nChallenge);
    body.set_challenge_time(server.m_unChallengeServerTime);
    body.set_client_connection_id(m_connection.m_unConnectionIDLocal);
    body.set_protocol_version(k_nSessionRequestProtocolVersion);
    if (g_KelvoDatagramNetwork.m_nRevision != 0)
        body.set_network_config_version(g_KelvoDatagramNetwork.m_nRevision);
    const char *pszPlatform = sockets.GetPlatformString();
    const char *pszBuild = sockets.GetBuildString();
    if (pszPlatform && pszBuild) {
        body.set_platform(pszPlatform);
        body.set_build(pszBuild);
    }
    char szPeer[KelvoNetworkingIdentity::k_cchMaxString];
    m_connection.m_identityRemote.ToString(szPeer, sizeof(szPeer));
    body.set_peer_identity_string(szPeer);
    AssertMsg(m_connection.m_unConnectionIDRemote != 0, "ConnectionIDRemote()");
    body.set_peer_connection_id(m_connection.m_unConnectionIDRemote);

    if (const CECKeyExchangePublicKey *pRelayKey = RelayKeyFor(server)) {
        // A failed derivation or encryption would send the identity in the clear: no request.
        if (!BEncipherPeerIdentity(body, *pRelayKey, sockets.GetCert().identity_string())) {
            SpewWarning("[%s] Could not encrypt the session request for %s; not sending it\n", m_connection.GetDescription(),
                        server.Name());
            return;
        }
    }

    CMsgKelvoDatagramP2PSessionRequest msg;
    *msg.mutable_cert() = sockets.GetSignedCert();
    msg.set_body(body.SerializeAsString());
    uint8 rgubSignature[k_cubEd25519Signature];
    sockets.GetCertPrivateKey().GenerateSignature(msg.body().data(), msg.body().size(), rgubSignature);
    msg.set_signature(rgubSignature, sizeof(rgubSignature));
    ++m_nSessionRequestsSent;
    server.SendControlMessage(k_nRelayMsgID_P2PSessionRequest, msg, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Closing messages
// ---------------------------------------------------------------------------------------------

void CConnectionTransportP2PQRN::FillConnectionClosedMsg(CMsgKelvoDatagramConnectionClosed &msg, const RelayServer &server,
                                                         ClientRelaySession *pSession, bool bEndToEnd)
{
    CConnectionTransportQRNBase::FillConnectionClosedMsg(msg, server, pSession, bEndToEnd);
    if (pSession && BSessionHasForwardTarget(pSession)) {
        AssertMsg(pSession->m_nP2PCurrentForwardTargetRevision > 0, "pSession->m_nP2PCurrentForwardTargetRevision > 0");
        msg.set_forward_target_relay_routing_token(pSession->m_sP2PCurrentForwardTargetToken);
        msg.set_forward_target_revision(pSession->m_nP2PCurrentForwardTargetRevision);
    }
    msg.set_not_primary_transport(m_connection.m_pTransport != this);
    FillP2PRoutingSummary(Connection(), *msg.mutable_p2p_routing_summary(), GetLocalTimestampUsec());
    QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] Sending ConnectionClosed routing summary to %s: { %s }\n",
                 m_connection.GetDescription(), server.Name(), msg.p2p_routing_summary().ShortDebugString().c_str());
}

void CConnectionTransportP2PQRN::FillNoConnectionMsg(CMsgKelvoDatagramNoConnection &msg, ClientRelaySession *pSession)
{
    CConnectionTransportQRNBase::FillNoConnectionMsg(msg, pSession);
    msg.set_not_primary_transport(m_connection.m_pTransport != this);
    FillP2PRoutingSummary(Connection(), *msg.mutable_p2p_routing_summary(), GetLocalTimestampUsec());
    QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] Sending NoConnection routing summary to %s: { %s }\n",
                 m_connection.GetDescription(), pSession && pSession->m_pServer ? pSession->m_pServer->Name() : "?",
                 msg.p2p_routing_summary().ShortDebugString().c_str());
}

// ---------------------------------------------------------------------------------------------
// The route check
// ---------------------------------------------------------------------------------------------

void CConnectionTransportP2PQRN::ThinkSessions(int64 usecNow)
{
    switch (m_connection.GetState()) {
    case k_EKelvoNetworkingConnectionState_FinWait:
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally: return;
    case k_EKelvoNetworkingConnectionState_Connecting:
        // The session selection runs while the connection is set up; the route check waits.
        CConnectionTransportQRNBase::ThinkSessions(usecNow);
        return;
    case k_EKelvoNetworkingConnectionState_Linger:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected: break;
    default: AssertMsg(false, "false"); return;
    }
    CConnectionTransportQRNBase::ThinkSessions(usecNow);
    ConnectionScopeLock lock(m_connection.GetLock(), "RouteCheck");
    auto &E = m_connection.m_statsEndToEnd;

    ClientRelaySession *pPrimary = PrimarySession();
    bool bRouteCheck = false;
    if (pPrimary) {
        if (!BSessionHasForwardTarget(pPrimary)) {
            AssertMsg(false, "false");
            pPrimary = nullptr;
        } else {
            bRouteCheck = m_bNeedToConfirmEndToEndConnectivity;
            if (bRouteCheck && E.m_usecInFlightReplyTimeout != 0 &&
                usecNow - E.m_usecLastSendPacketExpectingImmediateReply < k_usecRelayUrgentPingSpacing)
                bRouteCheck = false;
        }
    }
    const bool bRoutesDue = BNeedToSendRoutes(usecNow);
    char szReason[128] = {};
    if (bRoutesDue)
        snprintf(szReason, sizeof(szReason), ",RoutesChanged(peer_acked=%d,current=%d)", int(m_nPeerAckedRoutesRevision),
                 int(m_msgCurrentRoutes.revision()));
    if (m_bNeedToAckPeerRoutes)
        snprintf(szReason + strlen(szReason), sizeof(szReason) - strlen(szReason), ",AckPeerRoutes ");
    if (szReason[0]) {
        m_bNeedToAckPeerRoutes = true;
        if (m_connection.GetWireState() == k_EKelvoNetworkingConnectionState_Connected && pPrimary) {
            const EStatsAckRequest eReq =
                bRouteCheck ? k_EStatsAckRequest_Immediate : (bRoutesDue ? k_EStatsAckRequest_Delayed : k_EStatsAckRequest_NoAck);
            const bool bSent = SendSessionStats(*pPrimary, eReq, true, usecNow, szReason + 1);
            RelayServer *pServer = pPrimary->m_pServer;
            const bool bDoubt = !bSent || m_bNeedToAckPeerRoutes || BNeedToSendRoutes(usecNow) ||
                                m_bNeedToConfirmEndToEndConnectivity || (pServer && pServer->m_nReplyTimeoutsSinceLastRecv > 0) ||
                                (pServer && usecNow - pServer->m_usecTimeLastRecv > k_usecRelayKeepAliveActive - 1) ||
                                E.m_nReplyTimeoutsSinceLastRecv > 0 || usecNow - E.m_usecTimeLastRecv > k_usecRelayKeepAliveActive - 1;
            if (bSent)
                bRouteCheck = false;
            if (!bDoubt)
                return;
            if (m_connection.m_connectionConfig.LogLevel_P2PRendezvous.Get() >= k_ESpewLevel_Msg)
                SpewMsg("[%s] Sent P2P %s to %s, but we have reason to believe that it might not get through end-to-end.  "
                        "Also sending via kelvo\n",
                        m_connection.GetDescription(), szReason + 1, pServer ? DescribeRelay(*pServer).c_str() : "?");
            snprintf(szReason + strlen(szReason), sizeof(szReason) - strlen(szReason), ",AlsoSentViaRelay");
        }
        // Not Connected, no primary, or the statistics may not get through: a signal too.
        if (bRoutesDue)
            m_usecWhenSendRoutes = 0;
        m_bNeedToAckPeerRoutes = true;
        CMsgKelvoNetworkingP2PRendezvous msg;
        Connection().BuildAndSendSignal(msg, usecNow, szReason + 1);
    }
    if (bRouteCheck && pPrimary) {
        SendSessionStats(*pPrimary, k_EStatsAckRequest_Immediate, true, usecNow, "RouteCheck");
        AssertMsg(E.m_usecInFlightReplyTimeout != 0, "m_connection.m_statsEndToEnd.m_usecInFlightReplyTimeout != 0");
    }
}

// ---------------------------------------------------------------------------------------------
// The router's grant and its statistics
// ---------------------------------------------------------------------------------------------

void CConnectionTransportP2PQRN::ProcessMessage_P2PSessionEstablished(RelayServer &server,
                                                                     const CMsgKelvoDatagramP2PSessionEstablished &msg,
                                                                     int cbPkt, int64 usecNow)
{
    AssertMsg(msg.connection_id() == m_connection.m_unConnectionIDLocal,
              "msgSessionEstablished.connection_id() == ConnectionIDLocal()");
    if (msg.relay_routing_token().empty()) {
        AssertMsg(false, "Received CMsgKelvoDatagramP2PSessionEstablished without token?");
        return;
    }
    server.m_usecSessionRequestTimeout = 0;
    if (msg.has_seconds_until_shutdown())
        server.m_pServerPrimaryTransport->NoteGoingOffline(int(std::min<uint32>(msg.seconds_until_shutdown(), INT32_MAX)),
                                                           usecNow);
    switch (m_connection.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger: break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
        if (m_connection.m_connectionConfig.LogLevel_P2PRendezvous.Get() >= k_ESpewLevel_Msg)
            SpewMsg("CKelvoNetworkConnectionP2PQRN received ProcessMessage_P2PSessionEstablished while in state %d.  "
                    "Rejecting packet with ConnectionClosed message.\n",
                    int(m_connection.GetState()));
        SendConnectionClosed(server, nullptr, false);
        return;
    default: AssertMsg(false, "false"); return;
    }

    ClientRelaySession *pSession = nullptr;
    for (ClientRelaySession *p : std::vector<ClientRelaySession *>(server.m_vecSessions)) {
        if (p->m_pTransport == this) {
            pSession = p;
            break;
        }
        if (p->m_pTransport && p->m_pTransport->LocalConnectionID() == m_connection.m_unConnectionIDLocal) {
            AssertMsg(false, "Multiple sessions on %s with the same connection ID %u?", server.Name(),
                      unsigned(m_connection.m_unConnectionIDLocal));
            // The other transport destroys it under its own lock (never two connection locks).
            server.m_vecSessions.erase(std::find(server.m_vecSessions.begin(), server.m_vecSessions.end(), p));
            p->m_pServer = nullptr;
            p->m_pTransport->QueueDestroyDetachedSessions("BUG: Duplicate connection ID!");
            return;
        }
    }
    if (!pSession)
        pSession = CreateSession(server, msg.relay_routing_token());
    pSession->m_sRelayRoutingToken = msg.relay_routing_token();
    m_pszRoutesDirtyReason = "NewRelaySession";
    auto &S = pSession->m_stats;
    S.CountReceivedPacket(cbPkt, usecNow);
    pSession->m_usecLastRecv = usecNow;
    AssertMsg(server.m_nReplyTimeoutsSinceLastRecv == 0, "m_pServer->m_nReplyTimeoutsSinceLastRecv == 0");
    server.m_nConsecutiveSessionRequestTimeouts = 0;
    if (m_connection.m_connectionConfig.LogLevel_P2PRendezvous.Get() >= k_ESpewLevel_Msg)
        SpewMsg("[%s] Received P2PSessionEstablished from %s, token %s", m_connection.GetDescription(), server.Name(),
                DescribeRoutingToken(msg.relay_routing_token()).c_str());
    if (msg.seq_num_r2c() != 0) {
        const uint32 nWire = msg.seq_num_r2c();
        if (nWire > 0xFFFF) {
            AssertMsg(false, "nWirePktNum > 0 && nWirePktNum == msgSessionEstablished.seq_num_r2c()");
        } else {
            S.InitMaxRecvPktNum(int64(nWire) - 1);
            const int64 n = S.CheckRecvPktNum(uint16(nWire), 0);
            AssertMsg(n == int64(nWire), "nPktNum == nWirePktNum");
            if (n > 0)
                S.RecordRecvPktNum(n, usecNow, 0, 0);
        }
    }
    ThinkSessions(usecNow);
}

void CConnectionTransportP2PQRN::SendEndToEndConnectRequest(int64)
{
    Connection().QueueResendConnectRequest();
}

void CConnectionTransportP2PQRN::ProcessMessage_ConnectionStats(ClientRelaySession *pSession,
                                                                const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                                                const RecvPktInfo_t &info)
{
    const int64 usecNow = info.m_usecNow;
    CKelvoNetworkConnectionBase &conn = m_connection;
    switch (conn.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        if (conn.m_pParentListenSocket) {
            AssertMsg(false, "CKelvoNetworkConnectionP2PQRN inbound connection received stats while in state 'connecting'.\n");
            return;
        }
        if (msg.has_seq_num_e2e()) {
            SpewVerbose("[%s] received e2e stats while in Connecting state.  Resending ConnectRequest.\n",
                        conn.GetDescription());
            SendEndToEndConnectRequest(usecNow);
        }
        break;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger: break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
        SpewVerbose("[%s] Received Stats while in state %d.  Rejecting packet with ConnectionClosed message.  { %s }\n",
                    conn.GetDescription(), int(conn.GetState()), msg.ShortDebugString().c_str());
        SendConnectionClosedToSession(pSession, msg.has_seq_num_e2e());
        return;
    default: AssertMsg(false, "false"); return;
    }
    auto &S = pSession->m_stats;
    auto &E = conn.m_statsEndToEnd;
    if (msg.has_seq_num_e2e()) {
        const int16 g = int16(uint16(msg.seq_num_e2e() - uint16(E.m_nMaxRecvPktNum)));
        const int16 gRelay = int16(uint16(msg.seq_num_r2c() - uint16(S.m_nMaxRecvPktNum)));
        if (((g == 2 || g == 3) && g == gRelay) || E.m_pPossibleOutOfOrderPacket) {
            switch (ProcessPossiblyOutOfOrderPacket(int(uint16(msg.seq_num_e2e())), E, info)) {
            case k_nOutOfOrder_Held: return;
            case k_nOutOfOrder_ProcessNow:
            case k_nOutOfOrder_FilledGap: break;
            default: AssertMsg(false, "false"); return;
            }
        }
    }
    const int64 nRelay = S.CheckRecvPktNum(uint16(msg.seq_num_r2c()), 0);
    if (msg.has_seq_num_e2e()) {
        const int64 nE2E = E.CheckRecvPktNum(uint16(msg.seq_num_e2e()), 0);
        if (nE2E <= 0 || nRelay <= 0)
            return;
        E.CountReceivedPacket(info.m_cbPkt, usecNow);
        E.RecordRecvPktNum(nE2E, usecNow, UINT32_MAX, 0);
        conn.SNP_RecordReceivedPktNum(nE2E, usecNow, false);
    } else {
        AssertMsg(!msg.has_quality_e2e(), "!msgStatsIn.has_quality_e2e()");
        AssertMsg(msg.legacy_ack_e2e_size() == 0, "msgStatsIn.legacy_ack_e2e_size() == 0");
        AssertMsg(!(msg.flags() & k_nRelayStatsFlag_AckRequestE2E), "!( msgStatsIn.flags() & msgStatsIn.ACK_REQUEST_E2E )");
        if (nRelay <= 0)
            return;
    }
    // A control message carries no time since the previous packet: the sender's time is 0.
    S.RecordRecvPktNum(nRelay, usecNow, 0, 0);
    RecvRouterStatsRouting(pSession, msg, false, usecNow);
}

} // namespace KelvoNetworkingSocketsLib
