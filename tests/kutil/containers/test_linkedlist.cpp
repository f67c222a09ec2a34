#include <gtest/gtest.h>

#include <list>
#include <random>

#include "kutil/utllinkedlist.h"

TEST(UtlLinkedList, InsertRemoveAndFreeListReuse)
{
    CUtlLinkedList<int, unsigned short> l;
    unsigned short a = l.AddToTail(1), b = l.AddToTail(2), c = l.InsertBefore(a, 0);
    EXPECT_EQ(l.Head(), c);
    EXPECT_EQ(l.Tail(), b);
    l.Remove(a);
    EXPECT_EQ(l.FirstFree(), a);
    EXPECT_FALSE(l.IsValidIndex(a));
    EXPECT_EQ(l.AddToTail(3), a); // the freed node comes back first
    std::vector<int> got;
    for (unsigned short i = l.Head(); i != l.InvalidIndex(); i = l.Next(i))
        got.push_back(l[i]);
    EXPECT_EQ(got, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(l.InvalidIndex(), 0xFFFF);
}

TEST(UtlLinkedList, SixteenBitIndicesStopAt65535)
{
    CUtlLinkedList<unsigned short, unsigned short> l;
    for (int i = 0; i < 65535; ++i)
        ASSERT_NE(l.AddToTail((unsigned short)i), l.InvalidIndex());
    EXPECT_EQ(l.AddToTail(0), l.InvalidIndex());
    EXPECT_EQ(l.Count(), 65535);
    l.Remove(l.InvalidIndex()); // reported and ignored
    EXPECT_EQ(l.Count(), 65535);
}

TEST(UtlLinkedList, RandomOperationsMatchStdList)
{
    std::mt19937 rng(3);
    CUtlLinkedList<int> l;
    std::list<std::pair<int, int>> model; // (index, value)
    for (int step = 0; step < 20000; ++step) {
        int op = rng() % 3;
        if (op == 0 || model.empty()) {
            int v = step;
            int idx = l.AddToTail(v);
            model.push_back({idx, v});
        } else if (op == 1) {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            int idx = l.InsertBefore(it->first, step);
            model.insert(it, {idx, step});
        } else {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            l.Remove(it->first);
            model.erase(it);
        }
        ASSERT_EQ(l.Count(), int(model.size()));
    }
    auto it = model.begin();
    for (int i = l.Head(); i != l.InvalidIndex(); i = l.Next(i), ++it) {
        ASSERT_EQ(i, it->first);
        ASSERT_EQ(l[i], it->second);
    }
}
