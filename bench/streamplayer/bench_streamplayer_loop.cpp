// The CPU the stream loop costs while connected and drawing nothing: each pass is the entry's
// loop body (the session's frame, the player's frame, and a 1 ms sleep when the player drew
// nothing), beside a bare loop of 1 ms sleeps. Both report process CPU time per pass.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/streamplayer/benchsession.h"
#include "kbase/platformtime.h"
#include "streaming/client/player/streamplayer.h"

namespace
{
using namespace benchsession;

void BM_StreamLoopConnectedDrawingNothing(benchmark::State &state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    {
        // The player is the real CStreamPlayer without a window, so its passes draw nothing.
        CStreamingSession<CStreamPlayer> s(42012, [](CStreamClient *c) { return new CStreamPlayer(c, 1, 0); });
        if (!s.m_bOK) {
            state.SkipWithError("set-up failed");
        } else {
            for (auto _ : state) {
                s.m_Client.RunFrame();
                if (!s.m_pPlayer->RunFrame())
                    ThreadSleep(1);
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}
BENCHMARK(BM_StreamLoopConnectedDrawingNothing)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);

void BM_BareSleepLoop1ms(benchmark::State &state)
{
    for (auto _ : state)
        ThreadSleep(1);
}
BENCHMARK(BM_BareSleepLoop1ms)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);

} // namespace
