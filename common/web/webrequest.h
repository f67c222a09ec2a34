// Web requests: HTTPS GET/POST and websockets, run by libcurl's multi interface on one
// process-wide worker thread.
//
// A request is created with CreateWebRequest, started once with Start, and given up with Release
// (it is deleted later on the worker thread). Its completion function runs on the worker thread
// while the worker's mutex is held: an HTTP request calls it once at the end (done or failed); a
// websocket calls it once when the connection is open, once per whole received message (the
// message is the response body during that call), and once at the end. A completion must be
// short and hand its result to its own thread; it may start and release requests, including its
// own.
#pragma once

#include <string>

#include <functional>

#include <curl/curl.h>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"

class CUtlBuffer;

enum EWebRequestState
{
    k_EWebRequestIdle = 0,
    k_EWebRequestRunning = 1,
    k_EWebRequestWebSocketConnecting = 2,
    k_EWebRequestWebSocketOpen = 3,
    k_EWebRequestDone = 4,
    k_EWebRequestFailed = 5,
};

class IWebRequest;
typedef std::function<void(IWebRequest *)> WebRequestCompletion_t;

class IWebRequest
{
public:
    // Gives the request up: no completion runs after it returns, and the worker deletes it.
    // Its hold on the worker goes at once: when it was the last one (see CCURLRequestManager),
    // the call returns after the worker thread ended and was joined, except on the worker
    // itself (a completion), which cannot join itself.
    virtual void Release() = 0;
    // pszPostData non-empty makes the request a POST; a "wss://" URL opens a websocket (a null
    // URL counts as ""). False, with a log line and the request still idle, when it was started
    // before ("Tried to start a web request more than once"), libcurl cannot make a handle, or the
    // worker does not take it ("Couldn't add curl handle: CODE"); the completion is not called
    // then. A failure of the transfer itself comes later, through the completion and the state
    // k_EWebRequestFailed.
    virtual bool Start(const char *pszURL, const char *pszPostData, WebRequestCompletion_t fnCompletion) = 0;
    // Any thread; k_EWebRequestFailed once the transfer or the connection ended in an error.
    virtual EWebRequestState GetState() = 0;
    // Every received header line (status lines and the blank lines that end header blocks too);
    // empty when nothing was received. Read it in the completion (the worker writes it).
    virtual const CUtlVector<char *> &GetResponseHeaders() = 0;
    // The body received so far (a websocket: the message during its completion call); empty when
    // nothing was received. Read it in the completion.
    virtual CUtlBuffer &GetResponseBody() = 0;
    // Websocket only: sends one binary message; returns the bytes accepted. 0 when the socket is
    // not open or was released, for null data or a message over 64 MiB, and when the send fails
    // ("Web request send failed, CURL error code N" logged; the connection ends on the worker).
    virtual uint32 Send(const void *pData, uint32 cubData) = 0;
    // Before Start: a response body longer than this ends the transfer with an error instead of
    // being held in memory whole (the default is the largest buffer, 2 GiB - 1).
    virtual void SetMaxResponseBodySize(uint32 cubMax) { (void)cubMax; }
    // Before Start: a failed transfer's line goes only to the detail log (the log file, not the
    // terminal), for a caller that says in a line of its own why it failed (GetFailureReason).
    virtual void SetFailureReportedByCaller() {}
    // Once the request failed: "HTTP status N" for an answer with an error status, else
    // libcurl's text for the error ("Couldn't connect to server"); empty while it has not failed.
    // Read it in the completion or after it ran.
    virtual std::string GetFailureReason() { return std::string(); }

protected:
    virtual ~IWebRequest() {}
};

// A new idle request; never null (an exhausted heap ends the process).
IWebRequest *CreateWebRequest();

class CWebRequest;

// The process-wide worker: one object, made on first use. Its thread runs from the first
// reference to the last; every request holds one from its creation to its Release. Owners that
// create requests with CreateWebRequest keep the worker running across them with
// GlobalAddRef / GlobalRelease.
class CCURLRequestManager
{
public:
    class CCURLRequestThread : public KelvoThreadTools::CThread
    {
    public:
        explicit CCURLRequestThread(CCURLRequestManager *pManager) : m_pManager(pManager) {}
        // The worker loop until the last reference goes; 0, never a failure code.
        int Run() override;

    private:
        CCURLRequestManager *m_pManager;
    };

    CCURLRequestManager();
    ~CCURLRequestManager();

    static void GlobalAddRef();
    static void GlobalRelease();

    // The first reference starts the worker (a failure of libcurl's set-up is logged, and no
    // worker runs until a later first reference).
    void AddRef();
    // The last reference ends the worker; given back on any thread but the worker's, the call
    // returns after the thread was joined. On the worker (a completion) the thread ends on its
    // own and the next first reference or the exit joins it.
    void Release();
    // Hands the transfer to the worker. False, logged as "Couldn't add curl handle: CODE", when
    // the worker runs no multi handle (no reference is held) or libcurl refuses it.
    bool AddHandle(CURL *pEasy);
    void RemoveHandle(CURL *pEasy);
    void QueueRelease(CWebRequest *pRequest);
    // Never supplies a proxy in this program: always false, pProxyOut untouched.
    bool BGetProxyForURL(const char *pszURL, CUtlString *pProxyOut);

    CThreadMutex &GetMutex() { return m_Mutex; }
    // Websockets whose transport is connected: the loop moves their bytes.
    void AddActiveWebSocket(CWebRequest *pRequest);
    void RemoveActiveWebSocket(CWebRequest *pRequest);
    // Never fails; 0 while the worker is stopped.
    int GetReferenceCountForTesting() const { return __atomic_load_n(&m_nRefCount, __ATOMIC_SEQ_CST); }
    // Whether no worker thread is left to join: never started, or ended and joined.
    bool BWorkerJoinedForTesting() const { return m_Thread.GetThreadHandle() == 0; }
    // Whether the caller is the worker thread; false on every other thread.
    bool BIsWorkerThread();

    void RunLoop();

private:
    // Deletes the requests given up so far; runs on the worker with the mutex held.
    void DeleteReleasedRequests();

    int32 m_nRefCount;
    CURLM *m_pMulti;
    CThreadMutex m_Mutex;
    CUtlVector<CWebRequest *> m_vecReleasedRequests;
    CCURLRequestThread m_Thread;
    CUtlVector<CWebRequest *> m_vecActiveWebSockets;
};

// The process-wide worker; never fails.
CCURLRequestManager &GetCURLRequestManager();

// Settings of the web requests.
// One extra PEM file of trusted certificates, added to every TLS context next to the built-in
// bundle (nullptr or "" for none). Used to trust a test server's own certificate.
void SetWebRequestExtraCAFile(const char *pszPath);
// One more such file, for the relay network configuration's host when it has a certificate
// authority of its own (nullptr or "" for none); both files are added when both are set.
void SetWebRequestConfigCAFile(const char *pszPath);
// The host name given to libcurl's no-proxy list (the local development server); "" for none.
void SetWebRequestNoProxyHost(const char *pszHost);
// Number of certificates in the built-in bundle (for diagnostics and tests); never fails.
int GetBuiltInCACertificateCount();
