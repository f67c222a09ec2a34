// One presentation pass: the newest due frame from the shared frame queue goes into the
// letterboxed video rectangle (or the previous one again when the stream has stalled), the
// start-up screen stands in until the first frame, and every frame id is accounted once, to the
// session and to the ten-second frame window.
#include <malloc.h>

#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/ui/streamplayerdialogs.h"
#include "streaming/client/session/ivideoaccel.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

void CStreamPlayer::DrawLetterboxBars()
{
    SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 255);
    const SDL_FRect *pBars = m_Transform.GetLetterboxBars();
    for (int i = 0; i < 4; ++i)
        if (pBars[i].w != 0)
            SDL_RenderFillRectF(m_Window.GetRenderer(), &pBars[i]);
}

void CStreamPlayer::DrawVideoFrame(IVideoFrame *pFrame, bool bCurrent)
{
    if (bCurrent)
        m_pClient->SetFrameEvent(k_EStreamingVideoData, pFrame->GetFrameID(), k_EStreamFrameEventUploadBegin,
                                 GetStreamTimestamp());
    const SDL_Rect rectTexture = m_Transform.GetTextureRect(), rectVideo = m_Transform.GetVideoRect();
    if (pFrame->m_eFormat == k_EVideoFormatYV12 && m_Window.GetVideoTexture() && pFrame->GetYPlane()) {
        SDL_UpdateYUVTexture(m_Window.GetVideoTexture(), nullptr, pFrame->GetYPlane(), pFrame->GetYPitch(), pFrame->GetUPlane(),
                             pFrame->GetUPitch(), pFrame->GetVPlane(), pFrame->GetVPitch());
        SDL_FRect src{(float)rectTexture.x, (float)rectTexture.y, (float)rectTexture.w, (float)rectTexture.h};
        SDL_FRect dst{(float)rectVideo.x, (float)rectVideo.y, (float)rectVideo.w, (float)rectVideo.h};
        SDL_Rect srcInt{(int)src.x, (int)src.y, (int)src.w, (int)src.h};
        SDL_RenderCopyF(m_Window.GetRenderer(), m_Window.GetVideoTexture(), &srcInt, &dst);
    } else if (pFrame->m_eFormat == k_EVideoFormatAccel) {
        // The frame's accelerator shows it (on the DRM video plane, for one).
        AssertMsg(pFrame->m_pAccel, "pVideoAccel");
        if (pFrame->m_pAccel)
            pFrame->m_pAccel->RenderFrame(pFrame, rectTexture.x, rectTexture.y, rectTexture.w, rectTexture.h,
                                          rectVideo.x, rectVideo.y, rectVideo.w, rectVideo.h);
    } else if (!m_Window.GetDRMSurface()) {
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(m_Window.GetRenderer());
    }
    if (bCurrent)
        m_pClient->SetFrameEvent(k_EStreamingVideoData, pFrame->GetFrameID(), k_EStreamFrameEventUploadEnd,
                                 GetStreamTimestamp());
}

bool CStreamPlayer::BPickFrameToDraw(bool bVideoEnabled, RenderPass_t *pPass)
{
    if (!bVideoEnabled)
        return true;
    if (m_Input.BTakeFollowCursorPending())
        FollowCursor();
    if (m_Presentation.BStartupScreenActive())
        return true;
    if (BTakeNewestVideoFrame()) {
        IVideoFrame *pFrame = m_pCurrentVideo;
        pPass->m_bTookFrame = true;
        m_Presentation.OnFrameTaken(pFrame->GetTimestamp());
        if ((pFrame->m_eFormat != k_EVideoFormatNone && pFrame->m_eFormat != m_Window.GetVideoFormat()) ||
            pFrame->m_nWidth != m_Transform.GetVideoWidth() || pFrame->m_nHeight != m_Transform.GetVideoHeight()) {
            AssertMsg(pFrame->m_nWidth > 0 && pFrame->m_nHeight > 0, "pFrame->GetWidth() > 0 && pFrame->GetHeight() > 0");
            CreateVideoResources(m_Window.GetVideoDisplay() >= 0 ? m_Window.GetVideoDisplay() : m_Window.GetDisplayIndex(), pFrame->m_eFormat,
                                 pFrame->m_nWidth, pFrame->m_nHeight);
        }
        UpdateOverlaySuppression();
        if (m_Window.BMinimized()) {
            m_pPresentationHost->SleepWhileMinimized();
            pPass->m_bSkipToAccounting = true;
        } else {
            pPass->m_pDraw = pFrame;
        }
        return true;
    }
    bool bStalled = m_Presentation.BStalled(GetStreamTimestamp()) && m_pPreviousVideo;
    if (!bStalled)
        return m_Presentation.BForcedRedraw();
    UpdateOverlaySuppression();
    if (m_Window.BMinimized()) {
        m_pPresentationHost->SleepWhileMinimized();
        pPass->m_bSkipToAccounting = true;
    } else {
        // The stream stalled: the last picture again, so overlays stay live.
        pPass->m_pDraw = m_pPreviousVideo;
    }
    return true;
}

bool CStreamPlayer::BClearWithoutFrame(bool bVideoEnabled, RenderPass_t *pPass)
{
    UpdateOverlaySuppression();
    if (m_Window.BMinimized()) {
        m_pPresentationHost->SleepWhileMinimized();
        pPass->m_bSkipToAccounting = true;
        return true;
    }
    if (m_Presentation.BStartupScreenActive() && bVideoEnabled) {
        // Frames keep coming during the start-up screen: they are finished, not drawn.
        if (BTakeNewestVideoFrame()) {
            pPass->m_bTookFrame = true;
            m_Presentation.OnFrameTaken(m_pCurrentVideo->GetTimestamp());
        } else if (m_Presentation.BStartupWaitsForFrame(GetStreamTimestamp())) {
            return false;
        }
    }
    if (!m_Window.GetDRMSurface()) {
        if (bVideoEnabled)
            DrawLetterboxBars();
        else
            ClearRenderers();
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(m_Window.GetRenderer());
    }
    return true;
}

void CStreamPlayer::DrawOverlaysAndPresent(IVideoFrame *pDraw)
{
    m_Presentation.CountOverlayPass();
    if (m_Presentation.BStartupScreenActive()) {
        RenderStartupScreen();
        RenderControllerOverlay();
    } else {
        // On the DRM surface the statistics go over the overlay UI's copies instead.
        if (!m_PerfOverlay.BOnDRMSurface())
            m_PerfOverlay.Draw();
        DrawMagnifier(pDraw);
        m_PerfOverlay.BeginDRMSurfaceOverlays();
        DrawOverlays();
        m_PerfOverlay.DrawOnDRMSurface();
        DrawCursor();
    }
    m_PerfOverlay.SendPendingSnapshot();
    SDL_RenderPresent(m_Window.GetRenderer());
    m_Window.PresentDRMDisplay();
}

bool CStreamPlayer::BDrawPass(bool bVideoEnabled, RenderPass_t *pPass)
{
    // Whether this pass draws overlays and presents through SDL: always, except in a window with
    // an accelerator that presents its frames itself, where the window is only cleared and
    // presented while an overlay is needed and for one pass after (to take the last one away),
    // so the accelerator's picture is not disturbed otherwise. On the DRM display the commit
    // of the pass carries the video plane too, so it always runs.
    bool bOverlayPass = true;
    IVideoFrame *pDraw = pPass->m_pDraw;
    if (pDraw) {
        m_Window.SetPresentsDirectly(pDraw->m_pAccel && pDraw->m_pAccel->BPresentsDirectly());
        const bool bPresentsDirectly = m_Window.BPresentsDirectly();
        if (bPresentsDirectly && !m_Window.GetDRMSurface())
            bOverlayPass = m_Presentation.BOverlayPassFor(BNeedsOverlayPass());
        // On the DRM overlay surface only overlays are drawn: the video is on its own plane.
        // A directly presenting accelerator shows through the cleared (transparent) window.
        if (!m_Window.GetDRMSurface() && bOverlayPass) {
            if (bVideoEnabled && !bPresentsDirectly)
                DrawLetterboxBars();
            else
                ClearRenderers();
        }
        DrawVideoFrame(pDraw, pDraw == m_pCurrentVideo);
    } else if (!BClearWithoutFrame(bVideoEnabled, pPass)) {
        // Nothing to draw: video off, a forced redraw or the start-up screen.
        return false;
    }
    // A presented frame that carries the input mark of a running latency test ends its wait.
    if (pPass->m_bTookFrame && m_pCurrentVideo && m_Input.GetPendingLatencyMark()) {
        CFrameEventTimes times;
        if (m_pPresentationHost->BGetVideoFrameEventTimes(m_pCurrentVideo->GetFrameID(), &times) && times.m_nInputMark != 0)
            OnFramePresentedWithInputMark(times.m_nInputMark);
    }
    if (!pPass->m_bSkipToAccounting && bOverlayPass)
        DrawOverlaysAndPresent(pDraw);
    if (!pPass->m_bSkipToAccounting)
        m_Presentation.OnPassDrawn(bOverlayPass);
    return true;
}

void CStreamPlayer::AccountCurrentFrame()
{
    if (!m_pCurrentVideo)
        return;
    CFrameEventTimes times;
    bool bRecord = m_pPresentationHost->BGetVideoFrameEventTimes(m_pCurrentVideo->GetFrameID(), &times);
    AdvanceVideoFrame(k_EStreamFrameResultDisplayed);
    if (!bRecord) {
        m_Presentation.AddPresentedFrame(nullptr);
        return;
    }
    // The record as the session completed it.
    CFrameEventTimes completed;
    if (m_pPreviousVideo && m_pPresentationHost->BGetVideoFrameEventTimes(m_pPreviousVideo->GetFrameID(), &completed))
        times = completed;
    m_Presentation.AddPresentedFrame(&times);
    m_PerfOverlay.AddFrameToGraph(times);
}

void CStreamPlayer::AdvanceStartupScreen(bool bVideoEnabled, bool bTookFrame)
{
    if (m_Presentation.BAdvanceStartupScreen(bVideoEnabled, bTookFrame))
        EndStartupScreen();
}

bool CStreamPlayer::RenderFrame()
{
    EnsureOverlayTexture();
    RunDialogs();
    const bool bVideoEnabled = m_pClient->GetClientConfig().enable_video_streaming();
    RenderPass_t pass;
    if (!BPickFrameToDraw(bVideoEnabled, &pass))
        return false;
    if (!pass.m_bSkipToAccounting && m_Window.GetRenderer() && !BDrawPass(bVideoEnabled, &pass))
        return false;
    // Accounting: the current frame (and the ids skipped before it) once each.
    AccountCurrentFrame();
    AdvanceStartupScreen(bVideoEnabled, pass.m_bTookFrame);
    return true;
}

bool CStreamPlayer::BNeedsOverlayPass() const
{
    // The performance overlay is suppressed while the start-up screen shows (which needs the
    // pass anyway).
    if (m_Presentation.BStartupScreenActive())
        return true;
    if (m_PerfOverlay.BShown() || m_PerfOverlay.ComputeStatusIconIndex() > 0)
        return true;
    if (BOverlayDialogOpen() || BHasToast())
        return true;
    if (m_Tray.BTrayOpen())
        return true;
    if (m_pDialogs && m_pDialogs->BHintBannerShowing())
        return true;
    return m_Input.BHostCursorShown() && m_Input.BCursorOnDRMPlane();
}

void CStreamPlayer::AdvanceVideoFrame(EStreamFrameResult eResult)
{
    if (m_pCurrentVideo)
        m_Presentation.AccountFrameID(m_pCurrentVideo->GetFrameID());
    IStreamPlayer::FinishCurrentVideoFrame(eResult);
}

void CStreamPlayer::RenderStartupScreen()
{
    if (!m_Window.GetDRMSurface()) {
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(m_Window.GetRenderer());
    }
    DrawStartupUI();
}

void CStreamPlayer::EndStartupScreen()
{
    if (m_Presentation.BEndStartupScreen())
        LogMessage("Start-up screen closed, input goes to the host\n");
    CloseStartupUI();
    // The start-up screen's images, layouts and text were the last large users of the main
    // thread's heap; its free pages go back to the system rather than stay resident while the
    // stream runs.
    malloc_trim(0);
    if (!m_Window.BFullscreen() && m_Window.GetWindow())
        SDL_RaiseWindow(m_Window.GetWindow());
    UpdateOverlaySuppression();
}

void CStreamPlayer::OnDecoderConfigurationFailed()
{
    CStreamingClientConfig config = m_pClient->GetClientConfig();
    CStreamVideoLimit *pLimit = config.mutable_runtime_limit();
    uint64 ulPixels = (uint64)(uint32)m_Transform.GetVideoWidth() * (uint64)(uint32)m_Transform.GetVideoHeight();
    uint32 unWidth, unHeight;
    if (ulPixels > 2073600) {
        unWidth = 1920;
        unHeight = 1080;
    } else if (ulPixels > 921600) {
        unWidth = 1280;
        unHeight = 720;
    } else {
        LogMessage("Decoder configuration failed, aborting\n");
        StopStreaming();
        return;
    }
    if (pLimit->has_mode() && pLimit->mode().width() == unWidth && pLimit->mode().height() == unHeight)
        return;
    LogMessage("Decoder configuration failed, reducing video resolution to %dx%d\n", (int)unWidth, (int)unHeight);
    pLimit->mutable_mode()->set_width(unWidth);
    pLimit->mutable_mode()->set_height(unHeight);
    m_pClient->SetStreamingClientConfig(config, false);
}
