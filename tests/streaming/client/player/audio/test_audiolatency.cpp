// The audio latency histogram: callback time minus the host time of the first frame it plays,
// from the newest write's end and the fill before the read; median and 99th percentile.
#include <gtest/gtest.h>

#include "streaming/client/player/audio/audiolatency.h"
#include "streaming/common/streampacket.h"

namespace {

TEST(AudioLatencyStats, PlayedTimeMinusHostTimeOfTheFirstFramePlayed)
{
    CAudioLatencyStats stats(48000);
    stats.NotePlayed(1000 * k_nStreamTimeSecond, 0); // nothing written yet: not counted
    EXPECT_EQ(stats.GetCount(), 0);
    EXPECT_EQ(stats.GetPercentileMs(0.5), 0);
    // A 10 ms frame stamped at t = 5 s: it ends at 5.010 s. A callback at 5.100 s with 20 ms
    // buffered plays the frame that was made at 4.990 s: 110 ms.
    const uint32 unT = 5 * k_nStreamTimeSecond;
    stats.NoteWritten(unT, 480);
    stats.NotePlayed(unT + 100 * k_nStreamTimeSecond / 1000, 960);
    EXPECT_EQ(stats.GetCount(), 1);
    EXPECT_NEAR(stats.GetPercentileMs(0.5), 110, 1);
    // A callback before the frame's host time (clock offset not settled) counts as 0 ms; one far
    // beyond the histogram lands in its last bin.
    stats.NotePlayed(unT - k_nStreamTimeSecond, 0);
    stats.NotePlayed(unT + 10 * k_nStreamTimeSecond, 0);
    EXPECT_EQ(stats.GetCount(), 3);
    EXPECT_EQ(stats.GetPercentileMs(0.0), 0);
    EXPECT_EQ(stats.GetPercentileMs(1.0), CAudioLatencyStats::k_nMaxLatencyMs);
    stats.NoteWritten(unT, 0); // ignored
    stats.NoteWritten(unT, -5);
}

TEST(AudioLatencyStats, MedianAndNinetyNinthPercentile)
{
    CAudioLatencyStats stats(48000);
    const uint32 unT = 100 * k_nStreamTimeSecond;
    stats.NoteWritten(unT, 480);
    const uint32 unEnd = unT + 480 * k_nStreamTimeSecond / 48000;
    // 100 callbacks: 98 at 60 ms, one at 150 ms and one at 400 ms after the newest write's end
    // (nothing buffered).
    for (int i = 0; i < 98; ++i)
        stats.NotePlayed(unEnd + 60 * k_nStreamTimeSecond / 1000 + 1, 0);
    stats.NotePlayed(unEnd + 150 * k_nStreamTimeSecond / 1000 + 1, 0);
    stats.NotePlayed(unEnd + 400 * k_nStreamTimeSecond / 1000 + 1, 0);
    EXPECT_EQ(stats.GetCount(), 100);
    EXPECT_EQ(stats.GetPercentileMs(0.5), 60);
    EXPECT_EQ(stats.GetPercentileMs(0.99), 150);
    EXPECT_EQ(stats.GetPercentileMs(1.0), 400);
}

TEST(AudioLatencyStats, ZeroRateCountsNothing)
{
    CAudioLatencyStats stats(0);
    stats.NoteWritten(1, 480);
    stats.NotePlayed(2, 0);
    EXPECT_EQ(stats.GetCount(), 0);
}

} // namespace
