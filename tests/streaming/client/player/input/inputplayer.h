// A player whose messages to the host and whose calls into SDL's pointer are recorded, with a
// window from SDL's dummy video driver and the test clock.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kbase/files.h"
#include "kbase/testclock.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/sdl_compat.h"
#include "tests/common/removedatexit.h"

// One thing sent to the host, as a line that tables can compare: "key down 4 0 97",
// "motion 3 -1 0.500 0.250", "rel 3 -1", "button down 1", "wheel 120 2.00", "text é",
// "getcursor 7", "touch down 5 0.500 0.500", "latency 255 0 0 255". The recorder is the player's
// host input (IStreamPlayerHostInput); it is declared first so that it outlives the player part.
class CInputPlayer : public CStreamPlayerHostInput, public CStreamPlayer
{
public:
    explicit CInputPlayer(CStreamClient *pClient) : CStreamPlayerHostInput(pClient), CStreamPlayer(pClient, 1, 0)
    {
        SetHostInput(this);
    }
    ~CInputPlayer() override { Shutdown(); }

    using CStreamPlayer::HandleEvent;
    using CStreamPlayer::HandleKeyEvent;
    using CStreamPlayer::HandleMouseEvent;

    // A dummy-driver window of the given size, showing a capture of the given size.
    bool MakeWindow(int nWidth, int nHeight, int nCaptureWidth, int nCaptureHeight)
    {
        if (!InitVideo())
            return false;
        // The dummy driver's window never has focus; these tests act as if it had.
        m_Window.SetInputFocusForTesting(true, true);
        SDL_SetWindowSize(GetWindow(), nWidth, nHeight);
        m_nCaptureWidth = nCaptureWidth;
        m_nCaptureHeight = nCaptureHeight;
        FitVideoToOutput(nCaptureWidth, nCaptureHeight, nWidth, nHeight, nWidth, nHeight);
        return true;
    }
    void SetWindowSizeOnly(int nWidth, int nHeight)
    {
        m_Transform.SetFittedWindowSizeForTesting(nWidth, nHeight);
    }
    void SetCapture(int nWidth, int nHeight)
    {
        m_nCaptureWidth = nWidth;
        m_nCaptureHeight = nHeight;
    }
    void SetTrackedCursor(int nX, int nY)
    {
        m_Input.SetTrackedCursor(nX, nY);
    }
    void SetMagnifier(bool bOn) { m_Transform.SetMagnifierOn(bOn); }
    void SetGameIDForTest(uint64 ulGameID) { m_ulGameID = ulGameID; }
    int WarpsThisBatch() const { return m_Input.GetWarpsThisBatch(); }
    void EndBatch() { m_Input.EndEventBatch(); }
    bool BMouseMoving() const { return m_Input.BMouseMoving(); }

    std::vector<std::string> m_vecSent;
    std::vector<std::string> m_vecPointer;
    bool m_bDialogOpen = false;
    bool m_bClientCursorDisabled = false;
    uint32 m_unHeldButtons = 0;
    bool m_bRelative = false;
    bool m_bRectAccepted = true;
    int m_nToggles = 0;
    int m_nDisconnects = 0;
    int m_nStopRequests = 0;
    uint16 m_nNextMark = 10;
    std::vector<int> m_vecFreedCursors;

    std::vector<std::string> Take()
    {
        std::vector<std::string> v;
        v.swap(m_vecSent);
        return v;
    }

protected:
    static std::string F(float fl)
    {
        char sz[32];
        snprintf(sz, sizeof(sz), "%.3f", fl);
        return sz;
    }
    void SendKeyToHost(bool bDown, uint32, int nScancode, uint16 unModifiers, int nKeycode) override
    {
        m_vecSent.push_back(std::string("key ") + (bDown ? "down " : "up ") + std::to_string(nScancode) + " " +
                            std::to_string(unModifiers) + " " + std::to_string(nKeycode));
    }
    void DisconnectClient() override { ++m_nDisconnects; }
    void SendStopRequestToHost() override { ++m_nStopRequests; }
    void SendMouseMotionToHost(bool bRelative, uint32, int nDX, int nDY, float flU, float flV) override
    {
        if (bRelative)
            m_vecSent.push_back("rel " + std::to_string(nDX) + " " + std::to_string(nDY));
        else
            m_vecSent.push_back("motion " + std::to_string(nDX) + " " + std::to_string(nDY) + " " + F(flU) + " " + F(flV));
    }
    void SendMouseButtonToHost(bool bDown, uint32, int eButton) override
    {
        m_vecSent.push_back(std::string("button ") + (bDown ? "down " : "up ") + std::to_string(eButton));
    }
    void SendMouseWheelToHost(uint32, int eDirection, float flAmount) override
    {
        char sz[64];
        snprintf(sz, sizeof(sz), "wheel %d %.2f", eDirection, flAmount);
        m_vecSent.push_back(sz);
    }
    void SendTextToHost(uint32, const char *pszText) override
    {
        if (pszText && *pszText)
            m_vecSent.push_back(std::string("text ") + pszText);
    }
    void SendGetCursorImageToHost(uint64 ulCursorID) override { m_vecSent.push_back("getcursor " + std::to_string(ulCursorID)); }
    void SendTouchToHost(int nKind, uint32, uint64 ulFingerID, float flU, float flV, bool bCanceled) override
    {
        static const char *s_rgKinds[] = {"down", "motion", "up"};
        m_vecSent.push_back(std::string("touch ") + s_rgKinds[nKind] + " " + std::to_string(ulFingerID) + " " + F(flU) +
                            " " + F(flV) + (bCanceled ? " canceled" : ""));
    }
    uint16 SendLatencyTestToHost(uint32, uint8 r, uint8 g, uint8 b, uint8 a) override
    {
        m_vecSent.push_back("latency " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                            std::to_string(a));
        return m_nNextMark++;
    }
    // Cursors are numbered handles; SDL never sees them.
    SDL_Cursor *CreateSDLCursor(SDL_Surface *pSurface, int nHotX, int nHotY) override
    {
        ++m_nCursorsMade;
        m_vecPointer.push_back("create " + std::to_string(m_nCursorsMade) + " " + std::to_string(pSurface->w) + "x" +
                               std::to_string(pSurface->h) + " " + std::to_string(nHotX) + "," + std::to_string(nHotY));
        return (SDL_Cursor *)(uintptr_t)m_nCursorsMade;
    }
    void ApplySDLCursor(SDL_Cursor *pCursor) override
    {
        m_vecPointer.push_back(pCursor == SDL_GetDefaultCursor() ? std::string("apply default")
                                                                 : "apply " + std::to_string((uintptr_t)pCursor));
    }
    void FreeSDLCursor(SDL_Cursor *pCursor) override
    {
        m_vecPointer.push_back("free " + std::to_string((uintptr_t)pCursor));
        m_vecFreedCursors.push_back((int)(uintptr_t)pCursor);
    }
    void SetPointerVisible(bool bVisible) override { m_vecPointer.push_back(bVisible ? "show" : "hide"); }
    void SetRelativeMouseMode(bool bRelative) override
    {
        m_bRelative = bRelative;
        m_vecPointer.push_back(bRelative ? "relative on" : "relative off");
    }
    bool BGetRelativeMouseMode() override { return m_bRelative; }
    bool SetPointerRect(SDL_Window *, const SDL_Rect *pRect) override
    {
        m_vecPointer.push_back(pRect ? "rect " + std::to_string(pRect->x) + "," + std::to_string(pRect->y) + " " +
                                           std::to_string(pRect->w) + "x" + std::to_string(pRect->h)
                                     : std::string("rect none"));
        return m_bRectAccepted;
    }
    uint32 GetHeldMouseButtons() override { return m_unHeldButtons; }
    bool BClientCursorDisabled() const override { return m_bClientCursorDisabled; }
    bool BOverlayDialogOpen() const override { return m_bDialogOpen; }
    void OnToggleFullscreenKey() override { ++m_nToggles; }

    int m_nCursorsMade = 0;
};

constexpr uint64 k_nTestNsPerSecond = 1000000000ull;

class PlayerInput : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_input_prefs_" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", m_sPrefs.c_str(), 1);
        m_unNs = 100 * k_nTestNsPerSecond;
        KbaseSetTestClockNanoseconds(m_unNs);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        KbaseClearTestClock();
    }
    // Advances the test clock by seconds.
    void Advance(double flSeconds)
    {
        m_unNs += (uint64)(flSeconds * (double)k_nTestNsPerSecond);
        KbaseSetTestClockNanoseconds(m_unNs);
    }
    static SDL_Event Key(bool bDown, SDL_Scancode eScancode, uint16 unMod = 0)
    {
        SDL_Event e{};
        e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = eScancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(eScancode);
        e.key.keysym.mod = unMod;
        return e;
    }
    static SDL_Event Motion(int x, int y, int dx, int dy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return e;
    }
    static SDL_Event Button(bool bDown, int nButton)
    {
        SDL_Event e{};
        e.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = (Uint8)nButton;
        return e;
    }
    static SDL_Event Text(const char *psz)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        snprintf(e.text.text, sizeof(e.text.text), "%s", psz);
        return e;
    }
    std::string m_sPrefs;
    uint64 m_unNs = 0;
};

// Faults that were mended.
class PlayerInputRegressions : public PlayerInput
{
};
