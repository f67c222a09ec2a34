// Factory of the audio decoders and the raw video decoder.
#include "streaming/client/decode/audiodecoderfactory.h"

#include "streaming/client/decode/opusdecoder.h"
#include "streaming/client/decode/rawaudiodecoder.h"
#include "streaming/client/decode/rawvideodecoder.h"

IStreamDecoder *CreateAudioOrRawVideoDecoder(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo,
                                             int nCodec, int nA, int nB)
{
    if (bVideo)
        return nCodec == k_EStreamVideoCodecRaw ? new CStreamDecoderRawVideo(pSession, pPlayer) : nullptr;
    switch (nCodec) {
    case k_EStreamAudioCodecOpus: return new CStreamDecoderOpus(pSession, pPlayer, nA, nB);
    case k_EStreamAudioCodecRaw: return new CStreamDecoderRawAudio(pSession, pPlayer);
    default: return nullptr;
    }
}
