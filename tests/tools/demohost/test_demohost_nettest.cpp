// The host's network-test mode against the client's network test: handshake marked as a test,
// authentication, keep-alives, the request for test frames, and the frames measured.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    float flLossPercent = 0.0f;
    long long nDrops = -1, nStallMs = 0;
    double flPressure = -1.0;
    {
        CNetworkTest test;
        CStallWatch stalls;
        CCPUPressureWatch pressure;
        test.SetSessionKey((const uint8 *)sKey.data(), cubKey);
        test.SetTargetBitrate(2000);
        ASSERT_TRUE(test.Start(1, 1, 0, CIPAndPort(adr, (uint16)nPort), "", "", false));
        // 600 frames at 60 a second; the test's own time-outs end it otherwise. Meanwhile the
        // drops on the client's socket (the only UDP socket of this process) are read every
        // 10 ms while it is open.
        for (int i = 0; i < 3000 && test.GetStatus() == k_ENetworkTestStatusRunning; ++i) {
            const std::vector<UDPSocketDrops_t> vecSockets = UDPSocketDropsOfThisProcess();
            if (!vecSockets.empty())
                nDrops = std::max<long long>(nDrops, vecSockets[0].m_nDrops);
            usleep(10000);
        }
        stalls.Stop();
        pressure.Stop();
        flPressure = pressure.Share();
        nStallMs = stalls.LongestMs();
        EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusComplete);
        nFramesCounted = test.GetStats().GetFramesCounted();
        flLossPercent = test.GetFrameLossPercent();
    }
    kill(pid, SIGTERM);
    int nStatus;
    waitpid(pid, &nStatus, 0);
    std::ifstream f(sLog);
    std::string sText((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(sText.find("\tevent\thandshake network-test"), std::string::npos);
    EXPECT_NE(sText.find("\tevent\tnetwork test frames 600 rate 60 bytes "), std::string::npos) << sText;
    // Over loopback every frame arrives while the machine keeps up. A contended machine loses
    // them in ways a test cannot see one by one: the sending side, kept waiting, loses frames
    // before they leave (runs that lost 18 to 582 frames so had nothing dropped on the client's
    // socket, and a sleeping stall watch thread, woken at once, saw no stall); a client kept
    // waiting lets its socket fill and the system drops what it did not read in time. The
    // machine's processor pressure over the run tells the first, the client socket's drop count
    // the second. Where the system tells neither, the stall watch judges.
    const bool bMachineBusy = flPressure > CCPUPressureWatch::k_flBusyShare || nDrops > 0 ||
                              ((flPressure < 0 || nDrops < 0) && nStallMs > 50);
    printf("processors were contended %.1f%% of the run, the system dropped %lld datagrams on the client's socket, "
           "this process woke up to %lld ms late; %u frames counted%s\n",
           flPressure * 100.0, nDrops, nStallMs, nFramesCounted, bMachineBusy ? " (a busy machine)" : "");
    if (!bMachineBusy) {
        EXPECT_EQ(nFramesCounted, 600u);
        EXPECT_FLOAT_EQ(flLossPercent, 0.0f);
    }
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
