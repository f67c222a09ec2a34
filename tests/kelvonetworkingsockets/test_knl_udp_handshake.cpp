// The direct-UDP handshake against a crafted peer on a plain socket of the test, on the test
// clock: the listen socket's challenge (age, wrap, source port, checked against a SipHash-2-4
// of python's own) and the bound address it reports, what strangers get, ConnectRequest rules
// (ping estimate, identity of a client without one, the duplicate pair, the cap on connections
// awaiting accept), ConnectOK's timestamp echo; and a real client against a crafted server
// (protocol version, server id, timestamps, a second ConnectOK naming someone else).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "knl_udpfixture.h"

using namespace knltest;

namespace {

// A certificate without CA signature and a signed crypt info, as a peer would send them.
PeerPieces MakePieces(const char *pszIdentity) { return ForgePeerPieces(pszIdentity, 13); }

// A plain UDP socket of the test on 127.0.0.1.
class CRawPeer
{
public:
    CRawPeer()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7f000001);
        bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        socklen_t cb = sizeof(a);
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &cb);
        m_nPort = ntohs(a.sin_port);
    }
    ~CRawPeer() { close(m_fd); }
    void SendTo(uint16 nPort, const std::string &s)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7f000001);
        a.sin_port = htons(nPort);
        sendto(m_fd, s.data(), s.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    }
    // The next datagram, polling the library meanwhile; "" when none came.
    std::string Recv(uint16 *pnFromPort = nullptr)
    {
        for (int i = 0; i < 400; ++i) {
            char buf[2048];
            sockaddr_in a{};
            socklen_t cb = sizeof(a);
            const ssize_t n = recvfrom(m_fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr *>(&a), &cb);
            if (n >= 0) {
                if (pnFromPort)
                    *pnFromPort = ntohs(a.sin_port);
                return std::string(buf, size_t(n));
            }
            KelvoNetworkingSockets_Poll(1);
        }
        return "";
    }
    // The next datagram whose lead byte is nLead (others are skipped).
    std::string RecvLead(int nLead, uint16 *pnFromPort = nullptr)
    {
        for (int i = 0; i < 20; ++i) {
            std::string s = Recv(pnFromPort);
            if (s.empty() || uint8(s[0]) == nLead)
                return s;
        }
        return "";
    }
    int m_fd = -1;
    uint16 m_nPort = 0;
};

std::string Plain(int nLead, const google::protobuf::MessageLite &msg) { return std::string(1, char(nLead)) + msg.SerializeAsString(); }
std::string Padded(int nLead, const google::protobuf::MessageLite &msg)
{
    const std::string body = msg.SerializeAsString();
    std::string s = std::string(1, char(nLead)) + char(body.size() & 0xFF) + char(body.size() >> 8) + body;
    s.resize(std::max<size_t>(s.size(), 512), '\0');
    return s;
}

std::vector<HKelvoNetConnection> g_vecIncoming;
void OnStatus(KelvoNetConnectionStatusChangedCallback_t *p)
{
    if (p->m_info.m_eState == k_EKelvoNetworkingConnectionState_Connecting && p->m_info.m_hListenSocket)
        g_vecIncoming.push_back(p->m_hConn);
}

class UDPHandshakeTest : public UDPFixture
{
protected:
    void SetUp() override
    {
        UDPFixture::SetUp();
        g_vecIncoming.clear();
        SetGlobal(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, 1);
        void *fn = reinterpret_cast<void *>(&OnStatus);
        SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Interface,
                       intptr_t(m_pSockets), k_EKelvoNetworkingConfigType_Ptr, &fn);
    }
    void TearDown() override
    {
        if (m_hListen)
            m_pSockets->CloseListenSocket(m_hListen);
        if (m_hClient)
            m_pSockets->CloseConnection(m_hClient, 0, nullptr, false);
        UDPFixture::TearDown();
    }
    void Listen()
    {
        CRawPeer probe; // a free port
        const uint16 nPort = probe.m_nPort;
        close(probe.m_fd);
        probe.m_fd = -1;
        KelvoNetworkingIPAddr addr;
        addr.SetIPv4(0x7f000001, nPort);
        m_hListen = m_pSockets->CreateListenSocketIP(addr, 0, nullptr);
        ASSERT_NE(m_hListen, 0u);
        m_nListenPort = nPort;
    }
    CKelvoNetworkListenSocketDirectUDP *ListenSocket()
    {
        return static_cast<CKelvoNetworkListenSocketDirectUDP *>(CKelvoNetworkListenSocketBase::Find(m_hListen));
    }
    CMsgKelvoSockets_UDP_ChallengeReply Challenge(CRawPeer &peer, uint32 nID, uint64 nMyTimestamp = 77)
    {
        CMsgKelvoSockets_UDP_ChallengeRequest req;
        req.set_connection_id(nID);
        req.set_my_timestamp(nMyTimestamp);
        req.set_protocol_version(13);
        peer.SendTo(m_nListenPort, Padded(32, req));
        const std::string r = peer.RecvLead(33);
        CMsgKelvoSockets_UDP_ChallengeReply reply;
        EXPECT_FALSE(r.empty());
        if (!r.empty()) {
            EXPECT_TRUE(reply.ParseFromString(r.substr(1)));
        }
        return reply;
    }
    CMsgKelvoSockets_UDP_ConnectRequest Request(uint32 nID, uint64 nChallenge, const PeerPieces &pieces)
    {
        CMsgKelvoSockets_UDP_ConnectRequest req;
        req.set_client_connection_id(nID);
        req.set_challenge(nChallenge);
        req.set_my_timestamp(GetLocalTimestampUsec());
        *req.mutable_cert() = pieces.m_cert;
        *req.mutable_crypt() = pieces.m_crypt;
        return req;
    }
    // Sends the request and polls a little; the incoming connections so far.
    size_t SendRequest(CRawPeer &peer, const CMsgKelvoSockets_UDP_ConnectRequest &req)
    {
        peer.SendTo(m_nListenPort, Plain(34, req));
        for (int i = 0; i < 50; ++i)
            KelvoNetworkingSockets_Poll(1);
        m_pSockets->RunCallbacks();
        return g_vecIncoming.size();
    }

    HKelvoListenSocket m_hListen = 0;
    HKelvoNetConnection m_hClient = 0;
    uint16 m_nListenPort = 0;
};

TEST_F(UDPHandshakeTest, ListenSocketNeedsAPortAndUnauthenticatedUse)
{
    KelvoNetworkingIPAddr addr;
    addr.SetIPv4(0x7f000001, 0);
    EXPECT_EQ(m_pSockets->CreateListenSocketIP(addr, 0, nullptr), 0u);
    EXPECT_GE(CCaptured::CountLog("Must specify local port."), 1);
    SetGlobal(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, 0);
    addr.SetIPv4(0x7f000001, 1);
    EXPECT_EQ(m_pSockets->CreateListenSocketIP(addr, 0, nullptr), 0u);
    EXPECT_GE(CCaptured::CountLog("No cert authority, must set IP_AllowWithoutAuth"), 1);
}

class UDPHandshakeRegressions : public UDPHandshakeTest
{
};

// The public address query answered false for every listen socket, so a caller could never
// learn what its socket is bound to.
TEST_F(UDPHandshakeRegressions, ListenSocketAddressIsTheBoundOneUntilTheSocketCloses)
{
    Listen();
    KelvoNetworkingIPAddr got;
    got.Clear();
    ASSERT_TRUE(m_pSockets->GetListenSocketAddress(m_hListen, &got));
    KelvoNetworkingIPAddr want;
    want.SetIPv4(0x7f000001, m_nListenPort);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(m_pSockets->GetListenSocketAddress(m_hListen, nullptr));

    const HKelvoListenSocket hClosed = m_hListen;
    ASSERT_TRUE(m_pSockets->CloseListenSocket(hClosed));
    m_hListen = 0;
    got.Clear();
    EXPECT_FALSE(m_pSockets->GetListenSocketAddress(hClosed, &got));
    EXPECT_TRUE(got.IsIPv6AllZeros());
    EXPECT_FALSE(m_pSockets->GetListenSocketAddress(k_HKelvoListenSocket_Invalid, &got));
}

TEST_F(UDPHandshakeTest, ChallengeAgeAndWrap)
{
    EXPECT_TRUE(BChallengeTimeFresh(0x0002, 0xFFFF));
    EXPECT_FALSE(BChallengeTimeFresh(0x0003, 0xFFFF));
    EXPECT_TRUE(BChallengeTimeFresh(10, 7));
    EXPECT_FALSE(BChallengeTimeFresh(11, 7));
    EXPECT_FALSE(BChallengeTimeFresh(6, 7)) << "from the future";

    Listen();
    // Each request from its own socket: an address with a connection talks to that connection.
    CRawPeer peer, peer4;
    const PeerPieces pieces = MakePieces(nullptr);
    // At the start of a tick, so that whole ticks can be counted from there.
    AdvanceTestClockAndPoll((int64(1) << 20) - (GetLocalTimestampUsec() & ((1 << 20) - 1)) + 1000);
    const auto c3 = Challenge(peer, 1001);
    const auto c4 = Challenge(peer4, 1002);
    EXPECT_EQ(uint16(c3.challenge()), uint16(uint64(GetLocalTimestampUsec()) >> 20));
    EXPECT_EQ(c3.your_timestamp(), 77u);
    EXPECT_EQ(c3.protocol_version(), 13u);
    EXPECT_EQ(c3.connection_id(), 1001u);
    AdvanceTestClockAndPoll(3 * (int64(1) << 20));
    EXPECT_EQ(SendRequest(peer, Request(1001, c3.challenge(), pieces)), 1u);
    AdvanceTestClockAndPoll(int64(1) << 20);
    CCaptured::Get().Clear();
    EXPECT_EQ(SendRequest(peer4, Request(1002, c4.challenge(), pieces)), 1u);
    EXPECT_EQ(CCaptured::CountLog("Challenge too old."), 1);
}

TEST_F(UDPHandshakeTest, ChallengeIsBoundToTheSourceAndMatchesPythonsSipHash)
{
    Listen();
    CRawPeer peer, other;
    const auto c = Challenge(peer, 2001);
    AdvanceTestClockAndPoll(2100000);
    CCaptured::Get().Clear();
    EXPECT_EQ(SendRequest(other, Request(2001, c.challenge(), MakePieces(nullptr))), 0u);
    EXPECT_EQ(CCaptured::CountLog("Incorrect challenge.  Could be spoofed."), 1);

    // The same value from an independent SipHash-2-4 (checked on the paper's vectors first).
    KelvoNetworkingGlobalLock lock("test");
    CIPAndPort addr;
    addr.SetIPv4(0x7f000001);
    addr.SetPort(peer.m_nPort);
    const uint16 t = uint16(c.challenge());
    EXPECT_EQ(ListenSocket()->GenerateChallenge(t, addr), c.challenge());
    uint8 block[20] = {uint8(t), uint8(t >> 8), uint8(peer.m_nPort), uint8(peer.m_nPort >> 8)};
    addr.GetIPv6Bytes(block + 4);
    uint8 key[16];
    for (int i = 0; i < 16; ++i)
        key[i] = uint8(i);
    std::string cmd = "/usr/bin/python3 " + std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/knl_siphash.py ";
    char sz[3];
    for (uint8 b : key)
        std::snprintf(sz, sizeof(sz), "%02x", b), cmd += sz;
    cmd += " ";
    for (uint8 b : block)
        std::snprintf(sz, sizeof(sz), "%02x", b), cmd += sz;
    FILE *f = popen(cmd.c_str(), "r");
    ASSERT_TRUE(f);
    char out[64] = {};
    ASSERT_TRUE(fgets(out, sizeof(out), f));
    EXPECT_EQ(pclose(f), 0);
    EXPECT_EQ(std::strtoull(out, nullptr, 16), CCrypto::SipHash24(block, sizeof(block), key));
}

TEST_F(UDPHandshakeTest, WhatStrangersGet)
{
    Listen();
    CRawPeer peer;
    struct Case
    {
        std::string m_pkt;
        const char *m_pszReport; // null: dropped silently
    };
    CMsgKelvoSockets_UDP_ChallengeReply r33;
    r33.set_connection_id(5);
    CMsgKelvoSockets_UDP_ConnectOK r35;
    r35.set_client_connection_id(5);
    CMsgKelvoSockets_UDP_NoConnection r37;
    r37.set_to_connection_id(5);
    CMsgKelvoSockets_UDP_ChallengeRequest noId;
    noId.set_connection_id(0);
    const std::vector<Case> cases = {
        {Plain(33, r33), "Invalid lead byte 0x21"},
        {Plain(35, r35), "Invalid lead byte 0x23"},
        {Plain(37, r37), nullptr},
        {std::string("\xFF\xFF\xFF\xFF\x01\x02\x03", 7), nullptr},
        {std::string("\x80\x01\x02\x03\x04\x05\x06", 7), "Stray data packet from host with no connection.  Ignoring."},
        {Padded(32, noId), "Missing connection_id."},
    };
    for (const Case &c : cases) {
        AdvanceTestClockAndPoll(2100000);
        CCaptured::Get().Clear();
        peer.SendTo(m_nListenPort, c.m_pkt);
        EXPECT_EQ(peer.Recv(), "") << "no answer";
        EXPECT_EQ(CCaptured::CountLog("Ignored bad"), c.m_pszReport ? 1 : 0) << (c.m_pszReport ? c.m_pszReport : "silent");
        if (c.m_pszReport) {
            EXPECT_EQ(CCaptured::CountLog(c.m_pszReport), 1) << c.m_pszReport;
        }
    }
}

TEST_F(UDPHandshakeTest, ConnectRequestMakesAConnectionAsTheClientsRealAddress)
{
    Listen();
    for (uint32 nPing : {1500u, 1501u}) {
        CRawPeer peer;
        const uint32 nID = 3000 + nPing;
        auto req = Request(nID, Challenge(peer, nID).challenge(), MakePieces(nullptr));
        req.set_ping_est_ms(nPing);
        const size_t n = SendRequest(peer, req);
        ASSERT_EQ(n, nPing == 1500 ? 1u : 2u);
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock l;
        auto *pConn = GetConnectionByHandle(g_vecIncoming.back(), l);
        ASSERT_TRUE(pConn);
        EXPECT_EQ(pConn->m_statsEndToEnd.m_ping.m_nSmoothedPing, nPing == 1500 ? 1500 : -1);
        char sz[128];
        pConn->m_identityRemote.ToString(sz, sizeof(sz));
        EXPECT_EQ(std::string(sz), "ip:127.0.0.1:" + std::to_string(peer.m_nPort));
        l.Unlock();
        EXPECT_EQ(std::string(pConn->GetDescription()).find("UDP 127.0.0.1:" + std::to_string(peer.m_nPort)) !=
                      std::string::npos,
                  true)
            << pConn->GetDescription();
    }
    EXPECT_EQ(CCaptured::CountLog("Ignoring really large ping estimate 1501 in connect request"), 1);
}

TEST_F(UDPHandshakeTest, ConnectOKEchoesTheTimestampBelowFourSeconds)
{
    Listen();
    for (int64 usecHeld : {3999999, 4000000}) {
        CRawPeer peer;
        const uint32 nID = 4000 + uint32(usecHeld % 7);
        auto req = Request(nID, Challenge(peer, nID).challenge(), MakePieces(nullptr));
        req.set_my_timestamp(555);
        const size_t nBefore = g_vecIncoming.size();
        ASSERT_EQ(SendRequest(peer, req), nBefore + 1);
        // Exactly usecHeld after the request arrived (the test clock stands still meanwhile).
        int64 usecArrived;
        {
            KelvoNetworkingGlobalLock lock("test");
            ConnectionScopeLock l;
            auto *p = static_cast<CKelvoNetworkConnectionUDP *>(GetConnectionByHandle(g_vecIncoming.back(), l));
            usecArrived = p->m_usecHandshakeRecvTime;
        }
        AdvanceTestClockAndPoll(usecArrived + usecHeld - GetLocalTimestampUsec());
        ASSERT_EQ(m_pSockets->AcceptConnection(g_vecIncoming.back()), k_EResultOK);
        CMsgKelvoSockets_UDP_ConnectOK ok;
        const std::string s = peer.RecvLead(35);
        ASSERT_FALSE(s.empty());
        ASSERT_TRUE(ok.ParseFromString(s.substr(1)));
        EXPECT_EQ(ok.has_your_timestamp(), usecHeld < 4000000) << usecHeld;
        if (ok.has_your_timestamp()) {
            EXPECT_EQ(ok.your_timestamp(), 555u);
            EXPECT_EQ(ok.delay_time_usec(), uint32(usecHeld));
        }
        EXPECT_EQ(ok.client_connection_id(), nID);
        EXPECT_NE(ok.server_connection_id() & 0xFFFF, 0u);
        // A repeated request after the accept gets ConnectOK again; after 4 s without the echo.
        peer.SendTo(m_nListenPort, Plain(34, req));
        const std::string again = peer.RecvLead(35);
        ASSERT_TRUE(ok.ParseFromString(again.substr(1)));
        if (usecHeld >= 4000000) {
            EXPECT_FALSE(ok.has_your_timestamp());
        }
    }
}

TEST_F(UDPHandshakeTest, SamePairFromASecondAddressIsRefusedEvenWhenReportsAreSuppressed)
{
    Listen();
    CRawPeer first, second;
    const PeerPieces pieces = MakePieces("str:same");
    ASSERT_EQ(SendRequest(first, Request(6001, Challenge(first, 6001).challenge(), pieces)), 1u);
    // A bad packet just before uses up the report budget.
    second.SendTo(m_nListenPort, std::string("\x80\x01\x02\x03\x04", 5));
    ASSERT_EQ(SendRequest(second, Request(6001, Challenge(second, 6001).challenge(), pieces)), 1u);
    const std::string s = second.RecvLead(36);
    ASSERT_GE(s.size(), 512u);
    CMsgKelvoSockets_UDP_ConnectionClosed msg;
    ASSERT_TRUE(msg.ParseFromArray(s.data() + 3, uint8(s[1]) | (uint8(s[2]) << 8)));
    EXPECT_EQ(msg.to_connection_id(), 6001u);
    EXPECT_EQ(msg.reason_code(), 5001u);
    EXPECT_EQ(msg.debug(), "A connection with that ID already exists.");
}

TEST_F(UDPHandshakeTest, ConnectionsAwaitingAcceptAreCapped)
{
    Listen();
    const PeerPieces pieces = MakePieces(nullptr);
    std::vector<std::unique_ptr<CRawPeer>> vecPeers;
    for (uint32 i = 0; i < uint32(k_nUDPMaxConnectionsAwaitingAccept) + 5; ++i) {
        vecPeers.push_back(std::make_unique<CRawPeer>());
        const auto c = Challenge(*vecPeers.back(), 70000 + i);
        vecPeers.back()->SendTo(m_nListenPort, Plain(34, Request(70000 + i, c.challenge(), pieces)));
    }
    for (int k = 0; k < 200; ++k)
        KelvoNetworkingSockets_Poll(1);
    m_pSockets->RunCallbacks();
    EXPECT_EQ(g_vecIncoming.size(), size_t(k_nUDPMaxConnectionsAwaitingAccept));
}

TEST_F(UDPHandshakeTest, CASignedCertificatesNeedNoUnauthenticatedUseAndLeaveNoDescriptor)
{
    SetGlobal(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, 0);
    CCryptoTestSockets *pAlice = NewSockets(), *pBob = NewSockets();
    for (auto [p, name] : {std::pair{pAlice, "alice"}, std::pair{pBob, "bob"}}) {
        const std::string blob = PKI().BlobBytes(name);
        char err[1024] = {};
        ASSERT_TRUE(p->SetCertificate(blob.data(), int(blob.size()), err)) << err;
    }
    void *fn = reinterpret_cast<void *>(&OnStatus);
    SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Interface,
                   intptr_t(pBob), k_EKelvoNetworkingConfigType_Ptr, &fn);
    const int nDescriptors = CountOpenDescriptors();

    // The listen socket itself must allow unauthenticated use to exist; the client does not.
    CRawPeer probe;
    const uint16 nPort = probe.m_nPort;
    close(probe.m_fd);
    probe.m_fd = -1;
    KelvoNetworkingIPAddr addr;
    addr.SetIPv4(0x7f000001, nPort);
    KelvoNetworkingConfigOption_t opt;
    opt.m_eValue = k_EKelvoNetworkingConfig_IP_AllowWithoutAuth;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    opt.m_val.m_int32 = 1;
    const HKelvoListenSocket hListen = pBob->CreateListenSocketIP(addr, 1, &opt);
    ASSERT_NE(hListen, 0u);
    const HKelvoNetConnection hClient = pAlice->ConnectByIPAddress(addr, 0, nullptr);
    ASSERT_NE(hClient, 0u);
    auto Pump = [&](const std::function<bool()> &pred) {
        for (int i = 0; i < 3000 && !pred(); ++i) {
            AdvanceTestClockAndPoll(1000);
            pAlice->RunCallbacks();
            pBob->RunCallbacks();
        }
        return pred();
    };
    ASSERT_TRUE(Pump([] { return !g_vecIncoming.empty(); }));
    ASSERT_EQ(pBob->AcceptConnection(g_vecIncoming[0]), k_EResultOK);
    KelvoNetConnectionInfo_t info;
    ASSERT_TRUE(Pump([&] {
        return pAlice->GetConnectionInfo(hClient, &info) && info.m_eState == k_EKelvoNetworkingConnectionState_Connected;
    }));
    EXPECT_EQ(info.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_Unauthenticated, 0);
    EXPECT_EQ(info.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_Unencrypted, 0);
    char sz[128];
    info.m_identityRemote.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "str:bob");
    ASSERT_TRUE(pBob->GetConnectionInfo(g_vecIncoming[0], &info));
    info.m_identityRemote.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "str:alice");

    pAlice->CloseConnection(hClient, 0, nullptr, false);
    Pump([&] { return pBob->GetConnectionInfo(g_vecIncoming[0], &info) &&
                      info.m_eState == k_EKelvoNetworkingConnectionState_ClosedByPeer; });
    pBob->CloseConnection(g_vecIncoming[0], 0, nullptr, false);
    pBob->CloseListenSocket(hListen);
    // The client's end waits out FinWait (5 s) before its socket goes.
    AdvanceTestClockAndPoll(6000000);
    EXPECT_EQ(CountOpenDescriptors(), nDescriptors);
}

// ---- a real client against a crafted server ----

class UDPClientTest : public UDPHandshakeTest
{
protected:
    // Connects to the raw peer; the ChallengeRequest it sent.
    CMsgKelvoSockets_UDP_ChallengeRequest Connect(CRawPeer &server)
    {
        KelvoNetworkingIPAddr addr;
        addr.SetIPv4(0x7f000001, server.m_nPort);
        m_hClient = m_pSockets->ConnectByIPAddress(addr, 0, nullptr);
        EXPECT_NE(m_hClient, 0u);
        CMsgKelvoSockets_UDP_ChallengeRequest req;
        const std::string s = server.RecvLead(32, &m_nClientPort);
        EXPECT_GE(s.size(), 512u);
        if (s.size() >= 3) {
            EXPECT_TRUE(req.ParseFromArray(s.data() + 3, uint8(s[1]) | (uint8(s[2]) << 8)));
        }
        return req;
    }
    void Reply(CRawPeer &server, const CMsgKelvoSockets_UDP_ChallengeReply &r) { server.SendTo(m_nClientPort, Plain(33, r)); }
    CKelvoNetworkConnectionUDP *Client(ConnectionScopeLock &l)
    {
        return static_cast<CKelvoNetworkConnectionUDP *>(GetConnectionByHandle(m_hClient, l));
    }
    uint16 m_nClientPort = 0;
};

TEST_F(UDPClientTest, ProtocolVersionOfTheReply)
{
    for (int nVersion : {-1, 7, 8}) {
        CRawPeer server;
        const auto req = Connect(server);
        EXPECT_EQ(req.protocol_version(), 13u);
        CMsgKelvoSockets_UDP_ChallengeReply r;
        r.set_connection_id(req.connection_id());
        r.set_challenge(99);
        if (nVersion >= 0)
            r.set_protocol_version(uint32(nVersion));
        Reply(server, r);
        if (nVersion == 8) {
            const std::string s = server.RecvLead(34);
            ASSERT_FALSE(s.empty());
            CMsgKelvoSockets_UDP_ConnectRequest cr;
            ASSERT_TRUE(cr.ParseFromString(s.substr(1)));
            EXPECT_EQ(cr.challenge(), 99u);
            EXPECT_EQ(cr.client_connection_id(), req.connection_id());
            EXPECT_TRUE(cr.has_cert() && cr.has_crypt());
            EXPECT_EQ(State(m_hClient), k_EKelvoNetworkingConnectionState_Connecting);
        } else {
            ASSERT_TRUE(PumpUntil([&] { return State(m_hClient) == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally; }, 100000));
            EXPECT_EQ(Info(m_hClient).m_eEndReason, 5001);
            EXPECT_STREQ(Info(m_hClient).m_szEndDebug, "Peer is running old software and needs to be udpated");
        }
        m_pSockets->CloseConnection(m_hClient, 0, nullptr, false);
        m_hClient = 0;
    }
}

TEST_F(UDPClientTest, PingFromTheReplysTimestamp)
{
    for (int64 usecAgo : {int64(-5000), int64(2000000), int64(2000001)}) {
        CRawPeer server;
        const auto req = Connect(server);
        CMsgKelvoSockets_UDP_ChallengeReply r;
        r.set_connection_id(req.connection_id());
        r.set_protocol_version(13);
        r.set_your_timestamp(uint64(GetLocalTimestampUsec() - usecAgo));
        Reply(server, r);
        server.RecvLead(34);
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock l;
        auto *p = Client(l);
        ASSERT_TRUE(p);
        // The test clock has not moved: the sample is exactly the age, when it is taken at all.
        const int nExpect = usecAgo == 2000000 ? 2000 : -1;
        EXPECT_EQ(p->m_statsEndToEnd.m_ping.m_nSmoothedPing, nExpect) << usecAgo;
        l.Unlock();
        m_pSockets->CloseConnection(m_hClient, 0, nullptr, false);
        m_hClient = 0;
    }
}

TEST_F(UDPClientTest, ServerIdAndASecondConnectOK)
{
    for (uint32 nServerID : {0x10000u, 1u}) {
        CRawPeer server;
        const auto req = Connect(server);
        CMsgKelvoSockets_UDP_ChallengeReply r;
        r.set_connection_id(req.connection_id());
        r.set_protocol_version(13);
        Reply(server, r);
        ASSERT_FALSE(server.RecvLead(34).empty());
        const PeerPieces pieces = MakePieces("str:server");
        CMsgKelvoSockets_UDP_ConnectOK ok;
        ok.set_client_connection_id(req.connection_id());
        ok.set_server_connection_id(nServerID);
        *ok.mutable_cert() = pieces.m_cert;
        *ok.mutable_crypt() = pieces.m_crypt;
        SetGlobal(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, 2);
        server.SendTo(m_nClientPort, Plain(35, ok));
        if (nServerID == 0x10000u) {
            ASSERT_TRUE(PumpUntil([&] { return State(m_hClient) == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally; }, 100000));
            EXPECT_EQ(Info(m_hClient).m_eEndReason, 4002);
            EXPECT_STREQ(Info(m_hClient).m_szEndDebug, "Didn't send valid connection ID");
        } else {
            ASSERT_TRUE(PumpUntil([&] { return State(m_hClient) == k_EKelvoNetworkingConnectionState_Connected; }, 100000));
            // Another identity in a second ConnectOK: reported, ignored.
            const PeerPieces other = MakePieces("str:other");
            *ok.mutable_cert() = other.m_cert;
            *ok.mutable_crypt() = other.m_crypt;
            AdvanceTestClockAndPoll(2100000);
            CCaptured::Get().Clear();
            server.SendTo(m_nClientPort, Plain(35, ok));
            PumpUntil([] { return false; }, 20000);
            EXPECT_EQ(CCaptured::CountLog("server_kelvo_id doesn't match who we expect to be connecting to!"), 1);
            EXPECT_EQ(State(m_hClient), k_EKelvoNetworkingConnectionState_Connected);
            EXPECT_NE(std::string(Info(m_hClient).m_szConnectionDescription).find("UDP str:server@127.0.0.1:"),
                      std::string::npos)
                << Info(m_hClient).m_szConnectionDescription;
        }
        m_pSockets->CloseConnection(m_hClient, 0, nullptr, false);
        m_hClient = 0;
    }
}

} // namespace
