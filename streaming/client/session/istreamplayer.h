// The player interface: what the session client and the decoders call on the program's player.
//
// The session client calls these on the main thread unless an operation says otherwise. Where
// the base gives a body, the client may call the operation on any player; the rest are the
// player's to implement.
#pragma once

#include <cstdint>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

class CAudioFrame;
class CStreamClient;
class CStreamFrame;
class CVideoFrame;
class IAudioFrame;
class IVideoFrame;

class IStreamPlayer
{
public:
    // Registers the player with the client (CStreamClient::SetPlayer).
    explicit IStreamPlayer(CStreamClient *pClient);
    virtual ~IStreamPlayer() {}

    CStreamClient *GetClient() const { return m_pClient; }

    // Opens audio playback; the client creates the audio decoder only on true.
    virtual bool StartAudio(int nFrequency, int nChannels) { (void)nFrequency; (void)nChannels; return false; }
    // Announced by audio decoders from their start.
    virtual void SetAudioFormat(EAudioFormat eFormat, int nFrequency, int nChannels)
    {
        m_eDataAudioFormat = eFormat;
        m_nAudioFrequency = nFrequency;
        m_nAudioChannels = nChannels;
    }
    // Opens video presentation; the client creates the video decoder only on true.
    virtual bool BStartVideo(int nWidth, int nHeight) { (void)nWidth; (void)nHeight; return false; }
    virtual void SetVideoFormat(EVideoFormat eFormat, int nWidth, int nHeight)
    {
        m_eDataVideoFormat = eFormat;
        m_nVideoWidth = nWidth;
        m_nVideoHeight = nHeight;
    }
    // Frames for decoders to fill (streamdecodedframes.h): typed for the client's current audio
    // or video channel, with the data header's id and time and the announced format. The audio
    // frame's payload is empty and 4-byte aligned; the video frame has none. The caller owns the
    // frame until it hands it to OnAudioFrame or OnVideoFrame.
    CAudioFrame *CreateAudioFrame(uint16 nFrameID, uint32 unTimestamp);
    CVideoFrame *CreateVideoFrame(uint16 nFrameID, uint32 unTimestamp);
    // Decoded frames; the player takes ownership.
    virtual void OnAudioFrame(IAudioFrame *pFrame) = 0;
    virtual void OnVideoFrame(IVideoFrame *pFrame) = 0;
    // A received remote HID control frame, on the stream sockets thread. The frame belongs to the
    // caller; copy it (the copy shares the packet) to keep it.
    virtual void QueueRemoteHIDMessage(const CStreamFrame &frame) { (void)frame; }

    // 5 client out of date, 6 server out of date, 7 authentication failed (the stream entry
    // also uses 3 no streaming game found and 4 could not connect).
    virtual void ShowError(int nCode) = 0;
    virtual void OnStreamStart() = 0;
    virtual void OnStreamStop() = 0;
    virtual void SetActivity(EStreamActivity eActivity, uint64 ulGameID, const char *pszGameName) = 0;
    virtual void OnSystemSuspend() = 0;
    virtual void OnStreamingClientConfig(const CStreamingClientConfig &config, bool bFromHost) = 0;
    virtual void SetTargetFramerate(uint32 unNumerator, uint32 unDenominator, uint32 unReasons) = 0;
    virtual void SetTargetBitrate(int32 nBitrate) = 0;
    virtual void SetCaptureSize(int nWidth, int nHeight) = 0;
    virtual void SetTitle(const char *pszTitle) = 0;
    // Pixels: 32-bit ARGB8888, rows of exactly 4 x width bytes.
    virtual void SetIcon(int nWidth, int nHeight, const uint8 *pPixels) = 0;
    virtual void SetFlashState(uint32 unFlags, uint32 unCount, uint32 unTimeoutMs) = 0;
    virtual void ShowCursor(float flX, float flY, bool bLocked) = 0;
    virtual void HideCursor() = 0;
    virtual void SetCursor(uint64 ulCursorID) = 0;
    virtual void SetCursorImage(uint64 ulCursorID, int nWidth, int nHeight, int nHotX, int nHotY, const uint8 *pPixels) = 0;
    virtual void SetCursorScale(float flScale) = 0;
    virtual void DeleteCursor(uint64 ulCursorID) = 0;
    virtual void SetOverlayEnabled(bool bEnabled) = 0;
    // 1536 bytes: three 256-entry 16-bit ramps.
    virtual void SetGammaRamp(const uint8 *pRamp1536) = 0;
    virtual void OnVirtualHereReady(uint32 unLicensedDeviceCount) = 0;
    virtual void SetSpectatorMode(bool bEnabled) = 0;
    virtual void SetTouchConfigActive(uint32 unAppID, uint64 ulCreator, uint32 unRevision) = 0;
    virtual void SetTouchConfigData(uint32 unAppID, uint64 ulCreator, uint32 unRevision, const std::string &sData,
                                    const std::string &sLayout) = 0;
    virtual void SetTouchIconData(uint32 unAppID, const char *pszIcon, const std::string &sData) = 0;
    virtual void ToggleMagnification() = 0;
    virtual void SetCapsLock(bool bPressed) = 0;
    virtual void SetKeymap(const CStreamingKeymap &keymap) = 0;
    virtual void ShowOnScreenKeyboard() = 0;
    virtual void OnFarcastTogetherGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg) = 0;
    virtual void SetInputTemporarilyDisabled(bool bDisabled) = 0;
    virtual void SetQualityOverride(int32 nValue) = 0;
    virtual void SetBitrateOverride(int32 nValue) = 0;
    virtual void OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &msg) = 0;
    virtual void OnControllerConfig(const CControllerConfigMsg &msg) = 0;
    virtual void OnVRConnectionReady(const char *pszConnectParams) { (void)pszConnectParams; }
    virtual void OnCaptureFailed(ECaptureFailedReason eReason) { (void)eReason; }

protected:
    CStreamClient *m_pClient;
    EAudioFormat m_eDataAudioFormat = k_EAudioFormatNone;
    int m_nAudioFrequency = 0;
    int m_nAudioChannels = 0;
    EVideoFormat m_eDataVideoFormat = k_EVideoFormatNone;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
};
