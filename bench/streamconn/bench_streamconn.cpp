// Erasure coder against ISA-L, and messages between two stream connections over loopback UDP
// against a plain UDP send/receive loop of the same datagrams.
#include <benchmark/benchmark.h>

#include <isa-l/erasure_code.h>

#include <random>
#include <vector>

#include "streaming/common/streamconnection.h"
#include "streaming/common/streamfec.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

namespace {

constexpr int kBlock = 1440;

struct Shape
{
    Shape(int k_, int m_) : k(k_), m(m_), data(k_ + m_, std::vector<uint8>(kBlock)), ptrs(k_ + m_)
    {
        std::mt19937 r(1);
        for (int i = 0; i < k + m; ++i) {
            for (auto &b : data[i])
                b = (uint8)r();
            ptrs[i] = data[i].data();
        }
    }
    int k, m;
    std::vector<std::vector<uint8>> data;
    std::vector<uint8 *> ptrs;
};

void BM_FECEncode(benchmark::State &state)
{
    Shape s((int)state.range(0), (int)state.range(1));
    CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
    for (auto _ : state) {
        p->Encode(s.ptrs.data(), s.k + s.m, kBlock);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)s.k * kBlock);
    CStreamFEC::Free(p);
}

void BM_IsalEncode(benchmark::State &state)
{
    Shape s((int)state.range(0), (int)state.range(1));
    CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
    std::vector<uint8> matrix(s.k * s.m), tables(32 * s.k * s.m);
    for (int i = 0; i < s.m; ++i)
        for (int j = 0; j < s.k; ++j)
            matrix[i * s.k + j] = p->GetCoefficient(i, j);
    for (auto _ : state) {
        // Table set-up is part of every group's work, as it is for the coder above.
        ec_init_tables(s.k, s.m, matrix.data(), tables.data());
        ec_encode_data(kBlock, s.k, s.m, tables.data(), s.ptrs.data(), s.ptrs.data() + s.k);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)s.k * kBlock);
    CStreamFEC::Free(p);
}

// Decode with the first m data blocks lost.
void BM_FECDecode(benchmark::State &state)
{
    Shape s((int)state.range(0), (int)state.range(1));
    CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
    p->Encode(s.ptrs.data(), s.k + s.m, kBlock);
    std::vector<uint8> missing(s.k + s.m, 0);
    for (int i = 0; i < s.m; ++i)
        missing[i] = 1;
    for (auto _ : state) {
        p->Decode(s.ptrs.data(), missing.data(), s.k + s.m, kBlock);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)s.k * kBlock);
    CStreamFEC::Free(p);
}

void BM_IsalDecode(benchmark::State &state)
{
    Shape s((int)state.range(0), (int)state.range(1));
    const int k = s.k, m = s.m;
    CStreamFEC *p = CStreamFEC::Create(k, m);
    p->Encode(s.ptrs.data(), k + m, kBlock);
    // Full generator: identity over the Cauchy rows.
    std::vector<uint8> gen((k + m) * k, 0);
    for (int i = 0; i < k; ++i)
        gen[i * k + i] = 1;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < k; ++j)
            gen[(k + i) * k + j] = p->GetCoefficient(i, j);
    std::vector<uint8 *> survivors;
    std::vector<uint8> b(k * k), inv(k * k), rows(m * k), tables(32 * k * m);
    std::vector<uint8 *> outs;
    for (auto _ : state) {
        survivors.clear();
        int r = 0;
        for (int i = m; i < k + m; ++i) {
            memcpy(&b[r * k], &gen[i * k], k);
            survivors.push_back(s.ptrs[i]);
            ++r;
        }
        gf_invert_matrix(b.data(), inv.data(), k);
        for (int e = 0; e < m; ++e)
            memcpy(&rows[e * k], &inv[e * k], k);
        ec_init_tables(k, m, rows.data(), tables.data());
        ec_encode_data(kBlock, k, m, tables.data(), survivors.data(), s.ptrs.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)k * kBlock);
    CStreamFEC::Free(p);
}

BENCHMARK(BM_FECEncode)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_IsalEncode)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_FECDecode)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_IsalDecode)->Args({8, 2})->Args({32, 8});

struct Counter : IStreamConnectionHandler
{
    uint64 m_nMessages = 0;
    CStreamConnection *m_pIncoming = nullptr;
    void OnPacket(CStreamConnection *, CStreamPacket *) override { ++m_nMessages; }
    void OnIncomingConnection(CStreamConnection *c) override { m_pIncoming = c; }
};

// Two connections over loopback UDP, the manager pumped by the benchmark loop. The pacer's
// lanes are opened up so that the measurement is of the protocol's own cost. nMTU is the packet
// size limit for the run; nChannels spreads the messages over that many channels.
void RunMessages(benchmark::State &state, bool bReliable, int cbMessage, int32 nMTU = 1024, int nChannels = 1)
{
    SetStreamSocketManagerThreaded(false);
    int32 nMTUBefore = g_nStreamMTU.exchange(nMTU);
    Counter host, client;
    CLoopbackUDPTransport *pHostT = new CLoopbackUDPTransport;
    CStreamConnection *pListener = CreateStreamConnection(pHostT);
    pListener->SetConnectionHandler(&host);
    pListener->SetAcceptingConnections(true);
    CStreamConnection *pClient = CreateStreamConnection(new CLoopbackUDPTransport);
    pClient->SetConnectionHandler(&client);
    pClient->Connect(LoopbackAddress(pHostT->GetBoundPort()));
    pHostT->Release();
    while (!host.m_pIncoming || !pClient->BIsConnected())
        RunStreamSocketManagerFrame();
    pClient->GetSocket()->GetPacer()->SetRate(0, 0);
    pClient->GetSocket()->GetPacer()->SetRate(1, 0);
    std::vector<uint8> payload(cbMessage, 0x42);
    const int kBatch = bReliable ? (cbMessage > 2000 ? 16 : 256) : 64;
    uint64 nRefused = 0;
    int nNextChannel = 0;
    for (auto _ : state) {
        uint64 nTarget = host.m_nMessages + kBatch;
        for (int i = 0; i < kBatch; ++i) {
            CStreamPacket *p = new CStreamPacket;
            p->EnsureCapacity(13 + cbMessage);
            memcpy(p->GetPayload(), payload.data(), cbMessage);
            p->SetDataSize(13 + cbMessage);
            int nChannel = 3 + nNextChannel;
            nNextChannel = nNextChannel + 1 < nChannels ? nNextChannel + 1 : 0;
            // A full window refuses the message (unreliable packets stay there for nack resends
            // until they expire); the sender passes the manager and tries again, as an
            // application does, instead of counting it as lost and waiting for it.
            while ((bReliable ? pClient->SendReliable(p, nChannel) : pClient->SendUnreliable(p, nChannel)) ==
                   k_EStreamSendResultWouldBlock) {
                ++nRefused;
                RunStreamSocketManagerFrame();
            }
            p->Release();
        }
        // Unreliable datagrams may be dropped by the kernel under load; stop waiting after a while.
        for (int nIdle = 0; host.m_nMessages < nTarget && nIdle < (bReliable ? 1000000 : 3);) {
            uint64 nBefore = host.m_nMessages;
            RunStreamSocketManagerFrame();
            nIdle = host.m_nMessages == nBefore ? nIdle + 1 : 0;
        }
    }
    state.SetItemsProcessed((int64_t)host.m_nMessages);
    state.counters["delivered"] = (double)host.m_nMessages;
    state.counters["refused"] = (double)nRefused;
    pClient->Destroy();
    pListener->Destroy();
    host.m_pIncoming->Destroy();
    for (int i = 0; i < 50 && RunStreamSocketManagerFrame(); ++i) {
    }
    g_nStreamMTU = nMTUBefore;
}

void BM_ReliableMessages(benchmark::State &state) { RunMessages(state, true, (int)state.range(0)); }
// A 1200-byte datagram on the wire: 13-byte header, payload, CRC trailer, one packet at a
// 1200-byte limit.
void BM_UnreliableDatagrams(benchmark::State &state)
{
    RunMessages(state, false, (int)state.range(0), (int32)state.range(0) + 17, (int)state.range(1));
}

// The same payloads as plain datagrams of the same wire size between two UDP sockets, cut at
// the packet limit in the second argument (64 KiB as 66 datagrams at 1024).
void BM_PlainUDP(benchmark::State &state)
{
    int cbMessage = (int)state.range(0);
    int cbFragment = (int)state.range(1) - 17;
    CLoopbackUDPTransport *a = new CLoopbackUDPTransport, *b = new CLoopbackUDPTransport;
    CStreamPacket *p = new CStreamPacket;
    p->SetAddress(LoopbackAddress(b->GetBoundPort()));
    int nDatagrams = (cbMessage + cbFragment - 1) / cbFragment;
    int cbDatagram = (cbMessage < cbFragment ? cbMessage : cbFragment) + 17;
    p->SetDataSize(cbDatagram);
    const int kBatch = cbMessage > 2000 ? 16 : 64;
    uint64 nMessages = 0;
    for (auto _ : state) {
        int nReceived = 0;
        for (int i = 0; i < kBatch; ++i) {
            for (int d = 0; d < nDatagrams; ++d)
                while (a->SendPacket(p) != k_EStreamSendResultOK) {
                }
            CStreamPacket *r = nullptr;
            while (b->ReceivePacket(&r) == k_EStreamReceiveResultOK) {
                r->Release();
                ++nReceived;
            }
        }
        for (int n = 0; nReceived < kBatch * nDatagrams && n < 1000; ++n) {
            b->WaitForPackets(1);
            CStreamPacket *r = nullptr;
            while (b->ReceivePacket(&r) == k_EStreamReceiveResultOK) {
                r->Release();
                ++nReceived;
            }
        }
        nMessages += nReceived / nDatagrams;
    }
    state.SetItemsProcessed((int64_t)nMessages);
    p->Release();
    a->Release();
    b->Release();
}

BENCHMARK(BM_ReliableMessages)->Arg(1024)->Arg(65536)->UseRealTime();
// One channel meets its window's limit: 0x4000 unreliable packets kept for 0.2 s, about 82k
// packets/s; eight channels show the per-packet cost below that limit.
BENCHMARK(BM_UnreliableDatagrams)->Args({1200 - 17, 1})->Args({1200 - 17, 8})->UseRealTime();
BENCHMARK(BM_PlainUDP)->Args({1024, 1024})->Args({65536, 1024})->Args({1200 - 17, 1200})->UseRealTime();

} // namespace
