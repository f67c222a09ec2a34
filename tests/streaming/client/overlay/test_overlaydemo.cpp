// The demo layout drawn by a real SDL renderer into a window under Xvfb at 1920 x 1080 and
// 1280 x 720, read back with SDL_RenderReadPixels and saved as PNG: the rectangles are those the
// recording renderer computes, and the slider fill ends at a quarter of its content width.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "overlaytestutil.h"
#include "sdltestrenderer.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlaylayout.h"
#include "tests/common/xvfbdisplay.h"

// SDL's X11 start-up opens a session bus connection that libdbus keeps for the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

std::string ReadDemoLayout()
{
    std::ifstream in(std::string(KL_SOURCE_DIR) + "/tests/streaming/client/overlay/layouts/demo_dialog.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Pixel_t {
    int r, g, b;
};

class OverlayDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pXvfb = std::make_unique<CXvfbDisplay>();
        ASSERT_TRUE(s_pXvfb->BValid()) << "Xvfb did not start";
        setenv("DISPLAY", s_pXvfb->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        s_strOutDir = std::string(KL_BINARY_DIR) + "/overlay_screens";
        std::filesystem::create_directories(s_strOutDir);
    }
    static void TearDownTestSuite()
    {
        SDL_Quit();
        s_pXvfb.reset();
    }

    // Lays the demo out on the recording renderer at this size and returns the elements' rects.
    static std::map<std::string, OverlayRect_t> FakeRects(int w, int h, const std::vector<std::string> &ids)
    {
        CRecordingRenderer fake(w, h);
        CUtlVector<COverlayElement *> vec;
        std::string strXML = ReadDemoLayout();
        EXPECT_TRUE(LoadOverlayLayout(&fake, nullptr, strXML.data(), strXML.size(), &vec));
        std::map<std::string, OverlayRect_t> rects;
        if (vec.Count() != 1)
            return rects;
        static_cast<COverlaySliderElement *>(vec[0]->FindElementByID("volume"))->SetValue(0.25f);
        vec[0]->Render();
        vec[0]->Render();
        for (const std::string &id : ids)
            rects[id] = vec[0]->FindElementByID(id.c_str())->GetRect(false);
        delete vec[0];
        return rects;
    }

    void DrawAndCheck(int w, int h)
    {
        SDL_Window *pWindow = SDL_CreateWindow("overlay demo", 0, 0, w, h, SDL_WINDOW_BORDERLESS);
        ASSERT_TRUE(pWindow) << SDL_GetError();
        SDL_Renderer *pSDL = SDL_CreateRenderer(pWindow, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_TRUE(pSDL) << SDL_GetError();
        std::vector<uint8_t> pixels((size_t)w * h * 4);
        std::map<std::string, OverlayRect_t> real;
        std::vector<std::string> ids = {"panel", "buttons", "ok", "quit", "cancel", "volume", "title", "note"};
        OverlayRect_t rcFillContent;
        {
            CSDLTestRenderer renderer;
            renderer.SetRenderer(pSDL);
            ASSERT_EQ(renderer.GetWidth(), w);
            ASSERT_EQ(renderer.GetHeight(), h);
            CUtlVector<COverlayElement *> vec;
            std::string strXML = ReadDemoLayout();
            ASSERT_TRUE(LoadOverlayLayout(&renderer, nullptr, strXML.data(), strXML.size(), &vec));
            ASSERT_EQ(vec.Count(), 1);
            COverlayElement *pRoot = vec[0];
            COverlaySliderElement *pSlider = static_cast<COverlaySliderElement *>(pRoot->FindElementByID("volume"));
            pSlider->SetValue(0.25f);
            pRoot->FindElementByID("quit")->SetFocused(true);
            pRoot->FindElementByID("cancel")->SetSelected(true);
            for (int nFrame = 0; nFrame < 2; ++nFrame) {
                renderer.Clear(0.12f, 0.24f, 0.16f, 1.0f);
                pRoot->Render();
            }
            for (const std::string &id : ids)
                real[id] = pRoot->FindElementByID(id.c_str())->GetRect(false);
            rcFillContent = pSlider->GetContentRect();
            ASSERT_EQ(SDL_RenderReadPixels(pSDL, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4), 0)
                << SDL_GetError();
            delete pRoot;
        }
        SDL_Surface *pShot = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
        std::string strPNG = s_strOutDir + "/demo_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_EQ(IMG_SavePNG(pShot, strPNG.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(pShot);
        SDL_DestroyRenderer(pSDL);
        SDL_DestroyWindow(pWindow);

        auto At = [&](int x, int y) {
            const uint8_t *p = &pixels[((size_t)y * w + x) * 4];
            return Pixel_t{p[0], p[1], p[2]};
        };
        auto Near = [](Pixel_t p, Pixel_t q, int tol) {
            return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
        };

        // Text-independent rectangles are exactly those of the recording renderer.
        std::map<std::string, OverlayRect_t> fake = FakeRects(w, h, ids);
        for (const char *id : {"panel", "buttons", "ok", "quit", "cancel", "volume"})
            EXPECT_EQ(real[id], fake[id]) << id << " at " << w << "x" << h;
        EXPECT_EQ(real["title"].y, fake["title"].y);
        EXPECT_EQ(real["title"].h, fake["title"].h);

        const Pixel_t bg = {30, 61, 40};
        OverlayRect_t panel = real["panel"];
        EXPECT_TRUE(Near(At(panel.x - 5, panel.y + panel.h / 2), bg, 1)) << "outside the panel";
        Pixel_t inside = At(panel.x + panel.w / 10, panel.y + panel.h / 2);
        EXPECT_TRUE(Near(inside, Pixel_t{27, 33, 41}, 6)) << inside.r << "," << inside.g << "," << inside.b;

        // Three buttons in a row, each drawn with its own look: default, focused, pressed.
        OverlayRect_t ok = real["ok"], quit = real["quit"], cancel = real["cancel"];
        EXPECT_EQ(ok.y, quit.y);
        EXPECT_EQ(quit.y, cancel.y);
        EXPECT_LT(ok.x + ok.w, quit.x);
        EXPECT_LT(quit.x + quit.w, cancel.x);
        Pixel_t pOk = At(ok.x + 4, ok.y + ok.h / 2), pQuit = At(quit.x + 4, quit.y + quit.h / 2),
                pCancel = At(cancel.x + 4, cancel.y + cancel.h / 2);
        EXPECT_FALSE(Near(pOk, inside, 8));
        EXPECT_FALSE(Near(pOk, pQuit, 8));
        EXPECT_GT(pCancel.r, 180) << "pressed look is light";

        // The progress fill ends at a quarter of the content width (+-1 px).
        const Pixel_t progress = {61, 143, 214};
        int yRow = rcFillContent.y + rcFillContent.h / 2;
        int nLast = -1;
        for (int x = rcFillContent.x; x < rcFillContent.x + rcFillContent.w; ++x)
            if (Near(At(x, yRow), progress, 2))
                nLast = x;
        EXPECT_TRUE(Near(At(rcFillContent.x, yRow), progress, 2));
        int nWant = rcFillContent.x + (int)roundf(rcFillContent.w * 0.25f) - 1;
        EXPECT_NEAR(nLast, nWant, 1) << "content " << rcFillContent.x << "+" << rcFillContent.w;

        // The title is white text; the note is dark text over a light shadow.
        OverlayRect_t title = real["title"], note = real["note"];
        int nWhite = 0, nDark = 0, nLight = 0;
        for (int y = title.y; y < title.y + title.h; ++y)
            for (int x = title.x; x < title.x + title.w; ++x)
                nWhite += Near(At(x, y), Pixel_t{255, 255, 255}, 10);
        for (int y = note.y; y < note.y + note.h; ++y)
            for (int x = note.x; x < note.x + note.w; ++x) {
                Pixel_t p = At(x, y);
                nDark += Near(p, Pixel_t{16, 16, 16}, 12);
                nLight += p.r > 200 && p.g > 200 && p.b > 200;
            }
        EXPECT_GT(nWhite, 40);
        EXPECT_GT(nDark, 40);
        EXPECT_GT(nLight, 40);
    }

    static std::unique_ptr<CXvfbDisplay> s_pXvfb;
    static std::string s_strOutDir;
};

std::unique_ptr<CXvfbDisplay> OverlayDemo::s_pXvfb;
std::string OverlayDemo::s_strOutDir;

} // namespace

TEST_F(OverlayDemo, At1920x1080)
{
    DrawAndCheck(1920, 1080);
}

TEST_F(OverlayDemo, At1280x720)
{
    DrawAndCheck(1280, 720);
}
