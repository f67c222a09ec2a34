// The controller tray's per-state cost on the controller thread: one state in controller mouse
// mode and one with the tray open, against copying the 72-byte state (the floor of any filter).
#include <benchmark/benchmark.h>

#include <cstring>

#include "traytesthost.h"

namespace {

struct TrayBench_t {
    TrayBench_t(bool bMouseMode)
    {
        HIDDeviceInfo_t info;
        info.caps_bits = (1u << 2) | (1u << 6);
        m_tray.AddController(1, info, kGuide);
        // Open the tray with a one-second hold; mouse mode through its button, then close.
        m_drv.Hold(&m_tray, 1, CTrayDriver::State(Bit(kGuide)), 1100);
        m_drv.Hold(&m_tray, 1, CTrayDriver::State(0), 40);
        if (bMouseMode) {
            m_tray.SetFocusIndexForTesting(k_ETrayElementMouseModeButton);
            m_drv.Hold(&m_tray, 1, CTrayDriver::State(Bit(kSouth)), 16);
            m_drv.Hold(&m_tray, 1, CTrayDriver::State(0), 16);
            m_drv.Hold(&m_tray, 1, CTrayDriver::State(Bit(kGuide)), 16);
            m_drv.Hold(&m_tray, 1, CTrayDriver::State(0), 16);
        }
        m_tray.RunFrame();
    }
    CTrayDriver m_drv;
    CRecordingTrayHost m_host;
    CRecordingRenderer m_renderer{1920, 1080};
    CControllerOverlay m_tray{&m_host, &m_renderer};
};

void BM_CopyState(benchmark::State &st)
{
    HIDGamepadState in = CTrayDriver::State(Bit(kSouth), 0, 0, 20000, 0, 0, 0), out;
    for (auto _ : st) {
        benchmark::DoNotOptimize(&in);
        memcpy(&out, &in, sizeof(out));
        benchmark::DoNotOptimize(&out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyState);

void RunStates(benchmark::State &st, TrayBench_t &b)
{
    const HIDGamepadState in = CTrayDriver::State(0, 0, 0, 20000, 0, 0, 0);
    for (auto _ : st) {
        HIDGamepadState s = in;
        b.m_tray.ProcessControllerState(1, &s);
        benchmark::DoNotOptimize(&s);
        // The host's recorded calls would grow without end; mouse motion only counts.
        if ((st.iterations() & 1023) == 0) {
            st.PauseTiming();
            b.m_host.TakeCalls();
            st.ResumeTiming();
        }
    }
}

void BM_ProcessControllerStateMouseMode(benchmark::State &st)
{
    TrayBench_t b(true);
    if (!b.m_tray.BMouseMode(1) || b.m_tray.BTrayOpen())
        st.SkipWithError("mouse mode not reached");
    RunStates(st, b);
}
BENCHMARK(BM_ProcessControllerStateMouseMode);

void BM_ProcessControllerStateTrayOpen(benchmark::State &st)
{
    TrayBench_t b(false);
    if (!b.m_tray.BTrayOpen())
        st.SkipWithError("tray not open");
    RunStates(st, b);
}
BENCHMARK(BM_ProcessControllerStateTrayOpen);

} // namespace
