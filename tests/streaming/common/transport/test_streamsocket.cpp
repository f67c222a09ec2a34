// The stream sockets and the socket manager over the real UDP transport: raw datagrams
// injected from a test socket, the sockets thread's lifetime, unthreaded pumping, shutdown with
// connections still listed, concurrent senders, and batch sends stopped by the pacer or the
// transport.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kbase/platformtime.h"
#include "kbase/testclock.h"
#include "kutil/checksum_crc.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"
#include "tests/streaming/common/connection/testtransports.h"
#include "transporttesthelpers.h"

namespace
{
struct CountingHandler : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *, CStreamPacket *) override { ++m_nPackets; }
    void OnUnconnectedPacket(CStreamConnection *, CStreamPacket *p) override
    {
        ++m_nUnconnected;
        m_nLastUnconnectedSize = p->GetSize();
    }
    std::atomic<int> m_nPackets{0}, m_nUnconnected{0}, m_nLastUnconnectedSize{0};
};

class StreamSocketTest : public ::testing::Test
{
protected:
    void SetUp() override { ShutdownStreamSocketManager(); }
    void TearDown() override
    {
        for (CStreamConnection *p : m_vecConnections)
            p->Destroy();
        ShutdownStreamSocketManager();
        SetStreamSocketManagerThreaded(true);
    }
    CStreamConnection *NewConnection(uint16 *pnPort)
    {
        CStreamTransportUDP *pTransport = new CStreamTransportUDP;
        EXPECT_TRUE(pTransport->BInit());
        EXPECT_TRUE(pTransport->BBindToPort(0));
        *pnPort = pTransport->GetBoundPort();
        CStreamConnection *p = CreateStreamConnection(pTransport);
        pTransport->Release();
        // The sockets thread may already be servicing the new connection.
        LockStreamSocketManager();
        p->SetConnectionHandler(&m_Handler);
        UnlockStreamSocketManager();
        m_vecConnections.push_back(p);
        return p;
    }
    // Pumps until the condition holds (bounded).
    template <typename Fn>
    bool PumpUntil(Fn fn)
    {
        for (int i = 0; i < 2000 && !fn(); ++i)
            RunStreamSocketManagerFrame();
        return fn();
    }
    CountingHandler m_Handler;
    std::vector<CStreamConnection *> m_vecConnections;
};

std::vector<uint8> Header(uint8 nType, uint8 nSource, uint8 nDest, uint8 nChannel, size_t nSize = 13)
{
    std::vector<uint8> v(nSize, 0);
    v[0] = nType;
    v[2] = nSource;
    v[3] = nDest;
    v[4] = nChannel;
    return v;
}

std::vector<uint8> WithCRC(std::vector<uint8> v, bool bGood)
{
    v[0] |= 0x80;
    uint32 n = Crc32cOfBuffer(v.data(), v.size()) ^ (bGood ? 0 : 1);
    for (int i = 0; i < 4; ++i)
        v.push_back((uint8)(n >> (8 * i)));
    return v;
}
} // namespace

TEST_F(StreamSocketTest, RawDatagramsAreCheckedAndRouted)
{
    SetStreamSocketManagerThreaded(false);
    uint16 nPort;
    NewConnection(&nPort);
    PeerSocket peer(AF_INET);
    CLogCapture log;

    struct { std::vector<uint8> v; int nUnconnected; const char *pszLine; } cases[] = {
        {Header(0, 1, 2, 0, 12), 0, "Short message received from 127.0.0.1:"},
        {WithCRC(Header(0, 1, 2, 0, 20), false), 0, "Bad CRC on message received from 127.0.0.1:"},
        {WithCRC(Header(0, 1, 2, 0, 13), true), 1, nullptr},
        {Header(0, 1, 2, 0, 13), 1, nullptr},  // a 13-byte unflagged datagram is routed
        {Header(0, 1, 2, 2, 30), 0, nullptr},  // unconnected on another channel: dropped
        {std::vector<uint8>(), 0, nullptr},    // empty: skipped
    };
    for (auto &c : cases) {
        int nBefore = m_Handler.m_nUnconnected;
        peer.SendTo(nPort, c.v.data(), c.v.size());
        // A marker datagram behind each case shows when the case has been handled.
        std::vector<uint8> marker = Header(0, 1, 2, 0, 14);
        peer.SendTo(nPort, marker.data(), marker.size());
        ASSERT_TRUE(PumpUntil([&] { return m_Handler.m_nLastUnconnectedSize == 14 && m_Handler.m_nUnconnected > nBefore; }));
        EXPECT_EQ(m_Handler.m_nUnconnected - nBefore - 1, c.nUnconnected) << c.v.size();
        if (c.pszLine) {
            EXPECT_EQ(log.Count(c.pszLine), 1) << c.pszLine;
        }
        m_Handler.m_nLastUnconnectedSize = 0;
    }
    EXPECT_EQ(m_Handler.m_nPackets, 0);
}

TEST_F(StreamSocketTest, HostDatagramsAboveTheAnnouncedLimitAreStillReceived)
{
    // The announced packet size limit bounds what this side sends; received datagrams are
    // bounded by the packet buffer only, and longer ones are dropped whole.
    SetStreamSocketManagerThreaded(false);
    int32 nOldMTU = g_nStreamMTU;
    g_nStreamMTU = 512;
    uint16 nPort;
    NewConnection(&nPort);
    PeerSocket peer(AF_INET);
    struct { int nSize; bool bDelivered; } cases[] = {{600, true}, {2000, true}, {CStreamPacket::k_cbInlineBuffer, true}, {CStreamPacket::k_cbInlineBuffer + 1, false}};
    for (auto &c : cases) {
        int nBefore = m_Handler.m_nUnconnected;
        std::vector<uint8> v = Header(0, 1, 2, 0, c.nSize), marker = Header(0, 1, 2, 0, 14);
        peer.SendTo(nPort, v.data(), v.size());
        peer.SendTo(nPort, marker.data(), marker.size());
        ASSERT_TRUE(PumpUntil([&] { return m_Handler.m_nLastUnconnectedSize == 14; }));
        EXPECT_EQ(m_Handler.m_nUnconnected - nBefore - 1, c.bDelivered ? 1 : 0) << c.nSize;
        m_Handler.m_nLastUnconnectedSize = 0;
    }
    g_nStreamMTU = nOldMTU;
}

TEST_F(StreamSocketTest, UnknownTrafficGetsOneDisconnected)
{
    SetStreamSocketManagerThreaded(false);
    uint16 nPort;
    NewConnection(&nPort);
    PeerSocket peer(AF_INET);
    // An unknown Disconnected gets no answer: the first answer seen is the one to the data
    // packet that follows it, with the ids swapped.
    std::vector<uint8> disc = Header(9, 7, 9, 0, 13), data = Header(5, 0x21, 0x42, 1, 40);
    peer.SendTo(nPort, disc.data(), disc.size());
    peer.SendTo(nPort, data.data(), data.size());
    uint8 buf[64];
    ssize_t n = -1;
    for (int i = 0; i < 2000 && n < 0; ++i) {
        RunStreamSocketManagerFrame();
        n = recv(peer.m_fd, buf, sizeof(buf), MSG_DONTWAIT);
    }
    ASSERT_EQ(n, 13);
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(buf[2], 0x42);
    EXPECT_EQ(buf[3], 0x21);
    EXPECT_EQ(buf[4], 0);
    for (int i = 0; i < 20; ++i)
        RunStreamSocketManagerFrame();
    EXPECT_LT(recv(peer.m_fd, buf, sizeof(buf), MSG_DONTWAIT), 0);
}

TEST_F(StreamSocketTest, ThreadEndsWithTheLastConnectionAndStartsWithTheNext)
{
    uint16 nPort;
    CStreamConnection *p = NewConnection(&nPort);
    EXPECT_TRUE(GetStreamSocketManager().BThreadRunning());
    // The thread delivers without any pumping.
    PeerSocket peer(AF_INET);
    std::vector<uint8> v = Header(0, 1, 2, 0, 20);
    peer.SendTo(nPort, v.data(), v.size());
    for (int i = 0; i < 5000 && m_Handler.m_nUnconnected == 0; ++i)
        ThreadSleep(1);
    EXPECT_EQ(m_Handler.m_nUnconnected, 1);

    p->Destroy();
    m_vecConnections.clear();
    for (int i = 0; i < 5000 && GetStreamSocketManager().BThreadRunning(); ++i)
        ThreadSleep(1);
    EXPECT_FALSE(GetStreamSocketManager().BThreadRunning());
    NewConnection(&nPort);
    EXPECT_TRUE(GetStreamSocketManager().BThreadRunning());
}

TEST_F(StreamSocketTest, UnthreadedManagerMovesOnlyWhenPumped)
{
    SetStreamSocketManagerThreaded(false);
    uint16 nPort;
    NewConnection(&nPort);
    EXPECT_FALSE(GetStreamSocketManager().BThreadRunning());
    PeerSocket peer(AF_INET);
    std::vector<uint8> v = Header(0, 1, 2, 0, 20);
    peer.SendTo(nPort, v.data(), v.size());
    ThreadSleep(20);
    EXPECT_EQ(m_Handler.m_nUnconnected, 0);
    EXPECT_TRUE(PumpUntil([&] { return m_Handler.m_nUnconnected == 1; }));
}

TEST_F(StreamSocketTest, ShutdownWithConnectionsStillListed)
{
    SetStreamSocketManagerThreaded(false);
    uint16 nPort;
    CStreamConnection *pLive = NewConnection(&nPort);
    CStreamConnection *pDestroyed = NewConnection(&nPort);
    RunStreamSocketManagerFrame();
    pDestroyed->Destroy();
    m_vecConnections = {pLive};
    // The destroyed one is freed now; the live one keeps a socket its owner may still use.
    ShutdownStreamSocketManager();
    EXPECT_FALSE(pLive->IsClosed());
    pLive->Destroy();
    m_vecConnections.clear();
    EXPECT_FALSE(RunStreamSocketManagerFrame());
}

TEST_F(StreamSocketTest, ConcurrentSendersThroughOneSocket)
{
    SetStreamSocketManagerThreaded(false);
    uint16 nPort;
    CStreamConnection *pConnection = NewConnection(&nPort);
    PeerSocket peer(AF_INET);
    CStreamSocket *pSocket = pConnection->GetSocket();
    std::atomic<int> nOK{0}, nHeld{0}, nOther{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                CStreamPacket *p = new CStreamPacket;
                p->WriteHeader((t & 1) ? 5 : 3, 1, 2, 1);
                p->SetAddress(peer.Address());
                EStreamSendResult e = pSocket->SendPacket(nullptr, p);
                (e == k_EStreamSendResultOK ? nOK : e == k_EStreamSendResultWouldBlock ? nHeld : nOther)++;
                p->Release();
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_GT(nOK, 0);
    EXPECT_EQ(nOther, 0);
    EXPECT_EQ(nOK + nHeld, 2000);
}

namespace
{
// Takes the first m_nAccept datagrams it is given (noting their ids), then refuses with m_eRefusal.
class CRefusingAfterTransport : public CTestTransportBase
{
public:
    bool WaitForPackets(int) override { return false; }
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override
    {
        if (m_nAccept == 0)
            return m_eRefusal;
        --m_nAccept;
        m_vecSentIDs.push_back(pPacket->GetPacketID());
        return k_EStreamSendResultOK;
    }
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override
    {
        *ppPacket = nullptr;
        return k_EStreamReceiveResultNoPacket;
    }
    uint16 GetBoundPort() override { return 0; }

    int m_nAccept = 0;
    EStreamSendResult m_eRefusal = k_EStreamSendResultFailed;
    std::vector<uint16> m_vecSentIDs;
};
} // namespace

// A batch through the socket ends where the pacer or the transport stops it, and leaves what it
// did not send as it was: the pacer charged only for what went, later packets' send times (0
// marks a packet for resend) untouched.
TEST(StreamSocketBatch, BatchStopsWherePacerOrTransportStopsAndLeavesTheRestAsItWas)
{
    struct
    {
        const char *pszCase;
        int32 nRate;
        int nAccept;
        EStreamSendResult eRefusal, e;
        int nSent;
    } cases[] = {
        {"all go", 0, 100, k_EStreamSendResultFailed, k_EStreamSendResultOK, 10},
        {"transport fails after 4", 10000000, 4, k_EStreamSendResultFailed, k_EStreamSendResultFailed, 4},
        {"transport full after 1", 10000000, 1, k_EStreamSendResultWouldBlock, k_EStreamSendResultWouldBlock, 1},
        {"transport fails at once", 10000000, 0, k_EStreamSendResultTooBig, k_EStreamSendResultTooBig, 0},
        {"pacer holds the third", 1000000, 100, k_EStreamSendResultFailed, k_EStreamSendResultWouldBlock, 2},
    };
    const uint64 kStart = 1000ull * 1000000000ull;
    for (auto &c : cases) {
        KbaseSetTestClockNanoseconds(kStart);
        CRefusingAfterTransport *pTransport = new CRefusingAfterTransport;
        pTransport->m_nAccept = c.nAccept;
        pTransport->m_eRefusal = c.eRefusal;
        CStreamSocket *pSocket = new CStreamSocket(pTransport);
        pTransport->Release();
        pSocket->GetPacer()->SetRate(1, c.nRate);
        KbaseAdvanceTestClockNanoseconds(10000000ull);
        uint32 nNow = GetStreamTimestamp();
        CStreamPacket *rg[10];
        for (int i = 0; i < 10; ++i) {
            rg[i] = new CStreamPacket;
            rg[i]->WriteHeader(k_EStreamPacketTypeReliableMessageFragment, 1, 2, 3);
            rg[i]->SetPacketID((uint16)i);
            rg[i]->SetSendTime(i % 2 ? 0 : 1234);
            rg[i]->SetDataSize(1000);
        }
        int nSent = -1;
        EXPECT_EQ(pSocket->SendPackets(nullptr, rg, 10, &nSent), c.e) << c.pszCase;
        EXPECT_EQ(nSent, c.nSent) << c.pszCase;
        std::vector<uint16> vecExpected;
        for (int i = 0; i < c.nSent; ++i)
            vecExpected.push_back((uint16)i);
        EXPECT_EQ(pTransport->m_vecSentIDs, vecExpected) << c.pszCase;
        for (int i = 0; i < 10; ++i) {
            uint32 nWant = i <= c.nSent ? nNow : (i % 2 ? 0 : 1234);
            EXPECT_EQ(rg[i]->GetSendTime(), nWant) << c.pszCase << " packet " << i;
            rg[i]->Release();
        }
        // Charged for what went: from 1 ms of credit before now, (1000 << 16) / rate a packet.
        uint32 nWantNext = c.nRate == 0 ? nNow : nNow - 0x41 + (uint32)c.nSent * (uint32)((1000ull << 16) / (uint64)c.nRate);
        EXPECT_EQ(pSocket->GetPacer()->GetNextSendTime(1), nWantNext) << c.pszCase;
        // Only the pacer's hold makes the next wait 0 ms.
        EXPECT_EQ(pSocket->GetWaitTimeout(), c.nRate == 1000000 ? 0 : 2) << c.pszCase;
        delete pSocket;
    }
    KbaseClearTestClock();
}

namespace
{
// Hands over queued datagrams, at most nMax a receive call. The test clock runs on by 1 ms
// during every call that returns any, as if they arrived meanwhile: a datagram's arrival is the
// clock as its call returns.
class CArrivingTransport : public CTestTransportBase
{
public:
    bool WaitForPackets(int) override { return !m_Queue.empty(); }
    EStreamSendResult SendPacket(CStreamPacket *) override { return k_EStreamSendResultOK; }
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override
    {
        *ppPacket = nullptr;
        return ReceivePackets(ppPacket, 1) == 1 ? k_EStreamReceiveResultOK : k_EStreamReceiveResultNoPacket;
    }
    int ReceivePackets(CStreamPacket **ppPackets, int nMax) override
    {
        if (m_Queue.empty())
            return 0;
        KbaseAdvanceTestClockNanoseconds(1000000ull);
        int n = 0;
        for (; n < nMax && !m_Queue.empty(); ++n) {
            ppPackets[n] = m_Queue.front();
            m_Queue.pop_front();
            m_vecArrival.push_back(GetStreamTimestamp());
        }
        return n;
    }
    uint16 GetBoundPort() override { return 0; }
    ~CArrivingTransport() override
    {
        for (CStreamPacket *p : m_Queue)
            p->Release();
    }

    std::deque<CStreamPacket *> m_Queue;
    // By datagram number (the u32 each carries), in arrival order.
    std::vector<uint32> m_vecArrival;
};

// The receive times of the numbered unconnected datagrams, and the clock when each was handled.
struct ReceiveTimesHandler : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *, CStreamPacket *) override {}
    void OnUnconnectedPacket(CStreamConnection *, CStreamPacket *p) override
    {
        m_vecFirst.push_back(p->m_nFirstReceiveTime);
        m_vecLast.push_back(p->m_nLastReceiveTime);
        m_vecHandled.push_back(GetStreamTimestamp());
        m_vecNumber.push_back(StreamReadU32(p->GetPayload()));
    }
    std::vector<uint32> m_vecFirst, m_vecLast, m_vecHandled, m_vecNumber;
};

class StreamSocketRegressions : public StreamSocketTest
{
};
} // namespace

// A datagram is stamped received at a time read after the receive call that returned it, never
// before its arrival: a pass once stamped its first batch with the reading it took before the
// call, and an ack echo then claimed a receive time ahead of the data's arrival. Three batches of
// one pass (64, 64 and 22 datagrams), the clock moving on during each call.
TEST_F(StreamSocketRegressions, ReceiveBatchIsNeverStampedBeforeItsArrival)
{
    SetStreamSocketManagerThreaded(false);
    KbaseSetTestClockNanoseconds(1000ull * 1000000000ull);
    CArrivingTransport *pTransport = new CArrivingTransport;
    const int kDatagrams = 2 * CStreamSocket::k_nReceiveBatch + 22;
    for (int i = 0; i < kDatagrams; ++i) {
        CStreamPacket *p = new CStreamPacket;
        p->WriteHeader(k_EStreamPacketTypeUnconnected, 1, 0, 0);
        StreamWriteU32(p->GetPayload(), (uint32)i);
        p->SetDataSize(k_cbStreamPacketHeader + 4);
        pTransport->m_Queue.push_back(p);
    }
    ReceiveTimesHandler handler;
    CStreamConnection *pConnection = CreateStreamConnection(pTransport);
    pTransport->Release();
    pConnection->SetConnectionHandler(&handler);
    m_vecConnections.push_back(pConnection);
    for (int i = 0; i < 10 && (int)handler.m_vecNumber.size() < kDatagrams; ++i)
        RunStreamSocketManagerFrame();
    ASSERT_EQ((int)handler.m_vecNumber.size(), kDatagrams);
    ASSERT_EQ((int)pTransport->m_vecArrival.size(), kDatagrams);
    for (int i = 0; i < kDatagrams; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(handler.m_vecNumber[i], (uint32)i);
        const uint32 nArrival = pTransport->m_vecArrival[i];
        EXPECT_FALSE(StreamTimeBefore(handler.m_vecFirst[i], nArrival)) << "first receive time before the arrival";
        EXPECT_FALSE(StreamTimeBefore(handler.m_vecLast[i], nArrival)) << "last receive time before the arrival";
        EXPECT_FALSE(StreamTimeAfter(handler.m_vecLast[i], handler.m_vecHandled[i])) << "receive time after the handling";
    }
    KbaseClearTestClock();
}
