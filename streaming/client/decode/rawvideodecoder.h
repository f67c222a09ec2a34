// CStreamDecoderRawVideo: uncompressed pictures shown straight from the received packet.
//
// Payload of one data packet: a length byte L, a CVideoFormat message of L bytes (format,
// width, height), then the YV12 picture: Y (width x height bytes), V and U ((width + 1) / 2 x
// (height + 1) / 2 bytes each, so an odd size carries its last half-covered chroma column and
// row, which the texture upload reads).
#pragma once

#include "streaming/client/session/istreamdecoder.h"

class CStreamDecoderRawVideo : public IStreamDecoder
{
public:
    CStreamDecoderRawVideo(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer)
        : IStreamDecoder(pReports, pPlayer)
    {
    }

    const char *GetName() const override { return "CStreamDecoderRawVideo"; }
    void DecodePacket(const CStreamFrame &frame) override;
};

// Bytes of a YV12 picture of that size (chroma rounded up), computed in 64 bits; -1 when width
// or height is 0 or does not fit the int the player carries it in (above INT_MAX).
int64 RawVideoPictureBytes(uint32 unWidth, uint32 unHeight);
