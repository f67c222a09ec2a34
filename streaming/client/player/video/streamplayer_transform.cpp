// The player core's face of the picture's place in the output: the transform part
// (video/streamplayervideotransform.h) does the arithmetic; the core gives it the window's,
// output's and capture's sizes and the tracked cursor, asks the host for high-resolution capture
// when the shown zoom crosses 2, and draws the magnifier. The input part reaches it through
// IStreamPlayerVideoTransform: window points mapped into the picture and back, the window and
// capture sizes, the pinch's live zoom about its anchor, and following the cursor.
#include <algorithm>
#include <cmath>

#include "kbase/dbg.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"

void CStreamPlayer::OnOutputResized()
{
    if (m_Transform.GetVideoWidth() <= 0 || m_Transform.GetVideoHeight() <= 0 || !m_Window.GetWindow() || !m_Window.GetRenderer())
        return;
    int nWindowWidth = 0, nWindowHeight = 0, nOutputWidth = 0, nOutputHeight = 0;
    SDL_GetWindowSize(m_Window.GetWindow(), &nWindowWidth, &nWindowHeight);
    SDL_GetRendererOutputSize(m_Window.GetRenderer(), &nOutputWidth, &nOutputHeight);
    // The renderer on the DRM overlay surface is not the screen: the video fits the window.
    if (m_Window.GetDRMSurface()) {
        nOutputWidth = nWindowWidth;
        nOutputHeight = nWindowHeight;
    }
    FitVideoToOutput(m_Transform.GetVideoWidth(), m_Transform.GetVideoHeight(), nOutputWidth, nOutputHeight, nWindowWidth, nWindowHeight);
    OnOverlayOutputResized();
}

void CStreamPlayer::FitVideoToOutput(int nVideoWidth, int nVideoHeight, int nOutputWidth, int nOutputHeight,
                                     int nWindowWidth, int nWindowHeight)
{
    if (nVideoWidth <= 0 || nVideoHeight <= 0)
        return;
    m_Transform.SetVideoSize(nVideoWidth, nVideoHeight);
    LogMessage("Video size: %dx%d, output size: %dx%d, overlay size: %dx%d\n", nVideoWidth, nVideoHeight, nOutputWidth,
               nOutputHeight, nOutputWidth, nOutputHeight);
    m_Transform.Fit(nOutputWidth, nOutputHeight, nWindowWidth, nWindowHeight, m_flDisplayScale);
    UpdateHighResCapture();
    // The performance overlay is drawn across the bottom at 256 rows per 720.
    int nOverlayHeight = (nOutputHeight * 256) / 720;
    SDL_Rect rectPerfOverlay{0, nOutputHeight - nOverlayHeight, nOutputWidth, nOverlayHeight};
    if (m_Window.GetDRMSurface())
        rectPerfOverlay = SDL_Rect{0, 0, m_Window.GetDRMSurface()->w, m_Window.GetDRMSurface()->h};
    m_PerfOverlay.SetRect(rectPerfOverlay);
}

void CStreamPlayer::SetZoom(float flZoom, float flCenterX, float flCenterY)
{
    m_Transform.SetZoom(flZoom, flCenterX, flCenterY);
    UpdateHighResCapture();
}

void CStreamPlayer::ResetView()
{
    m_Input.EndPinch();
    ResetZoom();
}

void CStreamPlayer::CommitPinchZoom()
{
    m_Transform.CommitPinchZoom();
    UpdateHighResCapture();
}

void CStreamPlayer::BeginPinchZoom(float flStartMidX, float flStartMidY)
{
    m_Transform.BeginPinchZoom(flStartMidX, flStartMidY);
}

void CStreamPlayer::UpdatePinchZoom(float flRatio, float flMidX, float flMidY)
{
    m_Transform.UpdatePinchZoom(flRatio, flMidX, flMidY);
}

void CStreamPlayer::UpdateHighResCapture()
{
    bool bWanted = m_Transform.GetEffectiveZoom() >= 2.0f;
    if (bWanted == m_bHighResCapture)
        return;
    if (m_pPresentationHost->BClientStreaming())
        m_pPresentationHost->SendHighResCaptureToHost(bWanted);
    m_bHighResCapture = bWanted;
}

void CStreamPlayer::SetMagnification(bool bOn)
{
    if (m_ulAppID != 0)
        m_mapMagnifierByApp.Insert(m_ulAppID, bOn);
    if (bOn == m_Transform.BMagnifierOn())
        return;
    m_Transform.SetMagnifierOn(bOn);
    ResetView();
    if (bOn)
        UpdateMagnifierRects();
}

void CStreamPlayer::UpdateMagnifierRects()
{
    float flCursorU = 0, flCursorV = 0;
    m_Input.GetCursorNormalized(&flCursorU, &flCursorV);
    m_Transform.UpdateMagnifierRects(flCursorU, flCursorV);
}

void CStreamPlayer::DrawMagnifier(IVideoFrame *pFrame)
{
    if (!m_Transform.BMagnifierOn() || !m_Window.GetRenderer())
        return;
    UpdateMagnifierRects();
    const SDL_FRect rectSource = m_Transform.GetMagnifierSourceRect(), rectDest = m_Transform.GetMagnifierInsetRect();
    if (pFrame && pFrame->m_eFormat == k_EVideoFormatYV12 && m_Window.GetVideoTexture()) {
        SDL_Rect src{(int)rectSource.x, (int)rectSource.y, (int)rectSource.w,
                     (int)rectSource.h};
        SDL_RenderCopyF(m_Window.GetRenderer(), m_Window.GetVideoTexture(), &src, &rectDest);
    }
    SDL_SetRenderDrawBlendMode(m_Window.GetRenderer(), SDL_BLENDMODE_BLEND);
    for (int n = 8; n >= 1; --n) {
        float d = (float)(9 - n);
        SDL_FRect rect{rectDest.x - d, rectDest.y - d, rectDest.w + 2 * d,
                       rectDest.h + 2 * d};
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 128, 128, 128, (uint8)roundf((float)n * 255.0f / 8.0f));
        SDL_RenderDrawRectF(m_Window.GetRenderer(), &rect);
    }
    SDL_SetRenderDrawBlendMode(m_Window.GetRenderer(), SDL_BLENDMODE_NONE);
}

void CStreamPlayer::FollowCursor()
{
    int nCursorX = 0, nCursorY = 0;
    m_Input.GetTrackedCursor(&nCursorX, &nCursorY);
    m_Transform.FollowCursor(nCursorX, nCursorY, m_nCaptureWidth, m_nCaptureHeight);
}
