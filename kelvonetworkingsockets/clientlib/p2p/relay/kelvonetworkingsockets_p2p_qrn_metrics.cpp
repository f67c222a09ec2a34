// The relay P2P transport's route metrics for the connection's transport choice: the primary
// session's score with a measured end-to-end ping split over the route, its range from the
// recent ping buckets, its penalties, and the routing summary's initial and best fields. Runs
// with the global lock and the connection's lock held.
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int k_nUnscoredRoute = 0x7FFFFFFF;
constexpr int64 k_usecBucketsRecent = 16000000;
constexpr int k_nRelayTransportPenalty = 10;
// The ICE failure code of "NAT traversal aborted": not worth a summary.
constexpr uint32 k_nICEFailureAborted = 3997;
// An end-to-end ping estimate from the route must be below this.
constexpr int k_nMaxRouteEstimateMS = 10000;

} // namespace

int RouteScoreWithFront(int nFront, int nRest)
{
    AssertMsg(nFront >= 0, "nFrontPing >= 0");
    return nFront + nFront / 10 + nRest;
}

bool SplitEndToEndPing(int nE, int nL, int nI, int nR, int &nIOut, int &nROut)
{
    nIOut = nI;
    nROut = nR;
    if (nE < 0 || nI + nR <= 0)
        return true;
    if (nE - nL < 0) {
        nIOut = nROut = 0;
        return false;
    }
    nIOut = int(int64(nI) * (nE - nL) / (nI + nR));
    nROut = (nE - nL) - nIOut;
    return true;
}

int CombinedRouteScore(int nScoreLocal, int nScoreRemote)
{
    if (nScoreLocal == k_nUnscoredRoute || nScoreRemote == k_nUnscoredRoute)
        return nScoreLocal;
    return int((int64(nScoreLocal) + nScoreRemote) / 2);
}

void CConnectionTransportP2PQRN::P2PTransportUpdateRouteMetrics(int64 usecNow)
{
    ClientRelaySession *pPrimary = PrimarySession();
    if (!pPrimary) {
        m_routeMetrics.SetNoRoute();
        return;
    }
    const RelayMetrics &q = pPrimary->m_sessionSelectQualityMetrics;
    if (q.m_nScore >= k_nRelayScoreNoRoute) {
        AssertMsg(false, "false");
        return;
    }
    const int nPenalty = q.TotalPenalty();
    AssertMsg(nPenalty >= 0, "nTotalPenalty >= 0");
    const int nL = q.m_nFrontPingLocal, nLmin = q.m_nFrontPingLocalMin;
    int nLmax = q.m_nFrontPingLocalMax;
    const int nE = m_pingEndToEnd.m_nValidPings > 0 ? m_pingEndToEnd.m_nSmoothedPing : -1;
    int nI2 = 0, nR2 = 0;
    if (!SplitEndToEndPing(nE, nL, q.m_nInteriorPing, q.m_nFrontPingRemote, nI2, nR2))
        SpewVerbose("[%s] Front ping %d is greater than measured end-to-end ping %d.\n", m_connection.GetDescription(), nL, nE);
    const int nG = nL + nR2;
    m_routeMetrics.m_nScoreCurrent = RouteScoreWithFront(nG, nI2);
    m_routeMetrics.m_nBucketsValid = 0;
    if (nE >= 0) {
        int nCount = 0, nEmax = nE;
        for (const P2PPingBucket &b : m_arPingBuckets) {
            if (b.m_usecEnd < usecNow - k_usecBucketsRecent || b.m_nPingCount <= 0)
                continue;
            ++nCount;
            nEmax = std::max(nEmax, b.m_nMaxPing);
        }
        m_routeMetrics.m_nBucketsValid = std::min(nCount, q.m_nRecentPingBuckets);
        if (m_routeMetrics.m_nBucketsValid > 0)
            nLmax = std::max(nLmax, nEmax - nR2 - nI2);
    }
    m_routeMetrics.m_nScoreMin = RouteScoreWithFront(nLmin + nR2, nI2);
    m_routeMetrics.m_nScoreMax = RouteScoreWithFront(nLmax + nR2, nI2);
    m_routeMetrics.m_nTotalPenalty = nPenalty + k_nRelayTransportPenalty + m_connection.m_connectionConfig.P2P_Transport_QRN_Penalty.Get();
    if (m_bNeedToConfirmEndToEndConnectivity)
        return;
    // The routing summary the closing messages carry.
    CMsgKelvoNetworkingP2PQRNRoutingSummary &sum = Connection().m_msgQRNRoutingSummary;
    const uint32 nScore = uint32(m_routeMetrics.m_nScoreCurrent + m_routeMetrics.m_nTotalPenalty);
    const uint32 idLocal = pPrimary->m_pServer && pPrimary->m_pServer->m_pCluster->m_pConfig ? pPrimary->m_pServer->m_pCluster->POPID() : 0;
    const uint32 idRemote = uint32(pPrimary->m_nP2PBestRouteRemotePopID);
    const int64 usecAge = usecNow - m_connection.m_usecWhenCreated;
    if (m_connection.GetState() == k_EKelvoNetworkingConnectionState_FindingRoute || !sum.has_initial_ping() ||
        (nScore < sum.initial_score() && usecAge <= k_usecRoutingSummaryInitialWindow)) {
        sum.set_initial_ping(uint32(nG + nI2));
        sum.set_initial_ping_front_local(uint32(nL));
        sum.set_initial_ping_front_remote(uint32(nR2));
        sum.set_initial_score(nScore);
        if (idLocal)
            sum.set_initial_pop_local(idLocal);
        else
            sum.clear_initial_pop_local();
        sum.set_initial_pop_remote(idRemote);
    }
    if (!sum.has_best_score() || nScore < sum.best_score()) {
        sum.set_best_ping(uint32(nG + nI2));
        sum.set_best_ping_front_local(uint32(nL));
        sum.set_best_ping_front_remote(uint32(nR2));
        sum.set_best_score(nScore);
        sum.set_best_pop_local(idLocal);
        sum.set_best_pop_remote(idRemote);
        sum.set_best_time(uint32((usecAge + 500000) / 1000000));
    }
}

void CConnectionTransportP2PQRN::OnRecvValidEndToEndPacket(int64 usecNow, const char *pszKind, ClientRelaySession *pSession)
{
    m_usecEndToEndInFlightReplyTimeout = 0;
    m_nConsecutiveEndToEndTimeouts = 0;
    if (m_bNeedToConfirmEndToEndConnectivity) {
        QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] received %s packet from %s which should confirm end-to-end connectivity.\n",
                     m_connection.GetDescription(), pszKind,
                     pSession && pSession->m_pServer ? pSession->m_pServer->Name() : "?");
        AssertMsg(!m_vecAllRelaySessions.empty(), "m_vecAllRelaySessions.Count() > 0");
        ThinkSessions(usecNow);
        if (m_vecActiveSessions.empty()) {
            QRNRouteSpew(k_ESpewLevel_Msg,
                         "[%s] We have sessions and just received valid end-to-end packet, but we cannot select a session as "
                         "active?\n",
                         m_connection.GetDescription());
            QRNRouteSpew(k_ESpewLevel_Msg, "  Local routes: %s\n", DescribeRoutesMsg(m_msgCurrentRoutes).c_str());
            QRNRouteSpew(k_ESpewLevel_Msg, "  Peer routes: %s\n", DescribeRoutesMsg(m_msgPeerRoutes).c_str());
            return;
        }
        // Confirmed only where the transport can carry end-to-end data (its data path says so).
        if (BCanSendEndToEndData())
            P2PTransportEndToEndConnectivityConfirmed(usecNow);
        if (m_pingEndToEnd.m_nSmoothedPing < 0) {
            const RelayMetrics &q = m_vecActiveSessions[0]->m_sessionSelectQualityMetrics;
            AssertMsg(q.m_nScore < k_nRelayScoreNoRoute, "m_vecActiveSessions[0]->m_sessionSelectQualityMetrics.m_nScore < k_nRouteScoreHuge");
            const int nEstimate = q.m_nInteriorPing + q.m_nFrontPingLocal + q.m_nFrontPingRemote;
            AssertMsg(nEstimate >= 0 && nEstimate < k_nMaxRouteEstimateMS,
                      "nPingEstimateFromRouting >= 0 && nPingEstimateFromRouting < 10000");
            if (nEstimate >= 0 && nEstimate < k_nMaxRouteEstimateMS)
                P2PTransportRecordPing(nEstimate, usecNow);
        }
    }
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (conn.m_usecNextEvaluateTransport <= usecNow)
        conn.ThinkSelectTransport(usecNow);
}

void CConnectionTransportP2PQRN::FillP2PRoutingSummary(CKelvoNetworkConnectionP2P &connection,
                                                       CMsgKelvoDatagramP2PRoutingSummary &summary, int64 usecNow)
{
    connection.UpdateTransportSummaries(usecNow);
    summary.mutable_qrn()->CopyFrom(connection.m_msgQRNRoutingSummary);
    const CMsgKelvoNetworkingICESessionSummary &ice = connection.m_msgICESessionSummary;
    if ((ice.has_local_candidate_types() || ice.failure_reason_code() != 0) && ice.failure_reason_code() != k_nICEFailureAborted)
        summary.mutable_ice()->CopyFrom(ice);
}

} // namespace KelvoNetworkingSocketsLib
