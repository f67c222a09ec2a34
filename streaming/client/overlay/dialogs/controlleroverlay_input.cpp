// The controller tray's input side, on the controller-input thread: the overlay-button hold, tap
// replay and face-button combos, held-input suppression and the virtual-controller remap,
// navigation and typing while the tray is open, and controller mouse mode.
#include <cmath>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/overlay/dialogs/controlleroverlay.h"
#include "streaming/common/streampacket.h"

namespace {

constexpr int kButtonSouth = 0, kButtonEast = 1, kButtonWest = 2, kButtonNorth = 3;
constexpr int kButtonGuide = 5;
constexpr int kButtonLeftShoulder = 9, kButtonRightShoulder = 10;
constexpr int kButtonDpadUp = 11, kButtonDpadDown = 12, kButtonDpadLeft = 13, kButtonDpadRight = 14;
constexpr int kAxisLeftTrigger = 4, kAxisRightTrigger = 5;
constexpr int kButtonCount = 26;
constexpr uint32 kCapsAnalog = 1u << 2;
constexpr uint32 kCapsTriggers = 1u << 6;
constexpr uint32 kCapsSwapFace = 1u << 26;
constexpr uint32 kHoldDuration = 0x10000;
constexpr uint32 kRepeatDelay = 0x4000;
constexpr uint32 kRepeatInterval = 0xccc;

bool BHeld(const HIDGamepadState *pState, int nButton)
{
    return nButton >= 0 && nButton < 32 && (pState->buttons & (1u << nButton)) != 0;
}

bool BStickAtRest(int16 v)
{
    return v >= -10000 && v <= 10000;
}

bool BAxisAtRest(int nAxis, int16 v)
{
    return nAxis >= 4 ? v <= 10000 : BStickAtRest(v);
}

bool BStickPushedNegative(int16 v)
{
    return v < -16383;
}

bool BStickPushedPositive(int16 v)
{
    return v > 16382;
}

bool BStickMoves(int16 x, int16 y)
{
    const float fx = (float)x, fy = (float)y;
    return sqrtf(fx * fx + fy * fy) > 10000.0f;
}

void ClearState(HIDGamepadState *pState)
{
    uint8 ubMode = pState->report_mode;
    memset(pState, 0, sizeof(*pState));
    pState->report_mode = ubMode;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Controller records (main thread)
// ---------------------------------------------------------------------------------------------

TrayController_t *CControllerOverlay::FindController(int nController)
{
    int i = m_mapControllers.Find(nController);
    return i >= 0 ? m_mapControllers.Element(i) : nullptr;
}

void CControllerOverlay::DeleteControllerLocked(int nController)
{
    int i = m_mapControllers.Find(nController);
    if (i < 0)
        return;
    if (m_bTrayOpen && nController == m_nTrayController)
        CloseTray();
    TrayController_t *p = m_mapControllers.Element(i);
    m_mapControllers.RemoveAt(i);
    delete p;
}

void CControllerOverlay::AddController(int nController, const HIDDeviceInfo_t &info, int nOverlayButton)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    // A record already stored under this id goes first (closing the tray when it was its).
    DeleteControllerLocked(nController);
    TrayController_t *p = new TrayController_t();
    p->m_unCapsBits = info.caps_bits.value_or(0);
    p->m_nOverlayButton = nOverlayButton;
    p->Reset();
    p->m_unButtonsReleased = (nOverlayButton >= 0 && nOverlayButton < 32) ? (1u << nOverlayButton) : 0;
    m_mapControllers.Insert(nController, p);
}

void CControllerOverlay::RemoveController(int nController)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    DeleteControllerLocked(nController);
}

void CControllerOverlay::SetReverseDiamondButtonLayout(int nController, bool bReverse)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    if (TrayController_t *p = FindController(nController))
        p->m_bReverseDiamondLayout = bReverse;
}

// ---------------------------------------------------------------------------------------------
// The state of one controller (input thread)
// ---------------------------------------------------------------------------------------------

void CControllerOverlay::ApplySecureDesktopChange(int nController)
{
    int nExpected = 1;
    if (!m_nSecureDesktopChanged.compare_exchange_strong(nExpected, 0))
        return;
    if (m_bSecureDesktopMode) {
        if (!m_bTrayOpen)
            OpenTray(nController);
    } else {
        for (int nGuard = 0; m_bTrayOpen && nGuard < 8; ++nGuard)
            GoBack();
    }
}

void CControllerOverlay::QueueFaceButtonCombo(TrayController_t *pController, const HIDGamepadState *pState,
                                              uint32 unOverlayBit)
{
    static const int s_rgFace[4] = {kButtonSouth, kButtonEast, kButtonWest, kButtonNorth};
    for (int i = 0; i < 4; ++i) {
        if (!BHeld(pState, s_rgFace[i]))
            continue;
        int nValue = i;
        if (pController->m_unCapsBits & kCapsSwapFace)
            nValue = i ^ 1; // 1, 0, 3, 2
        QueuePerformanceOverlayCommand(nValue);
        pController->m_unButtonsReleased &= ~((1u << s_rgFace[i]) | unOverlayBit);
        pController->m_bComboUsed = true;
        break;
    }
}

bool CControllerOverlay::ProcessOverlayButtonHold(int nController, TrayController_t *pController,
                                                  HIDGamepadState *pState, uint32 unNow)
{
    const int nOverlay = pController->m_nOverlayButton;
    const uint32 unOverlayBit = 1u << nOverlay;
    if (pController->m_unHoldStartTime == 0) {
        pController->m_unHoldStartTime = NonZeroTime(unNow);
        m_flHoldProgress = 0.0f;
    }
    if ((int32)(pController->m_unHoldStartTime + kHoldDuration - unNow) <= 0) {
        // The button stays in the state: unmarked, the filter below hides it until released.
        OpenTray(nController);
        pController->m_unButtonsReleased &= ~unOverlayBit;
        m_flHoldProgress = 0.0f;
        return false;
    }
    m_flHoldProgress = (float)(unNow - pController->m_unHoldStartTime) / (float)kHoldDuration;
    if (nOverlay > kButtonNorth)
        QueueFaceButtonCombo(pController, pState, unOverlayBit);
    pState->buttons &= ~unOverlayBit;
    return true;
}

bool CControllerOverlay::ProcessOverlayButton(int nController, TrayController_t *pController, HIDGamepadState *pState,
                                              uint32 unNow)
{
    const int nOverlay = pController->m_nOverlayButton;
    const bool bOverlayValid = nOverlay >= 0 && nOverlay < kButtonCount;
    const bool bSkipOverlay = !bOverlayValid || (m_bTrayOpen && nController == m_nTrayController) ||
                              pController->m_nRemapFromButton == nOverlay ||
                              !(pController->m_unButtonsReleased & (1u << nOverlay));
    if (bSkipOverlay)
        return false;
    const uint32 unOverlayBit = 1u << nOverlay;
    const bool bOverlayHeld = BHeld(pState, nOverlay);
    if (pController->m_bComboUsed) {
        if (bOverlayHeld) {
            for (int b = 0; b <= 10; ++b)
                if (BHeld(pState, b))
                    pController->m_unButtonsReleased &= ~(1u << b);
        } else {
            pController->m_bComboUsed = false;
            pController->m_unHoldStartTime = 0;
            m_flHoldProgress = 0.0f;
        }
        return false;
    }
    if (bOverlayHeld)
        return ProcessOverlayButtonHold(nController, pController, pState, unNow);
    if (pController->m_unHoldStartTime != 0) {
        // A tap: the host sees the button for as long as it was held.
        pController->m_unTapReplayUntil = NonZeroTime(unNow + (unNow - pController->m_unHoldStartTime));
        pController->m_unHoldStartTime = 0;
        m_flHoldProgress = 0.0f;
        pState->buttons |= unOverlayBit;
        return true;
    }
    if (pController->m_unTapReplayUntil != 0) {
        if ((int32)(pController->m_unTapReplayUntil - unNow) > 0) {
            pState->buttons |= unOverlayBit;
            return true;
        }
        pController->m_unTapReplayUntil = 0;
    }
    return false;
}

bool CControllerOverlay::ProcessControllerState(int nController, HIDGamepadState *pState)
{
    std::lock_guard<std::recursive_mutex> lock(m_StateMutex);
    TrayController_t *pController = FindController(nController);
    if (!pController || !pState)
        return false;
    const uint32 unNow = GetStreamTimestamp();
    ApplySecureDesktopChange(nController);

    bool bResult = ProcessOverlayButton(nController, pController, pState, unNow);
    bResult |= FilterState(pController, pState);

    const bool bTrayController = m_bTrayOpen && nController == m_nTrayController;
    if (pController->m_bMouseMode && !bTrayController) {
        if (pController->m_unHoldStartTime != 0) {
            if (!m_bTrayOpen)
                return bResult;
        } else {
            bResult |= ProcessMouseMode(pController, pState);
        }
    }
    if (!m_bTrayOpen)
        return bResult;
    if (nController == m_nTrayController) {
        bResult |= ProcessOpenTrayInput(pController, pState);
        if (!m_bTrayOpen)
            return bResult;
    }
    if (m_bStopGamePending && m_eActivity != 2)
        CloseTray();
    return bResult;
}

bool CControllerOverlay::FilterState(TrayController_t *pController, HIDGamepadState *pState)
{
    bool bChanged = false;
    if (pController->m_nRemapFromButton >= 0) {
        if (BHeld(pState, pController->m_nRemapFromButton)) {
            if (pController->m_nRemapToButton >= 0)
                pState->buttons |= 1u << pController->m_nRemapToButton;
            else if (pController->m_nRemapToAxis >= 0)
                pState->axes[pController->m_nRemapToAxis] = 32767;
            bChanged = true;
        } else {
            pController->m_nRemapFromButton = -1;
        }
    }
    if (pController->m_nRemapFromAxis >= 0) {
        int16 v = pState->axes[pController->m_nRemapFromAxis];
        if (v > 10000) {
            if (pController->m_nRemapToButton >= 0)
                pState->buttons |= 1u << pController->m_nRemapToButton;
            else if (pController->m_nRemapToAxis >= 0)
                pState->axes[pController->m_nRemapToAxis] = v;
            bChanged = true;
        } else {
            pController->m_nRemapFromAxis = -1;
        }
    }
    for (int a = 0; a < 6; ++a) {
        if (BAxisAtRest(a, pState->axes[a])) {
            pController->m_unAxesCentered |= 1u << a;
        } else if (!(pController->m_unAxesCentered & (1u << a))) {
            pState->axes[a] = 0;
            bChanged = true;
        }
    }
    for (int b = 0; b < kButtonCount; ++b) {
        const uint32 unBit = 1u << b;
        if (!(pState->buttons & unBit)) {
            pController->m_unButtonsReleased |= unBit;
        } else if (!(pController->m_unButtonsReleased & unBit)) {
            pState->buttons &= ~unBit;
            bChanged = true;
        }
    }
    return bChanged;
}

bool CControllerOverlay::BGetRemapTarget(int nElement, int *pnButton, int *pnAxis)
{
    *pnButton = -1;
    *pnAxis = -1;
    switch (nElement) {
    case k_ETrayElementControllerGuideButton: *pnButton = 5; return true;
    case k_ETrayElementControllerBackButton: *pnButton = 4; return true;
    case k_ETrayElementControllerStartButton: *pnButton = 6; return true;
    case k_ETrayElementControllerLeftStickButton: *pnButton = 7; return true;
    case k_ETrayElementControllerRightStickButton: *pnButton = 8; return true;
    case k_ETrayElementControllerLeftShoulderButton: *pnButton = kButtonLeftShoulder; return true;
    case k_ETrayElementControllerRightShoulderButton: *pnButton = kButtonRightShoulder; return true;
    case k_ETrayElementControllerLeftTriggerButton: *pnAxis = kAxisLeftTrigger; return true;
    case k_ETrayElementControllerRightTriggerButton: *pnAxis = kAxisRightTrigger; return true;
    default:
        LogMessage("Unhandled selected controller element %d\n", nElement);
        return false;
    }
}

bool CControllerOverlay::ProcessOpenTrayInput(TrayController_t *pController, HIDGamepadState *pState)
{
    int dx = 0, dy = 0;
    for (int a = 0; a < 4; ++a) {
        int16 v = pState->axes[a];
        if (BStickAtRest(v))
            continue;
        int nSign = v < 0 ? -1 : 1;
        if (a == 0 || a == 2)
            dx += nSign;
        else
            dy += nSign;
    }
    if (!(m_bKeyboardPanel && (pController->m_unCapsBits & kCapsAnalog))) {
        if (BHeld(pState, kButtonDpadUp))
            dy -= 1;
        if (BHeld(pState, kButtonDpadDown))
            dy += 1;
        if (BHeld(pState, kButtonDpadLeft))
            dx -= 1;
        if (BHeld(pState, kButtonDpadRight))
            dx += 1;
    }
    UpdateNavigation(dx, dy);

    const int nOverlay = pController->m_nOverlayButton;
    const int nConfirm = pController->ConfirmButton();
    const int nCancel = pController->CancelButton();
    if (nOverlay >= 0 && nOverlay < 32 && BHeld(pState, nOverlay)) {
        pController->m_unButtonsReleased &= ~(1u << nOverlay);
        CloseTray();
    } else if (BHeld(pState, nCancel)) {
        pController->m_unButtonsReleased &= ~(1u << nCancel);
        GoBack();
    } else if (m_nFocusIndex >= k_ETrayElementControllerGuideButton &&
               m_nFocusIndex <= k_ETrayElementControllerRightTriggerButton) {
        int nFromButton = -1, nFromAxis = -1;
        for (int b = 0; b < kButtonCount; ++b)
            if (BHeld(pState, b) && (b == nConfirm || b == kButtonLeftShoulder || b == kButtonRightShoulder)) {
                nFromButton = b;
                break;
            }
        if (nFromButton < 0) {
            if (pState->axes[kAxisLeftTrigger] > 10000)
                nFromAxis = kAxisLeftTrigger;
            else if (pState->axes[kAxisRightTrigger] > 10000)
                nFromAxis = kAxisRightTrigger;
        }
        if (nFromButton >= 0 || nFromAxis >= 0) {
            CloseTray(); // resets the record: whatever is held stays hidden until released
            int nToButton = -1, nToAxis = -1;
            if (!BGetRemapTarget(m_nFocusIndex, &nToButton, &nToAxis)) {
                // No target: nothing is remapped.
            } else if (nFromButton >= 0 && nToButton >= 0) {
                if (nFromButton != nToButton) {
                    pController->m_nRemapFromButton = nFromButton;
                    pController->m_nRemapToButton = nToButton;
                    pController->m_unButtonsReleased |= 1u << nToButton;
                }
            } else if (nFromButton >= 0) {
                pController->m_nRemapFromButton = nFromButton;
                pController->m_nRemapToAxis = nToAxis;
                pController->m_unAxesCentered |= 1u << nToAxis;
            } else if (nToButton >= 0) {
                pController->m_nRemapFromAxis = nFromAxis;
                pController->m_nRemapToButton = nToButton;
                pController->m_unButtonsReleased |= 1u << nToButton;
            } else if (nFromAxis != nToAxis) {
                pController->m_nRemapFromAxis = nFromAxis;
                pController->m_nRemapToAxis = nToAxis;
                pController->m_unAxesCentered |= 1u << nToAxis;
            }
            return FilterState(pController, pState);
        }
    } else if (m_bKeyboardPanel && m_pKeyboard) {
        m_pKeyboard->OnKeyEvent(m_pKeyboard->GetFocusedScancode(), BHeld(pState, nConfirm), false, false);
        m_pKeyboard->OnKeyEvent(42, BHeld(pState, kButtonLeftShoulder), true, false);
        m_pKeyboard->OnKeyEvent(44, BHeld(pState, kButtonRightShoulder), true, false);
        m_pKeyboard->OnKeyEvent(225, pState->axes[kAxisLeftTrigger] > 10000, true, false);
        m_pKeyboard->OnKeyEvent(226, pState->axes[kAxisRightTrigger] > 10000, true, false);
        if (pController->m_unCapsBits & kCapsAnalog) {
            m_pKeyboard->OnKeyEvent(82, BHeld(pState, kButtonDpadUp), true, false);
            m_pKeyboard->OnKeyEvent(81, BHeld(pState, kButtonDpadDown), true, false);
            m_pKeyboard->OnKeyEvent(80, BHeld(pState, kButtonDpadLeft), true, false);
            m_pKeyboard->OnKeyEvent(79, BHeld(pState, kButtonDpadRight), true, false);
        }
    } else if (BHeld(pState, nConfirm)) {
        pController->m_unButtonsReleased &= ~(1u << nConfirm);
        ActivateTrayElement(pController);
    }
    ClearState(pState);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Controller mouse mode
// ---------------------------------------------------------------------------------------------

void CControllerOverlay::SetMouseAction(int nAction, bool bHeld)
{
    if (nAction < 0 || nAction >= k_nTrayMouseActions)
        return;
    auto send = [this](int nAction, bool bDown) {
        switch (nAction) {
        case 0: bDown ? m_pHost->SendMouseButtonDown(k_EControllerOverlayMouseLeft) : m_pHost->SendMouseButtonUp(k_EControllerOverlayMouseLeft); break;
        case 1: bDown ? m_pHost->SendMouseButtonDown(k_EControllerOverlayMouseRight) : m_pHost->SendMouseButtonUp(k_EControllerOverlayMouseRight); break;
        case 2: if (bDown) m_pHost->SendMouseWheel(k_EControllerOverlayWheelUp, 1.0f); break;
        case 3: if (bDown) m_pHost->SendMouseWheel(k_EControllerOverlayWheelDown, 1.0f); break;
        case 4: if (bDown) m_pHost->SendMouseWheel(k_EControllerOverlayWheelLeft, 1.0f); break;
        case 5: if (bDown) m_pHost->SendMouseWheel(k_EControllerOverlayWheelRight, 1.0f); break;
        default: {
            static const int s_rgKeys[6] = {82, 81, 80, 79, 40, 41};
            if (m_pKeyboard)
                m_pKeyboard->OnKeyEvent(s_rgKeys[nAction - 6], bDown, true, false);
            else
                m_pHost->SendKeyEvent(s_rgKeys[nAction - 6], bDown);
            break;
        }
        }
    };
    if (bHeld) {
        if (++m_rgnMouseActionPresses[nAction] == 1) {
            send(nAction, true);
            m_rgunMouseActionRepeat[nAction] = NonZeroTime(GetStreamTimestamp() + kRepeatDelay);
        }
    } else if (m_rgnMouseActionPresses[nAction] > 0) {
        if (--m_rgnMouseActionPresses[nAction] == 0) {
            send(nAction, false);
            m_rgunMouseActionRepeat[nAction] = 0;
        }
    }
}

void CControllerOverlay::RunMouseModeWithZeroState(TrayController_t *pController)
{
    HIDGamepadState zero = {};
    ProcessMouseMode(pController, &zero);
}

bool CControllerOverlay::ProcessMouseMode(TrayController_t *pController, HIDGamepadState *pState)
{
    const uint32 unNow = GetStreamTimestamp();
    const uint32 unCaps = pController->m_unCapsBits;
    const bool bAnalog = (unCaps & kCapsAnalog) && (unCaps & kCapsTriggers);
    const bool bShoulder = BHeld(pState, kButtonLeftShoulder) || BHeld(pState, kButtonRightShoulder);
    if (bAnalog) {
        if (!bShoulder) {
            // A resting stick would clear the other stick's sub-pixel remainder on every state
            // (losing about 2 % of a full right-stick motion): only a stick that moves is run,
            // and both at rest clear the remainders once.
            const bool bLeftMoves = BStickMoves(pState->axes[0], pState->axes[1]);
            const bool bRightMoves = BStickMoves(pState->axes[2], pState->axes[3]);
            if (bLeftMoves)
                MoveMouseFromStick(unNow, pState->axes[0], pState->axes[1]);
            if (bRightMoves)
                MoveMouseFromStick(unNow, pState->axes[2], pState->axes[3]);
            if (!bLeftMoves && !bRightMoves)
                MoveMouseFromStick(unNow, 0, 0);
        }
    } else {
        int x = BHeld(pState, kButtonDpadLeft) ? -16384 : BHeld(pState, kButtonDpadRight) ? 16383 : 0;
        int y = BHeld(pState, kButtonDpadUp) ? -16384 : BHeld(pState, kButtonDpadDown) ? 16383 : 0;
        MoveMouseFromStick(unNow, x, y);
    }
    m_unLastMouseMove = unNow;

    const HIDGamepadState &last = pController->m_LastState;
    const struct {
        int m_nButton;
        int m_nAction;
    } rgButtons[] = {
        {pController->ConfirmButton(), 10}, {pController->CancelButton(), 11}, {kButtonDpadUp, 6},
        {kButtonDpadDown, 7},               {kButtonDpadLeft, 8},              {kButtonDpadRight, 9},
    };
    for (const auto &b : rgButtons) {
        bool bNow = BHeld(pState, b.m_nButton);
        if (bNow != BHeld(&last, b.m_nButton))
            SetMouseAction(b.m_nAction, bNow);
    }

    bool rgbWheel[4] = {false, false, false, false};
    if (bAnalog && bShoulder) {
        rgbWheel[0] = BStickPushedNegative(pState->axes[1]) || BStickPushedNegative(pState->axes[3]);
        rgbWheel[1] = BStickPushedPositive(pState->axes[1]) || BStickPushedPositive(pState->axes[3]);
        rgbWheel[2] = BStickPushedNegative(pState->axes[0]) || BStickPushedNegative(pState->axes[2]);
        rgbWheel[3] = BStickPushedPositive(pState->axes[0]) || BStickPushedPositive(pState->axes[2]);
    }
    for (int i = 0; i < 4; ++i) {
        if (rgbWheel[i] != pController->m_rgbMouseActions[2 + i]) {
            pController->m_rgbMouseActions[2 + i] = rgbWheel[i];
            SetMouseAction(2 + i, rgbWheel[i]);
        }
    }

    bool bLeft, bRight;
    if (unCaps & kCapsTriggers) {
        bLeft = pState->axes[kAxisRightTrigger] > 16382;
        bRight = pState->axes[kAxisLeftTrigger] > 16382;
    } else {
        bLeft = BHeld(pState, kButtonRightShoulder);
        bRight = BHeld(pState, kButtonLeftShoulder);
    }
    if (bLeft != pController->m_rgbMouseActions[0]) {
        pController->m_rgbMouseActions[0] = bLeft;
        SetMouseAction(0, bLeft);
    }
    if (bRight != pController->m_rgbMouseActions[1]) {
        pController->m_rgbMouseActions[1] = bRight;
        SetMouseAction(1, bRight);
    }

    for (int i = 0; i < k_nTrayMouseActions; ++i) {
        uint32 unRepeat = m_rgunMouseActionRepeat[i];
        if (unRepeat == 0 || (int32)(unRepeat - unNow) > 0)
            continue;
        // Up and down again: the count stays as it is.
        int nPresses = m_rgnMouseActionPresses[i];
        m_rgnMouseActionPresses[i] = 1;
        SetMouseAction(i, false);
        SetMouseAction(i, true);
        m_rgnMouseActionPresses[i] = nPresses;
        m_rgunMouseActionRepeat[i] = NonZeroTime(unNow + kRepeatInterval);
    }

    pController->m_LastState = *pState;
    const bool bGuide = BHeld(pState, kButtonGuide);
    ClearState(pState);
    if (bGuide)
        pState->buttons |= 1u << kButtonGuide;
    return true;
}

void CControllerOverlay::MoveMouseFromStick(uint32 unNow, int nX, int nY)
{
    const float x = (float)nX, y = (float)nY;
    const float m = sqrtf(x * x + y * y);
    if (m <= 10000.0f) {
        m_flMouseRemainderX = 0.0f;
        m_flMouseRemainderY = 0.0f;
        return;
    }
    const int32 nDelta = (int32)(unNow - m_unLastMouseMove);
    const bool bNegative = nDelta < 0;
    const uint32 unAbs = bNegative ? (uint32)(-(int64)nDelta) : (uint32)nDelta;
    float flDtMs = (float)(unAbs & 0xFFFF) * 1000.0f / 65536.0f + (float)(unAbs >> 16) * 1000.0f;
    if (bNegative)
        flDtMs = -flDtMs;
    const float t = (m - 10000.0f) / 22767.0f;
    const float flSpeed = m_pHost->GetVideoWidth() * m_flMouseSpeed;
    const float flMoveX = (x / m) * t * flSpeed * flDtMs / 1000.0f + m_flMouseRemainderX;
    const float flMoveY = (y / m) * t * flSpeed * flDtMs / 1000.0f + m_flMouseRemainderY;
    const int nMoveX = (int)flMoveX, nMoveY = (int)flMoveY;
    if (nMoveX != 0 || nMoveY != 0)
        m_pHost->MoveVirtualMouse(nMoveX, nMoveY);
    m_flMouseRemainderX = flMoveX - (float)nMoveX;
    m_flMouseRemainderY = flMoveY - (float)nMoveY;
}
