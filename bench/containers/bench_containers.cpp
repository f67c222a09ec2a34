// kutil containers beside their std:: equivalents, same work on both sides.
#include <benchmark/benchmark.h>

#include <deque>
#include <random>
#include <unordered_map>
#include <vector>

#include "kutil/utlbuffer.h"
#include "kutil/utlhashmap.h"
#include "kutil/utlqueue.h"
#include "kutil/utlvector.h"

static void BM_Vector_AddToTail_Utl(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        CUtlVector<int> v;
        for (int i = 0; i < n; ++i)
            v.AddToTail(i);
        benchmark::DoNotOptimize(v.Base());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_Vector_AddToTail_Std(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Vector_AddToTail_Utl)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Vector_AddToTail_Std)->Arg(16)->Arg(1024)->Arg(65536);

// A record of a pointer and a 64-bit value (as the player's sample and packet lists hold).
struct CRecord
{
    const void *p;
    uint64 n;
};
static void BM_VectorRecord_AddToTail_Utl(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        CUtlVector<CRecord> v;
        for (int i = 0; i < n; ++i)
            v.AddToTail(CRecord{&v, uint64(i)});
        benchmark::DoNotOptimize(v.Base());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_VectorRecord_AddToTail_Std(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::vector<CRecord> v;
        for (int i = 0; i < n; ++i)
            v.push_back(CRecord{&v, uint64(i)});
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VectorRecord_AddToTail_Utl)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_VectorRecord_AddToTail_Std)->Arg(16)->Arg(1024)->Arg(65536);

// Keys as the networking library uses them: 32-bit handles with the MurmurHash3 finaliser.
struct CMixHash
{
    uint32 operator()(uint32 k) const
    {
        k ^= k >> 16;
        k *= 0x85EBCA6Bu;
        k ^= k >> 13;
        k *= 0xC2B2AE35u;
        k ^= k >> 16;
        return k;
    }
    size_t operator()(uint32 k, int) const { return (*this)(k); }
};
struct CStdMixHash
{
    size_t operator()(uint32 k) const { return CMixHash()(k); }
};

static std::vector<uint32> Keys(int n)
{
    std::mt19937 rng(17);
    std::vector<uint32> keys(n);
    for (auto &k : keys)
        k = rng();
    return keys;
}

static void BM_HashMap_Insert_Utl(benchmark::State &state)
{
    auto keys = Keys(int(state.range(0)));
    for (auto _ : state) {
        CUtlHashMap<uint32, uint32, CMixHash> m;
        for (uint32 k : keys)
            m.Insert(k, k);
        benchmark::DoNotOptimize(m.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_HashMap_Insert_Std(benchmark::State &state)
{
    auto keys = Keys(int(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<uint32, uint32, CStdMixHash> m;
        for (uint32 k : keys)
            m[k] = k;
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_HashMap_Find_Utl(benchmark::State &state)
{
    auto keys = Keys(int(state.range(0)));
    CUtlHashMap<uint32, uint32, CMixHash> m;
    for (uint32 k : keys)
        m.Insert(k, k);
    uint64 sum = 0;
    for (auto _ : state)
        for (uint32 k : keys)
            sum += m.Element(m.Find(k));
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_HashMap_Find_Std(benchmark::State &state)
{
    auto keys = Keys(int(state.range(0)));
    std::unordered_map<uint32, uint32, CStdMixHash> m;
    for (uint32 k : keys)
        m[k] = k;
    uint64 sum = 0;
    for (auto _ : state)
        for (uint32 k : keys)
            sum += m.find(k)->second;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashMap_Insert_Utl)->Arg(64)->Arg(4096)->Arg(65536);
BENCHMARK(BM_HashMap_Insert_Std)->Arg(64)->Arg(4096)->Arg(65536);
BENCHMARK(BM_HashMap_Find_Utl)->Arg(64)->Arg(4096)->Arg(65536);
BENCHMARK(BM_HashMap_Find_Std)->Arg(64)->Arg(4096)->Arg(65536);

// A packet-queue pattern: bursts pushed at the tail, drained from the head.
static void BM_Queue_PushPop_Utl(benchmark::State &state)
{
    const int n = int(state.range(0));
    CUtlQueue<uint64> q;
    uint64 sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            q.PushItemTail(uint64(i));
        uint64 v;
        while (q.PopItemHead(&v))
            sum += v;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_Queue_PushPop_Std(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::deque<uint64> q;
    uint64 sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            q.push_back(uint64(i));
        while (!q.empty()) {
            sum += q.front();
            q.pop_front();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Queue_PushPop_Utl)->Arg(8)->Arg(256)->Arg(8192);
BENCHMARK(BM_Queue_PushPop_Std)->Arg(8)->Arg(256)->Arg(8192);

// Small binary fields put and read back, as a datagram is built and parsed. Packets are built
// and parsed by functions that take the buffer by reference, so each run below is such a
// function (kept out of line) working on a buffer object, on both sides: the std:: side is a
// byte vector that grows at its end plus a read cursor, with the same read contract (a read
// past the data yields 0 and every later read fails until the buffer is cleared).
struct CStdByteBuffer
{
    std::vector<uint8> m_data;
    size_t m_nGet = 0;
    bool m_bReadFailed = false;

    void Clear()
    {
        m_data.clear();
        m_nGet = 0;
        m_bReadFailed = false;
    }
    template <typename T> void Put(T v)
    {
        const uint8 *b = reinterpret_cast<const uint8 *>(&v);
        m_data.insert(m_data.end(), b, b + sizeof(T));
    }
    template <typename T> T Get()
    {
        T v = 0;
        if (!m_bReadFailed && m_nGet + sizeof(T) <= m_data.size()) {
            memcpy(&v, m_data.data() + m_nGet, sizeof(T));
            m_nGet += sizeof(T);
        } else {
            m_bReadFailed = true;
        }
        return v;
    }
};

// Both runs start on a 64-byte boundary: on this machine the same code measured twice as slow
// or fast depending only on where the linker happened to place it.
static __attribute__((noinline, aligned(64))) uint64 SmallPutGetRun(CUtlBuffer &buf)
{
    uint64 sum = 0;
    buf.Clear();
    for (int i = 0; i < 32; ++i) {
        buf.PutInt(i);
        buf.PutUint64(uint64(i) << 20);
        buf.PutUint16(uint16(i));
    }
    for (int i = 0; i < 32; ++i) {
        sum += uint32(buf.GetInt());
        sum += buf.GetUint64();
        sum += buf.GetUint16();
    }
    return sum;
}
static __attribute__((noinline, aligned(64))) uint64 SmallPutGetRun(CStdByteBuffer &buf)
{
    uint64 sum = 0;
    buf.Clear();
    for (int i = 0; i < 32; ++i) {
        buf.Put<int32>(i);
        buf.Put<uint64>(uint64(i) << 20);
        buf.Put<uint16>(uint16(i));
    }
    for (int i = 0; i < 32; ++i) {
        sum += uint32(buf.Get<int32>());
        sum += buf.Get<uint64>();
        sum += buf.Get<uint16>();
    }
    return sum;
}
static void BM_Buffer_SmallPutGet_Utl(benchmark::State &state)
{
    CUtlBuffer buf;
    uint64 sum = 0;
    for (auto _ : state)
        sum += SmallPutGetRun(buf);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 96);
}
static void BM_Buffer_SmallPutGet_Std(benchmark::State &state)
{
    CStdByteBuffer buf;
    uint64 sum = 0;
    for (auto _ : state)
        sum += SmallPutGetRun(buf);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 96);
}
BENCHMARK(BM_Buffer_SmallPutGet_Utl);
BENCHMARK(BM_Buffer_SmallPutGet_Std);
