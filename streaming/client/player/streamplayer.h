// CStreamPlayer: the stream player's core. One object per stream, made and owned by the
// stream-client entry. It implements the player interface the session client and the decoders
// call, owns the presentation of decoded frames and the event dispatch, and holds the owned parts
// it routes events to: the window and renderer with the DRM display (CStreamPlayerWindow), audio
// (CStreamPlayerAudio), input (CStreamPlayerInput: keys, text, pointer, host cursor, touch and
// pen), HID forwarding (CStreamPlayerHIDForwarding), the toast slot (CStreamPlayerToastSlot), the
// controller tray (CStreamPlayerControllerTray), the performance overlay (CStreamPlayerPerfOverlay)
// and the picture's transform (CStreamPlayerVideoTransform). Each part keeps its state private
// and reaches the core only through the narrow interface its header names.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>

#include "kbase/ktypes.h"
#include "kbase/systemservice.h"
#include "kelvomessages_streamplayer.pb.h"
#include "kutil/utlhashmap.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/player/video/frametimewindow.h"
#include "streaming/client/player/video/streamplayerperfoverlay.h"
#include "streaming/client/player/video/streamplayerpresentation.h"
#include "streaming/client/player/video/streamplayerpresentationhost.h"
#include "streaming/client/player/video/streamplayervideotransform.h"
#include "streaming/client/player/video/streamplayerwindow.h"
#include "streaming/client/player/audio/audiochunk.h"
#include "streaming/client/player/audio/streamplayeraudio.h"
#include "streaming/client/player/hid/streamplayerhidforwarding.h"
#include "streaming/client/player/input/istreamplayervideotransform.h"
#include "streaming/client/player/input/streamplayerhostinput.h"
#include "streaming/client/player/input/streamplayerinput.h"
#include "streaming/client/player/ui/istreamplayeroverlayroutes.h"
#include "streaming/client/player/ui/streamplayercontrollertray.h"
#include "streaming/client/player/ui/streamplayeroverlays.h"
#include "streaming/client/player/ui/streamplayertoastslot.h"

class CStreamClient;
class CDRMDisplay;

class CAudioJitterBuffer;
class CAppImages;
class COverlayElement;
class CStreamPlayerToast;
class IOverlayRenderer;
class COverlayRendererTarget;
class CWebRequestManager;
class CHIDForwarding;
class CControllerOverlay;
class IHIDControllerOverlay;
class CMiniProfileManager;
class COverlayDialog;
class COverlayHintBanner;
class CStreamPlayerDialogs;

// Message boxes pass this seam so that nothing blocks a headless run; the default shows an SDL
// message box. Tests install a recorder. True when the box was shown (and closed by the user);
// false when it could not be shown.
typedef bool (*StreamPlayerMessageBox_t)(const char *pszTitle, const char *pszText, SDL_Window *pParent);
void SetStreamPlayerMessageBoxHook(StreamPlayerMessageBox_t pfnHook);
// The message ShowError shows for a code; empty for a code that has none (0, 1, above 8). The
// address and relay name code 4.
std::string GetStreamErrorText(int nCode, const char *pszServerAddress, const char *pszRelay);

// Player user events (SDL_RegisterEvents is not used: the numbers are fixed).
constexpr uint32 k_unStreamPlayerEventCommand = 0x8000;
constexpr uint32 k_unStreamPlayerEventTogglePerformanceOverlay = 0x8001;
constexpr uint32 k_unStreamPlayerEventControllerAdded = 0x8002;
constexpr uint32 k_unStreamPlayerEventControllerRemoved = 0x8003;
constexpr int32 k_nStreamPlayerCommandRestartDecoder = 1;
constexpr int32 k_nStreamPlayerCommandDecoderConfigurationFailed = 2;
constexpr int32 k_nStreamPlayerCommandStopStreaming = 3;

class CStreamPlayer : public IStreamPlayer,
                      public IStreamPlayerHIDRoutes,
                      public IStreamPlayerInputRoutes,
                      public IStreamPlayerVideoTransform,
                      public IStreamPlayerOverlayRoutes,
                      public IStreamPlayerTrayRoutes,
                      public IStreamPlayerWindowRoutes,
                      public IStreamPlayerOverlaysRoutes,
                      public IStreamPlayerPerfOverlayRoutes
{
public:
    CStreamPlayer(CStreamClient *pClient, int nUniverse, int nRealm);
    ~CStreamPlayer() override;

    // Set by the entry before Init.
    void SetGameID(uint64 ulGameID);
    void SetAppID(uint64 ulAppID);
    void SetDisplayIndex(int nIndex) { m_Window.SetDisplayIndex(nIndex); }
    void SetVSync(bool bVSync) { m_Window.SetVSync(bVSync); }
    void SetMouseSpeedScale(float flScale);
    void SetInvitationMode(bool bInvitation) { m_bInvitationMode = bInvitation; }
    void SetGamepadUI(bool b) { m_bGamepadUI = b; }
    void SetPlatformOverlay(bool b) { m_bPlatformOverlay = b; }
    void SetRendererName(const char *pszName) { m_Window.SetRendererName(pszName); }
    void SetAudioBufferSize(int nSampleFrames) { m_Audio.SetBufferSize(nSampleFrames); }
    void SetDisplayScale(float flScale) { m_flDisplayScale = flScale; }

    // The recent games and their artwork; never null (made with the player).
    CAppImages *GetAppImages() { return m_pAppImages.get(); }

    // In-stream toasts (one slot, kinds and states of streamplayertoasts.h) and the start-up tip:
    // the overlays part (ui/streamplayeroverlays.h) holds them; these are its face on the player.
    void SetOverlayRendererTarget(IOverlayRenderer *pRenderer) { m_Overlays.SetOverlayRendererTarget(pRenderer); }
    // As IStreamPlayerOverlayRoutes::GetOverlayRendererTarget: null before it exists.
    IOverlayRenderer *GetOverlayRendererTarget() const override { return m_Overlays.GetOverlayRendererTarget(); }
    // Whether the stream is a guest's in a shared session.
    bool BInvitationMode() const override { return m_bInvitationMode; }
    // Whether the window is full screen.
    bool BFullscreen() const override { return m_Window.BFullscreen(); }
    // The SDL gamepad button that opens the controller overlay on the connected controller, or
    // -1 while no controller is known.
    void SetControllerOverlayButton(int nButton) { m_Overlays.SetControllerOverlayButton(nButton); }
    int GetControllerOverlayButton() const { return m_Overlays.GetControllerOverlayButton(); }
    // Whether the toast kind is one of the controller hints (hint or hold).
    static bool BIsControllerToast(int eKind);
    // Whether the toast kind is one of the menu bar hints (hint or hold).
    static bool BIsMenubarToast(int eKind);
    void QueueToast(int eKind) { m_Overlays.Toasts().Queue(eKind); }
    void HideToast() { m_Overlays.Toasts().Hide(); }
    void HideToastOfType(int eKind) { m_Overlays.Toasts().HideOfType(eKind); }
    void DestroyToast() { m_Overlays.Toasts().Destroy(); }
    // Whether a toast is showing or fading (false: none).
    bool BHasToast() const { return m_Overlays.Toasts().BHasToast(); }
    void RunToasts() { m_Overlays.Toasts().Run(); }
    void RenderToast() { m_Overlays.Toasts().Render(); }
    // The toast slot's kind (the one queued last; 0 once a toast slid out), its state and toast
    // (0 and null when the slot is empty).
    int GetToastType() const { return m_Overlays.Toasts().GetType(); }
    int GetToastState() const { return m_Overlays.Toasts().GetState(); }
    CStreamPlayerToast *GetToast() const { return m_Overlays.Toasts().GetToast(); }
    void UpdateOverlayActive() override { m_Overlays.UpdateOverlayActive(); }
    // Whether the host's overlay is active (UpdateOverlayActive).
    bool BIsOverlayActive() const { return m_Overlays.BIsOverlayActive(); }
    void ShowTips() { m_Overlays.ShowTips(); }
    // The tip's panel, the caller's; null for a number that is no tip.
    COverlayElement *CreateTipElement(int nTip) { return m_Overlays.CreateTipElement(nTip); }
    // Whether the tip may be shown now (its input is present, it was not shown recently where that
    // matters); false leaves *pnPriority at 0.
    bool BIsTipEligible(int nTip, int *pnPriority) { return m_Overlays.BIsTipEligible(nTip, pnPriority); }
    // Whether the tip is among the recently shown ones.
    bool BIsRecentTip(int nTip) const { return m_Overlays.BIsRecentTip(nTip); }
    void LoadRecentTips() { m_Overlays.LoadRecentTips(); }
    void SaveRecentTips() { m_Overlays.SaveRecentTips(); }
    void AddRecentTip(int nTip) { m_Overlays.AddRecentTip(nTip); }
    void MarkSettingsTipShown() { m_Overlays.MarkSettingsTipShown(); }
    // The recently shown tips (empty when none), the tip panel shown and its number: null and 0
    // while no tip shows.
    const std::vector<int32> &GetRecentTips() const { return m_Overlays.GetRecentTips(); }
    COverlayElement *GetTipElement() const { return m_Overlays.GetTipElement(); }
    int GetShownTip() const { return m_Overlays.GetShownTip(); }
    void CloseTips() { m_Overlays.CloseTips(); }
    // Whether touch controls are offered: never on this platform (false).
    bool BSupportsTouchControls() const { return false; }

    // Initialises SDL, audio, the window and the start-up screen (main thread). False, with a log
    // line, when SDL or the video window cannot be initialised: the player must not run.
    virtual bool Init();
    // Writes what this machine can do into the client's capabilities (main thread, from Init,
    // once SDL's video is up): suspend, window-mode change, screen keyboard, the NV12 colour
    // space and, unless already there, the system text.
    void FillClientCaps();
    // One pass: events (at most every 4 ms of stream time), then drawing. True when a frame was
    // drawn.
    virtual bool RunFrame();
    virtual void Shutdown();
    // Handles one SDL event (main thread). True when the player consumed it; false when it was not
    // the player's (the caller may pass it on); nothing is changed then.
    virtual bool HandleEvent(SDL_Event *pEvent);
    static int SDLCALL OnSDLEventWatch(void *pPlayer, SDL_Event *pEvent);
    // Through the message-box seam; blocks until the user closes the box. A box that cannot be
    // shown is logged and its message recorded for the caller of the stream client
    // (streamendreport.h).
    static void ShowMessageBox(const char *pszTitle, const char *pszText, SDL_Window *pParent);

    // Settings (streamplayer.bin) and the menu-bar hotkey.
    void ReadConfig();
    void WriteConfig();
    const CStreamPlayerConfig &GetPlayerConfig() const { return m_Config; }
    // Whether a scancode may be the menu bar hotkey (false: 0 or Caps Lock, the default is used).
    static bool BIsValidMenubarHotkey(int nScancode);
    // The stored hotkey's scancode, or Escape when the stored one is not valid; its key name (empty
    // when SDL has none for it).
    int GetMenubarHotkey() const;
    std::string GetMenubarHotkeyName() const override;
    void SetMenubarHotkey(int nScancode) override;
    void SetMenubarOverlayOpened();
    void SetControllerOverlayOpened() override;
    // Stores the user's wish for touch input (true sets wants_touch_input, false clears it: the
    // field is then absent), writes the settings file and evaluates the touch hint again. Main
    // thread; nothing in this system calls it. A failed write is logged and the wish kept in
    // memory, as WriteConfig does.
    void SetWantsTouchInput(bool bWants);
    // Shows the four-finger hint banner when it applies: not while the settings say
    // wants_touch_input, only where touch controls are supported (never on this platform) and
    // not while the start-up screen shows. Main thread.
    void UpdateTouchHint();
    void SetMenubarHoldProgress(float flFraction);
    void SetOverlayHoldProgress(float flFraction) override;
    void UpdateMenubarHotkey();
    // Volume and mute; bMicrophone selects the microphone's settings, else playback's. The
    // settings' audio part (never null) and its volume (1 unless changed; never fails).
    CStreamPlayerConfig_CAudioConfig *GetAudioConfig(bool bMicrophone);
    float GetVolume(bool bMicrophone) override;
    void SetVolume(bool bMicrophone, float flVolume) override;
    // Whether the output (or the microphone) is muted, by the setting or by the automatic mute.
    bool BIsMuted(bool bMicrophone) override;
    void SetMuted(bool bMicrophone, bool bMuted) override;
    // Sets the audio part's gain from the settings and returns it: 0 when muted (or the volume is
    // below 0), else the volume (at most the largest) to the power 1.75. Never fails.
    float UpdateAudioGain(bool bMicrophone);
    float GetAudioGain(bool bMicrophone) const { return m_Audio.GetGain(bMicrophone); }
    static float GetMaxVolume() { return k_flStreamPlayerMaxVolume; }
    void SetAutoMuted(bool bAutoMuted) { m_Audio.SetAutoMuted(bAutoMuted); }
    // Whether the automatic mute is on.
    bool BAutoMuted() const { return m_Audio.BAutoMuted(); }

    // Audio output, sound effects and the microphone: the audio part (audio/streamplayeraudio.h)
    // does the work; these are its face on the player, as the part's own declarations say.
    // Opens the playback device in the format (float or 16-bit). False, with a log line and audio
    // disabled (no device open), for another format or when SDL cannot open the device.
    bool OpenAudioDevice(EAudioFormat eFormat, int nFrequency, int nChannels)
    {
        return m_Audio.OpenPlaybackDevice(eFormat, nFrequency, nChannels);
    }
    // Never fails: always k_EAudioFormatFloat, the device's format.
    EAudioFormat GetPlaybackAudioFormat() const { return k_EAudioFormatFloat; }
    void OnAudioDeviceCallback(uint8 *pStream, int cubWanted) { m_Audio.OnPlaybackCallback(pStream, cubWanted); }
    void CloseAudio() { m_Audio.Close(); }
    // Main thread, with the playback device closed: logs the jitter buffer's counters and the
    // latency, then frees both and forgets the playback format.
    void ReleaseJitterBuffer() { m_Audio.ReleaseJitterBuffer(); }
    // Null before a playback device was opened and after ReleaseJitterBuffer.
    CAudioJitterBuffer *GetJitterBuffer() const { return m_Audio.GetJitterBuffer(); }
    // Decodes a WAV into a chunk in the device's format into *pSlot. False, *pSlot unchanged, for
    // an empty or undecodable WAV or when the conversion fails (logged).
    static bool LoadSoundEffect(const void *pWav, int cubWav, CAudioChunkRef *pSlot)
    {
        return CStreamPlayerAudio::LoadSoundEffect(pWav, cubWav, pSlot);
    }
    void PlaySoundEffect(CAudioChunk *pChunk, float flGain) { m_Audio.PlaySoundEffect(pChunk, flGain); }
    void PlayClickSound() override { m_Audio.PlayClickSound(); }
    // The click sound (an empty reference when it did not load) and the sound-effects device (0
    // when none is open).
    const CAudioChunkRef &GetClickSound() const { return m_Audio.GetClickSound(); }
    CAudioChunkRef &ClickSoundSlot() { return m_Audio.ClickSoundSlot(); }
    SDL_AudioDeviceID GetSoundEffectsDevice() const { return m_Audio.GetSoundEffectsDevice(); }
    // Pull mode (IStreamPlayer): the playback gain and the queued sound effects mixed into a
    // caller's buffer, as CStreamPlayerAudio's of the same names say. Nothing in this system
    // calls them.
    bool BHasQueuedAudio(bool *pbSilent) override { return m_Audio.BHasQueuedAudio(pbSilent); }
    void PullAudio(void *pBuffer, int cubBuffer) override { m_Audio.PullAudio(pBuffer, cubBuffer); }
    // Opens the encoder and the recording device (main thread). False, nothing open: microphone
    // streaming is off, no microphone, no audio codec negotiated, the encoder does not open, or SDL
    // cannot open the device (logged).
    bool BOpenMicrophone() { return m_Audio.BOpenMicrophone(); }
    void CloseMicrophone() { m_Audio.CloseMicrophone(); }
    void SetMicrophoneAvailable(bool bPresent) { m_Audio.SetMicrophoneAvailable(bPresent); }
    // Closes the microphone, flips the microphone setting (sent to the host) and opens it again:
    // BOpenMicrophone's result, false when the setting is now off.
    bool ToggleMicrophone() override { return m_Audio.ToggleMicrophone(); }
    // Whether a recording device is present.
    bool BHasMicrophone() const override { return m_Audio.BHasMicrophone(); }
    // Whether microphone data is being sent to the host.
    bool BIsMicrophoneStreaming() const override { return m_Audio.BIsMicrophoneStreaming(); }
    // Whether the recording device is open.
    bool BMicrophoneOpen() const { return m_Audio.BMicrophoneOpen(); }
    // 0 when the recording device is not open.
    SDL_AudioDeviceID GetMicrophoneDevice() const { return m_Audio.GetMicrophoneDevice(); }
    void OnMicrophoneCallback(uint8 *pStream, int cubAvailable) { m_Audio.OnMicrophoneCallback(pStream, cubAvailable); }
    void ProcessMicrophoneSamples(int16 *pSamples, int cubSamples) { m_Audio.ProcessMicrophoneSamples(pSamples, cubSamples); }
    // Recording-device added or removed (playback devices are ignored): true when handled.
    bool HandleAudioDeviceEvent(const SDL_Event &event) { return m_Audio.HandleAudioDeviceEvent(event); }

    // Where input reaches the host and SDL's pointer (main thread): the player's own
    // CStreamPlayerHostInput unless another is installed (null puts the player's own back). An
    // installed one outlives every use by the player; tests install recorders.
    void SetHostInput(IStreamPlayerHostInput *pHostInput) { m_pHostInput = pHostInput ? pHostInput : &m_HostInput; }
    IStreamPlayerHostInput *GetHostInput() const override { return m_pHostInput; }
    // What the window and presentation ask of the session and the machine (main thread): the
    // player's own CStreamPlayerPresentationHost unless another is installed (null puts the
    // player's own back). An installed one outlives every use by the player; tests install theirs.
    void SetPresentationHost(IStreamPlayerPresentationHost *pHost)
    {
        m_pPresentationHost = pHost ? pHost : &m_PresentationHost;
    }

    // Keyboard: one key to the host (the release carries the keycode of its press).
    // Keys, text, the screen keyboard, recorded input and the latency test: the input part
    // (input/streamplayerinput.h) does the work; these are its face on the player.
    void SendKeyboardInput(int nScancode, uint16 unModifiers, bool bDown)
    {
        m_Input.SendKeyboardInput(nScancode, unModifiers, bDown);
    }
    void SendKeyEvent(int nScancode, bool bDown) override { SendKeyboardInput(nScancode, 0, bDown); }
    // Whether a key was pressed during this stream.
    bool BKeyboardUsed() const { return m_Input.BKeyboardUsed(); }

    // The picture's place in the output: fit, zoom and pan, rectangles and letterbox bars. The
    // transform part (video/streamplayervideotransform.h) does the arithmetic; these are its face.
    void OnOutputResized();
    // The fit for a video of the given size in an output and window of the given sizes.
    void FitVideoToOutput(int nVideoWidth, int nVideoHeight, int nOutputWidth, int nOutputHeight, int nWindowWidth,
                          int nWindowHeight);
    void SetZoom(float flZoom, float flCenterX, float flCenterY);
    void ResetZoom() { SetZoom(1.0f, 0.0f, 0.0f); }
    // Ends a pinch in progress (its zoom kept), then ResetZoom.
    void ResetView();
    // IStreamPlayerVideoTransform's pinch: the anchor under the fingers' starting midpoint, the
    // live zoom about it, and its end (its factor folds into the zoom and its pan into the pan;
    // the transform keeps what the pinch left in it).
    void BeginPinchZoom(float flStartMidX, float flStartMidY) override;
    void UpdatePinchZoom(float flRatio, float flMidX, float flMidY) override;
    void CommitPinchZoom() override;
    // As CStreamPlayerVideoTransform's of the same names (they never fail).
    float GetZoom() const { return m_Transform.GetZoom(); }
    float GetMinZoom() { return m_Transform.GetMinZoom(); }
    float GetMaxZoom() { return m_Transform.GetMaxZoom(); }
    void FollowCursor() override;
    void UpdateHighResCapture();
    // As CStreamPlayerVideoTransform's GetVideoToWindow, GetTextureRect and GetLetterboxBars: what
    // the last fit left (never fails; the identity and empty rectangles before a fit).
    const float *GetVideoToWindowTransform() const { return m_Transform.GetVideoToWindow(); }
    SDL_Rect GetTextureRect() const { return m_Transform.GetTextureRect(); }
    const SDL_FRect *GetLetterboxBars() const { return m_Transform.GetLetterboxBars(); }
    // Rounds to the nearest integer and snaps a last digit of 1 down and of 9 up (1079 -> 1080);
    // never fails.
    static int RoundAndSnap(float flValue) { return CStreamPlayerVideoTransform::RoundAndSnap(flValue); }

    // Window points to normalised video coordinates and back (IStreamPlayerVideoTransform), the
    // window size of the last fit and the host's capture size.
    void WindowToVideoNormalized(float *pflX, float *pflY, float flWindowX, float flWindowY) override
    {
        m_Transform.WindowToVideoNormalized(pflX, pflY, flWindowX, flWindowY);
    }
    void VideoNormalizedToWindow(float *pflX, float *pflY, float flU, float flV) override
    {
        m_Transform.VideoNormalizedToWindow(pflX, pflY, flU, flV);
    }
    void GetFittedWindowSize(int *pnWidth, int *pnHeight) const override { m_Transform.GetFittedWindowSize(pnWidth, pnHeight); }
    void GetCaptureSize(int *pnWidth, int *pnHeight) const override { *pnWidth = m_nCaptureWidth, *pnHeight = m_nCaptureHeight; }

    // The pointer: the input part (input/streamplayerinput.h) does the work; these are its face
    // on the player.
    void WarpMouseToVideo(float flU, float flV) { m_Input.WarpMouseToVideo(flU, flV); }
    void WarpMouseInWindow(float flX, float flY) { m_Input.WarpMouseInWindow(flX, flY); }
    void AccumulateMotion(int nSource, int nDX, int nDY, float flU, float flV)
    {
        m_Input.AccumulateMotion(nSource, nDX, nDY, flU, flV);
    }
    void FlushMouseMotion() { m_Input.FlushMouseMotion(); }
    void SendMouseButtonDown(int eButton) override { m_Input.SendMouseButtonDown(eButton); }
    void SendMouseButtonUp(int eButton) override { m_Input.SendMouseButtonUp(eButton); }
    void SendMouseWheel(int eDirection, float flAmount) override { m_Input.SendMouseWheel(eDirection, flAmount); }
    // As CStreamPlayerInput::MouseButtonFromSDL.
    static int MouseButtonFromSDL(int nButton) { return CStreamPlayerInput::MouseButtonFromSDL(nButton); }
    // The capture's width; 0 when not known yet.
    float GetVideoWidth() const override { return (float)m_nCaptureWidth; }

    // ---- Input: host cursors, text and clipboard, recorded input, touch and pen ----
    // Cursors. Kind 0 is the host's cursor, 1 the player's own arrow (the input part's images).
    void SetSystemCursor(int eKind, bool bForce) { m_Input.SetSystemCursor(eKind, bForce); }
    void ReleaseMouseForDialog() override { m_Input.ReleaseMouseForDialog(); }
    void RestoreRemoteCursor() override { m_Input.RestoreRemoteCursor(); }
    // Each frame: a hardware cursor on the DRM cursor plane follows the local pointer.
    void DrawCursor();
    // Whether the host shows its cursor.
    bool BHostCursorShown() const { return m_Input.BHostCursorShown(); }
    // Whether the host locked its cursor (relative mouse mode).
    bool BHostCursorLocked() const { return m_Input.BHostCursorLocked(); }
    // Cursor images held; 0 when none.
    int GetCursorCacheCount() const { return m_Input.GetCursorCacheCount(); }
    void GetTrackedCursor(int *pnX, int *pnY) const { m_Input.GetTrackedCursor(pnX, pnY); }
    // The controller overlay's mouse.
    void MoveVirtualMouse(int nDX, int nDY) override { m_Input.MoveVirtualMouse(nDX, nDY); }
    void CenterMouse() override { m_Input.CenterMouse(); }
    void MoveMouseOffScreen() override { m_Input.MoveMouseOffScreen(); }
    // Text input ("screen keyboard") and the clipboard.
    void StopTextInput() { m_Input.StopTextInput(); }
    // Whether the screen keyboard is up: as our own layer set it, or as SDL reports it for the
    // window (our layer alone while there is no window).
    virtual bool BIsScreenKeyboardShown() { return m_Input.BIsScreenKeyboardShown(); }
    void ToggleOnScreenKeyboard() override { m_Input.ToggleOnScreenKeyboard(); }
    void PasteClipboardText() override { m_Input.PasteClipboardText(); }
    // The screen keyboard support SDL2 lacks under X11: set by our own layer and by tests.
    void SetScreenKeyboardSupport(bool bSupported) { m_Input.SetScreenKeyboardSupport(bSupported); }
    void SetScreenKeyboardShown(bool bShown) { m_Input.SetScreenKeyboardShown(bShown); }
    // Recorded input (streaminput.bin; failures as the input part's declarations say) and the
    // latency test.
    void ReadRecordedInput() { m_Input.ReadRecordedInput(); }
    void WriteRecordedInput() { m_Input.WriteRecordedInput(); }
    void StartRecordingInput() override { m_Input.StartRecordingInput(); }
    void StopRecordingInput() override { m_Input.StopRecordingInput(); }
    void StartPlayingRecordedInput() override { m_Input.StartPlayingRecordedInput(); }
    void StopPlayingRecordedInput() override { m_Input.StopPlayingRecordedInput(); }
    // Whether a recording of input is held.
    bool BHasRecordedInput() const override { return m_Input.BHasRecordedInput(); }
    // Whether input is being recorded.
    bool BIsRecordingInput() const override { return m_Input.BIsRecordingInput(); }
    // Whether recorded input is being played back.
    bool BIsPlayingRecordedInput() const override { return m_Input.BIsPlayingRecordedInput(); }
    // The controller overlay's record and play buttons.
    void OnRecordInputButton() { m_Input.OnRecordInputButton(); }
    void OnPlayRecordedInputButton() { m_Input.OnPlayRecordedInputButton(); }
    virtual void SendLatencyTestColor(const uint8 *pColor) { m_Input.SendLatencyTestColor(pColor); }
    virtual void SendLatencyTestEnd() { m_Input.SendLatencyTestEnd(); }
    // The mark of the latency test waiting for its frame; 0 when none waits.
    uint16 GetPendingLatencyMark() const { return m_Input.GetPendingLatencyMark(); }
    // A presented frame carrying this input mark (or a later one) ends the pending test.
    void OnFramePresentedWithInputMark(uint16 nMark) { m_Input.OnFramePresentedWithInputMark(nMark); }
    // Touch and pen (the input part's; positions window-normalised, 0..1 across the window).
    void OnFingerDown(uint64 ulID, float flX, float flY) { m_Input.OnFingerDown(ulID, flX, flY); }
    void OnFingerMotion(uint64 ulID, float flX, float flY) { m_Input.OnFingerMotion(ulID, flX, flY); }
    void OnFingerUp(uint64 ulID, bool bCanceled, float flX, float flY) { m_Input.OnFingerUp(ulID, bCanceled, flX, flY); }
    void UpdateTouchGesture(bool bFingerUp, bool bCanceled) { m_Input.UpdateTouchGesture(bFingerUp, bCanceled); }
    // As CStreamPlayerInput::GetTouchMouseMode; it and the gesture state and live zoom factor
    // below never fail.
    int GetTouchMouseMode() const { return m_Input.GetTouchMouseMode(); }
    void SetTouchMouseMode(int eMode) { m_Input.SetTouchMouseMode(eMode); }
    void SetPinchZoomEnabled(bool bEnabled) { m_Input.SetPinchZoomEnabled(bEnabled); }
    int GetTouchGestureState() const { return m_Input.GetTouchGestureState(); }
    float GetZoomFactor() const { return m_Transform.GetZoomFactor(); }
    // SDL2 has no finger-cancel event and no pen API: these take our own event structs.
    // True when the cancel was the player's (touch input is on, the start-up screen is over);
    // false, nothing done, otherwise.
    bool HandleFingerCanceled(const KlFingerCanceledEvent_t &event);
    // True when the pen event was consumed; false while the start-up screen shows, when pen input
    // is off or the event is not one the player maps (nothing sent).
    bool HandlePenEvent(const KlPenEvent_t &event);

    // Whether peer-to-peer connections are allowed by the settings.
    bool BAllowP2P() const;
    void StopStreaming() override;
    void StopGame() override;
    void PumpEvents();
    void RequestQuit();

    // State for the overlay UI and tests.
    // The window and its renderer; null before they are made and after they went.
    SDL_Window *GetWindow() const { return m_Window.GetWindow(); }
    SDL_Renderer *GetRenderer() const { return m_Window.GetRenderer(); }
    const std::string &GetStatusText() const override { return m_sStatusText; }
    const std::string &GetTitle() const { return m_sTitle; }
    // The host's activity (k_EStreamActivityIdle until the host says).
    EStreamActivity GetActivity() const override { return m_eActivity; }
    uint64 GetAppID() const { return m_ulAppID; }
    // Whether the user asked to stop streaming.
    bool BStopRequested() const { return m_bStopRequested; }
    // Whether the host put the stream in spectator mode (input is not sent).
    bool BSpectatorMode() const { return m_bSpectatorMode; }
    // Whether the host shows its secure desktop.
    bool BSecureDesktop() const { return m_bSecureDesktop; }
    // The letterboxed rectangle the video fills in the output, in output pixels (empty before a
    // fit; never fails).
    SDL_Rect GetVideoRect() const { return m_Transform.GetVideoRect(); }
    // Frames presented, and passes that drew the overlays and presented through SDL; 0 when none.
    uint32 GetPresentedFrameCount() const { return m_Presentation.GetPresentedFrameCount(); }
    uint32 GetOverlayPassCount() const { return m_Presentation.GetOverlayPassCount(); }
    // True while anything is to be drawn over the video: the performance overlay or a status
    // icon, the start-up screen, a dialog, the open controller tray, a toast, the hint banner,
    // the host's cursor drawn by us. Main thread.
    bool BNeedsOverlayPass() const;

    // IStreamPlayer
    // As IStreamPlayer: false when the playback device does not open (OpenAudioDevice).
    bool StartAudio(int nFrequency, int nChannels) override;
    // As IStreamPlayer: the window is already open, so this never fails (true).
    bool BStartVideo(int nWidth, int nHeight) override;
    // Decoder threads. The audio frame goes to the audio part's jitter buffer; the video frame into
    // the frame queue of the player base (IStreamPlayer owns it, streamvideoframequeue.h), and
    // belongs to the queue afterwards. A null frame is ignored.
    void OnAudioFrame(IAudioFrame *pFrame) override;
    void OnVideoFrame(IVideoFrame *pFrame) override;
    void ShowError(int nCode) override;
    // Tells the user the host fell silent past the connection's inactivity limit (main thread,
    // once the session has ended): the box of ShowError with its own text.
    void ShowConnectionLost();
    void OnStreamStart() override;
    void OnStreamStop() override {}
    void SetActivity(EStreamActivity eActivity, uint64 ulGameID, const char *pszGameName) override;
    // The host goes to sleep: the device's system service is asked to sleep too.
    void OnSystemSuspend() override { m_SystemService.BSendSleep(); }
    void OnStreamingClientConfig(const CStreamingClientConfig &config, bool bFromHost) override;
    void SetTargetFramerate(uint32 unNumerator, uint32 unDenominator, uint32 unReasons) override;
    void SetTargetBitrate(int32) override {}
    void SetCaptureSize(int nWidth, int nHeight) override;
    void SetTitle(const char *pszTitle) override;
    void SetIcon(int nWidth, int nHeight, const uint8 *pPixels) override;
    void SetFlashState(uint32, uint32, uint32) override {}
    void ShowCursor(float flX, float flY, bool bLocked) override { m_Input.ShowCursor(flX, flY, bLocked); }
    void HideCursor() override { m_Input.HideCursor(); }
    void SetCursor(uint64 ulCursorID) override { m_Input.SetCursor(ulCursorID); }
    void SetCursorImage(uint64 ulCursorID, int nWidth, int nHeight, int nHotX, int nHotY, const uint8 *pPixels) override
    {
        m_Input.SetCursorImage(ulCursorID, nWidth, nHeight, nHotX, nHotY, pPixels);
    }
    void SetCursorScale(float flScale) override { m_flCursorScale = flScale; }
    void DeleteCursor(uint64 ulCursorID) override { m_Input.DeleteCursor(ulCursorID); }
    void SetOverlayEnabled(bool) override {}
    void SetGammaRamp(const uint8 *) override {}
    void OnVirtualHereReady(uint32) override { m_HID.OnVirtualHereReady(); }
    void SetSpectatorMode(bool bEnabled) override { m_bSpectatorMode = bEnabled; }
    void SetTouchConfigActive(uint32 unAppID, uint64 ulCreator, uint32 unRevision) override;
    // Ask the host for a touch-control icon of the game, and store the game's touch-control layout
    // with the host (CStreamClient's SendGetTouchIconData and SendSaveTouchConfigLayout: nothing
    // is sent while the session does not stream). Main thread; nothing in this system calls them.
    void RequestTouchIconData(uint32 unAppID, const char *pszIcon);
    void SaveTouchConfigLayout(uint32 unAppID, const std::string &sLayout);
    void SetTouchConfigData(uint32, uint64, uint32, const std::string &, const std::string &) override {}
    void SetTouchIconData(uint32, const char *, const std::string &) override {}
    void ToggleMagnification() override { SetMagnification(!m_Transform.BMagnifierOn()); }
    // The on-screen keyboard of the controller tray follows the host's (the tray part's).
    void SetCapsLock(bool bOn) override { m_Tray.SetCapsLock(bOn); }
    void SetKeymap(const CStreamingKeymap &keymap) override { m_Tray.SetKeymap(keymap); }
    void ShowOnScreenKeyboard() override { m_Input.ShowOnScreenKeyboard(); }
    void OnFarcastTogetherGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg) override;
    void SetInputTemporarilyDisabled(bool bDisabled) override;
    void OnCaptureFailed(ECaptureFailedReason eReason) override;
    void SetQualityOverride(int32) override {}
    void SetBitrateOverride(int32) override {}
    void OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &msg) override
    {
        m_HID.OnControllerPersonalizationUpdate(msg);
    }
    void OnControllerConfig(const CControllerConfigMsg &) override {}

protected:
    // Logs the text and shows it in the "Streaming Error" box, over the window when there is one.
    void ShowStreamingError(const std::string &sText);
    // What reaches the host and the session: tests record these.
    void DisconnectClient() override;
    virtual void SendStopRequestToHost();
    // The menu bar opened by holding the hotkey (the overlay dialog comes with the overlay UI).
    virtual void OpenMenubar();
    // The toast kind the hold progress is shown in (0 when none), and its fraction.
    int GetHoldToastKind() const { return m_Overlays.GetHoldToastKind(); }
    float GetHoldToastProgress() const { return m_Overlays.GetHoldToastProgress(); }

    // Handles a key event (hotkeys first, then to the host). True when consumed; false while the
    // start-up screen shows or when it was not the player's: nothing is sent to the host then.
    bool HandleKeyEvent(SDL_Event *pEvent);
    // As HandleKeyEvent, for mouse motion, buttons and the wheel.
    bool HandleMouseEvent(SDL_Event *pEvent);
    // Whether the local cursor is hidden by the settings or the host's lock.
    bool BClientCursorDisabled() const override;
    // A dialog of the open-dialog list is open (ui/streamplayerdialogs.cpp).
    // Whether an overlay dialog is open (it then takes the input).
    bool BOverlayDialogOpen() const override;
    // Whether a controller drives the pointer: never here (false).
    bool BControllerMouseModeActive() const override { return false; }
    virtual void OnToggleFullscreenKey();
    // As HandleKeyEvent, for text input (sent as text while text input is on).
    bool HandleTextEvent(SDL_Event *pEvent);
    // As HandleKeyEvent, for touches (false when touch input is off).
    bool HandleFingerEvent(SDL_Event *pEvent);
    void DestroyWindowAndRenderer();
    // The render pass (main thread): takes the newest due frame, draws it and the overlays and
    // presents. False when there was nothing to draw (no new frame, no stall, no forced redraw) or
    // the renderer could not draw: nothing was presented, the frames stay queued.
    bool RenderFrame();
    // The steps of one render pass, in order (main thread).
    struct RenderPass_t
    {
        IVideoFrame *m_pDraw = nullptr; // what is drawn this pass
        bool m_bTookFrame = false;      // a frame was taken from the queue this pass
        bool m_bSkipToAccounting = false; // minimised: nothing is drawn, the frame is still accounted
    };
    // Takes the newest due frame (remaking the video resources for a new format or size), or the
    // previous one again when the stream stalled. False: no new frame, no stall and no forced
    // redraw, so the pass ends with nothing presented.
    bool BPickFrameToDraw(bool bVideoEnabled, RenderPass_t *pPass);
    // Draws the picked frame (or clears) and then the overlays, and presents. False: the start-up
    // screen waits for the next frame, nothing presented.
    bool BDrawPass(bool bVideoEnabled, RenderPass_t *pPass);
    // Without a frame to draw: clears the window, finishing (not drawing) frames that come during
    // the start-up screen. False as BDrawPass.
    bool BClearWithoutFrame(bool bVideoEnabled, RenderPass_t *pPass);
    // The overlays over the drawn picture (or the start-up screen), then the present.
    void DrawOverlaysAndPresent(IVideoFrame *pDraw);
    // The current frame (and the ids skipped before it) accounted once, into the frame window
    // and the performance graph.
    void AccountCurrentFrame();
    // With the first frame (or without video): the start-up screen ends, or may end after its
    // minimum time.
    void AdvanceStartupScreen(bool bVideoEnabled, bool bTookFrame);
    void SetStatusText(const char *pszFormat, const char *pszArg);

    int m_nUniverse;
    int m_nRealm;
    // The audio part: playback, gains, sound effects and the microphone.
    CStreamPlayerAudio m_Audio;
    // The HID forwarding part; it reaches the dialogs through this player's routes.
    CStreamPlayerHIDForwarding m_HID;
    // Input to the host and SDL's pointer: the real path, and the one in use.
    CStreamPlayerHostInput m_HostInput;
    IStreamPlayerHostInput *m_pHostInput = &m_HostInput;
    // The session and the machine as the presentation sees them: the real path, and the one in use.
    CStreamPlayerPresentationHost m_PresentationHost;
    IStreamPlayerPresentationHost *m_pPresentationHost = &m_PresentationHost;
    // The keyboard, text and recorded-input part; it reaches the window and the pointer through
    // this player's routes.
    CStreamPlayerInput m_Input;
    // IStreamPlayerInputRoutes (main thread). The window; null while there is none.
    SDL_Window *GetInputWindow() const override { return m_Window.GetWindow(); }
    // Whether the window has both the keyboard and the mouse focus.
    bool BWindowHasInputFocus() const override { return m_Window.BKeyboardFocus() && m_Window.BMouseFocus(); }
    void OnTouchInputSeen() override;
    // The games this host played and their store artwork (the start-up screen's collage). The
    // player never writes the recent-games list: the shell owns it.
    std::unique_ptr<CWebRequestManager> m_pWebRequests;
    std::unique_ptr<CAppImages> m_pAppImages;
    // Initialised in the constructor, run every event pump, told whether a game streams, shut
    // down by the destructor.
    CSystemServiceClient m_SystemService;
    // The overlay renderer, the start-up images and tip, the toasts (main thread); it asks the
    // core through IStreamPlayerOverlaysRoutes.
    CStreamPlayerOverlays m_Overlays{this};
    // IStreamPlayerOverlaysRoutes (GetMenubarHotkeyName, BHasMicrophone and BInvitationMode are
    // declared with the settings, audio and toasts above).
    // Whether the settings hold a touch-input choice.
    bool BTouchInputInSettings() const override;
    // Whether the client's form factor is a VR headset.
    bool BClientIsVRHeadset() const override;
    uint64 m_ulGameID = 0;
    uint64 m_ulAppID = 0;
    EStreamActivity m_eActivity = k_EStreamActivityIdle;
    std::string m_sTitle;
    std::string m_sStatusText;
    bool m_bInvitationMode = false;
    bool m_bSpectatorMode = false;
    bool m_bSecureDesktop = false;
    bool m_bGamepadUI = false;
    bool m_bPlatformOverlay = false;
    bool m_bStopRequested = false;
    bool m_bStopStreamingCalled = false;
    bool m_bShuttingDown = false;

    float m_flMouseScale = 1.0f;
    float m_flDisplayScale = 1.0f;

    bool m_bSDLInitialized = false;
    bool m_bEventWatch = false;
    bool m_bScreenSaverWasEnabled = false;
    int m_nCaptureWidth = 0;
    int m_nCaptureHeight = 0;

    bool m_bNeedRedraw = true;

    uint32 m_unNextEventPumpTime = 0;

    CStreamPlayerConfig m_Config;
    // Hardware decoding as the settings had it at Init, or as the host last changed it.
    bool m_bHardwareDecoding = false;
    uint32 m_nMenubarHotkeyDownTime = 0;
    uint32 m_nMenubarHotkeyReleaseTime = 0;
    bool m_bIgnoreMenubarHotkeyUp = false;
    // The picture's place in the output (the transform part), and whether high-resolution
    // capture was asked of the host (at a shown zoom of 2 or more).
    CStreamPlayerVideoTransform m_Transform;
    bool m_bHighResCapture = false;

    float m_flCursorScale = 1.0f;
    // The window key (Alt+Tab, Alt+Return, Alt+F4) whose press the player kept, 0: none.
    int m_nWindowKeyDown = 0;

    // ---- Video: the video resources made through the window part, and the render pass (video/) ----
    // All on the main thread. The render pass takes frames out of the base's frame queue
    // (BTakeNewestVideoFrame); a taken frame is the player's until AdvanceVideoFrame finishes it.
    // What the pass decides and counts is the presentation part's (video/streamplayerpresentation.h).
public:
    // Makes (or remakes) the window, renderer and video texture for the format and size through
    // the window part. False, with error 8 shown or a log line, when the window, the renderer or
    // the texture cannot be made; what was made stays for DestroyWindowAndRenderer.
    bool CreateVideoResources(int nDisplay, EVideoFormat eFormat, int nWidth, int nHeight);
    // The steps of CreateVideoResources (main thread), in order. The textures and the held
    // picture go.
    void ReleaseVideoTextures();
    // The window is made, or remade on another display (the decoder restarts). False, with a log
    // line and no window, when it cannot be made.
    bool BEnsureVideoWindow(int nDisplay, int nWidth, int nHeight);
    void CreateOverlayTexture() { m_Window.CreateOverlayTexture(m_Transform.GetVideoWidth(), m_Transform.GetVideoHeight()); }
    void EnsureOverlayTexture() { m_Window.EnsureOverlayTexture(m_Transform.GetVideoWidth(), m_Transform.GetVideoHeight()); }
    void ClearRenderers() { m_Window.ClearRenderers(); }
    void DrawLetterboxBars();
    void UpdateDisplayMode() { m_Window.UpdateDisplayMode(); }
    // Whether the window can switch between full screen and windowed here.
    static bool BWindowModeChangeAvailable() { return CStreamPlayerWindow::BWindowModeChangeAvailable(); }
    void ToggleFullscreen() override { m_Window.ToggleFullscreen(); }
    void SetOneToOneWindowSize() override { m_Window.SetOneToOneWindowSize(m_nCaptureWidth, m_nCaptureHeight); }
    void UpdateCaptureSize(int nWidth, int nHeight, bool bFromHost);
    void WindowToOverlayCoordinates(int *pnX, int *pnY) { m_Window.WindowToOverlayCoordinates(pnX, pnY); }
    // The colour space NV12 frames are drawn in (never fails).
    static EStreamColorspace GetNV12Colorspace() { return CStreamPlayerWindow::GetNV12Colorspace(); }
    // Accounts the ids skipped before the current frame, then finishes it.
    void AdvanceVideoFrame(EStreamFrameResult eResult);
    void FinishCurrentVideoFrame(EStreamFrameResult eResult) override { AdvanceVideoFrame(eResult); }
    void OnDecoderConfigurationFailed();
    void RenderStartupScreen();
    void EndStartupScreen();
    // The presented and dropped frames of the last ten seconds (never fails).
    const CFrameTimeWindow &GetFrameWindow() const { return m_Presentation.GetFrameWindow(); }
    // k_EVideoFormatNone until a video format is announced.
    EVideoFormat GetVideoFormat() const { return m_Window.GetVideoFormat(); }
    // The video's size (0 before a format), its texture and the overlay texture (null while
    // there is none), and the display's refresh rate as a fraction (0 over 100 when not known).
    int GetVideoWidthPixels() const { return m_Transform.GetVideoWidth(); }
    int GetVideoHeightPixels() const { return m_Transform.GetVideoHeight(); }
    SDL_Texture *GetVideoTexture() const { return m_Window.GetVideoTexture(); }
    SDL_Texture *GetOverlayTexture() const { return m_Window.GetOverlayTexture(); }
    uint32 GetEffectiveRefreshNumerator() const { return m_Window.GetEffectiveRefreshNumerator(); }
    uint32 GetEffectiveRefreshDenominator() const { return m_Window.GetEffectiveRefreshDenominator(); }
    // Whether the start-up screen is showing.
    bool BStartupScreenActive() const { return m_Presentation.BStartupScreenActive(); }
    // The start-up UI (with or without its layout element) shows until the first frame.
    void SetStartupScreenActive(bool bActive, bool bLayoutElement)
    {
        m_Presentation.SetStartupScreenActive(bActive, bLayoutElement);
    }

protected:
    // Opens the window for the stream's first size. False, logged, when CreateVideoResources fails.
    bool InitVideo();
    // Window, display and render-target events; false for the ones it does not take.
    bool HandleWindowEvent(SDL_Event *pEvent);
    void UpdateOverlaySuppression() {}
    void DrawVideoFrame(IVideoFrame *pFrame, bool bCurrent);

    // The window, its renderer and textures, and the DRM display (main thread); the settings it
    // changes come back through IStreamPlayerWindowRoutes.
    CStreamPlayerWindow m_Window{this};
    // IStreamPlayerWindowRoutes: the session client's settings, and error 8.
    const CStreamingClientConfig &GetWindowSettings() const override;
    void SaveWindowSettings(const CStreamingClientConfig &config) override;
    void OnNoRenderer() override;
    bool m_bCaptureSizeFromHost = false;
    int m_nAdjustedCaptureWidth = 0, m_nAdjustedCaptureHeight = 0;
    bool m_bRemoteCursorSet = false;
    // The render pass's decisions and counts: the start-up screen's state, stalls, overlay
    // passes and the frame window (main thread).
    CStreamPlayerPresentation m_Presentation;

    // ---- Video: the performance overlay, its latency graph, status icons and the snapshot: the
    // performance overlay part (video/streamplayerperfoverlay.h); these are its face on the player
    // (main thread). ----
public:
    void TogglePerformanceOverlay(bool bStore) override { m_PerfOverlay.Toggle(bStore); }
    void ToggleDetailedPerformanceOverlay() { m_PerfOverlay.ToggleDetailed(); }
    void OnPerformanceOverlayCommand(int nCommand) override { m_PerfOverlay.OnCommand(nCommand); }
    void SendSnapshotToHost() { m_PerfOverlay.SendSnapshot(); }
    // The window's picture as PNG (empty when it cannot be read).
    std::string CaptureWindowPNG() { return m_PerfOverlay.CaptureWindowPNG(); }
    // Whether the performance overlay is switched on (the start-up screen may still keep it from
    // being drawn).
    bool BPerformanceOverlayShown() const override { return m_PerfOverlay.BShown(); }
    // Whether the performance overlay shows its detailed page.
    bool BPerformanceOverlayDetailed() const { return m_PerfOverlay.BDetailed(); }
    // The overlay's own 8x8 font: 8 rows of one glyph (top bit leftmost); code points 32..255,
    // anything else draws as '?' (never null).
    static const uint8 *GetOverlayGlyph(uint32 unCodePoint) { return CStreamPlayerPerfOverlay::GetGlyph(unCodePoint); }
    void UpdatePerformanceStats() { m_PerfOverlay.UpdateStats(); }
    void UpdatePerformanceText() { m_PerfOverlay.UpdateText(); }
    void DrawPerformanceOverlay() { m_PerfOverlay.Draw(); }
    void ResetPerformanceOverlay() { m_PerfOverlay.Reset(); }
    void DrawOverlayText(const char *pszText, int x, int y) { m_PerfOverlay.DrawText(pszText, x, y); }
    void SetOverlayTextColor(uint8 r, uint8 g, uint8 b) { m_PerfOverlay.SetTextColor(r, g, b); }
    // As CStreamPlayerPerfOverlay::Localize.
    std::string LocalizeOverlayText(const char *pszText) { return CStreamPlayerPerfOverlay::Localize(pszText); }
    // The slow line for a reason set; empty when none is set.
    std::string GetSlowReasonText() const { return m_PerfOverlay.GetSlowReasonText(); }
    // Status icon row for the current state: 1 network limited, 2 severe; 0 when all is well or
    // the icons are off in the settings.
    int ComputeStatusIconIndex() const { return m_PerfOverlay.ComputeStatusIconIndex(); }
    void DrawStatusIcon() { m_PerfOverlay.DrawStatusIcon(); }
    // ARGB8888 pixels of the 1280x256 overlay texture; empty when there is none or it cannot be
    // read.
    std::vector<uint32> ReadOverlayTexture() { return m_PerfOverlay.ReadTexture(); }
    void SetPingTimeForTesting(float flMs) { m_PerfOverlay.SetPingTimeForTesting(flMs); }
    // The host's reasons for a lowered frame rate; 0 when there are none.
    uint32 GetSlowReasons() const { return m_PerfOverlay.GetSlowReasons(); }
    void AddFrameToPerformanceGraph(const CFrameEventTimes &times) { m_PerfOverlay.AddFrameToGraph(times); }
    void DrawPerformanceGraph() { m_PerfOverlay.DrawGraph(); }
    // Where the graph draws next and the overlay's place (never fail; 0 and empty at the start).
    float GetPerformanceGraphCursor() const { return m_PerfOverlay.GetGraphCursor(); }
    SDL_Rect GetPerformanceOverlayRect() const { return m_PerfOverlay.GetRect(); }

protected:
    // The controller button that opens the controller overlay (an SDL gamepad button); -1 when
    // there is none.
    virtual int GetOverlayButton() { return -1; }

    // The performance overlay part; it reads and asks the rest through
    // IStreamPlayerPerfOverlayRoutes (video/streamplayer_perfroutes.cpp).
    CStreamPlayerPerfOverlay m_PerfOverlay{this};
    // As IStreamPlayerPerfOverlayRoutes, which says what each gives when its object is missing
    // (main thread).
    SDL_Renderer *GetPerfRenderer() const override { return m_Window.GetRenderer(); }
    SDL_Texture *GetPerfOverlayTexture() const override { return m_Window.GetOverlayTexture(); }
    SDL_Surface *GetPerfDRMSurface() const override { return m_Window.GetDRMSurface(); }
    bool BPerfHasWindow() const override { return m_Window.GetWindow() != nullptr; }
    COverlayRendererTarget *GetPerfDRMSurfaceUI() const override;
    bool BPerfSuppressed() const override { return m_Presentation.BStartupScreenActive(); }
    const CFrameTimeWindow &GetPerfFrameWindow() const override { return m_Presentation.GetFrameWindow(); }
    // False while no frame was taken (*punTimestamp unchanged); the rest as the routes say.
    bool BGetPerfLastFrameTime(uint32 *punTimestamp) const override;
    void GetPerfVideoSize(int *pnWidth, int *pnHeight) const override;
    const CStreamingClientConfig &GetPerfSettings() const override;
    CStreamLinkStats *GetPerfLinkStats() const override;
    SessionText_t GetPerfSessionText() const override;
    int GetPerfOverlayButton() override { return GetOverlayButton(); }
    void StorePerfOverlaySetting(bool bShown) override;
    void SetPerfDetailedFrameStats(bool bDetailed) override;
    void SendPerfSnapshot(const std::string &sPNG) override { m_pPresentationHost->SendDebugDumpToHost(sPNG); }

    // ---- Video: magnifier and high-resolution capture (video/) ----
public:
    void SetMagnification(bool bOn);
    // Whether the magnifier is on (the host's toggle, kept per game for this run).
    bool BMagnifierOn() const override { return m_Transform.BMagnifierOn(); }
    void UpdateMagnifierRects();
    void DrawMagnifier(IVideoFrame *pFrame);
    // As the transform part left them (empty before the magnifier's first update; never fail).
    SDL_FRect GetMagnifierSourceRect() const { return m_Transform.GetMagnifierSourceRect(); }
    SDL_FRect GetMagnifierInsetRect() const { return m_Transform.GetMagnifierInsetRect(); }
    // Whether a high-resolution capture was requested.
    bool BHighResCaptureRequested() const { return m_bHighResCapture; }

protected:

    CUtlHashMap<uint64, bool> m_mapMagnifierByApp;
    // ---- Overlays in the window: the overlay renderer, the per-frame overlay pass, hint
    // toasts and the start-up UI (ui/streamplayer_overlays.cpp) ----
public:
    // The overlay renderer over the window's SDL renderer; null before the renderer exists.
    IOverlayRenderer *GetMainOverlayRenderer() const { return m_Overlays.GetMainOverlayRenderer(); }
    // The per-frame overlay pass outside the start-up screen, after the video and before the
    // present: dialogs, the controller overlay and the toasts draw here, in that order.
    void DrawOverlays();
    // The start-up screen's images and tip, drawn by RenderStartupScreen.
    void DrawStartupUI() { m_Overlays.DrawStartupUI(m_Presentation.BFirstFrameSeen()); }
    // Once per pass after the event batch: which hint toasts to show or hide.
    void UpdateHintToasts();
    // The type (SDL3 numbering) of the first game controller SDL lists; 0 when there is none.
    static int GetFirstGamepadType();
    // The last step of Init: start-up screen, its images, the font download, the first tip.
    void InitStartup();
    void PositionStartupAnimation() { m_Overlays.PositionStartupAnimation(); }
    // A hold toast of that kind (2 or 4) at fraction f of the hold.
    void SetHoldToastProgress(int eKind, float flFraction) { m_Overlays.SetHoldToastProgress(eKind, flFraction); }
    // Whether the start-up screen may end (a first frame has come and the user pressed something).
    bool BStartupMayEnd() const { return m_Presentation.BStartupMayEnd(); }
    // Whether the font download completed and the font is usable.
    bool BFontDownloadSucceeded() const { return m_bFontAvailable.load(); }
    // Whether a finished font download is kept: a done request with status 200 and a body that
    // opens as a font, written under a temporary name and renamed to pszPath.
    static bool BAcceptFontDownload(int eState, int nHTTPStatus, const void *pData, uint64 cubData, const char *pszPath);

protected:
    // Hands the window's SDL renderer to the overlay renderer (made on first use).
    void AttachOverlayRenderer() { m_Overlays.AttachRenderer(m_Window.GetRenderer(), m_Window.GetDRMSurface() != nullptr); }
    // Before the SDL renderer goes: the overlay renderer lets go of it.
    void DetachOverlayRenderer() { m_Overlays.DetachRenderer(); }
    // At shutdown: toasts, tip and start-up images, then the overlay renderer.
    void DestroyOverlays() { m_Overlays.DestroyOverlays(); }
    // The output size changed: the overlay renderer and what is laid out on it follow.
    void OnOverlayOutputResized() { m_Overlays.OnOutputResized(); }
    // The start-up screen ended: its tip and images go.
    void CloseStartupUI() { m_Overlays.CloseStartupUI(); }
    // Runs the font download's request loop; the test player may answer without a network.
    // Starts downloading the font to pszPath. False, nothing started, when the request cannot be made.
    virtual bool BStartFontDownload(const char *pszURL, const char *pszPath);

    std::atomic<bool> m_bFontAvailable{false};
    std::atomic<bool> m_bFontDownloadRunning{false};

public:
    // HID forwarding: the HID part (hid/streamplayerhidforwarding.h), started with each stream,
    // stopped at shutdown.
    void StartHIDForwarding() { m_HID.Start(m_bPlatformOverlay, m_Window.BKeyboardFocus()); }
    void StopHIDForwarding() { m_HID.Stop(); }
    void QueueRemoteHIDMessage(const CStreamFrame &frame) override { m_HID.QueueRemoteHIDMessage(frame); }
    // Null while forwarding is stopped.
    CHIDForwarding *GetHIDForwarding() const override { return m_HID.GetForwarding(); }

protected:
    // IStreamPlayerTrayRoutes: the tray's controller-state slot (null while there is no tray),
    // kept by the HID part for a HID host made later.
    void SetHIDControllerOverlay(IHIDControllerOverlay *pOverlay) override { m_HID.SetControllerOverlay(pOverlay); }

    // ---- Controller overlay: the tray part (ui/streamplayercontrollertray.h) holds the tray, its
    // host, its layout size and the hand-off with the HID thread; these are its face on the player
    // (main thread). ----
public:
    void CreateControllerOverlay() { m_Tray.BEnsureCreated(); }
    // Only once HID forwarding is stopped (Shutdown's order): the HID thread calls the tray's host.
    void DestroyControllerOverlay() { m_Tray.Destroy(); }
    // A forwarded device started or closed (the HID events of the player). Never fails: always
    // true (the event is consumed).
    bool HandleControllerOverlayEvent(const SDL_Event &event);
    // Each pass: queued tray input, then the tray's frame; drawing before the present.
    void RunControllerOverlayFrame() { m_Tray.RunFrame(); }
    void RenderControllerOverlay() { m_Tray.Render(); }
    void OnControllerOverlayActivity(int eActivity, bool bSecureDesktopChanged)
    {
        m_Tray.OnActivity(eActivity, bSecureDesktopChanged);
    }
    // The tray; null while it is not made (or after DestroyControllerOverlay).
    CControllerOverlay *GetControllerOverlay() const { return m_Tray.GetOverlay(); }

protected:
    // The controller tray; it asks the core through IStreamPlayerTrayRoutes.
    CStreamPlayerControllerTray m_Tray{this};
    // IStreamPlayerTrayRoutes: the main overlay renderer while the window has an SDL renderer;
    // null otherwise.
    IOverlayRenderer *GetTrayRenderer() const override
    {
        return m_Window.GetRenderer() ? GetMainOverlayRenderer() : nullptr;
    }

    // ---- Overlay dialogs, the hint banner and the mini profiles (ui/streamplayerdialogs.cpp) ----
public:
    // The open-dialog list, ordered by dialog kind; the last one is on top. As
    // CStreamPlayerDialogs' calls of the same names: FindDialog and GetTopDialog are null when no
    // such dialog is open (also before the list is made). GetDialogs makes the list on first use
    // and is never null.
    void ShowDialog(COverlayDialog *pDialog);
    void CloseDialog(COverlayDialog *pDialog);
    COverlayDialog *FindDialog(const char *pszName);
    void CloseDialogByName(const char *pszName);
    COverlayDialog *GetTopDialog();
    CStreamPlayerDialogs *GetDialogs();
    // Each frame before drawing: queued controller buttons to the top dialog, RunFrame on every
    // open dialog, the mini profiles and the hint banner. Then, while drawing, DrawDialogs.
    void RunDialogs();
    void DrawDialogs();
    // Mouse, touch and text for the top dialog; true when it consumed the event.
    bool HandleDialogEvent(SDL_Event *pEvent);
    // A key (SDL scancode) for the top dialog; true when it consumed it.
    bool HandleDialogKey(int nScancode, bool bDown);
    // HID thread: the top dialog takes controller buttons, and the hand-over of one state's buttons.
    // Whether the top dialog takes the controller's buttons (they then go to it, not the host).
    bool BDialogTakesControllerButtons() const override;
    void QueueDialogControllerButtons(uint32 unButtons) override;
    void OnGroupUpdateForDialogs(const CFarcastTogetherGroupUpdateMsg &msg);
    // The shared session's first player (the host); 0 when no group update came. The dialogs' mini
    // profiles (never null) and hint banner (null while there is no renderer).
    uint32 GetHostAccountID();
    CMiniProfileManager *GetMiniProfiles();
    COverlayHintBanner *GetHintBanner();

protected:
    void DestroyDialogs();
    CStreamPlayerDialogs *m_pDialogs = nullptr;

    // ---- DRM/KMS display without a window system: the window part's (video/streamplayerwindow.h);
    // the host cursor's plane in video/streamplayer_drm.cpp ----
public:
    // The 1280x256 surface on the DRM overlay plane, or null when the player draws in a window.
    SDL_Surface *GetDRMSurface() const { return m_Window.GetDRMSurface(); }
    CDRMDisplay *GetKeptDRMDisplay() const { return m_Window.GetDRMDisplay(); }

protected:
    // Init, before SDL starts: takes the DRM display when one can be opened and sets its mode
    // (the window part's).
    void InitDRMDisplay() { m_Window.InitDRMDisplay(); }
};


// Whether SDL lists at least one game controller.
bool BAnyGamepadConnected();

// Toast kinds of the hold progress.
constexpr int k_nToastControllerHint = 1;
constexpr int k_nToastControllerHold = 2;
constexpr int k_nToastKeyboardHint = 3;
constexpr int k_nToastMenubarHold = 4;


