// Link statistics of a stream connection: round trip (3 s mean, creeping minimum, smoothed),
// the peer's clock offset, send and receive rates and a received/lost packet counter. All are
// sliding windows over stream time. Figures that other threads read are atomics.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"

// A first-in first-out queue in one ring of storage that doubles when full and never shrinks.
// The windows below take an entry for nearly every datagram and drop one as often: a queue that
// takes and frees a block of storage every few dozen entries (as std::deque does) would allocate
// all the time at a steady rate, where this one allocates only when the window reaches a new size.
template <typename T>
class CStreamRingQueue
{
public:
    CStreamRingQueue() = default;
    ~CStreamRingQueue() { delete[] m_pItems; }
    CStreamRingQueue(const CStreamRingQueue &) = delete;
    CStreamRingQueue &operator=(const CStreamRingQueue &) = delete;

    bool empty() const { return m_nCount == 0; }
    size_t size() const { return m_nCount; }
    // i counts from the oldest entry; i < size().
    T &operator[](size_t i) { return m_pItems[(m_nHead + i) & (m_nCapacity - 1)]; }
    const T &operator[](size_t i) const { return m_pItems[(m_nHead + i) & (m_nCapacity - 1)]; }
    T &front() { return (*this)[0]; }
    T &back() { return (*this)[m_nCount - 1]; }
    void pop_front()
    {
        m_nHead = (m_nHead + 1) & (m_nCapacity - 1);
        --m_nCount;
    }
    void push_back(const T &item)
    {
        if (m_nCount == m_nCapacity)
            Grow();
        m_pItems[(m_nHead + m_nCount) & (m_nCapacity - 1)] = item;
        ++m_nCount;
    }

private:
    void Grow()
    {
        size_t nCapacity = m_nCapacity ? m_nCapacity * 2 : 64;
        T *pItems = new T[nCapacity];
        for (size_t i = 0; i < m_nCount; ++i)
            pItems[i] = std::move((*this)[i]);
        delete[] m_pItems;
        m_pItems = pItems;
        m_nCapacity = nCapacity;
        m_nHead = 0;
    }

    T *m_pItems = nullptr;
    size_t m_nCapacity = 0; // 0 or a power of two
    size_t m_nHead = 0;
    size_t m_nCount = 0;
};

// A window of timed entries; adding at time now first drops every entry more than the window
// length older than now.
template <typename TEntry>
class CSlidingWindow
{
public:
    explicit CSlidingWindow(uint32 nLength) : m_nLength(nLength) {}
    template <typename FnDrop>
    void DropOld(uint32 nNow, FnDrop fnDrop)
    {
        while (!m_Entries.empty() && nNow - m_Entries.front().m_nTime > m_nLength) {
            fnDrop(m_Entries.front());
            m_Entries.pop_front();
        }
    }
    CStreamRingQueue<TEntry> m_Entries;
    uint32 m_nLength;
};

// Bytes over 3 s; the rate divides by the whole window length.
class CLinkRateWindow
{
public:
    CLinkRateWindow();
    void AddBytes(uint32 nTime, int32 nBytes);
    float GetBitsPerSecond() const { return m_flBitsPerSecond.load(std::memory_order_relaxed); }

private:
    struct Entry_t { uint32 m_nTime; int32 m_nBytes; };
    CThreadMutex m_Mutex;
    CSlidingWindow<Entry_t> m_Window;
    int64 m_nSum = 0;
    std::atomic<float> m_flBitsPerSecond{0.0f};
};

class CPacketCounterWindow
{
public:
    CPacketCounterWindow();
    void Add(uint32 nTime, uint32 nCount, bool bLost);
    uint32 GetTotal() const { return m_nTotal.load(std::memory_order_relaxed); }
    uint32 GetLost() const { return m_nLost.load(std::memory_order_relaxed); }
    // Lost x 100 / total; 0 when nothing was counted.
    float GetLossPercent() const;
    size_t GetEntryCount() const { return m_Window.m_Entries.size(); }

private:
    struct Entry_t { uint32 m_nTime; uint32 m_nCount; uint8 m_bLost; };
    CSlidingWindow<Entry_t> m_Window;
    std::atomic<uint32> m_nTotal{0};
    std::atomic<uint32> m_nLost{0};
};

class CStreamLinkStats
{
public:
    explicit CStreamLinkStats(uint32 nNow);

    // Round-trip estimator (socket thread): echo a, peer time b, now c.
    void OnRTTSample(uint32 nEcho, uint32 nPeerTime, uint32 nNow);

    float GetRTTMeanMs() const { return m_flRTTMeanMs.load(std::memory_order_relaxed); }
    uint32 GetMinRTT() const { return m_nMinRTT.load(std::memory_order_relaxed); }
    uint32 GetSmoothedRTT() const { return m_nSmoothedRTT.load(std::memory_order_relaxed); }
    int32 GetClockOffset() const { return m_nClockOffset.load(std::memory_order_relaxed); }
    size_t GetClockOffsetSampleCount() const { return m_ClockOffsetSamples.m_Entries.size(); }
    // Standard deviation of the round-trip samples in ms.
    float GetRTTStdDevMs() const;

    std::atomic<uint32> m_nLastEchoTime;
    CLinkRateWindow m_SendRate;
    CLinkRateWindow m_ReceiveRate;
    CPacketCounterWindow m_PacketCounter;

private:
    struct RTTEntry_t { uint32 m_nTime; uint32 m_nRTT; };
    struct OffsetEntry_t { uint32 m_nTime; int32 m_nOffset; };
    CSlidingWindow<RTTEntry_t> m_RTTSamples;
    uint32 m_nRTTSum = 0;
    std::atomic<float> m_flRTTMeanMs{0.0f};
    uint32 m_nMinRTTDriftTime;
    std::atomic<uint32> m_nMinRTT{0};
    std::atomic<uint32> m_nSmoothedRTT{0};
    CSlidingWindow<OffsetEntry_t> m_ClockOffsetSamples;
    int64 m_nOffsetSum = 0;
    std::atomic<int32> m_nClockOffset{0};
};
