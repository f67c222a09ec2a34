// The player interface: what the session client and the decoders call on the program's player.
//
// The session client calls these on the main thread unless an operation says otherwise. Where
// the base gives a body, the client may call the operation on any player; the rest are the
// player's to implement.
#pragma once

#include <cstdint>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/session/deliverydelayestimator.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/streamvideoframequeue.h"

class CAudioFrame;
class CStreamClient;
class CStreamFrame;
class CVideoFrame;

class IStreamPlayer
{
public:
    // Registers the player with the client (CStreamClient::SetPlayer).
    explicit IStreamPlayer(CStreamClient *pClient);
    // The derived player must have released every frame (FlushVideoFrames) by now.
    virtual ~IStreamPlayer();

    CStreamClient *GetClient() const { return m_pClient; }

    // Opens audio playback; the client creates the audio decoder only on true. False (the base's
    // answer): no playback, no decoder, and the medium's data is dropped.
    virtual bool StartAudio(int nFrequency, int nChannels) { (void)nFrequency; (void)nChannels; return false; }
    // Announced by audio decoders from their start.
    virtual void SetAudioFormat(EAudioFormat eFormat, int nFrequency, int nChannels)
    {
        m_eDataAudioFormat = eFormat;
        m_nAudioFrequency = nFrequency;
        m_nAudioChannels = nChannels;
    }
    // Opens video presentation; the client creates the video decoder only on true. False (the
    // base's answer): no presentation, no decoder, and the medium's data is dropped.
    virtual bool BStartVideo(int nWidth, int nHeight) { (void)nWidth; (void)nHeight; return false; }
    virtual void SetVideoFormat(EVideoFormat eFormat, int nWidth, int nHeight)
    {
        m_eDataVideoFormat = eFormat;
        m_nVideoWidth = nWidth;
        m_nVideoHeight = nHeight;
    }
    // An audio frame for decoders to fill (streamdecodedframes.h): typed for the client's current
    // audio channel, with id nFrameID, the data header's time and the send and receive times of
    // the received data frame it is decoded from, and the announced format; its payload is empty
    // and 4-byte aligned. The caller owns it until OnAudioFrame. Never null; before the format was
    // announced it asserts and the frame has no format.
    CAudioFrame *CreateAudioFrame(uint16 nFrameID, const CStreamFrame &received);
    // Decoded frames; the player takes ownership. Video frames go into the player's frame queue
    // (decode thread; CStreamVideoFrameQueue::Push) for the render pass, which takes the newest due
    // one on the main thread.
    virtual void OnAudioFrame(IAudioFrame *pFrame) = 0;
    // Pull mode, for a caller that mixes the player's sound into a buffer of its own instead of
    // the player's devices playing it: whether the player has something to add to a buffer
    // (*pbSilent: whether the buffer holds only silence, and may be set to true), and the adding
    // itself, in place, on a buffer of cubBuffer bytes of samples in the playback device's format.
    // The base has nothing to add (false) and leaves the buffer alone.
    virtual bool BHasQueuedAudio(bool *pbSilent) { (void)pbSilent; return false; }
    virtual void PullAudio(void *pBuffer, int cubBuffer) { (void)pBuffer; (void)cubBuffer; }
    virtual void OnVideoFrame(IVideoFrame *pFrame);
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
    // Ends the current video frame with its result (the presentation calls it).
    virtual void FinishCurrentVideoFrame(EStreamFrameResult eResult);

    // ---- decoded video frames (main thread unless said otherwise) ----
    // A raw picture in the current video format on the client's video channel; the caller owns
    // it until OnVideoFrame. Never null; before the format was announced it asserts and the frame
    // has no format.
    CVideoFrame *CreateVideoFrame(uint16 nFrameID, uint32 unTimestamp);
    // Takes the newest frame the delivery delay allows into m_pCurrentVideo; older due frames are
    // finished as DroppedLate. False, m_pCurrentVideo null, when no queued frame is due yet.
    bool BTakeNewestVideoFrame();
    // Reports the frame (and every id skipped before it, as DroppedNetworkLost) to the client.
    void FinishVideoFrame(IVideoFrame *pFrame, EStreamFrameResult eResult, bool bRelease);
    // Releases every queued and held video frame without reporting them.
    void FlushVideoFrames();
    // Milliseconds until the available (or next queued) frame is due; -1 when there is none.
    int GetMsUntilNextVideoFrame();
    IVideoFrame *GetCurrentVideoFrame() const { return m_pCurrentVideo; }
    CDeliveryDelayEstimator &GetVideoDeliveryDelay() { return m_VideoDeliveryDelay; }

protected:
    // Main thread. Where a finished video frame's result goes: the client's frame accounting
    // (CStreamClient::MarkFrameComplete), whose ring lock orders it with the decode thread's
    // results for the frames it drops.
    virtual void ReportVideoFrameResult(uint16 nFrameID, EStreamFrameResult eResult);

    CStreamClient *m_pClient;
    EAudioFormat m_eDataAudioFormat = k_EAudioFormatNone;
    int m_nAudioFrequency = 0;
    int m_nAudioChannels = 0;
    EVideoFormat m_eDataVideoFormat = k_EVideoFormatNone;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;

    uint16 m_nNextVideoFrameID = 0;
    bool m_bFirstVideoFrame = true;
    // The frame being presented and the one before it (main thread; the player's own).
    IVideoFrame *m_pCurrentVideo = nullptr;
    IVideoFrame *m_pPreviousVideo = nullptr;
    CDeliveryDelayEstimator m_VideoDeliveryDelay{"Video", 60};

private:
    // The decoded-video queue; this base is its one owner (streamvideoframequeue.h).
    CStreamVideoFrameQueue m_VideoFrames{&m_VideoDeliveryDelay};
};
