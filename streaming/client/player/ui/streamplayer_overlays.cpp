// The player's overlays in its window: the overlay renderer over the window's SDL renderer, the
// overlay pass of every drawn frame (toasts now; dialogs and the controller overlay draw in the
// same pass), the start-up screen's images and tip, the hint toasts, and the start-up UI built at
// the end of Init (images, font download, first tip).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlayimages.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "streaming/client/overlay/overlayrenderertarget.h"
#include "streaming/client/overlay/uifont.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/client/servers/appimages.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/sdl_compat.h"
#include "tstdlib/langs.h"

namespace
{
// Hold fractions below this show nothing: a tap is not a hold.
constexpr float k_flHoldToastThreshold = 0.2f;

// The status of the last HTTP status line among the response headers; 0 when there is none.
int HTTPStatus(IWebRequest *pRequest)
{
    int nStatus = 0;
    const CUtlVector<char *> &vecHeaders = pRequest->GetResponseHeaders();
    for (int i = 0; i < vecHeaders.Count(); ++i) {
        const char *psz = vecHeaders[i];
        if (psz && strncmp(psz, "HTTP/", 5) == 0) {
            const char *pszSpace = strchr(psz, ' ');
            if (pszSpace)
                nStatus = atoi(pszSpace + 1);
        }
    }
    return nStatus;
}
} // namespace

bool CStreamPlayer::BAcceptFontDownload(int eState, int nHTTPStatus, const void *pData, uint64 cubData,
                                        const char *pszPath)
{
    if (eState != k_EWebRequestDone || nHTTPStatus != 200 || !pData || cubData == 0 || !pszPath || !*pszPath)
        return false;
    // Written under a temporary name, and only when the bytes open as a font; then renamed, so
    // the family's file is never a partial or foreign body.
    std::string sTemp = std::string(pszPath) + ".download";
    CUIFont temp;
    temp.m_strLocalPath = sTemp.c_str();
    if (!BSaveDownloadedFontFile(temp, pData, cubData)) {
        remove(sTemp.c_str());
        return false;
    }
    if (rename(sTemp.c_str(), pszPath) != 0) {
        LogMessage("Couldn't move the downloaded font to %s\n", pszPath);
        remove(sTemp.c_str());
        return false;
    }
    return true;
}

bool CStreamPlayer::BStartFontDownload(const char *pszURL, const char *pszPath)
{
    std::string sPath = pszPath ? pszPath : "";
    return m_pWebRequests->BStart(pszURL, [this, sPath](IWebRequest *pRequest) {
        CUtlBuffer &body = pRequest->GetResponseBody();
        if (BAcceptFontDownload(pRequest->GetState(), HTTPStatus(pRequest), body.Base(), (uint64)body.TellPut(),
                                sPath.c_str()))
            m_bFontAvailable = true;
        m_bFontDownloadRunning = false;
    });
}

void CStreamPlayer::AttachOverlayRenderer()
{
    if (!m_Window.GetRenderer())
        return;
    // On the DRM overlay plane only what changed is redrawn: the plane keeps its pixels.
    if (!m_pMainOverlayRenderer)
        m_pMainOverlayRenderer = m_Window.GetDRMSurface() ? new COverlayRendererTarget(1) : new COverlayRenderer;
    // A new SDL renderer rebuilds every image's texture; the same one keeps them.
    if (static_cast<COverlayRenderer *>(m_pMainOverlayRenderer)->GetSDLRenderer() != m_Window.GetRenderer())
        m_pMainOverlayRenderer->SetRenderer(m_Window.GetRenderer());
    // Toasts and tips draw through the player's renderer target: this one, unless a test put
    // its own in place.
    if (!m_pOverlayRendererTarget)
        m_pOverlayRendererTarget = m_pMainOverlayRenderer;
    OnOverlayOutputResized();
}

void CStreamPlayer::DetachOverlayRenderer()
{
    if (m_pMainOverlayRenderer)
        m_pMainOverlayRenderer->SetRenderer(nullptr);
}

void CStreamPlayer::DestroyOverlays()
{
    // Everything made on the renderer goes before it.
    DestroyToast();
    CloseStartupUI();
    if (m_pOverlayRendererTarget == m_pMainOverlayRenderer)
        m_pOverlayRendererTarget = nullptr;
    delete m_pMainOverlayRenderer;
    m_pMainOverlayRenderer = nullptr;
}

void CStreamPlayer::OnOverlayOutputResized()
{
    if (m_pMainOverlayRenderer)
        m_pMainOverlayRenderer->UpdateOutputSize();
    PositionStartupAnimation();
    if (CStreamPlayerToast *pToast = GetToast())
        pToast->OnRendererResized();
    if (m_pTipElement)
        m_pTipElement->OnRendererResized();
}

void CStreamPlayer::PositionStartupAnimation()
{
    if (!m_pStartupAnimation || !m_pMainOverlayRenderer)
        return;
    const int nWidth = m_pMainOverlayRenderer->GetWidth(), nHeight = m_pMainOverlayRenderer->GetHeight();
    const float s = GetOverlayUIScale(nWidth, nHeight);
    const int nSize = (int)roundf(56.0f * s), nRight = (int)roundf(26.0f * s), nBottom = (int)roundf(30.0f * s);
    m_pStartupAnimation->SetRect(nWidth - nRight - nSize, nHeight - nBottom - nSize, nSize, nSize);
}

void CStreamPlayer::DrawOverlays()
{
    // Open dialogs and the controller overlay draw first, the toasts over them.
    DrawDialogs();
    RenderControllerOverlay();
    if (!m_pOverlayRendererTarget)
        return;
    if (BHasToast()) {
        RunToasts();
        RenderToast();
    }
    m_pOverlayRendererTarget->Present();
}

void CStreamPlayer::DrawStartupUI()
{
    IOverlayRenderer *pRenderer = m_pMainOverlayRenderer;
    if (!pRenderer)
        return;
    const int nWidth = pRenderer->GetWidth(), nHeight = pRenderer->GetHeight();
    if (m_pStartupBackground)
        pRenderer->DrawImage(m_pStartupBackground, 0, 0, nWidth, nHeight, 1, 1, 1, 1);
    if (m_pTipElement)
        m_pTipElement->Render();
    if (m_pStartupAnimation) {
        int32 x = 0, y = 0, w = 0, h = 0;
        m_pStartupAnimation->GetRect(&x, &y, &w, &h);
        if (!m_bFirstFrameSeen) {
            m_pStartupAnimation->Draw();
        } else if (m_pStartupConnectedImage) {
            int cw = m_pStartupConnectedImage->GetWidth(), ch = m_pStartupConnectedImage->GetHeight();
            pRenderer->DrawImage(m_pStartupConnectedImage, x + (w - cw) / 2, y + (h - ch) / 2, cw, ch, 1, 1, 1, 1);
        }
    }
    pRenderer->Present();
}

void CStreamPlayer::CloseStartupUI()
{
    CloseTips();
    delete m_pStartupAnimation;
    m_pStartupAnimation = nullptr;
    delete m_pStartupBackground;
    m_pStartupBackground = nullptr;
    delete m_pStartupConnectedImage;
    m_pStartupConnectedImage = nullptr;
}

void CStreamPlayer::InitStartup()
{
    m_bStartupScreenActive = true;
    m_bFirstFrameSeen = false;
    m_bStartupMayEnd = false;
    IOverlayRenderer *pRenderer = m_pMainOverlayRenderer;
    if (pRenderer) {
        // The collage of this host's recent games behind everything, at two thirds of the output.
        if (m_pAppImages->GetRecentApps().empty())
            m_pAppImages->LoadRecentApps();
        delete m_pStartupBackground;
        m_pStartupBackground = m_pAppImages->CreateBackgroundSurface(pRenderer, m_Transform.GetOutputWidth() * 2 / 3,
                                                                         m_Transform.GetOutputHeight() * 2 / 3);

        const void *pData = nullptr;
        uint64 cubData = 0;
        delete m_pStartupAnimation;
        m_pStartupAnimation = new CAnimatedOverlayImage(pRenderer);
        if (FindPlayerUIAsset("startup/connecting", &pData, &cubData))
            m_pStartupAnimation->BLoad(pData, (int32)cubData);
        PositionStartupAnimation();
        int32 x = 0, y = 0, w = 0, h = 0;
        m_pStartupAnimation->GetRect(&x, &y, &w, &h);
        delete m_pStartupConnectedImage;
        m_pStartupConnectedImage = nullptr;
        if (FindPlayerUIAsset("startup/connected", &pData, &cubData) && w > 0)
            m_pStartupConnectedImage = pRenderer->LoadImage(pData, cubData, w * 2 / 3, w * 2 / 3);
    }
    UpdateOverlaySuppression();

    // A language whose font is a download: the start-up screen draws in English meanwhile.
    CUIFont font;
    GetFontForLocale(font, nullptr);
    if (!font.BFontFileAvailable() && font.GetDownloadURL() && font.GetFontFilePath()) {
        LogMessage("Downloading font...\n");
        std::string sLocale = GetSupportedLocaleCode(nullptr);
        BSetLocale(GetCurrentLocale(), "en_US");
        ResetInternalFontCache();
        m_bFontAvailable = false;
        m_bFontDownloadRunning = true;
        if (!BStartFontDownload(font.GetDownloadURL(), font.GetFontFilePath()))
            m_bFontDownloadRunning = false;
        while (m_bFontDownloadRunning.load()) {
            SDL_PumpEvents();
            if (m_Window.GetRenderer())
                RenderFrame();
            SDL_Delay(100);
        }
        if (m_bFontAvailable.load()) {
            BSetLocale(GetCurrentLocale(), sLocale.c_str());
            ResetInternalFontCache();
            LogMessage("Font download complete.\n");
        } else {
            LogMessage("Couldn't download font, falling back to en_US\n");
        }
    }

    ShowTips();
    // A tip keeps the start-up screen up long enough to be read (see RenderFrame).
    m_bStartupLayoutElement = m_pTipElement != nullptr;
}

bool CStreamPlayer::BIsControllerToast(int eKind)
{
    return eKind == k_EStreamPlayerToastControllerHint || eKind == k_EStreamPlayerToastControllerHold;
}

bool CStreamPlayer::BIsMenubarToast(int eKind)
{
    return eKind == k_EStreamPlayerToastMenubarHint || eKind == k_EStreamPlayerToastMenubarHold;
}

CStreamPlayerToast *CStreamPlayer::BuildToast(int eKind)
{
    // The hotkey's name is asked for only where a toast shows it.
    const std::string sHotkey = BIsMenubarToast(eKind) ? GetMenubarHotkeyName() : std::string();
    return CreateStreamPlayerToast(eKind, m_pOverlayRendererTarget, m_nControllerOverlayButton, sHotkey.c_str());
}

void CStreamPlayer::UpdateOverlayActive()
{
    m_bOverlayActive = m_Toasts.GetToast() != nullptr || m_pTipElement != nullptr;
}

void CStreamPlayer::SetHoldToastProgress(int eKind, float flFraction)
{
    if (flFraction < k_flHoldToastThreshold) {
        HideToastOfType(eKind);
        if (m_nHoldToastKind == eKind)
            m_nHoldToastKind = 0;
        return;
    }
    if (GetToastType() != eKind) {
        QueueToast(eKind);
        RunToasts();
    }
    if (CStreamPlayerToast *pToast = GetToast())
        pToast->SetProgress(flFraction);
    m_nHoldToastKind = eKind;
    m_flHoldToastProgress = flFraction;
}

void CStreamPlayer::UpdateHintToasts()
{
    // The controller hint: while a connected controller's overlay button is known.
    if (CHIDForwarding *pForwarding = GetHIDForwarding()) {
        const int nButton = pForwarding->GetActiveOverlayButton();
        if (nButton != -1)
            m_nControllerOverlayButton = nButton;
        const bool bWanted = nButton != -1 && !m_Config.controller_overlay_opened();
        if (bWanted != m_bControllerHintShown) {
            m_bControllerHintShown = bWanted;
            if (bWanted)
                QueueToast(k_EStreamPlayerToastControllerHint);
            else
                HideToastOfType(k_EStreamPlayerToastControllerHint);
        }
    }
    // The keyboard hint: once keys are used in a ready window, unless the controller hint shows.
    const bool bControllerHintShowing = BHasToast() && GetToastType() == k_EStreamPlayerToastControllerHint;
    const bool bKeyboardWanted = m_Input.BKeyboardUsed() && m_Window.GetWindow() && m_Window.GetRenderer() && !bControllerHintShowing &&
                                 !m_Config.menubar_overlay_opened();
    if (bKeyboardWanted != m_bKeyboardHintShown) {
        m_bKeyboardHintShown = bKeyboardWanted;
        if (bKeyboardWanted)
            QueueToast(k_EStreamPlayerToastMenubarHint);
        else
            HideToastOfType(k_EStreamPlayerToastMenubarHint);
    }
    // The auto-mute notice, once per stream, when nothing else shows.
    if (BAutoMuted() && !m_bAutoMuteToastShown && !BHasToast()) {
        m_bAutoMuteToastShown = true;
        QueueToast(k_EStreamPlayerToastAutoMute);
    }
}

// The dialogs choose their button pictures by the first controller's type.
bool BAnyGamepadConnected()
{
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_IsGameController(i))
            return true;
    return false;
}

int CStreamPlayer::GetFirstGamepadType()
{
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_IsGameController(i))
            return KlSdlGamepadTypeFromSdl2((int)SDL_GameControllerTypeForIndex(i));
    return 0;
}
