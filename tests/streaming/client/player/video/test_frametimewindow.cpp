// The ten-second frame window and the one-second value window: entries leave only once older
// than the window, ages are taken modulo 2^32, and the running statistics follow what enters and
// leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/video/frametimewindow.h"
#include "streaming/client/player/video/valuetimewindow.h"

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

namespace {

std::vector<std::string> g_vecValueWindowAsserts;
bool RecordValueWindowAssert(const char *pszMessage, const char *, int)
{
    g_vecValueWindowAsserts.push_back(pszMessage);
    return true;
}

} // namespace

// The one-second value window: values stay while at most the window old (ages modulo 2^32),
// the total follows what enters and leaves, and average and standard deviation are over the
// values in the window.
TEST(ValueTimeWindow, StatisticsFollowTheValuesInTheWindow)
{
    struct Sample_t
    {
        uint32 m_unTime;
        int32 m_nValue;
    };
    struct Case_t
    {
        const char *m_pszName;
        std::vector<Sample_t> m_vecSamples; // times relative to the start
        int m_nCount;
        int64 m_nTotal;
        double m_flAverage, m_flDeviation;
    } rgCases[] = {
        {"one value", {{0, 7}}, 1, 7, 7.0, 0.0},
        {"2 4 4 4 5 5 7 9", {{0, 2}, {1, 4}, {2, 4}, {3, 4}, {4, 5}, {5, 5}, {6, 7}, {7, 9}}, 8, 40, 5.0, 2.0},
        {"exactly one second old stays", {{0, 10}, {0x10000, 20}}, 2, 30, 15.0, 5.0},
        {"one unit older leaves", {{0, 10}, {0x8000, 4}, {0x10001, 20}}, 2, 24, 12.0, 8.0},
        {"all old values leave", {{0, 100}, {1, 100}, {0x30000, 3}}, 1, 3, 3.0, 0.0},
    };
    for (uint32 unStart : {0x200000u, 0xFFFFC000u}) { // the second crosses the wrap of the clock
        for (const Case_t &c : rgCases) {
            CValueTimeWindow window;
            EXPECT_EQ(window.GetWindowLength(), 0x10000u);
            EXPECT_EQ(window.GetAverage(), 0.0);
            EXPECT_EQ(window.GetStandardDeviation(), 0.0);
            for (const Sample_t &sample : c.m_vecSamples)
                window.AddSample(sample.m_nValue, unStart + sample.m_unTime);
            EXPECT_EQ(window.Count(), c.m_nCount) << c.m_pszName << std::hex << " at " << unStart;
            EXPECT_EQ(window.GetTotal(), c.m_nTotal) << c.m_pszName;
            EXPECT_DOUBLE_EQ(window.GetAverage(), c.m_flAverage) << c.m_pszName;
            EXPECT_DOUBLE_EQ(window.GetStandardDeviation(), c.m_flDeviation) << c.m_pszName;
        }
    }
}

TEST(ValueTimeWindow, AValueThatLowersTheTotalFailsTheAssertionAndIsKept)
{
    g_vecValueWindowAsserts.clear();
    SetAssertHookForTesting(RecordValueWindowAssert);
    CValueTimeWindow window;
    window.AddSample(5, 1000);
    window.AddSample(0, 1001);
    EXPECT_TRUE(g_vecValueWindowAsserts.empty());
    window.AddSample(-3, 1002);
    SetAssertHookForTesting(nullptr);
    ASSERT_EQ(g_vecValueWindowAsserts.size(), 1u);
    EXPECT_NE(g_vecValueWindowAsserts[0].find("( m_nTotalSamples + *pSample ) >= m_nTotalSamples"), std::string::npos)
        << g_vecValueWindowAsserts[0];
    EXPECT_EQ(window.Count(), 3);
    EXPECT_EQ(window.GetTotal(), 2);
}
