// The EGL frame import through its seam: recorded EGL and GL calls, memfd-backed frames and a
// software renderer whose pixels are read back; and the real libEGL, which refuses here.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <drm_fourcc.h>
#include <gtest/gtest.h>

#include "tests/streaming/client/decode/accel/accellog.h"
#include "streaming/client/decode/accel/eglframes.h"

namespace
{

// The frame a test context exports: NV12 in one memfd (or two), with its layout.
struct FrameScript
{
    uint32_t m_unFourCC = DRM_FORMAT_NV12;
    int m_nWidth = 1280, m_nHeight = 720;
    uint64_t m_unModifier = DRM_FORMAT_MOD_LINEAR;
    int m_nObjects = 1;
    uint32_t m_unChromaOffset = 0; // 0: right after the luma
    std::vector<uint8_t> m_vecPixels;
} g_Frame;

struct TestContext
{
    int m_nID = 0;
    bool operator<(const TestContext &o) const { return m_nID < o.m_nID; }
};

bool BGetDRMFrameDesc(const TestContext &, DRMFrameDesc_t *pDesc)
{
    const FrameScript &f = g_Frame;
    size_t nLuma = (size_t)f.m_nWidth * f.m_nHeight;
    size_t nSize = nLuma + (size_t)f.m_nWidth * ((f.m_nHeight + 1) / 2);
    for (int i = 0; i < f.m_nObjects; ++i) {
        int fd = memfd_create("kl-egl-frame", MFD_CLOEXEC);
        EXPECT_EQ(write(fd, f.m_vecPixels.data(), nSize), (ssize_t)nSize);
        pDesc->m_vecObjects.push_back({fd, nSize, f.m_unModifier});
    }
    pDesc->m_unFourCC = f.m_unFourCC;
    pDesc->m_vecPlanes.push_back({0, 0, (uint32_t)f.m_nWidth});
    pDesc->m_vecPlanes.push_back(
        {f.m_nObjects - 1, f.m_unChromaOffset ? f.m_unChromaOffset : (uint32_t)nLuma, (uint32_t)f.m_nWidth});
    return true;
}

// Recorded EGL and GL calls.
struct Calls
{
    const char *m_pszExtensions = "EGL_KHR_image_base EGL_EXT_image_dma_buf_import EGL_EXT_image_dma_buf_import_modifiers";
    int m_nFailImage = -1; // index of the eglCreateImageKHR call that fails
    std::vector<std::vector<int32_t>> m_vecImages;
    std::vector<std::string> m_vecGL;
    int m_nLiveImages = 0;
} g_Calls;

void *FakeCurrentDisplay() { return (void *)0x77; }
const char *FakeQueryString(void *, int32 nName)
{
    EXPECT_EQ(nName, EGL_EXTENSIONS);
    return g_Calls.m_pszExtensions;
}
void *FakeCreateImage(void *pDisplay, void *pContext, uint32 unTarget, void *pBuffer, const int32 *pAttribs)
{
    EXPECT_EQ(pDisplay, (void *)0x77);
    EXPECT_EQ(pContext, EGL_NO_CONTEXT);
    EXPECT_EQ(unTarget, (uint32)EGL_LINUX_DMA_BUF_EXT);
    EXPECT_EQ(pBuffer, nullptr);
    std::vector<int32_t> vec;
    for (const int32 *p = pAttribs; *p != EGL_NONE; p += 2) {
        vec.push_back(p[0]);
        vec.push_back(p[1]);
    }
    int nIndex = (int)g_Calls.m_vecImages.size();
    g_Calls.m_vecImages.push_back(vec);
    if (nIndex == g_Calls.m_nFailImage)
        return nullptr;
    ++g_Calls.m_nLiveImages;
    return (void *)(uintptr_t)(0x1000 + nIndex);
}
uint32 FakeDestroyImage(void *, void *)
{
    --g_Calls.m_nLiveImages;
    return 1;
}
void FakeActiveTexture(uint32 u) { g_Calls.m_vecGL.push_back("active " + std::to_string(u - 0x84C0)); }
void FakeBindTexture(uint32 t, uint32 n) { g_Calls.m_vecGL.push_back("bind " + std::to_string(t) + " " + std::to_string(n)); }
void FakeImageTarget(uint32 t, void *p)
{
    g_Calls.m_vecGL.push_back("image " + std::to_string(t) + " " + std::to_string((uintptr_t)p - 0x1000));
}
bool FakeTextureNames(SDL_Texture *, uint32 *pNames, int nPlanes)
{
    for (int i = 0; i < nPlanes; ++i)
        pNames[i] = 11 + (uint32)i;
    return true;
}

// The value after key in an attribute list, -1 when absent.
int64_t Attr(const std::vector<int32_t> &vec, int32_t nKey)
{
    for (size_t i = 0; i + 1 < vec.size(); i += 2)
        if (vec[i] == nKey)
            return vec[i + 1];
    return -1;
}

class TestFrames : public CEGLFrames<TestContext>
{
};

class EGLFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Frame = FrameScript();
        g_Calls = Calls();
        EGLImportFunctions_t egl;
        egl.m_pfnGetCurrentDisplay = &FakeCurrentDisplay;
        egl.m_pfnQueryString = &FakeQueryString;
        egl.m_pfnCreateImage = &FakeCreateImage;
        egl.m_pfnDestroyImage = &FakeDestroyImage;
        egl.m_pfnActiveTexture = &FakeActiveTexture;
        egl.m_pfnBindTexture = &FakeBindTexture;
        egl.m_pfnImageTargetTexture = &FakeImageTarget;
        egl.m_pfnGetTextureNames = &FakeTextureNames;
        SetEGLImportFunctionsForTesting(&egl);
        m_pTarget = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        m_pRenderer = SDL_CreateSoftwareRenderer(m_pTarget);
        ASSERT_NE(m_pRenderer, nullptr) << SDL_GetError();
        SetEGLFramesRenderer(m_pRenderer);
        g_vecLog.clear();
        SDL_LogGetOutputFunction(&m_pfnOldLog, &m_pOldLogData);
        SDL_LogSetOutputFunction(&LogHook, nullptr);
    }
    void TearDown() override
    {
        SDL_LogSetOutputFunction(m_pfnOldLog, m_pOldLogData);
        SetEGLFramesRenderer(nullptr);
        SetEGLImportFunctionsForTesting(nullptr);
        SDL_DestroyRenderer(m_pRenderer);
        SDL_FreeSurface(m_pTarget);
    }
    void MakePixels()
    {
        size_t n = (size_t)g_Frame.m_nWidth * g_Frame.m_nHeight * 3 / 2 + g_Frame.m_nWidth;
        g_Frame.m_vecPixels.resize(n);
        for (size_t i = 0; i < n; ++i)
            g_Frame.m_vecPixels[i] = (uint8_t)((i * 7 + i / 1280 * 3) & 0xff);
    }
    // The renderer's picture of a texture drawn over the whole target.
    std::vector<uint32_t> Draw(SDL_Texture *pTexture)
    {
        SDL_RenderClear(m_pRenderer);
        SDL_RenderCopy(m_pRenderer, pTexture, nullptr, nullptr);
        SDL_RenderPresent(m_pRenderer);
        const uint32_t *p = static_cast<const uint32_t *>(m_pTarget->pixels);
        return std::vector<uint32_t>(p, p + (size_t)m_pTarget->w * m_pTarget->h);
    }

    SDL_Surface *m_pTarget = nullptr;
    SDL_Renderer *m_pRenderer = nullptr;
    SDL_LogOutputFunction m_pfnOldLog = nullptr;
    void *m_pOldLogData = nullptr;
};

TEST_F(EGLFramesTest, InitNeedsTheDmaBufImportExtension)
{
    struct
    {
        const char *m_pszExtensions;
        bool m_bInit, m_bModifiers;
    } rgCases[] = {{nullptr, false, false},
                   {"", false, false},
                   {"EGL_EXT_image_dma_buf_import_modifiers", false, false},
                   {"EGL_KHR_image_base EGL_EXT_image_dma_buf_import", true, false},
                   {"EGL_EXT_image_dma_buf_import EGL_EXT_image_dma_buf_import_modifiers", true, true}};
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszExtensions ? c.m_pszExtensions : "(null)");
        g_vecLog.clear();
        g_Calls.m_pszExtensions = c.m_pszExtensions;
        TestFrames frames;
        EXPECT_EQ(frames.BInit(), c.m_bInit);
        EXPECT_EQ(frames.BModifiers(), c.m_bModifiers);
        EXPECT_EQ(CountLines("CEGLFrames: EGL extension EGL_EXT_image_dma_buf_import not available, falling back to "
                             "CPU texture upload"),
                  c.m_bInit ? 0 : 1);
    }
}

TEST_F(EGLFramesTest, RealLibEGLWithoutAnEGLDisplayRefuses)
{
    SetEGLImportFunctionsForTesting(nullptr);
    TestFrames frames;
    EXPECT_FALSE(frames.BInit());
    EXPECT_EQ(CountLines("CEGLFrames: EGL extension EGL_EXT_image_dma_buf_import not available") +
                  CountLines("CEGLFrames: Couldn't load libEGL.so.1"),
              1);
}

TEST_F(EGLFramesTest, LinearNV12IsImportedPlaneByPlane)
{
    g_Frame.m_nWidth = 1279;
    g_Frame.m_nHeight = 719;
    MakePixels();
    TestFrames frames;
    ASSERT_TRUE(frames.BInit());
    frames.m_nWidth = 1279;
    frames.m_nHeight = 719;
    EGLSurface_t *pSurface = frames.GetSurface({1});
    ASSERT_NE(pSurface, nullptr);
    EXPECT_FALSE(pSurface->m_bCPUUpload);
    ASSERT_EQ(g_Calls.m_vecImages.size(), 2u);
    const std::vector<int32_t> &y = g_Calls.m_vecImages[0], &uv = g_Calls.m_vecImages[1];
    EXPECT_EQ(Attr(y, EGL_LINUX_DRM_FOURCC_EXT), DRM_FORMAT_R8);
    EXPECT_EQ(Attr(y, EGL_WIDTH), 1279);
    EXPECT_EQ(Attr(y, EGL_HEIGHT), 719);
    EXPECT_EQ(Attr(y, EGL_DMA_BUF_PLANE0_FD_EXT), pSurface->m_vecObjects[0].m_nFD);
    EXPECT_EQ(Attr(y, EGL_DMA_BUF_PLANE0_PITCH_EXT), 1279);
    EXPECT_EQ(Attr(y, EGL_DMA_BUF_PLANE0_MODIFIER_LO_EXT), 0);
    EXPECT_EQ(Attr(uv, EGL_LINUX_DRM_FOURCC_EXT), DRM_FORMAT_GR88);
    EXPECT_EQ(Attr(uv, EGL_WIDTH), 640);
    EXPECT_EQ(Attr(uv, EGL_HEIGHT), 360);
    EXPECT_EQ(Attr(uv, EGL_DMA_BUF_PLANE0_OFFSET_EXT), 1279 * 719);
    EXPECT_EQ(Attr(y, EGL_YUV_COLOR_SPACE_HINT_EXT), -1);
    const std::vector<std::string> vecGL = {"active 0", "bind 3553 11", "image 3553 0",
                                            "active 1", "bind 3553 12", "image 3553 1"};
    EXPECT_EQ(g_Calls.m_vecGL, vecGL);
    // The same frame again is the cached surface; Clear releases images and descriptors.
    EXPECT_EQ(frames.GetSurface({1}), pSurface);
    int fd = pSurface->m_vecObjects[0].m_nFD;
    frames.Clear();
    EXPECT_EQ(g_Calls.m_nLiveImages, 0);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

// The whole-frame import on a GLES2 renderer, as drawn, is in test_eglframes_gles.cpp. The
// software renderer makes no external-OES texture: the tiled frame is refused before any image
// is made, and its descriptors are closed.
TEST_F(EGLFramesTest, TiledFrameOnARendererWithoutExternalTexturesIsRefused)
{
    g_Frame.m_unModifier = 0x0100000000000002ull; // a vendor tiling layout
    MakePixels();
    TestFrames frames;
    ASSERT_TRUE(frames.BInit());
    frames.m_nWidth = 1280;
    frames.m_nHeight = 720;
    EXPECT_EQ(frames.GetSurface({1}), nullptr);
    EXPECT_EQ(CountLines("CEGLFrames: Couldn't create SDL texture"), 1);
    EXPECT_TRUE(g_Calls.m_vecImages.empty());
    EXPECT_TRUE(g_Calls.m_vecGL.empty());
}

TEST_F(EGLFramesTest, FailedPlaneImportOnAOneObjectFrameIsCopied)
{
    MakePixels();
    g_Calls.m_nFailImage = 1;
    TestFrames frames;
    ASSERT_TRUE(frames.BInit());
    frames.m_nWidth = 1280;
    frames.m_nHeight = 720;
    EGLSurface_t *pSurface = frames.GetSurface({1});
    ASSERT_NE(pSurface, nullptr);
    EXPECT_TRUE(pSurface->m_bCPUUpload);
    EXPECT_EQ(pSurface->m_vecImages.size(), 1u);
    EXPECT_EQ(CountLines("CEGLFrames: eglCreateImageKHR() failed on plane 1, falling back to CPU texture upload"), 1);

    // The copy shows what the same bytes show when uploaded from plain memory.
    SDL_Texture *pReference = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_NV12, SDL_TEXTUREACCESS_STATIC, 1280, 720);
    ASSERT_EQ(SDL_UpdateNVTexture(pReference, nullptr, g_Frame.m_vecPixels.data(), 1280,
                                  g_Frame.m_vecPixels.data() + 1280 * 720, 1280),
              0);
    std::vector<uint32_t> vecExpected = Draw(pReference);
    SDL_DestroyTexture(pReference);
    EXPECT_TRUE(Draw(pSurface->m_pTexture) == vecExpected);
    EXPECT_NE(vecExpected[1000], vecExpected[1001]);
}

TEST_F(EGLFramesTest, RefusedFrames)
{
    struct
    {
        const char *m_pszName;
        uint32_t m_unFourCC;
        int m_nObjects;
        uint32_t m_unChromaOffset;
        const char *m_pszMessage;
    } rgCases[] = {
        {"P010 linear", DRM_FORMAT_P010, 1, 0, "CEGLFrames: Unknown layer format: P010"},
        {"two objects without import", DRM_FORMAT_NV12, 2, 0, "CEGLFrames: Expected 1 object, got 2 objects for NV12"},
        {"chroma past the mapping", DRM_FORMAT_NV12, 1, 1280 * 1000, "doesn't fit in"},
    };
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        g_vecLog.clear();
        g_Frame.m_unFourCC = c.m_unFourCC;
        g_Frame.m_nObjects = c.m_nObjects;
        g_Frame.m_unChromaOffset = c.m_unChromaOffset;
        MakePixels();
        g_Calls.m_nFailImage = c.m_nObjects == 2 || c.m_unChromaOffset ? 1 : -1;
        g_Calls.m_vecImages.clear();
        TestFrames frames;
        ASSERT_TRUE(frames.BInit());
        frames.m_nWidth = 1280;
        frames.m_nHeight = 720;
        EXPECT_EQ(frames.GetSurface({1}), nullptr);
        EXPECT_EQ(CountLines(c.m_pszMessage), 1);
        frames.Clear();
        EXPECT_EQ(g_Calls.m_nLiveImages, 0);
    }
}
}
