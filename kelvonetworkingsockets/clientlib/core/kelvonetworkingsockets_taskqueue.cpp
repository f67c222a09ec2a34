// The two task queues and task cancellation by target.
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"

#include <cstring>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"

namespace KelvoNetworkingSocketsLib {

NamedPlainLock g_lockTaskQueue("TaskQueue");
CTaskQueue g_taskQueueWithGlobalLock;
CTaskQueue g_taskQueueBackground;

CQueuedTask::~CQueuedTask()
{
    Assert(m_eTaskState == k_ETaskState_Init || m_eTaskState == k_ETaskState_ReadyToDelete);
    Assert(!m_pNextTaskInQueue);
    Assert(!m_pPrevTaskForTarget);
    Assert(!m_pNextTaskForTarget);
}

void CQueuedTask::QueueToRunWithGlobalLock(const char *pszName)
{
    if (pszName)
        m_pszName = pszName;
    g_taskQueueWithGlobalLock.QueueTask(this);
    WakeServiceThread();
}

void CQueuedTask::QueueToRunInBackground()
{
    g_taskQueueBackground.QueueTask(this);
    WakeServiceThread();
}

bool CQueuedTask::RunWithGlobalLockOrQueue(const char *pszName)
{
    Assert(m_eTaskState == k_ETaskState_Init);
    if (!KelvoNetworkingGlobalLock::TryLock(pszName, 0)) {
        QueueToRunWithGlobalLock(pszName);
        return false;
    }
    // Tasks queued earlier go first.
    g_taskQueueWithGlobalLock.RunTasks();
    m_eTaskState = k_ETaskState_Running;
    Run();
    KelvoNetworkingGlobalLock::Unlock();
    m_eTaskState = k_ETaskState_ReadyToDelete;
    m_pTarget = nullptr;
    delete this;
    return true;
}

void CTaskQueue::QueueTask(CQueuedTask *pTask)
{
    Assert(pTask->m_eTaskState == CQueuedTask::k_ETaskState_Init);
    Assert(!pTask->m_pPrevTaskForTarget);
    Assert(!pTask->m_pNextTaskForTarget);
    Assert(!pTask->m_pNextTaskInQueue);

    std::lock_guard<NamedPlainLock> lock(g_lockTaskQueue);
    if (CTaskTarget *pTarget = pTask->m_pTarget) {
        pTask->m_pNextTaskForTarget = pTarget->m_pFirstTask;
        if (pTarget->m_pFirstTask)
            pTarget->m_pFirstTask->m_pPrevTaskForTarget = pTask;
        __atomic_store_n(&pTarget->m_pFirstTask, pTask, __ATOMIC_RELEASE);
    }
    if (m_pLastTask)
        m_pLastTask->m_pNextTaskInQueue = pTask;
    else
        __atomic_store_n(&m_pFirstTask, pTask, __ATOMIC_RELEASE);
    m_pLastTask = pTask;
    pTask->m_eTaskState = CQueuedTask::k_ETaskState_Queued;
}

int CTaskQueue::CountQueuedForTesting(const char *pszName)
{
    std::lock_guard<NamedPlainLock> lock(g_lockTaskQueue);
    int n = 0;
    for (CQueuedTask *p = m_pFirstTask; p; p = p->m_pNextTaskInQueue)
        n += p->m_pszName && pszName && std::strcmp(p->m_pszName, pszName) == 0;
    return n;
}

void CTaskQueue::RunTasks()
{
    if (IsEmpty())
        return;
    CQueuedTask *pTask;
    {
        std::lock_guard<NamedPlainLock> lock(g_lockTaskQueue);
        pTask = m_pFirstTask;
        __atomic_store_n(&m_pFirstTask, nullptr, __ATOMIC_RELEASE);
        m_pLastTask = nullptr;
    }
    while (pTask) {
        bool bRun;
        {
            std::lock_guard<NamedPlainLock> lock(g_lockTaskQueue);
            bRun = pTask->m_eTaskState == CQueuedTask::k_ETaskState_Queued;
            if (bRun && pTask->m_pTarget) {
                CTaskTarget *pTarget = pTask->m_pTarget;
                CQueuedTask *pPrev = pTask->m_pPrevTaskForTarget;
                CQueuedTask *pNext = pTask->m_pNextTaskForTarget;
                if (pPrev)
                    pPrev->m_pNextTaskForTarget = pNext;
                else
                    __atomic_store_n(&pTarget->m_pFirstTask, pNext, __ATOMIC_RELEASE);
                if (pNext)
                    pNext->m_pPrevTaskForTarget = pPrev;
                pTask->m_pPrevTaskForTarget = nullptr;
                pTask->m_pNextTaskForTarget = nullptr;
            }
            if (bRun)
                pTask->m_eTaskState = CQueuedTask::k_ETaskState_Running;
        }
        if (bRun) {
            pTask->Run();
            pTask->m_eTaskState = CQueuedTask::k_ETaskState_ReadyToDelete;
            pTask->m_pTarget = nullptr;
        } else {
            Assert(pTask->m_pTarget == nullptr);
        }
        CQueuedTask *pNextInQueue = pTask->m_pNextTaskInQueue;
        pTask->m_pNextTaskInQueue = nullptr;
        delete pTask;
        pTask = pNextInQueue;
    }
}

void CTaskQueue::DeleteAllTasks()
{
    std::lock_guard<NamedPlainLock> lock(g_lockTaskQueue);
    CQueuedTask *pTask = m_pFirstTask;
    __atomic_store_n(&m_pFirstTask, nullptr, __ATOMIC_RELEASE);
    m_pLastTask = nullptr;
    while (pTask) {
        if (CTaskTarget *pTarget = pTask->m_pTarget) {
            CQueuedTask *pPrev = pTask->m_pPrevTaskForTarget;
            CQueuedTask *pNext = pTask->m_pNextTaskForTarget;
            Assert(pTarget->m_pFirstTask != nullptr);
            if (pPrev) {
                Assert(pTarget->m_pFirstTask != pTask);
                Assert(pPrev->m_pTarget == pTarget);
                Assert(pPrev->m_pNextTaskForTarget == pTask);
                pPrev->m_pNextTaskForTarget = pNext;
            } else {
                Assert(pTarget->m_pFirstTask == pTask);
                __atomic_store_n(&pTarget->m_pFirstTask, pNext, __ATOMIC_RELEASE);
            }
            if (pNext) {
                Assert(pNext->m_pTarget == pTarget);
                Assert(pNext->m_pPrevTaskForTarget == pTask);
                pNext->m_pPrevTaskForTarget = pPrev;
            }
        }
        pTask->m_pTarget = nullptr;
        pTask->m_pPrevTaskForTarget = nullptr;
        pTask->m_pNextTaskForTarget = nullptr;
        pTask->m_eTaskState = CQueuedTask::k_ETaskState_ReadyToDelete;
        CQueuedTask *pNextInQueue = pTask->m_pNextTaskInQueue;
        pTask->m_pNextTaskInQueue = nullptr;
        delete pTask;
        pTask = pNextInQueue;
    }
}

void CTaskTarget::CancelQueuedTasks()
{
    if (__atomic_load_n(&m_pFirstTask, __ATOMIC_ACQUIRE) == nullptr)
        return;
    std::lock_guard<NamedPlainLock> lock(g_lockTaskQueue);
    CQueuedTask *pTask = m_pFirstTask;
    while (pTask) {
        Assert(pTask->m_eTaskState == CQueuedTask::k_ETaskState_Queued);
        Assert(pTask->m_pTarget == this);
        CQueuedTask *pNext = pTask->m_pNextTaskForTarget;
        pTask->m_eTaskState = CQueuedTask::k_ETaskState_ReadyToDelete;
        pTask->m_pTarget = nullptr;
        pTask->m_pPrevTaskForTarget = nullptr;
        pTask->m_pNextTaskForTarget = nullptr;
        pTask = pNext;
    }
    __atomic_store_n(&m_pFirstTask, nullptr, __ATOMIC_RELEASE);
}

} // namespace KelvoNetworkingSocketsLib
