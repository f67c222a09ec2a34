// CWebRequestManager and the web-API base URL.

#include "common/web/webrequestmanager.h"

#include "kbase/dbg.h"

CWebRequestManager::CWebRequestManager() : m_nRefCount(0) {}

CWebRequestManager::~CWebRequestManager() { ReleaseAll(); }

bool CWebRequestManager::BStart(const char *pszURL, std::function<void(IWebRequest *)> fnCompletion, uint32 cubMaxBody)
{
    Assert(fnCompletion);
    if (AtomicIncrement32(&m_nRefCount) == 1)
        CCURLRequestManager::GlobalAddRef();
    IWebRequest *pRequest = CreateWebRequest();
    pRequest->SetMaxResponseBodySize(cubMaxBody);
    {
        AUTO_LOCK(m_Mutex);
        m_vecRequests.AddToTail(pRequest);
    }
    // The caller's function runs first, then the request goes (unless ReleaseAll took it).
    auto fnWrapper = [this, fnCompletion](IWebRequest *pDone) {
        if (fnCompletion)
            fnCompletion(pDone);
        ReleaseRequest(pDone);
    };
    if (!pRequest->Start(pszURL, nullptr, fnWrapper)) {
        ReleaseRequest(pRequest);
        return false;
    }
    return true;
}

void CWebRequestManager::ReleaseRequest(IWebRequest *pRequest)
{
    // The count drops under the mutex with the list entry: once the worker thread has let go of
    // the mutex here it touches nothing of this manager again, so an owner that finds the list
    // empty (ReleaseAll in the destructor) may free the manager at once.
    bool bLast;
    {
        AUTO_LOCK(m_Mutex);
        int i = m_vecRequests.Find(pRequest);
        if (i < 0)
            return;
        m_vecRequests.Remove(i);
        bLast = AtomicDecrement32(&m_nRefCount) == 0;
    }
    pRequest->Release();
    if (bLast)
        CCURLRequestManager::GlobalRelease();
}

void CWebRequestManager::ReleaseAll()
{
    for (;;) {
        IWebRequest *pRequest;
        {
            AUTO_LOCK(m_Mutex);
            if (m_vecRequests.Count() == 0)
                return;
            pRequest = m_vecRequests[0];
        }
        ReleaseRequest(pRequest);
    }
}

bool BWebSocketsSupported() { return true; }

namespace {

CThreadMutex g_HostsMutex;
bool g_bInternalDevelopmentAllowed = false;
CUtlString g_rgstrHosts[k_EWebAPIHostCount] = {
    CUtlString("webapi.kelvo.invalid"),     CUtlString("partner.webapi.kelvo.invalid"),
    CUtlString("webapi.kelvo-cn.invalid"),  CUtlString("beta.webapi.kelvo.invalid"),
    CUtlString("beta.webapi.kelvo-cn.invalid"), CUtlString("localdev.kelvo.invalid"),
    CUtlString("10.0.0.1"),
};
// Empty: the relay network configuration comes from the web-API host.
CUtlString g_strNetworkConfigHost;

CUtlString HostURL(EWebAPIHost eHost, const char *pszScheme, int nPort)
{
    AUTO_LOCK(g_HostsMutex);
    if (nPort)
        return CUtlString("%s://%s:%d", pszScheme, g_rgstrHosts[eHost].Get(), nPort);
    return CUtlString("%s://%s", pszScheme, g_rgstrHosts[eHost].Get());
}

} // namespace

void SetWebAPIHost(EWebAPIHost eHost, const char *pszHost)
{
    if (eHost < 0 || eHost >= k_EWebAPIHostCount)
        return;
    AUTO_LOCK(g_HostsMutex);
    g_rgstrHosts[eHost].Set(pszHost ? pszHost : "");
}

void SetInternalDevelopmentWebAPIAllowed(bool bAllowed)
{
    AUTO_LOCK(g_HostsMutex);
    g_bInternalDevelopmentAllowed = bAllowed;
}

CUtlString GetWebAPIBaseURL(int nUniverse, bool bUsePartnerWebAPI, int nRealm)
{
    const int k_nRealmChina = 2;
    switch (nUniverse) {
    case 3: {
        bool bAllowed;
        {
            AUTO_LOCK(g_HostsMutex);
            bAllowed = g_bInternalDevelopmentAllowed;
        }
        if (!bAllowed)
            return CUtlString();
        return HostURL(k_EWebAPIHostInternalDevelopment, "http", 8282);
    }
    case 4:
        return HostURL(k_EWebAPIHostLocalDevelopment, "https", 8283);
    case 2:
        return HostURL(nRealm == k_nRealmChina ? k_EWebAPIHostBetaChina : k_EWebAPIHostBeta, "https", 0);
    default:
        if (nRealm == k_nRealmChina) {
            Assert(!bUsePartnerWebAPI);
            return HostURL(k_EWebAPIHostChina, "https", 0);
        }
        return HostURL(bUsePartnerWebAPI ? k_EWebAPIHostPartner : k_EWebAPIHostPublic, "https", 0);
    }
}

void SetNetworkConfigHost(const char *pszHost)
{
    AUTO_LOCK(g_HostsMutex);
    g_strNetworkConfigHost.Set(pszHost ? pszHost : "");
}

CUtlString GetNetworkConfigBaseURL(int nUniverse, int nRealm)
{
    {
        AUTO_LOCK(g_HostsMutex);
        if (!g_strNetworkConfigHost.IsEmpty())
            return CUtlString("https://%s", g_strNetworkConfigHost.Get());
    }
    return GetWebAPIBaseURL(nUniverse, false, nRealm);
}
