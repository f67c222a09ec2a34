// Ping measurement, cluster data and estimates: readiness thresholds by cluster count and ping
// class, the probe budget, forced clusters probed first, a network without relay POPs; the three
// forcing settings' parsers and their effect on a rebuild, fake pings, router latency lists
// (partial, complete, P2P-only, mirrored, route exceptions) and configuration revisions that move
// or drop a router; golden tables of the estimates and the local-host estimate, with the clamp of
// router values near 2^32; the route queries that never wait for the global lock (the cached local
// ping location and the two batch forms), and reading a whole file into a buffer.
#include <sys/stat.h>

#include <thread>

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "knl_relaypings_fixture.h"

using namespace knltest;

namespace {

std::vector<TestPOP> NumberedPOPs(int n, bool bPingOnly = false)
{
    std::vector<TestPOP> pops;
    for (int i = 0; i < n; ++i) {
        char szCode[16];
        snprintf(szCode, sizeof(szCode), "p%02d", i);
        pops.push_back({ szCode, "127.0.1." + std::to_string(10 + i), 27015, 27016, 0, bPingOnly });
    }
    return pops;
}

void Step(int64 usecNow)
{
    EnsureClusterPingEstimates();
    ThinkPingMeasurement(usecNow);
}

int OutstandingPings()
{
    int n = 0;
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i))
        n += g_mapRelayServersByAddr[i]->m_usecActivePingTimeout > 0;
    return n;
}

TEST_F(RelayPingsTest, ReadinessNeedsEightyPercentOfRelayClustersOrFifteen)
{
    struct Case { int nPOPs, nValid; bool bReady; } cases[] = { { 20, 14, false }, { 20, 15, true }, { 10, 7, false }, { 10, 8, true } };
    for (const Case &c : cases) {
        ResetRelayPingStateForTest();
        ApplyDoc(MakeDoc(NumberedPOPs(c.nPOPs)));
        StartPingMeasurement(true);
        int64 now = GetLocalTimestampUsec();
        for (int i = 0; i < c.nValid; ++i)
            FakeMeasured(*g_vecSharedClusterDataInConfigOrder[size_t(i)], 20, 3, now);
        Step(now + 1000000);
        EXPECT_EQ(s_bPingDataReady, c.bReady) << c.nPOPs << " POPs, " << c.nValid << " valid";
    }
}

TEST_F(RelayPingsTest, ReadinessByPingClass)
{
    struct Case { std::vector<int> pings; bool bReadyAtOnce; } cases[] = {
        { { 25 }, true }, { { 29 }, true }, { { 30 }, false }, { { 30, 30 }, true }, { { 60, 60 }, true },
        { { 75, 75 }, false }, { { 100, 100, 100 }, false }, { { 100, 100, 100, 100 }, true },
        { { 149, 149, 149, 149 }, true }, { { 150, 150, 150, 150 }, false },
    };
    for (const Case &c : cases) {
        // One more cluster that still needs pings keeps the measurement from completing.
        ResetRelayPingStateForTest();
        ApplyDoc(MakeDoc(NumberedPOPs(int(c.pings.size()) + 1)));
        StartPingMeasurement(true);
        int64 now = GetLocalTimestampUsec();
        for (size_t i = 0; i < c.pings.size(); ++i)
            FakeMeasured(*g_vecSharedClusterDataInConfigOrder[i], c.pings[i], 3, now);
        Step(now + 1000000);
        EXPECT_EQ(s_bPingDataReady, c.bReadyAtOnce) << c.pings.size() << " at " << c.pings[0];
        // Without a class that counts, 7 s after the first reply suffice.
        Step(now + 7100000);
        EXPECT_TRUE(s_bPingDataReady) << c.pings.size() << " at " << c.pings[0];
    }
}

TEST_F(RelayPingsTest, ProbeBudgetAndForcedClusterFirst)
{
    CFakeTransport transport;
    struct Case { bool bTransport, bSatisfied; int nProbes; } cases[] = { { false, true, 10 }, { true, true, 1 }, { true, false, 10 } };
    for (const Case &c : cases) {
        ResetRelayPingStateForTest();
        g_vecRelayTransportsForPings.clear();
        if (c.bTransport)
            g_vecRelayTransportsForPings.push_back(&transport);
        transport.m_bSatisfied = c.bSatisfied;
        ApplyDoc(MakeDoc(NumberedPOPs(12)));
        StartPingMeasurement(true);
        Step(GetLocalTimestampUsec());
        EXPECT_EQ(OutstandingPings(), c.nProbes) << c.bTransport << c.bSatisfied;
    }
    // One probe a think, and it goes to the forced cluster while it has fewer than 8 pings sent.
    ResetRelayPingStateForTest();
    transport.m_bSatisfied = true;
    GlobalConfig::QRNClient_ForceRelayCluster.Set("p07");
    ApplyDoc(MakeDoc(NumberedPOPs(12)));
    EXPECT_EQ(Cluster("p07").m_nForced, 1);
    EXPECT_EQ(Cluster("p00").m_nForced, -1);
    StartPingMeasurement(true);
    int64 now = GetLocalTimestampUsec();
    for (int i = 0; i < 8; ++i) {
        Step(now + i * 2000000);
        EXPECT_EQ(Cluster("p07").m_nPingsSentThisMeasurement, i + 1);
        for (int j = g_mapRelayServersByAddr.FirstIndex(); j >= 0; j = g_mapRelayServersByAddr.NextIndex(j))
            g_mapRelayServersByAddr[j]->m_usecActivePingTimeout = 0;
    }
    EXPECT_EQ(Cluster("p00").m_nPingsSentThisMeasurement, 0);
    g_vecRelayTransportsForPings.clear();
}

TEST_F(RelayPingsTest, NoRelayPOPMeansDependencyUnavailable)
{
    ApplyDoc(MakeDoc(NumberedPOPs(3, true)));
    StartPingMeasurement(true);
    CAssertLog asserts;
    Step(GetLocalTimestampUsec());
    EXPECT_TRUE(asserts.BSaw("Unexpected g_eAvailNetworkConfig 100"));
    EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_DependencyUnavailable);
}

TEST_F(RelayPingsTest, MeasurementWithoutAnswersFailsAndTextsSay)
{
    ApplyDoc(MakeDoc(NumberedPOPs(2)));
    StartPingMeasurement(true);
    EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_Attempting);
    EXPECT_STREQ(g_szAvailAnyRelayText, "Performing ping measurement");
    for (SharedClusterData *c : g_vecSharedClusterDataInConfigOrder) {
        c->m_nAvail = -1;
        c->m_nPingsSentThisMeasurement = 100;
        c->m_nConsecutivePingTimeouts = 10;
        c->m_ping.m_usecTimeLastSentPingRequest = GetLocalTimestampUsec();
    }
    Step(GetLocalTimestampUsec());
    EXPECT_FALSE(s_bPingMeasurementInProgress);
    EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_Failed);
    EXPECT_TRUE(CLogCapture::BSaw("Unable to communicate with ANY of 2 Kelvo Datagram routing cluster."));
}

// ---------------------------------------------------------------------------------------------
// Forcing settings and cluster data
// ---------------------------------------------------------------------------------------------

// Mended faults of the settings' parsers and the estimates.
class RelayMeasureRegressions : public RelayPingsTest
{
};

// Mend: bounded reads, the whole item checked, ports 1-65535.
TEST_F(RelayMeasureRegressions, ForcedRelayAddressItems)
{
    struct Case { const char *pszItem; bool bOK; uint16 first, last; } cases[] = {
        { "10.0.0.1", true, 29001, 29004 },
        { "10.0.0.1:27015", true, 27015, 27015 },
        { "10.0.0.1:27015-27020", true, 27015, 27020 },
        { "10.0.0.1:x", false, 0, 0 },
        { "10.0.0.1:", false, 0, 0 },
        { "10.0.0.1:27015x", false, 0, 0 },
        { "10.0.0.1:0", false, 0, 0 },
        { "10.0.0.1:70000", false, 0, 0 },
        { "10.0.0.1:27020-27015", false, 0, 0 },
        { "10.0.0.1:27015-", false, 0, 0 },
        { ":27015", false, 0, 0 },
        { "10.0.0:27015", false, 0, 0 },
        { "::1", false, 0, 0 },
    };
    for (const Case &c : cases) {
        ForcedRelayAddress f;
        EXPECT_EQ(BParseForcedRelayAddressItem(c.pszItem, f), c.bOK) << c.pszItem;
        if (c.bOK) {
            EXPECT_EQ(f.m_unIP, Adr("10.0.0.1", 0).GetIPv4());
            EXPECT_EQ(f.m_unFirstPort, c.first) << c.pszItem;
            EXPECT_EQ(f.m_unLastPort, c.last) << c.pszItem;
        }
    }
    std::string strLong(300, '1');
    ForcedRelayAddress f;
    EXPECT_FALSE(BParseForcedRelayAddressItem(strLong.c_str(), f));
}

TEST_F(RelayMeasureRegressions, FakePingItems)
{
    struct Case { const char *pszItem; bool bOK; const char *pszCode; int nPing; } cases[] = {
        { "abc=50", true, "abc", 50 }, { " abc =50", true, "abc", 50 }, { "abc=-1", true, "abc", -1 },
        { "abcd=7", true, "abcd", 7 }, { "abcde=7", false, "", 0 }, { "abc=", false, "", 0 }, { "=5", false, "", 0 },
        { "abc=5x", false, "", 0 }, { "abc=-2", false, "", 0 }, { "abc=1234567890123", false, "", 0 },
        { "abcd=12345678901", false, "", 0 }, // 16 characters of which the value overflows
    };
    for (const Case &c : cases) {
        KelvoNetworkingPOPID id = 0;
        int nPing = 0;
        EXPECT_EQ(BParseFakePingItem(c.pszItem, id, nPing), c.bOK) << c.pszItem;
        if (c.bOK) {
            EXPECT_EQ(id, ID(c.pszCode)) << c.pszItem;
            EXPECT_EQ(nPing, c.nPing) << c.pszItem;
        }
    }
}

TEST_F(RelayPingsTest, ForcingSettingsShapeTheRebuild)
{
    std::vector<TestPOP> pops = { { "abc", "127.0.0.11", 27015, 27016 }, { "def", "127.0.0.12", 27015, 27018 } };
    GlobalConfig::QRNClient_ForceProxyAddr.Set("127.0.0.11:27016,10.0.0.1:x,,127.0.0.12");
    GlobalConfig::QRNClient_ForceRelayCluster.Set("zzz");
    ApplyDoc(MakeDoc(pops));
    EXPECT_TRUE(CLogCapture::BSaw("Ignoring invalid forced relay address '10.0.0.1:x'"));
    EXPECT_TRUE(CLogCapture::BSaw("Ignoring inavlid forced relay cluster 'zzz'"));
    ASSERT_EQ(g_vecForcedRelayAddresses.size(), 2u);
    EXPECT_EQ(g_vecForcedRelayAddresses[1].m_unFirstPort, 29001);
    // 127.0.0.12:29001 is no POP's: it lands in the test POP.
    EXPECT_GE(g_KelvoDatagramNetwork.GetPOPIndexFromString("test"), 0);
    EXPECT_EQ(Cluster("abc").m_nForced, 1);
    EXPECT_EQ(Cluster("test").m_nForced, 1);
    EXPECT_EQ(Cluster("def").m_nForced, -1);

    GlobalConfig::QRNClient_ForceRelayCluster.Set("def");
    CheckForcedRelaySettingsChanged();
    ASSERT_EQ(g_vecForcedRelayAddresses.size(), 1u);
    EXPECT_EQ(g_vecForcedRelayAddresses[0].m_unFirstPort, 27015);
    EXPECT_EQ(g_vecForcedRelayAddresses[0].m_unLastPort, 27018);
    EXPECT_EQ(Cluster("def").m_nForced, 1);
    EXPECT_EQ(Cluster("abc").m_nForced, -1);
    for (int i = 0; i < 50; ++i) {
        int idx = Cluster("def").SelectRelay();
        ASSERT_GE(idx, 0);
        EXPECT_EQ(g_mapRelayServersByAddr[idx]->m_adr.GetIPv4(), Adr("127.0.0.12", 0).GetIPv4());
    }
    int nRevision = g_nRouteSelectionDataRevisionNumber;
    CheckForcedRelaySettingsChanged(); // nothing changed: no rebuild
    EXPECT_EQ(g_nRouteSelectionDataRevisionNumber, nRevision);
}

TEST_F(RelayPingsTest, FakeClusterPings)
{
    GlobalConfig::QRNClient_FakeClusterPing.Set("abc=50,xyz=5,abcdefghijklmnop=1,def=-1");
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 }, { "def", "127.0.0.12", 27015, 27016 } }));
    EXPECT_TRUE(CLogCapture::BSaw("Ignoring ping override for unknown cluster 'xyz=5'"));
    EXPECT_TRUE(CLogCapture::BSaw("Ignoring bad ping time override 'abcdefghijklmnop=1'"));
    EXPECT_EQ(Cluster("abc").DirectPing(), 50);
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    DeliverPing(*r, 5, 60000000);
    EXPECT_EQ(Cluster("abc").m_ping.m_nSmoothedPing, 50);
    RelayServer *d = Router("127.0.0.12", 27016, "def");
    ASSERT_NE(d, nullptr);
    DeliverPing(*d, 5, 60000000);
    EXPECT_TRUE(CLogCapture::BSaw("RouterPingReply from def#2 (127.0.0.12:27016); dropping due to override"));
    EXPECT_EQ(d->m_nTotalPingsReceived, 0);
    EXPECT_EQ(Cluster("def").DirectPing(), -2);
}

TEST_F(RelayPingsTest, RouterLatencyLists)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 }, { "def", "127.0.0.12", 27015, 27016 } }));
    SharedClusterData &abc = Cluster("abc");
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    const int64 T = 70000000;

    CMsgKelvoDatagramRouterPingReply m;
    m.add_latency_datacenter_ids(ID("def"));
    m.add_latency_ping_ms(30);
    m.add_latency_datacenter_ids_p2p(ID("xyz"));
    m.add_latency_ping_ms_p2p(20);
    auto *ex = m.add_route_exceptions();
    ex->set_data_center_id(ID("qqq"));
    ex->set_penalty(9);
    auto *ex2 = m.add_route_exceptions();
    ex2->set_data_center_id(ID("def"));
    ex2->set_penalty(9);
    ex2->set_flags(4);
    abc.ProcessRouterLatencies(r, m, T);
    const DataCenterRoute &toDef = abc.m_mapDataCenters[abc.m_mapDataCenters.Find(ID("def"))];
    EXPECT_EQ(toDef.m_nPing, 30);
    EXPECT_EQ(toDef.m_nRoutePenalty, 9);
    EXPECT_EQ(toDef.m_nRouteFlags, 4u);
    EXPECT_EQ(toDef.m_usecFromRouter, T);
    EXPECT_EQ(abc.m_mapDataCenters[abc.m_mapDataCenters.Find(ID("xyz"))].m_nRouteFlags, k_nRouteFlag_P2POnly);
    EXPECT_TRUE(CLogCapture::BSaw("with extra route info about data center 717171, but no ping for that data center?."));
    // Mirrored into def's table.
    SharedClusterData &def = Cluster("def");
    ASSERT_GE(def.m_mapDataCenters.Find(ID("abc")), 0);
    EXPECT_EQ(def.m_mapDataCenters[def.m_mapDataCenters.Find(ID("abc"))].m_nPing, 30);
    EXPECT_EQ(abc.m_usecLatencyListsComplete, T);

    // A partial reply with empty lists changes nothing.
    int nRevision = g_nRouteSelectionDataRevisionNumber;
    CMsgKelvoDatagramRouterPingReply partial;
    partial.set_flags(CMsgKelvoDatagramRouterPingReply::FLAG_MAYBE_MORE_DATA_CENTERS);
    abc.ProcessRouterLatencies(r, partial, T + 1000000);
    EXPECT_EQ(g_nRouteSelectionDataRevisionNumber, nRevision);
    EXPECT_EQ(abc.m_usecLatencyListsComplete, T);
    // A complete reply with empty lists only invalidates (and the entries become configuration values).
    CMsgKelvoDatagramRouterPingReply empty;
    abc.ProcessRouterLatencies(r, empty, T + 2000000);
    EXPECT_EQ(g_nRouteSelectionDataRevisionNumber, nRevision + 1);
    EXPECT_EQ(abc.m_mapDataCenters[abc.m_mapDataCenters.Find(ID("def"))].m_nPing, 30);
    EXPECT_EQ(abc.m_mapDataCenters[abc.m_mapDataCenters.Find(ID("def"))].m_usecFromRouter, 0);
}

TEST_F(RelayPingsTest, RevisionsThatMoveOrDropARouter)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 }, { "def", "127.0.0.12", 27015, 27016 } }, 7));
    ASSERT_NE(Router("127.0.0.11", 27016, "abc"), nullptr);
    ASSERT_NE(Router("127.0.0.12", 27016, "def"), nullptr);
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.13", 27015, 27016 }, { "def", "127.0.0.11", 27015, 27016 } }, 8));
    EXPECT_TRUE(CLogCapture::BSaw("Destroying relay 'abc#2 (127.0.0.11:27016)' because network_config_changed_different_cluster"));
    EXPECT_TRUE(CLogCapture::BSaw("Destroying relay 'def#2 (127.0.0.12:27016)' because network_config_changed_removed"));
    EXPECT_EQ(g_mapRelayServersByAddr.Count(), 0);
    EXPECT_EQ(g_vecSharedClusterDataInConfigOrder.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Estimates
// ---------------------------------------------------------------------------------------------

class RelayEstimatesTest : public RelayPingsTest
{
public:
    void SetUp() override
    {
        RelayPingsTest::SetUp();
        ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 }, { "def", "127.0.0.12", 27015, 27016 },
                           { "xyz", "127.0.0.13", 27015, 27016 } }));
    }
    void Latency(const char *pszFrom, const char *pszTo, uint32 unPing, bool bP2POnly = false, uint32 unPenalty = 0)
    {
        DataCenterRoute r;
        r.m_nPing = int32(std::min<uint32>(unPing, 32767));
        r.m_nRoutePenalty = int32(std::min<uint32>(unPenalty, 32767));
        r.m_nRouteFlags = bP2POnly ? k_nRouteFlag_P2POnly : 0;
        r.m_usecFromRouter = 1;
        Cluster(pszFrom).m_mapDataCenters.Insert(ID(pszTo), r);
        s_bCachedDataCenterRoutesValid = false;
    }
    int Index(const char *pszCode) { return g_KelvoDatagramNetwork.GetPOPIndexFromString(pszCode); }
};

TEST_F(RelayEstimatesTest, ThroughOneMeasuredCluster)
{
    FakeMeasured(Cluster("abc"), 40, 3, 1000);
    Latency("abc", "xyz", 30);
    EnsureClusterPingEstimates();
    SharedClusterData &x = Cluster("xyz");
    EXPECT_EQ(x.m_nDirectPingEst, 40); // (70 + optimistic 10) / 2
    EXPECT_TRUE(CLogCapture::BSaw("  xyz: 40 (est, opt 10  pess 70)"));
    EXPECT_EQ(x.m_bestRoute.m_idxViaPOP, Index("abc"));
    EXPECT_EQ(x.m_bestRoute.m_nPing, 70);
    EXPECT_EQ(x.m_bestRoute.m_nScore, 30 + 40 + 4);
    EXPECT_EQ(Cluster("abc").m_nDirectPingEst, 40);
    KelvoNetworkingPOPID via = 0;
    EXPECT_EQ(GetCachedPingToPOPIndex(Index("xyz"), &via), 70);
    EXPECT_EQ(via, ID("abc"));
}

TEST_F(RelayEstimatesTest, FarViaClusterAddsNothing)
{
    FakeMeasured(Cluster("abc"), 2500, 3, 1000);
    Latency("abc", "xyz", 30);
    EnsureClusterPingEstimates();
    EXPECT_EQ(Cluster("xyz").m_nDirectPingEst, k_nPingEstimateUnknown);
    EXPECT_EQ(Cluster("xyz").m_bestRoute.m_idxViaPOP, -1);
    EXPECT_TRUE(CLogCapture::BSaw("  xyz: ???"));
}

TEST_F(RelayEstimatesTest, P2POnlyEntersTopThreeNeverBest)
{
    FakeMeasured(Cluster("abc"), 40, 3, 1000);
    FakeMeasured(Cluster("def"), 50, 3, 1000);
    Latency("abc", "xyz", 30, true);
    Latency("def", "xyz", 40);
    EnsureClusterPingEstimates();
    SharedClusterData &x = Cluster("xyz");
    EXPECT_EQ(x.m_bestRoute.m_idxViaPOP, Index("def"));
    EXPECT_EQ(x.m_arTopRoutes[0].m_idxViaPOP, Index("abc"));
    EXPECT_EQ(x.m_arTopRoutes[1].m_idxViaPOP, Index("def"));
    EXPECT_EQ(x.m_arTopRoutes[2].m_idxViaPOP, -1);
}

TEST_F(RelayEstimatesTest, EqualScoresKeepTheFirst)
{
    FakeMeasured(Cluster("abc"), 40, 3, 1000);
    FakeMeasured(Cluster("def"), 40, 3, 1000);
    Latency("abc", "xyz", 30);
    Latency("def", "xyz", 30);
    EnsureClusterPingEstimates();
    EXPECT_EQ(Cluster("xyz").m_bestRoute.m_idxViaPOP, Index("abc"));
    EXPECT_EQ(Cluster("xyz").m_arTopRoutes[1].m_idxViaPOP, Index("def"));
}

class RelayEstimatesRegressions : public RelayEstimatesTest
{
};

// Mend: router latencies and penalties near 2^32 are clamped, never wrap into a best route.
TEST_F(RelayEstimatesRegressions, HugeRouterValuesClampInsteadOfWrapping)
{
    FakeMeasured(Cluster("abc"), 40, 3, 1000);
    FakeMeasured(Cluster("def"), 50, 3, 1000);
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    CMsgKelvoDatagramRouterPingReply m;
    m.add_latency_datacenter_ids(ID("xyz"));
    m.add_latency_ping_ms(0xFFFFFFF0u);
    auto *ex = m.add_route_exceptions();
    ex->set_data_center_id(ID("xyz"));
    ex->set_penalty(0xFFFFFFF0u);
    Cluster("abc").ProcessRouterLatencies(r, m, 1000);
    Latency("def", "xyz", 30);
    {
        NetworkScopeLock lock(g_lockNetworkAndCachedRoutes);
        UpdateClusterPingEstimates();
    }
    SharedClusterData &x = Cluster("xyz");
    EXPECT_EQ(x.m_bestRoute.m_idxViaPOP, Index("def"));
    for (const RouteRecord &t : x.m_arTopRoutes) {
        EXPECT_GE(t.m_nScore, 0);
        EXPECT_GE(t.m_nPing, 0);
    }
    EXPECT_EQ(x.m_arTopRoutes[1].m_nScore, 32767);
}

TEST_F(RelayEstimatesTest, LocalPingLocationAndLocalHostEstimate)
{
    FakeMeasured(Cluster("abc"), 40, 3, 1000);
    FakeMeasured(Cluster("def"), 50, 3, 1000);
    Latency("abc", "def", 30);
    Latency("def", "abc", 30);
    Latency("abc", "xyz", 30);
    EnsureClusterPingEstimates();
    KelvoNetworkPingLocation_t loc;
    ASSERT_TRUE(BuildLocalPingLocation(loc));
    char sz[k_cchPingLocationString];
    PingLocationToString(loc, sz, sizeof(sz));
    EXPECT_NE(std::string(sz).find("abc=40+4/80+5"), std::string::npos) << sz;
    EXPECT_NE(std::string(sz).find("def=50+5/70+4"), std::string::npos) << sz;
    EXPECT_GE(EstimatePingFromLocalHostToLocation(loc), 0);
    KelvoNetworkPingLocation_t unknown;
    ASSERT_TRUE(BParsePingLocationString("qqq=20+2/30+3", unknown));
    EXPECT_EQ(EstimatePingFromLocalHostToLocation(unknown), -2);
    KelvoNetworkPingLocation_t other;
    ASSERT_TRUE(BParsePingLocationString("def=20+2/30+3", other));
    // Local direct route to def (50) plus its indirect ping (30): 80.
    EXPECT_EQ(EstimatePingFromLocalHostToLocation(other), 80);
}

// Callers that must not wait for the global lock: the readiness gate, then routes recomputed
// when the global lock is free at once, stale when another thread holds it, and the routes lock
// held on success.
TEST_F(RelayEstimatesTest, CachedRoutesCheckForCallersThatMustNotWait)
{
    struct Gate {
        bool bReady, bMeasuring;
        EKelvoNetworkingAvailability eConfig;
        bool bExpected;
    };
    const Gate rgGates[] = {
        { false, true, k_EKelvoNetworkingAvailability_OK, false },
        { false, false, k_EKelvoNetworkingAvailability_Retrying, false },
        { false, false, k_EKelvoNetworkingAvailability_Attempting, false },
        { false, false, k_EKelvoNetworkingAvailability_OK, true },
        { false, false, k_EKelvoNetworkingAvailability_Failed, true },
        { true, true, k_EKelvoNetworkingAvailability_Attempting, true },
    };
    for (const Gate &g : rgGates) {
        s_bPingDataReady = g.bReady;
        s_bPingMeasurementInProgress = g.bMeasuring;
        g_eAvailNetworkConfig = g.eConfig;
        NetworkScopeLock scope;
        EXPECT_EQ(InternalCheckValidCachedRoutes(scope), g.bExpected) << g.bReady << g.bMeasuring << g.eConfig;
        EXPECT_EQ(scope.BHoldsLock(), g.bExpected);
    }
    s_bPingDataReady = true;
    s_bPingMeasurementInProgress = false;
    g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
    FakeMeasured(Cluster("abc"), 40, 3, 1000);
    Latency("abc", "xyz", 30);

    // Another thread while this one holds the global lock: it does not wait and gets the stale
    // routes (nothing computed yet), holding the routes lock.
    bool bResult = false, bHeld = false, bValidAfter = true;
    int nStaleEstimate = 0;
    std::thread other([&] {
        NetworkScopeLock scope;
        bResult = InternalCheckValidCachedRoutes(scope);
        bHeld = scope.BHoldsLock();
        bValidAfter = s_bCachedDataCenterRoutesValid;
        nStaleEstimate = Cluster("xyz").m_nDirectPingEst;
    });
    other.join();
    EXPECT_TRUE(bResult);
    EXPECT_TRUE(bHeld);
    EXPECT_FALSE(bValidAfter);
    EXPECT_NE(nStaleEstimate, 40);

    // The global lock free (here: held by this thread): recomputed.
    {
        NetworkScopeLock scope;
        EXPECT_TRUE(InternalCheckValidCachedRoutes(scope));
        EXPECT_TRUE(s_bCachedDataCenterRoutesValid);
        EXPECT_EQ(Cluster("xyz").m_nDirectPingEst, 40);
    }

    // A lock already in the scope lock is reported and released first.
    NamedRecursiveLock lockOther("other");
    NetworkScopeLock scope(lockOther, "test");
    CAssertLog asserts;
    EXPECT_TRUE(InternalCheckValidCachedRoutes(scope));
    EXPECT_TRUE(asserts.BSaw("Scopelock already holding other, while locking NetworkAndCachedRoutes!  tag=InternalCheckValidCachedRoutes"));
    EXPECT_EQ(scope.GetHeldLock(), &g_lockNetworkAndCachedRoutes);
    EXPECT_TRUE(lockOther.try_lock());
    lockOther.unlock();
}

// ---------------------------------------------------------------------------------------------
// Route queries that never wait for the global lock
// ---------------------------------------------------------------------------------------------

// A relay-capable utilities object that fetches nothing.
class CNoFetchUtils : public CKelvoNetworkingUtilsQRN
{
public:
    CQRNHTTPRequest *CreateHTTPRequest(const char *) override { return nullptr; }
    void PlatformReserved1() override {}
    void PlatformReserved2() override {}
};

class RelayBatchQueriesTest : public RelayEstimatesTest
{
public:
    void SetUp() override
    {
        RelayEstimatesTest::SetUp();
        // The three relay POPs and one that is only pinged.
        ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 }, { "def", "127.0.0.12", 27015, 27016 },
                           { "xyz", "127.0.0.13", 27015, 27016 }, { "pin", "127.0.0.14", 27015, 27016, 0, true } },
                         8));
        FakeMeasured(Cluster("abc"), 40, 3, 1000);
        FakeMeasured(Cluster("def"), 50, 3, 1000);
        FakeMeasured(Cluster("pin"), 25, 3, 1000);
        Latency("abc", "def", 30);
        Latency("def", "abc", 30);
        Latency("abc", "xyz", 30);
        s_bPingDataReady = true;
    }
    CNoFetchUtils m_utils;
};

TEST_F(RelayBatchQueriesTest, PingsToDataCentersAnswerAsTheSingleQuery)
{
    struct Expected {
        const char *pszCode;
        int nPing;
        const char *pszVia; // null: 0
    };
    const Expected rgExpected[] = {
        { "abc", 80, "def" }, // best route through def: 50 + 30
        { "def", 70, "abc" },
        { "xyz", 70, "abc" },
        { "pin", 25, "pin" }, // ping-only: its own direct ping
        { "zzz", -2, nullptr }, // unknown POP
    };
    constexpr int n = int(sizeof(rgExpected) / sizeof(rgExpected[0]));
    KelvoNetworkingPOPID rgIDs[n];
    for (int i = 0; i < n; ++i)
        rgIDs[i] = ID(rgExpected[i].pszCode);
    int rgPings[n];
    KelvoNetworkingPOPID rgVia[n];
    ASSERT_TRUE(m_utils.BGetPingsToDataCenters(rgIDs, n, rgPings, rgVia));
    for (int i = 0; i < n; ++i) {
        const Expected &e = rgExpected[i];
        EXPECT_EQ(rgPings[i], e.nPing) << e.pszCode;
        EXPECT_EQ(rgVia[i], e.pszVia ? ID(e.pszVia) : 0u) << e.pszCode;
        KelvoNetworkingPOPID idVia = 1;
        EXPECT_EQ(m_utils.GetPingToDataCenter(rgIDs[i], &idVia), rgPings[i]) << e.pszCode;
        EXPECT_EQ(idVia, rgVia[i]) << e.pszCode;
    }
    // The relay POPs are optional.
    int rgOnly[n];
    ASSERT_TRUE(m_utils.BGetPingsToDataCenters(rgIDs, n, rgOnly, nullptr));
    EXPECT_TRUE(std::equal(rgOnly, rgOnly + n, rgPings));

    // A thread that does not hold the global lock while this one does: answered at once from the
    // routes as computed.
    bool bAnswered = false;
    int nXYZ = 0;
    std::thread other([&] {
        const KelvoNetworkingPOPID id = ID("xyz");
        bAnswered = m_utils.BGetPingsToDataCenters(&id, 1, &nXYZ, nullptr);
    });
    other.join();
    EXPECT_TRUE(bAnswered);
    EXPECT_EQ(nXYZ, 70);
}

TEST_F(RelayBatchQueriesTest, LocalHostEstimatesAndTheCachedLocalPingLocation)
{
    KelvoNetworkPingLocation_t local;
    ASSERT_TRUE(m_utils.BGetCachedLocalPingLocation(local));
    char sz[k_cchPingLocationString];
    PingLocationToString(local, sz, sizeof(sz));
    EXPECT_NE(std::string(sz).find("abc=40+4/80+5"), std::string::npos) << sz;
    EXPECT_NE(std::string(sz).find("def=50+5/70+4"), std::string::npos) << sz;

    struct Case {
        const char *pszLocation; // null: the local location
        int nExpected;
    };
    const Case rgCases[] = {
        { nullptr, EstimatePingFromLocalHostToLocation(local) },
        { "qqq=20+2/30+3", -2 }, // no POP known here
        { "def=20+2/30+3", 80 }, // local direct route to def (50) plus its indirect ping (30)
    };
    constexpr int n = int(sizeof(rgCases) / sizeof(rgCases[0]));
    KelvoNetworkPingLocation_t rgLocations[n];
    for (int i = 0; i < n; ++i) {
        if (rgCases[i].pszLocation)
            ASSERT_TRUE(BParsePingLocationString(rgCases[i].pszLocation, rgLocations[i]));
        else
            rgLocations[i] = local;
    }
    int rgPings[n];
    ASSERT_TRUE(m_utils.BEstimatePingsFromLocalHost(rgLocations, n, rgPings));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(rgPings[i], rgCases[i].nExpected) << i;
    EXPECT_GE(rgPings[0], 0);
}

TEST_F(RelayBatchQueriesTest, NothingWrittenBeforeThereArePingData)
{
    // A measurement runs and none has completed: the routes cannot be used.
    s_bPingDataReady = false;
    s_bPingMeasurementInProgress = true;
    const KelvoNetworkingPOPID rgIDs[2] = { ID("abc"), ID("xyz") };
    int rgPings[2] = { 12345, 12345 };
    KelvoNetworkingPOPID rgVia[2] = { 7, 7 };
    EXPECT_FALSE(m_utils.BGetPingsToDataCenters(rgIDs, 2, rgPings, rgVia));
    KelvoNetworkPingLocation_t locations[1];
    ASSERT_TRUE(BParsePingLocationString("def=20+2/30+3", locations[0]));
    EXPECT_FALSE(m_utils.BEstimatePingsFromLocalHost(locations, 1, rgPings));
    EXPECT_EQ(rgPings[0], 12345);
    EXPECT_EQ(rgPings[1], 12345);
    EXPECT_EQ(rgVia[0], 7u);
    KelvoNetworkPingLocation_t local = locations[0];
    EXPECT_FALSE(m_utils.BGetCachedLocalPingLocation(local));
    char sz[k_cchPingLocationString];
    PingLocationToString(local, sz, sizeof(sz));
    EXPECT_STREQ(sz, "") << "cleared";

    // Missing arrays are refused whatever the routes; no entries at all are answered.
    s_bPingMeasurementInProgress = false;
    EXPECT_FALSE(m_utils.BGetPingsToDataCenters(nullptr, 1, rgPings, nullptr));
    EXPECT_FALSE(m_utils.BGetPingsToDataCenters(rgIDs, 1, nullptr, nullptr));
    EXPECT_FALSE(m_utils.BEstimatePingsFromLocalHost(nullptr, 1, rgPings));
    EXPECT_TRUE(m_utils.BGetPingsToDataCenters(nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(m_utils.BEstimatePingsFromLocalHost(nullptr, 0, nullptr));
}

// ---------------------------------------------------------------------------------------------
// Whole files into a buffer
// ---------------------------------------------------------------------------------------------

TEST(RelayLoadFileToBuffer, WholeFilesAndWhatIsRefused)
{
    CTempDir dir;
    ASSERT_FALSE(dir.m_strPath.empty());
    const std::string strBytes("cert\0\x01\xff cache", 13);
    const std::string strFile = dir.m_strPath + "/cache.bin", strEmpty = dir.m_strPath + "/empty.bin";
    std::ofstream(strFile, std::ios::binary) << strBytes;
    std::ofstream(strEmpty, std::ios::binary).close();
    struct Case {
        const char *pszWhat;
        std::string strPath;
        bool bOK;
        std::string strContents;
    };
    const Case rgCases[] = {
        { "a file with NUL and high bytes", strFile, true, strBytes },
        { "an empty file", strEmpty, true, "" },
        { "no such file", dir.m_strPath + "/missing.bin", false, "" },
        { "a folder", dir.m_strPath, false, "" },
    };
    for (const Case &c : rgCases) {
        CUtlBuffer buf;
        buf.Put("old", 3); // replaced, never appended to
        EXPECT_EQ(LoadFileToBuffer(c.strPath.c_str(), buf), c.bOK) << c.pszWhat;
        EXPECT_EQ(buf.TellGet(), 0) << c.pszWhat;
        EXPECT_EQ(buf.TellPut(), int(c.strContents.size())) << c.pszWhat;
        EXPECT_EQ(std::string(static_cast<const char *>(buf.Base()), size_t(buf.TellPut())), c.strContents) << c.pszWhat;
    }
    CUtlBuffer buf;
    EXPECT_FALSE(LoadFileToBuffer(nullptr, buf));

    // Caller memory too small for the file: refused, nothing read past it.
    char rgSmall[4];
    CUtlBuffer small;
    small.SetExternalBuffer(rgSmall, sizeof(rgSmall), 0);
    EXPECT_FALSE(LoadFileToBuffer(strFile.c_str(), small));
    EXPECT_EQ(small.TellPut(), 0);
}

} // namespace
