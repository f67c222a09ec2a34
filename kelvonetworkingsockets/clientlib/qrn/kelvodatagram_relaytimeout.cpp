// Why a relayed connection timed out, in words: the rule table that looks at the primary
// session's link, forcing, the relay network's availability, the active routers and the health
// of every cluster, first rule that matches deciding the code and the text (at most 128
// characters). Runs with the global lock and the connection's lock held.
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int k_cchTimeoutReason = 128;
constexpr int k_nReasonRemoteProblem = 4001;
constexpr int k_nReasonNoNetworkConfig = 3004;
constexpr int k_nReasonLocalProblem = 3002;
constexpr int k_nReasonUnknown = 5003;
// How long after the relay link last heard something its silence still points at the peer.
constexpr int64 k_usecRemoteProblemWindowNoPing = 1450000;
constexpr int64 k_usecRemoteProblemWindowBase = 250000;
constexpr int64 k_usecRemoteProblemWindowPerMs = 2000;
constexpr int64 k_usecRemoteProblemWindowMax = 1250000;
constexpr int64 k_usecRemoteProblemWindowSlack = 200000;

struct ClusterCounts
{
    int m_nBad = 0;
    int m_nOK = 0;
    int m_nNoDisposition = 0;
};

ClusterCounts CountClusters(int64 usecTimeoutStarted)
{
    ClusterCounts n;
    for (const SharedClusterData *c : g_vecSharedClusterDataInConfigOrder) {
        if (!c->m_pConfig || c->m_pConfig->m_nTotalRelayPorts <= 0)
            continue;
        if (c->m_nAvail < 0) {
            ++n.m_nBad;
        } else if (c->m_nAvail == 0 || c->m_nConsecutivePingTimeouts > 0) {
            if (c->m_nConsecutivePingTimeouts >= 2)
                ++n.m_nBad;
            else
                ++n.m_nNoDisposition;
        } else if (c->m_ping.m_nSmoothedPing >= 0 && c->m_usecTimeLastRecv > usecTimeoutStarted) {
            ++n.m_nOK;
        } else {
            ++n.m_nNoDisposition;
        }
    }
    return n;
}

} // namespace

bool CConnectionTransportQRNBase::DescribeForcedRelayTimeout(int &nReason, char *pszText) const
{
    const char *pszWhat = nullptr;
    if (!GlobalConfig::QRNClient_ForceRelayCluster.Get().empty())
        pszWhat = "relay cluster";
    else if (!GlobalConfig::QRNClient_ForceProxyAddr.Get().empty())
        pszWhat = "relay IP";
    if (!pszWhat)
        return false;
    nReason = k_nReasonUnknown;
    snprintf(pszText, k_cchTimeoutReason, "Timeout. No details since %s forced", pszWhat);
    return true;
}

void CConnectionTransportQRNBase::TransportGuessTimeoutReason(int &nReason, char *pszText, int64 usecNow)
{
    const LinkStatsTracker<LinkStatsTrackerEndToEnd> &s = m_connection.m_statsEndToEnd;
    const int64 usecStarted = s.m_usecWhenTimeoutStarted;
    // 1. The relay link still hears the router: the silence is on the peer's side.
    if (ClientRelaySession *pPrimary = PrimarySession()) {
        const auto &relay = pPrimary->m_stats;
        int64 usecWindow = k_usecRemoteProblemWindowNoPing;
        if (s.m_ping.m_nSmoothedPing >= 0)
            usecWindow = std::min(int64(s.m_ping.PessimisticPingEstimate()) * k_usecRemoteProblemWindowPerMs +
                                      k_usecRemoteProblemWindowBase,
                                  k_usecRemoteProblemWindowMax) +
                         k_usecRemoteProblemWindowSlack;
        if (relay.m_usecTimeLastRecv > usecStarted && usecNow < relay.m_usecTimeLastRecv + usecWindow &&
            relay.m_nReplyTimeoutsSinceLastRecv == 0) {
            nReason = k_nReasonRemoteProblem;
            const double flRelay = double(usecNow - relay.m_usecTimeLastRecv) * 1e-6;
            if (s.m_usecTimeLastRecv > 0)
                snprintf(pszText, k_cchTimeoutReason, "Timeout; remote problem. Rx age server %.1fs relay %.1fs",
                         double(usecNow - s.m_usecTimeLastRecv) * 1e-6, flRelay);
            else
                snprintf(pszText, k_cchTimeoutReason, "Timeout; remote problem. Rx age server (never) relay %.1fs", flRelay);
            return;
        }
    }
    // 2. Forcing hides the real picture.
    if (DescribeForcedRelayTimeout(nReason, pszText))
        return;
    // 3, 4. Nothing of the relay network is reachable.
    if (g_eAvailNetworkConfig != k_EKelvoNetworkingAvailability_OK) {
        nReason = k_nReasonNoNetworkConfig;
        snprintf(pszText, k_cchTimeoutReason, "Don't have network config. Check Internet connection");
        return;
    }
    if (g_eAvailAnyRelay < 0 && !s_bPingMeasurementInProgress) {
        nReason = k_nReasonLocalProblem;
        snprintf(pszText, k_cchTimeoutReason, "%s",
                 g_eAvailAnyRelay == k_EKelvoNetworkingAvailability_Previously
                     ? "Lost connection to all relays. Check Internet connection"
                     : "Cannot talk to any relays. Check Internet connection");
        return;
    }
    // 5. An active router answers.
    for (const ClientRelaySession *pSession : m_vecActiveSessions) {
        const RelayServer *pServer = pSession->m_pServer;
        if (pServer && pServer->m_usecTimeLastRecv > usecStarted && pServer->m_nReplyTimeoutsSinceLastRecv < 2) {
            nReason = k_nReasonUnknown;
            snprintf(pszText, k_cchTimeoutReason, "Timeout. Some relay connectivity but primary not perfect.  Cause unknown.");
            return;
        }
    }
    // 6, 7. The clusters' health.
    const ClusterCounts n = CountClusters(usecStarted);
    if (n.m_nBad > std::max(n.m_nOK, 1) && n.m_nBad > (n.m_nBad + n.m_nOK + n.m_nNoDisposition) / 5) {
        nReason = k_nReasonLocalProblem;
        snprintf(pszText, k_cchTimeoutReason, "Timeout. Check Internet connection. Problems with %d relays. (%d OK, %d no disposition)",
                 n.m_nBad, n.m_nOK, n.m_nNoDisposition);
        return;
    }
    nReason = k_nReasonUnknown;
    snprintf(pszText, k_cchTimeoutReason, "Timeout.  Unknown cause.  (%d relays bad, %d OK, %d no disposition)", n.m_nBad,
             n.m_nOK, n.m_nNoDisposition);
}

} // namespace KelvoNetworkingSocketsLib
