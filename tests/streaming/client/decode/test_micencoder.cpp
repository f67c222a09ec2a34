// CMicrophoneAudioEncoder through the real session client to an in-process host: start and
// stop messages, 10 ms Opus packets with FEC data, raw pass-through, unsupported codecs.
#include <gtest/gtest.h>

#include <opus/opus.h>

#include <cstdio>

#include "streaming/client/decode/micencoder.h"
#include "tests/streaming/client/decode/decodetestutil.h"
#include "tests/streaming/client/session/sessionfixture.h"

namespace
{
std::vector<int16> Voice(int nSamples, int nStart = 0)
{
    std::vector<int16> v((size_t)nSamples);
    for (int i = 0; i < nSamples; ++i) {
        double t = (nStart + i) / 48000.0;
        double flF0 = 150.0 + 20.0 * sin(2 * M_PI * 3 * t), fl = 0;
        for (int h = 1; h < 8; ++h)
            fl += 0.08 / h * sin(2 * M_PI * flF0 * h * t);
        v[(size_t)i] = (int16)lrint(fl * (0.6 + 0.4 * sin(2 * M_PI * 4 * t)) * 32767.0);
    }
    return v;
}

class MicEncoderTest : public SessionTest
{
protected:
    void Start(const std::vector<int> &vecAudio)
    {
        Connect();
        Authenticate();
        Negotiate(vecAudio);
        CNegotiationSetConfigMsg setconfig;
        *setconfig.mutable_config() = m_ClientSetConfig.config();
        m_Host.Send(k_EStreamControlNegotiationSetConfig, setconfig);
        ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateStreaming; }));
    }
    // Runs the link until the host has received n messages of that channel and type.
    std::vector<std::string> WaitFor(int nChannel, int nType, size_t n)
    {
        Pump([&] { return m_Host.Messages(nChannel, nType).size() >= n; });
        for (int i = 0; i < 50; ++i)
            Pump([] { return false; }, 1);
        return m_Host.Messages(nChannel, nType);
    }
    std::vector<std::string> Starts(size_t n) { return WaitFor(k_EStreamChannelControl, k_EStreamControlStartMicrophoneData, n); }
    std::vector<std::string> Stops(size_t n) { return WaitFor(k_EStreamChannelControl, k_EStreamControlStopMicrophoneData, n); }
    std::vector<std::string> Data(size_t n) { return WaitFor(m_nMicChannel, k_EStreamDataPacket, n); }
    // Control messages the host received, by type, in order (start 107, stop 108 only).
    std::vector<int> MicControlOrder()
    {
        std::lock_guard<std::mutex> l(m_Host.m_Mutex);
        std::vector<int> v;
        for (const CTestHost::Received_t &r : m_Host.m_vecReceived)
            if (r.m_nChannel == k_EStreamChannelControl &&
                (r.m_nType == k_EStreamControlStartMicrophoneData || r.m_nType == k_EStreamControlStopMicrophoneData))
                v.push_back(r.m_nType);
        return v;
    }
    int m_nMicChannel = 0;
};

TEST_F(MicEncoderTest, OpusPacketsOf10MsKeepTheRestForTheNextCall)
{
    Start({3, 1});
    CMicrophoneAudioEncoder encoder(&m_Client);
    ASSERT_TRUE(encoder.Open(k_EStreamAudioCodecOpus, 48000, 1));
    m_nMicChannel = m_Client.GetMicrophoneChannel();
    ASSERT_NE(m_nMicChannel, 0);
    std::vector<std::string> vecStarts = Starts(1);
    ASSERT_EQ(vecStarts.size(), 1u);
    CStartAudioDataMsg start;
    ASSERT_TRUE(start.ParseFromString(vecStarts[0]));
    EXPECT_EQ(start.codec(), k_EStreamAudioCodecOpus);
    EXPECT_EQ(start.frequency(), 48000u);
    EXPECT_EQ(start.channels(), 1u);
    EXPECT_EQ(start.codec_data(), "");
    EXPECT_EQ(start.channel(), (uint32)m_nMicChannel);

    std::vector<int16> voice = Voice(48000);
    const uint8 *pVoice = (const uint8 *)voice.data();
    ASSERT_TRUE(encoder.EncodeSamples(pVoice, 1500));
    EXPECT_EQ(encoder.GetPendingBytes(), 540);
    EXPECT_EQ(Data(1).size(), 1u);
    ASSERT_TRUE(encoder.EncodeSamples(pVoice + 1500, 1500));
    EXPECT_EQ(encoder.GetPendingBytes(), 120);
    EXPECT_EQ(Data(3).size(), 3u);
    // A second of voice more: 100 packets in all, each one libopus decodes to 480 samples.
    for (int i = 3000; i + 1000 <= 96000; i += 1000)
        ASSERT_TRUE(encoder.EncodeSamples(pVoice + i, 1000));
    std::vector<std::string> vecPackets = Data(100);
    ASSERT_EQ(vecPackets.size(), 100u);

    // The packets carry FEC data: packet n + 1 rebuilds a lost n better than concealment.
    int nError = 0;
    OpusDecoder *pRef = opus_decoder_create(48000, 1, &nError), *pFEC = opus_decoder_create(48000, 1, &nError),
                *pConceal = opus_decoder_create(48000, 1, &nError);
    double flFECError = 0, flConcealError = 0;
    float rgRef[480], rgFEC[480], rgConceal[480];
    for (int n = 0; n < 60; ++n) {
        const std::string &s = vecPackets[(size_t)n];
        ASSERT_EQ(opus_decode_float(pRef, (const uint8 *)s.data(), (int)s.size(), rgRef, 480, 0), 480);
        if (n == 50) {
            const std::string &sNext = vecPackets[51];
            ASSERT_EQ(opus_decode_float(pFEC, (const uint8 *)sNext.data(), (int)sNext.size(), rgFEC, 480, 1), 480);
            ASSERT_EQ(opus_decode_float(pConceal, nullptr, 0, rgConceal, 480, 0), 480);
            for (int i = 0; i < 480; ++i) {
                flFECError += (rgFEC[i] - rgRef[i]) * (rgFEC[i] - rgRef[i]);
                flConcealError += (rgConceal[i] - rgRef[i]) * (rgConceal[i] - rgRef[i]);
            }
            break;
        }
        ASSERT_EQ(opus_decode_float(pFEC, (const uint8 *)s.data(), (int)s.size(), rgFEC, 480, 0), 480);
        ASSERT_EQ(opus_decode_float(pConceal, (const uint8 *)s.data(), (int)s.size(), rgConceal, 480, 0), 480);
    }
    opus_decoder_destroy(pRef);
    opus_decoder_destroy(pFEC);
    opus_decoder_destroy(pConceal);
    EXPECT_LT(flFECError * 2, flConcealError) << "FEC data sent (a loss percentage is set)";
    encoder.Close();
    EXPECT_EQ(Stops(1).size(), 1u);
}

TEST_F(MicEncoderTest, RawSendsEachCallsBytesAsOneMessage)
{
    Start({1});
    CMicrophoneAudioEncoder encoder(&m_Client);
    ASSERT_TRUE(encoder.Open(k_EStreamAudioCodecRaw, 48000, 1));
    m_nMicChannel = m_Client.GetMicrophoneChannel();
    std::vector<std::string> vecStarts = Starts(1);
    ASSERT_EQ(vecStarts.size(), 1u);
    CStartAudioDataMsg start;
    ASSERT_TRUE(start.ParseFromString(vecStarts[0]));
    EXPECT_EQ(start.codec(), k_EStreamAudioCodecRaw);
    // The codec data as an independent reader sees it.
    std::string sPath = std::string(testing::TempDir()) + "/mic_codecdata_" + std::to_string(getpid());
    FILE *pFile = fopen(sPath.c_str(), "wb");
    ASSERT_TRUE(pFile);
    fwrite(start.codec_data().data(), 1, start.codec_data().size(), pFile);
    fclose(pFile);
    std::string sCommand = "protoc --decode_raw < " + sPath;
    FILE *pPipe = popen(sCommand.c_str(), "r");
    ASSERT_TRUE(pPipe);
    std::string sText;
    char rgBuf[256];
    while (fgets(rgBuf, sizeof(rgBuf), pPipe))
        sText += rgBuf;
    EXPECT_EQ(pclose(pPipe), 0);
    unlink(sPath.c_str());
    EXPECT_EQ(sText, "1: 1\n2: 48000\n3: 1\n");

    std::vector<std::string> vecSent = {std::string("\x01\x02\x03", 3), std::string(1500, '\x55'), std::string(1, '\x7f')};
    for (const std::string &s : vecSent)
        ASSERT_TRUE(encoder.EncodeSamples(s.data(), (int)s.size()));
    EXPECT_EQ(Data(3), vecSent);
    EXPECT_EQ(encoder.GetPendingBytes(), 0);
}

TEST_F(MicEncoderTest, UnsupportedCodecFailsAfterAStop)
{
    Start({3, 1});
    CMicrophoneAudioEncoder encoder(&m_Client);
    ASSERT_TRUE(encoder.Open(k_EStreamAudioCodecOpus, 48000, 1));
    EXPECT_FALSE(encoder.Open(k_EStreamAudioCodecMP3, 48000, 1));
    EXPECT_TRUE(m_Log.BContains("Codec 4 unsupported in audio encoder"));
    Stops(1);
    EXPECT_EQ(MicControlOrder(),
              (std::vector<int>{k_EStreamControlStartMicrophoneData, k_EStreamControlStopMicrophoneData}));
    std::vector<int16> voice = Voice(960);
    EXPECT_FALSE(encoder.EncodeSamples(voice.data(), 1920));
    EXPECT_FALSE(encoder.BOpen());
}

TEST_F(MicEncoderTest, OpenWhileOpenStopsThenStartsAndPendingInputGoesFirstAfterReopen)
{
    Start({3, 1});
    CMicrophoneAudioEncoder encoder(&m_Client);
    ASSERT_TRUE(encoder.Open(k_EStreamAudioCodecOpus, 48000, 1));
    std::vector<int16> voice = Voice(1000);
    const uint8 *pVoice = (const uint8 *)voice.data();
    ASSERT_TRUE(encoder.EncodeSamples(pVoice, 1500));
    ASSERT_EQ(encoder.GetPendingBytes(), 540);
    encoder.Close();
    ASSERT_TRUE(encoder.Open(k_EStreamAudioCodecOpus, 48000, 1));
    ASSERT_TRUE(encoder.Open(k_EStreamAudioCodecOpus, 48000, 1));
    Starts(3);
    EXPECT_EQ(MicControlOrder(),
              (std::vector<int>{107, 108, 107, 108, 107}))
        << "Open, Close, Open, Open: an Open while open stops first; a closed stream has nothing to stop";
    m_nMicChannel = m_Client.GetMicrophoneChannel();
    ASSERT_TRUE(encoder.EncodeSamples(pVoice + 1500, 420));
    EXPECT_EQ(encoder.GetPendingBytes(), 0);
    std::vector<std::string> vecPackets = Data(1);
    ASSERT_EQ(vecPackets.size(), 1u);

    // The same 480 samples (the 270 kept, then the 210 given) through a fresh libopus encoder
    // set up the same way give the same packet.
    int nError = 0;
    OpusEncoder *pEnc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &nError);
    opus_encoder_ctl(pEnc, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(pEnc, OPUS_SET_PACKET_LOSS_PERC(k_nMicrophoneOpusExpectedLossPercent));
    uint8 rgPacket[960];
    int cub = opus_encode(pEnc, voice.data() + 480, 480, rgPacket, sizeof(rgPacket));
    opus_encoder_destroy(pEnc);
    ASSERT_GT(cub, 0);
    EXPECT_EQ(vecPackets[0], std::string((const char *)rgPacket, (size_t)cub));
}

TEST_F(MicEncoderTest, FailedOpusOpenLeavesEncodeSamplesFalse)
{
    Start({3, 1});
    CMicrophoneAudioEncoder encoder(&m_Client);
    EXPECT_FALSE(encoder.Open(k_EStreamAudioCodecOpus, 44100, 1));
    EXPECT_TRUE(m_Log.BContains("Couldn't create Opus encoder: -1"));
    std::vector<int16> voice = Voice(960);
    EXPECT_FALSE(encoder.EncodeSamples(voice.data(), 1920));
    EXPECT_EQ(encoder.GetPendingBytes(), 0);
}
}
