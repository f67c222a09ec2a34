// The ICE transports' datagram paths, each beside its anchor:
//   - the module transport's OnData of a 1200-byte data datagram on the try-lock path (global
//     lock free: processed at once on the calling thread) and on the queued path (another
//     thread holds the global lock: 24 datagrams queued, then one drain task processes them;
//     the time per datagram, without the hand-over of the lock between the threads),
//     beside the direct-UDP transport's receive of the same datagram (its socket callback with
//     the global lock held, as the service thread calls it). Both connections are still
//     connecting, so each datagram ends at the same state check of the shared data path: the
//     figures are the entry cost of each path.
//   - the own ICE session's SendPacket of 1200 bytes over a selected host pair on 127.0.0.1
//     beside a bare sendmsg of the same bytes to the same sink socket.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_webrtc.h"
#include "knl_ice_fake_session.h"
#include "knl_testconnection.h"

using namespace knltest;

namespace {

constexpr int k_cbDatagram = 1200;
// Queued while the lock is held: 24 records stay under the queue's 30000-byte warning.
constexpr int k_nQueuedBatch = 24;

// A UDP socket bound to 127.0.0.1 on a port of the kernel's choice; *pAddr gets the address.
// Aborts when it cannot be made (nothing to measure then).
int LoopbackUDPSocket(sockaddr_in *pAddr, int nFlags = 0)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | nFlags, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cb = sizeof(sin);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&sin), &cb) != 0)
        std::abort();
    if (pAddr)
        *pAddr = sin;
    return fd;
}

// P2P connections without a certificate: relay access is granted, and the signals go nowhere.
class CBenchSockets final : public CTestSockets
{
public:
    using CTestSockets::CTestSockets;
    bool BInitRelayNetworkAccess(char *) override { return true; }
    KelvoNetworkingPOPID GetHostedDedicatedServerPOPID() override { return 0; }
};

class CNullSignaling final : public IKelvoNetworkingConnectionSignaling
{
public:
    bool SendSignal(HKelvoNetConnection, const KelvoNetConnectionInfo_t &, const void *, int) override { return true; }
    void Release() override { delete this; }
};

// One sockets object with a P2P connection on the module transport (the in-process session)
// and a direct-UDP connection to a loopback port nobody answers, with a data datagram for each
// that carries its connection id.
struct ReceiveSet
{
    CTestNetworkingUtils m_utils;
    CBenchSockets *m_pSockets = nullptr;
    HKelvoNetConnection m_hP2P = k_HKelvoNetConnection_Invalid, m_hUDP = k_HKelvoNetConnection_Invalid;
    CConnectionTransportP2PICE_WebRTC *m_pICE = nullptr;
    CConnectionTransportUDP *m_pUDP = nullptr;
    std::vector<uint8> m_pktICE, m_pktUDP;
    int m_fdSink = -1;

    ReceiveSet()
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        m_pSockets = new CBenchSockets(&m_utils);
        char errMsg[1024] = {};
        if (!m_pSockets->BInitLowLevelAndRegister(errMsg))
            std::abort();
        InstallFakeICEFactory();
        KelvoNetworkingIdentity peer;
        peer.ParseString("str:bob");
        KelvoNetworkingConfigOption_t opts[2];
        const EKelvoNetworkingConfigValue eOpts[2] = {k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable,
                                                      k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation};
        for (int i = 0; i < 2; ++i) {
            opts[i].m_eValue = eOpts[i];
            opts[i].m_eDataType = k_EKelvoNetworkingConfigType_Int32;
            opts[i].m_val.m_int32 = 2;
        }
        m_hP2P = m_pSockets->ConnectP2PCustomSignaling(new CNullSignaling, &peer, 5, 2, opts);
        // The UDP connection's peer: a bound socket that never answers.
        sockaddr_in sin{};
        m_fdSink = LoopbackUDPSocket(&sin);
        KelvoNetworkingIPAddr addr;
        addr.SetIPv4(0x7f000001, ntohs(sin.sin_port));
        m_hUDP = m_pSockets->ConnectByIPAddress(addr, 0, nullptr);
        KelvoNetworkingGlobalLock lock("bench");
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *pP2P = GetConnectionByHandle(m_hP2P, connLock);
        if (!pP2P || !pP2P->GetP2PConnection())
            std::abort();
        m_pICE = dynamic_cast<CConnectionTransportP2PICE_WebRTC *>(pP2P->GetP2PConnection()->m_pTransportICE);
        m_pktICE = DataPacket(pP2P->m_unConnectionIDLocal);
        connLock.Unlock();
        CKelvoNetworkConnectionBase *pUDP = GetConnectionByHandle(m_hUDP, connLock);
        if (!pUDP || !m_pICE)
            std::abort();
        m_pUDP = dynamic_cast<CConnectionTransportUDP *>(pUDP->m_pTransport);
        m_pktUDP = DataPacket(pUDP->m_unConnectionIDLocal);
        if (!m_pUDP)
            std::abort();
    }
    ~ReceiveSet()
    {
        m_pSockets->Destroy();
        close(m_fdSink);
    }
    // A data datagram (lead byte with the data flag) to that connection id, 1200 bytes.
    static std::vector<uint8> DataPacket(uint32 unTo)
    {
        std::vector<uint8> pkt(k_cbDatagram, 0x5a);
        pkt[0] = k_nUDPDataFlag_Data;
        for (int i = 0; i < 4; ++i)
            pkt[1 + i] = uint8(unTo >> (8 * i));
        pkt[5] = 1;
        pkt[6] = 0;
        return pkt;
    }
};

ReceiveSet &Receivers()
{
    static ReceiveSet *s = new ReceiveSet;
    return *s;
}

} // namespace

// The module's thread delivers a datagram while the global lock is free.
static void BM_ICEOnDataTryLock(benchmark::State &state)
{
    ReceiveSet &set = Receivers();
    IICESessionDelegate *pDelegate = set.m_pICE;
    for (auto _ : state)
        pDelegate->OnData(set.m_pktICE.data(), int(set.m_pktICE.size()));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * k_cbDatagram);
}
BENCHMARK(BM_ICEOnDataTryLock);

// Another thread holds the global lock while 24 datagrams arrive; it lets go, and the locked
// task queue runs the one drain task. The time of one batch, queueing calls and drain (the
// hand-over of the lock between the threads is not timed); items_per_second is per datagram.
static void BM_ICEOnDataQueuedAndDrained(benchmark::State &state)
{
    ReceiveSet &set = Receivers();
    IICESessionDelegate *pDelegate = set.m_pICE;
    std::mutex m;
    std::condition_variable cv;
    int nPhase = 0; // 1: take the lock; 2: holder has it; 3: let go; 0: holder let go
    bool bQuit = false;
    std::thread holder([&] {
        std::unique_lock<std::mutex> lk(m);
        for (;;) {
            cv.wait(lk, [&] { return nPhase == 1 || bQuit; });
            if (bQuit)
                return;
            KelvoNetworkingGlobalLock::Lock("bench holder");
            nPhase = 2;
            cv.notify_all();
            cv.wait(lk, [&] { return nPhase == 3; });
            KelvoNetworkingGlobalLock::Unlock();
            nPhase = 0;
            cv.notify_all();
        }
    });
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        {
            std::unique_lock<std::mutex> lk(m);
            nPhase = 1;
            cv.notify_all();
            cv.wait(lk, [&] { return nPhase == 2; });
        }
        const auto t0 = Clock::now();
        for (int i = 0; i < k_nQueuedBatch; ++i)
            pDelegate->OnData(set.m_pktICE.data(), int(set.m_pktICE.size()));
        const auto t1 = Clock::now();
        {
            std::unique_lock<std::mutex> lk(m);
            nPhase = 3;
            cv.notify_all();
            cv.wait(lk, [&] { return nPhase == 0; });
        }
        const auto t2 = Clock::now();
        {
            KelvoNetworkingGlobalLock lock("bench drain");
            g_taskQueueWithGlobalLock.RunTasks();
        }
        const auto t3 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
    {
        std::lock_guard<std::mutex> lk(m);
        bQuit = true;
        cv.notify_all();
    }
    holder.join();
    if (set.m_pICE->PacketsDropped() != 0)
        state.SkipWithError("the queue dropped datagrams");
    state.SetItemsProcessed(state.iterations() * k_nQueuedBatch);
    state.SetBytesProcessed(state.iterations() * k_nQueuedBatch * k_cbDatagram);
}
BENCHMARK(BM_ICEOnDataQueuedAndDrained)->UseManualTime();

// Anchor: the direct-UDP transport's socket callback for the same datagram, global lock held.
static void BM_AnchorUDPReceive(benchmark::State &state)
{
    ReceiveSet &set = Receivers();
    KelvoNetworkingGlobalLock lock("bench");
    RecvPktInfo_t info{set.m_pktUDP.data(), int(set.m_pktUDP.size()), GetLocalTimestampUsec(), CIPAndPort(), false, 0xFF,
                       nullptr};
    for (auto _ : state)
        CConnectionTransportUDP::PacketReceived(info, set.m_pUDP);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * k_cbDatagram);
}
BENCHMARK(BM_AnchorUDPReceive);

namespace {

// An own ICE session with one interface on 127.0.0.1 and a selected host pair to a sink socket
// on 127.0.0.1 that drops what it gets (its buffer fills; the sends still go through the kernel).
struct SendSet
{
    CKelvoNetworkingICESession m_session;
    int m_fdSink = -1, m_fdBare = -1;
    sockaddr_in m_sinSink{};

    static void Ignore(const RecvPktInfo_t &, void *) {}
    SendSet()
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        char err[1024] = {};
        KelvoNetworkingGlobalLock lock("bench");
        if (!BInitLowLevelSupport(err))
            std::abort();
        m_fdSink = LoopbackUDPSocket(&m_sinSink);
        KelvoNetworkingIPAddr addrBind;
        addrBind.SetIPv4(0x7f000001, 0);
        IRawUDPSocket *pSock = OpenRawUDPSocket(Ignore, nullptr, err, &addrBind, nullptr);
        if (!pSock)
            std::abort();
        CIPAddress ip;
        ip.SetIPv4(0x7f000001);
        ICELocalInterface *pIf = m_session.AddInterface(pSock, CIPAndPort(ip, pSock->m_boundAddr.m_port));
        ICERemoteCandidate remote;
        remote.m_nKind = k_EICECandidateKind_Host;
        remote.m_addr = CIPAndPort(ip, ntohs(m_sinSink.sin_port));
        remote.m_nPriority = 2130706431;
        remote.m_sFoundation = "1";
        auto *pPair = new ICECandidatePair(ICELocalCandidate{pIf, CIPAndPort()}, remote, 0);
        pPair->m_nState = kICECandidatePairState_Succeeded;
        m_session.m_vecPairs.push_back(pPair);
        m_session.SetSelectedCandidatePair(pPair);
        // The anchor's socket, bound the same way.
        m_fdBare = LoopbackUDPSocket(nullptr, SOCK_NONBLOCK);
    }
};

SendSet &Senders()
{
    static SendSet *s = new SendSet;
    return *s;
}

} // namespace

static void BM_OwnICESendPacket(benchmark::State &state)
{
    SendSet &set = Senders();
    std::vector<uint8> pkt(k_cbDatagram, 0x42);
    const iovec_t chunk{pkt.data(), pkt.size()};
    KelvoNetworkingGlobalLock lock("bench");
    for (auto _ : state)
        if (!set.m_session.SendPacket(1, &chunk, k_cbDatagram))
            state.SkipWithError("SendPacket failed");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * k_cbDatagram);
}
BENCHMARK(BM_OwnICESendPacket);

static void BM_AnchorBareSendmsg(benchmark::State &state)
{
    SendSet &set = Senders();
    std::vector<uint8> pkt(k_cbDatagram, 0x42);
    iovec iov{pkt.data(), pkt.size()};
    msghdr msg{};
    msg.msg_name = &set.m_sinSink;
    msg.msg_namelen = sizeof(set.m_sinSink);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(sendmsg(set.m_fdBare, &msg, 0));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * k_cbDatagram);
}
BENCHMARK(BM_AnchorBareSendmsg);

