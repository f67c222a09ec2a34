// CStreamPlayerInput: the player's input part, one part the player core owns. It holds the
// keycode each held key was pressed with, the screen keyboard's state, the recording and replay of
// input (streaminput.bin), the latency test's pending mark, the cursor images (the host's by id,
// and the player's own arrow), the pointer's coalesced motion and warps, the host cursor's state
// (shown, locked, its tracked position) and the touch and pen gesture machine. What it sends
// leaves through the player's IStreamPlayerHostInput; the picture's place in the window comes
// through IStreamPlayerVideoTransform; what else it needs of the player comes through
// IStreamPlayerInputRoutes. The player core implements both and routes events here. Everything
// runs on the main thread.
#pragma once

#include <vector>

#include "kbase/ktypes.h"
#include "kutil/utlhashmap.h"

class CStreamClient;
class IStreamPlayerHostInput;
class IStreamPlayerVideoTransform;
struct DRMCursor_t;
struct SDL_Cursor;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

// Events SDL2 does not have, as the player's input code takes them: a cancelled touch, and pen
// contact, motion and barrel buttons (window coordinates).
struct KlFingerCanceledEvent_t
{
    uint64 m_ulFingerID = 0;
    float m_flX = 0, m_flY = 0;
};
// How touches drive the host (the host's mouse-mode numbers).
enum ETouchMouseMode {
    k_ETouchMouseModeUnknown = 0,
    k_ETouchMouseModeRelativeCursor = 1,
    k_ETouchMouseModeAbsoluteCursor = 2,
    k_ETouchMouseModeTouch = 3,
    k_ETouchMouseModeRelative = 4,
};
enum ETouchGestureState {
    k_ETouchStateNone = 0,
    k_ETouchStatePending = 1,
    k_ETouchStateLeftButton = 2,
    k_ETouchStatePendingTwoFinger = 3,
    k_ETouchStateRightButton = 4,
    k_ETouchStateMoving = 5,
    k_ETouchStatePinch = 6,
    k_ETouchStateThreeFinger = 7,
    k_ETouchStateFourFinger = 8,
};
enum EKlPenEventType { k_EKlPenDown, k_EKlPenUp, k_EKlPenMotion, k_EKlPenButtonDown, k_EKlPenButtonUp };
struct KlPenEvent_t
{
    EKlPenEventType m_eType = k_EKlPenMotion;
    float m_flX = 0, m_flY = 0;
    bool m_bTipDown = false;
    int m_nButton = 0;
};

// What the input part asks of the rest of the player (main thread).
class IStreamPlayerInputRoutes
{
public:
    // Where input reaches the host now (never null).
    virtual IStreamPlayerHostInput *GetHostInput() const = 0;
    // The player's window; null before it is made and after it is gone.
    virtual SDL_Window *GetInputWindow() const = 0;
    // Whether the window has both the keyboard and the mouse focus (the pointer is warped only then).
    virtual bool BWindowHasInputFocus() const = 0;
    // Whether the local cursor is hidden by the negotiated settings (the host's images are then
    // neither applied nor asked for).
    virtual bool BClientCursorDisabled() const = 0;
    // Whether an overlay dialog is open: it has the pointer, so the host's cursor state is kept
    // but not applied.
    virtual bool BOverlayDialogOpen() const = 0;
    // Whether a controller drives the pointer (its motion then wins over the host's for a second).
    virtual bool BControllerMouseModeActive() const = 0;
    // Three fingers lifted together: the screen keyboard is shown or hidden.
    virtual void ToggleOnScreenKeyboard() = 0;
    // The first touch of this machine: the settings remember that it has touch input.
    virtual void OnTouchInputSeen() = 0;

protected:
    ~IStreamPlayerInputRoutes() = default;
};

class CStreamPlayerInput
{
public:
    // The client, the routes and the transform outlive the part.
    CStreamPlayerInput(CStreamClient *pClient, IStreamPlayerInputRoutes *pRoutes, IStreamPlayerVideoTransform *pTransform);
    CStreamPlayerInput(const CStreamPlayerInput &) = delete;
    CStreamPlayerInput &operator=(const CStreamPlayerInput &) = delete;

    // Keyboard: one key to the host; the release carries the keycode of its press.
    void SendKeyboardInput(int nScancode, uint16 unModifiers, bool bDown);
    // A key was pressed during this stream (the keyboard hint follows it).
    void MarkKeyboardUsed() { m_bKeyboardUsed = true; }
    // Whether a key was pressed during this stream.
    bool BKeyboardUsed() const { return m_bKeyboardUsed; }

    // Text input ("screen keyboard") and the clipboard. Without screen keyboard support the
    // host's request to show it changes nothing.
    void ShowOnScreenKeyboard();
    void StopTextInput();
    // Whether the screen keyboard is shown (ours, or SDL's on the window).
    bool BIsScreenKeyboardShown() const;
    void ToggleOnScreenKeyboard();
    // The clipboard's text to the host; nothing when the clipboard holds no text.
    void PasteClipboardText();
    // Typed text outside the start-up screen and any dialog: sent while the screen keyboard is
    // shown or when it does not begin with an ASCII byte (that reached the host as keys).
    void OnTextTyped(const char *pszText);
    void SetScreenKeyboardSupport(bool bSupported) { m_bHasScreenKeyboardSupport = bSupported; }
    void SetScreenKeyboardShown(bool bShown) { m_bScreenKeyboardShown = bShown; }

    // Recorded input, kept in streaminput.bin in the settings folder (0600: it may hold a typed
    // password). A file that cannot be read leaves the client's recording as it was; one that does
    // not parse is logged and what parsed is taken; a failed write is logged.
    void ReadRecordedInput();
    void WriteRecordedInput();
    void StartRecordingInput();
    void StopRecordingInput();
    void StartPlayingRecordedInput();
    void StopPlayingRecordedInput();
    // Whether a recording of input is held.
    bool BHasRecordedInput() const;
    // Whether input is being recorded.
    bool BIsRecordingInput() const;
    // Whether recorded input is being played back.
    bool BIsPlayingRecordedInput() const;
    // The controller overlay's record and play buttons.
    void OnRecordInputButton();
    void OnPlayRecordedInputButton();

    // The latency test: a colour sent keeps its mark pending until a frame presented with that
    // mark (or a later one) ends it; the end message keeps no mark.
    void SendLatencyTestColor(const uint8 *pColor);
    void SendLatencyTestEnd();
    uint16 GetPendingLatencyMark() const { return m_nPendingLatencyMark; }
    void OnFramePresentedWithInputMark(uint16 nMark);

    // Cursor images. The host's are cached by id: at most 256 (a new one drops one not in use; the
    // host re-sends on demand), an image without pixels or over 512 pixels a side is refused
    // (logged) and the cache is unchanged. SetCursor applies a cached image or asks the host for
    // it; nothing is applied while the client cursor is disabled or a system cursor is in use.
    void SetCursor(uint64 ulCursorID);
    void SetCursorImage(uint64 ulCursorID, int nWidth, int nHeight, int nHotX, int nHotY, const uint8 *pPixels);
    void DeleteCursor(uint64 ulCursorID);
    // System cursors: kind 0 is the host's (its current id again), 1 the player's own arrow;
    // another kind is logged and changes nothing.
    void SetSystemCursor(int eKind, bool bForce);
    // Frees every image; one in use gives way to SDL's default cursor. Called before the host
    // input goes (the player's window teardown); the part does not free them on its own.
    void FreeAllCursors();
    // Images held; 0 when none.
    int GetCursorCacheCount() const { return m_mapCursors.Count(); }
    // Whether the cursor in use is an image on the DRM cursor plane.
    bool BCursorOnDRMPlane() const { return m_CurrentCursor.m_pDRMCursor != nullptr; }

    // ---- The pointer (input/streamplayer_mouse.cpp) ----
    // Mouse events (motion, buttons, wheel) once the start-up screen is over. True when taken;
    // false, nothing sent, without a window or for another event type.
    bool HandleMouseEvent(const SDL_Event &event);
    // The local pointer to a point of the picture, or of the window (clamped into it). Nothing
    // happens without a window or without both focuses; a warp's echo is ignored within the batch.
    void WarpMouseToVideo(float flU, float flV);
    void WarpMouseInWindow(float flX, float flY);
    // Motion is coalesced per source (0 the mouse, 1 touch and pen) and leaves once per batch.
    void AccumulateMotion(int nSource, int nDX, int nDY, float flU, float flV);
    void FlushMouseMotion();
    void SendMouseButtonDown(int eButton);
    void SendMouseButtonUp(int eButton);
    void SendMouseWheel(int eDirection, float flAmount);
    // SDL's button number as the host's button (6 and up alternate X1 and X2); never fails, also
    // 0 and below give X1 or X2.
    static int MouseButtonFromSDL(int nButton);
    // The controller overlay's mouse: relative moves of the tracked cursor, its centre, its corner.
    void MoveVirtualMouse(int nDX, int nDY);
    void CenterMouse();
    void MoveMouseOffScreen();
    // End of an event batch: warps echo only within the batch they were made in.
    void EndEventBatch();
    // Warps whose echo is still to be ignored in this batch.
    int GetWarpsThisBatch() const { return m_nWarpEventsToIgnore; }
    // Whether the local mouse moved within the last 0.2 s of stream time.
    bool BMouseMoving() const { return m_bMouseMoving; }

    // ---- The host's cursor (input/streamplayer_cursor.cpp) ----
    // The host shows its cursor at (flX, flY) (video-normalised; negative: keep the position),
    // locked to that point or free; or hides it (relative mode). While a dialog has the pointer
    // the state is kept and applied when it gives the pointer back.
    void ShowCursor(float flX, float flY, bool bLocked);
    void HideCursor();
    // A dialog takes the pointer: held buttons are released on the host, the player's arrow shows.
    void ReleaseMouseForDialog();
    // The dialog gave the pointer back: the host's cursor and its state return.
    void RestoreRemoteCursor();
    // Whether the host shows its cursor.
    bool BHostCursorShown() const { return m_bHostCursorShown; }
    // Whether the host locked its cursor (relative mouse mode).
    bool BHostCursorLocked() const { return m_bHostCursorLocked; }
    // The tracked cursor in capture pixels, and its last video-normalised position.
    void GetTrackedCursor(int *pnX, int *pnY) const { *pnX = m_nCursorX, *pnY = m_nCursorY; }
    void SetTrackedCursor(int nX, int nY) { m_nCursorX = nX, m_nCursorY = nY; }
    void GetCursorNormalized(float *pflU, float *pflV) const { *pflU = m_flCursorNormX, *pflV = m_flCursorNormY; }
    // Whether a virtual mouse move asked the zoomed picture to follow the cursor; asking clears it.
    bool BTakeFollowCursorPending();

    // ---- Touch and pen (input/streamplayer_touch.cpp); positions window-normalised ----
    void OnFingerDown(uint64 ulID, float flX, float flY);
    void OnFingerMotion(uint64 ulID, float flX, float flY);
    void OnFingerUp(uint64 ulID, bool bCanceled, float flX, float flY);
    // Once per batch, and at each lifted finger: the gesture is decided and advanced.
    void UpdateTouchGesture(bool bFingerUp, bool bCanceled);
    // SDL finger events once the start-up screen is over: true when taken, false for another type.
    bool HandleFingerEvent(const SDL_Event &event);
    // A cancelled touch ends its finger like a lift (never fails: true).
    bool HandleFingerCanceled(const KlFingerCanceledEvent_t &event);
    // True when the pen event was consumed; false for a button without a window or an event type
    // the player does not map (nothing sent).
    bool HandlePenEvent(const KlPenEvent_t &event);
    // The mode touches drive the host in: relative cursor under the magnifier or where relative
    // meets a shown host cursor, otherwise the mode set.
    int GetTouchMouseMode() const;
    void SetTouchMouseMode(int eMode) { m_eTouchMouseMode = eMode; }
    void SetPinchZoomEnabled(bool bEnabled) { m_bPinchZoomEnabled = bEnabled; }
    int GetTouchGestureState() const { return m_eTouchGestureState; }
    // A pinch in progress ends (its zoom committed by the gesture's exit); otherwise nothing.
    void EndPinch();
    // Tests: the gesture state a pinch leaves, without fingers.
    void SetTouchGestureStateForTesting(int eState) { m_eTouchGestureState = eState; }

private:
    struct CursorEntry_t
    {
        SDL_Cursor *m_pCursor = nullptr;
        DRMCursor_t *m_pDRMCursor = nullptr; // the DRM cursor plane's image, instead of an SDL cursor
    };
    // An entry for the image; one that neither the plane nor SDL can make is kept empty, so
    // selecting it changes nothing. Never null.
    CursorEntry_t *CreateCursorEntry(SDL_Surface *pSurface, int nHotX, int nHotY);
    void FreeCursorEntry(CursorEntry_t *pEntry);
    void ApplyCursorEntry(const CursorEntry_t *pEntry);

    // The steps of UpdateTouchGesture: the gesture decided from the finger count (a cancel ends
    // it; no fingers end a pending tap as a click); that decision again after each round of
    // lifted fingers leaving; then the decided gesture's own work for this frame.
    void DecideTouchGesture(bool bCanceled, int eMode, bool bTwoFingerPending, uint32 unNow);
    void DecideTouchGestureAndDropLiftedFingers(bool bCanceled, int eMode, bool bTwoFingerPending, uint32 unNow);
    void AdvanceTouchGesture(int eMode, bool bTwoFingerPending, uint32 unNow);
    // Moving: the pointer follows; a second finger presses the drag button (or, early with pinch
    // or magnifier on, becomes a pending two-finger gesture); it is released with one finger left.
    void AdvanceMovingTouchGesture(bool bMoved, int eMode, bool bTwoFingerPending, uint32 unNow);
    // No fingers, relative modes: the pointer coasts on with a velocity that fades within 0.1 s.
    void CoastTouchPointer(int eMode, uint32 unNow);
    // Whether a finger has moved far enough from where it went down to count as a move.
    bool BTouchMovedFromStart() const;
    void SetTouchGestureState(int eState, bool bCanceled);
    void ApplyTouchPointerMotion();
    // The two first fingers' pinch: its start through the transform, then its ratio and midpoint.
    void BeginPinchZoom();
    void UpdatePinchZoom();
    // Both sources' pending motion dropped (after the flush).
    void ClearPendingMotion();
    // A window-normalised finger position as a normalised video point.
    void FingerToVideo(float flX, float flY, float *pflU, float *pflV);

    CStreamClient *m_pClient;
    IStreamPlayerInputRoutes *m_pRoutes;
    IStreamPlayerVideoTransform *m_pTransform;
    CUtlHashMap<int, int> m_mapKeycodeByScancode;
    bool m_bKeyboardUsed = false;
    bool m_bHasScreenKeyboardSupport = false;
    bool m_bScreenKeyboardShown = false;
    uint16 m_nPendingLatencyMark = 0;
    CUtlHashMap<uint64, CursorEntry_t *> m_mapCursors;
    CUtlHashMap<int, CursorEntry_t *> m_mapSystemCursors;
    uint64 m_nCurrentCursorId = 0;
    CursorEntry_t m_CurrentCursor;
    int m_eSystemCursor = 0;

    // The pointer: motion waiting for the batch's flush per source, warps and their echoes.
    struct PendingMotion_t
    {
        bool m_bPending = false;
        float m_flX = 0, m_flY = 0;
        int32 m_nDX = 0, m_nDY = 0;
    };
    PendingMotion_t m_PendingMotion[2];
    bool m_bMouseMoving = false;
    uint32 m_nLastMouseMotionTime = 0;
    bool m_bWarpPending = false;
    int32 m_nWarpEventsToIgnore = 0;

    // The host's cursor: shown, locked, held at its lock, and where it is tracked.
    int32 m_nCursorX = 0, m_nCursorY = 0;
    float m_flCursorNormX = 0, m_flCursorNormY = 0;
    bool m_bHostCursorShown = false;
    bool m_bHostCursorLocked = false;
    bool m_bPointerHeld = true;
    uint32 m_nVirtualMouseTime = 0;
    int32 m_nTouchMotionFlushes = 0;
    bool m_bFollowCursorPending = false;

    // Touch and pen.
    struct Finger_t
    {
        uint64 m_ulID = 0;
        bool m_bDown = false;
        uint32 m_unDownTime = 0;
        float m_flStartX = 0, m_flStartY = 0;
        float m_flPrevX = 0, m_flPrevY = 0;
        float m_flX = 0, m_flY = 0;
    };
    std::vector<Finger_t> m_vecFingers;
    int m_eTouchMouseMode = 2;
    uint64 m_nPrimaryFingerId = 0;
    float m_flPrimaryX = 0, m_flPrimaryY = 0, m_flPrimaryPrevX = 0, m_flPrimaryPrevY = 0;
    uint32 m_nGestureDecisionTime = 0;
    int m_eTouchGestureState = 0;
    float m_flTouchSubPixelX = 0, m_flTouchSubPixelY = 0;
    float m_flTouchVelocityX = 0, m_flTouchVelocityY = 0;
    uint32 m_nTouchCoastTime = 0;
    uint32 m_nTouchCursorMoveTime = 0;
    float m_flTouchSpeed = 1.0f;
    bool m_bTouchDragButtonDown = false;
    bool m_bPinchZoomEnabled = false;
};
