// The sender's pacing never collapses, on the in-memory link and the test's clock: the
// back-off while acks stop keeps SendRateMin and ends within a few round trips of the first
// ack; a send the system refuses leaves a debt that SendRateMin repays within one ack time-out;
// acks and other control-only packets do not hold back data by charging the bucket.
#include <gtest/gtest.h>

#include "knl_snp_fixture.h"

using namespace knltest;

namespace {

constexpr int k_nFullRate = 100 * 1024 * 1024;
constexpr int64 k_usecOneWay = 5000;

class KnlSendRateRegressions : public KnlSnpFixture
{
protected:
    // A between nMin and the full rate, sending at the full rate (as a start-up ping of 0 would
    // leave it), with plenty of reliable data queued; 5 ms each way.
    void StartBulkFromA(int nMin)
    {
        JoinLink(LinkImpairment{0, 0, 0, k_usecOneWay, 0});
        m_pA->m_connectionConfig.SendRateMin.Set(nMin);
        m_pA->m_connectionConfig.SendRateMax.Set(k_nFullRate);
        m_pA->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);
        m_pA->m_senderState.m_nSendRateBytesPerSec = k_nFullRate;
        ASSERT_EQ(m_pA->SNP_ApplySendRateLimits(), k_nFullRate);
        const std::string s(16384, 'b');
        for (int i = 0; i < 2048; ++i)
            ASSERT_GT(Send(m_pA, s.data(), int(s.size()), k_nKelvoNetworkingSend_Reliable), 0);
        RunReading(m_usecNow + 100000); // acks flow, the ping is known
        ASSERT_GT(m_pA->SNP_StatsSmoothedPing(), 0);
    }
    // Runs until usecEnd, B's application reading (and dropping) what arrives every millisecond.
    void RunReading(int64 usecEnd)
    {
        while (m_usecNow < usecEnd) {
            RunUntil(std::min(usecEnd, m_usecNow + 1000));
            for (CKelvoNetworkingMessage *p : TakeReceived(m_pB))
                p->Release();
        }
    }
    // Runs until usecEnd with everything on the link lost.
    void RunLosingAll(int64 usecEnd)
    {
        m_link.m_imp.m_flLoss = 1.0;
        RunReading(usecEnd);
        m_link.m_imp.m_flLoss = 0;
    }
    int64 BytesFromA() const { return m_link.m_cbOnLink[0]; }
};

// Twenty ack time-outs without an ack: A keeps sending (its retransmissions) at SendRateMin at
// least, and once the link carries again, the first acks give it the full rate back within a
// few round trips. With the back-off floor at 1 KiB/s whatever SendRateMin says, A sent about
// 1 KiB a second, and its first packet after the outage left only a second later.
TEST_F(KnlSendRateRegressions, AckStallBackOffKeepsSendRateMinAndEndsWithTheAcks)
{
    constexpr int k_nMin = 256 * 1024;
    StartBulkFromA(k_nMin);
    const int64 usecTimeout = m_pA->SNP_AckTimeoutUsec();
    const int64 usecOutage = m_usecNow;
    RunLosingAll(usecOutage + 10 * usecTimeout);
    const int64 cbBefore = BytesFromA();
    RunLosingAll(usecOutage + 20 * usecTimeout);
    EXPECT_LT(m_pA->SNP_AckStallRateScale(m_usecNow), 1.0f) << "the back-off is on";
    EXPECT_GE(m_pA->SNP_PacingRate(m_usecNow), float(k_nMin));
    const double flSentRate = double(BytesFromA() - cbBefore) * 1e6 / double(10 * usecTimeout);
    EXPECT_GE(flSentRate, 0.9 * k_nMin) << "bytes per second while acks stopped";

    const int64 usecRoundTrip = 2 * k_usecOneWay;
    RunReading(m_usecNow + 4 * usecRoundTrip);
    EXPECT_EQ(m_pA->SNP_AckStallRateScale(m_usecNow), 1.0f);
    EXPECT_EQ(m_pA->SNP_PacingRate(m_usecNow), float(k_nFullRate));
    EXPECT_EQ(m_pA->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// A refused send during a long ack stall, with SendRateMin at its lowest (1 KiB/s): data leaves
// again within one ack time-out of the refusal. The debt of one millisecond at the full rate
// (104,858 bytes) took the back-off's 1 KiB/s about 100 s to repay.
TEST_F(KnlSendRateRegressions, RefusedSendDebtIsRepaidWithinAnAckTimeout)
{
    constexpr int k_nMin = 1024;
    StartBulkFromA(k_nMin);
    const int64 usecTimeout = m_pA->SNP_AckTimeoutUsec();
    RunLosingAll(m_usecNow + 20 * usecTimeout);
    ASSERT_EQ(m_pA->SNP_PacingRate(m_usecNow), float(k_nMin)) << "the back-off is at its floor";

    CLinkTransport &tr = Transport(m_pA);
    tr.m_bFailSends = true;
    const int nCallsBefore = tr.m_nSendDataPacketCalls;
    const int64 usecGiveUp = m_usecNow + 10 * 1000000LL;
    while (tr.m_nSendDataPacketCalls == nCallsBefore && m_usecNow < usecGiveUp)
        RunLosingAll(m_usecNow + 1000);
    ASSERT_GT(tr.m_nSendDataPacketCalls, nCallsBefore) << "a send was tried and refused";
    tr.m_bFailSends = false;
    EXPECT_GE(m_pA->m_senderState.m_flTokenBucket, -float(k_nMin) * float(usecTimeout) * 1e-6f);

    const int64 usecRefused = m_usecNow;
    RunLosingAll(m_usecNow + usecTimeout);
    int nDataPackets = 0;
    for (const auto &[nPktNum, pkt] : m_pA->m_senderState.m_mapInFlightPacketsByPktNum)
        nDataPackets += pkt.m_usecWhenSent >= usecRefused && !pkt.m_vecReliableSegments.empty();
    EXPECT_GE(nDataPackets, 1) << "data within one ack time-out";
    EXPECT_EQ(SnpCountAsserts(), 0);
}

// A paces its own data at 1 KiB/s while B sends it 4 MiB/s of reliable data: A acks B promptly
// (every 16th packet) in packets that carry acks only while its bucket is in debt. Charged to
// the bucket, those acks (about 2 KB/s, more than A's rate) held A's data to a third of its
// rate; B's data arriving whole shows the acks were never held.
TEST_F(KnlSendRateRegressions, ControlOnlyPacketsDoNotStarveData)
{
    JoinLink(LinkImpairment{0, 0, 0, k_usecOneWay, 0});
    constexpr int k_nSlow = 1024, k_nFast = 4 * 1024 * 1024;
    m_pA->m_connectionConfig.SendRateMin.Set(k_nSlow);
    m_pA->m_connectionConfig.SendRateMax.Set(k_nSlow);
    m_pB->m_connectionConfig.SendRateMin.Set(k_nFast);
    m_pB->m_connectionConfig.SendRateMax.Set(k_nFast);
    m_pB->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);
    constexpr int64 k_usecRun = 5 * 1000000LL;
    constexpr int k_cbFromB = 16384;
    const int nFromB = int(int64(k_nFast) * k_usecRun / 1000000 / k_cbFromB * 9 / 10);
    const std::string sB(k_cbFromB, 'B'), sA(200, 'A');
    for (int i = 0; i < nFromB; ++i)
        ASSERT_GT(Send(m_pB, sB.data(), int(sB.size()), k_nKelvoNetworkingSend_Reliable), 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_GT(Send(m_pA, sA.data(), int(sA.size()), k_nKelvoNetworkingSend_Reliable), 0);

    int nAtB = 0, nAtA = 0;
    const int64 usecEnd = m_usecNow + k_usecRun + 1000000;
    while (m_usecNow < usecEnd) {
        RunUntil(m_usecNow + 50000);
        for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
            ++nAtB;
            p->Release();
        }
        for (CKelvoNetworkingMessage *p : TakeReceived(m_pA)) {
            ++nAtA;
            p->Release();
        }
    }
    EXPECT_EQ(nAtA, nFromB) << "B's data, window-bound: A's acks kept coming";
    // 6 s at 1 KiB/s carry about 30 of A's 200-byte messages (36 here; 12 while its acks were
    // charged).
    EXPECT_GE(nAtB, 24) << "A's data at its own rate";
    EXPECT_EQ(m_pA->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

} // namespace
