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
    // The image's id (unique in the process, never 0) and its logical size (which need not be
    // the pixel size); none of them fails.
    virtual int GetID() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};

// Coordinates and sizes are integer output pixels; colours are red, green, blue, alpha in 0..1.
class IOverlayRenderer {
public:
    virtual ~IOverlayRenderer() {}
    virtual void SetRenderer(SDL_Renderer *pRenderer) = 0;
    // The output size as UpdateOutputSize last read it; 0 when it was never read (a call
    // without an SDL renderer keeps the old size).
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void UpdateOutputSize() = 0;
    // The makers of images return a new image the caller owns, or null when none can be made
    // (logged as a warning where the cause is worth knowing); no drawing call needs an image to
    // exist, a null one draws nothing.
    //
    // White text; nWrapWidth <= 0 renders one line. nStyle 1 is bold; nAlign 0 left, 1 centre,
    // 2 right (wrapped text only). Null for null text, when the font cannot be opened or the
    // text cannot be rendered.
    virtual IOverlayImage *CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int nStyle, int nAlign) = 0;
    // Bytes R, G, B, A per pixel, rows of nWidth * 4 bytes; the pixels are copied. Null for
    // null pixels, a side of 0 or less, rows too long, or when the copy fails.
    virtual IOverlayImage *CreateImageFromRGBA(const uint8 *pPixels, int nWidth, int nHeight) = 0;
    // Encoded bytes (SVG or a raster format); 0 for a side means the image's own size. Null for
    // no data or more than 2 GB, an SVG that does not rasterise, a picture above the size limits
    // (k_unMaxImageSide, k_unMaxImageArea), a format other than PNG, JPEG, GIF, BMP or WebP, or
    // one that does not decode.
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
