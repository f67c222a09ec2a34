// The receive path as one pipeline: video payloads are decrypted in the decryption stage before
// the session hands them to a decoder, also when they arrived before their channel was started
// and are replayed through the connection's delivery.
#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "streaming/common/videopayload.h"
#include "tests/streaming/client/session/sessionfixture.h"

namespace
{
// A video data payload as the host sends it: the 7-byte video header, then the frame bytes,
// AES-CBC under the session key with the video IV when bEncrypted.
std::string VideoPayload(uint16 nSequence, uint8 nFlags, const std::string &sData, bool bEncrypted)
{
    std::string sOut(k_cubVideoHeader, '\0');
    sOut[0] = (char)(nSequence & 0xFF);
    sOut[1] = (char)(nSequence >> 8);
    sOut[k_nVideoHeaderFlagsOffset] = (char)(nFlags | (bEncrypted ? k_nVideoFlagEncrypted : 0));
    if (!bEncrypted)
        return sOut + sData;
    std::vector<uint8> vecCipher(sData.size() + 32);
    uint32 cubCipher = (uint32)vecCipher.size();
    EXPECT_TRUE(CCrypto::AESCBCEncryptWithIVNoPrefix((const uint8 *)sData.data(), (uint32)sData.size(),
                                                     k_rgubVideoPayloadIV, 16, vecCipher.data(), &cubCipher,
                                                     (const uint8 *)k_sKey.data(), (uint32)k_sKey.size()));
    return sOut + std::string((const char *)vecCipher.data(), cubCipher);
}

class ReceivePipelineRegressions : public SessionTest
{
protected:
    void StartVideo(int eCodec)
    {
        CStartVideoDataMsg video;
        video.set_channel(4);
        video.set_width(64);
        video.set_height(32);
        video.set_codec((EStreamVideoCodec)eCodec);
        m_Host.Send(k_EStreamControlStartVideoData, video);
        ASSERT_TRUE(Pump([&] { return CFakeDecoder::Find(true) != nullptr && m_Client.GetVideoChannel() == 4; }));
    }
};

// Held video data used to be replayed by a second call of the session's packet entry, which skips
// the decryption stage: encrypted payloads that came before the start would reach the decoder
// still encrypted. Replayed through the connection's delivery, they are opened like the rest.
TEST_F(ReceivePipelineRegressions, VideoHeldBeforeItsStartIsDecryptedWhenReplayed)
{
    SetAVCodecSupportForTesting(k_EStreamVideoCodecH264, 1);
    StartStreaming();
    const std::string sFirst = "first frame bytes", sSecond(100, 'x'), sThird = "after the start";
    m_Host.SendData(4, 10, VideoPayload(0, k_nVideoFlagSyncPoint, sFirst, true));
    m_Host.SendData(4, 11, VideoPayload(1, k_nVideoFlagFrameEnd, sSecond, true));
    ASSERT_TRUE(Pump([&] { return m_Client.GetPendingDataPacketCount() == 2; }));
    StartVideo(k_EStreamVideoCodecH264);
    CFakeDecoder *pVideo = CFakeDecoder::Find(true);
    ASSERT_TRUE(Pump([&] { return pVideo->m_vecPackets.size() == 2; }));
    m_Host.SendData(4, 12, VideoPayload(2, k_nVideoFlagFrameEnd, sThird, true));
    // Bytes flagged encrypted that are no ciphertext under the key: marked, so that the decoder
    // counts a loss; a payload not flagged is left as it came.
    m_Host.SendData(4, 13, VideoPayload(3, k_nVideoFlagFrameEnd | k_nVideoFlagEncrypted, std::string(32, '\x33'), false));
    m_Host.SendData(4, 14, VideoPayload(4, k_nVideoFlagFrameEnd, sThird, false));
    ASSERT_TRUE(Pump([&] { return pVideo->m_vecPackets.size() == 5; }));
    EXPECT_EQ(pVideo->m_vecPackets, (std::vector<uint16>{10, 11, 12, 13, 14}));
    const std::vector<std::string> vecExpected = {VideoPayload(0, k_nVideoFlagSyncPoint | k_nVideoFlagEncrypted, sFirst, false),
                                                  VideoPayload(1, k_nVideoFlagFrameEnd | k_nVideoFlagEncrypted, sSecond, false),
                                                  VideoPayload(2, k_nVideoFlagFrameEnd | k_nVideoFlagEncrypted, sThird, false)};
    for (size_t i = 0; i < vecExpected.size(); ++i) {
        EXPECT_EQ(pVideo->m_vecReceivedPayload[i], k_EStreamReceivedPayloadDecrypted) << i;
        EXPECT_EQ(pVideo->m_vecPayloads[i], vecExpected[i]) << i;
    }
    EXPECT_EQ(pVideo->m_vecReceivedPayload[3], k_EStreamReceivedPayloadUndecryptable);
    EXPECT_EQ(pVideo->m_vecReceivedPayload[4], k_EStreamReceivedPayloadAsReceived);
    EXPECT_EQ(pVideo->m_vecPayloads[4], VideoPayload(4, k_nVideoFlagFrameEnd, sThird, false));
    SetAVCodecSupportForTesting(k_EStreamVideoCodecH264, -1);
}

// Raw pictures carry no video header: their bytes are never taken for an encrypted video payload,
// even when the byte where that header keeps its flags has the encryption bit set.
TEST_F(ReceivePipelineRegressions, RawPicturesAreNotOpenedAsVideoPayloads)
{
    StartStreaming();
    StartVideo(k_EStreamVideoCodecRaw);
    CFakeDecoder *pVideo = CFakeDecoder::Find(true);
    const std::string sPicture = std::string("\x02\x08\xFF", 3) + std::string(61, '\x20');
    m_Host.SendData(4, 20, sPicture);
    ASSERT_TRUE(Pump([&] { return pVideo->m_vecPackets.size() == 1; }));
    EXPECT_EQ(pVideo->m_vecPayloads[0], sPicture);
    EXPECT_EQ(pVideo->m_vecReceivedPayload[0], k_EStreamReceivedPayloadAsReceived);
}
} // namespace
