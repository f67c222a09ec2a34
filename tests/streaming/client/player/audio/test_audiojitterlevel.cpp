// The jitter buffer's level in a stream, on the test clock (the model in jitterstreammodel.h):
// steady streams with jitter of 0, 5 and 20 ms, and devices slower and faster than the host.
#include <gtest/gtest.h>

#include "tests/streaming/client/player/audio/jitterstreammodel.h"

// The tests sit in the model's namespace (no using-directive: test sources are compiled many to a
// unit).
namespace JitterStreamModel {

TEST(AudioJitterLevel, SteadyStreamHoldsTheLevelFromTheFirstSecond)
{
    struct Row_t
    {
        double m_flJitterMs;
    } rows[] = {{0}, {5}, {20}};
    for (const Row_t &row : rows) {
        Stream_t s;
        s.m_flJitterMs = row.m_flJitterMs;
        Result_t r = RunStream(s);
        char szName[64];
        snprintf(szName, sizeof(szName), "jitter %.0f ms", row.m_flJitterMs);
        SCOPED_TRACE(szName);
        PrintLevel(szName, r);
        ASSERT_FALSE(r.m_vecWindowMin.empty());
        // Every half second's lowest fill stays in the band that needs no correction (40 to 80
        // ms) from the first second on, so nothing is skipped, repeated or faded.
        EXPECT_GE(LevelPercentile(r.m_vecWindowMin, 0.0), 40.0);
        EXPECT_LE(LevelPercentile(r.m_vecWindowMin, 1.0), 80.0);
        EXPECT_EQ(r.m_nRepeats + r.m_nSkips + r.m_nFadeOuts, 0);
        EXPECT_EQ(r.m_nGapFrames, 0);
        // Held about the 60 ms target: what waits when the device asks and what is left after it
        // took its 20 ms lie either side of it.
        EXPECT_LE(LevelPercentile(r.m_vecBefore, 0.5), 80.0);
        EXPECT_GE(LevelPercentile(r.m_vecAfter, 0.5), 40.0);
        // Host stamp to the sound leaving the device: the level, one device buffer, one frame.
        EXPECT_LE(r.m_nLatencyMedian, 100);
        EXPECT_LE(r.m_nLatencyP99, 110);
    }
}

TEST(AudioJitterLevel, DriftingDeviceIsCorrected)
{
    // A device slower than the host (SDL's disk driver sleeps 20 ms after every 20 ms buffer it
    // writes, and so falls 0.5 to 2 % behind) fills the buffer up; a faster one drains it.
    struct Row_t
    {
        double m_flPeriodMs;
    } rows[] = {{20.35}, {20.1}, {19.8}};
    for (const Row_t &row : rows) {
        Stream_t s;
        s.m_flDevicePeriodMs = row.m_flPeriodMs;
        s.m_flJitterMs = 5;
        s.m_flSeconds = 60;
        Result_t r = RunStream(s);
        char szName[64];
        snprintf(szName, sizeof(szName), "device period %.2f ms", row.m_flPeriodMs);
        SCOPED_TRACE(szName);
        PrintLevel(szName, r);
        ASSERT_FALSE(r.m_vecWindowMin.empty());
        bool bSlow = row.m_flPeriodMs > 20.0;
        // The level never runs away: skips take back what a slow device leaves, repeats make up
        // what a fast one takes, each back to the target, and no sound goes missing.
        EXPECT_GT(bSlow ? r.m_nSkips : r.m_nRepeats, 0);
        EXPECT_EQ(bSlow ? r.m_nRepeats : r.m_nSkips, 0);
        EXPECT_EQ(r.m_nFadeOuts, 0);
        EXPECT_EQ(r.m_nGapFrames, 0);
        EXPECT_GE(LevelPercentile(r.m_vecWindowMin, 0.0), 25.0);
        EXPECT_LE(LevelPercentile(r.m_vecWindowMin, 1.0), 95.0);
        EXPECT_LE(LevelPercentile(r.m_vecBefore, 1.0), 125.0);
    }
}

} // namespace JitterStreamModel
