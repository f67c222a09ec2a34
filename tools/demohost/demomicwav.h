// The client's microphone stream as heard at the host: each received payload (Opus packets or
// raw 16-bit samples, as the client announced) decoded and appended to a 16-bit PCM WAV file
// whose header is kept up to date, so the file can be read while the stream runs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kbase/ktypes.h"

struct OpusDecoder;

class CDemoMicrophoneWav
{
public:
    CDemoMicrophoneWav() = default;
    ~CDemoMicrophoneWav() { Close(); }
    CDemoMicrophoneWav(const CDemoMicrophoneWav &) = delete;
    CDemoMicrophoneWav &operator=(const CDemoMicrophoneWav &) = delete;

    // nCodec: EStreamAudioCodec (1 raw, 3 Opus). Opens (or keeps open) the file at sPath. False
    // for another codec, 1 or 2 channels not given, a rate outside 8000..48000, or when the
    // Opus decoder or the file cannot be made; nothing is written then.
    bool BStart(const std::string &sPath, int nCodec, uint32 unFrequency, uint32 unChannels);
    void Stop();
    void Close();
    void AddPayload(const uint8 *pubData, uint32 cubData);
    uint64 GetFramesWritten() const { return m_nFramesWritten; }

private:
    void WriteHeader();

    FILE *m_pFile = nullptr;
    OpusDecoder *m_pDecoder = nullptr;
    // Decoded samples of one packet, sized once per start rather than per packet.
    std::vector<int16> m_vecPCM;
    int m_nCodec = 0;
    uint32 m_unFrequency = 48000;
    uint32 m_unChannels = 1;
    uint64 m_nFramesWritten = 0;
};
