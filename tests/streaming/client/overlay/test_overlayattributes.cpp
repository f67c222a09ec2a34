// UI scale, design units, the attribute name rule, colours and the attribute table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "overlaytestutil.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

COverlayElement *LoadOne(IOverlayRenderer *pRenderer, const std::string &strXML)
{
    CUtlVector<COverlayElement *> vec;
    EXPECT_TRUE(LoadOverlayLayout(pRenderer, nullptr, strXML.data(), strXML.size(), &vec));
    EXPECT_EQ(vec.Count(), 1);
    return vec.Count() ? vec[0] : nullptr;
}

} // namespace

TEST(OverlayScale, UIScaleByOutputSize)
{
    struct {
        int w, h;
        float flScale;
    } rows[] = {{1920, 1080, 1.125f}, {1024, 768, 0.6f}, {640, 200, 0.75f}, {1280, 720, 0.75f}, {256, 256, 0.75f}};
    for (const auto &r : rows)
        EXPECT_FLOAT_EQ(GetOverlayUIScale(r.w, r.h), r.flScale) << r.w << "x" << r.h;
}

TEST(OverlayScale, WidthAttributeBecomesDesignUnitsThenPixels)
{
    CRecordingRenderer renderer(1920, 1080);
    COverlayElement *p = LoadOne(&renderer, "<layout><element width=\"100\" height=\"10\"/></layout>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetWidth(), 133);
    EXPECT_EQ(p->GetContentWidth(true), 150);
    p->Render();
    EXPECT_EQ(p->GetRect(false).w, 150);
    delete p;
}

TEST(OverlayScale, AnchorOffsetIsScaled)
{
    CRecordingRenderer renderer(1920, 1080);
    COverlayElement *p = LoadOne(&renderer, "<layout><element width=\"10\" height=\"10\">"
                                            "<anchor here=\"NW\" target=\"display\" x=\"30\"/></element></layout>");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetAnchorCount(), 1);
    EXPECT_EQ(p->GetAnchor(0)->m_nX, 40);
    p->Render();
    EXPECT_EQ(p->GetRect(false).x, 45);
    delete p;
}

TEST(OverlayAttributes, Padding)
{
    CRecordingRenderer renderer;
    struct {
        const char *pszValue;
        int t, r, b, l;
    } rows[] = {
        {"0 16", 0, 21, 0, 21},
        {"3", 4, 4, 4, 4},
        {"3 6 9", 4, 8, 12, 8},
        {"3 6 9 12", 4, 8, 12, 16},
    };
    for (const auto &row : rows) {
        COverlayElement *p =
            LoadOne(&renderer, std::string("<layout><element padding=\"") + row.pszValue + "\"/></layout>");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetPaddingTop(), row.t) << row.pszValue;
        EXPECT_EQ(p->GetPaddingRight(), row.r) << row.pszValue;
        EXPECT_EQ(p->GetPaddingBottom(), row.b) << row.pszValue;
        EXPECT_EQ(p->GetPaddingLeft(), row.l) << row.pszValue;
        delete p;
    }
    COverlayLogCapture log;
    COverlayElement *p = LoadOne(&renderer, "<layout><element padding=\"wide\"/></layout>");
    EXPECT_EQ(log.Count("Unknown padding value 'wide'"), 1);
    delete p;
}

TEST(OverlayAttributes, Colours)
{
    struct {
        const char *psz;
        float r, g, b, a;
    } rows[] = {
        {"#00000080", 0, 0, 0, 128.0f / 255.0f},
        {"#0", 1, 1, 1, 1},
        {"#286EAA", 40.0f / 255.0f, 110.0f / 255.0f, 170.0f / 255.0f, 1},
        {"#zz00ff", 0, 0, 1, 1},
    };
    for (const auto &row : rows) {
        float c[4];
        ASSERT_TRUE(ParseOverlayColor(row.psz, c)) << row.psz;
        EXPECT_FLOAT_EQ(c[0], row.r) << row.psz;
        EXPECT_FLOAT_EQ(c[1], row.g) << row.psz;
        EXPECT_FLOAT_EQ(c[2], row.b) << row.psz;
        EXPECT_FLOAT_EQ(c[3], row.a) << row.psz;
    }
    float c[4];
    EXPECT_FALSE(ParseOverlayColor("000000", c));

    CRecordingRenderer renderer;
    COverlayElement *p = LoadOne(&renderer, "<layout><element background=\"#00000080\"/></layout>");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->m_bHasBackgroundColor);
    EXPECT_FLOAT_EQ(p->m_flBackgroundColor[0], 0.0f);
    EXPECT_FLOAT_EQ(p->m_flBackgroundColor[3], 128.0f / 255.0f);
    delete p;
}

TEST(OverlayAttributes, PlatformSuffix)
{
    struct {
        const char *pszAttribute;
        bool bMatches;
    } rows[] = {
        {"width", true},        {"WIDTH", true},     {"width_DESKTOP", true}, {"Width_desktop", true},
        {"width_mobile", false}, {"width_", false},  {"width_tv", false},     {"widths", false},
        {"widt", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MatchAttributeName(row.pszAttribute, "width"), row.bMatches) << row.pszAttribute;

    CRecordingRenderer renderer;
    COverlayElement *p =
        LoadOne(&renderer, "<layout><element width=\"30\" width_mobile=\"60\" height_DESKTOP=\"15\"/></layout>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetWidth(), 40);
    EXPECT_EQ(p->GetHeight(), 20);
    delete p;
}

TEST(OverlayAttributes, FlagsShapesImagesAndTheirMessages)
{
    CRecordingRenderer renderer;
    COverlayLogCapture log;
    COverlayElement *p = LoadOne(&renderer, "<layout><element id=\"e\" visible=\"maybe\" shape=\"hexagon\" "
                                            "background=\"no_such_glyph\" image=\"button\" image_color=\"red\" "
                                            "textcolor=\"blue\" textalign=\"middle\" textstyle=\"BOLD\" "
                                            "interactible=\"true\" action=\"go\"/></layout>");
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->GetID(), "e");
    EXPECT_FALSE(p->BIsVisible());
    EXPECT_EQ(p->GetShape(), k_EOverlayShapeSquare);
    EXPECT_FALSE(p->BHasStateImage(0));
    EXPECT_TRUE(p->BHasStateImage(3));
    EXPECT_EQ(p->m_bBold, 1);
    EXPECT_TRUE(p->BIsInteractible());
    EXPECT_STREQ(p->GetAction(), "go");
    EXPECT_EQ(p->m_eTextAlign, k_EOverlayTextAlignCenter);
    EXPECT_EQ(log.Count("Unknown shape: hexagon"), 1);
    EXPECT_EQ(log.Count("Couldn't find image no_such_glyph"), 1);
    EXPECT_EQ(log.Count("Couldn't parse color 'red'"), 1);
    EXPECT_EQ(log.Count("Unknown color: blue"), 1);
    EXPECT_EQ(log.Count("Unknown text alignment middle"), 1);
    delete p;
}

TEST(OverlayAttributes, ScaleOfOneOnUnscaledElementChangesNothing)
{
    CRecordingRenderer renderer;
    COverlayElement parent(&renderer, nullptr);
    COverlayElement *pChild = new COverlayElement(&renderer, &parent);
    parent.SetScale(2.0f, 2.0f);
    pChild->m_bLayoutDirty = false;
    pChild->SetScale(1.0f, 1.0f);
    EXPECT_FALSE(pChild->BLayoutDirty());
    EXPECT_FLOAT_EQ(pChild->GetEffectiveScaleX(), 2.0f);
    pChild->SetScale(0.5f, 1.0f);
    EXPECT_TRUE(pChild->BLayoutDirty());
    EXPECT_FLOAT_EQ(pChild->GetEffectiveScaleX(), 1.0f);
}

TEST(OverlayAttributes, HugeAndOddNumbersStayBounded)
{
    CRecordingRenderer renderer;
    COverlayElement *p = LoadOne(&renderer, "<layout><element width=\"1e30\" height=\"-1e30\" scale=\"nan\">"
                                            "<anchor here=\"W\" x=\"1e38\"/><anchor here=\"E\" x=\"-1e38\"/>"
                                            "</element></layout>");
    ASSERT_TRUE(p);
    p->Render();
    OverlayRect_t rc = p->GetRect(false);
    EXPECT_LE(std::abs(rc.x), k_nOverlayMaxPixels);
    EXPECT_LE(std::abs(rc.w), k_nOverlayMaxPixels);
    delete p;
}
