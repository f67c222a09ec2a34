// Message objects and the intrusive queues they sit in. A message carries two link sets, so it
// can be in a connection's queue and a poll group's queue at once without any allocation;
// taking it out of either takes it out of both.
#pragma once

#include "kelvonetworkingsockets/kelvonetworkingmessages.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkingMessage;
struct CKelvoNetworkingMessageQueue;

struct MessageLinks
{
    CKelvoNetworkingMessageQueue *m_pQueue = nullptr;
    CKelvoNetworkingMessage *m_pPrev = nullptr;
    CKelvoNetworkingMessage *m_pNext = nullptr;
};

class CKelvoNetworkingMessage : public KelvoNetworkingMessage_t
{
public:
    typedef MessageLinks CKelvoNetworkingMessage::*LinkSet;

    // A message with a payload of exactly cbSize bytes (none for 0); the payload is not
    // cleared. Null (after a level-2 log line) when the payload cannot be allocated. The sender
    // identity is invalid, or a copy of *pSender when given (the receive path's stamp).
    static CKelvoNetworkingMessage *New(uint32 cbSize, const KelvoNetworkingIdentity *pSender = nullptr);
    static void DefaultFreePayload(KelvoNetworkingMessage_t *pMsg);
    // Frees payload and object; the message must be in no queue.
    static void DefaultRelease(KelvoNetworkingMessage_t *pMsg);

    // Queue operations; the caller holds the queue's guard lock.
    void LinkToQueueTail(LinkSet pLinks, CKelvoNetworkingMessageQueue *pQueue);
    // Before pSuccessor (which is in pQueue through pLinks); a null successor appends.
    void LinkBefore(CKelvoNetworkingMessage *pSuccessor, LinkSet pLinks, CKelvoNetworkingMessageQueue *pQueue);
    // Nothing when that link set is in no queue.
    void UnlinkFromQueue(LinkSet pLinks);
    void Unlink()
    {
        UnlinkFromQueue(&CKelvoNetworkingMessage::m_links);
        UnlinkFromQueue(&CKelvoNetworkingMessage::m_linksSecondaryQueue);
    }

    MessageLinks m_links;
    MessageLinks m_linksSecondaryQueue;

    // What the message protocol keeps of a message it is sending: the time after which it must
    // go out (0 = no Nagle delay) and, for a reliable message, its place in the lane's stream,
    // the references its sent segments and its queue place hold, and its header bytes.
    struct SNPSendFields
    {
        int64 m_usecNagle = 0;
        int64 m_nReliableStreamPos = 0;
        int m_nSentReliableSegRefCount = 0;
        int m_cbReliableHeader = 0;
        uint8 m_reliableHeader[16] = {};
    } m_snp;

private:
    CKelvoNetworkingMessage() = default;
    ~CKelvoNetworkingMessage() = default;
};

// A doubly linked list over one link set, with a message count and a byte total kept as
// messages come and go. It does not own its messages: PurgeMessages releases them.
struct CKelvoNetworkingMessageQueue
{
    CKelvoNetworkingMessage *m_pFirst = nullptr;
    CKelvoNetworkingMessage *m_pLast = nullptr;
    NamedPlainLock *m_pGuardLock = nullptr;
    int m_nMessageCount = 0;
    int m_nMessageSize = 0;

    bool IsEmpty() const { return m_pFirst == nullptr; }
    bool empty() const { return IsEmpty(); }
    // Unlinks (both link sets) and releases every message.
    void PurgeMessages();
    // Takes up to nMaxMessages from the head into ppOutMessages (both link sets unlinked); the
    // caller owns them. Returns how many.
    int RemoveMessages(KelvoNetworkingMessage_t **ppOutMessages, int nMaxMessages);
};

// The two queue operations of every message sent and received, inline so that each link set
// is a fixed offset where they are used.
inline void CKelvoNetworkingMessage::LinkToQueueTail(LinkSet pLinks, CKelvoNetworkingMessageQueue *pQueue)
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

inline void CKelvoNetworkingMessage::UnlinkFromQueue(LinkSet pLinks)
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

// Guards every connection and poll-group receive queue ("all_recv_msg_queue").
extern NamedPlainLock g_lockAllRecvMessageQueues;

} // namespace KelvoNetworkingSocketsLib
