// P2P transport scoring and switching: each transport's end-to-end pings, ping buckets, reply
// time-outs and confirmation; the connection's once-a-second comparison with its stickiness
// margin, the probes that confirm a switch, the peer's choice and the selection summaries.
#include <algorithm>

#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace KelvoNetworkingSocketsLib {

// ---------------------------------------------------------------------------------------------
// The transport side
// ---------------------------------------------------------------------------------------------

CConnectionTransportP2PBase::CConnectionTransportP2PBase(const char *pszDebugName,
                                                         CConnectionTransport *pSelfAsConnectionTransport)
    : m_pSelfAsConnectionTransport(pSelfAsConnectionTransport), m_pszP2PTransportDebugName(pszDebugName),
      m_thinkP2PTransport(this)
{
    m_pingEndToEnd.Reset();
}

bool CP2PTransportThinker::TryLock() const { return m_pOwner->ConnectionMutexForThinker().try_lock(); }

void CP2PTransportThinker::Think(int64 usecNow)
{
    ConnectionLock &lock = m_pOwner->ConnectionMutexForThinker();
    m_pOwner->P2PTransportThink(usecNow);
    lock.unlock();
}

CKelvoNetworkConnectionP2P &CConnectionTransportP2PBase::Connection() const
{
    return *m_pSelfAsConnectionTransport->m_connection.GetP2PConnection();
}

ConnectionLock &CConnectionTransportP2PBase::ConnectionMutexForThinker()
{
    return m_pSelfAsConnectionTransport->m_connection.GetLock();
}

CConnectionTransportP2PBase::~CConnectionTransportP2PBase()
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    auto &v = conn.m_vecAvailableTransports;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (conn.m_pCurrentTransportP2P == this) {
        AssertMsg(conn.m_pTransport == m_pSelfAsConnectionTransport, "m_pTransport == m_pSelfAsConnectionTransport");
        conn.SelectTransport(nullptr, GetLocalTimestampUsec());
    }
    if (conn.m_pPeerSelectedTransport == this)
        conn.m_pPeerSelectedTransport = nullptr;
    if (static_cast<CConnectionTransportP2PBase *>(conn.m_pTransportP2PQRN) == this)
        conn.m_pTransportP2PQRN = nullptr;
    if (conn.m_pTransportICE == this)
        conn.m_pTransportICE = nullptr;
    if (conn.m_pTransportICEPendingDelete == this)
        conn.m_pTransportICEPendingDelete = nullptr;
    conn.m_usecNextEvaluateTransport = 1;
    conn.SetNextThinkTimeASAP();
    m_thinkP2PTransport.ClearNextThinkTime();
}

void CConnectionTransportP2PBase::P2PTransportRecordPing(int nPingMS, int64 usecNow)
{
    m_pingEndToEnd.ReceivedPing(nPingMS, usecNow);
    ++m_nTotalPingsReceived;
    P2PPingBucket &cur = m_arPingBuckets[m_idxCurrentPingBucket];
    if (usecNow < cur.m_usecEnd) {
        ++cur.m_nPingCount;
        cur.m_nMinPing = std::min(cur.m_nMinPing, nPingMS);
        cur.m_nMaxPing = std::max(cur.m_nMaxPing, nPingMS);
        return;
    }
    const int64 usecPrevEnd = cur.m_usecEnd;
    m_idxCurrentPingBucket = (m_idxCurrentPingBucket + 1) % k_nP2PPingBuckets;
    P2PPingBucket &next = m_arPingBuckets[m_idxCurrentPingBucket];
    next.m_nPingCount = 1;
    next.m_nMinPing = next.m_nMaxPing = nPingMS;
    next.m_usecEnd = usecPrevEnd + k_usecP2PBucketGap < usecNow ? usecNow + k_usecP2PPingBucket
                                                                : usecPrevEnd + k_usecP2PPingBucket;
}

int CConnectionTransportP2PBase::CountValidPingBuckets(int64 usecNow) const
{
    int n = 0;
    for (const P2PPingBucket &b : m_arPingBuckets)
        n += b.m_nPingCount > 0 && b.m_usecEnd > usecNow - k_usecP2PBucketsWindow;
    return n;
}

void CConnectionTransportP2PBase::P2PTransportTrackSentEndToEndPingRequest(int64 usecNow, bool bAllowDelayedReply)
{
    m_pingEndToEnd.m_usecTimeLastSentPingRequest = usecNow;
    if (m_usecEndToEndInFlightReplyTimeout != 0)
        return;
    if (m_nKeepTryingToPingCounter > 0)
        --m_nKeepTryingToPingCounter;
    int64 usecTimeout = k_usecP2PReplyTimeoutMax;
    if (m_pingEndToEnd.m_nSmoothedPing >= 0)
        usecTimeout = std::min(int64(m_pingEndToEnd.PessimisticPingEstimate()) * 2000 + k_usecP2PReplyTimeoutBase,
                               k_usecP2PReplyTimeoutMax);
    m_usecEndToEndInFlightReplyTimeout =
        usecNow + usecTimeout + (bAllowDelayedReply ? k_usecP2PReplyDelayAllowance : 0);
    m_thinkP2PTransport.EnsureMinThinkTime(m_usecEndToEndInFlightReplyTimeout);
}

void CConnectionTransportP2PBase::P2PTransportThink(int64 usecNow)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    const EKelvoNetworkingConnectionState e = conn.GetState();
    if (e != k_EKelvoNetworkingConnectionState_FindingRoute && e != k_EKelvoNetworkingConnectionState_Connected &&
        e != k_EKelvoNetworkingConnectionState_Linger)
        return;
    int64 usecNext = usecNow + k_usecP2PTransportThinkMax;
    if (m_usecEndToEndInFlightReplyTimeout != 0 && m_usecEndToEndInFlightReplyTimeout <= usecNow) {
        m_usecEndToEndInFlightReplyTimeout = 0;
        ++m_nConsecutiveEndToEndTimeouts;
        if (m_nConsecutiveEndToEndTimeouts > 2 && !m_bNeedToConfirmEndToEndConnectivity) {
            SpewMsg("[%s] %s: %d consecutive end-to-end timeouts\n", conn.GetDescription(), m_pszP2PTransportDebugName,
                    m_nConsecutiveEndToEndTimeouts);
            P2PTransportEndToEndConnectivityNotConfirmed(usecNow);
        }
    }
    if (BCanSendEndToEndData()) {
        CConnectionTransportP2PBase *pCurrent = conn.m_pCurrentTransportP2P;
        if (m_nKeepTryingToPingCounter > 0) {
            m_pSelfAsConnectionTransport->SendEndToEndStatsMsg(k_EStatsReplyRequest_Immediate, usecNow,
                                                               "End-to-end ping sample");
        } else if (pCurrent && pCurrent != this && !pCurrent->m_bNeedToConfirmEndToEndConnectivity) {
            const int64 usecNextProbe = m_pingEndToEnd.m_usecTimeLastSentPingRequest + k_usecGrassGreenerInterval;
            if (usecNow >= usecNextProbe)
                m_pSelfAsConnectionTransport->SendEndToEndStatsMsg(k_EStatsReplyRequest_DelayedOK, usecNow,
                                                                   "P2PGrassGreenerCheck");
            else
                usecNext = std::min(usecNext, usecNextProbe);
        } else if (m_bNeedToConfirmEndToEndConnectivity || m_nConsecutiveEndToEndTimeouts > 0 ||
                   m_pingEndToEnd.m_nSmoothedPing < 0 || m_pingEndToEnd.m_nValidPings < 3 ||
                   m_nTotalPingsReceived <= 9) {
            m_pSelfAsConnectionTransport->SendEndToEndStatsMsg(k_EStatsReplyRequest_Immediate, usecNow,
                                                               "Connectivity check");
        }
    }
    if (m_usecEndToEndInFlightReplyTimeout != 0)
        usecNext = std::min(usecNext, m_usecEndToEndInFlightReplyTimeout);
    m_thinkP2PTransport.EnsureMinThinkTime(usecNext);
}

void CConnectionTransportP2PBase::P2PTransportEndToEndConnectivityConfirmed(int64 usecNow)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (!BCanSendEndToEndData()) {
        AssertMsg(false, "[%s] %s trying to mark connectivity as confirmed, but !BCanSendEndToEndData!",
                  conn.GetDescription(), m_pszP2PTransportDebugName);
        return;
    }
    if (!m_bNeedToConfirmEndToEndConnectivity)
        return;
    if (conn.LogLevelRendezvous() > 5)
        SpewVerbose("[%s] %s end-to-end connectivity confirmed\n", conn.GetDescription(), m_pszP2PTransportDebugName);
    m_bNeedToConfirmEndToEndConnectivity = false;
    conn.TransportEndToEndConnectivityChanged(this, usecNow);
}

void CConnectionTransportP2PBase::P2PTransportEndToEndConnectivityNotConfirmed(int64 usecNow)
{
    if (m_bNeedToConfirmEndToEndConnectivity)
        return;
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (conn.LogLevelRendezvous() > 3)
        SpewWarning("[%s] %s end-to-end connectivity lost\n", conn.GetDescription(), m_pszP2PTransportDebugName);
    m_bNeedToConfirmEndToEndConnectivity = true;
    conn.TransportEndToEndConnectivityChanged(this, usecNow);
}

void CConnectionTransportP2PBase::P2PTransportReceivedEndToEndData(int64 usecNow)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (conn.m_pPeerSelectedTransport != this) {
        conn.m_pPeerSelectedTransport = this;
        conn.PeerSelectedTransportChanged();
    }
    m_usecEndToEndInFlightReplyTimeout = 0;
    m_nConsecutiveEndToEndTimeouts = 0;
    if (m_bNeedToConfirmEndToEndConnectivity && BCanSendEndToEndData())
        P2PTransportEndToEndConnectivityConfirmed(usecNow);
}

int64 CConnectionTransportP2PBase::CalcTotalTimeSelected(int64 usecNow) const
{
    int64 usec = m_usecTimeSelectedAccumulator;
    if (m_usecWhenSelected > 0) {
        const int64 usecEnded = Connection().m_statsEndToEnd.m_usecWhenEndedConnectedState;
        const int64 usecUntil = usecEnded > 0 ? usecEnded : usecNow;
        AssertMsg(usecUntil >= m_usecWhenSelected, "usecWhenEnded >= m_usecWhenSelected");
        usec += std::max<int64>(0, usecUntil - m_usecWhenSelected);
    }
    return usec;
}

// ---------------------------------------------------------------------------------------------
// The connection side
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionP2P::ProcessEndToEndPing(int nPingMS, const RecvPacketContext_t &ctx)
{
    if (!m_pTransport || ctx.m_pTransport == m_pTransport)
        CKelvoNetworkConnectionBase::ProcessEndToEndPing(nPingMS, ctx);
    for (CConnectionTransportP2PBase *p : m_vecAvailableTransports)
        if (p->m_pSelfAsConnectionTransport == ctx.m_pTransport)
            p->P2PTransportRecordPing(nPingMS, ctx.m_usecNow);
}

void CKelvoNetworkConnectionP2P::TransportEndToEndConnectivityChanged(CConnectionTransportP2PBase *pTransport,
                                                                      int64 usecNow)
{
    const bool bConfirmed = !pTransport->m_bNeedToConfirmEndToEndConnectivity;
    if ((pTransport == m_pCurrentTransportP2P) != bConfirmed) {
        m_bTransportSticky = false;
        m_usecNextEvaluateTransport = 1;
    }
    pTransport->m_nKeepTryingToPingCounter = std::max(pTransport->m_nKeepTryingToPingCounter, k_nKeepTryingToPingStart);
    SetNextThinkTimeASAP();
    const EKelvoNetworkingConnectionState eWire = GetWireState();
    if (!bConfirmed || !(eWire == k_EKelvoNetworkingConnectionState_Connecting ||
                         eWire == k_EKelvoNetworkingConnectionState_FindingRoute ||
                         eWire == k_EKelvoNetworkingConnectionState_Connected))
        return;
    int64 usecStart = m_usecWhenStartedFindingRoute;
    if (GetState() == k_EKelvoNetworkingConnectionState_Connecting) {
        Assert(usecStart == 0);
        usecStart = m_usecWhenEnteredState;
    }
    const uint32 msNegotiation = uint32(std::max<int64>(1, (usecNow - usecStart + 500) / 1000));
    if (pTransport == m_pTransportICE && !m_msgICESessionSummary.has_negotiation_ms())
        m_msgICESessionSummary.set_negotiation_ms(msNegotiation);
    if (pTransport == static_cast<CConnectionTransportP2PBase *>(m_pTransportP2PQRN) &&
        !m_msgQRNRoutingSummary.has_negotiation_ms())
        m_msgQRNRoutingSummary.set_negotiation_ms(msNegotiation);
}

void CKelvoNetworkConnectionP2P::PeerSelectedTransportChanged()
{
    if (!m_bConnectionInitiatedRemotely && m_pPeerSelectedTransport != m_pCurrentTransportP2P) {
        m_usecNextEvaluateTransport = 1;
        m_bTransportSticky = false;
        SetNextThinkTimeASAP();
    }
    if (m_pPeerSelectedTransport && LogLevelRendezvous() > 4)
        SpewMsg("[%s] Peer appears to be using '%s' transport as primary\n", GetDescription(),
                m_pPeerSelectedTransport->m_pszP2PTransportDebugName);
}

void CKelvoNetworkConnectionP2P::ProbeForTransportSwitch(CConnectionTransportP2PBase *pProbe,
                                                         CConnectionTransportP2PBase *pBest, int64 usecNow)
{
    const P2PPingBucket &bucket = pProbe->m_arPingBuckets[pProbe->m_idxCurrentPingBucket];
    const int64 usecDue = std::min(pProbe->m_pingEndToEnd.m_usecTimeLastSentPingRequest +
                                       k_usecTransportConfirmProbeSpacing,
                                   bucket.m_usecEnd);
    if (pProbe->m_usecEndToEndInFlightReplyTimeout != 0) {
        m_usecNextEvaluateTransport =
            std::min(m_usecNextEvaluateTransport, std::max(pProbe->m_usecEndToEndInFlightReplyTimeout,
                                                           pProbe->GetP2PTransportThinkScheduleTime()) + 1);
        return;
    }
    if (usecNow < usecDue) {
        m_usecNextEvaluateTransport = std::min(m_usecNextEvaluateTransport, usecDue);
        return;
    }
    CConnectionTransportP2PBase *pCur = m_pCurrentTransportP2P;
    if (LogLevelRendezvous() > 5)
        SpewVerbose("[%s] %s (%d+%d) appears preferable to current transport %s (%d+%d), but maybe transient.  "
                    "Pinging via %s.",
                    GetDescription(), pBest->m_pszP2PTransportDebugName, pBest->m_routeMetrics.m_nScoreCurrent,
                    pBest->m_routeMetrics.m_nTotalPenalty, pCur->m_pszP2PTransportDebugName,
                    pCur->m_routeMetrics.m_nScoreCurrent, pCur->m_routeMetrics.m_nTotalPenalty,
                    pProbe->m_pszP2PTransportDebugName);
    pProbe->m_pSelfAsConnectionTransport->SendEndToEndStatsMsg(k_EStatsReplyRequest_Immediate, usecNow,
                                                               "TransportChangeConfirm");
}

bool CKelvoNetworkConnectionP2P::BStickySwitchDecision(CConnectionTransportP2PBase *pBest, int nBestScore,
                                                       int nCurrentScore, int64 usecNow, bool &bProbed)
{
    if (!(nBestScore * 11 / 10 + 5 < nCurrentScore))
        return false;
    const P2PRouteQualityMetrics &best = pBest->m_routeMetrics, &cur = m_pCurrentTransportP2P->m_routeMetrics;
    if (best.m_nScoreMax * 11 / 10 + 5 + best.m_nTotalPenalty >= cur.m_nScoreMin + cur.m_nTotalPenalty)
        return true;
    if (best.m_nBucketsValid >= k_nP2PBucketsToConfirmSwitch && cur.m_nBucketsValid >= k_nP2PBucketsToConfirmSwitch)
        return true;
    bProbed = true;
    for (CConnectionTransportP2PBase *p : {pBest, m_pCurrentTransportP2P})
        if (p->m_routeMetrics.m_nBucketsValid < k_nP2PBucketsToConfirmSwitch)
            ProbeForTransportSwitch(p, pBest, usecNow);
    return false;
}

void CKelvoNetworkConnectionP2P::ThinkSelectTransport(int64 usecNow)
{
    if (m_vecAvailableTransports.empty()) {
        m_bTransportSticky = true;
        m_usecNextEvaluateTransport = k_nThinkTime_Never;
        return;
    }
    if (usecNow < m_usecNextEvaluateTransport) {
        EnsureMinThinkTime(m_usecNextEvaluateTransport);
        return;
    }
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger:
        break;
    case k_EKelvoNetworkingConnectionState_None:
    case k_EKelvoNetworkingConnectionState_Dead:
        Assert(false);
        [[fallthrough]];
    default:
        m_usecNextEvaluateTransport = k_nThinkTime_Never;
        return;
    }
    m_usecNextEvaluateTransport = usecNow + k_usecEvaluateTransportSettled;

    // Scoring.
    CConnectionTransportP2PBase *pBest = nullptr;
    int nBestScore = k_nRouteScoreHuge, nCurrentScore = k_nRouteScoreHuge;
    for (CConnectionTransportP2PBase *p : m_vecAvailableTransports) {
        p->P2PTransportUpdateRouteMetrics(usecNow);
        P2PRouteQualityMetrics &m = p->m_routeMetrics;
        if (p->m_bNeedToConfirmEndToEndConnectivity)
            m.m_nTotalPenalty += k_nP2PPenaltyUnconfirmed;
        if (!m_bConnectionInitiatedRemotely && p != m_pPeerSelectedTransport)
            m.m_nTotalPenalty += k_nP2PPenaltyNotPeerChoice;
        const int nScore = m.m_nScoreCurrent + m.m_nTotalPenalty;
        if (nScore < 0 && m_vecAvailableTransports.size() > 1)
            AssertMsg(false, "Negative transport score %d", nScore);
        if (p == m_pCurrentTransportP2P)
            nCurrentScore = nScore;
        if (nScore < k_nRouteScoreHuge && nScore < nBestScore) {
            pBest = p;
            nBestScore = nScore;
        }
    }

    // Decision.
    bool bSwitchedFromSticky = false, bProbed = false;
    if (!pBest) {
        SelectTransport(nullptr, usecNow);
    } else if (m_vecAvailableTransports.size() == 1) {
        SelectTransport(pBest, usecNow);
        m_bTransportSticky = true;
    } else if (pBest->m_bNeedToConfirmEndToEndConnectivity) {
        m_bTransportSticky = false;
    } else if (!m_pCurrentTransportP2P) {
        m_bTransportSticky = false;
        const bool bWait = !m_bConnectionInitiatedRemotely && pBest != m_pPeerSelectedTransport &&
                           usecNow <= m_usecWhenEnteredState + k_usecInitiatorWaitForPeerChoice;
        if (!bWait)
            SelectTransport(pBest, usecNow);
    } else if (pBest == m_pCurrentTransportP2P) {
        // no change
    } else if (!m_bTransportSticky) {
        if (nBestScore < nCurrentScore)
            SelectTransport(pBest, usecNow);
    } else if (BStickySwitchDecision(pBest, nBestScore, nCurrentScore, usecNow, bProbed)) {
        SelectTransport(pBest, usecNow);
        bSwitchedFromSticky = true;
    }

    // Stickiness once the best one is current and confirmed.
    if (pBest && pBest == m_pCurrentTransportP2P && !pBest->m_bNeedToConfirmEndToEndConnectivity) {
        if (m_bConnectionInitiatedRemotely || pBest == m_pPeerSelectedTransport)
            m_bTransportSticky = true;
    }
    if (GetState() == k_EKelvoNetworkingConnectionState_FindingRoute && m_pCurrentTransportP2P &&
        !m_pCurrentTransportP2P->m_bNeedToConfirmEndToEndConnectivity)
        ConnectionState_Connected(usecNow);

    const bool bSettled = m_bTransportSticky &&
                          !(m_pCurrentTransportP2P && m_pCurrentTransportP2P->m_bNeedToConfirmEndToEndConnectivity) &&
                          !(pBest && pBest->m_bNeedToConfirmEndToEndConnectivity) && !bSwitchedFromSticky && !bProbed;
    if (!bSettled)
        m_usecNextEvaluateTransport = std::min(m_usecNextEvaluateTransport, usecNow + k_usecEvaluateTransportUnsettled);
    EnsureMinThinkTime(m_usecNextEvaluateTransport);
}

void CKelvoNetworkConnectionP2P::SelectTransport(CConnectionTransportP2PBase *pTransport, int64 usecNow)
{
    CConnectionTransportP2PBase *pOld = m_pCurrentTransportP2P;
    if (pTransport == pOld)
        return;
    if (LogLevelRendezvous() > 5) {
        if (pTransport && pOld)
            SpewVerbose("[%s] Switched to '%s' transport (ping=%d, score=%d+%d) from '%s' (ping=%d, score=%d+%d)\n",
                        GetDescription(), pTransport->m_pszP2PTransportDebugName,
                        pTransport->m_pingEndToEnd.m_nSmoothedPing, pTransport->m_routeMetrics.m_nScoreCurrent,
                        pTransport->m_routeMetrics.m_nTotalPenalty, pOld->m_pszP2PTransportDebugName,
                        pOld->m_pingEndToEnd.m_nSmoothedPing, pOld->m_routeMetrics.m_nScoreCurrent,
                        pOld->m_routeMetrics.m_nTotalPenalty);
        else if (pTransport)
            SpewVerbose("[%s] Selected '%s' transport (ping=%d, score=%d+%d)\n", GetDescription(),
                        pTransport->m_pszP2PTransportDebugName, pTransport->m_pingEndToEnd.m_nSmoothedPing,
                        pTransport->m_routeMetrics.m_nScoreCurrent, pTransport->m_routeMetrics.m_nTotalPenalty);
        else if (GetWireState() == k_EKelvoNetworkingConnectionState_Connecting ||
                 GetWireState() == k_EKelvoNetworkingConnectionState_FindingRoute ||
                 GetWireState() == k_EKelvoNetworkingConnectionState_Connected)
            SpewVerbose("[%s] Deselected '%s' transport, no transport currently active!\n", GetDescription(),
                        pOld->m_pszP2PTransportDebugName);
    }
    if (pOld) {
        m_statsEndToEnd.m_ping = pOld->m_pingEndToEnd;
        m_statsEndToEnd.m_ping.m_usecTimeLastSentPingRequest = 0;
        pOld->m_usecTimeSelectedAccumulator = pOld->CalcTotalTimeSelected(usecNow);
        pOld->m_usecWhenSelected = 0;
    }
    m_pCurrentTransportP2P = pTransport;
    m_pTransport = pTransport ? pTransport->m_pSelfAsConnectionTransport : nullptr;
    if (pTransport && m_vecAvailableTransports.size() == 1) {
        m_bTransportSticky = true;
        m_usecNextEvaluateTransport = k_nThinkTime_Never;
    } else {
        m_bTransportSticky = false;
        m_usecNextEvaluateTransport = 1;
    }
    SetDescription();
    SetNextThinkTimeASAP();
    if (pTransport) {
        Assert(pTransport->m_usecWhenSelected == 0);
        pTransport->m_usecWhenSelected = usecNow;
    }
    UpdateTransportSummaries(usecNow);
    if (pTransport && m_bConnectionInitiatedRemotely)
        pTransport->m_pSelfAsConnectionTransport->SendEndToEndStatsMsg(k_EStatsReplyRequest_NoReply, usecNow,
                                                                       "P2PNominate");
}

// Whole seconds, rounded; at least 1 when any time was selected.
static uint32 SelectedSeconds(int64 usec)
{
    if (usec <= 0)
        return 0;
    return uint32(std::max<int64>(1, (usec + 500000) / 1000000));
}

void CKelvoNetworkConnectionP2P::UpdateTransportSummaries(int64 usecNow)
{
    if (m_pTransportICE)
        m_msgICESessionSummary.set_selected_seconds(SelectedSeconds(m_pTransportICE->CalcTotalTimeSelected(usecNow)));
    if (m_pTransportP2PQRN)
        m_msgQRNRoutingSummary.set_selected_seconds(
            SelectedSeconds(static_cast<CConnectionTransportP2PBase *>(m_pTransportP2PQRN)->CalcTotalTimeSelected(usecNow)));
}

} // namespace KelvoNetworkingSocketsLib
