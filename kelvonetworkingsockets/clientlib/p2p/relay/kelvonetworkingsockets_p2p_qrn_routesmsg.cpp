// Our routes message to the peer: after a route recalculation (or, on the accepting end, a change
// of active sessions) the clusters and routes worth offering get priorities (4 the primary's
// route, 3 must be sent, 2 a cluster the peer routes to, 1 may be sent), the previous message is
// kept when nothing relevant changed (values within min/15 + 5 ms, no newcomer that beats an old
// entry by that margin), and otherwise a new revision is built from the entries with a priority.
// Runs with the global lock and the connection's lock held.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int k_nPriorityPrimary = 4;
constexpr int k_nPriorityMustSend = 3;
constexpr int k_nPriorityPeerRoutesHere = 2;
constexpr int k_nPriorityMaySend = 1;
// Sorts before every other sort score.
constexpr int k_nSortScorePrimary = int(0xF0000001u);
// A raw score above this is not offered.
constexpr int k_nMaxOfferedScore = 9999;
// Routes walked per order, clusters given best-cluster priorities, and of those the ones that
// must be sent.
constexpr int k_nRoutesPerOrder = 4;
constexpr int k_nBestClusters = 6;
constexpr int k_nBestClustersMustSend = 4;
constexpr size_t k_cchReason = 1024;

struct SendCluster
{
    const RouteSelector::Cluster *m_pSelectorCluster = nullptr;
    ClientRelaySession *m_pOfferedSession = nullptr;
    int m_nSortScore = -1;
    int m_nPriority = 0;
    const CMsgKelvoDatagramP2PRoutes_RelayCluster *m_pPrevMsgCluster = nullptr;
    int m_idx = 0;
};

struct SendRoute
{
    const RouteSelector::Route *m_pRoute = nullptr;
    bool m_bPrimary = false;
    int m_nSortScoreLocal = -1;
    int m_nSortScoreRemote = -1;
    int m_nPriority = 0;
    const CMsgKelvoDatagramP2PRoutes_Route *m_pPrevMsgRoute = nullptr;
};

// One relay session while the message is built.
struct SessionSortEntry
{
    ClientRelaySession *pSession;
    int nActiveIndex;
    RelayMetrics metrics;
};

// The order sessions are offered in: active ones first by rank, then by score, by migration
// relation, and last the one that stays online longest.
void SortSessionsToOffer(std::vector<SessionSortEntry> &vecEntries)
{
    std::sort(vecEntries.begin(), vecEntries.end(), [](const SessionSortEntry &a, const SessionSortEntry &b) {
        if (a.nActiveIndex != b.nActiveIndex)
            return a.nActiveIndex < b.nActiveIndex;
        if (a.metrics.m_nScore != b.metrics.m_nScore)
            return a.metrics.m_nScore < b.metrics.m_nScore;
        if (a.metrics.m_nMigrationRelation != b.metrics.m_nMigrationRelation)
            return a.metrics.m_nMigrationRelation < b.metrics.m_nMigrationRelation;
        return a.metrics.m_nSecondsUntilOffline > b.metrics.m_nSecondsUntilOffline;
    });
}

// The working set of one build.
struct SendRoutesPlan
{
    const RouteSelector &m_sel;
    std::vector<SendCluster> m_vecSendClusters;
    std::vector<SendRoute> m_vecSendRoutes;
    bool m_bCompareToPrevious = false;
    char m_szReason[k_cchReason] = {};

    explicit SendRoutesPlan(const RouteSelector &sel) : m_sel(sel)
    {
        m_vecSendClusters.resize(sel.m_vecClusters.size());
        for (size_t i = 0; i < sel.m_vecClusters.size(); ++i) {
            m_vecSendClusters[i].m_pSelectorCluster = &sel.m_vecClusters[i];
            m_vecSendClusters[i].m_idx = int(i);
        }
        m_vecSendRoutes.resize(sel.m_vecRoutes.size());
        for (size_t i = 0; i < sel.m_vecRoutes.size(); ++i)
            m_vecSendRoutes[i].m_pRoute = &sel.m_vecRoutes[i];
    }
    std::string Code(int idxCluster) const { return POPCode(m_sel.m_vecClusters[size_t(idxCluster)].m_pData->POPID()); }
    template <typename... A> bool Fail(const char *pszFormat, A... args)
    {
        snprintf(m_szReason, sizeof(m_szReason), pszFormat, args...);
        return false;
    }
    bool BForced(int idxCluster) const
    {
        return std::find(g_vecForcedClusters.begin(), g_vecForcedClusters.end(), idxCluster) != g_vecForcedClusters.end();
    }
    // f(x): over 9999 unusable, else x plus the newcomer's margin in compare mode.
    int SortScore(int x, bool bNewcomer) const
    {
        if (x > k_nMaxOfferedScore)
            return k_nRelayScoreNoRoute;
        AssertMsg(x >= 0, "nRawScore >= 0");
        return x + (m_bCompareToPrevious && bNewcomer ? x / 15 + 5 : 0);
    }
    bool GrantRoutes(bool bRemoteFirst);
    bool AssignPriorities();
    void SortAndTrim();
    bool BMatchesPreviousMessage(const CMsgKelvoDatagramP2PRoutes &prev, int64 usecNow);
    void OfferSessions(const std::vector<SessionSortEntry> &vecSorted, bool bControllingAgent,
                       const CMsgKelvoDatagramP2PRoutes &prev, bool &bCompare);
    void WriteMessage(CMsgKelvoDatagramP2PRoutes &msg) const;
};

bool SendRoutesPlan::GrantRoutes(bool bRemoteFirst)
{
    std::vector<SendRoute *> order;
    for (SendRoute &r : m_vecSendRoutes)
        order.push_back(&r);
    std::sort(order.begin(), order.end(), [bRemoteFirst](const SendRoute *a, const SendRoute *b) {
        const int a1 = bRemoteFirst ? a->m_nSortScoreRemote : a->m_nSortScoreLocal;
        const int b1 = bRemoteFirst ? b->m_nSortScoreRemote : b->m_nSortScoreLocal;
        if (a1 != b1)
            return a1 < b1;
        const int a2 = bRemoteFirst ? a->m_nSortScoreLocal : a->m_nSortScoreRemote;
        const int b2 = bRemoteFirst ? b->m_nSortScoreLocal : b->m_nSortScoreRemote;
        if (a2 != b2)
            return a2 < b2;
        if (a->m_pRoute->m_idxClusterLocal != b->m_pRoute->m_idxClusterLocal)
            return a->m_pRoute->m_idxClusterLocal < b->m_pRoute->m_idxClusterLocal;
        return a->m_pRoute->m_idxClusterRemote < b->m_pRoute->m_idxClusterRemote;
    });
    const int n = std::min(k_nRoutesPerOrder, int(order.size()));
    const bool bForcedWalk = n > 0 && !g_vecForcedClusters.empty() && BForced(order[0]->m_pRoute->m_idxClusterLocal);
    for (int j = 0; j < n; ++j) {
        SendRoute &r = *order[size_t(j)];
        if (bForcedWalk && !BForced(r.m_pRoute->m_idxClusterLocal))
            break;
        AssertMsg(r.m_nSortScoreLocal < k_nMaxOfferedScore, "r.m_nSortScoreLocal < 9999");
        if (j <= 1) {
            if (m_bCompareToPrevious && !r.m_pPrevMsgRoute) {
                const std::string l = Code(r.m_pRoute->m_idxClusterLocal), rm = Code(r.m_pRoute->m_idxClusterRemote);
                return bForcedWalk ? Fail("Route %s-%s was not sent; now forced by debug", l.c_str(), rm.c_str())
                                   : Fail("#%d route %s-%s was not sent", j + 1, l.c_str(), rm.c_str());
            }
            r.m_nPriority = std::max(r.m_nPriority, k_nPriorityMustSend);
        } else {
            r.m_nPriority = std::max(r.m_nPriority, k_nPriorityMaySend);
        }
    }
    return true;
}

bool SendRoutesPlan::AssignPriorities()
{
    for (SendRoute &r : m_vecSendRoutes) {
        if (r.m_bPrimary) {
            if (m_bCompareToPrevious && !r.m_pPrevMsgRoute)
                return Fail("Primary route %s-%s not previously sent", Code(r.m_pRoute->m_idxClusterLocal).c_str(),
                            Code(r.m_pRoute->m_idxClusterRemote).c_str());
            r.m_nSortScoreLocal = r.m_nSortScoreRemote = k_nSortScorePrimary;
            r.m_nPriority = k_nPriorityPrimary;
            continue;
        }
        r.m_nPriority = 0;
        r.m_nSortScoreLocal = SortScore(r.m_pRoute->m_nScoreLocal, !r.m_pPrevMsgRoute);
        r.m_nSortScoreRemote = SortScore(r.m_pRoute->m_nScoreRemote, !r.m_pPrevMsgRoute);
    }
    if (!GrantRoutes(false) || !GrantRoutes(true))
        return false;
    for (SendCluster &c : m_vecSendClusters) {
        const int v = c.m_pSelectorCluster->m_nPingLocal + c.m_pSelectorCluster->m_nPenaltyLocal;
        if (v >= 10000) {
            c.m_nSortScore = k_nRelayScoreNoRoute;
        } else {
            AssertMsg(v >= 0, "nRawScore >= 0");
            c.m_nSortScore = v + (m_bCompareToPrevious && !c.m_pPrevMsgCluster ? v / 15 + 5 : 0);
        }
        c.m_nPriority = c.m_pSelectorCluster->m_bPeerRoutesToCluster && c.m_pSelectorCluster->m_nPingLocal >= 0
                            ? k_nPriorityPeerRoutesHere
                            : 0;
    }
    for (const SendRoute &r : m_vecSendRoutes) {
        if (r.m_nPriority <= 0)
            continue;
        SendCluster &c = m_vecSendClusters[size_t(r.m_pRoute->m_idxClusterLocal)];
        AssertMsg(c.m_nSortScore < k_nRelayScoreNoRoute, "clusterLocal.m_nSortScore < k_nRouteScoreHuge");
        c.m_nPriority = std::max(c.m_nPriority, r.m_nPriority);
        if (m_bCompareToPrevious && c.m_nPriority > k_nPriorityPeerRoutesHere && !c.m_pPrevMsgCluster)
            return Fail("Cluster %s not previously sent, needed for route to %s priority %d", Code(c.m_idx).c_str(),
                        Code(r.m_pRoute->m_idxClusterRemote).c_str(), c.m_nPriority);
    }
    std::vector<SendCluster *> order;
    for (SendCluster &c : m_vecSendClusters)
        order.push_back(&c);
    std::sort(order.begin(), order.end(), [](const SendCluster *a, const SendCluster *b) {
        return a->m_nSortScore != b->m_nSortScore ? a->m_nSortScore < b->m_nSortScore : a->m_idx < b->m_idx;
    });
    const int n = std::min(k_nBestClusters, int(order.size()));
    for (int j = 0; j < n; ++j) {
        SendCluster &c = *order[size_t(j)];
        if (c.m_pSelectorCluster->m_nPingLocal < 0)
            break;
        if (!g_vecForcedClusters.empty() && !BForced(c.m_idx)) {
            AssertMsg(c.m_pSelectorCluster->m_nPenaltyLocal >= 1000, "cluster.m_nPenaltyLocal >= 1000");
            break;
        }
        if (j < k_nBestClustersMustSend) {
            if (m_bCompareToPrevious && !c.m_pPrevMsgCluster)
                return Fail("#%d POP '%s' not previously sent", j + 1, Code(c.m_idx).c_str());
            c.m_nPriority = std::max(c.m_nPriority, k_nPriorityMustSend);
        } else {
            c.m_nPriority = std::max(c.m_nPriority, k_nPriorityMaySend);
        }
    }
    return true;
}

void SendRoutesPlan::SortAndTrim()
{
    std::sort(m_vecSendClusters.begin(), m_vecSendClusters.end(), [](const SendCluster &a, const SendCluster &b) {
        if (a.m_nPriority != b.m_nPriority)
            return a.m_nPriority > b.m_nPriority;
        return a.m_nSortScore != b.m_nSortScore ? a.m_nSortScore < b.m_nSortScore : a.m_idx < b.m_idx;
    });
    auto itC = std::find_if(m_vecSendClusters.begin(), m_vecSendClusters.end(), [](const SendCluster &c) { return c.m_nPriority == 0; });
    m_vecSendClusters.erase(itC, m_vecSendClusters.end());
    std::sort(m_vecSendRoutes.begin(), m_vecSendRoutes.end(), [](const SendRoute &a, const SendRoute &b) {
        if (a.m_nPriority != b.m_nPriority)
            return a.m_nPriority > b.m_nPriority;
        if (a.m_nSortScoreLocal != b.m_nSortScoreLocal)
            return a.m_nSortScoreLocal < b.m_nSortScoreLocal;
        if (a.m_pRoute->m_idxClusterLocal != b.m_pRoute->m_idxClusterLocal)
            return a.m_pRoute->m_idxClusterLocal < b.m_pRoute->m_idxClusterLocal;
        return a.m_pRoute->m_idxClusterRemote < b.m_pRoute->m_idxClusterRemote;
    });
    auto itR = std::find_if(m_vecSendRoutes.begin(), m_vecSendRoutes.end(), [](const SendRoute &r) { return r.m_nPriority == 0; });
    m_vecSendRoutes.erase(itR, m_vecSendRoutes.end());
}

// The cluster's ping range; a cluster without a smoothed ping has that value alone.
void ClusterPingRange(const SharedClusterData &d, int64 usecNow, int &nMin, int &nMax, int &nBuckets)
{
    nMin = nMax = d.m_ping.m_nSmoothedPing;
    nBuckets = nMin < 0 ? 0 : RecentPingRange(d, usecNow, nMin, nMax);
}

bool SendRoutesPlan::BMatchesPreviousMessage(const CMsgKelvoDatagramP2PRoutes &prev, int64 usecNow)
{
    m_bCompareToPrevious = false;
    for (const auto &e : prev.relay_clusters()) {
        const std::string code = POPCode(e.pop_id());
        const int idx = m_sel.FindClusterByPOPID(e.pop_id());
        if (idx < 0)
            return Fail("POP '%s' no longer known", code.c_str());
        const RouteSelector::Cluster &c = m_sel.m_vecClusters[size_t(idx)];
        if (BRouteValuesDiffer(int(e.score_penalty()), c.m_nPenaltyLocal))
            return Fail("POP '%s' penalty changed %d -> %d", code.c_str(), int(e.score_penalty()), c.m_nPenaltyLocal);
        if (BRouteValuesDiffer(int(e.ping_ms()), c.m_nPingLocal)) {
            int nMin = 0, nMax = 0, nBuckets = 0;
            ClusterPingRange(*c.m_pData, usecNow, nMin, nMax, nBuckets);
            if (int(e.ping_ms()) < nMin || int(e.ping_ms()) > nMax)
                return Fail("POP '%s' last sent ping %d is outside ping range %d-%d (%d buckets)", code.c_str(), int(e.ping_ms()),
                            nMin, nMax, nBuckets);
        }
        SendCluster &sc = m_vecSendClusters[size_t(idx)];
        if (sc.m_pOfferedSession) {
            if (sc.m_pOfferedSession->m_sRelayRoutingToken != e.session_relay_routing_token())
                return Fail("POP '%s' session changed", code.c_str());
        } else if (!e.session_relay_routing_token().empty()) {
            return Fail("POP '%s' session lost", code.c_str());
        }
        sc.m_pPrevMsgCluster = &e;
    }
    for (const auto &e : prev.routes()) {
        const std::string l = POPCode(e.my_pop_id()), r = POPCode(e.your_pop_id());
        const int L = m_sel.FindClusterByPOPID(e.my_pop_id());
        if (L < 0) {
            AssertMsg(false, "false");
            m_szReason[0] = '\0';
            return false;
        }
        const int R = m_sel.FindClusterByPOPID(e.your_pop_id());
        if (R < 0)
            return Fail("Route %s-%s remote POP no longer known to us", l.c_str(), r.c_str());
        const int k = m_sel.FindRoute(L, R);
        if (k < 0)
            return Fail("Route %s-%s no longer valid", l.c_str(), r.c_str());
        m_vecSendRoutes[size_t(k)].m_pPrevMsgRoute = &e;
        const RouteSelector::Route &route = m_sel.m_vecRoutes[size_t(k)];
        const int nInterior = route.m_nRoutePenalty + route.m_nInteriorPing;
        if (BRouteValuesDiffer(int(e.interior_score()), nInterior))
            return Fail("Route %s-%s interior score changed %d -> %d", l.c_str(), r.c_str(), int(e.interior_score()), nInterior);
    }
    m_bCompareToPrevious = true;
    const bool bOK = AssignPriorities();
    m_bCompareToPrevious = false;
    return bOK;
}

// Each cluster offers the first of its sessions in the sorted order. On the controlling agent the
// active primary session's route is marked primary, and the previous message can be kept only if
// it leads with that route: bCompare is cleared (the reason written) when it does not.
void SendRoutesPlan::OfferSessions(const std::vector<SessionSortEntry> &vecSorted, bool bControllingAgent,
                                   const CMsgKelvoDatagramP2PRoutes &prev, bool &bCompare)
{
    for (const SessionSortEntry &e : vecSorted) {
        const size_t idx = size_t(e.pSession->m_pServer->m_pCluster->m_idxInConfig);
        if (idx < m_vecSendClusters.size() && !m_vecSendClusters[idx].m_pOfferedSession)
            m_vecSendClusters[idx].m_pOfferedSession = e.pSession;
        if (e.nActiveIndex != 0 || !bControllingAgent)
            continue;
        // The controlling agent's primary route leads the message.
        const int32 popRemote = e.pSession->m_nP2PBestRouteRemotePopID;
        AssertMsg(popRemote != 0, "s.pSession->m_nP2PBestRouteRemotePopID != 0");
        const int R = m_sel.FindClusterByPOPID(KelvoNetworkingPOPID(popRemote));
        if (R < 0) {
            AssertMsg(false, "We have a primary selected, can't locate remote cluster in route selector?");
            continue;
        }
        const int k = m_sel.FindRoute(int(idx), R);
        if (k < 0) {
            AssertMsg(false, "We have a primary selected for a route, but it isn't in our route selector?");
            continue;
        }
        m_vecSendRoutes[size_t(k)].m_bPrimary = true;
        if (!bCompare)
            continue;
        if (prev.routes_size() == 0) {
            bCompare = false;
        } else if (prev.routes(0).my_pop_id() != e.pSession->m_pServer->m_pCluster->POPID() ||
                   prev.routes(0).your_pop_id() != uint32(popRemote)) {
            snprintf(m_szReason, sizeof(m_szReason), "%s",
                     "We are controlling agent and currently selected route not first in previously sent message.");
            bCompare = false;
        }
    }
}

// The new message's clusters and routes, in the order SortAndTrim left them (the revision is the
// caller's).
void SendRoutesPlan::WriteMessage(CMsgKelvoDatagramP2PRoutes &msg) const
{
    for (const SendCluster &sc : m_vecSendClusters) {
        AssertMsg(sc.m_nPriority > 0, "sendCluster.m_nPriority > 0");
        const RouteSelector::Cluster &c = *sc.m_pSelectorCluster;
        if (c.m_nPingLocal < 0) {
            AssertMsg(false, "Cluster is tagged to send to peer, but we don't know the ping time?");
            continue;
        }
        auto *pOut = msg.add_relay_clusters();
        pOut->set_pop_id(c.m_pData->POPID());
        pOut->set_ping_ms(uint32(c.m_nPingLocal));
        if (c.m_nPenaltyLocal > 0)
            pOut->set_score_penalty(uint32(c.m_nPenaltyLocal));
        if (sc.m_pOfferedSession)
            pOut->set_session_relay_routing_token(sc.m_pOfferedSession->m_sRelayRoutingToken);
    }
    for (const SendRoute &sr : m_vecSendRoutes) {
        AssertMsg(sr.m_nPriority > 0, "sendRoute.m_nPriority > 0");
        AssertMsg(sr.m_nSortScoreLocal < k_nMaxOfferedScore, "sendRoute.m_nSortScoreLocal < 9999");
        const RouteSelector::Route &r = *sr.m_pRoute;
        auto *pOut = msg.add_routes();
        pOut->set_my_pop_id(m_sel.m_vecClusters[size_t(r.m_idxClusterLocal)].m_pData->POPID());
        pOut->set_your_pop_id(m_sel.m_vecClusters[size_t(r.m_idxClusterRemote)].m_pData->POPID());
        pOut->set_interior_score(uint32(r.m_nRoutePenalty + r.m_nInteriorPing));
        pOut->set_legacy_score(uint32(r.m_nScoreLocal));
    }
}

// A session is offered to the peer only while its router answers: once the router has let a
// reply time out and been silent for 3 s (a router gone quiet), a peer that forwarded into the
// session would lose everything it sends us, and it learns of the change only from a routes
// message that differs. Our own switch of primary does not change the message on the end that
// did not accept the connection, so without this the peer went on forwarding through the quiet
// router until the connection timed out.
constexpr int k_nQuietRouterReplyTimeouts = 1;
constexpr int64 k_usecQuietRouterSilence = 3000000;

bool BSessionOfferable(const ClientRelaySession &session, int64 usecNow)
{
    const RelayServer *pServer = session.m_pServer;
    return !pServer || pServer->m_nReplyTimeoutsSinceLastRecv < k_nQuietRouterReplyTimeouts ||
           usecNow - pServer->m_usecTimeLastRecv < k_usecQuietRouterSilence;
}

} // namespace

void CConnectionTransportP2PQRN::RebuildRoutesMessage(int64 usecNow)
{
    // A session that stopped or started answering since the last rebuild changes what we offer.
    for (const ClientRelaySession *pSession : m_vecAllRelaySessions) {
        const bool bLeftOut = std::find(m_vecSessionsNotOffered.begin(), m_vecSessionsNotOffered.end(), pSession) !=
                              m_vecSessionsNotOffered.end();
        if (BSessionOfferable(*pSession, usecNow) == bLeftOut) {
            QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] Session %s %s answering.  Rebuilding routes message.\n",
                         m_connection.GetDescription(), pSession->m_pServer ? pSession->m_pServer->Name() : "?",
                         bLeftOut ? "is" : "stopped");
            m_bNeedToRebuildRoutesMsg = true;
            break;
        }
    }

    const char *pszDirty = GetRoutesDirtyReason();
    if (pszDirty)
        AssertMsg(false, "[%s] Shouldn't be rbeuilding routing message - basic routing data is dirty for reason '%s'",
                  m_connection.GetDescription(), pszDirty);
    if (!m_bNeedToRebuildRoutesMsg) {
        if (!m_connection.m_bConnectionInitiatedRemotely || m_vecActiveSessions == m_vecActiveSessionsInRoutesMsg)
            return;
        SpewVerbose("[%s] Active sessions changed and we are controlling agent.  Triggering rebuild of routes message.\n",
                    m_connection.GetDescription());
    }
    m_bNeedToRebuildRoutesMsg = false;
    m_vecActiveSessionsInRoutesMsg = m_vecActiveSessions;
    if (!BPingDataReadyForRouting()) {
        AssertMsg(m_msgCurrentRoutes.relay_clusters_size() == 0, "m_msgCurrentRoutes.relay_clusters_size() == 0");
        AssertMsg(m_msgCurrentRoutes.routes_size() == 0, "m_msgCurrentRoutes.routes_size() == 0");
        AssertMsg(m_vecAllRelaySessions.empty(), "m_vecAllRelaySessions.Count() == 0");
        AssertMsg(m_vecActiveSessions.empty(), "m_vecActiveSessions.Count() == 0");
        return;
    }
    SendRoutesPlan plan(m_routeSelector);
    bool bCompare = true;
    bool bOfferSessions = true;
    if (m_msgCurrentRoutes.relay_clusters_size() == 0) {
        snprintf(plan.m_szReason, sizeof(plan.m_szReason), "%s", "No previous message");
        bCompare = false;
        bOfferSessions = !m_vecAllRelaySessions.empty();
    }
    if (bOfferSessions) {
        // Each cluster offers its primary session, else its backup, else its best-scored one.
        std::vector<SessionSortEntry> vecEntries;
        m_vecSessionsNotOffered.clear();
        for (ClientRelaySession *pSession : m_vecAllRelaySessions) {
            if (!BSessionOfferable(*pSession, usecNow)) {
                m_vecSessionsNotOffered.push_back(pSession);
                continue;
            }
            SessionSortEntry e{ pSession, INT_MAX, RelayMetrics() };
            if (!pSession->m_pServer || !BGetRelayMetrics(*pSession->m_pServer, e.metrics, usecNow)) {
                AssertMsg(false, "[%s] Cannot calculate metrics to %s, but we have a session", m_connection.GetDescription(),
                          pSession->m_pServer ? pSession->m_pServer->Name() : "?");
                continue;
            }
            if (ComputeRouteMetrics(*pSession->m_pServer, e.metrics))
                e.metrics.ComputeScore();
            const int nRank = ActiveSessionRank(pSession);
            if (nRank >= 0)
                e.nActiveIndex = nRank;
            vecEntries.push_back(e);
        }
        SortSessionsToOffer(vecEntries);
        plan.OfferSessions(vecEntries, m_connection.m_bConnectionInitiatedRemotely, m_msgCurrentRoutes, bCompare);
        if (bCompare && plan.BMatchesPreviousMessage(m_msgCurrentRoutes, usecNow)) {
            QRNRouteSpew(k_ESpewLevel_Debug, "[%s] No relevant changes to QRN routing messsage, revision %d.\n",
                         m_connection.GetDescription(), int(m_msgCurrentRoutes.revision()));
            return;
        }
    }
    plan.AssignPriorities();
    plan.SortAndTrim();

    CMsgKelvoDatagramP2PRoutes msg;
    plan.WriteMessage(msg);
    const uint32 nRevision = m_msgCurrentRoutes.revision() + 1;
    msg.set_revision(nRevision);
    QRNRouteSpew(k_ESpewLevel_Msg, "[%s] QRN routing message updated, revision %d.  (%s)\n", m_connection.GetDescription(),
                 int(nRevision), plan.m_szReason);
    QRNRouteSpew(k_ESpewLevel_Verbose, "OLD: %s\n", DescribeRoutesMsg(m_msgCurrentRoutes).c_str());
    QRNRouteSpew(k_ESpewLevel_Verbose, "NEW: %s\n", DescribeRoutesMsg(msg).c_str());
    m_msgCurrentRoutes.Swap(&msg);
    m_usecWhenSendRoutes = 0;
}

} // namespace KelvoNetworkingSocketsLib
