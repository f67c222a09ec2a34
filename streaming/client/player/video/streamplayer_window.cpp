// The core's side of the window: the video resources made (or remade) for a format, size or
// display through the window part (video/streamplayerwindow.h), the host's capture size, the
// window and display events, and the settings the window part changes, which go through the
// session client.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/sdl_compat.h"

const CStreamingClientConfig &CStreamPlayer::GetWindowSettings() const
{
    return m_pClient->GetClientConfig();
}

void CStreamPlayer::SaveWindowSettings(const CStreamingClientConfig &config)
{
    m_pClient->SetStreamingClientConfig(config, false);
}

void CStreamPlayer::OnNoRenderer()
{
    ShowError(8);
}

bool CStreamPlayer::InitVideo()
{
    int nPixelW = 0, nPixelH = 0;
    m_Window.ChooseInitialSize(&nPixelW, &nPixelH);
    if (!CreateVideoResources(m_Window.GetDisplayIndex(), k_EVideoFormatNone, nPixelW, nPixelH)) {
        LogMessage("Player failed to start video stream: width=%d, height=%d\n", nPixelW, nPixelH);
        return false;
    }
    return true;
}

void CStreamPlayer::ReleaseVideoTextures()
{
    // The picture held for redraws belongs to the old resources.
    if (m_pPreviousVideo) {
        m_pPreviousVideo->Release();
        m_pPreviousVideo = nullptr;
    }
    m_Window.DestroyTextures();
}

bool CStreamPlayer::BEnsureVideoWindow(int nDisplay, int nWidth, int nHeight)
{
    if (m_Window.GetWindow() && nDisplay != m_Window.GetVideoDisplay()) {
        m_pClient->RequestVideoDecoderRestart(false);
        DestroyWindowAndRenderer();
        m_Window.ForgetWindowAspect();
    }
    if (m_Window.GetWindow())
        return true;
    return m_Window.BOpenWindow(nDisplay, nWidth, nHeight, m_sTitle);
}

bool CStreamPlayer::CreateVideoResources(int nDisplay, EVideoFormat eFormat, int nWidth, int nHeight)
{
    ReleaseVideoTextures();
    if (!BEnsureVideoWindow(nDisplay, nWidth, nHeight))
        return false;
    m_Window.FitWindowToVideoAspect(nWidth, nHeight);
    if (!m_Window.BEnsureRenderer())
        return false;
    if (!m_Window.GetDRMSurface())
        m_Window.ClearRenderers();
    AttachOverlayRenderer();
    m_Window.CreateVideoTexture(eFormat, nWidth, nHeight);

    m_Window.SetVideoResources(nDisplay, eFormat);
    m_Transform.SetVideoSize(nWidth, nHeight);
    UpdateCaptureSize(nWidth, nHeight, false);
    ResetZoom();
    OnOutputResized();
    if (!m_PerfOverlay.BHasStatusIconTextures())
        m_PerfOverlay.CreateStatusIconTextures();
    m_Window.CreateOverlayTexture(nWidth, nHeight);
    return true;
}

void CStreamPlayer::UpdateCaptureSize(int nWidth, int nHeight, bool bFromHost)
{
    if (m_bCaptureSizeFromHost && !bFromHost)
        return;
    m_bCaptureSizeFromHost = bFromHost;
    m_nCaptureWidth = m_nAdjustedCaptureWidth = nWidth;
    m_nCaptureHeight = m_nAdjustedCaptureHeight = nHeight;
    int ww = 0, wh = 0;
    if (m_Window.GetWindow())
        SDL_GetWindowSize(m_Window.GetWindow(), &ww, &wh);
    if (ww > 0 && wh > 0 && nWidth > 0 && nHeight > 0) {
        float r = (float)ww / (float)wh;
        if ((float)nWidth / (float)nHeight > r)
            m_nAdjustedCaptureHeight = (int)((float)nWidth / r);
        else
            m_nAdjustedCaptureWidth = (int)((float)nHeight * r);
    }
    if (!m_bRemoteCursorSet) {
        m_Input.SetTrackedCursor(nWidth / 2, nHeight / 2);
    }
}

bool CStreamPlayer::HandleWindowEvent(SDL_Event *pEvent)
{
    if (pEvent->type == SDL_RENDER_TARGETS_RESET) {
        m_bNeedRedraw = true;
        return true;
    }
    if (pEvent->type == SDL_DISPLAYEVENT) {
        unsigned nDisplay = pEvent->display.display;
        switch (pEvent->display.event) {
        case SDL_DISPLAYEVENT_CONNECTED:
            LogMessage("Display %u connected\n", nDisplay);
            if (m_Transform.GetVideoWidth() > 0 && m_Transform.GetVideoHeight() > 0)
                CreateVideoResources((int)nDisplay, m_Window.GetVideoFormat(), m_Transform.GetVideoWidth(), m_Transform.GetVideoHeight());
            return true;
        case SDL_DISPLAYEVENT_DISCONNECTED:
            LogMessage("Display %u disconnected\n", nDisplay);
            if (m_Transform.GetVideoWidth() > 0 && m_Transform.GetVideoHeight() > 0)
                CreateVideoResources(0, m_Window.GetVideoFormat(), m_Transform.GetVideoWidth(), m_Transform.GetVideoHeight());
            return true;
        case SDL_DISPLAYEVENT_ORIENTATION:
            LogMessage("Display %u changed orientation to %d\n", nDisplay, (int)pEvent->display.data1);
            return true;
        default:
            return true;
        }
    }
    // SDL2 has no event for a change of a window's pixel density or of a display's scale: a move
    // to another display and a change of size stand for them (sdl_compat.h).
    const int nScaleDisplay = KlSdlWindowEventScaleChangedDisplay(pEvent->window);
    if (nScaleDisplay >= 0)
        LogMessage("Display %u scale changed\n", (unsigned)nScaleDisplay);
    if (KlSdlWindowEventMayChangePixelDensity(pEvent->window))
        m_Window.OnWindowDensityMayHaveChanged();
    switch (pEvent->window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL2's closest match to a change of the output's pixel size.
        OnOutputResized();
        m_bNeedRedraw = true;
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
        m_bNeedRedraw = true;
        return true;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        // The mouse focus is kept; the event is not consumed, so the caller passes it on.
        m_Window.OnWindowStateEvent(pEvent->window);
        return false;
    default:
        // Moved, resized, minimised, restored and focus: the window part's own state.
        m_Window.OnWindowStateEvent(pEvent->window);
        return true;
    }
}
