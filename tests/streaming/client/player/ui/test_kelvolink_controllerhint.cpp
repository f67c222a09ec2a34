// The controller hint in the real window: a virtual pad is connected from the start, yet the
// hint ("Hold BACK to control remote session") slides in at the bottom left only once the pad's
// first button is pressed.
#include "tests/streaming/client/player/ui/padsession.h"
#include "tests/streaming/client/player/exitwithoutleakcheck.h"

// SDL's joystick layer and Mesa leave records at exit that are not ours; the process ends with
// the tests' result before the exit-time leak check.

namespace {

using namespace std::chrono_literals;

// A toast in a 960x720 window is about 300x75 pixels, most of it its panel.
constexpr int kToastPixels = 8000;

// Pixels of the lower-left quarter of a window capture, above the bottom strip where the
// start-up tip (and the tray) would be, that have the toast panel's dark grey: the host's test
// picture (moving colour bars and a white square) has only saturated colours, white and black,
// so the count stays near 0 until a toast covers part of it.
int ToastPixels(const Shot_t &shot)
{
    SDL_Surface *p = shot.m_p;
    if (!p)
        return -1;
    int n = 0;
    for (int y = p->h / 2; y < p->h - p->h * 17 / 100; ++y)
        for (int x = 0; x < p->w / 2; ++x) {
            const uint8 *c = (const uint8 *)p->pixels + y * p->pitch + x * 4;
            const int nMax = std::max({c[0], c[1], c[2]}), nMin = std::min({c[0], c[1], c[2]});
            n += nMax - nMin < 40 && nMax > 20 && nMax < 200;
        }
    return n;
}

} // namespace

TEST(KelvolinkControllerHint, FirstPressOfAVirtualPadShowsTheControllerHint)
{
    CPadSession session("ctrlhint_e2e", {"--hid", "--duration", "300"});
    ASSERT_TRUE(session.BValid()) << "Xvfb, SDL or the demo host did not start";
    const std::string sBefore = ScreensDir() + "/controller_hint_before.png";
    const std::string sQuiet = ScreensDir() + "/controller_hint_quiet.png";
    const std::string sHint = ScreensDir() + "/controller_hint_window.png";
    int nQuiet = -1, nHint = -1;

    int nExit = session.Run([&]() -> std::string {
        std::string sError = session.WaitUntilPadReachesHost();
        if (!sError.empty())
            return sError;
        // The pad is connected and forwarded, but untouched: no toast for two seconds.
        Shot_t before = session.Grab();
        std::this_thread::sleep_for(2s);
        Shot_t quiet = session.Grab();
        if (!before.BValid() || !quiet.BValid())
            return "no window capture";
        before.Save(sBefore);
        quiet.Save(sQuiet);
        nQuiet = std::max(ToastPixels(before), ToastPixels(quiet));
        // The first press: the hint slides in (half a second) and holds for six. (A press that
        // a stalled machine lost never reached the player: the next one is its first.)
        bool bHint = false;
        for (int nTry = 0; nTry < 3 && !bHint; ++nTry) {
            session.Press(SDL_CONTROLLER_BUTTON_A);
            bHint = WaitFor(
                [&] {
                    Shot_t hint = session.Grab();
                    nHint = ToastPixels(hint);
                    if (nHint < kToastPixels)
                        return false;
                    hint.Save(sHint);
                    return true;
                },
                10);
        }
        session.Quit();
        return bHint ? "" : "no toast at the bottom left after the first press";
    });

    EXPECT_EQ(session.Error(), "") << nHint << " toast pixels last seen\n" << session.Log().Tail(40);
    EXPECT_EQ(nExit, 0);
    EXPECT_GE(nQuiet, 0);
    EXPECT_LT(nQuiet, kToastPixels / 10) << "a toast before any press: " << sBefore << ", " << sQuiet;
    EXPECT_GE(nHint, kToastPixels) << sHint;
}
