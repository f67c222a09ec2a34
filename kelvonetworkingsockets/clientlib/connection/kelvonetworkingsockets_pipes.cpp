// Pipe connections and in-process socket pairs: creation and the pair's handshake, delivery of
// messages to the partner (at once under the shared lock, or through a task for partners with
// separate locks), the simulated round trip of statistics, and the mirrored close.
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_pipes.h"

#include <cstdio>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_listensocket.h"

namespace KelvoNetworkingSocketsLib {

ConnectionLock g_lockSharedPipeConnections;

namespace {

// A message on its way to a partner that does not share our lock; released when the task is
// discarded unrun (its target went first).
class CDeliverMsgToPipePartner final : public CQueuedTaskOnTarget<CKelvoNetworkConnectionPipe>
{
public:
    CDeliverMsgToPipePartner(CKelvoNetworkingMessage *pMsg, uint16 nPktNum) : m_pMsg(pMsg), m_nPktNum(nPktNum) {}
    ~CDeliverMsgToPipePartner() override
    {
        if (m_pMsg)
            m_pMsg->Release();
    }
    // Service thread, global lock held.
    void Run() override
    {
        CKelvoNetworkConnectionPipe *pTarget = Target();
        ConnectionScopeLock lock(pTarget->GetLock());
        CKelvoNetworkingMessage *pMsg = m_pMsg;
        m_pMsg = nullptr;
        if (!pTarget->m_pPartner) {
            pMsg->Release();
            return;
        }
        pTarget->RecordPipePacketReceived(pMsg->m_usecWhenReceived, pMsg->m_cbSize, m_nPktNum);
        pTarget->ReceivedMessage(pMsg);
    }

private:
    CKelvoNetworkingMessage *m_pMsg;
    const uint16 m_nPktNum;
};

template <typename T> void SetOwnValue(ConfigValue<T> &v, T x)
{
    v.Set(x);
}

} // namespace

CKelvoNetworkConnectionPipe::CKelvoNetworkConnectionPipe(IConnectionSocketsInterface *pInterface,
                                                         const KelvoNetworkingIdentity &identityLocal,
                                                         ConnectionScopeLock &scopeLock, bool bUseSharedLock)
    : CKelvoNetworkConnectionBase(pInterface, scopeLock), CConnectionTransport(static_cast<CKelvoNetworkConnectionBase &>(*this))
{
    m_identityLocal = identityLocal;
    m_pTransport = this;
    if (bUseSharedLock) {
        scopeLock.Unlock();
        SetThinkerLock(g_lockSharedPipeConnections);
        scopeLock.Lock(g_lockSharedPipeConnections);
    }
    ConnectionConfig &c = m_connectionConfig;
    SetOwnValue(c.Unencrypted, int32(3));
    SetOwnValue(c.SendRateMin, k_nPipeBufferAndRateLimit);
    SetOwnValue(c.SendRateMax, k_nPipeBufferAndRateLimit);
    SetOwnValue(c.RecvBufferSize, k_nPipeBufferAndRateLimit);
    SetOwnValue(c.RecvBufferMessages, k_nPipeBufferAndRateLimit);
    SetOwnValue(c.RecvMaxMessageSize, k_nPipeBufferAndRateLimit);
}

CKelvoNetworkConnectionPipe::~CKelvoNetworkConnectionPipe()
{
    AssertMsg(!m_pPartner, "!m_pPartner");
    CancelQueuedTasks();
}

void CKelvoNetworkConnectionPipe::LinkPartners(CKelvoNetworkConnectionPipe *pA, CKelvoNetworkConnectionPipe *pB)
{
    Assert(!pA->m_pPartner && !pB->m_pPartner);
    pA->m_pPartner = pB;
    pB->m_pPartner = pA;
}

void CKelvoNetworkConnectionPipe::GetConnectionTypeDescription(char (&szDescription)[80]) const
{
    std::snprintf(szDescription, sizeof(szDescription), "pipe");
}

int CKelvoNetworkConnectionPipe::GetMaxMessageSizeToPeer() const
{
    return m_pPartner ? m_pPartner->m_connectionConfig.RecvMaxMessageSize.Get() : k_nPipeBufferAndRateLimit;
}

bool CKelvoNetworkConnectionPipe::BEnsureLocalCrypto(int64)
{
    UseUnsignedLocalCert();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Packets and messages to the partner
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionPipe::SendPacketToPartner(int cb, int64 usecNow)
{
    const uint16 nPktNum = Tracker_CountSentSequencedPacket(*this, cb, usecNow);
    if (!m_pPartner) {
        AssertMsg(false, "false");
        return;
    }
    m_pPartner->RecordPipePacketReceived(usecNow, cb, nPktNum);
}

int64 CKelvoNetworkConnectionPipe::_APISendMessageToConnection(CKelvoNetworkingMessage *pMsg, int64 usecNow, bool *)
{
    if (!m_pPartner) {
        AssertMsg(false, "No partner pipe?");
        return -k_EResultFail;
    }
    if (int(pMsg->m_idxLane) >= m_senderState.NumLanes())
        return -k_EResultInvalidParam;
    const int64 nMsgNum = ++m_senderState.m_vecLanes[pMsg->m_idxLane].m_nLastMsgNum; // numbered per lane, from 1
    CKelvoNetworkConnectionPipe *pPartner = m_pPartner;
    pMsg->m_conn = pPartner->m_hConnectionSelf;
    pMsg->m_identitySender = pPartner->m_identityRemote;
    AssertMsg(pPartner->m_connectionConfig.ConnectionUserData.IsSet(), "m_connectionConfig.ConnectionUserData.IsSet()");
    pMsg->m_nConnectionUserData = pPartner->m_connectionConfig.ConnectionUserData.Get();
    pMsg->m_usecWhenReceived = usecNow;
    pMsg->m_nMessageNumber = nMsgNum;
    const uint16 nPktNum = Tracker_CountSentSequencedPacket(*this, pMsg->m_cbSize, usecNow);
    if (&pPartner->GetLock() == &GetLock()) {
        pPartner->RecordPipePacketReceived(usecNow, pMsg->m_cbSize, nPktNum);
        pPartner->ReceivedMessage(pMsg); // the message moves; its payload is not copied
        return nMsgNum;
    }
    auto *pTask = new CDeliverMsgToPipePartner(pMsg, nPktNum);
    pTask->SetTarget(pPartner);
    pTask->QueueToRunWithGlobalLock("DeliverMsgToPipePartner");
    return nMsgNum;
}

// ---------------------------------------------------------------------------------------------
// Transport
// ---------------------------------------------------------------------------------------------

bool CKelvoNetworkConnectionPipe::SendDataPacket(int64)
{
    AssertMsg(false, "CKelvoNetworkConnectionPipe connections shouldn't try to send 'packets'!");
    return false;
}

int CKelvoNetworkConnectionPipe::SendEncryptedDataChunk(const void *, int, void *)
{
    AssertMsg(false, "CKelvoNetworkConnectionPipe connections shouldn't try to send 'packets'!");
    return -1;
}

bool CKelvoNetworkConnectionPipe::BCanSendEndToEndConnectRequest() const
{
    AssertMsg(m_pPartner, "m_pPartner");
    return m_pPartner != nullptr;
}

bool CKelvoNetworkConnectionPipe::BCanSendEndToEndData() const
{
    AssertMsg(m_pPartner, "m_pPartner");
    return m_pPartner != nullptr;
}

void CKelvoNetworkConnectionPipe::SendEndToEndConnectRequest(int64 usecNow)
{
    if (!m_pPartner)
        return;
    ConnectionScopeLock lock(m_pPartner->GetLock());
    SendPacketToPartner(0, usecNow);
}

void CKelvoNetworkConnectionPipe::SendEndToEndStatsMsg(EStatsReplyRequest, int64 usecNow, const char *)
{
    if (!m_pPartner) {
        AssertMsg(false, "false");
        return;
    }
    CKelvoNetworkConnectionPipe *pPartner = m_pPartner;
    ConnectionScopeLock lock(pPartner->GetLock());
    // A round trip that completes at once: the reply clears the time-out it armed.
    m_statsEndToEnd.ArmReplyTimeout(usecNow, false);
    SendPacketToPartner(0, usecNow);
    pPartner->SendPacketToPartner(0, usecNow);
}

void CKelvoNetworkConnectionPipe::FillConnectionInfo(KelvoNetConnectionInfo_t &info)
{
    info.m_nFlags &= ~(k_nKelvoNetworkConnectionInfoFlags_Unauthenticated | k_nKelvoNetworkConnectionInfoFlags_Unencrypted);
    info.m_nFlags |= k_nKelvoNetworkConnectionInfoFlags_LoopbackBuffers | k_nKelvoNetworkConnectionInfoFlags_Fast;
}

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionPipe::MirrorCloseToPartner()
{
    CKelvoNetworkConnectionPipe *pPartner = m_pPartner;
    if (!pPartner)
        return;
    ConnectionScopeLock lock(pPartner->GetLock());
    m_pPartner = nullptr;
    pPartner->ConnectionState_ClosedByPeer(m_eCloseReason, m_szCloseDebug);
    // A partner that was not live does not change state: cut its link here.
    pPartner->m_pPartner = nullptr;
}

void CKelvoNetworkConnectionPipe::ConnectionStateChanged(int eOldState)
{
    CKelvoNetworkConnectionBase::ConnectionStateChanged(eOldState);
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_Connected:
        AssertMsg(m_pPartner, "m_pPartner");
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        if (m_pPartner) {
            AssertMsg(m_pPartner->m_pPartner == nullptr, "m_pPartner->m_pPartner == nullptr");
            m_pPartner = nullptr;
        }
        break;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        AssertMsg(false, "Invalid state %d", int(GetState()));
        MirrorCloseToPartner();
        break;
    case k_EKelvoNetworkingConnectionState_None:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
    case k_EKelvoNetworkingConnectionState_FinWait:
    case k_EKelvoNetworkingConnectionState_Linger:
    case k_EKelvoNetworkingConnectionState_Dead:
        MirrorCloseToPartner();
        break;
    default:
        AssertMsg(false, "Invalid state %d", int(GetState()));
        MirrorCloseToPartner();
        break;
    }
}

void CKelvoNetworkConnectionPipe::DestroyTransport()
{
    // Freed from a live state (its listen socket closed, its interface shut down): the
    // partner learns of it as of any close.
    MirrorCloseToPartner();
    TransportFreeResources();
    m_pTransport = nullptr;
}

EResult CKelvoNetworkConnectionPipe::AcceptConnection(int64 usecNow)
{
    if (!m_pPartner) {
        AssertMsg(false, "false");
        return k_EResultFail;
    }
    CKelvoNetworkConnectionPipe *pPartner = m_pPartner;
    ConnectionScopeLock lock(pPartner->GetLock());
    ConnectionState_Connected(usecNow);
    SendPacketToPartner(0, usecNow);
    pPartner->m_identityRemote = m_identityLocal;
    pPartner->m_unConnectionIDRemote = m_unConnectionIDLocal;
    if (!pPartner->BRecvCryptoHandshake(m_msgSignedCertLocal, m_msgSignedCryptLocal, false))
        return k_EResultHandshakeFailed;
    pPartner->ConnectionState_Connected(usecNow);
    return k_EResultOK;
}

// ---------------------------------------------------------------------------------------------
// Socket pairs
// ---------------------------------------------------------------------------------------------

// One end takes the partner's identity, id and crypto pieces and is connected. False: the
// reason is logged.
static bool BConnectPairEnd(CKelvoNetworkConnectionPipe *pEnd, bool bServer, int64 usecNow)
{
    CKelvoNetworkConnectionPipe *pPartner = pEnd->m_pPartner;
    pEnd->m_identityRemote = pPartner->m_identityLocal;
    pEnd->m_unConnectionIDRemote = pPartner->m_unConnectionIDLocal;
    char errMsg[1024] = {};
    if (pEnd->RecvCryptoHandshake(pPartner->m_msgSignedCertLocal, pPartner->m_msgSignedCryptLocal, bServer, errMsg) != 0) {
        SpewBug("RecvCryptoHandshake failed creating loopback pipe socket pair.  %s", errMsg);
        return false;
    }
    if (bServer && !pEnd->m_bCryptKeysValid && pEnd->NegotiateCipherAndKeys(true, errMsg) != 0) {
        SpewBug("RecvCryptoHandshake failed creating loopback pipe socket pair.  %s", errMsg);
        return false;
    }
    if (!pEnd->BConnectionState_Connecting(usecNow, errMsg)) {
        SpewBug("BConnectionState_Connecting failed creating loopback pipe socket pair.  %s", errMsg);
        return false;
    }
    pEnd->ConnectionState_Connected(usecNow);
    return true;
}

bool CKelvoNetworkConnectionPipe::APICreateSocketPair(IConnectionSocketsInterface *pInterface,
                                                      CKelvoNetworkConnectionPipe *pConnections[2],
                                                      const KelvoNetworkingIdentity pIdentities[2], bool bUseSharedLock)
{
    const int64 usecNow = GetLocalTimestampUsec();
    ConnectionScopeLock lockB, lockA;
    auto *pB = new CKelvoNetworkConnectionPipe(pInterface, pIdentities[0], lockB, bUseSharedLock);
    auto *pA = new CKelvoNetworkConnectionPipe(pInterface, pIdentities[1], lockA, bUseSharedLock);
    pConnections[1] = pB;
    pConnections[0] = pA;
    LinkPartners(pA, pB);
    ++pA->m_nSupressStateChangeCallbacks;
    ++pB->m_nSupressStateChangeCallbacks;

    bool bOK = true;
    for (CKelvoNetworkConnectionPipe *p : {pA, pB}) {
        char errMsg[1024] = {};
        if (bOK && !p->BInitConnectionCommon(usecNow, 0, nullptr, errMsg)) {
            SpewBug("CKelvoNetworkConnectionPipe::BInitConnection failed.  %s", errMsg);
            bOK = false;
        }
    }
    if (bOK) {
        pA->SendPacketToPartner(0, usecNow);
        pB->SendPacketToPartner(0, usecNow);
        bOK = BConnectPairEnd(pA, true, usecNow) && BConnectPairEnd(pB, false, usecNow);
    }
    pA->m_nSupressStateChangeCallbacks = 0;
    pB->m_nSupressStateChangeCallbacks = 0;
    if (!bOK) {
        pA->QueueDestroy();
        pB->QueueDestroy();
        pConnections[0] = pConnections[1] = nullptr;
    }
    return bOK;
}

// The server end of a loopback connection joins the listen socket. False: errMsg says why.
static bool BStartLoopbackServerEnd(CKelvoNetworkConnectionPipe *pServer, CKelvoNetworkConnectionPipe *pClient,
                                    CKelvoNetworkListenSocketBase *pListenSocket, int64 usecNow, char *errMsg)
{
    pServer->m_identityRemote = pClient->m_identityLocal;
    pServer->m_unConnectionIDRemote = pClient->m_unConnectionIDLocal;
    if (!pListenSocket->BAddChildConnection(pServer, errMsg) ||
        !pServer->BInitConnectionCommon(usecNow, 0, nullptr, errMsg))
        return false;
    if (pServer->RecvCryptoHandshake(pClient->m_msgSignedCertLocal, pClient->m_msgSignedCryptLocal, true, errMsg) != 0)
        return false;
    return pServer->BConnectionState_Connecting(usecNow, errMsg);
}

CKelvoNetworkConnectionPipe *CKelvoNetworkConnectionPipe::CreateLoopbackConnection(
    IConnectionSocketsInterface *pInterface, int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
    CKelvoNetworkListenSocketBase *pListenSocket, const KelvoNetworkingIdentity &identityRemote, char *errMsg,
    ConnectionScopeLock &scopeLock)
{
    const int64 usecNow = GetLocalTimestampUsec();
    IConnectionSocketsInterface *pServerInterface = pListenSocket->m_pKelvoNetworkingSocketsInterface;
    KelvoNetworkingIdentity identityClient, identityServer;
    pInterface->GetIdentity(&identityClient);
    pServerInterface->GetIdentity(&identityServer);
    auto *pClient = new CKelvoNetworkConnectionPipe(pInterface, identityClient, scopeLock, true);
    ConnectionScopeLock lockServer;
    auto *pServer = new CKelvoNetworkConnectionPipe(pServerInterface, identityServer, lockServer, true);
    LinkPartners(pClient, pServer);
    pClient->m_identityRemote = identityRemote;
    bool bOK = pClient->BInitConnectionCommon(usecNow, nOptions, pOptions, errMsg) &&
               BStartLoopbackServerEnd(pServer, pClient, pListenSocket, usecNow, errMsg) &&
               pClient->BConnectionState_Connecting(usecNow, errMsg);
    if (bOK) {
        AssertMsg(Tracker_MaxRecvPktNum(*pServer) == 1, "pServer->m_statsEndToEnd.m_nMaxRecvPktNum == 1");
        Tracker_SetNextSendPktNum(*pClient, Tracker_MaxRecvPktNum(*pServer) + 1);
        pClient->SendPacketToPartner(0, usecNow);
        return pClient;
    }
    pClient->QueueDestroy();
    pServer->QueueDestroy();
    return nullptr;
}

} // namespace KelvoNetworkingSocketsLib
