// Message objects and their intrusive queues.
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_messagequeue.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace KelvoNetworkingSocketsLib {

NamedPlainLock g_lockAllRecvMessageQueues("all_recv_msg_queue");

CKelvoNetworkingMessage *CKelvoNetworkingMessage::New(uint32 cbSize)
{
    CKelvoNetworkingMessage *pMsg = new (std::nothrow) CKelvoNetworkingMessage;
    if (!pMsg)
        return nullptr;
    pMsg->m_pPayload = nullptr;
    pMsg->m_pfnFreePayload = nullptr;
    if (cbSize > 0) {
        pMsg->m_pPayload = std::malloc(cbSize);
        if (!pMsg->m_pPayload) {
            delete pMsg;
            SpewError("Failed to allocate %d-byte message buffer", int(cbSize));
            return nullptr;
        }
        pMsg->m_pfnFreePayload = DefaultFreePayload;
    }
    pMsg->m_cbSize = int(cbSize);
    pMsg->m_conn = k_HKelvoNetConnection_Invalid;
    std::memset(&pMsg->m_identitySender, 0, sizeof(pMsg->m_identitySender));
    pMsg->m_nConnectionUserData = 0;
    pMsg->m_usecWhenReceived = 0;
    pMsg->m_nMessageNumber = 0;
    pMsg->m_pfnRelease = DefaultRelease;
    pMsg->m_nChannel = -1;
    pMsg->m_nFlags = 0;
    pMsg->m_idxLane = 0;
    pMsg->_pad1__ = 0;
    pMsg->m_snp = SNPSendFields{};
    return pMsg;
}

void CKelvoNetworkingMessage::DefaultFreePayload(KelvoNetworkingMessage_t *pMsg)
{
    std::free(pMsg->m_pPayload);
    pMsg->m_pPayload = nullptr;
}

void CKelvoNetworkingMessage::DefaultRelease(KelvoNetworkingMessage_t *pIMsg)
{
    CKelvoNetworkingMessage *pMsg = static_cast<CKelvoNetworkingMessage *>(pIMsg);
    if (pMsg->m_pPayload && pMsg->m_pfnFreePayload)
        pMsg->m_pfnFreePayload(pMsg);
    pMsg->m_pPayload = nullptr;
    Assert(!pMsg->m_links.m_pQueue);
    Assert(!pMsg->m_links.m_pPrev);
    Assert(!pMsg->m_links.m_pNext);
    Assert(!pMsg->m_linksSecondaryQueue.m_pQueue);
    Assert(!pMsg->m_linksSecondaryQueue.m_pPrev);
    Assert(!pMsg->m_linksSecondaryQueue.m_pNext);
    delete pMsg;
}

void CKelvoNetworkingMessage::LinkToQueueTail(LinkSet pLinks, CKelvoNetworkingMessageQueue *pQueue)
{
    MessageLinks &l = this->*pLinks;
    Assert(l.m_pQueue == nullptr);
    Assert(l.m_pPrev == nullptr);
    Assert(l.m_pNext == nullptr);
    if (pQueue->m_pLast) {
        Assert((pQueue->m_pLast->*pLinks).m_pNext == nullptr);
        (pQueue->m_pLast->*pLinks).m_pNext = this;
        l.m_pPrev = pQueue->m_pLast;
    } else {
        Assert(pQueue->m_pFirst == nullptr && pQueue->m_nMessageCount == 0);
        pQueue->m_pFirst = this;
        l.m_pPrev = nullptr;
    }
    l.m_pNext = nullptr;
    l.m_pQueue = pQueue;
    pQueue->m_pLast = this;
    ++pQueue->m_nMessageCount;
    Assert(m_cbSize >= 0);
    pQueue->m_nMessageSize += m_cbSize;
}

void CKelvoNetworkingMessage::LinkBefore(CKelvoNetworkingMessage *pSuccessor, LinkSet pLinks,
                                         CKelvoNetworkingMessageQueue *pQueue)
{
    if (!pSuccessor) {
        LinkToQueueTail(pLinks, pQueue);
        return;
    }
    MessageLinks &l = this->*pLinks;
    MessageLinks &s = pSuccessor->*pLinks;
    Assert(l.m_pQueue == nullptr && l.m_pPrev == nullptr && l.m_pNext == nullptr);
    Assert(!pQueue->IsEmpty());
    Assert(s.m_pQueue == pQueue);
    CKelvoNetworkingMessage *pPrev = s.m_pPrev;
    if (pPrev) {
        Assert(pQueue->m_pFirst != pSuccessor && (pPrev->*pLinks).m_pNext == pSuccessor);
        (pPrev->*pLinks).m_pNext = this;
    } else {
        Assert(pQueue->m_pFirst == pSuccessor);
        pQueue->m_pFirst = this;
    }
    l.m_pPrev = pPrev;
    l.m_pNext = pSuccessor;
    l.m_pQueue = pQueue;
    s.m_pPrev = this;
    ++pQueue->m_nMessageCount;
    pQueue->m_nMessageSize += m_cbSize;
}

void CKelvoNetworkingMessage::UnlinkFromQueue(LinkSet pLinks)
{
    MessageLinks &l = this->*pLinks;
    if (l.m_pQueue == nullptr) {
        Assert(l.m_pPrev == nullptr);
        Assert(l.m_pNext == nullptr);
        return;
    }
    CKelvoNetworkingMessageQueue &q = *l.m_pQueue;
    Assert(q.m_nMessageCount > 0);
    if (l.m_pPrev) {
        Assert(q.m_pFirst != this && (l.m_pPrev->*pLinks).m_pNext == this);
        (l.m_pPrev->*pLinks).m_pNext = l.m_pNext;
    } else {
        Assert(q.m_pFirst == this);
        q.m_pFirst = l.m_pNext;
    }
    if (l.m_pNext) {
        Assert(q.m_pLast != this && (l.m_pNext->*pLinks).m_pPrev == this);
        (l.m_pNext->*pLinks).m_pPrev = l.m_pPrev;
    } else {
        Assert(q.m_pLast == this);
        q.m_pLast = l.m_pPrev;
    }
    --q.m_nMessageCount;
    Assert(q.m_nMessageSize >= m_cbSize);
    q.m_nMessageSize -= m_cbSize;
    l.m_pQueue = nullptr;
    l.m_pPrev = nullptr;
    l.m_pNext = nullptr;
}

void CKelvoNetworkingMessageQueue::PurgeMessages()
{
    while (m_pFirst) {
        CKelvoNetworkingMessage *pMsg = m_pFirst;
        pMsg->Unlink();
        pMsg->m_pfnRelease(pMsg);
    }
    Assert(m_pLast == nullptr && m_nMessageCount == 0 && m_nMessageSize == 0);
}

int CKelvoNetworkingMessageQueue::RemoveMessages(KelvoNetworkingMessage_t **ppOutMessages, int nMaxMessages)
{
    int i = 0;
    while (m_pFirst && i < nMaxMessages) {
        CKelvoNetworkingMessage *pMsg = m_pFirst;
        ppOutMessages[i++] = pMsg;
        pMsg->Unlink();
    }
    return i;
}

} // namespace KelvoNetworkingSocketsLib
