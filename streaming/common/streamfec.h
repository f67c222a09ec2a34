// Systematic Cauchy Reed-Solomon erasure coder over GF(2^8) (polynomial 0x11D).
//
// k data blocks of B bytes give m recovery blocks; any k of the k + m blocks rebuild the data.
// The matrix and the block order are part of the stream wire format (UnreliableFEC packets):
// recovery row i, data column j holds 1 / (i XOR (m + j)); blocks 0..k-1 are data, block k + i
// is the recovery block of row i.
//
// Encode and decode are dot products over the blocks that make several outputs per pass over the
// sources (all recovery blocks, or all lost data blocks, in groups of up to eight). Decode
// inverts only the small system of the lost rows. The kernels use split-nibble product tables
// with SSSE3, AVX2 or AVX-512 shuffles, or GFNI affine multiplies, chosen once at start-up from
// the CPU; every level gives the same bytes as the plain 64 KiB product table.
#pragma once

#include "kbase/ktypes.h"

class CStreamFEC
{
public:
    // Null when k + m > 255, k <= 0 or m <= 0, or memory runs out.
    static CStreamFEC *Create(int k, int m);
    static void Free(CStreamFEC *pFEC);

    // ppBlocks holds nBlockCount pointers (k data then m recovery buffers) of nLength bytes.
    // Returns 0, or -1 when nBlockCount < k + m.
    int Encode(uint8 **ppBlocks, int nBlockCount, int nLength);

    // pMissing: one byte per block, non-zero = missing. The buffers of missing data blocks are
    // overwritten with the rebuilt data. 0 on success or when no data block is missing; -1 when
    // nBlockCount < k + m or fewer recovery blocks are present than data blocks are missing.
    int Decode(uint8 **ppBlocks, const uint8 *pMissing, int nBlockCount, int nLength);

    int GetDataBlocks() const { return m_nDataBlocks; }
    int GetRecoveryBlocks() const { return m_nRecoveryBlocks; }
    // Coefficient of recovery row i and data column j.
    uint8 GetCoefficient(int i, int j) const { return m_pMatrix[i * m_nDataBlocks + j]; }

private:
    CStreamFEC() = default;
    int m_nDataBlocks;
    int m_nRecoveryBlocks;
    int m_nTotalBlocks;
    uint8 *m_pMatrix;   // m rows of k entries
    uint8 *m_pScratch;  // 5 x k x m bytes of decoder scratch
};

// Field arithmetic shared by the coder, its tests and benchmarks. Neither fails; 0, which has
// no inverse, answers 0.
uint8 StreamFECMultiply(uint8 a, uint8 b);
uint8 StreamFECInverse(uint8 a);

// pDst[i] ^= c * pSrc[i] for nLength bytes (fast path; c == 1 is a plain XOR, 0 does nothing).
void StreamFECMulAddRegion(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength);
// The byte-table reference of the same operation.
void StreamFECMulAddRegionReference(uint8 *pDst, const uint8 *pSrc, uint8 c, int nLength);
// pBuf[i] = c * pBuf[i].
void StreamFECScaleRegion(uint8 *pBuf, uint8 c, int nLength);

// ppDst[o][x] = XOR over j of pCoef[o * nSources + j] * ppSrc[j][x] for o < nOutputs, x < nLength
// (fast path). The destinations must not overlap the sources.
void StreamFECDotProduct(uint8 *const *ppDst, int nOutputs, uint8 *const *ppSrc, const uint8 *pCoef, int nSources,
                         int nLength);
// The byte-table reference of the same operation.
void StreamFECDotProductReference(uint8 *const *ppDst, int nOutputs, uint8 *const *ppSrc, const uint8 *pCoef,
                                  int nSources, int nLength);

// Which kernels are in use: 0 plain table, 1 SSSE3, 2 AVX2, 3 AVX-512BW, 4 AVX-512BW with GFNI.
// The level is chosen once at start-up; tests may force a lower one (-1 restores the CPU's; a
// level above the CPU's is lowered to it). The getters answer the level in use and the CPU's;
// they cannot fail.
int StreamFECGetSimdLevel();
int StreamFECGetMaxSimdLevel();
void StreamFECSetSimdLevel(int nLevel);

// The two byte-buffer helpers of the module: XOR nValue into the bytes of pBuf whose bit is set
// in the nBits-long bit set pBitSet, and exchange two buffers.
void StreamFECXorBitSet(uint8 *pBuf, const uint8 *pBitSet, int nBits, uint8 nValue);
void StreamFECSwapBuffers(uint8 *pA, uint8 *pB, int nLength);
