// The rating of a finished measurement: runs that end on a window boundary, inside a window and
// without any frame.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "streaming/common/streampacket.h"
#include "streaming/common/streamqualitystats.h"

namespace
{

struct RunCase_t
{
    const char *m_pszName;
    uint32 m_nFrames;         // frames sent, ids 0..n-1
    uint32 m_nEveryNthLost;   // n: ids n/2, n/2 + n, ... lost; 0: none lost
    size_t m_nWindows;        // windows averaged by Finish
    float m_flLoss;
    float m_flMean;
    float m_flStdDev;
    EStreamQualityRating m_eRating;
};

TEST(StreamQualityRating, FinishedRunsRateTheFramesTheyHold)
{
    // Received frames take 10 and 14 ms in turn: each window's mean is 12 ms, its deviation 2 ms.
    const RunCase_t rgCases[] = {
        // The network test's 600 frames end exactly on the window boundary.
        {"one full window", 600, 0, 1, 0.0f, 12.0f, 2.0f, k_EStreamQualityExcellent},
        {"two full windows", 1200, 0, 2, 0.0f, 12.0f, 2.0f, k_EStreamQualityExcellent},
        // A partial last window is a window of its own.
        {"full and partial window", 900, 0, 2, 0.0f, 12.0f, 2.0f, k_EStreamQualityExcellent},
        // 3 of 600 missing (ids 100, 300, 500): 0.5 percent, fair.
        {"full window with loss", 600, 200, 1, 0.5f, 12.0f, 2.0f, k_EStreamQualityFair},
        // Nothing arrived: one empty window, loss 100, mean 0.
        {"no frames", 0, 0, 1, 100.0f, 0.0f, 0.0f, k_EStreamQualityPoor},
    };
    for (const RunCase_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        CStreamQualityStats stats;
        stats.Reset();
        for (uint32 i = 0; i < c.m_nFrames; ++i) {
            if (c.m_nEveryNthLost && i % c.m_nEveryNthLost == c.m_nEveryNthLost / 2)
                continue;
            stats.AddFrame((uint16)i, 0x10000, 0x10000 + StreamTimeFromMilliseconds(i & 1 ? 14 : 10));
        }
        stats.Finish();
        EXPECT_EQ(stats.GetWindowSummaries().size(), c.m_nWindows);
        EXPECT_NEAR(stats.GetLoss(), c.m_flLoss, 1e-3);
        EXPECT_NEAR(stats.GetMean(), c.m_flMean, 0.02);
        EXPECT_NEAR(stats.GetStdDev(), c.m_flStdDev, 0.02);
        EXPECT_EQ(stats.GetQualityRating(), c.m_eRating);
    }
}

// A stream's run rated by what it held. A clean stream of exactly 600 frames (one full window)
// and one of 643 (a full window and 43 frames) are excellent; frames lost on the way rate by the
// thresholds on the share of all frames lost. Averaged window by window, the 43 frames after the
// first 600 weighed as much as those 600: one frame lost among them read as 1.16 % for the
// whole stream, poor, and the main panel said "Slow Connection".
TEST(StreamQualityRatingRegressions, StreamsRateByTheShareOfAllTheirFrames)
{
    struct StreamCase_t
    {
        const char *m_pszName;
        uint32 m_nFrames;
        std::vector<uint32> m_vecLost; // ids that never arrive
        float m_flLoss;
        EStreamQualityRating m_eRating;
    };
    const std::vector<uint32> vecSixLost = {50, 150, 250, 350, 450, 550};
    const std::vector<uint32> vecSevenLost = {50, 150, 250, 350, 450, 550, 620};
    const StreamCase_t rgCases[] = {
        {"600 clean", 600, {}, 0.0f, k_EStreamQualityExcellent},
        {"643 clean", 643, {}, 0.0f, k_EStreamQualityExcellent},
        {"643, one lost in the last 43", 643, {630}, 100.0f / 643, k_EStreamQualityExcellent},
        {"600, 1 % lost", 600, vecSixLost, 1.0f, k_EStreamQualityPoor},
        {"643, 7 lost (1.09 %)", 643, vecSevenLost, 700.0f / 643, k_EStreamQualityPoor},
        {"643, 6 lost (0.93 %)", 643, vecSixLost, 600.0f / 643, k_EStreamQualityFair},
    };
    for (const StreamCase_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        CStreamQualityStats stats;
        stats.Reset();
        for (uint32 i = 0; i < c.m_nFrames; ++i)
            if (std::find(c.m_vecLost.begin(), c.m_vecLost.end(), i) == c.m_vecLost.end())
                stats.AddFrame((uint16)i, 0x10000, 0x10000 + StreamTimeFromMilliseconds(i & 1 ? 14 : 10));
        stats.Finish();
        EXPECT_NEAR(stats.GetLoss(), c.m_flLoss, 1e-3);
        EXPECT_NEAR(stats.GetMean(), 12.0f, 0.02);
        EXPECT_EQ(stats.GetQualityRating(), c.m_eRating);
    }
}

} // namespace
