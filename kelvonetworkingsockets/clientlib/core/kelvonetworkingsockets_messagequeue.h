// Message objects and the intrusive queues they sit in. A message carries two link sets, so it
// can be in a connection's queue and a poll group's queue at once without any allocation;
// taking it out of either takes it out of both.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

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
    // A block from the calling thread's cache (or the allocator) for an object and a payload of
    // cbSize bytes, the object not made yet (InitInBlock makes it); null when out of memory.
    static void *TakeBlock(uint32 cbSize);
    static void DefaultFreePayload(KelvoNetworkingMessage_t *pMsg);
    // Frees payload and object; the message must be in no queue.
    static void DefaultRelease(KelvoNetworkingMessage_t *pMsg);
    // Releases n messages (each as its Release does), those with the default release without
    // a call through their pointer each; none may be in a queue.
    static void ReleaseMany(CKelvoNetworkingMessage *const *ppMsgs, int n);
    // Releases the n messages of a chain that was taken out of its queues whole: pFirst and
    // those after it through pLinks' next links, which (like the others of both link sets) may
    // still name their neighbours and old queue; nothing else may use them.
    static void ReleaseTakenChain(CKelvoNetworkingMessage *pFirst, int n, LinkSet pLinks);

    // Queue operations; the caller holds the queue's guard lock.
    void LinkToQueueTail(LinkSet pLinks, CKelvoNetworkingMessageQueue *pQueue);
    // Before pSuccessor (which is in pQueue through pLinks); a null successor appends.
    void LinkBefore(CKelvoNetworkingMessage *pSuccessor, LinkSet pLinks, CKelvoNetworkingMessageQueue *pQueue);
    // Nothing when that link set is in no queue.
    void UnlinkFromQueue(LinkSet pLinks);
    // Takes the message off the head of both queues it is first in (primary and secondary links).
    void UnlinkHeadOfBoth()
    {
        PopHead(&CKelvoNetworkingMessage::m_links);
        PopHead(&CKelvoNetworkingMessage::m_linksSecondaryQueue);
    }
    void Unlink()
    {
        UnlinkFromQueue(&CKelvoNetworkingMessage::m_links);
        UnlinkFromQueue(&CKelvoNetworkingMessage::m_linksSecondaryQueue);
    }

    MessageLinks m_links;
    MessageLinks m_linksSecondaryQueue;

    // Unlinks the message from the head of its queue through pLinks (it must be the head).
    void PopHead(LinkSet pLinks);

    // What the message protocol keeps of a message it is sending: the time after which it must
    // go out (0 = no Nagle delay) and, for a reliable message, its place in the lane's stream,
    // the references its sent segments and its queue place hold, and its header bytes.
    struct SNPSendFields
    {
        int64 m_usecNagle = 0;
        int64 m_nReliableStreamPos = 0;
        int m_nSentReliableSegRefCount = 0;
        // Its sent segments not yet acknowledged (a retry is the same segment); the segment
        // pool's 16-bit handles bound it. Kept to 16 bits with the header size beside it, so
        // that the object keeps its size.
        uint16 m_nSegsNotAcked = 0;
        uint16 m_cbReliableHeader = 0;
        uint8 m_reliableHeader[16] = {};
    } m_snp;

    // Makes the message object at the front of a block from the message block cache, as New
    // does (pSender copied), for a payload of cbSize bytes that fits in the block. Cannot fail:
    // the block is the caller's, and its size is not checked.
    static CKelvoNetworkingMessage *InitInBlock(void *pBlock, uint32 cbSize, const KelvoNetworkingIdentity &sender);
    // What every message received from one packet carries alike.
    struct ReceivedStamp
    {
        const KelvoNetworkingIdentity *m_pSender;
        HKelvoNetConnection m_conn;
        int64 m_nConnectionUserData;
        int64 m_usecWhenReceived;
        uint16 m_idxLane;
        CKelvoNetworkingMessageQueue *m_pQueue; // the receive queue its primary links name
    };
    // What every small message received from one packet starts as, built once per packet into
    // pImage (k_cbMessageObject bytes, aligned as the object): the stamp applied, the default
    // release and payload freeing, stamp's queue named through the primary links and in no
    // other, no payload yet. InitReceivedFromImage copies it.
    static void MakeReceivedImage(void *pImage, const ReceivedStamp &stamp);
    // Makes the message object at the front of a block from the message block cache as a copy
    // of pImage (MakeReceivedImage's), with a payload of 1 to k_cbSmallMessagePayload bytes in
    // the block (not copied) and number nMsgNum; its neighbours are the caller's to link. The
    // copy is a run of wide moves, as wide as the code it is compiled into allows. Cannot fail:
    // the block and the image are the caller's, their sizes not checked.
    static CKelvoNetworkingMessage *InitReceivedFromImage(void *pBlock, const void *pImage, uint32 cbSize,
                                                          int64 nMsgNum);

private:
    CKelvoNetworkingMessage() = default;
    ~CKelvoNetworkingMessage() = default;
};

// A message object and its payload live in one block of the message block cache: a small
// prefix naming the block's size class, the object, then the payload.
constexpr size_t k_cbMessageBlockPrefix = 16;
constexpr size_t k_cbMessageObject = (sizeof(CKelvoNetworkingMessage) + 15) & ~size_t(15);
// Payloads up to this size take the smallest block class.
constexpr uint32 k_cbSmallMessagePayload = 128;
// AddressSanitizer builds reuse no block (each is allocated for its exact size), so that a use
// after release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_bReuseMessageBlocks = false;
#else
constexpr bool k_bReuseMessageBlocks = true;
#endif

// The first and the last N bytes of cb (N <= cb <= 2N) between buffers that do not overlap:
// all cb of them.
template <size_t N>
inline void CopyHeadAndTail(uint8 *d, const uint8 *s, size_t cb)
{
    std::memcpy(d, s, N);
    std::memcpy(d + cb - N, s + cb - N, N);
}

// Copies 32 bytes between buffers that do not overlap in one move of the compiler's own 32-byte
// vector: a single instruction in code built for 256-bit vectors, two in SSE2 code (a 32-byte
// memcpy is split into two 16-byte moves either way).
__attribute__((always_inline)) inline void CopyMove32(void *pDst, const void *pSrc)
{
    typedef char Move32 __attribute__((vector_size(32), aligned(1), may_alias));
    *static_cast<Move32 *>(pDst) = *static_cast<const Move32 *>(pSrc);
}

// Copies cb bytes between buffers that do not overlap; up to 64 bytes inline, as two
// overlapping moves of the largest power of two that fits (the payloads of small messages,
// where a call to the C library's copy costs more than the copy).
inline void CopyMessageBytes(void *pDst, const void *pSrc, size_t cb)
{
    uint8 *d = static_cast<uint8 *>(pDst);
    const uint8 *s = static_cast<const uint8 *>(pSrc);
    if (cb > 64) {
        std::memcpy(d, s, cb);
    } else if (cb >= 32) {
        CopyHeadAndTail<32>(d, s, cb);
    } else if (cb >= 16) {
        CopyHeadAndTail<16>(d, s, cb);
    } else if (cb >= 8) {
        CopyHeadAndTail<8>(d, s, cb);
    } else if (cb >= 4) {
        CopyHeadAndTail<4>(d, s, cb);
    } else if (cb > 0) {
        const uint8 a = s[0], b = s[cb / 2], c = s[cb - 1];
        d[0] = a;
        d[cb / 2] = b;
        d[cb - 1] = c;
    }
}

// Blocks for small messages (payloads up to k_cbSmallMessagePayload bytes) taken from the
// calling thread's block cache several at a time, for a run of messages made on one thread
// (the small messages of one received packet); what is left goes back to that cache when the
// reserve ends. Not shared between threads.
class CSmallMessageBlockReserve
{
public:
    CSmallMessageBlockReserve() = default;
    CSmallMessageBlockReserve(const CSmallMessageBlockReserve &) = delete;
    CSmallMessageBlockReserve &operator=(const CSmallMessageBlockReserve &) = delete;
    ~CSmallMessageBlockReserve() { GiveBack(); }

    // A message with a payload of cbSize <= k_cbSmallMessagePayload bytes, set up as New(cbSize,
    // &sender) sets it. Null (after New's log line) when no block can be allocated.
    CKelvoNetworkingMessage *New(uint32 cbSize, const KelvoNetworkingIdentity &sender)
    {
        if (!k_bReuseMessageBlocks)
            return CKelvoNetworkingMessage::New(cbSize, &sender);
        if (m_nBlocks == 0 && !Refill(k_nBlocksPerRefill))
            return CKelvoNetworkingMessage::New(cbSize, &sender);
        return CKelvoNetworkingMessage::InitInBlock(m_arBlocks[--m_nBlocks], cbSize, sender);
    }
    // Gives the blocks not used back to the thread's cache.
    void GiveBack();

    // For a run of small messages made one after another (the received ones of a packet): the
    // n blocks at hand (n returned), the top of them in *pppTop (one past the last), which the
    // run takes from the top down with TakeAtHand, keeping the top in a local, and hands back
    // to ReturnAtHand when it ends. The reserve is topped up first towards nWant blocks (the
    // most the run can take, at most k_nMaxBlocks); 0 when no block can be had.
    // AddressSanitizer builds keep no blocks at hand: each TakeAtHand allocates one of the
    // exact size (null when out of memory), up to k_nMaxBlocks a run.
    int OpenAtHand(void *const **pppTop, int nWant)
    {
        *pppTop = m_arBlocks;
        if (!k_bReuseMessageBlocks)
            return k_nMaxBlocks;
        if (m_nBlocks < nWant && !Refill(nWant))
            return 0;
        *pppTop = m_arBlocks + m_nBlocks;
        return m_nBlocks;
    }
    // The block on top (never null: the run takes no more than OpenAtHand counted); in
    // AddressSanitizer builds a new block of the exact size, null when out of memory.
    static void *TakeAtHand(void *const *&ppTop, uint32 cbSize)
    {
        if (!k_bReuseMessageBlocks)
            return CKelvoNetworkingMessage::TakeBlock(cbSize);
        return *--ppTop;
    }
    void ReturnAtHand(void *const *ppTop)
    {
        if (k_bReuseMessageBlocks)
            m_nBlocks = int(ppTop - m_arBlocks);
    }

private:
    // Tops the reserve up towards nWant blocks (at most k_nMaxBlocks) from the thread's cache, or
    // one from the allocator when the cache has none. False when the reserve is still empty (the
    // cache is empty and the allocator failed).
    bool Refill(int nWant);
    // A packet carries up to about 60 small messages: its run takes the blocks for all of them
    // at once; a message made alone takes a few more than it needs.
    static constexpr int k_nMaxBlocks = 64;
    static constexpr int k_nBlocksPerRefill = 16;
    void *m_arBlocks[k_nMaxBlocks];
    int m_nBlocks = 0;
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
    // caller owns them. Returns how many: 0 when the queue is empty or nMaxMessages is not
    // positive (ppOutMessages untouched then).
    int RemoveMessages(KelvoNetworkingMessage_t **ppOutMessages, int nMaxMessages);
    // Appends n messages, in that order, through link set pLinks (in no queue there); the caller
    // holds the guard lock.
    void AppendChain(CKelvoNetworkingMessage *const *ppMsgs, int n, CKelvoNetworkingMessage::LinkSet pLinks);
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

inline void CKelvoNetworkingMessage::PopHead(LinkSet pLinks)
{
    MessageLinks &l = this->*pLinks;
    CKelvoNetworkingMessageQueue &q = *l.m_pQueue;
    AssertMsg(q.m_pFirst == this && !l.m_pPrev, "message not at the head of its queue");
    q.m_pFirst = l.m_pNext;
    if (l.m_pNext)
        (l.m_pNext->*pLinks).m_pPrev = nullptr;
    else
        q.m_pLast = nullptr;
    --q.m_nMessageCount;
    q.m_nMessageSize -= m_cbSize;
    l = MessageLinks{};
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

// As InitInBlock's declaration: never null, nothing checked.
inline CKelvoNetworkingMessage *CKelvoNetworkingMessage::InitInBlock(void *pBlock, uint32 cbSize,
                                                                     const KelvoNetworkingIdentity &sender)
{
    CKelvoNetworkingMessage *pMsg = new (static_cast<char *>(pBlock) + k_cbMessageBlockPrefix) CKelvoNetworkingMessage;
    pMsg->m_pPayload = nullptr;
    pMsg->m_pfnFreePayload = nullptr;
    if (cbSize > 0) {
        pMsg->m_pPayload = reinterpret_cast<char *>(pMsg) + k_cbMessageObject;
        pMsg->m_pfnFreePayload = DefaultFreePayload;
    }
    pMsg->m_cbSize = int(cbSize);
    pMsg->m_conn = k_HKelvoNetConnection_Invalid;
    pMsg->m_identitySender = sender;
    pMsg->m_nConnectionUserData = 0;
    pMsg->m_usecWhenReceived = 0;
    pMsg->m_nMessageNumber = 0;
    pMsg->m_pfnRelease = DefaultRelease;
    pMsg->m_nChannel = -1;
    pMsg->m_nFlags = 0;
    pMsg->m_nUserData = 0;
    pMsg->m_idxLane = 0;
    pMsg->_pad1__ = 0;
    return pMsg; // the links and the send fields were set by the constructor
}

inline void CKelvoNetworkingMessage::MakeReceivedImage(void *pImage, const ReceivedStamp &stamp)
{
    CKelvoNetworkingMessage *pMsg = new (pImage) CKelvoNetworkingMessage;
    pMsg->m_pPayload = nullptr;
    pMsg->m_cbSize = 0;
    pMsg->m_conn = stamp.m_conn;
    pMsg->m_identitySender = *stamp.m_pSender;
    pMsg->m_nConnectionUserData = stamp.m_nConnectionUserData;
    pMsg->m_usecWhenReceived = stamp.m_usecWhenReceived;
    pMsg->m_nMessageNumber = 0;
    pMsg->m_pfnFreePayload = DefaultFreePayload;
    pMsg->m_pfnRelease = DefaultRelease;
    pMsg->m_nChannel = -1;
    pMsg->m_nFlags = 0;
    pMsg->m_nUserData = 0;
    pMsg->m_idxLane = stamp.m_idxLane;
    pMsg->_pad1__ = 0;
    pMsg->m_links.m_pQueue = stamp.m_pQueue; // the other links and the send fields were set by the constructor
}

// The image's bytes after the payload pointer, size and connection (every other field) are
// copied in 32-byte moves.
constexpr size_t k_cbReceivedImageHead = 16;
constexpr size_t k_cbReceivedImageCopy = k_cbMessageObject - k_cbReceivedImageHead;
static_assert(offsetof(KelvoNetworkingMessage_t, m_identitySender) == k_cbReceivedImageHead &&
                  k_cbReceivedImageCopy % 32 == 0,
              "the image is copied from the sender identity on, in whole 32-byte moves");

// As InitReceivedFromImage's declaration: never null, nothing checked.
inline CKelvoNetworkingMessage *CKelvoNetworkingMessage::InitReceivedFromImage(void *pBlock, const void *pImage,
                                                                               uint32 cbSize, int64 nMsgNum)
{
    char *const pObject = static_cast<char *>(pBlock) + k_cbMessageBlockPrefix;
    const char *const pFrom = static_cast<const char *>(pImage);
#pragma GCC unroll 16
    for (size_t i = k_cbReceivedImageHead; i < k_cbMessageObject; i += 32)
        CopyMove32(pObject + i, pFrom + i);
    CKelvoNetworkingMessage *pMsg = reinterpret_cast<CKelvoNetworkingMessage *>(pObject);
    pMsg->m_pPayload = pObject + k_cbMessageObject;
    pMsg->m_cbSize = int(cbSize);
    pMsg->m_conn = reinterpret_cast<const CKelvoNetworkingMessage *>(pImage)->m_conn;
    pMsg->m_nMessageNumber = nMsgNum;
    return pMsg;
}

// Storage for MakeReceivedImage.
struct alignas(32) ReceivedMessageImage
{
    unsigned char m_bytes[k_cbMessageObject];
};

inline void CKelvoNetworkingMessageQueue::AppendChain(CKelvoNetworkingMessage *const *ppMsgs, int n,
                                                      CKelvoNetworkingMessage::LinkSet pLinks)
{
    if (n <= 0)
        return;
    CKelvoNetworkingMessage *pPrev = m_pLast;
    if (pPrev)
        (pPrev->*pLinks).m_pNext = ppMsgs[0];
    else
        m_pFirst = ppMsgs[0];
    int cbTotal = 0;
    for (int i = 0; i < n; ++i) {
        CKelvoNetworkingMessage *pMsg = ppMsgs[i];
        MessageLinks &l = pMsg->*pLinks;
        Assert(l.m_pQueue == nullptr);
        l.m_pQueue = this;
        l.m_pPrev = pPrev;
        l.m_pNext = i + 1 < n ? ppMsgs[i + 1] : nullptr;
        cbTotal += pMsg->m_cbSize;
        pPrev = pMsg;
    }
    m_pLast = pPrev;
    m_nMessageCount += n;
    m_nMessageSize += cbTotal;
}

// Guards every connection and poll-group receive queue ("all_recv_msg_queue").
extern NamedPlainLock g_lockAllRecvMessageQueues;

} // namespace KelvoNetworkingSocketsLib
