// The client ping sample a router asks for: per POP of the network, the front ping to its relays
// and their alternate addresses, and the best, default and test routes through a relay to the
// POP as a data centre; the transport adds its end-to-end routes; the connection's own POPs
// first, at most rank 10 and 1292 bytes. Global lock and the connection's lock held.
#include <algorithm>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr uint32 k_nNoScore = 0x7FFFFFFF;
constexpr int k_nMaxPingSampleRank = 10;
constexpr size_t k_cbMaxPingSampleReply = 1292;

using SamplePOP = CMsgKelvoDatagramClientPingSampleReply_POP;

struct SampleIndex
{
    SamplePOP *m_pPOP;
    uint32 m_nFrontPing;
    int m_nRank;
};

// The data-centre routes of one measured cluster into every POP entry.
void AddClusterDataCenterRoutes(const SharedClusterData &c, uint32 P, uint32 A, int nMode, bool bUsedRelayOverride,
                                google::protobuf::RepeatedPtrField<SamplePOP> &pops)
{
    const uint32 idVia = c.POPID();
    for (SamplePOP &D : pops) {
        int nRouteState = 2, nRoutePenalty = 0;
        const int L = c.GetLatencyToDataCenter(D.pop_id(), nRouteState, nRoutePenalty, nMode);
        if (L < 0 || nRouteState == 2)
            continue;
        const uint32 RP = uint32(nRoutePenalty + c.m_nSelectionPenalty);
        const uint32 S = uint32(L) + P + P / 10 + RP;
        if (S < D.default_dc_score()) {
            D.set_default_dc_score(S);
            D.set_default_dc_ping_ms(uint32(L) + P);
            D.set_default_dc_via_relay_pop_id(idVia);
        }
        if (S < D.best_dc_score()) {
            AssertMsg(bUsedRelayOverride, "m_bUsedRelayOverride");
            D.set_best_dc_score(S);
            D.set_best_dc_ping_ms(uint32(L) + P);
            D.set_best_dc_via_relay_pop_id(idVia);
            if (S <= D.test_dc_score()) {
                D.set_test_dc_score(S);
                D.set_test_dc_ping_ms(uint32(L) + P);
                D.set_test_dc_via_relay_pop_id(idVia);
            }
        }
        if (A < P) {
            const uint32 S2 = A + A / 10 + uint32(L) + RP;
            if (S2 < D.test_dc_score()) {
                D.set_test_dc_score(S2);
                D.set_test_dc_ping_ms(A + uint32(L));
                D.set_test_dc_via_relay_pop_id(idVia);
            }
        }
    }
}

// The front ping, alternates and data-centre routes of each cluster measured well enough.
void AddMeasuredClusters(google::protobuf::RepeatedPtrField<SamplePOP> &pops, int nMode, bool bUsedRelayOverride)
{
    const int nMinReplies = GlobalConfig::QRNClient_MinPingsBeforePingAccurate.Get();
    for (size_t i = 0; i < g_vecSharedClusterDataInConfigOrder.size() && int(i) < pops.size(); ++i) {
        const SharedClusterData &c = *g_vecSharedClusterDataInConfigOrder[i];
        if (c.m_ping.m_nValidPings <= 2 || c.m_nRepliesThisMeasurement < nMinReplies)
            continue;
        if (c.m_ping.m_nSmoothedPing < 0) {
            AssertMsg(false, "false");
            continue;
        }
        SamplePOP &E = *pops.Mutable(int(i));
        AssertMsg(c.m_pConfig && E.pop_id() == c.m_pConfig->m_id, "r.pop_id() == c.m_pConfig->m_id");
        const uint32 P = uint32(c.m_ping.m_nSmoothedPing);
        E.set_default_front_ping_ms(P);
        if (c.m_nSelectionPenalty > 0)
            E.set_cluster_penalty(uint32(c.m_nSelectionPenalty));
        uint32 A = k_nNoScore;
        for (const RelayServer *pServer : c.m_vecServers) {
            for (const RelayAltAddress &alt : pServer->m_vecAltTransports) {
                AssertMsg(alt.m_nPenalty == k_nQRNAltAddressPenalty_PingOnly, "alt.m_nPenalty == k_nQRNAltAddressPenalty_PingOnly");
                if (alt.m_nReportedPing < 0 && !alt.m_pServer)
                    continue;
                auto *pAlt = E.add_alt_addresses();
                pAlt->set_id(alt.m_strID);
                if (alt.m_nPenalty != 0)
                    pAlt->set_penalty(uint32(alt.m_nPenalty));
                if (alt.m_nReportedPing >= 0) {
                    pAlt->set_front_ping_ms(uint32(alt.m_nReportedPing));
                    A = std::min(A, uint32(alt.m_nReportedPing));
                }
            }
        }
        AddClusterDataCenterRoutes(c, P, A, nMode, bUsedRelayOverride, pops);
    }
}

// Ranks: the connection's own POPs first, then the best of each key; the entries in rank order.
std::vector<SampleIndex> RankPOPs(google::protobuf::RepeatedPtrField<SamplePOP> &pops,
                                  const std::vector<KelvoNetworkingPOPID> &vecOwnPOPs)
{
    std::vector<SampleIndex> vec;
    for (SamplePOP &p : pops) {
        SampleIndex x{ &p, p.has_default_front_ping_ms() ? p.default_front_ping_ms() : k_nNoScore, k_nNoScore };
        for (const auto &alt : p.alt_addresses())
            if (alt.has_front_ping_ms())
                x.m_nFrontPing = std::min(x.m_nFrontPing, alt.front_ping_ms());
        if (std::find(vecOwnPOPs.begin(), vecOwnPOPs.end(), p.pop_id()) != vecOwnPOPs.end())
            x.m_nRank = -1;
        vec.push_back(x);
    }
    const auto Pass = [&vec](auto key) {
        std::stable_sort(vec.begin(), vec.end(), [&](const SampleIndex &a, const SampleIndex &b) { return key(a) < key(b); });
        for (size_t i = 0; i < vec.size() && key(vec[i]) < k_nNoScore; ++i)
            vec[i].m_nRank = std::min(vec[i].m_nRank, int(i));
    };
    Pass([](const SampleIndex &x) { return x.m_nFrontPing; });
    Pass([](const SampleIndex &x) { return x.m_pPOP->default_e2e_ping_ms(); });
    Pass([](const SampleIndex &x) { return x.m_pPOP->default_dc_score(); });
    Pass([](const SampleIndex &x) { return x.m_pPOP->best_dc_score(); });
    Pass([](const SampleIndex &x) { return x.m_pPOP->test_dc_score(); });
    std::stable_sort(vec.begin(), vec.end(), [](const SampleIndex &a, const SampleIndex &b) {
        return a.m_nRank != b.m_nRank ? a.m_nRank < b.m_nRank : a.m_nFrontPing < b.m_nFrontPing;
    });
    return vec;
}

// The fields that say nothing new leave the entry.
void TrimPOP(SamplePOP &p)
{
    AssertMsg(p.default_dc_score() >= p.best_dc_score(), "msgPOP.default_dc_score() >= msgPOP.best_dc_score()");
    if (p.default_dc_score() == k_nNoScore ||
        (p.default_dc_ping_ms() == p.best_dc_ping_ms() && p.default_dc_via_relay_pop_id() == p.best_dc_via_relay_pop_id())) {
        p.clear_default_dc_score();
        p.clear_default_dc_ping_ms();
        p.clear_default_dc_via_relay_pop_id();
    }
    if (p.test_dc_score() == k_nNoScore ||
        (p.test_dc_ping_ms() == p.best_dc_ping_ms() && p.test_dc_via_relay_pop_id() == p.best_dc_via_relay_pop_id())) {
        p.clear_test_dc_score();
        p.clear_test_dc_ping_ms();
        p.clear_test_dc_via_relay_pop_id();
    }
    if (p.best_dc_score() == k_nNoScore) {
        p.clear_best_dc_score();
        p.clear_best_dc_ping_ms();
        p.clear_best_dc_via_relay_pop_id();
    }
    if (p.default_e2e_ping_ms() == k_nNoScore)
        p.clear_default_e2e_ping_ms();
}

} // namespace

void CConnectionTransportQRNBase::SendPingSampleReply(RelayServer &server)
{
    EnsureClusterPingEstimates();
    CMsgKelvoDatagramClientPingSampleReply msg;
    msg.set_connection_id(m_connection.m_unConnectionIDLocal);
    const int nMode = GetRouteTableMode();
    AssertMsg(g_KelvoDatagramNetwork.m_vecPOPs.size() == g_vecSharedClusterDataInConfigOrder.size(),
              "g_KelvoDatagramNetwork.m_vecPOPs.size() == g_vecSharedClusterDataInConfigOrder.size()");
    google::protobuf::RepeatedPtrField<SamplePOP> pops;
    for (size_t i = 0; i < g_KelvoDatagramNetwork.m_vecPOPs.size(); ++i) {
        SamplePOP &p = *pops.Add();
        p.set_pop_id(g_KelvoDatagramNetwork.m_vecPOPs[i].m_id);
        p.set_default_e2e_ping_ms(k_nNoScore);
        p.set_best_dc_score(k_nNoScore);
        p.set_default_dc_score(k_nNoScore);
        p.set_test_dc_score(k_nNoScore);
        if (i >= g_vecSharedClusterDataInConfigOrder.size())
            continue;
        const SharedClusterData &c = *g_vecSharedClusterDataInConfigOrder[i];
        const RouteRecord &r = nMode == 1 ? c.m_bestRoute : c.m_arTopRoutes[0];
        if (r.m_idxViaPOP >= 0 && size_t(r.m_idxViaPOP) < g_KelvoDatagramNetwork.m_vecPOPs.size()) {
            p.set_best_dc_ping_ms(uint32(int32(r.m_nPing)));
            p.set_best_dc_score(uint32(int32(r.m_nScore)));
            p.set_best_dc_via_relay_pop_id(g_KelvoDatagramNetwork.m_vecPOPs[size_t(r.m_idxViaPOP)].m_id);
        }
    }
    if (m_bUsedRelayOverride)
        msg.set_relay_override_active(true);
    AddMeasuredClusters(pops, nMode, m_bUsedRelayOverride);
    FillPingSampleReplyRoutes(pops);

    // The connection's own POPs: the asking router's and the primary session's.
    std::vector<KelvoNetworkingPOPID> vecOwn;
    vecOwn.push_back(server.m_pCluster ? server.m_pCluster->POPID() : 0);
    if (ClientRelaySession *pPrimary = PrimarySession(); pPrimary && pPrimary->m_pServer && pPrimary->m_pServer->m_pCluster)
        vecOwn.push_back(pPrimary->m_pServer->m_pCluster->POPID());

    std::string strPOPs;
    for (const SampleIndex &x : RankPOPs(pops, vecOwn)) {
        if (x.m_nRank > k_nMaxPingSampleRank)
            break;
        TrimPOP(*x.m_pPOP);
        *msg.add_pops() = *x.m_pPOP;
        if (msg.ByteSizeLong() > k_cbMaxPingSampleReply) {
            msg.mutable_pops()->RemoveLast();
            break;
        }
        char szCode[k_cchMaxPOPCodeText];
        GetKelvoNetworkingLocationPOPStringFromID(x.m_pPOP->pop_id(), szCode);
        if (!strPOPs.empty())
            strPOPs += ' ';
        strPOPs += szCode;
    }
    SpewVerbose("[%s] Submitted client ping sample to %s.  {%s}\n", m_connection.GetDescription(), server.Name(),
                strPOPs.c_str());
    server.SendControlMessage(k_nRelayMsgID_ClientPingSampleReply, msg, nullptr);
}

} // namespace KelvoNetworkingSocketsLib
