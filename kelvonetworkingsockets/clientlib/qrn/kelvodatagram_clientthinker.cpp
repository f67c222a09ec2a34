// The relay client thinker's work: every 100 ms it expires ping and session-request time-outs, retires
// routers that go offline or keep failing, forgets old failures, refreshes the estimates, runs the
// measurement step, lets relay transports re-evaluate their sessions, publishes the status and
// pings alternate router addresses. Route invalidation is forbidden from the estimate refresh to
// the end of the think, so that the routes the transports read stay consistent. Runs under the
// global lock on the thread that services the library.
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// A cluster counts as lost after more than this many consecutive time-outs or failed addresses.
constexpr int k_nClusterLostTimeouts = 4;
constexpr int k_nClusterLostFailedAddresses = 1;
constexpr int k_nSessionRequestTimeoutsFail = 3;
constexpr int64 k_usecSessionInactivity = 60000000;
constexpr int64 k_usecPingFailureForgiven = 120000000;
// Alternate pinging: not while one was pinged this recently; a candidate waits this long.
constexpr int64 k_usecAltPingSpacing = 90000;
constexpr int64 k_usecAltPingInterval = 500000;

bool BRelayPingLog(int nLevel) { return GlobalConfig::LogLevel_QRNRelayPings.Get() >= nLevel; }

void FailRelayServer(RelayServer &server, const char *pszReason, int64 usecNow)
{
    SharedClusterData &c = *server.m_pCluster;
    if (server.IsPrimaryTransport()) {
        if (c.m_nConsecutivePingTimeouts > k_nClusterLostTimeouts || c.m_nFailedAddresses > k_nClusterLostFailedAddresses) {
            if (c.m_nAvail > 0) {
                if (BRelayPingLog(k_ESpewLevel_Msg))
                    SpewMsg("Communications with routing cluster '%s' have been disrupted.", c.Name());
                InvalidateCachedRoutes("cluster %s comms_disrupted", c.Name());
            } else if (c.m_nAvail == 0) {
                if (BRelayPingLog(k_ESpewLevel_Msg))
                    SpewMsg("Failed to communicate with routing cluster '%s'.", c.Name());
                InvalidateCachedRoutes("cluster %s comms_failed", c.Name());
            }
            c.m_nAvail = -1;
        }
        c.AddFailedAddress(server.m_adr, usecNow);
    } else if (server.m_pAltAddress) {
        server.m_pAltAddress->m_usecFailedCreate = usecNow;
        server.m_pAltAddress->m_nReportedPing = -1;
    }
    RemoveRelayServer(server.m_idx, pszReason, usecNow);
}

// Downtime of a primary. False: the router was removed.
bool ThinkDowntime(RelayServer &server, int64 usecNow)
{
    if (!server.IsPrimaryTransport())
        return true;
    const DowntimeWarning *pWarning = FindDowntimeWarning(server.m_adr);
    if (!pWarning) {
        server.m_nSecondsUntilDowntime = 0x7FFFFFFF;
        server.m_bDowntimeReached = false;
        return true;
    }
    if (usecNow >= pWarning->m_usecOffline) {
        RemoveRelayServer(server.m_idx, "downtime_warning_reached", usecNow);
        return false;
    }
    server.m_nSecondsUntilDowntime = int32((pWarning->m_usecOffline - usecNow) / k_nMillion);
    if (!server.m_bDowntimeReached && usecNow >= pWarning->m_usecSeekReplacement) {
        server.m_bDowntimeReached = true;
        for (IRelayTransportForPings *pTransport : std::vector<IRelayTransportForPings *>(g_vecRelayTransportsForPings)) {
            pTransport->OnDowntimeWarning(&server);
            for (RelayAltAddress &a : server.m_vecAltTransports)
                if (a.m_pServer)
                    pTransport->OnDowntimeWarning(a.m_pServer);
        }
    }
    return true;
}

// Time-outs and give-up checks of one router. False: the router was removed.
bool ThinkRouterTimeouts(RelayServer &server, int64 usecNow)
{
    if (server.m_usecActivePingTimeout > 0 && usecNow >= server.m_usecActivePingTimeout) {
        if (BRelayPingLog(k_ESpewLevel_Verbose))
            SpewVerbose("Ping timed out to %s\n", server.Name());
        server.m_usecActivePingTimeout = 0;
        ++server.m_nReplyTimeoutsSinceLastRecv;
        if (server.IsPrimaryTransport())
            ++server.m_pCluster->m_nConsecutivePingTimeouts;
    }
    int nTimeouts = server.m_nReplyTimeoutsSinceLastRecv;
    if (nTimeouts > 0) {
        if (server.IsPrimaryTransport() && server.m_vecSessions.empty() && server.m_usecTimeLastRecv == 0 &&
            nTimeouts >= GlobalConfig::QRNClient_ConsecutitivePingTimeoutsFailInitial.Get()) {
            if (BRelayPingLog(k_ESpewLevel_Msg))
                SpewMsg("Initial attempt to contact %s failed.  Giving up after %d consecutive failures", server.Name(),
                        nTimeouts);
            FailRelayServer(server, "initial_ping_timeout", usecNow);
            return false;
        }
        if (nTimeouts >= GlobalConfig::QRNClient_ConsecutitivePingTimeoutsFail.Get()) {
            if (BRelayPingLog(k_ESpewLevel_Msg))
                SpewMsg("Giving up on %s after %d consecutive ping timeouts", server.Name(), nTimeouts);
            FailRelayServer(server, "consecutive_ping_timeout", usecNow);
            return false;
        }
    }
    if (server.m_usecSessionRequestTimeout > 0 && usecNow >= server.m_usecSessionRequestTimeout) {
        server.m_usecSessionRequestTimeout = 0;
        int n = ++server.m_nConsecutiveSessionRequestTimeouts;
        if (n > k_nSessionRequestTimeoutsFail) {
            if (BRelayPingLog(k_ESpewLevel_Warning))
                SpewWarning("%d consecutive session request timeouts at %s; marking address as failed.", n, server.Name());
            FailRelayServer(server, "session_request_timeout", usecNow);
            return false;
        }
        if (n % 2 == 0)
            server.SendPing(usecNow, "SessionRequestCheck", k_ESpewLevel_Msg, nullptr, 4);
    }
    for (size_t i = server.m_vecSessions.size(); i-- > 0;) {
        ClientRelaySession *pSession = server.m_vecSessions[i];
        if (usecNow - pSession->m_usecLastRecv > k_usecSessionInactivity && pSession->m_pTransport)
            pSession->m_pTransport->DestroySessionLocked(pSession, "session_inactivity_timeout");
    }
    return true;
}

void ThinkRouters(int64 usecNow)
{
    std::vector<int> vecIndices;
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i))
        vecIndices.push_back(i);
    for (int idx : vecIndices) {
        // Removing one router may remove its alternates too.
        if (!g_mapRelayServersByAddr.IsValidIndex(idx))
            continue;
        RelayServer &server = *g_mapRelayServersByAddr[idx];
        AssertMsg(server.m_idx == idx, "server.m_idx == idxServer");
        if (ThinkDowntime(server, usecNow))
            ThinkRouterTimeouts(server, usecNow);
    }
}

void ThinkClusterFailures(int64 usecNow)
{
    for (SharedClusterData *pCluster : g_vecSharedClusterDataInConfigOrder) {
        SharedClusterData &c = *pCluster;
        while (c.m_nFailedAddresses > 0 && usecNow - c.m_arFailedAddresses[0].m_usecFailed > k_usecFailedAddressExpiry) {
            char szAdr[64];
            c.m_arFailedAddresses[0].m_adr.ToString(szAdr, sizeof(szAdr));
            SpewVerbose("Port failure on %s was %.1fs ago.  Discarding record of failure on that port, might try again.",
                        szAdr, double(usecNow - c.m_arFailedAddresses[0].m_usecFailed) * 1e-6);
            c.RemoveFailedAddress(c.m_arFailedAddresses[0].m_adr);
        }
        int nPorts = c.m_pConfig ? c.m_pConfig->m_nTotalRelayPorts : 0;
        if (nPorts > 0 && c.m_nFailedAddresses >= nPorts)
            c.RemoveFailedAddress(c.m_arFailedAddresses[0].m_adr);
        if (c.m_nConsecutivePingTimeouts > 0 && usecNow - c.m_ping.m_usecTimeLastSentPingRequest > k_usecPingFailureForgiven) {
            SpewVerbose("Ping failure to cluster %s was %.1fs ago.  Discarding record of failure, might try again.", c.Name(),
                        double(usecNow - c.m_ping.m_usecTimeLastSentPingRequest) * 1e-6);
            c.m_nConsecutivePingTimeouts = 0;
            InvalidateCachedRoutes("cluster %s pingfail_expire", c.Name());
        }
    }
}

void ExpireDowntimeWarnings(int64 usecNow)
{
    for (size_t i = g_vecDowntimeWarnings.size(); i-- > 0;) {
        const DowntimeWarning &w = g_vecDowntimeWarnings[i];
        if (w.m_usecOffline + g_usecDowntimeWarningLifetime >= usecNow)
            continue;
        char szAdr[64];
        w.m_adr.ToString(szAdr, sizeof(szAdr));
        SpewVerbose("%s downtime warning expired; assumed back online.", szAdr);
        g_vecDowntimeWarnings.erase(g_vecDowntimeWarnings.begin() + long(i));
    }
}

// One alternate-address ping at most. False: an alternate was pinged too recently; the think ends.
bool ThinkAltPings(int64 usecNow)
{
    const int MP = GlobalConfig::QRNClient_MinPingsBeforePingAccurate.Get();
    const int TF = GlobalConfig::QRNClient_ConsecutitivePingTimeoutsFail.Get();
    RelayServer *pBest = nullptr;
    std::vector<int> vecComplete;
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i)) {
        RelayServer *pAlt = g_mapRelayServersByAddr[i];
        if (pAlt->IsPrimaryTransport() || pAlt->m_nReplyTimeoutsSinceLastRecv >= TF)
            continue;
        bool bReportedKnown = pAlt->m_pAltAddress && pAlt->m_pAltAddress->m_nReportedPing >= 0;
        if (pAlt->m_nTotalPingsReceived < MP || !bReportedKnown) {
            if (usecNow - pAlt->m_pingTracker.m_usecTimeLastSentPingRequest < k_usecAltPingSpacing)
                return false;
            RelayServer *pCand = pAlt->m_pServerPrimaryTransport->m_nReplyTimeoutsSinceLastRecv > 0
                                     ? pAlt->m_pServerPrimaryTransport
                                     : pAlt;
            if (pCand->m_usecActivePingTimeout == 0 &&
                usecNow - pCand->m_pingTracker.m_usecTimeLastSentPingRequest >= k_usecAltPingInterval &&
                (!pBest || pCand->m_pingTracker.m_usecTimeLastSentPingRequest <=
                               pBest->m_pingTracker.m_usecTimeLastSentPingRequest))
                pBest = pCand;
            continue;
        }
        AssertMsg(pAlt->AltAddressPenalty() == k_nQRNAltAddressPenalty_PingOnly,
                  "pAltTransport->AltAddressPenalty() == k_nQRNAltAddressPenalty_PingOnly");
        vecComplete.push_back(i);
    }
    for (int idx : vecComplete)
        if (g_mapRelayServersByAddr.IsValidIndex(idx))
            RemoveRelayServer(idx, "alt_ping_complete", usecNow);
    if (pBest && g_mapRelayServersByAddr.IsValidIndex(pBest->m_idx) && g_mapRelayServersByAddr[pBest->m_idx] == pBest)
        pBest->SendPing(usecNow, "AltTransportCheck", k_ESpewLevel_Verbose, nullptr, 4);
    return true;
}

} // namespace

void ThinkRelayClient(int64 usecNow)
{
    CheckForcedRelaySettingsChanged();
    ThinkRouters(usecNow);
    ThinkClusterFailures(usecNow);
    EnsureClusterPingEstimates();
    AssertMsg(s_bCachedDataCenterRoutesValid, "s_bCachedDataCenterRoutesValid");
    g_bAllowInvalidateCachedRoutes = false;
    ExpireDowntimeWarnings(usecNow);
    for (IRelayTransportForPings *pTransport : std::vector<IRelayTransportForPings *>(g_vecRelayTransportsForPings))
        pTransport->StartMigration(usecNow);
    ThinkPingMeasurement(usecNow);
    for (IRelayTransportForPings *pTransport : std::vector<IRelayTransportForPings *>(g_vecRelayTransportsForPings))
        pTransport->ThinkSessions(usecNow);
    ReportRelayNetworkStatus();
    // Ending early (an alternate was pinged too recently) must lift the ban as well.
    ThinkAltPings(usecNow);
    g_bAllowInvalidateCachedRoutes = true;
}

void ResetRelayPingStateForTest()
{
    RemoveAllRelayServers("test_reset");
    for (int h = g_mapSharedClusterData.FirstIndex(); h >= 0; h = g_mapSharedClusterData.NextIndex(h))
        delete g_mapSharedClusterData[h];
    g_mapSharedClusterData.RemoveAll();
    g_vecSharedClusterDataInConfigOrder.clear();
    g_vecForcedRelayAddresses.clear();
    g_vecForcedClusters.clear();
    g_vecDowntimeWarnings.clear();
    g_KelvoDatagramNetwork = KelvoDatagramNetwork();
    s_bCachedDataCenterRoutesValid = false;
    g_bAllowInvalidateCachedRoutes = true;
    s_bPingDataReady = false;
    s_bPingMeasurementInProgress = false;
    s_usecPingMeasurementStart = 0;
    s_usecPingMeasurementCompleted = 0;
    s_usecWhenGotFirstRelayPingReply = 0;
    g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_NotAttempted;
    SetAvailAnyRelay(k_EKelvoNetworkingAvailability_NotAttempted, "No need for QRN client network access");
}

void ResetRelayMeasuringState() { ResetRelayPingStateForTest(); }

} // namespace KelvoNetworkingSocketsLib
