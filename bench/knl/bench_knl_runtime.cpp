// The networking library's runtime hot paths, each beside its anchor: the local clock beside
// clock_gettime(CLOCK_BOOTTIME), the global lock beside a bare recursive timed mutex, thinker
// rescheduling among 1000 beside std::priority_queue push and pop, and draining waiting
// datagrams through a manual poll beside a bare recvmsg loop on the same socket, and one raw
// send with the fake network conditions off beside a bare sendto on the same descriptor (and
// with a send loss of 100 %: the conditions' lock and one random draw, no system call).
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <queue>
#include <random>
#include <vector>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"

using namespace KelvoNetworkingSocketsLib;

static void BM_KnlGetLocalTimestampUsec(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetLocalTimestampUsec());
}
BENCHMARK(BM_KnlGetLocalTimestampUsec);

static void BM_AnchorClockGettimeBoottime(benchmark::State &state)
{
    timespec ts;
    for (auto _ : state) {
        clock_gettime(CLOCK_BOOTTIME, &ts);
        benchmark::DoNotOptimize(ts);
    }
}
BENCHMARK(BM_AnchorClockGettimeBoottime);

static void BM_KnlGlobalLockUnlock(benchmark::State &state)
{
    for (auto _ : state) {
        KelvoNetworkingGlobalLock::Lock("bench");
        KelvoNetworkingGlobalLock::Unlock();
    }
}
BENCHMARK(BM_KnlGlobalLockUnlock);

static void BM_AnchorRecursiveTimedMutex(benchmark::State &state)
{
    static std::recursive_timed_mutex s_mutex;
    for (auto _ : state) {
        s_mutex.lock();
        s_mutex.unlock();
    }
}
BENCHMARK(BM_AnchorRecursiveTimedMutex);

namespace {
class CBenchThinker : public IThinker
{
public:
    void Think(int64) override {}
};
constexpr int k_nQueued = 1000;
} // namespace

// One reschedule of a random queued thinker to a random time.
static void BM_KnlSetNextThinkTimeAmong1000(benchmark::State &state)
{
    std::vector<CBenchThinker> thinkers(k_nQueued);
    std::mt19937_64 rng(7);
    int64 usecBase = 4000000000000ll;
    for (CBenchThinker &t : thinkers)
        t.SetNextThinkTime(usecBase + (int64)(rng() % 1000000));
    std::vector<std::pair<int, int64>> plan(4096);
    for (auto &p : plan)
        p = {(int)(rng() % k_nQueued), usecBase + (int64)(rng() % 1000000) + 1};
    size_t i = 0;
    for (auto _ : state) {
        const auto &p = plan[i++ & 4095];
        thinkers[p.first].SetNextThinkTime(p.second + (int64)(i & 1));
    }
    for (CBenchThinker &t : thinkers)
        t.ClearNextThinkTime();
}
BENCHMARK(BM_KnlSetNextThinkTimeAmong1000);

// One push and one pop on a priority queue holding 1000 times.
static void BM_AnchorPriorityQueuePushPop(benchmark::State &state)
{
    std::mt19937_64 rng(7);
    std::priority_queue<int64, std::vector<int64>, std::greater<int64>> q;
    for (int i = 0; i < k_nQueued; ++i)
        q.push((int64)(rng() % 1000000));
    std::vector<int64> plan(4096);
    for (auto &v : plan)
        v = (int64)(rng() % 1000000);
    size_t i = 0;
    for (auto _ : state) {
        q.push(plan[i++ & 4095]);
        q.pop();
    }
    benchmark::DoNotOptimize(q.top());
}
BENCHMARK(BM_AnchorPriorityQueuePushPop);

namespace {

constexpr int k_nDatagrams = 10000;
// Sent per batch: what the socket's 256 KiB receive buffer holds with room to spare.
constexpr int k_nBatch = 200;

struct DrainFixture
{
    IRawUDPSocket *m_pSock = nullptr;
    int m_hSender = -1;
    sockaddr_in m_to{};
    int64 m_nReceived = 0;

    static void Callback(const RecvPktInfo_t &info, void *p)
    {
        benchmark::DoNotOptimize(info.m_cbPkt);
        ++static_cast<DrainFixture *>(p)->m_nReceived;
    }
    bool BOpen()
    {
        char err[1024];
        KelvoNetworkingSockets_SetManualPollMode(true);
        KelvoNetworkingGlobalLock lock("bench");
        if (!BInitLowLevelSupport(err))
            return false;
        KelvoNetworkingIPAddr bind;
        bind.SetIPv4(0x7f000001, 0);
        m_pSock = OpenRawUDPSocket(Callback, this, err, &bind, nullptr);
        if (!m_pSock)
            return false;
        m_hSender = socket(AF_INET, SOCK_DGRAM, 0);
        m_to.sin_family = AF_INET;
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_to.sin_port = htons(m_pSock->m_boundAddr.m_port);
        return true;
    }
    void SendBatch()
    {
        char pkt[64] = {};
        for (int i = 0; i < k_nBatch; ++i)
            sendto(m_hSender, pkt, sizeof(pkt), 0, (const sockaddr *)&m_to, sizeof(m_to));
    }
    void Close()
    {
        close(m_hSender);
        KelvoNetworkingGlobalLock lock("bench");
        m_pSock->Close();
        ReapClosedRawSockets();
        ReleaseLowLevelSupport();
    }
};

} // namespace

static void BM_KnlDrain10kDatagramsByPoll(benchmark::State &state)
{
    DrainFixture f;
    if (!f.BOpen()) {
        state.SkipWithError("cannot open the socket");
        return;
    }
    for (auto _ : state) {
        for (int n = 0; n < k_nDatagrams; n += k_nBatch) {
            state.PauseTiming();
            f.SendBatch();
            int64 nWant = f.m_nReceived + k_nBatch;
            state.ResumeTiming();
            while (f.m_nReceived < nWant)
                KelvoNetworkingSockets_Poll(0);
        }
    }
    state.SetItemsProcessed(state.iterations() * k_nDatagrams);
    f.Close();
}
BENCHMARK(BM_KnlDrain10kDatagramsByPoll)->Unit(benchmark::kMillisecond);

static void BM_AnchorDrain10kDatagramsByRecvmsg(benchmark::State &state)
{
    DrainFixture f;
    if (!f.BOpen()) {
        state.SkipWithError("cannot open the socket");
        return;
    }
    int h = RawSocketDescriptor(f.m_pSock);
    alignas(16) uint8 pkt[2324], from[128], ctrl[64];
    for (auto _ : state) {
        for (int n = 0; n < k_nDatagrams; n += k_nBatch) {
            state.PauseTiming();
            f.SendBatch();
            state.ResumeTiming();
            int nGot = 0;
            while (nGot < k_nBatch) {
                iovec iov{pkt, sizeof(pkt)};
                msghdr msg{};
                msg.msg_name = from;
                msg.msg_namelen = sizeof(from);
                msg.msg_iov = &iov;
                msg.msg_iovlen = 1;
                msg.msg_control = ctrl;
                msg.msg_controllen = sizeof(ctrl);
                if (recvmsg(h, &msg, 0) >= 0)
                    ++nGot;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * k_nDatagrams);
    f.Close();
}
BENCHMARK(BM_AnchorDrain10kDatagramsByRecvmsg)->Unit(benchmark::kMillisecond);

// The raw socket sends 100-byte datagrams to itself; nobody reads, so once its buffer is full
// the kernel drops what arrives, and each send costs the same. The argument is the send loss in
// percent: 0 (every fake condition off) or 100.
static void BM_KnlSendRawPacketFakeLoss(benchmark::State &state)
{
    DrainFixture f;
    if (!f.BOpen()) {
        state.SkipWithError("cannot open the socket");
        return;
    }
    GlobalConfig::FakePacketLoss_Send.Set(float(state.range(0)));
    CIPAndPort adrSelf;
    adrSelf.SetIPv4(0x7f000001);
    adrSelf.SetPort(f.m_pSock->m_boundAddr.m_port);
    char pkt[100] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(f.m_pSock->BSendRawPacket(pkt, sizeof(pkt), adrSelf));
    state.SetItemsProcessed(state.iterations());
    GlobalConfig::FakePacketLoss_Send.ResetToDefault();
    f.Close();
}
BENCHMARK(BM_KnlSendRawPacketFakeLoss)->Arg(0)->Arg(100);

static void BM_AnchorSendtoSameDescriptor(benchmark::State &state)
{
    DrainFixture f;
    if (!f.BOpen()) {
        state.SkipWithError("cannot open the socket");
        return;
    }
    int h = RawSocketDescriptor(f.m_pSock);
    char pkt[100] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(sendto(h, pkt, sizeof(pkt), 0, (const sockaddr *)&f.m_to, sizeof(f.m_to)));
    state.SetItemsProcessed(state.iterations());
    f.Close();
}
BENCHMARK(BM_AnchorSendtoSameDescriptor);
