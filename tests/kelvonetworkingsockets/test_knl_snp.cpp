// The message protocol's sender, packet assembly, acks and retransmission and receiver, and the
// two connections end to end over the in-memory link at seeded loss with reordering,
// duplication and delay (NULL cipher and AES-GCM), every payload also read by the independent python3
// codec (tests/kelvonetworkingsockets/snp_codec.py).
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"
#include "knl_snp_fixture.h"
#include "tests/common/testneeds.h"

using namespace knltest;

namespace {

class KnlSnp : public KnlSnpFixture
{
protected:
    // A sends packets until its queue is empty, each decoded by B at once; every payload stays
    // within A's limits.
    void SendAllQueuedToB()
    {
        while (!m_pA->m_senderState.m_messagesQueued.IsEmpty()) {
            m_usecNow += 100;
            m_pA->m_senderState.m_flTokenBucket = 1e6f;
            ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
            const auto &sent = Transport(m_pA).m_vecSent.back();
            EXPECT_LE(int(sent.second.size()), std::min(m_pA->m_cbMaxPlaintextPayload, Transport(m_pA).m_cbMaxEncryptedPayload));
            ASSERT_TRUE(Receive(m_pB, uint16(sent.first), sent.second));
        }
    }
};

TEST_F(KnlSnp, SendRateClamps)
{
    struct Row
    {
        int nMin, nMax, nPing, nExpect;
    } rows[] = {
        {262144, 262144, -1, 262144},       {262144, 262144, 0, 262144},       {262144, 262144, 300, 262144},
        {104857600, 104857600, 5, 104857600}, {300000, 200000, 10, 300000},      {1000, 1000, 10, 1024},
        {200000000, 200000000, 10, 104857600}, {1024, 104857600, -1, 21900},      {1024, 104857600, 0, 8760000},
        // A 300 ms ping computes 14600 B/s, below SendRateMin: the floor holds.
        {50000, 104857600, 300, 50000},
    };
    for (const Row &r : rows) {
        m_pA->m_connectionConfig.SendRateMin.Set(r.nMin);
        m_pA->m_connectionConfig.SendRateMax.Set(r.nMax);
        m_pA->m_statsEndToEnd.m_ping.m_nSmoothedPing = r.nPing;
        m_pA->SNP_InitializeConnection(m_usecNow);
        EXPECT_EQ(m_pA->m_senderState.m_nSendRateBytesPerSec, r.nExpect) << r.nMin << " " << r.nMax << " " << r.nPing;
    }
}

TEST_F(KnlSnp, LargeUnreliableBecomesReliable)
{
    std::vector<uint8> buf(16501, 'u');
    Send(m_pA, buf.data(), 16500, 0);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingUnreliable, 16500);
    EXPECT_EQ(SnpCountLog("Sending as reliable instead"), 0);
    Send(m_pA, buf.data(), 16501, 0);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingUnreliable, 16500);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingReliable, 16501 + 4); // gap and size varints
    EXPECT_EQ(SnpCountLog("Trying to send a very large (16501 bytes) unreliable message.  Sending as reliable instead."), 1);
}

TEST_F(KnlSnp, SendBufferLimit)
{
    const int cbBuf = m_pA->m_connectionConfig.SendBufferSize.Get();
    std::vector<uint8> buf(size_t(cbBuf) + 1, 'b');
    EXPECT_EQ(Send(m_pA, buf.data(), cbBuf + 1, 0), -25);
    EXPECT_EQ(m_pA->m_senderState.PendingBytesTotal(), 0);
    EXPECT_EQ(m_pA->m_senderState.m_vecLanes[0].m_nLastMsgNum, 0);
    EXPECT_EQ(Send(m_pA, buf.data(), cbBuf, 0), 1);
}

TEST_F(KnlSnp, ReliableHeaderSizes)
{
    std::vector<uint8> buf(64, 'h');
    struct Row
    {
        int cb;
        bool bSkipNumber;
        int cbHeader;
    } rows[] = {{31, false, 1}, {32, false, 2}, {31, true, 2}};
    for (const Row &r : rows) {
        if (r.bSkipNumber)
            Send(m_pA, buf.data(), 1, 0); // an unreliable number between two reliable ones
        const int before = m_pA->m_senderState.m_cbPendingReliable;
        Send(m_pA, buf.data(), r.cb, k_nKelvoNetworkingSend_Reliable);
        EXPECT_EQ(m_pA->m_senderState.m_cbPendingReliable - before, r.cb + r.cbHeader) << r.cb;
    }
}

TEST_F(KnlSnp, NagleAndFlush)
{
    const uint8 b = 1;
    Send(m_pA, &b, 1, 0);
    Send(m_pA, &b, 1, 0);
    EXPECT_NE(m_pA->m_senderState.m_messagesQueued.m_pFirst->m_snp.m_usecNagle, 0);
    Send(m_pA, &b, 1, k_nKelvoNetworkingSend_NoNagle);
    for (auto *p = m_pA->m_senderState.m_messagesQueued.m_pFirst; p; p = p->m_links.m_pNext)
        EXPECT_EQ(p->m_snp.m_usecNagle, 0);
    // Nothing with a Nagle delay left: flush returns 1 and schedules nothing new.
    m_pA->ClearNextThinkTime();
    EXPECT_EQ(m_pA->SNP_FlushMessages(m_usecNow), k_EResultOK);
    EXPECT_FALSE(m_pA->IsScheduled());
}

TEST_F(KnlSnp, LanesAndQueueTime)
{
    uint16 w0 = 0;
    EXPECT_EQ(m_pA->SNP_ConfigureLanes(2, nullptr, nullptr), k_EResultInvalidParam);
    EXPECT_EQ(m_pA->SNP_ConfigureLanes(1, nullptr, &w0), k_EResultInvalidParam);
    EXPECT_EQ(m_pA->m_senderState.NumLanes(), 1);
    KelvoNetConnectionRealTimeStatus_t st{};
    m_pA->SetState(k_EKelvoNetworkingConnectionState_FindingRoute, m_usecNow);
    m_pA->SNP_PopulateRealTimeStatus(&st, 0, nullptr, m_usecNow);
    EXPECT_EQ(st.m_usecQueueTime, INT64_MAX);
}

TEST_F(KnlSnp, ThinkWhenTransportSendsNothingAndPacketLimit)
{
    std::vector<uint8> buf(200000, 'x');
    Send(m_pA, buf.data(), int(buf.size()), k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    Transport(m_pA).m_bSendNothing = true;
    EXPECT_EQ(m_pA->SNP_ThinkSendState(m_usecNow), m_usecNow + 2000);
    EXPECT_FLOAT_EQ(m_pA->m_senderState.m_flTokenBucket, -0.001f * 262144);
    Transport(m_pA).m_bSendNothing = false;
    // A huge bucket: 128 packets, then half a millisecond of debt.
    m_usecNow += 1000000;
    m_pA->m_senderState.m_flTokenBucket = 1e9f;
    m_pA->m_senderState.m_usecTokenBucketTime = m_usecNow;
    const int nBefore = int(Transport(m_pA).m_vecSent.size());
    EXPECT_EQ(m_pA->SNP_ThinkSendState(m_usecNow), m_usecNow + 1000);
    EXPECT_EQ(int(Transport(m_pA).m_vecSent.size()) - nBefore, 128);
    EXPECT_FLOAT_EQ(m_pA->m_senderState.m_flTokenBucket, -0.0005f * 262144);
}

TEST_F(KnlSnp, AckTimeoutsAndExpiry)
{
    const uint8 b[100] = {};
    Send(m_pA, b, 100, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    m_pA->m_statsEndToEnd.m_ping.m_nSmoothedPing = 20;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(m_pA->SNP_CheckInFlightTimeouts(m_usecNow), m_usecNow + 120000);
    m_pA->m_statsEndToEnd.m_ping.m_nSmoothedPing = -1;
    EXPECT_EQ(m_pA->SNP_CheckInFlightTimeouts(m_usecNow), m_usecNow + 1000000);
    // Timed out at 20 ms ping; with a 5 s old sample the window is 3 s.
    m_pA->m_statsEndToEnd.m_ping.m_nSmoothedPing = 20;
    m_pA->m_statsEndToEnd.m_ping.m_nValidPings = 1;
    m_pA->m_statsEndToEnd.m_ping.m_arPing[0].m_usecTimeRecv = m_usecNow - 5000000;
    const int64 usecSent = m_usecNow;
    m_usecNow += 200000;
    m_pA->SNP_CheckInFlightTimeouts(m_usecNow);
    EXPECT_EQ(m_pA->m_senderState.m_mapInFlightPacketsByPktNum.size(), 2u);
    EXPECT_EQ(m_pA->m_senderState.m_listReadyRetryReliableRange.Count(), 1);
    m_usecNow = usecSent + 2999999;
    m_pA->SNP_CheckInFlightTimeouts(m_usecNow);
    EXPECT_EQ(m_pA->m_senderState.m_mapInFlightPacketsByPktNum.size(), 2u);
    m_usecNow = usecSent + 3000001;
    m_pA->SNP_CheckInFlightTimeouts(m_usecNow);
    EXPECT_EQ(m_pA->m_senderState.m_mapInFlightPacketsByPktNum.size(), 1u);
}

// A packet that times out is sent again in the think at its deadline, not whenever something
// else makes the connection think next (a lost ping then waited about 450 ms for its echo).
TEST_F(KnlSnp, TimedOutPacketGoesAgainInTheThinkAtItsDeadline)
{
    const uint8 b[100] = {};
    Send(m_pA, b, 100, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    m_pA->m_statsEndToEnd.m_ping.m_nSmoothedPing = 20;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    const size_t nSent = Transport(m_pA).m_vecSent.size();
    const int64 usecDeadline = m_usecNow + 120000;
    EXPECT_EQ(m_pA->SNP_NextThinkTime(m_usecNow), usecDeadline);
    m_usecNow = usecDeadline;
    EXPECT_EQ(m_pA->SNP_NextThinkTime(m_usecNow), m_usecNow); // the retry is due now
    m_pA->SNP_ThinkSendState(m_usecNow);
    ASSERT_EQ(Transport(m_pA).m_vecSent.size(), nSent + 1);
    EXPECT_TRUE(m_pA->m_senderState.m_listReadyRetryReliableRange.IsEmpty());
    EXPECT_EQ(m_pA->m_senderState.m_cbSentUnackedReliable, 102);
}

TEST_F(KnlSnp, AckAfterTimeoutCancelsRetry)
{
    const uint8 b[100] = {};
    Send(m_pA, b, 100, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    const int64 nPkt = m_pA->SNP_StatsNextSendPktNum() - 1;
    m_usecNow += 1100000;
    m_pA->SNP_CheckInFlightTimeouts(m_usecNow);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingReliable, 102);
    EXPECT_TRUE(Decode(m_pA, 1, {0x98, uint8(nPkt), 0, 0xFF, 0xFF}));
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingReliable, 0);
    EXPECT_TRUE(m_pA->m_senderState.m_listReadyRetryReliableRange.IsEmpty());
    EXPECT_TRUE(m_pA->m_senderState.m_listSentReliableSegments.IsEmpty()); // freed with its message (ASan)
    EXPECT_TRUE(m_pA->m_senderState.m_messagesUnackedReliable.IsEmpty());
}

TEST_F(KnlSnp, SegmentInTwoPacketsFreedLast)
{
    const uint8 b[100] = {};
    Send(m_pA, b, 100, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    m_usecNow += 1100000;
    m_pA->SNP_CheckInFlightTimeouts(m_usecNow);
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow)); // the retransmission
    const int64 nSecond = m_pA->SNP_StatsNextSendPktNum() - 1;
    EXPECT_EQ(m_pA->m_senderState.m_listSentReliableSegments[m_pA->m_senderState.m_listSentReliableSegments.Head()].m_nRefCount, 2);
    // Ack only the second: acknowledged, but the first packet still holds it.
    EXPECT_TRUE(Decode(m_pA, 1, {0x99, uint8(nSecond), 0, 0xFF, 0xFF, 0x11}));
    EXPECT_EQ(m_pA->m_senderState.m_listSentReliableSegments.Count(), 1);
    // The first packet expires: the segment and its message go.
    m_usecNow += 5000000;
    m_pA->SNP_CheckInFlightTimeouts(m_usecNow);
    EXPECT_TRUE(m_pA->m_senderState.m_listSentReliableSegments.IsEmpty());
}

// Packets of 100 stream bytes each, nacked in the row's order (a nack frame's ranges come
// newest first, time-outs oldest first, and mixes of both): the retry list holds their ranges
// in stream order whatever the order.
TEST_F(KnlSnp, RetriesTakenInStreamOrder)
{
    struct Row
    {
        const char *pszName;
        std::vector<int> vecOrder; // packet indexes, in the order they are nacked
    } rows[] = {
        {"3rd, 1st, 2nd", {2, 0, 1}},     {"oldest first", {0, 1, 2, 3, 4, 5}}, {"newest first", {5, 4, 3, 2, 1, 0}},
        {"from both ends", {0, 5, 1, 4, 2, 3}}, {"middle out", {3, 2, 4, 1, 5, 0}},
        // A nack of the newest, then time-outs of the oldest: each goes behind the one before.
        {"newest by nack, then oldest first", {5, 4, 3, 0, 1, 2}},
        {"a later run, then an earlier one", {3, 4, 5, 0, 1, 2}},
        {"up and down", {2, 3, 0, 1, 5, 4}},
        {"behind the last, then before it", {0, 4, 5, 1, 3, 2}},
        {"past a range behind the last", {2, 4, 0, 3, 1, 5}},
        // A time-out, then a nack of the rest: each goes in front of the one before.
        {"oldest, then a nack of the rest", {0, 5, 4, 3, 2, 1}},
        {"past a range in front of the last", {1, 4, 5, 2, 0, 3}},
    };
    for (const Row &row : rows) {
        SSNPSenderState &s = m_pA->m_senderState;
        const int nPackets = int(row.vecOrder.size());
        std::vector<uint8> buf(size_t(100 * nPackets), 'r');
        Send(m_pA, buf.data(), int(buf.size()), k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
        Transport(m_pA).m_cbMaxEncryptedPayload = 2 + 1 + 7 + 100;
        std::vector<int64> vecPkts;
        for (int i = 0; i < nPackets; ++i) {
            ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow)) << row.pszName;
            vecPkts.push_back(m_pA->SNP_StatsNextSendPktNum() - 1);
        }
        for (int i : row.vecOrder) {
            auto &pkt = s.m_mapInFlightPacketsByPktNum.at(vecPkts[size_t(i)]);
            m_pA->SNP_MarkPacketNacked(vecPkts[size_t(i)], pkt, "NACK");
        }
        std::vector<int64> begins;
        for (uint16 h = s.m_listReadyRetryReliableRange.Head(); h != k_hSNPInvalid;
             h = s.m_listReadyRetryReliableRange.Next(h))
            begins.push_back(s.m_listSentReliableSegments[s.m_listReadyRetryReliableRange[h]].Begin());
        ASSERT_EQ(int(begins.size()), nPackets) << row.pszName;
        EXPECT_TRUE(std::is_sorted(begins.begin(), begins.end())) << row.pszName;
        // The retries go out (the bucket holding enough), and the next row starts with an
        // empty list.
        Transport(m_pA).m_cbMaxEncryptedPayload = k_cbSNPMaxEncryptedPayloadSend;
        for (int i = 0; i < nPackets && !s.m_listReadyRetryReliableRange.IsEmpty(); ++i) {
            s.m_flTokenBucket = k_flSNPTokenBucketPacket;
            ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow)) << row.pszName;
        }
        ASSERT_TRUE(s.m_listReadyRetryReliableRange.IsEmpty()) << row.pszName;
    }
}

// An ack frame whose gap covers packets that timed out before and packets still in flight: the
// live ones are nacked, the timed-out ones stay as they are, and the ack below the gap still
// lands on its packet.
TEST_F(KnlSnp, NackOverTimedOutAndLivePackets)
{
    SSNPSenderState &s = m_pA->m_senderState;
    m_pA->m_statsEndToEnd.m_ping.m_nSmoothedPing = 20; // time-out 120 ms
    std::vector<uint8> buf(600, 'n');
    Send(m_pA, buf.data(), 600, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    Transport(m_pA).m_cbMaxEncryptedPayload = 2 + 1 + 7 + 100;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    m_usecNow += 130000;
    m_pA->SNP_CheckInFlightTimeouts(m_usecNow); // the first three time out
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    std::vector<int64> vecPkts;
    for (const auto &e : s.m_mapInFlightPacketsByPktNum)
        if (e.first != INT64_MIN)
            vecPkts.push_back(e.first);
    ASSERT_EQ(vecPkts.size(), 6u);
    ASSERT_EQ(s.m_itNextInFlightPacketToTimeout->first, vecPkts[3]);
    // Latest the sixth; one block: the sixth acked, the second to fifth missing; the first acked.
    const uint16 nLatest = uint16(vecPkts[5]);
    EXPECT_TRUE(Decode(m_pA, 1, {0x99, uint8(nLatest), uint8(nLatest >> 8), 0xFF, 0xFF, 0x14}));
    std::vector<int64> vecLeft;
    for (const auto &e : s.m_mapInFlightPacketsByPktNum)
        if (e.first != INT64_MIN) {
            vecLeft.push_back(e.first);
            EXPECT_TRUE(e.second.m_bNack) << e.first;
        }
    EXPECT_EQ(vecLeft, std::vector<int64>(vecPkts.begin() + 1, vecPkts.begin() + 5));
    EXPECT_TRUE(s.CheckReliableByteCounts());
    EXPECT_TRUE(s.CheckInFlightMap());
    EXPECT_EQ(SnpCountAsserts(), 0);
}

TEST_F(KnlSnp, FailedSendQueuesFreshRanges)
{
    const uint8 b[100] = {};
    Send(m_pA, b, 100, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    Transport(m_pA).m_bFailSends = true;
    EXPECT_FALSE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(m_pA->m_senderState.m_listReadyRetryReliableRange.Count(), 1);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingReliable, 102);
    EXPECT_EQ(m_pA->m_senderState.m_mapInFlightPacketsByPktNum.size(), 1u);
    Transport(m_pA).m_bFailSends = false;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingReliable, 0);
    EXPECT_EQ(m_pA->m_senderState.m_cbSentUnackedReliable, 102);
    m_pA->m_senderState.CheckReliableByteCounts();
    EXPECT_EQ(SnpCountAsserts(), 0);
}

namespace {
// What a think left behind on the sending side.
struct ThinkAfter
{
    std::vector<int64> m_vecInFlight; // packet numbers, sentinel left out
    std::vector<std::vector<uint8>> m_vecCarried;
    int m_cbPending = 0, m_cbSentUnacked = 0, m_nRetryRanges = 0;
    float m_flTokenBucket = 0;
    int64 m_usecNextThinkAfter = 0;
};

// One think of A over 40 queued reliable messages (about 49 packets), its sends failing after
// nTake: one by one (the send after nTake fails), or as one batch the system takes nTake of.
// Then the link runs without failures until B has every message. False when it does not.
bool ThinkWithSendsFailingAfter(bool bBatch, int nTake, ThinkAfter *pAfter, int *pnFlushes)
{
    CSnpPair pair;
    std::string strErr;
    if (!pair.Start(&strErr))
        return false;
    std::vector<std::string> vecMsgs;
    for (int i = 0; i < 40; ++i) {
        std::string s(1500, char('a' + i % 26));
        s[0] = char(i);
        vecMsgs.push_back(s);
        pair.Send(pair.m_pA, s.data(), int(s.size()), k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    }
    CLinkTransport &t = pair.Transport(pair.m_pA);
    if (bBatch)
        t.m_nBatchTake = nTake;
    else
        t.m_nFailAfter = nTake;
    SSNPSenderState &s = pair.m_pA->m_senderState;
    s.m_flTokenBucket = 1e6f; // room for every packet of the think
    pAfter->m_usecNextThinkAfter = pair.m_pA->SNP_ThinkSendState(pair.m_usecNow) - pair.m_usecNow;
    for (const auto &[n, pkt] : s.m_mapInFlightPacketsByPktNum)
        if (n != INT64_MIN)
            pAfter->m_vecInFlight.push_back(n);
    for (const auto &sent : t.m_vecSent)
        pAfter->m_vecCarried.push_back(sent.second);
    pAfter->m_cbPending = s.m_cbPendingReliable;
    pAfter->m_cbSentUnacked = s.m_cbSentUnackedReliable;
    pAfter->m_nRetryRanges = s.m_listReadyRetryReliableRange.Count();
    pAfter->m_flTokenBucket = s.m_flTokenBucket;
    *pnFlushes = t.m_nFlushes;
    pair.CheckInvariants(pair.m_pA);
    t.m_nBatchTake = bBatch ? 1000 : -1;
    t.m_nFailAfter = -1;
    t.m_bFailSends = false;
    std::vector<std::string> vecGot;
    for (int nRound = 0; nRound < 100 && vecGot.size() < vecMsgs.size(); ++nRound) {
        pair.RunUntil(pair.m_usecNow + 100000);
        for (CKelvoNetworkingMessage *pMsg : pair.TakeReceived(pair.m_pB)) {
            vecGot.emplace_back(static_cast<const char *>(pMsg->m_pPayload), size_t(pMsg->m_cbSize));
            pMsg->Release();
        }
    }
    const bool bAll = vecGot == vecMsgs && SnpCountAsserts() == 0;
    pair.Stop();
    return bAll;
}
} // namespace

// A think's packets handed to the system as one batch that it refuses part way: afterwards the
// sender is where sending them one by one leaves it when the same send fails (the same packets
// in flight and on the wire, byte for byte, the same bytes pending, the token bucket and the
// next think of a failed send), and everything still arrives once, in order. The one difference:
// the packets built after the refused one were cut from the queue already, so their bytes wait
// as ranges to send again (each refused packet handled as a failed send), not as queued data.
TEST(KnlSnpBatch, ARefusalPartWayThroughABatchLeavesTheStateOfThatFailedSend)
{
    for (int nTake : {0, 1, 7, 30, 1000}) {
        SCOPED_TRACE(nTake);
        ThinkAfter one, batch;
        int nFlushesOne = 0, nFlushesBatch = 0;
        ASSERT_TRUE(ThinkWithSendsFailingAfter(false, nTake, &one, &nFlushesOne));
        ASSERT_TRUE(ThinkWithSendsFailingAfter(true, nTake, &batch, &nFlushesBatch));
        EXPECT_EQ(nFlushesOne, 0);
        EXPECT_EQ(nFlushesBatch, 1); // the whole think in one batch
        EXPECT_EQ(batch.m_vecInFlight, one.m_vecInFlight);
        EXPECT_EQ(batch.m_vecCarried, one.m_vecCarried);
        if (nTake <= 30) {
            EXPECT_EQ(int(one.m_vecInFlight.size()), nTake);
        }
        EXPECT_EQ(batch.m_cbPending, one.m_cbPending);
        EXPECT_EQ(batch.m_cbSentUnacked, one.m_cbSentUnacked);
        EXPECT_GE(batch.m_nRetryRanges, one.m_nRetryRanges);
        EXPECT_EQ(batch.m_flTokenBucket, one.m_flTokenBucket);
        EXPECT_EQ(batch.m_usecNextThinkAfter, one.m_usecNextThinkAfter);
        if (nTake <= 30) {
            EXPECT_GT(one.m_cbPending, 0);
            EXPECT_EQ(one.m_usecNextThinkAfter, 2000); // a failed send's pause
        } else {
            EXPECT_EQ(one.m_cbPending, 0);
        }
    }
}

TEST_F(KnlSnp, FullSegmentPoolTakesNoNewReliableData)
{
    m_pA->m_senderState.m_listSentReliableSegments.m_nMaxElements = 2;
    const uint8 b[10] = {};
    for (int i = 0; i < 3; ++i)
        Send(m_pA, b, 10, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(m_pA->m_senderState.m_listSentReliableSegments.Count(), 2);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingReliable, 11);
    EXPECT_EQ(SnpCountAsserts("overflow"), 0);
}

TEST_F(KnlSnp, StopWaitingWidthsAndAckDelay)
{
    struct Row
    {
        int64 nOffset;
        int cb;
    } rows[] = {{0xFF, 1}, {0x100, 2}, {0x10000, 3}, {0x1000000, 8}};
    for (const Row &r : rows) {
        m_pA->m_statsEndToEnd.m_nNextSendSequenceNumber = r.nOffset + 1 + 1000;
        m_pA->m_senderState.m_nMinPktNumWaitingOnAck = 1000;
        SNPSerializeHelper helper;
        helper.m_cbMaxPlaintextPayload = 100;
        helper.m_pPayloadEnd = helper.m_payload + 100;
        uint8 *p = m_pA->SNP_WriteStopWaitingFrame(helper, helper.m_payload);
        EXPECT_EQ(p - helper.m_payload, 1 + r.cb) << r.nOffset;
    }
    // Ack delay encoding through the ack frame of a peer that received one packet.
    m_pA->m_statsEndToEnd.m_nNextSendSequenceNumber = 5;
    m_pA->m_senderState.m_nMinPktNumWaitingOnAck = 0;
    for (auto [usecElapsed, nExpect] : {std::pair<int64, int>{2097088, 0xFFFE}, {2097089, 0xFFFF}}) {
        m_pA->m_receiverState.InitPacketGapMap(7, m_usecNow - usecElapsed);
        SNPSerializeHelper helper;
        uint8 *p = m_pA->SNP_WriteAckFrame(helper, helper.m_payload, helper.m_payload + 100, m_usecNow);
        ASSERT_EQ(p - helper.m_payload, 5);
        EXPECT_EQ(helper.m_payload[0], 0x98);
        EXPECT_EQ(helper.m_payload[3] | (helper.m_payload[4] << 8), nExpect);
    }
}

TEST_F(KnlSnp, AssemblyEdgeCases)
{
    // An empty unreliable message: one size-0 segment with the last-segment bit.
    Send(m_pA, nullptr, 0, k_nKelvoNetworkingSend_NoNagle);
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    const std::vector<uint8> &pkt = Transport(m_pA).m_vecSent.back().second;
    ASSERT_EQ(pkt.size(), 2u + 5u);
    EXPECT_EQ(pkt[2], 0x37); // last | 32-bit number | size form 7
    // A limit below 2: nothing fits, nothing is sent.
    Transport(m_pA).m_cbMaxEncryptedPayload = 1;
    EXPECT_FALSE(Transport(m_pA).SendDataPacket(m_usecNow));
    // Nothing received yet: no ack frame; once something was, an ack frame follows stop_waiting,
    // but not within 6 bytes.
    Transport(m_pA).m_cbMaxEncryptedPayload = 6;
    Decode(m_pA, 1, {});
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(Transport(m_pA).m_vecSent.back().second.size(), 2u);
    Transport(m_pA).m_cbMaxEncryptedPayload = 7;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(Transport(m_pA).m_vecSent.back().second.size(), 7u);
    EXPECT_EQ(Transport(m_pA).m_vecSent.back().second[2], 0x98);
}

TEST_F(KnlSnp, NegativeBucketSendsAcksOnly)
{
    Decode(m_pA, 1, {});
    const uint8 b[50] = {};
    Send(m_pA, b, 50, k_nKelvoNetworkingSend_NoNagle);
    m_pA->m_senderState.m_flTokenBucket = -10.0f;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(Transport(m_pA).m_vecSent.back().second.size(), 2u + 5u);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingUnreliable, 50);
}

TEST_F(KnlSnp, CutsOnlyWithSixteenBytesAndExactFill)
{
    std::vector<uint8> buf(2000, 'c');
    Send(m_pA, buf.data(), 1000, k_nKelvoNetworkingSend_NoNagle);
    // 2 stop_waiting + 5 header (lead, 4-byte number): 15 data bytes free -> not cut.
    Transport(m_pA).m_cbMaxEncryptedPayload = 2 + 5 + 15;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(Transport(m_pA).m_vecSent.back().second.size(), 2u);
    Transport(m_pA).m_cbMaxEncryptedPayload = 2 + 5 + 16;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(Transport(m_pA).m_vecSent.back().second.size(), 2u + 5u + 16u);
    EXPECT_EQ(m_pA->m_senderState.m_vecLanes[0].m_cbCurrentSendMessageSent, 16);
    // The rest exactly fills a payload (offset varint 1 byte): size form 7.
    Transport(m_pA).m_cbMaxEncryptedPayload = 2 + 6 + 984;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    const auto &pkt = Transport(m_pA).m_vecSent.back().second;
    EXPECT_EQ(pkt.size(), 2u + 6u + 984u);
    EXPECT_EQ(pkt[2], 0x20 | 0x10 | 0x08 | 0x07);
    EXPECT_TRUE(m_pA->m_senderState.m_messagesQueued.IsEmpty());
}

TEST_F(KnlSnp, ReceiverGapMap)
{
    auto Keys = [&] {
        std::vector<std::pair<int64, int64>> v;
        for (auto &[k, g] : m_pB->m_receiverState.m_mapPacketGaps)
            v.emplace_back(k, g.m_nEnd);
        return v;
    };
    for (int64 n : {1, 2, 3, 4, 5, 6, 7})
        m_pB->SNP_RecordReceivedPktNum(n, m_usecNow, false);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int64, int64>>{{8, INT64_MAX}}));
    m_pB->SNP_RecordReceivedPktNum(10, m_usecNow, false);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int64, int64>>{{8, 10}, {11, INT64_MAX}}));
    EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.begin()->second.m_usecWhenOKToNack, m_usecNow + 3000);
    m_pB->SNP_RecordReceivedPktNum(8, m_usecNow, false);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int64, int64>>{{9, 10}, {11, INT64_MAX}}));
    m_pB->SNP_RecordReceivedPktNum(9, m_usecNow, false);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int64, int64>>{{11, INT64_MAX}}));
    // Twice: an assertion, nothing changes.
    m_pB->SNP_RecordReceivedPktNum(9, m_usecNow, false);
    EXPECT_EQ(SnpCountAsserts("multiple times"), 1);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int64, int64>>{{11, INT64_MAX}}));
    // Below stop_waiting: nothing.
    m_pB->m_receiverState.m_nStopWaitingPktNum = 20;
    m_pB->SNP_RecordReceivedPktNum(15, m_usecNow, false);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int64, int64>>{{11, INT64_MAX}}));
    m_pB->m_receiverState.m_nStopWaitingPktNum = 0;
    // 61 entries plus one more gap: merged back to 61.
    int64 n = 11;
    while (m_pB->m_receiverState.m_mapPacketGaps.size() < 61) {
        n += 2;
        m_pB->SNP_RecordReceivedPktNum(n, m_usecNow, false);
    }
    n += 2;
    m_pB->SNP_RecordReceivedPktNum(n, m_usecNow, false);
    EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.size(), 61u);
    EXPECT_EQ(SnpCountLog("recv packet gap map badly fragmented"), 1);
}

TEST_F(KnlSnp, ReliableSegmentsOutOfOrderAndUnreliablePieces)
{
    // Two 99-byte messages (header 0x20|3, 0x03): stream [1,101) and [101,201).
    auto Segment = [](int64 nPos, uint8 fill) {
        std::vector<uint8> v = {0x57, uint8(nPos), uint8(nPos >> 8), 0, 0, 0, 0, 0x23, 0x03};
        v.resize(v.size() + 98, fill);
        return v;
    };
    EXPECT_TRUE(Decode(m_pB, 1, Segment(101, 'b')));
    EXPECT_TRUE(TakeReceived(m_pB).empty());
    EXPECT_TRUE(Decode(m_pB, 2, Segment(1, 'a')));
    auto got = TakeReceived(m_pB);
    ASSERT_EQ(got.size(), 2u);
    for (auto *p : got)
        p->Release();
    // At or before the stream position: acknowledged and ignored.
    EXPECT_TRUE(Decode(m_pB, 3, Segment(1, 'a')));
    EXPECT_TRUE(TakeReceived(m_pB).empty());
    EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.rbegin()->first, 4);
    // Unreliable pieces 2, 0, 1 of message 7: delivered with the last one.
    const std::vector<uint8> p2 = {0x3F, 7, 0, 0, 0, 20, 'c', 'c'}, p0 = {0x17, 7, 0, 0, 0, 'a'}, p1 = {0x1F, 7, 0, 0, 0, 10, 'b'};
    std::vector<uint8> q0 = p0, q1 = p1;
    q0.resize(q0.size() + 9, 'a');
    q1.resize(q1.size() + 9, 'b');
    EXPECT_TRUE(Decode(m_pB, 4, p2));
    EXPECT_TRUE(Decode(m_pB, 5, q0));
    EXPECT_TRUE(TakeReceived(m_pB).empty());
    EXPECT_TRUE(Decode(m_pB, 6, q1));
    got = TakeReceived(m_pB);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::string(static_cast<char *>(got[0]->m_pPayload), size_t(got[0]->m_cbSize)),
              std::string(10, 'a') + std::string(10, 'b') + "cc");
    got[0]->Release();
}

// Message numbers count unreliable and reliable messages alike, so the first reliable message
// after more than a million unreliable ones carries a gap above a million: it arrives, the
// connection stays. A number far beyond the highest one seen still closes it.
TEST_F(KnlSnp, ReliableAfterAMillionUnreliableArrives)
{
    SSNPSenderState::Lane &laneA = m_pA->m_senderState.m_vecLanes[0];
    laneA.m_nLastMsgNum = 1000001; // as if that many unreliable messages had gone before
    const uint8 data[20] = {7};
    ASSERT_EQ(Send(m_pA, data, sizeof(data), k_nKelvoNetworkingSend_NoNagle), 1000002);
    ASSERT_EQ(Send(m_pA, data, sizeof(data), k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle), 1000003);
    RunUntil(m_usecNow + 200000);
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_Connected) << m_pB->m_szCloseDebug;
    std::vector<int64> vecNums;
    for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
        vecNums.push_back(p->m_nMessageNumber);
        p->Release();
    }
    EXPECT_EQ(vecNums, (std::vector<int64>{1000002, 1000003}));
    EXPECT_TRUE(m_pA->BReliableDataAllAcked());

    // Header gap 20000 (varint A0 9C 01) from the last reliable 1000003, highest seen 1000003.
    const int64 nPos = m_pB->m_receiverState.m_vecLanes[0].BufferedEnd();
    std::vector<uint8> seg = {0x57};
    for (int i = 0; i < 6; ++i)
        seg.push_back(uint8(nPos >> (8 * i)));
    seg.insert(seg.end(), {0x40, 0xA0, 0x9C, 0x01});
    EXPECT_FALSE(Decode(m_pB, m_pB->m_statsEndToEnd.m_nMaxRecvPktNum + 1, seg));
    EXPECT_STREQ(m_pB->m_szCloseDebug,
                 "Reliable message number lurch.  Last reliable 1000003, offset 20000, highest seen 1000003");
}

TEST_F(KnlSnp, ReliableDeliveryIsLinearInAFullBuffer)
{
    // Many small messages in one buffer: delivery moves a read offset, not the bytes.
    const int nMsgs = 5000;
    std::vector<uint8> stream;
    for (int i = 0; i < nMsgs; ++i) {
        stream.push_back(0x04);
        stream.insert(stream.end(), 4, uint8(i));
    }
    // Everything but the first byte, then the first byte.
    std::vector<uint8> rest = {0x57, 2, 0, 0, 0, 0, 0};
    rest.insert(rest.end(), stream.begin() + 1, stream.end());
    m_pB->m_connectionConfig.RecvBufferMessages.Set(nMsgs + 1);
    EXPECT_TRUE(Decode(m_pB, 1, rest));
    EXPECT_TRUE(Decode(m_pB, 2, {0x57, 1, 0, 0, 0, 0, 0, stream[0]}));
    auto got = TakeReceived(m_pB);
    EXPECT_EQ(int(got.size()), nMsgs);
    for (auto *p : got)
        p->Release();
    EXPECT_EQ(m_pB->m_receiverState.m_vecLanes[0].BufferedBytes(), 0);
}

// ---------------------------------------------------------------------------------------------
// End to end
// ---------------------------------------------------------------------------------------------

struct E2ERow
{
    const char *m_pszName;
    double m_flLoss;
    bool m_bImpaired;
    bool m_bAesGcm; // keys from the handshake, every packet sealed; else the NULL cipher
};

class KnlSnpEndToEnd : public KnlSnpFixture, public ::testing::WithParamInterface<E2ERow>
{
protected:
    void SetUp() override
    {
        std::string strErr;
        ASSERT_TRUE(Start(&strErr, GetParam().m_bAesGcm)) << strErr;
    }
};

std::string Hex(const void *p, size_t cb)
{
    static const char *k_hex = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < cb; ++i) {
        s += k_hex[static_cast<const uint8 *>(p)[i] >> 4];
        s += k_hex[static_cast<const uint8 *>(p)[i] & 15];
    }
    return s;
}

std::string Sha256Hex(const void *p, size_t cb)
{
    unsigned char md[32];
    unsigned int n = 0;
    EVP_Digest(p, cb, md, &n, EVP_sha256(), nullptr);
    return Hex(md, n);
}

TEST_P(KnlSnpEndToEnd, ReliableExactlyOnceUnreliableAtMostOnce)
{
    const E2ERow &row = GetParam();
    LinkImpairment imp;
    imp.m_flLoss = row.m_flLoss;
    if (row.m_bImpaired) {
        imp.m_flDup = 0.02;
        imp.m_flReorder = 0.1;
        imp.m_usecDelay = 20000;
    }
    JoinLink(imp, 1234);
    for (CTestConnection *p : {m_pA, m_pB}) {
        p->m_connectionConfig.SendBufferSize.Set(16 * 1024 * 1024);
        p->m_connectionConfig.RecvBufferMessages.Set(100000);
        p->m_connectionConfig.RecvBufferSize.Set(64 * 1024 * 1024); // everything stays queued until the end
        p->m_connectionConfig.SendRateMin.Set(1000000);
        p->m_connectionConfig.SendRateMax.Set(1000000);
        p->SNP_InitializeConnection(m_usecNow);
    }
    // Named for the row and the process: runs of this test side by side never share a record.
    const std::string strRecord = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/knl_snp_" +
                                  row.m_pszName + "-" + std::to_string(getpid()) + ".bin";
    m_link.m_pRecord = std::fopen(strRecord.c_str(), "wb");
    ASSERT_NE(m_link.m_pRecord, nullptr);

    std::mt19937 rng(99);
    std::vector<int> vecSizes = {0, 1, 31, 32, 1137, 1138, 16500, 16501, 65536, 524288};
    for (int i = 0; i < 10000; ++i)
        vecSizes.push_back(int(rng() % 300));
    std::vector<std::string> vecSentHash;
    std::vector<uint8> buf(524288);
    int nUnreliableSent = 0;
    const int64 usecStart = m_usecNow;
    for (size_t i = 0; i < vecSizes.size(); ++i) {
        for (int j = 0; j < std::max(vecSizes[i], 1200); ++j)
            buf[size_t(j)] = uint8(rng());
        ASSERT_GT(Send(m_pA, buf.data(), vecSizes[i], k_nKelvoNetworkingSend_Reliable), 0);
        vecSentHash.push_back(Sha256Hex(buf.data(), size_t(vecSizes[i])));
        if (i % 100 == 0) {
            Send(m_pA, buf.data(), 1200, 0);
            ++nUnreliableSent;
        }
        if (i == 5) {
            // Too large for unreliable: it goes, and arrives, as the next reliable message.
            ASSERT_GT(Send(m_pA, buf.data(), 16501, 0), 0);
            vecSentHash.push_back(Sha256Hex(buf.data(), 16501));
        }
        if (i % 200 == 0)
            RunUntil(m_usecNow + 5000);
    }
    RunUntil(m_usecNow + 60 * 1000000LL);

    std::vector<std::string> vecGotHash;
    int64 nLastNum = 0;
    int nUnreliableGot = 0;
    bool bConsecutive = true;
    for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
        if (p->m_nFlags & k_nKelvoNetworkingSend_Reliable) {
            bConsecutive = bConsecutive && p->m_nMessageNumber > nLastNum;
            nLastNum = p->m_nMessageNumber;
            vecGotHash.push_back(Sha256Hex(p->m_pPayload, size_t(p->m_cbSize)));
        } else {
            EXPECT_EQ(p->m_cbSize, 1200);
            ++nUnreliableGot;
        }
        p->Release();
    }
    EXPECT_TRUE(bConsecutive);
    EXPECT_EQ(vecGotHash, vecSentHash);
    EXPECT_LE(nUnreliableGot, nUnreliableSent);
    std::printf("[ delivery ] %s: unreliable %d of %d, %lld bytes on the link in %.1f s\n", row.m_pszName,
                nUnreliableGot, nUnreliableSent, (long long)m_link.m_cbOnLink[0], double(m_usecNow - usecStart) / 1e6);
    EXPECT_EQ(SnpCountAsserts(), 0);
    EXPECT_TRUE(m_pA->BReliableDataAllAcked());
    // The receiver's end-to-end tracker saw the link as it was: losses and reordering counted.
    LinkStatsLifetime life;
    life.Clear();
    m_pB->m_statsEndToEnd.GetLifetimeStats(life);
    EXPECT_GT(life.m_nPktsRecvSequenced, 0);
    EXPECT_EQ(life.m_nPktsRecvDropped > 0, row.m_flLoss > 0) << life.m_nPktsRecvDropped;
    EXPECT_EQ(life.m_nPktsRecvOutOfOrder > 0, row.m_bImpaired) << life.m_nPktsRecvOutOfOrder;
    EXPECT_EQ(life.m_nPktsRecvDuplicate > 0, row.m_bImpaired) << life.m_nPktsRecvDuplicate;

    // The independent codec reads every payload and rebuilds the reliable messages.
    std::fclose(m_link.m_pRecord);
    m_link.m_pRecord = nullptr;
    const std::string strOut = strRecord + ".out";
    std::string strKeys;
    if (row.m_bAesGcm) {
        ASSERT_EQ(m_pA->m_eNegotiatedCipher, k_EKelvoNetworkingSocketsCipher_AES_256_GCM);
        ASSERT_EQ(m_pA->m_cbCryptOverhead, 16);
        for (CTestConnection *p : {m_pA, m_pB})
            strKeys += " " + Hex(p->m_keysForTesting.m_keySend, 32) + " " + Hex(p->m_ivSend, 12);
        strKeys = " --aes" + strKeys;
    }
    const std::string strCmd = "python3 " + std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/snp_codec.py " +
                               strRecord + strKeys + " > " + strOut;
    EXPECT_EQ(std::system(strCmd.c_str()), 0);
    std::ifstream in(strOut);
    std::vector<std::string> vecPyHash;
    std::string line;
    while (std::getline(in, line))
        vecPyHash.push_back(line);
    EXPECT_EQ(vecPyHash, vecSentHash);
    std::remove(strRecord.c_str());
    std::remove(strOut.c_str());
}

INSTANTIATE_TEST_SUITE_P(Links, KnlSnpEndToEnd,
                         ::testing::Values(E2ERow{"clean", 0.0, false, false}, E2ERow{"loss0", 0.0, true, false},
                                           E2ERow{"loss1", 0.01, true, false}, E2ERow{"loss10", 0.10, true, false},
                                           E2ERow{"aes_loss0", 0.0, true, true}, E2ERow{"aes_loss1", 0.01, true, true},
                                           E2ERow{"aes_loss10", 0.10, true, true}),
                         [](const ::testing::TestParamInfo<E2ERow> &info) { return std::string(info.param.m_pszName); });

// The detailed status of a connection that carried traffic: the end-to-end figures, the send
// rate and pending bytes the message protocol fills in, and their text.
TEST_F(KnlSnp, DetailedStatusOfALiveConnection)
{
    std::vector<uint8> buf(3000, 'd');
    for (int i = 0; i < 20; ++i)
        Send(m_pA, buf.data(), int(buf.size()), k_nKelvoNetworkingSend_Reliable);
    RunUntil(m_usecNow + 6 * 1000000LL);
    for (CKelvoNetworkingMessage *p : TakeReceived(m_pB))
        p->Release();
    Send(m_pA, buf.data(), 1234, k_nKelvoNetworkingSend_Reliable);
    DetailedConnectionStatus status;
    m_pA->APIGetDetailedConnectionStatus(status, m_usecNow);
    const LinkStats &e2e = status.m_linkStatsEndToEnd;
    EXPECT_EQ(status.m_connectionInfo.m_eState, k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(e2e.m_latest.m_nSendRate, m_pA->SNP_ApplySendRateLimits());
    EXPECT_EQ(e2e.m_latest.m_nPendingBytes, m_pA->m_senderState.PendingBytesTotal());
    EXPECT_GT(e2e.m_latest.m_nPendingBytes, 1234);
    EXPECT_EQ(status.m_nReliableMessagesSent, 21);
    EXPECT_GT(e2e.m_lifetime.m_nPacketsSent, 20);
    EXPECT_EQ(status.m_nPrimaryRelayBackPing, -1);
    std::vector<char> text(size_t(PrintDetailedConnectionStatus(status, nullptr, 0)));
    ASSERT_EQ(PrintDetailedConnectionStatus(status, text.data(), int(text.size())), 0);
    const std::string strText(text.data());
    char szPending[k_cchCommaGrouped];
    CommaGrouped(szPending, e2e.m_latest.m_nPendingBytes);
    EXPECT_EQ(strText.find("End-to-end connection: connected\n    Current rates:\n"), 0u) << strText;
    EXPECT_NE(strText.find(std::string("        Bytes buffered: ") + szPending + "\n"), std::string::npos) << strText;
    EXPECT_NE(strText.find("        Est avail bandwidth: 256.0KB/s  \n"), std::string::npos) << strText;
    EXPECT_NE(strText.find("    No rate stats received from remote host\n"), std::string::npos);
}

TEST_F(KnlSnp, LinkRateFollowsSendRate)
{
    for (int nRate : {1000000, 262144}) {
        for (CTestConnection *p : {m_pA, m_pB}) {
            p->m_connectionConfig.SendBufferSize.Set(16 * 1024 * 1024);
            // The receiving end holds all of it (nothing takes its messages here).
            p->m_connectionConfig.RecvBufferSize.Set(16 * 1024 * 1024);
            p->m_connectionConfig.SendRateMin.Set(nRate);
            p->m_connectionConfig.SendRateMax.Set(nRate);
            p->SNP_InitializeConnection(m_usecNow);
        }
        // Three seconds of data in messages of a size the peer takes (it acks them, so the
        // sender keeps its rate).
        std::vector<uint8> buf(nRate * 3, 'r');
        constexpr int k_cbPiece = 100000;
        for (int cb = 0; cb < int(buf.size()); cb += k_cbPiece)
            Send(m_pA, buf.data(), std::min(k_cbPiece, int(buf.size()) - cb),
                 k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
        RunUntil(m_usecNow + 100000); // past the start
        const int64 cbBefore = m_link.m_cbOnLink[0];
        RunUntil(m_usecNow + 1000000);
        const int64 cbSecond = m_link.m_cbOnLink[0] - cbBefore;
        EXPECT_NEAR(double(cbSecond), double(nRate), 1248.0) << nRate;
        RunUntil(m_usecNow + 10 * 1000000LL);
    }
}

} // namespace

namespace {

class KnlSnpAcks : public KnlSnpFixture
{
protected:
    // A's receiver with nGaps gaps of nNack packets, each followed by nAck received ones.
    void MakeGaps(int nGaps, int nNack, int nAck)
    {
        int64 n = 1;
        for (int g = 0; g < nGaps; ++g) {
            n += nNack;
            for (int i = 0; i < nAck; ++i)
                m_pA->SNP_RecordReceivedPktNum(n++, m_usecNow, false);
        }
        m_pA->m_statsEndToEnd.m_nMaxRecvPktNum = n - 1;
        m_pA->m_statsEndToEnd.m_usecTimeLastRecvSeq = m_usecNow;
        m_usecNow += 10000; // every nack due
    }
    std::vector<uint8> AckFrame(int cbRoom)
    {
        SNPSerializeHelper helper;
        helper.m_cbMaxPlaintextPayload = cbRoom;
        m_pA->SNP_CollectAckBlocks(helper, m_usecNow);
        uint8 *p = m_pA->SNP_WriteAckFrame(helper, helper.m_payload, helper.m_payload + cbRoom, m_usecNow);
        return std::vector<uint8>(helper.m_payload, p ? p : helper.m_payload);
    }
};

TEST_F(KnlSnpAcks, CountByteFromSevenBlocks)
{
    for (int nGaps : {6, 7}) {
        m_pA->m_receiverState.InitPacketGapMap(0, m_usecNow);
        MakeGaps(nGaps, 1, 1);
        const std::vector<uint8> f = AckFrame(200);
        ASSERT_GE(f.size(), 6u);
        if (nGaps == 6) {
            EXPECT_EQ(f[0], 0x98 | 6);
            EXPECT_EQ(f.size(), 5u + 6u);
        } else {
            EXPECT_EQ(f[0], 0x98 | 7);
            EXPECT_EQ(f[5], 7);
            EXPECT_EQ(f.size(), 6u + 7u);
        }
    }
}

TEST_F(KnlSnpAcks, CountsSevenAndEight)
{
    for (int nCount : {7, 8}) {
        m_pA->m_receiverState.InitPacketGapMap(0, m_usecNow);
        MakeGaps(1, nCount, nCount);
        const std::vector<uint8> f = AckFrame(200);
        ASSERT_GE(f.size(), 6u);
        if (nCount == 7) {
            EXPECT_EQ(f[5], 0x77);
            EXPECT_EQ(f.size(), 6u);
        } else {
            EXPECT_EQ(f[5], 0x88); // both upper-bit flags, low bits 0
            EXPECT_EQ(f[6], 1);
            EXPECT_EQ(f[7], 1);
        }
    }
}

TEST_F(KnlSnpAcks, MoreBlocksThanFitSendsTheOldest)
{
    MakeGaps(20, 1, 1);
    const std::vector<uint8> f = AckFrame(5 + 1 + 10); // count byte + 10 one-byte blocks
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[5], 10);
    const int nLatest = f[1] | (f[2] << 8);
    EXPECT_EQ(nLatest, 20); // the tenth gap's received packet, below the highest (40)
}

// Ack frames over random gap maps and rooms equal a plain encoding of the runs: as many of the
// oldest blocks as fit, newest first, the newest sent naming the latest number and its delay,
// counts above 7 with their upper bits in a varint.
TEST_F(KnlSnpAcks, RandomGapMapsEncodeAsTheirRuns)
{
    struct Run
    {
        int64 nNack, nAck, nLatest, usecLatest;
    };
    auto leb = [](std::vector<uint8> &v, uint64 x) {
        for (; x >= 0x80; x >>= 7)
            v.push_back(uint8(x | 0x80));
        v.push_back(uint8(x));
    };
    auto delay = [](int64 usec) { return usec > 0xFFFE * 32 ? 0xFFFF : int(usec >> 5); };
    std::mt19937 rng(59);
    auto count = [&rng]() { return int64(rng() % 10 == 0 ? 8 + rng() % 1100 : 1 + rng() % 9); };
    for (int iter = 0; iter < 300; ++iter) {
        const int64 usecInit = m_usecNow;
        m_pA->m_receiverState.InitPacketGapMap(0, m_usecNow);
        std::vector<Run> runs(1 + rng() % 58);
        int64 n = 1;
        for (Run &run : runs) {
            run.nNack = count();
            run.nAck = count();
            n += run.nNack;
            for (int64 i = 0; i < run.nAck; ++i) {
                m_usecNow += rng() % 2000;
                m_pA->SNP_RecordReceivedPktNum(n++, m_usecNow, false);
            }
            run.nLatest = n - 1;
            run.usecLatest = m_usecNow;
        }
        m_pA->m_statsEndToEnd.m_nMaxRecvPktNum = n - 1;
        m_pA->m_statsEndToEnd.m_usecTimeLastRecvSeq = m_usecNow;
        m_usecNow += 10000; // every nack due
        const int cbRoom = int(rng() % 400);
        std::vector<std::vector<uint8>> blocks;
        size_t nFit = 0, cbFrame = 5;
        for (const Run &run : runs) {
            std::vector<uint8> b{uint8(((run.nAck & 7) << 4) | (run.nAck > 7 ? 0x80 : 0) | (run.nNack & 7) |
                                       (run.nNack > 7 ? 0x08 : 0))};
            if (run.nAck > 7)
                leb(b, uint64(run.nAck >> 3));
            if (run.nNack > 7)
                leb(b, uint64(run.nNack >> 3));
            const size_t cb = cbFrame + b.size() + (blocks.size() == 6 ? 1 : 0);
            if (cb > size_t(cbRoom))
                break;
            cbFrame = cb;
            blocks.push_back(b);
            nFit = blocks.size();
        }
        std::vector<uint8> want;
        if (cbRoom >= 5) {
            const int64 nLatest = nFit ? runs[nFit - 1].nLatest : 0;
            const int nDelay = delay(m_usecNow - (nFit ? runs[nFit - 1].usecLatest : usecInit));
            want = {uint8(0x98 | std::min<size_t>(nFit, 7)), uint8(nLatest), uint8(nLatest >> 8), uint8(nDelay),
                    uint8(nDelay >> 8)};
            if (nFit > 6)
                want.push_back(uint8(nFit));
            for (size_t i = nFit; i-- > 0;)
                want.insert(want.end(), blocks[i].begin(), blocks[i].end());
        }
        ASSERT_EQ(AckFrame(cbRoom), want) << "iteration " << iter << ", room " << cbRoom << ", " << runs.size()
                                          << " gaps";
    }
}

TEST_F(KnlSnpAcks, NackNotDueStopsCollection)
{
    m_pA->SNP_RecordReceivedPktNum(1, m_usecNow, false);
    m_pA->SNP_RecordReceivedPktNum(3, m_usecNow, false);
    m_pA->m_statsEndToEnd.m_nMaxRecvPktNum = 3;
    m_usecNow += 1000;
    SNPSerializeHelper helper;
    m_pA->SNP_CollectAckBlocks(helper, m_usecNow);
    EXPECT_EQ(helper.m_nBlocksCollected, 0);
    m_usecNow += 2000;
    m_pA->SNP_CollectAckBlocks(helper, m_usecNow);
    EXPECT_EQ(helper.m_nBlocksCollected, 1);
    EXPECT_EQ(m_pA->m_receiverState.m_itPendingNack, std::prev(m_pA->m_receiverState.m_mapPacketGaps.end()));
}

// Ack frames decoded with the packet-decode log on take every block through the decoder's
// general step; with it off, runs of blocks that name no packet in flight (nor the one the
// statistics time) are passed in one loop. Both sides send the same packets, some timed out,
// and decode the same random ack frames (numbers relative to their own packets): each side's
// packets end up acked, in flight or nacked alike, with the same byte counts, retries,
// stop_waiting mark and timed packet.
TEST_F(KnlSnpAcks, BlocksPassedWithoutEffectDecodeAsTheGeneralStep)
{
    struct Case
    {
        int nPackets;        // sent before each frame
        int nReliablePct;    // packets carrying a reliable message
        int nTimeoutPct;     // rounds in which the packets so far time out first
        int nBigCountPct;    // blocks with a count above 7 (upper bits in a varint)
        int nMaxRun;         // largest ordinary ack or nack count
    } cases[] = {
        {70, 100, 0, 0, 3}, {70, 50, 30, 5, 7}, {20, 30, 50, 20, 9}, {120, 80, 20, 10, 2}, {5, 100, 0, 50, 12},
    };
    m_pA->m_connectionConfig.LogLevel_PacketDecode.Set(k_ESpewLevel_Debug); // the general step only
    std::vector<int64> vecSent[2];
    std::mt19937 rng(1511);
    std::vector<uint8> buf(300, 'k');
    struct Outcome
    {
        std::vector<int> vecPkt; // per packet sent: 0 gone, 1 in flight, 2 nacked
        int cbPending, cbSent, nRetries, nStatsPkt, nMinWaiting;
        bool operator==(const Outcome &) const = default;
    };
    auto outcome = [&](int i) {
        CTestConnection *p = Side(i);
        const SSNPSenderState &s = p->m_senderState;
        Outcome o{{}, s.m_cbPendingReliable, s.m_cbSentUnackedReliable, s.m_listReadyRetryReliableRange.Count(), -1, -1};
        for (size_t k = 0; k < vecSent[i].size(); ++k) {
            const auto it = s.m_mapInFlightPacketsByPktNum.find(vecSent[i][k]);
            o.vecPkt.push_back(it == s.m_mapInFlightPacketsByPktNum.end() ? 0 : it->second.m_bNack ? 2 : 1);
            if (p->m_statsEndToEnd.m_pktNumInFlight == vecSent[i][k])
                o.nStatsPkt = int(k);
            if (s.m_nMinPktNumWaitingOnAck == vecSent[i][k])
                o.nMinWaiting = int(k);
        }
        return o;
    };
    int nFrames = 0;
    bool bSeen[4] = {}; // gone, in flight, nacked; a timed packet acked or lost
    for (const Case &c : cases) {
        for (int iRound = 0; iRound < 12; ++iRound) {
            const bool bTimeout = int(rng() % 100) < c.nTimeoutPct;
            const bool bReliable = int(rng() % 100) < c.nReliablePct;
            if (bTimeout) {
                m_usecNow += 1100000; // past the time-out without a ping, before expiry
                for (int i = 0; i < 2; ++i)
                    Side(i)->SNP_CheckInFlightTimeouts(m_usecNow);
            }
            for (int k = 0; k < c.nPackets; ++k) {
                const int cb = 1 + int(rng() % 200);
                m_usecNow += 100;
                for (int i = 0; i < 2; ++i) {
                    CTestConnection *p = Side(i);
                    Transport(p).m_pLink = nullptr; // nothing arrives: the frames below are the acks
                    Send(p, buf.data(), cb, (bReliable ? k_nKelvoNetworkingSend_Reliable : 0) | k_nKelvoNetworkingSend_NoNagle);
                    p->m_senderState.m_flTokenBucket = 1e6f;
                    ASSERT_TRUE(Transport(p).SendDataPacket(m_usecNow));
                    vecSent[i].push_back(p->m_statsEndToEnd.m_nNextSendSequenceNumber - 1);
                }
            }
            // Runs newest first from a random latest packet of this round, down at most to the
            // first packet sent.
            const size_t nTotal = vecSent[0].size();
            const size_t idxLatest = nTotal - 1 - rng() % size_t(c.nPackets);
            std::vector<std::pair<int64, int64>> vecRuns; // (ack, nack)
            int64 nLeft = int64(idxLatest);
            while (vecRuns.size() < 255 && nLeft > 0) {
                auto count = [&](int64 nMin) {
                    return int(rng() % 100) < c.nBigCountPct ? int64(8 + rng() % 40) : int64(nMin + rng() % c.nMaxRun);
                };
                const int64 nAck = std::min(count(1), nLeft), nNack = std::min(count(0), nLeft - nAck);
                vecRuns.emplace_back(nAck, nNack);
                nLeft -= nAck + nNack;
            }
            // Half the frames find a packet timed by the end-to-end statistics (as when a stats
            // message went in it), of this round or an older one no longer in flight.
            const int64 idxTimed = rng() % 2 ? int64(rng() % 2 ? nTotal - 1 - rng() % size_t(c.nPackets) : rng() % nTotal) : -1;
            for (int i = 0; i < 2; ++i) {
                CTestConnection *p = Side(i);
                if (idxTimed >= 0)
                    p->m_statsEndToEnd.m_pktNumInFlight = vecSent[i][size_t(idxTimed)];
                const int64 nLatest = vecSent[i][idxLatest];
                std::vector<uint8> f{uint8(0x98 | std::min<size_t>(vecRuns.size(), 7)), uint8(nLatest), uint8(nLatest >> 8), 0xFF, 0xFF};
                if (vecRuns.size() > 6)
                    f.push_back(uint8(vecRuns.size()));
                for (const auto &[nAck, nNack] : vecRuns) {
                    f.push_back(uint8(((nAck & 7) << 4) | (nAck > 7 ? 0x80 : 0) | (nNack & 7) | (nNack > 7 ? 0x08 : 0)));
                    if (nAck > 7)
                        f.push_back(uint8(nAck >> 3));
                    if (nNack > 7)
                        f.push_back(uint8(nNack >> 3));
                }
                ASSERT_TRUE(Decode(p, p->m_statsEndToEnd.m_nMaxRecvPktNum + 1, f)) << "frame " << nFrames;
                EXPECT_EQ(p->GetState(), k_EKelvoNetworkingConnectionState_Connected);
                CheckInvariants(p);
            }
            const Outcome o = outcome(0);
            ASSERT_EQ(o, outcome(1)) << "frame " << nFrames << ", " << vecRuns.size() << " blocks";
            for (int nKind : o.vecPkt)
                bSeen[nKind] = true;
            bSeen[3] |= idxTimed >= 0 && o.nStatsPkt < 0 && m_pA->m_statsEndToEnd.m_pktNumInFlight == 0;
            ++nFrames;
        }
    }
    // Every kind of packet outcome was reached, and a timed packet among them.
    EXPECT_EQ(std::count(bSeen, bSeen + 4, true), 4);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

TEST_F(KnlSnp, LongReliableMessageOneSegmentPerPacket)
{
    std::vector<uint8> buf(5000, 'L');
    Send(m_pA, buf.data(), 5000, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    std::vector<int> sizes;
    while (!m_pA->m_senderState.m_messagesQueued.IsEmpty()) {
        m_pA->m_senderState.m_flTokenBucket = 1e6f;
        const int nBefore = m_pA->m_senderState.m_cbPendingReliable;
        ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
        sizes.push_back(nBefore - m_pA->m_senderState.m_cbPendingReliable);
        EXPECT_EQ(m_pA->SNP_StatsNextSendPktNum() - 1, int64(sizes.size()));
    }
    ASSERT_EQ(sizes.size(), 5u);
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], m_pA->m_cbMaxReliableSegment);
}

TEST_F(KnlSnp, RetryThatDoesNotFitEndsCollection)
{
    std::vector<uint8> buf(1000, 'R');
    Send(m_pA, buf.data(), 1000, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    auto &pkt = *std::next(m_pA->m_senderState.m_mapInFlightPacketsByPktNum.begin());
    m_pA->SNP_MarkPacketNacked(pkt.first, pkt.second, "NACK");
    Send(m_pA, buf.data(), 10, k_nKelvoNetworkingSend_NoNagle);
    Transport(m_pA).m_cbMaxEncryptedPayload = 200; // the 1002-byte retry does not fit
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    EXPECT_EQ(Transport(m_pA).m_vecSent.back().second.size(), 2u);
    EXPECT_EQ(m_pA->m_senderState.m_cbPendingUnreliable, 10);
}

// A retried range that does not fit as the first segment of a full-size packet is reported, with
// what it needs and what is left (here the connection's payload limit fell after it was sent, as
// when the path's packet size drops); not in a packet the transport made smaller, nor behind an
// ack frame of many required blocks, nor when it fits. Either way it waits, whole.
TEST_F(KnlSnp, RetryThatCannotFitAFullSizePacketIsReported)
{
    struct Case
    {
        const char *pszName;
        int cbConnectionLimit;  // 0: unchanged
        int cbTransportLimit;   // 0: unchanged
        int nAckGaps;           // gaps in what A received, each nack due
        bool bReported, bRetrySent;
    } cases[] = {
        {"full-size packet", 500, 0, 0, true, false},
        {"packet made smaller by the transport", 0, 200, 0, false, false},
        {"behind an ack frame of 20 required blocks", 500, 0, 20, false, false},
        {"the retry fits", 0, 0, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        TearDown();
        SetUp();
        std::vector<uint8> buf(1000, 'R');
        Send(m_pA, buf.data(), 1000, k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
        ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
        auto &pkt = *std::next(m_pA->m_senderState.m_mapInFlightPacketsByPktNum.begin());
        m_pA->SNP_MarkPacketNacked(pkt.first, pkt.second, "NACK");
        ASSERT_EQ(m_pA->m_senderState.m_listReadyRetryReliableRange.Count(), 1);
        if (c.nAckGaps) {
            int64 n = 1;
            for (int g = 0; g < c.nAckGaps; ++g)
                m_pA->SNP_RecordReceivedPktNum(n += 2, m_usecNow, false);
            m_pA->m_statsEndToEnd.m_nMaxRecvPktNum = n;
            m_pA->m_statsEndToEnd.m_usecTimeLastRecvSeq = m_usecNow;
            m_usecNow += 10000; // every nack due
        }
        if (c.cbConnectionLimit)
            m_pA->m_cbMaxPlaintextPayload = c.cbConnectionLimit;
        if (c.cbTransportLimit)
            Transport(m_pA).m_cbMaxEncryptedPayload = c.cbTransportLimit;
        m_pA->m_senderState.m_flTokenBucket = 1e6f;
        const int nAssertsBefore = SnpCountAsserts("We cannot fit reliable segment");
        ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
        EXPECT_EQ(SnpCountAsserts("We cannot fit reliable segment") - nAssertsBefore, c.bReported ? 1 : 0);
        if (c.bReported) {
            // 7 header bytes (absolute position) and the 1002 stream bytes; the 500-byte payload
            // less its 2-byte stop_waiting frame.
            EXPECT_EQ(SnpCountAsserts("We cannot fit reliable segment, need 1009 bytes, only 498 remaining"), 1);
        }
        EXPECT_EQ(m_pA->m_senderState.m_listReadyRetryReliableRange.IsEmpty(), c.bRetrySent);
    }
}

TEST_F(KnlSnp, QueueingWhileConnectingSchedulesNothing)
{
    m_pA->SetState(k_EKelvoNetworkingConnectionState_Connecting, m_usecNow);
    m_pA->ClearNextThinkTime();
    const uint8 b = 1;
    bool bThink = true;
    CKelvoNetworkingMessage *pMsg = CKelvoNetworkingMessage::New(1);
    std::memcpy(pMsg->m_pPayload, &b, 1);
    pMsg->m_nFlags = k_nKelvoNetworkingSend_NoNagle | 16;
    EXPECT_EQ(m_pA->SNP_SendMessage(pMsg, m_usecNow, &bThink), 1);
    EXPECT_FALSE(bThink);
    EXPECT_FALSE(m_pA->IsScheduled());
    // Connected: flag 16 with an out-flag asks the caller to think.
    m_pA->SetState(k_EKelvoNetworkingConnectionState_Connected, m_usecNow);
    pMsg = CKelvoNetworkingMessage::New(1);
    pMsg->m_nFlags = k_nKelvoNetworkingSend_NoNagle | 16;
    EXPECT_EQ(m_pA->SNP_SendMessage(pMsg, m_usecNow, &bThink), 2);
    EXPECT_TRUE(bThink);
}

TEST_F(KnlSnp, TwentyFirstBufferedPieceDropsTheOldest)
{
    // Pieces of 21 different messages, none complete; the 22nd message's piece drops message 1.
    for (int64 n = 1; n <= 22; ++n)
        ASSERT_TRUE(Decode(m_pB, n, {0x1F, uint8(n), 0, 0, 0, 5, 'p'}));
    const CSNPUnreliablePieces &pieces = m_pB->m_receiverState.m_vecLanes[0].m_unreliablePieces;
    EXPECT_EQ(pieces.Count(), 21);
    EXPECT_EQ(pieces.OldestMsgNum(), 2);
}

// A message the full send buffer would refuse is refused by the API's send with 25 and the
// rate-limited warning, before anything is queued; once the buffer has room, sends go again.
TEST_F(KnlSnp, SendIntoFullBufferRefused)
{
    m_pA->m_connectionConfig.SendBufferSize.Set(1000);
    const std::vector<uint8> data(600, 7);
    int64 nMsgNum = 0;
    ASSERT_EQ(m_pA->APISendMessage(data.data(), uint32(data.size()), k_nKelvoNetworkingSend_Unreliable, &nMsgNum),
              k_EResultOK);
    EXPECT_EQ(nMsgNum, 1);
    ResetRateLimitedWarningsForTest();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_pA->APISendMessage(data.data(), uint32(data.size()), k_nKelvoNetworkingSend_Reliable, &nMsgNum),
                  EResult(25));
        EXPECT_EQ(nMsgNum, -1);
    }
    // A warning each time (two are within the rate limit's budget).
    EXPECT_EQ(SnpCountLog("Connection already has 600 bytes pending, cannot queue any more messages"), 2);
    const SSNPSenderState &s = m_pA->m_senderState;
    EXPECT_EQ(s.PendingBytesTotal(), 600);
    EXPECT_EQ(s.m_messagesQueued.m_nMessageCount, 1);
    EXPECT_EQ(s.m_vecLanes[0].m_nLastMsgNum, 1);
    // 400 bytes still fit.
    EXPECT_EQ(m_pA->APISendMessage(data.data(), 400, k_nKelvoNetworkingSend_Unreliable, &nMsgNum), k_EResultOK);
    EXPECT_EQ(nMsgNum, 2);
    EXPECT_EQ(s.PendingBytesTotal(), 1000);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// Debug and sanitizer builds check the sender's bookkeeping (the in-flight map's order, the
// reliable byte counts) on the ack frame of every packet whose number is a multiple of 256.
TEST_F(KnlSnp, SenderSelfChecksRunOnEvery256thPacket)
{
    if (!k_bSNPSenderSelfChecks)
        KL_SKIP_IN_THIS_BUILD("a release build leaves the sender's self-checks out");
    m_pB->m_senderState.m_cbPendingReliable += 7; // a count that disagrees with the queues
    const std::vector<uint8> ack = {0x98, 0, 0, 0xFF, 0xFF}; // latest 0, no blocks
    for (int64 n = 1; n <= 255; ++n)
        ASSERT_TRUE(Decode(m_pB, n, ack));
    EXPECT_EQ(SnpCountAsserts("reliable byte counts"), 0);
    ASSERT_TRUE(Decode(m_pB, 256, ack));
    EXPECT_EQ(SnpCountAsserts("reliable byte counts: pending 7 (counted 0)"), 1);
    m_pB->m_senderState.m_cbPendingReliable -= 7;
}

namespace {
// One piece of unreliable message nMsgNum at nOffset, cb bytes of fill, as the only segment of a
// packet (its number in 4 bytes, its size the rest of the payload).
std::vector<uint8> UnreliablePiece(int64 nMsgNum, int nOffset, char fill, int cb, bool bLast)
{
    std::vector<uint8> v = {uint8((bLast ? 0x20 : 0) | 0x10 | (nOffset ? 0x08 : 0) | 7)};
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8(uint64(nMsgNum) >> (8 * i)));
    uint8 varint[5];
    if (nOffset)
        v.insert(v.end(), varint, WriteVarint(varint, varint + sizeof(varint), uint64(nOffset)));
    v.insert(v.end(), size_t(cb), uint8(fill));
    return v;
}
} // namespace

// Unreliable messages made from pieces, each piece in a packet of its own: a message is delivered
// once its pieces cover it without a hole up to its last piece, later pieces over earlier ones
// where they overlap, and with it every piece of that message goes (those past the last too);
// a repeated piece is ignored with a warning, a hole keeps the pieces, other messages' pieces
// stay; a 22nd piece drops the oldest message's pieces, with a warning when the new piece
// belongs to an older message.
TEST_F(KnlSnp, UnreliablePiecesMakeMessages)
{
    struct Piece
    {
        int64 nMsgNum;
        int nOffset;
        char fill;
        int cb;
        bool bLast;
    };
    struct Case
    {
        const char *pszName;
        std::vector<Piece> pieces;
        std::vector<std::pair<int64, std::string>> delivered;
        int nLeft;
        const char *pszLog; // a line expected once (null: none)
    };
    std::vector<Piece> vecExpiry;
    for (int64 n = 2; n <= 22; ++n)
        vecExpiry.push_back({n, 0, 'p', 1, false});
    vecExpiry.push_back({1, 0, 'q', 1, false});
    const Case cases[] = {
        {"in_order", {{1, 0, 'a', 10, false}, {1, 10, 'b', 5, true}}, {{1, "aaaaaaaaaabbbbb"}}, 0, nullptr},
        {"last_first", {{1, 10, 'b', 5, true}, {1, 0, 'a', 10, false}}, {{1, "aaaaaaaaaabbbbb"}}, 0, nullptr},
        {"hole_waits", {{1, 0, 'a', 10, false}, {1, 12, 'b', 5, true}}, {}, 2, nullptr},
        {"repeat_ignored",
         {{1, 0, 'a', 10, false}, {1, 0, 'x', 10, false}, {1, 10, 'b', 5, true}},
         {{1, "aaaaaaaaaabbbbb"}},
         0,
         "Received unreliable msg 1 segment offset 0 twice.  Sizes 10,10, last=0,0"},
        {"overlap_later_wins", {{1, 0, 'a', 10, false}, {1, 5, 'b', 10, true}}, {{1, "aaaaabbbbbbbbbb"}}, 0, nullptr},
        {"earlier_reaches_past_last",
         {{1, 0, 'a', 20, false}, {1, 5, 'b', 5, true}},
         {{1, "aaaaabbbbbaaaaaaaaaa"}},
         0,
         nullptr},
        {"past_last_dropped",
         {{1, 20, 'c', 5, false}, {1, 0, 'a', 10, false}, {1, 10, 'b', 5, true}},
         {{1, "aaaaaaaaaabbbbb"}},
         0,
         nullptr},
        {"other_message_stays",
         {{1, 0, 'a', 10, false}, {2, 0, 'x', 3, false}, {1, 10, 'b', 5, true}},
         {{1, "aaaaaaaaaabbbbb"}},
         1,
         nullptr},
        {"empty_last_piece", {{1, 0, 'a', 3, false}, {1, 3, 'e', 0, true}}, {{1, "aaa"}}, 0, nullptr},
        {"expiry_of_newer_warns", vecExpiry, {}, 21,
         "SNP expiring unreliable segments for msg 2, while receiving unreliable segments for msg 1"},
    };
    int64 nPkt = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        m_pB->m_receiverState.m_vecLanes[0].m_unreliablePieces = CSNPUnreliablePieces{};
        m_pB->m_receiverState.m_vecLanes[0].m_nHighestSeenMsgNum = 0;
        ResetRateLimitedWarningsForTest();
        const int nLogBefore = c.pszLog ? SnpCountLog(c.pszLog) : 0;
        for (const Piece &piece : c.pieces) {
            const auto bytes = UnreliablePiece(piece.nMsgNum, piece.nOffset, piece.fill, piece.cb, piece.bLast);
            ASSERT_TRUE(Decode(m_pB, nPkt++, bytes));
        }
        std::vector<std::pair<int64, std::string>> got;
        for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
            const std::string strPayload(static_cast<const char *>(p->m_pPayload), size_t(p->m_cbSize));
            got.emplace_back(p->m_nMessageNumber, strPayload);
            p->Release();
        }
        EXPECT_EQ(got, c.delivered);
        EXPECT_EQ(m_pB->m_receiverState.m_vecLanes[0].m_unreliablePieces.Count(), c.nLeft);
        if (c.pszLog)
            EXPECT_EQ(SnpCountLog(c.pszLog) - nLogBefore, 1);
    }
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// The piece that would complete a message the full receive queue refuses is kept with the others
// (the message stays incomplete) and the packet's ack is withheld; a later piece of the message
// then completes it once the queue has room.
TEST_F(KnlSnp, RefusedUnreliablePieceIsKept)
{
    CSNPUnreliablePieces &pieces = m_pB->m_receiverState.m_vecLanes[0].m_unreliablePieces;
    ASSERT_TRUE(Decode(m_pB, 1, UnreliablePiece(1, 0, 'a', 10, false)));
    m_pB->m_connectionConfig.RecvBufferMessages.Set(0);
    ASSERT_TRUE(Decode(m_pB, 2, UnreliablePiece(1, 10, 'b', 5, true)));
    EXPECT_TRUE(TakeReceived(m_pB).empty());
    EXPECT_EQ(pieces.Count(), 2);
    // Packet 2 was not acknowledged: the receiver still waits for it.
    EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.rbegin()->first, 2);
    m_pB->m_connectionConfig.RecvBufferMessages.Set(100);
    ASSERT_TRUE(Decode(m_pB, 3, UnreliablePiece(1, 20, 'c', 1, false)));
    const auto got = TakeReceived(m_pB);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::string(static_cast<const char *>(got[0]->m_pPayload), size_t(got[0]->m_cbSize)), "aaaaaaaaaabbbbb");
    got[0]->Release();
    EXPECT_TRUE(pieces.IsEmpty());
}

TEST_F(KnlSnp, RandomQueuesRoundTrip)
{
    std::mt19937 rng(5);
    std::map<int64, int> mapSent;
    m_pB->m_connectionConfig.RecvBufferSize.Set(16 * 1024 * 1024);
    m_pB->m_connectionConfig.RecvBufferMessages.Set(100000);

    for (int round = 0; round < 200; ++round) {
        const int nMsgs = 1 + int(rng() % 6);
        for (int i = 0; i < nMsgs; ++i) {
            std::vector<uint8> buf(rng() % 1500, uint8(rng()));
            const int nFl = (rng() & 1) ? k_nKelvoNetworkingSend_Reliable : 0;
            mapSent[Send(m_pA, buf.data(), int(buf.size()), nFl)] = int(buf.size()) * (nFl ? -1 : 1);
        }
        // At least 100 bytes: no 1500-byte message needs more than the 21 pieces a receiver buffers.
        Transport(m_pA).m_cbMaxEncryptedPayload = 100 + int(rng() % 1220);
        ASSERT_NO_FATAL_FAILURE(SendAllQueuedToB());
    }
    int64 nReliable = 0, nUnreliable = 0;
    for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
        ++((p->m_nFlags & k_nKelvoNetworkingSend_Reliable) ? nReliable : nUnreliable);
        mapSent.erase(p->m_nMessageNumber);
        p->Release();
    }
    EXPECT_EQ(nReliable, m_pA->m_senderState.m_nReliableMessagesSent);
    EXPECT_EQ(nUnreliable, m_pA->m_senderState.m_nUnreliableMessagesSent);
    EXPECT_TRUE(mapSent.empty()) << mapSent.size() << " missing, the first " << mapSent.begin()->first;
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// One packet of unreliable and reliable messages reaches the receive queue in the order it was
// decoded, each message held to the count and byte limits as it comes (a limit reached in the
// middle of the packet refuses exactly the messages past it, with one warning each), and a
// refusal withholds the packet's ack; more messages than one hand-off holds arrive all in order.
TEST_F(KnlSnp, PacketOfMessagesMeetsTheReceiveLimitsInOrder)
{
    struct Row
    {
        const char *pszName;
        std::vector<int> vecSizes; // negative: a reliable message of that many bytes
        int nMaxMessages, nMaxBytes;
        std::vector<int> vecDelivered; // indexes into vecSizes
        int nCountWarnings, nByteWarnings;
    };
    std::vector<int> vecHundred(100, 1), vecAll(100);
    for (int i = 0; i < 100; ++i)
        vecAll[size_t(i)] = i;
    const Row rows[] = {
        {"mixed, no limit", {5, -5, 5, -5, 5}, 1000, 1 << 20, {0, 1, 2, 3, 4}, 0, 0},
        {"count reached by the reliable one", {10, 10, -10, 10, 10}, 3, 1 << 20, {0, 1, 2}, 2, 0},
        {"bytes: a large one refused, later small ones fit", {10, 50, 5, -3}, 1000, 20, {0, 2, 3}, 0, 1},
        {"more than one hand-off holds", vecHundred, 1000, 1 << 20, vecAll, 0, 0},
        // Last: the refused reliable message stays in the stream buffer.
        {"count reached before the reliable one", {10, 10, -10, 10}, 2, 1 << 20, {0, 1}, 2, 0},
    };
    // The rows run one after another on the same pair, each taking all it received.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        m_pB->m_connectionConfig.RecvBufferMessages.Set(row.nMaxMessages);
        m_pB->m_connectionConfig.RecvBufferSize.Set(row.nMaxBytes);
        std::vector<int64> vecNums;
        for (int cb : row.vecSizes) {
            const std::vector<uint8> buf(size_t(std::abs(cb)), uint8(vecNums.size()));
            vecNums.push_back(Send(m_pA, buf.data(), int(buf.size()),
                                   (cb < 0 ? k_nKelvoNetworkingSend_Reliable : 0) | k_nKelvoNetworkingSend_NoNagle));
            ASSERT_GT(vecNums.back(), 0);
        }
        m_usecNow += 1000;
        m_pA->m_senderState.m_flTokenBucket = 1e6f;
        ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
        ASSERT_TRUE(m_pA->m_senderState.m_messagesQueued.IsEmpty()) << "all in one packet";
        const auto sent = Transport(m_pA).m_vecSent.back();
        const int nCountBefore = SnpCountLog("messages already queued"), nBytesBefore = SnpCountLog("bytes exceeds limit");
        const int64 nSentinelBefore = m_pB->m_receiverState.m_mapPacketGaps.rbegin()->first;
        ResetRateLimitedWarningsForTest();
        ASSERT_TRUE(Receive(m_pB, uint16(sent.first), sent.second));
        std::vector<int64> vecGot, vecWant;
        for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
            vecGot.push_back(p->m_nMessageNumber);
            const size_t i = size_t(std::find(vecNums.begin(), vecNums.end(), p->m_nMessageNumber) - vecNums.begin());
            ASSERT_LT(i, vecNums.size());
            EXPECT_EQ(p->m_cbSize, std::abs(row.vecSizes[i]));
            EXPECT_EQ(p->m_nFlags, row.vecSizes[i] < 0 ? k_nKelvoNetworkingSend_Reliable : 0);
            EXPECT_EQ(p->m_conn, m_hB);
            EXPECT_EQ(p->m_identitySender.m_eType, m_pB->m_identityRemote.m_eType);
            if (p->m_cbSize > 0) {
                EXPECT_EQ(static_cast<const uint8 *>(p->m_pPayload)[0], uint8(i));
            }
            p->Release();
        }
        for (int i : row.vecDelivered)
            vecWant.push_back(vecNums[size_t(i)]);
        EXPECT_EQ(vecGot, vecWant);
        EXPECT_EQ(SnpCountLog("messages already queued") - nCountBefore, row.nCountWarnings);
        EXPECT_EQ(SnpCountLog("bytes exceeds limit") - nBytesBefore, row.nByteWarnings);
        const bool bRefused = vecWant.size() < row.vecSizes.size();
        EXPECT_EQ(m_pB->m_receiverState.m_mapPacketGaps.rbegin()->first != nSentinelBefore, !bRefused)
            << "the packet's ack is withheld exactly when a message was refused";
        EXPECT_EQ(SnpCountAsserts(), 0);
    }
}

// Runs of small unreliable messages take the short roads (written straight into the packet,
// decoded inline into blocks taken a few at a time, appended to the receive queues as one
// chain): their packet bytes are the format's (absolute number first, then implicit numbers,
// the last in size form 7), and random mixes with reliable, larger and cut messages over random
// payload limits arrive exactly once, in order, intact and stamped, in both the connection's
// queue and its poll group's.
TEST_F(KnlSnp, SmallMessageRunsKeepTheirFormAndArriveStamped)
{
    const uint8 a[2] = {'a', 'a'}, c[3] = {'c', 'c', 'c'};
    const int64 n1 = Send(m_pA, a, 2, k_nKelvoNetworkingSend_NoNagle);
    Send(m_pA, nullptr, 0, k_nKelvoNetworkingSend_NoNagle);
    Send(m_pA, c, 3, k_nKelvoNetworkingSend_NoNagle);
    m_usecNow += 1000;
    m_pA->m_senderState.m_flTokenBucket = 1e6f;
    ASSERT_TRUE(Transport(m_pA).SendDataPacket(m_usecNow));
    const std::vector<uint8> &pkt = Transport(m_pA).m_vecSent.back().second;
    const std::vector<uint8> vecTail = {0x30, uint8(n1), uint8(n1 >> 8), uint8(n1 >> 16), uint8(n1 >> 24), 2, 'a', 'a',
                                        0x20, 0, 0x27, 'c', 'c', 'c'};
    ASSERT_GE(pkt.size(), vecTail.size());
    EXPECT_EQ(std::vector<uint8>(pkt.end() - std::ptrdiff_t(vecTail.size()), pkt.end()), vecTail);
    ASSERT_TRUE(Receive(m_pB, uint16(Transport(m_pA).m_vecSent.back().first), pkt));
    for (CKelvoNetworkingMessage *p : TakeReceived(m_pB))
        p->Release();

    auto *pGroup = new CKelvoNetworkPollGroup(m_pSockets);
    m_pB->SetPollGroup(pGroup);
    m_pB->SetUserData(77);
    m_pB->m_connectionConfig.RecvBufferSize.Set(64 * 1024 * 1024);
    m_pB->m_connectionConfig.RecvBufferMessages.Set(1000000);
    std::mt19937 rng(11);
    std::map<int64, std::vector<uint8>> mapSent; // message number -> bytes (flags in the first)
    for (int round = 0; round < 60; ++round) {
        const int nMsgs = 1 + int(rng() % 120);
        for (int i = 0; i < nMsgs; ++i) {
            const uint32 r = rng() % 100;
            const int cb = r < 80 ? int(rng() % 41) : r < 90 ? 100 + int(rng() % 100) : r < 95 ? int(rng() % 1500) : 5;
            const int nFlags = (r >= 95 ? k_nKelvoNetworkingSend_Reliable : 0) | k_nKelvoNetworkingSend_NoNagle;
            std::vector<uint8> buf(static_cast<size_t>(cb), 0);
            for (uint8 &b : buf)
                b = uint8(rng());
            const int64 n = Send(m_pA, buf.data(), cb, nFlags);
            ASSERT_GT(n, 0);
            buf.insert(buf.begin(), uint8(nFlags & k_nKelvoNetworkingSend_Reliable));
            mapSent[n] = std::move(buf);
        }
        Transport(m_pA).m_cbMaxEncryptedPayload = 100 + int(rng() % 1220);
        ASSERT_NO_FATAL_FAILURE(SendAllQueuedToB());
    }
    std::vector<KelvoNetworkingMessage_t *> vecGroup;
    {
        std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
        for (auto *p = pGroup->m_queueRecvMessages.m_pFirst; p; p = p->m_linksSecondaryQueue.m_pNext)
            vecGroup.push_back(p);
    }
    const std::vector<CKelvoNetworkingMessage *> vecGot = TakeReceived(m_pB);
    ASSERT_EQ(vecGot.size(), mapSent.size());
    EXPECT_TRUE(std::equal(vecGot.begin(), vecGot.end(), vecGroup.begin(), vecGroup.end()))
        << "the poll group's queue holds the same messages in the same order";
    auto it = mapSent.begin();
    for (CKelvoNetworkingMessage *p : vecGot) {
        ASSERT_EQ(p->m_nMessageNumber, it->first);
        const std::vector<uint8> &want = it->second;
        EXPECT_EQ(p->m_nFlags, int(want[0]));
        ASSERT_EQ(p->m_cbSize, int(want.size()) - 1);
        if (p->m_cbSize > 0) {
            EXPECT_EQ(std::memcmp(p->m_pPayload, want.data() + 1, size_t(p->m_cbSize)), 0) << it->first;
        }
        EXPECT_EQ(p->m_conn, m_hB);
        EXPECT_EQ(p->m_nConnectionUserData, 77);
        EXPECT_EQ(p->m_identitySender.m_eType, m_pB->m_identityRemote.m_eType);
        EXPECT_GT(p->m_usecWhenReceived, 0);
        p->Release();
        ++it;
    }
    m_pB->RemoveFromPollGroup();
    delete pGroup;
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// The short roads of small messages against the general steps: the same seeded script of mixed
// messages (runs of small unreliable ones broken by reliable, larger and cut ones, over random
// payload limits) goes through one pair as it runs, through a second pair whose packet log
// level turns the short roads off on both ends, and through a third as it runs with the
// decoder's small-message runs held to SSE2 moves. Every payload is the same byte for byte, and
// B receives the same messages in the same order with every field the same.
TEST(KnlSnpRoads, SmallMessageRoadsMatchTheGeneralSteps)
{
    struct Received
    {
        int64 nNum, usecAfterStart, nConnUserData, nUserData;
        int nFlags, nChannel, idxLane;
        bool bOwnConn, bSenderIsPeer, bDefaultRelease;
        std::vector<uint8> payload;
        bool operator==(const Received &x) const
        {
            return nNum == x.nNum && usecAfterStart == x.usecAfterStart && nConnUserData == x.nConnUserData &&
                   nUserData == x.nUserData && nFlags == x.nFlags && nChannel == x.nChannel && idxLane == x.idxLane &&
                   bOwnConn == x.bOwnConn && bSenderIsPeer == x.bSenderIsPeer && bDefaultRelease == x.bDefaultRelease &&
                   payload == x.payload;
        }
    };
    auto Run = [](bool bGeneral, std::vector<std::vector<uint8>> *pPackets, std::vector<Received> *pGot) {
        CSnpPair pair;
        std::string strErr;
        ASSERT_TRUE(pair.Start(&strErr)) << strErr;
        const int64 usecStart = pair.m_usecNow;
        CTestConnection *pA = pair.m_pA, *pB = pair.m_pB;
        pB->SetUserData(77);
        pB->m_connectionConfig.RecvBufferSize.Set(64 * 1024 * 1024);
        pB->m_connectionConfig.RecvBufferMessages.Set(1000000);
        if (bGeneral) {
            pA->m_connectionConfig.LogLevel_PacketDecode.Set(k_ESpewLevel_Debug);
            pB->m_connectionConfig.LogLevel_PacketDecode.Set(k_ESpewLevel_Debug);
        }
        std::mt19937 rng(29);
        int nSent = 0;
        for (int round = 0; round < 40; ++round) {
            const int nMsgs = 1 + int(rng() % 150);
            for (int i = 0; i < nMsgs; ++i) {
                const uint32 r = rng() % 100;
                const int cb = r < 75 ? int(rng() % 65) : r < 85 ? 65 + int(rng() % 200) : r < 92 ? int(rng() % 1500) : 1 + int(rng() % 30);
                const int nFlags = (r >= 92 ? k_nKelvoNetworkingSend_Reliable : 0) | k_nKelvoNetworkingSend_NoNagle;
                std::vector<uint8> buf(static_cast<size_t>(cb));
                for (uint8 &b : buf)
                    b = uint8(rng());
                ASSERT_GT(pair.Send(pA, buf.data(), cb, nFlags), 0);
                ++nSent;
            }
            pair.Transport(pA).m_cbMaxEncryptedPayload = 60 + int(rng() % 1260);
            while (!pA->m_senderState.m_messagesQueued.IsEmpty()) {
                pair.m_usecNow += 1 + int64(rng() % 200);
                pA->m_senderState.m_flTokenBucket = 1e6f;
                ASSERT_TRUE(pair.Transport(pA).SendDataPacket(pair.m_usecNow));
                const auto &sent = pair.Transport(pA).m_vecSent.back();
                pPackets->push_back(sent.second);
                ASSERT_TRUE(pair.Receive(pB, uint16(sent.first), sent.second));
            }
            for (CKelvoNetworkingMessage *p : pair.TakeReceived(pB)) {
                Received got;
                got.nNum = p->m_nMessageNumber;
                got.usecAfterStart = p->m_usecWhenReceived - usecStart;
                got.nConnUserData = p->m_nConnectionUserData;
                got.nUserData = p->m_nUserData;
                got.nFlags = p->m_nFlags;
                got.nChannel = p->m_nChannel;
                got.idxLane = p->m_idxLane;
                got.bOwnConn = p->m_conn == pair.m_hB;
                got.bSenderIsPeer = std::memcmp(&p->m_identitySender, &pB->m_identityRemote, sizeof(KelvoNetworkingIdentity)) == 0;
                got.bDefaultRelease = p->m_pfnRelease == CKelvoNetworkingMessage::DefaultRelease;
                const uint8 *pb = static_cast<const uint8 *>(p->m_pPayload);
                got.payload.assign(pb, pb + p->m_cbSize);
                pGot->push_back(std::move(got));
                p->Release();
            }
        }
        EXPECT_EQ(int(pGot->size()), nSent);
        EXPECT_EQ(SnpCountAsserts(), 0);
        pair.Stop();
    };
    std::vector<std::vector<uint8>> vecShortPackets, vecGeneralPackets, vecNarrowPackets;
    std::vector<Received> vecShort, vecGeneral, vecNarrow;
    ASSERT_NO_FATAL_FAILURE(Run(false, &vecShortPackets, &vecShort));
    ASSERT_NO_FATAL_FAILURE(Run(true, &vecGeneralPackets, &vecGeneral));
    {
        struct NarrowRuns
        {
            NarrowRuns() { SNP_SetSmallMessageRunsWideForTest(false); }
            ~NarrowRuns() { SNP_SetSmallMessageRunsWideForTest(true); }
        } narrow;
        ASSERT_NO_FATAL_FAILURE(Run(false, &vecNarrowPackets, &vecNarrow));
    }
    ASSERT_EQ(vecShortPackets.size(), vecGeneralPackets.size());
    for (size_t i = 0; i < vecShortPackets.size(); ++i)
        ASSERT_EQ(vecShortPackets[i], vecGeneralPackets[i]) << "packet " << i;
    ASSERT_EQ(vecShort.size(), vecGeneral.size());
    for (size_t i = 0; i < vecShort.size(); ++i)
        ASSERT_TRUE(vecShort[i] == vecGeneral[i]) << "message " << i << " number " << vecShort[i].nNum;
    ASSERT_EQ(vecNarrowPackets, vecGeneralPackets);
    ASSERT_EQ(vecNarrow.size(), vecGeneral.size());
    for (size_t i = 0; i < vecNarrow.size(); ++i)
        ASSERT_TRUE(vecNarrow[i] == vecGeneral[i]) << "SSE2 runs: message " << i << " number " << vecNarrow[i].nNum;
    for (const Received &r : vecShort)
        ASSERT_TRUE(r.bOwnConn && r.bSenderIsPeer && r.bDefaultRelease && r.nConnUserData == 77 && r.nChannel == -1);
}

} // namespace
