// The player's calls into the process-wide DRM display: each does something only when the
// display is usable as DRM master (no window system), and nothing (null, false) otherwise.
#pragma once

struct SDL_Surface;

// The overlay surface the player draws its menus and toasts into (1280 x 256 at start-up); null
// without a DRM display as master or when CDRMDisplay::CreateSurface fails.
SDL_Surface *DRMDisplay_CreateSurface(int nWidth, int nHeight);
// Whether the DRM display is usable as master (the first call opens the device).
bool DRMDisplay_BIsAvailable();
// Shows the state of every plane; called for each rendered frame.
void DRMDisplay_Present();
void DRMDisplay_DestroySurface();
