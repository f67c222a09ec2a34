// Loopback connection pairs: two direct-UDP connections joined by two real sockets on
// 127.0.0.1, connected inside one call with certificates and crypt infos handed across in
// memory, so their traffic runs the whole UDP data path without the handshake messages. Built
// under the global lock with both connection locks held.
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"

namespace KelvoNetworkingSocketsLib {

CKelvoNetworkConnectionlocalhostLoopback::CKelvoNetworkConnectionlocalhostLoopback(
    IConnectionSocketsInterface *pInterface, const KelvoNetworkingIdentity &identity, ConnectionScopeLock &scopeLock)
    : CKelvoNetworkConnectionUDP(pInterface, scopeLock)
{
    m_identityLocal = identity;
}

// X takes its partner Y's identity, id and crypto pieces and goes Connected. False after an
// assertion with the reason.
static bool BConnectLoopbackEnd(CKelvoNetworkConnectionlocalhostLoopback *pX, CKelvoNetworkConnectionlocalhostLoopback *pY,
                                bool bServer, int64 usecNow)
{
    pX->m_identityRemote = pY->m_identityLocal;
    pX->m_unConnectionIDRemote = pY->m_unConnectionIDLocal;
    pX->m_statsEndToEnd.m_usecTimeLastRecv = usecNow;
    char errMsg[1024] = {};
    if (pX->RecvCryptoHandshake(pY->m_msgSignedCertLocal, pY->m_msgSignedCryptLocal, bServer, errMsg) != 0) {
        AssertMsg(false, "RecvCryptoHandshake failed creating localhost socket pair.  %s", errMsg);
        return false;
    }
    if (bServer && !pX->m_bCryptKeysValid && pX->NegotiateCipherAndKeys(true, errMsg) != 0) {
        AssertMsg(false, "RecvCryptoHandshake failed creating localhost socket pair.  %s", errMsg);
        return false;
    }
    if (!pX->BConnectionState_Connecting(usecNow, errMsg)) {
        AssertMsg(false, "BConnectionState_Connecting failed creating loopback pipe socket pair.  %s", errMsg);
        return false;
    }
    pX->ConnectionState_Connected(usecNow);
    pX->SetDescription();
    return true;
}

bool CKelvoNetworkConnectionlocalhostLoopback::APICreateSocketPair(IConnectionSocketsInterface *pInterface,
                                                                   CKelvoNetworkConnectionlocalhostLoopback *pConns[2],
                                                                   const KelvoNetworkingIdentity pIdentities[2])
{
    ConnectionScopeLock lockB, lockA;
    auto *pB = new CKelvoNetworkConnectionlocalhostLoopback(pInterface, pIdentities[0], lockB);
    auto *pA = new CKelvoNetworkConnectionlocalhostLoopback(pInterface, pIdentities[1], lockA);
    pConns[0] = pA;
    pConns[1] = pB;
    ++pA->m_nSupressStateChangeCallbacks;
    ++pB->m_nSupressStateChangeCallbacks;

    bool bOK = true;
    // Each connection owns its transport from here on; on failure they go with it.
    CConnectionTransportUDP *pTransports[2] = {new CConnectionTransportUDP(*pA), new CConnectionTransportUDP(*pB)};
    pA->m_pTransport = pTransports[0];
    pB->m_pTransport = pTransports[1];
    char errMsg[1024] = {};
    if (!CConnectionTransportUDP::CreateLoopbackPair(pTransports, errMsg)) {
        AssertMsg(false, "Failed to create UDP socket pair.  %s", errMsg);
        bOK = false;
    }
    const int64 usecNow = GetLocalTimestampUsec();
    for (CKelvoNetworkConnectionlocalhostLoopback *p : {pA, pB}) {
        if (bOK && !p->BInitConnectionCommon(usecNow, 0, nullptr, errMsg)) {
            AssertMsg(false, "CKelvoNetworkConnectionlocalhostLoopback::BInitConnection failed.  %s", errMsg);
            bOK = false;
        }
    }
    bOK = bOK && BConnectLoopbackEnd(pA, pB, true, usecNow) && BConnectLoopbackEnd(pB, pA, false, usecNow);
    pA->m_nSupressStateChangeCallbacks = 0;
    pB->m_nSupressStateChangeCallbacks = 0;
    if (!bOK) {
        pA->QueueDestroy();
        pB->QueueDestroy();
        pConns[0] = pConns[1] = nullptr;
    }
    return bOK;
}

} // namespace KelvoNetworkingSocketsLib
