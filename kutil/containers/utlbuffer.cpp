// Byte buffer: memory, cursors, error bits, raw reads and writes, seeks and whole-buffer moves.
#include "kutil/utlbuffer.h"

#include <climits>

CUtlBuffer::CUtlBuffer(int nGrowSize, int nInitSize, int nFlags)
    : m_pMemory(nullptr), m_nAllocationCount(nInitSize), m_nGrowSize(nGrowSize), m_Get(0), m_Put(0),
      m_nMaxPut(0), m_nTab(0), m_Error(0), m_Flags(uint8(nFlags)),
      m_GetOverflowFunc(&CUtlBuffer::DefaultGetOverflow), m_PutOverflowFunc(&CUtlBuffer::DefaultPutOverflow)
{
    Assert(nGrowSize >= 0);
    Assert(m_nAllocationCount >= 0);
    if (m_nAllocationCount < 0)
        m_nAllocationCount = 0;
    if (m_nAllocationCount > 0)
        m_pMemory = static_cast<uint8 *>(UtlMemAlloc(uint64(m_nAllocationCount)));
    if (m_nAllocationCount > 0 && !(m_Flags & READ_ONLY)) {
        m_nMaxPut = -1;
        AddNullTermination();
    }
}

CUtlBuffer::CUtlBuffer(const void *pBuffer, int nSize, int nFlags)
    : m_pMemory(static_cast<uint8 *>(const_cast<void *>(pBuffer))), m_nAllocationCount(nSize), m_nGrowSize(-1),
      m_Get(0), m_Put(0), m_nMaxPut(0), m_nTab(0), m_Error(0), m_Flags(uint8(nFlags)),
      m_GetOverflowFunc(&CUtlBuffer::DefaultGetOverflow), m_PutOverflowFunc(&CUtlBuffer::DefaultPutOverflow)
{
    Assert(m_nAllocationCount >= 0);
    if (m_nAllocationCount < 0)
        m_nAllocationCount = 0;
    if (IsReadOnly()) {
        m_Put = m_nMaxPut = m_nAllocationCount;
    } else {
        Assert(nSize != 0);
        m_nMaxPut = -1;
        AddNullTermination();
    }
}

CUtlBuffer::~CUtlBuffer()
{
    FreeOwned();
}

void CUtlBuffer::FreeOwned()
{
    if (m_nGrowSize >= 0)
        UtlMemFree(m_pMemory);
}

void CUtlBuffer::SetExternalBuffer(void *pMemory, int nSize, int nInitialPut, int nFlags)
{
    FreeOwned();
    int numElements = nSize;
    Assert(numElements >= 0);
    m_pMemory = static_cast<uint8 *>(pMemory);
    m_nAllocationCount = numElements < 0 ? 0 : numElements;
    m_nGrowSize = -1;
    m_Get = 0;
    m_Put = nInitialPut;
    m_nTab = 0;
    m_Error = 0;
    m_Flags = uint8(nFlags);
    m_nMaxPut = -1;
    AddNullTermination();
}

void CUtlBuffer::SetReadOnlyData(const void *pMemory, int nSize)
{
    m_Get = m_Put = m_nMaxPut = 0;
    m_Error = 0;
    FreeOwned();
    int numElements = nSize;
    Assert(numElements >= 0);
    m_pMemory = static_cast<uint8 *>(const_cast<void *>(pMemory));
    m_nAllocationCount = numElements < 0 ? 0 : numElements;
    m_nGrowSize = -1;
    m_Flags |= READ_ONLY;
    m_Put = m_nMaxPut = m_nAllocationCount;
    m_nTab = 0;
}

void CUtlBuffer::SetBufferType(bool bIsText, bool bContainsCRLF)
{
    // A text buffer keeps its high-water mark recorded (see m_nMaxPut).
    FoldMaxPut();
    m_Flags = uint8(bIsText ? (m_Flags | TEXT_BUFFER) : (m_Flags & ~TEXT_BUFFER));
    m_Flags = uint8(bContainsCRLF ? (m_Flags | CONTAINS_CRLF) : (m_Flags & ~CONTAINS_CRLF));
}

void CUtlBuffer::SetOverflowFuncs(UtlBufferOverflowFunc_t getFunc, UtlBufferOverflowFunc_t putFunc)
{
    m_GetOverflowFunc = getFunc;
    m_PutOverflowFunc = putFunc;
}

void CUtlBuffer::Purge()
{
    m_Get = m_Put = m_nMaxPut = 0;
    m_Error = 0;
    if (m_nGrowSize >= 0) {
        UtlMemFree(m_pMemory);
        m_pMemory = nullptr;
        m_nAllocationCount = 0;
    }
}

void *CUtlBuffer::AccessForDirectRead(int nBytes)
{
    if (!CheckGet(nBytes))
        return nullptr;
    void *p = m_pMemory + m_Get;
    m_Get += nBytes;
    return p;
}

// ---- writing ----

bool CUtlBuffer::CheckPut(int nSize)
{
    Assert(nSize >= 0);
    if (nSize < 0)
        return false;
    if ((m_Error & PUT_OVERFLOW) || IsReadOnly())
        return false;
    Assert(m_Put >= 0);
    if (m_Put < 0) {
        m_Error |= PUT_OVERFLOW;
        return false;
    }
    if (int64(m_nAllocationCount) - m_Put < nSize) {
        if (!OnPutOverflow(nSize)) {
            m_Error |= PUT_OVERFLOW;
            return false;
        }
    }
    return true;
}

void CUtlBuffer::Put(const void *pMem, int nSize)
{
    FoldMaxPut();
    if (nSize < 1 || !CheckPut(nSize))
        return;
    uint8 *pDest = m_pMemory + m_Put;
    if (pDest != pMem)
        memcpy(pDest, pMem, size_t(nSize));
    m_Put += nSize;
    AddNullTermination();
}

void CUtlBuffer::PutZeros(int nSize)
{
    FoldMaxPut();
    if (nSize <= 0 || !CheckPut(nSize))
        return;
    memset(m_pMemory + m_Put, 0, size_t(nSize));
    m_Put += nSize;
    AddNullTermination();
}

// Records a moved put cursor, writing a terminator behind new text data. This is the one step
// that compares the cursor with the stored mark itself: its callers fold before they move the
// cursor, so the stored mark is the data end from before the move.
void CUtlBuffer::AddNullTermination()
{
    if (m_Put <= m_nMaxPut)
        return;
    if (IsText() && !IsReadOnly() && !(m_Error & PUT_OVERFLOW)) {
        if (CheckPut(1))
            m_pMemory[m_Put] = 0;
        else
            m_Error &= ~PUT_OVERFLOW; // a missing terminator is never an error
    }
    m_nMaxPut = m_Put;
}

void CUtlBuffer::SeekPut(SeekType_t type, int offset)
{
    FoldMaxPut();
    const int nMaxPut = TellMaxPut();
    int64 nNew = m_Put;
    switch (type) {
    case SEEK_HEAD:
        Assert(offset >= 0);
        nNew = offset;
        break;
    case SEEK_CURRENT:
        Assert(offset >= -m_Put && offset <= INT_MAX - m_Put);
        nNew = int64(m_Put) + offset;
        break;
    case SEEK_TAIL:
        Assert(offset != INT_MIN && offset <= nMaxPut && -offset <= INT_MAX - nMaxPut);
        nNew = int64(nMaxPut) - offset;
        break;
    default:
        break;
    }
    // A put cursor outside 0 .. INT_MAX would let the next write land outside the block:
    // refuse the seek and fail every later write until the buffer is cleared.
    if (nNew < 0 || nNew > INT_MAX) {
        m_Error |= PUT_OVERFLOW;
        return;
    }
    m_Put = int(nNew);
    AddNullTermination();
}

void CUtlBuffer::EnsureCapacity(int num)
{
    if (num < 0)
        return;
    int64 nNeeded = int64(num) + (IsText() ? 1 : 0);
    if (nNeeded > INT_MAX)
        nNeeded = INT_MAX;
    if (nNeeded <= m_nAllocationCount)
        return;
    if (m_nGrowSize < 0) {
        if (!(m_Flags & EXTERNAL_GROWABLE)) {
            Assert(!"CUtlBuffer::EnsureCapacity on caller memory that cannot grow");
            return;
        }
        uint8 *pOwned = static_cast<uint8 *>(UtlMemAlloc(uint64(m_nAllocationCount)));
        if (m_nAllocationCount > 0)
            memcpy(pOwned, m_pMemory, size_t(m_nAllocationCount));
        m_pMemory = pOwned;
        m_nGrowSize = 0;
    }
    m_pMemory = static_cast<uint8 *>(UtlMemRealloc(m_pMemory, uint64(nNeeded)));
    m_nAllocationCount = int(nNeeded);
}

bool CUtlBuffer::DefaultPutOverflow(int nSize)
{
    if (m_nGrowSize < 0) {
        if (!(m_Flags & EXTERNAL_GROWABLE))
            return false;
        uint8 *pOwned = nullptr;
        if (m_nAllocationCount > 0) {
            pOwned = static_cast<uint8 *>(UtlMemAlloc(uint64(m_nAllocationCount)));
            memcpy(pOwned, m_pMemory, size_t(m_nAllocationCount));
        }
        m_pMemory = pOwned;
        m_nGrowSize = 0;
    }
    int64 nNeeded = int64(m_Put) + nSize;
    if (nNeeded > INT_MAX)
        return false;
    if (m_nAllocationCount < nNeeded) {
        int nNew = UtlMemory_CalcNewAllocationCount(m_nAllocationCount, m_nGrowSize, int(nNeeded), 1);
        if (nNew < nNeeded)
            return false;
        m_pMemory = static_cast<uint8 *>(UtlMemRealloc(m_pMemory, uint64(nNew)));
        m_nAllocationCount = nNew;
    }
    return true;
}

bool CUtlBuffer::DefaultGetOverflow(int)
{
    return false;
}

// ---- reading ----

bool CUtlBuffer::CheckGet(int nSize)
{
    // Recorded here so that the inline reads, which compare with the stored mark only, take
    // the data that inline writes added.
    FoldMaxPut();
    if (nSize < 0 || (m_Error & GET_OVERFLOW))
        return false;
    if (int64(m_Get) + nSize > TellMaxPut()) {
        m_Error |= GET_OVERFLOW;
        return false;
    }
    if (m_Get >= 0 && int64(m_Get) + nSize <= m_nAllocationCount)
        return true;
    if (!OnGetOverflow(nSize)) {
        m_Error |= GET_OVERFLOW;
        return false;
    }
    return true;
}

bool CUtlBuffer::CheckPeekGet(int nOffset, int nSize)
{
    if (m_Error & GET_OVERFLOW)
        return false;
    int64 n = int64(nOffset) + nSize;
    bool bOk = nOffset >= 0 && n <= INT_MAX && CheckGet(int(n));
    m_Error &= ~GET_OVERFLOW;
    return bOk;
}

bool CUtlBuffer::ClampPeekGet(int nOffset, int &nSize)
{
    const int nMaxPut = TellMaxPut();
    if (int64(m_Get) + nOffset >= nMaxPut) {
        nSize = 0;
        return false;
    }
    int64 nAvail = int64(nMaxPut) - m_Get - nOffset;
    if (nSize > nAvail)
        nSize = int(nAvail);
    CheckPeekGet(nOffset, nSize);
    if (nSize > nMaxPut - m_Get)
        nSize = nMaxPut - m_Get;
    return nSize != 0;
}

const void *CUtlBuffer::PeekGet(int nSize, int nOffset)
{
    if (!CheckPeekGet(nOffset, nSize))
        return nullptr;
    return m_pMemory + m_Get + nOffset;
}

bool CUtlBuffer::Get(void *pMem, int nSize)
{
    if (!CheckGet(nSize))
        return false;
    if (nSize > 0)
        memcpy(pMem, m_pMemory + m_Get, size_t(nSize));
    m_Get += nSize;
    return true;
}

int CUtlBuffer::GetUpTo(void *pMem, int nSize)
{
    if (!ClampPeekGet(0, nSize))
        return 0;
    memcpy(pMem, m_pMemory + m_Get, size_t(nSize));
    m_Get += nSize;
    return nSize;
}

bool CUtlBuffer::SeekGet(SeekType_t type, int offset)
{
    const int nMaxPut = TellMaxPut();
    int64 nNew = m_Get;
    switch (type) {
    case SEEK_HEAD:
        nNew = offset;
        break;
    case SEEK_CURRENT:
        nNew = int64(m_Get) + offset;
        break;
    case SEEK_TAIL:
        nNew = int64(nMaxPut) - offset;
        break;
    default:
        break;
    }
    if (nNew < 0 || nNew > nMaxPut) {
        // The position is kept (clamped into int range) but every read fails until a good seek.
        m_Get = int(nNew < INT_MIN ? INT_MIN : (nNew > INT_MAX ? INT_MAX : nNew));
        m_Error |= GET_OVERFLOW;
        return false;
    }
    m_Get = int(nNew);
    m_Error &= ~GET_OVERFLOW;
    return true;
}

// ---- whole-buffer operations ----

void CUtlBuffer::Swap(CUtlBuffer &other)
{
    std::swap(m_pMemory, other.m_pMemory);
    std::swap(m_nAllocationCount, other.m_nAllocationCount);
    std::swap(m_nGrowSize, other.m_nGrowSize);
    std::swap(m_Get, other.m_Get);
    std::swap(m_Put, other.m_Put);
    std::swap(m_nMaxPut, other.m_nMaxPut);
    std::swap(m_nTab, other.m_nTab);
    std::swap(m_Error, other.m_Error);
    std::swap(m_Flags, other.m_Flags);
    std::swap(m_GetOverflowFunc, other.m_GetOverflowFunc);
    std::swap(m_PutOverflowFunc, other.m_PutOverflowFunc);
}

CUtlBuffer &CUtlBuffer::MoveAssign(CUtlBuffer &other)
{
    if (this == &other)
        return *this;
    CUtlBuffer tmp;
    tmp.Swap(other);
    Swap(tmp);
    // tmp now holds this buffer's previous state; its destructor frees owned memory.
    return *this;
}

void CUtlBuffer::TakeContents(CUtlBuffer &other)
{
    if (this == &other)
        return;
    if (other.IsReadOnly()) {
        Clear();
        Put(other.m_pMemory, other.m_Put);
    } else {
        // This buffer keeps its own flags, so it takes the other's data end recorded.
        other.FoldMaxPut();
        m_Get = 0;
        m_Error = 0;
        std::swap(m_pMemory, other.m_pMemory);
        std::swap(m_nAllocationCount, other.m_nAllocationCount);
        std::swap(m_nGrowSize, other.m_nGrowSize);
        std::swap(m_Put, other.m_Put);
        std::swap(m_nMaxPut, other.m_nMaxPut);
    }
    CUtlBuffer empty;
    other.MoveAssign(empty);
}

void CUtlBuffer::TakeMemory(CUtlMemory<uint8> &memory)
{
    uint8 *pOld = m_pMemory;
    int nOldCount = m_nAllocationCount;
    int nOldGrow = m_nGrowSize;
    m_nAllocationCount = memory.NumAllocated();
    m_nGrowSize = memory.GetGrowSize();
    m_pMemory = memory.Detach();
    m_Get = 0;
    m_Error = 0;
    m_Put = m_nMaxPut = m_nAllocationCount;
    memory.Assign(pOld, nOldCount, nOldGrow);
    memory.Purge();
    if (nOldGrow < 0)
        memory.Assign(nullptr, 0, 0);
}

void CUtlBuffer::ReleaseMemory(CUtlMemory<uint8> &memory, int *pnPut)
{
    if (pnPut)
        *pnPut = m_Put;
    int nCount = memory.NumAllocated();
    int nGrow = memory.GetGrowSize();
    uint8 *pMem = memory.Detach();
    memory.Assign(m_pMemory, m_nAllocationCount, m_nGrowSize);
    m_pMemory = pMem;
    m_nAllocationCount = nCount;
    m_nGrowSize = nGrow;
    m_Get = m_Put = m_nMaxPut = 0;
    m_Error = 0;
    if (m_nGrowSize >= 0)
        UtlMemFree(m_pMemory);
    m_pMemory = nullptr;
    m_nAllocationCount = 0;
    m_nGrowSize = 0;
}

void *CUtlBuffer::Detach()
{
    void *p = m_pMemory;
    m_pMemory = nullptr;
    m_nAllocationCount = 0;
    if (m_nGrowSize < 0)
        m_nGrowSize = 0;
    m_Get = m_Put = 0;
    m_Error = 0;
    m_nMaxPut = -1;
    AddNullTermination();
    return p;
}

void CUtlBuffer::Compact()
{
    if (IsReadOnly() || !IsValid())
        return;
    const int nMaxPut = TellMaxPut();
    if (m_Get <= nMaxPut / 2)
        return;
    int nMove = nMaxPut - m_Get;
    if (nMove > 0)
        memmove(m_pMemory, m_pMemory + m_Get, size_t(nMove));
    m_Get = 0;
    m_Put = m_nMaxPut = nMove;
    if (IsText() && m_nAllocationCount > nMove && m_nGrowSize >= 0)
        m_pMemory[nMove] = 0;
}
