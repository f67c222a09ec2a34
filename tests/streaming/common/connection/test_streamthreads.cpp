// Connections serviced by the stream sockets thread while application threads send, tune
// channels and read link statistics (meant for the ThreadSanitizer build as much as any other).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "streaming/common/streamchannel.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamlinkstats.h"
#include "streaming/common/streampacer.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

namespace {

// Callbacks come on the sockets thread with the manager's lock held; the test reads under it.
struct ThreadedCollector : IStreamConnectionHandler
{
    std::vector<std::string> m_Reliable;
    int m_nUnreliable = 0;
    std::vector<CStreamConnection *> m_vecIncoming;
    void OnPacket(CStreamConnection *, CStreamPacket *p) override
    {
        if ((p->GetPacketType() & 0x7F) == k_EStreamPacketTypeReliableMessage)
            m_Reliable.emplace_back((const char *)p->GetPayload(), p->GetPayloadSize());
        else
            ++m_nUnreliable;
    }
    void OnIncomingConnection(CStreamConnection *c) override { m_vecIncoming.push_back(c); }
};

template <typename Fn>
bool WaitFor(Fn fn, int nMs = 20000)
{
    for (int i = 0; i < nMs; ++i) {
        LockStreamSocketManager();
        bool b = fn();
        UnlockStreamSocketManager();
        if (b)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST(StreamConnectionThreads, SendersAndStatisticsReadersBesideTheSocketsThread)
{
    ShutdownStreamSocketManager();
    SetStreamSocketManagerThreaded(true);
    ThreadedCollector host, client;
    CLoopbackUDPTransport *pHostT = new CLoopbackUDPTransport;
    uint16 nPort = pHostT->GetBoundPort();
    CStreamConnection *pListener = CreateStreamConnection(pHostT);
    pHostT->Release();
    LockStreamSocketManager();
    pListener->SetConnectionHandler(&host);
    pListener->SetAcceptingConnections(true);
    UnlockStreamSocketManager();
    CLoopbackUDPTransport *pClientT = new CLoopbackUDPTransport;
    CStreamConnection *pClient = CreateStreamConnection(pClientT);
    pClientT->Release();
    // The session client's way: the sockets thread may already be servicing the connection.
    pClient->SetConnectionHandler(&client);
    pClient->SetFECEnabled(false);
    // Passes run meanwhile, with nothing ordering them after the calls above.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(pClient->Connect(LoopbackAddress(nPort)));
    ASSERT_TRUE(WaitFor([&] { return pClient->BIsConnected() && !host.m_vecIncoming.empty(); }));
    pClient->GetSocket()->GetPacer()->SetRate(1, 50000000);

    // Readers of everything another thread may look at while traffic flows.
    std::atomic<bool> bStop{false};
    std::thread reader([&] {
        float flSum = 0;
        while (!bStop.load()) {
            const CStreamLinkStats &s = pClient->GetLinkStats();
            flSum += s.GetRTTMeanMs() + (float)s.GetSmoothedRTT() + (float)s.GetMinRTT() + (float)s.GetClockOffset();
            flSum += s.m_SendRate.GetBitsPerSecond() + s.m_ReceiveRate.GetBitsPerSecond() + s.m_PacketCounter.GetLossPercent();
            flSum += (float)pClient->GetUnreliableQueueDelay(4) + (float)pClient->GetLastReceiveTime();
            flSum += (float)pClient->GetSocket()->GetPacer()->GetNextSendTime(0) + (float)pClient->GetRemoteAddress().GetPort();
            flSum += (float)pClient->GetState() + (float)pClient->BIsPaused() + (float)pClient->GetRemoteID();
            std::this_thread::yield();
        }
        EXPECT_GE(flSum, 0.0f);
    });
    // A second sender thread on its own channel, tuning channels as it goes.
    constexpr int kUnreliable = 400;
    std::thread unreliable([&] {
        for (int i = 0; i < kUnreliable; ++i) {
            CStreamPacket *p = MakeMessage(std::string(300, (char)i));
            pClient->SendUnreliable(p, 4);
            p->Release();
            pClient->SetChannelPriority(5, i % 3);
            pClient->SetChannelHoldTime(4, 0x41 + (uint32)(i % 2));
            pClient->SetSendRate(12500000 + i);
            if (i == 100)
                pClient->Pause();
            if (i == 110)
                pClient->Resume();
            // The second half goes as FEC groups.
            if (i == kUnreliable / 2) {
                pClient->SetChannelFECPercentage(4, 50);
                pClient->SetFECEnabled(true);
            }
            if (i % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    constexpr int kReliable = 300;
    std::vector<std::string> sent;
    for (int i = 0; i < kReliable; ++i) {
        sent.push_back(std::to_string(i) + std::string((size_t)(i * 37) % 3000, 'x'));
        CStreamPacket *p = MakeMessage(sent.back());
        EXPECT_EQ(pClient->SendReliable(p, 3), k_EStreamSendResultOK);
        p->Release();
    }
    unreliable.join();
    ASSERT_TRUE(WaitFor([&] { return host.m_Reliable.size() >= sent.size(); }));
    bStop = true;
    reader.join();
    LockStreamSocketManager();
    EXPECT_TRUE(host.m_Reliable == sent);
    EXPECT_GT(host.m_nUnreliable, 0);
    EXPECT_LE(host.m_nUnreliable, kUnreliable);
    UnlockStreamSocketManager();

    for (CStreamConnection *c : host.m_vecIncoming)
        c->Destroy();
    pClient->Destroy();
    pListener->Destroy();
    ShutdownStreamSocketManager();
    SetStreamSocketManagerThreaded(false);
}
