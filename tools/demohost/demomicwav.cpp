#include "tools/demohost/demomicwav.h"

#include <opus/opus.h>

#include <cstring>

namespace {
constexpr int k_nCodecRaw = 1;
constexpr int k_nCodecOpus = 3;
// Opus packets carry at most 120 ms.
constexpr int k_nMaxOpusFrames = 48000 * 120 / 1000;

void PutLE(uint8 *p, uint32 v, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        p[i] = (uint8)(v >> (8 * i));
}
} // namespace

bool CDemoMicrophoneWav::BStart(const std::string &sPath, int nCodec, uint32 unFrequency, uint32 unChannels)
{
    if (nCodec != k_nCodecRaw && nCodec != k_nCodecOpus)
        return false;
    if (unChannels < 1 || unChannels > 2 || unFrequency < 8000 || unFrequency > 48000)
        return false;
    if (m_pFile && (unFrequency != m_unFrequency || unChannels != m_unChannels))
        Close();
    if (m_pDecoder) {
        opus_decoder_destroy(m_pDecoder);
        m_pDecoder = nullptr;
    }
    m_nCodec = nCodec;
    m_unFrequency = unFrequency;
    m_unChannels = unChannels;
    if (nCodec == k_nCodecOpus) {
        int nError = 0;
        m_pDecoder = opus_decoder_create((opus_int32)unFrequency, (int)unChannels, &nError);
        if (nError != OPUS_OK || !m_pDecoder) {
            m_pDecoder = nullptr;
            return false;
        }
        m_vecPCM.resize((size_t)k_nMaxOpusFrames * unChannels);
    }
    if (!m_pFile) {
        m_pFile = fopen(sPath.c_str(), "w+b");
        if (!m_pFile)
            return false;
        m_nFramesWritten = 0;
        WriteHeader();
    }
    return true;
}

void CDemoMicrophoneWav::Stop()
{
    if (m_pDecoder)
        opus_decoder_destroy(m_pDecoder);
    m_pDecoder = nullptr;
    m_nCodec = 0;
}

void CDemoMicrophoneWav::Close()
{
    Stop();
    if (m_pFile)
        fclose(m_pFile);
    m_pFile = nullptr;
}

void CDemoMicrophoneWav::AddPayload(const uint8 *pubData, uint32 cubData)
{
    if (!m_pFile || cubData == 0)
        return;
    if (m_nCodec == k_nCodecRaw) {
        uint32 cubFrame = 2 * m_unChannels;
        uint32 nFrames = cubData / cubFrame;
        fseek(m_pFile, 0, SEEK_END);
        fwrite(pubData, cubFrame, nFrames, m_pFile);
        m_nFramesWritten += nFrames;
    } else if (m_nCodec == k_nCodecOpus && m_pDecoder) {
        int nFrames = opus_decode(m_pDecoder, pubData, (opus_int32)cubData, m_vecPCM.data(), k_nMaxOpusFrames, 0);
        if (nFrames <= 0)
            return;
        fseek(m_pFile, 0, SEEK_END);
        fwrite(m_vecPCM.data(), 2 * m_unChannels, (size_t)nFrames, m_pFile);
        m_nFramesWritten += (uint64)nFrames;
    } else {
        return;
    }
    WriteHeader();
}

void CDemoMicrophoneWav::WriteHeader()
{
    uint64 cubData64 = m_nFramesWritten * 2 * m_unChannels;
    uint32 cubData = cubData64 > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : (uint32)cubData64;
    uint8 rgHeader[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
    PutLE(rgHeader + 4, 36 + cubData, 4);
    PutLE(rgHeader + 22, m_unChannels, 2);
    PutLE(rgHeader + 24, m_unFrequency, 4);
    PutLE(rgHeader + 28, m_unFrequency * 2 * m_unChannels, 4);
    PutLE(rgHeader + 32, 2 * m_unChannels, 2);
    PutLE(rgHeader + 34, 16, 2);
    memcpy(rgHeader + 36, "data", 4);
    PutLE(rgHeader + 40, cubData, 4);
    fseek(m_pFile, 0, SEEK_SET);
    fwrite(rgHeader, 1, sizeof(rgHeader), m_pFile);
    fflush(m_pFile);
}
