// kbase threads and thread-local slots.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"
#include "streaming/kbase_log_internal.h"
#include "streaming/kbase_threadtools_internal.h"
#include "streaming/sdl_compat.h"

namespace {

constexpr unsigned int k_nMinimumStackSize = 1024 * 1024;
constexpr uint32 k_nStartTimeoutMs = 60000;
uint32 s_nStartTimeoutOverrideMs = 0;

uint32 s_nMainThreadId = 0;
bool s_bSelfSuspendUsed = false;

KelvoThreadTools::CThreadLocal &CurrentThreadSlot()
{
    static KelvoThreadTools::CThreadLocal s_Slot;
    return s_Slot;
}

// Whether a thread object overrides OnExit, read from its virtual table before Run. Once Run has
// returned, the thread reads nothing of the object's virtual table unless it has an OnExit of its
// own: an owner that destroys the object while Run is ending (the destructor's illegal-termination
// path) rewrites the table pointer with nothing to order it against the thread, so only the
// object's own protocol (a quit flag it waits for, then Join) may allow a call into it then.
// This reads the slot the way the Itanium C++ ABI (gcc and clang here) lays out a pointer to a
// virtual member: 1 + the slot's byte offset in the table.
void *OnExitSlot(const KelvoThreadTools::CThread *pThread)
{
    void (KelvoThreadTools::CThread::*pmfOnExit)() = &KelvoThreadTools::CThread::OnExit;
    static_assert(sizeof(pmfOnExit) == 2 * sizeof(uintptr_t), "Itanium pointer to member function");
    uintptr_t unSlot;
    memcpy(&unSlot, &pmfOnExit, sizeof(unSlot));
    if (!(unSlot & 1))
        return reinterpret_cast<void *>(unSlot); // not a virtual slot: cannot be overridden
    void *const *pVTable;
    memcpy(&pVTable, static_cast<const void *>(pThread), sizeof(pVTable));
    return pVTable[(unSlot - 1) / sizeof(void *)];
}

bool BOverridesOnExit(const KelvoThreadTools::CThread *pThread)
{
    // A thread class that keeps the default OnExit, never started.
    struct CDefaultExit : KelvoThreadTools::CThread {
        int Run() override { return 0; }
    };
    static void *const s_pDefault = [] {
        CDefaultExit probe;
        return OnExitSlot(&probe);
    }();
    return OnExitSlot(pThread) != s_pDefault;
}

KelvoThreadTools::CThreadLocal &SuspendCountSlot()
{
    static KelvoThreadTools::CThreadLocal s_Slot;
    return s_Slot;
}

// What Stop throws to leave Run from anywhere on the thread's own stack. ThreadProc catches it.
struct CThreadExit {
    int m_nExitCode;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Free functions

void KbaseSetThreadStartTimeoutForTesting(uint32 nMilliseconds)
{
    __atomic_store_n(&s_nStartTimeoutOverrideMs, nMilliseconds, __ATOMIC_SEQ_CST);
}

uint32 ThreadGetCurrentId()
{
    return uint32(syscall(SYS_gettid));
}

uint32 ThreadGetCurrentKernelId()
{
    return ThreadGetCurrentId();
}

uint32 GetCurrentThreadId()
{
    return ThreadGetCurrentId();
}

ThreadHandle_t ThreadGetCurrentHandle()
{
    return pthread_self();
}

bool ThreadInMainThread()
{
    return ThreadGetCurrentId() == __atomic_load_n(&s_nMainThreadId, __ATOMIC_SEQ_CST);
}

void ThreadInitPlatform()
{
}

void ThreadSetMainThread()
{
    __atomic_store_n(&s_nMainThreadId, ThreadGetCurrentId(), __ATOMIC_SEQ_CST);
}

void ThreadSetDebugName(const char *pszName)
{
    if (!pszName)
        return;
    char szName[16];
    strncpy(szName, pszName, sizeof(szName) - 1);
    szName[sizeof(szName) - 1] = '\0';
    pthread_setname_np(pthread_self(), szName);
}

bool ThreadSetPriority(ThreadHandle_t hThread, int nPriority)
{
    if (hThread)
        AssertMsg(false, "!hThread");
    EKlThreadPriority ePriority;
    if (nPriority < 0)
        ePriority = k_EKlThreadPriorityLow;
    else if (nPriority == 0)
        ePriority = k_EKlThreadPriorityNormal;
    else if (nPriority <= 14)
        ePriority = k_EKlThreadPriorityHigh;
    else
        ePriority = k_EKlThreadPriorityTimeCritical;
    return KlSdlSetCurrentThreadPriority(ePriority);
}

int ThreadGetPriority(ThreadHandle_t)
{
    return 0;
}

void ThreadLowerPriority()
{
    errno = 0;
    if (nice(10) == -1 && errno != 0)
        AssertMsg(false, "nice() failed\n");
}

bool ThreadCancel(ThreadHandle_t hThread)
{
    return pthread_cancel(hThread) == 0;
}

bool BThreadIdExists(uint32 nThreadId)
{
    return syscall(SYS_tgkill, getpid(), pid_t(nThreadId), 0) == 0;
}

namespace {

struct SimpleThreadStart_t {
    ThreadEntry_t m_pfnEntry;
    void *m_pArgument;
    uint32 *m_pnThreadId;
};

void *SimpleThreadTrampoline(void *pvStart)
{
    SimpleThreadStart_t start = *static_cast<SimpleThreadStart_t *>(pvStart);
    delete static_cast<SimpleThreadStart_t *>(pvStart);
    if (start.m_pnThreadId)
        __atomic_store_n(start.m_pnThreadId, ThreadGetCurrentId(), __ATOMIC_SEQ_CST);
    return start.m_pfnEntry(start.m_pArgument);
}

} // namespace

ThreadHandle_t CreateSimpleThread(ThreadEntry_t pfnEntry, void *pArgument, uint32 *pnThreadId)
{
    if (pnThreadId)
        __atomic_store_n(pnThreadId, 0u, __ATOMIC_SEQ_CST);
    SimpleThreadStart_t *pStart = new SimpleThreadStart_t{pfnEntry, pArgument, pnThreadId};
    pthread_t hThread;
    if (pthread_create(&hThread, nullptr, SimpleThreadTrampoline, pStart) != 0) {
        delete pStart;
        return 0;
    }
    if (!pnThreadId)
        return hThread;
    for (int i = 0; i < 100000; ++i) {
        if (__atomic_load_n(pnThreadId, __ATOMIC_SEQ_CST) != 0)
            return hThread;
        ThreadSleepMicroseconds(100);
    }
    AssertMsg(false, "Probably deadlock or failure waiting for thread to initialize.");
    return 0;
}

void ThreadSuspendSelf()
{
    s_bSelfSuspendUsed = true;
    intp nCount = intp(SuspendCountSlot().Get());
    SuspendCountSlot().Set(reinterpret_cast<void *>(nCount + 1));
}

void ThreadResumeSelf()
{
    s_bSelfSuspendUsed = true;
    intp nCount = intp(SuspendCountSlot().Get());
    if (nCount <= 0) {
        AssertMsg(false, "Ignoring resume of count %d\n", int(nCount));
        return;
    }
    SuspendCountSlot().Set(reinterpret_cast<void *>(nCount - 1));
}

int ThreadGetSuspendCount()
{
    return int(intp(SuspendCountSlot().Get()));
}

namespace KelvoThreadTools {

// ---------------------------------------------------------------------------------------------
// CThreadLocal

CThreadLocal::CThreadLocal() : m_nKey(k_nInvalidKey)
{
    for (;;) {
        pthread_key_t key;
        int nError = pthread_key_create(&key, nullptr);
        if (nError) {
            LogMessageInternal("tid(%u) pthread_key_create failed: %s\n", ThreadGetCurrentId(), strerror(nError));
            m_nKey = k_nInvalidKey;
            return;
        }
        if (key != 0) {
            m_nKey = int32(key);
            return;
        }
        // Key 0 is kept out of use (it would read as invalid); take another.
    }
}

CThreadLocal::~CThreadLocal()
{
    if (BIsValid())
        pthread_key_delete(pthread_key_t(m_nKey));
}

void *CThreadLocal::Get() const
{
    if (BIsValid())
        return pthread_getspecific(pthread_key_t(m_nKey));
    static bool s_bReported = false;
    if (!__atomic_exchange_n(&s_bReported, true, __ATOMIC_SEQ_CST))
        AssertMsg(false, "Bad thread local: Get\n");
    return nullptr;
}

void CThreadLocal::Set(void *pValue)
{
    if (BIsValid()) {
        if (pthread_setspecific(pthread_key_t(m_nKey), pValue) != 0) {
            static bool s_bReported = false;
            if (!__atomic_exchange_n(&s_bReported, true, __ATOMIC_SEQ_CST))
                AssertMsg(false, "Failed to set thread local value");
        }
        return;
    }
    static bool s_bReported = false;
    if (!__atomic_exchange_n(&s_bReported, true, __ATOMIC_SEQ_CST))
        AssertMsg(false, "Bad thread local: Set\n");
}

// ---------------------------------------------------------------------------------------------
// CThread

// Shared by Start and the new thread, each holding one reference: the last one to let go frees
// it, so a start report that arrives after Start gave up still writes into live memory.
struct CThread::StartRecord_t {
    CThread *m_pThread;
    CThreadEvent m_StartEvent{false};
    bool m_bInitSucceeded = false;
    bool m_bAbandoned = false; // Start timed out; guarded by m_Lock
    int32 m_nReferences = 2;
    CThreadMutex m_Lock;
};

void CThread::FinishRecord(StartRecord_t *pRecord)
{
    if (AtomicDecrement32(&pRecord->m_nReferences) == 0)
        delete pRecord;
}

bool CThread::BOnOwnThread() const
{
    return GetCurrentThread() == this || (GetThreadHandle() && pthread_equal(GetThreadHandle(), pthread_self()));
}

CThread *GetCurrentThread()
{
    return static_cast<CThread *>(CurrentThreadSlot().Get());
}

CThread::CThread() : m_hThread(0), m_nThreadId(0), m_nExitCode(0), m_szName(), m_pStackHint(nullptr), m_bThreadEnded(false),
                     m_bTerminateRequested(false)
{
}

CThread::~CThread()
{
    if (!BStarted())
        return;
    if (__atomic_load_n(&m_nExitCode, __ATOMIC_SEQ_CST) == -1) {
        for (int i = 0; i < 50 && __atomic_load_n(&m_nExitCode, __ATOMIC_SEQ_CST) == -1; ++i)
            ThreadSleep(20);
        if (__atomic_load_n(&m_nExitCode, __ATOMIC_SEQ_CST) == -1)
            AssertMsg(false, "Illegal termination of worker thread '%s'", GetName());
    }
    if (BOnOwnThread()) {
        AssertMsg(false, "Deleting thread object from the thread, this is bad");
        return;
    }
    Join(-1);
}

void CThread::SetName(const char *pszName)
{
    if (!pszName)
        pszName = "";
    strncpy(m_szName, pszName, sizeof(m_szName) - 1);
    m_szName[sizeof(m_szName) - 1] = '\0';
}

const char *CThread::GetName()
{
    if (!m_szName[0]) {
        // At most 30 characters of the fallback text.
        snprintf(m_szName, 31, "Thread(0x%p/0x%p/0x%x)", static_cast<void *>(this),
                 reinterpret_cast<void *>(GetThreadHandle()), unsigned(GetThreadId()));
    }
    return m_szName;
}

bool CThread::IsAlive()
{
    if (!BStarted() || __atomic_load_n(&m_bThreadEnded, __ATOMIC_SEQ_CST))
        return false;
    return pthread_kill(GetThreadHandle(), 0) == 0;
}

ThreadEntry_t CThread::GetThreadEntry()
{
    return &CThread::ThreadProc;
}

bool CThread::Start(unsigned int nStackSize)
{
    if (IsAlive()) {
        AssertMsg(false, "Tried to create a thread that has already been created!");
        return false;
    }
    // A thread that finished but was never joined: reap it before reusing the object.
    if (GetThreadHandle() && GetCurrentThread() != this)
        Join(-1);

    // The new thread may log at once, or the caller may set SDL up next while it does.
    PrepareLogForThreads();
    StartRecord_t *pRecord = new StartRecord_t;
    pRecord->m_pThread = this;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, nStackSize > k_nMinimumStackSize ? nStackSize : k_nMinimumStackSize);

    __atomic_store_n(&m_bThreadEnded, false, __ATOMIC_SEQ_CST);
    __atomic_store_n(&m_bTerminateRequested, false, __ATOMIC_SEQ_CST);
    pthread_t hThread;
    int nError = pthread_create(&hThread, &attr, GetThreadEntry(), pRecord);
    pthread_attr_destroy(&attr);
    if (nError != 0) {
        AssertMsg(false, "Failed to create thread (error 0x%x)", unsigned(nError));
        delete pRecord;
        return false;
    }
    SetThreadHandle(hThread);

    uint32 nTimeoutMs = __atomic_load_n(&s_nStartTimeoutOverrideMs, __ATOMIC_SEQ_CST);
    if (!pRecord->m_StartEvent.Wait(nTimeoutMs ? nTimeoutMs : k_nStartTimeoutMs)) {
        bool bReported;
        {
            AUTO_LOCK(pRecord->m_Lock);
            // The report may have come in just now; otherwise tell the thread that nobody
            // waits for it any more.
            bReported = pRecord->m_StartEvent.Check();
            pRecord->m_bAbandoned = !bReported;
        }
        if (!bReported) {
            AssertMsg(false, "Probably deadlock or failure waiting for thread to initialize.");
            LogMessageInternal("Thread failed to initialize\n");
            pthread_detach(hThread); // nobody will join it
            SetThreadHandle(0);
            __atomic_store_n(&m_nThreadId, 0u, __ATOMIC_SEQ_CST);
            FinishRecord(pRecord);
            return false;
        }
    }
    bool bSucceeded = pRecord->m_bInitSucceeded;
    FinishRecord(pRecord);
    if (!bSucceeded) {
        LogMessageInternal("Thread failed to initialize\n");
        pthread_join(hThread, nullptr);
        SetThreadHandle(0);
        __atomic_store_n(&m_nThreadId, 0u, __ATOMIC_SEQ_CST);
        return false;
    }
    return GetThreadId() != 0;
}

void *CThread::ThreadProc(void *pvRecord)
{
    StartRecord_t *pRecord = static_cast<StartRecord_t *>(pvRecord);
    CThread *pThread = pRecord->m_pThread;
    int nStackMarker = 0;

    if (pThread->m_szName[0])
        ThreadSetDebugName(pThread->m_szName);
    pThread->SetThreadHandle(pthread_self());
    __atomic_store_n(&pThread->m_nThreadId, ThreadGetCurrentId(), __ATOMIC_SEQ_CST);
    CurrentThreadSlot().Set(pThread);
    __atomic_store_n(&pThread->m_pStackHint,
                     reinterpret_cast<void *>((reinterpret_cast<uintp>(&nStackMarker) + 4095) & ~uintp(4095)),
                     __ATOMIC_SEQ_CST);
    __atomic_store_n(&pThread->m_nExitCode, -1, __ATOMIC_SEQ_CST);

    // Read now, while the owner waits in Start: the start report below orders this read before
    // anything the owner does once Start has returned, destroying the object included. After Run
    // nothing reads the virtual table again unless there is an OnExit to call (see OnExitSlot).
    const bool bOnExit = BOverridesOnExit(pThread);
    bool bInitSucceeded = false;
    bool bAbandoned;
    try {
        bInitSucceeded = pThread->Init();
    } catch (...) {
        bInitSucceeded = false;
    }
    {
        AUTO_LOCK(pRecord->m_Lock);
        bAbandoned = pRecord->m_bAbandoned;
        pRecord->m_bInitSucceeded = bInitSucceeded;
        pRecord->m_StartEvent.Set();
    }
    FinishRecord(pRecord);

    if (bAbandoned) {
        // Start gave up and returned false: the object no longer counts this thread as its own.
        CurrentThreadSlot().Set(nullptr);
        return reinterpret_cast<void *>(intp(0));
    }
    if (!bInitSucceeded) {
        CurrentThreadSlot().Set(nullptr);
        __atomic_store_n(&pThread->m_nExitCode, 0, __ATOMIC_SEQ_CST);
        __atomic_store_n(&pThread->m_bThreadEnded, true, __ATOMIC_SEQ_CST);
        return reinterpret_cast<void *>(intp(0));
    }

    int nExitCode;
    try {
        nExitCode = pThread->Run();
        if (bOnExit)
            pThread->OnExit();
    } catch (const CThreadExit &exit) {
        // Stop already ran OnExit and cleared the slot.
        nExitCode = exit.m_nExitCode;
    }
    CurrentThreadSlot().Set(nullptr);
    __atomic_store_n(&pThread->m_nExitCode, nExitCode, __ATOMIC_SEQ_CST);
    __atomic_store_n(&pThread->m_bThreadEnded, true, __ATOMIC_SEQ_CST);
    return reinterpret_cast<void *>(intp(nExitCode));
}

bool CThread::Join(int nTimeoutMs)
{
    if (!BStarted())
        return true;
    if (BOnOwnThread()) {
        AssertMsg(false, "Thread cannot be joined with self");
        return false;
    }
    if (nTimeoutMs != -1) {
        int nRemaining = nTimeoutMs < 0 ? 0 : nTimeoutMs;
        while (IsAlive()) {
            int nStep = nRemaining < 50 ? nRemaining : 50;
            ThreadSleep(unsigned(nStep));
            if (nStep == nRemaining)
                return false;
            nRemaining -= nStep;
        }
    }
    bool bJoined = pthread_join(GetThreadHandle(), nullptr) == 0;
    SetThreadHandle(0);
    __atomic_store_n(&m_nThreadId, 0u, __ATOMIC_SEQ_CST);
    return bJoined;
}

int CThread::GetResult() const
{
    return __atomic_load_n(&m_nExitCode, __ATOMIC_SEQ_CST);
}

void CThread::Stop(int nExitCode)
{
    if (!IsAlive())
        return;
    if (GetCurrentThread() != this) {
        AssertMsg(false, "Only thread can stop self: Use a higher-level protocol");
        return;
    }
    __atomic_store_n(&m_nExitCode, nExitCode, __ATOMIC_SEQ_CST);
    OnExit();
    CurrentThreadSlot().Set(nullptr);
    throw CThreadExit{nExitCode};
}

bool CThread::Terminate(int nTimeoutMs)
{
    // On the thread itself Join reports the call and refuses it.
    if (BStarted() && !BOnOwnThread())
        __atomic_store_n(&m_bTerminateRequested, true, __ATOMIC_SEQ_CST);
    return Join(nTimeoutMs);
}

bool CThread::SetPriority(int nPriority)
{
    return ThreadSetPriority(GetThreadHandle(), nPriority);
}

} // namespace KelvoThreadTools
