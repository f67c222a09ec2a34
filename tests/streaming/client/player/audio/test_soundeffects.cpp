// Sound effects: the built-in click converted to mono float at 48 kHz, played on a device of
// its own at 0.78 of the playback gain (SDL's disk audio driver writes what the device plays),
// muted playback opening nothing, a second click restarting the first, and an unreadable WAV.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"

namespace {

std::vector<float> ReadFloats(const std::string &sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<float> v(s.size() / 4);
    if (!v.empty())
        memcpy(v.data(), s.data(), v.size() * 4);
    return v;
}

long FileSize(const std::string &sPath)
{
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

// Where the needle starts in the haystack, every match.
std::vector<size_t> Find(const std::vector<float> &vecHay, const float *pNeedle, size_t n)
{
    std::vector<size_t> vec;
    for (size_t i = 0; i + n <= vecHay.size(); ++i)
        if (memcmp(&vecHay[i], pNeedle, n * 4) == 0)
            vec.push_back(i);
    return vec;
}

class SoundEffects : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sBase = std::string(testing::TempDir()) + "/effects_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("XDG_DATA_HOME", (m_sBase + "_prefs").c_str(), 1);
        m_sOut = m_sBase + ".f32";
        m_sIn = m_sBase + ".in";
        std::ofstream(m_sIn, std::ios::binary).flush();
        unlink(m_sOut.c_str());
        // The disk driver reads both names when a device opens.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_sOut.c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", m_sIn.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        m_pPlayer.reset(new CStreamPlayer(&m_Client, 1, 0));
        int cub = 0;
        const unsigned char *p = GetClickSoundWav(&cub);
        ASSERT_TRUE(CStreamPlayer::LoadSoundEffect(p, cub, &m_Click));
    }
    void TearDown() override
    {
        if (m_pPlayer)
            m_pPlayer->CloseAudio();
        m_pPlayer.reset();
        m_Click.Reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unlink(m_sOut.c_str());
        unlink(m_sIn.c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_sBase + "_prefs", ec); // the player's preferences folder
    }
    // Waits (bounded) until the device has written at least n samples, then closes it.
    std::vector<float> PlayedAfter(size_t nSamples)
    {
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (FileSize(m_sOut) < (long)(nSamples * 4) && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_pPlayer->CloseAudio();
        return ReadFloats(m_sOut);
    }
    // The click as it should sound: each sample x gain x playback gain, first sound on.
    std::vector<float> Expected(float flPlayback) const
    {
        std::vector<float> v;
        const float *p = m_Click->GetSamples();
        for (int i = 0; i < m_Click->GetSampleCount(); ++i)
            v.push_back(p[i] * 0.78f * flPlayback);
        size_t iFirst = 0;
        while (iFirst < v.size() && v[iFirst] == 0.0f)
            ++iFirst;
        return std::vector<float>(v.begin() + (long)iFirst, v.end());
    }
    std::string m_sBase, m_sOut, m_sIn;
    CStreamClient m_Client;
    std::unique_ptr<CStreamPlayer> m_pPlayer;
    CAudioChunkRef m_Click;
};

TEST_F(SoundEffects, TheBuiltInClickBecomesMonoFloatAt48kHz)
{
    int cub = 0;
    GetClickSoundWav(&cub);
    EXPECT_EQ(cub, 147172);
    // 36782 frames at 44.1 kHz are about 40035 at 48 kHz; SDL2's audio stream keeps back the
    // tail of its resampling filter (about 560 samples, all of them the WAV's trailing silence).
    EXPECT_NEAR(m_Click->GetSampleCount(), 36782.0 * 48000 / 44100, 640);
    EXPECT_EQ(m_Click->GetRefCount(), 1);
    float flPeak = 0;
    for (int i = 0; i < m_Click->GetSampleCount(); ++i) {
        ASSERT_TRUE(std::isfinite(m_Click->GetSamples()[i]));
        flPeak = std::max(flPeak, std::fabs(m_Click->GetSamples()[i]));
    }
    // Both channels of the WAV carry the same click at half scale.
    EXPECT_NEAR(flPeak, 0.5f, 0.02f);
}

TEST_F(SoundEffects, ClickPlaysAtItsLevelTimesThePlaybackGain)
{
    for (float flVolume : {1.0f, 1.5f}) {
        SCOPED_TRACE("volume " + std::to_string(flVolume));
        unlink(m_sOut.c_str());
        m_pPlayer->SetVolume(false, flVolume);
        float flPlayback = m_pPlayer->GetAudioGain(false);
        m_pPlayer->ClickSoundSlot() = m_Click;
        m_pPlayer->PlayClickSound();
        ASSERT_NE(m_pPlayer->GetSoundEffectsDevice(), 0u);
        std::vector<float> vecExpected = Expected(flPlayback);
        std::vector<float> vecPlayed = PlayedAfter(vecExpected.size() + 48000);
        // The device plays exactly the scaled samples, once, after whatever silence it began with.
        std::vector<size_t> vecAt = Find(vecPlayed, vecExpected.data(), vecExpected.size());
        ASSERT_EQ(vecAt.size(), 1u) << vecPlayed.size() << " samples played";
        float flPeak = 0;
        for (float fl : vecPlayed)
            flPeak = std::max(flPeak, std::fabs(fl));
        EXPECT_NEAR(flPeak, 0.5f * 0.78f * (flVolume == 1.0f ? 1.0f : 2.03f), 0.02f);
    }
}

TEST_F(SoundEffects, MutedPlaybackOpensNoDevice)
{
    m_pPlayer->ClickSoundSlot() = m_Click;
    m_pPlayer->SetMuted(false, true);
    m_pPlayer->PlayClickSound();
    EXPECT_EQ(m_pPlayer->GetSoundEffectsDevice(), 0u);
    EXPECT_EQ(FileSize(m_sOut), -1) << "nothing was opened, so nothing was written";
}

TEST_F(SoundEffects, ASecondClickRestartsTheFirst)
{
    m_pPlayer->ClickSoundSlot() = m_Click;
    std::vector<float> vecExpected = Expected(1.0f);
    m_pPlayer->PlayClickSound();
    // Once a tenth of a second of it has played, click again.
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    size_t iOnset = std::string::npos;
    while (iOnset == std::string::npos && std::chrono::steady_clock::now() < tEnd) {
        std::vector<float> v = ReadFloats(m_sOut);
        std::vector<size_t> vecAt = Find(v, vecExpected.data(), 64);
        if (!vecAt.empty() && v.size() > vecAt[0] + 4800)
            iOnset = vecAt[0];
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(iOnset, std::string::npos);
    // What the device had played when the second click came (a loaded machine may have let the
    // first one finish by then; the device writes one 1024-sample buffer ahead of the file).
    long nPlayedBefore = FileSize(m_sOut) / 4;
    m_pPlayer->PlayClickSound();
    std::vector<float> vecPlayed = PlayedAfter(iOnset + 2 * vecExpected.size() + 48000);
    // Two starts; the first is cut off before its end, the second plays whole.
    std::vector<size_t> vecStarts = Find(vecPlayed, vecExpected.data(), 64);
    ASSERT_EQ(vecStarts.size(), 2u);
    std::vector<size_t> vecWhole = Find(vecPlayed, vecExpected.data(), vecExpected.size());
    if (nPlayedBefore + 2048 < (long)(iOnset + vecExpected.size())) {
        EXPECT_LT(vecStarts[1], vecStarts[0] + vecExpected.size()) << "the first click is cut off";
        EXPECT_EQ(vecWhole, std::vector<size_t>{vecStarts[1]});
    } else {
        // The first had (nearly) played out before the second came: it may be whole too.
        ASSERT_FALSE(vecWhole.empty());
        EXPECT_EQ(vecWhole.back(), vecStarts[1]) << "the second click plays whole";
        EXPECT_LE(vecWhole.size(), 2u);
    }
}

TEST_F(SoundEffects, UnreadableWavLeavesTheClickSilent)
{
    CAudioChunkRef slot;
    const std::string sBad = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    EXPECT_FALSE(CStreamPlayer::LoadSoundEffect(sBad.data(), (int)sBad.size(), &slot));
    EXPECT_FALSE(slot);
    EXPECT_FALSE(CStreamPlayer::LoadSoundEffect(nullptr, 0, &slot));
    m_pPlayer->ClickSoundSlot() = slot;
    m_pPlayer->PlayClickSound();
    EXPECT_EQ(m_pPlayer->GetSoundEffectsDevice(), 0u);
}

} // namespace
