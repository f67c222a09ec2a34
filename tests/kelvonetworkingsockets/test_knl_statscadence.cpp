// A direct-UDP loopback pair talking for two and a half minutes on the test clock (both ends
// send a small reliable message every 50 ms): each end puts its statistics into at most one
// packet at a time and, once they are acknowledged, waits the report interval again, so a
// 20-second window holds at most two statistics packets per direction; the instantaneous and
// lifetime statistics reach the peer; the ping histogram fills from ack round trips.
#include <gtest/gtest.h>

#include "knl_udpfixture.h"

using namespace knltest;

namespace {

constexpr int64 k_usecStep = 5000;
constexpr int64 k_usecRun = 150 * k_nMillion;
constexpr int64 k_usecWindow = 20 * k_nMillion;
constexpr int k_nStepsPerMessage = 10;

class StatsCadenceTest : public UDPFixture
{
protected:
    void SetUp() override
    {
        UDPFixture::SetUp();
        ASSERT_TRUE(m_pSockets->CreateSocketPair(&m_ah[0], &m_ah[1], true, nullptr, nullptr));
        KelvoNetworkingGlobalLock lock("test");
        for (int i = 0; i < 2; ++i) {
            ConnectionScopeLock l;
            m_ap[i] = GetConnectionByHandle(m_ah[i], l);
            ASSERT_TRUE(m_ap[i]);
        }
    }
    void TearDown() override
    {
        for (HKelvoNetConnection h : m_ah)
            m_pSockets->CloseConnection(h, 0, nullptr, false);
        UDPFixture::TearDown();
    }
    // The packet number carrying end i's statistics now (0: none in flight).
    int64 StatsInFlight(int i)
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock l(m_ap[i]->GetLock());
        return m_ap[i]->m_statsEndToEnd.m_pktNumInFlight;
    }

    HKelvoNetConnection m_ah[2] = {0, 0};
    CKelvoNetworkConnectionBase *m_ap[2] = {nullptr, nullptr};
};

TEST_F(StatsCadenceTest, OneStatisticsPacketPerReportInterval)
{
    const std::string sMsg(200, 'm');
    std::vector<std::string> vecGot[2];
    // Statistics packets sent by each end in each 20 s window (a new in-flight number is one).
    std::vector<int> vecPerWindow[2];
    int64 nLast[2] = {0, 0};
    const int nSteps = int(k_usecRun / k_usecStep);
    for (int k = 0; k < nSteps; ++k) {
        if (k % k_nStepsPerMessage == 0) {
            for (HKelvoNetConnection h : m_ah) {
                ASSERT_EQ(m_pSockets->SendMessageToConnection(h, sMsg.data(), uint32(sMsg.size()),
                                                              k_nKelvoNetworkingSend_Reliable, nullptr),
                          k_EResultOK);
            }
        }
        AdvanceTestClockAndPoll(k_usecStep);
        const size_t idxWindow = size_t(int64(k) * k_usecStep / k_usecWindow);
        for (int i = 0; i < 2; ++i) {
            Drain(m_ah[i], vecGot[i]);
            vecPerWindow[i].resize(idxWindow + 1);
            const int64 n = StatsInFlight(i);
            if (n != 0 && n != nLast[i])
                ++vecPerWindow[i][idxWindow];
            nLast[i] = n;
        }
    }
    KelvoNetworkingGlobalLock lock("test");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(State(m_ah[i]), k_EKelvoNetworkingConnectionState_Connected);
        EXPECT_GE(vecGot[1 - i].size(), size_t(nSteps / k_nStepsPerMessage - 2));
        int nTotal = 0;
        for (size_t w = 0; w < vecPerWindow[i].size(); ++w) {
            EXPECT_LE(vecPerWindow[i][w], 2) << "window " << w;
            nTotal += vecPerWindow[i][w];
        }
        EXPECT_EQ(vecPerWindow[i][0], 0) << "nothing in the first 20 s";
        EXPECT_GE(nTotal, 4);
        ConnectionScopeLock l(m_ap[1 - i]->GetLock());
        const auto &peer = m_ap[1 - i]->m_statsEndToEnd;
        EXPECT_NE(peer.m_usecTimeRecvLatestRemote, 0) << "instantaneous statistics arrived";
        EXPECT_NE(peer.m_usecTimeRecvLifetimeRemote, 0) << "lifetime statistics arrived";
        int nPings = 0;
        for (int b : peer.m_nPingHistogram)
            nPings += b;
        EXPECT_GE(nPings, 10) << "pings from acks";
        EXPECT_EQ(peer.m_percentilesPing.m_nSamplesTotal, nPings);
    }
}

} // namespace
