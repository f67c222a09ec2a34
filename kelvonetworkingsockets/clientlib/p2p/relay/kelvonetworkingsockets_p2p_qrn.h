// The relay transport of a P2P connection, on the relay client's relay session transport
// (qrn/kelvodatagram_relaysession.h): it joins the relay client's list of relay transports,
// selects routes between the POPs near each end from the cluster data and the peer's routes,
// requests sessions along them, exchanges routes messages with the peer in signals and router
// stats, carries the connection's data packets with inline relay statistics, scores its route for
// the connection's transport choice, and ends its connection when the relay network shuts down.
// Its members are defined in this folder. Runs with the global lock and the connection's lock
// held.
#pragma once

#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"

namespace KelvoNetworkingSocketsLib {

// The relay client's score of no route is the P2P transport scoring's.
static_assert(k_nRelayScoreNoRoute == k_nRouteScoreHuge, "one score for no route");

// The POP id as its code ("abc"); never fails.
std::string POPCode(uint32 id);
// "@(none)" for an empty routing token, else "@" and four hex digits of its hash.
std::string DescribeRoutingToken(const std::string &strToken);
// "clusters:{ abc:20+5@ca25 } routes:{ abc-xyz:123 }" (the braces empty for an empty message).
std::string DescribeRoutesMsg(const CMsgKelvoDatagramP2PRoutes &msg);
// Whether two route values differ: they are min(a, b)/15 + 5 or more apart.
bool BRouteValuesDiffer(int a, int b);
// A ping, penalty or score from the peer or a router, as used in 32-bit signed sums: 0..9999
// (larger values make the route unusable anyway).
constexpr int k_nMaxPeerRouteValue = 9999;
// During the connection's first 15 s (its age from creation) a better scored primary route
// replaces the routing summary's initial fields; after that they keep the route it started on.
constexpr int64 k_usecRoutingSummaryInitialWindow = 14999999;
// n, or k_nMaxPeerRouteValue for anything above it; never fails.
int ClampPeerRouteValue(uint32 n);
// A measured end-to-end ping nE split over a route with front ping nL, interior nI and remote
// front nR: the interior and remote parts in proportion to nI and nR. False (both 0): the front
// ping alone exceeds the measurement. Without a measurement (nE < 0) or with nI + nR 0 the
// parts stay nI and nR.
bool SplitEndToEndPing(int nE, int nL, int nI, int nR, int &nIOut, int &nROut);
// F + F/10 + nRest: a route's score with front ping F (a negative F fails an assertion and is
// used as it is).
int RouteScoreWithFront(int nFront, int nRest);
// A route's combined score: the local score alone when either side is 0x7FFFFFFF, else the mean.
int CombinedRouteScore(int nScoreLocal, int nScoreRemote);
// Parses a routes blob from the peer and clamps its values. False: it does not parse; msg is
// then unspecified.
bool BParsePeerRoutes(const std::string &strRoutes, CMsgKelvoDatagramP2PRoutes &msg);

// Whether the relay client's ping data is good enough for routing decisions: by default the
// relay client's own readiness; tests may point it elsewhere. While it is null the answer is
// no, so a connection's first signal waits the full 2 s for it.
extern bool (*g_pfnQRNPingDataReadyForRouting)();

// The routes between the two ends: every usable cluster seen from here and from the peer, the
// candidate routes (local cluster, remote cluster) with their scores from both sides, the best
// route per local cluster that ends on a peer session, and the two candidate lists the session
// requests work through. Rebuilt from the cluster data and the peer's routes message by
// RecalculateRoutes; plain values otherwise. Scores are ms of estimated ping plus penalties;
// k_nRouteScoreHuge (0x0FFFFFFF) or more means no usable route.
struct RouteSelector
{
    struct Cluster
    {
        SharedClusterData *m_pData = nullptr;
        // -1 and 0x10000000 when not usable from here.
        int m_nPingLocal = -1;
        int m_nPenaltyLocal = 0;
        // -1 and 0 when the peer did not name the cluster.
        int m_nPingRemote = -1;
        int m_nPenaltyRemote = 0;
        std::string m_sRemoteSessionToken;
        bool m_bPeerRoutesToCluster = false;
    };
    struct Route
    {
        int m_idxClusterLocal = -1;
        int m_idxClusterRemote = -1;
        int m_nInteriorPing = 0;
        int m_nRouteDataKind = 0;
        int m_nRoutePenalty = 0;
        bool m_bRemoteHasSession = false;
        int m_nScoreLocal = k_nRelayScoreNoRoute;
        int m_nScoreRemote = k_nRelayScoreNoRoute;
        // As CombinedRouteScore of both scores.
        int CombinedScore() const { return CombinedRouteScore(m_nScoreLocal, m_nScoreRemote); }
    };

    std::vector<Cluster> m_vecClusters;
    std::vector<Route> m_vecBestSessionRoute;
    std::vector<RouteMetrics> m_vecCandidatesPeerSession;
    std::vector<RouteMetrics> m_vecCandidatesAnyRoute;
    std::vector<Route> m_vecRoutes;

    // The cluster index of the POP (its index in the network configuration), -1 when unknown.
    int FindClusterByPOPID(KelvoNetworkingPOPID id) const;
    // The index in m_vecRoutes, -1 when absent.
    int FindRoute(int idxLocal, int idxRemote) const;
    // The route (local, remote), added with its local score when new. -1 when the local cluster
    // is not usable from here or has no latency to the remote POP (nothing added).
    int FindOrAddRoute(int idxLocal, int idxRemote);
    // One entry per cluster of the configuration with the local facts; no routes.
    void ResetClusters();
    // The peer's clusters, pings, penalties, tokens and scored routes (its values already clamped
    // to 0..9999; a cluster or route at the limit is not usable and is skipped).
    void ApplyPeerRoutes(const CMsgKelvoDatagramP2PRoutes &msg);
    // The best session route per local cluster and both candidate lists.
    void BuildCandidateLists();
    // P sorted (unscored local routes last, else by combined score) into metrics, cut at the
    // first unusable route.
    void BuildCandidateList(std::vector<const Route *> &vecRoutes, std::vector<RouteMetrics> &vecOut) const;
    // The route that stands for none: both indices -1, both scores 0x0FFFFFFF.
    static Route NoRoute() { return Route(); }
};

// A line of the connection's rendezvous log at nLevel: written when its LogLevel_P2PRendezvous
// reaches the level (inside the relay P2P transport's members).
#define QRNRouteSpew(nLevel, ...)                                                                                      \
    do {                                                                                                               \
        if (RendezvousLogLevel() >= (nLevel))                                                                          \
            KNL_SPEW((nLevel), __VA_ARGS__);                                                                           \
    } while (0)

class CConnectionTransportP2PQRN final : public CConnectionTransportQRNBase, public CConnectionTransportP2PBase
{
public:
    int RendezvousLogLevel() const { return m_connection.m_connectionConfig.LogLevel_P2PRendezvous.Get(); }
    // Joins g_vecQRNClients.
    explicit CConnectionTransportP2PQRN(CKelvoNetworkConnectionP2P &connection);

    // ---- CConnectionTransport ----
    void TransportFreeResources() override;
    // ---- the data path (kelvodatagram_relaydata.cpp) ----
    // One end-to-end data packet through the primary session, with the relay statistics inline
    // when they fit. False: no active session, or the end-to-end layer sent nothing.
    bool SendDataPacket(int64 usecNow) override;
    // The chunk in a client-to-router data packet (pCtx is the QRNSendPacketContext). Bytes sent,
    // or 0 (the send failed; nothing was counted).
    int SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx) override;
    // Builds the packet (header, inline statistics, time since the previous one) around the
    // chunk and sends it to the session's router: the bytes sent. 0 when the session has no
    // router, the packet cannot hold the chunk (asserted) or the send failed.
    int SerializeDataPacket(const void *pChunk, int cbChunk, QRNSendPacketContext &ctx);
    // The statistics after the header when they fit in p..pMaxOut (quality parts dropped until
    // they do); returns the new write position and sets lead bit 0x01 when written. p itself
    // when they cannot fit even bare (a rate-limited warning) or do not serialize to their size
    // (asserted): the packet then goes without them.
    uint8 *SerializeInlineRelayStats(uint8 *p, const uint8 *pMaxOut, uint8 &nLead, QRNSendPacketContext &ctx);
    // A router-to-client data packet the dispatch accepted and decrypted (ctx has the
    // plaintext). Inline statistics that do not parse drop the whole packet (logged).
    void RecvDataPacket(ClientRelaySession &session, const RouterToClientData &d, int64 nRelayPktNum,
                        RecvPacketContext_t &ctx) override;

    // ---- sessions with routers (kelvodatagram_p2psessions.cpp) ----
    // The base think (selection, session requests), then, in FindingRoute, Connected and Linger,
    // the route check: our routes or the ack of the peer's go through the primary's statistics
    // when Connected and as a signal otherwise (or when they may not get through), and a
    // connectivity check when end-to-end connectivity must be confirmed.
    void ThinkSessions(int64 usecNow) override;
    // The signed request; the peer's identity enciphered for the POP's relay key, else the
    // network's (in the clear only when there is no key). Nothing is sent (logged; the next
    // pass tries again) without a valid private key or when the encryption fails.
    void SendSessionRequest(RelayServer &server, const RouteMetrics &m) override;
    // The grant: a new session, or the existing one's token updated; refused in closing states.
    void ProcessMessage_P2PSessionEstablished(RelayServer &server, const CMsgKelvoDatagramP2PSessionEstablished &msg,
                                              int cbPkt, int64 usecNow) override;
    // The base fill, then the session's forward target (when it has one), whether this is the
    // connection's current transport, and the connection's routing summary.
    void FillConnectionClosedMsg(CMsgKelvoDatagramConnectionClosed &msg, const RelayServer &server,
                                 ClientRelaySession *pSession, bool bEndToEnd) override;
    void FillNoConnectionMsg(CMsgKelvoDatagramNoConnection &msg, ClientRelaySession *pSession) override;
    // Standalone statistics by connection state; their relay and end-to-end numbers are tracked.
    void ProcessMessage_ConnectionStats(ClientRelaySession *pSession,
                                        const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                        const RecvPktInfo_t &info) override;

    // ---- statistics (kelvodatagram_p2pstats.cpp) ----
    // The P2P parts of the context (forward target, routes, the end-to-end level and flags),
    // then PopulateSessionStats.
    void InitSessionStatsContext(QRNSendPacketContext &ctx, EStatsAckRequest eRequest, bool bForceEndToEnd);
    // As the relay base declares it: inline in a data packet the end-to-end layer sends now
    // while Connected, else standalone to the session's router. False: nothing went out (no
    // router, or the send failed); the pended acks stay.
    bool SendSessionStats(ClientRelaySession &session, EStatsAckRequest eRequest, bool bEndToEndAllowed, int64 usecNow,
                          const char *pszReason) override;
    // After a statistics message went out, standalone or inline.
    void OnSentStats(ClientRelaySession &session, const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg,
                     const char *pszReason, int64 usecNow);
    void TrackSentStats(ClientRelaySession &session, const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg,
                        const char *pszReason, int64 usecNow);
    // False: no end-to-end connect request travels through the relays (it goes as a signal).
    bool BCanSendEndToEndConnectRequest() const override { return false; }
    // The peer answers through a relay while we are still Connecting: a P2P ConnectRequest
    // travels as a signal, which the connection's next think sends (QueueResendConnectRequest).
    void SendEndToEndConnectRequest(int64 usecNow) override;
    // As the relay base answers: whether an active session can carry data.
    bool BCanSendEndToEndData() const override { return CConnectionTransportQRNBase::BCanSendEndToEndData(); }
    // The end-to-end statistics ride on the primary session's statistics (nothing, reported,
    // without an active session).
    void SendEndToEndStatsMsg(EStatsReplyRequest eRequest, int64 usecNow, const char *pszReason) override;
    // The base fill, then the primary's remote POP (the far end of its best route).
    void FillConnectionInfo(KelvoNetConnectionInfo_t &info) override;
    void TransportConnectionStateChanged(int eOldState) override { CConnectionTransportQRNBase::TransportConnectionStateChanged(eOldState); }

    // ---- CConnectionTransportP2PBase ----
    void P2PTransportUpdateRouteMetrics(int64 usecNow) override;

    // ---- CConnectionTransportQRNBase ----
    void OnRelayNetworkShutdown() override;
    void OnNetworkRevisionChanged() override { m_pszRoutesDirtyReason = "NetworkRevisionChanged"; }
    void OnDowntimeWarning(RelayServer *pServer) override;
    void DestroySession(ClientRelaySession *pSession, const char *pszReason, int64 usecNow) override;
    // Routes recalculated when dirty, the base selection, then our routes message rebuilt.
    void SelectActiveSessions(int64 usecNow) override;
    // The route's remote part from the best session route through the router's cluster. False:
    // no route through that cluster ends on a peer session.
    bool ComputeRouteMetrics(const RelayServer &server, RelayMetrics &m) override;
    // Two sessions from the any-route candidates, one from the peer-session candidates.
    void PrepareSessionRequests(int64 usecNow) override;

    // ---- route selection (kelvonetworkingsockets_p2p_qrn_selection.cpp) ----
    // Why the routes must be recalculated, or null: nothing changed, no cluster data, or the
    // connection is not connecting, finding a route or connected.
    const char *GetRoutesDirtyReason() const;
    // When dirty: the selector rebuilt, each session's best remote end updated, and active
    // sessions without a route through their cluster deselected.
    void RecalculateRoutes();
    // Every POP entry (config order) gets the lowest-scored route leaving its cluster: its
    // combined score, end-to-end ping and the peer's POP.
    void FillPingSampleReplyRoutes(google::protobuf::RepeatedPtrField<CMsgKelvoDatagramClientPingSampleReply_POP> &vecPOPs) override;
    // The mode of the latency lookups for ping-sample replies: 0 (P2P-only routes count).
    int GetRouteTableMode() const { return 0; }
    // A valid end-to-end packet (pszKind names it) came through pSession: the end-to-end reply
    // time-out is cleared; while connectivity is unconfirmed the sessions think, and with an
    // active session it counts as confirmed, the route's estimate seeding a missing end-to-end
    // ping; the transport choice runs when due.
    void OnRecvValidEndToEndPacket(int64 usecNow, const char *pszKind, ClientRelaySession *pSession);

    // ---- signals ----
    // The acknowledgement of the peer's revision; unless closing, our routes when they are due
    // (then not again for 1 s).
    void PopulateRendezvousMsg(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow);
    void RecvRoutes(const std::string &strRoutes);
    // The peer acknowledged our routes revision (signal or router stats): above our latest it is
    // logged and ignored; equal to it stops the resending.
    void RecvRoutesAck(uint32 nRevision);
    // Whether the relay client's ping data is good enough for routing (g_pfnQRNPingDataReadyForRouting);
    // false while that hook is null.
    bool BPingDataReadyForRouting() const;
    // Selection (and with it the rebuild) when the routes are dirty, else the rebuild alone.
    void EnsureRoutesUpToDate(int64 usecNow);

    // ---- routes with the peer (kelvonetworkingsockets_p2p_qrn_routes.cpp) ----
    // A routes blob from the peer (signal or router stats): always owes an acknowledgement; an
    // unparseable one asserts and changes nothing else; a newer revision replaces the peer's
    // routes, its pings, penalties and scores clamped to 0..9999.
    void RecvPeerRoutes(const std::string &strRoutes);
    // Whether our routes are due: a revision the peer has not acknowledged, and the resend time
    // reached.
    bool BNeedToSendRoutes(int64 usecNow) const;
    // The session's forward target follows its best route's remote token; true when it has one
    // (a change counts a new revision that the router must acknowledge again).
    bool BSessionHasForwardTarget(ClientRelaySession *pSession);
    // A router reports a peer session token as bad: the peer cluster offering it loses it.
    void RecvP2PBadRoute(ClientRelaySession *pSession, const CMsgKelvoDatagramP2PBadRouteRouterToClient &msg,
                         int64 usecNow) override;

    // The routing fields of router stats: peer routes, our routes' ack, the forward target's
    // ack, the common stats processing and an end-to-end ack when asked for at once.
    void RecvRouterStatsRouting(ClientRelaySession *pSession, const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                bool bInline, int64 usecNow);
    // The statistics every relay session reads from router stats (the relay stats code,
    // qrn/kelvodatagram_relaystats.cpp), and stats sent to a session at once carrying the acks
    // owed (end-to-end allowed).
    void ProcessRelayStatsCommon(ClientRelaySession *pSession, const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                 bool bInline, int64 usecNow);
    void SendSessionStatsNow(ClientRelaySession *pSession, int64 usecNow, const char *pszReason);

    // ---- our routes message (kelvonetworkingsockets_p2p_qrn_routesmsg.cpp) ----
    // The routing summary of a closing message: the connection's relay summary, and its ICE
    // summary when ICE got as far as candidates or failed for another reason than an abort.
    static void FillP2PRoutingSummary(CKelvoNetworkConnectionP2P &connection, CMsgKelvoDatagramP2PRoutingSummary &summary,
                                      int64 usecNow);
    // After a recalculation, or on the accepting end when its active sessions changed: a new
    // revision unless nothing relevant changed since the message last built.
    void RebuildRoutesMessage(int64 usecNow);

    // The peer's newest routes (values clamped) and ours as last built (revision 0: none yet).
    CMsgKelvoDatagramP2PRoutes m_msgPeerRoutes;
    CMsgKelvoDatagramP2PRoutes m_msgCurrentRoutes;
    // Set by every recalculation; the next selection rebuilds our message.
    bool m_bNeedToRebuildRoutesMsg = false;
    // The active sessions when our message was last rebuilt.
    std::vector<ClientRelaySession *> m_vecActiveSessionsInRoutesMsg;
    // The sessions our message left out at its last rebuild because their router had stopped
    // answering (compared by address only: a session destroyed since is never dereferenced).
    std::vector<const ClientRelaySession *> m_vecSessionsNotOffered;
    // g_nRouteSelectionDataRevisionNumber at the last recalculation.
    int m_nRouteSelectionRevision = 0;
    // Why the routes must be recalculated (a static text), or null.
    const char *m_pszRoutesDirtyReason = "Init";
    // A routes blob arrived whose revision the next signal or stats message acknowledges.
    bool m_bNeedToAckPeerRoutes = false;
    RouteSelector m_routeSelector;
    // Our routes go out again no earlier than this (0: at the next opportunity).
    int64 m_usecWhenSendRoutes = 0;
    // The revision of ours the peer acknowledged (never above m_msgCurrentRoutes' revision).
    uint32 m_nPeerAckedRoutesRevision = 0;

private:
    ~CConnectionTransportP2PQRN() override;
    void LeaveQRNClients();
};

} // namespace KelvoNetworkingSocketsLib
