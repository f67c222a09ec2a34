// The local mouse as the host's: window points mapped into the picture, motion coalesced into at
// most one message per frame, buttons and wheels after the motion that preceded them.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/input/istreamplayerhostinput.h"
#include "streaming/client/player/input/istreamplayervideotransform.h"
#include "streaming/client/player/input/streamplayerinput.h"
#include "streaming/common/streampacket.h"

namespace {
// 0.2 s of stream time.
constexpr int32 k_nMouseMovingTime = 13107;
} // namespace

void CStreamPlayerInput::WarpMouseInWindow(float flX, float flY)
{
    SDL_Window *pWindow = m_pRoutes->GetInputWindow();
    if (!pWindow || !m_pRoutes->BWindowHasInputFocus())
        return;
    int nWindowWidth = 0, nWindowHeight = 0;
    m_pTransform->GetFittedWindowSize(&nWindowWidth, &nWindowHeight);
    flX = std::clamp(flX, 0.0f, (float)std::max(nWindowWidth - 1, 0));
    flY = std::clamp(flY, 0.0f, (float)std::max(nWindowHeight - 1, 0));
    SDL_WarpMouseInWindow(pWindow, (int)flX, (int)flY);
    ++m_nWarpEventsToIgnore;
    m_bWarpPending = true;
}

void CStreamPlayerInput::WarpMouseToVideo(float flU, float flV)
{
    float x, y;
    m_pTransform->VideoNormalizedToWindow(&x, &y, flU, flV);
    WarpMouseInWindow(x, y);
}

void CStreamPlayerInput::AccumulateMotion(int nSource, int nDX, int nDY, float flU, float flV)
{
    PendingMotion_t &m = m_PendingMotion[nSource ? 1 : 0];
    m.m_bPending = true;
    m.m_flX = flU;
    m.m_flY = flV;
    m.m_nDX += nDX;
    m.m_nDY += nDY;
}

void CStreamPlayerInput::ClearPendingMotion()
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

void CStreamPlayerInput::FlushMouseMotion()
{
    uint32 unNow = GetStreamTimestamp();
    IStreamPlayerHostInput *pHost = m_pRoutes->GetHostInput();
    PendingMotion_t &mouse = m_PendingMotion[0];
    if (m_PendingMotion[1].m_bPending) {
        // Touch and pen drive the host's cursor in its capture pixels.
        PendingMotion_t &touch = m_PendingMotion[1];
        int nCaptureWidth = 0, nCaptureHeight = 0;
        m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
        m_nCursorX = std::clamp(m_nCursorX + touch.m_nDX, 0, std::max(nCaptureWidth, 0));
        m_nCursorY = std::clamp(m_nCursorY + touch.m_nDY, 0, std::max(nCaptureHeight, 0));
        float flCursorU = NormalizedCapture(m_nCursorX, nCaptureWidth);
        float flCursorV = NormalizedCapture(m_nCursorY, nCaptureHeight);
        int eMode = GetTouchMouseMode();
        if (eMode == k_ETouchMouseModeAbsoluteCursor)
            pHost->SendMouseMotionToHost(false, m_nLastMouseMotionTime, touch.m_nDX, touch.m_nDY, touch.m_flX, touch.m_flY);
        else if (eMode == k_ETouchMouseModeRelativeCursor)
            pHost->SendMouseMotionToHost(false, m_nLastMouseMotionTime, touch.m_nDX, touch.m_nDY, flCursorU, flCursorV);
        else if (eMode == k_ETouchMouseModeRelative)
            pHost->SendMouseMotionToHost(true, m_nLastMouseMotionTime, touch.m_nDX, touch.m_nDY, 0, 0);
        // Once the host stops reporting its cursor, the tracked one is what the magnifier follows.
        if (m_nTouchMotionFlushes++ > 15) {
            if (eMode == k_ETouchMouseModeRelativeCursor)
                m_pTransform->FollowCursor();
            m_flCursorNormX = flCursorU;
            m_flCursorNormY = flCursorV;
        }
    } else if (mouse.m_bPending) {
        m_bMouseMoving = true;
        m_nLastMouseMotionTime = unNow;
        bool bRelative = !m_bHostCursorShown && m_pRoutes->GetInputWindow() && pHost->BGetRelativeMouseMode();
        pHost->SendMouseMotionToHost(bRelative, unNow, mouse.m_nDX, mouse.m_nDY, mouse.m_flX, mouse.m_flY);
    } else if (m_bMouseMoving && (int32)(unNow - m_nLastMouseMotionTime) > k_nMouseMovingTime) {
        m_bMouseMoving = false;
    }
    ClearPendingMotion();
}

void CStreamPlayerInput::MoveVirtualMouse(int nDX, int nDY)
{
    int nCaptureWidth = 0, nCaptureHeight = 0;
    m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
    m_nCursorX = std::clamp(m_nCursorX + nDX, 0, std::max(nCaptureWidth - 1, 0));
    m_nCursorY = std::clamp(m_nCursorY + nDY, 0, std::max(nCaptureHeight - 1, 0));
    m_nVirtualMouseTime = GetStreamTimestamp();
    float u = NormalizedCapture(m_nCursorX, nCaptureWidth), v = NormalizedCapture(m_nCursorY, nCaptureHeight);
    WarpMouseToVideo(u, v);
    m_pRoutes->GetHostInput()->SendMouseMotionToHost(false, m_nVirtualMouseTime, nDX, nDY, u, v);
    if (GetTouchMouseMode() == k_ETouchMouseModeRelativeCursor)
        m_bFollowCursorPending = true;
}

void CStreamPlayerInput::CenterMouse()
{
    int nCaptureWidth = 0, nCaptureHeight = 0;
    m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
    int nX = nCaptureWidth / 2, nY = nCaptureHeight / 2;
    int nDX = nX - m_nCursorX, nDY = nY - m_nCursorY;
    m_nCursorX = nX;
    m_nCursorY = nY;
    WarpMouseToVideo(0.5f, 0.5f);
    m_pRoutes->GetHostInput()->SendMouseMotionToHost(false, GetStreamTimestamp(), nDX, nDY, 0.5f, 0.5f);
    if (GetTouchMouseMode() == k_ETouchMouseModeRelativeCursor)
        m_pTransform->FollowCursor();
}

void CStreamPlayerInput::MoveMouseOffScreen()
{
    int nCaptureWidth = 0, nCaptureHeight = 0;
    m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
    int nX = nCaptureWidth - 1, nY = nCaptureHeight - 1;
    int nDX = nX - m_nCursorX, nDY = nY - m_nCursorY;
    m_nCursorX = nX;
    m_nCursorY = nY;
    WarpMouseToVideo(1.0f, 1.0f);
    m_pRoutes->GetHostInput()->SendMouseMotionToHost(false, GetStreamTimestamp(), nDX, nDY, 1.0f, 1.0f);
}

int CStreamPlayerInput::MouseButtonFromSDL(int nButton)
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

void CStreamPlayerInput::SendMouseButtonDown(int eButton)
{
    FlushMouseMotion();
    m_pRoutes->GetHostInput()->SendMouseButtonToHost(true, GetStreamTimestamp(), eButton);
}

void CStreamPlayerInput::SendMouseButtonUp(int eButton)
{
    FlushMouseMotion();
    m_pRoutes->GetHostInput()->SendMouseButtonToHost(false, GetStreamTimestamp(), eButton);
}

void CStreamPlayerInput::SendMouseWheel(int eDirection, float flAmount)
{
    m_pRoutes->GetHostInput()->SendMouseWheelToHost(GetStreamTimestamp(), eDirection, flAmount);
}

bool CStreamPlayerInput::HandleMouseEvent(const SDL_Event &event)
{
    if (!m_pRoutes->GetInputWindow())
        return false;
    switch (event.type) {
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
            int nCaptureWidth = 0, nCaptureHeight = 0;
            m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
            if (m_bPointerHeld && nCaptureWidth > 0 && nCaptureHeight > 0)
                WarpMouseToVideo((float)m_nCursorX / (float)nCaptureWidth, (float)m_nCursorY / (float)nCaptureHeight);
            return true;
        }
        float u, v;
        m_pTransform->WindowToVideoNormalized(&u, &v, (float)event.motion.x, (float)event.motion.y);
        AccumulateMotion(0, event.motion.xrel, event.motion.yrel, u, v);
        m_flCursorNormX = u;
        m_flCursorNormY = v;
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
        SendMouseButtonDown(MouseButtonFromSDL(event.button.button));
        return true;
    case SDL_MOUSEBUTTONUP:
        SendMouseButtonUp(MouseButtonFromSDL(event.button.button));
        return true;
    case SDL_MOUSEWHEEL: {
        FlushMouseMotion();
        float y = event.wheel.preciseY, x = event.wheel.preciseX;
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

void CStreamPlayerInput::EndEventBatch()
{
    m_bWarpPending = false;
    m_nWarpEventsToIgnore = 0;
}
