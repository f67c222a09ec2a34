// The sockets object's P2P entries: CreateListenSocketP2P, ConnectP2P (with loopback to our own
// listen sockets and the application's signaling factory), ConnectP2PCustomSignaling and
// ReceivedP2PCustomSignal.
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsockets.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_pipes.h"
#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"

namespace KelvoNetworkingSocketsLib {

// The application's factory of signaling objects for ConnectP2P.
typedef IKelvoNetworkingConnectionSignaling *(*FnCreateConnectionSignaling)(IKelvoNetworkingSockets *pLocalInterface,
                                                                           const KelvoNetworkingIdentity &identityPeer,
                                                                           int nLocalVirtualPort,
                                                                           int nRemoteVirtualPort);

bool CKelvoNetworkingSockets::BInitRelayNetworkAccess(char *errMsg)
{
    std::snprintf(errMsg, 1024, "No relay network access on this sockets object");
    return false;
}

HKelvoListenSocket CKelvoNetworkingSockets::CreateListenSocketP2P(int nLocalVirtualPort, int nOptions,
                                                                  const KelvoNetworkingConfigOption_t *pOptions)
{
    if (uint32(nLocalVirtualPort) > uint32(k_nMaxVirtualPort)) {
        SpewError("Virtual port number must be a small, positive number");
        return k_HKelvoListenSocket_Invalid;
    }
    KelvoNetworkingGlobalLock lock("CreateListenSocketP2P");
    char errMsg[1024] = {};
    RequestNetworkConfig(GetLocalTimestampUsec());
    if (!BInitRelayNetworkAccess(errMsg)) {
        SpewError("Cannot create listen socket.  %s", errMsg);
        return k_HKelvoListenSocket_Invalid;
    }
    auto *pListen = new CKelvoNetworkListenSocketP2P(this);
    if (!pListen->BInit(nLocalVirtualPort, nOptions, pOptions, errMsg)) {
        SpewError("Cannot create listen socket.  %s", errMsg);
        pListen->APIDestroy();
        return k_HKelvoListenSocket_Invalid;
    }
    return pListen->m_hListenSocketSelf;
}

// A connect to one of our own identities: a pipe pair with that object's listen socket, or
// failure. Null with bHandled false when the identity is not ours.
static HKelvoNetConnection ConnectP2PLoopback(CKelvoNetworkingSockets *pInterface,
                                              const KelvoNetworkingIdentity &identityRemote, int nRemoteVirtualPort,
                                              int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                                              bool &bHandled)
{
    bHandled = false;
    char szIdentity[KelvoNetworkingIdentity::k_cchMaxString];
    identityRemote.ToString(szIdentity, sizeof(szIdentity));
    for (CKelvoNetworkingSockets *pOther : g_vecSocketsInterfaces) {
        if (!pOther->BIsLocalIdentity(identityRemote))
            continue;
        bHandled = true;
        const std::string strPort = VirtualPortToString(nRemoteVirtualPort);
        CKelvoNetworkListenSocketP2P *pListen = CKelvoNetworkListenSocketP2P::Find(pOther, nRemoteVirtualPort);
        if (!pListen) {
            SpewBug("Cannot create P2P connection to local identity %s.  We are not listening on %s", szIdentity,
                    strPort.c_str());
            return k_HKelvoNetConnection_Invalid;
        }
        ConnectionScopeLock scopeLock;
        char errMsg[1024] = {};
        CKelvoNetworkConnectionPipe *pClient = CKelvoNetworkConnectionPipe::CreateLoopbackConnection(
            pInterface, nOptions, pOptions, pListen, identityRemote, errMsg, scopeLock);
        if (!pClient) {
            SpewBug("P2P connection to local identity %s on %s; FAILED to create loopback.  %s\n", szIdentity,
                    strPort.c_str(), errMsg);
            return k_HKelvoNetConnection_Invalid;
        }
        SpewVerbose("[%s] Using loopback for P2P connection to local identity %s on %s.  Partner is [%s]\n",
                    pClient->GetDescription(), szIdentity, strPort.c_str(),
                    pClient->m_pPartner ? pClient->m_pPartner->GetDescription() : "");
        return pClient->m_hConnectionSelf;
    }
    return k_HKelvoNetConnection_Invalid;
}

HKelvoNetConnection CKelvoNetworkingSockets::ConnectP2P(const KelvoNetworkingIdentity &identityRemote,
                                                        int nRemoteVirtualPort, int nOptions,
                                                        const KelvoNetworkingConfigOption_t *pOptions)
{
    if (uint32(nRemoteVirtualPort) > uint32(k_nMaxVirtualPort)) {
        SpewBug("Virtual port number should be a small, non-negative number\n");
        return k_HKelvoNetConnection_Invalid;
    }
    KelvoNetworkingGlobalLock lock("ConnectP2P");
    if (identityRemote.IsInvalid()) {
        AssertMsg(false, "Invalid identity");
        return k_HKelvoNetConnection_Invalid;
    }
    bool bLoopback = false;
    const HKelvoNetConnection hLoop =
        ConnectP2PLoopback(this, identityRemote, nRemoteVirtualPort, nOptions, pOptions, bLoopback);
    if (bLoopback)
        return hLoop;

    int nLocalVirtualPort = nRemoteVirtualPort;
    for (int i = 0; i < nOptions; ++i) {
        if (pOptions[i].m_eValue != k_EKelvoNetworkingConfig_LocalVirtualPort)
            continue;
        if (pOptions[i].m_eDataType != k_EKelvoNetworkingConfigType_Int32) {
            SpewBug("LocalVirtualPort must be Int32");
            return k_HKelvoNetConnection_Invalid;
        }
        nLocalVirtualPort = pOptions[i].m_val.m_int32;
    }
    if (nLocalVirtualPort != -1 && uint32(nLocalVirtualPort) > uint32(k_nMaxVirtualPort)) {
        SpewBug("Invalid LocalVirtualPort %d", nLocalVirtualPort);
        return k_HKelvoNetConnection_Invalid;
    }
    auto pfnFactory = reinterpret_cast<FnCreateConnectionSignaling>(GlobalConfig::Callback_CreateConnectionSignaling.Get());
    if (!pfnFactory) {
        SpewBug("Cannot use P2P connectivity.  CreateConnectionSignaling callback not set");
        return k_HKelvoNetConnection_Invalid;
    }
    IKelvoNetworkingConnectionSignaling *pSignaling =
        pfnFactory(this, identityRemote, nLocalVirtualPort, nRemoteVirtualPort);
    if (!pSignaling)
        return k_HKelvoNetConnection_Invalid;
    ConnectionScopeLock scopeLock;
    CKelvoNetworkConnectionP2P *pConn =
        InternalConnectP2P(this, pSignaling, &identityRemote, nRemoteVirtualPort, nOptions, pOptions, scopeLock);
    if (!pConn)
        return k_HKelvoNetConnection_Invalid;
    AssertMsg(pConn->m_connectionConfig.LocalVirtualPort.Get() == nLocalVirtualPort,
              "LocalVirtualPort == nLocalVirtualPort");
    return pConn->m_hConnectionSelf;
}

HKelvoNetConnection CKelvoNetworkingSockets::ConnectP2PCustomSignaling(IKelvoNetworkingConnectionSignaling *pSignaling,
                                                                       const KelvoNetworkingIdentity *pPeerIdentity,
                                                                       int nRemoteVirtualPort, int nOptions,
                                                                       const KelvoNetworkingConfigOption_t *pOptions)
{
    if (!pSignaling)
        return k_HKelvoNetConnection_Invalid;
    KelvoNetworkingGlobalLock lock("ConnectP2PCustomSignaling");
    ConnectionScopeLock scopeLock;
    CKelvoNetworkConnectionP2P *pConn =
        InternalConnectP2P(this, pSignaling, pPeerIdentity, nRemoteVirtualPort, nOptions, pOptions, scopeLock);
    return pConn ? pConn->m_hConnectionSelf : k_HKelvoNetConnection_Invalid;
}

bool CKelvoNetworkingSockets::ReceivedP2PCustomSignal(const void *pMsg, int cbMsg,
                                                      IKelvoNetworkingSignalingRecvContext *pContext)
{
    CMsgKelvoNetworkingP2PRendezvous msg;
    if (!pMsg || cbMsg < 0 || !msg.ParseFromArray(pMsg, cbMsg)) {
        SpewWarning("P2P signal failed protobuf parse\n");
        return false;
    }
    KelvoNetworkingGlobalLock lock("ReceivedP2PCustomSignal");
    return InternalReceivedP2PSignal(this, msg, pContext, GetLocalTimestampUsec());
}

} // namespace KelvoNetworkingSocketsLib
