// The video decode path at 1080p60: packets to a decoded picture through reassembly, bitstream
// assembly and libavcodec, beside libavcodec alone decoding the same pictures with the same
// settings in the same run; reassembly plus Annex-B assembly alone; the escaping writers; and the
// decryption of encrypted payloads beside bare EVP AES-CBC keyed once.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "kbase/sysinfo.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/session/streamclient.h"
#include "tests/streaming/client/decode/videopacketiser.h"

namespace
{
struct Clip_t
{
    std::vector<std::vector<uint8>> m_vecPictures;
    std::vector<std::vector<VideoPacket_t>> m_vecPlain;  // one payload per packet, per picture
    std::vector<std::vector<VideoPacket_t>> m_vecRawNAL;
};

std::vector<std::vector<uint8>> SplitNALs(const std::vector<uint8> &pic)
{
    std::vector<std::vector<uint8>> vec;
    size_t i = 0, n = pic.size();
    auto Find = [&](size_t k) {
        for (; k + 3 <= n; ++k)
            if (pic[k] == 0 && pic[k + 1] == 0 && pic[k + 2] == 1)
                return k;
        return n;
    };
    i = Find(0);
    while (i < n) {
        size_t b = i + 3, e = Find(b), end = e;
        while (end > b && pic[end - 1] == 0)
            --end;
        std::vector<uint8> nal;
        int z = 0;
        for (size_t k = b; k < end; ++k) {
            if (z >= 2 && pic[k] == 3) {
                z = 0;
                continue;
            }
            nal.push_back(pic[k]);
            z = pic[k] == 0 ? z + 1 : 0;
        }
        vec.push_back(nal);
        i = e;
    }
    return vec;
}

const Clip_t &Get1080pClip()
{
    static Clip_t s_Clip = [] {
        Clip_t c;
        std::string sPath = "/tmp/kl_bench_1080p_" + std::to_string(getpid()) + ".h264";
        std::string sCommand = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=60 "
                               "-frames:v 120 -c:v libx264 -preset veryfast -tune zerolatency -bf 0 -g 120 -b:v 20M "
                               "-pix_fmt yuv420p -f h264 " + sPath;
        if (system(sCommand.c_str()) != 0)
            return c;
        FILE *f = fopen(sPath.c_str(), "rb");
        std::vector<uint8> data;
        uint8 rg[65536];
        size_t n;
        while (f && (n = fread(rg, 1, sizeof(rg), f)) > 0)
            data.insert(data.end(), rg, rg + n);
        if (f)
            fclose(f);
        unlink(sPath.c_str());
        AVCodecContext *pCtx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        AVCodecParserContext *pParser = av_parser_init(AV_CODEC_ID_H264);
        size_t i = 0;
        for (;;) {
            uint8 *pOut = nullptr;
            int nOut = 0;
            int nUsed = av_parser_parse2(pParser, pCtx, &pOut, &nOut, data.data() + i, (int)(data.size() - i),
                                         AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (nOut > 0)
                c.m_vecPictures.emplace_back(pOut, pOut + nOut);
            if (i == data.size())
                break;
            i += (size_t)nUsed;
        }
        av_parser_close(pParser);
        avcodec_free_context(&pCtx);
        const size_t cubChunk = 1150;
        uint16 nSeqPlain = 0, nSeqRaw = 0;
        for (size_t iPic = 0; iPic < c.m_vecPictures.size(); ++iPic) {
            const std::vector<uint8> &pic = c.m_vecPictures[iPic];
            uint16 nID = (uint16)iPic;
            std::vector<VideoPacket_t> plain, raw;
            for (size_t k = 0; k < pic.size(); k += cubChunk) {
                uint8 nFlags = (k == 0 && iPic == 0) ? k_nVideoFlagSyncPoint : 0;
                if (k + cubChunk >= pic.size())
                    nFlags |= k_nVideoFlagFrameEnd | k_nVideoFlagPartEnd;
                plain.push_back({nSeqPlain++, nID, nFlags, 0, 0,
                                 std::vector<uint8>(pic.begin() + k, pic.begin() + std::min(pic.size(), k + cubChunk))});
            }
            std::vector<std::vector<uint8>> nals = SplitNALs(pic);
            for (size_t iNAL = 0; iNAL < nals.size(); ++iNAL)
                for (size_t k = 0; k < nals[iNAL].size(); k += cubChunk) {
                    uint8 nFlags = k_nVideoFlagAnnexB | (k == 0 ? k_nVideoFlagNALStart : 0);
                    if (raw.empty() && iPic == 0)
                        nFlags |= k_nVideoFlagSyncPoint;
                    if (iNAL + 1 == nals.size() && k + cubChunk >= nals[iNAL].size())
                        nFlags |= k_nVideoFlagFrameEnd | k_nVideoFlagPartEnd;
                    raw.push_back({nSeqRaw++, nID, nFlags, 0, 0,
                                   std::vector<uint8>(nals[iNAL].begin() + k,
                                                      nals[iNAL].begin() + std::min(nals[iNAL].size(), k + cubChunk))});
                }
            c.m_vecPlain.push_back(plain);
            c.m_vecRawNAL.push_back(raw);
        }
        return c;
    }();
    return s_Clip;
}

// Frames of the clip as the session hands them over (built once: the host's side is not timed).
std::vector<std::vector<CStreamFrame>> MakeFrames(const std::vector<std::vector<VideoPacket_t>> &vec)
{
    std::vector<std::vector<CStreamFrame>> out;
    for (const auto &pic : vec) {
        std::vector<CStreamFrame> frames;
        for (const VideoPacket_t &p : pic)
            frames.push_back(MakeVideoFrame(p));
        out.push_back(frames);
    }
    return out;
}

class CBenchDecoder : public CStreamDecoderH264AVCodec
{
public:
    using CStreamDecoderH264AVCodec::CStreamDecoderH264AVCodec;
    int m_nFrames = 0;
};

// Decodes the whole clip each iteration (a sync point starts it again): one frame per item.
void BM_PacketsToDecodedFrame1080p60(benchmark::State &state)
{
    const Clip_t &clip = Get1080pClip();
    if (clip.m_vecPictures.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    std::vector<std::vector<CStreamFrame>> frames = MakeFrames(clip.m_vecPlain);
    CStreamClient client;
    client.GetMutableClientConfig().set_enable_hardware_decoding(false);
    CBenchDecoder dec(&client, nullptr, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.SetVideoSize(1920, 1080);
    dec.Start("");
    // The clip's first picture is a sync point, so each loop starts afresh.
    for (auto _ : state) {
        for (auto &pic : frames) {
            for (CStreamFrame &f : pic)
                dec.AddPacket(f);
            while (dec.RunDecodeStep() > 0) {
            }
        }
    }
    dec.Stop();
    state.SetItemsProcessed(state.iterations() * (int64_t)frames.size());
}
BENCHMARK(BM_PacketsToDecodedFrame1080p60)->Unit(benchmark::kMillisecond)->UseRealTime();

// libavcodec alone, the same pictures, the same settings (slice threads, fast flag, parser).
void BM_LibavcodecAlone1080p60(benchmark::State &state)
{
    const Clip_t &clip = Get1080pClip();
    if (clip.m_vecPictures.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const AVCodec *pCodec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *pCtx = avcodec_alloc_context3(pCodec);
    pCtx->width = 1920;
    pCtx->height = 1080;
    int n = GetDecoderThreadCount();
    if (n > 1) {
        pCtx->thread_count = n;
        pCtx->thread_type = FF_THREAD_SLICE;
    }
    pCtx->flags2 |= AV_CODEC_FLAG2_FAST;
    avcodec_open2(pCtx, pCodec, nullptr);
    AVCodecParserContext *pParser = av_parser_init(AV_CODEC_ID_H264);
    pParser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    AVPacket *pPacket = av_packet_alloc();
    AVFrame *pFrame = av_frame_alloc();
    std::vector<std::vector<uint8>> padded;
    for (const auto &pic : clip.m_vecPictures) {
        padded.push_back(pic);
        padded.back().resize(pic.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < padded.size(); ++i) {
            uint8 *pOut = nullptr;
            int nOut = 0;
            av_parser_parse2(pParser, pCtx, &pOut, &nOut, padded[i].data(), (int)clip.m_vecPictures[i].size(),
                             AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            pPacket->data = pOut;
            pPacket->size = nOut;
            avcodec_send_packet(pCtx, pPacket);
            if (avcodec_receive_frame(pCtx, pFrame) == 0)
                av_frame_unref(pFrame);
        }
    }
    pPacket->data = nullptr;
    pPacket->size = 0;
    av_packet_free(&pPacket);
    av_frame_free(&pFrame);
    av_parser_close(pParser);
    avcodec_free_context(&pCtx);
    state.SetItemsProcessed(state.iterations() * (int64_t)padded.size());
}
BENCHMARK(BM_LibavcodecAlone1080p60)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reassembly and Annex-B assembly of raw NAL packets only: one 1080p frame per item.
class CAssembleOnly : public CStreamDecoderH264
{
public:
    using CStreamDecoderH264::CStreamDecoderH264;
    const char *GetName() const override { return "CAssembleOnly"; }
    void DecodeFrame(uint16, uint32, IStreamDataBuffers *p) override { benchmark::DoNotOptimize(p->MakeContiguous()); }

protected:
    void MarkFrameComplete(uint16, EStreamFrameResult) override {}
    void SendKeyframeRequest() override {}
    void SendVideoOverflow(uint16, uint16) override {}
    void SetFrameEvent(uint16, EStreamFrameEvent) override {}
};

void BM_ReassemblyAndAnnexB1080p(benchmark::State &state)
{
    const Clip_t &clip = Get1080pClip();
    if (clip.m_vecPictures.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    // A keyframe and a delta frame in turn (the rewrite happens in the assembled buffer; the
    // packets stay as received, so they can be given again).
    std::vector<std::vector<CStreamFrame>> frames = MakeFrames({clip.m_vecRawNAL[0], clip.m_vecRawNAL[1]});
    // Each picture starts afresh (a sync point), so the loop needs no continuing sequence.
    for (auto &pic : frames)
        pic[0].GetPayload()[2] |= k_nVideoFlagSyncPoint;
    CAssembleOnly dec(nullptr, nullptr);
    dec.SetThreaded(false);
    dec.Start("");
    size_t iPic = 0;
    for (auto _ : state) {
        std::vector<CStreamFrame> &pic = frames[iPic++ % 2];
        for (CStreamFrame &f : pic)
            dec.AddPacket(f);
        while (dec.RunDecodeStep() > 0) {
        }
    }
    dec.Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReassemblyAndAnnexB1080p)->Unit(benchmark::kMicrosecond);

std::vector<uint8> RandomBytes(size_t n, bool bZeroHeavy)
{
    std::mt19937 rng(7);
    std::vector<uint8> v(n);
    for (uint8 &b : v)
        b = bZeroHeavy ? ((rng() % 64 == 0) ? (uint8)(rng() % 4) : (uint8)(1 + rng() % 255)) : (uint8)rng();
    return v;
}

template <EmulationPreventionWriter_t pfn> void BM_Escape(benchmark::State &state)
{
    std::vector<uint8> in = RandomBytes(1 << 20, false);
    std::vector<uint8> out(in.size() * 3 / 2 + 64, 0xFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(pfn(out.data() + 16, in.data(), (int)in.size()));
    state.SetBytesProcessed(state.iterations() * (int64_t)in.size());
}
BENCHMARK(BM_Escape<CopyWithEmulationPrevention>)->Name("BM_CopyWithEmulationPrevention_1MiB");
BENCHMARK(BM_Escape<CopyWithEmulationPreventionSSE2>)->Name("BM_CopyWithEmulationPreventionSSE2_1MiB");

// Encrypted payloads of range(0) bytes (PKCS#7 padded, under the payload IV) and their key; both
// decryption benchmarks copy the ciphertext into a work buffer and decrypt it in place there.
struct EncryptedPayload_t
{
    explicit EncryptedPayload_t(size_t cub) : m_vecPlain(RandomBytes(cub - 5, false)), m_vecCipher(cub + 16)
    {
        for (size_t i = 0; i < sizeof(m_rgubKey); ++i)
            m_rgubKey[i] = (uint8)(i * 37 + 11);
        EVP_CIPHER_CTX *pCtx = EVP_CIPHER_CTX_new();
        int cub1 = 0, cub2 = 0;
        EVP_EncryptInit_ex(pCtx, EVP_aes_128_cbc(), nullptr, m_rgubKey, k_rgubVideoPayloadIV);
        EVP_EncryptUpdate(pCtx, m_vecCipher.data(), &cub1, m_vecPlain.data(), (int)m_vecPlain.size());
        EVP_EncryptFinal_ex(pCtx, m_vecCipher.data() + cub1, &cub2);
        EVP_CIPHER_CTX_free(pCtx);
        m_vecCipher.resize((size_t)(cub1 + cub2));
    }
    std::vector<uint8> m_vecPlain, m_vecCipher;
    uint8 m_rgubKey[16];
};

// The stream's payload decryption, as the receive path's decryption stage runs it for each
// encrypted video packet.
void BM_VideoPayloadDecrypt(benchmark::State &state)
{
    EncryptedPayload_t e((size_t)state.range(0));
    CStreamClient client;
    client.SetSessionKey(e.m_rgubKey, sizeof(e.m_rgubKey));
    CStreamSessionCrypto &dec = client.GetSessionCrypto();
    std::vector<uint8> work(e.m_vecCipher.size());
    uint32 cubPlain = 0;
    memcpy(work.data(), e.m_vecCipher.data(), work.size());
    if (!dec.BDecryptVideoPayload(work.data(), (uint32)work.size(), &cubPlain) || cubPlain != e.m_vecPlain.size() ||
        memcmp(work.data(), e.m_vecPlain.data(), cubPlain) != 0)
        state.SkipWithError("decryption differs from the plaintext");
    for (auto _ : state) {
        memcpy(work.data(), e.m_vecCipher.data(), work.size());
        dec.BDecryptVideoPayload(work.data(), (uint32)work.size(), &cubPlain);
        benchmark::DoNotOptimize(cubPlain);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)work.size());
}

// The anchor: one EVP context keyed once; per payload only the IV is set, then update and final
// (which checks the padding).
void BM_EVPAESCBCKeyedOnce(benchmark::State &state)
{
    EncryptedPayload_t e((size_t)state.range(0));
    EVP_CIPHER_CTX *pCtx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(pCtx, EVP_aes_128_cbc(), nullptr, e.m_rgubKey, k_rgubVideoPayloadIV);
    std::vector<uint8> work(e.m_vecCipher.size());
    int cub1 = 0, cub2 = 0;
    auto fnDecrypt = [&] {
        memcpy(work.data(), e.m_vecCipher.data(), work.size());
        EVP_DecryptInit_ex(pCtx, nullptr, nullptr, nullptr, k_rgubVideoPayloadIV);
        EVP_DecryptUpdate(pCtx, work.data(), &cub1, work.data(), (int)work.size());
        return EVP_DecryptFinal_ex(pCtx, work.data() + cub1, &cub2) == 1;
    };
    if (!fnDecrypt() || (size_t)(cub1 + cub2) != e.m_vecPlain.size() ||
        memcmp(work.data(), e.m_vecPlain.data(), e.m_vecPlain.size()) != 0)
        state.SkipWithError("EVP decryption differs from the plaintext");
    for (auto _ : state) {
        benchmark::DoNotOptimize(fnDecrypt());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(pCtx);
    state.SetBytesProcessed(state.iterations() * (int64_t)work.size());
}
BENCHMARK(BM_VideoPayloadDecrypt)->Arg(1152)->Arg(65536);
BENCHMARK(BM_EVPAESCBCKeyedOnce)->Arg(1152)->Arg(65536);
} // namespace
