// Keycodes as the host expects them: SDL2's SDL_GetKeyFromScancode ignores the modifiers, so the
// shifted keycode of letter keys is derived here.
#pragma once

#include "kbase/ktypes.h"

// The keycode of an SDL3-numbered scancode under the given SDL modifier word.
int KlGetKeyFromScancode(int nScancode, uint16 unModifiers);
