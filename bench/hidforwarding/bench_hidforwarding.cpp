// HID forwarding: one report turn of four devices that each have a burst of 64-byte reports
// waiting (per report, beside zlib's crc32 of the same bytes), parse and build per report type,
// and the allocations of a turn in the steady state (counted by a global operator new).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "common/hid/kelvodeviceids.h"
#include "streaming/client/player/hid/hidreportgenerator.h"

static std::atomic<uint64_t> g_nAllocations{0};
void *operator new(size_t n)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }

namespace {

constexpr int k_nBurst = 8;

// Answers k_nBurst reports per turn, each differing from the last in a few bytes.
class CBurstDevice : public IHIDDevice
{
public:
    int Write(const uint8_t *, size_t) override { return -1; }
    int Read(uint8_t *pBuffer, size_t nLength, int) override
    {
        if (m_nLeft == 0) {
            m_nLeft = k_nBurst;
            return 0;
        }
        --m_nLeft;
        ++m_unCounter;
        size_t n = std::min<size_t>(nLength, 64);
        memset(pBuffer, 0, n);
        pBuffer[0] = uint8_t(m_unCounter);
        pBuffer[1] = uint8_t(m_unCounter >> 8);
        pBuffer[12] = m_unCounter & 1;
        return int(n);
    }
    int SendFeatureReport(const uint8_t *, size_t) override { return -1; }
    int GetFeatureReport(uint8_t *, size_t) override { return -1; }
    bool SendReport(int, const uint8_t *, size_t) override { return false; }
    CUtlString GetManufacturerString() override { return CUtlString(); }
    CUtlString GetProductString() override { return CUtlString(); }
    CUtlString GetSerialNumberString() override { return CUtlString(); }
    int m_nLeft = k_nBurst;
    uint32_t m_unCounter = 0;
};

class CPassHandler : public IHIDControllerStateHandler
{
public:
    bool BHandleControllerState(uint32_t, int, HIDGamepadState *, bool *, bool *) override { return false; }
    void SetOverlayButton(int) override {}
};

void BM_GenerateReports(benchmark::State &state)
{
    CPassHandler handler;
    std::vector<CBurstDevice> devices(4);
    std::vector<CHIDDeviceReportGenerator *> gens;
    HIDDeviceInfo_t info;
    info.vendor_id = 0x045E;
    info.product_id = 0x028E;
    info.is_generic_gamepad = true;
    for (uint32_t i = 0; i < 4; ++i)
        gens.push_back(new CHIDDeviceReportGenerator(&handler, i + 1, &devices[i], info, -1, 64));
    CHIDMessageFromRemote msg;
    bool bActive = false;
    for (int i = 0; i < 4; ++i) { // warm the message and the buffer pools
        auto *pReports = ResetInputReportsMessage(&msg);
        for (auto *p : gens)
            p->GenerateReports(pReports, &bActive);
    }
    uint64_t nAllocBefore = g_nAllocations.load();
    for (auto _ : state) {
        auto *pReports = ResetInputReportsMessage(&msg); // as the HID thread's report turn does
        for (auto *p : gens)
            p->GenerateReports(pReports, &bActive);
        benchmark::DoNotOptimize(msg);
    }
    state.counters["allocs_per_turn"] =
        double(g_nAllocations.load() - nAllocBefore) / double(std::max<int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations() * 4 * k_nBurst);
    for (auto *p : gens)
        delete p;
}
BENCHMARK(BM_GenerateReports);

void BM_ZlibCrc32Of64Bytes(benchmark::State &state)
{
    uint8_t buf[64] = {1, 2, 3};
    for (auto _ : state) {
        buf[0]++;
        benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), buf, sizeof(buf)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZlibCrc32Of64Bytes);

void ParseBuild(benchmark::State &state, EHIDReportType eType, std::vector<uint8_t> report)
{
    KelvoControllerState kelvo;
    for (auto _ : state) {
        HIDGamepadState s;
        memset(&s, 0, sizeof(s));
        report[4]++; // a new packet number each time for the maker's reports
        BParseReport(eType, &kelvo, report.data(), report.size(), &s);
        BBuildReport(eType, &kelvo, report.data(), report.size(), s);
        benchmark::DoNotOptimize(report.data());
    }
    state.SetItemsProcessed(state.iterations());
}
std::vector<uint8_t> KelvoReport()
{
    std::vector<uint8_t> r(64, 0);
    r[0] = 1;
    r[2] = 1;
    r[10] = 0x08;
    r[18] = 0x20;
    return r;
}
std::vector<uint8_t> MappedReport()
{
    std::vector<uint8_t> r(64, 0);
    r[0] = 'E';
    r[2] = 0x55;
    return r;
}
BENCHMARK_CAPTURE(ParseBuild, kelvo_type1, k_EHIDReportTypeKelvoController, KelvoReport());
BENCHMARK_CAPTURE(ParseBuild, mapped_buttons, k_EHIDReportTypeMappedButtons, MappedReport());
BENCHMARK_CAPTURE(ParseBuild, generic_short, k_EHIDReportTypeGenericGamepad, std::vector<uint8_t>(64, 0));

} // namespace
