// The relay routes exchange with the peer: the peer's routes taken in (newer revisions only,
// values clamped), their acknowledgement owed and ours received, the resend rule, a session's
// forward target with its revision, a router's bad-route report, and the text forms of tokens
// and routes messages. Runs with the global lock and the connection's lock held.
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr uint32 k_nTokenHashMul = 5;
constexpr uint32 k_nTokenHashAdd = 0xE6546B64u;

// The peer's values as the route sums use them.
void ClampPeerRoutes(CMsgKelvoDatagramP2PRoutes &msg)
{
    for (auto &c : *msg.mutable_relay_clusters()) {
        if (c.has_ping_ms())
            c.set_ping_ms(uint32(ClampPeerRouteValue(c.ping_ms())));
        if (c.has_score_penalty())
            c.set_score_penalty(uint32(ClampPeerRouteValue(c.score_penalty())));
    }
    for (auto &r : *msg.mutable_routes()) {
        if (r.has_legacy_score())
            r.set_legacy_score(uint32(ClampPeerRouteValue(r.legacy_score())));
        if (r.has_interior_score())
            r.set_interior_score(uint32(ClampPeerRouteValue(r.interior_score())));
    }
}

} // namespace

std::string POPCode(uint32 id)
{
    char sz[k_cchMaxPOPCodeText];
    GetKelvoNetworkingLocationPOPStringFromID(id, sz);
    return sz;
}

std::string DescribeRoutingToken(const std::string &strToken)
{
    if (strToken.empty())
        return "@(none)";
    uint32 h = 0;
    for (unsigned char b : strToken)
        h = (h ^ b) * k_nTokenHashMul + k_nTokenHashAdd;
    char sz[8];
    snprintf(sz, sizeof(sz), "@%04x", (h ^ (h >> 16)) & 0xFFFFu);
    return sz;
}

std::string DescribeRoutesMsg(const CMsgKelvoDatagramP2PRoutes &msg)
{
    std::string s = "clusters:{";
    char sz[64];
    for (const auto &c : msg.relay_clusters()) {
        snprintf(sz, sizeof(sz), " %s:%d", POPCode(c.pop_id()).c_str(), int(c.ping_ms()));
        s += sz;
        if (c.score_penalty() != 0) {
            snprintf(sz, sizeof(sz), "+%d", int(c.score_penalty()));
            s += sz;
        }
        if (c.has_session_relay_routing_token())
            s += DescribeRoutingToken(c.session_relay_routing_token());
    }
    s += " } routes:{";
    for (const auto &r : msg.routes()) {
        snprintf(sz, sizeof(sz), " %s-%s:%d", POPCode(r.my_pop_id()).c_str(), POPCode(r.your_pop_id()).c_str(),
                 int(r.legacy_score()));
        s += sz;
    }
    return s + " }";
}

bool BRouteValuesDiffer(int a, int b)
{
    const int64 nDiff = a > b ? int64(a) - b : int64(b) - a;
    return nDiff >= int64(std::min(a, b)) / 15 + 5;
}

int ClampPeerRouteValue(uint32 n) { return n > uint32(k_nMaxPeerRouteValue) ? k_nMaxPeerRouteValue : int(n); }

bool BParsePeerRoutes(const std::string &strRoutes, CMsgKelvoDatagramP2PRoutes &msg)
{
    if (!msg.ParseFromString(strRoutes))
        return false;
    ClampPeerRoutes(msg);
    return true;
}

void CConnectionTransportP2PQRN::RecvRoutes(const std::string &strRoutes) { RecvPeerRoutes(strRoutes); }

void CConnectionTransportP2PQRN::RecvPeerRoutes(const std::string &strRoutes)
{
    m_bNeedToAckPeerRoutes = true;
    CMsgKelvoDatagramP2PRoutes msg;
    if (!BParsePeerRoutes(strRoutes, msg)) {
        AssertMsg(false, "[%s] Protobuf failed to parse CMsgKelvoDatagramP2PRoutes routes\n", m_connection.GetDescription());
        return;
    }
    if (msg.revision() <= m_msgPeerRoutes.revision())
        return;
    QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] Received P2P routes, revision %u.  Contains %u clusters and %u routes\n",
                 m_connection.GetDescription(), msg.revision(), unsigned(msg.relay_clusters_size()), unsigned(msg.routes_size()));
    m_msgPeerRoutes.Swap(&msg);
    m_pszRoutesDirtyReason = "RecvPeerRoutes";
}

void CConnectionTransportP2PQRN::RecvRoutesAck(uint32 nRevision)
{
    const uint32 nLatest = m_msgCurrentRoutes.revision();
    if (nRevision > nLatest) {
        SpewWarning("[%s] Peer acked our routes for revision %u, but our latest revision is %u!", m_connection.GetDescription(),
                    nRevision, nLatest);
        return;
    }
    SpewVerbose("[%s] Received P2P routes ack for revision %u (latest revision is %u).\n", m_connection.GetDescription(),
                nRevision, nLatest);
    m_nPeerAckedRoutesRevision = nRevision;
    if (nRevision == nLatest)
        m_usecWhenSendRoutes = 0;
}

void CConnectionTransportP2PQRN::RecvRouterStatsRouting(ClientRelaySession *pSession,
                                                        const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg, bool bInline,
                                                        int64 usecNow)
{
    if (msg.has_routes())
        RecvPeerRoutes(msg.routes());
    if (msg.has_ack_peer_routes_revision())
        RecvRoutesAck(msg.ack_peer_routes_revision());
    if (msg.has_ack_forward_target_revision()) {
        const uint32 nAck = msg.ack_forward_target_revision();
        const char *pszRouter = pSession->m_pServer ? pSession->m_pServer->Name() : "?";
        if (nAck == pSession->m_nP2PCurrentForwardTargetRevision) {
            if (!pSession->m_bP2PCurrentForwardTargetAcked) {
                pSession->m_bP2PCurrentForwardTargetAcked = true;
                QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] Relay %s acked routing forwarding revision %u.\n",
                             m_connection.GetDescription(), pszRouter, nAck);
            }
        } else if (pSession->m_bP2PCurrentForwardTargetAcked) {
            SpewMsg("[%s] Relay %s acking wrong routing forwarding revision (%u instead of %u); forcing re-ack.\n",
                    m_connection.GetDescription(), pszRouter, nAck, pSession->m_nP2PCurrentForwardTargetRevision);
            pSession->m_bP2PCurrentForwardTargetAcked = false;
        }
    }
    ProcessRelayStatsCommon(pSession, msg, bInline, usecNow);
    uint32 nFlags = msg.flags();
    if (msg.has_quality_relay())
        nFlags |= CMsgKelvoDatagramConnectionStatsP2PRouterToClient::ACK_REQUEST_RELAY;
    if (msg.has_quality_e2e())
        nFlags |= CMsgKelvoDatagramConnectionStatsP2PRouterToClient::ACK_REQUEST_E2E;
    if ((nFlags & CMsgKelvoDatagramConnectionStatsP2PRouterToClient::ACK_REQUEST_E2E) &&
        ((nFlags & CMsgKelvoDatagramConnectionStatsP2PRouterToClient::ACK_REQUEST_IMMEDIATE) ||
         Connection().m_pCurrentTransportP2P != this))
        SendSessionStatsNow(pSession, usecNow, "AckStats");
}

bool CConnectionTransportP2PQRN::BNeedToSendRoutes(int64 usecNow) const
{
    return m_msgCurrentRoutes.revision() != m_nPeerAckedRoutesRevision && m_usecWhenSendRoutes <= usecNow;
}

bool CConnectionTransportP2PQRN::BSessionHasForwardTarget(ClientRelaySession *pSession)
{
    if (pSession->m_sP2PBestRouteRemoteToken.empty())
        return false;
    if (pSession->m_sP2PCurrentForwardTargetToken == pSession->m_sP2PBestRouteRemoteToken)
        return true;
    pSession->m_sP2PCurrentForwardTargetToken = pSession->m_sP2PBestRouteRemoteToken;
    pSession->m_nP2PCurrentForwardTargetPopID = pSession->m_nP2PBestRouteRemotePopID;
    ++pSession->m_nP2PCurrentForwardTargetRevision;
    pSession->m_bP2PCurrentForwardTargetAcked = false;
    QRNRouteSpew(k_ESpewLevel_Verbose, "[%s] P2P route through '%s' now forwarding to '%s%s', revision %d\n",
                 m_connection.GetDescription(), pSession->m_pServer ? pSession->m_pServer->Name() : "?",
                 POPCode(uint32(pSession->m_nP2PCurrentForwardTargetPopID)).c_str(),
                 DescribeRoutingToken(pSession->m_sP2PCurrentForwardTargetToken).c_str(),
                 int(pSession->m_nP2PCurrentForwardTargetRevision));
    return true;
}

void CConnectionTransportP2PQRN::RecvP2PBadRoute(ClientRelaySession *pSession, const CMsgKelvoDatagramP2PBadRouteRouterToClient &msg,
                                                 int64)
{
    const char *pszRouter = pSession && pSession->m_pServer ? pSession->m_pServer->Name() : "?";
    for (auto &c : *m_msgPeerRoutes.mutable_relay_clusters()) {
        if (!c.has_session_relay_routing_token() || c.session_relay_routing_token() != msg.failed_relay_routing_token())
            continue;
        SpewWarning("[%s] Received P2PBadRoute from %s regarding peer's session on cluster %s.  Clearing session in our copy of "
                    "peer's routing candidates.\n",
                    m_connection.GetDescription(), pszRouter, POPCode(c.pop_id()).c_str());
        c.clear_session_relay_routing_token();
        m_pszRoutesDirtyReason = "RecvP2PBadRoute";
        return;
    }
    SpewMsg("[%s] Received P2PBadRoute from %s.  Ignored, since we aren't using the bad remote session token.  (Maybe already "
            "cleared it.)\n",
            m_connection.GetDescription(), pszRouter);
}

} // namespace KelvoNetworkingSocketsLib
