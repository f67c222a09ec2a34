// CStreamClient: packet routing on the sockets thread, the control dispatcher, the set-up
// handshake and negotiation, and the host's control messages.
#include <cstring>

#include <google/protobuf/unknown_field_set.h>

#include "common/proto/streammessages.h"
#include "common/proto/streampayloads.h"
#include "kbase/dbg.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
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
    if (frame.GetMessageType() == k_EStreamDataPacket && frame.BHasDataHeader()) {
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

namespace
{
template <typename T> bool BParse(const CStreamFrame &frame, T &msg) { return frame.BParseMessage(msg); }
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

    IStreamPlayer *pPlayer = m_pPlayer;
    switch (nType) {
    case k_EStreamControlServerHandshake: HandleServerHandshake(frame); break;
    case k_EStreamControlAuthenticationResponse: HandleAuthenticationResponse(frame); break;
    case k_EStreamControlNegotiationInit: HandleNegotiationInit(frame); break;
    case k_EStreamControlNegotiationSetConfig: HandleNegotiationSetConfig(frame); break;
    case k_EStreamControlStartAudioData: HandleStartData(frame, false); break;
    case k_EStreamControlStopAudioData: HandleStopData(false); break;
    case k_EStreamControlStartVideoData: HandleStartData(frame, true); break;
    case k_EStreamControlStopVideoData: HandleStopData(true); break;
    case k_EStreamControlShowCursor: {
        CShowCursorMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->ShowCursor(msg.x_normalized(), msg.y_normalized(), msg.locked());
        break;
    }
    case k_EStreamControlHideCursor: {
        CHideCursorMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->HideCursor();
        break;
    }
    case k_EStreamControlSetCursor: {
        CSetCursorMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetCursor(msg.cursor_id());
        break;
    }
    case k_EStreamControlSetCursorImage: {
        CSetCursorImageMsg msg;
        if (BParse(frame, msg) && pPlayer && BSetCursorImageMsgValid(msg))
            pPlayer->SetCursorImage(msg.cursor_id(), msg.width(), msg.height(), msg.hot_x(), msg.hot_y(),
                                    (const uint8 *)msg.image().data());
        break;
    }
    case k_EStreamControlDeleteCursor: {
        CDeleteCursorMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->DeleteCursor(msg.cursor_id());
        break;
    }
    case k_EStreamControlSetTargetFramerate: {
        CSetTargetFramerateMsg msg;
        if (!BParse(frame, msg))
            break;
        m_unTargetFramerateNumerator = msg.framerate_numerator();
        m_unTargetFramerateDenominator = msg.framerate_denominator();
        if (pPlayer)
            pPlayer->SetTargetFramerate(m_unTargetFramerateNumerator, m_unTargetFramerateDenominator, msg.reasons());
        LockStreamSocketManager();
        if (m_pVideoDecoder)
            m_pVideoDecoder->SetTargetFramerate(m_unTargetFramerateNumerator, m_unTargetFramerateDenominator);
        UnlockStreamSocketManager();
        break;
    }
    case k_EStreamControlOverlayEnabled: {
        COverlayEnabledMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetOverlayEnabled(msg.enabled());
        break;
    }
    case k_EStreamControlSetTitle: {
        CSetTitleMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetTitle(msg.text().c_str());
        break;
    }
    case k_EStreamControlSetIcon: {
        CSetIconMsg msg;
        if (BParse(frame, msg) && pPlayer && BSetIconMsgValid(msg))
            pPlayer->SetIcon(msg.width(), msg.height(), (const uint8 *)msg.image().data());
        break;
    }
    case k_EStreamControlSetQoS: {
        CSetQoSMsg msg;
        // Only the direct UDP transport has a traffic class to set.
        if (BParse(frame, msg) && m_pUDPTransport && m_pConnection)
            m_pUDPTransport->SetQoS(msg.use_qos() ? 2 : 0, m_pConnection->GetRemoteAddress());
        break;
    }
    case k_EStreamControlSetGammaRamp: {
        CSetGammaRampMsg msg;
        if (!BParse(frame, msg))
            break;
        uint8 arrGammaRamp[1536];
        const std::string &sGammaRamp = msg.gamma_ramp();
        AssertMsg(sGammaRamp.size() == sizeof(arrGammaRamp), "sGammaRamp.size() == sizeof( arrGammaRamp )");
        // A ramp of another length is not passed on: a short one would leave the player reading
        // bytes the host never sent.
        if (sGammaRamp.size() != sizeof(arrGammaRamp) || !pPlayer)
            break;
        memcpy(arrGammaRamp, sGammaRamp.data(), sizeof(arrGammaRamp));
        pPlayer->SetGammaRamp(arrGammaRamp);
        break;
    }
    case k_EStreamControlVideoEncoderInfo: {
        CVideoEncoderInfoMsg msg;
        if (BParse(frame, msg))
            m_sEncoderInfo = msg.info();
        break;
    }
    case k_EStreamControlSetTargetBitrate: {
        CSetTargetBitrateMsg msg;
        if (!BParse(frame, msg))
            break;
        m_nTargetBitrate = msg.bitrate();
        if (pPlayer)
            pPlayer->SetTargetBitrate(m_nTargetBitrate);
        LockStreamSocketManager();
        if (m_pVideoDecoder)
            m_pVideoDecoder->SetTargetBitrate(m_nTargetBitrate);
        UnlockStreamSocketManager();
        break;
    }
    case k_EStreamControlSetActivity: {
        CSetActivityMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetActivity(msg.activity(), msg.has_gameid() ? msg.gameid() : (uint64)msg.appid(),
                                 msg.game_name().c_str());
        break;
    }
    case k_EStreamControlSetStreamingClientConfig: {
        CSetStreamingClientConfig msg;
        if (BParse(frame, msg))
            SetStreamingClientConfig(msg.config(), true);
        break;
    }
    case k_EStreamControlSystemSuspend: {
        CSystemSuspendMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->OnSystemSuspend();
        break;
    }
    case k_EStreamControlVirtualHereReady: {
        CVirtualHereReadyMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->OnVirtualHereReady(msg.licensed_device_count());
        break;
    }
    case k_EStreamControlSetSpectatorMode: {
        CSetSpectatorModeMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetSpectatorMode(msg.enabled());
        break;
    }
    case k_EStreamControlTouchConfigActive: {
        CTouchConfigActiveMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetTouchConfigActive(msg.appid(), msg.creator(), msg.revision());
        break;
    }
    case k_EStreamControlSetTouchConfigData: {
        CSetTouchConfigDataMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetTouchConfigData(msg.appid(), msg.creator(), msg.revision(), msg.data(), msg.layout());
        break;
    }
    case k_EStreamControlSetTouchIconData: {
        CSetTouchIconDataMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetTouchIconData(msg.appid(), msg.icon().c_str(), msg.data());
        break;
    }
    case k_EStreamControlSetCaptureSize: {
        CSetCaptureSizeMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetCaptureSize(msg.width(), msg.height());
        break;
    }
    case k_EStreamControlSetFlashState: {
        CSetFlashStateMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetFlashState(msg.flags(), msg.count(), msg.timeout_ms());
        break;
    }
    case k_EStreamControlToggleMagnification: {
        CToggleMagnificationMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->ToggleMagnification();
        break;
    }
    case k_EStreamControlSetCapslock: {
        CSetCapslockMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetCapsLock(msg.pressed());
        break;
    }
    case k_EStreamControlSetKeymap: {
        CSetKeymapMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetKeymap(msg.keymap());
        break;
    }
    case k_EStreamControlFarcastTogetherGroupUpdate: {
        CFarcastTogetherGroupUpdateMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->OnFarcastTogetherGroupUpdate(msg);
        break;
    }
    case k_EStreamControlSetInputTemporarilyDisabled: {
        CSetInputTemporarilyDisabledMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetInputTemporarilyDisabled(msg.disabled());
        break;
    }
    case k_EStreamControlSetQualityOverride: {
        CSetQualityOverrideMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetQualityOverride(msg.value());
        break;
    }
    case k_EStreamControlSetBitrateOverride: {
        CSetBitrateOverrideMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetBitrateOverride(msg.value());
        break;
    }
    case k_EStreamControlShowOnScreenKeyboard: {
        CShowOnScreenKeyboardMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->ShowOnScreenKeyboard();
        break;
    }
    case k_EStreamControlControllerConfigMsg: {
        CControllerConfigMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->OnControllerConfig(msg);
        break;
    }
    case k_EStreamControlControllerPersonalizationUpdate: {
        CControllerPersonalizationUpdateMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->OnControllerPersonalizationUpdate(msg);
        break;
    }
    case k_EStreamControlVRConnectionReady: {
        CVRConnectionReady msg;
        if (!BParse(frame, msg) || msg.connect_params().empty() || !pPlayer)
            break;
        std::string sText = msg.connect_params();
        if (sText[0] == '~' && m_pConnection) {
            char szAddress[64];
            m_pConnection->GetRemoteAddress().ToString(szAddress, sizeof(szAddress), true);
            sText = szAddress + sText;
        }
        pPlayer->OnVRConnectionReady(sText.c_str());
        break;
    }
    case k_EStreamControlSetCursorScale: {
        CSetCursorScaleMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->SetCursorScale(msg.scale());
        break;
    }
    case k_EStreamControlCaptureFailed: {
        CCaptureFailedMsg msg;
        if (BParse(frame, msg) && pPlayer)
            pPlayer->OnCaptureFailed(msg.reason());
        break;
    }
    default:
        return false;
    }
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
    msg.set_version(k_EStreamVersionCurrent);
    uint8 rgubToken[32];
    m_SessionCrypto.ComputeAuthenticationToken(rgubToken);
    msg.set_token(rgubToken, sizeof(rgubToken));
    msg.set_kelvoid(m_unAccountID);
    SendControlMessage(k_EStreamControlAuthenticationRequest, msg);
}

void CStreamClient::HandleAuthenticationResponse(const CStreamFrame &frame)
{
    CAuthenticationResponseMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    int nVersion = msg.has_version() ? (int)msg.version() : 0;
    if (!msg.has_version()) {
        // A version this program's enumeration does not know (a newer host) is kept among the
        // unknown fields; it still decides which side is out of date.
        const google::protobuf::UnknownFieldSet &unknown = msg.GetReflection()->GetUnknownFields(msg);
        for (int i = 0; i < unknown.field_count(); ++i)
            if (unknown.field(i).number() == CAuthenticationResponseMsg::kVersionFieldNumber &&
                unknown.field(i).type() == google::protobuf::UnknownField::TYPE_VARINT)
                nVersion = (int)unknown.field(i).varint();
    }
    if (nVersion == k_EStreamVersionCurrent) {
        if (msg.result() == CAuthenticationResponseMsg::SUCCEEDED) {
            BAdvanceSessionState(k_ESessionStateAuthenticating, k_ESessionStateNegotiating);
            return;
        }
        LogWarning("Authentication failed.\n");
        Disconnect();
        if (m_pPlayer)
            m_pPlayer->ShowError(7);
        return;
    }
    LogWarning("Expected version %d, got version %d\n", (int)k_EStreamVersionCurrent, nVersion);
    Disconnect();
    if (m_pPlayer)
        m_pPlayer->ShowError(nVersion < 2 ? 6 : 5);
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
