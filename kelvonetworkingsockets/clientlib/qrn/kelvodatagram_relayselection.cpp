// Relay session selection: every router scored for the connection, the primary kept unless a
// candidate is clearly better (hysteresis) or the primary is failing, doubtful switches
// confirmed with pings, the switch reported to the new router, one backup in another cluster,
// and the primary router's migration requests. Runs from the transport's session think with the
// global lock and the connection's lock held.
#include <algorithm>
#include <cstdio>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int k_nAltPenaltyPingOnlyLimit = 8190;
constexpr int64 k_usecReceiveGapRecorded = 500000;
constexpr int64 k_usecReceiveGapPenalized = 1750000;
constexpr int k_nReceiveGapPenalty = 100;
constexpr int64 k_usecHeardRecently = 250000;
constexpr int k_nClearlyBetterMargin = 50;
constexpr int k_nBucketsForConfidence = 14;
constexpr int64 k_usecClusterDataFresh = 5000000;
constexpr int64 k_usecConfirmPingSpacing = 200000;
constexpr int k_nPacketsBeforeSwitchReport = 100;
constexpr int k_nPingModeSession = 4;

struct SortEntry
{
    ClientRelaySession *m_pSession;
    int m_nOptimistic;
    int m_nPessimistic;
};

const RelayMetrics &M(const SortEntry &e) { return e.m_pSession->m_sessionSelectQualityMetrics; }

bool BPingOnly(const RelayServer &s) { return s.AltAddressPenalty() > k_nAltPenaltyPingOnlyLimit; }

bool BHeard(const RelayServer &s, int64 usecNow) { return s.m_usecTimeLastRecv + k_usecHeardRecently >= usecNow; }

void FillQuality(CMsgKelvoDatagramClientSwitchedPrimary::RouterQuality &q, const RelayMetrics &m)
{
    q.set_score(uint32(m.m_nScore));
    q.set_front_ping(uint32(m.m_nFrontPingLocal));
    q.set_back_ping(uint32(m.m_nInteriorPing));
    if (m.m_nSecondsUntilOffline != 0x7FFFFFFF)
        q.set_seconds_until_down(uint32(m.m_nSecondsUntilOffline));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Scores
// ---------------------------------------------------------------------------------------------

bool CConnectionTransportQRNBase::ComputeRouteMetrics(const RelayServer &, RelayMetrics &m)
{
    m.m_nFrontPingRemote = 0;
    m.m_nInteriorPing = 0;
    return true;
}

bool CConnectionTransportQRNBase::BGetRelayMetrics(const RelayServer &server, RelayMetrics &m, int64 usecNow) const
{
    if (BPingOnly(server))
        return false;
    m = RelayMetrics();
    if (!m.InitFromCluster(*server.m_pCluster, usecNow))
        return false;
    const int s = server.m_pServerPrimaryTransport->m_nSecondsUntilDowntime;
    m.m_nSecondsUntilOffline = s;
    m.m_nOtherPenalty += DowntimePenalty(s) + server.AltAddressPenalty();
    const int64 usecGap = usecNow - server.m_usecTimeLastRecv;
    if (server.m_nReplyTimeoutsSinceLastRecv > 0 && usecGap > k_usecReceiveGapRecorded) {
        m.m_usecReceiveGap = usecGap;
        if (usecGap > k_usecReceiveGapPenalized)
            m.m_nOtherPenalty += k_nReceiveGapPenalty;
    }
    if (g_mapRelayServersByAddr.IsValidIndex(m_idxServerMigrationTarget)) {
        const RelayServer *pTarget = g_mapRelayServersByAddr[m_idxServerMigrationTarget];
        if (pTarget == &server)
            m.m_nMigrationRelation = -1;
        else if (server.m_pServerPrimaryTransport->m_adrMigrationRequest.BEqual(pTarget->m_pServerPrimaryTransport->m_adr))
            m.m_nMigrationRelation = 1;
    }
    return true;
}

bool CConnectionTransportQRNBase::BHasRequiredSessions() const
{
    switch (m_connection.GetWireState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected: break;
    default: return true;
    }
    const ClientRelaySession *pPrimary = PrimarySession();
    if (!pPrimary || !pPrimary->m_pServer)
        return false;
    if (g_vecForcedRelayAddresses.empty())
        return m_vecActiveSessions.size() > 1;
    return BAddressIsForced(pPrimary->m_pServer->m_adr);
}

// ---------------------------------------------------------------------------------------------
// The session think
// ---------------------------------------------------------------------------------------------

void CConnectionTransportQRNBase::ThinkSessions(int64 usecNow)
{
    switch (m_connection.GetWireState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected: break;
    default: return;
    }
    ConnectionScopeLock lock(m_connection.GetLock(), "ThinkSessions");
    IRelayTransportForPings *pPrev = t_pRelayTransportInLockedThink;
    t_pRelayTransportInLockedThink = this;
    m_usecLastSessionThink = usecNow;
    if (!g_vecForcedClusters.empty() || !g_vecForcedRelayAddresses.empty())
        m_bUsedRelayOverride = true;
    if (m_vecActiveSessions.size() == 2)
        AssertMsg(m_vecActiveSessions[0] != m_vecActiveSessions[1], "m_vecActiveSessions[i] != m_vecActiveSessions[j]");
    CheckMigration();
    SelectActiveSessions(usecNow);
    if (s_bPingDataReady)
        PrepareSessionRequests(usecNow);
    t_pRelayTransportInLockedThink = pPrev;
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

namespace {

// The confirmation rules for candidate C against the current primary; true: switch now.
struct ConfirmContext
{
    CConnectionTransportQRNBase &t;
    const SortEntry &cur;
    const SortEntry &best;
    int64 usecNow;

    void Ping(const SortEntry &e, const char *pszWhich) const
    {
        RelayServer &server = *e.m_pSession->m_pServer;
        if (server.m_usecActivePingTimeout != 0)
            return;
        SpewVerbose("[%s] %s (%s) appears preferable to current primary %s (%s), but we aren't sure.  Pinging %s.",
                    t.m_connection.GetDescription(), server.Name(), M(e).Describe().c_str(), cur.m_pSession->m_pServer->Name(),
                    M(cur).Describe().c_str(), pszWhich);
        server.SendPing(usecNow, "SwitchConfirm", k_ESpewLevel_Msg, &t, k_nPingModeSession);
    }
    // True: switch to c (it was heard recently); otherwise c is pinged.
    bool SwitchOrPing(const SortEntry &c) const
    {
        if (BHeard(*c.m_pSession->m_pServer, usecNow))
            return true;
        Ping(c, "new proposed primary");
        return false;
    }
    bool Confirm(const SortEntry &c) const
    {
        const SharedClusterData &cluster = *c.m_pSession->m_pServer->m_pCluster;
        const RelayServer &curServer = *cur.m_pSession->m_pServer;
        int64 usecOldest = INT64_MAX;
        for (const PingTracker::Ping &p : cluster.m_ping.m_arPing)
            usecOldest = std::min(usecOldest, p.m_usecTimeRecv);
        const bool bFresh = cluster.m_ping.m_nValidPings >= 3 && usecNow - usecOldest <= k_usecClusterDataFresh;
        const bool bDue = usecNow >= std::min(cluster.m_buckets.Current().m_usecEnd,
                                              cluster.m_ping.m_usecTimeLastSentPingRequest + k_usecConfirmPingSpacing);
        const bool bCurBusy = curServer.m_usecActivePingTimeout != 0;
        const bool bHeardC = BHeard(*c.m_pSession->m_pServer, usecNow);
        const int nCur = M(cur).m_nRecentPingBuckets;
        auto pingC = [&] { Ping(c, "new proposed primary"); };
        auto pingCur = [&] { Ping(cur, "current primary"); };
        if (!bFresh) {
            if (nCur > k_nBucketsForConfidence) {
                pingC();
            } else if (bDue && !bCurBusy) {
                pingCur();
                pingC();
            } else {
                pingC();
            }
            return false;
        }
        if (M(best).m_nRecentPingBuckets > k_nBucketsForConfidence) {
            if (nCur > k_nBucketsForConfidence)
                return SwitchOrPing(c);
            if (bDue && !bCurBusy) {
                pingCur();
                if (!bHeardC)
                    pingC();
            } else if (!bHeardC) {
                pingC();
            }
            return false;
        }
        if (bDue) {
            if (nCur > k_nBucketsForConfidence || bCurBusy) {
                pingC();
            } else {
                pingCur();
                pingC();
            }
        } else if (!bHeardC) {
            pingC();
        }
        return false;
    }
};

} // namespace

namespace {

// Steps 1-3: every router scored; the first session of this transport on each gets the metrics
// and a sort entry. Routers with sessions but no metrics are removed with them afterwards.
std::vector<SortEntry> ScoreRouters(CConnectionTransportQRNBase &t, int64 usecNow,
                                    std::vector<std::pair<CIPAndPort, RelayMetrics>> &vecSnapshot)
{
    for (ClientRelaySession *pSession : t.m_vecAllRelaySessions) {
        pSession->m_sessionSelectQualityMetrics.m_nScore = k_nRelayScoreNoRoute;
        pSession->m_sessionSelectQualityMetrics.m_nRank = -1;
    }
    std::vector<SortEntry> vecEntries;
    std::vector<int> vecNoPingData;
    for (int idx = g_mapRelayServersByAddr.FirstIndex(); idx >= 0; idx = g_mapRelayServersByAddr.NextIndex(idx)) {
        RelayServer *pServer = g_mapRelayServersByAddr[idx];
        AssertMsg(pServer->m_idx == idx, "pServer->m_idx == idxServer");
        RelayMetrics m;
        if (!t.BGetRelayMetrics(*pServer, m, usecNow)) {
            if (!pServer->m_vecSessions.empty()) {
                AssertMsg(false, "false");
                vecNoPingData.push_back(idx);
            }
            continue;
        }
        if (!t.ComputeRouteMetrics(*pServer, m))
            continue;
        AssertMsg(m.m_nFrontPingLocal >= 0, "metrics.m_nFrontPingLocal >= 0");
        AssertMsg(m.m_nInteriorPing >= 0, "metrics.m_nInteriorPing >= 0");
        m.ComputeScore();
        vecSnapshot.emplace_back(pServer->m_adr, m);
        for (ClientRelaySession *pSession : pServer->m_vecSessions)
            if (pSession->m_pClient == &t) {
                pSession->m_sessionSelectQualityMetrics = m;
                vecEntries.push_back({ pSession, m.ScoreWithLocalFront(m.m_nFrontPingLocalMin),
                                       m.ScoreWithLocalFront(m.m_nFrontPingLocalMax) });
                break;
            }
    }
    // The selection can run inside a router packet's processing (a grant, a ping reply, an
    // end-to-end packet that confirms connectivity), which may still read the router or its
    // session: the removal then waits for the packet.
    for (int idx : vecNoPingData)
        if (g_mapRelayServersByAddr.IsValidIndex(idx))
            RemoveRelayServerOutsidePacket(idx, "BUG_no_ping_data", usecNow);
    for (ClientRelaySession *pSession : t.m_vecAllRelaySessions)
        if (pSession->m_sessionSelectQualityMetrics.m_nScore >= k_nRelayScoreNoRoute)
            pSession->m_sessionSelectQualityMetrics = RelayMetrics();
    std::sort(vecEntries.begin(), vecEntries.end(),
              [](const SortEntry &a, const SortEntry &b) { return BRelayMetricsSortBefore(M(a), M(b)); });
    for (size_t i = 0; i < vecEntries.size(); ++i)
        vecEntries[i].m_pSession->m_sessionSelectQualityMetrics.m_nRank = int(i);
    return vecEntries;
}

// Step 6 with a current primary: the entry to switch to, or null to keep the primary (doubtful
// candidates were pinged).
const SortEntry *WalkCandidates(CConnectionTransportQRNBase &t, const std::vector<SortEntry> &vecEntries,
                                std::vector<SortEntry>::const_iterator itCur, int64 usecNow)
{
    const SortEntry &cur = *itCur, &best = vecEntries[0];
    const ConfirmContext confirm{ t, cur, best, usecNow };
    const RelayServer &curServer = *cur.m_pSession->m_pServer;
    for (auto it = vecEntries.begin(); it != itCur; ++it) {
        const SortEntry &c = *it;
        if (t.m_eMigrationState == 0 && BHysteresisKeepsPrimary(cur.m_nOptimistic, c.m_nPessimistic) &&
            M(cur).m_nSecondsUntilOffline >= M(best).m_nSecondsUntilOffline)
            return nullptr;
        bool bSwitch;
        if (curServer.BDowntimeReached() || BPingOnly(curServer) || M(best).m_nMigrationRelation == -1 ||
            M(cur).m_nMigrationRelation == 1) {
            bSwitch = confirm.SwitchOrPing(c);
        } else if (M(cur).m_usecReceiveGap > 0) {
            if (c.m_pSession->m_pServer->m_usecTimeLastRecv >= curServer.m_usecTimeLastRecv) {
                bSwitch = confirm.SwitchOrPing(c);
            } else {
                confirm.Ping(c, "new proposed primary");
                bSwitch = false;
            }
        } else if (c.m_nPessimistic + k_nClearlyBetterMargin < cur.m_nOptimistic &&
                   M(best).m_nOtherPenalty + k_nClearlyBetterMargin < M(cur).m_nOtherPenalty) {
            bSwitch = confirm.SwitchOrPing(c);
        } else {
            bSwitch = confirm.Confirm(c);
        }
        if (bSwitch)
            return &c;
    }
    return nullptr;
}

// Step 9: the best entry in another cluster than the primary's becomes the backup.
void SelectBackup(CConnectionTransportQRNBase &t, const std::vector<SortEntry> &vecEntries)
{
    ClientRelaySession *pNow = t.PrimarySession();
    if (!pNow || !pNow->m_pServer)
        return;
    for (const SortEntry &e : vecEntries) {
        if (e.m_pSession->m_pServer->m_pCluster == pNow->m_pServer->m_pCluster)
            continue;
        if (t.m_vecActiveSessions.size() > 1 && t.m_vecActiveSessions[1] == e.m_pSession)
            return;
        SpewMsg("[%s] Selecting %s as backup #%d (%s)", t.m_connection.GetDescription(), e.m_pSession->m_pServer->Name(), 1,
                M(e).Describe().c_str());
        t.m_vecActiveSessions.resize(1);
        t.m_vecActiveSessions.push_back(e.m_pSession);
        return;
    }
}

} // namespace

void CConnectionTransportQRNBase::SelectActiveSessions(int64 usecNow)
{
    std::vector<std::pair<CIPAndPort, RelayMetrics>> vecSnapshot;
    const std::vector<SortEntry> vecEntries = ScoreRouters(*this, usecNow, vecSnapshot);
    if (vecEntries.empty()) {
        AssertMsg(m_vecActiveSessions.empty(), "m_vecActiveSessions.Count() == 0");
        m_vecActiveSessions.clear();
        return;
    }
    const SortEntry &best = vecEntries[0];
    ClientRelaySession *pPrimary = PrimarySession();
    auto itCur = std::find_if(vecEntries.begin(), vecEntries.end(), [&](const SortEntry &e) { return e.m_pSession == pPrimary; });
    if (pPrimary && itCur == vecEntries.end()) {
        SpewWarning("Current primary relay '%s' is no longer eligible for selection.  Deselecting\n",
                    pPrimary->m_pServer ? pPrimary->m_pServer->Name() : "?");
        m_vecActiveSessions.clear();
        pPrimary = nullptr;
    }
    if (!pPrimary) {
        SpewMsg("[%s] Selecting %s as primary.  (%s)", m_connection.GetDescription(), best.m_pSession->m_pServer->Name(),
                M(best).Describe().c_str());
        TakePrimary(*best.m_pSession, nullptr, usecNow, vecSnapshot);
    } else if (const SortEntry *pSwitch = WalkCandidates(*this, vecEntries, itCur, usecNow)) {
        const SortEntry &c = *pSwitch, &cur = *itCur;
        const bool bWasBackup = m_vecActiveSessions.size() > 1 && m_vecActiveSessions[1] == c.m_pSession;
        if (bWasBackup)
            SpewMsg("[%s] Switched to backup #%d %s (%s) as primary, from %s (%s)", m_connection.GetDescription(), 1,
                    c.m_pSession->m_pServer->Name(), M(c).Describe().c_str(), pPrimary->m_pServer->Name(),
                    M(cur).Describe().c_str());
        else
            SpewMsg("[%s] Switched primary to %s (%s) from %s (%s)", m_connection.GetDescription(),
                    c.m_pSession->m_pServer->Name(), M(c).Describe().c_str(), pPrimary->m_pServer->Name(),
                    M(cur).Describe().c_str());
        const RelayMetrics oldNow = M(cur);
        TakePrimary(*c.m_pSession, &oldNow, usecNow, vecSnapshot);
    }
    FollowMigrationTarget();
    SelectBackup(*this, vecEntries);
}

void CConnectionTransportQRNBase::FollowMigrationTarget()
{
    if (m_idxServerMigrationTarget < 0)
        return;
    ClientRelaySession *pNow = PrimarySession();
    AssertMsg(!pNow || !pNow->m_pServer || m_idxServerMigrationTarget != pNow->m_pServer->m_idx,
              "m_idxServerMigrationTarget != m_vecActiveSessions[0]->m_pServer->m_idx");
    const RelayServer *pTarget =
        g_mapRelayServersByAddr.IsValidIndex(m_idxServerMigrationTarget) ? g_mapRelayServersByAddr[m_idxServerMigrationTarget] : nullptr;
    if (!pTarget || pTarget->m_vecSessions.empty()) {
        CheckMigration();
        return;
    }
    SpewMsg("Abandoning migration to %s.  We obtained a session on this relay, but decided to use %s as the primary instead.",
            pTarget->Name(), pNow && pNow->m_pServer ? pNow->m_pServer->Name() : "?");
    AbandonMigration();
}

void CConnectionTransportQRNBase::TakePrimary(ClientRelaySession &session, const RelayMetrics *pOldNow, int64 usecNow,
                                              std::vector<std::pair<CIPAndPort, RelayMetrics>> &vecSnapshot)
{
    // The switch report reads the old history and the old snapshot.
    if (m_usecPrimarySelected != 0 && m_nPrimaryPacketsRecv > k_nPacketsBeforeSwitchReport && m_adrPrimary.GetPort() != 0 &&
        m_idPrimaryPOP != 0 && m_adrPrimary.BIsValid())
        SendSwitchedPrimary(session, pOldNow, usecNow);
    const uint32 idOldPOP = m_idPrimaryPOP;
    ResetPrimaryHistory();
    RelayServer &server = *session.m_pServer;
    m_adrPrimary = server.m_adr;
    m_usecPrimarySelected = usecNow;
    // The new primary's link becomes Active at the next session-statistics think.
    m_thinkSessionStats.EnsureMinThinkTime(usecNow);
    m_idPrimaryPOP = server.m_pCluster->POPID();
    m_vecSelectionSnapshot.swap(vecSnapshot);
    m_vecActiveSessions.assign(1, &session);
    if (m_idPrimaryPOP != idOldPOP) {
        const RelayMetrics &m = session.m_sessionSelectQualityMetrics;
        m_connection.m_statsEndToEnd.m_ping.Reset();
        m_connection.m_statsEndToEnd.RecordPing(m.m_nInteriorPing + m.m_nFrontPingLocal + m.m_nFrontPingRemote, usecNow);
    }
    m_connection.SetNextThinkTimeASAP();
}

void CConnectionTransportQRNBase::SendSwitchedPrimary(ClientRelaySession &newPrimary, const RelayMetrics *pOldNow, int64 usecNow)
{
    CMsgKelvoDatagramClientSwitchedPrimary msg;
    msg.set_connection_id(m_connection.m_unConnectionIDLocal);
    msg.set_from_ip(m_adrPrimary.GetType() == k_EIPTypeV4 ? m_adrPrimary.GetIPv4() : 0);
    msg.set_from_port(m_adrPrimary.GetPort());
    msg.set_from_router_cluster(m_idPrimaryPOP);
    msg.set_from_active_time(uint32((usecNow - m_usecPrimarySelected) / 1000000));
    msg.set_from_active_packets_recv(uint32(m_nPrimaryPacketsRecv));
    if (m_szLostPrimaryReason[0])
        msg.set_from_dropped_reason(m_szLostPrimaryReason);
    if (m_usecLostPrimary)
        msg.set_gap_ms(uint32((usecNow - m_usecLostPrimary) / 1000));
    else if (pOldNow && pOldNow->m_usecReceiveGap > 0)
        msg.set_gap_ms(uint32(pOldNow->m_usecReceiveGap / 1000));
    const RelayServer &server = *newPrimary.m_pServer;
    const RelayMetrics *pFromThen = nullptr, *pToExact = nullptr, *pToBest = nullptr;
    for (const auto &e : m_vecSelectionSnapshot) {
        if (e.first.BEqual(m_adrPrimary))
            pFromThen = &e.second;
        if (e.second.m_hCluster != server.m_pCluster->m_hCluster)
            continue;
        if (e.first.BEqual(server.m_adr))
            pToExact = &e.second;
        if (!pToBest || BRelayMetricsSortBefore(e.second, *pToBest))
            pToBest = &e.second;
    }
    const RelayMetrics *pToThen = pToExact ? pToExact : pToBest;
    if (pFromThen)
        FillQuality(*msg.mutable_from_quality_then(), *pFromThen);
    else
        SpewWarning("Didn't find quality metrics for old primary?");
    if (pOldNow)
        FillQuality(*msg.mutable_from_quality_now(), *pOldNow);
    if (pToThen)
        FillQuality(*msg.mutable_to_quality_then(), *pToThen);
    FillQuality(*msg.mutable_to_quality_now(), newPrimary.m_sessionSelectQualityMetrics);
    newPrimary.m_pServer->SendControlMessage(k_nRelayMsgID_ClientSwitchedPrimary, msg, &newPrimary);
}

void CConnectionTransportQRNBase::OnDowntimeWarning(RelayServer *pServer)
{
    const int nRank = [&] {
        for (size_t i = 0; i < m_vecActiveSessions.size(); ++i)
            if (m_vecActiveSessions[i]->m_pServer == pServer)
                return int(i);
        return -1;
    }();
    if (nRank == 0)
        SpewMsg("[%s] Primary router %s going offline in %d seconds; seeking replacement", m_connection.GetDescription(),
                pServer->Name(), pServer->m_pServerPrimaryTransport->m_nSecondsUntilDowntime);
    else if (nRank == 1)
        SpewMsg("Backup router %s going offline in %d seconds; seeking replacement", pServer->Name(),
                pServer->m_pServerPrimaryTransport->m_nSecondsUntilDowntime);
}

// ---------------------------------------------------------------------------------------------
// Migration
// ---------------------------------------------------------------------------------------------

void CConnectionTransportQRNBase::AbandonMigration()
{
    m_eMigrationState = 0;
    m_idxServerMigrationTarget = -1;
}

void CConnectionTransportQRNBase::CheckMigration()
{
    if (m_eMigrationState == 0) {
        m_idxServerMigrationTarget = -1;
        return;
    }
    ClientRelaySession *pPrimary = PrimarySession();
    if (!pPrimary || !pPrimary->m_pServer) {
        SpewWarning("[%s] Ignoring/abandoning migration request.  QRN client deactivated, or no primary selected\n",
                    m_connection.GetDescription());
        AbandonMigration();
        return;
    }
    const RelayServer &primary = *pPrimary->m_pServer;
    const CIPAndPort &adrRequest = primary.m_pServerPrimaryTransport->m_adrMigrationRequest;
    if (adrRequest.GetPort() == 0 || !adrRequest.BIsValid()) {
        SpewWarning("[%s] Ignoring/abandoning migration request.  Current primary %s no longer has a request active\n",
                    m_connection.GetDescription(), primary.Name());
        AbandonMigration();
        return;
    }
    if (m_eMigrationState == 1) {
        AssertMsg(m_idxServerMigrationTarget == -1, "m_idxServerMigrationTarget == -1");
        return;
    }
    if (!g_mapRelayServersByAddr.IsValidIndex(m_idxServerMigrationTarget)) {
        AssertMsg(false, "false");
        AbandonMigration();
        return;
    }
    const RelayServer &target = *g_mapRelayServersByAddr[m_idxServerMigrationTarget];
    char szReq[64], szTarget[64];
    adrRequest.ToString(szReq, sizeof(szReq));
    target.m_adr.ToString(szTarget, sizeof(szTarget));
    if (!target.m_adr.BEqual(adrRequest)) {
        SpewWarning("[%s] Ignoring/abandoning migration request.  Current primary %s is requesting to send us to %s, but our "
                    "migration target is %s?\n",
                    m_connection.GetDescription(), primary.Name(), szReq, szTarget);
        AbandonMigration();
    } else if (target.BDowntimeReached() || BPingOnly(target)) {
        SpewWarning("[%s] Abandoning attempt to migrate to %s, relay is shutting down soon.\n", m_connection.GetDescription(),
                    target.Name());
        AbandonMigration();
    }
}

void CConnectionTransportQRNBase::StartMigration(int64 usecNow)
{
    if (m_eMigrationState != 1)
        return;
    AssertMsg(m_idxServerMigrationTarget < 0, "m_idxServerMigrationTarget < 0");
    AbandonMigration();
    ClientRelaySession *pPrimary = PrimarySession();
    if (!pPrimary || !pPrimary->m_pServer)
        return;
    RelayServer &primary = *pPrimary->m_pServer;
    const CIPAndPort adr = primary.m_pServerPrimaryTransport->m_adrMigrationRequest;
    char szAdr[64];
    adr.ToString(szAdr, sizeof(szAdr));
    const char *pszConn = m_connection.GetDescription();
    if (adr.BEqual(primary.m_adr)) {
        AssertMsg(false, "Ignoring nonsensical migration request from %s to migrate to %s, which is his own address",
                  primary.Name(), szAdr);
        return;
    }
    const int idxPOP = g_KelvoDatagramNetwork.FindRelayPOPByAddress(adr);
    SharedClusterData &cluster = *primary.m_pCluster;
    if (idxPOP < 0) {
        SpewWarning("[%s] Ignoring request by %s to migrate to %s.  We don't recognize that target address in the network "
                    "config.",
                    pszConn, primary.Name(), szAdr);
        return;
    }
    if (idxPOP != cluster.m_idxInConfig) {
        SpewWarning("[%s] Ignoring request by %s to migrate to %s.  Target address appears to be in a different relay cluster?  "
                    "(%s)",
                    pszConn, primary.Name(), szAdr, g_KelvoDatagramNetwork.m_vecPOPs[size_t(idxPOP)].m_szCode);
        return;
    }
    const int idxFailed = cluster.FindFailedAddress(adr);
    if (idxFailed >= 0) {
        SpewWarning("[%s] Ignoring request by %s to migrate to %s.  We had problems communicating with that relay %.1fs ago.",
                    pszConn, primary.Name(), szAdr,
                    double(usecNow - cluster.m_arFailedAddresses[idxFailed].m_usecFailed) * 1e-6);
        return;
    }
    const DowntimeWarning *pWarning = FindDowntimeWarning(adr);
    if (pWarning && pWarning->m_usecOffline < usecNow) {
        SpewWarning("[%s] Ignoring request by %s to migrate to %s.  We already know that relay is shutting down very soon.",
                    pszConn, primary.Name(), szAdr);
        return;
    }
    const int idxServer = FindOrCreateRelayServer(adr, &cluster);
    if (idxServer < 0) {
        SpewWarning("[%s] Ignoring request by %s to migrate to %s.  Failed to allocate resources to talk to that relay.", pszConn,
                    primary.Name(), szAdr);
        return;
    }
    SpewMsg("[%s] Started migration to %s at request of current primary %s", pszConn, g_mapRelayServersByAddr[idxServer]->Name(),
            primary.Name());
    m_eMigrationState = 2;
    m_idxServerMigrationTarget = idxServer;
}

} // namespace KelvoNetworkingSocketsLib
