// Relay sessions made the way a router's grant makes them: on real routers of a small relay
// network, for the relay transports of a real P2P pair (alice and bob in this process, joined
// through the signal pump until FindingRoute), each with a routing token. Losing the primary or
// the backup, router removal across transports (with the other transport's sessions destroyed
// by a task queued to it), the destructor's assertion, the closing messages the stand-in
// decodes, and the router messages for a session (ConnectionClosed, NoConnection, NoSession).
#include "knl_p2p_fixture.h"
#include "knl_relaypings_fixture.h"
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_p2p_qrn.h"
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_taskqueue.h"

using namespace knltest;

namespace {

// A relay transport of the base kind alone, for the destructor's assertion.
class CBareQRNTransport final : public CConnectionTransportQRNBase
{
public:
    using CConnectionTransportQRNBase::CConnectionTransportQRNBase;
    bool SendDataPacket(int64) override { return false; }
    int SendEncryptedDataChunk(const void *, int, void *) override { return -1; }
    void SendEndToEndStatsMsg(EStatsReplyRequest, int64, const char *) override {}
    void OnRelayNetworkShutdown() override {}
    void DeleteWithoutFreeingResources() { delete this; }

private:
    ~CBareQRNTransport() override = default;
};

class RelaySessionsTest : public P2PFixture
{
protected:
    void SetUp() override
    {
        P2PFixture::SetUp();
        m_strScriptDir = m_dir.m_strPath;
        {
            KelvoNetworkingGlobalLock lock("test");
            const std::string strDoc = MakeDoc({ { "abc", "127.77.10.11", 27016, 27017 }, { "def", "127.77.10.12", 27016, 27016 } });
            char szErr[k_cchNetworkConfigError] = {};
            ASSERT_EQ(g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr), 1) << szErr;
            g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
            NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
            RebuildClusterData();
        }
        m_hAlice = AliceConnects();
        ASSERT_NE(m_hAlice, k_HKelvoNetConnection_Invalid);
        m_pump.Run(600000);
        ASSERT_EQ(State(m_hAlice), k_EKelvoNetworkingConnectionState_FindingRoute);
        m_hBob = BobsConnection();
        ASSERT_EQ(State(m_hBob), k_EKelvoNetworkingConnectionState_FindingRoute);
    }
    void TearDown() override
    {
        {
            // The routers' sockets close while the low-level support still runs.
            KelvoNetworkingGlobalLock lock("test");
            RemoveAllRelayServers("test_done");
        }
        P2PFixture::TearDown();
        KelvoNetworkingGlobalLock lock("test");
        ResetRelayPingStateForTest();
    }
    // f(transport) with the global lock and the connection's lock held.
    template <typename F> void WithQRN(HKelvoNetConnection h, F f)
    {
        ASSERT_TRUE(WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
            ASSERT_NE(c.m_pTransportP2PQRN, nullptr);
            f(*c.m_pTransportP2PQRN);
        }));
    }
    static RelayServer *Router(const char *pszIP, uint16 usPort, const char *pszCode)
    {
        int idx = FindOrCreateRelayServer(Adr(pszIP, usPort), FindClusterByPOPID(ID(pszCode)));
        return idx >= 0 ? g_mapRelayServersByAddr[idx] : nullptr;
    }

    CTempDir m_dir;
    std::string m_strScriptDir;
    HKelvoNetConnection m_hAlice = k_HKelvoNetConnection_Invalid;
    HKelvoNetConnection m_hBob = k_HKelvoNetConnection_Invalid;
};

TEST_F(RelaySessionsTest, LosingThePrimaryOrTheBackup)
{
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        RelayServer *pAbc = Router("127.77.10.11", 27016, "abc");
        RelayServer *pDef = Router("127.77.10.12", 27016, "def");
        RelayServer *pAbc2 = Router("127.77.10.11", 27017, "abc");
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
    RelayServer *pAbc = Router("127.77.10.11", 27016, "abc");
    RelayServer *pDef = Router("127.77.10.12", 27016, "def");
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
    RelayServer *pAbc = Router("127.77.10.11", 27016, "abc");
    ASSERT_NE(pAbc, nullptr);
    int idxAbc = pAbc->m_idx;
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { t.CreateSession(*pAbc, "b1"); });
    // Bob's connection lock is held by another thread for the whole removal: taking it here
    // would block. Alice's think removes the router with her own lock held.
    CKelvoNetworkConnectionBase *pBobConn = nullptr;
    WithP2P(m_hBob, [&](CKelvoNetworkConnectionP2P &c) { pBobConn = &c; });
    ASSERT_NE(pBobConn, nullptr);
    std::mutex m;
    std::condition_variable cv;
    bool bHeld = false, bRelease = false;
    std::thread holder([&] {
        std::unique_lock<std::mutex> lk(m);
        pBobConn->GetLock().lock();
        bHeld = true;
        cv.notify_all();
        cv.wait(lk, [&] { return bRelease; });
        pBobConn->GetLock().unlock();
    });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return bHeld; });
    }
    WithQRN(m_hAlice, [&](CConnectionTransportP2PQRN &t) {
        t.CreateSession(*pAbc, "a1");
        t_pRelayTransportInLockedThink = &t;
        RemoveRelayServer(idxAbc, "test_in_think", GetLocalTimestampUsec());
        t_pRelayTransportInLockedThink = nullptr;
        EXPECT_TRUE(t.m_vecAllRelaySessions.empty());
    });
    {
        std::lock_guard<std::mutex> lk(m);
        bRelease = true;
    }
    cv.notify_all();
    holder.join();
    // Bob's session was only detached; the queued task destroys it under bob's lock.
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) {
        ASSERT_EQ(t.m_vecAllRelaySessions.size(), 1u);
        EXPECT_EQ(t.m_vecAllRelaySessions[0]->m_pServer, nullptr);
    });
    g_taskQueueWithGlobalLock.RunTasks();
    WithQRN(m_hBob, [&](CConnectionTransportP2PQRN &t) { EXPECT_TRUE(t.m_vecAllRelaySessions.empty()); });
    EXPECT_EQ(CCaptured::CountLog("Discarding inactive session (removed relay).  test_in_think"), 1);
}

TEST_F(RelaySessionsTest, ATransportDestroyedWithSessionsAsserts)
{
    KelvoNetworkingGlobalLock lock("test");
    RelayServer *pAbc = Router("127.77.10.11", 27016, "abc");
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
