// The thinker queue: a binary min-heap of thinker pointers keyed by think time, each element
// knowing its own index; and the loop that runs the due thinkers.
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"

#include "kutil/utlvector.h"

namespace KelvoNetworkingSocketsLib {

NamedPlainLock g_lockThinkers("thinker");

struct ThinkerQueue
{
    static CUtlVector<IThinker *> &Heap()
    {
        // Lives for the whole process; never destroyed, so thinkers with static storage may
        // unschedule themselves at exit.
        static CUtlVector<IThinker *> *s_pHeap = new CUtlVector<IThinker *>();
        return *s_pHeap;
    }

    static void Swap(CUtlVector<IThinker *> &q, int a, int b)
    {
        IThinker *pA = q[a];
        IThinker *pB = q[b];
        q[a] = pB;
        q[b] = pA;
        pB->m_queueIndex = a;
        pA->m_queueIndex = b;
    }

    static void SiftUp(CUtlVector<IThinker *> &q, int i)
    {
        while (i > 0) {
            int iParent = (i - 1) / 2;
            if (!(q[iParent]->m_usecNextThinkTime > q[i]->m_usecNextThinkTime))
                break;
            Swap(q, i, iParent);
            i = iParent;
        }
    }

    // Restores the heap at i after the element there changed or was replaced.
    static void Restore(CUtlVector<IThinker *> &q, int i)
    {
        if (i < 0 || i >= q.Count()) {
            Assert(false);
            return;
        }
        int iStart = i;
        for (;;) {
            int iLeft = 2 * i + 1;
            if (iLeft >= q.Count())
                break;
            int iChild = iLeft;
            int iRight = iLeft + 1;
            if (iRight < q.Count() && q[iRight]->m_usecNextThinkTime < q[iLeft]->m_usecNextThinkTime)
                iChild = iRight;
            if (!(q[iChild]->m_usecNextThinkTime < q[i]->m_usecNextThinkTime))
                break;
            Swap(q, i, iChild);
            i = iChild;
        }
        if (i == iStart)
            SiftUp(q, i);
    }

    static void Remove(IThinker *p)
    {
        CUtlVector<IThinker *> &q = Heap();
        int i = p->m_queueIndex;
        if (i < 0 || i >= q.Count() || q[i] != p) {
            AssertMsg(false, "s_queueThinkers.Element( m_queueIndex ) == this");
            p->m_queueIndex = -1;
            return;
        }
        p->m_queueIndex = -1;
        int iLast = q.Count() - 1;
        if (i == iLast) {
            q.SetCount(iLast);
            return;
        }
        q[i] = q[iLast];
        q[i]->m_queueIndex = i;
        q.SetCount(iLast);
        Restore(q, i);
    }
};

IThinker::~IThinker()
{
    SetNextThinkTime(k_nThinkTime_Never);
}

void IThinker::SetNextThinkTime(int64 usecTargetThinkTime)
{
    if (usecTargetThinkTime == GetNextThinkTime())
        return;
    std::lock_guard<NamedPlainLock> lock(g_lockThinkers);
    InternalSetNextThinkTime(usecTargetThinkTime);
}

void IThinker::EnsureMinThinkTime(int64 usecTargetThinkTime)
{
    if (GetNextThinkTime() <= usecTargetThinkTime)
        return;
    std::lock_guard<NamedPlainLock> lock(g_lockThinkers);
    InternalEnsureMinThinkTime(usecTargetThinkTime);
}

void IThinker::InternalEnsureMinThinkTime(int64 usecTargetThinkTime)
{
    if (m_usecNextThinkTime > usecTargetThinkTime)
        InternalSetNextThinkTime(usecTargetThinkTime);
}

void IThinker::InternalSetNextThinkTime(int64 usecTarget)
{
    CUtlVector<IThinker *> &q = ThinkerQueue::Heap();
    if (usecTarget <= 0) {
        AssertMsg(false, "Attempt to set target think time to %lld", (long long)usecTarget);
        usecTarget = GetLocalTimestampUsec() + k_usecThinkerBadTimeDelay;
    }

    if (usecTarget == k_nThinkTime_Never) {
        if (m_queueIndex >= 0) {
            Assert(m_usecNextThinkTime != k_nThinkTime_Never);
            ThinkerQueue::Remove(this);
        } else {
            Assert(m_usecNextThinkTime == k_nThinkTime_Never);
        }
        __atomic_store_n(&m_usecNextThinkTime, k_nThinkTime_Never, __ATOMIC_RELEASE);
        return;
    }

    int64 usecEarliestBefore = q.Count() > 0 ? q[0]->m_usecNextThinkTime : k_nThinkTime_Never;
    __atomic_store_n(&m_usecNextThinkTime, usecTarget, __ATOMIC_RELEASE);
    if (m_queueIndex >= 0) {
        Assert(m_queueIndex < q.Count() && q[m_queueIndex] == this);
        ThinkerQueue::Restore(q, m_queueIndex);
    } else {
        m_queueIndex = q.AddToTail(this);
        ThinkerQueue::SiftUp(q, m_queueIndex);
    }
    if (usecTarget < usecEarliestBefore)
        WakeServiceThreadForEarlierThink();
}

int64 GetNextThinkTime()
{
    std::lock_guard<NamedPlainLock> lock(g_lockThinkers);
    CUtlVector<IThinker *> &q = ThinkerQueue::Heap();
    return q.Count() > 0 ? q[0]->GetNextThinkTime() : k_nThinkTime_Never;
}

void ProcessThinkers()
{
    CUtlVector<IThinker *> &q = ThinkerQueue::Heap();
    int nSteps = 0;
    std::unique_lock<NamedPlainLock> lock(g_lockThinkers);
    for (;;) {
        if (q.Count() == 0)
            break;
        int64 usecNow = GetLocalTimestampUsec();
        IThinker *pThinker = q[0];
        // A thinker due exactly now waits for the next call.
        if (!(pThinker->GetNextThinkTime() < usecNow))
            break;
        if (nSteps >= k_nMaxThinkerStepsPerCall) {
            AssertMsg(false,
                      "Processed thinkers %d times -- probably one thinker keeps requesting an immediate "
                      "wakeup call.",
                      nSteps + 1);
            break;
        }
        ++nSteps;
        if (!pThinker->TryLock()) {
            pThinker->InternalSetNextThinkTime(usecNow + k_usecThinkerTryLockRetry);
            continue;
        }
        pThinker->InternalSetNextThinkTime(k_nThinkTime_Never);
        lock.unlock();
        pThinker->Think(usecNow);
        lock.lock();
    }
}

int ThinkerQueueCountForTest()
{
    std::lock_guard<NamedPlainLock> lock(g_lockThinkers);
    return ThinkerQueue::Heap().Count();
}

bool BThinkerQueueInvariantsHoldForTest()
{
    std::lock_guard<NamedPlainLock> lock(g_lockThinkers);
    CUtlVector<IThinker *> &q = ThinkerQueue::Heap();
    for (int i = 0; i < q.Count(); ++i) {
        if (q[i]->m_queueIndex != i || q[i]->m_usecNextThinkTime == k_nThinkTime_Never)
            return false;
        if (i > 0 && q[(i - 1) / 2]->m_usecNextThinkTime > q[i]->m_usecNextThinkTime)
            return false;
    }
    return true;
}

} // namespace KelvoNetworkingSocketsLib
