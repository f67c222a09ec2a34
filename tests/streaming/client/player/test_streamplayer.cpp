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
#include "tests/common/removedatexit.h"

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

class CRecordingStreamPlayer : public CStreamPlayerHostInput, public CStreamPlayer
{
public:
    CRecordingStreamPlayer(CStreamClient *pClient, int nUniverse, int nRealm)
        : CStreamPlayerHostInput(pClient), CStreamPlayer(pClient, nUniverse, nRealm)
    {
        SetHostInput(this);
    }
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
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_prefs_" + std::to_string(getpid()));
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

// The touch-input wish: true is stored as present and true, false as absent (not as a stored
// false); each change is written at once and the other settings stay.
TEST_F(StreamPlayer, TouchInputWishIsStoredPresentOrAbsent)
{
    CStreamPlayerConfig config;
    config.set_menubar_overlay_hotkey(58);
    WriteConfigFile(config);
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    for (bool bWants : {true, true, false, true, false}) {
        unlink(ConfigPath().c_str());
        player.SetWantsTouchInput(bWants);
        CStreamPlayerConfig stored = ReadConfigFile();
        EXPECT_EQ(stored.has_wants_touch_input(), bWants) << bWants;
        EXPECT_EQ(stored.wants_touch_input(), bWants) << bWants;
        EXPECT_EQ(stored.menubar_overlay_hotkey(), 58u);
        EXPECT_EQ(player.GetPlayerConfig().has_wants_touch_input(), bWants);
    }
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
    EXPECT_EQ(player.m_vecKeys[1], (Key_t{true, 4, KMOD_LSHIFT, 'A', 0}));
    EXPECT_EQ(player.m_vecKeys[3], (Key_t{false, 4, 0, 'A', 0}));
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

namespace {
struct Mouse_t
{
    char m_chKind; // 'm' motion, 'r' relative motion, 'd' down, 'u' up, 'w' wheel
    int m_nA, m_nB;
    float m_flX, m_flY;
};

class CMousePlayer : public CRecordingStreamPlayer
{
public:
    using CRecordingStreamPlayer::CRecordingStreamPlayer;
    using CStreamPlayer::HandleMouseEvent;
    void SendMouseMotionToHost(bool bRelative, uint32, int nDX, int nDY, float flU, float flV) override
    {
        m_vec.push_back({bRelative ? 'r' : 'm', nDX, nDY, flU, flV});
    }
    void SendMouseButtonToHost(bool bDown, uint32, int eButton) override
    {
        m_vec.push_back({bDown ? 'd' : 'u', eButton, 0, 0, 0});
    }
    void SendMouseWheelToHost(uint32, int eDirection, float flAmount) override
    {
        m_vec.push_back({'w', eDirection, 0, flAmount, 0});
    }
    std::vector<Mouse_t> m_vec;
};
} // namespace

TEST(VideoTransform, RowsInDoublePrecision)
{
    const float m[9] = {2, 0, 10, 0, 2, 20, 0, 0, 1};
    const float v[3] = {1, 1, 1};
    float out[3];
    TransformVector3x3(m, v, out);
    EXPECT_EQ(out[0], 12.0f);
    EXPECT_EQ(out[1], 22.0f);
    EXPECT_EQ(out[2], 1.0f);
    const float m2[9] = {1e8f, 1, -1e8f, 0, 1, 0, 0, 0, 1};
    TransformVector3x3(m2, v, out);
    EXPECT_EQ(out[0], 1.0f) << "the sums are kept in double precision";
}

TEST(VideoTransform, RoundAndSnap)
{
    struct Row_t
    {
        float m_fl;
        int m_n;
    } rows[] = {{1079.0f, 1080}, {1081.2f, 1080}, {719.0f, 720}, {1075.0f, 1075}, {59.6f, 60}, {0.4f, 0}, {-1.0f, -1}};
    for (const Row_t &row : rows)
        EXPECT_EQ(CStreamPlayer::RoundAndSnap(row.m_fl), row.m_n) << row.m_fl;
}

TEST_F(StreamPlayer, FitPutsBarsAboveAndBelow)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    player.FitVideoToOutput(1920, 1080, 1920, 1200, 1920, 1200);
    SDL_Rect r = player.GetVideoRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 60);
    EXPECT_EQ(r.w, 1920);
    EXPECT_EQ(r.h, 1080);
    const SDL_FRect *bars = player.GetLetterboxBars();
    EXPECT_EQ(bars[0].w, 0.0f) << "no left bar";
    EXPECT_EQ(bars[1].w, 0.0f) << "no right bar";
    EXPECT_EQ(bars[2].h, 60.0f);
    EXPECT_EQ(bars[3].y, 1140.0f);
    EXPECT_EQ(bars[3].h, 60.0f);

    // A 4:3 picture in 16:9 gets bars left and right.
    player.FitVideoToOutput(1024, 768, 1280, 720, 1280, 720);
    r = player.GetVideoRect();
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.h, 720);
    EXPECT_EQ(r.w, 960);
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(bars[0].w, 160.0f);
    EXPECT_EQ(bars[1].x, 1120.0f);
}

TEST_F(StreamPlayer, UnzoomedPictureStaysInsideTheOutput)
{
    CStreamClient client;
    CRecordingStreamPlayer player(&client, 1, 0);
    player.FitVideoToOutput(1280, 720, 1280, 720, 1280, 720);
    player.SetZoom(1.0f, 0.3f, -0.2f);
    SDL_Rect r = player.GetVideoRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 1280);
    player.SetZoom(2.0f, 0.0f, 0.0f);
    r = player.GetVideoRect();
    EXPECT_EQ(r.w, 2560);
    EXPECT_EQ(r.x, -640) << "zoomed about the centre";
    EXPECT_FLOAT_EQ(player.GetMaxZoom(), 10000.0f / 1280.0f);
    EXPECT_FLOAT_EQ(player.GetMinZoom(), 1.0f);
}

TEST_F(StreamPlayer, MotionIsCoalescedAndButtonsFollowIt)
{
    CStreamClient client;
    CMousePlayer player(&client, 1, 0);
    player.FitVideoToOutput(1280, 720, 1280, 720, 1280, 720);
    // Without a window the events are dropped; drive the accumulation the handler uses.
    for (int i = 0; i < 10; ++i)
        player.AccumulateMotion(0, 2, -1, 0.1f * (float)i, 0.5f);
    player.SendMouseButtonDown(CStreamPlayer::MouseButtonFromSDL(1));
    ASSERT_EQ(player.m_vec.size(), 2u);
    EXPECT_EQ(player.m_vec[0].m_chKind, 'm');
    EXPECT_EQ(player.m_vec[0].m_nA, 20);
    EXPECT_EQ(player.m_vec[0].m_nB, -10);
    EXPECT_FLOAT_EQ(player.m_vec[0].m_flX, 0.9f);
    EXPECT_EQ(player.m_vec[1].m_chKind, 'd');
    EXPECT_EQ(player.m_vec[1].m_nA, 1);
    player.FlushMouseMotion();
    EXPECT_EQ(player.m_vec.size(), 2u) << "nothing pending, nothing sent";

    float u, v;
    player.WindowToVideoNormalized(&u, &v, 639.5f, 359.5f);
    EXPECT_NEAR(u, 0.5f, 0.001f);
    EXPECT_NEAR(v, 0.5f, 0.001f);
}

TEST(StreamPlayerMouse, ButtonNumbers)
{
    struct Row_t
    {
        int m_nSDL;
        int m_nStream;
    } rows[] = {{1, 1}, {2, 16}, {3, 2}, {4, 32}, {5, 64}, {6, 32}, {7, 64}, {0, 32}};
    for (const Row_t &row : rows)
        EXPECT_EQ(CStreamPlayer::MouseButtonFromSDL(row.m_nSDL), row.m_nStream) << row.m_nSDL;
}
