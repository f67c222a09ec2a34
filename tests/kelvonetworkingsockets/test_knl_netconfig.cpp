// The relay network configuration: a table of small documents with the outcome, the text and
// the state each must give (expectations written from the configuration's rules, not read back
// from the parser), shells and address lookups, the test POP, and the commit rules of
// SetFromJSON (certificates installed only on acceptance, nothing changed otherwise).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "kbase/randomstream.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "knl_assertlog.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// 32 bytes of hex: a well-formed X25519 public key.
const char k_szKey[] = "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";
const char k_szRelay[] = R"({"ipv4":"10.0.0.1","port_range":[27015,27016]})";

// A document of the given revision with the given "pops" members and extra top-level members.
std::string Doc(const std::string &pops, const std::string &extra = "", const std::string &revision = "7")
{
    return std::string(R"({"revision":)") + revision + R"(,"relay_public_key":")" + k_szKey + R"(","pops":{)" + pops + "}" +
           (extra.empty() ? "" : "," + extra) + "}";
}

std::string Pop(const std::string &code, const std::string &body = std::string(R"("relays":[)") + k_szRelay + "]")
{
    return "\"" + code + "\":{" + body + "}";
}

uint32 IP(const char *psz)
{
    CIPAddress addr;
    EXPECT_TRUE(addr.BSetFromString(psz));
    return addr.GetIPv4();
}

CIPAndPort Adr(const char *pszIP, uint16 usPort)
{
    CIPAddress addr;
    addr.BSetFromString(pszIP);
    return CIPAndPort(addr, usPort);
}

struct ConfigCase {
    const char *pszName;
    std::string strDoc;
    int nResult;
    const char *pszText;    // the outcome text, or a part of it
    const char *pszAssert;  // a diagnostic that must be reported, or null
    std::function<void(const KelvoDatagramNetwork &)> check;
};

const KelvoDatagramNetwork::POP *FindPOP(const KelvoDatagramNetwork &net, const char *pszCode)
{
    int idx = net.FindPOPIndexByScan(pszCode);
    return idx < 0 ? nullptr : &net.m_vecPOPs[size_t(idx)];
}

int RelayCount(const KelvoDatagramNetwork &net, const char *pszCode)
{
    const KelvoDatagramNetwork::POP *p = FindPOP(net, pszCode);
    return p ? int(p->m_vecRelays.size()) : -1;
}

std::vector<ConfigCase> Cases()
{
    std::string good = Pop("abc");
    auto ranged = [](const char *pszRange) {
        return Pop("xyz", std::string(R"("relays":[{"ipv4":"10.0.0.9","port_range":)") + pszRange + "}]");
    };
    return {
        { "empty", "", -1, "JSON file is empty", nullptr, nullptr },
        { "not json", "{", -1, "Failed to parse result JSON.  Line 1, offset", nullptr, nullptr },
        { "not an object", "[1]", -1, "Failed to parse result JSON.", nullptr, nullptr },
        { "revision string", Doc(good, "", "\"9\""), -1, "Network config missing revision identifier.", nullptr, nullptr },
        { "revision 0", Doc(good, "", "0"), -1, "Network config missing revision identifier.", nullptr, nullptr },
        { "revision -1", Doc(good, "", "-1"), -1, "Network config missing revision identifier.", nullptr, nullptr },
        { "revision huge", Doc(good, "", "1e300"), 1, "Loaded revision 9223372036854775807 OK", nullptr, nullptr },
        { "accepted", Doc(good), 1, "Loaded revision 7 OK", nullptr,
          [](const KelvoDatagramNetwork &net) {
              ASSERT_EQ(net.m_vecPOPs.size(), 1u);
              const auto &pop = net.m_vecPOPs[0];
              EXPECT_STREQ(pop.m_szCode, "abc");
              EXPECT_EQ(pop.m_id, 0x616263u);
              EXPECT_EQ(pop.m_nTier, 1);
              EXPECT_EQ(pop.m_ePOPMode, k_EPOPMode_Relay);
              EXPECT_EQ(pop.m_nTotalRelayPorts, 2);
              EXPECT_FALSE(pop.m_relayPublicKey.IsValid());
              EXPECT_TRUE(net.m_relayPublicKey.IsValid());
              EXPECT_EQ(net.m_nDefaultP2PShareIP, 40);
              EXPECT_EQ(net.m_nRevision, 7u);
          } },
        { "pop ab", Doc(good + "," + Pop("ab")), 1, "OK", "Ignoring invalid POP name 'ab'; must be exactly 3 or 4 characters",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(net.m_vecPOPs.size(), 1u); } },
        { "pop abcde", Doc(good + "," + Pop("abcde")), 1, "OK", "Ignoring invalid POP name 'abcde'",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(net.m_vecPOPs.size(), 1u); } },
        { "pop null", Doc(good + R"(,"nul":null,"str":"x","arr":[1])"), 1, "OK", "Ignoring Empty POP 'str'",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(net.m_vecPOPs.size(), 1u); } },
        // "abc\u0000" packs to the same id as "abc" (the JSON library already keeps one of the two).
        { "pop duplicate", Doc(good + "," + Pop("abc\\u0000")), 1, "OK", nullptr,
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(net.m_vecPOPs.size(), 1u); } },
        { "range 1023", Doc(good + "," + ranged("[1023,2000]")), 1, "OK", "Ignoring POP xyz router 10.0.0.9 with missing/invalid port range",
          [](const KelvoDatagramNetwork &net) {
              EXPECT_EQ(RelayCount(net, "xyz"), 0);
              EXPECT_EQ(FindPOP(net, "xyz")->m_ePOPMode, k_EPOPMode_NoRelays);
          } },
        { "range reversed", Doc(good + "," + ranged("[3000,2999]")), 1, "OK", "missing/invalid port range",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(RelayCount(net, "xyz"), 0); } },
        { "range 65536", Doc(good + "," + ranged("[1024,65536]")), 1, "OK", "missing/invalid port range",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(RelayCount(net, "xyz"), 0); } },
        { "range one element", Doc(good + "," + ranged("[1024]")), 1, "OK", "missing/invalid port range",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(RelayCount(net, "xyz"), 0); } },
        { "range text", Doc(good + "," + ranged(R"(["1024","2000"])")), 1, "OK", "missing/invalid port range",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(RelayCount(net, "xyz"), 0); } },
        { "range one port", Doc(good + "," + ranged("[1024,1024]")), 1, "OK", nullptr,
          [](const KelvoDatagramNetwork &net) {
              EXPECT_EQ(RelayCount(net, "xyz"), 1);
              EXPECT_EQ(FindPOP(net, "xyz")->m_nTotalRelayPorts, 1);
          } },
        { "bad ipv4", Doc(good + "," + Pop("xyz", R"("relays":[{"ipv4":"10.0.0","port_range":[1024,1025]},7])")), 1, "OK",
          "Ignoring POP xyz invalid relay ipv4 address '10.0.0'",
          [](const KelvoDatagramNetwork &net) { EXPECT_EQ(RelayCount(net, "xyz"), 0); } },
        { "bad pop key", Doc(good + "," + Pop("xyz", std::string(R"("relay_public_key":"zz","relays":[)") + k_szRelay + "]")), 1, "OK",
          "POP xyz has invalid relay_public_key - acting as if POP has no relays!",
          [](const KelvoDatagramNetwork &net) {
              EXPECT_EQ(RelayCount(net, "xyz"), 0);
              EXPECT_EQ(FindPOP(net, "xyz")->m_ePOPMode, k_EPOPMode_NoRelays);
              EXPECT_GE(net.GetPOPIndexFromString("xyz"), 0);
          } },
        { "good pop key", Doc(Pop("xyz", std::string(R"("relay_public_key":")") + k_szKey + R"(","relays":[)" + k_szRelay + "]")), 1, "OK",
          nullptr, [](const KelvoDatagramNetwork &net) { EXPECT_TRUE(FindPOP(net, "xyz")->m_relayPublicKey.IsValid()); } },
        { "all pop keys bad", Doc(Pop("xyz", std::string(R"("relay_public_key":"zz","relays":[)") + k_szRelay + "]")), -1,
          "Network config has no relays", nullptr, nullptr },
        { "no pops", Doc(""), -1, "Network config has no POPs", nullptr, nullptr },
        { "no relay key", R"({"revision":7,"pops":{)" + good + "}}", -1, "Missing/bad relay_public_key", nullptr, nullptr },
        { "short relay key", R"({"revision":7,"relay_public_key":"0102","pops":{)" + good + "}}", -1, "Missing/bad relay_public_key",
          nullptr, nullptr },
        { "alias clash", Doc(good + "," + Pop("xyz", R"("aliases":["abc"])")), -1,
          "Pop ID 'abc' appears more than once in the config.  (Possibly as an alias.)", nullptr, nullptr },
        { "aliases", Doc(Pop("abc", std::string(R"("aliases":["ab","abcd",5,"zz1"],"relays":[)") + k_szRelay + "]")), 1, "OK",
          "Ignoring POP abc invalid alias 'ab'",
          [](const KelvoDatagramNetwork &net) {
              EXPECT_EQ(net.GetPOPIndexFromString("zz1"), 0);
              EXPECT_EQ(net.GetPOPIndexFromString("abcd"), 0);
              EXPECT_EQ(net.GetCanonicalPOPID(CalculateKelvoNetworkingPOPIDFromString("zz1")), 0x616263u);
              EXPECT_EQ(net.ResolvePOPAlias(CalculateKelvoNetworkingPOPIDFromString("qqq")), CalculateKelvoNetworkingPOPIDFromString("qqq"));
              EXPECT_EQ(net.GetCanonicalPOPID(CalculateKelvoNetworkingPOPIDFromString("qqq")), 0u);
          } },
        { "pop fields", Doc(Pop("abc", std::string(R"("geo":[1.5,"x"],"tier":3.9,"ping_only":"true","relays":[)") + k_szRelay + "]") +
                            "," + Pop("rpo", std::string(R"("relay_ping_only":1,"relays":[)") + k_szRelay + "]") ), 1, "OK", nullptr,
          [](const KelvoDatagramNetwork &net) {
              const auto *p = FindPOP(net, "abc");
              EXPECT_EQ(p->m_flGeo[0], 1.5f);
              EXPECT_EQ(p->m_flGeo[1], 0.0f);
              EXPECT_EQ(p->m_nTier, 3);
              EXPECT_EQ(p->m_ePOPMode, k_EPOPMode_PingOnly);
              EXPECT_EQ(FindPOP(net, "rpo")->m_ePOPMode, k_EPOPMode_PingOnly);
          } },
        { "typical pings", Doc(good + "," + Pop("xyz"), R"("typical_pings":[["abc","xyz",2000],["abc","xyz",2001],["abc","qqq",5],[1,"xyz",5],7,["xyz","abc",-1]])"),
          1, "OK", "typical_ping element 1 invalid",
          [](const KelvoDatagramNetwork &net) {
              ASSERT_EQ(net.m_vecTypicalPings.size(), 1u);
              EXPECT_EQ(net.m_vecTypicalPings[0].m_idxPOP1, 0);
              EXPECT_EQ(net.m_vecTypicalPings[0].m_idxPOP2, 1);
              EXPECT_EQ(net.m_vecTypicalPings[0].m_nPing, 2000);
          } },
        { "p2p share", Doc(good, R"("p2p_share_ip":{"Default":10,"eu":5,"x":-1,"s":"3"})"), 1, "OK", nullptr,
          [](const KelvoDatagramNetwork &net) {
              EXPECT_EQ(net.m_nDefaultP2PShareIP, 10);
              EXPECT_EQ(net.m_mapP2PShareIP, (std::map<std::string, int32>{ { "EU", 5 } }));
          } },
        { "overlap", Doc(Pop("abc", R"("relays":[{"ipv4":"10.0.0.1","port_range":[27015,27020]},{"ipv4":"10.0.0.1","port_range":[27018,27030]}])")),
          1, "OK", "m_unMinPort == rhs.m_unMinPort && m_unMaxPort == rhs.m_unMaxPort", nullptr },
    };
}

} // namespace

TEST(KnlNetConfig, FixtureTable)
{
    for (const ConfigCase &c : Cases()) {
        SCOPED_TRACE(c.pszName);
        knltest::CAssertLog asserts;
        KelvoDatagramNetwork net;
        char szErr[k_cchNetworkConfigError];
        EXPECT_EQ(net.SetFromJSON(c.strDoc.data(), c.strDoc.size(), szErr), c.nResult) << szErr;
        EXPECT_NE(std::string(szErr).find(c.pszText), std::string::npos) << szErr;
        if (c.pszAssert) {
            EXPECT_TRUE(asserts.BSaw(c.pszAssert)) << c.pszAssert;
        }
        if (c.nResult != 1) {
            EXPECT_EQ(net.m_nRevision, 0u);
        }
        if (c.check)
            c.check(net);
    }
}

TEST(KnlNetConfig, SameRevisionIsIgnoredUnread)
{
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    std::string first = Doc(Pop("abc"));
    ASSERT_EQ(net.SetFromJSON(first.data(), first.size(), szErr), 1);
    // Same revision with faults that would be reported if read.
    std::string again = Doc(Pop("abcde") + "," + Pop("xyz"));
    knltest::CAssertLog asserts;
    EXPECT_EQ(net.SetFromJSON(again.data(), again.size(), szErr), 0);
    EXPECT_STREQ(szErr, "Data contains revision 7, not newer than current revision 7; ignoring.");
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(net.m_vecPOPs.size(), 1u);
    std::string older = Doc(Pop("xyz"), "", "6");
    EXPECT_EQ(net.SetFromJSON(older.data(), older.size(), szErr), 0);
    // A rejected newer document changes nothing.
    std::string bad = R"({"revision":8,"pops":{)" + Pop("xyz") + "}}";
    EXPECT_EQ(net.SetFromJSON(bad.data(), bad.size(), szErr), -1);
    EXPECT_EQ(net.m_nRevision, 7u);
    EXPECT_EQ(net.FindPOPIndexByScan("xyz"), -1);
    std::string newer = Doc(Pop("xyz"), "", "8");
    EXPECT_EQ(net.SetFromJSON(newer.data(), newer.size(), szErr), 1);
    EXPECT_EQ(net.FindPOPIndexByScan("abc"), -1);
    EXPECT_EQ(net.FindPOPIndexByScan("xyz"), 0);
}

namespace {
int g_nInstalls = 0;
NetworkConfigCerts g_lastCerts;
void RecordCerts(const NetworkConfigCerts &certs)
{
    ++g_nInstalls;
    g_lastCerts = certs;
}
} // namespace

TEST(KnlNetConfig, CertsInstalledOnlyWhenAccepted)
{
    SetNetworkConfigCertsInstaller(&RecordCerts);
    g_nInstalls = 0;
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    const std::string extra = R"("certs":["AAAA",5,"BBBB"],"revoked_keys":["12",34,0,"x",{},-1])";
    std::string rejected = R"({"revision":7,"pops":{)" + Pop("abc") + "}," + extra + "}";
    EXPECT_EQ(net.SetFromJSON(rejected.data(), rejected.size(), szErr), -1);
    EXPECT_EQ(g_nInstalls, 0);
    knltest::CAssertLog asserts;
    std::string doc = Doc(Pop("abc"), extra);
    EXPECT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1);
    EXPECT_EQ(g_nInstalls, 1);
    EXPECT_EQ(g_lastCerts.m_vecCerts, (std::vector<std::string>{ "AAAA", "BBBB" }));
    EXPECT_EQ(g_lastCerts.m_vecRevokedKeys, (std::vector<uint64>{ 12, 34 }));
    EXPECT_TRUE(asserts.BSaw("Config 'revoked_keys' array has invalid item '0'"));
    EXPECT_TRUE(asserts.BSaw("Config 'revoked_keys' array has invalid item 'x'"));
    EXPECT_TRUE(asserts.BSaw("Config 'revoked_keys' array has invalid item '?\?'"));
    EXPECT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 0);
    EXPECT_EQ(g_nInstalls, 1);
    SetNetworkConfigCertsInstaller(nullptr);
}

TEST(KnlNetConfig, ShellsAndAddressLookup)
{
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    // Ranges listed out of order; a second POP on a lower address.
    std::string doc = Doc(Pop("abc", R"("relays":[{"ipv4":"10.0.0.1","port_range":[27020,27020]},{"ipv4":"10.0.0.1","port_range":[27015,27016]}])") +
                          "," + Pop("xyz", R"("relays":[{"ipv4":"9.0.0.1:80","port_range":[1024,1030]}])"));
    ASSERT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1) << szErr;
    const auto &abc = net.m_vecPOPs[size_t(net.FindPOPIndexByScan("abc"))];
    EXPECT_EQ(abc.m_nTotalRelayPorts, 3);
    EXPECT_EQ(abc.m_vecRelays[0].m_unMinPort, 27015);
    int nShell = 0;
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("10.0.0.1", 27020), &nShell), 0);
    EXPECT_EQ(nShell, 3);
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("10.0.0.1", 27016), &nShell), 0);
    EXPECT_EQ(nShell, 2);
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("9.0.0.1", 1024), &nShell), 1);
    EXPECT_EQ(nShell, 1);
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("10.0.0.1", 27017)), -1);
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("10.0.0.1", 27021)), -1);
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("10.0.0.2", 27015)), -1);
    EXPECT_EQ(net.FindPOPForRelayIP(Adr("9.0.0.1", 1)), 1);
    EXPECT_EQ(net.FindPOPForRelayIP(Adr("9.0.0.2", 1024)), -1);
    CIPAndPort a = abc.GetRelayAddressForShell(2);
    EXPECT_EQ(a.GetIPv4(), IP("10.0.0.1"));
    EXPECT_EQ(a.GetPort(), 27020);
    EXPECT_EQ(abc.GetRelayAddressForShell(0).GetPort(), 27015);
    knltest::CAssertLog asserts;
    EXPECT_FALSE(abc.GetRelayAddressForShell(3).BIsValid());
    EXPECT_FALSE(abc.GetRelayAddressForShell(-1).BIsValid());
    EXPECT_EQ(asserts.Count(), 2u);
}

// A random relay address: a range chosen evenly among all ranges (not weighted by their ports),
// then a port evenly within it, returned with its POP; none without relays.
TEST(KnlNetConfig, RandomRelayAddressIsAnEvenRangeThenAnEvenPort)
{
    KelvoDatagramNetwork net;
    CIPAndPort adr = Adr("1.2.3.4", 5);
    EXPECT_EQ(net.GetRandomRelayAddress(&adr), -1);
    EXPECT_EQ(adr.GetIPv4(), IP("1.2.3.4")) << "untouched without relays";
    char szErr[k_cchNetworkConfigError];
    // One range of 1 port and one of 2 in abc, one of 7 ports in xyz.
    std::string doc = Doc(Pop("abc", R"("relays":[{"ipv4":"10.0.0.1","port_range":[27020,27020]},{"ipv4":"10.0.0.1","port_range":[27015,27016]}])") +
                          "," + Pop("xyz", R"("relays":[{"ipv4":"9.0.0.1","port_range":[1024,1030]}])"));
    ASSERT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1) << szErr;
    RandomSeed(12345);
    const int kDraws = 3000;
    const auto &vecRanges = net.m_vecRelayLookup;
    ASSERT_EQ(vecRanges.size(), 3u);
    std::vector<int> vecDrawsOfRange(vecRanges.size(), 0);
    std::set<int> setXyzPorts;
    for (int i = 0; i < kDraws; ++i) {
        const int nPOP = net.GetRandomRelayAddress(&adr);
        auto it = std::find_if(vecRanges.begin(), vecRanges.end(), [&](const KelvoDatagramNetwork::RelayLookup &r) {
            return r.m_unIP == adr.GetIPv4() && adr.GetPort() >= r.m_unMinPort && adr.GetPort() <= r.m_unMaxPort;
        });
        ASSERT_NE(it, vecRanges.end()) << "drawn outside every range";
        ASSERT_EQ(nPOP, it->m_idxPOP);
        ++vecDrawsOfRange[size_t(it - vecRanges.begin())];
        if (nPOP == net.FindPOPIndexByScan("xyz"))
            setXyzPorts.insert(adr.GetPort());
    }
    for (int n : vecDrawsOfRange)
        EXPECT_NEAR(n, kDraws / 3, kDraws / 15);
    EXPECT_EQ(setXyzPorts.size(), 7u) << "every port of the 7-port range";
}

// The binary search agrees with a plain scan over every address and port around the ranges.
TEST(KnlNetConfig, AddressLookupMatchesLinearSearch)
{
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    std::string pops;
    const char *rgIP[] = { "10.0.0.1", "10.0.0.2", "10.0.0.3" };
    for (int p = 0; p < 5; ++p) {
        std::string relays;
        for (int r = 0; r < 3; ++r) {
            int nMin = 2000 + p * 40 + r * 11;
            relays += std::string(r ? "," : "") + R"({"ipv4":")" + rgIP[(p + r) % 3] + R"(","port_range":[)" + std::to_string(nMin) + "," +
                      std::to_string(nMin + r * 3) + "]}";
        }
        pops += std::string(p ? "," : "") + Pop("p0" + std::to_string(p), "\"relays\":[" + relays + "]");
    }
    std::string doc = Doc(pops);
    ASSERT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1) << szErr;
    for (const char *pszIP : { "10.0.0.0", "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4" }) {
        for (int nPort = 1990; nPort < 2250; ++nPort) {
            int nExpectPOP = -1, nExpectShell = 0;
            for (size_t i = 0; i < net.m_vecPOPs.size() && nExpectPOP < 0; ++i) {
                int nShell = 1;
                for (const auto &r : net.m_vecPOPs[i].m_vecRelays) {
                    if (r.m_unIP == IP(pszIP) && nPort >= r.m_unMinPort && nPort <= r.m_unMaxPort) {
                        nExpectPOP = int(i);
                        nExpectShell = nShell + nPort - r.m_unMinPort;
                        break;
                    }
                    nShell += r.m_unMaxPort - r.m_unMinPort + 1;
                }
            }
            int nShell = 0;
            ASSERT_EQ(net.FindRelayPOPByAddress(Adr(pszIP, uint16(nPort)), &nShell), nExpectPOP) << pszIP << ":" << nPort;
            if (nExpectPOP >= 0) {
                ASSERT_EQ(nShell, nExpectShell);
            }
        }
    }
}

TEST(KnlNetConfig, TestPOPRelays)
{
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    std::string doc = Doc(Pop("abc"));
    ASSERT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1);
    net.SetTestPOPRelays({});
    EXPECT_EQ(net.m_vecPOPs.size(), 1u);
    std::vector<KelvoDatagramNetwork::RelayAddressRange> vec = { { IP("127.0.0.1"), 5000, 5001 } };
    net.SetTestPOPRelays(vec);
    int idx = net.FindPOPIndexByScan("test");
    ASSERT_EQ(idx, 1);
    EXPECT_EQ(net.m_vecPOPs[1].m_ePOPMode, k_EPOPMode_Relay);
    EXPECT_EQ(net.m_vecPOPs[1].m_nTier, 0);
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("127.0.0.1", 5001)), 1);
    // The same list again: the tables are not rebuilt (a marker entry placed in them survives).
    net.m_vecRelayLookup.push_back({ 1, 1, 1, 0, 0, 1 });
    net.SetTestPOPRelays(vec);
    EXPECT_EQ(net.m_vecRelayLookup.size(), 3u);
    net.SetTestPOPRelays({ { IP("127.0.0.1"), 6000, 6000 } });
    EXPECT_EQ(net.m_vecRelayLookup.size(), 2u);
    EXPECT_EQ(net.FindRelayPOPByAddress(Adr("127.0.0.1", 5001)), -1);
    net.SetTestPOPRelays({});
    EXPECT_EQ(net.FindPOPIndexByScan("test"), -1);
    EXPECT_EQ(net.m_vecRelayLookup.size(), 1u);
}

TEST(KnlNetConfig, POPIDText)
{
    struct Row {
        const char *pszCode;
        uint32 unID;
        const char *pszBack;
    };
    const Row rgRows[] = {
        { "abc", 0x00616263u, "abc" },
        { "abcd", 0x64616263u, "abcd" },
        { "a", 0x00610000u, "a" },
        { "ab", 0x00616200u, "ab" },
        { "", 0u, "" },
    };
    for (const Row &r : rgRows) {
        EXPECT_EQ(CalculateKelvoNetworkingPOPIDFromString(r.pszCode), r.unID) << r.pszCode;
        char sz[k_cchMaxPOPCodeText];
        GetKelvoNetworkingLocationPOPStringFromID(r.unID, sz);
        EXPECT_STREQ(sz, r.pszBack);
    }
    knltest::CAssertLog asserts;
    EXPECT_EQ(CalculateKelvoNetworkingPOPIDFromString("abcde"), 0x64616263u);
    EXPECT_TRUE(asserts.BSaw("pszCode[3] == '\\0' || pszCode[4] == '\\0'"));
}

TEST(KnlNetConfig, CopyCarriesEveryField)
{
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    std::string doc = Doc(Pop("abc", std::string(R"("relay_public_key":")") + k_szKey + R"(","aliases":["zz1"],"relays":[)" + k_szRelay + "]") + "," + Pop("xyz"),
                          R"("typical_pings":[["abc","xyz",20]],"p2p_share_ip":{"eu":5})");
    ASSERT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1) << szErr;
    KelvoDatagramNetwork copy(net);
    EXPECT_EQ(copy.m_nRevision, 7u);
    EXPECT_TRUE(copy.m_relayPublicKey == net.m_relayPublicKey);
    EXPECT_TRUE(copy.m_vecPOPs[0].m_relayPublicKey == net.m_vecPOPs[0].m_relayPublicKey);
    EXPECT_EQ(copy.m_vecTypicalPings.size(), 1u);
    EXPECT_EQ(copy.m_mapP2PShareIP.size(), 1u);
    EXPECT_EQ(copy.GetPOPIndexFromString("zz1"), 0);
    EXPECT_EQ(copy.m_vecRelayLookup.size(), 2u);
}

// Overlapping ranges of one address broke the ordering std::sort relies on, which lets it run
// past the array; they are now reported and sorted by minimum port.
TEST(KnlNetConfigRegressions, OverlappingRangesSortInsideTheArray)
{
    std::string relays;
    for (int i = 0; i < 60; ++i)
        relays += std::string(i ? "," : "") + R"({"ipv4":"10.0.0.1","port_range":[)" + std::to_string(2000 + (i * 37) % 50) + "," +
                  std::to_string(2100 + (i * 53) % 70) + "]}";
    std::string doc = Doc(Pop("abc", "\"relays\":[" + relays + "]"));
    knltest::CAssertLog asserts;
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    ASSERT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1) << szErr;
    EXPECT_TRUE(asserts.BSaw("m_unMinPort == rhs.m_unMinPort && m_unMaxPort == rhs.m_unMaxPort"));
    const auto &vec = net.m_vecPOPs[0].m_vecRelays;
    ASSERT_EQ(vec.size(), 60u);
    for (size_t i = 1; i < vec.size(); ++i)
        EXPECT_LE(vec[i - 1].m_unMinPort, vec[i].m_unMinPort);
}
