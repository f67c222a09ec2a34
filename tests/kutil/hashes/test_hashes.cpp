// Checksums and hashes: check values, reference values from Python's zlib/hashlib and a bitwise
// CRC-32C over random buffers at every alignment, and the published MurmurHash3 verification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kutil/checksum_adler32.h"
#include "kutil/checksum_crc.h"
#include "kutil/checksum_md5.h"
#include "kutil/checksum_sha1.h"
#include "kutil/murmurhash3.h"
#include "tests/common/testneeds.h"

namespace {

std::string Hex(const uint8 *p, size_t n)
{
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        snprintf(b, sizeof(b), "%02x", p[i]);
        s += b;
    }
    return s;
}

TEST(Crc, CheckValuesAndEmpty)
{
    EXPECT_EQ(Crc32OfBuffer("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32cOfBuffer("123456789", 9), 0xE3069283u);
    EXPECT_EQ(Crc32OfBuffer("", 0), 0u);
    EXPECT_EQ(Crc32cOfBuffer("", 0), 0u);
    EXPECT_EQ(Crc32TableEntry(1), 0x77073096u);
    EXPECT_EQ(Crc32TableEntry(255), 0x2D02EF8Du);
    // Table k follows from table k-1 and table 0.
    for (int set = 0; set < 2; ++set)
        for (int k = 1; k < 4; ++k)
            for (int i = 0; i < 256; ++i) {
                const uint32 *T = g_CrcTables + set * 1024;
                ASSERT_EQ(T[k * 256 + i], (T[(k - 1) * 256 + i] >> 8) ^ T[T[(k - 1) * 256 + i] & 0xFF]);
            }
}

TEST(Crc, NonPositiveLengthLeavesRegister)
{
    for (int32 len : { 0, -1, -100000 }) {
        CRC32_t a = 0x12345678, b = 0x12345678, c = 0x12345678;
        Crc32Update(&a, "x", len);
        Crc32cUpdate(&b, "x", len);
        if (BCrc32cHasHardwarePath())
            Crc32cUpdateHardware(&c, "x", len);
        EXPECT_EQ(a, 0x12345678u);
        EXPECT_EQ(b, 0x12345678u);
        EXPECT_EQ(c, 0x12345678u);
    }
}

struct ReferenceCase {
    int offset, length;
    uint32 crc32, crc32c;
    std::string md5, sha1;
};

// Random data and a list of (offset, length) cases; the reference values come from Python.
class HashReference : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::mt19937 rng(20261215);
        s_Data.resize(160 * 1024);
        for (auto &b : s_Data)
            b = static_cast<uint8>(rng());
        std::vector<int> lengths;
        for (int n = 0; n <= 100; ++n)
            lengths.push_back(n);
        // Around the lane sizes of the instruction path (3 x 128 and 3 x 4096) and packet sizes.
        // Around the folding path's threshold and block sizes (16, 64 and 256 bytes) as well.
        for (int n : { 383, 384, 385, 767, 768, 769, 1200, 1500, 12287, 12288, 12289, 12288 + 384 + 7, 65536, 150000,
                       511, 512, 513, 527, 575, 1023, 1024, 1025, 1039, 1087, 1279, 1280, 1343, 4111, 65535 })
            lengths.push_back(n);
        for (int off = 0; off < 8; ++off)
            for (int n : lengths)
                s_Cases.push_back({ off, n, 0, 0, "", "" });

        std::string dataPath = std::string(KL_BINARY_DIR) + "/hashes_reference.bin";
        std::string casesPath = std::string(KL_BINARY_DIR) + "/hashes_reference.txt";
        FILE *f = fopen(dataPath.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(s_Data.data(), 1, s_Data.size(), f);
        fclose(f);
        f = fopen(casesPath.c_str(), "w");
        ASSERT_TRUE(f);
        for (auto &c : s_Cases)
            fprintf(f, "%d %d\n", c.offset, c.length);
        fclose(f);

        std::string cmd = "python3 " KL_SOURCE_DIR "/tests/kutil/hashes/hash_reference.py " + dataPath + " " + casesPath;
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        char line[256];
        size_t i = 0;
        while (fgets(line, sizeof(line), p) && i < s_Cases.size()) {
            char md5[64], sha1[64];
            unsigned a, b;
            ASSERT_EQ(sscanf(line, "%x %x %63s %63s", &a, &b, md5, sha1), 4);
            s_Cases[i].crc32 = a;
            s_Cases[i].crc32c = b;
            s_Cases[i].md5 = md5;
            s_Cases[i].sha1 = sha1;
            ++i;
        }
        ASSERT_EQ(pclose(p), 0);
        ASSERT_EQ(i, s_Cases.size());
    }

    static std::vector<uint8> s_Data;
    static std::vector<ReferenceCase> s_Cases;
};
std::vector<uint8> HashReference::s_Data;
std::vector<ReferenceCase> HashReference::s_Cases;

TEST_F(HashReference, CrcAtEveryAlignmentBothPaths)
{
    for (auto &c : s_Cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        const uint8 *p = s_Data.data() + c.offset;
        ASSERT_EQ(Crc32OfBuffer(p, c.length), c.crc32);
        ASSERT_EQ(Crc32cOfBuffer(p, c.length), c.crc32c);

        CRC32_t portable = 0xFFFFFFFF;
        Crc32UpdateSliced(&portable, p, c.length, k_pCrc32cTableSet);
        ASSERT_EQ(~portable, c.crc32c);
        if (BCrc32cHasHardwarePath()) {
            CRC32_t hw = 0xFFFFFFFF;
            Crc32cUpdateHardware(&hw, p, c.length);
            ASSERT_EQ(~hw, c.crc32c);
        }
        if (BCrc32cHasWideFoldingPath()) {
            CRC32_t wide = 0xFFFFFFFF;
            Crc32cUpdateWideFolding(&wide, p, c.length);
            ASSERT_EQ(~wide, c.crc32c);
        }

        // Split into two updates at a point that breaks the alignment of the second half.
        int cut = c.length / 3;
        CRC32_t split32, split32c;
        Crc32Init(&split32);
        Crc32Init(&split32c);
        Crc32Update(&split32, p, cut);
        Crc32Update(&split32, p + cut, c.length - cut);
        Crc32cUpdate(&split32c, p, cut);
        Crc32cUpdate(&split32c, p + cut, c.length - cut);
        Crc32Finish(&split32);
        Crc32Finish(&split32c);
        ASSERT_EQ(split32, c.crc32);
        ASSERT_EQ(split32c, c.crc32c);
    }
}

// Every CRC-32C path continues any running register the same way as the portable tables, at
// random lengths, offsets and starting registers.
TEST(Crc, EveryCrc32cPathContinuesAnyRegister)
{
    std::mt19937 rng(31);
    std::vector<uint8> data(20000);
    for (auto &b : data)
        b = static_cast<uint8>(rng());
    for (int iter = 0; iter < 400; ++iter) {
        const int off = static_cast<int>(rng() % 64);
        const int len = static_cast<int>(rng() % (data.size() - 64));
        const CRC32_t start = rng();
        CRC32_t ref = start, got = start;
        Crc32UpdateSliced(&ref, data.data() + off, len, k_pCrc32cTableSet);
        Crc32cUpdate(&got, data.data() + off, len);
        ASSERT_EQ(got, ref) << off << " " << len;
        if (BCrc32cHasHardwarePath()) {
            got = start;
            Crc32cUpdateHardware(&got, data.data() + off, len);
            ASSERT_EQ(got, ref) << "crc32 lanes " << off << " " << len;
        }
        if (BCrc32cHasWideFoldingPath()) {
            got = start;
            Crc32cUpdateWideFolding(&got, data.data() + off, len);
            ASSERT_EQ(got, ref) << "wide folding " << off << " " << len;
        }
    }
}

// Short buffers (stream packets) take the instruction path directly and finish their last bytes
// in word steps: every length up to a few hundred bytes at every offset within a word, from a
// random register, equals the portable tables.
TEST(Crc, ShortBuffersEqualPortableAtEveryLengthAndOffset)
{
    std::mt19937 rng(57);
    std::vector<uint8> data(400);
    for (auto &b : data)
        b = static_cast<uint8>(rng());
    for (int len = 0; len <= 384; ++len)
        for (int off = 0; off < 16; ++off) {
            const CRC32_t start = rng();
            CRC32_t ref = start, got = start;
            Crc32UpdateSliced(&ref, data.data() + off, len, k_pCrc32cTableSet);
            Crc32cUpdate(&got, data.data() + off, len);
            ASSERT_EQ(got, ref) << off << " " << len;
            CRC32_t whole = 0xFFFFFFFF;
            Crc32UpdateSliced(&whole, data.data() + off, len, k_pCrc32cTableSet);
            ASSERT_EQ(Crc32cOfBuffer(data.data() + off, len), ~whole) << off << " " << len;
            if (BCrc32cHasHardwarePath()) {
                got = start;
                Crc32cUpdateHardware(&got, data.data() + off, len);
                ASSERT_EQ(got, ref) << "crc32 instruction " << off << " " << len;
            }
        }
}

// The lanes sized to the buffer and joined by carry-less multiplies equal the portable tables
// byte for byte: every length around the lane sizes (one word a lane up to past the 1 KiB lane
// limit) at two offsets, and random buffers, lengths and registers past the long lanes.
TEST(Crc, JoinedLanesEqualPortableOnRandomInputs)
{
    if (!BCrc32cHasJoinedLanesPath())
        KL_SKIP_UNLESS_MACHINE_HAS("pclmulqdq", false, "the processor's carry-less multiply");
    std::mt19937 rng(73);
    std::vector<uint8> data(40000);
    for (auto &b : data)
        b = static_cast<uint8>(rng());
    auto fnSame = [&](int off, int len) {
        const CRC32_t start = rng();
        CRC32_t ref = start, got = start;
        Crc32UpdateSliced(&ref, data.data() + off, len, k_pCrc32cTableSet);
        Crc32cUpdateJoinedLanes(&got, data.data() + off, len);
        return got == ref;
    };
    for (int len = 0; len <= 3 * 1024 + 64; ++len)
        for (int off : {0, 7})
            ASSERT_TRUE(fnSame(off, len)) << off << " " << len;
    for (int iter = 0; iter < 100; ++iter) {
        for (auto &b : data)
            b = static_cast<uint8>(rng());
        const int off = static_cast<int>(rng() % 64);
        const int len = static_cast<int>(rng() % (data.size() - 64));
        ASSERT_TRUE(fnSame(off, len)) << off << " " << len;
    }
}

// Every CRC-32C path, by name, with its CPU check; the portable tables are the reference.
struct Crc32cPath_t {
    const char *m_pszName;
    bool (*m_pfnHas)();
    void (*m_pfnUpdate)(CRC32_t *, const void *, int32);
};

bool BAlwaysThere()
{
    return true;
}

const Crc32cPath_t k_rgCrc32cPaths[] = {
    { "chosen", BAlwaysThere, Crc32cUpdate },
    { "crc32 lanes", BCrc32cHasHardwarePath, Crc32cUpdateHardware },
    { "joined lanes", BCrc32cHasJoinedLanesPath, Crc32cUpdateJoinedLanes },
    { "wide folding", BCrc32cHasWideFoldingPath, Crc32cUpdateWideFolding },
    { "256-bit folding", BCrc32cHasFolding256Path, Crc32cUpdateFolding256 },
};

// Every path equals the portable tables at every length from 0 to 4200 (every tail after every
// count of whole blocks, each threshold and its neighbours) at four alignments, from a random
// register over random bytes. Each buffer ends where its heap block ends, so a read past it
// shows under the address sanitizer, and the bytes before it are random too.
TEST(Crc, EveryPathEqualsPortableAtEveryLengthTo4200)
{
    std::mt19937 rng(91);
    std::vector<uint8> source(4200 + 64);
    for (const auto &path : k_rgCrc32cPaths) {
        if (!path.m_pfnHas()) {
            std::printf("this CPU has no %s path\n", path.m_pszName);
            continue;
        }
        for (int len = 0; len <= 4200; ++len) {
            if (len % 64 == 0)
                for (auto &b : source)
                    b = static_cast<uint8>(rng());
            for (int off : { 0, 1, 7, 40 }) {
                std::vector<uint8> buf(source.begin() + (len % 23), source.begin() + (len % 23) + off + len);
                const CRC32_t start = rng();
                CRC32_t ref = start, got = start;
                Crc32UpdateSliced(&ref, buf.data() + off, len, k_pCrc32cTableSet);
                path.m_pfnUpdate(&got, buf.data() + off, len);
                ASSERT_EQ(got, ref) << path.m_pszName << ", offset " << off << ", length " << len;
            }
        }
    }
}

// Every path equals the portable tables at every start alignment within a cache line (0-63),
// whole and continued in random pieces from a random register: every length 0-640 (the short
// chain, the lanes and the 256-bit folding's first turns, each with every tail), and longer
// ones around the 256-bit folding's piece lengths (65832 bytes, a longer last piece cut in
// two) and at random up to 140 KB. Each buffer ends where its heap block ends.
TEST(Crc, EveryPathEqualsPortableAtEveryAlignment)
{
    std::mt19937 rng(103);
    std::vector<uint8> source(140000 + 64);
    for (auto &b : source)
        b = static_cast<uint8>(rng());
    std::vector<int> lengths;
    for (int n = 0; n <= 640; ++n)
        lengths.push_back(n);
    for (int n : { 65832 - 1, 65832, 65832 + 1, 2 * 65832 - 1, 2 * 65832, 2 * 65832 + 1 })
        lengths.push_back(n);
    for (int i = 0; i < 6; ++i)
        lengths.push_back(641 + static_cast<int>(rng() % (140000 - 641)));
    for (int len : lengths)
        for (int off = 0; off < 64; ++off) {
            const size_t nFrom = rng() % (source.size() - len - off + 1);
            std::vector<uint8> buf(source.begin() + nFrom, source.begin() + nFrom + off + len);
            const uint8 *p = buf.data() + off;
            const CRC32_t start = rng();
            CRC32_t ref = start;
            Crc32UpdateSliced(&ref, p, len, k_pCrc32cTableSet);
            const int cut1 = len ? static_cast<int>(rng() % (len + 1)) : 0;
            const int cut2 = cut1 + (len > cut1 ? static_cast<int>(rng() % (len - cut1 + 1)) : 0);
            for (const auto &path : k_rgCrc32cPaths) {
                if (!path.m_pfnHas())
                    continue;
                CRC32_t whole = start, pieces = start;
                path.m_pfnUpdate(&whole, p, len);
                path.m_pfnUpdate(&pieces, p, cut1);
                path.m_pfnUpdate(&pieces, p + cut1, cut2 - cut1);
                path.m_pfnUpdate(&pieces, p + cut2, len - cut2);
                ASSERT_EQ(whole, ref) << path.m_pszName << ", offset " << off << ", length " << len;
                ASSERT_EQ(pieces, ref) << path.m_pszName << ", offset " << off << ", length " << len << ", cut at " << cut1
                                       << " and " << cut2;
            }
            if (off % 16 == 0) { // and the one-call form, at a few alignments
                CRC32_t whole = 0xFFFFFFFF;
                Crc32UpdateSliced(&whole, p, len, k_pCrc32cTableSet);
                ASSERT_EQ(Crc32cOfBuffer(p, len), ~whole) << "offset " << off << ", length " << len;
            }
        }
}

// A buffer fed to any path in pieces cut at random points (from one to five pieces, so pieces
// fall on both sides of every threshold) gives the CRC of the whole buffer.
TEST(Crc, EveryPathFedInRandomPiecesEqualsTheWhole)
{
    std::mt19937 rng(97);
    std::vector<uint8> data(9000);
    for (const auto &path : k_rgCrc32cPaths) {
        if (!path.m_pfnHas())
            continue;
        for (int iter = 0; iter < 300; ++iter) {
            for (auto &b : data)
                b = static_cast<uint8>(rng());
            const int off = static_cast<int>(rng() % 64);
            const int len = static_cast<int>(rng() % (data.size() - 64));
            std::vector<int> cuts = { 0, len };
            for (int n = static_cast<int>(rng() % 5); n > 0; --n)
                cuts.push_back(len ? static_cast<int>(rng() % (len + 1)) : 0);
            std::sort(cuts.begin(), cuts.end());
            const CRC32_t start = rng();
            CRC32_t ref = start, got = start;
            Crc32UpdateSliced(&ref, data.data() + off, len, k_pCrc32cTableSet);
            for (size_t i = 1; i < cuts.size(); ++i)
                path.m_pfnUpdate(&got, data.data() + off + cuts[i - 1], cuts[i] - cuts[i - 1]);
            ASSERT_EQ(got, ref) << path.m_pszName << ", offset " << off << ", length " << len << ", " << cuts.size() - 1
                                << " pieces";
        }
    }
}

// Long buffers go through the paths in pieces of about 64 KiB: lengths around one, two and
// three pieces and random ones up to 300 KB, from random registers, equal the portable tables.
TEST(Crc, EveryPathEqualsPortableOnLongBuffers)
{
    std::mt19937 rng(101);
    std::vector<uint8> data(300000 + 8);
    for (auto &b : data)
        b = static_cast<uint8>(rng());
    std::vector<int> lengths;
    for (int n : { 65536, 65680, 131360, 197040 })
        for (int d = -2; d <= 2; ++d)
            lengths.push_back(n + d);
    for (int i = 0; i < 10; ++i)
        lengths.push_back(static_cast<int>(rng() % 300000));
    for (const auto &path : k_rgCrc32cPaths) {
        if (!path.m_pfnHas())
            continue;
        for (int len : lengths) {
            const CRC32_t start = rng();
            CRC32_t ref = start, got = start;
            Crc32UpdateSliced(&ref, data.data() + 3, len, k_pCrc32cTableSet);
            path.m_pfnUpdate(&got, data.data() + 3, len);
            ASSERT_EQ(got, ref) << path.m_pszName << ", length " << len;
        }
    }
}

TEST_F(HashReference, Md5AndSha1AgainstHashlib)
{
    for (auto &c : s_Cases) {
        if (c.offset > 1)
            continue; // alignment does not matter to these; two offsets are enough
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        const uint8 *p = s_Data.data() + c.offset;
        uint8 digest[16];
        MD5Context ctx;
        MD5Init(&ctx);
        // Feed in uneven pieces so that buffered and direct blocks both run.
        for (int done = 0, step = 1; done < c.length; step = step * 3 + 1) {
            int n = std::min(step, c.length - done);
            MD5Update(&ctx, p + done, n);
            done += n;
        }
        MD5Final(digest, &ctx);
        ASSERT_EQ(Hex(digest, 16), c.md5);

        CSha1Hash sha;
        for (int done = 0, step = 1; done < c.length; step = step * 3 + 1) {
            int n = std::min(step, c.length - done);
            sha.Update(p + done, n);
            done += n;
        }
        sha.Final();
        uint8 sdigest[20];
        sha.CopyDigest(sdigest);
        ASSERT_EQ(Hex(sdigest, 20), c.sha1);
        char text[41];
        ASSERT_TRUE(sha.DigestToHexText(text, sizeof(text)));
        std::string upper = c.sha1;
        for (auto &ch : upper)
            ch = static_cast<char>(toupper(ch));
        ASSERT_EQ(std::string(text), upper);
    }
}

TEST(Md5, FinalWipesContextAndHelpers)
{
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const uint8 *>("abc"), 3);
    uint8 digest[16];
    MD5Final(digest, &ctx);
    EXPECT_EQ(Hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
    MD5Context zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&ctx, &zero, sizeof(ctx)), 0);

    // Going on without MD5Init does not reproduce the old state.
    MD5Update(&ctx, reinterpret_cast<const uint8 *>("abc"), 3);
    uint8 again[16];
    MD5Final(again, &ctx);
    EXPECT_NE(Hex(again, 16), Hex(digest, 16));

    EXPECT_STREQ(MD5ToHexText(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
    uint8 many[40];
    memset(many, 0xab, sizeof(many));
    // 40 bytes do not fit the 64-character buffer: the text is cut, never overrun.
    EXPECT_EQ(strlen(MD5ToHexText(many, 40)), 62u);

    // MD5 of the four little-endian seed bytes, digest bytes 6..9 as a little-endian word.
    const uint8 seed[4] = { 0x78, 0x56, 0x34, 0x12 };
    MD5Init(&ctx);
    MD5Update(&ctx, seed, 4);
    MD5Final(digest, &ctx);
    uint32 expected = digest[6] | (digest[7] << 8) | (digest[8] << 16) | (uint32(digest[9]) << 24);
    EXPECT_EQ(MD5RandomFromSeed(0x12345678), expected);
}

TEST(Sha1, HexTextNeedsMoreThanFortyCharacters)
{
    CSha1Hash sha;
    sha.Update("abc", 3);
    sha.Final();
    char text[64];
    memset(text, 'x', sizeof(text));
    EXPECT_FALSE(sha.DigestToHexText(text, 40));
    EXPECT_EQ(text[0], '\0');
    EXPECT_TRUE(sha.DigestToHexText(text, 41));
    EXPECT_STREQ(text, "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // Reset starts a fresh message.
    sha.Reset();
    sha.Update("abc", 3);
    sha.Final();
    EXPECT_TRUE(sha.DigestToHexText(text, 41));
    EXPECT_STREQ(text, "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Adler, ComputeAndRoll)
{
    uint32 state = 0xdeadbeef;
    EXPECT_EQ(Adler32Compute(&state, "abc", 3), 0x024A0126u);
    EXPECT_EQ(state, 0x024A0126u);
    const uint8 *text = reinterpret_cast<const uint8 *>("abcd");
    EXPECT_EQ(Adler32Roll(&state, 3, &text[0], &text[3]), 0x02500129u);
    state = 0x024A0126u;
    EXPECT_EQ(Adler32Roll(&state, 2, &text[0], nullptr), 0x012700C5u);
    EXPECT_EQ(Adler32Compute(&state, "abc", 0), 0u);
    EXPECT_EQ(Adler32Compute(&state, "abc", -5), 0u);

    // Rolling over long windows of high bytes matches a fresh computation (sums wrap many times).
    std::vector<uint8> data(20000);
    std::mt19937 rng(7);
    for (auto &b : data)
        b = static_cast<uint8>(rng() | 0x80);
    const int window = 6000;
    Adler32Compute(&state, data.data(), window);
    for (int start = 1; start + window <= 20000; start += 1) {
        Adler32Roll(&state, window, &data[start - 1], &data[start - 1 + window]);
        if (start % 997 == 0) {
            ASSERT_EQ(state, Adler32Compute(nullptr, &data[start], window)) << start;
        }
    }
    uint32 shrink = Adler32Compute(nullptr, data.data(), window);
    Adler32Roll(&shrink, window - 1, &data[0], nullptr);
    EXPECT_EQ(shrink, Adler32Compute(nullptr, &data[1], window - 1));
}

TEST(Murmur, VectorsAndCaseFold)
{
    EXPECT_EQ(MurmurHash3_32("", 0, 0, false), 0u);
    EXPECT_EQ(MurmurHash3_32("abc", 3, 1047, false), 0xE0913BAAu);
    EXPECT_EQ(MurmurHash3_32("abc", 3, 1047, true), 0xCEFC101Du);
    EXPECT_EQ(MurmurHash3_32("ABC", 3, 1047, true), 0xCEFC101Du);
    EXPECT_EQ(MurmurHash3_32("Hello World!", 12, 1047, true), MurmurHash3_32("hELLO wORLD\x01", 12, 1047, true));
    EXPECT_NE(MurmurHash3_32("Hello World!", 12, 1047, false), MurmurHash3_32("hello world!", 12, 1047, false));
}

// The verification procedure published with MurmurHash3: hash the keys {}, {0}, {0,1}, ...
// {0..254} with seed 256 - length, then hash the concatenated results with seed 0; the first four
// bytes of that, little-endian, are the verification value.
template <typename HashFn>
uint32 MurmurVerification(int nHashBytes, HashFn fn)
{
    uint8 key[256];
    std::vector<uint8> hashes(256 * nHashBytes);
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<uint8>(i);
        fn(key, i, 256 - i, &hashes[i * nHashBytes]);
    }
    uint8 final[16];
    fn(hashes.data(), 256 * nHashBytes, 0, final);
    return final[0] | (final[1] << 8) | (final[2] << 16) | (uint32(final[3]) << 24);
}

TEST(Murmur, PublishedVerificationValues)
{
    EXPECT_EQ(MurmurVerification(4, [](const uint8 *p, int n, uint32 seed, uint8 *out) {
                  uint32 h = MurmurHash3_32(p, n, seed, false);
                  memcpy(out, &h, 4);
              }),
              0xB0F57EE3u);
    EXPECT_EQ(MurmurVerification(16, [](const uint8 *p, int n, uint32 seed, uint8 *out) {
                  uint64 h[2];
                  MurmurHash3_x64_128(p, n, seed, h);
                  memcpy(out, h, 16);
              }),
              0x6384BA69u);
}

TEST(Pearson, Vectors)
{
    struct {
        const char *text;
        uint16 sensitive, caseless;
    } cases[] = {
        { "", 0, 0 },
        { "abc", 0xC217, 0x86BE },
        { "ABC", 0, 0x86BE },
        { "abcd", 0xC25C, 0 },
    };
    for (auto &c : cases) {
        if (c.sensitive) {
            EXPECT_EQ(HashString16(c.text), c.sensitive) << c.text;
        }
        if (c.caseless || !*c.text) {
            EXPECT_EQ(HashStringCaseless16(c.text), c.caseless) << c.text;
        }
    }
    EXPECT_EQ(HashString16(""), 0);
    EXPECT_EQ(HashStringCaseless16("aBcD"), HashString16("ABCD"));
}

} // namespace
