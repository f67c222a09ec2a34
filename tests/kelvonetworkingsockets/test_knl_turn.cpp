// The own ICE client's TURN client against scripted server answers: the 401 retry and its
// attribute order, giving up, the refresh at half the lifetime, permissions in groups of ten,
// the Send indication's framing, Data indications from strangers, and the stale-nonce retry.
#include <gtest/gtest.h>

#include <algorithm>

#include "kbase/testclock.h"
#include "knl_ice_fixture.h"

using namespace KelvoNetworkingSocketsLib;
using namespace knlicetest;

namespace {

class KnlTurn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCrypto::Init();
        knltest::InstallTestClockAtNow();
        m_pIf = m_session.AddInterface(new CRecordingSocket(&m_log), ParseAddr("203.0.113.20:50000"));
        m_server = ParseAddr("203.0.113.10:3478");
        m_session.AddTURNServer(m_server, "u", "p");
    }

    // The attribute types of the last datagram sent, walked here without the parser.
    std::vector<uint32> LastTypes()
    {
        const std::vector<uint8> &m = m_log.m_vecSends.back().m_vecBytes;
        std::vector<uint32> v;
        for (size_t o = 20; o + 4 <= m.size(); o += 4 + ((size_t((m[o + 2] << 8) | m[o + 3]) + 3) & ~size_t(3)))
            v.push_back(uint32((m[o] << 8) | m[o + 1]));
        return v;
    }
    const uint8 *LastID() { return m_log.m_vecSends.back().m_vecBytes.data() + 8; }

    // Answers the last request with the given type and attributes, keyed when pKey is set.
    void Answer(uint16 nType, std::vector<STUNAttribute> attrs, const uint8 *pKey = nullptr)
    {
        uint8 rgubMsg[k_cbSTUNMaxMessage];
        int cb = BuildSTUNMessage(rgubMsg, sizeof(rgubMsg), nType, k_nSTUNBuild_NoAddress | k_nSTUNBuild_IntegritySHA1,
                                  LastID(), CIPAndPort(), pKey, pKey ? 16 : 0, attrs.data(), int(attrs.size()));
        DeliverTo(m_session, m_pIf, rgubMsg, cb, m_server);
        RunDueThinkers();
    }
    // One session think, then the first transmission of what it started.
    void Think() { ThinkAndRunDue(m_session); }

    CSendLog m_log;
    CKelvoNetworkingICESession m_session;
    ICELocalInterface *m_pIf = nullptr;
    CIPAndPort m_server;
    uint8 m_rgubKey[16] = {};
};

const uint8 k_rgub401[4] = {0, 0, 4, 1};
const uint8 k_rgub438[4] = {0, 0, 4, 38};

} // namespace

TEST_F(KnlTurn, Unauthorized401GivesOneKeyedAllocateInOrderThenRelayAndRefresh)
{
    Think();
    ASSERT_EQ(m_log.m_vecSends.size(), 1u);
    EXPECT_EQ(LastTypes(), (std::vector<uint32>{k_nSTUNAttr_RequestedTransport, k_nSTUNAttr_Fingerprint}));
    Answer(0x0113, {{k_nSTUNAttr_ErrorCode, 4, k_rgub401}, {k_nSTUNAttr_Realm, 1, (const uint8 *)"r"},
                    {k_nSTUNAttr_Nonce, 5, (const uint8 *)"nonce"}});
    Think();
    ASSERT_EQ(m_log.m_vecSends.size(), 2u);
    EXPECT_EQ(LastTypes(), (std::vector<uint32>{k_nSTUNAttr_RequestedTransport, k_nSTUNAttr_Username, k_nSTUNAttr_Realm,
                                                k_nSTUNAttr_Nonce, k_nSTUNAttr_MessageIntegrity, k_nSTUNAttr_Fingerprint}));
    ASSERT_TRUE(ComputeSTUNLongTermKey("u", "r", "p", m_rgubKey));
    // A success without integrity is ignored (the request is keyed); with it the relay is set.
    uint8 rgubRelay[8];
    WriteSTUNAddressValue(rgubRelay, ParseAddr("203.0.113.10:49155"), LastID());
    const uint8 k_rgub600[4] = {0, 0, 0x02, 0x58};
    Answer(0x0103, {{k_nSTUNAttr_XorRelayedAddress, 8, rgubRelay}, {k_nSTUNAttr_Lifetime, 4, k_rgub600}});
    EXPECT_FALSE(m_pIf->BHasAllocation());
    const int64 usecBefore = GetLocalTimestampUsec();
    Answer(0x0103, {{k_nSTUNAttr_XorRelayedAddress, 8, rgubRelay}, {k_nSTUNAttr_Lifetime, 4, k_rgub600}}, m_rgubKey);
    ASSERT_TRUE(m_pIf->BHasAllocation());
    EXPECT_TRUE(m_pIf->m_addrRelayed.BEqual(ParseAddr("203.0.113.10:49155")));
    EXPECT_GE(m_pIf->m_usecTURNRefreshDue - usecBefore, 300 * k_nMillion);
    EXPECT_LE(m_pIf->m_usecTURNRefreshDue - usecBefore, 300 * k_nMillion + 100000);
}

TEST_F(KnlTurn, Unauthorized401WithoutNonceOrUserGivesUp)
{
    for (bool bEmptyUser : {false, true}) {
        if (bEmptyUser)
            m_session.m_vecTURNCredentials[0].m_sUser.clear();
        m_pIf->m_addrTURNServer = CIPAndPort();
        m_pIf->m_bTURNFailed = false;
        Think();
        std::vector<STUNAttribute> attrs{{k_nSTUNAttr_ErrorCode, 4, k_rgub401}, {k_nSTUNAttr_Realm, 1, (const uint8 *)"r"}};
        if (bEmptyUser)
            attrs.push_back({k_nSTUNAttr_Nonce, 1, (const uint8 *)"n"});
        Answer(0x0113, attrs);
        EXPECT_TRUE(m_pIf->m_bTURNFailed) << bEmptyUser;
        EXPECT_TRUE(m_pIf->m_sRealm.empty());
        const size_t nSent = m_log.m_vecSends.size();
        Think();
        EXPECT_EQ(m_log.m_vecSends.size(), nSent) << "no second Allocate";
    }
}

// Allocated without credentials, so the answers need no key.
class KnlTurnAllocated : public KnlTurn
{
protected:
    void SetUp() override
    {
        KnlTurn::SetUp();
        Think();
        uint8 rgubRelay[8];
        WriteSTUNAddressValue(rgubRelay, ParseAddr("203.0.113.10:49155"), LastID());
        Answer(0x0103, {{k_nSTUNAttr_XorRelayedAddress, 8, rgubRelay}});
        ASSERT_TRUE(m_pIf->BHasAllocation());
    }

    // Eleven peers to permit, then a think: the attribute types a CreatePermission of the first
    // ten carries.
    std::vector<uint32> AddElevenPeersAndThink()
    {
        for (int i = 0; i < 11; ++i) {
            CIPAddress ip;
            ip.SetIPv4(0xCB007100u + 30u + uint32(i));
            m_session.AddPeerAddressForPermissions(ip);
        }
        Think();
        std::vector<uint32> vecTen(10, k_nSTUNAttr_XorPeerAddress);
        vecTen.push_back(k_nSTUNAttr_Fingerprint);
        return vecTen;
    }
};

TEST_F(KnlTurnAllocated, ElevenPeersGoTenThenOneAndAgainAfter240Seconds)
{
    const std::vector<uint32> vecTen = AddElevenPeersAndThink();
    EXPECT_EQ(LastTypes(), vecTen);
    Answer(0x0108, {});
    EXPECT_EQ(m_pIf->m_nPermissionCount, 10);
    Think();
    EXPECT_EQ(LastTypes(), (std::vector<uint32>{k_nSTUNAttr_XorPeerAddress, k_nSTUNAttr_Fingerprint}));
    Answer(0x0108, {});
    EXPECT_EQ(m_pIf->m_nPermissionCount, 11);
    const size_t nSent = m_log.m_vecSends.size();
    Think();
    EXPECT_EQ(m_log.m_vecSends.size(), nSent);
    KbaseAdvanceTestClockNanoseconds(uint64(240) * 1000000000u);
    Think();
    EXPECT_EQ(m_log.m_vecSends.size(), nSent + 1);
    EXPECT_EQ(LastTypes(), vecTen);
}

// A group the server refuses (403) is neither asked again on the next thinks nor counted as the
// end of the list: the next group goes, and the refused peers go again with the next round.
TEST_F(KnlTurnAllocated, ARefusedPermissionGroupIsPassedOverUntilTheNextRound)
{
    const std::vector<uint32> vecTen = AddElevenPeersAndThink();
    ASSERT_EQ(LastTypes(), vecTen);
    const uint8 k_rgub403[4] = {0, 0, 4, 3};
    Answer(0x0118, {{k_nSTUNAttr_ErrorCode, 4, k_rgub403}});
    Think();
    EXPECT_EQ(LastTypes(), (std::vector<uint32>{k_nSTUNAttr_XorPeerAddress, k_nSTUNAttr_Fingerprint}));
    Answer(0x0108, {});
    const size_t nSent = m_log.m_vecSends.size();
    for (int i = 0; i < 3; ++i)
        Think();
    EXPECT_EQ(m_log.m_vecSends.size(), nSent) << "the refused group is not asked on every think";
    KbaseAdvanceTestClockNanoseconds(uint64(240) * 1000000000u);
    Think();
    EXPECT_EQ(m_log.m_vecSends.size(), nSent + 1);
    EXPECT_EQ(LastTypes(), vecTen);
}

TEST_F(KnlTurnAllocated, SendIndicationFramingAndDataFromStrangersDropped)
{
    iovec_t chunk{"abcde", 5};
    {
        KelvoNetworkingGlobalLock lock("test");
        ASSERT_TRUE(m_pIf->SendPacket(1, &chunk, 5, ParseAddr("203.0.113.30:4000"), m_server));
    }
    const std::vector<uint8> m = m_log.m_vecSends.back().m_vecBytes;
    ASSERT_EQ(m.size(), 44u);
    EXPECT_EQ((m[2] << 8) | m[3], 24);
    EXPECT_EQ(m[41], 0);
    EXPECT_EQ(m[42], 0);
    EXPECT_EQ(m[43], 0);
    EXPECT_EQ(std::string(m.begin() + 36, m.begin() + 41), "abcde");
    CRecordingCallbacks callbacks;
    m_session.m_pCallbacks = &callbacks;
    // Our own Send indication, retyped as a Data indication, from the server and from a stranger.
    std::vector<uint8> data(m.begin(), m.end());
    data[1] = 0x17;
    DeliverTo(m_session, m_pIf, data.data(), int(data.size()), ParseAddr("203.0.113.99:3478"));
    EXPECT_TRUE(callbacks.m_vecPackets.empty());
    DeliverTo(m_session, m_pIf, data.data(), int(data.size()), m_server);
    ASSERT_EQ(callbacks.m_vecPackets, std::vector<std::string>{"abcde"});
    EXPECT_TRUE(callbacks.m_vecFrom[0].BEqual(ParseAddr("203.0.113.30:4000")));
    m_session.m_pCallbacks = nullptr;
}

// A 438 Stale Nonce to a keyed Refresh: one retry with the new nonce; a second 438 in a row is
// not retried.
TEST_F(KnlTurn, StaleNonceRefreshRetriesOnceWithTheNewNonce)
{
    Think();
    Answer(0x0113, {{k_nSTUNAttr_ErrorCode, 4, k_rgub401}, {k_nSTUNAttr_Realm, 1, (const uint8 *)"r"},
                    {k_nSTUNAttr_Nonce, 5, (const uint8 *)"nonce"}});
    ASSERT_TRUE(ComputeSTUNLongTermKey("u", "r", "p", m_rgubKey));
    uint8 rgubRelay[8];
    WriteSTUNAddressValue(rgubRelay, ParseAddr("203.0.113.10:49155"), LastID());
    const uint8 k_rgub60[4] = {0, 0, 0, 60};
    Answer(0x0103, {{k_nSTUNAttr_XorRelayedAddress, 8, rgubRelay}, {k_nSTUNAttr_Lifetime, 4, k_rgub60}}, m_rgubKey);
    ASSERT_TRUE(m_pIf->BHasAllocation());
    KbaseAdvanceTestClockNanoseconds(uint64(31) * 1000000000u);
    Think();
    ASSERT_EQ(m_log.m_vecSends.back().m_vecBytes[1], k_nSTUN_RefreshRequest);
    const size_t nSent = m_log.m_vecSends.size();
    Answer(0x0114, {{k_nSTUNAttr_ErrorCode, 4, k_rgub438}, {k_nSTUNAttr_Nonce, 6, (const uint8 *)"fresh1"}});
    ASSERT_EQ(m_log.m_vecSends.size(), nSent + 1) << "the retry goes at once";
    EXPECT_EQ(m_pIf->m_sNonce, "fresh1");
    const std::vector<uint8> &m = m_log.m_vecSends.back().m_vecBytes;
    EXPECT_NE(std::search(m.begin(), m.end(), "fresh1", "fresh1" + 6), m.end());
    // The retry succeeds: the next refresh is scheduled, and a later 438 is retried again.
    Answer(0x0104, {{k_nSTUNAttr_Lifetime, 4, k_rgub60}}, m_rgubKey);
    EXPECT_GT(m_pIf->m_usecTURNRefreshDue, 0);
    EXPECT_FALSE(m_pIf->m_bStaleNonceRetried);
    // Two 438s in a row: the second is not retried.
    KbaseAdvanceTestClockNanoseconds(uint64(31) * 1000000000u);
    Think();
    Answer(0x0114, {{k_nSTUNAttr_ErrorCode, 4, k_rgub438}, {k_nSTUNAttr_Nonce, 6, (const uint8 *)"fresh2"}});
    const size_t nAfterRetry = m_log.m_vecSends.size();
    Answer(0x0114, {{k_nSTUNAttr_ErrorCode, 4, k_rgub438}, {k_nSTUNAttr_Nonce, 6, (const uint8 *)"fresh3"}});
    EXPECT_EQ(m_log.m_vecSends.size(), nAfterRetry);
    EXPECT_EQ(m_pIf->m_sNonce, "fresh2");
}
