// The host's cursor on this machine: the pointer shown, confined to one pixel when the host locks
// it, or hidden in relative mode, and the player's own arrow while an overlay dialog has the
// mouse. Part of the input part; the images are in input/streamplayerinput_cursors.cpp.
#include <algorithm>

#include "kbase/dbg.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include <SDL.h>

#include "streaming/client/player/input/istreamplayerhostinput.h"
#include "streaming/client/player/input/istreamplayervideotransform.h"
#include "streaming/client/player/input/streamplayerinput.h"
#include "streaming/common/streampacket.h"

namespace {
// 1 s of stream time.
constexpr int32 k_nCursorOverrideTime = 0x10000;
} // namespace

void CStreamPlayerInput::ShowCursor(float flX, float flY, bool bLocked)
{
    uint32 unNow = GetStreamTimestamp();
    int eTouchMode = GetTouchMouseMode();
    bool bTakePosition = !(flX < 0.0f && flY <= 0.0f);
    if (bTakePosition && !bLocked) {
        // The user's own driving of the cursor (controller or touch) wins for a second.
        if (m_pRoutes->BControllerMouseModeActive() && (int32)(unNow - m_nVirtualMouseTime) < k_nCursorOverrideTime)
            bTakePosition = false;
        if (eTouchMode == k_ETouchMouseModeRelativeCursor && (int32)(unNow - m_nTouchCursorMoveTime) < k_nCursorOverrideTime)
            bTakePosition = false;
    }
    if (bTakePosition) {
        int nCaptureWidth = 0, nCaptureHeight = 0;
        m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
        m_nCursorX = (int)((float)nCaptureWidth * flX);
        m_nCursorY = (int)((float)nCaptureHeight * flY);
    }
    m_bHostCursorLocked = bLocked;
    if (eTouchMode == k_ETouchMouseModeRelativeCursor) {
        m_pTransform->FollowCursor();
        m_nTouchMotionFlushes = 0;
    }
    m_flCursorNormX = flX;
    m_flCursorNormY = flY;
    if (m_bHostCursorShown && m_bMouseMoving && !bLocked)
        return;
    m_bHostCursorShown = true;
    if (m_pRoutes->BOverlayDialogOpen())
        return;
    m_pRoutes->GetHostInput()->SetRelativeMouseMode(false);
    if (!m_pRoutes->BClientCursorDisabled()) {
        if (BCursorOnDRMPlane())
            DRMDisplay_ShowCursor();
        else
            m_pRoutes->GetHostInput()->SetPointerVisible(true);
    }
    if (bLocked) {
        float x, y;
        m_pTransform->VideoNormalizedToWindow(&x, &y, flX, flY);
        SDL_Rect rect{(int)x, (int)y, 1, 1};
        if (!m_pRoutes->GetHostInput()->SetPointerRect(m_pRoutes->GetInputWindow(), &rect) && flX >= 0.0f && flY >= 0.0f)
            WarpMouseToVideo(flX, flY);
    } else {
        m_pRoutes->GetHostInput()->SetPointerRect(m_pRoutes->GetInputWindow(), nullptr);
        if (flX >= 0.0f && flY >= 0.0f)
            WarpMouseToVideo(flX, flY);
    }
}

void CStreamPlayerInput::HideCursor()
{
    m_bHostCursorShown = false;
    if (m_pRoutes->BOverlayDialogOpen())
        return;
    if (m_bHostCursorLocked)
        m_pRoutes->GetHostInput()->SetPointerRect(m_pRoutes->GetInputWindow(), nullptr);
    m_pRoutes->GetHostInput()->SetRelativeMouseMode(true);
    if (!m_pRoutes->BClientCursorDisabled()) {
        m_pRoutes->GetHostInput()->SetPointerVisible(false);
        DRMDisplay_HideCursor();
    }
}

void CStreamPlayerInput::ReleaseMouseForDialog()
{
    FlushMouseMotion();
    // The host must not keep a button down while a dialog has the mouse.
    uint32 unButtons = m_pRoutes->GetHostInput()->GetHeldMouseButtons();
    for (int nButton = 1; nButton <= 5; ++nButton)
        if (unButtons & SDL_BUTTON(nButton))
            SendMouseButtonUp(MouseButtonFromSDL(nButton));
    SetSystemCursor(1, false);
    bool bShown = m_bHostCursorShown, bLocked = m_bHostCursorLocked;
    ShowCursor(-1.0f, -1.0f, false);
    m_bHostCursorShown = bShown;
    m_bHostCursorLocked = bLocked;
    m_bPointerHeld = false;
}

void CStreamPlayerInput::RestoreRemoteCursor()
{
    SetSystemCursor(0, false);
    if (m_bHostCursorShown) {
        int nCaptureWidth = 0, nCaptureHeight = 0;
        m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
        float flU = nCaptureWidth > 0 ? (float)m_nCursorX / (float)nCaptureWidth : 0.0f;
        float flV = nCaptureHeight > 0 ? (float)m_nCursorY / (float)nCaptureHeight : 0.0f;
        ShowCursor(flU, flV, m_bHostCursorLocked);
    } else {
        HideCursor();
    }
    m_bPointerHeld = true;
}

bool CStreamPlayerInput::BTakeFollowCursorPending()
{
    bool bPending = m_bFollowCursorPending;
    m_bFollowCursorPending = false;
    return bPending;
}
