// The player base: taking the newest due frame from its decoded-video queue, and the frame-id
// accounting that reports every video frame to the client once.
#include "streaming/client/session/istreamplayer.h"

#include "kbase/dbg.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/client/session/streamdecodedframes.h"

IStreamPlayer::~IStreamPlayer()
{
    AssertMsg(!m_pCurrentVideo, "!m_pCurrentVideo");
    AssertMsg(!m_pPreviousVideo, "!m_pPreviousVideo");
    // Whatever a player forgot is still released rather than leaked.
    FlushVideoFrames();
}

void IStreamPlayer::OnVideoFrame(IVideoFrame *pFrame) { m_VideoFrames.Push(pFrame, GetStreamTimestamp()); }

CVideoFrame *IStreamPlayer::CreateVideoFrame(uint16 nFrameID, uint32 unTimestamp)
{
    AssertMsg(m_eDataVideoFormat != k_EVideoFormatNone, "m_eDataVideoFormat != k_EVideoFormatNone");
    uint8 nChannel = m_pClient ? m_pClient->GetVideoChannel() : 0;
    CVideoFrame *pFrame = new CVideoFrame(nChannel, nFrameID, unTimestamp);
    pFrame->SetFormat(m_eDataVideoFormat, m_nVideoWidth, m_nVideoHeight);
    return pFrame;
}

bool IStreamPlayer::BTakeNewestVideoFrame()
{
    IVideoFrame *pNewest = nullptr;
    while (IVideoFrame *p = m_VideoFrames.PeekNext()) {
        if (p->m_bSuperseded) {
            // A newer frame was due behind it when it was superseded: it and anything older
            // taken so far end DroppedLate, oldest first.
            m_VideoFrames.TakeNext();
            if (pNewest)
                FinishVideoFrame(pNewest, k_EStreamFrameResultDroppedLate, true);
            pNewest = nullptr;
            FinishVideoFrame(p, k_EStreamFrameResultDroppedLate, true);
            continue;
        }
        if (!m_VideoDeliveryDelay.BIsFrameDue(p->GetTimestamp()))
            break;
        m_VideoFrames.TakeNext();
        if (pNewest)
            FinishVideoFrame(pNewest, k_EStreamFrameResultDroppedLate, true);
        pNewest = p;
    }
    m_pCurrentVideo = pNewest;
    return pNewest != nullptr;
}

void IStreamPlayer::ReportVideoFrameResult(uint16 nFrameID, EStreamFrameResult eResult)
{
    if (m_pClient)
        m_pClient->MarkFrameComplete(k_EStreamingVideoData, nFrameID, eResult);
}

void IStreamPlayer::FinishVideoFrame(IVideoFrame *pFrame, EStreamFrameResult eResult, bool bRelease)
{
    uint16 nFrameID = pFrame->GetFrameID();
    if (m_bFirstVideoFrame) {
        m_nNextVideoFrameID = nFrameID;
        m_bFirstVideoFrame = false;
    }
    // Ids never finished count as lost. A frame older than the expected one (a restart that went
    // back) is reported alone and sets the expectation, rather than walking the whole id space.
    if ((int16)(uint16)(nFrameID - m_nNextVideoFrameID) > 0) {
        while (m_nNextVideoFrameID != nFrameID) {
            ReportVideoFrameResult(m_nNextVideoFrameID, k_EStreamFrameResultDroppedNetworkLost);
            ++m_nNextVideoFrameID;
        }
    }
    m_nNextVideoFrameID = (uint16)(nFrameID + 1);
    ReportVideoFrameResult(nFrameID, eResult);
    if (bRelease)
        pFrame->Release();
}

void IStreamPlayer::FinishCurrentVideoFrame(EStreamFrameResult eResult)
{
    if (!m_pCurrentVideo)
        return;
    if (m_pPreviousVideo)
        m_pPreviousVideo->Release();
    m_pPreviousVideo = m_pCurrentVideo;
    m_pCurrentVideo = nullptr;
    FinishVideoFrame(m_pPreviousVideo, eResult, false);
}

void IStreamPlayer::FlushVideoFrames()
{
    m_VideoFrames.Flush();
    for (IVideoFrame **pp : {&m_pCurrentVideo, &m_pPreviousVideo}) {
        if (*pp)
            (*pp)->Release();
        *pp = nullptr;
    }
}

int IStreamPlayer::GetMsUntilNextVideoFrame()
{
    IVideoFrame *pNext = m_VideoFrames.PeekNext();
    if (!pNext)
        return -1;
    return m_VideoDeliveryDelay.GetMsUntilDue(pNext->GetTimestamp());
}
