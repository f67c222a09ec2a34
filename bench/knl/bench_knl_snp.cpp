// The message protocol's per-packet work beside its anchor: serializing and decoding one packet
// (a 1200-byte unreliable message, 40 messages of 20 bytes, a 1137-byte reliable segment with a
// 64-block ack), NULL cipher, beside bare EVP AES-256-GCM seal and open of 1248 bytes keyed
// once; heap allocations per packet counted; and 10,000 small reliable messages through a 1 MB
// send buffer over the in-memory link at 1 % loss beside the same at 0 %.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "knl_snp_link.h"

using namespace knltest;

namespace {
std::atomic<int64> g_nAllocs{0};
}

void *operator new(size_t cb)
{
    g_nAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(cb ? cb : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

namespace {

// A started pair without log capture or assertion hook.
CSnpPair *NewQuietPair()
{
    auto *p = new CSnpPair;
    std::string strErr;
    if (!p->Start(&strErr))
        std::abort();
    InternalSetDebugOutputFunction(0, nullptr);
    SetAssertHookForTesting(nullptr);
    return p;
}

// One pair for the per-packet benchmarks.
CSnpPair &Pair()
{
    static CSnpPair *s_pPair = [] {
        CSnpPair *p = NewQuietPair();
        for (CTestConnection *c : {p->m_pA, p->m_pB}) {
            c->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);
            c->m_connectionConfig.RecvBufferMessages.Set(1000000);
            c->m_connectionConfig.RecvBufferSize.Set(64 * 1024 * 1024);
        }
        return p;
    }();
    return *s_pPair;
}

// A sends one packet of what is queued, B decodes it; B's received messages are released.
void OnePacket(CSnpPair &pair)
{
    pair.m_usecNow += 10;
    pair.m_pA->m_senderState.m_flTokenBucket = 1e6f;
    CLinkTransport &t = pair.Transport(pair.m_pA);
    t.m_vecSent.clear();
    pair.m_pA->m_pTransport->SendDataPacket(pair.m_usecNow);
    if (t.m_vecSent.empty())
        return;
    const auto &[nPktNum, bytes] = t.m_vecSent.back();
    pair.Receive(pair.m_pB, uint16(nPktNum), bytes);
}

void DrainB(CSnpPair &pair)
{
    for (CKelvoNetworkingMessage *p : pair.TakeReceived(pair.m_pB))
        p->Release();
}

// B acknowledges everything A sent so far (keeps A's in-flight records bounded).
void AckFromB(CSnpPair &pair)
{
    CLinkTransport &t = pair.Transport(pair.m_pB);
    t.m_vecSent.clear();
    pair.m_pB->m_senderState.m_flTokenBucket = 1e6f;
    pair.m_pB->m_pTransport->SendDataPacket(pair.m_usecNow);
    if (!t.m_vecSent.empty())
        pair.Receive(pair.m_pA, uint16(t.m_vecSent.back().first), t.m_vecSent.back().second);
}

void RunPackets(benchmark::State &state, int nMsgs, int cbMsg, int nFlags)
{
    CSnpPair &pair = Pair();
    pair.m_link.m_pRecord = nullptr;
    pair.Transport(pair.m_pA).m_pLink = nullptr;
    pair.Transport(pair.m_pB).m_pLink = nullptr;
    std::vector<uint8> buf(size_t(cbMsg), 'b');
    int64 nPackets = 0, nAllocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < nMsgs; ++i)
            pair.Send(pair.m_pA, buf.data(), cbMsg, nFlags | k_nKelvoNetworkingSend_NoNagle);
        if ((nPackets & 255) == 0) {
            AckFromB(pair);
            DrainB(pair);
        }
        const int64 nBefore = g_nAllocs.load();
        state.ResumeTiming();
        OnePacket(pair);
        state.PauseTiming();
        nAllocs += g_nAllocs.load() - nBefore;
        ++nPackets;
        state.ResumeTiming();
    }
    state.counters["allocs_per_pkt"] = double(nAllocs) / double(std::max<int64>(nPackets, 1));
    AckFromB(pair);
    DrainB(pair);
}

void BM_SnpUnreliable1200(benchmark::State &state) { RunPackets(state, 1, 1200, 0); }
BENCHMARK(BM_SnpUnreliable1200);

void BM_SnpForty20ByteMessages(benchmark::State &state) { RunPackets(state, 40, 20, 0); }
BENCHMARK(BM_SnpForty20ByteMessages);

void BM_SnpReliable1137With64BlockAck(benchmark::State &state)
{
    CSnpPair &pair = Pair();
    // A has 64 gaps in what it received from B, so its every ack names 64 blocks.
    pair.m_pA->m_receiverState.InitPacketGapMap(pair.m_pA->m_statsEndToEnd.m_nMaxRecvPktNum, pair.m_usecNow);
    int64 n = pair.m_pA->m_statsEndToEnd.m_nMaxRecvPktNum + 1;
    for (int i = 0; i < 64; ++i, n += 2)
        pair.m_pA->SNP_RecordReceivedPktNum(n + 1, pair.m_usecNow, false);
    pair.m_pB->m_statsEndToEnd.m_nNextSendSequenceNumber = std::max(pair.m_pB->m_statsEndToEnd.m_nNextSendSequenceNumber, n + 10);
    RunPackets(state, 1, 1137 - 2, k_nKelvoNetworkingSend_Reliable);
}
BENCHMARK(BM_SnpReliable1137With64BlockAck);

void BM_AnchorEvpAes256GcmSealOpen1248(benchmark::State &state)
{
    uint8 key[32] = {1}, iv[12] = {2}, plain[1248] = {3}, cipher[1248 + 16], out[1248], tag[16];
    EVP_CIPHER_CTX *enc = EVP_CIPHER_CTX_new(), *dec = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(enc, EVP_aes_256_gcm(), nullptr, key, iv);
    EVP_DecryptInit_ex(dec, EVP_aes_256_gcm(), nullptr, key, iv);
    for (auto _ : state) {
        int cb = 0, cbFinal = 0;
        EVP_EncryptInit_ex(enc, nullptr, nullptr, nullptr, iv);
        EVP_EncryptUpdate(enc, cipher, &cb, plain, sizeof(plain));
        EVP_EncryptFinal_ex(enc, cipher + cb, &cbFinal);
        EVP_CIPHER_CTX_ctrl(enc, EVP_CTRL_GCM_GET_TAG, 16, tag);
        EVP_DecryptInit_ex(dec, nullptr, nullptr, nullptr, iv);
        EVP_DecryptUpdate(dec, out, &cb, cipher, sizeof(plain));
        EVP_CIPHER_CTX_ctrl(dec, EVP_CTRL_GCM_SET_TAG, 16, tag);
        benchmark::DoNotOptimize(EVP_DecryptFinal_ex(dec, out + cb, &cbFinal));
    }
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
}
BENCHMARK(BM_AnchorEvpAes256GcmSealOpen1248);

// 10,000 small reliable messages through a 1 MB send buffer over the link; arg = loss in 0.1 %.
void BM_SnpTenThousandReliableThroughLink(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CSnpPair *pPair = NewQuietPair();
        LinkImpairment imp;
        imp.m_flLoss = double(state.range(0)) / 1000.0;
        pPair->JoinLink(imp, 7);
        for (CTestConnection *c : {pPair->m_pA, pPair->m_pB}) {
            c->m_connectionConfig.SendBufferSize.Set(1024 * 1024);
            c->m_connectionConfig.RecvBufferMessages.Set(100000);
            c->m_connectionConfig.SendRateMin.Set(104857600);
            c->m_connectionConfig.SendRateMax.Set(104857600);
            c->SNP_InitializeConnection(pPair->m_usecNow);
        }
        uint8 buf[64] = {};
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            pPair->Send(pPair->m_pA, buf, 20 + i % 40, k_nKelvoNetworkingSend_Reliable);
        while (!pPair->m_pA->BReliableDataAllAcked())
            pPair->RunUntil(pPair->m_usecNow + 10000);
        state.PauseTiming();
        DrainB(*pPair);
        pPair->Stop();
        delete pPair;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SnpTenThousandReliableThroughLink)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
