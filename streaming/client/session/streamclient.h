// CStreamClient: the client end of one streaming session.
//
// It owns the transport signalling client and the stream connection to the host, walks the
// session through its states (connect, handshake, authentication, negotiation, streaming, stop),
// routes received packets (control messages are decrypted and queued for the main thread; data
// goes straight to the decoders on the stream sockets thread), runs the host's control messages
// against the player, and sends input, requests, statistics and log lines back.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "kelvomessages_farcast.pb.h"
#include "kutil/ipaddress.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/framestats.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamprotocol.h"
#include "streaming/common/streamsessioncrypto.h"
#include "streaming/common/streamqualitystats.h"
#include "streaming/client/session/istreamdecoderreports.h"
#include "streaming/client/session/istreamdecodersession.h"
#include "streaming/client/session/istreammicrophonesender.h"
#include "streaming/client/session/streambandwidthestimator.h"
#include "streaming/client/session/streamframetimes.h"
#include "streaming/client/session/streaminputmarks.h"
#include "streaming/client/session/streaminputrecorder.h"
#include "streaming/client/session/streamlogqueue.h"

class CStreamPacket;
class IStreamDecoder;
class IStreamPlayer;
class IStreamTransport;
class CStreamTransportUDP;
class CStreamSessionSignalling;

enum ESessionState
{
    k_ESessionStateIdle = 0,
    k_ESessionStateConnecting = 1,
    k_ESessionStateHandshake = 2,
    k_ESessionStateAuthenticating = 3,
    k_ESessionStateNegotiating = 4,
    k_ESessionStateStreamStarting = 5,
    k_ESessionStateStreaming = 6,
    k_ESessionStateStreamStopping = 7,
    k_ENumSessionStates = 8,
};

// Limits on what a peer can make the client hold.
constexpr int k_nMaxQueuedControlPackets = 4096;
constexpr int k_nMaxQueuedLogMessages = 1024;
constexpr int k_nMaxPendingDataPackets = 512;
// How long the set-up (handshake to stream start) may take before the client gives up.
constexpr uint32 k_nStreamSetupTimeout = 30 * 0x10000;
// Player error code when the host stalls the set-up (the same "could not connect" the entry uses).
constexpr int k_nStreamErrorCouldNotConnect = 4;
// Player error codes of a refused authentication: this client is out of date, the host is, the
// host refused the session key.
constexpr int k_nStreamErrorClientOutOfDate = 5;
constexpr int k_nStreamErrorHostOutOfDate = 6;
constexpr int k_nStreamErrorAuthenticationFailed = 7;

// The decoders reach it only through IStreamDecoderSession (reports, the hardware-decoding
// setting, restarts) and the microphone encoder through IStreamMicrophoneSender.
class CStreamClient : public IStreamConnectionHandler, public IStreamDecoderSession, public IStreamMicrophoneSender
{
public:
    CStreamClient();
    ~CStreamClient() override;

    // The state's name for log lines; "UNKNOWN" (after a failed assertion) for a value out of range.
    static const char *GetSessionStateName(ESessionState eState);

    // ---- configuration ----
    // Keeps the path and loads the settings from it over the ones held (cleared first). A file
    // that does not parse is set aside as PATH.bad and logs "Couldn't parse settings from %s",
    // what parsed before the fault staying; a missing file leaves the defaults.
    void SetSettingsPath(const char *pszPath);
    // Nothing without a settings path; a failed write logs "Couldn't write to settings file %s".
    void SaveSettings();
    void SetStatsPath(const char *pszPath);
    // Threads for the network and both decoders, or none (the owner pumps them). Before the first
    // connection only; it cannot fail and always returns true.
    bool SetUseThreads(bool bUseThreads);
    void SetPlayer(IStreamPlayer *pPlayer);
    IStreamPlayer *GetPlayer() const { return m_pPlayer; }
    void SetSessionKey(const uint8 *pubKey, uint32 cubKey);
    void SetKelvoID(uint64 unAccountID) { m_unAccountID = unAccountID; }
    // An address already listed is not added again (nor logged).
    void AddServerAddress(const CIPAndPort &adr);
    // Any thread; 0 when none was added.
    int GetServerAddressCount();
    // Copies the address at iIndex; false, *pAdr untouched, for an index outside the list.
    bool BGetServerAddress(int iIndex, CIPAndPort *pAdr);
    // The connection's transport as text; empty when there is no connection.
    std::string GetTransportDescription();

    // ---- session ----
    // Creates the transport by its enumeration value and connects over it. unRemoteID is the
    // host's account id, the target of transport signals. False, the session left Idle and nothing
    // kept: a connection exists already, the transport is not one this build has (logged), or it
    // does not initialise. True once the handshake has started (state Connecting).
    bool Connect(int eTransport, int nUniverse, int nRealm, uint64 unRemoteID, const CIPAndPort &adrServer,
                 const char *pszRelay, const char *pszCertificate, bool bAllowP2P);
    // Connects over a transport that the caller made and initialised (the client takes over the
    // caller's reference, and releases it on failure). False, state unchanged, when a connection
    // exists already or the transport is null.
    bool ConnectOverTransport(IStreamTransport *pTransport, const CIPAndPort &adrServer);
    void Disconnect();
    void Shutdown();
    void RunFrame();

    // Any thread; k_ESessionStateIdle before Connect and after the end of a session.
    ESessionState GetSessionState() const { return m_eSessionState.load(); }
    CStreamConnection *GetConnection() const { return m_pConnection; }
    const CNegotiatedConfig &GetNegotiatedConfig() const { return m_NegotiatedConfig; }
    CStreamingClientCaps &GetClientCaps() { return m_ClientCaps; }
    const CStreamingClientConfig &GetClientConfig() const { return m_ClientConfig; }
    // Main thread: the settings edited in place (options parsing, tests); the decoders turn
    // hardware decoding off through IStreamDecoderSettings.
    CStreamingClientConfig &GetMutableClientConfig() { return m_ClientConfig; }
    // The session key's bytes (set before Connect; empty when none was set).
    const std::vector<uint8> &GetSessionKey() const { return m_SessionCrypto.GetKey(); }
    // The stream's one key object: the receive path's decryption stage (control messages and video
    // payloads) and the sender's encryption. The client attaches it to its connection.
    CStreamSessionCrypto &GetSessionCrypto() { return m_SessionCrypto; }
    int32 GetHostGamingDeviceType() const { return m_nHostGamingDeviceType; }
    const std::string &GetEncoderInfo() const { return m_sEncoderInfo; }
    // A copy: the video decoder replaces the text from its own thread. "UNKNOWN" until a decoder
    // has reported; never fails.
    std::string GetDecoderInfo();
    const std::string &GetRelay() const { return m_sRelay; }
    // True when this session's connection had signals for the remote-client service and the
    // service has not been reached since Connect (so a connection that failed failed there).
    // Main thread.
    bool BSignallingServiceUnreached() const { return m_bSignallingServiceUnreached; }
    // True when the session since the last Connect ended because the host fell silent for the
    // connection's inactivity limit (it vanished: killed, unplugged, its network gone) rather than
    // by either side's close. Any thread.
    bool BLostHostConnection() const { return m_bHostConnectionLost.load(); }
    // The encrypted control messages sent and expected so far in this connection; 0 when none
    // (both go back to 0 at every connection).
    uint64 GetSendSequence() const { return m_SessionCrypto.GetSendSequence(); }
    uint64 GetReceiveSequence() const { return m_SessionCrypto.GetReceiveSequence(); }
    // Any thread; what waits, each at most its k_nMax... bound: control packets for the main
    // thread, log lines for the host, data packets for a medium without a channel (0 when none).
    int GetQueuedControlPacketCount();
    int GetQueuedLogMessageCount();
    int GetPendingDataPacketCount();
    // Any thread; the data channel of each medium, 0 when it is not streaming.
    uint8 GetAudioChannel() const { return m_nAudioChannel.load(); }
    uint8 GetVideoChannel() const { return m_nVideoChannel.load(); }
    uint8 GetMicrophoneChannel() const { AUTO_LOCK(m_MicrophoneSendMutex); return m_nMicrophoneChannel; }
    IStreamDecoder *GetAudioDecoder() const { return m_pAudioDecoder; }
    IStreamDecoder *GetVideoDecoder() const { return m_pVideoDecoder; }
    CStreamTransportUDP *GetUDPTransport() const { return m_pUDPTransport; }
    // Whether the host paused the stream (data packets are then not handed to the decoders).
    bool BStreamPaused() const { return m_bStreamPaused.load(); }
    void SetDetailedFrameStats(bool b) { m_bDetailedFrameStats = b; }

    // Whether this client decodes the codec: raw always, Opus unless uncompressed audio is asked.
    bool BSupportsAudioCodec(int eCodec) const;
    // Whether this client decodes the codec: raw always, the others when the decoding library can.
    bool BSupportsVideoCodec(int eCodec) const;
    // Whether a control-message type travels encrypted (CStreamSessionCrypto::BEncryptedControlType).
    static bool BEncryptedControlMessage(int nType);

    // ---- IStreamConnectionHandler (stream sockets thread, socket manager's lock held) ----
    void OnUnconnectedPacket(CStreamConnection *pConnection, CStreamPacket *pPacket) override;
    void OnConnected(CStreamConnection *pConnection) override;
    void OnPacket(CStreamConnection *pConnection, CStreamPacket *pPacket) override;
    void OnDisconnected(CStreamConnection *pConnection) override;

    // ---- settings from the player or the host ----
    void SetStreamingClientConfig(const CStreamingClientConfig &config, bool bFromHost);

    // ---- framing ----
    // Serializes and sends a control message (encrypted when its type is). False, nothing sent and
    // no sequence number used: no connection, the message does not serialize, it cannot be
    // encrypted, or the connection refused it (CStreamSessionCrypto::SendControlFrame).
    bool SendControlMessage(int nType, const google::protobuf::MessageLite &msg);
    // A message on the stats channel, reliably. False, nothing sent: no connection, it does not
    // serialize, or the connection refused it (BSendStreamStatsMessage).
    bool SendStatsMessage(int nType, const google::protobuf::MessageLite &msg);

    // ---- input ----
    // The next input mark, stamped with the send time now; never fails and never returns 0 (as
    // CStreamInputMarks::NewMark).
    uint16 NewInputMark(uint32 unEventTime);
    // The mark handed out last; 0 when none was yet.
    uint16 GetLatestInputMark() const { return m_InputMarks.GetLatest(); }
    // Each sends one input message with a new mark and records it (when recording). Nothing is
    // sent, recorded or marked unless streaming with input enabled, nor for an unknown mouse
    // button, scancode 0 or an empty text. A send the connection refuses is not reported.
    void SendInputMouseMotion(uint32 unEventTime, int nDX, int nDY, float flX, float flY);
    void SendInputMouseMotionRelative(uint32 unEventTime, int nDX, int nDY);
    void SendInputMouseWheel(uint32 unEventTime, EStreamMouseWheelDirection eDirection, float flAmount);
    void SendInputMouseDown(uint32 unEventTime, EStreamMouseButton eButton);
    void SendInputMouseUp(uint32 unEventTime, EStreamMouseButton eButton);
    void SendInputKeyDown(uint32 unEventTime, uint32 unScancode, uint32 unModifiers, uint32 unKeycode);
    void SendInputKeyUp(uint32 unEventTime, uint32 unScancode, uint32 unModifiers, uint32 unKeycode);
    void SendInputText(uint32 unEventTime, const char *pszText);
    void SendInputTouchFingerDown(uint32 unEventTime, uint64 ulFingerID, float flX, float flY);
    void SendInputTouchFingerMotion(uint32 unEventTime, uint64 ulFingerID, float flX, float flY);
    void SendInputTouchFingerUp(uint32 unEventTime, uint64 ulFingerID, float flX, float flY, bool bCanceled);
    // The mark of the latency test sent (input need not be enabled); 0, nothing sent, when not
    // streaming. A send the connection refuses still returns the mark.
    uint16 SendInputLatencyTest(uint32 unEventTime, uint8 r, uint8 g, uint8 b, uint8 a);

    // ---- requests ----
    void SendGetCursorImage(uint64 ulCursorID);
    void SendVirtualHereRequest();
    void SendVirtualHereShareDevice(const char *pszDeviceAddress);
    void SendGetTouchConfigData(uint32 unAppID);
    void SendSaveTouchConfigLayout(uint32 unAppID, const std::string &sLayout);
    void SendGetTouchIconData(uint32 unAppID, const char *pszIcon);
    void SendStopRequest();
    void SendQuitRequest();
    void SendControllerConfigMsg(const CControllerConfigMsg &msg);
    void SendVideoOverflow(uint32 unFirstFrameID, uint32 unLastFrameID);

    // ---- what the decoders report (IStreamDecoderReports; threads as stated there) ----
    // MarkFrameComplete of the medium.
    void OnDecoderFrameComplete(int nMedium, uint16 nFrameID, EStreamFrameResult eResult) override;
    // SetFrameEvent of the medium, stamped now.
    void OnDecoderFrameEvent(int nMedium, uint16 nFrameID, EStreamFrameEvent eEvent) override;
    // SendVideoOverflow.
    void OnDecoderDataLost(uint16 nFirstFrameID, uint16 nLastFrameID) override;
    // SendDataLost of the medium without packet ids: the host's signal for a keyframe.
    void OnDecoderKeyframeWanted(int nMedium) override;
    // SendVideoDecoderInfo.
    void OnDecoderInfo(const char *pszInfo, int nThreads) override;
    // Keeps the text for GetDecoderInfo and sends it with the thread count to the host (nothing
    // sent without a connection; the text is kept either way).
    void SendVideoDecoderInfo(const char *pszInfo, int nThreads);
    // ---- the decoders' setting and restarts (IStreamDecoderSettings, IStreamDecoderRestarts) ----
    // Whether the configuration's enable_hardware_decoding is set.
    bool BHardwareDecodingEnabled() const override { return m_ClientConfig.enable_hardware_decoding(); }
    // Clears it in the configuration.
    void DisableHardwareDecoding() override { m_ClientConfig.set_enable_hardware_decoding(false); }
    // Sets the restart (and stop) request of the current video decoder; no lock taken, since the
    // caller may be the decoder's own thread, which the main thread may be joining under the
    // socket manager's lock.
    void RequestVideoDecoderRestart(bool bStopNow) override;
    void SendKeepAlive();

    // ---- microphone (IStreamMicrophoneSender; threads as stated there) ----
    // The next data channel number of the stream (they wrap around within the data range); never
    // fails and never returns 0 or a channel outside the data range.
    uint8 AllocateDataChannel();
    void SendStartMicrophoneData(EStreamAudioCodec eCodec, uint32 unFrequency, uint32 unChannels,
                                 const std::string *psCodecData) override;
    // Under the microphone lock, which also keeps the connection from being reset meanwhile.
    void SendMicrophoneData(const uint8 *pData, uint32 cubData) override;
    void SendStopMicrophoneData() override;

    // ---- remote HID, pause ----
    void SendRemoteHID(const google::protobuf::MessageLite &msgHID, bool bActiveInput);
    void Pause();
    void Resume();

    // ---- logs ----
    void OnLogMessage(int nType, const char *pszText);
    void FlushLogMessages();
    void SendLogFile(ELogFileType eType, const char *pszPath);

    // ---- input recording and playback ----
    void StartInputRecording() { m_InputRecorder.StartRecording(); }
    void StopInputRecording() { m_InputRecorder.StopRecording(); }
    // Whether input is being recorded.
    bool BRecordingInput() const { return m_InputRecorder.BRecording(); }
    void PrepareInputPlayback() { m_InputRecorder.PrepareForPlayback(); }
    void StartInputPlayback();
    void StopInputPlayback() { m_InputRecorder.StopPlayback(); }
    // Whether recorded input is being played back.
    bool BPlayingInput() const { return m_InputRecorder.BPlaying(); }
    // A copy of the recording (empty when nothing was recorded); the replacement stops nothing.
    CRecordedInputStream GetRecordedInput();
    void SetRecordedInput(const CRecordedInputStream &stream);

    // ---- decoders and data ----
    void InitAudioDecoder(int eCodec, int nFrequency, int nChannels, const std::string &sCodecData);
    void InitVideoDecoder(int eCodec, int nWidth, int nHeight, const std::string &sCodecData);
    void StopAudioDecoder();
    void StopVideoDecoder();
    void OnDataPacket(CSessionDataFrame &frame);
    // Frame events and results go into the frame-timing ring, which takes its own lock; the
    // sockets thread creates the records (OnDataPacket).
    // Any thread: the decode thread (decode events) and the main thread (the player's upload
    // events). Sets one event of a received frame (time 0 is now); nothing without a connection
    // or when the ring no longer holds the frame.
    void SetFrameEvent(int nMedium, uint16 nFrameID, EStreamFrameEvent eEvent, uint32 unTime);
    // Any thread: the decode thread (frames it drops) and the main thread (the player's results,
    // the statistics report). Completes a pending received frame once; a later result for the
    // same frame, a frame the ring no longer holds, or no connection change nothing.
    void MarkFrameComplete(int nMedium, uint16 nFrameID, EStreamFrameResult eResult);
    // Any thread. Copies a received frame's record into *pTimes; false, leaving *pTimes alone,
    // when the ring does not hold that frame.
    bool GetFrameEventTimes(int nMedium, uint16 nFrameID, CFrameEventTimes *pTimes) const;
    CStreamBandwidthEstimator &GetBandwidthEstimator() { return m_BandwidthEstimator; }
    CStreamQualityStats &GetQualityStats() { return m_QualityStats; }
    // Main thread, with the socket manager's lock taken inside. The data packets held while their
    // medium had no channel go through the connection's delivery again (decryption stage, then
    // OnPacket), in the order they came; without a connection they are dropped.
    void ReplayPendingDataPackets();
    // Under the socket manager's lock: the video data channel of the session and of the decryption
    // stage together (0: none). Raw pictures carry no video header, so for them the stage opens
    // nothing.
    void SetVideoChannel(uint8 nChannel, int eCodec);
    void SendDataLost(int nMedium, const std::vector<uint16> &vecPackets);

    // ---- statistics and end ----
    void SendFrameStats(int nMedium);
    void SendDebugDump(const std::string *psScreenshot);
    // Stops the decoders, tells the player, logs the summary and records it in the statistics
    // file (main thread); the state is Idle afterwards. A stream whose host connection was lost
    // leaves the file empty instead: its figures end before the silence, and no rating of them
    // may call that link good (an empty file reads as nothing measured, rated poor).
    void FinishStream();
    void WriteStatsFile(float flFrameLoss, float flNetworkMs, float flNetworkStddevMs);
    // Writes the statistics file empty (nothing when no path is set); failure logs a warning.
    void ClearStatsFile();

private:
    void SetSessionState(ESessionState eState);
    // Moves the state from eFrom to eTo under the socket manager's lock. False, state unchanged,
    // when it is not eFrom (another thread moved it first).
    bool BAdvanceSessionState(ESessionState eFrom, ESessionState eTo);
    void ResetConnection();
    void DispatchControlPackets();
    // Runs the handler of a queued control frame (main thread). False, nothing done, when the type
    // is not accepted in the current state or has no handler; the caller logs it as unexpected.
    bool BDispatchControlFrame(const CStreamFrame &frame);
    // The host's control messages (streamclient_hostcontrol.cpp): one handler per type, found
    // through a table of (type, handler).
    typedef void (CStreamClient::*HostControlHandler_t)(const CStreamFrame &frame);
    // Null for a type the client has no handler for.
    static HostControlHandler_t GetHostControlHandler(uint8 nType);
    void OnHostServerHandshake(const CStreamFrame &frame);
    void OnHostAuthenticationResponse(const CStreamFrame &frame);
    void OnHostNegotiationInit(const CStreamFrame &frame);
    void OnHostNegotiationSetConfig(const CStreamFrame &frame);
    void OnHostStartAudioData(const CStreamFrame &frame);
    void OnHostStopAudioData(const CStreamFrame &frame);
    void OnHostStartVideoData(const CStreamFrame &frame);
    void OnHostStopVideoData(const CStreamFrame &frame);
    void OnHostShowCursor(const CStreamFrame &frame);
    void OnHostHideCursor(const CStreamFrame &frame);
    void OnHostSetCursor(const CStreamFrame &frame);
    void OnHostSetCursorImage(const CStreamFrame &frame);
    void OnHostDeleteCursor(const CStreamFrame &frame);
    void OnHostSetTargetFramerate(const CStreamFrame &frame);
    void OnHostOverlayEnabled(const CStreamFrame &frame);
    void OnHostSetTitle(const CStreamFrame &frame);
    void OnHostSetIcon(const CStreamFrame &frame);
    void OnHostSetQoS(const CStreamFrame &frame);
    void OnHostSetGammaRamp(const CStreamFrame &frame);
    void OnHostVideoEncoderInfo(const CStreamFrame &frame);
    void OnHostSetTargetBitrate(const CStreamFrame &frame);
    void OnHostSetActivity(const CStreamFrame &frame);
    void OnHostSetStreamingClientConfig(const CStreamFrame &frame);
    void OnHostSystemSuspend(const CStreamFrame &frame);
    void OnHostVirtualHereReady(const CStreamFrame &frame);
    void OnHostSetSpectatorMode(const CStreamFrame &frame);
    void OnHostTouchConfigActive(const CStreamFrame &frame);
    void OnHostSetTouchConfigData(const CStreamFrame &frame);
    void OnHostSetTouchIconData(const CStreamFrame &frame);
    void OnHostSetCaptureSize(const CStreamFrame &frame);
    void OnHostSetFlashState(const CStreamFrame &frame);
    void OnHostToggleMagnification(const CStreamFrame &frame);
    void OnHostSetCapslock(const CStreamFrame &frame);
    void OnHostSetKeymap(const CStreamFrame &frame);
    void OnHostFarcastTogetherGroupUpdate(const CStreamFrame &frame);
    void OnHostSetInputTemporarilyDisabled(const CStreamFrame &frame);
    void OnHostSetQualityOverride(const CStreamFrame &frame);
    void OnHostSetBitrateOverride(const CStreamFrame &frame);
    void OnHostShowOnScreenKeyboard(const CStreamFrame &frame);
    void OnHostControllerConfigMsg(const CStreamFrame &frame);
    void OnHostControllerPersonalizationUpdate(const CStreamFrame &frame);
    void OnHostVRConnectionReady(const CStreamFrame &frame);
    void OnHostSetCursorScale(const CStreamFrame &frame);
    void OnHostCaptureFailed(const CStreamFrame &frame);
    void QueuePacket(CStreamPacket *pPacket);
    void HandleServerHandshake(const CStreamFrame &frame);
    void SendAuthenticationRequest();
    void HandleAuthenticationResponse(const CStreamFrame &frame);
    void HandleNegotiationInit(const CStreamFrame &frame);
    void HandleNegotiationSetConfig(const CStreamFrame &frame);
    void CompleteNegotiation();
    void HandleStartData(const CStreamFrame &frame, bool bVideo);
    void HandleStopData(bool bVideo);
    // Whether input may be sent: streaming, with input streaming enabled.
    bool BInputAllowed() const;
    void RecordInput(int nType, uint32 unEventTime, const google::protobuf::Message &msg);
    void SendInput(int nType, uint32 unEventTime, google::protobuf::Message &msg);
    void CheckDecoderRestarts();
    void PollDecoders();
    void UpdateStreaming();
    void CheckSetupTimeout();
    void RecordFrameTiming(CSessionDataFrame &frame, int nMedium);
    // Sockets thread: gives a newly recorded frame the input mark the host echoed with it.
    void ApplyInputMark(int nMedium, uint16 nFrameID, uint16 nMark, uint32 unInputRecvTime);

    int32 m_nHostGamingDeviceType = 0;
    bool m_bThreadedNetwork = false;
    bool m_bThreadedAudioDecoder = false;
    bool m_bThreadedVideoDecoder = false;
    std::atomic<bool> m_bStreamPaused{false};
    IStreamDecoder *m_pAudioDecoder = nullptr;
    IStreamDecoder *m_pVideoDecoder = nullptr;
    IStreamPlayer *m_pPlayer = nullptr;
    uint64 m_unAccountID = 0;
    // Session key, both sequences and control-message encryption of the connection.
    CStreamSessionCrypto m_SessionCrypto;
    std::string m_sSettingsPath;
    std::string m_sStatsPath;
    CThreadSpinMutex m_AddressLock;
    std::vector<CIPAndPort> m_vecServerAddresses;
    std::string m_sRelay;
    std::atomic<ESessionState> m_eSessionState{k_ESessionStateIdle};
    int m_eTransport = 0;
    uint64 m_unRemoteID = 0;
    // The transport's signalling over the remote-client service (transports through the
    // networking library only); owned, main thread.
    CStreamSessionSignalling *m_pTransportClient = nullptr;
    // What the last Connect's signalling client said of its service; kept when it goes.
    bool m_bSignallingServiceUnreached = false;
    // Set by OnDisconnected (sockets thread) when the connection timed out; cleared by Connect.
    std::atomic<bool> m_bHostConnectionLost{false};
    CStreamTransportUDP *m_pUDPTransport = nullptr;
    CStreamConnection *m_pConnection = nullptr;
    CIPAndPort m_adrServer;
    CNegotiatedConfig m_NegotiatedConfig;
    CStreamingClientCaps m_ClientCaps;
    CStreamingClientConfig m_ClientConfig;
    uint8 m_nNextDataChannel = 0;
    std::atomic<uint8> m_nAudioChannel{0};
    std::atomic<uint8> m_nVideoChannel{0};
    // The microphone's frames are sent from SDL's recording thread while the main thread may start
    // or stop the microphone channel or tear the connection down: this lock guards the connection
    // pointer's reset, the microphone channel, its sequence and its delivery mode against that.
    mutable CThreadMutex m_MicrophoneSendMutex;
    uint8 m_nMicrophoneChannel = 0;
    bool m_bMicrophoneReliable = false;
    bool m_bDetailedFrameStats = false;
    std::string m_sEncoderInfo = "UNKNOWN";
    CThreadMutex m_DecoderInfoMutex;
    std::string m_sDecoderInfo = "UNKNOWN";
    uint32 m_unTargetFramerateNumerator = 0;
    uint32 m_unTargetFramerateDenominator = 0;
    int32 m_nTargetBitrate = 0;

    CThreadMutex m_ControlQueueMutex;
    std::deque<CStreamPacket *> m_ControlQueue;
    std::vector<CStreamPacket *> m_vecPendingDataPackets;
    CStreamLogQueue m_LogQueue{k_nMaxQueuedLogMessages};

    CStreamBandwidthEstimator m_BandwidthEstimator;
    CStreamQualityStats m_QualityStats;
    CStreamFrameTimes m_FrameTimes;
    uint32 m_unLastFrameStatsTime = 0;
    // Set when the handshake begins (on the sockets thread), read by the main thread's set-up check.
    std::atomic<uint32> m_unSetupStartTime{0};

    CStreamInputMarks m_InputMarks;
    CStreamInputRecorder m_InputRecorder;

    uint32 m_unLastKeepAliveTime = 0;
    uint16 m_unMicrophoneSequence = 0;
};

// The host's answer to the VirtualHere request (control message 103): false, after the parse
// error line, when the payload is no CVirtualHereReadyMsg (the answer is then dropped); else
// *pcLicensedDevices holds how many devices the host's VirtualHere server may take.
bool BReadVirtualHereReadyReply(const CStreamFrame &frame, uint32 *pcLicensedDevices);
