// CStreamDecoderOpus: frames per packet, loss recovery by FEC and concealment, late and
// repeated packets, id wrap, the bound on concealment, channel layouts 1 to 8, checked against
// libopus called directly.
#include <gtest/gtest.h>

#include <opus/opus.h>
#include <opus/opus_multistream.h>

#include <map>

#include "streaming/client/decode/opusdecoder.h"
#include "tests/streaming/client/decode/decodetestutil.h"

namespace
{
// A voiced sound (harmonics of a wobbling 150 Hz fundamental, with a changing level): what the
// speech coder that carries FEC data is made for, and what concealment can only guess at.
void MakeVoice(int nPacket, int nChannels, int16 *pOut)
{
    for (int i = 0; i < 480; ++i) {
        double t = (nPacket * 480 + i) / 48000.0;
        double flF0 = 150.0 + 20.0 * sin(2 * M_PI * 3 * t);
        double v = 0;
        for (int h = 1; h < 8; ++h)
            v += 0.08 / h * sin(2 * M_PI * flF0 * h * t);
        v *= 0.6 + 0.4 * sin(2 * M_PI * 4 * t);
        for (int c = 0; c < nChannels; ++c)
            pOut[i * nChannels + c] = (int16)lrint(v * 32767.0);
    }
}

// Stereo VOIP packets with in-band FEC planned for 20% loss, so every packet carries FEC data.
std::vector<std::vector<uint8>> EncodeVoicePackets(int nPackets)
{
    int nError = 0;
    OpusEncoder *pEnc = opus_encoder_create(48000, 2, OPUS_APPLICATION_VOIP, &nError);
    EXPECT_EQ(nError, OPUS_OK);
    opus_encoder_ctl(pEnc, OPUS_SET_BITRATE(24000));
    opus_encoder_ctl(pEnc, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(pEnc, OPUS_SET_PACKET_LOSS_PERC(20));
    std::vector<std::vector<uint8>> vec;
    int16 rgPcm[960];
    for (int n = 0; n < nPackets; ++n) {
        MakeVoice(n, 2, rgPcm);
        std::vector<uint8> packet(1500);
        int cub = opus_encode(pEnc, rgPcm, 480, packet.data(), (opus_int32)packet.size());
        EXPECT_GT(cub, 0);
        packet.resize((size_t)std::max(cub, 0));
        vec.push_back(packet);
    }
    opus_encoder_destroy(pEnc);
    return vec;
}

double SquaredError(const std::vector<float> &a, const std::vector<float> &b)
{
    double fl = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        fl += (double)(a[i] - b[i]) * (a[i] - b[i]);
    return fl;
}

class OpusDecoderTest : public ::testing::Test
{
protected:
    void MakeDecoder(int nChannels, int nFrequency = 48000)
    {
        m_pDecoder = std::make_unique<CStreamDecoderOpus>(&m_Client, &m_Player, nFrequency, nChannels);
        // Decoded on the calling thread, so each AddPacket's frames are there when it returns.
        m_pDecoder->SetThreaded(false);
        m_pDecoder->Start("");
    }
    void TearDown() override
    {
        if (m_pDecoder)
            m_pDecoder->Stop();
    }
    void Feed(uint16 nID, const std::vector<uint8> &packet) { m_pDecoder->AddPacket(MakeDataFrame(3, nID, packet)); }
    std::vector<uint16> Ids()
    {
        std::vector<uint16> v;
        for (const KeptAudioFrame_t &f : m_Player.Audio())
            v.push_back(f.m_nID);
        return v;
    }

    CStreamClient m_Client;
    CFramePlayer m_Player{&m_Client};
    std::unique_ptr<CStreamDecoderOpus> m_pDecoder;
};

TEST_F(OpusDecoderTest, LostPacketsAreConcealedThenRebuiltFromTheNextPacketsFEC)
{
    std::vector<std::vector<uint8>> packets = EncodeVoicePackets(15);
    MakeDecoder(2);
    EXPECT_EQ(m_Player.m_vecCalls.back(), "SetAudioFormat " + std::to_string(k_EAudioFormatFloat) + " 48000 2");
    // The decoder starts at 10 (as on joining a stream); the reference decoders join there too.
    Feed(10, packets[10]);
    Feed(11, packets[11]);
    Feed(14, packets[14]);
    std::vector<KeptAudioFrame_t> frames = m_Player.Audio();
    ASSERT_EQ(Ids(), (std::vector<uint16>{10, 11, 12, 13, 14}));
    for (const KeptAudioFrame_t &f : frames) {
        EXPECT_EQ(f.Samples(), 480) << f.m_nID;
        EXPECT_EQ(f.m_nChannels, 2);
        EXPECT_TRUE(f.m_bAligned);
    }
    EXPECT_EQ(frames[2].m_unTimestamp, 0x10000u + 14) << "filled frames carry the current packet's time";
    EXPECT_EQ(frames[3].m_unTimestamp, 0x10000u + 14);

    // libopus directly: the loss-free decode of 10 to 14, and concealment alone for 12 and 13.
    const unsigned char rgMapping[2] = {0, 1};
    int nError = 0;
    OpusMSDecoder *pRef = opus_multistream_decoder_create(48000, 2, 1, 1, rgMapping, &nError);
    OpusMSDecoder *pConceal = opus_multistream_decoder_create(48000, 2, 1, 1, rgMapping, &nError);
    std::map<int, std::vector<float>> mapRef, mapConceal;
    for (int n = 10; n <= 14; ++n) {
        std::vector<float> &ref = mapRef[n];
        ref.resize(960);
        ASSERT_EQ(opus_multistream_decode_float(pRef, packets[n].data(), (opus_int32)packets[n].size(), ref.data(), 480, 0), 480);
        std::vector<float> &conceal = mapConceal[n];
        conceal.resize(960);
        bool bLost = n == 12 || n == 13;
        ASSERT_EQ(opus_multistream_decode_float(pConceal, bLost ? nullptr : packets[n].data(),
                                                bLost ? 0 : (opus_int32)packets[n].size(), conceal.data(), 480, 0),
                  480);
    }
    opus_multistream_decoder_destroy(pRef);
    opus_multistream_decoder_destroy(pConceal);

    EXPECT_EQ(frames[0].m_vecSamples, mapRef[10]);
    EXPECT_EQ(frames[1].m_vecSamples, mapRef[11]);
    EXPECT_EQ(frames[2].m_vecSamples, mapConceal[12]) << "12 is concealed";
    double flFECError = SquaredError(frames[3].m_vecSamples, mapRef[13]);
    double flConcealError = SquaredError(mapConceal[13], mapRef[13]);
    EXPECT_LT(flFECError * 2, flConcealError) << "13 comes from the FEC data in 14";
}

TEST_F(OpusDecoderTest, LateRepeatedWrappedAndFailedPackets)
{
    std::vector<std::vector<uint8>> packets = EncodeVoicePackets(6);
    struct Case_t
    {
        const char *m_pszName;
        std::vector<uint16> m_vecFed;
        std::vector<uint16> m_vecDelivered;
    } rgCases[] = {
        {"9 after 10 is late", {10, 9}, {10}},
        {"a repeat is dropped", {10, 11, 11}, {10, 11}},
        {"0 follows 65535", {65534, 65535, 0, 1}, {65534, 65535, 0, 1}},
        {"a gap across the wrap is filled", {65534, 1}, {65534, 65535, 0, 1}},
        {"ten missing are filled", {10, 21}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"eleven missing resynchronise", {10, 22, 23}, {10, 22, 23}},
        {"a jump of 32767 resynchronises", {10, 32777, 32778}, {10, 32777, 32778}},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        m_Player.m_vecAudio.clear();
        MakeDecoder(2);
        for (size_t i = 0; i < c.m_vecFed.size(); ++i)
            Feed(c.m_vecFed[i], packets[i % packets.size()]);
        EXPECT_EQ(Ids(), c.m_vecDelivered);
        for (const KeptAudioFrame_t &f : m_Player.Audio())
            EXPECT_EQ(f.Samples(), 480);
        m_pDecoder->Stop();
    }

    // A packet libopus refuses delivers nothing (never a negative size); the next one decodes.
    m_Player.m_vecAudio.clear();
    MakeDecoder(2);
    Feed(1, packets[0]);
    const std::vector<uint8> vecBad = {0x03, 0xff};  // code 3 with 63 frames of 0 bytes: invalid
    Feed(2, vecBad);
    Feed(3, packets[1]);
    EXPECT_EQ(Ids(), (std::vector<uint16>{1, 3})) << "2 failed; 3 is next after it, nothing is missing";
}

TEST_F(OpusDecoderTest, ChannelLayoutsOneToEightCarryEachChannelsOwnTone)
{
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("channels " + std::to_string(n));
        int nStreams = 0, nCoupled = 0;
        const unsigned char *pMapping = nullptr;
        ASSERT_TRUE(BGetOpusChannelLayout(n, &nStreams, &nCoupled, &pMapping));
        if (n == 6) {
            EXPECT_EQ(nStreams, 4);
            EXPECT_EQ(nCoupled, 2);
            EXPECT_EQ(std::vector<int>(pMapping, pMapping + 6), (std::vector<int>{0, 1, 4, 5, 2, 3}));
        }
        int nError = 0;
        OpusMSEncoder *pEnc = opus_multistream_encoder_create(48000, n, nStreams, nCoupled, pMapping,
                                                              OPUS_APPLICATION_AUDIO, &nError);
        ASSERT_EQ(nError, OPUS_OK);
        opus_multistream_encoder_ctl(pEnc, OPUS_SET_BITRATE(64000 * n));
        m_Player.m_vecAudio.clear();
        MakeDecoder(n);
        auto Hz = [](int c) { return 300.0 + 170.0 * c; };
        std::vector<int16> pcm((size_t)480 * n);
        for (int p = 0; p < 60; ++p) {
            for (int i = 0; i < 480; ++i)
                for (int c = 0; c < n; ++c)
                    pcm[(size_t)i * n + c] = (int16)lrint(8192.0 * sin(2 * M_PI * Hz(c) * (p * 480 + i) / 48000.0));
            std::vector<uint8> packet(4000);
            int cub = opus_multistream_encode(pEnc, pcm.data(), 480, packet.data(), (opus_int32)packet.size());
            ASSERT_GT(cub, 0);
            packet.resize((size_t)cub);
            Feed((uint16)p, packet);
        }
        opus_multistream_encoder_destroy(pEnc);
        std::vector<KeptAudioFrame_t> frames = m_Player.Audio();
        ASSERT_EQ(frames.size(), 60u);
        std::vector<float> tail;
        for (size_t i = 30; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].m_nChannels, n);
            tail.insert(tail.end(), frames[i].m_vecSamples.begin(), frames[i].m_vecSamples.end());
        }
        int nFrames = (int)tail.size() / n;
        for (int c = 0; c < n; ++c) {
            double flOwn = TonePower(tail.data(), nFrames, n, c, Hz(c));
            for (int o = 0; o < n; ++o) {
                if (o != c) {
                    EXPECT_GT(flOwn, 100 * TonePower(tail.data(), nFrames, n, c, Hz(o))) << "channel " << c << " tone " << o;
                }
            }
        }
        m_pDecoder->Stop();
    }
}

TEST_F(OpusDecoderTest, NoOrTooManyChannelsCreateAndAnnounceNothing)
{
    std::vector<std::vector<uint8>> packets = EncodeVoicePackets(2);
    for (int n : {0, 9}) {
        m_Player.m_vecCalls.clear();
        MakeDecoder(n);
        EXPECT_FALSE(m_pDecoder->BHasDecoder());
        EXPECT_TRUE(m_Player.m_vecCalls.empty());
        Feed(1, packets[0]);
        EXPECT_EQ(m_Player.AudioCount(), 0u);
        m_pDecoder->Stop();
    }
    // A decoder libopus will not make (an Opus-less rate) is logged; the format is still told.
    CLogCapture log;
    m_Player.m_vecCalls.clear();
    MakeDecoder(2, 44100);
    EXPECT_FALSE(m_pDecoder->BHasDecoder());
    EXPECT_TRUE(log.BContains("Couldn't create Opus decoder for 44100 Hz, 2 channels: -1"));
    EXPECT_EQ(m_Player.m_vecCalls, (std::vector<std::string>{"SetAudioFormat " + std::to_string(k_EAudioFormatFloat) + " 44100 2"}));
    Feed(1, packets[0]);
    EXPECT_EQ(m_Player.AudioCount(), 0u);
}

TEST_F(OpusDecoderTest, RestartTreatsTheNextPacketAsTheFirst)
{
    std::vector<std::vector<uint8>> packets = EncodeVoicePackets(3);
    MakeDecoder(2);
    Feed(10, packets[0]);
    m_pDecoder->Restart();
    Feed(5, packets[1]);
    EXPECT_EQ(Ids(), (std::vector<uint16>{10, 5}));
}
}
