// P2P listen sockets and incoming connect requests: the symmetric role table, both ends
// connecting at once, a request our connection can no longer answer as server, what the
// receive context decides (ignore, close inside the call), ports, and malformed requests.
#include "knl_p2p_fixture.h"

using namespace knltest;

namespace {

class P2PListenTest : public P2PFixture
{
protected:
    const std::vector<KelvoNetworkingConfigOption_t> m_optSym = {
        Int32Option(k_EKelvoNetworkingConfig_SymmetricConnect, 1)};

    // Both ends connect to each other symmetrically before either hears from the other.
    void ConnectBothAtOnce(HKelvoNetConnection &hAlice, HKelvoNetConnection &hBob)
    {
        m_pump.m_bHold = true;
        hAlice = AliceConnects(5, m_optSym);
        const KelvoNetworkingIdentity alice = Identity("str:alice");
        hBob = m_pBob->ConnectP2PCustomSignaling(new CTestSignaling(&m_pump, "bob"), &alice, 5, int(m_optSym.size()),
                                                 m_optSym.data());
        ASSERT_NE(hAlice, k_HKelvoNetConnection_Invalid);
        ASSERT_NE(hBob, k_HKelvoNetConnection_Invalid);
        m_pump.Run(20000);
        m_pump.m_bHold = false;
        for (const PumpedSignal &s : m_pump.m_vecSent)
            m_pump.m_dequeInFlight.push_back(s);
        m_pump.Run(600000);
    }
    // A real connect request alice's library made, as sent.
    CMsgKelvoNetworkingP2PRendezvous AliceRequest()
    {
        for (const auto &m : m_pump.SentBy("alice"))
            if (m.has_connect_request())
                return m;
        ADD_FAILURE() << "alice sent no connect request";
        return {};
    }
    bool DeliverToBob(const CMsgKelvoNetworkingP2PRendezvous &msg)
    {
        const std::string s = msg.SerializeAsString();
        return m_pBob->ReceivedP2PCustomSignal(s.data(), int(s.size()), &m_pump.Context("bob"));
    }
};

TEST_F(P2PListenTest, SymmetricRoleTable)
{
    const std::string certLow(40, '\x01'), certHigh(40, '\x02');
    const struct
    {
        uint32 L, R;
        const std::string *pOurs, *pTheirs;
        bool bServer;
    } cases[] = {
        {4, 7, &certLow, &certLow, true},     // lowest bits differ: the smaller id serves
        {7, 4, &certLow, &certLow, false},
        {4, 6, &certLow, &certLow, false},    // same lowest bit: the larger id serves
        {6, 4, &certLow, &certLow, true},
        {9, 9, &certHigh, &certLow, true},    // equal ids: the greater certificate serves
        {9, 9, &certLow, &certHigh, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BSymmetricRoleIsServer(c.L, c.R, *c.pOurs, *c.pTheirs), c.bServer) << c.L << " " << c.R;
    EXPECT_EQ(CCaptured::CountAsserts("Symmetric connections with connection IDs!"), 2);
}

TEST_F(P2PListenTest, BothEndsConnectingAtOnceKeepOneConnectionEach)
{
    HKelvoNetConnection hAlice = 0, hBob = 0;
    ConnectBothAtOnce(hAlice, hBob);
    EXPECT_EQ(State(hAlice), k_EKelvoNetworkingConnectionState_FindingRoute);
    EXPECT_EQ(State(hBob), k_EKelvoNetworkingConnectionState_FindingRoute);
    EXPECT_EQ(CCaptured::CountLog("says we should act as server.  Changing role"), 1);
    EXPECT_GE(CCaptured::CountLog("says we should act as client.  Dropping incoming request"), 1);
    EXPECT_TRUE(m_pump.Context("alice").m_vecRequests.empty());
    EXPECT_TRUE(m_pump.Context("bob").m_vecRequests.empty());
    // Exactly one end turned into the server; they address each other.
    bool bAliceServer = false, bBobServer = false;
    uint32 idAliceRemote = 0, idBobRemote = 0;
    WithP2P(hAlice, [&](CKelvoNetworkConnectionP2P &c) {
        bAliceServer = c.m_bConnectionInitiatedRemotely;
        idAliceRemote = c.m_unConnectionIDRemote;
    });
    WithP2P(hBob, [&](CKelvoNetworkConnectionP2P &c) {
        bBobServer = c.m_bConnectionInitiatedRemotely;
        idBobRemote = c.m_unConnectionIDRemote;
    });
    EXPECT_NE(bAliceServer, bBobServer);
    EXPECT_EQ(idAliceRemote, hBob);
    EXPECT_EQ(idBobRemote, hAlice);
    EXPECT_EQ(bAliceServer, BSymmetricRoleIsServer(hAlice, hBob, "", ""));
}

TEST_F(P2PListenTest, RequestAfterOurConnectionFoundItsRoleIsDropped)
{
    HKelvoNetConnection hAlice = 0, hBob = 0;
    ConnectBothAtOnce(hAlice, hBob);
    // A new request from alice, from an id against which bob's connection would be the server.
    CMsgKelvoNetworkingP2PRendezvous req = AliceRequest();
    req.set_from_connection_id(hBob + 1);
    ASSERT_TRUE(BSymmetricRoleIsServer(hBob, hBob + 1, "", ""));
    EXPECT_TRUE(DeliverToBob(req));
    EXPECT_EQ(CCaptured::CountLog("But we cannot change our role, since we are already in state 2!"), 1);
    EXPECT_EQ(State(hBob), k_EKelvoNetworkingConnectionState_FindingRoute);
    WithP2P(hBob, [&](CKelvoNetworkConnectionP2P &c) { EXPECT_EQ(c.m_unConnectionIDRemote, hAlice); });
}

TEST_F(P2PListenTest, IgnoredRequestLeavesNothingAndSendsNothing)
{
    m_pump.Context("bob").m_eOnConnect = EOnConnect::Ignore;
    AliceConnects();
    m_pump.Run(20000);
    ASSERT_EQ(m_pump.Context("bob").m_vecRequests.size(), 1u);
    KelvoNetConnectionInfo_t info;
    EXPECT_FALSE(m_pBob->GetConnectionInfo(BobsConnection(), &info));
    EXPECT_TRUE(m_pump.SentBy("bob").empty());
    EXPECT_TRUE(m_pump.Context("bob").m_vecRejections.empty());
    EXPECT_EQ(CCaptured::CountLog("App ignored P2P connect request from str:alice on vport 5"), 1);
}

TEST_F(P2PListenTest, ClosingInsideOnConnectRequestSendsARejection)
{
    m_pump.Context("bob").m_eOnConnect = EOnConnect::Close;
    HKelvoNetConnection h = AliceConnects();
    m_pump.Run(20000);
    auto &rej = m_pump.Context("bob").m_vecRejections;
    ASSERT_EQ(rej.size(), 1u);
    CMsgKelvoNetworkingP2PRendezvous msg;
    ASSERT_TRUE(msg.ParseFromString(rej[0]));
    EXPECT_EQ(msg.to_connection_id(), h);
    EXPECT_EQ(msg.to_identity(), "str:alice");
    EXPECT_EQ(msg.connection_closed().reason_code(), 1234u);
    EXPECT_EQ(msg.connection_closed().debug(), "not today");
    // The rejection names its sender, so the requesting library takes it: alice's connection
    // ends closed by the peer with the reason and text.
    EXPECT_EQ(msg.from_identity(), "str:bob");
    EXPECT_TRUE(m_pAlice->ReceivedP2PCustomSignal(rej[0].data(), int(rej[0].size()), &m_pump.Context("alice")));
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pAlice->GetConnectionInfo(h, &info));
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(info.m_eEndReason, 1234);
    EXPECT_STREQ(info.m_szEndDebug, "not today");
}

TEST_F(P2PListenTest, ListenSocketsOnePerPortAndChildren)
{
    HKelvoListenSocket hListen = m_pBob->CreateListenSocketP2P(5, 0, nullptr);
    ASSERT_NE(hListen, k_HKelvoListenSocket_Invalid);
    EXPECT_EQ(m_pBob->CreateListenSocketP2P(5, 0, nullptr), k_HKelvoListenSocket_Invalid);
    EXPECT_EQ(CCaptured::CountLog("Already have a listen socket on P2P vport 5"), 1);
    EXPECT_EQ(m_pBob->CreateListenSocketP2P(-1, 0, nullptr), k_HKelvoListenSocket_Invalid);
    EXPECT_EQ(m_pBob->CreateListenSocketP2P(0x10000, 0, nullptr), k_HKelvoListenSocket_Invalid);
    EXPECT_EQ(CCaptured::CountLog("Virtual port number must be a small, positive number"), 2);
    EXPECT_NE(m_pAlice->CreateListenSocketP2P(5, 0, nullptr), k_HKelvoListenSocket_Invalid) << "another sockets object";

    AliceConnects();
    m_pump.Run(600000);
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(m_pBob->GetConnectionInfo(BobsConnection(), &info));
    EXPECT_EQ(info.m_hListenSocket, hListen);
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_FindingRoute);
    // Closing the listen socket closes its child; a new one on the port can then be made.
    EXPECT_TRUE(m_pBob->CloseListenSocket(hListen));
    EXPECT_FALSE(m_pBob->GetConnectionInfo(BobsConnection(), &info));
    EXPECT_NE(m_pBob->CreateListenSocketP2P(5, 0, nullptr), k_HKelvoListenSocket_Invalid);
}

TEST_F(P2PListenTest, SymmetricListenSocketMakesOutgoingConnectionsSymmetric)
{
    ASSERT_NE(m_pAlice->CreateListenSocketP2P(5, int(m_optSym.size()), m_optSym.data()), k_HKelvoListenSocket_Invalid);
    HKelvoNetConnection h = AliceConnects();
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    EXPECT_EQ(CCaptured::CountLog("Setting SymmetricConnect=1 because it is enabled on listen socket on vport 5"), 1);
    WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_connectionConfig.SymmetricConnect.Get(), 1);
        EXPECT_TRUE(c.m_connectionConfig.SymmetricConnect.IsLocked());
    });
}

TEST_F(P2PListenTest, PortsOfTheRequest)
{
    // No remote port: no to_virtual_port, processed without a listen socket at local port -1.
    const KelvoNetworkingIdentity bob = Identity("str:bob");
    HKelvoNetConnection h = m_pAlice->ConnectP2PCustomSignaling(new CTestSignaling(&m_pump, "alice"), &bob, -1, 0, nullptr);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    m_pump.Run(600000);
    EXPECT_FALSE(AliceRequest().connect_request().has_to_virtual_port());
    EXPECT_FALSE(AliceRequest().connect_request().has_from_virtual_port());
    ASSERT_EQ(m_pump.Context("bob").m_vecLocalPorts.size(), 1u);
    EXPECT_EQ(m_pump.Context("bob").m_vecLocalPorts[0], -1);
    EXPECT_EQ(State(BobsConnection()), k_EKelvoNetworkingConnectionState_FindingRoute);

    // Different local and remote ports: the acceptor's local port is the requested one.
    const std::vector<KelvoNetworkingConfigOption_t> loc = {Int32Option(k_EKelvoNetworkingConfig_LocalVirtualPort, 9)};
    h = AliceConnects(7, loc);
    m_pump.Run(20000);
    EXPECT_EQ(m_pump.Context("bob").m_vecLocalPorts.back(), 7);
    WithP2P(BobsConnection(), [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_nRemoteVirtualPort, 9);
        EXPECT_NE(std::string(c.GetDescription()).find("loc vport 7 rem vport 9"), std::string::npos)
            << c.GetDescription();
    });
}

TEST_F(P2PListenTest, RequestsWithoutCertOrCryptOrToTheMessagesPortAreIgnored)
{
    m_pump.m_bHold = true;
    AliceConnects();
    m_pump.Run(20000);
    CMsgKelvoNetworkingP2PRendezvous req = AliceRequest();
    req.mutable_connect_request()->clear_cert();
    EXPECT_FALSE(DeliverToBob(req));
    req = AliceRequest();
    req.mutable_connect_request()->clear_crypt();
    EXPECT_FALSE(DeliverToBob(req));
    EXPECT_EQ(CCaptured::CountLog("missing required fields"), 2);
    req = AliceRequest();
    req.mutable_connect_request()->set_to_virtual_port(0x7fffffff);
    EXPECT_FALSE(DeliverToBob(req));
    EXPECT_EQ(CCaptured::CountLog("IKelvoNetworkingNetworkingMessages not supported"), 1);
    EXPECT_TRUE(m_pump.Context("bob").m_vecRequests.empty());
    // A request whose certificate names another identity fails its handshake and is rejected.
    req = AliceRequest();
    req.set_from_identity("str:other");
    EXPECT_FALSE(DeliverToBob(req));
    ASSERT_EQ(m_pump.Context("bob").m_vecRejections.size(), 1u);
    CMsgKelvoNetworkingP2PRendezvous rej;
    ASSERT_TRUE(rej.ParseFromString(m_pump.Context("bob").m_vecRejections[0]));
    EXPECT_EQ(rej.connection_closed().reason_code(), 5001u);
    EXPECT_NE(rej.connection_closed().debug().find("Internal error accepting connection."), std::string::npos);
    EXPECT_EQ(rej.from_identity(), "str:bob") << "a rejection names its sender";
}

} // namespace
