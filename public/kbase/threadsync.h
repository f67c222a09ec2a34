// kbase synchronisation: a recursive mutex, a recursive spin mutex with a blocking fallback,
// events (auto- or manual-reset) on the monotonic clock, atomic operations, a one-time
// initialisation guard, named objects on System V semaphores, and a reader-writer lock.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <type_traits>

#include "kbase/ktypes.h"

// ---------------------------------------------------------------------------------------------
// Atomic operations. All are sequentially consistent. 32-bit increment/decrement return the new
// value; the 64-bit ones return the old value; the others return the old value or, for the B
// forms, whether the swap happened. None can fail; arithmetic wraps at the type's limits.

inline int32 AtomicIncrement32(volatile int32 *p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); } // never fails; the new value
inline int32 AtomicDecrement32(volatile int32 *p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); } // never fails; the new value
inline int32 AtomicExchange32(volatile int32 *p, int32 nValue) { return __atomic_exchange_n(p, nValue, __ATOMIC_SEQ_CST); } // never fails; the old value
inline int32 AtomicAdd32(volatile int32 *p, int32 n) { return __atomic_fetch_add(p, n, __ATOMIC_SEQ_CST); } // never fails; the old value
// The value *p held: nExpected when nNew was stored, otherwise the differing value, and *p is
// left unchanged.
inline int32 AtomicCompareExchange32(volatile int32 *p, int32 nNew, int32 nExpected)
{
    __atomic_compare_exchange_n(p, &nExpected, nNew, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return nExpected;
}
// False when *p did not hold nExpected; *p is then left unchanged.
inline bool BAtomicCompareAndSwap32(volatile int32 *p, int32 nNew, int32 nExpected)
{
    return __atomic_compare_exchange_n(p, &nExpected, nNew, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// Unlike the 32-bit forms, increment and decrement return the value before the change.
inline int64 AtomicIncrement64(volatile int64 *p) { return __atomic_fetch_add(p, 1, __ATOMIC_SEQ_CST); } // never fails; the old value
inline int64 AtomicDecrement64(volatile int64 *p) { return __atomic_fetch_sub(p, 1, __ATOMIC_SEQ_CST); } // never fails; the old value
inline int64 AtomicAdd64(volatile int64 *p, int64 n) { return __atomic_fetch_add(p, n, __ATOMIC_SEQ_CST); } // never fails; the old value
inline int64 AtomicExchange64(volatile int64 *p, int64 nValue) { return __atomic_exchange_n(p, nValue, __ATOMIC_SEQ_CST); } // never fails; the old value
// As AtomicCompareExchange32: nExpected when nNew was stored, otherwise the value that stopped it.
inline int64 AtomicCompareExchange64(volatile int64 *p, int64 nNew, int64 nExpected)
{
    __atomic_compare_exchange_n(p, &nExpected, nNew, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return nExpected;
}
// False when *p did not hold nExpected; *p is then left unchanged.
inline bool BAtomicCompareAndSwap64(volatile int64 *p, int64 nNew, int64 nExpected)
{
    return __atomic_compare_exchange_n(p, &nExpected, nNew, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

inline void *AtomicExchangePointer(void *volatile *p, void *pValue) { return __atomic_exchange_n(p, pValue, __ATOMIC_SEQ_CST); } // never fails; the old pointer
// The pointer *p held: pExpected when pNew was stored, otherwise the differing pointer, *p unchanged.
inline void *AtomicCompareExchangePointer(void *volatile *p, void *pNew, void *pExpected)
{
    __atomic_compare_exchange_n(p, &pExpected, pNew, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return pExpected;
}
// False when *p did not hold pExpected; *p is then left unchanged.
inline bool BAtomicCompareAndSwapPointer(void *volatile *p, void *pNew, void *pExpected)
{
    return __atomic_compare_exchange_n(p, &pExpected, pNew, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// 16-byte compare-and-swap. p must be 16-byte aligned; pNew and pExpected point at two 64-bit
// values each (low word first). False when *p did not hold the expected pair (*p unchanged; the
// pair it held is not reported). A misaligned p fails an assertion and then faults the process.
bool BAtomicCompareAndSwap128(volatile int64 *p, const int64 *pNew, const int64 *pExpected);

// One pause instruction, for spin loops.
inline void ThreadPause() { __builtin_ia32_pause(); }

// One-time initialisation: compare-and-swap *pState from 0 to -1. The one caller that gets true
// runs the initialisation and then calls OneTimeInitEnd (stores 1). Every other caller waits
// until the state is 1 and gets false.
bool BOneTimeInitBegin(volatile int32 *pState);
inline void OneTimeInitEnd(volatile int32 *pState) { __atomic_store_n(pState, 1, __ATOMIC_SEQ_CST); }

// ---------------------------------------------------------------------------------------------
// Recursive POSIX mutex.
class CThreadMutex
{
public:
    CThreadMutex();
    ~CThreadMutex();
    CThreadMutex(const CThreadMutex &) = delete;
    CThreadMutex &operator=(const CThreadMutex &) = delete;

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    // False, without waiting, while another thread holds the mutex; the owner always gets true
    // (one more level to unlock).
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }
    // The mutex itself, for a condition variable; never null, owned by this object.
    pthread_mutex_t *GetPosixMutex() { return &m_Mutex; }

private:
    pthread_mutex_t m_Mutex;
    pthread_mutexattr_t m_Attr;
};

// Recursive spin lock keyed by the owner's kernel thread id. Uncontended: one compare-and-swap
// and one atomic increment to lock, one decrement and one exchange to unlock. A waiter that has
// spun 1000 times serialises further spinning behind a fallback mutex. Constant-initialised,
// so it may be used by other static initialisers.
class CThreadSpinMutex
{
public:
    constexpr CThreadSpinMutex() : m_nOwner(0), m_nDepth(0), m_FallbackMutex(PTHREAD_MUTEX_INITIALIZER) {}
    CThreadSpinMutex(const CThreadSpinMutex &) = delete;
    CThreadSpinMutex &operator=(const CThreadSpinMutex &) = delete;

    void Lock()
    {
        uint32 nThreadId = CurrentThreadId();
        if (!TryLock(nThreadId)) {
            ThreadPause();
            Lock(nThreadId);
        }
    }
    // False, without spinning, while another thread holds the lock; the owner always gets true
    // (one more level to unlock).
    bool TryLock() { return TryLock(CurrentThreadId()); }
    void Unlock()
    {
        if (__atomic_sub_fetch(&m_nDepth, 1, __ATOMIC_SEQ_CST) == 0)
            __atomic_exchange_n(&m_nOwner, 0u, __ATOMIC_SEQ_CST);
    }
    // The slow path: spin, then spin behind the fallback mutex.
    void Lock(uint32 nThreadId);
    // Whether the calling thread holds the lock (at any depth); false while it is free.
    bool BIsOwnedByCurrentThread() { return __atomic_load_n(&m_nOwner, __ATOMIC_SEQ_CST) == CurrentThreadId(); }

private:
    // One attempt: true when the lock was free or already held by nThreadId (the depth grows),
    // otherwise false and nothing changed.
    bool TryLock(uint32 nThreadId)
    {
        uint32 nFree = 0;
        if (__atomic_load_n(&m_nOwner, __ATOMIC_SEQ_CST) == nThreadId ||
            __atomic_compare_exchange_n(&m_nOwner, &nFree, nThreadId, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            __atomic_add_fetch(&m_nDepth, 1, __ATOMIC_SEQ_CST);
            return true;
        }
        return false;
    }
    // The kernel thread id (never 0), cached per thread; never fails.
    static uint32 CurrentThreadId();

    uint32 m_nOwner;
    int32 m_nDepth;
    pthread_mutex_t m_FallbackMutex;
};

// Scoped lock for any type with Lock/Unlock.
template <class MUTEX>
class CAutoLockT
{
public:
    explicit CAutoLockT(MUTEX &mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~CAutoLockT() { m_Mutex.Unlock(); }
    CAutoLockT(const CAutoLockT &) = delete;
    CAutoLockT &operator=(const CAutoLockT &) = delete;

private:
    MUTEX &m_Mutex;
};
#define KBASE_AUTO_LOCK_CAT2(a, b) a##b
#define KBASE_AUTO_LOCK_CAT(a, b) KBASE_AUTO_LOCK_CAT2(a, b)
#define AUTO_LOCK(mutex) CAutoLockT<std::remove_reference_t<decltype(mutex)>> KBASE_AUTO_LOCK_CAT(autoLock_, __LINE__)(mutex)

// ---------------------------------------------------------------------------------------------
// Synchronisation objects. Unnamed events live on a mutex and a condition variable bound to
// CLOCK_MONOTONIC; named objects live on System V semaphore sets shared between processes.

class CThreadSyncObject
{
public:
    enum : uint32 { k_nWaitForever = 0xFFFFFFFFu };

    CThreadSyncObject(const CThreadSyncObject &) = delete;
    CThreadSyncObject &operator=(const CThreadSyncObject &) = delete;

    // Waits up to nMilliseconds (k_nWaitForever: without end); true when the object was taken
    // (an auto-reset event is reset again; a manual-reset event stays set, and a Set then Reset
    // while waiting still releases the waiter). False when the time ran out, when the object is
    // unusable (after a failed assertion) or when a named object's semaphore operation fails
    // for another reason than an interruption.
    bool Wait(uint32 nMilliseconds = k_nWaitForever);
    // As Wait without waiting: false at once when the object is not signalled.
    bool Check() { return Wait(0); }
    // True when the object could not be set up.
    bool BIsUnusable() const { return !m_bInitialized; }
    // Named objects: whether this object created the semaphore set (false when it opened one
    // another object or process made, or when it could not be set up). Unnamed: true.
    bool BIsSemaphoreOwner() const { return m_pszSemName ? m_bSemOwner : true; }
    const char *GetSemaphoreName() const { return m_pszSemName; }

protected:
    CThreadSyncObject();
    ~CThreadSyncObject();

    // Makes the mutex and the monotonic condition variable. False when one of them cannot be
    // made (after a failed assertion with the system's error text): nothing is left allocated
    // and the object stays unusable.
    bool BInitUnnamed(bool bInitiallySignalled, bool bManualReset);
    // Creates or opens the named semaphore set; nInitialValue is applied when it is created. A
    // name of 4097 characters or more is cut (after a failed assertion). When semaphore space
    // runs out, orphaned sets of this library are removed and the creation tried again; an
    // orphaned set of ours found under the key is removed and made afresh. False when the name
    // has no usable key or the set can be neither created nor opened (a failed assertion with
    // errno's text): the object stays unusable, the name kept.
    bool BInitNamed(const char *pszName, bool bAllUsers, int nInitialValue, bool bUseUndo);
    // Signals: a manual-reset object wakes every waiter, an auto-reset one wakes one. False on
    // an unusable object (after a failed assertion) or when the wake-up call fails (the object
    // is signalled all the same).
    bool SetUnnamed();
    // False, without an assertion, on an unusable object; otherwise the object is unsignalled.
    bool ResetUnnamed();
    // Adds nCount to the semaphore. False on an unusable object (after a failed assertion) or
    // when the semaphore operation fails (errno tells: ERANGE past the system's maximum value).
    bool ReleaseNamed(int nCount);
    // Takes every count the semaphore holds; false, without an assertion, on an unusable object.
    bool ResetNamed();

    char *m_pszSemName;
    int32 m_nSemId;
    bool m_bSemOwner;
    bool m_bUseUndo;
    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Condition;
    bool m_bInitialized;
    bool m_bManualReset;
    bool m_bSignalled;
    int32 m_nSetCount;
};

class CThreadEvent : public CThreadSyncObject
{
public:
    // An unnamed, unsignalled event; BIsUnusable tells whether it could be set up.
    explicit CThreadEvent(bool bManualReset = false);
    // A named event shared between processes: semaphore name "/e" ["m" when manual reset] name.
    // When the name already exists with the other reset kind, that one is used (after a failed
    // assertion). A null or empty name, or a set that cannot be made, leaves the event unusable
    // (after a failed assertion).
    CThreadEvent(const char *pszName, bool bAllUsers, bool bManualReset);
    ~CThreadEvent();

    // Sets the unnamed event up again (as BInitUnnamed); false leaves it unusable.
    bool BInit(bool bInitiallySignalled, bool bManualReset);
    // A named event's semaphore value becomes 1. False on an unusable event (after a failed
    // assertion) or when the semaphore operation fails; unnamed as SetUnnamed.
    bool Set();
    // False, without an assertion, on an unusable event.
    bool Reset();
};

// A counting semaphore, named by its own address so that it is private to this process.
class CThreadSemaphore : public CThreadSyncObject
{
public:
    // A maximum below 1, or an initial value outside 0..nMaxValue, leaves the semaphore unusable
    // (after a failed assertion).
    CThreadSemaphore(int32 nInitialValue, int32 nMaxValue);
    ~CThreadSemaphore();
    // Adds nReleaseCount. False on an unusable semaphore (after a failed assertion) or when the
    // semaphore operation fails; a count past nMaxValue is not refused (only the system's
    // maximum is).
    bool Release(int32 nReleaseCount = 1);
};

// A mutex that may be shared between processes by name. Wait() takes it, Release() gives it back.
class CThreadFullMutex : public CThreadSyncObject
{
public:
    // A name must start with '/' (or a drive prefix such as "c:/", which is dropped); another
    // name, bInheritable, or bAllUsers without a name fail an assertion and are otherwise
    // ignored. Initial ownership of a named mutex is taken only when this object created it. A
    // mutex that cannot be set up is unusable.
    explicit CThreadFullMutex(bool bEstablishInitialOwnership = false, const char *pszName = nullptr,
                              bool bAllUsers = false, bool bInheritable = false);
    ~CThreadFullMutex();
    // Gives the mutex back (a named one held by a process that dies is given back by the
    // system). False on an unusable mutex (after a failed assertion) or when the semaphore
    // operation fails. Releasing a mutex not held is not refused.
    bool Release();
};

// Reader-writer lock: any number of readers or one writer; waiting writers hold back new readers.
class CThreadRWLock
{
public:
    CThreadRWLock();
    void LockForRead();
    void UnlockRead();
    void LockForWrite();
    void UnlockWrite();

private:
    void WaitForRead();

    CThreadSpinMutex m_Mutex;
    CThreadEvent m_CanWrite;
    CThreadEvent m_CanRead;
    int32 m_nActiveReaders;
    int32 m_nWriters;
    int32 m_nPendingReaders;
};

// The key of a named object: CRC-32 of the name, continued over $USER unless shared by all
// users or $USER is unset or empty. 0xFFFFFFFF (no usable key) for a null name; a key of 0 is
// not usable either (it would make a private set).
uint32 KbaseNamedObjectKey(const char *pszName, bool bAllUsers);
// Standard CRC-32 (reflected 0xEDB88320) continued over cubData bytes, four bits at a time.
// Start with 0xFFFFFFFF and invert the final value. Never fails; 0 bytes give nCrc back.
uint32 Crc32ContinueNibbles(uint32 nCrc, const void *pData, size_t cubData);
