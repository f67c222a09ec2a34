// Two stream connections over real loopback UDP with the sockets thread running: every message
// shape of the connection benchmarks pumped through while the test thread sends, each message
// checked byte for byte and no datagram dropped as a bad CRC; and where such a drop on loopback
// comes from when the connection's own traffic is sound (a stray sender to a reused port).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "streaming/common/streamconnection.h"
#include "streaming/common/streampacer.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

namespace {

constexpr const char *k_pszBadCRC = "Bad CRC on message received from";

// Counts the connection layer's bad-CRC lines while it lives.
class CBadCRCLines
{
public:
    CBadCRCLines()
    {
        SDL_LogGetOutputFunction(&m_pfnOld, &m_pOld);
        SDL_LogSetOutputFunction(&CBadCRCLines::Output, this);
    }
    ~CBadCRCLines() { SDL_LogSetOutputFunction(m_pfnOld, m_pOld); }
    int Count() const { return m_nLines.load(); }

private:
    static void Output(void *pv, int, SDL_LogPriority, const char *psz)
    {
        if (strstr(psz, k_pszBadCRC))
            ++((CBadCRCLines *)pv)->m_nLines;
    }
    SDL_LogOutputFunction m_pfnOld;
    void *m_pOld;
    std::atomic<int> m_nLines{0};
};

// Message i carries i in its first 8 bytes and (i + j) & 0xFF in byte j after them, so a byte
// changed anywhere on the way is seen.
void FillMessage(uint8 *p, int cb, uint64 i)
{
    for (int j = 0; j < cb; ++j)
        p[j] = j < 8 ? (uint8)(i >> (8 * j)) : (uint8)(i + j);
}

// Message index, or -1 when the bytes do not follow the pattern.
int64 MessageIndex(const uint8 *p, int cb)
{
    if (cb < 8)
        return -1;
    uint64 i = 0;
    for (int j = 0; j < 8; ++j)
        i |= (uint64)p[j] << (8 * j);
    for (int j = 8; j < cb; ++j)
        if (p[j] != (uint8)(i + j))
            return -1;
    return (int64)i;
}

// The receiving end. Callbacks come on the sockets thread with the manager's lock held.
struct Receiver : IStreamConnectionHandler
{
    std::atomic<int> m_cbExpected{0};
    std::atomic<uint64> m_nMessages{0};
    std::atomic<uint64> m_nBad{0};
    std::atomic<uint64> m_nOutOfOrder{0};
    int64 m_rgLastIndex[k_nStreamChannelCount];
    std::atomic<CStreamConnection *> m_pIncoming{nullptr};
    Receiver()
    {
        for (int64 &n : m_rgLastIndex)
            n = -1;
    }
    void OnPacket(CStreamConnection *, CStreamPacket *p) override
    {
        int64 i = p->GetPayloadSize() == m_cbExpected ? MessageIndex(p->GetPayload(), p->GetPayloadSize()) : -1;
        if (i < 0) {
            ++m_nBad;
            return;
        }
        // Each channel delivers in the order it was sent, reliable or not.
        int64 &nLast = m_rgLastIndex[p->GetChannel() & 31];
        if (i <= nLast)
            ++m_nOutOfOrder;
        nLast = i;
        ++m_nMessages;
    }
    void OnIncomingConnection(CStreamConnection *c) override { m_pIncoming = c; }
};
struct Quiet : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *, CStreamPacket *) override {}
};

bool WaitUntil(const std::function<bool()> &fn, int nMs)
{
    for (int i = 0; i < nMs && !fn(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return fn();
}

// Messages per shape: KL_LOOPBACK_MESSAGES when set (a soak run takes a million), else enough to
// fill the windows many times over.
uint64 MessagesPerShape()
{
    const char *psz = getenv("KL_LOOPBACK_MESSAGES");
    uint64 n = psz ? strtoull(psz, nullptr, 10) : 0;
    return n ? n : 6000;
}

// Two connected ends on 127.0.0.1 serviced by the sockets thread; the test thread sends.
struct LoopbackPair
{
    explicit LoopbackPair(int32 nMTU)
    {
        m_nMTUBefore = g_nStreamMTU.exchange(nMTU);
        SetStreamSocketManagerThreaded(true);
        CLoopbackUDPTransport *pHostT = new CLoopbackUDPTransport, *pClientT = new CLoopbackUDPTransport;
        m_bPaired = pHostT->BConnectTo(pClientT->GetBoundPort()) && pClientT->BConnectTo(pHostT->GetBoundPort());
        m_pListener = CreateStreamConnection(pHostT);
        LockStreamSocketManager();
        m_pListener->SetConnectionHandler(&m_Host);
        m_pListener->SetAcceptingConnections(true);
        UnlockStreamSocketManager();
        m_pClient = CreateStreamConnection(pClientT);
        LockStreamSocketManager();
        m_pClient->SetConnectionHandler(&m_Quiet);
        UnlockStreamSocketManager();
        m_nHostPort = pHostT->GetBoundPort();
        m_pClient->Connect(LoopbackAddress(m_nHostPort));
        pHostT->Release();
        pClientT->Release();
        m_bConnected = WaitUntil([&] { return m_Host.m_pIncoming.load() && m_pClient->BIsConnected(); }, 20000);
        if (m_bConnected) {
            // As the benchmarks do: the pacer's lanes open, so that the run moves as fast as the
            // two ends allow.
            m_pClient->GetSocket()->GetPacer()->SetRate(0, 0);
            m_pClient->GetSocket()->GetPacer()->SetRate(1, 0);
        }
    }
    ~LoopbackPair()
    {
        m_pClient->Destroy();
        m_pListener->Destroy();
        if (CStreamConnection *p = m_Host.m_pIncoming.load())
            p->Destroy();
        WaitUntil([] { return !GetStreamSocketManager().BThreadRunning(); }, 20000);
        ShutdownStreamSocketManager();
        SetStreamSocketManagerThreaded(false);
        g_nStreamMTU = m_nMTUBefore;
    }
    // Sends one message, retrying while the window is full (WouldBlock), as an application does.
    EStreamSendResult Send(bool bReliable, const std::vector<uint8> &payload, int nChannel)
    {
        for (;;) {
            CStreamPacket *p = new CStreamPacket;
            p->EnsureCapacity(13 + (int32)payload.size());
            memcpy(p->GetPayload(), payload.data(), payload.size());
            p->SetDataSize(13 + (int32)payload.size());
            EStreamSendResult e = bReliable ? m_pClient->SendReliable(p, nChannel) : m_pClient->SendUnreliable(p, nChannel);
            p->Release();
            if (e != k_EStreamSendResultWouldBlock)
                return e;
            std::this_thread::yield();
        }
    }
    // A small reliable message from the host's end to the client's.
    void HostKeepAlive()
    {
        if (CStreamConnection *pHost = m_Host.m_pIncoming.load()) {
            CStreamPacket *p = new CStreamPacket;
            p->SetDataSize(14);
            p->GetPayload()[0] = 0;
            pHost->SendReliable(p, 2);
            p->Release();
        }
    }
    int32 m_nMTUBefore;
    bool m_bPaired = false, m_bConnected = false;
    uint16 m_nHostPort = 0;
    Receiver m_Host;
    Quiet m_Quiet;
    CStreamConnection *m_pListener = nullptr, *m_pClient = nullptr;
};

} // namespace

// Each row is a message shape of the connection benchmarks (size, packet size limit, channels).
// Reliable rows must arrive whole, in order and unchanged; unreliable rows may lose messages to a
// full receive buffer but never deliver a changed one or one out of order. Nothing may be dropped
// as a bad CRC: the two ends take datagrams from each other only.
TEST(StreamLoopbackRegressions, EveryBenchmarkShapeArrivesUnchangedWithoutABadCRC)
{
    struct Shape_t
    {
        bool m_bReliable;
        int m_cbMessage;
        int32 m_nMTU;
        int m_nChannels;
        int m_nDivisor; // fewer messages for the multi-datagram shapes
    } rgShapes[] = {
        {true, 64, 1200, 1, 1},     {true, 1024, 1200, 1, 1},  {true, 1183, 1200, 1, 1},
        {true, 1024, 1024, 1, 1},   {true, 65536, 1024, 1, 64}, {false, 64, 1200, 8, 1},
        {false, 1024, 1200, 8, 1},  {false, 1183, 1200, 8, 1}, {false, 64, 1200, 1, 1},
        {false, 1183, 1200, 1, 1},
    };
    const uint64 nPerShape = MessagesPerShape();
    CBadCRCLines badCRC;
    for (const Shape_t &shape : rgShapes) {
        SCOPED_TRACE((shape.m_bReliable ? "reliable " : "unreliable ") + std::to_string(shape.m_cbMessage) + " B, limit " +
                     std::to_string(shape.m_nMTU) + ", " + std::to_string(shape.m_nChannels) + " channel(s)");
        LoopbackPair pair(shape.m_nMTU);
        ASSERT_TRUE(pair.m_bPaired);
        ASSERT_TRUE(pair.m_bConnected);
        pair.m_Host.m_cbExpected = shape.m_cbMessage;
        const uint64 nMessages = nPerShape / shape.m_nDivisor;
        std::vector<uint8> payload(shape.m_cbMessage);
        for (uint64 i = 0; i < nMessages; ++i) {
            FillMessage(payload.data(), shape.m_cbMessage, i);
            ASSERT_EQ(pair.Send(shape.m_bReliable, payload, 3 + (int)(i % shape.m_nChannels)), k_EStreamSendResultOK) << i;
            // Unreliable messages get no answer; the host speaks now and then, as a session's
            // keep-alives do, so that a long run does not end in the 15 s inactivity close.
            if (i % 4096 == 0)
                pair.HostKeepAlive();
            // Unreliable senders wait now and then, so that not everything overruns the buffers.
            if (!shape.m_bReliable && i % 64 == 63)
                WaitUntil([&] { return pair.m_Host.m_nMessages.load() + 64 > i; }, 50);
        }
        if (shape.m_bReliable)
            EXPECT_TRUE(WaitUntil([&] { return pair.m_Host.m_nMessages.load() >= nMessages; }, 120000));
        else
            WaitUntil([&] { return pair.m_Host.m_nMessages.load() >= nMessages; }, 2000);
        LockStreamSocketManager();
        uint64 nDelivered = pair.m_Host.m_nMessages, nBad = pair.m_Host.m_nBad, nOutOfOrder = pair.m_Host.m_nOutOfOrder;
        UnlockStreamSocketManager();
        EXPECT_EQ(nBad, 0u);
        EXPECT_EQ(nOutOfOrder, 0u);
        if (shape.m_bReliable) {
            EXPECT_EQ(nDelivered, nMessages);
        } else {
            EXPECT_GT(nDelivered, 0u);
        }
        EXPECT_EQ(badCRC.Count(), 0);
    }
}

// What a bad-CRC line on loopback means when the connection's own datagrams are sound: another
// socket sent to the port. A datagram whose first byte has bit 7 set and that is no stream
// packet (here the first bytes of a foreign protocol) is logged as a bad CRC by an end that
// takes datagrams from anyone, and never reaches an end paired with its peer.
TEST(StreamLoopbackRegressions, StrayDatagramToTheEndsPortIsABadCRCUnlessTheEndIsPaired)
{
    CBadCRCLines badCRC;
    for (bool bPaired : {false, true}) {
        SCOPED_TRACE(bPaired ? "paired" : "open to any sender");
        SetStreamSocketManagerThreaded(false);
        Quiet handler;
        CLoopbackUDPTransport *pT = new CLoopbackUDPTransport, *pPeer = new CLoopbackUDPTransport;
        CLoopbackUDPTransport *pStray = new CLoopbackUDPTransport;
        if (bPaired) {
            ASSERT_TRUE(pT->BConnectTo(pPeer->GetBoundPort()));
        }
        CStreamConnection *pConnection = CreateStreamConnection(pT);
        pConnection->SetConnectionHandler(&handler);
        // Any datagram of 17 bytes or more with the flag and without a matching trailer.
        CStreamPacket *p = new CStreamPacket;
        p->SetAddress(LoopbackAddress(pT->GetBoundPort()));
        // 40 bytes and, the flag being set, the 4 a trailer would take.
        for (int i = 0; i < 44; ++i)
            p->GetData()[i] = (uint8)(0x80 + 7 * i);
        p->SetDataSize(40);
        int nBefore = badCRC.Count();
        EXPECT_EQ(pStray->SendPacket(p), k_EStreamSendResultOK);
        // The peer's own datagram afterwards shows when the stray one would have been handled.
        CStreamPacket *pMarker = new CStreamPacket;
        pMarker->SetAddress(LoopbackAddress(pT->GetBoundPort()));
        pMarker->WriteHeader(k_EStreamPacketTypeDisconnected, 1, 2, 0);
        EXPECT_EQ(pPeer->SendPacket(pMarker), k_EStreamSendResultOK);
        for (int i = 0; i < 50; ++i)
            RunStreamSocketManagerFrame();
        EXPECT_EQ(badCRC.Count() - nBefore, bPaired ? 0 : 1);
        p->Release();
        pMarker->Release();
        pConnection->Destroy();
        pT->Release();
        for (int i = 0; i < 50 && RunStreamSocketManagerFrame(); ++i) {
        }
        pPeer->Release();
        pStray->Release();
    }
}
