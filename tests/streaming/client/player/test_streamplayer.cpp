// The player's settings file, the menu-bar hotkey (tap reaches the host, a 1 s hold opens the
// menu bar) and the keyboard path, with what would reach the host recorded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kbase/files.h"
#include "kbase/testclock.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/sdl_compat.h"

namespace {

struct Key_t
{
    bool m_bDown;
    int m_nScancode;
    uint16 m_unModifiers;
    int m_nKeycode;
    uint32 m_unTime;
    bool operator==(const Key_t &o) const
    {
        return m_bDown == o.m_bDown && m_nScancode == o.m_nScancode && m_unModifiers == o.m_unModifiers &&
               m_nKeycode == o.m_nKeycode;
    }
};

class CRecordingStreamPlayer : public CStreamPlayer
{
public:
    using CStreamPlayer::CStreamPlayer;
    using CStreamPlayer::GetHoldToastKind;
    using CStreamPlayer::GetHoldToastProgress;
    using CStreamPlayer::HandleEvent;
    void SendKeyToHost(bool bDown, uint32 unTime, int nScancode, uint16 unModifiers, int nKeycode) override
    {
        m_vecKeys.push_back({bDown, nScancode, unModifiers, nKeycode, unTime});
    }
    void DisconnectClient() override { ++m_nDisconnects; }
    void SendStopRequestToHost() override { ++m_nStopRequests; }
    void OpenMenubar() override { ++m_nMenubarOpened; }

    std::vector<Key_t> m_vecKeys;
    int m_nDisconnects = 0;
    int m_nStopRequests = 0;
    int m_nMenubarOpened = 0;
};

// 16.16 stream time: seconds to the test clock's nanoseconds.
constexpr uint64 k_nNsPerSecond = 1000000000ull;

class StreamPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sPrefs = std::string(testing::TempDir()) + "/player_prefs_" + std::to_string(getpid());
        setenv("XDG_DATA_HOME", m_sPrefs.c_str(), 1);
        KbaseSetTestClockNanoseconds(100 * k_nNsPerSecond);
        // The keymap comes with SDL's video layer; the dummy driver has the default one.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        KbaseClearTestClock();
    }
    std::string ConfigPath() const { return std::string(GetPrefPath()) + "streamplayer.bin"; }
    void WriteConfigFile(const CStreamPlayerConfig &config)
    {
        std::string sBytes = config.SerializeAsString();
        std::string sPath = ConfigPath();
        std::ofstream(sPath, std::ios::binary) << sBytes;
    }
    CStreamPlayerConfig ReadConfigFile()
    {
        std::ifstream f(ConfigPath(), std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        CStreamPlayerConfig config;
        EXPECT_TRUE(config.ParseFromString(s));
        return config;
    }
    static SDL_Event Key(bool bDown, SDL_Scancode eScancode, uint16 unMod = 0)
    {
        SDL_Event e{};
        e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = eScancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(eScancode);
        e.key.keysym.mod = unMod;
        return e;
    }
    std::string m_sPrefs;
};

} // namespace

TEST_F(StreamPlayer, HotkeyFallsBackToEscape)
{
    struct Row_t
    {
        int m_nStored;
        int m_nEffective;
    } rows[] = {{0, 41}, {57, 41}, {58, 58}, {225, 225}};
    for (const Row_t &row : rows) {
        CStreamPlayerConfig config;
        if (row.m_nStored)
            config.set_menubar_overlay_hotkey(row.m_nStored);
        WriteConfigFile(config);
        CStreamClient client;
        CRecordingStreamPlayer player(&client, 1, 0);
        EXPECT_EQ(player.GetMenubarHotkey(), row.m_nEffective) << row.m_nStored;
    }
}

TEST_F(StreamPlayer, StoredVolumeZeroBecomesOneAndIsRewritten)
{
    CStreamPlayerConfig config;
    config.mutable_audio_config()->set_volume(0.0f);
    config.mutable_microphone_config()->set_volume(0.01f);
    WriteConfigFile(config);
    {
        CStreamClient client;
        CRecordingStreamPlayer player(&client, 1, 0);
        EXPECT_FLOAT_EQ(player.GetPlayerConfig().audio_config().volume(), 1.0f);
        EXPECT_FLOAT_EQ(player.GetPlayerConfig().microphone_config().volume(), 0.01f);
    }
    CStreamPlayerConfig stored = ReadConfigFile();
    EXPECT_FLOAT_EQ(stored.audio_config().volume(), 1.0f);
    EXPECT_FLOAT_EQ(stored.microphone_config().volume(), 0.01f);
}

TEST_F(StreamPlayer, UnparsableSettingsKeepDefaults)
{
    std::string sPath = ConfigPath();
    std::ofstream(sPath, std::ios::binary) << std::string("\xff\xff\xff\xff", 4);
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    EXPECT_EQ(player.GetMenubarHotkey(), 41);
}

TEST_F(StreamPlayer, OpeningTheMenubarTwiceWritesOnce)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    player.SetMenubarOverlayOpened();
    struct stat st1;
    ASSERT_EQ(stat(ConfigPath().c_str(), &st1), 0);
    unlink(ConfigPath().c_str());
    player.SetMenubarOverlayOpened();
    struct stat st2;
    EXPECT_NE(stat(ConfigPath().c_str(), &st2), 0) << "second open wrote the file again";
}

TEST_F(StreamPlayer, HotkeyHoldShowsProgressThenOpensTheMenubarAndSwallowsTheRelease)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    SDL_Event down = Key(true, SDL_SCANCODE_ESCAPE), up = Key(false, SDL_SCANCODE_ESCAPE);
    player.HandleEvent(&down);
    KbaseAdvanceTestClockNanoseconds(150000000ull);
    player.UpdateMenubarHotkey();
    EXPECT_EQ(player.GetHoldToastKind(), 0) << "0.15 s shows no toast";
    KbaseAdvanceTestClockNanoseconds(350000000ull);
    player.UpdateMenubarHotkey();
    EXPECT_EQ(player.GetHoldToastKind(), k_nToastMenubarHold);
    EXPECT_NEAR(player.GetHoldToastProgress(), 0.5f, 0.01f);
    KbaseAdvanceTestClockNanoseconds(500000000ull);
    player.UpdateMenubarHotkey();
    EXPECT_EQ(player.m_nMenubarOpened, 1);
    EXPECT_TRUE(player.GetPlayerConfig().menubar_overlay_opened());
    player.HandleEvent(&up);
    KbaseAdvanceTestClockNanoseconds(2 * k_nNsPerSecond);
    player.UpdateMenubarHotkey();
    EXPECT_TRUE(player.m_vecKeys.empty()) << "nothing of the hold reaches the host";
}

TEST_F(StreamPlayer, HotkeyTapIsReplayedWithItsLength)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    SDL_Event down = Key(true, SDL_SCANCODE_ESCAPE), up = Key(false, SDL_SCANCODE_ESCAPE);
    player.HandleEvent(&down);
    KbaseAdvanceTestClockNanoseconds(200000000ull);
    player.HandleEvent(&up);
    ASSERT_EQ(player.m_vecKeys.size(), 1u);
    EXPECT_TRUE(player.m_vecKeys[0].m_bDown);
    EXPECT_EQ(player.m_vecKeys[0].m_nScancode, 41);
    KbaseAdvanceTestClockNanoseconds(150000000ull);
    player.UpdateMenubarHotkey();
    EXPECT_EQ(player.m_vecKeys.size(), 1u) << "released only a tap-length later";
    KbaseAdvanceTestClockNanoseconds(60000000ull);
    player.UpdateMenubarHotkey();
    ASSERT_EQ(player.m_vecKeys.size(), 2u);
    EXPECT_FALSE(player.m_vecKeys[1].m_bDown);
    EXPECT_EQ(player.m_vecKeys[1].m_nScancode, 41);

    // Pressing again before a pending release is sent sends that release first.
    player.HandleEvent(&down);
    KbaseAdvanceTestClockNanoseconds(100000000ull);
    player.HandleEvent(&up);
    player.HandleEvent(&down);
    ASSERT_EQ(player.m_vecKeys.size(), 4u);
    EXPECT_TRUE(player.m_vecKeys[2].m_bDown);
    EXPECT_FALSE(player.m_vecKeys[3].m_bDown);
}

TEST_F(StreamPlayer, ReleaseCarriesTheKeycodeOfItsPress)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    SDL_Event shiftDown = Key(true, SDL_SCANCODE_LSHIFT), aDown = Key(true, SDL_SCANCODE_A, KMOD_LSHIFT);
    SDL_Event shiftUp = Key(false, SDL_SCANCODE_LSHIFT), aUp = Key(false, SDL_SCANCODE_A);
    SDL_Event unseenUp = Key(false, SDL_SCANCODE_B);
    for (SDL_Event *p : {&shiftDown, &aDown, &shiftUp, &aUp, &unseenUp})
        player.HandleEvent(p);
    ASSERT_EQ(player.m_vecKeys.size(), 5u);
    EXPECT_EQ(player.m_vecKeys[1], (Key_t{true, 4, KMOD_LSHIFT, 'a', 0}));
    EXPECT_EQ(player.m_vecKeys[3], (Key_t{false, 4, 0, 'a', 0}));
    EXPECT_EQ(player.m_vecKeys[4], (Key_t{false, 5, 0, 0, 0})) << "a release never pressed carries keycode 0";
}

TEST_F(StreamPlayer, BackKeyReachesTheHostAsEscape)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    player.SetMenubarHotkey(SDL_SCANCODE_F1);
    SDL_Event down = Key(true, SDL_SCANCODE_AC_BACK);
    player.HandleEvent(&down);
    ASSERT_EQ(player.m_vecKeys.size(), 1u);
    EXPECT_EQ(player.m_vecKeys[0].m_nScancode, 41);
}

TEST_F(StreamPlayer, QuitAsksPolitelyOnceThenDisconnects)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    player.SetGameID(730);
    player.RequestQuit();
    EXPECT_EQ(player.m_nStopRequests, 1);
    EXPECT_EQ(player.m_nDisconnects, 0);
    // A letter key in between re-arms the polite request.
    SDL_Event a = Key(true, SDL_SCANCODE_A);
    player.HandleEvent(&a);
    player.RequestQuit();
    EXPECT_EQ(player.m_nStopRequests, 2);
    player.RequestQuit();
    EXPECT_EQ(player.m_nDisconnects, 1);

    CRecordingStreamPlayer noGame(&client, 1, 0);
    noGame.RequestQuit();
    EXPECT_EQ(noGame.m_nDisconnects, 1);
    EXPECT_EQ(noGame.m_nStopRequests, 0);
}

TEST(SdlCompat, ScancodesTravelAsSdl3Numbers)
{
    struct Row_t
    {
        int m_nSdl2;
        int m_nSdl3;
    } rows[] = {{4, 4}, {41, 41}, {224, 224}, {231, 231}, {256, 256}, {257, 257}, {SDL_SCANCODE_AC_BACK, 282},
                {SDL_SCANCODE_AC_SEARCH, 280}, {SDL_SCANCODE_AUDIONEXT, 267}, {SDL_SCANCODE_AUDIOPLAY, 262},
                {SDL_SCANCODE_SLEEP, 258}, {SDL_SCANCODE_ENDCALL, 290}, {SDL_SCANCODE_WWW, 0}, {1000, 0}, {-3, 0}};
    for (const Row_t &row : rows) {
        EXPECT_EQ(KlScancodeFromSdl2(row.m_nSdl2), row.m_nSdl3) << row.m_nSdl2;
        if (row.m_nSdl3 > 0) {
            EXPECT_EQ(KlScancodeToSdl2(row.m_nSdl3), row.m_nSdl2) << row.m_nSdl3;
        }
    }
}
