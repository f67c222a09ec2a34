// CVAAPIAccelX11: gives libavcodec a VA-API device on the X display and shows every decoded
// surface in the player's OpenGL (GLX) renderer: VA-API converts the surface into an X pixmap,
// the pixmap is bound as a GL texture through texture-from-pixmap and drawn as one quad into the
// renderer's own GL context. The CPU never touches the pixels. An EGL context is refused.
#pragma once

#include <cstdint>

#include <va/va.h>

#include "streaming/client/decode/accel/avcodecaccel.h"

// The X and GLX types appear here only by pointer or as XIDs (unsigned long), so that the
// includers of this header do not get Xlib's macros (None, Status, Bool, ...).
struct _XDisplay;
struct __GLXFBConfigRec;

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

// The player's window (set by the player while it has one); the X11 accelerator draws into it.
extern SDL_Window *g_pWindow;
// Counted up by the player each time it makes a renderer for its window (main thread). The X11
// accelerator tells the renderer it set up from a later one by it: a new renderer may be
// allocated at the address of the freed one, so the pointer alone cannot tell them apart.
extern uint32_t g_unRendererGeneration;

// The libva and libva-x11 entry points this accelerator calls.
struct VAAPIX11Functions_t
{
    VAStatus (*m_pfnPutSurface)(VADisplay, VASurfaceID, unsigned long /* Drawable */, short, short, unsigned short, unsigned short, short,
                                short, unsigned short, unsigned short, VARectangle *, unsigned int,
                                unsigned int) = nullptr;
    const char *(*m_pfnErrorStr)(VAStatus) = nullptr;
    VAStatus (*m_pfnSyncSurface)(VADisplay, VASurfaceID) = nullptr; // looked up, never called
};
// Tests hand in their own entry points instead of libva.so.2 and libva-x11.so.2; nullptr
// restores loading.
void SetVAAPIX11FunctionsForTesting(const VAAPIX11Functions_t *pFunctions);

class CVAAPIAccelX11 : public CAVCodecAccel
{
public:
    CVAAPIAccelX11(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                   AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat);
    ~CVAAPIAccelX11() override;

    // The accelerator table's constructor; never null (BInit says whether it works here).
    static CAVCodecAccel *Create(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                                 AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat)
    {
        return new CVAAPIAccelX11(pSettings, pRestarts, pCodecContext, ePixelFormat);
    }

    // As IVideoAccel: false (logged) without libva-x11, Xlib or the GL functions, without an X11
    // window, on an EGL context, or without texture-from-pixmap on the context.
    bool BInit() override;
    void Shutdown() override;
    void GetDescription(CUtlString &sOut) override;
    void RenderSurface(void *hSurface, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY, int nDstW,
                       int nDstH) override;

private:
    // Each loader looks its library up once per process: false (logged) when the library or one of
    // its functions is missing, and the accelerator is unusable.
    bool BLoadVAAPI();
    // As BLoadVAAPI, for Xlib.
    bool BLoadX11();
    // As BLoadVAAPI, for the GL functions of the window's context.
    bool BLoadGL();
    // The placeholder texture, the X pixmap and its GLX pixmap for the coded size. False (logged)
    // when one of them cannot be made; ReleasePixmap frees what was made.
    bool BCreatePixmap();
    void ReleasePixmap();
    // Whether the renderer this accelerator drew with is still the window's (false: it was remade
    // and the accelerator's textures went with the old one).
    bool BRendererAlive() const;

    VAAPIX11Functions_t m_VA;

    // libX11 (the attributes argument is an XWindowAttributes)
    unsigned long (*m_pfnXCreatePixmap)(_XDisplay *, unsigned long, unsigned int, unsigned int, unsigned int) = nullptr;
    int (*m_pfnXFree)(void *) = nullptr;
    int (*m_pfnXFreePixmap)(_XDisplay *, unsigned long) = nullptr;
    int (*m_pfnXGetWindowAttributes)(_XDisplay *, unsigned long, void *) = nullptr;

    // GL and GLX, through SDL_GL_GetProcAddress
    const char *(*m_pfnGLXQueryExtensionsString)(_XDisplay *, int) = nullptr;
    __GLXFBConfigRec **(*m_pfnGLXChooseFBConfig)(_XDisplay *, int, const int *, int *) = nullptr;
    unsigned long (*m_pfnGLXCreatePixmap)(_XDisplay *, __GLXFBConfigRec *, unsigned long, const int *) = nullptr;
    void (*m_pfnGLXDestroyPixmap)(_XDisplay *, unsigned long) = nullptr;
    void (*m_pfnGLXBindTexImageEXT)(_XDisplay *, unsigned long, int, const int *) = nullptr;
    void (*m_pfnGLXReleaseTexImageEXT)(_XDisplay *, unsigned long, int) = nullptr;
    void (*m_pfnGLBegin)(unsigned int) = nullptr;
    void (*m_pfnGLBindTexture)(unsigned int, unsigned int) = nullptr;
    void (*m_pfnGLDeleteTextures)(int, const unsigned int *) = nullptr;
    void (*m_pfnGLDisable)(unsigned int) = nullptr;
    void (*m_pfnGLEnable)(unsigned int) = nullptr;
    void (*m_pfnGLEnd)() = nullptr;
    void (*m_pfnGLGenTextures)(int, unsigned int *) = nullptr;
    void (*m_pfnGLTexCoord2f)(float, float) = nullptr;
    void (*m_pfnGLTexParameteri)(unsigned int, unsigned int, int) = nullptr;
    void (*m_pfnGLVertex2f)(float, float) = nullptr;

    // libEGL, optional: tells an EGL context from a GLX one
    void *(*m_pfnEGLGetCurrentContext)() = nullptr;

    _XDisplay *m_pXDisplay = nullptr;
    int m_nXScreen = 0;
    unsigned long m_XWindow = 0;
    VADisplay m_pVADisplay = nullptr;
    unsigned long m_Pixmap = 0;    // X pixmap at the coded size
    unsigned long m_GLXPixmap = 0; // GLX pixmap over it
    unsigned int m_unTexture = 0;  // GL texture bound to the GLX pixmap while drawing
    SDL_Texture *m_pPlaceholder = nullptr; // 4 x 4, brings the renderer's GL state up to date
    // The renderer the placeholder and the GL texture belong to. A player that has made a new
    // window since has freed both with the old renderer: they are neither drawn nor freed again.
    SDL_Renderer *m_pRenderer = nullptr;
    // g_unRendererGeneration when m_pRenderer was taken.
    uint32_t m_unRendererGeneration = 0;
};
