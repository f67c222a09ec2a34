// CMicrophoneAudioEncoder: the user's microphone samples to the stream's microphone channel.
//
// Opened with the stream's audio codec: raw sends the 16-bit samples as they come (described by
// a serialized CAudioFormat in the start message); Opus encodes 10 ms packets (480 samples per
// channel) with in-band forward error correction. Open and Close run on the main thread,
// EncodeSamples on the capture thread; the player keeps them from overlapping.
#pragma once

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/session/istreammicrophonesender.h"

struct OpusEncoder;

// Loss the Opus encoder plans its forward error correction for (percent): without one it
// sends no recovery data at all.
constexpr int k_nMicrophoneOpusExpectedLossPercent = 10;
// Samples per channel of one microphone Opus packet (10 ms at 48 kHz).
constexpr int k_nMicrophoneOpusPacketSamples = 480;

class CMicrophoneAudioEncoder
{
public:
    // pSender: the session's microphone channel; it stays the caller's and outlives the encoder.
    explicit CMicrophoneAudioEncoder(IStreamMicrophoneSender *pSender);
    ~CMicrophoneAudioEncoder();
    CMicrophoneAudioEncoder(const CMicrophoneAudioEncoder &) = delete;
    CMicrophoneAudioEncoder &operator=(const CMicrophoneAudioEncoder &) = delete;

    // Closes what was open, then opens the codec (raw or Opus) and announces the microphone's
    // data to the host. False, with a warning and nothing announced, for another codec or when
    // the Opus encoder cannot be made; the encoder is then closed (BOpen false).
    bool Open(EStreamAudioCodec eCodec, int nFrequency, int nChannels);
    // Interleaved signed 16-bit little-endian samples: raw ones are sent at once, Opus ones once
    // a whole packet's worth is pending. False, nothing kept or sent, for a negative size or null
    // samples, a codec that is not open, or an Opus encoder that failed to open.
    bool EncodeSamples(const void *pSamples, int cubSamples);
    void Close();

    // Whether Open succeeded and Close has not run.
    bool BOpen() const { return m_bOpen; }
    // Input bytes waiting for a whole packet; 0 when none (always 0 for raw samples).
    int GetPendingBytes() const { return m_PendingInput.TellPut(); }

private:
    IStreamMicrophoneSender *m_pSender;
    bool m_bOpen = false;
    EStreamAudioCodec m_eCodec = k_EStreamAudioCodecNone;
    int m_nFrequency = 0;
    int m_nChannels = 0;
    OpusEncoder *m_pEncoder = nullptr;
    CUtlBuffer m_PendingInput;
    CUtlBuffer m_Packet;
};
