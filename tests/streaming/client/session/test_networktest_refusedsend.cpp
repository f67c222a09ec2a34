// The network test's own send path over a transport that refuses its keep-alives (WouldBlock,
// then NotConnected). Refused whole, the two messages are lost and use up no sequence number;
// refused on the wire, they are sent again from the reliable window. Either way every later
// encrypted message decrypts at the host, and the host is asked for its test frames.
#include <gtest/gtest.h>

#include "networktesthost.h"
#include "streaming/client/session/networktest.h"
#include "tests/streaming/common/refusingtransport.h"

namespace
{
struct KeepAliveRefusalCase_t
{
    const char *m_pszName;
    StreamSendRefusals_t::ELevel m_eLevel;
    int m_nKeepAlivesArriving;  // of the three sent before the request for test frames
};

const KeepAliveRefusalCase_t k_rgRefusalCases[] = {
    {"whole messages", StreamSendRefusals_t::k_EMessage, 1},
    {"transmissions", StreamSendRefusals_t::k_EDatagram, 3},
};
} // namespace

TEST(NetworkTestRefusedSendRegressions, RefusedKeepAlivesLeaveLaterMessagesDecryptableAtTheHost)
{
    const std::vector<EStreamSendResult> vecRefusals = {k_EStreamSendResultWouldBlock, k_EStreamSendResultNotConnected};
    for (const KeepAliveRefusalCase_t &c : k_rgRefusalCases) {
        SCOPED_TRACE(c.m_pszName);
        CLogCapture log;
        CNetworkTestHost host(CNetworkTestHost::k_EAnswer);
        // Only the network test's connection is made from here on.
        CRefuseSendsOfNewConnections refusing({c.m_eLevel, k_EStreamControlKeepAlive, vecRefusals});
        CNetworkTest test;
        test.SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
        ASSERT_TRUE(test.Start(1, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
        ASSERT_TRUE(WaitFor([&] { return host.m_bStarted.load() || host.m_nDecryptFailures.load() > 0; }))
            << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(host.m_bStarted.load());
        EXPECT_EQ(host.m_nDecryptFailures.load(), 0);
        EXPECT_EQ(host.m_nKeepAlivesAtStart.load(), c.m_nKeepAlivesArriving);
        EXPECT_EQ(host.m_StartMsg.frames(), 600u);
        EXPECT_EQ(refusing.Refused(), vecRefusals);
        ASSERT_EQ(refusing.Transports().size(), 1u);
    }
}
