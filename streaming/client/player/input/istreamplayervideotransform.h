// IStreamPlayerVideoTransform: what the player's input part needs of the picture's place in the
// window. The pointer, touch and pen map window points into the picture and back through it, read
// the window's and the host capture's sizes, and drive the zoom (pinch, following the cursor)
// without touching the transform's own state. The player's presentation implements it; everything
// is called on the main thread.
#pragma once

class IStreamPlayerVideoTransform
{
public:
    // A window point (window pixels) to normalised video coordinates (0..1 across the picture,
    // outside it beyond). Never fails; a null out pointer is asserted and nothing is written.
    virtual void WindowToVideoNormalized(float *pflU, float *pflV, float flWindowX, float flWindowY) = 0;
    // Normalised video coordinates to the nearest window pixel.
    virtual void VideoNormalizedToWindow(float *pflX, float *pflY, float flU, float flV) = 0;
    // The window size the picture was last fitted to (0 x 0 before the first fit).
    virtual void GetFittedWindowSize(int *pnWidth, int *pnHeight) const = 0;
    // The host's capture size in pixels (0 x 0 until the host says).
    virtual void GetCaptureSize(int *pnWidth, int *pnHeight) const = 0;
    // Whether the magnifier is on (touch then drives a relative cursor and two fingers zoom it).
    virtual bool BMagnifierOn() const = 0;
    // A zoomed picture pans so that the tracked cursor stays in view; unzoomed nothing changes.
    virtual void FollowCursor() = 0;
    // A pinch starts with the two fingers' starting midpoint (window-normalised): the video point
    // under it is the anchor the pinch keeps under the fingers.
    virtual void BeginPinchZoom(float flStartMidX, float flStartMidY) = 0;
    // The fingers are now flRatio times as far apart as when they started, their midpoint at
    // (flMidX, flMidY): the live zoom follows, within the zoom's limits.
    virtual void UpdatePinchZoom(float flRatio, float flMidX, float flMidY) = 0;
    // The pinch ends: its factor folds into the zoom and its pan into the pan.
    virtual void CommitPinchZoom() = 0;

protected:
    ~IStreamPlayerVideoTransform() = default;
};
