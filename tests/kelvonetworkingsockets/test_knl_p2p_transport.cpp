// P2P transport scoring and switching on scripted transports of this test (derived from the
// P2P transport base, their route metrics set by the test) inside a real connection that
// reached FindingRoute through signals: the stickiness margin, the probes that confirm a
// switch, one transport alone, the peer's choice, reply time-outs, backup probes, ping
// buckets and the selection summaries.
#include "knl_p2p_fixture.h"

using namespace knltest;

namespace {

struct StatsCall
{
    std::string m_strReason;
    int m_eRequest;
    int64 m_usecWhen;
};

class CScriptedTransport final : public CConnectionTransport, public CConnectionTransportP2PBase
{
public:
    CScriptedTransport(CKelvoNetworkConnectionP2P &conn, const char *pszName)
        : CConnectionTransport(conn), CConnectionTransportP2PBase(pszName, this)
    {
        conn.m_vecAvailableTransports.push_back(this);
    }
    bool SendDataPacket(int64) override { return true; }
    int SendEncryptedDataChunk(const void *, int cbChunk, void *) override { return cbChunk; }
    bool BCanSendEndToEndData() const override { return m_bCanSend; }
    void SendEndToEndStatsMsg(EStatsReplyRequest e, int64 usecNow, const char *pszReason) override
    {
        m_vecCalls.push_back(StatsCall{pszReason, int(e), usecNow});
        if (e != k_EStatsReplyRequest_NoReply)
            P2PTransportTrackSentEndToEndPingRequest(usecNow, e != k_EStatsReplyRequest_Immediate);
    }
    void P2PTransportUpdateRouteMetrics(int64 usecNow) override
    {
        m_routeMetrics = m_script;
        if (m_bCountBuckets)
            m_routeMetrics.m_nBucketsValid = CountValidPingBuckets(usecNow);
    }
    int Count(const char *pszReason) const
    {
        return int(std::count_if(m_vecCalls.begin(), m_vecCalls.end(),
                                 [&](const StatsCall &c) { return c.m_strReason == pszReason; }));
    }
    void Score(int nCurrent, int nMin, int nMax, int nBuckets = 0)
    {
        m_script.m_nScoreCurrent = nCurrent;
        m_script.m_nScoreMin = nMin;
        m_script.m_nScoreMax = nMax;
        m_script.m_nTotalPenalty = 0;
        m_script.m_nBucketsValid = nBuckets;
    }
    void Confirm() { m_bNeedToConfirmEndToEndConnectivity = false; }

    P2PRouteQualityMetrics m_script;
    bool m_bCanSend = true;
    bool m_bCountBuckets = false;
    std::vector<StatsCall> m_vecCalls;

private:
    ~CScriptedTransport() override = default;
};

class P2PTransportTest : public P2PFixture
{
protected:
    // Connects alice to bob through the signals, then gives the chosen end's connection the
    // scripted transports A and B in place of its relay transport. The thinkers are left alone:
    // the test calls selection and transport thinks itself, advancing only the clock.
    void SetUpEnd(bool bAcceptor, int nTransports = 2)
    {
        m_hAlice = AliceConnects();
        ASSERT_NE(m_hAlice, k_HKelvoNetConnection_Invalid);
        m_pump.Run(600000);
        m_h = bAcceptor ? BobsConnection() : m_hAlice;
        ASSERT_EQ(State(m_h), k_EKelvoNetworkingConnectionState_FindingRoute);
        With([&](CKelvoNetworkConnectionP2P &c) {
            c.m_pTransportP2PQRN->m_pSelfAsConnectionTransport->TransportDestroySelfNow();
            ASSERT_TRUE(c.m_vecAvailableTransports.empty());
            m_pA = new CScriptedTransport(c, "A");
            if (nTransports > 1)
                m_pB = new CScriptedTransport(c, "B");
        });
    }
    template <typename F> void With(F f) { ASSERT_TRUE(WithP2P(m_h, f)); }
    // Fresh A and B in place of the old ones.
    void NewTransports()
    {
        With([&](CKelvoNetworkConnectionP2P &c) {
            while (!c.m_vecAvailableTransports.empty())
                c.m_vecAvailableTransports.back()->m_pSelfAsConnectionTransport->TransportDestroySelfNow();
            m_pA = new CScriptedTransport(c, "A");
            m_pB = new CScriptedTransport(c, "B");
        });
    }
    void Evaluate()
    {
        With([&](CKelvoNetworkConnectionP2P &c) {
            c.m_usecNextEvaluateTransport = 1;
            c.ThinkSelectTransport(GetLocalTimestampUsec());
        });
    }
    CConnectionTransportP2PBase *Current()
    {
        CConnectionTransportP2PBase *p = nullptr;
        With([&](CKelvoNetworkConnectionP2P &c) { p = c.m_pCurrentTransportP2P; });
        return p;
    }
    // The clock in steps of at most 0.5 s, each read once (the library cuts larger jumps).
    static void Advance(int64 usec)
    {
        while (usec > 0) {
            const int64 step = std::min<int64>(usec, 500000);
            KbaseAdvanceTestClockNanoseconds(uint64(step) * 1000u);
            GetLocalTimestampUsec();
            usec -= step;
        }
    }
    // A sticky, confirmed current transport A and a confirmed B.
    void StickyA()
    {
        m_pA->Confirm();
        m_pB->Confirm();
        With([&](CKelvoNetworkConnectionP2P &c) {
            c.SelectTransport(m_pA, GetLocalTimestampUsec());
            c.m_bTransportSticky = true;
        });
    }

    HKelvoNetConnection m_hAlice = 0, m_h = 0;
    CScriptedTransport *m_pA = nullptr, *m_pB = nullptr;
};

TEST_F(P2PTransportTest, StickyCurrentTransportNeedsAClearMargin)
{
    const struct
    {
        const char *pszCase;
        int nBest, nBestMax, nBestBuckets, nCurBuckets;
        bool bSwitch;
        int nProbesA, nProbesB;
    } cases[] = {
        {"90 is within the margin of 100 (90*11/10+5 = 104)", 90, 90, 0, 0, false, 0, 0},
        {"80 beats it and even its worst (90) is near 100's best", 80, 90, 0, 0, true, 0, 0},
        {"80 beats it but may be transient: both are probed", 80, 85, 0, 0, false, 1, 1},
        {"enough buckets on both: switch", 80, 85, 15, 15, true, 0, 0},
        {"only the current one lacks buckets: only it is probed", 80, 85, 15, 3, false, 1, 0},
    };
    SetUpEnd(true);
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.pszCase);
        NewTransports();
        StickyA();
        m_pA->Score(100, 100, 100, tc.nCurBuckets);
        m_pB->Score(tc.nBest, tc.nBest, tc.nBestMax, tc.nBestBuckets);
        m_pA->m_vecCalls.clear();
        Advance(300000);
        Evaluate();
        EXPECT_EQ(Current(), tc.bSwitch ? static_cast<CConnectionTransportP2PBase *>(m_pB) : m_pA);
        EXPECT_EQ(m_pA->Count("TransportChangeConfirm"), tc.nProbesA);
        EXPECT_EQ(m_pB->Count("TransportChangeConfirm"), tc.nProbesB);
        if (tc.nProbesA + tc.nProbesB > 0)
            With([&](CKelvoNetworkConnectionP2P &c) {
                EXPECT_LE(c.m_usecNextEvaluateTransport, GetLocalTimestampUsec() + 50000) << "unsettled: soon again";
            });
    }
}

TEST_F(P2PTransportTest, ProbesFillBucketsUntilTheSwitchIsConfirmed)
{
    SetUpEnd(true);
    StickyA();
    m_pA->Score(100, 100, 100);
    m_pB->Score(80, 80, 85);
    m_pA->m_bCountBuckets = m_pB->m_bCountBuckets = true;
    // Each probe is answered 20 ms later; the answers fill one bucket per second.
    for (int i = 0; i < 120 && Current() == m_pA; ++i) {
        Advance(250000);
        Evaluate();
        With([&](CKelvoNetworkConnectionP2P &c) {
            for (CScriptedTransport *p : {m_pA, m_pB}) {
                if (p->m_usecEndToEndInFlightReplyTimeout == 0)
                    continue;
                RecvPacketContext_t ctx;
                ctx.m_usecNow = GetLocalTimestampUsec();
                ctx.m_pTransport = p;
                c.ProcessEndToEndPing(p == m_pA ? 100 : 80, ctx);
                p->P2PTransportReceivedEndToEndData(ctx.m_usecNow);
            }
        });
    }
    EXPECT_EQ(Current(), m_pB);
    EXPECT_GE(m_pA->CountValidPingBuckets(GetLocalTimestampUsec()), 15);
    EXPECT_GE(m_pB->CountValidPingBuckets(GetLocalTimestampUsec()), 15);
    EXPECT_GE(m_pB->Count("TransportChangeConfirm"), 15);
}

TEST_F(P2PTransportTest, ASingleTransportIsSelectedStickyAndItsConfirmationConnects)
{
    SetUpEnd(false, 1);
    With([&](CKelvoNetworkConnectionP2P &c) { c.m_pTransportICE = m_pA; }); // it stands in the ICE slot
    m_pA->Score(50, 50, 50);
    Evaluate();
    EXPECT_EQ(Current(), m_pA);
    With([&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_TRUE(c.m_bTransportSticky);
        EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_FindingRoute) << "not yet confirmed";
        EXPECT_NE(std::string(c.GetDescription()).find("P2P A str:bob"), std::string::npos) << c.GetDescription();
    });
    Advance(123000);
    With([&](CKelvoNetworkConnectionP2P &c) {
        m_pA->P2PTransportReceivedEndToEndData(GetLocalTimestampUsec());
        EXPECT_EQ(c.m_pPeerSelectedTransport, m_pA);
        const uint32 ms = c.m_msgICESessionSummary.negotiation_ms();
        EXPECT_GE(ms, 123u);
        // Losing and regaining it does not write the time again.
        m_pA->P2PTransportEndToEndConnectivityNotConfirmed(GetLocalTimestampUsec());
        Advance(500000);
        m_pA->P2PTransportEndToEndConnectivityConfirmed(GetLocalTimestampUsec());
        EXPECT_EQ(c.m_msgICESessionSummary.negotiation_ms(), ms);
    });
    Evaluate();
    EXPECT_EQ(State(m_h), k_EKelvoNetworkingConnectionState_Connected);
}

TEST_F(P2PTransportTest, InitiatorFollowsThePeersChoiceOrTakesTheBestAfterASecond)
{
    SetUpEnd(false);
    m_pA->Confirm();
    m_pB->Confirm();
    // The peer uses B, which is also the best once A pays for not being the peer's choice.
    m_pA->Score(50, 50, 50);
    m_pB->Score(60, 60, 60);
    With([&](CKelvoNetworkConnectionP2P &c) { c.m_pPeerSelectedTransport = m_pB; });
    Evaluate();
    EXPECT_EQ(Current(), m_pB);
    With([&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(m_pA->m_routeMetrics.m_nTotalPenalty, 100);
        EXPECT_TRUE(c.m_bTransportSticky) << "current, confirmed and the peer's choice";
        c.SelectTransport(nullptr, GetLocalTimestampUsec());
    });
    // The peer's choice is far worse: wait for it until 1 s in the state, then take the best.
    m_pB->Score(200, 200, 200);
    int64 usecEntered = 0;
    With([&](CKelvoNetworkConnectionP2P &c) { usecEntered = c.m_usecWhenEnteredState; });
    const int64 usecNow = GetLocalTimestampUsec();
    if (usecNow < usecEntered + 900000)
        Advance(usecEntered + 900000 - usecNow);
    Evaluate();
    if (GetLocalTimestampUsec() <= usecEntered + 1000000) {
        EXPECT_EQ(Current(), nullptr);
    }
    Advance(200000);
    Evaluate();
    EXPECT_EQ(Current(), m_pA);
}

TEST_F(P2PTransportTest, ThreeReplyTimeoutsLoseConfirmationAndCost10000)
{
    SetUpEnd(true);
    StickyA();
    m_pA->Score(100, 100, 100);
    m_pB->Score(300, 300, 300);
    With([&](CKelvoNetworkConnectionP2P &c) {
        m_pA->m_nKeepTryingToPingCounter = 0;
        for (int i = 0; i < 3; ++i) {
            m_pA->SendEndToEndStatsMsg(k_EStatsReplyRequest_Immediate, GetLocalTimestampUsec(), "test ping");
            Advance(1300000);
            c.m_usecNextEvaluateTransport = k_nThinkTime_Never;
            m_pA->P2PTransportThink(GetLocalTimestampUsec());
            EXPECT_EQ(m_pA->m_nConsecutiveEndToEndTimeouts, i + 1);
            EXPECT_EQ(m_pA->m_bNeedToConfirmEndToEndConnectivity, i == 2);
        }
        EXPECT_EQ(c.m_usecNextEvaluateTransport, 1) << "re-evaluation at once";
        EXPECT_FALSE(c.m_bTransportSticky);
    });
    EXPECT_EQ(CCaptured::CountLog("A: 3 consecutive end-to-end timeouts"), 1);
    Evaluate();
    EXPECT_EQ(m_pA->m_routeMetrics.m_nTotalPenalty, 10000);
    EXPECT_EQ(Current(), m_pB);
}

TEST_F(P2PTransportTest, BackupTransportProbesAtMostOncePer10s)
{
    SetUpEnd(true);
    StickyA();
    m_pB->m_nKeepTryingToPingCounter = 0;
    for (int i = 0; i < 25; ++i) {
        With([&](CKelvoNetworkConnectionP2P &) {
            m_pB->m_usecEndToEndInFlightReplyTimeout = 0; // each probe is answered
            m_pB->P2PTransportThink(GetLocalTimestampUsec());
        });
        Advance(1000000);
    }
    EXPECT_EQ(m_pB->Count("P2PGrassGreenerCheck"), 3);
    for (size_t i = 1; i < m_pB->m_vecCalls.size(); ++i)
        EXPECT_GE(m_pB->m_vecCalls[i].m_usecWhen - m_pB->m_vecCalls[i - 1].m_usecWhen, 10000000);
    EXPECT_EQ(m_pB->m_vecCalls.at(0).m_eRequest, int(k_EStatsReplyRequest_DelayedOK));
}

TEST_F(P2PTransportTest, AcceptorNominatesItsChoice)
{
    SetUpEnd(true);
    m_pA->Confirm();
    m_pB->Confirm();
    m_pA->Score(50, 50, 50);
    m_pB->Score(60, 60, 60);
    Evaluate();
    EXPECT_EQ(Current(), m_pA);
    EXPECT_EQ(m_pA->Count("P2PNominate"), 1);
    EXPECT_EQ(m_pA->m_vecCalls.back().m_eRequest, int(k_EStatsReplyRequest_NoReply));
    EXPECT_EQ(State(m_h), k_EKelvoNetworkingConnectionState_Connected);
}

TEST_F(P2PTransportTest, SelectedSecondsRoundToWholeSecondsAtLeastOne)
{
    SetUpEnd(true, 1);
    With([&](CKelvoNetworkConnectionP2P &c) {
        c.m_pTransportICE = m_pA;
        c.UpdateTransportSummaries(GetLocalTimestampUsec());
        EXPECT_EQ(c.m_msgICESessionSummary.selected_seconds(), 0u) << "never selected";
        c.SelectTransport(m_pA, GetLocalTimestampUsec());
    });
    const struct
    {
        int64 usecSelected;
        uint32 nSeconds;
    } cases[] = {{300000, 1}, {1400000, 1}, {2600000, 3}};
    int64 usecSoFar = 0;
    for (const auto &tc : cases) {
        Advance(tc.usecSelected - usecSoFar);
        usecSoFar = tc.usecSelected;
        With([&](CKelvoNetworkConnectionP2P &c) {
            c.UpdateTransportSummaries(GetLocalTimestampUsec());
            EXPECT_EQ(c.m_msgICESessionSummary.selected_seconds(), tc.nSeconds) << tc.usecSelected;
        });
    }
}

TEST_F(P2PTransportTest, PingBucketsOnePerSecondAndOnlyRecentOnesCount)
{
    SetUpEnd(true, 1);
    With([&](CKelvoNetworkConnectionP2P &c) {
        RecvPacketContext_t ctx;
        ctx.m_pTransport = m_pA;
        for (int i = 0; i < 20; ++i) {
            ctx.m_usecNow = GetLocalTimestampUsec();
            c.ProcessEndToEndPing(40 + i, ctx);
            ctx.m_usecNow += 300000;
            c.ProcessEndToEndPing(10, ctx); // the same bucket
            Advance(1000000);
        }
        EXPECT_EQ(m_pA->m_nTotalPingsReceived, 40);
        EXPECT_EQ(m_pA->CountValidPingBuckets(GetLocalTimestampUsec()), 16);
        const P2PPingBucket &b = m_pA->m_arPingBuckets[m_pA->m_idxCurrentPingBucket];
        EXPECT_EQ(b.m_nPingCount, 2);
        EXPECT_EQ(b.m_nMinPing, 10);
        EXPECT_EQ(b.m_nMaxPing, 59);
    });
}

// An ack of a packet sent on A, with the peer's delay, decoded as A's receive step hands it
// on: the round trip scores transport A and fills the connection's ping histogram.
TEST_F(P2PTransportTest, AckRoundTripOnATransportReachesItsPings)
{
    SetUpEnd(true, 1);
    With([&](CKelvoNetworkConnectionP2P &c) {
        SendPacketContext_t send;
        send.m_usecNow = GetLocalTimestampUsec();
        send.m_cbMaxEncryptedPayload = 1200;
        const int64 nPkt = c.SNP_StatsNextSendPktNum();
        ASSERT_TRUE(c.SNP_SendPacket(m_pA, send));
        c.SNP_StatsConsumeSendPktNum(100, send.m_usecNow);
        const uint16 nDelay = 10000 / 32; // held 10 ms by the peer
        const uint8 ack[] = {0x98, uint8(nPkt), uint8(nPkt >> 8), uint8(nDelay), uint8(nDelay >> 8)};
        RecvPacketContext_t ctx;
        ctx.m_usecNow = send.m_usecNow + 70000;
        ctx.m_pTransport = m_pA;
        ctx.m_nPktNum = Tracker_MaxRecvPktNum(c) + 1;
        ctx.m_pPlainText = ack;
        ctx.m_cbPlainText = int(sizeof(ack));
        ASSERT_TRUE(c.SNP_DecodePacket(-1, ctx));
        EXPECT_EQ(m_pA->m_nTotalPingsReceived, 1);
        EXPECT_EQ(m_pA->m_pingEndToEnd.m_nSmoothedPing, 60);
        EXPECT_EQ(c.m_statsEndToEnd.m_nPingHistogram[2], 1); // 51 to 75 ms
    });
}

TEST_F(P2PTransportTest, DestroyingTheCurrentTransportDeselectsIt)
{
    SetUpEnd(true);
    StickyA();
    With([&](CKelvoNetworkConnectionP2P &c) {
        c.m_pPeerSelectedTransport = m_pA;
        m_pA->m_pSelfAsConnectionTransport->TransportDestroySelfNow();
        EXPECT_EQ(c.m_pCurrentTransportP2P, nullptr);
        EXPECT_EQ(c.m_pTransport, nullptr);
        EXPECT_EQ(c.m_pPeerSelectedTransport, nullptr);
        EXPECT_EQ(c.m_vecAvailableTransports.size(), 1u);
        EXPECT_EQ(c.m_usecNextEvaluateTransport, 1);
    });
}

} // namespace
