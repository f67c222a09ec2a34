// The ten-second frame window: entries leave only once older than the window, ages are taken
// modulo 2^32, and the running statistics follow what enters and leaves.
#include <gtest/gtest.h>

#include <vector>

#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/video/frametimewindow.h"

namespace {

class CRecordingListener : public CFrameTimeWindow::IListener
{
public:
    float OnFrameAdded(const FrameTimeEntry_t &entry, int nEntries) override
    {
        m_vecAddedCounts.push_back(nEntries);
        m_vecAddedTimes.push_back(entry.m_unTime);
        return 42.0f;
    }
    void OnFrameRemoved(const FrameTimeEntry_t &entry, uint32 unAge) override
    {
        m_vecRemovedTimes.push_back(entry.m_unTime);
        m_vecRemovedAges.push_back(unAge);
    }
    std::vector<int> m_vecAddedCounts;
    std::vector<uint32> m_vecAddedTimes, m_vecRemovedTimes, m_vecRemovedAges;
};

CFrameEventTimes Displayed(uint32 unStart, uint32 unComplete)
{
    CFrameEventTimes t;
    t.SetEventTime(k_EStreamFrameEventStart, unStart);
    t.SetEventTime(k_EStreamFrameEventComplete, unComplete);
    t.m_eResult = k_EStreamFrameResultDisplayed;
    return t;
}

} // namespace

TEST(FrameTimeWindow, AnEntryExactlyTheWindowOldStaysOneUnitMoreLeaves)
{
    // Starting just below the wrap: the third sample is past 2^32 and must still see the first
    // as 0xA0000 old, not as ancient.
    for (uint32 unStart : {0x100000u, 0xFFFF8000u}) {
        CFrameTimeWindow window;
        CRecordingListener listener;
        window.SetListener(&listener);
        window.AddSample(CFrameEventTimes(), false, unStart);
        window.AddSample(CFrameEventTimes(), false, unStart + 0x50000);
        EXPECT_FLOAT_EQ(window.AddSample(CFrameEventTimes(), false, unStart + 0xA0000), 42.0f);
        EXPECT_EQ(window.Count(), 3) << std::hex << unStart;
        EXPECT_FALSE(window.BExpired());
        window.AddSample(CFrameEventTimes(), false, unStart + 0xA0001);
        EXPECT_EQ(window.Count(), 3) << std::hex << unStart;
        EXPECT_TRUE(window.BExpired());
        ASSERT_EQ(listener.m_vecRemovedTimes.size(), 1u);
        EXPECT_EQ(listener.m_vecRemovedTimes[0], unStart);
        EXPECT_EQ(listener.m_vecRemovedAges[0], 0xA0001u);
        EXPECT_EQ(window.Entry(0).m_unTime, unStart + 0x50000);
    }
}

TEST(FrameTimeWindow, ALongPauseLeavesOnlyTheNewEntry)
{
    CFrameTimeWindow window;
    CRecordingListener listener;
    window.SetListener(&listener);
    for (uint32 i = 0; i < 5; ++i)
        window.AddSample(CFrameEventTimes(), i % 2 == 1, 0x10000 * i);
    window.AddSample(CFrameEventTimes(), false, 0x40000 + 0x200000);
    EXPECT_EQ(window.Count(), 1);
    EXPECT_EQ(listener.m_vecRemovedTimes.size(), 5u);
    EXPECT_EQ(listener.m_vecAddedCounts.back(), 1);
}

TEST(FrameTimeWindow, WithoutAListenerNothingIsAveragedAndTheResultIsZero)
{
    CFrameTimeWindow window;
    window.SetListener(nullptr);
    EXPECT_FLOAT_EQ(window.AddSample(Displayed(0x10000, 0x11000), false, 0x20000), 0.0f);
    EXPECT_EQ(window.Count(), 1);
    EXPECT_EQ(window.GetPresentedCount(), 0);
}

TEST(FrameTimeWindow, StatisticsFollowEntriesInAndOut)
{
    CFrameTimeWindow window;
    // 0x1000 is 62.5 ms, 0x2000 is 125 ms of frame duration.
    window.AddSample(Displayed(0x10000, 0x11000), false, 0x100000);
    window.AddSample(CFrameEventTimes(), true, 0x100000);
    float flAverage = window.AddSample(Displayed(0x20000, 0x22000), false, 0x110000);
    EXPECT_EQ(window.GetPresentedCount(), 2);
    EXPECT_EQ(window.GetDroppedCount(), 1);
    EXPECT_NEAR(flAverage, 93.75f, 0.01f);
    EXPECT_NEAR(window.GetAverageFrameDurationMS(), 93.75f, 0.01f);
    // The first two leave; the average is recomputed on the next add.
    window.AddSample(Displayed(0x30000, 0x32000), false, 0x1A8000);
    EXPECT_EQ(window.Count(), 2);
    EXPECT_EQ(window.GetPresentedCount(), 2);
    EXPECT_EQ(window.GetDroppedCount(), 0);
    EXPECT_NEAR(window.GetAverageFrameDurationMS(), 125.0f, 0.01f);
}

TEST(FrameTimeWindow, LatencyCountsOnlyDisplayedFramesWithInput)
{
    CFrameTimeWindow window;
    CFrameEventTimes withInput = Displayed(0x10000, 0x11000);
    withInput.SetEventTime(k_EStreamInputEventStart, 0x8000);
    withInput.SetEventTime(k_EStreamInputEventRecv, 0x9000);
    window.AddSample(withInput, false, 0x20000);
    window.AddSample(Displayed(0x10000, 0x11000), false, 0x20000);
    EXPECT_EQ(window.GetLatencyCount(), 1);
    EXPECT_NEAR(window.GetAverageInputLatencyMS(), 62.5f, 0.01f);
}
