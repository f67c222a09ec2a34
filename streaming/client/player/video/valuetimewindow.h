// The one-second window of values: each value goes in with the stream time it was added at,
// values older than the window leave when the next one is added, and the window keeps their
// running total for the average and the standard deviation. Not thread-safe: one thread adds
// and reads (the player holds one on the main thread; nothing in this system adds to it).
#pragma once

#include <deque>

#include "kbase/ktypes.h"

struct ValueTimeEntry_t
{
    uint32 m_unTime = 0; // stream time the value was added at
    int32 m_nValue = 0;
};

class CValueTimeWindow
{
public:
    // One second of 16.16 stream time.
    static constexpr uint32 k_unDefaultWindow = 0x10000;
    explicit CValueTimeWindow(uint32 unWindow = k_unDefaultWindow) : m_unWindow(unWindow) {}

    // Drops values older than the window (one exactly the window length old stays), then appends
    // this one at unNow. Values are meant to be counts, 0 or more: adding one that lowers the
    // total (a negative value) fails an assertion, and the value is kept all the same.
    void AddSample(int32 nValue, uint32 unNow);
    // As AddSample, at the current stream time.
    void AddSample(int32 nValue);

    // Values in the window (0 when empty); Entry(i) oldest first, i below Count (unchecked).
    int Count() const { return (int)m_Entries.size(); }
    const ValueTimeEntry_t &Entry(int i) const { return m_Entries[(size_t)i]; }
    uint32 GetWindowLength() const { return m_unWindow; }
    // The statistics of the values in the window, each 0 while it is empty: their sum, the sum
    // over the count, and the square root of the mean squared distance from that average.
    int64 GetTotal() const { return m_nTotalSamples; }
    double GetAverage() const;
    double GetStandardDeviation() const;

private:
    std::deque<ValueTimeEntry_t> m_Entries;
    uint32 m_unWindow;
    int64 m_nTotalSamples = 0;
};
