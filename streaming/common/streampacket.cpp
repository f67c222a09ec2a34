// Stream time and CStreamPacket.
#include "streaming/common/streampacket.h"

#include <immintrin.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KL_POISON_PACKET(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KL_UNPOISON_PACKET(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KL_POISON_PACKET(p, n) ((void)(p), (void)(n))
#define KL_UNPOISON_PACKET(p, n) ((void)(p), (void)(n))
#endif

#include "kbase/dbg.h"
#include "kbase/testclock.h"
#include "kutil/checksum_crc.h"

std::atomic<int32> g_nStreamMTU{1024};

uint32 GetStreamTimestampFromNanoseconds(uint64 nNanoseconds)
{
    uint64 nSec = nNanoseconds / 1000000000ull;
    uint64 nNsec = nNanoseconds % 1000000000ull;
    return (uint32)((nSec << 16) + (nNsec * 65536ull) / 1000000000ull);
}

uint32 GetStreamTimestamp() { return GetStreamTimestampFromNanoseconds(KbaseReadBootClockNanoseconds()); }

uint32 StreamTimeFromMilliseconds(uint32 ms) { return ((ms / 1000) << 16) | (((ms % 1000) << 16) / 1000); }

float StreamTimeToMilliseconds(uint32 t)
{
    return (float)(t >> 16) * 1000.0f + (float)(t & 0xFFFF) * 1000.0f / 65536.0f;
}

const char *GetStreamPacketTypeName(uint8 nType)
{
    static const char *const s_Names[] = {
        "Unconnected",       "Connect",           "Connected",
        "UnreliableMessage", "UnreliableMessageFragment",
        "ReliableMessage",   "ReliableMessageFragment",
        "ReliableAck",       "ReliableNack",      "Disconnected",
        "UnreliableNack",    "UnreliableFEC",
    };
    return nType < k_EStreamPacketTypeMax ? s_Names[nType] : "UNKNOWN";
}

// ---- Packet free list ----------------------------------------------------------------------------
//
// Packets are made on the sockets thread and often released on another, so the list is shared by
// all threads behind a spin lock held for a few instructions. Cached objects stay poisoned under
// AddressSanitizer, so a use after release is still reported.

namespace {

struct PacketFreeList_t
{
    std::atomic<bool> m_bLocked;
    int m_nCount;
    void *m_pBlocks[CStreamPacket::k_nFreeListLimit];

    void Lock()
    {
        while (m_bLocked.exchange(true, std::memory_order_acquire))
            while (m_bLocked.load(std::memory_order_relaxed))
                _mm_pause();
    }
    void Unlock() { m_bLocked.store(false, std::memory_order_release); }
};

// Zero-initialised static storage: valid before any constructor runs.
PacketFreeList_t g_PacketFreeList;

} // namespace

void *CStreamPacket::operator new(size_t cb)
{
    if (cb == sizeof(CStreamPacket)) {
        PacketFreeList_t &l = g_PacketFreeList;
        l.Lock();
        void *p = l.m_nCount > 0 ? l.m_pBlocks[--l.m_nCount] : nullptr;
        l.Unlock();
        if (p) {
            KL_UNPOISON_PACKET(p, cb);
            return p;
        }
    }
    return ::operator new(cb);
}

void CStreamPacket::operator delete(void *p, size_t cb)
{
    if (!p)
        return;
    if (cb == sizeof(CStreamPacket)) {
        PacketFreeList_t &l = g_PacketFreeList;
        l.Lock();
        bool bKept = l.m_nCount < k_nFreeListLimit;
        if (bKept) {
            KL_POISON_PACKET(p, cb);
            l.m_pBlocks[l.m_nCount++] = p;
        }
        l.Unlock();
        if (bKept)
            return;
    }
    ::operator delete(p);
}

int CStreamPacket::GetFreeListCount()
{
    PacketFreeList_t &l = g_PacketFreeList;
    l.Lock();
    int n = l.m_nCount;
    l.Unlock();
    return n;
}

CStreamPacket::CStreamPacket()
    : m_nFirstReceiveTime(0), m_nLastReceiveTime(0), m_eReceivedPayload(k_EStreamReceivedPayloadAsReceived), m_nRefCount(1), m_pHeader(m_InlineBuffer),
      m_nCapacity(k_cbInlineBuffer), m_nSize(k_cbStreamPacketHeader), m_pData(m_InlineBuffer),
      m_pExternalMessage(nullptr), m_bHeap(false)
{
}

CStreamPacket::~CStreamPacket() { FreeStorage(); }

void CStreamPacket::Release()
{
    uint32 nOld = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel);
    AssertMsg(nOld >= 1, "nRefCount >= 0");
    if (nOld == 1)
        delete this;
}

void CStreamPacket::FreeStorage()
{
    if (m_pExternalMessage) {
        StreamExternalMessage_t *pMsg = m_pExternalMessage;
        m_pExternalMessage = nullptr;
        if (pMsg->m_pfnRelease)
            pMsg->m_pfnRelease(pMsg);
    }
    if (m_bHeap)
        delete[] m_pData;
    m_bHeap = false;
    m_pData = m_pHeader = m_InlineBuffer;
    m_nCapacity = k_cbInlineBuffer;
}

void CStreamPacket::Reset()
{
    FreeStorage();
    m_nSize = k_cbStreamPacketHeader;
    m_eReceivedPayload = k_EStreamReceivedPayloadAsReceived;
}

bool CStreamPacket::EnsureCapacity(int32 n)
{
    if (n <= m_nCapacity)
        return true;
    uint8 *pNew = new (std::nothrow) uint8[n];
    if (!pNew)
        return false;
    memcpy(pNew, m_pData, m_nSize);
    int32 nSize = m_nSize;
    FreeStorage();
    m_pData = m_pHeader = pNew;
    m_bHeap = true;
    m_nCapacity = n;
    m_nSize = nSize;
    return true;
}

void CStreamPacket::AttachExternalBuffer(StreamExternalMessage_t *pMessage)
{
    Reset();
    if (!pMessage)
        return;
    m_pExternalMessage = pMessage;
    m_pData = m_pHeader = pMessage->m_pData;
    m_nCapacity = m_nSize = pMessage->m_cbSize;
}

bool CStreamPacket::SetDataSize(int32 n)
{
    if (n < 0 || n > m_nCapacity) {
        AssertMsg(false, "nDataSize <= m_nCapacity");
        return false;
    }
    m_nSize = n;
    return true;
}

bool CStreamPacket::BAppendCRCTrailer()
{
    if (!BReserveCRCTrailer())
        return false;
    WriteCRCTrailer();
    return true;
}

void CStreamPacket::WriteCRCTrailer()
{
    // Only after BReserveCRCTrailer: without the room nothing is written.
    if (m_nSize + k_cbStreamCRCTrailer > m_nCapacity) {
        AssertMsg(false, "nDataSize <= m_nCapacity");
        return;
    }
    SetCRCFlag(true);
    StreamWriteU32(m_pData + m_nSize, Crc32cOfBuffer(m_pData, m_nSize));
}

bool CStreamPacket::BCheckAndStripCRCTrailer()
{
    if (m_nSize < k_cbStreamPacketHeader + k_cbStreamCRCTrailer)
        return false;
    int32 nBody = m_nSize - k_cbStreamCRCTrailer;
    if (StreamReadU32(m_pData + nBody) != Crc32cOfBuffer(m_pData, nBody))
        return false;
    m_nSize = nBody;
    return true;
}
