// A library socket kept full by three loopback senders: every poll still ends after a bounded
// number of datagrams, so it holds the global lock briefly and thinkers keep their times,
// however fast the datagrams come.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "knl_testsupport.h"
#include "tests/common/stallwatch.h"
#include "tests/common/testneeds.h"
#include "tests/common/udpsockets.h"

using namespace KelvoNetworkingSocketsLib;
using namespace knltest;

namespace {

// Datagrams one poll may read from one socket: the drain's 500 rounds of one receive batch of
// 16 each.
constexpr int64 k_nMaxDatagramsPerPoll = 500 * 16;
// The goal for the work one poll does while it holds the global lock, as CPU time of the
// polling thread (what the code controls, whatever else the machine runs).
constexpr int64 k_usecMaxPollCPU = 100000;
// Wall-clock bounds on a poll and on a thinker's lateness, generous for a loaded 2-core
// machine; a drain that reads a full socket to empty holds the lock for half a second to
// seconds. The time the polling thread spent waiting, runnable, for a processor is the
// machine's and is taken off first (on a loaded machine it reached 690 ms in one poll while a
// sleeping watch thread saw at most 20 ms); where the system does not tell it, the longest stall
// a watch thread saw is added to the bounds instead.
constexpr int64 k_usecMaxStallWall = 250000;
// The flood runs 3 s and at least 20 polls (a loaded machine makes polls slow), 60 s at most.
constexpr int64 k_usecFloodRun = 3 * k_nMillion;
constexpr int64 k_usecMaxFloodRun = 60 * k_nMillion;
constexpr int k_nMinPolls = 20;
// The receive buffer the test gives the library's socket (the system doubles it): room for
// several times one poll's bound of 64-byte datagrams, so the first poll meets a socket that
// holds more than it may read, however fast the machine runs the senders and the reader.
constexpr int k_cbFloodReceiveBuffer = 16 << 20;
// How long the senders may take to fill that buffer on a loaded machine.
constexpr int64 k_usecMaxFill = 60 * k_nMillion;

int64 ThreadCPUUsec()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64(ts.tv_sec) * k_nMillion + ts.tv_nsec / 1000;
}

// A plain loopback UDP socket sending 64-byte datagrams to the port as fast as the system takes
// them, on a thread of its own, until stopped (or after 60 s at most).
class CFloodSender
{
public:
    explicit CFloodSender(uint16 nPort) : m_thread([this, nPort] { Run(nPort); }) {}
    ~CFloodSender()
    {
        m_bStop.store(true);
        m_thread.join();
    }
    int64 Sent() const { return m_nSent.load(); }

private:
    void Run(uint16 nPort)
    {
        const int h = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(nPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        constexpr int k_nBatch = 32;
        uint8 payload[64] = { 0x55 };
        iovec iov[k_nBatch];
        mmsghdr msgs[k_nBatch] = {};
        for (int i = 0; i < k_nBatch; ++i) {
            iov[i] = iovec{ payload, sizeof(payload) };
            msgs[i].msg_hdr.msg_name = &to;
            msgs[i].msg_hdr.msg_namelen = sizeof(to);
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_bStop.load() && std::chrono::steady_clock::now() < deadline) {
            const int n = sendmmsg(h, msgs, k_nBatch, 0);
            if (n > 0)
                m_nSent.fetch_add(n);
        }
        close(h);
    }
    std::atomic<bool> m_bStop{ false };
    std::atomic<int64> m_nSent{ 0 };
    std::thread m_thread;
};

// Due every 10 ms; keeps how late it ran at worst, on the wall clock and less the time the
// thread that runs it (the polling thread) waited for a processor since it was last set.
class CLatenessThinker : public IThinker
{
public:
    void Start()
    {
        m_usecRunQueueAtSet = ThreadRunQueueWaitUsec();
        SetNextThinkTime(m_usecDue = GetLocalTimestampUsec() + 10000);
    }
    void Think(int64 usecNow) override
    {
        const int64 usecLate = usecNow - m_usecDue, usecRunQueue = ThreadRunQueueWaitUsec();
        m_usecWorstLate = std::max(m_usecWorstLate, usecLate);
        m_usecWorstLateOwn = std::max(m_usecWorstLateOwn, usecLate - (usecRunQueue - m_usecRunQueueAtSet));
        ++m_nThinks;
        m_usecRunQueueAtSet = usecRunQueue;
        SetNextThinkTime(m_usecDue = usecNow + 10000);
    }
    // Read and written under the global lock.
    int64 m_usecDue = 0;
    int64 m_usecRunQueueAtSet = 0;
    int64 m_usecWorstLate = 0;
    int64 m_usecWorstLateOwn = 0;
    int m_nThinks = 0;
};

struct Counter {
    int64 m_nDatagrams = 0; // under the global lock
    static void Callback(const RecvPktInfo_t &, void *p) { ++static_cast<Counter *>(p)->m_nDatagrams; }
};

// Reports come from the polling thread only (this test's main thread).
int g_nDrainReports = 0;
bool CountDrainReports(const char *pszMessage, const char *, int)
{
    if (pszMessage && std::string(pszMessage).find("Failed to drain all sockets") != std::string::npos)
        ++g_nDrainReports;
    return true;
}

} // namespace

// ReadRawSocket read one socket until it was empty within one drain round, so the 500-round
// bound never applied to a socket that keeps filling: one Poll(10) held the global lock for
// seconds, thinkers did not run and the application waited for the lock.
TEST(KnlFloodLinks, AFullSocketNeverStallsPollsOrThinkers)
{
    KelvoNetworkingSockets_SetManualPollMode(true);
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    g_nDrainReports = 0;
    SetAssertHookForTesting(CountDrainReports);
    Counter counter;
    IRawUDPSocket *pSock = nullptr;
    {
        KelvoNetworkingGlobalLock lock("test");
        KelvoNetworkingIPAddr bind;
        bind.ParseString("127.0.0.1");
        char err[1024];
        pSock = OpenRawUDPSocket(Counter::Callback, &counter, err, &bind, nullptr);
        ASSERT_NE(pSock, nullptr) << err;
    }
    const int hSock = FindUDPSocket(pSock->m_boundAddr.m_port);
    ASSERT_GE(hSock, 0);
    const int cbForce = k_cbFloodReceiveBuffer;
    if (setsockopt(hSock, SOL_SOCKET, SO_RCVBUFFORCE, &cbForce, sizeof(cbForce)) != 0) {
        KelvoNetworkingGlobalLock lock("test");
        SetAssertHookForTesting(nullptr);
        pSock->Close();
        KL_SKIP_UNLESS_MACHINE_HAS("net-admin", false, "a receive buffer larger than the system's limit");
    }
    CLatenessThinker thinker;
    // The polling thread's wait for a processor is known where the system tells it.
    const bool bRunQueueKnown = ThreadRunQueueWaitUsec() >= 0;
    int64 usecWorstPoll = 0, usecWorstPollOwn = 0, usecWorstPollCPU = 0, nWorstPollDatagrams = 0,
          nFirstPollDatagrams = -1, nPolls = 0, nSent = 0;
    int nDueThinkerSkipped = 0;
    int64 usecMachineStall = 0;
    bool bFilled = false;
    {
        std::vector<std::unique_ptr<CFloodSender>> vecSenders;
        for (int i = 0; i < 3; ++i)
            vecSenders.push_back(std::make_unique<CFloodSender>(pSock->m_boundAddr.m_port));
        // Nothing reads the socket until the system drops datagrams for want of room in it.
        for (const int64 usecGiveUp = GetLocalTimestampUsec() + k_usecMaxFill;
             !(bFilled = SocketDrops(hSock) > 0) && GetLocalTimestampUsec() < usecGiveUp;)
            usleep(10000);
        {
            KelvoNetworkingGlobalLock lock("test");
            thinker.Start();
        }
        CStallWatch stalls;
        const int64 usecStartRun = GetLocalTimestampUsec();
        for (int64 usecRun = 0; usecRun < k_usecMaxFloodRun && (usecRun < k_usecFloodRun || nPolls < k_nMinPolls);
             usecRun = GetLocalTimestampUsec() - usecStartRun) {
            int64 nBefore;
            int nThinksBefore;
            bool bThinkerDue;
            {
                KelvoNetworkingGlobalLock lock("test");
                nBefore = counter.m_nDatagrams;
                nThinksBefore = thinker.m_nThinks;
                bThinkerDue = thinker.m_usecDue <= GetLocalTimestampUsec();
            }
            const int64 usecStart = GetLocalTimestampUsec(), usecStartCPU = ThreadCPUUsec(),
                        usecStartRunQueue = ThreadRunQueueWaitUsec();
            KelvoNetworkingSockets_Poll(10);
            const int64 usecPoll = GetLocalTimestampUsec() - usecStart, usecPollCPU = ThreadCPUUsec() - usecStartCPU,
                        usecPollRunQueue = ThreadRunQueueWaitUsec() - usecStartRunQueue;
            KelvoNetworkingGlobalLock lock("test");
            usecWorstPoll = std::max(usecWorstPoll, usecPoll);
            usecWorstPollOwn = std::max(usecWorstPollOwn, usecPoll - usecPollRunQueue);
            usecWorstPollCPU = std::max(usecWorstPollCPU, usecPollCPU);
            nWorstPollDatagrams = std::max(nWorstPollDatagrams, counter.m_nDatagrams - nBefore);
            if (nFirstPollDatagrams < 0)
                nFirstPollDatagrams = counter.m_nDatagrams - nBefore;
            // A thinker due when the poll began runs in that poll, after the bounded drain.
            if (bThinkerDue && thinker.m_nThinks == nThinksBefore)
                ++nDueThinkerSkipped;
            ++nPolls;
        }
        for (const auto &p : vecSenders)
            nSent += p->Sent();
        stalls.Stop();
        usecMachineStall = stalls.LongestMs() * 1000;
    }
    KelvoNetworkingGlobalLock lock("test");
    SetAssertHookForTesting(nullptr);
    // The socket was full before the first poll and held more than one poll may read: that poll
    // ended at the round bound (reading the socket to empty took all of it).
    EXPECT_TRUE(bFilled) << "the senders did not fill the socket within " << k_usecMaxFill / k_nMillion << " s";
    EXPECT_EQ(nFirstPollDatagrams, k_nMaxDatagramsPerPoll);
    EXPECT_LE(nWorstPollDatagrams, k_nMaxDatagramsPerPoll);
    EXPECT_LE(usecWorstPollCPU, k_usecMaxPollCPU);
    EXPECT_EQ(nDueThinkerSkipped, 0);
    if (bRunQueueKnown) {
        EXPECT_LE(usecWorstPollOwn, k_usecMaxStallWall);
        EXPECT_LE(thinker.m_usecWorstLateOwn, k_usecMaxStallWall);
    } else {
        EXPECT_LE(usecWorstPoll, k_usecMaxStallWall + usecMachineStall);
        EXPECT_LE(thinker.m_usecWorstLate, k_usecMaxStallWall + usecMachineStall);
    }
    EXPECT_GT(thinker.m_nThinks, 10);
    std::printf("flood: %lld sent, %lld read in %lld polls, %lld dropped; first poll %lld datagrams; worst poll %lld us "
                "(%lld us without waits for a processor, %lld us CPU) with %lld datagrams; worst thinker lateness "
                "%lld us (%lld us without waits); %d drain reports; a sleeping thread woke up to %lld us late\n",
                (long long)nSent, (long long)counter.m_nDatagrams, (long long)nPolls, (long long)SocketDrops(hSock),
                (long long)nFirstPollDatagrams, (long long)usecWorstPoll, (long long)usecWorstPollOwn,
                (long long)usecWorstPollCPU, (long long)nWorstPollDatagrams, (long long)thinker.m_usecWorstLate,
                (long long)thinker.m_usecWorstLateOwn, g_nDrainReports, (long long)usecMachineStall);
    thinker.ClearNextThinkTime();
    pSock->Close();
}
