// The local mouse as the host's: window points mapped into the picture, motion coalesced into at
// most one message per frame, buttons and wheels after the motion that preceded them.
#include <algorithm>
#include <cmath>

#include "kbase/dbg.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

namespace {
// 0.2 s of stream time.
constexpr int32 k_nMouseMovingTime = 13107;
} // namespace

void CStreamPlayer::WindowToVideoNormalized(float *pflX, float *pflY, float flWindowX, float flWindowY)
{
    Assert(pflX && pflY);
    if (!pflX || !pflY)
        return;
    float W = (float)std::max(m_nWindowWidth - 1, 1), H = (float)std::max(m_nWindowHeight - 1, 1);
    const float v[3] = {flWindowX / W, flWindowY / H, 1.0f};
    float out[3];
    TransformVector3x3(m_rgflWindowToVideo, v, out);
    *pflX = out[0];
    *pflY = out[1];
}

void CStreamPlayer::VideoNormalizedToWindow(float *pflX, float *pflY, float flU, float flV)
{
    const float v[3] = {flU, flV, 1.0f};
    float out[3];
    TransformVector3x3(m_rgflVideoToWindow, v, out);
    *pflX = floorf((float)(m_nWindowWidth - 1) * out[0] + 0.5f);
    *pflY = floorf((float)(m_nWindowHeight - 1) * out[1] + 0.5f);
}

void CStreamPlayer::WarpMouseInWindow(float flX, float flY)
{
    if (!m_pWindow || !m_bKeyboardFocus || !m_bMouseFocus)
        return;
    flX = std::clamp(flX, 0.0f, (float)std::max(m_nWindowWidth - 1, 0));
    flY = std::clamp(flY, 0.0f, (float)std::max(m_nWindowHeight - 1, 0));
    SDL_WarpMouseInWindow(m_pWindow, (int)flX, (int)flY);
    ++m_nWarpEventsToIgnore;
    m_bWarpPending = true;
}

void CStreamPlayer::WarpMouseToVideo(float flU, float flV)
{
    float x, y;
    VideoNormalizedToWindow(&x, &y, flU, flV);
    WarpMouseInWindow(x, y);
}

void CStreamPlayer::AccumulateMotion(int nSource, int nDX, int nDY, float flU, float flV)
{
    PendingMotion_t &m = m_PendingMotion[nSource ? 1 : 0];
    m.m_bPending = true;
    m.m_flX = flU;
    m.m_flY = flV;
    m.m_nDX += nDX;
    m.m_nDY += nDY;
}

void CStreamPlayer::ClearPendingMotion()
{
    m_PendingMotion[0] = PendingMotion_t();
    m_PendingMotion[1] = PendingMotion_t();
}

namespace {
// A tracked cursor position normalised by the capture size; 0 while the size is not known yet.
float NormalizedCapture(int nPos, int nSize)
{
    return nSize > 0 ? (float)nPos / (float)nSize : 0.0f;
}
} // namespace

void CStreamPlayer::FlushMouseMotion()
{
    uint32 unNow = GetStreamTimestamp();
    PendingMotion_t &mouse = m_PendingMotion[0];
    if (m_PendingMotion[1].m_bPending) {
        // Touch and pen drive the host's cursor in its capture pixels.
        PendingMotion_t &touch = m_PendingMotion[1];
        m_nCursorX = std::clamp(m_nCursorX + touch.m_nDX, 0, std::max(m_nCaptureWidth, 0));
        m_nCursorY = std::clamp(m_nCursorY + touch.m_nDY, 0, std::max(m_nCaptureHeight, 0));
        float flCursorU = NormalizedCapture(m_nCursorX, m_nCaptureWidth);
        float flCursorV = NormalizedCapture(m_nCursorY, m_nCaptureHeight);
        int eMode = GetTouchMouseMode();
        if (eMode == k_ETouchMouseModeAbsoluteCursor)
            m_pHostInput->SendMouseMotionToHost(false, m_nLastMouseMotionTime, touch.m_nDX, touch.m_nDY, touch.m_flX, touch.m_flY);
        else if (eMode == k_ETouchMouseModeRelativeCursor)
            m_pHostInput->SendMouseMotionToHost(false, m_nLastMouseMotionTime, touch.m_nDX, touch.m_nDY, flCursorU, flCursorV);
        else if (eMode == k_ETouchMouseModeRelative)
            m_pHostInput->SendMouseMotionToHost(true, m_nLastMouseMotionTime, touch.m_nDX, touch.m_nDY, 0, 0);
        // Once the host stops reporting its cursor, the tracked one is what the magnifier follows.
        if (m_nTouchMotionFlushes++ > 15) {
            if (eMode == k_ETouchMouseModeRelativeCursor)
                FollowCursor();
            m_flCursorNormX = flCursorU;
            m_flCursorNormY = flCursorV;
        }
    } else if (mouse.m_bPending) {
        m_bMouseMoving = true;
        m_nLastMouseMotionTime = unNow;
        bool bRelative = !m_bHostCursorShown && m_pWindow && m_pHostInput->BGetRelativeMouseMode();
        m_pHostInput->SendMouseMotionToHost(bRelative, unNow, mouse.m_nDX, mouse.m_nDY, mouse.m_flX, mouse.m_flY);
    } else if (m_bMouseMoving && (int32)(unNow - m_nLastMouseMotionTime) > k_nMouseMovingTime) {
        m_bMouseMoving = false;
    }
    ClearPendingMotion();
}

void CStreamPlayer::MoveVirtualMouse(int nDX, int nDY)
{
    m_nCursorX = std::clamp(m_nCursorX + nDX, 0, std::max(m_nCaptureWidth - 1, 0));
    m_nCursorY = std::clamp(m_nCursorY + nDY, 0, std::max(m_nCaptureHeight - 1, 0));
    m_nVirtualMouseTime = GetStreamTimestamp();
    float u = NormalizedCapture(m_nCursorX, m_nCaptureWidth), v = NormalizedCapture(m_nCursorY, m_nCaptureHeight);
    WarpMouseToVideo(u, v);
    m_pHostInput->SendMouseMotionToHost(false, m_nVirtualMouseTime, nDX, nDY, u, v);
    if (GetTouchMouseMode() == k_ETouchMouseModeRelativeCursor)
        m_bFollowCursorPending = true;
}

void CStreamPlayer::CenterMouse()
{
    int nX = m_nCaptureWidth / 2, nY = m_nCaptureHeight / 2;
    int nDX = nX - m_nCursorX, nDY = nY - m_nCursorY;
    m_nCursorX = nX;
    m_nCursorY = nY;
    WarpMouseToVideo(0.5f, 0.5f);
    m_pHostInput->SendMouseMotionToHost(false, GetStreamTimestamp(), nDX, nDY, 0.5f, 0.5f);
    if (GetTouchMouseMode() == k_ETouchMouseModeRelativeCursor)
        FollowCursor();
}

void CStreamPlayer::MoveMouseOffScreen()
{
    int nX = m_nCaptureWidth - 1, nY = m_nCaptureHeight - 1;
    int nDX = nX - m_nCursorX, nDY = nY - m_nCursorY;
    m_nCursorX = nX;
    m_nCursorY = nY;
    WarpMouseToVideo(1.0f, 1.0f);
    m_pHostInput->SendMouseMotionToHost(false, GetStreamTimestamp(), nDX, nDY, 1.0f, 1.0f);
}

int CStreamPlayer::MouseButtonFromSDL(int nButton)
{
    switch (nButton) {
    case 1:
        return k_EStreamMouseButtonLeft;
    case 2:
        return k_EStreamMouseButtonMiddle;
    case 3:
        return k_EStreamMouseButtonRight;
    case 4:
        return k_EStreamMouseButtonX1;
    case 5:
        return k_EStreamMouseButtonX2;
    default:
        return (nButton & 1) ? k_EStreamMouseButtonX2 : k_EStreamMouseButtonX1;
    }
}

void CStreamPlayer::SendMouseButtonDown(int eButton)
{
    FlushMouseMotion();
    m_pHostInput->SendMouseButtonToHost(true, GetStreamTimestamp(), eButton);
}

void CStreamPlayer::SendMouseButtonUp(int eButton)
{
    FlushMouseMotion();
    m_pHostInput->SendMouseButtonToHost(false, GetStreamTimestamp(), eButton);
}

void CStreamPlayer::SendMouseWheel(int eDirection, float flAmount)
{
    m_pHostInput->SendMouseWheelToHost(GetStreamTimestamp(), eDirection, flAmount);
}

bool CStreamPlayer::HandleMouseEvent(SDL_Event *pEvent)
{
    bool bRelease = pEvent->type == SDL_MOUSEBUTTONUP;
    if (m_bStartupScreenActive) {
        if (bRelease && m_bFirstFrameSeen)
            m_bStartupMayEnd = true;
        return false;
    }
    if (!m_pWindow)
        return false;
    switch (pEvent->type) {
    case SDL_MOUSEMOTION: {
        if (m_bWarpPending) {
            if (m_nWarpEventsToIgnore > 0) {
                --m_nWarpEventsToIgnore;
            } else {
                m_bMouseMoving = true;
                m_nLastMouseMotionTime = GetStreamTimestamp();
            }
            return true;
        }
        if (m_bHostCursorLocked) {
            // Held at the host's locked cursor: pulled back, nothing forwarded.
            if (m_bPointerHeld && m_nCaptureWidth > 0 && m_nCaptureHeight > 0)
                WarpMouseToVideo((float)m_nCursorX / (float)m_nCaptureWidth, (float)m_nCursorY / (float)m_nCaptureHeight);
            return true;
        }
        float u, v;
        WindowToVideoNormalized(&u, &v, (float)pEvent->motion.x, (float)pEvent->motion.y);
        AccumulateMotion(0, pEvent->motion.xrel, pEvent->motion.yrel, u, v);
        m_flCursorNormX = u;
        m_flCursorNormY = v;
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!bRelease)
            m_bStopRequested = false;
        if (bRelease)
            SendMouseButtonUp(MouseButtonFromSDL(pEvent->button.button));
        else
            SendMouseButtonDown(MouseButtonFromSDL(pEvent->button.button));
        return true;
    case SDL_MOUSEWHEEL: {
        FlushMouseMotion();
        float y = pEvent->wheel.preciseY, x = pEvent->wheel.preciseX;
        if (y > 0)
            SendMouseWheel(k_EStreamMouseWheelUp, y);
        else if (y < 0)
            SendMouseWheel(k_EStreamMouseWheelDown, -y);
        if (x > 0)
            SendMouseWheel(k_EStreamMouseWheelRight, x);
        else if (x < 0)
            SendMouseWheel(k_EStreamMouseWheelLeft, -x);
        return true;
    }
    default:
        return false;
    }
}
