// The overlay renderer over an SDL renderer: text through SDL_ttf in the UI font (characters it
// lacks in the default family's), raster images through SDL_image, SVG through our rasteriser,
// tints, nine-grids, lines and rectangles.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlhashmap.h"
#include "kutil/utlstring.h"
#include "streaming/client/overlay/ioverlayrenderer.h"
#include "streaming/client/overlay/overlayimages.h"

struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

class COverlayRenderer;

// One picture of a renderer: its surface is kept for the image's whole life, so that a texture
// can be made again for every new SDL renderer.
class COverlayImage : public IOverlayImage {
public:
    // Takes the surface. A size of 0 is the surface's own.
    COverlayImage(COverlayRenderer *pOwner, SDL_Renderer *pRenderer, SDL_Surface *pSurface, int nWidth, int nHeight);
    ~COverlayImage() override;
    int GetID() override { return m_nID; }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }

    // The texture for the current SDL renderer, made on first use; null when it cannot be made.
    SDL_Texture *GetTexture();
    // Drops the texture and takes the new SDL renderer.
    void SetSDLRenderer(SDL_Renderer *pRenderer);
    SDL_Surface *GetSurface() const { return m_pSurface; }
    SDL_Renderer *GetSDLRenderer() const { return m_pRenderer; }

private:
    friend class COverlayRenderer;
    COverlayRenderer *m_pOwner;
    SDL_Renderer *m_pRenderer;
    SDL_Surface *m_pSurface;
    SDL_Texture *m_pTexture = nullptr;
    int m_nID;
    int m_nWidth, m_nHeight;
};

struct OverlayStringHash_t {
    uint32 operator()(const CUtlString &s) const;
};

class COverlayRenderer : public IOverlayRenderer {
public:
    COverlayRenderer();
    ~COverlayRenderer() override;

    // As IOverlayRenderer declares them (what each returns when it fails is written there).
    void SetRenderer(SDL_Renderer *pRenderer) override;
    int GetWidth() override { return m_nOutputWidth; }
    int GetHeight() override { return m_nOutputHeight; }
    void UpdateOutputSize() override;
    // As IOverlayRenderer: null when the image cannot be made (each cause is written there).
    IOverlayImage *CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int nStyle, int nAlign) override;
    IOverlayImage *CreateImageFromRGBA(const uint8 *pPixels, int nWidth, int nHeight) override;
    IOverlayImage *LoadImage(const void *pData, uint64 cubData, int nWidth, int nHeight) override;
    void DrawImage(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) override;
    void DrawImageRegion(IOverlayImage *pImage, int sx, int sy, int sw, int sh, float r, float g, float b, float a,
                         int dx, int dy, int dw, int dh) override;
    void DrawImage9Grid(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) override;
    void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a) override;
    void DrawRect(int x, int y, int w, int h, float r, float g, float b, float a) override;
    void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) override;
    void Clear(float r, float g, float b, float a) override;
    void Present() override {}

    SDL_Renderer *GetSDLRenderer() const { return m_pRenderer; }
    // The live image of that id, or null (an image registers itself while it lives).
    COverlayImage *FindImage(int nID) const;
    // Live images; 0 when none.
    int GetImageCount() const { return m_mapImages.Count(); }
    // Tests: fonts opened, and whether the one of that key ("14", "14:BOLD") is; 0 and false
    // when none is.
    int GetFontCountForTesting() const { return m_mapFonts.Count(); }
    bool BHasFontForTesting(const char *pszKey) const { return m_mapFonts.Find(CUtlString(pszKey)) >= 0; }
    // Tests: fonts of the default family opened for characters the current family lacks.
    int GetFallbackFontCountForTesting() const { return m_mapFallbackFonts.Count(); }

    // A colour component as an 8-bit value: the integer part of c x 255, low 8 bits kept (so a
    // component outside 0..1 wraps rather than failing).
    static uint8 ColorByte(float c) { return (uint8)((int)(c * 255.0f) & 0xFF); }

private:
    friend class COverlayImage;
    void RegisterImage(COverlayImage *pImage);
    void UnregisterImage(COverlayImage *pImage);
    // The image's texture for this SDL renderer with the colour and alpha set on it; null for
    // a null image or when no texture can be made (the draw then does nothing).
    SDL_Texture *TintedTexture(IOverlayImage *pImage, float r, float g, float b, float a);
    void CloseFonts();
    // The default family's font of that key, opened on first use and kept for the renderer's
    // life (its data never changes); null (logged) when it cannot be opened, tried again next
    // time.
    TTF_Font *FindFallbackFont(const CUtlString &strKey, int nSize, int nStyle);

    SDL_Renderer *m_pRenderer = nullptr;
    int m_nOutputWidth = 0, m_nOutputHeight = 0;
    CUtlHashMap<CUtlString, TTF_Font *, OverlayStringHash_t> m_mapFonts;
    CUtlHashMap<int, COverlayImage *> m_mapImages;
    CSVGRasterizer m_SVGRasterizer;
    uint32 m_unFontGeneration = 0; // the font store's reload count when the cached fonts were opened
    bool m_bFontsAreDefaultFamily = false; // the cached fonts' family is the default one
    CUtlHashMap<CUtlString, TTF_Font *, OverlayStringHash_t> m_mapFallbackFonts; // the default family's, by key
};

// The next image id of the process (1, 2, 3, ...; never 0); never fails.
int AllocateOverlayImageID();
