// Link statistics of a stream connection: round trip (3 s mean, creeping minimum, smoothed),
// the peer's clock offset, send and receive rates and a received/lost packet counter. All are
// sliding windows over stream time. Figures that other threads read are atomics.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "kutil/utlqueue.h"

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
        while (!m_Entries.IsEmpty() && nNow - m_Entries.Head().m_nTime > m_nLength) {
            fnDrop(m_Entries.Head());
            m_Entries.PopItemHead();
        }
    }
    // The i-th entry from the oldest (i < Count()).
    const TEntry &Entry(int i) const { return m_Entries.Element(PosStep(m_Entries.HeadIndex(), i)); }
    // A ring that grows and never shrinks: the windows take an entry for nearly every datagram
    // and drop one as often, so at a steady rate they allocate nothing (std::deque takes and
    // frees a block every few dozen entries).
    CUtlQueue<TEntry> m_Entries;
    uint32 m_nLength;
};

// Bytes over 3 s; the rate divides by the whole window length.
class CLinkRateWindow
{
public:
    CLinkRateWindow();
    void AddBytes(uint32 nTime, int32 nBytes);
    // The rate after the last AddBytes, any thread; 0 when nothing was added in the window.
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
    // Packets counted in the window, and those of them lost; any thread, 0 when none were.
    uint32 GetTotal() const { return m_nTotal.load(std::memory_order_relaxed); }
    uint32 GetLost() const { return m_nLost.load(std::memory_order_relaxed); }
    // Lost x 100 / total; 0 when nothing was counted.
    float GetLossPercent() const;
    size_t GetEntryCount() const { return (size_t)m_Window.m_Entries.Count(); }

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

    // The estimator's figures, any thread: round-trip mean (ms), minimum and smoothed (stream
    // time), the peer's clock offset; each 0 when no sample was taken yet.
    float GetRTTMeanMs() const { return m_flRTTMeanMs.load(std::memory_order_relaxed); }
    uint32 GetMinRTT() const { return m_nMinRTT.load(std::memory_order_relaxed); }
    uint32 GetSmoothedRTT() const { return m_nSmoothedRTT.load(std::memory_order_relaxed); }
    int32 GetClockOffset() const { return m_nClockOffset.load(std::memory_order_relaxed); }
    size_t GetClockOffsetSampleCount() const { return (size_t)m_ClockOffsetSamples.m_Entries.Count(); }
    // Standard deviation of the round-trip samples in ms; 0 when there are fewer than two.
    // Socket thread only: it walks the samples, which that thread changes.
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
