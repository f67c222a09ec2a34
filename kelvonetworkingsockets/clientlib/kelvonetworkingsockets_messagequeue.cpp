// Message objects and their intrusive queues.
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_messagequeue.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace KelvoNetworkingSocketsLib {

NamedPlainLock g_lockAllRecvMessageQueues("all_recv_msg_queue");

namespace {

// A message object and its payload live in one block: a small prefix naming the block's size
// class, the object, then the payload. Blocks of a size class are kept for reuse when released:
// messages are usually made on one thread and released on another, and the C allocator's slow
// path for such blocks cost more than the rest of a pipe hand-over. AddressSanitizer builds reuse
// nothing, so that a use after release is still caught.
constexpr size_t k_cbBlockPrefix = 16;
constexpr size_t k_cbMessageObject = (sizeof(CKelvoNetworkingMessage) + 15) & ~size_t(15);
constexpr uint32 k_cbPayloadClasses[] = {128, 512, 1280, 2048};
constexpr int k_nPayloadClasses = int(sizeof(k_cbPayloadClasses) / sizeof(k_cbPayloadClasses[0]));
// Blocks kept per class: at most about 2.2 MB in all.
constexpr size_t k_nMaxKeptBlocksPerClass = 512;
// The class of a block allocated for its exact size.
constexpr uint32 k_nExactSizeClass = 0xFFFFFFFFu;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_bReuseBlocks = false;
#else
constexpr bool k_bReuseBlocks = true;
#endif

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
// thread-exit destructor) goes to the shared cache directly.
constexpr int k_nThreadKeptPerClass = 32;
thread_local bool t_bThreadFrontGone = false;

struct CThreadBlockFront
{
    void *m_arBlocks[k_nPayloadClasses][k_nThreadKeptPerClass];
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
            n = BlockCache().TakeKept(nClass, m_arBlocks[nClass], k_nThreadKeptPerClass / 2);
        return n > 0 ? m_arBlocks[nClass][--n] : nullptr;
    }
    void Give(uint32 nClass, void *pBlock)
    {
        int &n = m_nBlocks[nClass];
        if (n == k_nThreadKeptPerClass) {
            n -= k_nThreadKeptPerClass / 2;
            BlockCache().GiveKept(nClass, m_arBlocks[nClass] + n, k_nThreadKeptPerClass / 2);
        }
        m_arBlocks[nClass][n++] = pBlock;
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

void *ObjectOf(void *pBlock) { return static_cast<char *>(pBlock) + k_cbBlockPrefix; }
void *BlockOf(CKelvoNetworkingMessage *pMsg) { return reinterpret_cast<char *>(pMsg) - k_cbBlockPrefix; }
void *InlinePayloadOf(KelvoNetworkingMessage_t *pMsg) { return reinterpret_cast<char *>(pMsg) + k_cbMessageObject; }

} // namespace

CKelvoNetworkingMessage *CKelvoNetworkingMessage::New(uint32 cbSize, const KelvoNetworkingIdentity *pSender)
{
    void *pBlock = TakeBlock(cbSize);
    if (!pBlock) {
        if (cbSize > 0)
            SpewError("Failed to allocate %d-byte message buffer", int(cbSize));
        return nullptr;
    }
    CKelvoNetworkingMessage *pMsg = new (ObjectOf(pBlock)) CKelvoNetworkingMessage;
    pMsg->m_pPayload = nullptr;
    pMsg->m_pfnFreePayload = nullptr;
    if (cbSize > 0) {
        pMsg->m_pPayload = InlinePayloadOf(pMsg);
        pMsg->m_pfnFreePayload = DefaultFreePayload;
    }
    pMsg->m_cbSize = int(cbSize);
    pMsg->m_conn = k_HKelvoNetConnection_Invalid;
    if (pSender)
        pMsg->m_identitySender = *pSender; // vector moves, cheaper than the clear's string store
    else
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
    // The payload New made lives in the message's own block and goes with it.
    if (pMsg->m_pPayload != InlinePayloadOf(pMsg))
        std::free(pMsg->m_pPayload);
    pMsg->m_pPayload = nullptr;
}

void CKelvoNetworkingMessage::DefaultRelease(KelvoNetworkingMessage_t *pIMsg)
{
    CKelvoNetworkingMessage *pMsg = static_cast<CKelvoNetworkingMessage *>(pIMsg);
    // A payload in the message's own block goes with the block: no call for it.
    if (pMsg->m_pPayload && pMsg->m_pfnFreePayload &&
        (pMsg->m_pfnFreePayload != DefaultFreePayload || pMsg->m_pPayload != InlinePayloadOf(pMsg)))
        pMsg->m_pfnFreePayload(pMsg);
    pMsg->m_pPayload = nullptr;
    Assert(!pMsg->m_links.m_pQueue);
    Assert(!pMsg->m_links.m_pPrev);
    Assert(!pMsg->m_links.m_pNext);
    Assert(!pMsg->m_linksSecondaryQueue.m_pQueue);
    Assert(!pMsg->m_linksSecondaryQueue.m_pPrev);
    Assert(!pMsg->m_linksSecondaryQueue.m_pNext);
    pMsg->~CKelvoNetworkingMessage();
    GiveBlock(BlockOf(pMsg));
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
