#include <atomic>
#include <ctime>

#include "kbase/testclock.h"
#include "streaming/kbase_platformtime_internal.h"

static std::atomic<bool> s_bTestClock{false};
static std::atomic<uint64> s_nTestClockNanoseconds{0};

uint64 KbaseReadBootClockNanoseconds()
{
    if (s_bTestClock.load(std::memory_order_acquire))
        return s_nTestClockNanoseconds.load(std::memory_order_acquire);
    timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return uint64(ts.tv_sec) * 1000000000ull + uint64(ts.tv_nsec);
}

void KbaseSetTestClockNanoseconds(uint64 nNanoseconds)
{
    // A newly set test clock may stand below earlier readings: start its never-decreasing
    // reading afresh.
    KbaseTimeResetTestClockLast();
    s_nTestClockNanoseconds.store(nNanoseconds, std::memory_order_release);
    s_bTestClock.store(true, std::memory_order_release);
}

void KbaseAdvanceTestClockNanoseconds(uint64 nDelta)
{
    s_nTestClockNanoseconds.fetch_add(nDelta, std::memory_order_acq_rel);
}

void KbaseClearTestClock()
{
    s_bTestClock.store(false, std::memory_order_release);
    KbaseTimeResetTestClockLast();
}

bool KbaseBTestClockActive()
{
    return s_bTestClock.load(std::memory_order_acquire);
}
