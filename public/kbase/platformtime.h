// The kbase time base: one process-wide nanosecond clock that never runs backwards (the
// boot-time clock, read through the test-clock seam), seconds and microseconds since the time
// base was set up, thread sleeps and yields, and thread-safe calendar conversions.
#pragma once

#include <ctime>

#include "kbase/ktypes.h"

// Sets the frequency (1e9 ticks per second) and takes the base time from CLOCK_MONOTONIC.
// Runs lazily on the first reading; calling it again re-takes the base.
void InitTimeBase();

// 7 (CLOCK_BOOTTIME): the clock that stream time reads. Never fails.
int GetTimeClockId();

// Boot-time clock in nanoseconds; never lower than the previous result of any thread (a clock
// that stepped back reads as the last value again). Never fails.
uint64 GetTimeNanoseconds();
// Seconds and microseconds since the time base was set up; never fail. While the test clock is
// installed the base is 0, so these read the test clock's own value.
double GetTimeSeconds();
uint64 GetTimeMicroseconds();

// Ticks per second (always 1,000,000,000); never fails.
uint64 GetClockFrequency();
// Whole milliseconds between two tick readings, rounded down. An end before the start is not
// refused: the difference wraps to a huge value.
uint64 TicksToMilliseconds(uint64 nStartTicks, uint64 nEndTicks);

// 0 yields the processor once; otherwise sleeps the given milliseconds.
void ThreadSleep(unsigned int nMilliseconds);
// Sleeps the given microseconds; an interrupted sleep is not resumed.
void ThreadSleepMicroseconds(uint64 nMicroseconds);
// usleep(ms * 1000), no special case for 0.
void ThreadSleepMilliseconds(int nMilliseconds);
void ThreadYield();
void ThreadYieldProcessor();

// The calendar time in UTC (or the local zone) written into *pResult, which is returned. Null
// when the year does not fit a struct tm (*pResult then unspecified).
struct tm *ThreadSafeGMTime(const time_t *pTime, struct tm *pResult);
struct tm *ThreadSafeLocalTime(const time_t *pTime, struct tm *pResult);
