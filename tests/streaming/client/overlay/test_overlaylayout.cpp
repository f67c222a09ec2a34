// Layout documents: the walk, the factory, templates and the registry's life.
#include <gtest/gtest.h>

#include <string>

#include "overlaytestutil.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

class OverlayLayout : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int i = 0; i < m_vec.Count(); ++i)
            delete m_vec[i];
        m_vec.RemoveAll();
        EXPECT_EQ(COverlayElement::GetLiveElementCount(), 0);
    }
    bool Load(const std::string &strXML) { return LoadOverlayLayout(&m_renderer, nullptr, strXML.data(), strXML.size(), &m_vec); }
    COverlayElement *Find(const char *pszID)
    {
        for (int i = 0; i < m_vec.Count(); ++i)
            if (COverlayElement *p = m_vec[i]->FindElementByID(pszID))
                return p;
        return nullptr;
    }

    CRecordingRenderer m_renderer{1280, 960};
    CUtlVector<COverlayElement *> m_vec;
};

} // namespace

TEST_F(OverlayLayout, RootTagInAnyCaseLoads)
{
    EXPECT_TRUE(Load("<LAYOUT><element id=\"a\"/><Element id=\"b\"/></LAYOUT>"));
    EXPECT_EQ(m_vec.Count(), 2);
    EXPECT_TRUE(Load("<elements_desktop><element id=\"c\"/></elements_desktop>"));
    EXPECT_EQ(m_vec.Count(), 3);
    EXPECT_TRUE(Load("<dialog><element id=\"d\"/></dialog>"));
    EXPECT_EQ(m_vec.Count(), 3);
}

TEST_F(OverlayLayout, TextThatIsNotXMLLogsOnceAndCreatesNothing)
{
    COverlayLogCapture log;
    EXPECT_FALSE(Load("this is <not xml"));
    EXPECT_FALSE(Load(""));
    EXPECT_EQ(m_vec.Count(), 0);
    EXPECT_EQ(log.Count("Couldn't parse XML document: "), 2);
    EXPECT_EQ(log.m_vecLines.size(), 2u);
}

TEST_F(OverlayLayout, LengthNotNulDelimitsTheDocument)
{
    std::string strXML = "<layout><element id=\"a\"/></layout><garbage";
    EXPECT_TRUE(LoadOverlayLayout(&m_renderer, nullptr, strXML.data(), strXML.find("<garbage"), &m_vec));
    EXPECT_EQ(m_vec.Count(), 1);
}

TEST_F(OverlayLayout, TemplatesApplyOnlyAfterTheyAreStoredAndTheLastOneWins)
{
    COverlayLogCapture log;
    EXPECT_TRUE(Load("<layout>"
                     "<element id=\"before\" inherit=\"t\"/>"
                     "<template id=\"t\" width=\"30\" textstyle=\"bold\"/>"
                     "<element id=\"after\" inherit=\"T\"/>"
                     "<template id=\"t\" width=\"60\"/>"
                     "<element id=\"second\" inherit=\"t\" height=\"15\"/>"
                     "</layout>"));
    EXPECT_EQ(Find("before")->GetWidth(), 0);
    EXPECT_EQ(Find("after")->GetWidth(), 40);
    EXPECT_EQ(Find("after")->m_bBold, 1);
    EXPECT_EQ(Find("second")->GetWidth(), 80);
    EXPECT_EQ(Find("second")->m_bBold, 0);
    EXPECT_EQ(Find("second")->GetHeight(), 20);
    EXPECT_EQ(log.m_vecLines.size(), 0u);
}

TEST_F(OverlayLayout, TemplateIdIsNotCopiedAndItsChildrenAreCopiedPerElement)
{
    EXPECT_TRUE(Load("<layout><template id=\"row\"><elements><element id=\"cell\"/></elements></template>"
                     "<element id=\"one\" inherit=\"row\"/><element inherit=\"row\"/></layout>"));
    ASSERT_EQ(m_vec.Count(), 2);
    EXPECT_STREQ(m_vec[0]->GetID(), "one");
    EXPECT_STREQ(m_vec[1]->GetID(), "");
    ASSERT_EQ(m_vec[0]->GetChildCount(), 1);
    ASSERT_EQ(m_vec[1]->GetChildCount(), 1);
    EXPECT_NE(m_vec[0]->GetChild(0), m_vec[1]->GetChild(0));
    EXPECT_STREQ(m_vec[1]->GetChild(0)->GetID(), "cell");
}

TEST_F(OverlayLayout, TemplateTagsForOtherPlatformsOrWithOtherEndingsAreIgnored)
{
    COverlayLogCapture log;
    EXPECT_TRUE(Load("<layout><template_mobile id=\"m\" width=\"30\"/><templates id=\"s\" width=\"30\"/>"
                     "<template width=\"30\"/>"
                     "<element id=\"a\" inherit=\"m\"/><element id=\"b\" inherit=\"s\"/></layout>"));
    EXPECT_EQ(m_vec.Count(), 2);
    EXPECT_EQ(Find("a")->GetWidth(), 0);
    EXPECT_EQ(Find("b")->GetWidth(), 0);
    EXPECT_EQ(log.Count("Couldn't store template with no ID attribute"), 1);
}

TEST_F(OverlayLayout, UnknownTagLogsOnceAndLaterSiblingsLoad)
{
    COverlayLogCapture log;
    EXPECT_TRUE(Load("<layout><element id=\"a\"/><button id=\"x\"><elements><element id=\"inner\"/></elements>"
                     "</button><slider id=\"s\"/><horizontal id=\"h\"/></layout>"));
    EXPECT_EQ(log.Count("Unknown overlay element 'button'"), 1);
    EXPECT_EQ(log.m_vecLines.size(), 1u);
    ASSERT_EQ(m_vec.Count(), 3);
    EXPECT_EQ(Find("inner"), nullptr);
    EXPECT_TRUE(Find("s")->BIsA(COverlaySliderElement::Type()));
    EXPECT_TRUE(Find("s")->BIsA(COverlayElement::Type()));
    EXPECT_FALSE(Find("s")->BIsA(COverlayContainerElement::Type()));
    EXPECT_EQ(static_cast<COverlayContainerElement *>(Find("h"))->GetKind(), k_EOverlayContainerHorizontal);
}

TEST_F(OverlayLayout, AnchorWithoutThereUsesTheSamePointOfTheParent)
{
    EXPECT_TRUE(Load("<layout><element id=\"p\" width=\"300\" height=\"150\"><elements>"
                     "<element id=\"c\" width=\"30\" height=\"15\"><anchor here=\"SW\"/></element>"
                     "<element id=\"d\" width=\"30\" height=\"15\"><anchor here=\"bogus\" there=\"N\"/></element>"
                     "</elements></element></layout>"));
    COverlayElement *p = Find("p"), *c = Find("c"), *d = Find("d");
    ASSERT_EQ(c->GetAnchorCount(), 1);
    EXPECT_EQ(c->GetAnchor(0)->m_eHere, k_EOverlayAnchorSW);
    EXPECT_EQ(c->GetAnchor(0)->m_eThere, k_EOverlayAnchorSW);
    EXPECT_EQ(c->GetAnchor(0)->m_pTarget, p);
    // The unknown here adds nothing, so d gets its default centre anchor.
    ASSERT_EQ(d->GetAnchorCount(), 1);
    EXPECT_EQ(d->GetAnchor(0)->m_eHere, k_EOverlayAnchorCenter);
    p->Render();
    OverlayRect_t rp = p->GetRect(false), rc = c->GetRect(false);
    EXPECT_EQ(rc.x, rp.x);
    EXPECT_EQ(rc.y + rc.h, rp.y + rp.h);
}

TEST_F(OverlayLayout, TemplatesDieWithTheLastElement)
{
    EXPECT_TRUE(Load("<layout><template id=\"wide\" width=\"90\"/><element id=\"a\"/></layout>"));
    EXPECT_EQ(GetOverlayTemplateCount(), 1);
    EXPECT_TRUE(Load("<layout><element id=\"b\" inherit=\"wide\"/></layout>"));
    EXPECT_EQ(Find("b")->GetWidth(), 120);
    delete m_vec[0];
    delete m_vec[1];
    m_vec.RemoveAll();
    EXPECT_EQ(GetOverlayTemplateCount(), 0);
    EXPECT_EQ(COverlayElementFactory::GetRegistrationCount(), 0);
    EXPECT_TRUE(Load("<layout><element id=\"c\" inherit=\"wide\"/></layout>"));
    EXPECT_EQ(Find("c")->GetWidth(), 0);
}

TEST_F(OverlayLayout, InheritanceCycleStopsAtSixteenLevelsAndLoadingGoesOn)
{
    COverlayLogCapture log;
    EXPECT_TRUE(Load("<layout><template id=\"a\" inherit=\"b\" width=\"30\"/><template id=\"b\" inherit=\"a\"/>"
                     "<element id=\"x\" inherit=\"a\"/><element id=\"y\" inherit=\"a\"/><element id=\"z\"/></layout>"));
    EXPECT_EQ(m_vec.Count(), 3);
    EXPECT_EQ(Find("x")->GetWidth(), 40);
    EXPECT_EQ(Find("x")->m_nInheritDepth, 0);
    EXPECT_EQ(log.Count("inherited more than 16 levels"), 1);
}

TEST_F(OverlayLayout, TemplateThatCreatesElementsInheritingItselfIsBounded)
{
    COverlayLogCapture log;
    EXPECT_TRUE(Load("<layout><template id=\"t\"><elements><element inherit=\"t\"/><element inherit=\"t\"/>"
                     "</elements></template><element id=\"root\" inherit=\"t\"/><element id=\"after\"/></layout>"));
    EXPECT_NE(Find("root"), nullptr);
    EXPECT_LE(COverlayElement::GetLiveElementCount(), k_nOverlayMaxElementsPerLayout);
    EXPECT_EQ(log.Count("inherited more than 16 levels"), 1);
}

TEST_F(OverlayLayout, TemplateReplacedWhileItIsBeingApplied)
{
    // The template's own children store a template under its id while it is being read.
    EXPECT_TRUE(Load("<layout><template id=\"t\" width=\"30\"><elements><template id=\"t\" width=\"60\"/>"
                     "<element id=\"kid\"/></elements></template><element id=\"a\" inherit=\"t\" height=\"3\"/>"
                     "<element id=\"b\" inherit=\"t\"/></layout>"));
    EXPECT_EQ(Find("a")->GetWidth(), 40);
    EXPECT_NE(Find("kid"), nullptr);
    EXPECT_EQ(Find("b")->GetWidth(), 80);
}

TEST_F(OverlayLayout, ChildrenLoadUnderTheirParentAndResolveLaterIds)
{
    EXPECT_TRUE(Load("<layout><vertical id=\"col\" spacing=\"6\"><elements>"
                     "<element id=\"one\" width=\"30\" height=\"15\"><anchor here=\"E\" target=\"two\" there=\"W\"/></element>"
                     "<element id=\"two\" width=\"30\" height=\"15\"/>"
                     "</elements></vertical></layout>"));
    COverlayElement *pCol = Find("col");
    ASSERT_EQ(pCol->GetChildCount(), 2);
    EXPECT_EQ(pCol->GetChild(0)->GetParent(), pCol);
    pCol->Render();
    EXPECT_EQ(pCol->GetChild(0)->GetAnchor(0)->m_pTarget, pCol->GetChild(1));
}
