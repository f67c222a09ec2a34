// The demo host's set-up replies as the client takes them, one row per reply: the packet size
// from the server handshake, the version and result of the authentication response, and the
// codec choice from the host's offer, the client's stored settings and its decoder probe.
#include <google/protobuf/text_format.h>

#include "tests/streaming/session_demohost/sessiondemohostfixture.h"

namespace
{
struct SetUpRow_t
{
    const char *m_pszName;
    std::vector<std::string> m_vecSwitches;
    // Client side: a session key the host does not have, stored settings, the AV1 probe.
    bool m_bWrongKey = false;
    bool m_bUncompressedAudio = false;
    int m_nForceAV1 = -1;
    // Outcome: a player error (0: the stream starts) with the warning before it, the packet size
    // limit, the host's event, and for streams the codecs chosen and advertised.
    int m_nPlayerError = 0;
    const char *m_pszWarning = nullptr;
    int m_nMTU = 0;
    const char *m_pszHostEvent = nullptr;
    int m_nAudioCodec = 0;
    std::vector<int> m_vecAdvertisedAudio;
    int m_nVideoCodec = 0;
    std::vector<int> m_vecAdvertisedVideo;
};

const std::vector<int> k_vecRawOpus = {k_EStreamAudioCodecRaw, k_EStreamAudioCodecOpus};
const std::vector<int> k_vecRawH264HEVC = {k_EStreamVideoCodecRaw, k_EStreamVideoCodecH264, k_EStreamVideoCodecHEVC};
const std::vector<int> k_vecRawH264HEVCAV1 = {k_EStreamVideoCodecRaw, k_EStreamVideoCodecH264, k_EStreamVideoCodecHEVC,
                                              k_EStreamVideoCodecAV1};

std::vector<SetUpRow_t> Rows()
{
    std::vector<SetUpRow_t> v;
    auto Stream = [&](const char *pszName, std::vector<std::string> vecSwitches, int nMTU, const char *pszEvent) {
        SetUpRow_t r;
        r.m_pszName = pszName;
        r.m_vecSwitches = std::move(vecSwitches);
        r.m_nMTU = nMTU;
        r.m_pszHostEvent = pszEvent;
        r.m_nAudioCodec = k_EStreamAudioCodecOpus;
        r.m_vecAdvertisedAudio = k_vecRawOpus;
        r.m_nVideoCodec = k_EStreamVideoCodecH264;
        r.m_vecAdvertisedVideo = k_vecRawH264HEVC;
        r.m_nForceAV1 = 0;
        v.push_back(r);
        return &v.back();
    };
    auto Refused = [&](const char *pszName, std::vector<std::string> vecSwitches, int nError, const char *pszWarning,
                       const char *pszEvent) {
        SetUpRow_t r;
        r.m_pszName = pszName;
        r.m_vecSwitches = std::move(vecSwitches);
        r.m_nPlayerError = nError;
        r.m_pszWarning = pszWarning;
        r.m_pszHostEvent = pszEvent;
        v.push_back(r);
        return &v.back();
    };
    // Packet size from the handshake, kept within 512..1472.
    Stream("Mtu1500", {"--advertise-mtu", "1500"}, 1472, "handshake mtu 1500");
    Stream("Mtu1200", {"--advertise-mtu", "1200"}, 1200, "handshake mtu 1200");
    Stream("Mtu100", {"--advertise-mtu", "100"}, 512, "handshake mtu 100");
    Stream("MtuAbsent", {"--advertise-mtu", "0"}, 512, "handshake mtu 0");
    // Authentication: the version decides which side is out of date; a key the host does not
    // share fails the token.
    Refused("VersionAbsent", {"--auth-version", "0"}, 6, "Expected version 1, got version 0",
            "authentication succeeded");
    Refused("Version2", {"--auth-version", "2"}, 5, "Expected version 1, got version 2", "authentication succeeded");
    Refused("WrongSessionKey", {}, 7, "Authentication failed.", "authentication failed bad-token")->m_bWrongKey = true;
    // Codecs: the host's order decides among what the client can decode.
    Stream("OpusFirstInTheOffer", {"--audio-codecs", "opus,raw"}, 1200, "negotiated audio opus video h264");
    SetUpRow_t *p = Stream("UncompressedAudioSetting", {"--audio-codecs", "opus,raw"}, 1200,
                           "negotiated audio raw video h264");
    p->m_bUncompressedAudio = true;
    p->m_nAudioCodec = k_EStreamAudioCodecRaw;
    p->m_vecAdvertisedAudio = {k_EStreamAudioCodecRaw};
    Stream("AV1RefusedByItsProbe", {"--video-codecs", "av1,h264"}, 1200, "negotiated audio opus video h264");
    p = Stream("AV1TakenWhenItsProbeSaysYes", {"--video-codecs", "av1,h264"}, 1200, "negotiated audio opus video av1");
    p->m_nForceAV1 = 1;
    p->m_nVideoCodec = k_EStreamVideoCodecAV1;
    p->m_vecAdvertisedVideo = k_vecRawH264HEVCAV1;
    return v;
}

template <typename T> std::vector<int> Ints(const google::protobuf::RepeatedField<T> &rf)
{
    return std::vector<int>(rf.begin(), rf.end());
}

void PrintTo(const SetUpRow_t &row, std::ostream *pOut) { *pOut << row.m_pszName; }

class SessionSetUpTable : public DemoHostSessionFixture, public ::testing::WithParamInterface<SetUpRow_t>
{
};
} // namespace

TEST_P(SessionSetUpTable, HostReply)
{
    const SetUpRow_t &row = GetParam();
    // The probe answers for H.264 and HEVC as the library does on a full build; AV1 as the row says.
    SetAVCodecSupportForTesting(k_EStreamVideoCodecH264, 1);
    SetAVCodecSupportForTesting(k_EStreamVideoCodecHEVC, 1);
    SetAVCodecSupportForTesting(k_EStreamVideoCodecAV1, row.m_nForceAV1);
    if (row.m_bUncompressedAudio) {
        // Stored settings as the shell leaves them, with a runtime limit that must not reach the host.
        CStreamingClientConfig config;
        config.set_enable_audio_uncompressed(true);
        config.mutable_runtime_limit()->set_bitrate_kbps(2000);
        ASSERT_TRUE(BSaveStreamingClientConfig(SettingsPath().c_str(), config));
    }
    MakeClient(false, row.m_bWrongKey ? std::string(32, '\x11') : k_sDemoSessionKey);
    CDemoHostProcess host(row.m_vecSwitches);
    ASSERT_TRUE(Connect(host));

    if (row.m_nPlayerError) {
        std::string sError = "ShowError " + std::to_string(row.m_nPlayerError);
        ASSERT_TRUE(Pump([&] { return BPlayerCalled(sError); }));
        EXPECT_TRUE(BState(k_ESessionStateIdle));
        EXPECT_EQ(m_Log.Matching(row.m_pszWarning).size(), 1u);
        EXPECT_EQ(StateLines(), (std::vector<std::string>{"Idle -> Connecting", "Connecting -> Handshake",
                                                          "Handshake -> Authenticating", "Authenticating -> Idle"}));
        EXPECT_NE(host.WaitForEvent(row.m_pszHostEvent), "");
        EXPECT_FALSE(BPlayerCalled("OnStreamStart"));
        // No stream was finished, so no statistics file.
        struct stat st;
        EXPECT_NE(stat(StatsPath().c_str(), &st), 0);
        return;
    }

    ASSERT_TRUE(Pump([&] { return CCountingDecoder::s_rgnPackets[0].load() >= 3 && !host.Event("streaming").empty(); }))
        << "state " << CStreamClient::GetSessionStateName(m_pClient->GetSessionState());
    EXPECT_TRUE(BState(k_ESessionStateStreaming));
    EXPECT_EQ(g_nStreamMTU.load(), row.m_nMTU);
    EXPECT_NE(host.Event(row.m_pszHostEvent), "") << host.Event("negotiated") << host.Event("handshake");
    EXPECT_EQ(CCountingDecoder::s_rgnCodec[0].load(), row.m_nAudioCodec);
    EXPECT_EQ(m_pClient->GetNegotiatedConfig().selected_audio_codec(), row.m_nAudioCodec);
    EXPECT_EQ(m_pClient->GetNegotiatedConfig().selected_video_codec(), row.m_nVideoCodec);

    // What the client told the host, as the host logged it.
    CNegotiationSetConfigMsg sent;
    std::string sText = host.Message("control", k_EStreamControlNegotiationSetConfig);
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(sText, &sent)) << sText;
    EXPECT_EQ(Ints(sent.streaming_client_caps().supported_audio_codecs()), row.m_vecAdvertisedAudio);
    EXPECT_EQ(Ints(sent.streaming_client_caps().supported_video_codecs()), row.m_vecAdvertisedVideo);
    EXPECT_EQ((int)sent.config().selected_audio_codec(), row.m_nAudioCodec);
    EXPECT_EQ((int)sent.config().selected_video_codec(), row.m_nVideoCodec);
    EXPECT_EQ(sent.streaming_client_config().enable_audio_uncompressed(), row.m_bUncompressedAudio);
    EXPECT_FALSE(sent.streaming_client_config().has_runtime_limit());
    if (row.m_bUncompressedAudio) {
        // The runtime limit is gone from the stored settings too; the rest of them stays.
        CStreamingClientConfig stored;
        ASSERT_EQ(LoadStreamingClientConfig(SettingsPath().c_str(), &stored), k_EStreamFileLoadOK);
        EXPECT_FALSE(stored.has_runtime_limit());
        EXPECT_TRUE(stored.enable_audio_uncompressed());
    }
    EXPECT_TRUE(m_Log.Matching("WARNING: No supported").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionSetUpTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<SetUpRow_t> &info) {
                             return std::string(info.param.m_pszName);
                         });
