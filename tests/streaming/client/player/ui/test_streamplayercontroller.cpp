// The controller tray end to end: the whole client runs in this process under a private X
// server against the demo host (its own process, HID mode); an SDL virtual gamepad is the
// user's only input. Holding its overlay button (back) for 1.1 s opens the tray: the bar is read
// back from the window, and the host's log shows that no report carried the button.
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

// The bar's dark blue-grey (about #1c2128 near its bottom edge) across the bottom of a window
// capture: true when at least 80 % of a row of samples has it.
bool BBarInCapture(const std::string &sPath, std::string *pDetail)
{
    SDL_Surface *pShot = IMG_Load(sPath.c_str());
    if (!pShot)
        return false;
    SDL_Surface *p = SDL_ConvertSurfaceFormat(pShot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(pShot);
    if (!p)
        return false;
    auto barColoured = [&](int x, int y) {
        const uint8 *px = (const uint8 *)p->pixels + y * p->pitch + x * 4;
        return px[0] >= 16 && px[0] < 70 && px[1] >= 20 && px[1] < 75 && px[2] >= 26 && px[2] < 85 && px[2] > px[0];
    };
    int nBar = 0, nSamples = 0;
    for (int x = p->w / 20; x < p->w - p->w / 20; x += 8, ++nSamples)
        nBar += barColoured(x, p->h - p->h / 60);
    *pDetail = std::to_string(nBar) + " of " + std::to_string(nSamples) + " at " + std::to_string(p->w) + "x" +
               std::to_string(p->h);
    SDL_FreeSurface(p);
    return nSamples > 0 && nBar > nSamples * 8 / 10;
}

} // namespace

TEST(StreamPlayerController, OneSecondHoldOfThePadOpensTheBarAndHidesTheButtonFromTheHost)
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

    CDemoHostProcess host({"--hid", "--duration", "60"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    const std::string sShot = std::string(KL_BINARY_DIR) + "/overlay_screens/controller_tray_window.png";
    mkdir((std::string(KL_BINARY_DIR) + "/overlay_screens").c_str(), 0755);
    unlink(sShot.c_str());

    std::string sError, sBarDetail;
    std::atomic<bool> bClientDone{false};
    bool bBar = false;
    size_t nReportsBeforeHold = 0, nReportsAfterHold = 0;
    std::thread driver([&] {
        auto fail = [&](const char *psz) {
            if (sError.empty())
                sError = psz;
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
        if (!BWaitFor(host, "hid", "report\t1\t", 20))
            return fail("no reports");
        std::this_thread::sleep_for(500ms);
        nReportsBeforeHold = Lines(host, "hid").size();
        pPad->SetButton(kOverlay, true);
        std::this_thread::sleep_for(1100ms);
        pPad->SetButton(kOverlay, false);
        std::this_thread::sleep_for(300ms);
        nReportsAfterHold = Lines(host, "hid").size();
        // The player draws the bar on its next frames (a loaded machine may take a while).
        for (int i = 0; i < 40 && !bBar && !bClientDone.load(); ++i) {
            std::string sWindow = RunCommandOutput("DISPLAY=" + xvfb.Display() +
                                                   " xdotool search --onlyvisible --name 'Kelvo Link|Streaming' | head -1");
            while (!sWindow.empty() && (sWindow.back() == '\n' || sWindow.back() == ' '))
                sWindow.pop_back();
            if (sWindow.empty())
                break;
            RunCommandOutput("DISPLAY=" + xvfb.Display() + " timeout 20 import -window " + sWindow + " " + sShot + " 2>&1");
            bBar = BBarInCapture(sShot, &sBarDetail);
            if (!bBar)
                std::this_thread::sleep_for(200ms);
        }
    });

    std::string sPort = "127.0.0.1:" + std::to_string(host.GetPort());
    std::vector<std::string> vecArgs = {"kelvolink", "--transport", "k_EStreamTransportUDP", "--server", sPort,
                                        k_szDemoSessionKeyHex};
    std::vector<char *> argv;
    for (std::string &s : vecArgs)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    int nExit = RunStreamingClient(int(vecArgs.size()), argv.data());
    bClientDone = true;
    driver.join();
    delete pPad;
    EXPECT_EQ(nExit, 0);
    EXPECT_EQ(sError, "");
    EXPECT_TRUE(bBar) << "the bar along the bottom of the window: " << sBarDetail;

    // No report with the overlay button reached the host during and after the hold.
    std::vector<std::string> vecHID = Lines(host, "hid");
    std::string sOverlayReports;
    for (size_t i = nReportsBeforeHold; i < vecHID.size(); ++i)
        if (vecHID[i].rfind("report\t", 0) == 0 && BReportHasButton(vecHID[i], kOverlay))
            sOverlayReports += vecHID[i] + "\n";
    EXPECT_EQ(sOverlayReports, "");
    EXPECT_GE(nReportsAfterHold, nReportsBeforeHold);
}
