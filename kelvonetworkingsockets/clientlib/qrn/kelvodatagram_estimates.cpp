// Cluster ping estimates: from the measured pings to some clusters and the latencies their routers
// report, an estimated ping to every POP, the best route through a relay, the three best routes,
// the estimate through clusters without a direct ping, and from those the local ping location and
// the local-host estimate to another host's location. Cached until routes are invalidated. Caller
// holds g_lockNetworkAndCachedRoutes (and normally the global lock).
#include <climits>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// A via cluster contributes only while its own estimate lies within this.
constexpr int k_nMaxViaEstimate = 2000;
constexpr int k_nEstimatePasses = 3;
// Excluded by forcing: this much extra penalty; no direct ping: this penalty alone.
constexpr int k_nForcedExclusionPenalty = 1000;
constexpr int k_nNoDirectPingPenalty = 10;

KelvoNetworkPingLocation_t s_cachedLocalPingLocation;
bool s_bCachedLocalPingLocationValid = false;

int16 Clamp16(int n) { return int16(std::clamp(n, 0, k_nMaxRouteScoreComponent)); }

RouteRecord MakeRoute(int idxVia, int nScore, int nPing)
{
    RouteRecord r;
    r.m_idxViaPOP = int16(idxVia);
    r.m_nScore = Clamp16(nScore);
    r.m_nPing = Clamp16(nPing);
    return r;
}

void InsertTopRoute(SharedClusterData &t, const RouteRecord &r)
{
    for (int i = 0; i < 3; ++i) {
        if (t.m_arTopRoutes[i].m_nScore > r.m_nScore) {
            for (int j = 2; j > i; --j)
                t.m_arTopRoutes[j] = t.m_arTopRoutes[j - 1];
            t.m_arTopRoutes[i] = r;
            return;
        }
    }
}

void ResetEstimates(std::vector<int> &vecOptimistic)
{
    for (size_t i = 0; i < g_vecSharedClusterDataInConfigOrder.size(); ++i) {
        SharedClusterData &c = *g_vecSharedClusterDataInConfigOrder[i];
        c.m_nDirectPing = (c.m_nAvail > 0 && c.m_ping.m_nSmoothedPing >= 0) ? c.m_ping.m_nSmoothedPing : -1;
        if (c.m_nDirectPing >= 0) {
            c.m_nDirectPingEst = c.m_nDirectPing;
            c.m_nCachedTotalLocalScoringPenalty =
                c.m_nSelectionPenalty + (c.m_nForced < 0 ? k_nForcedExclusionPenalty : 0);
        } else {
            c.m_nDirectPingEst = k_nPingEstimateUnknown;
            c.m_nCachedTotalLocalScoringPenalty = k_nNoDirectPingPenalty;
        }
        vecOptimistic[i] = c.m_nDirectPing;
        c.m_bestRoute.Reset();
        for (RouteRecord &r : c.m_arTopRoutes)
            r.Reset();
        c.m_indirectEstimate.Reset();
    }
}

// One pass over every via cluster; true when some estimate moved.
bool EstimatePass(int nPass, std::vector<int> &vecOptimistic)
{
    bool bChanged = false;
    for (size_t v = 0; v < g_vecSharedClusterDataInConfigOrder.size(); ++v) {
        SharedClusterData &via = *g_vecSharedClusterDataInConfigOrder[v];
        int e = via.m_nDirectPingEst;
        if (e < 0 || e > k_nMaxViaEstimate)
            continue;
        for (int i = via.m_mapDataCenters.FirstIndex(); i >= 0; i = via.m_mapDataCenters.NextIndex(i)) {
            const DataCenterRoute &route = via.m_mapDataCenters[i];
            int p = route.m_nPing;
            if (p < 0)
                continue;
            int idxT = g_KelvoDatagramNetwork.GetPOPIndex(via.m_mapDataCenters.Key(i));
            if (idxT < 0 || idxT >= int(g_vecSharedClusterDataInConfigOrder.size()))
                continue;
            SharedClusterData &t = *g_vecSharedClusterDataInConfigOrder[size_t(idxT)];
            // Each part is at most 32767 or a few thousand, so the sums stay far inside int.
            int d = e + p;
            int s = p + e + e / 10 + std::clamp(route.m_nRoutePenalty, 0, k_nMaxRouteScoreComponent) +
                    via.m_nCachedTotalLocalScoringPenalty;
            if (via.m_nDirectPing < 0) {
                if (s < t.m_indirectEstimate.m_nScore)
                    t.m_indirectEstimate = MakeRoute(int(v), s, d);
            } else if (nPass == 0) {
                if (route.m_usecFromRouter != 0) {
                    AssertMsg(via.m_nAvail > 0, "pViaRelayData->m_nAvail > 0");
                    RouteRecord r = MakeRoute(int(v), s, d);
                    if (!(route.m_nRouteFlags & k_nRouteFlag_P2POnly) && r.m_nScore < t.m_bestRoute.m_nScore)
                        t.m_bestRoute = r;
                    InsertTopRoute(t, r);
                }
                if (t.m_nDirectPing >= 0)
                    continue;
                vecOptimistic[size_t(idxT)] = std::max(vecOptimistic[size_t(idxT)], std::max(0, e - p));
            }
            if (t.m_nDirectPing < 0 && d < t.m_nDirectPingEst) {
                t.m_nDirectPingEst = d;
                bChanged = true;
            }
        }
    }
    return bChanged;
}

void LogEstimates(const std::vector<int> &vecOptimistic, const std::vector<int> &vecBefore)
{
    if (GlobalConfig::LogLevel_QRNRelayPings.Get() < k_ESpewLevel_Debug)
        return;
    SpewDebug("-- Pings");
    for (size_t i = 0; i < g_vecSharedClusterDataInConfigOrder.size(); ++i) {
        const SharedClusterData &c = *g_vecSharedClusterDataInConfigOrder[i];
        if (c.m_nDirectPing >= 0)
            SpewDebug("  %s: %d", c.Name(), c.m_nDirectPing);
        else if (c.m_nDirectPingEst >= k_nPingEstimateUnknown)
            SpewDebug("  %s: ???", c.Name());
        else if (vecOptimistic[i] >= 0)
            SpewDebug("  %s: %d (est, opt %d  pess %d)", c.Name(), c.m_nDirectPingEst, vecOptimistic[i], vecBefore[i]);
        else
            SpewDebug("  %s: %d (est)", c.Name(), c.m_nDirectPingEst);
    }
}

} // namespace

void UpdateClusterPingEstimates()
{
    AssertMsg(g_vecSharedClusterDataInConfigOrder.size() == g_KelvoDatagramNetwork.m_vecPOPs.size(),
              "g_vecSharedClusterDataInConfigOrder.size() == g_KelvoDatagramNetwork.m_vecPOPs.size()");
    if (s_bCachedDataCenterRoutesValid)
        return;
    size_t n = g_vecSharedClusterDataInConfigOrder.size();
    std::vector<int> vecOptimistic(n, -1), vecBefore(n, -1);
    ResetEstimates(vecOptimistic);
    for (int nPass = 0; nPass < k_nEstimatePasses; ++nPass)
        if (!EstimatePass(nPass, vecOptimistic))
            break;
    for (size_t i = 0; i < n; ++i) {
        SharedClusterData &c = *g_vecSharedClusterDataInConfigOrder[i];
        AssertMsg(c.m_nDirectPingEst >= 0, "pCluster->m_nDirectPingEst >= 0");
        vecBefore[i] = c.m_nDirectPingEst;
        if (c.m_nDirectPing < 0 && c.m_nDirectPingEst < k_nPingEstimateUnknown && vecOptimistic[i] >= 0)
            c.m_nDirectPingEst = (c.m_nDirectPingEst + vecOptimistic[i]) >> 1;
    }
    LogEstimates(vecOptimistic, vecBefore);
    s_bCachedDataCenterRoutesValid = true;
    s_bCachedLocalPingLocationValid = false;
}

void EnsureClusterPingEstimates()
{
    NetworkScopeLock lock(g_lockNetworkAndCachedRoutes, "EnsureClusterPingEstimates");
    UpdateClusterPingEstimates();
}

bool InternalCheckValidCachedRoutes(NetworkScopeLock &scopeLock)
{
    // The access flags are atomics written under the global lock, which is not waited for here.
    if (!s_bPingDataReady) {
        const EKelvoNetworkingAvailability eConfig = g_eAvailNetworkConfig;
        if (s_bPingMeasurementInProgress || eConfig == k_EKelvoNetworkingAvailability_Retrying ||
            eConfig == k_EKelvoNetworkingAvailability_Attempting)
            return false;
    }
    if (!s_bCachedDataCenterRoutesValid && KelvoNetworkingGlobalLock::TryLock("InternalCheckValidCachedRoutes", 0)) {
        // The inputs of the estimates change only under the global lock: recompute with it held.
        scopeLock.Lock(g_lockNetworkAndCachedRoutes, "InternalCheckValidCachedRoutes");
        UpdateClusterPingEstimates();
        KelvoNetworkingGlobalLock::Unlock();
        return true;
    }
    // Valid, or the global lock is busy: the cached routes as they are (written only under this
    // lock, so they are read whole).
    scopeLock.Lock(g_lockNetworkAndCachedRoutes, "InternalCheckValidCachedRoutes");
    return true;
}

int GetClusterDirectPing(const SharedClusterData *pCluster) { return pCluster->DirectPing(); }

bool BGetClusterDirectPing(KelvoNetworkingPOPID idPOP, int *pnPing)
{
    const SharedClusterData *pCluster = FindClusterByPOPID(idPOP);
    if (!pCluster)
        return false;
    if (pnPing)
        *pnPing = pCluster->DirectPing();
    return true;
}

bool BGetCachedClusterDirectPing(KelvoNetworkingPOPID idPOP, int *pnPing)
{
    const SharedClusterData *pCluster = FindClusterByPOPID(idPOP);
    if (!pCluster)
        return false;
    if (pnPing)
        *pnPing = pCluster->m_nDirectPing >= 0 ? pCluster->m_nDirectPing : -2;
    return true;
}

int GetCachedPingToPOPIndex(int idxPOP, KelvoNetworkingPOPID *pViaRelayPOP)
{
    if (idxPOP < 0 || idxPOP >= int(g_vecSharedClusterDataInConfigOrder.size())) {
        AssertMsg(false, "false");
        return -2;
    }
    const RouteRecord &r = g_vecSharedClusterDataInConfigOrder[size_t(idxPOP)]->m_bestRoute;
    if (pViaRelayPOP)
        *pViaRelayPOP = 0;
    if (r.m_idxViaPOP < 0)
        return NoRoutePingResult();
    if (pViaRelayPOP)
        *pViaRelayPOP = g_vecSharedClusterDataInConfigOrder[size_t(r.m_idxViaPOP)]->POPID();
    return r.m_nPing;
}

int EstimatePingFromLocalHostToLocation(const KelvoNetworkPingLocation_t &location)
{
    const auto &loc = reinterpret_cast<const KelvoNetworkPingLocationInternal_t &>(location);
    int nBestScore = INT_MAX, nResult = -2;
    for (const PingLocationMarker &m : loc.m_arMarker) {
        if (m.m_nID == 0)
            break;
        AssertMsg(m.m_nIndirectPing >= 0 && m.m_nIndirectPing <= k_nMaxReasonablePing,
                  "marker.m_nIndirectPing >= 0 && marker.m_nIndirectPing <= KelvoNetworkPingLocationInternal_t::k_nMaxReasonablePing");
        SharedClusterData *pCluster = FindClusterByPOPID(m.m_nID);
        if (!pCluster || !pCluster->m_pConfig)
            continue;
        if (pCluster->m_pConfig->m_ePOPMode != k_EPOPMode_Relay && pCluster->m_nForced <= 0)
            continue;
        int f = pCluster->m_nDirectPing;
        if (f >= 0) {
            AssertMsg(pCluster->m_nCachedTotalLocalScoringPenalty >= 0,
                      "pClusterData->m_nCachedTotalLocalScoringPenalty >= 0");
            int s = f + f / 10 + pCluster->m_nCachedTotalLocalScoringPenalty + m.m_nIndirectPing + m.m_nIndirectPenalty;
            if (s < nBestScore) {
                nBestScore = s;
                nResult = f + m.m_nIndirectPing;
            }
        }
        const RouteRecord &top = pCluster->m_arTopRoutes[0];
        int g = m.m_nDirectPing;
        if (g >= 0 && g <= k_nMaxReasonablePing && top.m_idxViaPOP >= 0) {
            int s = g + top.m_nScore + m.m_nDirectPenalty;
            if (s < nBestScore) {
                nBestScore = s;
                nResult = g + top.m_nPing;
            }
        }
    }
    return nResult;
}

bool BuildLocalPingLocation(KelvoNetworkPingLocation_t &location)
{
    if (!s_bCachedLocalPingLocationValid) {
        std::vector<PingLocationMarker> vecCandidates;
        for (const SharedClusterData *pCluster : g_vecSharedClusterDataInConfigOrder) {
            const RouteRecord &top = pCluster->m_arTopRoutes[0];
            if (!pCluster->m_pConfig || pCluster->m_pConfig->m_ePOPMode != k_EPOPMode_Relay || top.m_idxViaPOP < 0)
                continue;
            PingLocationMarker m{};
            m.m_nID = pCluster->POPID();
            if (pCluster->m_nDirectPing >= 0) {
                AssertMsg(pCluster->m_nCachedTotalLocalScoringPenalty >= 0,
                          "pClusterData->m_nCachedTotalLocalScoringPenalty >= 0");
                m.m_nDirectPing = Clamp16(pCluster->m_nDirectPing);
                m.m_nDirectPenalty = Clamp16(pCluster->m_nDirectPing / 10 + pCluster->m_nCachedTotalLocalScoringPenalty);
            } else {
                m.m_nDirectPing = k_nNoDirectPing;
                m.m_nDirectPenalty = 0;
            }
            m.m_nIndirectPing = top.m_nPing;
            m.m_nIndirectPenalty = int16(top.m_nScore - top.m_nPing);
            vecCandidates.push_back(m);
        }
        if (vecCandidates.empty())
            memset(&s_cachedLocalPingLocation, 0, sizeof(s_cachedLocalPingLocation));
        else
            BuildPingLocation(vecCandidates, s_cachedLocalPingLocation);
        s_bCachedLocalPingLocationValid = true;
    }
    location = s_cachedLocalPingLocation;
    return reinterpret_cast<const KelvoNetworkPingLocationInternal_t &>(location).m_arMarker[0].m_nID != 0;
}

} // namespace KelvoNetworkingSocketsLib
