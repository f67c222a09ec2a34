// The libavcodec entry-point table and the codec probe.
#include "streaming/client/decode/avcodecvideofunctions.h"

#include <atomic>
#include <cstdlib>

#include "kbase/dbg.h"

CAVCodecFunctions g_AVCodecFunctions;

namespace
{
void ReleaseAtExit()
{
    if (g_AVCodecFunctions.m_nUseCount > 0) {
        g_AVCodecFunctions.m_nUseCount = 1;
        g_AVCodecFunctions.Release();
    }
}

std::atomic<int> g_nVAAPIForce{-1};
}

bool CAVCodecFunctions::BLoad()
{
    if (m_nUseCount > 0) {
        ++m_nUseCount;
        return true;
    }
    m_pfnAvcodecAllocContext3 = &avcodec_alloc_context3;
    m_pfnAvcodecFindDecoder = &avcodec_find_decoder;
    m_pfnAvCodecIterate = &av_codec_iterate;
    m_pfnAvCodecIsDecoder = &av_codec_is_decoder;
    m_pfnAvcodecFreeContext = &avcodec_free_context;
    m_pfnAvcodecOpen2 = &avcodec_open2;
    m_pfnAvcodecReceiveFrame = &avcodec_receive_frame;
    m_pfnAvPacketAlloc = &av_packet_alloc;
    m_pfnAvNewPacket = &av_new_packet;
    m_pfnAvPacketFree = &av_packet_free;
    m_pfnAvcodecSendPacket = &avcodec_send_packet;
    m_pfnAvParserClose = &av_parser_close;
    m_pfnAvParserInit = &av_parser_init;
    m_pfnAvParserParse2 = &av_parser_parse2;
    m_pfnAvcodecGetHwConfig = &avcodec_get_hw_config;
    m_pfnAvGetPixFmtName = &av_get_pix_fmt_name;
    m_pfnAvBufferUnref = &av_buffer_unref;
    m_pfnAvFrameAlloc = &av_frame_alloc;
    m_pfnAvFrameFree = &av_frame_free;
    m_pfnAvFrameGetSideData = &av_frame_get_side_data;
    m_pfnAvFrameUnref = &av_frame_unref;
    m_pfnAvHwdeviceCtxAlloc = &av_hwdevice_ctx_alloc;
    m_pfnAvHwdeviceCtxCreate = &av_hwdevice_ctx_create;
    m_pfnAvHwdeviceCtxInit = &av_hwdevice_ctx_init;
    m_pfnAvLogSetCallback = &av_log_set_callback;
    m_pfnAvcodecGetHwFramesParameters = &avcodec_get_hw_frames_parameters;
    m_pfnAvHwframeCtxInit = &av_hwframe_ctx_init;
    m_pfnAvHwframeMap = &av_hwframe_map;
    m_nUseCount = 1;
    static bool s_bAtExit = false;
    if (!s_bAtExit) {
        s_bAtExit = true;
        atexit(ReleaseAtExit);
    }
    return true;
}

int CAVCodecFunctions::Release()
{
    if (m_nUseCount > 0)
        --m_nUseCount;
    return m_nUseCount;
}

AVCodecID GetAVCodecID(EStreamVideoCodec eCodec)
{
    switch (eCodec) {
    case k_EStreamVideoCodecH264: return AV_CODEC_ID_H264;
    case k_EStreamVideoCodecHEVC: return AV_CODEC_ID_HEVC;
    case k_EStreamVideoCodecAV1: return AV_CODEC_ID_AV1;
    default: return AV_CODEC_ID_NONE;
    }
}

static bool BIsUsableHWConfigFormat(AVPixelFormat e)
{
    return e == AV_PIX_FMT_YUV420P || e == AV_PIX_FMT_YUVJ420P || e == AV_PIX_FMT_VAAPI;
}

void SetVAAPIDeviceAvailableForTesting(int nForce) { g_nVAAPIForce.store(nForce); }

bool BVAAPIDeviceAvailable()
{
    int nForce = g_nVAAPIForce.load();
    if (nForce >= 0)
        return nForce != 0;
    static const bool s_bAvailable = [] {
        g_AVCodecFunctions.BLoad();
        AVBufferRef *pDevice = nullptr;
        int nResult = g_AVCodecFunctions.m_pfnAvHwdeviceCtxCreate(&pDevice, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
        if (pDevice)
            g_AVCodecFunctions.m_pfnAvBufferUnref(&pDevice);
        return nResult == 0;
    }();
    return s_bAvailable;
}

const AVCodec *FindAVCodecDecoder(AVCodecID eID, bool bPreferHardware, bool *pbIsHardware)
{
    CAVCodecFunctions &f = g_AVCodecFunctions;
    f.BLoad();
    const AVCodec *pFirst = nullptr, *pHardware = nullptr;
    void *pIter = nullptr;
    while (const AVCodec *pCodec = f.m_pfnAvCodecIterate(&pIter)) {
        if (pCodec->id != eID || !f.m_pfnAvCodecIsDecoder(pCodec) || (pCodec->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
            continue;
        if (!pFirst)
            pFirst = pCodec;
        if (!pHardware) {
            for (int i = 0;; ++i) {
                const AVCodecHWConfig *pConfig = f.m_pfnAvcodecGetHwConfig(pCodec, i);
                if (!pConfig)
                    break;
                if (BIsUsableHWConfigFormat(pConfig->pix_fmt)) {
                    pHardware = pCodec;
                    break;
                }
            }
        }
    }
    if (eID == AV_CODEC_ID_HEVC || eID == AV_CODEC_ID_AV1) {
        // These are decoded by hardware only: a static hardware configuration is not enough,
        // the device must open too.
        if (pHardware && !BVAAPIDeviceAvailable())
            pHardware = nullptr;
        if (pbIsHardware)
            *pbIsHardware = pHardware != nullptr;
        return pHardware;
    }
    if (pFirst && pHardware) {
        if (pbIsHardware)
            *pbIsHardware = bPreferHardware;
        return bPreferHardware ? pHardware : pFirst;
    }
    if (pbIsHardware)
        *pbIsHardware = pHardware != nullptr;
    return pHardware ? pHardware : pFirst;
}

bool BAVCodecProbeVideoCodec(EStreamVideoCodec eCodec)
{
    AVCodecID eID = GetAVCodecID(eCodec);
    if (eID == AV_CODEC_ID_NONE)
        return false;
    return FindAVCodecDecoder(eID, true, nullptr) != nullptr;
}
