// The host's cursor: images cached by id, shown, locked to one pixel, hidden into relative mode,
// and kept aside while a dialog has the mouse.
#include "tests/streaming/client/player/input/inputplayer.h"

namespace {
std::vector<uint8> Pixels(int w, int h)
{
    return std::vector<uint8>((size_t)w * (size_t)h * 4, 0xFF);
}
} // namespace

TEST_F(PlayerInput, UnknownCursorIsRequestedAndItsImageAppliedAtOnce)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetCursor(7);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"getcursor 7"}));
    std::vector<uint8> px = Pixels(16, 16);
    player.SetCursorImage(7, 16, 16, 3, 4, px.data());
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"create 1 16x16 3,4", "apply 1"}));
    player.m_vecPointer.clear();
    // A second image for the id replaces the first, which is freed first.
    player.SetCursorImage(7, 8, 8, 0, 0, px.data());
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"apply default", "free 1", "create 2 8x8 0,0", "apply 2"}));
    EXPECT_EQ(player.GetCursorCacheCount(), 1);
    player.SetCursor(7);
    EXPECT_TRUE(player.Take().empty()) << "a cached id needs no request";
}

TEST_F(PlayerInput, DisabledClientCursorOnlyStoresTheId)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.m_bClientCursorDisabled = true;
    player.SetCursor(9);
    EXPECT_TRUE(player.Take().empty());
    player.ShowCursor(0.5f, 0.5f, false);
    player.HideCursor();
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"relative off", "rect none", "relative on"}))
        << "the pointer is never shown or hidden";
}

TEST_F(PlayerInput, ShowWithoutPositionMovesNothing)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    player.SetTrackedCursor(10, 20);
    player.ShowCursor(-1.0f, -1.0f, false);
    int x, y;
    player.GetTrackedCursor(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(player.WarpsThisBatch(), 0);
    EXPECT_TRUE(player.BHostCursorShown());
    player.ShowCursor(0.25f, 0.5f, false);
    player.GetTrackedCursor(&x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 180);
    EXPECT_EQ(player.WarpsThisBatch(), 1);
}

TEST_F(PlayerInput, LockedCursorConfinesThenHideGoesRelativeButMotionStaysBlocked)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    player.ShowCursor(0.5f, 0.25f, true);
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"relative off", "show", "rect 320,90 1x1"}));
    player.m_vecPointer.clear();
    SDL_Event e = Motion(400, 100, 80, 10);
    player.HandleEvent(&e);
    player.FlushMouseMotion();
    EXPECT_TRUE(player.Take().empty());
    EXPECT_EQ(player.WarpsThisBatch(), 1) << "the pointer is pulled back to the cursor";
    player.EndBatch();

    player.HideCursor();
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"rect none", "relative on", "hide"}));
    player.HandleEvent(&e);
    player.FlushMouseMotion();
    EXPECT_TRUE(player.Take().empty()) << "still locked: nothing until an unlocked show";
    player.EndBatch();
    player.ShowCursor(0.5f, 0.5f, false);
    player.EndBatch();
    Advance(0.5);
    player.HandleEvent(&e);
    player.FlushMouseMotion();
    EXPECT_EQ(player.Take().size(), 1u);

    // SDL refusing the confinement warps the pointer there instead.
    player.m_bRectAccepted = false;
    player.ShowCursor(0.5f, 0.5f, true);
    EXPECT_EQ(player.WarpsThisBatch(), 1);
}

TEST_F(PlayerInput, HiddenCursorInRelativeModeSendsRelativeMotion)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    player.HideCursor();
    SDL_Event e = Motion(10, 10, 4, -2);
    player.HandleEvent(&e);
    player.FlushMouseMotion();
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"rel 4 -2"}));
}

TEST_F(PlayerInput, DialogKeepsOnlyTheStateAndClosingAppliesIt)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    player.ShowCursor(0.5f, 0.5f, true);
    player.m_unHeldButtons = SDL_BUTTON_LMASK;
    player.m_vecPointer.clear();
    player.ReleaseMouseForDialog();
    player.m_bDialogOpen = true;
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button up 1"})) << "the host keeps no button down";
    EXPECT_EQ(player.m_vecPointer,
              (std::vector<std::string>{"create 1 32x32 0,0", "apply 1", "relative off", "show", "rect none"}))
        << "the player's arrow, visible and free";
    EXPECT_TRUE(player.BHostCursorLocked()) << "the host's state is kept";
    player.m_vecPointer.clear();
    player.HideCursor();
    player.ShowCursor(0.25f, 0.25f, false);
    player.HideCursor();
    EXPECT_TRUE(player.m_vecPointer.empty()) << "while a dialog is open only the state changes";
    player.m_bDialogOpen = false;
    player.RestoreRemoteCursor();
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"relative on", "hide"}));
}

TEST_F(PlayerInputRegressions, HostCursorImagesAreBoundedAndTheCacheIsCapped)
{
    CStreamClient client;
    CInputPlayer player(&client);
    std::vector<uint8> px = Pixels(4, 4);
    struct Row_t
    {
        int w, h;
    } rows[] = {{513, 1}, {1, 513}, {0x10000, 0x10000}, {-4, 4}, {0, 4}};
    for (const Row_t &row : rows)
        player.SetCursorImage(1, row.w, row.h, 0, 0, px.data());
    EXPECT_EQ(player.GetCursorCacheCount(), 0);
    EXPECT_TRUE(player.m_vecPointer.empty());
    std::vector<uint8> big = Pixels(512, 512);
    player.SetCursorImage(1, 512, 512, 600, -3, big.data());
    EXPECT_EQ(player.m_vecPointer.back(), "create 1 512x512 511,0") << "the hot spot stays on the image";
    for (uint64 id = 2; id < 1000; ++id)
        player.SetCursorImage(id, 4, 4, 0, 0, px.data());
    EXPECT_LE(player.GetCursorCacheCount(), 256);
}

TEST_F(PlayerInputRegressions, DeletingTheCursorInUseSwitchesToTheDefaultFirst)
{
    CStreamClient client;
    CInputPlayer player(&client);
    std::vector<uint8> px = Pixels(4, 4);
    player.SetCursor(5);
    player.SetCursorImage(5, 4, 4, 0, 0, px.data());
    player.m_vecPointer.clear();
    player.DeleteCursor(5);
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"apply default", "free 1"}));
}
