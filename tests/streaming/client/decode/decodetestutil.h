// A player that keeps the frames decoders give it, and signal helpers for the audio tests.
#pragma once

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "streaming/client/session/streamdecodedframes.h"
#include "tests/streaming/client/session/sessiontestutil.h"

struct KeptAudioFrame_t
{
    uint16 m_nID = 0;
    uint32 m_unTimestamp = 0;
    int m_nChannels = 0;
    bool m_bAligned = false;
    std::vector<float> m_vecSamples;  // interleaved
    int Samples() const { return m_nChannels ? (int)m_vecSamples.size() / m_nChannels : 0; }
};

class CFramePlayer : public CRecordingPlayer
{
public:
    explicit CFramePlayer(CStreamClient *pClient) : CRecordingPlayer(pClient) {}
    ~CFramePlayer() override
    {
        for (IVideoFrame *p : m_vecVideo)
            p->Release();
    }
    void SetAudioFormat(EAudioFormat e, int f, int c) override
    {
        IStreamPlayer::SetAudioFormat(e, f, c);
        std::lock_guard<std::mutex> l(m_Mutex);
        Add("SetAudioFormat " + std::to_string(e) + " " + std::to_string(f) + " " + std::to_string(c));
    }
    void SetVideoFormat(EVideoFormat e, int w, int h) override
    {
        IStreamPlayer::SetVideoFormat(e, w, h);
        std::lock_guard<std::mutex> l(m_Mutex);
        Add("SetVideoFormat " + std::to_string(e) + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void OnAudioFrame(IAudioFrame *p) override
    {
        KeptAudioFrame_t f;
        f.m_nID = p->GetFrameID();
        f.m_unTimestamp = p->GetTimestamp();
        f.m_nChannels = p->m_nChannels;
        f.m_bAligned = ((uintptr_t)p->GetData() & 3) == 0;
        EXPECT_EQ(p->m_eFormat, k_EAudioFormatFloat);
        EXPECT_EQ(p->GetDataSize() % (int)sizeof(float), 0);
        f.m_vecSamples.resize((size_t)p->GetDataSize() / sizeof(float));
        if (!f.m_vecSamples.empty())
            memcpy(f.m_vecSamples.data(), p->GetData(), (size_t)p->GetDataSize());
        p->Release();
        std::lock_guard<std::mutex> l(m_Mutex);
        m_vecAudio.push_back(std::move(f));
    }
    void OnVideoFrame(IVideoFrame *p) override
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        m_vecVideo.push_back(p);
    }
    bool BPlayerCalledPrefix(const std::string &sStart)
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        for (const std::string &s : m_vecCalls)
            if (s.compare(0, sStart.size(), sStart) == 0)
                return true;
        return false;
    }
    std::vector<KeptAudioFrame_t> Audio()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecAudio;
    }
    size_t AudioCount()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecAudio.size();
    }
    size_t VideoCount()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecVideo.size();
    }
    // The player's own frames live in the test's thread once taken.
    std::vector<IVideoFrame *> TakeVideo()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        std::vector<IVideoFrame *> v;
        v.swap(m_vecVideo);
        return v;
    }

    std::mutex m_Mutex;
    std::vector<KeptAudioFrame_t> m_vecAudio;
    std::vector<IVideoFrame *> m_vecVideo;
};

// A data frame as the client hands it to a decoder.
inline CStreamFrame MakeDataFrame(uint8 nChannel, uint16 nID, uint32 unTimestamp, const void *pData, size_t cub)
{
    CStreamFrame frame(nChannel, k_EStreamDataPacket);
    frame.SetDataHeader(nID, unTimestamp);
    uint8 *p = frame.AppendPayload((int32)cub);
    if (cub)
        memcpy(p, pData, cub);
    return frame;
}
inline CStreamFrame MakeDataFrame(uint8 nChannel, uint16 nID, const std::vector<uint8> &vec)
{
    return MakeDataFrame(nChannel, nID, 0x10000u + nID, vec.data(), vec.size());
}

// Power of one frequency in a channel of interleaved samples (Goertzel), per sample.
inline double TonePower(const float *pSamples, int nFrames, int nChannels, int iChannel, double flHz,
                        double flRate = 48000.0)
{
    double flCoeff = 2.0 * cos(2.0 * M_PI * flHz / flRate);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < nFrames; ++i) {
        double s0 = pSamples[(size_t)i * nChannels + iChannel] + flCoeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double flPower = s1 * s1 + s2 * s2 - flCoeff * s1 * s2;
    return flPower / ((double)nFrames * nFrames);
}

// Frequency of the strongest sine in one channel, searched in 0.1 Hz steps around a guess,
// and its level in dB relative to full scale (a full-scale sine is 0 dB).
inline double PeakFrequency(const std::vector<float> &vec, int nChannels, int iChannel, double flGuess,
                            double flSpan = 20.0)
{
    int nFrames = (int)vec.size() / nChannels;
    double flBest = flGuess, flBestPower = -1;
    for (double f = flGuess - flSpan; f <= flGuess + flSpan; f += 0.1) {
        double p = TonePower(vec.data(), nFrames, nChannels, iChannel, f);
        if (p > flBestPower) {
            flBestPower = p;
            flBest = f;
        }
    }
    return flBest;
}
inline double RmsDb(const std::vector<float> &vec, int nChannels, int iChannel)
{
    double flSum = 0;
    int nFrames = (int)vec.size() / nChannels;
    for (int i = 0; i < nFrames; ++i)
        flSum += (double)vec[(size_t)i * nChannels + iChannel] * vec[(size_t)i * nChannels + iChannel];
    double flRms = sqrt(flSum / (nFrames ? nFrames : 1));
    // A sine of amplitude A has RMS A / sqrt(2); report its amplitude in dB of full scale.
    return 20.0 * log10(flRms * sqrt(2.0) + 1e-12);
}
