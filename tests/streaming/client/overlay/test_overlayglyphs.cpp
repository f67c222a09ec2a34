// The glyph table: names, kinds, sizes and nine-grid flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "kbase/imagesize.h"
#include "streaming/client/overlay/overlayglyphs.h"

namespace {

enum EGlyphKind { k_eSVG, k_ePNG, k_eJPEG, k_eOther };

EGlyphKind KindOf(const OverlayImageSource_t &s)
{
    const auto *p = static_cast<const unsigned char *>(s.m_pData);
    if (s.m_cubData >= 8 && memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return k_ePNG;
    if (s.m_cubData >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return k_eJPEG;
    const std::string strText(static_cast<const char *>(s.m_pData), s.m_cubData);
    if (strText.find("<svg") != std::string::npos)
        return k_eSVG;
    return k_eOther;
}

} // namespace

TEST(OverlayGlyphs, Lookup)
{
    const OverlayImageSource_t *p = FindOverlayGlyph("BUTTON");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, FindOverlayGlyph("button"));
    EXPECT_EQ(p->m_nWidth, 144);
    EXPECT_EQ(p->m_nHeight, 57);
    EXPECT_TRUE(p->m_bNineGrid);
    EXPECT_EQ(FindOverlayGlyph("button "), nullptr);
    EXPECT_EQ(FindOverlayGlyph(""), nullptr);
    EXPECT_EQ(FindOverlayGlyph(nullptr), nullptr);
    const OverlayImageSource_t *pPerf = FindOverlayGlyph("zev_controlleroverlay_performance_overlay");
    ASSERT_NE(pPerf, nullptr);
    EXPECT_TRUE(pPerf->m_bNineGrid);
    EXPECT_EQ(pPerf->m_nWidth, 0);
    const OverlayImageSource_t *pX = FindOverlayGlyph("icon_x");
    ASSERT_NE(pX, nullptr);
    EXPECT_FALSE(pX->m_bNineGrid);
    EXPECT_EQ(pX->m_nWidth, 0);
}

TEST(OverlayGlyphs, TableHasUniqueNamesAndExactLengths)
{
    const OverlayGlyph_t *pTable = GetOverlayGlyphTable();
    std::set<std::string> names;
    int nNineGrid = 0, nSVG = 0, nPNG = 0, nJPEG = 0, nPrologue = 0;
    for (int i = 0; i < k_nOverlayGlyphs; ++i) {
        names.insert(pTable[i].m_pszName);
        const OverlayImageSource_t &s = pTable[i].m_Source;
        ASSERT_NE(s.m_pData, nullptr) << pTable[i].m_pszName;
        const auto *p = static_cast<const unsigned char *>(s.m_pData);
        switch (KindOf(s)) {
        case k_eSVG: { // text: the NUL after the document is the first one, and it starts as XML
            ++nSVG;
            EXPECT_EQ(s.m_cubData, strlen(static_cast<const char *>(s.m_pData))) << pTable[i].m_pszName;
            const std::string strHead(static_cast<const char *>(s.m_pData), std::min<uint64>(s.m_cubData, 5));
            EXPECT_TRUE(strHead == "<?xml" || strHead == "<svg ") << pTable[i].m_pszName;
            nPrologue += strHead == "<?xml" ? 1 : 0;
            break;
        }
        case k_ePNG: // ends exactly with the IEND chunk
            ++nPNG;
            ASSERT_GE(s.m_cubData, 20u);
            EXPECT_EQ(memcmp(p + s.m_cubData - 12, "\0\0\0\0IEND\xAE\x42\x60\x82", 12), 0) << pTable[i].m_pszName;
            break;
        case k_eJPEG: // ends exactly with the end-of-image marker
            ++nJPEG;
            EXPECT_EQ(p[s.m_cubData - 2], 0xFF) << pTable[i].m_pszName;
            EXPECT_EQ(p[s.m_cubData - 1], 0xD9) << pTable[i].m_pszName;
            break;
        case k_eOther:
            ADD_FAILURE() << pTable[i].m_pszName << " is neither SVG, PNG nor JPEG";
        }
        nNineGrid += s.m_bNineGrid ? 1 : 0;
    }
    EXPECT_EQ(names.size(), 105u);
    EXPECT_EQ(nNineGrid, 27);
    EXPECT_EQ(nSVG, 98);
    EXPECT_EQ(nPNG, 6);
    EXPECT_EQ(nJPEG, 1);
    EXPECT_GT(nPrologue, nSVG / 2); // most documents start with an XML prologue
}

// The raster images by name, kind and pixel size as their headers state them; their layout
// size is 0 x 0 (sized by the element) except the trackpad nine-grid.
TEST(OverlayGlyphs, RasterImagesHaveTheirKindsAndPixelSizes)
{
    struct Row_t {
        const char *m_pszName;
        EGlyphKind m_eKind;
        uint32_t m_unWidth, m_unHeight;
        int32 m_nLayoutWidth, m_nLayoutHeight;
    };
    const Row_t k_rgRows[] = {
        {"color_swatch", k_ePNG, 32, 32, 0, 0},      {"colorwheel", k_ePNG, 128, 128, 0, 0},
        {"hue_gradient", k_ePNG, 256, 32, 0, 0},     {"inspector", k_ePNG, 128, 256, 0, 0},
        {"trackpad", k_ePNG, 80, 80, 80, 80},        {"vertical_slider", k_ePNG, 80, 80, 0, 0},
        {"guest_avatar", k_eJPEG, 184, 184, 0, 0},
    };
    for (const Row_t &row : k_rgRows) {
        const OverlayImageSource_t *p = FindOverlayGlyph(row.m_pszName);
        ASSERT_NE(p, nullptr) << row.m_pszName;
        EXPECT_EQ(KindOf(*p), row.m_eKind) << row.m_pszName;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(BReadImageDimensions(p->m_pData, p->m_cubData, &w, &h)) << row.m_pszName;
        EXPECT_EQ(w, row.m_unWidth) << row.m_pszName;
        EXPECT_EQ(h, row.m_unHeight) << row.m_pszName;
        EXPECT_EQ(p->m_nWidth, row.m_nLayoutWidth) << row.m_pszName;
        EXPECT_EQ(p->m_nHeight, row.m_nLayoutHeight) << row.m_pszName;
    }
}
