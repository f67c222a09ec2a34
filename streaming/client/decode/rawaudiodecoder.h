// CStreamDecoderRawAudio: uncompressed audio (interleaved signed 16-bit little-endian samples,
// described by a CAudioFormat in the codec data) to interleaved float frames of v / 32768.
#pragma once

#include "streaming/client/session/istreamdecoder.h"

class CStreamDecoderRawAudio : public IStreamDecoder
{
public:
    CStreamDecoderRawAudio(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer)
        : IStreamDecoder(pReports, pPlayer)
    {
    }

    const char *GetName() const override { return "CStreamDecoderRawAudio"; }
    void Init(const std::string &sCodecData) override;
    void DecodePacket(const CStreamFrame &frame) override;
};
