// Measures how far behind the machine leaves this process: a thread sleeps a millisecond at a
// time and keeps the longest it overslept. Real-time tests (frames on a wall-clock schedule
// through real sockets) read it to tell a loaded machine, whose stalled receiver loses datagrams
// in the kernel, from a fault of the code under test.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

class CStallWatch
{
public:
    CStallWatch()
        : m_Thread([this] {
              using Clock = std::chrono::steady_clock;
              while (!m_bStop.load()) {
                  const Clock::time_point t0 = Clock::now();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const auto lag = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0) -
                                   std::chrono::milliseconds(1);
                  m_nLongestMs.store(std::max<long long>(m_nLongestMs.load(), lag.count()));
              }
          })
    {
    }
    ~CStallWatch() { Stop(); }
    CStallWatch(const CStallWatch &) = delete;
    CStallWatch &operator=(const CStallWatch &) = delete;

    // Ends the watch; the figure stays. Safe to call more than once.
    void Stop()
    {
        m_bStop.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
    }
    // The longest time the watch thread woke late, in ms, since it started.
    long long LongestMs() const { return m_nLongestMs.load(); }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<long long> m_nLongestMs{0};
    std::thread m_Thread; // last: starts once the atomics above exist
};
