// The controller tray used end to end with a virtual pad as the only input: on the keyboard panel
// the pad types "q" at the host, in mouse mode its right stick moves the host's pointer, and Stop
// Streaming from the power menu ends the stream.
#include "tests/streaming/client/player/ui/padsession.h"
#include "tests/streaming/client/player/exitwithoutleakcheck.h"

// SDL's joystick layer and Mesa leave records at exit that are not ours; the process ends with
// the tests' result before the exit-time leak check.

namespace {

using namespace std::chrono_literals;

constexpr int kOverlay = SDL_CONTROLLER_BUTTON_BACK;
constexpr int kSouth = SDL_CONTROLLER_BUTTON_A;
constexpr int kEast = SDL_CONTROLLER_BUTTON_B;
constexpr int kLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
constexpr int kRight = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
constexpr int kRightStickX = SDL_CONTROLLER_AXIS_RIGHTX;
// The host's duration: Stop Streaming must end the stream well before it.
constexpr int kHostSeconds = 300;

std::string InputDump(const CDemoHostProcess &host)
{
    std::string s;
    for (const DemoHostRecord_t &r : host.Records("control"))
        if (r.Field(1).find("Key") != std::string::npos || r.Field(1).find("Mouse") != std::string::npos)
            s += std::to_string(r.m_nMs) + " " + r.Field(1) + " " + r.Field(2) + "\n";
    return s;
}

int FieldValue(const DemoHostRecord_t &r, const std::string &sName)
{
    std::string s = " " + r.Field(2);
    size_t n = s.find(" " + sName + ": ");
    return n == std::string::npos ? 0 : atoi(s.c_str() + n + sName.size() + 3);
}

} // namespace

TEST(StreamPlayerControllerTray, PadTypesMovesThePointerAndStopsTheStream)
{
    CPadSession session("ctrltray_e2e", {"--hid", "--duration", std::to_string(kHostSeconds)});
    ASSERT_TRUE(session.BValid()) << "Xvfb, SDL or the demo host did not start";
    CDemoHostProcess &host = session.Host();
    const std::string sKeyboardShot = ScreensDir() + "/controller_tray_keyboard_window.png";
    std::string sBarDetail;
    size_t nMotionBeforeStick = 0;

    auto tStart = std::chrono::steady_clock::now();
    int nExit = session.Run([&]() -> std::string {
        std::string sError = session.WaitUntilPadReachesHost();
        if (!sError.empty())
            return sError;
        // Open the tray: the focus starts on the power button.
        // Held until the tray says it opened: a second on the controller thread's clock, which
        // a stalled machine may start late.
        auto openTray = [&]() -> std::string {
            const int nOpened = session.Log().Count("Controller overlay opened");
            session.Pad().SetButton(kOverlay, true);
            std::this_thread::sleep_for(1100ms);
            bool bOpened = WaitFor([&] { return session.Log().Count("Controller overlay opened") > nOpened; }, 20);
            session.Pad().SetButton(kOverlay, false);
            std::this_thread::sleep_for(200ms);
            if (!bOpened)
                return "holding the overlay button did not open the tray";
            bool bBar = WaitFor(
                [&] {
                    Shot_t shot = session.Grab();
                    if (!BBarInCapture(shot.m_p, &sBarDetail))
                        return false;
                    shot.Save(ScreensDir() + "/controller_tray_open_e2e.png");
                    return true;
                },
                60);
            return bBar ? "" : "the tray did not open: " + sBarDetail;
        };
        if (!(sError = openTray()).empty())
            return sError;
        // Moves the focus along the row to a button, one press at a time, each seen on the
        // screen before the next: a press lost, or repeated, on a stalled machine is made good.
        auto focusButton = [&](int nTarget) -> std::string {
            int nButtons = 0, nNow = -1;
            for (int nPress = 0; nPress < 20; ++nPress) {
                if (!WaitFor([&] { return (nNow = FocusedRowButton(session.Grab(), &nButtons)) >= 0; }, 30))
                    return "no focused button in the bar";
                if (nButtons == 7 && nNow == nTarget)
                    return "";
                // Off the row (a repeated step went on to the small volume and microphone
                // buttons at its right end): back to the left.
                const bool bRight = nButtons == 7 && nNow < nTarget;
                const int nBefore = nButtons == 7 ? nNow : -1;
                session.Press(bRight ? kRight : kLeft);
                WaitFor(
                    [&] {
                        int n = 0, nFocus = FocusedRowButton(session.Grab(), &n);
                        return (n == 7 ? nFocus : -1) != nBefore;
                    },
                    5);
            }
            return "the focus did not reach button " + std::to_string(nTarget) + " (at " + std::to_string(nNow) +
                   " of " + std::to_string(nButtons) + ")";
        };
        // Presses a button until what it does shows (a press lost on a stalled machine is
        // pressed again; one that worked shows well within the wait).
        auto pressUntil = [&](int nButton, const std::function<bool()> &fnDone) {
            for (int nTry = 0; nTry < 4; ++nTry) {
                session.Press(nButton);
                if (WaitFor(fnDone, 8))
                    return true;
            }
            return false;
        };
        auto rowShown = [&] {
            int n = 0;
            return FocusedRowButton(session.Grab(), &n) >= 0 && n == 7;
        };
        int nButtons = 0;
        if (FocusedRowButton(session.Grab(), &nButtons) != 0 || nButtons != 7)
            return "the bar opens with the focus on the power button, the first of seven: " + std::to_string(nButtons);

        // Paste, record and play are hidden: power, performance, controller, mouse mode, mouse
        // speed, keyboard, move mouse. South on the keyboard opens its panel, focused on Q.
        if (!(sError = focusButton(5)).empty())
            return sError;
        if (!pressUntil(kSouth, [&] { return !rowShown(); }))
            return "the keyboard panel did not open";
        session.Grab().Save(sKeyboardShot);
        if (!pressUntil(kSouth, [&] { return !HostControls(host, "KeyUp").empty(); }))
            return "no key reached the host from the keyboard panel";

        // East goes back to the button row (on the keyboard button); south on mouse mode
        // switches it on, and the overlay button closes the tray.
        if (!pressUntil(kEast, rowShown))
            return "east did not leave the keyboard panel";
        if (!(sError = focusButton(3)).empty())
            return sError;
        // (Nothing on the screen tells that mouse mode is on but its icon: when the pointer does
        // not move, the south press was lost and the tray is opened to press it again.)
        bool bMoved = false;
        for (int nTry = 0; nTry < 2 && !bMoved; ++nTry) {
            if (nTry > 0 && (!(sError = openTray()).empty() || !(sError = focusButton(3)).empty()))
                return sError;
            session.Press(kSouth);
            if (!pressUntil(kOverlay, [&] { return !BBarInCapture(session.Grab().m_p, &sBarDetail); }))
                return "the overlay button did not close the tray";
            nMotionBeforeStick = HostControls(host, "MouseMotion").size();
            session.Pad().SetAxis(kRightStickX, 32767);
            std::this_thread::sleep_for(1000ms);
            session.Pad().SetAxis(kRightStickX, 0);
            bMoved = WaitFor([&] { return HostControls(host, "MouseMotion").size() > nMotionBeforeStick; }, 15);
        }
        if (!bMoved)
            return "the right stick did not move the host's pointer";

        // Open the tray again (the focus stays on mouse mode), back to the power button, south
        // for the power menu (focus on Stop Streaming) and south again.
        std::this_thread::sleep_for(300ms);
        if (!(sError = openTray()).empty())
            return sError;
        if (!(sError = focusButton(0)).empty())
            return sError;
        if (!pressUntil(kSouth, [&] { return !rowShown(); }))
            return "the power menu did not open";
        if (!pressUntil(kSouth, [&] { return session.BClientDone(); }))
            return "Stop Streaming did not end the stream";
        return "";
    });
    const double flSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();

    EXPECT_EQ(session.Error(), "") << InputDump(host) << session.Log().Tail(40);
    EXPECT_EQ(nExit, 0);
    EXPECT_LT(flSeconds, kHostSeconds - 30) << "the stream ended by the host's duration, not by Stop Streaming";
    EXPECT_EQ(host.Event("stream ended duration"), "");

    // "q" is scancode 20: one press and release, and no other key.
    std::vector<DemoHostRecord_t> vecDown = HostControls(host, "KeyDown"), vecUp = HostControls(host, "KeyUp");
    ASSERT_EQ(vecDown.size(), 1u) << InputDump(host);
    ASSERT_EQ(vecUp.size(), 1u) << InputDump(host);
    EXPECT_TRUE(BControlHasField(vecDown[0], "scancode: 20")) << vecDown[0].Field(2);
    EXPECT_TRUE(BControlHasField(vecUp[0], "scancode: 20")) << vecUp[0].Field(2);
    EXPECT_LT(vecDown[0].m_nMs, vecUp[0].m_nMs + 1);

    // The stick pushed right: the pointer moved right and not up or down.
    std::vector<DemoHostRecord_t> vecMotion = HostControls(host, "MouseMotion");
    int nDX = 0, nDY = 0;
    for (size_t i = nMotionBeforeStick; i < vecMotion.size(); ++i) {
        nDX += FieldValue(vecMotion[i], "dx");
        nDY += FieldValue(vecMotion[i], "dy");
    }
    EXPECT_GT(nDX, 0) << InputDump(host);
    EXPECT_EQ(nDY, 0) << InputDump(host);
    // No mouse button: south in mouse mode was never pressed outside the tray.
    EXPECT_TRUE(HostControls(host, "MouseDown").empty()) << InputDump(host);
}
