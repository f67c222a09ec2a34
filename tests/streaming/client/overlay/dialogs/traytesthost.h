// Test helpers of the controller tray: a player that records what the tray asks of it, and a
// driver that feeds scripted controller states at 8 ms steps on the test clock.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../overlaytestutil.h"
#include "kbase/testclock.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/dialogs/controlleroverlay.h"

class CRecordingTrayHost : public IControllerOverlayHost {
public:
    // IOverlayDialogHost
    void ShowDialog(COverlayDialog *) override {}
    void CloseDialog(COverlayDialog *) override {}
    void PlayClickSound() override { Add("click"); }
    void StopGame() override { Add("stop game"); }
    void DisconnectClient() override { Add("disconnect"); }
    void TogglePerformanceOverlay(bool) override { Add("toggle perf"); m_bPerf = !m_bPerf; }
    bool BPerformanceOverlayShown() override { return m_bPerf; }
    float GetVolume(bool bMicrophone) override { return m_rgflVolume[bMicrophone]; }
    void SetVolume(bool bMicrophone, float fl) override
    {
        m_rgflVolume[bMicrophone] = fl;
        Add(std::string("volume ") + (bMicrophone ? "mic " : "") + std::to_string(fl).substr(0, 5));
    }
    bool BIsMuted(bool bMicrophone) override { return m_rgbMuted[bMicrophone]; }
    void SetMuted(bool bMicrophone, bool b) override { m_rgbMuted[bMicrophone] = b; Add(b ? "mute" : "unmute"); }
    bool ToggleMicrophone() override { Add("toggle mic"); m_bMicStreaming = !m_bMicStreaming; return m_bMicStreaming; }
    bool BHasMicrophone() override { return m_bHasMic; }
    bool BIsMicrophoneStreaming() override { return m_bMicStreaming; }
    const char *GetStatusText() override { return "Streaming Test"; }
    bool BSharedSessionGuest() override { return m_bGuest; }
    const CFarcastTogetherGroupUpdateMsg *GetGroupUpdate() override { return m_bHaveGroup ? &m_Group : nullptr; }

    // IOverlayKeyboardListener
    void SendKeyEvent(int nScancode, bool bDown) override
    {
        Add("key " + std::to_string(nScancode) + (bDown ? " down" : " up"));
    }
    // IControllerOverlayHost, input thread
    void SendMouseButtonDown(int e) override { Add("mouse down " + std::to_string(e)); }
    void SendMouseButtonUp(int e) override { Add("mouse up " + std::to_string(e)); }
    void SendMouseWheel(int e, float) override { Add("wheel " + std::to_string(e)); }
    void MoveVirtualMouse(int dx, int dy) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_nMouseX += dx;
        m_nMouseY += dy;
        ++m_nMouseMoves;
    }
    float GetVideoWidth() override { return 1920.0f; }
    bool BHasRecordedInput() override { return m_bRecorded; }
    // main thread
    void SetControllerOverlayOpened() override { Add("opened"); }
    void OnPerformanceOverlayCommand(int n) override { Add("perf " + std::to_string(n)); }
    void SetOverlayHoldProgress(float fl) override { m_flHold = fl; }
    void PasteClipboardText() override { Add("paste"); }
    bool BClipboardHasText() override { return m_bClipboard; }
    void StartRecordingInput() override { Add("record"); m_bRecording = true; }
    void StopRecordingInput() override { Add("stop record"); m_bRecording = false; m_bRecorded = true; }
    bool BIsRecordingInput() override { return m_bRecording; }
    void StartPlayingRecordedInput() override { Add("play"); m_bPlaying = true; }
    void StopPlayingRecordedInput() override { Add("stop play"); m_bPlaying = false; }
    bool BIsPlayingRecordedInput() override { return m_bPlaying; }
    void MoveMouseOffScreen() override { Add("mouse off-screen"); }
    void CenterMouse() override { Add("center mouse"); }

    void Add(const std::string &s)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vecCalls.push_back(s);
    }
    std::vector<std::string> TakeCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> v;
        v.swap(m_vecCalls);
        return v;
    }
    int Count(const std::string &s)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int n = 0;
        for (const std::string &c : m_vecCalls)
            n += c == s;
        return n;
    }

    std::mutex m_Mutex;
    std::vector<std::string> m_vecCalls;
    bool m_bPerf = false;
    float m_rgflVolume[2] = {1.0f, 1.0f};
    bool m_rgbMuted[2] = {false, false};
    bool m_bHasMic = true, m_bMicStreaming = false;
    bool m_bGuest = false, m_bHaveGroup = false;
    CFarcastTogetherGroupUpdateMsg m_Group;
    bool m_bRecorded = false, m_bRecording = false, m_bPlaying = false, m_bClipboard = false;
    float m_flHold = 0.0f;
    int m_nMouseX = 0, m_nMouseY = 0, m_nMouseMoves = 0;
};

// SDL gamepad buttons and axes the scripts use.
enum { kSouth = 0, kEast = 1, kWest = 2, kNorth = 3, kBack = 4, kGuide = 5, kStart = 6, kLeftShoulder = 9,
       kRightShoulder = 10, kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14 };
constexpr uint32 Bit(int n) { return 1u << n; }

// Drives the tray with states every 8 ms of the test clock.
class CTrayDriver {
public:
    CTrayDriver() { KbaseSetTestClockNanoseconds(1000ull * 1000 * 1000 * 1000); }
    ~CTrayDriver() { KbaseClearTestClock(); }

    static HIDGamepadState State(uint32 unButtons, int16 lx = 0, int16 ly = 0, int16 rx = 0, int16 ry = 0, int16 lt = 0,
                                 int16 rt = 0)
    {
        HIDGamepadState s;
        memset(&s, 0, sizeof(s));
        s.report_mode = 1;
        s.axes[0] = lx, s.axes[1] = ly, s.axes[2] = rx, s.axes[3] = ry, s.axes[4] = lt, s.axes[5] = rt;
        s.buttons = unButtons;
        return s;
    }
    // One 8 ms step: the clock moves, then the state is processed. Returns what the host gets.
    HIDGamepadState Step(CControllerOverlay *pTray, int nController, const HIDGamepadState &in)
    {
        KbaseAdvanceTestClockNanoseconds(8ull * 1000 * 1000);
        HIDGamepadState s = in;
        pTray->ProcessControllerState(nController, &s);
        return s;
    }
    // Holds a state for about ms milliseconds; counts the steps in which the host saw a button.
    int Hold(CControllerOverlay *pTray, int nController, const HIDGamepadState &in, int nMS, int nWatchButton = -1,
             std::vector<HIDGamepadState> *pOut = nullptr)
    {
        int nSeen = 0;
        for (int t = 0; t < nMS; t += 8) {
            HIDGamepadState s = Step(pTray, nController, in);
            if (nWatchButton >= 0 && (s.buttons & Bit(nWatchButton)))
                ++nSeen;
            if (pOut)
                pOut->push_back(s);
        }
        return nSeen;
    }
};

