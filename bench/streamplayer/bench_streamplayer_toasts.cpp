// One overlay frame with a toast, drawn through the incremental renderer target on SDL's
// software renderer: the controller hold toast (its ring document rebuilt and rasterised every
// frame) against the controller hint toast of the same layout (its icon decoded once).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "kbase/testclock.h"
#include "streaming/client/overlay/overlayrenderertarget.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/client/session/streamclient.h"

namespace
{

constexpr int k_nW = 1280, k_nH = 720;

struct ToastFrame_t {
    SDL_Surface *m_pSurface = SDL_CreateRGBSurfaceWithFormat(0, k_nW, k_nH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *m_pSDL = SDL_CreateSoftwareRenderer(m_pSurface);
    COverlayRendererTarget m_Renderer{1};
    CStreamClient m_Client;
    CStreamPlayer *m_pPlayer = nullptr;

    explicit ToastFrame_t(int eKind)
    {
        // Stream time stands still: the toast stays fully shown for the whole run.
        KbaseSetTestClockNanoseconds(1000ull * 1000000000ull);
        m_Renderer.SetRenderer(m_pSDL);
        m_pPlayer = new CStreamPlayer(&m_Client, 1, 0);
        m_pPlayer->SetOverlayRendererTarget(&m_Renderer);
        m_pPlayer->SetControllerOverlayButton(4);
        m_pPlayer->QueueToast(eKind);
        m_pPlayer->RunToasts();
        m_pPlayer->GetToast()->SetSlideFraction(1.0f);
    }
    ~ToastFrame_t()
    {
        delete m_pPlayer;
        SDL_DestroyRenderer(m_pSDL);
        SDL_FreeSurface(m_pSurface);
        KbaseClearTestClock();
    }
    void Frame(float flProgress)
    {
        m_pPlayer->GetToast()->SetProgress(flProgress);
        m_pPlayer->RunToasts();
        m_pPlayer->RenderToast();
        m_Renderer.Present();
    }
};

void BM_ToastFrameHoldRing(benchmark::State &state)
{
    ToastFrame_t frame(k_EStreamPlayerToastControllerHold);
    if (!frame.m_pPlayer->GetToast() || !frame.m_pPlayer->GetToast()->GetElement()) {
        state.SkipWithError("no toast");
        return;
    }
    int i = 0;
    for (auto _ : state)
        frame.Frame(0.2f + (float)(i++ % 79) / 100.0f);
}
BENCHMARK(BM_ToastFrameHoldRing)->Unit(benchmark::kMicrosecond);

void BM_ToastFrameControllerHint(benchmark::State &state)
{
    ToastFrame_t frame(k_EStreamPlayerToastControllerHint);
    if (!frame.m_pPlayer->GetToast() || !frame.m_pPlayer->GetToast()->GetElement()) {
        state.SkipWithError("no toast");
        return;
    }
    int i = 0;
    for (auto _ : state)
        frame.Frame(0.2f + (float)(i++ % 79) / 100.0f);
}
BENCHMARK(BM_ToastFrameControllerHint)->Unit(benchmark::kMicrosecond);

} // namespace
