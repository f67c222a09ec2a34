// The ICE side of P2P connections on the test clock, with an in-process module session: the
// credentials, the server lists and candidate types from the enable mask, the failures of the
// set-up, the framing of received datagrams, route scoring, the guessed failure reasons, the
// module glue (routes, auth, gathers, log levels, the bounded packet queue) and the own-ICE
// transport's candidate parser and route kinds.
#include <thread>

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice_own.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_webrtc.h"
#include "knl_ice_fake_session.h"
#include "knl_p2p_fixture.h"

using namespace knltest;

namespace {

// ---------------------------------------------------------------------------------------------
// Pure parts
// ---------------------------------------------------------------------------------------------

TEST(ICECredential, FiveBase64CharactersOfBits0To29)
{
    EXPECT_EQ(EncodeICECredential(0), "AAAAA");
    EXPECT_EQ(EncodeICECredential(63), "AAAA/");
    EXPECT_EQ(EncodeICECredential(0x3fffffff), "/////");
    EXPECT_EQ(EncodeICECredential(1u << 24), "BAAAA");
    for (uint32 x : {0u, 63u, 0x12345678u, 0x3fffffffu})
        EXPECT_EQ(EncodeICECredential(x | 0xc0000000u), EncodeICECredential(x)) << x;
}

TEST(ICESetupServers, EnableMaskAndListsGiveTypesServersAndWarnings)
{
    const struct
    {
        int32 nEnable;
        const char *pszSTUN, *pszTURN, *pszUsers, *pszPass;
        uint32 nAllowed;
        std::vector<std::string> vecSTUN, vecTURN, vecUsers;
        const char *pszLog; // a line that must be logged
    } cases[] = {
        {2, "1.2.3.4", "t", "u", "p", 0x202, {}, {}, {}, "Not using STUN servers"},
        {0x7fffffff, "1.2.3.4:3478,,STUN:Host", "", "", "", 0xe0e, {"stun:1.2.3.4:3478", "STUN:Host"}, {}, {},
         "Relay candidates enabled by P2P_Transport_ICE_Enable, but P2P_TURN_ServerList is empty"},
        {0x7fffffff, "", "a,turn:b", "u", "p", 0x707, {}, {"turn:a", "turn:b"}, {"", ""},
         "TURN user/pass list is not same length as address list.  Treating all servers as unauthenticated!"},
        {5, "s", "t", "u", "p", 0xd0d, {"stun:s"}, {"turn:t"}, {"u"}, "AllowedCandidateTypes=0xd0d"},
        {4, "", "", "", "", 0x404, {}, {}, {}, "P2P_STUN_ServerList is empty"},
        {1, "", "", "", "", 0, {}, {}, {}, "AllowedCandidateTypes=0x0"},
    };
    for (const auto &c : cases) {
        CCaptured::Get().Clear();
        InternalSetDebugOutputFunction(k_ESpewLevel_Verbose, CCaptured::Log);
        ICESetupServers out;
        BuildICESetupServers(c.nEnable, c.pszSTUN, c.pszTURN, c.pszUsers, c.pszPass, "conn", 6, out);
        InternalSetDebugOutputFunction(0, nullptr);
        EXPECT_EQ(out.m_nAllowedTypes, c.nAllowed) << c.nEnable;
        EXPECT_EQ(out.m_vecSTUN, c.vecSTUN) << c.nEnable;
        EXPECT_EQ(out.m_vecTURNHost, c.vecTURN) << c.nEnable;
        EXPECT_EQ(out.m_vecTURNUser, c.vecUsers) << c.nEnable;
        EXPECT_EQ(CCaptured::CountLog(c.pszLog), 1) << c.pszLog;
    }
}

TEST(OwnICECandidateText, ParsesTheCandidateLineForm)
{
    const struct
    {
        const char *psz;
        bool bOK;
        int nKind;
    } cases[] = {
        {"candidate:1 1 udp 2130706431 10.0.0.5 50000 typ host", true, k_EICECandidateKind_Host},
        {"candidate:1 1 udp 2130706431 10.0.0.5 50000 typ host generation 0", true, k_EICECandidateKind_Host},
        {"candidate:1 1 udp 2130706431 10.0.0.5 50000 typ host generation", false, 0},
        {"Candidate:1 1 udp 2130706431 10.0.0.5 50000 typ host", false, 0},
        {"candidate:7  1 UDP 1 2001:db8::1 9 typ srflx raddr 1.2.3.4 rport 5", true,
         k_EICECandidateKind_ServerReflexive},
        {"candidate:2 1 udp 5 10.0.0.5 50000 typ relay", true, k_EICECandidateKind_Relayed},
        {"candidate:2 1 udp 5 10.0.0.5 50000 typ prflx", true, k_EICECandidateKind_PeerReflexive},
        {"candidate:2 1 udp 5 10.0.0.5 50000 typ magic", true, 0},
        {"candidate:2 1 udp 5 10.0.0.5 50000 type host", false, 0},
        {"candidate:2 1 udp 5 not-an-address 50000 typ host", false, 0},
        {"candidate:2 1 udp 5 10.0.0.5 70000 typ host", false, 0},
        {"candidate:2 1 udp 99999999999 10.0.0.5 5 typ host", false, 0},
        {"candidate:2 1 udp 5 10.0.0.5 50000 typ", false, 0},
        {"candidate:", false, 0},
    };
    for (const auto &c : cases) {
        ICERemoteCandidate cand;
        ASSERT_EQ(BParseICECandidateText(c.psz, cand), c.bOK) << c.psz;
        if (c.bOK) {
            EXPECT_EQ(cand.m_nKind, c.nKind) << c.psz;
        }
    }
    ICERemoteCandidate cand;
    ASSERT_TRUE(BParseICECandidateText("candidate:1 1 udp 2130706431 10.0.0.5 50000 typ host", cand));
    EXPECT_EQ(cand.m_sFoundation, "1");
    EXPECT_EQ(cand.m_nPriority, 2130706431u);
    EXPECT_EQ(cand.m_addr.GetIPv4(), 0x0a000005u);
    EXPECT_EQ(cand.m_addr.GetPort(), 50000);
    // A text that does not end within 8192 characters.
    std::string sLong = "candidate:1 1 udp 1 10.0.0.5 5 typ host x " + std::string(9000, 'y');
    EXPECT_FALSE(BParseICECandidateText(sLong.c_str(), cand));
}

TEST(OwnICERouteKind, RelayedLocalPrefixOrPublic)
{
    auto ip = [](const char *psz) {
        CIPAddress a;
        EXPECT_TRUE(a.BSetFromString(psz)) << psz;
        return a;
    };
    const struct
    {
        bool bLocalRelayed;
        int nRemoteKind;
        const char *pszLocal;
        int nPrefix;
        const char *pszRemote;
        int nKind;
    } cases[] = {
        {false, k_EICECandidateKind_Relayed, "192.168.1.10", 24, "192.168.1.77", 5},
        {true, k_EICECandidateKind_Host, "192.168.1.10", 24, "192.168.1.77", 5},
        {false, k_EICECandidateKind_Host, "192.168.1.10", 24, "192.168.1.77", 4},
        {false, k_EICECandidateKind_Host, "192.168.1.10", 24, "192.168.2.77", 3},
        {false, k_EICECandidateKind_Host, "192.168.1.10", 0, "192.168.1.77", 3},
        {false, k_EICECandidateKind_Host, "203.0.113.5", 24, "203.0.113.7", 3},
        {false, k_EICECandidateKind_Host, "10.0.0.1", 40, "10.0.0.1", 4},
        {false, k_EICECandidateKind_Host, "10.0.0.1", 40, "10.0.0.2", 3},
        {false, k_EICECandidateKind_Host, "fd00::1", 64, "fd00::2", 4},
        {false, k_EICECandidateKind_Host, "fd00::1", 68, "fd00:0:0:0:1000::2", 3},
        {false, k_EICECandidateKind_Host, "fd00::1", 200, "fd00::1", 4},
        {false, k_EICECandidateKind_Host, "fd00::1", 64, "192.168.1.1", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ICERouteKindForPair(c.bLocalRelayed, c.nRemoteKind, ip(c.pszLocal), c.nPrefix, ip(c.pszRemote)),
                  c.nKind)
            << c.pszLocal << "/" << c.nPrefix << " -> " << c.pszRemote;
}

TEST(WebRTCICEGlue, ModuleLogPrioritiesMapToDetailLevels)
{
    SetAssertHookForTesting(CCaptured::OnAssert);
    CCaptured::Get().Clear();
    const int levels[] = {7, 6, 5, 4, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(WebRTCLogLevelForPriority(i), levels[i]);
    EXPECT_EQ(WebRTCLogLevelForPriority(9), 7);
    EXPECT_EQ(CCaptured::CountAsserts("Unknown priority 9"), 1);
    SetAssertHookForTesting(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Connections
// ---------------------------------------------------------------------------------------------

class P2PICETest : public P2PFixture
{
protected:
    void SetUp() override
    {
        P2PFixture::SetUp();
        InstallFakeICEFactory();
        CFakeICESession::RefuseNext() = false;
    }
    void TearDown() override
    {
        P2PFixture::TearDown();
        KelvoNetworkingGlobalLock lock("test");
        ResetWebRTCICEFactoryLoadForTesting();
    }
    // Alice's connection with ICE options (the module by default).
    HKelvoNetConnection Connect(int32 nEnable, int32 nImpl = 2, const char *pszSTUN = nullptr)
    {
        std::vector<KelvoNetworkingConfigOption_t> opts = {
            Int32Option(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, nEnable),
            Int32Option(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation, nImpl)};
        if (pszSTUN) {
            KelvoNetworkingConfigOption_t o;
            o.m_eValue = k_EKelvoNetworkingConfig_P2P_STUN_ServerList;
            o.m_eDataType = k_EKelvoNetworkingConfigType_String;
            o.m_val.m_string = pszSTUN;
            opts.push_back(o);
        }
        return AliceConnects(5, opts);
    }
    static CConnectionTransportP2PICE_WebRTC *WebRTC(CKelvoNetworkConnectionP2P &c)
    {
        return dynamic_cast<CConnectionTransportP2PICE_WebRTC *>(c.m_pTransportICE);
    }
};

TEST_F(P2PICETest, EnableZeroRecordsNotEnabledAndMakesNoTransport)
{
    HKelvoNetConnection h = Connect(0);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_msgICESessionSummary.failure_reason_code(), 3998u);
        EXPECT_STREQ(c.m_szICECloseMsg, "ICE not enabled by local user options");
        EXPECT_EQ(c.m_pTransportICE, nullptr);
        EXPECT_EQ(c.m_pTransportICEPendingDelete, nullptr);
        EXPECT_EQ(c.m_vecAvailableTransports.size(), 1u);
    });
    EXPECT_TRUE(CFakeICESession::Live().empty());
}

TEST_F(P2PICETest, ModuleSessionGetsConfigAndTheInitialAuthGoesOut)
{
    HKelvoNetConnection h = Connect(0x7fffffff, 0, "203.0.113.10:3478");
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    ASSERT_EQ(CFakeICESession::Live().size(), 1u);
    CFakeICESession &s = *CFakeICESession::Live().back();
    std::string sPwd;
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        ASSERT_NE(WebRTC(c), nullptr);
        EXPECT_EQ(c.m_vecAvailableTransports.size(), 2u);
        EXPECT_EQ(c.m_vecAvailableTransports.back(), c.m_pTransportICE);
        EXPECT_TRUE(c.m_msgICESessionSummary.has_local_candidate_types());
        EXPECT_EQ(c.m_msgICESessionSummary.local_candidate_types_allowed(), 0xe0eu);
        EXPECT_EQ(c.m_msgICESessionSummary.ice_enable_var(), 0x7fffffffu);
        EXPECT_EQ(c.m_connectionConfig.P2P_Transport_ICE_Implementation.Get(), 2) << "0 becomes the module";
        EXPECT_EQ(s.m_sUfrag, EncodeICECredential(c.m_unConnectionIDLocal));
        ASSERT_FALSE(c.m_vecUnackedOutboundMessages.empty());
        sPwd = c.m_vecUnackedOutboundMessages.front().m_msg.ice().auth().pwd_frag();
    });
    EXPECT_EQ(s.m_nRole, 1) << "the initiating end is controlled";
    EXPECT_EQ(s.m_nTypes, 0xe0eu);
    EXPECT_EQ(s.m_vecSTUN, std::vector<std::string>{"stun:203.0.113.10:3478"});
    EXPECT_EQ(sPwd.size(), 5u);
    EXPECT_EQ(s.m_sPwd, sPwd);
    // The password never reaches the log.
    EXPECT_EQ(CCaptured::CountLog(sPwd), 0);
    EXPECT_GE(CCaptured::CountLog("Initial ICE auth"), 1);
}

TEST_F(P2PICETest, WithoutTheModuleTheLoadFailsOnceThenNoFactory)
{
    {
        KelvoNetworkingGlobalLock lock("test");
        ResetWebRTCICEFactoryLoadForTesting("/nonexistent/didevozazuzure.so");
    }
    HKelvoNetConnection h1 = Connect(2, 2);
    HKelvoNetConnection h2 = Connect(2, 2);
    ASSERT_NE(h1, k_HKelvoNetConnection_Invalid);
    ASSERT_NE(h2, k_HKelvoNetConnection_Invalid);
    WithP2P(h1, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_msgICESessionSummary.failure_reason_code(), 3999u);
        EXPECT_EQ(std::string(c.m_szICECloseMsg).rfind("Failed to dlopen /nonexistent/didevozazuzure.so.  ", 0), 0u)
            << c.m_szICECloseMsg;
        EXPECT_EQ(c.m_pTransportICE, nullptr);
    });
    WithP2P(h2, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_msgICESessionSummary.failure_reason_code(), 3999u);
        EXPECT_STREQ(c.m_szICECloseMsg, "No ICE session factory");
    });
}

TEST_F(P2PICETest, AFailedSessionIsDestroyedOnTheNextThinkNotInTheCall)
{
    CFakeICESession::RefuseNext() = true;
    HKelvoNetConnection h = Connect(2);
    CFakeICESession::RefuseNext() = false;
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_msgICESessionSummary.failure_reason_code(), 5002u);
        EXPECT_STREQ(c.m_szICECloseMsg, "CreateICESession failed");
        EXPECT_EQ(c.m_pTransportICE, nullptr);
        EXPECT_EQ(c.m_pTransportICEPendingDelete, nullptr) << "creation failure: destroyed by the set-up";
        EXPECT_EQ(c.m_vecAvailableTransports.size(), 1u);
    });
    // A working session that fails later (the peer has no ICE) goes on the next think.
    HKelvoNetConnection h2 = Connect(2);
    WithP2P(h2, [&](CKelvoNetworkConnectionP2P &c) {
        c.ICEFailed(4999, "Peer sent signal without ice_enabled set");
        EXPECT_EQ(c.m_pTransportICE, nullptr);
        EXPECT_NE(c.m_pTransportICEPendingDelete, nullptr);
    });
    m_pump.Run(20000);
    WithP2P(h2, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_pTransportICEPendingDelete, nullptr);
        EXPECT_EQ(c.m_vecAvailableTransports.size(), 1u);
    });
}

TEST_F(P2PICETest, ShortPaddedMessagesAndUnknownLeadBytesAreReportedAndDropped)
{
    HKelvoNetConnection h = Connect(2);
    // The report budget is the process's: a report of an earlier test must be 2 s back.
    AdvanceTestClockAndPoll(2000000);
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        std::vector<uint8> pkt(300, 0);
        pkt[0] = 36;
        WebRTC(c)->ProcessPacket(pkt.data(), int(pkt.size()), GetLocalTimestampUsec());
    });
    EXPECT_EQ(CCaptured::CountLog("Packet is 300 bytes, must be padded to at least 512 bytes."), 1);
    AdvanceTestClockAndPoll(2000000);
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        const uint8 pkt[4] = {0x41, 1, 2, 3};
        WebRTC(c)->ProcessPacket(pkt, 4, GetLocalTimestampUsec());
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_Connecting);
    });
    EXPECT_EQ(CCaptured::CountLog("Lead byte 0x41 not a known message ID"), 1);
}

TEST_F(P2PICETest, LocalRoutesWithinFourMsHaveNoPenaltyPublicOnesTenAndTenPercent)
{
    SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Penalty, 7);
    HKelvoNetConnection h = Connect(2);
    CFakeICESession &s = *CFakeICESession::Live().back();
    s.m_bWritable = true;
    const struct
    {
        int nRouteKind;
        int nPing;
        int nPenalty;
        int nScore;
    } cases[] = {{4, 3, 7, 3}, {4, 4, 7, 4}, {3, 3, 17, 3}, {4, 40, 17, 44}, {3, 50, 17, 55}};
    for (const auto &tc : cases) {
        WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
            CConnectionTransportP2PICE_WebRTC *p = WebRTC(c);
            p->ResetRoutePingHistory();
            p->m_eRouteKind = tc.nRouteKind;
            const int64 usecNow = GetLocalTimestampUsec();
            for (int i = 0; i < 3; ++i)
                p->P2PTransportRecordPing(tc.nPing, usecNow + i * 1000);
            p->P2PTransportUpdateRouteMetrics(usecNow + 5000);
            EXPECT_EQ(p->m_routeMetrics.m_nTotalPenalty, tc.nPenalty) << tc.nRouteKind << " " << tc.nPing;
            EXPECT_EQ(p->m_routeMetrics.m_nScoreCurrent, tc.nScore) << tc.nRouteKind << " " << tc.nPing;
            EXPECT_EQ(p->m_routeMetrics.m_nBucketsValid, 1);
        });
    }
    SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Penalty, 0);
}

TEST_F(P2PICETest, FailureGuessesFollowTheSummary)
{
    HKelvoNetConnection h = Connect(2, 2, "stun.example:3478");
    const int64 k_usecSec = 1000000;
    const struct
    {
        int64 usecFinding; // how long ago finding a route started (0: never)
        bool bNegotiated;
        uint32 L, W, R;
        bool bSTUN;
        int nCode;
        const char *pszText;
    } cases[] = {
        {3 * k_usecSec, false, 2, 0x202, 0, true, 3997, "NAT traversal aborted"},
        {0, false, 2, 0x202, 0, true, 3997, "NAT traversal aborted"},
        {9 * k_usecSec, true, 2, 0x202, 0, true, 5003, "ICE connection dropped after successful negotiation"},
        {9 * k_usecSec, false, 0, 0xe0e, 0, true, 5002, "Never gathered *any* host candidates?"},
        {9 * k_usecSec, false, 2, 0x202, 0, true, 5001, "Never received any remote candidates"},
        {9 * k_usecSec, false, 2, 0x202, 2, true, 4007, "No public or relay candidates from remote host"},
        {9 * k_usecSec, false, 0xa, 0xe0e, 8, true, 5009, "NAT traversal failed"},
        {9 * k_usecSec, false, 0x2, 0xe0e, 2, true, 3006, "Failed to determine our public address via STUN"},
        {9 * k_usecSec, false, 0x2, 0xe0e, 2, false, 5002, "No configured STUN servers"},
    };
    for (const auto &tc : cases) {
        WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
            const int64 usecNow = GetLocalTimestampUsec();
            auto &sum = c.m_msgICESessionSummary;
            sum.clear_negotiation_ms();
            if (tc.bNegotiated)
                sum.set_negotiation_ms(10);
            sum.set_local_candidate_types(tc.L);
            sum.set_local_candidate_types_allowed(tc.W);
            sum.set_remote_candidate_types(tc.R);
            c.m_connectionConfig.P2P_STUN_ServerList.Set(tc.bSTUN ? "stun.example:3478" : "");
            c.m_usecWhenStartedFindingRoute = tc.usecFinding ? usecNow - tc.usecFinding : 0;
            int nCode = -1;
            char szText[128] = {};
            c.GuessICEFailureReason(nCode, szText, usecNow);
            EXPECT_EQ(nCode, tc.nCode) << tc.pszText;
            EXPECT_STREQ(szText, tc.pszText);
        });
    }
    // At the end of the connection the guess is recorded (level 6 for an abort).
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        c.m_usecWhenStartedFindingRoute = GetLocalTimestampUsec() - 3 * k_usecSec;
        c.GuessICEFailureReasonIfNone(GetLocalTimestampUsec());
        EXPECT_EQ(c.m_msgICESessionSummary.failure_reason_code(), 3997u);
        EXPECT_STREQ(c.m_szICECloseMsg, "NAT traversal aborted");
    });
    EXPECT_EQ(CCaptured::CountLog("Guessed ICE failure to be 3997: NAT traversal aborted"), 1);
}

TEST_F(P2PICETest, ModuleRouteKindsAuthAndGathers)
{
    HKelvoNetConnection h = Connect(0x7fffffff);
    CFakeICESession &s = *CFakeICESession::Live().back();
    const struct
    {
        bool bRoute;
        uint32 nLocal, nRemote;
        const char *pszAddr;
        int nKind;
        bool bAddrKept;
    } cases[] = {
        {true, 0x8, 0x8, "192.168.7.9:5000", 4, true},
        {true, 0x1, 0x4, "198.51.100.4:5000", 5, true},
        {true, 0x2, 0x2, "198.51.100.4:5000", 4, true},
        {true, 0x8, 0x4, "198.51.100.4:5000", 3, true},
        {false, 0, 0, "", 0, false},
    };
    for (const auto &tc : cases) {
        s.m_bHasRoute = tc.bRoute;
        s.m_nLocalType = tc.nLocal;
        s.m_nRemoteType = tc.nRemote;
        s.m_sRouteAddr = tc.pszAddr;
        WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
            CConnectionTransportP2PICE_WebRTC *p = WebRTC(c);
            p->UpdateRoute();
            EXPECT_EQ(p->m_eRouteKind, tc.nKind) << tc.pszAddr;
            EXPECT_EQ(p->m_addrRemote.GetPort() != 0, tc.bAddrKept) << tc.pszAddr;
        });
    }
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        CConnectionTransportP2PICE_WebRTC *p = WebRTC(c);
        c.m_unConnectionIDRemote = 0x01020304;
        CMsgICERendezvous msg;
        msg.mutable_auth()->set_pwd_frag("peerpw");
        p->RecvRendezvous(msg, GetLocalTimestampUsec());
        EXPECT_EQ(s.m_sRemoteUfrag, EncodeICECredential(0x01020304));
        EXPECT_EQ(s.m_sRemotePwd, "peerpw");
        // Gathers: three chunks of 1300 bytes in all are one datagram; 1301 are refused.
        std::vector<uint8> a(500, 1), b(500, 2), d(301, 3);
        iovec_t chunks[3] = {{a.data(), 500}, {b.data(), 500}, {d.data(), 300}};
        EXPECT_TRUE(p->SendPacketGather(3, chunks, 1300));
        chunks[2].cbData = 301;
        EXPECT_FALSE(p->SendPacketGather(3, chunks, 1301));
    });
    ASSERT_EQ(s.m_vecSent.size(), 1u);
    EXPECT_EQ(s.m_vecSent[0].size(), 1300u);
    EXPECT_EQ(CCaptured::CountLog("peerpw"), 0);
}

TEST_F(P2PICETest, EventsOfAReplacedTransportMakeNoTask)
{
    HKelvoNetConnection h = Connect(2);
    CFakeICESession &s = *CFakeICESession::Live().back();
    IICESessionDelegate *pDelegate = s.m_pDelegate;
    AdvanceTestClockAndPoll(1000); // runs what the set-up queued
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) { c.ICEFailed(5002, "test"); });
    ASSERT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
    // The transport still exists (pending delete) but is no longer current.
    pDelegate->OnLocalCandidateGathered(k_EICECandidateType_IPv4HostPrivate, "candidate:1 1 udp 1 10.0.0.1 1 typ host");
    pDelegate->OnRouteChanged();
    pDelegate->OnWritableStateChanged();
    EXPECT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
}

TEST_F(P2PICETest, DatagramsWhileTheLockIsBusyQueueForOneDrainAndAreCapped)
{
    HKelvoNetConnection h = Connect(2);
    CFakeICESession &s = *CFakeICESession::Live().back();
    IICESessionDelegate *pDelegate = s.m_pDelegate;
    CConnectionTransportP2PICE_WebRTC *p = nullptr;
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) { p = WebRTC(c); });
    AdvanceTestClockAndPoll(1000);
    ASSERT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
    const uint8 pkt[64] = {37};
    {
        // This thread holds the global lock; the module's thread finds it busy.
        KelvoNetworkingGlobalLock lock("test holds the lock");
        std::thread t([&] {
            for (int i = 0; i < 3; ++i)
                pDelegate->OnData(pkt, sizeof(pkt));
        });
        t.join();
        EXPECT_EQ(p->QueuedBytesForTest(), 3u * (4 + sizeof(pkt)));
        EXPECT_FALSE(g_taskQueueWithGlobalLock.IsEmpty()) << "one drain task";
        // Filling the queue past 256 KiB drops and counts.
        std::thread t2([&] {
            std::vector<uint8> big(1200, 37);
            for (int i = 0; i < 300; ++i)
                pDelegate->OnData(big.data(), int(big.size()));
        });
        t2.join();
        EXPECT_LE(p->QueuedBytesForTest(), k_cbWebRTCMaxPacketQueue);
        EXPECT_GT(p->PacketsDropped(), 0);
    }
    EXPECT_GE(CCaptured::CountLog("LOCK PROBLEM!"), 1);
    EXPECT_EQ(CCaptured::CountLog("datagrams dropped"), 1) << "rate-limited";
    // With the lock free a later datagram drains the queue first.
    std::thread t3([&] { pDelegate->OnData(pkt, sizeof(pkt)); });
    t3.join();
    EXPECT_EQ(p->QueuedBytesForTest(), 0u);
    AdvanceTestClockAndPoll(1000);
    EXPECT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
}

} // namespace

namespace {

// The own-ICE transport's rendezvous side. Only texts that add no checkable candidate are
// given (an unknown type, a bad text), so the session sends nothing.
TEST_F(P2PICETest, OwnICERendezvousSetsAuthAndMarksRemoteTypesPresent)
{
    HKelvoNetConnection h = Connect(2, 1);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        auto *p = dynamic_cast<CConnectionTransportP2PICE_Tarvo *>(c.m_pTransportICE);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->Session(), nullptr);
        EXPECT_EQ(p->Session()->m_sLocalUsername, EncodeICECredential(c.m_unConnectionIDLocal));
        EXPECT_EQ(p->Session()->m_nRole, 1);
        c.m_unConnectionIDRemote = 0x0a0b0c0d;
        CMsgICERendezvous auth;
        auth.mutable_auth()->set_pwd_frag("peerpass");
        p->RecvRendezvous(auth, GetLocalTimestampUsec());
        EXPECT_EQ(p->Session()->m_sRemoteUsername, EncodeICECredential(0x0a0b0c0d));
        EXPECT_EQ(p->Session()->m_sRemotePassword, "peerpass");
        EXPECT_FALSE(c.m_msgICESessionSummary.has_remote_candidate_types());
        CMsgICERendezvous bad;
        bad.mutable_add_candidate()->set_candidate("Candidate:1 1 udp 1 10.0.0.5 5 typ host");
        p->RecvRendezvous(bad, GetLocalTimestampUsec());
        EXPECT_FALSE(c.m_msgICESessionSummary.has_remote_candidate_types());
        CMsgICERendezvous unknown;
        unknown.mutable_add_candidate()->set_candidate("candidate:1 1 udp 1 10.0.0.5 5 typ magic");
        p->RecvRendezvous(unknown, GetLocalTimestampUsec());
        EXPECT_TRUE(c.m_msgICESessionSummary.has_remote_candidate_types());
        EXPECT_EQ(c.m_msgICESessionSummary.remote_candidate_types(), 0u);
        EXPECT_TRUE(p->Session()->m_vecRemoteCandidates.empty());
        // Nothing selected: sending fails without side effects.
        const uint8 pkt[8] = {};
        EXPECT_FALSE(p->BCanSendEndToEndData());
        EXPECT_FALSE(p->SendPacket(pkt, sizeof(pkt)));
    });
    EXPECT_EQ(CCaptured::CountLog("Failed to parse remote candidate 'Candidate:1 1 udp 1 10.0.0.5 5 typ host'"), 1);
    EXPECT_EQ(CCaptured::CountLog("Got remote candidate 'candidate:1 1 udp 1 10.0.0.5 5 typ magic'"), 1);
    EXPECT_EQ(CCaptured::CountLog("peerpass"), 0);
}

} // namespace
