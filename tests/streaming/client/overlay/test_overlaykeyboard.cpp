// The on-screen keyboard: latching modifiers, Caps Lock, keymap labels, focus movement and the
// layout tag, with a listener that records the key events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlaytestutil.h"
#include "streaming/client/overlay/overlaykeyboard.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

struct KeyLog : IOverlayKeyboardListener {
    void SendKeyEvent(int nScancode, bool bDown) override
    {
        m_vec.push_back(std::to_string(nScancode) + (bDown ? "d" : "u"));
    }
    std::vector<std::string> m_vec;
};

constexpr int kShift = 225, kA = 4, kSpace = 44, kCaps = 57;

class OverlayKeyboard : public ::testing::Test {
public:
    void SetUp() override
    {
        const std::string strXML =
            "<layout><keyboard id=\"keyboard\" width=\"539.5\" height=\"125\""
            " key_image=\"zev_controlleroverlay_keyboardbutton_default\""
            " KEY_IMAGE_SELECTED=\"zev_controlleroverlay_keyboardbutton_focused\""
            " key_image_pressed=\"no_such_glyph\"/></layout>";
        ASSERT_TRUE(LoadOverlayLayout(&m_renderer, nullptr, strXML.data(), strXML.size(), &m_vec));
        ASSERT_EQ(m_vec.Count(), 1);
        ASSERT_TRUE(m_vec[0]->BIsA(COverlayKeyboard::Type()));
        m_pKeyboard = static_cast<COverlayKeyboard *>(m_vec[0]);
        m_pKeyboard->SetListener(&m_log);
        m_pKeyboard->Render(); // lays the keys out
    }
    void TearDown() override
    {
        for (int i = 0; i < m_vec.Count(); ++i)
            delete m_vec[i];
        EXPECT_EQ(COverlayElement::GetLiveElementCount(), 0);
    }
    // Moves the focus onto a key (by scancode) and presses or releases it on screen.
    void FocusOn(int nScancode)
    {
        for (int r = 0; r < m_pKeyboard->GetRowCount(); ++r)
            for (int c = 0; c < m_pKeyboard->GetRowKeyCount(r); ++c)
                if (m_pKeyboard->GetKey(c, r)->GetScancode() == nScancode) {
                    m_pKeyboard->SetFocus(c, r);
                    return;
                }
        FAIL() << "no key " << nScancode;
    }
    void Tap(int nScancode)
    {
        FocusOn(nScancode);
        m_pKeyboard->OnKeyEvent(m_pKeyboard->GetFocusedScancode(), true, false, false);
        m_pKeyboard->OnKeyEvent(m_pKeyboard->GetFocusedScancode(), false, false, false);
    }

    CRecordingRenderer m_renderer{1920, 1080};
    CUtlVector<COverlayElement *> m_vec;
    COverlayKeyboard *m_pKeyboard = nullptr;
    KeyLog m_log;
};

} // namespace

TEST_F(OverlayKeyboard, HasSeventyKeysInFiveRowsAndStartsOnQ)
{
    int nKeys = 0;
    for (int r = 0; r < m_pKeyboard->GetRowCount(); ++r)
        nKeys += m_pKeyboard->GetRowKeyCount(r);
    EXPECT_EQ(m_pKeyboard->GetRowCount(), 5);
    EXPECT_EQ(nKeys, 70);
    EXPECT_EQ(m_pKeyboard->GetFocusedScancode(), 20);
    EXPECT_TRUE(m_pKeyboard->GetFocusedKey()->BIsFocused());
    // Images from the layout attributes (names in any case); an unknown glyph clears its image.
    COverlayKeyButton *pQ = m_pKeyboard->FindKey(20);
    EXPECT_TRUE(pQ->BHasStateImage(3));
    EXPECT_TRUE(pQ->BHasStateImage(4));
    EXPECT_FALSE(pQ->BHasStateImage(5));
    // Every row spans the keyboard: the last key's right edge meets the keyboard's right edge.
    OverlayRect_t rcBoard = m_pKeyboard->GetRect(false);
    for (int r = 0; r < 5; ++r) {
        OverlayRect_t rcLast = m_pKeyboard->GetKey(m_pKeyboard->GetRowKeyCount(r) - 1, r)->GetRect(false);
        EXPECT_NEAR(rcLast.x + rcLast.w, rcBoard.x + rcBoard.w, 12) << "row " << r;
    }
}

TEST_F(OverlayKeyboard, ModifierLatchingSequences)
{
    struct Case_t {
        const char *m_pszName;
        void (*m_pfn)(OverlayKeyboard *);
        std::vector<std::string> m_vecExpected;
    };
    const Case_t rgCases[] = {
        {"shift then A", [](OverlayKeyboard *t) { t->Tap(kShift); t->Tap(kA); }, {"225d", "4d", "4u", "225u"}},
        {"shift twice", [](OverlayKeyboard *t) { t->Tap(kShift); t->Tap(kShift); }, {"225d", "225d", "225u"}},
        {"shift held while a direct space is typed",
         [](OverlayKeyboard *t) {
             t->FocusOn(kShift);
             t->m_pKeyboard->OnKeyEvent(kShift, true, false, false);
             t->m_pKeyboard->OnKeyEvent(kSpace, true, true, false);
             t->m_pKeyboard->OnKeyEvent(kSpace, false, true, false);
             t->m_pKeyboard->OnKeyEvent(kShift, false, false, false);
         },
         {"225d", "44d", "44u", "225u"}},
        {"direct shift",
         [](OverlayKeyboard *t) {
             t->m_pKeyboard->OnKeyEvent(kShift, true, true, false);
             t->m_pKeyboard->OnKeyEvent(kShift, false, true, false);
         },
         {"225d", "225u"}},
        {"focus moves off a pressed key",
         [](OverlayKeyboard *t) {
             t->FocusOn(kA);
             t->m_pKeyboard->OnKeyEvent(kA, true, false, false);
             t->m_pKeyboard->MoveFocusRight();
         },
         {"4d", "4u"}},
        {"a key held by a direct control stays held when the focus moves",
         [](OverlayKeyboard *t) {
             t->FocusOn(kA);
             t->m_pKeyboard->OnKeyEvent(kA, true, true, false);
             t->m_pKeyboard->MoveFocusRight();
         },
         {"4d"}},
        {"caps lock on screen", [](OverlayKeyboard *t) { t->Tap(kCaps); }, {"57d", "57u"}},
        {"unknown scancode", [](OverlayKeyboard *t) { t->m_pKeyboard->OnKeyEvent(999, true, false, false); }, {}},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        TearDown();
        m_vec.RemoveAll();
        m_log.m_vec.clear();
        SetUp();
        c.m_pfn(this);
        EXPECT_EQ(m_log.m_vec, c.m_vecExpected);
        // Nothing stays latched behind the host's back after these sequences.
        EXPECT_FALSE(m_pKeyboard->FindKey(kShift)->BLatched());
    }
}

TEST_F(OverlayKeyboard, LatchPendingModifierLatchesWhenFocusMovesOff)
{
    FocusOn(kShift);
    m_pKeyboard->OnKeyEvent(kShift, true, false, false);
    m_pKeyboard->MoveFocusRight();
    EXPECT_EQ(m_log.m_vec, std::vector<std::string>({"225d"}));
    EXPECT_TRUE(m_pKeyboard->FindKey(kShift)->BLatched());
    EXPECT_TRUE(m_pKeyboard->FindKey(kShift)->BIsSelected()); // looks pressed while latched
    EXPECT_EQ(m_pKeyboard->GetLabelState(), 1);
}

TEST_F(OverlayKeyboard, CapsLockSelectsItsLabelsAndHostStateSendsNothing)
{
    OverlayKeymapEntry_t entry;
    entry.m_nScancode = kA;
    const int32 rgCodes[8] = {'a', 'A', 'A', 'a', 0xE6, 0xC6, 0xC6, 0xE6};
    for (int i = 0; i < 8; ++i)
        entry.m_rgnCodePoints[i] = rgCodes[i];
    m_pKeyboard->SetKeymap(&entry, 1);
    Tap(kCaps);
    EXPECT_TRUE(m_pKeyboard->BCapsLock());
    EXPECT_TRUE(m_pKeyboard->FindKey(kCaps)->BIsSelected());
    EXPECT_EQ(m_pKeyboard->GetLabelState(), 2);

    m_renderer.m_vecCalls.clear();
    m_pKeyboard->Render();
    bool bSawUpperA = false;
    for (const OverlayCall_t &call : m_renderer.m_vecCalls)
        if (call.m_pImage && call.m_pImage->m_strWhat.rfind("text:A@", 0) == 0)
            bSawUpperA = true;
    EXPECT_TRUE(bSawUpperA) << "the Caps Lock label (slot 2) is drawn";

    m_log.m_vec.clear();
    m_pKeyboard->SetCapsLock(false);
    EXPECT_TRUE(m_log.m_vec.empty());
    EXPECT_FALSE(m_pKeyboard->BCapsLock());
    EXPECT_FALSE(m_pKeyboard->FindKey(kCaps)->BIsSelected());
    EXPECT_EQ(m_pKeyboard->GetLabelState(), 0);
}

TEST_F(OverlayKeyboard, WithoutKeymapEveryStateDrawsSlotZero)
{
    m_pKeyboard->OnKeyEvent(kShift, true, true, false);
    EXPECT_EQ(m_pKeyboard->GetLabelState(), 1);
    EXPECT_EQ(m_pKeyboard->FindKey(kA)->GetLabel(1), nullptr);
    m_renderer.m_vecCalls.clear();
    m_pKeyboard->Render();
    bool bSawA = false;
    for (const OverlayCall_t &call : m_renderer.m_vecCalls)
        bSawA = bSawA || (call.m_pImage && call.m_pImage->m_strWhat.rfind("text:A@", 0) == 0);
    EXPECT_TRUE(bSawA);
}

TEST_F(OverlayKeyboard, UpFromSpaceVisitsKeysUnderItsCentre)
{
    FocusOn(227); // Left GUI
    m_pKeyboard->MoveFocusRight();
    ASSERT_EQ(m_pKeyboard->GetFocusedScancode(), kSpace);
    std::vector<int> vecVisited;
    for (int i = 0; i < 3; ++i) {
        m_pKeyboard->MoveFocusUp();
        vecVisited.push_back(m_pKeyboard->GetFocusedScancode());
    }
    EXPECT_EQ(vecVisited, std::vector<int>({5, 10, 28})); // B, G, Y
}

TEST_F(OverlayKeyboard, FocusWrapsAroundRowsAndColumns)
{
    // Vertical moves keep the horizontal place of the last sideways move (Q's, at the start).
    m_pKeyboard->MoveFocusUp();
    EXPECT_EQ(m_pKeyboard->GetFocusedScancode(), 30); // 1, above Q
    m_pKeyboard->MoveFocusUp();
    int c, r;
    m_pKeyboard->GetFocus(&c, &r);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(m_pKeyboard->GetFocusedScancode(), 227); // Left GUI, under 1
    m_pKeyboard->SetFocus(m_pKeyboard->GetRowKeyCount(1) - 1, 1); // End
    m_pKeyboard->MoveFocusRight();
    EXPECT_EQ(m_pKeyboard->GetFocusedScancode(), 43); // Tab
    m_pKeyboard->MoveFocusLeft();
    EXPECT_EQ(m_pKeyboard->GetFocusedScancode(), 77);
    m_pKeyboard->MoveFocusDown(); // End -> Page Up
    EXPECT_EQ(m_pKeyboard->GetFocusedScancode(), 75);
}

TEST_F(OverlayKeyboard, KeymapCodePointsBecomeUTF8Labels)
{
    struct Case_t {
        int32 m_nCodePoint;
        const char *m_pszText;
    };
    const Case_t rgCases[] = {
        {0, ""}, {0x41, "A"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"}, {0xE9, "\xC3\xA9"},
    };
    for (const Case_t &c : rgCases) {
        OverlayKeymapEntry_t entry;
        entry.m_nScancode = 20;
        for (int32 &n : entry.m_rgnCodePoints)
            n = c.m_nCodePoint;
        m_pKeyboard->SetKeymap(&entry, 1);
        for (int nSlot = 0; nSlot < 8; ++nSlot)
            EXPECT_STREQ(m_pKeyboard->FindKey(20)->GetLabel(nSlot)->GetLabelText(0), c.m_pszText)
                << std::hex << c.m_nCodePoint;
    }
    // An icon on slot 0 stays; unknown scancodes are skipped.
    OverlayKeymapEntry_t rgEntries[2];
    rgEntries[0].m_nScancode = 40;
    rgEntries[0].m_rgnCodePoints[0] = 'x';
    rgEntries[1].m_nScancode = 999;
    m_pKeyboard->SetKeymap(rgEntries, 2);
    EXPECT_TRUE(m_pKeyboard->FindKey(40)->GetLabel(0)->BHasStateImage(3));
    EXPECT_STREQ(m_pKeyboard->FindKey(40)->GetLabel(0)->GetLabelText(0), "");
}

TEST(OverlayKeyboardRegressions, CodePointsThatAreNoCharactersGiveEmptyLabels)
{
    const int32 rgBad[] = {-1, -0x41, 0xD800, 0xDBFF, 0xDFFF, 0x110000, 0x7FFFFFFF};
    for (int32 n : rgBad) {
        char sz[8] = "junk";
        OverlayCodePointToUTF8(n, sz);
        EXPECT_STREQ(sz, "") << std::hex << n;
    }
    char sz[8];
    OverlayCodePointToUTF8(0x10FFFF, sz);
    EXPECT_STREQ(sz, "\xF4\x8F\xBF\xBF");
}
