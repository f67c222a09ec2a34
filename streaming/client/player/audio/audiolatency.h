// The stream's audio latency as the player plays it: for every playback callback that delivers
// sound, the time of the callback minus the host time stamp of the first frame it hands to the
// device, kept as a histogram of whole milliseconds for the median and the 99th percentile in
// the log when playback ends.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"

class CAudioLatencyStats
{
public:
    // Latencies at and above this many milliseconds share the last bin.
    static constexpr int k_nMaxLatencyMs = 2000;

    // nRate: frames per second of the stream (a non-positive rate counts nothing).
    explicit CAudioLatencyStats(int nRate) : m_nRate(nRate) {}

    // Decoder thread: nFrames frames whose first frame has the host time stamp unTimestamp
    // (stream time, on our clock) were written to the jitter buffer. A non-positive count is
    // ignored.
    void NoteWritten(uint32 unTimestamp, int nFrames);
    // Playback thread: a callback at stream time unNow delivered frames while nFill frames were
    // buffered before it read. The first frame it played was written nFill frames before the
    // end of the newest write. Ignored until something was written.
    void NotePlayed(uint32 unNow, int nFill);

    // Read after playback stopped (the device closed, so the playback thread is done): the
    // number of callbacks counted, and the smallest latency in ms that at least flFraction of
    // them stay at or below (0 when nothing was counted).
    int64 GetCount() const;
    int GetPercentileMs(double flFraction) const;

private:
    const int m_nRate;
    // Stream time of the end of the newest write; m_bWritten tells that there was one.
    std::atomic<uint32> m_unNewestEnd{0};
    std::atomic<bool> m_bWritten{false};
    // Written by the playback thread only.
    int64 m_rgnBins[k_nMaxLatencyMs + 1] = {};
};
