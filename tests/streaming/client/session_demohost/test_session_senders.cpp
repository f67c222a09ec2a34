// Client-to-host traffic as the demo host process receives it, with the sockets thread running:
// encrypted control messages sent at once from the main thread and two HID threads reach the
// host in sequence, each sender's messages in the order it sent them; what a decoder sends from
// its own thread (its description, the data-lost notice of its restart) reaches the host.
#include <google/protobuf/text_format.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/streaming/client/session_demohost/sessiondemohostfixture.h"

TEST_F(DemoHostSessionFixture, EncryptedControlMessagesFromThreeThreadsArriveInSequence)
{
    MakeClient(true);
    CDemoHostProcess host({"--video-codecs", "h264"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateStreaming) && !host.Event("streaming").empty(); }));

    const int k_nEach = 150;
    std::atomic<bool> bGo{false};
    auto HIDThread = [&](uint32 nSender) {
        while (!bGo.load())
            std::this_thread::yield();
        CStreamVideoOverflowMsg report;  // any small message stands in for a HID report
        for (int i = 0; i < k_nEach; ++i) {
            report.set_first_frame_id(nSender);
            report.set_last_frame_id((uint32)i);
            m_pClient->SendRemoteHID(report, true);
        }
    };
    std::thread a(HIDThread, 1u), b(HIDThread, 2u);
    bGo.store(true);
    for (int i = 0; i < k_nEach; ++i) {
        m_pClient->SendInputMouseMotionRelative((uint32)i, 1, -1);
        m_pClient->RunFrame();
    }
    a.join();
    b.join();

    ASSERT_TRUE(Pump([&] {
        return host.CountMessages("control", k_EStreamControlRemoteHID) == 2 * k_nEach &&
               host.CountMessages("control", k_EStreamControlInputMouseMotion) == k_nEach;
    })) << host.CountMessages("control", k_EStreamControlRemoteHID) << " HID, "
        << host.CountMessages("control", k_EStreamControlInputMouseMotion) << " motion";
    // Every message decrypted with the number the host expected next.
    EXPECT_EQ(host.Event("undecryptable"), "");

    // Per sender, the order of sending is the order of arrival.
    int rgnNext[3] = {0, 0, 0};
    uint32 nLastMark = 0;
    for (const DemoHostRecord_t &r : host.Records("control")) {
        if (r.Field(0) == std::to_string(k_EStreamControlRemoteHID)) {
            CRemoteHIDMsg msg;
            CStreamVideoOverflowMsg report;
            ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(r.Field(2), &msg)) << r.Field(2);
            ASSERT_TRUE(report.ParseFromString(msg.data()));
            EXPECT_TRUE(msg.active_input());
            ASSERT_TRUE(report.first_frame_id() == 1 || report.first_frame_id() == 2);
            EXPECT_EQ(report.last_frame_id(), (uint32)rgnNext[report.first_frame_id()]++);
        } else if (r.Field(0) == std::to_string(k_EStreamControlInputMouseMotion)) {
            CInputMouseMotionMsg msg;
            ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(r.Field(2), &msg)) << r.Field(2);
            EXPECT_EQ(msg.input_mark(), nLastMark + 1);
            nLastMark = msg.input_mark();
            ++rgnNext[0];
        }
    }
    EXPECT_EQ(rgnNext[0], k_nEach);
    EXPECT_EQ(rgnNext[1], k_nEach);
    EXPECT_EQ(rgnNext[2], k_nEach);
}

TEST_F(DemoHostSessionFixture, DecoderRestartAskedFromItsOwnThreadReachesTheHost)
{
    MakeClient(true);
    CCountingDecoder::s_nRestartAtPacket.store(40);
    CDemoHostProcess host({"--video-codecs", "h264"});
    ASSERT_TRUE(Connect(host));
    // The player reads the decoder's description on the main thread while the decoder may be
    // writing it.
    ASSERT_TRUE(Pump([&] {
        return m_pClient->GetDecoderInfo() == "counting video decoder" && CCountingDecoder::s_rgnInits[1].load() == 2 &&
               CCountingDecoder::s_rgnPackets[1].load() >= 80;
    })) << m_pClient->GetDecoderInfo() << " inits " << CCountingDecoder::s_rgnInits[1].load();
    // The restart came on a main-thread frame, with an empty data-lost notice on the video
    // channel, which the host answers with a fresh keyframe.
    bool bLost = false;
    for (const DemoHostRecord_t &r : host.Records("control"))
        bLost |= r.Field(0) == "lost" && r.Field(1) == std::to_string(m_pClient->GetVideoChannel()) && r.Field(2).empty();
    EXPECT_TRUE(bLost);
    std::string sInfo = host.Message("control", k_EStreamControlVideoDecoderInfo);
    EXPECT_EQ(sInfo, "info: \"counting video decoder\" threads: 2");
    EXPECT_EQ(CCountingDecoder::s_rgnInits[0].load(), 1);
}

namespace
{
// The last message of a type the host logged, decoded from the host's text of it.
template <typename T> bool BHostGot(const CDemoHostProcess &host, const char *pszKind, int nType, T *pMsg)
{
    for (const DemoHostRecord_t &r : host.Records(pszKind))
        if (r.Field(0) == std::to_string(nType))
            return google::protobuf::TextFormat::ParseFromString(r.Field(2), pMsg);
    return false;
}
} // namespace

// The requests, the mouse wheel, the microphone stream and the debug dump, each checked by what
// the host decoded: one message per call, with the fields given to its sender.
TEST_F(DemoHostSessionFixture, RequestsWheelMicrophoneAndDebugDumpReachTheHostAsSent)
{
    MakeClient(false);
    CDemoHostProcess host({"--video-codecs", "h264"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateStreaming) && !host.Event("streaming").empty(); }));

    m_pClient->SendGetCursorImage(0x1234567890ull);
    m_pClient->SendVideoOverflow(0x12345, 0x1FFFF); // each cut to 16 bits
    m_pClient->SendVirtualHereRequest();
    m_pClient->SendVirtualHereShareDevice("1-2.3");
    m_pClient->SendGetTouchConfigData(440);
    m_pClient->SendSaveTouchConfigLayout(440, std::string("lay\0out", 7));
    m_pClient->SendGetTouchIconData(440, "icon_a.png");
    CControllerConfigMsg config;
    config.set_type(k_EStreamControllerConfigMsg_ConfigResponse);
    config.set_appid(440);
    config.set_controllerpath("/dev/pad0");
    m_pClient->SendControllerConfigMsg(config);
    m_pClient->SendInputMouseWheel(7, k_EStreamMouseWheelDown, 2.5f);
    const EStreamAudioCodec eCodec = m_pClient->GetNegotiatedConfig().selected_audio_codec();
    const std::string sCodecData("cd");
    m_pClient->SendStartMicrophoneData(eCodec, 48000, 1, &sCodecData);
    const uint8 rgubVoice[3][10] = {{1}, {2}, {3}};
    for (const uint8 *pub : rgubVoice)
        m_pClient->SendMicrophoneData(pub, 10);
    m_pClient->SendStopMicrophoneData();
    const std::string sShot("\x89PNG shot", 9);
    m_pClient->SendDebugDump(&sShot);
    m_pClient->SendQuitRequest(); // last: the host sees everything before it

    ASSERT_TRUE(Pump([&] {
        return host.CountMessages("control", k_EStreamControlQuitRequest) == 1 &&
               host.CountMessages("stats", k_EStreamStatsDebugDump) == 1;
    }));
    struct Count_t
    {
        const char *pszKind;
        int nType;
    };
    for (const Count_t &c : {Count_t{"control", k_EStreamControlGetCursorImage}, {"control", k_EStreamControlVideoOverflow},
                             {"control", k_EStreamControlVirtualHereRequest}, {"control", k_EStreamControlVirtualHereShareDevice},
                             {"control", k_EStreamControlGetTouchConfigData}, {"control", k_EStreamControlSaveTouchConfigLayout},
                             {"control", k_EStreamControlGetTouchIconData}, {"control", k_EStreamControlControllerConfigMsg},
                             {"control", k_EStreamControlInputMouseWheel}, {"control", k_EStreamControlStartMicrophoneData},
                             {"control", k_EStreamControlStopMicrophoneData}})
        EXPECT_EQ(host.CountMessages(c.pszKind, c.nType), 1) << c.nType;

    CGetCursorImageMsg cursor;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlGetCursorImage, &cursor));
    EXPECT_EQ(cursor.cursor_id(), 0x1234567890ull);
    CStreamVideoOverflowMsg overflow;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlVideoOverflow, &overflow));
    EXPECT_EQ(overflow.first_frame_id(), 0x2345u);
    EXPECT_EQ(overflow.last_frame_id(), 0xFFFFu);
    CVirtualHereRequestMsg vh;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlVirtualHereRequest, &vh));
    char szHost[128] = {};
    gethostname(szHost, sizeof(szHost) - 1);
    EXPECT_EQ(vh.hostname(), szHost);
    CVirtualHereShareDeviceMsg share;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlVirtualHereShareDevice, &share));
    EXPECT_EQ(share.device_address(), "1-2.3");
    CGetTouchConfigDataMsg touchGet;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlGetTouchConfigData, &touchGet));
    EXPECT_EQ(touchGet.appid(), 440u);
    CSaveTouchConfigLayoutMsg touchSave;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlSaveTouchConfigLayout, &touchSave));
    EXPECT_EQ(touchSave.appid(), 440u);
    EXPECT_EQ(touchSave.layout(), std::string("lay\0out", 7));
    CGetTouchIconDataMsg icon;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlGetTouchIconData, &icon));
    EXPECT_EQ(icon.appid(), 440u);
    EXPECT_EQ(icon.icon(), "icon_a.png");
    CControllerConfigMsg configGot;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlControllerConfigMsg, &configGot));
    EXPECT_EQ(configGot.SerializeAsString(), config.SerializeAsString());
    CInputMouseWheelMsg wheel;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlInputMouseWheel, &wheel));
    EXPECT_EQ(wheel.direction(), k_EStreamMouseWheelDown);
    EXPECT_EQ(wheel.amount(), 2.5f);
    EXPECT_NE(wheel.input_mark(), 0u);

    CStartAudioDataMsg mic;
    ASSERT_TRUE(BHostGot(host, "control", k_EStreamControlStartMicrophoneData, &mic));
    EXPECT_EQ(mic.codec(), eCodec);
    EXPECT_EQ(mic.codec_data(), sCodecData);
    EXPECT_EQ(mic.frequency(), 48000u);
    EXPECT_EQ(mic.channels(), 1u);
    EXPECT_GE(mic.channel(), (uint32)k_EStreamChannelDataChannelStart);
    // The three data frames on the microphone's channel, numbered from 0, 10 bytes each. They
    // travel on a channel of their own, so they may reach the host's log after the quit.
    const std::string sChannel = std::to_string(mic.channel());
    std::vector<std::string> vecMic;
    Pump([&] {
        vecMic.clear();
        for (const std::string &s : host.Lines("data"))
            if (s.compare(0, sChannel.size() + 1, sChannel + "\t") == 0)
                vecMic.push_back(s);
        return vecMic.size() >= 3;
    });
    EXPECT_EQ(vecMic, (std::vector<std::string>{sChannel + "\t0\t10", sChannel + "\t1\t10", sChannel + "\t2\t10"}));

    CDebugDumpMsg dump;
    ASSERT_TRUE(BHostGot(host, "stats", k_EStreamStatsDebugDump, &dump));
    EXPECT_EQ(dump.screenshot(), sShot);
}
