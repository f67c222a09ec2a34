// The connection base: state machine, creation and ids, destruction, think and time-outs; the
// handle tables' lookups with their lock order.
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_listensocket.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"

namespace KelvoNetworkingSocketsLib {

NamedLock<std::recursive_timed_mutex> g_handleTablesLock("table");
std::unordered_map<uint16, CKelvoNetworkConnectionBase *> g_mapConnections;
std::vector<CKelvoNetworkPollGroup *> g_vecPollGroupSlots;

// The low halves of the most recently destroyed connection ids, oldest first (table lock).
static std::deque<uint16> s_dequeRecentlyReleasedIDs;
// Connections waiting for deletion ("connection_delete_queue").
static NamedPlainLock s_lockConnectionDeleteQueue("connection_delete_queue");
static std::vector<CKelvoNetworkConnectionBase *> s_vecConnectionsToDelete;
static std::atomic<bool> s_bConnectionsToDelete{false};

static void CopyText(char *pszDest, size_t cbDest, const char *pszSrc)
{
    std::snprintf(pszDest, cbDest, "%s", pszSrc ? pszSrc : "");
}

// ---------------------------------------------------------------------------------------------
// Handle lookups
// ---------------------------------------------------------------------------------------------

uint32 NextHandleGeneration(uint32 &nCounter)
{
    uint32 n = nCounter + 0x10000;
    if (n & 0x10000000)
        n = 0x10000;
    nCounter = n;
    return n;
}

static bool BStateVisible(EKelvoNetworkingConnectionState e, bool bForAPI)
{
    if (e == k_EKelvoNetworkingConnectionState_Dead)
        return false;
    if (!bForAPI)
        return true;
    if (e > k_EKelvoNetworkingConnectionState_ProblemDetectedLocally || e < k_EKelvoNetworkingConnectionState_Dead)
        Assert(false);
    return e >= k_EKelvoNetworkingConnectionState_Connecting && e <= k_EKelvoNetworkingConnectionState_ProblemDetectedLocally;
}

CKelvoNetworkConnectionBase *GetConnectionByHandleForAPI(HKelvoNetConnection hConn, ConnectionScopeLock &scopeLock,
                                                         const char *pszTag, bool bForAPI)
{
    if (hConn == k_HKelvoNetConnection_Invalid)
        return nullptr;
    for (;;) {
        while (!g_handleTablesLock.try_lock_for_ms(1)) {
        }
        auto it = g_mapConnections.find(uint16(hConn));
        if (it == g_mapConnections.end()) {
            g_handleTablesLock.unlock();
            return nullptr;
        }
        CKelvoNetworkConnectionBase *pConn = it->second;
        if (!pConn) {
            AssertMsg(false, "g_mapConnections corruption!");
            g_handleTablesLock.unlock();
            return nullptr;
        }
        if (uint16(pConn->m_hConnectionSelf) != uint16(hConn)) {
            AssertMsg(false, "Connection map corruption!");
            g_handleTablesLock.unlock();
            return nullptr;
        }
        // The whole handle must match: a stale handle whose low half now belongs to another
        // connection must not address that connection.
        // The state is read only once the connection's lock is held (below).
        if (pConn->m_hConnectionSelf != hConn) {
            g_handleTablesLock.unlock();
            return nullptr;
        }
        if (scopeLock.BHoldsLock()) {
            AssertMsg(false, "Scopelock already holding %s, while trylock %s!  tag=%s",
                      scopeLock.GetHeldLock()->m_pszName, pConn->GetLock().m_pszName, pszTag ? pszTag : "???");
            scopeLock.Unlock();
        }
        if (!scopeLock.TryLock(pConn->GetLock(), 1, pszTag)) {
            g_handleTablesLock.unlock();
            std::this_thread::yield();
            continue;
        }
        if (!BStateVisible(pConn->GetState(), bForAPI)) {
            scopeLock.Unlock();
            g_handleTablesLock.unlock();
            return nullptr;
        }
        g_handleTablesLock.unlock();
        return pConn;
    }
}

CKelvoNetworkPollGroup *GetPollGroupByHandle(HKelvoNetPollGroup hPollGroup, ConnectionScopeLock &scopeLock,
                                             const char *pszTag)
{
    if (hPollGroup == k_HKelvoNetPollGroup_Invalid)
        return nullptr;
    if (int32(hPollGroup) >= 0)
        AssertMsg(false, "A listen socket handle was used where a poll group handle was expected");
    // Under the table lock the group's lock is only tried; the table is released between tries,
    // so a thread holding the group's lock can always take the table lock.
    const size_t idx = hPollGroup & 0xFFFF;
    for (;;) {
        std::unique_lock<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
        if (idx >= g_vecPollGroupSlots.size() || !g_vecPollGroupSlots[idx])
            return nullptr;
        CKelvoNetworkPollGroup *pGroup = g_vecPollGroupSlots[idx];
        if (pGroup->m_hPollGroupSelf != hPollGroup)
            return nullptr;
        if (scopeLock.BHoldsLock()) {
            AssertMsg(false, "Scopelock already holding %s, while trylock %s!  tag=%s",
                      scopeLock.GetHeldLock()->m_pszName, pGroup->m_lock.m_pszName, pszTag ? pszTag : "???");
            scopeLock.Unlock();
        }
        if (scopeLock.TryLock(pGroup->m_lock, 1, pszTag))
            return pGroup;
        lockTable.unlock();
        std::this_thread::yield();
    }
}

// ---------------------------------------------------------------------------------------------
// Transport defaults and shared rate limits
// ---------------------------------------------------------------------------------------------

bool CConnectionTransport::BCanSendEndToEndConnectRequest() const
{
    Assert(false);
    return false;
}

void CConnectionTransport::SendEndToEndConnectRequest(int64)
{
    Assert(false);
}

void CConnectionTransport::TransportDestroySelfNow()
{
    TransportFreeResources();
    delete this;
}

bool BSetConfigOptions(EKelvoNetworkingConfigScope eScope, intptr_t h, int nOptions,
                       const KelvoNetworkingConfigOption_t *pOptions, char *errMsg)
{
    if (nOptions && !pOptions) {
        CopyText(errMsg, 1024, "Options list is NULL, but nOptions != 0?");
        return false;
    }
    for (int i = 0; i < nOptions; ++i) {
        const KelvoNetworkingConfigOption_t &opt = pOptions[i];
        const void *pArg = opt.m_eDataType == k_EKelvoNetworkingConfigType_String
                               ? static_cast<const void *>(opt.m_val.m_string)
                               : static_cast<const void *>(&opt.m_val);
        if (!SetConfigValue(opt.m_eValue, eScope, h, opt.m_eDataType, pArg)) {
            std::snprintf(errMsg, 1024, "Error setting option %d", int(opt.m_eValue));
            return false;
        }
    }
    return true;
}

bool BAllowStrayPacketReply(int64 usecNow)
{
    static int64 s_usecLastReply = 0;
    static bool s_bReplied = false;
    if (s_bReplied && usecNow - s_usecLastReply <= k_usecStrayReplyInterval)
        return false;
    s_bReplied = true;
    s_usecLastReply = usecNow;
    return true;
}

namespace {
// The shared warning budget: lines left in the window and when the window began.
std::mutex s_mutexWarningBudget;
int s_nWarningBudget = 0;
int64 s_usecWarningBudgetRefilled = 0;
} // namespace

bool BRateLimitedWarningAllowed(int64 usecNow)
{
    if (!BSpewLevelEnabled(k_ESpewLevel_Warning))
        return false;
    std::lock_guard<std::mutex> lock(s_mutexWarningBudget);
    if (s_nWarningBudget > 0) {
        --s_nWarningBudget;
        return true;
    }
    if (usecNow - s_usecWarningBudgetRefilled > 2999999) {
        s_nWarningBudget = 2;
        s_usecWarningBudgetRefilled = usecNow;
        return true;
    }
    return false;
}

void ResetRateLimitedWarningsForTest()
{
    std::lock_guard<std::mutex> lock(s_mutexWarningBudget);
    s_nWarningBudget = 0;
    s_usecWarningBudgetRefilled = INT64_MIN / 2;
}

// ---------------------------------------------------------------------------------------------
// Construction, ids, destruction
// ---------------------------------------------------------------------------------------------

CKelvoNetworkConnectionBase::CKelvoNetworkConnectionBase(IConnectionSocketsInterface *pInterface,
                                                         ConnectionScopeLock &scopeLock)
    : ILockableThinker<ConnectionLock>(m_lockOwn), m_pKelvoNetworkingSocketsInterface(pInterface)
{
    std::memset(&m_identityLocal, 0, sizeof(m_identityLocal));
    std::memset(&m_identityRemote, 0, sizeof(m_identityRemote));
    InitConfigBlockInheritance(&m_connectionConfig, pInterface ? &pInterface->InheritedConnectionConfig() : nullptr);
    scopeLock.Lock(*m_pLock);
}

CKelvoNetworkConnectionBase::~CKelvoNetworkConnectionBase()
{
    Assert(m_eConnectionState == k_EKelvoNetworkingConnectionState_Dead);
    Assert(m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Dead);
    Assert(m_queueRecvMessages.empty());
    Assert(m_pParentListenSocket == nullptr);
    if (m_hConnectionSelf != k_HKelvoNetConnection_Invalid) {
        auto it = g_mapConnections.find(uint16(m_hConnectionSelf));
        if (it != g_mapConnections.end() && it->second == this) {
            g_mapConnections.erase(it);
        } else {
            AssertMsg(false, "Connection list bookeeping corruption");
            for (auto i = g_mapConnections.begin(); i != g_mapConnections.end();)
                i = (i->second == this) ? g_mapConnections.erase(i) : std::next(i);
        }
        m_hConnectionSelf = k_HKelvoNetConnection_Invalid;
    }
    if (m_unConnectionIDLocal != 0) {
        while (s_dequeRecentlyReleasedIDs.size() >= size_t(k_nRecentlyReleasedIDs))
            s_dequeRecentlyReleasedIDs.pop_front();
        s_dequeRecentlyReleasedIDs.push_back(uint16(m_unConnectionIDLocal));
        m_unConnectionIDLocal = 0;
    }
    SNP_ShutdownConnection();
    ClearNextThinkTime();
}

bool CKelvoNetworkConnectionBase::BInitConnectionCommon(int64 usecNow, int nOptions,
                                                        const KelvoNetworkingConfigOption_t *pOptions, char *errMsg)
{
    Assert(GetState() == k_EKelvoNetworkingConnectionState_None);
    RefreshPacketSizeLimits(true);
    Assert(m_hConnectionSelf == k_HKelvoNetConnection_Invalid);

    if (m_identityLocal.IsInvalid()) {
        if (!m_pKelvoNetworkingSocketsInterface->GetIdentity(&m_identityLocal)) {
            CopyText(errMsg, 1024, "We don't know our local identity.");
            return false;
        }
    }
    m_eCloseReason = 0;
    m_szCloseDebug[0] = '\0';
    m_usecWhenCreated = usecNow;
    m_statsEndToEnd.Init(usecNow);
    m_statsEndToEnd.SetActivityLevel(ELinkActivityLevel::Disconnected, usecNow);

    Assert(m_unConnectionIDLocal == 0);
    {
        std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
        if (g_mapConnections.size() > size_t(k_nMaxRegisteredConnections - 1)) {
            CopyText(errMsg, 1024, "Too many connections.");
            return false;
        }
        bool bFound = false;
        for (int nTry = 0; nTry < k_nMaxConnectionIDDraws && !bFound; ++nTry) {
            uint32 id = 0;
            CCrypto::FillRandomBytes(&id, sizeof(id));
            uint16 low = uint16(id);
            if (low == 0 || id <= 0xFFFF)
                continue;
            if (std::find(s_dequeRecentlyReleasedIDs.begin(), s_dequeRecentlyReleasedIDs.end(), low) !=
                s_dequeRecentlyReleasedIDs.end())
                continue;
            if (g_mapConnections.count(low))
                continue;
            m_unConnectionIDLocal = id;
            m_hConnectionSelf = id;
            g_mapConnections[low] = this;
            bFound = true;
        }
        if (!bFound) {
            CopyText(errMsg, 1024, "Unable to find unique connection ID");
            return false;
        }
    }

    if (!BSetConfigOptions(k_EKelvoNetworkingConfigScope_Connection, intptr_t(m_hConnectionSelf), nOptions, pOptions,
                           errMsg))
        return false;

    if (!m_connectionConfig.ConnectionUserData.IsSet()) {
        Assert(!m_connectionConfig.ConnectionUserData.IsLocked());
        m_connectionConfig.ConnectionUserData.Set(m_connectionConfig.ConnectionUserData.Get());
    }
    SetDescription();
    ClearCrypto();

    Assert(GetState() == k_EKelvoNetworkingConnectionState_None);
    BEnsureLocalCrypto(usecNow);
    if (GetState() != k_EKelvoNetworkingConnectionState_None) {
        Assert(GetState() == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
        std::snprintf(errMsg, 1024, "Crypto init error.  %s", m_szCloseDebug);
        return false;
    }
    SNP_ConfigureLanes(1, nullptr, nullptr);
    return true;
}

void CKelvoNetworkConnectionBase::FreeResources()
{
    SetState(k_EKelvoNetworkingConnectionState_Dead, GetLocalTimestampUsec());
    {
        std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
        m_queueRecvMessages.PurgeMessages();
    }
    RemoveFromPollGroup();
    if (m_pParentListenSocket)
        m_pParentListenSocket->AboutToDestroyChildConnection(this);
    ClearCrypto();
    DestroyTransport();
}

void CKelvoNetworkConnectionBase::DestroyTransport()
{
    if (m_pTransport) {
        m_pTransport->TransportDestroySelfNow();
        m_pTransport = nullptr;
    }
}

void CKelvoNetworkConnectionBase::QueueDestroy()
{
    FreeResources();
    ClearNextThinkTime();
    std::lock_guard<NamedPlainLock> lock(s_lockConnectionDeleteQueue);
    s_vecConnectionsToDelete.push_back(this);
    s_bConnectionsToDelete.store(true, std::memory_order_release);
}

void CKelvoNetworkConnectionBase::ProcessDeferredDeletes()
{
    if (!s_bConnectionsToDelete.load(std::memory_order_acquire))
        return;
    std::vector<CKelvoNetworkConnectionBase *> vec;
    {
        std::lock_guard<NamedPlainLock> lock(s_lockConnectionDeleteQueue);
        vec.swap(s_vecConnectionsToDelete);
        s_bConnectionsToDelete.store(false, std::memory_order_release);
    }
    std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
    for (CKelvoNetworkConnectionBase *p : vec)
        delete p;
}

// ---------------------------------------------------------------------------------------------
// State machine
// ---------------------------------------------------------------------------------------------

template <typename T> static void LockConfigValue(ConfigValue<T> &v)
{
    if (!v.IsSet())
        v.Set(T(v.Get()));
    v.Lock();
}

// The state the peer sees after a move from eOldState to eNewState, eWireState being what it saw
// before: the local states FinWait and Linger keep showing the state they were entered from.
static EKelvoNetworkingConnectionState WireStateForTransition(EKelvoNetworkingConnectionState eOldState,
                                                              EKelvoNetworkingConnectionState eNewState,
                                                              EKelvoNetworkingConnectionState eWireState)
{
    switch (eNewState) {
    case k_EKelvoNetworkingConnectionState_None:
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        eWireState = eNewState;
        break;
    case k_EKelvoNetworkingConnectionState_FinWait:
        switch (eOldState) {
        case k_EKelvoNetworkingConnectionState_Connecting:
        case k_EKelvoNetworkingConnectionState_FindingRoute:
        case k_EKelvoNetworkingConnectionState_Connected:
        case k_EKelvoNetworkingConnectionState_Linger:
            eWireState = k_EKelvoNetworkingConnectionState_FinWait;
            break;
        case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
            AssertMsg(eWireState == eOldState, "m_eConnectionWireState == eOldState");
            eWireState = eOldState;
            break;
        default:
            Assert(false);
            break;
        }
        break;
    case k_EKelvoNetworkingConnectionState_Linger:
        AssertMsg(eOldState == k_EKelvoNetworkingConnectionState_Connected,
                  "eOldState == k_EKelvoNetworkingConnectionState_Connected");
        eWireState = k_EKelvoNetworkingConnectionState_Connected;
        break;
    case k_EKelvoNetworkingConnectionState_Dead:
        eWireState = k_EKelvoNetworkingConnectionState_Dead;
        break;
    default:
        Assert(false);
        eWireState = eNewState;
        break;
    }
    return eWireState;
}

void CKelvoNetworkConnectionBase::SetState(EKelvoNetworkingConnectionState eNewState, int64 usecNow)
{
    if (eNewState == m_eConnectionState)
        return;
    const EKelvoNetworkingConnectionState eOldState = m_eConnectionState;
    m_eConnectionState = eNewState;
    m_usecWhenEnteredState = usecNow;

    m_eConnectionWireState = WireStateForTransition(eOldState, eNewState, m_eConnectionWireState);

    // An incoming connection keeps its values open while it waits in Connecting, so the
    // application can configure it before accepting; everything else locks them on the wire.
    const bool bWireLive = m_eConnectionWireState == k_EKelvoNetworkingConnectionState_FindingRoute ||
                           m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Connected ||
                           (m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Connecting &&
                            !m_bConnectionInitiatedRemotely);
    if (bWireLive) {
        LockConfigValue(m_connectionConfig.IP_AllowWithoutAuth);
        LockConfigValue(m_connectionConfig.IPLocalHost_AllowWithoutAuth);
        LockConfigValue(m_connectionConfig.Unencrypted);
        LockConfigValue(m_connectionConfig.SymmetricConnect);
        LockConfigValue(m_connectionConfig.QRNClient_DevTicket);
        LockConfigValue(m_connectionConfig.P2P_Transport_ICE_Enable);
        LockConfigValue(m_connectionConfig.P2P_Transport_ICE_Implementation);
    }

    if (m_nSupressStateChangeCallbacks < 0)
        AssertMsg(false, "m_nSupressStateChangeCallbacks >= 0");
    if (m_nSupressStateChangeCallbacks == 0 &&
        !(eOldState == k_EKelvoNetworkingConnectionState_None &&
          eNewState == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally))
        PostStateChangedCallbackIfChanged(std::max(int(eOldState), 0), std::max(int(eNewState), 0));

    if (eNewState <= 0) {
        std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
        m_queueRecvMessages.PurgeMessages();
    }

    switch (eNewState) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        AssertMsg(m_statsEndToEnd.IsDisconnected(), "m_statsEndToEnd.IsDisconnected()");
        break;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        AssertMsg(m_bCryptKeysValid, "m_bCryptKeysValid");
        if (m_statsEndToEnd.m_eActivityLevel != ELinkActivityLevel::Active)
            m_statsEndToEnd.SetActivityLevel(ELinkActivityLevel::Active, m_usecWhenEnteredState);
        break;
    case k_EKelvoNetworkingConnectionState_Connected:
    case k_EKelvoNetworkingConnectionState_Linger:
        AssertMsg(m_bCryptKeysValid, "m_bCryptKeysValid");
        AssertMsg(m_statsEndToEnd.m_usecWhenStartedConnectedState != 0,
                  "m_statsEndToEnd.m_usecWhenStartedConnectedState != 0");
        if (m_statsEndToEnd.m_eActivityLevel != ELinkActivityLevel::Active)
            m_statsEndToEnd.SetActivityLevel(ELinkActivityLevel::Active, m_usecWhenEnteredState);
        break;
    default:
        if (m_statsEndToEnd.m_usecWhenStartedConnectedState != 0 && m_statsEndToEnd.m_usecWhenEndedConnectedState == 0)
            m_statsEndToEnd.m_usecWhenEndedConnectedState = usecNow;
        if (!m_statsEndToEnd.IsDisconnected())
            m_statsEndToEnd.SetActivityLevel(ELinkActivityLevel::Disconnected, usecNow);
        SNP_ShutdownConnection();
        break;
    }

    if (eNewState != k_EKelvoNetworkingConnectionState_None && eNewState != k_EKelvoNetworkingConnectionState_Dead)
        ConnectionStateChanged(eOldState);
}

void CKelvoNetworkConnectionBase::ConnectionStateChanged(int eOldState)
{
    if (m_pTransport)
        m_pTransport->TransportConnectionStateChanged(eOldState);
}

void CKelvoNetworkConnectionBase::PostStateChangedCallbackIfChanged(int eOldAPIState, int eNewAPIState)
{
    if (eOldAPIState == eNewAPIState || !m_pKelvoNetworkingSocketsInterface)
        return;
    void *fn = m_connectionConfig.Callback_ConnectionStatusChanged.Get();
    if (!fn)
        return;
    KelvoNetConnectionStatusChangedCallback_t c;
    std::memset(&c, 0, sizeof(c));
    c.m_hConn = m_hConnectionSelf;
    PopulateConnectionInfo(c.m_info);
    c.m_eOldState = eOldAPIState;
    m_pKelvoNetworkingSocketsInterface->QueueCallback(KelvoNetConnectionStatusChangedCallback_t::k_iCallback, &c,
                                                      int(sizeof(c)), fn);
}

void CKelvoNetworkConnectionBase::PopulateConnectionInfo(KelvoNetConnectionInfo_t &info) const
{
    std::memset(&info, 0, sizeof(info));
    info.m_eState = std::max(int(m_eConnectionState), 0);
    info.m_identityRemote = m_identityRemote;
    AssertMsg(m_connectionConfig.ConnectionUserData.IsSet(), "m_connectionConfig.ConnectionUserData.IsSet()");
    info.m_nUserData = m_connectionConfig.ConnectionUserData.Get();
    info.m_eEndReason = m_eCloseReason;
    CopyText(info.m_szEndDebug, sizeof(info.m_szEndDebug), m_szCloseDebug);
    CopyText(info.m_szConnectionDescription, sizeof(info.m_szConnectionDescription), m_szDescription);
    if (m_pParentListenSocket)
        info.m_hListenSocket = m_pParentListenSocket->m_hListenSocketSelf;
    if (!m_bRemoteCertVerified || m_identityRemote.IsInvalid() ||
        m_identityRemote.m_eType == k_EKelvoNetworkingIdentityType_IPAddress)
        info.m_nFlags |= k_nKelvoNetworkConnectionInfoFlags_Unauthenticated;
    if (m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_INVALID ||
        m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_NULL)
        info.m_nFlags |= k_nKelvoNetworkConnectionInfoFlags_Unencrypted;
    if (m_pTransport)
        m_pTransport->FillConnectionInfo(info);
}

bool CKelvoNetworkConnectionBase::BConnectionState_Connecting(int64 usecNow, char *errMsg)
{
    if (GetState() != k_EKelvoNetworkingConnectionState_None) {
        std::snprintf(errMsg, 1024, "Unexpected state %d", int(GetState()));
        AssertMsg(false, "[%s] %s", m_szDescription, errMsg);
        return false;
    }
    if (m_connectionConfig.SymmetricConnect.Get()) {
        if (!BSupportsSymmetricMode()) {
            CopyText(errMsg, 1024, "SymmetricConnect not supported");
            return false;
        }
        if (m_identityRemote.IsInvalid()) {
            CopyText(errMsg, 1024, "Remote identity must be known to use symmetric mode");
            AssertMsg(false, "%s", errMsg);
            return false;
        }
    }
    SetState(k_EKelvoNetworkingConnectionState_Connecting, usecNow);
    SetNextThinkTimeASAP();
    return true;
}

void CKelvoNetworkConnectionBase::ConnectionState_FindingRoute(int64 usecNow)
{
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        if (!m_bConnectionInitiatedRemotely)
            SpewMsg("[%s] finding route\n", m_szDescription);
        SetState(k_EKelvoNetworkingConnectionState_FindingRoute, usecNow);
        break;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        break;
    default:
        Assert(false);
        break;
    }
    SetNextThinkTimeASAP();
}

void CKelvoNetworkConnectionBase::ConnectionState_Connected(int64 usecNow)
{
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        AssertMsg(m_statsEndToEnd.m_usecTimeLastRecv > 0, "m_statsEndToEnd.m_usecTimeLastRecv > 0");
        AssertMsg(m_statsEndToEnd.m_usecWhenStartedConnectedState == 0,
                  "m_statsEndToEnd.m_usecWhenStartedConnectedState == 0");
        m_statsEndToEnd.m_usecWhenStartedConnectedState = usecNow;
        if (!(m_bConnectionInitiatedRemotely && GetState() == k_EKelvoNetworkingConnectionState_Connecting))
            SpewMsg("[%s] connected\n", m_szDescription);
        SetState(k_EKelvoNetworkingConnectionState_Connected, usecNow);
        SNP_InitializeConnection(usecNow);
        break;
    case k_EKelvoNetworkingConnectionState_Connected:
        break;
    default:
        Assert(false);
        break;
    }
    SetNextThinkTimeASAP();
}

void CKelvoNetworkConnectionBase::ConnectionState_ClosedByPeer(int nReason, const char *pszText)
{
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
        if (pszText && *pszText)
            CopyText(m_szCloseDebug, sizeof(m_szCloseDebug), pszText);
        else if (m_szCloseDebug[0] == '\0')
            CopyText(m_szCloseDebug, sizeof(m_szCloseDebug), "The remote host closed the connection.");
        m_eCloseReason = nReason;
        SpewMsg("[%s] closed by peer (%d): %s\n", m_szDescription, m_eCloseReason, m_szCloseDebug);
        SetState(k_EKelvoNetworkingConnectionState_ClosedByPeer, GetLocalTimestampUsec());
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
        break;
    case k_EKelvoNetworkingConnectionState_Linger:
        ConnectionState_FinWait();
        break;
    default:
        Assert(false);
        break;
    }
}

void CKelvoNetworkConnectionBase::ConnectionState_ProblemDetectedLocally(int nReason, const char *pszFmt, ...)
{
    AssertMsg(nReason > k_EKelvoNetConnectionEnd_AppException_Max, "eReason > k_EKelvoNetConnectionEnd_AppException_Max");
    AssertMsg(pszFmt && *pszFmt, "pszFmt && *pszFmt");
    if (m_eCloseReason == 0 || GetState() == k_EKelvoNetworkingConnectionState_Linger) {
        m_eCloseReason = nReason;
        va_list ap;
        va_start(ap, pszFmt);
        std::vsnprintf(m_szCloseDebug, sizeof(m_szCloseDebug), pszFmt ? pszFmt : "", ap);
        va_end(ap);
    }
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
        SpewMsg("[%s] problem detected locally (%d): %s\n", m_szDescription, m_eCloseReason, m_szCloseDebug);
        SetState(k_EKelvoNetworkingConnectionState_ProblemDetectedLocally, GetLocalTimestampUsec());
        SetNextThinkTimeASAP();
        break;
    case k_EKelvoNetworkingConnectionState_Linger:
        ConnectionState_FinWait();
        break;
    case k_EKelvoNetworkingConnectionState_FinWait:
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        SetNextThinkTimeASAP();
        break;
    default:
        AssertMsg(false, "[%s] problem (%d) %s, but connection already dead (%d %d %s)", m_szDescription, nReason,
                  pszFmt ? pszFmt : "", int(GetState()), m_eCloseReason, m_szCloseDebug);
        break;
    }
}

void CKelvoNetworkConnectionBase::ConnectionState_FinWait()
{
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_FinWait:
    case k_EKelvoNetworkingConnectionState_Dead:
        break;
    case k_EKelvoNetworkingConnectionState_None:
        Assert(false);
        break;
    default:
        SetState(k_EKelvoNetworkingConnectionState_FinWait, GetLocalTimestampUsec());
        SetNextThinkTimeASAP();
        break;
    }
}

EResult CKelvoNetworkConnectionBase::AcceptConnection(int64)
{
    Assert(false);
    return k_EResultFail;
}

EResult CKelvoNetworkConnectionBase::APIAcceptConnection()
{
    const int64 usecNow = GetLocalTimestampUsec();
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting: {
        if (!m_bConnectionInitiatedRemotely) {
            SpewError("[%s] Should not be trying to acccept this connection, it was not initiated remotely.",
                      m_szDescription);
            return k_EResultInvalidParam;
        }
        // A connection type whose keys are already in place (the test type) has nothing left
        // to negotiate.
        if (!m_bCryptKeysValid) {
            AssertMsg(m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_INVALID,
                      "m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_INVALID");
            char errMsg[1024] = {};
            const int nReason = NegotiateCipherAndKeys(true, errMsg);
            if (nReason != 0) {
                ConnectionState_ProblemDetectedLocally(nReason, "%s", errMsg);
                return k_EResultHandshakeFailed;
            }
        }
        EResult r = AcceptConnection(usecNow);
        if (r == k_EResultOK) {
            if (GetState() != k_EKelvoNetworkingConnectionState_FindingRoute &&
                GetState() != k_EKelvoNetworkingConnectionState_Connected)
                AssertMsg(false, "[%s] AcceptConnection put the connection into state %d", m_szDescription,
                          int(GetState()));
        } else {
            ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError,
                                                   "Failed to accept connection.");
        }
        return r;
    }
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        SpewWarning("[%s] Cannot accept connection; already closed by remote host.", m_szDescription);
        return k_EResultInvalidState;
    default:
        if (m_connectionConfig.SymmetricConnect.Get() &&
            (m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Connecting ||
             m_eConnectionWireState == k_EKelvoNetworkingConnectionState_FindingRoute ||
             m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Connected)) {
            SpewMsg("[%s] Symmetric connection has already been accepted (perhaps implicitly, by attempting matching "
                    "outbound connection)",
                    m_szDescription);
            return k_EResultDuplicateRequest;
        }
        SpewError("[%s] Cannot accept connection, current state is %d.", m_szDescription, int(GetState()));
        return k_EResultInvalidState;
    }
}

void CKelvoNetworkConnectionBase::APICloseConnection(int nReason, const char *pszDebug, bool bEnableLinger)
{
    const bool bWireLive = m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Connecting ||
                           m_eConnectionWireState == k_EKelvoNetworkingConnectionState_FindingRoute ||
                           m_eConnectionWireState == k_EKelvoNetworkingConnectionState_Connected;
    if (m_eCloseReason == 0 || bWireLive) {
        bool bInvalid = false;
        if (nReason == 0)
            nReason = k_EKelvoNetConnectionEnd_App_Generic;
        else if (nReason < k_EKelvoNetConnectionEnd_App_Min || nReason > k_EKelvoNetConnectionEnd_AppException_Max) {
            nReason = k_EKelvoNetConnectionEnd_App_Max;
            bInvalid = true;
        }
        m_eCloseReason = nReason;
        if (m_szCloseDebug[0] == '\0') {
            if (bInvalid)
                CopyText(m_szCloseDebug, sizeof(m_szCloseDebug), "Invalid numeric reason code");
            else if (pszDebug && *pszDebug)
                CopyText(m_szCloseDebug, sizeof(m_szCloseDebug), pszDebug);
            else if (nReason >= k_EKelvoNetConnectionEnd_AppException_Min)
                CopyText(m_szCloseDebug, sizeof(m_szCloseDebug), "Application closed connection in an unusual way");
            else
                CopyText(m_szCloseDebug, sizeof(m_szCloseDebug), "Application closed connection");
        }
    }
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connected:
        if (bEnableLinger) {
            if (!BReliableDataAllAcked()) {
                SpewMsg("[%s] closed by app, entering linger state (%d) %s\n", m_szDescription, m_eCloseReason,
                        m_szCloseDebug);
                SetState(k_EKelvoNetworkingConnectionState_Linger, GetLocalTimestampUsec());
                SetNextThinkTimeASAP();
                return;
            }
            SpewMsg("[%s] closed by app, linger requested but not needed (%d) %s\n", m_szDescription, m_eCloseReason,
                    m_szCloseDebug);
        } else {
            SpewMsg("[%s] closed by app (%d) %s\n", m_szDescription, m_eCloseReason, m_szCloseDebug);
        }
        break;
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        SpewMsg("[%s] closed by app before we got connected (%d) %s\n", m_szDescription, m_eCloseReason,
                m_szCloseDebug);
        break;
    case k_EKelvoNetworkingConnectionState_Linger:
        if (BReliableDataAllAcked())
            SpewMsg("[%s] Leaving linger state. (%d) %s\n", m_szDescription, m_eCloseReason, m_szCloseDebug);
        else
            SpewWarning("[%s] Destroying connection before all data is flushed! (%d) %s\n", m_szDescription,
                        m_eCloseReason, m_szCloseDebug);
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        SpewVerbose("[%s] cleaned up\n", m_szDescription);
        break;
    default:
        Assert(false);
        return;
    }
    ConnectionState_FinWait();
}

void CKelvoNetworkConnectionBase::SetDescription()
{
    char szType[80] = {};
    GetConnectionTypeDescription(szType);
    if (m_szName[0])
        std::snprintf(m_szDescription, sizeof(m_szDescription), "#%u %s '%s'", m_unConnectionIDLocal, szType, m_szName);
    else
        std::snprintf(m_szDescription, sizeof(m_szDescription), "#%u %s", m_unConnectionIDLocal, szType);
}

void CKelvoNetworkConnectionBase::SetAppName(const char *pszName)
{
    CopyText(m_szName, sizeof(m_szName), pszName);
    SetDescription();
}

// The message protocol's share of the status (it lives here, beside the status record, which
// the protocol's own sources do not include).
void CKelvoNetworkConnectionBase::SNP_PopulateDetailedStatus(DetailedConnectionStatus &status)
{
    const SSNPSenderState &s = m_senderState;
    status.m_linkStatsEndToEnd.m_latest.m_nSendRate = SNP_ApplySendRateLimits();
    status.m_linkStatsEndToEnd.m_latest.m_nPendingBytes = s.PendingBytesTotal();
    status.m_nReliableMessagesSent = s.m_nReliableMessagesSent;
    status.m_nUnreliableMessagesSent = s.m_nUnreliableMessagesSent;
    status.m_nReliableMessagesRecv = m_receiverState.m_nMessagesRecvReliable;
    status.m_nUnreliableMessagesRecv = m_receiverState.m_nMessagesRecvUnreliable;
}

void CKelvoNetworkConnectionBase::APIGetDetailedConnectionStatus(DetailedConnectionStatus &status, int64 usecNow)
{
    ClearDetailedConnectionStatus(status);
    PopulateConnectionInfo(status.m_connectionInfo);
    m_statsEndToEnd.GetLinkStats(status.m_linkStatsEndToEnd, usecNow);
    SNP_PopulateDetailedStatus(status);
    if (m_pTransport)
        m_pTransport->FillDetailedStatus(status, usecNow);
}

void CKelvoNetworkConnectionBase::GuessTimeoutReason(int &nReason, char *pszText, int64 usecNow)
{
    if (m_pTransport)
        m_pTransport->TransportGuessTimeoutReason(nReason, pszText, usecNow);
}

} // namespace KelvoNetworkingSocketsLib
