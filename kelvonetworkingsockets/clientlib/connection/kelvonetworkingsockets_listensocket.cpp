// Listen sockets: handles, options, the child map and the close of every child.
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_listensocket.h"

#include <cstdio>
#include <cstring>


namespace KelvoNetworkingSocketsLib {

namespace {

// Listen sockets by slot; a null slot is free (the global lock guards insertion, the table
// lock removal).
std::vector<CKelvoNetworkListenSocketBase *> s_vecListenSocketSlots;
uint32 s_nListenSocketGeneration = 0;

void CopyListenErr(char *errMsg, const char *psz)
{
    std::snprintf(errMsg, 1024, "%s", psz);
}

} // namespace

CKelvoNetworkListenSocketBase::CKelvoNetworkListenSocketBase(IConnectionSocketsInterface *pInterface)
    : m_pKelvoNetworkingSocketsInterface(pInterface)
{
    InitConfigBlockInheritance(&m_connectionConfig, &pInterface->InheritedConnectionConfig());
}

CKelvoNetworkListenSocketBase::~CKelvoNetworkListenSocketBase()
{
    AssertMsg(m_mapChildren.empty(), "Destroy() not used properly");
    if (m_hListenSocketSelf != k_HKelvoListenSocket_Invalid) {
        std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
        const size_t idx = m_hListenSocketSelf & 0xFFFF;
        if (idx < s_vecListenSocketSlots.size() && s_vecListenSocketSlots[idx] == this)
            s_vecListenSocketSlots[idx] = nullptr;
        else
            AssertMsg(false, "Listen socket handle bookkeeping bug!");
        m_hListenSocketSelf = k_HKelvoListenSocket_Invalid;
    }
    CancelQueuedTasks();
}

CKelvoNetworkListenSocketBase *CKelvoNetworkListenSocketBase::Find(HKelvoListenSocket h)
{
    std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
    const size_t idx = h & 0xFFFF;
    if (h == k_HKelvoListenSocket_Invalid || idx >= s_vecListenSocketSlots.size())
        return nullptr;
    CKelvoNetworkListenSocketBase *p = s_vecListenSocketSlots[idx];
    return p && p->m_hListenSocketSelf == h ? p : nullptr;
}

void CKelvoNetworkListenSocketBase::DestroyAllOwnedBy(const IConnectionSocketsInterface *pInterface)
{
    for (size_t idx = 0; idx < s_vecListenSocketSlots.size(); ++idx) {
        CKelvoNetworkListenSocketBase *p = s_vecListenSocketSlots[idx];
        if (p && p->m_pKelvoNetworkingSocketsInterface == pInterface)
            p->APIDestroy();
    }
}

bool CKelvoNetworkListenSocketBase::BInitListenSocketCommon(int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                                                            char *errMsg)
{
    AssertMsg(m_hListenSocketSelf == k_HKelvoListenSocket_Invalid, "m_hListenSocketSelf == k_HKelvoListenSocket_Invalid");
    {
        std::lock_guard<std::recursive_timed_mutex> lockTable(g_handleTablesLock.m_mutex);
        size_t idx = 0;
        while (idx < s_vecListenSocketSlots.size() && s_vecListenSocketSlots[idx])
            ++idx;
        if (idx >= k_nMaxListenSocketSlots) {
            AssertMsg(false, "idx < 0x1000");
            CopyListenErr(errMsg, "Too many listen sockets");
            return false;
        }
        if (idx == s_vecListenSocketSlots.size())
            s_vecListenSocketSlots.push_back(nullptr);
        s_vecListenSocketSlots[idx] = this;
        m_hListenSocketSelf = NextHandleGeneration(s_nListenSocketGeneration) | uint32(idx);
    }
    if (!BSetConfigOptions(k_EKelvoNetworkingConfigScope_ListenSocket, intptr_t(m_hListenSocketSelf), nOptions, pOptions,
                           errMsg))
        return false;
    ConfigValue<int32> &sym = m_connectionConfig.SymmetricConnect;
    if (!sym.IsSet())
        sym.Set(sym.Get());
    sym.Lock();
    if (sym.Get() && !BSupportsSymmetricMode()) {
        CopyListenErr(errMsg, "Symmetric mode not supported");
        return false;
    }
    return true;
}

bool CKelvoNetworkListenSocketBase::ChildKey::operator==(const ChildKey &x) const
{
    return m_identity.m_eType == x.m_identity.m_eType && m_identity.m_cbSize == x.m_identity.m_cbSize &&
           std::memcmp(m_identity.m_reserved, x.m_identity.m_reserved, size_t(std::max(m_identity.m_cbSize, 0))) == 0 &&
           m_unConnectionID == x.m_unConnectionID;
}

size_t CKelvoNetworkListenSocketBase::ChildKeyHash::operator()(const ChildKey &k) const
{
    // Type, size and the first size bytes of the data: 8 + size bytes.
    const size_t cb = 8 + size_t(std::min(std::max(k.m_identity.m_cbSize, 0), int(sizeof(k.m_identity.m_reserved))));
    return MurmurHash3_x86_32(&k.m_identity, cb) ^ k.m_unConnectionID;
}

CKelvoNetworkListenSocketBase::ChildKey CKelvoNetworkListenSocketBase::KeyOf(const CKelvoNetworkConnectionBase &conn)
{
    ChildKey k;
    std::memset(&k, 0, sizeof(k));
    k.m_identity = conn.m_identityRemote;
    k.m_unConnectionID = conn.m_unConnectionIDRemote;
    return k;
}

CKelvoNetworkConnectionBase *CKelvoNetworkListenSocketBase::FindChild(const KelvoNetworkingIdentity &identity,
                                                                     uint32 unConnectionID) const
{
    ChildKey key;
    std::memset(&key, 0, sizeof(key));
    key.m_identity = identity;
    key.m_unConnectionID = unConnectionID;
    auto it = m_mapChildren.find(key);
    return it == m_mapChildren.end() ? nullptr : m_vecChildSlots[size_t(it->second)];
}

int CKelvoNetworkListenSocketBase::CountChildrenConnecting() const
{
    int n = 0;
    for (const CKelvoNetworkConnectionBase *p : m_vecChildSlots)
        n += p && p->GetState() == k_EKelvoNetworkingConnectionState_Connecting;
    return n;
}

bool CKelvoNetworkListenSocketBase::BAddChildConnection(CKelvoNetworkConnectionBase *pConn, char *errMsg)
{
    if (pConn->m_pParentListenSocket || pConn->m_hSelfInParentListenSocketMap != -1 ||
        pConn->m_hConnectionSelf != k_HKelvoNetConnection_Invalid) {
        AssertMsg(false, "pConn->m_pParentListenSocket == nullptr");
        CopyListenErr(errMsg, "Cannot add child connection - connection already has a parent or is in connection map?");
        return false;
    }
    if (pConn->m_identityRemote.IsInvalid() || pConn->m_unConnectionIDRemote == 0) {
        AssertMsg(false, "!pConn->m_identityRemote.IsInvalid()");
        CopyListenErr(errMsg, "Cannot add child connection - connection not initialized with remote identity/ConnID");
        return false;
    }
    const ChildKey key = KeyOf(*pConn);
    if (m_mapChildren.count(key)) {
        char szIdentity[128];
        pConn->m_identityRemote.ToString(szIdentity, sizeof(szIdentity));
        std::snprintf(errMsg, 1024, "Duplicate child connection!  %s %u", szIdentity, pConn->m_unConnectionIDRemote);
        AssertMsg(false, "%s", errMsg);
        return false;
    }
    int idx = 0;
    while (idx < int(m_vecChildSlots.size()) && m_vecChildSlots[size_t(idx)])
        ++idx;
    if (idx == int(m_vecChildSlots.size()))
        m_vecChildSlots.push_back(nullptr);
    m_vecChildSlots[size_t(idx)] = pConn;
    m_mapChildren[key] = idx;
    pConn->m_pParentListenSocket = this;
    pConn->m_hSelfInParentListenSocketMap = idx;
    pConn->m_bConnectionInitiatedRemotely = true;
    InitConfigBlockInheritance(&pConn->m_connectionConfig, &m_connectionConfig);
    return true;
}

void CKelvoNetworkListenSocketBase::AboutToDestroyChildConnection(CKelvoNetworkConnectionBase *pConn)
{
    AssertMsg(pConn->m_pParentListenSocket == this, "pConn->m_pParentListenSocket == this");
    const int idx = pConn->m_hSelfInParentListenSocketMap;
    pConn->m_pParentListenSocket = nullptr;
    pConn->m_hSelfInParentListenSocketMap = -1;
    if (idx >= 0 && idx < int(m_vecChildSlots.size()) && m_vecChildSlots[size_t(idx)] == pConn) {
        m_vecChildSlots[size_t(idx)] = nullptr;
        for (auto it = m_mapChildren.begin(); it != m_mapChildren.end(); ++it)
            if (it->second == idx) {
                m_mapChildren.erase(it);
                break;
            }
        return;
    }
    AssertMsg(false, "Listen socket child list corruption!");
    for (auto it = m_mapChildren.begin(); it != m_mapChildren.end();)
        it = m_vecChildSlots[size_t(it->second)] == pConn ? m_mapChildren.erase(it) : std::next(it);
    for (auto &p : m_vecChildSlots)
        if (p == pConn)
            p = nullptr;
}

void CKelvoNetworkListenSocketBase::APIDestroy()
{
    for (size_t h = 0; h < m_vecChildSlots.size(); ++h) {
        CKelvoNetworkConnectionBase *pChild = m_vecChildSlots[h];
        if (!pChild)
            continue;
        ConnectionScopeLock lock(pChild->GetLock());
        AssertMsg(pChild->m_pParentListenSocket == this, "pChild->m_pParentListenSocket == this");
        AssertMsg(pChild->m_hSelfInParentListenSocketMap == int(h), "pChild->m_hSelfInParentListenSocketMap == h");
        const size_t n = m_mapChildren.size();
        pChild->QueueDestroy();
        AssertMsg(m_mapChildren.size() == n - 1, "m_mapChildren.Count() == n-1");
    }
    delete this;
}

} // namespace KelvoNetworkingSocketsLib
