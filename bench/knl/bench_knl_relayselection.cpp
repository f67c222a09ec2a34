// Relay session selection of one connection over 100 routers (10 POPs of 10 routers, one
// session on each, every cluster measured) beside a plain std::sort of 100 RelayMetrics by the
// same key in the same run: the selection runs on every session think, so its cost over the
// bare sort is what scoring every router adds. On the same set of sessions: the relay statistics a
// data packet builds when nothing is due.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "knl_bare_qrn_transport.h"
#include "knl_testconnection.h"

using namespace knltest;
using namespace KelvoNetworkingSocketsLib;

namespace {

constexpr int k_nPOPs = 10;
constexpr int k_nRoutersPerPOP = 10;
constexpr int k_nRouters = k_nPOPs * k_nRoutersPerPOP;

std::string POPCode(int i) { return std::string("p") + char('a' + i / 26) + char('a' + i % 26); }

struct RelaySet
{
    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
    HKelvoNetConnection m_hConn = k_HKelvoNetConnection_Invalid;
    CBareQRNTransport *m_pTransport = nullptr;

    RelaySet()
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        m_pSockets = new CTestSockets(&m_utils);
        char errMsg[1024] = {};
        if (!m_pSockets->BInitLowLevelAndRegister(errMsg))
            std::abort();
        m_hConn = CreateTestConnection(m_pSockets, false);
        WithConnection(m_hConn, [](CTestConnection &c) { c.PeerAccepted(GetLocalTimestampUsec()); });
        KelvoNetworkingGlobalLock lock("bench");
        std::string strDoc = "{\"revision\":7,\"relay_public_key\":\"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20\",\"pops\":{";
        for (int i = 0; i < k_nPOPs; ++i)
            strDoc += (i ? "," : "") + std::string("\"") + POPCode(i) + "\":{\"tier\":0,\"relays\":[{\"ipv4\":\"127.78." +
                      std::to_string(i) + ".1\",\"port_range\":[27016," + std::to_string(27015 + k_nRoutersPerPOP) + "]}]}";
        strDoc += "}}";
        char szErr[k_cchNetworkConfigError] = {};
        if (g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr) != 1)
            std::abort();
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
        s_nQRNNetworkRefCount = 1;
        {
            NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
            RebuildClusterData();
        }
        const int64 usecNow = GetLocalTimestampUsec();
        WithConnection(m_hConn, [&](CTestConnection &c) { m_pTransport = new CBareQRNTransport(c); });
        std::mt19937 rng(7);
        for (int i = 0; i < k_nPOPs; ++i) {
            SharedClusterData *pCluster = FindClusterByPOPID(CalculateKelvoNetworkingPOPIDFromString(POPCode(i).c_str()));
            pCluster->m_nAvail = 1;
            for (int k = 0; k < 3; ++k)
                pCluster->m_ping.ReceivedPing(int(20 + rng() % 200), usecNow - 300000 + k * 110000);
            for (int j = 0; j < k_nRoutersPerPOP; ++j) {
                CIPAddress ip;
                ip.BSetFromString(("127.78." + std::to_string(i) + ".1").c_str());
                int idx = FindOrCreateRelayServer(CIPAndPort(ip, uint16(27016 + j)), pCluster);
                if (idx < 0)
                    std::abort();
                RelayServer *pServer = g_mapRelayServersByAddr[idx];
                pServer->m_usecTimeLastRecv = usecNow;
                m_pTransport->CreateSession(*pServer, "tok");
            }
        }
        m_pTransport->SelectActiveSessions(usecNow);
    }
    ~RelaySet()
    {
        {
            KelvoNetworkingGlobalLock lock("bench");
            WithConnection(m_hConn, [&](CTestConnection &) { m_pTransport->Free(); });
            RemoveAllRelayServers("bench_done");
            ResetRelayPingStateForTest();
            s_nQRNNetworkRefCount = 0;
        }
        m_pSockets->Destroy();
    }
};

} // namespace

static void BM_SelectActiveSessions100Routers(benchmark::State &state)
{
    RelaySet set;
    KelvoNetworkingGlobalLock lock("bench");
    ConnectionScopeLock connLock(set.m_pTransport->m_connection.GetLock());
    const int64 usecNow = GetLocalTimestampUsec();
    for (auto _ : state) {
        set.m_pTransport->SelectActiveSessions(usecNow);
        benchmark::DoNotOptimize(set.m_pTransport->m_vecActiveSessions.data());
    }
    state.SetItemsProcessed(state.iterations() * k_nRouters);
}
BENCHMARK(BM_SelectActiveSessions100Routers);

// The anchor: the sort alone, on 100 metrics by the selection's key.
static void BM_PlainSort100RelayMetrics(benchmark::State &state)
{
    std::mt19937 rng(7);
    std::vector<RelayMetrics> vecOrig(k_nRouters);
    for (RelayMetrics &m : vecOrig) {
        m.m_nScore = int(rng() % 500);
        m.m_nSecondsUntilOffline = int(rng() % 2) ? 0x7FFFFFFF : 60;
    }
    std::vector<RelayMetrics> vec;
    for (auto _ : state) {
        vec = vecOrig;
        std::sort(vec.begin(), vec.end(), BRelayMetricsSortBefore);
        benchmark::DoNotOptimize(vec.data());
    }
    state.SetItemsProcessed(state.iterations() * k_nRouters);
}
BENCHMARK(BM_PlainSort100RelayMetrics);

// The relay statistics every data packet builds on its primary session when nothing is due
// (fresh pings, no acks owed, no statistics due): the per-packet cost of the inline stats.
static void BM_PopulateSessionStatsNothingDue(benchmark::State &state)
{
    RelaySet set;
    KelvoNetworkingGlobalLock lock("bench");
    ConnectionScopeLock connLock(set.m_pTransport->m_connection.GetLock());
    ClientRelaySession *pPrimary = set.m_pTransport->PrimarySession();
    if (!pPrimary)
        std::abort();
    const int64 usecNow = GetLocalTimestampUsec();
    pPrimary->m_stats.SetActivityLevel(ELinkActivityLevel::Active, usecNow);
    pPrimary->m_stats.m_usecTimeLastRecv = usecNow;
    pPrimary->m_stats.m_ping.m_usecTimeLastSentPingRequest = usecNow;
    for (auto _ : state) {
        QRNSendPacketContext ctx(usecNow, "data", pPrimary);
        PopulateSessionStats(*set.m_pTransport, ctx, k_EStatsAckRequest_NothingDue, 0, k_cbRelayDataHeader, 0, 0);
        benchmark::DoNotOptimize(ctx.m_cbTotalSize);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PopulateSessionStatsNothingDue);
