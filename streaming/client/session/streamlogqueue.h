// CStreamLogQueue: log lines of the client waiting to go to the host on the stats channel. Any
// thread may add a line; the main thread drains them. The queue holds at most a fixed number of
// lines: a line that finds it full is dropped, so a flood of logging costs bounded memory.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "kbase/threadsync.h"
#include "kelvomessages_farcast.pb.h"

class CStreamLogQueue
{
public:
    explicit CStreamLogQueue(int nMaxMessages) : m_nMaxMessages(nMaxMessages) {}
    CStreamLogQueue(const CStreamLogQueue &) = delete;
    CStreamLogQueue &operator=(const CStreamLogQueue &) = delete;

    // False (the line dropped) when the queue is full.
    bool BPush(int nType, const char *pszText);
    // Hands every queued line to fnSend in order, outside the lock, and empties the queue.
    void Drain(const std::function<void(const CLogMsg &)> &fnSend);
    void Clear();
    // The lines waiting; 0 when none (takes the lock).
    int GetCount();

private:
    const int m_nMaxMessages;
    CThreadMutex m_Mutex;
    std::deque<std::unique_ptr<CLogMsg>> m_Queue;
};
