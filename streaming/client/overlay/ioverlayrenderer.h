// The one drawing interface of the overlays and the image handle a renderer makes. Elements,
// dialogs, toasts and the keyboard draw only through these; the SDL renderers implement them.
#pragma once

#include "kbase/ktypes.h"

struct SDL_Renderer;

// A picture made by a renderer (text, decoded image or rasterised SVG). Owned by whoever asked
// the renderer for it; deleting it releases its pixels.
class IOverlayImage {
public:
    virtual ~IOverlayImage() {}
    virtual int GetID() = 0;      // unique in the process, never 0
    virtual int GetWidth() = 0;   // logical size, which need not be the pixel size
    virtual int GetHeight() = 0;
};

// Coordinates and sizes are integer output pixels; colours are red, green, blue, alpha in 0..1.
class IOverlayRenderer {
public:
    virtual ~IOverlayRenderer() {}
    virtual void SetRenderer(SDL_Renderer *pRenderer) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void UpdateOutputSize() = 0;
    // White text; nWrapWidth <= 0 renders one line. nStyle 1 is bold; nAlign 0 left, 1 centre,
    // 2 right (wrapped text only).
    virtual IOverlayImage *CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int nStyle, int nAlign) = 0;
    // Bytes R, G, B, A per pixel, rows of nWidth * 4 bytes; the pixels are copied.
    virtual IOverlayImage *CreateImageFromRGBA(const uint8 *pPixels, int nWidth, int nHeight) = 0;
    // Encoded bytes (SVG or a raster format); 0 for a side means the image's own size.
    virtual IOverlayImage *LoadImage(const void *pData, uint64 cubData, int nWidth, int nHeight) = 0;
    virtual void DrawImage(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) = 0;
    virtual void DrawImageRegion(IOverlayImage *pImage, int sx, int sy, int sw, int sh, float r, float g, float b, float a,
                                 int dx, int dy, int dw, int dh) = 0;
    virtual void DrawImage9Grid(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a) = 0;
    virtual void DrawRect(int x, int y, int w, int h, float r, float g, float b, float a) = 0;
    virtual void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) = 0;
    virtual void Clear(float r, float g, float b, float a) = 0;
    virtual void Present() = 0;
};
