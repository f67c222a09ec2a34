// The network test against an in-process host over UDP on 127.0.0.1.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <openssl/crypto.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "kbase/platformtime.h"
#include "kbase/testclock.h"
#include "networktesthost.h"
#include "sessiontestutil.h"
#include "streaming/client/session/networktest.h"

namespace
{
const char *RatingWord(EStreamQualityRating e)
{
    return e == k_EStreamQualityPoor        ? "poor"
           : e == k_EStreamQualityFair      ? "fair"
           : e == k_EStreamQualityExcellent ? "excellent"
                                            : "unknown";
}

// A plain test of 600 frames, three of them (200 to 202) never sent by the host, the frames sent
// by fnSendFrames: checks the shortened set-up, that the run completes with the missing frames
// accounted, and the session states. The figures are whatever the clock gave.
// fnAfterStart runs once the worker has started.
void RunPlainLoopbackTest(CLogCapture &log, CNetworkTestHost &host, CNetworkTest &test,
                          const std::function<void()> &fnSendFrames, const std::function<void()> &fnAfterStart = {})
{
    test.SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
    ASSERT_TRUE(test.Start(1, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
    if (fnAfterStart) {
        ASSERT_NO_FATAL_FAILURE(fnAfterStart());
    }
    ASSERT_TRUE(WaitFor([&] { return host.m_bStarted.load(); }));
    EXPECT_EQ(host.m_nNetworkTestFlag, 1);
    EXPECT_FALSE(host.m_bHasAccountID);
    EXPECT_EQ(host.m_StartMsg.frames(), 600u);
    EXPECT_EQ(host.m_StartMsg.framerate(), 60u);
    EXPECT_EQ(host.m_StartMsg.bitrate_kbps(), 30000u);
    EXPECT_FALSE(host.m_StartMsg.bandwidth_test());
    EXPECT_GE(host.m_nKeepAlives.load(), 3);
    fnSendFrames();
    ASSERT_TRUE(WaitFor([&] { return test.GetStatus() != k_ENetworkTestStatusRunning; }))
        << test.GetStats().GetFramesCounted() << " " << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusComplete);
    EXPECT_EQ(test.GetFrameLossPercent(), 0.0f);
    EXPECT_EQ(host.m_nDecryptFailures.load(), 0);
    std::vector<std::string> vecExpected = {
        "Session state Idle -> Connecting",         "Session state Connecting -> Handshake",
        "Session state Handshake -> Authenticating", "Session state Authenticating -> NetworkTest",
        "Session state NetworkTest -> NetworkTestDone", "Session state NetworkTestDone -> Idle",
    };
    EXPECT_EQ(log.Matching("Session state"), vecExpected);
}

TEST(NetworkTest, PlainLoopbackRatedByTheThresholdsWithMissingFramesAccounted)
{
    CLogCapture log;
    CNetworkTestHost host(CNetworkTestHost::k_EAnswer);
    CNetworkTest test;
    ASSERT_NO_FATAL_FAILURE(RunPlainLoopbackTest(log, host, test, [&] { host.SendFrames(600, {200, 201, 202}); }));
    // Real loopback timing under load decides the figures; the rating logged is the one the
    // thresholds give for them (an idle machine measures "excellent" here).
    const CStreamQualityStats &stats = test.GetStats();
    EStreamQualityRating eRating = CStreamQualityStats::RateQuality(stats.GetMean(), stats.GetStdDev(), test.GetFrameLossPercent());
    EXPECT_TRUE(log.BContains(std::string("result: ") + RatingWord(eRating)))
        << ::testing::PrintToString(log.Matching("Network test complete"));
}

class NetworkTestRegressions : public ::testing::Test
{
protected:
    void TearDown() override { KbaseClearTestClock(); }
};

// The rating of a clean loopback run used to follow the machine's load. On the test clock every
// frame takes one clock step from host to client, so the run rates excellent however slowly the
// threads are scheduled.
TEST_F(NetworkTestRegressions, PlainLoopbackOnTheTestClockRatedExcellentWithMissingFramesAccounted)
{
    // The clock starts on a whole second, so that steps of 1/512 s are whole stream-time units
    // (128 each, 1.953125 ms). The whole run takes well under a second of it: no keep-alive or
    // statistics timer fires while the frames come.
    const uint64 kSecond = 1000000000ull, kStep = kSecond / 512;
    const uint32 kStepUnits = 128;
    KbaseSetTestClockNanoseconds((KbaseReadBootClockNanoseconds() / kSecond + 1) * kSecond);
    CLogCapture log;
    CNetworkTestHost host(CNetworkTestHost::k_EAnswer);
    CNetworkTest test;
    // The client's pacer starts without credit, so its authentication request waits for the
    // clock: it moves once the host's handshake answer (and the ack with it) has come in, when
    // nothing the client measures is in flight.
    auto fnAfterStart = [&] {
        ASSERT_TRUE(WaitFor([&] { return test.GetSessionState() == CNetworkTest::k_ESessionStateAuthenticating; }));
        LockStreamSocketManager();
        KbaseAdvanceTestClockNanoseconds(kStep);
        UnlockStreamSocketManager();
    };
    auto fnSendFrames = [&] {
        ASSERT_NO_FATAL_FAILURE(host.SettleTheSetUp(kStep));
        host.SendFramesSteppingTheClock(test, 600, {200, 201, 202}, kStep);
    };
    ASSERT_NO_FATAL_FAILURE(RunPlainLoopbackTest(log, host, test, fnSendFrames, fnAfterStart));
    const CStreamQualityStats &stats = test.GetStats();
    const auto &vecSamples = stats.GetRecordedSamples();
    EXPECT_EQ(vecSamples.size(), 597u);
    // Each frame spent one step in flight. The clock offset the client measured in the set-up
    // (zero when no round trip spanned a step) is the only other term, and it is held to a
    // fraction of a step.
    for (size_t i = 0; i < vecSamples.size(); ++i)
        ASSERT_TRUE(vecSamples[i].m_nNetworkTime >= kStepUnits / 2 && vecSamples[i].m_nNetworkTime <= kStepUnits * 3 / 2)
            << "frame sample " << i << ": " << vecSamples[i].m_nNetworkTime;
    std::vector<std::string> vecSummary = log.Matching("Network test complete, ");
    ASSERT_EQ(vecSummary.size(), 1u);
    EXPECT_NE(vecSummary[0].find(", 0.00 percent frame loss, result: excellent"), std::string::npos) << vecSummary[0];
}

// A bandwidth test's host sends as many frames as its search takes: 900 where 600 were expected
// used to read as -50 percent frame loss. The run ends when the frames stop (the frame time-out).
TEST_F(NetworkTestRegressions, MoreFramesThanExpectedInABandwidthTestAreNoNegativeLoss)
{
    CLogCapture log;
    CNetworkTestHost host(CNetworkTestHost::k_EAnswer);
    CNetworkTest test;
    test.SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
    ASSERT_TRUE(test.Start(2, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
    ASSERT_TRUE(WaitFor([&] { return host.m_bStarted.load(); }));
    EXPECT_TRUE(host.m_StartMsg.bandwidth_test());
    host.SendFrames(900, {});
    ASSERT_TRUE(WaitFor([&] { return test.GetStatus() != k_ENetworkTestStatusRunning; }))
        << test.GetStats().GetFramesCounted() << " " << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusComplete);
    EXPECT_EQ(test.GetStats().GetFramesCounted(), 900u);
    EXPECT_EQ(test.GetFrameLossPercent(), 0.0f);
    std::vector<std::string> vecSummary = log.Matching("Network test complete, ");
    ASSERT_EQ(vecSummary.size(), 1u);
    EXPECT_NE(vecSummary[0].find(", 0.00 percent frame loss, "), std::string::npos) << vecSummary[0];
}

// A run whose worker thread could not be started said Running for ever: nothing would ever end
// it, and the connect panel, which waits for the status to leave Running, kept its test page up.
// In a child process whose thread creation the kernel refuses (clone and clone3 fail with
// EAGAIN), the run now fails at once.
TEST_F(NetworkTestRegressions, AWorkerThatCannotStartFailsTheRun)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAGAIN & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog prog = {(unsigned short)(sizeof(filter) / sizeof(filter[0])), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
            _exit(10);
        int nCode = 0;
        {
            CNetworkTest test;
            test.SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
            if (test.Start(1, 1, 0, LoopbackAddress(1), "", "", false))
                nCode = 11;
            else if (test.GetStatus() != k_ENetworkTestStatusFailed)
                nCode = 12;
        }
        _exit(nCode);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << nStatus;
    // 11: the thread started after all; 12: the run did not fail.
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

TEST(NetworkTest, RefusedSetUpsFail)
{
    struct { CNetworkTestHost::EBehaviour e; const char *pszLine; } rgCases[] = {
        {CNetworkTestHost::k_ENoVersion, "Expected version 1, got version 0"},
    };
    for (auto &c : rgCases) {
        CLogCapture log;
        CNetworkTestHost host(c.e);
        CNetworkTest test;
        test.SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
        ASSERT_TRUE(test.Start(1, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
        ASSERT_TRUE(WaitFor([&] { return test.GetStatus() != k_ENetworkTestStatusRunning; }));
        EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusFailed);
        EXPECT_TRUE(log.BContains(c.pszLine));
    }
    // An unknown transport fails at once.
    CLogCapture log;
    CNetworkTest test;
    ASSERT_TRUE(test.Start(1, 3, 0, LoopbackAddress(1), "", "", false));
    ASSERT_TRUE(WaitFor([&] { return test.GetStatus() != k_ENetworkTestStatusRunning; }));
    EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusFailed);
    EXPECT_TRUE(log.BContains("Unrecognized stream transport k_EStreamTransportWebRTC_OBSOLETE"));
}

TEST(NetworkTest, AMessageThatCannotBeEncryptedIsNeverSent)
{
    // A 20-byte key authenticates (HMAC takes any key) but cannot key AES.
    const std::string sOddKey(20, '\x07');
    CLogCapture log;
    CNetworkTestHost host(CNetworkTestHost::k_EAnswer, sOddKey);
    CNetworkTest test;
    test.SetSessionKey((const uint8 *)sOddKey.data(), (uint32)sOddKey.size());
    ASSERT_TRUE(test.Start(1, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
    ASSERT_TRUE(WaitFor([&] { return test.GetStatus() != k_ENetworkTestStatusRunning; }));
    EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusFailed);
    EXPECT_TRUE(log.BContains("Failed to encrypt k_EStreamControlKeepAlive, ending the network test"));
    for (int i = 0; i < 50; ++i)
        RunStreamSocketManagerFrame();
    // Only the two clear set-up messages ever reached the host.
    EXPECT_EQ(host.m_nControlMessages.load(), 2);
    EXPECT_EQ(host.m_nDecryptFailures.load(), 0);
    EXPECT_FALSE(host.m_bStarted.load());
}

TEST(NetworkTest, SilentHostFailsAfterTheHandshakeTimeOut)
{
    CLogCapture log;
    CNetworkTestHost host(CNetworkTestHost::k_ESilent);
    CNetworkTest test;
    test.SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    ASSERT_TRUE(test.Start(1, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
    ASSERT_TRUE(WaitFor([&] { return test.GetSessionState() == CNetworkTest::k_ESessionStateHandshake; }));
    KbaseAdvanceTestClockNanoseconds(9ull * 1000000000ull);
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusRunning);
    KbaseAdvanceTestClockNanoseconds(2ull * 1000000000ull);
    ASSERT_TRUE(WaitFor([&] { return test.GetStatus() != k_ENetworkTestStatusRunning; }));
    KbaseClearTestClock();
    EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusFailed);
    EXPECT_TRUE(log.BContains("Handshake protocol timed out, was there a network failure?"));
}

TEST(NetworkTest, DestroyedDuringARunEndsTheWorker)
{
    CLogCapture log;
    CNetworkTestHost host(CNetworkTestHost::k_ESilent);
    CNetworkTest *pTest = new CNetworkTest;
    pTest->SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
    ASSERT_TRUE(pTest->Start(1, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
    ASSERT_TRUE(WaitFor([&] { return pTest->GetSessionState() == CNetworkTest::k_ESessionStateHandshake; }));
    ASSERT_TRUE(WaitFor([&] { return host.m_pConnection != nullptr; }));
    // Returns once the worker has left its loop and closed the connection: the host is told
    // the connection ended, with nothing but this thread pumping the sockets any more.
    delete pTest;
    ASSERT_TRUE(WaitFor([&] {
        RunStreamSocketManagerFrame();
        return host.m_bDisconnected.load();
    }));
    EXPECT_FALSE(log.BContains("Handshake protocol timed out"));
}
}
