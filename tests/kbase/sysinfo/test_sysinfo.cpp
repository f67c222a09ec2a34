// /proc and /sys facts read from fixture trees through the facts-root seam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "kbase/devicetype.h"
#include "kbase/files.h"
#include "kbase/sysinfo.h"
#include "tempfolder.h"

namespace {

class SystemFactsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetSystemFactsRootForTesting(m_root.c_str()); }
    void TearDown() override
    {
        SetSystemFactsRootForTesting(nullptr);
        unsetenv("PANEO_WAYLAND_DISPLAY");
    }
    // Writes a fixture file (absolute path below the root); the seam's caches are dropped.
    void Fixture(const std::string &path, const std::string &text)
    {
        std::string full = m_root + path;
        ASSERT_TRUE(BCreateDirectoriesForFile(full.c_str()));
        std::ofstream(full, std::ios::binary) << text;
    }
    void Remove(const std::string &path) { unlink((m_root + path).c_str()); }
    void Forget() { SetSystemFactsRootForTesting(m_root.c_str()); }
    CTempFolder m_folder{"kl-sysfacts"};
    const std::string m_root = m_folder.Path();
};

TEST_F(SystemFactsTest, KernelVersionsGiveTypeCodes)
{
    struct Case {
        const char *line;
        int type;
    } cases[] = {
        {"Linux version 6.8.0-45-generic (buildd@lcy02) (gcc 13.2.0) #45-Ubuntu SMP\n", -203},
        {"Linux version 4.19.0-27-amd64 (debian-kernel@lists.debian.org)\n", -203},
        {"Linux version 3.10.0-1160.el7.x86_64 (mockbuild@kbuilder)\n", -196},
        {"Linux version 3.18.140 (builder)\n", -196},
        {"Linux version 3.9.11 (x)\n", -197},
        {"Linux version 3.6.0 (x)\n", -197},
        {"Linux version 3.5.7 (x)\n", -198},
        {"Linux version 3.2.0-4-amd64 (x)\n", -199},
        {"Linux version 3.4.113 (x)\n", -199},
        {"Linux version 3.1.10 (x)\n", -203},
        {"Linux version 3.0.101 (x)\n", -203},
        {"Linux version 3.10-rc1 (x)\n", -203},   // minor not ended by "."
        {"Linux version 2.6.32-754.el6.x86_64 (x)\n", -200},
        {"Linux version 2.4.37 (x)\n", -201},
        {"Linux version 2.2.26 (x)\n", -202},
        {"Linux version 2.0.40 (x)\n", -203},
        {"Linux version 2.6 (x)\n", -203},
        {"Linux version 10.1.0 (x)\n", -203},
        {"Linux\n", -203},
        {"", -203},
    };
    for (const Case &c : cases) {
        Fixture("/proc/version", c.line);
        Forget();
        EXPECT_EQ(GetOSType(), c.type) << c.line;
    }
}

TEST_F(SystemFactsTest, UnreadableVersionIsNotCachedButAReadOneIs)
{
    EXPECT_EQ(GetOSType(), -203);
    Fixture("/proc/version", "Linux version 2.6.32 (x)\n");
    EXPECT_EQ(GetOSType(), -200);
    Fixture("/proc/version", "Linux version 3.10.0 (x)\n");
    EXPECT_EQ(GetOSType(), -200);
    Forget();
    EXPECT_EQ(GetOSType(), -196);
}

TEST(SystemFactsTable, PlatformNumbersAndVersionComparisons)
{
    struct Platform {
        int os;
        bool b64;
        int platform;
    } platforms[] = {
        {-203, true, 3}, {-196, false, 6}, {-1, true, 0}, {-1, false, 0}, {-300, true, 5},
        {-700, false, 13}, {0, false, 1}, {15, true, 2}, {-2, true, 4}, {-102, false, 4},
        {-103, true, 3}, {-401, false, 7}, {-500, true, 8}, {-501, false, 9}, {-600, true, 10},
        {-675, true, 12}, {-650, true, 0}, {-204, true, 0},
    };
    for (const Platform &p : platforms)
        EXPECT_EQ(OSTypeToPlatformType(p.os, p.b64), p.platform) << p.os << " " << p.b64;

    struct AtLeast {
        int current, wanted;
        bool result;
    } comparisons[] = {
        {10, 5, true}, {4, 5, false}, {-203, -1, true}, {-50, -60, true}, {-1, -60, false},
        {-70, -60, false}, {-196, -200, true}, {-200, -196, false}, {-101, -200, false},
        {-450, -460, true}, {-400, -460, false}, {-550, -560, true}, {-500, -560, false},
        {-300, -300, true}, {-299, -300, false}, {-675, -675, true}, {-700, -700, true},
        {-200, -650, false}, {-200, -250, false},
    };
    for (const AtLeast &c : comparisons)
        EXPECT_EQ(BIsOSVersionAtLeast(c.current, c.wanted), c.result) << c.current << " vs " << c.wanted;
    EXPECT_TRUE(BIs64BitOS()); // this project builds for x86-64 only
}

// A /proc/cpuinfo of nSockets x nCores x nThreads processors.
std::string CpuInfo(int nSockets, int nCores, int nThreads, bool bWithIds)
{
    std::string text;
    int n = 0;
    for (int s = 0; s < nSockets; ++s)
        for (int c = 0; c < nCores; ++c)
            for (int t = 0; t < nThreads; ++t) {
                text += "processor\t: " + std::to_string(n++) + "\n";
                text += "vendor_id\t: GenuineIntel\n";
                text += "model name\t: Intel(R) Xeon(R) Gold 6248R CPU @ 3.00GHz\n";
                if (bWithIds) {
                    text += "physical id\t: " + std::to_string(s) + "\n";
                    text += "core id\t\t: " + std::to_string(c * 2) + "\n";
                }
                text += "flags\t\t: fpu vme de pse tsc msr " + std::string(400, 'x') + "\n\n";
            }
    return text;
}

TEST_F(SystemFactsTest, ProcessorCountsFromCpuInfo)
{
    struct Case {
        const char *name;
        std::string text;
        int logical, physical;
    } cases[] = {
        {"two sockets, four cores, two threads", CpuInfo(2, 4, 2, true), 16, 8},
        {"one socket, six cores", CpuInfo(1, 6, 1, true), 6, 6},
        {"no physical id lines", CpuInfo(1, 3, 2, false), 6, 6},
        {"ids out of range are ignored", "processor : 0\nphysical id : 300\ncore id : -1\nprocessor : 1\n", 2, 2},
    };
    for (const Case &c : cases) {
        Fixture("/proc/cpuinfo", c.text);
        Forget();
        const CPUInformation &info = GetCPUInfo();
        EXPECT_EQ(info.m_Size, 56) << c.name;
        EXPECT_EQ(info.m_nLogicalProcessors, c.logical) << c.name;
        EXPECT_EQ(info.m_nPhysicalProcessors, c.physical) << c.name;
        EXPECT_TRUE(info.m_nFeatures1 & k_nCPUFeature1Always);
        EXPECT_FALSE(info.m_nFeatures2 & (1 << 2));
        EXPECT_EQ(info.m_Speed, 0);
    }
}

TEST_F(SystemFactsTest, VendorAndModelTexts)
{
    Fixture("/proc/cpuinfo", CpuInfo(1, 1, 1, true));
    EXPECT_STREQ(GetProcessorVendor(), "GenuineIntel");
    EXPECT_STREQ(GetProcessorModelName(), "Intel(R) Xeon(R) Gold 6248R CPU @ 3.00GHz");
    EXPECT_STREQ(GetCPUInfo().m_szProcessorID, "GenuineIntel");

    // Longer texts are cut to 12 and 47 characters, then trimmed.
    Fixture("/proc/cpuinfo", "VENDOR_ID : AuthenticAMDxyz\nmodel name : " + std::string(30, 'a') + "    " +
                                 std::string(30, 'b') + "\n");
    Forget();
    EXPECT_STREQ(GetProcessorVendor(), "AuthenticAMD");
    EXPECT_EQ(std::string(GetProcessorModelName()), std::string(30, 'a') + "    " + std::string(13, 'b'));

    // Without /proc/cpuinfo: one processor, and the processor's own identification texts.
    Remove("/proc/cpuinfo");
    Forget();
    EXPECT_EQ(GetCPUInfo().m_nLogicalProcessors, 1);
    EXPECT_EQ(GetCPUInfo().m_nPhysicalProcessors, 1);
    EXPECT_GT(strlen(GetProcessorVendor()), 0u);
    EXPECT_LE(strlen(GetProcessorVendor()), 12u);
    EXPECT_GT(strlen(GetProcessorModelName()), 0u);
}

TEST_F(SystemFactsTest, PhysicalMemory)
{
    struct Case {
        const char *text;
        int mb;
    } cases[] = {
        {"MemTotal:       16318412 kB\nMemFree:  1 kB\n", 15935},
        {"MemFree: 5 kB\nMemTotal:      201326592 kB\n", 131072},   // 192 GiB, capped
        {"MemTotal: 99999999999999999999999 kB\n", 131072},
        {"MemFree: 5 kB\n", 0},
        {"", 0},
    };
    for (const Case &c : cases) {
        Fixture("/proc/meminfo", c.text);
        EXPECT_EQ(GetPhysicalMemoryMB(), c.mb) << c.text;
    }
    Remove("/proc/meminfo");
    EXPECT_EQ(GetPhysicalMemoryMB(), 0);
}

TEST_F(SystemFactsTest, GamingDeviceTypeFromDMI)
{
    const std::string kVendor = "/sys/devices/virtual/dmi/id/sys_vendor";
    const std::string kProduct = "/sys/devices/virtual/dmi/id/product_name";
    struct Case {
        const char *vendor, *product; // nullptr: file missing
        uint32 type;
        int variant;
    } cases[] = {
        {"LENOVO\n", "83N6\n", 545, 4},
        {"lenovo", "83L3", 545, 4},
        {"lenovo", "83N6X", 1, 0},       // a product that merely begins with a known name
        {"Tarvo\n", "Marlin\n", 544, 1},
        {"tarvo", "MARLIN2", 544, 2},
        {"tarvo", "Kestrel", 546, 3},
        {"tarvo", "Heron", 1, 0},
        {"OEM", "F7F", 546, 3},
        {"OEM", "F7", 1, 0},
        {"tarvo", "", 1, 0},
        {"tarvo", nullptr, 1, 0},
        {nullptr, nullptr, 1, 0},
    };
    Fixture("/proc/version", "Linux version 6.8.0 (x)\n");
    for (const Case &c : cases) {
        Remove(kVendor);
        Remove(kProduct);
        if (c.vendor)
            Fixture(kVendor, c.vendor);
        if (c.product)
            Fixture(kProduct, c.product);
        Forget();
        EXPECT_EQ(GetGamingDeviceType(), c.type) << (c.vendor ? c.vendor : "-") << "/" << (c.product ? c.product : "-");
        EXPECT_EQ(GetGamingDeviceVariant(), c.variant) << (c.vendor ? c.vendor : "-");
    }

    // Computed once: later changes of the files are not seen.
    Fixture(kVendor, "OEM");
    Fixture(kProduct, "F7F");
    Forget();
    EXPECT_EQ(GetGamingDeviceType(), 546u);
    Fixture(kVendor, "lenovo");
    Fixture(kProduct, "83Q3");
    EXPECT_EQ(GetGamingDeviceType(), 546u);

    EXPECT_EQ(GetGamingDeviceTypeForPlatform(3, true, true, true), 544u);
    EXPECT_EQ(GetGamingDeviceTypeForPlatform(3, false, true, true), 541u);
    EXPECT_EQ(GetGamingDeviceTypeForPlatform(3, false, false, true), 320u);
    EXPECT_EQ(GetGamingDeviceTypeForPlatform(5, false, false, false), 272u);
    EXPECT_EQ(GetGamingDeviceTypeForPlatform(12, false, false, false), 528u);
    EXPECT_EQ(GetGamingDeviceTypeForPlatform(11, false, false, false), 0u);
    EXPECT_EQ(GetGamingDeviceVariantForType(5001, false), 5);
}

// The platform predicates are false on every machine, so the device type of a machine without a
// DMI match is its operating system's; the availability query says yes and neither computes nor
// forgets a device type.
TEST_F(SystemFactsTest, PlatformPredicatesAreFalseAndTheDeviceQueryChangesNothing)
{
    for (bool (*pfn)() : {BIsSpecialDisplayPlatform, BIsFirstPlatformClassDevice, BIsSecondPlatformClassDevice,
                          BIsThirdPlatformClassDevice})
        EXPECT_FALSE(pfn());
    const std::string kVendor = "/sys/devices/virtual/dmi/id/sys_vendor";
    const std::string kProduct = "/sys/devices/virtual/dmi/id/product_name";
    Fixture("/proc/version", "Linux version 6.8.0 (x)\n");
    Fixture(kVendor, "tarvo");
    Fixture(kProduct, "Heron");
    Forget();
    EXPECT_TRUE(BGamingDeviceQueriesAvailable());
    // Not computed by the query: the files as they are now decide.
    Fixture(kProduct, "Kestrel");
    EXPECT_EQ(GetGamingDeviceType(), 546u);
    // Not forgotten by it either.
    Fixture(kProduct, "Heron");
    EXPECT_TRUE(BGamingDeviceQueriesAvailable());
    EXPECT_EQ(GetGamingDeviceType(), 546u);
    Forget();
    EXPECT_EQ(GetGamingDeviceType(), uint32(k_EGamingDeviceTypePC));
}

TEST_F(SystemFactsTest, PaneoPredicateIsAskedOnce)
{
    setenv("PANEO_WAYLAND_DISPLAY", "", 1);
    EXPECT_FALSE(BIsRunningUnderPaneo());
    setenv("PANEO_WAYLAND_DISPLAY", "wayland-1", 1);
    EXPECT_FALSE(BIsRunningUnderPaneo());
    Forget();
    EXPECT_TRUE(BIsRunningUnderPaneo());
    EXPECT_FALSE(BIsSpecialDisplayPlatform());
}

// A version line cut right after "2." was read one byte past its end (the character after the
// minor digit was looked at even when the minor digit was the terminator).
TEST(SystemFactsRegressions, ACutKernelLineIsNotReadPastItsEnd)
{
    for (const char *pszLine : {"Linux version 2.", "Linux version 2.6", "Linux version 3."}) {
        // Exactly the text and its terminator, so that the sanitizer sees any read beyond.
        const size_t cb = strlen(pszLine) + 1;
        std::unique_ptr<char[]> pCopy(new char[cb]);
        memcpy(pCopy.get(), pszLine, cb);
        EXPECT_EQ(OSTypeFromKernelVersionLine(pCopy.get()), k_eOSTypeLinuxUnknown) << pszLine;
    }
    EXPECT_EQ(OSTypeFromKernelVersionLine("Linux version 2.6.32"), k_eOSTypeLinux26);
}

TEST(SystemFactsReal, ExecutablePathExists)
{
    char szPath[4096];
    ASSERT_TRUE(BGetExecutablePath(szPath, int(sizeof(szPath))));
    EXPECT_TRUE(BPathExists(szPath));
    EXPECT_NE(std::string(szPath).find("test_kbase_sysinfo"), std::string::npos);
    char szTiny[4] = "xyz";
    EXPECT_TRUE(BGetExecutablePath(szTiny, 4u));
    EXPECT_EQ(strlen(szTiny), 3u);
}

} // namespace
