// The decoded-video frame queue: the hand-off from the decoder thread to the player's render pass.
//
// Owner: the player base, IStreamPlayer, holds the one queue of a player (IStreamPlayer::
// m_VideoFrames) and nothing else keeps a pointer to it. A frame pushed in belongs to the queue
// until the render pass takes it out; what is still queued at the end is released by Flush or the
// destructor. The decoder thread pushes, the main thread peeks, takes and flushes; the queue's own
// lock orders the two.
#pragma once

#include "kbase/ktypes.h"
#include "streaming/client/session/deliverydelayestimator.h"
#include "streaming/client/session/istreamdecoder.h"

class CStreamVideoFrameQueue
{
public:
    // The delivery delay decides which frames are due; it belongs to the owner and outlives the
    // queue.
    explicit CStreamVideoFrameQueue(CDeliveryDelayEstimator *pDelay) : m_pDelay(pDelay) {}
    ~CStreamVideoFrameQueue() { Flush(); }
    CStreamVideoFrameQueue(const CStreamVideoFrameQueue &) = delete;
    CStreamVideoFrameQueue &operator=(const CStreamVideoFrameQueue &) = delete;

    // Decoder thread. Takes over the frame and samples its delivery delay at unNow. A queued frame
    // with a newer due frame behind it can only end DroppedLate: its picture goes now (Supersede),
    // so a render pass that stalls holds one due picture and the ones not yet due, not a backlog
    // of full pictures. Frames stay queued in order, so every id is still finished once, in order.
    void Push(IVideoFrame *pFrame, uint32 unNow);
    // Main thread. The oldest frame not yet taken (still the queue's), or null when none is queued.
    IVideoFrame *PeekNext();
    // Main thread. Takes the frame PeekNext returned out of the queue; the caller owns it.
    void TakeNext() { m_pNext = nullptr; }
    // Main thread. Releases every queued frame without reporting them.
    void Flush();

private:
    CDeliveryDelayEstimator *m_pDelay;
    CStreamFrameQueue<IVideoFrame> m_Queue;
    // The frame PeekNext popped and the render pass has not taken yet (main thread only).
    IVideoFrame *m_pNext = nullptr;
};
