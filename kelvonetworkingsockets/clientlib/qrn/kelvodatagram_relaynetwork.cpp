// The relay client's process-wide state: the status record and its report, the last-reference
// teardown, the environment-override table and the full reset.
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_httprequest.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"

namespace KelvoNetworkingSocketsLib {

NamedRecursiveLock g_lockNetworkAndCachedRoutes("NetworkAndCachedRoutes");

int g_nPlatformUniverse = 0;
int g_nPlatformRealm = 0;
bool g_bChinaRealmRequested = false;

int s_nQRNNetworkRefCount = 0;
CSharedSocket *s_pSharedSocket = nullptr;
int64 g_usecDowntimeWarningLifetime = k_usecDowntimeWarningLifetimePublic;
std::vector<IRelayNetworkClient *> g_vecQRNClients;
std::vector<IRelayCapableObject *> g_vecQRNSockets;
std::vector<IRelayCapableObject *> g_vecQRNUtils;
KelvoDatagramClientThinker *s_pClientThinker = nullptr;

int s_nConfigFetchAttemptsCompleted = 0;
CQRNHTTPRequest *s_pConfigFetchInProgress = nullptr;

namespace {
// The last record reported (guarded by g_lockNetworkAndCachedRoutes).
KelvoRelayNetworkStatus_t s_cachedStatus = { k_EKelvoNetworkingAvailability_NotAttempted, 0,
                                             k_EKelvoNetworkingAvailability_NotAttempted,
                                             k_EKelvoNetworkingAvailability_NotAttempted, "" };
std::map<std::string, std::string> s_mapEnvOverrides;

std::string UpperCased(const char *psz)
{
    std::string s(psz ? psz : "");
    for (char &c : s)
        c = char(toupper((unsigned char)c));
    return s;
}
} // namespace

std::atomic<EKelvoNetworkingAvailability> g_eAvailNetworkConfig{ k_EKelvoNetworkingAvailability_NotAttempted };
char g_szAvailNetworkConfigText[k_cchRelayStatusText] = "No need for QRN network config";
std::atomic<EKelvoNetworkingAvailability> g_eAvailAnyRelay{ k_EKelvoNetworkingAvailability_NotAttempted };
char g_szAvailAnyRelayText[k_cchRelayStatusText] = "No need for QRN client network access";

void SetAvailabilityText(char (&szText)[k_cchRelayStatusText], const char *pszFmt, ...)
{
    va_list ap;
    va_start(ap, pszFmt);
    vsnprintf(szText, sizeof(szText), pszFmt, ap);
    va_end(ap);
}

KelvoRelayNetworkStatus_t GetCachedRelayNetworkStatus()
{
    NetworkAndCachedRoutesScopeLock lock(g_lockNetworkAndCachedRoutes, "GetCachedRelayNetworkStatus");
    return s_cachedStatus;
}

void ReportRelayNetworkStatus()
{
    KelvoRelayNetworkStatus_t status = {};
    const EKelvoNetworkingAvailability eConfig = g_eAvailNetworkConfig;
    const EKelvoNetworkingAvailability eAnyRelay = g_eAvailAnyRelay;
    const bool bConfigOK = eConfig == k_EKelvoNetworkingAvailability_OK;
    status.m_eAvail = bConfigOK ? eAnyRelay : eConfig;
    snprintf(status.m_debugMsg, sizeof(status.m_debugMsg), "%s", bConfigOK ? g_szAvailAnyRelayText : g_szAvailNetworkConfigText);
    status.m_bPingMeasurementInProgress = (!bConfigOK || BPingMeasurementInProgress()) ? 1 : 0;
    status.m_eAvailNetworkConfig = eConfig;
    status.m_eAvailAnyRelay = eAnyRelay;

    bool bOnlyText;
    {
        NetworkAndCachedRoutesScopeLock lock(g_lockNetworkAndCachedRoutes, "ReportRelayNetworkStatus");
        bOnlyText = status.m_eAvail == s_cachedStatus.m_eAvail &&
                    status.m_bPingMeasurementInProgress == s_cachedStatus.m_bPingMeasurementInProgress &&
                    status.m_eAvailNetworkConfig == s_cachedStatus.m_eAvailNetworkConfig &&
                    status.m_eAvailAnyRelay == s_cachedStatus.m_eAvailAnyRelay;
        if (bOnlyText && strcmp(status.m_debugMsg, s_cachedStatus.m_debugMsg) == 0)
            return;
        s_cachedStatus = status;
    }
    if (bOnlyText)
        return;
    SpewMsg("QRN RelayNetworkStatus:  avail=%s  config=%s  anyrelay=%s   (%s)", GetAvailabilityString(status.m_eAvail),
            GetAvailabilityString(status.m_eAvailNetworkConfig), GetAvailabilityString(status.m_eAvailAnyRelay),
            status.m_debugMsg);
    // A copy: a notification may not change the list, but a copy costs nothing here.
    std::vector<IRelayCapableObject *> vecSockets = g_vecQRNSockets;
    for (IRelayCapableObject *pSockets : vecSockets)
        pSockets->OnRelayNetworkStatusChanged(status);
}

int NoRoutePingResult()
{
    switch (g_eAvailAnyRelay) {
    case k_EKelvoNetworkingAvailability_Waiting:
    case k_EKelvoNetworkingAvailability_Previously:
    case k_EKelvoNetworkingAvailability_Failed:
    case k_EKelvoNetworkingAvailability_DependencyUnavailable:
        return -1;
    default:
        return -2;
    }
}

bool LoadFileToBuffer(const char *pszPath, CUtlBuffer &buf)
{
    buf.Clear();
    FILE *pFile = pszPath ? fopen(pszPath, "rb") : nullptr;
    if (!pFile)
        return false;
    bool bOK = false;
    if (fseeko(pFile, 0, SEEK_END) == 0) {
        const int64 cubFile = int64(ftello(pFile));
        if (cubFile >= 0 && cubFile <= k_cubMaxLoadFileToBuffer && fseeko(pFile, 0, SEEK_SET) == 0) {
            const int cub = int(cubFile);
            if (buf.IsGrowable())
                buf.EnsureCapacity(cub);
            bOK = buf.Size() >= cub && (cub == 0 || fread(buf.Base(), 1, size_t(cub), pFile) == size_t(cub));
            if (bOK) {
                buf.SeekPut(CUtlBuffer::SEEK_HEAD, cub);
                buf.SeekGet(CUtlBuffer::SEEK_HEAD, 0);
            }
        }
    }
    fclose(pFile);
    if (!bOK)
        buf.Clear();
    return bOK;
}

void ReleaseRelayNetworkRef()
{
    AssertMsg(s_nQRNNetworkRefCount > 0, "s_nQRNNetworkRefCount > 0");
    if (s_nQRNNetworkRefCount <= 0)
        return;
    if (--s_nQRNNetworkRefCount > 0)
        return;

    if (s_pConfigFetchInProgress) {
        s_pConfigFetchInProgress->Cancel();
        delete s_pConfigFetchInProgress;
        s_pConfigFetchInProgress = nullptr;
    }
    for (size_t i = g_vecQRNClients.size(); i-- > 0;) {
        g_vecQRNClients[i]->OnRelayNetworkShutdown();
        AssertMsg(g_vecQRNClients.size() == i, "len( g_vecQRNClients ) == i");
        if (g_vecQRNClients.size() > i)
            g_vecQRNClients.resize(i); // a transport that stayed is forgotten, never called twice
    }
    delete s_pClientThinker;
    s_pClientThinker = nullptr;
    RemoveAllRelayServers("shutdown");
    if (s_pSharedSocket) {
        s_pSharedSocket->Kill();
        delete s_pSharedSocket;
        s_pSharedSocket = nullptr;
    }
    ReleaseLowLevelSupport();
}

void KelvoDatagramClientThinker::Think(int64 usecNow)
{
    ThinkRelayClient(usecNow);
    if (!IsScheduled())
        SetNextThinkTime(usecNow + k_usecRelayClientThinkInterval);
}

const char *GetEnvVarWithOverride(const char *pszName)
{
    if (!pszName)
        return nullptr;
    if (!s_mapEnvOverrides.empty()) {
        auto it = s_mapEnvOverrides.find(UpperCased(pszName));
        if (it != s_mapEnvOverrides.end())
            return it->second.c_str();
    }
    const char *psz = getenv(pszName);
    return (psz && *psz) ? psz : nullptr;
}

void SetEnvVarOverride(const char *pszName, const char *pszValue)
{
    AssertMsg(pszValue && *pszValue, "pszVal && *pszVal");
    if (!pszName || !pszValue)
        return;
    s_mapEnvOverrides[UpperCased(pszName)] = pszValue;
}

void ResetRelayClientGlobals()
{
    KelvoNetworkingGlobalLock lock("ResetRelayClientGlobals");
    std::vector<IRelayCapableObject *> vecSockets = g_vecQRNSockets;
    for (IRelayCapableObject *p : vecSockets)
        p->FreeResources();
    std::vector<IRelayCapableObject *> vecUtils = g_vecQRNUtils;
    for (IRelayCapableObject *p : vecUtils)
        p->FreeResources();
    AssertMsg(s_nQRNNetworkRefCount == 0, "s_nQRNNetworkRefCount == 0");
    {
        NetworkAndCachedRoutesScopeLock lockRoutes(g_lockNetworkAndCachedRoutes, "ResetRelayClientGlobals");
        ResetRelayMeasuringState();
        g_KelvoDatagramNetwork = KelvoDatagramNetwork();
        s_cachedStatus = KelvoRelayNetworkStatus_t{ k_EKelvoNetworkingAvailability_NotAttempted, 0,
                                                    k_EKelvoNetworkingAvailability_NotAttempted,
                                                    k_EKelvoNetworkingAvailability_NotAttempted, "" };
    }
    s_nConfigFetchAttemptsCompleted = 0;
    g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_NotAttempted;
    g_szAvailNetworkConfigText[0] = '\0';
    g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_NotAttempted;
    g_szAvailAnyRelayText[0] = '\0';
    AssertMsg(g_vecQRNClients.empty(), "g_vecQRNClients.empty()");
    AssertMsg(s_pSharedSocket == nullptr, "s_pSharedSocket == nullptr");
    s_mapEnvOverrides.clear();
    g_nPlatformUniverse = 0;
    g_nPlatformRealm = 0;
    g_bChinaRealmRequested = false;
    g_usecDowntimeWarningLifetime = k_usecDowntimeWarningLifetimePublic;
    CertStore_Clear();
}

} // namespace KelvoNetworkingSocketsLib
