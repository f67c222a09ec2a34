// CRC-32 and CRC-32C: slicing-by-4 tables made at compile time, and the SSE4.2 path for CRC-32C.
#include "kutil/checksum_crc.h"

#include <atomic>
#include <cstring>

#include <immintrin.h>
#include <nmmintrin.h>

namespace {

struct CrcTables_t {
    uint32 m_Entries[2048];
};

constexpr void BuildTableSet(uint32 *pSet, uint32 unPolynomial)
{
    for (uint32 i = 0; i < 256; ++i) {
        uint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ unPolynomial : (c >> 1);
        pSet[i] = c;
    }
    for (int k = 1; k < 4; ++k)
        for (uint32 i = 0; i < 256; ++i) {
            uint32 prev = pSet[(k - 1) * 256 + i];
            pSet[k * 256 + i] = (prev >> 8) ^ pSet[prev & 0xFF];
        }
}

constexpr CrcTables_t BuildAllTables()
{
    CrcTables_t t{};
    BuildTableSet(&t.m_Entries[0], 0x82F63B78u);
    BuildTableSet(&t.m_Entries[1024], 0xEDB88320u);
    return t;
}

constexpr CrcTables_t k_CrcTables = BuildAllTables();

inline uint32 ReadLE32(const uint8 *p)
{
    uint32 v;
    memcpy(&v, p, 4);
    return v; // x86-64 is little-endian
}

} // namespace

const uint32 g_CrcTables[2048] = {
#define KL_ROW(n) k_CrcTables.m_Entries[n]
#define KL_ROW8(n) KL_ROW(n), KL_ROW(n + 1), KL_ROW(n + 2), KL_ROW(n + 3), KL_ROW(n + 4), KL_ROW(n + 5), KL_ROW(n + 6), KL_ROW(n + 7)
#define KL_ROW64(n) KL_ROW8(n), KL_ROW8(n + 8), KL_ROW8(n + 16), KL_ROW8(n + 24), KL_ROW8(n + 32), KL_ROW8(n + 40), KL_ROW8(n + 48), KL_ROW8(n + 56)
#define KL_ROW512(n) KL_ROW64(n), KL_ROW64(n + 64), KL_ROW64(n + 128), KL_ROW64(n + 192), KL_ROW64(n + 256), KL_ROW64(n + 320), KL_ROW64(n + 384), KL_ROW64(n + 448)
    KL_ROW512(0), KL_ROW512(512), KL_ROW512(1024), KL_ROW512(1536)
#undef KL_ROW512
#undef KL_ROW64
#undef KL_ROW8
#undef KL_ROW
};

void Crc32UpdateSliced(CRC32_t *pCrc, const void *pData, int32 nLength, const uint32 *pTableSet)
{
    if (nLength <= 0 || !pCrc)
        return;
    const uint32 *T0 = pTableSet, *T1 = pTableSet + 256, *T2 = pTableSet + 512, *T3 = pTableSet + 768;
    const uint8 *p = static_cast<const uint8 *>(pData);
    uint32 crc = *pCrc;
    uint32 nLeft = static_cast<uint32>(nLength);

    if (nLeft > 7) {
        while (reinterpret_cast<uintptr_t>(p) & 3) {
            crc = (crc >> 8) ^ T0[(crc ^ *p++) & 0xFF];
            --nLeft;
        }
        uint32 nSteps = nLeft / 8;
        nLeft -= nSteps * 8;
        while (nSteps--) {
            crc ^= ReadLE32(p);
            uint32 t = T0[crc >> 24] ^ T3[crc & 0xFF] ^ T2[(crc >> 8) & 0xFF] ^ T1[(crc >> 16) & 0xFF] ^ ReadLE32(p + 4);
            crc = T0[t >> 24] ^ T3[t & 0xFF] ^ T2[(t >> 8) & 0xFF] ^ T1[(t >> 16) & 0xFF];
            p += 8;
        }
    }
    while (nLeft--)
        crc = (crc >> 8) ^ T0[(crc ^ *p++) & 0xFF];
    *pCrc = crc;
}

void Crc32Init(CRC32_t *pCrc)
{
    *pCrc = 0xFFFFFFFFu;
}

void Crc32Update(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    Crc32UpdateSliced(pCrc, pData, nLength, k_pCrc32TableSet);
}

void Crc32Finish(CRC32_t *pCrc)
{
    *pCrc = ~*pCrc;
}

CRC32_t Crc32OfBuffer(const void *pData, int32 nLength)
{
    CRC32_t crc;
    Crc32Init(&crc);
    Crc32Update(&crc, pData, nLength);
    Crc32Finish(&crc);
    return crc;
}

uint32 Crc32TableEntry(uint8 nByte)
{
    return k_pCrc32TableSet[nByte];
}

// ---------------------------------------------------------------------------------------------
// CRC-32C on the crc32 instruction.
//
// One crc32 instruction has a latency of three cycles but the CPU starts one per cycle, so the
// data is split into three lanes that run side by side and are joined afterwards. Joining uses
// the linearity of the CRC register: running lane A and then n more bytes equals shifting A's
// register past n zero bytes and XOR-ing the register of those n bytes run from 0. The shift
// past a fixed count of zero bytes is a 32x32 bit matrix, kept as four byte-indexed tables.

namespace {

constexpr uint32 k_nLongLane = 4096;
constexpr uint32 k_nShortLane = 128;

struct ZeroShiftTables_t {
    uint32 m_T[4][256];
};

constexpr ZeroShiftTables_t BuildZeroShift(uint32 nBytes)
{
    uint32 columns[32] = {};
    for (int bit = 0; bit < 32; ++bit) {
        uint32 r = 1u << bit;
        for (uint32 i = 0; i < nBytes; ++i)
            r = (r >> 8) ^ k_CrcTables.m_Entries[r & 0xFF];
        columns[bit] = r;
    }
    ZeroShiftTables_t t{};
    for (int k = 0; k < 4; ++k)
        for (uint32 b = 0; b < 256; ++b) {
            uint32 v = 0;
            for (int j = 0; j < 8; ++j)
                if (b & (1u << j))
                    v ^= columns[8 * k + j];
            t.m_T[k][b] = v;
        }
    return t;
}

constexpr ZeroShiftTables_t k_ShiftLong = BuildZeroShift(k_nLongLane);
constexpr ZeroShiftTables_t k_ShiftShort = BuildZeroShift(k_nShortLane);

inline uint32 ShiftPastZeros(const ZeroShiftTables_t &t, uint32 crc)
{
    return t.m_T[0][crc & 0xFF] ^ t.m_T[1][(crc >> 8) & 0xFF] ^ t.m_T[2][(crc >> 16) & 0xFF] ^ t.m_T[3][crc >> 24];
}

inline uint64 ReadLE64(const uint8 *p)
{
    uint64 v;
    memcpy(&v, p, 8);
    return v;
}

// Three lanes of cbLane bytes (a non-zero multiple of 8) side by side from p: rgCrc[0] continues
// the register over the first lane, rgCrc[1] and rgCrc[2] run the other two from 0.
__attribute__((target("sse4.2"))) inline void RunLanesSideBySide(uint64 *rgCrc, const uint8 *p, uint64 cbLane)
{
    uint64 crc0 = rgCrc[0], crc1 = 0, crc2 = 0;
    const uint8 *end = p + cbLane;
    do {
        crc0 = _mm_crc32_u64(crc0, ReadLE64(p));
        crc1 = _mm_crc32_u64(crc1, ReadLE64(p + cbLane));
        crc2 = _mm_crc32_u64(crc2, ReadLE64(p + 2 * cbLane));
        p += 8;
    } while (p < end);
    rgCrc[0] = crc0;
    rgCrc[1] = crc1;
    rgCrc[2] = crc2;
}

template <uint32 nLane>
__attribute__((target("sse4.2"))) inline uint64 RunThreeLanes(uint64 crc0, const uint8 *p, const ZeroShiftTables_t &shift)
{
    uint64 rgCrc[3] = {crc0, 0, 0};
    RunLanesSideBySide(rgCrc, p, nLane);
    const uint64 crc1 = rgCrc[1], crc2 = rgCrc[2];
    crc0 = rgCrc[0];
    uint32 c = ShiftPastZeros(shift, static_cast<uint32>(crc0)) ^ static_cast<uint32>(crc1);
    c = ShiftPastZeros(shift, c) ^ static_cast<uint32>(crc2);
    return c;
}

static_assert(3 * k_nShortLane / 8 - 1 == 47, "the word chain below covers every length under the lanes");

// The last nWords (at most 47) words before pEnd as one straight chain of crc32 steps entered at the
// count: one jump through a table, as a loop's counting and branches would cost more than the steps
// beside them (a 64-byte packet is one jump and eight steps). Always inlined into its one caller so
// the chain stays in line.
#define KL_CRC_WORD_STEP(n)                                  \
    case n:                                                  \
        crc = _mm_crc32_u64(crc, ReadLE64(pEnd - 8 * (n))); \
        [[fallthrough]];
__attribute__((target("sse4.2"), always_inline)) inline uint64 RunWordChain(uint64 crc, const uint8 *pEnd, uint64 nWords)
{
    switch (nWords) {
        KL_CRC_WORD_STEP(47) KL_CRC_WORD_STEP(46) KL_CRC_WORD_STEP(45) KL_CRC_WORD_STEP(44)
        KL_CRC_WORD_STEP(43) KL_CRC_WORD_STEP(42) KL_CRC_WORD_STEP(41) KL_CRC_WORD_STEP(40)
        KL_CRC_WORD_STEP(39) KL_CRC_WORD_STEP(38) KL_CRC_WORD_STEP(37) KL_CRC_WORD_STEP(36)
        KL_CRC_WORD_STEP(35) KL_CRC_WORD_STEP(34) KL_CRC_WORD_STEP(33) KL_CRC_WORD_STEP(32)
        KL_CRC_WORD_STEP(31) KL_CRC_WORD_STEP(30) KL_CRC_WORD_STEP(29) KL_CRC_WORD_STEP(28)
        KL_CRC_WORD_STEP(27) KL_CRC_WORD_STEP(26) KL_CRC_WORD_STEP(25) KL_CRC_WORD_STEP(24)
        KL_CRC_WORD_STEP(23) KL_CRC_WORD_STEP(22) KL_CRC_WORD_STEP(21) KL_CRC_WORD_STEP(20)
        KL_CRC_WORD_STEP(19) KL_CRC_WORD_STEP(18) KL_CRC_WORD_STEP(17) KL_CRC_WORD_STEP(16)
        KL_CRC_WORD_STEP(15) KL_CRC_WORD_STEP(14) KL_CRC_WORD_STEP(13) KL_CRC_WORD_STEP(12)
        KL_CRC_WORD_STEP(11) KL_CRC_WORD_STEP(10) KL_CRC_WORD_STEP(9) KL_CRC_WORD_STEP(8)
        KL_CRC_WORD_STEP(7) KL_CRC_WORD_STEP(6) KL_CRC_WORD_STEP(5) KL_CRC_WORD_STEP(4)
        KL_CRC_WORD_STEP(3) KL_CRC_WORD_STEP(2) KL_CRC_WORD_STEP(1)
    default:
        break;
    }
    return crc;
}
#undef KL_CRC_WORD_STEP

// The last nBytes (0-7) bytes from p in at most three steps.
__attribute__((target("sse4.2"), always_inline)) inline uint32 RunTailBytes(uint32 c, const uint8 *p, uint64 nBytes)
{
    if (nBytes & 4) {
        uint32 v;
        memcpy(&v, p, 4);
        c = _mm_crc32_u32(c, v);
        p += 4;
    }
    if (nBytes & 2) {
        uint16 v;
        memcpy(&v, p, 2);
        c = _mm_crc32_u16(c, v);
        p += 2;
    }
    if (nBytes & 1)
        c = _mm_crc32_u8(c, *p);
    return c;
}

// Buffers shorter than the lanes (under 384 bytes; longer ones go a word a turn down to that), and
// what the lanes leave: the whole words as one chain, then the last 0-7 bytes.
__attribute__((target("sse4.2"))) uint32 Crc32cRunWords(uint64 crc, const uint8 *p, uint64 nLeft)
{
    for (; nLeft >= 3 * k_nShortLane; p += 8, nLeft -= 8)
        crc = _mm_crc32_u64(crc, ReadLE64(p));
    const uint8 *pEnd = p + 8 * (nLeft / 8);
    crc = RunWordChain(crc, pEnd, nLeft / 8);
    return RunTailBytes(static_cast<uint32>(crc), pEnd, nLeft & 7);
}

// Buffers of 1-127 bytes (stream packets, the most frequent CRC): the straight chain and the last
// bytes without the checks of longer lengths in front of them.
// (The mask keeps the word count inside the chain's table without a comparison.)
__attribute__((target("sse4.2"))) uint32 Crc32cRunShort(uint32 crc, const uint8 *p, uint32 nLength)
{
    const uint8 *pEnd = p + (nLength & ~7u);
    return RunTailBytes(static_cast<uint32>(RunWordChain(crc, pEnd, (nLength / 8) & 15)), pEnd, nLength & 7);
}

// The CRC of a whole short buffer. The empty asm hides the constant start register, which the
// compiler would otherwise copy into every entry of the chain, each with a jump to the next.
__attribute__((target("sse4.2"))) uint32 Crc32cShortOfBuffer(const uint8 *p, uint32 nLength)
{
    uint32 crc = 0xFFFFFFFF;
    __asm__("" : "+r"(crc));
    return ~Crc32cRunShort(crc, p, nLength);
}

// The instruction path's body: the register after nLeft (> 0) bytes, returned by value so that
// short buffers (stream packets) do not pass it through memory.
__attribute__((target("sse4.2"))) uint32 Crc32cRunHardware(uint32 unCrc, const uint8 *p, uint64 nLeft)
{
    if (nLeft < 3 * k_nShortLane)
        return Crc32cRunWords(unCrc, p, nLeft);
    uint64 crc = unCrc;
    // Aligning costs up to seven dependent byte steps; only the lanes of long buffers gain by it
    // (short ones read unaligned words, which x86 serves at full speed within a cache line).
    while (reinterpret_cast<uintptr_t>(p) & 7) {
        crc = _mm_crc32_u8(static_cast<uint32>(crc), *p++);
        --nLeft;
    }
    while (nLeft >= 3 * k_nLongLane) {
        crc = RunThreeLanes<k_nLongLane>(crc, p, k_ShiftLong);
        p += 3 * k_nLongLane;
        nLeft -= 3 * k_nLongLane;
    }
    while (nLeft >= 3 * k_nShortLane) {
        crc = RunThreeLanes<k_nShortLane>(crc, p, k_ShiftShort);
        p += 3 * k_nShortLane;
        nLeft -= 3 * k_nShortLane;
    }
    return Crc32cRunWords(crc, p, nLeft);
}

} // namespace

__attribute__((target("sse4.2"))) void Crc32cUpdateHardware(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    if (nLength <= 0 || !pCrc)
        return;
    *pCrc = Crc32cRunHardware(*pCrc, static_cast<const uint8 *>(pData), static_cast<uint64>(nLength));
}

// ---------------------------------------------------------------------------------------------
// CRC-32C of medium buffers: three crc32 lanes joined by carry-less multiplies.
//
// The fixed 128-byte lanes above run a buffer of 1200 bytes in three rounds, each ending in two
// table joins. Here the lanes take a third of the buffer each (up to 1 KiB a lane), in one round,
// and the join multiplies: shifting a register A past n zero bytes is A(x) * x^(8n) mod P, which
// the crc32 instruction computes from the 64-bit carry-less product of A and x^(8n-33) mod P
// (the instruction itself multiplies by x^32 and the reflected product by x once more).

namespace {

// Constants that shift a register past j runs of n units of cbUnit bytes: m_K[n][j - 1] is
// x^(8 j n cbUnit - 33) mod P in the reflected order (bit 31 is x^0), for n up to nMax and j up
// to nRuns, all from one walk up the powers of x.
template <uint32 nMax, uint32 nRuns>
struct ShiftConstants_t {
    uint64 m_K[nMax + 1][nRuns];
};

template <uint32 nMax, uint32 nRuns>
constexpr ShiftConstants_t<nMax, nRuns> BuildShiftConstants(uint32 cbUnit)
{
    ShiftConstants_t<nMax, nRuns> t{};
    uint32 r = 0x80000000u;
    uint32 nPower = 0;
    for (uint32 nUnits = 1; nUnits <= nRuns * nMax; ++nUnits) {
        // A byte at a time through the table while a byte is left (eight bit steps in one, which
        // keeps the compile-time evaluation within the compilers' step limits), then bits.
        for (const uint32 nWanted = 8 * cbUnit * nUnits - 33; nPower < nWanted;) {
            if (nWanted - nPower >= 8) {
                r = (r >> 8) ^ k_CrcTables.m_Entries[r & 0xFF];
                nPower += 8;
            } else {
                r = (r >> 1) ^ ((r & 1) ? 0x82F63B78u : 0u);
                ++nPower;
            }
        }
        for (uint32 j = 1; j <= nRuns; ++j)
            if (nUnits % j == 0 && nUnits / j <= nMax)
                t.m_K[nUnits / j][j - 1] = r;
    }
    return t;
}

// For lanes of L words: [L][0] shifts past one lane, [L][1] past two.
constexpr uint32 k_nMaxJoinedLaneWords = 128;
constexpr auto k_Join = BuildShiftConstants<k_nMaxJoinedLaneWords, 2>(8);

__attribute__((target("pclmul,sse4.2"))) inline uint32 ShiftByMultiply(uint32 crc, uint64 k)
{
    const __m128i prod = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(crc)), _mm_cvtsi64_si128(static_cast<long long>(k)), 0x00);
    return static_cast<uint32>(_mm_crc32_u64(0, static_cast<uint64>(_mm_cvtsi128_si64(prod))));
}

// nLeft > 0.
__attribute__((target("pclmul,sse4.2"))) uint32 Crc32cRunJoined(uint32 unCrc, const uint8 *p, uint64 nLeft)
{
    if (nLeft < 3 * k_nShortLane)
        return Crc32cRunWords(unCrc, p, nLeft);
    uint64 crc = unCrc;
    while (nLeft >= 3 * k_nLongLane) {
        crc = RunThreeLanes<k_nLongLane>(crc, p, k_ShiftLong);
        p += 3 * k_nLongLane;
        nLeft -= 3 * k_nLongLane;
    }
    while (nLeft >= 3 * k_nShortLane) {
        uint64 nWords = nLeft / 24;
        if (nWords > k_nMaxJoinedLaneWords)
            nWords = k_nMaxJoinedLaneWords;
        const uint64 cbLane = 8 * nWords;
        uint64 rgCrc[3] = {crc, 0, 0};
        RunLanesSideBySide(rgCrc, p, cbLane);
        crc = ShiftByMultiply(static_cast<uint32>(rgCrc[0]), k_Join.m_K[nWords][1]) ^
              ShiftByMultiply(static_cast<uint32>(rgCrc[1]), k_Join.m_K[nWords][0]) ^ static_cast<uint32>(rgCrc[2]);
        p += 3 * cbLane;
        nLeft -= 3 * cbLane;
    }
    return Crc32cRunWords(crc, p, nLeft);
}

} // namespace

bool BCrc32cHasJoinedLanesPath()
{
    static const bool s_bHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul");
    }();
    return s_bHas;
}

__attribute__((target("pclmul,sse4.2"))) void Crc32cUpdateJoinedLanes(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    if (nLength <= 0 || !pCrc)
        return;
    *pCrc = Crc32cRunJoined(*pCrc, static_cast<const uint8 *>(pData), static_cast<uint64>(nLength));
}

// ---------------------------------------------------------------------------------------------
// CRC-32C of buffers from 128 bytes by carry-less-multiply folding.
//
// With the register starting at 0 the CRC is linear in the message: it is M(x) * x^32 mod P, so
// any 16-byte value congruent to the message so far mod P may stand in for it. A 16-byte block X
// followed D bytes later by Y is folded into Y as X_lo * x^(8D+64) + X_hi * x^(8D) + Y, with the
// two products made by PCLMULQDQ against the constants x^n mod P. In the reflected bit order a
// 64 x 64 carry-less product comes out multiplied by x once, so the constants are x^(n-1) mod P.
// Several accumulators run side by side; at the end they are folded into one 16-byte block, and
// the crc32 instruction turns that into the register. The incoming register is XOR-ed into the
// first four bytes, which is the same as starting from it.

namespace {

constexpr uint64 FoldConstant(uint32 nPower)
{
    uint32 r = 0x80000000u; // x^0 in the reflected register
    for (uint32 i = 0; i < nPower; ++i)
        r = (r >> 1) ^ ((r & 1) ? 0x82F63B78u : 0u);
    return static_cast<uint64>(r) << 32;
}

// A block folded nBytes further on: the constants for its low and high halves.
struct FoldPair_t {
    uint64 m_nLo, m_nHi;
};

constexpr FoldPair_t FoldBy(uint32 nBytes)
{
    return { FoldConstant(8 * nBytes + 63), FoldConstant(8 * nBytes - 1) };
}

constexpr FoldPair_t k_Fold16 = FoldBy(16), k_Fold32 = FoldBy(32), k_Fold48 = FoldBy(48), k_Fold64 = FoldBy(64),
                     k_Fold128 = FoldBy(128), k_Fold192 = FoldBy(192), k_Fold256 = FoldBy(256);

// Shorter buffers take the straight chain of crc32 steps, which is as quick there (AMD EPYC,
// Zen 5: equal at 64-127 bytes; from 256 to 800 bytes the folding takes a third less time than
// the crc32 lanes) and keeps small stream packets off the 512-bit units. Folding 128 bits at a
// time (PCLMULQDQ without AVX-512) measured at half the speed of the three crc32 lanes, so
// only the 512-bit folding is used.
constexpr int32 k_nMinWideFolding = 128;

alignas(64) constexpr uint8 k_rgByteIndex[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
};

// Beside each turn of the four accumulators (256 bytes) each of the three crc32 lanes takes five
// words (4 to 6 measured alike on AMD EPYC Zen 5; the lanes from 1536 bytes, where they start to
// gain). A lane of nTurns turns joins by the constants k_LaneJoin.m_K[nTurns][j - 1], which shift
// a register past j lanes (x^(8 j cbLane - 33) mod P, as for ShiftByMultiply).
constexpr uint32 k_nLaneBytesPerTurn = 40;
constexpr uint32 k_nTurnBytes = 256 + 3 * k_nLaneBytesPerTurn;
constexpr uint64 k_nMinLanes = 1536;
constexpr uint32 k_nMaxTurns = (65536 - 256) / k_nTurnBytes + 1;
constexpr uint64 k_nMaxWidePiece = 256 + uint64(k_nMaxTurns) * k_nTurnBytes;
static_assert(k_nMaxWidePiece >= 65536, "a 64 KiB buffer is one piece");

constexpr auto k_LaneJoin = BuildShiftConstants<k_nMaxTurns, 3>(k_nLaneBytesPerTurn);

// GCC 12 warns about the undefined pass-through operand inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define KL_CRC_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,vpclmulqdq,pclmul,sse4.2")))

KL_CRC_WIDE_TARGET inline __m512i Broadcast(FoldPair_t k)
{
    return _mm512_broadcast_i32x4(_mm_set_epi64x(static_cast<long long>(k.m_nHi), static_cast<long long>(k.m_nLo)));
}

// x folded by the distance in k, without the block it is folded into.
KL_CRC_WIDE_TARGET inline __m512i Lo(__m512i x, __m512i k)
{
    return _mm512_clmulepi64_epi128(x, k, 0x00);
}
KL_CRC_WIDE_TARGET inline __m512i Hi(__m512i x, __m512i k)
{
    return _mm512_clmulepi64_epi128(x, k, 0x11);
}

KL_CRC_WIDE_TARGET inline __m512i Xor3(__m512i a, __m512i b, __m512i c)
{
    return _mm512_ternarylogic_epi64(a, b, c, 0x96);
}

KL_CRC_WIDE_TARGET inline __m512i Fold512(__m512i x, __m512i k, __m512i y)
{
    return Xor3(Lo(x, k), Hi(x, k), y);
}

// The register after nLeft (>= 64) bytes from p. Four 64-byte accumulators run side by side
// while 256 bytes remain, then join in one step, each folded by its own distance to the last;
// whole blocks after them fold in one at a time. The last 1-63 bytes T join without a pass
// through the crc32 instruction: the accumulator Z followed by T is, with zeros in front, the
// block of Z's first len(T) bytes followed by the block of Z's other bytes and T, so one byte
// rotation of Z and one more fold take them. The four 16-byte lanes of the result are folded
// into the last side by side, and the crc32 instruction turns that into the register.
//
// The carry-less multiplies keep their own unit busy and leave the crc32 instruction idle, so
// with bLanes the end of the buffer (about a third) goes to three crc32 lanes instead, five steps
// of each beside every turn of the accumulators, and the lanes join the folded register by
// multiplies at the end (see ShiftByMultiply): 64 KiB in 0.7 of the time of folding alone.
template <bool bLanes>
KL_CRC_WIDE_TARGET uint32 FoldWide(uint32 crc, const uint8 *p, uint64 nLeft)
{
    uint64 nTurns = bLanes && nLeft >= 256 + k_nTurnBytes ? (nLeft - 256) / k_nTurnBytes : 0;
    if (nTurns > k_nMaxTurns)
        nTurns = k_nMaxTurns;
    const uint64 cbLane = nTurns * k_nLaneBytesPerTurn;
    const uint8 *const pLanes = p + nLeft - 3 * cbLane;
    nLeft -= 3 * cbLane;
    uint64 c0 = 0, c1 = 0, c2 = 0;

    const __m512i k64 = Broadcast(k_Fold64);
    __m512i z = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    if (nLeft >= 256) {
        const __m512i k256 = Broadcast(k_Fold256);
        __m512i z1 = _mm512_loadu_si512(p + 64);
        __m512i z2 = _mm512_loadu_si512(p + 128);
        __m512i z3 = _mm512_loadu_si512(p + 192);
        p += 256;
        nLeft -= 256;
        for (const uint8 *q = pLanes; q < pLanes + cbLane; q += k_nLaneBytesPerTurn) {
            z = Fold512(z, k256, _mm512_loadu_si512(p));
            z1 = Fold512(z1, k256, _mm512_loadu_si512(p + 64));
            z2 = Fold512(z2, k256, _mm512_loadu_si512(p + 128));
            z3 = Fold512(z3, k256, _mm512_loadu_si512(p + 192));
#pragma GCC unroll 8
            for (uint32 w = 0; w < k_nLaneBytesPerTurn; w += 8) {
                c0 = _mm_crc32_u64(c0, ReadLE64(q + w));
                c1 = _mm_crc32_u64(c1, ReadLE64(q + cbLane + w));
                c2 = _mm_crc32_u64(c2, ReadLE64(q + 2 * cbLane + w));
            }
            p += 256;
            nLeft -= 256;
        }
        while (nLeft >= 256) {
            z = Fold512(z, k256, _mm512_loadu_si512(p));
            z1 = Fold512(z1, k256, _mm512_loadu_si512(p + 64));
            z2 = Fold512(z2, k256, _mm512_loadu_si512(p + 128));
            z3 = Fold512(z3, k256, _mm512_loadu_si512(p + 192));
            p += 256;
            nLeft -= 256;
        }
        const __m512i k128 = Broadcast(k_Fold128), k192 = Broadcast(k_Fold192);
        z = Xor3(Xor3(Lo(z, k192), Hi(z, k192), Lo(z1, k128)), Xor3(Hi(z1, k128), Lo(z2, k64), Hi(z2, k64)), z3);
    } else {
        p += 64;
        nLeft -= 64;
    }
    while (nLeft >= 64) {
        z = Fold512(z, k64, _mm512_loadu_si512(p));
        p += 64;
        nLeft -= 64;
    }
    if (nLeft) {
        // rot[i] = z[(i + len(T)) mod 64]: its top len(T) bytes are Z's first ones, the rest
        // Z's others, which the last 64 bytes before the lanes (ending in T) complete.
        const __m512i idx = _mm512_add_epi8(_mm512_load_si512(k_rgByteIndex), _mm512_set1_epi8(static_cast<char>(nLeft)));
        const __m512i rot = _mm512_permutexvar_epi8(idx, z);
        const __mmask64 top = ~0ULL << (64 - nLeft);
        z = Fold512(_mm512_maskz_mov_epi8(top, rot), k64, _mm512_mask_blend_epi8(top, rot, _mm512_loadu_si512(pLanes - 64)));
    }
    const __m512i kLanes = _mm512_set_epi64(0, 0, static_cast<long long>(k_Fold16.m_nHi), static_cast<long long>(k_Fold16.m_nLo),
                                            static_cast<long long>(k_Fold32.m_nHi), static_cast<long long>(k_Fold32.m_nLo),
                                            static_cast<long long>(k_Fold48.m_nHi), static_cast<long long>(k_Fold48.m_nLo));
    const __m512i t = Xor3(Lo(z, kLanes), Hi(z, kLanes), _mm512_maskz_mov_epi64(0xC0, z));
    const __m256i y = _mm256_xor_si256(_mm512_castsi512_si256(t), _mm512_extracti64x4_epi64(t, 1));
    const __m128i x = _mm_xor_si128(_mm256_castsi256_si128(y), _mm256_extracti128_si256(y, 1));
    const uint64 c = _mm_crc32_u64(0, static_cast<uint64>(_mm_cvtsi128_si64(x)));
    const uint32 unFolded = static_cast<uint32>(_mm_crc32_u64(c, static_cast<uint64>(_mm_extract_epi64(x, 1))));
    if (!bLanes || !nTurns)
        return unFolded;
    const uint64 *k = k_LaneJoin.m_K[nTurns];
    return ShiftByMultiply(unFolded, k[2]) ^ ShiftByMultiply(static_cast<uint32>(c0), k[1]) ^ ShiftByMultiply(static_cast<uint32>(c1), k[0]) ^
           static_cast<uint32>(c2);
}

// Buffers of any length from 128 bytes: in pieces short enough for the lanes' constants (a
// longer last piece is cut in two, so no piece is left under 128 bytes).
KL_CRC_WIDE_TARGET uint32 RunWide(uint32 crc, const uint8 *p, uint64 nLeft)
{
    if (nLeft < k_nMinLanes)
        return FoldWide<false>(crc, p, nLeft);
    while (nLeft >= 2 * k_nMaxWidePiece) {
        crc = FoldWide<true>(crc, p, k_nMaxWidePiece);
        p += k_nMaxWidePiece;
        nLeft -= k_nMaxWidePiece;
    }
    if (nLeft > k_nMaxWidePiece) {
        const uint64 nHalf = nLeft / 2;
        crc = FoldWide<true>(crc, p, nHalf);
        p += nHalf;
        nLeft -= nHalf;
    }
    return FoldWide<true>(crc, p, nLeft);
}

#pragma GCC diagnostic pop

} // namespace

bool BCrc32cHasWideFoldingPath()
{
    static const bool s_bHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("vpclmulqdq");
    }();
    return s_bHas;
}

void Crc32cUpdateWideFolding(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    if (nLength < k_nMinWideFolding) {
        Crc32cUpdateHardware(pCrc, pData, nLength);
        return;
    }
    if (!pCrc)
        return;
    *pCrc = RunWide(*pCrc, static_cast<const uint8 *>(pData), static_cast<uint64>(nLength));
}

// ---------------------------------------------------------------------------------------------
// CRC-32C by 256-bit carry-less-multiply folding with crc32 lanes beside it, for CPUs with AVX2
// and VPCLMULQDQ but without the AVX-512 set (AMD EPYC Zen 3).
//
// There a 256-bit VPCLMULQDQ starts every second cycle (measured), as does a 128-bit PCLMULQDQ,
// so folding 32 bytes (two multiplies) takes four cycles: the same 8 bytes a cycle as the crc32
// instruction, on another unit. Both run side by side: four 32-byte accumulators fold 128 bytes a
// turn while each of three crc32 lanes takes k_nFold256LaneWords words, and the lanes go on for a
// few words more while the accumulators are reduced to one register, which is a chain of
// dependent multiplies that leaves the crc32 unit idle. The folding takes the front of the
// buffer, the lanes the end; the lanes join the folded register by multiplies (see
// ShiftByMultiply).

namespace {

// Shorter buffers take the crc32 lanes, which are as quick at 224-256 bytes and quicker below
// (AMD EPYC Zen 3: the reduction of the accumulators is a fixed cost).
constexpr int32 k_nMinFolding256 = 256;

// Words of each crc32 lane beside each turn of the accumulators (eight multiplies, sixteen
// cycles; 4 to 6 words measured alike at 64 KiB, 4 quickest at 1200 bytes).
constexpr uint32 k_nFold256LaneWords = 4;
constexpr uint32 k_nFold256TurnBytes = 128 + 3 * 8 * k_nFold256LaneWords;
// Words of each lane after the turns, beside the reduction of the accumulators: at least this
// many, fewer than this many plus a turn's worth (the last bytes that fill no turn). Few: at
// 1200 bytes the lanes finish last (3 measured quicker than 12 there).
constexpr uint32 k_nFold256MinExtraWords = 3;
constexpr uint32 k_nFold256MaxExtraWords = k_nFold256MinExtraWords + (k_nFold256TurnBytes + 23) / 24;
constexpr uint32 k_nFold256MaxTurns = (65536 - 128) / k_nFold256TurnBytes + 1;
constexpr uint64 k_nFold256MaxPiece = 128 + uint64(k_nFold256MaxTurns) * k_nFold256TurnBytes + 24 * k_nFold256MinExtraWords;
static_assert(k_nFold256MaxPiece >= 65536, "a 64 KiB buffer is one piece");

// Shift constants past j lanes of n words, for every lane length (28 KB): one multiply a register
// at the end. Tables by count of turns and by count of extra words would be 7 KB but take two
// multiplies in a row, which made 1200 bytes 7% slower.
constexpr uint32 k_nFold256MaxLaneWords = k_nFold256MaxTurns * k_nFold256LaneWords + k_nFold256MaxExtraWords;
constexpr auto k_Fold256LaneJoin = BuildShiftConstants<k_nFold256MaxLaneWords, 3>(8);

// pshufb masks for the last 1-15 bytes of the folded part: 16 bytes from offset n move a block's
// first n bytes to its top, 16 bytes from offset 16 + n move its others to its bottom (an index
// with the top bit set gives 0).
alignas(16) constexpr uint8 k_rgTailShuffle[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

#define KL_CRC_FOLD256_TARGET __attribute__((target("avx2,vpclmulqdq,pclmul,sse4.2")))

KL_CRC_FOLD256_TARGET inline __m256i Broadcast256(FoldPair_t k)
{
    return _mm256_broadcastsi128_si256(_mm_set_epi64x(static_cast<long long>(k.m_nHi), static_cast<long long>(k.m_nLo)));
}

// Both 16-byte blocks of x folded by the distance in k, into y.
KL_CRC_FOLD256_TARGET inline __m256i Fold256(__m256i x, __m256i k, __m256i y)
{
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), y), _mm256_clmulepi64_epi128(x, k, 0x11));
}

KL_CRC_FOLD256_TARGET inline __m128i Fold128(__m128i x, __m128i k, __m128i y)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), y), _mm_clmulepi64_si128(x, k, 0x11));
}

// The register after nLeft (>= 128) bytes from p, at most k_nFold256MaxPiece. The buffer is cut
// as [folded: 128 + 128 nTurns + (0-23) bytes][three lanes of nLaneWords words each], with
// nTurns as large as leaves each lane at least k_nFold256MinExtraWords words past the turns.
KL_CRC_FOLD256_TARGET uint32 FoldMid(uint32 crc, const uint8 *p, uint64 nLeft)
{
    const uint64 nMinForTurn = 128 + k_nFold256TurnBytes + 24 * k_nFold256MinExtraWords;
    const uint64 nTurns = nLeft >= nMinForTurn ? (nLeft - nMinForTurn) / k_nFold256TurnBytes + 1 : 0;
    const uint64 nExtraWords = (nLeft - 128 - nTurns * k_nFold256TurnBytes) / 24;
    const uint64 nLaneWords = nTurns * k_nFold256LaneWords + nExtraWords;
    const uint64 cbLane = 8 * nLaneWords;
    const uint8 *const pLanes = p + nLeft - 3 * cbLane;
    const uint8 *q = pLanes;
    uint64 c0 = 0, c1 = 0, c2 = 0;

    const __m256i k128 = Broadcast256(k_Fold128);
    __m256i z0 = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
                                  _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
    __m256i z1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    __m256i z2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 64));
    __m256i z3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 96));
    p += 128;
    for (uint64 nTurn = 0; nTurn < nTurns; ++nTurn) {
        z0 = Fold256(z0, k128, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
        z1 = Fold256(z1, k128, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)));
        z2 = Fold256(z2, k128, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 64)));
        z3 = Fold256(z3, k128, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 96)));
#pragma GCC unroll 8
        for (uint32 w = 0; w < 8 * k_nFold256LaneWords; w += 8) {
            c0 = _mm_crc32_u64(c0, ReadLE64(q + w));
            c1 = _mm_crc32_u64(c1, ReadLE64(q + cbLane + w));
            c2 = _mm_crc32_u64(c2, ReadLE64(q + 2 * cbLane + w));
        }
        p += 128;
        q += 8 * k_nFold256LaneWords;
    }

    // The four accumulators, each folded by its own distance to the last, then the two blocks
    // of the result; then the last 0-23 bytes before the lanes.
    const __m256i k96 = Broadcast256(FoldBy(96)), k64 = Broadcast256(k_Fold64), k32 = Broadcast256(k_Fold32);
    const __m256i z = _mm256_xor_si256(_mm256_xor_si256(Fold256(z0, k96, z3), Fold256(z1, k64, _mm256_setzero_si256())),
                                       Fold256(z2, k32, _mm256_setzero_si256()));
    const __m128i k16 = _mm_set_epi64x(static_cast<long long>(k_Fold16.m_nHi), static_cast<long long>(k_Fold16.m_nLo));
    __m128i x = Fold128(_mm256_castsi256_si128(z), k16, _mm256_extracti128_si256(z, 1));
    uint64 nTail = static_cast<uint64>(pLanes - p);
    if (nTail >= 16) {
        x = Fold128(x, k16, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        p += 16;
        nTail -= 16;
    }
    if (nTail) {
        // x followed by T (nTail bytes) is, with zeros in front, the block of x's first nTail
        // bytes followed by the block of x's others and T; T ends the 16 bytes before the lanes.
        const __m128i mFirst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(k_rgTailShuffle + nTail));
        const __m128i mOthers = _mm_loadu_si128(reinterpret_cast<const __m128i *>(k_rgTailShuffle + 16 + nTail));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pLanes - 16));
        x = Fold128(_mm_shuffle_epi8(x, mFirst), k16, _mm_blendv_epi8(_mm_shuffle_epi8(x, mOthers), last, mOthers));
    }

    for (const uint8 *const qEnd = pLanes + cbLane; q < qEnd; q += 8) {
        c0 = _mm_crc32_u64(c0, ReadLE64(q));
        c1 = _mm_crc32_u64(c1, ReadLE64(q + cbLane));
        c2 = _mm_crc32_u64(c2, ReadLE64(q + 2 * cbLane));
    }
    const uint64 c = _mm_crc32_u64(0, static_cast<uint64>(_mm_cvtsi128_si64(x)));
    uint32 s3 = static_cast<uint32>(_mm_crc32_u64(c, static_cast<uint64>(_mm_extract_epi64(x, 1))));
    if (!nLaneWords)
        return s3;
    const uint64 *k = k_Fold256LaneJoin.m_K[nLaneWords];
    s3 = ShiftByMultiply(s3, k[2]);
    const uint32 s2 = ShiftByMultiply(static_cast<uint32>(c0), k[1]), s1 = ShiftByMultiply(static_cast<uint32>(c1), k[0]);
    return s3 ^ s2 ^ s1 ^ static_cast<uint32>(c2);
}

// Buffers of any length from 128 bytes, in pieces of at most k_nFold256MaxPiece (a longer last
// piece is cut in two, so no piece is left under 128 bytes).
KL_CRC_FOLD256_TARGET uint32 RunMid(uint32 crc, const uint8 *p, uint64 nLeft)
{
    while (nLeft >= 2 * k_nFold256MaxPiece) {
        crc = FoldMid(crc, p, k_nFold256MaxPiece);
        p += k_nFold256MaxPiece;
        nLeft -= k_nFold256MaxPiece;
    }
    if (nLeft > k_nFold256MaxPiece) {
        const uint64 nHalf = nLeft / 2;
        crc = FoldMid(crc, p, nHalf);
        p += nHalf;
        nLeft -= nHalf;
    }
    return FoldMid(crc, p, nLeft);
}

// Buffers from 128 bytes; one piece (every stream packet) goes straight to the kernel, as the
// pieces' loop sets up an aligned stack frame first.
inline uint32 RunFolding256(uint32 crc, const uint8 *p, uint64 nLeft)
{
    return nLeft <= k_nFold256MaxPiece ? FoldMid(crc, p, nLeft) : RunMid(crc, p, nLeft);
}

} // namespace

bool BCrc32cHasFolding256Path()
{
    static const bool s_bHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("avx2") &&
               __builtin_cpu_supports("vpclmulqdq");
    }();
    return s_bHas;
}

void Crc32cUpdateFolding256(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    if (nLength < k_nMinFolding256) {
        Crc32cUpdateJoinedLanes(pCrc, pData, nLength);
        return;
    }
    if (!pCrc)
        return;
    *pCrc = RunFolding256(*pCrc, static_cast<const uint8 *>(pData), static_cast<uint64>(nLength));
}

namespace {

void Crc32cUpdatePortable(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    Crc32UpdateSliced(pCrc, pData, nLength, k_pCrc32cTableSet);
}

typedef void (*Crc32cUpdateFn_t)(CRC32_t *, const void *, int32);

// Set once at start-up when the crc32 instruction is there: every buffer then calls its path
// directly instead of through the pointer (a stream packet's CRC is a few nanoseconds, a call
// through a pointer a noticeable part of it): the folding kernel from its length on where the
// CPU has it, below that (or without it) the crc32 lanes, joined by multiplies when the
// carry-less multiply is there too.
std::atomic<bool> s_bCrc32cShortDirect{ false };
std::atomic<bool> s_bCrc32cShortJoined{ false };
std::atomic<bool> s_bCrc32cWide{ false };
std::atomic<bool> s_bCrc32cFolding256{ false };

// Buffers of 1 to this many bytes take Crc32cRunShort on every CPU with the crc32 instruction.
constexpr int32 k_nMaxShort = 127;
static_assert(k_nMaxShort < k_nMinWideFolding && k_nMaxShort < k_nMinFolding256 && k_nMaxShort < static_cast<int32>(3 * k_nShortLane),
              "every path takes the one chain of word steps below its own threshold");

// True for lengths of 1 to k_nMaxShort, in one comparison.
inline bool BShortLength(int32 nLength)
{
    return static_cast<uint32>(nLength) - 1 < static_cast<uint32>(k_nMaxShort);
}

// nLength > k_nMaxShort. Not inlined, so that the short buffers' callers stay small.
__attribute__((noinline)) uint32 Crc32cRunDirect(uint32 crc, const void *pData, int32 nLength)
{
    const uint8 *p = static_cast<const uint8 *>(pData);
    if (s_bCrc32cWide.load(std::memory_order_relaxed))
        return RunWide(crc, p, static_cast<uint64>(nLength));
    if (s_bCrc32cFolding256.load(std::memory_order_relaxed) && nLength >= k_nMinFolding256)
        return RunFolding256(crc, p, static_cast<uint64>(nLength));
    if (s_bCrc32cShortJoined.load(std::memory_order_relaxed))
        return Crc32cRunJoined(crc, p, static_cast<uint64>(nLength));
    return Crc32cRunHardware(crc, p, static_cast<uint64>(nLength));
}

void Crc32cUpdateFirstCall(CRC32_t *pCrc, const void *pData, int32 nLength);

// Constant-initialised, so it is valid even for callers running in other static initialisers.
std::atomic<Crc32cUpdateFn_t> s_pfnCrc32cUpdate{ &Crc32cUpdateFirstCall };

Crc32cUpdateFn_t ChooseCrc32cUpdate()
{
    if (BCrc32cHasWideFoldingPath())
        return &Crc32cUpdateWideFolding;
    if (BCrc32cHasFolding256Path())
        return &Crc32cUpdateFolding256;
    if (BCrc32cHasJoinedLanesPath())
        return &Crc32cUpdateJoinedLanes;
    return BCrc32cHasHardwarePath() ? &Crc32cUpdateHardware : &Crc32cUpdatePortable;
}

void Crc32cUpdateFirstCall(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    Crc32cUpdateFn_t pfn = ChooseCrc32cUpdate();
    s_pfnCrc32cUpdate.store(pfn, std::memory_order_relaxed);
    pfn(pCrc, pData, nLength);
}

// Choose at start-up as well, so the first packet does not pay for the CPU query.
struct Crc32cStartupChoice_t {
    Crc32cStartupChoice_t()
    {
        s_pfnCrc32cUpdate.store(ChooseCrc32cUpdate(), std::memory_order_relaxed);
        s_bCrc32cShortDirect.store(BCrc32cHasHardwarePath(), std::memory_order_relaxed);
        s_bCrc32cShortJoined.store(BCrc32cHasJoinedLanesPath(), std::memory_order_relaxed);
        s_bCrc32cWide.store(BCrc32cHasWideFoldingPath(), std::memory_order_relaxed);
        s_bCrc32cFolding256.store(BCrc32cHasFolding256Path(), std::memory_order_relaxed);
    }
} s_Crc32cStartupChoice;

} // namespace

bool BCrc32cHasHardwarePath()
{
    static const bool s_bHasSSE42 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.2") != 0;
    }();
    return s_bHasSSE42;
}

void Crc32cUpdate(CRC32_t *pCrc, const void *pData, int32 nLength)
{
    if (s_bCrc32cShortDirect.load(std::memory_order_relaxed)) {
        if (!pCrc)
            return;
        if (BShortLength(nLength))
            *pCrc = Crc32cRunShort(*pCrc, static_cast<const uint8 *>(pData), static_cast<uint32>(nLength));
        else if (nLength > 0)
            *pCrc = Crc32cRunDirect(*pCrc, pData, nLength);
        return;
    }
    s_pfnCrc32cUpdate.load(std::memory_order_relaxed)(pCrc, pData, nLength);
}

namespace {

// The rest of Crc32cOfBuffer, kept out of it so that it needs no stack frame and calls each of
// these as its last step: longer buffers and empty ones where the crc32 instruction is there,
// every buffer through the chosen path where it is not.
__attribute__((noinline)) CRC32_t Crc32cLongOfBuffer(const void *pData, int32 nLength)
{
    return nLength > 0 ? ~Crc32cRunDirect(0xFFFFFFFF, pData, nLength) : 0;
}

__attribute__((noinline)) CRC32_t Crc32cOfBufferThroughPointer(const void *pData, int32 nLength)
{
    CRC32_t crc = 0xFFFFFFFF;
    s_pfnCrc32cUpdate.load(std::memory_order_relaxed)(&crc, pData, nLength);
    return ~crc;
}

} // namespace

CRC32_t Crc32cOfBuffer(const void *pData, int32 nLength)
{
    if (!s_bCrc32cShortDirect.load(std::memory_order_relaxed))
        return Crc32cOfBufferThroughPointer(pData, nLength);
    if (BShortLength(nLength))
        return Crc32cShortOfBuffer(static_cast<const uint8 *>(pData), static_cast<uint32>(nLength));
    return Crc32cLongOfBuffer(pData, nLength);
}
