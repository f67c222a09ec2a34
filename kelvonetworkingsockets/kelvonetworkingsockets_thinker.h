// Thinkers: objects that want a call at a future time on the local clock. All scheduled thinkers
// sit in one process-wide binary min-heap; the service loop (service thread or manual poll)
// runs the due ones after every network wait, with the global lock held.
#pragma once

#include <cstdint>
#include <limits>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

constexpr int64 k_nThinkTime_Never = std::numeric_limits<int64>::max();
// At most this many thinker calls per ProcessThinkers.
constexpr int k_nMaxThinkerStepsPerCall = 10000;
// A thinker whose TryLock fails comes due again this much later.
constexpr int64 k_usecThinkerTryLockRetry = 1000;
// A target time <= 0 is replaced by now + this.
constexpr int64 k_usecThinkerBadTimeDelay = 2000;

// Tests: true when every queued thinker knows its place, is scheduled and is not earlier than
// its heap parent; false at the first place where one of those fails. Takes the "thinker" lock.
bool BThinkerQueueInvariantsHoldForTest();

class IThinker
{
public:
    IThinker() = default;
    // Unschedules the thinker, so a destroyed thinker is never left in the queue.
    virtual ~IThinker();
    IThinker(const IThinker &) = delete;
    IThinker &operator=(const IThinker &) = delete;

    // Called under the "thinker" lock just before Think; must not block. True: Think may run
    // (whatever it locked is held on entry to Think, which releases it). Default: true.
    virtual bool TryLock() const { return true; }
    // Called without the "thinker" lock, on the thread that runs ProcessThinkers (which holds
    // the global lock). The thinker is unscheduled on entry; it may schedule itself again.
    virtual void Think(int64 usecNow) = 0;

    // Any thread, any lock. k_nThinkTime_Never unschedules. A time <= 0 is reported and
    // replaced by now + 2 ms. Scheduling earlier than every other thinker wakes the service
    // thread.
    void SetNextThinkTime(int64 usecTargetThinkTime);
    // Moves the think time earlier, never later.
    void EnsureMinThinkTime(int64 usecTargetThinkTime);
    void ClearNextThinkTime() { SetNextThinkTime(k_nThinkTime_Never); }

    // The think time; k_nThinkTime_Never while unscheduled. IsScheduled: whether it is not.
    int64 GetNextThinkTime() const { return __atomic_load_n(&m_usecNextThinkTime, __ATOMIC_ACQUIRE); }
    bool IsScheduled() const { return GetNextThinkTime() != k_nThinkTime_Never; }

    // The queue update; the caller holds the "thinker" lock.
    void InternalSetNextThinkTime(int64 usecTargetThinkTime);
    void InternalEnsureMinThinkTime(int64 usecTargetThinkTime);

private:
    friend struct ThinkerQueue;
    friend bool BThinkerQueueInvariantsHoldForTest();
    int64 m_usecNextThinkTime = k_nThinkTime_Never;
    int m_queueIndex = -1;
};

// A thinker guarded by a lock of type L of the same object: TryLock tries that lock without
// waiting; Think runs with it held and must release it.
template <typename L> class ILockableThinker : public IThinker
{
public:
    explicit ILockableThinker(L &lock) : m_pLock(&lock) {}
    // False, without waiting, while another thread holds the lock: Think is then put off by
    // k_usecThinkerTryLockRetry.
    bool TryLock() const override { return m_pLock->try_lock(); }
    void SetThinkerLock(L &lock) { m_pLock = &lock; }
    L *GetThinkerLock() const { return m_pLock; }

protected:
    L *m_pLock;
};

// Lets an object of type T schedule one of its own member functions.
template <typename T> class ScheduledMethodThinker : public IThinker
{
public:
    typedef void (T::*TMethod)(int64 usecNow);
    ScheduledMethodThinker(T *pOuter, TMethod method) : m_pOuter(pOuter), m_method(method) {}
    void Think(int64 usecNow) override
    {
        if (m_pOuter)
            (m_pOuter->*m_method)(usecNow);
    }
    void Schedule(T *pOuter, TMethod method, int64 usecWhen)
    {
        m_pOuter = pOuter;
        m_method = method;
        SetNextThinkTime(usecWhen);
    }

protected:
    T *m_pOuter;
    TMethod m_method;
};

// For outer objects that belong to a connection: T must offer ConnectionMutexForThinker(),
// the lock of the connection it belongs to; Think runs with that lock held and releases it.
template <typename T> class ScheduledMethodThinkerLockable : public ScheduledMethodThinker<T>
{
public:
    using ScheduledMethodThinker<T>::ScheduledMethodThinker;
    // As ILockableThinker's, on the connection's lock; true without an outer object (Think then
    // does nothing).
    bool TryLock() const override
    {
        if (!this->m_pOuter)
            return true;
        return this->m_pOuter->ConnectionMutexForThinker().try_lock();
    }
    void Think(int64 usecNow) override
    {
        if (!this->m_pOuter)
            return;
        T *pOuter = this->m_pOuter;
        auto &lock = pOuter->ConnectionMutexForThinker();
        (pOuter->*(this->m_method))(usecNow);
        lock.unlock();
    }
};

// The earliest scheduled time, or k_nThinkTime_Never. Any thread.
int64 GetNextThinkTime();
// Runs every thinker due strictly before now, at most 10000 per call. Called with the global
// lock held.
void ProcessThinkers();

// The "thinker" lock (a leaf lock).
extern NamedPlainLock g_lockThinkers;

// A think time became the earliest one: wakes the service loop (which defines this, in
// clientlib/core/kelvonetworkingsockets_lowlevel.cpp) so its wait ends by then, unless the
// caller is the thread of a service iteration past its wait (that thread computes its next
// wait from the think queue itself, so a datagram to itself would only cost a send, a receive
// and one more pass). Any thread, any lock.
void WakeServiceThreadForEarlierThink();

// Test support: the number of queued thinkers, and whether every heap and index invariant holds.
int ThinkerQueueCountForTest();
bool BThinkerQueueInvariantsHoldForTest();

} // namespace KelvoNetworkingSocketsLib
