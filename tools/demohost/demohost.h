// CDemoHost: the host end of the stream protocol, for tests and the demo.
//
// It listens through the stream connection layer's accept path, takes one client at a time
// through handshake, authentication and negotiation, then streams the test pattern and the tone
// on data channels until the client asks it to stop, the configured duration ends or the link
// goes. Everything it receives is written to its message log, one tab-separated line each:
//   <ms since start> \t event   \t <text>
//   <ms since start> \t control \t <type> \t <name> \t <message in protobuf text form>
//   <ms since start> \t stats   \t <type> \t <name> \t <message in protobuf text form>
//   <ms since start> \t data    \t <channel> \t <sequence> \t <bytes>
// All protocol work runs under the stream socket manager's lock: the handler callbacks come with
// it held and RunFrame takes it, so the host needs no lock of its own. The one exception is the
// sound, which a thread of its own sends on the connection (demohostaudio.h); it is stopped
// before the stream's stop messages go out and before the connection is closed.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kbase/ktypes.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamsessioncrypto.h"
#include "tools/demohost/demohostaudio.h"
#include "tools/demohost/demohostmedia.h"
#include "tools/demohost/demohostoptions.h"
#include "tools/demohost/demomicwav.h"
#include "tools/demohost/demohosthid.h"
#include "tools/demohost/demohostnettest.h"

class CDemoImpairTransport;
class CDemoKNLConnections;
class CStreamFrame;
namespace google { namespace protobuf { class MessageLite; } }

// Data channels the host streams on.
constexpr int k_nDemoHostAudioChannel = 3;
constexpr int k_nDemoHostVideoChannel = 4;
constexpr int k_nDemoHostNetworkTestChannel = 3;

enum EDemoHostSessionState
{
    k_EDemoHostListening = 0,
    k_EDemoHostHandshake = 1,       // connected, waiting for the client handshake
    k_EDemoHostAuthenticating = 2,  // server handshake sent
    k_EDemoHostNegotiating = 3,     // authenticated, negotiation init sent
    k_EDemoHostStarting = 4,        // set-config exchanged, waiting for negotiation complete
    k_EDemoHostStreaming = 5,
    k_EDemoHostNetworkTest = 6,     // test frames requested or waiting for the request
    k_EDemoHostEnding = 7,          // stop messages sent, waiting for the client to acknowledge them
};

// How long an ended stream waits for the client to acknowledge its stop messages (stream time).
constexpr uint32 k_nDemoHostEndLinger = 0x10000;
// The network test's frames are paced at this share (percent) of the test's rate.
constexpr uint64 k_nDemoHostTestPacePercent = 125;
// A host whose oldest unsent test datagram has waited longer than this many frame intervals is
// behind its schedule and sends unpaced until it has caught up: the pacer saves only about 1 ms
// of credit for a pass that comes late, so a host that got the processor late (a busy machine)
// fell further behind with every late pass and never caught up.
constexpr uint32 k_nDemoHostTestBehindFrames = 1;
// Keep-alive interval of a host stalling the negotiation (about 20 ms of stream time).
constexpr uint32 k_nDemoHostStallKeepAliveInterval = 0x51F;

class CDemoHost : public IStreamConnectionHandler
{
public:
    CDemoHost();
    ~CDemoHost() override;

    // Opens the transport on the configured address and port and starts accepting. False with a
    // reason in *pError. With pStreamTransport (demohost --qrn's connection) the stream runs over
    // it instead, and the host holds a reference of it until Shutdown.
    bool BStart(const CDemoHostOptions &options, std::string *pError, IStreamTransport *pStreamTransport = nullptr);
    uint16 GetPort() const { return m_nPort; }

    // One pass: pumps the socket manager when it is not threaded, sends media that is due, ends
    // the stream when its time is up. Returns the milliseconds the caller may sleep; never fails
    // (a refused send is logged where it happens and the stream goes on).
    int RunFrame();
    void Shutdown();
    // Ends the current stream now, the way --duration does (stop messages, then the close once
    // the client has them). Tests use it to end a stream when their steps are done instead of
    // waiting out a fixed duration.
    void EndStreamNow();

    EDemoHostSessionState GetState() const { return m_eState; }

    // ---- Pairing ----
    // The session key of the latest grant (from the pairing host's thread): the next connection
    // must use it.
    void SetGrantedSessionKey(const std::vector<uint8> &key);
    int GetSessionsServed() const { return m_nSessionsServed; }
    // The session crypto's sequences of the current connection; 0 before its first message.
    uint64 GetSendSequence() const { return m_SessionCrypto.GetSendSequence(); }
    uint64 GetReceiveSequence() const { return m_SessionCrypto.GetReceiveSequence(); }

    // ---- IStreamConnectionHandler (socket manager's lock held) ----
    // One client at a time: false while a connection is served (the sender is answered once
    // it ended).
    bool BAllowIncomingConnection(const CIPAndPort &adrSender) override;
    void OnIncomingConnection(CStreamConnection *pConnection) override;
    void OnConnected(CStreamConnection *pConnection) override;
    void OnPacket(CStreamConnection *pConnection, CStreamPacket *pPacket) override;
    void OnPacketDecryptFailed(CStreamConnection *pConnection, CStreamPacket *pPacket) override;
    void OnDisconnected(CStreamConnection *pConnection) override;

private:
    void LogLine(const char *pszKind, const std::string &sText);
    void LogEvent(const std::string &sText) { LogLine("event", sText); }
    // Stream time with the transport's skew (--clock-skew); never fails.
    uint32 HostStreamTime() const;

    // One encrypted control message to the client. False: no connection, the message does not
    // serialize or fit, or the stream connection refused it (then no sequence number is used, so
    // the next message still decrypts at the client).
    bool SendControl(int nType, const google::protobuf::MessageLite &msg);
    bool SendControlBytes(int nType, const std::string &sBytes);
    void HandleControl(CStreamFrame &frame);
    void HandleClientHandshake(CStreamFrame &frame);
    void HandleAuthentication(CStreamFrame &frame);
    void HandleSetConfig(CStreamFrame &frame);
    void StartStreaming();
    void StartNetworkTest(CStreamFrame &frame);
    void EndStream(const char *pszReason);
    void FinishEnding(uint32 nNow);
    void DropConnection();
    void SendMedia(uint32 nNow);
    // Scripted cursor messages that are due (--cursor-script).
    void SendDueCursorSteps(uint32 nNow);
    size_t m_nNextCursorStep = 0;
    // Dialog-raising messages (demohostdialogs.cpp).
    void SendDueDialogSteps(uint32 nNow);
    size_t m_nNextDialogStep = 0;
    void WriteMicrophonePayload(const CStreamFrame &frame);
    void SendDataPacket(int nChannel, uint16 nSequence, uint32 nTimestamp, const uint8 *pubData, size_t cubData);
    // Starts the sound of the negotiated codec (StartStreaming); logs when it cannot.
    void StartAudioSender();

    CDemoHostOptions m_Options;
    CDemoImpairTransport *m_pTransport = nullptr;
    // The library connections under m_pTransport (--knl, --qrn), told when a peer proved the
    // stream's key; null over plain UDP. Lives as long as m_pTransport.
    CDemoKNLConnections *m_pKNLConnections = nullptr;
    CStreamConnection *m_pListener = nullptr;
    CStreamConnection *m_pConnection = nullptr;
    uint16 m_nPort = 0;
    FILE *m_pLog = nullptr;
    bool m_bOwnLog = false;
    uint64 m_nStartNanoseconds = 0;

    EDemoHostSessionState m_eState = k_EDemoHostListening;
    int m_nSessionsServed = 0;
    // Session key, both sequences and control-message encryption of the current connection.
    CStreamSessionCrypto m_SessionCrypto;
    int m_nAudioCodec = 0;
    int m_nVideoCodec = 0;
    uint32 m_nStreamStart = 0;
    uint32 m_nConnectTime = 0;
    uint32 m_nEndTime = 0;
    uint32 m_nLastStallKeepAlive = 0;
    bool m_bNetworkTestSession = false;

    // Microphone stream of the client (-1: none) and the file its payloads go to.
    int m_nMicrophoneChannel = -1;
    FILE *m_pMicrophoneFile = nullptr;
    // The same stream decoded into a WAV (--microphone-wav).
    CDemoMicrophoneWav m_MicrophoneWav;
    int m_nDebugDumps = 0;  // debug dumps saved (--debug-dump-dir)
    void SaveDebugDump(const CStreamFrame &frame);

    // Media state while streaming.
    std::unique_ptr<IDemoVideoSource> m_pVideo;
    // HID mode (--hid).
    std::unique_ptr<CDemoHostHID> m_pHID;
    void HandleRemoteHID(CStreamFrame &frame);
    CDemoAudioSender m_AudioSender;
    // Video frames of the capture schedule taken so far (sent, or skipped after a stall), and the
    // number of frames that went out: a frame's id counts only frames sent, so a slot the host
    // skipped (or the encoder gave nothing for) is no gap the client would count as lost.
    uint64 m_nVideoFramesSent = 0;
    uint64 m_nVideoFramesOut = 0;
    uint16 m_nVideoPacketSequence = 0;

    // Network test: frames still to send and their rate (their size is the plan's).
    uint32 m_nTestFramesTotal = 0;
    uint32 m_nTestFramesSent = 0;
    uint32 m_nTestFrameRate = 60;
    // Frame sizes and the bandwidth search; the client's once-a-second reports feed it.
    CDemoNetworkTestPlan m_NetworkTestPlan;
    void TakeNetworkTestReport(const CStreamFrame &frame);
    // Paces the connection's data at k_nDemoHostTestPacePercent of nKbps (0: unpaced).
    void PaceNetworkTest(uint32 nKbps);
    // The rate the test's data is to be paced at now: the plan's, or 0 while the host is behind
    // its schedule (k_nDemoHostTestBehindFrames). Host thread, connection locked.
    uint32 TestPaceKbps();
    uint32 m_nTestPacedKbps = 0;
    // The test frames due by nDue (and the rates the plan announces on the way).
    void SendNetworkTestFrames(uint32 nNow, uint64 nDue);

    // Pairing: the latest granted key, set from another thread.
    std::mutex m_GrantMutex;
    std::vector<uint8> m_vecGrantedKey;
};

// Runs a host until *pbStop becomes true (signal handler) or, when nMaxSessions > 0, that many
// sessions have ended. When pbEndStream is given, its becoming true (a signal handler again) ends
// the current stream and is cleared. The program's main loop; tests may run it on a thread of
// their own. The flags are atomics: a signal handler runs on whichever thread the signal reaches
// (the discovery responder's as well), not only on the one running this loop. Always returns 0.
int RunDemoHost(CDemoHost &host, const std::atomic<bool> *pbStop, int nMaxSessions, std::atomic<bool> *pbEndStream = nullptr);
