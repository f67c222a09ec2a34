// The libavcodec accelerator base and the accelerator table.
#include "streaming/client/decode/accel/avcodecaccel.h"

#include <vector>

#include "kbase/dbg.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/decode/avcodecvideofunctions.h"

namespace
{
std::vector<VideoAccelFactory_t> &AccelTable()
{
    static std::vector<VideoAccelFactory_t> s_vec;
    return s_vec;
}
}

void SetVideoAccelFactories(const VideoAccelFactory_t *pFactories, int nCount)
{
    AccelTable().assign(pFactories, pFactories + (nCount > 0 ? nCount : 0));
}

int GetVideoAccelFactoryCount() { return (int)AccelTable().size(); }

const VideoAccelFactory_t &GetVideoAccelFactory(int i) { return AccelTable()[(size_t)i]; }

void CAVCodecAccel::RenderFrame(IVideoFrame *pFrame, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY,
                                int nDstW, int nDstH)
{
    AVFrame *pAVFrame = static_cast<CAVCodecVideoFrame *>(pFrame)->m_pFrame;
    if (!pAVFrame)
        return;
    void *hSurface = pAVFrame->format == AV_PIX_FMT_D3D11 ? (void *)pAVFrame : (void *)pAVFrame->data[3];
    if (!hSurface)
        return;
    RenderSurface(hSurface, nSrcX, nSrcY, nSrcW, nSrcH, nDstX, nDstY, nDstW, nDstH);
}

void CAVCodecAccel::ReleaseFrame(IVideoFrame *) { AssertMsg(false, "This should never be called"); }

void CAVCodecAccel::DisableHardwareAcceleration()
{
    if (m_pSettings)
        m_pSettings->DisableHardwareDecoding();
    if (m_pRestarts)
        m_pRestarts->RequestVideoDecoderRestart(false);
}

void CAVCodecAccel::RequestDecoderRestart()
{
    m_bRestartRequested = true;
    if (m_pRestarts)
        m_pRestarts->RequestVideoDecoderRestart(false);
}

int CAVCodecAccel::CreateVAAPIDevice(const char *pszConnectionType)
{
    CAVCodecFunctions &f = g_AVCodecFunctions;
    if (!f.m_pfnAvHwdeviceCtxCreate)
        return -1;
    AVDictionary *pOptions = nullptr;
    av_dict_set(&pOptions, "connection_type", pszConnectionType, 0);
    int nResult = f.m_pfnAvHwdeviceCtxCreate(&m_pCodecContext->hw_device_ctx, AV_HWDEVICE_TYPE_VAAPI, nullptr, pOptions, 0);
    av_dict_free(&pOptions);
    return nResult;
}
