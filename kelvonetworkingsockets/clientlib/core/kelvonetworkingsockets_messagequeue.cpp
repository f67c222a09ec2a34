// Message objects and their intrusive queues.
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_messagequeue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace KelvoNetworkingSocketsLib {

NamedPlainLock g_lockAllRecvMessageQueues("all_recv_msg_queue");

namespace {

// Blocks of a size class are kept for reuse when released: messages are usually made on one
// thread and released on another, and the C allocator's slow path for such blocks cost more
// than the rest of a pipe hand-over.
constexpr size_t k_cbBlockPrefix = k_cbMessageBlockPrefix;
constexpr uint32 k_cbPayloadClasses[] = {k_cbSmallMessagePayload, 512, 1280, 2048};
constexpr int k_nPayloadClasses = int(sizeof(k_cbPayloadClasses) / sizeof(k_cbPayloadClasses[0]));
// Blocks kept per class: at most about 2.2 MB in all.
constexpr size_t k_nMaxKeptBlocksPerClass = 512;
// The class of a block allocated for its exact size.
constexpr uint32 k_nExactSizeClass = 0xFFFFFFFFu;
constexpr bool k_bReuseBlocks = k_bReuseMessageBlocks;

struct BlockPrefix
{
    uint32 m_nClass;
};
static_assert(sizeof(BlockPrefix) <= k_cbBlockPrefix);

class CMessageBlockCache
{
public:
    // A block holding an object and at least cbPayload payload bytes; null when out of memory.
    // Any thread.
    void *Take(uint32 cbPayload)
    {
        const uint32 nClass = ClassFor(cbPayload);
        if (nClass != k_nExactSizeClass) {
            std::lock_guard<std::mutex> lock(m_classes[nClass].m_mutex);
            std::vector<void *> &kept = m_classes[nClass].m_vecKept;
            if (!kept.empty()) {
                void *pBlock = kept.back();
                kept.pop_back();
                return pBlock;
            }
        }
        return NewBlock(nClass, cbPayload);
    }

    // Keeps the block for reuse or frees it. Any thread.
    void Give(void *pBlock)
    {
        const uint32 nClass = static_cast<BlockPrefix *>(pBlock)->m_nClass;
        if (nClass != k_nExactSizeClass) {
            std::lock_guard<std::mutex> lock(m_classes[nClass].m_mutex);
            std::vector<void *> &kept = m_classes[nClass].m_vecKept;
            if (kept.size() < k_nMaxKeptBlocksPerClass) {
                kept.push_back(pBlock);
                return;
            }
        }
        std::free(pBlock);
    }

    // Up to nMax kept blocks of a class into ppOut under one lock; how many.
    int TakeKept(uint32 nClass, void **ppOut, int nMax)
    {
        std::lock_guard<std::mutex> lock(m_classes[nClass].m_mutex);
        std::vector<void *> &kept = m_classes[nClass].m_vecKept;
        int n = 0;
        while (n < nMax && !kept.empty()) {
            ppOut[n++] = kept.back();
            kept.pop_back();
        }
        return n;
    }
    // Keeps (or frees, past the limit) n blocks of a class under one lock.
    void GiveKept(uint32 nClass, void *const *ppBlocks, int n)
    {
        std::lock_guard<std::mutex> lock(m_classes[nClass].m_mutex);
        std::vector<void *> &kept = m_classes[nClass].m_vecKept;
        for (int i = 0; i < n; ++i) {
            if (kept.size() < k_nMaxKeptBlocksPerClass)
                kept.push_back(ppBlocks[i]);
            else
                std::free(ppBlocks[i]);
        }
    }

    static uint32 ClassFor(uint32 cbPayload)
    {
        if (!k_bReuseBlocks)
            return k_nExactSizeClass;
        for (int i = 0; i < k_nPayloadClasses; ++i)
            if (cbPayload <= k_cbPayloadClasses[i])
                return uint32(i);
        return k_nExactSizeClass;
    }
    static void *NewBlock(uint32 nClass, uint32 cbPayload)
    {
        const size_t cbPayloadRoom = nClass == k_nExactSizeClass ? size_t(cbPayload) : k_cbPayloadClasses[nClass];
        void *pBlock = std::malloc(k_cbBlockPrefix + k_cbMessageObject + cbPayloadRoom);
        if (pBlock)
            static_cast<BlockPrefix *>(pBlock)->m_nClass = nClass;
        return pBlock;
    }

private:
    struct SizeClass
    {
        std::mutex m_mutex;
        std::vector<void *> m_vecKept;
    };
    SizeClass m_classes[k_nPayloadClasses];
};

// Never destroyed: messages may be released by static destructors and threads ending at exit.
CMessageBlockCache &BlockCache()
{
    static CMessageBlockCache *s_pCache = new CMessageBlockCache;
    return *s_pCache;
}

// Each thread keeps a few blocks of every class in front of the shared cache, so that taking
// and giving blocks needs no lock in the common case: the sockets thread releases the messages
// it sent and makes the ones it receives, the application the other way round, so both keep
// reusing their own. Blocks move to and from the shared cache half a front at a time, and a
// thread's front goes back to it when the thread ends; a release after that (in a later
// thread-exit destructor) goes to the shared cache directly. The smallest class keeps more: a
// packet carries up to about 60 small messages, and a front smaller than a packet's worth
// sends blocks through the shared cache's lock with every packet.
constexpr int k_nThreadKeptSmall = 128;
constexpr int k_nThreadKeptLarger = 32;
constexpr int ThreadKept(uint32 nClass) { return nClass == 0 ? k_nThreadKeptSmall : k_nThreadKeptLarger; }
thread_local bool t_bThreadFrontGone = false;

struct CThreadBlockFront
{
    void *m_arBlocks[k_nPayloadClasses][k_nThreadKeptSmall];
    int m_nBlocks[k_nPayloadClasses] = {};

    ~CThreadBlockFront()
    {
        for (int c = 0; c < k_nPayloadClasses; ++c)
            BlockCache().GiveKept(uint32(c), m_arBlocks[c], m_nBlocks[c]);
        t_bThreadFrontGone = true;
    }
    void *Take(uint32 nClass)
    {
        int &n = m_nBlocks[nClass];
        if (n == 0)
            n = BlockCache().TakeKept(nClass, m_arBlocks[nClass], ThreadKept(nClass) / 2);
        return n > 0 ? m_arBlocks[nClass][--n] : nullptr;
    }
    void Give(uint32 nClass, void *pBlock)
    {
        int &n = m_nBlocks[nClass];
        if (n == ThreadKept(nClass)) {
            n -= ThreadKept(nClass) / 2;
            BlockCache().GiveKept(nClass, m_arBlocks[nClass] + n, ThreadKept(nClass) / 2);
        }
        m_arBlocks[nClass][n++] = pBlock;
    }
    // Up to nMax blocks of a class (the front refilled from the shared cache first when it is
    // empty); how many.
    int TakeMany(uint32 nClass, void **ppOut, int nMax)
    {
        int &n = m_nBlocks[nClass];
        if (n == 0)
            n = BlockCache().TakeKept(nClass, m_arBlocks[nClass], ThreadKept(nClass) / 2);
        const int nTake = std::min(n, nMax);
        n -= nTake;
        std::memcpy(ppOut, m_arBlocks[nClass] + n, sizeof(void *) * size_t(nTake));
        return nTake;
    }
    // Keeps nGive blocks of a class, half a front at a time going on to the shared cache when
    // the front is full.
    void GiveMany(uint32 nClass, void *const *ppBlocks, int nGive)
    {
        int &n = m_nBlocks[nClass];
        while (nGive > 0) {
            if (n == ThreadKept(nClass)) {
                n -= ThreadKept(nClass) / 2;
                BlockCache().GiveKept(nClass, m_arBlocks[nClass] + n, ThreadKept(nClass) / 2);
            }
            const int nPut = std::min(nGive, ThreadKept(nClass) - n);
            std::memcpy(m_arBlocks[nClass] + n, ppBlocks, sizeof(void *) * size_t(nPut));
            n += nPut;
            ppBlocks += nPut;
            nGive -= nPut;
        }
    }
};
thread_local CThreadBlockFront t_blockFront;

void *TakeBlock(uint32 cbPayload)
{
    const uint32 nClass = CMessageBlockCache::ClassFor(cbPayload);
    if (nClass == k_nExactSizeClass)
        return CMessageBlockCache::NewBlock(nClass, cbPayload);
    if (t_bThreadFrontGone)
        return BlockCache().Take(cbPayload);
    if (void *pBlock = t_blockFront.Take(nClass))
        return pBlock;
    return CMessageBlockCache::NewBlock(nClass, cbPayload);
}

void GiveBlock(void *pBlock)
{
    const uint32 nClass = static_cast<BlockPrefix *>(pBlock)->m_nClass;
    if (nClass == k_nExactSizeClass)
        std::free(pBlock);
    else if (t_bThreadFrontGone)
        BlockCache().Give(pBlock);
    else
        t_blockFront.Give(nClass, pBlock);
}

void *BlockOf(CKelvoNetworkingMessage *pMsg) { return reinterpret_cast<char *>(pMsg) - k_cbBlockPrefix; }
void *InlinePayloadOf(KelvoNetworkingMessage_t *pMsg) { return reinterpret_cast<char *>(pMsg) + k_cbMessageObject; }
// True when freeing the payload is nothing beyond giving back the message's block: none, no
// function to free it, or the default one with the payload in the block. The payload in the
// block is tested first (the common case: one compare each for the pointer and the function).
bool BPayloadGoesWithBlock(KelvoNetworkingMessage_t *pMsg)
{
    if (pMsg->m_pPayload == InlinePayloadOf(pMsg))
        return pMsg->m_pfnFreePayload == CKelvoNetworkingMessage::DefaultFreePayload || !pMsg->m_pfnFreePayload;
    return !pMsg->m_pPayload || !pMsg->m_pfnFreePayload;
}

} // namespace

CKelvoNetworkingMessage *CKelvoNetworkingMessage::New(uint32 cbSize, const KelvoNetworkingIdentity *pSender)
{
    void *pBlock = TakeBlock(cbSize);
    if (!pBlock) {
        if (cbSize > 0)
            SpewError("Failed to allocate %d-byte message buffer", int(cbSize));
        return nullptr;
    }
    if (pSender)
        return InitInBlock(pBlock, cbSize, *pSender); // vector moves, cheaper than the clear's string store
    static const KelvoNetworkingIdentity s_identityInvalid = {};
    return InitInBlock(pBlock, cbSize, s_identityInvalid);
}

void *CKelvoNetworkingMessage::TakeBlock(uint32 cbSize) { return KelvoNetworkingSocketsLib::TakeBlock(cbSize); }

bool CSmallMessageBlockReserve::Refill(int nWant)
{
    const int nTake = std::min(nWant, k_nMaxBlocks) - m_nBlocks;
    if (nTake > 0) {
        if (t_bThreadFrontGone)
            m_nBlocks += BlockCache().TakeKept(0, m_arBlocks + m_nBlocks, nTake);
        else
            m_nBlocks += t_blockFront.TakeMany(0, m_arBlocks + m_nBlocks, nTake);
    }
    if (m_nBlocks == 0) {
        if (void *pBlock = CMessageBlockCache::NewBlock(0, k_cbSmallMessagePayload))
            m_arBlocks[m_nBlocks++] = pBlock;
    }
    return m_nBlocks > 0;
}

void CSmallMessageBlockReserve::GiveBack()
{
    if (m_nBlocks == 0)
        return;
    if (t_bThreadFrontGone)
        BlockCache().GiveKept(0, m_arBlocks, m_nBlocks);
    else
        t_blockFront.GiveMany(0, m_arBlocks, m_nBlocks);
    m_nBlocks = 0;
}

void CKelvoNetworkingMessage::DefaultFreePayload(KelvoNetworkingMessage_t *pMsg)
{
    // The payload New made lives in the message's own block and goes with it.
    if (pMsg->m_pPayload != InlinePayloadOf(pMsg))
        std::free(pMsg->m_pPayload);
    pMsg->m_pPayload = nullptr;
}

void CKelvoNetworkingMessage::DefaultRelease(KelvoNetworkingMessage_t *pIMsg)
{
    CKelvoNetworkingMessage *pMsg = static_cast<CKelvoNetworkingMessage *>(pIMsg);
    // A payload in the message's own block goes with the block: no call for it.
    if (!BPayloadGoesWithBlock(pMsg))
        pMsg->m_pfnFreePayload(pMsg);
    pMsg->m_pPayload = nullptr;
    // In no queue: every link of both sets is null (one test for the six).
    const MessageLinks &a = pMsg->m_links, &b = pMsg->m_linksSecondaryQueue;
    AssertMsg(!(uintptr_t(a.m_pQueue) | uintptr_t(a.m_pPrev) | uintptr_t(a.m_pNext) | uintptr_t(b.m_pQueue) |
                uintptr_t(b.m_pPrev) | uintptr_t(b.m_pNext)),
              "message released while linked into a queue");
    pMsg->~CKelvoNetworkingMessage();
    GiveBlock(BlockOf(pMsg));
}

void CKelvoNetworkingMessage::ReleaseMany(CKelvoNetworkingMessage *const *ppMsgs, int n)
{
    // Small blocks of messages with the default release and their payload in their own block
    // go back to the thread's cache together; every other message is released on its own.
    constexpr int k_nMaxGathered = 64;
    void *arSmall[k_nMaxGathered];
    int nSmall = 0;
    for (int i = 0; i < n; ++i) {
        CKelvoNetworkingMessage *pMsg = ppMsgs[i];
        void *pBlock = BlockOf(pMsg);
        if (!k_bReuseBlocks || t_bThreadFrontGone || pMsg->m_pfnRelease != DefaultRelease || !BPayloadGoesWithBlock(pMsg) ||
            static_cast<BlockPrefix *>(pBlock)->m_nClass != 0) {
            pMsg->m_pfnRelease(pMsg);
            continue;
        }
        const MessageLinks &a = pMsg->m_links, &b = pMsg->m_linksSecondaryQueue;
        AssertMsg(!(uintptr_t(a.m_pQueue) | uintptr_t(a.m_pPrev) | uintptr_t(a.m_pNext) | uintptr_t(b.m_pQueue) |
                    uintptr_t(b.m_pPrev) | uintptr_t(b.m_pNext)),
                  "message released while linked into a queue");
        pMsg->m_pPayload = nullptr;
        pMsg->~CKelvoNetworkingMessage();
        if (nSmall == k_nMaxGathered) {
            t_blockFront.GiveMany(0, arSmall, nSmall);
            nSmall = 0;
        }
        arSmall[nSmall++] = pBlock;
    }
    if (nSmall > 0)
        t_blockFront.GiveMany(0, arSmall, nSmall);
}

void CKelvoNetworkingMessage::ReleaseTakenChain(CKelvoNetworkingMessage *pFirst, int n, LinkSet pLinks)
{
    // As ReleaseMany, walking the chain; the stale links need no clearing for the blocks that
    // go back to the cache (a block's next message gets fresh ones), only for the others.
    constexpr int k_nMaxGathered = 64;
    void *arSmall[k_nMaxGathered];
    CKelvoNetworkingMessage *pMsg = pFirst;
    // A message that does not go back to the cache with the others: its own release, unlinked.
    const auto ReleaseAlone = [](CKelvoNetworkingMessage *p) {
        p->m_links = MessageLinks{};
        p->m_linksSecondaryQueue = MessageLinks{};
        p->m_pfnRelease(p);
    };
    if (!k_bReuseBlocks || t_bThreadFrontGone) {
        for (int i = 0; i < n; ++i) {
            CKelvoNetworkingMessage *pNext = (pMsg->*pLinks).m_pNext;
            ReleaseAlone(pMsg);
            pMsg = pNext;
        }
        return;
    }
    // Up to k_nMaxGathered at a time, so that a message's own checks are its release and payload.
    while (n > 0) {
        const int nPass = std::min(n, k_nMaxGathered);
        n -= nPass;
        int nSmall = 0;
        for (int i = 0; i < nPass; ++i) {
            CKelvoNetworkingMessage *pNext = (pMsg->*pLinks).m_pNext;
            void *pBlock = BlockOf(pMsg);
            if (pMsg->m_pfnRelease == DefaultRelease && BPayloadGoesWithBlock(pMsg) &&
                static_cast<BlockPrefix *>(pBlock)->m_nClass == 0) {
                arSmall[nSmall++] = pBlock;
            } else {
                ReleaseAlone(pMsg);
            }
            pMsg = pNext;
        }
        if (nSmall > 0)
            t_blockFront.GiveMany(0, arSmall, nSmall);
    }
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
