#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"
#include "streaming/kbase_threadtools_internal.h"

using KelvoThreadTools::CThread;
using KelvoThreadTools::CThreadLocal;

namespace {

std::vector<std::string> g_asserts;
bool RecordAssert(const char *pszMessage, const char *, int)
{
    g_asserts.push_back(pszMessage);
    return true;
}

std::vector<std::string> g_logLines;
void CaptureLog(void *, int, SDL_LogPriority, const char *message)
{
    g_logLines.push_back(message);
}

class ThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_asserts.clear();
        g_logLines.clear();
        SetAssertHookForTesting(RecordAssert);
        SDL_LogGetOutputFunction(&m_pfnOldLog, &m_pOldLogData);
        SDL_LogSetOutputFunction(CaptureLog, nullptr);
    }
    void TearDown() override
    {
        SDL_LogSetOutputFunction(m_pfnOldLog, m_pOldLogData);
        SetAssertHookForTesting(nullptr);
        KbaseSetThreadStartTimeoutForTesting(0);
    }
    bool BAsserted(const std::string &text)
    {
        for (auto &line : g_asserts)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    SDL_LogOutputFunction m_pfnOldLog;
    void *m_pOldLogData;
};

// A thread whose behaviour each test fills in; it records what the current-thread slot says.
class CTestThread : public CThread
{
public:
    std::function<bool()> m_fnInit = [] { return true; };
    std::function<int(CTestThread *)> m_fnRun = [](CTestThread *) { return 0; };
    CThreadEvent m_Quit{true};
    CThread *m_pSeenInInit = nullptr, *m_pSeenInRun = nullptr, *m_pSeenInOnExit = nullptr;
    std::atomic<int> m_nOnExitCalls{0};
    size_t m_cubStack = 0;
    std::string m_strOsName;

    bool Init() override
    {
        m_pSeenInInit = KelvoThreadTools::GetCurrentThread();
        return m_fnInit();
    }
    int Run() override
    {
        m_pSeenInRun = KelvoThreadTools::GetCurrentThread();
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &m_cubStack);
        pthread_attr_destroy(&attr);
        char szName[32] = {};
        pthread_getname_np(pthread_self(), szName, sizeof(szName));
        m_strOsName = szName;
        return m_fnRun(this);
    }
    void OnExit() override
    {
        m_pSeenInOnExit = KelvoThreadTools::GetCurrentThread();
        ++m_nOnExitCalls;
    }
};

TEST_F(ThreadTest, StartRunJoinLifecycle)
{
    CTestThread thread;
    thread.SetName("0123456789abcdefghijklmnopqrstuvwxyzABCD"); // 40 characters
    thread.m_fnRun = [](CTestThread *p) {
        p->m_Quit.Wait();
        return 42;
    };
    EXPECT_EQ(thread.GetResult(), 0);
    ASSERT_TRUE(thread.Start(0));
    EXPECT_TRUE(thread.IsAlive());
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_TRUE(BThreadIdExists(thread.GetThreadId()));
    EXPECT_EQ(thread.GetResult(), -1);
    EXPECT_STREQ(thread.GetName(), "0123456789abcdefghijklmnopqrstu");

    // Start on a running thread fails and leaves it alone; Join(0) times out at once.
    EXPECT_FALSE(thread.Start(0));
    EXPECT_TRUE(BAsserted("Tried to create a thread that has already been created!"));
    EXPECT_FALSE(thread.Join(0));
    EXPECT_FALSE(thread.Join(60));
    EXPECT_TRUE(thread.IsAlive());

    thread.m_Quit.Set();
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_FALSE(thread.IsAlive());
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.GetResult(), 42);
    EXPECT_EQ(thread.m_pSeenInInit, &thread);
    EXPECT_EQ(thread.m_pSeenInRun, &thread);
    EXPECT_EQ(thread.m_pSeenInOnExit, &thread);
    EXPECT_EQ(thread.m_cubStack, size_t(1024 * 1024));
    EXPECT_EQ(thread.m_strOsName, "0123456789abcde");
    EXPECT_EQ(KelvoThreadTools::GetCurrentThread(), nullptr);

    // A joined object starts again, and Join of a finished thread with a time-out succeeds.
    thread.m_Quit.Reset();
    thread.m_fnRun = [](CTestThread *) { return 7; };
    ASSERT_TRUE(thread.Start(0));
    while (thread.IsAlive())
        ThreadSleep(1);
    EXPECT_TRUE(thread.Join(1000));
    EXPECT_EQ(thread.GetResult(), 7);
    EXPECT_TRUE(g_logLines.empty());
}

TEST_F(ThreadTest, InitThatFailsMakesStartFail)
{
    struct {
        const char *what;
        std::function<bool()> init;
    } const cases[] = {
        {"false", [] { return false; }},
        {"throws", []() -> bool { throw 1; }},
    };
    for (const auto &c : cases) {
        g_logLines.clear();
        CTestThread thread;
        bool bRan = false;
        thread.m_fnInit = c.init;
        thread.m_fnRun = [&bRan](CTestThread *) {
            bRan = true;
            return 0;
        };
        EXPECT_FALSE(thread.Start(0)) << c.what;
        EXPECT_FALSE(thread.IsAlive()) << c.what;
        EXPECT_EQ(thread.GetThreadId(), 0u) << c.what;
        EXPECT_TRUE(thread.Join(0)) << c.what; // not started
        ASSERT_EQ(g_logLines.size(), 1u) << c.what;
        EXPECT_EQ(g_logLines[0], "Thread failed to initialize"); // SDL drops the newline
        EXPECT_FALSE(bRan);
    }
}

TEST_F(ThreadTest, StopFromInsideEndsTheThreadWithItsCode)
{
    CTestThread thread;
    bool bAfterStop = false;
    thread.m_fnRun = [&bAfterStop](CTestThread *p) {
        p->Stop(5);
        bAfterStop = true;
        return 1;
    };
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(thread.GetResult(), 5);
    EXPECT_FALSE(bAfterStop);
    EXPECT_EQ(thread.m_nOnExitCalls.load(), 1);
    EXPECT_EQ(thread.m_pSeenInOnExit, &thread);
}

TEST_F(ThreadTest, StopAndJoinFromTheWrongThread)
{
    CTestThread thread;
    bool bJoinSelf = true;
    CThreadEvent joinTried(true);
    thread.m_fnRun = [&](CTestThread *p) {
        bJoinSelf = p->Join(-1);
        joinTried.Set();
        p->m_Quit.Wait();
        return 3;
    };
    ASSERT_TRUE(thread.Start());
    joinTried.Wait(); // one thread at a time reports assertions
    thread.Stop(9); // not on the thread: refused
    EXPECT_TRUE(BAsserted("Only thread can stop self: Use a higher-level protocol"));
    EXPECT_TRUE(thread.IsAlive());
    thread.m_Quit.Set();
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(bJoinSelf);
    EXPECT_TRUE(BAsserted("Thread cannot be joined with self"));
    EXPECT_EQ(thread.GetResult(), 3);
}

// Terminate asks the thread to end and waits for it; it never kills it, so a thread that holds a
// kbase mutex when asked lets it go on its way out.
TEST_F(ThreadTest, TerminateAsksTheThreadAndJoinsIt)
{
    CThreadMutex lock;
    CTestThread thread;
    CThreadEvent holding(true);
    thread.m_fnRun = [&](CTestThread *p) {
        AUTO_LOCK(lock);
        holding.Set();
        while (!p->BTerminateRequested())
            ThreadSleep(1);
        return 11;
    };
    EXPECT_TRUE(thread.Terminate()); // never started: nothing to end
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.BTerminateRequested());
    holding.Wait();
    EXPECT_TRUE(thread.Terminate(-1));
    EXPECT_TRUE(thread.BTerminateRequested());
    EXPECT_FALSE(thread.IsAlive());
    EXPECT_EQ(thread.GetThreadHandle(), ThreadHandle_t(0));
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.GetResult(), 11);
    EXPECT_TRUE(lock.TryLock()); // released by the thread itself
    lock.Unlock();

    // A restart begins without the old request.
    holding.Reset();
    bool bRequestedAtStart = true;
    thread.m_fnRun = [&](CTestThread *p) {
        bRequestedAtStart = p->BTerminateRequested();
        holding.Set();
        while (!p->BTerminateRequested())
            ThreadSleep(1);
        return 12;
    };
    ASSERT_TRUE(thread.Start());
    holding.Wait();
    EXPECT_FALSE(bRequestedAtStart);
    EXPECT_TRUE(thread.Terminate());
    EXPECT_EQ(thread.GetResult(), 12);
    EXPECT_TRUE(g_asserts.empty());
}

TEST_F(ThreadTest, TerminateOfAThreadThatDoesNotListen)
{
    // The thread waits only for its own quit event: Terminate gives up after its time-out and
    // leaves it running and joinable.
    CTestThread thread;
    thread.m_fnRun = [](CTestThread *p) {
        p->m_Quit.Wait();
        return 4;
    };
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Terminate(0));
    EXPECT_TRUE(thread.BTerminateRequested());
    EXPECT_TRUE(thread.IsAlive());
    EXPECT_NE(thread.GetThreadId(), 0u);
    // Suspend and Resume do not pause it: it still answers its own protocol.
    EXPECT_TRUE(thread.Suspend());
    EXPECT_TRUE(thread.Resume());
    thread.m_Quit.Set();
    EXPECT_TRUE(thread.Join(-1));
    EXPECT_EQ(thread.GetResult(), 4);

    // From the thread itself: refused and reported, nothing requested.
    CTestThread self;
    bool bSelfResult = true, bRequested = true;
    self.m_fnRun = [&](CTestThread *p) {
        bSelfResult = p->Terminate(0);
        bRequested = p->BTerminateRequested();
        return 0;
    };
    ASSERT_TRUE(self.Start());
    EXPECT_TRUE(self.Join());
    EXPECT_FALSE(bSelfResult);
    EXPECT_FALSE(bRequested);
    EXPECT_TRUE(BAsserted("Thread cannot be joined with self"));
}

TEST_F(ThreadTest, UnnamedThreadGetsItsFallbackName)
{
    CTestThread thread;
    std::string name = thread.GetName();
    EXPECT_EQ(name.rfind("Thread(0x", 0), 0u);
    EXPECT_LE(name.size(), 30u);
    EXPECT_EQ(thread.GetName(), thread.GetName()); // kept as the name
    char szExpected[64];
    snprintf(szExpected, sizeof(szExpected), "Thread(0x%p/0x%p/0x%x)", static_cast<void *>(&thread), nullptr, 0u);
    EXPECT_EQ(name, std::string(szExpected).substr(0, 30));
}

TEST_F(ThreadTest, LateStartReportAfterTheTimeOut)
{
    // Init outlives Start's wait. Start gives up; the late report must land in live memory
    // (the address sanitizer checks that) and the thread must not go on into Run.
    KbaseSetThreadStartTimeoutForTesting(20);
    // The abandoned thread is never joined, so what it touches outlives the test.
    static CThreadEvent &releaseInit = *new CThreadEvent(true);
    static std::atomic<uint32> nThreadId{0};
    static std::atomic<bool> bRan{false};
    auto *pThread = new CTestThread;
    pThread->m_fnInit = [] {
        nThreadId = ThreadGetCurrentId();
        releaseInit.Wait();
        return true;
    };
    pThread->m_fnRun = [](CTestThread *) {
        bRan = true;
        return 0;
    };
    EXPECT_FALSE(pThread->Start());
    EXPECT_TRUE(BAsserted("Probably deadlock or failure waiting for thread to initialize."));
    ASSERT_EQ(g_logLines.size(), 1u);
    EXPECT_EQ(g_logLines[0], "Thread failed to initialize"); // SDL drops the newline
    EXPECT_EQ(pThread->GetThreadId(), 0u);
    releaseInit.Set();
    while (nThreadId == 0 || BThreadIdExists(nThreadId))
        ThreadSleep(1);
    EXPECT_FALSE(bRan);
    delete pThread;
}

TEST_F(ThreadTest, ThreadLocalSlotIsPerThread)
{
    CThreadLocal slot;
    EXPECT_TRUE(slot.BIsValid());
    int a = 1, b = 2;
    slot.Set(&a);
    void *pSeenOnOther = &b;
    std::thread other([&] {
        pSeenOnOther = slot.Get();
        slot.Set(&b);
    });
    other.join();
    EXPECT_EQ(pSeenOnOther, nullptr);
    EXPECT_EQ(slot.Get(), &a);
}

// Every name of the current thread's id gives the kernel's id of the asking thread: on the main
// thread the process id, on a worker the id its object recorded (and that the kernel lists).
TEST_F(ThreadTest, EveryNameOfTheCurrentIdGivesTheCallersKernelId)
{
    using IdFunction_t = uint32 (*)();
    const struct {
        const char *m_pszName;
        IdFunction_t m_pfn;
    } rgNames[] = {{"ThreadGetCurrentId", ThreadGetCurrentId},
                   {"ThreadGetCurrentKernelId", ThreadGetCurrentKernelId},
                   {"GetCurrentThreadId", GetCurrentThreadId}};
    for (const auto &name : rgNames) {
        EXPECT_EQ(name.m_pfn(), uint32(getpid())) << name.m_pszName;
        CTestThread thread;
        std::atomic<uint32> nSeen{0};
        thread.m_fnRun = [&](CTestThread *) {
            nSeen = name.m_pfn();
            return 0;
        };
        ASSERT_TRUE(thread.Start(0));
        const uint32 nRecorded = thread.GetThreadId();
        ASSERT_TRUE(thread.Join(-1));
        EXPECT_EQ(nSeen.load(), nRecorded) << name.m_pszName;
        EXPECT_NE(nSeen.load(), uint32(getpid())) << name.m_pszName;
    }
}

TEST_F(ThreadTest, FreeFunctions)
{
    EXPECT_EQ(ThreadGetCurrentId(), uint32(getpid())); // the test runs on the main thread
    ThreadSetMainThread();
    EXPECT_TRUE(ThreadInMainThread());
    bool bOtherInMain = true;
    std::thread([&] { bOtherInMain = ThreadInMainThread(); }).join();
    EXPECT_FALSE(bOtherInMain);
    EXPECT_TRUE(pthread_equal(ThreadGetCurrentHandle(), pthread_self()));

    // 15 characters reach the OS; the kernel shows them in comm.
    std::thread([] {
        ThreadSetDebugName("averyveryverylongthreadname");
        std::ifstream comm("/proc/self/task/" + std::to_string(ThreadGetCurrentId()) + "/comm");
        std::string name;
        std::getline(comm, name);
        EXPECT_EQ(name, "averyveryverylo");
        ThreadSetDebugName(nullptr);
    }).join();

    // Priorities act on the calling thread only; a handle is a caller error.
    std::thread([] {
        EXPECT_TRUE(ThreadSetPriority(0, 0));
        g_asserts.clear();
        ThreadSetPriority(pthread_self(), 0);
        EXPECT_EQ(g_asserts.size(), 1u);
        ThreadLowerPriority();
        EXPECT_EQ(ThreadGetPriority(0), 0);
    }).join();

    EXPECT_FALSE(BThreadIdExists(0x7FFFFFF0u));

    uint32 nId = 0;
    static std::atomic<int> s_nRan{0};
    ThreadHandle_t h = CreateSimpleThread(
        [](void *p) -> void * {
            ++*static_cast<std::atomic<int> *>(p);
            return nullptr;
        },
        &s_nRan, &nId);
    ASSERT_NE(h, ThreadHandle_t(0));
    EXPECT_NE(nId, 0u);
    pthread_join(h, nullptr);
    EXPECT_EQ(s_nRan.load(), 1);

    EXPECT_EQ(ThreadGetSuspendCount(), 0);
    ThreadSuspendSelf();
    ThreadSuspendSelf();
    ThreadResumeSelf();
    EXPECT_EQ(ThreadGetSuspendCount(), 1);
    ThreadResumeSelf();
    g_asserts.clear();
    ThreadResumeSelf();
    EXPECT_EQ(ThreadGetSuspendCount(), 0);
    ASSERT_EQ(g_asserts.size(), 1u);
    EXPECT_EQ(g_asserts[0], "Assertion Failed: Ignoring resume of count 0\n");
}

// The destructor of a thread that is still running waits up to 1 s for it to end, then reports
// the illegal termination and waits for it after all. The worker only reads these globals
// (never its own members, which the derived destructor has already ended).
std::atomic<bool> g_bDestroying{false}, g_bIllegalReported{false}, g_bInRun{false};
bool RecordIllegalTermination(const char *pszMessage, const char *pszFile, int nLine)
{
    if (strstr(pszMessage, "Illegal termination of worker thread 'outlasting'"))
        g_bIllegalReported.store(true);
    return RecordAssert(pszMessage, pszFile, nLine);
}

class CEndsOnDestroyThread : public CThread
{
public:
    explicit CEndsOnDestroyThread(bool bOutlastTheWait) : m_bOutlast(bOutlastTheWait) {}
    int Run() override
    {
        const bool bOutlast = m_bOutlast;
        g_bInRun.store(true);
        while (!g_bDestroying.load())
            ThreadSleep(1);
        // Outlasting: ends only once the destructor has given up its wait and reported it.
        for (int i = 0; bOutlast && i < 120000 && !g_bIllegalReported.load(); ++i)
            ThreadSleep(1);
        return 0;
    }
    const bool m_bOutlast;
};

TEST_F(ThreadTest, DestructorWaitsForARunningThread)
{
    for (bool bOutlast : {false, true}) {
        g_asserts.clear();
        g_bDestroying = false;
        g_bIllegalReported = false;
        g_bInRun = false;
        SetAssertHookForTesting(RecordIllegalTermination);
        auto *pThread = new CEndsOnDestroyThread(bOutlast);
        pThread->SetName(bOutlast ? "outlasting" : "prompt");
        ASSERT_TRUE(pThread->Start(0));
        // Inside Run, not merely alive: a thread deleted before it reaches Run would call it on
        // an object whose derived part is already gone.
        while (!g_bInRun.load())
            ThreadSleep(1);
        g_bDestroying = true;
        const auto tStart = std::chrono::steady_clock::now();
        delete pThread; // returns only once the worker has ended, in both cases
        const auto nElapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart).count();
        SetAssertHookForTesting(RecordAssert);
        if (bOutlast) {
            EXPECT_TRUE(g_bIllegalReported.load());
            EXPECT_EQ(g_asserts.size(), 1u);
            EXPECT_TRUE(BAsserted("Illegal termination of worker thread 'outlasting'"));
            EXPECT_GE(nElapsed, 950) << "the report comes after the 1 s wait";
        } else {
            // A thread that ends during the wait is no fault.
            EXPECT_TRUE(g_asserts.empty()) << g_asserts[0];
        }
    }
}

} // namespace

// Faults that were mended; the suite also carries the label `regressions`.
class ThreadRegressions : public ThreadTest
{
};

// CThread::SetPriority passes the thread's own handle (it used to pass a null one): the priority
// call raises its "!hThread" assertion and still changes the calling thread's priority.
TEST_F(ThreadRegressions, SetPriorityPassesTheThreadsOwnHandle)
{
    CTestThread thread;
    std::atomic<bool> bResult{false};
    thread.m_fnRun = [&](CTestThread *pSelf) {
        bResult = pSelf->SetPriority(0);
        return 0;
    };
    ASSERT_TRUE(thread.Start(0));
    thread.Join(-1);
    EXPECT_TRUE(bResult.load());
    EXPECT_TRUE(BAsserted("!hThread"));
}

// A thread that logs once the thread that started it has set SDL up: SDL makes its log's lock on
// first use without a lock of its own, here in SDL_InitSubSystem after the thread exists, so
// Start makes it before the new thread does. The flag is relaxed on purpose: it orders nothing,
// so ThreadSanitizer sees the lock made on one thread and taken on the other unordered (as it
// did on every run before the mend).
TEST_F(ThreadRegressions, ThreadLogsAfterItsStarterSetsUpSdl)
{
    CTestThread thread;
    std::atomic<bool> bSdlUp{false};
    thread.m_fnRun = [&](CTestThread *) {
        while (!bSdlUp.load(std::memory_order_relaxed))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LogMessage("a line from the new thread\n");
        return 0;
    };
    ASSERT_TRUE(thread.Start(0));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();
    bSdlUp.store(true, std::memory_order_relaxed);
    thread.Join(-1);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}
