// Frame timing rings, frame statistics reports and the frame-arrival rate estimator.
#include "sessionfixture.h"

#include <atomic>
#include <optional>
#include <thread>

namespace
{
class FrameStatsTest : public SessionTest
{
protected:
    void StartVideo()
    {
        StartStreaming();
        CStartVideoDataMsg video;
        video.set_channel(4);
        m_Host.Send(k_EStreamControlStartVideoData, video);
        CStartAudioDataMsg audio;
        audio.set_channel(3);
        audio.set_codec(k_EStreamAudioCodecRaw);
        m_Host.Send(k_EStreamControlStartAudioData, audio);
        ASSERT_TRUE(Pump([&] { return m_Client.GetVideoChannel() == 4 && m_Client.GetAudioChannel() == 3; }));
    }
    void Frames(std::initializer_list<uint16> ids, int nChannel = 4)
    {
        for (uint16 id : ids)
            ASSERT_TRUE(m_Host.SendData(nChannel, id, "payload"));
        ASSERT_TRUE(Pump([&] {
            for (uint16 id : ids)
                if (!Record(nChannel == 4 ? 1 : 0, id))
                    return false;
            return true;
        }));
    }
    // A copy of the client's record of a frame, when it has one.
    std::optional<CFrameEventTimes> Record(int nMedium, uint16 nFrameID)
    {
        CFrameEventTimes times;
        if (!m_Client.GetFrameEventTimes(nMedium, nFrameID, &times))
            return std::nullopt;
        return times;
    }
    std::vector<CFrameStatsListMsg> Reports()
    {
        std::vector<CFrameStatsListMsg> v;
        for (const std::string &s : m_Host.Messages(2, k_EStreamStatsFrameEvents)) {
            v.emplace_back();
            EXPECT_TRUE(v.back().ParseFromString(s));
        }
        return v;
    }
};

TEST_F(FrameStatsTest, ReportCoversFramesUpToTheLatestDisplayed)
{
    StartVideo();
    Frames({10, 11, 12});
    Frames({5}, 3);
    m_Client.MarkFrameComplete(1, 10, k_EStreamFrameResultDisplayed);
    m_Client.MarkFrameComplete(1, 12, k_EStreamFrameResultDisplayed);
    m_Client.MarkFrameComplete(0, 5, k_EStreamFrameResultDisplayed);
    m_Client.SendFrameStats(0);
    m_Client.SendFrameStats(1);
    ASSERT_TRUE(Pump([&] { return Reports().size() == 1; }));
    CFrameStatsListMsg msg = Reports()[0];
    EXPECT_EQ(msg.data_type(), k_EStreamingVideoData);
    EXPECT_EQ(msg.latest_frame_id(), 12);
    EXPECT_EQ(msg.stats_size(), 0);
    std::map<int, int> counts;
    for (const CFrameStatAccumulatedValue &v : msg.accumulated_stats())
        counts[v.stat_type()] = v.count();
    EXPECT_EQ(counts[k_EFrameStatPingTimeMS], 1);
    EXPECT_EQ(counts[k_EFrameStatPacketLossPercentage], 1);
    EXPECT_FALSE(Record(1, 11)) << "reported slots are cleared";
    // Nothing new displayed: no report that second.
    m_Client.SendFrameStats(1);
    Pump([] { return false; }, 100);
    EXPECT_EQ(Reports().size(), 1u);

    // Detailed: one CFrameStats per frame, 11 as DroppedLate, and only the five link values.
    Frames({13, 14});
    m_Client.SetDetailedFrameStats(true);
    m_Client.MarkFrameComplete(1, 14, k_EStreamFrameResultDisplayed);
    m_Client.SendFrameStats(1);
    ASSERT_TRUE(Pump([&] { return Reports().size() == 2; }));
    msg = Reports()[1];
    ASSERT_EQ(msg.stats_size(), 2);
    EXPECT_EQ(msg.stats(0).frame_id(), 13u);
    EXPECT_EQ(msg.stats(0).result(), k_EStreamFrameResultDroppedLate);
    EXPECT_EQ(msg.stats(1).result(), k_EStreamFrameResultDisplayed);
    ASSERT_EQ(msg.accumulated_stats_size(), 5);
    for (const CFrameStatAccumulatedValue &v : msg.accumulated_stats())
        EXPECT_GE(v.stat_type(), k_EFrameStatPingTimeMS);
}

TEST_F(FrameStatsTest, RingSlotsAndCompletion)
{
    StartVideo();
    Frames({300});
    std::optional<CFrameEventTimes> slot = Record(1, 300);
    ASSERT_TRUE(slot);
    uint32 unRecv = slot->GetEventTime(k_EStreamFrameEventRecv);
    EXPECT_NE(slot->GetEventTime(k_EStreamFrameEventStart), 0u);
    EXPECT_FALSE(StreamTimeAfter(slot->GetEventTime(k_EStreamFrameEventSend), unRecv));
    Frames({60});
    EXPECT_FALSE(Record(1, 300)) << "frame 60 took slot 60";
    ASSERT_TRUE(Record(1, 60));
    EXPECT_EQ(Record(1, 60)->m_nFrameID, 60);

    m_Log.Clear();
    m_Client.MarkFrameComplete(1, 60, k_EStreamFrameResultDroppedDecodeCorrupt);
    m_Client.MarkFrameComplete(1, 60, k_EStreamFrameResultDisplayed);
    EXPECT_EQ(Record(1, 60)->m_eResult, k_EStreamFrameResultDroppedDecodeCorrupt);
    EXPECT_TRUE(m_Log.BContains("Marking frame 60 complete with status k_EStreamFrameResultDroppedDecodeCorrupt"));
    m_Client.SetFrameEvent(1, 60, k_EStreamFrameEventDecodeBegin, 1234);
    EXPECT_EQ(Record(1, 60)->GetEventTime(k_EStreamFrameEventDecodeBegin), 1234u);
}

TEST_F(FrameStatsTest, InputMarksAreAppliedOnce)
{
    StartVideo();
    m_Client.SendInputMouseMotionRelative(777, 1, 1);
    uint16 nMark = m_Client.GetLatestInputMark();
    struct { uint16 nFrame; uint16 nMark; uint16 nExpected; } rgCases[] = {
        {20, 0, 0},
        {21, (uint16)(nMark + 1), 0}, // newer than any mark issued
        {22, nMark, nMark},
        {23, nMark, 0}, // already used
    };
    for (auto &c : rgCases) {
        SCOPED_TRACE(c.nFrame);
        ASSERT_TRUE(m_Host.SendData(4, c.nFrame, "p", c.nMark, GetStreamTimestamp()));
        ASSERT_TRUE(Pump([&] { return Record(1, c.nFrame).has_value(); }));
        std::optional<CFrameEventTimes> pSlot = Record(1, c.nFrame);
        EXPECT_EQ(pSlot->m_nInputMark, c.nExpected);
        if (c.nExpected) {
            EXPECT_EQ(pSlot->GetEventTime(k_EStreamInputEventStart), 777u);
            EXPECT_NE(pSlot->GetEventTime(k_EStreamInputEventRecv), 0u);
        }
    }
}

// A decode thread completes and stamps frames while the main thread presents, reads and reports
// the same frames. Under ThreadSanitizer this used to report MarkFrameComplete's writes on the
// two threads, and the main thread's copy of a record against the decode thread's events.
class FrameStatsRegressions : public FrameStatsTest
{
};

TEST_F(FrameStatsRegressions, DecodeThreadAndMainThreadCompleteTheSameFrames)
{
    StartVideo();
    constexpr uint16 k_nFirst = 1000, k_nCount = 200;
    for (uint16 id = k_nFirst; id < k_nFirst + k_nCount; id += 50) {
        std::vector<uint16> ids;
        for (uint16 i = id; i < id + 50; ++i)
            ids.push_back(i);
        for (uint16 i : ids)
            ASSERT_TRUE(m_Host.SendData(4, i, "payload"));
        ASSERT_TRUE(Pump([&] { return Record(1, (uint16)(id + 49)).has_value(); }));
    }
    std::atomic<uint16> nDecoded{0};
    std::thread decode([&] {
        for (uint16 id = k_nFirst; id < k_nFirst + k_nCount; ++id) {
            m_Client.SetFrameEvent(k_EStreamingVideoData, id, k_EStreamFrameEventDecodeBegin, 0);
            if (id % 5 == 0)
                m_Client.MarkFrameComplete(k_EStreamingVideoData, id, k_EStreamFrameResultDroppedDecodeCorrupt);
            m_Client.SetFrameEvent(k_EStreamingVideoData, id, k_EStreamFrameEventDecodeEnd, 0);
            nDecoded.store(id);
        }
    });
    for (uint16 id = k_nFirst; id < k_nFirst + k_nCount; ++id) {
        // The main thread runs at most a frame behind or ahead of the decode thread.
        while ((int)nDecoded.load() + 1 < (int)id)
            std::this_thread::yield();
        m_Client.SetFrameEvent(k_EStreamingVideoData, id, k_EStreamFrameEventUploadBegin, 0);
        m_Client.MarkFrameComplete(k_EStreamingVideoData, id, k_EStreamFrameResultDisplayed);
        std::optional<CFrameEventTimes> record = Record(k_EStreamingVideoData, id);
        if (record) {
            EXPECT_NE(record->m_eResult, k_EStreamFrameResultPending);
        }
        if (id % 40 == 0)
            m_Client.SendFrameStats(k_EStreamingVideoData);
    }
    decode.join();
    m_Client.SendFrameStats(k_EStreamingVideoData);
    ASSERT_TRUE(Pump([&] { return !Reports().empty(); }));
    EXPECT_EQ(Reports().back().latest_frame_id(), k_nFirst + k_nCount - 1);
}

TEST(BandwidthEstimatorTest, RatesAfterTenSamplesAndWindowExpiry)
{
    CStreamBandwidthEstimator est;
    auto Frame = [&](uint16 id, uint32 unSend) { est.AddFramePacket(unSend, unSend + 0x80, unSend + 0x100, id, 1000); };
    // Frame 1 has no predecessor: ten frames give nine samples.
    for (uint16 i = 1; i <= 10; ++i)
        Frame(i, i * 0x1000u);
    EXPECT_EQ(est.GetSampleCount(), 9u);
    EXPECT_EQ(est.GetReceiveBitrate(), 0.0f);
    // A second packet of a frame only adds bytes and moves its receive time.
    est.AddFramePacket(10 * 0x1000u, 10 * 0x1000u + 0x80, 10 * 0x1000u + 0x100, 10, 0);
    Frame(11, 11 * 0x1000u);
    ASSERT_EQ(est.GetSampleCount(), 10u);
    // 10 x 1000 bytes over 10 x 0x1000 units (0.625 s) of duration plus gap.
    EXPECT_NEAR(est.GetReceiveBitrate(), 128000.0f, 1.0f);
    // The same bytes over 10 x 0x80 units of spread.
    EXPECT_NEAR(est.GetLinkBandwidth(), 4096000.0f, 10.0f);
    EXPECT_FALSE(est.BSamplesExpired());
    Frame(12, 12 * 0x1000u + 0x40000);
    Frame(13, 13 * 0x1000u + 0x40000);
    EXPECT_TRUE(est.BSamplesExpired());
    EXPECT_LE(est.GetSampleCount(), 2u);
}
}
