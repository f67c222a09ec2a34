#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kbase/platformtime.h"
#include "kbase/testclock.h"
#include "streaming/kbase_platformtime_internal.h"

namespace {

class TimeTest : public ::testing::Test
{
protected:
    void TearDown() override { KbaseClearTestClock(); }
};

TEST_F(TimeTest, ManyThreadsReadingNeverSeeTimeGoBack)
{
    const int kThreads = 8, kReads = 20000;
    std::atomic<bool> bBackwards{false};
    std::atomic<uint64> nShared{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            uint64 nPrevious = 0;
            for (int i = 0; i < kReads; ++i) {
                // Readings published by other threads before this call must not be exceeded
                // by what this call returns in the other direction.
                uint64 nBefore = nShared.load();
                uint64 nNow = GetTimeNanoseconds();
                if (nNow < nPrevious || nNow < nBefore)
                    bBackwards = true;
                nPrevious = nNow;
                uint64 nExpected = nShared.load();
                while (nNow > nExpected && !nShared.compare_exchange_weak(nExpected, nNow)) {
                }
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_FALSE(bBackwards);
}

TEST_F(TimeTest, ReadingBelowTheStoredValueReturnsTheStoredValue)
{
    struct {
        uint64 stored, reading, result;
    } const table[] = {{100, 50, 100}, {100, 100, 100}, {100, 150, 150}, {0, 7, 7}, {~0ull, 1, ~0ull}};
    for (const auto &row : table) {
        std::atomic<uint64> nLast{row.stored};
        EXPECT_EQ(KbaseTimeRaiseToLast(nLast, row.reading), row.result);
        EXPECT_EQ(nLast.load(), row.result);
    }
}

TEST_F(TimeTest, TestClockDrivesEveryReading)
{
    KbaseSetTestClockNanoseconds(5000000000ull);
    EXPECT_EQ(GetTimeNanoseconds(), 5000000000ull);
    EXPECT_DOUBLE_EQ(GetTimeSeconds(), 5.0);
    EXPECT_EQ(GetTimeMicroseconds(), 5000000u);
    KbaseAdvanceTestClockNanoseconds(1500000000ull);
    EXPECT_EQ(GetTimeNanoseconds(), 6500000000ull);
    EXPECT_EQ(GetTimeMicroseconds(), 6500000u);
    // A new test clock may stand lower than what was read before.
    KbaseSetTestClockNanoseconds(1000);
    EXPECT_EQ(GetTimeNanoseconds(), 1000u);
    KbaseClearTestClock();
    EXPECT_GT(GetTimeNanoseconds(), 1000u); // the real clock again
    uint64 a = GetTimeNanoseconds();
    ThreadSleep(2);
    EXPECT_GT(GetTimeNanoseconds(), a);
}

TEST_F(TimeTest, MicrosecondsAgreeWithSeconds)
{
    double flSeconds = GetTimeSeconds();
    uint64 nMicroseconds = GetTimeMicroseconds();
    double flSecondsAfter = GetTimeSeconds();
    EXPECT_GE(double(nMicroseconds), flSeconds * 1e6 - 1.0);
    EXPECT_LE(double(nMicroseconds), flSecondsAfter * 1e6 + 1.0);
}

TEST_F(TimeTest, TicksToMilliseconds)
{
    EXPECT_EQ(GetClockFrequency(), 1000000000u);
    EXPECT_EQ(GetTimeClockId(), 7);
    struct {
        uint64 start, end, ms;
    } const table[] = {
        {0, 1500000000ull, 1500},
        {123456789, 123456789, 0},
        {10, 10 + 999999, 0},
        {10, 10 + 1000000, 1},
        {0, 18000000000000000000ull, 18000000000000ull}, // no overflow in the product
    };
    for (const auto &row : table)
        EXPECT_EQ(TicksToMilliseconds(row.start, row.end), row.ms) << row.end;
}

TEST_F(TimeTest, SleepsAndCalendar)
{
    uint64 nStart = GetTimeNanoseconds();
    ThreadSleep(0);
    ThreadYield();
    ThreadSleep(1);
    EXPECT_GE(GetTimeNanoseconds() - nStart, 1000000u); // slept at least the asked millisecond
    nStart = GetTimeNanoseconds();
    ThreadSleepMicroseconds(1500);
    EXPECT_GE(GetTimeNanoseconds() - nStart, 1500000u);

    time_t t = 86400 * 365 + 3661; // 1971-01-01 01:01:01 UTC
    struct tm result;
    ASSERT_EQ(ThreadSafeGMTime(&t, &result), &result);
    EXPECT_EQ(result.tm_year, 71);
    EXPECT_EQ(result.tm_hour, 1);
    EXPECT_EQ(result.tm_min, 1);
    EXPECT_EQ(result.tm_sec, 1);
    EXPECT_EQ(ThreadSafeLocalTime(&t, &result), &result);
}

} // namespace
