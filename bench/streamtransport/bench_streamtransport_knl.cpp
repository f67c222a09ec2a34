// 1200-byte stream packets through the transport over the networking library: SendPacket on
// one transport, WaitForPackets and ReceivePacket on the other, in bursts of 32, over the
// library's direct UDP connection on loopback (compare BM_UDPTransportDatagrams of
// bench_streamtransport, the direct-UDP transport with the same bursts) and over its in-process
// pipe connection (the transport and the message path without the socket).
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "streaming/client/transport/streamtransport_knl.h"

namespace
{

// A library transport on one end of a pipe pair.
class CPipeTransport : public CStreamTransportUDP_KNL
{
public:
    explicit CPipeTransport(const CIPAndPort *pAddrRemote = nullptr) : CStreamTransportUDP_KNL(pAddrRemote) {}
    void Attach(HKelvoNetConnection h) { AttachConnection(h); }
    IKelvoNetworkingSockets *Sockets() const { return m_pSockets; }
};

// The listening end of the UDP benchmark: it takes the connection the library offers it.
CPipeTransport *g_pListener = nullptr;
void OnStatusChanged(KelvoNetConnectionStatusChangedCallback_t *pInfo)
{
    if (g_pListener && pInfo->m_info.m_hListenSocket != k_HKelvoListenSocket_Invalid &&
        pInfo->m_info.m_eState == k_EKelvoNetworkingConnectionState_Connecting &&
        g_pListener->Sockets()->AcceptConnection(pInfo->m_hConn) == k_EResultOK)
        g_pListener->Attach(pInfo->m_hConn);
}

uint16 FreeUDPPort()
{
    const int h = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cub = sizeof(sin);
    const bool bOK = bind(h, (sockaddr *)&sin, sizeof(sin)) == 0 && getsockname(h, (sockaddr *)&sin, &cub) == 0;
    close(h);
    return bOK ? ntohs(sin.sin_port) : 0;
}

// Bursts of 32 packets of 1200 bytes from pA to pB; each burst received whole (or given up
// after 100 empty waits of msWait). The count of packets received.
int64 RunBursts(benchmark::State &state, CPipeTransport *pA, CPipeTransport *pB, int msWait)
{
    CStreamPacket *pTx = new CStreamPacket;
    pTx->SetDataSize(1200);
    memset(pTx->GetData(), 0x11, 1200);
    int64 nDatagrams = 0;
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i)
            pA->SendPacket(pTx);
        for (int nGot = 0, nEmptyWaits = 0; nGot < 32 && nEmptyWaits < 100;) {
            CStreamPacket *pRx = nullptr;
            if (pB->ReceivePacket(&pRx) != k_EStreamReceiveResultOK) {
                if (!pB->WaitForPackets(msWait))
                    ++nEmptyWaits;
                continue;
            }
            pRx->Release();
            ++nGot;
            ++nDatagrams;
        }
    }
    pTx->Release();
    return nDatagrams;
}

// The client transport to the host's address and, in the same process, a listening transport
// that accepts it: one library connection over real UDP on 127.0.0.1. The argument is the
// receiver's wait in milliseconds (the sockets thread passes 2 or 0).
void BM_KNLTransportUDPDatagrams(benchmark::State &state)
{
    SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:9");
    SetWebAPIHost(k_EWebAPIHostChina, "127.0.0.1:9");
    const uint16 nPort = FreeUDPPort();
    CIPAddress ip;
    ip.SetIPv4(0x7F000001);
    const CIPAndPort adr(ip, nPort);
    auto *pB = new CPipeTransport, *pA = new CPipeTransport(&adr);
    if (!pB->BInit() || !pA->BInit() || !pB->BBindToPort(nPort)) {
        state.SkipWithError("BInit or the listen socket failed");
        return;
    }
    g_pListener = pB;
    void *pfn = reinterpret_cast<void *>(&OnStatusChanged);
    KelvoNetworkingSocketsLib::GetKelvoNetworkingUtils()->SetConfigValue(
        k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Global, 0,
        k_EKelvoNetworkingConfigType_Ptr, &pfn);
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pA->UpdateConnection() != k_EStreamTransportStateConnected ||
           pB->UpdateConnection() != k_EStreamTransportStateConnected) {
        if (std::chrono::steady_clock::now() > tEnd) {
            state.SkipWithError("the library connection did not come up");
            break;
        }
        pB->WaitForPackets(1);
        pB->Sockets()->RunCallbacks();
    }
    const int64 nDatagrams = RunBursts(state, pA, pB, int(state.range(0)));
    state.counters["datagrams/s"] = benchmark::Counter((double)nDatagrams, benchmark::Counter::kIsRate);
    // The sender's ceiling: the send rate the transport sets on its connection divided by the bytes
    // one stream packet takes on the wire (the sender's own rolling figures). The transport cannot
    // pass it. The rolling figures are made by the sockets thread's think, which the row without
    // waits (argument 0) starves, so only the row with waits reports them.
    KelvoNetConnectionRealTimeStatus_t status{};
    if (pA->Sockets()->GetConnectionRealTimeStatus(pA->GetConnection(), &status, 0, nullptr) == k_EResultOK &&
        status.m_flOutPacketsPerSec > 0.0f) {
        const double cbPerDatagram = double(status.m_flOutBytesPerSec) / double(status.m_flOutPacketsPerSec);
        state.counters["rate ceiling datagrams/s"] = double(status.m_nSendRateBytesPerSecond) / cbPerDatagram;
        state.counters["wire bytes/datagram"] = cbPerDatagram;
    }
    g_pListener = nullptr;
    pA->Release();
    pB->Release();
    KelvoNetworkingSocketsLib::KelvoDatagramClient_Kill();
}
BENCHMARK(BM_KNLTransportUDPDatagrams)->Arg(0)->Arg(1)->UseRealTime();

void BM_KNLTransportPipeDatagrams(benchmark::State &state)
{
    // The configuration fetch BInit starts goes only to loopback's discard port (refused), for
    // either realm's host.
    SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:9");
    SetWebAPIHost(k_EWebAPIHostChina, "127.0.0.1:9");
    auto *pA = new CPipeTransport, *pB = new CPipeTransport;
    if (!pA->BInit() || !pB->BInit()) {
        state.SkipWithError("BInit failed");
        return;
    }
    HKelvoNetConnection h1 = 0, h2 = 0;
    pA->Sockets()->CreateSocketPair(&h1, &h2, false, nullptr, nullptr);
    pA->Attach(h1);
    pB->Attach(h2);
    pA->UpdateConnection();
    pB->UpdateConnection();
    // The sockets thread's short waits: a pipe's messages wake no network wait, so a long one
    // would only measure its time-out.
    const int64 nDatagrams = RunBursts(state, pA, pB, 0);
    state.SetItemsProcessed(nDatagrams);
    state.counters["datagrams/s"] = benchmark::Counter((double)nDatagrams, benchmark::Counter::kIsRate);
    pA->Release();
    pB->Release();
}
BENCHMARK(BM_KNLTransportPipeDatagrams)->UseRealTime();

} // namespace
