// Video packet reassembly: sequence checks, keyframe requests and their pace, reset marking, part
// order, the backlog watch, the format bit, encrypted payloads and the bounds on what a host can
// make the client hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "kbase/testclock.h"
#include "streaming/client/session/streamclient.h"
#include "tests/streaming/client/decode/videodecodetestutil.h"
#include "tests/streaming/client/decode/videopacketiser.h"

namespace
{
constexpr uint8 kEnd = k_nVideoFlagFrameEnd | k_nVideoFlagPartEnd;
constexpr uint8 kSync = k_nVideoFlagSyncPoint;

class Reassembly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KbaseSetTestClockNanoseconds(5000ull * 1000000000ull);
        m_Dec.SetThreaded(false);
        m_Dec.Start("");
    }
    void TearDown() override
    {
        m_Dec.Stop();
        KbaseClearTestClock();
    }
    std::vector<uint16> FrameIDs()
    {
        std::vector<uint16> v;
        for (auto &f : m_Dec.m_vecFrames)
            v.push_back(f.m_nFrameID);
        return v;
    }
    CLogCapture m_Log;
    CRecordingVideoDecoder m_Dec{nullptr, nullptr};
};

TEST_F(Reassembly, ASequenceGapDropsEverythingUntilTheNextSyncPoint)
{
    m_Dec.Feed({5, 0, kSync | kEnd, 0, 0, {1}});
    m_Dec.Feed({6, 1, kEnd, 0, 0, {2}});
    m_Dec.Drain();
    EXPECT_EQ(m_Dec.m_nKeyframeRequests, 0);
    m_Dec.Feed({8, 2, kEnd, 0, 0, {3}});
    EXPECT_TRUE(m_Log.BContains("Got video sequence 8, expected 7, sending lost data notification"));
    EXPECT_EQ(m_Dec.m_nKeyframeRequests, 1);
    m_Dec.Feed({9, 3, kEnd, 0, 0, {4}});
    m_Dec.Drain();
    EXPECT_EQ(FrameIDs(), (std::vector<uint16>{0, 1}));
    m_Dec.Feed({10, 4, kSync | kEnd, 0, 0, {5}});
    m_Dec.Drain();
    EXPECT_EQ(FrameIDs(), (std::vector<uint16>{0, 1, 4}));
    // 2 and 3 never came: the sync point marks them as dropped by the reset.
    std::vector<std::pair<uint16, EStreamFrameResult>> vecExpected = {{2, k_EStreamFrameResultDroppedReset},
                                                                      {3, k_EStreamFrameResultDroppedReset}};
    EXPECT_EQ(m_Dec.m_vecMarked, vecExpected);
}

TEST_F(Reassembly, AFirstPacketOtherThanSequenceZeroWaitsForASyncPoint)
{
    struct Case_t
    {
        uint16 m_nFirstSequence;
        int m_nRequests;             // lost-data notifications after the first packet
        std::vector<uint16> m_vecIDs; // frames decoded after the first packet and a sync point
    };
    for (const Case_t &c : {Case_t{0, 0, {0, 1, 2}}, Case_t{5, 1, {2}}, Case_t{65535, 1, {2}}}) {
        SCOPED_TRACE(c.m_nFirstSequence);
        CLogCapture log;
        CRecordingVideoDecoder dec(nullptr, nullptr);
        dec.SetThreaded(false);
        dec.Start("");
        dec.Feed({c.m_nFirstSequence, 0, kEnd, 0, 0, {1}});
        dec.Drain();
        EXPECT_EQ(dec.m_nKeyframeRequests, c.m_nRequests);
        const std::string sLine = "Got video sequence " + std::to_string(c.m_nFirstSequence) +
                                  ", expected 0, sending lost data notification";
        EXPECT_EQ(log.BContains(sLine), c.m_nRequests > 0);
        // A packet that follows but is no sync point is still not shown while waiting.
        dec.Feed({(uint16)(c.m_nFirstSequence + 1), 1, kEnd, 0, 0, {2}});
        dec.Drain();
        // The sync point ends the wait.
        dec.Feed({(uint16)(c.m_nFirstSequence + 2), 2, kSync | kEnd, 0, 0, {3}});
        dec.Drain();
        std::vector<uint16> vecIDs;
        for (auto &f : dec.m_vecFrames)
            vecIDs.push_back(f.m_nFrameID);
        EXPECT_EQ(vecIDs, c.m_vecIDs);
        dec.Stop();
    }
}

TEST_F(Reassembly, WhileWaitingTheRequestIsRepeatedAboutEveryTenthOfASecond)
{
    m_Dec.Feed({0, 0, kEnd, 0, 0, {1}});
    m_Dec.Feed({3, 1, kEnd, 0, 0, {1}});  // gap: first request at once
    ASSERT_EQ(m_Dec.m_nKeyframeRequests, 1);
    for (int i = 0; i < 10; ++i) {
        KbaseAdvanceTestClockNanoseconds(50ull * 1000000ull);
        m_Dec.Feed({(uint16)(4 + i), (uint16)(2 + i), kEnd, 0, 0, {1}});
    }
    // 0.5 s of packets 50 ms apart: one repeat per 0.1 s (strictly more than 0.1 s each time).
    EXPECT_GE(m_Dec.m_nKeyframeRequests, 1 + 3);
    EXPECT_LE(m_Dec.m_nKeyframeRequests, 1 + 5);
    EXPECT_TRUE(m_Log.BContains("Didn't get keyframe, resending lost data notification"));
}

TEST_F(Reassembly, ASyncPointMarksTheFramesSkippedSinceTheLastOne)
{
    struct Case_t
    {
        uint16 m_nLast;
        uint16 m_nSync;
        std::vector<uint16> m_vecMarked;
    };
    for (const Case_t &c : {Case_t{16, 20, {17, 18, 19}}, Case_t{65535, 2, {0, 1}}, Case_t{7, 8, {}}}) {
        CRecordingVideoDecoder dec(nullptr, nullptr);
        dec.SetThreaded(false);
        dec.Start("");
        dec.Feed({0, c.m_nLast, kSync | kEnd, 0, 0, {1}});
        dec.Drain();
        dec.m_vecMarked.clear();
        dec.Feed({1, c.m_nSync, kSync | kEnd, 0, 0, {1}});
        std::vector<uint16> vec;
        for (auto &[id, e] : dec.m_vecMarked) {
            EXPECT_EQ(e, k_EStreamFrameResultDroppedReset);
            vec.push_back(id);
        }
        EXPECT_EQ(vec, c.m_vecMarked) << "last " << c.m_nLast << " sync " << c.m_nSync;
        dec.Stop();
    }
}

TEST_F(Reassembly, PartsAssembleInPartOrder)
{
    m_Dec.Feed({0, 0, kSync, 0, 9, {0xA0}});
    m_Dec.Feed({1, 0, k_nVideoFlagPartEnd, 0, 9, {0xA1}});
    m_Dec.Feed({2, 0, 0, 20, 29, {0xC0}});
    m_Dec.Feed({3, 0, kEnd, 20, 29, {0xC1}});
    EXPECT_EQ(m_Dec.RunDecodeStep(), -1) << "waits for the missing part";
    EXPECT_TRUE(m_Dec.m_vecFrames.empty());
    m_Dec.Feed({4, 0, 0, 10, 19, {0xB0}});
    m_Dec.Feed({5, 0, k_nVideoFlagPartEnd, 10, 19, {0xB1}});
    m_Dec.Drain();
    ASSERT_EQ(m_Dec.m_vecFrames.size(), 1u);
    EXPECT_EQ(m_Dec.m_vecFrames[0].m_vecData, (std::vector<uint8>{0xA0, 0xA1, 0xB0, 0xB1, 0xC0, 0xC1}));
    EXPECT_EQ(m_Dec.m_nPiecesRead, 0) << "Read and MakeContiguous agree";
    // The next frame starts its parts at 0 again.
    m_Dec.Feed({6, 1, 0, 0, 1, {0xD0}});
    m_Dec.Feed({7, 1, kEnd, 0, 1, {0xD1}});
    m_Dec.Drain();
    ASSERT_EQ(m_Dec.m_vecFrames.size(), 2u);
    EXPECT_EQ(m_Dec.m_vecFrames[1].m_vecData, (std::vector<uint8>{0xD0, 0xD1}));
}

TEST_F(Reassembly, ABacklogOfMoreThanFifteenHundredthsOfASecondAsksForOneResync)
{
    uint32 t = 0x10000;
    // The packets are held back: their part does not start where assembly expects (0).
    m_Dec.Feed({0, 0, kSync, 1, 2, {1}, t});
    m_Dec.Feed({1, 1, 0, 1, 2, {1}, t + 0x10000 / 10});
    m_Dec.Feed({2, 2, 0, 1, 2, {1}, t + 0x10000 / 5});
    EXPECT_EQ(m_Dec.RunDecodeStep(), -1);
    EXPECT_EQ(m_Dec.m_nKeyframeRequests, 1);
    std::vector<std::string> vec = m_Log.Matching("Video overflow (");
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_NE(vec[0].find("(200.00ms queued)"), std::string::npos) << vec[0];
    EXPECT_TRUE(m_Dec.BResyncRequested());
    m_Dec.Feed({3, 3, 0, 1, 2, {1}, t + 0x10000 / 2});
    EXPECT_EQ(m_Dec.RunDecodeStep(), -1);
    EXPECT_EQ(m_Dec.m_nKeyframeRequests, 1) << "no further check until the next sync point";
    ASSERT_FALSE(m_Dec.m_vecOverflows.empty());
    EXPECT_EQ(m_Dec.m_vecOverflows[0], (std::pair<uint16, uint16>{0, 2}));
}

// A burst after a resend fills the gap: the rest of a frame, whole frames, then a keyframe reach
// the decode thread in one batch, all decoded before it runs its step. What is whole is decoded
// first, in order; only what can no longer complete is dropped by the keyframe's reset.
TEST_F(Reassembly, AKeyframeDecodesTheWholeFramesAheadOfItBeforeItsReset)
{
    struct Case_t
    {
        const char *m_pszName;
        std::vector<VideoPacket_t> m_vecBatch;  // after frame 0 (sequence 0) was decoded
        // The frames decoded with their bytes, in order, and the ids the reset dropped.
        std::vector<std::pair<uint16, std::vector<uint8>>> m_vecDecoded;
        std::vector<uint16> m_vecDropped;
    } cases[] = {
        {"frames 1 and 2 whole in two packets each, then keyframe 3",
         {{1, 1, 0, 0, 0, {0x11}},
          {2, 1, kEnd, 0, 0, {0x12}},
          {3, 2, 0, 0, 0, {0x21}},
          {4, 2, kEnd, 0, 0, {0x22}},
          {5, 3, kSync, 0, 0, {0x31}},
          {6, 3, kEnd, 0, 0, {0x32}}},
         {{0, {0x01}}, {1, {0x11, 0x12}}, {2, {0x21, 0x22}}, {3, {0x31, 0x32}}},
         {}},
        {"frame 2 lost its end for good (the sequence skips it): 1 decoded, 2 and 3 dropped",
         {{1, 1, kEnd, 0, 0, {0x11}}, {2, 2, 0, 0, 0, {0x21}}, {4, 3, kEnd, 0, 0, {0x31}}, {5, 4, kSync | kEnd, 0, 0, {0x41}}},
         {{0, {0x01}}, {1, {0x11}}, {4, {0x41}}},
         {2, 3}},
        {"frame 1 waits for a middle part that never came before the keyframe",
         {{1, 1, k_nVideoFlagPartEnd, 0, 1, {0x11}}, {2, 1, kEnd, 4, 5, {0x13}}, {3, 2, kSync | kEnd, 0, 0, {0x21}}},
         {{0, {0x01}}, {2, {0x21}}},
         {1}},
    };
    for (const Case_t &c : cases) {
        SCOPED_TRACE(c.m_pszName);
        CRecordingVideoDecoder dec(nullptr, nullptr);
        dec.SetThreaded(false);
        dec.Start("");
        dec.Feed({0, 0, kSync | kEnd, 0, 0, {0x01}});
        dec.Drain();
        for (const VideoPacket_t &p : c.m_vecBatch)
            dec.Feed(p);
        dec.Drain();
        std::vector<std::pair<uint16, std::vector<uint8>>> vecDecoded;
        for (auto &f : dec.m_vecFrames)
            vecDecoded.emplace_back(f.m_nFrameID, f.m_vecData);
        std::vector<uint16> vecDropped;
        for (auto &[id, e] : dec.m_vecMarked) {
            EXPECT_EQ(e, k_EStreamFrameResultDroppedReset) << id;
            vecDropped.push_back(id);
        }
        EXPECT_EQ(vecDecoded, c.m_vecDecoded);
        EXPECT_EQ(vecDropped, c.m_vecDropped);
        dec.Stop();
    }
}

// The backlog report (video overflow, which a host may answer with a keyframe) is for frames
// waiting, not for the packets of the one frame still arriving.
TEST_F(Reassembly, TheBacklogReportIsForTwoFramesOrMoreWaiting)
{
    m_Dec.Feed({0, 0, kSync, 0, 0, {1}});
    m_Dec.Feed({1, 0, 0, 0, 0, {2}});
    m_Dec.Feed({2, 0, 0, 0, 0, {3}});
    EXPECT_EQ(m_Dec.RunDecodeStep(), -1);
    m_Dec.Feed({3, 0, kEnd, 0, 0, {4}});
    m_Dec.Feed({4, 1, 0, 0, 0, {5}});
    m_Dec.Feed({5, 1, 0, 0, 0, {6}});
    EXPECT_EQ(m_Dec.RunDecodeStep(), 1) << "frame 0 decoded, frame 1 still arriving";
    EXPECT_TRUE(m_Dec.m_vecOverflows.empty());
    m_Dec.Feed({6, 1, kEnd, 0, 0, {7}});
    m_Dec.Feed({7, 2, kEnd, 0, 0, {8}});
    m_Dec.Feed({8, 3, 0, 0, 0, {9}});
    EXPECT_EQ(m_Dec.RunDecodeStep(), 1) << "frame 1 decoded; 2 whole and 3 begun wait";
    EXPECT_EQ(m_Dec.m_vecOverflows, (std::vector<std::pair<uint16, uint16>>{{2, 3}}));
    EXPECT_EQ(m_Dec.m_nKeyframeRequests, 0);
}

TEST_F(Reassembly, AChangeOfTheFormatBitAsksForARestart)
{
    constexpr uint8 kFmt = k_nVideoFlagFormat;
    m_Dec.Feed({0, 0, kSync | kEnd | kFmt, 0, 0, {1}});
    m_Dec.Drain();
    m_Dec.Feed({1, 1, kEnd | kFmt, 0, 0, {1}});
    m_Dec.Drain();
    EXPECT_EQ(m_Dec.m_nRestarts, 0);
    m_Dec.Feed({2, 2, kEnd, 0, 0, {1}});
    m_Dec.Drain();
    EXPECT_EQ(m_Dec.m_nRestarts, 1);
    EXPECT_EQ(FrameIDs(), (std::vector<uint16>{0, 1})) << "the frame that asked is not decoded";
}

TEST_F(Reassembly, AHeaderOnlyPacketAddsNothing)
{
    m_Dec.Feed({0, 0, kSync, 0, 0, {7}});
    m_Dec.Feed({1, 0, 0, 0, 0, {}});
    m_Dec.Feed({2, 0, kEnd, 0, 0, {8}});
    m_Dec.Drain();
    ASSERT_EQ(m_Dec.m_vecFrames.size(), 1u);
    EXPECT_EQ(m_Dec.m_vecFrames[0].m_vecData, (std::vector<uint8>{7, 8}));
    // Shorter than the video header: not a video packet at all.
    CStreamFrame f(4, k_EStreamDataPacket);
    f.SetDataHeader(1, 0);
    f.AppendPayload(3);
    m_Dec.AddPacket(f);
    EXPECT_EQ(m_Dec.GetPartialFrameCount(), 0);
}

// The receive path's decryption stage opens a video payload before the decoder queue, as the
// connection's delivery does for a packet on the video channel; then the decoder takes it.
void FeedThroughDecryption(CRecordingVideoDecoder &dec, CStreamClient &client, const VideoPacket_t &p)
{
    CStreamFrame f = MakeVideoFrame(p);
    client.GetSessionCrypto().OpenVideoPayload(f);
    dec.AddPacket(f);
}

// The stream keeps one cipher keyed per session key (the decryption stage's). On random payloads
// of random sizes, with ciphertexts that fail (bad padding, a length that is not whole blocks) in
// between and the key changed along the way, each result is byte for byte the one-shot decryption
// under the key of that moment: nothing carries over from one payload, or one key, to the next.
TEST(ReassemblyEncrypted, KeptCipherEqualsOneShotDecryptionAcrossFailuresAndKeyChanges)
{
    std::mt19937 rng(91);
    CStreamClient client;
    CStreamSessionCrypto &dec = client.GetSessionCrypto();
    std::string sKey;
    for (int i = 0; i < 600; ++i) {
        if (i % 150 == 0) {
            sKey.assign((i / 150) % 2 ? 16 : 32, 0);
            for (char &ch : sKey)
                ch = (char)rng();
            client.SetSessionKey((const uint8 *)sKey.data(), (uint32)sKey.size());
        }
        std::vector<uint8> plain(rng() % 1500);
        for (uint8 &ub : plain)
            ub = (uint8)rng();
        std::vector<uint8> cipher = EncryptVideoData(plain, sKey);
        const int nKind = (int)(rng() % 8);
        if (nKind == 0)
            cipher.back() ^= 0x5A; // the padding no longer checks (most of the time)
        if (nKind == 1 && cipher.size() > 16)
            cipher.resize(cipher.size() - 1 - rng() % 15);
        std::vector<uint8> expect(cipher.size() + 16);
        uint32 cubExpect = (uint32)cipher.size();
        const bool bExpect = !cipher.empty() &&
                             CCrypto::AESCBCDecryptWithIV(cipher.data(), (uint32)cipher.size(), k_rgubVideoPayloadIV, 16,
                                                          expect.data(), &cubExpect, (const uint8 *)sKey.data(),
                                                          (uint32)sKey.size(), true);
        std::vector<uint8> got = cipher;
        uint32 cubGot = (uint32)got.size();
        const bool bGot = dec.BDecryptVideoPayload(got.data(), (uint32)got.size(), &cubGot);
        ASSERT_EQ(bGot, bExpect) << i;
        if (bExpect) {
            ASSERT_EQ(cubGot, cubExpect) << i;
            ASSERT_EQ(cubGot, plain.size()) << i;
            ASSERT_TRUE(std::equal(plain.begin(), plain.end(), got.begin())) << i;
        }
    }
}

TEST(ReassemblyEncrypted, PayloadsComeBackExactAndAFailedDecryptionIsAGap)
{
    CStreamClient client;
    std::string sKey(32, '\x5A');
    client.SetSessionKey((const uint8 *)sKey.data(), (uint32)sKey.size());
    CRecordingVideoDecoder dec(&client, nullptr);
    dec.SetThreaded(false);
    dec.Start("");
    std::vector<uint8> a = {0, 0, 0, 1, 0x67, 1, 2, 3}, b(1000), c(16, 0xEE);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = (uint8)(i * 7);
    constexpr uint8 kEnc = k_nVideoFlagEncrypted;
    FeedThroughDecryption(dec, client, {0, 0, kSync | kEnc, 0, 0, EncryptVideoData(a, sKey)});
    FeedThroughDecryption(dec, client, {1, 0, kEnc, 0, 0, EncryptVideoData(b, sKey)});
    FeedThroughDecryption(dec, client, {2, 0, kEnd | kEnc, 0, 0, EncryptVideoData(c, sKey)});
    dec.Drain();
    ASSERT_EQ(dec.m_vecFrames.size(), 1u);
    std::vector<uint8> vecAll = a;
    vecAll.insert(vecAll.end(), b.begin(), b.end());
    vecAll.insert(vecAll.end(), c.begin(), c.end());
    EXPECT_EQ(dec.m_vecFrames[0].m_vecData, vecAll);

    // The same rule checked against openssl's own command line: AES-256-CBC, PKCS#7 padding, the
    // fixed video IV.
    std::string sPlainPath = std::string(testing::TempDir()) + "/kl_videoplain_" + std::to_string(getpid());
    {
        FILE *f = fopen(sPlainPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    }
    std::string sKeyHex, sIVHex;
    char sz[3];
    for (char ch : sKey) {
        snprintf(sz, sizeof(sz), "%02x", (uint8)ch);
        sKeyHex += sz;
    }
    for (uint8 ub : k_rgubVideoPayloadIV) {
        snprintf(sz, sizeof(sz), "%02x", ub);
        sIVHex += sz;
    }
    std::string sCipher = CommandOutput("openssl enc -aes-256-cbc -K " + sKeyHex + " -iv " + sIVHex + " -in " + sPlainPath);
    unlink(sPlainPath.c_str());
    ASSERT_EQ(sCipher.size(), (b.size() / 16 + 1) * 16);
    FeedThroughDecryption(dec, client, {3, 1, kSync | kEnd | kEnc, 0, 0, std::vector<uint8>(sCipher.begin(), sCipher.end())});
    dec.Drain();
    ASSERT_EQ(dec.m_vecFrames.size(), 2u);
    EXPECT_EQ(dec.m_vecFrames[1].m_vecData, b);

    // Ciphertext of a wrong length, and one under another key: lost data, not a short frame.
    std::vector<uint8> vecBad = EncryptVideoData(a, sKey);
    vecBad.pop_back();
    FeedThroughDecryption(dec, client, {4, 2, kEnd | kEnc, 0, 0, vecBad});
    EXPECT_EQ(dec.m_nKeyframeRequests, 1);
    EXPECT_TRUE(dec.BWaitingForKeyframe());
    FeedThroughDecryption(dec, client, {5, 3, kSync | kEnd | kEnc, 0, 0, EncryptVideoData(a, std::string(32, '\x11'))});
    EXPECT_EQ(dec.m_nKeyframeRequests, 2);
    dec.Drain();
    EXPECT_EQ(dec.m_vecFrames.size(), 2u);
    dec.Stop();
}

TEST_F(Reassembly, APeerCannotMakeTheListGrowWithoutBound)
{
    m_Dec.Feed({0, 0, kSync, 0, 0, {1}});
    // A frame that never ends, in sequence, all within a few milliseconds.
    for (int i = 1; i <= k_nMaxPartialFramePackets + 10; ++i)
        m_Dec.Feed({(uint16)i, 0, 0, 0, 0, std::vector<uint8>(8, 1)});
    EXPECT_LE(m_Dec.GetPartialFrameCount(), k_nMaxPartialFramePackets);
    EXPECT_EQ(m_Dec.m_nKeyframeRequests, 1);
    EXPECT_TRUE(m_Dec.BWaitingForKeyframe());
    EXPECT_TRUE(m_Log.BContains("Video reassembly overflow"));
}
} // namespace
