// Touch screens and pens as the host's mouse: a gesture machine turns fingers into cursor motion
// and clicks (tap, long press, two-finger right button, three-finger screen keyboard, pinch zoom,
// coasting after a swipe), or touches go to the host as they are in touch mode. A pen is finger 1.
#include <algorithm>
#include <cmath>

#include "kbase/dbg.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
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

int CStreamPlayer::GetTouchMouseMode() const
{
    if (m_bMagnifierOn)
        return k_ETouchMouseModeRelativeCursor;
    if (m_eTouchMouseMode == k_ETouchMouseModeRelative && m_bHostCursorShown)
        return k_ETouchMouseModeRelativeCursor;
    return m_eTouchMouseMode;
}

namespace {
// Window-normalised position -> normalised video point.
void FingerToVideo(CStreamPlayer *pPlayer, int nWindowWidth, int nWindowHeight, float flX, float flY, float *pU, float *pV)
{
    pPlayer->WindowToVideoNormalized(pU, pV, flX * (float)std::max(nWindowWidth - 1, 1),
                                     flY * (float)std::max(nWindowHeight - 1, 1));
}
} // namespace

void CStreamPlayer::OnFingerDown(uint64 ulID, float flX, float flY)
{
    if (!m_Config.has_touch_input()) {
        m_Config.set_has_touch_input(true);
        WriteConfig();
    }
    uint32 unNow = GetStreamTimestamp();
    if (GetTouchMouseMode() == k_ETouchMouseModeTouch) {
        float u, v;
        FingerToVideo(this, m_nWindowWidth, m_nWindowHeight, flX, flY, &u, &v);
        m_pHostInput->SendTouchToHost(k_EKlTouchDown, unNow, ulID, u, v, false);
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

void CStreamPlayer::OnFingerMotion(uint64 ulID, float flX, float flY)
{
    if (GetTouchMouseMode() == k_ETouchMouseModeTouch) {
        float u, v;
        FingerToVideo(this, m_nWindowWidth, m_nWindowHeight, flX, flY, &u, &v);
        m_pHostInput->SendTouchToHost(k_EKlTouchMotion, GetStreamTimestamp(), ulID, u, v, false);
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

void CStreamPlayer::OnFingerUp(uint64 ulID, bool bCanceled, float flX, float flY)
{
    if (GetTouchMouseMode() == k_ETouchMouseModeTouch) {
        float u, v;
        FingerToVideo(this, m_nWindowWidth, m_nWindowHeight, flX, flY, &u, &v);
        m_pHostInput->SendTouchToHost(k_EKlTouchUp, GetStreamTimestamp(), ulID, u, v, bCanceled);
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

void CStreamPlayer::SetTouchGestureState(int eState, bool bCanceled)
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
        CommitPinchZoom();
        break;
    case k_ETouchStateThreeFinger:
        if (!bCanceled && m_vecFingers.size() <= 3)
            ToggleOnScreenKeyboard();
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

void CStreamPlayer::DecideTouchGesture(bool bCanceled, int eMode, bool bTwoFingerPending, uint32 unNow)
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

void CStreamPlayer::DecideTouchGestureAndDropLiftedFingers(bool bCanceled, int eMode, bool bTwoFingerPending, uint32 unNow)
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

bool CStreamPlayer::BTouchMovedFromStart() const
{
    for (const Finger_t &finger : m_vecFingers) {
        float dx = finger.m_flX - finger.m_flStartX, dy = finger.m_flY - finger.m_flStartY;
        if (dx * dx + dy * dy >= k_flFingerMovedSquared)
            return true;
    }
    return false;
}

void CStreamPlayer::CoastTouchPointer(int eMode, uint32 unNow)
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

void CStreamPlayer::AdvanceMovingTouchGesture(bool bMoved, int eMode, bool bTwoFingerPending, uint32 unNow)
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

void CStreamPlayer::AdvanceTouchGesture(int eMode, bool bTwoFingerPending, uint32 unNow)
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

void CStreamPlayer::UpdateTouchGesture(bool bFingerUp, bool bCanceled)
{
    uint32 unNow = GetStreamTimestamp();
    bool bDecide = bFingerUp || (m_nGestureDecisionTime && (int32)(unNow - m_nGestureDecisionTime) >= 0);
    int eMode = GetTouchMouseMode();
    bool bTwoFingerPending = m_bMagnifierOn || m_bPinchZoomEnabled;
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

void CStreamPlayer::ApplyTouchPointerMotion()
{
    uint32 unNow = GetStreamTimestamp();
    if (m_eTouchGestureState != k_ETouchStateNone) {
        // Capture pixels per window unit, with the capture stretched to the window's aspect so a
        // stroke travels alike in both directions.
        float flW = (float)m_nCaptureWidth, flH = (float)m_nCaptureHeight;
        if (m_nWindowWidth > 0 && m_nWindowHeight > 0 && flW > 0 && flH > 0) {
            float flWindowAspect = (float)m_nWindowWidth / (float)m_nWindowHeight;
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
    float flWX = (float)std::max(m_nWindowWidth - 1, 1) * m_flPrimaryX;
    float flWY = (float)std::max(m_nWindowHeight - 1, 1) * m_flPrimaryY;
    if (GetTouchMouseMode() == k_ETouchMouseModeAbsoluteCursor) {
        WarpMouseInWindow(flWX, flWY);
        m_bMouseMoving = true;
        m_nLastMouseMotionTime = unNow;
    }
    float u, v;
    WindowToVideoNormalized(&u, &v, flWX, flWY);
    AccumulateMotion(1, nDX, nDY, u, v);
    FlushMouseMotion();
}

void CStreamPlayer::BeginPinchZoom()
{
    AssertMsg(m_vecFingers.size() > 1, "m_vecFingers.Count() > 1");
    if (m_vecFingers.size() < 2)
        return;
    m_flPinchStartMidX = (m_vecFingers[0].m_flStartX + m_vecFingers[1].m_flStartX) * 0.5f;
    m_flPinchStartMidY = (m_vecFingers[0].m_flStartY + m_vecFingers[1].m_flStartY) * 0.5f;
    const float v[3] = {m_flPinchStartMidX, m_flPinchStartMidY, 1.0f};
    float out[3];
    TransformVector3x3(m_rgflWindowToVideo, v, out);
    m_flPinchAnchorU = out[0];
    m_flPinchAnchorV = out[1];
    m_flPinchStartFactor = m_flZoomFactor;
}

void CStreamPlayer::UpdatePinchZoom()
{
    if (m_vecFingers.size() < 2)
        return;
    const Finger_t &a = m_vecFingers[0], &b = m_vecFingers[1];
    float flStart = hypotf(a.m_flStartX - b.m_flStartX, a.m_flStartY - b.m_flStartY);
    float flNow = hypotf(a.m_flX - b.m_flX, a.m_flY - b.m_flY);
    float flRatio = flStart > 0.0f ? flNow / flStart : 1.0f;
    float flFactor = flRatio * m_flPinchStartFactor;
    float flMax = GetMaxZoom(), flMin = GetMinZoom();
    if (m_flZoom * flFactor > flMax)
        flFactor = flMax / m_flZoom;
    else if (m_flZoom * flFactor < flMin)
        flFactor = flMin / m_flZoom;
    m_flZoomFactor = flFactor;
    if (m_bMagnifierOn)
        return;
    // Scale about the anchor: the video point that was under the fingers' midpoint stays there.
    float s = m_flZoom * flFactor;
    float *m = m_rgflVideoToWindow;
    m[0] = m_flFitScaleX * s;
    m[4] = m_flFitScaleY * s;
    float flMidX = (a.m_flX + b.m_flX) * 0.5f, flMidY = (a.m_flY + b.m_flY) * 0.5f;
    // Translation past the fit offset that keeps the anchor under the fingers' midpoint.
    float tx = flMidX - m[0] * m_flPinchAnchorU - m_flFitOffsetX;
    float ty = flMidY - m[4] * m_flPinchAnchorV - m_flFitOffsetY;
    if (s <= 1.0f) {
        // Zoomed out the picture stays in the output: a nearly centred picture snaps to the
        // horizontal centre, and no edge leaves the output.
        float flCentreX = ((m[0] - 1.0f) + 2.0f * m_flFitOffsetX) * 0.5f;
        if (tx + flCentreX > -0.025f && tx + flCentreX < 0.025f)
            tx = -flCentreX;
        auto Keep = [](float t, float flOffset, float flSize) {
            if (t + flOffset < 0.0f)
                return -flOffset;
            if (t + flOffset + flSize > 1.0f)
                return 1.0f - flSize - flOffset;
            return t;
        };
        tx = Keep(tx, m_flFitOffsetX, m[0]);
        ty = Keep(ty, m_flFitOffsetY, m[4]);
    }
    m[2] = m_flFitOffsetX + tx;
    m[5] = m_flFitOffsetY + ty;
    float dsx = m[0] - m_flFitScaleX, dsy = m[4] - m_flFitScaleY;
    float dtx = m[2] - m_flFitOffsetX, dty = m[5] - m_flFitOffsetY;
    if (dsx * dsx + dsy * dsy <= 0.0025f && dtx * dtx + dty * dty <= 0.0025f) {
        m[0] = m_flFitScaleX;
        m[4] = m_flFitScaleY;
        m[2] = m_flFitOffsetX;
        m[5] = m_flFitOffsetY;
    }
    // What the pinch moved the picture by, folded into the pan when it ends.
    m_rgflPinchPanA[0] = m[2] - m_flFitOffsetX - m_rgflPan[0];
    m_rgflPinchPanA[1] = m[5] - m_flFitOffsetY - m_rgflPan[1];
    UpdateVideoRects();
}

bool CStreamPlayer::HandleFingerEvent(SDL_Event *pEvent)
{
    if (m_bStartupScreenActive) {
        if (pEvent->type == SDL_FINGERUP && m_bFirstFrameSeen)
            m_bStartupMayEnd = true;
        return false;
    }
    const SDL_TouchFingerEvent &f = pEvent->tfinger;
    switch (pEvent->type) {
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

bool CStreamPlayer::HandleFingerCanceled(const KlFingerCanceledEvent_t &event)
{
    if (m_bStartupScreenActive)
        return false;
    OnFingerUp(event.m_ulFingerID, true, event.m_flX, event.m_flY);
    return true;
}

bool CStreamPlayer::HandlePenEvent(const KlPenEvent_t &event)
{
    if (m_bStartupScreenActive) {
        if (event.m_eType == k_EKlPenUp && m_bFirstFrameSeen)
            m_bStartupMayEnd = true;
        return false;
    }
    float flX = event.m_flX / (float)std::max(m_nWindowWidth - 1, 1);
    float flY = event.m_flY / (float)std::max(m_nWindowHeight - 1, 1);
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
        if (bDown)
            m_bStopRequested = false;
        if (!m_pWindow)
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
