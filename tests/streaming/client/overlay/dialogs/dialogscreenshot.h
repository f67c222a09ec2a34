// Draws a dialog through the real overlay renderer onto a software SDL renderer over a surface
// (no window needed) and saves the picture as PNG, so that the tests can look at what they draw.
#pragma once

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

    SDL_Surface *m_pSurface = nullptr;
    SDL_Renderer *m_pSDL = nullptr;
    COverlayRenderer m_Renderer;
};
