// Overlay renderer costs on SDL's software renderer over an in-memory surface:
//  - an unchanged 500-command frame through the incremental target (compare and flush only)
//    against COverlayRenderer drawing the same frame;
//  - 200 tinted image draws against 200 bare SDL_RenderCopyF calls of the same texture.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "streaming/client/overlay/overlayrenderertarget.h"

namespace {

constexpr int k_nW = 1280, k_nH = 720;

struct Output_t {
    SDL_Surface *m_pSurface = SDL_CreateRGBSurfaceWithFormat(0, k_nW, k_nH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *m_pSDL = SDL_CreateSoftwareRenderer(m_pSurface);
    ~Output_t()
    {
        SDL_DestroyRenderer(m_pSDL);
        SDL_FreeSurface(m_pSurface);
    }
};

IOverlayImage *MakeIcon(IOverlayRenderer *p)
{
    std::vector<uint8> px(32 * 32 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200;
        px[i + 1] = 180;
        px[i + 2] = 90;
        px[i + 3] = (uint8)(i % 255);
    }
    return p->CreateImageFromRGBA(px.data(), 32, 32);
}

// A 500-command overlay frame: panels, icons, nine-grids, lines and outlines.
void DrawFrame(IOverlayRenderer *p, IOverlayImage *pIcon)
{
    for (int i = 0; i < 100; ++i) {
        const int x = (i % 20) * 62, y = (i / 20) * 140;
        p->FillRect(x, y, 58, 40, 0.1f, 0.1f, 0.15f, 0.7f);
        p->DrawImage(pIcon, x + 13, y + 4, 32, 32, 1, 1, 1, 1);
        p->DrawImage9Grid(pIcon, x, y + 44, 58, 30, 0.8f, 0.8f, 1, 1);
        p->DrawRect(x, y, 58, 74, 1, 1, 1, 0.3f);
        p->DrawLine(x, y + 80, x + 58, y + 80, 1, 1, 1, 0.5f);
    }
}

void BM_FullRedraw500(benchmark::State &state)
{
    Output_t out;
    COverlayRenderer renderer;
    renderer.SetRenderer(out.m_pSDL);
    IOverlayImage *pIcon = MakeIcon(&renderer);
    for (auto _ : state) {
        DrawFrame(&renderer, pIcon);
        renderer.Present();
    }
    delete pIcon;
}
BENCHMARK(BM_FullRedraw500)->Unit(benchmark::kMicrosecond);

void BM_IncrementalUnchanged500(benchmark::State &state)
{
    Output_t out;
    COverlayRendererTarget renderer(1);
    renderer.SetRenderer(out.m_pSDL);
    IOverlayImage *pIcon = MakeIcon(&renderer);
    DrawFrame(&renderer, pIcon);
    renderer.Present();
    for (auto _ : state) {
        DrawFrame(&renderer, pIcon);
        renderer.Present();
    }
    if (renderer.GetLastPresentStats().m_nReplayed != 0)
        state.SkipWithError("an unchanged frame was replayed");
    delete pIcon;
}
BENCHMARK(BM_IncrementalUnchanged500)->Unit(benchmark::kMicrosecond);

void BM_TintedImages200(benchmark::State &state)
{
    Output_t out;
    COverlayRenderer renderer;
    renderer.SetRenderer(out.m_pSDL);
    IOverlayImage *pIcon = MakeIcon(&renderer);
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
            renderer.DrawImage(pIcon, (i % 40) * 32, (i / 40) * 32, 32, 32, 0.9f, 0.8f, 0.7f, 0.9f);
    delete pIcon;
}
BENCHMARK(BM_TintedImages200)->Unit(benchmark::kMicrosecond);

void BM_BareRenderCopy200(benchmark::State &state)
{
    Output_t out;
    COverlayRenderer renderer;
    renderer.SetRenderer(out.m_pSDL);
    IOverlayImage *pIcon = MakeIcon(&renderer);
    SDL_Texture *pTexture = static_cast<COverlayImage *>(pIcon)->GetTexture();
    SDL_SetTextureColorMod(pTexture, 229, 204, 178);
    SDL_SetTextureAlphaMod(pTexture, 229);
    for (auto _ : state)
        for (int i = 0; i < 200; ++i) {
            SDL_FRect dst = {(float)((i % 40) * 32), (float)((i / 40) * 32), 32, 32};
            SDL_RenderCopyF(out.m_pSDL, pTexture, nullptr, &dst);
        }
    delete pIcon;
}
BENCHMARK(BM_BareRenderCopy200)->Unit(benchmark::kMicrosecond);

} // namespace
