// CNetworkTest: rates the link to a host before streaming. On a worker thread of its own it
// opens a stream connection over the transport a stream would use, performs a shortened set-up
// (handshake marked as a network test, authentication), asks the host for a fixed series of test
// frames and measures their network time and loss.
#pragma once

#include <atomic>
#include <string>

#include "kbase/ktypes.h"
#include "kbase/threadtools.h"
#include "kelvomessages_farcast.pb.h"
#include "kutil/ipaddress.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamqualitystats.h"
#include "streaming/common/streamsessioncrypto.h"

class CStreamFrame;
class IStreamTransport;
class CStreamSessionSignalling;

enum ENetworkTestStatus
{
    k_ENetworkTestStatusNone = 0,
    k_ENetworkTestStatusRunning = 1,
    k_ENetworkTestStatusComplete = 2,
    k_ENetworkTestStatusStopped = 3,
    k_ENetworkTestStatusFailed = 4,
};

class CNetworkTest : public IStreamConnectionHandler
{
public:
    enum ESessionState
    {
        k_ESessionStateIdle = 0,
        k_ESessionStateConnecting = 1,
        k_ESessionStateHandshake = 2,
        k_ESessionStateAuthenticating = 3,
        k_ESessionStateNetworkTest = 4,
        k_ESessionStateNetworkTestDone = 5,
        k_ENumSessionStates = 6,
    };
    // The state's name for log lines; "UNKNOWN" (after a failed assertion) for a value out of range.
    static const char *GetSessionStateName(ESessionState eState);

    CNetworkTest();
    ~CNetworkTest() override;

    void SetSessionKey(const uint8 *pubKey, uint32 cubKey);
    // Starts a run on the test's own thread (joining an earlier one first). False, after "Couldn't
    // start the network test thread", when the thread cannot be started: the status is Failed.
    bool Start(int nTestKind, int eTransport, uint64 unRemoteID, const CIPAndPort &adrServer, const char *pszRelay,
               const char *pszCertificate, bool bAllowP2P);
    // The share of expected frames accounted for so far, in percent (above 100 when more came);
    // 0 when no frames are expected.
    float GetProgressPercent() const;
    // Any thread; k_ENetworkTestStatusRunning from Start until the run ends with its result.
    ENetworkTestStatus GetStatus() const { return m_eStatus.load(); }
    // Any thread; k_ESessionStateIdle outside a connection.
    ESessionState GetSessionState() const { return m_eSessionState.load(); }
    // The worker writes the statistics until the status leaves Running; read them on another
    // thread only after GetStatus reported Complete, Failed or Stopped (the status is the
    // hand-over point), or before Start.
    CStreamQualityStats &GetStats() { return m_Stats; }
    // The bit rates are atomics: the host changes them on the worker during a search while the
    // GUI shows them. Kbit/s; 30000 until set or changed by the host.
    void SetTargetBitrate(uint32 unKbps) { m_unTargetBitrate.store(unKbps); }
    uint32 GetTargetBitrate() const { return m_unTargetBitrate.load(); }
    // The last good bit rate of a search: the target before the host's last change (at its first
    // change the new rate itself); 0 until the host first changed it (a later run keeps it).
    uint32 GetPreviousTargetBitrate() const { return m_unPreviousTargetBitrate.load(); }
    uint32 GetExpectedFrames() const { return m_unExpectedFrames; }
    // The share of expected frames that were never accounted for, in percent (after the end); 0
    // when more came than expected (a bandwidth test's search). Never fails.
    float GetFrameLossPercent() const;

    void OnUnconnectedPacket(CStreamConnection *pConnection, CStreamPacket *pPacket) override;
    void OnConnected(CStreamConnection *pConnection) override;
    void OnPacket(CStreamConnection *pConnection, CStreamPacket *pPacket) override;
    void OnDisconnected(CStreamConnection *pConnection) override;

private:
    class CNetworkThread : public KelvoThreadTools::CThread
    {
    public:
        explicit CNetworkThread(CNetworkTest *pTest) : m_pTest(pTest) {}
        // As RunThread.
        int Run() override { return m_pTest->RunThread(); }

    private:
        CNetworkTest *m_pTest;
    };

    // The whole run on the worker: connect, pump until the state is Idle, close. Always 0; a run
    // that ends before it completes (no connection, refused, timed out) leaves the status Failed,
    // one ended by the destructor Stopped.
    int RunThread();
    // Makes the transport and connection and starts the handshake. False, nothing kept, when a
    // connection exists, the transport is not in this build (logged) or does not initialise.
    bool BConnect();
    void Disconnect();
    void Stop();
    void SetSessionState(ESessionState eState);
    // As CStreamClient::SendControlMessage; a message that cannot be encrypted also ends the run
    // (Disconnect) after a warning.
    bool SendControlMessage(int nType, const google::protobuf::MessageLite &msg);
    // As CStreamClient::SendStatsMessage.
    bool SendStatsMessage(int nType, const google::protobuf::MessageLite &msg);
    void HandleServerHandshake(const CStreamFrame &frame);
    void SendAuthentication();
    void HandleAuthenticationResponse(const CStreamFrame &frame);
    void StartNetworkTest();
    void HandleSetTargetBitrate(const CStreamFrame &frame);
    void OnTestFrame(const CStreamFrame &frame);
    void RunTestFrame();
    void SendKeepAlive();
    void SendFrameStats();
    void FinishTest();

    int m_nTestKind = 1;
    std::atomic<ENetworkTestStatus> m_eStatus{k_ENetworkTestStatusNone};
    CStreamQualityStats m_Stats;
    // Session key, both sequences and control-message encryption of the connection.
    CStreamSessionCrypto m_SessionCrypto;
    uint64 m_unRemoteID = 0;
    CIPAndPort m_adrServer;
    std::string m_sRelay, m_sCertificate;
    bool m_bAllowP2P = false;
    std::atomic<ESessionState> m_eSessionState{k_ESessionStateIdle};
    int m_eTransport = 0;
    CStreamConnection *m_pConnection = nullptr;
    // The transport's signalling (transports through the networking library only); owned by
    // the worker, created and deleted with the connection.
    CStreamSessionSignalling *m_pTransportClient = nullptr;
    uint32 m_unHandshakeStart = 0;
    uint32 m_unLastKeepAlive = 0;
    uint32 m_unLastStats = 0;
    std::atomic<uint32> m_unPreviousTargetBitrate{0};
    std::atomic<uint32> m_unTargetBitrate{30000};
    uint32 m_unBurstBitrate = 0;
    uint32 m_unFramerate = 60;
    uint32 m_unExpectedFrames = 600;
    uint32 m_unLastFrameTime = 0;
    CNetworkThread m_Thread;
};
