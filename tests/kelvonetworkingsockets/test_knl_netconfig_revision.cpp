// The configuration's revision past 32 bits: each document in a sequence is taken only when its
// revision is newer than the one held, compared whole.
#include <gtest/gtest.h>

#include <string>

#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

std::string DocOfRevision(const char *pszRevision)
{
    return std::string(R"({"revision":)") + pszRevision +
           R"(,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",)"
           R"("pops":{"abc":{"relays":[{"ipv4":"10.0.0.1","port_range":[27015,27016]}]}}})";
}

struct RevisionStep {
    const char *pszRevision;
    int nResult;       // what SetFromJSON returns
    uint64 nHeld;      // the revision held afterwards
};

} // namespace

// A revision of 2^32 was kept as 0: the same document was taken again on every fetch, and an
// older one (2^32 - 1) was taken as newer.
TEST(KnlNetConfigRegressions, RevisionsPast32BitsCompareWhole)
{
    const RevisionStep steps[] = {
        { "4294967296", 1, 4294967296ull },
        { "4294967296", 0, 4294967296ull },
        { "4294967295", 0, 4294967296ull },
        { "7", 0, 4294967296ull },
        { "4294967297", 1, 4294967297ull },
        { "8589934599", 1, 8589934599ull },
        { "4294967303", 0, 8589934599ull },
    };
    KelvoDatagramNetwork net;
    for (const RevisionStep &step : steps) {
        SCOPED_TRACE(step.pszRevision);
        std::string doc = DocOfRevision(step.pszRevision);
        char szErr[k_cchNetworkConfigError];
        EXPECT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), step.nResult) << szErr;
        EXPECT_EQ(net.m_nRevision, step.nHeld);
    }
}
