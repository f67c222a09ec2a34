// The kutil growth rule and the heap calls behind every container.
#include "kutil/utlmemory.h"

#include <algorithm>
#include <cstdio>

// The first count for element sizes 1 to 31: the fewest elements that fill 32 bytes,
// (size + 31) / size. Sizes of 32 bytes and more start at one element.
static constexpr auto k_FirstCounts = [] {
    struct { uint8 n[32]; } t = {};
    for (uint32 b = 1; b < 32; ++b)
        t.n[b] = uint8((b + 31) / b);
    return t;
}();

// The library is built position-independent, so its exported functions are not inlined into
// one another; the growth step below calls these internal forms instead.
static inline int32 CalcNewAllocationCount(int32 nAllocationCount, int32 nGrowSize, int32 nNewSize, uint64 nBytesItem)
{
    if (nGrowSize) {
        // Whole multiples of the grow size; the current count plays no part.
        return nGrowSize * ((nNewSize - 1) / nGrowSize + 1);
    }

    // The step cap is 0x10000000 / size elements (one element when an element is larger than
    // that; a size of 0 counts as 1). Growth runs on every append that finds the block full, so
    // the divisions are avoided: a step of half the count stays under the cap exactly when
    // step * size <= 0x10000000, and the cap itself is only worked out when that fails.
    const uint64 nDivisor = nBytesItem ? nBytesItem : 1;

    int64 nCount = nAllocationCount;
    if (nCount == 0) {
        if (nBytesItem == 0) {
            AssertMsg(false, "nBytesItem is %zu in UtlMemory_CalcNewAllocationCount", size_t(nBytesItem));
            nCount = 256;
        } else {
            nCount = nBytesItem < 32 ? k_FirstCounts.n[nBytesItem] : 1;
        }
    }

    while (nCount < nNewSize) {
        if (nCount < 2) {
            nCount += 1;
            continue;
        }
        int64 nStep = nCount / 2;
        if (nDivisor > 0x10000000u || uint64(nStep) * nDivisor > 0x10000000u)
            nStep = (nDivisor > 0x10000000u) ? 1 : int64(0x10000000u / nDivisor);
        nCount += nStep;
    }
    // The rule works in signed 32-bit counts; a request past that range is clamped to the
    // largest count (the callers then find the block too small and end the process).
    if (nCount > 0x7FFFFFFF)
        nCount = 0x7FFFFFFF;
    return int32(nCount);
}

int32 UtlMemory_CalcNewAllocationCount(int32 nAllocationCount, int32 nGrowSize, int32 nNewSize, uint64 nBytesItem) noexcept
{
    return CalcNewAllocationCount(nAllocationCount, nGrowSize, nNewSize, nBytesItem);
}

// No request above 1 TiB can be met on the machines this runs on; refusing it before the heap is
// asked keeps the failure path the same with and without sanitizer allocators.
static const uint64 k_nMaxAllocationBytes = 1ull << 40;

static inline void *MemAlloc(uint64 nBytes)
{
    if (nBytes == 0)
        nBytes = 1;
    void *p = (nBytes > k_nMaxAllocationBytes) ? nullptr : malloc(size_t(nBytes));
    if (__builtin_expect(!p, 0))
        UtlMemOutOfMemory(nBytes);
    return p;
}

static inline void *MemRealloc(void *pMem, uint64 nBytes)
{
    if (nBytes == 0)
        nBytes = 1;
    void *p = (nBytes > k_nMaxAllocationBytes) ? nullptr : realloc(pMem, size_t(nBytes));
    if (__builtin_expect(!p, 0))
        UtlMemOutOfMemory(nBytes);
    return p;
}

// Blocks up to this size grow by allocating anew and copying; larger ones by realloc, which
// can extend them in place or remap their pages.
static const uint64 k_nSmallBlockBytes = 1024;

CUtlMemoryBlock UtlMemory_GrowBlock(void *pMemory, int32 nAllocationCount, int32 nGrowSize, int32 num,
                                    uint64 nBytesItem) noexcept
{
    CUtlMemoryBlock block = {pMemory, nAllocationCount};
    Assert(num > 0);
    if (num <= 0)
        return block;
    if (nGrowSize < 0) {
        // Caller memory is never grown.
        Assert(0);
        return block;
    }
    int64 nNeeded = int64(nAllocationCount) + num;
    if (nNeeded > 0x7FFFFFFF)
        UtlMemOutOfMemory(uint64(nNeeded) * nBytesItem);
    int32 nNew = CalcNewAllocationCount(nAllocationCount, nGrowSize, int32(nNeeded), nBytesItem);
    if (nNew < nNeeded)
        UtlMemOutOfMemory(uint64(nNeeded) * nBytesItem);
    const uint64 nNewBytes = uint64(nNew) * nBytesItem;
    if (nNewBytes <= k_nSmallBlockBytes) {
        // Small blocks move by hand: malloc and free take the allocator's per-thread fast
        // path, which realloc does not, and a copy of at most a few cache lines costs less.
        void *pNew = MemAlloc(nNewBytes);
        if (pMemory) {
            memcpy(pNew, pMemory, size_t(uint64(nAllocationCount) * nBytesItem));
            free(pMemory);
        }
        block.m_pMemory = pNew;
    } else {
        block.m_pMemory = MemRealloc(pMemory, nNewBytes);
    }
    block.m_nAllocationCount = nNew;
    return block;
}

void UtlMemOutOfMemory(uint64 nBytes)
{
    LogError("Out of memory: could not allocate %llu bytes for a kutil container\n", (unsigned long long)nBytes);
    fprintf(stderr, "Out of memory: could not allocate %llu bytes for a kutil container\n", (unsigned long long)nBytes);
    abort();
}

void *UtlMemAlloc(uint64 nBytes) noexcept
{
    return MemAlloc(nBytes);
}

void *UtlMemRealloc(void *pMem, uint64 nBytes) noexcept
{
    return MemRealloc(pMem, nBytes);
}

void UtlMemFree(void *pMem) noexcept
{
    free(pMem);
}
