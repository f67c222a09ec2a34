// Time-outs on the test clock, the pacer and channel order, and the link-statistics edge table.
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "kbase/testclock.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamlinkstats.h"
#include "streaming/common/streampacer.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

namespace {

constexpr uint64 kMs = 1000000ull;

struct Handler : IStreamConnectionHandler
{
    int m_nDisconnected = 0, m_nPackets = 0;
    CStreamConnection *m_pIncoming = nullptr;
    std::vector<CStreamConnection *> m_vecIncoming;
    void OnPacket(CStreamConnection *, CStreamPacket *) override { ++m_nPackets; }
    void OnDisconnected(CStreamConnection *) override { ++m_nDisconnected; }
    void OnIncomingConnection(CStreamConnection *c) override
    {
        m_pIncoming = c;
        m_vecIncoming.push_back(c);
    }
    ~Handler() override
    {
        for (CStreamConnection *c : m_vecIncoming)
            c->Destroy();
        for (int i = 0; i < 10; ++i)
            RunStreamSocketManagerFrame();
    }
};

// Advances the test clock in steps, pumping the manager after each.
void Advance(uint64 nTotalMs, uint64 nStepMs = 50)
{
    for (uint64 t = 0; t < nTotalMs; t += nStepMs) {
        KbaseAdvanceTestClockNanoseconds(nStepMs * kMs);
        RunStreamSocketManagerFrame();
    }
}

class StreamTimers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStreamSocketManagerThreaded(false);
        KbaseSetTestClockNanoseconds(1000000ull * kMs);
    }
    void TearDown() override { KbaseClearTestClock(); }
};

// Whatever a test left behind is deleted before the process ends.
class SocketManagerCleanup : public ::testing::Environment
{
public:
    void TearDown() override
    {
        for (int i = 0; i < 100 && RunStreamSocketManagerFrame(); ++i) {
        }
        ShutdownStreamSocketManager();
    }
};
const ::testing::Environment *g_pCleanup = ::testing::AddGlobalTestEnvironment(new SocketManagerCleanup);

} // namespace

TEST_F(StreamTimers, ConnectRetriesEveryTenthOfASecondAndGivesUpAfterFifteenSeconds)
{
    CLossyTransport *pT = new CLossyTransport(40101, 1);
    CLossyTransport *pSink = new CLossyTransport(40102, 2);
    CLossyTransport::Pair(pT, pSink);
    pT->m_Impair.m_flLoss = 1.0;
    Handler h;
    CStreamConnection *c = CreateStreamConnection(pT);
    c->SetConnectionHandler(&h);
    c->Connect(LoopbackAddress(40102));
    Advance(1000, 25);
    // One Connect from Connect(), one at the first update, then one per 0.1 s.
    EXPECT_GE(pT->m_nSent.load(), 10);
    EXPECT_LE(pT->m_nSent.load(), 12);
    Advance(13900);
    EXPECT_EQ(c->GetState(), k_EStreamConnectionStateConnecting);
    Advance(200);
    EXPECT_EQ(c->GetState(), k_EStreamConnectionStateDisconnected);
    EXPECT_EQ(h.m_nDisconnected, 1);
    c->Destroy();
    Advance(100);
    pT->Release();
    pSink->Release();
}

TEST_F(StreamTimers, PausedConnectionWaitsThreeMinutes)
{
    CLossyTransport *pA = new CLossyTransport(40111, 1), *pB = new CLossyTransport(40112, 2);
    CLossyTransport::Pair(pA, pB);
    Handler hc, hh;
    CStreamConnection *pListener = CreateStreamConnection(pB);
    pListener->SetConnectionHandler(&hh);
    pListener->SetAcceptingConnections(true);
    CStreamConnection *c = CreateStreamConnection(pA);
    c->SetConnectionHandler(&hc);
    c->Connect(LoopbackAddress(40112));
    Advance(200);
    ASSERT_TRUE(c->BIsConnected());
    ASSERT_TRUE(hh.m_pIncoming);
    pB->m_Impair.m_flLoss = 1.0; // the host falls silent
    c->Pause();
    Advance(20000, 500);
    EXPECT_TRUE(c->BIsConnected());
    c->Resume();
    Advance(14500, 500);
    EXPECT_TRUE(c->BIsConnected());
    Advance(1000, 100);
    EXPECT_FALSE(c->BIsConnected());

    // While paused the limit is 180 s.
    pB->m_Impair.m_flLoss = 0;
    Advance(500);
    c->Connect(LoopbackAddress(40112));
    Advance(300);
    EXPECT_TRUE(c->BIsConnected()) << c->GetState();
    pB->m_Impair.m_flLoss = 1.0;
    c->Pause();
    Advance(179000, 1000);
    EXPECT_TRUE(c->BIsConnected());
    Advance(2000, 500);
    EXPECT_FALSE(c->BIsConnected());

    for (CStreamConnection *p : {c, pListener})
        p->Destroy();
    Advance(200);
    pA->Release();
    pB->Release();
}

class StreamTimersRegressions : public StreamTimers
{
};

// An update whose time was read just before a Connect (or a receive on another thread) stamped a
// later time used to count the difference as four billion ticks of silence and close at once.
TEST_F(StreamTimersRegressions, UpdateTimeOlderThanTheLastReceiveIsNoSilence)
{
    CLossyTransport *pT = new CLossyTransport(40121, 1);
    CLossyTransport *pSink = new CLossyTransport(40122, 2);
    CLossyTransport::Pair(pT, pSink);
    pT->m_Impair.m_flLoss = 1.0;
    Handler h;
    CStreamConnection *c = CreateStreamConnection(pT);
    c->SetConnectionHandler(&h);
    const uint32 nBefore = GetStreamTimestamp();
    KbaseAdvanceTestClockNanoseconds(5 * kMs);
    c->Connect(LoopbackAddress(40122));
    c->Update(nBefore);
    EXPECT_EQ(c->GetState(), k_EStreamConnectionStateConnecting);
    EXPECT_EQ(h.m_nDisconnected, 0);
    c->Destroy();
    Advance(100);
    pT->Release();
    pSink->Release();
}

TEST_F(StreamTimers, PacerLanes)
{
    CStreamPacer pacer;
    uint32 now = GetStreamTimestamp();
    auto Packet = [](uint8 type, int size, uint32 t) {
        CStreamPacket *p = new CStreamPacket;
        p->WriteHeader(type, 1, 2, 3);
        p->SetDataSize(size);
        p->SetSendTime(t);
        return p;
    };
    CStreamPacket *r1 = Packet(5, 1020, now);
    ASSERT_TRUE(pacer.CanSend(r1));
    pacer.OnPacketSent(r1);
    // The lane starts at its creation time: next = now + (1020 << 16) / 625000.
    EXPECT_EQ(pacer.GetNextSendTime(1), now + 106);
    CStreamPacket *r2 = Packet(6 | 0x80, 1020, now);
    EXPECT_FALSE(pacer.CanSend(r2));
    CStreamPacket *ack = Packet(7, 17, now), *unc = Packet(0, 100, now);
    EXPECT_TRUE(pacer.CanSend(ack));
    EXPECT_TRUE(pacer.CanSend(unc));
    pacer.OnPacketSent(r2);
    pacer.OnPacketSent(ack);
    EXPECT_EQ(pacer.GetNextSendTime(1), now + 212);

    // After 10 ms idle on the reliable lane, the formula lets one full packet straight through
    // and holds the second: 1 ms of credit is less than one packet's cost at 625 kB/s.
    uint32 later = now + 10 * 0x41 + 500;
    CStreamPacket *r3 = Packet(5, 1020, later), *r4 = Packet(5, 1020, later);
    EXPECT_TRUE(pacer.CanSend(r3));
    pacer.OnPacketSent(r3);
    EXPECT_FALSE(pacer.CanSend(r4));
    // The unreliable lane (12.5 MB/s, 5 units per 1020 bytes) lets 14 go back to back.
    int n = 0;
    for (; n < 100; ++n) {
        CStreamPacket *u = Packet(3, 1020, later);
        bool b = pacer.CanSend(u);
        if (b)
            pacer.OnPacketSent(u);
        u->Release();
        if (!b)
            break;
    }
    EXPECT_EQ(n, 14);
    pacer.SetRate(1, 0);
    pacer.OnPacketSent(r4);
    EXPECT_EQ(pacer.GetNextSendTime(1), later);
    for (CStreamPacket *p : {r1, r2, ack, unc, r3, r4})
        p->Release();
}

// A pass sends in two steps: each channel's update (in priority order) sends what was never sent,
// then the rotating flush resends what a nack marked. Messages merely held back by the transport
// therefore leave in the update, in priority order, whatever the rotation; the flush order shows
// only in the resends. Here every channel loses one message per round, the client nacks it, and
// the order of the resends is the flush order: the priority order started at the rotation's
// position, where one past the last starts again at the first.
TEST_F(StreamTimersRegressions, ChannelPriorityOrderAndFlushRotation)
{
    // The test clock stands still but for the steps below, so no pass can be slow enough to
    // change what is sent when.
    CLossyTransport *pA = new CLossyTransport(40121, 1), *pB = new CLossyTransport(40122, 2);
    CLossyTransport::Pair(pA, pB);
    // Host to client: the first copy of each "lost" message is dropped, every later copy is
    // recorded by its channel.
    int nToDrop = 0;
    std::vector<int> vecResent;
    pB->m_Impair.m_fnFilter = [&](const uint8 *p, int cb) {
        if (cb < k_cbStreamPacketHeader + 4 || (p[0] & 0x7F) != k_EStreamPacketTypeUnreliableMessage ||
            memcmp(p + k_cbStreamPacketHeader, "lost", 4) != 0)
            return true;
        if (nToDrop > 0) {
            --nToDrop;
            return false;
        }
        vecResent.push_back(p[4]);
        return true;
    };
    Handler hc, hh;
    CStreamConnection *pListener = CreateStreamConnection(pB);
    pListener->SetConnectionHandler(&hh);
    pListener->SetAcceptingConnections(true);
    CStreamConnection *c = CreateStreamConnection(pA);
    c->SetConnectionHandler(&hc);
    c->Connect(LoopbackAddress(40122));
    Advance(200);
    ASSERT_TRUE(c->BIsConnected());
    int prio[] = {0, 2, -1, 0, 0};
    for (int i = 0; i < 5; ++i)
        c->SetChannelPriority(i, prio[i]);
    uint8 order[32];
    ASSERT_EQ(c->GetChannelOrder(order), 5);
    EXPECT_EQ(std::vector<uint8>(order, order + 5), (std::vector<uint8>{1, 0, 3, 4, 2}));

    CStreamConnection *h = hh.m_pIncoming;
    ASSERT_TRUE(h);
    const int rgnHostPriority[] = {0, 2, 1};
    for (int i = 0; i < 3; ++i)
        h->SetChannelPriority(i, rgnHostPriority[i]);
    ASSERT_EQ(h->GetChannelOrder(order), 3);
    const std::vector<int> vecSorted = {1, 2, 0};
    ASSERT_EQ(std::vector<int>(order, order + 3), vecSorted);

    // Rotation at the pass that resent -> channels in the order resent. Rounds go on until every
    // rotation (0 to 3) has been seen.
    std::map<int, std::vector<int>> mapResends;
    int nPassesBefore = 0, nRounds = 0;
    for (int nRound = 0; nRound < 16 && mapResends.size() < 4; ++nRound) {
        // A pass between rounds moves the rotation on, so the rounds meet every value.
        for (int i = 0; i < nPassesBefore; ++i)
            RunStreamSocketManagerFrame();
        nPassesBefore = (nPassesBefore + 1) % 4;
        nToDrop = 3;
        for (int nChannel = 0; nChannel < 3; ++nChannel)
            for (const char *psz : {"first", "lost", "next"}) {
                CStreamPacket *p = MakeMessage(psz);
                EXPECT_EQ(h->SendUnreliable(p, nChannel), k_EStreamSendResultOK);
                p->Release();
            }
        ASSERT_EQ(nToDrop, 0);
        ASSERT_TRUE(vecResent.empty());
        // The client sees a gap on each channel, gives the missing message a millisecond to
        // come late, then nacks it; the host's next pass resends all three in its flush.
        for (int nPass = 0; nPass < 10 && vecResent.empty(); ++nPass) {
            int nRotation = h->GetFlushRotation();
            KbaseAdvanceTestClockNanoseconds(kMs);
            RunStreamSocketManagerFrame();
            if (vecResent.empty())
                continue;
            int nFirst = nRotation < 3 ? nRotation : 0;
            std::vector<int> vecExpected;
            for (int i = 0; i < 3; ++i)
                vecExpected.push_back(vecSorted[(nFirst + i) % 3]);
            EXPECT_EQ(vecResent, vecExpected) << "rotation " << nRotation;
            mapResends[nRotation] = vecResent;
        }
        ASSERT_EQ(vecResent.size(), 3u) << "round " << nRound;
        vecResent.clear();
        // Past the nack spacing; the client has every message now.
        Advance(100, 10);
        ASSERT_TRUE(vecResent.empty()) << "a message was resent twice";
        ++nRounds;
    }
    EXPECT_EQ(mapResends.size(), 4u);
    // Every message reached the client once: three per channel and round.
    EXPECT_EQ(hc.m_nPackets, 9 * nRounds);
    for (CStreamConnection *p : {c, pListener})
        p->Destroy();
    Advance(100);
    pA->Release();
    pB->Release();
}

TEST(StreamLinkStats, EdgeTable)
{
    const uint32 t0 = 0x100000, ms10 = StreamTimeFromMilliseconds(10), ms30 = StreamTimeFromMilliseconds(30);
    CStreamLinkStats s(t0);
    // First sample: a 10 ms round trip sets minimum, smoothed and mean, and records an offset.
    s.OnRTTSample(t0, t0 + 0x50000, t0 + ms10);
    EXPECT_EQ(s.GetMinRTT(), ms10);
    EXPECT_EQ(s.GetSmoothedRTT(), ms10);
    EXPECT_NEAR(s.GetRTTMeanMs(), 10.0f, 0.05f);
    EXPECT_EQ(s.GetClockOffsetSampleCount(), 1u);
    EXPECT_EQ(s.GetClockOffset(), (int32)(0x50000 - ms10 / 2));
    // 30 ms: smoothed 20 ms, no offset sample.
    uint32 t = t0 + 0x100;
    s.OnRTTSample(t, t, t + ms30);
    EXPECT_EQ(s.GetSmoothedRTT(), (ms10 + ms30) / 2);
    EXPECT_EQ(s.GetClockOffsetSampleCount(), 1u);
    // A second of samples at or above the minimum lets it creep up by about 4 ms.
    for (int i = 1; i <= 40; ++i) {
        uint32 a = t0 + 0x200 + i * (0x10000 / 40);
        s.OnRTTSample(a, a, a + ms30);
    }
    EXPECT_GE(s.GetMinRTT(), ms10 + 4 * 0x41);
    EXPECT_LE(s.GetMinRTT(), ms10 + 5 * 0x41);
    // An echo 5 ms older than the last accepted one is ignored, 1 ms older is taken.
    uint32 last = s.m_nLastEchoTime;
    uint32 smoothed = s.GetSmoothedRTT();
    s.OnRTTSample(last - 5 * 0x41, last, last + ms10);
    EXPECT_EQ(s.GetSmoothedRTT(), smoothed);
    s.OnRTTSample(last - 0x41, last, last + ms10);
    EXPECT_NE(s.GetSmoothedRTT(), smoothed);

    CPacketCounterWindow c;
    c.Add(1000, 1, false);
    c.Add(1000, 1, false);
    c.Add(1000, 1, false);
    EXPECT_EQ(c.GetEntryCount(), 1u);
    EXPECT_EQ(c.GetTotal(), 3u);
    c.Add(1000, 1, true);
    EXPECT_EQ(c.GetEntryCount(), 2u);
    EXPECT_FLOAT_EQ(c.GetLossPercent(), 25.0f);
    c.Add(1000 + 0x30001, 1, false);
    EXPECT_EQ(c.GetEntryCount(), 1u);
    EXPECT_EQ(c.GetTotal(), 1u);
    EXPECT_EQ(c.GetLost(), 0u);

    CLinkRateWindow r;
    for (int i = 0; i < 1500; ++i)
        r.AddBytes(1000 + i * 100, 1000);
    EXPECT_FLOAT_EQ(r.GetBitsPerSecond(), 4000000.0f);
}
