// The demo host's set-up replies as the client takes them, one row per reply: the packet size
// from the server handshake, the version and result of the authentication response, and the
// codec choice from the host's offer, the client's stored settings and its decoder probe.
#include <google/protobuf/text_format.h>

#include "tests/streaming/client/session_demohost/sessiondemohostfixture.h"

namespace
{
const std::vector<int> k_vecRawOpus = {k_EStreamAudioCodecRaw, k_EStreamAudioCodecOpus};
const std::vector<int> k_vecRawH264HEVC = {k_EStreamVideoCodecRaw, k_EStreamVideoCodecH264, k_EStreamVideoCodecHEVC};

// One host reply and what the client makes of it; the defaults are those of a stream that starts
// with the host's default offer.
struct SetUpRow_t
{
    const char *m_pszName = "";
    std::vector<std::string> m_vecSwitches;
    const char *m_pszHostEvent = "";
    // Client side: a session key the host does not have, stored settings, the AV1 probe.
    bool m_bWrongKey = false;
    bool m_bUncompressedAudio = false;
    int m_nForceAV1 = 0;
    // Outcome: a player error (0: the stream starts) with the warning before it; for streams the
    // packet size limit and the codecs chosen and advertised.
    int m_nPlayerError = 0;
    const char *m_pszWarning = nullptr;
    int m_nMTU = 1200;
    int m_nAudioCodec = k_EStreamAudioCodecOpus;
    std::vector<int> m_vecAdvertisedAudio = k_vecRawOpus;
    int m_nVideoCodec = k_EStreamVideoCodecH264;
    std::vector<int> m_vecAdvertisedVideo = k_vecRawH264HEVC;
};

SetUpRow_t &AddRow(std::vector<SetUpRow_t> &v, const char *pszName, std::vector<std::string> vecSwitches,
                   const char *pszHostEvent)
{
    v.emplace_back();
    v.back().m_pszName = pszName;
    v.back().m_vecSwitches = std::move(vecSwitches);
    v.back().m_pszHostEvent = pszHostEvent;
    return v.back();
}

std::vector<SetUpRow_t> Rows()
{
    std::vector<SetUpRow_t> v;
    // Packet size from the handshake, kept within 512..1472.
    AddRow(v, "Mtu1500", {"--advertise-mtu", "1500"}, "handshake mtu 1500").m_nMTU = 1472;
    AddRow(v, "Mtu1200", {"--advertise-mtu", "1200"}, "handshake mtu 1200").m_nMTU = 1200;
    AddRow(v, "Mtu100", {"--advertise-mtu", "100"}, "handshake mtu 100").m_nMTU = 512;
    AddRow(v, "MtuAbsent", {"--advertise-mtu", "0"}, "handshake mtu 0").m_nMTU = 512;
    // Authentication: the version decides which side is out of date; a key the host does not
    // share fails the token.
    struct Refusal_t
    {
        const char *m_pszName, *m_pszSwitch, *m_pszValue, *m_pszHostEvent;
        int m_nError;
        const char *m_pszWarning;
    };
    const Refusal_t rgRefusals[] = {
        {"VersionAbsent", "--auth-version", "0", "authentication succeeded", 6, "Expected version 1, got version 0"},
        {"Version2", "--auth-version", "2", "authentication succeeded", 5, "Expected version 1, got version 2"},
        {"WrongSessionKey", "--auth-version", "1", "authentication failed bad-token", 7, "Authentication failed."},
    };
    for (const Refusal_t &r : rgRefusals) {
        SetUpRow_t &row = AddRow(v, r.m_pszName, {r.m_pszSwitch, r.m_pszValue}, r.m_pszHostEvent);
        row.m_nPlayerError = r.m_nError;
        row.m_pszWarning = r.m_pszWarning;
        row.m_bWrongKey = r.m_nError == 7;
    }
    // Codecs: the host's order decides among what the client can decode.
    AddRow(v, "OpusFirstInTheOffer", {"--audio-codecs", "opus,raw"}, "negotiated audio opus video h264");
    SetUpRow_t &raw = AddRow(v, "UncompressedAudioSetting", {"--audio-codecs", "opus,raw"}, "negotiated audio raw video h264");
    raw.m_bUncompressedAudio = true;
    raw.m_nAudioCodec = k_EStreamAudioCodecRaw;
    raw.m_vecAdvertisedAudio = {k_EStreamAudioCodecRaw};
    AddRow(v, "AV1RefusedByItsProbe", {"--video-codecs", "av1,h264"}, "negotiated audio opus video h264");
    SetUpRow_t &av1 = AddRow(v, "AV1TakenWhenItsProbeSaysYes", {"--video-codecs", "av1,h264"},
                             "negotiated audio opus video av1");
    av1.m_nForceAV1 = 1;
    av1.m_nVideoCodec = k_EStreamVideoCodecAV1;
    av1.m_vecAdvertisedVideo = {k_EStreamVideoCodecRaw, k_EStreamVideoCodecH264, k_EStreamVideoCodecHEVC,
                                k_EStreamVideoCodecAV1};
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
