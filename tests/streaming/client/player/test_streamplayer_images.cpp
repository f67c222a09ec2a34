// The embedded overlay images the layouts name (lookup, kinds, decoding at their base sizes)
// and the two controller queries the dialogs use (an SDL virtual gamepad stands for a pad).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "../overlay/overlaytestutil.h"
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

TEST(EmbeddedImages, EveryImageDecodesAtItsBaseSize)
{
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *pSDL = SDL_CreateSoftwareRenderer(pSurface);
    ASSERT_NE(pSDL, nullptr);
    {
        COverlayRenderer renderer;
        renderer.SetRenderer(pSDL);
        const OverlayGlyph_t *pTable = GetOverlayGlyphTable();
        for (int i = 0; i < k_nOverlayGlyphs; ++i) {
            const OverlayImageSource_t &s = pTable[i].m_Source;
            IOverlayImage *pImage = renderer.LoadImage(s.m_pData, s.m_cubData, s.m_nWidth, s.m_nHeight);
            ASSERT_NE(pImage, nullptr) << pTable[i].m_pszName;
            if (s.m_nWidth > 0) {
                EXPECT_EQ(pImage->GetWidth(), s.m_nWidth) << pTable[i].m_pszName;
                EXPECT_EQ(pImage->GetHeight(), s.m_nHeight) << pTable[i].m_pszName;
            } else {
                EXPECT_GT(pImage->GetWidth(), 0) << pTable[i].m_pszName;
                EXPECT_GT(pImage->GetHeight(), 0) << pTable[i].m_pszName;
            }
            delete pImage;
        }
    }
    SDL_DestroyRenderer(pSDL);
    SDL_FreeSurface(pSurface);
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
