// The controller overlay: the in-stream menu for game-controller users. Holding the
// controller's overlay button for a second opens a bar along the bottom of the output (the tray)
// with a power menu, a virtual-controller panel, an on-screen keyboard, controller mouse mode,
// volume and microphone controls and, on the host's secure desktop, paste, record and replay.
//
// Threads: ProcessControllerState runs on the player's controller-input (HID report) thread;
// everything else on the main thread. One lock guards the tray's whole state (elements, focus,
// panels, keyboard, controller records) so the input thread never changes what the main thread
// is drawing. Actions on the player cross to the main thread only as queued commands, which
// RunFrame carries out; mouse motion, buttons, wheel and keys go to the player directly.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "common/hid/hiddevice.h"
#include "common/hid/hiddevicesdlgamepad.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlhashmap.h"
#include "streaming/client/overlay/dialogs/overlaydialog.h"
#include "streaming/client/overlay/overlaykeyboard.h"

class COverlaySliderElement;

typedef GamepadState_t HIDGamepadState;

// Host mouse buttons and wheel directions (the stream protocol's numbers).
enum {
    k_EControllerOverlayMouseLeft = 1,
    k_EControllerOverlayMouseRight = 2,
    k_EControllerOverlayWheelUp = 120,
    k_EControllerOverlayWheelDown = -120,
    k_EControllerOverlayWheelLeft = 3,
    k_EControllerOverlayWheelRight = 4,
};

// What the tray needs of the player beyond the dialog host. Methods marked "input thread" are
// called from the controller-input thread; all others from the main thread.
class IControllerOverlayHost : public IOverlayDialogHost, public IOverlayKeyboardListener {
public:
    // --- input thread (also main thread) ---
    // IOverlayKeyboardListener::SendKeyEvent: a key of the on-screen keyboard or mouse mode.
    virtual void SendMouseButtonDown(int eButton) = 0;
    virtual void SendMouseButtonUp(int eButton) = 0;
    virtual void SendMouseWheel(int eDirection, float flAmount) = 0;
    virtual void MoveVirtualMouse(int nDX, int nDY) = 0;
    // The stream's capture width in pixels, which mouse-mode speed scales by; 0 before the
    // stream's size is known.
    virtual float GetVideoWidth() = 0;
    // Whether a recorded input sequence exists to replay.
    virtual bool BHasRecordedInput() = 0;

    // --- main thread ---
    virtual void SetControllerOverlayOpened() = 0;
    virtual void OnPerformanceOverlayCommand(int nCommand) = 0;
    virtual void SetOverlayHoldProgress(float flProgress) = 0;
    virtual void PasteClipboardText() = 0;
    // Whether the local clipboard holds text (the paste button is offered only then).
    virtual bool BClipboardHasText() = 0;
    virtual void StartRecordingInput() = 0;
    virtual void StopRecordingInput() = 0;
    // Whether input is being recorded now.
    virtual bool BIsRecordingInput() = 0;
    virtual void StartPlayingRecordedInput() = 0;
    virtual void StopPlayingRecordedInput() = 0;
    // Whether recorded input is being replayed now.
    virtual bool BIsPlayingRecordedInput() = 0;
    virtual void MoveMouseOffScreen() = 0;
    virtual void CenterMouse() = 0;
    // The host's name in a shared session ("" when unknown).
    virtual std::string GetHostPersonaName() { return std::string(); }
    // Volume, microphone, performance overlay, stop game, disconnect, status text, the guest
    // flag and the group update come from IOverlayDialogHost.
};

// Commands handed from the input thread to RunFrame.
enum ETrayCommand {
    k_ETrayCommandOpened = 0,
    k_ETrayCommandSetState = 1,
    k_ETrayCommandActivate = 2,
    k_ETrayCommandPerformanceOverlay = 3,
};

struct TrayCommand_t {
    int m_eType = 0;
    int m_nElement = -1;
    float m_flValue = 0.0f;
};

// At most this many commands wait for RunFrame; more are dropped (logged once).
constexpr size_t k_nTrayMaxQueuedCommands = 256;

enum ETrayElement {
    k_ETrayElementBackground = 0,
    k_ETrayElementPanelButtons,
    k_ETrayElementPanelController,
    k_ETrayElementPanelKeyboard,
    k_ETrayElementStatusArea,
    k_ETrayElementStatus,
    k_ETrayElementTooltip,
    k_ETrayElementController,
    k_ETrayElementControllerGuideButton,
    k_ETrayElementControllerBackButton,
    k_ETrayElementControllerStartButton,
    k_ETrayElementControllerLeftStickButton,
    k_ETrayElementControllerRightStickButton,
    k_ETrayElementControllerLeftShoulderButton,
    k_ETrayElementControllerRightShoulderButton,
    k_ETrayElementControllerLeftTriggerButton,
    k_ETrayElementControllerRightTriggerButton,
    k_ETrayElementKeyboard,
    k_ETrayElementPasteButton,
    k_ETrayElementRecordButton,
    k_ETrayElementPlayButton,
    k_ETrayElementPerformanceOverlayButton,
    k_ETrayElementControllerButton,
    k_ETrayElementMouseModeButton,
    k_ETrayElementMouseSpeedButton,
    k_ETrayElementKeyboardButton,
    k_ETrayElementMoveMouseButton,
    k_ETrayElementAudioVolumeButton,
    k_ETrayElementAudioVolumeSlider,
    k_ETrayElementMicrophoneButton,
    k_ETrayElementMicrophoneVolumeSlider,
    k_ETrayElementPowerButton,
    k_ETrayElementMenu,
    k_ETrayElementStopStreaming,
    k_ETrayElementStopGame,
    k_ETrayElementMenuCancel,
    k_ETrayElementHostAvatar,
    k_ETrayElementHostLabel,
    k_ETrayElementCount
};

// One controller as the tray knows it.
struct TrayController_t {
    uint32 m_unCapsBits = 0;
    bool m_bMouseMode = false;
    float m_flMouseSpeed = 1.0f;
    int m_nOverlayButton = -1;
    uint32 m_unHoldStartTime = 0;
    uint32 m_unTapReplayUntil = 0;
    bool m_bReverseDiamondLayout = false;
    bool m_bComboUsed = false;
    uint32 m_unAxesCentered = 0;
    uint32 m_unButtonsReleased = 0;
    int m_nRemapFromButton = -1;
    int m_nRemapFromAxis = -1;
    int m_nRemapToButton = -1;
    int m_nRemapToAxis = -1;
    bool m_rgbMouseActions[6] = {};
    HIDGamepadState m_LastState = {};

    void Reset();
    // The face button that confirms and the one that cancels (swapped on reversed layouts).
    int ConfirmButton() const { return m_bReverseDiamondLayout ? 1 : 0; }
    int CancelButton() const { return m_bReverseDiamondLayout ? 0 : 1; }
};

constexpr int k_nTrayMouseActions = 12;

class CControllerOverlay : public COverlayDialog {
public:
    CControllerOverlay(IControllerOverlayHost *pPlayer, IOverlayRenderer *pRenderer);
    ~CControllerOverlay() override;

    const char *GetName() override { return "ControllerOverlay"; }

    // --- main thread ---
    void AddController(int nController, const HIDDeviceInfo_t &info, int nOverlayButton);
    void RemoveController(int nController);
    void SetReverseDiamondButtonLayout(int nController, bool bReverse);
    void SetActivity(int eActivity);
    void SetSecureDesktopMode(bool bOn);
    void SetKeymap(const OverlayKeymapEntry_t *pEntries, int nEntries);
    void SetCapsLock(bool bOn);
    void RunFrame() override;
    void Render() override;
    // Lays every element out again for the renderer's new size, under the lock: the input
    // thread reads and lays out (the keyboard's keys) the same elements.
    void OnRendererResized() override;

    // --- input thread ---
    // Returns true when the state was changed (the player then sends the changed state); false,
    // the state untouched, for a controller the tray does not know or a null state.
    bool ProcessControllerState(int nController, HIDGamepadState *pState);
    void QueuePerformanceOverlayCommand(int nValue);
    // What a held button or trigger is remapped to while a virtual-controller element of the tray
    // (k_ETrayElementControllerGuideButton to k_ETrayElementControllerRightTriggerButton) is
    // focused: a gamepad button in *pnButton or an axis in *pnAxis, -1 in the other. False for
    // any other element, after the log line "Unhandled selected controller element %d\n"; both
    // are -1 then. Any thread (reads nothing but its arguments).
    static bool BGetRemapTarget(int nElement, int *pnButton, int *pnAxis);

    // --- for checks (take the lock themselves) ---
    // None fails: the focus index is -1 without a focus; a controller the tray does not know
    // answers false and speed 0; GetTrayElement answers null for an index out of range or an
    // element the layout lacks.
    bool BTrayOpen();
    int GetTrayController();
    int GetFocusIndex();
    bool BPanelShown(int eWhich); // 0 power menu, 1 controller panel, 2 keyboard panel
    bool BMouseMode(int nController);
    float GetMouseSpeed(int nController);
    float GetHoldProgress();
    size_t GetQueuedCommandCount();
    int GetControllerCount();
    COverlayElement *GetTrayElement(int eIndex) const
    {
        return (eIndex >= 0 && eIndex < k_ETrayElementCount) ? m_arrTrayElements[eIndex] : nullptr;
    }
    COverlayKeyboard *GetKeyboard() const { return m_pKeyboard; }
    std::recursive_mutex &GetStateMutex() { return m_StateMutex; }
    // Moves the focus (as navigation would) for checks: under the lock.
    void SetFocusIndexForTesting(int nIndex);
    void NavigateForTesting(int eDirection);

    // COverlayDialog
    // The next visible, interactible element from pFrom in that direction along the tray's
    // neighbour table; null for a direction out of 0..3, an element outside the tray, or when
    // the table leads nowhere.
    COverlayElement *FindNeighbor(COverlayElement *pFrom, int eDirection) override;
    void MoveFocus() override;
    void SetFocus(COverlayElement *pElement) override;

private:
    void SetupTrayElements();
    void RunFrameLocked();
    // The tray element index of pElement; -1 for null or an element outside the tray.
    int IndexOf(const COverlayElement *pElement) const;
    // The record of that controller; null when it was not added.
    TrayController_t *FindController(int nController);
    void DeleteControllerLocked(int nController);

    void OpenTray(int nController);
    void CloseTray();
    void GoBack();
    void ShowControllerPanel();
    void HideControllerPanel();
    void ShowKeyboardPanel();
    void HideKeyboardPanel();
    void ShowPowerMenu();
    void HidePowerMenu();
    // The one body of the six above: nothing when the panel flag is already bShown; otherwise the
    // flag takes it, the elements are marked for an update and the focus goes to nFocusIndex.
    void SetPanelShown(bool *pbShown, bool bShown, int nFocusIndex);
    void SetFocusIndex(int nIndex);
    void ActivateTrayElement(TrayController_t *pController);
    void QueueCommand(const TrayCommand_t &cmd);
    void ExecuteCommand(const TrayCommand_t &cmd);
    void UpdateElements();
    void UpdateSecureDesktopButtons();
    void UpdateHostInfo();
    void IncreaseFocusedVolume();
    void DecreaseFocusedVolume();
    void StepFocusedVolume(float flDirection);
    void ApplyAudioVolume();
    void ApplyMicrophoneVolume();
    void SetElementImages(int eIndex, const char *pszImage, const char *pszSelected);

    // Input (the controller-input thread).
    // The steps of ProcessControllerState (input thread, state lock held): a pending secure-desktop
    // change opens or closes the tray; the overlay button's hold, tap and combo. Each of the
    // overlay-button steps is true when it changed the state the host gets.
    void ApplySecureDesktopChange(int nController);
    bool ProcessOverlayButton(int nController, TrayController_t *pController, HIDGamepadState *pState, uint32 unNow);
    // Held: the hold progress, the tray opening at the end of the hold, a face button as a
    // performance-overlay command; the button is kept from the host meanwhile.
    bool ProcessOverlayButtonHold(int nController, TrayController_t *pController, HIDGamepadState *pState,
                                  uint32 unNow);
    void QueueFaceButtonCombo(TrayController_t *pController, const HIDGamepadState *pState, uint32 unOverlayBit);
    // The later steps: a remap in progress, the open tray's navigation and activation, mouse
    // mode. Each is true when it changed the state the host gets (false: left as it came).
    bool FilterState(TrayController_t *pController, HIDGamepadState *pState);
    bool ProcessOpenTrayInput(TrayController_t *pController, HIDGamepadState *pState);
    bool ProcessMouseMode(TrayController_t *pController, HIDGamepadState *pState);
    void MoveMouseFromStick(uint32 unNow, int nX, int nY);
    void SetMouseAction(int nAction, bool bHeld);
    void RunMouseModeWithZeroState(TrayController_t *pController);

    IControllerOverlayHost *m_pHost;
    std::recursive_mutex m_StateMutex;

    CUtlHashMap<int, TrayController_t *> m_mapControllers;
    int m_eActivity = -1;
    int m_nTrayController = 0;
    bool m_bSecureDesktopMode = false;
    std::atomic<int> m_nSecureDesktopChanged{0};
    bool m_bTrayOpen = false;
    bool m_bControllerPanel = false;
    bool m_bKeyboardPanel = false;
    bool m_bPowerMenu = false;
    std::atomic<int> m_nElementsDirty{0};
    bool m_bStopGamePending = false;
    float m_flHoldProgress = 0.0f;
    COverlayElement *m_arrTrayElements[k_ETrayElementCount] = {};
    int m_nFocusIndex = -1;
    int m_nLastControllerButtonIndex = k_ETrayElementControllerGuideButton;
    COverlaySliderElement *m_pVolumeSlider = nullptr;
    COverlaySliderElement *m_pMicrophoneSlider = nullptr;
    bool m_bMouseMode = false;
    float m_flMouseSpeed = 1.0f;
    bool m_bMouseOffScreen = false;
    COverlayKeyboard *m_pKeyboard = nullptr;
    bool m_bRecordIconShown = true;
    uint32 m_unRecordBlinkTime = 0;
    bool m_bPlayIconShown = true;
    uint32 m_unPlayBlinkTime = 0;
    bool m_bClipboardHasText = false;

    std::mutex m_CommandMutex;
    std::deque<TrayCommand_t> m_queueCommands;
    bool m_bCommandOverflowLogged = false;
    bool m_bDisconnectPending = false;

    int m_rgnMouseActionPresses[k_nTrayMouseActions] = {};
    uint32 m_rgunMouseActionRepeat[k_nTrayMouseActions] = {};
    uint32 m_unLastMouseMove = 0;
    float m_flMouseRemainderX = 0.0f;
    float m_flMouseRemainderY = 0.0f;
};

// The tray's layout document and its length (built in); never null.
const char *GetControllerOverlayLayout(uint64 *pcub);
