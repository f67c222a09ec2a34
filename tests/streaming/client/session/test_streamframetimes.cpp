// The frame-timing ring: a frame's record is found only while its slot holds it and it was
// received; media outside the four are refused; completion happens once; and the three threads
// that write records (sockets, decode, main) may do so at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "streaming/client/session/streamframetimes.h"

namespace
{
CStreamFrameTimes::Packet_t Packet(uint16 nFrameID, uint32 unRecv)
{
    CStreamFrameTimes::Packet_t packet;
    packet.m_nFrameID = nFrameID;
    packet.m_cubFrame = 100;
    packet.m_unStart = unRecv - 0x20;
    packet.m_unSend = unRecv - 0x10;
    packet.m_unRecv = unRecv;
    return packet;
}

TEST(StreamFrameTimes, FoundOnlyWhileTheSlotHoldsTheReceivedFrame)
{
    CStreamFrameTimes times;
    CFrameEventTimes copy;
    EXPECT_FALSE(times.BGetFrame(1, 0, &copy)) << "a fresh slot holds frame 0 but nothing was received";
    EXPECT_TRUE(times.BRecordPacket(1, Packet(7, 1234)));
    ASSERT_TRUE(times.BGetFrame(1, 7, &copy));
    EXPECT_EQ(copy.m_nFrameID, 7);
    EXPECT_EQ(copy.m_nFrameSize, 100u);
    EXPECT_EQ(copy.GetEventTime(k_EStreamFrameEventRecv), 1234u);
    EXPECT_FALSE(times.BGetFrame(0, 7, &copy)) << "media are apart";
    EXPECT_FALSE(times.BGetFrame(1, 7 + CStreamFrameTimes::k_nRingSize, &copy)) << "same slot, another frame";
    EXPECT_FALSE(times.BGetFrame(-1, 7, &copy));
    EXPECT_FALSE(times.BGetFrame(CStreamFrameTimes::k_nMedia, 7, &copy));
    EXPECT_FALSE(times.BRecordPacket(CStreamFrameTimes::k_nMedia, Packet(7, 1234)));

    // A later packet of the same frame only moves Recv; a frame a ring's length later takes the slot.
    EXPECT_FALSE(times.BRecordPacket(1, Packet(7, 1300)));
    ASSERT_TRUE(times.BGetFrame(1, 7, &copy));
    EXPECT_EQ(copy.GetEventTime(k_EStreamFrameEventRecv), 1300u);
    EXPECT_EQ(copy.GetEventTime(k_EStreamFrameEventStart), 1234u - 0x20);
    EXPECT_TRUE(times.BRecordPacket(1, Packet(7 + CStreamFrameTimes::k_nRingSize, 1400)));
    EXPECT_FALSE(times.BGetFrame(1, 7, &copy));
    copy.m_nFrameID = 99;
    EXPECT_FALSE(times.BGetFrame(1, 7, &copy));
    EXPECT_EQ(copy.m_nFrameID, 99) << "a miss leaves the copy alone";
}

TEST(StreamFrameTimes, CompletedOnceThenReportedAndCleared)
{
    CStreamFrameTimes times;
    for (uint16 id = 1; id <= 3; ++id)
        times.BRecordPacket(1, Packet(id, 0x10000u * id));
    EXPECT_TRUE(times.BMarkComplete(1, 1, k_EStreamFrameResultDroppedDecodeCorrupt, 0x10100));
    EXPECT_FALSE(times.BMarkComplete(1, 1, k_EStreamFrameResultDisplayed, 0x10200)) << "one result per frame";
    EXPECT_FALSE(times.BMarkComplete(1, 9, k_EStreamFrameResultDisplayed, 0x10200)) << "never received";
    EXPECT_TRUE(times.BMarkComplete(1, 3, k_EStreamFrameResultDisplayed, 0x30100));
    std::vector<std::pair<uint16, int32>> reported;
    uint16 nLast = 0;
    EXPECT_EQ(times.ReportFrames(1, 0x40000, [&](const CFrameEventTimes &t) { reported.emplace_back(t.m_nFrameID, t.m_eResult); },
                                 &nLast),
              3);
    EXPECT_EQ(nLast, 3);
    const std::vector<std::pair<uint16, int32>> expected = {{1, k_EStreamFrameResultDroppedDecodeCorrupt},
                                                            {2, k_EStreamFrameResultDroppedLate},
                                                            {3, k_EStreamFrameResultDisplayed}};
    EXPECT_EQ(reported, expected);
    CFrameEventTimes copy;
    EXPECT_FALSE(times.BGetFrame(1, 2, &copy)) << "reported records are cleared";
    EXPECT_EQ(times.ReportFrames(1, 0x40000, [](const CFrameEventTimes &) {}, nullptr), 0);
}

// The sockets thread records frames while the decode thread adds decode events and drops some,
// and the main thread uploads, completes, copies and reports them. Under ThreadSanitizer this
// used to report the record writes of the three threads against each other.
TEST(StreamFrameTimesRegressions, SocketsDecodeAndMainThreadsShareTheRing)
{
    CStreamFrameTimes times;
    constexpr uint16 k_nFrames = 2000;
    std::atomic<int> nReceived{0}, nDecoded{0};
    std::thread sockets([&] {
        for (uint16 id = 1; id <= k_nFrames; ++id) {
            times.BRecordPacket(1, Packet(id, 0x100u * id));
            times.SetInputMark(1, id, id, 1, 2, 3);
            nReceived.store(id);
        }
    });
    std::thread decode([&] {
        for (uint16 id = 1; id <= k_nFrames; ++id) {
            while (nReceived.load() < id)
                std::this_thread::yield();
            times.SetEvent(1, id, k_EStreamFrameEventDecodeBegin, 0x100u * id + 1);
            if (id % 7 == 0)
                times.BMarkComplete(1, id, k_EStreamFrameResultDroppedDecodeCorrupt, 0x100u * id + 2);
            else
                times.SetEvent(1, id, k_EStreamFrameEventDecodeEnd, 0x100u * id + 2);
            nDecoded.store(id);
        }
    });
    int nReported = 0;
    for (uint16 id = 1; id <= k_nFrames; ++id) {
        while (nDecoded.load() < id - 1)
            std::this_thread::yield();
        // The main thread may reach a frame the decode thread is still working on.
        times.SetEvent(1, id, k_EStreamFrameEventUploadBegin, 0x100u * id + 3);
        CFrameEventTimes copy;
        if (times.BGetFrame(1, id, &copy)) {
            EXPECT_EQ(copy.m_nFrameID, id);
        }
        times.BMarkComplete(1, id, k_EStreamFrameResultDisplayed, 0x100u * id + 4);
        if (id % 50 == 0)
            nReported += times.ReportFrames(1, 0x100u * id + 5, [](const CFrameEventTimes &t) { (void)t.GetFrameDuration(); },
                                            nullptr);
    }
    sockets.join();
    decode.join();
    EXPECT_GT(nReported, 0);
}
} // namespace
