// Every built-in glyph loaded at its layout size by the real renderer, laid out on a contact
// sheet with its name, and saved as PNG for a person to look at. A row of size 0 x 0 takes the
// size its element asks for, here 64 x 64: an SVG is rasterised to cover that box, a PNG or JPEG
// keeps its own pixels (the renderer scales it when drawing), and the sheet shows those pixels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "kbase/imagesize.h"
#include "streaming/client/overlay/overlayglyphs.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "tstdlib/langs.h"

namespace {

bool BHasInk(SDL_Surface *pSurface)
{
    SDL_Surface *p = SDL_ConvertSurfaceFormat(pSurface, SDL_PIXELFORMAT_ABGR8888, 0);
    bool bInk = false;
    for (int y = 0; y < p->h && !bInk; ++y)
        for (int x = 0; x < p->w && !bInk; ++x)
            bInk = ((uint8 *)p->pixels)[y * p->pitch + x * 4 + 3] != 0;
    SDL_FreeSurface(p);
    return bInk;
}

TEST(OverlayGlyphSheet, EveryGlyphRasterisesOntoTheContactSheet)
{
    BSetLocale(GetCurrentLocale(), "en_US");
    constexpr int k_nCols = 7, k_nCellW = 270, k_nCellH = 150;
    const int nRows = (k_nOverlayGlyphs + k_nCols - 1) / k_nCols;
    SDL_Surface *pSheet = SDL_CreateRGBSurfaceWithFormat(0, k_nCols * k_nCellW, nRows * k_nCellH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *pSDL = SDL_CreateSoftwareRenderer(pSheet);
    ASSERT_TRUE(pSDL);
    {
        COverlayRenderer renderer;
        renderer.SetRenderer(pSDL);
        renderer.Clear(0.22f, 0.24f, 0.27f, 1);
        const OverlayGlyph_t *pTable = GetOverlayGlyphTable();
        for (int i = 0; i < k_nOverlayGlyphs; ++i) {
            const OverlayImageSource_t &s = pTable[i].m_Source;
            const int w = s.m_nWidth ? s.m_nWidth : 64, h = s.m_nHeight ? s.m_nHeight : 64;
            IOverlayImage *pImage = renderer.LoadImage(s.m_pData, s.m_cubData, w, h);
            ASSERT_NE(pImage, nullptr) << pTable[i].m_pszName;
            SDL_Surface *pSurface = static_cast<COverlayImage *>(pImage)->GetSurface();
            uint32_t unPixelsW = 0, unPixelsH = 0;
            if (BReadImageDimensions(s.m_pData, s.m_cubData, &unPixelsW, &unPixelsH)) {
                EXPECT_EQ(pImage->GetWidth(), w) << pTable[i].m_pszName;
                EXPECT_EQ(pImage->GetHeight(), h) << pTable[i].m_pszName;
                EXPECT_EQ(pSurface->w, (int)unPixelsW) << pTable[i].m_pszName;
                EXPECT_EQ(pSurface->h, (int)unPixelsH) << pTable[i].m_pszName;
            } else {
                EXPECT_GE(pSurface->w, w) << pTable[i].m_pszName;
                EXPECT_GE(pSurface->h, h) << pTable[i].m_pszName;
            }
            EXPECT_TRUE(BHasInk(pSurface)) << pTable[i].m_pszName << " rasterises empty";
            const int cx = (i % k_nCols) * k_nCellW, cy = (i / k_nCols) * k_nCellH;
            renderer.DrawRect(cx + 2, cy + 2, k_nCellW - 4, k_nCellH - 4, 1, 1, 1, 0.15f);
            int dw = pSurface->w, dh = pSurface->h;
            const float flFit = std::min({1.0f, (k_nCellW - 12) / (float)dw, (k_nCellH - 34) / (float)dh});
            dw = (int)(dw * flFit);
            dh = (int)(dh * flFit);
            if (s.m_bNineGrid) // frames shown stretched, as elements draw them
                renderer.DrawImage9Grid(pImage, cx + 6, cy + 6, k_nCellW - 12, std::max(dh, 40), 1, 1, 1, 1);
            else
                renderer.DrawImage(pImage, cx + 6, cy + 6, dw, dh, 1, 1, 1, 1);
            delete pImage;
            IOverlayImage *pName = renderer.CreateTextImage(pTable[i].m_pszName, 11, k_nCellW - 8, 0, 0);
            ASSERT_NE(pName, nullptr);
            renderer.DrawImage(pName, cx + 4, cy + k_nCellH - 4 - pName->GetHeight(), pName->GetWidth(),
                               pName->GetHeight(), 1, 1, 1, 1);
            delete pName;
        }
    }
    std::string strDir = std::string(KL_BINARY_DIR) + "/overlay_screens";
    std::filesystem::create_directories(strDir);
    EXPECT_EQ(IMG_SavePNG(pSheet, (strDir + "/glyph_contact_sheet.png").c_str()), 0) << SDL_GetError();
    SDL_DestroyRenderer(pSDL);
    SDL_FreeSurface(pSheet);
}

} // namespace
