// COverlayDialog: base of every overlay dialog, bar and tray the stream player draws over the
// picture. A dialog owns the element trees of its layout, takes pointer, touch, keyboard and
// controller input while it is on top (each input slot returns whether it consumed the event),
// keeps one focused element, moves the focus with the arrow keys or a direction (with
// auto-repeat), and turns activations into named actions ("okay", "cancel", "quit" or a
// subclass's own).
//
// The player sits above this layer: it implements IOverlayDialogHost, keeps the open dialogs in
// a list ordered by GetDialogKind, routes input to the last one and deletes a dialog when it is
// closed (CloseDialog deletes it inside the call: nothing may touch a dialog after it closed
// itself). Everything here runs on the player's main thread; controller buttons are handed to
// the main thread by the player before they reach a dialog.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"
#include "kutil/utlvector.h"

// A stream time for a timer: 0 means "no timer", so a computed 0 becomes 1; never fails.
inline uint32 NonZeroTime(uint32 unTime)
{
    return unTime == 0 ? 1 : unTime;
}

class CFarcastTogetherGroupUpdateMsg;
class CMiniProfileManager;
class COverlayDialog;
class COverlayElement;
class IOverlayRenderer;

// What the dialogs need of the stream player. The base dialog uses the first block only; the
// defaults let a test host implement just what it exercises.
class IOverlayDialogHost {
public:
    virtual ~IOverlayDialogHost() {}

    // --- dialog list and the calls of the base dialog ---
    // Takes ownership of a constructed dialog and puts it into the open-dialog list.
    virtual void ShowDialog(COverlayDialog *pDialog) = 0;
    // Removes the dialog from the list and deletes it.
    virtual void CloseDialog(COverlayDialog *pDialog) = 0;
    // The open dialog of that name; null when none is open (this default knows none).
    virtual COverlayDialog *FindDialog(const char *pszName) { (void)pszName; return nullptr; }
    virtual void PlayClickSound() {}
    virtual void StopStreaming() {}

    // --- controllers (capture-failed and shared-session dialogs) ---
    // A forwarded controller is connected.
    virtual bool BHasConnectedController() { return false; }
    // The SDL2 game-controller type of the first gamepad (SDL_GameControllerType), 0 when none.
    virtual int GetFirstGamepadType() { return 0; }
    // Any game controller is attached to this computer.
    virtual bool BAnyGamepadConnected() { return false; }
    // Whether the player offers touch controls; false in this default.
    virtual bool BSupportsTouchControls() { return false; }

    // --- the menu bar ---
    virtual void StopGame() {}
    // Ends the stream session (the stream client's disconnect).
    virtual void DisconnectClient() {}
    virtual void TogglePerformanceOverlay(bool bStore) { (void)bStore; }
    // Whether the performance overlay is shown, the window is fullscreen, and the window mode
    // may change now; the defaults answer no, no and yes.
    virtual bool BPerformanceOverlayShown() { return false; }
    virtual void SetOneToOneWindowSize() {}
    virtual void ToggleFullscreen() {}
    virtual bool BFullscreen() { return false; }
    virtual bool BWindowModeChangeAvailable() { return true; }
    // bMicrophone selects the microphone's settings, else playback's. The volume is 0..
    // GetMaxVolume (1 in the default); whether it is muted.
    virtual float GetVolume(bool bMicrophone) { (void)bMicrophone; return 1.0f; }
    virtual void SetVolume(bool bMicrophone, float flVolume) { (void)bMicrophone; (void)flVolume; }
    virtual bool BIsMuted(bool bMicrophone) { (void)bMicrophone; return false; }
    virtual void SetMuted(bool bMicrophone, bool bMuted) { (void)bMicrophone; (void)bMuted; }
    virtual float GetMaxVolume() { return 1.5f; }
    // Starts or stops sending the microphone; true when it streams afterwards, false when it
    // stopped or cannot start (no microphone; the default has none).
    virtual bool ToggleMicrophone() { return false; }
    // Whether this computer has a microphone, and whether it is being streamed now.
    virtual bool BHasMicrophone() { return false; }
    virtual bool BIsMicrophoneStreaming() { return false; }
    // The status line; "" when there is none, never null.
    virtual const char *GetStatusText() { return ""; }
    // The activity the host last reported (2 while a game runs); 0 when none was reported.
    virtual int GetActivity() { return 0; }
    // Whether the scancode may become the menu bar's hotkey; false for none (0 or less) and for
    // the caps lock key (57).
    virtual bool BIsValidMenubarHotkey(int nScancode) { return nScancode > 0 && nScancode != 57; }
    virtual void SetMenubarHotkey(int nScancode) { (void)nScancode; }

    // --- shared sessions ---
    // This client joined another user's shared session as a guest.
    virtual bool BSharedSessionGuest() { return false; }
    // The player's stored copy of the last group update; null before the first.
    virtual const CFarcastTogetherGroupUpdateMsg *GetGroupUpdate() { return nullptr; }
    // The first player's account id in the stored group update (the host), 0 when none.
    virtual uint32 GetHostAccountID();
    // The player's mini-profile cache; null when it keeps none (the dialogs then show no names
    // or avatars).
    virtual CMiniProfileManager *GetMiniProfiles() { return nullptr; }
};

// SDL3 numbers the PlayStation gamepad types 4 to 6; SDL2 calls them 3 (PS3), 4 (PS4) and 7
// (PS5). True for an SDL2 game-controller type that SDL3 numbers 4 to 6.
bool BIsPlayStationGamepadType(int nSDL2Type);

class COverlayDialog {
public:
    COverlayDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer);
    virtual ~COverlayDialog();

    COverlayDialog(const COverlayDialog &) = delete;
    COverlayDialog &operator=(const COverlayDialog &) = delete;

    // The dialog's name ("" here, never null) and its kind, by which the player orders the open
    // dialogs (0 here).
    virtual const char *GetName() { return ""; }
    virtual int GetDialogKind() { return 0; }
    // The input slots: each returns whether the dialog consumed the event (false: the player
    // passes it on, to the stream). The base consumes every event, being modal; subclasses pass
    // some on. A slot may close the dialog, which is then deleted: nothing touches it after.
    //
    // Touch: positions are fractions (0..1) of the output.
    virtual bool OnFingerDown(float fx, float fy);
    virtual bool OnFingerUp(bool bCancelled, float fx, float fy);
    virtual bool OnFingerMotion(float fx, float fy);
    // Mouse: positions are output pixels.
    virtual bool OnMouseButtonDown(int x, int y);
    virtual bool OnMouseButtonUp(int x, int y, bool bCancelled);
    virtual bool OnMouseMotion(int x, int y);
    virtual bool OnMouseWheel(int nX, int nY);
    // SDL scancodes.
    virtual bool OnKeyDown(int nScancode);
    virtual bool OnKeyUp(int nScancode);
    virtual bool OnTextInput(const char *pszText);
    // SDL gamepad button numbers 0..25.
    virtual bool OnControllerButtonDown(int nButton);
    virtual bool OnControllerButtonUp(int nButton);
    // A named action: "okay", "cancel" and "quit" (stops streaming) here. True when it was
    // handled; false for a null or unknown name.
    virtual bool OnAction(const char *pszAction);
    // The base closes (deletes) the dialog and returns true.
    virtual bool OnOkay();
    virtual bool OnCancel();
    virtual void OnRendererResized();
    virtual void RunFrame() {}
    virtual void Render();
    virtual void UpdateNavigation(int dx, int dy);
    // Directions of FindNeighbor.
    enum { k_ENavigateLeft = 0, k_ENavigateRight = 1, k_ENavigateUp = 2, k_ENavigateDown = 3 };
    // The nearest navigable element from pFrom in that direction (in line, or within a quarter
    // turn and beyond its edge); null for a null pFrom, an unknown direction or when none lies
    // that way.
    virtual COverlayElement *FindNeighbor(COverlayElement *pFrom, int eDirection);
    virtual void MoveFocus();
    virtual void SetFocus(COverlayElement *pElement);

    // Loads a layout document of exactly cubText bytes; its root elements become the dialog's.
    void LoadLayout(const char *pszText, uint64 cubText);
    // Searches the root elements from the last to the first; null when absent.
    COverlayElement *FindElement(const char *pszID);
    void ActivateFocused();
    // The topmost visible, interactible element under a point (fractions of the output); null
    // when none is there.
    COverlayElement *PickElement(float fx, float fy);
    void CollectNavigableElements(COverlayElement *pElement, CUtlVector<COverlayElement *> *pList);
    void AddKeyDirections(int *px, int *py) const;

    COverlayElement *GetFocusedElement() const { return m_pFocusedElement; }
    const CUtlVector<COverlayElement *> &GetRootElements() const { return m_vecRootElements; }
    IOverlayDialogHost *GetPlayer() const { return m_pPlayer; }
    IOverlayRenderer *GetRenderer() const { return m_pRenderer; }
    uint32 GetNextNavigateTime() const { return m_unNextNavigateTime; }
    int GetNavigateX() const { return m_nNavigateX; }
    int GetNavigateY() const { return m_nNavigateY; }

    // Whether this dialog takes controller buttons away from the host while it is on top. The
    // player's controller thread reads it (through the player's own copy) to decide suppression
    // without touching the dialog list.
    bool BConsumesControllerButtons() const { return m_bConsumesControllerButtons.load(); }

    static constexpr uint32 k_nNavigateInitialDelay = 0x4000;
    static constexpr uint32 k_nNavigateRepeatInterval = 0xccc;

protected:
    void StartNavigateMove(uint32 unNow);

    IOverlayDialogHost *m_pPlayer;
    IOverlayRenderer *m_pRenderer;
    COverlayElement *m_pFocusedElement = nullptr;
    bool m_bReturnPressed = false;
    int m_nPointerPresses = 0;
    uint32 m_unPressedButtons = 0;
    int m_nNavigateX = 0;
    int m_nNavigateY = 0;
    uint32 m_unNextNavigateTime = 0;
    bool m_bKeyLeft = false;
    bool m_bKeyRight = false;
    bool m_bKeyUp = false;
    bool m_bKeyDown = false;
    CUtlVector<COverlayElement *> m_vecRootElements;
    std::atomic<bool> m_bConsumesControllerButtons{true};
};

// SDL scancodes the dialogs react to.
constexpr int k_nDialogScancodeReturn = 40;
constexpr int k_nDialogScancodeEscape = 41;
constexpr int k_nDialogScancodeRight = 79;
constexpr int k_nDialogScancodeLeft = 80;
constexpr int k_nDialogScancodeDown = 81;
constexpr int k_nDialogScancodeUp = 82;
