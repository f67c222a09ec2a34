// CStreamClient: packet routing on the sockets thread, the control dispatcher, the set-up
// handshake and negotiation, and the host's control messages.
#include <cstring>

#include "common/proto/streammessages.h"
#include "common/proto/streampayloads.h"
#include "kbase/dbg.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamauthentication.h"
#include "streaming/client/session/streamdiscoveryping.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

bool CStreamClient::BEncryptedControlMessage(int nType) { return CStreamSessionCrypto::BEncryptedControlType(nType); }

// ---- sockets thread ---------------------------------------------------------------------------

void CStreamClient::QueuePacket(CStreamPacket *pPacket)
{
    AUTO_LOCK(m_ControlQueueMutex);
    if ((int)m_ControlQueue.size() >= k_nMaxQueuedControlPackets) {
        LogMessage("Control queue full, dropping packet\n");
        return;
    }
    pPacket->AddRef();
    m_ControlQueue.push_back(pPacket);
}

void CStreamClient::OnPacket(CStreamConnection *pConnection, CStreamPacket *pPacket)
{
    (void)pConnection;
    ESessionState eState = m_eSessionState.load();
    if (eState == k_ESessionStateIdle || eState == k_ESessionStateStreamStopping)
        return;
    CSessionDataFrame frame(pPacket);
    uint8 nChannel = frame.GetChannel();
    if (nChannel == k_EStreamChannelControl) {
        // The connection has decrypted it already (the session crypto is attached to it).
        int nType = frame.GetMessageType();
        if (nType == k_EStreamControlKeepAlive)
            return;
        if (nType == k_EStreamControlRemoteHID) {
            if (m_pPlayer)
                m_pPlayer->QueueRemoteHIDMessage(frame);
            return;
        }
        QueuePacket(pPacket);
        return;
    }
    if (nChannel == k_EStreamChannelDiscovery || nChannel == k_EStreamChannelStats) {
        QueuePacket(pPacket);
        return;
    }
    // A data packet goes to its decoder also when it is too short to hold the data header (25
    // bytes or fewer): the decoder sees an empty header and judges the payload itself.
    if (frame.BHasMessageType() && frame.GetMessageType() == k_EStreamDataPacket) {
        if (eState == k_ESessionStateStreaming && !m_bStreamPaused.load())
            OnDataPacket(frame);
        return;
    }
    QueuePacket(pPacket);
}

void CStreamClient::OnUnconnectedPacket(CStreamConnection *pConnection, CStreamPacket *pPacket)
{
    CStreamFrame frame(pPacket);
    char szAddress[64];
    pPacket->GetAddress().ToString(szAddress, sizeof(szAddress));
    if (frame.GetChannel() != k_EStreamChannelDiscovery || !frame.BHasMessageType() ||
        frame.GetMessageType() != k_EStreamDiscoveryPingRequest) {
        LogMessage("Got unknown unconnected packet from address: %s\n", szAddress);
        return;
    }
    BAnswerStreamDiscoveryPing(pConnection, frame, m_adrServer);
}

void CStreamClient::OnConnected(CStreamConnection *pConnection)
{
    (void)pConnection;
    SetSessionState(k_ESessionStateHandshake);
    CClientHandshakeMsg msg;
    msg.mutable_info();
    SendControlMessage(k_EStreamControlClientHandshake, msg);
}

// ---- main thread: dispatch --------------------------------------------------------------------

void CStreamClient::DispatchControlPackets()
{
    for (;;) {
        CStreamPacket *pPacket = nullptr;
        {
            AUTO_LOCK(m_ControlQueueMutex);
            if (m_ControlQueue.empty())
                return;
            pPacket = m_ControlQueue.front();
            m_ControlQueue.pop_front();
        }
        CStreamFrame frame(pPacket);
        pPacket->Release();
        int nType = frame.GetMessageType();
        const char *pszName = GetStreamMessageTypeName(frame.GetChannel(), nType);
        bool bHandled = false;
        if (frame.GetChannel() == k_EStreamChannelControl) {
            if (GetStreamControlMessageInfo((uint8)nType).m_bLogged)
                LogMessage("Got control packet %s\n", pszName);
            bHandled = BDispatchControlFrame(frame);
        }
        if (!bHandled)
            LogMessage("Got unexpected packet %s in state %s\n", pszName, GetSessionStateName(m_eSessionState.load()));
    }
}

bool CStreamClient::BDispatchControlFrame(const CStreamFrame &frame)
{
    int nType = frame.GetMessageType();
    ESessionState eState = m_eSessionState.load();
    if (!BStreamControlMessageAccepted(nType, eState))
        return false;
    const StreamControlMessageInfo_t &info = GetStreamControlMessageInfo((uint8)nType);
    if (info.m_bHandledWithoutParsing)
        return true;
    HostControlHandler_t pfnHandler = GetHostControlHandler((uint8)nType);
    if (!pfnHandler)
        return false;
    (this->*pfnHandler)(frame);
    return true;
}

// ---- set-up -----------------------------------------------------------------------------------

void CStreamClient::HandleServerHandshake(const CStreamFrame &frame)
{
    CServerHandshakeMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    int32 nMTU = msg.has_info() ? msg.info().mtu() : 0;
    if (nMTU < k_nStreamMTUMin)
        nMTU = k_nStreamMTUMin;
    if (nMTU > k_nStreamMTUMax)
        nMTU = k_nStreamMTUMax;
    g_nStreamMTU.store(nMTU);
    SendAuthenticationRequest();
}

void CStreamClient::SendAuthenticationRequest()
{
    if (!BAdvanceSessionState(k_ESessionStateHandshake, k_ESessionStateAuthenticating))
        return;
    CAuthenticationRequestMsg msg;
    if (!BBuildStreamAuthenticationRequest(m_SessionCrypto, &m_unAccountID, &msg)) {
        // Without a session key there is nothing to prove; nothing is sent.
        Disconnect();
        if (m_pPlayer)
            m_pPlayer->ShowError(k_nStreamErrorAuthenticationFailed);
        return;
    }
    SendControlMessage(k_EStreamControlAuthenticationRequest, msg);
}

void CStreamClient::HandleAuthenticationResponse(const CStreamFrame &frame)
{
    CAuthenticationResponseMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    const EStreamAuthenticationVerdict eVerdict = ReadStreamAuthenticationResponse(msg);
    if (eVerdict == k_EStreamAuthenticationAccepted) {
        BAdvanceSessionState(k_ESessionStateAuthenticating, k_ESessionStateNegotiating);
        return;
    }
    Disconnect();
    if (m_pPlayer)
        m_pPlayer->ShowError(eVerdict == k_EStreamAuthenticationRefused         ? k_nStreamErrorAuthenticationFailed
                             : eVerdict == k_EStreamAuthenticationHostOutOfDate ? k_nStreamErrorHostOutOfDate
                                                                                 : k_nStreamErrorClientOutOfDate);
}

bool CStreamClient::BSupportsAudioCodec(int eCodec) const
{
    if (eCodec == k_EStreamAudioCodecRaw)
        return true;
    if (eCodec == k_EStreamAudioCodecOpus)
        return !m_ClientConfig.enable_audio_uncompressed();
    return false;
}

bool CStreamClient::BSupportsVideoCodec(int eCodec) const
{
    switch (eCodec) {
    case k_EStreamVideoCodecRaw: return true;
    case k_EStreamVideoCodecH264:
    case k_EStreamVideoCodecHEVC:
    case k_EStreamVideoCodecAV1:
    case k_EStreamVideoCodecPyrowave: return BAVCodecSupportsVideoCodec((EStreamVideoCodec)eCodec);
    default: return false;
    }
}

void CStreamClient::HandleNegotiationInit(const CStreamFrame &frame)
{
    CNegotiationInitMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    if (msg.has_gaming_device_type())
        m_nHostGamingDeviceType = msg.gaming_device_type();
    m_NegotiatedConfig.set_reliable_data(msg.reliable_data());

    m_NegotiatedConfig.set_selected_audio_codec(k_EStreamAudioCodecNone);
    for (int i = 0; i < msg.supported_audio_codecs_size(); ++i) {
        if (BSupportsAudioCodec(msg.supported_audio_codecs(i))) {
            m_NegotiatedConfig.set_selected_audio_codec(msg.supported_audio_codecs(i));
            break;
        }
    }
    m_ClientCaps.clear_supported_audio_codecs();
    for (int c = 0; c <= 5; ++c)
        if (BSupportsAudioCodec(c))
            m_ClientCaps.add_supported_audio_codecs((EStreamAudioCodec)c);
    if (m_ClientConfig.enable_audio_streaming() && m_NegotiatedConfig.selected_audio_codec() == k_EStreamAudioCodecNone)
        LogMessage("WARNING: No supported audio codec, will not stream audio\n");

    m_NegotiatedConfig.set_selected_video_codec(k_EStreamVideoCodecNone);
    for (int i = 0; i < msg.supported_video_codecs_size(); ++i) {
        if (BSupportsVideoCodec(msg.supported_video_codecs(i))) {
            m_NegotiatedConfig.set_selected_video_codec(msg.supported_video_codecs(i));
            break;
        }
    }
    m_ClientCaps.clear_supported_video_codecs();
    for (int c = 0; c <= 9; ++c)
        if (EStreamVideoCodec_IsValid(c) && BSupportsVideoCodec(c))
            m_ClientCaps.add_supported_video_codecs((EStreamVideoCodec)c);
    if (m_ClientConfig.enable_video_streaming() && m_NegotiatedConfig.selected_video_codec() == k_EStreamVideoCodecNone)
        LogMessage("WARNING: No supported video codec, will not stream video\n");

    if (msg.supports_remote_hid())
        m_NegotiatedConfig.set_enable_remote_hid(true);
    if (msg.supports_touch_input())
        m_NegotiatedConfig.set_enable_touch_input(true);
    if (m_ClientConfig.has_runtime_limit()) {
        m_ClientConfig.clear_runtime_limit();
        SaveSettings();
    }

    CNegotiationSetConfigMsg reply;
    *reply.mutable_config() = m_NegotiatedConfig;
    *reply.mutable_streaming_client_caps() = m_ClientCaps;
    *reply.mutable_streaming_client_config() = m_ClientConfig;
    SendControlMessage(k_EStreamControlNegotiationSetConfig, reply);
}

void CStreamClient::HandleNegotiationSetConfig(const CStreamFrame &frame)
{
    CNegotiationSetConfigMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    AssertMsg(m_NegotiatedConfig.selected_audio_codec() == msg.config().selected_audio_codec(),
              "m_NegotiatedConfig.selected_audio_codec() == Message.config().selected_audio_codec()");
    AssertMsg(m_NegotiatedConfig.selected_video_codec() == msg.config().selected_video_codec(),
              "m_NegotiatedConfig.selected_video_codec() == Message.config().selected_video_codec()");
    m_NegotiatedConfig = msg.config();
    BAdvanceSessionState(k_ESessionStateNegotiating, k_ESessionStateStreamStarting);
}

void CStreamClient::CompleteNegotiation()
{
    LockStreamSocketManager();
    if (!BAdvanceSessionState(k_ESessionStateStreamStarting, k_ESessionStateStreaming)) {
        UnlockStreamSocketManager();
        return;
    }
    Assert(m_pConnection);
    if (m_pConnection) {
        m_pConnection->SetChannelPriority(k_EStreamChannelControl, 2);
        m_pConnection->SetChannelPriority(k_EStreamChannelStats, -1);
    }
    uint32 unNow = GetStreamTimestamp();
    m_unLastFrameStatsTime = unNow;
    m_unLastKeepAliveTime = unNow;
    CNegotiationCompleteMsg msg;
    SendControlMessage(k_EStreamControlNegotiationComplete, msg);
    m_QualityStats.Reset();
    if (m_pPlayer)
        m_pPlayer->OnStreamStart();
    UnlockStreamSocketManager();
}

void CStreamClient::SetStreamingClientConfig(const CStreamingClientConfig &config, bool bFromHost)
{
    m_ClientConfig = config;
    if (m_pPlayer)
        m_pPlayer->OnStreamingClientConfig(config, bFromHost);
    SaveSettings();
    if (!bFromHost && m_eSessionState.load() == k_ESessionStateStreaming) {
        CSetStreamingClientConfig msg;
        *msg.mutable_config() = config;
        SendControlMessage(k_EStreamControlSetStreamingClientConfig, msg);
    }
}
