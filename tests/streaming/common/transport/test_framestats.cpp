// Frame event times, the frame statistics accumulators and the link quality statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kelvomessages_farcast.pb.h"
#include "streaming/common/framestats.h"
#include "streaming/common/streampacket.h"
#include "streaming/common/streamqualitystats.h"

TEST(FrameEventTimes, EventTimesKeepFirstOrLatest)
{
    CFrameEventTimes t;
    t.SetEventTime(k_EStreamFrameEventRecv, 0);
    EXPECT_EQ(t.GetEventTime(k_EStreamFrameEventRecv), 1u);
    t.SetEventTime(k_EStreamFrameEventSend, 100);
    t.SetEventTime(k_EStreamFrameEventSend, 200);
    EXPECT_EQ(t.GetEventTime(k_EStreamFrameEventSend), 100u);
    t.SetEventTime(k_EStreamFrameEventDecodeBegin, 300);
    t.SetEventTime(k_EStreamFrameEventDecodeBegin, 400);
    EXPECT_EQ(t.GetEventTime(k_EStreamFrameEventDecodeBegin), 300u);
    t.SetEventTime(k_EStreamFrameEventStart, 10);
    t.SetEventTime(k_EStreamFrameEventStart, 20);
    EXPECT_EQ(t.GetEventTime(k_EStreamFrameEventStart), 20u);
    t.SetEventTime(19, 5);
    t.SetEventTime(-1, 5);
    // A completion before the previous one gives the minimum delta, never a negative one.
    t.SetEventTime(k_EStreamFrameEventComplete, 0x10000);
    t.SetFrameDisplayDelta(0x10001);
    EXPECT_FLOAT_EQ(t.m_flFrameDisplayDelta, 0.001f);
    t.SetFrameDisplayDelta(0x10000 - 0x4000);
    EXPECT_FLOAT_EQ(t.m_flFrameDisplayDelta, 250.0f);
}

TEST(FrameEventTimes, FrameRateSamples)
{
    struct { float flStart, flDisplay, flFPS; } cases[] = {{16.6f, 16.7f, 1000.0f / 16.7f}, {5.0f, 33.3f, 1000.0f / 33.3f}, {0.0f, 5.0f, 0.0f}};
    for (auto &c : cases) {
        CFrameEventTimes t;
        t.m_eResult = k_EStreamFrameResultDisplayed;
        t.m_flFrameStartDelta = c.flStart;
        t.m_flFrameDisplayDelta = c.flDisplay;
        CFrameStatsAccumulators acc;
        acc.AddFrame(t, CFrameStatsAccumulators::k_nClientSide);
        acc.Calculate();
        EXPECT_EQ(acc[k_EFrameStatFPS].GetCount(), 1);
        EXPECT_NEAR(acc[k_EFrameStatFPS].GetAverage(), c.flFPS, 0.01f) << c.flStart;
    }
}

TEST(FrameEventTimes, AddFrameFlagsAndLatencies)
{
    CFrameEventTimes t;
    for (int e = 0; e < k_nStreamFrameEventCount; ++e)
        t.SetEventTime(e, 0x10000 + (uint32)e * 0x8000); // half a second apart
    t.m_eResult = k_EStreamFrameResultDisplayed;
    struct { int nFlags; int nStat; int nCount; float flAverage; } cases[] = {
        {1, k_EFrameStatCaptureDurationMS, 1, 500.0f}, {1, k_EFrameStatKelvoDurationMS, 1, 2000.0f},
        {1, k_EFrameStatNetworkDurationMS, 0, 0.0f},   {2, k_EFrameStatCaptureDurationMS, 0, 0.0f},
        {2, k_EFrameStatClientDurationMS, 1, 2500.0f}, {2, k_EFrameStatInputLatencyMS, 1, 1000.0f},
        {2, k_EFrameStatGameLatencyMS, 1, 1500.0f},    {2, k_EFrameStatRoundTripLatencyMS, 1, 9000.0f},
        {3, k_EFrameStatFrameDurationMS, 1, 6500.0f},
    };
    for (auto &c : cases) {
        CFrameStatsAccumulators acc;
        acc.AddFrame(t, c.nFlags);
        acc.Calculate();
        EXPECT_EQ(acc[c.nStat].GetCount(), c.nCount) << c.nFlags << " " << c.nStat;
        EXPECT_FLOAT_EQ(acc[c.nStat].GetAverage(), c.flAverage) << c.nFlags << " " << c.nStat;
    }
    t.m_eResult = k_EStreamFrameResultDroppedLate;
    EXPECT_EQ(t.GetInputLatency(), 0u);
    EXPECT_EQ(t.GetFrameDuration(), 0u);
}

TEST(FrameEventTimes, DisplayedFrameWithoutItsUploadMarkedHasNoDisplayDuration)
{
    CFrameEventTimes t;
    t.SetEventTime(k_EStreamFrameEventRecv, 0x7000000);
    t.SetEventTime(k_EStreamFrameEventComplete, 0x7010000);
    t.m_eResult = k_EStreamFrameResultDisplayed;
    CFrameStatsAccumulators acc;
    acc.AddFrame(t, CFrameStatsAccumulators::k_nClientSide);
    t.SetEventTime(k_EStreamFrameEventUploadBegin, 0x7008000);
    acc.AddFrame(t, CFrameStatsAccumulators::k_nClientSide);
    acc.Calculate();
    // Only the second frame, shown half a second after its upload began, counts.
    EXPECT_EQ(acc[k_EFrameStatDisplayDurationMS].GetCount(), 1);
    EXPECT_FLOAT_EQ(acc[k_EFrameStatDisplayDurationMS].GetAverage(), 500.0f);
    EXPECT_EQ(acc[k_EFrameStatClientDurationMS].GetCount(), 2);
}

TEST(FrameEventTimes, DeltaCodingRoundTrip)
{
    CFrameEventTimes t;
    t.m_nFrameID = 65535;
    t.m_nFrameSize = 1200;
    t.SetEventTime(k_EStreamFrameEventRecv, 0x51000);
    t.SetEventTime(k_EStreamFrameEventDecodeBegin, 0x51100);
    t.SetEventTime(k_EStreamFrameEventComplete, 0x51800);
    t.SetEventTime(k_EStreamFrameEventSend, 0x50000); // a host event, left out on the client side
    t.m_flPingTime = 12.5f;
    const uint32 nOffset = 0x1000;
    CFrameStats msg;
    t.BuildFrameStatsMsg(&msg, true, nOffset);
    ASSERT_EQ(msg.events_size(), 3);
    std::vector<std::pair<int, uint32>> expect = {{13, 0x51000 + nOffset}, {14, 0x100}, {18, 0x700}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(msg.events(i).event_id(), expect[i].first);
        EXPECT_EQ(msg.events(i).timestamp(), expect[i].second);
    }
    EXPECT_FALSE(msg.has_frame_size());
    EXPECT_FALSE(msg.has_input_mark());
    EXPECT_FALSE(msg.has_frame_display_delta());
    EXPECT_FLOAT_EQ(msg.ping_time(), 12.5f);

    CFrameStats full;
    t.BuildFrameStatsMsg(&full, false, 0);
    CFrameEventTimes back;
    back.SetFromFrameStatsMsg(full);
    EXPECT_EQ(back.m_nFrameID, 65535);
    EXPECT_EQ(back.m_nFrameSize, 1200u);
    for (int e = 0; e < k_nStreamFrameEventCount; ++e)
        EXPECT_EQ(back.GetEventTime(e), t.GetEventTime(e)) << e;
}

TEST(FrameStatAccumulator, CalculateAndPooledCombine)
{
    CFrameStatAccumulator one, none;
    one.AddSample(7.5f);
    one.Calculate();
    none.Calculate();
    EXPECT_EQ(one.GetCount(), 1);
    EXPECT_FLOAT_EQ(one.GetAverage(), 7.5f);
    EXPECT_FLOAT_EQ(one.GetStdDev(), 0.0f);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_FLOAT_EQ(none.GetAverage(), 0.0f);

    // Pooling two calculated sets must give what the joined sample set gives.
    const std::vector<float> a = {3, 5, 8, 13, 21}, b = {1, 2, 2, 40};
    struct { std::vector<float> left, right; } cases[] = {{a, b}, {b, a}, {a, {}}, {{}, b}, {{4}, {6}}};
    for (auto &c : cases) {
        CFrameStatAccumulator left, right, joined;
        for (float x : c.left) {
            left.AddSample(x);
            joined.AddSample(x);
        }
        for (float x : c.right) {
            right.AddSample(x);
            joined.AddSample(x);
        }
        left.Calculate();
        right.Calculate();
        joined.Calculate();
        left.Combine(right);
        EXPECT_EQ(left.GetCount(), joined.GetCount());
        EXPECT_NEAR(left.GetAverage(), joined.GetAverage(), 1e-4);
        EXPECT_NEAR(left.GetStdDev(), joined.GetStdDev(), 1e-4);
    }
    // Known figures: mean 10, sample deviation sqrt(52) for 3,5,8,13,21.
    CFrameStatAccumulator ref;
    for (float x : a)
        ref.AddSample(x);
    ref.Calculate();
    EXPECT_FLOAT_EQ(ref.GetAverage(), 10.0f);
    EXPECT_NEAR(ref.GetStdDev(), std::sqrt(52.0f), 1e-5);
}

TEST(StreamQualityStats, RateQualityTable)
{
    struct { float m, d, l; EStreamQualityRating e; } cases[] = {
        {0, 0, 0, k_EStreamQualityPoor},      {20, 7.9f, 0.24f, k_EStreamQualityExcellent},
        {20, 8, 0, k_EStreamQualityFair},     {20, 15.9f, 0.99f, k_EStreamQualityFair},
        {20, 16, 0, k_EStreamQualityPoor},    {20, 0, 1, k_EStreamQualityPoor},
        {20, 0, 0.25f, k_EStreamQualityFair}, {NAN, NAN, NAN, k_EStreamQualityExcellent},
    };
    for (auto &c : cases)
        EXPECT_EQ(CStreamQualityStats::RateQuality(c.m, c.d, c.l), c.e) << c.m << " " << c.d << " " << c.l;
}

TEST(StreamQualityStats, FrameCounting)
{
    struct Sample { uint32 nIndex; bool bLost; };
    std::vector<Sample> vecSamples;
    CStreamQualityStats stats;
    stats.SetSampleCallback([](void *p, uint32 nIndex, bool bLost, float) { ((std::vector<Sample> *)p)->push_back({nIndex, bLost}); },
                            &vecSamples);
    // A first id of 5 counts 0..4 as missing.
    stats.AddFrame(5, 0x1000, 0x1000 + 0x41 * 10);
    EXPECT_EQ(stats.GetFramesCounted(), 6u);
    ASSERT_EQ(stats.GetWindowTimes().size(), 1u);
    ASSERT_EQ(vecSamples.size(), 6u);
    EXPECT_TRUE(vecSamples[4].bLost);
    EXPECT_FALSE(vecSamples[5].bLost);
    EXPECT_EQ(vecSamples[5].nIndex, 5u);
    // 10, 12, 11: the late 11 is ignored and stays missing.
    stats.Reset();
    for (uint16 id : {10, 12, 11})
        stats.AddFrame(id, 0, 0x41);
    EXPECT_EQ(stats.GetFramesCounted(), 13u);
    EXPECT_EQ(stats.GetWindowTimes().size(), 2u);
    // 65535 then 0 is no loss; a receive time before the send time counts as 0.
    stats.Reset();
    for (uint16 id = 0; id != 65535; ++id)
        stats.AddFrame(id, 0, 0);
    size_t nWindows = stats.GetWindowSummaries().size();
    uint32 nCounted = stats.GetFramesCounted();
    stats.AddFrame(65535, 100, 50);
    stats.AddFrame(0, 0, 0);
    EXPECT_EQ(stats.GetFramesCounted(), nCounted + 2);
    EXPECT_EQ(stats.GetWindowTimes()[stats.GetWindowTimes().size() - 2], 0u);
    EXPECT_EQ(stats.GetWindowSummaries().size(), nWindows);
}

TEST(StreamQualityStats, WindowsAndFinish)
{
    CStreamQualityStats stats;
    EXPECT_FLOAT_EQ(stats.GetWindowLoss(), 100.0f);
    // 600 frames with three missing: 0.5 % loss; network times 10 ms and 20 ms alternating.
    for (uint16 id = 0; id < 600; ++id) {
        if (id == 100 || id == 200 || id == 300)
            continue;
        stats.AddFrame(id, 0, (id & 1) ? StreamTimeFromMilliseconds(20) : StreamTimeFromMilliseconds(10));
    }
    ASSERT_EQ(stats.GetWindowSummaries().size(), 1u);
    const CStreamQualityStats::WindowSummary_t w = stats.GetWindowSummaries()[0];
    EXPECT_NEAR(w.m_flLossPercent, 0.5f, 1e-4);
    EXPECT_NEAR(w.m_flMeanMS, 15.0f, 0.1f);
    // Ending on the boundary adds no empty last window: the results are the one full window's.
    stats.Finish();
    EXPECT_EQ(stats.GetWindowSummaries().size(), 1u);
    EXPECT_NEAR(stats.GetLoss(), 0.5f, 1e-3);
    EXPECT_NEAR(stats.GetMean(), w.m_flMeanMS, 1e-3);
    EXPECT_NEAR(stats.GetStdDev(), w.m_flStdDevMS, 1e-3);
}
