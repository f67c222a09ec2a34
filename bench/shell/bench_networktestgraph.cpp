// The network test's graph: 100000 samples (a long bit-rate search) drawn into the scene in
// ticks of 6 frames, as the connect panel's 100 ms update does at 60 frames a second, with the
// item bound and without it (every item kept, the comparison). Counters: the items left in the
// scene and the heap the graph holds at the end.
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QList>

#include <benchmark/benchmark.h>

#include "shell/panels/networktestgraph.h"

namespace {

constexpr int k_cSamples = 100000;
constexpr int k_cSamplesPerTick = 6;

// Heap bytes in use, in KiB.
long HeapInUseKiB() { return (long)(mallinfo2().uordblks / 1024); }

QApplication &App()
{
    static int s_nArgc = 1;
    static char s_szName[] = "bench_networktestgraph";
    static char *s_rgArgv[] = {s_szName, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication s_app(s_nArgc, s_rgArgv);
    return s_app;
}

void DrawSearch(benchmark::State &state, size_t cMaxItems)
{
    App();
    QList<float> vecTick;
    for (int i = 0; i < k_cSamplesPerTick; ++i)
        vecTick.append(i == 3 ? -1.0f : 2.0f + (float)i);
    size_t cItems = 0;
    long nKiB = 0;
    for (auto _ : state) {
        const long nBefore = HeapInUseKiB();
        CNetworkTestGraph graph(cMaxItems);
        for (int n = 0; n < k_cSamples; n += k_cSamplesPerTick)
            graph.Draw(vecTick);
        cItems = graph.ItemCount();
        nKiB = HeapInUseKiB() - nBefore;
    }
    state.counters["items"] = (double)cItems;
    state.counters["heap_KiB"] = (double)nKiB;
    state.SetItemsProcessed(state.iterations() * k_cSamples);
}

void BM_NetworkTestGraphBounded(benchmark::State &state) { DrawSearch(state, CBoundedGraphItems<QGraphicsItem *>::k_cMaxItems); }
void BM_NetworkTestGraphUnbounded(benchmark::State &state) { DrawSearch(state, 0); }

} // namespace

BENCHMARK(BM_NetworkTestGraphBounded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NetworkTestGraphUnbounded)->Unit(benchmark::kMillisecond)->Iterations(3);
