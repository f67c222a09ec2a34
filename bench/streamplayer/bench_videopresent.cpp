// A 1080p YV12 picture uploaded into the player's kind of streaming texture and presented
// (SDL's "opengl" renderer in a window under a private X server, no vsync), beside a memcpy of
// the same three planes: what presenting one frame costs above moving its bytes.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/common/xvfbdisplay.h"

namespace {
constexpr int k_nWidth = 1920, k_nHeight = 1080;

struct Planes_t
{
    std::vector<uint8_t> y = std::vector<uint8_t>((size_t)k_nWidth * k_nHeight);
    std::vector<uint8_t> u = std::vector<uint8_t>((size_t)k_nWidth * k_nHeight / 4);
    std::vector<uint8_t> v = std::vector<uint8_t>((size_t)k_nWidth * k_nHeight / 4);
    Planes_t()
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = (uint8_t)(i * 7);
        for (size_t i = 0; i < u.size(); ++i)
            u[i] = (uint8_t)(i * 3), v[i] = (uint8_t)(i * 5);
    }
    size_t Bytes() const { return y.size() + u.size() + v.size(); }
};

void BM_YV12UploadAndPresent1080p(benchmark::State &state)
{
    std::unique_ptr<CXvfbDisplay> pXvfb;
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
        pXvfb.reset(new CXvfbDisplay("1920x1080x24"));
        if (!pXvfb->BValid()) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
        setenv("DISPLAY", pXvfb->Display().c_str(), 1);
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window *pWindow = SDL_CreateWindow("bench", 0, 0, k_nWidth, k_nHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer *pRenderer = pWindow ? SDL_CreateRenderer(pWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_Texture *pTexture = pRenderer ? SDL_CreateTexture(pRenderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING,
                                                          k_nWidth, k_nHeight)
                                      : nullptr;
    if (!pTexture) {
        state.SkipWithError(SDL_GetError());
    } else {
        Planes_t planes;
        for (auto _ : state) {
            SDL_UpdateYUVTexture(pTexture, nullptr, planes.y.data(), k_nWidth, planes.u.data(), k_nWidth / 2,
                                 planes.v.data(), k_nWidth / 2);
            SDL_RenderCopy(pRenderer, pTexture, nullptr, nullptr);
            SDL_RenderPresent(pRenderer);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)planes.Bytes());
    }
    if (pTexture)
        SDL_DestroyTexture(pTexture);
    if (pRenderer)
        SDL_DestroyRenderer(pRenderer);
    if (pWindow)
        SDL_DestroyWindow(pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (pXvfb)
        unsetenv("DISPLAY");
}
BENCHMARK(BM_YV12UploadAndPresent1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyYV12Planes1080p(benchmark::State &state)
{
    Planes_t planes, copy;
    for (auto _ : state) {
        memcpy(copy.y.data(), planes.y.data(), planes.y.size());
        memcpy(copy.u.data(), planes.u.data(), planes.u.size());
        memcpy(copy.v.data(), planes.v.data(), planes.v.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)planes.Bytes());
}
BENCHMARK(BM_MemcpyYV12Planes1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
