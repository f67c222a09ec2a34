// The controller tray's input path: overlay-button hold, tap replay and combos, held-input
// suppression, the virtual-controller remap, typing on the keyboard panel, controller mouse
// mode, several controllers, and the controller records' life.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "traytestfixture.h"

namespace {

class ControllerOverlayInput : public ControllerOverlayFixture {};

std::vector<std::string> g_vecTrayLog;
void SDLCALL RecordTrayLog(void *, int, SDL_LogPriority, const char *pszText)
{
    g_vecTrayLog.push_back(pszText);
}

} // namespace

// Each virtual-controller element of the tray has its target; any other element has none and
// says so in the log.
TEST(ControllerOverlayRemapTargets, EachVirtualControllerElementHasItsTarget)
{
    struct Case_t
    {
        int m_nElement;
        int m_nButton, m_nAxis;
    } rgCases[] = {
        {k_ETrayElementControllerGuideButton, 5, -1},       {k_ETrayElementControllerBackButton, 4, -1},
        {k_ETrayElementControllerStartButton, 6, -1},       {k_ETrayElementControllerLeftStickButton, 7, -1},
        {k_ETrayElementControllerRightStickButton, 8, -1},  {k_ETrayElementControllerLeftShoulderButton, 9, -1},
        {k_ETrayElementControllerRightShoulderButton, 10, -1}, {k_ETrayElementControllerLeftTriggerButton, -1, 4},
        {k_ETrayElementControllerRightTriggerButton, -1, 5},
    };
    SDL_LogOutputFunction pfnOld = nullptr;
    void *pOld = nullptr;
    SDL_LogGetOutputFunction(&pfnOld, &pOld);
    SDL_LogSetOutputFunction(RecordTrayLog, nullptr);
    g_vecTrayLog.clear();
    for (const Case_t &c : rgCases) {
        int nButton = 99, nAxis = 99;
        EXPECT_TRUE(CControllerOverlay::BGetRemapTarget(c.m_nElement, &nButton, &nAxis)) << c.m_nElement;
        EXPECT_EQ(nButton, c.m_nButton) << c.m_nElement;
        EXPECT_EQ(nAxis, c.m_nAxis) << c.m_nElement;
    }
    EXPECT_TRUE(g_vecTrayLog.empty());
    for (int nElement : {int(k_ETrayElementController), int(k_ETrayElementKeyboard), -1}) {
        g_vecTrayLog.clear();
        int nButton = 99, nAxis = 99;
        EXPECT_FALSE(CControllerOverlay::BGetRemapTarget(nElement, &nButton, &nAxis)) << nElement;
        EXPECT_EQ(nButton, -1);
        EXPECT_EQ(nAxis, -1);
        ASSERT_EQ(g_vecTrayLog.size(), 1u) << nElement;
        // SDL's log output drops the line end.
        EXPECT_EQ(g_vecTrayLog[0], "Unhandled selected controller element " + std::to_string(nElement));
    }
    SDL_LogSetOutputFunction(pfnOld, pOld);
}

TEST_F(ControllerOverlayInput, ShortHoldIsReplayedToTheHostForAsLong)
{
    EXPECT_EQ(Hold(Bit(kGuide), 990, kGuide), 0) << "the button is hidden while the hold runs";
    EXPECT_FALSE(m_pTray->BTrayOpen());
    EXPECT_GT(m_pTray->GetHoldProgress(), 0.95f);
    const int nReplayed = Hold(0, 2000, kGuide);
    EXPECT_FALSE(m_pTray->BTrayOpen());
    EXPECT_NEAR(nReplayed * 8, 990, 16) << "the host sees the tap about as long as it was";
    EXPECT_EQ(m_pTray->GetHoldProgress(), 0.0f);
}

TEST_F(ControllerOverlayInput, OneSecondHoldOpensTrayAndHidesWhatIsHeldUntilReleased)
{
    EXPECT_EQ(Hold(Bit(kGuide), 1100, kGuide), 0);
    EXPECT_TRUE(m_pTray->BTrayOpen());
    EXPECT_EQ(m_pTray->GetTrayController(), kPad);
    m_pTray->RunFrame();
    EXPECT_EQ(m_host.Count("opened"), 1);
    // While open the host sees a neutral controller.
    std::vector<HIDGamepadState> vec;
    m_drv.Hold(m_pTray, kPad, S(Bit(kWest), 20000), 100, -1, &vec);
    for (const HIDGamepadState &s : vec)
        EXPECT_TRUE(s.buttons == 0 && s.axes[0] == 0);
    // The cancel button closes it; east and the stick held at that moment stay hidden.
    Hold(0, 40);
    vec.clear();
    m_drv.Hold(m_pTray, kPad, S(Bit(kEast), 20000), 240, -1, &vec);
    EXPECT_FALSE(m_pTray->BTrayOpen());
    for (const HIDGamepadState &s : vec)
        EXPECT_TRUE(s.buttons == 0 && s.axes[0] == 0) << "held at close: hidden";
    Hold(0, 16);
    EXPECT_GT(Hold(Bit(kEast), 40, kEast), 0) << "pressed again after its release: seen";
    EXPECT_EQ(Hold(0, 2000, kGuide), 0) << "the opening hold is never replayed";
}

TEST_F(ControllerOverlayInput, OverlayButtonWithFaceButtonSendsPerformanceCommand)
{
    struct Case_t {
        uint32 m_unCaps;
        int m_nFace;
        const char *m_pszCommand;
    };
    const Case_t rgCases[] = {
        {0, kSouth, "perf 0"}, {0, kEast, "perf 1"}, {0, kNorth, "perf 3"},
        {1u << 26, kSouth, "perf 1"}, {1u << 26, kEast, "perf 0"}, {1u << 26, kWest, "perf 3"},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszCommand);
        AddPad(kPad, c.m_unCaps);
        Hold(Bit(kGuide), 300);
        int nSeen = Hold(Bit(kGuide) | Bit(c.m_nFace), 900, c.m_nFace);
        EXPECT_EQ(nSeen, 0) << "the combo's face button is hidden";
        EXPECT_FALSE(m_pTray->BTrayOpen()) << "no tray after a combo";
        EXPECT_EQ(Hold(0, 1500, kGuide), 0) << "no tap replay after a combo";
        m_pTray->RunFrame();
        EXPECT_EQ(m_host.TakeCalls(), std::vector<std::string>({c.m_pszCommand}));
    }
    // A controller whose overlay button is a face button starts no combos.
    AddPad(kPad, 0, kNorth);
    Hold(Bit(kNorth) | Bit(kSouth), 500);
    m_pTray->RunFrame();
    EXPECT_EQ(m_host.Count("perf 0"), 0);
}

TEST_F(ControllerOverlayInput, VirtualControllerButtonStandsInForAMissingOne)
{
    // South on the left-trigger button: the host sees the trigger pulled while south is held.
    OpenTray();
    m_pTray->SetFocusIndexForTesting(k_ETrayElementControllerLeftTriggerButton);
    std::vector<HIDGamepadState> vec;
    m_drv.Hold(m_pTray, kPad, S(Bit(kSouth)), 200, -1, &vec);
    EXPECT_FALSE(m_pTray->BTrayOpen());
    for (const HIDGamepadState &s : vec) {
        EXPECT_EQ(s.axes[4], 32767);
        EXPECT_EQ(s.buttons & Bit(kSouth), 0u) << "south itself is hidden";
    }
    HIDGamepadState s = m_drv.Step(m_pTray, kPad, S(0));
    EXPECT_EQ(s.axes[4], 0);

    // A trigger on the guide button gives guide while it is above 10000.
    OpenTray();
    m_pTray->SetFocusIndexForTesting(k_ETrayElementControllerGuideButton);
    s = m_drv.Step(m_pTray, kPad, S(0, 0, 0, 0, 0, 0, 20000));
    EXPECT_FALSE(m_pTray->BTrayOpen());
    EXPECT_TRUE(s.buttons & Bit(kGuide));
    EXPECT_EQ(s.axes[5], 0) << "the trigger itself is hidden";
    s = m_drv.Step(m_pTray, kPad, S(0, 0, 0, 0, 0, 0, 12000));
    EXPECT_TRUE(s.buttons & Bit(kGuide));
    s = m_drv.Step(m_pTray, kPad, S(0, 0, 0, 0, 0, 0, 9000));
    EXPECT_FALSE(s.buttons & Bit(kGuide));
    s = m_drv.Step(m_pTray, kPad, S(0, 0, 0, 0, 0, 0, 20000));
    EXPECT_FALSE(s.buttons & Bit(kGuide)) << "the remap ended with the trigger's release";
}

TEST_F(ControllerOverlayInput, KeyboardPanelTypesFromShouldersAndTriggers)
{
    OpenTray();
    Activate(k_ETrayElementKeyboardButton);
    ASSERT_TRUE(m_pTray->BPanelShown(2));
    m_host.TakeCalls();
    // South types the focused key (Q); the shoulders and triggers press fixed keys.
    Hold(Bit(kSouth), 40);
    Hold(0, 16);
    Hold(Bit(kLeftShoulder), 40);
    Hold(0, 16);
    m_drv.Hold(m_pTray, kPad, S(0, 0, 0, 0, 0, 0, 20000), 40);
    std::vector<std::string> vecMid = m_host.TakeCalls();
    Hold(0, 16);
    std::vector<std::string> vecEnd = m_host.TakeCalls();
    std::vector<std::string> vecExpected = {"key 20 down", "key 20 up", "key 42 down", "key 42 up", "key 226 down"};
    EXPECT_EQ(vecMid, vecExpected);
    EXPECT_EQ(vecEnd, std::vector<std::string>({"key 226 up"}));
    // The cancel button leaves the panel, then the tray.
    Hold(Bit(kEast), 16);
    EXPECT_FALSE(m_pTray->BPanelShown(2));
    EXPECT_TRUE(m_pTray->BTrayOpen());
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementKeyboardButton);
}

TEST_F(ControllerOverlayInput, MouseModeStickMovesOneVideoWidthPerSecondTimesSpeed)
{
    AddPad(kPad, (1u << 2) | (1u << 6));
    for (float flSpeed : {1.0f, 2.0f}) {
        SCOPED_TRACE(flSpeed);
        OpenTray();
        if (!m_pTray->BMouseMode(kPad))
            Activate(k_ETrayElementMouseModeButton);
        if (flSpeed == 2.0f)
            Activate(k_ETrayElementMouseSpeedButton);
        ASSERT_TRUE(m_pTray->BMouseMode(kPad));
        ASSERT_EQ(m_pTray->GetMouseSpeed(kPad), flSpeed);
        Hold(Bit(kGuide), 16); // closes the tray
        Hold(0, 40);
        ASSERT_FALSE(m_pTray->BTrayOpen());
        int nStartX = m_host.m_nMouseX;
        std::vector<HIDGamepadState> vec;
        m_drv.Hold(m_pTray, kPad, S(0, 0, 0, 32767), 1000, -1, &vec);
        Hold(0, 16);
        EXPECT_NEAR(m_host.m_nMouseX - nStartX, 1920 * flSpeed, 1920 * flSpeed * 0.01);
        EXPECT_EQ(m_host.m_nMouseY, 0);
        for (const HIDGamepadState &s : vec)
            EXPECT_EQ(s.axes[2], 0) << "the host gets no stick in mouse mode";
    }
}

TEST_F(ControllerOverlayInput, MouseModeHeldTriggerClicksThenRepeats)
{
    AddPad(kPad, 1u << 6);
    OpenTray();
    Activate(k_ETrayElementMouseModeButton);
    Hold(Bit(kGuide), 16);
    Hold(0, 40);
    m_host.TakeCalls();
    // Left down at once; after 0x4000 (250 ms) up and down again, then every 0xccc (50 ms).
    m_drv.Hold(m_pTray, kPad, S(0, 0, 0, 0, 0, 0, 30000), 400);
    std::vector<std::string> vec = m_host.TakeCalls();
    int nDowns = 0, nUps = 0;
    for (const std::string &s : vec) {
        nDowns += s == "mouse down 1";
        nUps += s == "mouse up 1";
    }
    EXPECT_EQ(nDowns, 1 + 3) << "one press, then repeats at 250, 300, 350 ms";
    EXPECT_EQ(nUps, 3);
    Hold(0, 16);
    EXPECT_EQ(m_host.TakeCalls(), std::vector<std::string>({"mouse up 1"}));
    // South is Return on the host; the pad itself sends nothing.
    HIDGamepadState s = m_drv.Step(m_pTray, kPad, S(Bit(kSouth)));
    EXPECT_EQ(s.buttons, 0u);
    EXPECT_EQ(m_host.TakeCalls(), std::vector<std::string>({"key 40 down"}));
}

TEST_F(ControllerOverlayInput, OtherControllerPassesThroughAndItsHoldMovesTheTray)
{
    AddPad(kPad2, 0);
    OpenTray(kPad);
    Hold(0, 16, -1, kPad2); // what a new pad holds when added stays hidden until released
    HIDGamepadState s = m_drv.Step(m_pTray, kPad2, S(Bit(kSouth), -20000));
    EXPECT_EQ(s.buttons, Bit(kSouth));
    EXPECT_EQ(s.axes[0], -20000);
    Hold(0, 16, -1, kPad2);
    Hold(Bit(kGuide), 1100, -1, kPad2);
    EXPECT_TRUE(m_pTray->BTrayOpen());
    EXPECT_EQ(m_pTray->GetTrayController(), kPad2);
    Hold(0, 16, -1, kPad);
    s = m_drv.Step(m_pTray, kPad, S(Bit(kSouth)));
    EXPECT_EQ(s.buttons, Bit(kSouth)) << "the first pad reaches the host again";
}

TEST_F(ControllerOverlayInput, StopStreamingFromThePowerMenu)
{
    OpenTray();
    Activate(k_ETrayElementPowerButton);
    EXPECT_TRUE(m_pTray->BPanelShown(0));
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementStopStreaming);
    m_host.TakeCalls();
    Hold(Bit(kSouth), 40);
    Hold(0, 40);
    m_pTray->RunFrame();
    EXPECT_EQ(m_host.TakeCalls(), std::vector<std::string>({"click", "disconnect"}));
    EXPECT_FALSE(m_pTray->BPanelShown(0));
}

TEST_F(ControllerOverlayInput, UnknownControllerIsLeftAlone)
{
    HIDGamepadState s = S(Bit(kGuide));
    EXPECT_FALSE(m_pTray->ProcessControllerState(12345, &s));
    EXPECT_EQ(s.buttons, Bit(kGuide));
}

TEST(ControllerOverlayRegressions, AddingAKnownControllerReplacesItsRecordAndClosesItsTray)
{
    CTrayDriver drv;
    CRecordingTrayHost host;
    CRecordingRenderer renderer;
    {
        CControllerOverlay tray(&host, &renderer);
        HIDDeviceInfo_t info;
        info.caps_bits = 0;
        tray.AddController(kPad, info, kGuide);
        drv.Hold(&tray, kPad, CTrayDriver::State(Bit(kGuide)), 1100);
        ASSERT_TRUE(tray.BTrayOpen());
        // The old record is freed (LeakSanitizer checks) and the tray it held is closed.
        tray.AddController(kPad, info, kBack);
        EXPECT_EQ(tray.GetControllerCount(), 1);
        EXPECT_FALSE(tray.BTrayOpen());
        tray.RemoveController(kPad);
        EXPECT_EQ(tray.GetControllerCount(), 0);
    }
    EXPECT_EQ(COverlayElement::GetLiveElementCount(), 0);
}

TEST(ControllerOverlayRegressions, CommandQueueIsCappedAndLoggedOnce)
{
    CRecordingTrayHost host;
    CRecordingRenderer renderer;
    COverlayLogCapture log;
    {
        CControllerOverlay tray(&host, &renderer);
        for (int i = 0; i < 1000; ++i)
            tray.QueuePerformanceOverlayCommand(i);
        EXPECT_EQ(tray.GetQueuedCommandCount(), k_nTrayMaxQueuedCommands);
        EXPECT_EQ(log.Count("commands are waiting"), 1);
        tray.RunFrame();
        EXPECT_EQ(tray.GetQueuedCommandCount(), 0u);
        EXPECT_EQ(host.Count("perf 0"), 1);
        EXPECT_EQ(host.Count("perf 255"), 1);
        EXPECT_EQ(host.Count("perf 256"), 0);
    }
}

// The HID thread feeds states every step while the main thread draws, runs frames, adds and
// removes controllers and resizes the output; run under ThreadSanitizer by scripts/test.sh --tsan.
TEST(ControllerOverlayRegressions, InputThreadAndMainThreadShareTheTrayUnderOneLock)
{
    CTrayDriver drv;
    CRecordingTrayHost host;
    CRecordingRenderer renderer;
    renderer.m_bRecord = false;
    CControllerOverlay tray(&host, &renderer);
    HIDDeviceInfo_t info;
    info.caps_bits = (1u << 2) | (1u << 6);
    tray.AddController(kPad, info, kGuide);
    tray.AddController(kPad2, info, kGuide);
    std::atomic<bool> bStop{false};
    std::thread input([&]() {
        static const uint32 rgScript[] = {Bit(kGuide), Bit(kGuide), Bit(kSouth), Bit(kDpadRight), 0, Bit(kEast)};
        for (int i = 0; i < 4000 && !bStop.load(); ++i) {
            HIDGamepadState s = CTrayDriver::State(rgScript[(i / 150) % 6], 0, 0, (int16)(i * 37), 0, 0, (int16)(i * 13));
            tray.ProcessControllerState((i & 1) ? kPad : kPad2, &s);
        }
    });
    for (int i = 0; i < 400; ++i) {
        KbaseAdvanceTestClockNanoseconds(8ull * 1000 * 1000);
        tray.RunFrame();
        tray.Render();
        if (i % 50 == 25) {
            tray.RemoveController(kPad2);
            tray.AddController(kPad2, info, kBack);
        }
        if (i % 50 == 40) {
            // The window changes size (the renderer is the main thread's).
            renderer.m_nWidth = (i / 50) % 2 ? 1280 : 1920;
            renderer.m_nHeight = (i / 50) % 2 ? 720 : 1080;
            tray.OnRendererResized();
        }
    }
    bStop = true;
    input.join();
    EXPECT_EQ(tray.GetControllerCount(), 2);
}
