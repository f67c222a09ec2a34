// A peer's routes blob on arbitrary bytes, as RecvPeerRoutes takes it: parsed and clamped, every
// ping, penalty and score the route sums would use stays within 0..9999, and the routes text
// and token descriptions are made without fault. The parsed routes then go through the route
// selection on a small relay network (three POPs measured here with latency tables): every route
// and candidate keeps sums that cannot have wrapped.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/relaynetwork_fuzz.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

const char k_szDoc[] =
    R"({"revision":7,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20","pops":{)"
    R"("abc":{"tier":0,"relays":[{"ipv4":"127.0.0.11","port_range":[27015,27016]}]},)"
    R"("def":{"tier":0,"relays":[{"ipv4":"127.0.0.12","port_range":[27016,27016]}]},)"
    R"("ghi":{"tier":0,"relays":[{"ipv4":"127.0.0.13","port_range":[27016,27016]}]}}})";
// The largest sum a route may reach from values within their limits (pings and penalties of at
// most 9999 from the peer, router latencies of at most 32767, local penalties of at most 6000).
constexpr int k_nMaxPlausibleScore = 200000;

bool g_bSetUp = false;

// abc, def and ghi measured at 20, 30 and 40 ms, each with the latency lists of a router.
void Setup()
{
    if (g_bSetUp)
        return;
    g_bSetUp = true;
    StartFuzzRelayNetwork(k_szDoc, sizeof(k_szDoc) - 1);
    KelvoNetworkingGlobalLock lock("fuzz");
    const int64 usecNow = GetLocalTimestampUsec();
    int nPing = 20;
    for (SharedClusterData *p : g_vecSharedClusterDataInConfigOrder) {
        p->m_nAvail = 1;
        for (int i = 0; i < 3; ++i)
            p->m_ping.ReceivedPing(nPing, usecNow + i * 200000);
        nPing += 10;
        for (SharedClusterData *q : g_vecSharedClusterDataInConfigOrder) {
            DataCenterRoute r;
            r.m_nPing = p == q ? 1 : 30 + nPing;
            r.m_usecFromRouter = usecNow;
            p->m_mapDataCenters.Insert(q->POPID(), r);
        }
    }
    s_bCachedDataCenterRoutesValid = false;
}

bool BPlausible(int n) { return n >= 0 && n <= k_nMaxPlausibleScore; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    CMsgKelvoDatagramP2PRoutes msg;
    if (!BParsePeerRoutes(std::string(reinterpret_cast<const char *>(pData), cbData), msg))
        return 0;
    for (const auto &c : msg.relay_clusters())
        if (c.ping_ms() > uint32(k_nMaxPeerRouteValue) || c.score_penalty() > uint32(k_nMaxPeerRouteValue))
            abort();
    for (const auto &r : msg.routes())
        if (r.legacy_score() > uint32(k_nMaxPeerRouteValue) || r.interior_score() > uint32(k_nMaxPeerRouteValue))
            abort();
    if (DescribeRoutesMsg(msg).compare(0, 10, "clusters:{") != 0)
        abort();

    Setup();
    KelvoNetworkingGlobalLock lock("fuzz");
    RouteSelector sel;
    sel.ResetClusters();
    sel.ApplyPeerRoutes(msg);
    sel.BuildCandidateLists();
    for (const RouteSelector::Route &r : sel.m_vecRoutes) {
        if (!BPlausible(r.m_nScoreLocal) || (r.m_nScoreRemote != k_nRelayScoreNoRoute && !BPlausible(r.m_nScoreRemote)) ||
            r.CombinedScore() < 0)
            abort();
    }
    for (const auto *pList : { &sel.m_vecCandidatesAnyRoute, &sel.m_vecCandidatesPeerSession })
        for (const RouteMetrics &m : *pList)
            if (m.m_nFrontPingRemote < 0 || m.m_nFrontPingRemote >= k_nMaxPeerRouteValue ||
                m.m_nClusterPenaltyRemote >= k_nMaxPeerRouteValue || m.m_nInteriorPing < 0)
                abort();
    return 0;
}
