// The overlays part: the overlay renderer over the window's SDL renderer, the start-up screen's
// images, the toasts over the picture with the hint and hold toasts, and whether anything of it
// is active. The start-up tip is in streamplayertips.cpp.
#include "streaming/client/player/ui/streamplayeroverlays.h"

#include <cmath>
#include <string>

#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlayimages.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "streaming/client/overlay/overlayrenderertarget.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/client/servers/appimages.h"

namespace
{
// Hold fractions below this show nothing: a tap is not a hold.
constexpr float k_flHoldToastThreshold = 0.2f;
} // namespace

void CStreamPlayerOverlays::AttachRenderer(SDL_Renderer *pRenderer, bool bDRMSurface)
{
    if (!pRenderer)
        return;
    // On the DRM overlay plane only what changed is redrawn: the plane keeps its pixels.
    if (!m_pMainOverlayRenderer)
        m_pMainOverlayRenderer = bDRMSurface ? new COverlayRendererTarget(1) : new COverlayRenderer;
    // A new SDL renderer rebuilds every image's texture; the same one keeps them.
    if (static_cast<COverlayRenderer *>(m_pMainOverlayRenderer)->GetSDLRenderer() != pRenderer)
        m_pMainOverlayRenderer->SetRenderer(pRenderer);
    // Toasts and tips draw through the player's renderer target: this one, unless a test put
    // its own in place.
    if (!m_pOverlayRendererTarget)
        m_pOverlayRendererTarget = m_pMainOverlayRenderer;
    OnOutputResized();
}

void CStreamPlayerOverlays::DetachRenderer()
{
    if (m_pMainOverlayRenderer)
        m_pMainOverlayRenderer->SetRenderer(nullptr);
}

void CStreamPlayerOverlays::DestroyOverlays()
{
    // Everything made on the renderer goes before it.
    m_Toasts.Destroy();
    CloseStartupUI();
    if (m_pOverlayRendererTarget == m_pMainOverlayRenderer)
        m_pOverlayRendererTarget = nullptr;
    delete m_pMainOverlayRenderer;
    m_pMainOverlayRenderer = nullptr;
}

void CStreamPlayerOverlays::OnOutputResized()
{
    if (m_pMainOverlayRenderer)
        m_pMainOverlayRenderer->UpdateOutputSize();
    PositionStartupAnimation();
    if (CStreamPlayerToast *pToast = m_Toasts.GetToast())
        pToast->OnRendererResized();
    if (m_pTipElement)
        m_pTipElement->OnRendererResized();
}

void CStreamPlayerOverlays::PositionStartupAnimation()
{
    if (!m_pStartupAnimation || !m_pMainOverlayRenderer)
        return;
    const int nWidth = m_pMainOverlayRenderer->GetWidth(), nHeight = m_pMainOverlayRenderer->GetHeight();
    const float s = GetOverlayUIScale(nWidth, nHeight);
    const int nSize = (int)roundf(56.0f * s), nRight = (int)roundf(26.0f * s), nBottom = (int)roundf(30.0f * s);
    m_pStartupAnimation->SetRect(nWidth - nRight - nSize, nHeight - nBottom - nSize, nSize, nSize);
}

void CStreamPlayerOverlays::LoadStartupImages(CAppImages *pAppImages, int nBackgroundWidth, int nBackgroundHeight)
{
    IOverlayRenderer *pRenderer = m_pMainOverlayRenderer;
    if (!pRenderer)
        return;
    // The collage of this host's recent games behind everything.
    if (pAppImages->GetRecentApps().empty())
        pAppImages->LoadRecentApps();
    delete m_pStartupBackground;
    m_pStartupBackground = pAppImages->CreateBackgroundSurface(pRenderer, nBackgroundWidth, nBackgroundHeight);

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

void CStreamPlayerOverlays::DrawStartupUI(bool bFirstFrameSeen)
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
        if (!bFirstFrameSeen) {
            m_pStartupAnimation->Draw();
        } else if (m_pStartupConnectedImage) {
            int cw = m_pStartupConnectedImage->GetWidth(), ch = m_pStartupConnectedImage->GetHeight();
            pRenderer->DrawImage(m_pStartupConnectedImage, x + (w - cw) / 2, y + (h - ch) / 2, cw, ch, 1, 1, 1, 1);
        }
    }
    pRenderer->Present();
}

void CStreamPlayerOverlays::CloseStartupUI()
{
    CloseTips();
    delete m_pStartupAnimation;
    m_pStartupAnimation = nullptr;
    delete m_pStartupBackground;
    m_pStartupBackground = nullptr;
    delete m_pStartupConnectedImage;
    m_pStartupConnectedImage = nullptr;
}

void CStreamPlayerOverlays::DrawToastsAndPresent()
{
    if (!m_pOverlayRendererTarget)
        return;
    if (m_Toasts.BHasToast()) {
        m_Toasts.Run();
        m_Toasts.Render();
    }
    m_pOverlayRendererTarget->Present();
}

CStreamPlayerToast *CStreamPlayerOverlays::BuildToast(int eKind)
{
    // The hotkey's name is asked for only where a toast shows it.
    const std::string sHotkey = BIsMenubarToastKind(eKind) ? m_pRoutes->GetMenubarHotkeyName() : std::string();
    return CreateStreamPlayerToast(eKind, m_pOverlayRendererTarget, m_nControllerOverlayButton, sHotkey.c_str());
}

void CStreamPlayerOverlays::SetHoldToastProgress(int eKind, float flFraction)
{
    if (flFraction < k_flHoldToastThreshold) {
        m_Toasts.HideOfType(eKind);
        ClearHoldToastKind(eKind);
        return;
    }
    if (m_Toasts.GetType() != eKind) {
        m_Toasts.Queue(eKind);
        m_Toasts.Run();
    }
    if (CStreamPlayerToast *pToast = m_Toasts.GetToast())
        pToast->SetProgress(flFraction);
    m_nHoldToastKind = eKind;
    m_flHoldToastProgress = flFraction;
}

void CStreamPlayerOverlays::UpdateHintToasts(const HintFacts_t &facts)
{
    // The controller hint: while a connected controller's overlay button is known.
    if (facts.m_bForwarding) {
        const int nButton = facts.m_nActiveOverlayButton;
        if (nButton != -1)
            m_nControllerOverlayButton = nButton;
        const bool bWanted = nButton != -1 && !facts.m_bControllerOverlayOpened;
        if (bWanted != m_bControllerHintShown) {
            m_bControllerHintShown = bWanted;
            if (bWanted)
                m_Toasts.Queue(k_EStreamPlayerToastControllerHint);
            else
                m_Toasts.HideOfType(k_EStreamPlayerToastControllerHint);
        }
    }
    // The keyboard hint: once keys are used in a ready window, unless the controller hint shows.
    const bool bControllerHintShowing = m_Toasts.BHasToast() && m_Toasts.GetType() == k_EStreamPlayerToastControllerHint;
    const bool bKeyboardWanted = facts.m_bKeyboardUsedInWindow && !bControllerHintShowing && !facts.m_bMenubarOverlayOpened;
    if (bKeyboardWanted != m_bKeyboardHintShown) {
        m_bKeyboardHintShown = bKeyboardWanted;
        if (bKeyboardWanted)
            m_Toasts.Queue(k_EStreamPlayerToastMenubarHint);
        else
            m_Toasts.HideOfType(k_EStreamPlayerToastMenubarHint);
    }
    // The auto-mute notice, once per stream, when nothing else shows.
    if (facts.m_bAutoMuted && !m_bAutoMuteToastShown && !m_Toasts.BHasToast()) {
        m_bAutoMuteToastShown = true;
        m_Toasts.Queue(k_EStreamPlayerToastAutoMute);
    }
}

void CStreamPlayerOverlays::UpdateOverlayActive()
{
    m_bOverlayActive = m_Toasts.GetToast() != nullptr || m_pTipElement != nullptr;
}
