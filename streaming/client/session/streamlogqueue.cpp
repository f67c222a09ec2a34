#include "streaming/client/session/streamlogqueue.h"

bool CStreamLogQueue::BPush(int nType, const char *pszText)
{
    // Built outside the lock: only the push is serialised.
    auto pMsg = std::make_unique<CLogMsg>();
    pMsg->set_type(nType);
    pMsg->set_message(pszText ? pszText : "");
    AUTO_LOCK(m_Mutex);
    if ((int)m_Queue.size() >= m_nMaxMessages)
        return false;
    m_Queue.push_back(std::move(pMsg));
    return true;
}

void CStreamLogQueue::Drain(const std::function<void(const CLogMsg &)> &fnSend)
{
    for (;;) {
        std::unique_ptr<CLogMsg> pMsg;
        {
            AUTO_LOCK(m_Mutex);
            if (m_Queue.empty())
                return;
            pMsg = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        fnSend(*pMsg);
    }
}

void CStreamLogQueue::Clear()
{
    std::deque<std::unique_ptr<CLogMsg>> queue;
    {
        AUTO_LOCK(m_Mutex);
        queue.swap(m_Queue);
    }
}

int CStreamLogQueue::GetCount()
{
    AUTO_LOCK(m_Mutex);
    return (int)m_Queue.size();
}
