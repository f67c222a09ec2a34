// The demo host's own send path over a transport that refuses its keep-alive answers
// (WouldBlock, then NotConnected), with the client's network test as its peer in this process.
// Refused whole, the two answers are lost and use up no sequence number; refused on the wire,
// they are sent again from the reliable window. Either way every later encrypted message
// decrypts at the client.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/proto/streammessages.h"
#include "kbase/platformtime.h"
#include "kbase/testclock.h"
#include "streaming/client/session/networktest.h"
#include "tests/streaming/client/session/sessiontestutil.h"
#include "tests/streaming/common/refusingtransport.h"
#include "tools/demohost/demohost.h"

namespace
{
struct RefusalCase_t
{
    const char *m_pszName;
    StreamSendRefusals_t::ELevel m_eLevel;
    size_t m_nFirstAnswersArriving;  // of the answers to the three keep-alives sent at the start
    uint64 m_nAnswersLost;
};

const RefusalCase_t k_rgRefusalCases[] = {
    {"whole messages", StreamSendRefusals_t::k_EMessage, 1, 2},
    {"transmissions", StreamSendRefusals_t::k_EDatagram, 3, 0},
};

// Keep-alives the host logged as received.
uint64 CountReceivedKeepAlives(const std::string &sLog)
{
    std::ifstream f(sLog);
    std::string sLine, sTag = "\tcontrol\t" + std::to_string(k_EStreamControlKeepAlive) + "\t";
    uint64 n = 0;
    while (std::getline(f, sLine))
        n += sLine.find(sTag) != std::string::npos;
    return n;
}

// The protocol's clock, run by the test at a tenth of real speed: a worker held up by a busy
// machine sees no time-out that the run did not ask for.
struct CTestClockScope
{
    CTestClockScope() { KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds()); }
    ~CTestClockScope() { KbaseClearTestClock(); }
};

// Polls, moving the test clock 0.1 ms a poll; the bound only keeps a broken run from hanging.
template <typename Pred> bool WaitFor(Pred pred)
{
    for (int i = 0; i < 60000 && !pred(); ++i) {
        KbaseAdvanceTestClockNanoseconds(100000);
        ThreadSleep(1);
    }
    return pred();
}
} // namespace

TEST(DemoHostRefusedSendRegressions, RefusedKeepAliveAnswersLeaveLaterMessagesDecryptableAtTheClient)
{
    const std::string sKey(32, '\x3C');
    const std::string sKeepAliveLine = std::string("Got control packet ") +
                                       GetStreamMessageTypeName(k_EStreamChannelControl, k_EStreamControlKeepAlive);
    const std::vector<EStreamSendResult> vecRefusals = {k_EStreamSendResultWouldBlock, k_EStreamSendResultNotConnected};
    for (const RefusalCase_t &c : k_rgRefusalCases) {
        SCOPED_TRACE(c.m_pszName);
        // The network test's worker pumps every socket of the process, the host's too.
        SetStreamSocketManagerThreaded(false);
        CLogCapture log;
        CDemoHostOptions options;
        options.m_vecSessionKey.assign(sKey.begin(), sKey.end());
        options.m_sMessageLog = std::string(testing::TempDir()) + "/demohost_refusedsend_" + std::to_string(getpid()) + ".log";
        CDemoHost host;
        CRefuseSendsOfNewConnections refusing({c.m_eLevel, k_EStreamControlKeepAlive, vecRefusals});
        std::string sError;
        ASSERT_TRUE(host.BStart(options, &sError)) << sError;
        // The client's connection keeps its own transport.
        refusing.End();
        ASSERT_EQ(refusing.Transports().size(), 1u);

        auto nKeepAlives = [&] { return log.Matching(sKeepAliveLine).size(); };
        auto bDecryptFailed = [&] { return log.BContains("Failed to decrypt packet"); };
        {
            CTestClockScope clock;
            CNetworkTest test;
            test.SetSessionKey((const uint8 *)sKey.data(), (uint32)sKey.size());
            ASSERT_TRUE(test.Start(1, 1, 0, LoopbackAddress(host.GetPort()), "", "", false));
            // The answers to the keep-alives sent with the request for test frames ...
            ASSERT_TRUE(WaitFor([&] { return nKeepAlives() >= c.m_nFirstAnswersArriving || bDecryptFailed(); }))
                << ::testing::PrintToString(log.Lines());
            // ... then the answer to the keep-alive of the next second.
            KbaseAdvanceTestClockNanoseconds(1100ull * 1000000ull);
            ASSERT_TRUE(WaitFor([&] { return nKeepAlives() > c.m_nFirstAnswersArriving || bDecryptFailed(); }))
                << ::testing::PrintToString(log.Lines());
        }
        EXPECT_FALSE(bDecryptFailed()) << ::testing::PrintToString(log.Matching("Failed to decrypt"));
        EXPECT_EQ(refusing.Refused(), vecRefusals);
        host.Shutdown();
        // The host answers every keep-alive; the answers lost whole used up no number.
        uint64 nReceived = CountReceivedKeepAlives(options.m_sMessageLog);
        EXPECT_GE(nReceived, 3u);
        EXPECT_EQ(host.GetSendSequence(), nReceived - c.m_nAnswersLost);
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
        unlink(options.m_sMessageLog.c_str());
    }
}
