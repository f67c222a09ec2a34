// CStreamPlayer: the stream player. One object per stream, made and owned by the stream-client
// entry. It implements the player interface the session client and the decoders call, and owns
// the SDL window and renderer, the presentation of decoded frames and the event dispatch.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <SDL.h>

#include "kbase/ktypes.h"
#include "kelvomessages_streamplayer.pb.h"
#include "kutil/utlhashmap.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/player/audio/audiochunk.h"

class CStreamClient;
class CAudioJitterBuffer;
class CMicrophoneAudioEncoder;

// Message boxes pass this seam so that nothing blocks a headless run; the default shows an SDL
// message box. Tests install a recorder.
typedef void (*StreamPlayerMessageBox_t)(const char *pszTitle, const char *pszText, SDL_Window *pParent);
void SetStreamPlayerMessageBoxHook(StreamPlayerMessageBox_t pfnHook);
// The message ShowError shows for a code ("" for none). The address and relay name code 4.
std::string GetStreamErrorText(int nCode, const char *pszServerAddress, const char *pszRelay);

// Player user events (SDL_RegisterEvents is not used: the numbers are fixed).
constexpr uint32 k_unStreamPlayerEventCommand = 0x8000;
constexpr uint32 k_unStreamPlayerEventTogglePerformanceOverlay = 0x8001;
constexpr uint32 k_unStreamPlayerEventControllerAdded = 0x8002;
constexpr uint32 k_unStreamPlayerEventControllerRemoved = 0x8003;
constexpr int32 k_nStreamPlayerCommandRestartDecoder = 1;
constexpr int32 k_nStreamPlayerCommandDecoderConfigurationFailed = 2;
constexpr int32 k_nStreamPlayerCommandStopStreaming = 3;

class CStreamPlayer : public IStreamPlayer
{
public:
    CStreamPlayer(CStreamClient *pClient, int nUniverse, int nRealm);
    ~CStreamPlayer() override;

    // Set by the entry before Init.
    void SetGameID(uint64 ulGameID);
    void SetAppID(uint64 ulAppID);
    void SetDisplayIndex(int nIndex) { m_nDisplayIndex = nIndex; }
    void SetVSync(bool bVSync) { m_bVSync = bVSync; }
    void SetMouseSpeedScale(float flScale);
    void SetInvitationMode(bool bInvitation) { m_bInvitationMode = bInvitation; }
    void SetGamepadUI(bool b) { m_bGamepadUI = b; }
    void SetPlatformOverlay(bool b) { m_bPlatformOverlay = b; }
    void SetRendererName(const char *pszName) { m_sRendererName = pszName ? pszName : ""; }
    void SetAudioBufferSize(int nSampleFrames) { m_nAudioBufferSize = nSampleFrames; }
    void SetDisplayScale(float flScale) { m_flDisplayScale = flScale; }

    virtual bool Init();
    // One pass: events (at most every 4 ms of stream time), then drawing. True when a frame was
    // drawn.
    virtual bool RunFrame();
    virtual void Shutdown();
    virtual bool HandleEvent(SDL_Event *pEvent);
    static int SDLCALL OnSDLEventWatch(void *pPlayer, SDL_Event *pEvent);
    // Through the message-box seam.
    static void ShowMessageBox(const char *pszTitle, const char *pszText, SDL_Window *pParent);

    // Settings (streamplayer.bin) and the menu-bar hotkey.
    void ReadConfig();
    void WriteConfig();
    const CStreamPlayerConfig &GetPlayerConfig() const { return m_Config; }
    static bool BIsValidMenubarHotkey(int nScancode);
    int GetMenubarHotkey() const;
    std::string GetMenubarHotkeyName() const;
    void SetMenubarHotkey(int nScancode);
    void SetMenubarOverlayOpened();
    void SetControllerOverlayOpened();
    void SetMenubarHoldProgress(float flFraction);
    void SetOverlayHoldProgress(float flFraction);
    void UpdateMenubarHotkey();
    // Volume and mute; bMicrophone selects the microphone's settings, else playback's.
    CStreamPlayerConfig_CAudioConfig *GetAudioConfig(bool bMicrophone);
    float GetVolume(bool bMicrophone);
    void SetVolume(bool bMicrophone, float flVolume);
    bool BIsMuted(bool bMicrophone);
    void SetMuted(bool bMicrophone, bool bMuted);
    float UpdateAudioGain(bool bMicrophone);
    float GetAudioGain(bool bMicrophone) const { return m_rgflGain[bMicrophone ? 1 : 0].load(); }
    static float GetMaxVolume() { return 1.5f; }
    void SetAutoMuted(bool bAutoMuted) { m_bAutoMuted = bAutoMuted; }

    // Audio output: the playback device and the jitter buffer between decoder and device.
    bool OpenAudioDevice(EAudioFormat eFormat, int nFrequency, int nChannels);
    EAudioFormat GetPlaybackAudioFormat() const { return k_EAudioFormatFloat; }
    void OnAudioDeviceCallback(uint8 *pStream, int cubWanted);
    void CloseAudio();
    CAudioJitterBuffer *GetJitterBuffer() const { return m_pJitterBuffer; }

    // Audio: sound effects on a second playback device, and microphone capture.
    static bool LoadSoundEffect(const void *pWav, int cubWav, CAudioChunkRef *pSlot);
    void PlaySoundEffect(CAudioChunk *pChunk, float flGain);
    void PlayClickSound();
    const CAudioChunkRef &GetClickSound() const { return m_ClickSound; }
    CAudioChunkRef &ClickSoundSlot() { return m_ClickSound; }
    SDL_AudioDeviceID GetSoundEffectsDevice() const { return m_nEffectsDevice; }
    bool BOpenMicrophone();
    void CloseMicrophone();
    void SetMicrophoneAvailable(bool bPresent);
    bool ToggleMicrophone();
    bool BHasMicrophone() const { return m_bMicrophonePresent; }
    bool BIsMicrophoneStreaming() const;
    bool BMicrophoneOpen() const { return m_nMicrophoneDevice != 0; }
    SDL_AudioDeviceID GetMicrophoneDevice() const { return m_nMicrophoneDevice; }
    void OnMicrophoneCallback(uint8 *pStream, int cubAvailable);
    void ProcessMicrophoneSamples(int16 *pSamples, int cubSamples);
    // Recording-device added or removed (playback devices are ignored): true when handled.
    bool HandleAudioDeviceEvent(const SDL_Event &event);

    // Keyboard: one key to the host (the release carries the keycode of its press).
    void SendKeyboardInput(int nScancode, uint16 unModifiers, bool bDown);
    virtual void SendKeyEvent(int nScancode, bool bDown) { SendKeyboardInput(nScancode, 0, bDown); }
    bool BKeyboardUsed() const { return m_bKeyboardUsed; }

    // The picture's place in the output: fit, zoom and pan, rectangles and letterbox bars.
    void OnOutputResized();
    // The fit for a video of the given size in an output and window of the given sizes.
    void FitVideoToOutput(int nVideoWidth, int nVideoHeight, int nOutputWidth, int nOutputHeight, int nWindowWidth,
                          int nWindowHeight);
    void UpdateVideoRects();
    void SetZoom(float flZoom, float flCenterX, float flCenterY);
    void ResetZoom() { SetZoom(1.0f, 0.0f, 0.0f); }
    float GetMinZoom();
    float GetMaxZoom();
    void FollowCursor();
    void UpdateHighResCapture();
    const float *GetVideoToWindowTransform() const { return m_rgflVideoToWindow; }
    SDL_Rect GetTextureRect() const { return m_rectTexture; }
    const SDL_FRect *GetLetterboxBars() const { return m_rgLetterbox; }
    // Rounds to the nearest integer and snaps a last digit of 1 down and of 9 up (1079 -> 1080).
    static int RoundAndSnap(float flValue);

    // Mouse: window points to normalised video coordinates and back, coalesced motion.
    void WindowToVideoNormalized(float *pflX, float *pflY, float flWindowX, float flWindowY);
    void VideoNormalizedToWindow(float *pflX, float *pflY, float flU, float flV);
    void WarpMouseToVideo(float flU, float flV);
    void WarpMouseInWindow(float flX, float flY);
    void AccumulateMotion(int nSource, int nDX, int nDY, float flU, float flV);
    void ClearPendingMotion();
    void FlushMouseMotion();
    void SendMouseButtonDown(int eButton);
    void SendMouseButtonUp(int eButton);
    void SendMouseWheel(int eDirection, float flAmount);
    static int MouseButtonFromSDL(int nButton);
    float GetVideoWidth() const { return (float)m_nCaptureWidth; }

    bool BAllowP2P() const;
    void StopStreaming();
    void StopGame();
    void PumpEvents();
    void RequestQuit();

    // State for the overlay UI and tests.
    SDL_Window *GetWindow() const { return m_pWindow; }
    SDL_Renderer *GetRenderer() const { return m_pRenderer; }
    const std::string &GetStatusText() const { return m_sStatusText; }
    const std::string &GetTitle() const { return m_sTitle; }
    EStreamActivity GetActivity() const { return m_eActivity; }
    uint64 GetAppID() const { return m_ulAppID; }
    bool BStopRequested() const { return m_bStopRequested; }
    bool BSpectatorMode() const { return m_bSpectatorMode; }
    bool BSecureDesktop() const { return m_bSecureDesktop; }
    // The letterboxed rectangle the video fills in the output, in output pixels.
    SDL_Rect GetVideoRect() const { return m_rectVideo; }
    uint32 GetPresentedFrameCount() const { return m_unPresentedFrames; }

    // IStreamPlayer
    bool StartAudio(int nFrequency, int nChannels) override;
    bool BStartVideo(int nWidth, int nHeight) override;
    void OnAudioFrame(IAudioFrame *pFrame) override;
    void OnVideoFrame(IVideoFrame *pFrame) override;
    void ShowError(int nCode) override;
    void OnStreamStart() override;
    void OnStreamStop() override {}
    void SetActivity(EStreamActivity eActivity, uint64 ulGameID, const char *pszGameName) override;
    void OnSystemSuspend() override {}
    void OnStreamingClientConfig(const CStreamingClientConfig &config, bool bFromHost) override;
    void SetTargetFramerate(uint32 unNumerator, uint32 unDenominator, uint32 unReasons) override;
    void SetTargetBitrate(int32) override {}
    void SetCaptureSize(int nWidth, int nHeight) override;
    void SetTitle(const char *pszTitle) override;
    void SetIcon(int nWidth, int nHeight, const uint8 *pPixels) override;
    void SetFlashState(uint32, uint32, uint32) override {}
    void ShowCursor(float, float, bool) override {}
    void HideCursor() override {}
    void SetCursor(uint64) override {}
    void SetCursorImage(uint64, int, int, int, int, const uint8 *) override {}
    void SetCursorScale(float) override {}
    void DeleteCursor(uint64) override {}
    void SetOverlayEnabled(bool) override {}
    void SetGammaRamp(const uint8 *) override {}
    void OnVirtualHereReady(uint32) override {}
    void SetSpectatorMode(bool bEnabled) override { m_bSpectatorMode = bEnabled; }
    void SetTouchConfigActive(uint32 unAppID, uint64 ulCreator, uint32 unRevision) override;
    void SetTouchConfigData(uint32, uint64, uint32, const std::string &, const std::string &) override {}
    void SetTouchIconData(uint32, const char *, const std::string &) override {}
    void ToggleMagnification() override {}
    void SetCapsLock(bool) override {}
    void SetKeymap(const CStreamingKeymap &) override {}
    void ShowOnScreenKeyboard() override {}
    void OnFarcastTogetherGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg) override;
    void SetInputTemporarilyDisabled(bool) override {}
    void SetQualityOverride(int32) override {}
    void SetBitrateOverride(int32) override {}
    void OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &) override {}
    void OnControllerConfig(const CControllerConfigMsg &) override {}

protected:
    // What reaches the host and the session: tests record these.
    virtual void SendKeyToHost(bool bDown, uint32 unTime, int nScancode, uint16 unModifiers, int nKeycode);
    virtual void DisconnectClient();
    virtual void SendStopRequestToHost();
    // The menu bar opened by holding the hotkey (the overlay dialog comes with the overlay UI).
    virtual void OpenMenubar();
    // The toast kind the hold progress is shown in (0: none), and its fraction.
    int GetHoldToastKind() const { return m_nHoldToastKind; }
    float GetHoldToastProgress() const { return m_flHoldToastProgress; }

    bool HandleKeyEvent(SDL_Event *pEvent);
    bool HandleMouseEvent(SDL_Event *pEvent);
    // Mouse messages to the host: tests record these.
    virtual void SendMouseMotionToHost(bool bRelative, uint32 unTime, int nDX, int nDY, float flU, float flV);
    virtual void SendMouseButtonToHost(bool bDown, uint32 unTime, int eButton);
    virtual void SendMouseWheelToHost(uint32 unTime, int eDirection, float flAmount);
    bool CreateWindowAndRenderer();
    void DestroyWindowAndRenderer();
    // Takes the newest queued frame; older ones are reported dropped.
    IVideoFrame *TakeNewestVideoFrame();
    bool RenderFrame();
    void SetStatusText(const char *pszFormat, const char *pszArg);

    int m_nUniverse;
    int m_nRealm;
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

    int m_nDisplayIndex = 0;
    bool m_bVSync = true;
    float m_flMouseScale = 1.0f;
    float m_flDisplayScale = 1.0f;
    std::string m_sRendererName;
    int m_nAudioBufferSize = 0;

    bool m_bSDLInitialized = false;
    bool m_bEventWatch = false;
    bool m_bScreenSaverWasEnabled = false;
    SDL_Window *m_pWindow = nullptr;
    SDL_Renderer *m_pRenderer = nullptr;
    SDL_Surface *m_pIconSurface = nullptr;
    SDL_Texture *m_pVideoTexture = nullptr;
    int m_nTextureWidth = 0;
    int m_nTextureHeight = 0;
    SDL_Rect m_rectVideo{0, 0, 0, 0};
    int m_nCaptureWidth = 0;
    int m_nCaptureHeight = 0;

    // Frames from the decoder thread, oldest first.
    std::mutex m_VideoQueueMutex;
    std::deque<IVideoFrame *> m_VideoQueue;
    IVideoFrame *m_pCurrentVideoFrame = nullptr;
    uint32 m_unPresentedFrames = 0;
    bool m_bNeedRedraw = true;

    uint32 m_unNextEventPumpTime = 0;

    CStreamPlayerConfig m_Config;
    SDL_AudioDeviceID m_nAudioDevice = 0;
    CAudioJitterBuffer *m_pJitterBuffer = nullptr;
    EAudioFormat m_eAudioFormat = k_EAudioFormatNone;
    int m_nAudioOpenFrequency = 0;
    int m_nAudioOpenChannels = 0;
    // Read by the audio threads, written on the main thread.
    std::atomic<float> m_rgflGain[2] = {1.0f, 1.0f};
    bool m_bAutoMuted = false;
    // Audio: sound effects and microphone.
    CAudioChunkRef m_ClickSound;
    SDL_AudioDeviceID m_nEffectsDevice = 0;
    SDL_AudioDeviceID m_nMicrophoneDevice = 0;
    bool m_bMicrophoneEnabled = false;
    bool m_bMicrophonePresent = false;
    struct MicrophoneEncoderDeleter_t
    {
        void operator()(CMicrophoneAudioEncoder *p) const;
    };
    std::unique_ptr<CMicrophoneAudioEncoder, MicrophoneEncoderDeleter_t> m_pMicrophoneEncoder;
    uint32 m_nMenubarHotkeyDownTime = 0;
    uint32 m_nMenubarHotkeyReleaseTime = 0;
    bool m_bIgnoreMenubarHotkeyUp = false;
    int m_nHoldToastKind = 0;
    float m_flHoldToastProgress = 0.0f;
    CUtlHashMap<int, int> m_mapKeycodeByScancode;
    bool m_bKeyboardUsed = false;
    // Video transform (row-major 3x3, video-normalised -> output-normalised) and its inverse.
    float m_rgflVideoToWindow[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_rgflWindowToVideo[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_flFitScaleX = 1.0f, m_flFitScaleY = 1.0f;
    float m_flFitOffsetX = 0.0f, m_flFitOffsetY = 0.0f;
    float m_flZoom = 1.0f;
    float m_flZoomFactor = 1.0f;
    int m_nZoomHysteresis = 0;
    float m_rgflPan[3] = {0, 0, 1};
    bool m_bHighResCapture = false;
    bool m_bMagnifierOn = false;
    float m_flMagnificationZoom = 2.0f;
    SDL_Rect m_rectTexture{0, 0, 0, 0};
    SDL_FRect m_rgLetterbox[4] = {};
    int m_nOutputWidth = 0, m_nOutputHeight = 0;
    int m_nWindowWidth = 0, m_nWindowHeight = 0;

    // Mouse.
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
    int32 m_nCursorX = 0, m_nCursorY = 0;
    float m_flCursorNormX = 0, m_flCursorNormY = 0;
    bool m_bCursorShown = true;
    bool m_bCursorLocked = false;
    bool m_bKeyboardFocus = true, m_bMouseFocus = true;

    bool m_bStartupScreenActive = false;
    bool m_bFirstFrameSeen = false;
    bool m_bStartupMayEnd = false;
};

// out = m x (v0, v1, v2) for a row-major 3x3 matrix: single-precision products summed in double
// precision, row by row. out must not overlap m or v.
void TransformVector3x3(const float *m, const float *v, float *out);

// Toast kinds of the hold progress.
constexpr int k_nToastControllerHint = 1;
constexpr int k_nToastControllerHold = 2;
constexpr int k_nToastKeyboardHint = 3;
constexpr int k_nToastMenubarHold = 4;

// Audio: the click sound built into the program (a WAV file) and its size.
const unsigned char *GetClickSoundWav(int *pcub);
// Recording devices present as SDL counts them; a test may answer for SDL (-1: ask SDL).
int GetRecordingDeviceCount();
void SetRecordingDeviceCountForTesting(int nCount);
