// kbase mutexes, events, atomics, the one-time guard, named System V objects and the
// reader-writer lock.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "kbase/threadsync.h"

// ---------------------------------------------------------------------------------------------
// Atomics and the one-time guard

bool BAtomicCompareAndSwap128(volatile int64 *p, const int64 *pNew, const int64 *pExpected)
{
    Assert((reinterpret_cast<uintp>(p) & 15) == 0);
    uint64 nExpectedLow = uint64(pExpected[0]);
    uint64 nExpectedHigh = uint64(pExpected[1]);
    bool bSwapped;
    __asm__ __volatile__("lock cmpxchg16b %1\n\tsete %0"
                         : "=q"(bSwapped), "+m"(*reinterpret_cast<volatile __int128 *>(p)), "+a"(nExpectedLow),
                           "+d"(nExpectedHigh)
                         : "b"(uint64(pNew[0])), "c"(uint64(pNew[1]))
                         : "memory", "cc");
    return bSwapped;
}

bool BOneTimeInitBegin(volatile int32 *pState)
{
    if (BAtomicCompareAndSwap32(pState, -1, 0))
        return true;
    for (uint32 nTries = 1; __atomic_load_n(pState, __ATOMIC_SEQ_CST) != 1; ++nTries) {
        ThreadPause();
        if ((nTries % 512) == 0)
            ThreadSleepMicroseconds(500);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// CThreadMutex, CThreadSpinMutex

CThreadMutex::CThreadMutex()
{
    pthread_mutexattr_init(&m_Attr);
    pthread_mutexattr_settype(&m_Attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &m_Attr);
}

CThreadMutex::~CThreadMutex()
{
    pthread_mutex_destroy(&m_Mutex);
    pthread_mutexattr_destroy(&m_Attr);
}

uint32 CThreadSpinMutex::CurrentThreadId()
{
    // The kernel id, cached per thread: the lock fast path must not make a system call.
    static thread_local uint32 s_nThreadId = 0;
    if (s_nThreadId == 0)
        s_nThreadId = uint32(syscall(SYS_gettid));
    return s_nThreadId;
}

void CThreadSpinMutex::Lock(uint32 nThreadId)
{
    for (int i = 0; i < 1000; ++i) {
        if (TryLock(nThreadId))
            return;
        ThreadPause();
    }
    pthread_mutex_lock(&m_FallbackMutex);
    while (!TryLock(nThreadId))
        ThreadPause();
    pthread_mutex_unlock(&m_FallbackMutex);
}

// ---------------------------------------------------------------------------------------------
// Named objects on System V semaphore sets.
//
// Every set this library makes holds two semaphores: the object itself, and a marker whose
// fixed value tells that the set is one of ours. When semaphore space runs out, only orphaned
// sets that carry the marker are removed, never another program's.

namespace {

constexpr int k_nSemObject = 0;
constexpr int k_nSemMarker = 1;
constexpr int k_nSemsPerSet = 2;
constexpr int k_nMarkerValue = 0x4B6C;
constexpr int k_nMaxOrphansRemoved = 101;
constexpr size_t k_cchSemNameBuffer = 4097;

union SemUn {
    int val;
    semid_ds *buf;
    unsigned short *array;
    seminfo *__buf;
};

bool BProcessGone(pid_t nPid, pid_t nTreatAsGone)
{
    if (nPid == 0 || nPid == nTreatAsGone)
        return true;
    return kill(nPid, 0) != 0 && errno == ESRCH;
}

bool BSetIsOurs(int nSemId)
{
    semid_ds ds;
    SemUn arg;
    arg.buf = &ds;
    if (semctl(nSemId, 0, IPC_STAT, arg) != 0 || ds.sem_nsems != k_nSemsPerSet)
        return false;
    return semctl(nSemId, k_nSemMarker, GETVAL) == k_nMarkerValue;
}

// No process waits on the set and the last one that operated on it is gone (or was none, or is
// nTreatAsGone).
bool BSetIsOrphaned(int nSemId, pid_t nTreatAsGone)
{
    int nWaiting = semctl(nSemId, k_nSemObject, GETNCNT);
    int nZeroWaiting = semctl(nSemId, k_nSemObject, GETZCNT);
    int nLastPid = semctl(nSemId, k_nSemObject, GETPID);
    if (nWaiting != 0 || nZeroWaiting != 0 || nLastPid < 0)
        return false;
    return BProcessGone(pid_t(nLastPid), nTreatAsGone);
}

// Removes up to k_nMaxOrphansRemoved orphaned sets made by this library; returns how many.
int RemoveOrphanedSets()
{
    seminfo info;
    SemUn arg;
    arg.__buf = &info;
    int nMaxIndex = semctl(0, 0, SEM_INFO, arg);
    int nRemoved = 0;
    for (int nIndex = 0; nIndex <= nMaxIndex && nRemoved < k_nMaxOrphansRemoved; ++nIndex) {
        semid_ds ds;
        arg.buf = &ds;
        int nSemId = semctl(nIndex, 0, SEM_STAT, arg);
        if (nSemId < 0)
            continue;
        if (BSetIsOurs(nSemId) && BSetIsOrphaned(nSemId, 0) && semctl(nSemId, 0, IPC_RMID) == 0)
            ++nRemoved;
    }
    return nRemoved;
}

bool BSetInitialValues(int nSemId, int nInitialValue)
{
    unsigned short rgValues[k_nSemsPerSet];
    rgValues[k_nSemObject] = (unsigned short)nInitialValue;
    rgValues[k_nSemMarker] = (unsigned short)k_nMarkerValue;
    SemUn arg;
    arg.array = rgValues;
    return semctl(nSemId, 0, SETALL, arg) == 0;
}

// Creates the set (exclusively) or opens an existing one. *pbCreated tells which.
int CreateOrOpenSemaphore(key_t nKey, int nPermissions, int nInitialValue, bool *pbCreated)
{
    *pbCreated = false;
    bool bCleanedUp = false;
    for (int nAttempt = 0; nAttempt < 4; ++nAttempt) {
        int nSemId = semget(nKey, k_nSemsPerSet, IPC_CREAT | IPC_EXCL | nPermissions);
        if (nSemId >= 0) {
            if (!BSetInitialValues(nSemId, nInitialValue)) {
                AssertMsg(false, "%s", strerror(errno));
                semctl(nSemId, 0, IPC_RMID);
                return -1;
            }
            *pbCreated = true;
            return nSemId;
        }
        if (errno == ENOSPC && !bCleanedUp) {
            bCleanedUp = true;
            RemoveOrphanedSets();
            continue;
        }
        if (errno == EEXIST) {
            nSemId = semget(nKey, 0, 0);
            if (nSemId < 0) {
                if (errno == ENOENT)
                    continue; // removed in between: try to create again
                AssertMsg(false, "%s", strerror(errno));
                return -1;
            }
            if (BSetIsOurs(nSemId) && BSetIsOrphaned(nSemId, 0)) {
                semctl(nSemId, 0, IPC_RMID);
                continue;
            }
            return nSemId;
        }
        AssertMsg(false, "%s", strerror(errno));
        return -1;
    }
    return -1;
}

bool SemOp(int nSemId, short nDelta, short nFlags)
{
    sembuf op;
    op.sem_num = k_nSemObject;
    op.sem_op = nDelta;
    op.sem_flg = nFlags;
    return semop(nSemId, &op, 1) == 0;
}

} // namespace

uint32 Crc32ContinueNibbles(uint32 nCrc, const void *pData, size_t cubData)
{
    static const uint32 k_rgnNibbleTable[16] = {
        0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C,
        0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C,
    };
    const uint8 *pub = static_cast<const uint8 *>(pData);
    for (size_t i = 0; i < cubData; ++i) {
        nCrc ^= pub[i];
        nCrc = (nCrc >> 4) ^ k_rgnNibbleTable[nCrc & 15];
        nCrc = (nCrc >> 4) ^ k_rgnNibbleTable[nCrc & 15];
    }
    return nCrc;
}

uint32 KbaseNamedObjectKey(const char *pszName, bool bAllUsers)
{
    if (!pszName)
        return 0xFFFFFFFFu;
    uint32 nCrc = Crc32ContinueNibbles(0xFFFFFFFFu, pszName, strlen(pszName));
    const char *pszUser = getenv("USER");
    if (!bAllUsers && pszUser && *pszUser)
        nCrc = Crc32ContinueNibbles(nCrc, pszUser, strlen(pszUser));
    return ~nCrc;
}

// ---------------------------------------------------------------------------------------------
// CThreadSyncObject

CThreadSyncObject::CThreadSyncObject()
    : m_pszSemName(nullptr), m_nSemId(-1), m_bSemOwner(false), m_bUseUndo(false), m_Mutex(),
      m_Condition(), m_bInitialized(false), m_bManualReset(false), m_bSignalled(false), m_nSetCount(0)
{
}

CThreadSyncObject::~CThreadSyncObject()
{
    if (m_pszSemName) {
        if (m_bInitialized && m_bSemOwner && BSetIsOrphaned(m_nSemId, getpid()))
            semctl(m_nSemId, 0, IPC_RMID);
        delete[] m_pszSemName;
        m_pszSemName = nullptr;
        return;
    }
    if (m_bInitialized) {
        pthread_cond_destroy(&m_Condition);
        pthread_mutex_destroy(&m_Mutex);
    }
}

bool CThreadSyncObject::BInitUnnamed(bool bInitiallySignalled, bool bManualReset)
{
    pthread_mutexattr_t mutexAttr;
    pthread_condattr_t condAttr;
    int nError = pthread_mutexattr_init(&mutexAttr);
    if (nError) {
        AssertMsg(false, "%s", strerror(nError));
        return false;
    }
    nError = pthread_condattr_init(&condAttr);
    if (nError) {
        AssertMsg(false, "%s", strerror(nError));
        pthread_mutexattr_destroy(&mutexAttr);
        return false;
    }
    bool bMutex = false, bCondition = false;
    nError = pthread_condattr_setclock(&condAttr, CLOCK_MONOTONIC);
    if (!nError) {
        nError = pthread_mutex_init(&m_Mutex, &mutexAttr);
        bMutex = nError == 0;
    }
    if (!nError) {
        nError = pthread_cond_init(&m_Condition, &condAttr);
        bCondition = nError == 0;
    }
    pthread_condattr_destroy(&condAttr);
    pthread_mutexattr_destroy(&mutexAttr);
    if (nError) {
        AssertMsg(false, "%s", strerror(nError));
        if (bCondition)
            pthread_cond_destroy(&m_Condition);
        if (bMutex)
            pthread_mutex_destroy(&m_Mutex);
        return false;
    }
    m_nSetCount = 0;
    m_bSignalled = bInitiallySignalled;
    m_bManualReset = bManualReset;
    m_bInitialized = true;
    return true;
}

bool CThreadSyncObject::BInitNamed(const char *pszName, bool bAllUsers, int nInitialValue, bool bUseUndo)
{
    m_pszSemName = new char[k_cchSemNameBuffer];
    size_t cchName = strlen(pszName);
    if (cchName >= k_cchSemNameBuffer) {
        AssertMsg(false, "Semaphore name (%s) is longer than POSIX can handle, truncating.", pszName);
        cchName = k_cchSemNameBuffer - 1;
    }
    memcpy(m_pszSemName, pszName, cchName);
    m_pszSemName[cchName] = '\0';
    m_bUseUndo = bUseUndo;

    uint32 nKey = KbaseNamedObjectKey(m_pszSemName, bAllUsers);
    // 0 is IPC_PRIVATE, which would silently make a set nobody else can find.
    if (nKey == 0xFFFFFFFFu || nKey == 0)
        return false;
    bool bCreated = false;
    int nSemId = CreateOrOpenSemaphore(key_t(nKey), bAllUsers ? 0666 : 0600, nInitialValue, &bCreated);
    if (nSemId < 0)
        return false;
    m_nSemId = nSemId;
    m_bSemOwner = bCreated;
    m_bInitialized = true;
    return true;
}

bool CThreadSyncObject::Wait(uint32 nMilliseconds)
{
    if (!m_bInitialized)
        AssertMsg(false, "Thread synchronization object is unuseable");

    if (m_pszSemName) {
        if (!m_bInitialized)
            return false;
        short nUndo = m_bUseUndo ? SEM_UNDO : 0;
        bool bTaken = false;
        if (nMilliseconds == k_nWaitForever) {
            while (!(bTaken = SemOp(m_nSemId, -1, nUndo)) && errno == EINTR) {
            }
        } else {
            uint64 nRemainingUs = uint64(nMilliseconds) * 1000u;
            for (;;) {
                if (SemOp(m_nSemId, -1, short(nUndo | IPC_NOWAIT))) {
                    bTaken = true;
                    break;
                }
                if (errno != EAGAIN && errno != EINTR)
                    break;
                if (nRemainingUs == 0)
                    break;
                uint64 nStepUs = nRemainingUs < 500 ? nRemainingUs : 500;
                ThreadSleepMicroseconds(nStepUs);
                nRemainingUs -= nStepUs;
            }
        }
        if (bTaken && m_bManualReset)
            SemOp(m_nSemId, 1, nUndo);
        return bTaken;
    }

    if (!m_bInitialized)
        return false;
    pthread_mutex_lock(&m_Mutex);
    if (nMilliseconds == 0 && !m_bSignalled) {
        pthread_mutex_unlock(&m_Mutex);
        return false;
    }
    if (!m_bSignalled) {
        int32 nSetCountBefore = m_nSetCount;
        timespec deadline;
        if (nMilliseconds != k_nWaitForever) {
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            deadline.tv_sec += nMilliseconds / 1000;
            deadline.tv_nsec += long(nMilliseconds % 1000) * 1000000L;
            if (deadline.tv_nsec >= 1000000000L) {
                deadline.tv_sec += 1;
                deadline.tv_nsec -= 1000000000L;
            }
        }
        bool bReleased = false;
        for (;;) {
            int nError = nMilliseconds == k_nWaitForever ? pthread_cond_wait(&m_Condition, &m_Mutex)
                                                          : pthread_cond_timedwait(&m_Condition, &m_Mutex, &deadline);
            if (m_bSignalled)
                break;
            if (m_nSetCount != nSetCountBefore) {
                bReleased = true;
                break;
            }
            if (nError != 0 && nError != EINTR)
                break;
        }
        if (!m_bSignalled && !bReleased) {
            pthread_mutex_unlock(&m_Mutex);
            return false;
        }
    }
    if (!m_bManualReset)
        m_bSignalled = false;
    pthread_mutex_unlock(&m_Mutex);
    return true;
}

bool CThreadSyncObject::SetUnnamed()
{
    if (!m_bInitialized) {
        AssertMsg(false, "Thread synchronization object is unuseable");
        return false;
    }
    pthread_mutex_lock(&m_Mutex);
    m_bSignalled = true;
    int nResult;
    if (m_bManualReset) {
        ++m_nSetCount;
        nResult = pthread_cond_broadcast(&m_Condition);
    } else {
        nResult = pthread_cond_signal(&m_Condition);
    }
    pthread_mutex_unlock(&m_Mutex);
    return nResult == 0;
}

bool CThreadSyncObject::ResetUnnamed()
{
    if (!m_bInitialized)
        return false;
    pthread_mutex_lock(&m_Mutex);
    m_bSignalled = false;
    pthread_mutex_unlock(&m_Mutex);
    return true;
}

bool CThreadSyncObject::ReleaseNamed(int nCount)
{
    if (!m_bInitialized) {
        AssertMsg(false, "Thread synchronization object is unuseable");
        return false;
    }
    return SemOp(m_nSemId, short(nCount), m_bUseUndo ? SEM_UNDO : 0);
}

bool CThreadSyncObject::ResetNamed()
{
    if (!m_bInitialized)
        return false;
    while (SemOp(m_nSemId, -1, IPC_NOWAIT)) {
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CThreadEvent

CThreadEvent::CThreadEvent(bool bManualReset)
{
    BInit(false, bManualReset);
}

CThreadEvent::CThreadEvent(const char *pszName, bool bAllUsers, bool bManualReset)
{
    if (!pszName || !*pszName) {
        AssertMsg(false, "Attempting to create a named event with a null name");
        return;
    }
    // The reset kind is part of the semaphore name; look for the other kind first.
    size_t cchFull = strlen(pszName) + 4;
    char *pszOther = new char[cchFull];
    char *pszOwn = new char[cchFull];
    snprintf(pszOwn, cchFull, "/e%s%s", bManualReset ? "m" : "", pszName);
    snprintf(pszOther, cchFull, "/e%s%s", bManualReset ? "" : "m", pszName);
    const char *pszUse = pszOwn;
    uint32 nOtherKey = KbaseNamedObjectKey(pszOther, bAllUsers);
    if (nOtherKey != 0xFFFFFFFFu && nOtherKey != 0 && semget(key_t(nOtherKey), 0, 0) >= 0) {
        AssertMsg(false, "the same event name (%s) was created as both manual and auto reset, something's fubar'd",
                  pszName);
        pszUse = pszOther;
        bManualReset = !bManualReset;
    }
    m_bManualReset = bManualReset;
    if (!BInitNamed(pszUse, bAllUsers, 0, false))
        AssertMsg(false, "semaphore creation failed %s", pszUse);
    delete[] pszOther;
    delete[] pszOwn;
}

CThreadEvent::~CThreadEvent() = default;

bool CThreadEvent::BInit(bool bInitiallySignalled, bool bManualReset)
{
    return BInitUnnamed(bInitiallySignalled, bManualReset);
}

bool CThreadEvent::Set()
{
    if (m_pszSemName) {
        if (!m_bInitialized) {
            AssertMsg(false, "Thread synchronization object is unuseable");
            return false;
        }
        // Take the token if there is one, then add one: the value becomes 1.
        SemOp(m_nSemId, -1, IPC_NOWAIT);
        return SemOp(m_nSemId, 1, 0);
    }
    return SetUnnamed();
}

bool CThreadEvent::Reset()
{
    return m_pszSemName ? ResetNamed() : ResetUnnamed();
}

// ---------------------------------------------------------------------------------------------
// CThreadSemaphore

CThreadSemaphore::CThreadSemaphore(int32 nInitialValue, int32 nMaxValue)
{
    if (nMaxValue <= 0) {
        AssertMsg(false, "Invalid max value for semaphore");
        return;
    }
    if (nInitialValue < 0 || nInitialValue > nMaxValue) {
        AssertMsg(false, "Invalid initial value for semaphore");
        return;
    }
    char szName[32];
    snprintf(szName, sizeof(szName), "%p", static_cast<void *>(this));
    if (BInitNamed(szName, false, nInitialValue, false))
        Assert(m_bSemOwner);
}

CThreadSemaphore::~CThreadSemaphore() = default;

bool CThreadSemaphore::Release(int32 nReleaseCount)
{
    return ReleaseNamed(nReleaseCount);
}

// ---------------------------------------------------------------------------------------------
// CThreadFullMutex

CThreadFullMutex::CThreadFullMutex(bool bEstablishInitialOwnership, const char *pszName, bool bAllUsers,
                                   bool bInheritable)
{
    bool bNameOk = !pszName || pszName[0] == '/' ||
                   (((pszName[0] >= 'a' && pszName[0] <= 'z') || (pszName[0] >= 'A' && pszName[0] <= 'Z')) &&
                    pszName[1] == ':' && pszName[2] == '/');
    if (!bNameOk)
        AssertMsg(false, "pszName == NULL || pszName[0] == '/' || ( isalpha( pszName[0] ) && pszName[1] == ':' && pszName[2] == '/' )");
    if (bInheritable)
        AssertMsg(false, "POSIX does not support inheriting full mutexes");

    if (!pszName) {
        if (bAllUsers)
            AssertMsg(false, "Anonymous mutex cannot have bAllAccess == true");
        BInitUnnamed(!bEstablishInitialOwnership, false);
        return;
    }
    if (pszName[0] != '/' && pszName[1] == ':')
        pszName += 2; // drop a drive prefix
    if (BInitNamed(pszName, bAllUsers, 1, true) && bEstablishInitialOwnership && m_bSemOwner)
        Wait(0);
}

CThreadFullMutex::~CThreadFullMutex() = default;

bool CThreadFullMutex::Release()
{
    return m_pszSemName ? ReleaseNamed(1) : SetUnnamed();
}

// ---------------------------------------------------------------------------------------------
// CThreadRWLock

CThreadRWLock::CThreadRWLock() : m_CanWrite(false), m_CanRead(true), m_nActiveReaders(0), m_nWriters(0), m_nPendingReaders(0)
{
}

void CThreadRWLock::WaitForRead()
{
    ++m_nPendingReaders;
    do {
        m_Mutex.Unlock();
        m_CanRead.Wait();
        m_Mutex.Lock();
    } while (m_nWriters);
    --m_nPendingReaders;
}

void CThreadRWLock::LockForRead()
{
    m_Mutex.Lock();
    if (m_nWriters)
        WaitForRead();
    ++m_nActiveReaders;
    m_Mutex.Unlock();
}

void CThreadRWLock::UnlockRead()
{
    m_Mutex.Lock();
    --m_nActiveReaders;
    if (m_nActiveReaders == 0 && m_nWriters != 0)
        m_CanWrite.Set();
    m_Mutex.Unlock();
}

void CThreadRWLock::LockForWrite()
{
    m_Mutex.Lock();
    bool bWait = m_nWriters != 0 || m_nActiveReaders != 0;
    ++m_nWriters;
    m_CanRead.Reset();
    m_Mutex.Unlock();
    if (bWait)
        m_CanWrite.Wait();
}

void CThreadRWLock::UnlockWrite()
{
    m_Mutex.Lock();
    --m_nWriters;
    if (m_nWriters == 0) {
        if (m_nPendingReaders)
            m_CanRead.Set();
    } else {
        m_CanWrite.Set();
    }
    m_Mutex.Unlock();
}
