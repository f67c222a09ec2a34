// Real keys, pointer moves and clicks from xdotool into kelvolink's window under a private X
// server, checked in the demo host's message log; the host also sends a scripted cursor message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tests/common/removedatexit.h"

namespace {

// xdotool runs in a UTF-8 locale whatever the test's environment: it reads the text it types in
// the locale's encoding, and in the C locale "é" (two bytes here) typed nothing.
std::string X(const CXvfbDisplay &xvfb, const std::string &sArgs)
{
    return RunCommandOutput("DISPLAY=" + xvfb.Display() + " LC_ALL=C.UTF-8 xdotool " + sArgs + " 2>/dev/null");
}

// "key" records of one message name in the host's log, with their text.
std::vector<DemoHostRecord_t> Controls(const CDemoHostProcess &host, const std::string &sName)
{
    std::vector<DemoHostRecord_t> vec;
    for (const DemoHostRecord_t &r : host.Records("control"))
        if (r.Field(1).find(sName) != std::string::npos)
            vec.push_back(r);
    return vec;
}

uint64 EventTime(const CDemoHostProcess &host, const std::string &sEvent)
{
    for (const DemoHostRecord_t &r : host.Records("event"))
        if (r.Field(0) == sEvent)
            return r.m_nMs;
    return 0;
}

// The input messages the host saw, for failure messages.
std::string InputDump(const CDemoHostProcess &host)
{
    std::string s;
    for (const DemoHostRecord_t &r : host.Records("control"))
        if (r.Field(1).find("Input") != std::string::npos || r.Field(1).find("Cursor") != std::string::npos)
            s += std::to_string(r.m_nMs) + " " + r.Field(1) + " " + r.Field(2) + "\n";
    return s;
}

bool BHasField(const DemoHostRecord_t &r, const std::string &s)
{
    return (" " + r.Field(2) + " ").find(" " + s + " ") != std::string::npos;
}

std::vector<std::string> PlayerArgs(const CDemoHostProcess &host)
{
    return {"--transport", "k_EStreamTransportUDP", "--server", "127.0.0.1:" + std::to_string(host.GetPort()),
            k_szDemoSessionKeyHex};
}

std::vector<std::string> PlayerEnv(const std::string &sPrefs)
{
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sPrefs + "/audio.raw"};
}

// Finds the player's window, waits for the stream (the host's first cursor step) and for the
// start-up screen to close (input reaches the host only then), and focuses the window.
void WaitUntilInputReachesHost(const CXvfbDisplay &xvfb, const CDemoHostProcess &host, CKelvolinkProcess &player,
                               std::string *psWindow)
{
    ASSERT_TRUE(WaitFor(
        [&] {
            std::string s = X(xvfb, "search --onlyvisible --class kelvolink");
            *psWindow = s.substr(0, s.find('\n'));
            return !psWindow->empty();
        },
        120))
        << player.Output();
    ASSERT_TRUE(WaitFor([&] { return EventTime(host, "cursor step 1") != 0; }, 120)) << player.Output();
    // The start-up screen (and the tip it shows) closes first.
    ASSERT_TRUE(WaitFor([&] { return player.Output().find("Start-up screen closed") != std::string::npos; }, 60))
        << player.Output();
    X(xvfb, "windowfocus --sync " + *psWindow);
}

} // namespace

TEST(KelvolinkInput, KeysPointerAndHostCursorsEndToEnd)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    std::string sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/kelvolink_input_" + std::to_string(getpid()));
    mkdir(sPrefs.c_str(), 0700);
    // The host selects a cursor it never sent.
    std::string sScript = sPrefs + "/cursor.txt";
    std::ofstream(sScript) << "0.5 set 42\n";
    // 640 x 360 fills the 1280 x 720 window.
    CDemoHostProcess host({"--duration", "60", "--width", "640", "--height", "360", "--cursor-script", sScript});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CKelvolinkProcess player(xvfb, PlayerArgs(host), sPrefs, PlayerEnv(sPrefs));
    std::string sWindow;
    ASSERT_NO_FATAL_FAILURE(WaitUntilInputReachesHost(xvfb, host, player, &sWindow));
    // The player answers an unknown cursor id with one request for its image.
    ASSERT_TRUE(WaitFor([&] { return !Controls(host, "GetCursorImage").empty(); }, 30));

    X(xvfb, "key a");
    X(xvfb, "keydown shift keydown a keyup shift keyup a");
    X(xvfb, "mousemove --window " + sWindow + " 320 200");
    ASSERT_TRUE(WaitFor([&] { return !Controls(host, "MouseMotion").empty(); }, 30));
    X(xvfb, "click 1");
    ASSERT_TRUE(WaitFor([&] { return !Controls(host, "MouseUp").empty(); }, 30)) << InputDump(host) << player.Output();

    std::vector<DemoHostRecord_t> vecDown = Controls(host, "KeyDown"), vecUp = Controls(host, "KeyUp");
    ASSERT_GE(vecDown.size(), 3u);
    ASSERT_GE(vecUp.size(), 3u);
    EXPECT_TRUE(BHasField(vecDown[0], "scancode: 4") && BHasField(vecDown[0], "keycode: 97")) << vecDown[0].Field(2);
    EXPECT_TRUE(BHasField(vecUp[0], "scancode: 4") && BHasField(vecUp[0], "keycode: 97")) << vecUp[0].Field(2);
    // Shift down, A down, Shift up, A up: A's release carries 'A'.
    EXPECT_TRUE(BHasField(vecDown[1], "scancode: 225")) << vecDown[1].Field(2);
    EXPECT_TRUE(BHasField(vecDown[2], "scancode: 4") && BHasField(vecDown[2], "keycode: 65")) << vecDown[2].Field(2);
    EXPECT_TRUE(BHasField(vecUp[1], "scancode: 225")) << vecUp[1].Field(2);
    EXPECT_TRUE(BHasField(vecUp[2], "scancode: 4") && BHasField(vecUp[2], "keycode: 65")) << vecUp[2].Field(2);

    std::vector<DemoHostRecord_t> vecMotion = Controls(host, "MouseMotion");
    const DemoHostRecord_t &last = vecMotion.back();
    // With the video filling the window, a window point (x, y) is (x / (W - 1), y / (H - 1)).
    auto Value = [](const std::string &sText, const char *pszField) {
        size_t n = sText.find(pszField);
        return n == std::string::npos ? -1.0 : atof(sText.c_str() + n + strlen(pszField));
    };
    EXPECT_NEAR(Value(last.Field(2), "x_normalized: "), 320.0 / 1279.0, 1e-5) << last.Field(2);
    EXPECT_NEAR(Value(last.Field(2), "y_normalized: "), 200.0 / 719.0, 1e-5) << last.Field(2);

    std::vector<DemoHostRecord_t> vecMouseDown = Controls(host, "MouseDown"), vecMouseUp = Controls(host, "MouseUp");
    ASSERT_EQ(vecMouseDown.size(), 1u);
    ASSERT_EQ(vecMouseUp.size(), 1u);
    EXPECT_TRUE(BHasField(vecMouseDown[0], "button: k_EStreamMouseButtonLeft")) << vecMouseDown[0].Field(2);

    EXPECT_EQ(Controls(host, "KeyDown").size(), 3u) << InputDump(host);
    EXPECT_EQ(Controls(host, "GetCursorImage").size(), 1u);

    // Alt+Return in a window toggles fullscreen; only Alt reaches the host.
    X(xvfb, "key alt+Return");
    ASSERT_TRUE(WaitFor([&] { return Controls(host, "KeyUp").size() >= 4u; }, 30));
    std::vector<DemoHostRecord_t> vecKeys = Controls(host, "Key");
    for (const DemoHostRecord_t &r : vecKeys)
        EXPECT_FALSE(BHasField(r, "scancode: 40")) << r.Field(2);
    EXPECT_TRUE(BHasField(Controls(host, "KeyDown").back(), "scancode: 226")) << Controls(host, "KeyDown").back().Field(2);

    EXPECT_EQ(player.Wait(1), -1) << "still streaming";
}

namespace {

// The pointer's screen position, from xdotool.
bool PointerAt(const CXvfbDisplay &xvfb, int *pnX, int *pnY)
{
    std::string s = X(xvfb, "getmouselocation --shell");
    size_t nX = s.find("X="), nY = s.find("Y=");
    if (nX == std::string::npos || nY == std::string::npos)
        return false;
    *pnX = atoi(s.c_str() + nX + 2);
    *pnY = atoi(s.c_str() + nY + 2);
    return true;
}

} // namespace

TEST(KelvolinkInput, TypedTextAndALockedCursorEndToEnd)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    // é gets a key of its own before the player starts (the server keeps its map, -noreset), so
    // xdotool types it with that key. Without one xdotool maps a spare key for the moment of the
    // press only, and the player's X11 key lookup may read the map before or after that moment.
    int nStatus = -1;
    RunCommandOutput("DISPLAY=" + xvfb.Display() + " xmodmap -e 'keycode 248 = eacute Eacute' 2>&1", &nStatus);
    ASSERT_EQ(nStatus, 0) << "xmodmap";
    std::string sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/kelvolink_text_" + std::to_string(getpid()));
    mkdir(sPrefs.c_str(), 0700);
    // The host shows its cursor locked at the picture's centre.
    std::string sScript = sPrefs + "/cursor.txt";
    std::ofstream(sScript) << "0.5 show 0.5 0.5 locked\n";
    CDemoHostProcess host({"--duration", "60", "--width", "640", "--height", "360", "--cursor-script", sScript});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CKelvolinkProcess player(xvfb, PlayerArgs(host), sPrefs, PlayerEnv(sPrefs));
    std::string sWindow;
    ASSERT_NO_FATAL_FAILURE(WaitUntilInputReachesHost(xvfb, host, player, &sWindow));

    // Composed text goes as text: one InputText "é", no key message.
    X(xvfb, "type é");
    ASSERT_TRUE(WaitFor([&] { return !Controls(host, "InputText").empty(); }, 30)) << InputDump(host) << player.Output();
    std::vector<DemoHostRecord_t> vecText = Controls(host, "InputText");
    ASSERT_EQ(vecText.size(), 1u) << InputDump(host);
    // The log writes the text's UTF-8 bytes escaped or as they are.
    const std::string &sText = vecText[0].Field(2);
    EXPECT_TRUE(sText.find("\"\\303\\251\"") != std::string::npos || sText.find("\"\xc3\xa9\"") != std::string::npos) << sText;
    EXPECT_TRUE(Controls(host, "Key").empty()) << InputDump(host);

    // A shifted key beyond the letters carries the keycode the X keyboard map gives it: '!'.
    X(xvfb, "key shift+1");
    auto ShiftedOne = [&] {
        for (const DemoHostRecord_t &r : Controls(host, "KeyDown"))
            if (BHasField(r, "scancode: 30"))
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(ShiftedOne, 30)) << InputDump(host);
    for (const DemoHostRecord_t &r : Controls(host, "KeyDown")) {
        if (BHasField(r, "scancode: 30")) {
            EXPECT_TRUE(BHasField(r, "keycode: 33")) << r.Field(2);
        }
    }

    // Locked: the pointer is held on the cursor's pixel, the window's centre (the video fills it).
    std::string sGeometry = X(xvfb, "getwindowgeometry --shell " + sWindow);
    auto Value = [&](const char *pszKey) {
        size_t n = sGeometry.find(pszKey);
        return n == std::string::npos ? -1 : atoi(sGeometry.c_str() + n + strlen(pszKey));
    };
    int nWinX = Value("X="), nWinY = Value("Y="), nWidth = Value("WIDTH="), nHeight = Value("HEIGHT=");
    ASSERT_GT(nWidth, 0) << sGeometry;
    int nLockX = nWinX + int(0.5f * float(nWidth - 1)), nLockY = nWinY + int(0.5f * float(nHeight - 1));
    int nX = -1, nY = -1;
    auto BAtLock = [&] { return PointerAt(xvfb, &nX, &nY) && std::abs(nX - nLockX) <= 1 && std::abs(nY - nLockY) <= 1; };
    ASSERT_TRUE(WaitFor(BAtLock, 30)) << nX << "," << nY << " locked at " << nLockX << "," << nLockY;
    X(xvfb, "mousemove_relative 200 0");
    EXPECT_TRUE(WaitFor(BAtLock, 30)) << nX << "," << nY << " locked at " << nLockX << "," << nLockY;
    // A click after the move: once the host has it, every motion the move made has been handled.
    X(xvfb, "click 1");
    ASSERT_TRUE(WaitFor([&] { return !Controls(host, "MouseUp").empty(); }, 30)) << InputDump(host);
    EXPECT_TRUE(Controls(host, "MouseMotion").empty()) << InputDump(host);
    EXPECT_TRUE(BAtLock()) << nX << "," << nY;

    EXPECT_EQ(player.Wait(1), -1) << "still streaming";
}
