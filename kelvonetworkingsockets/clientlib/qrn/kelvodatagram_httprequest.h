// HTTP requests of the relay client, and the concrete request that carries them over the
// program's web requests (common/web). A request is created, given a callback, submitted, and
// delivers its answer once on the library's servicing thread (the service thread, or the thread
// inside Poll in manual poll mode), after which it deletes itself; or it is cancelled and then
// deleted by whoever cancelled it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "kutil/utlbuffer.h"

class IWebRequest;

namespace KelvoNetworkingSocketsLib {

// Answers longer than this end the transfer as failed instead of being held in memory.
constexpr uint32 k_cubMaxQRNHTTPResponseBody = 1024 * 1024;

struct HTTPResponse_t {
    // The server's final HTTP status; 0 when the transfer produced no usable answer (no
    // connection, no status line, or a transfer that failed below status 400); -1 until set.
    int m_nStatusCode = -1;
    std::string m_sStatusText;
    CUtlBuffer m_bufBody;
};

class CQRNHTTPRequest : public IThinker
{
public:
    explicit CQRNHTTPRequest(const char *pszURL);
    // A request that was neither delivered nor cancelled is reported through the assertion hook.
    ~CQRNHTTPRequest() override;

    // On the servicing thread with the global lock held: delivers m_response to the callback
    // once (unless cancelled), then deletes this request.
    void Think(int64 usecNow) override;

    // Starts the transfer. False: nothing was started and no answer will come.
    virtual bool SubmitRequest() = 0;
    // Stops the transfer; no answer arrives afterwards.
    virtual void AbortRequest() = 0;

    // Global lock held: m_response is filled; schedules delivery as soon as possible.
    void QueueCallback();
    // Global lock held: the callback will never run and the request no longer deletes itself;
    // the caller deletes it.
    void Cancel();

    std::string m_sURL;
    std::map<std::string, std::string> m_mapRequestHeaders;
    HTTPResponse_t m_response;
    bool m_bCanceled = false;
    std::function<void(HTTPResponse_t *)> m_fnCallback;
};

// The answer handed from the web-request thread to the request: shared by the request and its
// web request's completion, so a completion that runs while (or after) the request is deleted
// finds the request gone instead of touching freed memory.
struct QRNHTTPCompletionState;

class CQRNHTTPRequest_StreamingClient : public CQRNHTTPRequest
{
public:
    explicit CQRNHTTPRequest_StreamingClient(const char *pszURL);
    // Detaches the completion state first, then releases the web request.
    ~CQRNHTTPRequest_StreamingClient() override;

    // A GET of m_sURL with the web layer's own headers (the request headers are not sent) and
    // a body bound of k_cubMaxQRNHTTPResponseBody. False: the web request did not start.
    bool SubmitRequest() override;
    void AbortRequest() override;
    // Moves a finished answer into m_response, then delivers as the base does.
    void Think(int64 usecNow) override;

private:
    void ReleaseWebRequest();

    IWebRequest *m_pWebRequest = nullptr;
    std::shared_ptr<QRNHTTPCompletionState> m_pState;
};

} // namespace KelvoNetworkingSocketsLib
