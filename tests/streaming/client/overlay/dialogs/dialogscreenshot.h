// Draws a dialog through the real overlay renderer onto a software SDL renderer over a surface
// (no window needed) and saves the picture as PNG, so that the tests can look at what they draw.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "streaming/client/overlay/dialogs/overlaydialog.h"
#include "streaming/client/overlay/overlayrenderer.h"

class CDialogScreenshot {
public:
    CDialogScreenshot(int w, int h)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_pSurface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        m_pSDL = SDL_CreateSoftwareRenderer(m_pSurface);
        m_Renderer.SetRenderer(m_pSDL);
    }
    ~CDialogScreenshot()
    {
        m_Renderer.SetRenderer(nullptr);
        SDL_DestroyRenderer(m_pSDL);
        SDL_FreeSurface(m_pSurface);
    }
    IOverlayRenderer *Renderer() { return &m_Renderer; }
    // A mid-grey picture stands in for the stream, then the dialog.
    void Draw(COverlayDialog *pDialog)
    {
        SDL_SetRenderDrawColor(m_pSDL, 60, 90, 120, 255);
        SDL_RenderClear(m_pSDL);
        pDialog->RunFrame();
        pDialog->Render();
        SDL_RenderFlush(m_pSDL);
    }
    bool Save(const std::string &strName) { return IMG_SavePNG(m_pSurface, strName.c_str()) == 0; }
    // Red, green, blue of one pixel.
    uint32 Pixel(int x, int y) const
    {
        const uint8 *p = (const uint8 *)m_pSurface->pixels + y * m_pSurface->pitch + x * 4;
        return (uint32)p[0] << 16 | (uint32)p[1] << 8 | p[2];
    }
    // Whether the pixel is within nTolerance of the colour in every channel.
    bool BNear(int x, int y, uint32 rgb, int nTolerance) const
    {
        uint32 p = Pixel(x, y);
        for (int nShift : {16, 8, 0})
            if (std::abs((int)((p >> nShift) & 0xff) - (int)((rgb >> nShift) & 0xff)) > nTolerance)
                return false;
        return true;
    }
    // Bounding box (x0, y0, x1, y1 inclusive) of the pixels of the area that satisfy the test;
    // all -1 when none does.
    template <class Test> std::array<int, 4> Bounds(Test test, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const
    {
        if (x1 < 0)
            x1 = m_pSurface->w - 1;
        if (y1 < 0)
            y1 = m_pSurface->h - 1;
        std::array<int, 4> r = {-1, -1, -1, -1};
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (test(Pixel(x, y))) {
                    r[0] = r[0] < 0 ? x : std::min(r[0], x);
                    r[1] = r[1] < 0 ? y : r[1];
                    r[2] = std::max(r[2], x);
                    r[3] = y;
                }
        return r;
    }
    // Pixels of the area that satisfy the test.
    template <class Test> int Count(Test test, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += test(Pixel(x, y)) ? 1 : 0;
        return n;
    }
    // Text drawn in white or light grey: every channel bright.
    static bool BLight(uint32 rgb) { return ((rgb >> 16) & 0xff) > 170 && ((rgb >> 8) & 0xff) > 170 && (rgb & 0xff) > 170; }

    SDL_Surface *m_pSurface = nullptr;
    SDL_Renderer *m_pSDL = nullptr;
    COverlayRenderer m_Renderer;
};
