// The Opus decoder and the microphone encoder beside libopus called directly on the same data
// in the same run: what the decoder's frame handling and the encoder's buffering add.
#include <benchmark/benchmark.h>

#include <opus/opus.h>
#include <opus/opus_multistream.h>

#include <cmath>
#include <vector>

#include "streaming/client/decode/micencoder.h"
#include "streaming/client/decode/opusdecoder.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamframe.h"
#include "tests/streaming/client/decode/nullplayer.h"

namespace
{
constexpr int k_nPackets = 200;

std::vector<int16> Tone(int nChannels, int nSamples)
{
    std::vector<int16> v((size_t)nSamples * nChannels);
    for (int i = 0; i < nSamples; ++i)
        for (int c = 0; c < nChannels; ++c)
            v[(size_t)i * nChannels + c] = (int16)lrint(8192.0 * sin(2 * M_PI * (440.0 + 110 * c) * i / 48000.0));
    return v;
}

// 10 ms stereo packets as the demo host makes them (96 kbit/s, FEC planned for 10% loss).
const std::vector<std::vector<uint8>> &StereoPackets()
{
    static std::vector<std::vector<uint8>> s_vec = [] {
        std::vector<std::vector<uint8>> vec;
        int nError = 0;
        OpusEncoder *pEnc = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &nError);
        opus_encoder_ctl(pEnc, OPUS_SET_BITRATE(96000));
        opus_encoder_ctl(pEnc, OPUS_SET_INBAND_FEC(1));
        opus_encoder_ctl(pEnc, OPUS_SET_PACKET_LOSS_PERC(10));
        std::vector<int16> pcm = Tone(2, 480 * k_nPackets);
        for (int n = 0; n < k_nPackets; ++n) {
            std::vector<uint8> packet(1500);
            int cub = opus_encode(pEnc, pcm.data() + (size_t)n * 960, 480, packet.data(), 1500);
            packet.resize((size_t)cub);
            vec.push_back(packet);
        }
        opus_encoder_destroy(pEnc);
        return vec;
    }();
    return s_vec;
}

std::vector<CStreamFrame> StereoFrames()
{
    std::vector<CStreamFrame> vec;
    for (const std::vector<uint8> &packet : StereoPackets()) {
        CStreamFrame frame(3, k_EStreamDataPacket);
        frame.SetDataHeader(0, 0);
        memcpy(frame.AppendPayload((int32)packet.size()), packet.data(), packet.size());
        vec.push_back(frame);
    }
    return vec;
}

// The decoder looks only at the id's order, so the same frames are fed again with new ids by
// copying them (a copy shares the packet) and giving each copy the next id.
class CIdFrame : public CStreamFrame
{
public:
    CIdFrame(const CStreamFrame &frame, uint16 nID) : CStreamFrame(frame) { m_nSequence = nID; }
};

void BM_OpusDecodePacket(benchmark::State &state)
{
    CStreamClient client;
    CNullPlayer player(&client);
    CStreamDecoderOpus decoder(&client, &player, 48000, 2);
    decoder.Start("");
    std::vector<CStreamFrame> vecFrames = StereoFrames();
    uint16 nID = 0;
    size_t i = 0;
    for (auto _ : state) {
        decoder.AddPacket(CIdFrame(vecFrames[i], nID++));
        if (++i == vecFrames.size())
            i = 0;
    }
    decoder.Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpusDecodePacket);

void BM_OpusMultistreamDecodeFloat(benchmark::State &state)
{
    const std::vector<std::vector<uint8>> &vecPackets = StereoPackets();
    const unsigned char rgMapping[2] = {0, 1};
    int nError = 0;
    OpusMSDecoder *pDecoder = opus_multistream_decoder_create(48000, 2, 1, 1, rgMapping, &nError);
    std::vector<float> vecOut(5760 * 2);
    size_t i = 0;
    for (auto _ : state) {
        int n = opus_multistream_decode_float(pDecoder, vecPackets[i].data(), (opus_int32)vecPackets[i].size(),
                                              vecOut.data(), 5760, 0);
        benchmark::DoNotOptimize(n);
        if (++i == vecPackets.size())
            i = 0;
    }
    opus_multistream_decoder_destroy(pDecoder);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpusMultistreamDecodeFloat);

void BM_EncodeSamples(benchmark::State &state)
{
    CStreamClient client;
    CMicrophoneAudioEncoder encoder(&client);
    encoder.Open(k_EStreamAudioCodecOpus, 48000, 1);
    std::vector<int16> pcm = Tone(1, 480 * k_nPackets);
    size_t i = 0;
    for (auto _ : state) {
        encoder.EncodeSamples(pcm.data() + i * 480, 960);
        if (++i == k_nPackets)
            i = 0;
    }
    encoder.Close();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeSamples);

void BM_OpusEncode(benchmark::State &state)
{
    int nError = 0;
    OpusEncoder *pEnc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &nError);
    opus_encoder_ctl(pEnc, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(pEnc, OPUS_SET_PACKET_LOSS_PERC(k_nMicrophoneOpusExpectedLossPercent));
    std::vector<int16> pcm = Tone(1, 480 * k_nPackets);
    uint8 rgPacket[960];
    size_t i = 0;
    for (auto _ : state) {
        int n = opus_encode(pEnc, pcm.data() + i * 480, 480, rgPacket, sizeof(rgPacket));
        benchmark::DoNotOptimize(n);
        if (++i == k_nPackets)
            i = 0;
    }
    opus_encoder_destroy(pEnc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpusEncode);
}
