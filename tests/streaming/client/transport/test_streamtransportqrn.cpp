// The relay and P2P stream transport over the networking library, in one process: a client
// transport on one sockets object and an accepting one on another, their transport signals
// carried by the test. Signals before BInit, empty and failing signal lists, refused connect
// requests, outgoing signals in call order, a detached signaling object, the ICE option,
// BNeedsSignaling per state, and a signaling object used on another thread while the
// transport is released.
#include <atomic>
#include <thread>

#include "../../../kelvonetworkingsockets/knl_p2p_fixture.h"
#include "common/web/webrequestmanager.h"
#include "streaming/client/session/networktest.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/client/transport/streamtransportqrn.h"
#include "streaming/common/streamsocket.h"

using namespace knltest;

namespace {

class StreamTransportQRNTest : public P2PFixture
{
protected:
    void TearDown() override
    {
        // The stream sockets thread polls the library through a transport: it ends (joined)
        // before the library objects go.
        ShutdownStreamSocketManager();
        for (CStreamTransportQRN *p : m_vecTransports)
            p->Release();
        CStreamTransportKelvoNetworkingSocketsBase::ClearLibraryObjects();
        P2PFixture::TearDown();
    }
    // A transport over that sockets object, initialised.
    CStreamTransportQRN *Make(IKelvoNetworkingSockets *pSockets, bool bClient, bool bICE = true, bool bInit = true)
    {
        CStreamTransportKelvoNetworkingSocketsBase::SetLibraryObjects(pSockets, &m_utils);
        auto *p = new CStreamTransportQRN(bClient, nullptr, nullptr, bICE);
        if (bInit) {
            EXPECT_TRUE(p->BInit());
        }
        m_vecTransports.push_back(p);
        return p;
    }
    // Moves every pending signal of one transport into the other; the results of the handlers.
    static std::vector<bool> Carry(CStreamTransportQRN *pFrom, CStreamTransportQRN *pTo)
    {
        std::vector<bool> v;
        CTransportSignalMsg msg;
        while (pFrom->BGetOutgoingSignal(&msg)) {
            v.push_back(pTo->BHandleTransportSignal(msg));
            msg.Clear();
        }
        return v;
    }
    // A client and an accepting transport carried to FindingRoute.
    void Pair(CStreamTransportQRN *&pClient, CStreamTransportQRN *&pServer)
    {
        pClient = Make(m_pAlice, true);
        pServer = Make(m_pBob, false);
        EXPECT_EQ(pClient->UpdateConnection(), k_EStreamTransportStateConnecting);
        EXPECT_EQ(pServer->UpdateConnection(), k_EStreamTransportStateNotStarted);
        for (int i = 0; i < 60; ++i) {
            AdvanceTestClockAndPoll(10000);
            Carry(pClient, pServer);
            Carry(pServer, pClient);
        }
    }
    static int ConnectionICEEnable(HKelvoNetConnection h)
    {
        int32 v = -2;
        size_t cb = sizeof(v);
        EKelvoNetworkingConfigDataType eType;
        GetConfigValue(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, k_EKelvoNetworkingConfigScope_Connection,
                       intptr_t(h), &eType, &v, &cb);
        return v;
    }

    std::vector<CStreamTransportQRN *> m_vecTransports;
};

TEST_F(StreamTransportQRNTest, SignalsBeforeBInitAreRefused)
{
    CStreamTransportQRN *p = Make(m_pBob, false, true, false);
    CTransportSignalMsg msg;
    EXPECT_FALSE(p->BHandleTransportSignal(msg));
}

TEST_F(StreamTransportQRNTest, ClientAndAcceptorReachFindingRouteThroughTransportSignals)
{
    CStreamTransportQRN *pClient = nullptr, *pServer = nullptr;
    Pair(pClient, pServer);
    EXPECT_EQ(pClient->GetState(), k_EStreamTransportStateConnecting);
    EXPECT_EQ(pServer->GetState(), k_EStreamTransportStateConnecting);
    EXPECT_EQ(State(pClient->GetConnection()), k_EKelvoNetworkingConnectionState_FindingRoute);
    EXPECT_EQ(State(pServer->GetConnection()), k_EKelvoNetworkingConnectionState_FindingRoute);
    EXPECT_STREQ(pServer->GetDescription().Get(), "finding route");
    EXPECT_STREQ(pClient->GetDescription().Get(), "") << "a client is in state 1 from its opening";
    // The client's connection has no peer identity of its own: it learnt bob's from the signals,
    // and asked for virtual port 0.
    WithP2P(pClient->GetConnection(), [&](CKelvoNetworkConnectionP2P &c) {
        char sz[128];
        c.m_identityRemote.ToString(sz, sizeof(sz));
        EXPECT_STREQ(sz, "str:bob");
        EXPECT_EQ(c.m_nRemoteVirtualPort, 0);
        EXPECT_EQ(c.m_connectionConfig.Unencrypted.Get(), 2);
        EXPECT_EQ(c.m_connectionConfig.TimeoutInitial.Get(), 20000);
    });
    EXPECT_TRUE(pClient->BNeedsSignaling());
    EXPECT_TRUE(pServer->BNeedsSignaling());
    EXPECT_EQ(ConnectionICEEnable(pClient->GetConnection()), 0x7fffffff);
    EXPECT_EQ(ConnectionICEEnable(pServer->GetConnection()), 0x7fffffff);
}

TEST_F(StreamTransportQRNTest, EmptyListStillUpdatesAndAFailingBlobStopsTheRest)
{
    CStreamTransportQRN *pServer = Make(m_pBob, false);
    CTransportSignalMsg empty;
    EXPECT_TRUE(pServer->BHandleTransportSignal(empty));
    EXPECT_EQ(pServer->GetState(), k_EStreamTransportStateNotStarted);

    // A client whose connection gets a garbage blob followed by a good one.
    CStreamTransportQRN *pClient = Make(m_pAlice, true);
    pClient->UpdateConnection();
    const HKelvoNetConnection hConn = pClient->GetConnection();
    AdvanceTestClockAndPoll(10000);
    CTransportSignalMsg connectRequest;
    ASSERT_TRUE(pClient->BGetOutgoingSignal(&connectRequest));
    CTransportSignalMsg bad;
    bad.add_qrn("\xff\xff\xff");
    bad.add_qrn(connectRequest.qrn(0)); // would make bob's transport accept, if it were reached
    CStreamTransportQRN *pServer2 = Make(m_pBob, false);
    EXPECT_FALSE(pServer2->BHandleTransportSignal(bad));
    EXPECT_EQ(pServer2->GetState(), k_EStreamTransportStateFailed);
    EXPECT_EQ(pServer2->GetConnection(), k_HKelvoNetConnection_Invalid);
    EXPECT_TRUE(m_pump.Context("bob").m_vecRequests.empty());
    EXPECT_FALSE(pServer2->BNeedsSignaling());
    EXPECT_EQ(State(hConn), k_EKelvoNetworkingConnectionState_Connecting);
}

TEST_F(StreamTransportQRNTest, ConnectRequestsOnAClientOrAConnectedTransportAreRefused)
{
    CStreamTransportQRN *pClient = Make(m_pAlice, true);
    pClient->UpdateConnection();
    AdvanceTestClockAndPoll(10000);
    CTransportSignalMsg request;
    ASSERT_TRUE(pClient->BGetOutgoingSignal(&request));

    CStreamTransportQRN *pOtherClient = Make(m_pBob, true);
    EXPECT_FALSE(pOtherClient->BHandleTransportSignal(request));

    CStreamTransportQRN *pServer = Make(m_pBob, false);
    EXPECT_TRUE(pServer->BHandleTransportSignal(request));
    const HKelvoNetConnection hFirst = pServer->GetConnection();
    ASSERT_NE(hFirst, k_HKelvoNetConnection_Invalid);
    // A second client's request reaches a transport that already has its connection.
    CStreamTransportQRN *pClient2 = Make(m_pAlice, true);
    pClient2->UpdateConnection();
    AdvanceTestClockAndPoll(10000);
    CTransportSignalMsg request2;
    ASSERT_TRUE(pClient2->BGetOutgoingSignal(&request2));
    CStreamTransportKelvoNetworkingSocketsBase::SetLibraryObjects(m_pBob, &m_utils);
    EXPECT_FALSE(pServer->BHandleTransportSignal(request2));
    EXPECT_EQ(pServer->GetConnection(), hFirst);
}

TEST_F(StreamTransportQRNTest, OutgoingSignalsComeInCallOrderAndStopAfterClose)
{
    CStreamTransportQRN *pClient = Make(m_pAlice, true);
    pClient->UpdateConnection();
    IKelvoNetworkingConnectionSignaling *pSignaling = nullptr;
    WithP2P(pClient->GetConnection(), [&](CKelvoNetworkConnectionP2P &c) { pSignaling = c.m_pSignaling; });
    ASSERT_NE(pSignaling, nullptr);
    KelvoNetConnectionInfo_t info{};
    for (const char *psz : {"one", "two", "three"})
        EXPECT_TRUE(pSignaling->SendSignal(pClient->GetConnection(), info, psz, int(std::strlen(psz))));
    CTransportSignalMsg msg;
    ASSERT_TRUE(pClient->BGetOutgoingSignal(&msg));
    ASSERT_EQ(msg.qrn_size(), 3);
    EXPECT_EQ(msg.qrn(0), "one");
    EXPECT_EQ(msg.qrn(1), "two");
    EXPECT_EQ(msg.qrn(2), "three");
    EXPECT_FALSE(pClient->BGetOutgoingSignal(&msg));

    // Closed: the library still holds the signaling object, which is now detached.
    const HKelvoNetConnection h = pClient->GetConnection();
    pClient->CloseConnection(1000, "done");
    EXPECT_FALSE(pSignaling->SendSignal(h, info, "four", 4));
    EXPECT_FALSE(pClient->BGetOutgoingSignal(&msg));
    EXPECT_EQ(pClient->GetState(), k_EStreamTransportStateClosed);
    EXPECT_FALSE(pClient->BNeedsSignaling());
}

TEST_F(StreamTransportQRNTest, ICEFlagOffSwitchesICEOffOnTheConnection)
{
    CStreamTransportQRN *pClient = Make(m_pAlice, true, false);
    pClient->UpdateConnection();
    EXPECT_EQ(ConnectionICEEnable(pClient->GetConnection()), 0);
    WithP2P(pClient->GetConnection(), [&](CKelvoNetworkConnectionP2P &c) { EXPECT_EQ(c.m_pTransportICE, nullptr); });
}

TEST_F(StreamTransportQRNTest, FailedOpenFailsTheTransport)
{
    // No certificate: no relay network access, so the library refuses the connection.
    CP2PTestSockets *pNoCert = NewP2PSockets();
    CStreamTransportQRN *p = Make(pNoCert, true);
    EXPECT_EQ(p->UpdateConnection(), k_EStreamTransportStateFailed);
    EXPECT_FALSE(p->BNeedsSignaling());
    CTransportSignalMsg msg;
    EXPECT_FALSE(p->BGetOutgoingSignal(&msg));
}

TEST_F(StreamTransportQRNTest, SignalingUsedOnAnotherThreadWhileTheTransportIsReleased)
{
    CStreamTransportQRN *pClient = Make(m_pAlice, true);
    pClient->UpdateConnection();
    m_vecTransports.pop_back(); // released below
    const HKelvoNetConnection h = pClient->GetConnection();
    IKelvoNetworkingConnectionSignaling *pSignaling = nullptr;
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) { pSignaling = c.m_pSignaling; });
    ASSERT_NE(pSignaling, nullptr);
    std::atomic<bool> bStarted{false};
    std::atomic<int> nRefused{0};
    std::thread t([&] {
        KelvoNetConnectionInfo_t info{};
        bStarted = true;
        for (int i = 0; i < 20000; ++i)
            nRefused += !pSignaling->SendSignal(h, info, "s", 1);
    });
    while (!bStarted)
        std::this_thread::yield();
    pClient->Release();
    t.join();
    KelvoNetConnectionInfo_t info{};
    EXPECT_FALSE(pSignaling->SendSignal(h, info, "s", 1));
    EXPECT_GE(nRefused.load(), 0);
}

TEST_F(StreamTransportQRNTest, NeedsSignalingUntilFailedOrClosed)
{
    CStreamTransportQRN *pClient = nullptr, *pServer = nullptr;
    Pair(pClient, pServer);
    EXPECT_TRUE(pServer->BNeedsSignaling());
    // The peer's library gives up: its ConnectionClosed signal closes the client's connection,
    // which the client follows to Closed.
    WithP2P(pServer->GetConnection(), [&](CKelvoNetworkConnectionP2P &c) {
        c.ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_Generic, "%s", "host gave up");
    });
    Carry(pServer, pClient);
    EXPECT_EQ(pClient->GetState(), k_EStreamTransportStateClosed);
    EXPECT_FALSE(pClient->BNeedsSignaling());
    EXPECT_STREQ(pClient->GetDescription().Get(), "Closed by peer 'host gave up' (5001)");
    EXPECT_EQ(pServer->UpdateConnection(), k_EStreamTransportStateFailed);
    EXPECT_FALSE(pServer->BNeedsSignaling());
}

// The session's signalling client opens the remote-client service at Connect: its web requests
// go to loopback's discard port (refused), for either realm, never to a name lookup.
void PointWebRequestsAtLoopback()
{
    SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:9");
    SetWebAPIHost(k_EWebAPIHostChina, "127.0.0.1:9");
}

TEST_F(StreamTransportQRNTest, StreamClientConnectsOverTransport4)
{
    PointWebRequestsAtLoopback();
    CIPAndPort adr;
    adr.SetIPv4(0x7f000001);
    adr.SetPort(27031);
    {
        // Without the library client the transport does not start and the session stays Idle.
        CStreamTransportKelvoNetworkingSocketsBase::SetLibraryObjects(nullptr, nullptr);
        CStreamClient client;
        EXPECT_FALSE(client.Connect(k_nStreamTransportQRN, 1, 0, 0, adr, "", "", false));
        EXPECT_EQ(client.GetSessionState(), k_ESessionStateIdle);
    }
    CStreamTransportKelvoNetworkingSocketsBase::SetLibraryObjects(m_pAlice, &m_utils);
    CStreamClient client;
    ASSERT_TRUE(client.Connect(k_nStreamTransportQRN, 1, 0, 0, adr, "", "", false));
    EXPECT_EQ(client.GetSessionState(), k_ESessionStateConnecting);
    client.Disconnect();
    EXPECT_EQ(client.GetSessionState(), k_ESessionStateIdle);
}

TEST_F(StreamTransportQRNTest, NetworkTestOverTransport4FailsWhenConnectingGivesUp)
{
    // Nobody answers the transport's signals: the network test's connection layer gives up on
    // the test clock, and the test ends as failed.
    PointWebRequestsAtLoopback();
    CStreamTransportKelvoNetworkingSocketsBase::SetLibraryObjects(m_pAlice, &m_utils);
    CIPAndPort adr;
    adr.SetIPv4(0x7f000001);
    adr.SetPort(27031);
    const std::string sKey(32, '\x05');
    CNetworkTest test;
    test.SetSessionKey(reinterpret_cast<const uint8 *>(sKey.data()), uint32(sKey.size()));
    ASSERT_TRUE(test.Start(1, k_nStreamTransportQRN, 0, adr, "", "", false));
    for (int i = 0; i < 2000 && test.GetSessionState() == CNetworkTest::k_ESessionStateIdle &&
                    test.GetStatus() == k_ENetworkTestStatusRunning;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 60 && test.GetStatus() == k_ENetworkTestStatusRunning; ++i) {
        AdvanceTestClockAndPoll(500000);
        for (int j = 0; j < 20 && test.GetStatus() == k_ENetworkTestStatusRunning; ++j)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusFailed);
}

} // namespace
