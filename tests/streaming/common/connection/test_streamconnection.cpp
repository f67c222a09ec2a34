// Stream packets, connections, channels, pacing and link statistics, driven through real
// sockets on loopback and an in-process lossy link; time-outs run on the test clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "kbase/testclock.h"
#include "kutil/checksum_crc.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamlinkstats.h"
#include "streaming/common/streampacer.h"
#include "streaming/common/streampacket.h"
#include "streaming/common/streampacketwindow.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

namespace {

struct Collector : IStreamConnectionHandler
{
    std::vector<std::string> m_Messages;
    std::vector<uint8> m_Types;
    CStreamConnection *m_pIncoming = nullptr;
    int m_nConnected = 0, m_nDisconnected = 0;
    void OnPacket(CStreamConnection *, CStreamPacket *p) override
    {
        m_Messages.emplace_back((const char *)p->GetPayload(), p->GetPayloadSize());
        m_Types.push_back(p->GetPacketType());
    }
    void OnIncomingConnection(CStreamConnection *c) override
    {
        m_pIncoming = c;
        m_vecIncoming.push_back(c);
    }
    void OnConnected(CStreamConnection *) override { ++m_nConnected; }
    // The owner destroys every connection it was given.
    ~Collector() override
    {
        for (CStreamConnection *c : m_vecIncoming)
            c->Destroy();
        for (int i = 0; i < 10; ++i)
            RunStreamSocketManagerFrame();
    }
    std::vector<CStreamConnection *> m_vecIncoming;
    void OnDisconnected(CStreamConnection *) override { ++m_nDisconnected; }
};

template <typename Pred>
bool Pump(Pred pred, int nMaxPasses = 200000)
{
    for (int i = 0; i < nMaxPasses; ++i) {
        if (pred())
            return true;
        RunStreamSocketManagerFrame();
    }
    return pred();
}

void DestroyAll(std::initializer_list<CStreamConnection *> conns)
{
    for (CStreamConnection *c : conns)
        if (c)
            c->Destroy();
    for (int i = 0; i < 100 && RunStreamSocketManagerFrame(); ++i) {
    }
}

std::string Pattern(size_t n, uint32 seed)
{
    std::string s(n, 0);
    std::mt19937 r(seed);
    for (auto &c : s)
        c = (char)r();
    return s;
}

// A client and the host side (accept path) over two transports.
struct Pair
{
    Collector m_Client, m_Host;
    CStreamConnection *m_pClient = nullptr, *m_pListener = nullptr;

    void Open(IStreamTransport *pClientTransport, IStreamTransport *pHostTransport, const CIPAndPort &adrHost)
    {
        m_pListener = CreateStreamConnection(pHostTransport);
        m_pListener->SetConnectionHandler(&m_Host);
        m_pListener->SetAcceptingConnections(true);
        m_pClient = CreateStreamConnection(pClientTransport);
        m_pClient->SetConnectionHandler(&m_Client);
        pClientTransport->Release();
        pHostTransport->Release();
        m_pClient->Connect(adrHost);
        ASSERT_TRUE(Pump([&] { return m_pClient->BIsConnected() && m_Host.m_pIncoming && m_Host.m_pIncoming->BIsConnected(); }));
    }
    CStreamConnection *Host() { return m_Host.m_pIncoming; }
    ~Pair() { DestroyAll({m_pClient, m_pListener}); }
};

struct LossyPair : Pair
{
    CLossyTransport *m_pA, *m_pB;
    explicit LossyPair(uint32 nSeed = 1)
    {
        m_pA = new CLossyTransport(40001, nSeed);
        m_pB = new CLossyTransport(40002, nSeed + 1);
        CLossyTransport::Pair(m_pA, m_pB);
        m_pA->AddRef();
        m_pB->AddRef();
        Open(m_pA, m_pB, LoopbackAddress(40002));
    }
    ~LossyPair()
    {
        DestroyAll({m_pClient, m_pListener});
        m_pClient = m_pListener = m_Host.m_pIncoming = nullptr;
        m_pA->Release();
        m_pB->Release();
    }
};

// One UnreliableFEC block as the client would send it, handed to the host's side of the link:
// block `index` of group `group` with the header's L, B and m.
void InjectFecBlock(LossyPair &pair, uint8 nChannel, uint16 group, uint16 index, int32 L, uint16 B, uint16 m,
                    const std::string &sBlock)
{
    std::vector<uint8> d(21 + sBlock.size(), 0);
    d[0] = 11 | 0x80;
    d[2] = pair.m_pClient->GetLocalID();
    d[3] = pair.Host()->GetLocalID();
    d[4] = nChannel;
    StreamWriteU16(&d[5], index);
    StreamWriteU16(&d[7], group);
    StreamWriteU32(&d[13], (uint32)L);
    StreamWriteU16(&d[17], B);
    StreamWriteU16(&d[19], m);
    memcpy(&d[21], sBlock.data(), sBlock.size());
    uint32 crc = Crc32cOfBuffer(d.data(), (int32)d.size());
    d.resize(d.size() + 4);
    StreamWriteU32(&d[d.size() - 4], crc);
    pair.m_pB->Deliver(d.data(), (int)d.size(), LoopbackAddress(40001));
    for (int i = 0; i < 3; ++i)
        RunStreamSocketManagerFrame();
}

class StreamConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override { SetStreamSocketManagerThreaded(false); }
    void TearDown() override
    {
        KbaseClearTestClock();
        g_nStreamMTU = 1024;
    }
};

// Log lines of the connection layer while it lives.
class CConnectionLog
{
public:
    CConnectionLog()
    {
        SDL_LogGetOutputFunction(&m_pfnOld, &m_pOld);
        SDL_LogSetOutputFunction(&CConnectionLog::Output, this);
    }
    ~CConnectionLog() { SDL_LogSetOutputFunction(m_pfnOld, m_pOld); }
    int Count(const std::string &sText) const
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        int n = 0;
        for (const std::string &s : m_vecLines)
            n += s.find(sText) != std::string::npos;
        return n;
    }

private:
    static void Output(void *pv, int, SDL_LogPriority, const char *psz)
    {
        auto *p = (CConnectionLog *)pv;
        std::lock_guard<std::mutex> l(p->m_Mutex);
        p->m_vecLines.emplace_back(psz);
    }
    SDL_LogOutputFunction m_pfnOld;
    void *m_pOld;
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_vecLines;
};

// Stream time as the test clock gives it, in whole ticks (the clock starts on a second).
uint64 NanosecondsForStreamTicks(uint32 nTicks) { return ((uint64)nTicks * 1000000000ull + 65535) / 65536; }

} // namespace

// A packet of a connection in CRC mode that comes without its CRC, and one naming a channel
// above 31, are dropped with their log lines; the same message intact is delivered.
TEST_F(StreamConnectionTest, NoCRCAndInvalidChannelPacketsAreDropped)
{
    CConnectionLog log;
    LossyPair pair;
    ASSERT_TRUE(pair.Host()->BCRCMode());
    // The client's reliable message as it goes on the wire, kept back from the host.
    std::vector<uint8> vecWire;
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int cb) {
        if ((p[0] & 0x7F) != k_EStreamPacketTypeReliableMessage || p[4] != 3)
            return true;
        if (vecWire.empty())
            vecWire.assign(p, p + cb);
        return false;
    };
    CStreamPacket *p = MakeMessage("intact");
    ASSERT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultOK);
    p->Release();
    ASSERT_TRUE(Pump([&] { return !vecWire.empty(); }, 100));
    ASSERT_GT(vecWire.size(), (size_t)k_cbStreamPacketHeader + k_cbStreamCRCTrailer);
    ASSERT_TRUE(vecWire[0] & 0x80) << "sent with its CRC";
    pair.m_pA->m_Impair.m_fnFilter = [](const uint8 *p, int) { return (p[0] & 0x7F) != k_EStreamPacketTypeReliableMessage; };

    auto Deliver = [&](std::vector<uint8> d) {
        pair.m_pB->Deliver(d.data(), (int)d.size(), LoopbackAddress(40001));
        for (int i = 0; i < 3; ++i)
            RunStreamSocketManagerFrame();
    };
    // Without the CRC: flag cleared, trailer gone.
    std::vector<uint8> vecNoCRC(vecWire.begin(), vecWire.end() - k_cbStreamCRCTrailer);
    vecNoCRC[0] &= 0x7F;
    Deliver(vecNoCRC);
    EXPECT_EQ(log.Count("Unexpected no-CRC message received from 127.0.0.1:40001, dropping"), 1);
    // Channel 32 with a good CRC over the changed bytes.
    std::vector<uint8> vecChannel(vecWire.begin(), vecWire.end() - k_cbStreamCRCTrailer);
    vecChannel[4] = 32;
    uint32 nCRC = Crc32cOfBuffer(vecChannel.data(), (int32)vecChannel.size());
    vecChannel.resize(vecChannel.size() + 4);
    StreamWriteU32(&vecChannel[vecChannel.size() - 4], nCRC);
    Deliver(vecChannel);
    EXPECT_EQ(log.Count("Invalid channel number 32 received from 127.0.0.1:40001, dropping"), 1);
    EXPECT_TRUE(pair.m_Host.m_Messages.empty());

    Deliver(vecWire);
    ASSERT_EQ(pair.m_Host.m_Messages.size(), 1u);
    EXPECT_EQ(pair.m_Host.m_Messages[0], "intact");
    pair.m_pA->m_Impair.m_fnFilter = nullptr;
}

// An unacknowledged reliable packet is sent again once more than the resend limit has passed:
// the smoothed round trip held to 0x41..0xCCC, plus a quarter; 0x51 before any sample.
TEST_F(StreamConnectionTest, ReliablePacketIsResentJustPastTheResendLimit)
{
    LossyPair pair;
    const uint64 nBase = (KbaseReadBootClockNanoseconds() / 1000000000ull + 1) * 1000000000ull;
    KbaseSetTestClockNanoseconds(nBase);
    uint32 nRTO = pair.m_pClient->GetLinkStats().GetSmoothedRTT();
    nRTO = nRTO < 0x41 ? 0x41 : nRTO > 0xCCC ? 0xCCC : nRTO;
    const uint32 nLimit = nRTO + nRTO / 4;
    if (pair.m_pClient->GetLinkStats().GetSmoothedRTT() == 0) {
        EXPECT_EQ(nLimit, 0x51u);
    }
    int nSends = 0;
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) {
        if ((p[0] & 0x7F) == k_EStreamPacketTypeReliableMessage && p[4] == 3)
            ++nSends;
        return false; // the host hears nothing, so nothing is acknowledged
    };
    CStreamPacket *p = MakeMessage("again");
    ASSERT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultOK);
    p->Release();
    for (int i = 0; i < 5 && nSends == 0; ++i)
        RunStreamSocketManagerFrame();
    ASSERT_EQ(nSends, 1);
    KbaseSetTestClockNanoseconds(nBase + NanosecondsForStreamTicks(nLimit - 1));
    for (int i = 0; i < 5; ++i)
        RunStreamSocketManagerFrame();
    EXPECT_EQ(nSends, 1) << "not yet past the limit";
    KbaseSetTestClockNanoseconds(nBase + NanosecondsForStreamTicks(nLimit + 2));
    for (int i = 0; i < 5 && nSends == 1; ++i)
        RunStreamSocketManagerFrame();
    EXPECT_EQ(nSends, 2);
    pair.m_pA->m_Impair.m_fnFilter = nullptr;
    KbaseClearTestClock();
}

namespace {

// Faults that were mended; the suite also carries the label `regressions`.
class StreamConnectionRegressions : public StreamConnectionTest
{
};

} // namespace

// ---- Packets and stream time -----------------------------------------------------------------------

TEST(StreamPacket, CrcVectorsAndTrailer)
{
    std::string zeros(32, '\0'), ones(32, '\xFF');
    EXPECT_EQ(Crc32cOfBuffer(zeros.data(), 32), 0x8A9136AAu);
    EXPECT_EQ(Crc32cOfBuffer(ones.data(), 32), 0x62A8AB43u);
    EXPECT_EQ(Crc32cOfBuffer("123456789", 9), 0xE3069283u);

    CStreamPacket *p = new CStreamPacket;
    p->WriteHeader(k_EStreamPacketTypeReliableAck, 1, 2, 3);
    ASSERT_TRUE(p->BAppendCRCTrailer());
    EXPECT_EQ(p->GetSize(), 13);
    EXPECT_EQ(p->GetWireSize(), 17);
    EXPECT_TRUE(p->GetCRCFlag());
    // As received: 17 flagged bytes with a matching trailer give a 13-byte packet.
    CStreamPacket *r = new CStreamPacket;
    memcpy(r->GetData(), p->GetData(), 17);
    r->SetDataSize(17);
    EXPECT_TRUE(r->BCheckAndStripCRCTrailer());
    EXPECT_EQ(r->GetSize(), 13);
    // 13 flagged bytes cannot carry a trailer; a changed byte breaks it.
    r->SetDataSize(13);
    EXPECT_FALSE(r->BCheckAndStripCRCTrailer());
    r->GetData()[5] ^= 1;
    r->SetDataSize(17);
    EXPECT_FALSE(r->BCheckAndStripCRCTrailer());
    p->Release();
    r->Release();
}

TEST(StreamPacket, HeaderFieldsSizesAndNames)
{
    CStreamPacket *p = new CStreamPacket;
    EXPECT_EQ(p->GetSize(), 13);
    EXPECT_EQ(p->GetCapacity(), 2272);
    p->WriteHeader(k_EStreamPacketTypeReliableMessageFragment, 7, 9, 31);
    p->SetFragment(0x1234);
    p->SetPacketID(0xBEEF);
    p->SetSendTime(0xA1B2C3D4);
    const uint8 expect[13] = {6, 0, 7, 9, 31, 0x34, 0x12, 0xEF, 0xBE, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(memcmp(p->GetData(), expect, 13), 0);
    EXPECT_TRUE(p->IsFragment());
    p->SetPacketType(4);
    EXPECT_TRUE(p->IsFragment());
    p->SetPacketType(5);
    EXPECT_FALSE(p->IsFragment());
    p->SetRetransmitCount(254);
    p->IncrementRetransmitCount();
    p->IncrementRetransmitCount();
    EXPECT_EQ(p->GetRetransmitCount(), 255);

    EXPECT_FALSE(p->SetDataSize(2273));
    EXPECT_EQ(p->GetSize(), 13);
    EXPECT_TRUE(p->EnsureCapacity(100));
    EXPECT_EQ(p->GetCapacity(), 2272);
    p->SetDataSize(20);
    p->GetData()[19] = 0x5A;
    EXPECT_TRUE(p->EnsureCapacity(5000));
    EXPECT_EQ(p->GetCapacity(), 5000);
    EXPECT_EQ(p->GetSize(), 20);
    EXPECT_EQ(p->GetData()[19], 0x5A);
    EXPECT_TRUE(p->SetDataSize(5000));
    EXPECT_FALSE(p->SetDataSize(5001));
    p->Reset();
    EXPECT_EQ(p->GetCapacity(), 2272);
    EXPECT_EQ(p->GetSize(), 13);
    p->Release();

    EXPECT_STREQ(GetStreamPacketTypeName(0), "Unconnected");
    EXPECT_STREQ(GetStreamPacketTypeName(11), "UnreliableFEC");
    EXPECT_STREQ(GetStreamPacketTypeName(12), "UNKNOWN");
}

TEST(StreamPacket, ExternalBufferIsReleasedOnGrowth)
{
    static int s_nReleased;
    s_nReleased = 0;
    uint8 bytes[40] = {5};
    StreamExternalMessage_t msg{bytes, 40, [](StreamExternalMessage_t *) { ++s_nReleased; }};
    CStreamPacket *p = new CStreamPacket;
    p->AttachExternalBuffer(&msg);
    EXPECT_EQ(p->GetData(), bytes);
    EXPECT_EQ(p->GetSize(), 40);
    p->EnsureCapacity(40);
    EXPECT_TRUE(p->BUsesExternalMessage());
    p->EnsureCapacity(41);
    EXPECT_FALSE(p->BUsesExternalMessage());
    EXPECT_EQ(s_nReleased, 1);
    EXPECT_EQ(p->GetData()[0], 5);
    p->Release();
}

// Released packets are reused, fresh (inline storage, header-only size, one reference) even when
// the previous life grew to the heap, and the free list never holds more than its limit.
TEST(StreamPacket, ReleasedPacketsAreRecycledFreshAndTheFreeListIsBounded)
{
    const int n = CStreamPacket::k_nFreeListLimit + 40;
    std::vector<CStreamPacket *> packets;
    for (int i = 0; i < n; ++i) {
        CStreamPacket *p = new CStreamPacket;
        ASSERT_TRUE(p->EnsureCapacity(i % 2 ? 4000 : 100));
        ASSERT_TRUE(p->SetDataSize(50));
        packets.push_back(p);
    }
    std::set<CStreamPacket *> released(packets.begin(), packets.end());
    for (CStreamPacket *p : packets)
        p->Release();
    // Other tests' socket threads may take packets meanwhile, so only the bound is exact.
    EXPECT_LE(CStreamPacket::GetFreeListCount(), CStreamPacket::k_nFreeListLimit);
    EXPECT_GT(CStreamPacket::GetFreeListCount(), 0);

    CStreamPacket *p = new CStreamPacket;
    EXPECT_TRUE(released.count(p));
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(p->GetSize(), k_cbStreamPacketHeader);
    EXPECT_EQ(p->GetCapacity(), CStreamPacket::k_cbInlineBuffer);
    EXPECT_FALSE(p->BUsesExternalMessage());
    p->Release();
    EXPECT_LE(CStreamPacket::GetFreeListCount(), CStreamPacket::k_nFreeListLimit);
}

TEST(StreamTime, ConversionsAndWrap)
{
    struct { uint64 ns; uint32 t; } clock[] = {
        {0, 0}, {1000000000ull, 0x10000}, {500000000ull, 0x8000}, {65536ull * 1000000000ull, 0}, {65535ull * 1000000000ull + 999999999ull, 0xFFFFFFFF}};
    for (auto &c : clock)
        EXPECT_EQ(GetStreamTimestampFromNanoseconds(c.ns), c.t) << c.ns;
    struct { uint32 ms, t; } ms[] = {{1000, 0x10000}, {100, 0x1999}, {200, 0x3333}, {50, 0xCCC}, {1, 0x41}, {15000, 0xF0000}, {180000, 0xB40000}};
    for (auto &c : ms)
        EXPECT_EQ(StreamTimeFromMilliseconds(c.ms), c.t) << c.ms;
    EXPECT_FLOAT_EQ(StreamTimeToMilliseconds(0x18000), 1500.0f);

    uint32 before = 0xFFFFFF00, after = 0x00000100;
    EXPECT_TRUE(StreamTimeAfter(after, before));
    EXPECT_TRUE(StreamTimeBefore(before, after));
    EXPECT_FALSE(StreamTimeAfter(before, after));
    KbaseSetTestClockNanoseconds(65535ull * 1000000000ull + 999000000ull);
    uint32 a = GetStreamTimestamp();
    KbaseAdvanceTestClockNanoseconds(2000000ull);
    uint32 b = GetStreamTimestamp();
    EXPECT_LT(b, a);
    EXPECT_TRUE(StreamTimeAfter(b, a));
    KbaseClearTestClock();

    EXPECT_TRUE(STREAM_NEWER_PACKET_ID(0, 0xFFFF));
    EXPECT_TRUE(STREAM_OLDER_PACKET_ID(0x7FFF, 0xFFFF));
}

// ---- Windows ---------------------------------------------------------------------------------------

TEST(StreamPacketWindow, GrowthRefusalAndCumulativeAck)
{
    CStreamPacketWindow w;
    auto Add = [&](uint16 id, uint32 t) {
        CStreamPacket *p = new CStreamPacket;
        p->WriteHeader(5, 1, 2, 3);
        p->SetPacketID(id);
        p->SetSendTime(t);
        bool b = w.AddPacket(p);
        p->Release();
        return b;
    };
    EXPECT_TRUE(Add(0, 100));
    EXPECT_EQ(w.GetStorageSize(), 64);
    EXPECT_FALSE(Add(0, 100)); // duplicate
    EXPECT_TRUE(Add(64, 300));
    EXPECT_EQ(w.GetStorageSize(), 128);
    EXPECT_FALSE(Add(0x4000, 400));
    EXPECT_TRUE(Add(0x3FFF, 400));
    // Empty slots carry the send time of the earliest packet after them.
    EXPECT_EQ(w.GetWindowTimestampByID(1), 300u);
    EXPECT_EQ(w.GetWindowTimestampByID(63), 300u);
    EXPECT_EQ(w.GetPacketCount(), 3);
    w.RemoveThrough(0);
    EXPECT_EQ(w.GetWindowStart(), 64);
    w.RemoveThrough(0x5000);
    EXPECT_EQ(w.GetPacketCount(), 0);
    EXPECT_EQ(w.GetWindowStart(), w.GetWindowEnd());
}

// ---- Connections -----------------------------------------------------------------------------------

TEST_F(StreamConnectionTest, ReliableMessagesIntactAndInOrderUnderLossDuplicationReordering)
{
    LossyPair pair(7);
    pair.m_pA->m_Impair = {0.10, 0.05, 0.25, nullptr};
    pair.m_pB->m_Impair = {0.10, 0.05, 0.25, nullptr};
    pair.m_pClient->GetSocket()->GetPacer()->SetRate(1, 50000000);
    std::vector<size_t> sizes = {1, 100, 1007, 1008, 5000, 65536, 200 * 1007, 1 << 20};
    std::vector<std::string> sent;
    for (size_t i = 0; i < sizes.size(); ++i) {
        sent.push_back(Pattern(sizes[i], (uint32)i));
        CStreamPacket *p = MakeMessage(sent.back());
        EXPECT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultOK);
        p->Release();
    }
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() >= sent.size(); }, 2000000));
    ASSERT_EQ(pair.m_Host.m_Messages.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(pair.m_Host.m_Messages[i] == sent[i]) << "message " << i << " of " << sizes[i] << " bytes";
    EXPECT_TRUE(pair.m_pClient->BCRCMode());
    EXPECT_GT(pair.Host()->GetLinkStats().m_PacketCounter.GetTotal(), 0u);
}

TEST_F(StreamConnectionTest, ReliableOverLoopbackUdpBothWays)
{
    Pair pair;
    CLoopbackUDPTransport *pHost = new CLoopbackUDPTransport;
    uint16 nPort = pHost->GetBoundPort();
    pair.Open(new CLoopbackUDPTransport, pHost, LoopbackAddress(nPort));
    const uint32 nBeforeSend = GetStreamTimestamp();
    std::string big = Pattern(300000, 9);
    CStreamPacket *p = MakeMessage(big);
    EXPECT_EQ(pair.m_pClient->SendReliable(p, 1), k_EStreamSendResultOK);
    p->Release();
    p = MakeMessage("reply");
    EXPECT_EQ(pair.Host()->SendReliable(p, 2), k_EStreamSendResultOK);
    p->Release();
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == 1 && pair.m_Client.m_Messages.size() == 1; }));
    EXPECT_TRUE(pair.m_Host.m_Messages[0] == big);
    EXPECT_EQ(pair.m_Client.m_Messages[0], "reply");
    EXPECT_EQ(pair.m_Client.m_nConnected, 1);
    // An ack of the big message (it echoes a send time after nBeforeSend) fed the client's
    // round-trip estimator. A loopback round trip may be shorter than one stream-time unit, so
    // the estimate itself is only bounded: far below a second.
    const CStreamLinkStats &stats = pair.m_pClient->GetLinkStats();
    ASSERT_TRUE(Pump([&] { return !StreamTimeBefore(stats.m_nLastEchoTime.load(), nBeforeSend); }));
    EXPECT_LT(stats.GetSmoothedRTT(), k_nStreamTimeSecond / 4);
}

// One link end that counts the waits with a time-out it is asked for while the other end (a
// socket of the same manager) already holds datagrams.
class CWaitWatchingTransport : public CLossyTransport
{
public:
    using CLossyTransport::CLossyTransport;
    bool WaitForPackets(int nTimeoutMs) override
    {
        if (nTimeoutMs > 0 && m_pOther && m_pOther->WaitForPackets(0))
            ++m_nWaitsBesideReadyPeer;
        return CLossyTransport::WaitForPackets(nTimeoutMs);
    }
    CLossyTransport *m_pOther = nullptr;
    int m_nWaitsBesideReadyPeer = 0;
};

// The manager waits on its first socket only: a pass must not wait there while another socket
// already has datagrams (the host's replies reach the client's socket, the second one listed).
TEST_F(StreamConnectionTest, PassDoesNotWaitWhileAnotherSocketHasDatagrams)
{
    Pair pair;
    CWaitWatchingTransport *pA = new CWaitWatchingTransport(40031, 1), *pB = new CWaitWatchingTransport(40032, 2);
    CLossyTransport::Pair(pA, pB);
    pA->m_pOther = pB;
    pB->m_pOther = pA;
    pA->AddRef();
    pB->AddRef();
    pair.Open(pA, pB, LoopbackAddress(40032));
    for (int i = 0; i < 20; ++i) {
        CStreamPacket *p = MakeMessage(Pattern(3000, (uint32)i));
        EXPECT_EQ(pair.Host()->SendReliable(p, 3), k_EStreamSendResultOK);
        p->Release();
        CStreamPacket *q = MakeMessage("ping");
        EXPECT_EQ(pair.m_pClient->SendReliable(q, 3), k_EStreamSendResultOK);
        q->Release();
        RunStreamSocketManagerFrame();
    }
    ASSERT_TRUE(Pump([&] { return pair.m_Client.m_Messages.size() == 20 && pair.m_Host.m_Messages.size() == 20; }));
    EXPECT_EQ(pA->m_nWaitsBesideReadyPeer, 0);
    EXPECT_EQ(pB->m_nWaitsBesideReadyPeer, 0);
    pA->m_pOther = pB->m_pOther = nullptr;
    DestroyAll({pair.m_pClient, pair.m_pListener});
    pair.m_pClient = pair.m_pListener = pair.m_Host.m_pIncoming = nullptr;
    pA->Release();
    pB->Release();
}

TEST_F(StreamConnectionTest, FragmentSizesAtThePacketLimit)
{
    // A still test clock and an unpaced reliable lane: every fragment leaves in the send call,
    // and no resend timer can fire between them however slowly the passes run.
    KbaseSetTestClockNanoseconds(1000ull * 1000000000ull);
    LossyPair pair;
    pair.m_pClient->GetSocket()->GetPacer()->SetRate(1, 0);
    std::vector<std::pair<int, int>> seen; // (type, wire size)
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int cb) {
        int t = p[0] & 0x7F;
        if (t == 5 || t == 6)
            seen.push_back({t, cb});
        return true;
    };
    struct { size_t n; std::vector<std::pair<int, int>> expect; } cases[] = {
        {1007, {{5, 1024}}},
        {1008, {{5, 1024}, {6, 18}}},
        {3 * 1007, {{5, 1024}, {6, 1024}, {6, 1024}}},
    };
    for (auto &c : cases) {
        seen.clear();
        CStreamPacket *p = MakeMessage(Pattern(c.n, 1));
        ASSERT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultOK);
        p->Release();
        size_t nBefore = pair.m_Host.m_Messages.size();
        ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() > nBefore; }));
        ASSERT_GE(seen.size(), c.expect.size());
        seen.resize(c.expect.size());
        EXPECT_EQ(seen, c.expect) << c.n;
    }
}

// The fragments of a message go to the transport in batches. One it refuses in the middle of a
// batch: the sender hears a failure as before (a full buffer is none: the rest waits for the
// next pass), the fragments before it have gone at once, every fragment goes exactly once, and
// the message arrives once.
TEST_F(StreamConnectionTest, FragmentRefusedInTheMiddleOfABatchGoesOnceInALaterPass)
{
    for (EStreamSendResult eRefusal : {k_EStreamSendResultFailed, k_EStreamSendResultWouldBlock}) {
        LossyPair pair;
        // No resend timer runs: each transmission below is a first one.
        KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
        pair.m_pClient->GetSocket()->GetPacer()->SetRate(1, 0);
        auto IsReliableData = [](const uint8 *p) { return (p[0] & 0x7F) == 5 || (p[0] & 0x7F) == 6; };
        bool bRefused = false;
        pair.m_pA->m_fnRefuse = [&](const uint8 *p, int) {
            if (!IsReliableData(p) || StreamReadU16(p + 7) != 100 || bRefused)
                return k_EStreamSendResultOK;
            bRefused = true;
            return eRefusal;
        };
        std::map<uint16, int> mapSent;
        pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) {
            if (IsReliableData(p))
                ++mapSent[StreamReadU16(p + 7)];
            return true;
        };
        std::string msg = Pattern(1007 * 150, 3);
        CStreamPacket *p = MakeMessage(msg);
        EXPECT_EQ(pair.m_pClient->SendReliable(p, 3), eRefusal == k_EStreamSendResultFailed ? eRefusal : k_EStreamSendResultOK);
        p->Release();
        EXPECT_TRUE(bRefused);
        EXPECT_EQ(mapSent.size(), 100u);
        ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == 1; }));
        EXPECT_TRUE(pair.m_Host.m_Messages[0] == msg);
        EXPECT_EQ(mapSent.size(), 150u);
        for (auto &kv : mapSent)
            EXPECT_EQ(kv.second, 1) << "id " << kv.first;
        KbaseClearTestClock();
    }
}

TEST_F(StreamConnectionTest, TwoHundredFragmentMessageIsDeliveredOnceAfterItsLastFragment)
{
    LossyPair pair;
    // Hold the last fragment back on its first transmission.
    int nLastSeen = 0;
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) {
        if ((p[0] & 0x7F) == 6 && (p[5] | (p[6] << 8)) == 198)
            return ++nLastSeen > 1;
        return true;
    };
    std::string msg = Pattern(199 * 1007 + 10, 3);
    CStreamPacket *p = MakeMessage(msg);
    ASSERT_EQ(pair.m_pClient->SendReliable(p, 4), k_EStreamSendResultOK);
    p->Release();
    ASSERT_TRUE(Pump([&] { return nLastSeen >= 1; }));
    EXPECT_TRUE(pair.m_Host.m_Messages.empty());
    ASSERT_TRUE(Pump([&] { return !pair.m_Host.m_Messages.empty(); }));
    for (int i = 0; i < 200; ++i)
        RunStreamSocketManagerFrame();
    ASSERT_EQ(pair.m_Host.m_Messages.size(), 1u);
    EXPECT_TRUE(pair.m_Host.m_Messages[0] == msg);
}

TEST_F(StreamConnectionRegressions, FullWindowRefusesWholeMessagesInsteadOfHalfQueueing)
{
    LossyPair pair;
    // The test clock stands still while the window fills: however long that takes on a busy
    // machine, neither side's inactivity limit can pass while the host hears nothing.
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    pair.m_pA->m_Impair.m_flLoss = 1.0; // nothing is ever acknowledged
    pair.m_pClient->GetSocket()->GetPacer()->SetRate(1, 0);
    std::string chunk = Pattern(1007 * 100, 1);
    int nOK = 0;
    EStreamSendResult e = k_EStreamSendResultOK;
    for (int i = 0; i < 200 && e == k_EStreamSendResultOK; ++i) {
        CStreamPacket *p = MakeMessage(chunk);
        e = pair.m_pClient->SendReliable(p, 3);
        p->Release();
        nOK += e == k_EStreamSendResultOK;
    }
    EXPECT_EQ(e, k_EStreamSendResultWouldBlock);
    EXPECT_EQ(nOK, 163); // 163 x 100 packets fit below 0x4000
    // A message that can never fit is too big; once the link heals the queue drains in order.
    CStreamPacket *p = MakeMessage(Pattern(1007 * 0x4001, 2));
    EXPECT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultTooBig);
    p->Release();
    pair.m_pA->m_Impair.m_flLoss = 0;
    // A millisecond a pass lets the resend timers run.
    ASSERT_TRUE(Pump(
        [&] {
            KbaseAdvanceTestClockNanoseconds(1000000ull);
            return (int)pair.m_Host.m_Messages.size() == nOK;
        },
        4000000));
    for (auto &m : pair.m_Host.m_Messages)
        ASSERT_TRUE(m == chunk);
}

// Both delivery classes go through one send body: a message of three fragments sent through
// each goes out as that class's own packet types, is numbered into that class's window only,
// and arrives whole with its class's type.
TEST_F(StreamConnectionTest, EachSendKeepsToItsOwnClassTypesAndWindow)
{
    struct Case_t {
        const char *pszName;
        bool bReliable;
        uint8 nType, nFragmentType;
    };
    const Case_t rgCases[] = {
        {"reliable", true, k_EStreamPacketTypeReliableMessage, k_EStreamPacketTypeReliableMessageFragment},
        {"unreliable", false, k_EStreamPacketTypeUnreliableMessage, k_EStreamPacketTypeUnreliableMessageFragment},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.pszName);
        LossyPair pair;
        std::vector<uint8> vecFirstSends; // types of first transmissions on channel 3
        pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) {
            if (p[4] == 3 && p[1] == 0)
                vecFirstSends.push_back(p[0] & 0x7F);
            return true;
        };
        std::string msg = Pattern(2 * StreamFragmentPayloadLimit() + 500, 7);
        CStreamPacket *p = MakeMessage(msg);
        EStreamSendResult e = c.bReliable ? pair.m_pClient->SendReliable(p, 3) : pair.m_pClient->SendUnreliable(p, 3);
        p->Release();
        ASSERT_EQ(e, k_EStreamSendResultOK);
        CStreamChannel *pChannel = pair.m_pClient->GetChannel(3);
        ASSERT_NE(pChannel, nullptr);
        CStreamClassState &own = c.bReliable ? pChannel->m_ReliableState : pChannel->m_UnreliableState;
        CStreamClassState &other = c.bReliable ? pChannel->m_UnreliableState : pChannel->m_ReliableState;
        EXPECT_EQ(own.m_Outgoing.GetWindowSize(), 3);
        EXPECT_EQ(other.m_Outgoing.GetWindowSize(), 0);

        ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == 1; }));
        EXPECT_TRUE(pair.m_Host.m_Messages[0] == msg);
        EXPECT_EQ(pair.m_Host.m_Types[0], c.nType);
        std::vector<uint8> vecExpected = {c.nType, c.nFragmentType, c.nFragmentType};
        EXPECT_EQ(vecFirstSends, vecExpected);
        pair.m_pA->m_Impair.m_fnFilter = nullptr;
    }
}

TEST_F(StreamConnectionTest, UnreliableLossIsNackedAndResentOnce)
{
    LossyPair pair;
    pair.Host()->SetChannelHoldTime(5, 0x1999);
    int nFirst = 0, nResent = 0;
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) {
        if ((p[0] & 0x7F) != 3 || (p[7] | (p[8] << 8)) != 2)
            return true;
        if (p[1] == 0)
            return ++nFirst, false; // lose the first transmission of id 2
        ++nResent;
        return true;
    };
    for (int i = 0; i < 5; ++i) {
        CStreamPacket *p = MakeMessage("u" + std::to_string(i));
        EXPECT_EQ(pair.m_pClient->SendUnreliable(p, 5), k_EStreamSendResultOK);
        p->Release();
    }
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == 5; }));
    for (int i = 0; i < 2000; ++i)
        RunStreamSocketManagerFrame();
    EXPECT_EQ(nFirst, 1);
    EXPECT_EQ(nResent, 1);
    std::vector<std::string> expect = {"u0", "u1", "u2", "u3", "u4"};
    EXPECT_EQ(pair.m_Host.m_Messages, expect);
    EXPECT_EQ(pair.Host()->GetLinkStats().m_PacketCounter.GetLost(), 0u);
}

// Within one hold time a single channel carries more unreliable packets than the window has ids:
// the oldest sent packets make room (their resends are given up), while packets not yet sent are
// never dropped, so a held-back channel still refuses once its window is full of them.
TEST_F(StreamConnectionRegressions, OneChannelOutrunsItsWindowWithinTheHoldTime)
{
    LossyPair pair;
    // The clock stands still: nothing expires, so only letting sent packets go makes room.
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    CStreamPacer *pPacer = pair.m_pClient->GetSocket()->GetPacer();
    pPacer->SetRate(0, 0);
    std::vector<std::string> sent;
    auto fnSend = [&](int n) {
        std::string s = "u" + std::to_string(sent.size());
        CStreamPacket *p = MakeMessage(s);
        EStreamSendResult e = pair.m_pClient->SendUnreliable(p, 3);
        p->Release();
        if (e == k_EStreamSendResultOK)
            sent.push_back(s);
        if (n % 256 == 0)
            RunStreamSocketManagerFrame();
        return e;
    };
    const int kMore = CStreamPacketWindow::kMaxWindowSize + 3000;
    for (int i = 0; i < kMore; ++i)
        ASSERT_EQ(fnSend(i), k_EStreamSendResultOK) << i;
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == sent.size(); }));

    // The pacer holds everything back now (one packet buys about a millisecond, and the clock
    // stands still): the window fills with unsent packets and refuses.
    pPacer->SetRate(0, 20000);
    int nAccepted = 0;
    EStreamSendResult e = k_EStreamSendResultOK;
    for (int i = 0; i < 2 * CStreamPacketWindow::kMaxWindowSize && e == k_EStreamSendResultOK; ++i)
        nAccepted += (e = fnSend(i + 1)) == k_EStreamSendResultOK;
    EXPECT_EQ(e, k_EStreamSendResultWouldBlock);
    EXPECT_GE(nAccepted, CStreamPacketWindow::kMaxWindowSize - 2);
    EXPECT_LE(nAccepted, CStreamPacketWindow::kMaxWindowSize + 2);
    // Every accepted message arrives, in order, once the channel may send again (a few
    // milliseconds on, far inside the hold time).
    pPacer->SetRate(0, 0);
    KbaseAdvanceTestClockNanoseconds(5000000ull);
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == sent.size(); }));
    EXPECT_TRUE(pair.m_Host.m_Messages == sent);
}

TEST_F(StreamConnectionTest, UnreliableGapIsAbandonedAndCountedLost)
{
    LossyPair pair;
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) {
        return !((p[0] & 0x7F) == 3 && (p[7] | (p[8] << 8)) == 1); // id 1 never arrives
    };
    // A gap is given up only once a packet sent more than the hold time plus half a round trip
    // after it arrives; the packets behind the gap within that span go with it.
    for (int i = 0; i < 4; ++i) {
        if (i == 3)
            usleep(20000);
        CStreamPacket *p = MakeMessage("m" + std::to_string(i));
        pair.m_pClient->SendUnreliable(p, 3);
        p->Release();
        for (int j = 0; j < 20; ++j)
            RunStreamSocketManagerFrame();
    }
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == 2; }));
    std::vector<std::string> expect = {"m0", "m3"};
    EXPECT_EQ(pair.m_Host.m_Messages, expect);
    EXPECT_EQ(pair.Host()->GetLinkStats().m_PacketCounter.GetLost(), 1u);
}

TEST_F(StreamConnectionTest, FecGroupsAreRebuiltFromRecoveryBlocks)
{
    LossyPair pair;
    pair.m_pClient->SetFECEnabled(true);
    pair.m_pClient->SetChannelFECPercentage(6, 50);
    // Lose data block 0 of every group.
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) { return !((p[0] & 0x7F) == 11 && p[5] == 0 && p[6] == 0); };
    std::vector<std::string> sent;
    for (size_t n : {1u, 500u, 1000u, 3000u}) {
        sent.push_back(Pattern(n, (uint32)n));
        CStreamPacket *p = MakeMessage(sent.back());
        EXPECT_EQ(pair.m_pClient->SendUnreliable(p, 6), k_EStreamSendResultOK);
        p->Release();
    }
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == sent.size(); }));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_TRUE(pair.m_Host.m_Messages[i] == sent[i]) << i;
        EXPECT_EQ(pair.m_Host.m_Types[i], k_EStreamPacketTypeUnreliableFEC);
    }
    // Every group lost a data block, so every one was rebuilt.
    EXPECT_EQ(pair.Host()->GetFECRecoveredGroups(), (uint32)sent.size());
    EXPECT_EQ(pair.m_pClient->GetFECRecoveredGroups(), 0u);
}

TEST_F(StreamConnectionTest, FecGroupShapes)
{
    LossyPair pair;
    CStreamChannel *pChannel = pair.m_pClient->GetChannel(3);
    struct { int mtu, n, percent, count, size; } cases[] = {
        {1024, 1000, 20, 3, 1013}, {1024, 500, 10, 2, 533}, {1024, 3000, 50, 6, 1013}, {1024, 992 * 255, 10, 255, 1013}, {1024, 992 * 256, 10, 256, 1013}};
    for (auto &c : cases) {
        g_nStreamMTU = c.mtu;
        CStreamPacket *p = MakeMessage(Pattern(c.n, 1));
        size_t nBefore = pChannel->GetFECSendQueueLength();
        pChannel->m_UnreliableState.m_Mutex.Lock();
        int n = pChannel->EncodeFECGroup(p, c.percent);
        pChannel->m_UnreliableState.m_Mutex.Unlock();
        EXPECT_EQ(n, c.count) << c.n;
        EXPECT_EQ(pChannel->GetFECSendQueueLength() - nBefore, (size_t)(n > 0 ? n : 0));
        p->Release();
    }
}

TEST_F(StreamConnectionTest, HostileFecHeadersAreRefused)
{
    LossyPair pair;
    auto Inject = [&](uint16 group, uint16 index, int32 L, uint16 B, uint16 m, int cbBlock) {
        InjectFecBlock(pair, 3, group, index, L, B, m, std::string(cbBlock, '\xAB'));
    };
    Inject(1, 0, 16 * 300, 16, 0, 16);        // k = 300 blocks
    Inject(2, 0, 100, 1200, 1, 1200);         // block above the packet limit
    Inject(3, 0, 16, 16, 250, 16);            // k = 1, m = 250: allowed and complete
    Inject(4, 0, 32 * 16, 16, 224, 16);       // k + m = 256
    Inject(5, 0, -5, 16, 1, 16);              // negative length
    ASSERT_EQ(pair.m_Host.m_Messages.size(), 1u);
    EXPECT_EQ(pair.m_Host.m_Messages[0].size(), 16u);
}

TEST_F(StreamConnectionTest, MalformedHandshakePackets)
{
    CLossyTransport *pT = new CLossyTransport(40011, 1);
    CLossyTransport *pPeer = new CLossyTransport(40012, 2);
    CLossyTransport::Pair(pT, pPeer);
    {
    Collector handler;
    CStreamConnection *pListener = CreateStreamConnection(pT);
    pListener->SetConnectionHandler(&handler);
    pListener->SetAcceptingConnections(true);
    pT->Release();
    RunStreamSocketManagerFrame();

    struct { int cb; bool bGoodCRC; bool bAnswered; bool bAnswerFlagged; } cases[] = {
        {13, false, true, false}, {14, false, false, false}, {16, false, false, false}, {17, false, false, false}, {17, true, true, true}};
    uint8 nSource = 50;
    for (auto &c : cases) {
        uint8 d[17] = {1, 0, nSource++, 0, 0};
        StreamWriteU32(d + 13, c.bGoodCRC ? Crc32cOfBuffer("Connect", 7) : 0x12345678);
        pT->Deliver(d, c.cb, LoopbackAddress((uint16)(41000 + nSource)));
        RunStreamSocketManagerFrame();
        CStreamPacket *pAnswer = nullptr;
        bool bAnswered = pPeer->ReceivePacket(&pAnswer) == k_EStreamReceiveResultOK;
        EXPECT_EQ(bAnswered, c.bAnswered) << c.cb;
        if (pAnswer) {
            EXPECT_EQ(pAnswer->GetPacketType(), k_EStreamPacketTypeConnected);
            EXPECT_EQ(pAnswer->GetCRCFlag(), c.bAnswerFlagged);
            EXPECT_EQ(pAnswer->GetSize(), c.bAnswerFlagged ? 21 : 17); // as received, trailer included
            pAnswer->Release();
        }
    }
    DestroyAll({pListener});
    }
    pPeer->Release();

    // A connecting client ignores Connected packets of the wrong size.
    CLossyTransport *pC = new CLossyTransport(40021, 3);
    CLossyTransport *pD = new CLossyTransport(40022, 4);
    CLossyTransport::Pair(pC, pD);
    {
    Collector h2;
    CStreamConnection *pClient = CreateStreamConnection(pC);
    pClient->SetConnectionHandler(&h2);
    pC->Release();
    pClient->Connect(LoopbackAddress(40022));
    for (int cb : {13, 21}) {
        uint8 d[21] = {2, 0, 9, pClient->GetLocalID(), 0};
        pC->Deliver(d, cb, LoopbackAddress(40022));
        RunStreamSocketManagerFrame();
        EXPECT_EQ(pClient->GetState(), k_EStreamConnectionStateConnecting) << cb;
    }
    for (CStreamPacket *pDrop = nullptr; pD->ReceivePacket(&pDrop) == k_EStreamReceiveResultOK;)
        pDrop->Release();
    DestroyAll({pClient});
    }
    pD->Release();
}

// A message of more than 255 data blocks is sent without recovery blocks and reported sent; the
// peer puts it together from its data blocks. (It used to be refused as too big and lost.)
TEST_F(StreamConnectionRegressions, FecMessageOfMoreThan255BlocksGoesWithoutRecoveryBlocks)
{
    LossyPair pair;
    pair.m_pClient->SetFECEnabled(true);
    pair.m_pClient->SetChannelFECPercentage(6, 10);
    // 300 data blocks and, since the coder takes at most 255 blocks, no recovery block.
    int nFecPackets = 0;
    pair.m_pA->m_Impair.m_fnFilter = [&](const uint8 *p, int) {
        if ((p[0] & 0x7F) == 11)
            ++nFecPackets;
        return true;
    };
    const std::string sent = Pattern(992 * 300, 7);
    CStreamPacket *p = MakeMessage(sent);
    EXPECT_EQ(pair.m_pClient->SendUnreliable(p, 6), k_EStreamSendResultOK);
    p->Release();
    ASSERT_TRUE(Pump([&] { return pair.m_Host.m_Messages.size() == 1; }, 2000000));
    EXPECT_TRUE(pair.m_Host.m_Messages[0] == sent);
    EXPECT_EQ(pair.m_Host.m_Types[0], k_EStreamPacketTypeUnreliableFEC);
    EXPECT_EQ(nFecPackets, 300);
}

// Resident memory of this process in bytes.
static int64 ResidentBytes()
{
    std::ifstream f("/proc/self/statm");
    int64 nPages = 0, nResident = 0;
    f >> nPages >> nResident;
    return nResident * sysconf(_SC_PAGESIZE);
}

// 13 datagrams of about 1.2 KB, one per channel, each the first block of a group of 65535
// blocks without recovery blocks: they used to make the receiver allocate and zero 77 MB per
// channel (1 GB in all, held until the next group) and stall it for over a second. Now a group
// holds what arrived, and the connection keeps acknowledging.
TEST_F(StreamConnectionRegressions, HugeFecGroupHeadersHoldOnlyWhatArrived)
{
    g_nStreamMTU = 1200;
    LossyPair pair;
    const uint16 B = (1200 - 25) & ~15;
    const int32 L = 65535 * B;
    int64 cbBefore = ResidentBytes();
    for (uint8 nChannel = 5; nChannel <= 17; ++nChannel) {
        InjectFecBlock(pair, nChannel, 1, 0, L, B, 0, Pattern(B, nChannel));
        // A block at the far end of the group claims no more than the one at its start.
        InjectFecBlock(pair, nChannel, 1, 65534, L, B, 0, Pattern(B, nChannel + 100));
    }
    int64 cbGrowth = ResidentBytes() - cbBefore;
    EXPECT_LT(cbGrowth, 64ll << 20) << "the receiver grew by " << cbGrowth << " bytes";
    // Two blocks, their indices and one bit per block index on each of 13 channels.
    EXPECT_LE(pair.Host()->GetFECGroupBytes(), 13 * (2 * B + 8 + 8192));
    EXPECT_GT(pair.Host()->GetFECGroupBytes(), 0);

    CStreamPacket *p = MakeMessage("still there");
    ASSERT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultOK);
    p->Release();
    CStreamClassState &st = pair.m_pClient->GetChannel(3)->m_ReliableState;
    EXPECT_TRUE(Pump([&] {
        return !pair.m_Host.m_Messages.empty() && st.m_Outgoing.GetWindowStart() == st.m_Outgoing.GetWindowEnd();
    }, 2000)) << "the host acknowledged the message";
    ASSERT_EQ(pair.m_Host.m_Messages.size(), 1u);
    EXPECT_EQ(pair.m_Host.m_Messages[0], "still there");
    // Destroying the connection gives every byte back.
}

// A group that would take more than the connection's budget is dropped with a log line (one a
// second, however many are dropped); the rest of its blocks are ignored and the next group on
// the channel is received, also when its blocks arrive last to first.
TEST_F(StreamConnectionRegressions, FecGroupOverTheBudgetIsDroppedAndTheNextOneArrives)
{
    CConnectionLog log;
    LossyPair pair;
    const uint64 nBase = (KbaseReadBootClockNanoseconds() / 1000000000ull + 1) * 1000000000ull;
    KbaseSetTestClockNanoseconds(nBase);
    pair.Host()->SetFECReceiveBudget(64 << 10);
    const uint16 B = 992;
    auto SendGroup = [&](uint16 nGroup, int nBlocks, bool bReversed) {
        std::string sMessage = Pattern((size_t)nBlocks * B - 5, nGroup);
        sMessage.resize((size_t)nBlocks * B, '\0');
        for (int j = 0; j < nBlocks; ++j) {
            int i = bReversed ? nBlocks - 1 - j : j;
            InjectFecBlock(pair, 3, nGroup, (uint16)i, nBlocks * B - 5, B, 0, sMessage.substr((size_t)i * B, B));
        }
        sMessage.resize((size_t)nBlocks * B - 5);
        return sMessage;
    };
    SendGroup(1, 100, false);
    EXPECT_TRUE(pair.m_Host.m_Messages.empty());
    EXPECT_EQ(pair.Host()->GetFECDroppedGroups(), 1u);
    EXPECT_EQ(pair.Host()->GetFECGroupBytes(), 0) << "the rest of the dropped group is not kept";
    EXPECT_EQ(log.Count("Dropped FEC group 1 on channel 3: 99200 bytes would pass the receive budget of 65536 bytes"), 1);

    SendGroup(2, 100, true);
    EXPECT_EQ(pair.Host()->GetFECDroppedGroups(), 2u);
    EXPECT_EQ(log.Count("Dropped FEC group"), 1) << "within a second of the last line";

    std::string sSent = SendGroup(3, 40, true);
    ASSERT_EQ(pair.m_Host.m_Messages.size(), 1u);
    EXPECT_TRUE(pair.m_Host.m_Messages[0] == sSent);
    EXPECT_EQ(pair.m_Host.m_Types[0], k_EStreamPacketTypeUnreliableFEC);
    EXPECT_EQ(pair.Host()->GetFECGroupBytes(), 0);

    KbaseSetTestClockNanoseconds(nBase + 1100000000ull);
    SendGroup(4, 100, false);
    EXPECT_EQ(log.Count("Dropped FEC group 4 on channel 3"), 1);
    EXPECT_EQ(log.Count("(dropped since the last report: 2)"), 1);
    KbaseClearTestClock();
}

// A channel keeps its group store from one group to the next (up to a limit): the groups still
// arrive whole, and each counts against the budget exactly what the same group counts on a fresh
// store, also after a group larger than what is kept.
TEST_F(StreamConnectionTest, FecStoreKeptBetweenGroupsCountsLikeAFreshOne)
{
    LossyPair pair;
    struct Shape { int nBlocks; uint16 B; } shapes[] = {{40, 992}, {5, 512}, {40, 992}, {100, 992}, {5, 512}, {40, 992}, {7, 64}};
    std::map<std::pair<int, int>, int64> chargedByShape;
    uint16 nGroup = 1;
    size_t nDelivered = 0;
    for (const Shape &sh : shapes) {
        std::string sMessage = Pattern((size_t)sh.nBlocks * sh.B - 3, nGroup);
        sMessage.resize((size_t)sh.nBlocks * sh.B, '\0');
        for (int i = 0; i < sh.nBlocks; ++i) {
            InjectFecBlock(pair, 4, nGroup, (uint16)i, sh.nBlocks * sh.B - 3, sh.B, 0, sMessage.substr((size_t)i * sh.B, sh.B));
            if (i == sh.nBlocks - 2) {
                // All but the last block held: the same charge as the first group of this shape.
                auto [it, bNew] = chargedByShape.emplace(std::make_pair(sh.nBlocks, (int)sh.B), pair.Host()->GetFECGroupBytes());
                EXPECT_GT(it->second, (int64)(sh.nBlocks - 1) * sh.B);
                EXPECT_EQ(pair.Host()->GetFECGroupBytes(), it->second) << "group " << nGroup;
            }
        }
        sMessage.resize((size_t)sh.nBlocks * sh.B - 3);
        ASSERT_EQ(pair.m_Host.m_Messages.size(), ++nDelivered) << "group " << nGroup;
        EXPECT_TRUE(pair.m_Host.m_Messages.back() == sMessage) << "group " << nGroup;
        EXPECT_EQ(pair.Host()->GetFECGroupBytes(), 0);
        ++nGroup;
    }
}

namespace {

// One datagram as a send call handed it to the transport: the stream time at the call, what its
// header and payload say, and whether its CRC trailer covers the bytes as sent.
struct StampedDatagram_t
{
    uint32 m_nCallTime, m_nStamp;
    uint8 m_nType, m_nChannel, m_nRetransmits;
    uint32 m_nEcho; // the u32 at offset 13 (an ack's echo); 0 for a shorter packet
    bool m_bFlagged, m_bTrailerGood;
};

// Records every send call of a link end. The test clock runs on by nCallNs during each call, as a
// system call takes its time, so a stamp read before an earlier call of the same pass lags it.
void RecordSendCalls(CLossyTransport *pTransport, std::vector<StampedDatagram_t> *pvecSent, uint64 nCallNs)
{
    pTransport->m_fnOnSendCall = [pvecSent, nCallNs](CStreamPacket *const *ppPackets, int nPackets) {
        const uint32 nCallTime = GetStreamTimestamp();
        for (int i = 0; i < nPackets; ++i) {
            const CStreamPacket *p = ppPackets[i];
            const uint8 *d = p->GetData();
            bool bGood = !p->GetCRCFlag() || StreamReadU32(d + p->GetSize()) == Crc32cOfBuffer(d, p->GetSize());
            pvecSent->push_back({nCallTime, p->GetSendTime(), p->GetPacketType(), p->GetChannel(), p->GetRetransmitCount(),
                                 p->GetSize() >= 17 ? StreamReadU32(d + 13) : 0u, p->GetCRCFlag(), bGood});
        }
        KbaseAdvanceTestClockNanoseconds(nCallNs);
    };
}

bool IsData(const StampedDatagram_t &d)
{
    return d.m_nType == k_EStreamPacketTypeReliableMessage || d.m_nType == k_EStreamPacketTypeReliableMessageFragment ||
           d.m_nType == k_EStreamPacketTypeUnreliableMessage || d.m_nType == k_EStreamPacketTypeUnreliableMessageFragment ||
           d.m_nType == k_EStreamPacketTypeUnreliableFEC;
}

// The host's side of the echo case: takes note of the one message on channel 7 (its send and
// receive times) and answers it on channel 8 at once, so the answer's send call passes between
// the start of the host's pass and the ack that follows the delivery.
struct AnsweringHost : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *pConnection, CStreamPacket *p) override
    {
        if (p->GetChannel() != 7)
            return;
        m_nPeerSendTime = p->GetSendTime();
        m_nReceiveTime = p->m_nLastReceiveTime;
        CStreamPacket *pAnswer = MakeMessage("answer");
        pConnection->SendReliable(pAnswer, 8);
        pAnswer->Release();
    }
    uint32 m_nPeerSendTime = 0, m_nReceiveTime = 0;
};

} // namespace

// Every datagram carries the stream time of the send call that hands it to the transport, not a
// reading from the start of the pass or the send that built it (a pass's later batches went out
// stamped milliseconds early, and the peer took their resends for late). The clock runs on during
// each send call; the trailer must cover the stamp as sent, and an ack's echo must leave out the
// host's hold time up to the ack's own send time.
TEST_F(StreamConnectionRegressions, EveryDatagramIsStampedWithTheClockAtItsSendCall)
{
    const uint64 kCallNs = 300000ull; // 0.3 ms a send call: about 20 stream time units
    struct Case
    {
        const char *pszName;
        std::function<void(LossyPair &, AnsweringHost &)> fnRun;
        // The datagrams the case is about (either end's); they must span several send calls.
        std::function<bool(const StampedDatagram_t &)> fnOfCase;
    } cases[] = {
        {"reliable message of 200 fragments, from the sender's thread",
         [](LossyPair &pair, AnsweringHost &) {
             CStreamPacket *p = MakeMessage(Pattern(1007 * 200, 1));
             EXPECT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultOK);
             p->Release();
         },
         [](const StampedDatagram_t &d) { return IsData(d) && d.m_nChannel == 3; }},
        {"unreliable message of 200 fragments",
         [](LossyPair &pair, AnsweringHost &) {
             CStreamPacket *p = MakeMessage(Pattern(1007 * 200, 2));
             EXPECT_EQ(pair.m_pClient->SendUnreliable(p, 4), k_EStreamSendResultOK);
             p->Release();
         },
         [](const StampedDatagram_t &d) { return IsData(d) && d.m_nChannel == 4; }},
        {"FEC group of 160 blocks",
         [](LossyPair &pair, AnsweringHost &) {
             pair.m_pClient->SetFECEnabled(true);
             CStreamPacket *p = MakeMessage(Pattern(992 * 160 - 20, 3));
             EXPECT_EQ(pair.m_pClient->SendUnreliable(p, 5), k_EStreamSendResultOK);
             p->Release();
         },
         [](const StampedDatagram_t &d) { return IsData(d) && d.m_nChannel == 5; }},
        {"resends of a service pass",
         [](LossyPair &pair, AnsweringHost &) {
             // Every first transmission is lost: all 200 fragments go again from the service pass.
             pair.m_pA->m_Impair.m_fnFilter = [](const uint8 *p, int) { return !(p[4] == 6 && p[1] == 0); };
             CStreamPacket *p = MakeMessage(Pattern(1007 * 200, 4));
             EXPECT_EQ(pair.m_pClient->SendReliable(p, 6), k_EStreamSendResultOK);
             p->Release();
             ASSERT_TRUE(Pump(
                 [&] {
                     KbaseAdvanceTestClockNanoseconds(1000000ull);
                     return !pair.m_Host.m_Messages.empty();
                 },
                 100000));
         },
         [](const StampedDatagram_t &d) { return IsData(d) && d.m_nChannel == 6 && d.m_nRetransmits > 0; }},
        {"ack after an answer in the same pass",
         [](LossyPair &pair, AnsweringHost &host) {
             LockStreamSocketManager();
             pair.Host()->SetConnectionHandler(&host);
             UnlockStreamSocketManager();
             CStreamPacket *p = MakeMessage("question");
             EXPECT_EQ(pair.m_pClient->SendReliable(p, 7), k_EStreamSendResultOK);
             p->Release();
             ASSERT_TRUE(Pump([&] { return host.m_nReceiveTime != 0; }));
         },
         [](const StampedDatagram_t &d) { return d.m_nChannel == 8 || (d.m_nChannel == 7 && d.m_nType == k_EStreamPacketTypeReliableAck); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<StampedDatagram_t> vecClient, vecHost;
        AnsweringHost host;
        {
            LossyPair pair;
            pair.m_pClient->GetSocket()->GetPacer()->SetRate(0, 0);
            pair.m_pClient->GetSocket()->GetPacer()->SetRate(1, 0);
            pair.Host()->GetSocket()->GetPacer()->SetRate(1, 0);
            KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
            RecordSendCalls(pair.m_pA, &vecClient, kCallNs);
            RecordSendCalls(pair.m_pB, &vecHost, kCallNs);
            c.fnRun(pair, host);
            for (int i = 0; i < 50; ++i)
                RunStreamSocketManagerFrame();
            pair.m_pA->m_fnOnSendCall = nullptr;
            pair.m_pB->m_fnOnSendCall = nullptr;
            KbaseClearTestClock();
        }
        std::set<uint32> setCalls;
        for (const std::vector<StampedDatagram_t> *pvec : {&vecClient, &vecHost})
            for (const StampedDatagram_t &d : *pvec)
                if (c.fnOfCase(d))
                    setCalls.insert(d.m_nCallTime);
        EXPECT_GE(setCalls.size(), 2u) << "the case's datagrams went in one send call";
        for (const std::vector<StampedDatagram_t> *pvec : {&vecClient, &vecHost})
            for (const StampedDatagram_t &d : *pvec)
                if (c.fnOfCase(d))
                    EXPECT_TRUE(d.m_bFlagged) << "the link is in CRC mode: every datagram has its trailer";
        for (const std::vector<StampedDatagram_t> *pvec : {&vecClient, &vecHost}) {
            for (const StampedDatagram_t &d : *pvec) {
                EXPECT_EQ(d.m_nStamp, d.m_nCallTime) << GetStreamPacketTypeName(d.m_nType) << " on channel " << (int)d.m_nChannel
                                                     << (pvec == &vecClient ? " from the client" : " from the host");
                EXPECT_TRUE(d.m_bTrailerGood) << GetStreamPacketTypeName(d.m_nType);
            }
        }
        if (host.m_nReceiveTime != 0) {
            // The ack of the question: its echo is the question's send time plus the time the host
            // held it, up to the ack's own stamp.
            auto it = std::find_if(vecHost.begin(), vecHost.end(), [](const StampedDatagram_t &d) {
                return d.m_nType == k_EStreamPacketTypeReliableAck && d.m_nChannel == 7;
            });
            ASSERT_NE(it, vecHost.end());
            EXPECT_GT(it->m_nStamp - host.m_nReceiveTime, 0u) << "the answer's send call came before the ack";
            EXPECT_EQ(it->m_nEcho, host.m_nPeerSendTime + (it->m_nStamp - host.m_nReceiveTime));
        }
    }
}

// While the clock runs on beside the sender (another thread moves it), the readings a batch send
// takes differ from one another: the CRC trailer must still cover the send time as it went out,
// which is the last thing written before the trailer.
TEST_F(StreamConnectionRegressions, TrailerCoversTheStampWhileTheClockRunsOn)
{
    std::vector<StampedDatagram_t> vecClient;
    LossyPair pair;
    pair.m_pClient->GetSocket()->GetPacer()->SetRate(1, 0);
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());
    RecordSendCalls(pair.m_pA, &vecClient, 0);
    std::atomic<bool> bStop{false};
    std::thread clock([&] {
        while (!bStop.load())
            KbaseAdvanceTestClockNanoseconds(1000ull);
    });
    for (int i = 0; i < 20; ++i) {
        CStreamPacket *p = MakeMessage(Pattern(1007 * 200, (uint32)i));
        EXPECT_EQ(pair.m_pClient->SendReliable(p, 3), k_EStreamSendResultOK);
        p->Release();
    }
    bStop.store(true);
    clock.join();
    pair.m_pA->m_fnOnSendCall = nullptr;
    KbaseClearTestClock();
    ASSERT_GE(vecClient.size(), 20u * 200u);
    int nBad = 0;
    for (const StampedDatagram_t &d : vecClient) {
        EXPECT_TRUE(d.m_bFlagged);
        nBad += !d.m_bTrailerGood;
    }
    EXPECT_EQ(nBad, 0) << "of " << vecClient.size() << " datagrams";
}
