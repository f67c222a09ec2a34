// The relay session transport: the sessions of a relayed connection (one per router), their
// creation and destruction, the active pair and the primary's history, router removal with the
// sessions on it, the closing messages (ConnectionClosed, NoConnection) and what the transport
// does when a router reports a connection closed or unknown or a session gone. Runs with the
// global lock held; session operations and router messages also hold the connection's lock.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// A session's peer protocol version on the client-router hop, and its first sequence number.
constexpr uint32 k_nRelaySessionProtocolVersion = 13;
constexpr int64 k_nRelaySessionFirstSendSeq = 2;
// The close reason of a connection a router reports unknown.
constexpr int k_nRelayNoConnectionReason = 5010;

template <typename T> void EraseUnordered(std::vector<T> &vec, T v)
{
    auto it = std::find(vec.begin(), vec.end(), v);
    if (it == vec.end())
        return;
    *it = vec.back();
    vec.pop_back();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The transport's life
// ---------------------------------------------------------------------------------------------

// The task that destroys sessions a router removal detached; cancelled when the transport goes.
class CConnectionTransportQRNBase::CDetachedSessionsTask final : public CQueuedTaskOnTarget<CTaskTarget>
{
public:
    CDetachedSessionsTask(CConnectionTransportQRNBase *pTransport, const char *pszReason) : m_pTransport(pTransport)
    {
        snprintf(m_szReason, sizeof(m_szReason), "%s", pszReason ? pszReason : "");
    }
    // Runs with the global lock held (locked queue); the transport still exists (the task is
    // cancelled with its target otherwise).
    void Run() override
    {
        ConnectionScopeLock lock(m_pTransport->m_connection.GetLock(), "DestroyDetachedSessions");
        m_pTransport->DestroyDetachedSessions(m_szReason);
    }

private:
    CConnectionTransportQRNBase *m_pTransport;
    char m_szReason[128];
};

CConnectionTransportQRNBase::CConnectionTransportQRNBase(CKelvoNetworkConnectionBase &connection, int nClientType)
    : CConnectionTransport(connection), m_nClientType(nClientType)
{
    ResetPrimaryHistory();
    g_vecRelayTransportsForPings.push_back(this);
}

CConnectionTransportQRNBase::~CConnectionTransportQRNBase()
{
    AssertMsg(m_vecActiveSessions.empty(), "m_vecActiveSessions.IsEmpty()");
    AssertMsg(m_vecAllRelaySessions.empty(), "m_vecAllRelaySessions.IsEmpty()");
    LeaveRelayTransports();
}

void CConnectionTransportQRNBase::LeaveRelayTransports()
{
    EraseUnordered(g_vecRelayTransportsForPings, static_cast<IRelayTransportForPings *>(this));
}

void CConnectionTransportQRNBase::TransportFreeResources()
{
    m_taskTarget.CancelQueuedTasks();
    DestroyAllSessions("ConnectionShutdown");
    LeaveRelayTransports();
}

void CConnectionTransportQRNBase::ResetPrimaryHistory()
{
    m_szLostPrimaryReason[0] = '\0';
    m_adrPrimary.Clear();
    m_idPrimaryPOP = 0;
    m_usecPrimarySelected = 0;
    m_usecLostPrimary = 0;
    m_nPrimaryPacketsRecv = 0;
    m_eMigrationState = 0;
    m_idxServerMigrationTarget = -1;
}

bool CConnectionTransportQRNBase::BIsActive() const
{
    switch (m_connection.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected: return true;
    default: return false;
    }
}

int CConnectionTransportQRNBase::ActiveSessionRank(const ClientRelaySession *pSession) const
{
    for (size_t i = 0; i < m_vecActiveSessions.size(); ++i)
        if (m_vecActiveSessions[i] == pSession)
            return int(i);
    return -1;
}

std::string CConnectionTransportQRNBase::DescribeRelay(const RelayServer &server) const
{
    if (m_vecActiveSessions.size() > 0 && m_vecActiveSessions[0]->m_pServer == &server)
        return std::string("primary ") + server.Name();
    if (m_vecActiveSessions.size() > 1 && m_vecActiveSessions[1]->m_pServer == &server)
        return std::string("backup ") + server.Name();
    return server.Name();
}

// ---------------------------------------------------------------------------------------------
// Sessions
// ---------------------------------------------------------------------------------------------

ClientRelaySession *CConnectionTransportQRNBase::CreateSession(RelayServer &server, const std::string &strRoutingToken)
{
    ClientRelaySession *pSession = new ClientRelaySession;
    pSession->m_pTransport = this;
    pSession->m_pClient = this;
    pSession->m_pServer = &server;
    pSession->m_sRelayRoutingToken = strRoutingToken;
    m_vecAllRelaySessions.push_back(pSession);
    server.m_vecSessions.push_back(pSession);
    const int64 usecNow = GetLocalTimestampUsec();
    LinkStatsTracker<LinkStatsTrackerClientRelaySession> &stats = pSession->m_stats;
    stats.m_pSession = pSession;
    stats.Reset();
    stats.SetActivityLevel(ELinkActivityLevel::Idle, usecNow);
    stats.m_nPeerProtocolVersion = k_nRelaySessionProtocolVersion;
    AssertMsg(stats.m_nNextSendSequenceNumber == 1, "m_nNextSendSequenceNumber == 1");
    stats.m_nNextSendSequenceNumber = k_nRelaySessionFirstSendSeq;
    pSession->m_usecLastRecv = usecNow;
    // A session is made when its router granted it: the link was heard from now.
    stats.m_usecTimeLastRecv = usecNow;
    return pSession;
}

void CConnectionTransportQRNBase::DestroySession(ClientRelaySession *pSession, const char *pszReason, int64 usecNow)
{
    AssertMsg(pSession->m_pClient == this, "pSession->m_pClient == this");
    EraseUnordered(m_vecAllRelaySessions, pSession);
    const char *pszName = pSession->m_pServer ? pSession->m_pServer->Name() : "(removed relay)";
    if (pSession->m_pServer)
        EraseUnordered(pSession->m_pServer->m_vecSessions, pSession);
    const int nRank = ActiveSessionRank(pSession);
    if (nRank == 0) {
        SpewMsg("[%s] Lost primary session %s %s", m_connection.GetDescription(), pszName, pszReason);
        m_vecActiveSessions.clear();
        snprintf(m_szLostPrimaryReason, sizeof(m_szLostPrimaryReason), "%s", pszReason);
        m_usecLostPrimary = usecNow;
    } else if (nRank == 1) {
        SpewMsg("[%s] Lost backup #%d %s.  %s", m_connection.GetDescription(), 1, pszName, pszReason);
        m_vecActiveSessions.resize(1);
    } else {
        SpewMsg("[%s] Discarding inactive session %s.  %s", m_connection.GetDescription(), pszName, pszReason);
    }
    delete pSession;
}

void CConnectionTransportQRNBase::DestroySessionLocked(ClientRelaySession *pSession, const char *pszReason)
{
    ConnectionScopeLock lock(m_connection.GetLock(), "DestroySessionLocked");
    DestroySession(pSession, pszReason, GetLocalTimestampUsec());
}

void CConnectionTransportQRNBase::DestroyAllSessions(const char *pszReason)
{
    m_vecActiveSessions.clear();
    for (size_t i = m_vecAllRelaySessions.size(); i-- > 0;) {
        DestroySessionLocked(m_vecAllRelaySessions[i], pszReason);
        AssertMsg(m_vecAllRelaySessions.size() == i, "m_vecAllRelaySessions.Count() == i");
    }
}

void CConnectionTransportQRNBase::QueueDestroyDetachedSessions(const char *pszReason)
{
    CDetachedSessionsTask *pTask = new CDetachedSessionsTask(this, pszReason);
    pTask->SetTarget(&m_taskTarget);
    pTask->QueueToRunWithGlobalLock("DestroyDetachedSessions");
}

void CConnectionTransportQRNBase::DestroyDetachedSessions(const char *pszReason)
{
    const int64 usecNow = GetLocalTimestampUsec();
    for (size_t i = m_vecAllRelaySessions.size(); i-- > 0;)
        if (!m_vecAllRelaySessions[i]->m_pServer)
            DestroySession(m_vecAllRelaySessions[i], pszReason, usecNow);
}

void CConnectionTransportQRNBase::OnRelayServerRemoved(RelayServer *pServer, const char *)
{
    AssertMsg(pServer->m_vecSessions.empty(), "server.m_vecSessions.Count() == 0");
    if (g_mapRelayServersByAddr.IsValidIndex(m_idxServerMigrationTarget) &&
        g_mapRelayServersByAddr[m_idxServerMigrationTarget] == pServer) {
        m_eMigrationState = 0;
        m_idxServerMigrationTarget = -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Closing messages
// ---------------------------------------------------------------------------------------------

void CConnectionTransportQRNBase::TransportConnectionStateChanged(int)
{
    switch (m_connection.GetState()) {
    case k_EKelvoNetworkingConnectionState_FinWait:
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally: break;
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
        // The links' activity levels follow the new state at once.
        m_thinkSessionStats.EnsureMinThinkTime(GetLocalTimestampUsec());
        return;
    default: return;
    }
    const bool bCurrentTransport = !m_connection.m_pTransport || m_connection.m_pTransport == this;
    ClientRelaySession *pPrimary = PrimarySession();
    for (ClientRelaySession *pSession : std::vector<ClientRelaySession *>(m_vecAllRelaySessions)) {
        if (pSession->m_bRelayReportedClosed || !pSession->m_pServer)
            continue;
        const bool bEndToEnd = bCurrentTransport && (pSession == pPrimary || !pPrimary);
        SendConnectionClosedToSession(pSession, bEndToEnd);
    }
}

bool CConnectionTransportQRNBase::SendConnectionClosedToSession(ClientRelaySession *pSession, bool bEndToEnd)
{
    if (!pSession->m_pServer)
        return false;
    return SendConnectionClosed(*pSession->m_pServer, pSession, bEndToEnd);
}

bool CConnectionTransportQRNBase::SendConnectionClosed(RelayServer &server, ClientRelaySession *pSession, bool bEndToEnd)
{
    CMsgKelvoDatagramConnectionClosed msg;
    msg.set_from_connection_id(m_connection.m_unConnectionIDLocal);
    if (m_connection.m_unConnectionIDRemote)
        msg.set_to_connection_id(m_connection.m_unConnectionIDRemote);
    SpewVerbose("[%s] Sending ConnectionClosed to %s bEndToEnd=%d\n", m_connection.GetDescription(), server.Name(),
                int(bEndToEnd));
    FillConnectionClosedMsg(msg, server, pSession, bEndToEnd);
    const int cbSent = server.SendControlMessage(k_nRelayMsgID_ConnectionClosed, msg, pSession);
    if (cbSent <= 0)
        return false;
    if (bEndToEnd)
        m_connection.m_statsEndToEnd.CountSentPacket(cbSent);
    return true;
}

void CConnectionTransportQRNBase::FillConnectionClosedMsg(CMsgKelvoDatagramConnectionClosed &msg, const RelayServer &server,
                                                          ClientRelaySession *pSession, bool bEndToEnd)
{
    msg.set_reason_code(uint32(m_connection.m_eCloseReason));
    msg.set_debug(m_connection.m_szCloseDebug);
    if (m_connection.GetWireState() == k_EKelvoNetworkingConnectionState_ClosedByPeer) {
        msg.set_relay_mode(CMsgKelvoDatagramConnectionClosed::ClosedByPeer);
    } else if (bEndToEnd) {
        msg.set_relay_mode(CMsgKelvoDatagramConnectionClosed::EndToEnd);
    } else {
        AssertMsg(msg.relay_mode() == CMsgKelvoDatagramConnectionClosed::None,
                  "msg.relay_mode() == CMsgKelvoDatagramConnectionClosed_ERelayMode_None");
        msg.set_relay_mode(CMsgKelvoDatagramConnectionClosed::None);
    }
    ClientRelaySession *pPrimary = PrimarySession();
    if (!pPrimary || pPrimary->m_pServer != &server)
        msg.set_not_primary_session(true);
    msg.set_relay_override_active(m_bUsedRelayOverride);
    if (pSession)
        pSession->m_stats.PopulateLifetimeMessage(*msg.mutable_quality_relay()->mutable_lifetime());
    if (pSession || bEndToEnd)
        m_connection.m_statsEndToEnd.PopulateLifetimeMessage(*msg.mutable_quality_e2e()->mutable_lifetime());
}

void CConnectionTransportQRNBase::FillNoConnectionMsg(CMsgKelvoDatagramNoConnection &msg, ClientRelaySession *pSession)
{
    msg.set_not_primary_session(!PrimarySession() || PrimarySession() != pSession);
    msg.set_relay_override_active(m_bUsedRelayOverride);
    m_connection.m_statsEndToEnd.PopulateLifetimeMessage(*msg.mutable_quality_e2e()->mutable_lifetime());
}

// ---------------------------------------------------------------------------------------------
// Router messages for a session
// ---------------------------------------------------------------------------------------------

namespace {

template <typename Msg> void TakePeerQuality(const Msg &msg, CKelvoNetworkConnectionBase &conn, ClientRelaySession &session, int64 usecNow)
{
    if (msg.has_quality_e2e())
        conn.m_statsEndToEnd.RecordPeerStats(msg.quality_e2e(), usecNow);
    if (msg.has_quality_relay())
        session.m_stats.RecordPeerStats(msg.quality_relay(), usecNow);
}

} // namespace

void CConnectionTransportQRNBase::ProcessMessage_ConnectionClosed(ClientRelaySession *pSession,
                                                                  const CMsgKelvoDatagramConnectionClosed &msg, int cbPkt,
                                                                  int64 usecNow)
{
    const bool bEndToEnd = msg.relay_mode() == CMsgKelvoDatagramConnectionClosed::EndToEnd;
    if (bEndToEnd) {
        m_connection.m_statsEndToEnd.CountReceivedPacket(cbPkt, usecNow);
    }
    TakePeerQuality(msg, m_connection, *pSession, usecNow);
    pSession->m_bRelayReportedClosed = true;
    // The router is trusted: a ConnectionClosed matched by its address and our connection id
    // ends the whole connection.
    m_connection.ConnectionState_ClosedByPeer(int(msg.reason_code()), msg.debug().c_str());
    AssertMsg(msg.relay_mode() != CMsgKelvoDatagramConnectionClosed::ClosedByPeer,
              "msg.relay_mode() != CMsgKelvoDatagramConnectionClosed_ERelayMode_ClosedByPeer");
    if (pSession->m_pServer)
        pSession->m_pServer->SendNoConnection(msg.to_connection_id(), msg.from_connection_id(), bEndToEnd, pSession);
}

void CConnectionTransportQRNBase::ProcessMessage_NoConnection(ClientRelaySession *pSession,
                                                              const CMsgKelvoDatagramNoConnection &msg, int64 usecNow)
{
    TakePeerQuality(msg, m_connection, *pSession, usecNow);
    pSession->m_bRelayReportedClosed = true;
    m_connection.ConnectionState_ClosedByPeer(k_nRelayNoConnectionReason, "Received unexpected 'no connection'");
}

void CConnectionTransportQRNBase::ProcessMessage_NoSession(ClientRelaySession *pSession,
                                                           const CMsgKelvoDatagramNoSessionRelayToClient &msg, int64 usecNow)
{
    RelayServer *pServer = pSession->m_pServer;
    if (!pServer)
        return;
    if (msg.has_seconds_until_shutdown())
        pServer->m_pServerPrimaryTransport->NoteGoingOffline(int(std::min<uint32>(msg.seconds_until_shutdown(), INT32_MAX)),
                                                             usecNow);
    if (msg.has_challenge()) {
        AssertMsg(msg.server_time() != 0, "msg.server_time() != 0");
        pServer->m_nChallenge = msg.challenge();
        if (msg.your_public_ip() != 0 && msg.your_public_port() != 0) {
            CIPAndPort adr;
            adr.SetIPv4(msg.your_public_ip());
            adr.SetPort(uint16(msg.your_public_port()));
            pServer->m_adrPublic = adr;
        } else if (pServer->IsPrimaryTransport()) {
            AssertMsg(false, "%s sent %s without public address", pServer->Name(), msg.GetTypeName().c_str());
        }
        pServer->m_unChallengeServerTime = msg.server_time();
        pServer->m_usecChallengeReceived = usecNow;
    }
    DestroySessionLocked(pSession, "received_nosession");
    ThinkSessions(usecNow);
}

} // namespace KelvoNetworkingSocketsLib
