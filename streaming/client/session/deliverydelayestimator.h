// CDeliveryDelayEstimator: how long the player holds a decoded video frame after its capture
// time so that frames with uneven network and decode times are shown at an even pace. It learns
// the delay from the ages of the frames handed to the player, one window of samples at a time.
#pragma once

#include <atomic>
#include <string>

#include "kbase/ktypes.h"
#include "streaming/common/framestats.h"

class CDeliveryDelayEstimator
{
public:
    CDeliveryDelayEstimator(const char *pszName, int nWindow);

    // One frame: its capture timestamp and the stream time it reached the player (decode thread).
    void AddSample(uint32 unTimestamp, uint32 unNow, bool bLog);
    // Whether a frame with this timestamp may be shown now (main thread).
    bool BIsFrameDue(uint32 unTimestamp) const;
    // Whether a frame with this timestamp may be shown at stream time unNow (any thread).
    bool BIsFrameDueAt(uint32 unTimestamp, uint32 unNow) const;
    // Milliseconds until the frame is due; 0 when no delay is known.
    int GetMsUntilDue(uint32 unTimestamp) const;
    // The delay in milliseconds; 0 when there is no estimate yet (every frame is then due).
    int32 GetDelay() const { return m_nDelay.load(std::memory_order_relaxed); }

    // Age of a timestamp at a stream time in milliseconds (negative for a future timestamp; the
    // stream clock's wrap is taken as the shorter way round). Never fails.
    static float AgeMilliseconds(uint32 unTimestamp, uint32 unNow);

private:
    std::string m_sName;
    int32 m_nCount = 0;
    int32 m_nWindow;
    CFrameStatAccumulator m_Samples;
    // Written on the decode thread, read on the main thread.
    std::atomic<int32> m_nDelay{0};
};
