// The P2P connection: outgoing and incoming initialisation, the remote-info map, the relay
// transport, accepting, reactions to state changes, clean-up and the log description.
#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// The remote-info map: (remote identity as text, remote connection id) -> connection.
using RemoteInfoKey = std::pair<std::string, uint32>;
std::map<RemoteInfoKey, CKelvoNetworkConnectionP2P *> &RemoteInfoMap()
{
    static std::map<RemoteInfoKey, CKelvoNetworkConnectionP2P *> s_map;
    return s_map;
}
int s_nRemoteInfoEntries = 0;

RemoteInfoKey KeyOf(const KelvoNetworkingIdentity &identity, uint32 unConnectionID)
{
    char sz[KelvoNetworkingIdentity::k_cchMaxString];
    identity.ToString(sz, sizeof(sz));
    return RemoteInfoKey(sz, unConnectionID);
}

bool BIsLoopbackIPIdentity(const KelvoNetworkingIdentity &identity)
{
    const KelvoNetworkingIPAddr *pAddr = identity.GetIPAddr();
    return pAddr && pAddr->IsLocalHost();
}

} // namespace

std::string VirtualPortToString(int n)
{
    char sz[32];
    if (n == -1)
        return "vport ?";
    if (n == k_nVirtualPort_Messages)
        return "msg vport";
    if (IsVirtualPortEphemeralFakePort(n))
        std::snprintf(sz, sizeof(sz), "eph fakeport #%d", n - k_nVirtualPort_EphemeralFakeFirst);
    else if (IsVirtualPortFakePort(n))
        std::snprintf(sz, sizeof(sz), "fakeport #%d", n - k_nVirtualPort_FakeFirst);
    else
        std::snprintf(sz, sizeof(sz), "vport %d", n);
    return sz;
}

CKelvoNetworkConnectionP2P *FindP2PConnectionByRemoteInfo(const KelvoNetworkingIdentity &identityRemote,
                                                          uint32 unConnectionIDRemote)
{
    auto it = RemoteInfoMap().find(KeyOf(identityRemote, unConnectionIDRemote));
    return it == RemoteInfoMap().end() ? nullptr : it->second;
}

CKelvoNetworkConnectionP2P::CKelvoNetworkConnectionP2P(IConnectionSocketsInterface *pInterface,
                                                       ConnectionScopeLock &scopeLock)
    : CKelvoNetworkConnectionBase(pInterface, scopeLock)
{
}

CKelvoNetworkConnectionP2P::~CKelvoNetworkConnectionP2P()
{
    AssertMsg(m_idxMapP2PConnectionsByRemoteInfo < 0, "m_idxMapP2PConnectionsByRemoteInfo < 0");
    m_vecUnackedOutboundMessages.clear();
    m_vecPendingICEMessages.clear();
}

// ---------------------------------------------------------------------------------------------
// Initialisation
// ---------------------------------------------------------------------------------------------

bool CKelvoNetworkConnectionP2P::BInitConnect(IKelvoNetworkingConnectionSignaling *pSignaling,
                                              const KelvoNetworkingIdentity *pIdentityRemote, int nRemoteVirtualPort,
                                              int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                                              CKelvoNetworkConnectionP2P **ppMatching, char *errMsg)
{
    Assert(!m_pTransport && !m_pSignaling);
    *ppMatching = nullptr;
    m_pSignaling = pSignaling;
    if (pIdentityRemote)
        m_identityRemote = *pIdentityRemote;
    m_nRemoteVirtualPort = nRemoteVirtualPort;
    const int64 usecNow = GetLocalTimestampUsec();
    if (!BInitP2PConnectionCommon(usecNow, nOptions, pOptions, errMsg))
        return false;

    const int nLocalPort = m_connectionConfig.LocalVirtualPort.Get();
    const bool bSymmetric = m_connectionConfig.SymmetricConnect.Get() != 0;
    if (!m_identityRemote.IsInvalid() && nLocalPort >= 0) {
        CKelvoNetworkConnectionP2P *pMatch = FindMatchingP2PConnection(
            m_pKelvoNetworkingSocketsInterface, nLocalPort, m_identityRemote, m_nRemoteVirtualPort, !bSymmetric, this);
        if (pMatch) {
            *ppMatching = pMatch;
            std::snprintf(errMsg, 1024, "Existing symmetric connection [%s]", pMatch->GetDescription());
            return false;
        }
    } else if (bSymmetric) {
        std::snprintf(errMsg, 1024, "To use symmetric connect, remote identity must be specified");
        return false;
    }
    if (!CreateRelayTransport(errMsg))
        return false;
    InitICETransport(usecNow);

    Assert(GetState() == k_EKelvoNetworkingConnectionState_None);
    if (!m_vecAvailableTransports.empty() || m_pTransport)
        return BConnectionState_Connecting(usecNow, errMsg);
    std::snprintf(errMsg, 1024, "%s", m_szICECloseMsg[0] ? m_szICECloseMsg : "No available P2P transports");
    return false;
}

bool CKelvoNetworkConnectionP2P::BInitP2PConnect(const CMsgKelvoNetworkingP2PRendezvous_ConnectRequest &msgConnectRequest,
                                                 char *errMsg, int64 usecNow)
{
    m_bConnectionInitiatedRemotely = true;
    if (!BInitP2PConnectionCommon(usecNow, 0, nullptr, errMsg))
        return false;
    if (!CreateRelayTransport(errMsg))
        return false;
    const int r = RecvCryptoHandshake(msgConnectRequest.cert(), msgConnectRequest.crypt(), true, errMsg);
    if (r != 0)
        return false;
    if (!BEnsureInP2PConnectionMapByRemoteInfo(errMsg))
        return false;
    return BConnectionState_Connecting(usecNow, errMsg);
}

bool CKelvoNetworkConnectionP2P::BInitP2PConnectionCommon(int64 usecNow, int nOptions,
                                                          const KelvoNetworkingConfigOption_t *pOptions, char *errMsg)
{
    if (!BInitConnectionCommon(usecNow, nOptions, pOptions, errMsg))
        return false;
    m_usecConnectionStart = usecNow;

    // The local virtual port, locked for the life of the connection.
    ConfigValue<int32> &local = m_connectionConfig.LocalVirtualPort;
    if (!(local.IsSet() && local.Get() >= 0)) {
        if (local.Get() >= 0) {
            local.Set(local.Get());
        } else if (m_nRemoteVirtualPort >= 0) {
            AssertMsg(m_nRemoteVirtualPort <= k_nMaxVirtualPort || m_nRemoteVirtualPort == k_nVirtualPort_Messages,
                      "m_nRemoteVirtualPort <= 0xffff || m_nRemoteVirtualPort == k_nVirtualPort_Messages");
            local.Set(m_nRemoteVirtualPort);
        } else {
            local.Set(local.Get());
        }
    }
    local.Lock();

    const int nLocalPort = local.Get();
    ConfigValue<int32> &sym = m_connectionConfig.SymmetricConnect;
    if (nLocalPort >= 0) {
        if (!sym.Get() && !IsVirtualPortFakePort(nLocalPort)) {
            CKelvoNetworkListenSocketP2P *pListen =
                CKelvoNetworkListenSocketP2P::Find(m_pKelvoNetworkingSocketsInterface, nLocalPort);
            if (pListen && pListen->m_connectionConfig.SymmetricConnect.Get()) {
                SpewWarning("[%s] Setting SymmetricConnect=1 because it is enabled on listen socket on %s.  To avoid "
                            "this warning, specify the option on connection creation\n",
                            GetDescription(), VirtualPortToString(nLocalPort).c_str());
                sym.Set(1);
            }
        }
        if (sym.Get()) {
            if (!sym.IsLocked())
                sym.Set(1);
            sym.Lock();
        }
    }

    if (m_identityLocal.IsInvalid()) {
        std::snprintf(errMsg, 1024, "Unable to determine local identity.  Not logged in?");
        return false;
    }
    if (m_identityLocal == m_identityRemote) {
        char sz[KelvoNetworkingIdentity::k_cchMaxString];
        m_identityRemote.ToString(sz, sizeof(sz));
        SpewWarning("Connecting P2P socket to self (%s).  Traffic will be relayed over the network", sz);
    }
    SetDescription();
    if (m_unConnectionIDRemote != 0)
        return BEnsureInP2PConnectionMapByRemoteInfo(errMsg);
    return true;
}

bool CKelvoNetworkConnectionP2P::BEnsureInP2PConnectionMapByRemoteInfo(char *errMsg)
{
    Assert(!m_identityRemote.IsInvalid());
    Assert(m_unConnectionIDRemote != 0);
    const RemoteInfoKey key = KeyOf(m_identityRemote, m_unConnectionIDRemote);
    auto &map = RemoteInfoMap();
    auto it = map.find(key);
    if (m_idxMapP2PConnectionsByRemoteInfo >= 0) {
        AssertMsg(it != map.end() && it->second == this, "P2P remote-info map entry mismatch");
        return true;
    }
    if (it != map.end()) {
        std::snprintf(errMsg, 1024, "Duplicate P2P connection %s %u!", key.first.c_str(), m_unConnectionIDRemote);
        AssertMsg(false, "%s", errMsg);
        return false;
    }
    map[key] = this;
    m_idxMapP2PConnectionsByRemoteInfo = ++s_nRemoteInfoEntries;
    return true;
}

void CKelvoNetworkConnectionP2P::RemoveP2PConnectionMapByRemoteInfo()
{
    if (m_idxMapP2PConnectionsByRemoteInfo < 0)
        return;
    auto &map = RemoteInfoMap();
    auto it = map.find(KeyOf(m_identityRemote, m_unConnectionIDRemote));
    if (it != map.end() && it->second == this) {
        map.erase(it);
    } else {
        AssertMsg(false, "g_mapIncomingP2PConnections bookkeeping mismatch");
        for (auto i = map.begin(); i != map.end();)
            i = i->second == this ? map.erase(i) : std::next(i);
    }
    m_idxMapP2PConnectionsByRemoteInfo = -1;
}

bool CKelvoNetworkConnectionP2P::CreateRelayTransport(char *errMsg)
{
    if (!m_pKelvoNetworkingSocketsInterface->BInitRelayNetworkAccess(errMsg))
        return false;
    Assert(!m_pTransportP2PQRN);
    m_pTransportP2PQRN = new CConnectionTransportP2PQRN(*this);
    m_vecAvailableTransports.push_back(m_pTransportP2PQRN);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Accepting
// ---------------------------------------------------------------------------------------------

EResult CKelvoNetworkConnectionP2P::AcceptConnection(int64 usecNow)
{
    Assert(m_bConnectionInitiatedRemotely && GetState() == k_EKelvoNetworkingConnectionState_Connecting);
    if (m_connectionConfig.SymmetricConnect.Get() &&
        FindMatchingP2PConnection(m_pKelvoNetworkingSocketsInterface, m_connectionConfig.LocalVirtualPort.Get(),
                                  m_identityRemote, m_nRemoteVirtualPort, false, this)) {
        ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError, "%s",
                                               "Cannot accept connection, duplicate symmetric connection already exists");
        return k_EResultFail;
    }
    return BeginAccept(usecNow);
}

EResult CKelvoNetworkConnectionP2P::BeginAccept(int64 usecNow)
{
    SpewVerbose("[%s] Accepting connection, transitioning to 'finding route' state\n", GetDescription());
    InitICETransport(usecNow);
    if (!m_vecAvailableTransports.empty()) {
        QueueSendConnectOK();
        ConnectionState_FindingRoute(usecNow);
        return k_EResultOK;
    }
    const int nCode = int(m_msgICESessionSummary.failure_reason_code());
    AssertMsg(nCode != 0, "ICE failure code");
    ConnectionState_ProblemDetectedLocally(nCode > k_EKelvoNetConnectionEnd_AppException_Max
                                               ? nCode
                                               : int(k_EKelvoNetConnectionEnd_Misc_InternalError),
                                           "%s", m_szICECloseMsg[0] ? m_szICECloseMsg : "No P2P transport");
    return k_EResultFail;
}

// ---------------------------------------------------------------------------------------------
// State changes, clean-up, description
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionP2P::ConnectionStateChanged(int eOldState)
{
    const int64 usecNow = GetLocalTimestampUsec();
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        Assert(m_usecWhenStartedFindingRoute == 0);
        m_usecWhenStartedFindingRoute = usecNow;
        [[fallthrough]];
    case k_EKelvoNetworkingConnectionState_Connecting:
        m_bTransportSticky = false;
        [[fallthrough]];
    case k_EKelvoNetworkingConnectionState_Connected:
        m_usecNextEvaluateTransport = 1;
        SetNextThinkTimeASAP();
        for (CConnectionTransportP2PBase *p : m_vecAvailableTransports)
            p->m_thinkP2PTransport.EnsureMinThinkTime(1);
        break;
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        if (eOldState == k_EKelvoNetworkingConnectionState_Connecting ||
            eOldState == k_EKelvoNetworkingConnectionState_FindingRoute)
            SendConnectionClosedSignal(usecNow);
        [[fallthrough]];
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_FinWait:
        m_bNeedToSendConnectOK = false;
        m_bWaitForInitialRoutingReady = false;
        GuessICEFailureReasonIfNone(usecNow);
        break;
    case k_EKelvoNetworkingConnectionState_Linger:
        break;
    default:
        Assert(false);
        break;
    }
    if (m_pTransport)
        m_pTransport->TransportConnectionStateChanged(eOldState);
    for (CConnectionTransportP2PBase *p : m_vecAvailableTransports)
        if (p->m_pSelfAsConnectionTransport != m_pTransport)
            p->m_pSelfAsConnectionTransport->TransportConnectionStateChanged(eOldState);
}

void CKelvoNetworkConnectionP2P::FreeResources()
{
    RemoveP2PConnectionMapByRemoteInfo();
    if (m_pSignaling) {
        m_pSignaling->Release();
        m_pSignaling = nullptr;
    }
    CKelvoNetworkConnectionBase::FreeResources();
}

void CKelvoNetworkConnectionP2P::DestroyTransport()
{
    m_pTransport = nullptr;
    m_pCurrentTransportP2P = nullptr;
    DestroyICENow();
    for (size_t i = m_vecAvailableTransports.size(); i-- > 0;) {
        m_vecAvailableTransports[i]->m_pSelfAsConnectionTransport->TransportDestroySelfNow();
        AssertMsg(m_vecAvailableTransports.size() == i, "len( m_vecAvailableTransports ) == i");
    }
    Assert(!m_pTransportP2PQRN);
}

void CKelvoNetworkConnectionP2P::PopulateRendezvousMsg(CMsgKelvoNetworkingP2PRendezvous &msg, int64 usecNow)
{
    if (m_pTransportP2PQRN)
        m_pTransportP2PQRN->PopulateRendezvousMsg(msg, usecNow);
    if (m_pTransportICE)
        msg.set_ice_enabled(true);
}

void CKelvoNetworkConnectionP2P::DescribeCurrentTransport(char *psz, size_t cb) const
{
    if (m_pCurrentTransportP2P)
        std::snprintf(psz, cb, "P2P %s", m_pCurrentTransportP2P->m_pszP2PTransportDebugName);
    else
        std::snprintf(psz, cb, "P2P");
}

void CKelvoNetworkConnectionP2P::GetConnectionTypeDescription(char (&szDescription)[80]) const
{
    std::string s;
    char szTransport[64];
    DescribeCurrentTransport(szTransport, sizeof(szTransport));
    s = szTransport;
    if (!m_identityRemote.IsInvalid() && !BIsLoopbackIPIdentity(m_identityRemote)) {
        char sz[KelvoNetworkingIdentity::k_cchMaxString];
        m_identityRemote.ToString(sz, sizeof(sz));
        s += " ";
        s += sz;
    }
    int nLocal = m_connectionConfig.LocalVirtualPort.Get();
    if (IsVirtualPortEphemeralFakePort(nLocal))
        nLocal = -1;
    AssertMsg(!IsVirtualPortEphemeralFakePort(m_nRemoteVirtualPort), "!IsVirtualPortEphemeralFakePort( remote )");
    if (nLocal >= 0 && nLocal == m_nRemoteVirtualPort) {
        s += " " + VirtualPortToString(nLocal);
    } else {
        if (nLocal >= 0)
            s += " loc " + VirtualPortToString(nLocal);
        if (m_nRemoteVirtualPort >= 0) {
            const bool bPlain = !m_bConnectionInitiatedRemotely && !m_connectionConfig.SymmetricConnect.Get() && nLocal < 0;
            s += (bPlain ? " " : " rem ") + VirtualPortToString(m_nRemoteVirtualPort);
        }
    }
    std::snprintf(szDescription, sizeof(szDescription), "%s", s.c_str());
}

// ---------------------------------------------------------------------------------------------
// The outgoing entries' body
// ---------------------------------------------------------------------------------------------

CKelvoNetworkConnectionP2P *InternalConnectP2P(IConnectionSocketsInterface *pInterface,
                                               IKelvoNetworkingConnectionSignaling *pSignaling,
                                               const KelvoNetworkingIdentity *pIdentityRemote, int nRemoteVirtualPort,
                                               int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                                               ConnectionScopeLock &scopeLock)
{
    auto *pConn = new CKelvoNetworkConnectionP2P(pInterface, scopeLock);
    CKelvoNetworkConnectionP2P *pMatch = nullptr;
    char errMsg[1024] = {};
    if (pConn->BInitConnect(pSignaling, pIdentityRemote, nRemoteVirtualPort, nOptions, pOptions, &pMatch, errMsg))
        return pConn;
    pConn->QueueDestroy();
    scopeLock.Unlock();

    if (pMatch) {
        scopeLock.Lock(pMatch->GetLock(), "InternalConnectP2P");
        if (pMatch->m_bConnectionInitiatedRemotely && pMatch->GetState() == k_EKelvoNetworkingConnectionState_Connecting) {
            SpewVerbose("[%s] Accepting inbound connection implicitly, based on matching outbound connect request\n",
                        pMatch->GetDescription());
            for (int i = 0; i < nOptions; ++i) {
                const KelvoNetworkingConfigOption_t &opt = pOptions[i];
                if (opt.m_eValue == k_EKelvoNetworkingConfig_SymmetricConnect ||
                    opt.m_eValue == k_EKelvoNetworkingConfig_LocalVirtualPort)
                    continue;
                if (!SetConfigValue(opt.m_eValue, k_EKelvoNetworkingConfigScope_Connection,
                                    intptr_t(pMatch->m_hConnectionSelf), opt.m_eDataType, &opt.m_val))
                    SpewBug("[%s] Failed to set option %d while implicitly accepting.  Ignoring failure!",
                            pMatch->GetDescription(), int(opt.m_eValue));
            }
            const EResult r = pMatch->APIAcceptConnection();
            if (r == k_EResultOK)
                return pMatch;
            std::snprintf(errMsg, sizeof(errMsg), "Failed to implicitly accept [%s], return code %d",
                          pMatch->GetDescription(), int(r));
        } else {
            std::snprintf(errMsg, sizeof(errMsg),
                          "Found existing connection [%s].  Only one symmetric connection can be active at a time.",
                          pMatch->GetDescription());
        }
        scopeLock.Unlock();
    }
    if (pIdentityRemote && !pIdentityRemote->IsInvalid()) {
        char sz[KelvoNetworkingIdentity::k_cchMaxString];
        pIdentityRemote->ToString(sz, sizeof(sz));
        SpewError("Cannot create P2P connection to %s.  %s", sz, errMsg);
    } else {
        SpewError("Cannot create P2P connection.  %s", errMsg);
    }
    return nullptr;
}

} // namespace KelvoNetworkingSocketsLib
