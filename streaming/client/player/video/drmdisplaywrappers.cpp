// The player's DRM display wrappers.
#include "streaming/client/player/video/drmdisplaywrappers.h"

#include "streaming/client/decode/drm/drmdisplay.h"

SDL_Surface *DRMDisplay_CreateSurface(int nWidth, int nHeight)
{
    if (!CDRMDisplay::BIsAvailable(true))
        return nullptr;
    return CDRMDisplay::GetInstance()->CreateSurface(nWidth, nHeight);
}

bool DRMDisplay_BIsAvailable() { return CDRMDisplay::BIsAvailable(true); }

void DRMDisplay_Present()
{
    if (CDRMDisplay::BIsAvailable(true))
        CDRMDisplay::GetInstance()->Present();
}

void DRMDisplay_DestroySurface()
{
    if (CDRMDisplay::BIsAvailable(true))
        CDRMDisplay::GetInstance()->DestroySurface();
}
