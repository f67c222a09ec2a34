// Relay stats, acks, keepalives and data packets of relay sessions made as a router's grant
// makes them (the relay sessions' fixture): the ack word and the send decision on explicit
// times, the statistics message's requests and flags, a router's acks turned into relay pings
// and the acks owed to it, the session-statistics think, and client-to-router data packets and
// standalone statistics whose bytes the router stand-in reads back on its own.
#include "knl_relaysessions_fixture.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaystats.h"

#include <thread>

using namespace knltest;

namespace {

// Times well inside 48 bits.
constexpr int64 k_usecT0 = 1000000000;

// A session on no router, its link Active at usecNow with fresh receive and ping times.
struct CBareSession
{
    ClientRelaySession m_session;
    explicit CBareSession(int64 usecNow, ELinkActivityLevel eLevel = ELinkActivityLevel::Active)
    {
        auto &S = m_session.m_stats;
        S.m_pSession = &m_session;
        S.Reset();
        S.SetActivityLevel(eLevel, usecNow);
        S.m_usecTimeLastRecv = usecNow;
        S.m_ping.m_usecTimeLastSentPingRequest = usecNow;
    }
    const char *Reason(int64 usecNow, EStatsAckRequest *pReq = nullptr)
    {
        EStatsAckRequest e;
        int64 usecNext = INT64_MAX;
        const char *psz = m_session.m_stats.GetSendStatsReason(usecNow, e, usecNext);
        if (pReq)
            *pReq = e;
        return psz;
    }
    void Pend(uint16 nSeq, int64 usecWhen)
    {
        RelaySessionAcks &a = m_session.m_acks;
        a.m_arPendedAcks[a.m_nPendedAcks++].Set(nSeq, usecWhen);
    }
};

std::string Str(const char *psz) { return psz ? psz : "(none)"; }

} // namespace

TEST(RelayAcks, AckWordPacksTheHoldTime)
{
    PacketAck ack;
    ack.Set(0x1234, k_usecT0);
    EXPECT_EQ(RelayAckWord(ack, k_usecT0 + 100000, "t"), 0x12340000u | 1562u);
    EXPECT_EQ(RelayAckWord(ack, k_usecT0, "t"), 0x12340000u);
    CAssertLog asserts;
    EXPECT_EQ(RelayAckWord(ack, k_usecT0 + 5000000, "t"), 0x1234FFFFu);
    EXPECT_TRUE(asserts.BSaw("Relay ack was pended for 5000000 usec, cannot pack delay properly!"));
}

// The send decision of one link on explicit times (19.113's reason table).
TEST(RelayAcks, SendReasonTable)
{
    struct Case {
        const char *pszName;
        int nPended;
        int64 usecOldestAge;
        bool bImmediate;
        const char *pszReason; // null: nothing due
        EStatsAckRequest eRequest;
    };
    const Case rgCases[] = {
        { "one ack 249,999 us old", 1, 249999, false, nullptr, k_EStatsAckRequest_NothingDue },
        { "one ack 250,000 us old", 1, 250000, false, "RelayAckPended", k_EStatsAckRequest_NoAck },
        { "four acks wait", 4, 1000, false, nullptr, k_EStatsAckRequest_NothingDue },
        { "the fifth fills", 5, 1000, false, "RelayAckFull", k_EStatsAckRequest_NoAck },
        { "asked immediately", 1, 10, true, "RelayAckImmediate", k_EStatsAckRequest_NoAck },
    };
    for (const Case &c : rgCases) {
        const int64 usecNow = k_usecT0 + 1000000;
        CBareSession b(k_usecT0);
        for (int i = 0; i < c.nPended; ++i)
            b.Pend(uint16(10 + i), usecNow - c.usecOldestAge + i);
        b.m_session.m_acks.m_bPendedAckImmediate = c.bImmediate;
        EStatsAckRequest e;
        EXPECT_EQ(Str(b.Reason(usecNow, &e)), Str(c.pszReason)) << c.pszName;
        EXPECT_EQ(e, c.eRequest) << c.pszName;
    }
    // The next think lands where the oldest ack turns 250 ms old.
    CBareSession b(k_usecT0);
    b.Pend(1, k_usecT0 + 100);
    EStatsAckRequest e;
    int64 usecNext = INT64_MAX;
    EXPECT_EQ(b.m_session.m_stats.GetSendStatsReason(k_usecT0 + 200, e, usecNext), nullptr);
    EXPECT_EQ(usecNext, k_usecT0 + 100 + 250000);

    // Keepalives: 10 s on an Active link, 60 s on an Idle one; nothing on a Disconnected one.
    CBareSession active(k_usecT0);
    EXPECT_EQ(Str(active.Reason(k_usecT0 + 9999999)), "(none)");
    EXPECT_EQ(Str(active.Reason(k_usecT0 + 10000000, &e)), "RelayKeepAlive");
    EXPECT_EQ(e, k_EStatsAckRequest_Delayed);
    CBareSession idle(k_usecT0, ELinkActivityLevel::Idle);
    EXPECT_EQ(Str(idle.Reason(k_usecT0 + 59999999)), "(none)");
    EXPECT_EQ(Str(idle.Reason(k_usecT0 + 60000000)), "RelayKeepAlive");
    CBareSession gone(k_usecT0, ELinkActivityLevel::Disconnected);
    gone.Pend(1, k_usecT0);
    EXPECT_EQ(Str(gone.Reason(k_usecT0 + 61000000)), "(none)");
    // Reply time-outs on an Active link: an urgent ping 200 ms after the last immediate request.
    active.m_session.m_stats.m_nReplyTimeoutsSinceLastRecv = 1;
    active.m_session.m_stats.m_usecLastSendPacketExpectingImmediateReply = k_usecT0;
    EXPECT_EQ(Str(active.Reason(k_usecT0 + 199999)), "(none)");
    EXPECT_EQ(Str(active.Reason(k_usecT0 + 200000, &e)), "RelayUrgentPing");
    EXPECT_EQ(e, k_EStatsAckRequest_Immediate);
}

// ---------------------------------------------------------------------------------------------
// A router's acks and requests
// ---------------------------------------------------------------------------------------------

class RelayStatsTest : public RelaySessionsStandInTest
{
protected:
    void SetUp() override
    {
        RelaySessionsStandInTest::SetUp();
        KelvoNetworkingGlobalLock lock("test");
        m_pAbc = Router(TestIP(11), 27016, "abc");
        m_pDef = Router(TestIP(12), 27016, "def");
        ASSERT_TRUE(m_pAbc && m_pDef);
        m_usecNow = GetLocalTimestampUsec();
        WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
            m_pPrimary = t.CreateSession(*m_pAbc, "tok-abc");
            m_pBackup = t.CreateSession(*m_pDef, "tok-def");
            t.m_vecActiveSessions = { m_pPrimary, m_pBackup };
            m_pPrimary->m_stats.SetActivityLevel(ELinkActivityLevel::Active, m_usecNow);
            m_unAlice = t.LocalConnectionID();
        });
    }
    // f(transport) with both locks held.
    template <typename F> void Alice(F f)
    {
        KelvoNetworkingGlobalLock lock("test");
        WithQRN(m_hAlice, f);
    }
    // The stand-in's client_data records (client-to-router data packets), once nWant arrived.
    std::vector<std::string> WaitForData(size_t nWant)
    {
        std::vector<std::string> vec;
        WaitFor([&] {
            vec.clear();
            for (const std::string &s : m_pStandIn->LogLines())
                if (s.find("\"client_data\"") != std::string::npos)
                    vec.push_back(s);
            return vec.size() >= nWant;
        }, k_msStandInTimeout, false);
        return vec;
    }

    RelayServer *m_pAbc = nullptr, *m_pDef = nullptr;
    ClientRelaySession *m_pPrimary = nullptr, *m_pBackup = nullptr;
    uint32 m_unAlice = 0;
    int64 m_usecNow = 0;
};

TEST_F(RelayStatsTest, AnAckRemovesOnlyItsEntryAndGivesOnePing)
{
    Alice([&](CConnectionTransportP2PQRN &t) {
        auto &vec = m_pPrimary->m_acks.m_vecExpectedAcks;
        const int64 usecSent = m_usecNow - 30000;
        for (uint16 n : { 40, 41, 42 })
            AddExpectedAck(vec, n, usecSent);
        const int nPingsBefore = m_pPrimary->m_stats.m_ping.m_nValidPings;
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        msg.add_ack_relay(42u << 16 | 0); // held 0: a 30 ms ping
        ProcessRelayStatsCommon(t, *m_pPrimary, msg, false, m_usecNow);
        ASSERT_EQ(vec.size(), 2u);
        EXPECT_EQ(vec[0].m_nWireSeq, 40);
        EXPECT_EQ(vec[1].m_nWireSeq, 41);
        EXPECT_EQ(m_pPrimary->m_stats.m_ping.m_nValidPings, nPingsBefore + 1);
        EXPECT_EQ(m_pPrimary->m_stats.m_ping.m_arPing[0].m_nPingMS, 30);
    });
}

TEST_F(RelayStatsTest, PingsOutsideTheRangeAreDropped)
{
    struct Case {
        int64 usecAge;
        uint32 nHeldUnits;
        int nRecorded; // -1: none
    };
    // (age - held * 64) / 1000, truncated: 3001, -2 and -1 ms.
    const Case rgCases[] = { { 3001000, 0, -1 }, { 1000, 48, -1 }, { 1000, 32, 0 }, { 2999999, 0, 2999 } };
    for (const Case &c : rgCases) {
        Alice([&](CConnectionTransportP2PQRN &t) {
            auto &S = m_pPrimary->m_stats;
            m_pPrimary->m_acks.m_vecExpectedAcks.clear();
            AddExpectedAck(m_pPrimary->m_acks.m_vecExpectedAcks, 7, m_usecNow - c.usecAge);
            const int nBefore = S.m_ping.m_nValidPings;
            const int nRouterBefore = m_pAbc->m_nTotalPingsReceived;
            CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
            msg.add_ack_relay(7u << 16 | c.nHeldUnits);
            ProcessRelayStatsCommon(t, *m_pPrimary, msg, false, m_usecNow);
            EXPECT_TRUE(m_pPrimary->m_acks.m_vecExpectedAcks.empty());
            EXPECT_EQ(S.m_ping.m_nValidPings, nBefore + (c.nRecorded >= 0 ? 1 : 0)) << c.usecAge << " " << c.nHeldUnits;
            EXPECT_EQ(m_pAbc->m_nTotalPingsReceived, nRouterBefore + (c.nRecorded >= 0 ? 1 : 0));
            if (c.nRecorded >= 0) {
                EXPECT_EQ(S.m_ping.m_arPing[0].m_nPingMS, c.nRecorded);
            }
        });
    }
}

TEST_F(RelayStatsTest, OwedAcksKeepFiveAndImmediateReplacesTheNewest)
{
    Alice([&](CConnectionTransportP2PQRN &t) {
        auto ask = [&](uint16 nSeq, uint32 nFlags) {
            CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
            msg.set_flags(nFlags);
            msg.set_seq_num_r2c(nSeq);
            ProcessRelayStatsCommon(t, *m_pPrimary, msg, true, m_usecNow);
        };
        RelaySessionAcks &a = m_pPrimary->m_acks;
        for (uint16 n = 1; n <= 5; ++n)
            ask(n, k_nRelayStatsFlag_AckRequestRelay);
        ask(5, k_nRelayStatsFlag_AckRequestRelay); // the newest again: nothing added
        ASSERT_EQ(a.m_nPendedAcks, 5);
        ask(6, k_nRelayStatsFlag_AckRequestRelay);
        EXPECT_EQ(a.m_arPendedAcks[4].m_nWireSeq, 5) << "a sixth without IMMEDIATE is dropped";
        EXPECT_FALSE(a.m_bPendedAckImmediate);
        ask(7, k_nRelayStatsFlag_AckRequestRelay | k_nRelayStatsFlag_AckRequestImmediate);
        EXPECT_EQ(a.m_nPendedAcks, 5);
        EXPECT_EQ(a.m_arPendedAcks[4].m_nWireSeq, 7) << "with it the newest is replaced";
        EXPECT_EQ(a.m_arPendedAcks[0].m_nWireSeq, 1);
        EXPECT_TRUE(a.m_bPendedAckImmediate);
        // A request without the router's number is reported and owes nothing.
        CAssertLog asserts;
        a.m_nPendedAcks = 0;
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        msg.set_flags(k_nRelayStatsFlag_AckRequestRelay);
        ProcessRelayStatsCommon(t, *m_pPrimary, msg, true, m_usecNow);
        EXPECT_TRUE(asserts.BSaw("msgStatsIn.has_seq_num_r2c()"));
        EXPECT_EQ(a.m_nPendedAcks, 0);
    });
}

// ---------------------------------------------------------------------------------------------
// The statistics message
// ---------------------------------------------------------------------------------------------

TEST_F(RelayStatsTest, QuietLinkAsksForAnAckOnlyWithSomethingToCarryUntil7s)
{
    Alice([&](CConnectionTransportP2PQRN &t) {
        auto &S = m_pPrimary->m_stats;
        struct Case {
            int64 usecQuiet;
            bool bPended;
            uint32 nFlags;
        };
        const Case rgCases[] = {
            { 4000000, true, 0 },                                  // fresh: the ack rides alone
            { 6000000, false, 0 },                                 // 5-7 s with nothing to carry: nothing
            { 6000000, true, k_nRelayStatsFlag_AckRequestRelay },  // 5-7 s: asks when it goes anyway
            { 8000000, false, k_nRelayStatsFlag_AckRequestRelay }, // over 7 s: asks alone
        };
        for (const Case &c : rgCases) {
            const int64 usecNow = m_usecNow + c.usecQuiet;
            S.m_ping.m_usecTimeLastSentPingRequest = m_usecNow;
            S.m_ping.m_arPing[0].m_usecTimeRecv = 0;
            S.m_usecTimeLastRecv = usecNow;
            S.m_usecInFlightReplyTimeout = 0;
            m_pPrimary->m_acks.m_nPendedAcks = 0;
            if (c.bPended)
                m_pPrimary->m_acks.m_arPendedAcks[m_pPrimary->m_acks.m_nPendedAcks++].Set(3, usecNow - 1000);
            QRNSendPacketContext ctx(usecNow, "test", m_pPrimary);
            PopulateSessionStats(t, ctx, k_EStatsAckRequest_NothingDue, 0, k_cbRelayDataHeader, 0, 0);
            EXPECT_EQ(ctx.m_nFlags & k_nRelayStatsFlag_AckRequestRelay, c.nFlags) << c.usecQuiet << " " << c.bPended;
            EXPECT_EQ(ctx.m_msg.ack_relay_size(), c.bPended ? 1 : 0);
            EXPECT_EQ(ctx.m_cbTotalSize == 0, !c.bPended && c.nFlags == 0);
        }
    });
}

TEST_F(RelayStatsTest, ImmediateOnThePrimaryAsksBothLinksAtOnce)
{
    Alice([&](CConnectionTransportP2PQRN &t) {
        QRNSendPacketContext ctx(m_usecNow, "test", m_pPrimary);
        PopulateSessionStats(t, ctx, k_EStatsAckRequest_Immediate, 2, k_cbRelayDataHeader, 0, 0);
        const uint32 k_nAll = k_nRelayStatsFlag_AckRequestRelay | k_nRelayStatsFlag_AckRequestE2E |
                              k_nRelayStatsFlag_AckRequestImmediate;
        EXPECT_EQ(ctx.m_msg.flags() & k_nAll, k_nAll);
        EXPECT_EQ(ctx.m_msg.flags() & k_nRelayStatsFlag_NotPrimarySession, 0u);
        // The backup says so.
        QRNSendPacketContext ctxBackup(m_usecNow, "test", m_pBackup);
        t.InitSessionStatsContext(ctxBackup, k_EStatsAckRequest_Delayed, false);
        EXPECT_NE(ctxBackup.m_msg.flags() & k_nRelayStatsFlag_NotPrimarySession, 0u);
    });
}

TEST_F(RelayStatsTest, FlagsAreImpliedInlineAndAlwaysSentStandalone)
{
    // Inline: quality alone implies the ack request, so there is no flags field.
    QRNSendPacketContext ctx(m_usecNow, "test", nullptr);
    ctx.m_msg.mutable_quality_relay()->mutable_lifetime()->set_packets_sent(3);
    ctx.m_nFlags = k_nRelayStatsFlag_AckRequestRelay;
    ComputeStatsFlagsAndSize(ctx);
    EXPECT_FALSE(ctx.m_msg.has_flags());
    EXPECT_EQ(ctx.m_cbTotalSize, ctx.m_cbMsgSize + 1);
    ctx.m_nFlags |= k_nRelayStatsFlag_NotPrimarySession;
    ComputeStatsFlagsAndSize(ctx);
    EXPECT_EQ(ctx.m_msg.flags(), k_nRelayStatsFlag_AckRequestRelay | k_nRelayStatsFlag_NotPrimarySession);
    ctx.m_msg.Clear();
    ctx.m_nFlags = 0;
    ComputeStatsFlagsAndSize(ctx);
    EXPECT_EQ(ctx.m_cbTotalSize, 0);

    // Standalone: the stand-in reads flags, connection id and the relay sequence number.
    uint32 nExpectedFlags = k_nRelayStatsFlag_AckRequestRelay | k_nRelayStatsFlag_NotPrimarySession;
    Alice([&](CConnectionTransportP2PQRN &t) {
        if (t.m_connection.m_pTransport != &t)
            nExpectedFlags |= k_nRelayStatsFlag_NotPrimaryTransportE2E;
        EXPECT_TRUE(t.SendSessionStats(*m_pBackup, k_EStatsAckRequest_Delayed, false, m_usecNow, "test"));
        EXPECT_EQ(m_pBackup->m_acks.m_vecExpectedAcks.size(), 1u);
    });
    std::vector<std::string> vec = WaitForMessages(26, 1);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_NE(vec[0].find("\"flags\": " + std::to_string(nExpectedFlags) + ","), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"connection_id\": " + std::to_string(m_unAlice)), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"seq_num_c2r\": 2"), std::string::npos) << vec[0]; // sessions start at 2
    EXPECT_NE(vec[0].find("\"router\": \"" + std::string(TestIP(12)) + ":27016\""), std::string::npos) << vec[0];
}

TEST(RelayStatsText, BothDirections)
{
    CMsgKelvoDatagramConnectionStatsP2PClientToRouter c2r;
    c2r.set_flags(k_nRelayStatsFlag_AckRequestRelay | k_nRelayStatsFlag_NotPrimarySession |
                  k_nRelayStatsFlag_NotPrimaryTransportE2E);
    c2r.add_ack_relay(1);
    c2r.set_ack_peer_routes_revision(4);
    c2r.set_forward_target_relay_routing_token("t");
    c2r.set_forward_target_revision(2);
    EXPECT_EQ(DescribeRelayStatsMsg(c2r),
              " request_ack_relay ack_relay backup_session backup_transport ack_routes(4) fwd_target(2)");
    CMsgKelvoDatagramConnectionStatsP2PRouterToClient r2c;
    r2c.set_flags(k_nRelayStatsFlag_AckRequestImmediate | k_nRelayStatsFlag_NotPrimaryTransportE2E);
    r2c.mutable_quality_e2e()->mutable_lifetime();
    r2c.set_seconds_until_shutdown(5);
    r2c.set_ack_forward_target_revision(3);
    r2c.set_migrate_request_ip(0x7F000002);
    r2c.set_migrate_request_port(27020);
    EXPECT_EQ(DescribeRelayStatsMsg(r2c),
              " request_ack_asap e2e.life downwarn backup_transport ack_relay_fwd_target(3) migrate(127.0.0.2:27020)");
    CMsgKelvoDatagramConnectionStatsP2PRouterToClient empty;
    empty.set_connection_id(5);
    EXPECT_EQ(DescribeRelayStatsMsg(empty), "connection_id: 5");
}

// ---------------------------------------------------------------------------------------------
// The session-statistics think
// ---------------------------------------------------------------------------------------------

TEST_F(RelayStatsTest, BackupKeepaliveAt45sAndNothingWhenNotLive)
{
    Alice([&](CConnectionTransportP2PQRN &t) {
        // Both links heard at m_usecNow; the primary's keepalive (10 s) is kept away by a fresh
        // receive each time.
        m_pBackup->m_stats.m_usecTimeLastRecv = m_usecNow;
        m_pPrimary->m_stats.m_usecTimeLastRecv = m_usecNow + 44999999;
        m_pPrimary->m_stats.m_ping.m_usecTimeLastSentPingRequest = m_usecNow + 44999999;
        t.ThinkSessionStats(m_usecNow + 44999999);
        EXPECT_TRUE(m_pBackup->m_acks.m_vecExpectedAcks.empty()) << "the backup waits until 45 s";
        EXPECT_EQ(m_pBackup->m_stats.m_eActivityLevel, ELinkActivityLevel::Idle);
        EXPECT_EQ(m_pPrimary->m_stats.m_eActivityLevel, ELinkActivityLevel::Active);
        m_pPrimary->m_stats.m_usecTimeLastRecv = m_usecNow + 45000000;
        m_pPrimary->m_stats.m_ping.m_usecTimeLastSentPingRequest = m_usecNow + 45000000;
        t.ThinkSessionStats(m_usecNow + 45000000);
        EXPECT_EQ(m_pBackup->m_acks.m_vecExpectedAcks.size(), 1u) << "RelayBackupKeepalive asks the router for an ack";
    });
    const std::string strDef = "\"router\": \"" + std::string(TestIP(12)) + ":27016\"";
    std::vector<std::string> vec;
    WaitFor([&] {
        vec.clear();
        for (const std::string &s : WaitForMessages(26, 1))
            if (s.find(strDef) != std::string::npos)
                vec.push_back(s);
        return !vec.empty();
    }, k_msStandInTimeout, false);
    EXPECT_EQ(vec.size(), 1u);

    // Not live: nothing is sent and every link goes Disconnected.
    WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) { c.ConnectionState_ProblemDetectedLocally(5008, "%s", "test"); });
    Alice([&](CConnectionTransportP2PQRN &t) {
        m_pPrimary->m_acks.m_arPendedAcks[0].Set(1, m_usecNow);
        m_pPrimary->m_acks.m_nPendedAcks = 5;
        t.ThinkSessionStats(m_usecNow + 100000000);
        for (ClientRelaySession *p : t.m_vecAllRelaySessions)
            EXPECT_EQ(p->m_stats.m_eActivityLevel, ELinkActivityLevel::Disconnected);
        EXPECT_EQ(m_pPrimary->m_acks.m_nPendedAcks, 5);
        // A ping through a session is refused when the connection is not Connected.
        EXPECT_FALSE(t.BSendSessionStatsForPing(m_pPrimary, m_usecNow, "ping"));
    });
}

// ---------------------------------------------------------------------------------------------
// Client-to-router data packets, read back by the stand-in
// ---------------------------------------------------------------------------------------------

TEST_F(RelayStatsTest, DataPacketBytesAndTimeSincePrev)
{
    const std::string strChunk(100, 'c');
    const std::string strFull(1291, 'f');
    int64 nFirstE2E = 0;
    Alice([&](CConnectionTransportP2PQRN &t) {
        nFirstE2E = t.m_connection.m_statsEndToEnd.m_nNextSendSequenceNumber;
        t.m_connection.m_connectionConfig.SendTimeSincePreviousPacket.Set(1);
        auto send = [&](ClientRelaySession *p, const std::string &chunk, int64 usecNow, bool bPended) {
            if (bPended) {
                p->m_acks.m_nPendedAcks = 0;
                p->m_acks.m_arPendedAcks[p->m_acks.m_nPendedAcks++].Set(9, usecNow - 1000);
            }
            QRNSendPacketContext ctx(usecNow, "data", p);
            if (bPended)
                PopulateSessionStats(t, ctx, k_EStatsAckRequest_NothingDue, 0, k_cbRelayDataHeader, 0, 0);
            return t.SerializeDataPacket(chunk.data(), int(chunk.size()), ctx);
        };
        // 1: nothing to report, the first packet (no TimeSincePrev).
        EXPECT_EQ(send(m_pPrimary, strChunk, m_usecNow, false), 109);
        // 2: 1000 us later through the same session: 62 units; 3: 250,000 us: 15,625.
        EXPECT_EQ(send(m_pPrimary, strChunk, m_usecNow + 1000, false), 111);
        EXPECT_EQ(send(m_pPrimary, strChunk, m_usecNow + 251000, false), 111);
        // 4: 300 ms later: none. 5: through the backup: none; 6: back on the primary: none.
        EXPECT_EQ(send(m_pPrimary, strChunk, m_usecNow + 551000, false), 109);
        EXPECT_EQ(send(m_pBackup, strChunk, m_usecNow + 552000, false), 109);
        EXPECT_EQ(send(m_pPrimary, strChunk, m_usecNow + 553000, false), 109);
        // 7: a pended ack rides inline; 8: a 1291-byte chunk leaves no room for it: 1300 bytes.
        EXPECT_GT(send(m_pPrimary, strChunk, m_usecNow + 554000, true), 109);
        EXPECT_EQ(m_pPrimary->m_acks.m_nPendedAcks, 0) << "the inline ack left the pended list";
        EXPECT_EQ(send(m_pPrimary, strFull, m_usecNow + 555000, true), 1300);
        EXPECT_EQ(m_pPrimary->m_acks.m_nPendedAcks, 1) << "an ack that did not fit stays pended";
    });
    // The stand-in logs each router's packets in order, not the two routers' in one order: each
    // record is found by its end-to-end number.
    std::vector<std::string> vecLog = WaitForData(8);
    ASSERT_EQ(vecLog.size(), 8u);
    std::vector<std::string> vec(8);
    for (size_t i = 0; i < 8; ++i)
        for (const std::string &s : vecLog)
            if (s.find("\"e2e_seq\": " + std::to_string(uint16(nFirstE2E + int64(i))) + ",") != std::string::npos)
                vec[i] = s;
    char szE2E[8];
    snprintf(szE2E, sizeof(szE2E), "%02x%02x", unsigned(nFirstE2E & 0xFF), unsigned((nFirstE2E >> 8) & 0xFF));
    char szID[16];
    snprintf(szID, sizeof(szID), "%02x%02x%02x%02x", m_unAlice & 0xFF, (m_unAlice >> 8) & 0xFF, (m_unAlice >> 16) & 0xFF,
             m_unAlice >> 24);
    // Lead 0xA0, the end-to-end number, relay number 2 (a session's first), the connection id.
    EXPECT_NE(vec[0].find("\"header\": \"a0" + std::string(szE2E) + "0200" + std::string(szID) + "\""), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"length\": 109, \"lead\": 160"), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"chunk_length\": 100"), std::string::npos) << vec[0];
    EXPECT_EQ(vec[0].find("time_since_prev"), std::string::npos) << vec[0];
    EXPECT_NE(vec[1].find("\"lead\": 162"), std::string::npos) << vec[1];
    EXPECT_NE(vec[1].find("\"time_since_prev\": 62,"), std::string::npos) << vec[1];
    EXPECT_NE(vec[2].find("\"time_since_prev\": 15625,"), std::string::npos) << vec[2];
    for (int i : { 3, 4, 5 })
        EXPECT_EQ(vec[size_t(i)].find("time_since_prev"), std::string::npos) << vec[size_t(i)];
    EXPECT_NE(vec[4].find("\"router\": \"" + std::string(TestIP(12)) + ":27016\""), std::string::npos) << vec[4];
    EXPECT_NE(vec[6].find("\"lead\": 163"), std::string::npos) << vec[6]; // statistics and TimeSincePrev
    EXPECT_NE(vec[6].find("\"ack_relay\": [589839]"), std::string::npos) << vec[6]; // 9 << 16, held 1 ms = 15 units
    EXPECT_NE(vec[7].find("\"length\": 1300, \"lead\": 160"), std::string::npos) << vec[7];
    EXPECT_NE(vec[7].find("\"chunk_length\": 1291"), std::string::npos) << vec[7];
}

TEST_F(RelayStatsTest, WhenOnlyTheLifetimePartFitsTheInstantaneousIsDropped)
{
    std::string strLifetimeOnly;
    Alice([&](CConnectionTransportP2PQRN &t) {
        auto &S = m_pPrimary->m_stats;
        QRNSendPacketContext ctx(m_usecNow, "data", m_pPrimary);
        S.PopulateStatsMessage(k_nSendStats_Instantaneous | k_nSendStats_Lifetime, *ctx.m_msg.mutable_quality_relay(),
                               m_usecNow);
        ComputeStatsFlagsAndSize(ctx);
        const int cbBoth = ctx.m_cbTotalSize;
        QRNSendPacketContext ctxLife(m_usecNow, "data", m_pPrimary);
        S.PopulateStatsMessage(k_nSendStats_Lifetime, *ctxLife.m_msg.mutable_quality_relay(), m_usecNow);
        ComputeStatsFlagsAndSize(ctxLife);
        const int cbLife = ctxLife.m_cbTotalSize;
        ASSERT_LT(cbLife, cbBoth);
        // Room for the lifetime part and one byte more, not for both.
        const int cbChunk = 1300 - k_cbRelayDataHeader - cbLife - 1;
        ASSERT_GE(1300 - k_cbRelayDataHeader - cbChunk, cbLife + 1);
        ASSERT_LT(1300 - k_cbRelayDataHeader - cbChunk, cbBoth + 1);
        const std::string strChunk(size_t(cbChunk), 'x');
        EXPECT_EQ(t.SerializeDataPacket(strChunk.data(), cbChunk, ctx), 1300 - 1);
        EXPECT_TRUE(ctx.m_msg.quality_relay().has_lifetime());
        EXPECT_FALSE(ctx.m_msg.quality_relay().has_instantaneous());
    });
    std::vector<std::string> vec = WaitForData(1);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_NE(vec[0].find("\"lifetime\""), std::string::npos) << vec[0];
    EXPECT_EQ(vec[0].find("\"instantaneous\""), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"lead\": 161"), std::string::npos) << vec[0];
}

// ---------------------------------------------------------------------------------------------
// The ping sample a router asks for
// ---------------------------------------------------------------------------------------------

namespace {

// The cluster as measured: established, with nSamples valid pings of nPing and enough replies.
void Measured(SharedClusterData &c, int nPing, int nSamples, int64 usecNow)
{
    c.m_nAvail = 1;
    c.m_ping.Reset();
    for (int i = 0; i < nSamples; ++i)
        c.m_ping.ReceivedPing(nPing, usecNow + i * 200000);
    c.m_nRepliesThisMeasurement = 50;
    c.m_nPingsSentThisMeasurement = 100;
}

void RouteFromRouter(SharedClusterData &via, const char *pszTo, int nPing, int64 usecNow)
{
    DataCenterRoute r;
    r.m_nPing = nPing;
    r.m_usecFromRouter = usecNow;
    via.m_mapDataCenters.Insert(ID(pszTo), r);
}

} // namespace

TEST_F(RelaySessionsTest, PingSampleReplyOwnPOPFirstEstimatesAndNoEmptyPOPs)
{
    // abc measured at 20 ms with router latencies to def (40) and jkl (30); def with only two
    // samples; ghi and jkl without any.
    {
        KelvoNetworkingGlobalLock lock("test");
        const std::string strDoc = MakeDoc({ { "abc", TestIP(11), 27016, 27016 },
                                             { "def", TestIP(12), 27016, 27016 },
                                             { "ghi", TestIP(13), 27016, 27016 },
                                             { "jkl", TestIP(14), 27016, 27016 } },
                                           8);
        char szErr[k_cchNetworkConfigError] = {};
        ASSERT_EQ(g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr), 1) << szErr;
        NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
        RebuildClusterData();
    }
    const std::string strScript = "{\"revision\":8,\"log\":\"" + m_dir.m_strPath + "/log.jsonl\",\"pops\":{" +
                                  "\"abc\":{\"routers\":[{\"ip\":\"" + std::string(TestIP(11)) + "\",\"port\":27016}]}}}";
    CRouterStandIn standin(m_dir.m_strPath, strScript);
    ASSERT_TRUE(standin.BWaitReady()) << standin.Output();
    uint32 unAlice = 0;
    {
        KelvoNetworkingGlobalLock lock("test");
        const int64 usecNow = GetLocalTimestampUsec();
        SharedClusterData &abc = *FindClusterByPOPID(ID("abc"));
        Measured(abc, 20, 3, usecNow);
        RouteFromRouter(abc, "def", 40, usecNow);
        RouteFromRouter(abc, "jkl", 30, usecNow);
        Measured(*FindClusterByPOPID(ID("def")), 25, 2, usecNow);
        s_bCachedDataCenterRoutesValid = false;
        RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
        ASSERT_NE(pAbc, nullptr);
        WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
            t.CreateSession(*pAbc, "tok");
            unAlice = t.LocalConnectionID();
        });
    }
    // The client's address as the stand-in sees it (from a ping), then the request through abc;
    // the reply comes back as control id 15.
    int64 usecPingSent = 0;
    {
        KelvoNetworkingGlobalLock lock("test");
        usecPingSent = GetLocalTimestampUsec();
        Router(TestIP(11), 27016, "abc")->SendPing(usecPingSent, "test", k_ESpewLevel_Verbose, nullptr, 0);
    }
    const std::string strFrom = standin.WaitForClientAddress(true);
    ASSERT_FALSE(strFrom.empty());
    // The ping's reply taken (it measures abc): only then is abc measured again, or a late reply
    // would overwrite the test's figures.
    ASSERT_TRUE(WaitFor([&] {
        KelvoNetworkingGlobalLock lock("test");
        return Router(TestIP(11), 27016, "abc")->m_usecTimeLastRecv >= usecPingSent;
    }, k_msStandInTimeout, true));
    {
        // The ping's own reply measured abc too: measure it again as the test wants it.
        KelvoNetworkingGlobalLock lock("test");
        Measured(*FindClusterByPOPID(ID("abc")), 20, 3, GetLocalTimestampUsec());
        s_bCachedDataCenterRoutesValid = false;
    }
    ASSERT_EQ(standin.Control("{\"router\":\"" + std::string(TestIP(11)) + ":27016\",\"send\":{\"kind\":\"ping_sample_request\","
                              "\"to\":\"" + strFrom + "\",\"connection_id\":" + std::to_string(unAlice) + "}}"),
              "ok");
    std::string strReply;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string &s : standin.LogLines())
            if (s.find("\"msg_id\": 15,") != std::string::npos)
                strReply = s;
        return !strReply.empty();
    }, k_msStandInTimeout, true));
    SCOPED_TRACE(strReply);
    int nLength = 0;
    ASSERT_EQ(sscanf(strReply.c_str() + strReply.find("\"length\": "), "\"length\": %d", &nLength), 1);
    EXPECT_LE(nLength, 1 + 1292);
    const auto at = [&](const char *psz) { return strReply.find(std::string("\"pop_id\": ") + std::to_string(ID(psz))); };
    ASSERT_NE(at("abc"), std::string::npos);
    EXPECT_LT(at("abc"), strReply.find("\"pop_id\": ", strReply.find("\"pops\"") + 9) + 1) << "the router's own POP first";
    EXPECT_EQ(at("ghi"), std::string::npos) << "a POP without data is absent";
    ASSERT_NE(at("def"), std::string::npos);
    ASSERT_NE(at("jkl"), std::string::npos);
    // abc: its front ping. def (two samples): only its estimate through abc, no front ping.
    const std::string strAbc = strReply.substr(at("abc"), strReply.find('}', at("abc")) - at("abc"));
    EXPECT_NE(strAbc.find("\"default_front_ping_ms\": 20"), std::string::npos) << strAbc;
    const size_t posDef = at("def");
    const std::string strDef = strReply.substr(posDef, strReply.find('}', posDef) - posDef);
    EXPECT_EQ(strDef.find("default_front_ping_ms"), std::string::npos) << strDef;
    EXPECT_NE(strDef.find("\"best_dc_ping_ms\": 60"), std::string::npos) << strDef;
    // jkl: the default route equals the best one, so it is sent once, as the best.
    const size_t posJkl = at("jkl");
    const std::string strJkl = strReply.substr(posJkl, strReply.find('}', posJkl) - posJkl);
    EXPECT_NE(strJkl.find("\"best_dc_ping_ms\": 50"), std::string::npos) << strJkl;
    EXPECT_NE(strJkl.find("\"best_dc_via_relay_pop_id\": " + std::to_string(ID("abc"))), std::string::npos) << strJkl;
    EXPECT_EQ(strJkl.find("default_dc_"), std::string::npos) << strJkl;
    KelvoNetworkingGlobalLock lock("test");
    RemoveAllRelayServers("test_done");
}

// ---------------------------------------------------------------------------------------------
// Router data handed to the transport after decryption
// ---------------------------------------------------------------------------------------------

// The relay link's jitter from router data (the router's TimeSincePrev against the arrival
// spacing) and a packet whose inline statistics do not parse (dropped with its line, its relay
// number not taken).
TEST_F(RelayStatsTest, RouterDataJitterAndInlineStatsThatDoNotParse)
{
    Alice([&](CConnectionTransportP2PQRN &t) {
        // Connectivity counts as confirmed: a valid end-to-end packet would otherwise run the
        // session selection, which drops this fixture's routers (they have no pings) and with
        // them the session the packets come through.
        t.m_bNeedToConfirmEndToEndConnectivity = false;
        auto &S = m_pPrimary->m_stats;
        int64 nRelay = S.m_nMaxRecvPktNum;
        uint16 nE2E = uint16(t.m_connection.m_statsEndToEnd.m_nMaxRecvPktNum);
        auto recv = [&](int64 usecAt, int usecRouterTimeSincePrev, const std::string &strStats) {
            RouterToClientData d;
            d.m_nRelaySeq = uint16(++nRelay);
            d.m_nEndToEndSeq = ++nE2E;
            d.m_usecRouterTimeSincePrev = usecRouterTimeSincePrev;
            d.m_pStats = strStats.empty() ? nullptr : reinterpret_cast<const uint8 *>(strStats.data());
            d.m_cbStats = int(strStats.size());
            RecvPacketContext_t ctx;
            ctx.m_usecNow = usecAt;
            ctx.m_pTransport = &t;
            ctx.m_nPktNum = t.m_connection.m_statsEndToEnd.CheckRecvPktNum(d.m_nEndToEndSeq, 0);
            ctx.m_pPlainText = ctx.m_decrypted;
            ctx.m_cbPlainText = 0;
            const int64 n = S.CheckRecvPktNum(d.m_nRelaySeq, 0);
            ASSERT_EQ(n, nRelay);
            t.RecvDataPacket(*m_pPrimary, d, n, ctx);
        };
        int nTotal = 0;
        for (int n : S.m_nJitterHistogram)
            nTotal += n;
        const int nHist2 = S.m_nJitterHistogram[2];
        recv(m_usecNow, -1, "");
        // 10 ms after the previous one, the router's spacing 7 ms: 3 ms of jitter.
        recv(m_usecNow + 10000, 7008, "");
        EXPECT_EQ(S.m_nJitterHistogram[2], nHist2 + 1);
        // Without the router's TimeSincePrev: no jitter sample.
        recv(m_usecNow + 20000, -1, "");
        int nTotalAfter = 0;
        for (int n : S.m_nJitterHistogram)
            nTotalAfter += n;
        EXPECT_EQ(nTotalAfter, nTotal + 1);
        // Inline statistics that do not parse: the packet goes with its line.
        CCaptured::Get().Clear();
        ResetRateLimitedWarningsForTest();
        const int64 nMaxBefore = S.m_nMaxRecvPktNum;
        recv(m_usecNow + 30000, 1000, std::string("\xff\xff\xff", 3));
        EXPECT_EQ(CCaptured::CountLog("Malformed CMsgKelvoDatagramConnectionStatsP2PRouterToClient from "), 1);
        EXPECT_EQ(CCaptured::CountLog("protobuf failed to parse inline stats message"), 1);
        EXPECT_EQ(S.m_nMaxRecvPktNum, nMaxBefore) << "the dropped packet's relay number is not taken";
        // Inline statistics that parse reach the relay stats code with the header's numbers.
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        msg.set_flags(k_nRelayStatsFlag_AckRequestRelay);
        m_pPrimary->m_acks.m_nPendedAcks = 0;
        recv(m_usecNow + 40000, 1000, msg.SerializeAsString());
        ASSERT_EQ(m_pPrimary->m_acks.m_nPendedAcks, 1);
        EXPECT_EQ(m_pPrimary->m_acks.m_arPendedAcks[0].m_nWireSeq, uint16(nRelay)) << "seq_num_r2c from the header";
    });
}
