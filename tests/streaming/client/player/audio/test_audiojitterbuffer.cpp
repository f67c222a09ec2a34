// The audio jitter buffer: start level and fade-in, overflow and splice, the window's skip and
// repeat decisions, rebuffering on silence, and sound that keeps its shape through it all.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "streaming/client/player/audio/audiojitterbuffer.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "tests/common/removedatexit.h"

namespace {

// A 440 Hz stereo sine from frame nFirst on.
std::vector<float> Sine(int nFirst, int nFrames, int nChannels = 2, float flAmplitude = 0.5f)
{
    std::vector<float> v((size_t)nFrames * nChannels);
    for (int i = 0; i < nFrames; ++i)
        for (int c = 0; c < nChannels; ++c)
            v[(size_t)i * nChannels + c] = flAmplitude * sinf(2.0f * (float)M_PI * 440.0f * (float)(nFirst + i) / 48000.0f);
    return v;
}

} // namespace

TEST(AudioJitterBuffer, LevelsAt48kHz)
{
    CAudioJitterBuffer b(48000, 2);
    EXPECT_EQ(b.m_nStartFrames, 3360);
    EXPECT_EQ(b.m_nHighFrames, 3840);
    EXPECT_EQ(b.m_nTargetFrames, 2880);
    EXPECT_EQ(b.m_nLowFrames, 1920);
    EXPECT_EQ(b.m_nUnderrunMarginFrames, 480);
    EXPECT_EQ(b.m_nWindowFrames, 24000);
    EXPECT_EQ(b.m_nFadeInFrames, 2400);
    EXPECT_EQ(b.m_nRepeatFadeFrames, 240);
    EXPECT_EQ(b.m_nSkipFadeFrames, 480);
    EXPECT_EQ(b.FadeWeight(0.0f), 0.0f);
    EXPECT_EQ(b.FadeWeight(1.0f), 1.0f);
    EXPECT_NEAR(b.FadeWeight(0.5f), 0.5f, 0.002f);
    EXPECT_EQ(b.FadeWeight(-3.0f), 0.0f);
    EXPECT_EQ(b.FadeWeight(7.0f), 1.0f);
}

TEST(AudioJitterBuffer, WaitsForSeventyMillisecondsThenFadesIn)
{
    CAudioJitterBuffer b(48000, 2);
    std::vector<float> ones(2 * 3400, 1.0f), out(2 * 480);
    b.Write(ones.data(), 3359);
    EXPECT_EQ(b.Read(out.data(), 480), 0);
    EXPECT_EQ(b.GetUnderrunFrames(), 480) << "waiting counts what was asked for";
    b.Write(ones.data(), 1);
    ASSERT_EQ(b.Read(out.data(), 480), 480);
    EXPECT_EQ(out[0], 0.0f) << "the first frame is under fade-table entry 0";
    for (int i = 1; i < 480; ++i)
        EXPECT_GE(out[2 * i], out[2 * (i - 1)]) << i;
    EXPECT_LT(out[2 * 479], 0.2f);
    EXPECT_GT(b.GetGain(), 0.0f);
}

TEST(AudioJitterBuffer, ZeroFrameReadReturnsZero)
{
    CAudioJitterBuffer b(48000, 2);
    std::vector<float> out(2);
    EXPECT_EQ(b.Read(out.data(), 0), 0);
}

TEST(AudioJitterBuffer, OverflowDropsThenSplicesTheNextFrameThatFits)
{
    CAudioJitterBuffer b(48000, 1);
    std::vector<float> full(16383, 0.25f), one(1, 0.75f), block(100, 1.0f), out(4000);
    b.Write(full.data(), 16383);
    EXPECT_EQ(b.GetFill(), 16383);
    b.Write(one.data(), 1);
    EXPECT_TRUE(b.BOverflowed());
    EXPECT_EQ(b.GetFill(), 16383) << "nothing stored";
    b.Write(one.data(), 1);
    EXPECT_EQ(b.GetFill(), 16383) << "dropped whole while there is no room";
    // Make room, then the next write splices its head over the newest buffered audio.
    ASSERT_EQ(b.Read(out.data(), 4000), 4000);
    b.Write(block.data(), 100);
    EXPECT_FALSE(b.BOverflowed());
    EXPECT_EQ(b.GetFill(), 16383 - 4000) << "the splice overwrote the newest 100 frames";
    EXPECT_EQ(b.GetOverflowFrames(), 2);
}

TEST(AudioJitterBuffer, WriteTellsWhereItsFramesWentAndTheStartWaitIsCountedApart)
{
    CAudioJitterBuffer b(48000, 1);
    std::vector<float> full(16383, 0.25f), block(100, 1.0f), out(4000);
    EXPECT_EQ(b.Write(block.data(), 100), 0);
    EXPECT_EQ(b.Write(block.data(), 0), -1) << "nothing to store";
    EXPECT_EQ(b.Write(block.data(), 100), 100);
    EXPECT_EQ(b.Read(out.data(), 480), 0) << "below the start level";
    EXPECT_EQ(b.Write(full.data(), 16183), 200);
    EXPECT_EQ(b.Write(block.data(), 1), -1) << "no room: dropped";
    EXPECT_EQ(b.GetReadIndex(), 0);
    ASSERT_EQ(b.Read(out.data(), 4000), 4000);
    EXPECT_EQ(b.GetReadIndex(), 4000);
    // The splice after the overflow rewinds over the newest 100 frames: they start there.
    EXPECT_EQ(b.Write(block.data(), 100), 16383 - 100);
    // Only the read before the first delivery counts as the start's wait.
    EXPECT_EQ(b.GetUnderrunFrames(), 480);
    EXPECT_EQ(b.GetStartWaitFrames(), 480);
    ASSERT_EQ(b.Read(out.data(), 4000), 4000);
    ASSERT_EQ(b.Read(out.data(), 4000), 4000);
    ASSERT_GT(b.Read(out.data(), 4000), 0);
    b.Read(out.data(), 4000);
    EXPECT_GT(b.GetUnderrunFrames(), 480) << "running dry later is a gap";
    EXPECT_EQ(b.GetStartWaitFrames(), 480);
}

TEST(AudioJitterBuffer, WindowDecidesSkipAndRepeat)
{
    struct Row_t
    {
        int m_nFill;
        int m_nAdjust;
    } rows[] = {{4800, 1920}, {1440, -1440}, {3000, 0}};
    for (const Row_t &row : rows) {
        CAudioJitterBuffer b(48000, 1);
        std::vector<float> out(480);
        int nWritten = 0;
        auto Top = [&](int nFrames) {
            std::vector<float> more = Sine(nWritten, nFrames, 1);
            b.Write(more.data(), nFrames);
            nWritten += nFrames;
        };
        Top(3360);
        // Each read takes 480 frames; the writer tops up so that the fill after a read comes to
        // the row's level and stays there (the window's lowest fill).
        int nRequested = 0;
        int32 nAdjust = 0;
        while (nRequested < 24000) {
            int nBefore = b.GetFill();
            if (nBefore - 480 < row.m_nFill)
                Top(row.m_nFill + 480 - nBefore);
            ASSERT_EQ(b.Read(out.data(), 480), 480);
            nRequested += 480;
            nAdjust = b.GetPendingAdjust();
        }
        EXPECT_EQ(nAdjust, row.m_nAdjust) << row.m_nFill;
    }
}

TEST(AudioJitterBuffer, TrailingSilenceRebuffersWithoutARepeat)
{
    CAudioJitterBuffer b(48000, 1);
    std::vector<float> tone = Sine(0, 3000, 1), silence(500, 0.0f), out(3000);
    b.Write(tone.data(), 3000);
    b.Write(silence.data(), 500);
    ASSERT_GT(b.Read(out.data(), 3000), 0);
    // 500 frames left, a read of 100 would leave 400 <= 480: underrun imminent, last frame silent.
    b.Read(out.data(), 100);
    EXPECT_TRUE(b.BBuffering());
    EXPECT_EQ(b.GetRepeats(), 0);
    EXPECT_LT(b.GetGainStep(), 0.0f) << "fades out over what is buffered";
    EXPECT_EQ(b.GetFadeOutCount(), 1);
    EXPECT_EQ(b.GetRepeatCount(), 0);
}

TEST(AudioJitterBuffer, UnderrunWithSoundRepeatsOnce)
{
    CAudioJitterBuffer b(48000, 1);
    std::vector<float> tone = Sine(0, 4000, 1), out(4000);
    b.Write(tone.data(), 3400);
    ASSERT_EQ(b.Read(out.data(), 2800), 2800);
    // 600 left; reading 200 would leave 400: a repeat is planned and made at a zero crossing.
    int n = b.Read(out.data(), 200);
    EXPECT_EQ(n, 200);
    EXPECT_EQ(b.GetRepeats(), 1);
    EXPECT_EQ(b.GetRepeatCount(), 1);
    EXPECT_FALSE(b.BBuffering());
}

TEST(AudioJitterBuffer, SteadyStreamPassesUnchangedAfterTheFadeIn)
{
    // Writer and reader in step: after the fade-in, every delivered sample equals the written one.
    CAudioJitterBuffer b(48000, 2);
    std::vector<float> out(2 * 480);
    int nWritten = 0, nRead = 0;
    std::vector<float> pre = Sine(0, 3360);
    b.Write(pre.data(), 3360);
    nWritten = 3360;
    for (int k = 0; k < 100; ++k) {
        int n = b.Read(out.data(), 480);
        ASSERT_EQ(n, 480);
        if (nRead >= 2400) {
            std::vector<float> expect = Sine(nRead, 480);
            for (int i = 0; i < 2 * 480; ++i)
                ASSERT_FLOAT_EQ(out[i], expect[i]) << "frame " << nRead + i / 2;
        }
        nRead += n;
        std::vector<float> more = Sine(nWritten, 480);
        b.Write(more.data(), 480);
        nWritten += 480;
    }
}

TEST(AudioJitterBuffer, OneWriterOneReaderOnTwoThreads)
{
    CAudioJitterBuffer b(48000, 2);
    std::atomic<bool> bDone{false};
    std::thread writer([&] {
        for (int k = 0; k < 2000; ++k) {
            std::vector<float> v = Sine(k * 480, 480);
            b.Write(v.data(), 480);
            std::this_thread::yield();
        }
        bDone = true;
    });
    std::vector<float> out(2 * 512);
    long nTotal = 0;
    while (!bDone.load() || b.GetFill() > 0) {
        int n = b.Read(out.data(), 512);
        for (int i = 0; i < 2 * n; ++i)
            ASSERT_LE(fabsf(out[i]), 0.5001f);
        nTotal += n;
        if (n == 0 && bDone.load())
            break;
        std::this_thread::yield();
    }
    writer.join();
    EXPECT_GT(nTotal, 0);
}

// The decoder thread bursting far ahead of playback: the ring overflows again and again, so
// writes splice into buffered audio while the playback side reads small chunks and runs its skip
// and repeat crossfades. Every sample read is one that was written (never a torn or foreign
// value), and ThreadSanitizer sees the two threads' accesses to the frames ordered.
TEST(AudioJitterBuffer, OverflowSplicesBesideCrossfadingReadsOnTwoThreads)
{
    CAudioJitterBuffer b(48000, 2);
    std::atomic<bool> bDone{false};
    std::thread writer([&] {
        for (int k = 0; k < 3000; ++k) {
            std::vector<float> v = Sine(k * 960, 960 + (k % 7) * 120);
            b.Write(v.data(), int(v.size() / 2));
            if (k % 16 == 0)
                std::this_thread::yield();
        }
        bDone = true;
    });
    std::vector<float> out(2 * 97);
    long nTotal = 0;
    for (int nIdle = 0; nIdle < 1000;) {
        const int n = b.Read(out.data(), 97);
        for (int i = 0; i < 2 * n; ++i)
            ASSERT_LE(fabsf(out[i]), 0.5001f);
        nTotal += n;
        if (n == 0 && bDone.load())
            ++nIdle;
        if (nTotal % 5 == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_GT(nTotal, 0);
    EXPECT_GT(b.GetOverflowFrames(), 0);
}

TEST(PlayerAudioGain, VolumeMuteAndAutoMute)
{
    setenv("XDG_DATA_HOME", RemovedAtExit(std::string(testing::TempDir()) + "/gain_" + std::to_string(getpid())).c_str(), 1);
    CStreamClient client;
    CStreamPlayer player(&client, 1, 0);
    struct Row_t
    {
        float m_flVolume;
        float m_flGain;
    } rows[] = {{1.5f, powf(1.5f, 1.75f)}, {2.0f, powf(1.5f, 1.75f)}, {0.5f, powf(0.5f, 1.75f)}, {1.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const Row_t &row : rows) {
        player.SetVolume(false, row.m_flVolume);
        EXPECT_FLOAT_EQ(player.GetAudioGain(false), row.m_flGain) << row.m_flVolume;
    }
    EXPECT_NEAR(powf(1.5f, 1.75f), 2.03f, 0.01f);
    player.SetVolume(false, 1.0f);
    player.SetMuted(false, true);
    EXPECT_EQ(player.GetAudioGain(false), 0.0f);
    player.SetMuted(false, false);
    player.SetAutoMuted(true);
    player.UpdateAudioGain(false);
    EXPECT_EQ(player.GetAudioGain(false), 0.0f);
    player.SetMuted(true, false);
    EXPECT_TRUE(player.BIsMuted(false)) << "the microphone leaves auto-mute alone";
    player.SetVolume(false, 0.8f);
    EXPECT_TRUE(player.BIsMuted(false)) << "setting the volume leaves it muted";
    player.SetMuted(false, false);
    EXPECT_FALSE(player.BIsMuted(false)) << "unmuting playback clears auto-mute";
}

namespace {

// A steady positive level has no zero crossing, so every marker falls on the read position and
// each step below lands where it is computed.
constexpr float k_flLevel = 0.5f;

void WriteLevel(CAudioJitterBuffer &b, int nFrames)
{
    std::vector<float> v((size_t)nFrames, k_flLevel);
    b.Write(v.data(), nFrames);
}

// Reads n frames and checks what came out: finite, within the level, and without a jump larger
// than the steepest fade in use allows.
int ReadChecked(CAudioJitterBuffer &b, int nFrames, std::vector<float> *pOut = nullptr)
{
    std::vector<float> out((size_t)std::max(nFrames, 1), -7.0f);
    int n = b.Read(out.data(), nFrames);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(std::isfinite(out[i])) << i;
        EXPECT_GE(out[i], 0.0f) << i;
        EXPECT_LE(out[i], k_flLevel) << i;
        if (i > 0) {
            EXPECT_LE(fabsf(out[i] - out[i - 1]), 0.01f) << "a click at frame " << i;
        }
    }
    if (pOut)
        pOut->assign(out.begin(), out.begin() + n);
    return n;
}

// Brings a mono buffer to the point where the repeat it is allowed has been spent and nFill
// frames are left, with the writer idle since: the next imminent underrun must rebuffer.
void SpendTheRepeat(CAudioJitterBuffer &b, int nFill)
{
    WriteLevel(b, 3360);
    ASSERT_EQ(ReadChecked(b, 2400), 2400) << "fade-in";
    ASSERT_EQ(b.GetGainStep(), 0.0f);
    ASSERT_EQ(ReadChecked(b, 400), 400);
    // 560 buffered; reading 100 would leave 460 <= 480: one repeat jumps 2420 frames back.
    ASSERT_EQ(ReadChecked(b, 100), 100);
    ASSERT_EQ(b.GetRepeats(), 1);
    ASSERT_EQ(b.GetFill(), 2880);
    // The repeat's crossfade is still running, so this read makes no decision of its own.
    ASSERT_EQ(ReadChecked(b, 2880 - nFill), 2880 - nFill);
    ASSERT_EQ(b.GetFill(), nFill);
    ASSERT_FALSE(b.BBuffering());
}

} // namespace

TEST(AudioJitterBuffer, EdgeRows)
{
    struct Row_t
    {
        const char *m_pszName;
        void (*m_pfnRun)(CAudioJitterBuffer &b);
    } rows[] = {
        {"a fresh buffer waits for 3360 frames, then ramps from entry 0 by 1/2399 per frame to 1.0",
         [](CAudioJitterBuffer &b) {
             WriteLevel(b, 3359);
             EXPECT_EQ(ReadChecked(b, 480), 0);
             WriteLevel(b, 2000);
             std::vector<float> out;
             ASSERT_EQ(ReadChecked(b, 3000, &out), 3000);
             for (int i = 0; i < 2400; ++i)
                 ASSERT_NEAR(out[i], k_flLevel * b.FadeWeight((float)i / 2399.0f), 1e-4f) << i;
             EXPECT_EQ(out[0], 0.0f);
             for (int i = 2400; i < 3000; ++i)
                 ASSERT_EQ(out[i], k_flLevel) << i;
             EXPECT_EQ(b.GetGain(), 1.0f);
             EXPECT_EQ(b.GetGainStep(), 0.0f);
         }},
        {"a fade-out decided with one frame buffered ends after that frame",
         [](CAudioJitterBuffer &b) {
             SpendTheRepeat(b, 1);
             std::vector<float> out;
             ASSERT_EQ(ReadChecked(b, 50, &out), 1);
             EXPECT_EQ(out[0], k_flLevel) << "the one frame plays under the gain it had";
             EXPECT_TRUE(b.BBuffering());
             EXPECT_EQ(b.GetGain(), 0.0f);
             EXPECT_EQ(b.GetGainStep(), 0.0f);
             EXPECT_EQ(b.GetFadeOutCount(), 1);
             // Buffering again from silence: the restart fades in.
             WriteLevel(b, 3360);
             ASSERT_EQ(ReadChecked(b, 10, &out), 10);
             EXPECT_EQ(out[0], 0.0f);
         }},
        {"a fade-out decided with nothing buffered holds the gain, then restarts without a fade-in",
         [](CAudioJitterBuffer &b) {
             SpendTheRepeat(b, 0);
             EXPECT_EQ(ReadChecked(b, 100), 0);
             EXPECT_TRUE(b.BBuffering());
             EXPECT_EQ(b.GetGainStep(), 1.0f);
             WriteLevel(b, 200);
             std::vector<float> out;
             ASSERT_EQ(ReadChecked(b, 100, &out), 100) << "what has arrived plays at once";
             for (float f : out)
                 ASSERT_EQ(f, k_flLevel);
             EXPECT_EQ(b.GetGain(), 1.0f);
             EXPECT_EQ(b.GetGainStep(), 0.0f);
             EXPECT_EQ(ReadChecked(b, 100), 0) << "then it waits for the start level";
             WriteLevel(b, 3300);
             ASSERT_EQ(ReadChecked(b, 100, &out), 100);
             EXPECT_EQ(out[0], k_flLevel) << "no fade-in at full gain";
         }},
        {"a draining read returns exactly what is buffered",
         [](CAudioJitterBuffer &b) {
             SpendTheRepeat(b, 300);
             ASSERT_EQ(ReadChecked(b, 10), 10);
             ASSERT_TRUE(b.BBuffering());
             ASSERT_LT(b.GetGainStep(), 0.0f);
             std::vector<float> out;
             EXPECT_EQ(ReadChecked(b, 500, &out), 290);
             for (size_t i = 1; i < out.size(); ++i)
                 ASSERT_LE(out[i], out[i - 1]) << i;
             EXPECT_LT(out.back(), 0.001f) << "faded out by the end of the buffer";
             EXPECT_EQ(b.GetFill(), 0);
         }},
        {"a 0-frame read returns 0, takes part in the start test and lowers the window minimum",
         [](CAudioJitterBuffer &b) {
             WriteLevel(b, 3360);
             EXPECT_EQ(b.GetWindowMinFill(), 16384);
             EXPECT_EQ(ReadChecked(b, 0), 0);
             EXPECT_FALSE(b.BBuffering());
             EXPECT_EQ(b.GetWindowMinFill(), 3360);
             std::vector<float> out;
             ASSERT_EQ(ReadChecked(b, 1, &out), 1);
             EXPECT_EQ(out[0], 0.0f) << "the fade-in the 0-frame read started";
         }},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszName);
        CAudioJitterBuffer b(48000, 1);
        row.m_pfnRun(b);
    }
}
