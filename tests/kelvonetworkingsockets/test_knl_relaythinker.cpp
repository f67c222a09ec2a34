// The relay client thinker on a driven clock (each think gets its time): silent routers given up
// after 2 or 4 time-outs, clusters declared disrupted or failed, failed addresses forgotten after
// 120 s, downtime warnings from the seek flag to the removal of the record, alternates whose
// measurement completed, session-request time-outs, and route invalidation allowed again after
// the alternate step ends the think early.
#include "knl_relaypings_fixture.h"

using namespace knltest;

namespace {

class RelayThinkerTest : public RelayPingsTest
{
public:
    // Thinks every 100 ms from usecFrom for usecSpan.
    void ThinkFor(int64 usecFrom, int64 usecSpan)
    {
        for (int64 t = usecFrom; t < usecFrom + usecSpan; t += k_usecClientThinkInterval)
            m_thinker.Think(t);
    }
    KelvoDatagramClientThinker m_thinker;
};

TEST_F(RelayThinkerTest, SilentRoutersAreGivenUp)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27016, 27016 }, { "def", "127.0.0.12", 27016, 27016 } }));
    const int64 T = 1000000000;
    RelayServer *pNew = Router("127.0.0.11", 27016, "abc");
    RelayServer *pKnown = Router("127.0.0.12", 27016, "def");
    ASSERT_TRUE(pNew && pKnown);
    pKnown->m_usecTimeLastRecv = T - 1000000; // answered once before
    pNew->SendPing(T, "test", 6, nullptr, 4);
    pKnown->SendPing(T, "test", 6, nullptr, 4);
    ThinkFor(T, 12000000);
    EXPECT_TRUE(CLogCapture::BSaw("Initial attempt to contact abc#1 (127.0.0.11:27016) failed.  Giving up after 2 consecutive failures"));
    EXPECT_TRUE(CLogCapture::BSaw("Destroying relay 'abc#1 (127.0.0.11:27016)' because initial_ping_timeout"));
    EXPECT_TRUE(CLogCapture::BSaw("Giving up on def#1 (127.0.0.12:27016) after 4 consecutive ping timeouts"));
    EXPECT_TRUE(CLogCapture::BSaw("Destroying relay 'def#1 (127.0.0.12:27016)' because consecutive_ping_timeout"));
}

TEST_F(RelayThinkerTest, ClustersDisruptedOrFailedAndFailuresForgotten)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27017 }, { "def", "127.0.0.12", 27015, 27017 } }));
    const int64 T = 2000000000;
    Cluster("abc").m_nAvail = 1; // established before
    ThinkFor(T, 20000000);
    EXPECT_TRUE(CLogCapture::BSaw("Communications with routing cluster 'abc' have been disrupted."));
    EXPECT_TRUE(CLogCapture::BSaw("Failed to communicate with routing cluster 'def'."));
    EXPECT_EQ(Cluster("abc").m_nAvail, -1);
    EXPECT_EQ(Cluster("def").m_nAvail, -1);
    EXPECT_GT(Cluster("def").m_nFailedAddresses, 0);
    // A failed address is tried again after 120 s.
    CLogCapture::Clear();
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i))
        g_mapRelayServersByAddr[i]->m_usecActivePingTimeout = 0;
    int64 usecLater = T + 20000000 + 121000000;
    Cluster("def").m_ping.m_usecTimeLastSentPingRequest = T;
    m_thinker.Think(usecLater);
    EXPECT_TRUE(CLogCapture::BSaw("Discarding record of failure on that port, might try again."));
    EXPECT_TRUE(CLogCapture::BSaw("Ping failure to cluster def was"));
}

TEST_F(RelayThinkerTest, DowntimeWarningFromSeekToRecordExpiry)
{
    for (int64 usecLifetime : { int64(180000000), int64(60000000) }) {
        ResetRelayPingStateForTest();
        g_usecDowntimeWarningLifetime = usecLifetime;
        CFakeTransport transport;
        transport.m_bActive = false;
        g_vecRelayTransportsForPings.assign(1, &transport);
        ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
        const int64 T = 3000000000;
        RelayServer *r = Router("127.0.0.11", 27016, "abc");
        ASSERT_NE(r, nullptr);
        r->m_usecTimeLastRecv = T;
        r->NoteGoingOffline(30, T);
        m_thinker.Think(T + 100000);
        EXPECT_TRUE(r->m_bDowntimeReached);
        EXPECT_EQ(r->m_nSecondsUntilDowntime, 29);
        EXPECT_EQ(transport.m_nDowntimeWarnings, 1);
        EXPECT_EQ(transport.m_nThinks, 1); // every think lets each transport think its sessions
        r->m_usecActivePingTimeout = 0;
        m_thinker.Think(T + 29900000);
        EXPECT_TRUE(BRouterAt("127.0.0.11", 27016));
        m_thinker.Think(T + 30000000);
        EXPECT_FALSE(BRouterAt("127.0.0.11", 27016));
        EXPECT_TRUE(CLogCapture::BSaw("because downtime_warning_reached"));
        m_thinker.Think(T + 30000000 + usecLifetime - 100000);
        EXPECT_EQ(g_vecDowntimeWarnings.size(), 1u);
        m_thinker.Think(T + 30000000 + usecLifetime + 100000);
        EXPECT_TRUE(g_vecDowntimeWarnings.empty());
        EXPECT_TRUE(CLogCapture::BSaw("127.0.0.11:27016 downtime warning expired; assumed back online."));
        g_vecRelayTransportsForPings.clear();
    }
}

TEST_F(RelayThinkerTest, AlternateWithEightRepliesIsDone)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    const int64 T = 4000000000;
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    RelayServer *pAlt = StartAlternate(*r, "127.0.0.21", 27020, T);
    ASSERT_NE(pAlt, nullptr);
    for (int i = 0; i < 7; ++i)
        DeliverPing(*pAlt, 12, T + (i + 1) * 200000);
    EXPECT_EQ(r->m_vecAltTransports[0].m_nReportedPing, -1);
    DeliverPing(*pAlt, 12, T + 1800000);
    EXPECT_EQ(r->m_vecAltTransports[0].m_nReportedPing, 12);
    m_thinker.Think(T + 2000000);
    EXPECT_FALSE(BRouterAt("127.0.0.21", 27020));
    EXPECT_TRUE(CLogCapture::BSaw("because alt_ping_complete"));
    ASSERT_EQ(r->m_vecAltTransports.size(), 1u);
    EXPECT_EQ(r->m_vecAltTransports[0].m_nReportedPing, 12);
}

TEST_F(RelayThinkerTest, SessionRequestTimeouts)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    const int64 T = 5000000000;
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    r->m_usecTimeLastRecv = T;
    for (int n = 1; n <= 4; ++n) {
        CLogCapture::Clear();
        r->m_usecSessionRequestTimeout = T + n * 1000000;
        r->m_usecActivePingTimeout = 0;
        r->m_nReplyTimeoutsSinceLastRecv = 0;
        m_thinker.Think(T + n * 1000000);
        EXPECT_EQ(CLogCapture::BSaw("Pinging abc#2 (127.0.0.11:27016) (SessionRequestCheck)"), n == 2) << n;
        if (n < 4) {
            ASSERT_TRUE(BRouterAt("127.0.0.11", 27016)) << n;
        }
    }
    EXPECT_TRUE(CLogCapture::BSaw("4 consecutive session request timeouts at abc#2 (127.0.0.11:27016); marking address as failed."));
    EXPECT_TRUE(CLogCapture::BSaw("because session_request_timeout"));
    EXPECT_GE(Cluster("abc").FindFailedAddress(Adr("127.0.0.11", 27016)), 0);
}

class RelayThinkerRegressions : public RelayThinkerTest
{
};

// Mend: when the alternate step ends the think early, route invalidation is allowed again.
TEST_F(RelayThinkerRegressions, EarlyEndAllowsInvalidationAgain)
{
    ApplyDoc(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }));
    const int64 T = 6000000000;
    RelayServer *r = Router("127.0.0.11", 27016, "abc");
    ASSERT_NE(r, nullptr);
    RelayServer *pAlt = StartAlternate(*r, "127.0.0.21", 27020, T);
    ASSERT_NE(pAlt, nullptr);
    pAlt->SendPing(T + 50000, "test", 6, nullptr, 4);
    CAssertLog asserts;
    m_thinker.Think(T + 100000);
    EXPECT_TRUE(g_bAllowInvalidateCachedRoutes);
    InvalidateCachedRoutes("after think");
    EXPECT_FALSE(asserts.BSaw("Invalidating cached routes when we shouldn't!"));
    EXPECT_EQ(m_thinker.GetNextThinkTime(), T + 200000);
}

} // namespace
