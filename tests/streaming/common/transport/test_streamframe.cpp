// Stream frames: layout on receipt, payload and message handling, and BEncrypt/BDecrypt checked
// against openssl and python's hmac as independent implementations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/streamframe.h"
#include "transporttesthelpers.h"

namespace
{
const uint8 k_rgKey16[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

// A control frame with the given payload bytes.
void FillFrame(CStreamFrame &frame, const std::string &strPayload)
{
    uint8 *p = frame.AppendPayload((int32)strPayload.size());
    ASSERT_TRUE(strPayload.empty() || p);
    if (!strPayload.empty())
        memcpy(p, strPayload.data(), strPayload.size());
}

std::string PayloadOf(const CStreamFrame &frame)
{
    return std::string((const char *)frame.GetPayload(), (size_t)frame.GetPayloadSize());
}

// A received packet holding the bytes of a sent frame.
CStreamPacket *AsReceived(CStreamFrame &frame)
{
    CStreamPacket *p = new CStreamPacket;
    int32 n = frame.GetPacket()->GetSize();
    p->SetDataSize(n);
    memcpy(p->GetData(), frame.GetPacket()->GetData(), n);
    p->GetData()[13] = frame.GetMessageType();
    return p;
}
} // namespace

TEST(StreamFrame, EncryptedSizes)
{
    struct { int nPayload; int nEncrypted; } cases[] = {{0, 32}, {7, 32}, {8, 48}, {23, 48}, {24, 64}, {30, 64}, {1200, 1232}};
    for (auto &c : cases) {
        CStreamFrame frame(1, 80);
        FillFrame(frame, std::string(c.nPayload, 'x'));
        ASSERT_TRUE(frame.BEncrypt(5, k_rgKey16, 16));
        EXPECT_EQ(frame.GetPayloadSize(), c.nEncrypted) << c.nPayload;
    }
}

TEST(StreamFrame, EncryptMatchesOpensslAndPythonHmac)
{
    const char *pszTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    std::string strPlainPath = std::string(pszTmp) + "/kl-streamframe-plain-" + std::to_string(getpid());
    struct { uint64 nSequence; std::string strPayload; } cases[] = {
        {0, ""}, {1, "hello"}, {0x0102030405060708ull, std::string(1200, '\x5a')}, {77, std::string(8, '\0')}};
    for (auto &c : cases) {
        CStreamFrame frame(1, 80);
        FillFrame(frame, c.strPayload);
        ASSERT_TRUE(frame.BEncrypt(c.nSequence, k_rgKey16, 16));
        std::string strPlain;
        for (int i = 0; i < 8; ++i)
            strPlain += (char)(c.nSequence >> (8 * i));
        strPlain += c.strPayload;
        std::ofstream(strPlainPath, std::ios::binary) << strPlain;
        std::string strKey = ToHex(k_rgKey16, 16);
        std::string strIV = RunCommand("python3 -c 'import hmac,hashlib,sys;print(hmac.new(bytes.fromhex(sys.argv[1]),open(sys.argv[2],\"rb\").read(),hashlib.md5).hexdigest())' " +
                                       strKey + " " + strPlainPath);
        strIV = strIV.substr(0, 32);
        std::string strCipher = RunCommand("openssl enc -aes-128-cbc -K " + strKey + " -iv " + strIV + " -in " + strPlainPath + " | od -An -v -tx1 | tr -d ' \\n'");
        std::string strOurs = PayloadOf(frame);
        EXPECT_EQ(ToHex((const uint8 *)strOurs.data(), 16), strIV);
        EXPECT_EQ(ToHex((const uint8 *)strOurs.data() + 16, strOurs.size() - 16), strCipher) << c.nSequence;
    }
    remove(strPlainPath.c_str());
}

TEST(StreamFrame, RoundTripAndEveryTamperedByteFails)
{
    const std::string strPayload = "a control message of thirty b.";
    CStreamFrame frame(1, 80);
    FillFrame(frame, strPayload);
    ASSERT_TRUE(frame.BEncrypt(42, k_rgKey16, 16));
    const std::string strEncrypted = PayloadOf(frame);

    CStreamFrame good(frame);
    CStreamFrame copy;
    copy.SetPacket(AsReceived(good));
    copy.GetPacket()->Release();
    ASSERT_TRUE(copy.BDecrypt(42, k_rgKey16, 16));
    EXPECT_EQ(PayloadOf(copy), strPayload);

    CLogCapture log;
    for (size_t i = 0; i < strEncrypted.size(); ++i) {
        CStreamPacket *p = AsReceived(frame);
        CStreamFrame tampered(p);
        p->Release();
        tampered.GetPayload()[i] ^= 0x01;
        EXPECT_FALSE(tampered.BDecrypt(42, k_rgKey16, 16)) << "byte " << i;
    }
    EXPECT_EQ(log.Count("failed HMAC comparison") + log.Count("failed decryption"), (int)strEncrypted.size());
}

TEST(StreamFrame, ReplayedOrSkippedSequenceFailsWithItsLine)
{
    CStreamFrame frame(1, 80);
    FillFrame(frame, "input");
    ASSERT_TRUE(frame.BEncrypt(7, k_rgKey16, 16));
    struct { uint64 nExpected; bool bOK; const char *pszLine; } cases[] = {
        {7, true, nullptr},
        {8, false, "Received packet with expected sequence 8, dropped, actual sequence 7"},
        {6, false, "Received packet with expected sequence 6, dropped, actual sequence 7"},
    };
    for (auto &c : cases) {
        CLogCapture log;
        CStreamPacket *p = AsReceived(frame);
        CStreamFrame rx(p);
        p->Release();
        EXPECT_EQ(rx.BDecrypt(c.nExpected, k_rgKey16, 16), c.bOK);
        if (c.pszLine) {
            EXPECT_EQ(log.Count(c.pszLine), 1);
        }
    }
    // Too short, a wrong key length and a packetless frame fail cleanly.
    CLogCapture log;
    CStreamFrame empty;
    EXPECT_FALSE(empty.BDecrypt(3, k_rgKey16, 16));
    EXPECT_EQ(log.Count("Received packet with expected sequence 3 (encoded size = 0), dropped, too short."), 1);
    CStreamFrame badKey(1, 80);
    FillFrame(badKey, "x");
    EXPECT_FALSE(badKey.BEncrypt(0, k_rgKey16, 15));
}

TEST(StreamFrame, ReceivedLayout)
{
    struct { uint8 nChannel; uint8 nType; int nSize; bool bType; bool bDataHeader; int nPayload; } cases[] = {
        {3, 1, 13, false, false, 0}, {3, 1, 25, true, false, 11}, {3, 1, 26, true, true, 0},
        {3, 2, 40, true, false, 26}, {1, 1, 40, true, false, 26},  {31, 1, 30, true, true, 4},
    };
    for (auto &c : cases) {
        CStreamPacket *p = new CStreamPacket;
        p->SetDataSize(c.nSize);
        memset(p->GetData(), 0, c.nSize);
        p->SetChannel(c.nChannel);
        p->SetSendTime(0x12345);
        if (c.nSize > 13)
            p->GetData()[13] = c.nType;
        if (c.nSize >= 26) {
            StreamWriteU16(p->GetData() + 14, 0xBEEF);
            StreamWriteU32(p->GetData() + 16, 0x11223344);
            StreamWriteU16(p->GetData() + 20, 9);
            StreamWriteU32(p->GetData() + 22, 0x55667788);
        }
        CStreamFrame frame(p);
        p->Release();
        EXPECT_EQ(frame.BHasMessageType(), c.bType) << c.nSize;
        EXPECT_EQ(frame.BHasDataHeader(), c.bDataHeader) << c.nSize;
        EXPECT_EQ(frame.GetPayloadSize(), c.nPayload) << c.nSize;
        EXPECT_EQ(frame.GetSendTime(), 0x12345u);
        if (c.bDataHeader) {
            EXPECT_EQ(frame.GetSequence(), 0xBEEF);
            EXPECT_EQ(frame.GetTimestamp(), 0x11223344u);
            EXPECT_EQ(frame.GetInputMark(), 9);
            EXPECT_EQ(frame.GetInputReceiveTime(), 0x55667788u);
        }
    }
}

TEST(StreamFrame, MessagesWithAndWithoutSizePrefix)
{
    CLogMsg msg;
    msg.set_type(3);
    msg.set_message("line");
    for (bool bPrefixed : {false, true}) {
        CStreamFrame frame(2, 3);
        ASSERT_TRUE(frame.SerializeMessage(msg, bPrefixed));
        EXPECT_EQ(frame.GetPayloadSize(), (int)msg.ByteSizeLong() + (bPrefixed ? 4 : 0));
        CLogMsg back;
        ASSERT_TRUE(frame.BParseMessage(back, bPrefixed));
        EXPECT_EQ(back.message(), "line");
    }
    // A prefix larger than the bytes behind it, and a prefix expected of an empty frame.
    CLogCapture log;
    CStreamFrame frame(2, 3);
    ASSERT_TRUE(frame.SerializeMessage(msg, true));
    StreamWriteU32(frame.GetPayload(), (uint32)msg.ByteSizeLong() + 1);
    CLogMsg back;
    EXPECT_FALSE(frame.BParseMessage(back, true));
    CStreamFrame empty(2, 3);
    EXPECT_FALSE(empty.BParseMessage(back, true));
    EXPECT_EQ(log.Count("Invalid message size in "), 2);
    // A required field missing fails the parse with its line.
    CFrameEvent event;
    CStreamFrame none(2, 3);
    none.SetPayloadSize(0);
    EXPECT_FALSE(none.BParseMessage(event));
    EXPECT_EQ(log.Count("Failed to parse "), 1);
}

TEST(StreamFrame, WhichReceivedFramesAreEncryptedControlMessages)
{
    // A control packet of 13 bytes has no type byte: it is no message and must not use up a
    // receive sequence number. Handshakes and authentication travel in the clear.
    struct { uint8 nChannel; int nSize; uint8 nType; bool bEncrypted; } cases[] = {
        {1, 13, 0, false}, {1, 14, 0, true}, {1, 14, 80, true}, {1, 40, 6, false}, {1, 40, 7, false},
        {1, 40, 1, false}, {1, 40, 2, false}, {1, 40, 9, true},  {0, 40, 80, false}, {2, 40, 80, false}, {3, 40, 80, false},
    };
    for (auto &c : cases) {
        CStreamPacket *p = new CStreamPacket;
        p->SetDataSize(c.nSize);
        memset(p->GetData(), 0, c.nSize);
        p->SetChannel(c.nChannel);
        if (c.nSize > 13)
            p->GetData()[13] = c.nType;
        CStreamFrame frame(p);
        p->Release();
        EXPECT_EQ(frame.BIsEncryptedControlMessage(), c.bEncrypted) << (int)c.nChannel << " " << c.nSize << " " << (int)c.nType;
    }
}

TEST(StreamFrame, KeyedOnceEqualsHMACThenAESCBCForEveryMessageInARow)
{
    // One key object over a run of messages (its contexts carry state from one to the next)
    // gives the bytes of HMAC-MD5 over (sequence, message) as the IV and AES-CBC under it, each
    // computed on its own; a second key object, as the peer, takes them back in order.
    const uint8 k_rgKey32[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    struct { const uint8 *pKey; uint32 cubKey; } keys[] = {{k_rgKey16, 16}, {k_rgKey32, 32}};
    for (auto &k : keys) {
        CStreamFrameKey sender, receiver;
        ASSERT_TRUE(sender.BSetKey(k.pKey, k.cubKey));
        ASSERT_TRUE(receiver.BSetKey(k.pKey, k.cubKey));
        uint64 nSequence = 1000;
        for (int cub : {0, 7, 8, 9, 24, 30, 100, 1200, 1183, 0, 30}) {
            std::string strPayload;
            for (int i = 0; i < cub; ++i)
                strPayload += (char)(i * 7 + cub);
            CStreamFrame frame(1, 80);
            FillFrame(frame, strPayload);
            ASSERT_TRUE(frame.BEncrypt(nSequence, sender));

            std::string strPlain;
            for (int i = 0; i < 8; ++i)
                strPlain += (char)(nSequence >> (8 * i));
            strPlain += strPayload;
            uint8 rgubIV[16];
            ASSERT_TRUE(CCrypto::HMACMD5((const uint8 *)strPlain.data(), strPlain.size(), k.pKey, k.cubKey, rgubIV));
            std::vector<uint8> cipher(strPlain.size() + 16);
            uint32 cubCipher = (uint32)cipher.size();
            ASSERT_TRUE(CCrypto::AESCBCEncryptWithIVNoPrefix((const uint8 *)strPlain.data(), (uint32)strPlain.size(), rgubIV, 16,
                                                             cipher.data(), &cubCipher, k.pKey, k.cubKey));
            std::string strExpected = std::string((const char *)rgubIV, 16) + std::string((const char *)cipher.data(), cubCipher);
            EXPECT_EQ(ToHex((const uint8 *)PayloadOf(frame).data(), frame.GetPayloadSize()),
                      ToHex((const uint8 *)strExpected.data(), strExpected.size()))
                << k.cubKey << " " << cub;

            CStreamPacket *p = AsReceived(frame);
            CStreamFrame rx(p);
            p->Release();
            ASSERT_TRUE(rx.BDecrypt(nSequence, receiver)) << cub;
            EXPECT_EQ(PayloadOf(rx), strPayload);
            ++nSequence;
        }
        // A tampered message fails and the next one still opens.
        CStreamFrame bad(1, 80), next(1, 80);
        FillFrame(bad, "tampered");
        FillFrame(next, "next");
        ASSERT_TRUE(bad.BEncrypt(nSequence, sender));
        ASSERT_TRUE(next.BEncrypt(nSequence + 1, sender));
        CStreamPacket *pBad = AsReceived(bad), *pNext = AsReceived(next);
        CStreamFrame rxBad(pBad), rxNext(pNext);
        pBad->Release();
        pNext->Release();
        rxBad.GetPayload()[20] ^= 0x40;
        CLogCapture log;
        EXPECT_FALSE(rxBad.BDecrypt(nSequence, receiver));
        ASSERT_TRUE(rxNext.BDecrypt(nSequence + 1, receiver));
        EXPECT_EQ(PayloadOf(rxNext), "next");
    }
    // Without a key (or with a key of another length) nothing is encrypted.
    CStreamFrameKey none;
    CStreamFrame frame(1, 80);
    FillFrame(frame, "secret");
    EXPECT_FALSE(frame.BEncrypt(0, none));
    EXPECT_FALSE(none.BSetKey(k_rgKey16, 24));
}
