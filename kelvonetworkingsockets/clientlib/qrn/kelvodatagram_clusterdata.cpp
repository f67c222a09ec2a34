// Cluster data: one SharedClusterData per POP of the relay network configuration, rebuilt after
// every applied configuration and whenever the forcing settings change; the parsers of the three
// forcing settings (forced relay addresses, a forced cluster, fake pings); failed-address records;
// and the data-center latency tables filled from the routers' ping replies. Global lock and
// g_lockNetworkAndCachedRoutes held throughout (the latency update runs from the ping-reply path
// under the global lock).
#include <cstdio>
#include <cstring>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"

namespace KelvoNetworkingSocketsLib {

CUtlHashMap<KelvoNetworkingPOPID, SharedClusterData *> g_mapSharedClusterData;
std::vector<SharedClusterData *> g_vecSharedClusterDataInConfigOrder;
std::vector<ForcedRelayAddress> g_vecForcedRelayAddresses;
std::vector<int> g_vecForcedClusters;

namespace {

// Forced relays without a port are these router ports.
constexpr uint16 k_nDefaultForcedFirstPort = 29001;
constexpr uint16 k_nDefaultForcedLastPort = 29004;
// Characters of one forced-address item that are looked at.
constexpr size_t k_cchMaxForcedItem = 255;
// A fake-ping item is at most this long; its code at most 4 characters.
constexpr size_t k_cchMaxFakePingItem = 16;
constexpr size_t k_cchMaxPOPCode = 4;

std::string s_strAppliedForceProxyAddr, s_strAppliedForceRelayCluster, s_strAppliedFakeClusterPing;
bool s_bForcingApplied = false;

std::vector<std::string> SplitItems(const std::string &str)
{
    std::vector<std::string> vec;
    size_t start = 0;
    while (start <= str.size()) {
        size_t comma = str.find(',', start);
        if (comma == std::string::npos)
            comma = str.size();
        if (comma > start)
            vec.push_back(str.substr(start, comma - start));
        start = comma + 1;
    }
    return vec;
}

// A decimal port 1-65535 made only of digits.
bool BParsePort(const std::string &str, uint16 &out)
{
    if (str.empty() || str.size() > 5)
        return false;
    uint32 n = 0;
    for (char ch : str) {
        if (ch < '0' || ch > '9')
            return false;
        n = n * 10 + uint32(ch - '0');
    }
    if (n < 1 || n > 65535)
        return false;
    out = uint16(n);
    return true;
}

bool BPortMatch(const CIPAndPort &adr, const ForcedRelayAddress &f)
{
    return adr.GetType() == k_EIPTypeV4 && adr.GetIPv4() == f.m_unIP && adr.GetPort() >= f.m_unFirstPort &&
           adr.GetPort() <= f.m_unLastPort;
}

} // namespace

bool ForcedRelayAddress::BMatches(const CIPAndPort &adr) const { return BPortMatch(adr, *this); }

bool BAddressIsForced(const CIPAndPort &adr)
{
    for (const ForcedRelayAddress &f : g_vecForcedRelayAddresses)
        if (f.BMatches(adr))
            return true;
    return false;
}

SharedClusterData *FindClusterByPOPID(KelvoNetworkingPOPID id)
{
    int h = g_mapSharedClusterData.Find(id);
    return h >= 0 ? g_mapSharedClusterData[h] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------

SharedClusterData::SharedClusterData(int idxInConfig) : m_idxInConfig(idxInConfig)
{
    m_ping.Reset();
    m_buckets.Reset();
    for (RouteRecord &r : m_arTopRoutes)
        r.Reset();
    if (idxInConfig >= 0 && idxInConfig < int(g_KelvoDatagramNetwork.m_vecPOPs.size()))
        m_pConfig = &g_KelvoDatagramNetwork.m_vecPOPs[size_t(idxInConfig)];
}

int SharedClusterData::FindFailedAddress(const CIPAndPort &adr) const
{
    for (int i = 0; i < m_nFailedAddresses; ++i)
        if (m_arFailedAddresses[i].m_adr.BEqual(adr))
            return i;
    return -1;
}

void SharedClusterData::RemoveFailedAddress(const CIPAndPort &adr)
{
    int i = FindFailedAddress(adr);
    if (i < 0)
        return;
    for (int j = i + 1; j < m_nFailedAddresses; ++j)
        m_arFailedAddresses[j - 1] = m_arFailedAddresses[j];
    --m_nFailedAddresses;
}

void SharedClusterData::AddFailedAddress(const CIPAndPort &adr, int64 usecNow)
{
    RemoveFailedAddress(adr);
    int nPorts = m_pConfig ? m_pConfig->m_nTotalRelayPorts : 0;
    if (m_nFailedAddresses >= k_nMaxFailedAddresses || (m_nFailedAddresses > 0 && m_nFailedAddresses >= nPorts))
        RemoveFailedAddress(m_arFailedAddresses[0].m_adr);
    m_arFailedAddresses[m_nFailedAddresses++] = { adr, usecNow };
}

int SharedClusterData::DirectPing() const
{
    if (m_nAvail < 0)
        return -1;
    return m_ping.m_nSmoothedPing >= 0 ? m_ping.m_nSmoothedPing : -2;
}

void SharedClusterData::ApplyPingOverride(int nOverride)
{
    m_nPingOverride = nOverride;
    if (nOverride == -1) {
        m_ping.Reset();
        return;
    }
    if (nOverride < 0)
        return;
    if (m_ping.m_nValidPings == 0) {
        m_ping.m_arPing[0].m_nPingMS = nOverride;
        m_ping.m_nValidPings = 1;
    }
    m_ping.m_nSmoothedPing = nOverride;
    for (int i = 0; i < m_ping.m_nValidPings; ++i)
        m_ping.m_arPing[i].m_nPingMS = nOverride;
    PingBucket &b = m_buckets.m_arBuckets[m_buckets.m_idxCurrent];
    b.m_nMinPing = nOverride;
    b.m_nMaxPing = nOverride;
}

// ---------------------------------------------------------------------------------------------
// The settings' parsers
// ---------------------------------------------------------------------------------------------

bool BParseForcedRelayAddressItem(const char *pszItem, ForcedRelayAddress &out)
{
    std::string str(pszItem, strnlen(pszItem, k_cchMaxForcedItem));
    size_t colon = str.find(':');
    std::string strIP = str.substr(0, colon);
    CIPAddress ip;
    if (strIP.empty() || !ip.BSetFromString(strIP.c_str()) || ip.GetType() != k_EIPTypeV4)
        return false;
    ForcedRelayAddress f;
    f.m_unIP = ip.GetIPv4();
    if (colon == std::string::npos) {
        f.m_unFirstPort = k_nDefaultForcedFirstPort;
        f.m_unLastPort = k_nDefaultForcedLastPort;
    } else {
        std::string strPorts = str.substr(colon + 1);
        size_t dash = strPorts.find('-');
        if (!BParsePort(strPorts.substr(0, dash), f.m_unFirstPort))
            return false;
        f.m_unLastPort = f.m_unFirstPort;
        if (dash != std::string::npos && (!BParsePort(strPorts.substr(dash + 1), f.m_unLastPort) ||
                                          f.m_unLastPort < f.m_unFirstPort))
            return false;
    }
    out = f;
    return true;
}

bool BParseFakePingItem(const char *pszItem, KelvoNetworkingPOPID &idOut, int &nPingOut)
{
    size_t cch = strnlen(pszItem, k_cchMaxFakePingItem + 1);
    if (cch > k_cchMaxFakePingItem)
        return false;
    std::string str(pszItem, cch);
    size_t pos = str.find_first_not_of(" \t");
    size_t eq = str.find('=');
    if (pos == std::string::npos || eq == std::string::npos || eq < pos)
        return false;
    std::string strCode = str.substr(pos, eq - pos);
    while (!strCode.empty() && (strCode.back() == ' ' || strCode.back() == '\t'))
        strCode.pop_back();
    if (strCode.empty() || strCode.size() > k_cchMaxPOPCode || strCode.find_first_of(" \t") != std::string::npos)
        return false;
    std::string strValue = str.substr(eq + 1);
    size_t v = strValue.find_first_not_of(" \t");
    int64 n = 0;
    if (v == std::string::npos || !BParseStrictInt64(strValue.c_str() + v, true, -1, INT32_MAX, &n))
        return false;
    uint32 id = 0;
    for (size_t i = 0; i < strCode.size(); ++i) {
        uint32 ch = uint8(strCode[i]);
        id |= i < 3 ? ch << (8 * (2 - i)) : ch << 24;
    }
    idOut = id;
    nPingOut = int(n);
    return true;
}

void ParseForcedRelaySettings()
{
    g_vecForcedRelayAddresses.clear();
    const std::string strProxy = GlobalConfig::QRNClient_ForceProxyAddr.Get();
    if (!strProxy.empty()) {
        std::vector<KelvoDatagramNetwork::RelayAddressRange> vecTest;
        for (const std::string &item : SplitItems(strProxy)) {
            ForcedRelayAddress f;
            if (!BParseForcedRelayAddressItem(item.c_str(), f)) {
                SpewWarning("Ignoring invalid forced relay address '%s'\n", item.c_str());
                continue;
            }
            g_vecForcedRelayAddresses.push_back(f);
            CIPAndPort adr;
            adr.SetIPv4(f.m_unIP);
            adr.SetPort(f.m_unFirstPort);
            int idxPOP = g_KelvoDatagramNetwork.FindRelayPOPByAddress(adr);
            if (idxPOP < 0 || idxPOP == g_KelvoDatagramNetwork.GetPOPIndexFromString("test"))
                vecTest.push_back({ f.m_unIP, f.m_unFirstPort, f.m_unLastPort });
        }
        g_KelvoDatagramNetwork.SetTestPOPRelays(vecTest);
    }
    char szErr[k_cchNetworkConfigError] = {};
    if (!g_KelvoDatagramNetwork.BBuildLookupTables(szErr))
        AssertMsg(false, "Invalid combination of kelvo datagram config and gameserver sample.  %s", szErr);
    const std::string strCluster = GlobalConfig::QRNClient_ForceRelayCluster.Get();
    if (!strCluster.empty()) {
        int idxPOP = g_KelvoDatagramNetwork.GetPOPIndexFromString(strCluster.c_str());
        if (idxPOP < 0) {
            SpewWarning("Ignoring inavlid forced relay cluster '%s'\n", strCluster.c_str());
        } else {
            g_vecForcedRelayAddresses.clear();
            for (const auto &r : g_KelvoDatagramNetwork.m_vecPOPs[size_t(idxPOP)].m_vecRelays)
                g_vecForcedRelayAddresses.push_back({ r.m_unIP, r.m_unMinPort, r.m_unMaxPort });
        }
    }
    g_vecForcedClusters.clear();
    for (const ForcedRelayAddress &f : g_vecForcedRelayAddresses) {
        CIPAndPort adr;
        adr.SetIPv4(f.m_unIP);
        adr.SetPort(f.m_unFirstPort);
        int idxPOP = g_KelvoDatagramNetwork.FindRelayPOPByAddress(adr);
        if (idxPOP < 0) {
            AssertMsg(false, "false");
            continue;
        }
        if (std::find(g_vecForcedClusters.begin(), g_vecForcedClusters.end(), idxPOP) == g_vecForcedClusters.end())
            g_vecForcedClusters.push_back(idxPOP);
    }
    s_strAppliedForceProxyAddr = strProxy;
    s_strAppliedForceRelayCluster = strCluster;
    s_strAppliedFakeClusterPing = GlobalConfig::QRNClient_FakeClusterPing.Get();
    s_bForcingApplied = true;
}

void ApplyFakeClusterPings(const char *pszSetting)
{
    for (const std::string &item : SplitItems(pszSetting ? pszSetting : "")) {
        KelvoNetworkingPOPID id = 0;
        int nPing = 0;
        if (!BParseFakePingItem(item.c_str(), id, nPing)) {
            SpewWarning("Ignoring bad ping time override '%s'\n", item.c_str());
            continue;
        }
        SharedClusterData *pCluster = FindClusterByPOPID(id);
        if (!pCluster) {
            SpewWarning("Ignoring ping override for unknown cluster '%s'\n", item.c_str());
            continue;
        }
        pCluster->ApplyPingOverride(nPing);
    }
}

// ---------------------------------------------------------------------------------------------
// Rebuild
// ---------------------------------------------------------------------------------------------

namespace {

void AssignClustersToPOPs()
{
    const auto &pops = g_KelvoDatagramNetwork.m_vecPOPs;
    g_vecSharedClusterDataInConfigOrder.assign(pops.size(), nullptr);
    for (size_t i = 0; i < pops.size(); ++i) {
        SharedClusterData *pCluster = FindClusterByPOPID(pops[i].m_id);
        if (pCluster) {
            AssertMsg(!pCluster->m_pConfig, "!g_mapSharedClusterData[ hCluster ]->m_pConfig");
        } else {
            pCluster = new SharedClusterData(-1);
            pCluster->m_hCluster = g_mapSharedClusterData.Insert(pops[i].m_id, pCluster);
        }
        pCluster->m_idxInConfig = int(i);
        pCluster->m_pConfig = &pops[i];
        bool bForced = std::find(g_vecForcedClusters.begin(), g_vecForcedClusters.end(), int(i)) != g_vecForcedClusters.end();
        pCluster->m_nForced = g_vecForcedClusters.empty() ? 0 : bForced ? 1 : -1;
        g_vecSharedClusterDataInConfigOrder[i] = pCluster;
    }
}

void RevalidateRouters(int64 usecNow)
{
    std::vector<std::pair<int, const char *>> vecRemove;
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i)) {
        RelayServer *pServer = g_mapRelayServersByAddr[i];
        if (!pServer->IsPrimaryTransport())
            continue;
        int idxPOP = g_KelvoDatagramNetwork.FindRelayPOPByAddress(pServer->m_adr);
        if (idxPOP < 0) {
            vecRemove.push_back({ i, "network_config_changed_removed" });
            continue;
        }
        SharedClusterData *pCluster = FindClusterByPOPID(g_KelvoDatagramNetwork.m_vecPOPs[size_t(idxPOP)].m_id);
        if (!pCluster) {
            AssertMsg(false, "Network config router list/map mismatch!");
            vecRemove.push_back({ i, "BUG_network_config_mismatch" });
        } else if (pCluster != pServer->m_pCluster) {
            vecRemove.push_back({ i, "network_config_changed_different_cluster" });
        }
    }
    for (const auto &r : vecRemove)
        if (g_mapRelayServersByAddr.IsValidIndex(r.first))
            RemoveRelayServer(r.first, r.second, usecNow);
}

void DropClustersWithoutPOP(int64 usecNow)
{
    std::vector<int> vecDrop;
    for (int h = g_mapSharedClusterData.FirstIndex(); h >= 0; h = g_mapSharedClusterData.NextIndex(h)) {
        SharedClusterData *pCluster = g_mapSharedClusterData[h];
        if (pCluster->m_pConfig) {
            const CIPAndPort &last = pCluster->m_adrLastGoodRelay;
            if (last.GetType() == k_EIPTypeV4 &&
                g_KelvoDatagramNetwork.FindRelayPOPByAddress(last) != pCluster->m_idxInConfig)
                pCluster->m_adrLastGoodRelay = CIPAndPort();
            continue;
        }
        AssertMsg(pCluster->m_vecServers.empty(), "pClusterData->m_vecServers.empty()");
        while (!pCluster->m_vecServers.empty())
            RemoveRelayServer(pCluster->m_vecServers.back()->m_idx, "BUG_cluster_removed", usecNow);
        vecDrop.push_back(h);
    }
    for (int h : vecDrop) {
        delete g_mapSharedClusterData[h];
        g_mapSharedClusterData.RemoveAt(h);
    }
}

void SeedTypicalPings()
{
    const auto &pops = g_KelvoDatagramNetwork.m_vecPOPs;
    for (const auto &t : g_KelvoDatagramNetwork.m_vecTypicalPings) {
        for (int dir = 0; dir < 2; ++dir) {
            size_t a = size_t(dir == 0 ? t.m_idxPOP1 : t.m_idxPOP2), b = size_t(dir == 0 ? t.m_idxPOP2 : t.m_idxPOP1);
            if (a >= pops.size() || b >= pops.size())
                continue;
            SharedClusterData *pCluster = g_vecSharedClusterDataInConfigOrder[a];
            auto &map = pCluster->m_mapDataCenters;
            int idx = map.Find(pops[b].m_id);
            if (idx < 0) {
                DataCenterRoute r;
                r.m_nPing = t.m_nPing;
                map.Insert(pops[b].m_id, r);
                continue;
            }
            DataCenterRoute &r = map[idx];
            if (r.m_usecFromRouter != 0)
                continue;
            AssertMsg(r.m_nRoutePenalty == 0, "pPing->m_nRoutePenalty == 0");
            AssertMsg(r.m_nRouteFlags == 0, "pPing->m_nRouteFlags == 0");
            r.m_nPing = t.m_nPing;
        }
    }
}

void ProbeAltsOfForcedRouters(int64 usecNow)
{
    if (g_vecForcedRelayAddresses.empty())
        return;
    std::vector<RelayServer *> vecPrimaries;
    for (int i = g_mapRelayServersByAddr.FirstIndex(); i >= 0; i = g_mapRelayServersByAddr.NextIndex(i))
        vecPrimaries.push_back(g_mapRelayServersByAddr[i]);
    for (RelayServer *pServer : vecPrimaries) {
        if (!pServer->IsPrimaryTransport() || !BAddressIsForced(pServer->m_adr) || pServer->BDowntimeReached())
            continue;
        for (int i = 0; i < int(pServer->m_vecAltTransports.size()); ++i) {
            if (pServer->m_vecAltTransports[size_t(i)].m_pServer)
                continue;
            if (RelayServer *pAlt = pServer->EnsureAltTransport(i, usecNow))
                SpewMsg("Probing alt transport '%s' because of forced relay cluster/address\n", pAlt->Name());
        }
    }
}

} // namespace

void RebuildClusterData()
{
    int64 usecNow = GetLocalTimestampUsec();
    if (g_KelvoDatagramNetwork.m_vecPOPs.empty())
        return;
    for (int h = g_mapSharedClusterData.FirstIndex(); h >= 0; h = g_mapSharedClusterData.NextIndex(h)) {
        g_mapSharedClusterData[h]->m_pConfig = nullptr;
        g_mapSharedClusterData[h]->m_idxInConfig = -1;
    }
    ParseForcedRelaySettings();
    AssignClustersToPOPs();
    RevalidateRouters(usecNow);
    DropClustersWithoutPOP(usecNow);
    SeedTypicalPings();
    InvalidateCachedRoutes("cluster_data_rebuild");
    ProbeAltsOfForcedRouters(usecNow);
    for (SharedClusterData *pCluster : g_vecSharedClusterDataInConfigOrder)
        pCluster->m_nPingOverride = -2;
    ApplyFakeClusterPings(GlobalConfig::QRNClient_FakeClusterPing.Get().c_str());
    for (IRelayTransportForPings *pTransport : std::vector<IRelayTransportForPings *>(g_vecRelayTransportsForPings))
        pTransport->OnNetworkRevisionChanged();
}

void CheckForcedRelaySettingsChanged()
{
    if (s_bForcingApplied && GlobalConfig::QRNClient_ForceProxyAddr.Get() == s_strAppliedForceProxyAddr &&
        GlobalConfig::QRNClient_ForceRelayCluster.Get() == s_strAppliedForceRelayCluster &&
        GlobalConfig::QRNClient_FakeClusterPing.Get() == s_strAppliedFakeClusterPing)
        return;
    NetworkScopeLock lock(g_lockNetworkAndCachedRoutes, "CheckForcedRelaySettingsChanged");
    RebuildClusterData();
}

// ---------------------------------------------------------------------------------------------
// Router latency lists
// ---------------------------------------------------------------------------------------------

namespace {

void SetRouterLatency(SharedClusterData &c, KelvoNetworkingPOPID id, uint32 unPing, uint32 unFlags, int64 usecNow)
{
    DataCenterRoute r;
    r.m_nPing = int32(std::min<uint32>(unPing, uint32(k_nMaxRouteScoreComponent)));
    r.m_nRouteFlags = unFlags;
    r.m_usecFromRouter = usecNow;
    c.m_mapDataCenters.Insert(id, r);
}

} // namespace

void SharedClusterData::ProcessRouterLatencies(RelayServer *pServer, const CMsgKelvoDatagramRouterPingReply &msg,
                                               int64 usecNow)
{
    bool bPartial = msg.flags() & CMsgKelvoDatagramRouterPingReply::FLAG_MAYBE_MORE_DATA_CENTERS;
    bool bEmpty = msg.latency_datacenter_ids_size() == 0 && msg.latency_datacenter_ids_p2p_size() == 0;
    if (bPartial && bEmpty)
        return;
    if (!bPartial) {
        for (int i = m_mapDataCenters.FirstIndex(); i >= 0; i = m_mapDataCenters.NextIndex(i))
            m_mapDataCenters[i].m_usecFromRouter = 0;
        m_usecLatencyListsComplete = usecNow;
        if (bEmpty) {
            InvalidateCachedRoutes("router_backhaul_latencies %s", pServer->Name());
            return;
        }
    }
    int n = std::min(msg.latency_datacenter_ids_size(), msg.latency_ping_ms_size());
    for (int i = 0; i < n; ++i)
        SetRouterLatency(*this, msg.latency_datacenter_ids(i), msg.latency_ping_ms(i), 0, usecNow);
    int nP2P = std::min(msg.latency_datacenter_ids_p2p_size(), msg.latency_ping_ms_p2p_size());
    for (int i = 0; i < nP2P; ++i)
        SetRouterLatency(*this, msg.latency_datacenter_ids_p2p(i), msg.latency_ping_ms_p2p(i), k_nRouteFlag_P2POnly,
                         usecNow);
    for (int i = m_mapDataCenters.FirstIndex(); i >= 0; i = m_mapDataCenters.NextIndex(i)) {
        SharedClusterData *pOther = FindClusterByPOPID(m_mapDataCenters.Key(i));
        if (!pOther || pOther == this)
            continue;
        int idx = pOther->m_mapDataCenters.Find(POPID());
        if (idx < 0) {
            DataCenterRoute r;
            r.m_nPing = m_mapDataCenters[i].m_nPing;
            pOther->m_mapDataCenters.Insert(POPID(), r);
        } else if (pOther->m_mapDataCenters[idx].m_usecFromRouter == 0) {
            pOther->m_mapDataCenters[idx].m_nPing = m_mapDataCenters[i].m_nPing;
        }
    }
    for (const auto &ex : msg.route_exceptions()) {
        KelvoNetworkingPOPID id = g_KelvoDatagramNetwork.ResolvePOPAlias(ex.data_center_id());
        int idx = m_mapDataCenters.Find(id);
        if (idx < 0) {
            SpewWarning("Relay %s sent CMsgKelvoDatagramRouterPingReply with extra route info about data center %x, but no "
                        "ping for that data center?.",
                        pServer->Name(), ex.data_center_id());
            continue;
        }
        m_mapDataCenters[idx].m_nRouteFlags |= ex.flags();
        m_mapDataCenters[idx].m_nRoutePenalty = int32(std::min<uint32>(ex.penalty(), uint32(k_nMaxRouteScoreComponent)));
    }
    InvalidateCachedRoutes("router_backhaul_latencies %s", pServer->Name());
}

int SharedClusterData::GetLatencyToDataCenter(KelvoNetworkingPOPID idPOP, int &nRouteState, int &nRoutePenalty,
                                              int nMode) const
{
    nRouteState = 2;
    nRoutePenalty = 0;
    const int idx = m_mapDataCenters.Find(g_KelvoDatagramNetwork.ResolvePOPAlias(idPOP));
    if (idx < 0)
        return -1;
    const DataCenterRoute &r = m_mapDataCenters[idx];
    if (r.m_nPing < 0 || (nMode == 1 && (r.m_nRouteFlags & k_nRouteFlag_P2POnly)))
        return -1;
    nRouteState = r.m_usecFromRouter == 0 ? 1 : 0;
    nRoutePenalty = r.m_nRoutePenalty;
    return r.m_nPing;
}

} // namespace KelvoNetworkingSocketsLib
