// The audio jitter buffer: Write and Read of 480-frame stereo chunks beside a memcpy of the same
// bytes, and a 60 s run on the test clock with 10 ms frames delayed as netimpair delays them
// (uniform 0..20 ms from its seeded generator) and 960-frame reads every 20 ms, against the same
// run without jitter: repeats, rebuffers and the latency from host time stamp to callback (mean,
// median and 99th percentile); and a minute of the stream model of the level tests with a device
// whose period is the argument (in microseconds: 20000 on the host's clock; SDL's disk driver,
// which sleeps 20 ms after writing each 20 ms buffer, measured 20300 to 20350 on a loaded machine)
// and 2 ms of jitter: what a device's drift costs in level and latency (host stamp to the sound
// leaving the device's buffer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "kbase/testclock.h"
#include "streaming/client/player/audio/audiojitterbuffer.h"
#include "tests/streaming/client/player/audio/jitterstreammodel.h"

namespace {
constexpr int k_nRate = 48000;
constexpr int k_nChannels = 2;
constexpr int k_nChunk = 480;

std::vector<float> Tone(int nFrames, int nFirst = 0)
{
    std::vector<float> v((size_t)nFrames * k_nChannels);
    for (int i = 0; i < nFrames; ++i)
        for (int c = 0; c < k_nChannels; ++c)
            v[(size_t)i * k_nChannels + c] = 0.25f * sinf(2.0f * (float)M_PI * 440.0f * (float)(nFirst + i) / k_nRate);
    return v;
}

void BM_JitterBufferWriteRead480(benchmark::State &state)
{
    CAudioJitterBuffer buffer(k_nRate, k_nChannels);
    std::vector<float> vecIn = Tone(k_nChunk), vecOut(vecIn.size());
    // Past the start level, so every read copies.
    for (int i = 0; i < 8; ++i)
        buffer.Write(vecIn.data(), k_nChunk);
    for (auto _ : state) {
        buffer.Write(vecIn.data(), k_nChunk);
        benchmark::DoNotOptimize(buffer.Read(vecOut.data(), k_nChunk));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * k_nChunk * k_nChannels * 4 * 2);
}
BENCHMARK(BM_JitterBufferWriteRead480);

// The same bytes moved twice (in, then out) by memcpy: the floor for the pair above.
void BM_Memcpy480Twice(benchmark::State &state)
{
    std::vector<float> vecIn = Tone(k_nChunk), vecRing(vecIn.size() * 32), vecOut(vecIn.size());
    size_t i = 0;
    for (auto _ : state) {
        float *pSlot = vecRing.data() + (i++ % 32) * vecIn.size();
        memcpy(pSlot, vecIn.data(), vecIn.size() * 4);
        memcpy(vecOut.data(), pSlot, vecIn.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * k_nChunk * k_nChannels * 4 * 2);
}
BENCHMARK(BM_Memcpy480Twice);

struct SimResult_t
{
    int64 m_nRepeats, m_nSkips, m_nFadeOuts, m_nUnderrun;
    double m_flMeanLatencyMs, m_flMedianLatencyMs, m_flP99LatencyMs;
};

// The value at fraction f of the sorted samples (nearest rank); 0 for none.
double Percentile(std::vector<double> vec, double f)
{
    if (vec.empty())
        return 0.0;
    size_t i = std::min(vec.size() - 1, (size_t)(f * (double)vec.size()));
    std::nth_element(vec.begin(), vec.begin() + (ptrdiff_t)i, vec.end());
    return vec[i];
}

// 60 s: the host makes a 10 ms frame every 10 ms; each arrives after flJitterMs x uniform(0,1)
// (netimpair's draws: loss, duplicate, corrupt, delay, reorder per packet). Frames are decoded
// in arrival order; one that arrives after a later one is late and dropped, the gap before a
// later one having been filled by concealment (one frame per missing id). The callback reads
// 960 frames every 20 ms; latency is callback time minus the host time of the frame it plays.
SimResult_t Simulate(double flJitterMs, unsigned nSeed)
{
    const uint64 k_nNsPerMs = 1000000ull;
    const uint64 nStart = 1000ull * 1000000000ull;
    KbaseSetTestClockNanoseconds(nStart);
    CAudioJitterBuffer buffer(k_nRate, k_nChannels);
    std::mt19937_64 rng(nSeed);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    struct Arrival_t
    {
        double m_flDueMs;
        int m_nId;
        bool operator>(const Arrival_t &o) const { return m_flDueMs > o.m_flDueMs || (m_flDueMs == o.m_flDueMs && m_nId > o.m_nId); }
    };
    std::priority_queue<Arrival_t, std::vector<Arrival_t>, std::greater<Arrival_t>> queue;
    const int nFrames = 6000;
    for (int n = 0; n < nFrames; ++n) {
        uni(rng); // loss
        uni(rng); // duplicate
        uni(rng); // corrupt
        double flDue = n * 10.0 + flJitterMs * uni(rng);
        uni(rng); // reorder
        queue.push({flDue, n});
    }
    std::vector<float> vecOut(960 * k_nChannels);
    int nLastId = -1;
    int64 nWrittenFrames = 0; // frames written; frame f was made at host time f / 48 ms
    std::vector<double> vecLatency;
    for (int nRead = 1; nRead * 20.0 <= 60000.0; ++nRead) {
        double flNow = nRead * 20.0;
        while (!queue.empty() && queue.top().m_flDueMs <= flNow) {
            Arrival_t a = queue.top();
            queue.pop();
            KbaseSetTestClockNanoseconds(nStart + (uint64)(a.m_flDueMs * k_nNsPerMs));
            if (a.m_nId <= nLastId)
                continue;
            for (int n = nLastId + 1; n <= a.m_nId; ++n) {
                std::vector<float> v = Tone(k_nChunk, n * k_nChunk);
                buffer.Write(v.data(), k_nChunk);
                nWrittenFrames += k_nChunk;
            }
            nLastId = a.m_nId;
        }
        KbaseSetTestClockNanoseconds(nStart + (uint64)(flNow * k_nNsPerMs));
        int nFill = buffer.GetFill();
        int nGot = buffer.Read(vecOut.data(), 960);
        double flNowMs = (double)(KbaseReadBootClockNanoseconds() - nStart) / k_nNsPerMs;
        // The first frame this callback plays was made at host time (written - fill) / 48 ms.
        if (nGot > 0 && flNow > 5000.0)
            vecLatency.push_back(flNowMs - (double)(nWrittenFrames - nFill) / 48.0);
    }
    KbaseClearTestClock();
    double flSum = 0;
    for (double fl : vecLatency)
        flSum += fl;
    return {buffer.GetRepeatCount(), buffer.GetSkipCount(), buffer.GetFadeOutCount(), buffer.GetUnderrunFrames(),
            vecLatency.empty() ? 0.0 : flSum / (double)vecLatency.size(), Percentile(vecLatency, 0.5),
            Percentile(vecLatency, 0.99)};
}

void BM_JitterBufferSixtySecondsAt20msJitter(benchmark::State &state)
{
    SimResult_t jitter{}, steady{};
    for (auto _ : state) {
        jitter = Simulate(20.0, 1);
        steady = Simulate(0.0, 1);
    }
    state.counters["repeats"] = (double)jitter.m_nRepeats;
    state.counters["rebuffers"] = (double)jitter.m_nFadeOuts;
    state.counters["skips"] = (double)jitter.m_nSkips;
    state.counters["latency_ms"] = jitter.m_flMeanLatencyMs;
    state.counters["steady_latency_ms"] = steady.m_flMeanLatencyMs;
    state.counters["extra_latency_ms"] = jitter.m_flMeanLatencyMs - steady.m_flMeanLatencyMs;
    state.counters["latency_median_ms"] = jitter.m_flMedianLatencyMs;
    state.counters["latency_p99_ms"] = jitter.m_flP99LatencyMs;
    state.counters["steady_latency_median_ms"] = steady.m_flMedianLatencyMs;
    state.counters["steady_latency_p99_ms"] = steady.m_flP99LatencyMs;
    state.counters["steady_repeats"] = (double)steady.m_nRepeats;
}
BENCHMARK(BM_JitterBufferSixtySecondsAt20msJitter)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JitterBufferDeviceDrift(benchmark::State &state)
{
    JitterStreamModel::Stream_t stream;
    stream.m_flJitterMs = 2.0;
    stream.m_flDevicePeriodMs = (double)state.range(0) / 1000.0;
    stream.m_flSeconds = 60;
    JitterStreamModel::Result_t r;
    for (auto _ : state)
        r = JitterStreamModel::RunStream(stream);
    state.counters["level_before_read_median_ms"] = JitterStreamModel::LevelPercentile(r.m_vecBefore, 0.5);
    state.counters["level_after_read_median_ms"] = JitterStreamModel::LevelPercentile(r.m_vecAfter, 0.5);
    state.counters["latency_median_ms"] = r.m_nLatencyMedian;
    state.counters["latency_p99_ms"] = r.m_nLatencyP99;
    state.counters["buffer_median_ms"] = r.m_nBufferMedian;
    state.counters["skips"] = (double)r.m_nSkips;
    state.counters["repeats"] = (double)r.m_nRepeats;
    state.counters["gap_frames"] = (double)r.m_nGapFrames;
}
BENCHMARK(BM_JitterBufferDeviceDrift)->Arg(20000)->Arg(20100)->Arg(20300)->Arg(19800)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
