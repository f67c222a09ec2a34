// Session-request preparation: for each wanted candidate route, the router to ask (a migration
// target first, a session already held covers it, else one the cluster offers), then a ping
// for a fresh or confirmed challenge, or the request itself, which arms the 750 ms time-out.
// Runs with the global lock and the connection's lock held.
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int64 k_usecChallengeFresh = 10000000;
constexpr int64 k_usecRouterRecent = 20000000;
constexpr int64 k_usecSessionRequestTimeout = 750000;
constexpr int k_nPingModeSession = 4;
constexpr int k_nAltPenaltyPingOnlyLimit = 8190;

// The ping reason the router needs before a request, or null when it may get one now.
const char *PingReasonBeforeRequest(RelayServer &r, const SharedClusterData &c, int64 usecNow)
{
    if (r.m_usecChallengeReceived != 0 && usecNow - r.m_usecChallengeReceived > k_usecChallengeFresh) {
        r.m_nChallenge = 0;
        return "PrepareSessionRequest";
    }
    if (r.m_nChallenge == 0 || r.m_unChallengeServerTime == 0 || r.m_usecTimeLastRecv == 0)
        return "PrepareSessionRequest";
    int64 usecNewest = 0;
    for (const PingTracker::Ping &p : c.m_ping.m_arPing)
        usecNewest = std::max(usecNewest, p.m_usecTimeRecv);
    if (usecNow - r.m_usecTimeLastRecv > k_usecRouterRecent || c.m_ping.m_nValidPings < 3 || usecNow - usecNewest > k_usecRouterRecent)
        return "PrepareSessionRequest_ConfirmRecent";
    if (r.m_nReplyTimeoutsSinceLastRecv > 0)
        return "PrepareSessionRequest_ConfirmOK";
    return nullptr;
}

// A session of the transport in the cluster that covers a candidate, or null.
const ClientRelaySession *CoveringSession(const std::vector<ClientRelaySession *> &vecSessions, const SharedClusterData &c)
{
    for (const ClientRelaySession *p : vecSessions) {
        const RelayServer *s = p->m_pServer;
        if (!s || s->m_pCluster != &c || s->BDowntimeReached() || s->AltAddressPenalty() > k_nAltPenaltyPingOnlyLimit)
            continue;
        if (!g_vecForcedRelayAddresses.empty() && c.m_nForced != -1 && !BAddressIsForced(s->m_adr))
            continue;
        return p;
    }
    return nullptr;
}

} // namespace

void CConnectionTransportQRNBase::SendSessionRequest(RelayServer &server, const RouteMetrics &m)
{
    ++m_nSessionRequestsSent;
    SpewMsg("[%s] Session request to %s (%s)\n", m_connection.GetDescription(), server.Name(), m.Describe().c_str());
}

void CConnectionTransportQRNBase::PrepareSessionRequestsForRoutes(std::vector<RouteMetrics> &vecCandidates, int nWanted,
                                                                  int64 usecNow)
{
    int nPassed = 0, nCovered = 0;
    bool bRequestUnderWay = false;
    for (RouteMetrics &cand : vecCandidates) {
        cand.m_nRank = nPassed++;
        if (nCovered >= nWanted)
            break;
        if (!g_mapSharedClusterData.IsValidIndex(cand.m_hCluster))
            continue;
        SharedClusterData &c = *g_mapSharedClusterData[cand.m_hCluster];
        AssertMsg(c.m_ping.m_nSmoothedPing >= 0, "pCluster->m_ping.m_nSmoothedPing >= 0");
        if (!(c.m_pConfig && c.m_pConfig->m_ePOPMode == k_EPOPMode_Relay) && c.m_nForced <= 0)
            AssertMsg(false, "We are pursuing a session on cluster %s, but that cluster is relay type %d.  Why are we doing this?",
                      c.Name(), c.m_pConfig ? int(c.m_pConfig->m_ePOPMode) : -1);
        RelayServer *pRouter = nullptr;
        if (nCovered == 0 && g_mapRelayServersByAddr.IsValidIndex(m_idxServerMigrationTarget) &&
            g_mapRelayServersByAddr[m_idxServerMigrationTarget]->m_pCluster == &c) {
            pRouter = g_mapRelayServersByAddr[m_idxServerMigrationTarget];
            bool bHasSession = false;
            for (const ClientRelaySession *p : pRouter->m_vecSessions)
                bHasSession |= p->m_pClient == this;
            if (bHasSession) {
                AssertMsg(false, "We have a session on our migration target.  Why haven't we selected it yet?");
                nCovered = 1;
                continue;
            }
        } else {
            if (CoveringSession(m_vecAllRelaySessions, c)) {
                ++nCovered;
                continue;
            }
            int idx = c.FindRelayForPing();
            if (idx < 0)
                idx = c.SelectRelay();
            if (idx < 0 || !g_mapRelayServersByAddr.IsValidIndex(idx))
                continue;
            pRouter = g_mapRelayServersByAddr[idx];
        }
        RelayServer &r = *pRouter;
        if (const char *pszReason = PingReasonBeforeRequest(r, c, usecNow)) {
            if (r.m_usecActivePingTimeout == 0) {
                char szReason[128];
                if (GlobalConfig::LogLevel_QRNRelayPings.Get() >= k_ESpewLevel_Verbose) {
                    snprintf(szReason, sizeof(szReason), "%s %s", pszReason, cand.Describe().c_str());
                    pszReason = szReason;
                }
                r.SendPing(usecNow, pszReason, k_ESpewLevel_Verbose, this, k_nPingModeSession);
            }
        } else if (bRequestUnderWay || r.m_usecSessionRequestTimeout != 0) {
            ++nCovered;
            bRequestUnderWay = true;
            continue;
        } else {
            SendSessionRequest(r, cand);
            r.m_usecSessionRequestTimeout = usecNow + k_usecSessionRequestTimeout;
        }
        if (r.m_nReplyTimeoutsSinceLastRecv > 1)
            continue;
        bRequestUnderWay = true;
        ++nCovered;
    }
}

} // namespace KelvoNetworkingSocketsLib
