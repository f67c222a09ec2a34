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
    uint8 m_Product[256 * 256];  // [a * 256 + b] = a * b
    uint8 m_Inverse[256];        // inverse of 0 stored as 0
    uint8 m_NibbleLow[256][16];  // c * x for x = 0..15
    uint8 m_NibbleHigh[256][16]; // c * (x << 4)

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
        for (int c = 0; c < 256; ++c)
            for (int n = 0; n < 16; ++n) {
                m_NibbleLow[c][n] = m_Product[c * 256 + n];
                m_NibbleHigh[c][n] = m_Product[c * 256 + (n << 4)];
            }
    }
};

const FieldTables &Tables()
{
    static const FieldTables s_Tables;
    return s_Tables;
}

int DetectSimdLevel()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return 2;
    if (__builtin_cpu_supports("ssse3"))
        return 1;
    return 0;
}

int g_nSimdLevel = -1;

inline int SimdLevel()
{
    if (g_nSimdLevel < 0)
        g_nSimdLevel = DetectSimdLevel();
    return g_nSimdLevel;
}

void MulAddTable(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength)
{
    const uint8 *row = &Tables().m_Product[c * 256];
    for (int i = 0; i < nLength; ++i)
        pDst[i] ^= row[pSrc[i]];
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

// pDst = sum over j of coef[j] * ppSrc[j]; the encoder's inner loop. Each 32-byte column of the
// output is built in a register and written once.
__attribute__((target("avx2"))) int DotProductAVX2(uint8 *pDst, uint8 *const *ppSrc, const uint8 *pCoef, int nSources,
                                                   int nLength)
{
    const __m256i mask = _mm256_set1_epi8(0x0F);
    const FieldTables &t = Tables();
    int i = 0;
    for (; i + 64 <= nLength; i += 64) {
        __m256i acc0 = _mm256_setzero_si256();
        __m256i acc1 = _mm256_setzero_si256();
        for (int j = 0; j < nSources; ++j) {
            const uint8 c = pCoef[j];
            const __m256i lo = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)t.m_NibbleLow[c]));
            const __m256i hi = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)t.m_NibbleHigh[c]));
            __m256i s0 = _mm256_loadu_si256((const __m256i *)(ppSrc[j] + i));
            __m256i s1 = _mm256_loadu_si256((const __m256i *)(ppSrc[j] + i + 32));
            acc0 = _mm256_xor_si256(acc0, _mm256_xor_si256(_mm256_shuffle_epi8(lo, _mm256_and_si256(s0, mask)),
                                                           _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi64(s0, 4), mask))));
            acc1 = _mm256_xor_si256(acc1, _mm256_xor_si256(_mm256_shuffle_epi8(lo, _mm256_and_si256(s1, mask)),
                                                           _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi64(s1, 4), mask))));
        }
        _mm256_storeu_si256((__m256i *)(pDst + i), acc0);
        _mm256_storeu_si256((__m256i *)(pDst + i + 32), acc1);
    }
    return i;
}

} // namespace

uint8 StreamFECMultiply(uint8 a, uint8 b) { return Tables().m_Product[a * 256 + b]; }
uint8 StreamFECInverse(uint8 a) { return Tables().m_Inverse[a]; }

int StreamFECGetSimdLevel() { return SimdLevel(); }

void StreamFECSetSimdLevel(int nLevel)
{
    int nMax = DetectSimdLevel();
    g_nSimdLevel = nLevel < 0 ? nMax : (nLevel > nMax ? nMax : nLevel);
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
    if (nLevel >= 2)
        i = MulAddAVX2(pDst, pSrc, c, nLength);
    if (nLevel >= 1)
        i += MulAddSSSE3(pDst + i, pSrc + i, c, nLength - i);
    MulAddTable(pDst + i, pSrc + i, c, nLength - i);
}

void StreamFECScaleRegion(uint8 *pBuf, uint8 c, int nLength)
{
    const uint8 *row = &Tables().m_Product[c * 256];
    for (int i = 0; i < nLength; ++i)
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
    size_t cb = sizeof(CStreamFEC) + 2 * (size_t)k * (size_t)m;
    void *pMem = calloc(1, cb);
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
    const int k = m_nDataBlocks;
    for (int i = 0; i < m_nRecoveryBlocks; ++i) {
        uint8 *pOut = ppBlocks[k + i];
        const uint8 *pCoef = &m_pMatrix[i * k];
        int nDone = 0;
        if (SimdLevel() >= 2)
            nDone = DotProductAVX2(pOut, ppBlocks, pCoef, k, nLength);
        if (nDone < nLength) {
            memset(pOut + nDone, 0, nLength - nDone);
            for (int j = 0; j < k; ++j)
                StreamFECMulAddRegion(pOut + nDone, ppBlocks[j] + nDone, pCoef[j], nLength - nDone);
        }
    }
    return 0;
}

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

    for (q = 0; q < r; ++q)
        memcpy(ppBlocks[M[q]], ppBlocks[k + R[q]], nLength);

    uint8 *A = m_pScratch; // r x r, row stride r
    for (q = 0; q < r; ++q)
        for (int c = 0; c < r; ++c)
            A[q * r + c] = GetCoefficient(R[q], M[c]);

    for (q = 0; q < r; ++q)
        for (int p = 0; p < nPresent; ++p)
            StreamFECMulAddRegion(ppBlocks[M[q]], ppBlocks[P[p]], GetCoefficient(R[q], P[p]), nLength);

    for (int c = 0; c < r; ++c) {
        uint8 inv = StreamFECInverse(A[c * r + c]);
        if (inv != 0 && inv != 1) {
            for (int x = 0; x < r; ++x)
                A[c * r + x] = StreamFECMultiply(A[c * r + x], inv);
            StreamFECScaleRegion(ppBlocks[M[c]], inv, nLength);
        }
        for (int row = c + 1; row < r; ++row) {
            uint8 f = A[row * r + c];
            if (f == 0)
                continue;
            for (int x = 0; x < r; ++x)
                A[row * r + x] ^= StreamFECMultiply(f, A[c * r + x]);
            StreamFECMulAddRegion(ppBlocks[M[row]], ppBlocks[M[c]], f, nLength);
        }
    }
    for (int c = r - 1; c >= 1; --c)
        for (int row = 0; row < c; ++row) {
            uint8 f = A[row * r + c];
            if (f != 0)
                StreamFECMulAddRegion(ppBlocks[M[row]], ppBlocks[M[c]], f, nLength);
        }
    return 0;
}
