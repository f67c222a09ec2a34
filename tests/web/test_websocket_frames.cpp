// The websocket layer's reading of what a server sends, through the seam that feeds bytes as if
// received: messages delivered whole, control frames between fragments answered, and frames a
// server must not send ending the connection with the right close code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/web/webrequest_internal.h"
#include "kutil/utlbuffer.h"

namespace {

const char k_szKey[] = "dGhlIHNhbXBsZSBub25jZQ==";
const std::string k_sAnswer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

std::string Frame(uint8 ubFirst, const std::string &sPayload)
{
    std::string s(1, (char)ubFirst);
    if (sPayload.size() < 126) {
        s += (char)sPayload.size();
    } else {
        s += (char)126;
        s += (char)(sPayload.size() >> 8);
        s += (char)sPayload.size();
    }
    return s + sPayload;
}

std::string Len64(uint8 ubFirst, uint64 cub)
{
    std::string s{(char)ubFirst, (char)127};
    for (int i = 7; i >= 0; --i)
        s += (char)(cub >> (8 * i));
    return s;
}

// A request fed an answer and frames; what it delivered and what it sent back.
struct Fed_t
{
    bool bLive;
    std::vector<std::string> vecMessages;
    EWebRequestState eFinal;
    std::vector<std::pair<uint8, std::string>> vecSent; // opcode, unmasked payload
};

Fed_t Feed(const std::string &sAnswer, const std::string &sFrames)
{
    Fed_t fed;
    CWebRequest *pRequest = new CWebRequest;
    pRequest->BeginWebSocketForTesting(k_szKey, [&](IWebRequest *p) {
        CUtlBuffer &body = p->GetResponseBody();
        if (p->GetState() == k_EWebRequestWebSocketOpen && body.TellPut() > 0)
            fed.vecMessages.emplace_back((const char *)body.Base(), body.TellPut());
    });
    fed.bLive = pRequest->FeedWebSocketForTesting(sAnswer.data(), (uint32)sAnswer.size()) &&
                pRequest->FeedWebSocketForTesting(sFrames.data(), (uint32)sFrames.size());
    fed.eFinal = pRequest->GetState();
    const CUtlVector<uint8> &out = pRequest->GetWebSocketOutputForTesting();
    for (int i = 0; i + 6 <= out.Count();) {
        int cub = out[i + 1] & 0x7F;
        std::string s;
        for (int j = 0; j < cub && i + 6 + j < out.Count(); ++j)
            s += (char)(out[i + 6 + j] ^ out[i + 2 + (j & 3)]);
        fed.vecSent.emplace_back(out[i] & 0x0F, s);
        i += 6 + cub;
    }
    delete pRequest;
    return fed;
}

const std::string k_sClose1002("\x03\xEA", 2), k_sClose1009("\x03\xF1", 2);

TEST(WebSocketFrames, ServerFramesTable)
{
    struct Case_t
    {
        const char *pszName;
        std::string sFrames;
        std::vector<std::string> vecMessages;
        bool bLive;
        std::vector<std::pair<uint8, std::string>> vecSent;
    };
    const std::string sLong(300, 'L');
    const Case_t rgCases[] = {
        {"whole text", Frame(0x81, "hello"), {"hello"}, true, {}},
        {"fragments with a ping inside", Frame(0x01, "hel") + Frame(0x89, "p") + Frame(0x80, "lo"), {"hello"}, true, {{0xA, "p"}}},
        {"16-bit length", Frame(0x82, sLong), {sLong}, true, {}},
        {"64-bit length", Len64(0x82, 3) + "xyz", {"xyz"}, true, {}},
        {"close echoes the code", Frame(0x88, "\x03\xE8" "bye"), {}, false, {{0x8, "\x03\xE8"}}},
        {"masked frame", std::string("\x81\x82\x01\x02\x03\x04" "ab", 8), {}, false, {{0x8, k_sClose1002}}},
        {"reserved bit", Frame(0xC1, "x"), {}, false, {{0x8, k_sClose1002}}},
        {"stray continuation", Frame(0x80, "x"), {}, false, {{0x8, k_sClose1002}}},
        {"fragmented ping", Frame(0x09, "p"), {}, false, {{0x8, k_sClose1002}}},
        {"ping of 126 bytes", Frame(0x89, std::string(126, 'p')), {}, false, {{0x8, k_sClose1002}}},
        {"message over the limit", Len64(0x82, 64ull * 1024 * 1024 + 1), {}, false, {{0x8, k_sClose1009}}},
    };
    for (const Case_t &c : rgCases) {
        Fed_t fed = Feed(k_sAnswer, c.sFrames);
        EXPECT_EQ(fed.vecMessages, c.vecMessages) << c.pszName;
        EXPECT_EQ(fed.bLive, c.bLive) << c.pszName;
        EXPECT_EQ(fed.vecSent, c.vecSent) << c.pszName;
    }
}

TEST(WebSocketFrames, UpgradeAnswerMustNameTheUpgradeAndOurAccept)
{
    EXPECT_TRUE(Feed(k_sAnswer, "").bLive);
    const std::string rgBad[] = {
        "HTTP/1.1 200 OK\r\n\r\n",
        "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n",
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n\r\n",
        "HTTP/1.1 101 x\r\nUpgrade: websocket\r\n" + std::string(17000, 'y'),
    };
    for (const std::string &s : rgBad) {
        Fed_t fed = Feed(s, "");
        EXPECT_FALSE(fed.bLive) << s.substr(0, 40);
        EXPECT_EQ(fed.eFinal, k_EWebRequestFailed) << s.substr(0, 40);
    }
}

} // namespace

// A 64-bit frame length near 2^64 wrapped the size check around once part of a message was in:
// the continuation passed as small and its payload was read from bytes that never came. A
// length with its top bit set is a protocol error (close 1002) whatever came before.
TEST(WebSocketRegressions, FrameLengthThatWrapsEndsTheConnection)
{
    const std::string sFirst = Frame(0x02, "abcdefgh"); // 8 bytes of a message, not the last
    for (uint64 cub : {0xFFFFFFFFFFFFFFFBull, 0xFFFFFFFFFFFFFFF8ull, 1ull << 63}) {
        Fed_t fed = Feed(k_sAnswer, sFirst + Len64(0x80, cub) + "abcdefgh");
        EXPECT_FALSE(fed.bLive) << cub;
        EXPECT_TRUE(fed.vecMessages.empty()) << cub;
        EXPECT_EQ(fed.vecSent, (std::vector<std::pair<uint8, std::string>>{{0x8, k_sClose1002}})) << cub;
    }
}
