// The own ICE session's gathering: the candidate text, priority and foundation, the local
// preference sequence, enumerating the interfaces again once invalidated, the configuration's
// server texts, the peer's candidates, and
// server-reflexive discovery and keepalives against scripted STUN answers on the test clock.
#include <gtest/gtest.h>

#include "kbase/testclock.h"
#include "knl_ice_fixture.h"

using namespace KelvoNetworkingSocketsLib;
using namespace knlicetest;

TEST(KnlIceGather, HostCandidateTextPriorityAndFoundation)
{
    const CIPAndPort addr = ParseAddr("192.168.1.10:50000");
    CIPAndPort noServer;
    noServer.SetIPv4(0);
    EXPECT_EQ(ICECandidateFoundation(addr, noServer, k_EICECandidateKind_Host), 45630289u);
    EXPECT_EQ(ICECandidatePriority(k_EICECandidateKind_Host, 65535), 2130706431u);
    char sz[k_cchICECandidateText];
    FormatICECandidate(sz, 45630289u, 2130706431u, addr, k_EICECandidateKind_Host);
    EXPECT_STREQ(sz, "candidate:45630289 0 udp 2130706431 192.168.1.10 50000 typ host");

    CSendLog log;
    CRecordingCallbacks callbacks;
    CKelvoNetworkingICESession session(&callbacks);
    ICELocalInterface *pIf = session.AddInterface(new CRecordingSocket(&log), addr);
    pIf->m_nLocalPreference = 65535;
    pIf->m_addrSTUNServer = noServer;
    pIf->AddLocalCandidate(k_EICECandidateKind_Host, addr);
    ASSERT_EQ(callbacks.m_vecCandidates.size(), 1u);
    EXPECT_EQ(callbacks.m_vecCandidates[0], "candidate:45630289 0 udp 2130706431 192.168.1.10 50000 typ host");
    EXPECT_EQ(callbacks.m_vecTypes[0], uint32(k_EICECandidateType_IPv4HostPrivate));
    // Not an allowed type: not reported.
    session.m_nAllowedCandidateTypes = k_EICECandidateType_IPv4Relay;
    pIf->AddLocalCandidate(k_EICECandidateKind_Host, addr);
    EXPECT_EQ(callbacks.m_vecCandidates.size(), 1u);
}

TEST(KnlIceGather, CandidateTypesAndPriorities)
{
    struct Case
    {
        int nKind;
        const char *pszAddr;
        uint32 nType;
        uint32 nTypePreference;
    } cases[] = {
        {k_EICECandidateKind_Host, "203.0.113.5:1", k_EICECandidateType_IPv4HostPublic, 126},
        {k_EICECandidateKind_ServerReflexive, "203.0.113.5:1", k_EICECandidateType_IPv4Reflexive, 100},
        {k_EICECandidateKind_PeerReflexive, "10.0.0.5:1", k_EICECandidateType_IPv4Reflexive, 110},
        {k_EICECandidateKind_Relayed, "203.0.113.5:1", k_EICECandidateType_IPv4Relay, 0},
        {k_EICECandidateKind_Host, "127.0.0.1:1", 0, 126},
        {7, "203.0.113.5:1", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetICECandidateType(c.nKind, ParseAddr(c.pszAddr)), c.nType) << c.nKind << " " << c.pszAddr;
        EXPECT_EQ(ICECandidatePriority(c.nKind, 0x12345) >> 24, c.nTypePreference);
        EXPECT_EQ((ICECandidatePriority(c.nKind, 0x12345) >> 8) & 0xFFFF, 0x2345u) << "preference masked to 16 bits";
    }
}

TEST(KnlIceGather, LocalPreferencesCountDownAndStopAtZero)
{
    uint32 nCounter = k_nICEFirstLocalPreference;
    EXPECT_EQ(TakeICELocalPreference(nCounter), 65535u);
    EXPECT_EQ(TakeICELocalPreference(nCounter), 65534u);
    for (int i = 0; i < 65532; ++i)
        TakeICELocalPreference(nCounter);
    EXPECT_EQ(TakeICELocalPreference(nCounter), 1u);
    EXPECT_EQ(TakeICELocalPreference(nCounter), 0u);
    EXPECT_EQ(TakeICELocalPreference(nCounter), 0u);
}

// A session enumerates its interfaces once; once invalidated, the next think enumerates them
// again, and an interface on an address this machine does not have (TEST-NET-3) is dropped.
TEST(KnlIceGather, InvalidatedInterfacesAreEnumeratedAtTheNextThink)
{
    CSendLog log;
    CKelvoNetworkingICESession session;
    const CIPAndPort addr = ParseAddr("203.0.113.77:50000");
    session.AddInterface(new CRecordingSocket(&log), addr);
    auto HasTheInterface = [&] {
        for (const ICELocalInterface *pIf : session.m_vecInterfaces)
            if (pIf->m_addrLocal.BEqual(addr, true))
                return true;
        return false;
    };
    ASSERT_FALSE(session.m_bInterfacesNeedEnumeration);
    ThinkAndRunDue(session);
    EXPECT_TRUE(HasTheInterface()) << "no enumeration without a reason";
    session.InvalidateInterfaces();
    EXPECT_TRUE(session.m_bInterfacesNeedEnumeration);
    ThinkAndRunDue(session);
    EXPECT_FALSE(session.m_bInterfacesNeedEnumeration);
    EXPECT_FALSE(HasTheInterface());
}

TEST(KnlIceGather, ConfigurationServerTexts)
{
    const char *rgpszSTUN[] = {"stun:203.0.113.10:3478", "STUN:203.0.113.11", "203.0.113.12:19302", "no.such.host.invalid"};
    ICETURNServerConfig rgTURN[] = {{"turn:10.0.0.9:3478", "u", "p"}, {"", "x", "y"}, {"203.0.113.10", nullptr, nullptr}};
    ICESessionConfig config;
    config.m_nSTUNServers = 4;
    config.m_pSTUNServers = rgpszSTUN;
    config.m_nTURNServers = 3;
    config.m_pTURNServers = rgTURN;
    config.m_nCandidateTypes = 0xFFFF;
    CKelvoNetworkingICESession session(config, nullptr);
    ASSERT_EQ(session.m_vecSTUNServers.size(), 3u);
    EXPECT_TRUE(session.m_vecSTUNServers[0].BEqual(ParseAddr("203.0.113.10:3478")));
    EXPECT_TRUE(session.m_vecSTUNServers[1].BEqual(ParseAddr("203.0.113.11:0"))) << "no default port";
    EXPECT_TRUE(session.m_vecSTUNServers[2].BEqual(ParseAddr("203.0.113.12:19302")));
    ASSERT_EQ(session.m_vecTURNServers.size(), 2u);
    EXPECT_EQ(session.m_vecTURNCredentials[0].m_sUser, "u");
    EXPECT_EQ(session.m_vecTURNCredentials[1].m_sUser, "");
    EXPECT_TRUE(session.m_bPrivateTURN);
}

TEST(KnlIceGather, PeerCandidates)
{
    CKelvoNetworkingICESession session;
    ICERemoteCandidate cand;
    cand.m_nKind = k_EICECandidateKind_Host;
    cand.m_addr = ParseAddr("203.0.113.30:4000");
    cand.m_nPriority = 100;
    cand.m_sFoundation = "1";
    EXPECT_EQ(session.AddRemoteCandidate(cand), uint32(k_EICECandidateType_IPv4HostPublic));
    ICERemoteCandidate same = cand;
    same.m_nPriority = 999;
    EXPECT_EQ(session.AddRemoteCandidate(same), uint32(k_EICECandidateType_IPv4HostPublic));
    EXPECT_EQ(session.m_vecRemoteCandidates[0].m_nPriority, 100u) << "same foundation changes nothing";
    ICERemoteCandidate renewed = same;
    renewed.m_sFoundation = "2";
    session.AddRemoteCandidate(renewed);
    ASSERT_EQ(session.m_vecRemoteCandidates.size(), 1u);
    EXPECT_EQ(session.m_vecRemoteCandidates[0].m_nPriority, 999u);
    EXPECT_EQ(session.m_vecRemoteCandidates[0].m_sFoundation, "2");
    ICERemoteCandidate loop = cand;
    loop.m_addr = ParseAddr("127.0.0.1:4000");
    EXPECT_EQ(session.AddRemoteCandidate(loop), 0u);
    // A private peer address gets no permission without a private TURN server.
    ICERemoteCandidate priv = cand;
    priv.m_addr = ParseAddr("10.0.2.2:4000");
    EXPECT_EQ(session.AddRemoteCandidate(priv), uint32(k_EICECandidateType_IPv4HostPrivate));
    ASSERT_EQ(session.m_vecPeerAddrsV4.size(), 1u);
    EXPECT_TRUE(session.m_vecPeerAddrsV4[0].BEqual(ParseAddr("203.0.113.30:0")));
}

// Discovery and keepalives with scripted STUN answers.
class KnlIceDiscovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCrypto::Init();
        knltest::InstallTestClockAtNow();
        m_pIf = m_session.AddInterface(new CRecordingSocket(&m_log), ParseAddr("10.0.1.2:50000"));
        m_session.m_vecSTUNServers = {ParseAddr("203.0.113.10:3478"), ParseAddr("203.0.113.11:3478")};
    }
    void Think() { ThinkAndRunDue(m_session); }
    void AnswerMapped(const char *pszMapped)
    {
        const CSentDatagram &last = m_log.m_vecSends.back();
        uint8 rgubMsg[k_cbSTUNMaxMessage];
        int cb = BuildSTUNMessage(rgubMsg, sizeof(rgubMsg), k_nSTUN_BindingSuccess, 0, last.m_vecBytes.data() + 8,
                                  ParseAddr(pszMapped), nullptr, 0, nullptr, 0);
        DeliverTo(m_session, m_pIf, rgubMsg, cb, last.m_adrTo);
        RunDueThinkers();
    }

    CSendLog m_log;
    CRecordingCallbacks m_callbacks;
    CKelvoNetworkingICESession m_session{&m_callbacks};
    ICELocalInterface *m_pIf = nullptr;
};

TEST_F(KnlIceDiscovery, MappedAddressGivesServerReflexiveThenKeepalivesEvery15s)
{
    Think();
    ASSERT_EQ(m_log.m_vecSends.size(), 1u);
    EXPECT_TRUE(m_log.m_vecSends[0].m_adrTo.BEqual(ParseAddr("203.0.113.10:3478")));
    AnswerMapped("203.0.113.1:40000");
    ASSERT_EQ(m_callbacks.m_vecTypes, std::vector<uint32>{k_EICECandidateType_IPv4Reflexive});
    EXPECT_NE(m_callbacks.m_vecCandidates[0].find(" 203.0.113.1 40000 typ srflx"), std::string::npos);
    const size_t nAfterDiscovery = m_log.m_vecSends.size();
    Think();
    EXPECT_EQ(m_log.m_vecSends.size(), nAfterDiscovery) << "the first think set the keepalive 15 s out";
    std::vector<int64> vecKeepalives;
    for (int i = 0; i < 4; ++i) {
        KbaseAdvanceTestClockNanoseconds(uint64(5) * 1000000000u);
        Think();
        if (m_log.m_vecSends.size() > nAfterDiscovery + vecKeepalives.size()) {
            vecKeepalives.push_back(m_log.m_vecSends.back().m_usecWhen);
            AnswerMapped("203.0.113.1:40000");
        }
    }
    ASSERT_EQ(vecKeepalives.size(), 1u) << "one keepalive in 20 s after a think at 0";
    KbaseAdvanceTestClockNanoseconds(uint64(10) * 1000000000u);
    Think();
    ASSERT_EQ(m_log.m_vecSends.size(), nAfterDiscovery + 2);
    EXPECT_NEAR(double(m_log.m_vecSends.back().m_usecWhen - vecKeepalives[0]), 15e6, 0.1e6);
    EXPECT_EQ(m_callbacks.m_vecCandidates.size(), 1u) << "keepalives form no new candidate";
}

TEST_F(KnlIceDiscovery, OwnAddressMeansNoReflexiveAndNoSecondDiscovery)
{
    Think();
    AnswerMapped("10.0.1.2:50000");
    EXPECT_TRUE(m_callbacks.m_vecCandidates.empty());
    EXPECT_TRUE(m_pIf->m_addrSTUNServer.BEqual(ParseAddr("203.0.113.10:3478")));
    const size_t nSent = m_log.m_vecSends.size();
    for (int i = 0; i < 3; ++i)
        Think();
    EXPECT_EQ(m_log.m_vecSends.size(), nSent);
}

TEST_F(KnlIceDiscovery, UnansweredFirstServerMovesToTheSecondAfterTheTimeOut)
{
    Think();
    for (int i = 0; i < 60 && m_log.m_vecSends.back().m_adrTo.BEqual(ParseAddr("203.0.113.10:3478")); ++i) {
        KbaseAdvanceTestClockNanoseconds(100000000u);
        KelvoNetworkingGlobalLock lock("test");
        ProcessThinkers();
    }
    EXPECT_EQ(m_log.m_vecSends.size(), 6u) << "five to the first server, then the second";
    EXPECT_TRUE(m_log.m_vecSends.back().m_adrTo.BEqual(ParseAddr("203.0.113.11:3478")));
    AnswerMapped("203.0.113.1:40000");
    EXPECT_EQ(m_callbacks.m_vecCandidates.size(), 1u);
}
