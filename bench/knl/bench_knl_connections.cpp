// The connection layer's hot paths, each beside its anchor: handle lookup plus SendMessages of
// 1000 small messages over 100 connections (the message-protocol stand-in queues them) beside
// a std::unordered_map find and a std::recursive_mutex lock per message; ReceivedMessage plus
// receiving 128 at a time beside a std::deque of pointers under a std::mutex; and the link
// statistics tracker per received packet, in order and at 5 % loss, beside a bare 128-bit
// window, with heap allocations per packet counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

#include "knl_testconnection.h"

using namespace knltest;

// Heap allocations of the whole process (bench_alloc_count.cpp), to show that the tracker
// allocates nothing.
extern std::atomic<long long> g_nBenchAllocations;

namespace {

constexpr int k_nConnections = 100;
constexpr int k_nMessagesPerBatch = 1000;
constexpr int k_nReceiveBatch = 128;
constexpr int k_cbSmallMessage = 32;

// A sockets object with connected test connections, manual polling, for one benchmark.
struct ConnectedSet
{
    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
    std::vector<HKelvoNetConnection> m_vecConns;

    explicit ConnectedSet(int nConnections)
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        m_pSockets = new CTestSockets(&m_utils);
        char errMsg[1024] = {};
        if (!m_pSockets->BInitLowLevelAndRegister(errMsg))
            std::abort();
        for (int i = 0; i < nConnections; ++i) {
            HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
            WithConnection(h, [](CTestConnection &c) { c.PeerAccepted(GetLocalTimestampUsec()); });
            m_vecConns.push_back(h);
        }
    }
    ~ConnectedSet() { m_pSockets->Destroy(); }
};

} // namespace

// The connection objects behind the handles, taken once (the set lives for the benchmark).
static std::vector<CTestConnection *> ConnectionObjects(const ConnectedSet &set)
{
    std::vector<CTestConnection *> vec;
    for (HKelvoNetConnection h : set.m_vecConns)
        WithConnection(h, [&](CTestConnection &c) { vec.push_back(&c); });
    return vec;
}

// Both sides of each pair allocate, hand over and free the same number of message objects of
// the same size, so the allocator's share is the same on both.
static void BM_KnlSendMessages1000Over100(benchmark::State &state)
{
    ConnectedSet set(k_nConnections);
    const std::vector<CTestConnection *> vecConns = ConnectionObjects(set);
    std::vector<KelvoNetworkingMessage_t *> vecMsgs(k_nMessagesPerBatch);
    std::vector<int64> vecResults(k_nMessagesPerBatch);
    for (auto _ : state) {
        for (int i = 0; i < k_nMessagesPerBatch; ++i) {
            auto *m = CKelvoNetworkingMessage::New(k_cbSmallMessage);
            m->m_conn = set.m_vecConns[size_t(i % k_nConnections)];
            m->m_nFlags = k_nKelvoNetworkingSend_Reliable;
            vecMsgs[size_t(i)] = m;
        }
        set.m_pSockets->SendMessages(k_nMessagesPerBatch, vecMsgs.data(), vecResults.data(), true);
        // The stand-in's send step takes the queued messages off again and frees them.
        for (CTestConnection *c : vecConns) {
            ConnectionScopeLock lock(c->GetLock());
            c->SNP_ThinkSendState(0);
        }
    }
    state.SetItemsProcessed(int64(state.iterations()) * k_nMessagesPerBatch);
}
BENCHMARK(BM_KnlSendMessages1000Over100);

// A stand-in message of the library's shape: an object of the message's size, its fields
// initialised as every message's are, and a payload block of its own, both on the heap.
struct AnchorMessage
{
    AnchorMessage() : m_pPayload(std::malloc(k_cbSmallMessage)) {}
    ~AnchorMessage() { std::free(m_pPayload); }
    void *m_pPayload;
    char m_ab[sizeof(CKelvoNetworkingMessage) - sizeof(void *)] = {};
};

static void BM_AnchorMapFindAndRecursiveMutex1000(benchmark::State &state)
{
    struct Conn
    {
        std::recursive_mutex m_mutex;
        std::vector<AnchorMessage *> m_queue;
    };
    std::unordered_map<uint32, Conn *> map;
    std::vector<uint32> vecHandles;
    std::mt19937 rng(1);
    for (int i = 0; i < k_nConnections; ++i) {
        uint32 h = rng() | 0x10000u;
        map[h] = new Conn;
        vecHandles.push_back(h);
    }
    std::vector<AnchorMessage *> vecMsgs(k_nMessagesPerBatch);
    for (auto _ : state) {
        for (auto &m : vecMsgs)
            m = new AnchorMessage;
        for (int i = 0; i < k_nMessagesPerBatch; ++i) {
            Conn *c = map.find(vecHandles[size_t(i % k_nConnections)])->second;
            std::lock_guard<std::recursive_mutex> lock(c->m_mutex);
            c->m_queue.push_back(vecMsgs[size_t(i)]);
        }
        for (auto &kv : map) {
            std::lock_guard<std::recursive_mutex> lock(kv.second->m_mutex);
            for (AnchorMessage *m : kv.second->m_queue)
                delete m;
            kv.second->m_queue.clear();
        }
    }
    for (auto &kv : map)
        delete kv.second;
    state.SetItemsProcessed(int64(state.iterations()) * k_nMessagesPerBatch);
}
BENCHMARK(BM_AnchorMapFindAndRecursiveMutex1000);

static void BM_KnlReceivedMessageAndReceive128(benchmark::State &state)
{
    ConnectedSet set(1);
    const HKelvoNetConnection h = set.m_vecConns[0];
    CTestConnection *pConn = ConnectionObjects(set)[0];
    KelvoNetworkingMessage_t *arOut[k_nReceiveBatch];
    int64 nMsgNum = 0;
    for (auto _ : state) {
        {
            // As the receive path runs: one message at a time under the connection's lock.
            ConnectionScopeLock lock(pConn->GetLock());
            for (int i = 0; i < k_nReceiveBatch; ++i) {
                CKelvoNetworkingMessage *m = CKelvoNetworkingMessage::New(k_cbSmallMessage);
                m->m_nMessageNumber = ++nMsgNum;
                pConn->ReceivedMessage(m);
            }
        }
        const int n = set.m_pSockets->ReceiveMessagesOnConnection(h, arOut, k_nReceiveBatch);
        if (n != k_nReceiveBatch)
            std::abort();
        for (int i = 0; i < n; ++i)
            arOut[i]->Release();
    }
    state.SetItemsProcessed(int64(state.iterations()) * k_nReceiveBatch);
}
BENCHMARK(BM_KnlReceivedMessageAndReceive128);

static void BM_AnchorDequeUnderMutex128(benchmark::State &state)
{
    std::mutex mutex;
    std::deque<AnchorMessage *> q;
    AnchorMessage *arOut[k_nReceiveBatch];
    for (auto _ : state) {
        for (int i = 0; i < k_nReceiveBatch; ++i) {
            auto *m = new AnchorMessage;
            std::lock_guard<std::mutex> lock(mutex);
            q.push_back(m);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (int i = 0; i < k_nReceiveBatch; ++i) {
                arOut[i] = q.front();
                q.pop_front();
            }
        }
        for (AnchorMessage *m : arOut)
            delete m;
    }
    state.SetItemsProcessed(int64(state.iterations()) * k_nReceiveBatch);
}
BENCHMARK(BM_AnchorDequeUnderMutex128);

// Packet numbers as they arrive: in order, or with each one lost with probability 5 %.
static std::vector<int64> ArrivingNumbers(double flLoss)
{
    std::vector<int64> vec;
    std::mt19937_64 rng(5);
    std::bernoulli_distribution lost(flLoss);
    for (int64 n = 1; vec.size() < (1u << 20); ++n)
        if (!lost(rng))
            vec.push_back(n);
    return vec;
}

static void BM_KnlTracker(benchmark::State &state, double flLoss)
{
    const std::vector<int64> vecNumbers = ArrivingNumbers(flLoss);
    auto *pTracker = new LinkStatsTracker<LinkStatsTrackerEndToEnd>;
    pTracker->Init(1);
    pTracker->SetActivityLevel(ELinkActivityLevel::Active, 1);
    size_t i = 0;
    int64 usecNow = 1000;
    const long long nAllocBefore = g_nBenchAllocations.load();
    for (auto _ : state) {
        if (i == vecNumbers.size()) {
            state.PauseTiming();
            pTracker->Init(usecNow);
            pTracker->SetActivityLevel(ELinkActivityLevel::Active, usecNow);
            i = 0;
            state.ResumeTiming();
        }
        const int64 n = pTracker->CheckRecvPktNum(uint16(vecNumbers[i++]), 0);
        usecNow += 100;
        if (n > 0) {
            pTracker->CountReceivedPacket(1200, usecNow);
            pTracker->RecordRecvPktNum(n, usecNow, 100, 0);
        }
    }
    state.counters["allocs_per_packet"] =
        double(g_nBenchAllocations.load() - nAllocBefore) / double(std::max<int64>(state.iterations(), 1));
    benchmark::DoNotOptimize(pTracker->m_nMaxRecvPktNum);
    delete pTracker;
    state.SetItemsProcessed(int64(state.iterations()));
}

BENCHMARK_CAPTURE(BM_KnlTracker, InOrder, 0.0);
BENCHMARK_CAPTURE(BM_KnlTracker, Loss5Pct, 0.05);

// A bare 128-bit receive window with 16-bit widening: the least a per-packet check can do.
struct BareWindow
{
    int64 m_nMax = 0;
    uint64 m_w[2] = {~uint64(0), 1};
    bool Accept(uint16 nWire)
    {
        const int64 n = m_nMax + int16(uint16(nWire - uint16(m_nMax)));
        const int64 w = ((n - (m_nMax & ~int64(63))) >> 6) + 1;
        const uint64 bit = uint64(1) << (n & 63);
        if (n <= m_nMax) {
            if (w < 0 || (m_w[w] & bit))
                return false;
            m_w[w] |= bit;
            return true;
        }
        if (w == 1) {
            m_w[1] |= bit;
        } else {
            m_w[0] = w == 2 ? m_w[1] : 0;
            m_w[1] = bit;
        }
        m_nMax = n;
        return true;
    }
};

static void BM_AnchorBareWindow(benchmark::State &state, double flLoss)
{
    const std::vector<int64> vecNumbers = ArrivingNumbers(flLoss);
    BareWindow win;
    size_t i = 0;
    for (auto _ : state) {
        if (i == vecNumbers.size()) {
            state.PauseTiming();
            win = BareWindow();
            i = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(win.Accept(uint16(vecNumbers[i++])));
    }
    state.SetItemsProcessed(int64(state.iterations()));
}

BENCHMARK_CAPTURE(BM_AnchorBareWindow, InOrder, 0.0);
BENCHMARK_CAPTURE(BM_AnchorBareWindow, Loss5Pct, 0.05);
