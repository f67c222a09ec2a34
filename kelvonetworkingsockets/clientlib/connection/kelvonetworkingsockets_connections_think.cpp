// The connection's think: connect and route time-outs, connect requests, send scheduling,
// end-to-end keep-alives and urgent pings, the connected time-out, the clean-up warning and
// the end of FinWait.
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

static const char *const s_arpszE2EStatsReasons[4] = {nullptr, "E2EInstantaneousStats", "E2ELifetimeStats",
                                                      "E2EAllStats"};

// A hook time that is not in the future becomes now + 10 ms (after a report).
static int64 FutureOrSoon(int64 t, int64 usecNow)
{
    if (t <= usecNow) {
        AssertMsg(false, "Trying to set next think time %lldusec in the past", (long long)(t - usecNow));
        return usecNow + k_usecPastThinkSubstitute;
    }
    return t;
}

int64 CKelvoNetworkConnectionBase::ThinkConnecting(int64 usecNow)
{
    AssertMsg(!m_bConnectionInitiatedRemotely, "!m_bConnectionInitiatedRemotely");
    if (!m_pTransport || !m_pTransport->BCanSendEndToEndConnectRequest())
        return usecNow + k_usecRetryInterval;
    if (m_usecWhenSentConnectRequest != 0 && usecNow < m_usecWhenSentConnectRequest + k_usecConnectRequestInterval)
        return m_usecWhenSentConnectRequest + k_usecConnectRequestInterval;
    m_pTransport->SendEndToEndConnectRequest(usecNow);
    m_usecWhenSentConnectRequest = usecNow;
    return usecNow + k_usecConnectRequestInterval;
}

void CKelvoNetworkConnectionBase::ConnectionTimedOut(int64 usecNow)
{
    int nReason;
    char szText[128];
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        nReason = k_EKelvoNetConnectionEnd_Misc_Timeout;
        std::snprintf(szText, sizeof(szText), "%s", "Timed out attempting to connect");
        break;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        nReason = k_EKelvoNetConnectionEnd_Misc_P2P_Rendezvous;
        std::snprintf(szText, sizeof(szText), "%s", "Timed out attempting to negotiate rendezvous");
        break;
    default:
        nReason = k_EKelvoNetConnectionEnd_Misc_Timeout;
        std::snprintf(szText, sizeof(szText), "%s", "Connection dropped");
        break;
    }
    GuessTimeoutReason(nReason, szText, usecNow);
    ConnectionState_ProblemDetectedLocally(nReason, "%s", szText);
}

void CKelvoNetworkConnectionBase::Think(int64 usecNow)
{
    // Runs with the lock TryLock took; every path below releases it once.
    struct Unlocker
    {
        ConnectionLock *p;
        ~Unlocker() { p->unlock(); }
    } unlocker{m_pLock};

    if (m_nSupressStateChangeCallbacks != 0) {
        AssertMsg(false, "[%s] m_nSupressStateChangeCallbacks left on!", m_szDescription);
        m_nSupressStateChangeCallbacks = 0;
    }
    int64 usecNext = usecNow + k_usecMaxThinkInterval;
    if (ThinkStateStep(usecNow, usecNext))
        return;

    // End-to-end statistics upkeep.
    auto &s = m_statsEndToEnd;
    if (!s.IsDisconnected()) {
        s.Think(usecNow);
        if (usecNow > s.m_usecLastThinkMark + k_usecOnceASecond)
            s.MarkThinkTime(usecNow);
    }

    RefreshPacketSizeLimits(false);

    if (m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Connected) {
        if (ThinkKeepAliveAndTimeout(usecNow, usecNext))
            return;
    }
    if (BOverridesThinkConnection())
        ThinkConnection(usecNow);
    EnsureMinThinkTime(usecNext);
}

bool CKelvoNetworkConnectionBase::ThinkStateStep(int64 usecNow, int64 &usecNext)
{
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        return ThinkBeforeConnected(usecNow, usecNext);
    case k_EKelvoNetworkingConnectionState_Linger:
    case k_EKelvoNetworkingConnectionState_Connected:
        return ThinkConnectedOrLinger(usecNow, usecNext);
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        // Closed: only a warning remains, for an application that never cleans the connection up.
        if (usecNow < m_usecWhenEnteredState + k_usecCleanupWarning) {
            SetNextThinkTime(m_usecWhenEnteredState + k_usecCleanupWarning);
            return true;
        }
        SpewBug("[%s] We are in state %d and have been waiting %.1fs to be cleaned up.  Did you forget to call "
                "CloseConnection()?",
                m_szDescription, int(GetState()), double(usecNow - m_usecWhenEnteredState) * 1e-6);
        return true;
    case k_EKelvoNetworkingConnectionState_FinWait:
        if (usecNow < m_usecWhenEnteredState + k_usecFinWaitTimeout) {
            SetNextThinkTime(m_usecWhenEnteredState + k_usecFinWaitTimeout);
            return true;
        }
        QueueDestroy();
        return true;
    default:
        Assert(false);
        return true;
    }
}

bool CKelvoNetworkConnectionBase::ThinkBeforeConnected(int64 usecNow, int64 &usecNext)
{
    int64 usecDeadline = m_usecWhenEnteredState + int64(m_connectionConfig.TimeoutInitial.Get()) * 1000;
    if (usecNow >= usecDeadline) {
        if (GetState() == k_EKelvoNetworkingConnectionState_Connecting && m_bConnectionInitiatedRemotely) {
            SpewBug("[%s] Application didn't accept or close incoming connection in a reasonable amount of time.  "
                    "This is probably a bug in application code!\n",
                    m_szDescription);
            ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_Timeout, "%s",
                                                   "App didn't accept or close incoming connection in time.");
        } else {
            ConnectionTimedOut(usecNow);
        }
        if (GetState() != k_EKelvoNetworkingConnectionState_ProblemDetectedLocally)
            AssertMsg(false, "[%s] ConnectionTimedOut didn't do what it is supposed to, state=%d!", m_szDescription,
                      int(GetState()));
        return true;
    }
    usecNext = std::min(usecNext, usecDeadline);
    if (GetState() == k_EKelvoNetworkingConnectionState_FindingRoute) {
        if (BOverridesThinkFindingRoute())
            usecNext = std::min(usecNext, FutureOrSoon(ThinkFindingRoute(usecNow), usecNow));
    } else if (!m_bConnectionInitiatedRemotely) {
        if (!CKelvoNetworkConnectionBase::BEnsureLocalCrypto(usecNow))
            usecNext = std::min(usecNext, usecNow + k_usecRetryInterval);
        else
            usecNext = std::min(usecNext, FutureOrSoon(ThinkConnecting(usecNow), usecNow));
    }
    return false;
}

bool CKelvoNetworkConnectionBase::ThinkConnectedOrLinger(int64 usecNow, int64 &usecNext)
{
    // Lingering ends once the peer has every reliable byte.
    if (GetState() == k_EKelvoNetworkingConnectionState_Linger && BReliableDataAllAcked()) {
        ConnectionState_FinWait();
        return true;
    }
    if (GetState() == k_EKelvoNetworkingConnectionState_Connected) {
        // Messages the receive queue had no room for: nothing else delivers them once their
        // bytes are acknowledged.
        usecNext = std::min(usecNext, SNP_DeliverRefusedMessages(usecNow));
        if (GetState() != k_EKelvoNetworkingConnectionState_Connected) {
            SetNextThinkTimeASAP(); // closed while delivering: the next think sees to it
            return true;
        }
    }
    if (m_pTransport && m_pTransport->BCanSendEndToEndData())
        usecNext = std::min(usecNext, FutureOrSoon(SNP_ThinkSendState(usecNow), usecNow));
    else
        usecNext = usecNow + k_usecCannotSendPoll;
    return false;
}

// The earliest moment something end-to-end falls due; with bSend, sends what is due now.
int64 CKelvoNetworkConnectionBase::ComputeStatsDue(int64 usecNow, bool bSend)
{
    auto &s = m_statsEndToEnd;
    int64 e = std::numeric_limits<int64>::max();
    if (s.IsDisconnected())
        return e;
    if (s.m_usecInFlightReplyTimeout > 0)
        e = std::min(e, s.m_usecInFlightReplyTimeout);

    EStatsReplyRequest eRequest = k_EStatsReplyRequest_NothingToSend;
    const char *pszReason = nullptr;
    if (s.m_nReplyTimeoutsSinceLastRecv > 0 && s.m_eActivityLevel == ELinkActivityLevel::Active) {
        int64 t = s.m_usecLastSendPacketExpectingImmediateReply + k_usecUrgentPingSpacing;
        if (usecNow >= t) {
            eRequest = k_EStatsReplyRequest_Immediate;
            pszReason = "E2EUrgentPing";
        } else {
            e = std::min(e, t);
        }
    }
    if (!pszReason && s.m_usecInFlightReplyTimeout == 0) {
        int64 interval = k_usecKeepAliveIdle;
        if (s.m_eActivityLevel == ELinkActivityLevel::Active)
            interval = k_usecKeepAliveActive;
        else
            AssertMsg(s.m_eActivityLevel == ELinkActivityLevel::Idle, "m_eActivityLevel == ELinkActivityLevel::Idle");
        if (usecNow >= s.m_usecTimeLastRecv + interval) {
            eRequest = k_EStatsReplyRequest_DelayedOK;
            pszReason = "E2EKeepAlive";
        } else {
            e = std::min(e, s.m_usecTimeLastRecv + interval);
        }
    }
    if (!pszReason) {
        pszReason = s.GetDueStatsReason(usecNow, s_arpszE2EStatsReasons, e);
        if (pszReason)
            eRequest = k_EStatsReplyRequest_DelayedOK;
    }
    if (!pszReason)
        return e;
    if (!bSend) {
        AssertMsg(false, "Stats sending didn't clear stats need to send reason %s!", pszReason);
        return e;
    }
    double msSinceRecv = double(usecNow - s.m_usecTimeLastRecv) * 1e-3;
    if (s.m_nReplyTimeoutsSinceLastRecv == 1)
        SpewVerbose("[%s] Reply timeout, last recv %.1fms ago.  Sending keepalive.\n", m_szDescription, msSinceRecv);
    else if (s.m_nReplyTimeoutsSinceLastRecv > 1)
        SpewMsg("[%s] %d reply timeouts, last recv %.1fms ago.  Sending keepalive.\n", m_szDescription,
                s.m_nReplyTimeoutsSinceLastRecv, msSinceRecv);
    m_pTransport->SendEndToEndStatsMsg(eRequest, usecNow, pszReason);
    int64 e2 = ComputeStatsDue(usecNow, false);
    if (e2 <= usecNow)
        AssertMsg(false, "Stats sending didn't clear stats need to send reason %s!", "??");
    return e2;
}

bool CKelvoNetworkConnectionBase::ThinkKeepAliveAndTimeout(int64 usecNow, int64 &usecNext)
{
    auto &s = m_statsEndToEnd;
    AssertMsg(s.m_usecTimeLastRecv > 0, "m_statsEndToEnd.m_usecTimeLastRecv > 0");
    if (s.m_eActivityLevel != ELinkActivityLevel::Active)
        AssertMsg(false, "[%s] stats are in activity level %d, but in state %d?", m_szDescription,
                  int(s.m_eActivityLevel), int(GetState()));
    const bool bCanSend = m_pTransport && m_pTransport->BCanSendEndToEndData();

    if (!(bCanSend && s.m_usecWhenTimeoutStarted == 0)) {
        if (!bCanSend && s.m_usecWhenTimeoutStarted == 0)
            s.m_usecWhenTimeoutStarted = usecNow;
        int64 usecDeadline = std::max(s.m_usecTimeLastRecv, s.m_usecWhenTimeoutStarted) +
                             int64(m_connectionConfig.TimeoutConnected.Get()) * 1000;
        if (usecNow < usecDeadline || (bCanSend && s.m_nReplyTimeoutsSinceLastRecv <= 3)) {
            usecNext = std::min(usecNext, usecNow + k_usecRetryInterval);
            if (!bCanSend)
                return false;
        } else {
            EKelvoNetworkingConnectionState eOld = GetState();
            if (bCanSend) {
                AssertMsg(s.m_usecWhenTimeoutStarted > 0, "m_statsEndToEnd.m_usecWhenTimeoutStarted > 0");
                SpewMsg("[%s] Timed out.  %.1fms since last recv, %.1fms since timeout started, %d consecutive "
                        "failures\n",
                        m_szDescription, double(usecNow - s.m_usecTimeLastRecv) * 1e-3,
                        double(usecNow - s.m_usecWhenTimeoutStarted) * 1e-3, s.m_nReplyTimeoutsSinceLastRecv);
            } else {
                SpewMsg("[%s] Timed out.  Cannot send end-to-end.  %.1fms since last recv, %d consecutive failures\n",
                        m_szDescription, double(usecNow - s.m_usecTimeLastRecv) * 1e-3,
                        s.m_nReplyTimeoutsSinceLastRecv);
            }
            ConnectionTimedOut(usecNow);
            bool bOK = GetState() == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally ||
                       (eOld == k_EKelvoNetworkingConnectionState_Linger &&
                        GetState() == k_EKelvoNetworkingConnectionState_FinWait);
            if (!bOK)
                AssertMsg(false, "[%s] ConnectionTimedOut didn't do what it is supposed to! (%d -> %d)", m_szDescription,
                          int(eOld), int(GetState()));
            return true;
        }
    }
    if (!bCanSend)
        return false;
    int64 e = ComputeStatsDue(usecNow, true);
    if (e != std::numeric_limits<int64>::max())
        usecNext = std::min(usecNext, FutureOrSoon(e, usecNow));
    return false;
}

} // namespace KelvoNetworkingSocketsLib
