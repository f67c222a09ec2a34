// Encoded image bytes from outside (avatars, artwork, animations) through the overlay
// renderer's loaders: SVG rasterising at a wanted size taken from the input, raster decoding,
// and animation decoding. Nothing may read out of bounds or grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "streaming/client/overlay/overlayrenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    if (cubData < 2 || cubData > 1 << 20)
        return 0;
    static COverlayRenderer s_Renderer;
    static bool s_bAtExit = false;
    if (!s_bAtExit) {
        // SDL keeps the error text of the calling thread until it quits.
        atexit(SDL_Quit);
        s_bAtExit = true;
    }
    // The first two bytes choose the wanted size (0 to 255 pixels each side).
    const int nWidth = pData[0], nHeight = pData[1];
    pData += 2;
    cubData -= 2;
    if (IOverlayImage *p = s_Renderer.LoadImage(pData, cubData, nWidth, nHeight))
        delete p;
    CAnimatedOverlayImage anim(&s_Renderer);
    if (anim.BLoad(pData, (int32)cubData)) {
        anim.SetRect(0, 0, 16, 16);
        anim.Draw();
    }
    return 0;
}
