#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kbase/platformtime.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"

namespace {

uint64 MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64(ts.tv_sec) * 1000000000ull + uint64(ts.tv_nsec);
}

TEST(ThreadEvent, AutoAndManualReset)
{
    struct {
        bool manual;
        int waitsThatSucceed; // Wait(0) calls after one Set
    } const table[] = {{false, 1}, {true, 3}};
    for (const auto &row : table) {
        CThreadEvent event(row.manual);
        EXPECT_FALSE(event.BIsUnusable());
        EXPECT_FALSE(event.Check());
        EXPECT_TRUE(event.Set());
        int nSucceeded = 0;
        for (int i = 0; i < 3; ++i)
            nSucceeded += event.Wait(0) ? 1 : 0;
        EXPECT_EQ(nSucceeded, row.waitsThatSucceed) << row.manual;
        EXPECT_TRUE(event.Reset());
        EXPECT_FALSE(event.Check());
    }
}

TEST(ThreadEvent, AutoResetReleasesExactlyOneWaiter)
{
    CThreadEvent event(false);
    std::atomic<int> nReleased{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(2000))
                ++nReleased;
        });
    event.Set();
    for (auto &t : waiters)
        t.join();
    EXPECT_EQ(nReleased.load(), 1);
}

// True when the kernel reports the thread as sleeping (blocked), from /proc.
bool BThreadSleeping(uint32 nThreadId)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(nThreadId) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t nClose = line.rfind(')');
    return nClose != std::string::npos && nClose + 2 < line.size() && line[nClose + 2] == 'S';
}

TEST(ThreadEvent, ManualResetReleasesEveryWaiterEvenIfResetAtOnce)
{
    const int kWaiters = 4;
    CThreadEvent event(true);
    std::atomic<uint32> rgnThreadIds[kWaiters] = {};
    std::atomic<int> nReleased{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&, i] {
            rgnThreadIds[i] = ThreadGetCurrentId();
            if (event.Wait(60000))
                ++nReleased;
        });
    // Set and reset only once every waiter is blocked inside Wait.
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (auto &nId : rgnThreadIds)
            while (nId == 0 || !BThreadSleeping(nId))
                ThreadSleep(1);
        ThreadSleep(10);
    }
    event.Set();
    event.Reset();
    for (auto &t : waiters)
        t.join();
    EXPECT_EQ(nReleased.load(), kWaiters);
    EXPECT_FALSE(event.Check());
}

TEST(ThreadEvent, TimedWaitUsesTheMonotonicClock)
{
    CThreadEvent event(false);
    uint64 nStart = MonotonicNs();
    EXPECT_FALSE(event.Wait(100));
    EXPECT_GE(MonotonicNs() - nStart, 100000000ull);
    std::thread setter([&] {
        ThreadSleep(10);
        event.Set();
    });
    EXPECT_TRUE(event.Wait(10000));
    setter.join();
}

TEST(SpinMutex, RecursionNeedsAsManyUnlocks)
{
    CThreadSpinMutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.BIsOwnedByCurrentThread());
    bool bOtherGot = true;
    std::thread([&] { bOtherGot = mutex.TryLock(); }).join();
    EXPECT_FALSE(bOtherGot);
    mutex.Unlock();
    std::thread([&] { bOtherGot = mutex.TryLock(); }).join();
    EXPECT_FALSE(bOtherGot);
    mutex.Unlock();
    std::thread([&] {
        bOtherGot = mutex.TryLock();
        if (bOtherGot)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(bOtherGot);
}

template <class MUTEX>
void CountUnderContention(MUTEX &mutex)
{
    // Plain increments under the lock: lost updates show a lock that does not exclude.
    const int kThreads = 8, kRounds = 20000;
    int64 nCounter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                AUTO_LOCK(mutex);
                AUTO_LOCK(mutex); // recursive
                ++nCounter;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(nCounter, int64(kThreads) * kRounds);
}

TEST(Mutexes, ExcludeEachOtherUnderContention)
{
    CThreadSpinMutex spin;
    CountUnderContention(spin);
    CThreadMutex mutex;
    CountUnderContention(mutex);
}

TEST(OneTimeInit, ExactlyOneWinnerAndOthersWaitForIt)
{
    for (int round = 0; round < 20; ++round) {
        int32 nState = 0;
        std::atomic<int> nWinners{0}, nInitDone{0};
        std::atomic<bool> bSawUnfinished{false};
        std::atomic<bool> bGo{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t)
            threads.emplace_back([&] {
                while (!bGo)
                    ThreadPause();
                if (BOneTimeInitBegin(&nState)) {
                    ++nWinners;
                    ThreadSleep(2);
                    nInitDone = 1;
                    OneTimeInitEnd(&nState);
                } else if (nInitDone.load() != 1) {
                    bSawUnfinished = true;
                }
            });
        bGo = true;
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(nWinners.load(), 1);
        EXPECT_FALSE(bSawUnfinished);
        EXPECT_EQ(nState, 1);
    }
}

TEST(Atomics, ResultsOfEachOperation)
{
    int32 n32 = 5;
    EXPECT_EQ(AtomicIncrement32(&n32), 6);
    EXPECT_EQ(AtomicDecrement32(&n32), 5);
    EXPECT_EQ(AtomicExchange32(&n32, 9), 5);
    EXPECT_EQ(AtomicAdd32(&n32, 3), 9);
    EXPECT_EQ(n32, 12);
    EXPECT_EQ(AtomicCompareExchange32(&n32, 1, 0), 12); // no swap
    EXPECT_FALSE(BAtomicCompareAndSwap32(&n32, 1, 0));
    EXPECT_TRUE(BAtomicCompareAndSwap32(&n32, 1, 12));
    EXPECT_EQ(n32, 1);

    int64 n64 = 1ll << 40;
    EXPECT_EQ(AtomicIncrement64(&n64), 1ll << 40); // 64-bit forms return the old value
    EXPECT_EQ(AtomicDecrement64(&n64), (1ll << 40) + 1);
    EXPECT_EQ(AtomicAdd64(&n64, 10), 1ll << 40);
    EXPECT_EQ(AtomicExchange64(&n64, 3), (1ll << 40) + 10);
    EXPECT_EQ(AtomicCompareExchange64(&n64, 4, 3), 3);
    EXPECT_TRUE(BAtomicCompareAndSwap64(&n64, 5, 4));
    EXPECT_FALSE(BAtomicCompareAndSwap64(&n64, 6, 4));

    int a = 0, b = 0;
    void *p = &a;
    EXPECT_EQ(AtomicExchangePointer(&p, &b), &a);
    EXPECT_EQ(AtomicCompareExchangePointer(&p, &a, &a), &b);
    EXPECT_TRUE(BAtomicCompareAndSwapPointer(&p, &a, &b));
    EXPECT_EQ(p, &a);

    alignas(16) int64 rgPair[2] = {1, 2};
    const int64 rgExpected[2] = {1, 2}, rgWrong[2] = {1, 3}, rgNew[2] = {-7, 1ll << 62};
    EXPECT_FALSE(BAtomicCompareAndSwap128(rgPair, rgNew, rgWrong));
    EXPECT_EQ(rgPair[0], 1);
    EXPECT_TRUE(BAtomicCompareAndSwap128(rgPair, rgNew, rgExpected));
    EXPECT_EQ(rgPair[0], -7);
    EXPECT_EQ(rgPair[1], 1ll << 62);
}

TEST(RWLock, ReadersShareAndWritersExclude)
{
    CThreadRWLock lock;
    std::atomic<int> nReaders{0}, nWriters{0};
    std::atomic<bool> bViolation{false};
    std::atomic<int> nMaxReaders{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if ((t + i) % 5 == 0) {
                    lock.LockForWrite();
                    if (++nWriters != 1 || nReaders != 0)
                        bViolation = true;
                    --nWriters;
                    lock.UnlockWrite();
                } else {
                    lock.LockForRead();
                    int n = ++nReaders;
                    if (nWriters != 0)
                        bViolation = true;
                    int nMax = nMaxReaders;
                    while (n > nMax && !nMaxReaders.compare_exchange_weak(nMax, n)) {
                    }
                    --nReaders;
                    lock.UnlockRead();
                }
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_FALSE(bViolation);

    // Two readers hold the lock at the same time.
    lock.LockForRead();
    bool bSecondReader = false;
    std::thread([&] {
        lock.LockForRead();
        bSecondReader = true;
        lock.UnlockRead();
    }).join();
    EXPECT_TRUE(bSecondReader);
    lock.UnlockRead();
}

TEST(FullMutex, UnnamedActsAsAnAutoResetLock)
{
    CThreadFullMutex owned(true);
    EXPECT_FALSE(owned.Wait(0));
    EXPECT_TRUE(owned.Release());
    EXPECT_TRUE(owned.Wait(0));
    EXPECT_TRUE(owned.BIsSemaphoreOwner());
    CThreadFullMutex free;
    EXPECT_TRUE(free.Wait(0));
    EXPECT_FALSE(free.Wait(0));
}

} // namespace
