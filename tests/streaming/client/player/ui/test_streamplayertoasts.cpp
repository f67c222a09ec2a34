// The player's toast slot on the test clock, the toast texts and icons, and the progress ring.
#include <gtest/gtest.h>

#include <string>

#include "../../overlay/overlaytestutil.h"
#include "kbase/dbg.h"
#include "kbase/devicetype.h"
#include "kbase/testclock.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"

namespace
{
class ToastSlot : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        SetTime(1000ull * 65536ull);
        m_pPlayer = new CStreamPlayer(&m_Client, 1, 0);
        m_pPlayer->SetOverlayRendererTarget(&m_Renderer);
    }
    void TearDown() override
    {
        delete m_pPlayer;
        SetGamingDeviceTypeOverrideForTesting(0);
        KbaseClearTestClock();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Sets the stream time to exactly unUnits (16.16), rounding the nanoseconds up.
    void SetTime(uint64 unUnits)
    {
        m_unNow = unUnits;
        uint64 ns = (unUnits * 1000000000ull + 65535) / 65536ull;
        KbaseSetTestClockNanoseconds(ns);
    }
    void Advance(uint64 unUnits) { SetTime(m_unNow + unUnits); }
    std::string ToastText()
    {
        CStreamPlayerToast *pToast = m_pPlayer->GetToast();
        if (!pToast || !pToast->GetElement())
            return "";
        COverlayElement *pText = pToast->GetElement()->FindElementByID("text");
        return pText && pText->GetLabelText(0) ? pText->GetLabelText(0) : "";
    }

    CStreamClient m_Client;
    CRecordingRenderer m_Renderer;
    CStreamPlayer *m_pPlayer = nullptr;
    uint64 m_unNow = 0;
};

TEST_F(ToastSlot, AHintSlidesInHoldsSixSecondsAndSlidesOut)
{
    ASSERT_EQ(GetStreamTimestamp(), (uint32)m_unNow);
    m_pPlayer->QueueToast(k_EStreamPlayerToastMenubarHint);
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateQueued);
    EXPECT_EQ(m_pPlayer->GetToast(), nullptr);
    m_pPlayer->RunToasts();
    ASSERT_NE(m_pPlayer->GetToast(), nullptr);
    EXPECT_TRUE(m_pPlayer->BIsOverlayActive());
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateSlidingIn);
    EXPECT_FLOAT_EQ(m_pPlayer->GetToast()->GetSlideFraction(), 0.0f);

    // Half way in: a 300-unit toast sits 150 left of the display edge.
    Advance(0x4000);
    m_pPlayer->RunToasts();
    CStreamPlayerToast *pToast = m_pPlayer->GetToast();
    EXPECT_FLOAT_EQ(pToast->GetSlideFraction(), 0.5f);
    ASSERT_NE(pToast->GetElement(), nullptr);
    pToast->GetElement()->SetSize(300, 75);
    pToast->UpdatePosition();
    const COverlayElement *pRoot = pToast->GetElement();
    const OverlayAnchor_t *pW = nullptr;
    for (int i = 0; i < pRoot->GetAnchorCount(); ++i)
        if (pRoot->GetAnchor(i)->m_eHere == k_EOverlayAnchorW)
            pW = pRoot->GetAnchor(i);
    ASSERT_NE(pW, nullptr);
    EXPECT_EQ(pW->m_nX, -150);
    EXPECT_TRUE(pW->m_bAnchorX);
    EXPECT_FALSE(pW->m_bAnchorY);

    // In after 0x8000; showing lasts the call that reaches it, then the hold begins.
    Advance(0x4000);
    m_pPlayer->RunToasts();
    EXPECT_FLOAT_EQ(pToast->GetSlideFraction(), 1.0f);
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateHolding);
    Advance(0x60000 - 1);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateHolding);
    Advance(1);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateSlidingOut);
    Advance(0x4000);
    m_pPlayer->RunToasts();
    EXPECT_FLOAT_EQ(m_pPlayer->GetToast()->GetSlideFraction(), 0.5f);
    Advance(0x4000);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateNone);
    EXPECT_EQ(m_pPlayer->GetToastType(), k_EStreamPlayerToastNone);
    EXPECT_EQ(m_pPlayer->GetToast(), nullptr);
    EXPECT_FALSE(m_pPlayer->BIsOverlayActive());
}

TEST_F(ToastSlot, AHoldToastEntersAndLeavesAtOnceAndStaysUntilHidden)
{
    m_pPlayer->QueueToast(k_EStreamPlayerToastMenubarHold);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateShowing);
    EXPECT_FLOAT_EQ(m_pPlayer->GetToast()->GetSlideFraction(), 1.0f);
    Advance(0x60000 * 3);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateShowing);
    m_pPlayer->HideToast();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateSlidingOut);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateNone);
    EXPECT_EQ(m_pPlayer->GetToast(), nullptr);
}

TEST_F(ToastSlot, QueueingReplacesAtOnceAndHidingOtherKindsChangesNothing)
{
    m_pPlayer->QueueToast(k_EStreamPlayerToastMenubarHint);
    m_pPlayer->RunToasts();
    ASSERT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateSlidingIn);
    const int nLiveBefore = COverlayElement::GetLiveElementCount();
    m_pPlayer->SetControllerOverlayButton(4);
    m_pPlayer->QueueToast(k_EStreamPlayerToastControllerHint);
    // The menu-bar toast is gone at once, with no slide-out.
    EXPECT_EQ(m_pPlayer->GetToast(), nullptr);
    EXPECT_LT(COverlayElement::GetLiveElementCount(), nLiveBefore);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastType(), k_EStreamPlayerToastControllerHint);
    EXPECT_EQ(ToastText(), "Hold BACK to control remote session");
    Advance(0x8000);
    m_pPlayer->RunToasts();
    ASSERT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateHolding);
    m_pPlayer->HideToastOfType(k_EStreamPlayerToastControllerHold);
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateHolding);

    // Hidden while queued: never built.
    m_pPlayer->QueueToast(k_EStreamPlayerToastAutoMute);
    m_pPlayer->HideToast();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateNone);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToast(), nullptr);
}

bool g_bUnknownToastAsserted = false;
bool RecordAssert(const char *pszMessage, const char *, int)
{
    if (strstr(pszMessage, "Unknown toast type"))
        g_bUnknownToastAsserted = true;
    return true;
}

TEST_F(ToastSlot, UnknownKindsAndButtonsBuildNothing)
{
    SetAssertHookForTesting(RecordAssert);
    m_pPlayer->QueueToast(9);
    m_pPlayer->RunToasts();
    SetAssertHookForTesting(nullptr);
    EXPECT_TRUE(g_bUnknownToastAsserted);
    EXPECT_EQ(m_pPlayer->GetToast(), nullptr);
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateNone);

    for (int nButton : {-1, 0, 2, 7, 20}) {
        m_pPlayer->SetControllerOverlayButton(nButton);
        m_pPlayer->QueueToast(k_EStreamPlayerToastControllerHold);
        m_pPlayer->RunToasts();
        EXPECT_EQ(m_pPlayer->GetToast(), nullptr) << nButton;
        EXPECT_FALSE(m_pPlayer->BHasToast());
        m_pPlayer->RunToasts();
    }
}

TEST_F(ToastSlot, StatesRunAcrossTheWrapOfStreamTime)
{
    SetTime(0x100000000ull - 0x4000);
    ASSERT_EQ(GetStreamTimestamp(), 0xFFFFC000u);
    m_pPlayer->QueueToast(k_EStreamPlayerToastMenubarHint);
    m_pPlayer->RunToasts();
    Advance(0x6000); // past 2^32
    ASSERT_LT(GetStreamTimestamp(), 0x4000u);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateSlidingIn);
    EXPECT_FLOAT_EQ(m_pPlayer->GetToast()->GetSlideFraction(), 0.75f);
    Advance(0x2000);
    m_pPlayer->RunToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateHolding);
}

TEST_F(ToastSlot, TextsFollowTheOverlayButtonAndTheDevice)
{
    struct Row {
        int nButton;
        bool bHandheld;
        const char *pszText;
    } rows[] = {
        {3, false, "Hold Y to control remote session"},     {3, true, "Hold Y to control remote session"},
        {4, false, "Hold BACK to control remote session"},  {4, true, "Hold VIEW to control remote session"},
        {5, false, "Hold GUIDE to control remote session"}, {5, true, "Hold KELVO to control remote session"},
        {6, false, "Hold START to control remote session"}, {6, true, "Hold MENU to control remote session"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszText);
        SetGamingDeviceTypeOverrideForTesting(row.bHandheld ? 544 : 1);
        m_pPlayer->SetControllerOverlayButton(row.nButton);
        m_pPlayer->QueueToast(k_EStreamPlayerToastControllerHint);
        m_pPlayer->RunToasts();
        EXPECT_EQ(ToastText(), row.pszText);
        // Every icon is one of ours and is given to the icon element.
        const char *pszMessage = nullptr, *pszIcon = nullptr;
        ASSERT_TRUE(GetControllerToastText(row.nButton, row.bHandheld, &pszMessage, &pszIcon));
        const void *pData = nullptr;
        uint64 cubData = 0;
        EXPECT_TRUE(FindPlayerUIAsset(pszIcon, &pData, &cubData));
        EXPECT_GT(cubData, 100u);
        COverlayElement *pIcon = m_pPlayer->GetToast()->GetElement()->FindElementByID("icon");
        ASSERT_NE(pIcon, nullptr);
        EXPECT_TRUE(pIcon->BIsVisible());
        EXPECT_TRUE(pIcon->BHasStateImage(3));
    }
    m_pPlayer->QueueToast(k_EStreamPlayerToastAutoMute);
    m_pPlayer->RunToasts();
    EXPECT_EQ(ToastText(), "Auto-muting audio from Kelvo Osprey");
    m_pPlayer->QueueToast(k_EStreamPlayerToastMenubarHint);
    m_pPlayer->RunToasts();
    EXPECT_EQ(ToastText(), "Hold Escape key to control remote session");
    // The hold form shows the ring instead of the icon, never "try it now".
    m_pPlayer->QueueToast(k_EStreamPlayerToastMenubarHold);
    m_pPlayer->RunToasts();
    COverlayElement *pRoot = m_pPlayer->GetToast()->GetElement();
    EXPECT_FALSE(pRoot->FindElementByID("icon")->BIsVisible());
    EXPECT_TRUE(pRoot->FindElementByID("progress")->BIsVisible());
    EXPECT_FALSE(pRoot->FindElementByID("tryit")->BIsVisible());
}

TEST_F(ToastSlot, TheRingIsAnArcFromTheTopCentre)
{
    m_pPlayer->QueueToast(k_EStreamPlayerToastMenubarHold);
    m_pPlayer->RunToasts();
    auto *pToast = static_cast<CStreamPlayerOverlayToast *>(m_pPlayer->GetToast());
    ASSERT_NE(pToast, nullptr);
    pToast->SetProgress(0.25f);
    pToast->Render();
    std::string sQuarter = pToast->GetProgressRing().GetSVGText();
    EXPECT_NE(sQuarter.find("a 0.5 0.5 0 0 1 0.500000 0.500000"), std::string::npos) << sQuarter;
    EXPECT_NE(sQuarter.find("viewBox=\"-0.15 -0.15 1.30 1.30\""), std::string::npos);
    EXPECT_TRUE(pToast->GetElement()->FindElementByID("progress")->BHasStateImage(3));
    pToast->SetProgress(0.75f);
    pToast->Render();
    const std::string sThreeQuarters = pToast->GetProgressRing().GetSVGText();
    EXPECT_NE(sThreeQuarters.find("a 0.5 0.5 0 1 1 -0.500000 0.500000"), std::string::npos) << sThreeQuarters;
    for (float fl : {0.0f, 1.0f, -0.5f, 1.5f}) {
        pToast->SetProgress(fl);
        pToast->Render();
        EXPECT_EQ(pToast->GetProgressRing().GetSVGText(), sThreeQuarters) << fl;
    }
}
} // namespace
