// The ping measurement: a campaign of probe pings to the nearest relay clusters, one step per
// think of the client thinker. Each step orders the clusters by estimated ping, decides which need
// probing and how urgently, sends a bounded number of probes, sets the any-relay availability,
// completes the measurement (building the local ping location) when nothing is pending, and
// declares the ping data good enough for routing by thresholds. Global lock held throughout.
#include <algorithm>
#include <cstdio>

#include "kbase/randomstream.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

std::atomic<bool> s_bPingDataReady{ false };
std::atomic<bool> s_bPingMeasurementInProgress{ false };
int64 s_usecPingMeasurementStart = 0;
int64 s_usecPingMeasurementCompleted = 0;

namespace {

// Clusters whose estimate is above this are ordered by a random key in [5000, 5100).
constexpr int k_nOrderRandomAbove = 5000;
constexpr float k_flOrderRandomLow = 5000.0f;
constexpr float k_flOrderRandomHigh = 5100.0f;
// Probe keys: clusters beyond this wait while clusters without data outnumber those with.
constexpr float k_flProbeThreshold = 10000.0f;
constexpr float k_flNoThreshold = 1e30f;
constexpr float k_flRefreshKeyBase = 20000.0f;
constexpr float k_flPingOnlyExtra = 75.0f;
constexpr int k_nKnownPingExtra = 50;
constexpr int k_nTroubledExtra = 2000;
constexpr float k_flHigherTierExtra = 10000.0f;
// Probes per step: with no active transport or a needy one, else one.
constexpr int k_nProbeBudgetUrgent = 10;
constexpr int k_nProbeBudgetCalm = 1;
constexpr int64 k_usecStale = 119999999;
constexpr int64 k_usecSampleFresh = 120000000;
// Readiness: this share of relay clusters valid (at most 15), and the class thresholds.
constexpr int k_nReadyPercent = 80;
constexpr int k_nReadyPercentCap = 1499;
constexpr int k_nReadyValidCap = 15;
constexpr int64 k_usecReadyAfterFirstReply = 7000000;
constexpr int k_nPingGreat = 30, k_nPingGood = 75, k_nPingOK = 150;
// Alternates are started on the routers of this many nearest clusters.
constexpr int k_nAltRoutersAtCompletion = 5;

struct ProbeCandidate
{
    int m_hCluster;
    float m_flKey;
    int m_nUnused; // always -1
    int m_nMode;   // the mode passed to RelayServer::SendPing
    SharedClusterData *m_pCluster;
};

bool CandidateLess(const ProbeCandidate &a, const ProbeCandidate &b)
{
    return a.m_flKey != b.m_flKey ? a.m_flKey < b.m_flKey : a.m_hCluster < b.m_hCluster;
}

struct MeasureCounters
{
    int n = 0, h = 0, v = 0, g = 0, d = 0, k = 0, i = 0, m = 0, w = 0;
    bool bEstablished = false, bPending = false;
};

// What one measurement step knows while it walks the clusters.
struct MeasureStep
{
    int64 m_usecNow;
    bool m_bActive = false, m_bNeedy = false;
    MeasureCounters c;
    std::vector<ProbeCandidate> m_vecCandidates;

    void Push(SharedClusterData &cluster, float flKey)
    {
        m_vecCandidates.push_back({ cluster.m_hCluster, flKey, -1, 4, &cluster });
    }
    float RefreshKey(const SharedClusterData &cluster, int b) const
    {
        float flB = float(b) + (cluster.m_pConfig->m_ePOPMode == k_EPOPMode_Relay ? 0.0f : k_flPingOnlyExtra);
        float flSec = float(m_usecNow - cluster.m_ping.m_usecTimeLastSentPingRequest) * 1e-6f;
        return flB / (std::max(0.0f, flSec) + 0.5f) + k_flRefreshKeyBase;
    }
    void PendingPush(SharedClusterData &cluster, int b, int nPingsSent)
    {
        Push(cluster, RefreshKey(cluster, b));
        if (cluster.m_pConfig->m_ePOPMode == k_EPOPMode_Relay && !c.bPending)
            c.bPending = !(nPingsSent > 3 && cluster.m_nConsecutivePingTimeouts > 3);
    }
    bool BStale(const SharedClusterData &cluster) const
    {
        return m_usecNow - cluster.m_ping.m_usecTimeLastSentPingRequest > k_usecStale;
    }
    void Refresh(SharedClusterData &cluster, int b, bool bTroubled)
    {
        const PingTracker &t = cluster.m_ping;
        int64 usecNewest = t.m_nValidPings > 0 ? t.m_arPing[0].m_usecTimeRecv : 0;
        for (int i = 1; i < t.m_nValidPings; ++i)
            usecNewest = std::max(usecNewest, t.m_arPing[i].m_usecTimeRecv);
        if (t.m_nValidPings >= 3 && cluster.m_nRepliesThisMeasurement >= GlobalConfig::QRNClient_MinPingsBeforePingAccurate.Get() &&
            (!m_bActive || m_usecNow - usecNewest <= k_usecSampleFresh))
            return;
        if (!bTroubled || m_bNeedy || BStale(cluster))
            Push(cluster, RefreshKey(cluster, b));
    }
    void ProbeNeed(SharedClusterData &cluster, float flKey0, bool bTroubled);
    void Survey(SharedClusterData &cluster, float flKey0);
};

void MeasureStep::ProbeNeed(SharedClusterData &cluster, float flKey0, bool bTroubled)
{
    const int MP = GlobalConfig::QRNClient_MinPingsBeforePingAccurate.Get();
    const int TF = GlobalConfig::QRNClient_ConsecutitivePingTimeoutsFail.Get();
    const int N = std::max(5, GlobalConfig::QRNClient_LimitPingProbesToNearestN.Get());
    const int PS = cluster.m_nPingsSentThisMeasurement;
    const int SP = cluster.m_ping.m_nSmoothedPing;
    const bool bRelay = cluster.m_pConfig->m_ePOPMode == k_EPOPMode_Relay;
    const int nTier = cluster.m_pConfig->m_nTier;
    const int nKey0 = int(flKey0);
    if (bRelay && nTier == 0 && SP >= 0)
        ++c.w;
    if (cluster.m_nForced > 0) {
        if (PS < MP) {
            Push(cluster, -k_flNoThreshold);
        } else if (SP < 0) {
            if (!bTroubled || PS < TF) {
                Push(cluster, flKey0);
                ++c.m;
                c.bPending = true;
            } else if (m_bNeedy || BStale(cluster)) {
                Push(cluster, RefreshKey(cluster, nKey0 + k_nTroubledExtra));
            }
        } else {
            Refresh(cluster, SP + k_nKnownPingExtra, bTroubled);
        }
        return;
    }
    if (bRelay && nTier == 0) {
        if (SP >= 0) {
            if (PS < MP)
                PendingPush(cluster, SP + k_nKnownPingExtra, PS);
            else
                Refresh(cluster, SP + k_nKnownPingExtra, bTroubled);
        } else if (!bTroubled || PS < TF) {
            Push(cluster, flKey0);
            ++c.m;
            c.bPending = true;
        } else if (PS < MP) {
            PendingPush(cluster, nKey0 + k_nTroubledExtra, PS);
        } else if (m_bNeedy || BStale(cluster)) {
            Push(cluster, RefreshKey(cluster, nKey0 + k_nTroubledExtra));
        }
        return;
    }
    if (nTier > 0 && c.h > N) {
        if (bRelay)
            ++c.i;
        return;
    }
    if (SP >= 0) {
        if (PS < MP)
            PendingPush(cluster, SP + k_nKnownPingExtra, PS);
        else if (bRelay || m_bActive)
            Refresh(cluster, SP + k_nKnownPingExtra, bTroubled);
        return;
    }
    if (!bTroubled || PS < TF) {
        if (nTier == 0) {
            Push(cluster, flKey0);
            ++c.m;
        } else {
            Push(cluster, flKey0 + k_flHigherTierExtra);
        }
        c.bPending = true;
    } else if (PS < MP) {
        PendingPush(cluster, nKey0 + k_nTroubledExtra, PS);
    } else if ((bRelay || m_bActive) && (m_bNeedy || BStale(cluster))) {
        Push(cluster, RefreshKey(cluster, nKey0 + k_nTroubledExtra));
    }
}

void MeasureStep::Survey(SharedClusterData &cluster, float flKey0)
{
    const int TF = GlobalConfig::QRNClient_ConsecutitivePingTimeoutsFail.Get();
    bool bTroubled = cluster.m_nConsecutivePingTimeouts >= TF ||
                     (cluster.m_nConsecutivePingTimeouts >= 2 && cluster.m_nFailedAddresses > 0) || cluster.m_nAvail < 0;
    if (!bTroubled)
        ++c.h;
    if (cluster.m_pConfig->m_ePOPMode == k_EPOPMode_Relay) {
        ++c.n;
        if (cluster.m_nAvail > 0) {
            c.bEstablished = true;
            if (cluster.m_ping.m_nSmoothedPing >= 0 && cluster.m_nRepliesThisMeasurement >= 2)
                ++c.v;
            if (cluster.m_ping.m_nSmoothedPing >= 0 && cluster.m_nRepliesThisMeasurement >= 3) {
                int p = cluster.m_ping.PessimisticPingEstimate();
                c.g += p < k_nPingGreat;
                c.d += p < k_nPingGood;
                c.k += p < k_nPingOK;
            }
        }
    }
    ProbeNeed(cluster, flKey0, bTroubled);
}

void SendProbes(MeasureStep &step)
{
    std::sort(step.m_vecCandidates.begin(), step.m_vecCandidates.end(), CandidateLess);
    float flThreshold = step.c.w >= step.c.m ? k_flNoThreshold : k_flProbeThreshold;
    int nBudget = (!step.m_bActive || step.m_bNeedy) ? k_nProbeBudgetUrgent : k_nProbeBudgetCalm;
    for (const ProbeCandidate &cand : step.m_vecCandidates) {
        if (nBudget <= 0 || !(cand.m_flKey < flThreshold))
            break;
        int idx = cand.m_pCluster->FindRelayForPing();
        if (idx < 0)
            idx = cand.m_pCluster->SelectRelay();
        if (idx < 0)
            continue;
        RelayServer &server = *g_mapRelayServersByAddr[idx];
        if (server.m_usecActivePingTimeout > 0)
            continue;
        server.SendPing(step.m_usecNow, "Probe", k_ESpewLevel_Verbose, nullptr, cand.m_nMode);
        AssertMsg(server.m_usecActivePingTimeout > 0, "server.m_usecActivePingTimeout > 0");
        if (s_usecPingMeasurementStart == 0)
            s_usecPingMeasurementStart = step.m_usecNow;
        --nBudget;
    }
}

void WakeTransports()
{
    for (IRelayTransportForPings *pTransport : g_vecRelayTransportsForPings)
        pTransport->WakeConnection();
}

void StartNearestAlternates(int64 usecNow)
{
    std::vector<RelayServer *> vecRouters;
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i)) {
        RelayServer *p = g_mapRelayServersByAddr[i];
        for (RelayAltAddress &a : p->m_vecAltTransports)
            a.m_usecFailedCreate = 0;
        if (!p->IsPrimaryTransport() || p->BDowntimeReached() || p->m_pCluster->m_ping.m_nSmoothedPing < 0)
            continue;
        bool bUDPAlt = std::any_of(p->m_vecAltTransports.begin(), p->m_vecAltTransports.end(),
                                   [](const RelayAltAddress &a) { return a.m_eProtocol == RelayServer::k_EProtocol_UDP; });
        if (bUDPAlt)
            vecRouters.push_back(p);
    }
    std::stable_sort(vecRouters.begin(), vecRouters.end(), [](const RelayServer *a, const RelayServer *b) {
        return a->m_pCluster->m_ping.m_nSmoothedPing < b->m_pCluster->m_ping.m_nSmoothedPing;
    });
    if (vecRouters.size() > size_t(k_nAltRoutersAtCompletion))
        vecRouters.resize(size_t(k_nAltRoutersAtCompletion));
    for (RelayServer *p : vecRouters)
        for (int i = 0; i < int(p->m_vecAltTransports.size()); ++i)
            if (p->m_vecAltTransports[size_t(i)].m_eProtocol == RelayServer::k_EProtocol_UDP)
                p->EnsureAltTransport(i, usecNow);
}

void CompleteMeasurement(const MeasureStep &step)
{
    s_bPingMeasurementInProgress = false;
    s_usecPingMeasurementCompleted = step.m_usecNow;
    s_bPingDataReady = true;
    WakeTransports();
    KelvoNetworkPingLocation_t location;
    bool bLocation;
    {
        NetworkScopeLock lock(g_lockNetworkAndCachedRoutes, "CompletePingMeasurement");
        UpdateClusterPingEstimates();
        bLocation = BuildLocalPingLocation(location);
    }
    if (!bLocation) {
        SpewWarning("No ping data available!\n");
        return;
    }
    const MeasureCounters &c = step.c;
    SpewMsg("Ping measurement completed in %.1fs.  Relays: %d valid, %d great, %d good+, %d ok+, %d ignored\n",
            double(step.m_usecNow - s_usecPingMeasurementStart) * 1e-6, c.v, c.g, c.d, c.k, c.i);
    char szLocation[k_cchPingLocationString];
    PingLocationToString(location, szLocation, sizeof(szLocation));
    SpewMsg("Ping location: %s\n", szLocation);
    KelvoNetworkPingLocation_t parsed;
    int nBestPing = BParsePingLocationString(szLocation, parsed) ? EstimatePingBetweenPingLocations(location, parsed) : -1;
    AssertMsg(nBestPing >= 0, "nBestPing >= 0");
    StartNearestAlternates(step.m_usecNow);
}

void SetRelayStatusFromMeasurement(const MeasureStep &step)
{
    const MeasureCounters &c = step.c;
    char szText[256];
    if (c.bEstablished) {
        AssertMsg(s_usecWhenGotFirstRelayPingReply != 0, "s_usecWhenGotFirstRelayPingReply != 0");
        snprintf(szText, sizeof(szText), "OK.  Relays: %d valid, %d great, %d good+, %d ok+, %d ignored", c.v, c.g, c.d,
                 c.k, c.i);
        SetAvailAnyRelay(k_EKelvoNetworkingAvailability_OK, szText);
        return;
    }
    if (s_usecWhenGotFirstRelayPingReply != 0) {
        if (g_eAvailAnyRelay == k_EKelvoNetworkingAvailability_Previously)
            return;
        snprintf(szText, sizeof(szText),
                 "Lost connectivity to ALL %d Kelvo Datagram routing clusters.  Possible problem with local internet connection?",
                 c.n);
        SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Previously, szText);
    } else {
        if (g_eAvailAnyRelay == k_EKelvoNetworkingAvailability_Failed)
            return;
        snprintf(szText, sizeof(szText),
                 "Unable to communicate with ANY of %d Kelvo Datagram routing cluster.  Possible problem with local internet connection?",
                 c.n);
        SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Failed, szText);
    }
    SpewError("%s", szText);
}

void CheckReadiness(const MeasureStep &step)
{
    if (s_bPingDataReady || s_usecWhenGotFirstRelayPingReply == 0)
        return;
    const MeasureCounters &c = step.c;
    int nRequired = c.n * k_nReadyPercent <= k_nReadyPercentCap ? c.n * k_nReadyPercent / 100 : k_nReadyValidCap;
    if (c.v < nRequired)
        return;
    int64 usecSinceFirst = step.m_usecNow - s_usecWhenGotFirstRelayPingReply;
    if (!(usecSinceFirst > k_usecReadyAfterFirstReply || c.g >= 1 || c.d >= 2 || c.k >= 4))
        return;
    s_bPingDataReady = true;
    if (!g_vecRelayTransportsForPings.empty()) {
        SpewMsg("Ping data good enough to make routing decisions.  First ping received %.1fs ago, great=%d, good+=%d, "
                "ok+=%d, valid=%d, ignored=%d\n",
                double(usecSinceFirst) * 1e-6, c.g, c.d, c.k, c.v, c.i);
        WakeTransports();
    }
    OnPingDataReady();
}

void SetStatusWithoutRelayPOPs()
{
    switch (g_eAvailNetworkConfig) {
    case k_EKelvoNetworkingAvailability_NotAttempted:
        if (g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_NotAttempted)
            SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Waiting, g_szAvailAnyRelayText);
        break;
    case k_EKelvoNetworkingAvailability_Waiting:
    case k_EKelvoNetworkingAvailability_Attempting:
    case k_EKelvoNetworkingAvailability_Retrying:
        break;
    case k_EKelvoNetworkingAvailability_Previously:
    case k_EKelvoNetworkingAvailability_Failed:
    case k_EKelvoNetworkingAvailability_DependencyUnavailable:
        SetAvailAnyRelay(k_EKelvoNetworkingAvailability_DependencyUnavailable, g_szAvailAnyRelayText);
        break;
    default:
        AssertMsg(false, "Unexpected g_eAvailNetworkConfig %d", int(g_eAvailNetworkConfig));
        SetAvailAnyRelay(k_EKelvoNetworkingAvailability_DependencyUnavailable, g_szAvailAnyRelayText);
        break;
    }
}

} // namespace

void OnPingDataReady() {}

bool BPingMeasurementInProgress() { return s_bPingMeasurementInProgress; }

int64 GetPingMeasurementCompletedTime() { return s_usecPingMeasurementCompleted; }

void StartPingMeasurement(bool bQuiet)
{
    AssertMsg(s_nQRNNetworkRefCount > 0, "s_nQRNNetworkRefCount > 0");
    for (SharedClusterData *pCluster : g_vecSharedClusterDataInConfigOrder) {
        pCluster->m_nPingsSentThisMeasurement = 0;
        if (pCluster->m_pConfig && pCluster->m_pConfig->m_nTotalRelayPorts > 0)
            pCluster->m_nRepliesThisMeasurement = 0;
        pCluster->m_usecLatencyListsComplete = 0;
    }
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i))
        for (RelayAltAddress &a : g_mapRelayServersByAddr[i]->m_vecAltTransports)
            a.m_usecFailedCreate = 0;
    if (g_eAvailNetworkConfig == k_EKelvoNetworkingAvailability_OK) {
        s_bPingMeasurementInProgress = true;
        s_usecPingMeasurementStart = 0;
        switch (g_eAvailAnyRelay) {
        case k_EKelvoNetworkingAvailability_Attempting:
        case k_EKelvoNetworkingAvailability_Retrying:
            break;
        case k_EKelvoNetworkingAvailability_OK:
            SetAvailAnyRelay(g_eAvailAnyRelay, "Refreshing ping measurements");
            break;
        case k_EKelvoNetworkingAvailability_Previously:
        case k_EKelvoNetworkingAvailability_Failed:
        case k_EKelvoNetworkingAvailability_DependencyUnavailable:
            SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Retrying, "Retrying ping measurements");
            break;
        case k_EKelvoNetworkingAvailability_NotAttempted:
        case k_EKelvoNetworkingAvailability_Waiting:
            SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Attempting, "Performing ping measurement");
            break;
        default:
            AssertMsg(false, "Unexpected AvailAnyRouterCommunication %d", int(g_eAvailAnyRelay));
            SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Attempting, "Performing ping measurement");
            break;
        }
        SpewMsg("%s", g_szAvailAnyRelayText);
    } else if (g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_Waiting &&
               g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_OK && g_mapSharedClusterData.Count() == 0) {
        SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Waiting, "Pending ping measurement until network config is obtained.");
        SpewMsg("%s", g_szAvailAnyRelayText);
    }
    if (!bQuiet)
        ReportRelayNetworkStatus();
}

void ThinkPingMeasurement(int64 usecNow)
{
    MeasureStep step;
    step.m_usecNow = usecNow;
    for (IRelayTransportForPings *pTransport : g_vecRelayTransportsForPings)
        if (pTransport->BIsActive()) {
            step.m_bActive = true;
            if (!pTransport->BHasRequiredSessions())
                step.m_bNeedy = true;
        }
    std::vector<std::pair<float, SharedClusterData *>> vecOrder;
    for (SharedClusterData *pCluster : g_vecSharedClusterDataInConfigOrder) {
        if (!pCluster->m_pConfig || pCluster->m_pConfig->m_nTotalRelayPorts <= 0)
            continue;
        float flKey = pCluster->m_nDirectPingEst > k_nOrderRandomAbove ? RandomFloat(k_flOrderRandomLow, k_flOrderRandomHigh)
                                                                       : float(pCluster->m_nDirectPingEst);
        vecOrder.push_back({ flKey, pCluster });
    }
    std::sort(vecOrder.begin(), vecOrder.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second->m_hCluster < b.second->m_hCluster;
    });
    for (const auto &entry : vecOrder)
        step.Survey(*entry.second, entry.first);
    SendProbes(step);
    if (step.c.n == 0) {
        SetStatusWithoutRelayPOPs();
    } else if (step.c.bPending) {
        if (g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_Attempting &&
            g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_OK &&
            g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_Retrying) {
            if (g_vecForcedClusters.empty())
                AssertMsg(false, "Unexpected g_eAvailAnyRelay %d while ping measurement in progress", int(g_eAvailAnyRelay));
            SetAvailAnyRelay(k_EKelvoNetworkingAvailability_Attempting, g_szAvailAnyRelayText);
        }
    } else {
        if (s_bPingMeasurementInProgress)
            CompleteMeasurement(step);
        SetRelayStatusFromMeasurement(step);
    }
    CheckReadiness(step);
}

} // namespace KelvoNetworkingSocketsLib
