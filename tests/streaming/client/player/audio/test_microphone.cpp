// Microphone capture through the real session client to an in-process host (raw codec, so
// the host sees the samples as captured): the gain and its clipping, muted capture that stays
// open and sends nothing, hot-plug closing and reopening the stream, toggling without a device,
// and samples from SDL's disk audio driver reaching the host unchanged at unity gain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "streaming/client/player/streamplayer.h"
#include "tests/streaming/client/session/sessionfixture.h"

namespace {

std::string Bytes(const std::vector<int16> &v) { return std::string((const char *)v.data(), v.size() * 2); }

class MicrophoneCapture : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_sBase = std::string(testing::TempDir()) + "/mic_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("XDG_DATA_HOME", (m_sBase + "_prefs").c_str(), 1);
        m_sIn = m_sBase + ".in";
        m_sOut = m_sBase + ".out";
        std::ofstream(m_sIn, std::ios::binary).flush();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_sOut.c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", m_sIn.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        SetRecordingDeviceCountForTesting(1);
        m_pStreamPlayer.reset(new CStreamPlayer(&m_Client, 1, 0));
    }
    void TearDown() override
    {
        if (m_pStreamPlayer)
            m_pStreamPlayer->Shutdown();
        m_pStreamPlayer.reset();
        m_Client.SetPlayer(m_pPlayer);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SetRecordingDeviceCountForTesting(-1);
        unlink(m_sIn.c_str());
        unlink(m_sOut.c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_sBase + "_prefs", ec); // the player's preferences folder
        SessionTest::TearDown();
    }
    // Streaming with the raw codec; the player learns of a recording device as SDL reports it.
    void StartRaw()
    {
        Connect();
        Authenticate();
        Negotiate({1});
        CNegotiationSetConfigMsg setconfig;
        *setconfig.mutable_config() = m_ClientSetConfig.config();
        m_Host.Send(k_EStreamControlNegotiationSetConfig, setconfig);
        ASSERT_TRUE(PumpLocked([&] { return m_Client.GetSessionState() == k_ESessionStateStreaming; }));
        DeviceEvent(true, 1);
    }
    void DeviceEvent(bool bAdded, int nCount, bool bCapture = true)
    {
        SetRecordingDeviceCountForTesting(nCount);
        SDL_Event e{};
        e.type = bAdded ? SDL_AUDIODEVICEADDED : SDL_AUDIODEVICEREMOVED;
        e.adevice.iscapture = bCapture ? 1 : 0;
        m_pStreamPlayer->HandleEvent(&e);
    }
    // The client's frames with the recording callback held off, so only one thread sends at a
    // time while the test looks at the link.
    template <typename Pred> bool PumpLocked(Pred pred, int nPasses = 20000)
    {
        SDL_AudioDeviceID nDevice = m_pStreamPlayer->GetMicrophoneDevice();
        if (nDevice)
            SDL_LockAudioDevice(nDevice);
        bool b = Pump(pred, nPasses);
        if (nDevice)
            SDL_UnlockAudioDevice(nDevice);
        return b;
    }
    // Samples handed to the player as the recording callback would, with the callback held off.
    void Capture(std::vector<int16> v)
    {
        SDL_AudioDeviceID nDevice = m_pStreamPlayer->GetMicrophoneDevice();
        ASSERT_NE(nDevice, 0u);
        SDL_LockAudioDevice(nDevice);
        m_pStreamPlayer->ProcessMicrophoneSamples(v.data(), (int)(v.size() * 2));
        SDL_UnlockAudioDevice(nDevice);
    }
    size_t Count(int nType) { return m_Host.Messages(k_EStreamChannelControl, nType).size(); }
    std::vector<std::string> Data() { return m_Host.Messages(m_Client.GetMicrophoneChannel(), k_EStreamDataPacket); }
    bool BHostGot(const std::string &s)
    {
        for (const std::string &sData : Data())
            if (sData == s)
                return true;
        return false;
    }
    // Lets what was sent reach the host.
    void Settle() { PumpLocked([] { return false; }, 200); }

    std::string m_sBase, m_sIn, m_sOut;
    std::unique_ptr<CStreamPlayer> m_pStreamPlayer;
};

TEST_F(MicrophoneCapture, GainScalesAndClipsMutedSendsNothing)
{
    StartRaw();
    ASSERT_TRUE(m_pStreamPlayer->ToggleMicrophone());
    ASSERT_TRUE(m_pStreamPlayer->BMicrophoneOpen());
    ASSERT_TRUE(PumpLocked([&] { return Count(k_EStreamControlStartMicrophoneData) == 1; }));
    const std::vector<int16> vecIn = {20000, -20000, 1000, -1000, 0, 16000};
    struct Row_t
    {
        float m_flVolume;
        bool m_bMuted;
        std::vector<int16> m_vecOut;  // empty: nothing reaches the host
    };
    const float g = powf(1.5f, 1.75f);
    auto Scaled = [&](int16 n) { return (int16)((float)n * (1.0f / 32768.0f) * g * 32767.0f); };
    const Row_t rows[] = {
        {1.5f, false, {32767, -32768, Scaled(1000), Scaled(-1000), 0, Scaled(16000)}},
        {1.0f, false, vecIn},
        {1.5f, true, {}},
        {0.001f, false, {}},
    };
    int nRow = 0;
    for (const Row_t &row : rows) {
        SCOPED_TRACE("row " + std::to_string(nRow));
        m_pStreamPlayer->SetVolume(true, row.m_flVolume);
        m_pStreamPlayer->SetMuted(true, row.m_bMuted);
        // A marker sample makes each row's message its own.
        std::vector<int16> v = vecIn;
        v.push_back((int16)(100 + nRow));
        std::vector<int16> vecScaled;
        for (int16 n : v)
            vecScaled.push_back(Scaled(n));
        std::vector<int16> vecUnscaled = v;
        Capture(v);
        Settle();
        if (row.m_vecOut.empty()) {
            // The recording thread's own (silent) packets flow on; ours must not be among them.
            EXPECT_FALSE(BHostGot(Bytes(vecUnscaled)) || BHostGot(Bytes(vecScaled))) << "nothing encoded";
            EXPECT_TRUE(m_pStreamPlayer->BMicrophoneOpen()) << "the stream stays open";
        } else {
            std::vector<int16> vecOut = row.m_vecOut;
            int16 nMarker = (int16)(100 + nRow);
            vecOut.push_back(row.m_flVolume == 1.0f ? nMarker : Scaled(nMarker));
            EXPECT_TRUE(BHostGot(Bytes(vecOut)));
        }
        ++nRow;
    }
}

TEST_F(MicrophoneCapture, UnpluggingTheLastDeviceClosesAndPluggingInReopens)
{
    StartRaw();
    ASSERT_TRUE(m_pStreamPlayer->ToggleMicrophone());
    EXPECT_TRUE(m_Client.GetClientConfig().enable_microphone_streaming());
    EXPECT_TRUE(m_pStreamPlayer->BIsMicrophoneStreaming());
    ASSERT_TRUE(PumpLocked([&] { return Count(k_EStreamControlStartMicrophoneData) == 1; }));
    // A playback device going away changes nothing.
    DeviceEvent(false, 1, false);
    EXPECT_TRUE(m_pStreamPlayer->BMicrophoneOpen());
    // Another microphone remains: still open.
    DeviceEvent(false, 1);
    EXPECT_TRUE(m_pStreamPlayer->BMicrophoneOpen());
    DeviceEvent(false, 0);
    EXPECT_FALSE(m_pStreamPlayer->BMicrophoneOpen());
    EXPECT_FALSE(m_pStreamPlayer->BHasMicrophone());
    EXPECT_FALSE(m_pStreamPlayer->BIsMicrophoneStreaming());
    ASSERT_TRUE(PumpLocked([&] { return Count(k_EStreamControlStopMicrophoneData) == 1; }));
    EXPECT_TRUE(m_Log.BContains("Microphone removed, microphone available = false"));
    DeviceEvent(true, 1);
    EXPECT_TRUE(m_pStreamPlayer->BMicrophoneOpen());
    EXPECT_TRUE(m_pStreamPlayer->BIsMicrophoneStreaming());
    ASSERT_TRUE(PumpLocked([&] { return Count(k_EStreamControlStartMicrophoneData) == 2; }));
    EXPECT_TRUE(m_Log.BContains("Microphone added, microphone available = true"));
    EXPECT_TRUE(m_Log.BContains("Opened microphone: bits=16, channels=1, frequency=48000"));
}

TEST_F(MicrophoneCapture, TogglingWithoutADeviceStoresTheSettingAndFails)
{
    StartRaw();
    DeviceEvent(false, 0);
    ASSERT_FALSE(m_pStreamPlayer->BHasMicrophone());
    EXPECT_FALSE(m_pStreamPlayer->ToggleMicrophone());
    EXPECT_TRUE(m_Client.GetClientConfig().enable_microphone_streaming());
    EXPECT_FALSE(m_pStreamPlayer->BMicrophoneOpen());
    EXPECT_FALSE(m_pStreamPlayer->ToggleMicrophone());
    EXPECT_FALSE(m_Client.GetClientConfig().enable_microphone_streaming());
    Settle();
    EXPECT_EQ(Count(k_EStreamControlStartMicrophoneData), 0u);
}

TEST_F(MicrophoneCapture, RecordedSamplesReachTheHostUnchangedAtUnityGain)
{
    // 0.2 s of a 1 kHz tone at half scale as the recording device's input.
    std::vector<int16> vecTone(9600);
    for (size_t i = 0; i < vecTone.size(); ++i)
        vecTone[i] = (int16)lrint(16384.0 * sin(2 * M_PI * 1000.0 * (double)i / 48000.0));
    std::ofstream(m_sIn, std::ios::binary) << Bytes(vecTone);
    StartRaw();
    ASSERT_TRUE(m_pStreamPlayer->ToggleMicrophone());
    // The recording thread sends; the test thread runs the link until the tone has arrived.
    std::string sGot;
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sGot.size() < vecTone.size() * 2 && std::chrono::steady_clock::now() < tEnd) {
        PumpLocked([] { return false; }, 20);
        sGot.clear();
        for (const std::string &s : Data())
            sGot += s;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(sGot.size(), vecTone.size() * 2);
    EXPECT_EQ(sGot.substr(0, vecTone.size() * 2), Bytes(vecTone));
}

} // namespace
