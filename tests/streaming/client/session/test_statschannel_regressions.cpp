// A host's ack or nack whose cumulative id lies far past the client's send window on the stats
// channel: the channel goes on delivering the client's reliable messages, the ids it sends next
// do not jump, and nothing is sent again and again. One such packet once moved the client's next
// ids 0x7FF0 ahead, out of the host's window for the rest of the session, and the client resent
// every later stats message at the pacer's rate.
#include <gtest/gtest.h>

#include <vector>

#include "kbase/testclock.h"
#include "kutil/checksum_crc.h"
#include "sessionfixture.h"

namespace {

struct StrayAckCase
{
    const char *pszName;
    EStreamPacketType eType;
};

// One reliable datagram the client sent on the stats channel: its id and retransmit count.
struct SentPacket
{
    uint16 nID;
    uint8 nRetransmits;
};

void PrintTo(const StrayAckCase &c, std::ostream *pOut) { *pOut << c.pszName; }

class StatsChannelRegressions : public SessionTest, public testing::WithParamInterface<StrayAckCase>
{
protected:
    void TearDown() override
    {
        m_pClientTransport->m_Impair.m_fnFilter = nullptr;
        m_pHostTransport->m_Impair.m_fnFilter = nullptr;
        KbaseClearTestClock();
        SessionTest::TearDown();
    }

    // Watches both directions: the client's reliable packets on the stats channel, and the last
    // ack the host sent there (the model for the stray one).
    void Watch()
    {
        m_pClientTransport->m_Impair.m_fnFilter = [this](const uint8 *p, int) {
            uint8 nType = p[0] & 0x7F;
            if (p[4] == k_EStreamChannelStats &&
                (nType == k_EStreamPacketTypeReliableMessage || nType == k_EStreamPacketTypeReliableMessageFragment))
                m_vecSent.push_back({StreamReadU16(p + 7), p[1]});
            return true;
        };
        m_pHostTransport->m_Impair.m_fnFilter = [this](const uint8 *p, int cb) {
            if ((p[0] & 0x7F) == k_EStreamPacketTypeReliableAck && p[4] == k_EStreamChannelStats)
                m_vecHostAck.assign(p, p + cb);
            return true;
        };
    }

    // Client frames with the test clock moved 1 ms before each, until pred holds or nSteps ran.
    template <typename Pred> bool Step(Pred pred, int nSteps)
    {
        for (int i = 0; i < nSteps; ++i) {
            if (pred())
                return true;
            KbaseAdvanceTestClockNanoseconds(1000000ull);
            m_Client.RunFrame();
        }
        return pred();
    }

    size_t LogMessagesAtHost() { return m_Host.Messages(k_EStreamChannelStats, k_EStreamStatsLogMessage).size(); }

    // The host's last ack on the stats channel made into the stray packet: the case's type with
    // cumulative id nCumulative, CRC written again when the link carries one.
    std::vector<uint8> StrayPacket(EStreamPacketType eType, uint16 nCumulative)
    {
        std::vector<uint8> d(m_vecHostAck);
        bool bCRC = d[0] & 0x80;
        if (bCRC)
            d.resize(d.size() - k_cbStreamCRCTrailer);
        d[0] = (uint8)(eType | (bCRC ? 0x80 : 0));
        StreamWriteU16(&d[7], nCumulative);
        if (eType == k_EStreamPacketTypeReliableNack) {
            // Echo (kept from the ack), cumulative id, no bitmap.
            d.resize(k_cbStreamPacketHeader + 6);
            StreamWriteU16(&d[k_cbStreamPacketHeader + 4], nCumulative);
        }
        if (bCRC) {
            uint32 nCRC = Crc32cOfBuffer(d.data(), (int32)d.size());
            d.resize(d.size() + k_cbStreamCRCTrailer);
            StreamWriteU32(&d[d.size() - k_cbStreamCRCTrailer], nCRC);
        }
        return d;
    }

    std::vector<SentPacket> m_vecSent;
    std::vector<uint8> m_vecHostAck;
};

} // namespace

TEST_P(StatsChannelRegressions, AckFarPastTheSendWindowLeavesTheChannelDelivering)
{
    constexpr int k_nMessages = 5;
    // The whole session runs on the test clock, a millisecond a frame: each end's round-trip
    // estimate, which paces its acks and resends, then comes from the test's own steps. Set up
    // on the real clock, a loaded machine left the host's estimate at 8-26 ms and the client's
    // under 6 ms, so the client resent every message before the host's paced ack came.
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    m_nPumpClockStepNs = 1000000;
    StartStreaming();
    Watch();

    // Stats messages go out and are acknowledged; the window is then empty and starts just past
    // the last id sent.
    for (int i = 0; i < k_nMessages; ++i)
        m_Client.OnLogMessage(4, ("before " + std::to_string(i)).c_str());
    ASSERT_TRUE(Step([&] { return LogMessagesAtHost() == k_nMessages && !m_vecHostAck.empty() && !m_vecSent.empty() &&
                                  StreamReadU16(&m_vecHostAck[7]) == m_vecSent.back().nID; },
                     2000));
    const uint16 nNextID = (uint16)(m_vecSent.back().nID + 1);
    const size_t nSentBefore = m_vecSent.size();

    const std::vector<uint8> vecStray = StrayPacket(GetParam().eType, (uint16)(nNextID + 0x7FF0));
    m_pClientTransport->Deliver(vecStray.data(), (int)vecStray.size(), LoopbackAddress(41002));
    m_Client.RunFrame();

    for (int i = 0; i < k_nMessages; ++i)
        m_Client.OnLogMessage(4, ("after " + std::to_string(i)).c_str());
    EXPECT_TRUE(Step([&] { return LogMessagesAtHost() == 2 * k_nMessages; }, 2000))
        << "the stats channel stopped delivering after the stray packet";
    CLogMsg msg;
    EXPECT_TRUE(msg.ParseFromString(m_Host.Messages(k_EStreamChannelStats, k_EStreamStatsLogMessage).back()));
    EXPECT_EQ(msg.message(), "after " + std::to_string(k_nMessages - 1));

    // A second of the session more: what the client sends on the channel now.
    Step([] { return false; }, 1000);
    ASSERT_GT(m_vecSent.size(), nSentBefore);
    int nResent = 0;
    for (size_t i = nSentBefore; i < m_vecSent.size(); ++i)
        nResent += m_vecSent[i].nRetransmits > 0;
    EXPECT_EQ(m_vecSent[nSentBefore].nID, nNextID) << "the ids the client sends next jumped";
    EXPECT_LE(nResent, 2) << "sent " << m_vecSent.size() - nSentBefore << " packets after the stray one";
}

INSTANTIATE_TEST_SUITE_P(AckAndNack, StatsChannelRegressions,
                         testing::Values(StrayAckCase{"Ack", k_EStreamPacketTypeReliableAck},
                                         StrayAckCase{"Nack", k_EStreamPacketTypeReliableNack}),
                         [](const testing::TestParamInfo<StrayAckCase> &info) { return std::string(info.param.pszName); });
