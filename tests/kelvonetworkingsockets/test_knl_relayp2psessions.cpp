// Relay P2P sessions against the router stand-in holding the relay keys of its own network
// document: a session request whose signature the stand-in verifies and whose enciphered peer
// identity it decrypts (the POP's own key for abc, the network key for def, none at all), the
// grant that makes a session and the second one that only updates its token, an empty token,
// no request without a usable private key or when the encryption fails, a ping through a
// session that is not active, and the router's standalone statistics by connection state with
// their relay sequence numbers.
#include "knl_relaysessions_fixture.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsockets.h"

#include <fstream>
#include <sstream>
#include <thread>

using namespace knltest;

namespace {

class RelayP2PSessionsTest : public RelaySessionsTest
{
protected:
    void SetUp() override
    {
        RelaySessionsTest::SetUp();
        const std::string strScript = "{\"revision\":8,\"log\":\"" + m_dir.m_strPath + "/log.jsonl\",\"doc_out\":\"" +
                                      m_dir.m_strPath + "/doc.json\",\"pops\":{" + "\"abc\":{\"own_key\":true,\"routers\":[{\"ip\":\"" +
                                      std::string(TestIP(11)) + "\",\"port\":27016}]}," + "\"def\":{\"routers\":[{\"ip\":\"" +
                                      std::string(TestIP(12)) + "\",\"port\":27016}]}}}";
        m_pStandIn.reset(new CRouterStandIn(m_dir.m_strPath, strScript));
        ASSERT_TRUE(m_pStandIn->BWaitReady()) << m_pStandIn->Output();
        std::ifstream f(m_dir.m_strPath + "/doc.json");
        std::stringstream ss;
        ss << f.rdbuf();
        m_strDoc = ss.str();
        ApplyStandInDoc();
        KelvoNetworkingGlobalLock lock("test");
        m_pAbc = Router(TestIP(11), 27016, "abc");
        m_pDef = Router(TestIP(12), 27016, "def");
        ASSERT_TRUE(m_pAbc && m_pDef);
    }
    void ApplyStandInDoc()
    {
        KelvoNetworkingGlobalLock lock("test");
        char szErr[k_cchNetworkConfigError] = {};
        ASSERT_EQ(g_KelvoDatagramNetwork.SetFromJSON(m_strDoc.data(), m_strDoc.size(), szErr), 1) << szErr;
        NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
        RebuildClusterData();
    }
    // Pings the routers until each has given a challenge.
    void GetChallenges()
    {
        for (RelayServer *p : { m_pAbc, m_pDef }) {
            KelvoNetworkingGlobalLock lock("test");
            p->m_nChallenge = 0;
            p->SendPing(GetLocalTimestampUsec(), "test", k_ESpewLevel_Verbose, nullptr, 0);
        }
        ASSERT_TRUE(WaitFor([&] {
            KelvoNetworkingGlobalLock lock("test");
            return m_pAbc->m_nChallenge != 0 && m_pDef->m_nChallenge != 0;
        }, k_msStandInTimeout, true));
    }
    void Request(RelayServer *pServer)
    {
        KelvoNetworkingGlobalLock lock("test");
        WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { t.SendSessionRequest(*pServer, RouteMetrics()); });
    }
    // The stand-in's records holding the text, once at least nWant arrived.
    std::vector<std::string> WaitForLog(const std::string &strPart, size_t nWant)
    {
        std::vector<std::string> vec;
        WaitFor([&] {
            vec.clear();
            for (const std::string &s : m_pStandIn->LogLines())
                if (s.find(strPart) != std::string::npos)
                    vec.push_back(s);
            return vec.size() >= nWant;
        }, k_msStandInTimeout, false);
        return vec;
    }
    ClientRelaySession *SessionOn(RelayServer *pServer)
    {
        ClientRelaySession *pFound = nullptr;
        WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
            for (ClientRelaySession *p : t.m_vecAllRelaySessions)
                if (p->m_pServer == pServer)
                    pFound = p;
        });
        return pFound;
    }
    bool WaitForSessionOn(RelayServer *pServer)
    {
        return WaitFor([&] {
            KelvoNetworkingGlobalLock lock("test");
            return SessionOn(pServer) != nullptr;
        }, k_msStandInTimeout, true);
    }
    std::string BobAsAliceSeesHim()
    {
        std::string s;
        WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
            char sz[KelvoNetworkingIdentity::k_cchMaxString];
            c.m_identityRemote.ToString(sz, sizeof(sz));
            s = sz;
        });
        return s;
    }

    std::unique_ptr<CRouterStandIn> m_pStandIn;
    std::string m_strDoc;
    RelayServer *m_pAbc = nullptr, *m_pDef = nullptr;
};

} // namespace

TEST_F(RelayP2PSessionsTest, RequestsAreSignedAndEncipheredForTheRelayKeyAndGrantsMakeSessions)
{
    GetChallenges();
    Request(m_pAbc);
    Request(m_pDef);
    std::vector<std::string> vec = WaitForLog("\"session_request\"", 2);
    ASSERT_EQ(vec.size(), 2u);
    const std::string strPeer = BobAsAliceSeesHim();
    for (const std::string &s : vec) {
        SCOPED_TRACE(s);
        EXPECT_NE(s.find("\"signature_ok\": true"), std::string::npos);
        EXPECT_NE(s.find("\"challenge_ok\": true"), std::string::npos);
        EXPECT_NE(s.find("\"encrypted\": true"), std::string::npos);
        EXPECT_NE(s.find("\"has_peer_identity_string\": false"), std::string::npos);
        EXPECT_NE(s.find("\"lead_byte_ok\": true"), std::string::npos);
        EXPECT_NE(s.find("\"protocol_version\": 13"), std::string::npos);
        EXPECT_NE(s.find("\"peer_identity_string\": \"" + strPeer + "\""), std::string::npos);
        const bool bAbc = s.find("\"router\": \"" + std::string(TestIP(11))) != std::string::npos;
        EXPECT_NE(s.find(bAbc ? "\"key\": \"pop\"" : "\"key\": \"network\""), std::string::npos);
    }
    ASSERT_TRUE(WaitForSessionOn(m_pAbc));
    ASSERT_TRUE(WaitForSessionOn(m_pDef));
    std::string strToken;
    {
        KelvoNetworkingGlobalLock lock("test");
        ClientRelaySession *p = SessionOn(m_pAbc);
        strToken = p->m_sRelayRoutingToken;
        EXPECT_EQ(strToken.size(), 16u);
        EXPECT_EQ(p->m_stats.m_nMaxRecvPktNum, 1) << "seq_num_r2c 1 leaves the highest received at 1";
        EXPECT_EQ(m_pAbc->m_nConsecutiveSessionRequestTimeouts, 0);
    }
    // A second grant from the same router only updates the token.
    GetChallenges();
    Request(m_pAbc);
    ASSERT_TRUE(WaitFor([&] {
        KelvoNetworkingGlobalLock lock("test");
        ClientRelaySession *p = SessionOn(m_pAbc);
        return p && p->m_sRelayRoutingToken != strToken;
    }, k_msStandInTimeout, true));
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { EXPECT_EQ(t.m_vecAllRelaySessions.size(), 2u); });

    // An empty token is reported and changes nothing.
    CAssertLog asserts;
    CMsgKelvoDatagramP2PSessionEstablished msg;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { msg.set_connection_id(t.LocalConnectionID()); });
    msg.set_seq_num_r2c(9);
    DeliverRaw(*m_pDef, std::string(1, char(k_nRelayMsgID_P2PSessionEstablished)) + msg.SerializeAsString());
    EXPECT_TRUE(asserts.BSaw("Received CMsgKelvoDatagramP2PSessionEstablished without token?"));
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { EXPECT_EQ(t.m_vecAllRelaySessions.size(), 2u); });
    EXPECT_EQ(SessionOn(m_pDef)->m_stats.m_nMaxRecvPktNum, 1);
}

TEST_F(RelayP2PSessionsTest, WithoutAnyKeyTheIdentityGoesInTheClear)
{
    GetChallenges();
    {
        KelvoNetworkingGlobalLock lock("test");
        g_KelvoDatagramNetwork.m_relayPublicKey.Wipe();
    }
    Request(m_pDef);
    std::vector<std::string> vec = WaitForLog("\"session_request\"", 1);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_NE(vec[0].find("\"encrypted\": false"), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"has_peer_identity_string\": true"), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"peer_identity_string\": \"" + BobAsAliceSeesHim() + "\""), std::string::npos) << vec[0];
    EXPECT_NE(vec[0].find("\"signature_ok\": true"), std::string::npos) << vec[0];
}

// Mended: a failed encryption or an unusable private key sends no request at all (the next pass
// tries again), rather than the identity in the clear or an all-zero signature.
TEST_F(RelayP2PSessionsTest, NoRequestWhenEncryptionFailsOrThePrivateKeyIsInvalid)
{
    GetChallenges();
    std::string strKey;
    {
        KelvoNetworkingGlobalLock lock("test");
        // A low-order point as the POP's key: the key exchange fails.
        const uint8 rgubZero[32] = {};
        for (KelvoDatagramNetwork::POP &pop : g_KelvoDatagramNetwork.m_vecPOPs)
            if (std::string(pop.m_szCode) == "abc") {
                ASSERT_TRUE(pop.m_relayPublicKey.SetRawData(rgubZero, sizeof(rgubZero)));
            }
    }
    CCaptured::Get().Clear();
    Request(m_pAbc);
    EXPECT_EQ(CCaptured::CountLog("Could not encrypt the session request for"), 1);
    {
        KelvoNetworkingGlobalLock lock("test");
        CKelvoNetworkingSockets *pSockets = nullptr;
        WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
            pSockets = static_cast<CKelvoNetworkingSockets *>(c.m_pKelvoNetworkingSocketsInterface);
        });
        ASSERT_TRUE(pSockets->m_keyPrivateKey.GetRawDataAsStdString(&strKey));
        pSockets->m_keyPrivateKey.Wipe();
    }
    Request(m_pDef);
    EXPECT_EQ(CCaptured::CountLog("No valid private key; not requesting a session from"), 1);
    // Both were refused before sending: a request that follows is the only one the stand-in sees.
    {
        KelvoNetworkingGlobalLock lock("test");
        CKelvoNetworkingSockets *pSockets = nullptr;
        WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
            pSockets = static_cast<CKelvoNetworkingSockets *>(c.m_pKelvoNetworkingSocketsInterface);
        });
        ASSERT_TRUE(pSockets->m_keyPrivateKey.SetRawData(strKey.data(), strKey.size()));
    }
    Request(m_pDef);
    std::vector<std::string> vec = WaitForLog("\"session_request\"", 1);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_NE(vec[0].find(std::string(TestIP(12))), std::string::npos) << vec[0];
    ASSERT_TRUE(WaitForSessionOn(m_pDef));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(WaitForLog("\"session_request\"", 1).size(), 1u);
    KelvoNetworkingGlobalLock lock("test");
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { EXPECT_EQ(t.m_nSessionRequestsSent, 1); });
}

// A ping through a session that is not active is refused, so the router gets a plain ping request.
TEST_F(RelayP2PSessionsTest, APingThroughAnInactiveSessionGoesAsAPlainPing)
{
    GetChallenges();
    Request(m_pAbc);
    ASSERT_TRUE(WaitForSessionOn(m_pAbc));
    const size_t nPingsBefore = WaitForLog("\"faults\": []", 1).size();
    {
        KelvoNetworkingGlobalLock lock("test");
        WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
            ClientRelaySession *p = SessionOn(m_pAbc);
            // The grant made it the primary at once; take it out of the active pair.
            t.m_vecActiveSessions.clear();
            EXPECT_EQ(t.ActiveSessionRank(p), -1);
            EXPECT_FALSE(t.BSendSessionStatsForPing(p, GetLocalTimestampUsec(), "test"));
        });
        m_pAbc->SendPing(GetLocalTimestampUsec(), "test", k_ESpewLevel_Verbose, nullptr, 4);
    }
    EXPECT_EQ(WaitForLog("\"faults\": []", nPingsBefore + 1).size(), nPingsBefore + 1);
}

// ---------------------------------------------------------------------------------------------
// A router's standalone statistics
// ---------------------------------------------------------------------------------------------

TEST_F(RelayP2PSessionsTest, StatsInFinWaitGetOneConnectionClosedEndToEndOnlyWithTheirNumber)
{
    GetChallenges();
    Request(m_pAbc);
    ASSERT_TRUE(WaitForSessionOn(m_pAbc));
    uint32 unAlice = 0;
    {
        KelvoNetworkingGlobalLock lock("test");
        WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { unAlice = t.LocalConnectionID(); });
        // The close sends its own ConnectionClosed; the stats that follow get one each.
        WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) { c.ConnectionState_FinWait(); });
    }
    const size_t nClosedBefore = WaitForLog("\"msg_id\": 20,", 1).size();
    for (bool bE2E : { false, true }) {
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        msg.set_connection_id(unAlice);
        msg.set_seq_num_r2c(5);
        if (bE2E)
            msg.set_seq_num_e2e(3);
        KelvoNetworkingGlobalLock lock("test");
        DeliverRaw(*m_pAbc, std::string(1, char(k_nRelayMsgID_P2PStats)) + msg.SerializeAsString());
    }
    std::vector<std::string> vec = WaitForLog("\"msg_id\": 20,", nClosedBefore + 2);
    ASSERT_EQ(vec.size(), nClosedBefore + 2);
    EXPECT_NE(vec[nClosedBefore].find("\"relay_mode\": \"None\""), std::string::npos) << vec[nClosedBefore];
    EXPECT_NE(vec[nClosedBefore + 1].find("\"relay_mode\": \"EndToEnd\""), std::string::npos) << vec[nClosedBefore + 1];
}

TEST_F(RelayP2PSessionsTest, RelayNumbersOfStandaloneStatsDropsLurchesAndJitter)
{
    GetChallenges();
    Request(m_pAbc);
    ASSERT_TRUE(WaitForSessionOn(m_pAbc));
    KelvoNetworkingGlobalLock lock("test");
    uint32 unAlice = 0;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { unAlice = t.LocalConnectionID(); });
    ClientRelaySession *pSession = SessionOn(m_pAbc);
    auto &S = pSession->m_stats;
    auto deliver = [&](uint16 nSeq, int64 usecAt) {
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        msg.set_connection_id(unAlice);
        msg.set_seq_num_r2c(nSeq);
        const std::string strPkt = std::string(1, char(k_nRelayMsgID_P2PStats)) + msg.SerializeAsString();
        RecvPktInfo_t info{};
        info.m_pPkt = strPkt.data();
        info.m_cbPkt = int(strPkt.size());
        info.m_usecNow = usecAt;
        info.m_adrFrom = m_pAbc->m_adr;
        OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(m_pAbc->m_idx)));
    };
    const int64 t0 = GetLocalTimestampUsec();
    // The grant left the highest at 1. 5 and 7: four and one drops; 6 takes one back.
    deliver(5, t0);
    const int nDropped = S.m_seqPktCounters.m_nDropped;
    EXPECT_EQ(nDropped, 3);
    deliver(7, t0 + 1000);
    EXPECT_EQ(S.m_seqPktCounters.m_nDropped, nDropped + 1);
    deliver(6, t0 + 2000);
    EXPECT_EQ(S.m_seqPktCounters.m_nDropped, nDropped);
    EXPECT_EQ(S.m_seqPktCounters.m_nOutOfOrder, 1);
    // 150 above the highest: one lurch and no 149 drops.
    deliver(157, t0 + 3000);
    EXPECT_EQ(S.m_seqPktCounters.m_nLurch, 1);
    EXPECT_EQ(S.m_seqPktCounters.m_nDropped, nDropped);
    EXPECT_EQ(S.m_nMaxRecvPktNum, 157);
    // In order, 1.5 ms after the previous one (a control message's sender time is 0): 1.5 ms of
    // jitter; one 300 ms later counts none.
    const int nHist1 = S.m_nJitterHistogram[1];
    int nTotal = 0;
    for (int n : S.m_nJitterHistogram)
        nTotal += n;
    deliver(158, t0 + 4500);
    EXPECT_EQ(S.m_nJitterHistogram[1], nHist1 + 1);
    deliver(159, t0 + 304500);
    int nTotalAfter = 0;
    for (int n : S.m_nJitterHistogram)
        nTotalAfter += n;
    EXPECT_EQ(nTotalAfter, nTotal + 1);
}

// ---------------------------------------------------------------------------------------------
// The route check and the loss of every session
// ---------------------------------------------------------------------------------------------

TEST_F(RelaySessionsTest, RoutesDueWhileNotConnectedGoAsASignal)
{
    KelvoNetworkingGlobalLock lock("test");
    WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) { c.m_connectionConfig.LogLevel_P2PRendezvous.Set(k_ESpewLevel_Verbose); });
    CCaptured::Get().Clear();
    uint32 nRevision = 0;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        EXPECT_NE(t.m_connection.GetWireState(), k_EKelvoNetworkingConnectionState_Connected);
        t.ThinkSessions(GetLocalTimestampUsec());
        CCaptured::Get().Clear();
        // Our routes at a revision the peer has not acknowledged, due now.
        t.m_msgCurrentRoutes.set_revision(t.m_msgCurrentRoutes.revision() + 1);
        t.m_nPeerAckedRoutesRevision = 0;
        t.m_usecWhenSendRoutes = 0;
        nRevision = t.m_msgCurrentRoutes.revision();
        t.ThinkSessions(GetLocalTimestampUsec());
    });
    const std::string strReason = "Sending P2PRendezvous (RoutesChanged(peer_acked=0,current=" + std::to_string(nRevision) + ")";
    EXPECT_EQ(CCaptured::CountLog(strReason), 1) << strReason;
}

TEST_F(RelaySessionsTest, LosingEverySessionAfterConfirmationIsLoggedOnce)
{
    KelvoNetworkingGlobalLock lock("test");
    CCaptured::Get().Clear();
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.m_bNeedToConfirmEndToEndConnectivity = false;
        t.m_vecActiveSessions.clear();
        t.SelectActiveSessions(GetLocalTimestampUsec());
        EXPECT_TRUE(t.m_bNeedToConfirmEndToEndConnectivity);
        t.SelectActiveSessions(GetLocalTimestampUsec());
    });
    EXPECT_EQ(CCaptured::CountLog("Lost all sessions.  Will re-confirm end-to-end connectivity."), 1);
}

// An outgoing connection still Connecting, its relay transport holding a session on abc; the
// stand-in routers are not needed (statistics go straight into the receive callback).
class RelayStatsWhileConnectingTest : public RelaySessionsTest
{
protected:
    void SetUp() override
    {
        RelaySessionsTest::SetUp();
        m_pump.m_bHold = true;
        m_hCarol = AliceConnects(6);
        ASSERT_NE(m_hCarol, k_HKelvoNetConnection_Invalid);
        KelvoNetworkingGlobalLock lock("test");
        ASSERT_EQ(State(m_hCarol), k_EKelvoNetworkingConnectionState_Connecting);
        m_pAbc = Router(TestIP(11), 27016, "abc");
        ASSERT_NE(m_pAbc, nullptr);
        // abc is measured: the selection that a signal's routes run keeps the session (one on an
        // unmeasured router is a bug it removes).
        SharedClusterData &abc = *FindClusterByPOPID(ID("abc"));
        abc.m_nAvail = 1;
        abc.m_ping.Reset();
        const int64 usecNow = GetLocalTimestampUsec();
        for (int i = 0; i < 3; ++i)
            abc.m_ping.ReceivedPing(20, usecNow - 300000 + i * 110000);
        WithQRN(m_hCarol, [&](CConnectionTransportP2PQRN &t) {
            m_unCarol = t.LocalConnectionID();
            m_pSession = t.CreateSession(*m_pAbc, "tok");
        });
        ASSERT_NE(m_pSession, nullptr);
        CCaptured::Get().Clear();
    }
    // Standalone statistics from abc with relay number nRelaySeq and, unless -1, end-to-end number
    // nEndToEndSeq. Global lock held.
    void DeliverStats(uint16 nRelaySeq, int nEndToEndSeq)
    {
        CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
        msg.set_connection_id(m_unCarol);
        msg.set_seq_num_r2c(nRelaySeq);
        if (nEndToEndSeq >= 0)
            msg.set_seq_num_e2e(uint32(nEndToEndSeq));
        Deliver(*m_pAbc, k_nRelayMsgID_P2PStats, msg);
    }
    // The ConnectRequest signals the connection sent so far.
    int ConnectRequestsSent() const
    {
        int n = 0;
        for (const PumpedSignal &s : m_pump.m_vecSent) {
            CMsgKelvoNetworkingP2PRendezvous msg;
            n += s.m_hFrom == m_hCarol && msg.ParseFromString(s.m_strBytes) && msg.has_connect_request();
        }
        return n;
    }
    struct Row
    {
        uint16 m_nRelaySeq;
        int m_nEndToEndSeq; // -1: absent
        int m_nResentAfter; // resends after this message
    };
    static constexpr Row k_rows[] = { { 1, 1, 1 }, { 2, -1, 1 }, { 3, 2, 2 }, { 4, 3, 3 } };

    HKelvoNetConnection m_hCarol = k_HKelvoNetConnection_Invalid;
    RelayServer *m_pAbc = nullptr;
    uint32 m_unCarol = 0;
    ClientRelaySession *m_pSession = nullptr;
};

// Statistics numbered end to end while Connecting ask for the ConnectRequest again, once for each
// such message; relay-only statistics do not; every message is still read for its relay part and
// the connection stays Connecting.
TEST_F(RelayStatsWhileConnectingTest, EndToEndStatsWhileConnectingResendTheConnectRequestOncePerMessage)
{
    KelvoNetworkingGlobalLock lock("test");
    for (const Row &r : k_rows) {
        SCOPED_TRACE(r.m_nRelaySeq);
        DeliverStats(r.m_nRelaySeq, r.m_nEndToEndSeq);
        EXPECT_EQ(CCaptured::CountLog("received e2e stats while in Connecting state.  Resending ConnectRequest."),
                  r.m_nResentAfter);
        EXPECT_EQ(m_pSession->m_stats.m_nMaxRecvPktNum, r.m_nRelaySeq);
    }
    EXPECT_EQ(State(m_hCarol), k_EKelvoNetworkingConnectionState_Connecting);
}

// What the resend puts on the wire: one ConnectRequest signal per end-to-end numbered message,
// sent by the connection's next think and never inside the statistics' processing (building the
// signal brings the routes up to date, which could destroy the session being read).
TEST_F(RelayStatsWhileConnectingTest, EachResendPutsOneConnectRequestSignalOnTheWire)
{
    const int nBefore = ConnectRequestsSent();
    int nResent = 0;
    for (const Row &r : k_rows) {
        SCOPED_TRACE(r.m_nRelaySeq);
        {
            KelvoNetworkingGlobalLock lock("test");
            DeliverStats(r.m_nRelaySeq, r.m_nEndToEndSeq);
            EXPECT_EQ(ConnectRequestsSent() - nBefore, nResent) << "sent inside the packet's processing";
        }
        // Well inside the 500 ms between ordinary ConnectRequests.
        AdvanceTestClockAndPoll(1000);
        nResent = r.m_nResentAfter;
        EXPECT_EQ(ConnectRequestsSent() - nBefore, nResent);
    }
    for (const std::string &s : CCaptured::Get().m_vecAsserts)
        ADD_FAILURE() << "assertion: " << s;
}

// End-to-end statistics asking for an immediate ack, on a session whose router's cluster has no
// pings: the confirmation they bring runs the session selection, which removes such a router (a
// session there is a bug), while the statistics still have the ack to send on that session. The
// router goes once the packet is processed, by the queued task.
TEST_F(RelaySessionsTest, ARouterTheSelectionDropsInsideItsPacketGoesAfterThePacket)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router(TestIP(11), 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    const CIPAndPort adrAbc = pAbc->m_adr;
    uint32 unAlice = 0;
    int64 nNextEndToEnd = 0;
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.CreateSession(*pAbc, "a1");
        unAlice = t.LocalConnectionID();
        nNextEndToEnd = t.m_connection.m_statsEndToEnd.m_nMaxRecvPktNum + 1;
        ASSERT_TRUE(t.m_bNeedToConfirmEndToEndConnectivity);
    });
    CCaptured::Get().Clear();
    CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
    msg.set_connection_id(unAlice);
    msg.set_seq_num_r2c(1);
    msg.set_seq_num_e2e(uint32(nNextEndToEnd));
    msg.set_flags(CMsgKelvoDatagramConnectionStatsP2PRouterToClient::ACK_REQUEST_E2E |
                  CMsgKelvoDatagramConnectionStatsP2PRouterToClient::ACK_REQUEST_IMMEDIATE);
    Deliver(*pAbc, k_nRelayMsgID_P2PStats, msg);
    EXPECT_EQ(CCaptured::CountLog("which should confirm end-to-end connectivity"), 1);
    EXPECT_EQ(CCaptured::CountAsserts("false"), 1) << "a session on a router without ping data";
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { EXPECT_EQ(t.m_vecAllRelaySessions.size(), 1u); });
    EXPECT_EQ(g_taskQueueWithGlobalLock.CountQueuedForTesting("RemoveRelayServer"), 1);
    g_taskQueueWithGlobalLock.RunTasks();
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) { EXPECT_TRUE(t.m_vecAllRelaySessions.empty()); });
    EXPECT_FALSE(g_mapRelayServersByAddr.HasElement(adrAbc));
    EXPECT_EQ(CCaptured::CountLog("BUG_no_ping_data"), 2) << "the removal and the session it took";
}
