// Toasts and the start-up tip in kelvolink's real window: kelvolink streams from the demo host
// under a private 1920x1080 X server, keys come from xdotool, and the screen is read back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names its result type with a macro, which would break protobuf's util::Status in the
// sources compiled after this one in a unit; nothing here uses the name.
#undef Status

#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tests/common/removedatexit.h"

namespace
{

// The screen (or one window) as RGB rows.
struct Shot_t {
    int m_nWidth = 0, m_nHeight = 0;
    std::string m_sRGB;
    bool BValid() const { return m_nWidth > 0 && m_sRGB.size() == (size_t)m_nWidth * m_nHeight * 3; }
    bool BLit(int x, int y) const
    {
        const uint8 *p = (const uint8 *)m_sRGB.data() + ((size_t)y * m_nWidth + x) * 3;
        return p[0] > 8 || p[1] > 8 || p[2] > 8;
    }
    const uint8 *Pixel(int x, int y) const { return (const uint8 *)m_sRGB.data() + ((size_t)y * m_nWidth + x) * 3; }
    // Bounding box of the lit pixels; false when there are none.
    bool BBounds(int *px0, int *py0, int *px1, int *py1) const
    {
        *px0 = m_nWidth, *py0 = m_nHeight, *px1 = -1, *py1 = -1;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                if (BLit(x, y)) {
                    *px0 = std::min(*px0, x), *py0 = std::min(*py0, y);
                    *px1 = std::max(*px1, x), *py1 = std::max(*py1, y);
                }
        return *px1 >= 0;
    }
    int LitInRow(int y, int x0, int x1) const
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += BLit(x, y);
        return n;
    }
};

class KelvolinkToasts : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Xvfb.BValid()) << "Xvfb did not start";
        m_sDir = RemovedAtExit(std::string(testing::TempDir()) + "/kelvolink_toasts_" + std::to_string(getpid()));
        mkdir(m_sDir.c_str(), 0700);
        m_sX = "DISPLAY=" + m_Xvfb.Display() + " ";
    }
    void TearDown() override
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
    }
    // The screen (or the window sWindow) read straight from the X server: fast enough to take
    // several pictures a second on a busy machine. bSave also writes it as sName.png.
    Shot_t Capture(const std::string &sName, const std::string &sWindow = "", bool bSave = true, int nX = 0, int nY = 0,
                   int nW = 0, int nH = 0)
    {
        Shot_t shot;
        if (!m_pDisplay)
            m_pDisplay = XOpenDisplay(m_Xvfb.Display().c_str());
        if (!m_pDisplay)
            return shot;
        Window window = sWindow.empty() ? DefaultRootWindow(m_pDisplay) : (Window)strtoul(sWindow.c_str(), nullptr, 10);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_pDisplay, window, &attributes))
            return shot;
        // A part of it when asked: a small read keeps up with a one-second hold on a busy machine.
        XImage *pImage = XGetImage(m_pDisplay, window, nX, nY, nW ? nW : attributes.width, nH ? nH : attributes.height,
                                   AllPlanes, ZPixmap);
        if (!pImage)
            return shot;
        shot.m_nWidth = pImage->width;
        shot.m_nHeight = pImage->height;
        shot.m_sRGB.resize((size_t)shot.m_nWidth * shot.m_nHeight * 3);
        for (int y = 0; y < shot.m_nHeight; ++y) {
            const uint8 *pRow = (const uint8 *)pImage->data + (size_t)y * pImage->bytes_per_line;
            char *p = &shot.m_sRGB[(size_t)y * shot.m_nWidth * 3];
            for (int x = 0; x < shot.m_nWidth; ++x, p += 3) {
                // 24-bit screens come as 32-bit pixels, blue in the lowest byte.
                unsigned long px = pImage->bits_per_pixel == 32 ? *(const uint32 *)(pRow + (size_t)x * 4) : XGetPixel(pImage, x, y);
                p[0] = (char)((px >> 16) & 0xFF), p[1] = (char)((px >> 8) & 0xFF), p[2] = (char)(px & 0xFF);
            }
        }
        XDestroyImage(pImage);
        if (bSave)
            Save(shot, sName);
        return shot;
    }
    void Save(const Shot_t &shot, const std::string &sName)
    {
        SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormatFrom((void *)shot.m_sRGB.data(), shot.m_nWidth, shot.m_nHeight,
                                                                   24, shot.m_nWidth * 3, SDL_PIXELFORMAT_RGB24);
        if (pSurface) {
            IMG_SavePNG(pSurface, (m_sDir + "/" + sName + ".png").c_str());
            SDL_FreeSurface(pSurface);
        }
    }
    std::string FindWindow()
    {
        std::string s = RunCommandOutput(m_sX + "xdotool search --onlyvisible --name 'Stream' 2>/dev/null");
        return s.substr(0, s.find('\n'));
    }
    std::string RecentTips()
    {
        std::string sPath = RunCommandOutput("find '" + m_sDir + "' -name recent_tips.txt 2>/dev/null");
        sPath = sPath.substr(0, sPath.find('\n'));
        return sPath.empty() ? std::string("(none)") : ReadFile(sPath);
    }
    // The tip panel: a lit strip across the whole bottom, black above it (no artwork cached).
    static bool BShowsTipStrip(const Shot_t &shot)
    {
        if (!shot.BValid())
            return false;
        const int w = shot.m_nWidth, h = shot.m_nHeight;
        return shot.LitInRow(h - 8, 0, w) > w * 9 / 10 && shot.LitInRow(h / 3, 0, w) == 0 &&
               shot.LitInRow(h * 2 / 3, 0, w) == 0;
    }
    std::vector<std::string> Player(bool bFullscreenNoVideo, int nPort)
    {
        std::vector<std::string> v;
        if (bFullscreenNoVideo)
            v = {"--fullscreen", "--disable-video"};
        else
            v = {"--windowed", "--size", "1280x720"};
        std::vector<std::string> vecServer = {"--transport", "k_EStreamTransportUDP", "--server",
                                              "127.0.0.1:" + std::to_string(nPort), k_szDemoSessionKeyHex};
        v.insert(v.end(), vecServer.begin(), vecServer.end());
        return v;
    }

    CXvfbDisplay m_Xvfb;
    Display *m_pDisplay = nullptr;
    std::string m_sDir, m_sX;
};

// Where the toast sits on the 1920x1080 screen once fully in.
constexpr int k_nToastTop = 712, k_nToastH = 113;

TEST_F(KelvolinkToasts, StartupTipThenKeyboardHintAndHoldToastInTheWindow)
{
    // Two runs against a host offering only a codec the player does not take: no picture comes,
    // so the start-up screen stays. The first shows the tip of a user without a controller who
    // did not come from a link; in the second every tip has been seen, so the history starts
    // over and shows it again, and the file stays the same.
    for (int nRun = 1; nRun <= 2; ++nRun) {
        SCOPED_TRACE("run " + std::to_string(nRun));
        const std::string sTag = "tip_" + std::to_string(nRun);
        CDemoHostProcess host({"--duration", "60", "--video-codecs", "hevc"});
        ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
        CKelvolinkProcess player(m_Xvfb, Player(false, host.GetPort()), m_sDir, {"SDL_AUDIODRIVER=dummy"},
                                 "kelvolink_" + sTag + ".out");
        std::string sWindow;
        ASSERT_TRUE(WaitFor([&] { return !(sWindow = FindWindow()).empty(); }, 120)) << player.Output();
        Shot_t shot;
        EXPECT_TRUE(WaitFor([&] { return BShowsTipStrip(shot = Capture(sTag, sWindow)); }, 60))
            << "no tip strip in " << m_sDir << "/" << sTag << ".png\n"
            << player.Output();
        EXPECT_EQ(shot.m_nWidth, 1280);
        EXPECT_TRUE(WaitFor([&] { return RecentTips() == "25\n"; }, 30)) << RecentTips();
    }

    // Fullscreen without video: the screen is black but for the overlays. (Without a window
    // manager the X window is given the screen's size here, as a desktop would.)
    CDemoHostProcess host({"--duration", "90"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CKelvolinkProcess player(m_Xvfb, Player(true, host.GetPort()), m_sDir, {"SDL_AUDIODRIVER=dummy"},
                             "kelvolink_toasts.out");
    std::string sWindow;
    ASSERT_TRUE(WaitFor([&] { return !(sWindow = FindWindow()).empty(); }, 120)) << player.Output();
    RunCommandOutput(m_sX + "xdotool windowmove " + sWindow + " 0 0 windowsize " + sWindow + " 1920 1080 2>/dev/null");
    ASSERT_TRUE(WaitFor([&] { return RunCommandOutput(m_sX + "xdotool getwindowgeometry " + sWindow).find("1920x1080") !=
                                     std::string::npos; },
                        60));
    // The start-up screen ends a little after the stream starts: the screen goes black.
    Shot_t shot;
    int x0, y0, x1, y1;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (player.Output().find("-> Streaming") == std::string::npos)
                return false;
            shot = Capture("streaming");
            return shot.BValid() && !shot.BBounds(&x0, &y0, &x1, &y1);
        },
        120))
        << m_sDir << "/streaming.png\n"
        << player.Output();

    // A key: the keyboard hint slides in and stays at the bottom left, 170 units above the edge.
    RunCommandOutput(m_sX + "xdotool windowfocus --sync " + sWindow + " key a 2>/dev/null");
    // Taken once it is fully in (the slide takes half a second; it then holds for six).
    bool bIn = WaitFor(
        [&] {
            shot = Capture("hint");
            return shot.BValid() && shot.BBounds(&x0, &y0, &x1, &y1) && x0 == 0 && std::abs(x1 - 449) <= 2;
        },
        60);
    ASSERT_TRUE(bIn) << "no hint toast fully in, in " << m_sDir << "/hint.png\n" << player.Output();
    EXPECT_EQ(x0, 0);
    EXPECT_NEAR(x1, 449, 2);
    EXPECT_NEAR(y0, 712, 2);
    EXPECT_NEAR(y1, 824, 2);
    const Shot_t hint = shot;

    // Holding Escape: the hold toast (its ring where the keyboard icon was) until the menu bar
    // opens a second later and hides it. Screens are taken from the key press on and each is
    // checked as it comes (a fast build takes hundreds a second), until one shows the ring.
    auto BShowsRing = [&](const Shot_t &s) {
        int a0, b0, a1, b1;
        if (!s.BValid() || !s.BBounds(&a0, &b0, &a1, &b1) || a0 != 0 || std::abs(a1 - 449) > 2)
            return false;
        // The icon end of the toast differs from the hint's (ring instead of keyboard).
        int nDiffer = 0;
        for (int y = k_nToastTop; y < k_nToastTop + k_nToastH; ++y)
            for (int x = 330; x < 450; ++x) {
                const uint8 *p = s.Pixel(x, y - (k_nToastTop - 8)), *q = hint.Pixel(x, y);
                nDiffer += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            }
        return nDiffer > 100;
    };
    std::atomic<bool> bCapturing{true};
    std::atomic<int> nRingShots{0}, nHoldShots{0};
    std::thread capture([&] {
        while (bCapturing.load() && nRingShots.load() == 0) {
            Shot_t s = Capture("hold", "", false, 0, k_nToastTop - 8, 460, k_nToastH + 16);
            ++nHoldShots;
            if (BShowsRing(s) && nRingShots++ == 0)
                Save(s, "hold");
        }
    });
    RunCommandOutput(m_sX + "xdotool keydown Escape 2>/dev/null");
    WaitFor([&] { return nRingShots.load() > 0; }, 30);
    bCapturing = false;
    capture.join();
    // The menu bar opens along the bottom, below where the toast was: the toast's place turns
    // black and the bar is drawn under it.
    bool bBlack = WaitFor(
        [&] {
            Shot_t place = Capture("after_hold_place", "", false, 0, k_nToastTop - 8, 460, k_nToastH + 16);
            return place.BValid() && !place.BBounds(&x0, &y0, &x1, &y1);
        },
        30);
    RunCommandOutput(m_sX + "xdotool keyup Escape 2>/dev/null");
    shot = Capture("after_hold");
    EXPECT_TRUE(bBlack) << "the opened menu bar hides the toast: " << m_sDir << "/after_hold.png";
    ASSERT_TRUE(shot.BValid() && shot.BBounds(&x0, &y0, &x1, &y1)) << "no menu bar in " << m_sDir << "/after_hold.png";
    EXPECT_EQ(x0, 0) << m_sDir << "/after_hold.png";
    EXPECT_GT(y0, k_nToastTop + k_nToastH) << m_sDir << "/after_hold.png";
    EXPECT_GE(y1, 1060) << m_sDir << "/after_hold.png";
    EXPECT_GT(nRingShots.load(), 0) << nHoldShots.load() << " screens taken during the hold; none showed the ring";
}

} // namespace
