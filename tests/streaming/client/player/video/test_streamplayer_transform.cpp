// Zoom, high-resolution capture requests, the magnifier inset and the fit of outputs too small
// to have an aspect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "tests/common/removedatexit.h"

namespace {

class CZoomTestPlayer : public CStreamPlayerPresentationHost, public CStreamPlayer
{
public:
    CZoomTestPlayer(CStreamClient *pClient, int nUniverse, int nRealm)
        : CStreamPlayerPresentationHost(pClient), CStreamPlayer(pClient, nUniverse, nRealm)
    {
        SetPresentationHost(this);
    }
    bool BClientStreaming() override { return m_bStreaming; }
    void SendHighResCaptureToHost(bool bEnable) override { m_vecSent.push_back(bEnable ? 124 : 125); }
    bool m_bStreaming = true;
    std::vector<int> m_vecSent;
    // What a live pinch leaves: its factor and the translation it added.
    void Pinch(float flFactor, float flPanX, float flPanY)
    {
        m_Transform.SetPinchForTesting(flFactor, flPanX, flPanY);
        m_Input.SetTouchGestureStateForTesting(k_ETouchStatePinch);
    }
    const float *Pan() const { return m_Transform.GetPanForTesting(); }
};

class PlayerZoom : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_zoom_" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", sPrefs.c_str(), 1);
    }
};

} // namespace

TEST_F(PlayerZoom, CrossingZoomTwoAsksForHighResolutionOnceEachWay)
{
    CStreamClient client;
    CZoomTestPlayer player(&client, 1, 0);
    player.FitVideoToOutput(1920, 1080, 1920, 1080, 1920, 1080);
    for (float flZoom : {1.5f, 2.0f, 2.5f, 3.0f, 1.9f, 1.2f})
        player.SetZoom(flZoom, 0, 0);
    EXPECT_EQ(player.m_vecSent, (std::vector<int>{124, 125}));
    // Not streaming: nothing is sent, but the flag follows.
    player.m_bStreaming = false;
    player.m_vecSent.clear();
    player.SetZoom(4.0f, 0, 0);
    EXPECT_TRUE(player.BHighResCaptureRequested());
    player.SetZoom(1.0f, 0, 0);
    EXPECT_FALSE(player.BHighResCaptureRequested());
    EXPECT_TRUE(player.m_vecSent.empty());
}

TEST_F(PlayerZoom, MagnifierInsetAtTheDefaultMagnification)
{
    CStreamClient client;
    CZoomTestPlayer player(&client, 1, 0);
    player.FitVideoToOutput(1920, 1080, 1920, 1080, 1920, 1080);
    player.SetMagnification(true);
    ASSERT_TRUE(player.BMagnifierOn());
    SDL_FRect inset = player.GetMagnifierInsetRect();
    // 40% + (0.5 / 3.5) x 20% of the output width.
    EXPECT_NEAR(inset.w, 1920 * 0.40f + (0.5f / 3.5f) * (1152 - 768), 0.01f);
    SDL_FRect source = player.GetMagnifierSourceRect();
    EXPECT_NEAR(source.w, 1920 / 4.0f, 0.01f);
    EXPECT_NEAR(source.h, 1080 / 4.0f, 0.01f);
    // The host's toggle switches it off again.
    player.ToggleMagnification();
    EXPECT_FALSE(player.BMagnifierOn());
}

TEST_F(PlayerZoom, AnOutputWithoutAnAspectKeepsThePreviousFit)
{
    CStreamClient client;
    CZoomTestPlayer player(&client, 1, 0);
    player.FitVideoToOutput(1920, 1080, 1920, 1200, 1920, 1200);
    const float flScaleY = player.GetVideoToWindowTransform()[4];
    EXPECT_NEAR(flScaleY, 0.9f, 1e-5f);
    for (int nSize : {1, 0}) {
        player.FitVideoToOutput(1920, 1080, nSize, nSize, nSize, nSize);
        EXPECT_NEAR(player.GetVideoToWindowTransform()[0], 1.0f, 1e-5f) << nSize;
        EXPECT_NEAR(player.GetVideoToWindowTransform()[4], flScaleY, 1e-5f) << nSize;
    }
}

TEST_F(PlayerZoom, PerformanceOverlayStripAtTheBottom)
{
    CStreamClient client;
    CZoomTestPlayer player(&client, 1, 0);
    player.FitVideoToOutput(1280, 720, 1280, 960, 1280, 960);
    SDL_Rect rect = player.GetPerformanceOverlayRect();
    EXPECT_EQ(rect.h, 960 * 256 / 720);
    EXPECT_EQ(rect.y, 960 - 960 * 256 / 720);
    EXPECT_EQ(rect.w, 1280);
}

TEST_F(PlayerZoom, APinchThatEndsPastZoomTwoAsksForHighResolutionAndAResetViewEndsIt)
{
    CStreamClient client;
    CZoomTestPlayer player(&client, 1, 0);
    player.FitVideoToOutput(1920, 1080, 1920, 1080, 1920, 1080);
    player.SetZoom(1.5f, 0, 0);
    float flPanX = player.Pan()[0], flPanY = player.Pan()[1];
    player.Pinch(1.6f, 0.1f, -0.05f);
    player.CommitPinchZoom();
    EXPECT_FLOAT_EQ(player.GetZoom(), 2.4f);
    EXPECT_EQ(player.GetZoomFactor(), 1.0f);
    EXPECT_FLOAT_EQ(player.Pan()[0], flPanX + 0.1f);
    EXPECT_FLOAT_EQ(player.Pan()[1], flPanY - 0.05f);
    EXPECT_EQ(player.m_vecSent, (std::vector<int>{124}));
    // A second commit with nothing pinched changes nothing and sends nothing.
    player.CommitPinchZoom();
    EXPECT_FLOAT_EQ(player.GetZoom(), 2.4f);
    EXPECT_EQ(player.m_vecSent.size(), 1u);
    // Resetting the view in the middle of a pinch ends it and returns to the fit.
    player.Pinch(1.2f, 0.2f, 0.2f);
    player.ResetView();
    EXPECT_EQ(player.GetTouchGestureState(), 0);
    EXPECT_EQ(player.GetZoom(), 1.0f);
    EXPECT_EQ(player.GetZoomFactor(), 1.0f);
    EXPECT_EQ(player.m_vecSent, (std::vector<int>{124, 125}));
    EXPECT_NEAR(player.GetVideoToWindowTransform()[2], 0.0f, 1e-6f);
}
