// Annex-B assembly of raw NAL-unit payloads.
#include "streaming/client/decode/videodecoderh264.h"

#include <emmintrin.h>

#include <cstring>

#include "kbase/dbg.h"
#include "kbase/sysinfo.h"

uint8 *CopyWithEmulationPrevention(uint8 *pDest, const uint8 *pSrc, int nLength)
{
    for (int i = 0; i < nLength; ++i) {
        uint8 b = pSrc[i];
        if (b <= 0x03 && pDest[-2] == 0 && pDest[-1] == 0)
            *pDest++ = 0x03;
        *pDest++ = b;
    }
    return pDest;
}

uint8 *CopyWithEmulationPreventionSSE2(uint8 *pDest, const uint8 *pSrc, int nLength)
{
    if (nLength <= 0)
        return pDest;
    // Zero state of the two output bytes before the block: bit 0 the older, bit 1 the newer.
    uint32 nPrevZero = (pDest[-2] == 0 ? 1u : 0u) | (pDest[-1] == 0 ? 2u : 0u);
    const __m128i vZero = _mm_setzero_si128();
    const __m128i vThree = _mm_set1_epi8(3);
    while (nLength >= 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)pSrc);
        _mm_storeu_si128((__m128i *)pDest, v);
        uint32 nZero = (uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(v, vZero));
        if ((nZero | nPrevZero) == 0) {
            // No zero in the block or before it: nothing to escape (the common case).
            pDest += 16;
            pSrc += 16;
            nLength -= 16;
            continue;
        }
        uint32 nSmall = (uint32)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, vThree), v));
        // Position i needs zeros at i - 1 and i - 2 (before the block: the carried state).
        uint32 nZero1 = (nZero << 1) | (nPrevZero >> 1);
        uint32 nZero2 = (nZero << 2) | nPrevZero;
        uint32 nHits = nSmall & nZero1 & nZero2 & 0xFFFF;
        if (nHits) {
            int p = __builtin_ctz(nHits);
            pDest[p] = 0x03;
            pDest += p + 1;
            pSrc += p;
            nLength -= p;
            nPrevZero = 0;  // the last byte written is the 0x03
        } else {
            pDest += 16;
            pSrc += 16;
            nLength -= 16;
            nPrevZero = (nZero >> 14) & 3;
        }
    }
    return CopyWithEmulationPrevention(pDest, pSrc, nLength);
}

CStreamDecoderH264::CStreamDecoderH264(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer)
    : CStreamDecoderVideo(pReports, pPlayer)
{
    m_pfnWriter = (GetCPUInfo().m_nFeatures1 & k_nCPUFeature1SSE2) ? CopyWithEmulationPreventionSSE2
                                                                    : CopyWithEmulationPrevention;
}

void CStreamDecoderH264::AssembleFrame(PartialFrame_t &e)
{
    if (!(e.m_nFlags & k_nVideoFlagAnnexB)) {
        CStreamDecoderVideo::AssembleFrame(e);
        return;
    }
    AssertMsg(m_FrameBuffers.PieceCount() == 0, "m_vecPackets.Count() == 0");
    if (m_FrameBuffers.PieceCount() != 0)
        m_FrameBuffers.MovePiecesToContiguous();
    int32 n = e.m_pPacket->GetSize() - e.m_nDataOffset;
    const uint8 *pSrc = e.m_pPacket->GetData() + e.m_nDataOffset;
    if (n > 0) {
        uint8 *pDest = m_FrameBuffers.ReserveContiguous((3 * n) / 2 + 5);
        if (e.m_nFlags & k_nVideoFlagNALStart) {
            static const uint8 k_rgubStartCode[4] = {0, 0, 0, 1};
            memcpy(pDest, k_rgubStartCode, 4);
            pDest += 4;
            int nRaw = n < 3 ? n : 3;
            memcpy(pDest, pSrc, (size_t)nRaw);
            pDest += nRaw;
            pDest = m_pfnWriter(pDest, pSrc + nRaw, n - nRaw);
        } else {
            pDest = m_pfnWriter(pDest, pSrc, n);
        }
        m_FrameBuffers.CommitContiguous(pDest);
    }
    // A NAL start without any data adds nothing (not even a start code).
    e.m_pPacket->Release();
}
