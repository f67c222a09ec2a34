// CStreamDecoderH264Standalone: the video decoder for a platform hardware decoder that decodes
// whole frames by itself behind the accelerator interface. This platform has none (the probe is
// false for every codec), so the session never creates it; the class keeps the calling contract.
#pragma once

#include "streaming/client/decode/videodecoderh264.h"
#include "streaming/client/session/ivideoaccel.h"

class CStreamDecoderH264Standalone : public CStreamDecoderH264
{
public:
    // Takes over pAccel (null: none, every frame then asks for a restart).
    CStreamDecoderH264Standalone(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer, EStreamVideoCodec eCodec,
                                 IVideoAccel *pAccel = nullptr);
    ~CStreamDecoderH264Standalone() override;

    const char *GetName() const override { return "CStreamDecoderH264Standalone"; }
    void Init(const std::string &sCodecData) override;
    void SetTargetFramerate(uint32 unNumerator, uint32 unDenominator) override;
    void SetTargetBitrate(int32 nKbitPerSecond) override;
    void OnEncryptedStreamBegin() override;
    void OnEncryptedStreamEnd() override;
    void DecodeFrame(uint16 nFrameID, uint32 unTimestamp, IStreamDataBuffers *pBuffers) override;
    void ResetDecoder() override;
    void Shutdown() override;

    // The codec's name in log lines for H.264, HEVC, AV1 and Pyrowave; otherwise "UNKNOWN".
    static const char *GetCodecName(EStreamVideoCodec eCodec);

private:
    EStreamVideoCodec m_eCodec;
    IVideoAccel *m_pAccel;
};
