// Route selection of the relay P2P transport: the clusters seen from both ends, the candidate
// routes (local cluster, remote cluster) scored from the local pings and latency tables and from
// the peer's routes message, the best route per local cluster that ends on a peer session, the
// two candidate lists session requests work through, the remote end each session forwards to,
// the route part of a session's score, and the end-to-end routes of a ping-sample reply. Runs
// with the global lock and the connection's lock held.
#include <algorithm>

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// The local penalty of a cluster that cannot be used from here.
constexpr int k_nClusterUnusablePenalty = 0x10000000;
// The extra local penalty of a cluster while others are forced.
constexpr int k_nUnforcedClusterPenalty = 1000;
// A local score that marks a route nobody scored (it sorts after every other).
constexpr int k_nUnscoredLocal = 0x7FFFFFFF;
// Room made for the routes of one calculation.
constexpr size_t k_nRoutesReserve = 64;
// Sessions wanted from each candidate list.
constexpr int k_nSessionsAnyRoute = 2;
constexpr int k_nSessionsPeerSession = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// The selector
// ---------------------------------------------------------------------------------------------

int RouteSelector::FindClusterByPOPID(KelvoNetworkingPOPID id) const
{
    const int idx = g_KelvoDatagramNetwork.GetPOPIndex(id);
    if (idx < 0)
        return -1;
    // An index the selector does not hold (bookkeeping out of step) is no cluster.
    if (size_t(idx) >= m_vecClusters.size() || !m_vecClusters[size_t(idx)].m_pData) {
        AssertMsg(false, "idx < len( m_vecClusters )");
        return -1;
    }
    const SharedClusterData &d = *m_vecClusters[size_t(idx)].m_pData;
    AssertMsg(d.m_idxInConfig == idx && d.m_pConfig && d.m_pConfig->m_id == id,
              "idx < 0 || ( m_vecClusters[idx].m_pData->m_idxInConfig == idx && m_vecClusters[idx].m_pData->m_pConfig->m_id == id )");
    return idx;
}

int RouteSelector::FindRoute(int idxLocal, int idxRemote) const
{
    for (size_t i = 0; i < m_vecRoutes.size(); ++i)
        if (m_vecRoutes[i].m_idxClusterLocal == idxLocal && m_vecRoutes[i].m_idxClusterRemote == idxRemote)
            return int(i);
    return -1;
}

int RouteSelector::FindOrAddRoute(int idxLocal, int idxRemote)
{
    const int idxExisting = FindRoute(idxLocal, idxRemote);
    if (idxExisting >= 0)
        return idxExisting;
    const Cluster &local = m_vecClusters[size_t(idxLocal)];
    const Cluster &remote = m_vecClusters[size_t(idxRemote)];
    AssertMsg(remote.m_nPingRemote >= 0, "clusterRemote.m_nPingRemote >= 0");
    if (local.m_nPingLocal < 0)
        return -1;
    int nRouteState = 2, nRoutePenalty = 0;
    const int nLatency = local.m_pData->GetLatencyToDataCenter(remote.m_pData->POPID(), nRouteState, nRoutePenalty, 0);
    if (nLatency < 0)
        return -1;
    Route r;
    r.m_idxClusterLocal = idxLocal;
    r.m_idxClusterRemote = idxRemote;
    r.m_nInteriorPing = nLatency;
    r.m_nRouteDataKind = nRouteState;
    r.m_nRoutePenalty = nRoutePenalty;
    r.m_bRemoteHasSession = !remote.m_sRemoteSessionToken.empty();
    r.m_nScoreRemote = k_nRelayScoreNoRoute;
    r.m_nScoreLocal = RouteScoreWithFront(local.m_nPingLocal + remote.m_nPingRemote,
                                 r.m_nInteriorPing + local.m_nPenaltyLocal + r.m_nRoutePenalty + remote.m_nPenaltyRemote);
    m_vecRoutes.push_back(r);
    return int(m_vecRoutes.size() - 1);
}

void RouteSelector::ResetClusters()
{
    const size_t n = g_vecSharedClusterDataInConfigOrder.size();
    m_vecClusters.resize(n);
    for (size_t i = 0; i < n; ++i) {
        SharedClusterData *d = g_vecSharedClusterDataInConfigOrder[i];
        Cluster &c = m_vecClusters[i];
        c = Cluster();
        c.m_pData = d;
        c.m_nPenaltyLocal = d->m_nSelectionPenalty + (d->m_nForced < 0 ? k_nUnforcedClusterPenalty : 0);
        c.m_nPingLocal = d->m_ping.m_nSmoothedPing;
        const bool bLiveRelay = d->m_nAvail > 0 && d->m_pConfig && d->m_pConfig->m_ePOPMode == k_EPOPMode_Relay;
        if (c.m_nPingLocal < 0 || !(bLiveRelay || d->m_nForced > 0)) {
            c.m_nPingLocal = -1;
            c.m_nPenaltyLocal = k_nClusterUnusablePenalty;
        }
    }
    m_vecRoutes.clear();
}

void RouteSelector::ApplyPeerRoutes(const CMsgKelvoDatagramP2PRoutes &msg)
{
    AssertMsg(m_vecRoutes.empty(), "m_vecRoutes.empty()");
    if (msg.relay_clusters_size() == 0)
        return;
    m_vecRoutes.reserve(k_nRoutesReserve);
    EnsureClusterPingEstimates();
    AssertMsg(g_vecSharedClusterDataInConfigOrder.size() == m_vecClusters.size(),
              "g_vecSharedClusterDataInConfigOrder.size() == m_vecClusters.size()");
    const int nClusters = int(m_vecClusters.size());
    for (const auto &c : msg.relay_clusters()) {
        if (!c.has_ping_ms()) {
            AssertMsg(false, "Peer sent CMsgKelvoDatagramP2PRoutes_RelayCluster without a ping?  Why bother?");
            continue;
        }
        // Values at the clamp limit were larger on the wire: the cluster is not usable.
        if (c.ping_ms() >= uint32(k_nMaxPeerRouteValue) || c.score_penalty() >= uint32(k_nMaxPeerRouteValue))
            continue;
        const int idxRemote = FindClusterByPOPID(c.pop_id());
        if (idxRemote < 0)
            continue;
        Cluster &remote = m_vecClusters[size_t(idxRemote)];
        remote.m_nPingRemote = int(c.ping_ms());
        remote.m_nPenaltyRemote = int(c.score_penalty());
        remote.m_sRemoteSessionToken = c.session_relay_routing_token();
        for (const RouteRecord &via : remote.m_pData->m_arTopRoutes) {
            if (via.m_idxViaPOP < 0)
                break;
            if (via.m_idxViaPOP < nClusters)
                FindOrAddRoute(via.m_idxViaPOP, idxRemote);
        }
        if (!remote.m_sRemoteSessionToken.empty())
            for (int idxLocal = 0; idxLocal < nClusters; ++idxLocal)
                FindOrAddRoute(idxLocal, idxRemote);
        for (int idxForced : g_vecForcedClusters)
            if (idxForced >= 0 && idxForced < nClusters)
                FindOrAddRoute(idxForced, idxRemote);
    }
    for (const auto &e : msg.routes()) {
        const int idxRemote = FindClusterByPOPID(e.my_pop_id());
        if (idxRemote < 0)
            continue;
        const Cluster &remote = m_vecClusters[size_t(idxRemote)];
        if (remote.m_nPingRemote < 0) {
            AssertMsg(false, "Peer sent us a route with a score, but didn't sent ping to relay on their end?!");
            continue;
        }
        const int idxLocal = FindClusterByPOPID(e.your_pop_id());
        if (idxLocal < 0 || m_vecClusters[size_t(idxLocal)].m_nPingLocal < 0)
            continue;
        Cluster &local = m_vecClusters[size_t(idxLocal)];
        local.m_bPeerRoutesToCluster = true;
        const int k = FindOrAddRoute(idxLocal, idxRemote);
        if (k < 0)
            continue;
        Route &r = m_vecRoutes[size_t(k)];
        if (e.has_interior_score()) {
            if (e.interior_score() >= uint32(k_nMaxPeerRouteValue))
                continue;
            r.m_nScoreRemote = RouteScoreWithFront(local.m_nPingLocal + remote.m_nPingRemote,
                                          local.m_nPenaltyLocal + remote.m_nPenaltyRemote + int(e.interior_score()));
        } else if (e.has_legacy_score()) {
            const int nLegacy = int(e.legacy_score());
            if (nLegacy >= k_nMaxPeerRouteValue)
                continue;
            if (nLegacy < remote.m_nPingRemote) {
                AssertMsg(false, "Peer sent us a route with a score of %d, but ping to relay on their end is %d.  Does not compute.",
                          nLegacy, remote.m_nPingRemote);
                continue;
            }
            r.m_nScoreRemote = nLegacy;
        } else {
            AssertMsg(false, "Peer sent us a route without a score?");
        }
    }
}

void RouteSelector::BuildCandidateLists()
{
    const size_t n = m_vecClusters.size();
    m_vecBestSessionRoute.assign(n, NoRoute());
    static const Route s_noRoute = NoRoute();
    std::vector<const Route *> vecBestAny(n, &s_noRoute);
    for (const Route &r : m_vecRoutes) {
        const int c = r.CombinedScore();
        const size_t L = size_t(r.m_idxClusterLocal);
        if (!m_vecClusters[size_t(r.m_idxClusterRemote)].m_sRemoteSessionToken.empty() &&
            c < m_vecBestSessionRoute[L].CombinedScore())
            m_vecBestSessionRoute[L] = r;
        if (c < vecBestAny[L]->CombinedScore())
            vecBestAny[L] = &r;
    }
    BuildCandidateList(vecBestAny, m_vecCandidatesAnyRoute);
    std::vector<const Route *> vecBestSession;
    vecBestSession.reserve(n);
    for (const Route &r : m_vecBestSessionRoute)
        vecBestSession.push_back(&r);
    BuildCandidateList(vecBestSession, m_vecCandidatesPeerSession);
}

void RouteSelector::BuildCandidateList(std::vector<const Route *> &vecRoutes, std::vector<RouteMetrics> &vecOut) const
{
    std::sort(vecRoutes.begin(), vecRoutes.end(), [](const Route *a, const Route *b) {
        const bool bA = a->m_nScoreLocal == k_nUnscoredLocal, bB = b->m_nScoreLocal == k_nUnscoredLocal;
        if (bA != bB)
            return bB;
        return a->CombinedScore() < b->CombinedScore();
    });
    vecOut.assign(vecRoutes.size(), RouteMetrics());
    size_t nFilled = 0;
    for (const Route *r : vecRoutes) {
        if (r->m_nScoreLocal >= k_nRelayScoreNoRoute)
            break;
        const Cluster &local = m_vecClusters[size_t(r->m_idxClusterLocal)];
        const Cluster &remote = m_vecClusters[size_t(r->m_idxClusterRemote)];
        RouteMetrics m{};
        m.m_hCluster = local.m_pData->m_hCluster;
        m.m_nFrontPingLocal = local.m_nPingLocal;
        m.m_nFrontPingLocalMin = 0;
        m.m_nFrontPingLocalMax = 0;
        m.m_nRecentPingBuckets = 0;
        m.m_nFrontPingRemote = remote.m_nPingRemote;
        m.m_nInteriorPing = r->m_nInteriorPing;
        m.m_nRouteDataKind = r->m_nRouteDataKind;
        m.m_nRoutePenalty = r->m_nRoutePenalty;
        m.m_nClusterPenaltyLocal = local.m_nPenaltyLocal;
        m.m_nClusterPenaltyRemote = remote.m_nPenaltyRemote;
        m.m_nScore = -1;
        m.m_nOtherPenalty = 0;
        m.m_nRank = 0;
        AssertMsg(m.m_nFrontPingLocal >= 0, "metrics.m_nFrontPingLocal >= 0");
        AssertMsg(m.m_nFrontPingRemote >= 0, "metrics.m_nFrontPingRemote >= 0");
        AssertMsg(m.m_nInteriorPing >= 0, "metrics.m_nInteriorPing >= 0");
        vecOut[nFilled++] = m;
    }
    vecOut.resize(nFilled);
}

// ---------------------------------------------------------------------------------------------
// Recalculation
// ---------------------------------------------------------------------------------------------

const char *CConnectionTransportP2PQRN::GetRoutesDirtyReason() const
{
    if (g_mapSharedClusterData.Count() == 0)
        return nullptr;
    switch (m_connection.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected: break;
    default: return nullptr;
    }
    AssertMsg(g_nRouteSelectionDataRevisionNumber != 0, "g_nRouteSelectionDataRevisionNumber != 0");
    if (m_pszRoutesDirtyReason)
        return m_pszRoutesDirtyReason;
    if (m_nRouteSelectionRevision != g_nRouteSelectionDataRevisionNumber)
        return g_szLastRouteInvalidation;
    return nullptr;
}

void CConnectionTransportP2PQRN::RecalculateRoutes()
{
    const char *pszReason = GetRoutesDirtyReason();
    if (!pszReason)
        return;
    m_pszRoutesDirtyReason = nullptr;
    m_nRouteSelectionRevision = g_nRouteSelectionDataRevisionNumber;
    if (g_vecSharedClusterDataInConfigOrder.size() != g_KelvoDatagramNetwork.m_vecPOPs.size()) {
        AssertMsg(false, "Cluster bookkeeping error");
        return;
    }
    m_bNeedToRebuildRoutesMsg = true;
    QRNRouteSpew(k_ESpewLevel_Debug, "[%s] Recalculating routes (%s).\n", m_connection.GetDescription(), pszReason);
    RouteSelector &sel = m_routeSelector;
    sel.ResetClusters();
    if (BPingDataReadyForRouting())
        sel.ApplyPeerRoutes(m_msgPeerRoutes);
    sel.BuildCandidateLists();

    // The remote end of each session's best route.
    for (ClientRelaySession *pSession : m_vecAllRelaySessions) {
        if (!pSession->m_pServer)
            continue;
        const size_t idx = size_t(pSession->m_pServer->m_pCluster->m_idxInConfig);
        const RouteSelector::Route *pBest = idx < sel.m_vecBestSessionRoute.size() ? &sel.m_vecBestSessionRoute[idx] : nullptr;
        if (!pBest || pBest->m_idxClusterRemote < 0 || !pBest->m_bRemoteHasSession) {
            if (pSession->m_nP2PBestRouteRemotePopID != 0 || !pSession->m_sP2PBestRouteRemoteToken.empty())
                QRNRouteSpew(k_ESpewLevel_Msg,
                             "[%s] Routes through '%s' to '%s%s'  lost.  No P2P route available through that cluster\n",
                             m_connection.GetDescription(), pSession->m_pServer->Name(),
                             POPCode(uint32(pSession->m_nP2PBestRouteRemotePopID)).c_str(),
                             DescribeRoutingToken(pSession->m_sP2PBestRouteRemoteToken).c_str());
            pSession->m_sP2PBestRouteRemoteToken.clear();
            pSession->m_nP2PBestRouteRemotePopID = 0;
            continue;
        }
        const RouteSelector::Cluster &remote = sel.m_vecClusters[size_t(pBest->m_idxClusterRemote)];
        AssertMsg(!remote.m_sRemoteSessionToken.empty(), "!remoteCluster.m_sRemoteSessionToken.empty()");
        const int32 idRemote = int32(remote.m_pData->POPID());
        if (pSession->m_sP2PBestRouteRemoteToken == remote.m_sRemoteSessionToken && pSession->m_nP2PBestRouteRemotePopID == idRemote)
            continue;
        if (pSession->m_nP2PBestRouteRemotePopID != 0)
            QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] Route through '%s' is now '%s%s' (was '%s%s')\n", m_connection.GetDescription(),
                         pSession->m_pServer->Name(), POPCode(uint32(idRemote)).c_str(),
                         DescribeRoutingToken(remote.m_sRemoteSessionToken).c_str(),
                         POPCode(uint32(pSession->m_nP2PBestRouteRemotePopID)).c_str(),
                         DescribeRoutingToken(pSession->m_sP2PBestRouteRemoteToken).c_str());
        else
            QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] Route through '%s' is '%s%s'\n", m_connection.GetDescription(),
                         pSession->m_pServer->Name(), POPCode(uint32(idRemote)).c_str(),
                         DescribeRoutingToken(remote.m_sRemoteSessionToken).c_str());
        pSession->m_sP2PBestRouteRemoteToken = remote.m_sRemoteSessionToken;
        pSession->m_nP2PBestRouteRemotePopID = idRemote;
    }

    // Active sessions that lost their route.
    for (size_t i = m_vecActiveSessions.size(); i-- > 0;) {
        ClientRelaySession *pSession = m_vecActiveSessions[i];
        if (!pSession->m_sP2PBestRouteRemoteToken.empty())
            continue;
        m_vecActiveSessions.erase(m_vecActiveSessions.begin() + std::ptrdiff_t(i));
        const int32 id = pSession->m_nP2PCurrentForwardTargetPopID;
        SpewMsg("[%s] Deselecting active session #%d.  We no longer have a route through that cluster.  Previous route went "
                "through remote relay in '%s'\n",
                m_connection.GetDescription(), int(i), id ? POPCode(uint32(id)).c_str() : "???");
    }
}

// ---------------------------------------------------------------------------------------------
// Hooks of the session base
// ---------------------------------------------------------------------------------------------

bool CConnectionTransportP2PQRN::ComputeRouteMetrics(const RelayServer &server, RelayMetrics &m)
{
    const SharedClusterData *pClusterData = server.m_pCluster;
    const RouteSelector &sel = m_routeSelector;
    const size_t idx = size_t(pClusterData->m_idxInConfig);
    if (idx >= sel.m_vecBestSessionRoute.size())
        return false;
    const RouteSelector::Route &route = sel.m_vecBestSessionRoute[idx];
    if (route.m_idxClusterRemote < 0 || !route.m_bRemoteHasSession)
        return false;
    const RouteSelector::Cluster &local = sel.m_vecClusters[idx];
    const RouteSelector::Cluster &remote = sel.m_vecClusters[size_t(route.m_idxClusterRemote)];
    AssertMsg(route.m_idxClusterLocal == pClusterData->m_idxInConfig, "route.m_idxClusterLocal == pClusterData->m_idxInConfig");
    AssertMsg(remote.m_nPingRemote >= 0, "clusterRemote.m_nPingRemote >= 0");
    AssertMsg(route.m_nInteriorPing >= 0, "route.m_nInteriorPing >= 0");
    AssertMsg(m.m_nFrontPingLocal == local.m_nPingLocal, "metrics.m_nFrontPingLocal == clusterLocal.m_nPingLocal");
    AssertMsg(m.m_nFrontPingLocal == pClusterData->m_ping.m_nSmoothedPing,
              "metrics.m_nFrontPingLocal == pClusterData->m_ping.m_nSmoothedPing");
    AssertMsg(m.m_nClusterPenaltyLocal == local.m_nPenaltyLocal, "metrics.m_nClusterPenaltyLocal == clusterLocal.m_nPenaltyLocal");
    m.m_nFrontPingRemote = remote.m_nPingRemote;
    m.m_nInteriorPing = route.m_nInteriorPing;
    m.m_nRouteDataKind = route.m_nRouteDataKind;
    m.m_nRoutePenalty = route.m_nRoutePenalty;
    m.m_nClusterPenaltyRemote = remote.m_nPenaltyRemote;
    const int nCheckScore = RouteScoreWithFront(m.m_nFrontPingLocal + m.m_nFrontPingRemote,
                                       m.m_nInteriorPing + m.m_nRoutePenalty + local.m_nPenaltyLocal + remote.m_nPenaltyRemote);
    AssertMsg(route.m_nScoreLocal == nCheckScore, "route.m_nScoreLocal == nCheckScore");
    return true;
}

void CConnectionTransportP2PQRN::PrepareSessionRequests(int64 usecNow)
{
    PrepareSessionRequestsForRoutes(m_routeSelector.m_vecCandidatesAnyRoute, k_nSessionsAnyRoute, usecNow);
    PrepareSessionRequestsForRoutes(m_routeSelector.m_vecCandidatesPeerSession, k_nSessionsPeerSession, usecNow);
}

void CConnectionTransportP2PQRN::SelectActiveSessions(int64 usecNow)
{
    // Also reached from signals, with this connection's lock held: a router the selection removes
    // leaves other transports' sessions to a task queued to them, as inside the session think.
    IRelayTransportForPings *pPrev = t_pRelayTransportInLockedThink;
    t_pRelayTransportInLockedThink = this;
    RecalculateRoutes();
    CConnectionTransportQRNBase::SelectActiveSessions(usecNow);
    if (!m_bNeedToConfirmEndToEndConnectivity && m_vecActiveSessions.empty()) {
        SpewWarning("[%s] Lost all sessions.  Will re-confirm end-to-end connectivity.\n", m_connection.GetDescription());
        P2PTransportEndToEndConnectivityNotConfirmed(usecNow);
    }
    RebuildRoutesMessage(usecNow);
    t_pRelayTransportInLockedThink = pPrev;
}

void CConnectionTransportQRNBase::FillConnectionInfo(KelvoNetConnectionInfo_t &info)
{
    info.m_nFlags |= k_nKelvoNetworkConnectionInfoFlags_Relayed;
    ClientRelaySession *pPrimary = m_vecActiveSessions.empty() ? nullptr : m_vecActiveSessions[0];
    if (pPrimary && pPrimary->m_pServer && pPrimary->m_pServer->m_pCluster)
        info.m_idPOPRelay = pPrimary->m_pServer->m_pCluster->POPID();
}

void CConnectionTransportP2PQRN::FillConnectionInfo(KelvoNetConnectionInfo_t &info)
{
    CConnectionTransportQRNBase::FillConnectionInfo(info);
    if (!m_vecActiveSessions.empty())
        info.m_idPOPRemote = m_vecActiveSessions[0]->m_nP2PBestRouteRemotePopID;
}

void CConnectionTransportP2PQRN::EnsureRoutesUpToDate(int64 usecNow)
{
    if (GetRoutesDirtyReason())
        SelectActiveSessions(usecNow);
    else
        RebuildRoutesMessage(usecNow);
}

void CConnectionTransportP2PQRN::DestroySession(ClientRelaySession *pSession, const char *pszReason, int64 usecNow)
{
    m_pszRoutesDirtyReason = "SessionDestroyed";
    CConnectionTransportQRNBase::DestroySession(pSession, pszReason, usecNow);
}

void CConnectionTransportP2PQRN::OnDowntimeWarning(RelayServer *pServer)
{
    m_pszRoutesDirtyReason = "DowntimeWarningChanged";
    CConnectionTransportQRNBase::OnDowntimeWarning(pServer);
}

void CConnectionTransportP2PQRN::FillPingSampleReplyRoutes(
    google::protobuf::RepeatedPtrField<CMsgKelvoDatagramClientPingSampleReply_POP> &vecPOPs)
{
    RecalculateRoutes();
    const RouteSelector &sel = m_routeSelector;
    AssertMsg(sel.m_vecClusters.size() == size_t(vecPOPs.size()), "m_routeSelector.m_vecClusters.size() == vecPOPs.size()");
    AssertMsg(sel.m_vecClusters.size() == g_vecSharedClusterDataInConfigOrder.size(),
              "m_routeSelector.m_vecClusters.size() == g_vecSharedClusterDataInConfigOrder.size()");
    const size_t nPOPs = size_t(vecPOPs.size());
    for (const RouteSelector::Route &r : sel.m_vecRoutes) {
        const uint32 c = uint32(r.CombinedScore());
        if (c > 0x0FFFFFFEu)
            continue;
        if (size_t(r.m_idxClusterLocal) >= nPOPs || size_t(r.m_idxClusterRemote) >= nPOPs) {
            AssertMsg(false, "false");
            continue;
        }
        const RouteSelector::Cluster &local = sel.m_vecClusters[size_t(r.m_idxClusterLocal)];
        const RouteSelector::Cluster &remote = sel.m_vecClusters[size_t(r.m_idxClusterRemote)];
        AssertMsg(local.m_nPingLocal >= 0, "clusterLocal.m_nPingLocal >= 0");
        AssertMsg(remote.m_nPingRemote >= 0, "clusterRemote.m_nPingRemote >= 0");
        CMsgKelvoDatagramClientPingSampleReply_POP &pop = *vecPOPs.Mutable(r.m_idxClusterLocal);
        if (pop.has_default_e2e_score() && c >= pop.default_e2e_score())
            continue;
        pop.set_default_e2e_score(c);
        pop.set_default_e2e_ping_ms(uint32(r.m_nInteriorPing + local.m_nPingLocal + remote.m_nPingRemote));
        pop.set_p2p_via_peer_relay_pop_id(remote.m_pData->POPID());
    }
}

} // namespace KelvoNetworkingSocketsLib
