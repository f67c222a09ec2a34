// Relay routers and router pings: the ping request as the router stand-in reads it (its own
// reading of the request table), both request forms, the reply time-out, replies from the
// stand-in (accepted, spoofed, inconsistent, malformed, diagnostics), echoed-timestamp and bucket
// tables, control-message framing at its size limit, router names and doubles, alternate
// addresses (complete and partial lists, protocol change, the limits on what a router may name),
// downtime warnings, the penalty clamp and the random choice of a router in a cluster.
#include <memory>
#include <set>

#include "knl_relaypings_fixture.h"

using namespace knltest;

CLowLevelRef *RelayPingsTest::s_pLowLevel = nullptr;

namespace {

// Polls until pred() holds or the bound passes.
template <typename F> bool PollFor(F pred)
{
    return WaitFor(pred, k_msStandInTimeout, true);
}

std::string Script(const std::string &strDir, const std::string &strRouters, int nRevision = 7)
{
    return "{\"revision\":" + std::to_string(nRevision) + ",\"log\":\"" + strDir + "/log.jsonl\",\"pops\":{\"abc\":{\"routers\":[" +
           strRouters + "]}}}";
}

// Starts the stand-in with one abc router at pszIP:27016 (router keys in strKeys), applies a
// document with abc (27015-27016) and the extra POPs, and makes our router for it. Null (after a
// failure report) when something did not start.
RelayServer *StartOneRouter(RelayPingsTest &test, const CTempDir &dir, std::unique_ptr<CRouterStandIn> &standin,
                            const char *pszIP, const std::string &strKeys, std::vector<TestPOP> pops = {})
{
    standin.reset(new CRouterStandIn(dir.m_strPath, Script(dir.m_strPath, std::string("{\"ip\":\"") + pszIP +
                                                                          "\",\"port\":27016" + strKeys + "}")));
    if (!standin->BWaitReady()) {
        ADD_FAILURE() << standin->Output();
        return nullptr;
    }
    pops.insert(pops.begin(), TestPOP{ "abc", pszIP, 27015, 27016 });
    test.ApplyDoc(MakeDoc(pops));
    RelayServer *r = test.Router(pszIP, 27016, "abc");
    EXPECT_NE(r, nullptr);
    return r;
}

TEST_F(RelayPingsTest, PingRequestsMatchTheTableAtTheStandIn)
{
    CTempDir dir;
    std::unique_ptr<CRouterStandIn> pStandIn;
    RelayServer *r = StartOneRouter(*this, dir, pStandIn, "127.77.1.11", R"(,"silent":true)");
    ASSERT_NE(r, nullptr);
    CRouterStandIn &standin = *pStandIn;
    int64 now = GetLocalTimestampUsec();
    r->m_pCluster->m_usecLatencyListsComplete = now - 4900000;
    r->SendPing(now, "test", 6, nullptr, 4);
    r->m_usecActivePingTimeout = 0;
    r->m_pCluster->m_usecLatencyListsComplete = now - 5100000;
    r->SendPing(now + 1, "test", 6, nullptr, 4);
    ASSERT_TRUE(PollFor([&] { return standin.LogLines().size() >= 2; })) << standin.Output();
    std::vector<std::string> lines = standin.LogLines();
    for (const std::string &line : lines)
        EXPECT_NE(line.find("\"faults\": []"), std::string::npos) << line;
    EXPECT_NE(lines[0].find("\"length\": 100,"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"flags\": 130"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"length\": 1300,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"flags\": 2,"), std::string::npos) << lines[1];
    EXPECT_TRUE(CLogCapture::BSaw("Pinging abc#2 (127.77.1.11:27016) (test).  ECN0  reply_tos=0x00[DSCP0 ECN0]"));
}

TEST_F(RelayPingsTest, RoutersShareOneSocketWhenThereIsOne)
{
    CSharedSocket shared;
    KelvoNetworkingIPAddr local;
    local.SetIPv4(0x7F000001, 0);
    char szErr[1024] = {};
    ASSERT_TRUE(shared.BInit(local, nullptr, nullptr, szErr)) << szErr;
    s_pSharedSocket = &shared;
    CTempDir dir;
    std::unique_ptr<CRouterStandIn> pStandIn;
    RelayServer *r = StartOneRouter(*this, dir, pStandIn, "127.77.7.11", R"(,"delay_ms":1)");
    s_pSharedSocket = nullptr;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shared.RemoteHostCount(), 1);
    EXPECT_EQ(r->m_pSock->GetRawSock(), shared.GetRawSock());
    r->SendPing(GetLocalTimestampUsec(), "shared", 6, nullptr, 4);
    EXPECT_TRUE(PollFor([&] { return r->m_nTotalPingsReceived == 1; }));
    RemoveAllRelayServers("test");
    EXPECT_EQ(shared.RemoteHostCount(), 0);
    shared.Kill();
}

TEST_F(RelayPingsTest, PingTimeoutFollowsThePessimisticPing)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    struct Case { int nPing; int64 usecTimeout; } cases[] = { { -1, 1250000 }, { 100, 450000 }, { 600, 1250000 } };
    for (const Case &c : cases) {
        r->m_pCluster->m_ping.Reset();
        if (c.nPing >= 0)
            r->m_pCluster->m_ping.ReceivedPing(c.nPing, 1000);
        r->m_usecActivePingTimeout = 0;
        int64 now = 10000000;
        r->SendPing(now, "timeout", 6, nullptr, 4);
        EXPECT_EQ(r->m_usecActivePingTimeout - now, c.usecTimeout) << c.nPing;
        // One ping outstanding: a second send keeps the first time-out.
        r->SendPing(now + 5, "again", 6, nullptr, 4);
        EXPECT_EQ(r->m_usecActivePingTimeout - now, c.usecTimeout) << c.nPing;
    }
}

TEST_F(RelayPingsTest, StandInRepliesAreMeasuredAndBadOnesChangeNothing)
{
    CTempDir dir;
    std::unique_ptr<CRouterStandIn> pStandIn;
    RelayServer *r = StartOneRouter(*this, dir, pStandIn, "127.77.2.11", R"(,"delay_ms":20,"latencies":{"def":30})",
                                    { { "def", "127.77.2.12", 27015, 27015 } });
    ASSERT_NE(r, nullptr);
    CRouterStandIn &standin = *pStandIn;
    r->SendPing(GetLocalTimestampUsec(), "test", 6, nullptr, 4);
    ASSERT_TRUE(PollFor([&] { return r->m_nTotalPingsReceived == 1; }));
    EXPECT_GE(r->m_pingTracker.m_nSmoothedPing, 20);
    EXPECT_NE(r->m_nChallenge, 0u);
    EXPECT_NE(r->m_unChallengeServerTime, 0u);
    char szPublic[64];
    r->m_adrPublic.ToString(szPublic, sizeof(szPublic), true);
    EXPECT_STREQ(szPublic, "127.0.0.1");
    EXPECT_EQ(r->m_pCluster->m_nAvail, 1);
    EXPECT_EQ(r->m_pCluster->m_mapDataCenters[r->m_pCluster->m_mapDataCenters.Find(ID("def"))].m_nPing, 30);

    struct Bad { const char *pszSwitch; const char *pszLine; } bad[] = {
        { R"({"wrong_cookie":true})", "in RouterPingReply from abc#2 (127.77.2.11:27016).  Reply could be spoofed, ignoring." },
        { R"({"wrong_cookie":false,"unequal_lists":true})", "latency lists not the same length.  1 vs 2.  Ignoring message" },
        { R"({"unequal_lists":false,"garbage":true})", "Received malformed RouterPingReply from abc#2" },
        { R"({"garbage":false,"diagnostic":"hello there"})", "abc#2 (127.77.2.11:27016) says: hello there" },
    };
    for (const Bad &b : bad) {
        ASSERT_EQ(standin.Control(std::string(R"({"router":"127.77.2.11:27016","set":)") + b.pszSwitch + "}"), "ok");
        uint64 nChallenge = r->m_nChallenge;
        r->m_usecActivePingTimeout = 0;
        r->SendPing(GetLocalTimestampUsec(), "bad", 6, nullptr, 4);
        EXPECT_TRUE(PollFor([&] { return CLogCapture::BSaw(b.pszLine); })) << b.pszLine;
        EXPECT_EQ(r->m_nTotalPingsReceived, 1) << b.pszLine;
        EXPECT_EQ(r->m_nChallenge, nChallenge) << b.pszLine;
    }
}

TEST_F(RelayPingsTest, SessionsAnswerForTheirConnections)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    CFakeTransport p2p, server;
    p2p.m_unConnectionID = 0x1234;
    server.m_unConnectionID = 0x5678;
    server.m_nKind = k_nRelayClientKind_Server;
    g_vecRelayTransportsForPings = { &p2p, &server };
    ClientRelaySession s1, s2;
    s1.m_pTransport = &p2p;
    s2.m_pTransport = &server;
    r->m_vecSessions = { &s1, &s2 };
    // A reply whose cookie is a session's connection id is accepted.
    CMsgKelvoDatagramRouterPingReply m;
    m.set_client_cookie(0x5678);
    m.set_client_timestamp(uint32(90000000 - 4000));
    Deliver(*r, m, 90000000);
    EXPECT_EQ(r->m_nTotalPingsReceived, 1);
    {
        ConnectionScopeLock lock;
        EXPECT_EQ(r->FindSessionForMessage(k_nRelayClientKind_P2P, 0x1234, "NoSession", 90000001, lock), &s1);
        EXPECT_EQ(lock.GetHeldLock(), &p2p.m_lock);
        CAssertLog asserts;
        ConnectionScopeLock lock2;
        EXPECT_EQ(r->FindSessionForMessage(k_nRelayClientKind_P2P, 0x5678, "NoSession", 90000001, lock2), nullptr);
        EXPECT_TRUE(asserts.BSaw("Received NoSession from abc#2 (127.0.0.11:27016) with matching session/connection ID, but wrong client type!?"));
        EXPECT_FALSE(lock2.BHoldsLock());
        EXPECT_EQ(r->FindSessionForMessage(3, 0x9999, "NoSession", 90000001, lock2), nullptr);
    }
    EXPECT_EQ(r->m_usecTimeLastRecv, 90000001);
    EXPECT_EQ(FindRelayTransportByConnectionID(0x5678), &server);
    EXPECT_EQ(FindRelayTransportByConnectionID(0x9999), nullptr);
    r->m_vecSessions.clear();
    g_vecRelayTransportsForPings.clear();
}

TEST_F(RelayPingsTest, EchoedTimestampTable)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    struct Case { uint32 unEchoed, unNow; int nExpected; bool bWeird; } cases[] = {
        { 1000000, 1005999, 5, false },        // 5.999 ms
        { 1001000, 1000000, 0, false },        // 1 ms ahead, even
        { 1001001, 1000001, -1, true },        // 1 ms ahead, odd
        { 1000000, 11500000, -1, true },       // 10.5 s late
        { 1000000, 11000000, 10000, false },   // exactly 10 s
        { 0xFFFFFC18u, 1000, 2, false },       // across the 32-bit wrap
    };
    for (const Case &c : cases) {
        CLogCapture::Clear();
        ResetRateLimitedWarningsForTest();
        EXPECT_EQ(ElapsedMsFromRouterTimestamp(*r, c.unEchoed, c.unNow, 1000), c.nExpected) << c.unEchoed << " " << c.unNow;
        EXPECT_EQ(CLogCapture::BSaw("Weird RouterPingReply timestamps from abc#2 (127.0.0.11:27016).  Reply contained " +
                                    std::to_string(c.unEchoed)),
                  c.bWeird);
    }
}

TEST_F(RelayPingsTest, PingBucketsOpenAndFold)
{
    PingBuckets b;
    b.Reset();
    const int64 T = 50000000;
    b.Record(10, T);
    EXPECT_EQ(b.Current().m_usecEnd, T + 1000000);
    b.Record(30, T + 300000);
    EXPECT_EQ(b.m_idxCurrent, 1);
    EXPECT_EQ(b.Current().m_nPingCount, 2);
    EXPECT_EQ(b.Current().m_nMinPing, 10);
    EXPECT_EQ(b.Current().m_nMaxPing, 30);
    b.Record(20, T + 2300000); // 2 s after the last reply: ends 1 s after it
    EXPECT_EQ(b.m_idxCurrent, 2);
    EXPECT_EQ(b.Current().m_usecEnd, T + 3300000);
    b.Record(20, T + 3500000); // 0.2 s after the end: ends 1 s after the previous end
    EXPECT_EQ(b.Current().m_usecEnd, T + 4300000);
    EXPECT_EQ(b.Current().m_nPingCount, 1);
    for (int i = 0; i < 20; ++i)
        b.Record(1, T + 10000000 + i * 2000000);
    EXPECT_LT(b.m_idxCurrent, k_nPingBuckets);
}

TEST_F(RelayPingsTest, ControlMessageLimitIsOneIdByteAnd1299Bytes)
{
    CTempDir dir;
    std::unique_ptr<CRouterStandIn> pStandIn;
    RelayServer *r = StartOneRouter(*this, dir, pStandIn, "127.77.3.11", R"(,"silent":true)");
    ASSERT_NE(r, nullptr);
    CRouterStandIn &standin = *pStandIn;
    CMsgKelvoDatagramRouterPingReply msg;
    msg.set_dummy_pad(std::string(1295, 'x')); // tag 2 bytes, length 2 bytes: 1299 in all
    ASSERT_EQ(msg.ByteSizeLong(), 1299u);
    EXPECT_EQ(r->SendControlMessage(2, msg, nullptr), 1300);
    ASSERT_TRUE(PollFor([&] { return !standin.LogLines().empty(); }));
    EXPECT_NE(standin.LogLines()[0].find("\"length\": 1300,"), std::string::npos);
    EXPECT_NE(standin.LogLines()[0].find("\"hex\": \"029a06"), std::string::npos); // id 2, then tag 99
    msg.set_dummy_pad(std::string(1296, 'x'));
    EXPECT_EQ(r->SendControlMessage(2, msg, nullptr), -1);
    EXPECT_TRUE(CLogCapture::BSaw("Control message of type 2 is too big.  (1300 bytes; max is 1299)"));
}

TEST_F(RelayPingsTest, NamesAndDoubles)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->Name(), "abc#2 (127.0.0.11:27016)");
    EXPECT_GE(r->m_unClientCookie, 1u);
    EXPECT_LE(r->m_unClientCookie, 0x3FFFFFFFu);
    {
        CAssertLog asserts;
        EXPECT_EQ(CreateRelayServer(0, r->m_adr, r->m_pCluster, nullptr, nullptr), nullptr);
        EXPECT_TRUE(asserts.BSaw("Multiple relay servers at 127.0.0.11:27016?"));
    }
    // A ping-only alternate at an address: a second alternate there is refused quietly.
    RelayServer *pAlt = StartAlternate(*r, "127.0.0.21", 27020, 20000000);
    ASSERT_NE(pAlt, nullptr);
    EXPECT_STREQ(pAlt->Name(), "abc#2 (via x 127.0.0.21:27020)");
    CAssertLog asserts;
    EXPECT_EQ(CreateRelayServer(0, pAlt->m_adr, r->m_pCluster, r, &r->m_vecAltTransports[0]), nullptr);
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(RelayPingsTest, AlternateAddressLists)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    int64 now = 30000000;
    CMsgKelvoDatagramRouterPingReply withAlt;
    auto *a = withAlt.add_alt_addresses();
    a->set_ipv4(Adr("127.0.0.21", 0).GetIPv4());
    a->set_port(27020);
    a->set_id("x");
    auto *b = withAlt.add_alt_addresses();
    b->set_port(27030); // no address: the primary's
    b->set_id("y");
    DeliverPing(*r, 5, now, withAlt);
    ASSERT_EQ(r->m_vecAltTransports.size(), 2u);
    EXPECT_EQ(r->m_vecAltTransports[1].m_adr.GetIPv4(), r->m_adr.GetIPv4());
    EXPECT_EQ(r->m_vecAltTransports[0].m_nPenalty, k_nQRNAltAddressPenalty_PingOnly);
    ASSERT_NE(r->EnsureAltTransport(0, now), nullptr);
    EXPECT_TRUE(BRouterAt("127.0.0.21", 27020));

    // More addresses may follow: nothing is dropped.
    CMsgKelvoDatagramRouterPingReply partial;
    partial.set_flags(CMsgKelvoDatagramRouterPingReply::FLAG_MAYBE_MORE_ALT_ADDRESSES);
    DeliverPing(*r, 5, now + 1000000, partial);
    EXPECT_EQ(r->m_vecAltTransports.size(), 2u);
    EXPECT_TRUE(BRouterAt("127.0.0.21", 27020));

    // A complete list without x drops its record and its router.
    CMsgKelvoDatagramRouterPingReply onlyY;
    *onlyY.add_alt_addresses() = *b;
    DeliverPing(*r, 5, now + 2000000, onlyY);
    ASSERT_EQ(r->m_vecAltTransports.size(), 1u);
    EXPECT_EQ(r->m_vecAltTransports[0].m_strID, "y");
    EXPECT_FALSE(BRouterAt("127.0.0.21", 27020));
    EXPECT_TRUE(CLogCapture::BSaw("Destroying relay 'abc#2 (via x 127.0.0.21:27020)' because alt_address_dropped"));

    // The record's router speaks another protocol than the reply names: it goes.
    RelayServer *pY = r->EnsureAltTransport(0, now + 2000000);
    ASSERT_NE(pY, nullptr);
    r->m_vecAltTransports[0].m_eProtocol = 1;
    pY->m_eProtocol = 1;
    DeliverPing(*r, 5, now + 3000000, onlyY);
    EXPECT_TRUE(CLogCapture::BSaw("changed protocol 1 -> 0?"));
    EXPECT_TRUE(CLogCapture::BSaw("because alt_address_protocol_change"));
    EXPECT_FALSE(BRouterAt("127.0.0.11", 27030));
    EXPECT_EQ(r->m_vecAltTransports.size(), 1u);
}

// Mended faults of the routers and pings.
class RelayPingsRegressions : public RelayPingsTest
{
};

// Mend: a router may name at most 8 alternates, and only unicast addresses.
TEST_F(RelayPingsRegressions, AlternateAddressesAreBounded)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    CMsgKelvoDatagramRouterPingReply m;
    for (const char *psz : { "0.0.0.0", "255.255.255.255", "224.0.0.1", "239.1.2.3" }) {
        auto *a = m.add_alt_addresses();
        a->set_ipv4(Adr(psz, 0).GetIPv4());
        a->set_port(27020);
    }
    for (int i = 0; i < 10; ++i) {
        auto *a = m.add_alt_addresses();
        a->set_ipv4(Adr("127.0.0.30", 0).GetIPv4());
        a->set_port(uint32(27100 + i));
    }
    DeliverPing(*r, 5, 40000000, m);
    EXPECT_EQ(r->m_vecAltTransports.size(), size_t(k_nMaxAltAddressesPerRouter));
    for (const RelayAltAddress &a : r->m_vecAltTransports)
        EXPECT_EQ(a.m_adr.GetIPv4(), Adr("127.0.0.30", 0).GetIPv4());
    EXPECT_EQ(CLogCapture::Count("Ignoring alt address"), 6);
}

TEST_F(RelayPingsTest, DowntimeWarningsTable)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    const int64 T = 100000000;
    r->NoteGoingOffline(60, T);
    ASSERT_EQ(g_vecDowntimeWarnings.size(), 1u);
    EXPECT_TRUE(CLogCapture::BSaw("Relay abc#2 (127.0.0.11:27016) is going offline in 60 seconds"));
    const DowntimeWarning first = g_vecDowntimeWarnings[0];
    EXPECT_EQ(first.m_usecOffline, T + 60000000);
    EXPECT_GT(first.m_usecSeekReplacement, first.m_usecOffline - 60000001);
    EXPECT_LE(first.m_usecSeekReplacement, first.m_usecOffline - 45000000);
    for (int nSeconds : { 62, 58 }) {
        r->NoteGoingOffline(nSeconds, T);
        EXPECT_EQ(g_vecDowntimeWarnings[0].m_usecOffline, first.m_usecOffline) << nSeconds;
        EXPECT_EQ(g_vecDowntimeWarnings[0].m_usecSeekReplacement, first.m_usecSeekReplacement) << nSeconds;
    }
    EXPECT_FALSE(CLogCapture::BSaw("adjusted"));
    r->NoteGoingOffline(50, T);
    EXPECT_EQ(g_vecDowntimeWarnings[0].m_usecOffline, T + 50000000);
    EXPECT_TRUE(CLogCapture::BSaw("downtime warning adjusted?  10.0 second earlier than before, 50 seconds from now"));
    EXPECT_EQ(g_vecDowntimeWarnings.size(), 1u);
}

TEST_F(RelayPingsTest, SelectionPenaltyIsClamped)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    CAssertLog asserts;
    r->SetClusterSelectionPenalty(7000);
    EXPECT_TRUE(asserts.BSaw("nPenalty >= 0 && nPenalty < 5000"));
    EXPECT_EQ(r->m_pCluster->m_nSelectionPenalty, 5000);
    EXPECT_TRUE(CLogCapture::BSaw("Cluster 'abc' has a selection penalty of 5000ms for load balancing purposes.  (As per abc#2 (127.0.0.11:27016))."));
    r->SetClusterSelectionPenalty(100);
    EXPECT_TRUE(CLogCapture::BSaw("selection penalty for load balancing purposes changed from 5000ms to 100ms"));
    r->SetClusterSelectionPenalty(0);
    EXPECT_TRUE(CLogCapture::BSaw("Cluster 'abc' no longer has a selection penalty"));
    // A reply's penalty far above the limit is clamped as well.
    CMsgKelvoDatagramRouterPingReply m;
    m.set_scoring_penalty_relay_cluster(0xFFFFFFF0u);
    DeliverPing(*r, 5, 50000000, m);
    EXPECT_EQ(r->m_pCluster->m_nSelectionPenalty, 5000);
}

TEST_F(RelayPingsTest, SelectRelayAvoidsFailedAndDepartingAddresses)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27024 } }));
    SharedClusterData &c = Cluster("abc");
    int64 now = GetLocalTimestampUsec();
    c.AddFailedAddress(Adr("127.0.0.11", 27015), now);
    c.AddFailedAddress(Adr("127.0.0.11", 27016), now);
    g_vecDowntimeWarnings.push_back({ Adr("127.0.0.11", 27017), now + 100000000, now - 1000000 });
    g_vecDowntimeWarnings.push_back({ Adr("127.0.0.11", 27018), now + 100000000, now + 50000000 });
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        int idx = c.SelectRelay();
        ASSERT_GE(idx, 0);
        int nPort = g_mapRelayServersByAddr[idx]->m_adr.GetPort();
        ASSERT_TRUE(nPort >= 27018 && nPort <= 27024) << nPort;
        seen.insert(nPort);
    }
    EXPECT_EQ(seen.size(), 7u);
}

// Warnings a router (or a sender using its address) can repeat with every datagram share the
// library's limit of three lines in a 3 s window: spoofed replies, unknown ids and weird
// timestamps draw on one budget.
TEST_F(RelayPingsTest, PerPacketWarningsShareTheRateLimit)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    const int64 usecStart = 100000000;
    CMsgKelvoDatagramRouterPingReply spoofed = Reply(*r, uint32(usecStart));
    spoofed.set_client_cookie(r->m_unClientCookie ^ 1);
    for (int i = 0; i < 5; ++i)
        Deliver(*r, spoofed, usecStart + i);
    EXPECT_EQ(CLogCapture::Count("Reply could be spoofed, ignoring."), 3);

    const uint8 pkt[8] = { 99 };
    RecvPktInfo_t info{};
    info.m_pPkt = pkt;
    info.m_cbPkt = int(sizeof(pkt));
    info.m_adrFrom = r->m_adr;
    info.m_usecNow = usecStart + 2999999; // still the first window
    OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(r->m_idx)));
    EXPECT_EQ(CLogCapture::Count("Ignoring unknown control message 99 from abc#2"), 0);
    info.m_usecNow = usecStart + 3000000; // a new window
    OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(r->m_idx)));
    EXPECT_EQ(CLogCapture::Count("Ignoring unknown control message 99 from abc#2"), 1);

    // Two lines left in this window, whatever the warning.
    const int64 usecLate = usecStart + 3000001;
    for (int i = 0; i < 4; ++i) {
        CMsgKelvoDatagramRouterPingReply late = Reply(*r, uint32(uint64(usecLate - 10500000)));
        Deliver(*r, late, usecLate);
    }
    EXPECT_EQ(CLogCapture::Count("Weird RouterPingReply timestamps from abc#2"), 2);
    EXPECT_EQ(r->m_nTotalPingsReceived, 0);
}

} // namespace
