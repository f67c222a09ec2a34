// The global lock and local clock, thinkers and task queues of the networking library.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "knl_testsupport.h"

using namespace knltest;

namespace {

std::vector<std::string> g_vecAsserts;
std::mutex g_lockAsserts;
bool RecordAssert(const char *pszMessage, const char *, int)
{
    std::lock_guard<std::mutex> l(g_lockAsserts);
    g_vecAsserts.push_back(pszMessage ? pszMessage : "");
    return true;
}
bool BAssertSeen(const std::string &sPart)
{
    std::lock_guard<std::mutex> l(g_lockAsserts);
    for (const std::string &s : g_vecAsserts)
        if (s.find(sPart) != std::string::npos)
            return true;
    return false;
}

class KnlCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_vecAsserts.clear();
        SetAssertHookForTesting(RecordAssert);
        KelvoNetworkingSockets_SetManualPollMode(true);
        m_nFdBaseline = CountOpenDescriptors();
    }
    void TearDown() override
    {
        SetAssertHookForTesting(nullptr);
        EXPECT_EQ(CountOpenDescriptors(), m_nFdBaseline);
    }
    int m_nFdBaseline = 0;
};

class KnlCoreRegressions : public KnlCore
{
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Global lock and clock
// ---------------------------------------------------------------------------------------------

TEST_F(KnlCore, FirstClockReadingIsAbove3e12)
{
    EXPECT_GE(GetLocalTimestampUsec(), 3000000000000ll);
}

TEST_F(KnlCore, TryLockFromAnotherThreadWhileHeld)
{
    std::mutex m;
    std::condition_variable cv;
    bool bHeld = false, bRelease = false, bHolderRetry = false;
    std::thread holder([&] {
        KelvoNetworkingGlobalLock::Lock("holder");
        bHolderRetry = KelvoNetworkingGlobalLock::TryLock("holder again", 0);
        if (bHolderRetry)
            KelvoNetworkingGlobalLock::Unlock();
        std::unique_lock<std::mutex> l(m);
        bHeld = true;
        cv.notify_all();
        cv.wait(l, [&] { return bRelease; });
        KelvoNetworkingGlobalLock::Unlock();
    });
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return bHeld; });
    }
    EXPECT_TRUE(bHolderRetry);
    EXPECT_FALSE(KelvoNetworkingGlobalLock::TryLock("other", 0));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(KelvoNetworkingGlobalLock::TryLock("other", 20));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(19));
    {
        std::lock_guard<std::mutex> l(m);
        bRelease = true;
        cv.notify_all();
    }
    holder.join();
    EXPECT_TRUE(KelvoNetworkingGlobalLock::TryLock("after", 0));
    KelvoNetworkingGlobalLock::Unlock();
}

TEST_F(KnlCore, ForwardStepsAreCutWhileLowLevelSupportIsUp)
{
    InstallTestClockAtNow();
    int64 usecStart = GetLocalTimestampUsec();
    {
        CLowLevelRef ref;
        ASSERT_TRUE(ref.BOK()) << ref.Error();
        int64 t1 = GetLocalTimestampUsec();
        KbaseAdvanceTestClockNanoseconds(5000000000ull);
        int64 t2 = GetLocalTimestampUsec();
        EXPECT_EQ(t2 - t1, 1100000);
        KbaseAdvanceTestClockNanoseconds(1000000000ull);
        int64 t3 = GetLocalTimestampUsec();
        EXPECT_EQ(t3 - t2, 1000000);
        KbaseAdvanceTestClockNanoseconds(1100000000ull);
        int64 t4 = GetLocalTimestampUsec();
        EXPECT_EQ(t4 - t3, 1100000);
    }
    int64 t5 = GetLocalTimestampUsec();
    KbaseAdvanceTestClockNanoseconds(5000000000ull);
    EXPECT_EQ(GetLocalTimestampUsec() - t5, 5000000);
    EXPECT_GE(t5, usecStart);
}

TEST_F(KnlCore, ScopeLockTakingASecondLockReleasesTheFirst)
{
    NamedPlainLock lockA("lockA"), lockB("lockB");
    ScopeLock<NamedPlainLock> scope(lockA, "first");
    scope.Lock(lockB, "second");
    EXPECT_TRUE(BAssertSeen("Scopelock already holding lockA, while locking lockB!  tag=second"));
    EXPECT_EQ(scope.GetHeldLock(), &lockB);
    bool bAFree = false;
    std::thread([&] {
        bAFree = lockA.try_lock();
        if (bAFree)
            lockA.unlock();
    }).join();
    EXPECT_TRUE(bAFree);
}

TEST_F(KnlCoreRegressions, ClockNeverReadsBelowAValueAlreadyReturned)
{
    // Threads race the last-value swap while another thread steps the clock far enough for the
    // cut to apply; no reading may fall below one that was already handed out.
    InstallTestClockAtNow();
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    std::atomic<int64> usecMaxReturned{0};
    std::atomic<bool> bStop{false};
    std::atomic<int> nViolations{0};
    std::thread stepper([&] {
        for (int i = 0; i < 2000 && !bStop.load(); ++i) {
            KbaseAdvanceTestClockNanoseconds(i % 3 == 0 ? 2000000000ull : 1000ull);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                int64 usecBefore = usecMaxReturned.load();
                int64 usec = GetLocalTimestampUsec();
                if (usec < usecBefore)
                    nViolations.fetch_add(1);
                int64 m = usecMaxReturned.load();
                while (m < usec && !usecMaxReturned.compare_exchange_weak(m, usec)) {
                }
            }
        });
    }
    for (std::thread &t : readers)
        t.join();
    bStop = true;
    stepper.join();
    EXPECT_EQ(nViolations.load(), 0);
}

// ---------------------------------------------------------------------------------------------
// Thinkers
// ---------------------------------------------------------------------------------------------

namespace {

class CCountingThinker : public IThinker
{
public:
    void Think(int64 usecNow) override
    {
        ++m_nThinks;
        m_usecLast = usecNow;
        if (m_pLog)
            m_pLog->push_back(m_sName);
        if (m_bRescheduleIntoPast)
            SetNextThinkTime(1);
    }
    bool TryLock() const override { return !m_bRefuseLock; }
    int m_nThinks = 0;
    int64 m_usecLast = 0;
    bool m_bRefuseLock = false;
    bool m_bRescheduleIntoPast = false;
    std::vector<std::string> *m_pLog = nullptr;
    std::string m_sName;
};

void RunThinkers()
{
    KelvoNetworkingGlobalLock lock("test");
    ProcessThinkers();
}

} // namespace

TEST_F(KnlCore, ThinkerQueueMatchesAReferenceUnderRandomChanges)
{
    std::mt19937 rng(1234);
    std::vector<std::unique_ptr<CCountingThinker>> thinkers(1000);
    for (auto &p : thinkers)
        p = std::make_unique<CCountingThinker>();
    std::multiset<int64> reference;
    auto Forget = [&](CCountingThinker &t) {
        if (t.IsScheduled())
            reference.erase(reference.find(t.GetNextThinkTime()));
    };
    for (int step = 0; step < 20000; ++step) {
        CCountingThinker &t = *thinkers[rng() % thinkers.size()];
        int op = rng() % 10;
        if (op < 6) {
            int64 when = 1000 + (int64)(rng() % 50000); // many equal times
            Forget(t);
            t.SetNextThinkTime(when);
            reference.insert(when);
        } else if (op < 8) {
            Forget(t);
            t.ClearNextThinkTime();
        } else if (op < 9) {
            int64 when = 1000 + (int64)(rng() % 50000);
            if (t.GetNextThinkTime() > when) {
                Forget(t);
                reference.insert(when);
            }
            t.EnsureMinThinkTime(when);
        } else {
            size_t i = rng() % thinkers.size();
            Forget(*thinkers[i]);
            thinkers[i] = std::make_unique<CCountingThinker>(); // the destructor unschedules
        }
        ASSERT_TRUE(BThinkerQueueInvariantsHoldForTest()) << "step " << step;
        ASSERT_EQ(ThinkerQueueCountForTest(), (int)reference.size()) << "step " << step;
        ASSERT_EQ(GetNextThinkTime(), reference.empty() ? k_nThinkTime_Never : *reference.begin()) << "step " << step;
    }
    thinkers.clear();
    EXPECT_EQ(ThinkerQueueCountForTest(), 0);
}

TEST_F(KnlCore, ThinkerTimesAtOrBelowZeroBecomeNowPlus2ms)
{
    InstallTestClockAtNow();
    for (int64 usecBad : {int64(0), int64(-5)}) {
        CCountingThinker t;
        int64 usecNow = GetLocalTimestampUsec();
        t.SetNextThinkTime(usecBad);
        EXPECT_EQ(t.GetNextThinkTime(), usecNow + 2000);
        EXPECT_TRUE(BAssertSeen("Attempt to set target think time to " + std::to_string(usecBad)));
    }
}

TEST_F(KnlCore, ThinkerDueExactlyNowWaitsForTheNextCall)
{
    InstallTestClockAtNow();
    CCountingThinker t;
    int64 usecNow = GetLocalTimestampUsec();
    t.SetNextThinkTime(usecNow);
    RunThinkers();
    EXPECT_EQ(t.m_nThinks, 0);
    KbaseAdvanceTestClockNanoseconds(1000);
    RunThinkers();
    EXPECT_EQ(t.m_nThinks, 1);
    EXPECT_FALSE(t.IsScheduled());
}

TEST_F(KnlCore, ThinkerWhoseLockIsBusyComesBack1msLater)
{
    InstallTestClockAtNow();
    CCountingThinker busy, other;
    busy.m_bRefuseLock = true;
    int64 usecNow = GetLocalTimestampUsec();
    busy.SetNextThinkTime(usecNow - 10);
    other.SetNextThinkTime(usecNow - 5);
    RunThinkers();
    EXPECT_EQ(busy.m_nThinks, 0);
    EXPECT_EQ(busy.GetNextThinkTime(), usecNow + 1000);
    EXPECT_EQ(other.m_nThinks, 1);
}

TEST_F(KnlCore, EnsureMinThinkTimeOnlyMovesEarlierAndWakesWhenEarliest)
{
    InstallTestClockAtNow();
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    int64 usecNow = GetLocalTimestampUsec();
    CCountingThinker a, b;
    a.SetNextThinkTime(usecNow + 5000);
    b.SetNextThinkTime(usecNow + 10000);
    DrainWakeDatagramsForTest();

    b.EnsureMinThinkTime(usecNow + 20000);
    EXPECT_EQ(b.GetNextThinkTime(), usecNow + 10000);
    EXPECT_EQ(DrainWakeDatagramsForTest(), 0);

    b.EnsureMinThinkTime(usecNow + 7000); // earlier, but not the earliest
    EXPECT_EQ(b.GetNextThinkTime(), usecNow + 7000);
    EXPECT_EQ(DrainWakeDatagramsForTest(), 0);

    b.EnsureMinThinkTime(usecNow + 1000);
    EXPECT_EQ(b.GetNextThinkTime(), usecNow + 1000);
    EXPECT_EQ(DrainWakeDatagramsForTest(), 1);
}

TEST_F(KnlCore, SelfReschedulingIntoThePastStopsAfter10000Steps)
{
    InstallTestClockAtNow();
    CCountingThinker t;
    t.m_bRescheduleIntoPast = true;
    t.SetNextThinkTime(1);
    RunThinkers();
    EXPECT_EQ(t.m_nThinks, 10000);
    EXPECT_TRUE(BAssertSeen("Processed thinkers 10001 times -- probably one thinker keeps requesting an immediate "
                            "wakeup call."));
    t.ClearNextThinkTime();
}

// ---------------------------------------------------------------------------------------------
// Task queues
// ---------------------------------------------------------------------------------------------

namespace {

std::atomic<int> g_nTasksDeleted{0};

class CLogTask : public CQueuedTask
{
public:
    CLogTask(std::vector<std::string> *pLog, std::string sName, std::function<void()> fn = nullptr)
        : m_pLog(pLog), m_sName(std::move(sName)), m_fn(std::move(fn))
    {
    }
    ~CLogTask() override { g_nTasksDeleted.fetch_add(1); }
    void Run() override
    {
        m_pLog->push_back(m_sName);
        if (m_fn)
            m_fn();
    }
    std::vector<std::string> *m_pLog;
    std::string m_sName;
    std::function<void()> m_fn;
};

class CTarget : public CTaskTarget
{
};

class CTargetTask : public CQueuedTaskOnTarget<CTarget>
{
public:
    explicit CTargetTask(std::vector<std::string> *pLog) : m_pLog(pLog) {}
    ~CTargetTask() override { g_nTasksDeleted.fetch_add(1); }
    void Run() override { m_pLog->push_back("target task"); }
    std::vector<std::string> *m_pLog;
};

} // namespace

TEST_F(KnlCore, TasksRunInOrderAfterTheThinkers)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    std::vector<std::string> log;
    CCountingThinker t;
    t.m_pLog = &log;
    t.m_sName = "thinker";
    (new CLogTask(&log, "A"))->QueueToRunWithGlobalLock("A");
    (new CLogTask(&log, "B"))->QueueToRunWithGlobalLock("B");
    t.SetNextThinkTime(GetLocalTimestampUsec() - 1);
    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(log, (std::vector<std::string>{"thinker", "A", "B"}));
    EXPECT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
}

TEST_F(KnlCore, TaskWhoseTargetDiesFirstIsDeletedUnrun)
{
    std::vector<std::string> log;
    g_nTasksDeleted = 0;
    auto *pTarget = new CTarget;
    auto *pTask = new CTargetTask(&log);
    pTask->SetTarget(pTarget);
    pTask->QueueToRunWithGlobalLock("targeted");
    delete pTarget;
    KelvoNetworkingGlobalLock lock("test");
    g_taskQueueWithGlobalLock.RunTasks();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(g_nTasksDeleted.load(), 1);
}

TEST_F(KnlCore, TaskWhoseTargetDiesOnAnotherThreadAfterTheListWasTakenIsNotRun)
{
    std::vector<std::string> log;
    g_nTasksDeleted = 0;
    auto *pTarget = new CTarget;
    // A runs first and has the target destroyed on another thread; B is bound to it.
    (new CLogTask(&log, "A", [&] { std::thread([&] { delete pTarget; }).join(); }))->QueueToRunWithGlobalLock("A");
    auto *pB = new CTargetTask(&log);
    pB->SetTarget(pTarget);
    pB->QueueToRunWithGlobalLock("B");
    KelvoNetworkingGlobalLock lock("test");
    g_taskQueueWithGlobalLock.RunTasks();
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    EXPECT_EQ(g_nTasksDeleted.load(), 2);
}

TEST_F(KnlCore, RunWithGlobalLockOrQueueRunsEarlierTasksFirst)
{
    std::vector<std::string> log;
    (new CLogTask(&log, "earlier"))->QueueToRunWithGlobalLock("earlier");
    EXPECT_TRUE((new CLogTask(&log, "now"))->RunWithGlobalLockOrQueue("now"));
    EXPECT_EQ(log, (std::vector<std::string>{"earlier", "now"}));

    // With the lock held elsewhere the task is queued instead.
    std::atomic<bool> bHeld{false}, bRelease{false};
    std::thread holder([&] {
        KelvoNetworkingGlobalLock::Lock("holder");
        bHeld = true;
        while (!bRelease)
            std::this_thread::yield();
        KelvoNetworkingGlobalLock::Unlock();
    });
    while (!bHeld)
        std::this_thread::yield();
    EXPECT_FALSE((new CLogTask(&log, "queued"))->RunWithGlobalLockOrQueue("queued"));
    bRelease = true;
    holder.join();
    EXPECT_EQ(log.size(), 2u);
    KelvoNetworkingGlobalLock lock("test");
    g_taskQueueWithGlobalLock.RunTasks();
    EXPECT_EQ(log.back(), "queued");
}

TEST_F(KnlCore, TaskQueuedWhileTasksRunWaitsForTheNextRun)
{
    std::vector<std::string> log;
    (new CLogTask(&log, "A", [&] { (new CLogTask(&log, "B"))->QueueToRunWithGlobalLock("B"); }))
        ->QueueToRunWithGlobalLock("A");
    KelvoNetworkingGlobalLock lock("test");
    g_taskQueueWithGlobalLock.RunTasks();
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    g_taskQueueWithGlobalLock.RunTasks();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
}

TEST_F(KnlCore, BackgroundTasksLeftAtTheLastReleaseAreDeletedUnrun)
{
    std::vector<std::string> log;
    g_nTasksDeleted = 0;
    {
        CLowLevelRef ref;
        ASSERT_TRUE(ref.BOK()) << ref.Error();
        (new CLogTask(&log, "bg"))->QueueToRunInBackground();
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(g_nTasksDeleted.load(), 1);
}
