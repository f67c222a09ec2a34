// What the fake network conditions cost on the raw sockets' send path: one 100-byte datagram
// through IRawUDPSocket::BSendRawPacket with every condition off (the defaults, the hot path of
// every program), beside a bare sendto on the same descriptor; and with a send loss of 100 %
// (the condition lock, one random draw, no system call).
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_fakenet.h"
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_lowlevel.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

constexpr int k_cbDatagram = 100;

// A raw socket sending to a second one that nobody reads: once its buffer is full the kernel
// drops what arrives, and the send itself costs the same.
struct SendFixture
{
    IRawUDPSocket *m_pFrom = nullptr;
    IRawUDPSocket *m_pTo = nullptr;
    CIPAndPort m_adrTo;

    static void Callback(const RecvPktInfo_t &, void *) {}
    bool BOpen()
    {
        char err[1024];
        KelvoNetworkingSockets_SetManualPollMode(true);
        KelvoNetworkingGlobalLock lock("bench");
        if (!BInitLowLevelSupport(err))
            return false;
        KelvoNetworkingIPAddr bind;
        bind.SetIPv4(0x7f000001, 0);
        m_pFrom = OpenRawUDPSocket(Callback, this, err, &bind, nullptr);
        m_pTo = OpenRawUDPSocket(Callback, this, err, &bind, nullptr);
        if (!m_pFrom || !m_pTo)
            return false;
        m_adrTo.SetIPv4(0x7f000001);
        m_adrTo.SetPort(m_pTo->m_boundAddr.m_port);
        return true;
    }
    void Close()
    {
        KelvoNetworkingGlobalLock lock("bench");
        m_pFrom->Close();
        m_pTo->Close();
        ReapClosedRawSockets();
        ReleaseLowLevelSupport();
    }
};

} // namespace

static void BM_KnlSendRawPacketConditionsOff(benchmark::State &state)
{
    SendFixture f;
    if (!f.BOpen()) {
        state.SkipWithError("cannot open the sockets");
        return;
    }
    char pkt[k_cbDatagram] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(f.m_pFrom->BSendRawPacket(pkt, sizeof(pkt), f.m_adrTo));
    state.SetItemsProcessed(state.iterations());
    f.Close();
}
BENCHMARK(BM_KnlSendRawPacketConditionsOff);

static void BM_AnchorSendtoSameDescriptor(benchmark::State &state)
{
    SendFixture f;
    if (!f.BOpen()) {
        state.SkipWithError("cannot open the sockets");
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(f.m_pTo->m_boundAddr.m_port);
    int h = RawSocketDescriptor(f.m_pFrom);
    char pkt[k_cbDatagram] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(sendto(h, pkt, sizeof(pkt), 0, (const sockaddr *)&to, sizeof(to)));
    state.SetItemsProcessed(state.iterations());
    f.Close();
}
BENCHMARK(BM_AnchorSendtoSameDescriptor);

static void BM_KnlSendRawPacketLoss100(benchmark::State &state)
{
    SendFixture f;
    if (!f.BOpen()) {
        state.SkipWithError("cannot open the sockets");
        return;
    }
    GlobalConfig::FakePacketLoss_Send.Set(100.0f);
    char pkt[k_cbDatagram] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(f.m_pFrom->BSendRawPacket(pkt, sizeof(pkt), f.m_adrTo));
    state.SetItemsProcessed(state.iterations());
    GlobalConfig::FakePacketLoss_Send.ResetToDefault();
    f.Close();
}
BENCHMARK(BM_KnlSendRawPacketLoss100);
