// The in-memory stream carries a PNG written by SDL2_image that SDL2_image reads back.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"

namespace {

TEST(BufferStream, PngRoundTrip)
{
    const int w = 37, h = 19;
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(pSurface, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint8 *p = static_cast<Uint8 *>(pSurface->pixels) + y * pSurface->pitch + 4 * x;
            p[0] = Uint8(x * 7);
            p[1] = Uint8(y * 13);
            p[2] = Uint8(x ^ y);
            p[3] = Uint8(255 - x);
        }

    CUtlBuffer buf;
    SDL_RWops *pIO = OpenIOStreamOnBuffer(buf);
    ASSERT_NE(pIO, nullptr);
    ASSERT_EQ(IMG_SavePNG_RW(pSurface, pIO, 1), 0) << IMG_GetError();
    ASSERT_GT(buf.TellPut(), 8);
    EXPECT_EQ(memcmp(buf.Base(), "\x89PNG\r\n\x1a\n", 8), 0);

    SDL_Surface *pLoaded = IMG_Load_RW(SDL_RWFromConstMem(buf.Base(), buf.TellPut()), 1);
    ASSERT_NE(pLoaded, nullptr) << IMG_GetError();
    SDL_Surface *pRGBA = SDL_ConvertSurfaceFormat(pLoaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(pRGBA, nullptr);
    ASSERT_EQ(pRGBA->w, w);
    ASSERT_EQ(pRGBA->h, h);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(memcmp(static_cast<Uint8 *>(pRGBA->pixels) + y * pRGBA->pitch,
                         static_cast<Uint8 *>(pSurface->pixels) + y * pSurface->pitch, 4 * w), 0) << "row " << y;
    SDL_FreeSurface(pRGBA);
    SDL_FreeSurface(pLoaded);
    SDL_FreeSurface(pSurface);
}

} // namespace
