#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kbase/randomstream.h"

namespace {

// Runs the Python reference generator; empty when python3 is missing.
std::vector<long long> ReferenceOutputs(int nSeed, int nCount)
{
    std::string command = std::string("python3 ") + KL_SOURCE_DIR + "/tests/kbase/core/random_reference.py " +
                          std::to_string(nSeed) + " " + std::to_string(nCount);
    std::vector<long long> values;
    FILE *pPipe = popen(command.c_str(), "r");
    if (!pPipe)
        return values;
    long long nValue;
    while (fscanf(pPipe, "%lld", &nValue) == 1)
        values.push_back(nValue);
    pclose(pPipe);
    return values;
}

TEST(UniformRandomStream, FirstOutputsMatchTheReferenceGenerator)
{
    const int kCount = 50;
    for (int nSeed : {1, -1, 0, 12345, 987654321, INT_MAX, INT_MIN + 1, INT_MIN}) {
        std::vector<long long> expected = ReferenceOutputs(nSeed, kCount);
        ASSERT_FALSE(expected.empty()) << "python3 is missing (scripts/install-deps.sh installs it)";
        ASSERT_EQ(expected.size(), size_t(2 * kCount));
        CUniformRandomStream stream;
        stream.SetSeed(nSeed);
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(stream.GenerateRandomNumber(), expected[i]) << "seed " << nSeed << " draw " << i;
        stream.SetSeed(nSeed);
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(stream.RandomInt(1, 6), expected[kCount + i]) << "seed " << nSeed << " int " << i;
    }
}

TEST(UniformRandomStream, SeedsThatGiveTheSameSequence)
{
    struct {
        int a, b;
    } const pairs[] = {{7, 7}, {42, -42}, {0, 1}, {INT_MAX, 1}, {INT_MIN, 1}};
    for (const auto &pair : pairs) {
        CUniformRandomStream a, b;
        a.SetSeed(pair.a);
        b.SetSeed(pair.b);
        for (int i = 0; i < 100; ++i) {
            int n = a.GenerateRandomNumber();
            ASSERT_EQ(n, b.GenerateRandomNumber()) << pair.a << " vs " << pair.b;
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 2147483646);
        }
    }
}

TEST(UniformRandomStream, RangesAndLimits)
{
    CUniformRandomStream stream;
    stream.SetSeed(99);
    EXPECT_EQ(stream.RandomInt(5, 5), 5);
    EXPECT_EQ(stream.RandomInt(5, 4), 5);
    // Neither of the above drew: the sequence is the same as a fresh stream's.
    CUniformRandomStream fresh;
    fresh.SetSeed(99);
    EXPECT_EQ(stream.GenerateRandomNumber(), fresh.GenerateRandomNumber());

    struct {
        int low, high;
    } const ranges[] = {{0, 1}, {-3, 3}, {32, 126}, {INT_MIN, INT_MAX}, {0, INT_MAX}, {-1000000, 1000000}};
    for (const auto &range : ranges) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = stream.RandomInt(range.low, range.high);
            ASSERT_GE(v, range.low);
            ASSERT_LE(v, range.high);
            seen.insert(v);
        }
        if (int64(range.high) - range.low < 10) {
            EXPECT_EQ(seen.size(), size_t(int64(range.high) - range.low + 1)) << range.low;
        }
    }
    for (int i = 0; i < 2000; ++i) {
        int c = stream.RandomPrintableChar();
        ASSERT_GE(c, 32);
        ASSERT_LE(c, 126);
    }
}

TEST(UniformRandomStream, FloatNeverReachesTheTop)
{
    // Seed 21277353 gives 2147483602 as its first draw (the reference generator agrees), which
    // as a float is 2^31: the fraction would be 1.0 without the cap.
    CUniformRandomStream stream;
    stream.SetSeed(21277353);
    EXPECT_EQ(stream.RandomFloat(0.0f, 1.0f), 0.9999999f);

    stream.SetSeed(5);
    for (int i = 0; i < 100000; ++i) {
        float f = stream.RandomFloat(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.9999999f);
    }
}

TEST(UniformRandomStream, BytesAreTheLowBitsOfEachDraw)
{
    CUniformRandomStream a, b;
    a.SetSeed(3);
    b.SetSeed(3);
    uint8 rgb[64];
    a.RandomBytes(rgb, sizeof(rgb));
    for (uint8 byte : rgb)
        EXPECT_EQ(byte, uint8(b.GenerateRandomNumber()));
}

// Counts the calls that reach it, to check that the free functions use the installed stream.
struct CCountingStream : IUniformRandomStream {
    int m_nCalls = 0;
    void SetSeed(int) override { ++m_nCalls; }
    float RandomFloat(float flLow, float) override { ++m_nCalls; return flLow; }
    int RandomInt(int iLow, int) override { ++m_nCalls; return iLow; }
    int RandomPrintableChar() override { ++m_nCalls; return 'k'; }
    void RandomBytes(void *p, uint64 cub) override
    {
        ++m_nCalls;
        memset(p, 0xAB, cub);
    }
};

TEST(RandomFreeFunctions, UseTheInstalledStream)
{
    CCountingStream counting;
    InstallUniformRandomStream(&counting);
    RandomSeed(1);
    EXPECT_EQ(RandomInt(3, 9), 3);
    EXPECT_EQ(RandomFloat(2.0f, 4.0f), 2.0f);
    EXPECT_EQ(RandomPrintableChar(), 'k');
    EXPECT_EQ(RandomUint32(), 0xABABABABu);
    EXPECT_EQ(counting.m_nCalls, 5);
    InstallUniformRandomStream(nullptr);

    // The default stream again: seeded draws follow the generator.
    RandomSeed(12345);
    CUniformRandomStream reference;
    reference.SetSeed(12345);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RandomInt(0, 1000), reference.RandomInt(0, 1000));
}

TEST(RandomFreeFunctions, ConcurrentDrawsKeepTheStreamConsistent)
{
    // Many threads draw from the process-wide stream at once. Together they must consume exactly
    // the sequence of one stream (as a multiset), which fails when draws interleave inside it.
    const int kThreads = 8, kDraws = 5000;
    RandomSeed(777);
    std::vector<std::vector<int>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&results, t] {
            for (int i = 0; i < kDraws; ++i)
                results[t].push_back(RandomInt(0, INT_MAX - 1));
        });
    for (auto &thread : threads)
        thread.join();

    std::multiset<int> drawn;
    for (auto &r : results)
        drawn.insert(r.begin(), r.end());
    CUniformRandomStream reference;
    reference.SetSeed(777);
    std::multiset<int> expected;
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.insert(reference.RandomInt(0, INT_MAX - 1));
    EXPECT_TRUE(drawn == expected);
}

} // namespace
