// The player's audio latency by stage (see audiolatency.h).
#include "streaming/client/player/audio/audiolatency.h"

#include <algorithm>

#include "streaming/client/player/audio/audiojitterbuffer.h"
#include "streaming/common/streampacket.h"

namespace {
int64 FramesToStreamTime(int64 nFrames, int nRate)
{
    return nRate > 0 ? nFrames * (int64)k_nStreamTimeSecond / nRate : 0;
}
} // namespace

CAudioLatencyStats::CAudioLatencyStats(int nRate, int nDeviceFrames)
    : m_nRate(nRate), m_nDeviceFrames(std::max(nDeviceFrames, 0)),
      m_nDeviceMs(nRate > 0 ? (int)((int64)std::max(nDeviceFrames, 0) * 1000 / nRate) : 0)
{
}

void CAudioLatencyStats::Histogram_t::Add(int64 nTime)
{
    // To the nearest millisecond.
    int64 nMs = nTime <= 0 ? 0 : (nTime * 1000 + k_nStreamTimeSecond / 2) / k_nStreamTimeSecond;
    ++m_rgnBins[nMs < k_nMaxLatencyMs ? nMs : k_nMaxLatencyMs];
}

int64 CAudioLatencyStats::Histogram_t::Count() const
{
    int64 n = 0;
    for (int64 c : m_rgnBins)
        n += c;
    return n;
}

int CAudioLatencyStats::Histogram_t::Percentile(double flFraction) const
{
    int64 nTotal = Count();
    if (nTotal == 0)
        return 0;
    // The smallest bin whose running count reaches the fraction of all samples.
    double flNeeded = flFraction * (double)nTotal;
    int64 nRunning = 0;
    for (int i = 0; i <= k_nMaxLatencyMs; ++i) {
        nRunning += m_rgnBins[i];
        if ((double)nRunning >= flNeeded && nRunning > 0)
            return i;
    }
    return k_nMaxLatencyMs;
}

void CAudioLatencyStats::NoteWritten(const AudioFrameTimes_t &times, uint32 unWritten, int32 iFirst, int nFrames)
{
    if (nFrames <= 0 || iFirst < 0)
        return;
    uint32 n = m_nWrites.load(std::memory_order_relaxed);
    WriteRecord_t &r = m_rgWrites[n % k_nWriteRecords];
    uint32 nSequence = r.m_nSequence.load(std::memory_order_relaxed);
    r.m_nSequence.store(nSequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    r.m_iFirst.store(iFirst, std::memory_order_relaxed);
    r.m_nFrames.store(nFrames, std::memory_order_relaxed);
    r.m_unStamp.store(times.m_unStamp, std::memory_order_relaxed);
    r.m_unSent.store(times.m_unSent, std::memory_order_relaxed);
    r.m_unReceived.store(times.m_unReceived, std::memory_order_relaxed);
    r.m_unWritten.store(unWritten, std::memory_order_relaxed);
    r.m_nSequence.store(nSequence + 2, std::memory_order_release);
    m_nWrites.store(n + 1, std::memory_order_release);
}

bool CAudioLatencyStats::BFindWrite(int32 i, FoundWrite_t *pOut) const
{
    uint32 nWrites = m_nWrites.load(std::memory_order_acquire);
    uint32 nRecords = std::min<uint32>(nWrites, k_nWriteRecords);
    // Newest first: a ring index written again belongs to the newer write.
    for (uint32 k = 1; k <= nRecords; ++k) {
        const WriteRecord_t &r = m_rgWrites[(nWrites - k) % k_nWriteRecords];
        uint32 nBefore = r.m_nSequence.load(std::memory_order_acquire);
        if (nBefore & 1)
            continue;
        int32 iFirst = r.m_iFirst.load(std::memory_order_relaxed);
        int32 nFrames = r.m_nFrames.load(std::memory_order_relaxed);
        uint32 unStamp = r.m_unStamp.load(std::memory_order_relaxed);
        uint32 unSent = r.m_unSent.load(std::memory_order_relaxed);
        uint32 unReceived = r.m_unReceived.load(std::memory_order_relaxed);
        uint32 unWritten = r.m_unWritten.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (r.m_nSequence.load(std::memory_order_relaxed) != nBefore)
            continue;
        int32 nOffset = (i - iFirst + CAudioJitterBuffer::k_nCapacity) % CAudioJitterBuffer::k_nCapacity;
        if (nOffset >= nFrames)
            continue;
        pOut->m_nOffset = nOffset;
        pOut->m_Times.m_unStamp = unStamp;
        pOut->m_Times.m_unSent = unSent;
        pOut->m_Times.m_unReceived = unReceived;
        pOut->m_unWritten = unWritten;
        return true;
    }
    return false;
}

void CAudioLatencyStats::NotePlayed(uint32 unNow, int32 iRead, int32 nFill)
{
    if (m_nRate <= 0 || iRead < 0)
        return;
    FoundWrite_t w;
    if (!BFindWrite(iRead, &w))
        return;
    uint32 unStamp = w.m_Times.m_unStamp;
    uint32 unSent = w.m_Times.m_unSent;
    uint32 unReceived = w.m_Times.m_unReceived;
    uint32 unWritten = w.m_unWritten;
    int64 nOffset = FramesToStreamTime(w.m_nOffset, m_nRate);
    int64 nDevice = FramesToStreamTime(m_nDeviceFrames, m_nRate);
    // A time not known (0) takes the next one's place, so its stage counts 0 and the next stage
    // holds the time.
    if (!unSent)
        unSent = unStamp;
    if (!unReceived)
        unReceived = unSent;
    int64 nHost = (int32)(unSent - unStamp);
    int64 nNetwork = (int32)(unReceived - unSent);
    int64 nDecode = (int32)(unWritten - unReceived);
    int64 nBuffer = (int64)(int32)(unNow - unWritten) - nOffset;
    m_rgStages[k_EAudioLatencyTotal].Add((int64)(int32)(unNow - unStamp) - nOffset + nDevice);
    m_rgStages[k_EAudioLatencyHost].Add(nHost);
    m_rgStages[k_EAudioLatencyNetwork].Add(nNetwork);
    m_rgStages[k_EAudioLatencyDecode].Add(nDecode);
    m_rgStages[k_EAudioLatencyBuffer].Add(nBuffer);
    m_rgStages[k_EAudioLatencyDevice].Add(nDevice);
    if (!m_bPlayed) {
        m_bPlayed = true;
        m_unFirstPlayed = unNow;
    }
    if ((uint32)(unNow - m_unFirstPlayed) >= k_unLevelSettleTime)
        m_Level.Add(FramesToStreamTime(std::max(nFill, 0), m_nRate));
}

int64 CAudioLatencyStats::GetCount() const { return m_rgStages[k_EAudioLatencyTotal].Count(); }

int CAudioLatencyStats::GetPercentileMs(EAudioLatencyStage eStage, double flFraction) const
{
    if (eStage < 0 || eStage >= k_EAudioLatencyStageCount)
        return 0;
    return m_rgStages[eStage].Percentile(flFraction);
}

int64 CAudioLatencyStats::GetLevelCount() const { return m_Level.Count(); }

int CAudioLatencyStats::GetLevelPercentileMs(double flFraction) const { return m_Level.Percentile(flFraction); }
