// The sender's window over its peer's buffer moves as soon as the oldest message is wholly
// acknowledged, even while the packet that first carried a lost range (nacked, waiting to
// expire) still names it: a lost packet costs a retransmission, not the packet's expiry.
#include <gtest/gtest.h>

#include "knl_snp_fixture.h"

using namespace knltest;

namespace {

constexpr int k_nRate = 100 * 1024 * 1024;

class KnlSnpWindow : public KnlSnpFixture
{
};

// 24 x 512 KiB (three times B's 1 MiB buffer) at 100 MiB/s over 1 ms each way and 5% loss:
// the payload alone takes 0.12 s. When the window waits for every nacked packet to expire
// (twice the ack time-out each time the oldest message had a loss), the transfer takes over
// 1.5 s of the test clock; a window that moves with the acks delivers it in well under 1 s.
TEST_F(KnlSnpWindow, LossAtTheWindowStartCostsOnlyTheRetransmission)
{
    JoinLink(LinkImpairment{0.05, 0, 0, 1000, 0}, 91);
    for (CKelvoNetworkConnectionBase *p : {m_pA, m_pB}) {
        p->m_connectionConfig.SendRateMin.Set(k_nRate);
        p->m_connectionConfig.SendRateMax.Set(k_nRate);
    }
    m_pA->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);
    constexpr int k_nMessages = 24, k_cbMessage = 512 * 1024;
    for (int i = 0; i < k_nMessages; ++i) {
        std::string s(size_t(k_cbMessage), char('a' + i % 26));
        std::memcpy(&s[0], &i, sizeof(i));
        ASSERT_GT(Send(m_pA, s.data(), int(s.size()), k_nKelvoNetworkingSend_Reliable), 0);
    }
    const int64 usecStart = m_usecNow;
    int nGot = 0, nBad = 0;
    while (nGot < k_nMessages && m_usecNow < usecStart + 10 * 1000000LL) {
        RunUntil(m_usecNow + 1000);
        for (CKelvoNetworkingMessage *p : TakeReceived(m_pB)) {
            int n = -1;
            std::memcpy(&n, p->m_pPayload, sizeof(n));
            nBad += n != nGot || p->m_cbSize != k_cbMessage;
            ++nGot;
            p->Release();
        }
    }
    const int64 usecTook = m_usecNow - usecStart;
    EXPECT_EQ(nGot, k_nMessages);
    EXPECT_EQ(nBad, 0);
    EXPECT_LT(usecTook, 1000000) << "took " << usecTook << " us of the test clock";
    EXPECT_EQ(SnpCountLog("bytes reliable data buffered"), 0);
    EXPECT_EQ(m_pA->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(SnpCountAsserts(), 0);
}

} // namespace
