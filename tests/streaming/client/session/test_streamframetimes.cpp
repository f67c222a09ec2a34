// The frame-timing ring: a frame's record is found only while its slot holds it and it was
// received; media outside the four are refused.
#include <gtest/gtest.h>

#include "streaming/client/session/streamframetimes.h"

namespace
{
TEST(StreamFrameTimes, FoundOnlyWhileTheSlotHoldsTheReceivedFrame)
{
    CStreamFrameTimes times;
    CFrameEventTimes &slot = times.Slot(1, 7);
    slot.Clear();
    slot.m_nFrameID = 7;
    EXPECT_EQ(times.Find(1, 7), nullptr) << "not received yet";
    slot.SetEventTime(k_EStreamFrameEventRecv, 1234);
    EXPECT_EQ(times.Find(1, 7), &slot);
    EXPECT_EQ(times.Find(0, 7), nullptr) << "media are apart";
    EXPECT_EQ(times.Find(1, 7 + CStreamFrameTimes::k_nRingSize), nullptr) << "same slot, another frame";
    EXPECT_EQ(&times.Slot(1, 7 + CStreamFrameTimes::k_nRingSize), &slot);
    EXPECT_EQ(times.Find(-1, 7), nullptr);
    EXPECT_EQ(times.Find(CStreamFrameTimes::k_nMedia, 7), nullptr);
}
} // namespace
