// The libcurl request behind IWebRequest, and its websocket layer.
#pragma once

#include "common/web/webrequest.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlstring.h"

class CWebRequest : public IWebRequest
{
public:
    CWebRequest();
    ~CWebRequest() override;

    // IWebRequest's functions, with the failures written there.
    void Release() override;
    bool Start(const char *pszURL, const char *pszPostData, WebRequestCompletion_t fnCompletion) override;
    // As IWebRequest::GetState. Other threads may poll the state, so it is read and written
    // atomically.
    EWebRequestState GetState() override { return (EWebRequestState)__atomic_load_n(&m_eState, __ATOMIC_ACQUIRE); }
    // As IWebRequest's: empty when nothing was received.
    const CUtlVector<char *> &GetResponseHeaders() override { return m_vecResponseHeaders; }
    CUtlBuffer &GetResponseBody() override { return m_bufResponseBody; } // as IWebRequest's: empty when nothing came
    void SetMaxResponseBodySize(uint32 cubMax) override { m_cubMaxResponseBody = cubMax < 0x7FFFFFFF ? cubMax : 0x7FFFFFFF; }
    void SetFailureReportedByCaller() override { m_bFailureReportedByCaller = true; }
    // As IWebRequest's: empty until the request failed.
    std::string GetFailureReason() override { return m_sFailureReason; }
    // As IWebRequest::Send: 0 when the message is not taken.
    uint32 Send(const void *pData, uint32 cubData) override;

    // A finished libcurl transfer (worker thread, mutex held).
    void OnComplete(CURLcode eResult, long nHTTPCode);
    // Websocket: moves bytes in both directions; worker thread, mutex held.
    void PumpWebSocket();
    // The transport's socket while there is one, otherwise CURL_SOCKET_BAD.
    curl_socket_t GetWebSocketSocket() const;
    bool BWantsWrite() const { return m_vecWebSocketOut.Count() > 0; } // false when nothing waits to be sent

    // libcurl's callbacks: the bytes taken (the body callback takes 0, which ends the transfer
    // with a write error, for a body past the maximum size); the TLS context callback fails with
    // an error code when a certificate of the bundle or the CA files does not load.
    static size_t HeaderCallback(char *pData, size_t cubSize, size_t cubCount, void *pvRequest);
    static size_t BodyCallback(char *pData, size_t cubSize, size_t cubCount, void *pvRequest);
    static CURLcode SSLContextCallback(CURL *pEasy, void *pSSLContext, void *pvRequest);

    // Text of the Sec-WebSocket-Accept answer for a key (base64 of SHA-1 of key + GUID); never
    // fails.
    static CUtlString WebSocketAcceptForKey(const char *pszKey);

    // Test and fuzz seam: a websocket without a transport that is fed bytes as if the server had
    // sent them. Begin puts it in the upgrade-answer stage for the given key (the answer must
    // carry that key's accept value); Feed parses the bytes as received ones, in transport-sized
    // chunks, and returns false once the connection has ended. The frames the client answers
    // with (pong, close) stay in the output queue.
    void BeginWebSocketForTesting(const char *pszKey, WebRequestCompletion_t fnCompletion);
    // As the comment above: false once the connection has ended (or had before the call).
    bool FeedWebSocketForTesting(const void *pData, uint32 cubData);
    const CUtlVector<uint8> &GetWebSocketOutputForTesting() const { return m_vecWebSocketOut; }

private:
    void SetState(EWebRequestState eState) { __atomic_store_n(&m_eState, eState, __ATOMIC_RELEASE); }
    void CallCompletion();
    void DetachHandle();
    void AddHeaderLine(const char *pData, size_t cubData);

    // Websocket stages after libcurl connected the TLS transport.
    void BeginWebSocketHandshake();
    // Sends what the transport takes now; CURLE_OK also when it would block (the rest waits),
    // libcurl's error code when the send fails.
    CURLcode FlushWebSocketOutput();
    // As FlushWebSocketOutput; false after a failure, which ends the connection (completion called).
    bool BFlushWebSocketOutput();
    // Reads and parses what the transport holds; false once the connection ended (closed by the
    // peer, a receive error, or a protocol fault found while parsing).
    bool BReadWebSocketInput();
    // Appends received bytes and parses what they complete; false once the connection ended (or a
    // completion released the request).
    bool BProcessReceived(const uint8 *pubData, size_t cubData);
    // The upgrade answer: true while it is incomplete or once it was accepted; false when it is
    // refused (a wrong status, accept value or upgrade header, or over 16 KiB): the connection ends.
    bool BProcessHandshakeAnswer();
    // Every complete frame; false once the connection ended (a close, a protocol fault, a
    // message over 64 MiB).
    bool BProcessFrames();
    void QueueFrame(uint8 ubOpcode, const void *pPayload, uint64 cubPayload);
    void FinishWebSocket(CURLcode eResult, long nHTTPCode);

    EWebRequestState m_eState;
    int32 m_bReleased;
    CURL *m_pEasy;
    CUtlString m_strURL;
    bool m_bWebSocket;
    CUtlVector<char *> m_vecResponseHeaders;
    CUtlBuffer m_bufResponseBody;
    uint32 m_cubMaxResponseBody = 0x7FFFFFFF;
    bool m_bFailureReportedByCaller = false;
    std::string m_sFailureReason;
    WebRequestCompletion_t m_fnCompletion;

    // Websocket state.
    enum EWebSocketStage
    {
        k_EStageTransport,  // libcurl is connecting TCP + TLS
        k_EStageHandshake,  // upgrade request sent, waiting for the answer
        k_EStageOpen,       // frames flow
        k_EStageClosing,    // close sent or received
    };
    EWebSocketStage m_eStage;
    CUtlString m_strWebSocketKey;
    CUtlString m_strHostHeader;
    CUtlString m_strPath;
    CUtlVector<uint8> m_vecWebSocketIn;   // received bytes not yet parsed
    int m_cubHandshakeSearched = 0;       // leading bytes of m_vecWebSocketIn known to hold no blank line
    CUtlVector<uint8> m_vecWebSocketOut;  // frames not yet sent
    CUtlVector<uint8> m_vecMessage;       // fragments of the message being received
    bool m_bMessageInProgress;
    uint8 m_ubMessageOpcode;
    bool m_bCloseSent;
};
