// The host's network-test mode against the client's network test: handshake marked as a test,
// authentication, keep-alives, the request for test frames, and the frames measured.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "streaming/client/session/networktest.h"
#include "tests/common/stallwatch.h"
#include "tests/common/udpsockets.h"

extern char **environ;

namespace
{
const char k_szKeyHex[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

} // namespace

TEST(DemoHostNetworkTest, SendsTheRequestedTestFrames)
{
    std::string sPortFile = std::string(testing::TempDir()) + "/demohost_nettest_" + std::to_string(getpid()) + ".port";
    std::string sLog = sPortFile + ".log";
    unlink(sPortFile.c_str());
    std::string sHost = std::string(KL_BINARY_DIR) + "/tools/demohost/demohost";
    char *rgArgs[] = {sHost.data(), (char *)"--key", (char *)k_szKeyHex, (char *)"--port-file", sPortFile.data(),
                      (char *)"--message-log", sLog.data(), (char *)"--mtu", (char *)"1000", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, rgArgs[0], nullptr, nullptr, rgArgs, environ), 0);
    int nPort = 0;
    for (int i = 0; i < 9000 && nPort == 0; ++i) {
        std::ifstream f(sPortFile);
        if (!(f >> nPort))
            usleep(10000);
    }
    ASSERT_NE(nPort, 0);

    std::string sKey(32, '\0');
    uint32 cubKey = 32;
    CCrypto::HexDecode(k_szKeyHex, sKey.data(), &cubKey);
    CIPAddress adr;
    adr.BSetFromString("127.0.0.1");
    uint32 nFramesCounted = 0;
    {
        CNetworkTest test;
        CStallWatch stalls;
        test.SetSessionKey((const uint8 *)sKey.data(), cubKey);
        test.SetTargetBitrate(2000);
        ASSERT_TRUE(test.Start(1, 1, 0, CIPAndPort(adr, (uint16)nPort), "", "", false));
        // The client's socket (the only UDP socket of this process), kept open by a duplicate
        // until its drops are read.
        int hClient = -1;
        // 600 frames at 60 a second; the test's own time-outs end it otherwise.
        for (int i = 0; i < 3000 && test.GetStatus() == k_ENetworkTestStatusRunning; ++i) {
            if (hClient < 0) {
                const std::vector<UDPSocketOfThisProcess_t> vecSockets = UDPSocketsOfThisProcess();
                if (!vecSockets.empty())
                    hClient = dup(vecSockets[0].m_hSocket);
            }
            usleep(10000);
        }
        stalls.Stop();
        const long long nDrops = hClient >= 0 ? SocketDrops(hClient) : -1;
        if (hClient >= 0)
            close(hClient);
        EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusComplete);
        nFramesCounted = test.GetStats().GetFramesCounted();
        // Over loopback every frame arrives unless the machine leaves the client without a
        // processor long enough for its socket to fill: the system's count of the datagrams it
        // dropped there tells (a sleeping stall watch thread is woken at once and saw no stall
        // in a run that lost 18 frames so). Where the count is unknown, the stall watch judges.
        const bool bMachineDropped = nDrops > 0 || (nDrops < 0 && stalls.LongestMs() > 50);
        if (!bMachineDropped) {
            EXPECT_EQ(nFramesCounted, 600u) << nDrops << " datagrams dropped by the system";
            EXPECT_FLOAT_EQ(test.GetFrameLossPercent(), 0.0f);
        } else {
            printf("a busy machine: the system dropped %lld datagrams the client did not read in time, this process "
                   "woke up to %lld ms late; %u frames counted\n",
                   nDrops, stalls.LongestMs(), nFramesCounted);
        }
    }
    kill(pid, SIGTERM);
    int nStatus;
    waitpid(pid, &nStatus, 0);
    std::ifstream f(sLog);
    std::string sText((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(sText.find("\tevent\thandshake network-test"), std::string::npos);
    EXPECT_NE(sText.find("\tevent\tnetwork test frames 600 rate 60 bytes "), std::string::npos) << sText;
    // Whatever the machine did, the client did not end the test early: it counted every frame
    // (ending on the last), or it stayed until the host had sent them all.
    if (nFramesCounted < 600u) {
        const size_t nAllSent = sText.find("\tevent\tnetwork test sent 600\n");
        EXPECT_NE(nAllSent, std::string::npos) << sText;
        EXPECT_LT(nAllSent, sText.find("\tevent\tdisconnected")) << sText;
    }
    unlink(sPortFile.c_str());
    unlink(sLog.c_str());
}
