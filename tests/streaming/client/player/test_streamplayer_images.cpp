// The embedded overlay images the layouts name (lookup, decoding at their base sizes, what the
// colour pictures show) and the two controller queries the dialogs use (an SDL virtual gamepad
// stands for a pad).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "../overlay/overlaytestutil.h"
#include "kbase/imagesize.h"
#include "streaming/client/overlay/overlayglyphs.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "streaming/client/player/streamplayer.h"
#include "tests/common/hid/virtualpad.h"

namespace
{

TEST(EmbeddedImages, LookupIgnoresCaseAndReportsMissingNames)
{
    const OverlayImageSource_t *pButton = FindOverlayImage("BUTTON");
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton, FindOverlayGlyph("button"));
    EXPECT_EQ(pButton->m_nWidth, 144);
    EXPECT_EQ(pButton->m_nHeight, 57);
    EXPECT_TRUE(pButton->m_bNineGrid);
    COverlayLogCapture log;
    EXPECT_EQ(FindOverlayImage("no_such_image"), nullptr);
    EXPECT_EQ(log.Count("Couldn't find image no_such_image"), 1);
}

// A software renderer over a small surface, for decoding images.
class EmbeddedImagesDecoded : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pTarget = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(m_pTarget, nullptr);
        m_pSDL = SDL_CreateSoftwareRenderer(m_pTarget);
        ASSERT_NE(m_pSDL, nullptr);
        m_pRenderer = new COverlayRenderer;
        m_pRenderer->SetRenderer(m_pSDL);
    }
    void TearDown() override
    {
        delete m_pRenderer;
        if (m_pSDL)
            SDL_DestroyRenderer(m_pSDL);
        if (m_pTarget)
            SDL_FreeSurface(m_pTarget);
    }
    IOverlayImage *Load(const OverlayImageSource_t &s, int w, int h)
    {
        return m_pRenderer->LoadImage(s.m_pData, s.m_cubData, w, h);
    }
    static SDL_Surface *Pixels(IOverlayImage *p) { return static_cast<COverlayImage *>(p)->GetSurface(); }

    SDL_Surface *m_pTarget = nullptr;
    SDL_Renderer *m_pSDL = nullptr;
    COverlayRenderer *m_pRenderer = nullptr;
};

// Decoded at the base size: rows with one give exactly that many pixels; rows of 0 x 0 give
// the picture's own size (a raster's header size, an SVG's document size).
TEST_F(EmbeddedImagesDecoded, EveryImageDecodesAtItsBaseSize)
{
    const OverlayGlyph_t *pTable = GetOverlayGlyphTable();
    for (int i = 0; i < k_nOverlayGlyphs; ++i) {
        const OverlayImageSource_t &s = pTable[i].m_Source;
        IOverlayImage *pImage = Load(s, s.m_nWidth, s.m_nHeight);
        ASSERT_NE(pImage, nullptr) << pTable[i].m_pszName;
        SDL_Surface *pSurface = Pixels(pImage);
        ASSERT_NE(pSurface, nullptr) << pTable[i].m_pszName;
        uint32_t unW = 0, unH = 0;
        const bool bRaster = BReadImageDimensions(s.m_pData, s.m_cubData, &unW, &unH);
        if (s.m_nWidth > 0) {
            EXPECT_EQ(pImage->GetWidth(), s.m_nWidth) << pTable[i].m_pszName;
            EXPECT_EQ(pImage->GetHeight(), s.m_nHeight) << pTable[i].m_pszName;
            EXPECT_EQ(pSurface->w, s.m_nWidth) << pTable[i].m_pszName;
            EXPECT_EQ(pSurface->h, s.m_nHeight) << pTable[i].m_pszName;
        } else {
            EXPECT_GT(pSurface->w, 0) << pTable[i].m_pszName;
            EXPECT_GT(pSurface->h, 0) << pTable[i].m_pszName;
            EXPECT_EQ(pImage->GetWidth(), pSurface->w) << pTable[i].m_pszName;
            EXPECT_EQ(pImage->GetHeight(), pSurface->h) << pTable[i].m_pszName;
        }
        if (bRaster) {
            EXPECT_EQ(pSurface->w, (int)unW) << pTable[i].m_pszName;
            EXPECT_EQ(pSurface->h, (int)unH) << pTable[i].m_pszName;
        }
        delete pImage;
    }
}

// The full-screen and windowed buttons are large documents laid out small.
TEST_F(EmbeddedImagesDecoded, WindowModeButtonsAreLargeDocumentsLaidOutSmall)
{
    for (const char *pszName : {"zev_controlleroverlay_fullscreen", "zev_controlleroverlay_windowed"}) {
        const OverlayImageSource_t *p = FindOverlayImage(pszName);
        ASSERT_NE(p, nullptr) << pszName;
        EXPECT_EQ(p->m_nWidth, 28) << pszName;
        EXPECT_EQ(p->m_nHeight, 28) << pszName;
        EXPECT_TRUE(p->m_bNineGrid) << pszName;
        IOverlayImage *pOwn = Load(*p, 0, 0);
        ASSERT_NE(pOwn, nullptr) << pszName;
        EXPECT_EQ(Pixels(pOwn)->w, 518) << pszName;
        EXPECT_EQ(Pixels(pOwn)->h, 518) << pszName;
        delete pOwn;
    }
}

// A few pixels of the colour pictures, so that a swapped channel, a flipped or blank picture
// or a wrong colour model shows: (x, y) and the colour within a tolerance, alpha included.
TEST_F(EmbeddedImagesDecoded, ColourPicturesShowWhatTheirNamesSay)
{
    struct Probe_t {
        const char *m_pszName;
        int x, y;
        uint8 r, g, b, a;
    };
    const Probe_t k_rgProbes[] = {
        {"hue_gradient", 1, 16, 255, 0, 0, 255},       // red at the left end
        {"hue_gradient", 85, 16, 0, 255, 0, 255},      // green a third of the way
        {"hue_gradient", 170, 16, 0, 0, 255, 255},     // blue two thirds of the way
        {"colorwheel", 64, 64, 255, 255, 255, 255},    // white (no saturation) in the middle
        {"colorwheel", 64, 2, 255, 0, 0, 255},         // red at the top edge
        {"colorwheel", 2, 2, 0, 0, 0, 0},              // transparent outside the circle
        {"color_swatch", 16, 16, 255, 255, 255, 255},  // a white tile to tint
        {"color_swatch", 0, 0, 0, 0, 0, 0},            // with rounded, transparent corners
        {"guest_avatar", 92, 72, 228, 232, 238, 255},  // a light head
        {"guest_avatar", 10, 10, 114, 130, 152, 255},  // on an opaque grey-blue tile
        {"trackpad", 40, 40, 255, 255, 255, 20},       // a faint pad inside
        {"trackpad", 4, 40, 255, 255, 255, 255},       // a white rim
        {"vertical_slider", 40, 32, 255, 255, 255, 255}, // the knob on the track
        {"vertical_slider", 4, 4, 0, 0, 0, 0},
    };
    for (const Probe_t &probe : k_rgProbes) {
        const OverlayImageSource_t *p = FindOverlayImage(probe.m_pszName);
        ASSERT_NE(p, nullptr) << probe.m_pszName;
        IOverlayImage *pImage = Load(*p, 0, 0);
        ASSERT_NE(pImage, nullptr) << probe.m_pszName;
        SDL_Surface *pRGBA = SDL_ConvertSurfaceFormat(Pixels(pImage), SDL_PIXELFORMAT_ABGR8888, 0);
        ASSERT_NE(pRGBA, nullptr);
        const uint8 *px = (const uint8 *)pRGBA->pixels + probe.y * pRGBA->pitch + probe.x * 4;
        const std::string strWhere = std::string(probe.m_pszName) + " at " + std::to_string(probe.x) + "," +
                                     std::to_string(probe.y);
        EXPECT_NEAR(px[3], probe.a, 12) << strWhere;
        if (probe.a > 0) {
            EXPECT_NEAR(px[0], probe.r, 12) << strWhere;
            EXPECT_NEAR(px[1], probe.g, 12) << strWhere;
            EXPECT_NEAR(px[2], probe.b, 12) << strWhere;
        }
        SDL_FreeSurface(pRGBA);
        delete pImage;
    }
}

TEST(ControllerQueries, FirstGamepadTypeAndAnyConnected)
{
    CSDLJoystickScope sdl;
    ASSERT_TRUE(sdl.BOK()) << SDL_GetError();
    EXPECT_FALSE(BAnyGamepadConnected());
    EXPECT_EQ(CStreamPlayer::GetFirstGamepadType(), 0);
    {
        // An Xbox 360 pad by its ids: type 2 as the host numbers gamepad types.
        CVirtualPad pad(0x045e, 0x028e, "Virtual 360 Pad");
        ASSERT_GE(pad.DeviceIndex(), 0) << SDL_GetError();
        EXPECT_TRUE(BAnyGamepadConnected());
        EXPECT_EQ(CStreamPlayer::GetFirstGamepadType(), 2);
    }
    EXPECT_FALSE(BAnyGamepadConnected());
}

} // namespace
