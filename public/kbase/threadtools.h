// kbase threads: the named worker-thread class every worker derives from, thread-local slots,
// and the free thread functions (ids, main-thread test, priorities, OS names).
//
// The pattern every user follows: construct (name set in the constructor or in Run), Start(0),
// stop the thread by a protocol of its own (a quit flag or event that Run watches), Join(-1).
#pragma once

#include <pthread.h>

#include "kbase/ktypes.h"

typedef pthread_t ThreadHandle_t;
typedef void *(*ThreadEntry_t)(void *);

namespace KelvoThreadTools {

// A pthread key. Key 1024 marks an invalid slot.
class CThreadLocal
{
public:
    CThreadLocal();
    ~CThreadLocal();
    CThreadLocal(const CThreadLocal &) = delete;
    CThreadLocal &operator=(const CThreadLocal &) = delete;

    // The calling thread's value (null until it sets one). Null on an invalid slot, after a
    // failed assertion the first time in the process.
    void *Get() const;
    // On an invalid slot, or when the system refuses the value, nothing is stored (a failed
    // assertion the first time in the process).
    void Set(void *pValue);
    // False when no key could be made (that was logged when the slot was constructed).
    bool BIsValid() const { return (m_nKey & ~k_nInvalidKey) != 0; }

    enum { k_nInvalidKey = 1024 };

private:
    int32 m_nKey;
};

class CThread
{
public:
    CThread();
    // Waits up to one second for a running thread to leave Run, then joins it however long it
    // takes. Must not be called on the thread itself.
    virtual ~CThread();
    CThread(const CThread &) = delete;
    CThread &operator=(const CThread &) = delete;

    // Runs on the new thread before Run; false makes Start fail and ends the thread.
    virtual bool Init() { return true; }
    // The thread body; its result is the exit code GetResult reports (each class picks its own
    // failure codes).
    virtual int Run() = 0;
    // Runs on the thread after Run (and after Stop).
    virtual void OnExit() {}
    // Started and the thread has not ended; false before Start, after Run returned, after Init
    // failed or once the thread is joined.
    virtual bool IsAlive();
    // The function Start runs the new thread with (ThreadProc unless overridden); never null.
    virtual ThreadEntry_t GetThreadEntry();

    // At most 31 characters; the OS thread gets the first 15 when it starts.
    void SetName(const char *pszName);
    // The name; an unnamed object first gets "Thread(0x<object>/0x<handle>/0x<id>)", cut to 30.
    // Never null.
    const char *GetName();

    // Starts the thread (stack at least 1 MiB) and waits up to 60 s for its Init to report; a
    // thread that ended but was not joined is joined first. False, with the object not started
    // (no handle, no id), when the thread is already alive or cannot be created (a failed
    // assertion each), when Init returned false or threw (logged "Thread failed to initialize";
    // the thread is joined), or when Init did not report in time (a failed assertion and the
    // same log line; the thread is detached and left to finish on its own, and its Run never
    // runs).
    bool Start(unsigned int nStackSize = 0);
    // Waits for the thread to end: -1 forever, else up to nTimeoutMs (polled in 50 ms steps).
    // False on time-out (the thread stays joinable) or when called on the thread itself (a
    // failed assertion). True at once when the thread was never started or is already joined.
    // When the system's join fails the result is false and the object forgets the thread all
    // the same.
    bool Join(int nTimeoutMs = -1);
    // Run's result (or Stop's exit code) once the thread has ended; -1 while it runs, 0 before
    // the first Start and after a failed Init.
    int GetResult() const;
    // Only on the thread itself: runs OnExit and ends the thread at once with the exit code.
    void Stop(int nExitCode = 0);

    // 0 when the thread is not started or has been joined.
    ThreadHandle_t GetThreadHandle() const { return __atomic_load_n(&m_hThread, __ATOMIC_SEQ_CST); }
    // The kernel id; 0 when the thread is not started or has been joined.
    uint32 GetThreadId() const { return __atomic_load_n(&m_nThreadId, __ATOMIC_SEQ_CST); }
    // The page boundary above the start of the thread's stack; null before the first Start.
    void *GetStackHint() const { return __atomic_load_n(&m_pStackHint, __ATOMIC_SEQ_CST); }

    // 0 (normal) for every thread: priorities are not read back on this platform.
    int GetPriority() const { return 0; }
    // Changes the priority of the calling thread (see ThreadSetPriority: on a started object the
    // handle it passes fails a silent assertion). False when the system refuses the priority.
    bool SetPriority(int nPriority);

    // Ends the thread from another thread. Killing a thread from outside (pthread_cancel) would
    // end it wherever it is, possibly holding a kbase mutex, the networking library's global lock
    // or the allocator's lock, which then stays locked for the rest of the process; so this asks
    // instead: it sets the terminate request that Run watches (BTerminateRequested) and waits up
    // to nTimeoutMs (-1 forever) for the thread to end.
    // True: the thread has ended and is joined (handle and id 0, GetResult is Run's result), or it
    // was never started. False: it did not end in time (it keeps running and stays joinable, the
    // request stays set for a later Join), or the call came from the thread itself (reported
    // through the assertion hook; nothing requested).
    bool Terminate(int nTimeoutMs = k_nTerminateTimeoutMs);
    // Whether Terminate was called since the last Start. Any thread may read it; Run polls it.
    bool BTerminateRequested() const { return __atomic_load_n(&m_bTerminateRequested, __ATOMIC_SEQ_CST); }
    // How long Terminate waits for the thread by default.
    static constexpr int k_nTerminateTimeoutMs = 5000;

    // Pausing another thread is not done on this platform: a thread paused while it holds a lock
    // would stop every other thread that needs it. Both do nothing and return true; the thread
    // keeps running, so a caller that needs it quiet uses a protocol of its own.
    bool Suspend() { return true; }
    bool Resume() { return true; }

    // Thread entry used by Start unless GetThreadEntry is overridden. Returns the exit code as a
    // pointer-sized integer: 0 when Init failed or Start gave up waiting for it.
    static void *ThreadProc(void *pStartRecord);

private:
    struct StartRecord_t;
    // False before Start, after a failed Start and once joined.
    bool BStarted() const { return GetThreadId() != 0 || GetThreadHandle() != 0; }
    // Whether the caller is this object's thread.
    bool BOnOwnThread() const;
    void SetThreadHandle(ThreadHandle_t hThread) { __atomic_store_n(&m_hThread, hThread, __ATOMIC_SEQ_CST); }
    static void FinishRecord(StartRecord_t *pRecord);

    ThreadHandle_t m_hThread;
    uint32 m_nThreadId;
    int32 m_nExitCode;
    char m_szName[32];
    void *m_pStackHint;
    bool m_bThreadEnded; // set by the thread as the last thing it does with this object
    bool m_bTerminateRequested; // set by Terminate, cleared by Start
};

// The thread object of the calling thread, or nullptr on threads not started by CThread.
CThread *GetCurrentThread();

} // namespace KelvoThreadTools

// Kernel thread id of the caller (gettid); never fails.
uint32 ThreadGetCurrentId();
// The same id under the two further names code ported to this library asks by: the kernel's own
// name for it, and the one of the Windows thread functions. Both never fail.
uint32 ThreadGetCurrentKernelId();
uint32 GetCurrentThreadId();
// The caller's pthread handle; never fails.
ThreadHandle_t ThreadGetCurrentHandle();
// Whether the caller is the thread recorded by ThreadSetMainThread; false on every thread
// before one was recorded.
bool ThreadInMainThread();
// Prepares the thread functions before the first thread starts. Nothing needs preparing on
// Linux (the thread slots and the main thread's id are made at process start-up): it does nothing.
void ThreadInitPlatform();
// Records the caller as the main thread.
void ThreadSetMainThread();
// Applies the first 15 characters to the calling thread's OS name; nullptr does nothing.
void ThreadSetDebugName(const char *pszName);
// Sets the CALLING thread's priority: < 0 low, 0 normal, 1..14 high, > 14 time-critical. A
// non-null handle is a caller error (silent assertion); the caller's priority is still changed.
// False when SDL refuses the priority (raising it usually needs rights); nothing changed then.
bool ThreadSetPriority(ThreadHandle_t hThread, int nPriority);
// 0 (normal) for every thread, never a failure: priorities are not read back on this platform.
int ThreadGetPriority(ThreadHandle_t hThread);
// Raises the caller's nice value by 10; a refusal fails a silent assertion and changes nothing.
void ThreadLowerPriority();
// Asks the system to cancel the thread at its next cancellation point (see CThread::Terminate
// for why the threads here are never ended that way). False when there is no such thread.
bool ThreadCancel(ThreadHandle_t hThread);
// Whether a thread with this kernel id exists in this process.
bool BThreadIdExists(uint32 nThreadId);
// Starts a plain thread. With pnThreadId, waits (polling) until the new thread stored its
// kernel id there (0 in it meanwhile). A 0 handle when the thread cannot be created, or, after
// a failed assertion, when it did not store its id within 10 s (it is then left running).
ThreadHandle_t CreateSimpleThread(ThreadEntry_t pfnEntry, void *pArgument, uint32 *pnThreadId = nullptr);
// Per-thread self-suspend counter: a count only, nothing is paused. Resuming at 0 is ignored
// after a failed assertion.
void ThreadSuspendSelf();
void ThreadResumeSelf();
// The calling thread's count; 0 on a thread that never suspended itself.
int ThreadGetSuspendCount();
