// Rendezvous signalling of P2P connections: what each outgoing signal carries, its timing
// (coalescing, one signal per 100 ms, connect requests every 500 ms, reliable messages resent
// after 1 s), and how a received signal is routed to its connection and applied.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace KelvoNetworkingSocketsLib {

// A rendezvous log line at nLevel, written when the connection's LogLevel_P2PRendezvous
// reaches it.
#define P2PSpew(nLevel, ...)                                                                                           \
    do {                                                                                                               \
        if (LogLevelRendezvous() >= (nLevel))                                                                          \
            KNL_SPEW((nLevel), __VA_ARGS__);                                                                           \
    } while (0)

// ---------------------------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionP2P::ScheduleSendSignal(const char *pszReason)
{
    const int64 usecDeadline = GetLocalTimestampUsec() + k_usecSignalCoalesce;
    if (!(m_pszNeedToSendSignalReason && m_usecSendSignalDeadline <= usecDeadline)) {
        m_pszNeedToSendSignalReason = pszReason;
        m_usecSendSignalDeadline = usecDeadline;
    }
    EnsureMinThinkTime(m_usecSendSignalDeadline);
}

bool CKelvoNetworkConnectionP2P::QueueReliableSignalMessage(const CMsgKelvoNetworkingP2PRendezvous_ReliableMessage &msg,
                                                            const char *pszReason)
{
    if (LogLevelRendezvous() >= 6) {
        // The ICE password is a secret: the log shows that it is there, not what it is.
        CMsgKelvoNetworkingP2PRendezvous_ReliableMessage msgLog = msg;
        if (msgLog.has_ice() && msgLog.ice().has_auth())
            msgLog.mutable_ice()->mutable_auth()->set_pwd_frag("(password)");
        P2PSpew(6, "[%s] Queue reliable signal message %s: { %s }\n", GetDescription(), pszReason,
                msgLog.ShortDebugString().c_str());
    }
    if (m_vecUnackedOutboundMessages.size() >= k_nMaxUnackedReliableMessages) {
        SpewWarning("[%s] Too many unacknowledged reliable signal messages (%d); dropping %s\n", GetDescription(),
                    int(m_vecUnackedOutboundMessages.size()), pszReason);
        return false;
    }
    P2PUnackedReliableMessage e;
    e.m_nID = ++m_nLastSendRendesvousMessageID;
    e.m_usecRetry = 1;
    e.m_msg = msg;
    e.m_cbSerialized = int(msg.ByteSizeLong());
    m_vecUnackedOutboundMessages.push_back(std::move(e));
    ScheduleSendSignal(pszReason);
    return true;
}

void CKelvoNetworkConnectionP2P::QueueSendConnectOK()
{
    Assert(m_bConnectionInitiatedRemotely);
    if (!m_bNeedToSendConnectOK)
        P2PSpew(6, "[%s] Queueing ConnectOK signal\n", GetDescription());
    m_bNeedToSendConnectOK = true;
    ScheduleSendSignal("ConnectOK");
}

void CKelvoNetworkConnectionP2P::QueueResendConnectRequest()
{
    if (GetState() != k_EKelvoNetworkingConnectionState_Connecting || m_bConnectionInitiatedRemotely)
        return;
    if (!m_bNeedToResendConnectRequest)
        P2PSpew(6, "[%s] Queueing ConnectRequest resend\n", GetDescription());
    m_bNeedToResendConnectRequest = true;
    SetNextThinkTimeASAP();
}

void CKelvoNetworkConnectionP2P::SendConnectionClosedSignal(int64 usecNow)
{
    P2PSpew(6, "[%s] Sending graceful P2P ConnectionClosed, remote cxn %u\n", GetDescription(), m_unConnectionIDRemote);
    m_bNeedToSendConnectOK = false;
    CMsgKelvoNetworkingP2PRendezvous msg;
    msg.mutable_connection_closed()->set_reason_code(uint32(m_eCloseReason));
    msg.mutable_connection_closed()->set_debug(m_szCloseDebug);
    BuildAndSendSignal(msg, usecNow, "ConnectionClosed");
}

void CKelvoNetworkConnectionP2P::SendNoConnectionSignal(int64 usecNow)
{
    P2PSpew(6, "[%s] Sending P2P NoConnection signal, remote cxn %u\n", GetDescription(), m_unConnectionIDRemote);
    m_bNeedToSendConnectOK = false;
    CMsgKelvoNetworkingP2PRendezvous msg;
    msg.mutable_connection_closed()->set_reason_code(k_nP2PReason_NoConnection);
    BuildAndSendSignal(msg, usecNow, "NoConnection");
}

void CKelvoNetworkConnectionP2P::AddReliableMessagesToSignal(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow)
{
    if (msg.has_connection_closed()) {
        m_vecUnackedOutboundMessages.clear();
        return;
    }
    const bool bAllDue = msg.has_connect_request() || msg.has_connect_ok();
    size_t i = 0;
    while (i < m_vecUnackedOutboundMessages.size() && !bAllDue && m_vecUnackedOutboundMessages[i].m_usecRetry > usecNow)
        ++i;
    if (i >= m_vecUnackedOutboundMessages.size())
        return;
    msg.set_first_reliable_msg(m_vecUnackedOutboundMessages[i].m_nID);
    // A run is never cut before its first message; after that it stops at 800 bytes.
    int cbRun = 0;
    for (; i < m_vecUnackedOutboundMessages.size(); ++i) {
        P2PUnackedReliableMessage &e = m_vecUnackedOutboundMessages[i];
        if (cbRun > 0 && cbRun + e.m_cbSerialized > k_cbMaxReliableRunPerSignal)
            break;
        cbRun += e.m_cbSerialized;
        *msg.add_reliable_messages() = e.m_msg;
        e.m_usecRetry = usecNow + k_usecReliableMessageRTO;
    }
}

bool CKelvoNetworkConnectionP2P::BuildAndSendSignal(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow,
                                                    const char *pszReason)
{
    if (!m_pSignaling)
        return false;
    if (m_bNeedToSendConnectOK) {
        Assert(m_bConnectionInitiatedRemotely && m_bCryptKeysValid);
        *msg.mutable_connect_ok()->mutable_cert() = m_msgSignedCertLocal;
        *msg.mutable_connect_ok()->mutable_crypt() = m_msgSignedCryptLocal;
        m_bNeedToSendConnectOK = false;
    }
    if (GetState() == k_EKelvoNetworkingConnectionState_Connecting && !m_bConnectionInitiatedRemotely &&
        !msg.has_connection_closed()) {
        auto *pReq = msg.mutable_connect_request();
        *pReq->mutable_cert() = m_msgSignedCertLocal;
        *pReq->mutable_crypt() = m_msgSignedCryptLocal;
        if (m_connectionConfig.LocalVirtualPort.Get() >= 0)
            pReq->set_from_virtual_port(uint32(m_connectionConfig.LocalVirtualPort.Get()));
        if (m_nRemoteVirtualPort >= 0)
            pReq->set_to_virtual_port(uint32(m_nRemoteVirtualPort));
    }
    if (!msg.has_connect_request()) {
        if (m_unConnectionIDRemote != 0)
            msg.set_to_connection_id(m_unConnectionIDRemote);
        else
            AssertMsg(msg.has_connection_closed(), "msg.has_connection_closed()");
    }
    char sz[KelvoNetworkingIdentity::k_cchMaxString];
    if (!m_identityRemote.IsInvalid()) {
        m_identityRemote.ToString(sz, sizeof(sz));
        msg.set_to_identity(sz);
    }
    m_identityLocal.ToString(sz, sizeof(sz));
    msg.set_from_identity(sz);
    msg.set_from_connection_id(m_unConnectionIDLocal);
    PopulateRendezvousMsg(msg, usecNow);
    m_pszNeedToSendSignalReason = nullptr;
    m_usecSendSignalDeadline = k_nThinkTime_Never;
    AddReliableMessagesToSignal(msg, usecNow);
    msg.set_ack_reliable_msg(m_nLastRecvRendesvousMessageID);

    P2PSpew(6, "[%s] Sending P2PRendezvous (%s)\n", GetDescription(), pszReason);
    P2PSpew(7, "%s\n\n", msg.DebugString().c_str());
    const std::string strMsg = msg.SerializeAsString();
    KelvoNetConnectionInfo_t info;
    PopulateConnectionInfo(info);
    if (!m_pSignaling->SendSignal(m_hConnectionSelf, info, strMsg.data(), int(strMsg.size()))) {
        ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError, "%s",
                                               "Failed to send P2P signal");
        return false;
    }
    m_usecWhenSentLastSignal = usecNow;
    if (msg.has_connect_request()) {
        m_usecWhenSentConnectRequest = usecNow;
        m_bNeedToResendConnectRequest = false;
    }
    int64 usecNext = usecNow + k_usecMinSignalInterval;
    if (!m_vecUnackedOutboundMessages.empty()) {
        int64 usecRetry = k_nThinkTime_Never;
        for (const P2PUnackedReliableMessage &e : m_vecUnackedOutboundMessages)
            usecRetry = std::min(usecRetry, e.m_usecRetry);
        usecNext = std::max(usecNext, usecRetry);
    }
    EnsureMinThinkTime(usecNext);
    m_bWaitForInitialRoutingReady = false;
    return true;
}

void SendP2PRejection(IKelvoNetworkingSignalingRecvContext *pContext, const KelvoNetworkingIdentity &identityLocal,
                      uint32 unConnectionIDLocal, const KelvoNetworkingIdentity &identityPeer,
                      const CMsgKelvoNetworkingP2PRendezvous &msg, int nReasonCode, const char *pszFmt, ...)
{
    if (!msg.from_connection_id() || msg.from_identity().empty())
        return;
    char szText[256];
    va_list ap;
    va_start(ap, pszFmt);
    std::vsnprintf(szText, sizeof(szText), pszFmt, ap);
    va_end(ap);
    CMsgKelvoNetworkingP2PRendezvous msgReject;
    msgReject.set_to_connection_id(msg.from_connection_id());
    msgReject.set_to_identity(msg.from_identity());
    if (!identityLocal.IsInvalid()) {
        char szLocal[KelvoNetworkingIdentity::k_cchMaxString];
        identityLocal.ToString(szLocal, sizeof(szLocal));
        msgReject.set_from_identity(szLocal);
    }
    if (unConnectionIDLocal != 0)
        msgReject.set_from_connection_id(unConnectionIDLocal);
    msgReject.mutable_connection_closed()->set_reason_code(uint32(nReasonCode));
    msgReject.mutable_connection_closed()->set_debug(szText);
    const std::string str = msgReject.SerializeAsString();
    pContext->SendRejectionSignal(identityPeer, str.data(), int(str.size()));
}

int64 CKelvoNetworkConnectionP2P::CheckWaitForInitialRoutingReady(int64 usecNow)
{
    if (m_pTransportP2PQRN && !m_pTransportP2PQRN->BPingDataReadyForRouting()) {
        const int64 usecGiveUp = m_usecWhenEnteredState + k_usecWaitRoutingReadyMax;
        if (usecNow < usecGiveUp)
            return std::min(usecGiveUp, usecNow + k_usecWaitRoutingReadyLook);
    }
    m_bWaitForInitialRoutingReady = false;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Thinking
// ---------------------------------------------------------------------------------------------

int64 CKelvoNetworkConnectionP2P::NextSignalDue() const
{
    int64 usecDue = m_usecSendSignalDeadline;
    for (const P2PUnackedReliableMessage &e : m_vecUnackedOutboundMessages)
        usecDue = std::min(usecDue, e.m_usecRetry);
    if (usecDue == k_nThinkTime_Never)
        return k_nThinkTime_Never;
    return std::max(usecDue, m_usecWhenSentLastSignal + k_usecMinSignalInterval);
}

void CKelvoNetworkConnectionP2P::ThinkConnection(int64 usecNow)
{
    if (m_pTransportICEPendingDelete)
        DestroyICENow();
    if (GetState() != k_EKelvoNetworkingConnectionState_Connecting)
        ThinkSelectTransport(usecNow);
    if (!m_pSignaling)
        return;
    if (GetState() == k_EKelvoNetworkingConnectionState_Connecting) {
        if (!BEnsureLocalCrypto(usecNow)) {
            EnsureMinThinkTime(usecNow + k_usecLocalCryptoRetry);
            return;
        }
        if (m_bConnectionInitiatedRemotely)
            return;
    }
    const int64 usecDue = NextSignalDue();
    if (usecDue == k_nThinkTime_Never)
        return;
    if (usecNow < usecDue) {
        EnsureMinThinkTime(usecDue);
        return;
    }
    if (m_bWaitForInitialRoutingReady) {
        const int64 usecLook = CheckWaitForInitialRoutingReady(usecNow);
        if (usecLook != 1) {
            EnsureMinThinkTime(usecLook);
            return;
        }
    }
    CMsgKelvoNetworkingP2PRendezvous msg;
    BuildAndSendSignal(msg, usecNow, m_pszNeedToSendSignalReason ? m_pszNeedToSendSignalReason : "ReliableRTO");
}

int64 CKelvoNetworkConnectionP2P::ThinkConnecting(int64 usecNow)
{
    Assert(!m_bConnectionInitiatedRemotely && !m_pParentListenSocket);
    if (!m_pSignaling) {
        AssertMsg(false, "No signaling?");
        return k_nThinkTime_Never;
    }
    // A resend the peer asked for (through a relay) goes at once.
    const bool bResend = m_bNeedToResendConnectRequest;
    if (m_bWaitForInitialRoutingReady && !bResend) {
        const int64 usecLook = CheckWaitForInitialRoutingReady(usecNow);
        if (usecLook != 1)
            return usecLook;
    }
    const int64 usecDue = std::min(m_usecSendSignalDeadline, m_usecWhenSentConnectRequest + k_usecP2PConnectRequestInterval);
    if (usecNow < usecDue && !bResend)
        return usecDue;
    P2PSpew(5, "[%s] Sending P2P ConnectRequest\n", GetDescription());
    CMsgKelvoNetworkingP2PRendezvous msg;
    BuildAndSendSignal(msg, usecNow, bResend ? "ConnectRequestResend" : "ConnectRequest");
    return usecNow + k_usecP2PConnectRequestInterval;
}

// ---------------------------------------------------------------------------------------------
// Receiving
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionP2P::ApplyReliableMessages(const CMsgKelvoNetworkingP2PRendezvous &msg)
{
    const uint32 nFirst = msg.first_reliable_msg();
    if (nFirst > m_nLastRecvRendesvousMessageID + 1)
        return; // a gap: nothing applies until the missing ones come again
    for (int i = int(m_nLastRecvRendesvousMessageID + 1 - nFirst); i < msg.reliable_messages_size(); ++i) {
        ++m_nLastRecvRendesvousMessageID;
        const auto &rel = msg.reliable_messages(i);
        if (!rel.has_ice())
            continue;
        if (m_pTransportICE) {
            RouteRendezvousToICE(rel.ice(), GetLocalTimestampUsec());
            continue;
        }
        if (GetState() != k_EKelvoNetworkingConnectionState_Connecting || m_msgICESessionSummary.has_failure_reason_code())
            continue;
        if (m_vecPendingICEMessages.size() >= k_nMaxPendingICEMessages) {
            SpewWarning("[%s] Too many pending ICE messages (%d); dropping one\n", GetDescription(),
                        int(m_vecPendingICEMessages.size()));
            continue;
        }
        m_vecPendingICEMessages.push_back(rel.ice());
    }
}

bool CKelvoNetworkConnectionP2P::ProcessSignal(const CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow)
{
    if (msg.has_hosted_server_ticket()) {
        ConnectionState_ProblemDetectedLocally(k_nP2PEnd_HostedServer, "%s",
                                               "Peer is a hosted dedicated server.  Not supported.");
        return false;
    }
    if (m_pTransportP2PQRN) {
        if (msg.has_qrn_routes())
            m_pTransportP2PQRN->RecvRoutes(msg.qrn_routes());
        if (msg.has_ack_peer_routes_revision())
            m_pTransportP2PQRN->RecvRoutesAck(msg.ack_peer_routes_revision());
    }
    if (msg.has_connection_closed()) {
        m_vecUnackedOutboundMessages.clear();
        m_nLastSendRendesvousMessageID = 0;
    }
    if (!msg.has_ice_enabled()) {
        ICEFailed(k_nICEFailure_PeerNotEnabled, "Peer sent signal without ice_enabled set");
        const uint32 nPeerVersion = m_msgCryptRemote.protocol_version();
        if (!msg.has_ack_reliable_msg() && nPeerVersion <= 9) {
            Assert(m_nLastRecvRendesvousMessageID == 0);
            m_vecUnackedOutboundMessages.clear();
            m_nLastSendRendesvousMessageID = 0;
        }
    }
    if (msg.has_connection_closed()) {
        const auto &closed = msg.connection_closed();
        if (closed.reason_code() != k_nP2PReason_NoConnection) {
            SendNoConnectionSignal(usecNow);
            ConnectionState_ClosedByPeer(int(closed.reason_code()), closed.debug().c_str());
        } else {
            ConnectionState_ClosedByPeer(k_nP2PEnd_PeerSentNoConnection, "Received unexpected P2P 'no connection' signal");
        }
        return true;
    }
    if (msg.ack_reliable_msg() != 0) {
        auto &v = m_vecUnackedOutboundMessages;
        size_t n = 0;
        while (n < v.size() && v[n].m_nID <= msg.ack_reliable_msg())
            ++n;
        v.erase(v.begin(), v.begin() + long(n));
    }
    if (msg.has_first_reliable_msg()) {
        ScheduleSendSignal("AckMessages");
        ApplyReliableMessages(msg);
    }
    if (!ProcessSignalByState(msg, usecNow))
        return false;
    for (const auto &app : msg.application_messages())
        ReceivedMessageData(app.data().data(), int(app.data().size()), 0, int64(app.msg_num()), int(app.flags()),
                            usecNow);
    return true;
}

bool CKelvoNetworkConnectionP2P::ProcessSignalByState(const CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow)
{
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        if (!msg.has_connect_ok())
            return true;
        if (m_bConnectionInitiatedRemotely) {
            P2PSpew(4, "[%s] Ignoring P2P connect_ok, since they initiated the connection\n", GetDescription());
            return false;
        }
        P2PSpew(5, "[%s] Received ConnectOK in P2P Rendezvous.\n", GetDescription());
        ProcessSignal_ConnectOK(msg.connect_ok(), usecNow);
        return true;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        SendNoConnectionSignal(usecNow);
        return true;
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
        SendConnectionClosedSignal(usecNow);
        return true;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger:
        if (msg.has_connect_request()) {
            if (m_bConnectionInitiatedRemotely)
                QueueSendConnectOK();
            else
                AssertMsg(false, "Received ConnectRequest in P2P rendezvous message, but we are the 'client'!");
        }
        return true;
    default:
        Assert(false);
        SendConnectionClosedSignal(usecNow);
        return true;
    }
}

void CKelvoNetworkConnectionP2P::ProcessSignal_ConnectOK(const CMsgKelvoNetworkingP2PRendezvous_ConnectOK &msgConnectOK,
                                                         int64 usecNow)
{
    Assert(!m_bConnectionInitiatedRemotely);
    if (!BRecvCryptoHandshake(msgConnectOK.cert(), msgConnectOK.crypt(), false)) {
        Assert(GetState() == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
        P2PSpew(4, "Failed crypto init in ConnectOK packet.  %s", m_szCloseDebug);
        return;
    }
    m_statsEndToEnd.m_usecTimeLastRecv = usecNow;
    ConnectionState_FindingRoute(usecNow);
}

// The signal's sender as an identity. False: refused (logged).
static bool BParseSender(const CMsgKelvoNetworkingP2PRendezvous &msg, KelvoNetworkingIdentity &identityPeer)
{
    if (msg.from_identity().empty()) {
        SpewWarning("Bad P2P signal: no from_identity\n");
        return false;
    }
    if (!identityPeer.ParseString(msg.from_identity().c_str())) {
        SpewWarning("Bad P2P signal: invalid from_identity '%s'\n", msg.from_identity().c_str());
        return false;
    }
    return true;
}

// A signal addressed by our connection id.
static bool ReceivedSignalToConnection(IConnectionSocketsInterface *pInterface,
                                       const CMsgKelvoNetworkingP2PRendezvous &msg,
                                       const KelvoNetworkingIdentity &identityPeer, int nLogLevel, int64 usecNow)
{
    ConnectionScopeLock scopeLock;
    CKelvoNetworkConnectionBase *pBase = GetConnectionByHandle(msg.to_connection_id(), scopeLock);
    if (pBase && pBase->m_pKelvoNetworkingSocketsInterface != pInterface) {
        scopeLock.Unlock();
        pBase = nullptr;
    }
    if (!pBase) {
        if (nLogLevel > 4)
            SpewMsg("Ignoring P2PRendezvous from %s to unknown connection #%u\n", msg.from_identity().c_str(),
                    msg.to_connection_id());
        return false;
    }
    CKelvoNetworkConnectionP2P *pConn = pBase->GetP2PConnection();
    if (!pConn) {
        SpewWarning("[%s] Got P2P signal from %s.  Wrong connection type!\n", pBase->GetDescription(),
                    msg.from_identity().c_str());
        return false;
    }
    if (pConn->LogLevelRendezvous() >= 6)
        SpewVerbose("[%s] Recv P2PRendezvous\n", pConn->GetDescription());
    if (pConn->LogLevelRendezvous() >= 7)
        SpewDebug("%s\n\n", msg.DebugString().c_str());
    const KelvoNetworkingIdentity &idRemote = pConn->m_identityRemote;
    const bool bLearn = pConn->GetState() == k_EKelvoNetworkingConnectionState_Connecting &&
                        (idRemote.IsInvalid() || (idRemote.GetIPAddr() && idRemote.GetIPAddr()->IsLocalHost()));
    if (bLearn) {
        Assert(!pConn->m_bConnectionInitiatedRemotely);
        pConn->m_identityRemote = identityPeer;
        pConn->SetDescription();
    } else if (!(identityPeer == idRemote)) {
        SpewWarning("[%s] Got P2P signal from wrong remote identity '%s'\n", pConn->GetDescription(),
                    msg.from_identity().c_str());
        return false;
    }
    if (pConn->m_unConnectionIDRemote == 0) {
        pConn->m_unConnectionIDRemote = msg.from_connection_id();
    } else if (pConn->m_unConnectionIDRemote != msg.from_connection_id()) {
        SpewWarning("Ignoring P2P signal from %s.  For our cxn #%u, they first used remote cxn #%u, now using #%u",
                    msg.from_identity().c_str(), pConn->m_unConnectionIDLocal, pConn->m_unConnectionIDRemote,
                    msg.from_connection_id());
        return false;
    }
    if (pConn->m_unConnectionIDRemote == 0)
        return false;
    char errMsg[1024] = {};
    if (!pConn->BEnsureInP2PConnectionMapByRemoteInfo(errMsg))
        return false;
    return pConn->ProcessSignal(msg, usecNow);
}

bool InternalReceivedP2PSignal(IConnectionSocketsInterface *pInterface, const CMsgKelvoNetworkingP2PRendezvous &msg,
                               IKelvoNetworkingSignalingRecvContext *pContext, int64 usecNow)
{
    KelvoNetworkingIdentity identityPeer;
    if (!BParseSender(msg, identityPeer))
        return false;
    const int nLogLevel = pInterface->InheritedConnectionConfig().LogLevel_P2PRendezvous.Get();
    if (msg.has_to_connection_id())
        return ReceivedSignalToConnection(pInterface, msg, identityPeer, nLogLevel, usecNow);
    if (!msg.has_from_connection_id()) {
        SpewWarning("Bad P2P signal from '%s': neither from/to connection IDs present\n", msg.from_identity().c_str());
        return false;
    }
    ConnectionScopeLock scopeLock;
    CKelvoNetworkConnectionP2P *pConn = FindP2PConnectionByRemoteInfo(identityPeer, msg.from_connection_id());
    if (pConn && pConn->m_pKelvoNetworkingSocketsInterface == pInterface) {
        scopeLock.Lock(pConn->GetLock(), "ReceivedP2PCustomSignal");
        return pConn->ProcessSignal(msg, usecNow);
    }
    if (msg.has_connect_request())
        return ReceivedP2PConnectRequest(pInterface, msg, identityPeer, pContext, scopeLock, usecNow);
    SpewWarning("Ignoring P2P signal from '%s', unknown remote connection #%u\n", msg.from_identity().c_str(),
                msg.from_connection_id());
    return false;
}

} // namespace KelvoNetworkingSocketsLib
