// A stand-in for the message protocol's connection operations, for tests and benchmarks of the
// connection layer: sends queue the message and count its bytes as pending, the send step
// treats everything queued as delivered, and lanes are limited to one.
#include <string>

#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

void CKelvoNetworkConnectionBase::SNP_InitializeConnection(int64) {}

void CKelvoNetworkConnectionBase::SNP_ShutdownConnection()
{
    m_senderState.m_messagesQueued.PurgeMessages();
    m_senderState.m_cbPendingReliable = 0;
    m_senderState.m_cbPendingUnreliable = 0;
}

int64 CKelvoNetworkConnectionBase::SNP_ThinkSendState(int64 usecNow)
{
    m_senderState.m_messagesQueued.PurgeMessages();
    m_senderState.m_cbPendingReliable = 0;
    m_senderState.m_cbPendingUnreliable = 0;
    return usecNow + k_usecMaxThinkInterval;
}

EResult CKelvoNetworkConnectionBase::SNP_ConfigureLanes(int nLanes, const int *, const uint16 *pWeights)
{
    if (nLanes != 1 || m_senderState.m_nLanes > 1 || (pWeights && pWeights[0] == 0))
        return k_EResultInvalidParam;
    m_senderState.m_nLanes = 1;
    return k_EResultOK;
}

int64 CKelvoNetworkConnectionBase::SNP_SendMessage(CKelvoNetworkingMessage *pMsg, int64 usecNow, bool *)
{
    pMsg->m_nMessageNumber = m_senderState.m_nNextMessageNumber++;
    pMsg->m_usecWhenReceived = usecNow;
    if (pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable)
        m_senderState.m_cbPendingReliable += pMsg->m_cbSize;
    else
        m_senderState.m_cbPendingUnreliable += pMsg->m_cbSize;
    pMsg->LinkToQueueTail(&CKelvoNetworkingMessage::m_links, &m_senderState.m_messagesQueued);
    return pMsg->m_nMessageNumber;
}

int CKelvoNetworkConnectionBase::SNP_SendPacket(CConnectionTransport *pTransport, void *pCtx)
{
    return pTransport->SendEncryptedDataChunk(nullptr, 0, pCtx);
}

EResult CKelvoNetworkConnectionBase::SNP_FlushMessages(int64)
{
    return GetState() == k_EKelvoNetworkingConnectionState_Connected ? k_EResultOK : k_EResultIgnored;
}

void CKelvoNetworkConnectionBase::SNP_PopulateRealTimeStatus(KelvoNetConnectionRealTimeStatus_t *pStatus, int nLanes,
                                                             KelvoNetConnectionRealTimeLaneStatus_t *pLanes, int64)
{
    if (pStatus) {
        pStatus->m_cbPendingReliable = m_senderState.m_cbPendingReliable;
        pStatus->m_cbPendingUnreliable = m_senderState.m_cbPendingUnreliable;
        pStatus->m_cbSentUnackedReliable = m_senderState.m_cbSentUnackedReliable;
    }
    for (int i = 0; pLanes && i < nLanes; ++i) {
        pLanes[i] = KelvoNetConnectionRealTimeLaneStatus_t{};
        pLanes[i].m_cbPendingReliable = m_senderState.m_cbPendingReliable;
        pLanes[i].m_cbPendingUnreliable = m_senderState.m_cbPendingUnreliable;
    }
}

void CKelvoNetworkConnectionBase::SNP_PopulateDetailedStatus(std::string &) {}

void CKelvoNetworkConnectionBase::SNP_RecordReceivedPktNum(int64, int64, bool) {}

void CKelvoNetworkConnectionBase::SNP_CheckPacketGapSentinel() const {}

void SSNPReceiverState::InitPacketGapMap(int64 nMaxRecvPktNum, int64)
{
    m_nGapMapBase = nMaxRecvPktNum + 1;
}

} // namespace KelvoNetworkingSocketsLib
