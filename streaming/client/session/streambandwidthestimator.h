// The frame-arrival rate estimator: from the send and receive times of each video frame, the
// rate at which the link delivered data (receive bit rate) and the rate at which the bytes of
// one frame arrived back to back (link bandwidth), over a 3 s window of frame samples.
#pragma once

#include <atomic>
#include <deque>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"

class CStreamBandwidthEstimator
{
public:
    static constexpr uint32 k_nWindow = 0x30000;
    static constexpr size_t k_nMinSamples = 10;

    // Sockets thread, one call per received data packet of a video frame.
    void AddFramePacket(uint32 unSendTime, uint32 unFirstRecvTime, uint32 unLastRecvTime, uint16 nFrameID, int32 cubBytes);
    // Bits per second; 0 while fewer than ten frame samples were collected (both figures).
    float GetReceiveBitrate() const { return m_flReceiveBitrate.load(std::memory_order_relaxed); }
    float GetLinkBandwidth() const { return m_flLinkBandwidth.load(std::memory_order_relaxed); }
    // Whether a sample has aged out of the window yet (false: the figures cover the whole stream so far).
    bool BSamplesExpired() const { return m_bExpired.load(std::memory_order_relaxed); }
    // The frame samples in the window; 0 when none (takes the estimator's lock).
    size_t GetSampleCount();

private:
    struct Sample_t
    {
        uint32 m_unTime, m_unSpread, m_unDuration, m_unGap;
        int32 m_nBytes;
    };
    CThreadMutex m_Mutex;
    bool m_bHaveFrame = false;
    uint16 m_nFrameID = 0;
    uint32 m_unSendTime = 0;
    uint32 m_unLastRecvTime = 0;
    int32 m_nBytes = 0;
    std::deque<Sample_t> m_Samples;
    uint64 m_unSumSpread = 0, m_unSumDuration = 0, m_unSumGap = 0;
    int64 m_nSumBytes = 0;
    std::atomic<bool> m_bExpired{false};
    std::atomic<float> m_flReceiveBitrate{0.0f};
    std::atomic<float> m_flLinkBandwidth{0.0f};
};
