// CRC-32C over stream-packet and large buffers, on the portable tables and the chosen fast path,
// against ISA-L crc32_iscsi.
#include <benchmark/benchmark.h>

#include <vector>

#include <isa-l/crc.h>

#include "kutil/checksum_crc.h"

namespace {

std::vector<uint8> MakeBuffer(size_t n)
{
    std::vector<uint8> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8>(i * 131 + 7);
    return v;
}

void BM_Crc32cOfBuffer(benchmark::State &state)
{
    auto buf = MakeBuffer(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32cOfBuffer(buf.data(), static_cast<int32>(buf.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Crc32cPortable(benchmark::State &state)
{
    auto buf = MakeBuffer(state.range(0));
    for (auto _ : state) {
        CRC32_t crc = 0xFFFFFFFF;
        Crc32UpdateSliced(&crc, buf.data(), static_cast<int32>(buf.size()), k_pCrc32cTableSet);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The anchor: ISA-L's crc32_iscsi over the same buffer, checked to give the same CRC.
void BM_IsalCrc32cIscsi(benchmark::State &state)
{
    auto buf = MakeBuffer(state.range(0));
    const int32 n = static_cast<int32>(buf.size());
    if (~crc32_iscsi(buf.data(), n, 0xFFFFFFFF) != Crc32cOfBuffer(buf.data(), n))
        state.SkipWithError("ISA-L and Crc32cOfBuffer differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_iscsi(buf.data(), n, 0xFFFFFFFF));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Crc32OfBuffer(benchmark::State &state)
{
    auto buf = MakeBuffer(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32OfBuffer(buf.data(), static_cast<int32>(buf.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Crc32cOfBuffer)->Arg(64)->Arg(1200)->Arg(64 * 1024);
BENCHMARK(BM_IsalCrc32cIscsi)->Arg(64)->Arg(1200)->Arg(64 * 1024);
BENCHMARK(BM_Crc32cPortable)->Arg(1200)->Arg(64 * 1024);
BENCHMARK(BM_Crc32OfBuffer)->Arg(1200)->Arg(64 * 1024);
