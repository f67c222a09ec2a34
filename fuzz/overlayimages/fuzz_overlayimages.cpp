// Encoded image bytes from outside (avatars, artwork) through the overlay renderer's loader:
// SVG rasterising at a wanted size taken from the input, and raster decoding. Nothing may read
// out of bounds or grow without bound. Animations are left out: they are loaded only from the
// program's own waiting animation, and SDL_image's GIF animation reader is not safe with
// malformed files (it frees memory it does not own).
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
    return 0;
}
