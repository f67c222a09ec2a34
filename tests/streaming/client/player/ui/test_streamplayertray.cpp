// The player's controller tray part over a recording core: it is made only once there is a
// renderer, publishes its host to HID forwarding and takes it back before the tray goes; what the
// tray does on the HID report thread reaches the core only in the next main-thread frame, in
// order; and the tray is laid out again when the output it draws on changes size.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/player/hid/hidforwarding.h"
#include "streaming/client/player/ui/streamplayercontrollertray.h"
#include "tests/streaming/client/overlay/dialogs/traytesthost.h"

namespace {

constexpr int kPad = 7;

// The core as the tray part sees it: actions are recorded in order, and every call notes whether
// it came on the thread that made the recorder (the main thread).
class CRecordingTrayRoutes : public IStreamPlayerTrayRoutes
{
public:
    IOverlayRenderer *GetTrayRenderer() const override { return Note(), m_pRenderer; }
    void SetHIDControllerOverlay(IHIDControllerOverlay *pOverlay) override
    {
        Add(pOverlay ? "slot published" : "slot cleared");
        if (m_fnOnSlot)
            m_fnOnSlot(pOverlay);
        m_pSlot = pOverlay;
    }
    void SendKeyEvent(int nScancode, bool bDown) override
    {
        Add("key " + std::to_string(nScancode) + (bDown ? " down" : " up"));
    }
    void SendMouseButtonDown(int e) override { Add("mouse down " + std::to_string(e)); }
    void SendMouseButtonUp(int e) override { Add("mouse up " + std::to_string(e)); }
    void SendMouseWheel(int e, float) override { Add("wheel " + std::to_string(e)); }
    void MoveVirtualMouse(int nDX, int nDY) override { Add("move " + std::to_string(nDX) + " " + std::to_string(nDY)); }
    void MoveMouseOffScreen() override { Add("mouse off-screen"); }
    void CenterMouse() override { Add("center mouse"); }
    float GetVideoWidth() const override { return Note(), 1920.0f; }
    void PasteClipboardText() override { Add("paste"); }
    void StartRecordingInput() override { Add("record"); }
    void StopRecordingInput() override { Add("stop record"); }
    void StartPlayingRecordedInput() override { Add("play"); }
    void StopPlayingRecordedInput() override { Add("stop play"); }
    bool BHasRecordedInput() const override { return Note(), false; }
    bool BIsRecordingInput() const override { return Note(), false; }
    bool BIsPlayingRecordedInput() const override { return Note(), false; }
    void SetControllerOverlayOpened() override { Add("opened"); }
    void SetOverlayHoldProgress(float) override { Note(); }
    void OnPerformanceOverlayCommand(int n) override { Add("perf " + std::to_string(n)); }

    // IStreamPlayerOverlayControls
    void PlayClickSound() override { Note(); }
    void StopStreaming() override { Add("stop streaming"); }
    void StopGame() override { Add("stop game"); }
    void DisconnectClient() override { Add("disconnect"); }
    const std::string &GetStatusText() const override { return Note(), m_sStatus; }
    EStreamActivity GetActivity() const override { return Note(), k_EStreamActivityIdle; }
    CHIDForwarding *GetHIDForwarding() const override { return Note(), nullptr; }
    void TogglePerformanceOverlay(bool) override { Add("toggle perf"); }
    bool BPerformanceOverlayShown() const override { return Note(), false; }
    float GetVolume(bool) override { return Note(), 1.0f; }
    void SetVolume(bool, float) override { Add("volume"); }
    bool BIsMuted(bool) override { return Note(), false; }
    void SetMuted(bool, bool) override { Add("mute"); }
    bool ToggleMicrophone() override { return Add("toggle mic"), false; }
    bool BHasMicrophone() const override { return Note(), false; }
    bool BIsMicrophoneStreaming() const override { return Note(), false; }

    std::vector<std::string> TakeCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> v;
        v.swap(m_vecCalls);
        return v;
    }

    IOverlayRenderer *m_pRenderer = nullptr;
    IHIDControllerOverlay *m_pSlot = nullptr;
    std::function<void(IHIDControllerOverlay *)> m_fnOnSlot;
    mutable std::atomic<int> m_nCallsOffMainThread{0};

private:
    void Note() const
    {
        if (std::this_thread::get_id() != m_MainThread)
            ++m_nCallsOffMainThread;
    }
    void Add(const std::string &s)
    {
        Note();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vecCalls.push_back(s);
    }

    const std::thread::id m_MainThread = std::this_thread::get_id();
    std::string m_sStatus = "Streaming Test";
    std::mutex m_Mutex;
    std::vector<std::string> m_vecCalls;
};

// Forwarded states of one pad, every 8 ms of the test clock, through the slot the part published,
// on a thread of their own as the HID report thread's are (joined before returning).
void HoldOnHIDThread(IHIDControllerOverlay *pSlot, const std::vector<std::pair<uint32, int>> &vecHolds)
{
    std::thread hid([&]() {
        for (const auto &hold : vecHolds) {
            for (int t = 0; t < hold.second; t += 8) {
                KbaseAdvanceTestClockNanoseconds(8ull * 1000 * 1000);
                HIDGamepadState s = CTrayDriver::State(hold.first);
                pSlot->ProcessControllerState(kPad, &s);
            }
        }
    });
    hid.join();
}

} // namespace

TEST(StreamPlayerTray, MadeOnceThereIsARendererAndTakenBackFromHIDBeforeItGoes)
{
    CTrayDriver drv;
    CRecordingRenderer renderer;
    CRecordingTrayRoutes routes;
    CStreamPlayerControllerTray part(&routes);
    // No renderer yet: nothing is made, published or drawn, and a controller event is dropped.
    part.RunFrame();
    part.OnControllerRemoved(kPad);
    part.Render();
    EXPECT_FALSE(part.BEnsureCreated());
    EXPECT_EQ(part.GetOverlay(), nullptr);
    EXPECT_FALSE(part.BTrayOpen());
    EXPECT_TRUE(routes.TakeCalls().empty());

    routes.m_pRenderer = &renderer;
    part.RunFrame();
    CControllerOverlay *pTray = part.GetOverlay();
    ASSERT_NE(pTray, nullptr);
    ASSERT_NE(routes.m_pSlot, nullptr);
    part.RunFrame();
    EXPECT_TRUE(part.BEnsureCreated());
    EXPECT_EQ(part.GetOverlay(), pTray) << "one tray for the part's life";
    EXPECT_EQ(routes.TakeCalls(), std::vector<std::string>({"slot published"}));

    // The published slot leads to the tray: a held overlay button opens it.
    HIDDeviceInfo_t info;
    pTray->AddController(kPad, info, kGuide);
    HoldOnHIDThread(routes.m_pSlot, {{Bit(kGuide), 1100}, {0, 40}});
    EXPECT_TRUE(part.BTrayOpen());

    // When the slot is cleared the tray is still there: a HID thread that read the slot before
    // it was cleared still finds what it calls.
    bool bTrayAliveWhenCleared = false;
    routes.m_fnOnSlot = [&](IHIDControllerOverlay *pOverlay) {
        if (!pOverlay)
            bTrayAliveWhenCleared = part.GetOverlay() == pTray;
    };
    part.Destroy();
    EXPECT_TRUE(bTrayAliveWhenCleared);
    EXPECT_EQ(routes.m_pSlot, nullptr);
    EXPECT_EQ(part.GetOverlay(), nullptr);
    EXPECT_FALSE(part.BTrayOpen());
    EXPECT_EQ(routes.TakeCalls(), std::vector<std::string>({"slot cleared"}));
}

TEST(StreamPlayerTray, PadKeysFromTheHIDThreadReachTheCoreInOrderAtTheNextFrame)
{
    CTrayDriver drv;
    CRecordingRenderer renderer;
    renderer.m_bRecord = false;
    CRecordingTrayRoutes routes;
    routes.m_pRenderer = &renderer;
    CStreamPlayerControllerTray part(&routes);
    ASSERT_TRUE(part.BEnsureCreated());
    HIDDeviceInfo_t info;
    part.GetOverlay()->AddController(kPad, info, kGuide);

    HoldOnHIDThread(routes.m_pSlot, {{Bit(kGuide), 1100}, {0, 40}});
    part.RunFrame();
    ASSERT_TRUE(part.BTrayOpen());
    part.GetOverlay()->SetFocusIndexForTesting(k_ETrayElementKeyboardButton);
    HoldOnHIDThread(routes.m_pSlot, {{Bit(kSouth), 40}, {0, 40}});
    part.RunFrame();
    ASSERT_TRUE(part.GetOverlay()->BPanelShown(2));
    routes.TakeCalls();

    // On the keyboard panel south types the focused key (Q) and the left shoulder shift.
    HoldOnHIDThread(routes.m_pSlot, {{Bit(kSouth), 40}, {0, 16}, {Bit(kLeftShoulder), 40}, {0, 16}});
    EXPECT_TRUE(routes.TakeCalls().empty()) << "the keys wait for the main thread's frame";
    part.RunFrame();
    EXPECT_EQ(routes.TakeCalls(), std::vector<std::string>({"key 20 down", "key 20 up", "key 42 down", "key 42 up"}));
    part.RunFrame();
    EXPECT_TRUE(routes.TakeCalls().empty()) << "each action is carried out once";
    EXPECT_EQ(routes.m_nCallsOffMainThread.load(), 0) << "the core is reached on the main thread only";
    part.Destroy();
}

// The output narrows after the tray was laid out (1280x720 to 960x720): the part's next frame lays
// the open bar out again to span the new width, and again when it grows.
TEST(StreamPlayerTray, OpenBarFollowsTheOutputSizeAtTheNextFrame)
{
    CTrayDriver drv;
    CRecordingRenderer renderer(1280, 720);
    CRecordingTrayRoutes routes;
    routes.m_pRenderer = &renderer;
    CStreamPlayerControllerTray part(&routes);
    part.RunFrame();
    ASSERT_NE(part.GetOverlay(), nullptr);
    HIDDeviceInfo_t info;
    part.GetOverlay()->AddController(kPad, info, kGuide);
    HoldOnHIDThread(routes.m_pSlot, {{Bit(kGuide), 1100}, {0, 40}});
    ASSERT_TRUE(part.BTrayOpen());
    for (int nWidth : {1280, 960, 1920}) {
        SCOPED_TRACE(nWidth);
        renderer.m_nWidth = nWidth;
        renderer.m_nHeight = nWidth == 1920 ? 1080 : 720;
        for (int nFrame = 0; nFrame < 2; ++nFrame) {
            part.RunFrame();
            part.Render();
        }
        OverlayRect_t rcBar = part.GetOverlay()->GetTrayElement(k_ETrayElementBackground)->GetRect(false);
        EXPECT_EQ(rcBar.x, 0);
        EXPECT_EQ(rcBar.w, renderer.m_nWidth);
        EXPECT_EQ(rcBar.y + rcBar.h, renderer.m_nHeight);
    }
    part.Destroy();
}
