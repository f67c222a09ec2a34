// The decoders of this folder that need no video decoding library: Opus and raw audio, raw video.
#pragma once

#include "streaming/client/session/istreamdecoder.h"

// The decoder for an audio codec (nA frequency, nB channels) or for raw video, or null when the
// codec is not one of these (other video codecs are made by the video decoders' factory).
// Signature of StreamDecoderFactory_t, so a program without other decoders can register it.
IStreamDecoder *CreateAudioOrRawVideoDecoder(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo,
                                             int nCodec, int nA, int nB);
