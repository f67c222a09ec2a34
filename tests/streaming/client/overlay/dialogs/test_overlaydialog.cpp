// The dialog base: keyboard, pointer and controller slots, actions, focus and navigation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../overlaytestutil.h"
#include "dialogtesthost.h"
#include "streaming/client/overlay/dialogs/overlaydialog.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

// At 1280x720 on desktop one design unit is one pixel (4/3 x 0.75).
constexpr int k_nWidth = 1280, k_nHeight = 720;

// Four buttons in a row at y 100: b0 x 100, b1 x 200, b2 x 300, b3 x 400, each 60 x 30.
const char k_szRowLayout[] = R"(<layout>
  <element interactible="true" id="b0" width="60" height="30" action="first"><anchor here="NW" x="100" y="100"/></element>
  <element interactible="true" id="b1" width="60" height="30"><anchor here="NW" x="200" y="100"/></element>
  <element interactible="true" id="b2" width="60" height="30"><anchor here="NW" x="300" y="100"/></element>
  <element interactible="true" id="b3" width="60" height="30"><anchor here="NW" x="400" y="100"/></element>
</layout>)";

class CTestDialog : public COverlayDialog {
public:
    CTestDialog(CRecordingDialogHost *pHost, IOverlayRenderer *pRenderer, const char *pszLayout)
        : COverlayDialog(pHost, pRenderer), m_pHost(pHost)
    {
        LoadLayout(pszLayout, strlen(pszLayout));
        Render(); // lays the elements out
        SetFocus(FindElement("b0"));
    }
    const char *GetName() override { return "Test"; }
    bool OnAction(const char *pszAction) override
    {
        m_pHost->Add(std::string("action ") + pszAction);
        return COverlayDialog::OnAction(pszAction);
    }
    CRecordingDialogHost *m_pHost;
};

class OverlayDialog : public ::testing::Test {
protected:
    void SetUp() override { COverlayElementFactory::RegisterStandardElements(); }
    CTestDialog *Open(const char *pszLayout = k_szRowLayout)
    {
        auto *p = new CTestDialog(&m_host, &m_renderer, pszLayout);
        m_host.ShowDialog(p);
        m_host.m_vecCalls.clear();
        return p;
    }
    const char *FocusedID(COverlayDialog *p)
    {
        return p->GetFocusedElement() ? p->GetFocusedElement()->GetID() : "(none)";
    }

    CRecordingRenderer m_renderer{k_nWidth, k_nHeight};
    CRecordingDialogHost m_host;
};

TEST_F(OverlayDialog, LayoutPlacesTheRowWhereTheTestsExpectIt)
{
    CTestDialog *p = Open();
    OverlayRect_t rc = p->FindElement("b2")->GetRect(false);
    EXPECT_EQ(rc, (OverlayRect_t{300, 100, 60, 30}));
}

// Input sequences: K+/K- key down/up, C+/C- controller button down/up.
struct InputCase_t {
    const char *m_pszName;
    std::vector<std::string> m_vecEvents;
    const char *m_pszCalls;
    bool m_bOpenAfter;
};

TEST_F(OverlayDialog, KeyAndControllerSequences)
{
    const InputCase_t rgCases[] = {
        {"return up without its down", {"K-40"}, "", true},
        {"return down and up runs the action", {"K+40", "K-40"}, "click; action first", true},
        {"escape abandons a pending return", {"K+40", "K+41", "K-41", "K-40"}, "", true},
        {"escape up alone closes", {"K-41"}, "close Test", false},
        {"escape down alone does nothing", {"K+41"}, "", true},
        {"other keys are swallowed", {"K+4", "K-4"}, "", true},
        {"south released without its press", {"C-0"}, "", true},
        {"south pressed and released closes", {"C+0", "C-0"}, "close Test", false},
        {"east pressed and released closes", {"C+1", "C-1"}, "close Test", false},
        {"north pressed and released does nothing", {"C+3", "C-3"}, "", true},
        {"a button released twice acts once", {"C+2", "C-2", "C-2"}, "", true},
    };
    for (const InputCase_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        CTestDialog *p = Open();
        for (const std::string &e : c.m_vecEvents) {
            ASSERT_TRUE(m_host.BOpen(p)) << "event after the dialog closed";
            int n = std::stoi(e.substr(2));
            bool bConsumed = e[0] == 'K' ? (e[1] == '+' ? p->OnKeyDown(n) : p->OnKeyUp(n))
                                         : (e[1] == '+' ? p->OnControllerButtonDown(n) : p->OnControllerButtonUp(n));
            EXPECT_TRUE(bConsumed);
        }
        EXPECT_EQ(m_host.Calls(), c.m_pszCalls);
        EXPECT_EQ(m_host.BOpen(p), c.m_bOpenAfter);
        if (m_host.BOpen(p)) {
            EXPECT_FALSE(p->FindElement("b0")->BIsSelected()) << "the element was left pressed";
            m_host.CloseDialog(p);
        }
    }
}

TEST_F(OverlayDialog, ReturnDownPressesTheFocusedElementUntilItsRelease)
{
    CTestDialog *p = Open();
    p->OnKeyDown(k_nDialogScancodeReturn);
    EXPECT_TRUE(p->FindElement("b0")->BIsSelected());
    p->OnKeyUp(k_nDialogScancodeReturn);
    EXPECT_FALSE(p->FindElement("b0")->BIsSelected());

    // Nothing focused: nothing to activate on release.
    p->SetFocus(nullptr);
    m_host.m_vecCalls.clear();
    p->OnKeyDown(k_nDialogScancodeReturn);
    p->OnKeyUp(k_nDialogScancodeReturn);
    EXPECT_EQ(m_host.Calls(), "");
}

TEST_F(OverlayDialog, PointerReleasesActOnlyOverAnElementWithNoPressLeft)
{
    struct Case_t {
        const char *m_pszName;
        int m_nDownX, m_nSecondDownX, m_nUpX;
        bool m_bCancelled;
        const char *m_pszCalls;
    };
    const Case_t rgCases[] = {
        {"click on b1", 210, -1, 210, false, "click; action b1"},
        {"released over no element", 210, -1, 700, false, ""},
        {"cancelled touch", 210, -1, 210, true, ""},
        {"another button still down", 210, 215, 210, false, ""},
        {"a release whose press came before the dialog", -1, -1, 210, false, ""},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        CTestDialog *p = Open();
        if (c.m_nDownX >= 0) {
            p->OnMouseButtonDown(c.m_nDownX, 110);
            EXPECT_STREQ(FocusedID(p), "b1");
            EXPECT_TRUE(p->FindElement("b1")->BIsSelected());
        }
        if (c.m_nSecondDownX >= 0)
            p->OnMouseButtonDown(c.m_nSecondDownX, 110);
        p->OnMouseButtonUp(c.m_nUpX, 110, c.m_bCancelled);
        EXPECT_EQ(m_host.Calls(), c.m_pszCalls);
        m_host.CloseDialog(p);
    }
}

TEST_F(OverlayDialog, MovingOffEveryElementKeepsTheFocusButReleasesThePress)
{
    CTestDialog *p = Open();
    p->OnMouseButtonDown(310, 110);
    ASSERT_TRUE(p->FindElement("b2")->BIsSelected());
    p->OnMouseMotion(900, 600);
    EXPECT_STREQ(FocusedID(p), "b2");
    EXPECT_FALSE(p->FindElement("b2")->BIsSelected());
    // Touch converts fractions of the output to pixels.
    p->OnFingerMotion(410.0f / k_nWidth, 110.0f / k_nHeight);
    EXPECT_STREQ(FocusedID(p), "b3");
}

TEST_F(OverlayDialog, PickingSkipsHiddenSubtreesAndPrefersTheTopmost)
{
    CTestDialog *p = Open(R"(<layout>
      <element interactible="true" id="under" width="200" height="200"><anchor here="NW" x="0" y="0"/></element>
      <element interactible="true" id="box" width="100" height="100"><anchor here="NW" x="0" y="0"/>
        <elements><element interactible="true" id="child" width="50" height="50"><anchor here="NW" x="0" y="0"/></element></elements>
      </element>
      <element id="inert" width="300" height="300" interactible="false"><anchor here="NW" x="0" y="0"/></element>
    </layout>)");
    float fx = 10.0f / k_nWidth, fy = 10.0f / k_nHeight;
    EXPECT_STREQ(p->PickElement(fx, fy)->GetID(), "child");
    p->FindElement("box")->SetVisible(false);
    EXPECT_STREQ(p->PickElement(fx, fy)->GetID(), "under");
    EXPECT_EQ(p->PickElement(250.0f / k_nWidth, 250.0f / k_nHeight), nullptr);
}

TEST_F(OverlayDialog, ActionsOkayCancelAndQuitAndUnknownNames)
{
    CTestDialog *p = Open();
    EXPECT_FALSE(p->OnAction("nothing"));
    EXPECT_TRUE(p->OnAction("QUIT"));
    EXPECT_EQ(m_host.Calls(), "action nothing; action QUIT; stop streaming");
    EXPECT_TRUE(m_host.BOpen(p));
    EXPECT_TRUE(p->OnAction("Okay"));
    EXPECT_FALSE(m_host.BOpen(p));
    p = Open();
    EXPECT_TRUE(p->OnAction("cancel"));
    EXPECT_FALSE(m_host.BOpen(p));
}

TEST_F(OverlayDialog, HoldingRightMovesAtOnceThenAfterTheDelayThenAtTheRepeatRate)
{
    CStreamTestClock clock;
    CTestDialog *p = Open();
    p->OnKeyDown(k_nDialogScancodeRight);
    struct Step_t {
        uint64 m_ulUnits;
        const char *m_pszFocus;
    };
    const Step_t rgSteps[] = {
        {0, "b1"},                       // at once
        {0x4000 - 1, "b1"},              // not before the initial delay
        {0x4000, "b2"},                  // after 0.25 s
        {0x4000 + 0xccc - 1, "b2"},      // not before the repeat interval
        {0x4000 + 0xccc, "b3"},          // then every 0xccc
        {0x4000 + 2 * 0xccc, "b3"},      // the last one: nothing further, repeat stops
    };
    for (const Step_t &s : rgSteps) {
        clock.SetUnits(s.m_ulUnits);
        p->UpdateNavigation(0, 0);
        EXPECT_STREQ(FocusedID(p), s.m_pszFocus) << "at +" << s.m_ulUnits;
    }
    EXPECT_EQ(p->GetNextNavigateTime(), 0u);
    // Releasing the key cancels; holding left starts a new move at once.
    p->OnKeyUp(k_nDialogScancodeRight);
    p->UpdateNavigation(0, 0);
    p->OnKeyDown(k_nDialogScancodeLeft);
    p->UpdateNavigation(0, 0);
    EXPECT_STREQ(FocusedID(p), "b2");
}

TEST_F(OverlayDialog, RightAndDownTogetherNavigateRightOnly)
{
    CStreamTestClock clock;
    CTestDialog *p = Open(R"(<layout>
      <element interactible="true" id="b0" width="60" height="30"><anchor here="NW" x="100" y="100"/></element>
      <element interactible="true" id="right" width="60" height="30"><anchor here="NW" x="200" y="100"/></element>
      <element interactible="true" id="below" width="60" height="30"><anchor here="NW" x="100" y="200"/></element>
    </layout>)");
    p->OnKeyDown(k_nDialogScancodeRight);
    p->OnKeyDown(k_nDialogScancodeDown);
    p->UpdateNavigation(0, 0);
    EXPECT_STREQ(FocusedID(p), "right");
    EXPECT_EQ(p->GetNavigateX(), 1);
    EXPECT_EQ(p->GetNavigateY(), 0);
}

TEST_F(OverlayDialog, NeighborSearchSkipsWhatCannotBeReachedAndKeepsDocumentOrderOnTies)
{
    // From "from" at (400,400): candidates to the right at equal distance 100 (up-right and
    // down-right at 45 degrees do not overlap vertically, so only the straight ones count).
    CTestDialog *p = Open(R"(<layout>
      <element interactible="true" id="b0" width="40" height="40"><anchor here="NW" x="400" y="400"/></element>
      <element interactible="true" id="hidden" width="40" height="40" visible="false"><anchor here="NW" x="450" y="400"/></element>
      <element id="inert" width="40" height="40" interactible="false"><anchor here="NW" x="455" y="400"/></element>
      <element interactible="true" id="skip" width="40" height="40" navigable="false"><anchor here="NW" x="460" y="400"/></element>
      <element interactible="true" id="box" visible="false" width="40" height="40"><anchor here="NW" x="0" y="0"/>
        <elements><element interactible="true" id="inhidden" width="40" height="40"><anchor here="NW" x="470" y="400"/></element></elements>
      </element>
      <element interactible="true" id="first" width="40" height="40"><anchor here="NW" x="500" y="390"/></element>
      <element interactible="true" id="second" width="40" height="40"><anchor here="NW" x="500" y="410"/></element>
    </layout>)");
    COverlayElement *pFrom = p->FindElement("b0");
    COverlayElement *pRight = p->FindNeighbor(pFrom, COverlayDialog::k_ENavigateRight);
    ASSERT_NE(pRight, nullptr);
    EXPECT_STREQ(pRight->GetID(), "first");
    EXPECT_EQ(p->FindNeighbor(pFrom, COverlayDialog::k_ENavigateLeft), nullptr);
    EXPECT_EQ(p->FindNeighbor(nullptr, COverlayDialog::k_ENavigateLeft), nullptr);
}

TEST_F(OverlayDialog, UpLeftCandidateQualifiesInsideFortyFiveDegreesButNotExactlyOnThem)
{
    // Start centre (420,420). "steep": centre (360,320), 59 degrees above the horizontal, its
    // bottom (330) above the start's top (400), no horizontal overlap. "diagonal": centre
    // (340,340), exactly 45 degrees.
    CTestDialog *p = Open(R"(<layout>
      <element interactible="true" id="b0" width="40" height="40"><anchor here="NW" x="400" y="400"/></element>
      <element interactible="true" id="steep" width="20" height="20"><anchor here="NW" x="350" y="310"/></element>
      <element interactible="true" id="diagonal" width="20" height="20"><anchor here="NW" x="330" y="330"/></element>
    </layout>)");
    COverlayElement *pFrom = p->FindElement("b0");
    COverlayElement *pUp = p->FindNeighbor(pFrom, COverlayDialog::k_ENavigateUp);
    ASSERT_NE(pUp, nullptr);
    EXPECT_STREQ(pUp->GetID(), "steep");
    p->FindElement("steep")->SetVisible(false);
    EXPECT_EQ(p->FindNeighbor(pFrom, COverlayDialog::k_ENavigateUp), nullptr);
    // Nor does the diagonal one count for left (exactly 45 degrees, and no vertical overlap).
    EXPECT_EQ(p->FindNeighbor(pFrom, COverlayDialog::k_ENavigateLeft), nullptr);
}

TEST_F(OverlayDialog, UnparsableLayoutLeavesNoElementsAndInputIsStillConsumed)
{
    COverlayLogCapture log;
    CTestDialog *p = Open("not <xml");
    EXPECT_EQ(p->GetRootElements().Count(), 0);
    EXPECT_EQ(p->FindElement("b0"), nullptr);
    EXPECT_TRUE(p->OnMouseButtonDown(10, 10));
    EXPECT_TRUE(p->OnMouseButtonUp(10, 10, false));
    EXPECT_TRUE(p->OnKeyDown(k_nDialogScancodeReturn));
    EXPECT_TRUE(p->OnKeyUp(k_nDialogScancodeReturn));
    EXPECT_TRUE(p->OnMouseWheel(0, 1));
    EXPECT_TRUE(p->OnTextInput("a"));
    EXPECT_EQ(m_host.Calls(), "");
}

} // namespace

namespace {

TEST_F(OverlayDialog, ActionNamesAreTakenAsTextNotAsFormats)
{
    CTestDialog *p = Open(R"(<layout>
      <element interactible="true" id="b0" action="%s%s%n" width="60" height="30"><anchor here="NW" x="100" y="100"/></element>
    </layout>)");
    p->ActivateFocused();
    EXPECT_EQ(m_host.Calls(), "click; action %s%s%n");
}

} // namespace
