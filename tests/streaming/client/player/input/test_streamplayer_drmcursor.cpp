// The host's cursor on the DRM cursor plane (no window system, the scripted libdrm stand-in):
// images become plane buffers instead of SDL cursors, the plane follows the local pointer, and
// hiding or deleting the cursor in use switches the plane off.
#include <algorithm>
#include <cstring>

#include "../../decode/drm/fakedrmfixture.h"
#include "tests/streaming/client/player/input/inputplayer.h"
#include "tests/common/removedatexit.h"

namespace
{
class CDRMCursorPlayer : public CInputPlayer
{
public:
    using CInputPlayer::CInputPlayer;
    using CStreamPlayer::DrawCursor;
    SDL_Window *Window() const { return GetWindow(); }
};

class PlayerDRMCursor : public DRMDisplayTest
{
protected:
    void SetUp() override
    {
        DRMDisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_drmcursor_" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", m_sPrefs.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        KbaseSetTestClockNanoseconds(100ull * 1000000000ull);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        KbaseClearTestClock();
        DRMDisplayTest::TearDown();
    }
    // Commits the planes as a frame would and returns the Cursor plane's framebuffer.
    int64_t PresentCursorFramebuffer()
    {
        CDRMDisplay::GetInstance()->Present();
        return Committed(43, "FB_ID");
    }
    std::string m_sPrefs;
};

// A 32x32 image: opaque red left half, transparent right half (ARGB words).
std::vector<uint8> HalfRedImage()
{
    std::vector<uint8> px((size_t)32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32 unARGB = 0xFFFF0000u;
            memcpy(&px[((size_t)y * 32 + (size_t)x) * 4], &unARGB, 4);
        }
    return px;
}

TEST_F(PlayerDRMCursor, HostImagesGoToTheCursorPlaneWhichFollowsThePointer)
{
    AddStandardDevice();
    CStreamClient client;
    CDRMCursorPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(1920, 1080, 1920, 1080));
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    ASSERT_TRUE(CDRMDisplay::BIsAvailable(true));
    pDisplay->SetVideoRect(0, 0, 1920, 1080, 0, 0, 1920, 1080);

    player.SetCursor(7);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"getcursor 7"}));
    std::vector<uint8> px = HalfRedImage();
    player.SetCursorImage(7, 32, 32, 16, 16, px.data());
    EXPECT_EQ(player.m_vecPointer.size(), 0u) << "no SDL cursor is made: " << player.m_vecPointer[0];
    ASSERT_NE(pDisplay->GetCurrentCursor(), nullptr);
    const DRMBuffer_t *pBuffer = pDisplay->GetCurrentCursor()->m_pBuffer;
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(PresentCursorFramebuffer(), (int64_t)pBuffer->m_unFramebuffer);
    EXPECT_EQ(Committed(43, "CRTC_W"), 32);
    EXPECT_EQ(Committed(43, "SRC_H"), 32 << 16);

    // Shown by the host, the plane follows the local pointer each frame: the window's top left
    // puts the hot spot on the screen's top left.
    player.ShowCursor(-1.0f, -1.0f, false);
    EXPECT_TRUE(player.m_vecPointer.end() ==
                std::find(player.m_vecPointer.begin(), player.m_vecPointer.end(), std::string("show")))
        << "the SDL pointer stays as it is";
    SDL_WarpMouseInWindow(player.Window(), 0, 0);
    player.DrawCursor();
    PresentCursorFramebuffer();
    EXPECT_EQ((int32)(uint32)Committed(43, "CRTC_X"), -16);
    EXPECT_EQ((int32)(uint32)Committed(43, "CRTC_Y"), -16);
    SDL_WarpMouseInWindow(player.Window(), 960, 540);
    player.DrawCursor();
    PresentCursorFramebuffer();
    EXPECT_NEAR(pDisplay->GetCursorX(), 960, 1);
    EXPECT_NEAR(pDisplay->GetCursorY(), 540, 1);
    EXPECT_EQ((int32)(uint32)Committed(43, "CRTC_X"), pDisplay->GetCursorX() - 16);
    EXPECT_EQ((int32)(uint32)Committed(43, "CRTC_Y"), pDisplay->GetCursorY() - 16);

    // Hidden by the host: the plane is off; shown again: back with the same image.
    player.HideCursor();
    EXPECT_EQ(PresentCursorFramebuffer(), 0);
    player.ShowCursor(0.5f, 0.5f, false);
    EXPECT_EQ(PresentCursorFramebuffer(), (int64_t)pBuffer->m_unFramebuffer);
}

TEST_F(PlayerDRMCursor, TheCursorFollowsThePointerOverThePictureWhereverItIsShown)
{
    AddStandardDevice();
    CStreamClient client;
    CDRMCursorPlayer player(&client);
    // A 4:3 picture on the 1920x1080 screen: letterboxed into (240, 0, 1440, 1080).
    ASSERT_TRUE(player.MakeWindow(1920, 1080, 1440, 1080));
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    ASSERT_TRUE(CDRMDisplay::BIsAvailable(true));
    std::vector<uint8> px = HalfRedImage();
    player.SetCursor(7);
    player.SetCursorImage(7, 32, 32, 16, 16, px.data());
    player.ShowCursor(-1.0f, -1.0f, false);
    // A picture for the Video plane, as an accelerator makes one for each frame.
    DRMBuffer_t *pPicture = pDisplay->CreateBuffer(64, 64, DRM_FORMAT_ARGB8888);
    ASSERT_NE(pPicture, nullptr);

    struct Case
    {
        const char *m_pszName;
        bool m_bOnVideoPlane; // an accelerator shows the frames on the Video plane at (0, 0, 1920, 1080)
        int m_nPointerX, m_nPointerY;
        int m_nCursorX, m_nCursorY; // where the hot spot lands on the screen
    };
    const Case rgCases[] = {
        // Software-decoded frames: the player draws them into its letterboxed rectangle, and
        // the Video plane has never had a rectangle.
        {"software, centre of the picture", false, 960, 540, 960, 540},
        {"software, a quarter across and three quarters down", false, 600, 810, 600, 810},
        {"software, the picture's top left", false, 240, 0, 240, 0},
        // An accelerator's frames: fractions of the Video plane's own rectangle, as before.
        {"accelerated, a quarter across the picture", true, 600, 810, 480, 810},
        // Hardware decoding turned off: the plane's rectangle is left over, its picture gone.
        {"software again after accelerated frames", false, 600, 810, 600, 810},
    };
    for (const Case &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        if (c.m_bOnVideoPlane) {
            pDisplay->SetVideoRect(0, 0, 1440, 1080, 0, 0, 1920, 1080);
            pDisplay->SetVideoFramebuffer(pPicture->m_unFramebuffer);
        } else {
            pDisplay->SetVideoFramebuffer(0);
        }
        SDL_WarpMouseInWindow(player.Window(), c.m_nPointerX, c.m_nPointerY);
        player.DrawCursor();
        PresentCursorFramebuffer();
        EXPECT_NEAR(pDisplay->GetCursorX(), c.m_nCursorX, 1);
        EXPECT_NEAR(pDisplay->GetCursorY(), c.m_nCursorY, 1);
        EXPECT_EQ((int32)(uint32)Committed(43, "CRTC_X"), pDisplay->GetCursorX() - 16);
        EXPECT_EQ((int32)(uint32)Committed(43, "CRTC_Y"), pDisplay->GetCursorY() - 16);
    }
    pDisplay->FreeBuffer(pPicture);
}

TEST_F(PlayerDRMCursor, WithoutMasterTheCursorIsAnSDLCursor)
{
    AddStandardDevice();
    setenv("DISPLAY", ":77", 1); // SDL still uses its dummy driver
    CStreamClient client;
    CDRMCursorPlayer player(&client);
    std::vector<uint8> px = HalfRedImage();
    player.SetCursor(7);
    player.SetCursorImage(7, 32, 32, 16, 16, px.data());
    EXPECT_EQ(player.m_vecPointer, (std::vector<std::string>{"create 1 32x32 16,16", "apply 1"}));
    EXPECT_TRUE(m_pState->m_mapDumbs.empty());
    player.HideCursor();
    player.DrawCursor();
    EXPECT_TRUE(m_pState->m_vecCommits.empty());
}

// Faults that were mended.
class PlayerDRMCursorRegressions : public PlayerDRMCursor
{
};

TEST_F(PlayerDRMCursorRegressions, DeletingTheCursorInUseSwitchesThePlaneOff)
{
    AddStandardDevice();
    CStreamClient client;
    CDRMCursorPlayer player(&client);
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    std::vector<uint8> px = HalfRedImage();
    player.SetCursor(7);
    player.SetCursorImage(7, 32, 32, 0, 0, px.data());
    player.ShowCursor(0.5f, 0.5f, false);
    ASSERT_GT(PresentCursorFramebuffer(), 0);
    const size_t nDumbs = m_pState->m_mapDumbs.size();

    // The host deletes the image on screen: it is freed, the plane shows nothing, and showing
    // or drawing the cursor afterwards touches nothing freed (ASan watches).
    player.DeleteCursor(7);
    EXPECT_EQ(pDisplay->GetCurrentCursor(), nullptr);
    EXPECT_EQ(m_pState->m_mapDumbs.size(), nDumbs - 1);
    EXPECT_EQ(PresentCursorFramebuffer(), 0);
    player.ShowCursor(0.25f, 0.25f, false);
    player.DrawCursor();
    EXPECT_EQ(PresentCursorFramebuffer(), 0);

    // The image comes back when the host sends it again.
    player.SetCursorImage(7, 32, 32, 0, 0, px.data());
    EXPECT_GT(PresentCursorFramebuffer(), 0);
}
} // namespace
