// Relay sessions made the way a router's grant makes them: on real routers of a small relay
// network, for the relay transports of a real P2P pair (alice and bob in this process, joined
// through the signal pump until FindingRoute), each with a routing token. Losing the primary or
// the backup, router removal across transports (with the other transport's sessions destroyed
// by a task queued to it), the destructor's assertion, the closing messages the stand-in
// decodes, and the router messages for a session (ConnectionClosed, NoConnection, NoSession).
#include "knl_relaysessions_fixture.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"
#include "kelvodatagram_messages_qrn.pb.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

using namespace knltest;

namespace {

// Holds a lock on a thread of its own from construction until Release (or destruction): the
// test's thread then finds it taken. Plain flags, so the holder takes no lock but this one.
class CLockHeldByAnotherThread
{
public:
    template <class Lock> explicit CLockHeldByAnotherThread(Lock &lock)
    {
        m_thread = std::thread([this, &lock] {
            lock.lock();
            m_bHeld = true;
            while (!m_bRelease)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.unlock();
        });
        while (!m_bHeld)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CLockHeldByAnotherThread() { Release(); }
    void Release()
    {
        m_bRelease = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_bHeld{ false }, m_bRelease{ false };
    std::thread m_thread;
};

TEST_F(RelaySessionsTest, LosingThePrimaryOrTheBackup)
{
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
        RelayServer *pDef = Router(TestIP(12), 27016, "def");
        RelayServer *pAbc2 = Router(TestIP(11), 27017, "abc");
        ASSERT_TRUE(pAbc && pDef && pAbc2);
        ClientRelaySession *p0 = t.CreateSession(*pAbc, "tok-abc");
        ClientRelaySession *p1 = t.CreateSession(*pDef, "tok-def");
        ClientRelaySession *p2 = t.CreateSession(*pAbc2, "tok-abc2");
        EXPECT_EQ(p0->m_stats.m_nNextSendSequenceNumber, 2);
        EXPECT_EQ(p0->m_stats.m_nPeerProtocolVersion, 13u);
        EXPECT_EQ(p0->m_stats.Describe(), std::string("{") + t.ConnectionDescription() + " " + pAbc->Name() + "}");
        EXPECT_EQ(pAbc->m_vecSessions.size(), 1u);
        t.m_vecActiveSessions = { p0, p1 };
        EXPECT_EQ(t.DescribeRelay(*pDef), std::string("backup ") + pDef->Name());
        EXPECT_EQ(t.DescribeRelay(*pAbc2), pAbc2->Name());
        // The backup goes: the primary stays.
        t.DestroySession(p1, "test_backup", 111);
        ASSERT_EQ(t.m_vecActiveSessions.size(), 1u);
        EXPECT_EQ(t.m_vecActiveSessions[0], p0);
        EXPECT_TRUE(pDef->m_vecSessions.empty());
        // An inactive session: nothing active changes.
        t.DestroySession(p2, "test_inactive", 112);
        EXPECT_EQ(t.m_vecActiveSessions.size(), 1u);
        // The primary goes with a backup beside it: the pair empties, the reason stays.
        p1 = t.CreateSession(*pDef, "tok-def");
        t.m_vecActiveSessions = { p0, p1 };
        t.DestroySession(p0, "test_primary", 113);
        EXPECT_TRUE(t.m_vecActiveSessions.empty());
        EXPECT_STREQ(t.m_szLostPrimaryReason, "test_primary");
        EXPECT_EQ(t.m_usecLostPrimary, 113);
        EXPECT_EQ(t.m_vecAllRelaySessions.size(), 1u);
        EXPECT_EQ(t.m_vecAllRelaySessions[0], p1);
    });
    EXPECT_EQ(CCaptured::CountLog("Lost backup #1 "), 1);
    EXPECT_EQ(CCaptured::CountLog("Discarding inactive session "), 1);
    EXPECT_EQ(CCaptured::CountLog("Lost primary session "), 1);
}

TEST_F(RelaySessionsTest, RemovingARouterDestroysEveryTransportsSessionsAndItsMigrationTarget)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    RelayServer *pDef = Router(TestIP(12), 27016, "def");
    ASSERT_TRUE(pAbc && pDef);
    int idxAbc = pAbc->m_idx;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.CreateSession(*pAbc, "a1");
        t.m_vecActiveSessions = { t.CreateSession(*pDef, "a2") };
        t.m_idxServerMigrationTarget = idxAbc;
        t.m_eMigrationState = 2;
    });
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { t.CreateSession(*pAbc, "b1"); });
    RemoveRelayServer(idxAbc, "test_removed", GetLocalTimestampUsec());
    EXPECT_FALSE(g_mapRelayServersByAddr.IsValidIndex(idxAbc));
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        ASSERT_EQ(t.m_vecAllRelaySessions.size(), 1u);
        EXPECT_EQ(t.m_vecAllRelaySessions[0]->m_pServer, pDef);
        EXPECT_EQ(t.m_vecActiveSessions.size(), 1u);
        EXPECT_EQ(t.m_idxServerMigrationTarget, -1);
        EXPECT_EQ(t.m_eMigrationState, 0);
    });
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { EXPECT_TRUE(t.m_vecAllRelaySessions.empty()); });
    EXPECT_EQ(CCaptured::CountAsserts(""), 0);
}

TEST_F(RelaySessionsTest, RemovalInsideOneTransportsLockedThinkQueuesTheOthers)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    int idxAbc = pAbc->m_idx;
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { t.CreateSession(*pAbc, "b1"); });
    // Bob's connection lock is held by another thread for the whole removal: taking it here
    // would block. Alice's think removes the router with her own lock held.
    CKelvoNetworkConnectionBase *pBobConn = nullptr;
    WithP2P(m_hBob, [&](CKelvoNetworkConnectionP2P &c) { pBobConn = &c; });
    ASSERT_NE(pBobConn, nullptr);
    CLockHeldByAnotherThread held(pBobConn->GetLock());
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.CreateSession(*pAbc, "a1");
        t_pRelayTransportInLockedThink = &t;
        RemoveRelayServer(idxAbc, "test_in_think", GetLocalTimestampUsec());
        t_pRelayTransportInLockedThink = nullptr;
        EXPECT_TRUE(t.m_vecAllRelaySessions.empty());
    });
    held.Release();
    // Bob's session was only detached; the queued task destroys it under bob's lock.
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) {
        ASSERT_EQ(t.m_vecAllRelaySessions.size(), 1u);
        EXPECT_EQ(t.m_vecAllRelaySessions[0]->m_pServer, nullptr);
    });
    g_taskQueueWithGlobalLock.RunTasks();
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { EXPECT_TRUE(t.m_vecAllRelaySessions.empty()); });
    EXPECT_EQ(CCaptured::CountLog("Discarding inactive session (removed relay).  test_in_think"), 1);
}

// The same from a signal: its routes are brought up to date with alice's lock held, and the
// selection removes a router whose cluster has no ping (a session on it is a bug).
TEST_F(RelaySessionsTest, RemovalInsideASignalsSelectionQueuesTheOthers)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { t.CreateSession(*pAbc, "b1"); });
    CKelvoNetworkConnectionBase *pBobConn = nullptr;
    WithP2P(m_hBob, [&](CKelvoNetworkConnectionP2P &c) { pBobConn = &c; });
    ASSERT_NE(pBobConn, nullptr);
    CLockHeldByAnotherThread held(pBobConn->GetLock());
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.CreateSession(*pAbc, "a1");
        t.m_pszRoutesDirtyReason = "test";
        CMsgKelvoNetworkingP2PRendezvous rv;
        t.PopulateRendezvousMsg(rv, GetLocalTimestampUsec());
        EXPECT_TRUE(t.m_vecAllRelaySessions.empty());
    });
    held.Release();
    g_taskQueueWithGlobalLock.RunTasks();
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { EXPECT_TRUE(t.m_vecAllRelaySessions.empty()); });
    EXPECT_EQ(CCaptured::CountLog("Discarding inactive session (removed relay).  BUG_no_ping_data"), 1);
    EXPECT_EQ(CCaptured::CountAsserts("false"), 1) << "a session on a router without ping data";
}

TEST_F(RelaySessionsTest, ATransportDestroyedWithSessionsAsserts)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    ASSERT_TRUE(WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
        CBareQRNTransport *p = new CBareQRNTransport(c);
        ClientRelaySession *pSession = p->CreateSession(*pAbc, "x");
        pAbc->m_vecSessions.clear();
        p->DeleteWithoutFreeingResources();
        delete pSession;
    }));
    EXPECT_EQ(CCaptured::CountAsserts("m_vecAllRelaySessions.IsEmpty()"), 1);
}

} // namespace

namespace {
TEST_F(RelaySessionsStandInTest, ClosingSendsOneConnectionClosedPerSessionTheRouterHasNotClosed)
{
    uint32 unLocal = 0;
    {
        KelvoNetworkingGlobalLock lock("test");
        RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
        RelayServer *pDef = Router(TestIP(12), 27016, "def");
        RelayServer *pAbc2 = Router(TestIP(11), 27017, "abc");
        ASSERT_TRUE(pAbc && pDef && pAbc2);
        WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
            t.m_vecActiveSessions = { t.CreateSession(*pAbc, "a") };
            t.CreateSession(*pDef, "d");
            t.CreateSession(*pAbc2, "a2")->m_bRelayReportedClosed = true;
            unLocal = t.LocalConnectionID();
        });
        WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
            c.m_msgQRNRoutingSummary.set_best_score(77);
            c.ConnectionState_ProblemDetectedLocally(5008, "%s", "test closing");
        });
    }
    std::vector<std::string> vec = WaitForMessages(20, 2);
    ASSERT_EQ(vec.size(), 2u);
    // No third one arrives (the router that closed it gets none; 27017 has no listener anyway).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    vec = WaitForMessages(20, 2);
    EXPECT_EQ(vec.size(), 2u);
    for (const std::string &s : vec) {
        SCOPED_TRACE(s);
        EXPECT_NE(s.find("\"from_connection_id\": " + std::to_string(unLocal)), std::string::npos);
        EXPECT_NE(s.find("\"reason_code\": 5008"), std::string::npos);
        // Every one carries the connection's routing summary.
        EXPECT_NE(s.find("\"not_primary_transport\": "), std::string::npos);
        const size_t nSummary = s.find("\"routing_summary\": {");
        ASSERT_NE(nSummary, std::string::npos);
        EXPECT_NE(s.find("\"qrn\": {", nSummary), std::string::npos);
        EXPECT_NE(s.find("\"best_score\": 77", nSummary), std::string::npos);
        if (s.find("\"router\": \"" + std::string(TestIP(11)) + ":27016\"") != std::string::npos) {
            EXPECT_NE(s.find("\"relay_mode\": \"EndToEnd\""), std::string::npos);
            EXPECT_EQ(s.find("not_primary_session"), std::string::npos);
        } else {
            EXPECT_NE(s.find("\"relay_mode\": \"None\""), std::string::npos);
            EXPECT_NE(s.find("\"not_primary_session\": true"), std::string::npos);
        }
    }
}

TEST_F(RelaySessionsStandInTest, RouterReportsEndTheConnection)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    uint32 unAlice = 0, unBob = 0;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { t.CreateSession(*pAbc, "a"); unAlice = t.LocalConnectionID(); });
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { t.CreateSession(*pAbc, "b"); unBob = t.LocalConnectionID(); });
    // ConnectionClosed with mode None: closed by peer with its reason, NoConnection back without
    // end_to_end (the router is trusted: address and connection id are all it takes).
    CMsgKelvoDatagramConnectionClosed closed;
    closed.set_to_connection_id(unAlice);
    closed.set_from_connection_id(4444);
    closed.set_relay_mode(CMsgKelvoDatagramConnectionClosed::None);
    closed.set_reason_code(1234);
    closed.set_debug("peer went");
    Deliver(*pAbc, k_nRelayMsgID_ConnectionClosed, closed);
    WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_ClosedByPeer);
        EXPECT_EQ(c.m_eCloseReason, 1234);
        EXPECT_STREQ(c.m_szCloseDebug, "peer went");
    });
    // NoConnection: closed by peer, 5010.
    CMsgKelvoDatagramNoConnection noconn;
    noconn.set_to_connection_id(unBob);
    Deliver(*pAbc, k_nRelayMsgID_NoConnection, noconn);
    WithP2P(m_hBob, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_ClosedByPeer);
        EXPECT_EQ(c.m_eCloseReason, 5010);
        EXPECT_STREQ(c.m_szCloseDebug, "Received unexpected 'no connection'");
    });
    std::vector<std::string> vec = WaitForMessages(21, 1);
    ASSERT_GE(vec.size(), 1u);
    EXPECT_NE(vec[0].find("\"from_connection_id\": " + std::to_string(unAlice)), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"to_connection_id\": 4444"), std::string::npos) << vec[0];
    EXPECT_EQ(vec[0].find("end_to_end"), std::string::npos) << vec[0];
    // The answer on the session carries its relay statistics and the routing summary.
    EXPECT_NE(vec[0].find("\"quality_relay\": {\"lifetime\""), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"not_primary_session\": true"), std::string::npos) << vec[0];
    const size_t nSummary = vec[0].find("\"routing_summary\": {");
    ASSERT_NE(nSummary, std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"qrn\": {", nSummary), std::string::npos) << vec[0];
}

TEST_F(RelaySessionsTest, NoSessionWithAChallengeFromAnAlternate)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    RelayAltAddress a;
    a.m_adr = Adr(TestIP(21), 27020);
    a.m_strID = "x";
    a.m_nPenalty = 0;
    pAbc->m_vecAltTransports.push_back(a);
    RelayServer *pAlt = pAbc->EnsureAltTransport(0, GetLocalTimestampUsec());
    ASSERT_NE(pAlt, nullptr);
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.CreateSession(*pAlt, "alt");
        CMsgKelvoDatagramNoSessionRelayToClient msg;
        msg.set_connection_id(t.LocalConnectionID());
        msg.set_challenge(0xABCDEF);
        msg.set_server_time(77);
        Deliver(*pAlt, k_nRelayMsgID_NoSession, msg);
        EXPECT_TRUE(t.m_vecAllRelaySessions.empty());
        EXPECT_GT(t.m_usecLastSessionThink, 0);
    });
    EXPECT_EQ(pAlt->m_nChallenge, 0xABCDEFu);
    EXPECT_EQ(pAlt->m_unChallengeServerTime, 77u);
    EXPECT_EQ(CCaptured::CountAsserts("without public address"), 0);
    EXPECT_TRUE(pAlt->m_vecSessions.empty());
}

TEST_F(RelaySessionsTest, TimeoutReasonTableRuleByRule)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    SharedClusterData &abc = *FindClusterByPOPID(ID("abc"));
    SharedClusterData &def = *FindClusterByPOPID(ID("def"));
    const int64 usecNow = GetLocalTimestampUsec() + 100000000;
    const int64 usecStarted = usecNow - 1000000;
    struct Row
    {
        const char *pszName;
        std::function<void(CConnectionTransportP2PQRN &, ClientRelaySession &, CKelvoNetworkConnectionBase &)> fnSet;
        int nReason;
        const char *pszText;
    } rows[] = {
        { "1 remote problem",
          [&](auto &, auto &s, auto &c) { s.m_stats.m_usecTimeLastRecv = usecNow - 100000; c.m_statsEndToEnd.m_usecTimeLastRecv = usecNow - 2000000; },
          4001, "Timeout; remote problem. Rx age server 2.0s relay 0.1s" },
        { "1 remote problem, never received",
          [&](auto &, auto &s, auto &c) { s.m_stats.m_usecTimeLastRecv = usecNow - 300000; c.m_statsEndToEnd.m_usecTimeLastRecv = 0; },
          4001, "Timeout; remote problem. Rx age server (never) relay 0.3s" },
        { "2 cluster forced", [&](auto &, auto &, auto &) { GlobalConfig::QRNClient_ForceRelayCluster.Set("abc"); }, 5003,
          "Timeout. No details since relay cluster forced" },
        { "2 address forced", [&](auto &, auto &, auto &) { GlobalConfig::QRNClient_ForceProxyAddr.Set((std::string(TestIP(11)) + ":27016").c_str()); }, 5003,
          "Timeout. No details since relay IP forced" },
        { "3 no config", [&](auto &, auto &, auto &) { g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_Failed; }, 3004,
          "Don't have network config. Check Internet connection" },
        { "4 lost all relays", [&](auto &, auto &, auto &) { g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_Previously; }, 3002,
          "Lost connection to all relays. Check Internet connection" },
        { "4 never any relay", [&](auto &, auto &, auto &) { g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_Failed; }, 3002,
          "Cannot talk to any relays. Check Internet connection" },
        { "5 an active router answers", [&](auto &, auto &, auto &) { pAbc->m_usecTimeLastRecv = usecNow - 500000; }, 5003,
          "Timeout. Some relay connectivity but primary not perfect.  Cause unknown." },
        { "6 clusters bad", [&](auto &, auto &, auto &) { abc.m_nAvail = -1; def.m_nAvail = -1; }, 3002,
          "Timeout. Check Internet connection. Problems with 2 relays. (0 OK, 0 no disposition)" },
        { "7 unknown",
          [&](auto &, auto &, auto &) {
              abc.m_nAvail = 1;
              abc.m_ping.ReceivedPing(20, usecNow - 600000);
              abc.m_usecTimeLastRecv = usecNow - 500000;
              def.m_nAvail = 0;
          },
          5003, "Timeout.  Unknown cause.  (0 relays bad, 1 OK, 1 no disposition)" },
    };
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        ClientRelaySession *pSession = t.CreateSession(*pAbc, "a");
        t.m_vecActiveSessions = { pSession };
        CKelvoNetworkConnectionBase &c = t.m_connection;
        for (const Row &r : rows) {
            SCOPED_TRACE(r.pszName);
            // A quiet start: nothing heard after the time-out began, configuration and relays fine.
            c.m_statsEndToEnd.m_usecWhenTimeoutStarted = usecStarted;
            c.m_statsEndToEnd.m_nReplyTimeoutsSinceLastRecv = 1;
            pSession->m_stats.m_usecTimeLastRecv = usecStarted - 1;
            pAbc->m_usecTimeLastRecv = usecStarted - 1;
            g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
            g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_OK;
            abc.m_nAvail = def.m_nAvail = 0;
            abc.m_nConsecutivePingTimeouts = def.m_nConsecutivePingTimeouts = 0;
            r.fnSet(t, *pSession, c);
            int nReason = 0;
            char szText[128] = {};
            t.TransportGuessTimeoutReason(nReason, szText, usecNow);
            EXPECT_EQ(nReason, r.nReason);
            EXPECT_STREQ(szText, r.pszText);
            GlobalConfig::QRNClient_ForceRelayCluster.ResetToDefault();
            GlobalConfig::QRNClient_ForceProxyAddr.ResetToDefault();
        }
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
        g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_OK;
    });
}

TEST_F(RelaySessionsTest, DataForASessionReachesDecryptionOrIsRefusedByState)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    uint32 unAlice = 0;
    int64 nSeqBefore = 0;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.m_vecActiveSessions = { t.CreateSession(*pAbc, "a") };
        unAlice = t.LocalConnectionID();
        nSeqBefore = t.m_connection.m_statsEndToEnd.m_nPktsRecvSequenced;
    });
    auto deliverData = [&] {
        std::string s(9, '\0');
        s[0] = 0x40;
        s[1] = 1; // end-to-end sequence 1
        s[3] = 1; // relay sequence 1
        for (int i = 0; i < 4; ++i)
            s[size_t(5 + i)] = char(unAlice >> (8 * i));
        DeliverRaw(*pAbc, s);
    };
    // Nine bytes: an empty chunk, handed to decryption, which refuses it.
    deliverData();
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        EXPECT_EQ(t.m_connection.m_statsEndToEnd.m_nPktsRecvSequenced, nSeqBefore + 1);
        EXPECT_EQ(t.m_nPrimaryPacketsRecv, 1);
        EXPECT_EQ(t.m_vecActiveSessions[0]->m_stats.m_nPktsRecvSequenced, 1) << "the relay sequence is checked after decryption";
    });
    EXPECT_EQ(CCaptured::CountLog("Relay data packet "), 0);
    // A closing connection answers data with ConnectionClosed.
    WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) { c.ConnectionState_ProblemDetectedLocally(5008, "%s", "test"); });
    deliverData();
    EXPECT_EQ(CCaptured::CountLog("Received data packet while in state 5.  Rejecting packet with ConnectionClosed message."), 1);
}

// ---- selection ----

TEST(RelaySelectionTables, HysteresisDowntimeAndOrder)
{
    EXPECT_TRUE(BHysteresisKeepsPrimary(119, 100)) << "10 + 100 + 10 = 120 > 119: the primary stays";
    EXPECT_FALSE(BHysteresisKeepsPrimary(120, 100)) << "120 is considered";
    struct { int s, nPenalty; } down[] = { { 15, 500 }, { 30, 0 }, { 31, 0 }, { 0x7FFFFFFF, 0 }, { 29, 33 }, { 0, 1000 }, { -5, 1000 } };
    for (auto &r : down)
        EXPECT_EQ(DowntimePenalty(r.s), r.nPenalty) << r.s;
    RelayMetrics target, plain, requester, plainLonger;
    target.m_nScore = plain.m_nScore = requester.m_nScore = plainLonger.m_nScore = 100;
    target.m_nMigrationRelation = -1;
    requester.m_nMigrationRelation = 1;
    plain.m_nSecondsUntilOffline = 60;
    std::vector<RelayMetrics> v = { requester, plain, plainLonger, target };
    std::sort(v.begin(), v.end(), BRelayMetricsSortBefore);
    EXPECT_EQ(v[0].m_nMigrationRelation, -1);
    EXPECT_EQ(v[1].m_nSecondsUntilOffline, 0x7FFFFFFF) << "more seconds until downtime first";
    EXPECT_EQ(v[2].m_nSecondsUntilOffline, 60);
    EXPECT_EQ(v[3].m_nMigrationRelation, 1);
}

TEST(RelaySelectionTables, RelayMetricsDescribeGolden)
{
    RelayMetrics m;
    m.m_nFrontPingLocal = 20;
    m.m_nInteriorPing = 30;
    m.m_nFrontPingRemote = 5;
    m.m_nScore = 62;
    m.m_nRank = 0;
    EXPECT_EQ(m.Describe(), "Ping = 55 = 20+30+5 (front+interior+remote).  Rank=1 Score=62");
    m.m_nClusterPenaltyLocal = 1;
    m.m_nRoutePenalty = 2;
    m.m_nClusterPenaltyRemote = 3;
    m.m_nOtherPenalty = 4;
    m.m_nSecondsUntilOffline = 12;
    m.m_usecReceiveGap = 1800000;
    m.m_nMigrationRelation = -1;
    EXPECT_EQ(m.Describe(), "Ping = 55 = 20+30+5 (front+interior+remote).  Rank=1 Score=62  (Penalty: local=1 route=2 "
                            "remote=3 other=4)  Offline in 12s.  Connection gap 1800ms.  Migration target.");
    m.m_nRank = -1;
    m.m_nMigrationRelation = 1;
    EXPECT_NE(m.Describe().find(".  Score=62  (Penalty:"), std::string::npos);
    EXPECT_NE(m.Describe().find("Requested migration."), std::string::npos);
}

class RelaySelectionTest : public RelaySessionsStandInTest
{
protected:
    void SetUp() override
    {
        RelaySessionsStandInTest::SetUp();
        m_usecNow = GetLocalTimestampUsec();
        m_pAbc = Router(TestIP(11), 27016, "abc");
        m_pDef = Router(TestIP(12), 27016, "def");
        ASSERT_TRUE(m_pAbc && m_pDef);
        Measure("abc", 20);
        Measure("def", 40);
        m_pAbc->m_usecTimeLastRecv = m_pDef->m_usecTimeLastRecv = m_usecNow;
    }
    void TearDown() override
    {
        if (m_pBase)
            WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &) { m_pBase->Free(); });
        m_pBase = nullptr;
        RelaySessionsStandInTest::TearDown();
    }
    // f(transport) on a relay transport of the base kind on alice's connection (routes end at
    // the router), with the global lock and the connection's lock held: the session selection
    // alone, without the P2P transport's routes.
    template <typename F> void WithBase(F f)
    {
        ASSERT_TRUE(WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
            if (!m_pBase)
                m_pBase = new CBareQRNTransport(c);
            f(*m_pBase);
        }));
    }
    void Measure(const char *pszCode, int nPing)
    {
        SharedClusterData &c = *FindClusterByPOPID(ID(pszCode));
        c.m_nAvail = 1;
        c.m_ping.Reset();
        for (int i = 0; i < 3; ++i)
            c.m_ping.ReceivedPing(nPing, m_usecNow - 300000 + i * 110000);
    }
    int64 m_usecNow = 0;
    RelayServer *m_pAbc = nullptr;
    RelayServer *m_pDef = nullptr;
    CBareQRNTransport *m_pBase = nullptr;
};

TEST_F(RelaySelectionTest, PrimaryBackupInAnotherClusterAndRouterPenalties)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc2 = Router(TestIP(11), 27017, "abc");
    ASSERT_NE(pAbc2, nullptr);
    pAbc2->m_usecTimeLastRecv = m_usecNow;
    WithBase([&](CConnectionTransportQRNBase &t) {
        ClientRelaySession *pA = t.CreateSession(*m_pAbc, "a");
        ClientRelaySession *pA2 = t.CreateSession(*pAbc2, "a2");
        ClientRelaySession *pD = t.CreateSession(*m_pDef, "d");
        t.SelectActiveSessions(m_usecNow);
        ASSERT_EQ(t.m_vecActiveSessions.size(), 2u);
        EXPECT_TRUE(t.m_vecActiveSessions[0] == pA || t.m_vecActiveSessions[0] == pA2);
        EXPECT_EQ(t.m_vecActiveSessions[1], pD) << "the backup is never in the primary's cluster";
        EXPECT_EQ(pD->m_sessionSelectQualityMetrics.m_nScore, 44);
        EXPECT_EQ(pA->m_sessionSelectQualityMetrics.m_nScore, 22);
        EXPECT_EQ(t.m_idPrimaryPOP, ID("abc"));
        EXPECT_TRUE(t.BHasRequiredSessions());
        // Penalties on one router: 15 s to downtime, silence of 1.8 s with a time-out.
        RelayMetrics m;
        m_pDef->m_nSecondsUntilDowntime = 15;
        ASSERT_TRUE(t.BGetRelayMetrics(*m_pDef, m, m_usecNow));
        EXPECT_EQ(m.m_nOtherPenalty, 500);
        m_pDef->m_nSecondsUntilDowntime = 0x7FFFFFFF;
        m_pDef->m_nReplyTimeoutsSinceLastRecv = 1;
        m_pDef->m_usecTimeLastRecv = m_usecNow - 1800000;
        ASSERT_TRUE(t.BGetRelayMetrics(*m_pDef, m, m_usecNow));
        EXPECT_EQ(m.m_nOtherPenalty, 100);
        EXPECT_EQ(m.m_usecReceiveGap, 1800000);
        m_pDef->m_usecTimeLastRecv = m_usecNow - 1700000;
        ASSERT_TRUE(t.BGetRelayMetrics(*m_pDef, m, m_usecNow));
        EXPECT_EQ(m.m_nOtherPenalty, 0);
        EXPECT_EQ(m.m_usecReceiveGap, 1700000);
        m_pDef->m_nReplyTimeoutsSinceLastRecv = 0;
        m_pDef->m_usecTimeLastRecv = m_usecNow;
    });
}

TEST_F(RelaySelectionTest, ACandidateNotHeardIsPingedNotSwitchedTo)
{
    KelvoNetworkingGlobalLock lock("test");
    WithBase([&](CConnectionTransportQRNBase &t) {
        ClientRelaySession *pA = t.CreateSession(*m_pAbc, "a");
        ClientRelaySession *pD = t.CreateSession(*m_pDef, "d");
        t.m_vecActiveSessions = { pD };
        Measure("abc", 5); // clearly better
        Measure("def", 200);
        m_pAbc->m_usecTimeLastRecv = m_usecNow - 300000;
        m_pDef->m_nReplyTimeoutsSinceLastRecv = 1;
        m_pDef->m_usecTimeLastRecv = m_usecNow - 2000000; // the primary is failing
        m_pAbc->m_usecTimeLastRecv = m_usecNow - 2100000; // and the candidate was heard even earlier
        t.SelectActiveSessions(m_usecNow);
        EXPECT_EQ(t.PrimarySession(), pD) << "no switch to a router not heard";
        EXPECT_NE(m_pAbc->m_usecActivePingTimeout, 0) << "a SwitchConfirm ping went out";
        (void)pA;
    });
    EXPECT_GE(CCaptured::CountLog("but we aren't sure.  Pinging new proposed primary."), 1);
}

TEST_F(RelaySelectionTest, ASwitchAfterMoreThan100PacketsIsReportedToTheNewRouter)
{
    uint32 unAlice = 0;
    {
        KelvoNetworkingGlobalLock lock("test");
        WithBase([&](CConnectionTransportQRNBase &t) {
            unAlice = t.LocalConnectionID();
            t.CreateSession(*m_pAbc, "a");
            ClientRelaySession *pD = t.CreateSession(*m_pDef, "d");
            // def was taken as primary 5 s ago and carried 150 packets.
            t.m_vecActiveSessions = { pD };
            t.m_adrPrimary = m_pDef->m_adr;
            t.m_idPrimaryPOP = ID("def");
            t.m_usecPrimarySelected = m_usecNow - 5000000;
            t.m_nPrimaryPacketsRecv = 150;
            RelayMetrics then;
            ASSERT_TRUE(t.BGetRelayMetrics(*m_pDef, then, m_usecNow));
            then.m_nScore = 44;
            t.m_vecSelectionSnapshot = { { m_pDef->m_adr, then } };
            Measure("def", 300); // now far worse, and abc heard just now
            m_pDef->m_nReplyTimeoutsSinceLastRecv = 1;
            m_pDef->m_usecTimeLastRecv = m_usecNow - 800000;
            m_pAbc->m_usecTimeLastRecv = m_usecNow;
            t.SelectActiveSessions(m_usecNow);
            ASSERT_NE(t.PrimarySession(), pD);
            EXPECT_EQ(t.PrimarySession()->m_pServer, m_pAbc);
            EXPECT_EQ(t.m_nPrimaryPacketsRecv, 0);
        });
    }
    std::vector<std::string> vec = WaitForMessages(16, 1);
    ASSERT_EQ(vec.size(), 1u);
    const std::string &s = vec[0];
    EXPECT_NE(s.find("\"router\": \"" + std::string(TestIP(11)) + ":27016\""), std::string::npos) << s;
    EXPECT_NE(s.find("\"connection_id\": " + std::to_string(unAlice)), std::string::npos) << s;
    EXPECT_NE(s.find("\"from_active_time\": 5"), std::string::npos) << s;
    EXPECT_NE(s.find("\"from_active_packets_recv\": 150"), std::string::npos) << s;
    EXPECT_NE(s.find("\"gap_ms\": 800"), std::string::npos) << s;
    EXPECT_NE(s.find("\"from_port\": 27016"), std::string::npos) << s;
    EXPECT_NE(s.find("\"from_quality_then\": {\"score\": 44"), std::string::npos) << s;
    EXPECT_NE(s.find("\"to_quality_now\": {\"score\": 22, \"front_ping\": 20, \"back_ping\": 0}"), std::string::npos) << s;
}

TEST_F(RelaySelectionTest, ASwitchFromAnIPv6PrimaryReportsFromIPZero)
{
    {
        KelvoNetworkingGlobalLock lock("test");
        WithBase([&](CConnectionTransportQRNBase &t) {
            t.CreateSession(*m_pAbc, "a");
            uint8 ip6[16] = { 0x20, 0x01, 0x0d, 0xb8 };
            t.m_adrPrimary.SetIPv6(ip6);
            t.m_adrPrimary.SetPort(27016);
            t.m_idPrimaryPOP = ID("def");
            t.m_usecPrimarySelected = m_usecNow - 2000000;
            t.m_nPrimaryPacketsRecv = 101;
            t.SelectActiveSessions(m_usecNow);
            EXPECT_EQ(t.PrimarySession()->m_pServer, m_pAbc);
        });
    }
    std::vector<std::string> vec = WaitForMessages(16, 1);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_NE(vec[0].find("\"from_ip\": 0"), std::string::npos) << vec[0];
    EXPECT_EQ(CCaptured::CountLog("Didn't find quality metrics for old primary?"), 1);
}

TEST_F(RelaySelectionTest, MigrationRequestsRefusedOrStarted)
{
    KelvoNetworkingGlobalLock lock("test");
    struct Row
    {
        const char *pszName;
        CIPAndPort adr;
        std::function<void()> fnSet;
        const char *pszLine;
        int nState;
    } rows[] = {
        { "unknown address", Adr("127.77.99.1", 27016), [] {}, "We don't recognize that target address in the network config.", 0 },
        { "foreign POP", Adr(TestIP(12), 27016), [] {}, "Target address appears to be in a different relay cluster?  (def)", 0 },
        { "failed", Adr(TestIP(11), 27017),
          [&] { FindClusterByPOPID(ID("abc"))->AddFailedAddress(Adr(TestIP(11), 27017), m_usecNow - 2000000); },
          "We had problems communicating with that relay 2.0s ago.", 0 },
        { "shutting down", Adr(TestIP(11), 27017),
          [&] {
              FindClusterByPOPID(ID("abc"))->RemoveFailedAddress(Adr(TestIP(11), 27017));
              g_vecDowntimeWarnings.push_back({ Adr(TestIP(11), 27017), m_usecNow - 1, m_usecNow - 2 });
          },
          "We already know that relay is shutting down very soon.", 0 },
        { "accepted", Adr(TestIP(11), 27017), [] { g_vecDowntimeWarnings.clear(); }, "Started migration to abc#2", 2 },
    };
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.m_vecActiveSessions = { t.CreateSession(*m_pAbc, "a") };
        for (const Row &r : rows) {
            SCOPED_TRACE(r.pszName);
            r.fnSet();
            m_pAbc->m_adrMigrationRequest = r.adr;
            t.m_eMigrationState = 1;
            t.m_idxServerMigrationTarget = -1;
            t.StartMigration(m_usecNow);
            EXPECT_EQ(CCaptured::CountLog(r.pszLine), 1);
            EXPECT_EQ(t.m_eMigrationState, r.nState);
        }
        ASSERT_GE(t.m_idxServerMigrationTarget, 0);
        EXPECT_EQ(g_mapRelayServersByAddr[t.m_idxServerMigrationTarget]->m_adr.GetPort(), 27017);
        // Removing the target router clears the migration.
        RemoveRelayServer(t.m_idxServerMigrationTarget, "test", m_usecNow);
        EXPECT_EQ(t.m_idxServerMigrationTarget, -1);
        EXPECT_EQ(t.m_eMigrationState, 0);
    });
}

// ---- session requests ----

class SessionRequestTest : public RelaySelectionTest
{
protected:
    void SetUp() override
    {
        RelaySelectionTest::SetUp();
        GlobalConfig::LogLevel_QRNRelayPings.Set(k_ESpewLevel_Verbose);
        for (RelayServer *r : { m_pAbc, m_pDef })
            Fresh(*r, m_usecNow - 1000000);
    }
    void TearDown() override
    {
        GlobalConfig::LogLevel_QRNRelayPings.ResetToDefault();
        RelaySelectionTest::TearDown();
    }
    static void Fresh(RelayServer &r, int64 usecChallenge)
    {
        r.m_nChallenge = 0x1234;
        r.m_unChallengeServerTime = 99;
        r.m_usecChallengeReceived = usecChallenge;
        r.m_usecActivePingTimeout = 0;
        r.m_usecSessionRequestTimeout = 0;
        r.m_nReplyTimeoutsSinceLastRecv = 0;
    }
    std::vector<RouteMetrics> Candidates(int64 usecNow)
    {
        std::vector<RouteMetrics> v(2);
        EXPECT_TRUE(v[0].InitFromCluster(*FindClusterByPOPID(ID("abc")), usecNow));
        EXPECT_TRUE(v[1].InitFromCluster(*FindClusterByPOPID(ID("def")), usecNow));
        return v;
    }
};

TEST_F(SessionRequestTest, ChallengeAgeDecidesRequestOrPing)
{
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        // Exactly 10 s old: still used.
        Fresh(*m_pAbc, m_usecNow - 10000000);
        std::vector<RouteMetrics> v = Candidates(m_usecNow);
        t.PrepareSessionRequestsForRoutes(v, 1, m_usecNow);
        EXPECT_EQ(t.m_nSessionRequestsSent, 1);
        EXPECT_EQ(m_pAbc->m_usecSessionRequestTimeout, m_usecNow + 750000);
        // 1 us older: cleared, and a ping asks for a new one.
        Fresh(*m_pAbc, m_usecNow - 10000001);
        t.PrepareSessionRequestsForRoutes(v, 1, m_usecNow);
        EXPECT_EQ(t.m_nSessionRequestsSent, 1);
        EXPECT_EQ(m_pAbc->m_nChallenge, 0u);
        EXPECT_NE(m_pAbc->m_usecActivePingTimeout, 0);
    });
    EXPECT_EQ(CCaptured::CountLog("(PrepareSessionRequest Rank=1 "), 1);
}

TEST_F(SessionRequestTest, ConsecutiveTimeoutsDecideWhetherTheCandidateCounts)
{
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        // One time-out: a confirmation ping, and abc still counts: def is not worked on.
        m_pAbc->m_nReplyTimeoutsSinceLastRecv = 1;
        std::vector<RouteMetrics> v = Candidates(m_usecNow);
        t.PrepareSessionRequestsForRoutes(v, 1, m_usecNow);
        EXPECT_EQ(t.m_nSessionRequestsSent, 0);
        EXPECT_EQ(m_pDef->m_usecSessionRequestTimeout, 0);
        // Two: abc does not count, so def gets its request.
        Fresh(*m_pAbc, m_usecNow - 1000000);
        m_pAbc->m_nReplyTimeoutsSinceLastRecv = 2;
        t.PrepareSessionRequestsForRoutes(v, 1, m_usecNow);
        EXPECT_EQ(t.m_nSessionRequestsSent, 1);
        EXPECT_NE(m_pDef->m_usecSessionRequestTimeout, 0);
    });
    EXPECT_EQ(CCaptured::CountLog("(PrepareSessionRequest_ConfirmOK Rank=1 "), 2);
}

TEST_F(SessionRequestTest, OneRequestPerRouterThenNoneFor750ms)
{
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        std::vector<RouteMetrics> v = Candidates(m_usecNow);
        t.PrepareSessionRequestsForRoutes(v, 2, m_usecNow);
        EXPECT_EQ(t.m_nSessionRequestsSent, 1) << "the flag stops a second request in the same pass";
        EXPECT_EQ(m_pAbc->m_usecSessionRequestTimeout, m_usecNow + 750000);
        for (int64 usec = 1000; usec < 750000; usec += 50000)
            t.PrepareSessionRequestsForRoutes(v, 2, m_usecNow + usec);
        EXPECT_EQ(t.m_nSessionRequestsSent, 1) << "none while the request is under way";
        // abc grants the session: it covers its candidate and def gets its one request.
        t.CreateSession(*m_pAbc, "a");
        m_pAbc->m_usecSessionRequestTimeout = 0;
        t.PrepareSessionRequestsForRoutes(v, 2, m_usecNow + 800000);
        EXPECT_EQ(t.m_nSessionRequestsSent, 2);
        EXPECT_EQ(m_pDef->m_usecSessionRequestTimeout, m_usecNow + 800000 + 750000);
        t.PrepareSessionRequestsForRoutes(v, 2, m_usecNow + 900000);
        EXPECT_EQ(t.m_nSessionRequestsSent, 2);
    });
}

// ---- routes with the peer ----

TEST(RelayRoutesText, TokensRoutesAndTheDifferenceRule)
{
    EXPECT_EQ(DescribeRoutingToken("abc"), "@ca25");
    EXPECT_EQ(DescribeRoutingToken(""), "@(none)");
    CMsgKelvoDatagramP2PRoutes msg;
    auto *c = msg.add_relay_clusters();
    c->set_pop_id(ID("abc"));
    c->set_ping_ms(20);
    c->set_score_penalty(5);
    c->set_session_relay_routing_token("abc");
    auto *r = msg.add_routes();
    r->set_my_pop_id(ID("abc"));
    r->set_your_pop_id(ID("xyz"));
    r->set_legacy_score(123);
    EXPECT_EQ(DescribeRoutesMsg(msg), "clusters:{ abc:20+5@ca25 } routes:{ abc-xyz:123 }");
    // min/15 + 5 - 1 apart: the same; min/15 + 5: different.
    EXPECT_FALSE(BRouteValuesDiffer(150, 150 + 150 / 15 + 5 - 1));
    EXPECT_TRUE(BRouteValuesDiffer(150, 150 + 150 / 15 + 5));
    EXPECT_TRUE(BRouteValuesDiffer(150 + 150 / 15 + 5, 150));
    EXPECT_FALSE(BRouteValuesDiffer(0, 4));
    EXPECT_TRUE(BRouteValuesDiffer(0, 5));
    EXPECT_EQ(ClampPeerRouteValue(0xFFFFFFFFu), 9999);
    EXPECT_EQ(ClampPeerRouteValue(0x80000000u), 9999);
    EXPECT_EQ(ClampPeerRouteValue(9999), 9999);
    EXPECT_EQ(ClampPeerRouteValue(42), 42);
}

TEST_F(RelaySessionsTest, PeerRoutesRevisionsClampAndAcknowledgement)
{
    // Above the revisions the two ends exchanged while connecting.
    CMsgKelvoDatagramP2PRoutes msg;
    msg.set_revision(100);
    for (const char *psz : { "abc", "def" }) {
        auto *c = msg.add_relay_clusters();
        c->set_pop_id(ID(psz));
        c->set_ping_ms(0xFFFFFFF0u);
        c->set_score_penalty(0x80000001u);
    }
    auto *r = msg.add_routes();
    r->set_my_pop_id(ID("abc"));
    r->set_your_pop_id(ID("def"));
    r->set_legacy_score(0xFFFFFFFFu);
    r->set_interior_score(0x7FFFFFFFu);
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) {
        t.RecvPeerRoutes(msg.SerializeAsString());
        EXPECT_EQ(t.m_msgPeerRoutes.revision(), 100u);
        EXPECT_TRUE(t.m_bNeedToAckPeerRoutes);
        EXPECT_STREQ(t.m_pszRoutesDirtyReason, "RecvPeerRoutes");
        for (const auto &c : t.m_msgPeerRoutes.relay_clusters()) {
            EXPECT_EQ(c.ping_ms(), 9999u);
            EXPECT_EQ(c.score_penalty(), 9999u);
        }
        EXPECT_EQ(t.m_msgPeerRoutes.routes(0).legacy_score(), 9999u);
        EXPECT_EQ(t.m_msgPeerRoutes.routes(0).interior_score(), 9999u);
        // An older or equal revision changes nothing; an unreadable blob asserts, and the old
        // revision is still acknowledged.
        t.m_pszRoutesDirtyReason = nullptr;
        t.RecvPeerRoutes(msg.SerializeAsString());
        EXPECT_EQ(t.m_pszRoutesDirtyReason, nullptr);
        CMsgKelvoNetworkingP2PRendezvous rv;
        t.PopulateRendezvousMsg(rv, 0);
        EXPECT_FALSE(t.m_bNeedToAckPeerRoutes);
        t.RecvPeerRoutes(std::string("\xff\xff\xff", 3));
        EXPECT_TRUE(t.m_bNeedToAckPeerRoutes);
        rv.Clear();
        t.PopulateRendezvousMsg(rv, 0);
        EXPECT_EQ(rv.ack_peer_routes_revision(), 100u);
        // Acknowledgements of our revisions.
        t.m_msgCurrentRoutes.set_revision(3);
        t.m_usecWhenSendRoutes = 0; // a new revision is due at once
        t.RecvRoutesAck(4);
        EXPECT_EQ(t.m_nPeerAckedRoutesRevision, 0u);
        EXPECT_TRUE(t.BNeedToSendRoutes(0));
        t.RecvRoutesAck(2);
        t.m_usecWhenSendRoutes = 5;
        EXPECT_FALSE(t.BNeedToSendRoutes(4));
        EXPECT_TRUE(t.BNeedToSendRoutes(5));
        t.RecvRoutesAck(3);
        EXPECT_EQ(t.m_usecWhenSendRoutes, 0);
        EXPECT_FALSE(t.BNeedToSendRoutes(INT64_MAX)) << "an equal ack stops resending";
        t.m_msgCurrentRoutes.Clear();
    });
    EXPECT_EQ(CCaptured::CountLog("Received P2P routes, revision 100.  Contains 2 clusters and 1 routes"), 1);
    EXPECT_EQ(CCaptured::CountAsserts("Protobuf failed to parse CMsgKelvoDatagramP2PRoutes routes"), 1);
    EXPECT_EQ(CCaptured::CountLog("Peer acked our routes for revision 4, but our latest revision is 3!"), 1);
}

TEST_F(RelaySessionsTest, BadRouteReportsAndForwardTargets)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        ClientRelaySession *pSession = t.CreateSession(*pAbc, "a");
        CMsgKelvoDatagramP2PRoutes peer;
        peer.set_revision(100);
        auto *c = peer.add_relay_clusters();
        c->set_pop_id(ID("def"));
        c->set_ping_ms(30);
        c->set_session_relay_routing_token("tokD");
        t.RecvPeerRoutes(peer.SerializeAsString());
        t.m_pszRoutesDirtyReason = nullptr;
        CMsgKelvoDatagramP2PBadRouteRouterToClient bad;
        bad.set_connection_id(t.LocalConnectionID());
        bad.set_failed_relay_routing_token("zzz");
        Deliver(*pAbc, k_nRelayMsgID_P2PBadRoute, bad);
        EXPECT_EQ(t.m_pszRoutesDirtyReason, nullptr) << "an unknown token changes nothing";
        EXPECT_TRUE(t.m_msgPeerRoutes.relay_clusters(0).has_session_relay_routing_token());
        bad.set_failed_relay_routing_token("tokD");
        Deliver(*pAbc, k_nRelayMsgID_P2PBadRoute, bad);
        EXPECT_STREQ(t.m_pszRoutesDirtyReason, "RecvP2PBadRoute");
        EXPECT_FALSE(t.m_msgPeerRoutes.relay_clusters(0).has_session_relay_routing_token());
        // Forward targets: a new token counts a revision that needs a new acknowledgement.
        EXPECT_FALSE(t.BSessionHasForwardTarget(pSession));
        pSession->m_sP2PBestRouteRemoteToken = "peerA";
        pSession->m_nP2PBestRouteRemotePopID = int32(ID("def"));
        EXPECT_TRUE(t.BSessionHasForwardTarget(pSession));
        EXPECT_EQ(pSession->m_nP2PCurrentForwardTargetRevision, 1u);
        pSession->m_bP2PCurrentForwardTargetAcked = true;
        EXPECT_TRUE(t.BSessionHasForwardTarget(pSession));
        EXPECT_EQ(pSession->m_nP2PCurrentForwardTargetRevision, 1u);
        EXPECT_TRUE(pSession->m_bP2PCurrentForwardTargetAcked);
        pSession->m_sP2PBestRouteRemoteToken = "peerB";
        EXPECT_TRUE(t.BSessionHasForwardTarget(pSession));
        EXPECT_EQ(pSession->m_nP2PCurrentForwardTargetRevision, 2u);
        EXPECT_FALSE(pSession->m_bP2PCurrentForwardTargetAcked);
    });
    EXPECT_EQ(CCaptured::CountLog("Ignored, since we aren't using the bad remote session token."), 1);
    EXPECT_EQ(CCaptured::CountLog("regarding peer's session on cluster def.  Clearing session"), 1);
}

// ---- route metrics of the relay P2P transport ----

TEST(RelayRouteMetricsTables, PingSplitAndCombinedScores)
{
    struct Row
    {
        int nE, nL, nI, nR, nIWant, nRWant;
        bool bOK;
    } rows[] = {
        { 200, 30, 100, 70, 100, 70, true }, { 200, 40, 100, 70, 94, 66, true }, { 20, 30, 100, 70, 0, 0, false },
        { -1, 30, 100, 70, 100, 70, true },  { 200, 30, 0, 0, 0, 0, true },
    };
    for (const Row &r : rows) {
        int nI = -9, nR = -9;
        EXPECT_EQ(SplitEndToEndPing(r.nE, r.nL, r.nI, r.nR, nI, nR), r.bOK) << r.nE << " " << r.nL;
        EXPECT_EQ(nI, r.nIWant) << r.nE << " " << r.nL;
        EXPECT_EQ(nR, r.nRWant) << r.nE << " " << r.nL;
    }
    EXPECT_EQ(CombinedRouteScore(100, 200), 150);
    EXPECT_EQ(CombinedRouteScore(100, 0x7FFFFFFF), 100);
    EXPECT_EQ(CombinedRouteScore(0x7FFFFFFF, 5), 0x7FFFFFFF);
    EXPECT_GT(CombinedRouteScore(100, 0x0FFFFFFF), CombinedRouteScore(5000, 5000)) << "an unscored route ranks behind";
}

TEST_F(RelaySelectionTest, UnforcedClusterGetsThePenaltyWhileAnotherIsForced)
{
    KelvoNetworkingGlobalLock lock("test");
    SharedClusterData &abc = *FindClusterByPOPID(ID("abc"));
    RouteMetrics m;
    ASSERT_TRUE(m.InitFromCluster(abc, m_usecNow));
    EXPECT_EQ(m.m_nClusterPenaltyLocal, 0);
    abc.m_nForced = -1;
    ASSERT_TRUE(m.InitFromCluster(abc, m_usecNow));
    EXPECT_EQ(m.m_nClusterPenaltyLocal, 1000);
    abc.m_nForced = 0;
}

TEST_F(RelaySelectionTest, TransportRouteMetricsAndRoutingSummary)
{
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.P2PTransportUpdateRouteMetrics(m_usecNow);
        EXPECT_EQ(t.m_routeMetrics.m_nScoreCurrent, 0x0FFFFFFF) << "no active session";
        ClientRelaySession *pA = t.CreateSession(*m_pAbc, "a");
        t.m_vecActiveSessions = { pA };
        RelayMetrics &q = pA->m_sessionSelectQualityMetrics;
        q = RelayMetrics();
        q.m_nFrontPingLocal = q.m_nFrontPingLocalMin = 30;
        q.m_nFrontPingLocalMax = 35;
        q.m_nInteriorPing = 100;
        q.m_nFrontPingRemote = 70;
        q.m_nClusterPenaltyLocal = 3;
        q.m_nScore = 0;
        q.m_nRecentPingBuckets = 5;
        pA->m_nP2PBestRouteRemotePopID = int32(ID("def"));
        t.m_pingEndToEnd.Reset();
        for (int i = 0; i < 3; ++i)
            t.m_pingEndToEnd.ReceivedPing(200, m_usecNow - 300000 + i * 110000);
        t.m_bNeedToConfirmEndToEndConnectivity = false;
        const int64 usecCreated = t.m_connection.m_usecWhenCreated;
        t.P2PTransportUpdateRouteMetrics(usecCreated + 2499999);
        // G = 30 + 70 = 100: 100 + 10 + 100.
        EXPECT_EQ(t.m_routeMetrics.m_nScoreCurrent, 210);
        EXPECT_EQ(t.m_routeMetrics.m_nTotalPenalty, 13);
        const auto &sum = t.Connection().m_msgQRNRoutingSummary;
        EXPECT_EQ(sum.initial_ping(), 200u);
        EXPECT_EQ(sum.initial_ping_front_local(), 30u);
        EXPECT_EQ(sum.initial_ping_front_remote(), 70u);
        EXPECT_EQ(sum.initial_score(), 223u);
        EXPECT_EQ(sum.initial_pop_local(), ID("abc"));
        EXPECT_EQ(sum.initial_pop_remote(), ID("def"));
        EXPECT_EQ(sum.best_score(), 223u);
        EXPECT_EQ(sum.best_time(), 2u) << "2.499999 s rounds down";
        // A better score later: the best fields move, rounding the age half up.
        q.m_nClusterPenaltyLocal = 0;
        t.P2PTransportUpdateRouteMetrics(usecCreated + 3500000);
        EXPECT_EQ(sum.best_score(), 220u);
        EXPECT_EQ(sum.best_time(), 4u) << "3.5 s rounds up";
    });
}

TEST_F(RelaySelectionTest, DowntimeReachedOnThePrimaryOrBackupIsLoggedAndSwitchedFrom)
{
    KelvoNetworkingGlobalLock lock("test");
    WithBase([&](CConnectionTransportQRNBase &t) {
        ClientRelaySession *pA = t.CreateSession(*m_pAbc, "a");
        ClientRelaySession *pD = t.CreateSession(*m_pDef, "d");
        t.SelectActiveSessions(m_usecNow);
        ASSERT_EQ(t.PrimarySession(), pA);
        m_pAbc->m_nSecondsUntilDowntime = 15;
        m_pAbc->m_bDowntimeReached = true;
        t.OnDowntimeWarning(m_pAbc);
        t.OnDowntimeWarning(m_pDef);
        // The next selection leaves the router that is going: its 500 penalty puts def first, and
        // def is heard, so the switch is at once.
        t.SelectActiveSessions(m_usecNow);
        EXPECT_EQ(t.PrimarySession(), pD);
    });
    EXPECT_EQ(CCaptured::CountLog("going offline in 15 seconds; seeking replacement"), 1);
    EXPECT_EQ(CCaptured::CountLog("Backup router "), 1);
    EXPECT_EQ(CCaptured::CountLog("Switched to backup #1 "), 1);
}

// ---- route selection between the two ends ----

// Five POPs: abc, def, ghi and jkl measured here (20, 30, 40, 50 ms), mno only on the peer's side;
// each measured cluster reports its latency to mno (100, 80, 70, 5000 ms). The estimates then
// reach mno best through def (113), ghi (114) and abc (122); jkl (5055) is not among the three.
class RouteSelectionTest : public RelaySessionsTest
{
protected:
    struct PeerCluster
    {
        const char *pszCode;
        uint32 nPing, nPenalty;
        std::string strToken;
    };
    struct PeerRoute
    {
        const char *pszMine, *pszYours;
        int64 nLegacy, nInterior; // -1: absent
    };
    void SetUp() override
    {
        RelaySessionsTest::SetUp();
        InternalSetDebugOutputFunction(k_ESpewLevel_Debug, CCaptured::Log); // the lines of level 7 too
        KelvoNetworkingGlobalLock lock("test");
        m_usecNow = GetLocalTimestampUsec();
        const std::string strDoc = MakeDoc({ { "abc", TestIP(11), 27016, 27017 }, { "def", TestIP(12), 27016, 27016 },
                                             { "ghi", TestIP(13), 27016, 27016 }, { "jkl", TestIP(14), 27016, 27016 },
                                             { "mno", TestIP(15), 27016, 27016 } },
                                           8);
        char szErr[k_cchNetworkConfigError] = {};
        ASSERT_EQ(g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr), 1) << szErr;
        {
            NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
            RebuildClusterData();
        }
        const std::pair<const char *, int> pings[] = { { "abc", 20 }, { "def", 30 }, { "ghi", 40 }, { "jkl", 50 } };
        for (const auto &p : pings) {
            SharedClusterData &c = *FindClusterByPOPID(ID(p.first));
            c.m_nAvail = 1;
            c.m_ping.Reset();
            for (int i = 0; i < 3; ++i)
                c.m_ping.ReceivedPing(p.second, m_usecNow - 300000 + i * 110000);
        }
        for (const auto &l : { std::make_pair("abc", 100), std::make_pair("def", 80), std::make_pair("ghi", 70),
                               std::make_pair("jkl", 5000) })
            Latency(l.first, "mno", l.second);
        s_bCachedDataCenterRoutesValid = false;
    }
    void TearDown() override
    {
        {
            KelvoNetworkingGlobalLock lock("test");
            g_vecForcedClusters.clear();
            for (SharedClusterData *p : g_vecSharedClusterDataInConfigOrder)
                p->m_nForced = 0;
        }
        InternalSetDebugOutputFunction(k_ESpewLevel_Verbose, CCaptured::Log);
        RelaySessionsTest::TearDown();
    }
    // The cluster's latency to the other POP as a router reported it.
    void Latency(const char *pszFrom, const char *pszTo, int nPing)
    {
        DataCenterRoute r;
        r.m_nPing = nPing;
        r.m_usecFromRouter = m_usecNow;
        FindClusterByPOPID(ID(pszFrom))->m_mapDataCenters.Insert(ID(pszTo), r);
        s_bCachedDataCenterRoutesValid = false;
    }
    // Only the cluster is forced; the others carry the unforced penalty.
    static void Force(const char *pszCode)
    {
        const int idx = g_KelvoDatagramNetwork.GetPOPIndex(ID(pszCode));
        g_vecForcedClusters.assign(1, idx);
        for (SharedClusterData *p : g_vecSharedClusterDataInConfigOrder)
            p->m_nForced = p->m_idxInConfig == idx ? 1 : -1;
        s_bCachedDataCenterRoutesValid = false;
    }
    static std::string PeerBlob(CConnectionTransportP2PQRN &t, const std::vector<PeerCluster> &clusters,
                                const std::vector<PeerRoute> &routes)
    {
        CMsgKelvoDatagramP2PRoutes msg;
        msg.set_revision(t.m_msgPeerRoutes.revision() + 1);
        for (const PeerCluster &c : clusters) {
            auto *p = msg.add_relay_clusters();
            p->set_pop_id(ID(c.pszCode));
            p->set_ping_ms(c.nPing);
            if (c.nPenalty)
                p->set_score_penalty(c.nPenalty);
            if (!c.strToken.empty())
                p->set_session_relay_routing_token(c.strToken);
        }
        for (const PeerRoute &r : routes) {
            auto *p = msg.add_routes();
            p->set_my_pop_id(ID(r.pszMine));
            p->set_your_pop_id(ID(r.pszYours));
            if (r.nLegacy >= 0)
                p->set_legacy_score(uint32(r.nLegacy));
            if (r.nInterior >= 0)
                p->set_interior_score(uint32(r.nInterior));
        }
        return msg.SerializeAsString();
    }
    // The peer's routes taken in and the routes recalculated.
    static void Apply(CConnectionTransportP2PQRN &t, const std::vector<PeerCluster> &clusters, const std::vector<PeerRoute> &routes)
    {
        t.RecvPeerRoutes(PeerBlob(t, clusters, routes));
        t.RecalculateRoutes();
    }
    // "abc-mno def-mno": the selector's routes in order.
    static std::string Routes(const RouteSelector &sel)
    {
        std::string s;
        for (const RouteSelector::Route &r : sel.m_vecRoutes)
            s += (s.empty() ? "" : " ") + POPCode(sel.m_vecClusters[size_t(r.m_idxClusterLocal)].m_pData->POPID()) + "-" +
                 POPCode(sel.m_vecClusters[size_t(r.m_idxClusterRemote)].m_pData->POPID());
        return s;
    }
    static const RouteSelector::Route &RouteOf(const RouteSelector &sel, const char *pszLocal, const char *pszRemote)
    {
        const int k = sel.FindRoute(g_KelvoDatagramNetwork.GetPOPIndex(ID(pszLocal)), g_KelvoDatagramNetwork.GetPOPIndex(ID(pszRemote)));
        EXPECT_GE(k, 0) << pszLocal << "-" << pszRemote;
        static const RouteSelector::Route s_none;
        return k >= 0 ? sel.m_vecRoutes[size_t(k)] : s_none;
    }
    static std::string RoutesOfMsg(const CMsgKelvoDatagramP2PRoutes &msg)
    {
        std::string s;
        for (const auto &r : msg.routes())
            s += (s.empty() ? "" : " ") + POPCode(r.my_pop_id()) + "-" + POPCode(r.your_pop_id());
        return s;
    }
    int64 m_usecNow = 0;
};

TEST_F(RouteSelectionTest, CandidateRoutesFromThePeersClustersTokensAndForcedClusters)
{
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        const RouteSelector &sel = t.m_routeSelector;
        // No clusters: no routes, both lists empty, and nothing is asked of any router.
        Apply(t, {}, {});
        EXPECT_EQ(Routes(sel), "");
        EXPECT_TRUE(sel.m_vecCandidatesAnyRoute.empty());
        EXPECT_TRUE(sel.m_vecCandidatesPeerSession.empty());
        t.PrepareSessionRequests(m_usecNow);
        EXPECT_EQ(t.m_nSessionRequestsSent, 0);
        EXPECT_EQ(g_mapRelayServersByAddr.Count(), 0) << "no router was pinged or asked";
        // A peer session on mno: mno's three best via clusters first, then every other usable
        // local cluster (mno has no ping here).
        Apply(t, { { "mno", 10, 0, "tokM" } }, {});
        EXPECT_EQ(Routes(sel), "def-mno ghi-mno abc-mno jkl-mno");
        EXPECT_EQ(sel.m_vecCandidatesPeerSession.size(), 4u);
        // 30 + 3 + 100 (front ping abc 20 + mno 10, a tenth of it, the interior ping).
        EXPECT_EQ(RouteOf(sel, "abc", "mno").m_nScoreLocal, 133);
        EXPECT_TRUE(RouteOf(sel, "abc", "mno").m_bRemoteHasSession);
        // Without a session there: mno's three best via clusters, in their order.
        Apply(t, { { "mno", 10, 0, "" } }, {});
        EXPECT_EQ(Routes(sel), "def-mno ghi-mno abc-mno");
        EXPECT_TRUE(sel.m_vecCandidatesPeerSession.empty()) << "no peer session to end on";
        EXPECT_EQ(sel.m_vecCandidatesAnyRoute.size(), 3u);
        // jkl forced: it joins after the three, and every other local cluster carries +1000.
        Force("jkl");
        Apply(t, { { "mno", 10, 0, "" } }, {});
        EXPECT_EQ(Routes(sel), "def-mno ghi-mno abc-mno jkl-mno");
        EXPECT_EQ(sel.m_vecClusters[size_t(g_KelvoDatagramNetwork.GetPOPIndex(ID("abc")))].m_nPenaltyLocal, 1000);
        EXPECT_EQ(sel.m_vecClusters[size_t(g_KelvoDatagramNetwork.GetPOPIndex(ID("jkl")))].m_nPenaltyLocal, 0);
        EXPECT_EQ(RouteOf(sel, "abc", "mno").m_nScoreLocal, 1133);
    });
}

TEST_F(RouteSelectionTest, PeerScoresUnscoredRoutesImplausibleLegacyScoresAndHugeValues)
{
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        const RouteSelector &sel = t.m_routeSelector;
        // The peer scores only jkl-mno (interior 5): that route leads although its local score
        // is the worst; abc-mno has a legacy score below the peer's ping to mno and is ignored;
        // def-mno's legacy score stands.
        Apply(t, { { "mno", 10, 2, "tokM" } },
              { { "mno", "jkl", -1, 5 }, { "mno", "abc", 5, -1 }, { "mno", "def", 50, -1 }, { "mno", "ghi", -1, -1 } });
        const SharedClusterData &jkl = *FindClusterByPOPID(ID("jkl"));
        // F = 60: 60 + 6 + local 0 + remote 2 + 5.
        EXPECT_EQ(RouteOf(sel, "jkl", "mno").m_nScoreRemote, 73);
        EXPECT_EQ(RouteOf(sel, "def", "mno").m_nScoreRemote, 50);
        EXPECT_EQ(RouteOf(sel, "abc", "mno").m_nScoreRemote, k_nRelayScoreNoRoute);
        EXPECT_EQ(RouteOf(sel, "ghi", "mno").m_nScoreRemote, k_nRelayScoreNoRoute);
        const RouteSelector::Route &abc = RouteOf(sel, "abc", "mno");
        EXPECT_EQ(abc.CombinedScore(), (abc.m_nScoreLocal + 0x0FFFFFFF) / 2) << "unscored combines with 0x0FFFFFFF";
        ASSERT_EQ(sel.m_vecCandidatesAnyRoute.size(), 4u);
        EXPECT_EQ(sel.m_vecCandidatesAnyRoute[0].m_hCluster, FindClusterByPOPID(ID("def"))->m_hCluster);
        EXPECT_EQ(sel.m_vecCandidatesAnyRoute[1].m_hCluster, jkl.m_hCluster);
        EXPECT_EQ(sel.m_vecCandidatesAnyRoute[0].m_nFrontPingRemote, 10);
        EXPECT_EQ(sel.m_vecCandidatesAnyRoute[0].m_nClusterPenaltyRemote, 2);
        EXPECT_EQ(sel.m_vecCandidatesAnyRoute[0].m_nInteriorPing, 80);
        EXPECT_EQ(sel.m_vecCandidatesAnyRoute[0].m_nScore, -1) << "the session base scores the candidates itself";
        // Values past 0..9999 on the wire: the cluster or the score is not usable.
        Apply(t, { { "mno", 0xFFFFFFFFu, 0, "tokM" } }, {});
        EXPECT_EQ(Routes(sel), "") << "a cluster with a huge ping";
        Apply(t, { { "mno", 10, 0x80000000u, "tokM" } }, {});
        EXPECT_EQ(Routes(sel), "") << "a cluster with a huge penalty";
        Apply(t, { { "mno", 10, 0, "tokM" } }, { { "mno", "abc", 0xFFFFFFFFu, -1 }, { "mno", "def", -1, 0x7FFFFFFF } });
        EXPECT_EQ(RouteOf(sel, "abc", "mno").m_nScoreRemote, k_nRelayScoreNoRoute);
        EXPECT_EQ(RouteOf(sel, "def", "mno").m_nScoreRemote, k_nRelayScoreNoRoute);
        EXPECT_EQ(RouteOf(sel, "abc", "mno").m_nScoreLocal, 133);
    });
    EXPECT_EQ(CCaptured::CountAsserts("Peer sent us a route with a score of 5, but ping to relay on their end is 10.  Does not "
                                      "compute."),
              1);
    EXPECT_EQ(CCaptured::CountAsserts("Peer sent us a route without a score?"), 1);
}

TEST_F(RouteSelectionTest, SessionsTakeTheirClustersBestRouteAndLoseItWithThePeersSession)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    pAbc->m_usecTimeLastRecv = m_usecNow;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        ClientRelaySession *pSession = t.CreateSession(*pAbc, "tA");
        t.RecvPeerRoutes(PeerBlob(t, { { "mno", 10, 4, "tokM" } }, {}));
        t.SelectActiveSessions(m_usecNow);
        ASSERT_EQ(t.PrimarySession(), pSession);
        EXPECT_EQ(pSession->m_sP2PBestRouteRemoteToken, "tokM");
        EXPECT_EQ(pSession->m_nP2PBestRouteRemotePopID, int32(ID("mno")));
        const RelayMetrics &m = pSession->m_sessionSelectQualityMetrics;
        EXPECT_EQ(m.m_nFrontPingRemote, 10);
        EXPECT_EQ(m.m_nInteriorPing, 100);
        EXPECT_EQ(m.m_nClusterPenaltyRemote, 4);
        EXPECT_EQ(m.m_nScore, RouteOf(t.m_routeSelector, "abc", "mno").m_nScoreLocal);
        EXPECT_EQ(m.m_nScore, 137);
        // The router reports the peer's session bad: the next recalculation drops the route and
        // deselects the session.
        CMsgKelvoDatagramP2PBadRouteRouterToClient bad;
        bad.set_failed_relay_routing_token("tokM");
        t.RecvP2PBadRoute(pSession, bad, m_usecNow);
        t.SelectActiveSessions(m_usecNow);
        EXPECT_TRUE(pSession->m_sP2PBestRouteRemoteToken.empty());
        EXPECT_EQ(pSession->m_nP2PBestRouteRemotePopID, 0);
        EXPECT_EQ(t.PrimarySession(), nullptr);
        RelayMetrics none;
        EXPECT_TRUE(t.BGetRelayMetrics(*pAbc, none, m_usecNow));
        EXPECT_FALSE(t.ComputeRouteMetrics(*pAbc, none)) << "no route through abc ends on a peer session";
    });
    EXPECT_EQ(CCaptured::CountLog("' is 'mno@"), 1);
    EXPECT_EQ(CCaptured::CountLog("Recalculating routes (RecvP2PBadRoute)."), 1);
    EXPECT_EQ(CCaptured::CountLog("' to 'mno@"), 1);
    EXPECT_EQ(CCaptured::CountLog("lost.  No P2P route available through that cluster"), 1);
    EXPECT_EQ(CCaptured::CountLog("Deselecting active session #0.  We no longer have a route through that cluster."), 1);
    EXPECT_EQ(CCaptured::CountAsserts(""), 0);
}

TEST_F(RouteSelectionTest, PingSampleReplyKeepsTheFirstRoutePerPOPUnlessALaterOneScoresLower)
{
    KelvoNetworkingGlobalLock lock("test");
    Latency("abc", "ghi", 100);
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        auto fill = [&](uint32 nPingGhi) {
            t.RecvPeerRoutes(PeerBlob(t, { { "mno", 10, 0, "tokM" }, { "ghi", nPingGhi, 0, "tokG" } }, {}));
            google::protobuf::RepeatedPtrField<CMsgKelvoDatagramClientPingSampleReply_POP> pops;
            for (const KelvoDatagramNetwork::POP &p : g_KelvoDatagramNetwork.m_vecPOPs)
                pops.Add()->set_pop_id(p.m_id);
            t.FillPingSampleReplyRoutes(pops);
            return pops;
        };
        const int idxAbc = g_KelvoDatagramNetwork.GetPOPIndex(ID("abc"));
        const int idxMno = g_KelvoDatagramNetwork.GetPOPIndex(ID("mno"));
        // abc-mno and abc-ghi score the same: the first (abc-mno) stays.
        auto pops = fill(10);
        EXPECT_EQ(pops.Get(idxAbc).p2p_via_peer_relay_pop_id(), ID("mno"));
        EXPECT_EQ(pops.Get(idxAbc).default_e2e_ping_ms(), 130u);
        EXPECT_EQ(pops.Get(idxAbc).default_e2e_score(), uint32(RouteOf(t.m_routeSelector, "abc", "mno").CombinedScore()));
        EXPECT_FALSE(pops.Get(idxMno).has_default_e2e_score()) << "no route leaves mno";
        EXPECT_FALSE(pops.Get(idxMno).has_default_e2e_ping_ms());
        // One ms less to ghi on the peer's side: the later route scores lower and replaces it.
        pops = fill(9);
        EXPECT_EQ(pops.Get(idxAbc).p2p_via_peer_relay_pop_id(), ID("ghi"));
        EXPECT_EQ(pops.Get(idxAbc).default_e2e_ping_ms(), 129u);
    });
    EXPECT_EQ(CCaptured::CountAsserts(""), 0);
}

TEST_F(RouteSelectionTest, RoutesMessageRevisionsAndTheDifferenceRule)
{
    KelvoNetworkingGlobalLock lock("test");
    Latency("abc", "mno", 150);
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.RecvPeerRoutes(PeerBlob(t, { { "mno", 10, 0, "tokM" } }, {}));
        t.EnsureRoutesUpToDate(m_usecNow);
        const uint32 nRevision = t.m_msgCurrentRoutes.revision();
        EXPECT_EQ(RoutesOfMsg(t.m_msgCurrentRoutes), "def-mno ghi-mno abc-mno jkl-mno");
        ASSERT_EQ(t.m_msgCurrentRoutes.relay_clusters_size(), 4);
        EXPECT_EQ(t.m_msgCurrentRoutes.relay_clusters(0).pop_id(), ID("abc"));
        EXPECT_EQ(t.m_msgCurrentRoutes.relay_clusters(0).ping_ms(), 20u);
        EXPECT_FALSE(t.m_msgCurrentRoutes.relay_clusters(0).has_score_penalty());
        EXPECT_EQ(t.m_msgCurrentRoutes.routes(2).interior_score(), 150u);
        EXPECT_EQ(t.m_msgCurrentRoutes.routes(2).legacy_score(), 183u);
        EXPECT_TRUE(t.BNeedToSendRoutes(m_usecNow)) << "a new revision is due at once";
        // The interior ping moves by 150/15 + 5 - 1: the same message and revision.
        auto changeTo = [&](int nLatency) {
            Latency("abc", "mno", nLatency);
            t.m_pszRoutesDirtyReason = "test";
            t.EnsureRoutesUpToDate(m_usecNow);
        };
        changeTo(164);
        EXPECT_EQ(t.m_msgCurrentRoutes.revision(), nRevision);
        EXPECT_EQ(t.m_msgCurrentRoutes.routes(2).interior_score(), 150u);
        // By 150/15 + 5: a new revision.
        changeTo(165);
        EXPECT_EQ(t.m_msgCurrentRoutes.revision(), nRevision + 1);
        EXPECT_EQ(t.m_msgCurrentRoutes.routes(2).interior_score(), 165u);
    });
    EXPECT_EQ(CCaptured::CountLog("No relevant changes to QRN routing messsage"), 1);
    EXPECT_EQ(CCaptured::CountLog("(Route abc-mno interior score changed 150 -> 165)"), 1);
}

TEST_F(RouteSelectionTest, TheControllingAgentsPrimaryRouteLeadsWithPriorityFour)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    RelayServer *pDef = Router(TestIP(12), 27016, "def");
    ASSERT_TRUE(pAbc && pDef);
    pAbc->m_usecTimeLastRecv = pDef->m_usecTimeLastRecv = m_usecNow;
    // Bob accepted the connection: he is the controlling agent.
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) {
        ASSERT_TRUE(t.m_connection.m_bConnectionInitiatedRemotely);
        ClientRelaySession *pA = t.CreateSession(*pAbc, "tA");
        t.RecvPeerRoutes(PeerBlob(t, { { "mno", 10, 0, "tokM" } }, {}));
        t.SelectActiveSessions(m_usecNow);
        ASSERT_EQ(t.PrimarySession(), pA);
        // abc-mno scores worse than def-mno and ghi-mno but is the primary's route: first.
        EXPECT_EQ(RoutesOfMsg(t.m_msgCurrentRoutes), "abc-mno def-mno ghi-mno jkl-mno");
        EXPECT_EQ(t.m_msgCurrentRoutes.relay_clusters(0).session_relay_routing_token(), "tA");
        const uint32 nRevision = t.m_msgCurrentRoutes.revision();
        // A session on def becomes the primary: its route is not first in the message sent.
        ClientRelaySession *pD = t.CreateSession(*pDef, "tD");
        t.m_pszRoutesDirtyReason = "test";
        t.RecalculateRoutes();
        t.m_vecActiveSessions = { pD, pA };
        t.RebuildRoutesMessage(m_usecNow);
        EXPECT_EQ(t.m_msgCurrentRoutes.revision(), nRevision + 1);
        EXPECT_EQ(RoutesOfMsg(t.m_msgCurrentRoutes).rfind("def-mno ", 0), 0u) << RoutesOfMsg(t.m_msgCurrentRoutes);
        // The same active sessions again: nothing to rebuild.
        t.RebuildRoutesMessage(m_usecNow);
        EXPECT_EQ(t.m_msgCurrentRoutes.revision(), nRevision + 1);
    });
    EXPECT_EQ(CCaptured::CountLog("(We are controlling agent and currently selected route not first in previously sent "
                                  "message.)"),
              1);
}

TEST_F(RouteSelectionTest, RouterStatsCarryPeerRoutesAcksAndForwardTargetAcks)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        ClientRelaySession *pSession = t.CreateSession(*pAbc, "tA");
        pSession->m_nP2PCurrentForwardTargetRevision = 2;
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        msg.set_routes(PeerBlob(t, { { "mno", 10, 0, "tokM" } }, {}));
        const uint32 nPeerRevision = t.m_msgPeerRoutes.revision() + 1;
        msg.set_ack_peer_routes_revision(t.m_msgCurrentRoutes.revision());
        msg.set_ack_forward_target_revision(2);
        t.m_usecWhenSendRoutes = 12345;
        t.RecvRouterStatsRouting(pSession, msg, false, m_usecNow);
        EXPECT_EQ(t.m_msgPeerRoutes.revision(), nPeerRevision);
        EXPECT_TRUE(t.m_bNeedToAckPeerRoutes);
        EXPECT_EQ(t.m_nPeerAckedRoutesRevision, t.m_msgCurrentRoutes.revision());
        EXPECT_EQ(t.m_usecWhenSendRoutes, 0);
        EXPECT_TRUE(pSession->m_bP2PCurrentForwardTargetAcked);
        // An ack of another forward-target revision takes the acknowledgement back.
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient wrong;
        wrong.set_ack_forward_target_revision(1);
        t.RecvRouterStatsRouting(pSession, wrong, true, m_usecNow);
        EXPECT_FALSE(pSession->m_bP2PCurrentForwardTargetAcked);
    });
    EXPECT_EQ(CCaptured::CountLog("acked routing forwarding revision 2."), 1);
    EXPECT_EQ(CCaptured::CountLog("acking wrong routing forwarding revision (1 instead of 2); forcing re-ack."), 1);
}

TEST_F(RouteSelectionTest, AnEndToEndPacketConfirmsConnectivityAndSeedsThePingFromTheRoute)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    pAbc->m_usecTimeLastRecv = m_usecNow;
    // Bob's session has no route (the peer offers no session): nothing can be confirmed.
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) {
        ClientRelaySession *pSession = t.CreateSession(*pAbc, "tB");
        t.OnRecvValidEndToEndPacket(m_usecNow, "stats", pSession);
        EXPECT_TRUE(t.m_bNeedToConfirmEndToEndConnectivity);
    });
    EXPECT_EQ(CCaptured::CountLog("We have sessions and just received valid end-to-end packet, but we cannot select a session "
                                  "as active?"),
              1);
    EXPECT_EQ(CCaptured::CountLog("  Peer routes: clusters:{"), 1);
    // Alice's session routes to the peer's session on mno: confirmed, and with no end-to-end ping
    // yet the route's 20 + 100 + 10 ms becomes the first sample.
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        ClientRelaySession *pSession = t.CreateSession(*pAbc, "tA");
        t.RecvPeerRoutes(PeerBlob(t, { { "mno", 10, 0, "tokM" } }, {}));
        t.m_pingEndToEnd.Reset();
        const int nPingsBefore = t.m_nTotalPingsReceived;
        t.m_usecEndToEndInFlightReplyTimeout = m_usecNow + 1000;
        t.m_nConsecutiveEndToEndTimeouts = 2;
        t.OnRecvValidEndToEndPacket(m_usecNow, "data", pSession);
        EXPECT_EQ(t.PrimarySession(), pSession);
        EXPECT_EQ(t.m_bNeedToConfirmEndToEndConnectivity, !t.BCanSendEndToEndData()) << "confirmed once data can go";
        EXPECT_EQ(t.m_pingEndToEnd.m_nSmoothedPing, 130);
        EXPECT_EQ(t.m_nTotalPingsReceived, nPingsBefore + 1);
        // The packet ends the request in flight; a confirmation that can send data may start a
        // new one, timed from now.
        EXPECT_NE(t.m_usecEndToEndInFlightReplyTimeout, m_usecNow + 1000);
        EXPECT_TRUE(t.m_usecEndToEndInFlightReplyTimeout == 0 || t.BCanSendEndToEndData());
        EXPECT_EQ(t.m_nConsecutiveEndToEndTimeouts, 0);
    });
    EXPECT_EQ(CCaptured::CountLog("received data packet from abc#1 "), 1);
}

TEST_F(RouteSelectionTest, RoutingSummaryOfClosingMessages)
{
    KelvoNetworkingGlobalLock lock("test");
    ASSERT_TRUE(WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
        c.m_msgQRNRoutingSummary.set_best_score(77);
        struct Row
        {
            bool bCandidates;
            uint32 nFailure;
            bool bICE;
        } rows[] = { { false, 0, false }, { true, 0, true }, { false, 5003, true }, { true, 3997, false } };
        for (const Row &r : rows) {
            c.m_msgICESessionSummary.Clear();
            if (r.bCandidates)
                c.m_msgICESessionSummary.set_local_candidate_types(4);
            if (r.nFailure)
                c.m_msgICESessionSummary.set_failure_reason_code(r.nFailure);
            CMsgKelvoDatagramP2PRoutingSummary summary;
            CConnectionTransportP2PQRN::FillP2PRoutingSummary(c, summary, m_usecNow);
            EXPECT_EQ(summary.qrn().best_score(), 77u);
            EXPECT_EQ(summary.has_ice(), r.bICE) << r.bCandidates << " " << r.nFailure;
        }
    }));
}

} // namespace
