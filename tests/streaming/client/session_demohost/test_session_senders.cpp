// Client-to-host traffic as the demo host process receives it, with the sockets thread running:
// encrypted control messages sent at once from the main thread and two HID threads reach the
// host in sequence, each sender's messages in the order it sent them; what a decoder sends from
// its own thread (its description, the data-lost notice of its restart) reaches the host.
#include <google/protobuf/text_format.h>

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
