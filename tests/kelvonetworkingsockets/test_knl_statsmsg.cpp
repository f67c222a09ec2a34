// Link statistics as messages: the rate and lifetime records to their messages and back, the
// tracker's quality message and its record of the peer's, and what a peer's out-of-range
// numbers become.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"
#include "kelvonetworkingsockets/kelvonetworking_statsutils.h"
#include "kelvonetworkingsockets_messages.pb.h"
#include "knl_assertlog.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

LinkStatsInstantaneous Rates()
{
    LinkStatsInstantaneous s;
    s.Clear();
    s.m_flOutPacketsPerSec = 12.34f;
    s.m_flOutBytesPerSec = 1500.9f;
    s.m_flInPacketsPerSec = 0.05f;
    s.m_flInBytesPerSec = 2000.0f;
    return s;
}

std::string RateText(const LinkStatsInstantaneous &s)
{
    CUtlBuffer buf(0, 0, CUtlBuffer::TEXT_BUFFER);
    LinkStatsInstantaneousToText("", s, buf);
    return std::string(static_cast<const char *>(buf.Base()), size_t(buf.TellPut()));
}

TEST(KnlStatsMsg, RatesTravelTruncatedAndComeBackScaled)
{
    LinkStatsInstantaneous s = Rates();
    s.m_nPingMS = 31;
    s.m_flPacketsDroppedPct = 0.0199f;
    s.m_flPacketsWeirdSequenceNumberPct = 0.5f;
    s.m_usecMaxJitter = 2500;
    s.m_nSendRate = 262144;
    s.m_nPendingBytes = 77;
    CMsgKelvoDatagramLinkInstantaneousStats msg;
    LinkStatsInstantaneousToMsg(s, msg);
    EXPECT_EQ(msg.out_packets_per_sec_x10(), 123u);
    EXPECT_EQ(msg.out_bytes_per_sec(), 1500u);
    EXPECT_EQ(msg.in_packets_per_sec_x10(), 0u);
    EXPECT_TRUE(msg.has_in_packets_per_sec_x10());
    EXPECT_EQ(msg.ping_ms(), 31u);
    EXPECT_EQ(msg.packets_dropped_pct(), 1u);
    EXPECT_EQ(msg.packets_weird_sequence_pct(), 50u);
    EXPECT_EQ(msg.peak_jitter_usec(), 2500u);

    LinkStatsInstantaneous back;
    back.Clear();
    back.m_nSendRate = 5;
    back.m_nPendingBytes = 6;
    LinkStatsInstantaneousFromMsg(msg, back);
    EXPECT_FLOAT_EQ(back.m_flOutPacketsPerSec, 12.3f);
    EXPECT_FLOAT_EQ(back.m_flOutBytesPerSec, 1500.0f);
    EXPECT_EQ(back.m_nPingMS, 31);
    EXPECT_FLOAT_EQ(back.m_flPacketsDroppedPct, 0.01f);
    EXPECT_FLOAT_EQ(back.m_flPacketsWeirdSequenceNumberPct, 0.5f);
    EXPECT_EQ(back.m_usecMaxJitter, 2500);
    // Never carried: left as they were.
    EXPECT_EQ(back.m_nSendRate, 5);
    EXPECT_EQ(back.m_nPendingBytes, 6);
}

TEST(KnlStatsMsg, MissingRateValuesStayOutAndReadBackAsNone)
{
    CMsgKelvoDatagramLinkInstantaneousStats msg;
    LinkStatsInstantaneousToMsg(Rates(), msg);
    EXPECT_FALSE(msg.has_ping_ms());
    EXPECT_FALSE(msg.has_packets_dropped_pct());
    EXPECT_FALSE(msg.has_packets_weird_sequence_pct());
    EXPECT_FALSE(msg.has_peak_jitter_usec());
    LinkStatsInstantaneous back;
    back.Clear();
    LinkStatsInstantaneousFromMsg(msg, back);
    EXPECT_EQ(back.m_nPingMS, -1);
    EXPECT_EQ(back.m_usecMaxJitter, -1);
    EXPECT_EQ(back.m_flPacketsDroppedPct, -1.0f);
    EXPECT_EQ(back.m_flPacketsWeirdSequenceNumberPct, -1.0f);
    // Nothing but rates: no Ping line, no Quality line, no bandwidth line, 0 buffered.
    EXPECT_EQ(RateText(back), "Sent:  12.3 pkts/sec   1.5 K/sec\n"
                              "Recv:   0.0 pkts/sec   2.0 K/sec\n"
                              "Bytes buffered: 0\n");
}

TEST(KnlStatsMsg, RatesOutOfRangeSaturate)
{
    LinkStatsInstantaneous s = Rates();
    s.m_flOutPacketsPerSec = 1e30f;
    s.m_flOutBytesPerSec = std::nanf("");
    s.m_flInBytesPerSec = -3.0f;
    CMsgKelvoDatagramLinkInstantaneousStats msg;
    LinkStatsInstantaneousToMsg(s, msg);
    EXPECT_EQ(msg.out_packets_per_sec_x10(), UINT32_MAX);
    EXPECT_EQ(msg.out_bytes_per_sec(), 0u);
    EXPECT_EQ(msg.in_bytes_per_sec(), 0u);
    // A peer's ping and jitter above INT32_MAX stay positive.
    msg.set_ping_ms(UINT32_MAX);
    msg.set_peak_jitter_usec(0x80000000u);
    LinkStatsInstantaneous back;
    back.Clear();
    LinkStatsInstantaneousFromMsg(msg, back);
    EXPECT_EQ(back.m_nPingMS, INT32_MAX);
    EXPECT_EQ(back.m_usecMaxJitter, INT32_MAX);
}

LinkStatsLifetime Lifetime()
{
    LinkStatsLifetime s;
    s.Clear();
    s.m_nConnectedSeconds = 61;
    s.m_nPacketsSent = 10;
    s.m_nBytesSent = 1535;
    s.m_nPacketsRecv = 11;
    s.m_nBytesRecv = 1536;
    s.m_nPktsRecvSequenced = 9;
    s.m_nPktsRecvDropped = 1;
    s.m_nPktsRecvOutOfOrder = 2;
    s.m_nPktsRecvOutOfOrderCorrected = 3;
    s.m_nPktsRecvDuplicate = 4;
    s.m_nPktsRecvLurch = 5;
    s.m_nPingHistogram[0] = 7;
    s.m_nPingHistogram[8] = 8;
    s.m_nQualityHistogram[0] = 9;
    s.m_nQualityHistogram[8] = 10;
    s.m_nJitterHistogram[0] = 11;
    s.m_nJitterHistogram[5] = 12;
    s.m_nPingNtile50th = 0;
    s.m_nQualityNtile2nd = 97;
    return s;
}

TEST(KnlStatsMsg, LifetimeRoundTrip)
{
    CMsgKelvoDatagramLinkLifetimeStats msg;
    LinkStatsLifetimeToMsg(Lifetime(), msg);
    EXPECT_EQ(msg.connected_seconds(), 61u);
    EXPECT_EQ(msg.kb_sent(), 1u);
    EXPECT_EQ(msg.kb_recv(), 2u);
    EXPECT_EQ(msg.packets_recv_out_of_order_corrected(), 3u);
    // Empty buckets and missing n-tiles stay out; a 0 n-tile is a value.
    EXPECT_TRUE(msg.has_ping_histogram_25());
    EXPECT_FALSE(msg.has_ping_histogram_50());
    EXPECT_EQ(msg.ping_histogram_max(), 8u);
    EXPECT_EQ(msg.quality_histogram_dead(), 10u);
    EXPECT_EQ(msg.jitter_histogram_20(), 12u);
    EXPECT_TRUE(msg.has_ping_ntile_50th());
    EXPECT_FALSE(msg.has_ping_ntile_5th());
    EXPECT_EQ(msg.quality_ntile_2nd(), 97u);
    EXPECT_FALSE(msg.has_multipath_send_enabled());
    EXPECT_EQ(msg.multipath_packets_recv_sequenced_size(), 0);

    LinkStatsLifetime back;
    back.Clear();
    LinkStatsLifetimeFromMsg(msg, back);
    EXPECT_EQ(back.m_nBytesSent, 1024);
    EXPECT_EQ(back.m_nBytesRecv, 2048);
    EXPECT_EQ(back.m_nConnectedSeconds, 61);
    EXPECT_EQ(back.m_nPktsRecvLurch, 5);
    EXPECT_EQ(back.m_nPingHistogram[8], 8);
    EXPECT_EQ(back.m_nPingNtile50th, 0);
    EXPECT_EQ(back.m_nPingNtile5th, -1);
    // Everything else: the record gives the same message again.
    CMsgKelvoDatagramLinkLifetimeStats msgAgain;
    LinkStatsLifetimeToMsg(back, msgAgain);
    EXPECT_EQ(msgAgain.SerializeAsString(), msg.SerializeAsString());
}

TEST(KnlStatsMsg, LifetimeMultipathForms)
{
    struct Row
    {
        bool m_bEnabled;
        int64 m_nPath1;
        bool m_bFlag;
        int m_nEntries;
    };
    const Row rows[] = {{true, 0, true, 2}, {false, 3, false, 2}, {false, 0, false, 0}};
    for (const Row &r : rows) {
        LinkStatsLifetime s = Lifetime();
        s.m_bMultipathSendEnabled = r.m_bEnabled;
        s.m_nMultipathRecvSequenced[0] = 6;
        s.m_nMultipathRecvSequenced[1] = r.m_nPath1;
        s.m_nMultipathRecvLater[1] = 2;
        CMsgKelvoDatagramLinkLifetimeStats msg;
        LinkStatsLifetimeToMsg(s, msg);
        EXPECT_EQ(msg.has_multipath_send_enabled(), r.m_bFlag);
        ASSERT_EQ(msg.multipath_packets_recv_sequenced_size(), r.m_nEntries);
        ASSERT_EQ(msg.multipath_packets_recv_later_size(), r.m_nEntries);
        if (r.m_nEntries) {
            EXPECT_EQ(msg.multipath_packets_recv_sequenced(1), uint64(r.m_nPath1));
            EXPECT_EQ(msg.multipath_packets_recv_later(1), 2u);
        }
    }
    // A list with one entry: path 1 reads as 0.
    CMsgKelvoDatagramLinkLifetimeStats msg;
    msg.add_multipath_packets_recv_sequenced(5);
    msg.set_multipath_send_enabled(7);
    LinkStatsLifetime back;
    back.Clear();
    LinkStatsLifetimeFromMsg(msg, back);
    EXPECT_TRUE(back.m_bMultipathSendEnabled);
    EXPECT_EQ(back.m_nMultipathRecvSequenced[0], 5);
    EXPECT_EQ(back.m_nMultipathRecvSequenced[1], 0);
    EXPECT_EQ(back.m_nMultipathRecvLater[0], 0);
}

TEST(KnlStatsMsg, EmptyLifetimeMessageReadsAsNone)
{
    LinkStatsLifetime back;
    back.Clear();
    back.m_nPacketsSent = 99;
    LinkStatsLifetimeFromMsg(CMsgKelvoDatagramLinkLifetimeStats(), back);
    EXPECT_EQ(back.m_nConnectedSeconds, -1);
    EXPECT_EQ(back.m_nPacketsSent, 0);
    EXPECT_EQ(back.m_nPingNtile98th, -1);
    EXPECT_EQ(back.m_nQualityNtile50th, -1);
}

// The peer's uint32 counts into our int32 buckets: clamped on receipt, summed in 64 bits.
TEST(KnlStatsMsg, PeerCountsClampedNotWrapped)
{
    CMsgKelvoDatagramLinkLifetimeStats msg;
    msg.set_ping_histogram_25(UINT32_MAX);
    msg.set_ping_histogram_max(0x80000000u);
    msg.set_quality_histogram_100(UINT32_MAX);
    msg.set_quality_histogram_dead(UINT32_MAX);
    msg.set_jitter_histogram_negligible(UINT32_MAX);
    msg.set_ping_ntile_50th(70000);
    msg.set_connected_seconds(UINT32_MAX);
    msg.set_packets_sent(UINT64_MAX);
    msg.set_kb_sent(UINT64_MAX / 2);
    msg.set_kb_recv(uint64(INT64_MAX / 1024));
    LinkStatsLifetime s;
    s.Clear();
    LinkStatsLifetimeFromMsg(msg, s);
    EXPECT_EQ(s.m_nPingHistogram[0], INT32_MAX);
    EXPECT_EQ(s.m_nPingHistogram[8], INT32_MAX);
    EXPECT_EQ(s.m_nQualityHistogram[8], INT32_MAX);
    EXPECT_EQ(s.m_nJitterHistogram[0], INT32_MAX);
    EXPECT_EQ(s.m_nPingNtile50th, INT16_MAX);
    EXPECT_EQ(s.m_nConnectedSeconds, INT32_MAX);
    EXPECT_EQ(s.m_nPacketsSent, INT64_MAX);
    EXPECT_EQ(s.m_nBytesSent, INT64_MAX);
    EXPECT_EQ(s.m_nBytesRecv, (INT64_MAX / 1024) * 1024);

    CUtlBuffer buf(0, 0, CUtlBuffer::TEXT_BUFFER);
    LinkStatsLifetimeToText("", s, buf);
    const std::string strText(static_cast<const char *>(buf.Base()), size_t(buf.TellPut()));
    EXPECT_NE(strText.find("Ping histogram: (4294967294 total samples)\n"), std::string::npos) << strText;
    EXPECT_NE(strText.find("Connection quality histogram: (4294967294 measurement intervals)\n"), std::string::npos);
    EXPECT_NE(strText.find("Latency variance histogram: (2147483647 total measurements)\n"), std::string::npos);
    EXPECT_NE(strText.find("  50.0%"), std::string::npos);
}

class KnlStatsTracker : public ::testing::Test
{
protected:
    static constexpr int64 k_usecNow = 50 * 1000000LL;
    void SetUp() override
    {
        m_tracker.Init(k_usecNow);
        m_tracker.SetActivityLevel(ELinkActivityLevel::Active, k_usecNow);
    }
    LinkStatsTracker<LinkStatsTrackerEndToEnd> m_tracker;
};

TEST_F(KnlStatsTracker, QualityMessageCarriesWhatTheNeedBitsAsk)
{
    m_tracker.CountSentSequencedPacket(1535, k_usecNow);
    m_tracker.RecordPing(40, k_usecNow);
    const struct
    {
        int m_nNeed;
        bool m_bInstantaneous, m_bLifetime;
    } rows[] = {{0, false, false},
                {k_nSendStats_Instantaneous_Due, true, false},
                {k_nSendStats_Instantaneous_Ready, true, false},
                {k_nSendStats_Lifetime_Due, false, true},
                {k_nSendStats_Lifetime_Ready | k_nSendStats_Instantaneous_Ready, true, true}};
    for (const auto &r : rows) {
        CMsgKelvoDatagramConnectionQuality msg;
        m_tracker.PopulateStatsMessage(r.m_nNeed, msg, k_usecNow);
        EXPECT_EQ(msg.has_instantaneous(), r.m_bInstantaneous) << r.m_nNeed;
        EXPECT_EQ(msg.has_lifetime(), r.m_bLifetime) << r.m_nNeed;
        if (r.m_bInstantaneous) {
            EXPECT_EQ(msg.instantaneous().ping_ms(), 40u);
        }
        if (r.m_bLifetime) {
            EXPECT_EQ(msg.lifetime().packets_sent(), 1u);
            EXPECT_EQ(msg.lifetime().kb_sent(), 1u);
            EXPECT_EQ(msg.lifetime().ping_histogram_50(), 1u);
        }
    }
    // Statistics in flight: reported, and the message is still filled.
    knltest::CAssertLog asserts;
    m_tracker.m_pktNumInFlight = 3;
    CMsgKelvoDatagramConnectionQuality msg;
    m_tracker.PopulateStatsMessage(k_nSendStats_Lifetime_Due, msg, k_usecNow);
    EXPECT_TRUE(asserts.BSaw("m_pktNumInFlight == 0"));
    EXPECT_TRUE(msg.has_lifetime());
}

TEST_F(KnlStatsTracker, PeerReportBecomesTheRemoteFiguresWithTheirAge)
{
    LinkStats stats;
    stats.Clear();
    m_tracker.GetLinkStats(stats, k_usecNow);
    EXPECT_EQ(stats.m_flAgeLatestRemote, -1.0f);
    EXPECT_EQ(stats.m_flAgeLifetimeRemote, -1.0f);

    CMsgKelvoDatagramConnectionQuality msg;
    msg.mutable_instantaneous()->set_out_packets_per_sec_x10(123);
    m_tracker.RecordPeerStats(msg, k_usecNow);
    msg.Clear();
    msg.mutable_lifetime()->set_kb_recv(2);
    m_tracker.RecordPeerStats(msg, k_usecNow + 1000000);
    m_tracker.GetLinkStats(stats, k_usecNow + 2500000);
    EXPECT_FLOAT_EQ(stats.m_flAgeLatestRemote, 2.5f);
    EXPECT_FLOAT_EQ(stats.m_flAgeLifetimeRemote, 1.5f);
    EXPECT_FLOAT_EQ(stats.m_latestRemote.m_flOutPacketsPerSec, 12.3f);
    EXPECT_EQ(stats.m_lifetimeRemote.m_nBytesRecv, 2048);
    // The peer sent no ping and no jitter: its rate text has no Ping line and ends with 0
    // bytes buffered, since the send rate and the pending bytes never travel.
    const std::string strText = RateText(stats.m_latestRemote);
    EXPECT_EQ(strText.find("Ping:"), std::string::npos);
    EXPECT_EQ(strText.find("bandwidth"), std::string::npos);
    const std::string strEnd = "Bytes buffered: 0\n";
    ASSERT_GE(strText.size(), strEnd.size());
    EXPECT_EQ(strText.substr(strText.size() - strEnd.size()), strEnd);
}

} // namespace
