// CStreamPlayerVideoTransform: where the picture goes in the output, one part the player core owns.
// It holds one 3x3 transform from normalised video coordinates to normalised output coordinates
// (row-major) and its inverse, the fit to the output's aspect, the user's zoom and pan, a live
// pinch's factor and pan, the magnifier's zoom and rectangles, and the integer rectangles and
// letterbox bars the presentation draws with. It is arithmetic only: it draws nothing and sends
// nothing (the core asks the host for high-resolution capture from GetEffectiveZoom). Main thread.
#pragma once

#include <SDL.h>

#include "kbase/ktypes.h"

// out = m x (v0, v1, v2) for a row-major 3x3 matrix: single-precision products summed in double
// precision, row by row. out must not overlap m or v.
void TransformVector3x3(const float *m, const float *v, float *out);

class CStreamPlayerVideoTransform
{
public:
    // The decoded video's size in pixels (the texture's; 0 x 0 before the first format).
    void SetVideoSize(int nWidth, int nHeight) { m_nVideoWidth = nWidth, m_nVideoHeight = nHeight; }
    int GetVideoWidth() const { return m_nVideoWidth; }
    int GetVideoHeight() const { return m_nVideoHeight; }
    // Fits the video into an output and window of these sizes, scaled by flDisplayScale (0 or less
    // counts as 1), then resets the zoom. An output under 2 x 2 pixels has no aspect: the previous
    // fit stays (the sizes are still taken).
    void Fit(int nOutputWidth, int nOutputHeight, int nWindowWidth, int nWindowHeight, float flDisplayScale);
    int GetOutputWidth() const { return m_nOutputWidth; }
    int GetOutputHeight() const { return m_nOutputHeight; }
    void GetFittedWindowSize(int *pnWidth, int *pnHeight) const { *pnWidth = m_nWindowWidth, *pnHeight = m_nWindowHeight; }

    // The zoom about a centre (output-normalised offset); at 1 or less the picture stays inside
    // the output. Under the magnifier the live factor is the magnifier's zoom, else 1.
    void SetZoom(float flZoom, float flCenterX, float flCenterY);
    float GetZoom() const { return m_flZoom; }
    float GetZoomFactor() const { return m_flZoomFactor; }
    // The zoom the picture is shown at now: the committed zoom times the live factor (never
    // fails; 1 unzoomed).
    float GetEffectiveZoom() const { return m_flZoom * m_flZoomFactor; }
    // The zoom's limits now (the magnifier's 1.5 to 5, or with a hysteresis around 1: 0.6 or 1 up
    // to 1 or 10000 / output width); they update the hysteresis, so they are not const. Never
    // fail; without an output width the top is 1.
    float GetMinZoom();
    float GetMaxZoom();
    // A pinch: the anchor under the fingers' starting midpoint (window-normalised), the live zoom
    // about it as the fingers' distance changes by flRatio, and its end, which folds its factor
    // into the zoom and its pan into the pan.
    void BeginPinchZoom(float flStartMidX, float flStartMidY);
    void UpdatePinchZoom(float flRatio, float flMidX, float flMidY);
    void CommitPinchZoom();
    // A zoomed picture pans so that the cursor (capture pixels of a capture of that size) stays in
    // view; without a zoom or a capture size nothing changes.
    void FollowCursor(int nCursorX, int nCursorY, int nCaptureWidth, int nCaptureHeight);

    // A window point (window pixels) to normalised video coordinates, and back to the nearest
    // window pixel. Null out pointers are asserted and nothing is written.
    void WindowToVideoNormalized(float *pflU, float *pflV, float flWindowX, float flWindowY) const;
    void VideoNormalizedToWindow(float *pflX, float *pflY, float flU, float flV) const;

    // The magnifier: its flag, and its source and inset rectangles for a cursor at (flCursorU,
    // flCursorV) (video-normalised); an empty texture rectangle or zoom leaves them as they were.
    void SetMagnifierOn(bool bOn) { m_bMagnifierOn = bOn; }
    // Whether the magnifier is on (its zoom limits and rectangles apply then).
    bool BMagnifierOn() const { return m_bMagnifierOn; }
    void UpdateMagnifierRects(float flCursorU, float flCursorV);
    SDL_FRect GetMagnifierSourceRect() const { return m_rectMagnifierSource; }
    SDL_FRect GetMagnifierInsetRect() const { return m_rectMagnifierDest; }

    // What the presentation draws with.
    const float *GetVideoToWindow() const { return m_rgflVideoToWindow; }
    SDL_Rect GetTextureRect() const { return m_rectTexture; }
    // The letterboxed rectangle the video fills in the output, in output pixels.
    SDL_Rect GetVideoRect() const { return m_rectVideo; }
    // Four bars (left, right, top, bottom); an empty one is all zero.
    const SDL_FRect *GetLetterboxBars() const { return m_rgLetterbox; }
    // Rounds to the nearest integer and snaps a last digit of 1 down and of 9 up (1079 -> 1080);
    // never fails.
    static int RoundAndSnap(float flValue);

    // Tests: what a live pinch leaves (its factor and the translation it added), and the pan.
    void SetPinchForTesting(float flFactor, float flPanX, float flPanY)
    {
        m_flZoomFactor = flFactor;
        m_rgflPinchPan[0] = flPanX;
        m_rgflPinchPan[1] = flPanY;
    }
    const float *GetPanForTesting() const { return m_rgflPan; }
    // Tests: a window size taken without a new fit.
    void SetFittedWindowSizeForTesting(int nWidth, int nHeight) { m_nWindowWidth = nWidth, m_nWindowHeight = nHeight; }

private:
    // The inverse, the rectangles and the bars again from the transform (a singular transform
    // keeps the old inverse).
    void UpdateVideoRects();

    int m_nVideoWidth = 0, m_nVideoHeight = 0;
    int m_nOutputWidth = 0, m_nOutputHeight = 0;
    int m_nWindowWidth = 0, m_nWindowHeight = 0;
    float m_rgflVideoToWindow[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_rgflWindowToVideo[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_flFitScaleX = 1.0f, m_flFitScaleY = 1.0f;
    float m_flFitOffsetX = 0.0f, m_flFitOffsetY = 0.0f;
    float m_flZoom = 1.0f;
    float m_flZoomFactor = 1.0f;
    int m_nZoomHysteresis = 0;
    float m_rgflPan[3] = {0, 0, 1};
    // The translation a live pinch added to the fit offset and pan (x, y).
    float m_rgflPinchPan[2] = {0, 0};
    // A pinch's anchor (the video point under the fingers' starting midpoint) and the factor it
    // started from.
    float m_flPinchAnchorU = 0, m_flPinchAnchorV = 0;
    float m_flPinchStartFactor = 1.0f;
    bool m_bMagnifierOn = false;
    float m_flMagnificationZoom = 2.0f;
    SDL_FRect m_rectMagnifierSource{0, 0, 0, 0};
    SDL_FRect m_rectMagnifierDest{0, 0, 0, 0};
    SDL_Rect m_rectTexture{0, 0, 0, 0};
    SDL_Rect m_rectVideo{0, 0, 0, 0};
    SDL_FRect m_rgLetterbox[4] = {};
};
