// Erasure coder: rebuild property over random shapes, refusal of too many erasures, the m = 1
// row against an independent field reference, SIMD paths against the byte table, and recovery
// blocks byte-identical to ISA-L fed the same Cauchy matrix.
#include <gtest/gtest.h>

#include <isa-l/erasure_code.h>

#include <random>
#include <vector>

#include "streaming/common/streamfec.h"

namespace {

// Carry-less multiply reduced by 0x11D, written independently of the coder's tables.
uint8 SlowMul(uint8 a, uint8 b)
{
    unsigned r = 0, x = a;
    for (int i = 0; i < 8; ++i) {
        if (b & (1 << i))
            r ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    return (uint8)r;
}

uint8 SlowInv(uint8 a)
{
    for (int b = 1; b < 256; ++b)
        if (SlowMul(a, (uint8)b) == 1)
            return (uint8)b;
    return 0;
}

struct Blocks
{
    Blocks(int n, int len, std::mt19937 &rng) : data(n, std::vector<uint8>(len)), ptrs(n)
    {
        for (int i = 0; i < n; ++i) {
            for (auto &b : data[i])
                b = (uint8)rng();
            ptrs[i] = data[i].data();
        }
    }
    std::vector<std::vector<uint8>> data;
    std::vector<uint8 *> ptrs;
};

} // namespace

TEST(StreamFEC, CreateLimits)
{
    struct { int k, m; bool ok; } cases[] = {{1, 1, true}, {200, 55, true}, {200, 56, false}, {0, 1, false}, {1, 0, false}, {-1, 3, false}};
    for (auto &c : cases) {
        CStreamFEC *p = CStreamFEC::Create(c.k, c.m);
        EXPECT_EQ(p != nullptr, c.ok) << c.k << "," << c.m;
        CStreamFEC::Free(p);
    }
}

TEST(StreamFEC, FieldTablesMatchReference)
{
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(StreamFECMultiply((uint8)a, (uint8)b), SlowMul((uint8)a, (uint8)b));
        ASSERT_EQ(StreamFECInverse((uint8)a), SlowInv((uint8)a));
    }
}

TEST(StreamFEC, SingleRecoveryRowIsWeightedNotPlainXor)
{
    std::mt19937 rng(7);
    const int k = 5, len = 100;
    Blocks b(k + 1, len, rng);
    CStreamFEC *p = CStreamFEC::Create(k, 1);
    ASSERT_EQ(p->Encode(b.ptrs.data(), k + 1, len), 0);
    std::vector<uint8> plain(len, 0);
    for (int x = 0; x < len; ++x) {
        uint8 expect = 0;
        for (int j = 0; j < k; ++j) {
            expect ^= SlowMul(SlowInv((uint8)(1 + j)), b.data[j][x]);
            plain[x] ^= b.data[j][x];
        }
        ASSERT_EQ(b.data[k][x], expect);
    }
    // The recovery block is not the plain XOR of the data blocks.
    EXPECT_NE(b.data[k], plain);
    CStreamFEC::Free(p);
}

TEST(StreamFEC, RebuildsAnyMErasuresAndRefusesMorePlusOne)
{
    std::mt19937 rng(12345);
    for (int iter = 0; iter < 150; ++iter) {
        int k = 1 + (int)(rng() % 60), m = 1 + (int)(rng() % 20);
        if (iter % 25 == 0) {
            k = 200 + (int)(rng() % 50);
            m = 255 - k;
        }
        int len = 1 + (int)(rng() % 300);
        Blocks b(k + m, len, rng);
        CStreamFEC *p = CStreamFEC::Create(k, m);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->Encode(b.ptrs.data(), k + m, len), 0);
        auto original = b.data;

        // Erase up to m blocks anywhere (data or recovery), at least one data block.
        std::vector<uint8> missing(k + m, 0);
        int nErase = 1 + (int)(rng() % m);
        std::vector<int> order(k + m);
        for (int i = 0; i < k + m; ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        missing[rng() % k] = 1;
        for (int i = 0, n = 1; n < nErase && i < k + m; ++i)
            if (!missing[order[i]]) {
                missing[order[i]] = 1;
                ++n;
            }
        // Every lost block is destroyed, recovery blocks too: a decode that read a lost
        // recovery block would rebuild garbage.
        for (int i = 0; i < k + m; ++i)
            if (missing[i])
                std::fill(b.data[i].begin(), b.data[i].end(), 0xCD);
        ASSERT_EQ(p->Decode(b.ptrs.data(), missing.data(), k + m, len), 0) << k << "," << m;
        for (int i = 0; i < k; ++i)
            ASSERT_EQ(b.data[i], original[i]) << "k=" << k << " m=" << m << " block " << i;

        // m + 1 erased data blocks (when there are that many) cannot be rebuilt.
        if (k > m) {
            std::vector<uint8> tooMany(k + m, 0);
            for (int i = 0; i <= m; ++i)
                tooMany[i] = 1;
            EXPECT_EQ(p->Decode(b.ptrs.data(), tooMany.data(), k + m, len), -1);
        }
        EXPECT_EQ(p->Decode(b.ptrs.data(), missing.data(), k + m - 1, len), -1);
        EXPECT_EQ(p->Encode(b.ptrs.data(), k + m - 1, len), -1);
        CStreamFEC::Free(p);
    }
}

TEST(StreamFEC, DecodeWithNothingMissingTouchesNothing)
{
    std::mt19937 rng(3);
    Blocks b(6, 64, rng);
    auto before = b.data;
    CStreamFEC *p = CStreamFEC::Create(4, 2);
    std::vector<uint8> missing = {0, 0, 0, 0, 1, 1};
    EXPECT_EQ(p->Decode(b.ptrs.data(), missing.data(), 6, 64), 0);
    EXPECT_EQ(b.data, before);
    CStreamFEC::Free(p);
}

TEST(StreamFEC, EverySimdLevelGivesTheByteTableResult)
{
    std::mt19937 rng(99);
    for (int len : {1, 15, 16, 31, 33, 64, 100, 1440}) {
        std::vector<uint8> src(len), dst0(len);
        for (auto &x : src)
            x = (uint8)rng();
        for (auto &x : dst0)
            x = (uint8)rng();
        for (int c : {0, 1, 2, 0x53, 0xFF}) {
            std::vector<uint8> ref = dst0;
            StreamFECMulAddRegionReference(ref.data(), src.data(), (uint8)c, len);
            for (int level = 0; level <= 2; ++level) {
                StreamFECSetSimdLevel(level);
                std::vector<uint8> got = dst0;
                StreamFECMulAddRegion(got.data(), src.data(), (uint8)c, len);
                ASSERT_EQ(got, ref) << "len " << len << " c " << c << " level " << level;
            }
        }
    }
    // Whole encodes agree across levels as well.
    for (int level = 0; level <= 2; ++level) {
        std::mt19937 r2(5);
        Blocks b(40, 1440, r2);
        StreamFECSetSimdLevel(level);
        CStreamFEC *p = CStreamFEC::Create(32, 8);
        p->Encode(b.ptrs.data(), 40, 1440);
        static std::vector<std::vector<uint8>> s_first;
        if (level == 0)
            s_first = b.data;
        else
            ASSERT_EQ(b.data, s_first) << "level " << level;
        CStreamFEC::Free(p);
    }
    StreamFECSetSimdLevel(-1);
}

TEST(StreamFEC, RecoveryBlocksMatchIsal)
{
    std::mt19937 rng(2024);
    struct { int k, m, len; } shapes[] = {{8, 2, 1440}, {32, 8, 1440}, {1, 1, 17}, {200, 55, 96}, {13, 4, 333}};
    for (auto &s : shapes) {
        Blocks b(s.k + s.m, s.len, rng);
        CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
        ASSERT_EQ(p->Encode(b.ptrs.data(), s.k + s.m, s.len), 0);

        std::vector<uint8> matrix(s.m * s.k);
        for (int i = 0; i < s.m; ++i)
            for (int j = 0; j < s.k; ++j)
                matrix[i * s.k + j] = p->GetCoefficient(i, j);
        std::vector<uint8> tables(32 * s.k * s.m);
        ec_init_tables(s.k, s.m, matrix.data(), tables.data());
        std::vector<std::vector<uint8>> isal(s.m, std::vector<uint8>(s.len));
        std::vector<uint8 *> out(s.m);
        for (int i = 0; i < s.m; ++i)
            out[i] = isal[i].data();
        ec_encode_data(s.len, s.k, s.m, tables.data(), b.ptrs.data(), out.data());
        for (int i = 0; i < s.m; ++i)
            ASSERT_EQ(b.data[s.k + i], isal[i]) << s.k << "," << s.m << " row " << i;
        CStreamFEC::Free(p);
    }
}

// The multi-output kernels of every level the CPU has, against the byte-table reference, on
// random shapes up to k + m = 255 and lengths that leave every kind of tail.
TEST(StreamFEC, DotProductOfEveryLevelMatchesReference)
{
    std::mt19937 rng(4242);
    const int nMax = StreamFECGetMaxSimdLevel();
    for (int iter = 0; iter < 60; ++iter) {
        int nSources = 1 + (int)(rng() % 200);
        int nOutputs = 1 + (int)(rng() % (255 - nSources < 20 ? 255 - nSources : 20));
        if (iter % 10 == 0) {
            nSources = 128 + (int)(rng() % 100);
            nOutputs = 255 - nSources;
        }
        const int len = iter < 8 ? iter * 17 + 1 : 1 + (int)(rng() % 1500);
        Blocks src(nSources, len, rng);
        std::vector<uint8> coef((size_t)nOutputs * nSources);
        for (auto &c : coef)
            c = (uint8)(rng() % 5 == 0 ? rng() % 2 : rng()); // zeros and ones as well
        Blocks ref(nOutputs, len, rng);
        StreamFECDotProductReference(ref.ptrs.data(), nOutputs, src.ptrs.data(), coef.data(), nSources, len);
        for (int level = 0; level <= nMax; ++level) {
            StreamFECSetSimdLevel(level);
            Blocks got(nOutputs, len, rng);
            StreamFECDotProduct(got.ptrs.data(), nOutputs, src.ptrs.data(), coef.data(), nSources, len);
            ASSERT_EQ(got.data, ref.data) << "sources " << nSources << " outputs " << nOutputs << " len " << len
                                          << " level " << level;
        }
    }
    StreamFECSetSimdLevel(-1);
}

// The reference itself against the field definition, so that the comparisons above are with
// something independent of the tables.
TEST(StreamFEC, DotProductReferenceIsTheFieldSum)
{
    std::mt19937 rng(8);
    Blocks src(7, 50, rng);
    std::vector<uint8> coef(3 * 7);
    for (auto &c : coef)
        c = (uint8)rng();
    Blocks out(3, 50, rng);
    StreamFECDotProductReference(out.ptrs.data(), 3, src.ptrs.data(), coef.data(), 7, 50);
    for (int o = 0; o < 3; ++o)
        for (int x = 0; x < 50; ++x) {
            uint8 v = 0;
            for (int j = 0; j < 7; ++j)
                v ^= SlowMul(coef[o * 7 + j], src.data[j][x]);
            ASSERT_EQ(out.data[o][x], v);
        }
}

// Every loss pattern of the small shapes (each subset of at most m blocks, data or recovery) is
// rebuilt on every level; and on every level the encode equals ISA-L's at random shapes.
TEST(StreamFEC, EveryLossPatternOfSmallShapesOnEveryLevel)
{
    const int nMax = StreamFECGetMaxSimdLevel();
    struct { int k, m, len; } shapes[] = {{1, 1, 5}, {2, 2, 64}, {3, 2, 100}, {4, 3, 65}, {5, 4, 200}, {8, 2, 1440}, {6, 6, 129}};
    std::mt19937 rng(77);
    for (int level = 0; level <= nMax; ++level) {
        StreamFECSetSimdLevel(level);
        for (auto &s : shapes) {
            const int n = s.k + s.m;
            Blocks b(n, s.len, rng);
            CStreamFEC *p = CStreamFEC::Create(s.k, s.m);
            ASSERT_EQ(p->Encode(b.ptrs.data(), n, s.len), 0);
            const auto original = b.data;
            for (unsigned lost = 1; lost < (1u << n); ++lost) {
                if (__builtin_popcount(lost) > s.m)
                    continue;
                // Each pattern starts from the whole set and destroys every block it loses,
                // data and recovery alike (a decode never rebuilds recovery blocks).
                for (int i = 0; i < n; ++i)
                    std::copy(original[i].begin(), original[i].end(), b.data[i].begin());
                std::vector<uint8> missing(n);
                for (int i = 0; i < n; ++i) {
                    missing[i] = (lost >> i) & 1;
                    if (missing[i])
                        std::fill(b.data[i].begin(), b.data[i].end(), 0xA5);
                }
                ASSERT_EQ(p->Decode(b.ptrs.data(), missing.data(), n, s.len), 0);
                for (int i = 0; i < s.k; ++i)
                    ASSERT_EQ(b.data[i], original[i]) << s.k << "," << s.m << " lost " << lost << " level " << level;
            }
            CStreamFEC::Free(p);
        }
        for (int iter = 0; iter < 6; ++iter) {
            int k = 1 + (int)(rng() % 200), m = 1 + (int)(rng() % (255 - k < 40 ? 255 - k : 40));
            if (iter == 0) {
                k = 127;
                m = 128;
            }
            const int len = 1 + (int)(rng() % 1440);
            Blocks b(k + m, len, rng);
            CStreamFEC *p = CStreamFEC::Create(k, m);
            ASSERT_EQ(p->Encode(b.ptrs.data(), k + m, len), 0);
            std::vector<uint8> matrix((size_t)m * k), tables(32 * (size_t)k * m);
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < k; ++j)
                    matrix[i * k + j] = p->GetCoefficient(i, j);
            ec_init_tables(k, m, matrix.data(), tables.data());
            Blocks isal(m, len, rng);
            ec_encode_data(len, k, m, tables.data(), b.ptrs.data(), isal.ptrs.data());
            for (int i = 0; i < m; ++i)
                ASSERT_EQ(b.data[k + i], isal.data[i]) << k << "," << m << " level " << level;
            // Lose as many data blocks as there are recovery blocks, spread at random.
            const auto original = b.data;
            std::vector<uint8> missing(k + m, 0);
            std::vector<int> order(k);
            for (int i = 0; i < k; ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), rng);
            for (int i = 0; i < (k < m ? k : m); ++i) {
                missing[order[i]] = 1;
                std::fill(b.data[order[i]].begin(), b.data[order[i]].end(), 0);
            }
            ASSERT_EQ(p->Decode(b.ptrs.data(), missing.data(), k + m, len), 0);
            ASSERT_EQ(b.data, original) << k << "," << m << " level " << level;
            CStreamFEC::Free(p);
        }
    }
    StreamFECSetSimdLevel(-1);
}
