// Connections of the networking library: handle lookups, the state machine, think and
// time-outs on the test clock, creation and ids, message queues, the receive path and send
// entries, poll groups and the ping tracker, driven through the "test" connection type.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "knl_captured.h"
#include "knl_testconnection.h"

using namespace knltest;

namespace {

// Status changes the callback saw, per connection, in order.
std::mutex g_mutexChanges;
std::map<HKelvoNetConnection, std::vector<std::pair<int, int>>> g_mapChanges;
std::map<HKelvoNetConnection, int> g_mapLastEndReason;
std::atomic<int> g_nCallbacksWithLockHeld{0};

void OnStatusChanged(KelvoNetConnectionStatusChangedCallback_t *p)
{
    // No library lock may be held here: another thread must be able to take the global lock.
    std::atomic<bool> bTaken{false};
    std::thread t([&] {
        if (KelvoNetworkingGlobalLock::TryLock("probe", 1000)) {
            bTaken = true;
            KelvoNetworkingGlobalLock::Unlock();
        }
    });
    t.join();
    if (!bTaken)
        ++g_nCallbacksWithLockHeld;
    std::lock_guard<std::mutex> lock(g_mutexChanges);
    g_mapChanges[p->m_hConn].push_back({p->m_eOldState, p->m_info.m_eState});
    g_mapLastEndReason[p->m_hConn] = p->m_info.m_eEndReason;
}

void SetGlobalInt(EKelvoNetworkingConfigValue e, int32 v)
{
    ASSERT_TRUE(SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, &v));
}
void ResetGlobal(EKelvoNetworkingConfigValue e)
{
    SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, nullptr);
}

class KnlConnections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(m_bManual);
        CCaptured::Get().Clear();
        {
            std::lock_guard<std::mutex> lock(g_mutexChanges);
            g_mapChanges.clear();
            g_mapLastEndReason.clear();
        }
        SetAssertHookForTesting(CCaptured::OnAssert);
        m_pSockets = new CTestSockets(&m_utils);
        char errMsg[1024] = {};
        ASSERT_TRUE(m_pSockets->BInitLowLevelAndRegister(errMsg)) << errMsg;
        InternalSetDebugOutputFunction(k_ESpewLevel_Verbose, CCaptured::Log);
        void *fn = reinterpret_cast<void *>(&OnStatusChanged);
        SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Interface,
                       intptr_t(m_pSockets), k_EKelvoNetworkingConfigType_Ptr, &fn);
    }
    void TearDown() override
    {
        m_pSockets->Destroy();
        InternalSetDebugOutputFunction(0, nullptr);
        SetAssertHookForTesting(nullptr);
        for (auto e : {k_EKelvoNetworkingConfig_RecvBufferSize, k_EKelvoNetworkingConfig_RecvBufferMessages,
                       k_EKelvoNetworkingConfig_RecvMaxMessageSize, k_EKelvoNetworkingConfig_TimeoutInitial,
                       k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfig_MTU_PacketSize,
                       k_EKelvoNetworkingConfig_LogLevel_Message})
            ResetGlobal(e);
    }

    // A connection brought to Connected (outgoing, peer accepted).
    HKelvoNetConnection Connected()
    {
        HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
        EXPECT_NE(h, 0u);
        WithConnection(h, [](CTestConnection &c) { c.PeerAccepted(GetLocalTimestampUsec()); });
        return h;
    }
    int State(HKelvoNetConnection h)
    {
        int s = 99;
        WithConnection(h, [&](CTestConnection &c) { s = c.GetState(); });
        return s;
    }
    std::vector<std::pair<int, int>> Changes(HKelvoNetConnection h)
    {
        m_pSockets->RunCallbacks();
        std::lock_guard<std::mutex> lock(g_mutexChanges);
        return g_mapChanges[h];
    }

    bool m_bManual = true;
    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
};

// ---------------------------------------------------------------------------------------------
// State machine
// ---------------------------------------------------------------------------------------------

TEST_F(KnlConnections, CloseReasonsByCode)
{
    struct Row
    {
        int nReason;
        const char *pszDebug;
        int nExpectCode;
        const char *pszExpectText;
    } rows[] = {
        {0, nullptr, 1000, "Application closed connection"},
        {1500, "", 1500, "Application closed connection"},
        {2500, nullptr, 2500, "Application closed connection in an unusual way"},
        {2500, "bye", 2500, "bye"},
        {5000, "ignored", 1999, "Invalid numeric reason code"},
        {999, nullptr, 1999, "Invalid numeric reason code"},
    };
    for (const Row &r : rows) {
        HKelvoNetConnection h = Connected();
        ASSERT_TRUE(m_pSockets->CloseConnection(h, r.nReason, r.pszDebug, false));
        WithConnection(h, [&](CTestConnection &c) {
            EXPECT_EQ(c.m_eCloseReason, r.nExpectCode) << r.nReason;
            EXPECT_STREQ(c.m_szCloseDebug, r.pszExpectText) << r.nReason;
            EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_FinWait);
        });
        // Closed: unknown to the API.
        EXPECT_FALSE(m_pSockets->CloseConnection(h, 0, nullptr, false));
        auto v = Changes(h);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[2], std::make_pair(3, 0));
    }
}

TEST_F(KnlConnections, PeerCloseKeepsItsReasonAndFirstProblemWins)
{
    HKelvoNetConnection h = Connected();
    WithConnection(h, [](CTestConnection &c) { c.ConnectionState_ClosedByPeer(4321, "peer says bye"); });
    EXPECT_EQ(State(h), k_EKelvoNetworkingConnectionState_ClosedByPeer);
    m_pSockets->CloseConnection(h, 1234, "app text", false);
    WithConnection(h, [](CTestConnection &c) {
        EXPECT_EQ(c.m_eCloseReason, 4321);
        EXPECT_STREQ(c.m_szCloseDebug, "peer says bye");
        EXPECT_EQ(c.GetWireState(), k_EKelvoNetworkingConnectionState_ClosedByPeer);
    });

    HKelvoNetConnection h2 = Connected();
    WithConnection(h2, [](CTestConnection &c) {
        c.ConnectionState_ProblemDetectedLocally(5001, "first %d", 1);
        c.ConnectionState_ProblemDetectedLocally(5002, "second");
        EXPECT_EQ(c.m_eCloseReason, 5001);
        EXPECT_STREQ(c.m_szCloseDebug, "first 1");
    });
    // In Linger a local problem replaces the reason and ends the linger.
    HKelvoNetConnection h3 = Connected();
    WithConnection(h3, [](CTestConnection &c) { c.m_senderState.m_cbSentUnackedReliable = 10; });
    m_pSockets->CloseConnection(h3, 0, nullptr, true);
    WithConnection(h3, [](CTestConnection &c) {
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_Linger);
        EXPECT_EQ(c.GetWireState(), k_EKelvoNetworkingConnectionState_Connected);
        c.ConnectionState_ProblemDetectedLocally(5003, "late");
        EXPECT_EQ(c.m_eCloseReason, 5003);
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_FinWait);
        c.m_senderState.m_cbSentUnackedReliable = 0;
    });
}

TEST_F(KnlConnections, TransitionTable)
{
    // (start state, event) -> (state, wire state). Events: P peer closed, L local problem,
    // F FinWait, C app close.
    enum EEvent { P, L, F, C };
    struct Row
    {
        int eStart;
        EEvent ev;
        int eState, eWire;
    } rows[] = {
        {1, P, 4, 4}, {2, P, 4, 4}, {3, P, 4, 4}, {4, P, 4, 4}, {5, P, 5, 5}, {-2, P, -1, -1},
        {1, L, 5, 5}, {2, L, 5, 5}, {3, L, 5, 5}, {4, L, 4, 4}, {5, L, 5, 5}, {-2, L, -1, -1},
        {1, F, -1, -1}, {2, F, -1, -1}, {3, F, -1, -1}, {4, F, -1, 4}, {5, F, -1, 5}, {-2, F, -1, -1},
        {1, C, -1, -1}, {2, C, -1, -1}, {3, C, -1, -1}, {4, C, -1, 4}, {5, C, -1, 5}, {-2, C, -1, -1},
    };
    for (const Row &r : rows) {
        HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
        WithConnection(h, [&](CTestConnection &c) {
            int64 now = GetLocalTimestampUsec();
            switch (r.eStart) {
            case 2: c.ConnectionState_FindingRoute(now); break;
            case 3: c.PeerAccepted(now); break;
            case 4: c.PeerAccepted(now); c.ConnectionState_ClosedByPeer(4000, "x"); break;
            case 5: c.PeerAccepted(now); c.ConnectionState_ProblemDetectedLocally(5001, "x"); break;
            case -2: c.PeerAccepted(now); c.m_senderState.m_cbPendingReliable = 1; c.APICloseConnection(0, "", true); break;
            default: break;
            }
            ASSERT_EQ(int(c.GetState()), r.eStart);
            c.m_senderState.m_cbPendingReliable = 0;
            switch (r.ev) {
            case P: c.ConnectionState_ClosedByPeer(4001, "p"); break;
            case L: c.ConnectionState_ProblemDetectedLocally(5005, "l"); break;
            case F: c.ConnectionState_FinWait(); break;
            case C: c.APICloseConnection(0, "", false); break;
            }
            EXPECT_EQ(int(c.GetState()), r.eState) << r.eStart << "/" << int(r.ev);
            EXPECT_EQ(int(c.GetWireState()), r.eWire) << r.eStart << "/" << int(r.ev);
        });
    }
}

TEST_F(KnlConnections, SameStateTwiceAndNoneToProblemPostNothing)
{
    HKelvoNetConnection h = Connected();
    WithConnection(h, [](CTestConnection &c) {
        int64 t = c.m_usecWhenEnteredState;
        c.SetState(k_EKelvoNetworkingConnectionState_Connected, t + 999);
        EXPECT_EQ(c.m_usecWhenEnteredState, t);
    });
    EXPECT_EQ(Changes(h).size(), 2u); // 0 -> 1, 1 -> 3

    // A crypto failure during creation: None -> ProblemDetectedLocally posts nothing.
    HKelvoNetConnection h2;
    CTestConnection *p;
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        p = new CTestConnection(m_pSockets, connLock);
        char err[1024];
        ASSERT_TRUE(p->BInitConnectionCommon(GetLocalTimestampUsec(), 0, nullptr, err));
        p->SetState(k_EKelvoNetworkingConnectionState_ProblemDetectedLocally, GetLocalTimestampUsec());
        h2 = p->m_hConnectionSelf;
    }
    EXPECT_TRUE(Changes(h2).empty());
    WithConnection(h2, [](CTestConnection &c) { c.QueueDestroy(); });
}

TEST_F(KnlConnections, IncomingClosedUnacceptedAndAcceptTwice)
{
    HKelvoNetConnection h = CreateTestConnection(m_pSockets, true);
    m_pSockets->RunCallbacks();
    ASSERT_TRUE(m_pSockets->CloseConnection(h, 0, nullptr, false));
    WithConnection(h, [](CTestConnection &c) {
        EXPECT_EQ(c.m_eCloseReason, 1000);
        EXPECT_STREQ(c.m_szCloseDebug, "Application closed connection");
    });
    auto v = Changes(h);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1], std::make_pair(1, 0));

    HKelvoNetConnection h2 = CreateTestConnection(m_pSockets, true);
    EXPECT_EQ(m_pSockets->AcceptConnection(h2), k_EResultOK);
    EXPECT_EQ(State(h2), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(m_pSockets->AcceptConnection(h2), k_EResultInvalidState);
    // An outgoing connection cannot be accepted.
    HKelvoNetConnection h3 = CreateTestConnection(m_pSockets, false);
    EXPECT_EQ(m_pSockets->AcceptConnection(h3), k_EResultInvalidParam);
    // Symmetric mode: the second accept is a duplicate request.
    HKelvoNetConnection h4 = CreateTestConnection(m_pSockets, true);
    WithConnection(h4, [](CTestConnection &c) {
        c.m_connectionConfig.SymmetricConnect.m_eState = ConfigValueBase::kESet;
        c.m_connectionConfig.SymmetricConnect.m_data = 1;
    });
    EXPECT_EQ(m_pSockets->AcceptConnection(h4), k_EResultOK);
    EXPECT_EQ(m_pSockets->AcceptConnection(h4), k_EResultDuplicateRequest);
}

TEST_F(KnlConnections, SevenValuesLockAndIncomingLocksOnlyOnAccept)
{
    HKelvoNetConnection hIn = CreateTestConnection(m_pSockets, true);
    WithConnection(hIn, [](CTestConnection &c) { EXPECT_FALSE(c.m_connectionConfig.Unencrypted.IsLocked()); });
    int32 v = 2;
    EXPECT_TRUE(SetConfigValue(k_EKelvoNetworkingConfig_Unencrypted, k_EKelvoNetworkingConfigScope_Connection,
                               intptr_t(hIn), k_EKelvoNetworkingConfigType_Int32, &v));
    m_pSockets->AcceptConnection(hIn);
    WithConnection(hIn, [](CTestConnection &c) {
        const ConnectionConfig &k = c.m_connectionConfig;
        for (const ConfigValueBase *p : {static_cast<const ConfigValueBase *>(&k.IP_AllowWithoutAuth),
                                         static_cast<const ConfigValueBase *>(&k.IPLocalHost_AllowWithoutAuth),
                                         static_cast<const ConfigValueBase *>(&k.Unencrypted),
                                         static_cast<const ConfigValueBase *>(&k.SymmetricConnect),
                                         static_cast<const ConfigValueBase *>(&k.QRNClient_DevTicket),
                                         static_cast<const ConfigValueBase *>(&k.P2P_Transport_ICE_Enable),
                                         static_cast<const ConfigValueBase *>(&k.P2P_Transport_ICE_Implementation)})
            EXPECT_TRUE(p->IsLocked());
        EXPECT_EQ(k.Unencrypted.Get(), 2);
    });
    v = 0;
    EXPECT_FALSE(SetConfigValue(k_EKelvoNetworkingConfig_Unencrypted, k_EKelvoNetworkingConfigScope_Connection,
                                intptr_t(hIn), k_EKelvoNetworkingConfigType_Int32, &v));
}

TEST_F(KnlConnections, InfoFlagsDescriptionAndPurgeAtClose)
{
    HKelvoNetConnection h = Connected();
    m_pSockets->SetConnectionName(h, "name");
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pSockets->GetConnectionInfo(h, &info));
    EXPECT_EQ(info.m_nFlags, 3); // not authenticated, NULL cipher
    EXPECT_EQ(info.m_eState, 3);
    char szExpect[128];
    std::snprintf(szExpect, sizeof(szExpect), "#%u test 'name'", h);
    EXPECT_STREQ(info.m_szConnectionDescription, szExpect);
    char szName[8];
    EXPECT_TRUE(m_pSockets->GetConnectionName(h, szName, 3));
    EXPECT_STREQ(szName, "na");

    WithConnection(h, [](CTestConnection &c) {
        c.ReceivedMessageData("abc", 3, 0, 1, 0, GetLocalTimestampUsec());
        EXPECT_EQ(c.m_queueRecvMessages.m_nMessageCount, 1);
    });
    m_pSockets->CloseConnection(h, 0, nullptr, false);
    WithConnection(h, [](CTestConnection &c) { EXPECT_TRUE(c.m_queueRecvMessages.empty()); });
}

// ---------------------------------------------------------------------------------------------
// Sockets interface: handles
// ---------------------------------------------------------------------------------------------

TEST_F(KnlConnections, UnknownHandlesGiveEachOperationsColumn)
{
    HKelvoNetConnection hLive = Connected();
    HKelvoNetConnection hClosed = Connected();
    m_pSockets->CloseConnection(hClosed, 0, nullptr, false); // FinWait
    HKelvoNetPollGroup hGroup = m_pSockets->CreatePollGroup();
    // Handle 0, a closed (stale) one, one with other upper bits, a poll-group handle.
    HKelvoNetConnection arBad[] = {0, hClosed, hLive ^ 0x00010000u, hGroup};
    for (HKelvoNetConnection h : arBad) {
        KelvoNetworkingMessage_t *pMsg = nullptr;
        KelvoNetConnectionRealTimeStatus_t st;
        char buf[16];
        int64 n;
        EXPECT_EQ(m_pSockets->AcceptConnection(h), k_EResultInvalidParam);
        EXPECT_FALSE(m_pSockets->CloseConnection(h, 0, nullptr, false));
        EXPECT_FALSE(m_pSockets->SetConnectionUserData(h, 5));
        EXPECT_EQ(m_pSockets->GetConnectionUserData(h), -1);
        EXPECT_FALSE(m_pSockets->GetConnectionName(h, buf, sizeof(buf)));
        EXPECT_EQ(m_pSockets->SendMessageToConnection(h, "x", 1, 0, &n), k_EResultInvalidParam);
        EXPECT_EQ(m_pSockets->FlushMessagesOnConnection(h), k_EResultInvalidParam);
        EXPECT_EQ(m_pSockets->ReceiveMessagesOnConnection(h, &pMsg, 1), -1);
        EXPECT_FALSE(m_pSockets->GetConnectionInfo(h, nullptr));
        EXPECT_EQ(m_pSockets->GetConnectionRealTimeStatus(h, &st, 0, nullptr), k_EResultNoConnection);
        EXPECT_EQ(m_pSockets->GetDetailedConnectionStatus(h, buf, sizeof(buf)), -1);
        EXPECT_EQ(m_pSockets->ConfigureConnectionLanes(h, 1, nullptr, nullptr), k_EResultNoConnection);
        EXPECT_FALSE(m_pSockets->SetConnectionPollGroup(h, hGroup));
        EXPECT_EQ(m_pSockets->GetRemoteFakeIPForConnection(h, nullptr), k_EResultInvalidParam);
    }
    // A closed connection is still reachable through configuration access.
    int32 v = 0;
    size_t cb = sizeof(v);
    EKelvoNetworkingConfigDataType eType;
    EXPECT_EQ(GetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_Connection,
                             intptr_t(hClosed), &eType, &v, &cb),
              k_EKelvoNetworkingConfigResult_OKInherited);
    EXPECT_EQ(GetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_Connection,
                             intptr_t(hLive ^ 0x00010000u), &eType, &v, &cb),
              k_EKelvoNetworkingConfigResult_BadScopeObject);
    // Wrong kinds.
    EXPECT_FALSE(m_pSockets->CloseListenSocket(hGroup));
    EXPECT_GE(CCaptured::CountAsserts("A poll group handle was used where a listen socket handle was expected"), 1);
    EXPECT_FALSE(m_pSockets->DestroyPollGroup(0x00010001u));
    EXPECT_GE(CCaptured::CountAsserts("A listen socket handle was used where a poll group handle was expected"), 1);
    EXPECT_TRUE(m_pSockets->SetConnectionUserData(hLive, 9));
    EXPECT_EQ(m_pSockets->GetConnectionUserData(hLive), 9);
}

TEST_F(KnlConnections, SendMessagesBatch)
{
    HKelvoNetConnection hA = Connected();
    HKelvoNetConnection hB = Connected();
    HKelvoNetConnection hGone = Connected();
    m_pSockets->CloseConnection(hGone, 0, nullptr, false);
    auto Make = [](HKelvoNetConnection h, int cb) {
        auto *m = CKelvoNetworkingMessage::New(uint32(cb));
        m->m_conn = h;
        return static_cast<KelvoNetworkingMessage_t *>(m);
    };
    // Not owned: B's second message is too big, so B's third is not sent.
    KelvoNetworkingMessage_t *ar[] = {Make(hB, 1), nullptr, Make(0, 1), Make(hA, 1), Make(hGone, 1),
                                      Make(hB, k_cbMaxKelvoNetworkingSocketsMessageSizeSend + 1), Make(hGone, 1),
                                      Make(hA, 2), Make(hB, 1)};
    KelvoNetworkingMessage_t *arCopy[9];
    std::memcpy(arCopy, ar, sizeof(ar));
    int64 res[9];
    m_pSockets->SendMessages(9, ar, res, false);
    EXPECT_EQ(res[1], -8);
    EXPECT_EQ(res[2], -8);
    EXPECT_EQ(res[4], -8);
    EXPECT_EQ(res[6], 0);
    EXPECT_EQ(res[5], -8);
    EXPECT_EQ(res[8], 0);
    EXPECT_EQ(res[3], 1);
    EXPECT_EQ(res[7], 2); // A's order kept
    EXPECT_EQ(res[0], 1);
    for (int i : {0, 3, 7})
        EXPECT_EQ(ar[i], nullptr) << i;
    for (int i : {2, 4, 5, 6, 8}) {
        EXPECT_EQ(ar[i], arCopy[i]) << i;
        ar[i]->Release();
    }
    // Owned: the library releases what it did not send (ASan checks the rest).
    KelvoNetworkingMessage_t *ar2[] = {Make(0, 1), Make(hGone, 1), Make(hA, 3)};
    m_pSockets->SendMessages(3, ar2, nullptr, true);
    WithConnection(hA, [](CTestConnection &c) { EXPECT_EQ(c.m_senderState.m_messagesQueued.m_nMessageCount, 3); });
}

TEST_F(KnlConnections, DetailedStatusNeedsAndKillConnections)
{
    HKelvoNetConnection h = Connected();
    int n = m_pSockets->GetDetailedConnectionStatus(h, nullptr, 0);
    ASSERT_GT(n, 1024);
    std::vector<char> buf(size_t(n - 1024));
    EXPECT_EQ(m_pSockets->GetDetailedConnectionStatus(h, buf.data(), int(buf.size())), 0);
    EXPECT_NE(std::string(buf.data()).find("End-to-end connection: connected\n"), std::string::npos);

    HKelvoNetConnection hLinger = Connected();
    WithConnection(hLinger, [](CTestConnection &c) { c.m_senderState.m_cbPendingReliable = 5; });
    m_pSockets->CloseConnection(hLinger, 0, nullptr, true);
    EXPECT_EQ(State(hLinger), k_EKelvoNetworkingConnectionState_Linger);
    // Linger and lanes after a peer close.
    HKelvoNetConnection hPeerClosed = Connected();
    WithConnection(hPeerClosed, [](CTestConnection &c) { c.ConnectionState_ClosedByPeer(4000, ""); });
    EXPECT_EQ(m_pSockets->ConfigureConnectionLanes(hPeerClosed, 1, nullptr, nullptr), k_EResultInvalidState);
    m_pSockets->KillConnections();
    EXPECT_FALSE(WithConnection(h, [](CTestConnection &) {}));
    EXPECT_FALSE(WithConnection(hLinger, [](CTestConnection &) {}));
    EXPECT_EQ(CCaptured::CountLog("Cleaning up open connection on system shutdown"), 2);
    auto v = Changes(h);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back(), std::make_pair(3, 0));
    std::lock_guard<std::mutex> lock(g_mutexChanges);
    EXPECT_EQ(g_mapLastEndReason[h], 2999);
}

TEST_F(KnlConnections, LingerAndNoneUnknownToTheAPIButReachableByConfiguration)
{
    HKelvoNetConnection hLinger = Connected();
    WithConnection(hLinger, [](CTestConnection &c) { c.m_senderState.m_cbPendingReliable = 5; });
    m_pSockets->CloseConnection(hLinger, 0, nullptr, true);
    ASSERT_EQ(State(hLinger), k_EKelvoNetworkingConnectionState_Linger);

    // Registered but never started: state None.
    HKelvoNetConnection hNone;
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        auto *p = new CTestConnection(m_pSockets, connLock);
        char err[1024];
        ASSERT_TRUE(p->BInitConnectionCommon(GetLocalTimestampUsec(), 0, nullptr, err));
        hNone = p->m_hConnectionSelf;
    }
    ASSERT_EQ(State(hNone), k_EKelvoNetworkingConnectionState_None);

    for (HKelvoNetConnection h : {hLinger, hNone}) {
        int64 n;
        EXPECT_FALSE(m_pSockets->GetConnectionInfo(h, nullptr)) << h;
        EXPECT_EQ(m_pSockets->SendMessageToConnection(h, "x", 1, 0, &n), k_EResultInvalidParam) << h;
        EXPECT_FALSE(m_pSockets->CloseConnection(h, 0, nullptr, false)) << h;
        int32 v = 0;
        size_t cb = sizeof(v);
        EKelvoNetworkingConfigDataType eType;
        EXPECT_EQ(GetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_Connection,
                                 intptr_t(h), &eType, &v, &cb),
                  k_EKelvoNetworkingConfigResult_OKInherited)
            << h;
    }
    WithConnection(hLinger, [](CTestConnection &c) { c.m_senderState.m_cbPendingReliable = 0; });
    WithConnection(hNone, [](CTestConnection &c) { c.QueueDestroy(); });
}

// Handle 0 is refused before the table lock: with another thread holding that lock, every
// operation on handle 0 still returns.
TEST_F(KnlConnections, HandleZeroNeedsNoTableLock)
{
    std::atomic<bool> bHeld{false}, bDone{false}, bReleased{false};
    std::thread holder([&] {
        std::lock_guard<std::recursive_timed_mutex> lock(g_handleTablesLock.m_mutex);
        bHeld = true;
        // Generous: the calls below take microseconds.
        for (int i = 0; i < 30000 && !bDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bReleased = true;
    });
    while (!bHeld)
        std::this_thread::yield();
    KelvoNetworkingMessage_t *pMsg = nullptr;
    int64 n;
    char buf[16];
    EXPECT_FALSE(m_pSockets->CloseConnection(0, 0, nullptr, false));
    EXPECT_EQ(m_pSockets->SendMessageToConnection(0, "x", 1, 0, &n), k_EResultInvalidParam);
    EXPECT_EQ(m_pSockets->ReceiveMessagesOnConnection(0, &pMsg, 1), -1);
    EXPECT_FALSE(m_pSockets->GetConnectionInfo(0, nullptr));
    EXPECT_EQ(m_pSockets->GetDetailedConnectionStatus(0, buf, sizeof(buf)), -1);
    EXPECT_EQ(m_pSockets->FlushMessagesOnConnection(0), k_EResultInvalidParam);
    const bool bReleasedBeforeReturn = bReleased;
    bDone = true;
    holder.join();
    EXPECT_FALSE(bReleasedBeforeReturn);
}

TEST(KnlConnectionsHandles, GenerationWrapsBeforeBit28)
{
    uint32 n = 0;
    EXPECT_EQ(NextHandleGeneration(n), 0x10000u);
    n = 0x0FFF0000u;
    EXPECT_EQ(NextHandleGeneration(n), 0x10000u);
    n = 0x0FFE0000u;
    EXPECT_EQ(NextHandleGeneration(n), 0x0FFF0000u);
}

TEST_F(KnlConnections, ConfigurationScopesThreeAndFour)
{
    int32 v = 1234;
    HKelvoNetConnection h = Connected();
    EXPECT_TRUE(SetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_Connection,
                               intptr_t(h), k_EKelvoNetworkingConfigType_Int32, &v));
    WithConnection(h, [](CTestConnection &c) { EXPECT_EQ(c.m_connectionConfig.TimeoutConnected.Get(), 1234); });
    // Scope 3 names no listen socket in this build.
    EXPECT_FALSE(SetConfigValue(k_EKelvoNetworkingConfig_TimeoutConnected, k_EKelvoNetworkingConfigScope_ListenSocket,
                                intptr_t(1), k_EKelvoNetworkingConfigType_Int32, &v));
    int64 ud = 77;
    EXPECT_TRUE(SetConfigValue(k_EKelvoNetworkingConfig_ConnectionUserData, k_EKelvoNetworkingConfigScope_Connection,
                               intptr_t(h), k_EKelvoNetworkingConfigType_Int64, &ud));
    EXPECT_EQ(m_pSockets->GetConnectionUserData(h), 77);
}

// ---------------------------------------------------------------------------------------------
// Creation, ids, destruction
// ---------------------------------------------------------------------------------------------

TEST_F(KnlConnections, IdsOverManyCycles)
{
    std::deque<uint16> recent;
    for (int i = 0; i < 100000; ++i) {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        auto *p = new CTestConnection(m_pSockets, connLock);
        char err[1024];
        ASSERT_TRUE(p->BInitConnectionCommon(GetLocalTimestampUsec(), 0, nullptr, err)) << err;
        uint32 id = p->m_hConnectionSelf;
        ASSERT_NE(id & 0xFFFF, 0u);
        ASSERT_NE(id >> 16, 0u);
        ASSERT_EQ(std::find(recent.begin(), recent.end(), uint16(id)), recent.end()) << i;
        p->QueueDestroy();
        connLock.Unlock();
        CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
        recent.push_back(uint16(id));
        if (recent.size() > 256)
            recent.pop_front();
    }
}

TEST_F(KnlConnections, CreationLimitsOptionsAndUserData)
{
    std::string err;
    KelvoNetworkingConfigOption_t opt{};
    opt.m_eValue = EKelvoNetworkingConfigValue(1001);
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    EXPECT_EQ(CreateTestConnection(m_pSockets, false, 1, &opt, &err), 0u);
    EXPECT_EQ(err, "Error setting option 1001");
    EXPECT_EQ(CreateTestConnection(m_pSockets, false, 1, nullptr, &err), 0u);
    EXPECT_EQ(err, "Options list is NULL, but nOptions != 0?");
    EXPECT_NE(CreateTestConnection(m_pSockets, false, 0, nullptr, &err), 0u);

    // User data is pinned at creation.
    int64 ud = 5;
    SetConfigValue(k_EKelvoNetworkingConfig_ConnectionUserData, k_EKelvoNetworkingConfigScope_Interface,
                   intptr_t(m_pSockets), k_EKelvoNetworkingConfigType_Int64, &ud);
    HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
    ud = 6;
    SetConfigValue(k_EKelvoNetworkingConfig_ConnectionUserData, k_EKelvoNetworkingConfigScope_Interface,
                   intptr_t(m_pSockets), k_EKelvoNetworkingConfigType_Int64, &ud);
    EXPECT_EQ(m_pSockets->GetConnectionUserData(h), 5);

    // Dead stays mapped until the deferred deletes.
    WithConnection(h, [](CTestConnection &c) { c.QueueDestroy(); });
    {
        KelvoNetworkingGlobalLock lock("test");
        std::lock_guard<std::recursive_timed_mutex> t(g_handleTablesLock.m_mutex);
        EXPECT_EQ(g_mapConnections.count(uint16(h)), 1u);
    }
    EXPECT_FALSE(WithConnection(h, [](CTestConnection &) {}));
    KelvoNetworkingSockets_Poll(0);
    {
        std::lock_guard<std::recursive_timed_mutex> t(g_handleTablesLock.m_mutex);
        EXPECT_EQ(g_mapConnections.count(uint16(h)), 0u);
    }
}

TEST_F(KnlConnections, TooManyConnections)
{
    std::vector<HKelvoNetConnection> v;
    size_t nBase;
    {
        std::lock_guard<std::recursive_timed_mutex> t(g_handleTablesLock.m_mutex);
        nBase = g_mapConnections.size();
    }
    for (size_t i = nBase; i < 8191; ++i) {
        HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
        ASSERT_NE(h, 0u);
        v.push_back(h);
    }
    std::string err;
    EXPECT_EQ(CreateTestConnection(m_pSockets, false, 0, nullptr, &err), 0u);
    EXPECT_EQ(err, "Too many connections.");
}

// ---------------------------------------------------------------------------------------------
// Messages and queues
// ---------------------------------------------------------------------------------------------

TEST(KnlMessageQueue, RandomLinksAgainstAModel)
{
    std::mt19937 rng(12345);
    CKelvoNetworkingMessageQueue q1, q2;
    std::list<CKelvoNetworkingMessage *> m1, m2;
    std::vector<CKelvoNetworkingMessage *> all;
    for (int i = 0; i < 64; ++i) {
        auto *m = CKelvoNetworkingMessage::New(uint32(i % 7));
        all.push_back(m);
    }
    auto Check = [](CKelvoNetworkingMessageQueue &q, std::list<CKelvoNetworkingMessage *> &m,
                    CKelvoNetworkingMessage::LinkSet L) {
        int n = 0, cb = 0;
        auto it = m.begin();
        CKelvoNetworkingMessage *prev = nullptr;
        for (CKelvoNetworkingMessage *p = q.m_pFirst; p; p = (p->*L).m_pNext, ++it) {
            ASSERT_NE(it, m.end());
            ASSERT_EQ(*it, p);
            ASSERT_EQ((p->*L).m_pPrev, prev);
            prev = p;
            ++n;
            cb += p->m_cbSize;
        }
        ASSERT_EQ(it, m.end());
        ASSERT_EQ(q.m_pLast, prev);
        ASSERT_EQ(q.m_nMessageCount, n);
        ASSERT_EQ(q.m_nMessageSize, cb);
    };
    const auto L1 = &CKelvoNetworkingMessage::m_links;
    const auto L2 = &CKelvoNetworkingMessage::m_linksSecondaryQueue;
    for (int step = 0; step < 20000; ++step) {
        CKelvoNetworkingMessage *m = all[rng() % all.size()];
        bool bSecond = rng() & 1;
        auto &q = bSecond ? q2 : q1;
        auto &model = bSecond ? m2 : m1;
        auto L = bSecond ? L2 : L1;
        if ((m->*L).m_pQueue) {
            m->UnlinkFromQueue(L);
            model.remove(m);
        } else if (model.empty() || (rng() & 1)) {
            m->LinkToQueueTail(L, &q);
            model.push_back(m);
        } else {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            m->LinkBefore(*it, L, &q);
            model.insert(it, m);
        }
        Check(q, model, L);
    }
    // Taking through one queue takes a message out of both.
    KelvoNetworkingMessage_t *out[64];
    int n1 = q1.m_nMessageCount;
    EXPECT_EQ(q1.RemoveMessages(out, 0), 0);
    EXPECT_EQ(q1.RemoveMessages(out, 1000), n1);
    EXPECT_TRUE(q1.IsEmpty());
    for (int i = 0; i < n1; ++i)
        EXPECT_EQ(static_cast<CKelvoNetworkingMessage *>(out[i])->m_linksSecondaryQueue.m_pQueue, nullptr);
    while (q2.m_pFirst)
        q2.m_pFirst->Unlink();
    EXPECT_EQ(q2.m_nMessageCount, 0);
    EXPECT_EQ(q2.m_nMessageSize, 0);
    for (CKelvoNetworkingMessage *m : all)
        m->Release();
    // Purging releases what is queued.
    CKelvoNetworkingMessageQueue q3;
    for (int i = 0; i < 3; ++i)
        CKelvoNetworkingMessage::New(5)->LinkToQueueTail(L1, &q3);
    q3.PurgeMessages();
    EXPECT_TRUE(q3.IsEmpty());
    EXPECT_EQ(q3.m_pLast, nullptr);
    // Size 0: no payload, no payload function.
    auto *m0 = CKelvoNetworkingMessage::New(0);
    EXPECT_EQ(m0->m_pPayload, nullptr);
    EXPECT_EQ(m0->m_pfnFreePayload, nullptr);
    EXPECT_EQ(m0->m_nChannel, -1);
    m0->Release();
}

// Messages made on one thread and released on another, both ways at once, as the sockets thread
// and the application do: every message comes with its own payload and an invalid sender
// identity (or the one given), whichever block it reuses, and blocks still kept by threads
// that ended serve the threads after them.
TEST(KnlMessageQueue, MessagesCrossThreadsBothWays)
{
    std::mutex mutex;
    std::deque<CKelvoNetworkingMessage *> toA, toB;
    std::atomic<int> nBad{0};
    KelvoNetworkingIdentity idPeer;
    idPeer.SetGenericString("peer");
    auto Run = [&](std::deque<CKelvoNetworkingMessage *> &in, std::deque<CKelvoNetworkingMessage *> &out, int nSeed) {
        std::mt19937 gen{uint32(nSeed)};
        int nMade = 0, nTaken = 0;
        while (nMade < 4000 || nTaken < 4000) {
            if (nMade < 4000) {
                const uint32 cb = gen() % 2200; // every size class and beyond
                auto *m = CKelvoNetworkingMessage::New(cb, (nMade & 1) ? &idPeer : nullptr);
                if (cb > 0)
                    std::memset(m->m_pPayload, uint8(cb), cb);
                m->m_nMessageNumber = nMade++;
                std::lock_guard<std::mutex> lock(mutex);
                out.push_back(m);
            }
            CKelvoNetworkingMessage *m = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!in.empty()) {
                    m = in.front();
                    in.pop_front();
                }
            }
            if (!m)
                continue;
            const bool bPeer = (m->m_nMessageNumber & 1) != 0;
            bool bOK = m->m_identitySender.IsInvalid() != bPeer && (!bPeer || m->m_identitySender == idPeer);
            for (int i = 0; i < m->m_cbSize; ++i)
                bOK = bOK && static_cast<uint8 *>(m->m_pPayload)[i] == uint8(m->m_cbSize);
            nBad += !bOK;
            m->Release();
            ++nTaken;
        }
    };
    for (int round = 0; round < 3; ++round) {
        std::thread a([&] { Run(toA, toB, 1 + round); });
        std::thread b([&] { Run(toB, toA, 100 + round); });
        a.join();
        b.join();
        EXPECT_TRUE(toA.empty() && toB.empty());
    }
    EXPECT_EQ(nBad.load(), 0);
}

TEST_F(KnlConnections, SetUserDataRestampsQueuedMessagesOnly)
{
    HKelvoNetConnection h = Connected();
    m_pSockets->SetConnectionUserData(h, 7);
    WithConnection(h, [](CTestConnection &c) {
        for (int i = 1; i <= 2; ++i)
            c.ReceivedMessageData("a", 1, 0, i, 0, GetLocalTimestampUsec());
    });
    KelvoNetworkingMessage_t *p = nullptr;
    ASSERT_EQ(m_pSockets->ReceiveMessagesOnConnection(h, &p, 1), 1);
    m_pSockets->SetConnectionUserData(h, 42);
    KelvoNetworkingMessage_t *p2 = nullptr;
    ASSERT_EQ(m_pSockets->ReceiveMessagesOnConnection(h, &p2, 1), 1);
    EXPECT_EQ(p->m_nConnectionUserData, 7);
    EXPECT_EQ(p2->m_nConnectionUserData, 42);
    EXPECT_EQ(p2->m_conn, h);
    p->Release();
    p2->Release();
}

// ---------------------------------------------------------------------------------------------
// Receive path and send entry
// ---------------------------------------------------------------------------------------------

std::vector<int64> Numbers(CTestConnection &c)
{
    std::vector<int64> v;
    for (CKelvoNetworkingMessage *m = c.m_queueRecvMessages.m_pFirst; m; m = m->m_links.m_pNext)
        v.push_back(m->m_nMessageNumber);
    return v;
}

TEST_F(KnlConnections, ReceiveLimits)
{
    SetGlobalInt(k_EKelvoNetworkingConfig_RecvBufferSize, 4096);
    HKelvoNetConnection h = Connected();
    std::vector<char> data(5000);
    WithConnection(h, [&](CTestConnection &c) {
        int64 now = GetLocalTimestampUsec();
        EXPECT_TRUE(c.ReceivedMessageData(data.data(), 4000, 0, 1, 0, now));
        EXPECT_FALSE(c.ReceivedMessageData(data.data(), 97, 0, 2, 0, now));
        EXPECT_TRUE(c.ReceivedMessageData(data.data(), 96, 0, 3, 0, now));
    });
    SetGlobalInt(k_EKelvoNetworkingConfig_RecvBufferSize, 1 << 20);
    SetGlobalInt(k_EKelvoNetworkingConfig_RecvBufferMessages, 2);
    HKelvoNetConnection h2 = Connected();
    WithConnection(h2, [&](CTestConnection &c) {
        int64 now = GetLocalTimestampUsec();
        EXPECT_TRUE(c.ReceivedMessageData("a", 1, 0, 1, 0, now));
        EXPECT_TRUE(c.ReceivedMessageData("a", 1, 0, 2, 0, now));
        EXPECT_EQ(c.AllocateMessage(1, 0, now), nullptr);
        auto *m = CKelvoNetworkingMessage::New(1);
        EXPECT_FALSE(c.ReceivedMessage(m)); // a ready-made message too; released
        for (int i = 0; i < 20; ++i)
            c.AllocateMessage(1, 0, now);
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_Connected);
    });
    EXPECT_LE(CCaptured::CountLog("recv queue overflow"), 3);
    EXPECT_GE(CCaptured::CountLog("recv queue overflow"), 1);
    SetGlobalInt(k_EKelvoNetworkingConfig_RecvBufferMessages, 1000);
    SetGlobalInt(k_EKelvoNetworkingConfig_RecvMaxMessageSize, 1000);
    HKelvoNetConnection h3 = Connected();
    WithConnection(h3, [&](CTestConnection &c) {
        int64 now = GetLocalTimestampUsec();
        EXPECT_TRUE(c.ReceivedMessageData(data.data(), 1000, 0, 1, 0, now));
        EXPECT_FALSE(c.ReceivedMessageData(data.data(), 1001, 0, 2, 0, now));
        EXPECT_EQ(c.m_eCloseReason, 5002);
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
    });
}

TEST_F(KnlConnections, OutOfOrderInsertion)
{
    SetGlobalInt(k_EKelvoNetworkingConfig_LogLevel_Message, 5);
    struct Row
    {
        std::vector<int64> before;
        int64 n;
        std::vector<int64> after;
    } rows[] = {{{5, 6, 7}, 4, {4, 5, 6, 7}}, {{3, 6}, 4, {3, 4, 6}}, {{1, 2}, 3, {1, 2, 3}}};
    for (const Row &r : rows) {
        HKelvoNetConnection h = Connected();
        WithConnection(h, [&](CTestConnection &c) {
            for (int64 n : r.before)
                c.ReceivedMessageData("a", 1, 0, n, 0, GetLocalTimestampUsec());
            c.ReceivedMessageData("a", 1, 0, r.n, 0, GetLocalTimestampUsec());
            EXPECT_EQ(Numbers(c), r.after);
        });
    }
    EXPECT_EQ(CCaptured::CountLog("Received Msg 4 out of order.  3 message(s) queued with higher numbers, IDs 5 ... 7"), 1);
}

TEST_F(KnlConnections, SendEntries)
{
    HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
    int64 n = 0;
    EXPECT_EQ(m_pSockets->SendMessageToConnection(h, "x", 1, k_nKelvoNetworkingSend_Immediate, &n), k_EResultIgnored);
    EXPECT_EQ(n, -1);
    WithConnection(h, [](CTestConnection &c) { EXPECT_TRUE(c.m_senderState.m_messagesQueued.empty()); });
    EXPECT_EQ(m_pSockets->SendMessageToConnection(h, "x", 1, 0, &n), k_EResultOK);
    EXPECT_EQ(n, 1);
    std::vector<char> big(size_t(k_cbMaxKelvoNetworkingSocketsMessageSizeSend) + 1);
    // Room for the largest message beside the byte already queued (the send buffer's own limit
    // is the message protocol's test).
    WithConnection(h, [](CTestConnection &c) { c.m_connectionConfig.SendBufferSize.Set(2 * 1024 * 1024); });
    EXPECT_EQ(m_pSockets->SendMessageToConnection(h, big.data(), uint32(big.size() - 1), 0, &n), k_EResultOK);
    EXPECT_EQ(m_pSockets->SendMessageToConnection(h, big.data(), uint32(big.size()), 0, &n), k_EResultInvalidParam);
    WithConnection(h, [](CTestConnection &c) { c.ConnectionState_ClosedByPeer(4000, ""); });
    EXPECT_EQ(m_pSockets->SendMessageToConnection(h, "x", 1, 0, &n), k_EResultNoConnection);
    EXPECT_EQ(m_pSockets->FlushMessagesOnConnection(h), k_EResultNoConnection);

    HKelvoNetConnection h2 = Connected();
    KelvoNetConnectionRealTimeStatus_t st;
    KelvoNetConnectionRealTimeLaneStatus_t lanes[2];
    EXPECT_EQ(m_pSockets->GetConnectionRealTimeStatus(h2, &st, 2, lanes), k_EResultInvalidParam);
    EXPECT_EQ(m_pSockets->GetConnectionRealTimeStatus(h2, &st, 1, nullptr), k_EResultInvalidParam);
    EXPECT_EQ(m_pSockets->GetConnectionRealTimeStatus(h2, &st, -1, lanes), k_EResultInvalidParam);
    EXPECT_EQ(m_pSockets->ConfigureConnectionLanes(h2, 2, nullptr, nullptr), k_EResultInvalidParam);
    uint16 w0 = 0;
    EXPECT_EQ(m_pSockets->ConfigureConnectionLanes(h2, 1, nullptr, &w0), k_EResultInvalidParam);
    WithConnection(h2, [](CTestConnection &c) { c.m_statsEndToEnd.m_usecPeakJitterSinceStatusQuery = 1234; });
    EXPECT_EQ(m_pSockets->GetConnectionRealTimeStatus(h2, &st, 1, lanes), k_EResultOK);
    EXPECT_EQ(st.m_usecMaxJitter, 1234);
    EXPECT_EQ(m_pSockets->GetConnectionRealTimeStatus(h2, &st, 0, nullptr), k_EResultOK);
    EXPECT_EQ(st.m_usecMaxJitter, -1);
    EXPECT_EQ(st.m_flConnectionQualityLocal, -1.0f);
}


TEST_F(KnlConnections, PacketSizeLimits)
{
    HKelvoNetConnection h = Connected();
    WithConnection(h, [](CTestConnection &c) {
        c.m_cbCryptOverhead = 16;
        c.RefreshPacketSizeLimits(true);
        EXPECT_EQ(c.m_cbMaxPlaintextPayload, 1232);
        EXPECT_EQ(c.m_cbMaxUnfragmentedMessage, 1132);
        EXPECT_EQ(c.m_cbMaxReliableSegment, 1137);
        c.m_cbCryptOverhead = 0;
        c.RefreshPacketSizeLimits(true);
        EXPECT_EQ(c.m_cbMaxPlaintextPayload, 1248);
        EXPECT_EQ(c.m_cbMaxUnfragmentedMessage, 1148);
        EXPECT_EQ(c.m_cbMaxReliableSegment, 1153);
        // A lowered MTU waits while reliable data is unacknowledged.
        int32 v = 1000;
        c.m_connectionConfig.MTU_PacketSize.Set(v);
        c.m_senderState.m_cbSentUnackedReliable = 100;
        const uint16 hSeg = c.m_senderState.m_listSentReliableSegments.Insert(k_hSNPInvalid, "segments");
        c.RefreshPacketSizeLimits(false);
        EXPECT_EQ(c.m_cbPacketSizeLimit, 1300);
        c.m_senderState.m_cbSentUnackedReliable = 0;
        c.m_senderState.m_listSentReliableSegments.Remove(hSeg);
        c.RefreshPacketSizeLimits(false);
        EXPECT_EQ(c.m_cbPacketSizeLimit, 1000);
        EXPECT_EQ(c.m_cbMaxPlaintextPayload, 948);
    });
}

} // namespace
