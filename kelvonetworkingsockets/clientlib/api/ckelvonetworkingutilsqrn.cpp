// The relay-capable utilities object: relay-network references (the first one brings up the
// low-level support, the configuration fetch, the optional shared socket, the ping measurement
// and the thinker) and the utilities interface's relay and polling operations.
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// Bound ports of the shared socket are taken only from this range; other non-zero values of
// QRNClient_SingleSocket mean an ephemeral port.
constexpr int k_nMinSharedSocketPort = 1025;
constexpr int k_nMaxSharedSocketPort = 65535;

// The POP ids in configuration order, rebuilt when the configuration revision changes.
// Guarded by g_lockNetworkAndCachedRoutes.
std::vector<KelvoNetworkingPOPID> s_vecPOPIDs;
uint64 s_nPOPIDsRevision = KelvoDatagramNetwork::k_nRevision_None;
bool s_bPOPIDsBuilt = false;

const std::vector<KelvoNetworkingPOPID> &GetPOPIDList()
{
    if (!s_bPOPIDsBuilt || s_nPOPIDsRevision != g_KelvoDatagramNetwork.m_nRevision) {
        s_vecPOPIDs.clear();
        for (const KelvoDatagramNetwork::POP &pop : g_KelvoDatagramNetwork.m_vecPOPs)
            s_vecPOPIDs.push_back(pop.m_id);
        s_nPOPIDsRevision = g_KelvoDatagramNetwork.m_nRevision;
        s_bPOPIDsBuilt = true;
    }
    return s_vecPOPIDs;
}

// QRN_CLIENT_PORT, read once per process by the first utils object.
void ReadClientPortFromEnvironment()
{
    const char *psz = GetEnvVarWithOverride("QRN_CLIENT_PORT");
    if (!psz || !*psz)
        return;
    long n = strtol(psz, nullptr, 10);
    if (n < 0 || n > 65535)
        return;
    AssertMsg(!GlobalConfig::QRNClient_SingleSocket.IsLocked(), "QRNClient_SingleSocket is locked");
    if (!GlobalConfig::QRNClient_SingleSocket.IsLocked())
        GlobalConfig::QRNClient_SingleSocket.Set(int32(n));
}

} // namespace

void OnUnsolicitedRelayPacket(const RecvPktInfo_t &info, void *)
{
    if (BSpewLevelEnabled(k_ESpewLevel_Verbose)) {
        char szAddr[64];
        info.m_adrFrom.ToString(szAddr, sizeof(szAddr));
        SpewVerbose("Ignoring unsolicited/spoofed/late packet from %s.", szAddr);
    }
}

namespace {

// Opens the shared socket for a non-zero port choice. False: errMsg says why, nothing open.
bool BOpenSharedSocket(int nConfigPort, char *errMsg)
{
    const bool bBound = nConfigPort >= k_nMinSharedSocketPort && nConfigPort <= k_nMaxSharedSocketPort;
    KelvoNetworkingIPAddr addrLocal;
    addrLocal.SetIPv4(0, uint16(bBound ? nConfigPort : 0));
    auto *pSocket = new CSharedSocket;
    char szErr[1024] = {};
    if (!pSocket->BInit(addrLocal, OnUnsolicitedRelayPacket, nullptr, szErr)) {
        pSocket->Kill();
        delete pSocket;
        if (bBound)
            snprintf(errMsg, 1024, "Cannot create shared QRN socket bound to requested port %d.  %.900s\n", nConfigPort, szErr);
        else
            snprintf(errMsg, 1024, "Cannot create shared QRN socket on ephemeral port.  %.900s\n", szErr);
        return false;
    }
    s_pSharedSocket = pSocket;
    if (BSpewLevelEnabled(k_ESpewLevel_Msg)) {
        char szAddr[64] = "?";
        if (IRawUDPSocket *pRaw = pSocket->GetRawSock())
            pRaw->m_boundAddr.ToString(szAddr, sizeof(szAddr), true);
        SpewMsg("QRN shared socket listening on local address %s\n", szAddr);
    }
    return true;
}

// The answer of a ping query to a POP (GetPingToDataCenter), from estimates already computed;
// pfnDirectPing gives a ping-only POP's direct ping (false: no cluster has that id).
int PingToDataCenter(KelvoNetworkingPOPID popID, KelvoNetworkingPOPID *pViaRelayPoP,
                     bool (*pfnDirectPing)(KelvoNetworkingPOPID, int *))
{
    KelvoNetworkingPOPID idVia = 0;
    int nResult = -2;
    const int idxPOP = g_KelvoDatagramNetwork.GetPOPIndex(popID);
    if (idxPOP >= 0) {
        const KelvoDatagramNetwork::POP &pop = g_KelvoDatagramNetwork.m_vecPOPs[size_t(idxPOP)];
        int nDirect;
        if (pop.m_ePOPMode == k_EPOPMode_PingOnly && pfnDirectPing(pop.m_id, &nDirect)) {
            idVia = pop.m_id;
            nResult = nDirect;
        } else {
            nResult = GetCachedPingToPOPIndex(idxPOP, &idVia);
        }
    }
    if (pViaRelayPoP)
        *pViaRelayPoP = idVia;
    return nResult;
}

} // namespace

CKelvoNetworkingUtilsQRN::CKelvoNetworkingUtilsQRN()
{
    KelvoNetworkingGlobalLock lock("CKelvoNetworkingUtilsQRN");
    g_vecQRNUtils.push_back(this);
    static bool s_bReadClientPort = false;
    if (!s_bReadClientPort) {
        s_bReadClientPort = true;
        ReadClientPortFromEnvironment();
    }
}

CKelvoNetworkingUtilsQRN::~CKelvoNetworkingUtilsQRN()
{
    KelvoNetworkingGlobalLock lock("~CKelvoNetworkingUtilsQRN");
    FreeResources();
    g_vecQRNUtils.erase(std::remove(g_vecQRNUtils.begin(), g_vecQRNUtils.end(), this), g_vecQRNUtils.end());
}

void CKelvoNetworkingUtilsQRN::FreeResources()
{
    KelvoNetworkingGlobalLock lock("CKelvoNetworkingUtilsQRN::FreeResources");
    // A fetch asked for without a relay network reference (a listen socket or a connection that
    // lets peers in without a certificate) delivers its answer into this object: it goes with it.
    if (s_pConfigFetchInProgress) {
        s_pConfigFetchInProgress->Cancel();
        delete s_pConfigFetchInProgress;
        s_pConfigFetchInProgress = nullptr;
    }
    CKelvoNetworkingUtils::FreeResources();
    if (m_bHaveRelayNetworkRef) {
        m_bHaveRelayNetworkRef = false;
        ReleaseRelayNetworkRef();
    }
}

bool CKelvoNetworkingUtilsQRN::BAddRelayNetworkRef(char *errMsg)
{
    if (s_nQRNNetworkRefCount > 0) {
        ++s_nQRNNetworkRefCount;
        return true;
    }
    AssertMsg(s_pSharedSocket == nullptr, "s_pSharedSocket == nullptr");
    if (g_nPlatformUniverse == 0) {
        snprintf(errMsg, 1024, "We don't know the Kelvo universe.  Order of init bug?");
        return false;
    }
    if (GetAppID() == 0) {
        snprintf(errMsg, 1024, "We don't know our AppID.  Order of init bug?");
        return false;
    }
    if (g_nPlatformUniverse != k_nUniversePublic)
        g_usecDowntimeWarningLifetime = k_usecDowntimeWarningLifetimeOther;

    char szErr[1024] = {};
    if (!BInitLowLevelSupport(szErr)) {
        snprintf(errMsg, 1024, "%s", szErr);
        g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_DependencyUnavailable;
        SetAvailabilityText(g_szAvailAnyRelayText, "%s", szErr);
        return false;
    }

    CQRNHTTPRequest *pFetchBefore = s_pConfigFetchInProgress;
    BeginFetchNetworkConfig(true, false);

    int nPort = GlobalConfig::QRNClient_SingleSocket.Get();
    if (nPort < 0)
        nPort = GetSharedSocketChoice();
    if (nPort != 0 && !BOpenSharedSocket(GlobalConfig::QRNClient_SingleSocket.Get(), errMsg)) {
        g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_DependencyUnavailable;
        SetAvailabilityText(g_szAvailAnyRelayText, "%s", errMsg);
        // Nothing of this attempt stays: the fetch it started and its low-level reference go.
        if (s_pConfigFetchInProgress && s_pConfigFetchInProgress != pFetchBefore) {
            s_pConfigFetchInProgress->Cancel();
            delete s_pConfigFetchInProgress;
            s_pConfigFetchInProgress = nullptr;
        }
        ReleaseLowLevelSupport();
        return false;
    }

    ++s_nQRNNetworkRefCount;
    StartPingMeasurement(false);
    if (!s_pClientThinker)
        s_pClientThinker = new KelvoDatagramClientThinker;
    if (!s_pClientThinker->IsScheduled())
        s_pClientThinker->SetNextThinkTime(GetLocalTimestampUsec() + k_usecRelayClientThinkInterval);
    return true;
}

bool CKelvoNetworkingUtilsQRN::BInitRelayNetworkAccess()
{
    KelvoNetworkingGlobalLock lock("BInitRelayNetworkAccess");
    if (!m_bHaveRelayNetworkRef) {
        char szErr[1024] = {};
        if (!BAddRelayNetworkRef(szErr)) {
            AssertMsg(false, "Failed to initialize QRN network access functionality.  %s", szErr);
            return false;
        }
        m_bHaveRelayNetworkRef = true;
    }
    ReportRelayNetworkStatus();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Status, ping locations and POPs
// ---------------------------------------------------------------------------------------------

EKelvoNetworkingAvailability CKelvoNetworkingUtilsQRN::GetRelayNetworkStatus(KelvoRelayNetworkStatus_t *pDetails)
{
    KelvoRelayNetworkStatus_t status = GetCachedRelayNetworkStatus();
    if (pDetails)
        *pDetails = status;
    return status.m_eAvailAnyRelay;
}

float CKelvoNetworkingUtilsQRN::GetLocalPingLocation(KelvoNetworkPingLocation_t &result)
{
    KelvoNetworkingGlobalLock lock("GetLocalPingLocation");
    result = KelvoNetworkPingLocation_t{};
    if (!BInitRelayNetworkAccess())
        return -1.0f;
    const int64 usecCompleted = GetPingMeasurementCompletedTime();
    if (usecCompleted <= 0)
        return -1.0f;
    NetworkAndCachedRoutesScopeLock lockRoutes(g_lockNetworkAndCachedRoutes, "GetLocalPingLocation");
    EnsureClusterPingEstimates();
    if (!BuildLocalPingLocation(result))
        return -1.0f;
    return float(double(GetLocalTimestampUsec() - usecCompleted) * 1e-6);
}

int CKelvoNetworkingUtilsQRN::EstimatePingBetweenLocations(const KelvoNetworkPingLocation_t &location1,
                                                           const KelvoNetworkPingLocation_t &location2)
{
    return EstimatePingBetweenPingLocations(location1, location2);
}

int CKelvoNetworkingUtilsQRN::EstimatePingFromLocalHost(const KelvoNetworkPingLocation_t &remoteLocation)
{
    KelvoNetworkingGlobalLock lock("EstimatePingFromLocalHost");
    if (GetPingMeasurementCompletedTime() <= 0)
        return -1;
    EnsureClusterPingEstimates();
    return EstimatePingFromLocalHostToLocation(remoteLocation);
}

void CKelvoNetworkingUtilsQRN::ConvertPingLocationToString(const KelvoNetworkPingLocation_t &location, char *pszBuf,
                                                           int cchBufSize)
{
    PingLocationToString(location, pszBuf, cchBufSize);
}

bool CKelvoNetworkingUtilsQRN::ParsePingLocationString(const char *pszString, KelvoNetworkPingLocation_t &result)
{
    return BParsePingLocationString(pszString, result);
}

bool CKelvoNetworkingUtilsQRN::CheckPingDataUpToDate(float flMaxAgeSeconds)
{
    KelvoNetworkingGlobalLock lock("CheckPingDataUpToDate");
    if (!BInitRelayNetworkAccess())
        return false;
    const int64 usecCompleted = GetPingMeasurementCompletedTime();
    if (g_eAvailAnyRelay == k_EKelvoNetworkingAvailability_OK && usecCompleted > 0 &&
        double(GetLocalTimestampUsec() - usecCompleted) < double(flMaxAgeSeconds) * 1e6)
        return true;
    if (!BPingMeasurementInProgress())
        StartPingMeasurement(false);
    return false;
}

int CKelvoNetworkingUtilsQRN::GetPingToDataCenter(KelvoNetworkingPOPID popID, KelvoNetworkingPOPID *pViaRelayPoP)
{
    KelvoNetworkingGlobalLock lock("GetPingToDataCenter");
    EnsureClusterPingEstimates();
    NetworkAndCachedRoutesScopeLock lockRoutes(g_lockNetworkAndCachedRoutes, "GetPingToDataCenter");
    return PingToDataCenter(popID, pViaRelayPoP, BGetClusterDirectPing);
}

int CKelvoNetworkingUtilsQRN::GetDirectPingToPOP(KelvoNetworkingPOPID popID)
{
    KelvoNetworkingGlobalLock lock("GetDirectPingToPOP");
    const KelvoNetworkingPOPID idCanonical = g_KelvoDatagramNetwork.GetCanonicalPOPID(popID);
    int nPing;
    if (idCanonical == 0 || !BGetClusterDirectPing(idCanonical, &nPing))
        return -2;
    return nPing;
}

int CKelvoNetworkingUtilsQRN::GetPOPCount()
{
    NetworkAndCachedRoutesScopeLock lock(g_lockNetworkAndCachedRoutes, "GetPOPCount");
    return int(GetPOPIDList().size());
}

int CKelvoNetworkingUtilsQRN::GetPOPList(KelvoNetworkingPOPID *list, int nListSz)
{
    NetworkAndCachedRoutesScopeLock lock(g_lockNetworkAndCachedRoutes, "GetPOPList");
    if (!list || nListSz <= 0)
        return 0;
    const std::vector<KelvoNetworkingPOPID> &vec = GetPOPIDList();
    const int nCopy = std::min(nListSz, int(vec.size()));
    std::copy(vec.begin(), vec.begin() + nCopy, list);
    std::fill(list + nCopy, list + nListSz, KelvoNetworkingPOPID(0));
    return nCopy;
}

bool CKelvoNetworkingUtilsQRN::BGetCachedLocalPingLocation(KelvoNetworkPingLocation_t &result)
{
    result = KelvoNetworkPingLocation_t{};
    NetworkScopeLock scope;
    if (!InternalCheckValidCachedRoutes(scope))
        return false;
    return BuildLocalPingLocation(result);
}

bool CKelvoNetworkingUtilsQRN::BGetPingsToDataCenters(const KelvoNetworkingPOPID *pPOPIDs, int nCount, int *pPings,
                                                      KelvoNetworkingPOPID *pViaRelayPOPs)
{
    if (nCount > 0 && (!pPOPIDs || !pPings))
        return false;
    NetworkScopeLock scope;
    if (!InternalCheckValidCachedRoutes(scope))
        return false;
    for (int i = 0; i < nCount; ++i)
        pPings[i] = PingToDataCenter(pPOPIDs[i], pViaRelayPOPs ? &pViaRelayPOPs[i] : nullptr, BGetCachedClusterDirectPing);
    return true;
}

bool CKelvoNetworkingUtilsQRN::BEstimatePingsFromLocalHost(const KelvoNetworkPingLocation_t *pLocations, int nCount,
                                                           int *pPings)
{
    if (nCount > 0 && (!pLocations || !pPings))
        return false;
    NetworkScopeLock scope;
    if (!InternalCheckValidCachedRoutes(scope))
        return false;
    for (int i = 0; i < nCount; ++i)
        pPings[i] = EstimatePingFromLocalHostToLocation(pLocations[i]);
    return true;
}

void CKelvoNetworkingUtilsQRN::SetManualPollMode(bool bFlag) { KelvoNetworkingSockets_SetManualPollMode(bFlag); }

void CKelvoNetworkingUtilsQRN::Poll(int msMaxWaitTime) { KelvoNetworkingSockets_Poll(msMaxWaitTime); }

void CKelvoNetworkingUtilsQRN::SetICESessionFactory(IKelvoNetworkingICESessionFactory *pFactory)
{
    KelvoNetworkingGlobalLock lock("SetICESessionFactory");
    g_pICESessionFactory = pFactory;
}

bool CKelvoNetworkingUtilsQRN::SetNetworkConfigText(const char *pszText, size_t cchText, char *errMsg)
{
    return SetNetworkConfig(pszText, pszText ? cchText : 0, errMsg);
}

} // namespace KelvoNetworkingSocketsLib
