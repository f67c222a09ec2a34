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
    if (m_vecIconTextures.empty())
        CreateStatusIconTextures();
    m_Window.CreateOverlayTexture(nWidth, nHeight);
    return true;
}

void CStreamPlayer::CreateStatusIconTextures()
{
    // Row 0 has no image; rows 1 and 2 are an antenna in an amber and in a red disc, 120x112.
    static const uint8 s_rgColors[3][3] = {{0, 0, 0}, {255, 176, 0}, {224, 48, 48}};
    m_vecIconTextures.assign(3, nullptr);
    for (int nRow = 1; nRow < 3; ++nRow) {
        SDL_Surface *p = SDL_CreateRGBSurfaceWithFormat(0, 120, 112, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!p)
            continue;
        for (int y = 0; y < 112; ++y) {
            uint32 *pRow = (uint32 *)((uint8 *)p->pixels + (size_t)y * p->pitch);
            for (int x = 0; x < 120; ++x) {
                float dx = (float)x - 60.0f, dy = (float)y - 56.0f;
                float r = sqrtf(dx * dx + dy * dy);
                uint32 a = r < 50.0f ? 255u : 0u;
                uint32 rgb = ((uint32)s_rgColors[nRow][0] << 16) | ((uint32)s_rgColors[nRow][1] << 8) | s_rgColors[nRow][2];
                // The antenna: a mast and three arcs above it, in white.
                bool bMast = fabsf(dx) < 3.0f && dy > -10.0f && dy < 34.0f;
                bool bArc = dy < -4.0f && (fabsf(r - 16.0f) < 2.5f || fabsf(r - 28.0f) < 2.5f || fabsf(r - 40.0f) < 2.5f) &&
                            fabsf(dx) < -dy;
                if (a && (bMast || bArc))
                    rgb = 0xffffff;
                pRow[x] = (a << 24) | rgb;
            }
        }
        m_vecIconTextures[nRow] = SDL_CreateTextureFromSurface(m_Window.GetRenderer(), p);
        if (m_vecIconTextures[nRow])
            SDL_SetTextureBlendMode(m_vecIconTextures[nRow], SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(p);
    }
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
