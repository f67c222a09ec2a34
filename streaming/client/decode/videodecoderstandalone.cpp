// The standalone hardware decoder.
#include "streaming/client/decode/videodecoderstandalone.h"

#include "kbase/dbg.h"
#include "streaming/client/session/istreamplayer.h"

CStreamDecoderH264Standalone::CStreamDecoderH264Standalone(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer,
                                                           EStreamVideoCodec eCodec, IVideoAccel *pAccel)
    : CStreamDecoderH264(pReports, pPlayer), m_eCodec(eCodec), m_pAccel(pAccel)
{
}

CStreamDecoderH264Standalone::~CStreamDecoderH264Standalone()
{
    if (m_pAccel) {
        m_pAccel->Shutdown();
        delete m_pAccel;
    }
}

const char *CStreamDecoderH264Standalone::GetCodecName(EStreamVideoCodec eCodec)
{
    switch (eCodec) {
    case k_EStreamVideoCodecH264: return "H.264";
    case k_EStreamVideoCodecHEVC: return "HEVC";
    case k_EStreamVideoCodecAV1: return "AV1";
    case k_EStreamVideoCodecPyrowave: return "Pyrowave";
    default: return "UNKNOWN";
    }
}

void CStreamDecoderH264Standalone::Init(const std::string &)
{
    if (!m_pAccel) {
        LogMessage("Couldn't create %s hardware decoder\n", GetCodecName(m_eCodec));
        return;
    }
    CUtlString sDescription;
    m_pAccel->GetDescription(sDescription);
    LogMessage("%s\n", sDescription.String());
    if (m_pReports)
        m_pReports->OnDecoderInfo(sDescription.String(), 1);
}

void CStreamDecoderH264Standalone::SetTargetFramerate(uint32 unNumerator, uint32 unDenominator)
{
    if (m_pAccel)
        m_pAccel->SetTargetFramerate(unNumerator, unDenominator);
}

void CStreamDecoderH264Standalone::SetTargetBitrate(int32 nKbitPerSecond)
{
    if (m_pAccel)
        m_pAccel->SetTargetBitrate(nKbitPerSecond);
}

void CStreamDecoderH264Standalone::OnEncryptedStreamBegin()
{
    if (m_pAccel)
        m_pAccel->OnEncryptedStreamBegin();
}

void CStreamDecoderH264Standalone::OnEncryptedStreamEnd()
{
    if (m_pAccel)
        m_pAccel->OnEncryptedStreamEnd();
}

void CStreamDecoderH264Standalone::DecodeFrame(uint16 nFrameID, uint32 unTimestamp, IStreamDataBuffers *pBuffers)
{
    EStreamFrameResult eResult = k_EStreamFrameResultDroppedDecodeCorrupt;
    if (m_pAccel) {
        IVideoFrame *pFrame = nullptr;
        if (m_pAccel->BDecodeFrame(nFrameID, unTimestamp, pBuffers, &pFrame, &eResult) && pFrame) {
            if (pFrame->m_nWidth > 0 && pFrame->m_nHeight > 0) {
                if (pFrame->m_nWidth != m_nWidth || pFrame->m_nHeight != m_nHeight)
                    SetVideoSize(pFrame->m_nWidth, pFrame->m_nHeight);
                if (m_pPlayer)
                    m_pPlayer->OnVideoFrame(pFrame);
                else
                    pFrame->Release();
                return;
            }
            // A frame without a size is not delivered; it counts as corrupt.
            pFrame->Release();
            eResult = k_EStreamFrameResultDroppedDecodeCorrupt;
        }
    }
    MarkFrameComplete(nFrameID, eResult);
    if (m_pAccel)
        SendKeyframeRequest();
    else
        RequestRestart();
}

void CStreamDecoderH264Standalone::ResetDecoder()
{
    CStreamDecoderVideo::ResetDecoder();
    if (m_pAccel)
        m_pAccel->Reset();
}

void CStreamDecoderH264Standalone::Shutdown()
{
    CStreamDecoderVideo::Shutdown();
    if (m_pAccel) {
        m_pAccel->Shutdown();
        delete m_pAccel;
        m_pAccel = nullptr;
    }
}
