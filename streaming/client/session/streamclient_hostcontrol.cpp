// CStreamClient: the host's control messages. Each type the client takes from the host has one
// handler here; the table below (type, handler) stands beside the protocol's own table of control
// messages (GetStreamControlMessageInfo), which says in which states each type is accepted.
#include <cstring>
#include <string>

#include "common/proto/streammessages.h"
#include "common/proto/streampayloads.h"
#include "kbase/dbg.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

namespace
{
template <typename T> bool BParse(const CStreamFrame &frame, T &msg) { return frame.BParseMessage(msg); }

} // namespace

CStreamClient::HostControlHandler_t CStreamClient::GetHostControlHandler(uint8 nType)
{
    struct Entry_t
    {
        int m_nType;
        HostControlHandler_t m_pfnHandler;
    };
    static const Entry_t k_rgHandlers[] = {
        {k_EStreamControlServerHandshake, &CStreamClient::OnHostServerHandshake},
        {k_EStreamControlAuthenticationResponse, &CStreamClient::OnHostAuthenticationResponse},
        {k_EStreamControlNegotiationInit, &CStreamClient::OnHostNegotiationInit},
        {k_EStreamControlNegotiationSetConfig, &CStreamClient::OnHostNegotiationSetConfig},
        {k_EStreamControlStartAudioData, &CStreamClient::OnHostStartAudioData},
        {k_EStreamControlStopAudioData, &CStreamClient::OnHostStopAudioData},
        {k_EStreamControlStartVideoData, &CStreamClient::OnHostStartVideoData},
        {k_EStreamControlStopVideoData, &CStreamClient::OnHostStopVideoData},
        {k_EStreamControlShowCursor, &CStreamClient::OnHostShowCursor},
        {k_EStreamControlHideCursor, &CStreamClient::OnHostHideCursor},
        {k_EStreamControlSetCursor, &CStreamClient::OnHostSetCursor},
        {k_EStreamControlSetCursorImage, &CStreamClient::OnHostSetCursorImage},
        {k_EStreamControlDeleteCursor, &CStreamClient::OnHostDeleteCursor},
        {k_EStreamControlSetTargetFramerate, &CStreamClient::OnHostSetTargetFramerate},
        {k_EStreamControlOverlayEnabled, &CStreamClient::OnHostOverlayEnabled},
        {k_EStreamControlSetTitle, &CStreamClient::OnHostSetTitle},
        {k_EStreamControlSetIcon, &CStreamClient::OnHostSetIcon},
        {k_EStreamControlSetQoS, &CStreamClient::OnHostSetQoS},
        {k_EStreamControlSetGammaRamp, &CStreamClient::OnHostSetGammaRamp},
        {k_EStreamControlVideoEncoderInfo, &CStreamClient::OnHostVideoEncoderInfo},
        {k_EStreamControlSetTargetBitrate, &CStreamClient::OnHostSetTargetBitrate},
        {k_EStreamControlSetActivity, &CStreamClient::OnHostSetActivity},
        {k_EStreamControlSetStreamingClientConfig, &CStreamClient::OnHostSetStreamingClientConfig},
        {k_EStreamControlSystemSuspend, &CStreamClient::OnHostSystemSuspend},
        {k_EStreamControlVirtualHereReady, &CStreamClient::OnHostVirtualHereReady},
        {k_EStreamControlSetSpectatorMode, &CStreamClient::OnHostSetSpectatorMode},
        {k_EStreamControlTouchConfigActive, &CStreamClient::OnHostTouchConfigActive},
        {k_EStreamControlSetTouchConfigData, &CStreamClient::OnHostSetTouchConfigData},
        {k_EStreamControlSetTouchIconData, &CStreamClient::OnHostSetTouchIconData},
        {k_EStreamControlSetCaptureSize, &CStreamClient::OnHostSetCaptureSize},
        {k_EStreamControlSetFlashState, &CStreamClient::OnHostSetFlashState},
        {k_EStreamControlToggleMagnification, &CStreamClient::OnHostToggleMagnification},
        {k_EStreamControlSetCapslock, &CStreamClient::OnHostSetCapslock},
        {k_EStreamControlSetKeymap, &CStreamClient::OnHostSetKeymap},
        {k_EStreamControlFarcastTogetherGroupUpdate, &CStreamClient::OnHostFarcastTogetherGroupUpdate},
        {k_EStreamControlSetInputTemporarilyDisabled, &CStreamClient::OnHostSetInputTemporarilyDisabled},
        {k_EStreamControlSetQualityOverride, &CStreamClient::OnHostSetQualityOverride},
        {k_EStreamControlSetBitrateOverride, &CStreamClient::OnHostSetBitrateOverride},
        {k_EStreamControlShowOnScreenKeyboard, &CStreamClient::OnHostShowOnScreenKeyboard},
        {k_EStreamControlControllerConfigMsg, &CStreamClient::OnHostControllerConfigMsg},
        {k_EStreamControlControllerPersonalizationUpdate, &CStreamClient::OnHostControllerPersonalizationUpdate},
        {k_EStreamControlVRConnectionReady, &CStreamClient::OnHostVRConnectionReady},
        {k_EStreamControlSetCursorScale, &CStreamClient::OnHostSetCursorScale},
        {k_EStreamControlCaptureFailed, &CStreamClient::OnHostCaptureFailed},
    };
    static const struct Lookup_t
    {
        HostControlHandler_t m_rgpfn[256] = {};
        Lookup_t()
        {
            for (const Entry_t &e : k_rgHandlers)
                m_rgpfn[(uint8)e.m_nType] = e.m_pfnHandler;
        }
    } s_Lookup;
    return s_Lookup.m_rgpfn[nType];
}

void CStreamClient::OnHostServerHandshake(const CStreamFrame &frame)
{
    HandleServerHandshake(frame);
}

void CStreamClient::OnHostAuthenticationResponse(const CStreamFrame &frame)
{
    HandleAuthenticationResponse(frame);
}

void CStreamClient::OnHostNegotiationInit(const CStreamFrame &frame)
{
    HandleNegotiationInit(frame);
}

void CStreamClient::OnHostNegotiationSetConfig(const CStreamFrame &frame)
{
    HandleNegotiationSetConfig(frame);
}

void CStreamClient::OnHostStartAudioData(const CStreamFrame &frame)
{
    HandleStartData(frame, false);
}

void CStreamClient::OnHostStopAudioData(const CStreamFrame &)
{
    HandleStopData(false);
}

void CStreamClient::OnHostStartVideoData(const CStreamFrame &frame)
{
    HandleStartData(frame, true);
}

void CStreamClient::OnHostStopVideoData(const CStreamFrame &)
{
    HandleStopData(true);
}

void CStreamClient::OnHostShowCursor(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CShowCursorMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->ShowCursor(msg.x_normalized(), msg.y_normalized(), msg.locked());
}

void CStreamClient::OnHostHideCursor(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CHideCursorMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->HideCursor();
}

void CStreamClient::OnHostSetCursor(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetCursorMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetCursor(msg.cursor_id());
}

void CStreamClient::OnHostSetCursorImage(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetCursorImageMsg msg;
    if (BParse(frame, msg) && pPlayer && BSetCursorImageMsgValid(msg))
        pPlayer->SetCursorImage(msg.cursor_id(), msg.width(), msg.height(), msg.hot_x(), msg.hot_y(),
                                (const uint8 *)msg.image().data());
}

void CStreamClient::OnHostDeleteCursor(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CDeleteCursorMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->DeleteCursor(msg.cursor_id());
}

void CStreamClient::OnHostSetTargetFramerate(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetTargetFramerateMsg msg;
    if (!BParse(frame, msg))
        return;
    m_unTargetFramerateNumerator = msg.framerate_numerator();
    m_unTargetFramerateDenominator = msg.framerate_denominator();
    if (pPlayer)
        pPlayer->SetTargetFramerate(m_unTargetFramerateNumerator, m_unTargetFramerateDenominator, msg.reasons());
    LockStreamSocketManager();
    if (m_pVideoDecoder)
        m_pVideoDecoder->SetTargetFramerate(m_unTargetFramerateNumerator, m_unTargetFramerateDenominator);
    UnlockStreamSocketManager();
}

void CStreamClient::OnHostOverlayEnabled(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    COverlayEnabledMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetOverlayEnabled(msg.enabled());
}

void CStreamClient::OnHostSetTitle(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetTitleMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetTitle(msg.text().c_str());
}

void CStreamClient::OnHostSetIcon(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetIconMsg msg;
    if (BParse(frame, msg) && pPlayer && BSetIconMsgValid(msg))
        pPlayer->SetIcon(msg.width(), msg.height(), (const uint8 *)msg.image().data());
}

void CStreamClient::OnHostSetQoS(const CStreamFrame &frame)
{
    CSetQoSMsg msg;
    // Only the direct UDP transport has a traffic class to set.
    if (BParse(frame, msg) && m_pUDPTransport && m_pConnection)
        m_pUDPTransport->SetQoS(msg.use_qos() ? 2 : 0, m_pConnection->GetRemoteAddress());
}

void CStreamClient::OnHostSetGammaRamp(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetGammaRampMsg msg;
    if (!BParse(frame, msg))
        return;
    uint8 arrGammaRamp[1536];
    const std::string &sGammaRamp = msg.gamma_ramp();
    AssertMsg(sGammaRamp.size() == sizeof(arrGammaRamp), "sGammaRamp.size() == sizeof( arrGammaRamp )");
    // A ramp of another length is not passed on: a short one would leave the player reading
    // bytes the host never sent.
    if (sGammaRamp.size() != sizeof(arrGammaRamp) || !pPlayer)
        return;
    memcpy(arrGammaRamp, sGammaRamp.data(), sizeof(arrGammaRamp));
    pPlayer->SetGammaRamp(arrGammaRamp);
}

void CStreamClient::OnHostVideoEncoderInfo(const CStreamFrame &frame)
{
    CVideoEncoderInfoMsg msg;
    if (BParse(frame, msg))
        m_sEncoderInfo = msg.info();
}

void CStreamClient::OnHostSetTargetBitrate(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetTargetBitrateMsg msg;
    if (!BParse(frame, msg))
        return;
    m_nTargetBitrate = msg.bitrate();
    if (pPlayer)
        pPlayer->SetTargetBitrate(m_nTargetBitrate);
    LockStreamSocketManager();
    if (m_pVideoDecoder)
        m_pVideoDecoder->SetTargetBitrate(m_nTargetBitrate);
    UnlockStreamSocketManager();
}

void CStreamClient::OnHostSetActivity(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetActivityMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetActivity(msg.activity(), msg.has_gameid() ? msg.gameid() : (uint64)msg.appid(),
                             msg.game_name().c_str());
}

void CStreamClient::OnHostSetStreamingClientConfig(const CStreamFrame &frame)
{
    CSetStreamingClientConfig msg;
    if (BParse(frame, msg))
        SetStreamingClientConfig(msg.config(), true);
}

void CStreamClient::OnHostSystemSuspend(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSystemSuspendMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->OnSystemSuspend();
}

bool BReadVirtualHereReadyReply(const CStreamFrame &frame, uint32 *pcLicensedDevices)
{
    CVirtualHereReadyMsg msg;
    if (!BParse(frame, msg))
        return false;
    *pcLicensedDevices = msg.licensed_device_count();
    return true;
}

void CStreamClient::OnHostVirtualHereReady(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    uint32 cLicensedDevices = 0;
    if (BReadVirtualHereReadyReply(frame, &cLicensedDevices) && pPlayer)
        pPlayer->OnVirtualHereReady(cLicensedDevices);
}

void CStreamClient::OnHostSetSpectatorMode(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetSpectatorModeMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetSpectatorMode(msg.enabled());
}

void CStreamClient::OnHostTouchConfigActive(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CTouchConfigActiveMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetTouchConfigActive(msg.appid(), msg.creator(), msg.revision());
}

void CStreamClient::OnHostSetTouchConfigData(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetTouchConfigDataMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetTouchConfigData(msg.appid(), msg.creator(), msg.revision(), msg.data(), msg.layout());
}

void CStreamClient::OnHostSetTouchIconData(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetTouchIconDataMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetTouchIconData(msg.appid(), msg.icon().c_str(), msg.data());
}

void CStreamClient::OnHostSetCaptureSize(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetCaptureSizeMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetCaptureSize(msg.width(), msg.height());
}

void CStreamClient::OnHostSetFlashState(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetFlashStateMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetFlashState(msg.flags(), msg.count(), msg.timeout_ms());
}

void CStreamClient::OnHostToggleMagnification(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CToggleMagnificationMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->ToggleMagnification();
}

void CStreamClient::OnHostSetCapslock(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetCapslockMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetCapsLock(msg.pressed());
}

void CStreamClient::OnHostSetKeymap(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetKeymapMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetKeymap(msg.keymap());
}

void CStreamClient::OnHostFarcastTogetherGroupUpdate(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CFarcastTogetherGroupUpdateMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->OnFarcastTogetherGroupUpdate(msg);
}

void CStreamClient::OnHostSetInputTemporarilyDisabled(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetInputTemporarilyDisabledMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetInputTemporarilyDisabled(msg.disabled());
}

void CStreamClient::OnHostSetQualityOverride(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetQualityOverrideMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetQualityOverride(msg.value());
}

void CStreamClient::OnHostSetBitrateOverride(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetBitrateOverrideMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetBitrateOverride(msg.value());
}

void CStreamClient::OnHostShowOnScreenKeyboard(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CShowOnScreenKeyboardMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->ShowOnScreenKeyboard();
}

void CStreamClient::OnHostControllerConfigMsg(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CControllerConfigMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->OnControllerConfig(msg);
}

void CStreamClient::OnHostControllerPersonalizationUpdate(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CControllerPersonalizationUpdateMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->OnControllerPersonalizationUpdate(msg);
}

void CStreamClient::OnHostVRConnectionReady(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CVRConnectionReady msg;
    if (!BParse(frame, msg) || msg.connect_params().empty() || !pPlayer)
        return;
    std::string sText = msg.connect_params();
    if (sText[0] == '~' && m_pConnection) {
        char szAddress[64];
        m_pConnection->GetRemoteAddress().ToString(szAddress, sizeof(szAddress), true);
        sText = szAddress + sText;
    }
    pPlayer->OnVRConnectionReady(sText.c_str());
}

void CStreamClient::OnHostSetCursorScale(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CSetCursorScaleMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->SetCursorScale(msg.scale());
}

void CStreamClient::OnHostCaptureFailed(const CStreamFrame &frame)
{
    IStreamPlayer *pPlayer = m_pPlayer;
    CCaptureFailedMsg msg;
    if (BParse(frame, msg) && pPlayer)
        pPlayer->OnCaptureFailed(msg.reason());
}
