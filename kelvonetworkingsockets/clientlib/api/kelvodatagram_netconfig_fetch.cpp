// The relay network configuration's fetch and apply: the web-API URL with its realm suffix,
// the attempts (the first, which would be answered from an HTTP cache, fails at once: there is
// no HTTP cache here), the retry and give-up policy, and the apply that keeps the availability
// and its text current.
#include <cstdio>
#include <cstring>

#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr size_t k_cbMinConfigURL = 256;
constexpr size_t k_cbConfigURL = 512;
constexpr int k_nRealmGlobal = 1;
constexpr int k_nRealmChina = 2;
constexpr const char *k_pszNoHTTPCache = "No HTTP cache to answer only-if-cached";

// The host realm and the query suffix of the configuration URL.
void ChooseRealm(bool bOtherRealm, int &nHostRealm, const char *&pszSuffix)
{
    const int f = bOtherRealm ? 1 : 0;
    int r = g_nPlatformRealm;
    nHostRealm = 2 - f;
    pszSuffix = "";
    if (r == 0 && g_nPlatformUniverse != k_nUniversePublic) {
        if (g_bChinaRealmRequested) {
            pszSuffix = "&realm=kelvoglobal";
            nHostRealm = 2 - f;
        } else if (f) {
            nHostRealm = k_nRealmChina;
            pszSuffix = "&realm=kelvoglobal";
        } else {
            nHostRealm = 0;
        }
        return;
    }
    if (r == 0)
        AssertMsg(false, "Fetching public config, but we don't know the realm.  This won't work in China!");
    if (g_bChinaRealmRequested) {
        if (nHostRealm == r)
            pszSuffix = "";
        else
            pszSuffix = r == k_nRealmChina ? "&realm=kelvochina" : "&realm=kelvoglobal";
    } else if (!f) {
        nHostRealm = r;
    } else if (r == k_nRealmChina) {
        nHostRealm = k_nRealmGlobal;
        pszSuffix = "&realm=kelvochina";
    } else {
        nHostRealm = k_nRealmChina;
        pszSuffix = "&realm=kelvoglobal";
    }
}

} // namespace

void BuildNetworkConfigURL(uint32 nAppID, char *pszURL, size_t cbURL, bool bOtherRealm)
{
    AssertMsg(cbURL >= k_cbMinConfigURL, "cbURL >= 256");
    if (!pszURL || cbURL == 0)
        return;
    int nHostRealm;
    const char *pszSuffix;
    ChooseRealm(bOtherRealm, nHostRealm, pszSuffix);
    CUtlString sBase = GetNetworkConfigBaseURL(g_nPlatformUniverse, nHostRealm);
    snprintf(pszURL, cbURL, "%s/IKelvoApps/GetQRNConfig/v1?appid=%u%s", sBase.Get(), nAppID, pszSuffix);
}

void CKelvoNetworkingUtilsQRN::BeginFetchNetworkConfig(bool bQuiet, bool bForce)
{
    EKelvoNetworkingAvailability e = g_eAvailNetworkConfig;
    switch (e) {
    case k_EKelvoNetworkingAvailability_NotAttempted:
        if (s_pConfigFetchInProgress) {
            AssertMsg(false, "Config fetch is in progess, but network config avail is %d?", int(e));
            return;
        }
        AssertMsg(s_nConfigFetchAttemptsCompleted == 0, "s_nConfigFetchAttemptsCompleted == 0");
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_Attempting;
        break;
    case k_EKelvoNetworkingAvailability_OK:
        if (!bForce)
            return;
        if (s_pConfigFetchInProgress)
            return;
        break;
    case k_EKelvoNetworkingAvailability_Attempting:
    case k_EKelvoNetworkingAvailability_Retrying:
        if (s_pConfigFetchInProgress)
            return;
        break;
    case k_EKelvoNetworkingAvailability_Previously:
    case k_EKelvoNetworkingAvailability_Failed:
    case k_EKelvoNetworkingAvailability_DependencyUnavailable:
        if (s_pConfigFetchInProgress) {
            AssertMsg(false, "Config fetch is in progess, but network config avail is %d?", int(e));
            return;
        }
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_Retrying;
        break;
    default:
        AssertMsg(false, "Unknown network config availability %d", int(e));
        if (s_pConfigFetchInProgress)
            return;
        if (int(e) < 0)
            g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_Retrying;
        break;
    }

    const int n = s_nConfigFetchAttemptsCompleted;
    const bool bOtherRealm = n >= 2 && (n % 2) == 0;
    char szURL[k_cbConfigURL];
    BuildNetworkConfigURL(GetAppID(), szURL, sizeof(szURL), bOtherRealm);
    SetAvailabilityText(g_szAvailNetworkConfigText, "Attempt #%d to fetch config %sfrom %s", n + 1,
                        n == 0 ? "(only-if-cached) " : "", szURL);

    if (n == 0) {
        // The first attempt would be answered from an HTTP cache only. There is none here, so it
        // fails at once and sends nothing (the network attempt follows).
        ++s_nConfigFetchAttemptsCompleted;
        OnFetchNetworkConfigFailed(k_pszNoHTTPCache);
        return;
    }

    AssertMsg(s_pConfigFetchInProgress == nullptr, "s_pConfigFetchInProgress == nullptr");
    CQRNHTTPRequest *pRequest = CreateHTTPRequest(szURL);
    if (!pRequest) {
        ++s_nConfigFetchAttemptsCompleted;
        OnFetchNetworkConfigFailed("Could not create HTTP request");
        return;
    }
    s_pConfigFetchInProgress = pRequest;
    pRequest->m_fnCallback = [this](HTTPResponse_t *pResponse) { OnFetchNetworkConfigComplete(pResponse); };
    if (!pRequest->SubmitRequest()) {
        // Nothing was started: the attempt ends here as a failed one.
        s_pConfigFetchInProgress = nullptr;
        pRequest->Cancel();
        delete pRequest;
        ++s_nConfigFetchAttemptsCompleted;
        OnFetchNetworkConfigFailed("Could not start HTTP request");
        return;
    }
    if (!bQuiet)
        ReportRelayNetworkStatus();
}

void CKelvoNetworkingUtilsQRN::OnFetchNetworkConfigComplete(HTTPResponse_t *pResponse)
{
    AssertMsg(s_pConfigFetchInProgress, "s_pConfigFetchInProgress");
    ++s_nConfigFetchAttemptsCompleted;
    // The request deletes itself after this callback.
    s_pConfigFetchInProgress = nullptr;
    if (pResponse->m_nStatusCode == 0) {
        OnFetchNetworkConfigFailed(pResponse->m_sStatusText.c_str());
        return;
    }
    if (pResponse->m_nStatusCode < 200 || pResponse->m_nStatusCode > 299) {
        char szErr[1024];
        snprintf(szErr, sizeof(szErr), "HTTP %d.  %s", pResponse->m_nStatusCode, pResponse->m_sStatusText.c_str());
        OnFetchNetworkConfigFailed(szErr);
        return;
    }
    char szErr[1024] = {};
    if (!SetNetworkConfig(pResponse->m_bufBody.Base(), size_t(pResponse->m_bufBody.TellPut()), szErr)) {
        OnFetchNetworkConfigFailed(szErr);
        return;
    }
    // The cache-only attempt never succeeds here, so no refresh fetch follows a success.
    ReportRelayNetworkStatus();
}

void CKelvoNetworkingUtilsQRN::OnFetchNetworkConfigFailed(const char *pszError)
{
    const int n = s_nConfigFetchAttemptsCompleted;
    if (n == 1) {
        SpewMsg("QRN network config initial fetch failed.  That's OK, trying again without only-if-cached.  (%s)", pszError);
        BeginFetchNetworkConfig(false, false);
        return;
    }
    if (n == 2) {
        SpewWarning("QRN network config fetch attempt #%d failed.  %s.  Trying again.", n, pszError);
        BeginFetchNetworkConfig(false, false);
        return;
    }
    AssertMsg(g_eAvailNetworkConfig != k_EKelvoNetworkingAvailability_Previously,
              "g_eAvailNetworkConfig != k_EKelvoNetworkingAvailability_Previously");
    if (g_eAvailNetworkConfig == k_EKelvoNetworkingAvailability_OK) {
        SpewWarning("QRN network config fetch attempt #%d failed.  %s.  But we do have a valid config, so QRN functionality is available.",
                    n, pszError);
        return;
    }
    if (g_eAvailNetworkConfig != k_EKelvoNetworkingAvailability_Failed) {
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_Failed;
        SpewError("QRN network config fetch attempt #%d failed.  %s.  Giving up.  QRN functionality will not be available!", n,
                  pszError);
    } else {
        SpewError("QRN network config fetch attempt #%d failed.  %s.  We don't have a valid network config; QRN functionality not available!",
                  n, pszError);
    }
    SetAvailabilityText(g_szAvailNetworkConfigText, "%s", pszError);
    if (g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_OK) {
        g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_DependencyUnavailable;
        SetAvailabilityText(g_szAvailAnyRelayText, "No network config");
    }
    ReportRelayNetworkStatus();
}

bool SetNetworkConfig(const void *pData, size_t cbData, char *errMsg)
{
    KelvoNetworkingGlobalLock lock("SetNetworkConfig");
    {
        NetworkAndCachedRoutesScopeLock lockRoutes(g_lockNetworkAndCachedRoutes, "SetNetworkConfig");
        const uint64 nOldRevision = g_KelvoDatagramNetwork.m_nRevision;
        char szText[k_cchNetworkConfigError] = {};
        const int nResult = g_KelvoDatagramNetwork.SetFromJSON(pData, cbData, szText);
        if (errMsg)
            snprintf(errMsg, 1024, "%s", szText);
        if (nResult < 0)
            return false;
        AssertMsg(g_KelvoDatagramNetwork.m_nRevision != KelvoDatagramNetwork::k_nRevision_None,
                  "g_KelvoDatagramNetwork.m_nRevision != KelvoDatagramNetwork::k_nRevision_None");
        if (nResult > 0) {
            SpewMsg("Got QRN network config.  %s", szText);
            SetAvailabilityText(g_szAvailNetworkConfigText, "%s", szText);
            g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
            RebuildClusterData();
            if (s_nQRNNetworkRefCount > 0)
                StartPingMeasurement(true);
        } else {
            AssertMsg(g_KelvoDatagramNetwork.m_nRevision == nOldRevision, "g_KelvoDatagramNetwork.m_nRevision == nOldRevision");
        }
    }
    ReportRelayNetworkStatus();
    return true;
}

void SetTestNetworkConfig(const void *pData, size_t cbData)
{
    // SetNetworkConfig writes at most 1024 characters of text.
    char szErr[1032] = {};
    if (!SetNetworkConfig(pData, cbData, szErr))
        AssertMsg(false, "Failed to set test network config.  %s", szErr);
}

} // namespace KelvoNetworkingSocketsLib
