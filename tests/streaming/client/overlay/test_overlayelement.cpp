// The element model, anchors and the layout pass, textures and drawing, on the recording renderer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "overlaytestutil.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

const char k_szFakeImage[] = "<svg/>";
const char k_szOtherImage[] = "<svg></svg>";

} // namespace

// ---------------------------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------------------------

TEST(OverlayElementModel, TypesAndLiveCount)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    int nBefore = COverlayElement::GetLiveElementCount();
    {
        COverlayElement root(&renderer, nullptr);
        new COverlayElement(&renderer, &root);
        EXPECT_EQ(COverlayElement::GetLiveElementCount(), nBefore + 2);
        EXPECT_NE(COverlayElement::Type(), 0);
        EXPECT_TRUE(root.BIsA(COverlayElement::Type()));
        EXPECT_EQ(root.GetChildCount(), 1);
        EXPECT_EQ(root.GetChild(0)->GetParent(), &root);
        EXPECT_EQ(root.m_nOutputWidth, k_nScale1W);
    }
    EXPECT_EQ(COverlayElement::GetLiveElementCount(), nBefore);
}

TEST(OverlayElementModel, HitTests)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayElement e(&renderer, nullptr);
    e.SetSize(100, 40);
    e.ApplyDefaultAnchors();
    e.Render(); // centred: (590, 460, 100, 40), centre (640, 480)
    auto N = [](float px, float py) { return std::pair<float, float>(px / k_nScale1W, py / k_nScale1H); };
    struct {
        int eShape;
        float px, py, flRadius;
        bool bHit;
    } rows[] = {
        {k_EOverlayShapeSquare, 590, 460, 0, true},  {k_EOverlayShapeSquare, 689.9f, 499.9f, 0, true},
        {k_EOverlayShapeSquare, 690, 480, 0, false}, {k_EOverlayShapeSquare, 695, 480, 10, true},
        {k_EOverlayShapeCircle, 640, 529, 0, true},  {k_EOverlayShapeCircle, 640, 531, 0, false},
        {k_EOverlayShapeCircle, 689, 480, 0, true},  {k_EOverlayShapeCircle, 640, 535, 6, true},
        {7, 640, 480, 0, false},
    };
    for (const auto &row : rows) {
        e.SetShape(row.eShape);
        auto p = N(row.px, row.py);
        EXPECT_EQ(e.HitTest(p.first, p.second, row.flRadius), row.bHit) << row.eShape << " " << row.px << "," << row.py;
    }
    e.SetShape(k_EOverlayShapeCircle);
    EXPECT_NEAR(e.GetArea(), 3.14159265f * 50 * 50, 0.1f);
    e.SetVisible(false);
    EXPECT_FALSE(e.HitTest(0.5f, 0.5f, 0));
}

TEST(OverlayElementModel, ToggleAndActivation)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayElement e(&renderer, nullptr);
    int nCalls = 0;
    e.SetActionCallback([&](COverlayElement *p) {
        EXPECT_EQ(p, &e);
        ++nCalls;
    });
    e.Activate(0.25f, 0.5f);
    EXPECT_TRUE(e.BIsSelected());
    e.SetToggle(true);
    EXPECT_FALSE(e.BIsSelected());
    e.Activate(0.1f, 0.2f);
    EXPECT_TRUE(e.BIsSelected());
    e.Activate(0.1f, 0.2f);
    EXPECT_FALSE(e.BIsSelected());
    EXPECT_EQ(nCalls, 3);
    float x, y;
    EXPECT_FALSE(e.GetPressState(&x, &y));
    EXPECT_FLOAT_EQ(x, 0.1f);
    e.SetToggle(false);
    e.Activate(0.3f, 0.3f);
    e.ReleasePress();
    EXPECT_FALSE(e.BIsSelected());
}

TEST(OverlayElementModel, LabelsHoldTextOrImage)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayElement e(&renderer, nullptr);
    e.SetLabelImageData(0, k_szFakeImage, sizeof(k_szFakeImage) - 1, false);
    e.SetText("");
    EXPECT_EQ(e.m_arrLabels[0].m_Image.m_pData, k_szFakeImage);
    e.SetText("Hello");
    EXPECT_EQ(e.m_arrLabels[0].m_Image.m_pData, nullptr);
    EXPECT_STREQ(e.GetLabelText(0), "Hello");
    e.SetLabelImageData(0, k_szFakeImage, sizeof(k_szFakeImage) - 1, false);
    EXPECT_STREQ(e.GetLabelText(0), "");
    e.SetLabelFill(2, 0.5f); // slot 2 names fill slot 16
    EXPECT_FLOAT_EQ(e.GetLabelFill(16), 0.5f);
    EXPECT_FLOAT_EQ(e.GetLabelFill(7), 0.0f);
    e.SetLabelFill(7, 0.3f);
    EXPECT_FLOAT_EQ(e.GetLabelFill(7), 0.0f);
    e.SetLabelTag(4, "tag");
    EXPECT_STREQ(e.GetLabelTag(4), "tag");
    e.SetLabelText(20, "out of range");
    EXPECT_STREQ(e.GetLabelText(20), "");
}

// ---------------------------------------------------------------------------------------------
// Anchors and layout
// ---------------------------------------------------------------------------------------------

class OverlayAnchors : public ::testing::Test {
protected:
    OverlayAnchors() : m_root(&m_renderer, nullptr)
    {
        m_root.SetSize(400, 200);
        m_root.ApplyDefaultAnchors(); // centred: (440, 380, 400, 200)
    }
    CRecordingRenderer m_renderer{k_nScale1W, k_nScale1H};
    COverlayElement m_root;
};

TEST_F(OverlayAnchors, WestAndEastStretchOrUnionTheContent)
{
    struct {
        int nContent;
        int x, w;
    } rows[] = {{100, 440, 400}, {500, 340, 600}};
    for (const auto &row : rows) {
        COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
        p->SetSize(row.nContent, 20);
        p->SetAnchor(k_EOverlayAnchorW, k_EOverlayAnchorW, nullptr, &m_root, 0, 0, true, true);
        p->SetAnchor(k_EOverlayAnchorE, k_EOverlayAnchorE, "parent", nullptr, 0, 0, true, true);
        m_root.Render();
        EXPECT_EQ(p->GetRect(false).x, row.x) << row.nContent;
        EXPECT_EQ(p->GetRect(false).w, row.w) << row.nContent;
    }
}

TEST_F(OverlayAnchors, DefaultAnchors)
{
    struct {
        int w, h;
        OverlayRect_t rc;
    } rows[] = {
        {0, 0, {440, 380, 400, 200}},   // fills the parent
        {100, 0, {590, 380, 100, 200}}, // centred across, spans the height
        {0, 50, {440, 455, 400, 50}},   // spans the width, centred vertically
        {100, 50, {590, 455, 100, 50}}, // centred
    };
    for (const auto &row : rows) {
        COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
        p->SetSize(row.w, row.h);
        p->ApplyDefaultAnchors();
        m_root.Render();
        EXPECT_EQ(p->GetRect(false), row.rc) << row.w << "x" << row.h;
    }
    COverlayElement root2(&m_renderer, nullptr);
    root2.ApplyDefaultAnchors();
    root2.Render();
    EXPECT_EQ(root2.GetRect(false), (OverlayRect_t{0, 0, k_nScale1W, k_nScale1H}));
}

TEST_F(OverlayAnchors, SingleNorthAnchorCentresUnderTheTopEdge)
{
    COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
    p->SetSize(100, 30);
    p->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, nullptr, &m_root, 0, 10, true, true);
    m_root.Render();
    EXPECT_EQ(p->GetRect(false), (OverlayRect_t{590, 390, 100, 30}));
}

TEST_F(OverlayAnchors, TargetFoundOnlyInASiblingsSubtree)
{
    COverlayElement *pA = new COverlayElement(&m_renderer, &m_root);
    COverlayElement *pB = new COverlayElement(&m_renderer, &m_root);
    COverlayElement *pB1 = new COverlayElement(&m_renderer, pB);
    pB->SetSize(100, 100);
    pB->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNW, nullptr, &m_root, 0, 0, true, true);
    pB1->SetID("deep");
    pB1->SetSize(20, 20);
    pB1->SetAnchor(k_EOverlayAnchorSE, k_EOverlayAnchorSE, nullptr, pB, 0, 0, true, true);
    pA->SetSize(10, 10);
    pA->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorSE, "deep", nullptr, 5, 0, true, true);
    COverlayLogCapture log;
    m_root.Render();
    EXPECT_EQ(pA->GetAnchor(0)->m_pTarget, pB1);
    EXPECT_EQ(pA->GetRect(false), (OverlayRect_t{545, 480, 10, 10}));
    EXPECT_EQ(log.m_vecLines.size(), 0u);
    EXPECT_TRUE(pB1->GetDependents().HasElement(pA));
}

TEST_F(OverlayAnchors, UnresolvedTargetLogsAndPlacesAtOrigin)
{
    COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
    p->SetID("lost");
    p->SetSize(10, 10);
    p->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNW, "nobody", nullptr, 5, 5, true, true);
    COverlayLogCapture log;
    m_root.Render();
    EXPECT_EQ(log.Count("Couldn't resolve anchor nobody in lost"), 1);
    EXPECT_EQ(p->GetRect(false), (OverlayRect_t{0, 0, 10, 10}));
}

TEST_F(OverlayAnchors, MutualAnchorsSettle)
{
    // a takes its x from the display and its y from b; b takes its x from a and its y from the
    // display. Each computes against the other's stale rectangle first and then settles.
    COverlayElement *pA = new COverlayElement(&m_renderer, &m_root);
    COverlayElement *pB = new COverlayElement(&m_renderer, &m_root);
    pA->SetID("a");
    pB->SetID("b");
    pA->SetSize(100, 50);
    pB->SetSize(60, 50);
    pA->SetAnchor(k_EOverlayAnchorW, k_EOverlayAnchorW, "display", nullptr, 100, 0, true, false);
    pA->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, "b", nullptr, 0, 0, false, true);
    pB->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNE, "a", nullptr, 10, 0, true, false);
    pB->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, "display", nullptr, 0, 200, false, true);
    COverlayLogCapture log;
    m_root.Render();
    EXPECT_EQ(pA->GetRect(false), (OverlayRect_t{100, 200, 100, 50}));
    EXPECT_EQ(pB->GetRect(false), (OverlayRect_t{210, 200, 60, 50}));
    EXPECT_EQ(log.m_vecLines.size(), 0u);
    m_root.Render();
    EXPECT_FALSE(pA->BLayoutDirty());
    EXPECT_FALSE(pB->BLayoutDirty());
}

TEST_F(OverlayAnchors, ConfinedElementWiderThanItsTarget)
{
    COverlayElement *pBox = new COverlayElement(&m_renderer, &m_root);
    pBox->SetID("box");
    pBox->SetSize(200, 100);
    pBox->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNW, nullptr, &m_root, 0, 0, true, true);
    struct {
        int w, dx;
        int x, nw;
    } rows[] = {{300, 0, 440, 200}, {50, -100, 440, 50}, {50, 180, 590, 50}, {50, 60, 500, 50}};
    for (const auto &row : rows) {
        COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
        p->SetSize(row.w, 10);
        p->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNW, nullptr, &m_root, row.dx, 0, true, true);
        p->SetConfine("box");
        m_root.Render();
        EXPECT_EQ(p->GetRect(false).x, row.x) << row.w << " " << row.dx;
        EXPECT_EQ(p->GetRect(false).w, row.nw) << row.w << " " << row.dx;
        EXPECT_EQ(p->m_pConfineTarget, pBox);
    }
}

TEST_F(OverlayAnchors, FourthPassLogsOncePerFrame)
{
    // The label's height alternates with every rendering, and the element's height comes from
    // its label, so every pass resizes it and re-renders the label: it never settles.
    int nTexts = 0;
    m_renderer.m_fnTextSize = [&](const char *, int, int, int &w, int &h) {
        w = 50;
        h = 20 + 2 * (nTexts++ % 2);
    };
    COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
    p->SetID("restless");
    p->SetSize(100, 0);
    p->SetText("Hop");
    p->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNW, nullptr, &m_root, 0, 0, true, true);
    COverlayLogCapture log;
    m_root.Render();
    EXPECT_EQ(log.Count("Element 'restless' still had anchors changed after 4 iterations"), 1);
    m_root.Render();
    EXPECT_EQ(log.Count("Element 'restless' still had anchors changed after 4 iterations"), 2);
    EXPECT_EQ(log.m_vecLines.size(), 2u);
}

TEST_F(OverlayAnchors, AxisWithoutAnyAnchorTakesTheUnanchoredPlacement)
{
    COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
    p->SetPosition(0.25f, 0.75f);
    p->SetSize(100, 40);
    p->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, nullptr, &m_root, 0, 0, false, true);
    m_root.Render();
    EXPECT_EQ(p->GetRect(false), (OverlayRect_t{270, 380, 100, 40}));
    p->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, nullptr, &m_root, 0, 0, false, false);
    m_root.Render();
    EXPECT_EQ(p->GetRect(false), (OverlayRect_t{270, 700, 100, 40}));
}

TEST_F(OverlayAnchors, SetPositionDropsAnchorsAndDependents)
{
    COverlayElement *p = new COverlayElement(&m_renderer, &m_root);
    p->SetSize(10, 10);
    p->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNW, nullptr, &m_root, 0, 0, true, true);
    EXPECT_TRUE(m_root.GetDependents().HasElement(p));
    p->SetPosition(0.5f, 0.5f);
    EXPECT_EQ(p->GetAnchorCount(), 0);
    EXPECT_FALSE(m_root.GetDependents().HasElement(p));
    m_root.Render();
    EXPECT_EQ(p->GetRect(false), (OverlayRect_t{635, 475, 10, 10}));
}

// Destroying a confinement target before or after the confined element leaves no pointer to
// freed memory on either side (ASan checks the accesses).
TEST(OverlayConfinement, DestroyEitherFirst)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    for (bool bTargetFirst : {true, false}) {
        COverlayElement *pRoot = new COverlayElement(&renderer, nullptr);
        COverlayElement *pFirst = new COverlayElement(&renderer, pRoot);
        COverlayElement *pSecond = new COverlayElement(&renderer, pRoot);
        COverlayElement *pTarget = bTargetFirst ? pFirst : pSecond;
        COverlayElement *pConfined = bTargetFirst ? pSecond : pFirst;
        pTarget->SetID("t");
        pTarget->SetSize(50, 50);
        pTarget->ApplyDefaultAnchors();
        pConfined->SetSize(80, 10);
        pConfined->ApplyDefaultAnchors();
        pConfined->SetConfine("t");
        pRoot->Render();
        ASSERT_EQ(pConfined->m_pConfineTarget, pTarget);
        delete pRoot; // children die in order
    }
    // And a confined root-level element outliving a target that it found through "parent".
    COverlayElement *pParent = new COverlayElement(&renderer, nullptr);
    COverlayElement *pChild = new COverlayElement(&renderer, pParent);
    pChild->SetConfine("");
    pParent->Render();
    EXPECT_EQ(pChild->m_pConfineTarget, pParent);
    delete pParent;
}

TEST(OverlayConfinement, DeletingTheConfinedElementLeavesTheTargetClean)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayElement root(&renderer, nullptr);
    COverlayElement *pTarget = new COverlayElement(&renderer, &root);
    pTarget->SetID("t");
    COverlayElement *pConfined = new COverlayElement(&renderer, &root);
    pConfined->SetConfine("t");
    root.Render();
    EXPECT_TRUE(pTarget->GetDependents().HasElement(pConfined));
    pConfined->SetConfine("other");
    EXPECT_FALSE(pTarget->GetDependents().HasElement(pConfined));
}

// ---------------------------------------------------------------------------------------------
// Textures and drawing
// ---------------------------------------------------------------------------------------------

class OverlayDrawing : public ::testing::Test {
protected:
    OverlayDrawing() : m_e(&m_renderer, nullptr)
    {
        m_e.SetSize(300, 100);
        m_e.ApplyDefaultAnchors(); // (490, 430, 300, 100)
    }
    std::vector<std::string> Frame()
    {
        m_renderer.m_vecCalls.clear();
        m_e.Render();
        return m_renderer.CallStrings();
    }
    CRecordingRenderer m_renderer{k_nScale1W, k_nScale1H};
    COverlayElement m_e;
};

TEST_F(OverlayDrawing, TextShrinksInTenthsUntilItFitsTheWrapHeight)
{
    m_renderer.m_fnTextSize = [](const char *, int, int, int &w, int &h) {
        w = 200;
        h = 120;
    };
    m_e.ResetState(); // wrapping on, no shadow
    m_e.SetTextSize(40);
    m_e.SetText("Fit me");
    Frame();
    std::vector<std::string> want = {
        "Fit me size=40 wrap=300 style=0 align=0", "Fit me size=36 wrap=300 style=0 align=0",
        "Fit me size=32 wrap=300 style=0 align=0", "Fit me size=28 wrap=300 style=0 align=0",
        "Fit me size=24 wrap=300 style=0 align=0", "Fit me size=20 wrap=300 style=0 align=0",
    };
    EXPECT_EQ(m_renderer.m_vecTextRequests, want);
    ASSERT_NE(m_e.GetLabelTexture(0), nullptr);
    EXPECT_EQ(static_cast<CFakeOverlayImage *>(m_e.GetLabelTexture(0))->m_strWhat, "text:Fit me@20");
    EXPECT_EQ(m_renderer.m_nLiveImages, 1);

    // It fits at 0.8: the third try is kept.
    m_renderer.m_vecTextRequests.clear();
    m_renderer.m_fnTextSize = [](const char *, int nSize, int, int &w, int &h) {
        w = 100;
        h = nSize * 3;
    };
    m_e.SetText("Fit");
    Frame();
    EXPECT_EQ(m_renderer.m_vecTextRequests.size(), 3u);

    // Without wrapping the text is made once at full size.
    m_renderer.m_vecTextRequests.clear();
    m_e.SetWrap(false);
    m_e.SetText("Once");
    Frame();
    EXPECT_EQ(m_renderer.m_vecTextRequests, std::vector<std::string>{"Once size=40 wrap=0 style=0 align=0"});
}

TEST_F(OverlayDrawing, SelectedWithPressedImageInvertsWhiteTextToBlack)
{
    m_renderer.m_fnTextSize = [](const char *, int, int, int &w, int &h) {
        w = 40;
        h = 20;
    };
    m_e.SetTextShadow(false);
    m_e.SetImagePressed(FindOverlayGlyph("button_pressed"));
    m_e.SetText("OK");
    m_e.SetSelected(true);
    std::vector<std::string> want = {
        "DrawImage9Grid image:192x76 (490,430 300x100) rgba(1.00,1.00,1.00,1.00)",
        "DrawImage text:OK@0 (620,470 40x20) rgba(0.00,0.00,0.00,1.00)",
    };
    EXPECT_EQ(Frame(), want);
    // A non-white image colour keeps the text colour.
    m_e.SetImageColor(1.0f, 0.5f, 1.0f, 1.0f);
    want = {
        "DrawImage9Grid image:192x76 (490,430 300x100) rgba(1.00,0.50,1.00,1.00)",
        "DrawImage text:OK@0 (620,470 40x20) rgba(1.00,1.00,1.00,1.00)",
    };
    EXPECT_EQ(Frame(), want);
    // Inverted text with a shadow gets the opposite shadow.
    m_e.SetImageColor(1.0f, 1.0f, 1.0f, 1.0f);
    m_e.SetTextShadow(true);
    want = {
        "DrawImage9Grid image:192x76 (490,430 300x100) rgba(1.00,1.00,1.00,1.00)",
        "DrawImage text:OK@0 (622,472 40x20) rgba(1.00,1.00,1.00,1.00)",
        "DrawImage text:OK@0 (620,470 40x20) rgba(0.00,0.00,0.00,1.00)",
    };
    EXPECT_EQ(Frame(), want);
}

TEST_F(OverlayDrawing, ShadowIsTheOppositeBrightnessAtLeastTwoPixelsAway)
{
    m_renderer.m_fnTextSize = [](const char *, int, int, int &w, int &h) {
        w = 40;
        h = 20;
    };
    m_e.SetText("Hi");
    m_e.SetTextColor(0.2f, 0.3f, 0.4f);
    m_e.SetColorMod(1.0f, 1.0f, 0.5f);
    std::vector<std::string> want = {
        "DrawImage text:Hi@0 (622,472 40x20) rgba(1.00,1.00,0.50,1.00)",
        "DrawImage text:Hi@0 (620,470 40x20) rgba(0.20,0.30,0.20,1.00)",
    };
    EXPECT_EQ(Frame(), want);
    m_e.SetTextColor(0.2f, 0.6f, 0.4f);
    want = {
        "DrawImage text:Hi@0 (622,472 40x20) rgba(0.00,0.00,0.00,1.00)",
        "DrawImage text:Hi@0 (620,470 40x20) rgba(0.20,0.60,0.20,1.00)",
    };
    EXPECT_EQ(Frame(), want);
    // On a large output the offset grows with the scale: 2 design units at 1.5 are 3 pixels.
    CRecordingRenderer big(2560, 1440);
    COverlayElement e(&big, nullptr);
    e.SetText("Hi");
    e.ApplyDefaultAnchors();
    e.Render();
    ASSERT_EQ(big.m_vecCalls.size(), 2u);
    EXPECT_EQ(big.m_vecCalls[0].v[0] - big.m_vecCalls[1].v[0], 3);
}

TEST_F(OverlayDrawing, BackgroundColourIgnoresTheColourModulation)
{
    m_e.SetBackgroundColor(0.5f, 0.5f, 0.5f, 0.5f);
    m_e.SetColorMod(0.1f, 0.1f, 0.1f);
    m_e.SetImage(FindOverlayGlyph("circle"));
    std::vector<std::string> want = {
        "FillRect (490,430 300x100) rgba(0.50,0.50,0.50,0.50)",
        "DrawImage image:300x100 (490,430 300x100) rgba(0.10,0.10,0.10,1.00)",
    };
    EXPECT_EQ(Frame(), want);
}

TEST_F(OverlayDrawing, BackgroundStateChoice)
{
    m_e.SetStateImageData(1, k_szFakeImage, sizeof(k_szFakeImage) - 1, false);
    EXPECT_EQ(Frame(), std::vector<std::string>{});
    m_e.SetFocused(true);
    EXPECT_EQ(Frame(), std::vector<std::string>{"DrawImage image:300x100 (490,430 300x100) rgba(1.00,1.00,1.00,1.00)"});
    EXPECT_EQ(m_renderer.m_vecCalls[0].m_pImage, m_e.GetStateImageTexture(1));
    m_e.SetStateImageData(2, k_szOtherImage, sizeof(k_szOtherImage) - 1, false);
    m_e.SetShowPressed(true);
    Frame();
    ASSERT_EQ(m_renderer.m_vecCalls.size(), 1u);
    EXPECT_EQ(m_renderer.m_vecCalls[0].m_pImage, m_e.GetStateImageTexture(2));
}

TEST_F(OverlayDrawing, FillSlotsDrawAQuarterLeftOrBottom)
{
    m_e.SetLabelImageData(15, k_szFakeImage, sizeof(k_szFakeImage) - 1, false);
    m_e.SetLabelImageData(18, k_szOtherImage, sizeof(k_szOtherImage) - 1, false);
    m_e.SetLabelFill(15, 0.25f);
    m_e.SetLabelFill(18, 0.25f);
    m_e.SetLabelColor(15, 1.0f, 0.0f, 0.0f);
    // Square content side 100: slot 15 is 33 x 33, slot 18 is 33 x 0.4 = 13 x 13.
    std::vector<std::string> want = {
        "DrawImageRegion image:33x33 src(0,0 8x33) dst(624,401 8x33) rgba(1.00,0.00,0.00,1.00)",
        "DrawImageRegion image:13x13 src(0,10 13x3) dst(812,483 13x3) rgba(1.00,1.00,1.00,1.00)",
    };
    EXPECT_EQ(Frame(), want);
    m_e.SetLabelFill(18, 0.0f);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(OverlayDrawing, NaturalSizeRasterisesAtTheUIScale)
{
    // button is 144 x 57 by design; on 1920 x 1080 that is 144 x 1.5 = 216 by 86 pixels. The
    // centre anchor halves the height in integers, so 113 pixels of height become 2 x 56.
    CRecordingRenderer big(1920, 1080);
    COverlayElement e(&big, nullptr);
    e.SetSize(400, 100);
    e.ApplyDefaultAnchors();
    e.SetBackgroundImage(FindOverlayGlyph("button"));
    e.Render();
    ASSERT_EQ(big.m_vecLoads.size(), 1u);
    EXPECT_EQ(big.m_vecLoads[0].w, 216);
    EXPECT_EQ(big.m_vecLoads[0].h, 86);
    ASSERT_EQ(big.m_vecCalls.size(), 1u);
    EXPECT_EQ(big.m_vecCalls[0].ToString(), "DrawImage9Grid image:216x86 (735,484 450x112) rgba(1.00,1.00,1.00,1.00)");
}

TEST_F(OverlayDrawing, NothingIsRebuiltOnAFrameWithNothingDirty)
{
    m_e.SetText("Same");
    m_e.SetBackgroundImage(FindOverlayGlyph("dialog_background"));
    Frame();
    size_t nText = m_renderer.m_vecTextRequests.size(), nLoads = m_renderer.m_vecLoads.size();
    std::vector<std::string> first = Frame();
    EXPECT_EQ(Frame(), first);
    EXPECT_EQ(m_renderer.m_vecTextRequests.size(), nText);
    EXPECT_EQ(m_renderer.m_vecLoads.size(), nLoads);
}

TEST_F(OverlayDrawing, ShakeMovesDrawingButNotLayoutAndReturnsHome)
{
    m_e.SetBackgroundColor(1, 1, 1, 1);
    m_e.StartShake();
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(m_e.m_nShakeOffsetX, 0);
    EXPECT_EQ(m_e.m_nShakeOffsetY, 0);
    EXPECT_EQ(m_e.GetRect(false), (OverlayRect_t{490, 430, 300, 100}));
    m_e.StopShake();
    EXPECT_FALSE(m_e.BIsShaking());
}

// ---------------------------------------------------------------------------------------------
// Recorded frames
// ---------------------------------------------------------------------------------------------

namespace {

// A small tray: a bar of three buttons (background, icon, focused and pressed images, a key
// label on one and a fill slot on another), a label and a slider, all on one renderer.
COverlayElement *BuildRecordedTray(CRecordingRenderer *pRenderer)
{
    COverlayElement *pRoot = new COverlayElement(pRenderer, nullptr);
    pRoot->SetID("root");
    pRoot->SetBackgroundImage(FindOverlayGlyph("dialog_background"));
    pRoot->ApplyDefaultAnchors();
    COverlayContainerElement *pBar = new COverlayContainerElement(pRenderer, pRoot);
    pBar->SetID("bar");
    pBar->SetHorizontal();
    pBar->SetSpacing(8);
    pBar->SetAnchor(k_EOverlayAnchorS, k_EOverlayAnchorS, nullptr, pRoot, 0, -20, true, true);
    for (int i = 0; i < 3; ++i) {
        COverlayElement *p = new COverlayElement(pRenderer, pBar);
        p->SetID(i == 0 ? "b0" : (i == 1 ? "b1" : "b2"));
        p->SetSize(60, 60);
        p->SetBackgroundImage(FindOverlayGlyph("button"));
        p->SetStateImageData(1, k_szOtherImage, sizeof(k_szOtherImage) - 1, false);
        p->SetImage(FindOverlayGlyph("circle"));
        p->SetImagePressed(FindOverlayGlyph("button_pressed"));
    }
    pBar->ApplyDefaultAnchors();
    COverlayElement *pKey = pRoot->FindElementByID("b1");
    pKey->SetText("K");
    pKey->SetTextSize(14);
    pRoot->FindElementByID("b2")->SetLabelImageData(15, k_szFakeImage, sizeof(k_szFakeImage) - 1, false);
    COverlayElement *pLabel = new COverlayElement(pRenderer, pRoot);
    pLabel->SetID("label");
    pLabel->SetText("Label");
    pLabel->SetTextSize(16);
    pLabel->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, nullptr, pRoot, 0, 40, true, true);
    COverlaySliderElement *pSlider = new COverlaySliderElement(pRenderer, pRoot);
    pSlider->SetID("slider");
    pSlider->SetSize(200, 16);
    pSlider->SetProgressColor(0.2f, 0.5f, 0.9f, 1.0f);
    pSlider->SetStateImageData(7, k_szFakeImage, sizeof(k_szFakeImage) - 1, false);
    pSlider->SetThumbSize(16);
    pSlider->SetValue(0.4f);
    pSlider->SetAnchor(k_EOverlayAnchorCenter, k_EOverlayAnchorCenter, nullptr, pRoot, 0, 0, true, true);
    return pRoot;
}

std::vector<std::string> DrawFrame(CRecordingRenderer &renderer, COverlayElement *pRoot)
{
    renderer.m_vecCalls.clear();
    pRoot->Render();
    return renderer.CallStrings();
}

COverlaySliderElement *Slider(COverlayElement *pRoot)
{
    return static_cast<COverlaySliderElement *>(pRoot->FindElementByID("slider"));
}

} // namespace

TEST(OverlayRecordedFrames, SettledFramesReplayTheSameCallsWithoutRebuilding)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayElement *pRoot = BuildRecordedTray(&renderer);
    DrawFrame(renderer, pRoot);
    std::vector<std::string> settled = DrawFrame(renderer, pRoot);
    EXPECT_FALSE(pRoot->BLastFrameReplayed()); // the first frames settle the layout and record
    ASSERT_GE(settled.size(), 8u);
    size_t nText = renderer.m_vecTextRequests.size(), nLoads = renderer.m_vecLoads.size();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DrawFrame(renderer, pRoot), settled);
        EXPECT_TRUE(pRoot->BLastFrameReplayed());
    }
    EXPECT_EQ(renderer.m_vecTextRequests.size(), nText);
    EXPECT_EQ(renderer.m_vecLoads.size(), nLoads);
    // A child drawn on its own is a frame root of its own and replays too; the tray still does.
    COverlayElement *pLabel = pRoot->FindElementByID("label");
    DrawFrame(renderer, pLabel);
    std::vector<std::string> label = DrawFrame(renderer, pLabel);
    EXPECT_TRUE(pLabel->BLastFrameReplayed());
    EXPECT_EQ(label.size(), 2u); // shadow and text
    EXPECT_EQ(DrawFrame(renderer, pRoot), settled);
    EXPECT_TRUE(pRoot->BLastFrameReplayed());
    delete pRoot;
}

// Each change is made to a tray that has just replayed a frame; the next frame must be drawn
// anew, and the settled frames after it must match a tray built with the change from the start
// (which never had a frame to replay).
TEST(OverlayRecordedFrames, EveryKindOfChangeIsDrawn)
{
    struct Row_t {
        const char *m_pszName;
        std::function<void(CRecordingRenderer &, COverlayElement *)> m_fnChange;
        bool m_bLooksDifferent = true;
    };
    auto E = [](COverlayElement *pRoot, const char *pszID) { return pRoot->FindElementByID(pszID); };
    const Row_t rows[] = {
        {"background colour", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b0")->SetBackgroundColor(1, 0, 0, 0.5f); }},
        {"image colour", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b0")->SetImageColor(0.5f, 1, 1, 1); }},
        {"colour modulation", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b0")->SetColorMod(0.5f, 0.5f, 1); }},
        {"alpha modulation", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "label")->SetAlphaMod(0.25f); }},
        {"text", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "label")->SetText("Longer label"); }},
        {"text drawn first on its own",
         [&](CRecordingRenderer &renderer, COverlayElement *r) {
             E(r, "b1")->SetText("Q");
             E(r, "b1")->Render();
             renderer.m_vecCalls.clear();
         }},
        {"text scale", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b1")->SetTextScale(1.5f); }},
        {"text colour", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "label")->SetTextColor(0.1f, 0.1f, 0.1f); }},
        {"text offset", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b1")->SetTextOffset(5, -3); }},
        {"text alignment", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b1")->SetTextAlign(k_EOverlayTextAlignRight); }},
        {"vertical alignment",
         [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b1")->SetTextVerticalAlign(k_EOverlayTextAlignBottom); }},
        {"text shadow", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "label")->SetTextShadow(false); }},
        {"label image", [&](CRecordingRenderer &, COverlayElement *r) {
             E(r, "b0")->SetLabelImageData(2, k_szOtherImage, sizeof(k_szOtherImage) - 1, false); }},
        {"label fill", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b2")->SetLabelFill(15, 0.25f); }},
        {"selected", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b1")->SetSelected(true); }},
        {"focused", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b0")->SetFocused(true); }},
        {"shown pressed", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b2")->SetShowPressed(true); }},
        {"inverted label off while selected",
         [&](CRecordingRenderer &, COverlayElement *r) {
             E(r, "b1")->SetSelected(true);
             E(r, "b1")->SetInvertLabelWhenSelected(false);
         }},
        {"hidden", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b1")->SetVisible(false); }},
        {"hidden and shown again",
         [&](CRecordingRenderer &renderer, COverlayElement *r) {
             E(r, "label")->SetVisible(false);
             r->Render();
             E(r, "label")->SetVisible(true);
             renderer.m_vecCalls.clear();
         },
         false},
        {"background image", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b0")->SetBackgroundImage(FindOverlayGlyph("circle")); }},
        {"size", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b0")->SetSize(80, 40); }},
        {"padding", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b1")->SetPaddingLeft(12); }},
        {"scale", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "bar")->SetScale(1.5f, 1.5f); }},
        {"anchor", [&](CRecordingRenderer &, COverlayElement *r) {
             E(r, "label")->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, nullptr, r, 30, 60, true, true); }},
        {"child added", [&](CRecordingRenderer &renderer, COverlayElement *r) {
             COverlayElement *p = new COverlayElement(&renderer, E(r, "bar"));
             p->SetSize(60, 60);
             p->SetBackgroundColor(0, 1, 0, 1);
             static_cast<COverlayContainerElement *>(E(r, "bar"))->ApplyDefaultAnchors(); }},
        {"slider value", [&](CRecordingRenderer &, COverlayElement *r) { Slider(r)->SetValue(0.75f); }},
        {"slider hit", [&](CRecordingRenderer &, COverlayElement *r) {
             Slider(r)->Activate(0.5f + 50.0f / k_nScale1W, 0.5f); }},
        {"slider orientation", [&](CRecordingRenderer &, COverlayElement *r) { Slider(r)->SetHorizontalOrientation(false); }},
        {"progress colour", [&](CRecordingRenderer &, COverlayElement *r) { Slider(r)->SetProgressColor(1, 0, 0, 1); }},
        {"activated", [&](CRecordingRenderer &, COverlayElement *r) { E(r, "b0")->Activate(0.5f, 0.5f); }},
        {"shake stopped", [&](CRecordingRenderer &renderer, COverlayElement *r) {
             E(r, "b0")->StartShake();
             for (int i = 0; i < 3; ++i)
                 r->Render();
             E(r, "b0")->StopShake();
             renderer.m_vecCalls.clear(); },
         false},
        {"output resized", [&](CRecordingRenderer &renderer, COverlayElement *r) {
             renderer.m_nWidth = 1920;
             renderer.m_nHeight = 1080;
             r->OnRendererResized(); }},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszName);
        CRecordingRenderer want(k_nScale1W, k_nScale1H);
        COverlayElement *pWant = BuildRecordedTray(&want);
        DrawFrame(want, pWant);
        row.m_fnChange(want, pWant);
        for (int i = 0; i < 3; ++i)
            DrawFrame(want, pWant);
        std::vector<std::string> wanted = DrawFrame(want, pWant);

        CRecordingRenderer got(k_nScale1W, k_nScale1H);
        COverlayElement *pGot = BuildRecordedTray(&got);
        DrawFrame(got, pGot);
        std::vector<std::string> before = DrawFrame(got, pGot);
        DrawFrame(got, pGot);
        ASSERT_TRUE(pGot->BLastFrameReplayed());
        row.m_fnChange(got, pGot);
        DrawFrame(got, pGot);
        EXPECT_FALSE(pGot->BLastFrameReplayed());
        for (int i = 0; i < 2; ++i)
            DrawFrame(got, pGot);
        EXPECT_EQ(DrawFrame(got, pGot), wanted);
        EXPECT_TRUE(pGot->BLastFrameReplayed()); // and once settled, replayed again
        if (row.m_bLooksDifferent)
            EXPECT_NE(wanted, before); // the change shows
        else
            EXPECT_EQ(wanted, before); // the change was undone
        delete pGot;
        delete pWant;
    }
}

// Setters called every frame with the values already held (as per-frame code does) leave
// the recording in use.
TEST(OverlayRecordedFrames, SettingTheSameValuesKeepsReplaying)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayElement *pRoot = BuildRecordedTray(&renderer);
    COverlayElement *pButton = pRoot->FindElementByID("b1");
    auto fnSame = [&]() {
        pButton->SetText("K");
        pButton->SetTextColor(1, 1, 1);
        pButton->SetTextOffset(0, 0);
        pButton->SetTextAlign(k_EOverlayTextAlignCenter);
        pButton->SetImageColor(1, 1, 1, 1);
        pButton->SetColorMod(1, 1, 1);
        pButton->SetAlphaMod(1);
        pButton->SetSelected(false);
        pButton->SetFocused(false);
        pButton->SetVisible(true);
        pButton->SetImage(FindOverlayGlyph("circle"));
        pButton->SetLabelFill(15, 0.0f);
        Slider(pRoot)->SetValue(0.4f);
        Slider(pRoot)->SetProgressColor(0.2f, 0.5f, 0.9f, 1.0f);
    };
    DrawFrame(renderer, pRoot);
    std::vector<std::string> settled = DrawFrame(renderer, pRoot);
    for (int i = 0; i < 3; ++i) {
        fnSame();
        EXPECT_EQ(DrawFrame(renderer, pRoot), settled);
        EXPECT_TRUE(pRoot->BLastFrameReplayed());
    }
    delete pRoot;
}

namespace {

// A class of another library's kind: it draws in its own way, so its tree is never replayed.
class CCountingElement : public COverlayElement {
public:
    using COverlayElement::COverlayElement;
    void DrawContent() override
    {
        ++m_nDrawn;
        COverlayElement::DrawContent();
    }
    int m_nDrawn = 0;
};

} // namespace

TEST(OverlayRecordedFrames, TreeWithAnotherClassIsDrawnEveryFrame)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayElement *pRoot = BuildRecordedTray(&renderer);
    CCountingElement *pOwn = new CCountingElement(&renderer, pRoot->FindElementByID("bar"));
    pOwn->SetSize(20, 20);
    pOwn->SetBackgroundColor(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i) {
        DrawFrame(renderer, pRoot);
        EXPECT_FALSE(pRoot->BLastFrameReplayed());
    }
    EXPECT_EQ(pOwn->m_nDrawn, 4);
    // Hidden, it draws nothing; its class may still draw in ways of its own, so the tree is
    // still drawn every frame.
    pOwn->SetVisible(false);
    for (int i = 0; i < 3; ++i) {
        DrawFrame(renderer, pRoot);
        EXPECT_FALSE(pRoot->BLastFrameReplayed());
    }
    EXPECT_EQ(pOwn->m_nDrawn, 4);
    delete pRoot;
}
