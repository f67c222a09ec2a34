// Keycodes as the host expects them: SDL2's SDL_GetKeyFromScancode ignores the modifiers, so the
// keycode of a key under Shift or Caps Lock is read here from the X server's keyboard map
// (letters alone when SDL's video is not on X11).
#pragma once

#include "kbase/ktypes.h"

// The keycode of an SDL3-numbered scancode under the given SDL modifier word; 0 (SDLK_UNKNOWN)
// for a scancode without a key. Never fails otherwise: without the X server's map a shifted
// letter is upper-cased and any other key keeps its plain keycode.
int KlGetKeyFromScancode(int nScancode, uint16 unModifiers);

// Drops the keyboard map read from the X server; the next shifted key reads it again (the
// layout changed).
void KlResetKeyboardMap();
