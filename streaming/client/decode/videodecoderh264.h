// CStreamDecoderH264: the common base of the bitstream decoders (H.264, HEVC and AV1 despite the
// name). Packets with flag 0x02 carry raw NAL-unit payloads, rewritten into an Annex-B byte
// stream: start codes, and the emulation-prevention byte 0x03 after two zero bytes whenever the
// next byte is 0x00 to 0x03.
#pragma once

#include "streaming/client/decode/videodecoder.h"

// The least frame data a packet that starts a NAL unit must carry.
constexpr int k_VideoNALHeaderSize = 1;

// Copies nLength bytes, inserting 0x03 where needed, and returns the end of the output (pDest
// itself for nLength 0 or below; they cannot fail). Both look at the two bytes just before pDest;
// the destination must have room for 3 * nLength / 2 + 1.
uint8 *CopyWithEmulationPrevention(uint8 *pDest, const uint8 *pSrc, int nLength);
uint8 *CopyWithEmulationPreventionSSE2(uint8 *pDest, const uint8 *pSrc, int nLength);
typedef uint8 *(*EmulationPreventionWriter_t)(uint8 *pDest, const uint8 *pSrc, int nLength);

class CStreamDecoderH264 : public CStreamDecoderVideo
{
public:
    CStreamDecoderH264(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer);
    void AssembleFrame(PartialFrame_t &frame) override;

protected:
    EmulationPreventionWriter_t m_pfnWriter;
};
