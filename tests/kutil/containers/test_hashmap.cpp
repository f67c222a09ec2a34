#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

#include "assert_capture.h"
#include "kutil/utlhashmap.h"

// Few distinct hash values: long chains and nodes that stay in old buckets during a rehash.
struct CCollidingHash
{
    uint32 operator()(int k) const { return uint32(k % 37) * 0x9E3779B1u; }
};

typedef CUtlHashMap<int, int> IntMap;

TEST(UtlHashMap, BucketsDoubleAndRehashEndsWithinFourOperations)
{
    IntMap m;
    m.Insert(0, 0);
    EXPECT_EQ(m.NumBuckets(), 16);
    EXPECT_EQ(m.NumAllocatedNodes(), 16);
    for (int k = 1; k < 16; ++k)
        m.Insert(k, k);
    EXPECT_FALSE(m.IsRehashing());
    m.Insert(16, 16); // the 17th insert doubles the buckets and starts moving the 16 old ones
    EXPECT_EQ(m.NumBuckets(), 32);
    EXPECT_TRUE(m.IsRehashing());
    for (int k = 0; k <= 16; ++k)
        EXPECT_EQ(m.Find(k), k) << "found during the rehash";
    int nOps = 0;
    while (m.IsRehashing()) {
        m.Insert(100 + nOps, 0);
        ++nOps;
    }
    EXPECT_LE(nOps, 3);
    for (int k = 0; k <= 16; ++k)
        EXPECT_EQ(m.Element(m.Find(k)), k);
}

TEST(UtlHashMap, InsertReplacesAndUnconstructedReportsTheExistingIndex)
{
    CUtlHashMap<int, std::string *> m;
    std::string a = "a", b = "b";
    int i = m.Insert(7, &a);
    EXPECT_EQ(m.Insert(7, &b), i);
    EXPECT_EQ(m.Element(i), &b);
    int existing = -5;
    EXPECT_EQ(m.InsertUnconstructed(7, &existing, false), -1);
    EXPECT_EQ(existing, i);
    EXPECT_EQ(m.Count(), 1);
}

TEST(UtlHashMap, FreedIndicesAreReusedLastFreedFirst)
{
    CAssertCapture cap;
    IntMap m;
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(m.Insert(k, k), k);
    m.RemoveAt(5);
    m.RemoveAt(9);
    EXPECT_EQ(m.Insert(50, 0), 9);
    EXPECT_EQ(m.Insert(51, 0), 5);
    EXPECT_EQ(m.Insert(52, 0), 12);
    EXPECT_EQ(cap.Count(), 0u);
    m.RemoveAt(3);
    m.RemoveAt(3);
    EXPECT_TRUE(cap.Saw("CUtlHashMap::RemoveAt - Invalid index"));
    EXPECT_EQ(m.Count(), 12);
}

TEST(UtlHashMap, RemovingTheLastElementEndsTheRehashAndKeepsStorage)
{
    IntMap m;
    for (int k = 0; k < 17; ++k)
        m.Insert(k, k);
    ASSERT_TRUE(m.IsRehashing());
    for (int i = 0; i < m.MaxElement(); ++i) // removal of every visited node empties the map
        if (m.IsValidIndex(i))
            m.RemoveAt(i);
    EXPECT_EQ(m.Count(), 0);
    EXPECT_FALSE(m.IsRehashing());
    EXPECT_EQ(m.NumBuckets(), 32);
    EXPECT_GE(m.NumAllocatedNodes(), 17);
    m.Purge();
    EXPECT_EQ(m.NumBuckets(), 0);
}

TEST(UtlHashMap, RandomOperationsMatchUnorderedMapWithCollidingHash)
{
    std::mt19937 rng(99);
    CUtlHashMap<int, int64, CCollidingHash> m;
    std::unordered_map<int, int64> model;
    for (int step = 0; step < 40000; ++step) {
        int key = int(rng() % 3000);
        int op = rng() % 10;
        if (op < 5) {
            int64 v = int64(step) * 1000003;
            m.Insert(key, v);
            model[key] = v;
        } else if (op < 8) {
            EXPECT_EQ(m.Remove(key), model.erase(key) == 1);
        } else {
            int i = m.Find(key);
            auto it = model.find(key);
            ASSERT_EQ(i >= 0, it != model.end()) << "step " << step;
            if (i >= 0) {
                ASSERT_EQ(m.Element(i), it->second);
            }
        }
        if (step % 5000 == 4999 && (rng() & 1)) {
            m.RemoveAll();
            model.clear();
        }
        ASSERT_EQ(m.Count(), int(model.size()));
    }
    int nSeen = 0;
    for (int i = m.FirstIndex(); i >= 0; i = m.NextIndex(i)) {
        ASSERT_EQ(model.at(m.Key(i)), m.Element(i));
        ++nSeen;
    }
    EXPECT_EQ(nSeen, int(model.size()));
}
