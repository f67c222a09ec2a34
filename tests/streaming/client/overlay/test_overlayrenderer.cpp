// The SDL overlay renderer under Xvfb: tints, nine-grids, image sizes, renderer changes, RGBA
// formats, the font cache (and its closing when the font store reloads), characters the
// language's font lacks drawn by the default family; the SVG size rule.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kbase/files.h"
#include "streaming/client/overlay/overlayimages.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "streaming/client/overlay/uifont.h"
#include "overlaytestutil.h"
#include "tstdlib/langs.h"
#include "xvfbfixture.h"

// SDL's X11 start-up opens a session bus connection that libdbus keeps for the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

namespace {

class OverlayRenderer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(s_Xvfb.BStart()) << "Xvfb did not start: " << SDL_GetError(); }
    static void TearDownTestSuite() { s_Xvfb.Stop(); }

    void SetUp() override
    {
        BSetLocale(GetCurrentLocale(), "en_US");
        m_pWindow = SDL_CreateWindow("overlay renderer", 0, 0, 320, 200, SDL_WINDOW_BORDERLESS);
        ASSERT_TRUE(m_pWindow) << SDL_GetError();
        m_pSDL = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_TRUE(m_pSDL) << SDL_GetError();
    }
    void TearDown() override
    {
        if (m_pSDL)
            SDL_DestroyRenderer(m_pSDL);
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
    }

    void ClearBlack()
    {
        SDL_SetRenderDrawBlendMode(m_pSDL, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_pSDL, 0, 0, 0, 255);
        SDL_RenderClear(m_pSDL);
    }
    // The window's pixels as R, G, B, A bytes.
    std::vector<uint8> Read(SDL_Renderer *pSDL, int w, int h)
    {
        std::vector<uint8> px((size_t)w * h * 4);
        EXPECT_EQ(SDL_RenderReadPixels(pSDL, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), w * 4), 0) << SDL_GetError();
        return px;
    }
    static const uint8 *At(const std::vector<uint8> &px, int w, int x, int y) { return &px[((size_t)y * w + x) * 4]; }
    static int MaxRed(const std::vector<uint8> &px)
    {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            n = std::max(n, (int)px[i]);
        return n;
    }

    static CXvfbSession s_Xvfb;
    SDL_Window *m_pWindow = nullptr;
    SDL_Renderer *m_pSDL = nullptr;
};
CXvfbSession OverlayRenderer::s_Xvfb;

std::vector<uint8> Solid(int w, int h, uint8 r, uint8 g, uint8 b, uint8 a)
{
    std::vector<uint8> v((size_t)w * h * 4);
    for (size_t i = 0; i < v.size(); i += 4) {
        v[i] = r;
        v[i + 1] = g;
        v[i + 2] = b;
        v[i + 3] = a;
    }
    return v;
}

TEST_F(OverlayRenderer, TextTintReadsAsTheColourByte)
{
    COverlayRenderer renderer;
    renderer.SetRenderer(m_pSDL);
    IOverlayImage *pText = renderer.CreateTextImage("HH", 48, 0, 0, 0);
    ASSERT_NE(pText, nullptr);
    EXPECT_GT(pText->GetWidth(), 0);
    const struct {
        float flTint;
        int nExpected;
    } cases[] = {{1.0f, 255}, {0.5f, 127}};
    for (const auto &c : cases) {
        ClearBlack();
        renderer.DrawImage(pText, 10, 10, pText->GetWidth(), pText->GetHeight(), c.flTint, c.flTint, c.flTint, 1.0f);
        EXPECT_EQ(MaxRed(Read(m_pSDL, 320, 200)), c.nExpected) << "tint " << c.flTint;
    }
    delete pText;
}

TEST_F(OverlayRenderer, NineGridKeepsEightPixelCorners)
{
    // A 32 x 32 picture: its four 8 x 8 corners red, green, blue and yellow, the rest grey.
    std::vector<uint8> px = Solid(32, 32, 128, 128, 128, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8 *p = &px[((size_t)y * 32 + x) * 4];
            bool bLeft = x < 8, bRight = x >= 24, bTop = y < 8, bBottom = y >= 24;
            if (bTop && bLeft) { p[0] = 255; p[1] = 0; p[2] = 0; }
            if (bTop && bRight) { p[0] = 0; p[1] = 255; p[2] = 0; }
            if (bBottom && bRight) { p[0] = 0; p[1] = 0; p[2] = 255; }
            if (bBottom && bLeft) { p[0] = 255; p[1] = 255; p[2] = 0; }
        }
    COverlayRenderer renderer;
    renderer.SetRenderer(m_pSDL);
    IOverlayImage *pImage = renderer.CreateImageFromRGBA(px.data(), 32, 32);
    ASSERT_NE(pImage, nullptr);
    ClearBlack();
    renderer.DrawImage9Grid(pImage, 10, 20, 200, 80, 1, 1, 1, 1);
    std::vector<uint8> out = Read(m_pSDL, 320, 200);
    auto rgb = [&](int x, int y) {
        const uint8 *p = At(out, 320, x, y);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    const struct {
        int x, y, nRGB;
    } probes[] = {
        {10, 20, 0xFF0000}, {17, 27, 0xFF0000}, {18, 20, 0x808080}, {10, 28, 0x808080},  // top left
        {209, 20, 0x00FF00}, {202, 27, 0x00FF00}, {201, 20, 0x808080},                     // top right
        {209, 99, 0x0000FF}, {202, 92, 0x0000FF}, {202, 91, 0x808080},                     // bottom right
        {10, 99, 0xFFFF00}, {17, 92, 0xFFFF00}, {18, 99, 0x808080},                        // bottom left
        {110, 60, 0x808080}, {210, 60, 0x000000}, {110, 100, 0x000000},                    // middle, outside
    };
    for (const auto &p : probes)
        EXPECT_EQ(rgb(p.x, p.y), p.nRGB) << p.x << "," << p.y;
    delete pImage;
}

TEST_F(OverlayRenderer, RasterImageReportsTheWantedSize)
{
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(pSurface, nullptr);
    SDL_FillRect(pSurface, nullptr, 0xFF00FF00);
    std::vector<uint8> png(65536);
    SDL_RWops *pRW = SDL_RWFromMem(png.data(), (int)png.size());
    ASSERT_EQ(IMG_SavePNG_RW(pSurface, pRW, 0), 0) << SDL_GetError();
    png.resize((size_t)SDL_RWtell(pRW));
    SDL_RWclose(pRW);
    SDL_FreeSurface(pSurface);

    COverlayRenderer renderer;
    IOverlayImage *pImage = renderer.LoadImage(png.data(), png.size(), 64, 0);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetWidth(), 64);
    EXPECT_EQ(pImage->GetHeight(), 16);
    EXPECT_EQ(static_cast<COverlayImage *>(pImage)->GetSurface()->w, 32);
    delete pImage;
    EXPECT_EQ(renderer.LoadImage("not an image", 12, 0, 0), nullptr);
}

class OverlayRendererRegressions : public OverlayRenderer
{
};

// A downloaded picture is a few bytes that may claim any size: one whose header names 60000 x
// 60000 pixels is refused before decoding instead of asking for 14 GB.
TEST_F(OverlayRendererRegressions, PictureClaimingHugeDimensionsIsRefusedBeforeDecoding)
{
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(pSurface, nullptr);
    std::vector<uint8> png(65536);
    SDL_RWops *pRW = SDL_RWFromMem(png.data(), (int)png.size());
    ASSERT_EQ(IMG_SavePNG_RW(pSurface, pRW, 0), 0) << SDL_GetError();
    png.resize((size_t)SDL_RWtell(pRW));
    SDL_RWclose(pRW);
    SDL_FreeSurface(pSurface);
    // Width and height in the header chunk, and that chunk's CRC made right again.
    for (int i = 0; i < 2; ++i) {
        const uint32 n = 60000;
        uint8 *p = &png[16 + 4 * i];
        p[0] = uint8(n >> 24), p[1] = uint8(n >> 16), p[2] = uint8(n >> 8), p[3] = uint8(n);
    }
    uint32 unCRC = 0xFFFFFFFFu;
    for (size_t i = 12; i < 12 + 4 + 13; ++i) {
        unCRC ^= png[i];
        for (int k = 0; k < 8; ++k)
            unCRC = (unCRC >> 1) ^ (0xEDB88320u & (0u - (unCRC & 1u)));
    }
    unCRC ^= 0xFFFFFFFFu;
    png[29] = uint8(unCRC >> 24), png[30] = uint8(unCRC >> 16), png[31] = uint8(unCRC >> 8), png[32] = uint8(unCRC);

    // Decoding would first allocate the 14 GB picture the header claims; the size check refuses it
    // before the decoder runs.
    COverlayLogCapture log;
    COverlayRenderer renderer;
    EXPECT_EQ(renderer.LoadImage(png.data(), png.size(), 0, 0), nullptr);
    EXPECT_EQ(log.Count("Couldn't load image: larger than 8192x8192"), 1);
}

// Peak resident memory of this process since the last ResetPeakResident, in bytes.
int64 PeakResidentBytes()
{
    std::ifstream f("/proc/self/status");
    std::string sLine;
    while (std::getline(f, sLine))
        if (sLine.rfind("VmHWM:", 0) == 0)
            return std::stoll(sLine.substr(6)) * 1024;
    return -1;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Pictures within the side limit that claim more than 16 megapixels: a 210-byte GIF whose screen
// and one frame are 5904 x 5911 (kept in the fuzz corpus) made the reader fill full-size frames,
// 141 MB and up to a second on the drawing path, before it gave up on the missing data. The PNG
// and WebP forms of the same claim are refused from the header alike.
TEST_F(OverlayRendererRegressions, PictureOfMoreThan16MegapixelsIsRefusedFromItsHeader)
{
    std::ifstream fGIF(std::string(KL_SOURCE_DIR) + "/fuzz/overlayimages/corpus/gif_screen_5904x5911", std::ios::binary);
    std::string sGIF((std::istreambuf_iterator<char>(fGIF)), std::istreambuf_iterator<char>());
    ASSERT_EQ(sGIF.size(), 212u) << "the corpus file: two bytes of wanted size, then the GIF";
    sGIF.erase(0, 2);
    // A PNG signature and header chunk for 5000 x 5000 (no picture data follows).
    std::string sPNG("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0", 29);
    // An extended WebP whose canvas is 5000 x 5000 (sizes less one, 24 bits each).
    std::string sWebP("RIFF\x16\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\x87\x13\0\x87\x13\0", 30);
    struct
    {
        const char *m_pszName;
        const std::string &m_sData;
    } cases[] = {{"gif", sGIF}, {"png", sPNG}, {"webp", sWebP}};
    COverlayRenderer renderer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_pszName);
        COverlayLogCapture log;
        ResetPeakResident();
        int64 cbPeakBefore = PeakResidentBytes();
        EXPECT_EQ(renderer.LoadImage(c.m_sData.data(), c.m_sData.size(), 0, 0), nullptr);
        EXPECT_EQ(log.Count("Couldn't load image: larger than 8192x8192 or 16777216 pixels"), 1);
        CAnimatedOverlayImage anim(&renderer);
        EXPECT_FALSE(anim.BLoad(c.m_sData.data(), (int32)c.m_sData.size()));
        EXPECT_EQ(log.Count("Couldn't load animation: larger than 8192x8192 or 16777216 pixels"), 1);
        // Nothing was decoded: no frame of 5000 x 5000 (100 MB) was ever made.
        EXPECT_LT(PeakResidentBytes() - cbPeakBefore, 32ll << 20);
    }
}

// Pictures from web servers are decoded only in the formats the program uses, and PNGs and GIFs
// by readers that are safe with malformed files.
TEST_F(OverlayRendererRegressions, PicturesFromOutsideAreDecodedSafely)
{
    // A 2 x 1 GIF: a red pixel and a blue one.
    const uint8 rgubGIF[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
                             ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0, ';'};
    // A broken GIF of 66 bytes on which SDL_image's GIF reader frees memory it does not own.
    const uint8 rgubBrokenGIF[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x00, 0x00, 0xFD, 0x00, 0x00, 0x00, 0xFD, 0x2C, 0x00, 0x00,
        0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x81, 0x0A, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFD, 0x00, 0x00,
        0x00, 0xFF, 0x00, 0x08, 0x1D, 0x00, 0x05, 0x08, 0xDA, 0xB7, 0xB0, 0xA0, 0xC1, 0x83, 0x08, 0x13,
        0x2A, 0x5C, 0xC8, 0xD8, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x00, 0x08, 0x1D, 0x00,
        0x03, 0x08,
    };
    // A 16 x 16 PNG whose pHYs chunk claims 16 MB: SDL_image's PNG reader ignores the end of
    // the data and reads that chunk again and again, for ever.
    const uint8 rgubLongChunkPNG[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68,
        0x36, 0x01, 0x00, 0x00, 0x09, 0x70, 0x48, 0x59, 0x73, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x4F, 0x25, 0xC4, 0xD6, 0x00, 0x00, 0x00, 0x17, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C,
        0x63, 0xF8, 0xCB, 0xC0, 0x40, 0x12, 0x22, 0x4D, 0xF5, 0xA8, 0x86, 0x51, 0x0D, 0x43, 0x4A, 0x03,
        0x00, 0x7E, 0xCC, 0xFD, 0x01, 0x33, 0xBF, 0x84, 0x68, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
        0x44, 0x5E, 0xAE, 0x52, 0x60, 0x82,
    };
    // A GIMP XCF header on which SDL_image's XCF reader asks for exabytes.
    const uint8 rgubXCF[] = {'g', 'i', 'm', 'p', ' ', 'x', 'c', 'f', ' ', 0, 0, 0, 0, 0, 4, 0xA4, 0, 0, '0'};

    COverlayRenderer renderer;
    COverlayLogCapture log;
    IOverlayImage *pImage = renderer.LoadImage(rgubGIF, sizeof(rgubGIF), 0, 0);
    ASSERT_NE(pImage, nullptr) << (log.m_vecLines.empty() ? "" : log.m_vecLines.back());
    SDL_Surface *pSurface = static_cast<COverlayImage *>(pImage)->GetSurface();
    ASSERT_EQ(pSurface->w, 2);
    ASSERT_EQ(pSurface->h, 1);
    ASSERT_EQ(pSurface->format->format, (Uint32)SDL_PIXELFORMAT_ABGR8888);
    const uint8 *px = static_cast<const uint8 *>(pSurface->pixels);
    EXPECT_EQ(std::vector<uint8>(px, px + 8), (std::vector<uint8>{255, 0, 0, 255, 0, 0, 255, 255}));
    delete pImage;

    EXPECT_EQ(renderer.LoadImage(rgubBrokenGIF, sizeof(rgubBrokenGIF), 0, 0), nullptr);
    EXPECT_EQ(renderer.LoadImage(rgubLongChunkPNG, sizeof(rgubLongChunkPNG), 0, 0), nullptr);
    EXPECT_EQ(log.Count("Warning: Couldn't load image: "), 2);
    EXPECT_EQ(renderer.LoadImage(rgubXCF, sizeof(rgubXCF), 0, 0), nullptr);
    EXPECT_EQ(log.Count("Couldn't load image: not a PNG, JPEG, GIF, BMP or WebP picture"), 1);
}

TEST_F(OverlayRenderer, ImagesDrawOnlyWithARendererAndSurviveRendererChanges)
{
    std::vector<uint8> px = Solid(16, 16, 255, 255, 255, 255);
    COverlayRenderer renderer;
    IOverlayImage *pImage = renderer.CreateImageFromRGBA(px.data(), 16, 16);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(renderer.GetWidth(), 0);
    EXPECT_EQ(renderer.GetHeight(), 0);
    ClearBlack();
    renderer.DrawImage(pImage, 0, 0, 16, 16, 1, 1, 1, 1);
    renderer.FillRect(20, 0, 16, 16, 1, 1, 1, 1);
    EXPECT_EQ(MaxRed(Read(m_pSDL, 320, 200)), 0) << "drawn without a renderer";

    renderer.SetRenderer(m_pSDL);
    EXPECT_EQ(renderer.GetWidth(), 320);
    EXPECT_EQ(renderer.GetHeight(), 200);
    ClearBlack();
    renderer.DrawImage(pImage, 0, 0, 16, 16, 1, 1, 1, 1);
    EXPECT_EQ(At(Read(m_pSDL, 320, 200), 320, 8, 8)[0], 255);

    // A second SDL renderer: the same image draws there, rebuilt from its kept pixels.
    SDL_Window *pWindow2 = SDL_CreateWindow("second", 0, 0, 100, 60, SDL_WINDOW_BORDERLESS);
    ASSERT_TRUE(pWindow2);
    SDL_Renderer *pSDL2 = SDL_CreateRenderer(pWindow2, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(pSDL2);
    renderer.SetRenderer(pSDL2);
    EXPECT_EQ(renderer.GetWidth(), 100);
    SDL_SetRenderDrawColor(pSDL2, 0, 0, 0, 255);
    SDL_RenderClear(pSDL2);
    renderer.DrawImage(pImage, 40, 20, 16, 16, 1, 1, 1, 1);
    std::vector<uint8> out = Read(pSDL2, 100, 60);
    EXPECT_EQ(At(out, 100, 48, 28)[0], 255);
    EXPECT_EQ(At(out, 100, 8, 8)[0], 0);
    renderer.SetRenderer(nullptr);
    SDL_DestroyRenderer(pSDL2);
    SDL_DestroyWindow(pWindow2);
    delete pImage;
    EXPECT_EQ(renderer.GetImageCount(), 0);
}

TEST_F(OverlayRenderer, RGBAFormatFollowsTheAlphaBytes)
{
    COverlayRenderer renderer;
    std::vector<uint8> px = Solid(4, 3, 10, 20, 30, 255);
    IOverlayImage *pOpaque = renderer.CreateImageFromRGBA(px.data(), 4, 3);
    px[7 * 4 + 3] = 254;
    IOverlayImage *pAlpha = renderer.CreateImageFromRGBA(px.data(), 4, 3);
    ASSERT_TRUE(pOpaque && pAlpha);
    EXPECT_EQ(static_cast<COverlayImage *>(pOpaque)->GetSurface()->format->format, (Uint32)SDL_PIXELFORMAT_XBGR8888);
    EXPECT_EQ(static_cast<COverlayImage *>(pAlpha)->GetSurface()->format->format, (Uint32)SDL_PIXELFORMAT_ABGR8888);
    // The image owns a copy: the caller's buffer may go at once.
    px.assign(px.size(), 0);
    EXPECT_EQ(((uint8 *)static_cast<COverlayImage *>(pAlpha)->GetSurface()->pixels)[0], 10);
    EXPECT_NE(pOpaque->GetID(), pAlpha->GetID());
    EXPECT_EQ(renderer.FindImage(pAlpha->GetID()), pAlpha);
    delete pOpaque;
    delete pAlpha;
}

TEST_F(OverlayRenderer, FontCacheKeysBySizeAndBold)
{
    COverlayRenderer renderer;
    renderer.SetRenderer(m_pSDL);
    IOverlayImage *p0 = renderer.CreateTextImage("Regular", 24, 0, 0, 0);
    IOverlayImage *p2 = renderer.CreateTextImage("Style two", 24, 0, 2, 0);
    EXPECT_EQ(renderer.GetFontCountForTesting(), 1);
    EXPECT_TRUE(renderer.BHasFontForTesting("24"));
    IOverlayImage *p1 = renderer.CreateTextImage("Bold", 24, 0, 1, 0);
    EXPECT_EQ(renderer.GetFontCountForTesting(), 2);
    EXPECT_TRUE(renderer.BHasFontForTesting("24:BOLD"));
    IOverlayImage *pWrapped = renderer.CreateTextImage("a text long enough to wrap onto lines", 24, 120, 1, 1);
    ASSERT_TRUE(p0 && p1 && p2 && pWrapped);
    EXPECT_LE(pWrapped->GetWidth(), 120);
    EXPECT_GT(pWrapped->GetHeight(), p1->GetHeight());
    delete p0;
    delete p1;
    delete p2;
    delete pWrapped;
}

TEST_F(OverlayRenderer, CachedFontsCloseWhenTheFontStoreReloads)
{
    COverlayRenderer renderer;
    renderer.SetRenderer(m_pSDL);
    IOverlayImage *pA = renderer.CreateTextImage("before", 20, 0, 0, 0);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(renderer.GetFontCountForTesting(), 1);
    // The start-up font download empties the store and loads another family.
    ResetInternalFontCache();
    BSetLocale(GetCurrentLocale(), "ru_RU");
    IOverlayImage *pB = renderer.CreateTextImage("после", 30, 0, 0, 0);
    ASSERT_NE(pB, nullptr);
    EXPECT_FALSE(renderer.BHasFontForTesting("20")) << "a font over the old store data stayed open";
    EXPECT_EQ(renderer.GetFontCountForTesting(), 1);
    IOverlayImage *pC = renderer.CreateTextImage("again", 20, 0, 0, 0);
    ASSERT_NE(pC, nullptr);
    EXPECT_EQ(renderer.GetFontCountForTesting(), 2);
    BSetLocale(GetCurrentLocale(), "en_US");
    delete pA;
    delete pB;
    delete pC;
}

// ---------------------------------------------------------------------------------------------

// Text in the language's font: the downloaded families' files stand in the preferences folder
// (the machine's copies under the names the download saves).
class OverlayRendererFonts : public OverlayRenderer {
protected:
    void SetUp() override
    {
        OverlayRenderer::SetUp();
        char szDir[] = "/tmp/kl-rendererfonts-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_sPrefs = std::string(szDir) + "/";
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
        const char *const rgpszCopies[][2] = {
            {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "NotoSansThai-Regular.ttf"},
            {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "NotoSansCJKjp-Regular.otf"},
        };
        for (const auto &copy : rgpszCopies)
            std::filesystem::copy_file(copy[0], m_sPrefs + copy[1]);
        ResetInternalFontCache();
    }
    void TearDown() override
    {
        BSetLocale(GetCurrentLocale(), "en_US");
        ResetInternalFontCache();
        SetPrefPathOverrideForTesting(nullptr);
        std::filesystem::remove_all(m_sPrefs);
        OverlayRenderer::TearDown();
    }
    static SDL_Surface *SurfaceOf(IOverlayImage *pImage)
    {
        return pImage ? static_cast<COverlayImage *>(pImage)->GetSurface() : nullptr;
    }
    static bool BSamePixels(SDL_Surface *a, int x, int y, SDL_Surface *b)
    {
        for (int j = 0; j < b->h; ++j)
            if (memcmp((uint8 *)a->pixels + (size_t)(y + j) * a->pitch + (size_t)x * 4,
                       (uint8 *)b->pixels + (size_t)j * b->pitch, (size_t)b->w * 4) != 0)
                return false;
        return true;
    }
    // Whether b's pixels (both ARGB8888) stand somewhere in a, exactly.
    static bool BContains(SDL_Surface *a, SDL_Surface *b)
    {
        for (int y = 0; y + b->h <= a->h; ++y)
            for (int x = 0; x + b->w <= a->w; ++x)
                if (BSamePixels(a, x, y, b))
                    return true;
        return false;
    }

    std::string m_sPrefs;
};

// A text the language's font has every glyph of is drawn by SDL_ttf in that font alone, byte
// for byte as before, and no second font is opened: English, the Latin words of a Japanese text
// (the CJK face has them), a Thai text without Latin letters.
TEST_F(OverlayRendererFonts, TextTheLanguagesFontCoversIsDrawnByItAlone)
{
    const struct {
        const char *pszLocale, *pszText;
        int nWrap, nStyle, nAlign;
    } cases[] = {
        {"en_US", "Kelvo Link", 0, 0, 0},
        {"en_US", "You can set Kelvo Link to launch into Lounge View.", 160, 1, 1},
        {"ja_JP", "Kelvo Link のヒント", 0, 0, 0},
        {"th_TH", "เคล็ดลับ", 0, 1, 0},
    };
    const SDL_Color white = {255, 255, 255, 255};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pszLocale) + ": " + c.pszText);
        BSetLocale(GetCurrentLocale(), c.pszLocale);
        COverlayRenderer renderer;
        IOverlayImage *pImage = renderer.CreateTextImage(c.pszText, 24, c.nWrap, c.nStyle, c.nAlign);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(renderer.GetFallbackFontCountForTesting(), 0);
        CUIFont font;
        GetFontForLocale(font, nullptr);
        SDL_RWops *pStream = font.OpenFontStream(c.nStyle);
        ASSERT_NE(pStream, nullptr);
        TTF_Font *pFont = TTF_OpenFontIndexRW(pStream, 1, 24, GetInternalFontFaceIndex());
        ASSERT_NE(pFont, nullptr);
        TTF_SetFontWrappedAlign(pFont, c.nAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Surface *pSDL = c.nWrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(pFont, c.pszText, white, (Uint32)c.nWrap)
                                        : TTF_RenderUTF8_Blended(pFont, c.pszText, white);
        ASSERT_NE(pSDL, nullptr);
        SDL_Surface *pDrawn = SurfaceOf(pImage);
        ASSERT_EQ(pDrawn->w, pSDL->w);
        ASSERT_EQ(pDrawn->h, pSDL->h);
        EXPECT_TRUE(BSamePixels(pDrawn, 0, 0, pSDL));
        SDL_FreeSurface(pSDL);
        TTF_CloseFont(pFont);
        delete pImage;
    }
}

class OverlayRendererFontsRegressions : public OverlayRendererFonts {};

// In Thai the start-up tip drew "Kelvo Link" and "Lounge View" as empty boxes: the Thai face has
// no Latin letters. The renderer now draws them with the default family: each word stands in the
// Thai text's picture exactly as the renderer draws it in English, on one line and wrapped.
TEST_F(OverlayRendererFontsRegressions, LatinWordsOfAThaiTextAreNotDrawnAsBoxes)
{
    const char *const rgpszWords[] = {"Kelvo Link", "Lounge View"};
    COverlayRenderer renderer;
    IOverlayImage *rgpEnglish[2] = {};
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(rgpEnglish[i] = renderer.CreateTextImage(rgpszWords[i], 24, 0, 0, 0), nullptr);
    // As the player does after it changes the language.
    BSetLocale(GetCurrentLocale(), "th_TH");
    ResetInternalFontCache();
    LocaleCatalog_t thai{};
    ASSERT_TRUE(BSetLocale(thai, "th_TH"));
    const char *pszTip = Localize(thai, "You can set Kelvo Link to launch into Lounge View or Desktop in Advanced "
                                        "Streaming Settings before you start streaming.");
    ASSERT_NE(strstr(pszTip, "Kelvo Link"), nullptr) << pszTip;
    for (int nWrap : {0, 600}) {
        SCOPED_TRACE("wrap width " + std::to_string(nWrap));
        IOverlayImage *pTip = renderer.CreateTextImage(pszTip, 24, nWrap, 0, 0);
        ASSERT_NE(pTip, nullptr);
        EXPECT_STREQ(GetInternalFontFamily().Get(), "Noto Sans Thai");
        if (nWrap > 0) {
            EXPECT_LE(pTip->GetWidth(), nWrap);
            EXPECT_GT(pTip->GetHeight(), rgpEnglish[0]->GetHeight());
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(BContains(SurfaceOf(pTip), SurfaceOf(rgpEnglish[i]))) << rgpszWords[i];
        delete pTip;
    }
    EXPECT_EQ(renderer.GetFallbackFontCountForTesting(), 1);
    for (IOverlayImage *p : rgpEnglish)
        delete p;
}

// ---------------------------------------------------------------------------------------------

std::string SVGOfSize(const char *pszW, const char *pszH)
{
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") + pszW + "\" height=\"" + pszH +
           "\"><rect width=\"100%\" height=\"100%\" fill=\"#ff0000\"/></svg>";
}

TEST(OverlaySVG, SizeRule)
{
    const struct {
        const char *pszW, *pszH;
        int nWantW, nWantH;
        int nExpectW, nExpectH; // 0 x 0: no surface
    } cases[] = {
        {"100", "50", 40, 40, 80, 40},
        {"26.496", "26.497", 48, 48, 48, 49},
        {"100", "50", 0, 0, 100, 50},        // own size
        {"100", "50", 20, 0, 20, 10},
        {"0", "50", 40, 40, 0, 0},           // no area
        {"100", "50", 20000, 20000, 0, 0},   // beyond the side limit
    };
    CSVGRasterizer rasterizer;
    for (const auto &c : cases) {
        std::string svg = SVGOfSize(c.pszW, c.pszH);
        SDL_Surface *p = rasterizer.CreateSurface(svg.data(), (uint32)svg.size(), c.nWantW, c.nWantH);
        if (c.nExpectW == 0) {
            EXPECT_EQ(p, nullptr) << c.pszW << "x" << c.pszH;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.pszW << "x" << c.pszH;
        EXPECT_EQ(p->w, c.nExpectW) << c.pszW << "x" << c.pszH << " at " << c.nWantW << "x" << c.nWantH;
        EXPECT_EQ(p->h, c.nExpectH) << c.pszW << "x" << c.pszH << " at " << c.nWantW << "x" << c.nWantH;
        EXPECT_EQ(p->format->format, (Uint32)SDL_PIXELFORMAT_ABGR8888);
        const uint8 *px = (const uint8 *)p->pixels;
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[3], 255);
        SDL_FreeSurface(p);
    }
    EXPECT_EQ(rasterizer.CreateSurface("<svg", 4, 10, 10), nullptr);
}

TEST(OverlaySVG, DataWithoutNULParsesTheSame)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                            "<circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"#3080ff\" fill-opacity=\"0.5\"/></svg>";
    // An exact-size heap copy, so that reading one byte past the end is caught.
    std::unique_ptr<char[]> pExact(new char[svg.size()]);
    memcpy(pExact.get(), svg.data(), svg.size());
    CSVGRasterizer rasterizer;
    SDL_Surface *pA = rasterizer.CreateSurface(svg.c_str(), (uint32)svg.size(), 40, 40);
    SDL_Surface *pB = rasterizer.CreateSurface(pExact.get(), (uint32)svg.size(), 40, 40);
    ASSERT_TRUE(pA && pB);
    ASSERT_EQ(pA->w, pB->w);
    EXPECT_EQ(memcmp(pA->pixels, pB->pixels, (size_t)pA->pitch * pA->h), 0);
    // Colour un-premultiplied: the half-transparent disc keeps its colour.
    const uint8 *pMid = (const uint8 *)pA->pixels + 20 * pA->pitch + 20 * 4;
    EXPECT_NEAR(pMid[0], 0x30, 2);
    EXPECT_NEAR(pMid[1], 0x80, 2);
    EXPECT_EQ(pMid[2], 0xff);
    EXPECT_NEAR(pMid[3], 128, 1);
    SDL_FreeSurface(pA);
    SDL_FreeSurface(pB);
}

TEST(OverlaySVG, LoadImageReportsTheRasterisedSize)
{
    COverlayRenderer renderer;
    std::string svg = SVGOfSize("100", "50");
    IOverlayImage *p = renderer.LoadImage(svg.data(), svg.size(), 40, 40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetWidth(), 80);
    EXPECT_EQ(p->GetHeight(), 40);
    delete p;
}

} // namespace
