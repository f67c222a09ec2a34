// Measures how far behind the machine leaves this process: a thread sleeps a millisecond at a
// time and keeps the longest it overslept. Real-time tests (frames on a wall-clock schedule
// through real sockets) read it to tell a loaded machine, whose stalled receiver loses datagrams
// in the kernel, from a fault of the code under test.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

// How long the calling thread has waited, runnable, for a processor since it started, in
// microseconds (the second figure of /proc/thread-self/schedstat); -1 when the system does not
// tell. A busy thread waits there while a sleeping one, such as the stall watch's, is woken at
// once: the difference between two readings is the part of a wall-clock interval that belongs to
// the machine rather than to the code the thread ran.
inline long long ThreadRunQueueWaitUsec()
{
    std::FILE *pFile = std::fopen("/proc/thread-self/schedstat", "r");
    if (!pFile)
        return -1;
    unsigned long long nRunNs = 0, nWaitNs = 0;
    const int nRead = std::fscanf(pFile, "%llu %llu", &nRunNs, &nWaitNs);
    std::fclose(pFile);
    return nRead == 2 ? static_cast<long long>(nWaitNs / 1000) : -1;
}

// How contended the machine's processors were over an interval: the share of it during which at
// least one runnable task waited for a processor (the growth of the "some" total of
// /proc/pressure/cpu against the interval's length), whichever processes were kept waiting.
class CCPUPressureWatch
{
public:
    CCPUPressureWatch() : m_nStartUsec(PressureUsec()), m_tStart(std::chrono::steady_clock::now()) {}
    // Ends the interval; the share stays. Safe to call more than once (the first call counts).
    void Stop()
    {
        if (m_flShare != k_flNotStopped)
            return;
        const long long nEndUsec = PressureUsec();
        const long long nRunUsec =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_tStart).count();
        m_flShare = m_nStartUsec >= 0 && nEndUsec >= 0 && nRunUsec > 0 ? double(nEndUsec - m_nStartUsec) / double(nRunUsec)
                                                                        : -1.0;
    }
    // The share from the start to Stop(), 0 to 1; -1 when the system does not tell (or before Stop).
    double Share() const { return m_flShare == k_flNotStopped ? -1.0 : m_flShare; }
    // A run on which processors were contended more than this share of the time was on a busy
    // machine.
    static constexpr double k_flBusyShare = 0.02;

private:
    static constexpr double k_flNotStopped = -2.0;
    static long long PressureUsec()
    {
        std::FILE *pFile = std::fopen("/proc/pressure/cpu", "r");
        if (!pFile)
            return -1;
        double flAvg10 = 0, flAvg60 = 0, flAvg300 = 0;
        unsigned long long nTotal = 0;
        const int nRead = std::fscanf(pFile, "some avg10=%lf avg60=%lf avg300=%lf total=%llu", &flAvg10, &flAvg60,
                                      &flAvg300, &nTotal);
        std::fclose(pFile);
        return nRead == 4 ? static_cast<long long>(nTotal) : -1;
    }
    const long long m_nStartUsec;
    const std::chrono::steady_clock::time_point m_tStart;
    double m_flShare = k_flNotStopped;
};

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
