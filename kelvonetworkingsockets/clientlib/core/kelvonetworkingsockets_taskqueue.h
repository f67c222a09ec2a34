// Queued tasks: work handed from one thread to the service loop. A task is a heap object with
// one Run; it sits in the locked queue (run with the global lock held, after the thinkers) or
// the background queue (run without it, before each network wait). A task bound to a target
// is cancelled, never run, when the target goes first.
#pragma once

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

class CTaskTarget;
class CTaskQueue;

class CQueuedTask
{
public:
    enum ETaskState
    {
        k_ETaskState_Init = 0,
        k_ETaskState_Queued = 1,
        k_ETaskState_Running = 2,
        k_ETaskState_ReadyToDelete = 3,
    };

    CQueuedTask() = default;
    virtual ~CQueuedTask();
    CQueuedTask(const CQueuedTask &) = delete;
    CQueuedTask &operator=(const CQueuedTask &) = delete;

    virtual void Run() = 0;

    // Hands the task (a heap object, in state Init) to the locked queue and wakes the service
    // thread. The queue owns and deletes it afterwards. Any thread.
    void QueueToRunWithGlobalLock(const char *pszName = nullptr);
    // The same for the background queue (runs without the global lock; must not need it).
    void QueueToRunInBackground();
    // Runs the task now when the global lock is free (or held by this thread), after every task
    // already in the locked queue, and deletes it: true. Otherwise queues it: false. Either
    // way the task belongs to the library afterwards.
    bool RunWithGlobalLockOrQueue(const char *pszName);

    int GetTaskState() const { return m_eTaskState; }
    const char *GetName() const { return m_pszName; }

protected:
    friend class CTaskQueue;
    friend class CTaskTarget;
    template <typename T> friend class CQueuedTaskOnTarget;

    CTaskTarget *m_pTarget = nullptr;
    CQueuedTask *m_pNextTaskInQueue = nullptr;
    CQueuedTask *m_pPrevTaskForTarget = nullptr;
    CQueuedTask *m_pNextTaskForTarget = nullptr;
    const char *m_pszName = nullptr;
    int m_eTaskState = k_ETaskState_Init;
};

// An object whose queued tasks die with it.
class CTaskTarget
{
public:
    CTaskTarget() = default;
    ~CTaskTarget() { CancelQueuedTasks(); }
    CTaskTarget(const CTaskTarget &) = delete;
    CTaskTarget &operator=(const CTaskTarget &) = delete;

    // Cancels every task still queued for this target; the queues delete them unrun. Any thread.
    void CancelQueuedTasks();

private:
    friend class CTaskQueue;
    friend class CQueuedTask;
    CQueuedTask *m_pFirstTask = nullptr;
};

// A task whose target is an object of type T (derived from CTaskTarget).
template <typename T> class CQueuedTaskOnTarget : public CQueuedTask
{
public:
    // Before the task is queued.
    void SetTarget(T *pTarget)
    {
        Assert(m_eTaskState == k_ETaskState_Init);
        Assert(m_pTarget == nullptr);
        m_pTarget = pTarget;
    }
    // Valid only inside Run; null when no target was set.
    T *Target() const { return static_cast<T *>(m_pTarget); }
};

class CTaskQueue
{
public:
    // The task must be in state Init with no links. Any thread.
    void QueueTask(CQueuedTask *pTask);
    // Runs and deletes every task queued before the call, in order; cancelled tasks are only
    // deleted. Tasks queued meanwhile wait for the next call.
    void RunTasks();
    // Deletes every task without running it.
    void DeleteAllTasks();
    // Whether no task waits; any thread, without the queue's lock (a task queued meanwhile may
    // not be seen yet).
    bool IsEmpty() const { return __atomic_load_n(&m_pFirstTask, __ATOMIC_ACQUIRE) == nullptr; }
    // How many tasks of that name wait in the queue, cancelled ones included (tests). Any thread.
    // 0 when none does, and for a null name (unnamed tasks are never counted).
    int CountQueuedForTesting(const char *pszName);

private:
    CQueuedTask *m_pFirstTask = nullptr;
    CQueuedTask *m_pLastTask = nullptr;
};

extern CTaskQueue g_taskQueueWithGlobalLock;
extern CTaskQueue g_taskQueueBackground;
// The "TaskQueue" lock: both queues and every target's list.
extern NamedPlainLock g_lockTaskQueue;

} // namespace KelvoNetworkingSocketsLib
