// CStreamDecoderRawAudio: 16-bit PCM packets to float frames.
#include "streaming/client/decode/rawaudiodecoder.h"

#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamdecodedframes.h"
#include "streaming/common/streamframe.h"

void CStreamDecoderRawAudio::Init(const std::string &sCodecData)
{
    // The format field is not used: the samples are always 16-bit. A message that does not
    // parse leaves whatever it held before the fault (or zeros).
    CAudioFormat format;
    format.ParsePartialFromString(sCodecData);
    m_pPlayer->SetAudioFormat(k_EAudioFormatFloat, (int)format.frequency(), (int)format.channels());
}

void CStreamDecoderRawAudio::DecodePacket(const CStreamFrame &frame)
{
    CAudioFrame *pFrame = m_pPlayer->CreateAudioFrame(frame.GetSequence(), frame);
    const uint8 *pubIn = frame.GetPayload();
    int32 nSamples = frame.GetPayloadSize() / 2;  // an odd last byte is ignored
    float *pflOut = (float *)pFrame->ReservePayload(nSamples * (int32)sizeof(float));
    if (!pflOut) {
        pFrame->Release();
        return;
    }
    for (int32 i = 0; i < nSamples; ++i) {
        int16 nValue = (int16)(uint16)(pubIn[2 * i] | (pubIn[2 * i + 1] << 8));
        pflOut[i] = (float)nValue * (1.0f / 32768.0f);
    }
    m_pPlayer->OnAudioFrame(pFrame);
}
