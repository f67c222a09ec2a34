// Animated overlay images: GIFs made by ffmpeg, decoded into renderer images and advanced by a
// test clock.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kbase/imagesize.h"
#include "streaming/client/overlay/overlayrenderer.h"

namespace {

uint64 g_ullNow = 0;
uint64 TestTicks()
{
    return g_ullNow;
}

class OverlayAnimation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char szDir[] = "/tmp/kl-ovanim-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        s_strDir = szDir;
        // Solid red, green and blue frames at 10 frames a second (100 ms each), and a second
        // animation of two frames.
        std::string strCmd = "cd " + s_strDir + " && for c in red lime blue; do ffmpeg -loglevel error -y -f lavfi"
                             " -i color=c=$c:s=16x16 -frames:v 1 $c.png || exit 1; done"
                             " && cp red.png f1.png && cp lime.png f2.png && cp blue.png f3.png"
                             " && ffmpeg -loglevel error -y -framerate 10 -i f%d.png"
                             " -vf 'split[a][b];[a]palettegen=max_colors=8[p];[b][p]paletteuse' three.gif"
                             " && cp blue.png g1.png && cp red.png g2.png"
                             " && ffmpeg -loglevel error -y -framerate 10 -i g%d.png two.gif";
        ASSERT_EQ(system(strCmd.c_str()), 0) << strCmd;
        s_Three = ReadAll(s_strDir + "/three.gif");
        s_Two = ReadAll(s_strDir + "/two.gif");
        ASSERT_FALSE(s_Three.empty());
        ASSERT_FALSE(s_Two.empty());
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_strDir); }
    void SetUp() override
    {
        g_ullNow = 1000;
        SetOverlayTickSourceForTesting(TestTicks);
    }
    void TearDown() override { SetOverlayTickSourceForTesting(nullptr); }

    static std::string ReadAll(const std::string &strPath)
    {
        std::ifstream in(strPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Every graphic control extension's delay set to 0.
    static std::string WithZeroDelays(std::string gif)
    {
        for (size_t i = 0; i + 6 < gif.size(); ++i)
            if ((uint8)gif[i] == 0x21 && (uint8)gif[i + 1] == 0xF9 && gif[i + 2] == 4)
                gif[i + 4] = gif[i + 5] = 0;
        return gif;
    }
    // The frame shown by each of nDraws draws, one every 16 ms.
    static std::vector<int> Run(CAnimatedOverlayImage &anim, int nDraws)
    {
        std::vector<int> v;
        for (int i = 0; i < nDraws; ++i) {
            anim.Draw();
            v.push_back(anim.GetCurrentFrame());
            g_ullNow += 16;
        }
        return v;
    }
    static int FirstDrawOf(const std::vector<int> &v, int nFrame, int nFrom = 0)
    {
        for (size_t i = nFrom; i < v.size(); ++i)
            if (v[i] == nFrame)
                return (int)i;
        return -1;
    }

    static std::string s_strDir, s_Three, s_Two;
    COverlayRenderer m_Renderer;
};
std::string OverlayAnimation::s_strDir, OverlayAnimation::s_Three, OverlayAnimation::s_Two;

TEST_F(OverlayAnimation, LoopsByTheClock)
{
    CAnimatedOverlayImage anim(&m_Renderer);
    anim.Draw(); // nothing loaded: nothing drawn, nothing advanced
    EXPECT_EQ(anim.GetCurrentFrame(), -1);
    ASSERT_TRUE(anim.BLoad(s_Three.data(), (int32)s_Three.size()));
    ASSERT_EQ(anim.GetFrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(anim.GetDelay(i), 100);
        ASSERT_NE(anim.GetFrame(i), nullptr);
        EXPECT_EQ(anim.GetFrame(i)->GetWidth(), 16);
    }
    std::vector<int> v = Run(anim, 30);
    EXPECT_EQ(v[0], 0);
    // Frame 1 from the first draw at least 100 ms after the first (draw 7 at 112 ms).
    EXPECT_EQ(FirstDrawOf(v, 1), 7);
    EXPECT_EQ(FirstDrawOf(v, 2), 14);
    EXPECT_EQ(FirstDrawOf(v, 0, 14), 21) << "wraps to frame 0";
}

TEST_F(OverlayAnimation, WithoutLoopingStaysOnTheLastFrame)
{
    CAnimatedOverlayImage anim(&m_Renderer);
    anim.SetLooping(false);
    ASSERT_TRUE(anim.BLoad(s_Three.data(), (int32)s_Three.size()));
    std::vector<int> v = Run(anim, 40);
    EXPECT_EQ(FirstDrawOf(v, 2), 14);
    EXPECT_EQ(FirstDrawOf(v, 0, 14), -1);
    EXPECT_EQ(v.back(), 2);
}

TEST_F(OverlayAnimation, ZeroDelayAdvancesEveryDraw)
{
    // SDL_image reports GIF delays under 20 ms as 100 ms, so the zero delays are set directly.
    std::string gif = WithZeroDelays(s_Three);
    CAnimatedOverlayImage decoded(&m_Renderer);
    ASSERT_TRUE(decoded.BLoad(gif.data(), (int32)gif.size()));
    EXPECT_EQ(decoded.GetDelay(0), 100);
    CAnimatedOverlayImage anim(&m_Renderer);
    uint8 px[4] = {255, 255, 255, 255};
    for (int i = 0; i < 3; ++i)
        anim.AddFrameForTesting(m_Renderer.CreateImageFromRGBA(px, 1, 1), 0);
    EXPECT_EQ(Run(anim, 5), (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(OverlayAnimation, ReloadWithFewerFramesRestartsAtZero)
{
    CAnimatedOverlayImage anim(&m_Renderer);
    ASSERT_TRUE(anim.BLoad(s_Three.data(), (int32)s_Three.size()));
    Run(anim, 16);
    EXPECT_EQ(anim.GetCurrentFrame(), 2);
    EXPECT_FALSE(anim.BLoad("GIF89a broken", 13)); // a failed load keeps the frames
    EXPECT_EQ(anim.GetFrameCount(), 3);
    ASSERT_TRUE(anim.BLoad(s_Two.data(), (int32)s_Two.size()));
    ASSERT_EQ(anim.GetFrameCount(), 2);
    EXPECT_EQ(anim.GetCurrentFrame(), -1);
    std::vector<int> v = Run(anim, 20);
    EXPECT_EQ(v[0], 0);
    for (int n : v)
        EXPECT_LT(n, 2);
    EXPECT_EQ(m_Renderer.GetImageCount(), 2);
    anim.Clear();
    EXPECT_EQ(anim.GetFrameCount(), 0);
    EXPECT_EQ(m_Renderer.GetImageCount(), 0);
    anim.Draw(); // nothing left to draw
}

TEST_F(OverlayAnimation, CanvasLargerThanTheImageLimitIsRefused)
{
    // Frames are decoded onto a canvas of the header's size: a file of a few kilobytes asking
    // for 8976 x 40010 took gigabytes and seconds per frame. Over the still images' limit on
    // either side it is refused, and what was loaded stays.
    CAnimatedOverlayImage anim(&m_Renderer);
    ASSERT_TRUE(anim.BLoad(s_Two.data(), (int32)s_Two.size()));
    for (unsigned unWidth : {k_unMaxImageSide + 1, 0xFFFFu}) {
        std::string gif = s_Three;
        gif[6] = (char)(unWidth & 0xFF);
        gif[7] = (char)(unWidth >> 8);
        EXPECT_FALSE(anim.BLoad(gif.data(), (int32)gif.size())) << unWidth;
        EXPECT_EQ(anim.GetFrameCount(), 2);
    }
    std::string gif = s_Three;
    gif[6] = (char)(k_unMaxImageSide & 0xFF); // at the limit: loaded
    gif[7] = (char)(k_unMaxImageSide >> 8);
    ASSERT_TRUE(anim.BLoad(gif.data(), (int32)gif.size()));
    EXPECT_EQ(anim.GetFrameCount(), 3);
}

} // namespace
