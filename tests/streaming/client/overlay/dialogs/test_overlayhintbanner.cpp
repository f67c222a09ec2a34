// The hint banner's path over its ten seconds and its removal.
#include <gtest/gtest.h>

#include <cmath>

#include "../overlaytestutil.h"
#include "dialogtesthost.h"
#include "streaming/client/overlay/dialogs/overlayhintbanner.h"
#include "streaming/client/overlay/overlayelement.h"

namespace {

TEST(OverlayHintBanner, DropsInRestsLeavesAndIsRemovedTheFrameAfterTenSeconds)
{
    CStreamTestClock clock;
    CRecordingRenderer renderer(1280, 720);
    COverlayHintBanner banner(&renderer);
    banner.Render(); // hidden: nothing happens
    banner.OnRendererResized();
    EXPECT_TRUE(renderer.m_vecCalls.empty());

    banner.Show("Tap 4 fingers to bring up streaming menu");
    ASSERT_TRUE(banner.BShowing());
    EXPECT_FLOAT_EQ(banner.GetElement()->m_flPositionY, -0.05f);
    struct Step_t {
        uint64 m_ulUnits;
        float m_flY;
    };
    const Step_t rgSteps[] = {
        {0x8000, (float)(0.3 * sin(M_PI / 10) - 0.05)}, // 0.5 s: still dropping
        {0x20000, 0.1f},                     // 2 s: resting
        {0xA0000, -0.05f},                   // exactly 10.0 s: still placed
    };
    for (const Step_t &s : rgSteps) {
        clock.SetUnits(s.m_ulUnits);
        banner.RunFrame();
        ASSERT_TRUE(banner.BShowing()) << s.m_ulUnits;
        EXPECT_NEAR(banner.GetElement()->m_flPositionY, s.m_flY, 1e-5f) << s.m_ulUnits;
    }
    clock.SetUnits(0x60000); // 6 s: above the top edge
    banner.RunFrame();
    EXPECT_LT(banner.GetElement()->m_flPositionY + banner.GetElement()->GetHeightFraction() / 2, 0.0f);
    clock.SetUnits(0xA0001);
    banner.RunFrame();
    EXPECT_FALSE(banner.BShowing());
}

TEST(OverlayHintBanner, ShowingAgainKeepsTheElementAndRestartsTheTime)
{
    CStreamTestClock clock;
    CRecordingRenderer renderer(1280, 720);
    COverlayHintBanner banner(&renderer);
    banner.Show("one");
    COverlayElement *pFirst = banner.GetElement();
    clock.SetUnits(0x90000);
    banner.Show("two");
    EXPECT_EQ(banner.GetElement(), pFirst);
    EXPECT_STREQ(pFirst->GetLabelText(0), "two");
    clock.SetUnits(0x90000 + 0xA0000);
    banner.RunFrame();
    EXPECT_TRUE(banner.BShowing());
    banner.Hide();
    EXPECT_FALSE(banner.BShowing());
}

} // namespace
