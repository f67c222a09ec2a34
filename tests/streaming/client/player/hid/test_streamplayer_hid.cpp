// HID forwarding end to end: the session client and the player run in this process under a
// private X server, an SDL virtual gamepad stands for the user's controller, and the demo host
// (its own process, HID mode) opens it, starts its reports and logs what it rebuilds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/player/streamingclientmain.h"
#include "tests/common/selfrerun.h"
#include "tests/common/hid/virtualpad.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tests/streaming/client/player/exitwithoutleakcheck.h"
#include "tests/common/removedatexit.h"

// This binary runs the whole client with SDL's joystick layer, a virtual gamepad and Mesa's GL
// under Xvfb. At exit SDL and the unloaded GL driver leave a few small records unfreed (stacks
// that end inside SDL2 or in an unloaded module), and not always the same ones. The leak check
// at exit is left out for this binary alone, as the kelvolink end-to-end test does for its
// child: the process ends here with the tests' result once everything else has run.

namespace {

std::vector<std::string> HIDLines(const CDemoHostProcess &host)
{
    std::vector<std::string> v;
    for (const std::string &s : host.LogLines()) {
        size_t n = s.find("\thid\t");
        if (n != std::string::npos)
            v.push_back(s.substr(n + 5));
    }
    return v;
}

bool BWaitFor(const CDemoHostProcess &sLog, const std::string &sText, int nSeconds, size_t *pnIndex = nullptr,
              size_t nFrom = 0)
{
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < tEnd) {
        auto v = HIDLines(sLog);
        for (size_t i = nFrom; i < v.size(); ++i) {
            if (v[i].find(sText) != std::string::npos) {
                if (pnIndex)
                    *pnIndex = i;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

// The host-log line of the first blank report after focus left.
size_t g_nBlankLine = 0;

TEST(StreamPlayerHID, VirtualGamepadIsForwardedToTheHost)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    std::string sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/hidfwd_e2e_" + std::to_string(getpid()));
    mkdir(sPrefs.c_str(), 0700);
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    setenv("XDG_DATA_HOME", sPrefs.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    CSDLJoystickScope sdl;
    ASSERT_TRUE(sdl.BOK()) << SDL_GetError();
    CVirtualPad *pPad = new CVirtualPad(0x045E, 0x028E, "Pad");

    // The player streams until the host ends the stream: when the driver is done, or at the
    // duration, a bound long enough for every wait below on a busy machine.
    CDemoHostProcess host({"--hid", "--duration", "240"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    const CDemoHostProcess &sLog = host;

    std::atomic<bool> bDriverDone{false};
    std::string sDriverError;
    std::thread driver([&] {
        struct CEndStreamWhenDone {
            const CDemoHostProcess &m_host;
            ~CEndStreamWhenDone() { m_host.EndStream(); }
        } endStream{sLog};
        if (!BWaitFor(sLog, "open\tsdl://", 45)) { // the client starts slowly on a busy machine
            sDriverError = "never opened";
            bDriverDone = true;
            return;
        }
        // The player window in front, as a user has it (SDL passes no controller input to a
        // window without focus).
        std::string sFocus;
        for (int i = 0; i < 100 && sFocus.empty(); ++i) {
            sFocus = RunCommandOutput("DISPLAY=" + xvfb.Display() + " xdotool search --onlyvisible --name " +
                                      "'Kelvo Link|Streaming' windowfocus --sync %1 2>/dev/null; echo $?");
            if (sFocus.rfind("0", 0) != 0) {
                sFocus.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (sFocus.empty())
            sDriverError = "window not focused";
        // While the start-up screen shows, the host gets blank reports by design; it closes a
        // little after the first picture, which a busy machine shows late: the stick moves once
        // it has closed (bounded).
        const std::string sClientLog = sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log";
        auto BStartupClosed = [&] {
            std::ifstream f(sClientLog);
            std::stringstream ss;
            ss << f.rdbuf();
            return ss.str().find("Start-up screen closed") != std::string::npos;
        };
        auto tStartupEnd = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!BStartupClosed() && std::chrono::steady_clock::now() < tStartupEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!BStartupClosed())
            sDriverError += " start-up screen never closed";
        // Each change waits for the host to have it (bounded; the machine may be busy).
        size_t nAt = 0;
        pPad->SetButton(SDL_CONTROLLER_BUTTON_A, true);
        pPad->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
        if (!BWaitFor(sLog, "active=1\t204e", 20, &nAt))
            sDriverError += " stick 20000 not seen";
        pPad->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 21000);
        if (!BWaitFor(sLog, "\t0852", 20, &nAt, nAt))
            sDriverError += " stick 21000 not seen";
        // Focus leaves the player: the host gets blank reports, and what the controller does
        // meanwhile never reaches it.
        std::string sRoot = RunCommandOutput("DISPLAY=" + xvfb.Display() + " xwininfo -root 2>/dev/null");
        size_t nId = sRoot.find("Window id: ");
        std::string sRootId = nId == std::string::npos ? "" : sRoot.substr(nId + 11, sRoot.find(' ', nId + 11) - nId - 11);
        RunCommandOutput("DISPLAY=" + xvfb.Display() + " xdotool windowfocus --sync " + sRootId + " 2>/dev/null");
        if (!BWaitFor(sLog, "active=0\t0000", 20, &nAt, nAt))
            sDriverError += " no blank report";
        g_nBlankLine = nAt;
        pPad->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 25000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pPad->SetButton(SDL_CONTROLLER_BUTTON_A, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pPad->Detach();
        // The stream ends once the host has heard of the detach: the device closed and a new
        // list, in either order (a turn that sends the list sends it before that turn's reports).
        size_t nClosed = 0, nListed = 0;
        if (!BWaitFor(sLog, "close_device\t1", 20, &nClosed, nAt) || !BWaitFor(sLog, "list\t0", 20, &nListed, nAt))
            sDriverError += " no close_device and new list";
        bDriverDone = true;
    });

    std::string sPort = "127.0.0.1:" + std::to_string(host.GetPort());
    std::vector<std::string> vecArgs = {"kelvolink", "--transport", "k_EStreamTransportUDP", "--server", sPort,
                                        k_szDemoSessionKeyHex};
    std::vector<char *> argv;
    for (std::string &s : vecArgs)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    int nExit = RunStreamingClient(int(vecArgs.size()), argv.data());
    driver.join();
    delete pPad;
    EXPECT_EQ(nExit, 0);
    EXPECT_EQ(sDriverError, "");

    auto v = HIDLines(sLog);
    std::string sAll;
    for (auto &s : v)
        sAll += s + "\n";
    // Listed as an SDL device with the forced capability bits, opened as id 1.
    size_t nCaps = sAll.find("device\t045e:028e\tcaps_bits=0x");
    ASSERT_NE(nCaps, std::string::npos) << sAll;
    EXPECT_EQ(std::stoul(sAll.substr(nCaps + 29, 8), nullptr, 16) & 0x3F0, 0x3F0u) << sAll;
    EXPECT_NE(sAll.find("\tsdl://"), std::string::npos) << sAll;
    EXPECT_NE(sAll.find("open\tsdl://"), std::string::npos) << sAll;
    size_t nOpen = sAll.find("open\tsdl://");
    ASSERT_NE(nOpen, std::string::npos);
    EXPECT_EQ(sAll.substr(sAll.find('\t', nOpen + 5) + 1, 1), "1") << sAll;
    // The product string answer: "Pad" and its NUL.
    EXPECT_NE(sAll.find("\t0\t50616400"), std::string::npos) << sAll;
    // Reports: a whole one first, deltas that rebuild with a good CRC, never a bad one.
    size_t nFirstReport = sAll.find("report\t1\t");
    ASSERT_NE(nFirstReport, std::string::npos) << sAll;
    EXPECT_EQ(sAll.substr(nFirstReport, 14), "report\t1\tfull\t") << sAll;
    EXPECT_NE(sAll.find("delta\t27\tcrc-good"), std::string::npos) << sAll;
    EXPECT_EQ(sAll.find("crc-bad"), std::string::npos) << sAll;
    // The stick moved by the test reached the host, marked as active input.
    EXPECT_TRUE(sAll.find("active=1\t204e") != std::string::npos || sAll.find("active=1\t0852") != std::string::npos)
        << sAll;
    // Report 4 of the opened device gives its family.
    EXPECT_NE(sAll.find("info\t1\t21\tfamily=31"), std::string::npos) << sAll;
    // Unfocused: blank reports, and the stick moved meanwhile (25000, a8 61) never reached the host.
    EXPECT_EQ(sAll.find("\ta861"), std::string::npos) << sAll;
    ASSERT_LT(g_nBlankLine, v.size());
    for (size_t i = g_nBlankLine; i < v.size(); ++i) {
        if (v[i].rfind("report\t", 0) == 0) {
            EXPECT_NE(v[i].find("active=0\t0000"), std::string::npos) << v[i];
        }
    }
    // Detached: close_device and a new list without it, both after the device was opened.
    EXPECT_NE(sAll.find("close_device\t1", nOpen), std::string::npos) << sAll;
    EXPECT_NE(sAll.find("list\t0", nOpen), std::string::npos) << sAll;
}
