// CNetworkTest: the worker, the shortened set-up and the measurement of test frames.
#include "streaming/client/session/networktest.h"

#include <algorithm>

#include "common/proto/streammessages.h"
#include "kbase/dbg.h"
#include "streaming/client/session/streamauthentication.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/client/session/streamdiscoveryping.h"
#include "streaming/client/session/streamsessionstats.h"
#include "streaming/common/framestats.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"
#include "streaming/client/session/streamsessionsignalling.h"
#include "streaming/client/transport/streamtransport_knl.h"
#include "streaming/client/transport/streamtransportqrn.h"

namespace
{
const char *const k_rgpszNames[CNetworkTest::k_ENumSessionStates] = {
    "Idle", "Connecting", "Handshake", "Authenticating", "NetworkTest", "NetworkTestDone",
};
}

const char *CNetworkTest::GetSessionStateName(ESessionState eState)
{
    if ((uint32)eState >= (uint32)k_ENumSessionStates) {
        AssertMsg(false, "eSessionState < k_ENumSessionStates");
        return "UNKNOWN";
    }
    return k_rgpszNames[eState];
}

CNetworkTest::CNetworkTest() : m_Thread(this) { SetStreamSocketManagerThreaded(false); }

CNetworkTest::~CNetworkTest()
{
    if (m_eSessionState.load() != k_ESessionStateIdle)
        Stop();
    m_Thread.Join(-1);
}

void CNetworkTest::Stop()
{
    m_eStatus.store(k_ENetworkTestStatusStopped);
    m_eSessionState.store(k_ESessionStateIdle);
}

void CNetworkTest::SetSessionKey(const uint8 *pubKey, uint32 cubKey)
{
    m_SessionCrypto.SetKey(pubKey, cubKey);
}

bool CNetworkTest::Start(int nTestKind, int eTransport, uint64 unRemoteID, const CIPAndPort &adrServer,
                         const char *pszRelay, const char *pszCertificate, bool bAllowP2P)
{
    if (m_Thread.IsAlive())
        m_Thread.Join(-1);
    m_nTestKind = nTestKind;
    m_eTransport = eTransport;
    m_unRemoteID = unRemoteID;
    m_adrServer = adrServer;
    m_sRelay = pszRelay ? pszRelay : "";
    m_sCertificate = pszCertificate ? pszCertificate : "";
    m_bAllowP2P = bAllowP2P;
    m_Stats.SetRecordSamples(true);
    m_Stats.Reset();
    m_eStatus.store(k_ENetworkTestStatusRunning);
    if (m_Thread.Start(0))
        return true;
    // Nothing runs that could end the run: it has failed, for whoever waits on the status.
    LogWarning("Couldn't start the network test thread\n");
    m_eStatus.store(k_ENetworkTestStatusFailed);
    return false;
}

float CNetworkTest::GetProgressPercent() const
{
    return m_unExpectedFrames ? (float)m_Stats.GetFramesCounted() * 100.0f / (float)m_unExpectedFrames : 0.0f;
}

// A bandwidth test's host sends as many frames as its search takes, more than expected: those
// count as nothing lost, not as a negative loss.
float CNetworkTest::GetFrameLossPercent() const { return std::max(0.0f, 100.0f - GetProgressPercent()); }

void CNetworkTest::SetSessionState(ESessionState eState)
{
    ESessionState eOld = m_eSessionState.load();
    if (eOld == eState)
        return;
    LogMessage("Session state %s -> %s\n", GetSessionStateName(eOld), GetSessionStateName(eState));
    m_eSessionState.store(eState);
}

int CNetworkTest::RunThread()
{
    if (!BConnect()) {
        Disconnect();
        m_eSessionState.store(k_ESessionStateIdle);
        m_eStatus.store(k_ENetworkTestStatusFailed);
        return 0;
    }
    for (;;) {
        if (m_eSessionState.load() == k_ESessionStateIdle) {
            Disconnect();
            RunStreamSocketManagerFrame();
            ENetworkTestStatus eRunning = k_ENetworkTestStatusRunning;
            m_eStatus.compare_exchange_strong(eRunning, k_ENetworkTestStatusFailed);
            return 0;
        }
        RunStreamSocketManagerFrame();
        if (m_pTransportClient)
            m_pTransportClient->RunFrame();
        switch (m_eSessionState.load()) {
        case k_ESessionStateNetworkTest:
            RunTestFrame();
            break;
        case k_ESessionStateNetworkTestDone:
            FinishTest();
            break;
        case k_ESessionStateHandshake:
            if ((int32)(GetStreamTimestamp() - m_unHandshakeStart) > (int32)0xA0000) {
                LogMessage("Handshake protocol timed out, was there a network failure?\n");
                Disconnect();
            }
            break;
        default:
            break;
        }
    }
}

bool CNetworkTest::BConnect()
{
    char szAddress[64];
    m_adrServer.ToString(szAddress, sizeof(szAddress));
    LogMessage("Connecting to server at address: %s\n", szAddress);
    Assert(!m_pConnection);
    if (m_pConnection)
        return false;
    IStreamTransport *pTransport = nullptr;
    if (m_eTransport == k_nStreamTransportUDP) {
        pTransport = new CStreamTransportUDP;
    } else if (m_eTransport == k_nStreamTransportQRN) {
        pTransport = new CStreamTransportQRN(true, m_sCertificate.c_str(), m_sRelay.c_str(), m_bAllowP2P);
    } else if (m_eTransport == k_nStreamTransportUDP_KNL) {
        pTransport = new CStreamTransportUDP_KNL(&m_adrServer);
    } else {
        LogMessage("Unrecognized stream transport %s\n", GetStreamTransportName(m_eTransport));
        return false;
    }
    if (!pTransport->BInit()) {
        pTransport->Release();
        return false;
    }
    m_pTransportClient = CStreamSessionSignalling::Create(m_eTransport, pTransport, 1, 0, m_unRemoteID, m_SessionCrypto.GetKey());
    m_pConnection = CreateStreamConnection(pTransport);
    m_pConnection->SetConnectionHandler(this);
    m_pConnection->SetSessionCrypto(&m_SessionCrypto);
    m_pConnection->SetChannelHoldTime(k_EStreamChannelDataChannelStart, 0x1999);
    pTransport->Release();
    SetSessionState(k_ESessionStateConnecting);
    m_pConnection->Connect(m_adrServer);
    return true;
}

void CNetworkTest::Disconnect()
{
    if (!m_pConnection)
        return;
    m_pConnection->Close();
    m_pConnection->Destroy();
    m_pConnection = nullptr;
    delete m_pTransportClient;
    m_pTransportClient = nullptr;
    m_unHandshakeStart = m_unLastKeepAlive = m_unLastStats = m_unLastFrameTime = 0;
    m_SessionCrypto.ResetSequences();
    SetSessionState(k_ESessionStateIdle);
}

// ---- sending ----------------------------------------------------------------------------------

bool CNetworkTest::SendControlMessage(int nType, const google::protobuf::MessageLite &msg)
{
    if (!m_pConnection)
        return false;
    CStreamFrame frame(k_EStreamChannelControl, (uint8)nType);
    if (!frame.SerializeMessage(msg))
        return false;
    // A message that cannot be encrypted is never sent in the clear: the run ends instead. A
    // refused message uses up no sequence number, so the next one still decrypts at the host.
    bool bEncryptFailed = false;
    EStreamSendResult eResult = m_SessionCrypto.SendControlFrame(m_pConnection, frame, &bEncryptFailed);
    if (bEncryptFailed) {
        LogWarning("Failed to encrypt %s, ending the network test\n", GetStreamMessageTypeName(1, nType));
        Disconnect();
        return false;
    }
    return eResult == k_EStreamSendResultOK;
}

bool CNetworkTest::SendStatsMessage(int nType, const google::protobuf::MessageLite &msg)
{
    return BSendStreamStatsMessage(m_pConnection, nType, msg);
}

// ---- receiving --------------------------------------------------------------------------------

void CNetworkTest::OnUnconnectedPacket(CStreamConnection *pConnection, CStreamPacket *pPacket)
{
    CStreamFrame frame(pPacket);
    if (frame.GetChannel() == k_EStreamChannelDiscovery && frame.BHasMessageType() &&
        frame.GetMessageType() == k_EStreamDiscoveryPingRequest) {
        BAnswerStreamDiscoveryPing(pConnection ? pConnection : m_pConnection, frame, m_adrServer);
        return;
    }
    char szAddress[64];
    pPacket->GetAddress().ToString(szAddress, sizeof(szAddress));
    LogMessage("Got unknown unconnected packet from address: %s\n", szAddress);
}

void CNetworkTest::OnConnected(CStreamConnection *pConnection)
{
    (void)pConnection;
    m_unHandshakeStart = GetStreamTimestamp();
    SetSessionState(k_ESessionStateHandshake);
    CClientHandshakeMsg msg;
    msg.mutable_info()->set_network_test(1);
    SendControlMessage(k_EStreamControlClientHandshake, msg);
}

void CNetworkTest::OnDisconnected(CStreamConnection *pConnection)
{
    (void)pConnection;
    SetSessionState(k_ESessionStateIdle);
}

void CNetworkTest::OnPacket(CStreamConnection *pConnection, CStreamPacket *pPacket)
{
    (void)pConnection;
    CSessionDataFrame frame(pPacket);
    int nType = frame.GetMessageType();
    const char *pszName = GetStreamMessageTypeName(frame.GetChannel(), nType);
    ESessionState eState = m_eSessionState.load();
    if (frame.GetChannel() == k_EStreamChannelControl) {
        // The connection has decrypted it already (the session crypto is attached to it).
        if (eState == k_ESessionStateHandshake && nType == k_EStreamControlServerHandshake) {
            HandleServerHandshake(frame);
            LogMessage("Got control packet %s\n", pszName);
            return;
        }
        if (eState == k_ESessionStateAuthenticating && nType == k_EStreamControlAuthenticationResponse) {
            HandleAuthenticationResponse(frame);
            LogMessage("Got control packet %s\n", pszName);
            return;
        }
        if (eState != k_ESessionStateHandshake && eState != k_ESessionStateAuthenticating &&
            nType == k_EStreamControlSetTargetBitrate) {
            HandleSetTargetBitrate(frame);
            LogMessage("Got control packet %s\n", pszName);
            return;
        }
        if (nType == k_EStreamControlKeepAlive) {
            LogMessage("Got control packet %s\n", pszName);
            return;
        }
    } else if (frame.GetChannel() >= k_EStreamChannelDataChannelStart && nType == k_EStreamDataPacket &&
               frame.BHasDataHeader()) {
        uint32 nOffset = m_pConnection ? (uint32)m_pConnection->GetLinkStats().GetClockOffset() : 0;
        frame.SetTimestamp(frame.GetTimestamp() - nOffset);
        frame.SetSendTime(frame.GetSendTime() - nOffset);
        OnTestFrame(frame);
        return;
    }
    LogMessage("Got unexpected packet %s in state %s\n", pszName, GetSessionStateName(eState));
}

void CNetworkTest::HandleServerHandshake(const CStreamFrame &frame)
{
    CServerHandshakeMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    int32 nMTU = msg.has_info() ? msg.info().mtu() : 0;
    g_nStreamMTU.store(nMTU < k_nStreamMTUMin ? k_nStreamMTUMin : (nMTU > k_nStreamMTUMax ? k_nStreamMTUMax : nMTU));
    SendAuthentication();
}

void CNetworkTest::SendAuthentication()
{
    SetSessionState(k_ESessionStateAuthenticating);
    CAuthenticationRequestMsg msg;
    // The test sends no account id.
    if (!BBuildStreamAuthenticationRequest(m_SessionCrypto, nullptr, &msg)) {
        // Without a session key there is nothing to prove; nothing is sent.
        Disconnect();
        return;
    }
    SendControlMessage(k_EStreamControlAuthenticationRequest, msg);
}

void CNetworkTest::HandleAuthenticationResponse(const CStreamFrame &frame)
{
    CAuthenticationResponseMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    // Any verdict but acceptance ends the run (the worker then marks it failed).
    if (ReadStreamAuthenticationResponse(msg) != k_EStreamAuthenticationAccepted) {
        Disconnect();
        return;
    }
    StartNetworkTest();
}

void CNetworkTest::SendKeepAlive()
{
    CKeepAliveMsg msg;
    SendControlMessage(k_EStreamControlKeepAlive, msg);
    m_unLastKeepAlive = GetStreamTimestamp();
}

void CNetworkTest::StartNetworkTest()
{
    SetSessionState(k_ESessionStateNetworkTest);
    for (int i = 0; i < 3; ++i)
        SendKeepAlive();
    CStartNetworkTestMsg msg;
    msg.set_frames(m_unExpectedFrames);
    msg.set_framerate(m_unFramerate);
    msg.set_bitrate_kbps(m_unTargetBitrate.load());
    msg.set_burst_bitrate_kbps(m_unBurstBitrate);
    msg.set_bandwidth_test(m_nTestKind == 2);
    SendControlMessage(k_EStreamControlStartNetworkTest, msg);
    m_unLastFrameTime = GetStreamTimestamp();
}

void CNetworkTest::HandleSetTargetBitrate(const CStreamFrame &frame)
{
    CSetTargetBitrateMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    uint32 unBitrate = (uint32)msg.bitrate();
    m_Stats.SetCurrentBitrate(unBitrate);
    m_unPreviousTargetBitrate.store(m_unPreviousTargetBitrate.load() ? m_unTargetBitrate.load() : unBitrate);
    m_unTargetBitrate.store(unBitrate);
}

void CNetworkTest::OnTestFrame(const CStreamFrame &frame)
{
    m_Stats.AddFrame(frame);
    m_unLastFrameTime = frame.GetLastReceiveTime();
    if (m_Stats.GetFramesCounted() >= m_unExpectedFrames && m_nTestKind != 2)
        SetSessionState(k_ESessionStateNetworkTestDone);
}

void CNetworkTest::RunTestFrame()
{
    uint32 unNow = GetStreamTimestamp();
    if (!m_unLastStats || (int32)(unNow - m_unLastStats) > (int32)0x10000) {
        SendFrameStats();
        m_unLastStats = unNow;
    }
    if ((int32)(unNow - m_unLastKeepAlive) > (int32)0x10000)
        SendKeepAlive();
    if ((int32)(unNow - m_unLastFrameTime) > (int32)0x30000) {
        LogMessage("Timed out waiting for frame, marking test complete\n");
        SetSessionState(k_ESessionStateNetworkTestDone);
    }
}

void CNetworkTest::SendFrameStats()
{
    CFrameStatsAccumulators accumulators;
    accumulators.Reset();
    AddStreamConnectionSample(accumulators, m_pConnection, 0.0f);
    CFrameStatsListMsg msg;
    AppendStreamAccumulatedStats(accumulators, &msg);
    msg.set_data_type(k_EStreamingVideoData);
    msg.set_latest_frame_id(0);
    SendStatsMessage(k_EStreamStatsFrameEvents, msg);
}

void CNetworkTest::FinishTest()
{
    Disconnect();
    m_Stats.Finish();
    float flLoss = GetFrameLossPercent();
    EStreamQualityRating eRating = CStreamQualityStats::RateQuality(m_Stats.GetMean(), m_Stats.GetStdDev(), flLoss);
    const char *pszRating = eRating == k_EStreamQualityPoor        ? "poor"
                            : eRating == k_EStreamQualityFair      ? "fair"
                            : eRating == k_EStreamQualityExcellent ? "excellent"
                                                                   : "unknown";
    LogMessage("Network test complete, average network time: %.2fms, stddev: %.2fms, %.2f percent frame loss, result: %s\n",
               m_Stats.GetMean(), m_Stats.GetStdDev(), flLoss, pszRating);
    m_eStatus.store(k_ENetworkTestStatusComplete);
}
