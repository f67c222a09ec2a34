// The EGL frame import on a real GLES2 renderer (Mesa, in a window under a private X server), read
// back as drawn. This machine's EGL cannot import dma-bufs, so the image an import asks for is a
// real EGL image made from a GL texture of known pixels (its attribute list is kept for the
// checks); everything after it is real: the SDL texture of the right format, its GL texture names
// found through the renderer, the image bound to them, and the renderer drawing the frame.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <drm_fourcc.h>
#include <gtest/gtest.h>

#include "streaming/client/decode/accel/eglframes.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/exitwithoutleakcheck.h"
#include "tests/streaming/client/decode/accel/accellog.h"

namespace
{

struct GLESContext
{
    int m_nID = 0;
    bool operator<(const GLESContext &o) const { return m_nID < o.m_nID; }
};

// The frame the context exports: its layout only (the pixels come from the source textures).
struct GLESFrameScript
{
    uint32_t m_unFourCC = DRM_FORMAT_NV12;
    uint64_t m_unModifier = DRM_FORMAT_MOD_LINEAR;
    int m_nWidth = 64, m_nHeight = 32;
} g_GLESFrame;

bool BGetDRMFrameDesc(const GLESContext &, DRMFrameDesc_t *pDesc)
{
    const GLESFrameScript &f = g_GLESFrame;
    size_t nLuma = (size_t)f.m_nWidth * f.m_nHeight, nSize = nLuma * 2;
    int fd = memfd_create("kl-egl-gles-frame", MFD_CLOEXEC);
    EXPECT_EQ(ftruncate(fd, (off_t)nSize), 0);
    pDesc->m_vecObjects.push_back({fd, nSize, f.m_unModifier});
    pDesc->m_unFourCC = f.m_unFourCC;
    pDesc->m_vecPlanes.push_back({0, 0, (uint32_t)f.m_nWidth});
    pDesc->m_vecPlanes.push_back({0, (uint32_t)nLuma, (uint32_t)f.m_nWidth});
    return true;
}

constexpr uint32 k_unGLTexture2D = 0x0DE1, k_unGLTextureExternalOES = 0x8D65;
constexpr uint32 k_unGLTextureBindingExternalOES = 0x8D67, k_unGLTextureBinding2D = 0x8069;
constexpr uint32 k_unGLLuminance = 0x1909, k_unGLRG = 0x8227, k_unGLRGBA = 0x1908, k_unGLUnsignedByte = 0x1401;
constexpr uint32 k_unGLTextureMinFilter = 0x2801, k_unGLTextureMagFilter = 0x2800, k_unGLNearest = 0x2600;
constexpr uint32 k_unGLUnpackAlignment = 0x0CF5;

// GL and EGL as the renderer's context has them.
struct GL
{
    void (*GenTextures)(int, uint32 *);
    void (*DeleteTextures)(int, const uint32 *);
    void (*BindTexture)(uint32, uint32);
    void (*TexImage2D)(uint32, int, int, int, int, int, uint32, uint32, const void *);
    void (*TexParameteri)(uint32, uint32, int);
    void (*PixelStorei)(uint32, int);
    void (*GetIntegerv)(uint32, int32 *);
    void (*ActiveTexture)(uint32);
    void (*ImageTarget)(uint32, void *);
    EGLImageKHR (*CreateImage)(EGLDisplay, EGLContext, EGLenum, EGLClientBuffer, const EGLint *);
    EGLBoolean (*DestroyImage)(EGLDisplay, EGLImageKHR);
    EGLDisplay (*CurrentDisplay)();
    EGLContext (*CurrentContext)();
} g_GL;

// The source picture of each image the import asks for, in order, and what was asked.
struct SourcePlane
{
    uint32 m_unFormat; // GL format of the source texture
    int m_nWidth, m_nHeight, m_nChannels;
    uint8_t m_rgValue[4];
};
struct GLESCalls
{
    std::vector<SourcePlane> m_vecSources;
    std::vector<std::vector<int32_t>> m_vecImages;
    std::vector<uint32> m_vecSourceTextures;
    std::vector<std::pair<uint32, uint32>> m_vecImageTargets; // target, name bound there
    int m_nLiveImages = 0;
} g_GLESCalls;

const char *FakeQueryString(void *, int32)
{
    return "EGL_KHR_image_base EGL_EXT_image_dma_buf_import EGL_EXT_image_dma_buf_import_modifiers";
}
void *CurrentDisplay() { return g_GL.CurrentDisplay(); }
// The image of the next source plane: a GL texture filled with its value, made into an EGL image.
void *SourceImage(void *pDisplay, void *, uint32 unTarget, void *, const int32 *pAttribs)
{
    EXPECT_EQ(unTarget, (uint32)EGL_LINUX_DMA_BUF_EXT);
    std::vector<int32_t> vec;
    for (const int32 *p = pAttribs; *p != EGL_NONE; p += 2) {
        vec.push_back(p[0]);
        vec.push_back(p[1]);
    }
    size_t i = g_GLESCalls.m_vecImages.size();
    g_GLESCalls.m_vecImages.push_back(vec);
    if (i >= g_GLESCalls.m_vecSources.size())
        return nullptr;
    const SourcePlane &s = g_GLESCalls.m_vecSources[i];
    std::vector<uint8_t> vecPixels((size_t)s.m_nWidth * s.m_nHeight * s.m_nChannels);
    for (size_t n = 0; n < vecPixels.size(); ++n)
        vecPixels[n] = s.m_rgValue[n % (size_t)s.m_nChannels];
    uint32 unTexture = 0;
    int32 nOld = 0;
    g_GL.GetIntegerv(k_unGLTextureBinding2D, &nOld);
    g_GL.GenTextures(1, &unTexture);
    g_GL.BindTexture(k_unGLTexture2D, unTexture);
    g_GL.PixelStorei(k_unGLUnpackAlignment, 1);
    g_GL.TexParameteri(k_unGLTexture2D, k_unGLTextureMinFilter, (int)k_unGLNearest);
    g_GL.TexParameteri(k_unGLTexture2D, k_unGLTextureMagFilter, (int)k_unGLNearest);
    g_GL.TexImage2D(k_unGLTexture2D, 0, (int)s.m_unFormat, s.m_nWidth, s.m_nHeight, 0, s.m_unFormat,
                    k_unGLUnsignedByte, vecPixels.data());
    g_GL.BindTexture(k_unGLTexture2D, (uint32)nOld);
    g_GLESCalls.m_vecSourceTextures.push_back(unTexture);
    const EGLint rgAttribs[] = {EGL_NONE};
    EGLImageKHR pImage = g_GL.CreateImage(pDisplay, g_GL.CurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                                          (EGLClientBuffer)(uintptr_t)unTexture, rgAttribs);
    EXPECT_NE(pImage, EGL_NO_IMAGE_KHR) << "source image " << i;
    if (pImage)
        ++g_GLESCalls.m_nLiveImages;
    return pImage;
}
uint32 DestroyImage(void *pDisplay, void *pImage)
{
    --g_GLESCalls.m_nLiveImages;
    return g_GL.DestroyImage(pDisplay, pImage);
}
// The real binding, noting what is bound where the image goes.
void ImageTarget(uint32 unTarget, void *pImage)
{
    int32 nName = 0;
    g_GL.GetIntegerv(unTarget == k_unGLTextureExternalOES ? k_unGLTextureBindingExternalOES : k_unGLTextureBinding2D,
                     &nName);
    g_GLESCalls.m_vecImageTargets.emplace_back(unTarget, (uint32)nName);
    g_GL.ImageTarget(unTarget, pImage);
}
void ActiveTexture(uint32 u) { g_GL.ActiveTexture(u); }
void BindTexture(uint32 t, uint32 n) { g_GL.BindTexture(t, n); }

int64_t GLESAttr(const std::vector<int32_t> &vec, int32_t nKey)
{
    for (size_t i = 0; i + 1 < vec.size(); i += 2)
        if (vec[i] == nKey)
            return vec[i + 1];
    return -1;
}

class GLESFrames : public CEGLFrames<GLESContext>
{
};

class EGLFramesRegressions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pXvfb = new CXvfbDisplay("640x480x24");
        setenv("DISPLAY", s_pXvfb->Display().c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        s_pWindow = SDL_CreateWindow("egl frames", 0, 0, 128, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        s_pRenderer = s_pWindow ? SDL_CreateRenderer(s_pWindow, -1, 0) : nullptr;
    }
    static void TearDownTestSuite()
    {
        if (s_pRenderer)
            SDL_DestroyRenderer(s_pRenderer);
        if (s_pWindow)
            SDL_DestroyWindow(s_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint("SDL_RENDER_OPENGL_NV12_RG_SHADER");
        delete s_pXvfb;
        s_pXvfb = nullptr;
        unsetenv("DISPLAY");
    }
    void SetUp() override
    {
        ASSERT_NE(s_pRenderer, nullptr) << SDL_GetError();
        SDL_RendererInfo info;
        ASSERT_EQ(SDL_GetRendererInfo(s_pRenderer, &info), 0);
        ASSERT_STREQ(info.name, "opengles2");
        void *hEGL = SDL_LoadObject("libEGL.so.1");
        ASSERT_NE(hEGL, nullptr);
        auto *pfnGetProc = reinterpret_cast<void *(*)(const char *)>(SDL_LoadFunction(hEGL, "eglGetProcAddress"));
        ASSERT_NE(pfnGetProc, nullptr);
        auto GLProc = [](const char *psz) { return SDL_GL_GetProcAddress(psz); };
        g_GL.GenTextures = reinterpret_cast<decltype(g_GL.GenTextures)>(GLProc("glGenTextures"));
        g_GL.DeleteTextures = reinterpret_cast<decltype(g_GL.DeleteTextures)>(GLProc("glDeleteTextures"));
        g_GL.BindTexture = reinterpret_cast<decltype(g_GL.BindTexture)>(GLProc("glBindTexture"));
        g_GL.TexImage2D = reinterpret_cast<decltype(g_GL.TexImage2D)>(GLProc("glTexImage2D"));
        g_GL.TexParameteri = reinterpret_cast<decltype(g_GL.TexParameteri)>(GLProc("glTexParameteri"));
        g_GL.PixelStorei = reinterpret_cast<decltype(g_GL.PixelStorei)>(GLProc("glPixelStorei"));
        g_GL.GetIntegerv = reinterpret_cast<decltype(g_GL.GetIntegerv)>(GLProc("glGetIntegerv"));
        g_GL.ActiveTexture = reinterpret_cast<decltype(g_GL.ActiveTexture)>(GLProc("glActiveTexture"));
        g_GL.ImageTarget = reinterpret_cast<decltype(g_GL.ImageTarget)>(pfnGetProc("glEGLImageTargetTexture2DOES"));
        g_GL.CreateImage = reinterpret_cast<decltype(g_GL.CreateImage)>(pfnGetProc("eglCreateImageKHR"));
        g_GL.DestroyImage = reinterpret_cast<decltype(g_GL.DestroyImage)>(pfnGetProc("eglDestroyImageKHR"));
        g_GL.CurrentDisplay = reinterpret_cast<decltype(g_GL.CurrentDisplay)>(SDL_LoadFunction(hEGL, "eglGetCurrentDisplay"));
        g_GL.CurrentContext = reinterpret_cast<decltype(g_GL.CurrentContext)>(SDL_LoadFunction(hEGL, "eglGetCurrentContext"));
        ASSERT_TRUE(g_GL.GenTextures && g_GL.TexImage2D && g_GL.ImageTarget && g_GL.CreateImage && g_GL.CurrentDisplay &&
                    g_GL.CurrentContext && g_GL.ActiveTexture);
        m_hEGL = hEGL;
        g_GLESFrame = GLESFrameScript();
        g_GLESCalls = GLESCalls();
        EGLImportFunctions_t egl;
        egl.m_pfnGetCurrentDisplay = &CurrentDisplay;
        egl.m_pfnQueryString = &FakeQueryString;
        egl.m_pfnCreateImage = &SourceImage;
        egl.m_pfnDestroyImage = &DestroyImage;
        egl.m_pfnActiveTexture = &ActiveTexture;
        egl.m_pfnBindTexture = &BindTexture;
        egl.m_pfnImageTargetTexture = &ImageTarget;
        egl.m_pfnGetTextureNames = &GetRendererTextureNames;
        SetEGLImportFunctionsForTesting(&egl);
        SetEGLFramesRenderer(s_pRenderer);
        g_vecLog.clear();
        SDL_LogGetOutputFunction(&m_pfnOldLog, &m_pOldLogData);
        SDL_LogSetOutputFunction(&LogHook, nullptr);
    }
    void TearDown() override
    {
        if (s_pRenderer) {
            SDL_LogSetOutputFunction(m_pfnOldLog, m_pOldLogData);
            SetEGLFramesRenderer(nullptr);
            SetEGLImportFunctionsForTesting(nullptr);
            if (!g_GLESCalls.m_vecSourceTextures.empty())
                g_GL.DeleteTextures((int)g_GLESCalls.m_vecSourceTextures.size(), g_GLESCalls.m_vecSourceTextures.data());
        }
        if (m_hEGL)
            SDL_UnloadObject(m_hEGL);
    }
    // The pixel at the middle of the target after drawing the texture over the whole of it.
    void DrawAndRead(SDL_Texture *pTexture, uint8_t *pRGB)
    {
        SDL_SetRenderDrawColor(s_pRenderer, 0, 0, 0, 255);
        SDL_RenderClear(s_pRenderer);
        SDL_RenderCopy(s_pRenderer, pTexture, nullptr, nullptr);
        uint32_t unPixel = 0;
        SDL_Rect rc{64, 32, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(s_pRenderer, &rc, SDL_PIXELFORMAT_ARGB8888, &unPixel, 4), 0) << SDL_GetError();
        pRGB[0] = (uint8_t)(unPixel >> 16), pRGB[1] = (uint8_t)(unPixel >> 8), pRGB[2] = (uint8_t)unPixel;
    }

    static CXvfbDisplay *s_pXvfb;
    static SDL_Window *s_pWindow;
    static SDL_Renderer *s_pRenderer;
    void *m_hEGL = nullptr;
    SDL_LogOutputFunction m_pfnOldLog = nullptr;
    void *m_pOldLogData = nullptr;
};
CXvfbDisplay *EGLFramesRegressions::s_pXvfb = nullptr;
SDL_Window *EGLFramesRegressions::s_pWindow = nullptr;
SDL_Renderer *EGLFramesRegressions::s_pRenderer = nullptr;

} // namespace

// A tiled frame: one EGL image over every plane, with BT.601 narrow-range hints, bound to the
// external-OES texture that the renderer names, and the renderer draws the frame's picture.
TEST_F(EGLFramesRegressions, TiledFrameIsDrawnFromOneExternalOESTexture)
{
    g_GLESFrame.m_unModifier = 0x0100000000000002ull; // a vendor tiling layout
    g_GLESCalls.m_vecSources = {{k_unGLRGBA, 64, 32, 4, {200, 40, 90, 255}}};
    GLESFrames frames;
    ASSERT_TRUE(frames.BInit());
    frames.m_nWidth = 64;
    frames.m_nHeight = 32;
    EGLSurface_t *pSurface = frames.GetSurface({1});
    ASSERT_NE(pSurface, nullptr) << (g_vecLog.empty() ? "" : g_vecLog.back());
    Uint32 unFormat = 0;
    int w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(pSurface->m_pTexture, &unFormat, nullptr, &w, &h), 0);
    EXPECT_EQ(unFormat, (Uint32)SDL_PIXELFORMAT_EXTERNAL_OES);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    // The name the renderer reports for the texture is the one the image went to, on the
    // external target.
    uint32 unName = 0;
    ASSERT_TRUE(GetRendererTextureNames(pSurface->m_pTexture, &unName, 1));
    EXPECT_NE(unName, 0u);
    ASSERT_EQ(g_GLESCalls.m_vecImageTargets.size(), 1u);
    EXPECT_EQ(g_GLESCalls.m_vecImageTargets[0], std::make_pair(k_unGLTextureExternalOES, unName));
    ASSERT_EQ(g_GLESCalls.m_vecImages.size(), 1u);
    const std::vector<int32_t> &a = g_GLESCalls.m_vecImages[0];
    EXPECT_EQ(GLESAttr(a, EGL_LINUX_DRM_FOURCC_EXT), DRM_FORMAT_NV12);
    EXPECT_EQ(GLESAttr(a, EGL_WIDTH), 64);
    EXPECT_EQ(GLESAttr(a, EGL_DMA_BUF_PLANE1_OFFSET_EXT), 64 * 32);
    EXPECT_EQ(GLESAttr(a, EGL_DMA_BUF_PLANE0_MODIFIER_LO_EXT), 2);
    EXPECT_EQ(GLESAttr(a, EGL_DMA_BUF_PLANE1_MODIFIER_HI_EXT), 0x01000000);
    EXPECT_EQ(GLESAttr(a, EGL_YUV_COLOR_SPACE_HINT_EXT), EGL_ITU_REC601_EXT);
    EXPECT_EQ(GLESAttr(a, EGL_SAMPLE_RANGE_HINT_EXT), EGL_YUV_NARROW_RANGE_EXT);
    uint8_t rgb[3];
    DrawAndRead(pSurface->m_pTexture, rgb);
    EXPECT_NEAR(rgb[0], 200, 3);
    EXPECT_NEAR(rgb[1], 40, 3);
    EXPECT_NEAR(rgb[2], 90, 3);
    frames.Clear();
    EXPECT_EQ(g_GLESCalls.m_nLiveImages, 0);
}

// A linear NV12 frame: R8 luma and GR88 chroma images bound to the two GL textures of the SDL
// NV12 texture, and the renderer reads U and V from the chroma image's two channels.
TEST_F(EGLFramesRegressions, LinearNV12IsDrawnFromItsTwoPlaneImages)
{
    // BT.601 limited-range red.
    g_GLESCalls.m_vecSources = {{k_unGLLuminance, 64, 32, 1, {81}}, {k_unGLRG, 32, 16, 2, {90, 240}}};
    GLESFrames frames;
    ASSERT_TRUE(frames.BInit());
    frames.m_nWidth = 64;
    frames.m_nHeight = 32;
    EGLSurface_t *pSurface = frames.GetSurface({1});
    ASSERT_NE(pSurface, nullptr) << (g_vecLog.empty() ? "" : g_vecLog.back());
    EXPECT_FALSE(pSurface->m_bCPUUpload);
    Uint32 unFormat = 0;
    ASSERT_EQ(SDL_QueryTexture(pSurface->m_pTexture, &unFormat, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(unFormat, (Uint32)SDL_PIXELFORMAT_NV12);
    uint32 rgNames[2] = {};
    ASSERT_TRUE(GetRendererTextureNames(pSurface->m_pTexture, rgNames, 2));
    EXPECT_NE(rgNames[0], 0u);
    EXPECT_NE(rgNames[1], 0u);
    EXPECT_NE(rgNames[0], rgNames[1]);
    ASSERT_EQ(g_GLESCalls.m_vecImageTargets.size(), 2u);
    EXPECT_EQ(g_GLESCalls.m_vecImageTargets[0], std::make_pair(k_unGLTexture2D, rgNames[0]));
    EXPECT_EQ(g_GLESCalls.m_vecImageTargets[1], std::make_pair(k_unGLTexture2D, rgNames[1]));
    ASSERT_EQ(g_GLESCalls.m_vecImages.size(), 2u);
    EXPECT_EQ(GLESAttr(g_GLESCalls.m_vecImages[0], EGL_LINUX_DRM_FOURCC_EXT), DRM_FORMAT_R8);
    EXPECT_EQ(GLESAttr(g_GLESCalls.m_vecImages[1], EGL_LINUX_DRM_FOURCC_EXT), DRM_FORMAT_GR88);
    EXPECT_EQ(GLESAttr(g_GLESCalls.m_vecImages[1], EGL_WIDTH), 32);
    uint8_t rgb[3];
    DrawAndRead(pSurface->m_pTexture, rgb);
    EXPECT_GE(rgb[0], 230) << "red, not the magenta of a chroma read from luminance and alpha";
    EXPECT_LE(rgb[1], 30);
    EXPECT_LE(rgb[2], 30);
    frames.Clear();
    EXPECT_EQ(g_GLESCalls.m_nLiveImages, 0);
}
