// Pull mode: a caller's buffer of device-format samples (16-bit or float, mono or stereo) gets
// the playback gain and the queued mono sound effect, added to every channel of its frame, with
// 16-bit clamping; and the question whether there is anything to add.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"

namespace {

constexpr int k_nBufferFrames = 256;

class PullAudio : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sBase = std::string(testing::TempDir()) + "/pull_" + std::to_string(getpid());
        setenv("XDG_DATA_HOME", (m_sBase + "_prefs").c_str(), 1);
        std::ofstream(m_sBase + ".in", std::ios::binary).flush();
        // SDL's disk driver stands in for the sound card: the devices open and run.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (m_sBase + ".out").c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", (m_sBase + ".in").c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unlink((m_sBase + ".out").c_str());
        unlink((m_sBase + ".in").c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_sBase + "_prefs", ec);
    }
    // Queues an effect of n samples on the player's effects stream and keeps the effects device
    // from playing it, so that only the pull takes it: the samples as queued (times the playback
    // gain, as PlaySoundEffect scales them).
    std::vector<float> QueueEffect(CStreamPlayer *pPlayer, int n)
    {
        CAudioChunkRef chunk;
        chunk.Attach(new CAudioChunk());
        std::vector<float> vecSamples;
        for (int i = 0; i < n; ++i)
            vecSamples.push_back(0.002f * (float)(i % 50) - 0.04f);
        chunk->Put(vecSamples.data(), n * 4);
        pPlayer->PlaySoundEffect(chunk.Get(), 1.0f); // opens the effects device
        EXPECT_NE(pPlayer->GetSoundEffectsDevice(), 0u);
        SDL_PauseAudioDevice(pPlayer->GetSoundEffectsDevice(), 1);
        pPlayer->PlaySoundEffect(chunk.Get(), 1.0f); // the whole effect again, now kept
        const float p = pPlayer->GetAudioGain(false);
        for (float &fl : vecSamples)
            fl *= p;
        return vecSamples;
    }
    std::string m_sBase;
    CStreamClient m_Client;
};

// What a pulled sample should become: gain (unless unity), then the effect sample of its frame,
// and for 16-bit samples the conversions with clamping.
float ExpectedFloat(float x, float g, const float *pflEffect)
{
    if (g <= 0.99f || g >= 1.01f)
        x *= g;
    return pflEffect ? x + *pflEffect : x;
}

int16 Expected16(int16 n, float g, const float *pflEffect)
{
    const float x = ExpectedFloat((float)n / 32768.0f, g, pflEffect);
    return x >= 1.0f ? 32767 : x <= -1.0f ? -32768 : (int16)(x * 32767.0f);
}

} // namespace

TEST_F(PullAudio, GainAndEffectsAreMixedIntoEveryChannel)
{
    struct Case_t
    {
        EAudioFormat m_eFormat;
        int m_nChannels;
        float m_flVolume; // gain: 1 is unity, 0.5 about 0.30, 1.5 about 2.03
        int m_nEffect;    // effect samples queued; 0: none
    } rgCases[] = {
        {k_EAudioFormat16BitLittleEndian, 2, 1.0f, 0},   {k_EAudioFormat16BitLittleEndian, 2, 0.5f, 0},
        {k_EAudioFormat16BitLittleEndian, 2, 1.5f, 100}, {k_EAudioFormat16BitLittleEndian, 1, 1.0f, 600},
        {k_EAudioFormat16BitLittleEndian, 2, 1.0f, 256}, {k_EAudioFormatFloat, 2, 1.0f, 0},
        {k_EAudioFormatFloat, 2, 0.5f, 100},             {k_EAudioFormatFloat, 1, 1.5f, 600},
        {k_EAudioFormatFloat, 2, 1.0f, 600},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE("format " + std::to_string(c.m_eFormat) + ", " + std::to_string(c.m_nChannels) +
                     " channels, volume " + std::to_string(c.m_flVolume) + ", effect " + std::to_string(c.m_nEffect));
        auto pPlayer = std::make_unique<CStreamPlayer>(&m_Client, 1, 0);
        pPlayer->SetVolume(false, c.m_flVolume);
        const float g = pPlayer->GetAudioGain(false);
        ASSERT_TRUE(pPlayer->OpenAudioDevice(c.m_eFormat, 48000, c.m_nChannels));
        const std::vector<float> vecEffect = c.m_nEffect ? QueueEffect(pPlayer.get(), c.m_nEffect) : std::vector<float>();
        const bool bUnity = c.m_flVolume == 1.0f;

        // Something to do unless the gain is unity and no effect waits; a silent buffer needs
        // only the effect.
        bool bSilent = false;
        EXPECT_EQ(pPlayer->BHasQueuedAudio(&bSilent), !bUnity || c.m_nEffect > 0);
        EXPECT_FALSE(bSilent);
        bSilent = true;
        EXPECT_EQ(pPlayer->BHasQueuedAudio(&bSilent), c.m_nEffect > 0);
        EXPECT_TRUE(bSilent);

        const int nSamples = k_nBufferFrames * c.m_nChannels;
        for (int nPull = 0; nPull < 3; ++nPull) {
            const int nEffectFrom = nPull * k_nBufferFrames;
            const int nEffectHere = std::clamp(c.m_nEffect - nEffectFrom, 0, k_nBufferFrames);
            if (c.m_eFormat == k_EAudioFormat16BitLittleEndian) {
                std::vector<int16> vecBuffer;
                for (int i = 0; i < nSamples; ++i)
                    vecBuffer.push_back((int16)((i * 977) % 64000 - 32000)); // the loud ones clamp at 2.03
                const std::vector<int16> vecBefore = vecBuffer;
                pPlayer->PullAudio(vecBuffer.data(), (int)(vecBuffer.size() * 2));
                for (int i = 0; i < nSamples; ++i) {
                    const int nFrame = i / c.m_nChannels;
                    const float *pflEffect = nFrame < nEffectHere ? &vecEffect[(size_t)(nEffectFrom + nFrame)] : nullptr;
                    // Untouched when there was nothing to do.
                    const int16 nExpected = (bUnity && nEffectHere == 0) ? vecBefore[(size_t)i]
                                                                         : Expected16(vecBefore[(size_t)i], g, pflEffect);
                    ASSERT_EQ(vecBuffer[(size_t)i], nExpected) << "pull " << nPull << ", sample " << i;
                }
                if (!bUnity && c.m_flVolume > 1.0f) {
                    EXPECT_NE(std::find(vecBuffer.begin(), vecBuffer.end(), 32767), vecBuffer.end());
                    EXPECT_NE(std::find(vecBuffer.begin(), vecBuffer.end(), -32768), vecBuffer.end());
                }
            } else {
                std::vector<float> vecBuffer;
                for (int i = 0; i < nSamples; ++i)
                    vecBuffer.push_back(0.9f * std::sin(0.05f * (float)i));
                const std::vector<float> vecBefore = vecBuffer;
                pPlayer->PullAudio(vecBuffer.data(), (int)(vecBuffer.size() * 4));
                for (int i = 0; i < nSamples; ++i) {
                    const int nFrame = i / c.m_nChannels;
                    const float *pflEffect = nFrame < nEffectHere ? &vecEffect[(size_t)(nEffectFrom + nFrame)] : nullptr;
                    ASSERT_EQ(vecBuffer[(size_t)i], ExpectedFloat(vecBefore[(size_t)i], g, pflEffect))
                        << "pull " << nPull << ", sample " << i;
                }
            }
        }
        // Every effect sample was taken once: nothing is left for the device.
        bSilent = true;
        EXPECT_FALSE(pPlayer->BHasQueuedAudio(&bSilent));
        pPlayer->CloseAudio();
    }
}

TEST_F(PullAudio, MutedPlaybackHasNothingToAddAndMarksTheBufferSilent)
{
    auto pPlayer = std::make_unique<CStreamPlayer>(&m_Client, 1, 0);
    ASSERT_TRUE(pPlayer->OpenAudioDevice(k_EAudioFormat16BitLittleEndian, 48000, 2));
    QueueEffect(pPlayer.get(), 100);
    pPlayer->SetMuted(false, true);
    ASSERT_EQ(pPlayer->GetAudioGain(false), 0.0f);
    bool bSilent = false;
    EXPECT_FALSE(pPlayer->BHasQueuedAudio(&bSilent));
    EXPECT_TRUE(bSilent);
    // A pull at gain 0 leaves silence with the effect that was already queued.
    std::vector<int16> vecBuffer(2 * k_nBufferFrames, 12000);
    pPlayer->PullAudio(vecBuffer.data(), (int)(vecBuffer.size() * 2));
    EXPECT_EQ(vecBuffer[200], 0) << "past the effect: silence";
    pPlayer->CloseAudio();
}

TEST_F(PullAudio, WithoutAPlaybackFormatNothingIsTouched)
{
    auto pPlayer = std::make_unique<CStreamPlayer>(&m_Client, 1, 0);
    pPlayer->SetVolume(false, 0.5f);
    std::vector<int16> vecBuffer(64, 1000);
    pPlayer->PullAudio(vecBuffer.data(), (int)(vecBuffer.size() * 2));
    EXPECT_EQ(vecBuffer, std::vector<int16>(64, 1000));
    pPlayer->PullAudio(nullptr, 128);
}
