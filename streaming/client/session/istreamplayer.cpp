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
    m_VideoFrameQueue.Lock();
    m_VideoFrameQueue.PushLocked(pFrame, pFrame->GetDataSize());
    // A queued frame with a newer due frame behind it can only end DroppedLate: its picture goes
    // now, so a render pass that stalls (a busy machine, a slow present) holds one due picture
    // and the ones not yet due, not a backlog of full pictures. The frames stay queued in order,
    // so every id is still finished once, in order, on the main thread.
    int nNewestDue = -1;
    for (int i = 0; i < m_VideoFrameQueue.CountLocked(); ++i) {
        if (!m_VideoDeliveryDelay.BIsFrameDueAt(m_VideoFrameQueue.ItemLocked(i)->GetTimestamp(), unNow))
            break;
        nNewestDue = i;
    }
    for (int i = nNewestDue - 1; i >= 0 && !m_VideoFrameQueue.ItemLocked(i)->m_bSuperseded; --i)
        m_VideoFrameQueue.ItemLocked(i)->Supersede();
    m_VideoFrameQueue.Unlock();
    m_VideoFrameQueue.Signal();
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
    IVideoFrame *pNewest = nullptr;
    for (;;) {
        if (!m_pAvailableVideo)
            m_pAvailableVideo = m_VideoFrameQueue.Pop();
        if (!m_pAvailableVideo)
            break;
        IVideoFrame *p = m_pAvailableVideo;
        if (p->m_bSuperseded) {
            // A newer frame was due behind it when it was superseded: it and anything older
            // taken so far end DroppedLate, oldest first.
            m_pAvailableVideo = nullptr;
            if (pNewest)
                FinishVideoFrame(pNewest, k_EStreamFrameResultDroppedLate, true);
            pNewest = nullptr;
            FinishVideoFrame(p, k_EStreamFrameResultDroppedLate, true);
            continue;
        }
        if (!m_VideoDeliveryDelay.BIsFrameDue(p->GetTimestamp()))
            break;
        m_pAvailableVideo = nullptr;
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
