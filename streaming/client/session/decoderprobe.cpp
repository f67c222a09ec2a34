// Codec probes of the decoding library and the decoder factory seam.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>

#include "streaming/client/session/istreamdecoder.h"

namespace
{
std::atomic<int> g_rgnForce[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::atomic<StreamDecoderFactory_t> g_pfnFactory{nullptr};
std::atomic<VideoCodecProbe_t> g_pfnVideoProbe{nullptr};
}

void SetVideoCodecProbe(VideoCodecProbe_t pfnProbe) { g_pfnVideoProbe.store(pfnProbe); }

bool BAVCodecSupportsVideoCodec(EStreamVideoCodec eCodec)
{
    if ((int)eCodec >= 0 && (int)eCodec < 16 && g_rgnForce[(int)eCodec].load() >= 0)
        return g_rgnForce[(int)eCodec].load() != 0;
    if (VideoCodecProbe_t pfn = g_pfnVideoProbe.load())
        return pfn(eCodec);
    AVCodecID eID;
    switch (eCodec) {
    case k_EStreamVideoCodecH264: eID = AV_CODEC_ID_H264; break;
    case k_EStreamVideoCodecHEVC: eID = AV_CODEC_ID_HEVC; break;
    case k_EStreamVideoCodecAV1: eID = AV_CODEC_ID_AV1; break;
    default: return false;
    }
    return avcodec_find_decoder(eID) != nullptr;
}

void SetAVCodecSupportForTesting(EStreamVideoCodec eCodec, int nForce)
{
    if ((int)eCodec >= 0 && (int)eCodec < 16)
        g_rgnForce[(int)eCodec].store(nForce);
}

void SetStreamDecoderFactory(StreamDecoderFactory_t pfnFactory) { g_pfnFactory.store(pfnFactory); }

IStreamDecoder *CreateStreamDecoder(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo, int nCodec,
                                    int nA, int nB)
{
    StreamDecoderFactory_t pfn = g_pfnFactory.load();
    return pfn ? pfn(pSession, pPlayer, bVideo, nCodec, nA, nB) : nullptr;
}
