// The host's cursor on a DRM/KMS display's cursor plane (the display itself, its overlay surface
// and its commits are the window part's, video/streamplayerwindow.cpp). Nothing happens here while
// the player draws in a window.
#include <SDL.h>

#include "streaming/client/player/streamplayer.h"
#include "streaming/client/decode/drm/drmdisplay.h"

void CStreamPlayer::DrawCursor()
{
    if (!m_Input.BCursorOnDRMPlane() || (!m_Input.BHostCursorShown() && !BOverlayDialogOpen()))
        return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    float flU = 0.0f, flV = 0.0f;
    WindowToVideoNormalized(&flU, &flV, (float)x, (float)y);
    // Software-decoded frames are not on the Video plane: the pointer moves over the letterboxed
    // rectangle the player draws them into (display pixels), which the display then uses.
    const SDL_Rect rectVideo = m_Transform.GetVideoRect();
    DRMDisplay_SetCursorArea(rectVideo.x, rectVideo.y, rectVideo.w, rectVideo.h);
    DRMDisplay_SetCursorPosition(flU, flV);
}
