// The glyph table: names, natural sizes and nine-grid flags.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "streaming/client/overlay/overlayglyphs.h"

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
    int nNineGrid = 0;
    for (int i = 0; i < k_nOverlayGlyphs; ++i) {
        names.insert(pTable[i].m_pszName);
        const OverlayImageSource_t &s = pTable[i].m_Source;
        ASSERT_NE(s.m_pData, nullptr) << pTable[i].m_pszName;
        EXPECT_EQ(s.m_cubData, strlen(static_cast<const char *>(s.m_pData))) << pTable[i].m_pszName;
        EXPECT_EQ(std::string(static_cast<const char *>(s.m_pData), 4), "<svg") << pTable[i].m_pszName;
        nNineGrid += s.m_bNineGrid ? 1 : 0;
    }
    EXPECT_EQ(names.size(), 105u);
    EXPECT_EQ(nNineGrid, 27);
}
