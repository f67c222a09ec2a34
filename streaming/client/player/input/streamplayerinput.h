// CStreamPlayerInput: the player's keyboard, text and recorded-input part, one part the player
// core owns. It holds the keycode each held key was pressed with, the screen keyboard's state,
// the recording and replay of input (streaminput.bin), the latency test's pending mark and the
// cursor images (the host's by id, and the player's own arrow); what
// it sends leaves through the player's IStreamPlayerHostInput. What it needs of the rest of the
// player comes through IStreamPlayerInputRoutes, which the player core implements. Everything
// runs on the main thread. (The pointer's motion, the host's cursor state and touch are still in the player core.)
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlhashmap.h"

class CStreamClient;
class IStreamPlayerHostInput;
struct DRMCursor_t;
struct SDL_Cursor;
struct SDL_Surface;
struct SDL_Window;

// What the input part asks of the rest of the player (main thread).
class IStreamPlayerInputRoutes
{
public:
    // Where input reaches the host now (never null).
    virtual IStreamPlayerHostInput *GetHostInput() const = 0;
    // The player's window; null before it is made and after it is gone.
    virtual SDL_Window *GetInputWindow() const = 0;
    // The host's pointer to the middle of the picture (recording and replay start from there).
    virtual void CenterPointerForRecordedInput() = 0;
    // Whether the local cursor is hidden by the negotiated settings (the host's images are then
    // neither applied nor asked for).
    virtual bool BClientCursorDisabled() const = 0;

protected:
    ~IStreamPlayerInputRoutes() = default;
};

class CStreamPlayerInput
{
public:
    // The client and the routes outlive the part.
    CStreamPlayerInput(CStreamClient *pClient, IStreamPlayerInputRoutes *pRoutes);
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
    int GetCursorCacheCount() const { return m_mapCursors.Count(); }
    // Whether the cursor in use is an image on the DRM cursor plane.
    bool BCursorOnDRMPlane() const { return m_CurrentCursor.m_pDRMCursor != nullptr; }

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

    CStreamClient *m_pClient;
    IStreamPlayerInputRoutes *m_pRoutes;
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
};
