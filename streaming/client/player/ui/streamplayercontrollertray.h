// CStreamPlayerControllerTray: the controller tray over the stream, a part the player core owns.
// It holds the tray (CControllerOverlay), the tray's host (what the tray asks of the player,
// answered through IStreamPlayerTrayRoutes), the overlay output size the tray was last laid out
// for, and the hand-off with the HID report thread: forwarded controller states reach the tray
// through the host, published to HID forwarding as its IHIDControllerOverlay, and the tray's key,
// pointer and button actions from that thread wait in a bounded queue the next main-thread frame
// carries out. The core makes nothing here: the tray is made on first use, once the window has an
// SDL renderer and the overlay renderer over it, and freed by Destroy.
//
// Threads: every call here is the main thread's. The HID report thread reaches only the host's
// IHIDControllerOverlay face and the tray behind it; it must be stopped (or never call again)
// before Destroy, which the core's shutdown keeps.
#pragma once

#include <memory>

#include "kbase/ktypes.h"
#include "streaming/client/player/ui/istreamplayeroverlayroutes.h"

class CControllerOverlay;
class CStreamingKeymap;
class CStreamPlayerTrayHost;
class IHIDControllerOverlay;
class IOverlayRenderer;

// What the tray part asks of the player core, besides the stream and session controls it shares
// with the open dialogs (IStreamPlayerOverlayControls). The core implements it and outlives the
// part. Main thread, every call: the tray's actions from the HID report thread are queued and
// come here from RunFrame.
class IStreamPlayerTrayRoutes : public IStreamPlayerOverlayControls
{
public:
    // The overlay renderer the tray draws with, over the window's SDL renderer; null while either
    // is missing (the tray is not made then, nor drawn). Borrowed: it outlives the tray.
    virtual IOverlayRenderer *GetTrayRenderer() const = 0;
    // Hands HID forwarding the tray's controller-state slot (null: there is no tray). Kept by the
    // forwarding for a host made later; the slot outlives every call the HID thread makes on it.
    virtual void SetHIDControllerOverlay(IHIDControllerOverlay *pOverlay) = 0;

    // The tray's keys, mouse buttons, wheel and pointer, carried out in the order they were made.
    virtual void SendKeyEvent(int nScancode, bool bDown) = 0;
    virtual void SendMouseButtonDown(int eButton) = 0;
    virtual void SendMouseButtonUp(int eButton) = 0;
    virtual void SendMouseWheel(int eDirection, float flAmount) = 0;
    virtual void MoveVirtualMouse(int nDX, int nDY) = 0;
    virtual void MoveMouseOffScreen() = 0;
    virtual void CenterMouse() = 0;
    // The capture's width in pixels (0 when not known yet); the tray's pointer speed follows it.
    virtual float GetVideoWidth() const = 0;
    virtual void PasteClipboardText() = 0;
    // Recorded input.
    virtual void StartRecordingInput() = 0;
    virtual void StopRecordingInput() = 0;
    virtual void StartPlayingRecordedInput() = 0;
    virtual void StopPlayingRecordedInput() = 0;
    // Whether a recording of input is held.
    virtual bool BHasRecordedInput() const = 0;
    // Whether input is being recorded.
    virtual bool BIsRecordingInput() const = 0;
    // Whether recorded input is being played back.
    virtual bool BIsPlayingRecordedInput() const = 0;
    // The tray was opened (the controller hint is no longer needed), its hold progress, and the
    // performance overlay's command from the tray's button.
    virtual void SetControllerOverlayOpened() = 0;
    virtual void SetOverlayHoldProgress(float flFraction) = 0;
    virtual void OnPerformanceOverlayCommand(int nCommand) = 0;

protected:
    ~IStreamPlayerTrayRoutes() = default;
};

class CStreamPlayerControllerTray
{
public:
    // The routes outlive the part. Nothing is made until the first call that needs the tray.
    explicit CStreamPlayerControllerTray(IStreamPlayerTrayRoutes *pRoutes);
    // Destroy, with the same condition: the HID report thread no longer calls.
    ~CStreamPlayerControllerTray();
    CStreamPlayerControllerTray(const CStreamPlayerControllerTray &) = delete;
    CStreamPlayerControllerTray &operator=(const CStreamPlayerControllerTray &) = delete;

    // Makes the tray and its host on the routes' renderer, at the host's activity, and publishes
    // the host to HID forwarding. False, nothing made: there is no renderer yet (a later call
    // tries again). True when the tray exists, made now or before.
    bool BEnsureCreated();
    // Unpublishes the host from HID forwarding, then frees the tray and the host. Call only once
    // the HID report thread is stopped or can no longer reach the host; nothing without a tray.
    void Destroy();

    // A forwarded device started (its overlay button is asked of the forwarding) or closed: the
    // tray adds or removes that controller, logged. The tray is made first if it can be; nothing
    // without a tray, and nothing is added while forwarding is stopped or the device is not in
    // its table.
    void OnControllerAdded(uint32 unDevice);
    void OnControllerRemoved(uint32 unDevice);
    // Each pass, before drawing: the tray is made if it can be, the queued HID-thread actions are
    // carried out through the routes, the tray is laid out again when the overlay output size
    // changed, then the tray's own frame runs. Nothing without a renderer.
    void RunFrame();
    // Draws the tray (nothing without a tray or a renderer).
    void Render();
    // The host's activity, and whether the secure desktop came or went (the tray follows it into
    // or out of its secure-desktop mode). Nothing without a tray.
    void OnActivity(int eActivity, bool bSecureDesktopChanged);
    // The host's Caps Lock and keymap for the tray's on-screen keyboard (entries without a
    // scancode or a normal keycode are left out). Nothing without a tray.
    void SetCapsLock(bool bOn);
    void SetKeymap(const CStreamingKeymap &keymap);

    // Whether the tray is made and open (false: no tray, or it is closed).
    bool BTrayOpen() const;
    // The tray, or null while it is not made. Borrowed: it stays this part's.
    CControllerOverlay *GetOverlay() const { return m_pTray.get(); }

private:
    IStreamPlayerTrayRoutes *m_pRoutes;
    // The host is made before the tray and goes after it: the tray calls it to the end.
    std::unique_ptr<CStreamPlayerTrayHost> m_pHost;
    std::unique_ptr<CControllerOverlay> m_pTray;
    // The overlay output size the tray was last laid out for.
    int m_nOutputWidth = 0;
    int m_nOutputHeight = 0;
};
