// The VA-API accelerator on X11: vaPutSurface into an X pixmap, texture-from-pixmap, one quad
// drawn straight into the player's GLX renderer.
#include "streaming/client/decode/accel/vaapiaccelx11.h"

#include <dlfcn.h>

#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/hwcontext.h>
#include <libavutil/hwcontext_vaapi.h>
}

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "kbase/dbg.h"
#include "streaming/client/decode/avcodecvideofunctions.h"

SDL_Window *g_pWindow = nullptr;
uint32_t g_unRendererGeneration = 0;

namespace
{
bool s_bX11FunctionsForTesting = false;
VAAPIX11Functions_t s_X11FunctionsForTesting;

// Opened once and never unloaded: libva and libX11 keep global state for the process.
void *s_hLibVA = nullptr;
void *s_hLibVAX11 = nullptr;
void *s_hLibX11 = nullptr;
void *s_hLibEGL = nullptr;

void *LoadLibraryOnce(void *&hLibrary, const char *pszName)
{
    if (!hLibrary)
        hLibrary = SDL_LoadObject(pszName);
    if (!hLibrary)
        LogMessage("CVAAPIAccelX11: Couldn't load %s\n", pszName);
    return hLibrary;
}

struct NamedFunction_t
{
    const char *m_pszName;
    void **m_ppfn;
};

// Looks up every function of the list in order with fnLookup; the first one missing is logged
// as "Couldn't find <kind> function <name>" and fails the whole list.
template <size_t N, typename FnLookup>
bool BLookUpFunctions(const NamedFunction_t (&rgFunctions)[N], const char *pszKind, FnLookup fnLookup)
{
    for (const NamedFunction_t &fn : rgFunctions) {
        *fn.m_ppfn = fnLookup(fn.m_pszName);
        if (!*fn.m_ppfn) {
            LogMessage("CVAAPIAccelX11: Couldn't find %s function %s\n", pszKind, fn.m_pszName);
            return false;
        }
    }
    return true;
}
}

void SetVAAPIX11FunctionsForTesting(const VAAPIX11Functions_t *pFunctions)
{
    s_bX11FunctionsForTesting = pFunctions != nullptr;
    s_X11FunctionsForTesting = pFunctions ? *pFunctions : VAAPIX11Functions_t();
}

CVAAPIAccelX11::CVAAPIAccelX11(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                               AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat)
    : CAVCodecAccel(pSettings, pRestarts, pCodecContext, ePixelFormat)
{
}

CVAAPIAccelX11::~CVAAPIAccelX11() { Shutdown(); }

void CVAAPIAccelX11::GetDescription(CUtlString &sOut) { sOut.Set("VAAPI X11 hardware decoding"); }

bool CVAAPIAccelX11::BLoadVAAPI()
{
    if (s_bX11FunctionsForTesting) {
        m_VA = s_X11FunctionsForTesting;
        return true;
    }
    if (!LoadLibraryOnce(s_hLibVA, "libva.so.2") || !LoadLibraryOnce(s_hLibVAX11, "libva-x11.so.2"))
        return false;
    const NamedFunction_t rgVAX11[] = {{"vaPutSurface", (void **)&m_VA.m_pfnPutSurface}};
    const NamedFunction_t rgVA[] = {{"vaErrorStr", (void **)&m_VA.m_pfnErrorStr},
                                    {"vaSyncSurface", (void **)&m_VA.m_pfnSyncSurface}};
    return BLookUpFunctions(rgVAX11, "VAX11", [](const char *psz) { return SDL_LoadFunction(s_hLibVAX11, psz); }) &&
           BLookUpFunctions(rgVA, "VAAPI", [](const char *psz) { return SDL_LoadFunction(s_hLibVA, psz); });
}

bool CVAAPIAccelX11::BLoadX11()
{
    if (!LoadLibraryOnce(s_hLibX11, "libX11.so.6"))
        return false;
    const NamedFunction_t rgFunctions[] = {{"XCreatePixmap", (void **)&m_pfnXCreatePixmap},
                                           {"XFree", (void **)&m_pfnXFree},
                                           {"XFreePixmap", (void **)&m_pfnXFreePixmap},
                                           {"XGetWindowAttributes", (void **)&m_pfnXGetWindowAttributes}};
    return BLookUpFunctions(rgFunctions, "X11", [](const char *psz) { return SDL_LoadFunction(s_hLibX11, psz); });
}

bool CVAAPIAccelX11::BLoadGL()
{
    const NamedFunction_t rgFunctions[] = {{"glXQueryExtensionsString", (void **)&m_pfnGLXQueryExtensionsString},
                                           {"glXChooseFBConfig", (void **)&m_pfnGLXChooseFBConfig},
                                           {"glXCreatePixmap", (void **)&m_pfnGLXCreatePixmap},
                                           {"glXDestroyPixmap", (void **)&m_pfnGLXDestroyPixmap},
                                           {"glXBindTexImageEXT", (void **)&m_pfnGLXBindTexImageEXT},
                                           {"glXReleaseTexImageEXT", (void **)&m_pfnGLXReleaseTexImageEXT},
                                           {"glBegin", (void **)&m_pfnGLBegin},
                                           {"glBindTexture", (void **)&m_pfnGLBindTexture},
                                           {"glDeleteTextures", (void **)&m_pfnGLDeleteTextures},
                                           {"glDisable", (void **)&m_pfnGLDisable},
                                           {"glEnable", (void **)&m_pfnGLEnable},
                                           {"glEnd", (void **)&m_pfnGLEnd},
                                           {"glGenTextures", (void **)&m_pfnGLGenTextures},
                                           {"glTexCoord2f", (void **)&m_pfnGLTexCoord2f},
                                           {"glTexParameteri", (void **)&m_pfnGLTexParameteri},
                                           {"glVertex2f", (void **)&m_pfnGLVertex2f}};
    if (!BLookUpFunctions(rgFunctions, "OpenGL", [](const char *psz) { return SDL_GL_GetProcAddress(psz); }))
        return false;
    // Without libEGL the context can only be a GLX one.
    if (!s_hLibEGL)
        s_hLibEGL = SDL_LoadObject("libEGL.so.1");
    if (s_hLibEGL) {
        m_pfnEGLGetCurrentContext = reinterpret_cast<void *(*)()>(dlsym(s_hLibEGL, "eglGetCurrentContext"));
        if (!m_pfnEGLGetCurrentContext)
            LogMessage("CVAAPIAccelX11: Couldn't find OpenGL function %s\n", "eglGetCurrentContext");
    }
    return true;
}

bool CVAAPIAccelX11::BInit()
{
    AssertMsg(g_pWindow, "g_pWindow");
    if (!g_pWindow)
        return false;
    if (!BLoadVAAPI() || !BLoadX11() || !BLoadGL())
        return false;

    // SDL2 gives the X objects through the window-manager info. It has no screen number: the
    // window is on the display's default screen, where SDL's X11 back end creates its windows.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(g_pWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
        m_pXDisplay = info.info.x11.display;
        m_XWindow = info.info.x11.window;
        m_nXScreen = m_pXDisplay ? DefaultScreen(m_pXDisplay) : 0;
    }
    if (!m_pXDisplay || !m_XWindow) {
        LogMessage("CVAAPIAccelX11: Couldn't find X11 display and window\n");
        return false;
    }
    if (m_pfnEGLGetCurrentContext && m_pfnEGLGetCurrentContext()) {
        LogMessage("CVAAPIAccelX11: Using EGL instead of GLX, not currently supported\n");
        return false;
    }
    const char *pszExtensions = m_pfnGLXQueryExtensionsString(m_pXDisplay, m_nXScreen);
    if (!pszExtensions || !strstr(pszExtensions, "GLX_EXT_texture_from_pixmap")) {
        LogMessage("CVAAPIAccelX11: GLX_EXT_texture_from_pixmap not available on current context\n");
        return false;
    }
    if (!SDL_GL_ExtensionSupported("GL_ARB_texture_non_power_of_two")) {
        LogMessage("CVAAPIAccelX11: GL_ARB_texture_non_power_of_two not available on current context\n");
        return false;
    }
    if (!m_pCodecContext)
        return false;

    // libva opens its own connection to the X display of the environment.
    int nResult = CreateVAAPIDevice("x11");
    if (nResult < 0 || !m_pCodecContext->hw_device_ctx) {
        LogDetail("CVAAPIAccelX11: av_hwdevice_ctx_create() failed\n");
        return false;
    }
    AVHWDeviceContext *pDevice = reinterpret_cast<AVHWDeviceContext *>(m_pCodecContext->hw_device_ctx->data);
    m_pVADisplay = static_cast<AVVAAPIDeviceContext *>(pDevice->hwctx)->display;
    return BCreatePixmap();
}

bool CVAAPIAccelX11::BCreatePixmap()
{
    SDL_Renderer *pRenderer = SDL_GetRenderer(g_pWindow);
    m_pRenderer = pRenderer;
    m_unRendererGeneration = g_unRendererGeneration;
    m_pPlaceholder = pRenderer ? SDL_CreateTexture(pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4)
                               : nullptr;
    if (!m_pPlaceholder) {
        LogMessage("CVAAPIAccelX11: Couldn't create texture: %s\n", SDL_GetError());
        return false;
    }

    Window root = RootWindow(m_pXDisplay, m_nXScreen);
    XWindowAttributes attributes = {};
    m_pfnXGetWindowAttributes(m_pXDisplay, root, &attributes);
    if (attributes.depth != 24 && attributes.depth != 32) {
        LogMessage("CVAAPIAccelX11: Root window not 24 or 32-bit depth\n");
        return false;
    }
    const bool bAlpha = attributes.depth == 32;

    int nWidth = m_pCodecContext->coded_width, nHeight = m_pCodecContext->coded_height;
    m_Pixmap = nWidth > 0 && nHeight > 0 ? m_pfnXCreatePixmap(m_pXDisplay, root, (unsigned)nWidth, (unsigned)nHeight,
                                                              (unsigned)attributes.depth)
                                         : 0;
    if (!m_Pixmap) {
        LogMessage("CVAAPIAccelX11: Couldn't create X11 pixmap\n");
        return false;
    }

    const int rgConfigAttributes[] = {GLX_DRAWABLE_TYPE,
                                      GLX_PIXMAP_BIT,
                                      GLX_DOUBLEBUFFER,
                                      True,
                                      GLX_RENDER_TYPE,
                                      GLX_RGBA_BIT,
                                      GLX_X_RENDERABLE,
                                      True,
                                      GLX_Y_INVERTED_EXT,
                                      True,
                                      GLX_RED_SIZE,
                                      8,
                                      GLX_GREEN_SIZE,
                                      8,
                                      GLX_BLUE_SIZE,
                                      8,
                                      GLX_ALPHA_SIZE,
                                      8,
                                      GLX_DEPTH_SIZE,
                                      1,
                                      bAlpha ? GLX_BIND_TO_TEXTURE_RGBA_EXT : GLX_BIND_TO_TEXTURE_RGB_EXT,
                                      True,
                                      None};
    int nConfigs = 0;
    GLXFBConfig *pConfigs = m_pfnGLXChooseFBConfig(m_pXDisplay, m_nXScreen, rgConfigAttributes, &nConfigs);
    if (!pConfigs || nConfigs <= 0) {
        if (pConfigs)
            m_pfnXFree(pConfigs);
        LogMessage("CVAAPIAccelX11: Couldn't find usable GLXFBConfig\n");
        return false;
    }

    const int rgPixmapAttributes[] = {GLX_TEXTURE_TARGET_EXT,
                                      GLX_TEXTURE_2D_EXT,
                                      GLX_MIPMAP_TEXTURE_EXT,
                                      False,
                                      GLX_TEXTURE_FORMAT_EXT,
                                      bAlpha ? GLX_TEXTURE_FORMAT_RGBA_EXT : GLX_TEXTURE_FORMAT_RGB_EXT,
                                      None};
    m_GLXPixmap = m_pfnGLXCreatePixmap(m_pXDisplay, pConfigs[0], m_Pixmap, rgPixmapAttributes);
    m_pfnXFree(pConfigs);
    if (!m_GLXPixmap) {
        LogMessage("CVAAPIAccelX11: Couldn't create GLX pixmap\n");
        return false;
    }

    m_pfnGLGenTextures(1, &m_unTexture);
    m_pfnGLEnable(GL_TEXTURE_2D);
    m_pfnGLBindTexture(GL_TEXTURE_2D, m_unTexture);
    m_pfnGLTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_pfnGLTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_pfnGLDisable(GL_TEXTURE_2D);
    return true;
}

void CVAAPIAccelX11::RenderSurface(void *hSurface, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY,
                                   int nDstW, int nDstH)
{
    if (!m_VA.m_pfnPutSurface || !m_Pixmap || !m_GLXPixmap || !m_pPlaceholder || !BRendererAlive())
        return;
    const int nWidth = m_pCodecContext->coded_width, nHeight = m_pCodecContext->coded_height;
    if (nWidth <= 0 || nHeight <= 0)
        return;
    VASurfaceID unSurface = (VASurfaceID)(uintptr_t)hSurface;

    // The whole coded picture goes into the pixmap; the quad below samples the shown part.
    VAStatus eStatus = m_VA.m_pfnPutSurface(m_pVADisplay, unSurface, m_Pixmap, 0, 0, (unsigned short)nWidth,
                                            (unsigned short)nHeight, 0, 0, (unsigned short)nWidth,
                                            (unsigned short)nHeight, nullptr, 0, 0);
    if (eStatus != VA_STATUS_SUCCESS) {
        LogMessage("CVAAPIAccelX11: vaPutSurface() failed: %s\n",
                   m_VA.m_pfnErrorStr ? m_VA.m_pfnErrorStr(eStatus) : "unknown error");
        if (eStatus == VA_STATUS_ERROR_UNIMPLEMENTED) {
            LogMessage("CVAAPIAccelX11: currently active VAAPI driver does not support Put Surface functionality, "
                       "disabling hardware acceleration.");
            DisableHardwareAcceleration();
        }
        return;
    }

    // The renderer issues its queued drawing and sets its GL state before the direct GL calls.
    SDL_Rect rcOne = {0, 0, 1, 1};
    SDL_RenderCopy(m_pRenderer, m_pPlaceholder, &rcOne, &rcOne);
    SDL_RenderFlush(m_pRenderer);

    m_pfnGLEnable(GL_TEXTURE_2D);
    m_pfnGLBindTexture(GL_TEXTURE_2D, m_unTexture);
    m_pfnGLXBindTexImageEXT(m_pXDisplay, m_GLXPixmap, GLX_FRONT_LEFT_EXT, nullptr);

    const float flLeft = (float)nSrcX / (float)nWidth;
    const float flRight = (float)(nSrcX + nSrcW) / (float)nWidth;
    const float flTop = (float)nSrcY / (float)nHeight;
    const float flBottom = (float)(nSrcY + nSrcH) / (float)nHeight;
    m_pfnGLBegin(GL_TRIANGLE_STRIP);
    m_pfnGLTexCoord2f(flRight, flTop);
    m_pfnGLVertex2f((float)(nDstX + nDstW), (float)nDstY);
    m_pfnGLTexCoord2f(flRight, flBottom);
    m_pfnGLVertex2f((float)(nDstX + nDstW), (float)(nDstY + nDstH));
    m_pfnGLTexCoord2f(flLeft, flTop);
    m_pfnGLVertex2f((float)nDstX, (float)nDstY);
    m_pfnGLTexCoord2f(flLeft, flBottom);
    m_pfnGLVertex2f((float)nDstX, (float)(nDstY + nDstH));
    m_pfnGLEnd();

    m_pfnGLXReleaseTexImageEXT(m_pXDisplay, m_GLXPixmap, GLX_FRONT_LEFT_EXT);
    m_pfnGLBindTexture(GL_TEXTURE_2D, 0);
    m_pfnGLDisable(GL_TEXTURE_2D);
}

bool CVAAPIAccelX11::BRendererAlive() const
{
    return m_pRenderer && g_pWindow && SDL_GetRenderer(g_pWindow) == m_pRenderer &&
           m_unRendererGeneration == g_unRendererGeneration;
}

void CVAAPIAccelX11::ReleasePixmap()
{
    // The texture and the placeholder went with their renderer (and its GL context) if that has gone.
    const bool bRendererAlive = BRendererAlive();
    if (m_unTexture && m_pfnGLDeleteTextures && bRendererAlive)
        m_pfnGLDeleteTextures(1, &m_unTexture);
    m_unTexture = 0;
    if (m_GLXPixmap && m_pfnGLXDestroyPixmap)
        m_pfnGLXDestroyPixmap(m_pXDisplay, m_GLXPixmap);
    m_GLXPixmap = 0;
    if (m_Pixmap && m_pfnXFreePixmap)
        m_pfnXFreePixmap(m_pXDisplay, m_Pixmap);
    m_Pixmap = 0;
    if (m_pPlaceholder && bRendererAlive)
        SDL_DestroyTexture(m_pPlaceholder);
    m_pPlaceholder = nullptr;
    m_pRenderer = nullptr;
}

void CVAAPIAccelX11::Shutdown()
{
    ReleasePixmap();
    m_pVADisplay = nullptr;
}
