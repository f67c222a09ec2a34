// CWebRequestManager: owner of one-shot web requests (fetch something, hand it on, forget it),
// plus the web-API base-URL choice and the websocket capability flag.
#pragma once

#include "common/web/webrequest.h"
#include "kbase/threadsync.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"

class CWebRequestManager
{
public:
    CWebRequestManager();
    ~CWebRequestManager();
    CWebRequestManager(const CWebRequestManager &) = delete;
    CWebRequestManager &operator=(const CWebRequestManager &) = delete;

    // Starts a GET (or a websocket for "wss://") and keeps the request until fnCompletion ran.
    // fnCompletion runs on the web-request worker thread and must be short.
    // A body longer than cubMaxBody ends the request with an error. False when the request did
    // not start (see IWebRequest::Start: logged; fnCompletion is then never called and the
    // request is already released).
    bool BStart(const char *pszURL, std::function<void(IWebRequest *)> fnCompletion, uint32 cubMaxBody = 0x7FFFFFFF);
    // Any thread (the worker thread after a completion, the owner's thread otherwise). Forgets
    // and releases the request; nothing when the manager no longer owns it.
    void ReleaseRequest(IWebRequest *pRequest);
    // Releases every request still owned; none of them calls its completion afterwards.
    void ReleaseAll();

    int GetLiveRequestCountForTesting() const { return __atomic_load_n(&m_nRefCount, __ATOMIC_SEQ_CST); } // never fails

private:
    int32 m_nRefCount;
    CThreadMutex m_Mutex;
    CUtlVector<IWebRequest *> m_vecRequests;
};

// Whether websockets can be opened; always true in this program.
bool BWebSocketsSupported();

// Web-API hosts, by role. They are settings; the defaults name no reachable host.
enum EWebAPIHost
{
    k_EWebAPIHostPublic,
    k_EWebAPIHostPartner,
    k_EWebAPIHostChina,
    k_EWebAPIHostBeta,
    k_EWebAPIHostBetaChina,
    k_EWebAPIHostLocalDevelopment,    // HTTPS, port 8283
    k_EWebAPIHostInternalDevelopment, // plain HTTP to a private address, port 8282
    k_EWebAPIHostCount
};
void SetWebAPIHost(EWebAPIHost eHost, const char *pszHost);
// Universe 3 (internal development) is plain HTTP; it is answered only after a developer
// turned it on. Off by default: its base URL is then empty.
void SetInternalDevelopmentWebAPIAllowed(bool bAllowed);

// Universe: 1 public, 2 beta, 3 internal development, 4 local development; realm 2 is China.
// The result has no trailing "/". Empty for universe 3 while it is not allowed; any other
// universe counts as public (partner with China fails an assertion and gives China's host).
CUtlString GetWebAPIBaseURL(int nUniverse, bool bUsePartnerWebAPI, int nRealm);

// Where the relay network configuration is fetched from (host[:port], HTTPS), when it is not the
// web-API host; nullptr or "" (the default): the web-API host.
void SetNetworkConfigHost(const char *pszHost);
// The relay network configuration's base URL, without a trailing "/": "https://" and the
// configuration host when one is set (for every universe and realm), else the web-API base URL
// of the universe and realm (empty when that is empty).
CUtlString GetNetworkConfigBaseURL(int nUniverse, int nRealm);
