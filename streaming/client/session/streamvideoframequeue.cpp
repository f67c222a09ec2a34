// The decoded-video frame queue between the decoder thread and the render pass.
#include "streaming/client/session/streamvideoframequeue.h"

void CStreamVideoFrameQueue::Push(IVideoFrame *pFrame, uint32 unNow)
{
    m_pDelay->AddSample(pFrame->GetTimestamp(), unNow, false);
    m_Queue.Lock();
    m_Queue.PushLocked(pFrame, pFrame->GetDataSize());
    int nNewestDue = -1;
    for (int i = 0; i < m_Queue.CountLocked(); ++i) {
        if (!m_pDelay->BIsFrameDueAt(m_Queue.ItemLocked(i)->GetTimestamp(), unNow))
            break;
        nNewestDue = i;
    }
    for (int i = nNewestDue - 1; i >= 0 && !m_Queue.ItemLocked(i)->m_bSuperseded; --i)
        m_Queue.ItemLocked(i)->Supersede();
    m_Queue.Unlock();
    m_Queue.Signal();
}

IVideoFrame *CStreamVideoFrameQueue::PeekNext()
{
    if (!m_pNext)
        m_pNext = m_Queue.Pop();
    return m_pNext;
}

void CStreamVideoFrameQueue::Flush()
{
    while (IVideoFrame *p = m_Queue.Pop())
        p->Release();
    if (m_pNext)
        m_pNext->Release();
    m_pNext = nullptr;
}
