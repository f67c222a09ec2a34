// The demo host's media, checked by decoding what it produces: the encoded test pattern split
// into video payloads and put back together decodes with libavcodec to the drawn pattern; the
// Opus tone decodes with libopus to a 440 Hz sine; raw PCM carries the same tone.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <opus/opus.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kelvomessages_farcast.pb.h"
#include "tools/demohost/demohostmedia.h"

// libx265 keeps some of its frame-filter buffers past the encoder's close; that is the library's
// own, not ours, so the leak checker is told to pass over it.
extern "C" const char *__lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace
{
struct ParsedPayload_t
{
    uint16 m_unSequence;
    uint8 m_nFlags;
    uint16 m_unPartStart, m_unPartEnd;
    std::vector<uint8> m_vecData;
};

ParsedPayload_t ParsePayload(const std::vector<uint8> &payload)
{
    ParsedPayload_t p{};
    EXPECT_GE(payload.size(), (size_t)k_cubVideoPayloadHeader);
    if (payload.size() < (size_t)k_cubVideoPayloadHeader)
        return p;
    p.m_unSequence = (uint16)(payload[0] | payload[1] << 8);
    p.m_nFlags = payload[2];
    p.m_unPartStart = (uint16)(payload[3] | payload[4] << 8);
    p.m_unPartEnd = (uint16)(payload[5] | payload[6] << 8);
    p.m_vecData.assign(payload.begin() + k_cubVideoPayloadHeader, payload.end());
    return p;
}

int DecoderIDFor(int nCodec)
{
    return nCodec == 4 ? AV_CODEC_ID_H264 : nCodec == 5 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_AV1;
}

// Mean absolute difference of the decoded luma against the drawn pattern.
double LumaDifference(const AVFrame *pFrame, int nPatternFrame)
{
    int w = pFrame->width, h = pFrame->height;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8> y((size_t)w * h), u((size_t)cw * ch), v((size_t)cw * ch);
    DrawTestPattern(nPatternFrame, w, h, y.data(), w, u.data(), cw, v.data(), cw);
    double flSum = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            flSum += std::abs((int)pFrame->data[0][(size_t)r * pFrame->linesize[0] + c] - (int)y[(size_t)r * w + c]);
    return flSum / ((double)w * h);
}
} // namespace

TEST(DemoHostMedia, SplitSizesFlagsAndSequenceWrap)
{
    const int cubMax = 107;  // 100 bytes of frame data a packet
    struct Case_t
    {
        size_t m_cubFrame;
        bool m_bKeyframe;
        size_t m_nPayloads;
    };
    const Case_t rgCases[] = {{0, false, 1}, {1, true, 1}, {100, false, 1}, {101, true, 2}, {250, true, 3}};
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_cubFrame);
        std::vector<uint8> frame(c.m_cubFrame);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = (uint8)(i * 7 + 1);
        uint16 unSeq = 65535;
        std::vector<std::vector<uint8>> vecPayloads;
        SplitVideoFrame(frame.data(), frame.size(), c.m_bKeyframe, cubMax, &unSeq, &vecPayloads);
        ASSERT_EQ(vecPayloads.size(), c.m_nPayloads);
        EXPECT_EQ(unSeq, (uint16)(65535 + c.m_nPayloads));
        std::vector<uint8> joined;
        for (size_t i = 0; i < vecPayloads.size(); ++i) {
            EXPECT_LE(vecPayloads[i].size(), (size_t)cubMax);
            ParsedPayload_t p = ParsePayload(vecPayloads[i]);
            EXPECT_EQ(p.m_unSequence, (uint16)(65535 + i));
            bool bFirst = i == 0, bLast = i + 1 == vecPayloads.size();
            EXPECT_EQ((p.m_nFlags & k_nVideoPayloadFlagSyncPoint) != 0, bFirst && c.m_bKeyframe);
            EXPECT_EQ((p.m_nFlags & k_nVideoPayloadFlagFrameEnd) != 0, bLast);
            // Raw byte stream, unencrypted, one part without the part check.
            EXPECT_EQ(p.m_nFlags & (k_nVideoPayloadFlagRewriteAnnexB | k_nVideoPayloadFlagEncrypted), 0);
            EXPECT_EQ(p.m_unPartStart, 0);
            EXPECT_EQ(p.m_unPartEnd, 0);
            joined.insert(joined.end(), p.m_vecData.begin(), p.m_vecData.end());
        }
        EXPECT_EQ(joined, frame);
    }
}

TEST(DemoHostMedia, EncodedPatternSurvivesSplitAndDecodes)
{
    const int nWidth = 320, nHeight = 240, nFrames = 24, nKeyAt = 12, cubMax = 1100;
    for (int nCodec : {4, 5, 8}) {
        SCOPED_TRACE(nCodec);
        if (!CDemoVideoEncoder::BCanEncode(nCodec) || !avcodec_find_decoder((AVCodecID)DecoderIDFor(nCodec))) {
            ASSERT_NE(nCodec, 4) << "libx264 and the H.264 decoder must be present";
            continue;
        }
        CDemoVideoEncoder encoder;
        ASSERT_TRUE(encoder.BInit(nCodec, nWidth, nHeight, 30, 3000));

        // Encode and split every frame; then put the payloads back together the way the client
        // does, from the flags and sequence numbers alone.
        uint16 unSeq = 0;
        std::vector<std::vector<uint8>> vecAll;
        std::vector<int> vecFrameOfPayload;
        int nEncoded = 0;
        for (int i = 0; i < nFrames; ++i) {
            if (i == nKeyAt)
                encoder.RequestKeyframe();
            std::vector<uint8> bitstream;
            bool bKey = false;
            ASSERT_TRUE(encoder.BNextFrame(&bitstream, &bKey));
            if (bitstream.empty())
                continue;  // an encoder with a look-ahead holds the first frames back
            EXPECT_EQ(bKey, nEncoded == 0 || i == nKeyAt) << "frame " << i;
            std::vector<std::vector<uint8>> vecPayloads;
            SplitVideoFrame(bitstream.data(), bitstream.size(), bKey, cubMax, &unSeq, &vecPayloads);
            for (auto &p : vecPayloads) {
                vecAll.push_back(std::move(p));
                vecFrameOfPayload.push_back(i);
            }
            ++nEncoded;
        }
        ASSERT_GE(nEncoded, nFrames - 4);

        const AVCodec *pDecoder = avcodec_find_decoder((AVCodecID)DecoderIDFor(nCodec));
        AVCodecContext *pContext = avcodec_alloc_context3(pDecoder);
        ASSERT_EQ(avcodec_open2(pContext, pDecoder, nullptr), 0);
        AVPacket *pPacket = av_packet_alloc();
        AVFrame *pFrame = av_frame_alloc();

        uint16 unExpected = 0;
        std::vector<uint8> frame;
        int nDecoded = 0, nSyncPoints = 0;
        for (size_t i = 0; i < vecAll.size(); ++i) {
            ASSERT_LE(vecAll[i].size(), (size_t)cubMax);
            ParsedPayload_t p = ParsePayload(vecAll[i]);
            ASSERT_EQ(p.m_unSequence, unExpected++);
            if (p.m_nFlags & k_nVideoPayloadFlagSyncPoint) {
                EXPECT_TRUE(frame.empty());
                ++nSyncPoints;
            }
            frame.insert(frame.end(), p.m_vecData.begin(), p.m_vecData.end());
            if (!(p.m_nFlags & k_nVideoPayloadFlagFrameEnd))
                continue;
            ASSERT_EQ(av_new_packet(pPacket, (int)frame.size()), 0);
            memcpy(pPacket->data, frame.data(), frame.size());
            ASSERT_EQ(avcodec_send_packet(pContext, pPacket), 0);
            av_packet_unref(pPacket);
            frame.clear();
            while (avcodec_receive_frame(pContext, pFrame) == 0) {
                EXPECT_EQ(pFrame->width, nWidth);
                EXPECT_EQ(pFrame->height, nHeight);
                // The picture is the drawn pattern of its own frame, and clearly not the one
                // before it: the pattern moves.
                int nPattern = vecFrameOfPayload[i] - (nEncoded < nFrames ? nFrames - nEncoded : 0);
                double flDiff = LumaDifference(pFrame, nPattern);
                EXPECT_LT(flDiff, 8.0) << "decoded picture " << nDecoded;
                if (nPattern > 0) {
                    EXPECT_LT(2 * flDiff, LumaDifference(pFrame, nPattern - 1)) << "decoded picture " << nDecoded;
                }
                ++nDecoded;
            }
        }
        EXPECT_TRUE(frame.empty());
        EXPECT_EQ(nSyncPoints, 2);
        avcodec_send_packet(pContext, nullptr);
        while (avcodec_receive_frame(pContext, pFrame) == 0)
            ++nDecoded;
        EXPECT_EQ(nDecoded, nEncoded);
        av_frame_free(&pFrame);
        av_packet_free(&pPacket);
        avcodec_free_context(&pContext);
    }
}

TEST(DemoHostMedia, OpusToneDecodesToTheToneAndCarriesRecoveryData)
{
    for (int nChannels : {1, 2}) {
        SCOPED_TRACE(nChannels);
        CDemoOpusEncoder encoder;
        ASSERT_TRUE(encoder.BInit(nChannels));
        int nErr = 0;
        OpusDecoder *pDecoder = opus_decoder_create(k_nDemoAudioFrequency, nChannels, &nErr);
        ASSERT_EQ(nErr, OPUS_OK);

        std::vector<float> vecMono;
        std::vector<std::vector<uint8>> vecPackets;
        float rgfl[5760 * 2];
        for (int i = 0; i < 100; ++i) {
            std::vector<uint8> packet;
            ASSERT_TRUE(encoder.BEncodeNextPacket(&packet));
            ASSERT_FALSE(packet.empty());
            EXPECT_EQ(opus_packet_get_nb_samples(packet.data(), (opus_int32)packet.size(), k_nDemoAudioFrequency),
                      k_nDemoAudioSamplesPerPacket);
            int n = opus_decode_float(pDecoder, packet.data(), (opus_int32)packet.size(), rgfl, 5760, 0);
            ASSERT_EQ(n, k_nDemoAudioSamplesPerPacket);
            for (int s = 0; s < n; ++s) {
                if (nChannels == 2) {
                    EXPECT_NEAR(rgfl[2 * s], rgfl[2 * s + 1], 0.05f);
                }
                vecMono.push_back(rgfl[s * nChannels]);
            }
            vecPackets.push_back(std::move(packet));
        }
        // Count rising zero crossings over the last 0.8 s (the encoder settles first).
        int nCrossings = 0;
        double flEnergy = 0;
        size_t iStart = vecMono.size() - 38400;
        for (size_t i = iStart; i < vecMono.size(); ++i) {
            if (vecMono[i - 1] < 0 && vecMono[i] >= 0)
                ++nCrossings;
            flEnergy += (double)vecMono[i] * vecMono[i];
        }
        EXPECT_NEAR(nCrossings / 0.8, k_nDemoToneHz, 5);
        double flRMS = sqrt(flEnergy / 38400);
        EXPECT_NEAR(flRMS, 0.25 / sqrt(2.0), 0.03);

        // Packet 60 "lost": the recovery data inside packet 61 rebuilds 480 samples of the tone.
        OpusDecoder *pFresh = opus_decoder_create(k_nDemoAudioFrequency, nChannels, &nErr);
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(opus_decode_float(pFresh, vecPackets[i].data(), (opus_int32)vecPackets[i].size(), rgfl, 5760, 0),
                      k_nDemoAudioSamplesPerPacket);
        int n = opus_decode_float(pFresh, vecPackets[61].data(), (opus_int32)vecPackets[61].size(), rgfl,
                                  k_nDemoAudioSamplesPerPacket, 1);
        ASSERT_EQ(n, k_nDemoAudioSamplesPerPacket);
        double flRecovered = 0;
        for (int s = 0; s < n; ++s)
            flRecovered += (double)rgfl[s * nChannels] * rgfl[s * nChannels];
        EXPECT_GT(sqrt(flRecovered / n), 0.05);
        opus_decoder_destroy(pFresh);
        opus_decoder_destroy(pDecoder);
    }
}

TEST(DemoHostMedia, RawAudioIsTheToneLittleEndian)
{
    CDemoToneSource tone(2);
    std::vector<uint8> payload;
    for (int iPacket = 0; iPacket < 3; ++iPacket) {
        tone.NextRawPayload(&payload);
        ASSERT_EQ(payload.size(), (size_t)k_nDemoAudioSamplesPerPacket * 2 * 2);
        for (int s = 0; s < k_nDemoAudioSamplesPerPacket; ++s) {
            int nSample = iPacket * k_nDemoAudioSamplesPerPacket + s;
            int nExpected = (int)lrint(8192.0 * sin(2.0 * M_PI * k_nDemoToneHz * nSample / k_nDemoAudioFrequency));
            int16 nLeft = (int16)(payload[4 * s] | payload[4 * s + 1] << 8);
            int16 nRight = (int16)(payload[4 * s + 2] | payload[4 * s + 3] << 8);
            ASSERT_NEAR(nLeft, nExpected, 1) << nSample;
            ASSERT_EQ(nLeft, nRight);
        }
    }
    std::vector<uint8> codecData = BuildRawAudioCodecData(2);
    CAudioFormat format;
    ASSERT_TRUE(format.ParseFromArray(codecData.data(), (int)codecData.size()));
    EXPECT_EQ(format.format(), k_EAudioFormat16BitLittleEndian);
    EXPECT_EQ(format.frequency(), 48000u);
    EXPECT_EQ(format.channels(), 2u);
}

TEST(DemoHostMedia, VideoFileLoopsInByteStreamForm)
{
    std::string sBase = std::string(testing::TempDir()) + "/demohost_file_" + std::to_string(getpid());
    struct Case_t
    {
        const char *m_pszExtension;
        const char *m_pszFormat;
    };
    // A raw stream, and an MP4 whose samples have length prefixes instead of start codes.
    const Case_t rgCases[] = {{".h264", "h264"}, {".mp4", "mp4"}};
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszFormat);
        std::string sPath = sBase + c.m_pszExtension;
        std::string sCommand = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=30 -frames:v 30 "
                               "-c:v libx264 -g 10 -bf 0 -f " + std::string(c.m_pszFormat) + " " + sPath;
        ASSERT_EQ(system(sCommand.c_str()), 0);

        CDemoVideoFile file;
        std::string sError;
        ASSERT_TRUE(file.BOpen(sPath.c_str(), &sError)) << sError;
        EXPECT_EQ(file.GetCodec(), 4);
        EXPECT_EQ(file.GetWidth(), 320);
        EXPECT_EQ(file.GetHeight(), 240);

        const AVCodec *pDecoder = avcodec_find_decoder(AV_CODEC_ID_H264);
        AVCodecContext *pContext = avcodec_alloc_context3(pDecoder);
        ASSERT_EQ(avcodec_open2(pContext, pDecoder, nullptr), 0);
        AVPacket *pPacket = av_packet_alloc();
        AVFrame *pFrame = av_frame_alloc();
        int nDecoded = 0;
        for (int i = 0; i < 60; ++i) {  // twice through the file
            std::vector<uint8> picture;
            bool bKey = false;
            ASSERT_TRUE(file.BNextFrame(&picture, &bKey)) << i;
            EXPECT_EQ(bKey, i % 10 == 0) << i;
            ASSERT_GE(picture.size(), 4u);
            // Start codes, whatever the container kept.
            EXPECT_TRUE((picture[0] == 0 && picture[1] == 0 && picture[2] == 1) ||
                        (picture[0] == 0 && picture[1] == 0 && picture[2] == 0 && picture[3] == 1)) << i;
            ASSERT_EQ(av_new_packet(pPacket, (int)picture.size()), 0);
            memcpy(pPacket->data, picture.data(), picture.size());
            ASSERT_EQ(avcodec_send_packet(pContext, pPacket), 0) << i;
            av_packet_unref(pPacket);
            while (avcodec_receive_frame(pContext, pFrame) == 0)
                ++nDecoded;
        }
        EXPECT_EQ(nDecoded, 60);
        av_frame_free(&pFrame);
        av_packet_free(&pPacket);
        avcodec_free_context(&pContext);
        unlink(sPath.c_str());
    }

    std::string sText = sBase + ".txt";
    FILE *f = fopen(sText.c_str(), "w");
    fputs("not a video\n", f);
    fclose(f);
    CDemoVideoFile file;
    std::string sError;
    EXPECT_FALSE(file.BOpen(sText.c_str(), &sError));
    EXPECT_FALSE(sError.empty());
    unlink(sText.c_str());
}
