// What the player's overlay UIs over the stream ask of the player core: the stream and session
// controls the open dialogs and the controller tray both offer (IStreamPlayerOverlayControls),
// and the dialogs' own needs (IStreamPlayerOverlayRoutes). The tray's own needs are in
// ui/streamplayercontrollertray.h. The core implements them; the parts hold only these
// interfaces, never the player's members. Main thread, as each part's own calls are.
#pragma once

#include <string>

#include "kbase/ktypes.h"
#include "streaming/client/session/istreamplayer.h"

class CHIDForwarding;
class IOverlayRenderer;

// The highest volume the overlays' sliders reach (1 is the stream's own level).
constexpr float k_flStreamPlayerMaxVolume = 1.5f;

// The stream and the session as the dialogs and the tray control them (main thread).
class IStreamPlayerOverlayControls
{
public:
    virtual void PlayClickSound() = 0;
    virtual void StopStreaming() = 0;
    virtual void StopGame() = 0;
    virtual void DisconnectClient() = 0;
    // The status line; empty when there is none (never fails).
    virtual const std::string &GetStatusText() const = 0;
    // The host's activity (k_EStreamActivityIdle until the host says).
    virtual EStreamActivity GetActivity() const = 0;
    // The forwarding of controllers; null while it is stopped.
    virtual CHIDForwarding *GetHIDForwarding() const = 0;
    // The performance overlay (bStore: the choice is kept in the settings).
    virtual void TogglePerformanceOverlay(bool bStore) = 0;
    // Whether the performance overlay is switched on (the start-up screen may still keep it from
    // being drawn).
    virtual bool BPerformanceOverlayShown() const = 0;
    // Volume and mute (bMicrophone selects the microphone's) and the microphone. The volume is
    // the setting's (1 unless changed; never fails).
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

protected:
    ~IStreamPlayerOverlayControls() = default;
};

// What the open-dialog list (CStreamPlayerDialogs) asks of the core besides the controls.
class IStreamPlayerOverlayRoutes : public IStreamPlayerOverlayControls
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
    // The open dialogs changed what is drawn over the video.
    virtual void UpdateOverlayActive() = 0;
    // The window.
    virtual void SetOneToOneWindowSize() = 0;
    virtual void ToggleFullscreen() = 0;
    // The menu bar hotkey.
    virtual void SetMenubarHotkey(int nScancode) = 0;

protected:
    ~IStreamPlayerOverlayRoutes() = default;
};
