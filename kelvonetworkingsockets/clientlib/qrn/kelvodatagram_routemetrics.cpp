// Route and relay metrics: the cluster's part of a route's score, the score sums, the candidates'
// order, the hysteresis rule and the metrics' texts.
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// Buckets that ended within this time count as recent.
constexpr int64 k_usecRecentPingBuckets = 16000000;
// The extra local-cluster penalty while another cluster is forced.
constexpr int k_nUnforcedClusterPenalty = 1000;
// Downtime: no penalty from this many seconds on, the full penalty at zero or below.
constexpr int k_nDowntimePenaltySeconds = 30;
constexpr int k_nDowntimePenaltyMax = 1000;

} // namespace

bool RouteMetrics::InitFromCluster(const SharedClusterData &c, int64 usecNow)
{
    if (c.m_ping.m_nSmoothedPing < 0)
        return false;
    const bool bForced = c.m_nForced > 0;
    if (!bForced && (c.m_nAvail < 0 || !c.m_pConfig || c.m_pConfig->m_ePOPMode != k_EPOPMode_Relay))
        return false;
    m_hCluster = c.m_hCluster;
    m_nFrontPingLocal = c.m_ping.m_nSmoothedPing;
    m_nClusterPenaltyLocal = c.m_nSelectionPenalty + (c.m_nForced < 0 ? k_nUnforcedClusterPenalty : 0);
    m_nRecentPingBuckets = RecentPingRange(c, usecNow, m_nFrontPingLocalMin, m_nFrontPingLocalMax);
    m_nFrontPingRemote = 0;
    m_nInteriorPing = k_nInteriorPingUnset;
    m_nRouteDataKind = 2;
    m_nRoutePenalty = 0;
    m_nClusterPenaltyRemote = 0;
    m_nOtherPenalty = 0;
    return true;
}

int RouteMetrics::ScoreWithLocalFront(int nFrontLocal) const
{
    int nFront = nFrontLocal + m_nFrontPingRemote;
    AssertMsg(nFront >= 0, "nFrontPing >= 0");
    return nFront + nFront / 10 + m_nInteriorPing + TotalPenalty();
}

std::string RouteMetrics::Describe() const
{
    char sz[128];
    int n = 0;
    if (m_nRank >= 0)
        n += snprintf(sz + n, sizeof(sz) - size_t(n), "Rank=%d ", m_nRank + 1);
    n += snprintf(sz + n, sizeof(sz) - size_t(std::min(n, int(sizeof(sz)))), "Score=%d", m_nScore);
    if (TotalPenalty() > 0 && n < int(sizeof(sz)))
        n += snprintf(sz + n, sizeof(sz) - size_t(n), "  (Penalty: local=%d route=%d remote=%d other=%d)",
                      m_nClusterPenaltyLocal, m_nRoutePenalty, m_nClusterPenaltyRemote, m_nOtherPenalty);
    AssertMsg(n < int(sizeof(sz)), "d < szResult + sizeof(szResult)");
    return sz;
}

std::string RelayMetrics::Describe() const
{
    char sz[256];
    int n = snprintf(sz, sizeof(sz), "Ping = %d = %d+%d+%d (front+interior+remote).  ",
                     m_nFrontPingLocal + m_nInteriorPing + m_nFrontPingRemote, m_nFrontPingLocal, m_nInteriorPing,
                     m_nFrontPingRemote);
    std::string s(sz, size_t(std::min(n, int(sizeof(sz)) - 1)));
    s += RouteMetrics::Describe();
    if (m_nSecondsUntilOffline != 0x7FFFFFFF) {
        snprintf(sz, sizeof(sz), "  Offline in %ds.", m_nSecondsUntilOffline);
        s += sz;
    }
    if (m_usecReceiveGap > 0) {
        snprintf(sz, sizeof(sz), "  Connection gap %.0fms.", double(m_usecReceiveGap) / 1000.0);
        s += sz;
    }
    if (m_nMigrationRelation == 1)
        s += "  Requested migration.";
    else if (m_nMigrationRelation == -1)
        s += "  Migration target.";
    return s;
}

int RecentPingRange(const SharedClusterData &c, int64 usecNow, int &nMin, int &nMax)
{
    nMin = nMax = c.m_ping.m_nSmoothedPing;
    int nBuckets = 0;
    for (const PingBucket &b : c.m_buckets.m_arBuckets) {
        if (b.m_usecEnd < usecNow - k_usecRecentPingBuckets)
            continue;
        AssertMsg(b.m_nPingCount > 0, "bucket.m_nPingCount > 0");
        AssertMsg(0 <= b.m_nMinPing, "0 <= bucket.m_nMinPing");
        AssertMsg(b.m_nMinPing <= b.m_nMaxPing, "bucket.m_nMinPing <= bucket.m_nMaxPing");
        if (b.m_nPingCount <= 0)
            continue;
        ++nBuckets;
        nMin = std::min(nMin, b.m_nMinPing);
        nMax = std::max(nMax, b.m_nMaxPing);
    }
    return nBuckets;
}

int DowntimePenalty(int nSeconds)
{
    if (nSeconds >= k_nDowntimePenaltySeconds)
        return 0;
    if (nSeconds <= 0)
        return k_nDowntimePenaltyMax;
    return int(unsigned(k_nDowntimePenaltySeconds - nSeconds) * unsigned(k_nDowntimePenaltyMax) / unsigned(k_nDowntimePenaltySeconds));
}

bool BRelayMetricsSortBefore(const RelayMetrics &a, const RelayMetrics &b)
{
    if (a.m_nScore != b.m_nScore)
        return a.m_nScore < b.m_nScore;
    if (a.m_nMigrationRelation != b.m_nMigrationRelation)
        return a.m_nMigrationRelation < b.m_nMigrationRelation;
    return a.m_nSecondsUntilOffline > b.m_nSecondsUntilOffline;
}

bool BHysteresisKeepsPrimary(int nCurrentOptimistic, int nCandidatePessimistic)
{
    const float p = float(nCandidatePessimistic);
    return nCurrentOptimistic < int(10.0f + p + 0.1f * p);
}

} // namespace KelvoNetworkingSocketsLib
