// The message protocol's sender against what its peer can take, on the in-memory link and the
// test's clock: bulk reliable data at 100 MiB/s never overruns the receiver's buffer and costs
// few retransmissions; a 16-bit ack number lagging more than half its range behind the next
// packet is still applied; acknowledged statistics count as reported; ack round trips reach the
// ping histogram; statistics in a packet the system refused are due again; messages the receive
// queue refused arrive once the application reads again.
#include <gtest/gtest.h>

#include "knl_snp_fixture.h"

using namespace knltest;

namespace {

constexpr int k_nRate = 100 * 1024 * 1024;

class KnlSnpFlow : public KnlSnpFixture
{
protected:
    // Every message B received, checked against what was sent: count of those that arrived in
    // order and intact.
    int TakeInOrder(const std::vector<std::string> &vecSent, int *pnNext)
    {
        int nBad = 0;
        for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
            const std::string s(static_cast<const char *>(p->m_pPayload), size_t(p->m_cbSize));
            nBad += *pnNext >= int(vecSent.size()) || s != vecSent[size_t(*pnNext)];
            ++*pnNext;
            p->Release();
        }
        return nBad;
    }
};

struct FlowRow
{
    const char *pszName;
    int nMessages, cbMessage;
    LinkImpairment imp;
    double flMaxWireRatio;
};

class KnlSnpFlowBulk : public KnlSnpFlow, public ::testing::WithParamInterface<FlowRow>
{
};

// A queues everything at once (its send buffer holds it all); B keeps the default 1 MiB
// receive buffer. The peer's buffer bounds what A has in flight: B never refuses a segment for
// want of room, and A's bytes on the link stay near the payload.
TEST_P(KnlSnpFlowBulk, ReceiverBufferNeverOverrun)
{
    const FlowRow &row = GetParam();
    JoinLink(row.imp, 77);
    m_pA->m_connectionConfig.SendRateMin.Set(k_nRate);
    m_pA->m_connectionConfig.SendRateMax.Set(k_nRate);
    m_pA->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);
    std::vector<std::string> vecSent;
    for (int i = 0; i < row.nMessages; ++i) {
        std::string s(size_t(row.cbMessage), char('a' + i % 26));
        std::memcpy(&s[0], &i, sizeof(i));
        ASSERT_GT(Send(m_pA, s.data(), int(s.size()), k_nKelvoNetworkingSend_Reliable), 0);
        vecSent.push_back(std::move(s));
    }
    int nNext = 0, nBad = 0;
    const int64 usecEnd = m_usecNow + 120 * 1000000LL;
    while (nNext < row.nMessages && m_usecNow < usecEnd) {
        RunUntil(m_usecNow + 10000);
        nBad += TakeInOrder(vecSent, &nNext);
    }
    EXPECT_EQ(nNext, row.nMessages) << row.pszName;
    EXPECT_EQ(nBad, 0) << row.pszName;
    EXPECT_EQ(SnpCountLog("bytes reliable data buffered"), 0) << row.pszName;
    EXPECT_EQ(m_pA->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    const double flRatio = double(m_link.m_cbOnLink[0]) / (double(row.nMessages) * row.cbMessage);
    EXPECT_LT(flRatio, row.flMaxWireRatio) << row.pszName;
    EXPECT_EQ(SnpCountAsserts(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, KnlSnpFlowBulk,
    ::testing::Values(FlowRow{"delay10", 1000, 16384, LinkImpairment{0, 0, 0, 10000, 0}, 1.5},
                      FlowRow{"delay50_512k", 12, 524288, LinkImpairment{0, 0, 0, 50000, 0}, 1.5},
                      FlowRow{"delay50_loss5", 600, 16384, LinkImpairment{0.05, 0, 0, 50000, 0}, 2.5},
                      FlowRow{"together", 400, 16384, LinkImpairment{0.05, 0.01, 0.05, 50000, 10000}, 2.5}),
    [](const auto &info) { return std::string(info.param.pszName); });

// While nothing is acknowledged the sender's rate halves with every ack time-out, down to
// SendRateMin (1 MiB/s here, a hundredth of the rate); the first ack gives the full rate back.
TEST_F(KnlSnpFlow, RateBacksOffWhileAcksStop)
{
    JoinLink(LinkImpairment{1.0, 0, 0, 1000, 0}); // everything lost
    m_pA->m_connectionConfig.SendRateMin.Set(k_nRate / 100);
    m_pA->m_connectionConfig.SendRateMax.Set(k_nRate);
    m_pA->m_senderState.m_nSendRateBytesPerSec = k_nRate;
    ASSERT_EQ(m_pA->SNP_ApplySendRateLimits(), k_nRate);
    const std::string s(16384, 'x');
    ASSERT_GT(Send(m_pA, s.data(), int(s.size()), k_nKelvoNetworkingSend_Reliable), 0);
    RunUntil(m_usecNow + 1000);
    const int64 usecTimeout = m_pA->SNP_AckTimeoutUsec();
    EXPECT_EQ(m_pA->SNP_AckStallRateScale(m_usecNow), 1.0f);
    EXPECT_EQ(m_pA->SNP_AckStallRateScale(m_pA->m_senderState.m_usecReliableAckWaitStart + 3 * usecTimeout), 0.125f);
    EXPECT_FLOAT_EQ(m_pA->SNP_PacingRate(m_pA->m_senderState.m_usecReliableAckWaitStart + 30 * usecTimeout),
              float(k_nRate / 100));
    // A heard ack ends the stall.
    const int64 nPkt = m_pA->m_senderState.m_mapInFlightPacketsByPktNum.rbegin()->first;
    ASSERT_TRUE(Decode(m_pA, 1, {0x98, uint8(nPkt), uint8(nPkt >> 8), 0xFF, 0xFF}));
    EXPECT_EQ(m_pA->SNP_AckStallRateScale(m_usecNow + 3 * usecTimeout), 1.0f);
}

// The peer's ack frame names its oldest gaps when it has many, so its latest number can lag
// the next packet number by more than half of 2^16: the number is the one below the next.
TEST_F(KnlSnpFlow, AckLaggingMoreThanHalfTheRangeIsApplied)
{
    const std::string s(100, 'r');
    ASSERT_GT(Send(m_pB, s.data(), int(s.size()), k_nKelvoNetworkingSend_Reliable), 0);
    ASSERT_TRUE(Transport(m_pB).SendDataPacket(m_usecNow));
    const int64 nPkt = m_pB->SNP_StatsNextSendPktNum() - 1;
    ASSERT_GT(m_pB->m_senderState.m_cbSentUnackedReliable, 0);
    m_pB->m_statsEndToEnd.m_nNextSendSequenceNumber += 40000; // sent since, none acked yet
    ASSERT_TRUE(Decode(m_pB, 1, {0x98, uint8(nPkt), uint8(nPkt >> 8), 0xFF, 0xFF}));
    EXPECT_EQ(m_pB->m_senderState.m_cbSentUnackedReliable, 0);
    EXPECT_EQ(m_pB->m_senderState.m_mapInFlightPacketsByPktNum.count(nPkt), 0u);
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_Connected);
}

// When only the oldest blocks fit, the frame's latest number lags the newest packet received;
// 16384 behind or more it takes the 32-bit form (when the frame has room for it), so that a
// sender widening to the nearest value finds it.
TEST_F(KnlSnpFlow, LaggingAckLatestTakesThirtyTwoBits)
{
    auto receive = [&](int64 nFirst, int64 nEnd) {
        for (int64 n = nFirst; n < nEnd; ++n)
            m_pB->SNP_RecordReceivedPktNum(n, m_usecNow, false);
    };
    receive(1, 6);
    receive(10, 21);
    receive(30000, 30011);
    m_pB->m_statsEndToEnd.m_nMaxRecvPktNum = 30010;
    m_pB->m_statsEndToEnd.m_usecTimeLastRecvSeq = m_usecNow;
    m_usecNow += 10000; // every nack due
    struct Row
    {
        int cbRoom;
        uint8 lead;
        int64 nLatest;
    } rows[] = {{20, 0x9A, 30010}, {9, 0x91, 20}, {8, 0x99, 20}};
    for (const Row &r : rows) {
        SNPSerializeHelper helper;
        helper.m_cbMaxPlaintextPayload = r.cbRoom;
        m_pB->SNP_CollectAckBlocks(helper, m_usecNow);
        const uint8 *p = m_pB->SNP_WriteAckFrame(helper, helper.m_payload, helper.m_payload + r.cbRoom, m_usecNow);
        ASSERT_TRUE(p) << r.cbRoom;
        const uint8 *f = helper.m_payload;
        EXPECT_EQ(f[0], r.lead) << r.cbRoom;
        const int cbLatest = (f[0] & 0x08) ? 2 : 4;
        int64 nLatest = 0;
        for (int i = cbLatest - 1; i >= 0; --i)
            nLatest = (nLatest << 8) | f[1 + i];
        EXPECT_EQ(nLatest, r.nLatest & ((int64(1) << (8 * cbLatest)) - 1)) << r.cbRoom;
        EXPECT_LE(p - f, r.cbRoom);
    }
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// The sender holds no more than our buffer in flight, so a held ack holds its data back: from
// the 16th packet with reliable data since our last ack frame, the ack is due at once.
TEST_F(KnlSnpFlow, ManyReliablePacketsAreAckedPromptly)
{
    SSNPReceiverState &r = m_pB->m_receiverState;
    for (int64 n = 1; n <= 15; ++n)
        m_pB->SNP_RecordReceivedPktNum(n, m_usecNow, true);
    EXPECT_EQ(r.TimeWhenFlushAcks(), m_usecNow + 50000) << "a few wait for the ack delay";
    m_pB->SNP_RecordReceivedPktNum(16, m_usecNow, true);
    EXPECT_EQ(r.TimeWhenFlushAcks(), m_usecNow);
    // An ack frame starts the count again.
    SNPSerializeHelper helper;
    helper.m_cbMaxPlaintextPayload = 100;
    m_pB->SNP_CollectAckBlocks(helper, m_usecNow);
    ASSERT_TRUE(m_pB->SNP_WriteAckFrame(helper, helper.m_payload, helper.m_payload + 100, m_usecNow));
    m_usecNow += 1000;
    m_pB->SNP_RecordReceivedPktNum(17, m_usecNow, true);
    EXPECT_EQ(r.TimeWhenFlushAcks(), m_usecNow + 50000);
}

// The packet carrying our statistics is acknowledged, by the frame's implicit range or by an
// explicit block: the report time becomes the ack's time, so nothing more is due for 20 s.
TEST_F(KnlSnpFlow, AckedStatisticsCountAsReported)
{
    struct Row
    {
        const char *pszName;
        bool bBlock;
    } rows[] = {{"implicit range", false}, {"explicit block", true}};
    for (const Row &r : rows) {
        auto &t = m_pB->m_statsEndToEnd;
        t.SetActivityLevel(ELinkActivityLevel::Active, m_usecNow);
        m_usecNow += 25 * 1000000LL;
        ASSERT_TRUE(Transport(m_pB).SendDataPacket(m_usecNow));
        t.MarkStatsInFlight(true, false, m_usecNow, true);
        const int64 nPkt = t.m_pktNumInFlight;
        ASSERT_GT(nPkt, 0);
        m_usecNow += 20000;
        static int64 s_nPeerPkt = 1;
        std::vector<uint8> ack = {uint8(r.bBlock ? 0x99 : 0x98), uint8(nPkt), uint8(nPkt >> 8), 0xFF, 0xFF};
        if (r.bBlock)
            ack.push_back(0x10); // one acked, none nacked
        ASSERT_TRUE(Decode(m_pB, s_nPeerPkt++, ack)) << r.pszName;
        EXPECT_EQ(t.m_pktNumInFlight, 0) << r.pszName;
        EXPECT_EQ(t.m_usecLastInstantaneousReport, m_usecNow) << r.pszName;
        // Plenty of traffic later, but under 20 s since the report: nothing to send.
        t.m_sent.m_packets.m_nCurrentInterval += 100;
        EXPECT_EQ(t.GetStatsSendNeed(m_usecNow + 19 * 1000000LL), 0) << r.pszName;
    }
}

// Statistics put into packets that never left (the system took none of the think's datagrams)
// are due again at once: no ack or nack comes for a number that was not sent, and waiting for
// one would stop the reports for the rest of the connection.
TEST_F(KnlSnpFlow, StatisticsInARefusedPacketAreDueAgain)
{
    auto &t = m_pB->m_statsEndToEnd;
    t.SetActivityLevel(ELinkActivityLevel::Active, m_usecNow);
    m_usecNow += 25 * 1000000LL;
    t.m_sent.m_packets.m_nCurrentInterval += 100; // traffic since the last report
    ASSERT_NE(t.GetStatsSendNeed(m_usecNow), 0);
    CLinkTransport &tr = Transport(m_pB);
    tr.m_bCarryStats = true;
    tr.m_nBatchTake = 0;
    const std::string s(100, 's');
    ASSERT_GT(Send(m_pB, s.data(), int(s.size()), k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle), 0);
    m_pB->SNP_ThinkSendState(m_usecNow);
    ASSERT_GE(tr.m_nFlushes, 1);
    EXPECT_EQ(t.m_pktNumInFlight, 0);
    EXPECT_NE(t.GetStatsSendNeed(m_usecNow), 0);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// An ack with a known delay, through the receive step: the sample lands in the ping histogram
// and the percentiles, not only in the smoothed ping.
TEST_F(KnlSnpFlow, AckRoundTripFillsThePingHistogram)
{
    auto &t = m_pB->m_statsEndToEnd;
    ASSERT_TRUE(Transport(m_pB).SendDataPacket(m_usecNow));
    const int64 nPkt = m_pB->SNP_StatsNextSendPktNum() - 1;
    m_usecNow += 90000;
    const uint16 nDelay = 10000 / 32; // the peer held the ack 10 ms: 80 ms round trip
    ASSERT_TRUE(Decode(m_pB, 1, {0x98, uint8(nPkt), uint8(nPkt >> 8), uint8(nDelay), uint8(nDelay >> 8)}));
    EXPECT_EQ(t.m_ping.m_nSmoothedPing, 80);
    EXPECT_EQ(t.m_nPingHistogram[3], 1); // 76 to 100 ms
    EXPECT_EQ(t.m_percentilesPing.m_nSamples, 1);
}

// A receiver whose application stops reading. A lost packet holds the stream back, the messages
// after it arrive whole behind the hole and are acknowledged; its retransmission fills the hole
// and the receive queue, at its count or byte limit, refuses a message there. The packet that
// brought the refusal is not acknowledged, but its range comes again below the read position and
// is: the sender has nothing left to send or to have acknowledged, so no packet comes to deliver
// the refused messages. Once the application reads, the receiver's think delivers them.
struct RefusedRow
{
    const char *pszName;
    int nRecvBufferMessages; // 0: the default
    int cbFirst;             // delivered before the loss, never read: the queue's fill
    int nMessages, cbMessage;
};

class KnlSnpFlowRegressions : public KnlSnpFlow, public ::testing::WithParamInterface<RefusedRow>
{
};

TEST_P(KnlSnpFlowRegressions, MessagesTheReceiveQueueRefusedArriveOnceItHasRoom)
{
    const RefusedRow &row = GetParam();
    JoinLink(LinkImpairment{0, 0, 0, 10000, 0});
    m_pA->m_connectionConfig.SendRateMin.Set(k_nRate);
    m_pA->m_connectionConfig.SendRateMax.Set(k_nRate);
    m_pA->m_connectionConfig.SendBufferSize.Set(16 * 1024 * 1024);
    if (row.nRecvBufferMessages > 0)
        m_pB->m_connectionConfig.RecvBufferMessages.Set(row.nRecvBufferMessages);
    std::vector<std::string> vecSent;
    auto send = [&](int cb) {
        std::string s(size_t(cb), char('a' + vecSent.size() % 26));
        std::memcpy(&s[0], &cb, sizeof(cb));
        ASSERT_GT(Send(m_pA, s.data(), cb, k_nKelvoNetworkingSend_Reliable), 0);
        vecSent.push_back(std::move(s));
    };
    send(row.cbFirst);
    RunUntil(m_usecNow + 500000);
    ASSERT_EQ(m_pA->m_senderState.m_cbSentUnackedReliable, 0);
    // The first packet of the messages after it is lost.
    m_link.m_setLose.insert({0, m_pA->SNP_StatsNextSendPktNum()});
    for (int i = 0; i < row.nMessages; ++i)
        send(row.cbMessage);
    RunUntil(m_usecNow + 3000000);
    // Where the stall began: everything acknowledged, not everything in the receive queue.
    const SSNPSenderState &s = m_pA->m_senderState;
    EXPECT_EQ(s.m_cbPendingReliable + s.m_cbSentUnackedReliable, 0) << row.pszName;
    EXPECT_GT(m_pB->m_receiverState.m_vecLanes[0].m_cbRefusedMessage, 0) << row.pszName;
    int nNext = 0, nBad = TakeInOrder(vecSent, &nNext);
    EXPECT_LT(nNext, int(vecSent.size())) << row.pszName;
    const int64 usecEnd = m_usecNow + 2000000;
    while (nNext < int(vecSent.size()) && m_usecNow < usecEnd) {
        RunUntil(m_usecNow + 10000);
        nBad += TakeInOrder(vecSent, &nNext);
    }
    EXPECT_EQ(nNext, int(vecSent.size())) << row.pszName;
    EXPECT_EQ(nBad, 0) << row.pszName;
    EXPECT_EQ(m_pB->m_receiverState.m_vecLanes[0].m_cbRefusedMessage, 0) << row.pszName;
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, KnlSnpFlowRegressions,
    ::testing::Values(RefusedRow{"messages", 3, 1000, 4, 8000}, RefusedRow{"bytes", 0, 100000, 5, 200000}),
    [](const auto &info) { return std::string(info.param.pszName); });

} // namespace
