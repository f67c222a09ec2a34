// IStreamPlayerOverlayRoutes: what the player's overlay UI parts (the overlay dialogs' host and
// the controller tray's host) ask of the player core. The core implements it; the parts hold only
// this interface, never the player's members. Main thread, as each part's own calls are.
#pragma once

#include <string>

#include "kbase/ktypes.h"
#include "streaming/client/session/istreamplayer.h"

class CHIDForwarding;
class IOverlayRenderer;

class IStreamPlayerOverlayRoutes
{
public:
    // The renderer overlays draw with (null before it exists, or when none was given).
    virtual IOverlayRenderer *GetOverlayRendererTarget() const = 0;
    // Whether the stream is a guest's in a shared session (the dialogs' invitation mode).
    virtual bool BInvitationMode() const = 0;
    // Whether the window is full screen.
    virtual bool BFullscreen() const = 0;
    // A dialog takes the mouse (buttons the host holds are released, our own arrow shows), and
    // gives it back to the host's cursor.
    virtual void ReleaseMouseForDialog() = 0;
    virtual void RestoreRemoteCursor() = 0;
    // The open dialogs or the tray changed what is drawn over the video.
    virtual void UpdateOverlayActive() = 0;
    // The forwarding of controllers; null while it is stopped.
    virtual CHIDForwarding *GetHIDForwarding() const = 0;

    // The stream and the session.
    virtual void PlayClickSound() = 0;
    virtual void StopStreaming() = 0;
    virtual void StopGame() = 0;
    virtual void DisconnectClient() = 0;
    virtual const std::string &GetStatusText() const = 0;
    // The host's activity (k_EStreamActivityIdle until the host says).
    virtual EStreamActivity GetActivity() const = 0;
    // The performance overlay (bStore: the choice is kept in the settings).
    virtual void TogglePerformanceOverlay(bool bStore) = 0;
    // Whether the performance overlay is shown.
    virtual bool BPerformanceOverlayShown() const = 0;
    virtual void OnPerformanceOverlayCommand(int nCommand) = 0;
    // The window.
    virtual void SetOneToOneWindowSize() = 0;
    virtual void ToggleFullscreen() = 0;
    // Volume and mute (bMicrophone selects the microphone's) and the microphone.
    virtual float GetVolume(bool bMicrophone) = 0;
    virtual void SetVolume(bool bMicrophone, float flVolume) = 0;
    // Whether the output (or the microphone) is muted.
    virtual bool BIsMuted(bool bMicrophone) = 0;
    virtual void SetMuted(bool bMicrophone, bool bMuted) = 0;
    // Flips the microphone setting: false when it is now off or the microphone does not open.
    virtual bool ToggleMicrophone() = 0;
    // Whether a recording device is present.
    virtual bool BHasMicrophone() const = 0;
    // Whether microphone data is being sent to the host.
    virtual bool BIsMicrophoneStreaming() const = 0;
    // The menu bar hotkey and the hold progress of the menu bar and the tray.
    virtual void SetMenubarHotkey(int nScancode) = 0;
    virtual void SetControllerOverlayOpened() = 0;
    virtual void SetOverlayHoldProgress(float flFraction) = 0;

    // The tray's input, carried out on the main thread.
    virtual void SendKeyEvent(int nScancode, bool bDown) = 0;
    virtual void SendMouseButtonDown(int eButton) = 0;
    virtual void SendMouseButtonUp(int eButton) = 0;
    virtual void SendMouseWheel(int eDirection, float flAmount) = 0;
    virtual void MoveVirtualMouse(int nDX, int nDY) = 0;
    virtual void MoveMouseOffScreen() = 0;
    virtual void CenterMouse() = 0;
    // The capture's width in pixels (0 until known).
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

protected:
    ~IStreamPlayerOverlayRoutes() = default;
};
