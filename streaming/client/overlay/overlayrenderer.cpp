// COverlayRenderer and COverlayImage over SDL2, SDL2_ttf and SDL2_image.
#include "streaming/client/overlay/overlayrenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstring>

#include "kbase/dbg.h"
#include "kbase/imagesize.h"
#include "kutil/murmurhash3.h"
#include "streaming/client/overlay/overlaytextruns.h"
#include "streaming/client/overlay/uifont.h"
#include "tstdlib/langs.h"

namespace {
std::atomic<int> g_nNextImageID{0};
}

int AllocateOverlayImageID()
{
    return ++g_nNextImageID;
}

uint32 OverlayStringHash_t::operator()(const CUtlString &s) const
{
    // FNV-1a over the exact bytes (keys compare exactly).
    uint32 h = 2166136261u;
    for (const char *p = s.Get(); *p; ++p)
        h = (h ^ (uint8)*p) * 16777619u;
    return h;
}

// ---------------------------------------------------------------------------------------------

COverlayImage::COverlayImage(COverlayRenderer *pOwner, SDL_Renderer *pRenderer, SDL_Surface *pSurface, int nWidth,
                             int nHeight)
    : m_pOwner(pOwner), m_pRenderer(pRenderer), m_pSurface(pSurface), m_nID(AllocateOverlayImageID())
{
    m_nWidth = nWidth ? nWidth : (pSurface ? pSurface->w : 0);
    m_nHeight = nHeight ? nHeight : (pSurface ? pSurface->h : 0);
    if (m_pOwner)
        m_pOwner->RegisterImage(this);
}

COverlayImage::~COverlayImage()
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    if (m_pSurface)
        SDL_FreeSurface(m_pSurface);
    if (m_pOwner)
        m_pOwner->UnregisterImage(this);
}

SDL_Texture *COverlayImage::GetTexture()
{
    if (!m_pTexture && m_pRenderer && m_pSurface)
        m_pTexture = SDL_CreateTextureFromSurface(m_pRenderer, m_pSurface);
    return m_pTexture;
}

void COverlayImage::SetSDLRenderer(SDL_Renderer *pRenderer)
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    m_pTexture = nullptr;
    m_pRenderer = pRenderer;
}

// ---------------------------------------------------------------------------------------------

COverlayRenderer::COverlayRenderer()
{
    if (TTF_Init() != 0)
        LogMessage("Warning: Couldn't initialize TTF font loading\n");
    m_unFontGeneration = GetInternalFontGeneration();
}

COverlayRenderer::~COverlayRenderer()
{
    CloseFonts();
    for (int i = m_mapFallbackFonts.FirstIndex(); i != m_mapFallbackFonts.InvalidIndex(); i = m_mapFallbackFonts.NextIndex(i))
        TTF_CloseFont(m_mapFallbackFonts[i]);
    m_mapFallbackFonts.RemoveAll();
    TTF_Quit();
    // Images outliving their renderer forget it, so their destructors touch nothing freed.
    for (int i = m_mapImages.FirstIndex(); i != m_mapImages.InvalidIndex(); i = m_mapImages.NextIndex(i))
        m_mapImages[i]->m_pOwner = nullptr;
}

void COverlayRenderer::CloseFonts()
{
    for (int i = m_mapFonts.FirstIndex(); i != m_mapFonts.InvalidIndex(); i = m_mapFonts.NextIndex(i))
        TTF_CloseFont(m_mapFonts[i]);
    m_mapFonts.RemoveAll();
}

void COverlayRenderer::RegisterImage(COverlayImage *pImage)
{
    m_mapImages.Insert(pImage->GetID(), pImage);
}

void COverlayRenderer::UnregisterImage(COverlayImage *pImage)
{
    m_mapImages.Remove(pImage->GetID());
}

COverlayImage *COverlayRenderer::FindImage(int nID) const
{
    int i = m_mapImages.Find(nID);
    return i >= 0 ? m_mapImages[i] : nullptr;
}

void COverlayRenderer::SetRenderer(SDL_Renderer *pRenderer)
{
    for (int i = m_mapImages.FirstIndex(); i != m_mapImages.InvalidIndex(); i = m_mapImages.NextIndex(i))
        m_mapImages[i]->SetSDLRenderer(pRenderer);
    m_pRenderer = pRenderer;
    UpdateOutputSize();
}

void COverlayRenderer::UpdateOutputSize()
{
    if (m_pRenderer)
        SDL_GetRendererOutputSize(m_pRenderer, &m_nOutputWidth, &m_nOutputHeight);
}

IOverlayImage *COverlayRenderer::CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int nStyle, int nAlign)
{
    if (!pszText)
        return nullptr;
    // Fonts read the font store's memory in place: when the store was emptied or reloaded
    // since they were opened, they are closed before anything reads them again.
    if (m_unFontGeneration != GetInternalFontGeneration()) {
        CloseFonts();
        m_unFontGeneration = GetInternalFontGeneration();
    }
    CUtlString strKey;
    strKey.Format("%d%s", nSize, nStyle == 1 ? ":BOLD" : "");
    TTF_Font *pFont = nullptr;
    int iFont = m_mapFonts.Find(strKey);
    if (iFont >= 0) {
        pFont = m_mapFonts[iFont];
    } else {
        CUIFont font;
        GetFontForLocale(font, nullptr);
        SDL_RWops *pStream = font.OpenFontStream(nStyle);
        if (m_unFontGeneration != GetInternalFontGeneration()) {
            // Opening the stream loaded another family: the other cached fonts read old data.
            CloseFonts();
            m_unFontGeneration = GetInternalFontGeneration();
        }
        pFont = pStream ? TTF_OpenFontIndexRW(pStream, 1, nSize, GetInternalFontFaceIndex()) : nullptr;
        if (!pFont) {
            LogMessage("Warning: Couldn't load font %s: %s\n", strKey.Get(), SDL_GetError());
            return nullptr;
        }
        m_mapFonts.Insert(strKey, pFont);
        m_bFontsAreDefaultFamily = strcmp(font.GetFamilyName(), k_pszDefaultUIFontFamily) == 0;
    }
    if (nWrapWidth > 0) {
        if (nAlign == 0)
            TTF_SetFontWrappedAlign(pFont, TTF_WRAPPED_ALIGN_LEFT);
        else if (nAlign == 1)
            TTF_SetFontWrappedAlign(pFont, TTF_WRAPPED_ALIGN_CENTER);
        else if (nAlign == 2)
            TTF_SetFontWrappedAlign(pFont, TTF_WRAPPED_ALIGN_RIGHT);
    }
    // Characters the family has no glyph for (the Latin words of a Thai text) are drawn with the
    // default family; a text the family covers is drawn by SDL_ttf in its font alone.
    TTF_Font *rgpFonts[k_nMaxTextFonts] = {pFont, nullptr};
    if (!m_bFontsAreDefaultFamily && BTextHasMissingGlyphs(pFont, pszText))
        rgpFonts[1] = FindFallbackFont(strKey, nSize, nStyle);
    const SDL_Color white = {255, 255, 255, 255};
    SDL_Surface *pSurface = nullptr;
    if (rgpFonts[1]) {
        OverlayTextLayout_t layout;
        if (BLayOutTextInFontRuns(rgpFonts, k_nMaxTextFonts, pszText, nWrapWidth, &layout))
            pSurface = RenderTextLayout(rgpFonts, pszText, layout);
    } else if (nWrapWidth <= 0) {
        pSurface = TTF_RenderUTF8_Blended(pFont, pszText, white);
    } else {
        pSurface = TTF_RenderUTF8_Blended_Wrapped(pFont, pszText, white, (Uint32)nWrapWidth);
    }
    if (!pSurface) {
        LogMessage("Warning: Couldn't create label: %s\n", SDL_GetError());
        return nullptr;
    }
    return new COverlayImage(this, m_pRenderer, pSurface, 0, 0);
}

TTF_Font *COverlayRenderer::FindFallbackFont(const CUtlString &strKey, int nSize, int nStyle)
{
    int iFont = m_mapFallbackFonts.Find(strKey);
    if (iFont >= 0)
        return m_mapFallbackFonts[iFont];
    SDL_RWops *pStream = OpenFallbackFontStream(nStyle);
    TTF_Font *pFont = pStream ? TTF_OpenFontRW(pStream, 1, nSize) : nullptr;
    if (!pFont) {
        LogMessage("Warning: Couldn't load the fallback font %s: %s\n", strKey.Get(), SDL_GetError());
        return nullptr;
    }
    m_mapFallbackFonts.Insert(strKey, pFont);
    return pFont;
}

IOverlayImage *COverlayRenderer::CreateImageFromRGBA(const uint8 *pPixels, int nWidth, int nHeight)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || (uint64)nWidth * 4 > 0x7fffffff)
        return nullptr;
    bool bOpaque = true;
    const uint64 cPixels = (uint64)nWidth * (uint64)nHeight;
    for (uint64 i = 0; i < cPixels && bOpaque; ++i)
        bOpaque = pPixels[i * 4 + 3] == 255;
    SDL_Surface *pWrap = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8 *>(pPixels), nWidth, nHeight, 32, nWidth * 4,
        bOpaque ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_ABGR8888);
    if (!pWrap) {
        LogMessage("Warning: Couldn't create RGBA surface: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Surface *pCopy = SDL_DuplicateSurface(pWrap);
    SDL_FreeSurface(pWrap);
    if (!pCopy) {
        LogMessage("Warning: Couldn't duplicate RGBA surface: %s\n", SDL_GetError());
        return nullptr;
    }
    return new COverlayImage(this, m_pRenderer, pCopy, nWidth, nHeight);
}

IOverlayImage *COverlayRenderer::LoadImage(const void *pData, uint64 cubData, int nWidth, int nHeight)
{
    if (!pData || cubData == 0 || cubData > 0x7fffffff)
        return nullptr;
    SDL_RWops *pRW = SDL_RWFromConstMem(pData, (int)cubData);
    if (!pRW)
        return nullptr;
    if (IMG_isSVG(pRW)) {
        SDL_RWclose(pRW);
        SDL_Surface *pSurface = m_SVGRasterizer.CreateSurface(pData, (uint32)cubData, nWidth, nHeight);
        if (!pSurface)
            return nullptr;
        return new COverlayImage(this, m_pRenderer, pSurface, 0, 0);
    }
    if (!BImageDimensionsWithin(pData, (size_t)cubData)) {
        SDL_RWclose(pRW);
        LogMessage("Warning: Couldn't load image: larger than %ux%u or %llu pixels\n", k_unMaxImageSide, k_unMaxImageSide,
                   (unsigned long long)k_unMaxImageArea);
        return nullptr;
    }
    // Pictures come from web servers (avatars, artwork) and from the program itself; only the
    // formats those use are decoded. SDL_image reads many more (XCF, PCX, TGA, XPM, ...), and some
    // of its readers fail badly on malformed files: a 19-byte XCF header asks for exabytes.
    const bool bPNG = IMG_isPNG(pRW), bGIF = !bPNG && IMG_isGIF(pRW);
    if (!bPNG && !bGIF && !IMG_isJPG(pRW) && !IMG_isBMP(pRW) && !IMG_isWEBP(pRW)) {
        SDL_RWclose(pRW);
        LogMessage("Warning: Couldn't load image: not a PNG, JPEG, GIF, BMP or WebP picture\n");
        return nullptr;
    }
    SDL_Surface *pSurface = nullptr;
    if (bPNG || bGIF) {
        SDL_RWclose(pRW);
        CUtlString strError;
        pSurface = CreateSurfaceWithPixbufReader(bPNG ? "png" : "gif", pData, (size_t)cubData, &strError);
        if (!pSurface) {
            LogMessage("Warning: Couldn't load image: %s\n", strError.Get());
            return nullptr;
        }
    } else {
        pSurface = IMG_Load_RW(pRW, 1);
        if (!pSurface) {
            LogMessage("Warning: Couldn't load image: %s\n", SDL_GetError());
            return nullptr;
        }
    }
    return new COverlayImage(this, m_pRenderer, pSurface, nWidth, nHeight);
}

SDL_Texture *COverlayRenderer::TintedTexture(IOverlayImage *pImage, float r, float g, float b, float a)
{
    if (!pImage)
        return nullptr;
    SDL_Texture *pTexture = static_cast<COverlayImage *>(pImage)->GetTexture();
    if (!pTexture)
        return nullptr;
    SDL_SetTextureColorMod(pTexture, ColorByte(r), ColorByte(g), ColorByte(b));
    SDL_SetTextureAlphaMod(pTexture, ColorByte(a));
    return pTexture;
}

void COverlayRenderer::DrawImage(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a)
{
    SDL_Texture *pTexture = TintedTexture(pImage, r, g, b, a);
    if (!pTexture)
        return;
    SDL_FRect dst = {(float)x, (float)y, (float)w, (float)h};
    SDL_RenderCopyF(static_cast<COverlayImage *>(pImage)->GetSDLRenderer(), pTexture, nullptr, &dst);
}

void COverlayRenderer::DrawImageRegion(IOverlayImage *pImage, int sx, int sy, int sw, int sh, float r, float g, float b,
                                       float a, int dx, int dy, int dw, int dh)
{
    SDL_Texture *pTexture = TintedTexture(pImage, r, g, b, a);
    if (!pTexture)
        return;
    SDL_Rect src = {sx, sy, sw, sh};
    SDL_FRect dst = {(float)dx, (float)dy, (float)dw, (float)dh};
    SDL_RenderCopyF(static_cast<COverlayImage *>(pImage)->GetSDLRenderer(), pTexture, &src, &dst);
}

void COverlayRenderer::DrawImage9Grid(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b,
                                      float a)
{
    SDL_Texture *pTexture = TintedTexture(pImage, r, g, b, a);
    if (!pTexture)
        return;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(pTexture, nullptr, nullptr, &tw, &th) != 0)
        return;
    // Nine copies: corners a quarter of the texture at their pixel size, edges stretched along
    // one axis, the middle along both.
    const int cw = tw / 4, ch = th / 4;
    const int sx[4] = {0, cw, tw - cw, tw}, sy[4] = {0, ch, th - ch, th};
    const float dx[4] = {(float)x, (float)(x + cw), (float)(x + w - cw), (float)(x + w)};
    const float dy[4] = {(float)y, (float)(y + ch), (float)(y + h - ch), (float)(y + h)};
    SDL_Renderer *pRenderer = static_cast<COverlayImage *>(pImage)->GetSDLRenderer();
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            SDL_Rect src = {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            SDL_FRect dst = {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0)
                SDL_RenderCopyF(pRenderer, pTexture, &src, &dst);
        }
    }
}

void COverlayRenderer::DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a)
{
    if (!m_pRenderer)
        return;
    SDL_SetRenderDrawBlendMode(m_pRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_pRenderer, ColorByte(r), ColorByte(g), ColorByte(b), ColorByte(a));
    SDL_RenderDrawLineF(m_pRenderer, (float)x1, (float)y1, (float)x2, (float)y2);
}

void COverlayRenderer::DrawRect(int x, int y, int w, int h, float r, float g, float b, float a)
{
    if (!m_pRenderer)
        return;
    SDL_SetRenderDrawBlendMode(m_pRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_pRenderer, ColorByte(r), ColorByte(g), ColorByte(b), ColorByte(a));
    SDL_FRect rc = {(float)x, (float)y, (float)w, (float)h};
    SDL_RenderDrawRectF(m_pRenderer, &rc);
}

void COverlayRenderer::FillRect(int x, int y, int w, int h, float r, float g, float b, float a)
{
    if (!m_pRenderer)
        return;
    SDL_SetRenderDrawBlendMode(m_pRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_pRenderer, ColorByte(r), ColorByte(g), ColorByte(b), ColorByte(a));
    SDL_FRect rc = {(float)x, (float)y, (float)w, (float)h};
    SDL_RenderFillRectF(m_pRenderer, &rc);
}

void COverlayRenderer::Clear(float r, float g, float b, float a)
{
    if (!m_pRenderer)
        return;
    SDL_SetRenderDrawBlendMode(m_pRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_pRenderer, ColorByte(r), ColorByte(g), ColorByte(b), ColorByte(a));
    SDL_RenderFillRect(m_pRenderer, nullptr);
}
