// The sockets interface object: the public operations, poll groups, interface shutdown and the
// callback queue.
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsockets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutils.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_listensocket.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_pipes.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"

namespace KelvoNetworkingSocketsLib {

std::vector<CKelvoNetworkingSockets *> g_vecSocketsInterfaces;
static uint32 s_nPollGroupGeneration = 0;

// Slot indices stay below this.
constexpr size_t k_nMaxHandleSlots = 0x1000;

// ---------------------------------------------------------------------------------------------
// Configuration scopes
// ---------------------------------------------------------------------------------------------

static ConnectionConfig *InterfaceConfigForScope(intptr_t scopeObj)
{
    auto *p = reinterpret_cast<CKelvoNetworkingSockets *>(scopeObj);
    if (std::find(g_vecSocketsInterfaces.begin(), g_vecSocketsInterfaces.end(), p) == g_vecSocketsInterfaces.end())
        return nullptr;
    return &p->m_connectionConfig;
}

static ConnectionConfig *ListenSocketConfigForScope(intptr_t hListenSocket)
{
    CKelvoNetworkListenSocketBase *p = CKelvoNetworkListenSocketBase::Find(HKelvoListenSocket(hListenSocket));
    return p ? &p->m_connectionConfig : nullptr;
}

static ConnectionConfig *ConnectionConfigForScope(intptr_t hConn, ConnectionScopeLock *pLock)
{
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandle(HKelvoNetConnection(hConn), *pLock);
    return pConn ? &pConn->m_connectionConfig : nullptr;
}

static bool SetConnectionUserDataForScope(intptr_t hConn, int64 nUserData)
{
    ConnectionScopeLock lock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandle(HKelvoNetConnection(hConn), lock);
    if (!pConn)
        return false;
    pConn->SetUserData(nUserData);
    return true;
}

static KelvoNetworkingMessage_t *AllocateMessageHook(int cbSize)
{
    return cbSize < 0 ? nullptr : CKelvoNetworkingMessage::New(uint32(cbSize));
}

// ---------------------------------------------------------------------------------------------
// Life of the object
// ---------------------------------------------------------------------------------------------

CKelvoNetworkingSockets::CKelvoNetworkingSockets(CKelvoNetworkingUtils *pKelvoNetworkingUtils)
    : m_pKelvoNetworkingUtils(pKelvoNetworkingUtils)
{
    EnsureConfigValueTableInitted();
    InitConfigBlockInheritance(&m_connectionConfig, nullptr);
    ClearIdentityAndCert();
    ConfigScopeLookup lookup;
    lookup.m_pfnInterfaceConfig = InterfaceConfigForScope;
    lookup.m_pfnListenSocketConfig = ListenSocketConfigForScope;
    lookup.m_pfnConnectionConfig = ConnectionConfigForScope;
    lookup.m_pfnSetConnectionUserData = SetConnectionUserDataForScope;
    SetConfigScopeLookup(lookup);
    g_pfnProcessDeferredDeletes = &CKelvoNetworkConnectionBase::ProcessDeferredDeletes;
    g_pfnAllocateMessage = AllocateMessageHook;
}

CKelvoNetworkingSockets::~CKelvoNetworkingSockets()
{
    Assert(!m_bHaveLowLevelRef);
}

bool CKelvoNetworkingSockets::BInitLowLevelAndRegister(char *errMsg)
{
    KelvoNetworkingGlobalLock lock("BInitLowLevelAndRegister");
    if (m_bHaveLowLevelRef)
        return true;
    char szErr[1024] = {};
    if (!BInitLowLevelSupport(szErr)) {
        std::snprintf(errMsg, 1024, "%s", szErr);
        return false;
    }
    if (std::find(g_vecSocketsInterfaces.begin(), g_vecSocketsInterfaces.end(), this) == g_vecSocketsInterfaces.end())
        g_vecSocketsInterfaces.push_back(this);
    m_bHaveLowLevelRef = true;
    return true;
}

void CKelvoNetworkingSockets::FreeResources()
{
    KelvoNetworkingGlobalLock lock("FreeResources");
    CKelvoNetworkListenSocketBase::DestroyAllOwnedBy(this);
    KillConnections();
    ClearIdentityAndCert();
    if (m_bHaveLowLevelRef) {
        m_bHaveLowLevelRef = false;
        ReleaseLowLevelSupport();
    }
}

void CKelvoNetworkingSockets::Destroy()
{
    FreeResources();
    {
        KelvoNetworkingGlobalLock lock("Destroy");
        g_vecSocketsInterfaces.erase(std::remove(g_vecSocketsInterfaces.begin(), g_vecSocketsInterfaces.end(), this),
                                     g_vecSocketsInterfaces.end());
    }
    delete this;
}

void CKelvoNetworkingSockets::KillConnections()
{
    // The table lock is innermost: the list is taken under it, the connections are locked after
    // it is released. The global lock keeps them alive meanwhile (deletes run under it).
    KelvoNetworkingGlobalLock lock("KillConnections");
    CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
    std::vector<CKelvoNetworkConnectionBase *> vecMine;
    {
        std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
        for (auto &kv : g_mapConnections)
            if (kv.second && kv.second->m_pKelvoNetworkingSocketsInterface == this)
                vecMine.push_back(kv.second);
    }
    for (CKelvoNetworkConnectionBase *pConn : vecMine) {
        ConnectionScopeLock connLock(pConn->GetLock());
        if (pConn->GetState() == k_EKelvoNetworkingConnectionState_Dead)
            continue;
        EKelvoNetworkingConnectionState w = pConn->GetWireState();
        if (w == k_EKelvoNetworkingConnectionState_Connecting || w == k_EKelvoNetworkingConnectionState_FindingRoute ||
            w == k_EKelvoNetworkingConnectionState_Connected) {
            SpewMsg("[%s] Cleaning up open connection on system shutdown", pConn->GetDescription());
            pConn->APICloseConnection(k_EKelvoNetConnectionEnd_AppException_Max, "KelvoNetworkingSockets shutdown", false);
        }
        pConn->QueueDestroy();
    }
    CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
    for (size_t idx = 0; idx < g_vecPollGroupSlots.size(); ++idx) {
        CKelvoNetworkPollGroup *p = g_vecPollGroupSlots[idx];
        if (p && p->m_pKelvoNetworkingSocketsInterface == this) {
            DestroyPollGroup(p->m_hPollGroupSelf);
            Assert(!g_vecPollGroupSlots[idx]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Public operations
// ---------------------------------------------------------------------------------------------

HKelvoListenSocket CKelvoNetworkingSockets::CreateListenSocketIP(const KelvoNetworkingIPAddr &localAddress, int nOptions,
                                                                 const KelvoNetworkingConfigOption_t *pOptions)
{
    KelvoNetworkingGlobalLock lock("CreateListenSocketIP");
    auto *pSock = new CKelvoNetworkListenSocketDirectUDP(this);
    char errMsg[1024] = {};
    if (!pSock->BInit(localAddress, nOptions, pOptions, errMsg)) {
        SpewError("Cannot create listen socket.  %s", errMsg);
        pSock->APIDestroy();
        return k_HKelvoListenSocket_Invalid;
    }
    return pSock->m_hListenSocketSelf;
}

HKelvoNetConnection CKelvoNetworkingSockets::ConnectByIPAddress(const KelvoNetworkingIPAddr &address, int nOptions,
                                                                const KelvoNetworkingConfigOption_t *pOptions)
{
    KelvoNetworkingGlobalLock lock("ConnectByIPAddress");
    ConnectionScopeLock connLock;
    auto *pConn = new CKelvoNetworkConnectionUDP(this, connLock);
    char errMsg[1024] = {};
    if (!pConn->BInitConnect(address, nOptions, pOptions, errMsg)) {
        SpewError("Cannot create IPv4 connection.  %s", errMsg);
        pConn->QueueDestroy();
        return k_HKelvoNetConnection_Invalid;
    }
    return pConn->m_hConnectionSelf;
}

bool CKelvoNetworkingSockets::CreateSocketPair(HKelvoNetConnection *pOutConnection1,
                                               HKelvoNetConnection *pOutConnection2, bool bUseNetworkLoopback,
                                               const KelvoNetworkingIdentity *pIdentity1,
                                               const KelvoNetworkingIdentity *pIdentity2)
{
    KelvoNetworkingGlobalLock lock("CreateSocketPair");
    if (pOutConnection1)
        *pOutConnection1 = k_HKelvoNetConnection_Invalid;
    if (pOutConnection2)
        *pOutConnection2 = k_HKelvoNetConnection_Invalid;
    if (!pOutConnection1 || !pOutConnection2)
        return false;
    KelvoNetworkingIdentity identities[2];
    for (KelvoNetworkingIdentity &id : identities)
        id.SetLocalHost();
    if (pIdentity1)
        identities[0] = *pIdentity1;
    if (pIdentity2)
        identities[1] = *pIdentity2;
    if (bUseNetworkLoopback) {
        CKelvoNetworkConnectionlocalhostLoopback *pPair[2] = {};
        if (!CKelvoNetworkConnectionlocalhostLoopback::APICreateSocketPair(this, pPair, identities))
            return false;
        *pOutConnection1 = pPair[0]->m_hConnectionSelf;
        *pOutConnection2 = pPair[1]->m_hConnectionSelf;
        return true;
    }
    CKelvoNetworkConnectionPipe *pConns[2] = {};
    if (!CKelvoNetworkConnectionPipe::APICreateSocketPair(this, pConns, identities))
        return false;
    *pOutConnection1 = pConns[0]->m_hConnectionSelf;
    *pOutConnection2 = pConns[1]->m_hConnectionSelf;
    return true;
}

EResult CKelvoNetworkingSockets::AcceptConnection(HKelvoNetConnection hConn)
{
    KelvoNetworkingGlobalLock lock("AcceptConnection");
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hConn, connLock, nullptr, true);
    if (!pConn) {
        SpewError("Cannot accept connection #%u; invalid connection handle", hConn);
        return k_EResultInvalidParam;
    }
    return pConn->APIAcceptConnection();
}

bool CKelvoNetworkingSockets::CloseConnection(HKelvoNetConnection hPeer, int nReason, const char *pszDebug,
                                              bool bEnableLinger)
{
    KelvoNetworkingGlobalLock lock("CloseConnection");
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hPeer, connLock, nullptr, true);
    if (!pConn)
        return false;
    pConn->APICloseConnection(nReason, pszDebug, bEnableLinger);
    return true;
}

bool CKelvoNetworkingSockets::CloseListenSocket(HKelvoListenSocket hSocket)
{
    KelvoNetworkingGlobalLock lock("CloseListenSocket");
    if (int32(hSocket) < 0)
        AssertMsg(false, "A poll group handle was used where a listen socket handle was expected");
    CKelvoNetworkListenSocketBase *pSocket = CKelvoNetworkListenSocketBase::Find(hSocket);
    if (!pSocket || pSocket->m_pKelvoNetworkingSocketsInterface != this)
        return false;
    pSocket->APIDestroy();
    return true;
}

bool CKelvoNetworkingSockets::GetListenSocketAddress(HKelvoListenSocket hSocket, KelvoNetworkingIPAddr *address)
{
    KelvoNetworkingGlobalLock lock("GetListenSocketAddress");
    if (int32(hSocket) < 0)
        AssertMsg(false, "A poll group handle was used where a listen socket handle was expected");
    CKelvoNetworkListenSocketBase *pSocket = CKelvoNetworkListenSocketBase::Find(hSocket);
    if (!pSocket || pSocket->m_pKelvoNetworkingSocketsInterface != this)
        return false;
    return pSocket->APIGetAddress(address);
}

bool CKelvoNetworkingSockets::SetConnectionUserData(HKelvoNetConnection hPeer, int64 nUserData)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hPeer, connLock, "SetConnectionUserData", true);
    if (!pConn)
        return false;
    pConn->SetUserData(nUserData);
    return true;
}

int64 CKelvoNetworkingSockets::GetConnectionUserData(HKelvoNetConnection hPeer)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hPeer, connLock, "GetConnectionUserData", true);
    if (!pConn)
        return -1;
    AssertMsg(pConn->m_connectionConfig.ConnectionUserData.IsSet(), "m_connectionConfig.ConnectionUserData.IsSet()");
    return pConn->m_connectionConfig.ConnectionUserData.Get();
}

void CKelvoNetworkingSockets::SetConnectionName(HKelvoNetConnection hPeer, const char *pszName)
{
    KelvoNetworkingGlobalLock lock("SetConnectionName");
    ConnectionScopeLock connLock;
    if (CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hPeer, connLock, nullptr, true))
        pConn->SetAppName(pszName);
}

bool CKelvoNetworkingSockets::GetConnectionName(HKelvoNetConnection hPeer, char *pszName, int nMaxLen)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hPeer, connLock, "GetConnectionName", true);
    if (!pConn)
        return false;
    if (pszName && nMaxLen > 0)
        std::snprintf(pszName, size_t(nMaxLen), "%s", pConn->GetAppName());
    return true;
}

EResult CKelvoNetworkingSockets::SendMessageToConnection(HKelvoNetConnection hConn, const void *pData, uint32 cbData,
                                                         int nSendFlags, int64 *pOutMessageNumber)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hConn, connLock, "SendMessageToConnection", true);
    if (!pConn)
        return k_EResultInvalidParam;
    return pConn->APISendMessage(pData, cbData, nSendFlags, pOutMessageNumber);
}

void CKelvoNetworkingSockets::SendMessages(int nMessages, KelvoNetworkingMessage_t **pMessages,
                                           int64 *pOutMessageNumberOrResult, bool bTakeOwnership)
{
    struct Pair
    {
        HKelvoNetConnection m_hConn;
        int m_idx;
    };
    std::vector<Pair> vecPairs;
    vecPairs.reserve(size_t(std::max(nMessages, 0)));
    for (int i = 0; i < nMessages; ++i) {
        KelvoNetworkingMessage_t *pMsg = pMessages[i];
        if (!pMsg) {
            if (pOutMessageNumberOrResult)
                pOutMessageNumberOrResult[i] = -k_EResultInvalidParam;
            continue;
        }
        if (pMsg->m_conn == k_HKelvoNetConnection_Invalid) {
            if (pOutMessageNumberOrResult)
                pOutMessageNumberOrResult[i] = -k_EResultInvalidParam;
            if (bTakeOwnership)
                pMsg->Release();
            continue;
        }
        vecPairs.push_back(Pair{pMsg->m_conn, i});
    }
    std::sort(vecPairs.begin(), vecPairs.end(), [](const Pair &a, const Pair &b) {
        return a.m_hConn != b.m_hConn ? a.m_hConn < b.m_hConn : a.m_idx < b.m_idx;
    });

    const int64 usecNow = GetLocalTimestampUsec();
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = nullptr;
    HKelvoNetConnection hPrev = k_HKelvoNetConnection_Invalid;
    bool bThinkASAP = false;
    bool bPrevFailed = false;
    for (const Pair &pair : vecPairs) {
        if (pair.m_hConn != hPrev) {
            if (pConn && bThinkASAP)
                pConn->SNP_ThinkSendOnCallerThread(usecNow);
            connLock.Unlock();
            pConn = GetConnectionByHandleForAPI(pair.m_hConn, connLock, "SendMessages", true);
            hPrev = pair.m_hConn;
            bThinkASAP = false;
            bPrevFailed = false;
        }
        auto *pMsg = static_cast<CKelvoNetworkingMessage *>(pMessages[pair.m_idx]);
        int64 r;
        if (bPrevFailed) {
            r = 0;
            if (bTakeOwnership)
                pMsg->Release();
        } else if (!pConn) {
            r = -k_EResultInvalidParam;
            bPrevFailed = true;
            if (bTakeOwnership)
                pMsg->Release();
        } else {
            r = pConn->APISendMessageObject(pMsg, usecNow, &bThinkASAP);
            if (r > 0) {
                if (!bTakeOwnership)
                    pMessages[pair.m_idx] = nullptr;
            } else {
                bPrevFailed = true;
                if (bTakeOwnership)
                    pMsg->Release();
            }
        }
        if (pOutMessageNumberOrResult)
            pOutMessageNumberOrResult[pair.m_idx] = r;
    }
    if (pConn && bThinkASAP)
        pConn->SNP_ThinkSendOnCallerThread(usecNow);
}

EResult CKelvoNetworkingSockets::FlushMessagesOnConnection(HKelvoNetConnection hConn)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hConn, connLock, "FlushMessagesOnConnection", true);
    if (!pConn)
        return k_EResultInvalidParam;
    return pConn->APIFlushMessages();
}

int CKelvoNetworkingSockets::ReceiveMessagesOnConnection(HKelvoNetConnection hConn,
                                                         KelvoNetworkingMessage_t **ppOutMessages, int nMaxMessages)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn =
        GetConnectionByHandleForAPI(hConn, connLock, "ReceiveMessagesOnConnection", true);
    if (!pConn)
        return -1;
    return pConn->APIReceiveMessages(ppOutMessages, nMaxMessages);
}

bool CKelvoNetworkingSockets::GetConnectionInfo(HKelvoNetConnection hConn, KelvoNetConnectionInfo_t *pInfo)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hConn, connLock, "GetConnectionInfo", true);
    if (!pConn)
        return false;
    if (pInfo)
        pConn->PopulateConnectionInfo(*pInfo);
    return true;
}

EResult CKelvoNetworkingSockets::GetConnectionRealTimeStatus(HKelvoNetConnection hConn,
                                                             KelvoNetConnectionRealTimeStatus_t *pStatus, int nLanes,
                                                             KelvoNetConnectionRealTimeLaneStatus_t *pLanes)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn =
        GetConnectionByHandleForAPI(hConn, connLock, "GetConnectionRealTimeStatus", true);
    if (!pConn)
        return k_EResultNoConnection;
    return pConn->APIGetRealTimeStatus(pStatus, nLanes, pLanes);
}

int CKelvoNetworkingSockets::GetDetailedConnectionStatus(HKelvoNetConnection hConn, char *pszBuf, int cbBuf)
{
    DetailedConnectionStatus status;
    {
        KelvoNetworkingGlobalLock lock("GetDetailedConnectionStatus");
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hConn, connLock, nullptr, true);
        if (!pConn)
            return -1;
        pConn->APIGetDetailedConnectionStatus(status, GetLocalTimestampUsec());
    }
    // Formatted after both locks are released.
    const int nResult = PrintDetailedConnectionStatus(status, pszBuf, cbBuf);
    return nResult <= 0 ? nResult : nResult + k_cbDetailedStatusSizeSlack;
}

EResult CKelvoNetworkingSockets::ConfigureConnectionLanes(HKelvoNetConnection hConn, int nNumLanes,
                                                          const int *pLanePriorities, const uint16 *pLaneWeights)
{
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hConn, connLock, "ConfigureConnectionLanes", true);
    if (!pConn)
        return k_EResultNoConnection;
    EKelvoNetworkingConnectionState w = pConn->GetWireState();
    if (w != k_EKelvoNetworkingConnectionState_Connecting && w != k_EKelvoNetworkingConnectionState_FindingRoute &&
        w != k_EKelvoNetworkingConnectionState_Connected)
        return k_EResultInvalidState;
    return pConn->SNP_ConfigureLanes(nNumLanes, pLanePriorities, pLaneWeights);
}

bool CKelvoNetworkingSockets::GetIdentity(KelvoNetworkingIdentity *pIdentity)
{
    KelvoNetworkingGlobalLock lock("GetIdentity");
    if (m_identity.IsInvalid())
        ResetIdentityState();
    if (pIdentity)
        *pIdentity = m_identity;
    return !m_identity.IsInvalid();
}

uint32 CKelvoNetworkingSockets::GetAppID() const
{
    return m_pKelvoNetworkingUtils->GetAppID();
}

int64 CKelvoNetworkingSockets::GetTimeSecs()
{
    return m_pKelvoNetworkingUtils->GetTimeSecs();
}

const char *CKelvoNetworkingSockets::GetBuildString()
{
    return m_pKelvoNetworkingUtils ? m_pKelvoNetworkingUtils->GetBuildString() : nullptr;
}

const char *CKelvoNetworkingSockets::GetPlatformString()
{
    return m_pKelvoNetworkingUtils ? m_pKelvoNetworkingUtils->GetPlatformString() : nullptr;
}

HKelvoNetPollGroup CKelvoNetworkingSockets::CreatePollGroup()
{
    KelvoNetworkingGlobalLock lock("CreatePollGroup");
    // The new group is locked before the table (the table lock is innermost).
    auto *pGroup = new CKelvoNetworkPollGroup(this);
    ConnectionScopeLock groupLock(pGroup->m_lock, "CreatePollGroup");
    std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
    size_t idx = 0;
    while (idx < g_vecPollGroupSlots.size() && g_vecPollGroupSlots[idx])
        ++idx;
    if (idx >= k_nMaxHandleSlots) {
        AssertMsg(false, "idx < 0x1000");
        groupLock.Unlock();
        delete pGroup;
        return k_HKelvoNetPollGroup_Invalid;
    }
    if (idx == g_vecPollGroupSlots.size())
        g_vecPollGroupSlots.push_back(nullptr);
    pGroup->m_hPollGroupSelf = 0x80000000u | NextHandleGeneration(s_nPollGroupGeneration) | uint32(idx);
    g_vecPollGroupSlots[idx] = pGroup;
    return pGroup->m_hPollGroupSelf;
}

bool CKelvoNetworkingSockets::DestroyPollGroup(HKelvoNetPollGroup hPollGroup)
{
    KelvoNetworkingGlobalLock lock("DestroyPollGroup");
    ConnectionScopeLock groupLock;
    CKelvoNetworkPollGroup *pGroup = GetPollGroupByHandle(hPollGroup, groupLock, nullptr);
    if (!pGroup)
        return false;
    {
        // Out of the table first: no lookup finds the group any more.
        std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
        g_vecPollGroupSlots[hPollGroup & 0xFFFF] = nullptr;
    }
    // Members keep their messages in their own queues. A connection's lock comes before its
    // group's, so the group is released first; under the global lock no member joins or
    // leaves meanwhile.
    std::vector<CKelvoNetworkConnectionBase *> vecMembers = pGroup->m_vecConnections;
    groupLock.Unlock();
    for (CKelvoNetworkConnectionBase *pConn : vecMembers) {
        ConnectionScopeLock connLock(pConn->GetLock());
        pConn->RemoveFromPollGroup();
    }
    AssertMsg(pGroup->m_vecConnections.empty(), "pPollGroup->m_vecConnections.IsEmpty()");
    delete pGroup;
    return true;
}

bool CKelvoNetworkingSockets::SetConnectionPollGroup(HKelvoNetConnection hConn, HKelvoNetPollGroup hPollGroup)
{
    KelvoNetworkingGlobalLock lock("SetConnectionPollGroup");
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandleForAPI(hConn, connLock, nullptr, true);
    if (!pConn)
        return false;
    if (hPollGroup == k_HKelvoNetPollGroup_Invalid) {
        pConn->RemoveFromPollGroup();
        return true;
    }
    // The lookup only proves the group exists; SetPollGroup takes the group locks in their
    // order. Under the global lock the group cannot go away meanwhile.
    CKelvoNetworkPollGroup *pGroup;
    {
        ConnectionScopeLock groupLock;
        pGroup = GetPollGroupByHandle(hPollGroup, groupLock, nullptr);
    }
    if (!pGroup)
        return false;
    pConn->SetPollGroup(pGroup);
    return true;
}

int CKelvoNetworkingSockets::ReceiveMessagesOnPollGroup(HKelvoNetPollGroup hPollGroup,
                                                        KelvoNetworkingMessage_t **ppOutMessages, int nMaxMessages)
{
    ConnectionScopeLock groupLock;
    CKelvoNetworkPollGroup *pGroup = GetPollGroupByHandle(hPollGroup, groupLock, "ReceiveMessagesOnPollGroup");
    if (!pGroup)
        return -1;
    std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
    return pGroup->m_queueRecvMessages.RemoveMessages(ppOutMessages, nMaxMessages);
}

bool CKelvoNetworkingSockets::BeginAsyncRequestFakeIP(int)
{
    AssertMsg(false, "FakeIP allocation requires Kelvo");
    return false;
}

void CKelvoNetworkingSockets::GetFakeIP(int, void *)
{
    AssertMsg(false, "FakeIP allocation requires Kelvo");
}

HKelvoListenSocket CKelvoNetworkingSockets::CreateListenSocketP2PFakeIP(int, int, const KelvoNetworkingConfigOption_t *)
{
    AssertMsg(false, "FakeIP allocation requires Kelvo");
    return k_HKelvoListenSocket_Invalid;
}

EResult CKelvoNetworkingSockets::GetRemoteFakeIPForConnection(HKelvoNetConnection hConn, KelvoNetworkingIPAddr *)
{
    ConnectionScopeLock connLock;
    if (!GetConnectionByHandleForAPI(hConn, connLock, "GetRemoteFakeIPForConnection", true))
        return k_EResultInvalidParam;
    return k_EResultIPNotFound;
}

void *CKelvoNetworkingSockets::CreateFakeUDPPort(int)
{
    AssertMsg(false, "FakeIP system requires Kelvo");
    return nullptr;
}

int CKelvoNetworkingSockets::GetDefaultICEEnable(const KelvoNetworkingIdentity &, int *pOutValue)
{
    Assert(false);
    if (pOutValue)
        *pOutValue = 0;
    return 0;
}

} // namespace KelvoNetworkingSocketsLib
