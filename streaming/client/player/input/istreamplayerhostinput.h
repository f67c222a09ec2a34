// IStreamPlayerHostInput: the one way the player's input reaches the host and SDL's pointer.
// Keys, mouse, text, touch and the latency test leave through it as input messages; the local
// pointer (its cursor images, visibility, relative mode and confinement) is set through it. The
// player's input code calls it on the main thread; CStreamPlayerHostInput is the real one, tests
// install recorders (CStreamPlayer::SetHostInput).
#pragma once

#include "kbase/ktypes.h"

struct SDL_Cursor;
struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

// Touch messages to the host.
enum EKlTouchMessage { k_EKlTouchDown, k_EKlTouchMotion, k_EKlTouchUp };

class IStreamPlayerHostInput
{
public:
    // Input messages to the host. unTime is stream time (16.16 s). Sending never fails here: a
    // message the session cannot send is dropped by the session (logged there).
    // One key; the release carries the keycode of its press.
    virtual void SendKeyToHost(bool bDown, uint32 unTime, int nScancode, uint16 unModifiers, int nKeycode) = 0;
    // Absolute motion (flU, flV: video-normalised) or, with bRelative, the deltas only.
    virtual void SendMouseMotionToHost(bool bRelative, uint32 unTime, int nDX, int nDY, float flU, float flV) = 0;
    virtual void SendMouseButtonToHost(bool bDown, uint32 unTime, int eButton) = 0;
    virtual void SendMouseWheelToHost(uint32 unTime, int eDirection, float flAmount) = 0;
    // UTF-8 text; null or empty sends nothing useful (the host ignores it).
    virtual void SendTextToHost(uint32 unTime, const char *pszText) = 0;
    // Asks the host for the image of a cursor id the player does not hold.
    virtual void SendGetCursorImageToHost(uint64 ulCursorID) = 0;
    // nKind is EKlTouchMessage; flU, flV video-normalised.
    virtual void SendTouchToHost(int nKind, uint32 unTime, uint64 ulFingerID, float flU, float flV, bool bCanceled) = 0;
    // Returns the input mark the message carries (frames presented with it end the test):
    // 0 when the session is not streaming (nothing sent).
    virtual uint16 SendLatencyTestToHost(uint32 unTime, uint8 r, uint8 g, uint8 b, uint8 a) = 0;

    // SDL's pointer.
    // A colour cursor from the surface (the caller keeps the surface). Null when SDL cannot make
    // one; the caller then keeps an empty entry, and selecting it changes nothing.
    virtual SDL_Cursor *CreateSDLCursor(SDL_Surface *pSurface, int nHotX, int nHotY) = 0;
    virtual void ApplySDLCursor(SDL_Cursor *pCursor) = 0;
    virtual void FreeSDLCursor(SDL_Cursor *pCursor) = 0;
    virtual void SetPointerVisible(bool bVisible) = 0;
    virtual void SetRelativeMouseMode(bool bRelative) = 0;
    // Whether SDL's relative mouse mode is on.
    virtual bool BGetRelativeMouseMode() = 0;
    // Confines the pointer to the rectangle of the window (null frees it). False when there is no
    // window or SDL refused: the pointer stays as it was.
    virtual bool SetPointerRect(SDL_Window *pWindow, const SDL_Rect *pRect) = 0;
    // SDL_BUTTON() bits of the buttons held now; 0 when none is.
    virtual uint32 GetHeldMouseButtons() = 0;

protected:
    ~IStreamPlayerHostInput() = default;
};
