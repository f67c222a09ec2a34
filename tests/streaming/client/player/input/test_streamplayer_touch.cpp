// Touch and pen as the host's mouse: taps, long presses, two- and three-finger gestures,
// coasting, pinch zoom, touch mode and pen buttons.
#include <cstdlib>

#include "tests/streaming/client/player/input/inputplayer.h"

namespace {

class PlayerTouch : public PlayerInput
{
protected:
    // One frame: the clock moves, then the per-frame gesture update and flush run.
    void Frame(CInputPlayer &player, double flSeconds = 0.01)
    {
        Advance(flSeconds);
        player.UpdateTouchGesture(false, false);
        player.FlushMouseMotion();
    }
};
} // namespace

TEST_F(PlayerTouch, RelativeTapClicksAtLiftForOneFrame)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
    player.OnFingerDown(5, 0.5f, 0.5f);
    Frame(player);
    player.OnFingerUp(5, false, 0.5f, 0.5f);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button down 1"}));
    Frame(player);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button up 1"}));
    EXPECT_EQ(player.GetTouchGestureState(), k_ETouchStateNone);
}

TEST_F(PlayerTouch, RelativeLongPressHoldsUntilLift)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
    player.OnFingerDown(5, 0.5f, 0.5f);
    Frame(player, 0.05);
    Frame(player, 0.20);
    EXPECT_TRUE(player.Take().empty()) << "undecided before 0.3 s";
    Frame(player, 0.06);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button down 1"}));
    Frame(player, 1.0);
    EXPECT_TRUE(player.Take().empty());
    player.OnFingerUp(5, false, 0.5f, 0.5f);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button up 1"}));
}

TEST_F(PlayerTouch, AbsoluteTouchMovesTheCursorAndHoldsLeftAfterTheDecisionDelay)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetWindowSizeOnly(641, 361);
    player.SetCapture(640, 360);
    player.OnFingerDown(5, 0.25f, 0.5f);
    Frame(player, 0.02);
    EXPECT_TRUE(player.Take().empty()) << "nothing within the 30 ms decision delay";
    Frame(player, 0.015);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion 0 0 0.250 0.500", "button down 1"}));
    player.OnFingerUp(5, false, 0.25f, 0.5f);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button up 1"}));
}

TEST_F(PlayerTouch, TwoFingersHoldTheRightButtonUntilBothLift)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
    player.OnFingerDown(1, 0.4f, 0.5f);
    player.OnFingerDown(2, 0.6f, 0.5f);
    Frame(player, 0.04);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button down 2"}));
    player.OnFingerUp(1, false, 0.4f, 0.5f);
    EXPECT_TRUE(player.Take().empty());
    player.OnFingerUp(2, false, 0.6f, 0.5f);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button up 2"}));
}

TEST_F(PlayerTouch, ThreeFingersToggleTheKeyboardAtLiftAndAFourthCancels)
{
    for (bool bFourth : {false, true}) {
        CStreamClient client;
        CInputPlayer player(&client);
        player.SetScreenKeyboardSupport(true);
        player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
        for (uint64 id = 1; id <= 3; ++id)
            player.OnFingerDown(id, 0.2f * (float)id, 0.5f);
        Frame(player, 0.04);
        if (bFourth) {
            player.OnFingerDown(4, 0.9f, 0.5f);
            Frame(player, 0.04);
        }
        EXPECT_FALSE(player.BIsScreenKeyboardShown());
        for (uint64 id = 1; id <= (bFourth ? 4u : 3u); ++id)
            player.OnFingerUp(id, false, 0.2f * (float)id, 0.5f);
        EXPECT_EQ(player.BIsScreenKeyboardShown(), !bFourth) << bFourth;
        EXPECT_TRUE(player.Take().empty()) << "no buttons";
    }
}

TEST_F(PlayerTouch, SwipeCoastsWithShrinkingSpeedUntilOnePixel)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetWindowSizeOnly(1000, 1000);
    player.SetCapture(1000, 1000);
    player.SetTrackedCursor(0, 500);
    player.SetTouchMouseMode(k_ETouchMouseModeRelative);
    player.OnFingerDown(5, 0.1f, 0.5f);
    Frame(player, 0.04);
    for (int i = 1; i <= 3; ++i) {
        player.OnFingerMotion(5, 0.1f + 0.1f * (float)i, 0.5f);
        Frame(player);
    }
    player.OnFingerUp(5, false, 0.4f, 0.5f);
    player.Take();
    std::vector<int> vecDX;
    for (int i = 0; i < 100; ++i) {
        Frame(player);
        for (const std::string &s : player.Take()) {
            int dx = 0, dy = 0;
            ASSERT_EQ(sscanf(s.c_str(), "rel %d %d", &dx, &dy), 2) << s;
            vecDX.push_back(dx);
        }
    }
    ASSERT_GE(vecDX.size(), 5u);
    EXPECT_LT(vecDX.size(), 60u) << "coasting ends";
    // Frames of 10 ms: each step keeps 0.9 of the last (whole pixels, fractions carried).
    for (size_t i = 1; i < 4; ++i)
        EXPECT_NEAR((double)vecDX[i], vecDX[i - 1] * 0.9, 1.5) << i;
    // 100 px per frame of travel gives 40 px of coasting velocity.
    EXPECT_LE(vecDX[0], 40);
}

TEST_F(PlayerTouch, PinchDoublesTheZoomUpToTheMaximum)
{
    struct Row_t
    {
        int m_nOutput;
        float m_flFactor;
    } rows[] = {{1000, 2.0f}, {8000, 1.25f}};
    for (const Row_t &row : rows) {
        CStreamClient client;
        CInputPlayer player(&client);
        player.SetCapture(1000, 1000);
        player.FitVideoToOutput(1000, 1000, row.m_nOutput, row.m_nOutput, 1000, 1000);
        player.SetPinchZoomEnabled(true);
        player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
        player.OnFingerDown(1, 0.45f, 0.5f);
        player.OnFingerDown(2, 0.55f, 0.5f);
        Frame(player, 0.04);
        EXPECT_EQ(player.GetTouchGestureState(), k_ETouchStatePendingTwoFinger);
        player.OnFingerMotion(1, 0.41f, 0.5f);
        player.OnFingerMotion(2, 0.59f, 0.5f);
        Frame(player);
        EXPECT_EQ(player.GetTouchGestureState(), k_ETouchStatePinch);
        player.OnFingerMotion(1, 0.40f, 0.5f);
        player.OnFingerMotion(2, 0.60f, 0.5f);
        Frame(player);
        EXPECT_NEAR(player.GetZoomFactor(), row.m_flFactor, 0.001f) << row.m_nOutput;
        player.OnFingerUp(1, false, 0.4f, 0.5f);
        player.OnFingerUp(2, false, 0.6f, 0.5f);
        EXPECT_EQ(player.GetZoomFactor(), 1.0f) << "released: committed into the zoom";
        EXPECT_TRUE(player.Take().empty()) << "a pinch sends no buttons";
    }
}

TEST_F(PlayerTouch, PinchedOutPictureStaysInTheOutput)
{
    // Fingers 0.1 apart pinch to 0.08 (factor 0.8) while their midpoint travels; the picture
    // follows the fingers but no edge leaves the output, and a nearly centred one is centred.
    struct Row_t
    {
        float m_flMidX, m_flMidY; // midpoint at the end of the pinch
        float m_flLeft, m_flTop;  // expected picture corner (normalised output units)
    } rows[] = {
        {0.16f, 0.5f, 0.0f, 0.1f},   // dragged left: the left edge stops at the output's
        {0.90f, 0.95f, 0.2f, 0.2f},  // dragged right and down: right and bottom edges stop
        {0.51f, 0.48f, 0.1f, 0.08f}, // nearly centred: snapped horizontally, not vertically
    };
    for (const Row_t &row : rows) {
        CStreamClient client;
        CInputPlayer player(&client);
        player.SetCapture(1000, 1000);
        player.FitVideoToOutput(1000, 1000, 1000, 1000, 1000, 1000);
        player.SetPinchZoomEnabled(true);
        player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
        player.OnFingerDown(1, 0.45f, 0.5f);
        player.OnFingerDown(2, 0.55f, 0.5f);
        Frame(player, 0.04);
        player.OnFingerMotion(1, 0.49f, 0.5f); // pinching in from the start
        player.OnFingerMotion(2, 0.51f, 0.5f);
        Frame(player);
        ASSERT_EQ(player.GetTouchGestureState(), k_ETouchStatePinch);
        player.OnFingerMotion(1, row.m_flMidX - 0.04f, row.m_flMidY);
        player.OnFingerMotion(2, row.m_flMidX + 0.04f, row.m_flMidY);
        Frame(player);
        EXPECT_NEAR(player.GetZoomFactor(), 0.8f, 0.001f);
        const float *m = player.GetVideoToWindowTransform();
        EXPECT_NEAR(m[0], 0.8f, 0.001f);
        EXPECT_NEAR(m[2], row.m_flLeft, 0.001f) << row.m_flMidX;
        EXPECT_NEAR(m[5], row.m_flTop, 0.001f) << row.m_flMidY;
    }
}

TEST_F(PlayerTouch, TouchModeSendsFingersWithTheirIds)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetWindowSizeOnly(641, 361);
    player.SetTouchMouseMode(k_ETouchMouseModeTouch);
    player.OnFingerDown(77, 0.5f, 0.5f);
    player.OnFingerMotion(77, 0.25f, 0.5f);
    KlFingerCanceledEvent_t cancel;
    cancel.m_ulFingerID = 77;
    cancel.m_flX = 0.25f;
    player.HandleFingerCanceled(cancel);
    Frame(player);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"touch down 77 0.500 0.500", "touch motion 77 0.250 0.500",
                                                       "touch up 77 0.250 0.000 canceled"}));
}

TEST_F(PlayerTouch, PenButtonsAreMouseButtons)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(641, 361, 640, 360));
    struct Row_t
    {
        int m_nPen;
        int m_nMouse;
    } rows[] = {{1, 2}, {2, 16}, {3, 32}, {4, 64}};
    for (const Row_t &row : rows) {
        KlPenEvent_t pen;
        pen.m_eType = k_EKlPenButtonDown;
        pen.m_nButton = row.m_nPen;
        player.HandlePenEvent(pen);
        EXPECT_EQ(player.Take(), (std::vector<std::string>{"button down " + std::to_string(row.m_nMouse)})) << row.m_nPen;
    }
    // Hovering in absolute mode moves the cursor without buttons.
    KlPenEvent_t hover;
    hover.m_eType = k_EKlPenMotion;
    hover.m_flX = 160;
    hover.m_flY = 180;
    player.HandlePenEvent(hover);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion 0 0 0.250 0.500"}));
}

TEST_F(PlayerInputRegressions, CancelledTouchReleasesTheHeldButton)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetWindowSizeOnly(641, 361);
    player.SetTouchMouseMode(k_ETouchMouseModeRelativeCursor);
    player.OnFingerDown(1, 0.4f, 0.5f);
    player.OnFingerDown(2, 0.6f, 0.5f);
    Advance(0.04);
    player.UpdateTouchGesture(false, false);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button down 2"}));
    player.OnFingerUp(1, true, 0.4f, 0.5f);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"button up 2"}));
    EXPECT_EQ(player.GetTouchGestureState(), k_ETouchStateNone);
}
