// Client-to-router relay data beside the direct-UDP send of the same chunks. Alice's P2P
// connection to bob (keys from the handshake through the signal pump) is Connected on its relay
// transport with a primary session on one router; 30,000 unreliable messages of 1172 bytes are
// queued and each iteration sends one data packet (one message, a sealed chunk of 1239 bytes, the
// most a packet of the connection holds): through the relay P2P transport's SendDataPacket
// (header, the relay statistics when any are due, TimeSincePrev, the chunk, the router's socket)
// with nothing due, the same with an ack owed to the router each time (statistics inline in every
// packet), or through a direct-UDP transport made the connection's transport for its run (its
// header and the chunk, a socket of the same kind). Both sockets send to loopback sinks that
// nobody reads; items_per_second is packets.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"
#include "knl_p2p_pair.h"
#include "tools/common/knl_pkifile.h"

using namespace knltest;
using namespace KelvoNetworkingSocketsLib;

namespace {

constexpr int k_nPackets = 30000;
constexpr int k_cbMessage = 1172;

[[noreturn]] void Fail(const std::string &strWhat)
{
    std::fprintf(stderr, "bench_knl_relaysend: %s\n", strWhat.c_str());
    std::abort();
}

// A loopback UDP socket bound to ip:port that nobody reads during the timing (the kernel drops
// what does not fit), so the senders never see a port-unreachable answer.
struct Sink
{
    int m_fd = -1;
    CIPAndPort m_adr;

    void Open(const std::string &strIP, uint16 usPort)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(usPort);
        inet_pton(AF_INET, strIP.c_str(), &sin.sin_addr);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<const sockaddr *>(&sin), sizeof(sin)) != 0)
            Fail("cannot bind a sink on " + strIP);
        CIPAddress ip;
        ip.BSetFromString(strIP.c_str());
        m_adr = CIPAndPort(ip, usPort);
    }
    void Drain()
    {
        char buf[2048];
        while (recv(m_fd, buf, sizeof(buf), 0) >= 0) {
        }
    }
    // The lead byte of the next datagram (-1: none).
    int NextLead()
    {
        uint8 buf[2048];
        return recv(m_fd, buf, sizeof(buf), 0) > 0 ? buf[0] : -1;
    }
};

// The direct-UDP transport's send on alice's connection through a socket of the library.
class CBenchUDPTransport final : public CConnectionTransportUDPBase
{
public:
    using CConnectionTransportUDPBase::CConnectionTransportUDPBase;
    bool SendPacket(const void *pData, int cbData) override
    {
        const iovec_t chunk{ pData, size_t(cbData) };
        return SendPacketGather(1, &chunk, cbData);
    }
    bool SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal) override
    {
        m_connection.m_statsEndToEnd.CountSentPacket(cbSendTotal);
        return m_pSock->BSendRawPacketGather(nChunks, pChunks);
    }
    bool BCanSendEndToEndData() const override { return true; }
    IBoundUDPSocket *m_pSock = nullptr;
};

// Alice's connection as the benchmarks use it: Connected on the relay transport, primary session
// on the router at 127.79.N.1 (N from the pid, so that benchmark processes side by side differ).
struct RelaySendSet
{
    CCryptoTestUtils m_utils;
    P2PPair m_pair;
    HKelvoNetConnection m_hAlice = k_HKelvoNetConnection_Invalid;
    CKelvoNetworkConnectionP2P *m_pConn = nullptr;
    CConnectionTransportP2PQRN *m_pQRN = nullptr;
    ClientRelaySession *m_pPrimary = nullptr;
    Sink m_sinkRouter, m_sinkUDP;
    CBenchUDPTransport *m_pUDP = nullptr;

    RelaySendSet()
    {
        char szErr[1024] = {};
        const auto manifest = ReadPKIManifest(KNL_PKI_DIR);
        InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(true);
        InternalSetDebugOutputFunction(0, nullptr);
        if (!BTrustTestPKI(manifest, szErr))
            Fail(szErr);
        g_pfnQRNPingDataReadyForRouting = [] { return true; };
        GlobalConfig::P2P_Transport_ICE_Enable.Set(0);
        const std::string strIP = "127.79." + std::to_string(getpid() % 250) + ".1";
        m_sinkRouter.Open(strIP, 27016);
        m_sinkUDP.Open(strIP, 27017);
        {
            KelvoNetworkingGlobalLock lock("bench");
            const std::string strDoc = "{\"revision\":7,\"relay_public_key\":\"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20\","
                                       "\"pops\":{\"paa\":{\"tier\":0,\"relays\":[{\"ipv4\":\"" +
                                       strIP + "\",\"port_range\":[27016,27016]}]}}}";
            if (g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr) != 1)
                Fail(std::string("network document: ") + szErr);
            g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
            NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
            RebuildClusterData();
        }
        for (auto [ppSockets, pszLeaf] : { std::make_pair(&m_pair.m_pAlice, "alice"), std::make_pair(&m_pair.m_pBob, "bob") }) {
            *ppSockets = new CP2PTestSockets(&m_utils);
            if (!(*ppSockets)->BInitLowLevelAndRegister(szErr) || !BSetTestPKILeaf(**ppSockets, manifest, pszLeaf, szErr))
                Fail(szErr);
        }
        m_pair.JoinThroughPump();
        m_hAlice = m_pair.AliceConnects();
        if (!m_pair.BRunUntilFindingRoute(m_hAlice))
            Fail("the pair did not reach FindingRoute");

        KelvoNetworkingGlobalLock lock("bench");
        const int idx = FindOrCreateRelayServer(m_sinkRouter.m_adr, FindClusterByPOPID(CalculateKelvoNetworkingPOPIDFromString("paa")));
        if (idx < 0)
            Fail("no router");
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *p = GetConnectionByHandle(m_hAlice, connLock);
        m_pConn = p ? p->GetP2PConnection() : nullptr;
        m_pQRN = m_pConn ? m_pConn->m_pTransportP2PQRN : nullptr;
        if (!m_pQRN)
            Fail("no relay transport");
        // The session as a router's grant leaves it, the primary with a forward target, and the
        // connection confirmed and Connected on the relay transport (the selection and the
        // route check are not this benchmark's business; nothing thinks during the timing).
        const int64 usecNow = GetLocalTimestampUsec();
        m_pPrimary = m_pQRN->CreateSession(*g_mapRelayServersByAddr[idx], "bench-token");
        m_pPrimary->m_sP2PBestRouteRemoteToken = "peer-token";
        m_pQRN->BSessionHasForwardTarget(m_pPrimary);
        m_pQRN->m_vecActiveSessions = { m_pPrimary };
        m_pQRN->P2PTransportEndToEndConnectivityConfirmed(usecNow);
        m_pConn->SelectTransport(m_pQRN, usecNow);
        if (m_pConn->GetState() == k_EKelvoNetworkingConnectionState_FindingRoute)
            m_pConn->ConnectionState_Connected(usecNow);
        if (m_pConn->GetState() != k_EKelvoNetworkingConnectionState_Connected || m_pConn->m_pTransport != m_pQRN)
            Fail("alice is not Connected on the relay transport");
        m_pConn->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);

        m_pUDP = new CBenchUDPTransport(*m_pConn);
        m_pUDP->m_pSock = OpenUDPSocketBoundToHost(m_sinkUDP.m_adr, [](const RecvPktInfo_t &, void *) {}, nullptr, szErr);
        if (!m_pUDP->m_pSock)
            Fail(szErr);
    }
    static RelaySendSet &Get()
    {
        static RelaySendSet *s = new RelaySendSet; // lives until the process ends
        return *s;
    }
    // The links look as they do between statistics: heard from the router and the peer just now,
    // pings fresh, both reports just acknowledged, nothing owed.
    void NothingDue(int64 usecNow)
    {
        auto fresh = [usecNow](auto &link) {
            link.SetActivityLevel(ELinkActivityLevel::Active, usecNow);
            link.m_usecTimeLastRecv = usecNow;
            link.m_ping.m_usecTimeLastSentPingRequest = usecNow;
            link.m_pktNumInFlight = 0;
            link.m_usecInFlightReplyTimeout = 0;
            link.m_usecLastInstantaneousReport = usecNow;
            link.m_usecLastLifetimeReport = usecNow;
        };
        fresh(m_pPrimary->m_stats);
        fresh(m_pConn->m_statsEndToEnd);
        m_pPrimary->m_acks.m_nPendedAcks = 0;
        m_pPrimary->m_bP2PCurrentForwardTargetAcked = true;
        m_pQRN->m_nPeerAckedRoutesRevision = m_pQRN->m_msgCurrentRoutes.revision();
        m_pQRN->m_bNeedToAckPeerRoutes = false;
    }
    // n messages queued on the connection.
    void QueueMessages(int n, int64 usecNow)
    {
        for (int i = 0; i < n; ++i) {
            CKelvoNetworkingMessage *pMsg = CKelvoNetworkingMessage::New(uint32(k_cbMessage));
            std::memset(pMsg->m_pPayload, 'r', k_cbMessage);
            pMsg->m_nFlags = k_nKelvoNetworkingSend_NoNagle;
            pMsg->m_idxLane = 0;
            const int64 n = m_pConn->SNP_SendMessage(pMsg, usecNow, nullptr);
            if (n <= 0) {
                pMsg->Release();
                Fail("a message was not queued: " + std::to_string(n) + " after " + std::to_string(i));
            }
        }
    }
};

// Relay (bWithStats false: nothing due; true: an ack owed each packet) or direct UDP.
void RunSend(benchmark::State &state, bool bRelay, bool bWithStats)
{
    RelaySendSet &set = RelaySendSet::Get();
    KelvoNetworkingGlobalLock lock("bench");
    ConnectionScopeLock connLock(set.m_pConn->GetLock());
    int64 usecNow = GetLocalTimestampUsec();
    CConnectionTransport *pTransport = bRelay ? static_cast<CConnectionTransport *>(set.m_pQRN) : set.m_pUDP;
    // Data goes only on the connection's current transport.
    set.m_pConn->m_pTransport = pTransport;
    set.NothingDue(usecNow);
    set.QueueMessages(int(state.max_iterations), usecNow);
    set.m_sinkRouter.Drain();
    set.m_sinkUDP.Drain();
    auto &acks = set.m_pPrimary->m_acks;
    int nSent = 0;
    uint16 nAck = 0;
    for (auto _ : state) {
        usecNow += 10;
        set.m_pConn->m_senderState.m_flTokenBucket = 1e6f;
        if (bWithStats) {
            acks.m_arPendedAcks[0].Set(++nAck, usecNow - 100);
            acks.m_nPendedAcks = 1;
        }
        nSent += pTransport->SendDataPacket(usecNow);
    }
    state.SetItemsProcessed(state.iterations());
    if (nSent != state.iterations() || set.m_pConn->m_senderState.PendingBytesTotal() != 0)
        state.SkipWithError("not every message went out, one packet per iteration");
    // What the last packet carried: drained sink, one more packet, its lead byte.
    Sink &sink = bRelay ? set.m_sinkRouter : set.m_sinkUDP;
    sink.Drain();
    set.QueueMessages(1, usecNow);
    set.m_pConn->m_senderState.m_flTokenBucket = 1e6f;
    if (bWithStats) {
        acks.m_arPendedAcks[0].Set(++nAck, usecNow);
        acks.m_nPendedAcks = 1;
    }
    pTransport->SendDataPacket(usecNow += 10);
    set.m_pConn->m_pTransport = set.m_pQRN;
    const int nLead = sink.NextLead();
    state.counters["lead"] = nLead;
    if (bRelay && (nLead & 0xF0) != 0xA0)
        state.SkipWithError("not a client data packet");
    if (bRelay && bool(nLead & 0x01) != bWithStats)
        state.SkipWithError(bWithStats ? "the statistics were not inline" : "statistics went inline with nothing due");
}

} // namespace

static void BM_RelaySendDataPacketNothingDue(benchmark::State &state) { RunSend(state, true, false); }
BENCHMARK(BM_RelaySendDataPacketNothingDue)->Iterations(k_nPackets);

static void BM_RelaySendDataPacketInlineStats(benchmark::State &state) { RunSend(state, true, true); }
BENCHMARK(BM_RelaySendDataPacketInlineStats)->Iterations(k_nPackets);

// Anchor: the direct-UDP transport's SendDataPacket of the same chunks on the same connection.
static void BM_AnchorUDPSendDataPacket(benchmark::State &state) { RunSend(state, false, false); }
BENCHMARK(BM_AnchorUDPSendDataPacket)->Iterations(k_nPackets);
