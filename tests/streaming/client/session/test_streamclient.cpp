// Session client tests: state machine, set-up against an in-process host, the host-to-client
// handler table against a recording player, senders, data replay and the end of a stream.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "common/crypto/crypto.h"
#include "kbase/testclock.h"
#include "sessionfixture.h"

namespace
{
TEST(SessionStateTest, NamesAndRefusedTransports)
{
    const char *rgpsz[] = {"Idle", "Connecting", "Handshake", "Authenticating", "Negotiating", "StreamStarting", "Streaming", "StreamStopping"};
    for (int i = 0; i < k_ENumSessionStates; ++i)
        EXPECT_STREQ(CStreamClient::GetSessionStateName((ESessionState)i), rgpsz[i]);
    CLogCapture log;
    CStreamClient client;
    CIPAndPort adr = LoopbackAddress(1);
    for (int e : {2, 3, 6}) {
        EXPECT_FALSE(client.Connect(e, 1, 0, 0, adr, "", "", false));
        EXPECT_EQ(client.GetSessionState(), k_ESessionStateIdle);
        EXPECT_EQ(client.GetConnection(), nullptr);
    }
    EXPECT_TRUE(log.BContains("Unrecognized stream transport k_EStreamTransportUDPRelay_OBSOLETE"));
    EXPECT_TRUE(log.BContains("Unrecognized stream transport k_EStreamTransportWebRTC_OBSOLETE"));
    EXPECT_TRUE(log.BContains("Unrecognized stream transport k_EStreamTransportUDPRelay_KNL_OBSOLETE"));
    // Disconnect without a connection does nothing, and Idle never logs a state change.
    client.Disconnect();
    EXPECT_TRUE(log.Matching("Session state").empty());
}

TEST(SessionStateTest, ServerAddressesAreKeptOnce)
{
    CLogCapture log;
    CStreamClient client;
    client.AddServerAddress(LoopbackAddress(27031));
    client.AddServerAddress(LoopbackAddress(27031));
    client.AddServerAddress(LoopbackAddress(27032));
    EXPECT_EQ(client.GetServerAddressCount(), 2);
    EXPECT_EQ(log.Matching("Server available at address: 127.0.0.1:27031").size(), 1u);
    CIPAndPort adr;
    EXPECT_TRUE(client.BGetServerAddress(1, &adr));
    EXPECT_EQ(adr.GetPort(), 27032);
    EXPECT_FALSE(client.BGetServerAddress(2, &adr));
}

// What a decoder sees of the session through its interfaces is the session's own state: the
// hardware-decoding setting it reads and turns off, and the description it reports (kept also
// without a connection, where nothing is sent).
TEST(SessionStateTest, DecoderInterfacesAreTheSessionsSettingAndDescription)
{
    CStreamClient client;
    client.GetMutableClientConfig().set_enable_hardware_decoding(true);
    IStreamDecoderSession &session = client;
    EXPECT_TRUE(session.BHardwareDecodingEnabled());
    session.DisableHardwareDecoding();
    EXPECT_FALSE(client.GetClientConfig().enable_hardware_decoding());
    EXPECT_FALSE(session.BHardwareDecodingEnabled());
    EXPECT_EQ(client.GetDecoderInfo(), "UNKNOWN");
    session.OnDecoderInfo("libavcodec software decoding with 2 threads", 2);
    EXPECT_EQ(client.GetDecoderInfo(), "libavcodec software decoding with 2 threads");
    session.OnDecoderInfo(nullptr, 1);
    EXPECT_EQ(client.GetDecoderInfo(), "");
}

TEST(SessionStateTest, SettingsFile)
{
    std::string sPath = std::string(KL_BINARY_DIR) + "/session_settings_test.bin";
    {
        std::ofstream f(sPath, std::ios::binary);
        f << "\xff\xff\xff";
    }
    CLogCapture log;
    CStreamClient client;
    client.SetSettingsPath(sPath.c_str());
    EXPECT_TRUE(log.BContains("Couldn't parse settings from " + sPath));
    EXPECT_TRUE(client.GetClientConfig().enable_input_streaming());
    CStreamingClientConfig config;
    config.set_desired_bitrate_kbps(12345);
    client.SetStreamingClientConfig(config, false);
    CStreamClient other;
    other.SetSettingsPath(sPath.c_str());
    EXPECT_EQ(other.GetClientConfig().desired_bitrate_kbps(), 12345);
    unlink(sPath.c_str());
    unlink((sPath + ".bad").c_str());
    // An empty path writes nothing.
    CStreamClient none;
    none.SetSettingsPath("");
    none.SaveSettings();
}

TEST_F(SessionTest, SetUpMTUTable)
{
    struct { int nMTU; int nExpected; } rgCases[] = {{1500, 1472}, {100, 512}, {0, 512}, {1200, 1200}};
    for (auto &c : rgCases) {
        SCOPED_TRACE(c.nMTU);
        CStreamClient client;
        client.SetSessionKey((const uint8 *)k_sKey.data(), (uint32)k_sKey.size());
        CServerHandshakeMsg hs;
        if (c.nMTU)
            hs.mutable_info()->set_mtu(c.nMTU);
        else
            hs.mutable_info();
        // Straight through the packet path, as the sockets thread would deliver it.
        CStreamFrame frame(k_EStreamChannelControl, k_EStreamControlServerHandshake);
        frame.SerializeMessage(hs);
        g_nStreamMTU.store(1024);
        Connect();
        m_Host.Send(k_EStreamControlServerHandshake, hs);
        ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateAuthenticating; }));
        EXPECT_EQ(g_nStreamMTU.load(), c.nExpected);
        TearDown();
        SetUp();
    }
}

TEST_F(SessionTest, AuthenticationTokenAndResults)
{
    Connect();
    Authenticate();
    CAuthenticationRequestMsg req;
    ASSERT_TRUE(m_Host.BLast(k_EStreamControlAuthenticationRequest, &req));
    uint8 rgubExpected[32];
    CCrypto::HMACSHA256((const uint8 *)"Kelvo Link stream auth.", 23, (const uint8 *)k_sKey.data(), k_sKey.size(), rgubExpected);
    EXPECT_EQ(req.token(), std::string((const char *)rgubExpected, 32));
    EXPECT_EQ(req.version(), k_EStreamVersionCurrent);
    EXPECT_TRUE(req.has_kelvoid());
    EXPECT_EQ(m_Client.GetSendSequence(), 0u) << "handshake and authentication travel in the clear";
    for (const std::string &s : m_Log.Lines())
        EXPECT_EQ(s.find(std::string((const char *)rgubExpected, 8)), std::string::npos);

    struct { int nVersion; int nResult; int nError; const char *pszWarning; } rgCases[] = {
        {-1, 0, 6, "Expected version 1, got version 0"},
        {2, 0, 5, "Expected version 1, got version 2"},
        {1, 1, 7, "Authentication failed."},
    };
    for (auto &c : rgCases) {
        SCOPED_TRACE(c.nError);
        if (m_Client.GetSessionState() != k_ESessionStateAuthenticating) {
            TearDown();
            SetUp();
            Connect();
            Authenticate();
        }
        m_Log.Clear();
        // result (field 1) and version (field 2) as raw varints: version 2 is not in this
        // program's enumeration.
        std::string sBytes = {'\x08', (char)c.nResult};
        if (c.nVersion >= 0)
            sBytes += std::string{'\x10', (char)c.nVersion};
        m_Host.SendBytes(k_EStreamControlAuthenticationResponse, sBytes);
        ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateIdle; }));
        EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "ShowError " + std::to_string(c.nError));
        EXPECT_TRUE(m_Log.BContains(c.pszWarning));
    }
}

TEST_F(SessionTest, CodecChoiceTable)
{
    struct Case_t
    {
        std::vector<int> vecAudio, vecVideo;
        bool bUncompressed;
        int nAV1Force;
        int nAudio, nVideo;
        std::vector<int> vecAdvertisedAudio;
        bool bVideoWarning;
    } rgCases[] = {
        {{3, 1}, {8, 4}, true, 1, 1, 8, {1}, false},
        {{3, 1}, {8, 4}, false, 0, 3, 4, {1, 3}, false},
        {{2}, {}, false, 0, 0, 0, {1, 3}, true},
    };
    SetAVCodecSupportForTesting(k_EStreamVideoCodecH264, 1);
    for (Case_t &c : rgCases) {
        SetAVCodecSupportForTesting(k_EStreamVideoCodecAV1, c.nAV1Force);
        CStreamingClientConfig config;
        config.set_enable_audio_uncompressed(c.bUncompressed);
        config.mutable_runtime_limit()->set_bitrate_kbps(1000);
        m_Client.SetStreamingClientConfig(config, false);
        m_Log.Clear();
        Connect();
        Authenticate();
        Negotiate(c.vecAudio, c.vecVideo);
        EXPECT_EQ(m_ClientSetConfig.config().selected_audio_codec(), c.nAudio);
        EXPECT_EQ(m_ClientSetConfig.config().selected_video_codec(), c.nVideo);
        std::vector<int> vecAdvertised(m_ClientSetConfig.streaming_client_caps().supported_audio_codecs().begin(),
                                       m_ClientSetConfig.streaming_client_caps().supported_audio_codecs().end());
        EXPECT_EQ(vecAdvertised, c.vecAdvertisedAudio);
        EXPECT_EQ(m_Log.BContains("WARNING: No supported video codec, will not stream video"), c.bVideoWarning);
        EXPECT_FALSE(m_ClientSetConfig.streaming_client_config().has_runtime_limit());
        EXPECT_FALSE(m_Client.GetClientConfig().has_runtime_limit());
        EXPECT_EQ(m_Client.GetHostGamingDeviceType(), 3);
        EXPECT_EQ(m_Client.GetSendSequence(), 1u);
        TearDown();
        SetUp();
    }
    SetAVCodecSupportForTesting(k_EStreamVideoCodecH264, -1);
    SetAVCodecSupportForTesting(k_EStreamVideoCodecAV1, -1);
}

TEST_F(SessionTest, FullSessionStateLinesAndStatsFile)
{
    std::string sStats = std::string(KL_BINARY_DIR) + "/session_stats_test.bin";
    unlink(sStats.c_str());
    m_Client.SetStatsPath(sStats.c_str());
    StartStreaming();
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "OnStreamStart");
    m_Host.m_pConnection->Close();
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateIdle; }));
    std::vector<std::string> vecExpected = {
        "Session state Idle -> Connecting",           "Session state Connecting -> Handshake",
        "Session state Handshake -> Authenticating",  "Session state Authenticating -> Negotiating",
        "Session state Negotiating -> StreamStarting", "Session state StreamStarting -> Streaming",
        "Session state Streaming -> StreamStopping",  "Session state StreamStopping -> Idle",
    };
    EXPECT_EQ(m_Log.Matching("Session state"), vecExpected);
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "OnStreamStop");
    EXPECT_FALSE(m_Log.Matching("Streaming session complete, average network time: ").empty());
    std::ifstream f(sStats, std::ios::binary);
    std::string sBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(sBytes.size(), 15u);
    EXPECT_EQ((uint8)sBytes[0], 0x0D);
    EXPECT_EQ((uint8)sBytes[5], 0x15);
    EXPECT_EQ((uint8)sBytes[10], 0x1D);
    unlink(sStats.c_str());
    m_Client.Disconnect();
    EXPECT_EQ(m_Client.GetSendSequence(), 0u);
    EXPECT_EQ(m_Client.GetReceiveSequence(), 0u);
    EXPECT_EQ(m_Client.GetQueuedControlPacketCount(), 0);
}

TEST_F(SessionTest, LostDuringSetUpGoesStraightToIdle)
{
    Connect();
    Authenticate();
    m_Host.m_pConnection->Close();
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateIdle; }));
    EXPECT_TRUE(m_Log.BContains("Session state Authenticating -> Idle"));
}

TEST_F(SessionTest, StalledSetUpTimesOut)
{
    Connect();
    Authenticate();
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    EXPECT_EQ(m_Client.GetSessionState(), k_ESessionStateAuthenticating);
    KbaseAdvanceTestClockNanoseconds(31ull * 1000000000ull);
    m_Client.RunFrame();
    KbaseClearTestClock();
    EXPECT_EQ(m_Client.GetSessionState(), k_ESessionStateIdle);
    EXPECT_TRUE(m_Log.BContains("Session set-up timed out in state Authenticating"));
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "ShowError 4");
}
}

// Faults that were mended; the suite also carries the label `regressions`.
class SessionRegressions : public SessionTest
{
};

// Without a session key there is no token to prove: no authentication request goes out (one
// used to, carrying an unwritten token) and the attempt ends as a failed authentication.
TEST_F(SessionRegressions, NoSessionKeySendsNoAuthenticationRequest)
{
    m_Client.SetSessionKey(nullptr, 0);
    Connect();
    CServerHandshakeMsg hs;
    hs.mutable_info()->set_mtu(1200);
    m_Host.Send(k_EStreamControlServerHandshake, hs);
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateIdle; }));
    for (int i = 0; i < 50; ++i)
        RunStreamSocketManagerFrame();
    EXPECT_TRUE(m_Host.Messages(1, k_EStreamControlAuthenticationRequest).empty());
    ASSERT_FALSE(m_pPlayer->m_vecCalls.empty());
    EXPECT_EQ(m_pPlayer->m_vecCalls.back(), "ShowError 7");
    EXPECT_TRUE(m_Log.BContains("Authentication failed: no session key."));
}

// A settings file that fails to parse part-way keeps what was read before the failure (it used
// to be cleared back to the defaults).
TEST(SessionStateRegressions, SettingsFileThatFailsToParseKeepsWhatParsed)
{
    std::string sPath = std::string(KL_BINARY_DIR) + "/session_settings_partial.bin";
    CStreamingClientConfig written;
    written.set_desired_bitrate_kbps(777);
    {
        std::ofstream f(sPath, std::ios::binary);
        f << written.SerializeAsString() << "\xff\xff\xff";
    }
    CLogCapture log;
    CStreamClient client;
    client.SetSettingsPath(sPath.c_str());
    EXPECT_TRUE(log.BContains("Couldn't parse settings from " + sPath));
    EXPECT_EQ(client.GetClientConfig().desired_bitrate_kbps(), 777);
    unlink(sPath.c_str());
    unlink((sPath + ".bad").c_str());
}

// A discovery ping is answered with exactly the size it asks for, whatever packet size limit the
// handshake set: the reply used to stop at that limit less the CRC trailer (508 bytes without an
// mtu, 1196 with mtu 1200). Only the largest packet a connection can carry (1472) bounds it.
TEST_F(SessionRegressions, PingReplyHasTheRequestedSizeWhateverTheLimit)
{
    Connect();
    Authenticate(0); // no mtu: our own packets stay at 512 bytes
    ASSERT_EQ(g_nStreamMTU.load(), 512);
    struct Case_t
    {
        int32 nMTU;
        uint32 cubRequested, cubReply;
    };
    const Case_t rgCases[] = {{512, 1200, 1200}, {512, 1472, 1472}, {512, 5000, 1472},
                              {1200, 1200, 1200}, {1200, 1472, 1472}, {1472, 0xFFFFFFFF, 1472}};
    size_t nReplies = 0;
    for (const Case_t &c : rgCases) {
        g_nStreamMTU.store(c.nMTU);
        CDiscoveryPingRequest req;
        req.set_sequence(c.cubRequested);
        req.set_packet_size_requested(c.cubRequested);
        CStreamFrame frame(k_EStreamChannelDiscovery, k_EStreamDiscoveryPingRequest);
        ASSERT_TRUE(frame.SerializeMessage(req, true));
        ASSERT_EQ(frame.SendUnconnected(m_Host.m_pConnection, LoopbackAddress(41001)), k_EStreamSendResultOK);
        ++nReplies;
        ASSERT_TRUE(Pump([&] { return m_Host.m_vecUnconnected.size() == nReplies; }));
        const std::string &sReply = m_Host.m_vecUnconnected.back();
        EXPECT_EQ(sReply.size(), c.cubReply) << "mtu " << c.nMTU << " asked " << c.cubRequested;
        uint32 cb = StreamReadU32((const uint8 *)sReply.data() + 14);
        ASSERT_LE(18 + cb, sReply.size());
        CDiscoveryPingResponse resp;
        ASSERT_TRUE(resp.ParseFromArray(sReply.data() + 18, (int)cb));
        EXPECT_EQ(resp.sequence(), c.cubRequested);
        EXPECT_EQ(sReply.find_first_not_of('\xFE', 18 + cb), std::string::npos);
    }
}

// A data packet too short for the data header (25 bytes or fewer) reaches its decoder like any
// other; it used to be queued for the main thread and logged as unexpected.
TEST_F(SessionRegressions, ShortDataPacketGoesToItsDecoder)
{
    StartStreaming();
    CStartVideoDataMsg video;
    video.set_channel(4);
    m_Host.Send(k_EStreamControlStartVideoData, video);
    ASSERT_TRUE(Pump([&] { return CFakeDecoder::Find(true) != nullptr; }));
    CFakeDecoder *pVideo = CFakeDecoder::Find(true);
    for (size_t cubPayload : {size_t(0), size_t(2), size_t(11)}) {
        // 13-byte packet header, the type byte, then the payload: 14 to 25 bytes in all.
        CStreamFrame frame(4, k_EStreamDataPacket);
        if (cubPayload)
            memset(frame.AppendPayload((int32)cubPayload), 'x', cubPayload);
        else
            ASSERT_TRUE(frame.SetPayloadSize(0));
        ASSERT_EQ(frame.Send(m_Host.m_pConnection, true), k_EStreamSendResultOK);
    }
    m_Host.SendData(4, 77, "full");
    ASSERT_TRUE(Pump([&] { return pVideo->m_vecPackets.size() == 4; })) << pVideo->m_vecPackets.size();
    EXPECT_EQ(pVideo->m_vecPackets, (std::vector<uint16>{0, 0, 0, 77}));
    EXPECT_FALSE(m_Log.BContains("Got unexpected packet"));
}

