// A whole client streaming in this process from the demo host (its own process, HID mode) under
// a private X server, with an SDL virtual gamepad as the user's only input: for the controller
// tray's and the controller toast's end-to-end tests. The client runs on the calling thread (SDL
// wants its window there); the test's script drives the pad from a second thread.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/player/streamingclientmain.h"
#include "tests/common/hid/virtualpad.h"
#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tests/common/removedatexit.h"

// The client's log lines (it forwards them to the output function it found installed).
class CClientLogCapture
{
public:
    CClientLogCapture()
    {
        SDL_LogGetOutputFunction(&m_pfnPrevious, &m_pvPrevious);
        SDL_LogSetOutputFunction(&CClientLogCapture::Output, this);
    }
    ~CClientLogCapture() { SDL_LogSetOutputFunction(m_pfnPrevious, m_pvPrevious); }
    bool BHas(const std::string &sText)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::string &s : m_vecLines)
            if (s.find(sText) != std::string::npos)
                return true;
        return false;
    }
    int Count(const std::string &sText)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int n = 0;
        for (const std::string &s : m_vecLines)
            n += s.find(sText) != std::string::npos;
        return n;
    }
    std::string Tail(size_t nLines)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::string s;
        for (size_t i = m_vecLines.size() > nLines ? m_vecLines.size() - nLines : 0; i < m_vecLines.size(); ++i)
            s += m_vecLines[i] + "\n";
        return s;
    }

private:
    static void Output(void *pv, int nCategory, SDL_LogPriority ePriority, const char *pszMessage)
    {
        auto *p = static_cast<CClientLogCapture *>(pv);
        {
            std::lock_guard<std::mutex> lock(p->m_Mutex);
            p->m_vecLines.push_back(pszMessage ? pszMessage : "");
        }
        if (p->m_pfnPrevious)
            p->m_pfnPrevious(p->m_pvPrevious, nCategory, ePriority, pszMessage);
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_vecLines;
    SDL_LogOutputFunction m_pfnPrevious = nullptr;
    void *m_pvPrevious = nullptr;
};

// Records of one kind in the host's log, as the text after the kind.
inline std::vector<std::string> HostLines(const CDemoHostProcess &host, const char *pszKind)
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

// A button's bit in a logged HID report: the report is the gamepad state, whose button word
// starts at byte 16.
inline bool BHostReportHasButton(const std::string &sLine, int nButton)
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

// Control messages the host received whose type name holds sName ("KeyDown", "MouseMotion"),
// with their text.
inline std::vector<DemoHostRecord_t> HostControls(const CDemoHostProcess &host, const std::string &sName)
{
    std::vector<DemoHostRecord_t> vec;
    for (const DemoHostRecord_t &r : host.Records("control"))
        if (r.Field(1).find(sName) != std::string::npos)
            vec.push_back(r);
    return vec;
}

inline bool BControlHasField(const DemoHostRecord_t &r, const std::string &s)
{
    return (" " + r.Field(2) + " ").find(" " + s + " ") != std::string::npos;
}

// The bar's dark blue-grey (about #1c2128 near its bottom edge) across the bottom of a window
// capture: true when at least 80 % of a row of samples has it.
inline bool BBarInCapture(SDL_Surface *p, std::string *pDetail)
{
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
    return nSamples > 0 && nBar > nSamples * 8 / 10;
}

// A window capture as RGBA rows (freed with it).
struct Shot_t {
    SDL_Surface *m_p = nullptr;
    Shot_t() = default;
    explicit Shot_t(SDL_Surface *p) : m_p(p) {}
    Shot_t(Shot_t &&o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Shot_t &operator=(Shot_t &&o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    Shot_t(const Shot_t &) = delete;
    ~Shot_t()
    {
        if (m_p)
            SDL_FreeSurface(m_p);
    }
    bool BValid() const { return m_p != nullptr; }
    void Save(const std::string &sPath) const
    {
        if (m_p)
            IMG_SavePNG(m_p, sPath.c_str());
    }
};

// The focused button of the bar's row in a window capture: the buttons are the runs of columns
// that stand out from the bar across the height of the focused (blue) one, at least 60 % of its
// width wide and at most half as wide again (so the logo, the small audio buttons and the
// keyboard's keys do not count). Returns the focused one's
// place from the left (power button 0), or -1 when no row button is focused.
inline int FocusedRowButton(const Shot_t &shot, int *pnButtons)
{
    *pnButtons = 0;
    SDL_Surface *p = shot.m_p;
    if (!p)
        return -1;
    auto px = [&](int x, int y) { return (const uint8 *)p->pixels + y * p->pitch + x * 4; };
    auto blue = [&](int x, int y) {
        const uint8 *c = px(x, y);
        return c[2] > 150 && c[2] - c[0] > 80;
    };
    // Within the bar only (its lower 170 of 1080 design units; the picture above has blue too).
    const int yBar = p->h - p->h * 15 / 100;
    // The focused element is the widest run of columns with blue in them (the volume sliders'
    // blue is a few pixels wide).
    auto blueInColumn = [&](int x) {
        int n = 0;
        for (int y = yBar; y < p->h; ++y)
            n += blue(x, y);
        return n >= 4;
    };
    int x0 = p->w, x1 = -1, y0 = p->h, y1 = -1;
    for (int x = 0; x < p->w;) {
        if (!blueInColumn(x)) {
            ++x;
            continue;
        }
        int xStart = x;
        while (x < p->w && blueInColumn(x))
            ++x;
        if (x - 1 - xStart > x1 - x0)
            x0 = xStart, x1 = x - 1;
    }
    for (int y = yBar; y < p->h && x1 >= 0; ++y)
        for (int x = x0; x <= x1; ++x)
            if (blue(x, y))
                y0 = std::min(y0, y), y1 = std::max(y1, y);
    int nFocused = -1;
    if (x1 - x0 >= 8 && y1 - y0 >= 8) {
        // Each row's commonest colour is the bar's there.
        std::vector<uint32> vecBar;
        for (int y = y0; y <= y1; ++y) {
            std::map<uint32, int> counts;
            for (int x = 0; x < p->w; ++x) {
                const uint8 *c = px(x, y);
                ++counts[(uint32)c[0] << 16 | (uint32)c[1] << 8 | c[2]];
            }
            uint32 unBest = 0;
            int nBest = 0;
            for (const auto &kv : counts)
                if (kv.second > nBest)
                    unBest = kv.first, nBest = kv.second;
            vecBar.push_back(unBest);
        }
        auto stands = [&](int x) {
            int n = 0;
            for (int y = y0; y <= y1; ++y) {
                const uint8 *c = px(x, y);
                uint32 b = vecBar[y - y0];
                n += std::abs(c[0] - int(b >> 16 & 0xFF)) + std::abs(c[1] - int(b >> 8 & 0xFF)) +
                         std::abs(c[2] - int(b & 0xFF)) >
                     24;
            }
            return n * 2 >= y1 - y0 + 1;
        };
        const int nMinWidth = (x1 - x0 + 1) * 6 / 10, nMaxWidth = (x1 - x0 + 1) * 3 / 2, xFocus = (x0 + x1) / 2;
        for (int x = 0; x < p->w;) {
            if (!stands(x)) {
                ++x;
                continue;
            }
            int xStart = x;
            while (x < p->w && stands(x))
                ++x;
            if (x - xStart >= nMinWidth && x - xStart <= nMaxWidth) {
                if (xFocus >= xStart && xFocus < x)
                    nFocused = *pnButtons;
                ++*pnButtons;
            }
        }
    }
    return nFocused;
}

class CPadSession
{
public:
    CPadSession(const char *pszName, const std::vector<std::string> &vecHostSwitches)
    {
        if (!m_Xvfb.BValid())
            return;
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/" + pszName + "_" + std::to_string(getpid()));
        mkdir(m_sPrefs.c_str(), 0700);
        setenv("DISPLAY", m_Xvfb.Display().c_str(), 1);
        setenv("XDG_DATA_HOME", m_sPrefs.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_pSDL.reset(new CSDLJoystickScope);
        if (!m_pSDL->BOK())
            return;
        // An Xbox 360 pad: back, start and guide, so back is its overlay button.
        m_pPad.reset(new CVirtualPad(0x045E, 0x028E, "Pad"));
        m_nPadID = m_pPad->ID();
        SDL_AddEventWatch(&CPadSession::WatchPadButtons, this);
        m_bWatching = true;
        m_pHost.reset(new CDemoHostProcess(vecHostSwitches));
        m_bValid = m_pHost->GetPort() != 0;
    }
    ~CPadSession()
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
        if (m_bWatching)
            SDL_DelEventWatch(&CPadSession::WatchPadButtons, this);
        m_pPad.reset();
        m_pHost.reset();
    }
    bool BValid() const { return m_bValid; }
    CDemoHostProcess &Host() { return *m_pHost; }
    CVirtualPad &Pad() { return *m_pPad; }
    CClientLogCapture &Log() { return m_Log; }
    const CXvfbDisplay &Xvfb() const { return m_Xvfb; }
    std::string X(const std::string &sArgs) const
    {
        return RunCommandOutput("DISPLAY=" + m_Xvfb.Display() + " " + sArgs);
    }

    // Runs the client until its stream ends while fnScript drives the pad; returns the client's
    // exit status. The script returns its failure ("" when none).
    int Run(const std::function<std::string()> &fnScript)
    {
        std::thread driver([&] {
            std::string s = fnScript();
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_sError = s;
            }
            // A failed script ends the stream instead of waiting for the host's duration.
            if (!s.empty())
                Quit();
        });
        std::string sPort = "127.0.0.1:" + std::to_string(m_pHost->GetPort());
        std::vector<std::string> vecArgs = {"kelvolink", "--transport", "k_EStreamTransportUDP", "--server", sPort,
                                            k_szDemoSessionKeyHex};
        std::vector<char *> argv;
        for (std::string &s : vecArgs)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        int nExit = RunStreamingClient(int(vecArgs.size()), argv.data());
        m_bClientDone = true;
        driver.join();
        return nExit;
    }
    bool BClientDone() const { return m_bClientDone.load(); }
    // Asks the client to quit, as closing its window does.
    void Quit()
    {
        if (m_bClientDone.load())
            return;
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
    std::string Error()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_sError;
    }

    // Until the host opened the pad, the window has the focus, reports flow and the start-up
    // screen is gone (before that the pad reaches neither the host nor the tray).
    std::string WaitUntilPadReachesHost()
    {
        if (!WaitForHost("hid", "open\tsdl://", 60))
            return "the host never opened the pad";
        if (!WaitFor([&] { return m_Log.BHas("Start-up screen closed") || m_bClientDone.load(); }, 120) ||
            m_bClientDone.load())
            return "the start-up screen never closed";
        bool bFocused = WaitFor(
            [&] {
                std::string s = X("xdotool search --onlyvisible --name 'Kelvo Link|Streaming' windowfocus --sync "
                                  "%1 2>/dev/null; echo $?");
                return s.rfind("0", 0) == 0;
            },
            30);
        if (!bFocused)
            return "window not focused";
        if (!WaitForHost("hid", "report\t", 30))
            return "no reports";
        return "";
    }
    bool WaitForHost(const char *pszKind, const std::string &sText, int nSeconds)
    {
        return WaitFor(
            [&] {
                for (const std::string &s : HostLines(*m_pHost, pszKind))
                    if (s.find(sText) != std::string::npos)
                        return true;
                return false;
            },
            nSeconds);
    }
    // A press of one pad button: held until the client's controller thread has taken the change
    // from SDL, then nMS more, then released the same way. A press timed by the clock alone came
    // and went between two of that thread's turns when a busy machine held it back, and was lost.
    void Press(int nButton, int nMS = 150)
    {
        SetButtonSeen(nButton, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(nMS));
        SetButtonSeen(nButton, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(nMS));
    }
    // Sets a button and waits (20 s at most) until SDL has made an event of the change on the
    // thread that updates the joysticks. False: no such event came in time (the button is set
    // all the same).
    bool SetButtonSeen(int nButton, bool bDown)
    {
        if (nButton < 0 || nButton >= k_nWatchedButtons) {
            m_pPad->SetButton(nButton, bDown);
            return false;
        }
        const int nBefore = m_arnButtonEvents[bDown][nButton].load();
        m_pPad->SetButton(nButton, bDown);
        return WaitFor([&] { return m_arnButtonEvents[bDown][nButton].load() > nBefore; }, 20);
    }
    // The window read straight from the X server (fast enough for several a second on a busy
    // machine); invalid when the window is gone.
    Shot_t Grab()
    {
        if (!m_pDisplay)
            m_pDisplay = XOpenDisplay(m_Xvfb.Display().c_str());
        if (!m_pDisplay)
            return Shot_t();
        if (m_sWindow.empty()) {
            m_sWindow = X("xdotool search --onlyvisible --name 'Kelvo Link|Streaming' 2>/dev/null | head -1");
            while (!m_sWindow.empty() && (m_sWindow.back() == '\n' || m_sWindow.back() == ' '))
                m_sWindow.pop_back();
            if (m_sWindow.empty())
                return Shot_t();
        }
        Window window = (Window)strtoul(m_sWindow.c_str(), nullptr, 10);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_pDisplay, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
            return Shot_t();
        XImage *pImage = XGetImage(m_pDisplay, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!pImage)
            return Shot_t();
        SDL_Surface *p = SDL_CreateRGBSurfaceWithFormat(0, pImage->width, pImage->height, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; p && y < pImage->height; ++y) {
            uint8 *pOut = (uint8 *)p->pixels + y * p->pitch;
            for (int x = 0; x < pImage->width; ++x, pOut += 4) {
                unsigned long px = XGetPixel(pImage, x, y);
                pOut[0] = (uint8)(px >> 16), pOut[1] = (uint8)(px >> 8), pOut[2] = (uint8)px, pOut[3] = 255;
            }
        }
        XDestroyImage(pImage);
        return Shot_t(p);
    }

private:
    // Counts the pad's joystick button events, down and up, on whichever thread SDL makes them.
    static int SDLCALL WatchPadButtons(void *pv, SDL_Event *e)
    {
        auto *p = static_cast<CPadSession *>(pv);
        if ((e->type == SDL_JOYBUTTONDOWN || e->type == SDL_JOYBUTTONUP) && e->jbutton.which == p->m_nPadID &&
            e->jbutton.button < k_nWatchedButtons)
            ++p->m_arnButtonEvents[e->type == SDL_JOYBUTTONDOWN][e->jbutton.button];
        return 1;
    }
    static constexpr int k_nWatchedButtons = 32;
    std::atomic<int> m_arnButtonEvents[2][k_nWatchedButtons] = {};
    bool m_bWatching = false;
    SDL_JoystickID m_nPadID = -1;
    CXvfbDisplay m_Xvfb;
    CClientLogCapture m_Log;
    std::string m_sPrefs;
    std::unique_ptr<CSDLJoystickScope> m_pSDL;
    std::unique_ptr<CVirtualPad> m_pPad;
    std::unique_ptr<CDemoHostProcess> m_pHost;
    Display *m_pDisplay = nullptr;
    std::string m_sWindow;
    bool m_bValid = false;
    std::atomic<bool> m_bClientDone{false};
    std::mutex m_Mutex;
    std::string m_sError;
};

inline std::string ScreensDir()
{
    std::string s = std::string(KL_BINARY_DIR) + "/overlay_screens";
    mkdir(s.c_str(), 0755);
    return s;
}
