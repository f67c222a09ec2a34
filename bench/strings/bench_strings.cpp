// V_memcpyLarge (both paths) against memcpy for 1-8 MiB, the UTF-8 to UTF-16 converter
// against a plain reference decoder, and the small-buffer string's formatted writes.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "kutil/utlssostring.h"
#include "tstdlib/strtools.h"

static void CopyBench(benchmark::State &state, void (*copy)(void *, const void *, size_t))
{
    size_t n = (size_t)state.range(0) << 20;
    std::vector<char> src(n + 64, 'x'), dst(n + 64);
    for (auto _ : state) {
        copy(dst.data() + 8, src.data() + 3, n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}

static void PlainMemcpy(void *d, const void *s, size_t n) { memcpy(d, s, n); }
static void BM_memcpy(benchmark::State &s) { CopyBench(s, PlainMemcpy); }
static void BM_V_memcpyLarge(benchmark::State &s) { CopyBench(s, V_memcpyLarge); }
static void BM_V_memcpyLargeStreaming(benchmark::State &s) { CopyBench(s, V_memcpyLargeStreaming); }
BENCHMARK(BM_memcpy)->DenseRange(1, 8, 1);
BENCHMARK(BM_V_memcpyLarge)->DenseRange(1, 8, 1);
BENCHMARK(BM_V_memcpyLargeStreaming)->DenseRange(1, 8, 1);

static std::string MixedText(size_t bytes)
{
    std::mt19937 rng(11);
    std::string s;
    while (s.size() < bytes) {
        int32 cp;
        switch (rng() % 4) {
        case 0: cp = 0x20 + (int32)(rng() % 0x5F); break;
        case 1: cp = 0xA0 + (int32)(rng() % 0x700); break;
        case 2: cp = 0x4E00 + (int32)(rng() % 0x5000); break;
        default: cp = 0x1F600 + (int32)(rng() % 0x40); break;
        }
        char b[4];
        s.append(b, (size_t)V_UTF32CharToUTF8(cp, b));
    }
    return s;
}

// A straightforward decoder for well-formed UTF-8, as a yardstick.
static int ReferenceUTF8ToUTF16(const char *s, uint16 *out)
{
    const uint8 *p = (const uint8 *)s;
    int n = 0;
    while (*p) {
        uint32 cp;
        if (*p < 0x80)
            cp = *p++;
        else if (*p < 0xE0) {
            cp = (uint32)(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (*p < 0xF0) {
            cp = (uint32)(p[0] & 0x0F) << 12 | (uint32)(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
        } else {
            cp = (uint32)(p[0] & 0x07) << 18 | (uint32)(p[1] & 0x3F) << 12 | (uint32)(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            p += 4;
        }
        if (cp >= 0x10000) {
            out[n++] = (uint16)(0xD800 | ((cp - 0x10000) >> 10));
            out[n++] = (uint16)(0xDC00 | (cp & 0x3FF));
        } else {
            out[n++] = (uint16)cp;
        }
    }
    out[n] = 0;
    return (n + 1) * 2;
}

static void BM_UTF8ToUTF16(benchmark::State &state)
{
    std::string text = MixedText(64 * 1024);
    std::vector<uint16> out(text.size() + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(V_UTF8ToUTF16(text.c_str(), out.data(), (int)(out.size() * 2)));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

static void BM_UTF8ToUTF16_Reference(benchmark::State &state)
{
    std::string text = MixedText(64 * 1024);
    std::vector<uint16> out(text.size() + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceUTF8ToUTF16(text.c_str(), out.data()));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_UTF8ToUTF16);
BENCHMARK(BM_UTF8ToUTF16_Reference);

// A short Format (inline result) and a run of AppendFormat calls that grow a heap string, the
// text of each call of range(0) bytes.
static void BM_SSOFormatShort(benchmark::State &state)
{
    CUtlSSOString s;
    int i = 0;
    for (auto _ : state) {
        s.Format("%d:%s", ++i, "peer");
        benchmark::DoNotOptimize(s.Get());
    }
}
static void BM_SSOAppendFormat(benchmark::State &state)
{
    const std::string piece(size_t(state.range(0)), 'x');
    for (auto _ : state) {
        CUtlSSOString s;
        for (int k = 0; k < 16; ++k)
            s.AppendFormat("%s%d", piece.c_str(), k);
        benchmark::DoNotOptimize(s.Get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}
BENCHMARK(BM_SSOFormatShort);
BENCHMARK(BM_SSOAppendFormat)->Arg(16)->Arg(200)->Arg(1000);

BENCHMARK_MAIN();
