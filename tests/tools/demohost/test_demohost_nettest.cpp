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
    {
        CNetworkTest test;
        test.SetSessionKey((const uint8 *)sKey.data(), cubKey);
        test.SetTargetBitrate(2000);
        ASSERT_TRUE(test.Start(1, 1, 0, CIPAndPort(adr, (uint16)nPort), "", "", false));
        // 600 frames at 60 a second; the test's own time-outs end it otherwise.
        for (int i = 0; i < 3000 && test.GetStatus() == k_ENetworkTestStatusRunning; ++i)
            usleep(10000);
        EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusComplete);
        EXPECT_EQ(test.GetStats().GetFramesCounted(), 600u);
        EXPECT_FLOAT_EQ(test.GetFrameLossPercent(), 0.0f);
    }
    kill(pid, SIGTERM);
    int nStatus;
    waitpid(pid, &nStatus, 0);
    std::ifstream f(sLog);
    std::string sText((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(sText.find("\tevent\thandshake network-test"), std::string::npos);
    EXPECT_NE(sText.find("\tevent\tnetwork test frames 600 rate 60 bytes "), std::string::npos) << sText;
    unlink(sPortFile.c_str());
    unlink(sLog.c_str());
}
