#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "assert_capture.h"
#include "kutil/bitstring.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlqueue.h"

TEST(UtlQueue, FirstPushGrowthAndTheOldBlockHandedBack)
{
    CUtlQueue<int> q;
    q.PushItemTail(10);
    EXPECT_EQ(q.Capacity(), 8);
    EXPECT_EQ(q.HeadIndex(), 0);
    EXPECT_EQ(q.TailIndex(), 0);
    for (int i = 1; i < 8; ++i)
        q.PushItemTail(10 + i);
    // The ninth push grows to 16; a value read from the old block stays readable until freed.
    const int *pOldHead = &q.Head();
    void *pOld = nullptr;
    int *pSlot = static_cast<int *>(q.PushTail(&pOld));
    ASSERT_NE(pOld, nullptr);
    *pSlot = *pOldHead;
    CUtlQueueBase::FreeOldMemory(pOld);
    EXPECT_EQ(q.Capacity(), 16);
    EXPECT_EQ(q.Count(), 9);
    EXPECT_EQ(q.Tail(), 10);
}

TEST(UtlQueue, PushHeadAtPositionZeroWrapsToTheTopPosition)
{
    CUtlQueue<int> q;
    q.PushItemTail(1);
    q.PushItemHead(0);
    EXPECT_EQ(q.HeadIndex(), 0x7FFFFFFF);
    EXPECT_EQ(&q.Head(), static_cast<int *>(q.ElementPtr(0x7FFFFFFF)));
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q.Head(), 0);
}

TEST(UtlQueue, MiddleRemovalOnlyWhenAllowed)
{
    CAssertCapture cap;
    CUtlQueue<int> q;
    for (int i = 0; i < 5; ++i)
        q.PushItemTail(i);
    q.RemoveItemAt(q.HeadIndex() + 2);
    EXPECT_EQ(q.Count(), 5);
    EXPECT_TRUE(cap.Saw("m_bAllowUnstableRemoval"));
    q.SetAllowUnstableRemoval(true);
    q.RemoveItemAt(q.HeadIndex() + 1); // head side is shorter: the head moves
    q.RemoveItemAt(q.HeadIndex() + 2); // tail side
    std::vector<int> got;
    for (int i = q.HeadIndex();; i = CUtlQueueBase::NextIndex(i)) {
        got.push_back(q.Element(i));
        if (i == q.TailIndex())
            break;
    }
    EXPECT_EQ(got, (std::vector<int>{0, 2, 4}));
    while (q.Count())
        q.PopItemHead();
    EXPECT_EQ(q.HeadIndex(), -1);
    EXPECT_EQ(q.TailIndex(), -1);
}

TEST(UtlQueue, RandomOperationsAcrossThePositionWrapMatchDeque)
{
    std::mt19937 rng(7);
    CUtlQueue<int64> q;
    q.SetEmptyStartPosition(0x7FFFFFF0);
    q.SetAllowUnstableRemoval(true);
    std::deque<int64> model;
    for (int step = 0; step < 50000; ++step) {
        int op = rng() % 9;
        int64 v = step;
        if (op < 3) {
            q.PushItemTail(v);
            model.push_back(v);
        } else if (op < 5) {
            q.PushItemHead(v);
            model.push_front(v);
        } else if (op == 5 && !model.empty()) {
            int64 got = -1;
            EXPECT_TRUE(q.PopItemHead(&got));
            EXPECT_EQ(got, model.front());
            model.pop_front();
        } else if (op == 6 && !model.empty()) {
            int64 got = -1;
            EXPECT_TRUE(q.PopItemTail(&got));
            EXPECT_EQ(got, model.back());
            model.pop_back();
        } else if (op == 7 && !model.empty()) {
            int d = int(rng() % model.size());
            q.RemoveItemAt(PosStep(q.HeadIndex(), d));
            model.erase(model.begin() + d);
        } else if (op == 8 && model.size() > 200) {
            while (model.size() > 3) {
                q.PopItemHead();
                model.pop_front();
            }
        }
        ASSERT_EQ(q.Count(), int(model.size()));
        ASSERT_LE(q.Count(), q.Capacity());
        if (step % 101 == 0 && !model.empty()) {
            int pos = q.HeadIndex();
            for (size_t i = 0; i < model.size(); ++i, pos = CUtlQueueBase::NextIndex(pos))
                ASSERT_EQ(q.Element(pos), model[i]) << "step " << step;
        }
    }
}

TEST(BitString, ResizeClearsBitsItGrowsOver)
{
    CAssertCapture cap;
    CBitString b;
    b.Resize(33);
    EXPECT_EQ(b.GetNumInts(), 2);
    EXPECT_EQ(b.GetInts()[0], 0u);
    EXPECT_EQ(b.GetInts()[1], 0u);
    b.Resize(36);
    b.SetBit(35);
    b.Resize(33);
    b.Resize(40); // same word count
    EXPECT_FALSE(b.IsBitSet(35));
    b.SetBit(35);
    b.Resize(33);
    b.Resize(100); // new words, and the rest of the old last word cleared
    EXPECT_FALSE(b.IsBitSet(35));
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(b.IsBitSet(i));
    b.SetBit(99);
    b.Resize(10); // back to the inline word
    b.SetBit(3);
    EXPECT_TRUE(b.IsBitSet(3));
    b.Resize(0);
    EXPECT_EQ(b.GetNumInts(), 0);
    EXPECT_EQ(cap.Count(), 0u);
    b.IsBitSet(0);
    EXPECT_TRUE(cap.Saw("bitNum >= 0 && bitNum < this->Size()"));
}

TEST(BitString, WordsSaveAndLoadThroughTheBuffer)
{
    uint32 words[3] = {1u, 0x80000000u, 0xDEADBEEFu}, back[3] = {};
    CUtlBuffer buf;
    CBitString::SaveWords(words, 3, buf);
    EXPECT_EQ(buf.TellPut(), 12);
    CBitString::LoadWords(back, 3, buf);
    EXPECT_EQ(memcmp(words, back, sizeof(words)), 0);
}

// Runs of tail pushes from start positions below, at and across the 2^31 wrap: the ring grows
// exactly when it is full (8, then 16, 32, 64) and every value lands at its position.
TEST(UtlQueue, TailPushRunsGrowOnlyWhenFullAcrossThePositionWrap)
{
    for (int start : {0, 5, 0x7FFFFFF8, 0x7FFFFFFC, 0x7FFFFFFF}) {
        CUtlQueue<uint64> q;
        q.SetEmptyStartPosition(start);
        for (int i = 0; i < 40; ++i) {
            q.PushItemTail(uint64(i) * 3);
            const int nExpectedCapacity = i < 8 ? 8 : i < 16 ? 16 : i < 32 ? 32 : 64;
            ASSERT_EQ(q.Capacity(), nExpectedCapacity) << start << " push " << i;
            ASSERT_EQ(q.Count(), i + 1);
            ASSERT_EQ(q.HeadIndex(), start);
            ASSERT_EQ(q.TailIndex(), PosStep(start, i));
        }
        int pos = q.HeadIndex();
        for (int i = 0; i < 40; ++i, pos = CUtlQueueBase::NextIndex(pos))
            ASSERT_EQ(q.Element(pos), uint64(i) * 3) << start;
        // Drain half, then refill past the old tail without growing.
        uint64 v = 0;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(q.PopItemHead(&v));
        for (int i = 40; i < 84; ++i)
            q.PushItemTail(uint64(i) * 3);
        EXPECT_EQ(q.Capacity(), 64);
        EXPECT_EQ(q.Count(), 64);
        for (int i = 20; i < 84; ++i) {
            ASSERT_TRUE(q.PopItemHead(&v));
            ASSERT_EQ(v, uint64(i) * 3) << start;
        }
        EXPECT_FALSE(q.PopItemHead(&v));
    }
}
