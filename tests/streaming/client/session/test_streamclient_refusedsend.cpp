// The session client's own send path over a transport that refuses its key presses (WouldBlock,
// then NotConnected). Refused whole, the two messages are lost and use up no sequence number;
// refused on the wire, they are sent again from the reliable window. Either way the next
// encrypted message decrypts at the host.
#include <gtest/gtest.h>

#include "sessionfixture.h"
#include "tests/streaming/common/refusingtransport.h"

namespace
{
struct RefusalCase_t
{
    const char *m_pszName;
    StreamSendRefusals_t::ELevel m_eLevel;
    std::vector<uint32> m_vecArriving;  // scancodes of the key presses 4, 5, 6 that reach the host
};

void PrintTo(const RefusalCase_t &c, std::ostream *pOut) { *pOut << c.m_pszName; }

class StreamClientRefusedSendRegressions : public SessionTest, public ::testing::WithParamInterface<RefusalCase_t>
{
};

std::vector<uint32> KeyDownsAtHost(CTestHost &host)
{
    std::vector<uint32> v;
    for (const std::string &s : host.Messages(k_EStreamChannelControl, k_EStreamControlInputKeyDown)) {
        CInputKeyDownMsg msg;
        v.push_back(msg.ParseFromString(s) ? msg.scancode() : 0);
    }
    return v;
}
} // namespace

TEST_P(StreamClientRefusedSendRegressions, RefusedKeyPressesLeaveTheNextMessageDecryptableAtTheHost)
{
    const RefusalCase_t &c = GetParam();
    const std::vector<EStreamSendResult> vecRefusals = {k_EStreamSendResultWouldBlock, k_EStreamSendResultNotConnected};
    CRefuseSendsOfNewConnections refusing({c.m_eLevel, k_EStreamControlInputKeyDown, vecRefusals});
    StartStreaming();
    refusing.End();
    ASSERT_EQ(refusing.Transports().size(), 1u);
    uint64 nSequence = m_Client.GetSendSequence();
    for (uint32 nScancode : {4u, 5u, 6u})
        m_Client.SendInputKeyDown(GetStreamTimestamp(), nScancode, 0, nScancode);
    EXPECT_EQ(m_Client.GetSendSequence(), nSequence + c.m_vecArriving.size());
    ASSERT_TRUE(Pump([&] { return KeyDownsAtHost(m_Host).size() >= c.m_vecArriving.size() || m_Host.m_nDecryptFailures; }));
    // The session goes on: a later message of another type decrypts too.
    m_Client.SendInputKeyUp(GetStreamTimestamp(), 7, 0, 7);
    ASSERT_TRUE(Pump([&] { return !m_Host.Messages(k_EStreamChannelControl, k_EStreamControlInputKeyUp).empty() || m_Host.m_nDecryptFailures; }));
    EXPECT_EQ(KeyDownsAtHost(m_Host), c.m_vecArriving);
    EXPECT_EQ(m_Host.m_nDecryptFailures, 0);
    EXPECT_EQ(refusing.Refused(), vecRefusals);
}

INSTANTIATE_TEST_SUITE_P(Refusals, StreamClientRefusedSendRegressions,
                         ::testing::Values(RefusalCase_t{"WholeMessages", StreamSendRefusals_t::k_EMessage, {6}},
                                           RefusalCase_t{"Transmissions", StreamSendRefusals_t::k_EDatagram, {4, 5, 6}}),
                         [](const ::testing::TestParamInfo<RefusalCase_t> &info) { return std::string(info.param.m_pszName); });
