// Router-to-client relay data beside the direct-UDP receive of the same chunks: two test
// connections joined by the library's handshake (AES-256-GCM); A seals one unreliable message per
// packet into a chunk of about 1200 bytes, and B takes each chunk once, either as a router's data
// packet through OnRelayRouterPacket (dispatch to the session, state and order checks, decryption,
// relay sequence, then RecvDataPacket: the relay number recorded and the end-to-end decode, as the
// P2P transport does for a packet without inline statistics) or as a direct-UDP data packet
// through Received_Data (decryption, the decode). Every chunk is new to B, so each iteration is
// the whole receive of one packet; items_per_second is packets. B's messages are taken every 1024
// packets outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"
#include "knl_snp_link.h"

using namespace knltest;
using namespace KelvoNetworkingSocketsLib;

namespace {

// Chunks sealed per run: each is received once (its packet number must be new to B).
constexpr int k_nChunks = 30000;
constexpr int k_cbMessage = 1172;

// A relay transport whose router-to-client data ends as the P2P transport's does without inline
// statistics: the relay number recorded, then the end-to-end decode.
class CBenchRelayTransport final : public CConnectionTransportQRNBase
{
public:
    using CConnectionTransportQRNBase::CConnectionTransportQRNBase;
    bool SendDataPacket(int64) override { return false; }
    int SendEncryptedDataChunk(const void *, int, void *) override { return -1; }
    void SendEndToEndStatsMsg(EStatsReplyRequest, int64, const char *) override {}
    void OnRelayNetworkShutdown() override {}
    void RecvDataPacket(ClientRelaySession &session, const RouterToClientData &d, int64 nRelayPktNum,
                        RecvPacketContext_t &ctx) override
    {
        session.m_stats.RecordRecvPktNum(nRelayPktNum, ctx.m_usecNow,
                                         d.m_usecRouterTimeSincePrev < 0 ? UINT32_MAX : uint32(d.m_usecRouterTimeSincePrev), 0);
        if (m_connection.SNP_DecodePacket(d.m_usecSenderTimeSincePrev, ctx))
            ++m_nDecoded;
    }
    void Free()
    {
        TransportFreeResources();
        delete this;
    }
    int64 m_nDecoded = 0;

private:
    ~CBenchRelayTransport() override = default;
};

// The direct-UDP transport's receive on B; nothing is sent.
class CBenchUDPTransport final : public CConnectionTransportUDPBase
{
public:
    using CConnectionTransportUDPBase::CConnectionTransportUDPBase;
    bool SendPacket(const void *, int) override { return true; }
    bool SendPacketGather(int, const iovec_t *, int) override { return true; }
    bool BCanSendEndToEndData() const override { return true; }
    void Free()
    {
        TransportFreeResources();
        delete this;
    }

private:
    ~CBenchUDPTransport() override = default;
};

// A keyed pair and A's sealed chunks (packet number, bytes), one message each.
struct SealedChunks
{
    CSnpPair m_pair;
    std::vector<std::pair<int64, std::vector<uint8>>> m_vecChunks;

    SealedChunks()
    {
        std::string strErr;
        if (!m_pair.Start(&strErr, true)) {
            std::fprintf(stderr, "%s\n", strErr.c_str());
            std::abort();
        }
        InternalSetDebugOutputFunction(0, nullptr);
        SetAssertHookForTesting(nullptr);
        for (CTestConnection *c : { m_pair.m_pA, m_pair.m_pB }) {
            c->m_connectionConfig.SendBufferSize.Set(64 * 1024 * 1024);
            c->m_connectionConfig.RecvBufferMessages.Set(1000000);
            c->m_connectionConfig.RecvBufferSize.Set(64 * 1024 * 1024);
        }
        CLinkTransport &t = m_pair.Transport(m_pair.m_pA);
        m_pair.Transport(m_pair.m_pB).m_pLink = nullptr;
        t.m_pLink = nullptr;
        std::vector<uint8> msg(k_cbMessage, 'b');
        for (int i = 0; i < k_nChunks; ++i) {
            m_pair.Send(m_pair.m_pA, msg.data(), k_cbMessage, k_nKelvoNetworkingSend_NoNagle);
            m_pair.m_usecNow += 10;
            m_pair.m_pA->m_senderState.m_flTokenBucket = 1e6f;
            const size_t nBefore = t.m_vecSent.size();
            t.SendDataPacket(m_pair.m_usecNow);
            if (t.m_vecSent.size() != nBefore + 1) {
                std::fprintf(stderr, "message %d did not make one packet\n", i);
                std::abort();
            }
        }
        m_vecChunks.swap(t.m_vecSent);
    }
    ~SealedChunks()
    {
        for (CKelvoNetworkingMessage *p : m_pair.TakeReceived(m_pair.m_pB))
            p->Release();
        m_pair.Stop();
    }
    // B's application takes its messages every 1024 packets (untimed), as a receiving program
    // does: the queue's memory stays warm instead of growing by 35 MB of fresh pages.
    void DrainEvery1024(benchmark::State &state, size_t i)
    {
        if ((i & 1023) != 1023)
            return;
        state.PauseTiming();
        for (CKelvoNetworkingMessage *p : m_pair.TakeReceived(m_pair.m_pB))
            p->Release();
        state.ResumeTiming();
    }
    void Report(benchmark::State &state, int64 nDecoded) const
    {
        state.SetItemsProcessed(state.iterations());
        state.SetBytesProcessed(state.iterations() * int64(m_vecChunks[0].second.size()));
        state.counters["chunk_bytes"] = double(m_vecChunks[0].second.size());
        if (nDecoded != state.iterations())
            state.SkipWithError("not every packet was decoded");
    }
};

} // namespace

static void BM_RelayRouterDataToRecvDataPacket(benchmark::State &state)
{
    SealedChunks set;
    CTestConnection &b = *set.m_pair.m_pB;
    // A relay network of one POP with one router, and B's session on it.
    const std::string strDoc = "{\"revision\":7,\"relay_public_key\":\"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20\",\"pops\":{\"paa\":{\"tier\":0,\"relays\":[{\"ipv4\":\"127.78.0.1\","
                               "\"port_range\":[27016,27016]}]}}}";
    char szErr[k_cchNetworkConfigError] = {};
    if (g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr) != 1) {
        std::fprintf(stderr, "network document: %s\n", szErr);
        std::abort();
    }
    g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
    s_nQRNNetworkRefCount = 1;
    {
        NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
        RebuildClusterData();
    }
    CIPAddress ip;
    ip.BSetFromString("127.78.0.1");
    const CIPAndPort adr(ip, 27016);
    const int idx = FindOrCreateRelayServer(adr, FindClusterByPOPID(CalculateKelvoNetworkingPOPIDFromString("paa")));
    if (idx < 0) {
        std::fprintf(stderr, "no router\n");
        std::abort();
    }
    auto *pTransport = new CBenchRelayTransport(b);
    pTransport->CreateSession(*g_mapRelayServersByAddr[idx], "tok");

    // Each chunk behind a router header: end-to-end number, relay number, B's connection id.
    std::vector<std::vector<uint8>> vecPkts;
    vecPkts.reserve(set.m_vecChunks.size());
    uint16 nRelaySeq = 1;
    for (const auto &[nPktNum, bytes] : set.m_vecChunks) {
        std::vector<uint8> pkt(k_cbRouterDataHeader + bytes.size());
        pkt[0] = k_nRouterDataLead;
        pkt[1] = uint8(nPktNum);
        pkt[2] = uint8(nPktNum >> 8);
        pkt[3] = uint8(nRelaySeq);
        pkt[4] = uint8(nRelaySeq >> 8);
        ++nRelaySeq;
        for (int i = 0; i < 4; ++i)
            pkt[5 + i] = uint8(b.m_unConnectionIDLocal >> (8 * i));
        std::copy(bytes.begin(), bytes.end(), pkt.begin() + k_cbRouterDataHeader);
        vecPkts.push_back(std::move(pkt));
    }
    RecvPktInfo_t info{};
    info.m_adrFrom = adr;
    void *pContext = reinterpret_cast<void *>(intptr_t(idx));
    int64 usecNow = set.m_pair.m_usecNow;
    size_t i = 0;
    for (auto _ : state) {
        info.m_pPkt = vecPkts[i].data();
        info.m_cbPkt = int(vecPkts[i].size());
        info.m_usecNow = usecNow += 10;
        OnRelayRouterPacket(info, pContext);
        set.DrainEvery1024(state, i++);
    }
    set.Report(state, pTransport->m_nDecoded);
    pTransport->Free();
    RemoveAllRelayServers("bench_done");
    ResetRelayPingStateForTest();
    s_nQRNNetworkRefCount = 0;
}
BENCHMARK(BM_RelayRouterDataToRecvDataPacket)->Iterations(k_nChunks);

// Anchor: the direct-UDP data packet of the same chunks (lead byte, B's connection id, the low 16
// bits of the packet number) through the UDP transport's receive.
static void BM_AnchorUDPReceivedData(benchmark::State &state)
{
    SealedChunks set;
    CTestConnection &b = *set.m_pair.m_pB;
    auto *pTransport = new CBenchUDPTransport(b);
    std::vector<std::vector<uint8>> vecPkts;
    vecPkts.reserve(set.m_vecChunks.size());
    for (const auto &[nPktNum, bytes] : set.m_vecChunks) {
        std::vector<uint8> pkt(k_cbUDPDataHeader + bytes.size());
        pkt[0] = k_nUDPDataFlag_Data;
        for (int i = 0; i < 4; ++i)
            pkt[1 + i] = uint8(b.m_unConnectionIDLocal >> (8 * i));
        pkt[5] = uint8(nPktNum);
        pkt[6] = uint8(nPktNum >> 8);
        std::copy(bytes.begin(), bytes.end(), pkt.begin() + k_cbUDPDataHeader);
        vecPkts.push_back(std::move(pkt));
    }
    const int64 nMaxBefore = b.m_statsEndToEnd.m_nMaxRecvPktNum;
    int64 usecNow = set.m_pair.m_usecNow;
    size_t i = 0;
    for (auto _ : state) {
        pTransport->Received_Data(vecPkts[i].data(), int(vecPkts[i].size()), usecNow += 10);
        set.DrainEvery1024(state, i++);
    }
    set.Report(state, b.m_statsEndToEnd.m_nMaxRecvPktNum - nMaxBefore);
    pTransport->Free();
}
BENCHMARK(BM_AnchorUDPReceivedData)->Iterations(k_nChunks);
