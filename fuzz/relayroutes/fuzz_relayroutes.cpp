// The relay routes' outside input on arbitrary bytes: datagrams from a router's address handed
// to the router receive callback, with one session on that router for connection id 9 so the
// session paths (data, NoSession, ConnectionClosed, NoConnection, P2PBadRoute) run as well as
// the rejections of unknown ids. Whatever arrives, the router keeps its session and nothing
// but counters and logs change.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/relaynetwork_fuzz.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

const char k_szDoc[] = R"({"revision":7,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",)"
                       R"("pops":{"abc":{"tier":0,"relays":[{"ipv4":"127.0.0.11","port_range":[27015,27016]}]}}})";

// A relay transport with one session; it takes every message through the defaults.
class CFuzzTransport final : public IRelayTransportForPings
{
public:
    ConnectionLock m_lock;
    bool BIsActive() const override { return true; }
    bool BHasRequiredSessions() const override { return true; }
    uint32 LocalConnectionID() const override { return 9; }
    int ClientKind() const override { return k_nRelayClientKind_P2P; }
    ConnectionLock &ConnectionLockForMessages() override { return m_lock; }
    int MigrationTargetServer() const override { return -1; }
    int ActiveSessionRank(const ClientRelaySession *) const override { return 0; }
    bool BSendSessionStatsForPing(ClientRelaySession *, int64, const char *) override { return false; }
    void ThinkSessions(int64) override {}
    void StartMigration(int64) override {}
    void WakeConnection() override {}
    void OnNetworkRevisionChanged() override {}
    void OnDowntimeWarning(RelayServer *) override {}
    void DestroySessionLocked(ClientRelaySession *, const char *) override {}
    void OnRelayServerRemoved(RelayServer *, const char *) override {}
};

CFuzzTransport *g_pTransport = nullptr;
ClientRelaySession *g_pSession = nullptr;
RelayServer *g_pServer = nullptr;

// Goes at exit before the relay network itself (atexit runs in reverse order).
void Teardown()
{
    KelvoNetworkingGlobalLock lock("fuzz");
    g_pServer->m_vecSessions.clear();
    g_vecRelayTransportsForPings.clear();
    delete g_pSession;
    delete g_pTransport;
}

void Setup()
{
    if (g_pServer)
        return;
    g_pServer = StartFuzzRelayNetwork(k_szDoc, sizeof(k_szDoc) - 1);
    KelvoNetworkingGlobalLock lock("fuzz");
    g_pTransport = new CFuzzTransport;
    g_vecRelayTransportsForPings.push_back(g_pTransport);
    g_pSession = new ClientRelaySession;
    g_pSession->m_pTransport = g_pTransport;
    g_pSession->m_pServer = g_pServer;
    g_pSession->m_stats.m_pSession = g_pSession;
    g_pSession->m_stats.Reset();
    g_pServer->m_vecSessions.push_back(g_pSession);
    atexit(Teardown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    Setup();
    KelvoNetworkingGlobalLock lock("fuzz");
    RecvPktInfo_t info{};
    info.m_pPkt = pData;
    info.m_cbPkt = int(std::min<size_t>(cbData, 65536));
    info.m_usecNow = GetLocalTimestampUsec();
    info.m_adrFrom = g_pServer->m_adr;
    OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(g_pServer->m_idx)));
    if (g_pServer->m_vecSessions.size() != 1 || g_pServer->m_vecSessions[0] != g_pSession)
        abort();
    return 0;
}
