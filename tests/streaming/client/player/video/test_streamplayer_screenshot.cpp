// What a user sees: kelvolink in a real window against the demo host streaming an ffmpeg-made
// still, the window made taller with xdotool, a screenshot taken with imagemagick and compared
// with libavcodec's own decode of the clip; F8 sends a snapshot of the window to the host.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kelvomessages_farcast.pb.h"
#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tests/common/removedatexit.h"

namespace {

std::string Hex(const std::string &s)
{
    static const char rgch[] = "0123456789abcdef";
    std::string sOut;
    for (unsigned char c : s) {
        sOut += rgch[c >> 4];
        sOut += rgch[c & 15];
    }
    return sOut;
}

uint8 Clamp8(double v)
{
    return (uint8)(v < 0 ? 0 : v > 255 ? 255 : lround(v));
}

// BT.601 limited range to RGB, chroma taken at the nearest sample.
std::vector<uint8> YUV420ToRGB(const std::string &sYUV, int w, int h)
{
    std::vector<uint8> vec((size_t)w * h * 3);
    const uint8 *pY = (const uint8 *)sYUV.data(), *pU = pY + (size_t)w * h, *pV = pU + (size_t)w * h / 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double Y = 1.164 * (pY[(size_t)y * w + x] - 16);
            double U = pU[(size_t)(y / 2) * (w / 2) + x / 2] - 128, V = pV[(size_t)(y / 2) * (w / 2) + x / 2] - 128;
            uint8 *p = &vec[((size_t)y * w + x) * 3];
            p[0] = Clamp8(Y + 1.596 * V);
            p[1] = Clamp8(Y - 0.392 * U - 0.813 * V);
            p[2] = Clamp8(Y + 2.017 * U);
        }
    }
    return vec;
}

} // namespace

TEST(PlayerScreenshot, LetterboxedStillMatchesLibavcodecAndF8SendsTheWindow)
{
    std::string sDir = RemovedAtExit(std::string(testing::TempDir()) + "/player_screenshot_" + std::to_string(getpid()));
    mkdir(sDir.c_str(), 0700);
    std::string sDumps = sDir + "/dumps";
    mkdir(sDumps.c_str(), 0700);

    // A smooth still, H.264, with a keyframe every 10 frames so a late joiner soon has one.
    std::string sClip = sDir + "/still.mp4", sRef = sDir + "/still.yuv";
    int nStatus = 0;
    RunCommandOutput("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"nullsrc=s=1280x720:r=30,"
                     "geq=lum='128+80*sin(X/90)*cos(Y/70)':cb='128+50*sin(X/200+1)':cr='128+50*cos(Y/160)'\" "
                     "-frames:v 30 -c:v libx264 -preset veryfast -crf 16 -g 10 -bf 0 -pix_fmt yuv420p '" +
                         sClip + "' 2>&1",
                     &nStatus);
    ASSERT_EQ(nStatus, 0) << "ffmpeg could not make the clip";
    RunCommandOutput("ffmpeg -nostdin -loglevel error -y -i '" + sClip +
                         "' -frames:v 1 -f rawvideo -pix_fmt yuv420p '" + sRef + "' 2>&1",
                     &nStatus);
    ASSERT_EQ(nStatus, 0);
    std::string sYUV = ReadFile(sRef);
    ASSERT_EQ(sYUV.size(), (size_t)1280 * 720 * 3 / 2);
    std::vector<uint8> vecRef = YUV420ToRGB(sYUV, 1280, 720);

    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    CDemoHostProcess host({"--video-file", sClip, "--duration", "180", "--debug-dump-dir", sDumps});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";

    CStreamingClientConfig settings;
    settings.set_enable_performance_overlay(true);
    std::string sPrefs = sDir + "/prefs";
    mkdir(sPrefs.c_str(), 0700);
    CKelvolinkProcess kelvolink(xvfb,
                                {"--settingsdata", Hex(settings.SerializeAsString()), "--windowed", "--size", "1280x720",
                                 "--transport", "k_EStreamTransportUDP", "--server",
                                 "127.0.0.1:" + std::to_string(host.GetPort()), k_szDemoSessionKeyHex},
                                sPrefs);
    std::string sX = "DISPLAY=" + xvfb.Display() + " ";
    std::string sWindow;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::string s = RunCommandOutput(sX + "xdotool search --onlyvisible --name 'Streaming' 2>/dev/null");
            sWindow = s.substr(0, s.find('\n'));
            return !sWindow.empty();
        },
        120))
        << kelvolink.Output();
    // Video is flowing once the host has frame statistics or the log shows the stream.
    ASSERT_TRUE(WaitFor([&] { return kelvolink.Output().find("Session state Connecting -> Streaming") != std::string::npos ||
                                     kelvolink.Output().find("-> Streaming") != std::string::npos; },
                        120))
        << kelvolink.Output();
    // At the screen's top, so the whole 960 rows are on the 1080-row screen.
    RunCommandOutput(sX + "xdotool windowmove " + sWindow + " 0 0 windowsize " + sWindow + " 1280 960");
    ASSERT_TRUE(WaitFor(
        [&] {
            std::string s = RunCommandOutput(sX + "xdotool getwindowgeometry " + sWindow);
            return s.find("1280x960") != std::string::npos;
        },
        60));

    // The picture settles once the resize has been drawn: compare until it matches (bounded).
    std::string sShot = sDir + "/window.png", sRGB = sDir + "/window.rgb";
    double flPSNR = 0;
    int nBlackTop = 0, nBlackBottom = 0;
    bool bMatched = WaitFor(
        [&] {
            RunCommandOutput("rm -f '" + sRGB + "'; " + sX + "import -window " + sWindow + " '" + sShot + "' && convert '" +
                             sShot + "' -depth 8 rgb:'" + sRGB + "'");
            std::string s = ReadFile(sRGB);
            if (s.size() != (size_t)1280 * 960 * 3)
                return false;
            const uint8 *p = (const uint8 *)s.data();
            // The performance overlay (stored on, detailed) covers the bottom strip, 960 x
            // 256 / 720 rows: its text in the left half (short lines, at most about 60 cells
            // here) and the latency graph in the right half. The bottom bar is judged where
            // neither reaches (x 480 to 599), the picture above the strip.
            const int nStripTop = 960 - 960 * 256 / 720;
            auto RowBlack = [&](int y) {
                int x0 = y >= nStripTop ? 480 : 0, x1 = y >= nStripTop ? 600 : 1280;
                for (int x = x0 * 3; x < x1 * 3; ++x)
                    if (p[(size_t)y * 1280 * 3 + x] != 0)
                        return false;
                return true;
            };
            nBlackTop = nBlackBottom = 0;
            while (nBlackTop < 960 && RowBlack(nBlackTop))
                ++nBlackTop;
            while (nBlackBottom < 960 && RowBlack(959 - nBlackBottom))
                ++nBlackBottom;
            double flSum = 0;
            size_t nSamples = 0;
            for (size_t i = 0; i < vecRef.size(); ++i) {
                if (120 + (int)(i / 3 / 1280) >= nStripTop)
                    break;
                double d = (double)p[(size_t)120 * 1280 * 3 + i] - vecRef[i];
                flSum += d * d;
                ++nSamples;
            }
            double flMSE = flSum / (double)nSamples;
            flPSNR = flMSE > 0 ? 10.0 * log10(255.0 * 255.0 / flMSE) : 99.0;
            return nBlackTop == 120 && nBlackBottom == 120 && flPSNR >= 30.0;
        },
        60);
    EXPECT_TRUE(bMatched) << "black rows " << nBlackTop << " top, " << nBlackBottom << " bottom; PSNR " << flPSNR
                          << " dB; screenshot " << sShot << "\n"
                          << kelvolink.Output();
    EXPECT_EQ(nBlackTop, 120);
    EXPECT_EQ(nBlackBottom, 120);
    EXPECT_GE(flPSNR, 30.0);

    // The desktop as the host was told it: 1920x1080 at 59.90 Hz.
    bool bLimit = WaitFor(
        [&] {
            for (const DemoHostRecord_t &r : host.Records("control")) {
                size_t n = r.Field(2).find("display_limit {");
                if (n != std::string::npos &&
                    r.Field(2).find("mode { width: 1920 height: 1080 refresh_rate_numerator: 5990 "
                                    "refresh_rate_denominator: 100 }",
                                    n) != std::string::npos)
                    return true;
            }
            return false;
        },
        30);
    EXPECT_TRUE(bLimit);

    // F8 (the overlay was stored on, so it starts detailed) sends the window as PNG.
    RunCommandOutput(sX + "xdotool windowfocus --sync " + sWindow + " key F8 2>&1");
    std::string sDump = sDumps + "/debugdump-1.png";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(sDump).size() > 8; }, 60)) << kelvolink.Output();
    std::string sIdentify = RunCommandOutput("identify -format '%w %h %m' '" + sDump + "' 2>&1");
    EXPECT_EQ(sIdentify, "1280 960 PNG") << sIdentify;

    EXPECT_TRUE(kelvolink.BRunning());
    kelvolink.End();
    std::string sOut = kelvolink.Output();
    EXPECT_EQ(sOut.find("ERROR: AddressSanitizer"), std::string::npos) << sOut;
    EXPECT_EQ(sOut.find("runtime error:"), std::string::npos) << sOut;
}
