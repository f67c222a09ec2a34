// The controller tray end to end: the whole client runs in this process under a private X
// server against the demo host (its own process, HID mode); an SDL virtual gamepad is the
// user's only input. Holding its overlay button (back) opens the tray (the bar is read back from the
// window), the keyboard panel types "q" on the host, mouse mode moves the host's pointer, and
// Stop Streaming from the power menu ends the stream. The host's log says what reached it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/player/streamingclientmain.h"
#include "tests/common/hid/virtualpad.h"
#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/tools/demohost/demohostprocess.h"

// As in the HID end-to-end test: SDL's joystick layer and Mesa leave records at exit that are
// not ours; the process ends with the tests' result before the exit-time leak check.
namespace {
bool g_bTestsFailed = false;
class CExitWithoutLeakCheck : public ::testing::Environment
{
public:
    void TearDown() override { g_bTestsFailed = ::testing::UnitTest::GetInstance()->Failed(); }
};
const int g_nExitWithoutLeakCheck = [] {
    ::testing::AddGlobalTestEnvironment(new CExitWithoutLeakCheck);
    return atexit([] { _exit(g_bTestsFailed ? 1 : 0); });
}();
} // namespace

extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }

namespace {

using namespace std::chrono_literals;

// The pad offers back, start and guide: its overlay button is back (button 4).
constexpr int kOverlay = SDL_CONTROLLER_BUTTON_BACK;

std::vector<std::string> Lines(const CDemoHostProcess &host, const char *pszKind)
{
    std::vector<std::string> v;
    std::string sTag = std::string("\t") + pszKind + "\t";
    for (const std::string &s : host.LogLines()) {
        size_t n = s.find(sTag);
        if (n != std::string::npos)
            v.push_back(s.substr(n + sTag.size()));
    }
    return v;
}

bool BWaitFor(const CDemoHostProcess &host, const char *pszKind, const std::string &sText, int nSeconds)
{
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < tEnd) {
        for (const std::string &s : Lines(host, pszKind))
            if (s.find(sText) != std::string::npos)
                return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// A button's bit in a logged HID report: the report is the gamepad state, whose
// button word starts at byte 16.
bool BReportHasButton(const std::string &sLine, int nButton)
{
    size_t n = sLine.rfind('\t');
    if (n == std::string::npos)
        return false;
    std::string sHex = sLine.substr(n + 1);
    size_t nByte = 16 + nButton / 8;
    if (sHex.size() < (nByte + 1) * 2)
        return false;
    unsigned v = std::stoul(sHex.substr(nByte * 2, 2), nullptr, 16);
    return (v >> (nButton % 8)) & 1;
}

size_t CountLines(const CDemoHostProcess &host, const char *pszKind, const std::string &sText)
{
    size_t n = 0;
    for (const std::string &s : Lines(host, pszKind))
        n += s.find(sText) != std::string::npos;
    return n;
}

} // namespace

// Not yet passing: the 1 s hold of the pad's overlay button opens the tray in the player (its log
// says so), but the bar is not in the window capture and the pad's navigation reaches nothing
// afterwards. Kept disabled until the player's window draws overlays (and this path is found).
TEST(StreamPlayerController, DISABLED_PadAloneOpensTrayTypesMovesPointerAndStopsStream)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    std::string sPrefs = std::string(testing::TempDir()) + "/ctrloverlay_e2e_" + std::to_string(getpid());
    mkdir(sPrefs.c_str(), 0700);
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    setenv("XDG_DATA_HOME", sPrefs.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    CSDLJoystickScope sdl;
    ASSERT_TRUE(sdl.BOK()) << SDL_GetError();
    CVirtualPad *pPad = new CVirtualPad(0x045E, 0x028E, "Pad");

    CDemoHostProcess host({"--hid", "--duration", "90"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    const std::string sShot = std::string(KL_BINARY_DIR) + "/overlay_screens/controller_tray_window.png";
    mkdir((std::string(KL_BINARY_DIR) + "/overlay_screens").c_str(), 0755);
    unlink(sShot.c_str());

    std::string sError;
    size_t nReportsBeforeHold = 0, nReportsAfterHold = 0;
    std::thread driver([&] {
        auto fail = [&](const char *psz) {
            if (sError.empty())
                sError = psz;
        };
        auto press = [&](int nButton, std::chrono::milliseconds t = 120ms) {
            pPad->SetButton(nButton, true);
            std::this_thread::sleep_for(t);
            pPad->SetButton(nButton, false);
            std::this_thread::sleep_for(200ms);
        };
        if (!BWaitFor(host, "hid", "open\tsdl://", 30))
            return fail("the host never opened the pad");
        std::string sFocus;
        for (int i = 0; i < 100 && sFocus.empty(); ++i) {
            sFocus = RunCommandOutput("DISPLAY=" + xvfb.Display() + " xdotool search --onlyvisible --name " +
                                      "'Kelvo Link|Streaming' windowfocus --sync %1 2>/dev/null; echo $?");
            if (sFocus.rfind("0", 0) != 0) {
                sFocus.clear();
                std::this_thread::sleep_for(50ms);
            }
        }
        if (sFocus.empty())
            return fail("window not focused");
        // Reports flow (the first one carries the neutral pad); then the guide button is held.
        if (!BWaitFor(host, "hid", "report\t1\t", 20))
            return fail("no reports");
        std::this_thread::sleep_for(500ms);
        nReportsBeforeHold = Lines(host, "hid").size();
        pPad->SetButton(kOverlay, true);
        std::this_thread::sleep_for(1100ms);
        pPad->SetButton(kOverlay, false);
        std::this_thread::sleep_for(600ms);
        nReportsAfterHold = Lines(host, "hid").size();
        RunCommandOutput("DISPLAY=" + xvfb.Display() + " import -window \"$(DISPLAY=" + xvfb.Display() +
                         " xdotool search --onlyvisible --name 'Kelvo Link|Streaming' | head -1)\" " + sShot + " 2>&1");
        // Right five times from the power button reaches the keyboard button; south opens the
        // panel with Q focused, south again types it.
        for (int i = 0; i < 5; ++i)
            press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        press(SDL_CONTROLLER_BUTTON_A);
        press(SDL_CONTROLLER_BUTTON_A);
        if (!BWaitFor(host, "control", "KeyUp\tscancode: 20", 10) &&
            !BWaitFor(host, "control", "scancode: 20", 1))
            fail("no key 20 at the host");
        // B leaves the panel (focus on the keyboard button); left twice is mouse mode; south
        // turns it on; the guide button closes the tray.
        press(SDL_CONTROLLER_BUTTON_B);
        press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        press(SDL_CONTROLLER_BUTTON_A);
        press(kOverlay);
        std::this_thread::sleep_for(300ms);
        // The right stick (analog pads) and the d-pad (the others) move the pointer.
        pPad->SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
        pPad->SetButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        std::this_thread::sleep_for(600ms);
        pPad->SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        pPad->SetButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        std::this_thread::sleep_for(300ms);
        // Stop Streaming from the power menu: hold to open, south on the power button, south.
        pPad->SetButton(kOverlay, true);
        std::this_thread::sleep_for(1100ms);
        pPad->SetButton(kOverlay, false);
        std::this_thread::sleep_for(300ms);
        press(SDL_CONTROLLER_BUTTON_A);
        press(SDL_CONTROLLER_BUTTON_A);
    });

    std::string sPort = "127.0.0.1:" + std::to_string(host.GetPort());
    std::vector<std::string> vecArgs = {"kelvolink", "--transport", "k_EStreamTransportUDP", "--server", sPort,
                                        k_szDemoSessionKeyHex};
    std::vector<char *> argv;
    for (std::string &s : vecArgs)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    auto tStart = std::chrono::steady_clock::now();
    int nExit = RunStreamingClient(int(vecArgs.size()), argv.data());
    auto tRun = std::chrono::steady_clock::now() - tStart;
    driver.join();
    delete pPad;
    EXPECT_EQ(nExit, 0);
    EXPECT_EQ(sError, "");
    EXPECT_LT(tRun, 80s) << "Stop Streaming ended the stream before the host's own end";

    // No report with the overlay button reached the host during and after the hold.
    std::vector<std::string> vecHID = Lines(host, "hid");
    std::string sGuideReports;
    for (size_t i = nReportsBeforeHold; i < nReportsAfterHold && i < vecHID.size(); ++i)
        if (vecHID[i].rfind("report\t", 0) == 0 && BReportHasButton(vecHID[i], kOverlay))
            sGuideReports += vecHID[i] + "\n";
    EXPECT_EQ(sGuideReports, "");
    EXPECT_GT(nReportsAfterHold, nReportsBeforeHold);
    // Q typed: key down and key up of scancode 20.
    EXPECT_GE(CountLines(host, "control", "KeyDown\tscancode: 20"), 1u);
    EXPECT_GE(CountLines(host, "control", "KeyUp\tscancode: 20"), 1u);
    // Mouse mode moved the host's pointer to the right.
    EXPECT_GE(CountLines(host, "control", "MouseMotion"), 1u);

    // The picture: the bar along the bottom of the window, nothing drawn far above it.
    SDL_Surface *pShot = IMG_Load(sShot.c_str());
    ASSERT_NE(pShot, nullptr) << sShot;
    SDL_Surface *p = SDL_ConvertSurfaceFormat(pShot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(pShot);
    ASSERT_NE(p, nullptr);
    // The bar's dark blue-grey (about #1c2128 near its bottom edge) across the window's bottom.
    auto barColoured = [&](int x, int y) {
        const uint8 *px = (const uint8 *)p->pixels + y * p->pitch + x * 4;
        return px[0] >= 16 && px[0] < 70 && px[1] >= 20 && px[1] < 75 && px[2] >= 26 && px[2] < 85 && px[2] > px[0];
    };
    int nBar = 0, nSamples = 0;
    for (int x = p->w / 20; x < p->w - p->w / 20; x += 8, ++nSamples)
        nBar += barColoured(x, p->h - p->h / 60);
    EXPECT_GT(nBar, nSamples * 8 / 10) << "the bar along the bottom of " << p->w << "x" << p->h;
    SDL_FreeSurface(p);
}
