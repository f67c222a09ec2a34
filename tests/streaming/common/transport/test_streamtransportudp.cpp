// The direct-UDP transport over real sockets: loopback in both families, path MTU and full
// buffers inside a network namespace of the test's own, QoS read back, descriptors after a
// failed set-up, datagrams the receive path must skip, and batch sends and receives (the kernel
// taking part of a batch or failing in it through a stand-in for sendmmsg).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <string>
#include <utility>
#include <vector>

#include "streaming/common/streamtransportudp.h"
#include "transporttesthelpers.h"
#include "tests/common/testneeds.h"

namespace
{
CStreamTransportUDP *NewBoundTransport()
{
    CStreamTransportUDP *p = new CStreamTransportUDP;
    EXPECT_TRUE(p->BInit());
    EXPECT_TRUE(p->BBindToPort(0));
    return p;
}

CStreamPacket *ReceiveOne(CStreamTransportUDP *pTransport)
{
    for (int i = 0; i < 100; ++i) {
        pTransport->WaitForPackets(50);
        CStreamPacket *p = nullptr;
        if (pTransport->ReceivePacket(&p) == k_EStreamReceiveResultOK)
            return p;
    }
    return nullptr;
}

int CountOpenDescriptors()
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            ++n;
    closedir(d);
    return n - 1; // the directory's own descriptor
}
} // namespace

TEST(StreamTransportUDP, StateBeforeAndAfterInit)
{
    CStreamTransportUDP *p = new CStreamTransportUDP;
    EXPECT_TRUE(p->BNeedsSignaling());
    EXPECT_EQ(p->UpdateConnection(), k_EStreamTransportStateNotStarted);
    EXPECT_EQ(p->GetBoundPort(), 0);
    ASSERT_TRUE(p->BInit());
    EXPECT_FALSE(p->BNeedsSignaling());
    EXPECT_EQ(p->UpdateConnection(), k_EStreamTransportStateConnected);
    EXPECT_TRUE(p->BIsIPv6());
    EXPECT_EQ(p->GetDescription().Length(), 0);
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(p->Release(), 0);
}

TEST(StreamTransportUDP, LoopbackInBothFamilies)
{
    for (int nFamily : {AF_INET, AF_INET6}) {
        PeerSocket peer(nFamily);
        CStreamTransportUDP *pTransport = NewBoundTransport();
        uint16 nPort = pTransport->GetBoundPort();
        ASSERT_NE(nPort, 0);
        const char szHello[20] = "from the test peer";
        peer.SendTo(nPort, szHello, sizeof(szHello));
        CStreamPacket *pRx = ReceiveOne(pTransport);
        ASSERT_TRUE(pRx);
        EXPECT_EQ(pRx->GetSize(), (int)sizeof(szHello));
        EXPECT_EQ(memcmp(pRx->GetData(), szHello, sizeof(szHello)), 0);
        // An IPv4 peer reached through the dual-stack socket shows up as plain IPv4.
        EXPECT_TRUE(pRx->GetAddress().BEqual(peer.Address())) << nFamily;
        EXPECT_EQ(pRx->GetAddress().GetType(), nFamily == AF_INET ? k_EIPTypeV4 : k_EIPTypeV6);

        // Back to the sender: with the CRC flag the trailer goes too.
        for (bool bCRC : {false, true}) {
            CStreamPacket *pTx = new CStreamPacket;
            pTx->SetAddress(pRx->GetAddress());
            pTx->SetDataSize(30);
            memset(pTx->GetData(), 0x33, 34);
            pTx->SetCRCFlag(bCRC);
            EXPECT_EQ(pTransport->SendPacket(pTx), k_EStreamSendResultOK);
            uint8 buf[100];
            EXPECT_EQ(recv(peer.m_fd, buf, sizeof(buf), 0), bCRC ? 34 : 30);
            pTx->Release();
        }
        pRx->Release();
        pTransport->Release();
    }
}

TEST(StreamTransportUDP, EmptyAndOverlongDatagramsAreSkipped)
{
    PeerSocket peer(AF_INET);
    CStreamTransportUDP *pTransport = NewBoundTransport();
    std::string strLong(3000, 'L');
    peer.SendTo(pTransport->GetBoundPort(), "", 0);
    peer.SendTo(pTransport->GetBoundPort(), strLong.data(), strLong.size());
    peer.SendTo(pTransport->GetBoundPort(), "", 0);
    peer.SendTo(pTransport->GetBoundPort(), "sixteen bytes ok", 16);
    CStreamPacket *pRx = ReceiveOne(pTransport);
    ASSERT_TRUE(pRx);
    EXPECT_EQ(pRx->GetSize(), 16);
    EXPECT_EQ(pTransport->GetDroppedDatagrams(), 3u);
    CStreamPacket *pNone = nullptr;
    EXPECT_EQ(pTransport->ReceivePacket(&pNone), k_EStreamReceiveResultNoPacket);
    EXPECT_EQ(pNone, nullptr);
    pRx->Release();
    pTransport->Release();
}

TEST(StreamTransportUDP, QoSLevelsReadBack)
{
    CStreamTransportUDP *p = NewBoundTransport();
    // Level 0 leaves the priority alone; this kernel itself derives one from the new TOS byte,
    // so it is not checked there.
    struct { int nLevel; int nTOS; int nPriority; } steps[] = {{2, 0xA0, 5}, {2, 0xA0, 5}, {0, 0, -1}, {4, 0xE0, 7}, {1, 0x20, 2}};
    for (auto &s : steps) {
        p->SetQoS(s.nLevel, CIPAndPort());
        int nTOS = -1, nPriority = -1;
        socklen_t n = sizeof(int);
        getsockopt(p->GetSocket(), IPPROTO_IP, IP_TOS, &nTOS, &n);
        n = sizeof(int);
        getsockopt(p->GetSocket(), SOL_SOCKET, SO_PRIORITY, &nPriority, &n);
        EXPECT_EQ(nTOS, s.nTOS) << s.nLevel;
        if (s.nPriority >= 0) {
            EXPECT_EQ(nPriority, s.nPriority) << s.nLevel;
        }
        EXPECT_EQ(p->GetQoSLevel(), s.nLevel);
    }
    p->Release();
}

TEST(StreamTransportUDP, NoDescriptorLeftAfterFailedInit)
{
    // The sanitizers' first type check of the class reads files; let it happen before the
    // descriptor limit is lowered.
    CStreamTransportUDP *pWarm = new CStreamTransportUDP;
    EXPECT_TRUE(pWarm->BNeedsSignaling());
    pWarm->Release();
    // Make the descriptors contiguous, then allow exactly k more: the socket, the epoll set and
    // the write watch fail in turn.
    std::vector<int> vecFill;
    int nHighest = -1;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
        bool bBeyond = fd > nHighest && CountOpenDescriptors() == fd + 1;
        vecFill.push_back(fd);
        nHighest = fd;
        if (bBeyond)
            break;
    }
    close(vecFill.back());
    vecFill.pop_back();
    rlimit old;
    getrlimit(RLIMIT_NOFILE, &old);
    struct { int nAllowed; bool bOK; const char *pszLine; } cases[] = {
        {0, false, "Couldn't create socket"}, {1, false, "Failed to create epoll set"}, {2, false, "Failed to dup() socket"}, {3, true, nullptr}};
    for (auto &c : cases) {
        CLogCapture log;
        int nBefore = CountOpenDescriptors();
        // Constructed before the limit drops: the sanitizers' type checks may need a descriptor.
        CStreamTransportUDP *p = new CStreamTransportUDP;
        rlimit lim = old;
        lim.rlim_cur = (rlim_t)(nHighest + c.nAllowed);
        setrlimit(RLIMIT_NOFILE, &lim);
        bool bOK = p->BInit();
        setrlimit(RLIMIT_NOFILE, &old);
        EXPECT_EQ(bOK, c.bOK) << c.nAllowed;
        if (c.pszLine) {
            EXPECT_EQ(log.Count(c.pszLine), 1) << c.nAllowed;
        }
        p->Release();
        EXPECT_EQ(CountOpenDescriptors(), nBefore) << c.nAllowed;
    }
    for (int fd : vecFill)
        close(fd);
}

TEST(StreamTransportUDP, TooBigAboveThePathMTU)
{
    KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                               "the path's MTU is set on a namespace's loopback");
    CTestNetns ns("ip link set lo mtu 1280 up");
    ASSERT_TRUE(ns.BOK()) << "the namespace " << ns.Name() << " was not made";
    ASSERT_TRUE(ns.BRunInside([] {
        CStreamTransportUDP *p = NewBoundTransport();
        struct { int nSize; EStreamSendResult e; } cases[] = {{1200, k_EStreamSendResultOK}, {1400, k_EStreamSendResultTooBig}};
        for (auto &c : cases) {
            CStreamPacket *pTx = new CStreamPacket;
            CIPAndPort adr;
            adr.SetIPv4(0x7F000001);
            adr.SetPort(p->GetBoundPort());
            pTx->SetAddress(adr);
            pTx->SetDataSize(c.nSize);
            memset(pTx->GetData(), 0, c.nSize);
            EXPECT_EQ(p->SendPacket(pTx), c.e) << c.nSize;
            pTx->Release();
        }
        p->Release();
    }));
}

TEST(StreamTransportUDP, WouldBlockWhenTheSendBufferIsFull)
{
    // A slow token bucket on the namespace's loopback keeps sent datagrams queued, and so
    // charged to the socket's send buffer.
    KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                               "a slow token bucket is set on a namespace's loopback");
    CTestNetns ns("ip link set lo up && tc qdisc add dev lo root tbf rate 8kbit burst 1600 limit 100000000");
    ASSERT_TRUE(ns.BOK()) << "the namespace " << ns.Name() << " was not made";
    ASSERT_TRUE(ns.BRunInside([] {
        CStreamTransportUDP *p = NewBoundTransport();
        CStreamPacket *pTx = new CStreamPacket;
        CIPAndPort adr;
        adr.SetIPv4(0x7F000001);
        adr.SetPort(p->GetBoundPort());
        pTx->SetAddress(adr);
        pTx->SetDataSize(1000);
        memset(pTx->GetData(), 0, 1000);
        EStreamSendResult e = k_EStreamSendResultOK;
        int nSent = 0;
        while (nSent < 100000 && (e = p->SendPacket(pTx)) == k_EStreamSendResultOK)
            ++nSent;
        EXPECT_EQ(e, k_EStreamSendResultWouldBlock);
        EXPECT_GT(nSent, 10);
        pTx->Release();
        p->Release();
    }));
}

namespace
{
// Packets to the peer, each of its own size and with its number in the header's second byte;
// every third flagged for a trailer.
std::vector<CStreamPacket *> NumberedPackets(const CIPAndPort &adrTo, int nPackets)
{
    std::vector<CStreamPacket *> vec;
    for (int i = 0; i < nPackets; ++i) {
        CStreamPacket *p = new CStreamPacket;
        p->SetAddress(adrTo);
        int cb = 20 + (i * 7) % 200;
        memset(p->GetData(), 0, cb + 4);
        p->SetRetransmitCount((uint8)i);
        p->SetDataSize(cb);
        p->SetCRCFlag(i % 3 == 0);
        vec.push_back(p);
    }
    return vec;
}

// The peer's next datagram: its number and length, or -1 for none.
std::pair<int, int> NextAtPeer(PeerSocket &peer)
{
    uint8 buf[512];
    ssize_t n = recv(peer.m_fd, buf, sizeof(buf), MSG_DONTWAIT);
    return n > 1 ? std::make_pair((int)buf[1], (int)n) : std::make_pair(-1, 0);
}

void ExpectAtPeerInOrder(PeerSocket &peer, const std::vector<CStreamPacket *> &vec, int nExpected, const char *pszCase)
{
    for (int i = 0; i < nExpected; ++i) {
        // Loopback delivers at send time; a bounded wait covers a slow machine.
        pollfd fd = {peer.m_fd, POLLIN, 0};
        poll(&fd, 1, 2000);
        std::pair<int, int> got = NextAtPeer(peer);
        ASSERT_EQ(got.first, i) << pszCase;
        EXPECT_EQ(got.second, vec[i]->GetWireSize()) << pszCase << " " << i;
    }
    EXPECT_EQ(NextAtPeer(peer).first, -1) << pszCase << ": nothing more";
}

// A stand-in for sendmmsg: the real call on at most s_nTake datagrams per call, and once
// s_nBeforeError datagrams have gone, -1 with s_nErrno.
int s_nTake, s_nBeforeError, s_nErrno, s_nCalls;
int ScriptedSendMMsg(int hSocket, mmsghdr *pMessages, unsigned int nMessages, int nFlags)
{
    ++s_nCalls;
    if (s_nBeforeError == 0) {
        errno = s_nErrno;
        return -1;
    }
    unsigned int n = nMessages < (unsigned)s_nTake ? nMessages : (unsigned)s_nTake;
    if (s_nBeforeError > 0 && n > (unsigned)s_nBeforeError)
        n = (unsigned)s_nBeforeError;
    int nSent = sendmmsg(hSocket, pMessages, n, nFlags);
    if (s_nBeforeError > 0 && nSent > 0)
        s_nBeforeError -= nSent;
    return nSent;
}
} // namespace

TEST(StreamTransportUDP, BatchSendOfMoreThanABatchGoesOutWholeAndInOrder)
{
    for (int nFamily : {AF_INET, AF_INET6}) {
        PeerSocket peer(nFamily);
        int nBuf = 1 << 20;
        setsockopt(peer.m_fd, SOL_SOCKET, SO_RCVBUF, &nBuf, sizeof(nBuf));
        CStreamTransportUDP *pTransport = NewBoundTransport();
        std::vector<CStreamPacket *> vec = NumberedPackets(peer.Address(), 2 * k_nStreamUDPSendBatch + 2);
        int nSent = -1;
        EXPECT_EQ(pTransport->SendPackets(vec.data(), (int)vec.size(), &nSent), k_EStreamSendResultOK);
        EXPECT_EQ(nSent, (int)vec.size());
        ExpectAtPeerInOrder(peer, vec, (int)vec.size(), nFamily == AF_INET ? "IPv4" : "IPv6");
        for (CStreamPacket *p : vec)
            p->Release();
        pTransport->Release();
    }
}

TEST(StreamTransportUDP, BatchSendTakesTheRestAfterAPartialCallAndStopsAtAFailure)
{
    struct
    {
        const char *pszCase;
        int nTake, nBeforeError, nErrno;
        EStreamSendResult e;
        int nSent;
    } cases[] = {
        {"three per call", 3, -1, 0, k_EStreamSendResultOK, 70},
        {"buffer full after 40", k_nStreamUDPSendBatch, 40, EAGAIN, k_EStreamSendResultWouldBlock, 40},
        {"too big after 3 of a partial call", 5, 3, EMSGSIZE, k_EStreamSendResultTooBig, 3},
        {"closed at once", k_nStreamUDPSendBatch, 0, EBADF, k_EStreamSendResultNotConnected, 0},
        {"other error in the second batch", k_nStreamUDPSendBatch, 66, EPERM, k_EStreamSendResultFailed, 66},
    };
    for (auto &c : cases) {
        PeerSocket peer(AF_INET);
        int nBuf = 1 << 20;
        setsockopt(peer.m_fd, SOL_SOCKET, SO_RCVBUF, &nBuf, sizeof(nBuf));
        CStreamTransportUDP *pTransport = NewBoundTransport();
        std::vector<CStreamPacket *> vec = NumberedPackets(peer.Address(), 70);
        s_nTake = c.nTake;
        s_nBeforeError = c.nBeforeError;
        s_nErrno = c.nErrno;
        s_nCalls = 0;
        int nSent = -1;
        EXPECT_EQ(SendStreamDatagrams(pTransport->GetSocket(), true, vec.data(), (int)vec.size(), &nSent, &ScriptedSendMMsg), c.e)
            << c.pszCase;
        EXPECT_EQ(nSent, c.nSent) << c.pszCase;
        if (c.nBeforeError < 0) {
            EXPECT_EQ(s_nCalls, (70 + 2) / 3) << c.pszCase;
        }
        ExpectAtPeerInOrder(peer, vec, c.nSent, c.pszCase);
        for (CStreamPacket *p : vec)
            p->Release();
        pTransport->Release();
    }
}

TEST(StreamTransportUDP, BatchSendStopsAtAPacketItCannotSend)
{
    PeerSocket peer(AF_INET);
    int hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    std::vector<CStreamPacket *> vec = NumberedPackets(peer.Address(), 6);
    // An IPv6 destination on an IPv4 socket, then a wire size beyond the capacity.
    CIPAndPort adr6;
    sockaddr_in6 sa6 = {};
    sa6.sin6_family = AF_INET6;
    sa6.sin6_addr = in6addr_loopback;
    uint16 nPort;
    adr6.BSetFromSockaddr((sockaddr *)&sa6, sizeof(sa6), &nPort);
    vec[2]->SetAddress(adr6);
    int nSent = -1;
    EXPECT_EQ(SendStreamDatagrams(hSocket, false, vec.data(), 6, &nSent), k_EStreamSendResultFailed);
    EXPECT_EQ(nSent, 2);
    vec[2]->SetAddress(peer.Address());
    vec[4]->SetDataSize(vec[4]->GetCapacity());
    vec[4]->SetCRCFlag(true);
    EXPECT_EQ(SendStreamDatagrams(hSocket, false, vec.data() + 2, 4, &nSent), k_EStreamSendResultFailed);
    EXPECT_EQ(nSent, 2);
    std::vector<CStreamPacket *> vecExpected(vec.begin(), vec.begin() + 4);
    ExpectAtPeerInOrder(peer, vecExpected, 4, "two, then two more");
    for (CStreamPacket *p : vec)
        p->Release();
    close(hSocket);
}

TEST(StreamTransportUDP, BatchReceiveTakesDatagramsInOrderAndSkipsEmptyAndCutOnes)
{
    PeerSocket peer(AF_INET6);
    CStreamTransportUDP *pTransport = NewBoundTransport();
    int nBuf = 1 << 20;
    setsockopt(pTransport->GetSocket(), SOL_SOCKET, SO_RCVBUF, &nBuf, sizeof(nBuf));
    std::string strLong(3000, 'L');
    const int kDatagrams = k_nStreamUDPReceiveBatch + 30;
    for (int i = 0; i < kDatagrams; ++i) {
        if (i == 5 || i == 70)
            peer.SendTo(pTransport->GetBoundPort(), "", 0);
        if (i == 6)
            peer.SendTo(pTransport->GetBoundPort(), strLong.data(), strLong.size());
        std::string s(1 + i, (char)i);
        peer.SendTo(pTransport->GetBoundPort(), s.data(), s.size());
    }
    ASSERT_TRUE(pTransport->WaitForPackets(2000));
    std::vector<CStreamPacket *> vecGot;
    CStreamPacket *rg[k_nStreamUDPReceiveBatch + 40];
    for (int nTries = 0; (int)vecGot.size() < kDatagrams && nTries < 200; ++nTries) {
        int n = pTransport->ReceivePackets(rg, k_nStreamUDPReceiveBatch + 40);
        vecGot.insert(vecGot.end(), rg, rg + n);
        if (n == 0)
            pTransport->WaitForPackets(50);
    }
    ASSERT_EQ((int)vecGot.size(), kDatagrams);
    for (int i = 0; i < kDatagrams; ++i) {
        EXPECT_EQ(vecGot[i]->GetSize(), 1 + i);
        EXPECT_EQ(vecGot[i]->GetData()[0], (uint8)i);
        EXPECT_TRUE(vecGot[i]->GetAddress().BEqual(peer.Address())) << i;
        vecGot[i]->Release();
    }
    EXPECT_EQ(pTransport->GetDroppedDatagrams(), 3u);
    EXPECT_EQ(pTransport->ReceivePackets(rg, 8), 0);
    pTransport->Release();
}
