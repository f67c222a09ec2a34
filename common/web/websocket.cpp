// The websocket layer of CWebRequest (RFC 6455 client) on a TLS connection that libcurl opened
// in connect-only mode: the upgrade request and its answer, masked frames out, frames in with
// fragmentation, ping/pong and the closing handshake.
//
// The connection is reported open only after a "101" answer that names the websocket upgrade
// and carries the Sec-WebSocket-Accept value that belongs to our key.

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <strings.h>

#include "common/web/webrequest_internal.h"
#include "kbase/dbg.h"

namespace {

const char k_szWebSocketGUID[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// The upgrade answer (status line and headers) may not exceed this.
const int k_cubMaxHandshakeAnswer = 16 * 1024;
// Largest whole message we accept from a peer.
const uint64 k_cubMaxMessage = 64ull * 1024 * 1024;

enum
{
    k_ubOpContinuation = 0x0,
    k_ubOpText = 0x1,
    k_ubOpBinary = 0x2,
    k_ubOpClose = 0x8,
    k_ubOpPing = 0x9,
    k_ubOpPong = 0xA,
};

CUtlString Base64(const uint8 *pub, int cub)
{
    char szOut[128];
    if (cub > 90)
        return CUtlString();
    EVP_EncodeBlock((unsigned char *)szOut, pub, cub);
    return CUtlString("%s", szOut);
}

// Trims blanks at both ends of [p, pEnd).
void Trim(const char *&p, const char *&pEnd)
{
    while (p < pEnd && (*p == ' ' || *p == '\t'))
        ++p;
    while (pEnd > p && (pEnd[-1] == ' ' || pEnd[-1] == '\t'))
        --pEnd;
}

// True when the comma-separated header value holds the token (any case).
bool BHeaderHasToken(const char *p, const char *pEnd, const char *pszToken)
{
    size_t cchToken = strlen(pszToken);
    while (p < pEnd) {
        const char *pComma = (const char *)memchr(p, ',', pEnd - p);
        const char *pItemEnd = pComma ? pComma : pEnd;
        const char *pItem = p;
        Trim(pItem, pItemEnd);
        if ((size_t)(pItemEnd - pItem) == cchToken && strncasecmp(pItem, pszToken, cchToken) == 0)
            return true;
        p = pComma ? pComma + 1 : pEnd;
    }
    return false;
}

} // namespace

CUtlString CWebRequest::WebSocketAcceptForKey(const char *pszKey)
{
    CUtlString strInput("%s%s", pszKey, k_szWebSocketGUID);
    uint8 rgubDigest[EVP_MAX_MD_SIZE];
    unsigned int cubDigest = 0;
    if (EVP_Digest(strInput.Get(), strlen(strInput.Get()), rgubDigest, &cubDigest, EVP_sha1(), nullptr) != 1)
        return CUtlString();
    return Base64(rgubDigest, (int)cubDigest);
}

curl_socket_t CWebRequest::GetWebSocketSocket() const
{
    curl_socket_t hSocket = CURL_SOCKET_BAD;
    if (m_pEasy)
        curl_easy_getinfo(m_pEasy, CURLINFO_ACTIVESOCKET, &hSocket);
    return hSocket;
}

void CWebRequest::BeginWebSocketHandshake()
{
    uint8 rgubKey[16];
    if (RAND_bytes(rgubKey, sizeof(rgubKey)) != 1) {
        FinishWebSocket(CURLE_FAILED_INIT, 0);
        return;
    }
    m_strWebSocketKey = Base64(rgubKey, sizeof(rgubKey));
    CUtlString strRequest("GET %s HTTP/1.1\r\n"
                          "Host: %s\r\n"
                          "Upgrade: websocket\r\n"
                          "Connection: Upgrade\r\n"
                          "Sec-WebSocket-Key: %s\r\n"
                          "Sec-WebSocket-Version: 13\r\n"
                          "\r\n",
                          m_strPath.Get(), m_strHostHeader.Get(), m_strWebSocketKey.Get());
    m_vecWebSocketOut.AddMultipleToTail((int)strlen(strRequest.Get()), (const uint8 *)strRequest.Get());
    m_eStage = k_EStageHandshake;
    GetCURLRequestManager().AddActiveWebSocket(this);
    PumpWebSocket();
}

void CWebRequest::FinishWebSocket(CURLcode eResult, long nHTTPCode)
{
    m_eStage = k_EStageClosing;
    OnComplete(eResult, nHTTPCode);
}

CURLcode CWebRequest::FlushWebSocketOutput()
{
    while (m_vecWebSocketOut.Count() > 0 && m_pEasy) {
        size_t cubSent = 0;
        CURLcode eCode = curl_easy_send(m_pEasy, m_vecWebSocketOut.Base(), m_vecWebSocketOut.Count(), &cubSent);
        if (eCode == CURLE_AGAIN)
            return CURLE_OK;
        if (eCode != CURLE_OK)
            return eCode;
        m_vecWebSocketOut.RemoveMultiple(0, (int)cubSent);
    }
    return CURLE_OK;
}

bool CWebRequest::BFlushWebSocketOutput()
{
    CURLcode eCode = FlushWebSocketOutput();
    if (eCode == CURLE_OK)
        return true;
    FinishWebSocket(eCode, 101);
    return false;
}

bool CWebRequest::BReadWebSocketInput()
{
    uint8 rgubChunk[16384];
    for (;;) {
        if (!m_pEasy)
            return false;
        size_t cubRead = 0;
        CURLcode eCode = curl_easy_recv(m_pEasy, rgubChunk, sizeof(rgubChunk), &cubRead);
        if (eCode == CURLE_AGAIN)
            return true;
        if (eCode == CURLE_OK && cubRead == 0) {
            // The peer closed the connection.
            FinishWebSocket(CURLE_RECV_ERROR, m_eStage == k_EStageHandshake ? 0 : 101);
            return false;
        }
        if (eCode != CURLE_OK) {
            FinishWebSocket(eCode, m_eStage == k_EStageHandshake ? 0 : 101);
            return false;
        }
        if (!BProcessReceived(rgubChunk, cubRead))
            return false;
    }
}

bool CWebRequest::BProcessReceived(const uint8 *pubData, size_t cubData)
{
    m_vecWebSocketIn.AddMultipleToTail((int)cubData, pubData);
    if (m_eStage == k_EStageHandshake) {
        if (!BProcessHandshakeAnswer())
            return false;
    }
    if (m_eStage == k_EStageOpen) {
        if (!BProcessFrames())
            return false;
    }
    return !m_bReleased;
}

void CWebRequest::BeginWebSocketForTesting(const char *pszKey, WebRequestCompletion_t fnCompletion)
{
    AUTO_LOCK(GetCURLRequestManager().GetMutex());
    m_bWebSocket = true;
    m_strURL = "wss://127.0.0.1/";
    m_fnCompletion = std::move(fnCompletion);
    m_strWebSocketKey = pszKey;
    m_eStage = k_EStageHandshake;
    SetState(k_EWebRequestWebSocketConnecting);
}

bool CWebRequest::FeedWebSocketForTesting(const void *pData, uint32 cubData)
{
    AUTO_LOCK(GetCURLRequestManager().GetMutex());
    if (m_eStage != k_EStageHandshake && m_eStage != k_EStageOpen)
        return false;
    // Bytes arrive in chunks of at most the size the transport reads at once.
    const uint8 *pub = (const uint8 *)pData;
    while (cubData > 0) {
        uint32 cubChunk = cubData < 16384 ? cubData : 16384;
        if (!BProcessReceived(pub, cubChunk))
            return false;
        pub += cubChunk;
        cubData -= cubChunk;
    }
    return true;
}

void CWebRequest::PumpWebSocket()
{
    if (m_bReleased || !m_pEasy || m_eStage == k_EStageTransport)
        return;
    if (!BFlushWebSocketOutput())
        return;
    if (!BReadWebSocketInput())
        return;
    BFlushWebSocketOutput();
}

bool CWebRequest::BProcessHandshakeAnswer()
{
    const char *pBase = (const char *)m_vecWebSocketIn.Base();
    int cubIn = m_vecWebSocketIn.Count();
    // The search goes on where the last one stopped, so an answer that arrives a byte at a
    // time costs one pass over it, not one pass per byte.
    const char *pEnd = nullptr;
    int i = m_cubHandshakeSearched;
    for (; i + 3 < cubIn; ++i) {
        if (memcmp(pBase + i, "\r\n\r\n", 4) == 0) {
            pEnd = pBase + i + 4;
            break;
        }
    }
    m_cubHandshakeSearched = i;
    if (!pEnd) {
        if (cubIn > k_cubMaxHandshakeAnswer) {
            FinishWebSocket(CURLE_WEIRD_SERVER_REPLY, 0);
            return false;
        }
        return true; // wait for more
    }

    long nStatus = 0;
    bool bUpgrade = false, bConnection = false, bAccept = false;
    CUtlString strExpectedAccept = WebSocketAcceptForKey(m_strWebSocketKey.Get());
    bool bFirst = true;
    for (const char *pLine = pBase; pLine < pEnd;) {
        const char *pLineEnd = (const char *)memchr(pLine, '\n', pEnd - pLine);
        pLineEnd = pLineEnd ? pLineEnd + 1 : pEnd;
        AddHeaderLine(pLine, pLineEnd - pLine);
        const char *pContentEnd = pLineEnd;
        while (pContentEnd > pLine && (pContentEnd[-1] == '\n' || pContentEnd[-1] == '\r'))
            --pContentEnd;
        if (bFirst) {
            bFirst = false;
            // "HTTP/1.1 101 Switching Protocols"
            if (pContentEnd - pLine >= 12 && strncmp(pLine, "HTTP/1.1 ", 9) == 0) {
                for (const char *p = pLine + 9; p < pLine + 12; ++p) {
                    if (*p < '0' || *p > '9') {
                        nStatus = 0;
                        break;
                    }
                    nStatus = nStatus * 10 + (*p - '0');
                }
            }
        } else {
            const char *pColon = (const char *)memchr(pLine, ':', pContentEnd - pLine);
            if (pColon) {
                const char *pName = pLine, *pNameEnd = pColon;
                const char *pValue = pColon + 1, *pValueEnd = pContentEnd;
                Trim(pName, pNameEnd);
                Trim(pValue, pValueEnd);
                size_t cchName = pNameEnd - pName;
                auto BNameIs = [&](const char *psz) {
                    return cchName == strlen(psz) && strncasecmp(pName, psz, cchName) == 0;
                };
                if (BNameIs("Upgrade"))
                    bUpgrade = BHeaderHasToken(pValue, pValueEnd, "websocket");
                else if (BNameIs("Connection"))
                    bConnection = BHeaderHasToken(pValue, pValueEnd, "upgrade");
                else if (BNameIs("Sec-WebSocket-Accept"))
                    bAccept = strExpectedAccept.Get()[0] &&
                              (size_t)(pValueEnd - pValue) == strlen(strExpectedAccept.Get()) &&
                              memcmp(pValue, strExpectedAccept.Get(), pValueEnd - pValue) == 0;
            }
        }
        pLine = pLineEnd;
    }
    m_vecWebSocketIn.RemoveMultiple(0, (int)(pEnd - pBase));

    if (nStatus != 101) {
        FinishWebSocket(CURLE_HTTP_RETURNED_ERROR, nStatus);
        return false;
    }
    if (!bUpgrade || !bConnection || !bAccept) {
        FinishWebSocket(CURLE_WEIRD_SERVER_REPLY, nStatus);
        return false;
    }
    m_eStage = k_EStageOpen;
    SetState(k_EWebRequestWebSocketOpen);
    CallCompletion();
    return !m_bReleased;
}

void CWebRequest::QueueFrame(uint8 ubOpcode, const void *pPayload, uint64 cubPayload)
{
    uint8 rgubHeader[14];
    int cubHeader = 0;
    rgubHeader[cubHeader++] = (uint8)(0x80 | ubOpcode);
    if (cubPayload < 126) {
        rgubHeader[cubHeader++] = (uint8)(0x80 | cubPayload);
    } else if (cubPayload <= 0xFFFF) {
        rgubHeader[cubHeader++] = 0x80 | 126;
        rgubHeader[cubHeader++] = (uint8)(cubPayload >> 8);
        rgubHeader[cubHeader++] = (uint8)cubPayload;
    } else {
        rgubHeader[cubHeader++] = 0x80 | 127;
        for (int i = 7; i >= 0; --i)
            rgubHeader[cubHeader++] = (uint8)(cubPayload >> (8 * i));
    }
    uint8 rgubMask[4];
    if (RAND_bytes(rgubMask, sizeof(rgubMask)) != 1)
        memset(rgubMask, 0x5A, sizeof(rgubMask));
    memcpy(rgubHeader + cubHeader, rgubMask, 4);
    cubHeader += 4;

    m_vecWebSocketOut.AddMultipleToTail(cubHeader, rgubHeader);
    int iStart = m_vecWebSocketOut.AddMultipleToTail((int)cubPayload, (const uint8 *)pPayload);
    uint8 *pubOut = m_vecWebSocketOut.Base() + iStart;
    for (uint64 i = 0; i < cubPayload; ++i)
        pubOut[i] ^= rgubMask[i & 3];
}

bool CWebRequest::BProcessFrames()
{
    for (;;) {
        const uint8 *pub = m_vecWebSocketIn.Base();
        uint64 cubIn = (uint64)m_vecWebSocketIn.Count();
        if (cubIn < 2)
            return true;
        bool bFin = (pub[0] & 0x80) != 0;
        uint8 ubOpcode = pub[0] & 0x0F;
        bool bMasked = (pub[1] & 0x80) != 0;
        uint64 cubPayload = pub[1] & 0x7F;
        uint64 cubHeader = 2;
        if (cubPayload == 126) {
            if (cubIn < 4)
                return true;
            cubPayload = ((uint64)pub[2] << 8) | pub[3];
            cubHeader = 4;
        } else if (cubPayload == 127) {
            if (cubIn < 10)
                return true;
            cubPayload = 0;
            for (int i = 0; i < 8; ++i)
                cubPayload = (cubPayload << 8) | pub[2 + i];
            cubHeader = 10;
        }

        // Frames a server must not send: reserved bits (no extension was agreed), masked
        // frames, a 64-bit length with its top bit set, unknown opcodes, fragmented or long
        // control frames, stray continuations.
        bool bControl = (ubOpcode & 0x08) != 0;
        bool bProtocolError = (pub[0] & 0x70) != 0 || bMasked || (cubPayload >> 63) != 0 ||
                              (ubOpcode > k_ubOpBinary && ubOpcode < k_ubOpClose) || ubOpcode > k_ubOpPong ||
                              (bControl && (!bFin || cubPayload > 125)) ||
                              (ubOpcode == k_ubOpContinuation && !m_bMessageInProgress) ||
                              ((ubOpcode == k_ubOpText || ubOpcode == k_ubOpBinary) && m_bMessageInProgress);
        if (bProtocolError) {
            static const uint8 k_rgubProtocolError[2] = {0x03, 0xEA}; // 1002
            QueueFrame(k_ubOpClose, k_rgubProtocolError, sizeof(k_rgubProtocolError));
            BFlushWebSocketOutput();
            FinishWebSocket(CURLE_WEIRD_SERVER_REPLY, 101);
            return false;
        }
        // Compared so that no length can wrap the sum around.
        if (!bControl && cubPayload > k_cubMaxMessage - (uint64)m_vecMessage.Count()) {
            static const uint8 k_rgubTooBig[2] = {0x03, 0xF1}; // 1009
            QueueFrame(k_ubOpClose, k_rgubTooBig, sizeof(k_rgubTooBig));
            BFlushWebSocketOutput();
            FinishWebSocket(CURLE_FILESIZE_EXCEEDED, 101);
            return false;
        }
        if (cubIn < cubHeader + cubPayload)
            return true; // the rest of the frame has not arrived yet
        const uint8 *pubPayload = pub + cubHeader;

        if (bControl) {
            if (ubOpcode == k_ubOpPing) {
                QueueFrame(k_ubOpPong, pubPayload, cubPayload);
            } else if (ubOpcode == k_ubOpClose) {
                if (!m_bCloseSent) {
                    m_bCloseSent = true;
                    QueueFrame(k_ubOpClose, pubPayload, cubPayload >= 2 ? 2 : 0);
                    BFlushWebSocketOutput();
                }
                m_vecWebSocketIn.RemoveAll();
                FinishWebSocket(CURLE_OK, 101);
                return false;
            }
            m_vecWebSocketIn.RemoveMultiple(0, (int)(cubHeader + cubPayload));
            continue;
        }

        if (ubOpcode != k_ubOpContinuation) {
            m_ubMessageOpcode = ubOpcode;
            m_bMessageInProgress = true;
        }
        m_vecMessage.AddMultipleToTail((int)cubPayload, pubPayload);
        m_vecWebSocketIn.RemoveMultiple(0, (int)(cubHeader + cubPayload));
        if (bFin) {
            m_bMessageInProgress = false;
            m_bufResponseBody.Clear();
            m_bufResponseBody.Put(m_vecMessage.Base(), m_vecMessage.Count());
            m_vecMessage.RemoveAll();
            CallCompletion();
            m_bufResponseBody.Clear();
            if (m_bReleased || m_eStage != k_EStageOpen)
                return false;
        }
    }
}

uint32 CWebRequest::Send(const void *pData, uint32 cubData)
{
    AUTO_LOCK(GetCURLRequestManager().GetMutex());
    if (GetState() != k_EWebRequestWebSocketOpen || m_eStage != k_EStageOpen || m_bReleased)
        return 0;
    if ((pData == nullptr && cubData != 0) || cubData > k_cubMaxMessage)
        return 0;
    QueueFrame(k_ubOpBinary, pData, cubData);
    // Errors end the connection on the worker thread, which sees them on its next pass.
    CURLcode eCode = FlushWebSocketOutput();
    if (eCode != CURLE_OK) {
        LogMessage("Web request send failed, CURL error code %d\n", (int)eCode);
        return 0;
    }
    return cubData;
}
