// The controller tray: its elements and navigation, volume steps, mouse speed, secure-desktop
// buttons, guests, commands, and pictures of the tray drawn by the software renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayglyphs.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "traytestfixture.h"
#include "tstdlib/langs.h"

namespace {

class ControllerOverlayTray : public ControllerOverlayFixture {
protected:
    bool ImageIs(int eElement, int nState, const char *pszGlyph)
    {
        const OverlayImageSource_t *p = FindOverlayGlyph(pszGlyph);
        COverlayElement *pElement = m_pTray->GetTrayElement(eElement);
        return p && pElement && pElement->m_rgStateImages[nState].m_Source.m_pData == p->m_pData;
    }
    float SliderValue(int eElement)
    {
        return static_cast<COverlaySliderElement *>(m_pTray->GetTrayElement(eElement))->GetValue();
    }
};

} // namespace

TEST_F(ControllerOverlayTray, EveryElementOfTheLayoutIsFound)
{
    for (int i = 0; i < k_ETrayElementCount; ++i)
        EXPECT_NE(m_pTray->GetTrayElement(i), nullptr) << i;
    EXPECT_NE(m_pTray->GetKeyboard(), nullptr);
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementPowerButton);
    m_pTray->RunFrame();
    EXPECT_FALSE(m_pTray->GetTrayElement(k_ETrayElementBackground)->BIsVisible()) << "closed: nothing drawn";
}

TEST_F(ControllerOverlayTray, RightFromPowerButtonSkipsHiddenButtons)
{
    struct Case_t {
        bool m_bSecureDesktop;
        bool m_bClipboard;
        int m_eExpected;
    };
    const Case_t rgCases[] = {
        {false, false, k_ETrayElementPerformanceOverlayButton}, // paste, record and play hidden
        {true, false, k_ETrayElementRecordButton},              // the table skips paste
        {true, true, k_ETrayElementRecordButton},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_bSecureDesktop * 2 + c.m_bClipboard);
        m_host.m_bClipboard = c.m_bClipboard;
        m_pTray->SetSecureDesktopMode(c.m_bSecureDesktop);
        OpenTray();
        m_pTray->RunFrame();
        m_pTray->SetFocusIndexForTesting(k_ETrayElementPowerButton);
        m_pTray->NavigateForTesting(COverlayDialog::k_ENavigateRight);
        EXPECT_EQ(m_pTray->GetFocusIndex(), c.m_eExpected);
        Hold(Bit(kGuide), 16);
        Hold(0, 16);
    }
    // From microphone_button right leads nowhere.
    m_pTray->SetFocusIndexForTesting(k_ETrayElementMicrophoneButton);
    m_pTray->NavigateForTesting(COverlayDialog::k_ENavigateRight);
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementMicrophoneButton);
}

TEST_F(ControllerOverlayTray, UpAndDownOnVolumeButtonStepTheSliderAndClickWhenRun)
{
    OpenTray();
    m_pTray->SetFocusIndexForTesting(k_ETrayElementAudioVolumeButton);
    m_pTray->RunFrame();
    EXPECT_NEAR(SliderValue(k_ETrayElementAudioVolumeSlider), 1.0f / 1.5f, 1e-5);
    m_host.TakeCalls();
    m_pTray->NavigateForTesting(COverlayDialog::k_ENavigateUp);
    EXPECT_NEAR(SliderValue(k_ETrayElementAudioVolumeSlider), 1.1f / 1.5f, 1e-5);
    EXPECT_EQ(m_host.TakeCalls(), std::vector<std::string>()) << "nothing plays on the input thread";
    m_pTray->RunFrame();
    EXPECT_EQ(m_host.TakeCalls(), std::vector<std::string>({"click", "volume 1.100"}));
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementAudioVolumeButton) << "the focus stays";
    m_pTray->NavigateForTesting(COverlayDialog::k_ENavigateDown);
    m_pTray->NavigateForTesting(COverlayDialog::k_ENavigateDown);
    m_pTray->RunFrame();
    EXPECT_NEAR(m_host.m_rgflVolume[0], 0.9f, 1e-5);
    // A muted volume does not move.
    m_host.m_rgbMuted[0] = true;
    m_pTray->RunFrame();
    m_host.TakeCalls();
    m_pTray->NavigateForTesting(COverlayDialog::k_ENavigateUp);
    m_pTray->RunFrame();
    EXPECT_EQ(m_host.TakeCalls(), std::vector<std::string>());
}

TEST_F(ControllerOverlayTray, MouseSpeedCyclesWithItsIcons)
{
    OpenTray();
    m_pTray->RunFrame();
    EXPECT_TRUE(ImageIs(k_ETrayElementMouseSpeedButton, 3, "zev_controlleroverlay_iconmousespeed2_default"));
    const struct {
        float m_flSpeed;
        const char *m_pszIcon;
    } rgSteps[] = {
        {2.0f, "zev_controlleroverlay_iconmousespeed3_default"},
        {0.5f, "zev_controlleroverlay_iconmousespeed1_default"},
        {1.0f, "zev_controlleroverlay_iconmousespeed2_default"},
    };
    for (const auto &step : rgSteps) {
        Activate(k_ETrayElementMouseSpeedButton);
        EXPECT_EQ(m_pTray->GetMouseSpeed(kPad), step.m_flSpeed);
        EXPECT_TRUE(ImageIs(k_ETrayElementMouseSpeedButton, 3, step.m_pszIcon)) << step.m_pszIcon;
    }
    // Mouse mode switches its icon too.
    Activate(k_ETrayElementMouseModeButton);
    EXPECT_TRUE(m_pTray->BMouseMode(kPad));
    EXPECT_TRUE(ImageIs(k_ETrayElementMouseModeButton, 3, "zev_controlleroverlay_iconmousecontroller_default"));
}

TEST_F(ControllerOverlayTray, SecureDesktopFocusesPlayAndOpensTheTray)
{
    m_host.m_bRecorded = true;
    m_pTray->SetSecureDesktopMode(true);
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementPlayButton);
    Hold(0, 16);
    EXPECT_TRUE(m_pTray->BTrayOpen()) << "the next controller state opens the tray";
    m_pTray->RunFrame();
    EXPECT_TRUE(m_pTray->GetTrayElement(k_ETrayElementPlayButton)->BIsVisible());
    EXPECT_FALSE(m_pTray->GetTrayElement(k_ETrayElementPasteButton)->BIsVisible());
    // Text on the clipboard shows paste and takes the focus.
    m_host.m_bClipboard = true;
    m_pTray->RunFrame();
    EXPECT_TRUE(m_pTray->GetTrayElement(k_ETrayElementPasteButton)->BIsVisible());
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementPasteButton);
    // Play starts the recorded input; its icon blinks every 0.25 s.
    Activate(k_ETrayElementPlayButton);
    EXPECT_TRUE(m_host.m_bPlaying);
    EXPECT_FALSE(m_pTray->GetTrayElement(k_ETrayElementPlayButton)->BHasStateImage(3));
    KbaseAdvanceTestClockNanoseconds(260ull * 1000 * 1000);
    m_pTray->RunFrame();
    EXPECT_TRUE(m_pTray->GetTrayElement(k_ETrayElementPlayButton)->BHasStateImage(3));
    // The end of the secure desktop closes the tray.
    m_pTray->SetSecureDesktopMode(false);
    Hold(0, 16);
    EXPECT_FALSE(m_pTray->BTrayOpen());
}

TEST_F(ControllerOverlayTray, GuestSeesOnlyWhatTheHostAllows)
{
    struct Case_t {
        int m_nPlayerIndex;
        bool m_bMouse, m_bKeyboard;
    };
    const Case_t rgCases[] = {
        {1, false, true},
        {5, false, false},  // outside the players list: nothing is read
        {-1, false, false},
    };
    m_host.m_bGuest = true;
    m_host.m_bHaveGroup = true;
    for (int i = 0; i < 2; ++i) {
        auto *p = m_host.m_Group.add_players();
        p->set_mouse_enabled(i == 0);
        p->set_keyboard_enabled(true);
    }
    OpenTray();
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_nPlayerIndex);
        m_host.m_Group.set_player_index(c.m_nPlayerIndex);
        m_pTray->RunFrame();
        EXPECT_EQ(m_pTray->GetTrayElement(k_ETrayElementMouseModeButton)->BIsVisible(), c.m_bMouse);
        EXPECT_EQ(m_pTray->GetTrayElement(k_ETrayElementMouseSpeedButton)->BIsVisible(), c.m_bMouse);
        EXPECT_EQ(m_pTray->GetTrayElement(k_ETrayElementMoveMouseButton)->BIsVisible(), c.m_bMouse);
        EXPECT_EQ(m_pTray->GetTrayElement(k_ETrayElementKeyboardButton)->BIsVisible(), c.m_bKeyboard);
        EXPECT_FALSE(m_pTray->GetTrayElement(k_ETrayElementStopGame)->BIsVisible());
    }
    // The power menu of a guest goes from stop streaming straight to cancel.
    m_host.m_Group.set_player_index(1);
    Activate(k_ETrayElementPowerButton);
    m_pTray->NavigateForTesting(COverlayDialog::k_ENavigateDown);
    EXPECT_EQ(m_pTray->GetFocusIndex(), k_ETrayElementMenuCancel);
}

TEST_F(ControllerOverlayTray, StopGameClosesTheTrayOnceTheGameEnds)
{
    m_pTray->SetActivity(2);
    OpenTray();
    Activate(k_ETrayElementPowerButton);
    m_pTray->SetFocusIndexForTesting(k_ETrayElementStopGame);
    Hold(Bit(kSouth), 16);
    Hold(0, 16);
    m_pTray->RunFrame();
    EXPECT_EQ(m_host.Count("stop game"), 1);
    EXPECT_TRUE(m_pTray->BTrayOpen());
    m_pTray->SetActivity(1);
    Hold(0, 16);
    EXPECT_FALSE(m_pTray->BTrayOpen());
}

// Pictures of the tray for a person to look at: the button bar and the keyboard panel at
// 1920x1080 through the software renderer; the bar covers the bottom 170 design units.
TEST_F(ControllerOverlayTray, DrawsTheBarAlongTheBottom)
{
    BSetLocale(GetCurrentLocale(), "en_US");
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *pSDL = SDL_CreateSoftwareRenderer(pSurface);
    ASSERT_TRUE(pSDL);
    std::string strDir = std::string(KL_BINARY_DIR) + "/overlay_screens";
    std::filesystem::create_directories(strDir);
    {
        COverlayRenderer renderer;
        renderer.SetRenderer(pSDL);
        CControllerOverlay tray(&m_host, &renderer);
        HIDDeviceInfo_t info;
        info.caps_bits = 0;
        tray.AddController(kPad, info, kGuide);
        m_drv.Hold(&tray, kPad, CTrayDriver::State(Bit(kGuide)), 1100);
        m_drv.Hold(&tray, kPad, CTrayDriver::State(0), 40);
        ASSERT_TRUE(tray.BTrayOpen());
        for (int nShot = 0; nShot < 2; ++nShot) {
            tray.RunFrame();
            renderer.Clear(0.25f, 0.35f, 0.45f, 1);
            tray.Render();
            SDL_RenderPresent(pSDL);
            const char *pszName = nShot == 0 ? "/controller_tray.png" : "/controller_tray_keyboard.png";
            EXPECT_EQ(IMG_SavePNG(pSurface, (strDir + pszName).c_str()), 0) << SDL_GetError();
            // Above the bar the picture is untouched; the bar itself is drawn.
            const uint32 *pPixels = (const uint32 *)pSurface->pixels;
            const int nPitch = pSurface->pitch / 4;
            EXPECT_EQ(pPixels[200 * nPitch + 960], pPixels[10 * nPitch + 10]);
            int nChanged = 0;
            for (int x = 0; x < 1920; x += 8)
                nChanged += pPixels[1050 * nPitch + x] != pPixels[10 * nPitch + 10];
            EXPECT_GT(nChanged, 200) << "the bar spans the bottom";
            OverlayRect_t rc = tray.GetTrayElement(k_ETrayElementBackground)->GetRect(false);
            EXPECT_EQ(rc.y + rc.h, 1080);
            EXPECT_EQ(rc.w, 1920);
            // Then the keyboard panel.
            tray.SetFocusIndexForTesting(k_ETrayElementKeyboardButton);
            m_drv.Hold(&tray, kPad, CTrayDriver::State(Bit(kSouth)), 16);
            m_drv.Hold(&tray, kPad, CTrayDriver::State(0), 16);
        }
    }
    SDL_DestroyRenderer(pSDL);
    SDL_FreeSurface(pSurface);
}

// A window made narrower after the tray was laid out (1280x720 to 960x720, as when the picture's
// aspect arrives): after OnRendererResized every button of the open bar lies inside the new width
// and the bar spans it.
TEST_F(ControllerOverlayTray, ResizedOutputLaysTheOpenBarOutAgain)
{
    CRecordingRenderer renderer(1280, 720);
    CControllerOverlay tray(&m_host, &renderer);
    HIDDeviceInfo_t info;
    info.caps_bits = 0;
    tray.AddController(kPad, info, kGuide);
    m_drv.Hold(&tray, kPad, CTrayDriver::State(Bit(kGuide)), 1100);
    m_drv.Hold(&tray, kPad, CTrayDriver::State(0), 40);
    ASSERT_TRUE(tray.BTrayOpen());
    tray.RunFrame();
    tray.Render();
    static const int s_rgButtons[] = {k_ETrayElementPowerButton,        k_ETrayElementPerformanceOverlayButton,
                                      k_ETrayElementControllerButton,   k_ETrayElementMouseModeButton,
                                      k_ETrayElementMouseSpeedButton,   k_ETrayElementKeyboardButton,
                                      k_ETrayElementMoveMouseButton,    k_ETrayElementAudioVolumeButton,
                                      k_ETrayElementMicrophoneButton};
    const struct {
        int m_nWidth, m_nHeight;
    } rgSizes[] = {{960, 720}, {1920, 1080}, {1280, 720}};
    for (const auto &size : rgSizes) {
      for (int nClosed = 0; nClosed < 2; ++nClosed) {
        SCOPED_TRACE(nClosed ? "resized while closed" : "resized while open");
        if (nClosed) {
            m_drv.Hold(&tray, kPad, CTrayDriver::State(Bit(kGuide)), 40);
            m_drv.Hold(&tray, kPad, CTrayDriver::State(0), 40);
            tray.RunFrame();
            tray.Render();
            ASSERT_FALSE(tray.BTrayOpen());
        }
        renderer.m_nWidth = size.m_nWidth;
        renderer.m_nHeight = size.m_nHeight;
        tray.OnRendererResized();
        if (nClosed) {
            m_drv.Hold(&tray, kPad, CTrayDriver::State(Bit(kGuide)), 1100);
            m_drv.Hold(&tray, kPad, CTrayDriver::State(0), 40);
            ASSERT_TRUE(tray.BTrayOpen());
        }
        for (int nFrame = 0; nFrame < 2; ++nFrame) {
            tray.RunFrame();
            tray.Render();
        }
        OverlayRect_t rcBar = tray.GetTrayElement(k_ETrayElementBackground)->GetRect(false);
        EXPECT_EQ(rcBar.x, 0) << size.m_nWidth;
        EXPECT_EQ(rcBar.w, size.m_nWidth);
        EXPECT_EQ(rcBar.y + rcBar.h, size.m_nHeight);
        for (int eButton : s_rgButtons) {
            OverlayRect_t rc = tray.GetTrayElement(eButton)->GetRect(false);
            EXPECT_GE(rc.x, 0) << "button " << eButton << " at " << size.m_nWidth << "x" << size.m_nHeight;
            EXPECT_LE(rc.x + rc.w, size.m_nWidth) << "button " << eButton << " at " << size.m_nWidth << "x"
                                                  << size.m_nHeight;
            EXPECT_GE(rc.y, rcBar.y) << "button " << eButton;
            EXPECT_LE(rc.y + rc.h, size.m_nHeight) << "button " << eButton;
        }
      }
    }
}
