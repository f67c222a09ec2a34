// The host's cursor on this machine: the pointer shown, confined to one pixel when the host locks
// it, or hidden in relative mode, and the player's own arrow while an overlay dialog has the
// mouse. The images are the input part's (input/streamplayerinput_cursors.cpp).
#include <algorithm>

#include "kbase/dbg.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

namespace {
// 1 s of stream time.
constexpr int32 k_nCursorOverrideTime = 0x10000;
} // namespace

bool CStreamPlayer::BClientCursorDisabled() const
{
    return m_pClient->GetNegotiatedConfig().disable_client_cursor();
}

void CStreamPlayer::ShowCursor(float flX, float flY, bool bLocked)
{
    uint32 unNow = GetStreamTimestamp();
    int eTouchMode = GetTouchMouseMode();
    bool bTakePosition = !(flX < 0.0f && flY <= 0.0f);
    if (bTakePosition && !bLocked) {
        // The user's own driving of the cursor (controller or touch) wins for a second.
        if (BControllerMouseModeActive() && (int32)(unNow - m_nVirtualMouseTime) < k_nCursorOverrideTime)
            bTakePosition = false;
        if (eTouchMode == k_ETouchMouseModeRelativeCursor && (int32)(unNow - m_nTouchCursorMoveTime) < k_nCursorOverrideTime)
            bTakePosition = false;
    }
    if (bTakePosition) {
        m_nCursorX = (int)((float)m_nCaptureWidth * flX);
        m_nCursorY = (int)((float)m_nCaptureHeight * flY);
    }
    m_bHostCursorLocked = bLocked;
    if (eTouchMode == k_ETouchMouseModeRelativeCursor) {
        FollowCursor();
        m_nTouchMotionFlushes = 0;
    }
    m_flCursorNormX = flX;
    m_flCursorNormY = flY;
    if (m_bHostCursorShown && m_bMouseMoving && !bLocked)
        return;
    m_bHostCursorShown = true;
    if (BOverlayDialogOpen())
        return;
    m_pHostInput->SetRelativeMouseMode(false);
    if (!BClientCursorDisabled()) {
        if (m_Input.BCursorOnDRMPlane())
            DRMDisplay_ShowCursor();
        else
            m_pHostInput->SetPointerVisible(true);
    }
    if (bLocked) {
        float x, y;
        VideoNormalizedToWindow(&x, &y, flX, flY);
        SDL_Rect rect{(int)x, (int)y, 1, 1};
        if (!m_pHostInput->SetPointerRect(m_pWindow, &rect) && flX >= 0.0f && flY >= 0.0f)
            WarpMouseToVideo(flX, flY);
    } else {
        m_pHostInput->SetPointerRect(m_pWindow, nullptr);
        if (flX >= 0.0f && flY >= 0.0f)
            WarpMouseToVideo(flX, flY);
    }
}

void CStreamPlayer::HideCursor()
{
    m_bHostCursorShown = false;
    if (BOverlayDialogOpen())
        return;
    if (m_bHostCursorLocked)
        m_pHostInput->SetPointerRect(m_pWindow, nullptr);
    m_pHostInput->SetRelativeMouseMode(true);
    if (!BClientCursorDisabled()) {
        m_pHostInput->SetPointerVisible(false);
        DRMDisplay_HideCursor();
    }
}

void CStreamPlayer::ReleaseMouseForDialog()
{
    FlushMouseMotion();
    // The host must not keep a button down while a dialog has the mouse.
    uint32 unButtons = m_pHostInput->GetHeldMouseButtons();
    for (int nButton = 1; nButton <= 5; ++nButton)
        if (unButtons & SDL_BUTTON(nButton))
            SendMouseButtonUp(MouseButtonFromSDL(nButton));
    m_Input.SetSystemCursor(1, false);
    bool bShown = m_bHostCursorShown, bLocked = m_bHostCursorLocked;
    ShowCursor(-1.0f, -1.0f, false);
    m_bHostCursorShown = bShown;
    m_bHostCursorLocked = bLocked;
    m_bPointerHeld = false;
}

void CStreamPlayer::RestoreRemoteCursor()
{
    m_Input.SetSystemCursor(0, false);
    if (m_bHostCursorShown) {
        float flU = m_nCaptureWidth > 0 ? (float)m_nCursorX / (float)m_nCaptureWidth : 0.0f;
        float flV = m_nCaptureHeight > 0 ? (float)m_nCursorY / (float)m_nCaptureHeight : 0.0f;
        ShowCursor(flU, flV, m_bHostCursorLocked);
    } else {
        HideCursor();
    }
    m_bPointerHeld = true;
}
