// Touch screens and pens as the host's mouse: a gesture machine turns fingers into cursor motion
// and clicks (tap, long press, two-finger right button, three-finger screen keyboard, pinch zoom,
// coasting after a swipe), or touches go to the host as they are in touch mode. A pen is finger 1.
#include <algorithm>
#include <cmath>

#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include <SDL.h>

#include "streaming/client/player/input/istreamplayerhostinput.h"
#include "streaming/client/player/input/istreamplayervideotransform.h"
#include "streaming/client/player/input/streamplayerinput.h"
#include "streaming/common/streampacket.h"

namespace {
// 16.16 stream time: the gesture decision delay (30 ms) and the long-press and second-finger
// window (0.3 s).
constexpr uint32 k_nGestureDecisionDelay = 1966;
constexpr int32 k_nTouchLongPressTime = 0x4CCC;
// Squared window-normalised travel that makes a finger "moved".
constexpr float k_flFingerMovedSquared = 0.001f;

uint32 NonZeroTime(uint32 unTime)
{
    return unTime ? unTime : 1;
}
} // namespace

int CStreamPlayerInput::GetTouchMouseMode() const
{
    if (m_pTransform->BMagnifierOn())
        return k_ETouchMouseModeRelativeCursor;
    if (m_eTouchMouseMode == k_ETouchMouseModeRelative && m_bHostCursorShown)
        return k_ETouchMouseModeRelativeCursor;
    return m_eTouchMouseMode;
}

void CStreamPlayerInput::FingerToVideo(float flX, float flY, float *pflU, float *pflV)
{
    int nWindowWidth = 0, nWindowHeight = 0;
    m_pTransform->GetFittedWindowSize(&nWindowWidth, &nWindowHeight);
    m_pTransform->WindowToVideoNormalized(pflU, pflV, flX * (float)std::max(nWindowWidth - 1, 1),
                                          flY * (float)std::max(nWindowHeight - 1, 1));
}

void CStreamPlayerInput::OnFingerDown(uint64 ulID, float flX, float flY)
{
    m_pRoutes->OnTouchInputSeen();
    uint32 unNow = GetStreamTimestamp();
    if (GetTouchMouseMode() == k_ETouchMouseModeTouch) {
        float u, v;
        FingerToVideo(flX, flY, &u, &v);
        m_pRoutes->GetHostInput()->SendTouchToHost(k_EKlTouchDown, unNow, ulID, u, v, false);
        return;
    }
    if (m_vecFingers.empty()) {
        m_nPrimaryFingerId = ulID;
        m_flPrimaryX = m_flPrimaryPrevX = flX;
        m_flPrimaryY = m_flPrimaryPrevY = flY;
    }
    Finger_t finger;
    finger.m_ulID = ulID;
    finger.m_bDown = true;
    finger.m_unDownTime = unNow;
    finger.m_flStartX = finger.m_flPrevX = finger.m_flX = flX;
    finger.m_flStartY = finger.m_flPrevY = finger.m_flY = flY;
    m_vecFingers.push_back(finger);
    m_nGestureDecisionTime = NonZeroTime(unNow + k_nGestureDecisionDelay);
}

void CStreamPlayerInput::OnFingerMotion(uint64 ulID, float flX, float flY)
{
    if (GetTouchMouseMode() == k_ETouchMouseModeTouch) {
        float u, v;
        FingerToVideo(flX, flY, &u, &v);
        m_pRoutes->GetHostInput()->SendTouchToHost(k_EKlTouchMotion, GetStreamTimestamp(), ulID, u, v, false);
        return;
    }
    for (Finger_t &finger : m_vecFingers) {
        if (finger.m_ulID != ulID)
            continue;
        finger.m_flX = flX;
        finger.m_flY = flY;
        if (ulID == m_nPrimaryFingerId) {
            m_flPrimaryX = flX;
            m_flPrimaryY = flY;
        }
        return;
    }
}

void CStreamPlayerInput::OnFingerUp(uint64 ulID, bool bCanceled, float flX, float flY)
{
    if (GetTouchMouseMode() == k_ETouchMouseModeTouch) {
        float u, v;
        FingerToVideo(flX, flY, &u, &v);
        m_pRoutes->GetHostInput()->SendTouchToHost(k_EKlTouchUp, GetStreamTimestamp(), ulID, u, v, bCanceled);
        return;
    }
    for (Finger_t &finger : m_vecFingers) {
        if (finger.m_ulID != ulID)
            continue;
        finger.m_bDown = false;
        UpdateTouchGesture(true, bCanceled);
        return;
    }
}

namespace {
bool BSendsTouchButtons(int eMode)
{
    return eMode != k_ETouchMouseModeUnknown;
}
} // namespace

void CStreamPlayerInput::SetTouchGestureState(int eState, bool bCanceled)
{
    if (eState == m_eTouchGestureState && eState != k_ETouchStateNone)
        return;
    bool bButtons = BSendsTouchButtons(GetTouchMouseMode());
    // Exit actions. A cancelled touch still releases what it holds: a button left down on the
    // host would stay down there.
    switch (m_eTouchGestureState) {
    case k_ETouchStateNone:
        m_flTouchVelocityX = m_flTouchVelocityY = 0.0f;
        m_nTouchCoastTime = 0;
        break;
    case k_ETouchStateLeftButton:
        if (bButtons)
            SendMouseButtonUp(k_EStreamMouseButtonLeft);
        break;
    case k_ETouchStateRightButton:
        if (bButtons)
            SendMouseButtonUp(k_EStreamMouseButtonRight);
        break;
    case k_ETouchStateMoving:
        if (m_bTouchDragButtonDown) {
            m_bTouchDragButtonDown = false;
            if (bButtons)
                SendMouseButtonUp(k_EStreamMouseButtonLeft);
        }
        break;
    case k_ETouchStatePinch:
        m_pTransform->CommitPinchZoom();
        break;
    case k_ETouchStateThreeFinger:
        if (!bCanceled && m_vecFingers.size() <= 3)
            m_pRoutes->ToggleOnScreenKeyboard();
        break;
    default:
        break;
    }
    m_eTouchGestureState = eState;
    bool bAbsolute = GetTouchMouseMode() == k_ETouchMouseModeAbsoluteCursor;
    switch (eState) {
    case k_ETouchStateLeftButton:
    case k_ETouchStateRightButton:
        if (bAbsolute)
            ApplyTouchPointerMotion();
        if (bButtons)
            SendMouseButtonDown(eState == k_ETouchStateLeftButton ? k_EStreamMouseButtonLeft : k_EStreamMouseButtonRight);
        break;
    case k_ETouchStatePinch:
        BeginPinchZoom();
        break;
    default:
        break;
    }
}

void CStreamPlayerInput::DecideTouchGesture(bool bCanceled, int eMode, bool bTwoFingerPending, uint32 unNow)
{
    m_nGestureDecisionTime = 0;
    size_t nCount = m_vecFingers.size();
    int eState = m_eTouchGestureState;
    if (bCanceled) {
        SetTouchGestureState(k_ETouchStateNone, true);
        return;
    }
    if (nCount == 0) {
        if (eState == k_ETouchStatePending || eState == k_ETouchStatePendingTwoFinger) {
            // A tap: the button goes down now and up at the next frame's decision.
            SetTouchGestureState(eState == k_ETouchStatePending ? k_ETouchStateLeftButton : k_ETouchStateRightButton, false);
            m_nGestureDecisionTime = NonZeroTime(unNow);
        } else {
            SetTouchGestureState(k_ETouchStateNone, false);
        }
        return;
    }
    int eTwo = bTwoFingerPending ? k_ETouchStatePendingTwoFinger : k_ETouchStateRightButton;
    int eMany = nCount == 3 ? k_ETouchStateThreeFinger : k_ETouchStateFourFinger;
    int eNew = eState;
    switch (eState) {
    case k_ETouchStateNone:
        if (nCount == 1) {
            if (eMode == k_ETouchMouseModeAbsoluteCursor || eMode == k_ETouchMouseModeUnknown)
                eNew = k_ETouchStateLeftButton;
            else if (eMode == k_ETouchMouseModeRelativeCursor || eMode == k_ETouchMouseModeRelative)
                eNew = k_ETouchStatePending;
        } else {
            eNew = nCount == 2 ? eTwo : eMany;
        }
        break;
    case k_ETouchStatePending:
    case k_ETouchStateLeftButton:
        if (nCount == 2)
            eNew = eTwo;
        else if (nCount >= 3)
            eNew = eMany;
        break;
    case k_ETouchStatePendingTwoFinger:
    case k_ETouchStateRightButton:
    case k_ETouchStateMoving:
    case k_ETouchStatePinch:
        if (nCount >= 3)
            eNew = eMany;
        break;
    case k_ETouchStateThreeFinger:
        if (nCount >= 4)
            eNew = k_ETouchStateFourFinger;
        break;
    default:
        break;
    }
    if (eNew != eState)
        SetTouchGestureState(eNew, false);
}

void CStreamPlayerInput::DecideTouchGestureAndDropLiftedFingers(bool bCanceled, int eMode, bool bTwoFingerPending, uint32 unNow)
{
    DecideTouchGesture(bCanceled, eMode, bTwoFingerPending, unNow);
    // Lifted fingers leave, last first; each removal is decided again with the smaller count.
    for (;;) {
        bool bRemoved = false;
        for (size_t i = m_vecFingers.size(); i-- > 0;) {
            if (m_vecFingers[i].m_bDown)
                continue;
            if (m_vecFingers[i].m_ulID == m_nPrimaryFingerId)
                m_nPrimaryFingerId = 0;
            m_vecFingers.erase(m_vecFingers.begin() + (ptrdiff_t)i);
            bRemoved = true;
        }
        if (!bRemoved)
            break;
        DecideTouchGesture(bCanceled, eMode, bTwoFingerPending, unNow);
    }
}

bool CStreamPlayerInput::BTouchMovedFromStart() const
{
    for (const Finger_t &finger : m_vecFingers) {
        float dx = finger.m_flX - finger.m_flStartX, dy = finger.m_flY - finger.m_flStartY;
        if (dx * dx + dy * dy >= k_flFingerMovedSquared)
            return true;
    }
    return false;
}

void CStreamPlayerInput::CoastTouchPointer(int eMode, uint32 unNow)
{
    if (eMode != k_ETouchMouseModeRelativeCursor && eMode != k_ETouchMouseModeRelative)
        return;
    if (m_flTouchVelocityX * m_flTouchVelocityX + m_flTouchVelocityY * m_flTouchVelocityY <= 1.0f)
        return;
    if (m_nTouchCoastTime) {
        ApplyTouchPointerMotion();
        float flElapsedMS = (float)(int32)(unNow - m_nTouchCoastTime) * 1000.0f / 65536.0f;
        float flScale = 1.0f - std::min(flElapsedMS / 100.0f, 1.0f);
        m_flTouchVelocityX *= flScale;
        m_flTouchVelocityY *= flScale;
    }
    m_nTouchCoastTime = NonZeroTime(unNow);
}

void CStreamPlayerInput::AdvanceMovingTouchGesture(bool bMoved, int eMode, bool bTwoFingerPending, uint32 unNow)
{
    if (bMoved)
        ApplyTouchPointerMotion();
    if (m_vecFingers.size() < 2) {
        if (m_bTouchDragButtonDown) {
            m_bTouchDragButtonDown = false;
            SendMouseButtonUp(k_EStreamMouseButtonLeft);
        }
    } else if (bTwoFingerPending && (int32)(unNow - m_vecFingers[0].m_unDownTime) < k_nTouchLongPressTime) {
        SetTouchGestureState(k_ETouchStatePendingTwoFinger, false);
    } else if (!m_bTouchDragButtonDown) {
        // One finger moves, a second one drags.
        m_bTouchDragButtonDown = true;
        if (BSendsTouchButtons(eMode))
            SendMouseButtonDown(k_EStreamMouseButtonLeft);
    }
}

void CStreamPlayerInput::AdvanceTouchGesture(int eMode, bool bTwoFingerPending, uint32 unNow)
{
    bool bMoved = false;
    for (const Finger_t &finger : m_vecFingers)
        if (finger.m_flX != finger.m_flPrevX || finger.m_flY != finger.m_flPrevY)
            bMoved = true;
    switch (m_eTouchGestureState) {
    case k_ETouchStateNone:
        CoastTouchPointer(eMode, unNow);
        break;
    case k_ETouchStatePending:
        if (m_vecFingers.size() == 1) {
            if (BTouchMovedFromStart())
                SetTouchGestureState(k_ETouchStateMoving, false);
            else if ((int32)(unNow - m_vecFingers[0].m_unDownTime) >= k_nTouchLongPressTime)
                SetTouchGestureState(k_ETouchStateLeftButton, false);
        }
        break;
    case k_ETouchStateLeftButton:
    case k_ETouchStateRightButton:
        if (bMoved)
            ApplyTouchPointerMotion();
        break;
    case k_ETouchStatePendingTwoFinger:
        if (BTouchMovedFromStart() && bTwoFingerPending)
            SetTouchGestureState(k_ETouchStatePinch, false);
        else if (m_vecFingers.size() == 1 && eMode != k_ETouchMouseModeUnknown)
            SetTouchGestureState(k_ETouchStateRightButton, false);
        break;
    case k_ETouchStateMoving:
        AdvanceMovingTouchGesture(bMoved, eMode, bTwoFingerPending, unNow);
        break;
    case k_ETouchStatePinch:
        if (bMoved)
            UpdatePinchZoom();
        break;
    default:
        break;
    }
}

void CStreamPlayerInput::UpdateTouchGesture(bool bFingerUp, bool bCanceled)
{
    uint32 unNow = GetStreamTimestamp();
    bool bDecide = bFingerUp || (m_nGestureDecisionTime && (int32)(unNow - m_nGestureDecisionTime) >= 0);
    int eMode = GetTouchMouseMode();
    bool bTwoFingerPending = m_pTransform->BMagnifierOn() || m_bPinchZoomEnabled;
    if (bDecide)
        DecideTouchGestureAndDropLiftedFingers(bCanceled, eMode, bTwoFingerPending, unNow);
    AdvanceTouchGesture(eMode, bTwoFingerPending, unNow);
    for (Finger_t &finger : m_vecFingers) {
        finger.m_flPrevX = finger.m_flX;
        finger.m_flPrevY = finger.m_flY;
    }
    m_flPrimaryPrevX = m_flPrimaryX;
    m_flPrimaryPrevY = m_flPrimaryY;
}

void CStreamPlayerInput::ApplyTouchPointerMotion()
{
    uint32 unNow = GetStreamTimestamp();
    int nWindowWidth = 0, nWindowHeight = 0, nCaptureWidth = 0, nCaptureHeight = 0;
    m_pTransform->GetFittedWindowSize(&nWindowWidth, &nWindowHeight);
    m_pTransform->GetCaptureSize(&nCaptureWidth, &nCaptureHeight);
    if (m_eTouchGestureState != k_ETouchStateNone) {
        // Capture pixels per window unit, with the capture stretched to the window's aspect so a
        // stroke travels alike in both directions.
        float flW = (float)nCaptureWidth, flH = (float)nCaptureHeight;
        if (nWindowWidth > 0 && nWindowHeight > 0 && flW > 0 && flH > 0) {
            float flWindowAspect = (float)nWindowWidth / (float)nWindowHeight;
            if (flWindowAspect > flW / flH)
                flW = flH * flWindowAspect;
            else
                flH = flW / flWindowAspect;
        }
        float dx = (m_flPrimaryX - m_flPrimaryPrevX) * flW * m_flTouchSpeed;
        float dy = (m_flPrimaryY - m_flPrimaryPrevY) * flH * m_flTouchSpeed;
        m_flTouchSubPixelX += dx;
        m_flTouchSubPixelY += dy;
        m_flTouchVelocityX = dx * 0.4f;
        m_flTouchVelocityY = dy * 0.4f;
        m_nTouchCoastTime = NonZeroTime(unNow);
    } else {
        m_flTouchSubPixelX += m_flTouchVelocityX;
        m_flTouchSubPixelY += m_flTouchVelocityY;
    }
    int nDX = (int)m_flTouchSubPixelX, nDY = (int)m_flTouchSubPixelY;
    if (nDX || nDY)
        m_nTouchCursorMoveTime = NonZeroTime(unNow);
    m_flTouchSubPixelX -= (float)nDX;
    m_flTouchSubPixelY -= (float)nDY;
    if (m_bHostCursorLocked)
        return;
    float flWX = (float)std::max(nWindowWidth - 1, 1) * m_flPrimaryX;
    float flWY = (float)std::max(nWindowHeight - 1, 1) * m_flPrimaryY;
    if (GetTouchMouseMode() == k_ETouchMouseModeAbsoluteCursor) {
        WarpMouseInWindow(flWX, flWY);
        m_bMouseMoving = true;
        m_nLastMouseMotionTime = unNow;
    }
    float u, v;
    m_pTransform->WindowToVideoNormalized(&u, &v, flWX, flWY);
    AccumulateMotion(1, nDX, nDY, u, v);
    FlushMouseMotion();
}

void CStreamPlayerInput::BeginPinchZoom()
{
    AssertMsg(m_vecFingers.size() > 1, "m_vecFingers.Count() > 1");
    if (m_vecFingers.size() < 2)
        return;
    m_pTransform->BeginPinchZoom((m_vecFingers[0].m_flStartX + m_vecFingers[1].m_flStartX) * 0.5f,
                                 (m_vecFingers[0].m_flStartY + m_vecFingers[1].m_flStartY) * 0.5f);
}

void CStreamPlayerInput::UpdatePinchZoom()
{
    if (m_vecFingers.size() < 2)
        return;
    const Finger_t &a = m_vecFingers[0], &b = m_vecFingers[1];
    float flStart = hypotf(a.m_flStartX - b.m_flStartX, a.m_flStartY - b.m_flStartY);
    float flNow = hypotf(a.m_flX - b.m_flX, a.m_flY - b.m_flY);
    float flRatio = flStart > 0.0f ? flNow / flStart : 1.0f;
    m_pTransform->UpdatePinchZoom(flRatio, (a.m_flX + b.m_flX) * 0.5f, (a.m_flY + b.m_flY) * 0.5f);
}

void CStreamPlayerInput::EndPinch()
{
    if (m_eTouchGestureState == k_ETouchStatePinch)
        SetTouchGestureState(k_ETouchStateNone, true);
}

bool CStreamPlayerInput::HandleFingerEvent(const SDL_Event &event)
{
    const SDL_TouchFingerEvent &f = event.tfinger;
    switch (event.type) {
    case SDL_FINGERDOWN:
        OnFingerDown((uint64)f.fingerId, f.x, f.y);
        return true;
    case SDL_FINGERMOTION:
        OnFingerMotion((uint64)f.fingerId, f.x, f.y);
        return true;
    case SDL_FINGERUP:
        OnFingerUp((uint64)f.fingerId, false, f.x, f.y);
        return true;
    default:
        return false;
    }
}

bool CStreamPlayerInput::HandleFingerCanceled(const KlFingerCanceledEvent_t &event)
{
    OnFingerUp(event.m_ulFingerID, true, event.m_flX, event.m_flY);
    return true;
}

bool CStreamPlayerInput::HandlePenEvent(const KlPenEvent_t &event)
{
    int nWindowWidth = 0, nWindowHeight = 0;
    m_pTransform->GetFittedWindowSize(&nWindowWidth, &nWindowHeight);
    float flX = event.m_flX / (float)std::max(nWindowWidth - 1, 1);
    float flY = event.m_flY / (float)std::max(nWindowHeight - 1, 1);
    switch (event.m_eType) {
    case k_EKlPenDown:
        OnFingerDown(1, flX, flY);
        return true;
    case k_EKlPenUp:
        OnFingerUp(1, false, flX, flY);
        return true;
    case k_EKlPenMotion:
        if (event.m_bTipDown) {
            OnFingerMotion(1, flX, flY);
        } else if (GetTouchMouseMode() == k_ETouchMouseModeAbsoluteCursor) {
            // Hovering moves the cursor, without buttons.
            m_flPrimaryX = flX;
            m_flPrimaryY = flY;
            ApplyTouchPointerMotion();
        }
        return true;
    case k_EKlPenButtonDown:
    case k_EKlPenButtonUp: {
        bool bDown = event.m_eType == k_EKlPenButtonDown;
        if (!m_pRoutes->GetInputWindow())
            return false;
        int n = event.m_nButton;
        int eButton = n == 1   ? k_EStreamMouseButtonRight
                      : n == 2 ? k_EStreamMouseButtonMiddle
                      : (n & 1) ? k_EStreamMouseButtonX1
                                : k_EStreamMouseButtonX2;
        if (BSendsTouchButtons(GetTouchMouseMode())) {
            if (bDown)
                SendMouseButtonDown(eButton);
            else
                SendMouseButtonUp(eButton);
        }
        return true;
    }
    }
    return false;
}
