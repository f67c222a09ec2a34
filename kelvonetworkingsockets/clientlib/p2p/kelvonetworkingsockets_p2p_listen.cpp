// P2P listen sockets, incoming connect requests (a new connection the application is asked
// about through the signal's receive context) and symmetric connect (both ends connecting at
// once: exactly one of the two connections survives).
//
// Every unknown connect request builds a connection and runs the crypto handshake before the
// application decides: the carrier of the signals authenticates them (the stream session's
// signals are HMAC-checked), so a request reaching this point comes from a known peer.
#include <algorithm>
#include <cstring>
#include <map>

#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// Each sockets object's P2P listen sockets by virtual port (global lock).
std::map<std::pair<const IConnectionSocketsInterface *, int>, CKelvoNetworkListenSocketP2P *> &ListenMap()
{
    static std::map<std::pair<const IConnectionSocketsInterface *, int>, CKelvoNetworkListenSocketP2P *> s_map;
    return s_map;
}

std::string IdentityText(const KelvoNetworkingIdentity &identity)
{
    char sz[KelvoNetworkingIdentity::k_cchMaxString];
    identity.ToString(sz, sizeof(sz));
    return sz;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Listen sockets
// ---------------------------------------------------------------------------------------------

CKelvoNetworkListenSocketP2P *CKelvoNetworkListenSocketP2P::Find(const IConnectionSocketsInterface *pInterface,
                                                                 int nLocalVirtualPort)
{
    auto it = ListenMap().find({pInterface, nLocalVirtualPort});
    return it == ListenMap().end() ? nullptr : it->second;
}

bool CKelvoNetworkListenSocketP2P::BInit(int nLocalVirtualPort, int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                                         char *errMsg)
{
    Assert(nLocalVirtualPort >= 0);
    if (Find(m_pKelvoNetworkingSocketsInterface, nLocalVirtualPort)) {
        std::snprintf(errMsg, 1024, "Already have a listen socket on P2P %s",
                      VirtualPortToString(nLocalVirtualPort).c_str());
        return false;
    }
    ListenMap()[{m_pKelvoNetworkingSocketsInterface, nLocalVirtualPort}] = this;
    m_connectionConfig.LocalVirtualPort.Set(nLocalVirtualPort);
    m_connectionConfig.LocalVirtualPort.Lock();
    return BInitListenSocketCommon(nOptions, pOptions, errMsg);
}

CKelvoNetworkListenSocketP2P::~CKelvoNetworkListenSocketP2P()
{
    if (!m_connectionConfig.LocalVirtualPort.IsSet())
        return;
    AssertMsg(m_connectionConfig.LocalVirtualPort.IsLocked(), "LocalVirtualPort.IsLocked()");
    auto it = ListenMap().find({m_pKelvoNetworkingSocketsInterface, m_connectionConfig.LocalVirtualPort.Get()});
    if (it == ListenMap().end() || it->second != this) {
        AssertMsg(false, "Bookkeeping bug!");
        return;
    }
    ListenMap().erase(it);
}

// ---------------------------------------------------------------------------------------------
// Matching
// ---------------------------------------------------------------------------------------------

CKelvoNetworkConnectionP2P *FindMatchingP2PConnection(IConnectionSocketsInterface *pInterface, int nLocalVirtualPort,
                                                      const KelvoNetworkingIdentity &identityRemote,
                                                      int nRemoteVirtualPort, bool bOnlySymmetric,
                                                      CKelvoNetworkConnectionBase *pIgnore)
{
    for (auto &entry : g_mapConnections) {
        CKelvoNetworkConnectionBase *pConn = entry.second;
        if (pConn->m_pKelvoNetworkingSocketsInterface != pInterface || !(pConn->m_identityRemote == identityRemote))
            continue;
        switch (pConn->GetState()) {
        case k_EKelvoNetworkingConnectionState_Connecting:
        case k_EKelvoNetworkingConnectionState_FindingRoute:
        case k_EKelvoNetworkingConnectionState_Connected:
        case k_EKelvoNetworkingConnectionState_Linger:
            break;
        case k_EKelvoNetworkingConnectionState_None:
            AssertMsg(pConn == pIgnore, "pConn == pIgnore");
            continue;
        default:
            continue;
        }
        if (bOnlySymmetric && !pConn->m_connectionConfig.SymmetricConnect.Get())
            continue;
        if (pConn == pIgnore)
            continue;
        CKelvoNetworkConnectionP2P *pP2P = pConn->GetP2PConnection();
        if (!pP2P)
            continue;
        if (pP2P->m_nRemoteVirtualPort == nRemoteVirtualPort &&
            pP2P->m_connectionConfig.LocalVirtualPort.Get() == nLocalVirtualPort)
            return pP2P;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Symmetric role resolution
// ---------------------------------------------------------------------------------------------

bool BSymmetricRoleIsServer(uint32 unLocalID, uint32 unRemoteID, const std::string &strCertOurs,
                            const std::string &strCertTheirs)
{
    if ((unLocalID & 1) != (unRemoteID & 1))
        return unLocalID < unRemoteID;
    if (unLocalID != unRemoteID)
        return unLocalID > unRemoteID;
    AssertMsg(false, "Symmetric connections with connection IDs!  Odds are 1:2e32!");
    const size_t n = std::min(strCertOurs.size(), strCertTheirs.size());
    AssertMsg(n >= 32, "n >= 32");
    const int result = std::memcmp(strCertOurs.data(), strCertTheirs.data(), n);
    AssertMsg(result != 0, "result != 0");
    return result > 0;
}

// Whether our connection becomes the server end against the request.
static bool BWeAreSymmetricServer(CKelvoNetworkConnectionP2P *pConn, const CMsgKelvoNetworkingP2PRendezvous &msg)
{
    return BSymmetricRoleIsServer(pConn->m_unConnectionIDLocal, msg.from_connection_id(),
                                  pConn->m_msgSignedCertLocal.cert(), msg.connect_request().cert().cert());
}

static void CheckSymmetricRole(CKelvoNetworkConnectionP2P *pConn, const CMsgKelvoNetworkingP2PRendezvous &msg,
                               int64 usecNow)
{
    const uint32 R = msg.from_connection_id();
    if (pConn->GetState() != k_EKelvoNetworkingConnectionState_Connecting) {
        if (pConn->LogLevelRendezvous() > 3)
            SpewWarning("[%s] Symmetric role resolution for connect request remote cxn ID #%u says we should act as "
                        "server.  But we cannot change our role, since we are already in state %d!  Dropping incoming "
                        "request\n",
                        pConn->GetDescription(), R, int(pConn->GetState()));
        return;
    }
    if (pConn->m_bConnectionInitiatedRemotely) {
        AssertMsg(false,
                  "[%s] Symmetric role resolution for connect request remote cxn ID #%u says we should act as server.  "
                  "But we are already the server!  Why haven't we transitioned out of connecting state.  Dropping "
                  "incoming request\n",
                  pConn->GetDescription(), R);
        return;
    }
    SpewVerbose("[%s] Symmetric role resolution for connect request remote cxn ID #%u says we should act as server.  "
                "Changing role\n",
                pConn->GetDescription(), R);
    const bool bHadICE = pConn->m_pTransportICE != nullptr;
    if (bHadICE) {
        SpewVerbose("[%s] Destroying ICE while changing role to server.\n", pConn->GetDescription());
        pConn->DestroyICENow();
    }
    Assert(pConn->m_unConnectionIDRemote == 0 && pConn->m_idxMapP2PConnectionsByRemoteInfo < 0 &&
           !pConn->m_bCryptKeysValid);
    pConn->RemoveP2PConnectionMapByRemoteInfo();
    pConn->m_bConnectionInitiatedRemotely = true;
    pConn->m_unConnectionIDRemote = R;
    pConn->ClearCryptoForRoleChange();
    const auto &req = msg.connect_request();
    if (!pConn->BRecvCryptoHandshake(req.cert(), req.crypt(), true)) {
        Assert(pConn->GetState() == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
        return;
    }
    char errMsg[1024] = {};
    if (!pConn->BEnsureInP2PConnectionMapByRemoteInfo(errMsg)) {
        pConn->ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError, "%s", errMsg);
        return;
    }
    if (bHadICE)
        pConn->InitICETransport(usecNow);
    const EResult r = pConn->APIAcceptConnection();
    AssertMsg(r == k_EResultOK ? pConn->GetState() == k_EKelvoNetworkingConnectionState_FindingRoute
                               : pConn->GetState() == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally,
              "symmetric accept result %d state %d", int(r), int(pConn->GetState()));
}

static void ResolveSymmetricRole(CKelvoNetworkConnectionP2P *pConn, const CMsgKelvoNetworkingP2PRendezvous &msg,
                                 bool bListenSymmetric, int64 usecNow)
{
    ConnectionScopeLock lockMatch(pConn->GetLock(), "ResolveSymmetricRole");
    AssertMsg(!pConn->m_pParentListenSocket, "!m_pParentListenSocket");
    if (!bListenSymmetric)
        SpewWarning("[%s] Outbound symmetric connection (local vport %d, remote vport %d) and matched to incoming "
                    "connect request remote cxn ID #%u.  You should configure the listen socket in symmetric mode\n",
                    pConn->GetDescription(), pConn->m_connectionConfig.LocalVirtualPort.Get(),
                    pConn->m_nRemoteVirtualPort, msg.from_connection_id());
    if (!BWeAreSymmetricServer(pConn, msg)) {
        SpewVerbose("[%s] Symmetric role resolution for connect request remote cxn ID #%u says we should act as "
                    "client.  Dropping incoming request, we will wait for them to accept ours\n",
                    pConn->GetDescription(), msg.from_connection_id());
        return;
    }
    CheckSymmetricRole(pConn, msg, usecNow);
}

// ---------------------------------------------------------------------------------------------
// Incoming connect requests
// ---------------------------------------------------------------------------------------------

// The new connection after OnConnectRequest, by its state. True: the signal is processed.
static bool AfterConnectRequest(CKelvoNetworkConnectionP2P *pConn, IKelvoNetworkingSignalingRecvContext *pContext,
                                const KelvoNetworkingIdentity &identityPeer, const CMsgKelvoNetworkingP2PRendezvous &msg,
                                int nLocalPort, int64 usecNow)
{
    switch (pConn->GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
        if (!pConn->m_pSignaling) {
            SpewVerbose("App ignored P2P connect request from %s on %s\n", IdentityText(identityPeer).c_str(),
                        VirtualPortToString(nLocalPort).c_str());
            pConn->m_nSupressStateChangeCallbacks = 0;
            pConn->QueueDestroy();
            return true;
        }
        SpewVerbose("[%s] Received incoming P2P connect request; awaiting app to accept connection\n",
                    pConn->GetDescription());
        pConn->m_nSupressStateChangeCallbacks = 0;
        pConn->PostStateChangedCallbackForIncoming();
        return pConn->ProcessSignal(msg, usecNow);
    case k_EKelvoNetworkingConnectionState_Connected:
        AssertMsg(false, "How did we already get connected?  We should be finding route?");
        [[fallthrough]];
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        pConn->m_nSupressStateChangeCallbacks = 0;
        return pConn->ProcessSignal(msg, usecNow);
    case k_EKelvoNetworkingConnectionState_FinWait:
        break;
    default:
        AssertMsg(false, "Unexpected state %d after OnConnectRequest", int(pConn->GetState()));
        break;
    }
    SpewVerbose("[%s] P2P connect request actively rejected by app, sending rejection (%s)\n", pConn->GetDescription(),
                pConn->m_szCloseDebug);
    SendP2PRejection(pContext, pConn->m_identityLocal, pConn->m_unConnectionIDLocal, identityPeer, msg,
                     pConn->m_eCloseReason, "%s", pConn->m_szCloseDebug);
    pConn->m_nSupressStateChangeCallbacks = 0;
    pConn->QueueDestroy();
    return true;
}

bool ReceivedP2PConnectRequest(IConnectionSocketsInterface *pInterface, const CMsgKelvoNetworkingP2PRendezvous &msg,
                               const KelvoNetworkingIdentity &identityPeer, IKelvoNetworkingSignalingRecvContext *pContext,
                               ConnectionScopeLock &scopeLock, int64 usecNow)
{
    const std::string strPeer = IdentityText(identityPeer);
    KelvoNetworkingIdentity identityLocal;
    if (!pInterface->GetIdentity(&identityLocal) || identityLocal.IsInvalid()) {
        SpewWarning("Ignoring P2P connect request signal from '%s', no local identity?\n", strPeer.c_str());
        return false;
    }
    const auto &req = msg.connect_request();
    if (!req.has_cert() || !req.has_crypt()) {
        SpewWarning("Ignoring P2P CMsgKelvoDatagramConnectRequest from %s; missing required fields", strPeer.c_str());
        return false;
    }
    const int nLocalPort = req.has_to_virtual_port() ? int(req.to_virtual_port()) : -1;
    const int nRemotePort = req.has_from_virtual_port() ? int(req.from_virtual_port()) : nLocalPort;
    CKelvoNetworkListenSocketP2P *pListen = nullptr;
    bool bListenSymmetric = false;
    if (nLocalPort >= 0) {
        if (nLocalPort == k_nVirtualPort_Messages) {
            SpewWarning("Ignoring P2P CMsgKelvoDatagramConnectRequest from %s; IKelvoNetworkingNetworkingMessages not "
                        "supported",
                        strPeer.c_str());
            return false;
        }
        pListen = CKelvoNetworkListenSocketP2P::Find(pInterface, nLocalPort);
        bListenSymmetric = pListen && pListen->m_connectionConfig.SymmetricConnect.Get();
        if (IsVirtualPortFakePort(nLocalPort) || IsVirtualPortEphemeralFakePort(nLocalPort)) {
            AssertMsg(false, "Connect request to fake port %d", nLocalPort);
            return false;
        }
        if (CKelvoNetworkConnectionP2P *pMatch =
                FindMatchingP2PConnection(pInterface, nLocalPort, identityPeer, nRemotePort, !bListenSymmetric, nullptr)) {
            ResolveSymmetricRole(pMatch, msg, bListenSymmetric, usecNow);
            return true;
        }
    }

    auto *pConn = new CKelvoNetworkConnectionP2P(pInterface, scopeLock);
    pConn->m_identityRemote = identityPeer;
    pConn->m_unConnectionIDRemote = msg.from_connection_id();
    pConn->m_nRemoteVirtualPort = nRemotePort;
    pConn->m_connectionConfig.LocalVirtualPort.Set(nLocalPort);
    if (bListenSymmetric) {
        pConn->m_connectionConfig.SymmetricConnect.Set(1);
        pConn->m_connectionConfig.SymmetricConnect.Lock();
    }
    pConn->m_nSupressStateChangeCallbacks = 1;
    char errMsg[1024] = {};
    if (pListen && !pListen->BAddChildConnection(pConn, errMsg)) {
        SpewWarning("Failed to start accepting P2P connect request from %s on %s; %s\n", strPeer.c_str(),
                    VirtualPortToString(nLocalPort).c_str(), errMsg);
        pConn->m_nSupressStateChangeCallbacks = 0;
        pConn->QueueDestroy();
        return false;
    }
    if (!pConn->BInitP2PConnect(req, errMsg, usecNow)) {
        SpewWarning("Failed to start accepting P2P connect request from %s on %s; %s\n", strPeer.c_str(),
                    VirtualPortToString(nLocalPort).c_str(), errMsg);
        pConn->m_nSupressStateChangeCallbacks = 0;
        pConn->QueueDestroy();
        SendP2PRejection(pContext, identityLocal, pConn->m_unConnectionIDLocal, identityPeer, msg,
                         k_EKelvoNetConnectionEnd_Misc_Generic,
                         "Internal error accepting connection.  %s", errMsg);
        return false;
    }
    pConn->m_statsEndToEnd.m_usecTimeLastRecv = usecNow;
    pConn->m_pSignaling = pContext->OnConnectRequest(pConn->m_hConnectionSelf, identityPeer, nLocalPort);
    return AfterConnectRequest(pConn, pContext, identityPeer, msg, nLocalPort, usecNow);
}

} // namespace KelvoNetworkingSocketsLib
