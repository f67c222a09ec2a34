// The relay session transport: the base of every relay transport (the P2P connection's,
// p2p/relay/kelvonetworkingsockets_p2p_qrn.h, is the one this program makes). The relay client
// services it while it exists (router messages, pings, session statistics, selection and
// session requests) and reaches the transport only through this class and its virtual members.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaystats.h"

namespace KelvoNetworkingSocketsLib {

// A transport the relay client services while it exists: its relay sessions (one per router
// it holds a session with), the active pair (primary, backup), the primary's history, the
// migration target, and the closing messages and router messages for its sessions. Sessions,
// their lists and every router message for them are handled with the global lock and the
// connection's lock held; the transport owns its sessions. Defined in
// kelvodatagram_relaysession.cpp and the other relay client sources named at its members.
class CConnectionTransportQRNBase : public CConnectionTransport, public IRelayNetworkClient, public IRelayTransportForPings
{
public:
    // Joins g_vecRelayTransportsForPings.
    CConnectionTransportQRNBase(CKelvoNetworkConnectionBase &connection, int nClientType = k_nRelayClientKind_P2P);

    // ---- CConnectionTransport ----
    // Destroys every session ("ConnectionShutdown") and leaves the relay transports' list.
    void TransportFreeResources() override;
    // Whether a session is active (false: data waits in the connection's queues).
    bool BCanSendEndToEndData() const override { return !m_vecActiveSessions.empty(); }
    // Relayed flag; the primary router's POP as the relay POP.
    void FillConnectionInfo(KelvoNetConnectionInfo_t &info) override;
    // Live states schedule the session-statistics think at once; closing states send
    // ConnectionClosed to every router that has not closed the connection itself.
    void TransportConnectionStateChanged(int eOldState) override;
    void TransportGuessTimeoutReason(int &nReason, char *pszText, int64 usecNow) override;

    // ---- IRelayTransportForPings ----
    // As the interface declares them; what each answers when it has nothing to give (false,
    // -1) is written there.
    bool BIsActive() const override;
    bool BHasRequiredSessions() const override;
    uint32 LocalConnectionID() const override { return m_connection.m_unConnectionIDLocal; }
    int ClientKind() const override { return m_nClientType; }
    ConnectionLock &ConnectionLockForMessages() override { return m_connection.GetLock(); }
    int MigrationTargetServer() const override { return m_idxServerMigrationTarget; }
    int ActiveSessionRank(const ClientRelaySession *pSession) const override;
    // The session's statistics in place of a raw ping: true only when the session is active, the
    // connection's wire state is Connected and the statistics went out. Takes the connection's
    // lock (waiting).
    bool BSendSessionStatsForPing(ClientRelaySession *pSession, int64 usecNow, const char *pszReason) override;
    void ThinkSessions(int64 usecNow) override;
    // In migration state 1: takes the primary router's requested address as the target when it
    // is a known address of the same POP, not failed and not shutting down (each refusal logged).
    void StartMigration(int64 usecNow) override;
    void WakeConnection() override { m_connection.SetNextThinkTimeASAP(); }
    void OnNetworkRevisionChanged() override {}
    // The router reached its replacement-seek time: logged when it carries this transport's
    // primary or backup (the next selection then looks elsewhere).
    void OnDowntimeWarning(RelayServer *pServer) override;
    // Takes the connection's lock (waiting), destroys the session, releases the lock.
    void DestroySessionLocked(ClientRelaySession *pSession, const char *pszReason) override;
    // The router is going: no session may be left on it; a migration target on it is cleared.
    void OnRelayServerRemoved(RelayServer *pServer, const char *pszReason) override;
    const char *ConnectionDescription() const override { return m_connection.GetDescription(); }
    // The data path (kelvodatagram_routerdata.cpp).
    void RecvDataRouterToClient(ClientRelaySession *pSession, const RecvPktInfo_t &info) override;
    // A decrypted router-to-client data packet whose relay number nRelayPktNum is new or late:
    // this base records the relay number and drops the packet (logged; kelvodatagram_routerdata.cpp);
    // the P2P transport takes it.
    virtual void RecvDataPacket(ClientRelaySession &session, const RouterToClientData &d, int64 nRelayPktNum,
                                RecvPacketContext_t &ctx);
    void ProcessMessage_NoSession(ClientRelaySession *pSession, const CMsgKelvoDatagramNoSessionRelayToClient &msg,
                                  int64 usecNow) override;
    void ProcessMessage_ConnectionClosed(ClientRelaySession *pSession, const CMsgKelvoDatagramConnectionClosed &msg, int cbPkt,
                                         int64 usecNow) override;
    void ProcessMessage_NoConnection(ClientRelaySession *pSession, const CMsgKelvoDatagramNoConnection &msg,
                                     int64 usecNow) override;

    // ---- sessions ----
    // A session this transport holds on the router: listed on both sides, link statistics reset
    // Idle at the current time, sequence numbers from 2, score unknown. Never fails.
    ClientRelaySession *CreateSession(RelayServer &server, const std::string &strRoutingToken);
    // Takes the session out of both lists (and the active pair; losing the primary empties the
    // pair and keeps the reason and time for the next switch report) and frees it. Connection
    // lock held.
    virtual void DestroySession(ClientRelaySession *pSession, const char *pszReason, int64 usecNow);
    // Empties the active pair and destroys every session, last first.
    void DestroyAllSessions(const char *pszReason);
    // Sessions of this transport the router removal detached while another connection's lock
    // was held: a task queued to this transport destroys them under its own lock.
    void QueueDestroyDetachedSessions(const char *pszReason) override;
    void DestroyDetachedSessions(const char *pszReason);
    void ResetPrimaryHistory();
    // "primary NAME", "backup NAME" or the name alone; never fails.
    std::string DescribeRelay(const RelayServer &server) const;

    // ---- closing messages ----
    // False: nothing was sent (no socket or the send failed).
    bool SendConnectionClosed(RelayServer &server, ClientRelaySession *pSession, bool bEndToEnd);
    bool SendConnectionClosedToSession(ClientRelaySession *pSession, bool bEndToEnd);
    virtual void FillConnectionClosedMsg(CMsgKelvoDatagramConnectionClosed &msg, const RelayServer &server,
                                         ClientRelaySession *pSession, bool bEndToEnd);
    void FillNoConnectionMsg(CMsgKelvoDatagramNoConnection &msg, ClientRelaySession *pSession) override;
    // Code 5003 and its text when a relay cluster or address is forced; false otherwise.
    bool DescribeForcedRelayTimeout(int &nReason, char *pszText) const;

    // ---- selection (kelvodatagram_relayselection.cpp) ----
    // The router's score for this connection. False: a ping-only alternate, or its cluster has
    // no usable ping; m is then not to be used.
    bool BGetRelayMetrics(const RelayServer &server, RelayMetrics &m, int64 usecNow) const;
    // The route's part of the score (remote front and interior pings, route penalties). False:
    // no route through this router. This base: the route ends at the router.
    virtual bool ComputeRouteMetrics(const RelayServer &server, RelayMetrics &m);
    // Scores every router, keeps or switches the primary (hysteresis, confirmation pings,
    // switch report), follows a migration and picks a backup in another cluster.
    virtual void SelectActiveSessions(int64 usecNow);
    void CheckMigration();
    // Asks routers for sessions the connection wants; nothing in this base.
    virtual void PrepareSessionRequests(int64) {}
    // ---- session requests (kelvodatagram_sessionrequests.cpp) ----
    // Works through the candidates (best first) until nWanted are covered by a session, a
    // request under way or a router that answers: a stale challenge (over 10 s) is cleared and a
    // ping asks for a new one, a doubtful router is pinged to confirm, and a router with a fresh
    // challenge gets one request per pass, then none for 750 ms.
    void PrepareSessionRequestsForRoutes(std::vector<RouteMetrics> &vecCandidates, int nWanted, int64 usecNow);
    // The session request to the router (the relay P2P sessions build it); this base logs it and
    // counts it in m_nSessionRequestsSent.
    virtual void SendSessionRequest(RelayServer &server, const RouteMetrics &m);
    int m_nSessionRequestsSent = 0;

    // The active sessions: the primary, then the backup; null when there is none.
    ClientRelaySession *PrimarySession() const { return m_vecActiveSessions.empty() ? nullptr : m_vecActiveSessions[0]; }
    ClientRelaySession *BackupSession() const { return m_vecActiveSessions.size() < 2 ? nullptr : m_vecActiveSessions[1]; }

    // ---- the ping sample a router asks for (kelvodatagram_pingsample.cpp) ----
    // Builds the reply for this connection (at most 1292 bytes, the connection's own POPs first)
    // and sends it to the router as control id 15.
    void SendPingSampleReply(RelayServer &server) override;
    // 1: the clusters' best route to a POP; 0 (this base): the first of their top three.
    virtual int GetRouteTableMode() const { return 0; }
    // The transport's own routes per POP entry (configuration order); none in this base.
    virtual void FillPingSampleReplyRoutes(google::protobuf::RepeatedPtrField<CMsgKelvoDatagramClientPingSampleReply_POP> &) {}

    // ---- session statistics (kelvodatagram_relaystats.cpp) ----
    // The session-statistics think: every session's activity level follows its role, reply
    // time-outs and expected acks expire, and each session whose link needs it sends its
    // statistics (a backup also after 45 s of silence). Scheduled no later than the earliest next
    // reason. Connection lock held (the lockable thinker takes it).
    void ThinkSessionStats(int64 usecNow);
    // Builds and sends one statistics message for the session (inline in a data packet when the
    // end-to-end layer sends one). False: nothing went out; the pended acks stay. This base has
    // no statistics to send.
    virtual bool SendSessionStats(ClientRelaySession &, EStatsAckRequest, bool, int64, const char *) { return false; }
    // Runs ThinkSessionStats under the connection's lock (tried without waiting).
    class CSessionStatsThinker final : public IThinker
    {
    public:
        explicit CSessionStatsThinker(CConnectionTransportQRNBase &owner) : m_owner(owner) {}
        // False, without waiting, while another thread holds the connection's lock.
        bool TryLock() const override { return m_owner.m_connection.GetLock().try_lock(); }
        void Think(int64 usecNow) override;

    private:
        CConnectionTransportQRNBase &m_owner;
    };
    CSessionStatsThinker m_thinkSessionStats{ *this };

    int m_nClientType;
    // Element 0 the primary, element 1 the backup; at most two.
    std::vector<ClientRelaySession *> m_vecActiveSessions;
    std::vector<ClientRelaySession *> m_vecAllRelaySessions;
    int m_eMigrationState = 0;
    int m_idxServerMigrationTarget = -1;
    CIPAndPort m_adrPrimary;
    uint32 m_idPrimaryPOP = 0;
    int64 m_usecPrimarySelected = 0;
    int64 m_usecLostPrimary = 0;
    int m_nPrimaryPacketsRecv = 0;
    char m_szLostPrimaryReason[64] = {};
    bool m_bUsedRelayOverride = false;
    // Every router scored when the current primary was taken.
    std::vector<std::pair<CIPAndPort, RelayMetrics>> m_vecSelectionSnapshot;
    // When the session think last ran (0 never).
    int64 m_usecLastSessionThink = 0;

protected:
    // Asserts that both session lists are empty.
    ~CConnectionTransportQRNBase() override;
    void LeaveRelayTransports();
    void AbandonMigration();
    // A migration target: checked while it has no session; abandoned once it has one but is not
    // the primary.
    void FollowMigrationTarget();
    void SendSwitchedPrimary(ClientRelaySession &newPrimary, const RelayMetrics *pOldNow, int64 usecNow);
    void TakePrimary(ClientRelaySession &session, const RelayMetrics *pOldNow, int64 usecNow,
                     std::vector<std::pair<CIPAndPort, RelayMetrics>> &vecSnapshot);
    class CDetachedSessionsTask;
    CTaskTarget m_taskTarget;
};

} // namespace KelvoNetworkingSocketsLib
