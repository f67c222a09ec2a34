// The relay client's outside input on arbitrary bytes: datagrams from a router's address handed
// to the router receive callback (the first byte 0), ping replies whose cookie and timestamp are
// made to match so the whole reply path runs (1), and the forcing settings' parsers: a forced
// relay address item (2), a fake-ping item (3), a whole forced-address setting applied by a
// rebuild (4). Whatever arrives, a router keeps at most 8 alternates, the penalty stays within
// 0..5000 and stored latencies within 0..32767.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelvodatagram_messages_qrn.pb.h"
#include "fuzz/relaynetwork_fuzz.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

const char k_szDoc[] = R"({"revision":7,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",)"
                       R"("pops":{"abc":{"tier":0,"relays":[{"ipv4":"127.0.0.11","port_range":[27015,27016]}]},)"
                       R"("def":{"tier":0,"relays":[{"ipv4":"127.0.0.12","port_range":[27015,27016]}]}}})";

RelayServer *Setup()
{
    static RelayServer *s_pServer = StartFuzzRelayNetwork(k_szDoc, sizeof(k_szDoc) - 1);
    return s_pServer;
}

void CheckInvariants()
{
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i))
        if (g_mapRelayServersByAddr[i]->m_vecAltTransports.size() > size_t(k_nMaxAltAddressesPerRouter))
            abort();
    for (SharedClusterData *c : g_vecSharedClusterDataInConfigOrder) {
        if (c->m_nSelectionPenalty < 0 || c->m_nSelectionPenalty > k_nMaxClusterSelectionPenalty)
            abort();
        for (int i = c->m_mapDataCenters.FirstIndex(); i >= 0; i = c->m_mapDataCenters.NextIndex(i)) {
            const DataCenterRoute &r = c->m_mapDataCenters[i];
            if (r.m_nPing < 0 || r.m_nPing > k_nMaxRouteScoreComponent || r.m_nRoutePenalty < 0 ||
                r.m_nRoutePenalty > k_nMaxRouteScoreComponent)
                abort();
        }
    }
}

void Deliver(RelayServer *pServer, const void *pData, size_t cbData)
{
    RecvPktInfo_t info{};
    info.m_pPkt = pData;
    info.m_cbPkt = int(cbData);
    info.m_usecNow = GetLocalTimestampUsec();
    info.m_adrFrom = pServer->m_adr;
    info.m_tos = 0xFF;
    OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(pServer->m_idx)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    RelayServer *pServer = Setup();
    if (cbData < 1)
        return 0;
    KelvoNetworkingGlobalLock lock("fuzz");
    std::string strRest(reinterpret_cast<const char *>(pData + 1), cbData - 1);
    switch (pData[0] % 5) {
    case 0:
        Deliver(pServer, strRest.data(), strRest.size());
        break;
    case 1: {
        CMsgKelvoDatagramRouterPingReply msg;
        if (!msg.ParseFromString(strRest))
            break;
        msg.set_client_cookie(pServer->m_unClientCookie);
        msg.set_client_timestamp(uint32(uint64(GetLocalTimestampUsec())));
        std::string strPkt = std::string(1, char(k_nRelayMsgID_RouterPingReply)) + msg.SerializeAsString();
        if (strPkt.size() <= size_t(k_cbMaxRelayControlMsg))
            Deliver(pServer, strPkt.data(), strPkt.size());
        break;
    }
    case 2: {
        ForcedRelayAddress f;
        if (BParseForcedRelayAddressItem(strRest.c_str(), f) && (f.m_unFirstPort == 0 || f.m_unLastPort < f.m_unFirstPort))
            abort();
        break;
    }
    case 3: {
        KelvoNetworkingPOPID id = 0;
        int nPing = 0;
        if (BParseFakePingItem(strRest.c_str(), id, nPing) && nPing < -1)
            abort();
        break;
    }
    case 4: {
        NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
        GlobalConfig::QRNClient_ForceProxyAddr.Set(strRest.c_str());
        RebuildClusterData();
        GlobalConfig::QRNClient_ForceProxyAddr.Set("");
        RebuildClusterData();
        break;
    }
    }
    CheckInvariants();
    return 0;
}
