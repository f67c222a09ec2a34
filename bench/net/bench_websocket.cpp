// The websocket client's reading of a server's upgrade answer that arrives in small pieces: a
// 16 KB header block (the most the client accepts) fed a byte, or 64 bytes, at a time through
// the seam that takes bytes as if received; items_per_second is answers.
#include <benchmark/benchmark.h>

#include <string>

#include "common/web/webrequest_internal.h"

namespace {

const char k_szKey[] = "dGhlIHNhbXBsZSBub25jZQ==";

// An answer of cbTotal bytes: status line, padding headers, the upgrade headers, blank line.
std::string Answer(size_t cbTotal)
{
    std::string s = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n";
    while (s.size() + 4 + 64 < cbTotal)
        s += "X-Pad: " + std::string(55, 'p') + "\r\n";
    return s + "\r\n";
}

void BM_WebSocketAnswerInPieces(benchmark::State &state)
{
    static bool s_bStarted = (CCURLRequestManager::GlobalAddRef(), true);
    (void)s_bStarted;
    const std::string strAnswer = Answer(16 * 1024 - 64);
    const size_t cbPiece = size_t(state.range(0));
    for (auto _ : state) {
        CWebRequest *pRequest = new CWebRequest;
        pRequest->BeginWebSocketForTesting(k_szKey, [](IWebRequest *) {});
        bool bLive = true;
        for (size_t i = 0; bLive && i < strAnswer.size(); i += cbPiece) {
            const size_t n = strAnswer.size() - i < cbPiece ? strAnswer.size() - i : cbPiece;
            bLive = pRequest->FeedWebSocketForTesting(strAnswer.data() + i, uint32(n));
        }
        if (pRequest->GetState() != k_EWebRequestWebSocketOpen)
            state.SkipWithError("the answer did not open the websocket");
        delete pRequest;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WebSocketAnswerInPieces)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
