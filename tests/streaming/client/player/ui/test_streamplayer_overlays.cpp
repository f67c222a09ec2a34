// The player's overlays in its own window (SDL's dummy video driver and software renderer, pixels
// read back): the start-up screen with its tip, the keyboard hint drawn over the video, the hold
// toast on the test clock and the rasterised ring.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kbase/files.h"
#include "kbase/testclock.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"
#include "tstdlib/langs.h"
#include "tests/common/realwait.h"
#include "tests/common/removedatexit.h"

namespace
{

class COverlayTestPlayer : public CStreamPlayerHostInput, public CStreamPlayer
{
public:
    COverlayTestPlayer(CStreamClient *pClient, int nUniverse, int nRealm)
        : CStreamPlayerHostInput(pClient), CStreamPlayer(pClient, nUniverse, nRealm)
    {
        SetHostInput(this);
    }
    using CStreamPlayer::RenderFrame;

    void OpenMenubar() override { ++m_nMenubarOpened; }
    void SendKeyToHost(bool, uint32, int, uint16, int) override {}

    int m_nMenubarOpened = 0;
};

class PlayerOverlays : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_overlays_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                 std::to_string(getpid()));
        mkdir(m_sPrefs.c_str(), 0700);
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
        SetTime(1000ull * 65536ull);
    }
    void TearDown() override
    {
        delete m_pPlayer;
        m_pPlayer = nullptr;
        BSetLocale(GetCurrentLocale(), "en_US");
        ResetInternalFontCache();
        SetPrefPathOverrideForTesting(nullptr);
        KbaseClearTestClock();
    }
    void SetTime(uint64 unUnits)
    {
        m_unNow = unUnits;
        KbaseSetTestClockNanoseconds((unUnits * 1000000000ull + 65535) / 65536ull);
    }
    void Advance(uint64 unUnits) { SetTime(m_unNow + unUnits); }
    void Start()
    {
        m_pPlayer = new COverlayTestPlayer(&m_Client, 1, 0);
        ASSERT_TRUE(m_pPlayer->Init()) << SDL_GetError();
        ASSERT_NE(m_pPlayer->GetMainOverlayRenderer(), nullptr);
    }
    SDL_Event Key(bool bDown, SDL_Scancode eScancode)
    {
        SDL_Event event{};
        event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = eScancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(eScancode);
        return event;
    }
    // The drawn frame's pixels, ARGB8888, and its size.
    std::vector<uint32> ReadPixels(int *pnWidth, int *pnHeight)
    {
        SDL_Renderer *pRenderer = m_pPlayer->GetRenderer();
        SDL_GetRendererOutputSize(pRenderer, pnWidth, pnHeight);
        std::vector<uint32> vec((size_t)*pnWidth * (size_t)*pnHeight);
        SDL_RenderReadPixels(pRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, vec.data(), *pnWidth * 4);
        return vec;
    }
    // Pixels in the rectangle that are not black.
    static int Lit(const std::vector<uint32> &vec, int nWidth, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += (vec[(size_t)y * nWidth + x] & 0xFFFFFF) != 0;
        return n;
    }

    CStreamClient m_Client;
    COverlayTestPlayer *m_pPlayer = nullptr;
    std::string m_sPrefs;
    uint64 m_unNow = 0;
};

TEST_F(PlayerOverlays, StartupScreenShowsTheTipAlongTheBottomUntilItEnds)
{
    Start();
    EXPECT_TRUE(m_pPlayer->BStartupScreenActive());
    // Not from a link and no controller: tip 25, recorded.
    EXPECT_EQ(m_pPlayer->GetShownTip(), 25);
    ASSERT_NE(m_pPlayer->GetTipElement(), nullptr);
    EXPECT_EQ(ReadFile(m_sPrefs + "/recent_tips.txt"), "25\n");

    m_pPlayer->RenderStartupScreen();
    int w = 0, h = 0;
    std::vector<uint32> vec = ReadPixels(&w, &h);
    ASSERT_GT(w, 0);
    // The panel spans the bottom; above it the start-up screen is black but for the animation.
    const OverlayRect_t panel = m_pPlayer->GetTipElement()->GetRect(false);
    EXPECT_EQ(panel.x, 0);
    EXPECT_EQ(panel.w, w);
    EXPECT_EQ(panel.y + panel.h, h);
    ASSERT_GT(panel.h, 0);
    EXPECT_GT(Lit(vec, w, 0, panel.y + 2, w / 4, h - 2), (w / 4) * (panel.h - 4) / 2) << "no panel drawn";
    // Above it only the connecting animation, at the bottom right.
    EXPECT_EQ(Lit(vec, w, 0, 0, w * 3 / 4, panel.y - 2), 0);

    m_pPlayer->EndStartupScreen();
    EXPECT_FALSE(m_pPlayer->BStartupScreenActive());
    EXPECT_EQ(m_pPlayer->GetTipElement(), nullptr) << "the tip closes with the start-up screen";
}

TEST_F(PlayerOverlays, KeyboardHintSlidesInOverTheVideoAndHoldingOpensTheMenubar)
{
    Start();
    m_pPlayer->EndStartupScreen();
    int w = 0, h = 0;

    // No key yet: no hint.
    m_pPlayer->UpdateHintToasts();
    EXPECT_FALSE(m_pPlayer->BHasToast());
    SDL_Event tap = Key(true, SDL_SCANCODE_A), untap = Key(false, SDL_SCANCODE_A);
    m_pPlayer->HandleEvent(&tap);
    m_pPlayer->HandleEvent(&untap);
    m_pPlayer->UpdateHintToasts();
    ASSERT_EQ(m_pPlayer->GetToastType(), k_EStreamPlayerToastMenubarHint);

    // Fully in after the slide time: drawn in the overlay pass at the bottom left.
    m_pPlayer->DrawOverlays();
    Advance(k_unToastSlideTime);
    SDL_SetRenderDrawColor(m_pPlayer->GetRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(m_pPlayer->GetRenderer());
    m_pPlayer->DrawOverlays();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateHolding);
    std::vector<uint32> vec = ReadPixels(&w, &h);
    CStreamPlayerToast *pToast = m_pPlayer->GetToast();
    ASSERT_NE(pToast, nullptr);
    COverlayElement *pRoot = pToast->GetElement();
    ASSERT_NE(pRoot, nullptr);
    const OverlayRect_t rect = pRoot->GetRect(false);
    ASSERT_GT(rect.w, 0);
    ASSERT_GT(rect.h, 0);
    EXPECT_EQ(rect.x, 0) << "fully in at the left edge";
    // 170 layout units above the bottom at the UI scale of this output.
    const float s = GetOverlayUIScale(w, h) * GetOverlayDesignFactor();
    EXPECT_NEAR(rect.y + rect.h, h - 170.0f * s, 2.0f);
    EXPECT_GT(Lit(vec, w, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h), rect.w * rect.h / 2) << "toast not drawn";
    EXPECT_EQ(Lit(vec, w, rect.x + rect.w + 1, 0, w, h), 0) << "nothing right of the toast";
    EXPECT_EQ(Lit(vec, w, 0, rect.y + rect.h + 1, w, h), 0) << "nothing below the toast";
    // A second update does not queue it again.
    m_pPlayer->UpdateHintToasts();
    EXPECT_EQ(m_pPlayer->GetToastState(), k_EStreamPlayerToastStateHolding);

    // Holding the hotkey: nothing for a fifth of a second, then the hold toast with its ring.
    SDL_Event down = Key(true, SDL_SCANCODE_ESCAPE), up = Key(false, SDL_SCANCODE_ESCAPE);
    m_pPlayer->HandleEvent(&down);
    Advance(0x2000);
    m_pPlayer->UpdateMenubarHotkey();
    EXPECT_EQ(m_pPlayer->GetToastType(), k_EStreamPlayerToastMenubarHint);
    Advance(0xA000);
    m_pPlayer->UpdateMenubarHotkey();
    ASSERT_EQ(m_pPlayer->GetToastType(), k_EStreamPlayerToastMenubarHold);
    ASSERT_NE(m_pPlayer->GetToast(), nullptr) << "the hold toast is built at once";
    m_pPlayer->DrawOverlays();
    auto *pHold = dynamic_cast<CStreamPlayerOverlayToast *>(m_pPlayer->GetToast());
    ASSERT_NE(pHold, nullptr);
    EXPECT_NE(pHold->GetProgressRing().GetSVGText().find("a 0.5 0.5 0 1 1 -0.500000 0.500000"), std::string::npos)
        << pHold->GetProgressRing().GetSVGText();
    // The full second opens the menu bar, which hides the toast; the release is swallowed.
    Advance(0x4000);
    m_pPlayer->UpdateMenubarHotkey();
    EXPECT_EQ(m_pPlayer->m_nMenubarOpened, 1);
    m_pPlayer->DrawOverlays();
    EXPECT_FALSE(m_pPlayer->BHasToast());
    m_pPlayer->HandleEvent(&up);
    m_pPlayer->UpdateHintToasts();
    EXPECT_FALSE(m_pPlayer->BHasToast()) << "the hint does not come back once the menu bar was opened";
}

TEST_F(PlayerOverlays, RingDocumentRasterisesToAVisibleArc)
{
    Start();
    m_pPlayer->EndStartupScreen();
    // A quarter ring: from the top centre clockwise to the right middle.
    COverlayElement element(m_pPlayer->GetMainOverlayRenderer(), nullptr);
    CToastProgressRing ring;
    ring.SetElement(&element);
    ring.SetProgress(0.25f);
    const std::string sSVG = ring.GetSVGText();
    IOverlayRenderer *pRenderer = m_pPlayer->GetMainOverlayRenderer();
    IOverlayImage *pImage = pRenderer->LoadImage(sSVG.data(), sSVG.size(), 130, 130);
    ASSERT_NE(pImage, nullptr);
    SDL_SetRenderDrawColor(m_pPlayer->GetRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(m_pPlayer->GetRenderer());
    pRenderer->DrawImage(pImage, 0, 0, 130, 130, 1, 1, 1, 1);
    int w = 0, h = 0;
    std::vector<uint32> vec = ReadPixels(&w, &h);
    delete pImage;
    // Document units: 100 px per unit, origin at (15, 15). The circle has radius 50 about (65, 65).
    auto Bright = [&](int x, int y) { return (vec[(size_t)y * w + x] & 0xFF) > 200; };
    // Points on the circle 10, 45 and 80 degrees clockwise from the top.
    EXPECT_TRUE(Bright(74, 16)) << "just after the top centre";
    EXPECT_TRUE(Bright(100, 30)) << "on the arc, upper right";
    EXPECT_TRUE(Bright(114, 57)) << "just before the right middle";
    EXPECT_FALSE(Bright(15, 65)) << "left middle is past the arc";
    EXPECT_FALSE(Bright(65, 115)) << "bottom is past the arc";
    EXPECT_FALSE(Bright(65, 65)) << "the centre is empty";
}

} // namespace
