// P2P connections and their rendezvous signalling, two sockets objects in one process with the
// signals carried by the test (drop, duplicate, reorder) on the test clock: connect entries and
// their refusals, the port texts, the handshake to FindingRoute, signal timing, the reliable
// message layer, closing signals and the signals that are refused.
#include "knl_ice_fake_session.h"
#include "knl_p2p_fixture.h"

using namespace knltest;

namespace {

class P2PTest : public P2PFixture
{
protected:
    // Alice connects, bob accepts; both reach FindingRoute. Returns alice's handle.
    HKelvoNetConnection ConnectToFindingRoute()
    {
        HKelvoNetConnection h = AliceConnects();
        EXPECT_NE(h, k_HKelvoNetConnection_Invalid);
        m_pump.Run(600000);
        EXPECT_EQ(State(h), k_EKelvoNetworkingConnectionState_FindingRoute);
        EXPECT_EQ(State(BobsConnection()), k_EKelvoNetworkingConnectionState_FindingRoute);
        return h;
    }
    // A signal from alice's connection to bob's, as alice's library would address it.
    CMsgKelvoNetworkingP2PRendezvous FromAliceTo(HKelvoNetConnection hAlice, HKelvoNetConnection hBob)
    {
        CMsgKelvoNetworkingP2PRendezvous msg;
        msg.set_from_identity("str:alice");
        msg.set_from_connection_id(hAlice);
        msg.set_to_connection_id(hBob);
        msg.set_to_identity("str:bob");
        msg.set_ice_enabled(true);
        msg.set_ack_reliable_msg(0);
        return msg;
    }
    bool DeliverToBob(const CMsgKelvoNetworkingP2PRendezvous &msg)
    {
        const std::string s = msg.SerializeAsString();
        return m_pBob->ReceivedP2PCustomSignal(s.data(), int(s.size()), &m_pump.Context("bob"));
    }
    static CMsgKelvoNetworkingP2PRendezvous_ReliableMessage IceMessage(const std::string &strCandidate)
    {
        CMsgKelvoNetworkingP2PRendezvous_ReliableMessage m;
        m.mutable_ice()->mutable_add_candidate()->set_candidate(strCandidate);
        return m;
    }
};

// ---------------------------------------------------------------------------------------------
// Connect entries
// ---------------------------------------------------------------------------------------------

TEST_F(P2PTest, VirtualPortTexts)
{
    const struct
    {
        int n;
        const char *psz;
    } cases[] = {{-1, "vport ?"},          {0x7fffffff, "msg vport"}, {0x7ffffe05, "eph fakeport #5"},
                 {0x7fffff07, "fakeport #7"}, {27, "vport 27"},        {0, "vport 0"}};
    for (const auto &c : cases)
        EXPECT_EQ(VirtualPortToString(c.n), c.psz) << c.n;
}

TEST_F(P2PTest, ConnectToOwnIdentityIsAPipeOnlyWhereWeListen)
{
    ASSERT_NE(m_pBob->CreateListenSocketP2P(5, 0, nullptr), k_HKelvoListenSocket_Invalid);
    const size_t nSignalsBefore = m_pump.m_vecSent.size();
    HKelvoNetConnection h = m_pBob->ConnectP2P(Identity("str:bob"), 5, 0, nullptr);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pBob->GetConnectionInfo(h, &info));
    EXPECT_NE(std::string(info.m_szConnectionDescription).find("pipe"), std::string::npos)
        << info.m_szConnectionDescription;
    EXPECT_EQ(m_pump.m_vecSent.size(), nSignalsBefore) << "no signaling for a loopback pipe";
    EXPECT_EQ(m_pBob->ConnectP2P(Identity("str:bob"), 6, 0, nullptr), k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(CCaptured::CountLog("We are not listening on vport 6"), 1);
}

TEST_F(P2PTest, ConnectP2PRefusals)
{
    KelvoNetworkingConfigOption_t opt;
    opt.m_eValue = k_EKelvoNetworkingConfig_LocalVirtualPort;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int64;
    opt.m_val.m_int64 = 5;
    EXPECT_EQ(m_pAlice->ConnectP2P(Identity("str:other"), 5, 1, &opt), k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(CCaptured::CountLog("LocalVirtualPort must be Int32"), 1);

    EXPECT_EQ(m_pAlice->ConnectP2P(Identity("str:other"), 5, 0, nullptr), k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(CCaptured::CountLog("CreateConnectionSignaling callback not set"), 1);

    EXPECT_EQ(m_pAlice->ConnectP2P(Identity("str:other"), 0x10000, 0, nullptr), k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(m_pAlice->ConnectP2PCustomSignaling(nullptr, nullptr, 5, 0, nullptr), k_HKelvoNetConnection_Invalid);

    const std::vector<KelvoNetworkingConfigOption_t> sym = {Int32Option(k_EKelvoNetworkingConfig_SymmetricConnect, 1)};
    EXPECT_EQ(AliceConnects(5, sym, false), k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(CCaptured::CountLog("To use symmetric connect, remote identity must be specified"), 1);
}

TEST_F(P2PTest, SecondSymmetricConnectFailsButAnInboundMatchIsAcceptedImplicitly)
{
    const std::vector<KelvoNetworkingConfigOption_t> sym = {Int32Option(k_EKelvoNetworkingConfig_SymmetricConnect, 1)};
    HKelvoNetConnection h1 = AliceConnects(5, sym);
    ASSERT_NE(h1, k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(AliceConnects(5, sym), k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(CCaptured::CountLog("Only one symmetric connection can be active at a time."), 1);

    // Bob holds alice's request without accepting; his own symmetric connect to alice takes it.
    m_pump.Context("bob").m_eOnConnect = EOnConnect::Wait;
    m_pump.Run(20000);
    HKelvoNetConnection hIncoming = BobsConnection();
    ASSERT_NE(hIncoming, k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(State(hIncoming), k_EKelvoNetworkingConnectionState_Connecting);
    const KelvoNetworkingIdentity alice = Identity("str:alice");
    HKelvoNetConnection hBob = m_pBob->ConnectP2PCustomSignaling(new CTestSignaling(&m_pump, "bob"), &alice, 5,
                                                                 int(sym.size()), sym.data());
    EXPECT_EQ(hBob, hIncoming);
    EXPECT_EQ(State(hIncoming), k_EKelvoNetworkingConnectionState_FindingRoute);
    EXPECT_EQ(CCaptured::CountLog("Accepting inbound connection implicitly"), 1);
}

TEST_F(P2PTest, RelayAccessIsRequiredAndEnoughWithoutICE)
{
    // No certificate: no relay network access, whatever ICE may do.
    CP2PTestSockets *pNoCert = NewP2PSockets();
    const KelvoNetworkingIdentity bob = Identity("str:bob");
    const std::vector<KelvoNetworkingConfigOption_t> iceAll = {
        Int32Option(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, 0x7fffffff)};
    EXPECT_EQ(pNoCert->ConnectP2PCustomSignaling(new CTestSignaling(&m_pump, "x"), &bob, 5, 1, iceAll.data()),
              k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(CCaptured::CountLog("We don't know the Kelvo universe"), 1);

    const std::vector<KelvoNetworkingConfigOption_t> iceOff = {
        Int32Option(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, 0)};
    HKelvoNetConnection h = AliceConnects(5, iceOff);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_Connecting);
        ASSERT_EQ(c.m_vecAvailableTransports.size(), 1u);
        EXPECT_EQ(c.m_vecAvailableTransports[0], static_cast<CConnectionTransportP2PBase *>(c.m_pTransportP2PQRN));
        EXPECT_EQ(c.m_pTransportICE, nullptr);
        EXPECT_EQ(std::count(g_vecQRNClients.begin(), g_vecQRNClients.end(),
                             static_cast<CConnectionTransportQRNBase *>(c.m_pTransportP2PQRN)),
                  1);
    });
}

// ---------------------------------------------------------------------------------------------
// Reaching FindingRoute
// ---------------------------------------------------------------------------------------------

TEST_F(P2PTest, HandshakeThroughSignalsReachesFindingRoute)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    // The request carried certificate, crypt info and both ports; the answer a ConnectOK.
    auto sentA = m_pump.SentBy("alice");
    ASSERT_FALSE(sentA.empty());
    const auto &req = sentA[0];
    EXPECT_TRUE(req.has_connect_request());
    EXPECT_TRUE(req.connect_request().has_cert() && req.connect_request().has_crypt());
    EXPECT_EQ(req.connect_request().to_virtual_port(), 5u);
    EXPECT_EQ(req.connect_request().from_virtual_port(), 5u);
    EXPECT_FALSE(req.has_to_connection_id());
    EXPECT_EQ(req.from_identity(), "str:alice");
    EXPECT_EQ(req.to_identity(), "str:bob");
    EXPECT_EQ(req.from_connection_id(), h);
    EXPECT_TRUE(req.has_ack_reliable_msg());
    auto sentB = m_pump.SentBy("bob");
    ASSERT_FALSE(sentB.empty());
    EXPECT_TRUE(sentB[0].has_connect_ok());
    EXPECT_EQ(sentB[0].to_connection_id(), h);
    EXPECT_EQ(m_pump.Context("bob").m_vecLocalPorts.at(0), 5);
    // Each end knows the other's identity and id; the description names peer and port.
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_unConnectionIDRemote, BobsConnection());
        EXPECT_NE(std::string(c.GetDescription()).find("P2P str:bob vport 5"), std::string::npos) << c.GetDescription();
    });
}

TEST_F(P2PTest, LossyDuplicatingReorderingCarrierStillReachesFindingRoute)
{
    m_pump.m_flDrop = 0.3;
    m_pump.m_flDuplicate = 0.2;
    m_pump.m_flReorder = 0.3;
    m_pump.m_usecMaxDelay = 150000;
    HKelvoNetConnection h = AliceConnects();
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    for (int i = 0; i < 100 && !(State(h) == k_EKelvoNetworkingConnectionState_FindingRoute &&
                                 State(BobsConnection()) == k_EKelvoNetworkingConnectionState_FindingRoute);
         ++i)
        m_pump.Run(100000);
    EXPECT_EQ(State(h), k_EKelvoNetworkingConnectionState_FindingRoute);
    EXPECT_EQ(State(BobsConnection()), k_EKelvoNetworkingConnectionState_FindingRoute);
    EXPECT_EQ(m_pump.Context("bob").m_vecRequests.size(), 1u) << "duplicates make no second connection";
}

TEST_F(P2PTest, ConnectRequestsEvery500msAndFirstWaitsForPingData)
{
    g_pfnQRNPingDataReadyForRouting = nullptr; // ping data not ready: the first signal waits 2 s
    m_pump.m_bHold = true;
    HKelvoNetConnection h = AliceConnects();
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    const int64 usecStart = GetLocalTimestampUsec();
    m_pump.Run(3600000);
    const std::vector<int64> t = m_pump.SendTimes("alice");
    ASSERT_GE(t.size(), 3u);
    EXPECT_GE(t[0] - usecStart, 1990000);
    EXPECT_LE(t[0] - usecStart, 2030000);
    for (size_t i = 1; i < t.size(); ++i) {
        EXPECT_GE(t[i] - t[i - 1], 500000) << i;
        EXPECT_LE(t[i] - t[i - 1], 520000) << i;
    }
    for (const auto &m : m_pump.SentBy("alice"))
        EXPECT_TRUE(m.has_connect_request());
}

// ---------------------------------------------------------------------------------------------
// Reliable messages
// ---------------------------------------------------------------------------------------------

TEST_F(P2PTest, ReliableMessagesAreResentEverySecondAndSignalsSpaced100ms)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    m_pump.m_bHold = true;
    const size_t nBefore = m_pump.m_vecSent.size();
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_TRUE(c.QueueReliableSignalMessage(IceMessage("a"), "test"));
        EXPECT_TRUE(c.QueueReliableSignalMessage(IceMessage("b"), "test"));
    });
    m_pump.Run(3500000, 5000);
    std::vector<int64> t;
    std::vector<CMsgKelvoNetworkingP2PRendezvous> v;
    auto all = m_pump.SentBy("alice");
    auto times = m_pump.SendTimes("alice");
    for (size_t i = 0; i < m_pump.m_vecSent.size(); ++i) {
    }
    size_t nAliceBefore = 0;
    for (size_t i = 0; i < nBefore; ++i)
        nAliceBefore += m_pump.m_vecSent[i].m_strFrom == "alice";
    for (size_t i = nAliceBefore; i < all.size(); ++i) {
        v.push_back(all[i]);
        t.push_back(times[i]);
    }
    ASSERT_GE(v.size(), 3u);
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].first_reliable_msg(), 1u);
        EXPECT_EQ(v[i].reliable_messages_size(), 2);
        if (i > 0) {
            EXPECT_GE(t[i] - t[i - 1], 1000000);
            EXPECT_LE(t[i] - t[i - 1], 1010000);
        }
    }
    // Signals never come closer than 100 ms on one connection.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 100000) << i;
}

TEST_F(P2PTest, GapAppliesNothingButIsAcknowledged)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    HKelvoNetConnection hBob = BobsConnection();
    CMsgKelvoNetworkingP2PRendezvous msg = FromAliceTo(h, hBob);
    msg.set_first_reliable_msg(1);
    for (const char *c : {"1", "2", "3"})
        *msg.add_reliable_messages() = IceMessage(c);
    EXPECT_TRUE(DeliverToBob(msg));
    WithP2P(hBob, [&](CKelvoNetworkConnectionP2P &c) { EXPECT_EQ(c.m_nLastRecvRendesvousMessageID, 3u); });
    m_pump.Run(150000);

    m_pump.m_bHold = true;
    const size_t nBefore = m_pump.SentBy("bob").size();
    CMsgKelvoNetworkingP2PRendezvous gap = FromAliceTo(h, hBob);
    gap.set_first_reliable_msg(5);
    *gap.add_reliable_messages() = IceMessage("5");
    EXPECT_TRUE(DeliverToBob(gap));
    WithP2P(hBob, [&](CKelvoNetworkConnectionP2P &c) { EXPECT_EQ(c.m_nLastRecvRendesvousMessageID, 3u); });
    m_pump.Run(150000);
    auto sent = m_pump.SentBy("bob");
    ASSERT_GT(sent.size(), nBefore);
    EXPECT_EQ(sent.back().ack_reliable_msg(), 3u);
    EXPECT_EQ(CCaptured::CountLog("Sending P2PRendezvous (AckMessages)"), 2);

    // A batch from 2 to 5 applies only 4 and 5.
    CMsgKelvoNetworkingP2PRendezvous overlap = FromAliceTo(h, hBob);
    overlap.set_first_reliable_msg(2);
    for (const char *c : {"2", "3", "4", "5"})
        *overlap.add_reliable_messages() = IceMessage(c);
    EXPECT_TRUE(DeliverToBob(overlap));
    WithP2P(hBob, [&](CKelvoNetworkConnectionP2P &c) { EXPECT_EQ(c.m_nLastRecvRendesvousMessageID, 5u); });
}

TEST_F(P2PTest, AcknowledgedMessagesLeaveTheQueue)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        for (int i = 0; i < 3; ++i)
            c.QueueReliableSignalMessage(IceMessage("x"), "test");
    });
    CMsgKelvoNetworkingP2PRendezvous msg = FromAliceTo(BobsConnection(), h);
    msg.set_from_identity("str:bob");
    msg.set_to_identity("str:alice");
    msg.set_ack_reliable_msg(2);
    const std::string s = msg.SerializeAsString();
    EXPECT_TRUE(m_pAlice->ReceivedP2PCustomSignal(s.data(), int(s.size()), &m_pump.Context("alice")));
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        ASSERT_EQ(c.m_vecUnackedOutboundMessages.size(), 1u);
        EXPECT_EQ(c.m_vecUnackedOutboundMessages[0].m_nID, 3u);
    });
}

TEST_F(P2PTest, ARunOfReliableMessagesStopsAt800BytesAndTheQueuesAreBounded)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    m_pump.m_bHold = true;
    const size_t nBefore = m_pump.SentBy("alice").size();
    int nQueued = 0;
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        for (int i = 0; i < 70; ++i)
            nQueued += c.QueueReliableSignalMessage(IceMessage(std::string(300, char('a' + i % 26))), "test");
    });
    EXPECT_EQ(nQueued, 64);
    EXPECT_EQ(CCaptured::CountLog("Too many unacknowledged reliable signal messages"), 6);
    m_pump.Run(20000);
    auto sent = m_pump.SentBy("alice");
    ASSERT_EQ(sent.size(), nBefore + 1);
    EXPECT_EQ(sent.back().reliable_messages_size(), 2) << "two 300-byte messages fit in 800, a third does not";
    EXPECT_LE(int(sent.back().ByteSizeLong()), 1200);

    // One message above 800 bytes still goes, alone.
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        c.m_vecUnackedOutboundMessages.clear();
        c.QueueReliableSignalMessage(IceMessage(std::string(900, 'z')), "big");
        c.QueueReliableSignalMessage(IceMessage("small"), "small");
    });
    m_pump.Run(150000);
    sent = m_pump.SentBy("alice");
    EXPECT_EQ(sent.back().reliable_messages_size(), 1);

    // A peer pushing ICE messages at a connection still waiting for the application (its
    // request said it does ICE).
    m_pump.Context("bob").m_eOnConnect = EOnConnect::Wait;
    HKelvoNetConnection h2 = AliceConnects(6);
    m_pump.Run(20000);
    CMsgKelvoNetworkingP2PRendezvous req = m_pump.SentBy("alice").back();
    ASSERT_TRUE(req.has_connect_request());
    req.set_ice_enabled(true);
    EXPECT_TRUE(DeliverToBob(req));
    HKelvoNetConnection hBob2 = BobsConnection();
    ASSERT_EQ(State(hBob2), k_EKelvoNetworkingConnectionState_Connecting);
    CMsgKelvoNetworkingP2PRendezvous push = FromAliceTo(h2, hBob2);
    push.set_first_reliable_msg(1);
    for (int i = 0; i < 70; ++i)
        *push.add_reliable_messages() = IceMessage("c");
    EXPECT_TRUE(DeliverToBob(push));
    WithP2P(hBob2, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_vecPendingICEMessages.size(), 64u);
        EXPECT_EQ(c.m_nLastRecvRendesvousMessageID, 70u);
    });
}

// ---------------------------------------------------------------------------------------------
// Closing and refused signals
// ---------------------------------------------------------------------------------------------

TEST_F(P2PTest, ConnectOKToTheAcceptorIsIgnored)
{
    m_pump.Context("bob").m_eOnConnect = EOnConnect::Wait;
    HKelvoNetConnection h = AliceConnects();
    m_pump.Run(20000);
    HKelvoNetConnection hBob = BobsConnection();
    ASSERT_EQ(State(hBob), k_EKelvoNetworkingConnectionState_Connecting);
    CMsgKelvoNetworkingP2PRendezvous msg = FromAliceTo(h, hBob);
    msg.mutable_connect_ok();
    EXPECT_FALSE(DeliverToBob(msg));
    EXPECT_EQ(CCaptured::CountLog("Ignoring P2P connect_ok, since they initiated the connection"), 1);
    EXPECT_EQ(State(hBob), k_EKelvoNetworkingConnectionState_Connecting);
}

TEST_F(P2PTest, ConnectionClosedAnswersNoConnectionAndClosesByPeer)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    HKelvoNetConnection hBob = BobsConnection();
    m_pump.m_bHold = true;
    CMsgKelvoNetworkingP2PRendezvous msg = FromAliceTo(h, hBob);
    msg.mutable_connection_closed()->set_reason_code(1000);
    msg.mutable_connection_closed()->set_debug("bye now");
    EXPECT_TRUE(DeliverToBob(msg));
    auto sent = m_pump.SentBy("bob");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().connection_closed().reason_code(), 9999u);
    EXPECT_FALSE(sent.back().connection_closed().has_debug());
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pBob->GetConnectionInfo(hBob, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(info.m_eEndReason, 1000);
    EXPECT_STREQ(info.m_szEndDebug, "bye now");
}

TEST_F(P2PTest, NoConnectionWhileConnectingCloses5010)
{
    m_pump.m_bHold = true;
    HKelvoNetConnection h = AliceConnects();
    m_pump.Run(20000);
    CMsgKelvoNetworkingP2PRendezvous msg;
    msg.set_from_identity("str:bob");
    msg.set_from_connection_id(0x12345678);
    msg.set_to_connection_id(h);
    msg.mutable_connection_closed()->set_reason_code(9999);
    const std::string s = msg.SerializeAsString();
    EXPECT_TRUE(m_pAlice->ReceivedP2PCustomSignal(s.data(), int(s.size()), &m_pump.Context("alice")));
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pAlice->GetConnectionInfo(h, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(info.m_eEndReason, 5010);
}

TEST_F(P2PTest, SignalWithoutIceEnabledFailsICEOnlyAndIsProcessed)
{
    // Both ends set ICE up (an in-process module session), so the peer's missing flag is the
    // first ICE failure.
    InstallFakeICEFactory();
    SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, 2);
    HKelvoNetConnection h = ConnectToFindingRoute();
    SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, -1);
    HKelvoNetConnection hBob = BobsConnection();
    CMsgKelvoNetworkingP2PRendezvous msg = FromAliceTo(h, hBob);
    msg.clear_ice_enabled();
    msg.set_first_reliable_msg(1);
    *msg.add_reliable_messages() = IceMessage("1");
    EXPECT_TRUE(DeliverToBob(msg));
    WithP2P(hBob, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_msgICESessionSummary.failure_reason_code(), 4999u);
        EXPECT_STREQ(c.m_szICECloseMsg, "Peer sent signal without ice_enabled set");
        EXPECT_EQ(c.m_nLastRecvRendesvousMessageID, 1u);
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_FindingRoute);
    });
    KelvoNetworkingGlobalLock lock("test");
    ResetWebRTCICEFactoryLoadForTesting();
}

TEST_F(P2PTest, RefusedSignalsChangeNothing)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    HKelvoNetConnection hBob = BobsConnection();
    // Another remote connection id than the first one used.
    CMsgKelvoNetworkingP2PRendezvous msg = FromAliceTo(h ^ 0x00010000, hBob);
    EXPECT_FALSE(DeliverToBob(msg));
    EXPECT_EQ(CCaptured::CountLog("they first used remote cxn"), 1);
    WithP2P(hBob, [&](CKelvoNetworkConnectionP2P &c) { EXPECT_EQ(c.m_unConnectionIDRemote, h); });
    // Another sender identity.
    msg = FromAliceTo(h, hBob);
    msg.set_from_identity("str:other");
    EXPECT_FALSE(DeliverToBob(msg));
    EXPECT_EQ(CCaptured::CountLog("Got P2P signal from wrong remote identity 'str:other'"), 1);
    // Unknown target, no sender, garbage.
    msg = FromAliceTo(h, 0x7777);
    EXPECT_FALSE(DeliverToBob(msg));
    msg = FromAliceTo(h, hBob);
    msg.clear_from_identity();
    EXPECT_FALSE(DeliverToBob(msg));
    EXPECT_FALSE(m_pBob->ReceivedP2PCustomSignal("\xff\xff\xff", 3, &m_pump.Context("bob")));
    EXPECT_EQ(CCaptured::CountLog("P2P signal failed protobuf parse"), 1);
    EXPECT_EQ(State(hBob), k_EKelvoNetworkingConnectionState_FindingRoute);
}

TEST_F(P2PTest, HostedServerTicketFails5008)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    HKelvoNetConnection hBob = BobsConnection();
    CMsgKelvoNetworkingP2PRendezvous msg = FromAliceTo(h, hBob);
    msg.set_hosted_server_ticket("t");
    EXPECT_FALSE(DeliverToBob(msg));
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pBob->GetConnectionInfo(hBob, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
    EXPECT_EQ(info.m_eEndReason, 5008);
}

TEST_F(P2PTest, RefusedSendFails5002)
{
    HKelvoNetConnection h = AliceConnects();
    CTestSignaling::Refuse() = true;
    m_pump.Run(20000);
    CTestSignaling::Refuse() = false;
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pAlice->GetConnectionInfo(h, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
    EXPECT_EQ(info.m_eEndReason, 5002);
    EXPECT_STREQ(info.m_szEndDebug, "Failed to send P2P signal");
}

TEST_F(P2PTest, ProblemWhileFindingRouteSendsConnectionClosed)
{
    HKelvoNetConnection h = ConnectToFindingRoute();
    HKelvoNetConnection hBob = BobsConnection();
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        c.ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_Generic, "%s", "gave up");
    });
    m_pump.Run(20000);
    auto sent = m_pump.SentBy("alice");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().connection_closed().reason_code(), 5001u);
    EXPECT_EQ(sent.back().connection_closed().debug(), "gave up");
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pBob->GetConnectionInfo(hBob, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(info.m_eEndReason, 5001);
}

TEST_F(P2PTest, NoRouteTimesOutAndTellsThePeer)
{
    // The relay transport cannot carry data yet: both ends stay in FindingRoute until the
    // initial time-out, and the end that gives up tells the other.
    HKelvoNetConnection h = ConnectToFindingRoute();
    HKelvoNetConnection hBob = BobsConnection();
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_pCurrentTransportP2P, nullptr);
        EXPECT_EQ(c.m_pTransportP2PQRN->m_routeMetrics.m_nScoreCurrent, k_nRouteScoreHuge);
    });
    int32 msBob = 20000;
    SetConfigValue(k_EKelvoNetworkingConfig_TimeoutInitial, k_EKelvoNetworkingConfigScope_Connection, intptr_t(hBob),
                   k_EKelvoNetworkingConfigType_Int32, &msBob);
    m_pump.Run(10500000, 50000);
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pAlice->GetConnectionInfo(h, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
    EXPECT_EQ(info.m_eEndReason, 5008);
    ASSERT_TRUE(m_pBob->GetConnectionInfo(hBob, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(info.m_eEndReason, 5008);
}

} // namespace
