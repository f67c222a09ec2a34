// The CPU copy of a 1080p NV12 dma-buf frame into a renderer texture (map, synchronise, upload,
// unmap), beside SDL_UpdateNVTexture of the same bytes from plain memory, in the same run.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include <SDL.h>
#include <drm_fourcc.h>

#include "streaming/client/decode/accel/eglframes.h"

namespace
{
const int k_nWidth = 1920, k_nHeight = 1080;
const size_t k_nFrameSize = (size_t)k_nWidth * k_nHeight * 3 / 2;

std::vector<uint8_t> &Pixels()
{
    static std::vector<uint8_t> s_vec = [] {
        std::vector<uint8_t> vec(k_nFrameSize);
        for (size_t i = 0; i < vec.size(); ++i)
            vec[i] = (uint8_t)(i * 13);
        return vec;
    }();
    return s_vec;
}

struct Context
{
    bool operator<(const Context &) const { return false; }
};

bool BGetDRMFrameDesc(const Context &, DRMFrameDesc_t *pDesc)
{
    int fd = memfd_create("kl-bench-frame", MFD_CLOEXEC);
    if (write(fd, Pixels().data(), k_nFrameSize) != (ssize_t)k_nFrameSize)
        return false;
    pDesc->m_unFourCC = DRM_FORMAT_NV12;
    pDesc->m_vecObjects.push_back({fd, k_nFrameSize, DRM_FORMAT_MOD_LINEAR});
    pDesc->m_vecPlanes.push_back({0, 0, (uint32_t)k_nWidth});
    pDesc->m_vecPlanes.push_back({0, (uint32_t)(k_nWidth * k_nHeight), (uint32_t)k_nWidth});
    return true;
}

// EGL that imports nothing, so every frame takes the CPU copy.
void *Display() { return (void *)1; }
const char *Extensions(void *, int32) { return "EGL_EXT_image_dma_buf_import"; }
void *NoImage(void *, void *, uint32, void *, const int32 *) { return nullptr; }
uint32 DestroyImage(void *, void *) { return 1; }
void Active(uint32) {}
void Bind(uint32, uint32) {}
void Target(uint32, void *) {}
bool Names(SDL_Texture *, uint32 *p, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = 1;
    return true;
}

struct Renderer
{
    Renderer()
    {
        m_pTarget = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        m_pRenderer = SDL_CreateSoftwareRenderer(m_pTarget);
    }
    ~Renderer()
    {
        SDL_DestroyRenderer(m_pRenderer);
        SDL_FreeSurface(m_pTarget);
    }
    SDL_Surface *m_pTarget;
    SDL_Renderer *m_pRenderer;
};

class Frames : public CEGLFrames<Context>
{
};

void BM_CPUUploadFromDmaBuf(benchmark::State &state)
{
    Renderer r;
    EGLImportFunctions_t egl;
    egl.m_pfnGetCurrentDisplay = &Display;
    egl.m_pfnQueryString = &Extensions;
    egl.m_pfnCreateImage = &NoImage;
    egl.m_pfnDestroyImage = &DestroyImage;
    egl.m_pfnActiveTexture = &Active;
    egl.m_pfnBindTexture = &Bind;
    egl.m_pfnImageTargetTexture = &Target;
    egl.m_pfnGetTextureNames = &Names;
    SetEGLImportFunctionsForTesting(&egl);
    SetEGLFramesRenderer(r.m_pRenderer);
    SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_CRITICAL); // sync failures on a memfd
    {
        Frames frames;
        frames.BInit();
        frames.m_nWidth = k_nWidth;
        frames.m_nHeight = k_nHeight;
        for (auto _ : state) {
            EGLSurface_t *pSurface = frames.GetSurface(Context());
            benchmark::DoNotOptimize(pSurface);
            if (!pSurface) {
                state.SkipWithError("no surface");
                break;
            }
        }
    }
    SetEGLFramesRenderer(nullptr);
    SetEGLImportFunctionsForTesting(nullptr);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)k_nFrameSize);
}
// The frame on screen drawn again: copied each time through the mapping it keeps.
BENCHMARK(BM_CPUUploadFromDmaBuf)->Unit(benchmark::kMicrosecond);

void BM_UpdateNVTextureFromMemory(benchmark::State &state)
{
    Renderer r;
    SDL_Texture *pTexture =
        SDL_CreateTexture(r.m_pRenderer, SDL_PIXELFORMAT_NV12, SDL_TEXTUREACCESS_STATIC, k_nWidth, k_nHeight);
    const uint8_t *p = Pixels().data();
    for (auto _ : state)
        benchmark::DoNotOptimize(SDL_UpdateNVTexture(pTexture, nullptr, p, k_nWidth, p + k_nWidth * k_nHeight, k_nWidth));
    SDL_DestroyTexture(pTexture);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)k_nFrameSize);
}
BENCHMARK(BM_UpdateNVTextureFromMemory)->Unit(benchmark::kMicrosecond);
}
