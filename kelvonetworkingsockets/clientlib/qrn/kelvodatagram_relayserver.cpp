// Relay routers: the router record, its creation and removal, its socket and the two send paths
// (raw datagrams and id-framed control messages), what a valid message from a router updates,
// route invalidation, the alternate-address list learned from ping replies, the load-balancing
// penalty, downtime warnings and the choice of a router inside a cluster. Global lock held
// throughout.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kbase/randomstream.h"
#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

CUtlHashMap<CIPAndPort, RelayServer *, CIPAndPortHash, CIPAndPortEqual> g_mapRelayServersByAddr;
std::vector<DowntimeWarning> g_vecDowntimeWarnings;
std::atomic<bool> s_bCachedDataCenterRoutesValid{ false };
int g_nRouteSelectionDataRevisionNumber = 0;
bool g_bAllowInvalidateCachedRoutes = true;
char g_szLastRouteInvalidation[64] = "";
std::vector<IRelayTransportForPings *> g_vecRelayTransportsForPings;
thread_local IRelayTransportForPings *t_pRelayTransportInLockedThink = nullptr;
thread_local int t_nRouterPacketsInProcessing = 0;

void SetAvailAnyRelay(EKelvoNetworkingAvailability e, const char *pszText)
{
    g_eAvailAnyRelay = e;
    if (pszText != g_szAvailAnyRelayText)
        SetAvailabilityText(g_szAvailAnyRelayText, "%s", pszText ? pszText : "");
}

namespace {

// The ping-only marker above which an alternate is never used for sessions.
constexpr int k_nAltPenaltyUsableLimit = 8190;
// Draws of a random relay address before SelectRelay gives up.
constexpr int k_nSelectRelayDraws = 99;

std::string AddressText(const CIPAndPort &adr)
{
    char sz[64];
    adr.ToString(sz, sizeof(sz));
    return sz;
}

bool BHasIPv4(const CIPAndPort &adr) { return adr.GetType() == k_EIPTypeV4 && adr.GetIPv4() != 0; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Ping buckets
// ---------------------------------------------------------------------------------------------

void PingBuckets::Reset()
{
    for (PingBucket &b : m_arBuckets)
        b = PingBucket();
    m_idxCurrent = 0;
}

void PingBuckets::Record(int nPingMS, int64 usecNow)
{
    PingBucket &cur = m_arBuckets[m_idxCurrent];
    if (usecNow < cur.m_usecEnd) {
        ++cur.m_nPingCount;
        cur.m_nMinPing = std::min(cur.m_nMinPing, nPingMS);
        cur.m_nMaxPing = std::max(cur.m_nMaxPing, nPingMS);
        return;
    }
    int64 usecPrevEnd = cur.m_usecEnd;
    m_idxCurrent = (m_idxCurrent + 1) % k_nPingBuckets;
    PingBucket &next = m_arBuckets[m_idxCurrent];
    next.m_usecEnd = usecPrevEnd < usecNow - k_usecPingBucket / 2 ? usecNow + k_usecPingBucket
                                                                   : usecPrevEnd + k_usecPingBucket;
    next.m_nPingCount = 1;
    next.m_nMinPing = nPingMS;
    next.m_nMaxPing = nPingMS;
}

// ---------------------------------------------------------------------------------------------
// Route invalidation and downtime records
// ---------------------------------------------------------------------------------------------

void InvalidateCachedRoutes(const char *pszFormat, ...)
{
    va_list ap;
    va_start(ap, pszFormat);
    vsnprintf(g_szLastRouteInvalidation, sizeof(g_szLastRouteInvalidation), pszFormat, ap);
    va_end(ap);
    AssertMsg(g_bAllowInvalidateCachedRoutes, "Invalidating cached routes when we shouldn't!  %s",
              g_szLastRouteInvalidation);
    s_bCachedDataCenterRoutesValid = false;
    ++g_nRouteSelectionDataRevisionNumber;
}

DowntimeWarning *FindDowntimeWarning(const CIPAndPort &adr)
{
    for (DowntimeWarning &w : g_vecDowntimeWarnings)
        if (w.m_adr.BEqual(adr))
            return &w;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The router record
// ---------------------------------------------------------------------------------------------

RelayServer::RelayServer(int idx, int eProtocol, const CIPAndPort &adr, SharedClusterData *pCluster,
                         RelayServer *pPrimary)
    : m_idx(idx), m_eProtocol(eProtocol), m_adr(adr), m_pCluster(pCluster),
      m_pServerPrimaryTransport(pPrimary ? pPrimary : this)
{
    snprintf(m_szName, sizeof(m_szName), "???");
    m_unClientCookie = uint32(RandomInt(1, 0x3FFFFFFF));
    m_pingTracker.Reset();
    m_buckets.Reset();
    pCluster->m_vecServers.push_back(this);
}

RelayServer::~RelayServer()
{
    CloseSocket();
    auto &vec = m_pCluster->m_vecServers;
    for (size_t i = 0; i < vec.size(); ++i)
        if (vec[i] == this) {
            vec.erase(vec.begin() + long(i));
            break;
        }
    int idx = g_mapRelayServersByAddr.Find(m_adr);
    if (idx == m_idx && g_mapRelayServersByAddr[idx] == this)
        g_mapRelayServersByAddr.RemoveAt(idx);
    else
        AssertMsg(false, "Bookkeeping error");
    if (!IsPrimaryTransport() && m_pAltAddress) {
        AssertMsg(m_pAltAddress->m_adr.BEqual(m_adr), "a.m_adr == m_adr");
        AssertMsg(m_pAltAddress->m_eProtocol == m_eProtocol, "a.m_eProtocol == m_eProtocol");
        m_pAltAddress->m_pServer = nullptr;
    }
}

int RelayServer::AltAddressPenalty() const
{
    return (IsPrimaryTransport() || !m_pAltAddress) ? 0 : m_pAltAddress->m_nPenalty;
}

bool RelayServer::BOpenSocket()
{
    if (m_eProtocol != k_EProtocol_UDP) {
        AssertMsg(false, "Unsupported protocol %d", m_eProtocol);
        return false;
    }
    if (m_pSock)
        return true;
    void *pContext = reinterpret_cast<void *>(intptr_t(m_idx));
    if (s_pSharedSocket) {
        m_pSock = s_pSharedSocket->AddRemoteHost(m_adr, OnRelayRouterPacket, pContext);
        AssertMsg(m_pSock, "m_pSock");
        return m_pSock != nullptr;
    }
    char szErr[1024] = {};
    m_pSock = OpenUDPSocketBoundToHost(m_adr, OnRelayRouterPacket, pContext, szErr);
    if (!m_pSock) {
        SpewWarning("Failed to create UDP socket to talk to %s.  %s", AddressText(m_adr).c_str(), szErr);
        return false;
    }
    return true;
}

void RelayServer::CloseSocket()
{
    if (m_pSock) {
        m_pSock->Close();
        m_pSock = nullptr;
    }
}

bool RelayServer::SendRawPacket(int nChunks, const iovec_t *pChunks, int cbTotal, ClientRelaySession *, int nTOS)
{
    (void)cbTotal;
    (void)nTOS; // the socket sends with the default traffic class
    AssertMsg(m_eProtocol == k_EProtocol_UDP, "m_eProtocol == k_EProtocol_UDP");
    if (!m_pSock) {
        AssertMsg(false, "tried to send packet to server, but socket not opened");
        return false;
    }
    AssertMsg(m_pSock->GetRemoteHostAddr().BEqual(m_adr), "m_pSock->GetRemoteHostAddr() == m_adr");
    return m_pSock->BSendRawPacketGather(nChunks, pChunks);
}

int RelayServer::SendControlMessage(uint8 nMsgID, const google::protobuf::MessageLite &msg, ClientRelaySession *pSession)
{
    if (BSpewLevelEnabled(k_ESpewLevel_Debug)) {
        std::string strText = IndentText(msg.ShortDebugString().c_str());
        SpewDebug("[TRACE %s] Send %s (0x%02x):\n%s\n", m_szName, msg.GetTypeName().c_str(), nMsgID, strText.c_str());
    }
    size_t cbBody = msg.ByteSizeLong();
    if (cbBody > size_t(k_cbMaxRelayControlMsgBody)) {
        SpewBug("Control message of type %d is too big.  (%d bytes; max is %d)", nMsgID, int(cbBody),
                k_cbMaxRelayControlMsgBody);
        return -1;
    }
    uint8 pkt[k_cbMaxRelayControlMsg];
    pkt[0] = nMsgID;
    uint8 *pEnd = msg.SerializeWithCachedSizesToArray(pkt + 1);
    int cbWritten = int(pEnd - (pkt + 1));
    if (cbWritten != int(cbBody)) {
        SpewBug("Control message of type %d failed serialization consistency check!  (%d, expected %d)", nMsgID,
                cbWritten, int(cbBody));
        return -1;
    }
    int cbPkt = int(cbBody) + 1;
    iovec_t chunk{ pkt, size_t(cbPkt) };
    return SendRawPacket(1, &chunk, cbPkt, pSession, -1) ? cbPkt : -1;
}

void RelayServer::OnReceivedValidMessage(int64 usecNow)
{
    SharedClusterData &c = *m_pCluster;
    c.m_usecTimeLastRecv = usecNow;
    c.m_adrLastGoodRelay = m_pServerPrimaryTransport->m_adr;
    c.m_nConsecutivePingTimeouts = 0;
    c.RemoveFailedAddress(m_adr);
    m_nReplyTimeoutsSinceLastRecv = 0;
    m_usecTimeLastRecv = usecNow;
    if (c.m_nAvail < 0) {
        SpewMsg("Communications with routing cluster '%s' restored.", c.Name());
        InvalidateCachedRoutes("cluster %s restored", c.Name());
    } else if (c.m_nAvail == 0) {
        SpewVerbose("Communications with routing cluster '%s' established.", c.Name());
        InvalidateCachedRoutes("cluster %s online", c.Name());
    }
    c.m_nAvail = 1;
    if (g_eAvailAnyRelay != k_EKelvoNetworkingAvailability_OK && !s_bPingMeasurementInProgress) {
        if (g_eAvailAnyRelay == k_EKelvoNetworkingAvailability_Previously)
            SpewImportant("Communication with at least one Kelvo Datagram routing cluster has been restored.");
        else if (g_eAvailAnyRelay == k_EKelvoNetworkingAvailability_Failed)
            SpewImportant("Received successful communication from Kelvo Datagram routing cluster.");
        SetAvailAnyRelay(k_EKelvoNetworkingAvailability_OK, "OK");
    }
}

ClientRelaySession *RelayServer::FindSessionForMessage(int nClientKindMask, uint32 unConnectionID, const char *pszMsgName,
                                                       int64 usecNow, ConnectionScopeLock &scopeLock)
{
    for (ClientRelaySession *pSession : m_vecSessions) {
        IRelayTransportForPings *pTransport = pSession->m_pTransport;
        if (!pTransport || pTransport->LocalConnectionID() != unConnectionID)
            continue;
        if (!(pTransport->ClientKind() & nClientKindMask)) {
            AssertMsg(false, "Received %s from %s with matching session/connection ID, but wrong client type!?", pszMsgName,
                      m_szName);
            continue;
        }
        OnReceivedValidMessage(usecNow);
        scopeLock.Lock(pTransport->ConnectionLockForMessages(), pszMsgName);
        return pSession;
    }
    return nullptr;
}

IRelayTransportForPings *FindRelayTransportByConnectionID(uint32 unConnectionID)
{
    IRelayTransportForPings *pResult = nullptr;
    for (IRelayTransportForPings *pTransport : g_vecRelayTransportsForPings) {
        if (pTransport->LocalConnectionID() != unConnectionID)
            continue;
        AssertMsg(!pResult, "!pResult");
        if (!pResult)
            pResult = pTransport;
    }
    return pResult;
}

// ---------------------------------------------------------------------------------------------
// Creation and removal
// ---------------------------------------------------------------------------------------------

namespace {

void NameRelayServer(RelayServer *pServer, const RelayAltAddress *pAltRecord)
{
    int nShell = 0;
    int idxPOP = g_KelvoDatagramNetwork.FindRelayPOPByAddress(pServer->m_pServerPrimaryTransport->m_adr, &nShell);
    std::string strAdr = AddressText(pServer->m_adr);
    if (idxPOP != pServer->m_pCluster->m_idxInConfig || nShell <= 0) {
        AssertMsg(false, "Address mismatch in shared cluster data and global network config?");
        snprintf(pServer->m_szName, sizeof(pServer->m_szName), "%s", strAdr.c_str());
        return;
    }
    if (pAltRecord) {
        AssertMsg(!pServer->IsPrimaryTransport(), "!pServer->IsPrimaryTransport()");
        snprintf(pServer->m_szName, sizeof(pServer->m_szName), "%s#%d (via %s %s)", pServer->m_pCluster->Name(),
                 nShell, pAltRecord->m_strID.c_str(), strAdr.c_str());
    } else {
        AssertMsg(pServer->IsPrimaryTransport(), "pServer->IsPrimaryTransport()");
        snprintf(pServer->m_szName, sizeof(pServer->m_szName), "%s#%d (%s)", pServer->m_pCluster->Name(), nShell,
                 strAdr.c_str());
    }
}

} // namespace

RelayServer *CreateRelayServer(int eProtocol, const CIPAndPort &adr, SharedClusterData *pCluster, RelayServer *pPrimary,
                               RelayAltAddress *pAltRecord)
{
    int idxExisting = g_mapRelayServersByAddr.Find(adr);
    if (idxExisting >= 0) {
        RelayServer *pExisting = g_mapRelayServersByAddr[idxExisting];
        AssertMsg(pExisting, "pExisting");
        if (pExisting) {
            AssertMsg(pExisting->m_pCluster == pCluster, "pExisting->m_pCluster == pCluster");
            bool bPingOnlyPair = pExisting->AltAddressPenalty() == k_nQRNAltAddressPenalty_PingOnly && pPrimary;
            if (!bPingOnlyPair)
                AssertMsg(false, "Multiple relay servers at %s?", AddressText(adr).c_str());
        }
        return nullptr;
    }
    int idx = g_mapRelayServersByAddr.Insert(adr, nullptr);
    if (idx < 0)
        return nullptr;
    RelayServer *pServer = new RelayServer(idx, eProtocol, adr, pCluster, pPrimary);
    pServer->m_pAltAddress = pAltRecord;
    g_mapRelayServersByAddr[idx] = pServer;
    if (!pServer->BOpenSocket()) {
        delete pServer;
        return nullptr;
    }
    NameRelayServer(pServer, pAltRecord);
    return pServer;
}

int FindOrCreateRelayServer(const CIPAndPort &adr, SharedClusterData *pCluster)
{
    AssertMsg(adr.GetType() == k_EIPTypeV4, "adr.GetType() == k_EIPTypeV4");
    AssertMsg(BHasIPv4(adr), "adr.HasIP()");
    if (!BHasIPv4(adr))
        return -1;
    int idx = g_mapRelayServersByAddr.Find(adr);
    if (idx >= 0) {
        RelayServer *p = g_mapRelayServersByAddr[idx];
        AssertMsg(p->m_idx == idx, "g_mapRelayServersByAddr[idxServer]->m_idx == idxServer");
        AssertMsg(p->m_adr.BEqual(adr), "g_mapRelayServersByAddr[idxServer]->m_adr == adr");
        AssertMsg(p->m_eProtocol == RelayServer::k_EProtocol_UDP,
                  "g_mapRelayServersByAddr[idxServer]->m_eProtocol == RelayServer::k_EProtocol_UDP");
        AssertMsg(p->m_pCluster == pCluster, "g_mapRelayServersByAddr[idxServer]->m_pCluster == pClusterData");
        return idx;
    }
    RelayServer *pServer = CreateRelayServer(RelayServer::k_EProtocol_UDP, adr, pCluster, nullptr, nullptr);
    return pServer ? pServer->m_idx : -1;
}

void RemoveRelayServer(int idxServer, const char *pszReason, int64 usecNow)
{
    (void)usecNow;
    if (!g_mapRelayServersByAddr.IsValidIndex(idxServer) || !g_mapRelayServersByAddr[idxServer]) {
        AssertMsg(false, "RemoveRelayServer: no relay at index %d", idxServer);
        return;
    }
    RelayServer *pServer = g_mapRelayServersByAddr[idxServer];
    AssertMsg(pServer->m_idx == idxServer, "pServer->m_idx == idxServer");
    pServer->CloseSocket();
    SpewDebug("Destroying relay '%s' because %s\n", pServer->Name(), pszReason);
    // The sessions on the router go with it, last first. Inside one transport's locked session
    // think another transport's sessions are only detached here and destroyed by a task queued
    // to that transport, so this thread never holds two connection locks.
    for (size_t idx = pServer->m_vecSessions.size(); idx-- > 0;) {
        ClientRelaySession *pSession = pServer->m_vecSessions[idx];
        AssertMsg(!pSession->m_pServer || pSession->m_pServer == pServer, "pSession->m_pServer == pServer");
        IRelayTransportForPings *pTransport = pSession->m_pTransport;
        IRelayTransportForPings *pHeld = t_pRelayTransportInLockedThink;
        if (pTransport && pHeld && pHeld != pTransport) {
            pServer->m_vecSessions.erase(pServer->m_vecSessions.begin() + long(idx));
            pSession->m_pServer = nullptr;
            pTransport->QueueDestroyDetachedSessions(pszReason);
        } else if (pTransport) {
            pTransport->DestroySessionLocked(pSession, pszReason);
        }
        // A transport that keeps no list of its own leaves the session here.
        if (pServer->m_vecSessions.size() > idx)
            pServer->m_vecSessions.erase(pServer->m_vecSessions.begin() + long(idx));
        AssertMsg(pServer->m_vecSessions.size() == idx, "pServer->m_vecSessions.Count() == idx");
    }
    for (IRelayTransportForPings *pTransport : std::vector<IRelayTransportForPings *>(g_vecRelayTransportsForPings))
        pTransport->OnRelayServerRemoved(pServer, pszReason);
    if (!pServer->m_vecAltTransports.empty()) {
        AssertMsg(pServer->IsPrimaryTransport(), "pServer->IsPrimaryTransport()");
        char szReason[256];
        snprintf(szReason, sizeof(szReason), "%s destroyed (%s)", pServer->Name(), pszReason);
        for (RelayAltAddress &a : pServer->m_vecAltTransports)
            if (a.m_pServer) {
                AssertMsg(a.m_pServer->m_pServerPrimaryTransport == pServer,
                          "pAltTransport->m_pServerPrimaryTransport == pServer");
                RemoveRelayServer(a.m_pServer->m_idx, szReason, usecNow);
            }
    }
    delete pServer;
    AssertMsg(!g_mapRelayServersByAddr.IsValidIndex(idxServer), "!g_mapRelayServersByAddr.IsValidIndex( idxServer )");
}

namespace {

// A removal asked for while a router packet was being processed; cancelled with the router.
class CRemoveRelayServerTask final : public CQueuedTaskOnTarget<CTaskTarget>
{
public:
    CRemoveRelayServerTask(RelayServer &server, const char *pszReason) : m_pServer(&server)
    {
        snprintf(m_szReason, sizeof(m_szReason), "%s", pszReason ? pszReason : "");
    }
    // Runs with the global lock held, outside any packet's processing; the router still exists.
    void Run() override { RemoveRelayServer(m_pServer->m_idx, m_szReason, GetLocalTimestampUsec()); }

private:
    RelayServer *m_pServer;
    char m_szReason[64];
};

} // namespace

void RemoveRelayServerOutsidePacket(int idxServer, const char *pszReason, int64 usecNow)
{
    if (t_nRouterPacketsInProcessing == 0 || !g_mapRelayServersByAddr.IsValidIndex(idxServer) ||
        !g_mapRelayServersByAddr[idxServer]) {
        RemoveRelayServer(idxServer, pszReason, usecNow);
        return;
    }
    RelayServer &server = *g_mapRelayServersByAddr[idxServer];
    if (server.m_bRemovalQueued)
        return;
    server.m_bRemovalQueued = true;
    SpewVerbose("Relay '%s' goes after the packet being processed (%s)\n", server.Name(), pszReason);
    CRemoveRelayServerTask *pTask = new CRemoveRelayServerTask(server, pszReason);
    pTask->SetTarget(&server.m_taskTarget);
    pTask->QueueToRunWithGlobalLock("RemoveRelayServer");
}

void RemoveAllRelayServers(const char *pszReason)
{
    int64 usecNow = GetLocalTimestampUsec();
    while (g_mapRelayServersByAddr.Count() > 0)
        RemoveRelayServer(g_mapRelayServersByAddr.FirstIndex(), pszReason, usecNow);
}

// ---------------------------------------------------------------------------------------------
// Penalty and downtime
// ---------------------------------------------------------------------------------------------

void RelayServer::SetClusterSelectionPenalty(int nPenalty)
{
    AssertMsg(nPenalty >= 0 && nPenalty < k_nMaxClusterSelectionPenalty, "nPenalty >= 0 && nPenalty < 5000");
    nPenalty = std::clamp(nPenalty, 0, k_nMaxClusterSelectionPenalty);
    int nOld = m_pCluster->m_nSelectionPenalty;
    if (nOld == nPenalty)
        return;
    if (nOld == 0)
        SpewMsg("Cluster '%s' has a selection penalty of %dms for load balancing purposes.  (As per %s).",
                m_pCluster->Name(), nPenalty, m_szName);
    else if (nPenalty > 0)
        SpewMsg("Cluster '%s' selection penalty for load balancing purposes changed from %dms to %dms.  (As per %s).",
                m_pCluster->Name(), nOld, nPenalty, m_szName);
    else
        SpewMsg("Cluster '%s' no longer has a selection penalty for load balancing purposes.  (As per %s).",
                m_pCluster->Name(), m_szName);
    InvalidateCachedRoutes("cluster %s penalty %d -> %d", m_pCluster->Name(), nOld, nPenalty);
    m_pCluster->m_nSelectionPenalty = nPenalty;
}

void RelayServer::NoteGoingOffline(int nSeconds, int64 usecNow)
{
    AssertMsg(IsPrimaryTransport(), "IsPrimaryTransport()");
    int64 usecOffline = usecNow + int64(nSeconds) * k_nMillion;
    int64 usecSeek = usecOffline - int64(RandomFloat(k_flDowntimeSeekMinSec, k_flDowntimeSeekMaxSec) * 1e6f);
    if (DowntimeWarning *pWarning = FindDowntimeWarning(m_adr)) {
        if (usecOffline >= pWarning->m_usecOffline - k_usecDowntimeEarlierTolerance)
            return;
        SpewWarning("Relay %s downtime warning adjusted?  %.1f second earlier than before, %d seconds from now", m_szName,
                    double(pWarning->m_usecOffline - usecOffline) * 1e-6, nSeconds);
        pWarning->m_usecOffline = usecOffline;
        pWarning->m_usecSeekReplacement = usecSeek;
        return;
    }
    g_vecDowntimeWarnings.push_back({ m_adr, usecOffline, usecSeek });
    SpewMsg("Relay %s is going offline in %d seconds", m_szName, nSeconds);
}

// ---------------------------------------------------------------------------------------------
// Alternate addresses
// ---------------------------------------------------------------------------------------------

int RelayServer::FindAltAddress(const CIPAndPort &adr) const
{
    int result = -1;
    for (int i = 0; i < int(m_vecAltTransports.size()); ++i)
        if (m_vecAltTransports[size_t(i)].m_adr.BEqual(adr)) {
            AssertMsg(result == -1, "result == -1");
            result = i;
        }
    return result;
}

RelayServer *RelayServer::EnsureAltTransport(int idxAltTransport, int64 usecNow)
{
    AssertMsg(IsPrimaryTransport(), "IsPrimaryTransport()");
    if (idxAltTransport < 0 || idxAltTransport >= int(m_vecAltTransports.size())) {
        AssertMsg(false, "idxAltTransport >= 0 && idxAltTransport < len( m_vecAltTransports )");
        return nullptr;
    }
    RelayAltAddress &a = m_vecAltTransports[size_t(idxAltTransport)];
    if (a.m_pServer)
        return a.m_pServer;
    if (a.m_usecFailedCreate != 0 && usecNow - a.m_usecFailedCreate < k_usecAltAddressRetry)
        return nullptr;
    RelayServer *pAlt = CreateRelayServer(a.m_eProtocol, a.m_adr, m_pCluster, this, &a);
    if (!pAlt) {
        a.m_usecFailedCreate = usecNow;
        return nullptr;
    }
    a.m_pServer = pAlt;
    if (GlobalConfig::LogLevel_QRNRelayPings.Get() >= k_ESpewLevel_Msg)
        SpewMsg("Starting ping collection on '%s'\n", pAlt->Name());
    return pAlt;
}

namespace {

// An alternate address a router may name: a unicast IPv4 address and a port.
bool BAltAddressAcceptable(const CIPAndPort &adr)
{
    uint32 ip = adr.GetIPv4();
    if (ip == 0 || ip == 0xFFFFFFFFu)
        return false;
    return (ip >> 28) != 0xE; // 224.0.0.0/4 is multicast
}

} // namespace

void RelayServer::UpdateAltAddresses(const CMsgKelvoDatagramRouterPingReply &msg, int64 usecNow)
{
    AssertMsg(IsPrimaryTransport(), "IsPrimaryTransport()");
    bool bComplete = !(msg.flags() & CMsgKelvoDatagramRouterPingReply::FLAG_MAYBE_MORE_ALT_ADDRESSES);
    if (bComplete)
        for (RelayAltAddress &a : m_vecAltTransports)
            a.m_nPenalty = k_nQRNAltAddressPenalty_Unlisted;
    std::vector<int> vecProtocolChanged;
    for (const auto &entry : msg.alt_addresses()) {
        AssertMsg(entry.port() != 0, "a.port()");
        CIPAndPort adr;
        adr.SetIPv4(entry.has_ipv4() ? entry.ipv4() : m_adr.GetIPv4());
        adr.SetPort(uint16(entry.port()));
        if (entry.port() == 0 || entry.port() > 0xFFFF || !BAltAddressAcceptable(adr)) {
            SpewWarning("Ignoring alt address %s (port %u) from %s\n", AddressText(adr).c_str(), entry.port(), m_szName);
            continue;
        }
        int idx = FindAltAddress(adr);
        if (idx < 0) {
            if (int(m_vecAltTransports.size()) >= k_nMaxAltAddressesPerRouter) {
                SpewWarning("Ignoring alt address %s from %s; already %d alt addresses\n", AddressText(adr).c_str(),
                            m_szName, k_nMaxAltAddressesPerRouter);
                continue;
            }
            RelayAltAddress a;
            a.m_adr = adr;
            a.m_eProtocol = int32(entry.protocol());
            a.m_strID = entry.id();
            m_vecAltTransports.push_back(a);
            continue;
        }
        RelayAltAddress &a = m_vecAltTransports[size_t(idx)];
        a.m_strID = entry.id();
        a.m_nPenalty = k_nQRNAltAddressPenalty_PingOnly;
        if (a.m_eProtocol != int32(entry.protocol())) {
            SpewWarning("Alt address %s (from %s) changed protocol %d -> %d?\n", AddressText(adr).c_str(), m_szName,
                        a.m_eProtocol, int(entry.protocol()));
            // The router still speaks the old protocol: detach it from the record before it goes.
            if (a.m_pServer) {
                vecProtocolChanged.push_back(a.m_pServer->m_idx);
                a.m_pServer->m_pAltAddress = nullptr;
                a.m_pServer = nullptr;
            }
            a.m_eProtocol = int32(entry.protocol());
        }
    }
    // The vector may have moved: point every alternate back at its record.
    for (RelayAltAddress &a : m_vecAltTransports)
        if (a.m_pServer)
            a.m_pServer->m_pAltAddress = &a;
    for (int idxServer : vecProtocolChanged)
        if (g_mapRelayServersByAddr.IsValidIndex(idxServer))
            RemoveRelayServer(idxServer, "alt_address_protocol_change", usecNow);
    for (int i = int(m_vecAltTransports.size()) - 1; i >= 0; --i) {
        RelayAltAddress &a = m_vecAltTransports[size_t(i)];
        bool bUDP = a.m_eProtocol == k_EProtocol_UDP;
        if (bUDP && (!bComplete || a.m_nPenalty < k_nQRNAltAddressPenalty_Unlisted))
            continue;
        if (!bUDP)
            AssertMsg(a.m_pServer == nullptr, "a.m_pServer == nullptr");
        if (a.m_pServer)
            RemoveRelayServer(a.m_pServer->m_idx, "alt_address_dropped", usecNow);
        m_vecAltTransports.erase(m_vecAltTransports.begin() + i);
    }
    for (RelayAltAddress &a : m_vecAltTransports)
        if (a.m_pServer)
            a.m_pServer->m_pAltAddress = &a;
}

// ---------------------------------------------------------------------------------------------
// Choosing a router in a cluster
// ---------------------------------------------------------------------------------------------

namespace {

bool BSeekTimeReached(const CIPAndPort &adr, int64 usecNow)
{
    const DowntimeWarning *p = FindDowntimeWarning(adr);
    return p && usecNow >= p->m_usecSeekReplacement;
}

bool BForcingApplies(const SharedClusterData &c) { return !g_vecForcedRelayAddresses.empty() && c.m_nForced >= 0; }

} // namespace

int SharedClusterData::SelectRelay()
{
    if (!m_pConfig || m_pConfig->m_nTotalRelayPorts <= 0) {
        AssertMsg(false, "Can't select relay in '%s', no relay addresses!", Name());
        return -1;
    }
    int64 usecNow = GetLocalTimestampUsec();
    const CIPAndPort &last = m_adrLastGoodRelay;
    if (BHasIPv4(last) && last.GetPort() != 0 && FindFailedAddress(last) < 0 && !BSeekTimeReached(last, usecNow) &&
        (!BForcingApplies(*this) || BAddressIsForced(last))) {
        AssertMsg(g_mapRelayServersByAddr.Find(last) == g_mapRelayServersByAddr.InvalidIndex(),
                  "g_mapRelayServersByAddr.Find( adr ) == g_mapRelayServersByAddr.InvalidIndex()");
        return FindOrCreateRelayServer(last, this);
    }
    std::vector<CIPAndPort> vecForced;
    if (BForcingApplies(*this))
        for (const ForcedRelayAddress &f : g_vecForcedRelayAddresses)
            for (uint32 port = f.m_unFirstPort; port <= f.m_unLastPort; ++port) {
                CIPAndPort adr;
                adr.SetIPv4(f.m_unIP);
                adr.SetPort(uint16(port));
                if (g_KelvoDatagramNetwork.FindRelayPOPByAddress(adr) == m_idxInConfig)
                    vecForced.push_back(adr);
            }
    for (int nDraw = 0; nDraw < k_nSelectRelayDraws; ++nDraw) {
        CIPAndPort adr = vecForced.empty()
                             ? m_pConfig->GetRelayAddressForShell(RandomInt(0, m_pConfig->m_nTotalRelayPorts - 1))
                             : vecForced[size_t(RandomInt(0, int(vecForced.size()) - 1))];
        if (!BHasIPv4(adr) || adr.GetPort() == 0 || FindFailedAddress(adr) >= 0)
            continue;
        AssertMsg(g_KelvoDatagramNetwork.FindRelayPOPByAddress(adr) == m_idxInConfig,
                  "g_KelvoDatagramNetwork.FindRelayPOPByAddress( adr ) == pClusterData->m_idxInConfig");
        if (BSeekTimeReached(adr, usecNow))
            continue;
        return FindOrCreateRelayServer(adr, this);
    }
    return -1;
}

int SharedClusterData::FindRelayForPing() const
{
    for (IRelayTransportForPings *pTransport : g_vecRelayTransportsForPings) {
        int idx = pTransport->MigrationTargetServer();
        if (g_mapRelayServersByAddr.IsValidIndex(idx) && g_mapRelayServersByAddr[idx]->m_pCluster == this)
            return idx;
    }
    const RelayServer *pBest = nullptr;
    int nBestRank = INT32_MAX; // INT32_MAX: no ranked router found yet
    for (const RelayServer *pServer : m_vecServers) {
        if (pServer->BDowntimeReached() || pServer->AltAddressPenalty() > k_nAltPenaltyUsableLimit)
            continue;
        if (BForcingApplies(*this) && !BAddressIsForced(pServer->m_adr))
            continue;
        int nRank = INT32_MAX;
        for (const ClientRelaySession *pSession : pServer->m_vecSessions) {
            int r = pSession->m_pTransport ? pSession->m_pTransport->ActiveSessionRank(pSession) : -1;
            if (r >= 0)
                nRank = std::min(nRank, r);
        }
        if (nRank == INT32_MAX && nBestRank != INT32_MAX)
            continue;
        bool bBetter = !pBest || nRank < nBestRank ||
                       (nRank == nBestRank && pServer->m_pServerPrimaryTransport->m_nSecondsUntilDowntime >
                                                  pBest->m_pServerPrimaryTransport->m_nSecondsUntilDowntime);
        if (bBetter) {
            pBest = pServer;
            nBestRank = nRank;
        }
    }
    return pBest ? pBest->m_idx : -1;
}

} // namespace KelvoNetworkingSocketsLib
