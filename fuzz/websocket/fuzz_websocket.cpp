// Feeds a websocket what a server might send: the upgrade answer, then frames (fragments,
// control frames between fragments, 7/16/64-bit lengths, masks, close codes), in chunks of a
// size the input picks, through the seam that takes bytes as if received.
//
// Input: byte 0 bit 0 set = a correct "101" answer for the fixed key goes first (the rest is
// frames), clear = the rest is the answer too; byte 1 = chunk size - 1; then the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/web/webrequest_internal.h"
#include "kutil/utlbuffer.h"

namespace {
// The key of RFC 6455's example, and the accept value that belongs to it.
const char k_szKey[] = "dGhlIHNhbXBsZSBub25jZQ==";
const char k_szAnswer[] = "HTTP/1.1 101 Switching Protocols\r\n"
                          "Upgrade: websocket\r\n"
                          "Connection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"
                          "\r\n";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    // The worker stays up across inputs instead of starting with every request.
    static bool s_bStarted = (CCURLRequestManager::GlobalAddRef(), true);
    (void)s_bStarted;

    const bool bGoodAnswer = (data[0] & 1) != 0;
    const size_t cubChunk = size_t(data[1]) + 1;
    data += 2;
    size -= 2;

    CWebRequest *pRequest = new CWebRequest;
    pRequest->BeginWebSocketForTesting(k_szKey, [&](IWebRequest *p) {
        // A whole message never exceeds the limit.
        if (p->GetResponseBody().TellPut() > 64 * 1024 * 1024)
            abort();
    });
    bool bLive = true;
    if (bGoodAnswer)
        bLive = pRequest->FeedWebSocketForTesting(k_szAnswer, sizeof(k_szAnswer) - 1);
    for (size_t i = 0; bLive && i < size; i += cubChunk) {
        size_t n = size - i < cubChunk ? size - i : cubChunk;
        bLive = pRequest->FeedWebSocketForTesting(data + i, (uint32_t)n);
    }
    // What the client queued in answer is whole client frames: masked, length in range.
    const CUtlVector<uint8> &out = pRequest->GetWebSocketOutputForTesting();
    for (int i = 0; i < out.Count();) {
        if (out.Count() - i < 6 || !(out[i + 1] & 0x80))
            abort();
        int cub = out[i + 1] & 0x7F, cubHeader = 6;
        if (cub == 126) {
            if (out.Count() - i < 8)
                abort();
            cub = (out[i + 2] << 8) | out[i + 3];
            cubHeader = 8;
        } else if (cub == 127) {
            abort(); // answers to a server are control frames of at most 125 bytes
        }
        if (out.Count() - i < cubHeader + cub)
            abort();
        i += cubHeader + cub;
    }
    delete pRequest;
    return 0;
}
