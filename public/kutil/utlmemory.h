// Element storage of the kutil containers and the one growth rule they all share.
//
// Blocks come from the C heap and elements move with realloc/memcpy/memmove, so a stored type
// must survive being relocated byte by byte. Trivially copyable types always do; other types that
// do (types holding only owning pointers, such as the kutil containers themselves) say so with
// KUTIL_DECLARE_RELOCATABLE. A type that points into itself must never be stored.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "kbase/dbg.h"
#include "kbase/ktypes.h"

// True when T may be moved with memcpy and the source forgotten.
template <typename T> struct CUtlRelocatable : std::is_trivially_copyable<T> {};
template <typename T> struct CUtlRelocatable<std::unique_ptr<T>> : std::true_type {};
template <typename T> struct CUtlRelocatable<std::shared_ptr<T>> : std::true_type {};
template <typename A, typename B>
struct CUtlRelocatable<std::pair<A, B>>
    : std::bool_constant<CUtlRelocatable<A>::value && CUtlRelocatable<B>::value> {};

// Declares a (non-template) type relocatable; write it at namespace scope after the type.
#define KUTIL_DECLARE_RELOCATABLE(Type) \
    template <> struct CUtlRelocatable<Type> : std::true_type {}

#define KUTIL_ASSERT_RELOCATABLE(T)                                                        \
    static_assert(CUtlRelocatable<T>::value,                                               \
                  "kutil containers move elements with memcpy: the element type must be "  \
                  "trivially relocatable (declare it with KUTIL_DECLARE_RELOCATABLE)")

// The element count to allocate so that at least nNewSize elements fit: whole multiples of
// nGrowSize when it is set, otherwise the doubling rule with its step cap. Never fails; a count
// past the signed 32-bit range is clamped to 0x7FFFFFFF (and an element size of 0 fails an
// assertion and counts as 256 elements), so callers compare the result with what they need.
int32 UtlMemory_CalcNewAllocationCount(int32 nAllocationCount, int32 nGrowSize, int32 nNewSize,
                                       uint64 nBytesItem) noexcept;

// Heap calls of the containers. They never return null for a non-zero size: when the heap is
// exhausted the process ends with a log line naming the size, rather than writing through null.
// None of them throws, so a container that only grows through them needs no unwinding cleanup
// around its growth.
void *UtlMemAlloc(uint64 nBytes) noexcept;
void *UtlMemRealloc(void *pMem, uint64 nBytes) noexcept;
void UtlMemFree(void *pMem) noexcept;
[[noreturn]] void UtlMemOutOfMemory(uint64 nBytes);

// A block and its element count.
struct CUtlMemoryBlock
{
    void *m_pMemory;
    int32 m_nAllocationCount;
};

// The growth step of CUtlMemory::Grow: the block reallocated for num more elements by the
// growth rule, or unchanged (after a failed assertion) for num <= 0 or caller memory
// (nGrowSize < 0). A total past 0x7FFFFFFF elements, or an exhausted heap, ends the process
// with a log line; it never fails otherwise.
// It takes and returns plain values, so a container that grows keeps no pointer to itself
// outside and the compiler may hold its fields in registers around the call.
CUtlMemoryBlock UtlMemory_GrowBlock(void *pMemory, int32 nAllocationCount, int32 nGrowSize, int32 num,
                                    uint64 nBytesItem) noexcept;

template <typename T> class CUtlMemory
{
public:
    explicit CUtlMemory(int nGrowSize = 0, int nInitAllocationCount = 0)
        : m_pMemory(nullptr), m_nAllocationCount(nInitAllocationCount), m_nGrowSize(nGrowSize)
    {
        Assert(nGrowSize >= 0);
        Assert(m_nAllocationCount >= 0);
        if (m_nAllocationCount < 0)
            m_nAllocationCount = 0;
        if (m_nAllocationCount > 0)
            m_pMemory = static_cast<T *>(UtlMemAlloc(uint64(m_nAllocationCount) * sizeof(T)));
    }
    // Over caller memory: used as it is, never grown, shrunk or freed.
    CUtlMemory(T *pMemory, int numElements)
        : m_pMemory(pMemory), m_nAllocationCount(numElements), m_nGrowSize(-1)
    {
        Assert(m_nAllocationCount >= 0);
        if (m_nAllocationCount < 0)
            m_nAllocationCount = 0;
    }
    CUtlMemory(const CUtlMemory &) = delete;
    CUtlMemory &operator=(const CUtlMemory &) = delete;
    CUtlMemory(CUtlMemory &&other) noexcept
        : m_pMemory(other.m_pMemory), m_nAllocationCount(other.m_nAllocationCount),
          m_nGrowSize(other.m_nGrowSize)
    {
        other.m_pMemory = nullptr;
        other.m_nAllocationCount = 0;
        if (other.m_nGrowSize < 0)
            other.m_nGrowSize = 0;
    }
    ~CUtlMemory() { Purge(); }

    T *Base() { return m_pMemory; }
    const T *Base() const { return m_pMemory; }
    T &operator[](int i) { return m_pMemory[i]; }
    const T &operator[](int i) const { return m_pMemory[i]; }
    // Unchecked: i must lie below NumAllocated (otherwise the access is out of bounds).
    T &Element(int i) { return m_pMemory[i]; }
    const T &Element(int i) const { return m_pMemory[i]; } // as the other: unchecked, no failure reported

    int NumAllocated() const { return m_nAllocationCount; }
    int Count() const { return m_nAllocationCount; }
    int GetGrowSize() const { return m_nGrowSize; }
    bool IsExternallyAllocated() const { return m_nGrowSize < 0; } // true for caller memory
    static int InvalidIndex() { return -1; }
    bool IsIdxValid(int i) const { return i >= 0 && i < m_nAllocationCount; } // false outside the block

    // num more elements by the growth rule (see UtlMemory_GrowBlock for the failures): caller
    // memory and num <= 0 are refused, after a failed assertion, with the block unchanged.
    void Grow(int num = 1)
    {
        KUTIL_ASSERT_RELOCATABLE(T);
        const CUtlMemoryBlock block =
            UtlMemory_GrowBlock(m_pMemory, m_nAllocationCount, m_nGrowSize, num, sizeof(T));
        m_pMemory = static_cast<T *>(block.m_pMemory);
        m_nAllocationCount = block.m_nAllocationCount;
    }

    // Exactly num elements (no growth rule); nothing when already large enough. Caller memory is
    // not grown (a failed assertion); an exhausted heap ends the process.
    void EnsureCapacity(int num)
    {
        KUTIL_ASSERT_RELOCATABLE(T);
        Assert(num >= 0);
        if (num <= m_nAllocationCount)
            return;
        if (IsExternallyAllocated()) {
            Assert(0);
            return;
        }
        Reallocate(num);
    }

    void Purge()
    {
        if (IsExternallyAllocated())
            return;
        UtlMemFree(m_pMemory);
        m_pMemory = nullptr;
        m_nAllocationCount = 0;
    }

    void Swap(CUtlMemory &other)
    {
        std::swap(m_pMemory, other.m_pMemory);
        std::swap(m_nAllocationCount, other.m_nAllocationCount);
        std::swap(m_nGrowSize, other.m_nGrowSize);
    }

    // Hands the block over (the caller frees it with UtlMemFree); the memory becomes empty. Null
    // when nothing was allocated; caller memory is handed back as it is (not the caller's to free
    // unless it was).
    T *Detach()
    {
        T *p = m_pMemory;
        m_pMemory = nullptr;
        m_nAllocationCount = 0;
        if (m_nGrowSize < 0)
            m_nGrowSize = 0;
        return p;
    }

    // Adopts a block: either owned heap memory (grow size >= 0) or caller memory (grow size < 0).
    void Assign(T *pMemory, int nCount, int nGrowSize)
    {
        Purge();
        m_pMemory = pMemory;
        m_nAllocationCount = nCount;
        m_nGrowSize = nGrowSize;
    }

private:
    void Reallocate(int nCount)
    {
        m_pMemory = static_cast<T *>(UtlMemRealloc(m_pMemory, uint64(nCount) * sizeof(T)));
        m_nAllocationCount = nCount;
    }

    T *m_pMemory;
    int m_nAllocationCount;
    int m_nGrowSize;
};

template <typename T> struct CUtlRelocatable<CUtlMemory<T>> : std::true_type {};
