// The score of one relay route and of one relay router for a connection: the route metrics
// (front pings with their recent range, interior ping, penalties, score, rank), the relay
// metrics that add downtime, receive gap and migration relation, their scores and sort order,
// and their texts. Plain values; no lock needed.
#pragma once

#include <string>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

struct SharedClusterData;

// The score of no usable route (the P2P transport scoring's k_nRouteScoreHuge; checked equal
// where both are seen).
constexpr int k_nRelayScoreNoRoute = 0x0FFFFFFF;
// The interior ping before a route is computed.
constexpr int k_nInteriorPingUnset = -99999;

struct RouteMetrics
{
    int32 m_hCluster = -1;
    int32 m_nFrontPingLocal = -1;
    int32 m_nFrontPingLocalMin = -1;
    int32 m_nFrontPingLocalMax = -1;
    int32 m_nRecentPingBuckets = 0;
    int32 m_nFrontPingRemote = -1;
    int32 m_nInteriorPing = -1;
    int32 m_nRouteDataKind = 2;
    int32 m_nRoutePenalty = 0;
    int32 m_nClusterPenaltyLocal = 0;
    int32 m_nClusterPenaltyRemote = 0;
    int32 m_nScore = k_nRelayScoreNoRoute;
    int32 m_nOtherPenalty = 0;
    int32 m_nRank = -1;

    // The cluster's part (handle, front pings of the last 16 s, local penalty). False: the
    // cluster has no smoothed ping, or it is neither forced nor a live relay POP; m unchanged
    // beyond what was read.
    bool InitFromCluster(const SharedClusterData &cluster, int64 usecNow);
    int TotalPenalty() const { return m_nRoutePenalty + m_nClusterPenaltyLocal + m_nClusterPenaltyRemote + m_nOtherPenalty; }
    // F + F/10 + interior + penalties with F = nFrontLocal + remote front; a negative F fails an
    // assertion and is used as it is.
    int ScoreWithLocalFront(int nFrontLocal) const;
    void ComputeScore() { m_nScore = ScoreWithLocalFront(m_nFrontPingLocal); }
    // "Rank=%d Score=%d  (Penalty: local=.. route=.. remote=.. other=..)".
    std::string Describe() const;
};

struct RelayMetrics : RouteMetrics
{
    int32 m_nSecondsUntilOffline = 0x7FFFFFFF;
    int64 m_usecReceiveGap = 0;
    // -1 the migration target, 1 the router that asked for the migration, 0 otherwise.
    int32 m_nMigrationRelation = 0;

    // "Ping = T = L+I+R (front+interior+remote).  " + the route text + offline, gap, migration.
    std::string Describe() const;
};

// The cluster's ping range: the smoothed ping widened by the minimum and maximum pings of the
// buckets that ended within the last 16 s. Returns how many buckets counted; 0 when none did
// (nMin and nMax are then the smoothed ping, -1 while it is unknown).
int RecentPingRange(const SharedClusterData &cluster, int64 usecNow, int &nMin, int &nMax);
// The extra penalty of a router that announced going offline in nSeconds (0x7FFFFFFF: none):
// 0 when the time is far enough off, the whole penalty once it has come, in proportion between.
int DowntimePenalty(int nSeconds);
// Whether a goes before b among the candidates: lower score, then lower migration relation,
// then more seconds until offline.
bool BRelayMetricsSortBefore(const RelayMetrics &a, const RelayMetrics &b);
// The hysteresis: true when the current primary stays against a candidate, its optimistic score
// being below 10 + p + 0.1 p (p the candidate's pessimistic score, single precision, truncated).
bool BHysteresisKeepsPrimary(int nCurrentOptimistic, int nCandidatePessimistic);

} // namespace KelvoNetworkingSocketsLib
