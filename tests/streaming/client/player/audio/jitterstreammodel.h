// A model of a stream's sound reaching the jitter buffer, on the test clock: 10 ms frames made at
// the stream's rate reach it late by a seeded uniform jitter (in order, as the connection layer
// delivers them), a device reads 20 ms every period (20 ms for a device on the host's clock, a
// little more or less for one that drifts from it), and the latency stats follow every callback's
// first frame back to its stamp. The level tests judge it; the audio benchmark measures with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "kbase/testclock.h"
#include "streaming/client/player/audio/audiojitterbuffer.h"
#include "streaming/client/player/audio/audiolatency.h"
#include "streaming/common/streampacket.h"

namespace JitterStreamModel {

constexpr int k_nRate = 48000;
constexpr int k_nFrame = 480;   // one decoded frame: 10 ms
constexpr int k_nDevice = 960;  // one device buffer: 20 ms

struct Stream_t
{
    double m_flJitterMs = 0;
    // The device's period in ms (20 for a device on the host's clock).
    double m_flDevicePeriodMs = 20.0;
    double m_flSeconds = 30;
    unsigned m_nSeed = 1;
};

struct Result_t
{
    // From the first second of sound on: the fill before each read and after it, in ms, and the
    // lowest fill after a read in each half second.
    std::vector<double> m_vecBefore, m_vecAfter, m_vecWindowMin;
    int64 m_nRepeats = 0, m_nSkips = 0, m_nFadeOuts = 0, m_nGapFrames = 0;
    int m_nLatencyMedian = 0, m_nLatencyP99 = 0, m_nBufferMedian = 0;
};

inline double FramesToMs(int nFrames) { return nFrames * 1000.0 / k_nRate; }

inline double LevelPercentile(std::vector<double> v, double f)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(f * (double)v.size()))];
}

inline Result_t RunStream(const Stream_t &s)
{
    const uint64 nStart = 5000ull * 1000000000ull;
    auto At = [&](double flMs) { KbaseSetTestClockNanoseconds(nStart + (uint64)llround(flMs * 1e6)); };
    At(0);
    CAudioJitterBuffer buffer(k_nRate, 1);
    CAudioLatencyStats stats(k_nRate, k_nDevice);
    std::mt19937 rng(s.m_nSeed);
    std::uniform_real_distribution<double> jitter(0.0, s.m_flJitterMs);
    std::vector<float> frame(k_nFrame), out(k_nDevice);
    Result_t r;
    int nMade = 0;
    double flLastArrival = 0, flNextArrival = jitter(rng);
    double flFirstSound = -1, flWindowMin = 1e9, flWindowEnd = 0;
    const double flEnd = s.m_flSeconds * 1000.0;
    for (int nRead = 1;; ++nRead) {
        double flRead = nRead * s.m_flDevicePeriodMs;
        if (flRead > flEnd)
            break;
        // Every frame that has arrived by this read, in order.
        while (flNextArrival <= flRead) {
            At(flNextArrival);
            for (int i = 0; i < k_nFrame; ++i)
                frame[i] = 0.25f * sinf(2.0f * (float)M_PI * 440.0f * (float)(nMade * k_nFrame + i) / k_nRate);
            AudioFrameTimes_t times;
            times.m_unStamp = GetStreamTimestampFromNanoseconds(nStart + (uint64)nMade * 10000000ull);
            times.m_unSent = times.m_unStamp;
            times.m_unReceived = GetStreamTimestamp();
            int32 iFirst = buffer.Write(frame.data(), k_nFrame);
            stats.NoteWritten(times, GetStreamTimestamp(), iFirst, k_nFrame);
            ++nMade;
            flLastArrival = flNextArrival;
            flNextArrival = std::max(flLastArrival, nMade * 10.0 + jitter(rng));
        }
        At(flRead);
        int nBefore = buffer.GetFill();
        int32 iRead = buffer.GetReadIndex();
        int nGot = buffer.Read(out.data(), k_nDevice);
        if (nGot > 0)
            stats.NotePlayed(GetStreamTimestamp(), iRead, nBefore);
        if (nGot > 0 && flFirstSound < 0) {
            flFirstSound = flRead;
            flWindowEnd = flRead + 1000.0 + 500.0;
        }
        if (flFirstSound < 0 || flRead < flFirstSound + 1000.0)
            continue;
        r.m_vecBefore.push_back(FramesToMs(nBefore));
        r.m_vecAfter.push_back(FramesToMs(buffer.GetFill()));
        flWindowMin = std::min(flWindowMin, FramesToMs(buffer.GetFill()));
        if (flRead >= flWindowEnd) {
            r.m_vecWindowMin.push_back(flWindowMin);
            flWindowMin = 1e9;
            flWindowEnd += 500.0;
        }
    }
    KbaseClearTestClock();
    r.m_nRepeats = buffer.GetRepeatCount();
    r.m_nSkips = buffer.GetSkipCount();
    r.m_nFadeOuts = buffer.GetFadeOutCount();
    r.m_nGapFrames = buffer.GetUnderrunFrames() - buffer.GetStartWaitFrames();
    r.m_nLatencyMedian = stats.GetPercentileMs(k_EAudioLatencyTotal, 0.5);
    r.m_nLatencyP99 = stats.GetPercentileMs(k_EAudioLatencyTotal, 0.99);
    r.m_nBufferMedian = stats.GetPercentileMs(k_EAudioLatencyBuffer, 0.5);
    return r;
}

inline void PrintLevel(const char *pszName, const Result_t &r)
{
    printf("%s: fill before read median %.1f ms (p1 %.1f, p99 %.1f), after %.1f; window minimum %.1f..%.1f; "
           "repeats %lld, skips %lld, fade-outs %lld, gap frames %lld; latency median %d, p99 %d, in the buffer %d\n",
           pszName, LevelPercentile(r.m_vecBefore, 0.5), LevelPercentile(r.m_vecBefore, 0.01), LevelPercentile(r.m_vecBefore, 0.99),
           LevelPercentile(r.m_vecAfter, 0.5), LevelPercentile(r.m_vecWindowMin, 0.0), LevelPercentile(r.m_vecWindowMin, 1.0),
           (long long)r.m_nRepeats, (long long)r.m_nSkips, (long long)r.m_nFadeOuts, (long long)r.m_nGapFrames,
           r.m_nLatencyMedian, r.m_nLatencyP99, r.m_nBufferMedian);
}

} // namespace JitterStreamModel
