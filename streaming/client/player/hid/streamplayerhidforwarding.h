// CStreamPlayerHIDForwarding: the player's HID forwarding, one part the player core owns. It
// holds the forwarding (its report and message threads), USB sharing with the VirtualHere
// stand-in, and the host object they ask of the session and of the player. What it needs of the
// rest of the player comes through IStreamPlayerHIDRoutes, which the player core implements.
#pragma once

#include "kbase/ktypes.h"

class CControllerPersonalizationUpdateMsg;
class CHIDForwarding;
class CHIDUSBSharing;
class CStreamClient;
class CStreamFrame;
class CStreamPlayerHIDHost;
class IHIDControllerOverlay;

// What HID forwarding asks of the rest of the player: the overlay dialogs' claim on controller
// buttons. Both are called on the HID threads.
class IStreamPlayerHIDRoutes
{
public:
    // Whether the top dialog takes the controller's buttons (forwarded states are blank then).
    virtual bool BDialogTakesControllerButtons() const = 0;
    // Hands one forwarded state's buttons to the main thread, where the top dialog gets them.
    virtual void QueueDialogControllerButtons(uint32 unButtons) = 0;

protected:
    ~IStreamPlayerHIDRoutes() = default;
};

class CStreamPlayerHIDForwarding
{
public:
    // The client and the routes outlive the part. Nothing starts until Start (main thread).
    CStreamPlayerHIDForwarding(CStreamClient *pClient, IStreamPlayerHIDRoutes *pRoutes);
    // Stops the threads and frees everything (main thread).
    ~CStreamPlayerHIDForwarding();
    CStreamPlayerHIDForwarding(const CStreamPlayerHIDForwarding &) = delete;
    CStreamPlayerHIDForwarding &operator=(const CStreamPlayerHIDForwarding &) = delete;

    // Main thread, with each stream: makes the forwarding on first use (bReservesGuide keeps the
    // guide button on this machine, for the platform overlay; the input focus starts as
    // bKeyboardFocus), takes the controller-overlay hotkey from the settings and starts the
    // message thread, and the report thread when the stream enables remote HID.
    void Start(bool bReservesGuide, bool bKeyboardFocus);
    // Main thread: stops both threads and frees the forwarding, USB sharing and the host object.
    void Stop();
    // Sockets thread: a HID message from the host, queued for the message thread (dropped while
    // forwarding is stopped or the frame is empty).
    void QueueRemoteHIDMessage(const CStreamFrame &frame);
    // Main thread: the host's controller personalization, dropped while forwarding is stopped.
    void OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &msg);
    // Main thread: the host's VirtualHere server is ready (nothing while stopped).
    void OnVirtualHereReady();
    // Main thread: the tray's controller-state slot (null while there is no tray); kept for a
    // host object made later.
    void SetControllerOverlay(IHIDControllerOverlay *pOverlay);
    // The forwarding while started, else null (main thread).
    CHIDForwarding *GetForwarding() const { return m_pForwarding; }

private:
    CStreamClient *m_pClient;
    IStreamPlayerHIDRoutes *m_pRoutes;
    IHIDControllerOverlay *m_pControllerOverlay = nullptr;
    CStreamPlayerHIDHost *m_pHost = nullptr;
    CHIDForwarding *m_pForwarding = nullptr;
    CHIDUSBSharing *m_pUSBSharing = nullptr;
};
