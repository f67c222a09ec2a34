// The X11 accelerator under a private X server with its real GLX (texture-from-pixmap): libva's
// vaPutSurface and the device creation are seams; the seam paints a known picture into the X
// pixmap and the renderer's pixels are read back.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/hwcontext_vaapi.h>
}

#include "kbase/dbg.h"
#include "tests/streaming/client/decode/accel/accellog.h"
#include "streaming/client/decode/accel/vaapiaccelx11.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/decode/avcodecvideofunctions.h"
#include "tests/streaming/client/decode/fakedecodersession.h"
#include "tests/common/xvfbdisplay.h"
// SDL loads and unloads Mesa's GL libraries with every video start; what they keep is then
// reported from unloaded code that no suppression can name. The leak checker stays off here.
#include "tests/streaming/client/player/exitwithoutleakcheck.h"

// Last: Xlib's macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace
{

// The picture the seam paints into the 1920 x 1088 pixmap: four quadrants of the 1920 x 1080
// shown part and a magenta strip in the 8 coded rows below it, which must never be seen.
const uint32_t k_unTopLeft = 0xff0000, k_unTopRight = 0x00ff00, k_unBottomLeft = 0x0000ff,
               k_unBottomRight = 0xffffff, k_unStrip = 0xff00ff;
// What the test draws over the video afterwards, as the player's overlays.
const uint32_t k_unOverlay = 0xffffff00, k_unFill = 0x00ffff;

struct PutCall
{
    VASurfaceID m_unSurface;
    unsigned long m_Drawable;
    int m_rgSrc[4], m_rgDst[4];
    bool m_bClipRects;
    unsigned int m_unFlags;
};

struct PutScript
{
    Display *m_pDisplay = nullptr; // where the seam paints (the player window's connection)
    std::vector<VAStatus> m_vecStatuses; // returned by the next calls, then success
    std::vector<PutCall> m_vecCalls;
} g_Put;

VAStatus FakePutSurface(VADisplay pDisplay, VASurfaceID unSurface, unsigned long drawable, short srcx, short srcy,
                        unsigned short srcw, unsigned short srch, short dstx, short dsty, unsigned short dstw,
                        unsigned short dsth, VARectangle *pClipRects, unsigned int nClipRects, unsigned int unFlags)
{
    EXPECT_EQ(pDisplay, (VADisplay)0x5678);
    g_Put.m_vecCalls.push_back({unSurface, drawable, {srcx, srcy, srcw, srch}, {dstx, dsty, dstw, dsth},
                                pClipRects != nullptr || nClipRects != 0, unFlags});
    if (!g_Put.m_vecStatuses.empty()) {
        VAStatus eStatus = g_Put.m_vecStatuses.front();
        g_Put.m_vecStatuses.erase(g_Put.m_vecStatuses.begin());
        return eStatus;
    }
    Display *d = g_Put.m_pDisplay;
    GC gc = XCreateGC(d, drawable, 0, nullptr);
    struct
    {
        uint32_t m_unColor;
        int x, y, w, h;
    } rgRects[] = {{k_unTopLeft, 0, 0, 960, 540},
                   {k_unTopRight, 960, 0, 960, 540},
                   {k_unBottomLeft, 0, 540, 960, 540},
                   {k_unBottomRight, 960, 540, 960, 540},
                   {k_unStrip, 0, 1080, 1920, 8}};
    for (const auto &r : rgRects) {
        XSetForeground(d, gc, r.m_unColor);
        XFillRectangle(d, drawable, gc, r.x, r.y, (unsigned)r.w, (unsigned)r.h);
    }
    XFreeGC(d, gc);
    XSync(d, False);
    return VA_STATUS_SUCCESS;
}

const char *FakeErrorStr(VAStatus eStatus)
{
    return eStatus == VA_STATUS_ERROR_UNIMPLEMENTED ? "the requested function is not implemented" : "scripted failure";
}

int g_nDeviceCalls = 0;
int g_nDeviceResult = 0;
int FakeHwdeviceCreate(AVBufferRef **ppDevice, AVHWDeviceType eType, const char *pszDevice, AVDictionary *pOptions,
                       int nFlags)
{
    ++g_nDeviceCalls;
    EXPECT_EQ(eType, AV_HWDEVICE_TYPE_VAAPI);
    EXPECT_EQ(pszDevice, nullptr);
    EXPECT_EQ(nFlags, 0);
    AVDictionaryEntry *pEntry = av_dict_get(pOptions, "connection_type", nullptr, 0);
    EXPECT_TRUE(pEntry && std::string(pEntry->value) == "x11");
    if (g_nDeviceResult < 0)
        return g_nDeviceResult;
    *ppDevice = av_hwdevice_ctx_alloc(AV_HWDEVICE_TYPE_VAAPI);
    if (!*ppDevice)
        return AVERROR(ENOMEM);
    auto *pDevice = reinterpret_cast<AVHWDeviceContext *>((*ppDevice)->data);
    static_cast<AVVAAPIDeviceContext *>(pDevice->hwctx)->display = (VADisplay)0x5678;
    return 0;
}

class VAAPIAccelX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *psz = getenv("DISPLAY");
        m_sSavedDisplay = psz ? psz : "";
        g_Put = PutScript();
        g_nDeviceCalls = 0;
        g_nDeviceResult = 0;
        VAAPIX11Functions_t va;
        va.m_pfnPutSurface = &FakePutSurface;
        va.m_pfnErrorStr = &FakeErrorStr;
        SetVAAPIX11FunctionsForTesting(&va);
        g_AVCodecFunctions.BLoad();
        m_Saved = g_AVCodecFunctions;
        g_AVCodecFunctions.m_pfnAvHwdeviceCtxCreate = &FakeHwdeviceCreate;
        m_pContext = avcodec_alloc_context3(nullptr);
        m_pContext->coded_width = 1920;
        m_pContext->coded_height = 1088;
        m_Session.m_bHardware = true;
        m_pFrame = std::make_unique<CAVCodecVideoFrame>(std::make_shared<CAVCodecVideoFramePool>());
        m_pFrame->m_pFrame->width = 1920;
        m_pFrame->m_pFrame->height = 1080;
        m_pFrame->m_pFrame->format = AV_PIX_FMT_VAAPI;
        m_pFrame->m_pFrame->data[3] = (uint8_t *)(uintptr_t)7;
        g_vecLog.clear();
        SDL_LogGetOutputFunction(&m_pfnOldLog, &m_pOldLogData);
        SDL_LogSetOutputFunction(&LogHook, nullptr);
    }

    void TearDown() override
    {
        StopWindow();
        SDL_LogSetOutputFunction(m_pfnOldLog, m_pOldLogData);
        m_pFrame.reset();
        avcodec_free_context(&m_pContext);
        g_AVCodecFunctions = m_Saved;
        SetVAAPIX11FunctionsForTesting(nullptr);
        if (m_sSavedDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", m_sSavedDisplay.c_str(), 1);
    }

    // A private X server of that screen size and depth, and the player's kind of window on it: an
    // OpenGL renderer, through GLX unless bEGL asks SDL for an EGL context.
    void StartWindow(const char *pszScreen, bool bEGL)
    {
        m_pXvfb = std::make_unique<CXvfbDisplay>(pszScreen);
        ASSERT_TRUE(m_pXvfb->BValid()) << "Xvfb did not start";
        setenv("DISPLAY", m_pXvfb->Display().c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, bEGL ? "1" : "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pWindow = SDL_CreateWindow("accel", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        int nIndex = -1;
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == "opengl")
                nIndex = i;
        }
        ASSERT_GE(nIndex, 0);
        m_pRenderer = SDL_CreateRenderer(m_pWindow, nIndex, 0);
        ++g_unRendererGeneration;
        ASSERT_NE(m_pRenderer, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(m_pWindow, &info));
        g_Put.m_pDisplay = info.info.x11.display;
        g_pWindow = m_pWindow;
        m_pOverlay = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 100, 40);
        ASSERT_NE(m_pOverlay, nullptr) << SDL_GetError();
        std::vector<uint32_t> vecYellow(100 * 40, k_unOverlay);
        SDL_UpdateTexture(m_pOverlay, nullptr, vecYellow.data(), 100 * 4);
    }

    void StopWindow()
    {
        g_pWindow = nullptr;
        m_pOverlay = nullptr; // goes with the renderer
        if (m_pRenderer)
            SDL_DestroyRenderer(m_pRenderer);
        m_pRenderer = nullptr;
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
        m_pWindow = nullptr;
        if (m_pXvfb)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, nullptr);
        m_pXvfb.reset();
    }

    // One frame drawn the way the player draws it: cleared, the shown 1920 x 1080 of the frame
    // into (160, 90, 960, 540), read back before it is presented.
    std::vector<uint32_t> DrawFrame(CVAAPIAccelX11 &accel)
    {
        SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
        SDL_RenderClear(m_pRenderer);
        accel.RenderFrame(m_pFrame.get(), 0, 0, 1920, 1080, 160, 90, 960, 540);
        // Then the overlays, as the player draws them after the video: a texture and a fill.
        SDL_Rect rcOverlay = {1000, 580, 100, 40};
        SDL_RenderCopy(m_pRenderer, m_pOverlay, nullptr, &rcOverlay);
        SDL_SetRenderDrawColor(m_pRenderer, 0, 255, 255, 255);
        SDL_Rect rcFill = {200, 580, 60, 30};
        SDL_RenderFillRect(m_pRenderer, &rcFill);
        std::vector<uint32_t> vecPixels(1280 * 720);
        EXPECT_EQ(SDL_RenderReadPixels(m_pRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, vecPixels.data(), 1280 * 4), 0)
            << SDL_GetError();
        SDL_RenderPresent(m_pRenderer);
        return vecPixels;
    }

    bool BHardwareOn() { return m_Session.m_bHardware.load(); }

    std::string m_sSavedDisplay;
    std::unique_ptr<CXvfbDisplay> m_pXvfb;
    SDL_Window *m_pWindow = nullptr;
    SDL_Renderer *m_pRenderer = nullptr;
    SDL_Texture *m_pOverlay = nullptr;
    CAVCodecFunctions m_Saved;
    AVCodecContext *m_pContext = nullptr;
    CFakeDecoderSession m_Session;
    std::unique_ptr<CAVCodecVideoFrame> m_pFrame;
    SDL_LogOutputFunction m_pfnOldLog = nullptr;
    void *m_pOldLogData = nullptr;
};

// The colour at (x, y) is c, within a small rounding difference per channel.
::testing::AssertionResult PixelIs(const std::vector<uint32_t> &vec, int x, int y, uint32_t c)
{
    uint32_t p = vec[(size_t)y * 1280 + (size_t)x] & 0xffffff;
    for (int nShift : {0, 8, 16}) {
        int a = (int)((p >> nShift) & 0xff), b = (int)((c >> nShift) & 0xff);
        if (abs(a - b) > 3)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << std::hex << p << ", expected " << c;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(VAAPIAccelX11Test, PictureFromThePixmapFillsTheDestinationRectangle)
{
    StartWindow("1920x1080x24", false);
    CVAAPIAccelX11 accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    ASSERT_TRUE(accel.BInit());
    EXPECT_EQ(g_nDeviceCalls, 1);
    CUtlString sDescription;
    accel.GetDescription(sDescription);
    EXPECT_STREQ(sDescription.String(), "VAAPI X11 hardware decoding");
    EXPECT_FALSE(accel.BPresentsDirectly());

    std::vector<uint32_t> vecPixels = DrawFrame(accel);
    // Kept for a look: the window as drawn.
    if (SDL_Surface *pShot = SDL_CreateRGBSurfaceWithFormatFrom(vecPixels.data(), 1280, 720, 32, 1280 * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888)) {
        // In the test's build folder (its working folder), not the temporary one.
        SDL_SaveBMP(pShot, "vaapiaccelx11_frame.bmp");
        SDL_FreeSurface(pShot);
    }
    ASSERT_EQ(g_Put.m_vecCalls.size(), 1u);
    const PutCall &call = g_Put.m_vecCalls[0];
    EXPECT_EQ(call.m_unSurface, 7u);
    // The whole coded picture goes into a pixmap of the coded size and the root's depth.
    const int rgCoded[4] = {0, 0, 1920, 1088};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(call.m_rgSrc[i], rgCoded[i]);
        EXPECT_EQ(call.m_rgDst[i], rgCoded[i]);
    }
    EXPECT_FALSE(call.m_bClipRects);
    EXPECT_EQ(call.m_unFlags, 0u);
    Window root;
    int x, y;
    unsigned int w = 0, h = 0, border, depth = 0;
    ASSERT_TRUE(XGetGeometry(g_Put.m_pDisplay, call.m_Drawable, &root, &x, &y, &w, &h, &border, &depth));
    EXPECT_EQ(w, 1920u);
    EXPECT_EQ(h, 1088u);
    EXPECT_EQ(depth, 24u);

    // Each quadrant where it belongs in (160, 90, 960, 540), upright and not mirrored; nothing
    // outside the rectangle.
    struct
    {
        int x, y;
        uint32_t c;
    } rgSamples[] = {{400, 225, k_unTopLeft},      {880, 225, k_unTopRight},    {400, 495, k_unBottomLeft},
                     {880, 495, k_unBottomRight},  {161, 91, k_unTopLeft},      {1118, 91, k_unTopRight},
                     {161, 628, k_unBottomLeft},   {1118, 628, k_unBottomRight}, {100, 300, 0},
                     {1200, 300, 0},               {640, 60, 0},                {640, 660, 0}};
    for (const auto &s : rgSamples)
        EXPECT_TRUE(PixelIs(vecPixels, s.x, s.y, s.c));
    // The bottom texture coordinate is 1080 / 1088: the last rows of the rectangle still show the
    // picture's last rows, never the coded rows below them, and the quadrants meet at the middle.
    for (int yRow = 624; yRow < 630; ++yRow) {
        EXPECT_TRUE(PixelIs(vecPixels, 400, yRow, k_unBottomLeft));
        EXPECT_TRUE(PixelIs(vecPixels, 880, yRow, k_unBottomRight));
    }
    EXPECT_TRUE(PixelIs(vecPixels, 400, 358, k_unTopLeft));
    EXPECT_TRUE(PixelIs(vecPixels, 400, 361, k_unBottomLeft));
    EXPECT_TRUE(PixelIs(vecPixels, 638, 300, k_unTopLeft));
    EXPECT_TRUE(PixelIs(vecPixels, 641, 300, k_unTopRight));
    // The renderer's own drawing after the quad is not disturbed by it.
    EXPECT_TRUE(PixelIs(vecPixels, 1050, 600, k_unOverlay & 0xffffff));
    EXPECT_TRUE(PixelIs(vecPixels, 1099, 619, k_unOverlay & 0xffffff));
    EXPECT_TRUE(PixelIs(vecPixels, 230, 595, k_unFill));

    // The next frame is drawn the same way: nothing stays bound in between.
    m_pFrame->m_pFrame->data[3] = (uint8_t *)(uintptr_t)8;
    vecPixels = DrawFrame(accel);
    ASSERT_EQ(g_Put.m_vecCalls.size(), 2u);
    EXPECT_EQ(g_Put.m_vecCalls[1].m_unSurface, 8u);
    EXPECT_TRUE(PixelIs(vecPixels, 880, 495, k_unBottomRight));
    EXPECT_TRUE(PixelIs(vecPixels, 1050, 600, k_unOverlay & 0xffffff));
    EXPECT_TRUE(PixelIs(vecPixels, 230, 595, k_unFill));
    EXPECT_TRUE(BHardwareOn());
    av_buffer_unref(&m_pContext->hw_device_ctx);
}

TEST_F(VAAPIAccelX11Test, PutSurfaceFailures)
{
    struct
    {
        const char *m_pszName;
        VAStatus m_eStatus;
        bool m_bDisables;
    } rgCases[] = {
        {"driver without put-surface", VA_STATUS_ERROR_UNIMPLEMENTED, true},
        {"other failure", VA_STATUS_ERROR_INVALID_SURFACE, false},
    };
    StartWindow("1920x1080x24", false);
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        g_vecLog.clear();
        g_Put.m_vecCalls.clear();
        m_Session.m_bHardware = true;
        CVAAPIAccelX11 accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
        ASSERT_TRUE(accel.BInit());
        g_Put.m_vecStatuses = {c.m_eStatus};
        std::vector<uint32_t> vecPixels = DrawFrame(accel);
        EXPECT_EQ(CountLines("CVAAPIAccelX11: vaPutSurface() failed: " + std::string(FakeErrorStr(c.m_eStatus))), 1);
        EXPECT_EQ(CountLines("CVAAPIAccelX11: currently active VAAPI driver does not support Put Surface "
                             "functionality, disabling hardware acceleration."),
                  c.m_bDisables ? 1 : 0);
        EXPECT_EQ(BHardwareOn(), !c.m_bDisables);
        EXPECT_TRUE(PixelIs(vecPixels, 400, 225, 0)) << "a failed frame draws nothing";
        // The accelerator keeps drawing the frames it is given until the decoder replaces it.
        vecPixels = DrawFrame(accel);
        EXPECT_TRUE(PixelIs(vecPixels, 400, 225, k_unTopLeft));
        // A frame without a surface draws nothing and asks libva for nothing.
        m_pFrame->m_pFrame->data[3] = nullptr;
        DrawFrame(accel);
        EXPECT_EQ(g_Put.m_vecCalls.size(), 2u);
        m_pFrame->m_pFrame->data[3] = (uint8_t *)(uintptr_t)7;
        av_buffer_unref(&m_pContext->hw_device_ctx);
    }
}

// A player that re-makes its renderer (a new window on another display) frees the placeholder
// and the GL texture with the old one. Until the decoder replaces the accelerator, its frames are
// skipped, and nothing of the old renderer is drawn with or freed again (ASan would tell).
TEST_F(VAAPIAccelX11Test, AfterTheRendererIsRemadeTheOldOnesObjectsAreLeftAlone)
{
    StartWindow("1920x1080x24", false);
    {
        CVAAPIAccelX11 accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
        ASSERT_TRUE(accel.BInit());
        SDL_DestroyRenderer(m_pRenderer);
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
        ASSERT_NE(m_pRenderer, nullptr) << SDL_GetError();
        // As the player does: a new renderer, perhaps at the old one's address (ASan reuses freed
        // memory at once when its quarantine is off), is told apart by its generation.
        ++g_unRendererGeneration;
        m_pOverlay = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 100, 40);
        std::vector<uint32_t> vecPixels = DrawFrame(accel);
        EXPECT_TRUE(g_Put.m_vecCalls.empty());
        EXPECT_TRUE(PixelIs(vecPixels, 400, 225, 0));
    }
    av_buffer_unref(&m_pContext->hw_device_ctx);
}

TEST_F(VAAPIAccelX11Test, InitRefusals)
{
    struct
    {
        const char *m_pszName;
        const char *m_pszScreen;
        bool m_bEGL;
        int m_nDeviceResult;
        const char *m_pszMessage;
        int m_nDeviceCalls;
    } rgCases[] = {
        {"EGL context", "1920x1080x24", true, 0, "CVAAPIAccelX11: Using EGL instead of GLX, not currently supported",
         0},
        {"16-bit root window", "1280x720x16", false, 0, "CVAAPIAccelX11: Root window not 24 or 32-bit depth", 1},
        {"no VA device", "1920x1080x24", false, AVERROR(ENODEV), "CVAAPIAccelX11: av_hwdevice_ctx_create() failed",
         1},
    };
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        StartWindow(c.m_pszScreen, c.m_bEGL);
        g_vecLog.clear();
        g_nDeviceCalls = 0;
        g_nDeviceResult = c.m_nDeviceResult;
        {
            CVAAPIAccelX11 accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
            EXPECT_FALSE(accel.BInit());
            EXPECT_EQ(CountLines(c.m_pszMessage), 1);
            EXPECT_EQ(g_nDeviceCalls, c.m_nDeviceCalls);
            int nAccelLines = 0;
            for (const std::string &s : g_vecLog)
                nAccelLines += s.rfind("CVAAPIAccelX11: ", 0) == 0;
            EXPECT_EQ(nAccelLines, 1) << "one reason, logged once";
        }
        av_buffer_unref(&m_pContext->hw_device_ctx);
        StopWindow();
    }
}

std::vector<std::string> g_vecAsserts;
bool AssertHook(const char *pszMessage, const char *, int)
{
    g_vecAsserts.push_back(pszMessage);
    return true;
}

// Without the player's window there is nothing to draw into: the check fails and BInit refuses.
TEST_F(VAAPIAccelX11Test, NoWindowRefuses)
{
    g_vecAsserts.clear();
    SetAssertHookForTesting(&AssertHook);
    CVAAPIAccelX11 accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    EXPECT_FALSE(accel.BInit());
    SetAssertHookForTesting(nullptr);
    ASSERT_EQ(g_vecAsserts.size(), 1u);
    EXPECT_NE(g_vecAsserts[0].find("g_pWindow"), std::string::npos);
    EXPECT_EQ(g_nDeviceCalls, 0);
}
}
