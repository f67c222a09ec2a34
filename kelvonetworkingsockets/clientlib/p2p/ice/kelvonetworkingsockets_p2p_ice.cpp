// The ICE transport base: credentials, the server lists and candidate types the set-up hands
// to an implementation, the framing of received datagrams, the peer's choice of this transport,
// end-to-end ping tracking of sent stats, route scoring and the route in connection info.
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// Splits at ","; bKeepEmpty keeps empty pieces.
std::vector<std::string> SplitList(const std::string &s, bool bKeepEmpty)
{
    std::vector<std::string> v;
    if (s.empty())
        return v;
    size_t iStart = 0;
    for (;;) {
        const size_t iComma = s.find(',', iStart);
        std::string piece = s.substr(iStart, iComma == std::string::npos ? std::string::npos : iComma - iStart);
        if (bKeepEmpty || !piece.empty())
            v.push_back(std::move(piece));
        if (iComma == std::string::npos)
            return v;
        iStart = iComma + 1;
    }
}

bool BStartsWithNoCase(const std::string &s, const char *pszPrefix)
{
    const size_t n = std::strlen(pszPrefix);
    return s.size() >= n && strncasecmp(s.c_str(), pszPrefix, n) == 0;
}

std::string JoinList(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &e : v)
        s += (s.empty() ? "" : ",") + e;
    return s;
}

// STUN part of the set-up (enable bit 4).
void AddSTUNServers(int32 nEnable, const std::string &sSTUN, const char *pszDesc, int nLogLevel, ICESetupServers &out)
{
    if (!(nEnable & k_nICEEnable_Public)) {
        KNL_ICE_SPEW(nLogLevel, 6, "[%s] Not using STUN servers as per P2P_Transport_ICE_Enable\n", pszDesc);
        return;
    }
    for (std::string &s : SplitList(sSTUN, false))
        out.m_vecSTUN.push_back(BStartsWithNoCase(s, "stun:") ? s : "stun:" + s);
    if (out.m_vecSTUN.empty())
        KNL_ICE_SPEW(nLogLevel, 4,
                     "[%s] Reflexive candidates enabled by P2P_Transport_ICE_Enable, but P2P_STUN_ServerList is empty\n",
                     pszDesc);
    else
        KNL_ICE_SPEW(nLogLevel, 6, "[%s] Using STUN server list: %s\n", pszDesc, JoinList(out.m_vecSTUN).c_str());
}

// TURN part of the set-up (enable bit 1).
void AddTURNServers(int32 nEnable, const std::string &sTURN, const std::string &sUsers, const std::string &sPasswords,
                    const char *pszDesc, int nLogLevel, ICESetupServers &out)
{
    if (!(nEnable & k_nICEEnable_Relay)) {
        KNL_ICE_SPEW(nLogLevel, 6, "[%s] Not using TURN servers as per P2P_Transport_ICE_Enable\n", pszDesc);
        return;
    }
    for (std::string &s : SplitList(sTURN, true))
        out.m_vecTURNHost.push_back(BStartsWithNoCase(s, "turn:") ? s : "turn:" + s);
    const std::vector<std::string> vecUsers = SplitList(sUsers, true), vecPass = SplitList(sPasswords, true);
    const size_t n = out.m_vecTURNHost.size();
    if (vecUsers.size() == n && vecPass.size() == n) {
        out.m_vecTURNUser = vecUsers;
        out.m_vecTURNPass = vecPass;
    } else {
        if (!vecUsers.empty() || !vecPass.empty())
            KNL_ICE_SPEW(nLogLevel, 4,
                         "[%s] TURN user/pass list is not same length as address list.  Treating all servers as "
                         "unauthenticated!\n",
                         pszDesc);
        out.m_vecTURNUser.assign(n, std::string());
        out.m_vecTURNPass.assign(n, std::string());
    }
    if (n == 0)
        KNL_ICE_SPEW(nLogLevel, 4,
                     "[%s] Relay candidates enabled by P2P_Transport_ICE_Enable, but P2P_TURN_ServerList is empty\n",
                     pszDesc);
    else
        KNL_ICE_SPEW(nLogLevel, 6, "[%s] Using TURN server list: %s\n", pszDesc, JoinList(out.m_vecTURNHost).c_str());
}

} // namespace

std::string EncodeICECredential(uint32 x)
{
    static const char k_szBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s(5, 'A');
    for (int i = 0; i < 5; ++i)
        s[size_t(i)] = k_szBase64[(x >> (24 - 6 * i)) & 0x3f];
    return s;
}

const ICESessionConfig &ICESetupServers::Config()
{
    m_vecSTUNPtrs.clear();
    for (const std::string &s : m_vecSTUN)
        m_vecSTUNPtrs.push_back(s.c_str());
    m_vecTURNConfigs.clear();
    for (size_t i = 0; i < m_vecTURNHost.size(); ++i)
        m_vecTURNConfigs.push_back(
            ICETURNServerConfig{m_vecTURNHost[i].c_str(), m_vecTURNUser[i].c_str(), m_vecTURNPass[i].c_str()});
    m_config.m_nRole = m_nRole;
    m_config.m_nSTUNServers = int(m_vecSTUNPtrs.size());
    m_config.m_pSTUNServers = m_vecSTUNPtrs.data();
    m_config.m_nTURNServers = int(m_vecTURNConfigs.size());
    m_config.m_pTURNServers = m_vecTURNConfigs.data();
    m_config.m_nCandidateTypes = m_nAllowedTypes;
    m_config.m_pszLocalUsername = m_sLocalUfrag.c_str();
    m_config.m_pszLocalPassword = m_sLocalPassword.c_str();
    return m_config;
}

void BuildICESetupServers(int32 nEnable, const std::string &sSTUN, const std::string &sTURN, const std::string &sUsers,
                          const std::string &sPasswords, const char *pszDesc, int nLogLevel, ICESetupServers &out)
{
    uint32 nAllowed = (nEnable & k_nICEEnable_Private) ? k_nICETypes_HostPrivate : 0;
    if (nEnable & k_nICEEnable_Public)
        nAllowed |= (nEnable & k_nICEEnable_Private) ? 0xe0eu : k_nICETypes_PublicAndReflexive;
    AddSTUNServers(nEnable, sSTUN, pszDesc, nLogLevel, out);
    if (nEnable & k_nICEEnable_Relay)
        nAllowed |= k_nICETypes_Relay;
    AddTURNServers(nEnable, sTURN, sUsers, sPasswords, pszDesc, nLogLevel, out);
    if (out.m_vecSTUN.empty())
        nAllowed &= ~k_nICETypes_Reflexive;
    if (out.m_vecTURNHost.empty())
        nAllowed &= ~k_nICETypes_Relay;
    out.m_nAllowedTypes = nAllowed;
    KNL_ICE_SPEW(nLogLevel, 6, "[%s] P2P_Transport_ICE_Enable=0x%x, AllowedCandidateTypes=0x%x\n", pszDesc,
                 unsigned(nEnable), unsigned(nAllowed));
}

// ---------------------------------------------------------------------------------------------
// The transport
// ---------------------------------------------------------------------------------------------

CConnectionTransportP2PICE::CConnectionTransportP2PICE(CKelvoNetworkConnectionP2P &connection)
    : CConnectionTransportUDPBase(connection), CConnectionTransportP2PBase("ICE", this)
{
    m_addrRemote.Clear();
    m_addrRemote.SetPort(0);
}

CConnectionTransportP2PICE::~CConnectionTransportP2PICE()
{
    // Queued tasks must not run against the P2P and UDP parts as they go.
    CancelQueuedTasks();
}

void CConnectionTransportP2PICE::ProcessPacket(const uint8 *pPkt, int cbPkt, int64 usecNow)
{
    CKelvoNetworkConnectionBase &conn = m_connection;
    if (cbPkt <= 0) {
        if (BAllowBadPacketReport(usecNow))
            ReportBadUDPPacket(conn.GetDescription(), "packet", "Packet is too small");
        return;
    }
    if (pPkt[0] & k_nUDPDataFlag_Data) {
        Received_Data(pPkt, cbPkt, usecNow);
        return;
    }
    conn.m_statsEndToEnd.CountReceivedPacket(cbPkt, usecNow);
    RecvPktInfo_t info{pPkt, cbPkt, usecNow, m_addrRemote, false, 0xFF, nullptr};
    switch (pPkt[0]) {
    case k_EKelvoNetworkingUDPMsg_ConnectionClosed:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_ConnectionClosed>(
            info, true, conn.GetDescription(), [&](const auto &msg) { Received_ConnectionClosed(msg, usecNow); });
        break;
    case k_EKelvoNetworkingUDPMsg_NoConnection:
        ParseUDPMsgThen<CMsgKelvoSockets_UDP_NoConnection>(
            info, false, conn.GetDescription(), [&](const auto &msg) { Received_NoConnection(msg, usecNow); });
        break;
    default:
        if (BAllowBadPacketReport(usecNow))
            ReportBadUDPPacket(conn.GetDescription(), "packet", "Lead byte 0x%02x not a known message ID",
                               unsigned(pPkt[0]));
        break;
    }
}

void CConnectionTransportP2PICE::LocalCandidateAdded(uint32 eType, const CMsgICECandidate &msgCandidate)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    AssertMsg((eType & (eType - 1)) == 0, "( (int)eType & ((int)eType-1) ) == 0");
    const uint32 nAllowed = conn.m_msgICESessionSummary.local_candidate_types_allowed();
    if (!(eType & nAllowed))
        AssertMsg(false, "We gathered candidate type 0x%x, but 0x%x is allowed", unsigned(eType), unsigned(nAllowed));
    conn.m_msgICESessionSummary.set_local_candidate_types(conn.m_msgICESessionSummary.local_candidate_types() | eType);
    CMsgKelvoNetworkingP2PRendezvous_ReliableMessage msg;
    *msg.mutable_ice()->mutable_add_candidate() = msgCandidate;
    conn.QueueReliableSignalMessage(msg, "LocalCandidateAdded");
}

void CConnectionTransportP2PICE::RecvValidUDPDataPacket(RecvPacketContext_t &ctx, const CMsgKelvoSockets_UDP_Stats *pStats)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    const bool bNotPrimary = pStats && (pStats->flags() & CMsgKelvoSockets_UDP_Stats::NOT_PRIMARY_TRANSPORT_E2E);
    if (!bNotPrimary && conn.m_pPeerSelectedTransport != this) {
        conn.m_pPeerSelectedTransport = this;
        conn.PeerSelectedTransportChanged();
    }
    m_usecEndToEndInFlightReplyTimeout = 0;
    m_nConsecutiveEndToEndTimeouts = 0;
    if (m_bNeedToConfirmEndToEndConnectivity && CConnectionTransportP2PBase::BCanSendEndToEndData())
        P2PTransportEndToEndConnectivityConfirmed(ctx.m_usecNow);
}

void CConnectionTransportP2PICE::TrackSentStats(UDPSendPacketContext_t &ctx)
{
    CConnectionTransportUDPBase::TrackSentStats(ctx);
    const uint32 nFlags = ctx.m_msg.flags();
    if (ctx.m_msg.has_stats() || (nFlags & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E))
        P2PTransportTrackSentEndToEndPingRequest(ctx.m_usecNow,
                                                 !(nFlags & CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_IMMEDIATE));
}

bool CConnectionTransportP2PICE::BWantsEndToEndPingRequest(int64 usecNow) const
{
    const CConnectionTransportP2PBase *pSelf = this;
    return Connection().m_pCurrentTransportP2P == pSelf && m_usecEndToEndInFlightReplyTimeout == 0 &&
           usecNow >= m_pingEndToEnd.m_usecTimeLastSentPingRequest + k_usecP2PCurrentPingInterval;
}

void CConnectionTransportP2PICE::ResetRoutePingHistory()
{
    m_pingEndToEnd.Reset();
    for (P2PPingBucket &b : m_arPingBuckets)
        b = P2PPingBucket();
    m_idxCurrentPingBucket = 0;
    m_nTotalPingsReceived = 0;
}

void CConnectionTransportP2PICE::P2PTransportUpdateRouteMetrics(int64 usecNow)
{
    const int nPing = m_pingEndToEnd.m_nSmoothedPing;
    if (!CConnectionTransportP2PBase::BCanSendEndToEndData() || nPing < 0) {
        m_routeMetrics.SetNoRoute();
        return;
    }
    int nLo = nPing, nHi = nPing, nValid = 0;
    for (const P2PPingBucket &b : m_arPingBuckets) {
        if (b.m_nPingCount <= 0 || b.m_usecEnd <= usecNow - k_usecP2PBucketsWindow)
            continue;
        AssertMsg(0 <= b.m_nMinPing && b.m_nMinPing <= b.m_nMaxPing, "bucket.m_nMinPing <= bucket.m_nMaxPing");
        nLo = std::min(nLo, b.m_nMinPing);
        nHi = std::max(nHi, b.m_nMaxPing);
        ++nValid;
    }
    P2PRouteQualityMetrics &m = m_routeMetrics;
    m.m_nScoreCurrent = nPing;
    m.m_nScoreMin = nLo;
    m.m_nScoreMax = nHi;
    m.m_nTotalPenalty = 0;
    m.m_nBucketsValid = nValid;
    if (nLo > k_msICELocalRouteMaxPing || m_eRouteKind != k_nICERouteKind_Local) {
        m.m_nTotalPenalty = k_nICEPublicRoutePenalty;
        m.m_nScoreCurrent += m.m_nScoreCurrent / 10;
        m.m_nScoreMin += m.m_nScoreMin / 10;
        m.m_nScoreMax += m.m_nScoreMax / 10;
    }
    CKelvoNetworkConnectionP2P &conn = Connection();
    m.m_nTotalPenalty += conn.m_connectionConfig.P2P_Transport_ICE_Penalty.Get();
    const int nTotal = m.m_nTotalPenalty + m.m_nScoreCurrent;
    auto &sum = conn.m_msgICESessionSummary;
    if (conn.GetState() == k_EKelvoNetworkingConnectionState_FindingRoute || !sum.has_initial_ping() ||
        (nTotal < int(sum.initial_score()) && usecNow <= conn.m_usecConnectionStart + k_usecICEInitialScoreWindow)) {
        sum.set_initial_score(uint32(nTotal));
        sum.set_initial_route_kind(uint32(m_eRouteKind));
        sum.set_initial_ping(uint32(nPing));
    }
    if (!sum.has_best_score() || nTotal < int(sum.best_score())) {
        sum.set_best_score(uint32(nTotal));
        sum.set_best_ping(uint32(nPing));
        sum.set_best_route_kind(uint32(m_eRouteKind));
        sum.set_best_time(uint32((usecNow - conn.m_usecConnectionStart + 500000) / 1000000));
    }
}

void CConnectionTransportP2PICE::FillConnectionInfo(KelvoNetConnectionInfo_t &info)
{
    IPAndPortToKelvoAddr(m_addrRemote, info.m_addrRemote);
    switch (m_eRouteKind) {
    case k_nICERouteKind_LocalHost:
    case k_nICERouteKind_Local:
        info.m_nFlags |= k_nKelvoNetworkConnectionInfoFlags_Fast;
        break;
    case k_nICERouteKind_PublicUDP:
        break;
    case k_nICERouteKind_TURN:
        info.m_nFlags |= k_nKelvoNetworkConnectionInfoFlags_Relayed;
        info.m_addrRemote.Clear();
        break;
    default:
        AssertMsg(false, "false");
        break;
    }
}

void CConnectionTransportP2PICE::FillDetailedStatus(DetailedConnectionStatus &status, int64 usecNow)
{
    CConnectionTransportUDPBase::FillDetailedStatus(status, usecNow);
    status.m_eTransportKind = m_eRouteKind;
}

} // namespace KelvoNetworkingSocketsLib
