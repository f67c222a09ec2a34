// The message protocol's whole per-packet path, from the sending application's SendMessage calls
// to the receiving application's release of what it took (a 1200-byte unreliable message, 40
// messages of 20 bytes, a 1137-byte reliable segment with a full ack table; B's ack every 256
// packets included), NULL cipher and AES-GCM (aes:1, sealed and opened under the handshake's
// keys), beside bare EVP AES-256-GCM seal and open of 1248 bytes keyed once (a yardstick of one
// packet's cipher work, not the same work); heap allocations per packet counted (goal: the
// in-flight record alone); and 10,000 small reliable messages through a 1 MB send buffer over
// the in-memory link at 1 % loss beside the same at 0 %; 16 MiB of 512 KiB reliable messages
// over the link at 0 % and 5 % loss; and the think that times out half of thousands of packets
// in flight after a nack queued the other half for retry.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "knl_snp_link.h"

using namespace knltest;

// Every heap allocation of the process is counted, the C allocator's included (the message
// block cache and OpenSSL allocate through it): malloc, calloc and realloc are taken over here
// and passed on to the C library, and operator new goes through that malloc.
namespace {
std::atomic<int64> g_nAllocs{0};
}
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *malloc(size_t cb)
{
    g_nAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(cb);
}
extern "C" void *calloc(size_t n, size_t cb)
{
    g_nAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, cb);
}
extern "C" void *realloc(void *p, size_t cb)
{
    g_nAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, cb);
}

void *operator new(size_t cb)
{
    if (void *p = std::malloc(cb ? cb : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

namespace {

// A started pair without log capture or assertion hook (bAesGcm: keys from the handshake).
CSnpPair *NewQuietPair(bool bAesGcm = false)
{
    auto *p = new CSnpPair;
    std::string strErr;
    if (!p->Start(&strErr, bAesGcm)) {
        std::fprintf(stderr, "%s\n", strErr.c_str());
        std::abort();
    }
    InternalSetDebugOutputFunction(0, nullptr);
    SetAssertHookForTesting(nullptr);
    return p;
}

// One pair per per-packet benchmark: a pair that carried millions of unreliable messages would
// send its first reliable one with a message-number gap above what the receiver accepts.
enum EPacketBench
{
    k_ePacketBenchUnreliable,
    k_ePacketBenchSmall,
    k_ePacketBenchReliable,
    k_nPacketBenches
};
CSnpPair &Pair(EPacketBench eBench, bool bAesGcm)
{
    static CSnpPair *s_arPairs[k_nPacketBenches][2] = {};
    CSnpPair *&p = s_arPairs[eBench][bAesGcm];
    if (!p) {
        p = NewQuietPair(bAesGcm);
        for (CTestConnection *c : {p->m_pA, p->m_pB}) {
            c->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);
            c->m_connectionConfig.RecvBufferMessages.Set(1000000);
            c->m_connectionConfig.RecvBufferSize.Set(64 * 1024 * 1024);
        }
    }
    return *p;
}

// A sends one packet of what is queued, B decodes it; B's received messages are released.
// The transport keeps the payload in a reused buffer, so the harness adds one copy and no
// allocation.
void OnePacket(CSnpPair &pair)
{
    pair.m_usecNow += 10;
    pair.m_pA->m_senderState.m_flTokenBucket = 1e6f;
    CLinkTransport &t = pair.Transport(pair.m_pA);
    t.m_bKeepLastOnly = true;
    const int64 nPrevPktNum = t.m_vecSent.empty() ? 0 : t.m_vecSent.back().first;
    pair.m_pA->m_pTransport->SendDataPacket(pair.m_usecNow);
    if (t.m_vecSent.empty() || t.m_vecSent.back().first == nPrevPktNum)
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

// Each iteration times, with the steady clock, A's application queueing the messages of one
// packet, the packet sent and decoded, B's application taking and releasing its messages, and
// B's ack when one is due; only the receive-state set-up of a benchmark that needs one runs
// untimed (the framework's pause and resume read the process CPU clock, a system call here that
// costs more than the packet itself).
// Prepares A's receive state before a packet (not timed); bAfterAck: B has just acked.
using PacketSetup = void (*)(CSnpPair &pair, bool bAfterAck);

// state.range(0): 1 = AES-GCM, 0 = NULL cipher.
void RunPackets(benchmark::State &state, EPacketBench eBench, int nMsgs, int cbMsg, int nFlags,
                PacketSetup pfnSetup = nullptr)
{
    CSnpPair &pair = Pair(eBench, state.range(0) != 0);
    pair.m_link.m_pRecord = nullptr;
    pair.Transport(pair.m_pA).m_pLink = nullptr;
    pair.Transport(pair.m_pB).m_pLink = nullptr;
    std::vector<uint8> buf(size_t(cbMsg), 'b');
    int64 nPackets = 0, nAllocs = 0;
    bool bAck = true;
    for (auto _ : state) {
        if (pfnSetup)
            pfnSetup(pair, bAck);
        const int64 nBefore = g_nAllocs.load();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < nMsgs; ++i)
            pair.Send(pair.m_pA, buf.data(), cbMsg, nFlags | k_nKelvoNetworkingSend_NoNagle);
        OnePacket(pair);
        // B's application takes its messages after every packet, as a receiving program does
        // (their blocks then come back warm for the next packet's messages).
        DrainB(pair);
        bAck = (nPackets & 255) == 255;
        if (bAck)
            AckFromB(pair);
        const auto t1 = std::chrono::steady_clock::now();
        nAllocs += g_nAllocs.load() - nBefore;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ++nPackets;
    }
    state.counters["allocs_per_pkt"] = double(nAllocs) / double(std::max<int64>(nPackets, 1));
    AckFromB(pair);
    DrainB(pair);
}

void BM_SnpUnreliable1200(benchmark::State &state) { RunPackets(state, k_ePacketBenchUnreliable, 1, 1200, 0); }
BENCHMARK(BM_SnpUnreliable1200)->ArgName("aes")->Arg(0)->Arg(1)->UseManualTime();

void BM_SnpForty20ByteMessages(benchmark::State &state) { RunPackets(state, k_ePacketBenchSmall, 40, 20, 0); }
BENCHMARK(BM_SnpForty20ByteMessages)->ArgName("aes")->Arg(0)->Arg(1)->UseManualTime();

// A's receive state holds as many gaps as its map keeps (61: one packet missing, one received,
// over and over), reseeded after each ack from B whose stop_waiting would expire them, and
// every ack is due, so each of A's packets carries the whole ack table (one byte per block)
// beside the 1137-byte reliable segment.
void SeedAckGaps(CSnpPair &pair, bool bAfterAck)
{
    SSNPReceiverState &r = pair.m_pA->m_receiverState;
    if (bAfterAck || r.m_mapPacketGaps.size() < 2) {
        int64 n = std::max(pair.m_pA->m_statsEndToEnd.m_nMaxRecvPktNum, pair.m_pB->m_statsEndToEnd.m_nNextSendSequenceNumber);
        r.InitPacketGapMap(n, pair.m_usecNow);
        for (int i = 0; i < k_nSNPMaxAckBlocks; ++i, n += 2)
            pair.m_pA->SNP_RecordReceivedPktNum(n + 2, pair.m_usecNow, false);
        pair.m_pB->m_statsEndToEnd.m_nNextSendSequenceNumber = n + 10;
    }
    r.ScheduleAllAcksBy(pair.m_usecNow);
}

void BM_SnpReliable1137With64BlockAck(benchmark::State &state)
{
    RunPackets(state, k_ePacketBenchReliable, 1, 1137 - 2, k_nKelvoNetworkingSend_Reliable, SeedAckGaps);
}
BENCHMARK(BM_SnpReliable1137With64BlockAck)->ArgName("aes")->Arg(0)->Arg(1)->UseManualTime();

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

// 16 MiB in 512 KiB reliable messages at 100 MiB/s over the link, 1 ms each way, B's
// application reading every millisecond (as the wire benchmark's bulk rows move them between
// processes); arg = loss in 0.1 %. The library's own work per byte, sender and receiver, for
// instruction counts under callgrind (the link's copies and records are the harness's).
void BM_SnpBulkReliableThroughLink(benchmark::State &state)
{
    constexpr int k_cbMessage = 512 * 1024, k_nMessages = 32;
    std::vector<uint8> msg(k_cbMessage, 0x5a);
    for (auto _ : state) {
        state.PauseTiming();
        CSnpPair *pPair = NewQuietPair();
        LinkImpairment imp;
        imp.m_flLoss = double(state.range(0)) / 1000.0;
        imp.m_usecDelay = 1000;
        pPair->JoinLink(imp, 7);
        for (CTestConnection *c : {pPair->m_pA, pPair->m_pB}) {
            c->m_connectionConfig.SendBufferSize.Set(k_nMessages * k_cbMessage + 1024 * 1024);
            c->m_connectionConfig.SendRateMin.Set(104857600);
            c->m_connectionConfig.SendRateMax.Set(104857600);
            c->SNP_InitializeConnection(pPair->m_usecNow);
            pPair->Transport(c).m_bKeepLastOnly = true;
        }
        state.ResumeTiming();
        for (int i = 0; i < k_nMessages; ++i)
            pPair->Send(pPair->m_pA, msg.data(), k_cbMessage, k_nKelvoNetworkingSend_Reliable);
        while (!pPair->m_pA->BReliableDataAllAcked()) {
            pPair->RunUntil(pPair->m_usecNow + 1000);
            DrainB(*pPair);
        }
        state.PauseTiming();
        pPair->Stop();
        delete pPair;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64(state.iterations()) * k_nMessages * k_cbMessage);
}
BENCHMARK(BM_SnpBulkReliableThroughLink)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// A burst of loss with range(0) packets in flight, one 100-byte reliable range each, and the
// think that queues half of them for retry in one run, where each range's place in the retry
// list is the work measured. range(1) 0: a nack queued the newest half (newest first, as its
// frame has them), and the oldest half times out, oldest first, in front of them. 1: the oldest
// quarter timed out, and a nack of the rest but the newest quarter queues them newest first,
// behind the timed-out ones.
void BM_SnpRetryRunsAfterABurstOfLoss(benchmark::State &state)
{
    const int nPackets = int(state.range(0));
    const bool bNackBehindTimeOuts = state.range(1) != 0;
    std::vector<uint8> buf(size_t(100 * nPackets), 'r');
    for (auto _ : state) {
        state.PauseTiming();
        CSnpPair *pPair = NewQuietPair();
        CTestConnection *pA = pPair->m_pA;
        SSNPSenderState &s = pA->m_senderState;
        pA->m_connectionConfig.SendBufferSize.Set(int(buf.size()) + 1024 * 1024);
        pPair->Send(pA, buf.data(), int(buf.size()), k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle);
        pPair->Transport(pA).m_cbMaxEncryptedPayload = 2 + 1 + 7 + 100;
        pPair->Transport(pA).m_bKeepLastOnly = true;
        std::vector<int64> vecPkts;
        while (s.m_cbPendingReliable > 0) {
            s.m_flTokenBucket = 1e6f;
            if (!pPair->Transport(pA).SendDataPacket(pPair->m_usecNow))
                std::abort();
            pPair->m_usecNow += 1;
            vecPkts.push_back(pA->SNP_StatsNextSendPktNum() - 1);
        }
        auto nack = [&](size_t iFrom, size_t iTo) {
            for (size_t i = iTo; i-- > iFrom;)
                pA->SNP_MarkPacketNacked(vecPkts[i], s.m_mapInFlightPacketsByPktNum.at(vecPkts[i]), "NACK");
        };
        const size_t n = vecPkts.size();
        int nExpected = int(n);
        if (!bNackBehindTimeOuts) {
            nack(n / 2, n);
            pPair->m_usecNow += 2000000;
            state.ResumeTiming();
            pA->SNP_CheckInFlightTimeouts(pPair->m_usecNow);
            state.PauseTiming();
        } else {
            // Only the oldest quarter is old enough to time out: the rest were sent later.
            const int64 usecTimeout = pA->SNP_AckTimeoutUsec();
            pPair->m_usecNow = s.m_mapInFlightPacketsByPktNum.at(vecPkts[n / 4]).m_usecWhenSent + usecTimeout;
            pA->SNP_CheckInFlightTimeouts(pPair->m_usecNow);
            state.ResumeTiming();
            nack(n / 4, n - n / 4);
            state.PauseTiming();
            nExpected = int(n - n / 4);
        }
        if (s.m_listReadyRetryReliableRange.Count() != nExpected)
            std::abort();
        pPair->Stop();
        delete pPair;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SnpRetryRunsAfterABurstOfLoss)
    ->ArgNames({"packets", "nack"})
    ->Args({1000, 0})
    ->Args({8000, 0})
    ->Args({1000, 1})
    ->Args({8000, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
