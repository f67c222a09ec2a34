// The player base: the decoded-video queue, taking the newest due frame, and the frame-id
// accounting that reports every video frame to the client once.
#include "streaming/client/session/istreamplayer.h"

#include "kbase/dbg.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/client/session/streamdecodedframes.h"

IStreamPlayer::~IStreamPlayer()
{
    AssertMsg(!m_pAvailableVideo, "!m_pAvailableVideo");
    AssertMsg(!m_pCurrentVideo, "!m_pCurrentVideo");
    AssertMsg(!m_pPreviousVideo, "!m_pPreviousVideo");
    // Whatever a player forgot is still released rather than leaked.
    FlushVideoFrames();
}

void IStreamPlayer::OnVideoFrame(IVideoFrame *pFrame)
{
    uint32 unNow = GetStreamTimestamp();
    m_VideoDeliveryDelay.AddSample(pFrame->GetTimestamp(), unNow, false);
    m_VideoFrameQueue.Push(pFrame, pFrame->GetDataSize());
}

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
    auto TakeDue = [this]() -> IVideoFrame * {
        if (!m_pAvailableVideo)
            m_pAvailableVideo = m_VideoFrameQueue.Pop();
        if (!m_pAvailableVideo)
            return nullptr;
        if (!m_VideoDeliveryDelay.BIsFrameDue(m_pAvailableVideo->GetTimestamp()))
            return nullptr;
        IVideoFrame *p = m_pAvailableVideo;
        m_pAvailableVideo = nullptr;
        return p;
    };
    IVideoFrame *pNewest = TakeDue();
    if (pNewest) {
        while (IVideoFrame *pNewer = TakeDue()) {
            FinishVideoFrame(pNewest, k_EStreamFrameResultDroppedLate, true);
            pNewest = pNewer;
        }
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
    while (IVideoFrame *p = m_VideoFrameQueue.Pop())
        p->Release();
    for (IVideoFrame **pp : {&m_pAvailableVideo, &m_pCurrentVideo, &m_pPreviousVideo}) {
        if (*pp)
            (*pp)->Release();
        *pp = nullptr;
    }
}

int IStreamPlayer::GetMsUntilNextVideoFrame()
{
    if (!m_pAvailableVideo)
        m_pAvailableVideo = m_VideoFrameQueue.Pop();
    if (!m_pAvailableVideo)
        return -1;
    return m_VideoDeliveryDelay.GetMsUntilDue(m_pAvailableVideo->GetTimestamp());
}
