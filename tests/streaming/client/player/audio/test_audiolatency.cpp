// The audio latency by stage: each callback's first frame is followed back to the write that
// stored it (host stamp, send, receive, written), the device's buffer closes the road; medians
// and 99th percentiles per stage, and the jitter buffer's level from the first second on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "streaming/client/player/audio/audiojitterbuffer.h"
#include "streaming/client/player/audio/audiolatency.h"
#include "streaming/common/streampacket.h"

namespace {

uint32 StreamMs(double flMs) { return (uint32)(flMs * k_nStreamTimeSecond / 1000.0); }

AudioFrameTimes_t FrameTimes(uint32 unStamp, uint32 unSent, uint32 unReceived)
{
    AudioFrameTimes_t t;
    t.m_unStamp = unStamp;
    t.m_unSent = unSent;
    t.m_unReceived = unReceived;
    return t;
}

TEST(AudioLatencyStats, EachStageOfTheFirstFramePlayed)
{
    const uint32 unT = 5 * k_nStreamTimeSecond;
    struct Row_t
    {
        const char *m_pszName;
        AudioFrameTimes_t m_Times;
        uint32 m_unWritten;
        int32 m_iFirst;  // where the write went in the ring
        int32 m_iRead;   // where the callback read from
        uint32 m_unNow;
        // Expected ms: total (with the 20 ms device buffer), host, network, decode, buffer.
        int m_rgnMs[5];
    } rows[] = {
        {"a frame's first sample", FrameTimes(unT, unT + StreamMs(2), unT + StreamMs(7)), unT + StreamMs(9), 0, 0, unT + StreamMs(100),
         {120, 2, 5, 2, 91}},
        {"5 ms into the frame (its sound was stamped 5 ms later)", FrameTimes(unT, unT + StreamMs(2), unT + StreamMs(7)), unT + StreamMs(9),
         100, 340, unT + StreamMs(100), {115, 2, 5, 2, 86}},
        {"a write that wrapped round the ring's end", FrameTimes(unT, unT, unT), unT, CAudioJitterBuffer::k_nCapacity - 240,
         120, unT + StreamMs(60), {72, 0, 0, 0, 53}},
        {"unknown send and receive times count in the next stage known", FrameTimes(unT, 0, 0), unT + StreamMs(30), 0, 0,
         unT + StreamMs(80), {100, 0, 0, 30, 50}},
        {"a callback before the stamp (clock offset not settled) counts as 0", FrameTimes(unT, unT, unT), unT, 0, 0,
         unT - k_nStreamTimeSecond, {0, 0, 0, 0, 0}},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszName);
        CAudioLatencyStats stats(48000, 960);
        stats.NotePlayed(row.m_unNow, row.m_iRead, 0);
        EXPECT_EQ(stats.GetCount(), 0) << "nothing written yet: not counted";
        stats.NoteWritten(row.m_Times, row.m_unWritten, row.m_iFirst, 480);
        stats.NotePlayed(row.m_unNow, row.m_iRead, 960);
        ASSERT_EQ(stats.GetCount(), 1);
        const EAudioLatencyStage rgStages[] = {k_EAudioLatencyTotal, k_EAudioLatencyHost, k_EAudioLatencyNetwork,
                                               k_EAudioLatencyDecode, k_EAudioLatencyBuffer};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(stats.GetPercentileMs(rgStages[i], 0.5), row.m_rgnMs[i], 1) << "stage " << i;
        EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyDevice, 0.5), 20);
        EXPECT_EQ(stats.GetDeviceMs(), 20);
    }
}

TEST(AudioLatencyStats, OnlyFramesOnRecordCount)
{
    const uint32 unT = 9 * k_nStreamTimeSecond;
    CAudioLatencyStats stats(48000, 0);
    stats.NoteWritten(FrameTimes(unT, unT, unT), unT, 1000, 480);
    stats.NotePlayed(unT + StreamMs(50), 999, 0);   // just before the write
    stats.NotePlayed(unT + StreamMs(50), 1480, 0);  // just after it
    EXPECT_EQ(stats.GetCount(), 0);
    stats.NoteWritten(FrameTimes(unT, unT, unT), unT, -1, 480);  // nothing stored: no record
    stats.NoteWritten(FrameTimes(unT, unT, unT), unT, 5000, 0);
    stats.NotePlayed(unT + StreamMs(50), 5000, 0);
    EXPECT_EQ(stats.GetCount(), 0);
    // The ring index written again belongs to the newer write.
    stats.NoteWritten(FrameTimes(unT + StreamMs(200), unT + StreamMs(200), unT + StreamMs(200)), unT + StreamMs(200), 1000, 480);
    stats.NotePlayed(unT + StreamMs(250), 1000, 0);
    ASSERT_EQ(stats.GetCount(), 1);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyTotal, 0.5), 50);
    // A write older than the records kept is forgotten.
    for (int i = 0; i < CAudioLatencyStats::k_nWriteRecords; ++i)
        stats.NoteWritten(FrameTimes(unT, unT, unT), unT, 2000, 1);
    stats.NotePlayed(unT + StreamMs(250), 1000, 0);
    EXPECT_EQ(stats.GetCount(), 1);
    // A latency far beyond the histogram lands in its last bin.
    stats.NotePlayed(unT + 10 * k_nStreamTimeSecond, 2000, 0);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyTotal, 1.0), CAudioLatencyStats::k_nMaxLatencyMs);
}

TEST(AudioLatencyStats, MedianAndNinetyNinthPercentile)
{
    CAudioLatencyStats stats(48000, 0);
    const uint32 unT = 100 * k_nStreamTimeSecond;
    stats.NoteWritten(FrameTimes(unT, unT, unT), unT, 0, 480);
    // 100 callbacks: 98 at 60 ms, one at 150 ms and one at 400 ms.
    for (int i = 0; i < 98; ++i)
        stats.NotePlayed(unT + StreamMs(60.5), 0, 0);
    stats.NotePlayed(unT + StreamMs(150.5), 0, 0);
    stats.NotePlayed(unT + StreamMs(400.5), 0, 0);
    EXPECT_EQ(stats.GetCount(), 100);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyTotal, 0.5), 60);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyTotal, 0.99), 150);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyTotal, 1.0), 400);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyBuffer, 0.5), 60);
}

TEST(AudioLatencyStats, LevelCountsFromTheFirstSecondOfSound)
{
    CAudioLatencyStats stats(48000, 960);
    const uint32 unT = 100 * k_nStreamTimeSecond;
    stats.NoteWritten(FrameTimes(unT, unT, unT), unT, 0, 480);
    // The first second of callbacks plays at 200 ms buffered, the next at 60 ms.
    for (int i = 0; i < 100; ++i)
        stats.NotePlayed(unT + StreamMs(i * 20.0), 0, 9600);
    EXPECT_EQ(stats.GetLevelCount(), 50) << "from 1 s after the first counted callback";
    for (int i = 0; i < 100; ++i)
        stats.NotePlayed(unT + StreamMs(2000.0 + i * 20.0), 0, 2880);
    EXPECT_EQ(stats.GetLevelCount(), 150);
    EXPECT_EQ(stats.GetLevelPercentileMs(0.5), 60);
    EXPECT_EQ(stats.GetLevelPercentileMs(0.1), 60);
    EXPECT_EQ(stats.GetLevelPercentileMs(0.99), 200);
}

TEST(AudioLatencyStats, ZeroRateCountsNothing)
{
    CAudioLatencyStats stats(0, 960);
    stats.NoteWritten(FrameTimes(1, 1, 1), 1, 0, 480);
    stats.NotePlayed(2, 0, 0);
    EXPECT_EQ(stats.GetCount(), 0);
    EXPECT_EQ(stats.GetDeviceMs(), 0);
}

// The decoder thread's records beside the playback thread's look-ups: every callback that finds
// its write sees that write's own times (a record torn by a write in progress is never taken),
// and ThreadSanitizer sees the two threads' accesses ordered. The writer goes on past its 20,000
// writes until the playback side has looked up k_nLookups of them: on one processor the writer
// could otherwise make all its writes before the other thread first ran, and nothing was counted.
TEST(AudioLatencyStats, WritesAndCallbacksOnTwoThreads)
{
    constexpr int32 k_nWrites = 20000;
    constexpr int32 k_nLookups = 2000;
    CAudioLatencyStats stats(48000, 0);
    std::atomic<int32> nWritten{0};
    std::atomic<int32> nLookups{0};
    std::atomic<bool> bDone{false};
    // Write k stores ring frames k x 480 on (wrapping round the ring).
    auto RingIndex = [](int32 k) { return (int32)((int64)k * 480 % CAudioJitterBuffer::k_nCapacity); };
    std::thread writer([&] {
        for (int32 k = 0; k < k_nWrites || nLookups.load() < k_nLookups; ++k) {
            // Stamped k ms; received 1 ms and written 2 ms after, so every consistent record has
            // host 0, network 1 and decode 1.
            uint32 unStamp = StreamMs(k);
            stats.NoteWritten(FrameTimes(unStamp, unStamp, unStamp + StreamMs(1)), unStamp + StreamMs(2), RingIndex(k), 480);
            nWritten.store(k + 1);
        }
        bDone = true;
    });
    while (!bDone.load()) {
        int32 k = nWritten.load() - 1;
        if (k >= 0) {
            stats.NotePlayed(StreamMs(k) + StreamMs(30), RingIndex(k), 0);
            nLookups.fetch_add(1);
        }
    }
    writer.join();
    ASSERT_GT(stats.GetCount(), 0);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyHost, 1.0), 0);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyNetwork, 0.0), 1);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyNetwork, 1.0), 1);
    EXPECT_EQ(stats.GetPercentileMs(k_EAudioLatencyDecode, 1.0), 1);
}

} // namespace
