// The render-target renderer: recorded frames compared command by command, dirty rectangles,
// and replay into its texture, checked against a full redraw by COverlayRenderer. SDL's
// software renderer over in-memory surfaces stands in for the display plane (which keeps its
// pixels from frame to frame).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "streaming/client/overlay/overlayrenderertarget.h"

namespace {

constexpr int k_nW = 160, k_nH = 120;

struct Surface_t {
    SDL_Surface *m_pSurface = SDL_CreateRGBSurfaceWithFormat(0, k_nW, k_nH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *m_pSDL = SDL_CreateSoftwareRenderer(m_pSurface);
    ~Surface_t()
    {
        SDL_DestroyRenderer(m_pSDL);
        SDL_FreeSurface(m_pSurface);
    }
    void Fill(uint32 unARGB) { SDL_FillRect(m_pSurface, nullptr, unARGB); }
    std::vector<uint8> Pixels() const
    {
        std::vector<uint8> v((size_t)k_nW * k_nH * 4);
        for (int y = 0; y < k_nH; ++y)
            memcpy(&v[(size_t)y * k_nW * 4], (uint8 *)m_pSurface->pixels + y * m_pSurface->pitch, k_nW * 4);
        return v;
    }
};

// A frame script: what the overlay draws in frame n through some renderer with its images.
struct Images_t {
    IOverlayImage *m_pGradient = nullptr, *m_pFrame = nullptr, *m_pSmall = nullptr;
    void Make(IOverlayRenderer *p)
    {
        std::vector<uint8> px(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8 *q = &px[(y * 32 + x) * 4];
                q[0] = (uint8)(x * 8);
                q[1] = (uint8)(y * 8);
                q[2] = 200;
                q[3] = (uint8)(128 + x * 4);
            }
        m_pGradient = p->CreateImageFromRGBA(px.data(), 32, 32);
        for (int i = 0; i < 32 * 32; ++i)
            px[i * 4 + 3] = (i % 32 < 8 || i / 32 < 8) ? 255 : 90;
        m_pFrame = p->CreateImageFromRGBA(px.data(), 32, 32);
        m_pSmall = p->CreateImageFromRGBA(px.data(), 8, 8);
    }
    void Free()
    {
        delete m_pGradient;
        delete m_pFrame;
        delete m_pSmall;
    }
};

void DrawFrame(IOverlayRenderer *p, const Images_t &img, int n)
{
    // Frames 0-1 identical; 2 moves the panel; 3 recolours a button; 4 drops the line; 5 adds a
    // rectangle; 6 resizes the frame image; 7 identical to 6; 8 removes two commands at the end.
    const int nPanelX = n >= 2 ? 20 : 10;
    p->FillRect(nPanelX, 10, 60, 40, 0.1f, 0.2f, 0.3f, 0.8f);
    p->DrawImage(img.m_pGradient, 90, 10, 32, 32, 1, 1, 1, 1);
    p->DrawImage(img.m_pGradient, 100, 30, 40, 20, n >= 3 ? 0.5f : 1.0f, 1, n >= 3 ? 0.2f : 1.0f, 0.9f);
    if (n < 4)
        p->DrawLine(10, 100, 150, 60, 1, 1, 0, 1);
    p->DrawImageRegion(img.m_pGradient, 8, 8, 16, 16, 1, 1, 1, 0.7f, 12, 60, 30, 30);
    p->DrawImage9Grid(img.m_pFrame, 50, 60, n >= 6 ? 90 : 70, 40, 0.9f, 0.9f, 1, 1);
    if (n >= 5)
        p->DrawRect(5, 5, 150, 110, 0, 1, 0.5f, 0.6f);
    if (n < 8) {
        p->DrawImage(img.m_pSmall, 140, 100, 8, 8, 1, 0, 0, 1);
        p->FillRect(0, 110, 40, 10, 1, 1, 1, 0.5f);
    }
}

TEST(OverlayRendererTarget, IncrementalAndFullGiveTheSamePixelsAsAFullRedraw)
{
    Surface_t ref, inc, refFull, full;
    COverlayRenderer reference;
    COverlayRendererTarget incremental(1);
    COverlayRendererTarget fullmode(0);
    reference.SetRenderer(ref.m_pSDL);
    incremental.SetRenderer(inc.m_pSDL);
    fullmode.SetRenderer(full.m_pSDL);
    Images_t imgRef, imgInc, imgFull;
    imgRef.Make(&reference);
    imgInc.Make(&incremental);
    imgFull.Make(&fullmode);
    // The full-mode reference: a full redraw into a transparent texture blended over a picture.
    SDL_Texture *pRefTexture = SDL_CreateTexture(refFull.m_pSDL, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, k_nW, k_nH);
    SDL_SetTextureBlendMode(pRefTexture, SDL_BLENDMODE_BLEND);
    COverlayRenderer referenceFull;
    referenceFull.SetRenderer(refFull.m_pSDL);
    Images_t imgRefFull;
    imgRefFull.Make(&referenceFull);
    inc.Fill(0); // a display plane starts transparent and keeps its pixels

    for (int n = 0; n < 9; ++n) {
        reference.Clear(0, 0, 0, 0);
        DrawFrame(&reference, imgRef, n);
        DrawFrame(&incremental, imgInc, n);
        incremental.Present();
        EXPECT_EQ(ref.Pixels(), inc.Pixels()) << "incremental, frame " << n;

        SDL_SetRenderTarget(refFull.m_pSDL, pRefTexture);
        referenceFull.Clear(0, 0, 0, 0);
        DrawFrame(&referenceFull, imgRefFull, n);
        SDL_SetRenderTarget(refFull.m_pSDL, nullptr);
        refFull.Fill(0xFF336699);
        SDL_RenderCopy(refFull.m_pSDL, pRefTexture, nullptr, nullptr);
        full.Fill(0xFF336699); // the stream picture under the overlay, new every frame
        DrawFrame(&fullmode, imgFull, n);
        fullmode.Present();
        EXPECT_EQ(refFull.Pixels(), full.Pixels()) << "full, frame " << n;
        if (n == 1 || n == 7) {
            EXPECT_EQ(incremental.GetLastPresentStats().m_nReplayed, 0) << n;
            EXPECT_EQ(incremental.GetLastPresentStats().m_nCopied, 0) << n;
            EXPECT_EQ(fullmode.GetLastPresentStats().m_nReplayed, 0) << n;
        }
    }
    SDL_DestroyTexture(pRefTexture);
    imgRef.Free();
    imgInc.Free();
    imgFull.Free();
    imgRefFull.Free();
}

class TargetSpy : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Target.SetRenderer(m_Out.m_pSDL);
        m_Images.Make(&m_Target);
    }
    void TearDown() override { m_Images.Free(); }
    // Records a frame of three buttons and presents it.
    void Buttons(float flSecondRed, bool bThird = true, int nFirstX = 10)
    {
        m_Target.FillRect(nFirstX, 10, 30, 20, 1, 1, 1, 1);
        m_Target.DrawImage(m_Images.m_pGradient, 60, 10, 30, 20, flSecondRed, 1, 1, 1);
        if (bThird)
            m_Target.FillRect(110, 10, 30, 20, 0, 0, 1, 1);
    }
    std::vector<SDL_Rect> Dirty() const
    {
        std::vector<SDL_Rect> v;
        for (int i = 0; i < m_Target.GetDirtyRects().Count(); ++i)
            v.push_back(m_Target.GetDirtyRects()[i]);
        return v;
    }
    static std::string Str(const std::vector<SDL_Rect> &v)
    {
        std::string s;
        for (const SDL_Rect &r : v)
            s += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                 std::to_string(r.h) + ")";
        return s;
    }

    Surface_t m_Out;
    COverlayRendererTarget m_Target{1};
    Images_t m_Images;
};

TEST_F(TargetSpy, IdenticalFrameReplaysAndCopiesNothing)
{
    Buttons(1.0f);
    m_Target.Present();
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nReplayed, 4); // the clear and three buttons
    Buttons(1.0f);
    EXPECT_TRUE(Dirty().empty()) << Str(Dirty());
    m_Target.Present();
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nReplayed, 0);
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nCopied, 0);
}

TEST_F(TargetSpy, RecolourReplaysOnlyTheCommandsMeetingIt)
{
    Buttons(1.0f);
    m_Target.Present();
    Buttons(0.5f);
    EXPECT_EQ(Str(Dirty()), "(60,10 30x20)");
    m_Target.Present();
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nReplayed, 2); // the full-output clear and the button
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nCopied, 1);
}

TEST_F(TargetSpy, DroppedAndMovedCommandsMarkTheirOldArea)
{
    Buttons(1.0f);
    m_Target.Present();
    Buttons(1.0f, false);
    m_Target.Present();
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nCopied, 1);
    EXPECT_EQ(m_Target.GetCommands().Count(), 3);
    // Before the flush the dropped command is not yet known; after it the area was copied out.
    Buttons(1.0f, false, 14);
    EXPECT_EQ(Str(Dirty()), "(10,10 34x20)"); // old and new rectangle, joined
}

TEST_F(TargetSpy, DirtyRectanglesGrowOnlyTheFirstTheyMeet)
{
    m_Target.Present();
    m_Target.FillRect(0, 0, 10, 10, 1, 1, 1, 1);
    m_Target.FillRect(20, 0, 10, 10, 1, 1, 1, 1);
    m_Target.FillRect(5, 5, 20, 2, 1, 1, 1, 1);     // meets both: grows the first only
    m_Target.FillRect(500, 500, 10, 10, 1, 1, 1, 1); // wholly outside: an empty rectangle
    EXPECT_EQ(Str(Dirty()), "(0,0 25x10)(20,0 10x10)(0,0 0x0)");
}

TEST_F(TargetSpy, LineCoversItsBoundingBox)
{
    m_Target.Present();
    m_Target.DrawLine(10, 20, 30, 5, 1, 1, 1, 1);
    ASSERT_EQ(m_Target.GetCommands().Count(), 2);
    const SDL_Rect &rc = m_Target.GetCommands()[1].m_rc;
    EXPECT_EQ(Str({rc}), "(10,5 21x16)");
    EXPECT_EQ(m_Target.GetCommands()[1].m_unColor, 0xFFFFFFFFu);
    EXPECT_EQ(COverlayRendererTarget::PackColor(0.5f, 0.25f, 1.0f, 0.5f), 0x7F7F3FFFu);
}

TEST_F(TargetSpy, ImageDeletedBeforePresentIsSkipped)
{
    std::vector<uint8> px(4 * 4 * 4, 255);
    IOverlayImage *pImage = m_Target.CreateImageFromRGBA(px.data(), 4, 4);
    ASSERT_NE(pImage, nullptr);
    m_Target.DrawImage(pImage, 0, 0, 4, 4, 1, 1, 1, 1);
    m_Target.DrawImage(m_Images.m_pSmall, 10, 0, 4, 4, 1, 1, 1, 1);
    delete pImage;
    m_Target.Present();
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nSkippedMissing, 1);
    EXPECT_EQ(m_Target.GetLastPresentStats().m_nReplayed, 2); // the clear and the live image
}

} // namespace
