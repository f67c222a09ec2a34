// CStreamDecoderRawAudio and CStreamDecoderRawVideo: samples as v / 32768, pictures shown from
// the received packet, and pictures that do not fit their payload reported corrupt through the
// real session client.
#include <gtest/gtest.h>

#include "streaming/client/decode/audiodecoderfactory.h"
#include "streaming/client/decode/rawaudiodecoder.h"
#include "streaming/client/decode/rawvideodecoder.h"
#include "tests/streaming/client/decode/decodetestutil.h"
#include "tests/streaming/client/session/sessionfixture.h"

namespace
{
TEST(RawAudioDecoder, SamplesBecomeFloatsOfOneIn32768AndAnOddByteIsIgnored)
{
    CStreamClient client;
    CFramePlayer player(&client);
    CStreamDecoderRawAudio decoder(&client, &player);
    CAudioFormat format;
    format.set_format(k_EAudioFormat16BitLittleEndian);
    format.set_frequency(48000);
    format.set_channels(2);
    decoder.SetThreaded(false);
    decoder.Start(format.SerializeAsString());
    EXPECT_EQ(player.m_vecCalls, (std::vector<std::string>{"SetAudioFormat 2 48000 2"}));

    struct Case_t
    {
        std::vector<uint8> m_vecPayload;
        std::vector<float> m_vecSamples;
    } rgCases[] = {
        {{0x01, 0x00, 0x00, 0x80, 0x7f}, {1.0f / 32768, -1.0f}},
        {{0xff, 0x7f, 0xff, 0xff, 0x00, 0x00, 0x00, 0xc0}, {32767.0f / 32768, -1.0f / 32768, 0.0f, -0.5f}},
        {{0x42}, {}},
        {{}, {}},
    };
    uint16 nID = 100;
    for (const Case_t &c : rgCases) {
        player.m_vecAudio.clear();
        decoder.AddPacket(MakeDataFrame(3, nID, c.m_vecPayload));
        ASSERT_EQ(player.AudioCount(), 1u);
        KeptAudioFrame_t f = player.Audio()[0];
        EXPECT_EQ(f.m_nID, nID);
        EXPECT_EQ(f.m_unTimestamp, 0x10000u + nID);
        EXPECT_EQ(f.m_nChannels, 2);
        EXPECT_TRUE(f.m_bAligned);
        EXPECT_EQ(f.m_vecSamples, c.m_vecSamples);
        ++nID;
    }
    decoder.Stop();
}

// A raw picture payload: length byte, CVideoFormat, then the planes (given or patterned).
std::string RawPicture(uint32 unWidth, uint32 unHeight, int64 cubPicture, int nLengthOverride = -1)
{
    CVideoFormat format;
    format.set_format(k_EVideoFormatYV12);
    format.set_width(unWidth);
    format.set_height(unHeight);
    std::string sFormat = format.SerializeAsString();
    std::string s(1, (char)(nLengthOverride >= 0 ? nLengthOverride : (int)sFormat.size()));
    s += sFormat;
    for (int64 i = 0; i < cubPicture; ++i)
        s += (char)(i * 7 + 3);
    return s;
}

class RawVideoSessionTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        SetStreamDecoderFactory(&CreateAudioOrRawVideoDecoder);
        delete m_pPlayer;
        m_pFramePlayer = new CFramePlayer(&m_Client);
        m_pPlayer = m_pFramePlayer;
        StartStreaming();
        CStartVideoDataMsg video;
        video.set_channel(4);
        video.set_codec(k_EStreamVideoCodecRaw);
        m_Host.Send(k_EStreamControlStartVideoData, video);
        ASSERT_TRUE(Pump([&] { return m_Client.GetVideoChannel() == 4; }));
    }
    // Sends one picture packet and runs the client until it is decoded or marked.
    void SendPicture(uint16 nID, const std::string &sPayload)
    {
        ASSERT_TRUE(m_Host.SendData(4, nID, sPayload));
        ASSERT_TRUE(Pump([&] {
            CFrameEventTimes times;
            return m_Client.GetFrameEventTimes(k_EStreamingVideoData, nID, &times) &&
                   (m_pFramePlayer->VideoCount() > 0 || times.m_eResult != k_EStreamFrameResultPending);
        }));
    }
    int32 Result(uint16 nID)
    {
        CFrameEventTimes times;
        return m_Client.GetFrameEventTimes(k_EStreamingVideoData, nID, &times) ? times.m_eResult : -1;
    }
    CFramePlayer *m_pFramePlayer = nullptr;
};

TEST_F(RawVideoSessionTest, PictureIsShownFromTheReceivedPacket)
{
    const int nW = 6, nH = 4;
    std::string sPayload = RawPicture(nW, nH, nW * nH + 2 * (nW / 2) * (nH / 2));
    SendPicture(7, sPayload);
    std::vector<IVideoFrame *> vec = m_pFramePlayer->TakeVideo();
    ASSERT_EQ(vec.size(), 1u);
    CVideoFrame *pFrame = static_cast<CVideoFrame *>(vec[0]);
    EXPECT_EQ(pFrame->GetFrameID(), 7);
    EXPECT_EQ(pFrame->m_eFormat, k_EVideoFormatYV12);
    EXPECT_EQ(pFrame->m_nWidth, nW);
    EXPECT_EQ(pFrame->m_nHeight, nH);
    EXPECT_EQ(pFrame->GetYPitch(), nW);
    EXPECT_EQ(pFrame->GetUPitch(), nW / 2);
    EXPECT_EQ(pFrame->GetVPitch(), nW / 2);
    size_t iPicture = sPayload.size() - (size_t)(nW * nH + 2 * (nW / 2) * (nH / 2));
    const uint8 *pExpected = (const uint8 *)sPayload.data() + iPicture;
    EXPECT_EQ(memcmp(pFrame->GetYPlane(), pExpected, nW * nH), 0);
    EXPECT_EQ(memcmp(pFrame->GetVPlane(), pExpected + nW * nH, 6), 0);
    EXPECT_EQ(memcmp(pFrame->GetUPlane(), pExpected + nW * nH + 6, 6), 0);
    // No copy: the planes lie inside the packet that came off the wire.
    const uint8 *pPacket = pFrame->GetPacket()->GetData();
    EXPECT_GE(pFrame->GetYPlane(), pPacket);
    EXPECT_LE(pFrame->GetUPlane() + 6, pPacket + pFrame->GetPacket()->GetSize());
    EXPECT_TRUE(m_pFramePlayer->BPlayerCalledPrefix("SetVideoFormat " + std::to_string(k_EVideoFormatYV12) + " 6 4"));
    pFrame->Release();
    EXPECT_EQ(Result(7), k_EStreamFrameResultPending) << "the player reports what it shows";
}

TEST_F(RawVideoSessionTest, PicturesThatDoNotFitTheirPayloadAreCorrupt)
{
    struct Case_t
    {
        const char *m_pszName;
        std::string m_sPayload;
    } rgCases[] = {
        {"one byte short", RawPicture(6, 4, 6 * 4 + 12 - 1)},
        {"length beyond the payload", RawPicture(6, 4, 0, 200)},
        {"zero width", RawPicture(0, 4, 64)},
        {"width x height wraps 32 bits", RawPicture(65536, 65536, 64)},
        {"size beyond an int", RawPicture(0x80000000u, 1, 64)},
        {"empty payload", std::string()},
    };
    uint16 nID = 20;
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        SendPicture(nID, c.m_sPayload);
        EXPECT_EQ(Result(nID), k_EStreamFrameResultDroppedDecodeCorrupt);
        EXPECT_EQ(m_pFramePlayer->VideoCount(), 0u);
        ++nID;
    }
}

TEST(RawVideoPictureBytes, SizeIsComputedIn64Bits)
{
    EXPECT_EQ(RawVideoPictureBytes(320, 180), 320 * 180 + 2 * 160 * 90);
    EXPECT_EQ(RawVideoPictureBytes(5, 3), 15 + 2 * 2 * 1);
    EXPECT_EQ(RawVideoPictureBytes(65536, 65536), 65536ll * 65536 + 2 * 32768ll * 32768);
    EXPECT_EQ(RawVideoPictureBytes(0, 10), -1);
    EXPECT_EQ(RawVideoPictureBytes(0x80000000u, 2), -1);
}
}
