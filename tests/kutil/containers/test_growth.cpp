#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "assert_capture.h"
#include "kutil/refcount.h"
#include "kutil/utlvector.h"

TEST(UtlGrowth, TableOfCounts)
{
    struct Case
    {
        int32 count, grow, needed;
        uint64 bytes;
        int32 expect;
    } cases[] = {
        {0, 0, 1, 1, 32},  {0, 0, 1, 2, 16},  {0, 0, 1, 4, 8},   {0, 0, 1, 8, 4},
        {0, 0, 1, 12, 3},  {0, 0, 1, 16, 2},  {0, 0, 1, 24, 2},  {0, 0, 1, 32, 1},
        {0, 0, 1, 40, 1},  {100, 0, 101, 1, 150}, {0, 16, 17, 4, 32}, {0, 16, 1, 4, 16},
        {77, 16, 17, 4, 32},
        // The per-step cap of 256 MiB binds only for large arrays.
        {0x10000000, 0, 0x10000001, 4, 0x14000000}, {0x10000000, 0, 0x10000001, 1, 0x18000000},
        // An element larger than the cap grows one at a time.
        {5, 0, 6, 0x20000000ull, 6},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UtlMemory_CalcNewAllocationCount(c.count, c.grow, c.needed, c.bytes), c.expect)
            << c.count << " " << c.grow << " " << c.needed << " " << c.bytes;
}

TEST(UtlGrowth, ZeroElementSizeReportsAndStartsAt256)
{
    CAssertCapture cap;
    EXPECT_EQ(UtlMemory_CalcNewAllocationCount(0, 0, 1, 0), 256);
    EXPECT_TRUE(cap.Saw("nBytesItem is 0 in UtlMemory_CalcNewAllocationCount"));
}

template <int N> struct Blob
{
    char b[N];
};

template <typename T> std::vector<int> AllocationSequence(int nSteps)
{
    CUtlVector<T> v;
    std::vector<int> seq;
    while ((int)seq.size() < nSteps) {
        v.AddToTail(T{});
        if (seq.empty() || seq.back() != v.NumAllocated())
            seq.push_back(v.NumAllocated());
    }
    return seq;
}

TEST(UtlGrowth, AppendSequencesPerElementSize)
{
    EXPECT_EQ(AllocationSequence<int32>(9), (std::vector<int>{8, 12, 18, 27, 40, 60, 90, 135, 202}));
    EXPECT_EQ(AllocationSequence<int64>(11), (std::vector<int>{4, 6, 9, 13, 19, 28, 42, 63, 94, 141, 211}));
    EXPECT_EQ(AllocationSequence<Blob<32>>(11), (std::vector<int>{1, 2, 3, 4, 6, 9, 13, 19, 28, 42, 63}));
    EXPECT_EQ(AllocationSequence<Blob<100>>(5), (std::vector<int>{1, 2, 3, 4, 6}));
}

TEST(UtlGrowth, CallerMemoryNeverGrows)
{
    CAssertCapture cap;
    int storage[2] = {0, 0};
    CUtlVector<int> v(storage, 2);
    EXPECT_EQ(v.AddToTail(1), 0);
    EXPECT_EQ(v.AddToTail(2), 1);
    EXPECT_EQ(v.AddToTail(3), -1); // refused, nothing written past the block
    EXPECT_EQ(v.Count(), 2);
    EXPECT_EQ(v.Base(), storage);
    EXPECT_TRUE(cap.Saw("0"));
}

TEST(UtlGrowthDeathTest, FailedAllocationEndsTheProcessWithALogLine)
{
    EXPECT_DEATH(
        {
            // The abort is the expected end: no AddressSanitizer report of it (scripts/test.sh
            // has the sanitizer report aborts, which it otherwise takes for a fault).
            signal(SIGABRT, SIG_DFL);
            CUtlMemory<Blob<0x10000>> huge;
            huge.EnsureCapacity(0x7FFFFFFF); // 140 TB: no heap gives that
        },
        "Out of memory");
}

struct CCounted : public CRefCounted<>
{
    static int s_nDeleted;
    ~CCounted() override { ++s_nDeleted; }
};
int CCounted::s_nDeleted = 0;

struct CKeepAlive : public CRefCounted<>
{
    int nFinal = 0;
    bool OnFinalRelease() override
    {
        ++nFinal;
        return false;
    }
};

TEST(RefCounted, ReleaseDeletesOnceAndRefusesOutOfRangeCounts)
{
    CCounted::s_nDeleted = 0;
    CCounted *p = new CCounted;
    EXPECT_EQ(p->GetRefCount(), 1);
    p->AddRef();
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(CCounted::s_nDeleted, 0);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(CCounted::s_nDeleted, 1);

    CAssertCapture cap;
    CKeepAlive k;
    EXPECT_EQ(k.Release(), 0);
    EXPECT_EQ(k.nFinal, 1); // kept alive at count 0
    EXPECT_EQ(k.Release(), 0); // a second release is reported and leaves it alone
    EXPECT_EQ(k.nFinal, 1);
    EXPECT_TRUE(cap.Saw("m_iRefs > 0 && m_iRefs < 0x1000000"));
}
