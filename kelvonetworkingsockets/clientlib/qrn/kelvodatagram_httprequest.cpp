// The relay client's HTTP request lifecycle and its binding to the program's web requests.
//
// The web layer runs completions on its worker thread with the worker's mutex held, and the
// library's threads release web requests (which takes that mutex) while holding the global lock.
// So the completion does not take the global lock: it stores the answer in the shared state under
// the state's own mutex and schedules the request's thinker; the thinker moves the answer into
// the request on the servicing thread, under the global lock, and delivers it.
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_httprequest.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/web/webrequest.h"
#include "kbase/dbg.h"

namespace KelvoNetworkingSocketsLib {

namespace {
// The think time that means "as soon as possible".
constexpr int64 k_usecThinkASAP = 1;
} // namespace

struct QRNHTTPCompletionState {
    std::mutex m_lock;
    // The request, or null once it is being deleted or was aborted. Guarded by m_lock.
    CQRNHTTPRequest_StreamingClient *m_pOwner = nullptr;
    bool m_bDone = false;
    HTTPResponse_t m_response;
};

CQRNHTTPRequest::CQRNHTTPRequest(const char *pszURL) : m_sURL(pszURL ? pszURL : "") {}

CQRNHTTPRequest::~CQRNHTTPRequest()
{
    AssertMsg(m_bCanceled || !m_fnCallback, "CHTTPRequest to %s being destructed, but we never executed the callback or canceled it",
              m_sURL.c_str());
}

void CQRNHTTPRequest::Think(int64)
{
    if (!m_bCanceled && m_fnCallback) {
        AssertMsg(m_response.m_nStatusCode >= 0, "m_response.m_nStatusCode >= 0");
        auto fn = std::move(m_fnCallback);
        m_fnCallback = nullptr;
        fn(&m_response);
    } else {
        AssertMsg(!m_bCanceled, "!m_bCanceled");
        AssertMsg(m_fnCallback != nullptr, "m_fnCallback");
    }
    delete this;
}

void CQRNHTTPRequest::QueueCallback()
{
    AssertMsg(!m_bCanceled, "!m_bCanceled");
    AssertMsg(m_fnCallback != nullptr, "m_fnCallback");
    AssertMsg(m_response.m_nStatusCode >= 0, "m_response.m_nStatusCode >= 0");
    EnsureMinThinkTime(k_usecThinkASAP);
}

void CQRNHTTPRequest::Cancel()
{
    if (m_bCanceled)
        return;
    m_bCanceled = true;
    m_fnCallback = nullptr;
    SetNextThinkTime(k_nThinkTime_Never);
    AbortRequest();
}

namespace {

// The final status line among the header lines ("HTTP/1.1 404 Not Found"): its code and text;
// 0 and "" when there is none.
void ReadFinalStatus(IWebRequest *pWeb, HTTPResponse_t &response)
{
    response.m_nStatusCode = 0;
    response.m_sStatusText.clear();
    const CUtlVector<char *> &vecLines = pWeb->GetResponseHeaders();
    for (int i = 0; i < vecLines.Count(); ++i) {
        const char *psz = vecLines[i];
        if (!psz || strncmp(psz, "HTTP/", 5) != 0)
            continue;
        const char *pSpace = strchr(psz, ' ');
        if (!pSpace)
            continue;
        char *pEnd = nullptr;
        long nCode = strtol(pSpace + 1, &pEnd, 10);
        if (nCode < 100 || nCode > 999)
            continue;
        response.m_nStatusCode = int(nCode);
        std::string strText = (*pEnd == ' ') ? pEnd + 1 : pEnd;
        while (!strText.empty() && (strText.back() == '\r' || strText.back() == '\n'))
            strText.pop_back();
        response.m_sStatusText = strText;
    }
}

// On the web-request thread: the answer of pWeb into the state, and the request woken.
void OnWebRequestDone(const std::shared_ptr<QRNHTTPCompletionState> &pState, IWebRequest *pWeb)
{
    std::lock_guard<std::mutex> lock(pState->m_lock);
    if (!pState->m_pOwner || pState->m_bDone)
        return;
    HTTPResponse_t &response = pState->m_response;
    ReadFinalStatus(pWeb, response);
    if (pWeb->GetState() == k_EWebRequestDone) {
        response.m_bufBody.Swap(pWeb->GetResponseBody());
    } else if (response.m_nStatusCode < 400) {
        // Cut off (body bound) or no answer at all: nothing usable arrived.
        response.m_nStatusCode = 0;
        response.m_sStatusText.clear();
    }
    pState->m_bDone = true;
    pState->m_pOwner->EnsureMinThinkTime(k_usecThinkASAP);
}

} // namespace

CQRNHTTPRequest_StreamingClient::CQRNHTTPRequest_StreamingClient(const char *pszURL)
    : CQRNHTTPRequest(pszURL), m_pState(std::make_shared<QRNHTTPCompletionState>())
{
    m_pState->m_pOwner = this;
}

CQRNHTTPRequest_StreamingClient::~CQRNHTTPRequest_StreamingClient()
{
    {
        std::lock_guard<std::mutex> lock(m_pState->m_lock);
        m_pState->m_pOwner = nullptr;
    }
    ReleaseWebRequest();
}

void CQRNHTTPRequest_StreamingClient::ReleaseWebRequest()
{
    if (m_pWebRequest) {
        m_pWebRequest->Release();
        m_pWebRequest = nullptr;
    }
}

bool CQRNHTTPRequest_StreamingClient::SubmitRequest()
{
    ReleaseWebRequest();
    m_pWebRequest = CreateWebRequest();
    if (!m_pWebRequest)
        return false;
    m_pWebRequest->SetMaxResponseBodySize(k_cubMaxQRNHTTPResponseBody);
    std::shared_ptr<QRNHTTPCompletionState> pState = m_pState;
    bool bStarted = m_pWebRequest->Start(m_sURL.c_str(), nullptr, [pState](IWebRequest *pWeb) { OnWebRequestDone(pState, pWeb); });
    if (!bStarted)
        ReleaseWebRequest();
    return bStarted;
}

void CQRNHTTPRequest_StreamingClient::AbortRequest()
{
    {
        std::lock_guard<std::mutex> lock(m_pState->m_lock);
        m_pState->m_pOwner = nullptr;
    }
    ReleaseWebRequest();
}

void CQRNHTTPRequest_StreamingClient::Think(int64 usecNow)
{
    {
        std::lock_guard<std::mutex> lock(m_pState->m_lock);
        if (!m_pState->m_bDone)
            return; // woken early: the answer has not arrived
        m_response.m_nStatusCode = m_pState->m_response.m_nStatusCode;
        m_response.m_sStatusText = std::move(m_pState->m_response.m_sStatusText);
        m_response.m_bufBody.Swap(m_pState->m_response.m_bufBody);
    }
    CQRNHTTPRequest::Think(usecNow);
}

} // namespace KelvoNetworkingSocketsLib
