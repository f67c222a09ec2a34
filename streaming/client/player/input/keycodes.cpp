#include "streaming/client/player/input/keycodes.h"

#include <SDL.h>

#include "streaming/sdl_compat.h"

int KlGetKeyFromScancode(int nScancode, uint16 unModifiers)
{
    int nKey = (int)SDL_GetKeyFromScancode((SDL_Scancode)KlScancodeToSdl2(nScancode));
    // Shift and Caps Lock cancel each other on letters, as the keyboard types them.
    bool bShift = (unModifiers & KMOD_SHIFT) != 0;
    bool bCaps = (unModifiers & KMOD_CAPS) != 0;
    if (nKey >= 'a' && nKey <= 'z' && bShift != bCaps)
        nKey -= 'a' - 'A';
    return nKey;
}
