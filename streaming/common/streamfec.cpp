// Cauchy Reed-Solomon erasure coder; see streamfec.h.
#include "streaming/common/streamfec.h"

#include <immintrin.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "kbase/dbg.h"

namespace {

struct FieldTables
{
    uint8 m_Product[256 * 256];                 // [a * 256 + b] = a * b
    uint8 m_Inverse[256];                       // inverse of 0 stored as 0
    alignas(16) uint8 m_NibbleLow[256][16];     // c * x for x = 0..15
    alignas(16) uint8 m_NibbleHigh[256][16];    // c * (x << 4)
    uint64 m_Affine[256];                       // multiplication by c as a GF(2) 8x8 bit matrix

    FieldTables()
    {
        uint8 exp[512];
        int log[256] = {};
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = (uint8)x;
            log[x] = i;
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                m_Product[a * 256 + b] = (a == 0 || b == 0) ? 0 : exp[log[a] + log[b]];
        m_Inverse[0] = 0;
        for (int a = 1; a < 256; ++a)
            m_Inverse[a] = exp[255 - log[a]];
        for (int c = 0; c < 256; ++c) {
            for (int n = 0; n < 16; ++n) {
                m_NibbleLow[c][n] = m_Product[c * 256 + n];
                m_NibbleHigh[c][n] = m_Product[c * 256 + (n << 4)];
            }
            // gf2p8affineqb forms output bit i as the parity of (matrix byte 7 - i) AND x. Bit i
            // of c * x is the XOR over the set bits j of x of bit i of c * 2^j.
            uint64 a = 0;
            for (int i = 0; i < 8; ++i) {
                uint8 row = 0;
                for (int j = 0; j < 8; ++j)
                    if (m_Product[c * 256 + (1 << j)] & (1 << i))
                        row |= (uint8)(1 << j);
                a |= (uint64)row << (8 * (7 - i));
            }
            m_Affine[c] = a;
        }
    }
};

const FieldTables &Tables()
{
    static const FieldTables s_Tables;
    return s_Tables;
}

enum
{
    k_nLevelTable = 0,
    k_nLevelSSSE3 = 1,
    k_nLevelAVX2 = 2,
    k_nLevelAVX512 = 3,
    k_nLevelGFNI = 4,
};

int DetectSimdLevel()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f")) {
        if (__builtin_cpu_supports("gfni"))
            return k_nLevelGFNI;
        return k_nLevelAVX512;
    }
    if (__builtin_cpu_supports("avx2"))
        return k_nLevelAVX2;
    if (__builtin_cpu_supports("ssse3"))
        return k_nLevelSSSE3;
    return k_nLevelTable;
}

// Chosen once at start-up; tests may lower it.
int g_nSimdLevel = DetectSimdLevel();

inline int SimdLevel() { return g_nSimdLevel; }

void MulAddTable(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength)
{
    const uint8 *row = &Tables().m_Product[c * 256];
    for (int i = 0; i < nLength; ++i)
        pDst[i] ^= row[pSrc[i]];
}

// ---------------------------------------------------------------------------------------------
// The kernels' loops over outputs are unrolled at every optimisation level, so that their
// accumulators stay in registers.
//
// Dot products: ppDst[o][x] = XOR over j of pCoef[o * nStride + j] * ppSrc[j][x], for o < N and
// every byte x. One pass over the sources makes N outputs, so each source byte is loaded once
// per N outputs and each output is written once. The vector kernels return how many leading
// bytes they made; the byte-table loop finishes the rest. The SSSE3 and AVX2 kernels make every
// byte of a region at least one column wide: the last column ends at the region's end and
// overlaps the one before it, which makes those bytes again from the same sources (the
// destinations never overlap the sources), instead of leaving a tail to the byte tables.

void DotTable(uint8 *const *ppDst, int nOutputs, uint8 *const *ppSrc, const uint8 *pCoef, int nStride, int nSources,
              int nStart, int nLength)
{
    for (int o = 0; o < nOutputs; ++o) {
        uint8 *pDst = ppDst[o] + nStart;
        memset(pDst, 0, nLength - nStart);
        for (int j = 0; j < nSources; ++j) {
            uint8 c = pCoef[o * nStride + j];
            if (c != 0)
                MulAddTable(pDst, ppSrc[j] + nStart, c, nLength - nStart);
        }
    }
}

template <int N>
__attribute__((target("ssse3"))) int DotSSSE3(uint8 *const *ppDst, uint8 *const *ppSrc, const uint8 *pCoef, int nStride,
                                              int nSources, int nLength)
{
    const FieldTables &t = Tables();
    const __m128i mask = _mm_set1_epi8(0x0F);
    if (nLength < 16)
        return 0;
    for (int i = 0;; i += 16) {
        if (i + 16 > nLength)
            i = nLength - 16;
        __m128i acc[N];
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            acc[o] = _mm_setzero_si128();
        for (int j = 0; j < nSources; ++j) {
            const __m128i s = _mm_loadu_si128((const __m128i *)(ppSrc[j] + i));
            const __m128i lo = _mm_and_si128(s, mask);
            const __m128i hi = _mm_and_si128(_mm_srli_epi64(s, 4), mask);
            #pragma GCC unroll 8
            for (int o = 0; o < N; ++o) {
                const uint8 c = pCoef[o * nStride + j];
                const __m128i tl = _mm_load_si128((const __m128i *)t.m_NibbleLow[c]);
                const __m128i th = _mm_load_si128((const __m128i *)t.m_NibbleHigh[c]);
                acc[o] = _mm_xor_si128(acc[o], _mm_xor_si128(_mm_shuffle_epi8(tl, lo), _mm_shuffle_epi8(th, hi)));
            }
        }
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            _mm_storeu_si128((__m128i *)(ppDst[o] + i), acc[o]);
        if (i + 16 == nLength)
            return nLength;
    }
}

// Up to three outputs take two 32-byte columns per step, so each table pair serves 64 bytes;
// more outputs take one column, leaving registers for their accumulators.
template <int N>
__attribute__((target("avx2"))) int DotAVX2(uint8 *const *ppDst, uint8 *const *ppSrc, const uint8 *pCoef, int nStride,
                                            int nSources, int nLength)
{
    constexpr int V = N <= 3 ? 2 : 1;
    const FieldTables &t = Tables();
    const __m256i mask = _mm256_set1_epi8(0x0F);
    if (nLength < 32 * V)
        return 0;
    for (int i = 0;; i += 32 * V) {
        if (i + 32 * V > nLength)
            i = nLength - 32 * V;
        __m256i acc[N][V];
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            #pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                acc[o][v] = _mm256_setzero_si256();
        for (int j = 0; j < nSources; ++j) {
            __m256i lo[V], hi[V];
            #pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                const __m256i s = _mm256_loadu_si256((const __m256i *)(ppSrc[j] + i + 32 * v));
                lo[v] = _mm256_and_si256(s, mask);
                hi[v] = _mm256_and_si256(_mm256_srli_epi64(s, 4), mask);
            }
            #pragma GCC unroll 8
            for (int o = 0; o < N; ++o) {
                const uint8 c = pCoef[o * nStride + j];
                const __m256i tl = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)t.m_NibbleLow[c]));
                const __m256i th = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)t.m_NibbleHigh[c]));
                #pragma GCC unroll 8
                for (int v = 0; v < V; ++v)
                    acc[o][v] = _mm256_xor_si256(acc[o][v], _mm256_xor_si256(_mm256_shuffle_epi8(tl, lo[v]),
                                                                              _mm256_shuffle_epi8(th, hi[v])));
            }
        }
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            #pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                _mm256_storeu_si256((__m256i *)(ppDst[o] + i + 32 * v), acc[o][v]);
        if (i + 32 * V == nLength)
            return nLength;
    }
}

// GCC 12 warns about the undefined pass-through operand inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// AVX-512 kernels take every length: the last partial 64-byte column uses masked loads and
// stores, which touch no byte outside the buffers.
template <int N>
__attribute__((target("avx512f,avx512bw"))) int DotAVX512(uint8 *const *ppDst, uint8 *const *ppSrc, const uint8 *pCoef,
                                                          int nStride, int nSources, int nLength)
{
    const FieldTables &t = Tables();
    const __m512i mask = _mm512_set1_epi8(0x0F);
    for (int i = 0; i < nLength; i += 64) {
        const int nLeft = nLength - i;
        const __mmask64 k = nLeft >= 64 ? ~(__mmask64)0 : (((__mmask64)1 << nLeft) - 1);
        __m512i acc[N];
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            acc[o] = _mm512_setzero_si512();
        for (int j = 0; j < nSources; ++j) {
            const __m512i s = _mm512_maskz_loadu_epi8(k, ppSrc[j] + i);
            const __m512i lo = _mm512_and_si512(s, mask);
            const __m512i hi = _mm512_and_si512(_mm512_srli_epi64(s, 4), mask);
            #pragma GCC unroll 8
            for (int o = 0; o < N; ++o) {
                const uint8 c = pCoef[o * nStride + j];
                const __m512i tl = _mm512_broadcast_i32x4(_mm_load_si128((const __m128i *)t.m_NibbleLow[c]));
                const __m512i th = _mm512_broadcast_i32x4(_mm_load_si128((const __m128i *)t.m_NibbleHigh[c]));
                acc[o] = _mm512_ternarylogic_epi64(acc[o], _mm512_shuffle_epi8(tl, lo), _mm512_shuffle_epi8(th, hi), 0x96);
            }
        }
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            _mm512_mask_storeu_epi8(ppDst[o] + i, k, acc[o]);
    }
    return nLength;
}

// With GFNI one instruction multiplies 64 bytes by a constant: the affine transform by the
// constant's bit matrix.
template <int N>
__attribute__((target("avx512f,avx512bw,gfni"))) int DotGFNI(uint8 *const *ppDst, uint8 *const *ppSrc, const uint8 *pCoef,
                                                             int nStride, int nSources, int nLength)
{
    const FieldTables &t = Tables();
    for (int i = 0; i < nLength; i += 64) {
        const int nLeft = nLength - i;
        const __mmask64 k = nLeft >= 64 ? ~(__mmask64)0 : (((__mmask64)1 << nLeft) - 1);
        __m512i acc[N];
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            acc[o] = _mm512_setzero_si512();
        for (int j = 0; j < nSources; ++j) {
            const __m512i s = _mm512_maskz_loadu_epi8(k, ppSrc[j] + i);
            #pragma GCC unroll 8
            for (int o = 0; o < N; ++o) {
                const __m512i a = _mm512_set1_epi64((long long)t.m_Affine[pCoef[o * nStride + j]]);
                acc[o] = _mm512_xor_si512(acc[o], _mm512_gf2p8affine_epi64_epi8(s, a, 0));
            }
        }
        #pragma GCC unroll 8
        for (int o = 0; o < N; ++o)
            _mm512_mask_storeu_epi8(ppDst[o] + i, k, acc[o]);
    }
    return nLength;
}

#pragma GCC diagnostic pop

typedef int (*DotKernel_t)(uint8 *const *, uint8 *const *, const uint8 *, int, int, int);

#define KL_FEC_KERNELS(name, fn)                                                                                   \
    const DotKernel_t name[] = {nullptr, fn<1>, fn<2>, fn<3>, fn<4>, fn<5>, fn<6>, fn<7>, fn<8>};

KL_FEC_KERNELS(k_DotSSSE3, DotSSSE3)
KL_FEC_KERNELS(k_DotAVX2, DotAVX2)
KL_FEC_KERNELS(k_DotAVX512, DotAVX512)
KL_FEC_KERNELS(k_DotGFNI, DotGFNI)
#undef KL_FEC_KERNELS

// Most outputs made in one pass at each level: as many accumulators as leave registers for the
// source and the tables.
constexpr int k_nMaxOutputs[] = {1, 4, 6, 8, 8};

// All nOutputs rows in groups of the level's width.
void DotProduct(uint8 *const *ppDst, int nOutputs, uint8 *const *ppSrc, const uint8 *pCoef, int nSources, int nLength)
{
    if (nLength <= 0 || nOutputs <= 0)
        return;
    const int nLevel = SimdLevel();
    const DotKernel_t *pKernels = nLevel >= k_nLevelGFNI     ? k_DotGFNI
                                  : nLevel >= k_nLevelAVX512 ? k_DotAVX512
                                  : nLevel >= k_nLevelAVX2   ? k_DotAVX2
                                  : nLevel >= k_nLevelSSSE3  ? k_DotSSSE3
                                                             : nullptr;
    const int nWidth = k_nMaxOutputs[nLevel];
    for (int o = 0; o < nOutputs; o += nWidth) {
        const int n = nOutputs - o < nWidth ? nOutputs - o : nWidth;
        const uint8 *pRows = pCoef + (size_t)o * nSources;
        int nDone = pKernels ? pKernels[n](ppDst + o, ppSrc, pRows, nSources, nSources, nLength) : 0;
        if (nDone < nLength)
            DotTable(ppDst + o, n, ppSrc, pRows, nSources, nSources, nDone, nLength);
    }
}

__attribute__((target("ssse3"))) int MulAddSSSE3(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength)
{
    const __m128i lo = _mm_loadu_si128((const __m128i *)Tables().m_NibbleLow[c]);
    const __m128i hi = _mm_loadu_si128((const __m128i *)Tables().m_NibbleHigh[c]);
    const __m128i mask = _mm_set1_epi8(0x0F);
    int i = 0;
    for (; i + 16 <= nLength; i += 16) {
        __m128i s = _mm_loadu_si128((const __m128i *)(pSrc + i));
        __m128i p = _mm_xor_si128(_mm_shuffle_epi8(lo, _mm_and_si128(s, mask)),
                                  _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi64(s, 4), mask)));
        __m128i d = _mm_loadu_si128((const __m128i *)(pDst + i));
        _mm_storeu_si128((__m128i *)(pDst + i), _mm_xor_si128(d, p));
    }
    return i;
}

__attribute__((target("avx2"))) int MulAddAVX2(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength)
{
    const __m256i lo = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)Tables().m_NibbleLow[c]));
    const __m256i hi = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)Tables().m_NibbleHigh[c]));
    const __m256i mask = _mm256_set1_epi8(0x0F);
    int i = 0;
    for (; i + 32 <= nLength; i += 32) {
        __m256i s = _mm256_loadu_si256((const __m256i *)(pSrc + i));
        __m256i p = _mm256_xor_si256(_mm256_shuffle_epi8(lo, _mm256_and_si256(s, mask)),
                                     _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi64(s, 4), mask)));
        __m256i d = _mm256_loadu_si256((const __m256i *)(pDst + i));
        _mm256_storeu_si256((__m256i *)(pDst + i), _mm256_xor_si256(d, p));
    }
    return i;
}

__attribute__((target("avx2"))) int ScaleAVX2(uint8 *pBuf, uint8 c, int nLength)
{
    const __m256i lo = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)Tables().m_NibbleLow[c]));
    const __m256i hi = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)Tables().m_NibbleHigh[c]));
    const __m256i mask = _mm256_set1_epi8(0x0F);
    int i = 0;
    for (; i + 32 <= nLength; i += 32) {
        __m256i s = _mm256_loadu_si256((const __m256i *)(pBuf + i));
        _mm256_storeu_si256((__m256i *)(pBuf + i),
                            _mm256_xor_si256(_mm256_shuffle_epi8(lo, _mm256_and_si256(s, mask)),
                                             _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi64(s, 4), mask))));
    }
    return i;
}

// Gauss-Jordan inverse over the n x 2n augmented matrix [A | I] (row stride 2n); the row
// operations run on the region kernels. On success the right half holds A^-1. False when A is
// singular.
bool InvertAugmented(uint8 *Aug, int n)
{
    const int w = 2 * n;
    for (int c = 0; c < n; ++c) {
        int p = c;
        while (p < n && Aug[p * w + c] == 0)
            ++p;
        if (p == n)
            return false;
        if (p != c)
            StreamFECSwapBuffers(Aug + c * w, Aug + p * w, w);
        StreamFECScaleRegion(Aug + c * w, StreamFECInverse(Aug[c * w + c]), w);
        for (int row = 0; row < n; ++row) {
            const uint8 f = Aug[row * w + c];
            if (row != c && f != 0)
                StreamFECMulAddRegion(Aug + row * w, Aug + c * w, f, w);
        }
    }
    return true;
}

} // namespace

uint8 StreamFECMultiply(uint8 a, uint8 b) { return Tables().m_Product[a * 256 + b]; }
uint8 StreamFECInverse(uint8 a) { return Tables().m_Inverse[a]; }

int StreamFECGetSimdLevel() { return SimdLevel(); }

int StreamFECGetMaxSimdLevel() { return DetectSimdLevel(); }

void StreamFECSetSimdLevel(int nLevel)
{
    int nMax = DetectSimdLevel();
    g_nSimdLevel = nLevel < 0 ? nMax : (nLevel > nMax ? nMax : nLevel);
}

void StreamFECDotProduct(uint8 *const *ppDst, int nOutputs, uint8 *const *ppSrc, const uint8 *pCoef, int nSources,
                         int nLength)
{
    DotProduct(ppDst, nOutputs, ppSrc, pCoef, nSources, nLength);
}

void StreamFECDotProductReference(uint8 *const *ppDst, int nOutputs, uint8 *const *ppSrc, const uint8 *pCoef,
                                  int nSources, int nLength)
{
    if (nLength > 0)
        DotTable(ppDst, nOutputs, ppSrc, pCoef, nSources, nSources, 0, nLength);
}

void StreamFECMulAddRegionReference(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength)
{
    if (c == 0)
        return;
    MulAddTable(pDst, pSrc, c, nLength);
}

void StreamFECMulAddRegion(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength)
{
    if (c == 0 || nLength <= 0)
        return;
    int i = 0;
    if (c == 1) {
        for (; i + 8 <= nLength; i += 8) {
            uint64 a, b;
            memcpy(&a, pDst + i, 8);
            memcpy(&b, pSrc + i, 8);
            a ^= b;
            memcpy(pDst + i, &a, 8);
        }
        for (; i < nLength; ++i)
            pDst[i] ^= pSrc[i];
        return;
    }
    int nLevel = SimdLevel();
    if (nLevel >= k_nLevelAVX2)
        i = MulAddAVX2(pDst, pSrc, c, nLength);
    if (nLevel >= k_nLevelSSSE3)
        i += MulAddSSSE3(pDst + i, pSrc + i, c, nLength - i);
    MulAddTable(pDst + i, pSrc + i, c, nLength - i);
}

void StreamFECScaleRegion(uint8 *pBuf, uint8 c, int nLength)
{
    int i = 0;
    if (nLength > 0 && SimdLevel() >= k_nLevelAVX2)
        i = ScaleAVX2(pBuf, c, nLength);
    const uint8 *row = &Tables().m_Product[c * 256];
    for (; i < nLength; ++i)
        pBuf[i] = row[pBuf[i]];
}

void StreamFECXorBitSet(uint8 *pBuf, const uint8 *pBitSet, int nBits, uint8 nValue)
{
    for (int i = 0; i < nBits; ++i)
        if (pBitSet[i >> 3] & (1u << (i & 7)))
            pBuf[i] ^= nValue;
}

void StreamFECSwapBuffers(uint8 *pA, uint8 *pB, int nLength)
{
    for (int i = 0; i < nLength; ++i) {
        uint8 t = pA[i];
        pA[i] = pB[i];
        pB[i] = t;
    }
}

CStreamFEC *CStreamFEC::Create(int k, int m)
{
    if (k <= 0 || m <= 0 || k + m > 255)
        return nullptr;
    // The matrix, then scratch for the decoder: the lost-rows system beside the identity and the
    // inverse (3 r x r, with r <= min(k, m) so r * r <= k * m), and two r x k products.
    size_t cb = sizeof(CStreamFEC) + 6 * (size_t)k * (size_t)m;
    void *pMem = malloc(cb);
    if (!pMem)
        return nullptr;
    CStreamFEC *pFEC = new (pMem) CStreamFEC;
    pFEC->m_nDataBlocks = k;
    pFEC->m_nRecoveryBlocks = m;
    pFEC->m_nTotalBlocks = k + m;
    pFEC->m_pMatrix = (uint8 *)pMem + sizeof(CStreamFEC);
    pFEC->m_pScratch = pFEC->m_pMatrix + (size_t)k * m;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < k; ++j)
            pFEC->m_pMatrix[i * k + j] = StreamFECInverse((uint8)(i ^ (m + j)));
    return pFEC;
}

void CStreamFEC::Free(CStreamFEC *pFEC)
{
    if (pFEC) {
        pFEC->~CStreamFEC();
        free(pFEC);
    }
}

int CStreamFEC::Encode(uint8 **ppBlocks, int nBlockCount, int nLength)
{
    if (nBlockCount < m_nTotalBlocks)
        return -1;
    if (nLength <= 0)
        return 0;
    DotProduct(ppBlocks + m_nDataBlocks, m_nRecoveryBlocks, ppBlocks, m_pMatrix, m_nDataBlocks, nLength);
    return 0;
}

// With M the r lost data blocks, P the present ones and R the first r present recovery rows,
// each recovery block is C[R][M] d_M + C[R][P] d_P. So d_M = A^-1 rec_R + A^-1 C[R][P] d_P with
// A = C[R][M]: one r x k matrix applied to the k present blocks in one pass.
int CStreamFEC::Decode(uint8 **ppBlocks, const uint8 *pMissing, int nBlockCount, int nLength)
{
    if (nBlockCount < m_nTotalBlocks)
        return -1;
    const int k = m_nDataBlocks;
    int M[255], P[255], R[255];
    int r = 0, nPresent = 0;
    for (int j = 0; j < k; ++j) {
        if (pMissing[j])
            M[r++] = j;
        else
            P[nPresent++] = j;
    }
    if (r == 0)
        return 0;
    int q = 0;
    for (int idx = k; idx < m_nTotalBlocks && q < r; ++idx)
        if (!pMissing[idx])
            R[q++] = idx - k;
    if (q < r)
        return -1;
    if (nLength <= 0)
        return 0;

    // [A | I], then A^-1 alone, then A^-1 C[R] (r x k), then the decode rows (r x k).
    uint8 *Aug = m_pScratch;
    uint8 *Inv = Aug + 2 * r * r;
    uint8 *E = Inv + r * r;
    uint8 *D = E + r * k;
    for (q = 0; q < r; ++q) {
        uint8 *pRow = Aug + q * 2 * r;
        for (int c = 0; c < r; ++c) {
            pRow[c] = GetCoefficient(R[q], M[c]);
            pRow[r + c] = c == q;
        }
    }
    if (!InvertAugmented(Aug, r))
        return -1;
    for (q = 0; q < r; ++q)
        memcpy(Inv + q * r, Aug + q * 2 * r + r, r);
    uint8 *pRows[255], *pProducts[255];
    for (q = 0; q < r; ++q) {
        pRows[q] = m_pMatrix + (size_t)R[q] * k;
        pProducts[q] = E + q * k;
    }
    DotProduct(pProducts, r, pRows, Inv, r, k);
    for (int c = 0; c < r; ++c) {
        for (int p = 0; p < nPresent; ++p)
            D[c * k + p] = E[c * k + P[p]];
        memcpy(D + c * k + nPresent, Inv + c * r, r);
    }
    uint8 *pSources[255], *pOutputs[255];
    for (int p = 0; p < nPresent; ++p)
        pSources[p] = ppBlocks[P[p]];
    for (q = 0; q < r; ++q) {
        pSources[nPresent + q] = ppBlocks[k + R[q]];
        pOutputs[q] = ppBlocks[M[q]];
    }
    DotProduct(pOutputs, r, pSources, D, k, nLength);
    return 0;
}
