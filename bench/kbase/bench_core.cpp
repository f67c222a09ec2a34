// kbase hot paths: the clock reading, an uncontended spin lock, and the hand-off of an event
// from one thread to another.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "kbase/platformtime.h"
#include "kbase/threadsync.h"

static void BM_GetTimeNanoseconds(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTimeNanoseconds());
}
BENCHMARK(BM_GetTimeNanoseconds);

// The bare system clock read, for comparison with the reading above.
static void BM_ClockGettimeBoottime(benchmark::State &state)
{
    timespec ts;
    for (auto _ : state) {
        clock_gettime(CLOCK_BOOTTIME, &ts);
        benchmark::DoNotOptimize(ts);
    }
}
BENCHMARK(BM_ClockGettimeBoottime);

static void BM_SpinMutexUncontended(benchmark::State &state)
{
    CThreadSpinMutex mutex;
    for (auto _ : state) {
        mutex.Lock();
        mutex.Unlock();
    }
}
BENCHMARK(BM_SpinMutexUncontended);

static void BM_ThreadMutexUncontended(benchmark::State &state)
{
    CThreadMutex mutex;
    for (auto _ : state) {
        mutex.Lock();
        mutex.Unlock();
    }
}
BENCHMARK(BM_ThreadMutexUncontended);

// One iteration: this thread sets the ping event, the partner's Wait returns and it sets the
// pong event, and this thread's Wait returns. Half of it is one Set-to-Wait hand-off.
static void BM_EventSetToWaitRoundTrip(benchmark::State &state)
{
    CThreadEvent ping(false), pong(false);
    std::atomic<bool> bQuit{false};
    std::thread partner([&] {
        for (;;) {
            ping.Wait();
            if (bQuit.load())
                break;
            pong.Set();
        }
    });
    for (auto _ : state) {
        ping.Set();
        pong.Wait();
    }
    bQuit = true;
    ping.Set();
    partner.join();
    state.counters["handoffs_per_iteration"] = 2;
}
BENCHMARK(BM_EventSetToWaitRoundTrip)->UseRealTime();
