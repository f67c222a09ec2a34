// The mouse to the host: one coalesced motion per frame, wheels, warps that are not echoed,
// the controller overlay's mouse and window points mapped into the picture.
#include "tests/streaming/client/player/input/inputplayer.h"

TEST_F(PlayerInput, TenMotionsInOnePumpAreOneMessage)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    for (int i = 1; i <= 10; ++i) {
        SDL_Event e = Motion(32 * i, 18 * i, 3, -1);
        player.HandleEvent(&e);
    }
    EXPECT_TRUE(player.m_vecSent.empty());
    player.FlushMouseMotion();
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion 30 -10 0.500 0.500"}));
}

TEST_F(PlayerInput, WheelSendsVerticalThenHorizontalAfterTheMotion)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    SDL_Event m = Motion(640, 0, 1, 1);
    player.HandleEvent(&m);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = -0.5f;
    e.wheel.preciseY = 2.0f;
    player.HandleEvent(&e);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion 1 1 1.000 0.000", "wheel 120 2.00", "wheel 3 0.50"}));
}

// Each way of the wheel is its own direction on the wire, with a positive amount; a wheel event
// of no movement sends nothing.
TEST_F(PlayerInput, EachWheelDirectionIsSentAsItself)
{
    struct Row
    {
        float flX, flY;
        std::vector<std::string> vecSent;
    } rows[] = {
        {0.0f, 1.5f, {"wheel 120 1.50"}},
        {0.0f, -1.5f, {"wheel -120 1.50"}},
        {0.25f, 0.0f, {"wheel 4 0.25"}},
        {-0.25f, 0.0f, {"wheel 3 0.25"}},
        {1.0f, -2.0f, {"wheel -120 2.00", "wheel 4 1.00"}},
        {0.0f, 0.0f, {}},
    };
    for (const Row &r : rows) {
        CStreamClient client;
        CInputPlayer player(&client);
        ASSERT_TRUE(player.MakeWindow(640, 360, 640, 360));
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = r.flX;
        e.wheel.preciseY = r.flY;
        player.HandleEvent(&e);
        EXPECT_EQ(player.Take(), r.vecSent) << r.flX << " " << r.flY;
    }
}

TEST_F(PlayerInput, ButtonsOneToSeven)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(640, 360, 640, 360));
    for (int n = 1; n <= 7; ++n) {
        SDL_Event e = Button(true, n);
        player.HandleEvent(&e);
    }
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button down 1", "button down 16", "button down 2", "button down 32",
                                                       "button down 64", "button down 32", "button down 64"}));
}

TEST_F(PlayerInput, EchoesOfTheBatchsWarpsAreDropped)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    player.WarpMouseToVideo(0.5f, 0.5f);
    EXPECT_EQ(player.WarpsThisBatch(), 1);
    SDL_Event echo = Motion(320, 180, 5, 5), later = Motion(330, 180, 10, 0);
    player.HandleEvent(&echo);
    player.HandleEvent(&later);
    player.FlushMouseMotion();
    EXPECT_TRUE(player.Take().empty()) << "nothing of the warp's batch is forwarded";
    EXPECT_TRUE(player.BMouseMoving()) << "motion after the echo marks the mouse as moving";
    player.EndBatch();
    player.HandleEvent(&later);
    player.FlushMouseMotion();
    EXPECT_EQ(player.Take().size(), 1u) << "the next batch is forwarded";
}

TEST_F(PlayerInput, ControllerMouseStopsBeforeTheEdgeTouchReachesIt)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetCapture(100, 50);
    player.SetTrackedCursor(90, 40);
    player.MoveVirtualMouse(50, 50);
    int x, y;
    player.GetTrackedCursor(&x, &y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 49);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion 50 50 0.990 0.980"}));
    player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
    player.AccumulateMotion(1, 50, 50, 0, 0);
    player.FlushMouseMotion();
    player.GetTrackedCursor(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion 50 50 1.000 1.000"}));
    player.CenterMouse();
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion -50 -25 0.500 0.500"}));
}

TEST_F(PlayerInput, ALetterboxPointIsSentOutsideThePicture)
{
    CStreamClient client;
    CInputPlayer player(&client);
    // 4:3 in 16:9: bars of 160 pixels left and right.
    ASSERT_TRUE(player.MakeWindow(1281, 721, 1024, 768));
    SDL_Event e = Motion(40, 360, 1, 0);
    player.HandleEvent(&e);
    player.FlushMouseMotion();
    std::vector<std::string> vec = player.Take();
    ASSERT_EQ(vec.size(), 1u);
    float u = 0, v = 0;
    int dx = 0, dy = 0;
    ASSERT_EQ(sscanf(vec[0].c_str(), "motion %d %d %f %f", &dx, &dy, &u, &v), 4) << vec[0];
    EXPECT_LT(u, 0.0f);
    EXPECT_NEAR(v, 0.5f, 0.001f);
}

TEST_F(PlayerInput, MouseScaleSetsBothHints)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetMouseSpeedScale(1.5f);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_NORMAL_SPEED_SCALE), "1.50");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_RELATIVE_SPEED_SCALE), "1.50");
}

TEST_F(PlayerInputRegressions, OnePixelWindowMapsWithoutDividingByZero)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetWindowSizeOnly(1, 1);
    float u = -1, v = -1;
    player.WindowToVideoNormalized(&u, &v, 0.0f, 0.0f);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    // A pen on a one-pixel window goes through the same mapping.
    player.SetTouchMouseMode(k_ETouchMouseModeTouch);
    KlPenEvent_t pen;
    pen.m_eType = k_EKlPenDown;
    player.HandlePenEvent(pen);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"touch down 1 0.000 0.000"}));
}
