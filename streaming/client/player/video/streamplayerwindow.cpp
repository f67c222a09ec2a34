// The window part: the one SDL window and its renderer, made to fit the video and the desktop, the
// desktop mode and refresh rate reported to the host, the window's own state events, full screen,
// the one-to-one size, and the DRM/KMS display's overlay surface and commits.
#include "streaming/client/player/video/streamplayerwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kbase/dbg.h"
#include "kbase/sysinfo.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/decode/accel/eglframes.h"
#include "streaming/client/decode/accel/vaapiaccelx11.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/overlay/overlayimages.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/client/player/video/drmdisplaywrappers.h"
#include "streaming/sdl_compat.h"

namespace {

// Side of the program's own window icon (its SVG artwork rasterised), in pixels.
constexpr int k_nProgramIconSide = 64;

// Gives a new window the program's icon, the one the desktop entry names, until the host sends
// one of its own. Without the artwork or a rasteriser the window keeps the desktop's default.
void SetProgramIcon(SDL_Window *pWindow)
{
    const void *pData = nullptr;
    uint64 cubData = 0;
    if (!FindPlayerUIAsset("icons/kelvolink", &pData, &cubData))
        return;
    CSVGRasterizer rasterizer;
    SDL_Surface *pSurface = rasterizer.CreateSurface(pData, (uint32)cubData, k_nProgramIconSide, k_nProgramIconSide);
    if (!pSurface)
        return;
    SDL_SetWindowIcon(pWindow, pSurface);
    SDL_FreeSurface(pSurface);
}

// The overlay surface is this size whatever the mode; the plane hardware scales it.
constexpr int k_nDRMSurfaceWidth = 1280;
constexpr int k_nDRMSurfaceHeight = 256;

bool BHintTrue(const char *pszHint)
{
    return SDL_GetHintBoolean(pszHint, SDL_FALSE) == SDL_TRUE;
}

const char *CurrentVideoDriver()
{
    const char *psz = SDL_GetCurrentVideoDriver();
    return psz ? psz : "";
}

// SDL's window-less drivers have no GL: there the software renderer draws.
bool BHeadlessVideoDriver()
{
    return strcmp(CurrentVideoDriver(), "dummy") == 0 || strcmp(CurrentVideoDriver(), "offscreen") == 0;
}

int FindRenderDriver(const char *pszName)
{
    int n = SDL_GetNumRenderDrivers();
    for (int i = 0; i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && strcmp(info.name, pszName) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool CStreamPlayerWindow::BWindowModeChangeAvailable()
{
    return strcmp(CurrentVideoDriver(), "kmsdrm") != 0 && !BIsRunningUnderPaneo();
}

EStreamColorspace CStreamPlayerWindow::GetNV12Colorspace()
{
    if (!BIsRunningUnderPaneo())
        return k_EStreamColorspace_BT601;
    const char *pszValue = getenv("PANEO_NV12_COLORSPACE");
    if (pszValue && *pszValue) {
        EStreamColorspace e;
        if (EStreamColorspace_Parse(pszValue, &e))
            return e;
        LogMessage("Couldn't parse colorspace %s\n", pszValue);
    }
    return k_EStreamColorspace_BT709_Full;
}

void CStreamPlayerWindow::ClampDisplayIndex()
{
    int nDisplays = SDL_GetNumVideoDisplays();
    if (m_nDisplayIndex <= 0 || m_nDisplayIndex >= nDisplays)
        m_nDisplayIndex = 0;
}

void CStreamPlayerWindow::ChooseInitialSize(int *pnPixelWidth, int *pnPixelHeight)
{
    CStreamingClientConfig config = m_pRoutes->GetWindowSettings();
    UpdateDisplayMode();
    int nDesktopW = (int)(m_DesktopMode.w * m_flDesktopDensity), nDesktopH = (int)(m_DesktopMode.h * m_flDesktopDensity);
    if (!config.has_window_width() || !config.has_window_height()) {
        config = m_pRoutes->GetWindowSettings();
        bool bLarge = nDesktopW > 3839 && nDesktopH > 2159;
        config.set_window_width(bLarge ? 1920 : 1280);
        config.set_window_height(bLarge ? 1080 : 720);
        m_pRoutes->SaveWindowSettings(config);
    }
    config = m_pRoutes->GetWindowSettings();
    int nWidth = config.window_width(), nHeight = config.window_height();
    if (BWindowModeChangeAvailable()) {
        m_bFullscreen = config.has_windowed() && !config.windowed();
    } else {
        m_bFullscreen = true;
        nWidth = m_DesktopMode.w;
        nHeight = m_DesktopMode.h;
        config.set_windowed(false);
        config.set_window_width(nWidth);
        config.set_window_height(nHeight);
        m_pRoutes->SaveWindowSettings(config);
    }
    *pnPixelWidth = (int)roundf((float)nWidth * m_flDesktopDensity);
    *pnPixelHeight = (int)roundf((float)nHeight * m_flDesktopDensity);
}

SDL_Window *CStreamPlayerWindow::CreateSDLWindow(int nDisplay, int nWidth, int nHeight, const std::string &sTitle)
{
    ApplyDRMWindowAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, m_bPresentsDirectly ? 5 : 0);
    uint32 unFlags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!BHeadlessVideoDriver())
        unFlags |= SDL_WINDOW_OPENGL;
    if (m_bFullscreen || strcmp(CurrentVideoDriver(), "kmsdrm") == 0)
        unFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const char *pszTitle = sTitle.empty() ? "Streaming Client" : sTitle.c_str();

    CStreamingClientConfig config = m_pRoutes->GetWindowSettings();
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(nDisplay), y = SDL_WINDOWPOS_CENTERED_DISPLAY(nDisplay);
    if (config.has_window_position_x() && config.has_window_position_y()) {
        SDL_Rect rect{config.window_position_x(), config.window_position_y(), nWidth, nHeight};
        bool bOnDisplay = false;
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n && !bOnDisplay; ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_HasIntersection(&rect, &bounds))
                bOnDisplay = true;
        }
        if (bOnDisplay) {
            x = rect.x;
            y = rect.y;
        } else {
            // Off every display (a monitor that has gone): open centred instead.
            config.clear_window_position_x();
            config.clear_window_position_y();
            m_pRoutes->SaveWindowSettings(config);
        }
    }
    SDL_Window *pWindow = SDL_CreateWindow(pszTitle, x, y, nWidth, nHeight, unFlags);
    if (!pWindow) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        pWindow = SDL_CreateWindow(pszTitle, x, y, nWidth, nHeight, unFlags);
        if (!pWindow) {
            LogMessage("Couldn't create window: %s\n", SDL_GetError());
            return nullptr;
        }
    }
    if (m_pIconSurface)
        SDL_SetWindowIcon(pWindow, m_pIconSurface);
    else
        SetProgramIcon(pWindow);
    SDL_ShowWindow(pWindow);
    return pWindow;
}

void CStreamPlayerWindow::CreateRenderer(const char *pszName)
{
    m_pRenderer = nullptr;
    if (strcmp(pszName, "vulkan") == 0) {
        // There is no Vulkan video context in this build.
        SDL_SetError("testffmpeg not built with Vulkan support");
        LogMessage("Couldn't create a Vulkan video context: %s\n", SDL_GetError());
        return;
    }
    if (m_bLinearOutput && !m_bLinearOutputLogged) {
        // SDL2 renderers have no output colorspace: the request is ignored.
        LogMessage("Linear output colorspace is not available, using sRGB\n");
        m_bLinearOutputLogged = true;
    }
    bool bVSync = m_bVSync && strcmp(CurrentVideoDriver(), "wayland") != 0;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, bVSync ? "1" : "0");
    int nIndex = FindRenderDriver(pszName);
    if (nIndex < 0) {
        SDL_SetError("Couldn't find matching render driver");
    } else {
        m_pRenderer = SDL_CreateRenderer(m_pWindow, nIndex, bVSync ? SDL_RENDERER_PRESENTVSYNC : 0);
    }
    if (m_pRenderer) {
        ++g_unRendererGeneration;
        LogMessage("Created %s renderer on %s\n", pszName, CurrentVideoDriver());
        // The DRM accelerator's textures (dma-buf imports or CPU uploads) belong to this renderer.
        SetEGLFramesRenderer(m_pRenderer);
    }
    else
        LogMessage("Couldn't create %s renderer: %s\n", pszName, SDL_GetError());
}

bool CStreamPlayerWindow::BOpenWindow(int nDisplay, int nWidth, int nHeight, const std::string &sTitle)
{
    int nWindowW = std::min((int)ceilf((float)nWidth / m_flDesktopDensity), m_DesktopMode.w > 0 ? m_DesktopMode.w : nWidth);
    int nWindowH = std::min((int)ceilf((float)nHeight / m_flDesktopDensity), m_DesktopMode.h > 0 ? m_DesktopMode.h : nHeight);
    m_pWindow = CreateSDLWindow(nDisplay, nWindowW, nWindowH, sTitle);
    if (!m_pWindow)
        return false;
    g_pWindow = m_pWindow; // the X11 accelerator draws into it
    m_flSeenWindowDensity = GetWindowPixelDensity();
    uint32 unFlags = SDL_GetWindowFlags(m_pWindow);
    m_bMinimized = (unFlags & SDL_WINDOW_MINIMIZED) != 0;
    m_bKeyboardFocus = (unFlags & SDL_WINDOW_INPUT_FOCUS) != 0;
    m_bMouseFocus = (unFlags & SDL_WINDOW_MOUSE_FOCUS) != 0;
    if (m_bFullscreen && SDL_GetNumVideoDisplays() > 1)
        SDL_SetWindowGrab(m_pWindow, SDL_TRUE);
    return true;
}

void CStreamPlayerWindow::FitWindowToVideoAspect(int nWidth, int nHeight)
{
    // A video of another shape: keep the window's height, give it the video's aspect and keep
    // it centred where it was. (SDL2 cannot lock the aspect ratio.)
    if (nWidth <= 0 || nHeight <= 0)
        return;
    float flAspect = (float)nWidth / (float)nHeight;
    if (fabsf(flAspect - m_flWindowAspect) < 0.02f)
        return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(m_pWindow, &w, &h);
    SDL_GetWindowPosition(m_pWindow, &x, &y);
    int nNewWidth = (int)ceilf((float)h * flAspect);
    if (nNewWidth != w) {
        SDL_SetWindowPosition(m_pWindow, x + w / 2 - nNewWidth / 2, y);
        SDL_SetWindowSize(m_pWindow, nNewWidth, h);
    }
    m_flWindowAspect = flAspect;
}

bool CStreamPlayerWindow::BEnsureRenderer()
{
    if (!m_pRenderer && m_pDRMSurface) {
        m_pRenderer = CreateDRMSurfaceRenderer();
        if (!m_pRenderer) {
            m_pRoutes->OnNoRenderer();
            return false;
        }
    }
    if (m_pRenderer)
        return true;
    std::vector<std::string> vecNames;
    if (!m_sRendererName.empty())
        vecNames.push_back(m_sRendererName);
    // SDL's own render-driver setting (SDL_RENDER_DRIVER), when given, is tried first: it
    // lets the software renderer be measured beside the GL one.
    const char *pszDriverHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (pszDriverHint && *pszDriverHint && m_sRendererName.empty())
        vecNames.push_back(pszDriverHint);
    if (BHintTrue(SDL_HINT_VIDEO_X11_FORCE_EGL))
        vecNames.push_back("opengles2");
    vecNames.push_back("opengl");
    if (BHeadlessVideoDriver())
        vecNames.push_back("software");
    for (const std::string &sName : vecNames) {
        CreateRenderer(sName.c_str());
        if (m_pRenderer)
            break;
    }
    if (!m_pRenderer) {
        m_pRoutes->OnNoRenderer();
        return false;
    }
    return true;
}

void CStreamPlayerWindow::CreateVideoTexture(EVideoFormat eFormat, int nWidth, int nHeight)
{
    if (eFormat != k_EVideoFormatYV12)
        return;
    // SDL2 picks the YUV matrix process-wide.
    switch (GetNV12Colorspace()) {
    case k_EStreamColorspace_BT709:
    case k_EStreamColorspace_BT709_Full:
        SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT709);
        break;
    default:
        SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT601);
        break;
    }
    // Static: pictures arrive by SDL_UpdateYUVTexture, so SDL keeps no staging copy of a frame.
    m_pVideoTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STATIC, nWidth, nHeight);
    if (!m_pVideoTexture)
        LogMessage("Couldn't create %dx%d video texture: %s\n", nWidth, nHeight, SDL_GetError());
}

void CStreamPlayerWindow::CreateOverlayTexture(int nVideoWidth, int nVideoHeight)
{
    if (nVideoWidth <= 0 || nVideoHeight <= 0 || !m_pRenderer)
        return;
    if (m_pOverlayTexture)
        SDL_DestroyTexture(m_pOverlayTexture);
    m_pOverlayTexture = nullptr;
    // On the DRM overlay surface the performance overlay draws straight into the surface.
    if (m_pDRMSurface)
        return;
    m_pOverlayTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1280, 256);
    if (m_pOverlayTexture)
        SDL_SetTextureBlendMode(m_pOverlayTexture, SDL_BLENDMODE_BLEND);
}

void CStreamPlayerWindow::EnsureOverlayTexture(int nVideoWidth, int nVideoHeight)
{
    if (!m_pOverlayTexture && !m_pDRMSurface)
        CreateOverlayTexture(nVideoWidth, nVideoHeight);
}

void CStreamPlayerWindow::ClearRenderers()
{
    if (!m_pRenderer)
        return;
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 0);
    SDL_RenderClear(m_pRenderer);
}

void CStreamPlayerWindow::DestroyTextures()
{
    if (m_pVideoTexture)
        SDL_DestroyTexture(m_pVideoTexture);
    m_pVideoTexture = nullptr;
    if (m_pOverlayTexture)
        SDL_DestroyTexture(m_pOverlayTexture);
    m_pOverlayTexture = nullptr;
}

void CStreamPlayerWindow::DestroyRendererAndWindow()
{
    if (m_pRenderer && GetEGLFramesRenderer() == m_pRenderer)
        SetEGLFramesRenderer(nullptr);
    if (m_pRenderer)
        SDL_DestroyRenderer(m_pRenderer);
    m_pRenderer = nullptr;
    if (m_pWindow) {
        SDL_HideWindow(m_pWindow);
        SDL_DestroyWindow(m_pWindow);
    }
    m_pWindow = nullptr;
    g_pWindow = nullptr;
}

void CStreamPlayerWindow::SetIcon(SDL_Surface *pSurface)
{
    if (m_pIconSurface)
        SDL_FreeSurface(m_pIconSurface);
    m_pIconSurface = pSurface;
    if (m_pWindow && m_pIconSurface)
        SDL_SetWindowIcon(m_pWindow, m_pIconSurface);
}

void CStreamPlayerWindow::FreeIcon()
{
    if (m_pIconSurface)
        SDL_FreeSurface(m_pIconSurface);
    m_pIconSurface = nullptr;
}

void CStreamPlayerWindow::SetTitle(const std::string &sTitle)
{
    if (!m_pWindow)
        return;
    std::string sWindowTitle = sTitle + " [Streaming]";
    SDL_SetWindowTitle(m_pWindow, sWindowTitle.c_str());
}

void CStreamPlayerWindow::UpdateDisplayMode()
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(m_nDisplayIndex, &mode) == 0)
        m_DesktopMode = mode;
    // SDL2 gives whole hertz; no rate counts as 60.
    double flRefresh = m_DesktopMode.refresh_rate > 0 ? (double)m_DesktopMode.refresh_rate : 60.0;
    LogMessage("Desktop mode: %dx%d@%gx %gHz\n", m_DesktopMode.w, m_DesktopMode.h, (double)m_flDesktopDensity, flRefresh);
    // 0.1 Hz under the desktop's rate, in hundredths (rounded: 60 Hz is 5990/100 exactly).
    double flEffective = flRefresh - 0.1;
    m_unEffectiveRefreshNumerator = (uint32)floor(flEffective * 100.0 + 1e-6);
    m_unEffectiveRefreshDenominator = 100;
    LogMessage("Effective refresh rate: %.2f\n", flEffective);

    uint32 unWidth = (uint32)(m_DesktopMode.w * m_flDesktopDensity), unHeight = (uint32)(m_DesktopMode.h * m_flDesktopDensity);
    const CStreamingClientConfig &current = m_pRoutes->GetWindowSettings();
    if (current.has_display_limit() && current.display_limit().has_mode()) {
        const CStreamVideoMode &m = current.display_limit().mode();
        if (m.has_width() && m.width() == unWidth && m.has_height() && m.height() == unHeight &&
            m.has_refresh_rate_numerator() && m.refresh_rate_numerator() == m_unEffectiveRefreshNumerator &&
            m.has_refresh_rate_denominator() && m.refresh_rate_denominator() == m_unEffectiveRefreshDenominator)
            return;
    }
    CStreamingClientConfig config = current;
    CStreamVideoMode *pMode = config.mutable_display_limit()->mutable_mode();
    pMode->set_width(unWidth);
    pMode->set_height(unHeight);
    pMode->set_refresh_rate_numerator(m_unEffectiveRefreshNumerator);
    pMode->set_refresh_rate_denominator(m_unEffectiveRefreshDenominator);
    m_pRoutes->SaveWindowSettings(config);
}

void CStreamPlayerWindow::OnWindowMoved()
{
    if (m_bFullscreen || !m_pWindow)
        return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_pWindow, &x, &y);
    const CStreamingClientConfig &current = m_pRoutes->GetWindowSettings();
    if (current.has_window_position_x() && current.window_position_x() == x && current.has_window_position_y() &&
        current.window_position_y() == y)
        return;
    CStreamingClientConfig config = current;
    config.set_window_position_x(x);
    config.set_window_position_y(y);
    m_pRoutes->SaveWindowSettings(config);
}

void CStreamPlayerWindow::OnWindowResized()
{
    if (m_bFullscreen || !m_pWindow)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_pWindow, &w, &h);
    const CStreamingClientConfig &current = m_pRoutes->GetWindowSettings();
    if (current.window_width() == w && current.window_height() == h)
        return;
    CStreamingClientConfig config = current;
    config.set_window_width(w);
    config.set_window_height(h);
    m_pRoutes->SaveWindowSettings(config);
}

namespace {
// What tests stand in for SDL's answer (0: SDL's own).
float s_flWindowPixelDensityForTesting = 0.0f;
} // namespace

void CStreamPlayerWindow::SetWindowPixelDensityForTesting(float flDensity)
{
    s_flWindowPixelDensityForTesting = flDensity;
}

float CStreamPlayerWindow::GetWindowPixelDensity() const
{
    if (!m_pWindow)
        return 1.0f;
    return s_flWindowPixelDensityForTesting > 0.0f ? s_flWindowPixelDensityForTesting
                                                   : KlSdlGetWindowPixelDensity(m_pWindow);
}

void CStreamPlayerWindow::OnWindowDensityMayHaveChanged()
{
    if (!m_pWindow)
        return;
    const float flDensity = GetWindowPixelDensity();
    if (flDensity == m_flSeenWindowDensity)
        return;
    m_flSeenWindowDensity = flDensity;
    OnWindowDisplayScaleChanged();
}

void CStreamPlayerWindow::OnWindowDisplayScaleChanged()
{
    if (!m_pWindow)
        return;
    const float flDensity = GetWindowPixelDensity();
    const CStreamingClientConfig &current = m_pRoutes->GetWindowSettings();
    if (current.window_pixel_density() == flDensity)
        return;
    CStreamingClientConfig config = current;
    config.set_window_pixel_density(flDensity);
    m_pRoutes->SaveWindowSettings(config);
}

void CStreamPlayerWindow::OnWindowStateEvent(const SDL_WindowEvent &event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
        OnWindowMoved();
        break;
    case SDL_WINDOWEVENT_RESIZED:
        OnWindowResized();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        m_bMinimized = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        m_bMinimized = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_bKeyboardFocus = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        m_bMouseFocus = event.event == SDL_WINDOWEVENT_ENTER;
        break;
    default:
        break;
    }
}

void CStreamPlayerWindow::ToggleFullscreen()
{
    if (!BWindowModeChangeAvailable() || !m_pWindow)
        return;
    m_bFullscreen = !m_bFullscreen;
    int nDisplays = SDL_GetNumVideoDisplays();
    SDL_RestoreWindow(m_pWindow);
    SDL_SetWindowGrab(m_pWindow, (m_bFullscreen && nDisplays > 1) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowFullscreen(m_pWindow, m_bFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    CStreamingClientConfig config = m_pRoutes->GetWindowSettings();
    config.set_windowed(!m_bFullscreen);
    m_pRoutes->SaveWindowSettings(config);
}

void CStreamPlayerWindow::SetOneToOneWindowSize(int nCaptureWidth, int nCaptureHeight)
{
    if (!m_pWindow)
        return;
    float d = GetWindowPixelDensity();
    int nWidth = (int)roundf((float)nCaptureWidth / d), nHeight = (int)roundf((float)nCaptureHeight / d);
    SDL_SetWindowSize(m_pWindow, nWidth, nHeight);
    CStreamingClientConfig config = m_pRoutes->GetWindowSettings();
    config.set_window_width(nWidth);
    config.set_window_height(nHeight);
    m_pRoutes->SaveWindowSettings(config);
}

void CStreamPlayerWindow::WindowToOverlayCoordinates(int *pnX, int *pnY) const
{
    if (m_pDRMSurface) {
        // The surface spans the desktop's width at the bottom of the screen, scaled alike in
        // both directions.
        const int sw = m_pDRMSurface->w, sh = m_pDRMSurface->h, dw = m_DesktopMode.w, dh = m_DesktopMode.h;
        if (sw <= 0 || sh <= 0 || dw <= 0)
            return;
        const int s = dw * sh / sw;
        *pnX = *pnX * sw / dw;
        if (s > 0)
            *pnY = (*pnY + s - dh) * sh / s;
        return;
    }
    if (!m_pRenderer)
        return;
    float x = 0, y = 0;
    SDL_RenderWindowToLogical(m_pRenderer, *pnX, *pnY, &x, &y);
    *pnX = (int)roundf(x);
    *pnY = (int)roundf(y);
}

// ---- The DRM/KMS display: everything here does nothing while the player draws in a window ----

void CStreamPlayerWindow::InitDRMDisplay()
{
    if (m_pDRMDisplay || !CDRMDisplay::BIsAvailable(false) || BIsRunningUnderPaneo())
        return;
    m_pDRMDisplay = CDRMDisplay::GetInstance();
    CStreamingClientConfig config = m_pRoutes->GetWindowSettings();
    int32 nWidth = (int32)config.desired_resolution_x(), nHeight = (int32)config.desired_resolution_y();
    if (nWidth <= 0 || nHeight <= 0) {
        nWidth = 1920;
        nHeight = 1080;
    }
    float flRefresh = 60.0f;
    if (config.desired_framerate_numerator() != 0 && config.desired_framerate_denominator() != 0)
        flRefresh = (float)config.desired_framerate_numerator() / (float)config.desired_framerate_denominator();
    m_pDRMDisplay->SetMode(nWidth, nHeight, flRefresh);
    // The host sizes the stream for the mode the display took.
    CStreamVideoMode *pMode = config.mutable_display_limit()->mutable_mode();
    pMode->set_width(m_pDRMDisplay->GetWidth());
    pMode->set_height(m_pDRMDisplay->GetHeight());
    m_pRoutes->SaveWindowSettings(config);
    SDL_SetHint("SDL_KMSDRM_REQUIRE_DRM_MASTER", "0");
}

void CStreamPlayerWindow::CreateDRMOverlaySurface()
{
    if (m_pDRMSurface)
        return;
    m_pDRMSurface = DRMDisplay_CreateSurface(k_nDRMSurfaceWidth, k_nDRMSurfaceHeight);
    if (m_pDRMSurface)
        LogMessage("Drawing overlays on the DRM overlay plane (%dx%d)\n", k_nDRMSurfaceWidth, k_nDRMSurfaceHeight);
}

void CStreamPlayerWindow::ApplyDRMWindowAttributes()
{
    if (!CDRMDisplay::BIsAvailable(false))
        return;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

SDL_Renderer *CStreamPlayerWindow::CreateDRMSurfaceRenderer()
{
    SDL_Renderer *pRenderer = SDL_CreateSoftwareRenderer(m_pDRMSurface);
    if (pRenderer)
        LogMessage("Created software renderer on the DRM overlay surface\n");
    else
        LogMessage("Couldn't create software renderer: %s\n", SDL_GetError());
    return pRenderer;
}

void CStreamPlayerWindow::PresentDRMDisplay()
{
    if (m_pDRMSurface)
        DRMDisplay_Present();
}

void CStreamPlayerWindow::DestroyDRMOverlaySurface()
{
    if (m_pDRMSurface)
        DRMDisplay_DestroySurface();
    m_pDRMSurface = nullptr;
    DRMDisplay_Shutdown();
}

void CStreamPlayerWindow::DestroyDRMDisplay()
{
    if (!m_pDRMDisplay)
        return;
    m_pDRMDisplay = nullptr;
    CDRMDisplay::Destroy();
}
