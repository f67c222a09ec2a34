// The player's audio latency histogram (see audiolatency.h).
#include "streaming/client/player/audio/audiolatency.h"

#include "streaming/common/streampacket.h"

void CAudioLatencyStats::NoteWritten(uint32 unTimestamp, int nFrames)
{
    if (nFrames <= 0 || m_nRate <= 0)
        return;
    uint32 unDuration = (uint32)((uint64)nFrames * k_nStreamTimeSecond / (uint64)m_nRate);
    m_unNewestEnd.store(unTimestamp + unDuration, std::memory_order_relaxed);
    m_bWritten.store(true, std::memory_order_release);
}

void CAudioLatencyStats::NotePlayed(uint32 unNow, int nFill)
{
    if (m_nRate <= 0 || nFill < 0 || !m_bWritten.load(std::memory_order_acquire))
        return;
    uint32 unBuffered = (uint32)((uint64)nFill * k_nStreamTimeSecond / (uint64)m_nRate);
    uint32 unFirstPlayed = m_unNewestEnd.load(std::memory_order_relaxed) - unBuffered;
    int32 nLatency = (int32)(unNow - unFirstPlayed);
    int64 nMs = nLatency <= 0 ? 0 : (int64)nLatency * 1000 / k_nStreamTimeSecond;
    ++m_rgnBins[nMs < k_nMaxLatencyMs ? nMs : k_nMaxLatencyMs];
}

int64 CAudioLatencyStats::GetCount() const
{
    int64 n = 0;
    for (int64 c : m_rgnBins)
        n += c;
    return n;
}

int CAudioLatencyStats::GetPercentileMs(double flFraction) const
{
    int64 nTotal = GetCount();
    if (nTotal == 0)
        return 0;
    // The smallest bin whose running count reaches the fraction of all callbacks.
    double flNeeded = flFraction * (double)nTotal;
    int64 nRunning = 0;
    for (int i = 0; i <= k_nMaxLatencyMs; ++i) {
        nRunning += m_rgnBins[i];
        if ((double)nRunning >= flNeeded && nRunning > 0)
            return i;
    }
    return k_nMaxLatencyMs;
}
