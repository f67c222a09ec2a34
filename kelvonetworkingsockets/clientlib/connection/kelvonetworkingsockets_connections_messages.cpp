// The connection's data path: the receive path under the receive limits, poll-group
// membership of queued messages, the application's send, flush and status entries, and the
// packet size limits.
#include <algorithm>
#include <cstring>
#include <utility>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

using LinkSet = CKelvoNetworkingMessage::LinkSet;
static constexpr LinkSet k_linksPrimary = &CKelvoNetworkingMessage::m_links;
static constexpr LinkSet k_linksSecondary = &CKelvoNetworkingMessage::m_linksSecondaryQueue;

int CKelvoNetworkConnectionBase::APIReceiveMessages(KelvoNetworkingMessage_t **ppOutMessages, int nMaxMessages)
{
    std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
    return m_queueRecvMessages.RemoveMessages(ppOutMessages, nMaxMessages);
}

void CKelvoNetworkConnectionBase::SetUserData(int64 nUserData)
{
    AssertMsg(!m_connectionConfig.ConnectionUserData.IsLocked(), "!IsLocked()");
    m_connectionConfig.ConnectionUserData.Set(nUserData);
    std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
    for (CKelvoNetworkingMessage *m = m_queueRecvMessages.m_pFirst; m; m = m->m_links.m_pNext) {
        AssertMsg(m->m_conn == m_hConnectionSelf, "m->m_conn == m_hConnectionSelf");
        m->m_nConnectionUserData = nUserData;
    }
}

bool CKelvoNetworkConnectionBase::LinkReceivedMessageSlow(CKelvoNetworkingMessage *pMsg,
                                                          std::unique_lock<NamedPlainLock> &lock, int nMaxMessages,
                                                          int nMaxBytes)
{
    if (m_queueRecvMessages.m_nMessageCount >= nMaxMessages) {
        int n = m_queueRecvMessages.m_nMessageCount;
        lock.unlock();
        if (BRateLimitedWarningAllowed(pMsg->m_usecWhenReceived))
            SpewWarning("[%s] recv queue overflow %d messages already queued.\n", m_szDescription, n);
        pMsg->Release();
        lock.lock();
        return false;
    }
    if (int64(m_queueRecvMessages.m_nMessageSize) + pMsg->m_cbSize > int64(nMaxBytes)) {
        int n = m_queueRecvMessages.m_nMessageSize;
        lock.unlock();
        if (BRateLimitedWarningAllowed(pMsg->m_usecWhenReceived))
            SpewWarning("[%s] recv queue overflow %d + %d bytes exceeds limit of %d.\n", m_szDescription, n,
                        pMsg->m_cbSize, nMaxBytes);
        pMsg->Release();
        lock.lock();
        return false;
    }

    CKelvoNetworkingMessage *pTail = m_queueRecvMessages.m_pLast;
    if (pTail && pTail->m_nMessageNumber > pMsg->m_nMessageNumber) {
        CKelvoNetworkingMessage *pBefore = pTail;
        int n = 1;
        for (CKelvoNetworkingMessage *p = pTail->m_links.m_pPrev; p; p = p->m_links.m_pPrev) {
            AssertMsg(p->m_links.m_pQueue == &m_queueRecvMessages, "ptr->m_links.m_pQueue == &m_queueRecvMessages");
            if (p->m_idxLane != pMsg->m_idxLane)
                continue;
            if (p->m_nMessageNumber <= pMsg->m_nMessageNumber)
                break;
            pBefore = p;
            ++n;
        }
        pMsg->LinkBefore(pBefore, k_linksPrimary, &m_queueRecvMessages);
        if (m_pPollGroup) {
            if (pBefore->m_linksSecondaryQueue.m_pQueue == &m_pPollGroup->m_queueRecvMessages)
                pMsg->LinkBefore(pBefore, k_linksSecondary, &m_pPollGroup->m_queueRecvMessages);
            else
                Assert(false);
        } else {
            AssertMsg(pBefore->m_linksSecondaryQueue.m_pQueue == nullptr,
                      "pMsgInsertBefore->m_linksSecondaryQueue.m_pQueue == nullptr");
        }
        if (m_connectionConfig.LogLevel_Message.Get() > k_ESpewLevel_Warning) {
            long long nBefore = (long long)pBefore->m_nMessageNumber, nTail = (long long)pTail->m_nMessageNumber;
            long long nMsg = (long long)pMsg->m_nMessageNumber;
            lock.unlock();
            SpewMsg("[%s] Received Msg %lld out of order.  %d message(s) queued with higher numbers, IDs %lld ... "
                    "%lld\n",
                    m_szDescription, nMsg, n, nBefore, nTail);
            lock.lock();
        }
        return true;
    }
    pMsg->LinkToQueueTail(k_linksPrimary, &m_queueRecvMessages);
    if (m_pPollGroup)
        pMsg->LinkToQueueTail(k_linksSecondary, &m_pPollGroup->m_queueRecvMessages);
    return true;
}

// Whether q, below nMaxMessages messages, keeps within nMaxBytes with cbSize bytes more. The
// caller holds the queue lock.
static bool BQueueHasRoom(const CKelvoNetworkingMessageQueue &q, int cbSize, int nMaxMessages, int nMaxBytes)
{
    return q.m_nMessageCount < nMaxMessages && int64(q.m_nMessageSize) + cbSize <= int64(nMaxBytes);
}

bool CKelvoNetworkConnectionBase::BRecvQueueHasRoom(int cbSize) const
{
    std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
    return BQueueHasRoom(m_queueRecvMessages, cbSize, m_connectionConfig.RecvBufferMessages.Get(),
                         m_connectionConfig.RecvBufferSize.Get());
}

// The common case inline: room in the queue and the message newest on the queue's tail.
inline bool CKelvoNetworkConnectionBase::LinkReceivedMessage(CKelvoNetworkingMessage *pMsg,
                                                             std::unique_lock<NamedPlainLock> &lock, int nMaxMessages,
                                                             int nMaxBytes)
{
    CKelvoNetworkingMessageQueue &q = m_queueRecvMessages;
    if (!BQueueHasRoom(q, pMsg->m_cbSize, nMaxMessages, nMaxBytes) ||
        (q.m_pLast && q.m_pLast->m_nMessageNumber > pMsg->m_nMessageNumber))
        return LinkReceivedMessageSlow(pMsg, lock, nMaxMessages, nMaxBytes);
    pMsg->LinkToQueueTail(k_linksPrimary, &q);
    if (m_pPollGroup)
        pMsg->LinkToQueueTail(k_linksSecondary, &m_pPollGroup->m_queueRecvMessages);
    return true;
}

CKelvoNetworkingMessage *CKelvoNetworkConnectionBase::AllocateMessage(uint32 cbSize, int nFlags, int64 usecNow)
{
    return AllocateMessage(cbSize, nFlags, usecNow, true);
}

CKelvoNetworkingMessage *CKelvoNetworkConnectionBase::AllocateMessage(uint32 cbSize, int nFlags, int64 usecNow,
                                                                      bool bCheckQueueCount)
{
    const int nLimit = m_connectionConfig.RecvMaxMessageSize.Get();
    if (int64(cbSize) > int64(nLimit)) {
        KNL_SPEW(k_ESpewLevel_Msg, "[%s] recv message of size %u too large for limit of %d.\n", m_szDescription,
                 cbSize, nLimit);
        ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError,
                                               "Failed to allocate a buffer of size %u (limit is %d).", cbSize, nLimit);
        return nullptr;
    }
    if (bCheckQueueCount) {
        // The count must include the packet's messages decoded so far.
        if (m_pRecvBatch && m_pRecvBatch->m_nMsgs > 0)
            FlushReceivedBatch();
        int nQueued;
        {
            std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
            nQueued = m_queueRecvMessages.m_nMessageCount;
        }
        if (nQueued >= m_connectionConfig.RecvBufferMessages.Get()) {
            if (BRateLimitedWarningAllowed(usecNow))
                SpewWarning("[%s] recv queue overflow %d messages already queued.\n", m_szDescription, nQueued);
            return nullptr;
        }
    }
    CKelvoNetworkingMessage *pMsg = CKelvoNetworkingMessage::New(cbSize, &m_identityRemote);
    if (!pMsg) {
        if (nFlags & k_nKelvoNetworkingSend_Reliable)
            ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError,
                                                   "Failed to allocate buffer to receive reliable message");
        return nullptr;
    }
    pMsg->m_usecWhenReceived = usecNow;
    pMsg->m_nFlags = nFlags;
    return pMsg;
}

bool CKelvoNetworkConnectionBase::ReceivedMessageData(const void *pData, int cbSize, uint16 idxLane, int64 nMsgNum,
                                                      int nFlags, int64 usecNow)
{
    if (cbSize < 0)
        return false;
    // An unreliable message within the size limit, with no message log line due, goes straight
    // into the packet's batch: AllocateMessage's checks and ReceivedOwnMessage's hold for it
    // (the flush checks the queue's count under the queue lock, with the same warning and
    // result).
    bool bAccepted = false;
    if (!(nFlags & k_nKelvoNetworkingSend_Reliable) &&
        ReceiveUnreliableIntoBatch(pData, cbSize, idxLane, nMsgNum, usecNow, &bAccepted))
        return bAccepted;
    CKelvoNetworkingMessage *pMsg = AllocateMessage(uint32(cbSize), nFlags, usecNow, false);
    if (!pMsg)
        return false;
    pMsg->m_usecWhenReceived = usecNow;
    pMsg->m_nFlags = nFlags;
    pMsg->m_nMessageNumber = nMsgNum;
    pMsg->m_idxLane = idxLane;
    if (cbSize > 0)
        std::memcpy(pMsg->m_pPayload, pData, size_t(cbSize));
    return ReceivedOwnMessage(pMsg);
}

bool CKelvoNetworkConnectionBase::ReceivedMessage(CKelvoNetworkingMessage *pMsg)
{
    pMsg->m_identitySender = m_identityRemote;
    return ReceivedOwnMessage(pMsg);
}

bool CKelvoNetworkConnectionBase::ReceivedOwnMessage(CKelvoNetworkingMessage *pMsg)
{
    if (m_connectionConfig.LogLevel_Message.Get() > k_ESpewLevel_Msg)
        SpewVerbose("[%s] RecvMessage MsgNum=%lld sz=%d\n", m_szDescription, (long long)pMsg->m_nMessageNumber,
                    pMsg->m_cbSize);
    ReceivedMessageBatch *pBatch = m_pRecvBatch;
    if (pBatch) {
        if (!(pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable)) {
            AddToReceivedBatch(*pBatch, pMsg);
            return true;
        }
        if (pBatch->m_nMsgs > 0)
            FlushReceivedBatch();
    }
    pMsg->m_conn = m_hConnectionSelf;
    AssertMsg(m_connectionConfig.ConnectionUserData.IsSet(), "m_connectionConfig.ConnectionUserData.IsSet()");
    pMsg->m_nConnectionUserData = m_connectionConfig.ConnectionUserData.Get();
    const int nMaxMessages = m_connectionConfig.RecvBufferMessages.Get();
    const int nMaxBytes = m_connectionConfig.RecvBufferSize.Get();
    std::unique_lock<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
    return LinkReceivedMessage(pMsg, lock, nMaxMessages, nMaxBytes);
}

bool CKelvoNetworkConnectionBase::FlushReceivedBatch()
{
    ReceivedMessageBatch *pBatch = m_pRecvBatch;
    if (!pBatch || pBatch->m_nMsgs == 0)
        return true;
    const int nMaxMessages = m_connectionConfig.RecvBufferMessages.Get();
    const int nMaxBytes = m_connectionConfig.RecvBufferSize.Get();
    const int nMsgs = pBatch->m_nMsgs;
    const int64 cbMsgs = pBatch->m_cbMsgs;
    const bool bInOrder = pBatch->m_bInOrder;
    pBatch->m_nMsgs = 0;
    pBatch->m_cbMsgs = 0;
    pBatch->m_bInOrder = true;
    bool bAll = true;
    CKelvoNetworkingMessageQueue &q = m_queueRecvMessages;
    CKelvoNetworkingMessageQueue *pGroupQueue = m_pPollGroup ? &m_pPollGroup->m_queueRecvMessages : nullptr;
    CKelvoNetworkingMessage *const pFirst = pBatch->m_arMsgs[0], *const pLast = pBatch->m_arMsgs[nMsgs - 1];
    AssertMsg(pBatch->m_pQueue == &q && pFirst->m_links.m_pQueue == &q, "the batch is chained for this queue");
    std::unique_lock<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
    const bool bFits =
        int64(q.m_nMessageCount) + nMsgs <= int64(nMaxMessages) && int64(q.m_nMessageSize) + cbMsgs <= int64(nMaxBytes);
    // The common case: the chained batch fits and is numbered at or above the queue's tail.
    if (bFits && bInOrder && (!q.m_pLast || q.m_pLast->m_nMessageNumber <= pFirst->m_nMessageNumber)) {
        pFirst->m_links.m_pPrev = q.m_pLast;
        if (q.m_pLast)
            q.m_pLast->m_links.m_pNext = pFirst;
        else
            q.m_pFirst = pFirst;
        q.m_pLast = pLast;
        q.m_nMessageCount += nMsgs;
        q.m_nMessageSize += int(cbMsgs);
        if (pGroupQueue)
            pGroupQueue->AppendChain(pBatch->m_arMsgs, nMsgs, &CKelvoNetworkingMessage::m_linksSecondaryQueue);
        return true;
    }
    // Otherwise each message is unchained and linked as it would be alone, under the same
    // checks; when the whole batch is within both limits, its leading run of messages numbered
    // at or above the queue's tail is appended as one chain first.
    for (int j = 0; j < nMsgs; ++j)
        pBatch->m_arMsgs[j]->m_links = MessageLinks{};
    int i = 0;
    if (bFits) {
        int64 nPrev = q.m_pLast ? q.m_pLast->m_nMessageNumber : INT64_MIN;
        while (i < nMsgs && pBatch->m_arMsgs[i]->m_nMessageNumber >= nPrev)
            nPrev = pBatch->m_arMsgs[i++]->m_nMessageNumber;
        q.AppendChain(pBatch->m_arMsgs, i, &CKelvoNetworkingMessage::m_links);
        if (pGroupQueue)
            pGroupQueue->AppendChain(pBatch->m_arMsgs, i, &CKelvoNetworkingMessage::m_linksSecondaryQueue);
    }
    for (; i < nMsgs; ++i)
        bAll &= LinkReceivedMessage(pBatch->m_arMsgs[i], lock, nMaxMessages, nMaxBytes);
    lock.unlock();
    if (!bAll)
        pBatch->m_bRefused = true;
    return bAll;
}

static void RemoveConnectionFromVector(std::vector<CKelvoNetworkConnectionBase *> &vec, CKelvoNetworkConnectionBase *p)
{
    auto it = std::find(vec.begin(), vec.end(), p);
    if (it != vec.end()) {
        *it = vec.back();
        vec.pop_back();
    }
}

void CKelvoNetworkConnectionBase::SetPollGroup(CKelvoNetworkPollGroup *pPollGroup)
{
    if (pPollGroup == m_pPollGroup)
        return;
    if (!pPollGroup) {
        RemoveFromPollGroup();
        return;
    }
    CKelvoNetworkPollGroup *pOld = m_pPollGroup;
    // Two group locks are taken in address order, so moves between two groups both ways never
    // wait on each other.
    ConnectionLock *pFirst = &pPollGroup->m_lock, *pSecond = pOld ? &pOld->m_lock : nullptr;
    if (pSecond && pSecond < pFirst)
        std::swap(pFirst, pSecond);
    std::lock_guard<ConnectionLock> lockFirst(*pFirst);
    std::unique_lock<ConnectionLock> lockSecond;
    if (pSecond)
        lockSecond = std::unique_lock<ConnectionLock>(*pSecond);
    {
        std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
        CKelvoNetworkingMessageQueue &qGroup = pPollGroup->m_queueRecvMessages;
        CKelvoNetworkingMessage *pCursor = qGroup.m_pFirst;
        for (CKelvoNetworkingMessage *m = m_queueRecvMessages.m_pFirst; m; m = m->m_links.m_pNext) {
            AssertMsg(m->m_links.m_pQueue == &m_queueRecvMessages, "pMsg->m_links.m_pQueue == &m_queueRecvMessages");
            if (m->m_linksSecondaryQueue.m_pQueue) {
                AssertMsg(pOld && m->m_linksSecondaryQueue.m_pQueue == &pOld->m_queueRecvMessages,
                          "m_pPollGroup && pMsg->m_linksSecondaryQueue.m_pQueue == &m_pPollGroup->m_queueRecvMessages");
                m->UnlinkFromQueue(k_linksSecondary);
            } else {
                AssertMsg(!pOld, "!m_pPollGroup");
            }
            while (pCursor && pCursor->m_usecWhenReceived <= m->m_usecWhenReceived)
                pCursor = pCursor->m_linksSecondaryQueue.m_pNext;
            m->LinkBefore(pCursor, k_linksSecondary, &qGroup);
        }
    }
    if (pOld)
        RemoveConnectionFromVector(pOld->m_vecConnections, this);
    m_pPollGroup = pPollGroup;
    AssertMsg(std::find(pPollGroup->m_vecConnections.begin(), pPollGroup->m_vecConnections.end(), this) ==
                  pPollGroup->m_vecConnections.end(),
              "!m_pPollGroup->m_vecConnections.HasElement( this )");
    pPollGroup->m_vecConnections.push_back(this);
}

void CKelvoNetworkConnectionBase::RemoveFromPollGroup()
{
    CKelvoNetworkPollGroup *pGroup = m_pPollGroup;
    if (!pGroup)
        return;
    std::lock_guard<ConnectionLock> lockGroup(pGroup->m_lock);
    {
        std::lock_guard<NamedPlainLock> lock(g_lockAllRecvMessageQueues);
        for (CKelvoNetworkingMessage *m = m_queueRecvMessages.m_pFirst; m; m = m->m_links.m_pNext) {
            AssertMsg(m->m_linksSecondaryQueue.m_pQueue == &pGroup->m_queueRecvMessages,
                      "pMsg->m_linksSecondaryQueue.m_pQueue == &m_pPollGroup->m_queueRecvMessages");
            m->UnlinkFromQueue(k_linksSecondary);
        }
    }
    RemoveConnectionFromVector(pGroup->m_vecConnections, this);
    m_pPollGroup = nullptr;
}

// The state and size checks shared by both send entries: 0 to go on, else the EResult.
static EResult CheckSendable(const CKelvoNetworkConnectionBase &c, uint32 cbData, int nSendFlags)
{
    switch (c.GetState()) {
    case k_EKelvoNetworkingConnectionState_Connected:
        break;
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        if (nSendFlags & k_nKelvoNetworkingSend_Immediate)
            return k_EResultIgnored;
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        return k_EResultNoConnection;
    default:
        AssertMsg(false, "Why are making API calls on this connection?");
        return k_EResultInvalidState;
    }
    const int nMax = c.GetMaxMessageSizeToPeer();
    if (int64(cbData) > int64(nMax)) {
        KNL_SPEW(k_ESpewLevel_Warning, "Message size %u is too big.  Max is %d", cbData, nMax);
        return k_EResultInvalidParam;
    }
    return k_EResultNone;
}

EResult CKelvoNetworkConnectionBase::APISendMessage(const void *pData, uint32 cbData, int nSendFlags,
                                                    int64 *pOutMessageNumber)
{
    if (pOutMessageNumber)
        *pOutMessageNumber = -1;
    if (EResult r = CheckSendable(*this, cbData, nSendFlags))
        return r;
    // A message the full send buffer would refuse is refused before it is made: an application
    // that sends until it is told no (and sends again at once) would otherwise allocate and copy
    // every refused message. The new message would go to lane 0; with no lane the send below
    // reports that instead.
    if (m_senderState.NumLanes() > 0 && SNP_BSendBufferFull(int(cbData)))
        return EResult(-SNP_RefuseForFullSendBuffer(GetLocalTimestampUsec()));
    CKelvoNetworkingMessage *pMsg = CKelvoNetworkingMessage::New(cbData);
    if (!pMsg)
        return k_EResultFail;
    pMsg->m_nFlags = nSendFlags;
    if (cbData)
        std::memcpy(pMsg->m_pPayload, pData, cbData);
    // A message sent with flag 16 that may leave at once goes out here, on the caller's
    // thread, instead of waiting for the next service pass.
    const int64 usecNow = GetLocalTimestampUsec();
    bool bThinkASAP = false;
    int64 r = _APISendMessageToConnection(pMsg, usecNow, &bThinkASAP);
    if (r > 0) {
        if (bThinkASAP)
            SNP_ThinkSendOnCallerThread(usecNow);
        if (pOutMessageNumber)
            *pOutMessageNumber = r;
        return k_EResultOK;
    }
    pMsg->Release();
    return EResult(-r);
}

int64 CKelvoNetworkConnectionBase::APISendMessageObject(CKelvoNetworkingMessage *pMsg, int64 usecNow, bool *pbThinkASAP)
{
    if (pMsg->m_cbSize < 0)
        return -k_EResultInvalidParam;
    if (EResult r = CheckSendable(*this, uint32(pMsg->m_cbSize), pMsg->m_nFlags))
        return -int64(r);
    return _APISendMessageToConnection(pMsg, usecNow, pbThinkASAP);
}

int64 CKelvoNetworkConnectionBase::_APISendMessageToConnection(CKelvoNetworkingMessage *pMsg, int64 usecNow,
                                                               bool *pbThinkASAP)
{
    if (uint32(pMsg->m_cbSize) > uint32(k_cbMaxMessageSizeSendInternal)) {
        AssertMsg(false, "Message size %d is too big.  Max internal size is %d", pMsg->m_cbSize,
                  k_cbMaxMessageSizeSendInternal);
        return -k_EResultInvalidParam;
    }
    return SNP_SendMessage(pMsg, usecNow, pbThinkASAP);
}

EResult CKelvoNetworkConnectionBase::APIFlushMessages()
{
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
        return SNP_FlushMessages(GetLocalTimestampUsec());
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        return k_EResultNoConnection;
    default:
        AssertMsg(false, "Why are making API calls on this connection?");
        return k_EResultInvalidState;
    }
}

EResult CKelvoNetworkConnectionBase::APIGetRealTimeStatus(KelvoNetConnectionRealTimeStatus_t *pStatus, int nLanes,
                                                          KelvoNetConnectionRealTimeLaneStatus_t *pLanes)
{
    const int64 usecNow = GetLocalTimestampUsec();
    if (pLanes) {
        if (nLanes < 0 || nLanes > m_senderState.NumLanes()) {
            SpewBug("Invalid lane count %d; Connection only has %d lanes configured\n", nLanes, m_senderState.NumLanes());
            return k_EResultInvalidParam;
        }
    } else if (nLanes != 0) {
        SpewBug("Number of lanes must be zero if array pointer is nonzero\n");
        return k_EResultInvalidParam;
    }
    if (pStatus) {
        std::memset(pStatus, 0, sizeof(*pStatus));
        pStatus->m_eState = std::max(int(GetState()), 0);
        pStatus->m_nPing = m_statsEndToEnd.m_ping.m_nSmoothedPing;
        pStatus->m_flConnectionQualityLocal = m_statsEndToEnd.LocalQuality();
        pStatus->m_flConnectionQualityRemote = m_statsEndToEnd.RemoteQuality();
        pStatus->m_flOutPacketsPerSec = m_statsEndToEnd.m_sent.m_packets.m_flRate;
        pStatus->m_flOutBytesPerSec = m_statsEndToEnd.m_sent.m_bytes.m_flRate;
        pStatus->m_flInPacketsPerSec = m_statsEndToEnd.m_recv.m_packets.m_flRate;
        pStatus->m_flInBytesPerSec = m_statsEndToEnd.m_recv.m_bytes.m_flRate;
        pStatus->m_usecMaxJitter = m_statsEndToEnd.m_usecPeakJitterSinceStatusQuery;
        m_statsEndToEnd.m_usecPeakJitterSinceStatusQuery = -1;
    }
    SNP_PopulateRealTimeStatus(pStatus, nLanes, pLanes, usecNow);
    return k_EResultOK;
}

void CKelvoNetworkConnectionBase::RefreshPacketSizeLimits(bool bForce)
{
    const int nMTU = m_connectionConfig.MTU_PacketSize.Get();
    if (bForce) {
        AssertMsg(m_senderState.m_cbSentUnackedReliable == 0, "m_senderState.m_cbSentUnackedReliable == 0");
        AssertMsg(m_senderState.m_listReadyRetryReliableRange.IsEmpty(), "m_senderState.m_listReadyRetryReliableRange.IsEmpty()");
        AssertMsg(m_senderState.m_listSentReliableSegments.IsEmpty(), "m_senderState.m_listSentReliableSegments.IsEmpty()");
    } else {
        if (nMTU == m_cbPacketSizeLimit)
            return;
        if (nMTU < m_cbPacketSizeLimit &&
            (m_senderState.m_cbSentUnackedReliable > 0 || !m_senderState.m_listReadyRetryReliableRange.IsEmpty()))
            return;
    }
    m_cbPacketSizeLimit = nMTU;
    m_cbMaxPlaintextPayload = m_cbPacketSizeLimit - k_cbKelvoNetworkingSocketsNoFragmentHeaderReserve - m_cbCryptOverhead;
    m_cbMaxUnfragmentedMessage = m_cbMaxPlaintextPayload - k_cbMaxUnfragmentedMessageReserve;
    m_cbMaxReliableSegment = m_cbMaxPlaintextPayload - k_cbMaxReliableSegmentReserve;
}

// ---------------------------------------------------------------------------------------------
// Poll groups
// ---------------------------------------------------------------------------------------------

CKelvoNetworkPollGroup::CKelvoNetworkPollGroup(IConnectionSocketsInterface *pInterface)
    : m_pKelvoNetworkingSocketsInterface(pInterface)
{
    m_queueRecvMessages.m_pGuardLock = &g_lockAllRecvMessageQueues;
}

CKelvoNetworkPollGroup::~CKelvoNetworkPollGroup()
{
    while (!m_vecConnections.empty()) {
        CKelvoNetworkConnectionBase *pConn = m_vecConnections.back();
        ConnectionScopeLock lock(pConn->GetLock());
        pConn->RemoveFromPollGroup();
    }
    Assert(m_queueRecvMessages.empty());
}

} // namespace KelvoNetworkingSocketsLib
