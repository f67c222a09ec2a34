// The controller tray end to end: the whole client runs in this process under a private X
// server against the demo host (its own process, HID mode); an SDL virtual gamepad is the
// user's only input. Holding its overlay button (back) for 1.1 s opens the tray: the bar is read
// back from the window, laid out for the window's size, and the host's log shows that no report
// carried the button.
#include "tests/streaming/client/player/ui/padsession.h"
#include "tests/streaming/client/player/exitwithoutleakcheck.h"

// As in the HID end-to-end test: SDL's joystick layer and Mesa leave records at exit that are
// not ours; the process ends with the tests' result before the exit-time leak check.

namespace {

using namespace std::chrono_literals;

// The pad offers back, start and guide: its overlay button is back (button 4).
constexpr int kOverlay = SDL_CONTROLLER_BUTTON_BACK;

} // namespace

TEST(StreamPlayerController, OneSecondHoldOfThePadOpensTheBarAndHidesTheButtonFromTheHost)
{
    CPadSession session("ctrloverlay_e2e", {"--hid", "--duration", "300"});
    ASSERT_TRUE(session.BValid()) << "Xvfb, SDL or the demo host did not start";
    CDemoHostProcess &host = session.Host();
    const std::string sShot = ScreensDir() + "/controller_tray_window.png";
    unlink(sShot.c_str());

    std::string sBarDetail;
    bool bBar = false;
    int nFocused = -1, nButtons = 0, nWidth = 0;
    size_t nReportsBeforeHold = 0, nReportsAfterHold = 0;
    int nExit = session.Run([&]() -> std::string {
        std::string sError = session.WaitUntilPadReachesHost();
        if (!sError.empty())
            return sError;
        std::this_thread::sleep_for(500ms);
        nReportsBeforeHold = HostLines(host, "hid").size();
        // Held for 1.1 s, and on until the tray says it opened (a stalled machine may see the
        // press late).
        session.Pad().SetButton(kOverlay, true);
        std::this_thread::sleep_for(1100ms);
        bool bOpened = WaitFor([&] { return session.Log().BHas("Controller overlay opened"); }, 20);
        session.Pad().SetButton(kOverlay, false);
        std::this_thread::sleep_for(300ms);
        nReportsAfterHold = HostLines(host, "hid").size();
        if (!bOpened)
            return "holding the overlay button did not open the tray";
        // The player draws the bar on its next frames: along the bottom, laid out for the
        // window's size (it took the video's shape after the tray was made), every button of
        // the row inside it and the focus on the first, the power button.
        bBar = WaitFor(
            [&] {
                Shot_t shot = session.Grab();
                if (!BBarInCapture(shot.m_p, &sBarDetail))
                    return false;
                shot.Save(sShot);
                nWidth = shot.m_p->w;
                nFocused = FocusedRowButton(shot, &nButtons);
                return true;
            },
            60);
        session.Quit();
        return "";
    });
    EXPECT_EQ(nExit, 0);
    EXPECT_EQ(session.Error(), "") << session.Log().Tail(40);
    EXPECT_TRUE(bBar) << "the bar along the bottom of the window: " << sBarDetail;
    EXPECT_EQ(nFocused, 0) << sShot;
    EXPECT_EQ(nButtons, 7) << "power, performance, controller, mouse mode, mouse speed, keyboard, move mouse in "
                           << nWidth << " pixels: " << sShot;

    // No report with the overlay button reached the host during and after the hold.
    std::vector<std::string> vecHID = HostLines(host, "hid");
    std::string sOverlayReports;
    for (size_t i = nReportsBeforeHold; i < vecHID.size(); ++i)
        if (vecHID[i].rfind("report\t", 0) == 0 && BHostReportHasButton(vecHID[i], kOverlay))
            sOverlayReports += vecHID[i] + "\n";
    EXPECT_EQ(sOverlayReports, "");
    EXPECT_GE(nReportsAfterHold, nReportsBeforeHold);
}
