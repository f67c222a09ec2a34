// The player on a DRM/KMS display (a device without a window system): at start-up it takes the
// display and sets a mode near the stream's, draws its overlays with SDL's software renderer into
// a 1280x256 surface on the overlay plane, commits every plane once per rendered frame, and puts
// the host's cursor on the cursor plane. Everything here does nothing while the player draws in
// a window.
#include <SDL.h>

#include "kbase/dbg.h"
#include "kbase/sysinfo.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/video/drmdisplaywrappers.h"
#include "streaming/client/session/streamclient.h"

namespace {
// The overlay surface is this size whatever the mode; the plane hardware scales it.
constexpr int k_nDRMSurfaceWidth = 1280;
constexpr int k_nDRMSurfaceHeight = 256;
} // namespace

void CStreamPlayer::InitDRMDisplay()
{
    if (m_pDRMDisplay || !CDRMDisplay::BIsAvailable(false) || BIsRunningUnderPaneo())
        return;
    m_pDRMDisplay = CDRMDisplay::GetInstance();
    CStreamingClientConfig config = m_pClient->GetClientConfig();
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
    m_pClient->SetStreamingClientConfig(config, false);
    SDL_SetHint("SDL_KMSDRM_REQUIRE_DRM_MASTER", "0");
}

void CStreamPlayer::CreateDRMOverlaySurface()
{
    if (m_pDRMSurface)
        return;
    m_pDRMSurface = DRMDisplay_CreateSurface(k_nDRMSurfaceWidth, k_nDRMSurfaceHeight);
    if (m_pDRMSurface)
        LogMessage("Drawing overlays on the DRM overlay plane (%dx%d)\n", k_nDRMSurfaceWidth, k_nDRMSurfaceHeight);
}

void CStreamPlayer::ApplyDRMWindowAttributes()
{
    if (!CDRMDisplay::BIsAvailable(false))
        return;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

SDL_Renderer *CStreamPlayer::CreateDRMSurfaceRenderer()
{
    SDL_Renderer *pRenderer = SDL_CreateSoftwareRenderer(m_pDRMSurface);
    if (pRenderer)
        LogMessage("Created software renderer on the DRM overlay surface\n");
    else
        LogMessage("Couldn't create software renderer: %s\n", SDL_GetError());
    return pRenderer;
}

void CStreamPlayer::PresentDRMDisplay()
{
    if (m_pDRMSurface)
        DRMDisplay_Present();
}

void CStreamPlayer::DestroyDRMOverlaySurface()
{
    if (m_pDRMSurface)
        DRMDisplay_DestroySurface();
    m_pDRMSurface = nullptr;
    DRMDisplay_Shutdown();
}

void CStreamPlayer::DestroyDRMDisplay()
{
    if (!m_pDRMDisplay)
        return;
    m_pDRMDisplay = nullptr;
    CDRMDisplay::Destroy();
}

void CStreamPlayer::DrawCursor()
{
    if (!m_Input.BCursorOnDRMPlane() || (!m_Input.BHostCursorShown() && !BOverlayDialogOpen()))
        return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    float flU = 0.0f, flV = 0.0f;
    WindowToVideoNormalized(&flU, &flV, (float)x, (float)y);
    // Software-decoded frames are not on the Video plane: the pointer moves over the letterboxed
    // rectangle the player draws them into (display pixels), which the display then uses.
    const SDL_Rect rectVideo = m_Transform.GetVideoRect();
    DRMDisplay_SetCursorArea(rectVideo.x, rectVideo.y, rectVideo.w, rectVideo.h);
    DRMDisplay_SetCursorPosition(flU, flV);
}
