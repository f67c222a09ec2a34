// Client-to-host senders, logs, recording and replay, and the data path.
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/proto/streamfiles.h"
#include "sessionfixture.h"
#include "streaming/common/streamtransportudp.h"

namespace
{
TEST_F(SessionTest, InputMarksAndSkippedInput)
{
    StartStreaming();
    uint16 nFirst = m_Client.NewInputMark(1);
    for (int i = 0; i < 65535 - nFirst; ++i)
        m_Client.NewInputMark(1);
    EXPECT_EQ(m_Client.GetLatestInputMark(), 65535);
    EXPECT_EQ(m_Client.NewInputMark(1), 1) << "after 65535 comes 1, never 0";

    uint16 nMark = m_Client.GetLatestInputMark();
    m_Client.SendInputKeyDown(5, 0, 0, 0);
    m_Client.SendInputKeyUp(5, 0, 0, 0);
    m_Client.SendInputMouseDown(5, k_EStreamMouseButtonUnknown);
    m_Client.SendInputMouseUp(5, k_EStreamMouseButtonUnknown);
    m_Client.SendInputText(5, "");
    m_Client.SendInputText(5, nullptr);
    EXPECT_EQ(m_Client.GetLatestInputMark(), nMark);
    m_Client.SendInputKeyDown(5, 4, 0, 97);
    ASSERT_TRUE(Pump([&] { return !m_Host.Messages(1, k_EStreamControlInputKeyDown).empty(); }));
    CInputKeyDownMsg key;
    ASSERT_TRUE(m_Host.BLast(k_EStreamControlInputKeyDown, &key));
    EXPECT_EQ(key.input_mark(), (uint32)(nMark + 1));
    EXPECT_EQ(key.scancode(), 4u);
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlInputKeyUp).size(), 0u);
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlInputMouseDown).size(), 0u);

    // With input streaming off nothing is sent; the latency test still is.
    CStreamingClientConfig config = m_Client.GetClientConfig();
    config.set_enable_input_streaming(false);
    m_Client.SetStreamingClientConfig(config, false);
    m_Client.SendInputMouseMotion(6, 1, 1, 0.5f, 0.5f);
    uint16 nTest = m_Client.SendInputLatencyTest(6, 0x10, 0x20, 0x30, 0x40);
    ASSERT_TRUE(Pump([&] { return !m_Host.Messages(1, k_EStreamControlInputLatencyTest).empty(); }));
    CInputLatencyTestMsg test;
    ASSERT_TRUE(m_Host.BLast(k_EStreamControlInputLatencyTest, &test));
    EXPECT_EQ(test.input_mark(), nTest);
    EXPECT_EQ(test.color(), 0x40102030u);
    EXPECT_TRUE(m_Host.Messages(1, k_EStreamControlInputMouseMotion).empty());
    EXPECT_EQ(m_Host.m_nDecryptFailures, 0);
}

TEST(SessionSenderTest, DataChannelsCycleThroughTheDataRange)
{
    CStreamClient client;
    std::vector<int> v;
    for (int i = 0; i < 31; ++i)
        v.push_back(client.AllocateDataChannel());
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(v[i], 3 + i);
    EXPECT_EQ(v[29], 3);
    EXPECT_EQ(v[30], 4);
}

TEST_F(SessionTest, LogsForwardedOnlyWhileStreamingAndUploadedInPieces)
{
    Connect();
    m_Client.OnLogMessage(4, "too early");
    EXPECT_EQ(m_Client.GetQueuedLogMessageCount(), 0);
    Authenticate();
    Negotiate();
    CNegotiationSetConfigMsg setconfig;
    *setconfig.mutable_config() = m_ClientSetConfig.config();
    m_Host.Send(k_EStreamControlNegotiationSetConfig, setconfig);
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateStreaming; }));
    m_Client.OnLogMessage(4, "in stream");
    ASSERT_TRUE(Pump([&] { return !m_Host.Messages(2, k_EStreamStatsLogMessage).empty(); }));
    for (const std::string &s : m_Host.Messages(2, k_EStreamStatsLogMessage)) {
        CLogMsg msg;
        ASSERT_TRUE(msg.ParseFromString(s));
        EXPECT_NE(msg.message(), "too early");
    }
    CLogMsg last;
    bool bFound = false;
    for (const std::string &s : m_Host.Messages(2, k_EStreamStatsLogMessage))
        if (last.ParseFromString(s) && last.message() == "in stream" && last.type() == 4)
            bFound = true;
    EXPECT_TRUE(bFound);

    std::string sPath = std::string(KL_BINARY_DIR) + "/session_logupload_test.txt";
    std::string sContent(2500, 'x');
    for (size_t i = 0; i < sContent.size(); ++i)
        sContent[i] = (char)('a' + i % 26);
    {
        std::ofstream f(sPath, std::ios::binary);
        f << sContent;
    }
    m_Client.SendLogFile((ELogFileType)1, sPath.c_str());
    ASSERT_TRUE(Pump([&] { return !m_Host.Messages(2, k_EStreamStatsLogUploadComplete).empty(); }));
    EXPECT_EQ(m_Host.Messages(2, k_EStreamStatsLogUploadBegin).size(), 1u);
    std::vector<std::string> vecData = m_Host.Messages(2, k_EStreamStatsLogUploadData);
    ASSERT_EQ(vecData.size(), 3u);
    std::string sJoined;
    std::vector<size_t> vecSizes;
    for (const std::string &s : vecData) {
        CLogUploadMsg msg;
        ASSERT_TRUE(msg.ParseFromString(s));
        vecSizes.push_back(msg.data().size());
        sJoined += msg.data();
    }
    EXPECT_EQ(vecSizes, (std::vector<size_t>{1024, 1024, 452}));
    EXPECT_EQ(sJoined, sContent);
    unlink(sPath.c_str());
    // A file that does not open sends nothing.
    m_Client.SendLogFile((ELogFileType)1, "/nonexistent/kl-log");
    Pump([] { return false; }, 50);
    EXPECT_EQ(m_Host.Messages(2, k_EStreamStatsLogUploadBegin).size(), 1u);
}

TEST_F(SessionTest, LogQueueHasALimit)
{
    StartStreaming();
    for (int i = 0; i < k_nMaxQueuedLogMessages + 100; ++i)
        m_Client.OnLogMessage(4, "line");
    EXPECT_EQ(m_Client.GetQueuedLogMessageCount(), k_nMaxQueuedLogMessages);
    m_Client.FlushLogMessages();
    EXPECT_EQ(m_Client.GetQueuedLogMessageCount(), 0);
}

TEST_F(SessionTest, ControlQueueHasALimit)
{
    StartStreaming();
    // A received stats-channel message as the connection hands it over.
    CStreamPacket *pPacket = new CStreamPacket;
    pPacket->WriteHeader(k_EStreamPacketTypeReliableMessage, 1, 1, k_EStreamChannelStats);
    pPacket->GetPayload()[0] = 1;
    pPacket->SetDataSize(k_cbStreamPacketHeader + 1);
    for (int i = 0; i < k_nMaxQueuedControlPackets + 100; ++i)
        m_Client.OnPacket(m_Client.GetConnection(), pPacket);
    pPacket->Release();
    EXPECT_EQ(m_Client.GetQueuedControlPacketCount(), k_nMaxQueuedControlPackets);
    m_Client.RunFrame();
    EXPECT_EQ(m_Client.GetQueuedControlPacketCount(), 0);
}

TEST_F(SessionTest, DirectUDPConnectAndQoS)
{
    CLoopbackUDPTransport *pHostUDP = new CLoopbackUDPTransport(0);
    uint16 nPort = pHostUDP->GetBoundPort();
    CTestHost udpHost;
    udpHost.Listen(pHostUDP, k_sKey);
    ASSERT_TRUE(m_Client.Connect(k_nStreamTransportUDP, 1, 0, 0, LoopbackAddress(nPort), "relay", "", false));
    EXPECT_TRUE(m_Log.BContains("Connecting to server at 127.0.0.1:" + std::to_string(nPort) + " using direct UDP"));
    EXPECT_EQ(m_Client.GetRelay(), "relay");
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateHandshake && udpHost.m_pConnection &&
                                  !udpHost.Messages(1, k_EStreamControlClientHandshake).empty(); }));
    ASSERT_NE(m_Client.GetUDPTransport(), nullptr);
    CServerHandshakeMsg hs;
    hs.mutable_info()->set_mtu(1200);
    udpHost.Send(k_EStreamControlServerHandshake, hs);
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateAuthenticating; }));
    CAuthenticationResponseMsg resp;
    resp.set_version(k_EStreamVersionCurrent);
    resp.set_result(CAuthenticationResponseMsg::SUCCEEDED);
    udpHost.Send(k_EStreamControlAuthenticationResponse, resp);
    udpHost.Send(k_EStreamControlNegotiationInit, CNegotiationInitMsg());
    CNegotiationSetConfigMsg setconfig;
    setconfig.mutable_config();
    udpHost.Send(k_EStreamControlNegotiationSetConfig, setconfig);
    ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateStreaming; }));
    CSetQoSMsg qos;
    qos.set_use_qos(true);
    udpHost.Send(k_EStreamControlSetQoS, qos);
    ASSERT_TRUE(Pump([&] { return m_Client.GetUDPTransport()->GetQoSLevel() == 2; }));
    m_Client.Shutdown();
    if (udpHost.m_pConnection)
        udpHost.m_pConnection->Destroy();
    udpHost.m_pListener->Destroy();
    for (int i = 0; i < 20; ++i)
        RunStreamSocketManagerFrame();
}

TEST_F(SessionTest, RecordSaveLoadAndReplayOnTheTestClock)
{
    StartStreaming();
    m_Client.StartInputRecording();
    m_Client.SendInputMouseDown(100, k_EStreamMouseButtonLeft);
    m_Client.SendInputMouseMotionRelative(200, 3, 4);
    m_Client.SendInputKeyDown(300, 4, 0, 97);
    m_Client.SendInputText(400, "hi");
    m_Client.SendInputTouchFingerUp(500, 7, 0.1f, 0.2f, true);
    m_Client.PrepareInputPlayback();
    CRecordedInputStream recorded = m_Client.GetRecordedInput();
    ASSERT_EQ(recorded.entries_size(), 5);
    std::string sPath = std::string(KL_BINARY_DIR) + "/session_streaminput_test.bin";
    ASSERT_TRUE(BSaveRecordedInputStream(sPath.c_str(), recorded));
    CRecordedInputStream loaded;
    ASSERT_EQ(LoadRecordedInputStream(sPath.c_str(), &loaded), k_EStreamFileLoadOK);
    unlink(sPath.c_str());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loaded.entries(i).timestamp(), (uint32)i * 1966u);
    ASSERT_TRUE(Pump([&] { return m_Host.Messages(1, k_EStreamControlInputText).size() == 1; }));

    m_Client.SetRecordedInput(loaded);
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    m_Client.StartInputPlayback();
    EXPECT_FALSE(m_Client.BRecordingInput());
    std::vector<int> vecOrder;
    auto Count = [&] {
        return m_Host.Messages(1, k_EStreamControlInputMouseDown).size() + m_Host.Messages(1, k_EStreamControlInputMouseMotion).size() +
               m_Host.Messages(1, k_EStreamControlInputKeyDown).size() + m_Host.Messages(1, k_EStreamControlInputText).size() +
               m_Host.Messages(1, k_EStreamControlInputTouchFingerUp).size();
    };
    size_t nBefore = Count();
    // The first entry is due at once; each later one 1966 units (about 30 ms) after the one
    // before, and one entry at most goes per frame.
    m_Client.RunFrame();
    m_Client.RunFrame();
    ASSERT_TRUE(Pump([&] { return Count() == nBefore + 1; }, 200));
    for (int i = 1; i < 5; ++i) {
        KbaseAdvanceTestClockNanoseconds(20000000ull);
        for (int k = 0; k < 20; ++k)
            m_Client.RunFrame();
        EXPECT_EQ(Count(), nBefore + i) << "not due after 20 ms";
        KbaseAdvanceTestClockNanoseconds(10000000ull);
        m_Client.RunFrame();
        ASSERT_TRUE(Pump([&] { return Count() == nBefore + i + 1; }, 200));
    }
    KbaseAdvanceTestClockNanoseconds(100000000ull);
    m_Client.RunFrame();
    m_Client.RunFrame();
    KbaseClearTestClock();
    EXPECT_FALSE(m_Client.BPlayingInput());
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlInputText).size(), 2u);
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlInputTouchFingerUp).size(), 2u);
    EXPECT_EQ(m_Host.m_nDecryptFailures, 0);
}

TEST_F(SessionTest, EncryptedMessagesStayInSequenceAcrossThreads)
{
    StartStreaming();
    const int k_nEach = 150;
    std::atomic<bool> bGo{false};
    auto HIDSender = [&](int nSeed) {
        while (!bGo.load())
            std::this_thread::yield();
        CStreamVideoOverflowMsg inner;
        for (int i = 0; i < k_nEach; ++i) {
            inner.set_first_frame_id((uint32)(nSeed * 1000 + i));
            m_Client.SendRemoteHID(inner, true);
        }
    };
    std::thread a(HIDSender, 1), b(HIDSender, 2);
    bGo.store(true);
    for (int i = 0; i < k_nEach; ++i) {
        m_Client.SendInputMouseMotionRelative((uint32)i, 1, 1);
        m_Client.RunFrame();
    }
    a.join();
    b.join();
    ASSERT_TRUE(Pump([&] { return m_Host.m_nReceiveSequence == m_Client.GetSendSequence(); }));
    EXPECT_EQ(m_Host.m_nDecryptFailures, 0);
    EXPECT_EQ(m_Host.m_nReceiveSequence, m_Client.GetSendSequence());
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlInputMouseMotion).size(), (size_t)k_nEach);
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlRemoteHID).size(), (size_t)(2 * k_nEach));
}

TEST_F(SessionTest, PauseAndResume)
{
    StartStreaming();
    CStartAudioDataMsg audio;
    audio.set_channel(3);
    audio.set_codec(k_EStreamAudioCodecRaw);
    m_Host.Send(k_EStreamControlStartAudioData, audio);
    CStartVideoDataMsg video;
    video.set_channel(4);
    video.set_codec(k_EStreamVideoCodecRaw);
    m_Host.Send(k_EStreamControlStartVideoData, video);
    ASSERT_TRUE(Pump([&] { return m_Client.GetVideoChannel() == 4; }));
    m_Client.Pause();
    m_Client.Pause();
    EXPECT_TRUE(m_Client.BStreamPaused());
    m_Host.SendData(4, 1, "frame");
    m_Client.Resume();
    ASSERT_TRUE(Pump([&] { return m_Host.Messages(4, k_EStreamDataLost).size() == 1 && m_Host.Messages(3, k_EStreamDataLost).size() == 1; }));
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlPause).size(), 1u);
    EXPECT_EQ(m_Host.Messages(1, k_EStreamControlResume).size(), 1u);
    EXPECT_TRUE(m_Host.Messages(0, k_EStreamDataLost).empty());
}

TEST_F(SessionTest, DataBeforeStartIsReplayedAndDecodersReplaced)
{
    StartStreaming();
    m_Host.SendData(4, 10, "a");
    m_Host.SendData(4, 11, "b");
    ASSERT_TRUE(Pump([&] { return m_Client.GetPendingDataPacketCount() == 2; }));
    CStartVideoDataMsg video;
    video.set_channel(4);
    video.set_width(64);
    video.set_height(32);
    m_Host.Send(k_EStreamControlSetTargetBitrate, [] { CSetTargetBitrateMsg m; m.set_bitrate(900); return m; }());
    m_Host.Send(k_EStreamControlStartVideoData, video);
    ASSERT_TRUE(Pump([&] { return CFakeDecoder::Find(true) != nullptr; }));
    CFakeDecoder *pVideo = CFakeDecoder::Find(true);
    EXPECT_EQ(pVideo->m_nCodec, m_ClientSetConfig.config().selected_video_codec()) << "no codec: the negotiated one";
    EXPECT_EQ(pVideo->m_vecPackets, (std::vector<uint16>{10, 11}));
    EXPECT_EQ(pVideo->m_vecEvents, (std::vector<std::string>{"SetVideoSize 64 32", "SetTargetBitrate 900", "Init "}));
    EXPECT_EQ(m_Client.GetPendingDataPacketCount(), 0);
    m_Host.SendData(4, 12, "c");
    ASSERT_TRUE(Pump([&] { return pVideo->m_vecPackets.size() == 3; }));

    // A start with a codec of its own replaces the decoder with that codec.
    video.set_codec(k_EStreamVideoCodecRaw);
    video.set_codec_data("cd");
    m_Host.Send(k_EStreamControlStartVideoData, video);
    int nCreated = CFakeDecoder::s_nCreated;
    ASSERT_TRUE(Pump([&] { return CFakeDecoder::s_nCreated == nCreated + 1; }));
    EXPECT_EQ(CFakeDecoder::s_vecLive.size(), 1u);
    pVideo = CFakeDecoder::Find(true);
    EXPECT_EQ(pVideo->m_vecEvents.back(), "Init cd");

    // Restart with stop-now: no packet reaches the decoder until the main thread restarts it,
    // and the host gets an empty data-lost notice on the video channel.
    m_Client.RequestVideoDecoderRestart(true);
    m_Host.SendData(4, 13, "d");
    size_t nDecoded = pVideo->m_vecPackets.size();
    for (int i = 0; i < 200; ++i)
        RunStreamSocketManagerFrame();
    EXPECT_EQ(pVideo->m_vecPackets.size(), nDecoded);
    EXPECT_EQ(std::count(pVideo->m_vecEvents.begin(), pVideo->m_vecEvents.end(), "Shutdown"), 0) << "stopped on the main thread only";
    ASSERT_TRUE(Pump([&] { return m_Host.Messages(4, k_EStreamDataLost).size() == 1; }));
    EXPECT_EQ(std::count(pVideo->m_vecEvents.begin(), pVideo->m_vecEvents.end(), "Shutdown"), 1);
    EXPECT_EQ(pVideo->m_vecEvents.back(), "Init cd");
    CStreamDataLostMsg lost;
    ASSERT_TRUE(m_Host.BLast(k_EStreamDataLost, &lost, 4));
    EXPECT_EQ(lost.packets_size(), 0);

    // The player refusing video: no decoder.
    m_pPlayer->m_bAcceptVideo = false;
    m_Host.Send(k_EStreamControlStartVideoData, video);
    ASSERT_TRUE(Pump([&] { return CFakeDecoder::Find(true) == nullptr; }));
}

TEST_F(SessionTest, HostDataChannelIsRangeCheckedAndPendingIsCapped)
{
    StartStreaming();
    for (uint32 nChannel : {0u, 1u, 2u, 32u, 300u}) {
        SCOPED_TRACE(nChannel);
        m_Log.Clear();
        CStartAudioDataMsg audio;
        audio.set_channel(nChannel);
        m_Host.Send(k_EStreamControlStartAudioData, audio);
        ASSERT_TRUE(Pump([&] { return m_Log.BContains("Ignoring audio data start on invalid channel"); }));
        EXPECT_EQ(m_Client.GetAudioChannel(), 0);
        EXPECT_EQ(CFakeDecoder::Find(false), nullptr);
    }
    // Data on a channel the host never starts is kept only up to the limit.
    for (int i = 0; i < k_nMaxPendingDataPackets + 40; ++i)
        ASSERT_TRUE(Pump([&] { return m_Host.SendData(9, (uint16)i, "x"); }));
    ASSERT_TRUE(Pump([&] { return m_Client.GetPendingDataPacketCount() == k_nMaxPendingDataPackets; }));
    Pump([] { return false; }, 200);
    EXPECT_EQ(m_Client.GetPendingDataPacketCount(), k_nMaxPendingDataPackets);
}

TEST_F(SessionTest, PingRepliesOnlyToTheHost)
{
    Connect();
    Authenticate(1472);
    auto Ping = [&](uint32 nRequested) {
        CDiscoveryPingRequest req;
        req.set_sequence(7);
        req.set_packet_size_requested(nRequested);
        CStreamFrame frame(k_EStreamChannelDiscovery, k_EStreamDiscoveryPingRequest);
        frame.SerializeMessage(req, true);
        frame.SendUnconnected(m_Host.m_pConnection, LoopbackAddress(41001));
    };
    Ping(1200);
    ASSERT_TRUE(Pump([&] { return m_Host.m_vecUnconnected.size() == 1; }));
    const std::string &sReply = m_Host.m_vecUnconnected[0];
    EXPECT_EQ(sReply.size(), 1200u);
    CDiscoveryPingResponse resp;
    uint32 cb = StreamReadU32((const uint8 *)sReply.data() + 14);
    ASSERT_TRUE(resp.ParseFromArray(sReply.data() + 18, (int)cb));
    EXPECT_EQ(resp.sequence(), 7u);
    for (size_t i = 18 + cb; i < sReply.size(); ++i)
        ASSERT_EQ((uint8)sReply[i], 0xFE);
    Ping(10);
    ASSERT_TRUE(Pump([&] { return m_Host.m_vecUnconnected.size() == 2; }));
    EXPECT_EQ(m_Host.m_vecUnconnected[1].size(), 18 + cb);

    CStreamFrame other(k_EStreamChannelDiscovery, k_EStreamDiscoveryPingResponse);
    other.SendUnconnected(m_Host.m_pConnection, LoopbackAddress(41001));
    ASSERT_TRUE(Pump([&] { return m_Log.BContains("Got unknown unconnected packet from address: 127.0.0.1:41002"); }));
}
}
