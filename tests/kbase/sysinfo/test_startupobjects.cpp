// The shell-command utility, the bit string (fields, scrambling, checksum) and the inert
// system-service client.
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

// The bits of a string as text, read from the start (the cursor is put back to the start).
std::string BitsOf(CSimpleBitString &bits)
{
    bits.ResetRead();
    std::string s;
    while (bits.GetNumBitsLeft() > 0)
        s += bits.ReadBits(1) ? '1' : '0';
    bits.ResetRead();
    return s;
}

CSimpleBitString FromText(const std::string &text)
{
    CSimpleBitString bits;
    for (char c : text)
        bits.AppendBits(c == '1', 1);
    return bits;
}

TEST(SimpleBitString, ScrambleRoundTrip)
{
    const std::string cases[] = {
        "",
        "0",
        "1",
        "0000000",
        std::string(71, '0'),
        "11111111",
        "101100111000111100001111100000",
        std::string(200, '1'),
    };
    for (const std::string &text : cases) {
        CSimpleBitString bits = FromText(text);
        bits.Scramble();
        const std::string scrambled = BitsOf(bits);
        ASSERT_EQ(scrambled.size(), text.size());
        // Long runs of equal bits never come out as they went in.
        if (text.size() >= 7) {
            EXPECT_NE(scrambled, text) << text;
        }
        bits.Unscramble();
        EXPECT_EQ(BitsOf(bits), text);

        // The spare bits of the last byte stay clear: a field appended to the scrambled string
        // reads back as written.
        bits.Scramble();
        bits.AppendBits(0x2D, 6);
        for (size_t i = 0; i < text.size(); ++i)
            bits.ReadBits(1);
        EXPECT_EQ(bits.ReadBits(6), 0x2Du) << text;
    }
    // Scrambling is the same every time: a string scrambled twice from the same bits is equal.
    CSimpleBitString a = FromText("1100101"), b = FromText("1100101");
    a.Scramble();
    b.Scramble();
    EXPECT_EQ(BitsOf(a), BitsOf(b));
}

TEST(SimpleBitString, ChecksumOverTheBits)
{
    // The catalogue's check value of CRC-8/SAE-J1850, and its value of no data.
    CSimpleBitString digits;
    for (char c : std::string("123456789"))
        digits.AppendBits(uint8(c), 8);
    EXPECT_EQ(digits.GetChecksum(), 0x4B);
    EXPECT_EQ(CSimpleBitString().GetChecksum(), 0x00);

    // Every single flipped bit, and every neighbouring pair, changes it; so does a different
    // count of bits with the same bytes.
    const std::string text = "1011001110001111000011111000001011";
    const uint8 unBase = FromText(text).GetChecksum();
    for (size_t i = 0; i < text.size(); ++i) {
        for (size_t nFlip : {size_t(1), size_t(2)}) {
            if (i + nFlip > text.size())
                continue;
            std::string changed = text;
            for (size_t j = i; j < i + nFlip; ++j)
                changed[j] = changed[j] == '1' ? '0' : '1';
            EXPECT_NE(FromText(changed).GetChecksum(), unBase) << i << " " << nFlip;
        }
    }
    EXPECT_NE(FromText("1010").GetChecksum(), FromText("10100").GetChecksum());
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
