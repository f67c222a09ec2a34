// Erasure coder against ISA-L, and messages between two stream connections over loopback UDP
// against a plain UDP send/receive loop of the same datagrams.
#include <benchmark/benchmark.h>

#include <isa-l/erasure_code.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "streaming/common/streamconnection.h"
#include "streaming/common/streamfec.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

// GCC pairs the replaced operators below with the library's and warns; they are a matched pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Every C++ allocation of the process is counted, so that the message benchmarks can show the
// steady state's allocations per message.
std::atomic<uint64> g_nAllocations{0};

void *operator new(size_t cb)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = malloc(cb ? cb : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }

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

// Every FEC benchmark first checks its output against ISA-L's (or the original data) and fails
// the run on a difference. ISA-L's tables are built once per code, as its users call it.
std::vector<uint8> CauchyRows(CStreamFEC *p)
{
    const int k = p->GetDataBlocks(), m = p->GetRecoveryBlocks();
    std::vector<uint8> matrix((size_t)k * m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < k; ++j)
            matrix[i * k + j] = p->GetCoefficient(i, j);
    return matrix;
}

bool EncodeMatchesIsal(Shape &s, CStreamFEC *p)
{
    std::vector<uint8> matrix = CauchyRows(p), tables(32 * s.k * s.m);
    ec_init_tables(s.k, s.m, matrix.data(), tables.data());
    std::vector<std::vector<uint8>> isal(s.m, std::vector<uint8>(kBlock));
    std::vector<uint8 *> outs(s.m);
    for (int i = 0; i < s.m; ++i)
        outs[i] = isal[i].data();
    ec_encode_data(kBlock, s.k, s.m, tables.data(), s.ptrs.data(), outs.data());
    p->Encode(s.ptrs.data(), s.k + s.m, kBlock);
    for (int i = 0; i < s.m; ++i)
        if (isal[i] != s.data[s.k + i])
            return false;
    return true;
}

void BM_FECEncode(benchmark::State &state)
{
    Shape s((int)state.range(0), (int)state.range(1));
    CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
    if (!EncodeMatchesIsal(s, p))
        state.SkipWithError("recovery blocks differ from ISA-L's");
    for (auto _ : state) {
        p->Encode(s.ptrs.data(), s.k + s.m, kBlock);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)s.k * kBlock);
    CStreamFEC::Free(p);
}

// A coder made for each group, as the unreliable channel does.
void BM_FECEncodeCreatePerGroup(benchmark::State &state)
{
    Shape s((int)state.range(0), (int)state.range(1));
    for (auto _ : state) {
        CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
        p->Encode(s.ptrs.data(), s.k + s.m, kBlock);
        CStreamFEC::Free(p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)s.k * kBlock);
}

void BM_IsalEncode(benchmark::State &state)
{
    Shape s((int)state.range(0), (int)state.range(1));
    CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
    if (!EncodeMatchesIsal(s, p))
        state.SkipWithError("recovery blocks differ from ISA-L's");
    std::vector<uint8> matrix = CauchyRows(p), tables(32 * s.k * s.m);
    ec_init_tables(s.k, s.m, matrix.data(), tables.data());
    for (auto _ : state) {
        ec_encode_data(kBlock, s.k, s.m, tables.data(), s.ptrs.data(), s.ptrs.data() + s.k);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)s.k * kBlock);
    CStreamFEC::Free(p);
}

// Decode with the first m data blocks lost, rebuilt from the other data blocks and all m
// recovery blocks.
struct DecodeCase
{
    explicit DecodeCase(int k, int m) : s(k, m), missing(k + m, 0)
    {
        p = CStreamFEC::Create(k, m);
        p->Encode(s.ptrs.data(), k + m, kBlock);
        original = s.data;
        for (int i = 0; i < m; ++i)
            missing[i] = 1;
        for (int i = 0; i < k + m; ++i)
            if (!missing[i] && sources.size() < (size_t)k)
                sources.push_back(s.ptrs[i]);
        for (int i = 0; i < m; ++i)
            outs.push_back(s.ptrs[i]);
    }
    ~DecodeCase() { CStreamFEC::Free(p); }
    bool Rebuilt()
    {
        bool bSame = s.data == original;
        for (int i = 0; i < s.m; ++i)
            std::fill(s.data[i].begin(), s.data[i].end(), 0xCD);
        return bSame;
    }
    // ISA-L doing the coder's work: the lost-rows system inverted with gf_invert_matrix, the
    // decode rows formed from it, tables built and one ec_encode_data pass.
    void IsalDecode()
    {
        const int k = s.k, m = s.m, r = m, nPresent = k - r;
        for (int q = 0; q < r; ++q)
            for (int c = 0; c < r; ++c)
                a[q * r + c] = p->GetCoefficient(q, c);
        gf_invert_matrix(a, inv, r);
        for (int c = 0; c < r; ++c) {
            for (int j = 0; j < nPresent; ++j) {
                uint8 v = 0;
                for (int q = 0; q < r; ++q)
                    v ^= gf_mul(inv[c * r + q], p->GetCoefficient(q, r + j));
                rows[c * k + j] = v;
            }
            for (int q = 0; q < r; ++q)
                rows[c * k + nPresent + q] = inv[c * r + q];
        }
        ec_init_tables(k, r, rows, tables);
        ec_encode_data(kBlock, k, r, tables, sources.data(), outs.data());
    }
    Shape s;
    CStreamFEC *p;
    std::vector<std::vector<uint8>> original;
    std::vector<uint8> missing;
    std::vector<uint8 *> sources, outs;
    uint8 a[255 * 255], inv[255 * 255], rows[255 * 255], tables[32 * 255 * 255];
};

void BM_FECDecode(benchmark::State &state)
{
    auto c = std::make_unique<DecodeCase>((int)state.range(0), (int)state.range(1));
    c->p->Decode(c->s.ptrs.data(), c->missing.data(), c->s.k + c->s.m, kBlock);
    if (!c->Rebuilt())
        state.SkipWithError("decode did not rebuild the data");
    for (auto _ : state) {
        c->p->Decode(c->s.ptrs.data(), c->missing.data(), c->s.k + c->s.m, kBlock);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)c->s.k * kBlock);
}

void BM_IsalDecode(benchmark::State &state)
{
    auto c = std::make_unique<DecodeCase>((int)state.range(0), (int)state.range(1));
    c->IsalDecode();
    if (!c->Rebuilt())
        state.SkipWithError("ISA-L decode did not rebuild the data");
    for (auto _ : state) {
        c->IsalDecode();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)c->s.k * kBlock);
}

// ISA-L with the decode tables of this loss pattern cached: the dot-product pass alone.
void BM_IsalDecodeCachedTables(benchmark::State &state)
{
    auto c = std::make_unique<DecodeCase>((int)state.range(0), (int)state.range(1));
    c->IsalDecode();
    if (!c->Rebuilt())
        state.SkipWithError("ISA-L decode did not rebuild the data");
    for (auto _ : state) {
        ec_encode_data(kBlock, c->s.k, c->s.m, c->tables, c->sources.data(), c->outs.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)c->s.k * kBlock);
}

BENCHMARK(BM_FECEncode)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_FECEncodeCreatePerGroup)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_IsalEncode)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_FECDecode)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_IsalDecode)->Args({8, 2})->Args({32, 8});
BENCHMARK(BM_IsalDecodeCachedTables)->Args({8, 2})->Args({32, 8});

// Both sides of every message row warm up by this one rule: their own batches, back to back, for
// the same time (past two hold times of the unreliable windows) before anything is timed. So
// neither side is timed cold and neither gets a warm-up the other does not. On a loaded machine a
// connection may still be growing its windows after it, which the allocations per message show.
constexpr auto kWarmUpTime = std::chrono::milliseconds(500);

template <class Batch>
void WarmUp(Batch &fnBatch)
{
    for (auto tStart = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - tStart < kWarmUpTime;)
        fnBatch();
}

struct Counter : IStreamConnectionHandler
{
    uint64 m_nMessages = 0;
    CStreamConnection *m_pIncoming = nullptr;
    void OnPacket(CStreamConnection *, CStreamPacket *) override { ++m_nMessages; }
    void OnIncomingConnection(CStreamConnection *c) override { m_pIncoming = c; }
};

// Two connections over loopback UDP, the manager pumped by the benchmark loop. The pacer's
// lanes are opened up so that the measurement is of the protocol's own cost. nMTU is the packet
// size limit for the run; nChannels spreads the messages over that many channels. With
// bReceiveEachMessage the loop runs one manager pass after each message sent, as the plain UDP
// loop receives after each message; otherwise a batch goes out whole before the receiving end
// runs (1056 datagrams held at once for 16 messages of 64 KB).
void RunMessages(benchmark::State &state, bool bReliable, int cbMessage, int32 nMTU = 1024, int nChannels = 1,
                 bool bReceiveEachMessage = false)
{
    SetStreamSocketManagerThreaded(false);
    int32 nMTUBefore = g_nStreamMTU.exchange(nMTU);
    Counter host, client;
    // Each end takes datagrams from the other only (see BConnectTo): a stray sender to a reused
    // ephemeral port is no part of the measurement.
    CLoopbackUDPTransport *pHostT = new CLoopbackUDPTransport, *pClientT = new CLoopbackUDPTransport;
    if (!pHostT->BConnectTo(pClientT->GetBoundPort()) || !pClientT->BConnectTo(pHostT->GetBoundPort()))
        state.SkipWithError("loopback sockets cannot be paired");
    CStreamConnection *pListener = CreateStreamConnection(pHostT);
    pListener->SetConnectionHandler(&host);
    pListener->SetAcceptingConnections(true);
    CStreamConnection *pClient = CreateStreamConnection(pClientT);
    pClient->SetConnectionHandler(&client);
    pClient->Connect(LoopbackAddress(pHostT->GetBoundPort()));
    pHostT->Release();
    pClientT->Release();
    while (!host.m_pIncoming || !pClient->BIsConnected())
        RunStreamSocketManagerFrame();
    pClient->GetSocket()->GetPacer()->SetRate(0, 0);
    pClient->GetSocket()->GetPacer()->SetRate(1, 0);
    std::vector<uint8> payload(cbMessage, 0x42);
    const int kBatch = bReliable ? (cbMessage > 2000 ? 16 : 256) : 64;
    uint64 nRefused = 0;
    int nNextChannel = 0;
    auto fnBatch = [&] {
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
            if (bReceiveEachMessage)
                RunStreamSocketManagerFrame();
        }
        // Unreliable datagrams may be dropped by the kernel under load; stop waiting after a while.
        for (int nIdle = 0; host.m_nMessages < nTarget && nIdle < (bReliable ? 1000000 : 3);) {
            uint64 nBefore = host.m_nMessages;
            RunStreamSocketManagerFrame();
            nIdle = host.m_nMessages == nBefore ? nIdle + 1 : 0;
        }
    };
    // The steady state first (unreliable packets stay in their window for resends for a fifth of a
    // second, so the packets alive and the free list settle only after that), for exactly as long
    // as the plain UDP loop warms up.
    WarmUp(fnBatch);
    uint64 nDeliveredBefore = host.m_nMessages, nAllocationsBefore = g_nAllocations.load();
    for (auto _ : state)
        fnBatch();
    const uint64 nDelivered = host.m_nMessages - nDeliveredBefore;
    state.counters["allocs_per_msg"] = nDelivered ? (double)(g_nAllocations.load() - nAllocationsBefore) / nDelivered : 0;
    state.SetItemsProcessed((int64_t)nDelivered);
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
// The same with a receive pass after each message, the plain loop's shape (for messages of many
// datagrams; a pass per message of one or two datagrams would cost more than the message).
void BM_ReliableMessagesReceivedEach(benchmark::State &state) { RunMessages(state, true, (int)state.range(0), 1024, 1, true); }
// A 1200-byte datagram on the wire: 13-byte header, payload, CRC trailer, one packet at a
// 1200-byte limit.
void BM_UnreliableDatagrams(benchmark::State &state)
{
    RunMessages(state, false, (int)state.range(0), (int32)state.range(0) + 17, (int)state.range(1));
}

// The same payloads as plain datagrams of the same wire size between two UDP sockets, cut at
// the packet limit in the second argument (64 KiB as 66 datagrams at 1024). bBatched: a message's
// datagrams go in sendmmsg calls and come back in recvmmsg calls, as the stream transport's
// batches move them; otherwise one system call per datagram each way.
void RunPlainUDP(benchmark::State &state, bool bBatched)
{
    int cbMessage = (int)state.range(0);
    int cbFragment = (int)state.range(1) - 17;
    CLoopbackUDPTransport *a = new CLoopbackUDPTransport, *b = new CLoopbackUDPTransport;
    if (!a->BConnectTo(b->GetBoundPort()) || !b->BConnectTo(a->GetBoundPort()))
        state.SkipWithError("loopback sockets cannot be paired");
    CStreamPacket *p = new CStreamPacket;
    p->SetAddress(LoopbackAddress(b->GetBoundPort()));
    int nDatagrams = (cbMessage + cbFragment - 1) / cbFragment;
    int cbDatagram = (cbMessage < cbFragment ? cbMessage : cbFragment) + 17;
    p->EnsureCapacity(cbDatagram);
    p->SetDataSize(cbDatagram);
    // A recycled packet keeps the header bytes of its last use; a CRC flag left there would add
    // the 4 trailer bytes to every datagram of this loop.
    p->WriteHeader(k_EStreamPacketTypeUnreliableMessage, 1, 2, 3);
    const int kBatch = cbMessage > 2000 ? 16 : 64;
    uint64 nMessages = 0;
    std::vector<CStreamPacket *> vecSame(nDatagrams, p);
    CStreamPacket *rgReceived[CStreamSocket::k_nReceiveBatch];
    auto fnReceive = [&] {
        int nReceived = 0;
        if (bBatched) {
            for (int n; (n = b->ReceivePackets(rgReceived, CStreamSocket::k_nReceiveBatch)) > 0;) {
                for (int i = 0; i < n; ++i)
                    rgReceived[i]->Release();
                nReceived += n;
            }
            return nReceived;
        }
        CStreamPacket *r = nullptr;
        while (b->ReceivePacket(&r) == k_EStreamReceiveResultOK) {
            r->Release();
            ++nReceived;
        }
        return nReceived;
    };
    auto fnBatch = [&] {
        int nReceived = 0;
        for (int i = 0; i < kBatch; ++i) {
            if (bBatched) {
                for (int nDone = 0, nSent = 0; nDone < nDatagrams; nDone += nSent)
                    a->SendPackets(vecSame.data() + nDone, nDatagrams - nDone, &nSent);
            } else {
                for (int d = 0; d < nDatagrams; ++d)
                    while (a->SendPacket(p) != k_EStreamSendResultOK) {
                    }
            }
            nReceived += fnReceive();
        }
        for (int n = 0; nReceived < kBatch * nDatagrams && n < 1000; ++n) {
            b->WaitForPackets(1);
            nReceived += fnReceive();
        }
        return nReceived / nDatagrams;
    };
    WarmUp(fnBatch);
    for (auto _ : state)
        nMessages += fnBatch();
    state.SetItemsProcessed((int64_t)nMessages);
    p->Release();
    a->Release();
    b->Release();
}

void BM_PlainUDP(benchmark::State &state) { RunPlainUDP(state, false); }
void BM_PlainUDPBatched(benchmark::State &state) { RunPlainUDP(state, true); }

BENCHMARK(BM_ReliableMessages)->Arg(1024)->Arg(65536)->UseRealTime();
BENCHMARK(BM_ReliableMessagesReceivedEach)->Arg(65536)->UseRealTime();
// The side-by-side set: one message per datagram at a 1200-byte limit, against plain UDP
// datagrams of the same wire size (message + 17).
void BM_ReliableOneDatagram(benchmark::State &state) { RunMessages(state, true, (int)state.range(0), 1200); }
void BM_UnreliableOneDatagram(benchmark::State &state) { RunMessages(state, false, (int)state.range(0), 1200, 8); }
BENCHMARK(BM_ReliableOneDatagram)->Arg(64)->Arg(1024)->Arg(1183)->UseRealTime();
BENCHMARK(BM_UnreliableOneDatagram)->Arg(64)->Arg(1024)->Arg(1183)->UseRealTime();
// One channel and eight: a channel's window keeps sent packets for resends only while it has ids
// to spare, so one channel is not capped at 0x4000 packets per hold time (0.2 s, 82k packets/s).
BENCHMARK(BM_UnreliableDatagrams)->Args({64, 1})->Args({1200 - 17, 1})->Args({1200 - 17, 8})->UseRealTime();
BENCHMARK(BM_PlainUDP)->Args({1024, 1024})->Args({65536, 1024})->Args({1200 - 17, 1200})->UseRealTime();
BENCHMARK(BM_PlainUDP)->Args({64, 1200})->Args({1024, 1200})->UseRealTime();
BENCHMARK(BM_PlainUDPBatched)->Args({65536, 1024})->Args({64, 1200})->Args({1200 - 17, 1200})->UseRealTime();

} // namespace
