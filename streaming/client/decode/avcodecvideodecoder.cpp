// The libavcodec video decoder.
#include "streaming/client/decode/avcodecvideodecoder.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "kbase/sysinfo.h"
#include "streaming/client/decode/accel/avcodecaccel.h"
#include "streaming/client/decode/avcodecvideofunctions.h"
#include "streaming/client/decode/videodecoderstandalone.h"
#include "streaming/client/session/istreamplayer.h"

namespace
{
std::atomic<int> g_nForcedThreadCount{0};

AVPixelFormat GetFormatCallback(AVCodecContext *pContext, const AVPixelFormat *pFormats)
{
    CStreamDecoderH264AVCodec *pDecoder = (CStreamDecoderH264AVCodec *)pContext->opaque;
    return pDecoder ? pDecoder->GetFormat(pFormats) : AV_PIX_FMT_NONE;
}
}

void AVCodecLogCallback(void *, int nLevel, const char *pszFormat, va_list args)
{
    const char *pszLevel;
    switch (nLevel) {
    case AV_LOG_PANIC:
    case AV_LOG_FATAL: pszLevel = "fatal error"; break;
    case AV_LOG_ERROR: pszLevel = "error"; break;
    case AV_LOG_WARNING: pszLevel = "warning"; break;
    case AV_LOG_INFO: pszLevel = "info"; break;
    case AV_LOG_VERBOSE: pszLevel = "verbose"; break;
    default: return;
    }
    char szMessage[1024];
    vsnprintf(szMessage, sizeof(szMessage), pszFormat, args);
    size_t cch = strlen(szMessage);
    while (cch > 0 && (szMessage[cch - 1] == '\n' || szMessage[cch - 1] == '\r' || szMessage[cch - 1] == ' ' ||
                       szMessage[cch - 1] == '\t'))
        szMessage[--cch] = '\0';
    LogDetail("ffmpeg %s: %s\n", pszLevel, szMessage);
}

void SetDecoderThreadCountForTesting(int n) { g_nForcedThreadCount.store(n); }

int GetDecoderThreadCount()
{
    int n = g_nForcedThreadCount.load();
    if (n <= 0)
        n = GetCPUInfo().m_nPhysicalProcessors;
    return n > 4 ? 4 : n;
}

// ---- CAVCodecVideoFrame -------------------------------------------------------------------------

CAVCodecVideoFrame::CAVCodecVideoFrame(std::shared_ptr<CAVCodecVideoFramePool> pPool) : m_pPool(std::move(pPool))
{
    m_pFrame = g_AVCodecFunctions.m_pfnAvFrameAlloc();
    AssertMsg(m_pFrame, "m_pFrame");
}

CAVCodecVideoFrame::~CAVCodecVideoFrame() { g_AVCodecFunctions.m_pfnAvFrameFree(&m_pFrame); }

int32 CAVCodecVideoFrame::GetDataSize() const
{
    return m_nHeight * m_pFrame->linesize[0] + (m_nHeight / 2) * m_pFrame->linesize[1] +
           (m_nHeight / 2) * m_pFrame->linesize[2];
}

void CAVCodecVideoFrame::ReleasePicture()
{
    // The buffer goes back to libavcodec's pool for the next picture.
    g_AVCodecFunctions.m_pfnAvFrameUnref(m_pFrame);
}

void CAVCodecVideoFrame::Release()
{
    g_AVCodecFunctions.m_pfnAvFrameUnref(m_pFrame);
    m_bSuperseded = false;
    if (!m_pPool) {
        delete this;
        return;
    }
    m_pPool->m_Mutex.Lock();
    bool bClosed = m_pPool->m_bClosed;
    if (!bClosed)
        m_pPool->m_vecFree.push_back(this);
    m_pPool->m_Mutex.Unlock();
    if (bClosed)
        delete this;
}

// ---- CStreamDecoderH264AVCodec ------------------------------------------------------------------

CStreamDecoderH264AVCodec::CStreamDecoderH264AVCodec(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer,
                                                     EStreamVideoCodec eCodec)
    : CStreamDecoderH264(pSession, pPlayer), m_pSettings(pSession), m_pRestarts(pSession),
      m_eCodecID(GetAVCodecID(eCodec))
{
    g_AVCodecFunctions.BLoad();
    g_AVCodecFunctions.m_pfnAvLogSetCallback(AVCodecLogCallback);
}

CStreamDecoderH264AVCodec::~CStreamDecoderH264AVCodec()
{
    // Normally Stop ran Shutdown; a decoder never started still frees what Init made.
    if (m_pContext || m_pParser || m_pAccel || !m_pPool->m_vecFree.empty())
        Shutdown();
    m_pPool->m_Mutex.Lock();
    m_pPool->m_bClosed = true;
    std::vector<CAVCodecVideoFrame *> vecFree;
    vecFree.swap(m_pPool->m_vecFree);
    m_pPool->m_Mutex.Unlock();
    for (CAVCodecVideoFrame *p : vecFree)
        delete p;
}

void CStreamDecoderH264AVCodec::Init(const std::string &)
{
    CAVCodecFunctions &f = g_AVCodecFunctions;
    bool bHardware = BHardwareDecodingEnabled();
    const AVCodec *pCodec = FindAVCodecDecoder(m_eCodecID, bHardware, nullptr);
    if (!pCodec) {
        LogMessage("Couldn't get ffmpeg codec\n");
        return;
    }
    AVCodecContext *pContext = f.m_pfnAvcodecAllocContext3(pCodec);
    if (!pContext) {
        LogMessage("Couldn't get ffmpeg codec context\n");
        return;
    }
    pContext->width = m_nWidth;
    pContext->height = m_nHeight;
    pContext->coded_width = (m_nWidth + 31) & ~31;
    pContext->coded_height = (m_nHeight + 15) & ~15;
    pContext->opaque = this;
    pContext->get_format = GetFormatCallback;
    if (pCodec->capabilities & AV_CODEC_CAP_SLICE_THREADS) {
        int n = GetDecoderThreadCount();
        if (n > 1) {
            pContext->thread_count = n;
            pContext->thread_type = FF_THREAD_SLICE;
        }
    }
    if (m_eCodecID == AV_CODEC_ID_H264)
        pContext->flags2 |= AV_CODEC_FLAG2_FAST;
    m_pContext = pContext;
    m_bOpening = true;
    int nResult = f.m_pfnAvcodecOpen2(pContext, pCodec, nullptr);
    m_bOpening = false;
    if (nResult != 0) {
        LogMessage("Couldn't open ffmpeg codec: %d\n", nResult);
        // No half-open context stays behind: DecodeFrame sees none and calls no libavcodec.
        f.m_pfnAvcodecFreeContext(&m_pContext);
        m_pContext = nullptr;
        return;
    }
    m_pParser = f.m_pfnAvParserInit(pContext->codec_id);
    if (m_pParser)
        m_pParser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    else if (m_eCodecID != AV_CODEC_ID_AV1)
        LogMessage("Couldn't get ffmpeg parser context\n");
}

AVPixelFormat CStreamDecoderH264AVCodec::GetFormat(const AVPixelFormat *pFormats)
{
    if (m_bThreaded && !m_bOpening) {
        std::vector<AVPixelFormat> vec;
        for (const AVPixelFormat *p = pFormats; *p != AV_PIX_FMT_NONE; ++p)
            vec.push_back(*p);
        vec.push_back(AV_PIX_FMT_NONE);
        m_vecRequestedFormats.swap(vec);
        m_bFormatRequestPending.store(true, std::memory_order_release);
        while (m_bFormatRequestPending.load(std::memory_order_acquire) && m_bDecoding.load())
            ThreadSleep(1);
        if (!m_bDecoding.load())
            return AV_PIX_FMT_NONE;
        return (AVPixelFormat)m_eFormatAnswer.load();
    }
    return ChoosePixelFormat(pFormats);
}

void CStreamDecoderH264AVCodec::RunFrame()
{
    if (!m_bFormatRequestPending.load(std::memory_order_acquire))
        return;
    m_eFormatAnswer.store(ChoosePixelFormat(m_vecRequestedFormats.data()));
    m_bFormatRequestPending.store(false, std::memory_order_release);
}

AVPixelFormat CStreamDecoderH264AVCodec::ChoosePixelFormat(const AVPixelFormat *pFormats)
{
    CAVCodecFunctions &f = g_AVCodecFunctions;
    if (m_pAccel) {
        // The player lets go of every frame that might still reference the old accelerator.
        if (m_pPlayer)
            m_pPlayer->FlushVideoFrames();
        delete m_pAccel;
        m_pAccel = nullptr;
    }
    AVPixelFormat eSoftware = AV_PIX_FMT_NONE;
    if (m_eCodecID != AV_CODEC_ID_HEVC && m_eCodecID != AV_CODEC_ID_AV1) {
        for (const AVPixelFormat *p = pFormats; *p != AV_PIX_FMT_NONE; ++p)
            if (*p == AV_PIX_FMT_YUV420P || *p == AV_PIX_FMT_YUVJ420P) {
                eSoftware = *p;
                break;
            }
    }
    bool bHardware = BHardwareDecodingEnabled();
    CUtlString sDescription;
    AVPixelFormat eAnswer = AV_PIX_FMT_NONE;
    bool bTriedAccelerators = false;
    if (eSoftware == AV_PIX_FMT_NONE || bHardware) {
        for (const AVPixelFormat *p = pFormats; *p != AV_PIX_FMT_NONE && !m_pAccel; ++p) {
            if (*p != AV_PIX_FMT_VAAPI)
                continue;
            for (int i = 0; i < GetVideoAccelFactoryCount(); ++i) {
                CAVCodecAccel *pAccel = GetVideoAccelFactory(i).m_pfnCreate(m_pSettings, m_pRestarts, m_pContext,
                                                                           AV_PIX_FMT_VAAPI);
                if (!pAccel)
                    continue;
                bTriedAccelerators = true;
                if (pAccel->BInit()) {
                    m_pAccel = pAccel;
                    break;
                }
                delete pAccel;
                // What the failed accelerator left in the context goes before the next one tries.
                if (m_pContext) {
                    if (m_pContext->hw_frames_ctx)
                        f.m_pfnAvBufferUnref(&m_pContext->hw_frames_ctx);
                    if (m_pContext->hw_device_ctx)
                        f.m_pfnAvBufferUnref(&m_pContext->hw_device_ctx);
                }
            }
            if (m_pAccel) {
                m_eHardwarePixelFormat = AV_PIX_FMT_VAAPI;
                m_pAccel->GetDescription(sDescription);
                eAnswer = AV_PIX_FMT_VAAPI;
            }
        }
    }
    int nThreads = m_pContext ? m_pContext->thread_count : 1;
    // Hardware decoding was asked for and no accelerator took the stream: one line says so, the
    // accelerators' reasons are detail.
    if (!m_pAccel && bTriedAccelerators && !m_bSoftwareFallbackTold) {
        m_bSoftwareFallbackTold = true;
        LogWarning("no hardware decoder: software decoding\n");
    }
    if (!m_pAccel) {
        m_eHardwarePixelFormat = AV_PIX_FMT_NONE;
        char szDescription[128];
        snprintf(szDescription, sizeof(szDescription), "libavcodec software decoding with %d thread%s", nThreads,
                 nThreads >= 2 ? "s" : "");
        sDescription.Set(szDescription);
        eAnswer = eSoftware;
    }
    LogMessage("%s\n", sDescription.String());
    if (m_pReports)
        m_pReports->OnDecoderInfo(sDescription.String(), nThreads);
    if (eAnswer == AV_PIX_FMT_NONE)
        LogMessage("No suitable pixel format found\n");
    return eAnswer;
}

CAVCodecVideoFrame *CStreamDecoderH264AVCodec::PopPooledFrame()
{
    CAVCodecVideoFrame *pFrame = nullptr;
    m_pPool->m_Mutex.Lock();
    if (!m_pPool->m_vecFree.empty()) {
        pFrame = m_pPool->m_vecFree.back();
        m_pPool->m_vecFree.pop_back();
    }
    m_pPool->m_Mutex.Unlock();
    if (!pFrame)
        pFrame = new CAVCodecVideoFrame(m_pPool);
    pFrame->m_pAccel = nullptr;
    return pFrame;
}

void CStreamDecoderH264AVCodec::DecodeFrame(uint16 nFrameID, uint32 unTimestamp, IStreamDataBuffers *pBuffers)
{
    CAVCodecFunctions &f = g_AVCodecFunctions;
    if (!m_pContext) {
        // Init failed: nothing to decode with. The frame is reported and nothing else happens
        // (a restart would fail the same way).
        MarkFrameComplete(nFrameID, k_EStreamFrameResultDroppedDecodeCorrupt);
        return;
    }
    const uint8 *pData = pBuffers->MakeContiguous();
    int nLength = 0;
    pBuffers->GetBuffer(0, &nLength);
    AVPacket *pPacket = f.m_pfnAvPacketAlloc();
    if (!pPacket) {
        MarkFrameComplete(nFrameID, k_EStreamFrameResultDroppedDecodeCorrupt);
        return;
    }
    if (m_pParser) {
        uint8 *pOut = nullptr;
        int nOut = 0;
        int nUsed = f.m_pfnAvParserParse2(m_pParser, m_pContext, &pOut, &nOut, pData, nLength, AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        // An empty packet would tell libavcodec the stream ended: it counts as corrupt too.
        if (nUsed != nLength || nOut <= 0) {
            MarkFrameComplete(nFrameID, k_EStreamFrameResultDroppedDecodeCorrupt);
            f.m_pfnAvPacketFree(&pPacket);
            return;
        }
        pPacket->data = pOut;
        pPacket->size = nOut;
    } else {
        if (nLength <= 0 || f.m_pfnAvNewPacket(pPacket, nLength) != 0) {
            MarkFrameComplete(nFrameID, k_EStreamFrameResultDroppedDecodeCorrupt);
            f.m_pfnAvPacketFree(&pPacket);
            return;
        }
        memcpy(pPacket->data, pData, (size_t)nLength);
    }

    CAVCodecVideoFrame *pFrame = PopPooledFrame();
    int nResult = f.m_pfnAvcodecSendPacket(m_pContext, pPacket);
    if (nResult != 0) {
        LogMessage("avcodec_send_packet() returned %d\n", nResult);
        if (nResult == AVERROR(EIO)) {
            LogMessage("Underlying device I/O error -- disabling hardware acceleration\n");
            m_bDisableHardwareRequested.store(true);
        }
        RequestRestart();
    }
    int nWidth, nHeight;
    nResult = f.m_pfnAvcodecReceiveFrame(m_pContext, pFrame->m_pFrame);
    if (nResult == 0) {
        nWidth = pFrame->m_pFrame->width;
        nHeight = pFrame->m_pFrame->height;
    } else {
        if (nResult == AVERROR(EAGAIN))
            MarkFrameComplete(nFrameID, k_EStreamFrameResultDroppedReset);
        else
            LogMessage("avcodec_receive_frame() returned %d\n", nResult);
        MarkFrameComplete(nFrameID, k_EStreamFrameResultDroppedDecodeCorrupt);
        SendKeyframeRequest();
        f.m_pfnAvFrameUnref(pFrame->m_pFrame);
        nWidth = m_pContext->width;
        nHeight = m_pContext->height;
    }
    if (nWidth > 0 && nHeight > 0) {
        if (nWidth != m_nWidth || nHeight != m_nHeight)
            SetVideoSize(nWidth, nHeight);
        pFrame->m_nFrameID = nFrameID;
        pFrame->m_unTimestamp = unTimestamp;
        int eFormat = pFrame->m_pFrame->format;
        if (eFormat == AV_PIX_FMT_YUV420P || eFormat == AV_PIX_FMT_YUVJ420P) {
            pFrame->m_pAccel = nullptr;
            pFrame->SetFormat(k_EVideoFormatYV12, m_nWidth, m_nHeight);
        } else if (m_eHardwarePixelFormat != AV_PIX_FMT_NONE && eFormat == m_eHardwarePixelFormat) {
            pFrame->m_pAccel = (IVideoAccel *)m_pAccel;
            pFrame->SetFormat(k_EVideoFormatAccel, m_nWidth, m_nHeight);
        } else {
            pFrame->m_pAccel = nullptr;
            pFrame->SetFormat(k_EVideoFormatNone, m_nWidth, m_nHeight);
        }
        if (m_pPlayer)
            m_pPlayer->OnVideoFrame(pFrame);
        else
            pFrame->Release();
    } else {
        pFrame->Release();
    }
    f.m_pfnAvPacketFree(&pPacket);
}

void CStreamDecoderH264AVCodec::Shutdown()
{
    CAVCodecFunctions &f = g_AVCodecFunctions;
    // Frames go back before the accelerator and the context do.
    CStreamDecoderVideo::Shutdown();
    m_pPool->m_Mutex.Lock();
    std::vector<CAVCodecVideoFrame *> vecFree;
    vecFree.swap(m_pPool->m_vecFree);
    m_pPool->m_Mutex.Unlock();
    for (CAVCodecVideoFrame *p : vecFree)
        delete p;
    delete m_pAccel;
    m_pAccel = nullptr;
    m_eHardwarePixelFormat = AV_PIX_FMT_NONE;
    if (m_pParser) {
        f.m_pfnAvParserClose(m_pParser);
        m_pParser = nullptr;
    }
    if (m_pContext)
        f.m_pfnAvcodecFreeContext(&m_pContext);
    m_pContext = nullptr;
    m_bFormatRequestPending.store(false);
    if (m_bDisableHardwareRequested.exchange(false) && m_pSettings)
        m_pSettings->DisableHardwareDecoding();
}

// ---- factory ------------------------------------------------------------------------------------

IStreamDecoder *CreateVideoStreamDecoder(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, int nCodec)
{
    EStreamVideoCodec eCodec = (EStreamVideoCodec)nCodec;
    if (BStandaloneDecoderSupportsVideoCodec(eCodec))
        return new CStreamDecoderH264Standalone(pSession, pPlayer, eCodec);
    if (GetAVCodecID(eCodec) == AV_CODEC_ID_NONE || !BAVCodecProbeVideoCodec(eCodec))
        return nullptr;
    return new CStreamDecoderH264AVCodec(pSession, pPlayer, eCodec);
}

IStreamDecoder *VideoStreamDecoderFactory(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo,
                                          int nCodec, int, int)
{
    return bVideo ? CreateVideoStreamDecoder(pSession, pPlayer, nCodec) : nullptr;
}

void RegisterVideoDecoding() { SetVideoCodecProbe(&BAVCodecProbeVideoCodec); }
