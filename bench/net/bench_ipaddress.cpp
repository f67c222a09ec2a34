// Address hashing (hash-map keys of the relay and socket tables) and text parsing.
#include <benchmark/benchmark.h>

#include "kutil/ipaddress.h"

static void BM_IPAndPortHashV4(benchmark::State &state)
{
    CIPAndPort addr;
    addr.SetIPv4(0xC0A80001);
    uint32 h = 0;
    for (auto _ : state) {
        addr.m_usPort = (uint16)(addr.m_usPort + 1);
        h += addr.GetHash();
    }
    benchmark::DoNotOptimize(h);
}
BENCHMARK(BM_IPAndPortHashV4);

static void BM_IPAndPortHashV6(benchmark::State &state)
{
    CIPAndPort addr;
    addr.BSetFromString("2001:db8::1234:5678");
    uint32 h = 0;
    for (auto _ : state) {
        addr.m_usPort = (uint16)(addr.m_usPort + 1);
        h += addr.GetHash();
    }
    benchmark::DoNotOptimize(h);
}
BENCHMARK(BM_IPAndPortHashV6);

static void BM_ParseAddress(benchmark::State &state)
{
    const char *rgpsz[] = {"192.168.0.1:27036", "[fe80::1%3]:80", "2001:db8:85a3::8a2e:370:7334"};
    CIPAddress addr;
    uint16 usPort;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(addr.BSetFromString(rgpsz[i], &usPort));
        i = (i + 1) % 3;
    }
}
BENCHMARK(BM_ParseAddress);

static void BM_PrintIPv6(benchmark::State &state)
{
    CIPAddress addr;
    addr.BSetFromString("2001:db8:0:0:1:0:0:1");
    char sz[64];
    for (auto _ : state) {
        addr.ToString(sz, sizeof(sz));
        benchmark::DoNotOptimize(sz);
    }
}
BENCHMARK(BM_PrintIPv6);
