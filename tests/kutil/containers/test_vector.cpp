#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kutil/utlvector.h"

// A heap-owning element: ASan finds leaks, double frees and lost elements when the vector moves
// elements by bytes wrongly.
struct CBoxed
{
    int *p;
    CBoxed() : p(new int(0)) {}
    explicit CBoxed(int v) : p(new int(v)) {}
    CBoxed(const CBoxed &o) : p(new int(*o.p)) {}
    CBoxed &operator=(const CBoxed &o)
    {
        *p = *o.p;
        return *this;
    }
    ~CBoxed() { delete p; }
    bool operator==(const CBoxed &o) const { return *p == *o.p; }
};
KUTIL_DECLARE_RELOCATABLE(CBoxed);

TEST(UtlVector, RemoveKeepsOrderFastRemoveMovesTheLast)
{
    CUtlVector<int> v{1, 2, 3};
    v.Remove(0);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{2, 3}));
    CUtlVector<int> w{1, 2, 3};
    w.FastRemove(0);
    EXPECT_EQ(std::vector<int>(w.begin(), w.end()), (std::vector<int>{3, 2}));
    int nAlloc = w.NumAllocated();
    w.RemoveAll();
    EXPECT_EQ(w.NumAllocated(), nAlloc);
    w.Purge();
    EXPECT_EQ(w.NumAllocated(), 0);
}

TEST(UtlVector, RandomOperationsMatchStdVector)
{
    std::mt19937 rng(1234);
    CUtlVector<CBoxed> v;
    std::vector<int> model;
    for (int step = 0; step < 20000; ++step) {
        int op = rng() % 11;
        int val = int(rng() % 1000);
        int n = int(model.size());
        switch (op) {
        case 0:
        case 1:
            EXPECT_EQ(v.AddToTail(CBoxed(val)), n);
            model.push_back(val);
            break;
        case 2:
            v.AddToHead(CBoxed(val));
            model.insert(model.begin(), val);
            break;
        case 3: {
            int at = n ? int(rng() % (n + 1)) : 0;
            EXPECT_EQ(v.InsertBefore(at, CBoxed(val)), at);
            model.insert(model.begin() + at, val);
            break;
        }
        case 4: {
            int at = n ? int(rng() % (n + 1)) : 0;
            int num = int(rng() % 5);
            CBoxed src[4] = {CBoxed(1), CBoxed(2), CBoxed(3), CBoxed(4)};
            bool bCopied = (rng() & 1) != 0;
            v.InsertMultipleBefore(at, num, bCopied ? src : nullptr);
            // The model follows what was asked: copies of src, or default (0) elements.
            for (int i = 0; i < num; ++i)
                model.insert(model.begin() + at + i, bCopied ? i + 1 : 0);
            break;
        }
        case 5:
            if (n) {
                int at = int(rng() % n);
                v.Remove(at);
                model.erase(model.begin() + at);
            }
            break;
        case 6:
            if (n) {
                int at = int(rng() % n);
                v.FastRemove(at);
                model[at] = model.back();
                model.pop_back();
            }
            break;
        case 7: {
            bool bIn = false;
            for (int x : model)
                bIn |= x == val;
            EXPECT_EQ(v.FindAndRemove(CBoxed(val)), bIn);
            if (bIn)
                for (size_t i = 0; i < model.size(); ++i)
                    if (model[i] == val) {
                        model.erase(model.begin() + i);
                        break;
                    }
            break;
        }
        case 8: {
            int count = int(rng() % 40);
            v.SetCount(count);
            model.resize(count, 0);
            break;
        }
        case 9:
            if (n) // self-insertion copies even when the block moves
            {
                int at = int(rng() % n);
                v.AddToTail(v[at]);
                model.push_back(model[at]);
            }
            break;
        case 10:
            if (rng() % 50 == 0) {
                CUtlVector<CBoxed> copy(v);
                v.Purge();
                model.clear();
                v = copy;
                for (auto &b : copy)
                    model.push_back(*b.p);
            }
            break;
        }
        ASSERT_EQ(v.Count(), int(model.size()));
        if (step % 97 == 0) {
            for (int i = 0; i < v.Count(); ++i) {
                ASSERT_EQ(*v[i].p, model[i]) << "step " << step << " index " << i;
            }
        }
    }
}
