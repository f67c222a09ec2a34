// The message protocol's payload format: LEB128 varints and nearest-value widening, one
// hand-built payload per row of the decoder's failure table with its exact close text, and the
// decoder's edge cases (size forms, implicit numbering, lane select, widening across 2^24,
// unreliable offset limits, ack refusal, stop_waiting order, ping samples, segment budget).
#include <gtest/gtest.h>

#include "knl_snp_fixture.h"

using namespace knltest;

namespace {

TEST(KnlVarint, RoundTripsSizesAndBounds)
{
    for (uint64 v : {0ull, 1ull, 127ull, 128ull, 16383ull, 16384ull, 0xFFFFFFFFull, ~0ull}) {
        uint8 buf[10];
        uint8 *pEnd = WriteVarint(buf, buf + sizeof(buf), v);
        ASSERT_NE(pEnd, nullptr);
        EXPECT_EQ(pEnd - buf, VarintSize(v)) << v;
        uint64 out = 0;
        EXPECT_EQ(ReadVarint(buf, pEnd, 10, &out), pEnd);
        EXPECT_EQ(out, v);
        // One byte short of its end, and a byte limit below its length, both fail.
        EXPECT_EQ(ReadVarint(buf, pEnd - 1, 10, &out), nullptr);
        if (VarintSize(v) > 1) {
            EXPECT_EQ(ReadVarint(buf, pEnd, VarintSize(v) - 1, &out), nullptr);
        }
    }
    uint8 small[1];
    EXPECT_EQ(WriteVarint(small, small + 1, 128), nullptr);
}

TEST(KnlVarint, WidenNearest)
{
    struct Row
    {
        int64 nRef;
        uint64 nBits;
        int nWidth;
        int64 nExpect;
    } rows[] = {
        {0x10000, 0xFFFF, 16, 0xFFFF}, {0, 0, 16, 0},          {1, 0xFFFF, 16, -1},
        {0x12345, 0x2340, 16, 0x12340}, {0x1FFF0, 0x0005, 16, 0x20005},
        {int64(0x1FFFFFFF0), 0x10, 32, int64(0x200000010)},    {5, 7, 32, 7},
    };
    for (const Row &r : rows)
        EXPECT_EQ(WidenNearest(r.nRef, r.nBits, r.nWidth), r.nExpect) << std::hex << r.nRef << " " << r.nBits;
}

// One failure-table row: the payload decoded as packet 5 by a fresh connection, and the text
// the connection closes with.
struct FailureRow
{
    const char *m_pszName;
    std::vector<uint8> m_payload;
    const char *m_pszText;
};

void PrintTo(const FailureRow &row, std::ostream *os) { *os << row.m_pszName; }

class KnlSnpDecodeFailure : public KnlSnpFixture, public ::testing::WithParamInterface<FailureRow>
{
};

TEST_P(KnlSnpDecodeFailure, ClosesWithItsText)
{
    const FailureRow &row = GetParam();
    EXPECT_FALSE(Decode(m_pB, 5, row.m_payload));
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
    EXPECT_EQ(m_pB->m_eCloseReason, 5002);
    EXPECT_STREQ(m_pB->m_szCloseDebug, row.m_pszText);
}

const FailureRow k_rowsFailure[] = {
    {"overrun_msgnum", {0x10, 0x01}, "SNP decode overrun, 4 bytes for unreliable msgnum"},
    {"overrun_data", {0x10, 1, 0, 0, 0, 0x05}, "SNP decode overrun 5 bytes for unreliable segment data."},
    {"overrun_size_byte", {0x10, 1, 0, 0, 0}, "SNP decode overrun, 1 bytes for unreliable size lower bits"},
    {"overrun_reliable_data", {0x50, 1, 0, 0, 0, 0, 0, 0x09, 1}, "SNP decode overrun 9 bytes for reliable segment data."},
    {"overrun_first_streampos", {0x48, 1, 0}, "SNP decode overrun, 4 bytes for first reliable streampos"},
    {"overrun_streampos_offset", {0x40, 1, 0, 0, 1, 0x01, 0x50, 0x01}, "SNP decode overrun, 2 bytes for reliable streampos offset"},
    {"overrun_stop_waiting", {0x83, 1, 2}, "SNP decode overrun, 8 bytes for stop_waiting offset"},
    {"overrun_ack_latest", {0x90, 0}, "SNP decode overrun, 4 bytes for ack latest pktnum"},
    {"overrun_ack_delay", {0x98, 0, 0}, "SNP decode overrun, 2 bytes for ack delay"},
    {"overrun_ack_blocks", {0x9F, 0, 0, 0xFF, 0xFF}, "SNP decode overrun, 1 bytes for ack num blocks"},
    {"overrun_ack_block_header", {0x99, 0, 0, 0xFF, 0xFF}, "SNP decode overrun, 1 bytes for ack block header"},
    {"varint_msgnum_offset", {0x30, 1, 0, 0, 0, 0, 0x10, 0x80, 0x80}, "SNP data chunk decode overflow, varint for unreliable msgnum offset"},
    {"varint_data_offset", {0x18, 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80}, "SNP data chunk decode overflow, varint for unreliable data offset"},
    {"offset_2_to_32", {0x18, 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x10, 0x00}, "SNP data chunk decode overflow, varint for unreliable data offset"},
    {"varint_lane", {0x8F, 0x80, 0x80, 0x80, 0x80, 0x80}, "SNP data chunk decode overflow, varint for lane"},
    {"varint_ack_count", {0x99, 0, 0, 0xFF, 0xFF, 0x80, 0x80}, "SNP data chunk decode overflow, varint for ack count upper bits"},
    {"varint_nack_count", {0x99, 0, 0, 0xFF, 0xFF, 0x08}, "SNP data chunk decode overflow, varint for nack count upper bits"},
    {"lead_60", {0x60}, "Invalid SNP frame lead byte 0x60"},
    {"lead_84", {0x84}, "Invalid SNP frame lead byte 0x84"},
    {"lead_A0", {0xA0}, "Invalid SNP frame lead byte 0xa0"},
    // After a message, where a lead with the low bits of a small whole one is read on a short road.
    {"lead_60_after_message", {0x30, 1, 0, 0, 0, 1, 'a', 0x60, 1, 'b'}, "Invalid SNP frame lead byte 0x60"},
    {"lead_A0_after_message", {0x30, 1, 0, 0, 0, 1, 'a', 0xA0, 1, 'b'}, "Invalid SNP frame lead byte 0xa0"},
    {"lead_E0_after_message", {0x30, 1, 0, 0, 0, 1, 'a', 0x20, 1, 'b', 0xE0, 1, 'c'}, "Invalid SNP frame lead byte 0xe0"},
    {"size_form_5", {0x15, 1, 0, 0, 0}, "Invalid SNP frame lead byte 0x15. (size bits)"},
    {"size_form_6", {0x46, 1, 0, 0}, "Invalid SNP frame lead byte 0x46. (size bits)"},
    {"msgnum_underflow", {0x00, 0, 0, 0}, "SNP decode unreliable msgnum underflow.  0 mod 10000, highest seen 0"},
    {"reserved_streampos", {0x58}, "Reserved reliable stream pos size"},
    {"streampos_underflow", {0x40, 0, 0, 0, 1, 1}, "SNP decode first reliable stream pos underflow.  0 mod 1000000, expected next 1"},
    {"stop_waiting_not_below", {0x80, 0x05}, "stop_waiting pktNum 5 offset 6"},
    {"invalid_lane", {0x89}, "Sender tried to send on invalid lane 2; max is 1"},
    {"ack_latest_underflow", {0x98, 0xFF, 0xFF, 0, 0}, "SNP decode ack latest pktnum underflow.  ffff mod 10000, next send 1"},
    {"ack_count_crazy", {0x99, 0, 0, 0xFF, 0xFF, 0x80, 0xA1, 0x8D, 0x06}, "Ack count of 100001<<3 is crazy"},
    {"nack_count_crazy", {0x99, 0, 0, 0xFF, 0xFF, 0x08, 0xA1, 0x8D, 0x06}, "Nack count of 100001<<3 is crazy"},
    {"ack_range_underflow", {0x99, 0, 0, 0xFF, 0xFF, 0x20}, "Ack range underflow, end=1, num=2"},
    {"nack_range_underflow", {0x99, 0, 0, 0xFF, 0xFF, 0x11}, "Nack range underflow, end=0, num=1"},
    {"reliable_header_bit7", {0x47, 1, 0, 0, 0x80}, "Invalid reliable message header byte 0x80"},
    {"reliable_msgnum_lurch", {0x47, 1, 0, 0, 0x40, 0xC0, 0x84, 0x3D}, "Reliable message number lurch.  Last reliable 0, offset 1000000, highest seen 0"},
    {"reliable_size_too_large", {0x47, 1, 0, 0, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "Reliable message size too large.  (4294967295<<5 + 0)"},
};

INSTANTIATE_TEST_SUITE_P(Rows, KnlSnpDecodeFailure, ::testing::ValuesIn(k_rowsFailure),
                         [](const ::testing::TestParamInfo<FailureRow> &info) { return std::string(info.param.m_pszName); });

class KnlSnpDecode : public KnlSnpFixture
{
protected:
    // (number, bytes) of every message B received.
    std::vector<std::pair<int64, std::string>> Received()
    {
        std::vector<std::pair<int64, std::string>> vec;
        for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
            vec.emplace_back(p->m_nMessageNumber, std::string(static_cast<const char *>(p->m_pPayload), size_t(p->m_cbSize)));
            p->Release();
        }
        return vec;
    }
    SSNPReceiverState::Lane &LaneB() { return m_pB->m_receiverState.m_vecLanes[0]; }
};

using MsgList = std::vector<std::pair<int64, std::string>>;

TEST_F(KnlSnpDecode, EmptyPayloadRecordedWithoutAck)
{
    EXPECT_TRUE(Decode(m_pB, 1, {}));
    EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.rbegin()->first, 2);
    EXPECT_EQ(m_pB->m_receiverState.TimeWhenFlushAcks(), INT64_MAX);
}

TEST_F(KnlSnpDecode, SizeFormSevenTakesTheRest)
{
    EXPECT_TRUE(Decode(m_pB, 1, {0x37, 1, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(Received(), (MsgList{{1, "abc"}}));
}

TEST_F(KnlSnpDecode, ImplicitNumbersAcrossAReliableSegment)
{
    // 5 absolute, 6 implicit, a reliable message (uses up 7), then 8 implicit.
    EXPECT_TRUE(Decode(m_pB, 1, {0x30, 5, 0, 0, 0, 1, 'x', 0x20, 1, 'y', 0x40, 1, 0, 0, 2, 0x01, 'z', 0x27, 'w'}));
    EXPECT_EQ(Received(), (MsgList{{1, "z"}, {5, "x"}, {6, "y"}, {8, "w"}})); // the queue orders by number
}

TEST_F(KnlSnpDecode, LaneSelectResetsNumbering)
{
    // 0x8F 00 selects lane 0 again; the next segment carries an absolute number.
    EXPECT_TRUE(Decode(m_pB, 1, {0x30, 5, 0, 0, 0, 1, 'a', 0x8F, 0x00, 0x37, 9, 0, 0, 0, 'b'}));
    EXPECT_EQ(Received(), (MsgList{{5, "a"}, {9, "b"}}));
    // 0x88 selects lane 1 and the decoder accepts it.
    EXPECT_TRUE(Decode(m_pB, 2, {0x88}));
    EXPECT_EQ(m_pB->m_receiverState.m_vecLanes.size(), 2u);
}

TEST_F(KnlSnpDecode, SixteenBitNumberWidensToNearest)
{
    LaneB().m_nHighestSeenMsgNum = 0x10000;
    EXPECT_TRUE(Decode(m_pB, 1, {0x27, 0xFF, 0xFF, 'q'}));
    EXPECT_EQ(Received(), (MsgList{{0xFFFF, "q"}}));
}

TEST_F(KnlSnpDecode, FirstStreamPositionAcrossTwoToThe24)
{
    const int64 k24 = int64(1) << 24;
    // X 16 below the boundary, bits 16: 32 above X.
    LaneB().m_nReliableStreamPos = k24 - 16;
    EXPECT_TRUE(Decode(m_pB, 1, {0x40, 16, 0, 0, 1, 0x01}));
    ASSERT_EQ(LaneB().m_mapReliableStreamGaps.size(), 1u);
    EXPECT_EQ(LaneB().m_mapReliableStreamGaps.begin()->first, k24 - 16);
    EXPECT_EQ(LaneB().m_mapReliableStreamGaps.begin()->second, k24 + 16);
    EXPECT_EQ(SnpCountLog("Sender sent reliable stream pos using"), 0);
    // X 16 above the boundary, bits 2^24 - 32: 2^24 - 48 above X (with the warning).
    LaneB() = SSNPReceiverState::Lane{};
    LaneB().m_nReliableStreamPos = k24 + 16;
    const uint32 nBits = uint32(k24 - 32);
    Decode(m_pB, 2, {0x40, uint8(nBits), uint8(nBits >> 8), uint8(nBits >> 16), 1, 0x01});
    EXPECT_EQ(SnpCountLog("Sender sent reliable stream pos using ffffe0 mod 1000000, expected next 1000010"), 1);
    EXPECT_EQ(SnpCountLog("new size would be 16777232 to 33554401"), 1);
}

TEST_F(KnlSnpDecode, UnreliableOffsetLimit)
{
    // offset 25000 (varint A8 C3 01) size 1001 skipped, size 1000 kept.
    std::vector<uint8> skip = {0x1B, 1, 0, 0, 0, 0xA8, 0xC3, 0x01, 0xE9};
    skip.resize(skip.size() + 1001, 'a');
    EXPECT_TRUE(Decode(m_pB, 1, skip));
    EXPECT_EQ(SnpCountLog("Ignoring unreliable segment with invalid offset 25000 size 1001"), 1);
    EXPECT_TRUE(LaneB().m_unreliablePieces.IsEmpty());
    std::vector<uint8> keep = {0x1B, 1, 0, 0, 0, 0xA8, 0xC3, 0x01, 0xE8};
    keep.resize(keep.size() + 1000, 'a');
    EXPECT_TRUE(Decode(m_pB, 2, keep));
    EXPECT_EQ(LaneB().m_unreliablePieces.Count(), 1);
}

TEST_F(KnlSnpDecode, AckOfUnsentPacketRefusedConnectionKept)
{
    const auto before = m_pB->m_senderState.m_mapInFlightPacketsByPktNum.size();
    EXPECT_FALSE(Decode(m_pB, 1, {0x98, 1, 0, 0xFF, 0xFF}));
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(m_pB->m_senderState.m_mapInFlightPacketsByPktNum.size(), before);
    EXPECT_EQ(m_pB->m_senderState.m_nMinPktNumWaitingOnAck, 0);
}

// Every decoded packet number is recorded once, by the end-to-end tracker: its window, gaps,
// out-of-order arrivals and jitter, and the packet-gap map of the receiver beside it.
TEST_F(KnlSnpDecode, ReceivedNumbersRecordedByTheEndToEndTracker)
{
    LinkStatsTracker<LinkStatsTrackerEndToEnd> &t = m_pB->m_statsEndToEnd;
    for (int64 n : {1, 2, 5})
        ASSERT_TRUE(Decode(m_pB, n, {}));
    EXPECT_EQ(t.m_nMaxRecvPktNum, 5);
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 2);
    ASSERT_TRUE(Decode(m_pB, 3, {}));
    EXPECT_EQ(t.m_nMaxRecvPktNum, 5);
    EXPECT_EQ(t.m_seqPktCounters.m_nOutOfOrder, 1);
    EXPECT_EQ(t.m_seqPktCounters.m_nDropped, 1);
    // A repeat never reaches the decoder: the window counts it as a duplicate.
    EXPECT_FALSE(Decode(m_pB, 3, {}));
    EXPECT_EQ(t.m_seqPktCounters.m_nDuplicate, 1);
    EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.begin()->first, 4);
    // In order with the sender's time since its previous packet: a jitter sample.
    m_usecNow += 1000;
    RecvPacketContext_t ctx;
    ctx.m_usecNow = m_usecNow;
    ctx.m_pTransport = m_pB->m_pTransport;
    ASSERT_TRUE(m_pB->DecryptDataChunk(6, 0, nullptr, 0, ctx));
    ASSERT_TRUE(m_pB->SNP_DecodePacket(400, ctx));
    EXPECT_EQ(t.m_nMaxRecvPktNum, 6);
    EXPECT_EQ(t.m_seqPktCounters.m_usecMaxJitter, 600);
    EXPECT_EQ(t.m_nJitterHistogram[0], 1);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

TEST_F(KnlSnpDecode, StopWaitingBackwards)
{
    for (int64 n = 1; n <= 9; ++n)
        if (n != 8) {
            ASSERT_TRUE(Decode(m_pB, n, {}));
        }
    EXPECT_TRUE(Decode(m_pB, 10, {0x80, 0x04})); // stop waiting 5
    EXPECT_EQ(m_pB->m_receiverState.m_nStopWaitingPktNum, 5);
    EXPECT_TRUE(Decode(m_pB, 8, {0x80, 0x04}));  // older packet says 3: ignored
    EXPECT_EQ(m_pB->m_receiverState.m_nStopWaitingPktNum, 5);
    EXPECT_FALSE(Decode(m_pB, 11, {0x80, 0x07})); // newer packet says 3: closes
    EXPECT_STREQ(m_pB->m_szCloseDebug, "SNP stop waiting reduced 5 (pkt 10) -> 3 (pkt 11)");
}

// The peer may stop waiting for packets whose gap we have not nacked yet (it gave up on them):
// the gap goes, the pending-nack position moves on, and nothing is reported as an internal
// fault, since it came from outside.
TEST_F(KnlSnpDecode, StopWaitingPastAGapNotYetNacked)
{
    for (int64 n = 1; n <= 7; ++n)
        ASSERT_TRUE(Decode(m_pB, n, {}));
    ASSERT_TRUE(Decode(m_pB, 10, {}));
    SSNPReceiverState &r = m_pB->m_receiverState;
    ASSERT_EQ(r.m_itPendingNack->first, 8);
    ASSERT_GT(r.m_itPendingNack->second.m_usecWhenOKToNack, m_usecNow);
    EXPECT_TRUE(Decode(m_pB, 11, {0x80, 0x00})); // stop waiting 10
    EXPECT_EQ(r.m_nStopWaitingPktNum, 10);
    EXPECT_EQ(r.m_mapPacketGaps.size(), 1u);
    EXPECT_EQ(r.m_itPendingNack, std::prev(r.m_mapPacketGaps.end()));
    EXPECT_EQ(r.m_itPendingNack->first, 12);
    EXPECT_EQ(SnpCountAsserts(), 0);
    m_pB->SNP_CheckPacketGapSentinel();
    EXPECT_EQ(SnpCountAsserts(), 0);
}

TEST_F(KnlSnpDecode, StopWaitingFromTheSamePacketCloses)
{
    for (int64 n = 1; n <= 9; ++n)
        ASSERT_TRUE(Decode(m_pB, n, {}));
    EXPECT_FALSE(Decode(m_pB, 10, {0x80, 0x04, 0x80, 0x05}));
    EXPECT_STREQ(m_pB->m_szCloseDebug, "SNP stop waiting reduced 5 (pkt 10) -> 4 (pkt 10)");
}

TEST_F(KnlSnpDecode, AckDelayPingSamples)
{
    struct Row
    {
        int64 usecElapsed;
        uint16 nDelay;
        int nSample; // -1: none
    } rows[] = {{10000, 0xFFFF, -1}, {10000, 344, 0}, {2001500, 0, -1}, {30000, 312, 20}};
    m_pB->m_connectionConfig.LogLevel_AckRTT.Set(5);
    for (const Row &r : rows) {
        m_pB->m_statsEndToEnd.m_ping.Reset();
        ASSERT_TRUE(Transport(m_pB).SendDataPacket(m_usecNow));
        const int64 nPkt = m_pB->SNP_StatsNextSendPktNum() - 1;
        m_usecNow += r.usecElapsed;
        const int nInvalidBefore = SnpCountLog("INVALID ping");
        ASSERT_TRUE(Decode(m_pB, 100 + nPkt, {0x98, uint8(nPkt), uint8(nPkt >> 8), uint8(r.nDelay), uint8(r.nDelay >> 8)}));
        if (r.nSample < 0) {
            EXPECT_EQ(m_pB->m_statsEndToEnd.m_ping.m_nValidPings, 0) << r.usecElapsed;
        } else {
            EXPECT_EQ(m_pB->m_statsEndToEnd.m_ping.m_nValidPings, 1) << r.usecElapsed;
            EXPECT_EQ(m_pB->m_statsEndToEnd.m_ping.m_nSmoothedPing, r.nSample);
        }
        EXPECT_EQ(SnpCountLog("INVALID ping") - nInvalidBefore, r.usecElapsed == 2001500 ? 1 : 0);
    }
}

TEST_F(KnlSnpDecode, TooManySegmentsLeavesPacketUnacknowledged)
{
    m_pB->m_connectionConfig.RecvMaxSegmentsPerPacket.Set(1);
    EXPECT_TRUE(Decode(m_pB, 1, {0x30, 1, 0, 0, 0, 1, 'a', 0x20, 1, 'b', 0x98, 0, 0, 0, 0}));
    EXPECT_EQ(Received(), (MsgList{{1, "a"}}));
    EXPECT_EQ(SnpCountLog("too many segments, aborting packert decode"), 1);
    EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.rbegin()->first, 1); // packet 1 not recorded
    EXPECT_LT(m_pB->m_receiverState.TimeWhenFlushAcks(), INT64_MAX);
}

TEST_F(KnlSnpDecode, ReliableHeaderNumbering)
{
    // 31 bytes: one header byte, number last + 1; then a gap of 3 with a 2-byte header.
    std::vector<uint8> pkt = {0x47, 1, 0, 0, 0x1F};
    pkt.resize(pkt.size() + 31, 'r');
    EXPECT_TRUE(Decode(m_pB, 1, pkt));
    std::vector<uint8> pkt2 = {0x47, 33, 0, 0, 0x41, 0x03, 'g'};
    EXPECT_TRUE(Decode(m_pB, 2, pkt2));
    MsgList got = Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[0].second.size(), 31u);
    EXPECT_EQ(got[1], (std::pair<int64, std::string>{4, "g"}));
}

} // namespace
