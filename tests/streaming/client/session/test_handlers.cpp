// The host-to-client handler table against the recording player, and the dispatcher's rules.
#include <functional>

#include "sessionfixture.h"

namespace
{
std::string Ramp(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)(i * 7);
    return s;
}

struct HandlerRow_t
{
    const char *m_pszName;
    int m_nType;
    std::function<std::string()> m_fnPayload;
    std::vector<std::string> m_vecCalls;
};

template <typename T> std::function<std::string()> Msg(std::function<void(T &)> fn)
{
    return [fn] {
        T msg;
        fn(msg);
        return msg.SerializePartialAsString();
    };
}

std::string Sum(const std::string &s) { return CRecordingPlayer::Bytes((const uint8 *)s.data(), s.size()); }

TEST_F(SessionTest, HostToClientHandlerTable)
{
    StartStreaming();
    const std::string sCursor16(16, '\x11'), sIcon1024(1024, '\x22'), sRamp = Ramp(1536);
    std::vector<HandlerRow_t> rgRows = {
        {"ShowCursor", 63, Msg<CShowCursorMsg>([](auto &m) { m.set_x_normalized(0.5f); m.set_y_normalized(0.25f); m.set_locked(true); }),
         {"ShowCursor 0.500000 0.250000 1"}},
        {"HideCursor", 64, Msg<CHideCursorMsg>([](auto &) {}), {"HideCursor"}},
        {"SetCursor", 65, Msg<CSetCursorMsg>([](auto &m) { m.set_cursor_id(77); }), {"SetCursor 77"}},
        {"SetCursorImage", 67,
         Msg<CSetCursorImageMsg>([&](auto &m) { m.set_cursor_id(5); m.set_width(2); m.set_height(2); m.set_hot_x(1); m.set_hot_y(1); m.set_image(sCursor16); }),
         {"SetCursorImage 5 2 2 1 1 " + Sum(sCursor16)}},
        {"SetCursorImage short", 67,
         Msg<CSetCursorImageMsg>([&](auto &m) { m.set_cursor_id(5); m.set_width(2); m.set_height(2); m.set_image(sCursor16.substr(1)); }), {}},
        {"DeleteCursor", 68, Msg<CDeleteCursorMsg>([](auto &m) { m.set_cursor_id(9); }), {"DeleteCursor 9"}},
        {"SetTargetFramerate", 69,
         Msg<CSetTargetFramerateMsg>([](auto &m) { m.set_framerate(60); m.set_framerate_numerator(60000); m.set_framerate_denominator(1001); m.set_reasons(4); }),
         {"SetTargetFramerate 60000 1001 4"}},
        {"OverlayEnabled", 74, Msg<COverlayEnabledMsg>([](auto &m) { m.set_enabled(true); }), {"SetOverlayEnabled 1"}},
        {"SetTitle", 81, Msg<CSetTitleMsg>([](auto &m) { m.set_text("Game"); }), {"SetTitle Game"}},
        {"SetIcon", 82, Msg<CSetIconMsg>([&](auto &m) { m.set_width(16); m.set_height(16); m.set_image(sIcon1024); }),
         {"SetIcon 16 16 " + Sum(sIcon1024)}},
        {"SetIcon short", 82, Msg<CSetIconMsg>([&](auto &m) { m.set_width(16); m.set_height(16); m.set_image(sIcon1024.substr(24)); }), {}},
        {"SetQoS", 87, Msg<CSetQoSMsg>([](auto &m) { m.set_use_qos(true); }), {}},
        {"SetGammaRamp", 89, Msg<CSetGammaRampMsg>([&](auto &m) { m.set_gamma_ramp(sRamp); }), {"SetGammaRamp " + Sum(sRamp)}},
        {"SetGammaRamp short", 89, Msg<CSetGammaRampMsg>([&](auto &m) { m.set_gamma_ramp(sRamp.substr(0, 100)); }), {}},
        {"VideoEncoderInfo", 90, Msg<CVideoEncoderInfoMsg>([](auto &m) { m.set_info("enc"); }), {}},
        {"SetTargetBitrate", 94, Msg<CSetTargetBitrateMsg>([](auto &m) { m.set_bitrate(5000); }), {"SetTargetBitrate 5000"}},
        {"SetActivity app", 98, Msg<CSetActivityMsg>([](auto &m) { m.set_activity((EStreamActivity)1); m.set_appid(480); m.set_game_name("G"); }),
         {"SetActivity 1 480 G"}},
        {"SetActivity game", 98,
         Msg<CSetActivityMsg>([](auto &m) { m.set_activity((EStreamActivity)1); m.set_appid(480); m.set_gameid(0x100000001ull); m.set_game_name("G"); }),
         {"SetActivity 1 4294967297 G"}},
        {"SetStreamingClientConfig", 99, Msg<CSetStreamingClientConfig>([](auto &m) { m.mutable_config()->set_desired_bitrate_kbps(777); }),
         {"OnStreamingClientConfig 777 1"}},
        {"SystemSuspend", 100, Msg<CSystemSuspendMsg>([](auto &) {}), {"OnSystemSuspend"}},
        {"VirtualHereReady", 103, Msg<CVirtualHereReadyMsg>([](auto &m) { m.set_licensed_device_count(3); }), {"OnVirtualHereReady 3"}},
        {"SetSpectatorMode", 105, Msg<CSetSpectatorModeMsg>([](auto &m) { m.set_enabled(true); }), {"SetSpectatorMode 1"}},
        {"TouchConfigActive", 110, Msg<CTouchConfigActiveMsg>([](auto &m) { m.set_appid(1); m.set_revision(2); m.set_creator(3); }),
         {"SetTouchConfigActive 1 3 2"}},
        {"SetTouchConfigData", 112,
         Msg<CSetTouchConfigDataMsg>([](auto &m) { m.set_appid(1); m.set_revision(2); m.set_data("d"); m.set_layout("l"); m.set_creator(3); }),
         {"SetTouchConfigData 1 3 2 d l"}},
        {"TouchActionSetActive", 114, Msg<CTouchActionSetActiveMsg>([](auto &m) { m.set_appid(1); }), {}},
        {"SetTouchIconData", 116, Msg<CSetTouchIconDataMsg>([](auto &m) { m.set_appid(1); m.set_icon("ic"); m.set_data("dd"); }),
         {"SetTouchIconData 1 ic dd"}},
        {"SetCaptureSize", 120, Msg<CSetCaptureSizeMsg>([](auto &m) { m.set_width(1920); m.set_height(1080); }), {"SetCaptureSize 1920 1080"}},
        {"SetFlashState", 121, Msg<CSetFlashStateMsg>([](auto &m) { m.set_flags(1); m.set_count(2); m.set_timeout_ms(3); }), {"SetFlashState 1 2 3"}},
        {"ToggleMagnification", 126, Msg<CToggleMagnificationMsg>([](auto &) {}), {"ToggleMagnification"}},
        {"SetCapslock", 127, Msg<CSetCapslockMsg>([](auto &m) { m.set_pressed(true); }), {"SetCapsLock 1"}},
        {"SetKeymap", 128, Msg<CSetKeymapMsg>([](auto &m) { m.mutable_keymap()->add_entries()->set_scancode(4); m.mutable_keymap()->add_entries(); }),
         {"SetKeymap 2"}},
        {"SetKeymap empty", 128, Msg<CSetKeymapMsg>([](auto &) {}), {"SetKeymap 0"}},
        {"TouchActionSetLayerAdded", 130, Msg<CTouchActionSetLayerAddedMsg>([](auto &) {}), {}},
        {"TouchActionSetLayerRemoved", 131, Msg<CTouchActionSetLayerRemovedMsg>([](auto &) {}), {}},
        {"FarcastTogetherGroupUpdate", 132, Msg<CFarcastTogetherGroupUpdateMsg>([](auto &m) { m.set_game_name("Party"); }),
         {"OnFarcastTogetherGroupUpdate Party"}},
        {"SetInputTemporarilyDisabled", 133, Msg<CSetInputTemporarilyDisabledMsg>([](auto &m) { m.set_disabled(true); }),
         {"SetInputTemporarilyDisabled 1"}},
        {"SetQualityOverride", 134, Msg<CSetQualityOverrideMsg>([](auto &m) { m.set_value(5); }), {"SetQualityOverride 5"}},
        {"SetBitrateOverride", 135, Msg<CSetBitrateOverrideMsg>([](auto &m) { m.set_value(6); }), {"SetBitrateOverride 6"}},
        {"ShowOnScreenKeyboard", 136, Msg<CShowOnScreenKeyboardMsg>([](auto &) {}), {"ShowOnScreenKeyboard"}},
        {"ControllerConfigMsg", 137, Msg<CControllerConfigMsg>([](auto &m) { m.set_type((EStreamControllerConfigMsg)0); }), {"OnControllerConfig"}},
        {"ControllerPersonalizationUpdate", 138, Msg<CControllerPersonalizationUpdateMsg>([](auto &m) { m.set_controller_name("Pad"); }),
         {"OnControllerPersonalizationUpdate Pad"}},
        {"VRConnectionReady tilde", 145, Msg<CVRConnectionReady>([](auto &m) { m.set_connect_params("~abc"); }),
         {"OnVRConnectionReady 127.0.0.1~abc"}},
        {"VRConnectionReady plain", 145, Msg<CVRConnectionReady>([](auto &m) { m.set_connect_params("plain"); }), {"OnVRConnectionReady plain"}},
        {"VRConnectionReady empty", 145, Msg<CVRConnectionReady>([](auto &) {}), {}},
        {"SetCursorScale", 146, Msg<CSetCursorScaleMsg>([](auto &m) { m.set_scale(2.0f); }), {"SetCursorScale 2.000000"}},
        {"CaptureFailed", 147, Msg<CCaptureFailedMsg>([](auto &m) { m.set_reason((ECaptureFailedReason)1); }), {"OnCaptureFailed 1"}},
        {"unparsable SetCursor", 65, [] { return std::string("\xff"); }, {}},
    };
    for (const HandlerRow_t &row : rgRows) {
        SCOPED_TRACE(row.m_pszName);
        size_t nBefore = m_pPlayer->m_vecCalls.size();
        m_Log.Clear();
        m_Host.SendBytes(row.m_nType, row.m_fnPayload());
        uint64 nExpected = m_Host.m_nSendSequence;
        ASSERT_TRUE(Pump([&] { return m_Client.GetReceiveSequence() >= nExpected && m_Client.GetQueuedControlPacketCount() == 0; }));
        std::vector<std::string> vecCalls(m_pPlayer->m_vecCalls.begin() + nBefore, m_pPlayer->m_vecCalls.end());
        EXPECT_EQ(vecCalls, row.m_vecCalls);
        std::string sName = GetStreamMessageTypeName(1, row.m_nType);
        EXPECT_EQ(m_Log.BContains("Got control packet " + sName), row.m_nType != 63);
        EXPECT_FALSE(m_Log.BContains("Got unexpected packet"));
    }
    EXPECT_EQ(m_Client.GetEncoderInfo(), "enc");
    // A host config is saved and taken but never echoed back.
    EXPECT_TRUE(m_Host.Messages(1, k_EStreamControlSetStreamingClientConfig).empty());
    EXPECT_EQ(m_Client.GetClientConfig().desired_bitrate_kbps(), 777);
    // The player's own change is sent once.
    CStreamingClientConfig config = m_Client.GetClientConfig();
    config.set_desired_bitrate_kbps(888);
    m_Client.SetStreamingClientConfig(config, false);
    ASSERT_TRUE(Pump([&] { return m_Host.Messages(1, k_EStreamControlSetStreamingClientConfig).size() == 1; }));
}

TEST_F(SessionTest, DispatcherRefusesOutOfStateAndDropsKeepAlives)
{
    Connect();
    Authenticate();
    Negotiate();
    m_Log.Clear();
    CStartAudioDataMsg start;
    start.set_channel(3);
    m_Host.Send(k_EStreamControlStartAudioData, start);
    ASSERT_TRUE(Pump([&] { return m_Log.BContains("Got unexpected packet k_EStreamControlStartAudioData in state Negotiating"); })) << ::testing::PrintToString(m_Log.Lines());
    EXPECT_EQ(m_Client.GetAudioChannel(), 0);

    CKeepAliveMsg keepalive;
    m_Log.Clear();
    m_Host.Send(k_EStreamControlKeepAlive, keepalive);
    uint64 nExpected = m_Host.m_nSendSequence;
    ASSERT_TRUE(Pump([&] { return m_Client.GetReceiveSequence() >= nExpected; }));
    m_Client.RunFrame();
    EXPECT_TRUE(m_Log.Matching("Got ").empty());

    // A message that fails to decrypt uses up its number; the next one is still accepted.
    CStreamFrame bad(k_EStreamChannelControl, k_EStreamControlHideCursor);
    bad.AppendPayload(32);
    memset(bad.GetPayload(), 0x33, 32);
    bad.Send(m_Host.m_pConnection, true);
    ++m_Host.m_nSendSequence;
    CNegotiationSetConfigMsg setconfig;
    *setconfig.mutable_config() = m_ClientSetConfig.config();
    m_Host.Send(k_EStreamControlNegotiationSetConfig, setconfig);
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateStreaming; }));
    EXPECT_TRUE(m_Log.BContains("Failed to decrypt packet k_EStreamControlHideCursor, discarding"));
}

TEST_F(SessionTest, RemoteHIDGoesStraightToThePlayer)
{
    StartStreaming();
    CRemoteHIDMsg hid;
    hid.set_data("abc");
    m_Host.Send(k_EStreamControlRemoteHID, hid);
    ASSERT_TRUE(Pump([&] { return !m_pPlayer->m_vecCalls.empty() && m_pPlayer->m_vecCalls.back().rfind("QueueRemoteHIDMessage", 0) == 0; }));
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "QueueRemoteHIDMessage " + std::to_string(hid.ByteSizeLong()));
}
}
