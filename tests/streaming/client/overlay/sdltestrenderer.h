// A small IOverlayRenderer over a real SDL2 renderer for the pixel tests: text through
// SDL2_ttf with DejaVu Sans, SVG through librsvg and cairo, raster images through SDL2_image,
// tints through texture colour and alpha modulation, nine-grids as nine copies with corners a
// quarter of the texture at pixel size.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "streaming/client/overlay/ioverlayrenderer.h"

class CSDLTestImage : public IOverlayImage {
public:
    CSDLTestImage(int nID, SDL_Surface *pSurface) : m_nID(nID), m_pSurface(pSurface) {}
    ~CSDLTestImage() override
    {
        if (m_pTexture)
            SDL_DestroyTexture(m_pTexture);
        SDL_FreeSurface(m_pSurface);
    }
    int GetID() override { return m_nID; }
    int GetWidth() override { return m_pSurface ? m_pSurface->w : 0; }
    int GetHeight() override { return m_pSurface ? m_pSurface->h : 0; }
    SDL_Texture *Texture(SDL_Renderer *pRenderer)
    {
        if (!m_pTexture && pRenderer && m_pSurface)
            m_pTexture = SDL_CreateTextureFromSurface(pRenderer, m_pSurface);
        return m_pTexture;
    }

    int m_nID;
    SDL_Surface *m_pSurface;
    SDL_Texture *m_pTexture = nullptr;
};

class CSDLTestRenderer : public IOverlayRenderer {
public:
    CSDLTestRenderer() { TTF_Init(); }
    ~CSDLTestRenderer() override
    {
        for (auto &it : m_mapFonts)
            TTF_CloseFont(it.second);
        TTF_Quit();
    }

    void SetRenderer(SDL_Renderer *pRenderer) override
    {
        m_pRenderer = pRenderer;
        UpdateOutputSize();
    }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    void UpdateOutputSize() override
    {
        if (m_pRenderer)
            SDL_GetRendererOutputSize(m_pRenderer, &m_nWidth, &m_nHeight);
    }
    IOverlayImage *CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int nStyle, int nAlign) override
    {
        if (nSize <= 0)
            return nullptr;
        std::string strKey = std::to_string(nSize) + (nStyle == 1 ? ":BOLD" : "");
        TTF_Font *&pFont = m_mapFonts[strKey];
        if (!pFont)
            pFont = TTF_OpenFont(nStyle == 1 ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                             : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 nSize);
        if (!pFont)
            return nullptr;
        SDL_Color white = {255, 255, 255, 255};
        SDL_Surface *p;
        if (nWrapWidth > 0) {
            TTF_SetFontWrappedAlign(pFont, nAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                       : (nAlign == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT));
            p = TTF_RenderUTF8_Blended_Wrapped(pFont, pszText, white, (Uint32)nWrapWidth);
        } else {
            p = TTF_RenderUTF8_Blended(pFont, pszText, white);
        }
        return p ? new CSDLTestImage(++m_nNextID, p) : nullptr;
    }
    IOverlayImage *CreateImageFromRGBA(const uint8 *pPixels, int w, int h) override
    {
        SDL_Surface *p = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!p)
            return nullptr;
        for (int y = 0; y < h; ++y)
            memcpy((uint8 *)p->pixels + y * p->pitch, pPixels + (size_t)y * w * 4, (size_t)w * 4);
        return new CSDLTestImage(++m_nNextID, p);
    }
    IOverlayImage *LoadImage(const void *pData, uint64 cubData, int w, int h) override
    {
        if (cubData >= 4 && memcmp(pData, "<svg", 4) == 0)
            return RasteriseSVG(pData, cubData, w, h);
        SDL_RWops *pRW = SDL_RWFromConstMem(pData, (int)cubData);
        SDL_Surface *p = IMG_Load_RW(pRW, 1);
        return p ? new CSDLTestImage(++m_nNextID, p) : nullptr;
    }
    void DrawImage(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        SDL_Texture *pTex = Tint(pImage, r, g, b, a);
        if (!pTex)
            return;
        SDL_Rect dst = {x, y, w, h};
        SDL_RenderCopy(m_pRenderer, pTex, nullptr, &dst);
    }
    void DrawImageRegion(IOverlayImage *pImage, int sx, int sy, int sw, int sh, float r, float g, float b, float a, int dx,
                         int dy, int dw, int dh) override
    {
        SDL_Texture *pTex = Tint(pImage, r, g, b, a);
        if (!pTex)
            return;
        SDL_Rect src = {sx, sy, sw, sh}, dst = {dx, dy, dw, dh};
        SDL_RenderCopy(m_pRenderer, pTex, &src, &dst);
    }
    void DrawImage9Grid(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        SDL_Texture *pTex = Tint(pImage, r, g, b, a);
        if (!pTex)
            return;
        int tw = pImage->GetWidth(), th = pImage->GetHeight();
        int cw = tw / 4, ch = th / 4;
        int sx[4] = {0, cw, tw - cw, tw}, sy[4] = {0, ch, th - ch, th};
        int dx[4] = {x, x + cw, x + w - cw, x + w}, dy[4] = {y, y + ch, y + h - ch, y + h};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                SDL_Rect src = {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
                SDL_Rect dst = {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
                if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0)
                    SDL_RenderCopy(m_pRenderer, pTex, &src, &dst);
            }
    }
    void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a) override
    {
        if (!SetColour(r, g, b, a, SDL_BLENDMODE_BLEND))
            return;
        SDL_RenderDrawLine(m_pRenderer, x1, y1, x2, y2);
    }
    void DrawRect(int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        if (!SetColour(r, g, b, a, SDL_BLENDMODE_BLEND))
            return;
        SDL_Rect rc = {x, y, w, h};
        SDL_RenderDrawRect(m_pRenderer, &rc);
    }
    void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        if (!SetColour(r, g, b, a, SDL_BLENDMODE_BLEND))
            return;
        SDL_Rect rc = {x, y, w, h};
        SDL_RenderFillRect(m_pRenderer, &rc);
    }
    void Clear(float r, float g, float b, float a) override
    {
        if (!SetColour(r, g, b, a, SDL_BLENDMODE_NONE))
            return;
        SDL_RenderFillRect(m_pRenderer, nullptr);
    }
    void Present() override {}

    static Uint8 Byte(float c) { return (Uint8)((int)(c * 255.0f) & 0xFF); }

private:
    bool SetColour(float r, float g, float b, float a, SDL_BlendMode eMode)
    {
        if (!m_pRenderer)
            return false;
        SDL_SetRenderDrawBlendMode(m_pRenderer, eMode);
        SDL_SetRenderDrawColor(m_pRenderer, Byte(r), Byte(g), Byte(b), Byte(a));
        return true;
    }
    SDL_Texture *Tint(IOverlayImage *pImage, float r, float g, float b, float a)
    {
        if (!pImage || !m_pRenderer)
            return nullptr;
        SDL_Texture *pTex = static_cast<CSDLTestImage *>(pImage)->Texture(m_pRenderer);
        if (!pTex)
            return nullptr;
        SDL_SetTextureBlendMode(pTex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(pTex, Byte(r), Byte(g), Byte(b));
        SDL_SetTextureAlphaMod(pTex, Byte(a));
        return pTex;
    }
    IOverlayImage *RasteriseSVG(const void *pData, uint64 cubData, int w, int h)
    {
        RsvgHandle *pHandle = rsvg_handle_new_from_data((const guint8 *)pData, (gsize)cubData, nullptr);
        if (!pHandle)
            return nullptr;
        double iw = 0, ih = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(pHandle, &iw, &ih) || iw <= 0 || ih <= 0) {
            iw = 64;
            ih = 64;
        }
        if (w <= 0)
            w = (int)ceil(iw);
        if (h <= 0)
            h = (int)ceil(ih);
        cairo_surface_t *pCairo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t *cr = cairo_create(pCairo);
        cairo_scale(cr, w / iw, h / ih);
        RsvgRectangle viewport = {0, 0, iw, ih};
        rsvg_handle_render_document(pHandle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_flush(pCairo);
        SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        const uint8 *pSrc = cairo_image_surface_get_data(pCairo);
        int nStride = cairo_image_surface_get_stride(pCairo);
        for (int y = 0; y < h; ++y) {
            const uint32_t *pRow = (const uint32_t *)(pSrc + y * nStride);
            uint8 *pOut = (uint8 *)pSurface->pixels + y * pSurface->pitch;
            for (int x = 0; x < w; ++x) {
                uint32_t v = pRow[x];
                uint8 a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
                if (a) { // cairo keeps premultiplied colour
                    r = (uint8)std::min(255, r * 255 / a);
                    g = (uint8)std::min(255, g * 255 / a);
                    b = (uint8)std::min(255, b * 255 / a);
                }
                pOut[x * 4 + 0] = r;
                pOut[x * 4 + 1] = g;
                pOut[x * 4 + 2] = b;
                pOut[x * 4 + 3] = a;
            }
        }
        cairo_surface_destroy(pCairo);
        g_object_unref(pHandle);
        return new CSDLTestImage(++m_nNextID, pSurface);
    }

    SDL_Renderer *m_pRenderer = nullptr;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nNextID = 0;
    std::map<std::string, TTF_Font *> m_mapFonts;
};
