#include <gtest/gtest.h>

#include <random>
#include <set>

#include "kutil/utlrbtree.h"

struct KeyVal
{
    int key;
    int val;
};
static bool Less(const KeyVal &a, const KeyVal &b)
{
    return a.key < b.key;
}

// Checks the red-black rules and parent links; returns the black height.
static int CheckSubtree(const CUtlRedBlackTree<KeyVal> &t, int i, int parent)
{
    if (i < 0)
        return 1;
    EXPECT_EQ(t.Parent(i), parent);
    if (t.IsRed(i)) {
        EXPECT_TRUE(t.LeftChild(i) < 0 || t.IsBlack(t.LeftChild(i)));
        EXPECT_TRUE(t.RightChild(i) < 0 || t.IsBlack(t.RightChild(i)));
    }
    int l = CheckSubtree(t, t.LeftChild(i), i);
    int r = CheckSubtree(t, t.RightChild(i), i);
    EXPECT_EQ(l, r);
    return l + (t.IsBlack(i) ? 1 : 0);
}

static int Key(const CUtlRedBlackTree<KeyVal> &t, int i)
{
    return t.Element(i).key;
}

TEST(RBTree, SmallShapes)
{
    CUtlRedBlackTree<KeyVal> a;
    a.InsertOrReplace({1, 0}, Less);
    EXPECT_TRUE(a.IsBlack(a.Root()));
    EXPECT_EQ(a.Parent(a.Root()), -1);
    a.InsertOrReplace({2, 0}, Less);
    a.InsertOrReplace({3, 0}, Less);
    EXPECT_EQ(Key(a, a.Root()), 2);
    EXPECT_TRUE(a.IsBlack(a.Root()));
    EXPECT_TRUE(a.IsRed(a.LeftChild(a.Root())));
    EXPECT_TRUE(a.IsRed(a.RightChild(a.Root())));

    CUtlRedBlackTree<KeyVal> b;
    for (int k : {3, 1, 2})
        b.InsertOrReplace({k, 0}, Less);
    EXPECT_EQ(Key(b, b.Root()), 2);
}

TEST(RBTree, RandomInsertsKeepTheRulesAcrossGrowth)
{
    std::mt19937 rng(5);
    CUtlRedBlackTree<KeyVal> t;
    std::set<int> model;
    for (int step = 0; step < 3000; ++step) {
        int k = int(rng() % 5000);
        int nAlloc = t.NumAllocated();
        t.InsertOrReplace({k, step}, Less);
        model.insert(k);
        if (t.NumAllocated() != nAlloc || step % 250 == 0) {
            ASSERT_TRUE(t.IsBlack(t.Root()));
            CheckSubtree(t, t.Root(), -1);
        }
    }
    EXPECT_EQ(t.Count(), int(model.size()));
    auto it = model.begin();
    for (int i = t.FirstInorder(); i >= 0; i = t.NextInorder(i), ++it)
        ASSERT_EQ(Key(t, i), *it);
    EXPECT_EQ(it, model.end());
    KeyVal probe{*model.begin(), 0};
    EXPECT_GE(t.Find(probe, Less), 0);
}
