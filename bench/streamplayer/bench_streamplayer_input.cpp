// The player's mouse path beside the session's sender: one SDL motion event through
// CStreamPlayer::HandleEvent and the per-frame flush (window-to-video mapping, coalescing, then
// SendInputMouseMotion), and SendInputMouseMotion alone, both into a streaming session.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/streamplayer/benchsession.h"
#include "streaming/client/player/streamplayer.h"

namespace
{
using namespace benchsession;

struct Session : CStreamingSession<CRecordingPlayer>
{
    Session() : CStreamingSession(42002, [](CStreamClient *c) { return new CRecordingPlayer(c); }) {}
};

// A player with a window from SDL's dummy video driver, showing a 1280 x 720 capture.
class CBenchPlayer : public CStreamPlayer
{
public:
    explicit CBenchPlayer(CStreamClient *pClient) : CStreamPlayer(pClient, 1, 0) {}
    ~CBenchPlayer() override { Shutdown(); }
    bool BMakeWindow()
    {
        if (!InitVideo())
            return false;
        // The dummy driver's window never has focus; the player acts as if it had.
        m_Window.SetInputFocusForTesting(true, true);
        SDL_SetWindowSize(GetWindow(), 1281, 721);
        m_nCaptureWidth = 1280;
        m_nCaptureHeight = 720;
        FitVideoToOutput(1280, 720, 1281, 721, 1281, 721);
        return true;
    }
};

// Keeps the reliable window from filling: lets the host acknowledge, outside the timing.
void Drain(benchmark::State &state, Session &s)
{
    state.PauseTiming();
    uint64 nSent = s.m_Client.GetSendSequence();
    Pump(s.m_Client, [&] { return s.m_Host.m_nReceiveSequence >= nSent; });
    {
        std::lock_guard<std::mutex> l(s.m_Host.m_Mutex);
        s.m_Host.m_vecReceived.clear();
    }
    state.ResumeTiming();
}

void BM_PlayerMotionEventAndFlush(benchmark::State &state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    {
        Session s;
        CBenchPlayer player(&s.m_Client);
        if (!s.m_bOK || !player.BMakeWindow()) {
            state.SkipWithError("set-up failed");
        } else {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            int n = 0;
            for (auto _ : state) {
                e.motion.x = 100 + (n & 255);
                e.motion.y = 200;
                e.motion.xrel = 1;
                e.motion.yrel = 0;
                player.HandleEvent(&e);
                player.FlushMouseMotion();
                if (++n % 64 == 0)
                    Drain(state, s);
            }
            state.SetItemsProcessed(state.iterations());
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PlayerMotionEventAndFlush);

void BM_SendInputMouseMotionAlone(benchmark::State &state)
{
    Session s;
    if (!s.m_bOK) {
        state.SkipWithError("session set-up failed");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        s.m_Client.SendInputMouseMotion((uint32)n, 1, 0, 0.5f, 0.25f);
        if (++n % 64 == 0)
            Drain(state, s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendInputMouseMotionAlone);

} // namespace
