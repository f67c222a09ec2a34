// Containers, sliders, the joystick and the d-pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "overlaytestutil.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

const char k_rgDpadImages[8][8] = {"<u/>", "<U/>", "<d/>", "<D/>", "<l/>", "<L/>", "<r/>", "<R/>"};

} // namespace

TEST(OverlayContainers, RowContentWidthSkipsEmptyChildren)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayContainerElement row(&renderer, nullptr);
    row.SetHorizontal();
    row.SetSpacing(10);
    int rgWidths[] = {20, 0, 30};
    int rgHeights[] = {8, 0, 12};
    for (int i = 0; i < 3; ++i) {
        COverlayElement *p = new COverlayElement(&renderer, &row);
        p->SetSize(rgWidths[i], rgHeights[i]);
    }
    row.ApplyDefaultAnchors();
    EXPECT_EQ(row.GetContentWidth(true), 60);
    EXPECT_EQ(row.GetContentHeight(true), 12);
    EXPECT_EQ(row.GetContentWidth(false), 0);
    row.SetPaddingLeft(5);
    row.SetPaddingRight(7);
    EXPECT_EQ(row.GetContentWidth(true), 72);
}

TEST(OverlayContainers, HidingTheMiddleChildRechainsTheColumn)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    CUtlVector<COverlayElement *> vec;
    std::string strXML = "<layout><vertical id=\"col\" spacing=\"3\" padding=\"6\"><elements>"
                         "<element id=\"a\" width=\"30\" height=\"15\"/><element id=\"b\" width=\"30\" height=\"15\"/>"
                         "<element id=\"c\" width=\"30\" height=\"15\"/></elements>"
                         "<anchor here=\"Center\" target=\"display\"/></vertical></layout>";
    ASSERT_TRUE(LoadOverlayLayout(&renderer, nullptr, strXML.data(), strXML.size(), &vec));
    ASSERT_EQ(vec.Count(), 1);
    COverlayElement *pCol = vec[0];
    COverlayElement *a = pCol->FindElementByID("a"), *b = pCol->FindElementByID("b"), *c = pCol->FindElementByID("c");
    pCol->Render();
    // Column content: padding 8 + 20 + 4 + 20 + 4 + 20 + 8 = 84 tall, 40 + 16 wide.
    EXPECT_EQ(pCol->GetRect(false), (OverlayRect_t{612, 438, 56, 84}));
    EXPECT_EQ(a->GetRect(false), (OverlayRect_t{620, 446, 40, 20}));
    EXPECT_EQ(b->GetRect(false).y, 470);
    EXPECT_EQ(c->GetRect(false).y, 494);
    b->SetVisible(false);
    ASSERT_EQ(c->GetAnchorCount(), 1);
    EXPECT_EQ(c->GetAnchor(0)->m_pTarget, a);
    EXPECT_EQ(c->GetAnchor(0)->m_eHere, k_EOverlayAnchorN);
    EXPECT_EQ(c->GetAnchor(0)->m_eThere, k_EOverlayAnchorS);
    pCol->Render();
    EXPECT_EQ(pCol->GetRect(false).h, 60);
    EXPECT_EQ(c->GetRect(false).y, a->GetRect(false).y + 20 + 4);
    delete pCol;
}

TEST(OverlayContainers, AlignmentChoosesTheChainPoints)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    struct {
        bool bHorizontal;
        int eAlign;
        int eFirstHere, eFirstThere, eNextThere;
        int nFirstX, nFirstY;
    } rows[] = {
        {true, k_EOverlayTextAlignTop, k_EOverlayAnchorNW, k_EOverlayAnchorNW, k_EOverlayAnchorNE, 1, 2},
        {true, k_EOverlayTextAlignBottom, k_EOverlayAnchorSW, k_EOverlayAnchorSW, k_EOverlayAnchorSE, 1, -4},
        {true, k_EOverlayTextAlignCenter, k_EOverlayAnchorW, k_EOverlayAnchorW, k_EOverlayAnchorE, 1, 0},
        {false, k_EOverlayTextAlignLeft, k_EOverlayAnchorNW, k_EOverlayAnchorNW, k_EOverlayAnchorSW, 1, 2},
        {false, k_EOverlayTextAlignRight, k_EOverlayAnchorNE, k_EOverlayAnchorNE, k_EOverlayAnchorSE, -3, 2},
        {false, k_EOverlayTextAlignCenter, k_EOverlayAnchorN, k_EOverlayAnchorN, k_EOverlayAnchorS, 0, 2},
    };
    for (const auto &row : rows) {
        COverlayContainerElement box(&renderer, nullptr);
        if (row.bHorizontal)
            box.SetHorizontal();
        else
            box.SetVertical();
        box.SetAlignment(row.eAlign);
        box.SetSpacing(9);
        box.SetPaddingLeft(1);
        box.SetPaddingTop(2);
        box.SetPaddingRight(3);
        box.SetPaddingBottom(4);
        COverlayElement *p1 = new COverlayElement(&renderer, &box);
        COverlayElement *p2 = new COverlayElement(&renderer, &box);
        box.ApplyDefaultAnchors();
        ASSERT_EQ(p1->GetAnchorCount(), 1);
        EXPECT_EQ(p1->GetAnchor(0)->m_eHere, row.eFirstHere);
        EXPECT_EQ(p1->GetAnchor(0)->m_eThere, row.eFirstThere);
        EXPECT_EQ(p1->GetAnchor(0)->m_pTarget, &box);
        EXPECT_EQ(p1->GetAnchor(0)->m_nX, row.nFirstX);
        EXPECT_EQ(p1->GetAnchor(0)->m_nY, row.nFirstY);
        ASSERT_EQ(p2->GetAnchorCount(), 1);
        EXPECT_EQ(p2->GetAnchor(0)->m_eThere, row.eNextThere);
        EXPECT_EQ(p2->GetAnchor(0)->m_pTarget, p1);
        EXPECT_EQ(p2->GetAnchor(0)->m_nX, row.bHorizontal ? 9 : 0);
        EXPECT_EQ(p2->GetAnchor(0)->m_nY, row.bHorizontal ? 0 : 9);
    }
}

class OverlaySlider : public ::testing::Test {
protected:
    OverlaySlider() : m_slider(&m_renderer, nullptr)
    {
        m_slider.SetSize(120, 20);
        m_slider.SetPaddingLeft(10);
        m_slider.SetPaddingRight(10);
        m_slider.ApplyDefaultAnchors(); // (580, 470, 120, 20), content (590, 470, 100, 20)
        m_slider.Render();
    }
    float NX(float px) { return px / k_nScale1W; }
    CRecordingRenderer m_renderer{k_nScale1W, k_nScale1H};
    COverlaySliderElement m_slider;
};

TEST_F(OverlaySlider, ActivationSetsTheValueFromTheContentRectangle)
{
    struct {
        float px;
        float flValue;
    } rows[] = {{615, 0.25f}, {590, 0.0f}, {690, 1.0f}, {500, 0.0f}, {900, 1.0f}};
    for (const auto &row : rows) {
        m_slider.Activate(NX(row.px), 0.5f);
        EXPECT_FLOAT_EQ(m_slider.GetValue(), row.flValue) << row.px;
        EXPECT_TRUE(m_slider.BIsSelected());
    }
}

TEST_F(OverlaySlider, VerticalTopIsOneAndTheThumbSitsOnTheTopEdge)
{
    m_slider.SetHorizontalOrientation(false);
    m_slider.SetThumbSize(10);
    m_slider.Activate(0.5f, 470.0f / k_nScale1H);
    EXPECT_FLOAT_EQ(m_slider.GetValue(), 1.0f);
    int x, y, w, h;
    m_slider.GetThumbRect(&x, &y, &w, &h);
    EXPECT_EQ(y + h / 2, 470);
    EXPECT_EQ(x + w / 2, 640);
}

TEST_F(OverlaySlider, ProgressFillAndThumb)
{
    m_slider.SetValue(0.25f);
    m_slider.SetThumbSize(16);
    m_renderer.m_vecCalls.clear();
    m_slider.Render();
    EXPECT_TRUE(m_renderer.m_vecCalls.empty()); // no progress colour or image: no fill
    m_slider.SetProgressColor(0.0f, 0.5f, 1.0f, 1.0f);
    m_slider.SetImageColor(1.0f, 1.0f, 1.0f, 0.5f);
    m_slider.SetStateImageByName(7, "circle");
    m_renderer.m_vecCalls.clear();
    m_slider.Render();
    std::vector<std::string> want = {
        "FillRect (590,470 25x20) rgba(0.00,0.50,1.00,0.50)",
        "DrawImage image:16x16 (607,472 16x16) rgba(1.00,1.00,1.00,0.50)",
    };
    EXPECT_EQ(m_renderer.CallStrings(), want);
    // A 40 px thumb at the right end sticks out of the element (580..700 x 470..490) and is
    // still hit there: it covers 670..710 x 460..500.
    m_slider.SetValue(1.0f);
    m_slider.SetThumbSize(40);
    EXPECT_TRUE(m_slider.HitTest(NX(705), 465.0f / k_nScale1H, 0));
    EXPECT_FALSE(m_slider.HitTest(NX(705), 455.0f / k_nScale1H, 0));
    EXPECT_TRUE(m_slider.HitTest(NX(705), 455.0f / k_nScale1H, 6));
    EXPECT_FALSE(m_slider.HitTest(NX(710), 465.0f / k_nScale1H, 0));
}

TEST(OverlaySlider2D, ValuesFromPaddedRectThumbOverFullRect)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlaySlider2DElement pad(&renderer, nullptr);
    pad.SetSize(200, 100);
    pad.SetPaddingLeft(50);
    pad.SetPaddingTop(25);
    pad.SetPaddingRight(50);
    pad.SetPaddingBottom(25);
    pad.SetThumbSize(10);
    pad.ApplyDefaultAnchors(); // (540, 430, 200, 100), content (590, 455, 100, 50)
    pad.Render();
    pad.Activate(615.0f / k_nScale1W, 480.0f / k_nScale1H);
    float vx, vy;
    pad.GetValue(&vx, &vy);
    EXPECT_FLOAT_EQ(vx, 0.25f);
    EXPECT_FLOAT_EQ(vy, 0.5f);
    int x, y, w, h;
    pad.GetThumbRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 540 + 50 - 5);
    EXPECT_EQ(y, 430 + 50 - 5);
}

TEST(OverlayJoystick, ThumbStaysOnTheRim)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayJoystickElement stick(&renderer);
    stick.SetPosition(0.5f, 0.5f);
    stick.SetSize(100, 100);
    stick.SetThumbSize(20);
    stick.SetStateImageByName(6, "circle");
    stick.Activate((640.0f + 200.0f) / k_nScale1W, 0.5f);
    renderer.m_vecCalls.clear();
    stick.Render();
    ASSERT_EQ(renderer.m_vecCalls.size(), 1u);
    const OverlayCall_t &call = renderer.m_vecCalls[0];
    EXPECT_EQ(call.v[0] + call.v[2] / 2, 640 + 50);
    EXPECT_EQ(call.v[1] + call.v[3] / 2, 480);
    stick.ReleasePress();
    renderer.m_vecCalls.clear();
    stick.Render();
    EXPECT_TRUE(renderer.m_vecCalls.empty());
}

TEST(OverlayDPad, PressedUpLeftShowsThosePressedImages)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    COverlayDPADElement dpad(&renderer);
    dpad.SetSize(100, 100);
    dpad.ApplyDefaultAnchors();
    for (int i = 0; i < 8; ++i)
        dpad.SetStateImageData(6 + i, k_rgDpadImages[i], 4, false);
    auto DrawnIndices = [&]() {
        renderer.m_vecCalls.clear();
        dpad.Render();
        std::vector<int> v;
        for (const OverlayCall_t &call : renderer.m_vecCalls)
            for (int i = 6; i <= 13; ++i)
                if (call.m_pImage == dpad.GetStateImageTexture(i))
                    v.push_back(i);
        return v;
    };
    EXPECT_EQ(DrawnIndices(), (std::vector<int>{6, 8, 10, 12}));
    dpad.Activate(0.5f - 0.05f, 0.5f - 0.05f);
    EXPECT_EQ(DrawnIndices(), (std::vector<int>{7, 8, 11, 12}));
    dpad.Activate(0.5f + 0.05f, 0.5f);
    EXPECT_EQ(DrawnIndices(), (std::vector<int>{6, 8, 10, 13}));
    dpad.Activate(0.5f, 0.5f + 0.05f);
    EXPECT_EQ(DrawnIndices(), (std::vector<int>{6, 9, 10, 12}));
}

// Width and height are one rule over two axes: a row's width is the column's height of the same
// children turned on their side, and the other way round; a free container spans its children.
TEST(OverlayContainers, ContentExtentIsOneRuleOnBothAxes)
{
    CRecordingRenderer renderer(k_nScale1W, k_nScale1H);
    struct Child { int w, h; bool bVisible; };
    const Child k_rgChildren[] = { { 20, 8, true }, { 0, 0, true }, { 30, 12, true }, { 50, 50, false }, { 5, 40, true } };
    auto Build = [&](COverlayContainerElement &box, bool bTurned) {
        box.SetSpacing(10);
        for (const Child &c : k_rgChildren) {
            COverlayElement *p = new COverlayElement(&renderer, &box);
            p->SetSize(bTurned ? c.h : c.w, bTurned ? c.w : c.h);
            p->SetVisible(c.bVisible);
        }
        box.ApplyDefaultAnchors();
    };
    COverlayContainerElement row(&renderer, nullptr), column(&renderer, nullptr);
    row.SetHorizontal();
    column.SetVertical();
    Build(row, false);
    Build(column, true);
    EXPECT_EQ(row.GetContentWidth(true), 20 + 10 + 30 + 10 + 5);
    EXPECT_EQ(row.GetContentHeight(true), 40);
    EXPECT_EQ(column.GetContentHeight(true), row.GetContentWidth(true));
    EXPECT_EQ(column.GetContentWidth(true), row.GetContentHeight(true));

    // Two children placed apart, one wide and low, one narrow and tall: the span of their laid-out
    // rectangles on each axis.
    COverlayContainerElement free(&renderer, nullptr);
    COverlayElement *rgp[2];
    const OverlayRect_t k_rgPlaced[] = { { 100, 50, 60, 10 }, { 130, 10, 10, 90 } };
    for (int i = 0; i < 2; ++i) {
        rgp[i] = new COverlayElement(&renderer, &free);
        rgp[i]->SetSize(k_rgPlaced[i].w, k_rgPlaced[i].h);
        rgp[i]->SetAnchor(k_EOverlayAnchorNW, k_EOverlayAnchorNW, nullptr, nullptr, k_rgPlaced[i].x, k_rgPlaced[i].y, true, true);
    }
    free.Render();
    const OverlayRect_t a = rgp[0]->GetRect(false), b = rgp[1]->GetRect(false);
    EXPECT_EQ(free.GetContentWidth(true), std::max(a.x + a.w, b.x + b.w) - std::min(a.x, b.x));
    EXPECT_EQ(free.GetContentHeight(true), std::max(a.y + a.h, b.y + b.h) - std::min(a.y, b.y));
    EXPECT_NE(free.GetContentWidth(true), free.GetContentHeight(true));
}
