// kelvolink's sound as a user hears it: the demo host's 440 Hz tone played through SDL's disk
// audio driver at the stored volume, muted to digital silence, and a 1 kHz microphone signal
// (made with sox) arriving at the host, decoded there into a WAV.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kelvomessages_farcast.pb.h"
#include "kelvomessages_streamplayer.pb.h"
#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tests/common/removedatexit.h"

namespace {

std::string Hex(const std::string &s)
{
    static const char rgch[] = "0123456789abcdef";
    std::string sOut;
    for (unsigned char c : s) {
        sOut += rgch[c >> 4];
        sOut += rgch[c & 15];
    }
    return sOut;
}

struct Run_t
{
    int m_nExit = -1;
    std::string m_sOutput;
    std::string m_sLog;
    std::vector<float> m_vecPlayed;  // interleaved stereo, 48 kHz, as the disk driver wrote it
};

// kelvolink against the host until the stream ends, bounded at 3 minutes: at the host's
// --duration, or, with fnEnough, once fnEnough holds (polled for up to 3 minutes) and the test
// ends the stream at pHost.
Run_t RunKelvolink(const CXvfbDisplay &xvfb, uint16 nPort, const std::string &sDir, const std::string &sMicrophoneIn,
                   const CStreamingClientConfig &settings, const std::function<bool()> &fnEnough = nullptr,
                   const CDemoHostProcess *pHost = nullptr)
{
    Run_t run;
    std::string sPlayed = sDir + "/played.f32";
    {
        // Settings of no field are no --settingsdata at all: the option refuses a value of no digits.
        std::vector<std::string> vecArgs{"--windowed", "--transport", "k_EStreamTransportUDP", "--server",
                                         "127.0.0.1:" + std::to_string(nPort), k_szDemoSessionKeyHex};
        const std::string sSettings = settings.SerializeAsString();
        if (!sSettings.empty())
            vecArgs.insert(vecArgs.begin(), {"--settingsdata", Hex(sSettings)});
        CKelvolinkProcess kelvolink(xvfb, vecArgs, sDir,
                                    {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sPlayed,
                                     "SDL_DISKAUDIOFILEIN=" + sMicrophoneIn});
        if (fnEnough && pHost) {
            EXPECT_TRUE(WaitFor([&] { return !kelvolink.BRunning() || fnEnough(); }, 180));
            pHost->EndStream();
        }
        run.m_nExit = kelvolink.Wait(180);
        run.m_sOutput = kelvolink.Output();
    }
    run.m_sLog = ReadFile(sDir + "/Tarvo Corporation/KelvoLink/streaming_client.log");
    std::string sRaw = ReadFile(sPlayed);
    run.m_vecPlayed.resize(sRaw.size() / sizeof(float));
    memcpy(run.m_vecPlayed.data(), sRaw.data(), run.m_vecPlayed.size() * sizeof(float));
    return run;
}

void StorePlayerSettings(const std::string &sDir, float flVolume, bool bMute)
{
    std::string sPrefs = sDir + "/Tarvo Corporation/KelvoLink";
    RunCommandOutput("mkdir -p '" + sPrefs + "'");
    CStreamPlayerConfig config;
    config.mutable_audio_config()->set_volume(flVolume);
    config.mutable_audio_config()->set_mute(bMute);
    std::ofstream(sPrefs + "/streamplayer.bin", std::ios::binary) << config.SerializeAsString();
}

struct Tone_t
{
    double m_flRMS = 0;
    double m_flFrequency = 0;
    double m_flSoundingSeconds = 0;  // in 50 ms blocks with sound
    double m_flSilentShare = 0;      // of the blocks, those without sound
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One channel of interleaved samples, judged where it sounds, so that a rebuffer on a busy
// machine (silence, a fade, a splice) is not taken for a different tone: the median RMS of the
// 50 ms blocks with sound (22 whole periods of 440 Hz each), and the frequency from the median
// distance between rising zero crossings (each placed between its two samples).
Tone_t Measure(const std::vector<float> &v, int nChannels, int nChannel, size_t iFirst, size_t iEnd)
{
    Tone_t t;
    std::vector<double> vecBlockRMS;
    size_t nBlocks = 0;
    for (size_t iBlock = iFirst; iBlock + 2400 <= iEnd; iBlock += 2400) {
        double flBlock = 0;
        for (size_t i = iBlock; i < iBlock + 2400; ++i)
            flBlock += (double)v[i * nChannels + nChannel] * v[i * nChannels + nChannel];
        ++nBlocks;
        if (sqrt(flBlock / 2400) > 0.01)
            vecBlockRMS.push_back(sqrt(flBlock / 2400));
    }
    t.m_flRMS = Median(vecBlockRMS);
    t.m_flSoundingSeconds = (double)vecBlockRMS.size() * 0.05;
    t.m_flSilentShare = nBlocks ? 1.0 - (double)vecBlockRMS.size() / (double)nBlocks : 1.0;
    std::vector<double> vecPeriods;
    double flLast = -1;
    for (size_t i = iFirst + 1; i < iEnd; ++i) {
        double p = v[(i - 1) * nChannels + nChannel], x = v[i * nChannels + nChannel];
        if (p < 0 && x >= 0) {
            double flAt = (double)(i - 1) + p / (p - x);
            if (flLast >= 0)
                vecPeriods.push_back(flAt - flLast);
            flLast = flAt;
        }
    }
    double flPeriod = Median(vecPeriods);
    t.m_flFrequency = flPeriod > 0 ? 48000.0 / flPeriod : 0;
    return t;
}

// The 16-bit mono samples of a WAV the host writes (behind its 44-byte header), as floats.
std::vector<float> ReadMonoWav(const std::string &sWavBytes)
{
    size_t nFrames = sWavBytes.size() > 44 ? (sWavBytes.size() - 44) / 2 : 0;
    std::vector<float> vec(nFrames);
    for (size_t i = 0; i < nFrames; ++i) {
        int16 s;
        memcpy(&s, sWavBytes.data() + 44 + 2 * i, 2);
        vec[i] = (float)s / 32768.0f;
    }
    return vec;
}

// First frame with sound in any channel, or the frame count.
size_t FirstSound(const std::vector<float> &v, int nChannels)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f)
            return i / nChannels;
    return v.size() / nChannels;
}

std::string MakeDir(const char *pszName)
{
    std::string sDir = RemovedAtExit(std::string(testing::TempDir()) + "/" + pszName + "_" + std::to_string(getpid()));
    RunCommandOutput("rm -rf '" + sDir + "'; mkdir -p '" + sDir + "'");
    return sDir;
}

} // namespace

TEST(KelvolinkAudio, PlaysTheHostsToneAtTheStoredVolumeOrNotAtAllWhenMuted)
{
    struct Row_t
    {
        const char *m_pszName;
        float m_flVolume;
        bool m_bMute;
        double m_flRMS;  // expected in each channel; 0: every sample is 0.0
    } rows[] = {
        // The host's tone is a quarter-scale sine: RMS 0.25 / sqrt(2).
        {"volume 1", 1.0f, false, 0.25 / sqrt(2.0)},
        {"volume 0.5", 0.5f, false, 0.25 / sqrt(2.0) * pow(0.5, 1.75)},
        {"muted", 1.0f, true, 0.0},
    };
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszName);
        std::string sDir = MakeDir(("kelvolink_audio_" + std::to_string(&row - rows)).c_str());
        std::string sSilence = sDir + "/silence.s16";
        std::ofstream(sSilence, std::ios::binary).flush();
        StorePlayerSettings(sDir, row.m_flVolume, row.m_bMute);
        // The stream runs until kelvolink has played 5 s (the disk driver falls behind real time
        // on a busy machine or in a sanitizer build), then the test ends it.
        CDemoHostProcess host({"--audio-codecs", "opus"});
        ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
        const std::string sPlayed = sDir + "/played.f32";
        auto fnEnough = [&] {
            struct stat st;
            return stat(sPlayed.c_str(), &st) == 0 && (uint64)st.st_size >= (uint64)48000 * 5 * 2 * sizeof(float);
        };
        Run_t run = RunKelvolink(xvfb, host.GetPort(), sDir, sSilence, CStreamingClientConfig(), fnEnough, &host);
        EXPECT_EQ(run.m_nExit, 0) << run.m_sOutput;
        EXPECT_EQ(run.m_sOutput.find("runtime error:"), std::string::npos) << run.m_sOutput;
        EXPECT_NE(run.m_sLog.find("Opened audio device: format=2, channels=2, frequency=48000"), std::string::npos)
            << run.m_sLog;
        // The counters, the latency whole and by stage and the level are logged when playback
        // closes (their figures depend on the machine's load: printed, not judged).
        for (const char *pszLine : {"Audio jitter buffer:", "Audio latency: median=", "Audio latency by stage (ms): host_median=",
                                    "Audio device: buffer=960 frames, pace="}) {
            size_t nCounters = run.m_sLog.rfind(pszLine);
            EXPECT_NE(nCounters, std::string::npos) << pszLine;
            if (nCounters != std::string::npos)
                printf("%s\n", run.m_sLog.substr(nCounters, run.m_sLog.find('\n', nCounters) - nCounters).c_str());
        }
        size_t nFrames = run.m_vecPlayed.size() / 2;
        ASSERT_GT(nFrames, (size_t)48000 * 3) << "5 s were played";
        if (row.m_flRMS == 0.0) {
            EXPECT_EQ(FirstSound(run.m_vecPlayed, 2), nFrames) << "digital silence";
            continue;
        }
        // From 0.5 s after the sound starts to 0.5 s before the stream's end fades it out.
        size_t iFirst = FirstSound(run.m_vecPlayed, 2) + 24000, iEnd = nFrames - 24000;
        ASSERT_GT(iEnd, iFirst + 48000) << "at least a second of tone";
        for (int nChannel = 0; nChannel < 2; ++nChannel) {
            Tone_t t = Measure(run.m_vecPlayed, 2, nChannel, iFirst, iEnd);
            EXPECT_NEAR(t.m_flFrequency, 440.0, 1.0) << "channel " << nChannel;
            EXPECT_NEAR(20 * log10(t.m_flRMS / row.m_flRMS), 0.0, 1.0)
                << "channel " << nChannel << " RMS " << t.m_flRMS << " want " << row.m_flRMS;
            // Silence inside the tone means the buffer ran dry, which a machine too busy to keep
            // the stream's pace causes; it is reported, and a second of tone must remain.
            if (t.m_flSilentShare > 0)
                printf("channel %d: %.1f%% of the tone's blocks silent\n", nChannel, 100 * t.m_flSilentShare);
            EXPECT_GE(t.m_flSoundingSeconds, 1.0) << "channel " << nChannel;
        }
    }
}

TEST(KelvolinkAudio, MicrophoneReachesTheHostAtItsLevel)
{
    std::string sDir = MakeDir("kelvolink_microphone");
    // 30 s of 1 kHz at half scale, 16-bit mono 48 kHz, raw as the disk driver reads it: more than
    // the run needs however late the microphone opens.
    std::string sIn = sDir + "/mic.s16", sWav = sDir + "/host_mic.wav";
    int nStatus = 0;
    RunCommandOutput("sox -n -r 48000 -b 16 -e signed-integer -c 1 -t raw '" + sIn + "' synth 30 sine 1000 vol 0.5 2>&1",
                     &nStatus);
    ASSERT_EQ(nStatus, 0) << "sox could not make the capture file";
    StorePlayerSettings(sDir, 1.0f, false);
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    // The stream runs until the host holds 3 s of microphone sound (a busy machine or a sanitizer
    // build opens the microphone late), then the test ends it.
    CDemoHostProcess host({"--audio-codecs", "opus", "--microphone-wav", sWav});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CStreamingClientConfig settings;
    settings.set_enable_microphone_streaming(true);
    auto fnEnough = [&] {
        std::vector<float> vecSoFar = ReadMonoWav(ReadFile(sWav));
        return vecSoFar.size() >= FirstSound(vecSoFar, 1) + (size_t)48000 * 3;
    };
    Run_t run = RunKelvolink(xvfb, host.GetPort(), sDir, sIn, settings, fnEnough, &host);
    EXPECT_EQ(run.m_nExit, 0) << run.m_sOutput;
    EXPECT_NE(run.m_sLog.find("Opened microphone: bits=16, channels=1, frequency=48000"), std::string::npos) << run.m_sLog;

    // The host's WAV: 16-bit mono 48 kHz behind a 44-byte header.
    std::string sWavBytes = ReadFile(sWav);
    ASSERT_GT(sWavBytes.size(), 44u) << run.m_sLog;
    EXPECT_EQ(sWavBytes.substr(0, 4), "RIFF");
    std::string sInfo;
    for (const char *pszField : {"-r", "-c", "-b"})
        sInfo += RunCommandOutput(std::string("soxi ") + pszField + " '" + sWav + "' 2>&1 | tr -d '\\n'") + " ";
    EXPECT_EQ(sInfo, "48000 1 16 ");
    std::vector<float> vec = ReadMonoWav(sWavBytes);
    size_t nFrames = vec.size();
    size_t iFirst = FirstSound(vec, 1) + 12000;
    ASSERT_GT(nFrames, iFirst + 48000) << "at least a second of microphone audio at the host";
    Tone_t t = Measure(vec, 1, 0, iFirst, nFrames - 4800);
    EXPECT_NEAR(t.m_flFrequency, 1000.0, 1.0);
    EXPECT_NEAR(20 * log10(t.m_flRMS / (0.5 / sqrt(2.0))), 0.0, 1.0) << "RMS " << t.m_flRMS;
    // SNR per 50 ms block against the best-fitting 1 kHz sine; the median block must reach 20 dB.
    std::vector<double> vecSNR;
    for (size_t iBlock = iFirst; iBlock + 2400 <= nFrames - 4800; iBlock += 2400) {
        double s = 0, c = 0;
        for (size_t i = 0; i < 2400; ++i) {
            double w = 2 * M_PI * 1000.0 * (double)i / 48000.0;
            s += vec[iBlock + i] * sin(w);
            c += vec[iBlock + i] * cos(w);
        }
        s *= 2.0 / 2400, c *= 2.0 / 2400;
        double flSignal = 0, flNoise = 0;
        for (size_t i = 0; i < 2400; ++i) {
            double w = 2 * M_PI * 1000.0 * (double)i / 48000.0;
            double f = s * sin(w) + c * cos(w);
            flSignal += f * f;
            flNoise += (vec[iBlock + i] - f) * (vec[iBlock + i] - f);
        }
        vecSNR.push_back(10 * log10(flSignal / std::max(flNoise, 1e-12)));
    }
    ASSERT_FALSE(vecSNR.empty());
    std::sort(vecSNR.begin(), vecSNR.end());
    EXPECT_GE(vecSNR[vecSNR.size() / 2], 20.0) << "median SNR";
}
