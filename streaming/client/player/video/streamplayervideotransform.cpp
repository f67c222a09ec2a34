// The picture's place in the output: the fit to the output's aspect, the zoom and pan, a live
// pinch about its anchor, following the cursor, the magnifier's rectangles, and the rectangles and
// bars drawn with (see streamplayervideotransform.h).
#include "streaming/client/player/video/streamplayervideotransform.h"

#include <algorithm>
#include <cmath>

#include "kbase/dbg.h"

void TransformVector3x3(const float *m, const float *v, float *out)
{
    for (int i = 0; i < 3; ++i) {
        double d = 0.0 + (double)(m[i * 3 + 0] * v[0]);
        d += (double)(m[i * 3 + 1] * v[1]);
        d += (double)(m[i * 3 + 2] * v[2]);
        out[i] = (float)d;
    }
}

int CStreamPlayerVideoTransform::RoundAndSnap(float flValue)
{
    int n = (int)floorf(flValue + 0.5f);
    if (n % 10 == 1)
        --n;
    else if (n % 10 == 9)
        ++n;
    return n;
}

void CStreamPlayerVideoTransform::WindowToVideoNormalized(float *pflX, float *pflY, float flWindowX, float flWindowY) const
{
    Assert(pflX && pflY);
    if (!pflX || !pflY)
        return;
    float W = (float)std::max(m_nWindowWidth - 1, 1), H = (float)std::max(m_nWindowHeight - 1, 1);
    const float v[3] = {flWindowX / W, flWindowY / H, 1.0f};
    float out[3];
    TransformVector3x3(m_rgflWindowToVideo, v, out);
    *pflX = out[0];
    *pflY = out[1];
}

void CStreamPlayerVideoTransform::VideoNormalizedToWindow(float *pflX, float *pflY, float flU, float flV) const
{
    const float v[3] = {flU, flV, 1.0f};
    float out[3];
    TransformVector3x3(m_rgflVideoToWindow, v, out);
    *pflX = floorf((float)(m_nWindowWidth - 1) * out[0] + 0.5f);
    *pflY = floorf((float)(m_nWindowHeight - 1) * out[1] + 0.5f);
}

void CStreamPlayerVideoTransform::Fit(int nOutputWidth, int nOutputHeight, int nWindowWidth, int nWindowHeight,
                                      float flDisplayScale)
{
    m_nOutputWidth = nOutputWidth;
    m_nOutputHeight = nOutputHeight;
    m_nWindowWidth = nWindowWidth;
    m_nWindowHeight = nWindowHeight;
    int nW = m_nOutputWidth & ~1, nH = m_nOutputHeight & ~1;
    float f = flDisplayScale > 0.0f ? flDisplayScale : 1.0f;
    // An output of 1 pixel (or none) has no aspect: the previous fit stays.
    if (nW > 0 && nH > 0 && m_nVideoWidth > 0 && m_nVideoHeight > 0) {
        float flVideoAspect = (float)m_nVideoWidth / (float)m_nVideoHeight;
        float flOutputAspect = (float)nW / (float)nH;
        if (flOutputAspect <= flVideoAspect) {
            m_flFitScaleX = f;
            m_flFitScaleY = flOutputAspect / flVideoAspect * f;
        } else {
            m_flFitScaleX = flVideoAspect / flOutputAspect * f;
            m_flFitScaleY = f;
        }
        m_flFitOffsetX = (1.0f - m_flFitScaleX) * 0.5f;
        m_flFitOffsetY = (1.0f - m_flFitScaleY) * 0.5f;
    }
    SetZoom(1.0f, 0.0f, 0.0f);
}

void CStreamPlayerVideoTransform::UpdateVideoRects()
{
    const float *m = m_rgflVideoToWindow;
    // Inverse by cofactors; a singular transform keeps the old inverse.
    float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (det != 0.0f) {
        float inv = 1.0f / det;
        float *r = m_rgflWindowToVideo;
        r[0] = (m[4] * m[8] - m[5] * m[7]) * inv;
        r[1] = (m[2] * m[7] - m[1] * m[8]) * inv;
        r[2] = (m[1] * m[5] - m[2] * m[4]) * inv;
        r[3] = (m[5] * m[6] - m[3] * m[8]) * inv;
        r[4] = (m[0] * m[8] - m[2] * m[6]) * inv;
        r[5] = (m[2] * m[3] - m[0] * m[5]) * inv;
        r[6] = (m[3] * m[7] - m[4] * m[6]) * inv;
        r[7] = (m[1] * m[6] - m[0] * m[7]) * inv;
        r[8] = (m[0] * m[4] - m[1] * m[3]) * inv;
    }
    const float v0[3] = {0, 0, 1}, v1[3] = {1, 1, 1};
    float t[3], b[3];
    TransformVector3x3(m, v0, t);
    TransformVector3x3(m, v1, b);

    m_rectTexture = SDL_Rect{RoundAndSnap(0), RoundAndSnap(0), RoundAndSnap((float)m_nVideoWidth),
                             RoundAndSnap((float)m_nVideoHeight)};
    LogMessage("Texture rect: %dx%d at %d,%d\n", m_rectTexture.w, m_rectTexture.h, m_rectTexture.x, m_rectTexture.y);
    float W = (float)(m_nOutputWidth & ~1), H = (float)(m_nOutputHeight & ~1);
    m_rectVideo = SDL_Rect{RoundAndSnap(t[0] * W), RoundAndSnap(t[1] * H), RoundAndSnap(W * b[0] - t[0] * W),
                           RoundAndSnap(H * b[1] - t[1] * H)};
    LogMessage("Video rect: %dx%d at %d,%d\n", m_rectVideo.w, m_rectVideo.h, m_rectVideo.x, m_rectVideo.y);

    float Wo = (float)m_nOutputWidth, Ho = (float)m_nOutputHeight;
    float x = (float)m_rectVideo.x, y = (float)m_rectVideo.y, w = (float)m_rectVideo.w, h = (float)m_rectVideo.h;
    for (SDL_FRect &bar : m_rgLetterbox)
        bar = SDL_FRect{0, 0, 0, 0};
    if (x >= 1)
        m_rgLetterbox[0] = SDL_FRect{0, 0, x, Ho};
    if (x + w < Wo)
        m_rgLetterbox[1] = SDL_FRect{x + w, 0, Wo - (x + w), Ho};
    if (y > 0)
        m_rgLetterbox[2] = SDL_FRect{0, 0, Wo, y};
    if (y + h < Ho)
        m_rgLetterbox[3] = SDL_FRect{0, y + h, Wo, Ho - (y + h)};
}

void CStreamPlayerVideoTransform::SetZoom(float flZoom, float flCenterX, float flCenterY)
{
    m_flZoom = flZoom;
    m_flZoomFactor = m_bMagnifierOn ? m_flMagnificationZoom : 1.0f;
    const float rgflFitScale[2] = {m_flFitScaleX, m_flFitScaleY};
    const float rgflFitOffset[2] = {m_flFitOffsetX, m_flFitOffsetY};
    const float rgflCenter[2] = {flCenterX, flCenterY};
    for (int a = 0; a < 2; ++a) {
        float flScaled = rgflFitScale[a] * flZoom;
        m_rgflPan[a] = rgflCenter[a] - ((flScaled - 1.0f) + 2.0f * rgflFitOffset[a]) / 2.0f;
        m_rgflPinchPan[a] = 0;
        if (flZoom <= 1.0f) {
            if (m_rgflPan[a] + rgflFitOffset[a] < 0.0f)
                m_rgflPan[a] = -rgflFitOffset[a];
            else if (m_rgflPan[a] + rgflFitOffset[a] + flScaled > 1.0f)
                m_rgflPan[a] = 1.0f - flScaled - rgflFitOffset[a];
        }
    }
    m_rgflVideoToWindow[0] = m_flFitScaleX * flZoom;
    m_rgflVideoToWindow[4] = m_flFitScaleY * flZoom;
    m_rgflVideoToWindow[2] = m_flFitOffsetX + m_rgflPan[0];
    m_rgflVideoToWindow[5] = m_flFitOffsetY + m_rgflPan[1];
    UpdateVideoRects();
}

void CStreamPlayerVideoTransform::CommitPinchZoom()
{
    m_flZoom *= m_flZoomFactor;
    m_flZoomFactor = 1.0f;
    m_nZoomHysteresis = 0;
    for (int a = 0; a < 2; ++a) {
        m_rgflPan[a] += m_rgflPinchPan[a];
        m_rgflPinchPan[a] = 0;
    }
}

void CStreamPlayerVideoTransform::BeginPinchZoom(float flStartMidX, float flStartMidY)
{
    const float v[3] = {flStartMidX, flStartMidY, 1.0f};
    float out[3];
    TransformVector3x3(m_rgflWindowToVideo, v, out);
    m_flPinchAnchorU = out[0];
    m_flPinchAnchorV = out[1];
    m_flPinchStartFactor = m_flZoomFactor;
}

void CStreamPlayerVideoTransform::UpdatePinchZoom(float flRatio, float flMidX, float flMidY)
{
    float flFactor = flRatio * m_flPinchStartFactor;
    float flMax = GetMaxZoom(), flMin = GetMinZoom();
    if (m_flZoom * flFactor > flMax)
        flFactor = flMax / m_flZoom;
    else if (m_flZoom * flFactor < flMin)
        flFactor = flMin / m_flZoom;
    m_flZoomFactor = flFactor;
    if (m_bMagnifierOn)
        return;
    // Scale about the anchor: the video point that was under the fingers' midpoint stays there.
    float s = m_flZoom * flFactor;
    float *m = m_rgflVideoToWindow;
    m[0] = m_flFitScaleX * s;
    m[4] = m_flFitScaleY * s;
    // Translation past the fit offset that keeps the anchor under the fingers' midpoint.
    float tx = flMidX - m[0] * m_flPinchAnchorU - m_flFitOffsetX;
    float ty = flMidY - m[4] * m_flPinchAnchorV - m_flFitOffsetY;
    if (s <= 1.0f) {
        // Zoomed out the picture stays in the output: a nearly centred picture snaps to the
        // horizontal centre, and no edge leaves the output.
        float flCentreX = ((m[0] - 1.0f) + 2.0f * m_flFitOffsetX) * 0.5f;
        if (tx + flCentreX > -0.025f && tx + flCentreX < 0.025f)
            tx = -flCentreX;
        auto Keep = [](float t, float flOffset, float flSize) {
            if (t + flOffset < 0.0f)
                return -flOffset;
            if (t + flOffset + flSize > 1.0f)
                return 1.0f - flSize - flOffset;
            return t;
        };
        tx = Keep(tx, m_flFitOffsetX, m[0]);
        ty = Keep(ty, m_flFitOffsetY, m[4]);
    }
    m[2] = m_flFitOffsetX + tx;
    m[5] = m_flFitOffsetY + ty;
    float dsx = m[0] - m_flFitScaleX, dsy = m[4] - m_flFitScaleY;
    float dtx = m[2] - m_flFitOffsetX, dty = m[5] - m_flFitOffsetY;
    if (dsx * dsx + dsy * dsy <= 0.0025f && dtx * dtx + dty * dty <= 0.0025f) {
        m[0] = m_flFitScaleX;
        m[4] = m_flFitScaleY;
        m[2] = m_flFitOffsetX;
        m[5] = m_flFitOffsetY;
    }
    // What the pinch moved the picture by, folded into the pan when it ends.
    m_rgflPinchPan[0] = m[2] - m_flFitOffsetX - m_rgflPan[0];
    m_rgflPinchPan[1] = m[5] - m_flFitOffsetY - m_rgflPan[1];
    UpdateVideoRects();
}

float CStreamPlayerVideoTransform::GetMinZoom()
{
    if (m_bMagnifierOn)
        return 1.5f;
    float zz = m_flZoom * m_flZoomFactor;
    if (zz > 1.05f) {
        m_nZoomHysteresis = 1;
        return 1.0f;
    }
    if (zz < 0.95f) {
        m_nZoomHysteresis = -1;
        return 0.6f;
    }
    return m_nZoomHysteresis > 0 ? 1.0f : 0.6f;
}

float CStreamPlayerVideoTransform::GetMaxZoom()
{
    if (m_bMagnifierOn)
        return 5.0f;
    float zz = m_flZoom * m_flZoomFactor;
    float flUpper = m_nOutputWidth > 0 ? 10000.0f / (float)m_nOutputWidth : 1.0f;
    if (zz > 1.05f) {
        m_nZoomHysteresis = 1;
        return flUpper;
    }
    if (zz < 0.95f) {
        m_nZoomHysteresis = -1;
        return 1.0f;
    }
    return m_nZoomHysteresis < 0 ? 1.0f : flUpper;
}

void CStreamPlayerVideoTransform::UpdateMagnifierRects(float flCursorU, float flCursorV)
{
    float z = m_flZoom * m_flZoomFactor;
    m_flMagnificationZoom = z;
    float tx = (float)m_rectTexture.x, ty = (float)m_rectTexture.y, tw = (float)m_rectTexture.w, th = (float)m_rectTexture.h;
    if (tw <= 0 || th <= 0 || z <= 0)
        return;
    float sw = tw / (2 * z), sh = th / (2 * z);
    float sx = tx + flCursorU * tw - sw / 2, sy = ty + flCursorV * th - sh / 2;
    if (sx < 0)
        sx = 0;
    else if (sx + sw >= tw)
        sx = tw - sw - 1;
    if (sy < 0)
        sy = 0;
    else if (sy + sh >= th)
        sy = th - sh - 1;
    float flMin = GetMinZoom(), flMax = GetMaxZoom();
    float t = flMax > flMin ? (z - flMin) / (flMax - flMin) : 0.0f;
    int nOut = m_nOutputWidth, nOutH = m_nOutputHeight;
    int A = nOut * 40 / 100, B = nOut * 60 / 100;
    int nTW = m_rectTexture.w, nTH = m_rectTexture.h;
    float iw = (float)(B - A) * t + (float)A;
    float ih = (float)(B * nTH / nTW - A * nTH / nTW) * t + (float)(A * nTH / nTW);
    float ix = (tw - sw) != 0 ? sx / (tw - sw) * ((float)nOut - iw) : 0;
    float iy = (th - sh) != 0 ? sy / (th - sh) * ((float)nOutH - ih) : 0;
    m_rectMagnifierSource = SDL_FRect{sx, sy, sw, sh};
    m_rectMagnifierDest = SDL_FRect{ix, iy, iw, ih};
}

void CStreamPlayerVideoTransform::FollowCursor(int nCursorX, int nCursorY, int nCaptureWidth, int nCaptureHeight)
{
    float *m = m_rgflVideoToWindow;
    float dx = m[0] - m_flFitScaleX, dy = m[4] - m_flFitScaleY;
    float flNewX = m_flFitOffsetX, flNewY = m_flFitOffsetY;
    if (dx != 0.0f && dy != 0.0f && nCaptureWidth > 0 && nCaptureHeight > 0) {
        auto Clamp = [](float flTarget, float flLow, float flHigh) {
            if (flTarget < flLow)
                return flLow;
            return flTarget > flHigh ? flHigh : flTarget;
        };
        float flTargetX = 0.5f - ((float)nCursorX / (float)nCaptureWidth) * m[0];
        float flTargetY = 0.5f - ((float)nCursorY / (float)nCaptureHeight) * m[4];
        flNewX = Clamp(flTargetX, std::min(-dx, m_flFitOffsetX), std::max(m_flFitOffsetX, 0.0f));
        flNewY = Clamp(flTargetY, std::min(-dy, m_flFitOffsetY), std::max(m_flFitOffsetY, 0.0f));
    }
    if (flNewX != m[2] || flNewY != m[5]) {
        m[2] = flNewX;
        m[5] = flNewY;
        UpdateVideoRects();
    }
}
