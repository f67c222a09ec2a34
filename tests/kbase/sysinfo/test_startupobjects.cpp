// The shell-command utility, the bit string and the inert system-service client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kbase/dbg.h"
#include "kbase/simplebitstring.h"
#include "kbase/sysinfo.h"
#include "kbase/systemservice.h"

namespace {

std::string g_lastAssert;

bool RecordAssert(const char *pszMessage, const char *, int)
{
    g_lastAssert = pszMessage;
    return true;
}

TEST(ShellCommand, WaitStatusAndNoInheritedDescriptors)
{
    int nStatus = RunShellCommand("exit 7");
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 7);

    // A descriptor of ours stays out of the child; SIGINT handling is back as it was.
    int fd = open("/dev/null", O_RDONLY);
    ASSERT_GT(fd, 2);
    std::string command = "test -e /proc/self/fd/" + std::to_string(fd) + " && exit 1; exit 0";
    nStatus = RunShellCommand(command.c_str());
    close(fd);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    struct sigaction current;
    sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    EXPECT_EQ(RunShellCommand(nullptr), -1);
}

TEST(SimpleBitString, RoundTripAndOverRead)
{
    struct Field {
        uint64 value;
        int bits;
    } fields[] = {{1, 1}, {0x5, 3}, {0xABCDEF, 24}, {0, 7}, {~0ull, 64}, {0x123456789ull, 37}, {2, 2}};
    CSimpleBitString bits;
    int nTotal = 0;
    for (const Field &f : fields) {
        bits.AppendBits(f.value, f.bits);
        nTotal += f.bits;
    }
    EXPECT_EQ(bits.GetNumBits(), nTotal);
    for (const Field &f : fields)
        EXPECT_EQ(bits.ReadBits(f.bits), f.value) << f.bits;
    EXPECT_EQ(bits.GetNumBitsLeft(), 0);

    SetAssertHookForTesting(RecordAssert);
    g_lastAssert.clear();
    EXPECT_EQ(bits.ReadBits(1), 0u);
    SetAssertHookForTesting(nullptr);
    EXPECT_NE(g_lastAssert.find("Not enough bits in CSimpleBitString"), std::string::npos);

    // Most significant bit first: 1, then 101.
    bits.ResetRead();
    EXPECT_EQ(bits.ReadBits(4), 0xDu);
}

TEST(SystemService, EveryOperationIsInert)
{
    CSystemServiceClient client;
    client.Shutdown();
    EXPECT_TRUE(client.BInit(42));
    EXPECT_EQ(client.GetOwner(), 42u);
    EXPECT_EQ(client.GetDeviceState(), 0);
    client.SetStreamingActive(true);
    client.RunFrame();
    EXPECT_FALSE(client.BSendSleep());
    EXPECT_FALSE(client.BSendWake());
    EXPECT_FALSE(client.BSendReloadTimeouts());
    EXPECT_FALSE(client.BSendQuitCEC());
    EXPECT_FALSE(client.BSendStartCEC());
    client.Shutdown();
}

} // namespace
