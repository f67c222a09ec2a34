// Raw, bound and shared UDP sockets, the low-level support with its service thread and manual
// polling, against real peers: python3 senders on 127.0.0.1 and ::1, and network namespaces
// made by the test (skipped without root).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../common/childprocess.h"
#include "../common/selfrerun.h"
#include "../common/testneeds.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "knl_testsupport.h"

using namespace knltest;

namespace {

std::vector<std::string> g_vecAsserts;
std::mutex g_lockAsserts;
bool RecordAssert(const char *pszMessage, const char *, int)
{
    std::lock_guard<std::mutex> l(g_lockAsserts);
    g_vecAsserts.push_back(pszMessage ? pszMessage : "");
    return true;
}
bool BAssertSeen(const std::string &sPart)
{
    std::lock_guard<std::mutex> l(g_lockAsserts);
    for (const std::string &s : g_vecAsserts)
        if (s.find(sPart) != std::string::npos)
            return true;
    return false;
}

std::string TempOutputPath(const char *pszTag)
{
    return std::string("/tmp/knl-") + pszTag + "-" + std::to_string(getpid()) + ".txt";
}

// Runs the python3 sender; ends it (if still running) and removes its output when it goes.
class CPythonSender
{
public:
    explicit CPythonSender(const std::vector<std::string> &vecArgs, const char *pszTag = "sender")
        : m_sOut(TempOutputPath(pszTag))
    {
        std::vector<std::string> v = {"/usr/bin/python3", PythonSenderPath()};
        v.insert(v.end(), vecArgs.begin(), vecArgs.end());
        m_pChild = std::make_unique<CChildProcess>(v, m_sOut);
    }
    ~CPythonSender()
    {
        m_pChild.reset();
        unlink(m_sOut.c_str());
    }
    bool BExited() { return m_pChild->BExited(); }
    std::string Output() { return m_pChild->Output(); }

private:
    std::string m_sOut;
    std::unique_ptr<CChildProcess> m_pChild;
};

// A free UDP port of the family, for a sender that must bind before the test knows it.
uint16 FreeUDPPort(bool bIPv6)
{
    int h = socket(bIPv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    sockaddr_storage ss{};
    socklen_t cb;
    if (bIPv6) {
        auto *p = (sockaddr_in6 *)&ss;
        p->sin6_family = AF_INET6;
        p->sin6_addr = in6addr_loopback;
        cb = sizeof(*p);
    } else {
        auto *p = (sockaddr_in *)&ss;
        p->sin_family = AF_INET;
        p->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        cb = sizeof(*p);
    }
    bind(h, (sockaddr *)&ss, cb);
    getsockname(h, (sockaddr *)&ss, &cb);
    close(h);
    return bIPv6 ? ntohs(((sockaddr_in6 *)&ss)->sin6_port) : ntohs(((sockaddr_in *)&ss)->sin_port);
}

CIPAndPort Loopback(bool bIPv6, uint16 nPort)
{
    CIPAndPort a;
    a.BSetFromString(bIPv6 ? "::1" : "127.0.0.1");
    a.SetPort(nPort);
    return a;
}

class KnlSockets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_vecAsserts.clear();
        SetAssertHookForTesting(RecordAssert);
        KelvoNetworkingSockets_SetManualPollMode(true);
        SetRequestTOSForTest(true);
        m_nFdBaseline = CountOpenDescriptors();
    }
    void TearDown() override
    {
        SetAssertHookForTesting(nullptr);
        EXPECT_EQ(CountOpenDescriptors(), m_nFdBaseline);
        EXPECT_FALSE(BServiceThreadRunning());
    }
    int m_nFdBaseline = 0;
};

class KnlSocketsRegressions : public KnlSockets
{
};

// What a test callback saw.
struct Received
{
    std::mutex m_lock;
    std::atomic<int> m_nCount{0};
    std::vector<std::string> m_vecPayloads;
    std::vector<CIPAndPort> m_vecFrom;
    std::vector<int> m_vecLengths;
    std::vector<int> m_vecTOS;
    bool m_bKeepPayloads = true;
};

void RecordCallback(const RecvPktInfo_t &info, void *pContext)
{
    Received *p = static_cast<Received *>(pContext);
    std::lock_guard<std::mutex> l(p->m_lock);
    if (p->m_bKeepPayloads)
        p->m_vecPayloads.emplace_back((const char *)info.m_pPkt, info.m_cbPkt);
    p->m_vecFrom.push_back(info.m_adrFrom);
    p->m_vecLengths.push_back(info.m_cbPkt);
    p->m_vecTOS.push_back(info.m_tos);
    p->m_nCount.fetch_add(1);
}

IRawUDPSocket *OpenRaw(Received *pRecv, const char *pszBind, int *pnFamilies, char (&err)[1024])
{
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    if (pszBind)
        addr.ParseString(pszBind);
    KelvoNetworkingGlobalLock lock("test");
    return OpenRawUDPSocket(RecordCallback, pRecv, err, &addr, pnFamilies);
}

void CloseRaw(IRawUDPSocket *p)
{
    KelvoNetworkingGlobalLock lock("test");
    p->Close();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// End to end: a python sender, a bound socket, the service thread or manual polling
// ---------------------------------------------------------------------------------------------

namespace {

struct EndToEndCase
{
    bool bServiceThread;
    bool bIPv6;
};

// The bound socket's receiver: checks each datagram and, every 200th, tells the sender to go on.
struct BoundReceiver
{
    IBoundUDPSocket *m_pSock = nullptr;
    CIPAndPort m_adrSender;
    int m_nExpectTOS = 0;
    int m_cbExpect = 0;
    std::atomic<int> m_nCount{0};
    std::atomic<int> m_nBad{0};

    static void Callback(const RecvPktInfo_t &info, void *pContext)
    {
        BoundReceiver *p = static_cast<BoundReceiver *>(pContext);
        int n = p->m_nCount.fetch_add(1) + 1;
        if (!info.m_adrFrom.BEqual(p->m_adrSender) || info.m_cbPkt != p->m_cbExpect || info.m_tos != p->m_nExpectTOS)
            p->m_nBad.fetch_add(1);
        if (n % 200 == 0)
            p->m_pSock->BSendRawPacket("go", 2);
    }
};

class KnlEndToEnd : public KnlSockets, public ::testing::WithParamInterface<EndToEndCase>
{
};

void RunEndToEnd(bool bServiceThread, bool bIPv6, int nCount, int nTOSSent, int nExpectTOS)
{
    KelvoNetworkingSockets_SetManualPollMode(!bServiceThread);
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    EXPECT_EQ(BServiceThreadRunning(), bServiceThread);

    uint16 nSenderPort = FreeUDPPort(bIPv6);
    BoundReceiver recv;
    recv.m_adrSender = Loopback(bIPv6, nSenderPort);
    recv.m_nExpectTOS = nExpectTOS;
    recv.m_cbExpect = 100;
    char err[1024];
    {
        KelvoNetworkingGlobalLock lock("test");
        recv.m_pSock = OpenUDPSocketBoundToHost(recv.m_adrSender, BoundReceiver::Callback, &recv, err);
    }
    ASSERT_NE(recv.m_pSock, nullptr) << err;
    uint16 nPort = recv.m_pSock->GetRawSock()->m_boundAddr.m_port;
    {
        // The sender's port was free when chosen; another test may take it before the sender binds
        // it (the sender then ends at once with "Address already in use", having sent nothing, so
        // the callback has not run): then the sender starts again on another port.
        std::unique_ptr<CPythonSender> pSender;
        for (int nTry = 0; nTry < 5; ++nTry) {
            if (nTry > 0) {
                nSenderPort = FreeUDPPort(bIPv6);
                recv.m_adrSender = Loopback(bIPv6, nSenderPort);
            }
            pSender = std::make_unique<CPythonSender>(std::vector<std::string>{
                "--host", bIPv6 ? "::1" : "127.0.0.1", "--port", std::to_string(nPort), "--count", std::to_string(nCount),
                "--size", "100", "--tos", std::to_string(nTOSSent), "--window", "200", "--bind-port",
                std::to_string(nSenderPort)});
            WaitFor([&] { return recv.m_nCount.load() > 0 || pSender->BExited(); }, 30000, !bServiceThread);
            if (recv.m_nCount.load() > 0 || pSender->Output().find("Address already in use") == std::string::npos)
                break;
        }
        CPythonSender &sender = *pSender;
        EXPECT_TRUE(WaitFor([&] { return recv.m_nCount.load() >= nCount; }, 120000, !bServiceThread))
            << recv.m_nCount.load() << " of " << nCount;
        EXPECT_TRUE(WaitFor([&] { return sender.BExited(); }, 30000, !bServiceThread));
        EXPECT_NE(sender.Output().find("sent " + std::to_string(nCount)), std::string::npos) << sender.Output();
    }
    EXPECT_EQ(recv.m_nCount.load(), nCount);
    EXPECT_EQ(recv.m_nBad.load(), 0);
    {
        KelvoNetworkingGlobalLock lock("test");
        recv.m_pSock->Close();
    }
}

} // namespace

TEST_P(KnlEndToEnd, TenThousandDatagramsReachTheBoundSocket)
{
    RunEndToEnd(GetParam().bServiceThread, GetParam().bIPv6, 10000, 0xB8, 0xB8);
}

TEST_P(KnlEndToEnd, WithoutTOSReportingTheTOSReadsUnknown)
{
    SetRequestTOSForTest(false);
    RunEndToEnd(GetParam().bServiceThread, GetParam().bIPv6, 200, 0xB8, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Modes, KnlEndToEnd,
                         ::testing::Values(EndToEndCase{true, false}, EndToEndCase{true, true},
                                           EndToEndCase{false, false}, EndToEndCase{false, true}),
                         [](const ::testing::TestParamInfo<EndToEndCase> &i) {
                             return std::string(i.param.bServiceThread ? "ServiceThread" : "ManualPoll") +
                                    (i.param.bIPv6 ? "IPv6" : "IPv4");
                         });

// ---------------------------------------------------------------------------------------------
// Raw sockets
// ---------------------------------------------------------------------------------------------

TEST_F(KnlSockets, OpeningBeforeLowLevelSupportFails)
{
    Received r;
    char err[1024];
    int nFamilies = -1;
    EXPECT_EQ(OpenRaw(&r, nullptr, &nFamilies, err), nullptr);
    EXPECT_STREQ(err, "Internal order of operations bug.  Can't create socket, because low level systems not initialized");
}

TEST_F(KnlSockets, AddressFamilyRequests)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    struct Row
    {
        const char *pszBind; // null: the any-address
        int nRequest;
        int nServed;         // 0: fails
        const char *pszError;
    };
    const Row rows[] = {
        {nullptr, -1, 3, ""},
        {nullptr, 3, 3, ""},
        {nullptr, 2, 2, ""},
        {nullptr, 1, 1, ""},
        {nullptr, 0, 0, "Invalid address families"},
        {"127.0.0.1", 2, 0, "Invalid address family request when binding to IPv4 address"},
        {"127.0.0.1", -1, 1, ""},
        {"::1", 1, 0, "Invalid address family request when binding to IPv6 address"},
        {"::1", -1, 2, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.pszBind ? row.pszBind : "any") + " request " + std::to_string(row.nRequest));
        Received r;
        char err[1024];
        int nFamilies = row.nRequest;
        IRawUDPSocket *p = OpenRaw(&r, row.pszBind, &nFamilies, err);
        if (row.nServed == 0) {
            EXPECT_EQ(p, nullptr);
            EXPECT_STREQ(err, row.pszError);
            continue;
        }
        ASSERT_NE(p, nullptr) << err;
        EXPECT_EQ(nFamilies, row.nServed);
        EXPECT_NE(p->m_boundAddr.m_port, 0);
        CloseRaw(p);
    }
    KelvoNetworkingSockets_Poll(0); // reaps
}

TEST_F(KnlSockets, IPv4SenderOnDualStackSocketReadsAsPlainIPv4)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    Received r;
    char err[1024];
    int nFamilies = -1;
    IRawUDPSocket *p = OpenRaw(&r, nullptr, &nFamilies, err);
    ASSERT_NE(p, nullptr) << err;
    ASSERT_EQ(nFamilies, 3);
    CPythonSender sender({"--host", "127.0.0.1", "--port", std::to_string(p->m_boundAddr.m_port), "--count", "3"});
    EXPECT_TRUE(WaitFor([&] { return r.m_nCount.load() >= 3; }, 30000, true));
    {
        std::lock_guard<std::mutex> l(r.m_lock);
        ASSERT_GE(r.m_vecFrom.size(), 1u);
        EXPECT_EQ(r.m_vecFrom[0].GetType(), k_EIPTypeV4);
        EXPECT_EQ(r.m_vecFrom[0].GetIPv4(), 0x7f000001u);
    }
    CloseRaw(p);
}

namespace {
struct SelfClosing
{
    IRawUDPSocket *m_pSock = nullptr;
    std::atomic<int> m_nCount{0};
    static void Callback(const RecvPktInfo_t &, void *pContext)
    {
        auto *p = static_cast<SelfClosing *>(pContext);
        p->m_nCount.fetch_add(1);
        p->m_pSock->Close();
    }
};
} // namespace

TEST_F(KnlSockets, SocketClosedInItsCallbackGetsNothingMoreAndIsReaped)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    int nFdsBefore = CountOpenDescriptors();
    SelfClosing sc;
    char err[1024];
    KelvoNetworkingIPAddr bind;
    bind.ParseString("127.0.0.1");
    {
        KelvoNetworkingGlobalLock lock("test");
        sc.m_pSock = OpenRawUDPSocket(SelfClosing::Callback, &sc, err, &bind, nullptr);
    }
    ASSERT_NE(sc.m_pSock, nullptr) << err;
    EXPECT_EQ(CountOpenDescriptors(), nFdsBefore + 1);
    CPythonSender sender({"--host", "127.0.0.1", "--port", std::to_string(sc.m_pSock->m_boundAddr.m_port), "--count",
                          "5"});
    EXPECT_TRUE(WaitFor([&] { return sender.BExited(); }, 30000, false));
    EXPECT_TRUE(WaitFor([&] { return sc.m_nCount.load() >= 1; }, 30000, true));
    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(sc.m_nCount.load(), 1);
    EXPECT_EQ(CountOpenDescriptors(), nFdsBefore);
}

namespace {
std::mutex g_lockSpew;
std::vector<std::string> g_vecSpew;
void CaptureSpew(int, const char *pszMsg)
{
    std::lock_guard<std::mutex> l(g_lockSpew);
    g_vecSpew.push_back(pszMsg);
}
std::vector<std::string> TakeSpew(const char *pszContaining = nullptr)
{
    std::lock_guard<std::mutex> l(g_lockSpew);
    std::vector<std::string> v;
    for (std::string &s : g_vecSpew)
        if (!pszContaining || s.find(pszContaining) != std::string::npos)
            v.push_back(s);
    g_vecSpew.clear();
    return v;
}
} // namespace

TEST_F(KnlSockets, PacketTraceAndGatherSends)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    CTestNetworkingUtils utils;
    utils.SetDebugOutputFunction(5, CaptureSpew);
    Received rA, rB;
    char err[1024];
    IRawUDPSocket *pA = OpenRaw(&rA, "127.0.0.1", nullptr, err);
    IRawUDPSocket *pB = OpenRaw(&rB, "127.0.0.1", nullptr, err);
    ASSERT_TRUE(pA && pB) << err;
    CIPAndPort toB = Loopback(false, pB->m_boundAddr.m_port);
    std::string sPkt(100, '\0');
    for (int i = 0; i < 100; ++i)
        sPkt[i] = (char)i;

    auto SendAndReceive = [&](int nTraceBytes) {
        int32 n = nTraceBytes;
        utils.SetConfigValue(k_EKelvoNetworkingConfig_PacketTraceMaxBytes, k_EKelvoNetworkingConfigScope_Global, 0,
                             k_EKelvoNetworkingConfigType_Int32, &n);
        TakeSpew();
        int nBefore = rB.m_nCount.load();
        {
            KelvoNetworkingGlobalLock lock("test");
            EXPECT_TRUE(pA->BSendRawPacket(sPkt.data(), (int)sPkt.size(), toB));
        }
        EXPECT_TRUE(WaitFor([&] { return rB.m_nCount.load() > nBefore; }, 30000, true));
        return TakeSpew();
    };

    std::vector<std::string> v = SendAndReceive(0);
    ASSERT_EQ(v.size(), 2u);
    char szExpectSend[128];
    snprintf(szExpectSend, sizeof(szExpectSend), "[Trace Send] 127.0.0.1:%u -> 127.0.0.1:%u | 100 bytes",
             pA->m_boundAddr.m_port, pB->m_boundAddr.m_port);
    EXPECT_EQ(v[0], szExpectSend);
    char szExpectRecv[128];
    snprintf(szExpectRecv, sizeof(szExpectRecv), "[Trace Recv] 127.0.0.1:%u <- 127.0.0.1:%u | 100 bytes",
             pB->m_boundAddr.m_port, pA->m_boundAddr.m_port);
    EXPECT_EQ(v[1], szExpectRecv);

    v = SendAndReceive(20);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[1], "     00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
    EXPECT_EQ(v[2], "     10 11 12 13");
    EXPECT_EQ(v[4], v[1]);
    EXPECT_EQ(v[5], v[2]);

    // Off again; a gather of three chunks leaves as one datagram.
    int32 nOff = -1;
    utils.SetConfigValue(k_EKelvoNetworkingConfig_PacketTraceMaxBytes, k_EKelvoNetworkingConfigScope_Global, 0,
                         k_EKelvoNetworkingConfigType_Int32, &nOff);
    int nBefore = rB.m_nCount.load();
    iovec_t chunks[3] = {{"abc", 3}, {"defg", 4}, {"h", 1}};
    {
        KelvoNetworkingGlobalLock lock("test");
        EXPECT_TRUE(pA->BSendRawPacketGather(3, chunks, toB));
    }
    EXPECT_TRUE(WaitFor([&] { return rB.m_nCount.load() > nBefore; }, 30000, true));
    {
        std::lock_guard<std::mutex> l(rB.m_lock);
        EXPECT_EQ(rB.m_vecPayloads.back(), "abcdefgh");
    }
    EXPECT_TRUE(TakeSpew().empty());
    utils.SetDebugOutputFunction(0, nullptr);
    CloseRaw(pA);
    CloseRaw(pB);
}

TEST_F(KnlSocketsRegressions, DatagramsLongerThanTheBufferAreDroppedNotCut)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    Received r;
    char err[1024];
    IRawUDPSocket *p = OpenRaw(&r, "127.0.0.1", nullptr, err);
    ASSERT_NE(p, nullptr) << err;
    int64 nDroppedBefore = GetDroppedOversizeDatagramCount();
    {
        CPythonSender big({"--host", "127.0.0.1", "--port", std::to_string(p->m_boundAddr.m_port), "--size", "3000"});
        EXPECT_TRUE(WaitFor([&] { return big.BExited(); }, 30000, false));
    }
    CPythonSender small({"--host", "127.0.0.1", "--port", std::to_string(p->m_boundAddr.m_port), "--size", "2324"});
    EXPECT_TRUE(WaitFor([&] { return r.m_nCount.load() >= 1; }, 30000, true));
    EXPECT_EQ(GetDroppedOversizeDatagramCount(), nDroppedBefore + 1);
    {
        std::lock_guard<std::mutex> l(r.m_lock);
        ASSERT_EQ(r.m_vecLengths.size(), 1u);
        EXPECT_EQ(r.m_vecLengths[0], 2324);
    }
    CloseRaw(p);
}

namespace {
// A plain UDP socket of the test on 127.0.0.1, sending to a port of ours.
class CPlainSender
{
public:
    CPlainSender()
    {
        m_h = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_storage ss;
        socklen_t cb = (socklen_t)Loopback(false, 0).ToSockaddr(&ss, sizeof(ss));
        bind(m_h, (const sockaddr *)&ss, cb);
        cb = sizeof(ss);
        getsockname(m_h, (sockaddr *)&ss, &cb);
        m_nPort = ntohs(((const sockaddr_in *)&ss)->sin_port);
    }
    ~CPlainSender() { close(m_h); }
    bool BSend(uint16 nToPort, const std::string &s) const
    {
        sockaddr_storage ss;
        socklen_t cb = (socklen_t)Loopback(false, nToPort).ToSockaddr(&ss, sizeof(ss));
        return sendto(m_h, s.data(), s.size(), 0, (const sockaddr *)&ss, cb) == (ssize_t)s.size();
    }
    uint16 m_nPort = 0;

private:
    int m_h = -1;
};
} // namespace

// Datagrams are read from the system several at a time: a burst of one batch, of a batch and
// one, and of several batches, with a stranger's datagrams and an oversized one of the host's
// mixed in, all waiting before one poll: that poll hands every valid datagram of the host to the
// bound socket, whole and in the order sent; the stranger's are ignored, the oversized dropped.
TEST_F(KnlSockets, ABurstOverSeveralReadBatchesArrivesWholeAndInOrderInOnePoll)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    CPlainSender host, stranger;
    for (int nBurst : {16, 17, 75}) {
        SCOPED_TRACE(nBurst);
        Received r;
        char err[1024];
        IBoundUDPSocket *pSock = nullptr;
        {
            KelvoNetworkingGlobalLock lock("test");
            pSock = OpenUDPSocketBoundToHost(Loopback(false, host.m_nPort), RecordCallback, &r, err);
        }
        ASSERT_NE(pSock, nullptr) << err;
        const uint16 nPort = pSock->GetRawSock()->m_boundAddr.m_port;
        const int64 nDroppedBefore = GetDroppedOversizeDatagramCount();
        std::vector<std::string> vecSent;
        for (int i = 0; i < nBurst; ++i) {
            // Lengths spread over 1 to 1300, each datagram naming its place.
            std::string s = std::to_string(i) + ":";
            s.resize(size_t(1 + (i * 97) % 1300), char('a' + i % 26));
            ASSERT_TRUE(host.BSend(nPort, s));
            vecSent.push_back(s);
            if (i % 5 == 2) {
                ASSERT_TRUE(stranger.BSend(nPort, "stray " + std::to_string(i)));
            }
            if (i == nBurst / 2) {
                ASSERT_TRUE(host.BSend(nPort, std::string(3000, 'x')));
            }
        }
        KelvoNetworkingSockets_Poll(0);
        EXPECT_EQ(GetDroppedOversizeDatagramCount(), nDroppedBefore + 1);
        {
            std::lock_guard<std::mutex> l(r.m_lock);
            size_t nSame = 0;
            while (nSame < vecSent.size() && nSame < r.m_vecPayloads.size() && r.m_vecPayloads[nSame] == vecSent[nSame])
                ++nSame;
            EXPECT_EQ(nSame, vecSent.size()) << "the first " << nSame << " of " << r.m_vecPayloads.size()
                                             << " received are those sent";
            EXPECT_EQ(r.m_vecPayloads.size(), vecSent.size());
        }
        KelvoNetworkingGlobalLock lock("test");
        pSock->Close();
    }
}

namespace {
// The batch send's system call in the test: the real one, or one that takes only part of what
// it is given the way sendmmsg does (the datagrams before a refused one go, then the count;
// -1 when the first is refused).
int s_nSendBatchCalls = 0;
int s_nSendBatchRefuseAt = -1; // overall index of the datagram refused, -1: none
int s_nSendBatchSeen = 0;      // datagrams offered so far

int PartialSendBatch(int fd, mmsghdr *pMsgs, unsigned int nMsgs, int nFlags)
{
    ++s_nSendBatchCalls;
    unsigned int nTake = nMsgs;
    if (s_nSendBatchRefuseAt >= s_nSendBatchSeen && s_nSendBatchRefuseAt < s_nSendBatchSeen + int(nMsgs))
        nTake = unsigned(s_nSendBatchRefuseAt - s_nSendBatchSeen);
    s_nSendBatchSeen += int(nMsgs);
    if (nTake == 0) {
        errno = EAGAIN;
        return -1;
    }
    return sendmmsg(fd, pMsgs, nTake, nFlags);
}
} // namespace

// A batch send hands its datagrams to the system in order, in calls of up to 64; what the
// system refuses ends the batch: the count says how many went, exactly those arrive, and the
// rest never do. With a fake send condition on, every datagram goes through the conditions
// instead (here a loss of all: each counts as sent, none arrives, no batch call is made).
TEST_F(KnlSockets, BatchSendReportsHowManyTheSystemTookAndOnlyThoseArrive)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    struct Row
    {
        int nDatagrams;
        int nRefuseAt; // -1: the system takes everything
        bool bFakeLoss;
        int nExpectSent;
        int nExpectCalls;
    } rows[] = {
        {5, -1, false, 5, 1},   {64, -1, false, 64, 1},  {150, -1, false, 150, 3}, {5, 3, false, 3, 1},
        {5, 0, false, 0, 1},    {150, 64, false, 64, 2}, {150, 100, false, 100, 2}, {20, -1, true, 20, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.nDatagrams << " refuse at " << row.nRefuseAt << " fake loss "
                                        << row.bFakeLoss);
        Received rA, rB;
        char err[1024];
        IRawUDPSocket *pA = OpenRaw(&rA, "127.0.0.1", nullptr, err);
        IRawUDPSocket *pB = OpenRaw(&rB, "127.0.0.1", nullptr, err);
        ASSERT_TRUE(pA && pB) << err;
        const CIPAndPort toB = Loopback(false, pB->m_boundAddr.m_port);
        std::vector<std::string> vecPayloads;
        std::vector<iovec_t> vecDatagrams;
        for (int i = 0; i < row.nDatagrams; ++i) {
            std::string s = std::to_string(i) + ":";
            s.resize(size_t(1 + (i * 53) % 1300), char('a' + i % 26));
            vecPayloads.push_back(s);
        }
        for (const std::string &s : vecPayloads)
            vecDatagrams.push_back(iovec_t{s.data(), s.size()});
        s_nSendBatchCalls = s_nSendBatchSeen = 0;
        s_nSendBatchRefuseAt = row.nRefuseAt;
        SetSendBatchSystemCallForTest(PartialSendBatch);
        GlobalConfig::FakePacketLoss_Send.Set(row.bFakeLoss ? 100.0f : 0.0f);
        int nSent = -1;
        {
            KelvoNetworkingGlobalLock lock("test");
            nSent = pA->SendRawPacketBatch(row.nDatagrams, vecDatagrams.data(), toB);
        }
        GlobalConfig::FakePacketLoss_Send.Set(0.0f);
        SetSendBatchSystemCallForTest(nullptr);
        EXPECT_EQ(nSent, row.nExpectSent);
        EXPECT_EQ(s_nSendBatchCalls, row.nExpectCalls);
        // A marker sent after the batch: once it is read, everything the batch sent has been.
        {
            KelvoNetworkingGlobalLock lock("test");
            ASSERT_TRUE(pA->BSendRawPacket("end", 3, toB));
        }
        EXPECT_TRUE(WaitFor(
            [&] {
                std::lock_guard<std::mutex> l(rB.m_lock);
                return !rB.m_vecPayloads.empty() && rB.m_vecPayloads.back() == "end";
            },
            30000, true));
        {
            std::lock_guard<std::mutex> l(rB.m_lock);
            const size_t nArrived = rB.m_vecPayloads.empty() ? 0 : rB.m_vecPayloads.size() - 1;
            const size_t nExpectArrived = row.bFakeLoss ? 0 : size_t(row.nExpectSent);
            ASSERT_EQ(nArrived, nExpectArrived);
            for (size_t i = 0; i < nArrived; ++i)
                EXPECT_EQ(rB.m_vecPayloads[i], vecPayloads[i]) << i;
        }
        CloseRaw(pA);
        CloseRaw(pB);
    }
}

// Runs of datagrams of one size go to the system as segmented sends, which it cuts into the
// same datagrams: every datagram arrives whole, in order, and the count says all went. Rows:
// runs longer than one send takes (64 datagrams, 65,000 bytes), runs broken by shorter and
// longer datagrams, sizes that never repeat.
TEST_F(KnlSockets, BatchRunsOfOneSizeArriveAsTheSameDatagrams)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    struct Row
    {
        const char *pszName;
        std::vector<size_t> vecSizes;
    };
    std::vector<Row> rows = {
        {"150 full", std::vector<size_t>(150, 1300)},
        {"small ones, more than 64", std::vector<size_t>(200, 40)},
        {"runs broken by a shorter one", {1300, 1300, 1300, 700, 1300, 1300, 5, 5}},
        {"never the same", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"broken by a longer one", {500, 500, 1300, 500, 500, 500, 1300, 1300}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        Received rA, rB;
        char err[1024];
        IRawUDPSocket *pA = OpenRaw(&rA, "127.0.0.1", nullptr, err);
        IRawUDPSocket *pB = OpenRaw(&rB, "127.0.0.1", nullptr, err);
        ASSERT_TRUE(pA && pB) << err;
        const CIPAndPort toB = Loopback(false, pB->m_boundAddr.m_port);
        std::vector<std::string> vecPayloads;
        std::vector<iovec_t> vecDatagrams;
        for (size_t i = 0; i < row.vecSizes.size(); ++i) {
            std::string s = std::to_string(i) + ":";
            s.resize(row.vecSizes[i], char('a' + i % 26));
            vecPayloads.push_back(s);
        }
        for (const std::string &s : vecPayloads)
            vecDatagrams.push_back(iovec_t{s.data(), s.size()});
        int nSent = -1;
        {
            KelvoNetworkingGlobalLock lock("test");
            nSent = pA->SendRawPacketBatch(int(vecDatagrams.size()), vecDatagrams.data(), toB);
            ASSERT_TRUE(pA->BSendRawPacket("end", 3, toB));
        }
        EXPECT_EQ(nSent, int(vecDatagrams.size()));
        EXPECT_TRUE(WaitFor(
            [&] {
                std::lock_guard<std::mutex> l(rB.m_lock);
                return !rB.m_vecPayloads.empty() && rB.m_vecPayloads.back() == "end";
            },
            30000, true));
        {
            std::lock_guard<std::mutex> l(rB.m_lock);
            ASSERT_EQ(rB.m_vecPayloads.size(), vecPayloads.size() + 1);
            for (size_t i = 0; i < vecPayloads.size(); ++i)
                EXPECT_EQ(rB.m_vecPayloads[i], vecPayloads[i]) << i;
        }
        CloseRaw(pA);
        CloseRaw(pB);
    }
}

// ---------------------------------------------------------------------------------------------
// Low-level support, service thread and polling
// ---------------------------------------------------------------------------------------------

namespace {
class CFlagThinker : public IThinker
{
public:
    void Think(int64) override { m_nThinks.fetch_add(1); }
    std::atomic<int> m_nThinks{0};
};
} // namespace

TEST_F(KnlSockets, ReferencesStartAndStopTheServiceThread)
{
    KelvoNetworkingSockets_SetManualPollMode(false);
    auto *pRef1 = new CLowLevelRef;
    auto *pRef2 = new CLowLevelRef;
    ASSERT_TRUE(pRef1->BOK() && pRef2->BOK());
    EXPECT_TRUE(BServiceThreadRunning());
    delete pRef1;
    EXPECT_TRUE(BServiceThreadRunning());
    delete pRef2;
    EXPECT_FALSE(BServiceThreadRunning());
    EXPECT_EQ(CountOpenDescriptors(), m_nFdBaseline);
}

TEST_F(KnlSockets, ManualModeTogglesStopAndStartTheThread)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    EXPECT_FALSE(BServiceThreadRunning());
    KelvoNetworkingSockets_SetManualPollMode(false);
    EXPECT_TRUE(BServiceThreadRunning());
    // The service thread runs thinkers by itself.
    CFlagThinker t;
    t.SetNextThinkTime(GetLocalTimestampUsec() + 1000);
    EXPECT_TRUE(WaitFor([&] { return t.m_nThinks.load() == 1; }, 30000, false));
    KelvoNetworkingSockets_SetManualPollMode(true);
    EXPECT_FALSE(BServiceThreadRunning());
}

TEST_F(KnlSockets, PollZeroRunsOneIterationOnlyWhenTheLockIsFree)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    CFlagThinker t;
    t.SetNextThinkTime(GetLocalTimestampUsec() - 1);

    std::atomic<bool> bHeld{false}, bRelease{false};
    std::thread holder([&] {
        KelvoNetworkingGlobalLock::Lock("holder");
        bHeld = true;
        while (!bRelease)
            std::this_thread::yield();
        KelvoNetworkingGlobalLock::Unlock();
    });
    while (!bHeld)
        std::this_thread::yield();
    int64 nIterations = ServiceIterationCountForTest();
    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(ServiceIterationCountForTest(), nIterations);
    EXPECT_EQ(t.m_nThinks.load(), 0);
    bRelease = true;
    holder.join();

    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(ServiceIterationCountForTest(), nIterations + 1);
    EXPECT_EQ(t.m_nThinks.load(), 1);
}

namespace {
// Schedules itself again whenever it thinks, as a connection re-arms its timers.
class CReArmingThinker : public IThinker
{
public:
    void Think(int64 usecNow) override
    {
        ++m_nThinks;
        SetNextThinkTime(usecNow + k_usecAgain);
    }
    static constexpr int64 k_usecAgain = 50000;
    int m_nThinks = 0;
};

// A datagram's callback making the thinker due soon, as a received packet schedules its ack.
void ScheduleThinkerCallback(const RecvPktInfo_t &info, void *pContext)
{
    static_cast<CReArmingThinker *>(pContext)->EnsureMinThinkTime(info.m_usecNow + 10000);
}
} // namespace

// A think time that becomes the earliest while a poll runs, set by the polling thread itself (a
// thinker re-arming, a datagram's callback scheduling one), sends no wake datagram: that thread
// takes its next wait from the think queue. Set from outside a poll, it still wakes the loop.
TEST_F(KnlSockets, ThinkTimesSetByThePollingThreadSendNoWakeDatagram)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    ASSERT_EQ(GetNextThinkTime(), k_nThinkTime_Never);
    CReArmingThinker t;
    t.SetNextThinkTime(GetLocalTimestampUsec() - 1);
    EXPECT_EQ(DrainWakeDatagramsForTest(), 1);

    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(t.m_nThinks, 1);
    EXPECT_TRUE(t.IsScheduled());
    EXPECT_EQ(DrainWakeDatagramsForTest(), 0);
    EXPECT_LE(ServiceThreadWaitTimeMs(1000), int(CReArmingThinker::k_usecAgain / 1000));
    t.ClearNextThinkTime();

    char err[1024];
    KelvoNetworkingIPAddr bind;
    bind.ParseString("127.0.0.1");
    IRawUDPSocket *pSock = nullptr;
    {
        KelvoNetworkingGlobalLock lock("test");
        pSock = OpenRawUDPSocket(ScheduleThinkerCallback, &t, err, &bind, nullptr);
    }
    ASSERT_NE(pSock, nullptr) << err;
    DrainWakeDatagramsForTest();
    CPlainSender sender;
    ASSERT_TRUE(sender.BSend(pSock->m_boundAddr.m_port, "ack me"));
    for (int i = 0; i < 3000 && !t.IsScheduled(); ++i)
        KelvoNetworkingSockets_Poll(100);
    EXPECT_TRUE(t.IsScheduled());
    EXPECT_EQ(DrainWakeDatagramsForTest(), 0);
    EXPECT_EQ(t.m_nThinks, 1);
    t.ClearNextThinkTime();
    CloseRaw(pSock);
    KelvoNetworkingSockets_Poll(0);
}

TEST_F(KnlSocketsRegressions, ASecondPollerReturnsAtOnce)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    int64 nIterations = ServiceIterationCountForTest();
    std::thread first([] { KelvoNetworkingSockets_Poll(1000); });
    while (!BPollInProgressForTest())
        std::this_thread::yield();
    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(ServiceIterationCountForTest(), nIterations);
    first.join();
    EXPECT_EQ(ServiceIterationCountForTest(), nIterations + 1);
}

TEST_F(KnlSockets, WaitTimeFollowsTheNextThinker)
{
    InstallTestClockAtNow();
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    EXPECT_EQ(ServiceThreadWaitTimeMs(5000), 1000);
    EXPECT_EQ(ServiceThreadWaitTimeMs(300), 300);
    CFlagThinker t;
    struct Row
    {
        int64 usecAhead;
        int msWait;
    };
    for (Row r : {Row{2400, 2}, Row{2600, 3}, Row{0, 0}, Row{-50, 0}, Row{100, 1}, Row{5000000, 1000}}) {
        t.SetNextThinkTime(GetLocalTimestampUsec() + r.usecAhead);
        EXPECT_EQ(ServiceThreadWaitTimeMs(5000), r.msWait) << r.usecAhead;
    }
    t.ClearNextThinkTime();
}

TEST_F(KnlSockets, TheTestClockDrivesThinkersInSlices)
{
    // A thinker 5 s ahead on the test clock runs once the clock has moved 5 s in slices, even
    // though the library cuts single steps above 1.1 s.
    InstallTestClockAtNow();
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    CFlagThinker t;
    int64 usecStart = GetLocalTimestampUsec();
    t.SetNextThinkTime(usecStart + 5 * k_nMillion);
    AdvanceTestClockAndPoll(4900000);
    EXPECT_EQ(t.m_nThinks.load(), 0);
    AdvanceTestClockAndPoll(200000);
    EXPECT_EQ(t.m_nThinks.load(), 1);
    EXPECT_EQ(GetLocalTimestampUsec() - usecStart, 5100000);
}

namespace {
// Two sockets that hand every datagram to each other, so each drain round finds the other
// one ready again.
struct Relay
{
    IRawUDPSocket *m_pSock[2] = {};
    std::atomic<bool> m_bRelay{true};
    std::atomic<int64> m_nForwarded{0};
    static void Callback0(const RecvPktInfo_t &info, void *p) { static_cast<Relay *>(p)->Forward(info, 1); }
    static void Callback1(const RecvPktInfo_t &info, void *p) { static_cast<Relay *>(p)->Forward(info, 0); }
    void Forward(const RecvPktInfo_t &info, int iTo)
    {
        if (!m_bRelay.load() || BAssertSeen("Failed to drain"))
            return;
        CIPAndPort to = Loopback(false, m_pSock[iTo]->m_boundAddr.m_port);
        m_pSock[1 - iTo]->BSendRawPacket(info.m_pPkt, info.m_cbPkt, to);
        m_nForwarded.fetch_add(1);
    }
};
} // namespace

TEST_F(KnlSockets, AFloodEndsTheDrainAfter500RoundsAndThinkersStillRun)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    Relay relay;
    char err[1024];
    KelvoNetworkingIPAddr bind;
    bind.ParseString("127.0.0.1");
    {
        KelvoNetworkingGlobalLock lock("test");
        relay.m_pSock[0] = OpenRawUDPSocket(Relay::Callback0, &relay, err, &bind, nullptr);
        relay.m_pSock[1] = OpenRawUDPSocket(Relay::Callback1, &relay, err, &bind, nullptr);
    }
    ASSERT_TRUE(relay.m_pSock[0] && relay.m_pSock[1]) << err;
    {
        CPythonSender flood({"--host", "127.0.0.1", "--port", std::to_string(relay.m_pSock[0]->m_boundAddr.m_port),
                             "--count", "50"});
        EXPECT_TRUE(WaitFor([&] { return flood.BExited(); }, 30000, false));
    }
    CFlagThinker t;
    t.SetNextThinkTime(GetLocalTimestampUsec() - 1);
    EXPECT_TRUE(WaitFor([&] { return BAssertSeen("Failed to drain all sockets after iterating 501 times?"); }, 60000,
                        true));
    EXPECT_GE(relay.m_nForwarded.load(), 500);
    EXPECT_GE(t.m_nThinks.load(), 1);
    relay.m_bRelay = false;
    KelvoNetworkingSockets_Poll(0);
    {
        KelvoNetworkingGlobalLock lock("test");
        relay.m_pSock[0]->Close();
        relay.m_pSock[1]->Close();
    }
}

TEST_F(KnlSocketsRegressions, AFailedFirstInitialisationLeavesNothingOpen)
{
    // Room for the wake pair but not for the epoll set.
    rlimit old;
    getrlimit(RLIMIT_NOFILE, &old);
    int nOpen = CountOpenDescriptors();
    // The two lowest free descriptors go to the wake pair; the limit stops the next one.
    int rgFree[2], nFree = 0;
    for (int fd = 0; nFree < 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            rgFree[nFree++] = fd;
    rlimit tight = old;
    tight.rlim_cur = (rlim_t)(rgFree[1] + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    char err[1024];
    bool bOK;
    {
        KelvoNetworkingGlobalLock lock("test");
        bOK = BInitLowLevelSupport(err);
    }
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(bOK);
    EXPECT_NE(std::string(err).find("epoll_create1() failed"), std::string::npos) << err;
    EXPECT_EQ(CountOpenDescriptors(), nOpen);
    // The next first initialisation starts clean.
    g_vecAsserts.clear();
    {
        CLowLevelRef ref;
        EXPECT_TRUE(ref.BOK()) << ref.Error();
    }
    EXPECT_FALSE(BAssertSeen("INVALID_SOCKET"));
}

// ---------------------------------------------------------------------------------------------
// Bound and shared sockets
// ---------------------------------------------------------------------------------------------

TEST_F(KnlSockets, BoundPairExchangesDatagramsAndIgnoresStrangers)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    Received r0, r1;
    IBoundUDPSocket *pair[2] = {};
    char err[1024];
    {
        KelvoNetworkingGlobalLock lock("test");
        ASSERT_TRUE(CreateBoundSocketPair(RecordCallback, &r0, RecordCallback, &r1, pair, err)) << err;
        EXPECT_TRUE(pair[0]->BSendRawPacket("to one", 6));
        EXPECT_TRUE(pair[1]->BSendRawPacket("to zero", 7));
    }
    EXPECT_TRUE(WaitFor([&] { return r0.m_nCount.load() == 1 && r1.m_nCount.load() == 1; }, 30000, true));
    {
        CPythonSender stray({"--host", "127.0.0.1", "--port", std::to_string(pair[0]->GetRawSock()->m_boundAddr.m_port),
                             "--count", "5"});
        EXPECT_TRUE(WaitFor([&] { return stray.BExited(); }, 30000, true));
    }
    {
        KelvoNetworkingGlobalLock lock("test");
        EXPECT_TRUE(pair[1]->BSendRawPacket("after", 5));
    }
    EXPECT_TRUE(WaitFor([&] { return r0.m_nCount.load() == 2; }, 30000, true));
    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(r0.m_nCount.load(), 2);
    {
        // The callbacks take these under the global lock: never the other way round.
        std::lock_guard<std::mutex> l0(r0.m_lock), l1(r1.m_lock);
        EXPECT_EQ(r0.m_vecPayloads[0], "to zero");
        EXPECT_EQ(r0.m_vecPayloads[1], "after");
        EXPECT_EQ(r1.m_vecPayloads[0], "to one");
    }
    KelvoNetworkingGlobalLock lock("test");
    pair[0]->Close();
    pair[1]->Close();
}

TEST_F(KnlSockets, SharedSocketDispatchesBySender)
{
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK());
    Received rDefault, rHostA, rHostB;
    Received rPeerA, rPeerB, rStranger;
    char err[1024];
    CSharedSocket shared;
    IRawUDPSocket *pPeerA = OpenRaw(&rPeerA, "127.0.0.1", nullptr, err);
    IRawUDPSocket *pPeerB = OpenRaw(&rPeerB, "127.0.0.1", nullptr, err);
    IRawUDPSocket *pStranger = OpenRaw(&rStranger, "127.0.0.1", nullptr, err);
    ASSERT_TRUE(pPeerA && pPeerB && pStranger);
    KelvoNetworkingIPAddr local;
    local.ParseString("127.0.0.1");
    IBoundUDPSocket *pHostA, *pHostB;
    {
        KelvoNetworkingGlobalLock lock("test");
        ASSERT_TRUE(shared.BInit(local, RecordCallback, &rDefault, err)) << err;
        pHostA = shared.AddRemoteHost(Loopback(false, pPeerA->m_boundAddr.m_port), RecordCallback, &rHostA);
        ASSERT_NE(pHostA, nullptr);
        EXPECT_EQ(shared.AddRemoteHost(Loopback(false, pPeerA->m_boundAddr.m_port), RecordCallback, &rHostB), nullptr);
        EXPECT_TRUE(BAssertSeen("Already talking to 127.0.0.1:"));
        pHostB = shared.AddRemoteHost(Loopback(false, pPeerB->m_boundAddr.m_port), RecordCallback, &rHostB);
        ASSERT_NE(pHostB, nullptr);
    }
    CIPAndPort toShared = Loopback(false, shared.GetRawSock()->m_boundAddr.m_port);
    auto SendFrom = [&](IRawUDPSocket *p, const char *psz) {
        KelvoNetworkingGlobalLock lock("test");
        EXPECT_TRUE(p->BSendRawPacket(psz, (int)strlen(psz), toShared));
    };
    SendFrom(pPeerA, "a");
    SendFrom(pPeerB, "b");
    SendFrom(pStranger, "s");
    EXPECT_TRUE(WaitFor([&] { return rHostA.m_nCount + rHostB.m_nCount + rDefault.m_nCount == 3; }, 30000, true));
    EXPECT_EQ(rHostA.m_nCount.load(), 1);
    EXPECT_EQ(rHostB.m_nCount.load(), 1);
    EXPECT_EQ(rDefault.m_nCount.load(), 1);

    // One host closes: the others work on; a stranger with no default callback is dropped.
    {
        KelvoNetworkingGlobalLock lock("test");
        pHostA->Close();
        pHostB->BSendRawPacket("reply", 5);
        shared.SetCallbackRecvPacket(nullptr, nullptr);
    }
    EXPECT_TRUE(WaitFor([&] { return rPeerB.m_nCount.load() == 1; }, 30000, true));
    EXPECT_EQ(shared.RemoteHostCount(), 1);
    {
        KelvoNetworkingGlobalLock lock("test");
        // Restore the dispatch (the replaced callback was only a check of the setter) with no
        // default callback: strangers are dropped.
        char err2[1024];
        ASSERT_TRUE(shared.BInit(local, nullptr, nullptr, err2));
        pHostB = shared.AddRemoteHost(Loopback(false, pPeerB->m_boundAddr.m_port), RecordCallback, &rHostB);
        toShared = Loopback(false, shared.GetRawSock()->m_boundAddr.m_port);
    }
    SendFrom(pPeerA, "a2");
    SendFrom(pPeerB, "b2");
    EXPECT_TRUE(WaitFor([&] { return rHostB.m_nCount.load() == 2; }, 30000, true));
    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(rHostA.m_nCount.load(), 1);
    EXPECT_EQ(rDefault.m_nCount.load(), 1);
    {
        KelvoNetworkingGlobalLock lock("test");
        shared.Kill();
        pPeerA->Close();
        pPeerB->Close();
        pStranger->Close();
    }
}

// ---------------------------------------------------------------------------------------------
// Network namespaces (root only): interface addresses, and a machine without IPv6
// ---------------------------------------------------------------------------------------------

namespace {

bool BInNamespaceRun()
{
    return getenv("KNL_IN_NETNS") != nullptr;
}

// Skips the calling test without network namespaces (a macro: the skip must return from it).
#define SKIP_WITHOUT_NETWORK_NAMESPACES()                                                         \
    KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),              \
                               "the test's interfaces are made in a network namespace of its own")

// Makes socket(AF_INET6, ...) fail with EAFNOSUPPORT, as on a kernel without IPv6.
bool BRefuseIPv6Sockets()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_INET6, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAFNOSUPPORT & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog = {(unsigned short)(sizeof(filter) / sizeof(filter[0])), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

} // namespace

TEST(KnlNamespace, InterfaceAddressesWithPrefixes)
{
    if (!BInNamespaceRun()) {
        SKIP_WITHOUT_NETWORK_NAMESPACES();
        bool bPassed = false;
        std::string sOut = RunSelfInNewNamespace("--net", "KNL_IN_NETNS=1", "KnlNamespace.InterfaceAddressesWithPrefixes", 1,
                                                 &bPassed);
        EXPECT_TRUE(bPassed) << sOut;
        return;
    }
    int nStatus = 0;
    std::string sOut = RunCommandOutput("ip link set lo up && ip link add kl-v0 type veth peer name kl-v1 && "
                                        "ip addr add 10.0.0.5/24 dev kl-v0 && "
                                        "ip -6 addr add fd00::5/64 dev kl-v0 nodad && ip link set kl-v0 up && "
                                        "ip link set kl-v1 up 2>&1",
                                        &nStatus);
    ASSERT_EQ(nStatus, 0) << sOut;
    std::vector<LocalInterfaceAddress_t> vec;
    ASSERT_TRUE(GetLocalInterfaceAddresses(vec));
    bool bSaw4 = false, bSaw6 = false;
    for (const LocalInterfaceAddress_t &e : vec) {
        char sz[64];
        e.m_addr.ToString(sz, sizeof(sz), false);
        if (std::string(sz) == "10.0.0.5") {
            bSaw4 = true;
            EXPECT_EQ(e.m_nPrefixLength, 24);
        }
        if (std::string(sz) == "fd00::5") {
            bSaw6 = true;
            EXPECT_EQ(e.m_nPrefixLength, 64);
        }
        EXPECT_FALSE(e.m_addr.IsLocalHost()) << sz;
        EXPECT_FALSE(e.m_addr.m_ipv6[0] == 0xfe && e.m_addr.m_ipv6[1] == 0x80) << sz;
    }
    EXPECT_TRUE(bSaw4);
    EXPECT_TRUE(bSaw6);
}

TEST(KnlNamespace, AutoFamilyWithoutIPv6GivesIPv4)
{
    if (!BInNamespaceRun()) {
        SKIP_WITHOUT_NETWORK_NAMESPACES();
        bool bPassed = false;
        std::string sOut = RunSelfInNewNamespace("--net", "KNL_IN_NETNS=1", "KnlNamespace.AutoFamilyWithoutIPv6GivesIPv4", 1,
                                                 &bPassed);
        EXPECT_TRUE(bPassed) << sOut;
        return;
    }
    RunCommandOutput("ip link set lo up");
    ASSERT_TRUE(BRefuseIPv6Sockets());
    KelvoNetworkingSockets_SetManualPollMode(true);
    CLowLevelRef ref;
    ASSERT_TRUE(ref.BOK()) << ref.Error();
    Received r;
    char err[1024];
    int nFamilies = -1;
    IRawUDPSocket *p = OpenRaw(&r, nullptr, &nFamilies, err);
    ASSERT_NE(p, nullptr) << err;
    EXPECT_EQ(nFamilies, 1);
    nFamilies = 3;
    EXPECT_EQ(OpenRaw(&r, nullptr, &nFamilies, err), nullptr);
    EXPECT_NE(std::string(err).find("socket() call failed"), std::string::npos) << err;
    CloseRaw(p);
}
