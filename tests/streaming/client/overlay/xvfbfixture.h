// Starts a private X server for a test suite (tests/common/xvfbdisplay.h) and SDL's video on it.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "tests/common/xvfbdisplay.h"

class CXvfbSession {
public:
    bool BStart()
    {
        m_pDisplay = std::make_unique<CXvfbDisplay>();
        if (!m_pDisplay->BValid())
            return false;
        setenv("DISPLAY", m_pDisplay->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    void Stop()
    {
        SDL_Quit();
        m_pDisplay.reset();
    }

private:
    std::unique_ptr<CXvfbDisplay> m_pDisplay;
};
