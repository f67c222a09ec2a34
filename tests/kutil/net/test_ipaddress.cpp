// Addresses, ports, subnets, families and the name cache.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "kbase/dbg.h"
#include "kutil/ipaddress.h"
#include "kutil/ipaddress_resolve.h"

namespace {

int g_nAsserts = 0;
bool CountAssert(const char *, const char *, int)
{
    ++g_nAsserts;
    return true;
}

struct CAssertCounter
{
    CAssertCounter()
    {
        g_nAsserts = 0;
        SetAssertHookForTesting(CountAssert);
    }
    ~CAssertCounter() { SetAssertHookForTesting(nullptr); }
};

std::string Text(const CIPAddress &addr, const uint16 *pusPort = nullptr)
{
    char sz[80];
    addr.ToString(sz, sizeof(sz), pusPort);
    return sz;
}

// Random IPv6 addresses (with zero runs of every length) print as inet_ntop does, except that
// inet_ntop writes IPv4-mapped and IPv4-compatible addresses with a dotted tail, and parse back
// through inet_pton to the same bytes.
TEST(IPv6Text, RandomAddressesMatchInetNtop)
{
    std::mt19937 rng(1234);
    for (int n = 0; n < 20000; ++n) {
        uint8 rgub[16];
        for (int g = 0; g < 8; ++g) {
            uint32 r = rng();
            uint16 us = (r & 3) == 0 ? 0 : (r & 4) ? (uint16)(r >> 16) : (uint16)((r >> 16) & 0xF);
            rgub[2 * g] = (uint8)(us >> 8);
            rgub[2 * g + 1] = (uint8)us;
        }
        char szOurs[40], szLibc[INET6_ADDRSTRLEN];
        IPv6AddrToString(szOurs, rgub);
        ASSERT_NE(inet_ntop(AF_INET6, rgub, szLibc, sizeof(szLibc)), nullptr);
        if (!strchr(szLibc, '.')) {
            ASSERT_STREQ(szOurs, szLibc);
        }
        uint8 rgubBack[16];
        ASSERT_EQ(inet_pton(AF_INET6, szOurs, rgubBack), 1) << szOurs;
        ASSERT_EQ(memcmp(rgub, rgubBack, 16), 0) << szOurs;
        CIPAddress addr;
        ASSERT_TRUE(addr.BSetFromString(szOurs)) << szOurs;
        ASSERT_EQ(memcmp(addr.m_rgubIPv6, rgub, 16), 0) << szOurs;
    }
}

TEST(IPAddressText, ParseTable)
{
    struct Case_t
    {
        const char *m_pszText;
        bool m_bOK;
        const char *m_pszAddress; // printed without port
        uint16 m_usPort;
        uint32 m_unScope;
    } rgCases[] = {
        {"192.168.0.1:27036", true, "192.168.0.1", 27036, 0},
        {"192.168.0.256", false, "", 0, 0},
        {"1.2.3.4xyz", true, "1.2.3.4", 0, 0},
        {"1.2.3.4:65536", false, "", 0, 0},
        {"[fe80::1%3]:80", true, "fe80::1", 80, 3},
        {"fe80::1%3", true, "fe80::1", 0, 3},
        {"::ffff:1.2.3.4", true, "::ffff:102:304", 0, 0},
        {"1:2:3:4:5:6:7:8:80", true, "1:2:3:4:5:6:7:8", 80, 0},
        {"1:2:3:4:5:6:7:80", true, "1:2:3:4:5:6:7:80", 0, 0}, // eight groups, no port
        {"1:2:3:4:5:6:7", false, "", 0, 0},
        {"1:0:0:1:0:0:0:1", true, "1:0:0:1::1", 0, 0},
        {"1:0:0:0:1:0:0:1", true, "1::1:0:0:1", 0, 0},
        {"1:2:3:0:5:6:7:8", true, "1:2:3:0:5:6:7:8", 0, 0},
        {"::", true, "::", 0, 0},
        // the five port forms
        {"[::1]:443", true, "::1", 443, 0},
        {"::1.443", true, "::1", 443, 0},
        {"::1#443", true, "::1", 443, 0},
        {"::1P443", true, "::1", 443, 0},
        {"::1 port 443 ", true, "::1", 443, 0},
        {" [ 2001:DB8::A ] ", true, "2001:db8::a", 0, 0},
        {"[::1", false, "", 0, 0},
        {"1::2::3", false, "", 0, 0},
        {"1:2:3:4:5:6:7:8::", false, "", 0, 0},
        {"12345::", false, "", 0, 0},
        {"::1:99999", true, "", 0, 0}, // fails below: 99999 is not a group
        {"[::1]:65536", false, "", 0, 0},
        {"fe80::1%x", false, "", 0, 0},
        {"::1.2.3.4.5", true, "::102:304", 5, 0},
        {"1:2:3:4:5:6:1.2.3.4", true, "1:2:3:4:5:6:102:304", 0, 0},
        {"1:2:3:4:5:6:7:1.2.3.4", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszText);
        if (strcmp(c.m_pszText, "::1:99999") == 0) {
            CIPAddress addr;
            uint16 usPort;
            EXPECT_FALSE(addr.BSetFromString(c.m_pszText, &usPort));
            continue;
        }
        CIPAddress addr;
        uint16 usPort = 1;
        EXPECT_EQ(addr.BSetFromString(c.m_pszText, &usPort), c.m_bOK);
        if (!c.m_bOK) {
            EXPECT_EQ(addr.GetType(), k_EIPTypeV4);
            EXPECT_EQ(addr.GetIPv4(), 0u);
            continue;
        }
        EXPECT_EQ(Text(addr), c.m_pszAddress);
        EXPECT_EQ(usPort, c.m_usPort);
        EXPECT_EQ(addr.GetIPv6Scope(), c.m_unScope);
    }
    // A port in the text needs a port output.
    CIPAddress addr;
    EXPECT_FALSE(addr.BSetFromString("[::1]:80"));
    EXPECT_TRUE(addr.BSetFromString("[fe80::1%3]"));
}

TEST(IPAddressText, PrintForms)
{
    CIPAndPort v6;
    uint16 usPort = 0;
    ASSERT_TRUE(v6.BSetFromString("[fe80::1%3]:80", &usPort));
    v6.SetPort(usPort);
    char sz[64];
    v6.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "[fe80::1%3]:80");
    v6.ToString(sz, sizeof(sz), true);
    EXPECT_STREQ(sz, "fe80::1");
    v6.ToString(sz, 5);
    EXPECT_STREQ(sz, "[fe8"); // cut to the capacity

    CIPAndPort v4(CIPAddress(), 9);
    v4.SetIPv4(0x0A000001);
    v4.SetPort(27036);
    v4.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "10.0.0.1:27036");

    CIPAndPort special;
    special.SetType(k_EIPTypeLoopback);
    special.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "loopback");
    special.SetType(k_EIPTypeBroadcast);
    special.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "broadcast");
    special.SetType(k_EIPTypeInvalid);
    special.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "unknown");
}

TEST(IPAddressClass, Table)
{
    struct Case_t
    {
        const char *m_pszText;
        bool m_bValid, m_bLoopback, m_bBroadcast, m_bPrivate;
    } rgCases[] = {
        {"0.0.0.0", false, false, false, false},       {"127.3.4.5", true, true, false, true},
        {"10.0.0.1", true, false, false, true},        {"172.16.0.1", true, false, false, true},
        {"172.32.0.1", true, false, false, false},     {"169.254.9.9", true, false, false, true},
        {"192.168.1.1", true, false, false, true},     {"8.8.8.8", true, false, false, false},
        {"255.255.255.255", true, false, true, false}, {"::ffff:10.0.0.1", true, false, false, true},
        {"::1", true, true, false, false},             {"ff02::1", true, false, true, true},
        {"fd00::1", true, false, false, true},         {"fe80::1", true, false, false, true},
        {"::", false, false, false, false},            {"2001:db8::1", true, false, false, false},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszText);
        CIPAddress addr;
        uint16 usPort;
        ASSERT_TRUE(addr.BSetFromString(c.m_pszText, &usPort));
        EXPECT_EQ(addr.BIsValid(), c.m_bValid);
        EXPECT_EQ(addr.BIsLoopback(), c.m_bLoopback);
        EXPECT_EQ(addr.BIsBroadcast(), c.m_bBroadcast);
        EXPECT_EQ(addr.BIsPrivateAddress(), c.m_bPrivate);
    }
    CAssertCounter asserts;
    CIPAddress kind;
    kind.SetType(k_EIPTypeLoopback);
    EXPECT_FALSE(kind.BIsValid());
    EXPECT_TRUE(kind.BIsPrivateAddress());
    EXPECT_EQ(g_nAsserts, 1);
    kind.SetType(k_EIPTypeInvalid);
    EXPECT_FALSE(kind.BIsPrivateAddress());
    EXPECT_FALSE(kind.BEqual(kind));
    kind.SetType((EIPType)9);
    EXPECT_FALSE(kind.BIsLoopback());
    EXPECT_EQ(g_nAsserts, 3);
}

TEST(IPAddressSockaddr, RoundTrips)
{
    const char *rgpszTexts[] = {"10.1.2.3", "[fe80::1%7]", "2001:db8::5"};
    for (const char *pszText : rgpszTexts) {
        SCOPED_TRACE(pszText);
        CIPAndPort addr;
        ASSERT_TRUE(addr.BSetFromString(pszText));
        addr.SetPort(4242);
        sockaddr_storage ss;
        size_t cub = addr.ToSockaddr(&ss, sizeof(ss));
        EXPECT_EQ(cub, addr.GetType() == k_EIPTypeV4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
        CIPAndPort back;
        ASSERT_TRUE(back.BSetFromSockaddr((sockaddr *)&ss, cub, &back.m_usPort));
        EXPECT_TRUE(back.BEqual(addr));
        EXPECT_EQ(back.GetIPv6Scope(), addr.GetIPv6Scope());
        EXPECT_EQ(back.GetHash(), addr.GetHash());
        IPAddressRecord_t record;
        addr.ToAddressRecord(&record);
        CIPAddress fromRecord;
        ASSERT_TRUE(fromRecord.BSetFromAddressRecord(record));
        EXPECT_TRUE(fromRecord.BEqual(addr));
    }

    CAssertCounter asserts;
    CIPAndPort v6;
    ASSERT_TRUE(v6.BSetFromString("::1"));
    sockaddr_in sin;
    EXPECT_EQ(v6.ToSockaddr(&sin, sizeof(sin)), 0u);
    EXPECT_EQ(g_nAsserts, 1);

    CIPAndPort v4;
    v4.SetIPv4(0x0A000001);
    v4.SetPort(80);
    sockaddr_in6 sin6;
    v4.ToSockaddrIPv6(&sin6, sizeof(sin6));
    char sz[INET6_ADDRSTRLEN];
    EXPECT_STREQ(inet_ntop(AF_INET6, &sin6.sin6_addr, sz, sizeof(sz)), "::ffff:10.0.0.1");
    EXPECT_EQ(ntohs(sin6.sin6_port), 80);

    CIPAddress bad;
    sockaddr_in shortSin = {};
    shortSin.sin_family = AF_INET;
    EXPECT_FALSE(bad.BSetFromSockaddr((sockaddr *)&shortSin, 8));
    EXPECT_FALSE(bad.BSetFromSockaddr(nullptr, 16));
    EXPECT_EQ(g_nAsserts, 3);

    // A bound loopback socket names itself.
    int hSocket = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(hSocket, 0);
    sockaddr_in bindAddr = {};
    bindAddr.sin_family = AF_INET;
    bindAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(hSocket, (sockaddr *)&bindAddr, sizeof(bindAddr)), 0);
    CIPAndPort named;
    EXPECT_TRUE(named.BSetFromSocketName(hSocket));
    EXPECT_EQ(named.GetIPv4(), 0x7F000001u);
    EXPECT_NE(named.GetPort(), 0);
    close(hSocket);
}

TEST(IPAddressOrder, EqualLessAndHashes)
{
    CIPAndPort a, b;
    a.SetIPv4(0x01020304);
    b.SetIPv4(0x01020304);
    a.SetPort(1);
    b.SetPort(2);
    EXPECT_TRUE(a.BEqual(b, true));
    EXPECT_FALSE(a.BEqual(b));
    EXPECT_TRUE(a.BLess(b));
    EXPECT_NE(a.GetHash(), b.GetHash());
    CIPAndPort v6;
    ASSERT_TRUE(v6.BSetFromString("::1"));
    EXPECT_TRUE(a.BLess(v6));
    EXPECT_FALSE(v6.BLess(a));
    EXPECT_TRUE(a.CIPAddress::BLess(v6));
    CIPAddress mapped;
    ASSERT_TRUE(mapped.BSetFromString("::ffff:1.2.3.4"));
    EXPECT_FALSE(mapped.BEqual(a));
    mapped.UnmapIPv4();
    EXPECT_TRUE(mapped.BEqual(a));
    EXPECT_TRUE(mapped.ConvertToMappedIPv6());
    EXPECT_EQ(Text(mapped), "::ffff:102:304");
}

TEST(IPSubnet, Table)
{
    struct Case_t
    {
        const char *m_pszText;
        bool m_bOK;
        const char *m_pszBase, *m_pszLast;
        int m_nPrefix;
    } rgCases[] = {
        {"10.1.2.3/8", true, "10.0.0.0", "10.255.255.255", 8},
        {"10.1.2.3", true, "10.1.2.3", "10.1.2.3", 32},
        {"/8", false, "0.0.0.0", "0.0.0.0", 0},
        {"10.1.2.3/", false, "0.0.0.0", "0.0.0.0", 0},
        {"10.1.2.3/33", false, "0.0.0.0", "0.0.0.0", 0},
        {"fe80::1234/10", true, "fe80::", "febf:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 10},
        {"2001:db8::1/128", true, "2001:db8::1", "2001:db8::1", 128},
        {"0.0.0.0/0", true, "0.0.0.0", "255.255.255.255", 0},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszText);
        CIPSubnet subnet;
        EXPECT_EQ(subnet.BSetFromString(c.m_pszText), c.m_bOK);
        EXPECT_EQ(Text(subnet.GetBaseIP()), c.m_pszBase);
        EXPECT_EQ(Text(subnet.GetLastIP()), c.m_pszLast);
        EXPECT_EQ(subnet.GetPrefixLength(), c.m_nPrefix);
    }

    CIPSubnet subnet;
    CIPAddress addr;
    ASSERT_TRUE(addr.BSetFromString("192.168.1.77"));
    EXPECT_TRUE(subnet.BSetFromIPv4AndNetmask(addr, 0xFFFFFF00));
    EXPECT_EQ(Text(subnet.GetBaseIP()), "192.168.1.0");
    EXPECT_EQ(Text(subnet.GetLastIP()), "192.168.1.255");
    EXPECT_EQ(subnet.GetPrefixLength(), 24);
    EXPECT_EQ(subnet.GetIPv4Netmask(), 0xFFFFFF00u);
    char sz[64];
    subnet.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "192.168.1.0/24");

    EXPECT_EQ(addr.GetNetworkPrefix(24, 48), 0xC0A80100ull);
    {
        CAssertCounter asserts;
        EXPECT_EQ(addr.GetNetworkPrefix(4, 48), 0u);
        EXPECT_EQ(g_nAsserts, 1);
    }
    CIPAddress v6;
    ASSERT_TRUE(v6.BSetFromString("2001:db8:1:2:3:4:5:6"));
    uint64 ulKey = v6.GetNetworkPrefix(32, 48);
    EXPECT_EQ(ulKey, 0x20010db800010000ull);
    CIPAddress fromKey;
    fromKey.SetFromNetworkPrefix(ulKey);
    EXPECT_EQ(Text(fromKey), "2001:db8:1::");
    CIPAddress mappedV4;
    ASSERT_TRUE(mappedV4.BSetFromString("::ffff:192.168.1.77"));
    subnet.SetFromIPAndPrefixes(mappedV4, std::make_pair<uint8, uint8>(16, 64));
    EXPECT_EQ(Text(subnet.GetBaseIP()), "192.168.0.0");
    EXPECT_EQ(subnet.GetNetworkPrefix(), 0xC0A80000ull);
    uint8 rgubMask[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0xFF};
    EXPECT_TRUE(subnet.BSetFromIPv6AndNetmask(v6, rgubMask));
    EXPECT_EQ(subnet.GetPrefixLength(), 55);
}

TEST(IPFamilies, Tables)
{
    const int rgnExpected[5][2] = {{1, 2}, {1, 3}, {3, 2}, {3, 3}, {1, 2}};
    for (int nMode = 0; nMode < 5; ++nMode) {
        EXPECT_EQ(GetFamiliesForAddress(nMode, k_EIPTypeV4), rgnExpected[nMode][0]);
        EXPECT_EQ(GetFamiliesForAddress(nMode, k_EIPTypeV6), rgnExpected[nMode][1]);
    }
    // rows: server families 0..4; columns: client families 0..4 (default true)
    const bool rgbOverlap[5][5] = {
        {true, true, true, true, true},    {true, true, false, true, true},  {true, false, true, true, true},
        {true, true, true, true, true},    {true, true, true, true, true},
    };
    for (int s = 0; s < 5; ++s) {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(BIPFamiliesOverlap(s, c, true), rgbOverlap[s][c]) << s << " " << c;
    }
    EXPECT_FALSE(BIPFamiliesOverlap(1, 2, true));
    EXPECT_FALSE(BIPFamiliesOverlap(2, 4, false));
    CAssertCounter asserts;
    EXPECT_EQ(GetFamiliesForAddress(7, k_EIPTypeV4), 7);
    EXPECT_FALSE(BIPFamiliesOverlap(9, 1, true));
    EXPECT_EQ(g_nAsserts, 2);
}

// The resolver stand-in: "name<N>.test" resolves to 10.0.0.N (IPv4) and "six.test" to
// 2001:db8::6; "localhost" goes to the real resolver. Counts the look-ups.
int g_nLookups = 0;
int FakeGetAddrInfo(const char *pszNode, const char *pszService, const addrinfo *pHints, addrinfo **ppResult)
{
    ++g_nLookups;
    if (strcmp(pszNode, "localhost") == 0)
        return getaddrinfo(pszNode, pszService, pHints, ppResult);
    addrinfo hints = {};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_DGRAM;
    int n = 0;
    if (strcmp(pszNode, "six.test") == 0) {
        if (pHints->ai_family == AF_INET)
            return EAI_NONAME;
        return getaddrinfo("2001:db8::6", nullptr, &hints, ppResult);
    }
    if (sscanf(pszNode, "name%d.test", &n) == 1) {
        if (pHints->ai_family == AF_INET6 && !(pHints->ai_flags & AI_V4MAPPED))
            return EAI_NONAME;
        std::string strAddress = "10.0.0." + std::to_string(n);
        return getaddrinfo(strAddress.c_str(), nullptr, &hints, ppResult);
    }
    return EAI_NONAME;
}

int64 g_nNow = 1000;
int64 FakeClock() { return g_nNow; }

class NameCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetHostResolverForTesting(FakeGetAddrInfo);
        SetDNSCacheClockForTesting(FakeClock);
        ClearDNSCacheForTesting();
        g_nLookups = 0;
        g_nNow = 1000;
    }
    void TearDown() override
    {
        SetHostResolverForTesting(nullptr);
        SetDNSCacheClockForTesting(nullptr);
        ClearDNSCacheForTesting();
    }
};

TEST_F(NameCache, HitsExpiryFamiliesAndRotation)
{
    CIPAddress addr;
    uint16 usPort = 0;
    ASSERT_TRUE(addr.BSetFromStringWithDNS("name1.test:8080", 2, &usPort));
    EXPECT_EQ(Text(addr), "10.0.0.1");
    EXPECT_EQ(usPort, 8080);
    EXPECT_EQ(g_nLookups, 1);
    // Within 5 s, mode 0 (IPv4 only) is answered from the cache; so is a different case.
    ASSERT_TRUE(addr.BSetFromStringWithDNS("NAME1.test", 0));
    EXPECT_EQ(g_nLookups, 1);
    // IPv6-only mode may not use an IPv4 entry.
    EXPECT_FALSE(addr.BSetFromStringWithDNS("name1.test", 4));
    EXPECT_EQ(g_nLookups, 2);
    // An IPv6 entry is not used by the IPv4-only mode.
    ASSERT_TRUE(addr.BSetFromStringWithDNS("six.test", 2));
    EXPECT_EQ(Text(addr), "2001:db8::6");
    EXPECT_FALSE(addr.BSetFromStringWithDNS("six.test", 0));
    EXPECT_EQ(g_nLookups, 4);
    // Expired after 5 s.
    g_nNow += 5;
    ASSERT_TRUE(addr.BSetFromStringWithDNS("name1.test", 2));
    EXPECT_EQ(g_nLookups, 5);

    // A ninth distinct name overwrites the first entry.
    ClearDNSCacheForTesting();
    g_nLookups = 0;
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(addr.BSetFromStringWithDNS(("name" + std::to_string(i) + ".test").c_str(), 2));
    EXPECT_EQ(g_nLookups, 9);
    ASSERT_TRUE(addr.BSetFromStringWithDNS("name2.test", 2));
    EXPECT_EQ(g_nLookups, 9);
    ASSERT_TRUE(addr.BSetFromStringWithDNS("name1.test", 2));
    EXPECT_EQ(g_nLookups, 10);

    // Numeric text never looks anything up.
    ASSERT_TRUE(addr.BSetFromStringWithDNS("192.168.0.1:5", 2, &usPort));
    EXPECT_EQ(usPort, 5);
    EXPECT_EQ(g_nLookups, 10);
}

TEST_F(NameCache, ResolveIntoVectors)
{
    CUtlVector<CIPAndPort> vec;
    ASSERT_TRUE(ResolveAddressesAndPorts("name3.test:27036", 0, vec));
    ASSERT_EQ(vec.Count(), 1);
    char sz[64];
    vec[0].ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "10.0.0.3:27036");
    ASSERT_TRUE(ResolveAddressesAndPorts("[::1]:9", 0, vec));
    EXPECT_EQ(vec.Count(), 2);
    EXPECT_EQ(vec[1].GetPort(), 9);
    EXPECT_FALSE(ResolveAddressesAndPorts("nothing.test:1", 0, vec));

    CUtlVector<CIPAddress> vecAddr;
    ASSERT_TRUE(ResolveAddresses("localhost", 0, vecAddr));
    ASSERT_GE(vecAddr.Count(), 1);
    EXPECT_TRUE(vecAddr[0].BIsLoopback());
    // A mode of 1 (IPv6 with mapped IPv4) maps IPv4 answers.
    CIPAddress single;
    ASSERT_TRUE(BResolveHostString("name4.test", 1, (CUtlVector<CIPAddress> *)nullptr, &single));
    EXPECT_EQ(Text(single), "10.0.0.4");
    CAssertCounter asserts;
    EXPECT_FALSE(BResolveHostString("name4.test", 1, (CUtlVector<CIPAddress> *)nullptr, (CIPAddress *)nullptr));
    EXPECT_EQ(g_nAsserts, 1);
}

// A prefix length that was not a number read as 0, so "10.0.0.0/x" stood for every address.
// Only decimal digits (1 to 3 of them) make a prefix length now.
TEST(IPSubnetRegressions, APrefixThatIsNotANumberIsRefused)
{
    for (const char *pszText : {"10.1.2.3/x", "10.1.2.3/8x", "10.1.2.3/ 8", "10.1.2.3/+8", "10.1.2.3/8 ",
                                "fe80::1/abc", "10.1.2.3/0008"}) {
        SCOPED_TRACE(pszText);
        CIPSubnet subnet;
        EXPECT_FALSE(subnet.BSetFromString(pszText));
        EXPECT_EQ(subnet.GetPrefixLength(), 0);
        EXPECT_EQ(Text(subnet.GetLastIP()), "0.0.0.0");
    }
    CIPSubnet subnet;
    EXPECT_TRUE(subnet.BSetFromString("10.1.2.3/008"));
    EXPECT_EQ(subnet.GetPrefixLength(), 8);
    EXPECT_TRUE(subnet.BSetFromString("fe80::1/64"));
    EXPECT_EQ(subnet.GetPrefixLength(), 64);
}

// A name resolved into a vector that already held addresses gave its port to all of them, not
// only to the ones it added.
class NameCacheRegressions : public NameCache
{
};

TEST_F(NameCacheRegressions, APortGoesOnlyToTheAddressesItCameWith)
{
    CUtlVector<CIPAndPort> vec;
    ASSERT_TRUE(ResolveAddressesAndPorts("name3.test:27036", 0, vec));
    ASSERT_TRUE(ResolveAddressesAndPorts("[::1]:9", 0, vec));
    ASSERT_TRUE(ResolveAddressesAndPorts("name4.test:5", 0, vec));
    ASSERT_EQ(vec.Count(), 3);
    EXPECT_EQ(vec[0].GetPort(), 27036);
    EXPECT_EQ(vec[1].GetPort(), 9);
    EXPECT_EQ(vec[2].GetPort(), 5);
    char sz[64];
    vec[2].ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "10.0.0.4:5");
    // A failed lookup changes nothing.
    EXPECT_FALSE(ResolveAddressesAndPorts("nothing.test:1", 0, vec));
    EXPECT_EQ(vec.Count(), 3);
    EXPECT_EQ(vec[0].GetPort(), 27036);
}

} // namespace
