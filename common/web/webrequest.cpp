// CWebRequest (HTTP part) and the process-wide libcurl worker CCURLRequestManager.

#include "common/web/webrequest_internal.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/select.h>

#include <cstring>

#include "common/crypto/crypto.h"
#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "tstdlib/strtools.h"

extern const char g_szBuiltInCABundle[];

namespace {

CThreadMutex g_SettingsMutex;
CUtlString g_strExtraCAFile;
CUtlString g_strConfigCAFile;
CUtlString g_strNoProxyHost;

const char k_szCertificateBegin[] = "-----BEGIN CERTIFICATE-----";

// The URL as it may appear in a log line: without its query and fragment, which can carry
// tokens.
CUtlString URLForLog(const char *pszURL)
{
    char szURL[1024];
    V_strncpy(szURL, pszURL ? pszURL : "", sizeof(szURL));
    szURL[strcspn(szURL, "?#")] = '\0';
    return CUtlString("%s", szURL);
}

} // namespace

void SetWebRequestExtraCAFile(const char *pszPath)
{
    AUTO_LOCK(g_SettingsMutex);
    g_strExtraCAFile.Set(pszPath ? pszPath : "");
}

void SetWebRequestConfigCAFile(const char *pszPath)
{
    AUTO_LOCK(g_SettingsMutex);
    g_strConfigCAFile.Set(pszPath ? pszPath : "");
}

void SetWebRequestNoProxyHost(const char *pszHost)
{
    AUTO_LOCK(g_SettingsMutex);
    g_strNoProxyHost.Set(pszHost ? pszHost : "");
}

int GetBuiltInCACertificateCount()
{
    int nCount = 0;
    for (const char *p = strstr(g_szBuiltInCABundle, k_szCertificateBegin); p;
         p = strstr(p + sizeof(k_szCertificateBegin) - 1, k_szCertificateBegin))
        ++nCount;
    return nCount;
}

// ---------------------------------------------------------------------------------------------
// CCURLRequestManager
// ---------------------------------------------------------------------------------------------

// Made on first use, never during static initialisation: OpenSSL takes the crypto layer's wiping
// memory hooks only before its first allocation, so the crypto set-up runs first here and any
// program that calls it at the top of main keeps the hooks even when it links this layer.
CCURLRequestManager &GetCURLRequestManager()
{
    // One load once done. Both set-ups register their exit-time clean-up before this object's
    // destructor is registered, so at exit the worker is joined first.
    CCrypto::Init();
    static CCURLRequestManager s_Manager;
    return s_Manager;
}

int CCURLRequestManager::CCURLRequestThread::Run()
{
    m_pManager->RunLoop();
    return 0;
}

CCURLRequestManager::CCURLRequestManager() : m_nRefCount(0), m_pMulti(nullptr), m_Thread(this)
{
    m_Thread.SetName("CURLRequestThread");
    // OpenSSL registers its exit-time clean-up here, before this object's destructor is
    // registered, so at exit the worker is joined before OpenSSL tears its state down.
    OPENSSL_init_ssl(0, nullptr);
}

CCURLRequestManager::~CCURLRequestManager()
{
    {
        AUTO_LOCK(m_Mutex);
        if (m_pMulti)
            __atomic_store_n(&m_nRefCount, 0, __ATOMIC_SEQ_CST);
    }
    // Also waits for a worker that is just leaving its loop because the last reference went
    // on the worker thread itself.
    if (!BIsWorkerThread())
        m_Thread.Join(-1);
}

void CCURLRequestManager::GlobalAddRef() { GetCURLRequestManager().AddRef(); }
void CCURLRequestManager::GlobalRelease() { GetCURLRequestManager().Release(); }

bool CCURLRequestManager::BIsWorkerThread() { return KelvoThreadTools::GetCurrentThread() == &m_Thread; }

void CCURLRequestManager::AddRef()
{
    AUTO_LOCK(m_Mutex);
    __atomic_add_fetch(&m_nRefCount, 1, __ATOMIC_SEQ_CST);
    if (m_pMulti)
        return;
    CURLcode eInit = curl_global_init(CURL_GLOBAL_ALL);
    if (eInit != CURLE_OK) {
        LogMessage("Couldn't initialize CURL: %d\n", (int)eInit);
        return;
    }
    m_pMulti = curl_multi_init();
    if (!m_pMulti) {
        LogMessage("Couldn't create CURL multi handle\n");
        return;
    }
    // A previous run may still be leaving its loop.
    if (!BIsWorkerThread())
        m_Thread.Join(-1);
    m_Thread.Start(0);
}

void CCURLRequestManager::Release()
{
    m_Mutex.Lock();
    int32 nWas = __atomic_fetch_sub(&m_nRefCount, 1, __ATOMIC_SEQ_CST);
    m_Mutex.Unlock();
    if (nWas == 1 && !BIsWorkerThread())
        m_Thread.Join(-1);
}

bool CCURLRequestManager::AddHandle(CURL *pEasy)
{
    AUTO_LOCK(m_Mutex);
    if (!m_pMulti) {
        LogMessage("Couldn't add curl handle: %d\n", (int)CURLM_BAD_HANDLE);
        return false;
    }
    CURLMcode eCode = curl_multi_add_handle(m_pMulti, pEasy);
    if (eCode != CURLM_OK) {
        LogMessage("Couldn't add curl handle: %d\n", (int)eCode);
        return false;
    }
    return true;
}

void CCURLRequestManager::RemoveHandle(CURL *pEasy)
{
    AUTO_LOCK(m_Mutex);
    if (m_pMulti)
        curl_multi_remove_handle(m_pMulti, pEasy);
}

void CCURLRequestManager::QueueRelease(CWebRequest *pRequest)
{
    AUTO_LOCK(m_Mutex);
    m_vecReleasedRequests.AddToTail(pRequest);
}

bool CCURLRequestManager::BGetProxyForURL(const char *, CUtlString *) { return false; }

void CCURLRequestManager::AddActiveWebSocket(CWebRequest *pRequest)
{
    AUTO_LOCK(m_Mutex);
    if (!m_vecActiveWebSockets.HasElement(pRequest))
        m_vecActiveWebSockets.AddToTail(pRequest);
}

void CCURLRequestManager::RemoveActiveWebSocket(CWebRequest *pRequest)
{
    AUTO_LOCK(m_Mutex);
    m_vecActiveWebSockets.FindAndRemove(pRequest);
}

void CCURLRequestManager::DeleteReleasedRequests()
{
    // A destructor may release further requests, so take the list until it stays empty.
    while (m_vecReleasedRequests.Count() > 0) {
        CUtlVector<CWebRequest *> vecReleased(m_vecReleasedRequests);
        m_vecReleasedRequests.RemoveAll();
        for (int i = 0; i < vecReleased.Count(); ++i)
            delete vecReleased[i];
    }
}

void CCURLRequestManager::RunLoop()
{
    m_Mutex.Lock();
    while (__atomic_load_n(&m_nRefCount, __ATOMIC_SEQ_CST) > 0) {
        // The descriptor sets are filled under the mutex (other threads add handles under it);
        // only the wait itself runs with the mutex let go.
        long nTimeoutMs = -1;
        curl_multi_timeout(m_pMulti, &nTimeoutMs);
        if (nTimeoutMs < 0 || nTimeoutMs > 100)
            nTimeoutMs = 100;
        fd_set fdRead, fdWrite, fdExcept;
        FD_ZERO(&fdRead);
        FD_ZERO(&fdWrite);
        FD_ZERO(&fdExcept);
        int nMaxFD = -1;
        curl_multi_fdset(m_pMulti, &fdRead, &fdWrite, &fdExcept, &nMaxFD);
        for (int i = 0; i < m_vecActiveWebSockets.Count(); ++i) {
            curl_socket_t hSocket = m_vecActiveWebSockets[i]->GetWebSocketSocket();
            if (hSocket == CURL_SOCKET_BAD || hSocket >= FD_SETSIZE)
                continue;
            FD_SET(hSocket, &fdRead);
            if (m_vecActiveWebSockets[i]->BWantsWrite())
                FD_SET(hSocket, &fdWrite);
            if ((int)hSocket > nMaxFD)
                nMaxFD = (int)hSocket;
        }
        m_Mutex.Unlock();

        bool bPerform = true;
        if (nMaxFD == -1) {
            ThreadSleep(100);
        } else {
            timeval tv;
            tv.tv_sec = nTimeoutMs / 1000;
            tv.tv_usec = (nTimeoutMs % 1000) * 1000;
            bPerform = select(nMaxFD + 1, &fdRead, &fdWrite, &fdExcept, &tv) >= 0;
        }

        m_Mutex.Lock();
        if (bPerform) {
            int nRunning = 0;
            curl_multi_perform(m_pMulti, &nRunning);
        }
        CURLMsg *pMsg;
        int nQueued = 0;
        while ((pMsg = curl_multi_info_read(m_pMulti, &nQueued)) != nullptr) {
            if (pMsg->msg != CURLMSG_DONE)
                continue;
            CURL *pEasy = pMsg->easy_handle;
            CURLcode eResult = pMsg->data.result;
            CWebRequest *pRequest = nullptr;
            curl_easy_getinfo(pEasy, CURLINFO_PRIVATE, (char **)&pRequest);
            long nHTTPCode = 0;
            curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &nHTTPCode);
            if (nHTTPCode == 0)
                curl_easy_getinfo(pEasy, CURLINFO_HTTP_CONNECTCODE, &nHTTPCode);
            if (pRequest)
                pRequest->OnComplete(eResult, nHTTPCode);
        }

        // Websockets: a completion may start or release others, so walk a copy.
        CUtlVector<CWebRequest *> vecWebSockets(m_vecActiveWebSockets);
        for (int i = 0; i < vecWebSockets.Count(); ++i) {
            if (m_vecActiveWebSockets.HasElement(vecWebSockets[i]))
                vecWebSockets[i]->PumpWebSocket();
        }

        // Requests given up during this pass are deleted now, after libcurl is done with them.
        DeleteReleasedRequests();
    }
    // The loop ends with requests still queued for deletion (given up since the last pass: the
    // last reference was theirs, or the destructor cleared the count at exit): delete them here,
    // while libcurl is still set up, instead of leaking them and their handles. Their references
    // went back in Release, so the count stays as it is.
    DeleteReleasedRequests();
    curl_multi_cleanup(m_pMulti);
    m_pMulti = nullptr;
    curl_global_cleanup();
    // OpenSSL keeps per-thread state (error queue, random generators) for this thread.
    OPENSSL_thread_stop();
    Assert(m_vecReleasedRequests.Count() == 0);
    m_Mutex.Unlock();
}

// ---------------------------------------------------------------------------------------------
// CWebRequest
// ---------------------------------------------------------------------------------------------

IWebRequest *CreateWebRequest() { return new CWebRequest(); }

CWebRequest::CWebRequest()
    : m_eState(k_EWebRequestIdle), m_bReleased(0), m_pEasy(nullptr), m_bWebSocket(false),
      m_bufResponseBody(0, 0, 0), m_eStage(k_EStageTransport), m_bMessageInProgress(false), m_ubMessageOpcode(0),
      m_bCloseSent(false)
{
    GetCURLRequestManager().AddRef();
}

CWebRequest::~CWebRequest()
{
    DetachHandle();
    for (int i = 0; i < m_vecResponseHeaders.Count(); ++i)
        delete[] m_vecResponseHeaders[i];
    m_vecResponseHeaders.RemoveAll();
    // A released request gave its reference back in Release; one deleted directly (the tests'
    // fed websockets) gives it back here.
    if (!m_bReleased)
        GetCURLRequestManager().Release();
}

void CWebRequest::Release()
{
    {
        AUTO_LOCK(GetCURLRequestManager().GetMutex());
        if (m_bReleased)
            return;
        m_bReleased = 1;
        GetCURLRequestManager().QueueRelease(this);
    }
    // The reference goes back on the caller's thread, outside the mutex, so that a caller whose
    // release is the last one joins the worker (which deletes this request before it ends)
    // before it goes on. Given back by the destructor, on the worker, the last reference let the
    // worker end with nobody to join it: a program that then forked (SDL's message box runs
    // zenity) had a finished, unjoined thread.
    GetCURLRequestManager().Release();
}

void CWebRequest::DetachHandle()
{
    AUTO_LOCK(GetCURLRequestManager().GetMutex());
    GetCURLRequestManager().RemoveActiveWebSocket(this);
    if (m_pEasy) {
        GetCURLRequestManager().RemoveHandle(m_pEasy);
        curl_easy_cleanup(m_pEasy);
        m_pEasy = nullptr;
    }
}

void CWebRequest::CallCompletion()
{
    if (m_fnCompletion && !m_bReleased)
        m_fnCompletion(this);
}

bool CWebRequest::Start(const char *pszURL, const char *pszPostData, WebRequestCompletion_t fnCompletion)
{
    AUTO_LOCK(GetCURLRequestManager().GetMutex());
    if (GetState() != k_EWebRequestIdle) {
        LogMessage("Tried to start a web request more than once\n");
        return false;
    }
    if (pszURL == nullptr)
        pszURL = "";
    CURL *pEasy = curl_easy_init();
    if (!pEasy) {
        LogMessage("Couldn't create curl handle\n");
        return false;
    }
    bool bWebSocket = strncmp(pszURL, "wss://", 6) == 0;

    curl_easy_setopt(pEasy, CURLOPT_PRIVATE, this);
    if (bWebSocket) {
        // libcurl connects TCP and TLS for us; the upgrade and the frames are ours.
        CUtlString strTransportURL("https://%s", pszURL + 6);
        curl_easy_setopt(pEasy, CURLOPT_URL, strTransportURL.Get());
        curl_easy_setopt(pEasy, CURLOPT_CONNECT_ONLY, 1L);
        CURLU *pURL = curl_url();
        char *pszHost = nullptr, *pszPort = nullptr, *pszPath = nullptr, *pszQuery = nullptr;
        if (pURL && curl_url_set(pURL, CURLUPART_URL, strTransportURL.Get(), 0) == CURLUE_OK) {
            curl_url_get(pURL, CURLUPART_HOST, &pszHost, 0);
            curl_url_get(pURL, CURLUPART_PORT, &pszPort, CURLU_NO_DEFAULT_PORT);
            curl_url_get(pURL, CURLUPART_PATH, &pszPath, 0);
            curl_url_get(pURL, CURLUPART_QUERY, &pszQuery, 0);
        }
        m_strHostHeader.Set(pszHost ? pszHost : "");
        if (pszPort)
            m_strHostHeader = CUtlString("%s:%s", m_strHostHeader.Get(), pszPort);
        m_strPath = CUtlString("%s%s%s", (pszPath && pszPath[0]) ? pszPath : "/", pszQuery ? "?" : "",
                               pszQuery ? pszQuery : "");
        curl_free(pszHost);
        curl_free(pszPort);
        curl_free(pszPath);
        curl_free(pszQuery);
        curl_url_cleanup(pURL);
    } else {
        curl_easy_setopt(pEasy, CURLOPT_URL, pszURL);
    }
    if (pszPostData && pszPostData[0])
        curl_easy_setopt(pEasy, CURLOPT_POSTFIELDS, pszPostData);
    curl_easy_setopt(pEasy, CURLOPT_HEADERFUNCTION, &CWebRequest::HeaderCallback);
    curl_easy_setopt(pEasy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &CWebRequest::BodyCallback);
    curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(pEasy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pEasy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(pEasy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(pEasy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(pEasy, CURLOPT_SSL_CTX_FUNCTION, &CWebRequest::SSLContextCallback);
#if LIBCURL_VERSION_NUM >= 0x075700
    // libcurl otherwise keeps the first connection's certificate store for a day and gives it
    // to every later connection in place of the one this request's callback filled: the trust
    // of the first request would hold for all, whatever the CA file settings say now.
    curl_easy_setopt(pEasy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
    curl_easy_setopt(pEasy, CURLOPT_SSL_CTX_DATA, this);
    CUtlString strProxy;
    if (GetCURLRequestManager().BGetProxyForURL(pszURL, &strProxy))
        curl_easy_setopt(pEasy, CURLOPT_PROXY, strProxy.Get());
    {
        AUTO_LOCK(g_SettingsMutex);
        curl_easy_setopt(pEasy, CURLOPT_NOPROXY, g_strNoProxyHost.Get());
    }

    m_strURL.Set(pszURL);
    m_pEasy = pEasy;
    m_fnCompletion = std::move(fnCompletion);
    m_bWebSocket = bWebSocket;
    SetState(bWebSocket ? k_EWebRequestWebSocketConnecting : k_EWebRequestRunning);
    if (!GetCURLRequestManager().AddHandle(pEasy)) {
        curl_easy_cleanup(pEasy);
        m_pEasy = nullptr;
        SetState(k_EWebRequestIdle);
        return false;
    }
    return true;
}

void CWebRequest::AddHeaderLine(const char *pData, size_t cubData)
{
    char *pszLine = new char[cubData + 1];
    memcpy(pszLine, pData, cubData);
    pszLine[cubData] = '\0';
    m_vecResponseHeaders.AddToTail(pszLine);
}

size_t CWebRequest::HeaderCallback(char *pData, size_t cubSize, size_t cubCount, void *pvRequest)
{
    CWebRequest *pRequest = static_cast<CWebRequest *>(pvRequest);
    size_t cubTotal = cubSize * cubCount;
    pRequest->AddHeaderLine(pData, cubTotal);
    return cubTotal;
}

size_t CWebRequest::BodyCallback(char *pData, size_t cubSize, size_t cubCount, void *pvRequest)
{
    CWebRequest *pRequest = static_cast<CWebRequest *>(pvRequest);
    size_t cubTotal = cubSize * cubCount;
    if (cubTotal == 0)
        return 0;
    // Larger than the caller takes (or than a buffer can hold): libcurl ends the transfer with a
    // write error, so a huge answer is never held in memory.
    if ((uint64)pRequest->m_bufResponseBody.TellPut() + cubTotal > pRequest->m_cubMaxResponseBody)
        return 0;
    pRequest->m_bufResponseBody.Put(pData, (int)cubTotal);
    return cubTotal;
}

CURLcode CWebRequest::SSLContextCallback(CURL *, void *pSSLContext, void *)
{
    SSL_CTX *pContext = static_cast<SSL_CTX *>(pSSLContext);
    X509_STORE *pStore = SSL_CTX_get_cert_store(pContext);
    CURLcode eResult = CURLE_OK;
    ERR_clear_error();

    int iBlock = 0;
    for (const char *p = strstr(g_szBuiltInCABundle, k_szCertificateBegin); p;
         p = strstr(p + sizeof(k_szCertificateBegin) - 1, k_szCertificateBegin), ++iBlock) {
        bool bOK = false;
        BIO *pBIO = BIO_new_mem_buf(p, (int)strlen(p));
        X509 *pCert = pBIO ? PEM_read_bio_X509(pBIO, nullptr, nullptr, nullptr) : nullptr;
        if (pStore && pCert) {
            if (X509_STORE_add_cert(pStore, pCert) == 1) {
                bOK = true;
            } else {
                unsigned long nErr = ERR_peek_last_error();
                if (ERR_GET_LIB(nErr) == ERR_LIB_X509 && ERR_GET_REASON(nErr) == X509_R_CERT_ALREADY_IN_HASH_TABLE) {
                    ERR_clear_error();
                    bOK = true;
                }
            }
        }
        if (!bOK) {
            LogMessage("error adding certificate %d\n", iBlock);
            unsigned long nErr = ERR_get_error();
            if (nErr != 0) {
                char szError[256];
                ERR_error_string_n(nErr, szError, sizeof(szError));
                LogMessage("%s\n", szError);
            }
            eResult = CURLE_ABORTED_BY_CALLBACK;
        }
        X509_free(pCert);
        BIO_free(pBIO);
    }

    CUtlString rgstrExtra[2];
    {
        AUTO_LOCK(g_SettingsMutex);
        rgstrExtra[0] = g_strExtraCAFile;
        rgstrExtra[1] = g_strConfigCAFile;
    }
    for (const CUtlString &strExtra : rgstrExtra) {
        if (pStore && strExtra.Get()[0] && X509_STORE_load_file(pStore, strExtra.Get()) != 1) {
            LogMessage("error adding certificates of %s\n", strExtra.Get());
            eResult = CURLE_ABORTED_BY_CALLBACK;
        }
    }
    ERR_clear_error();
    return eResult;
}

void CWebRequest::OnComplete(CURLcode eResult, long nHTTPCode)
{
    if (m_bWebSocket && m_eStage == k_EStageTransport && eResult == CURLE_OK) {
        BeginWebSocketHandshake();
        return;
    }
    DetachHandle();
    SetState(k_EWebRequestDone);
    if (eResult != CURLE_OK && !(m_bWebSocket && eResult == CURLE_RECV_ERROR)) {
        m_sFailureReason = eResult == CURLE_HTTP_RETURNED_ERROR && nHTTPCode > 0
                               ? "HTTP status " + std::to_string(nHTTPCode)
                               : std::string(curl_easy_strerror(eResult));
        (m_bFailureReportedByCaller ? LogDetail : LogMessage)("Web request %s failed, CURL error %s (%d), HTTP error code "
                                                              "%ld\n",
                                                              URLForLog(m_strURL.Get()).Get(), curl_easy_strerror(eResult),
                                                              (int)eResult, nHTTPCode);
        SetState(k_EWebRequestFailed);
    }
    CallCompletion();
}
