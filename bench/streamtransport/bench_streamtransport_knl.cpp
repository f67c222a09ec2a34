// 1200-byte stream packets through the transport over the networking library: SendPacket on
// one transport, WaitForPackets and ReceivePacket on the other, in bursts of 32, over the
// library's in-process pipe connection (the direct UDP connection of the library is not built
// yet, so this measures the transport and the library's message path without the socket).
#include <benchmark/benchmark.h>

#include <cstring>

#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_client.h"
#include "streaming/client/transport/streamtransport_knl.h"

namespace
{

// A library transport on one end of a pipe pair.
class CPipeTransport : public CStreamTransportUDP_KNL
{
public:
    CPipeTransport() : CStreamTransportUDP_KNL(nullptr) {}
    void Attach(HKelvoNetConnection h) { AttachConnection(h); }
    IKelvoNetworkingSockets *Sockets() const { return m_pSockets; }
};

void BM_KNLTransportPipeDatagrams(benchmark::State &state)
{
    // The configuration fetch BInit starts goes only to loopback's discard port (refused).
    SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:9");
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
    CStreamPacket *pTx = new CStreamPacket;
    pTx->SetDataSize(1200);
    memset(pTx->GetData(), 0x11, 1200);
    int64 nDatagrams = 0;
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i)
            pA->SendPacket(pTx);
        // The sockets thread's short waits: a pipe's messages wake no network wait, so a long
        // one would only measure its time-out.
        for (int nGot = 0, nEmptyWaits = 0; nGot < 32 && nEmptyWaits < 1000;) {
            CStreamPacket *pRx = nullptr;
            if (pB->ReceivePacket(&pRx) != k_EStreamReceiveResultOK) {
                if (!pB->WaitForPackets(0))
                    ++nEmptyWaits;
                continue;
            }
            pRx->Release();
            ++nGot;
            ++nDatagrams;
        }
    }
    state.SetItemsProcessed(nDatagrams);
    pTx->Release();
    pA->Release();
    pB->Release();
}
BENCHMARK(BM_KNLTransportPipeDatagrams)->UseRealTime();

} // namespace
