// The own ICE client's STUN layer: RFC 5769's sample messages (short-term and long-term
// credentials, IPv4 and IPv6 XOR-MAPPED-ADDRESS), single-byte damage, cut attributes, the CRC-32
// check value, our messages recomputed by python's hmac and zlib, and the request's
// retransmission schedule through the thinker queue on the test clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kbase/testclock.h"
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"
#include "knl_ice_fixture.h"

using namespace KelvoNetworkingSocketsLib;
using namespace knlicetest;

namespace {

const char *const k_pszShortTermKey = "VOkJxbRl1RmTxUk/WvJxBt";

// RFC 5769 section 2.1: Binding request with short-term credentials.
const char *const k_pszSampleRequest =
    "000100582112a442b7e7a701bc34d686fa87dfae802200105354554e207465737420636c69656e74002400046e0001ff"
    "80290008932ff9b151263b36000600096576746a3a68367659202020000800149aeaa70cbfd8cb56781ef2b5b2d3f249"
    "c1b571a280280004e57a3bcf";
// Section 2.2: IPv4 Binding response.
const char *const k_pszSampleResponseV4 =
    "0101003c2112a442b7e7a701bc34d686fa87dfae8022000b7465737420766563746f7220002000080001a147e112a643"
    "000800142b91f599fd9e90c38c7489f92af9ba53f06be7d780280004c07d4c96";
// Section 2.3: IPv6 Binding response.
const char *const k_pszSampleResponseV6 =
    "010100482112a442b7e7a701bc34d686fa87dfae8022000b7465737420766563746f7220002000140002a1470113a9fa"
    "a5d3f179bc25f4b5bed2b9d900080014a382954e4be67bf11784c97c8292c275bfe3ed4180280004c8fb0b4c";
// Section 2.4: request with long-term credentials (no FINGERPRINT).
const char *const k_pszSampleLongTerm =
    "000100602112a44278ad3433c6ad72c029da412e00060012e3839ee38388e383aae38383e382afe382b900000015001c"
    "662f2f3439396b39353464364f4c33346f4c394653547679363473410014000b6578616d706c652e6f72670000080014"
    "f67024656dd64a3e02b8e0712e85c9a28ca89666";

const uint8 *Key(const char *psz) { return reinterpret_cast<const uint8 *>(psz); }
int KeyLen(const char *psz) { return int(strlen(psz)); }

} // namespace

TEST(KnlStun, SampleMessagesVerifyWithTheirKeys)
{
    struct Case
    {
        const char *pszName;
        const char *pszHex;
        int nAttributes;
    } cases[] = {
        {"request", k_pszSampleRequest, 6},
        {"IPv4 response", k_pszSampleResponseV4, 4},
        {"IPv6 response", k_pszSampleResponseV6, 4},
    };
    for (const Case &c : cases) {
        std::vector<uint8> msg = FromHex(c.pszHex);
        std::vector<STUNAttribute> attrs;
        EXPECT_TRUE(ParseSTUNAttributes(msg.data(), int(msg.size()), Key(k_pszShortTermKey), KeyLen(k_pszShortTermKey), attrs))
            << c.pszName;
        EXPECT_EQ(int(attrs.size()), c.nAttributes) << c.pszName;
        attrs.clear();
        EXPECT_FALSE(ParseSTUNAttributes(msg.data(), int(msg.size()), Key("wrong"), 5, attrs)) << c.pszName;
        attrs.clear();
        EXPECT_FALSE(ParseSTUNAttributes(msg.data(), int(msg.size()), nullptr, 0, attrs))
            << c.pszName << ": integrity present but no key";
    }
}

TEST(KnlStun, LongTermSampleVerifiesWithSASLprepKey)
{
    std::vector<uint8> msg = FromHex(k_pszSampleLongTerm);
    // The user name is "マトリックス", the password "The<soft hyphen>M<ordinal a>tr<roman nine>",
    // which SASLprep turns into "TheMatrIX".
    const char *pszUser = "\xE3\x83\x9E\xE3\x83\x88\xE3\x83\xAA\xE3\x83\x83\xE3\x82\xAF\xE3\x82\xB9";
    const char *pszPassword = "The\xC2\xAD" "M\xC2\xAA" "tr\xE2\x85\xA8";
    std::string sPrepared;
    ASSERT_TRUE(STUNSASLprep(pszPassword, sPrepared));
    EXPECT_EQ(sPrepared, "TheMatrIX");
    uint8 rgubKey[k_cbSTUNLongTermKey];
    ASSERT_TRUE(ComputeSTUNLongTermKey(pszUser, "example.org", pszPassword, rgubKey));
    std::string sJoined = std::string(pszUser) + ":example.org:TheMatrIX";
    uint8 rgubExpected[16];
    ASSERT_TRUE(CCrypto::MD5(Key(sJoined.c_str()), sJoined.size(), rgubExpected));
    EXPECT_EQ(0, memcmp(rgubKey, rgubExpected, 16));
    std::vector<STUNAttribute> attrs;
    EXPECT_TRUE(ParseSTUNAttributes(msg.data(), int(msg.size()), rgubKey, 16, attrs));
    EXPECT_EQ(attrs.size(), 4u);
    // A prohibited character (a control character) makes SASLprep refuse the password.
    EXPECT_FALSE(STUNSASLprep("bad\x07pass", sPrepared));
}

TEST(KnlStun, SampleXorMappedAddressesDecode)
{
    struct Case
    {
        const char *pszHex;
        const char *pszExpected;
    } cases[] = {
        {k_pszSampleResponseV4, "192.0.2.1:32853"},
        {k_pszSampleResponseV6, "[2001:db8:1234:5678:11:2233:4455:6677]:32853"},
    };
    for (const Case &c : cases) {
        std::vector<uint8> msg = FromHex(c.pszHex);
        std::vector<STUNAttribute> attrs;
        ASSERT_TRUE(ParseSTUNAttributes(msg.data(), int(msg.size()), Key(k_pszShortTermKey), KeyLen(k_pszShortTermKey), attrs));
        CIPAndPort addr;
        ASSERT_TRUE(DecodeSTUNXorMappedAddress(attrs[1], msg.data() + 8, &addr));
        char sz[64];
        addr.ToString(sz, sizeof(sz));
        EXPECT_STREQ(sz, c.pszExpected);
        // The plain decoder takes only MAPPED-ADDRESS, the XOR one only XOR-MAPPED-ADDRESS.
        EXPECT_FALSE(DecodeSTUNMappedAddress(attrs[1], &addr));
        EXPECT_FALSE(DecodeSTUNXorMappedAddress(attrs[0], msg.data() + 8, &addr));
    }
}

TEST(KnlStun, OneChangedByteFails)
{
    std::vector<uint8> good = FromHex(k_pszSampleResponseV4);
    // A byte of the transaction id, of SOFTWARE, of XOR-MAPPED-ADDRESS, of the HMAC, of the CRC.
    for (size_t nOffset : {9u, 25u, 42u, 55u, 77u}) {
        std::vector<uint8> msg = good;
        msg[nOffset] ^= 0x01;
        std::vector<STUNAttribute> attrs;
        EXPECT_FALSE(ParseSTUNAttributes(msg.data(), int(msg.size()), Key(k_pszShortTermKey), KeyLen(k_pszShortTermKey), attrs))
            << "offset " << nOffset;
    }
    // Without integrity the FINGERPRINT alone still catches it.
    uint8 rgubOut[k_cbSTUNMaxMessage];
    // SOFTWARE alone under a fresh FINGERPRINT, then one bit of its value changed.
    STUNAttribute soft{0x8022, 11, good.data() + 24};
    int cb = BuildSTUNMessage(rgubOut, sizeof(rgubOut), k_nSTUN_BindingSuccess, k_nSTUNBuild_NoAddress, good.data() + 8,
                              CIPAndPort(), nullptr, 0, &soft, 1);
    std::vector<STUNAttribute> attrs;
    ASSERT_TRUE(ParseSTUNAttributes(rgubOut, cb, nullptr, 0, attrs));
    rgubOut[26] ^= 0x40;
    attrs.clear();
    EXPECT_FALSE(ParseSTUNAttributes(rgubOut, cb, nullptr, 0, attrs));
}

TEST(KnlStun, CutLastAttributeKeepsTheEarlierOnes)
{
    std::vector<uint8> msg = FromHex(k_pszSampleResponseV4);
    msg.resize(msg.size() - 2); // FINGERPRINT's value cut short
    std::vector<STUNAttribute> attrs;
    EXPECT_TRUE(ParseSTUNAttributes(msg.data(), int(msg.size()), Key(k_pszShortTermKey), KeyLen(k_pszShortTermKey), attrs));
    ASSERT_EQ(attrs.size(), 3u);
    EXPECT_EQ(attrs[0].m_nType, 0x8022u);
    EXPECT_EQ(attrs[1].m_nType, uint32(k_nSTUNAttr_XorMappedAddress));
    EXPECT_EQ(attrs[2].m_nType, uint32(k_nSTUNAttr_MessageIntegrity));
    // Shorter than a header: no parse at all.
    EXPECT_FALSE(ParseSTUNAttributes(msg.data(), 19, nullptr, 0, attrs));
}

TEST(KnlStun, Crc32CheckValue)
{
    EXPECT_EQ(STUNCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(STUNCrc32("123456789", 0), 0u);
    EXPECT_EQ(STUNCrc32("123456789", -4), 0u);
}

// Our builder's HMAC and CRC, recomputed by python's hmac and zlib; also our own parser.
TEST(KnlStun, BuiltMessagesCheckOutInPython)
{
    uint8 rgubID[k_cbSTUNTransactionID];
    CCrypto::FillRandomBytes(rgubID, sizeof(rgubID));
    const char *pszUser = "remote:local";
    STUNAttribute user{k_nSTUNAttr_Username, uint32(strlen(pszUser)), Key(pszUser)};
    CIPAndPort addr;
    addr = ParseAddr("203.0.113.7:40000");
    for (uint32 nFlags : {uint32(k_nSTUNBuild_IntegritySHA1), 0u, uint32(k_nSTUNBuild_MappedAddress | k_nSTUNBuild_IntegritySHA1)}) {
        uint8 rgubMsg[k_cbSTUNMaxMessage];
        int cb = BuildSTUNMessage(rgubMsg, sizeof(rgubMsg), k_nSTUN_BindingRequest, nFlags, rgubID, addr, Key("pw"), 2, &user, 1);
        ASSERT_GT(cb, 0);
        std::vector<STUNAttribute> attrs;
        EXPECT_TRUE(ParseSTUNAttributes(rgubMsg, cb, Key("pw"), 2, attrs));
        CIPAndPort decoded;
        if (nFlags & k_nSTUNBuild_MappedAddress)
            ASSERT_TRUE(DecodeSTUNMappedAddress(attrs[0], &decoded));
        else
            ASSERT_TRUE(DecodeSTUNXorMappedAddress(attrs[0], rgubID, &decoded));
        EXPECT_TRUE(decoded.BEqual(addr));
        EXPECT_EQ(RunPythonSTUNCheck(rgubMsg, cb, "pw"), "ok") << "flags " << nFlags;
    }
}

TEST(KnlStun, IPv6XorUsesTheTransactionIdAndAZeroIdXorsOnlyTheCookie)
{
    const uint8 rgubIPv6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    CIPAddress ip;
    ip.SetIPv6(rgubIPv6);
    CIPAndPort addr(ip, 5000);
    const uint8 rgubZero[k_cbSTUNTransactionID] = {};
    uint8 rgubValue[20];
    ASSERT_EQ(WriteSTUNAddressValue(rgubValue, addr, rgubZero), 20);
    uint8 rgubPlain[16];
    addr.GetIPv6Bytes(rgubPlain);
    const uint8 rgubCookie[4] = {0x21, 0x12, 0xA4, 0x42};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rgubValue[4 + i], uint8(rgubPlain[i] ^ (i < 4 ? rgubCookie[i] : 0))) << i;
    STUNAttribute attr{k_nSTUNAttr_XorPeerAddress, 20, rgubValue};
    CIPAndPort back;
    ASSERT_TRUE(DecodeSTUNXorAddress(attr, rgubZero, &back));
    EXPECT_TRUE(back.BEqual(addr));
}

// ---------------------------------------------------------------------------------------------
// The request
// ---------------------------------------------------------------------------------------------

class KnlStunRequest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCrypto::Init();
        knltest::InstallTestClockAtNow();
        m_pSock = new CRecordingSocket(&m_log);
        CIPAndPort local;
        local = ParseAddr("10.0.1.2:50000");
        m_pIf = m_session.AddInterface(m_pSock, local);
        m_server = ParseAddr("203.0.113.10:3478");
    }

    // Runs the thinker queue until the callback ran; returns the ms of each send after the first.
    std::vector<int64> RunUntilDone(int64 usecStart)
    {
        std::vector<int64> vecMs;
        size_t nSeen = 0;
        for (int nGuard = 0; !m_bDone && nGuard < 100; ++nGuard) {
            StepThinkers();
            for (; nSeen < m_log.m_vecSends.size(); ++nSeen)
                vecMs.push_back((m_log.m_vecSends[nSeen].m_usecWhen - usecStart) / 1000);
        }
        return vecMs;
    }

    // Moves the test clock just past the earliest thinker and runs the due ones.
    static void StepThinkers()
    {
        KelvoNetworkingGlobalLock lock("test");
        int64 usecNext = GetNextThinkTime();
        int64 usecNow = GetLocalTimestampUsec();
        if (usecNext != k_nThinkTime_Never && usecNext >= usecNow)
            KbaseAdvanceTestClockNanoseconds(uint64(usecNext - usecNow + 1) * 1000u);
        ProcessThinkers();
    }

    CSendLog m_log;
    CKelvoNetworkingICESession m_session;
    CRecordingSocket *m_pSock = nullptr;
    ICELocalInterface *m_pIf = nullptr;
    CIPAndPort m_server;
    bool m_bDone = false;
    int64 m_usecResult = 0;
    bool m_bTimedOut = false;
};

TEST_F(KnlStunRequest, NoResponseMeansFiveSendsThenTimeOut)
{
    int64 usecStart = 0;
    m_pIf->SendBindingRequest(
        m_server,
        [&](const STUNResult &r) {
            m_pIf->m_pPendingSTUNRequest = nullptr;
            m_bDone = true;
            m_bTimedOut = r.m_pHeader == nullptr;
            m_usecResult = r.m_usecTime;
        },
        k_nSTUNBuild_IntegritySHA1);
    StepThinkers();
    ASSERT_EQ(m_log.m_vecSends.size(), 1u);
    usecStart = m_log.m_vecSends[0].m_usecWhen;
    std::vector<int64> vecMs = RunUntilDone(usecStart);
    EXPECT_EQ(vecMs, (std::vector<int64>{0, 400, 1000, 1900, 3250}));
    EXPECT_TRUE(m_bTimedOut);
    EXPECT_EQ((m_usecResult - usecStart) / 1000, 5275);
    EXPECT_EQ(m_pIf->m_pPendingSTUNRequest, nullptr);
}

TEST_F(KnlStunRequest, RetransmitAfterOneSecondRestartsTheSchedule)
{
    m_pIf->SendBindingRequest(
        m_server, [&](const STUNResult &r) {
            m_pIf->m_pPendingSTUNRequest = nullptr;
            m_bDone = true;
            m_usecResult = r.m_usecTime;
        },
        k_nSTUNBuild_IntegritySHA1);
    StepThinkers();
    const int64 usecStart = m_log.m_vecSends[0].m_usecWhen;
    StepThinkers(); // the 400 ms transmission
    {
        KelvoNetworkingGlobalLock lock("test");
        KbaseAdvanceTestClockNanoseconds(uint64(usecStart + 1000000 - GetLocalTimestampUsec()) * 1000u);
        m_pIf->m_pPendingSTUNRequest->Retransmit();
    }
    std::vector<int64> vecMs = RunUntilDone(usecStart);
    EXPECT_EQ(vecMs, (std::vector<int64>{0, 400, 1000, 1400, 2000, 2900, 4250}));
    EXPECT_EQ((m_usecResult - usecStart) / 1000, 6275);
}

TEST_F(KnlStunRequest, SendFailureEndsAtOnceAsTimeOut)
{
    m_log.m_bFail = true;
    m_pIf->SendBindingRequest(
        m_server, [&](const STUNResult &r) {
            m_pIf->m_pPendingSTUNRequest = nullptr;
            m_bDone = true;
            m_bTimedOut = r.m_pHeader == nullptr;
        },
        k_nSTUNBuild_IntegritySHA1);
    StepThinkers();
    EXPECT_TRUE(m_bDone);
    EXPECT_TRUE(m_bTimedOut);
}

TEST_F(KnlStunRequest, OversizedExtraAttributesLeaveTheMessageEmpty)
{
    static uint8 rgubBig[500] = {};
    STUNAttribute big{k_nSTUNAttr_Data, sizeof(rgubBig), rgubBig};
    auto *pReq = new CKelvoNetworkingSocketsSTUNRequest(m_pIf);
    m_pIf->m_pPendingSTUNRequest = pReq;
    pReq->Send(k_nSTUN_BindingRequest, 0, [&](const STUNResult &) { m_bDone = true; }, &big, 1, m_server);
    EXPECT_EQ(pReq->m_cbMessage, 0);
    StepThinkers();
    ASSERT_EQ(m_log.m_vecSends.size(), 1u);
    EXPECT_EQ(m_log.m_vecSends[0].m_vecBytes.size(), 0u);
    m_pIf->CancelPendingRequest();
    EXPECT_FALSE(m_bDone);
}

// A keyed request takes only a success answer that carries a verified MESSAGE-INTEGRITY; an
// answer without one leaves it waiting. Error answers pass without integrity.
TEST_F(KnlStunRequest, KeyedRequestNeedsIntegrityOnSuccess)
{
    int nCallbacks = 0;
    auto *pReq = new CKelvoNetworkingSocketsSTUNRequest(m_pIf);
    pReq->SetKey(Key("pw"), 2);
    m_pIf->m_pPendingSTUNRequest = pReq;
    pReq->Send(k_nSTUN_BindingRequest, k_nSTUNBuild_IntegritySHA1,
               [&](const STUNResult &r) {
                   m_pIf->m_pPendingSTUNRequest = nullptr;
                   ++nCallbacks;
                   m_bTimedOut = r.m_pHeader == nullptr;
               },
               nullptr, 0, m_server);
    StepThinkers();
    const uint8 *pID = pReq->m_rgubTransactionID;
    struct Case
    {
        uint16 nType;
        const char *pszKey;
        int nCallbacksAfter;
    } cases[] = {
        {k_nSTUN_BindingSuccess, nullptr, 0}, // success without integrity: ignored
        {k_nSTUN_BindingSuccess, "other", 0}, // integrity with another key: ignored
        {k_nSTUN_BindingSuccess, "pw", 1},    // verified
    };
    for (const Case &c : cases) {
        uint8 rgubMsg[k_cbSTUNMaxMessage];
        int cb = BuildSTUNMessage(rgubMsg, sizeof(rgubMsg), c.nType, k_nSTUNBuild_IntegritySHA1, pID, m_server,
                                  c.pszKey ? Key(c.pszKey) : nullptr, c.pszKey ? KeyLen(c.pszKey) : 0, nullptr, 0);
        DeliverTo(m_session, m_pIf, rgubMsg, cb, m_server);
        EXPECT_EQ(nCallbacks, c.nCallbacksAfter) << (c.pszKey ? c.pszKey : "no key");
    }
    EXPECT_FALSE(m_bTimedOut);
}
