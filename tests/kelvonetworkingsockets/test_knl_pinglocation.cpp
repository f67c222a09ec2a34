// Ping locations: the text form read and printed over a table of examples, the estimate between
// two locations, the choice of 12 markers out of more, truncation, and a print/parse round trip.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kelvonetworkingsockets/qrn/kelvodatagram_pinglocation.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"
#include "knl_assertlog.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

std::string Print(const KelvoNetworkPingLocation_t &loc, int cchBuf = k_cchPingLocationString)
{
    std::vector<char> buf(size_t(cchBuf), 'X');
    PingLocationToString(loc, buf.data(), cchBuf);
    return buf.data();
}

KelvoNetworkPingLocation_t Parse(const char *psz)
{
    KelvoNetworkPingLocation_t loc;
    EXPECT_TRUE(BParsePingLocationString(psz, loc)) << psz;
    return loc;
}

bool BIsEmpty(const KelvoNetworkPingLocation_t &loc)
{
    for (uint8 b : loc.m_data)
        if (b)
            return false;
    return true;
}

struct TextCase {
    const char *pszInput;
    bool bParses;
    const char *pszPrinted; // What the parsed location prints back as.
};

const TextCase k_rgTextCases[] = {
    { "abc=25+3/40+0,xyz=/61+5", true, "abc=25+3/40+0,xyz=/61+5" },
    { "xyz=/61+5,abc=25+3/40+0", true, "abc=25+3/40+0,xyz=/61+5" },
    { "abc=25", true, "abc=25+0" },
    { "abc=5001", false, "" },
    { "abc=-1", false, "" },
    { "abc=25+10000", false, "" },
    { "abc=25-9999", true, "abc=25-9999" },
    { "ab=25", false, "" },
    { "abcde=25", false, "" },
    { "abc=25,junk,xyz=30", false, "" },
    { "abc=25 junk,xyz=30", true, "abc=25+0,xyz=30+0" },
    { "abc=10,abc=20", true, "abc=10+0" },
    { "abc=25,", true, "abc=25+0" },
    { "  abc= 25 +3 / 40 , xyz=30", true, "xyz=30+0,abc=25+3/40+0" },
    { "abc=25+ 3", false, "" },
    { "abc=", false, "" },
    { "abc 25", false, "" },
    { "ABC1=7", true, "ABC1=7+0" },
    { "", false, "" },
    { "   ", false, "" },
    // An indirect ping of 5000 parses, but printing ends before that POP.
    { "abc=5000,xyz=30", true, "xyz=30+0" },
    { "abc=/5000", true, "" },
};

} // namespace

TEST(KnlPingLocation, TextTable)
{
    for (const TextCase &c : k_rgTextCases) {
        SCOPED_TRACE(c.pszInput);
        KelvoNetworkPingLocation_t loc;
        memset(&loc, 0xab, sizeof(loc));
        EXPECT_EQ(BParsePingLocationString(c.pszInput, loc), c.bParses);
        if (!c.bParses)
            EXPECT_TRUE(BIsEmpty(loc));
        else
            EXPECT_EQ(Print(loc), c.pszPrinted);
    }
}

TEST(KnlPingLocation, NullTextFails)
{
    KelvoNetworkPingLocation_t loc;
    EXPECT_FALSE(BParsePingLocationString(nullptr, loc));
    EXPECT_TRUE(BIsEmpty(loc));
}

TEST(KnlPingLocation, ParsedValues)
{
    KelvoNetworkPingLocation_t loc = Parse("abc=25+3/40+0,xyz=/61+5");
    const PingLocationMarker *pAbc = FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString("abc"));
    const PingLocationMarker *pXyz = FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString("xyz"));
    ASSERT_TRUE(pAbc && pXyz);
    EXPECT_EQ(pAbc->m_nDirectPing, 25);
    EXPECT_EQ(pAbc->m_nDirectPenalty, 3);
    EXPECT_EQ(pAbc->m_nIndirectPing, 40);
    EXPECT_EQ(pAbc->m_nIndirectPenalty, 0);
    EXPECT_EQ(pXyz->m_nDirectPing, INT16_MAX);
    EXPECT_EQ(pXyz->m_nDirectPenalty, 0);
    EXPECT_EQ(pXyz->m_nIndirectPing, 61);
    EXPECT_EQ(pXyz->m_nIndirectPenalty, 5);
    EXPECT_EQ(FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString("iad")), nullptr);
}

struct EstimateCase {
    const char *pszA;
    const char *pszB;
    int nExpected;
};

TEST(KnlPingLocation, EstimateTable)
{
    const EstimateCase rgCases[] = {
        // 10 + 50 scores 60, 20 + 30 scores 50.
        { "abc=10+0/30+0", "abc=20+0/50+0", 50 },
        // Only relayed pings on both sides.
        { "abc=/30+0", "abc=/40+0", -2 },
        { "", "", -2 },
        { "abc=10", "", -2 },
        { "abc=10", "xyz=10", -2 },
        { "abc=25+3/40+0,xyz=/61+5", "abc=25+3/40+0,xyz=/61+5", 65 },
        // Equal scores (40): the lower id (abc) decides, not xyz's 35.
        { "abc=10/100,xyz=5+5/100", "abc=/30,xyz=/30", 40 },
        // Penalties steer the choice but are not in the result.
        { "abc=10+50/100,xyz=20/100", "abc=/30,xyz=/30", 50 },
    };
    for (const EstimateCase &c : rgCases) {
        SCOPED_TRACE(std::string(c.pszA) + " | " + c.pszB);
        KelvoNetworkPingLocation_t a = {}, b = {};
        if (*c.pszA)
            a = Parse(c.pszA);
        if (*c.pszB)
            b = Parse(c.pszB);
        EXPECT_EQ(EstimatePingBetweenPingLocations(a, b), c.nExpected);
    }
}

TEST(KnlPingLocation, FourteenMarkersKeepTwelveWithTheAnchors)
{
    // Ten POPs close by and the four anchors far away: the anchors stay, the two slowest of the
    // others go.
    std::string text = "iad=4000,fra=4001,gru=4002,sgp=4003";
    for (int i = 0; i < 10; ++i)
        text += ",p0" + std::to_string(i) + "=" + std::to_string(10 + i);
    KelvoNetworkPingLocation_t loc = Parse(text.c_str());
    int nFound = 0;
    for (const char *psz : { "iad", "fra", "gru", "sgp", "p00", "p01", "p02", "p03", "p04", "p05", "p06", "p07" }) {
        EXPECT_NE(FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString(psz)), nullptr) << psz;
        ++nFound;
    }
    EXPECT_EQ(nFound, k_nMaxPingLocationMarkers);
    EXPECT_EQ(FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString("p08")), nullptr);
    EXPECT_EQ(FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString("p09")), nullptr);
}

TEST(KnlPingLocation, BestDirectRoutesAreKept)
{
    // Twelve POPs good through the relays, one with a fast direct route but a slow relayed one:
    // the fast direct POP is among the best four direct ones and survives.
    std::string text = "zzz=5/3000";
    for (int i = 0; i < 12; ++i)
        text += ",r" + std::to_string(10 + i) + "=" + std::to_string(100 + i) + "/" + std::to_string(10 + i);
    KelvoNetworkPingLocation_t loc = Parse(text.c_str());
    EXPECT_NE(FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString("zzz")), nullptr);
    EXPECT_EQ(FindPingLocationMarker(loc, CalculateKelvoNetworkingPOPIDFromString("r21")), nullptr);
}

TEST(KnlPingLocation, SmallBufferTruncatesBeforeTheMarkerThatDoesNotFit)
{
    KelvoNetworkPingLocation_t loc = Parse("abc=25+3/40+0,xyz=/61+5");
    knltest::CAssertLog asserts;
    // The second marker would need 13 + 9 + 2 bytes.
    EXPECT_EQ(Print(loc, 20), "abc=25+3/40+0");
    EXPECT_TRUE(asserts.BSaw("truncation is possible"));
    EXPECT_TRUE(asserts.BSaw("KelvoNetworkPingLocation_t truncated while printing to string.  Use a bigger buffer!"));
    EXPECT_EQ(Print(loc, 23), "abc=25+3/40+0");
    EXPECT_EQ(Print(loc, 24), "abc=25+3/40+0,xyz=/61+5");
    EXPECT_EQ(Print(loc, 14), "");
    char c = 'X';
    PingLocationToString(loc, &c, 1);
    EXPECT_EQ(c, '\0');
}

TEST(KnlPingLocation, EmptyLocationPrintsEmpty)
{
    KelvoNetworkPingLocation_t loc = {};
    EXPECT_EQ(Print(loc), "");
    char szCode[8];
    EXPECT_EQ(GetNearestPOPFromPingLocation(loc, szCode, sizeof(szCode)), -2);
}

TEST(KnlPingLocation, NearestPOPIsTheBestDirectWithPenalty)
{
    KelvoNetworkPingLocation_t loc = Parse("abc=20+30/5,iad=40/6,xyz=/1");
    char szCode[8];
    EXPECT_EQ(GetNearestPOPFromPingLocation(loc, szCode, sizeof(szCode)), 40);
    EXPECT_STREQ(szCode, "iad");
}

TEST(KnlPingLocation, PrintParseRoundTrip)
{
    std::mt19937 rng(61);
    for (int nRound = 0; nRound < 500; ++nRound) {
        std::vector<PingLocationMarker> vec;
        int nMarkers = 1 + int(rng() % 14);
        for (int i = 0; i < nMarkers; ++i) {
            PingLocationMarker m = {};
            // Distinct three-letter codes.
            char szCode[4] = { char('a' + i), char('a' + rng() % 26), char('0' + rng() % 10), 0 };
            m.m_nID = CalculateKelvoNetworkingPOPIDFromString(szCode);
            m.m_nDirectPing = (rng() % 4 == 0) ? INT16_MAX : int16(rng() % 5001);
            m.m_nDirectPenalty = m.m_nDirectPing == INT16_MAX ? 0 : int16(int(rng() % 19999) - 9999);
            m.m_nIndirectPing = (rng() % 5 == 0 && m.m_nDirectPing != INT16_MAX) ? m.m_nDirectPing : int16(rng() % 5000);
            m.m_nIndirectPenalty = int16(int(rng() % 19999) - 9999);
            vec.push_back(m);
        }
        KelvoNetworkPingLocation_t loc;
        BuildPingLocation(vec, loc);
        std::string text = Print(loc);
        KelvoNetworkPingLocation_t back;
        ASSERT_TRUE(BParsePingLocationString(text.c_str(), back)) << text;
        EXPECT_EQ(memcmp(&loc, &back, sizeof(loc)), 0) << text;
        EXPECT_EQ(Print(back), text);
    }
}
