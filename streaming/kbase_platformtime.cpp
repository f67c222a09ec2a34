// The kbase time base. Readings come from the boot-time clock through the test-clock seam; the
// base is taken from CLOCK_MONOTONIC, so readings count from initialisation plus any time the
// machine spent suspended before it (intervals are unaffected).
#include <atomic>
#include <cerrno>
#include <ctime>

#include <sched.h>
#include <unistd.h>

#include "kbase/platformtime.h"
#include "kbase/testclock.h"
#include "streaming/kbase_platformtime_internal.h"

namespace {

constexpr uint64 k_nNanosecondsPerSecond = 1000000000ull;

std::atomic<uint64> s_nClockFrequency{0};
std::atomic<double> s_flFrequency{0.0};
std::atomic<double> s_flMicrosecondsPerTick{0.0};
std::atomic<uint64> s_nBaseTime{0};
// Highest reading returned so far: one for the real clock, one for the test clock (which a test
// may set anywhere, and which must not be held back by real readings).
std::atomic<uint64> s_nLastReturned{0};
std::atomic<uint64> s_nLastReturnedTestClock{0};

uint64 BaseTime()
{
    return KbaseBTestClockActive() ? 0 : s_nBaseTime.load(std::memory_order_relaxed);
}

} // namespace

uint64 KbaseTimeRaiseToLast(std::atomic<uint64> &nLastReturned, uint64 nReading)
{
    uint64 nLast = nLastReturned.load(std::memory_order_relaxed);
    while (nReading > nLast) {
        if (nLastReturned.compare_exchange_weak(nLast, nReading, std::memory_order_relaxed))
            return nReading;
    }
    return nLast;
}

void KbaseTimeResetTestClockLast()
{
    s_nLastReturnedTestClock.store(0, std::memory_order_relaxed);
}

void InitTimeBase()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64 nBase = uint64(ts.tv_sec) * k_nNanosecondsPerSecond + uint64(ts.tv_nsec);
    s_nBaseTime.store(nBase, std::memory_order_relaxed);
    KbaseTimeRaiseToLast(s_nLastReturned, nBase);
    s_flFrequency.store(1e9, std::memory_order_relaxed);
    s_flMicrosecondsPerTick.store(1e6 / 1e9, std::memory_order_relaxed);
    s_nClockFrequency.store(k_nNanosecondsPerSecond, std::memory_order_release);
}

int GetTimeClockId()
{
    return CLOCK_BOOTTIME;
}

uint64 GetTimeNanoseconds()
{
    if (s_nClockFrequency.load(std::memory_order_acquire) == 0)
        InitTimeBase();
    bool bTestClock = KbaseBTestClockActive();
    uint64 nReading = KbaseReadBootClockNanoseconds();
    return KbaseTimeRaiseToLast(bTestClock ? s_nLastReturnedTestClock : s_nLastReturned, nReading);
}

double GetTimeSeconds()
{
    uint64 nNow = GetTimeNanoseconds();
    return double(nNow - BaseTime()) / s_flFrequency.load(std::memory_order_relaxed);
}

uint64 GetTimeMicroseconds()
{
    uint64 nNow = GetTimeNanoseconds();
    return uint64(double(nNow - BaseTime()) * s_flMicrosecondsPerTick.load(std::memory_order_relaxed));
}

uint64 GetClockFrequency()
{
    if (s_nClockFrequency.load(std::memory_order_acquire) == 0)
        InitTimeBase();
    return s_nClockFrequency.load(std::memory_order_relaxed);
}

uint64 TicksToMilliseconds(uint64 nStartTicks, uint64 nEndTicks)
{
    if (s_nClockFrequency.load(std::memory_order_acquire) == 0 && s_nBaseTime.load(std::memory_order_relaxed) == 0)
        InitTimeBase();
    uint64 nFrequency = s_nClockFrequency.load(std::memory_order_relaxed);
    uint64 nDelta = nEndTicks - nStartTicks;
    return (nDelta / nFrequency) * 1000 + ((nDelta % nFrequency) * 1000) / nFrequency;
}

void ThreadSleep(unsigned int nMilliseconds)
{
    if (nMilliseconds == 0) {
        sched_yield();
        return;
    }
    timespec ts;
    ts.tv_sec = nMilliseconds / 1000;
    ts.tv_nsec = long(nMilliseconds % 1000) * 1000000L;
    nanosleep(&ts, nullptr);
}

void ThreadSleepMicroseconds(uint64 nMicroseconds)
{
    timespec ts;
    ts.tv_sec = time_t(nMicroseconds / 1000000u);
    ts.tv_nsec = long(nMicroseconds % 1000000u) * 1000L;
    nanosleep(&ts, nullptr);
}

void ThreadSleepMilliseconds(int nMilliseconds)
{
    usleep(useconds_t(nMilliseconds) * 1000u);
}

void ThreadYield()
{
    sched_yield();
}

void ThreadYieldProcessor()
{
    sched_yield();
}

struct tm *ThreadSafeGMTime(const time_t *pTime, struct tm *pResult)
{
    return gmtime_r(pTime, pResult);
}

struct tm *ThreadSafeLocalTime(const time_t *pTime, struct tm *pResult)
{
    return localtime_r(pTime, pResult);
}
