// One overlay frame of a 100-element tree shaped like the controller tray (a bar of icon
// buttons, two panels of key-cap rows, sliders and labels) with nothing dirty, against a loop
// that issues the same draw calls to the same do-nothing renderer. Allocations per frame are
// counted through the global operator new.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"

static std::atomic<long> g_nAllocations{0};

void *operator new(size_t n)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p); // NOLINT: pairs with the malloc in operator new above
}
void operator delete(void *p, size_t) noexcept
{
    std::free(p);
}

namespace {

class CNullImage : public IOverlayImage {
public:
    CNullImage(int nID, int w, int h) : m_nID(nID), m_nWidth(w), m_nHeight(h) {}
    int GetID() override { return m_nID; }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    int m_nID, m_nWidth, m_nHeight;
};

struct Call_t {
    int m_nOp;
    IOverlayImage *m_pImage;
    int v[8];
    float c[4];
};

// The fake of the tests: logs every draw call (into a vector whose memory is kept between frames).
class CNullRenderer : public IOverlayRenderer {
public:
    void SetRenderer(SDL_Renderer *) override {}
    int GetWidth() override { return 1920; }
    int GetHeight() override { return 1080; }
    void UpdateOutputSize() override {}
    IOverlayImage *CreateTextImage(const char *, int nSize, int, int, int) override
    {
        return new CNullImage(++m_nImages, nSize * 4, nSize);
    }
    IOverlayImage *CreateImageFromRGBA(const uint8 *, int w, int h) override { return new CNullImage(++m_nImages, w, h); }
    IOverlayImage *LoadImage(const void *, uint64, int w, int h) override { return new CNullImage(++m_nImages, w, h); }
    void DrawImage(IOverlayImage *p, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Note(0, p, {x, y, w, h}, r, g, b, a);
    }
    void DrawImageRegion(IOverlayImage *p, int sx, int sy, int sw, int sh, float r, float g, float b, float a, int dx,
                         int dy, int dw, int dh) override
    {
        Note(1, p, {sx, sy, sw, sh, dx, dy, dw, dh}, r, g, b, a);
    }
    void DrawImage9Grid(IOverlayImage *p, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Note(2, p, {x, y, w, h}, r, g, b, a);
    }
    void DrawLine(int, int, int, int, float, float, float, float) override {}
    void DrawRect(int, int, int, int, float, float, float, float) override {}
    void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Note(3, nullptr, {x, y, w, h}, r, g, b, a);
    }
    void Clear(float, float, float, float) override {}
    void Present() override {}

    int m_nImages = 0;
    std::vector<Call_t> m_vecCalls;

private:
    void Note(int nOp, IOverlayImage *p, std::initializer_list<int> vals, float r, float g, float b, float a)
    {
        Call_t call{nOp, p, {0, 0, 0, 0, 0, 0, 0, 0}, {r, g, b, a}};
        int i = 0;
        for (int v : vals)
            call.v[i++] = v;
        m_vecCalls.push_back(call);
    }
};

const char k_szKey[] = "<svg/>";

// 100 elements: root, bar of 12 buttons with icons, two panels of 4 rows x 8 key caps with
// labels, two sliders, labels.
COverlayElement *BuildTray(CNullRenderer *pRenderer)
{
    int nElements = 1;
    COverlayElement *pRoot = new COverlayElement(pRenderer, nullptr);
    pRoot->SetBackgroundImage(FindOverlayGlyph("zev_controlleroverlay_bar"));
    pRoot->ApplyDefaultAnchors();
    COverlayContainerElement *pBar = new COverlayContainerElement(pRenderer, pRoot);
    pBar->SetHorizontal();
    pBar->SetSpacing(8);
    pBar->SetAnchor(k_EOverlayAnchorS, k_EOverlayAnchorS, nullptr, pRoot, 0, -20, true, true);
    ++nElements;
    for (int i = 0; i < 12; ++i, ++nElements) {
        COverlayElement *p = new COverlayElement(pRenderer, pBar);
        p->SetSize(60, 60);
        p->SetBackgroundImage(FindOverlayGlyph("zev_controlleroverlay_button_default"));
        p->SetImage(FindOverlayGlyph("zev_controlleroverlay_iconkeyboard_default"));
    }
    pBar->ApplyDefaultAnchors();
    for (int nPanel = 0; nPanel < 2; ++nPanel) {
        COverlayContainerElement *pPanel = new COverlayContainerElement(pRenderer, pRoot);
        ++nElements;
        pPanel->SetVertical();
        pPanel->SetSpacing(4);
        pPanel->SetBackgroundImage(FindOverlayGlyph("dialog_background"));
        pPanel->SetAnchor(nPanel ? k_EOverlayAnchorNE : k_EOverlayAnchorNW, nPanel ? k_EOverlayAnchorNE : k_EOverlayAnchorNW,
                          nullptr, pRoot, nPanel ? -40 : 40, 40, true, true);
        for (int nRow = 0; nRow < 4; ++nRow) {
            COverlayContainerElement *pRow = new COverlayContainerElement(pRenderer, pPanel);
            ++nElements;
            pRow->SetHorizontal();
            pRow->SetSpacing(4);
            for (int nKey = 0; nKey < 5; ++nKey, ++nElements) {
                COverlayElement *p = new COverlayElement(pRenderer, pRow);
                p->SetSize(32, 32);
                p->SetBackgroundImage(FindOverlayGlyph("zev_controlleroverlay_keyboardbutton_default"));
                p->SetText("K");
                p->SetTextSize(14);
                p->SetLabelImageData(1, k_szKey, sizeof(k_szKey) - 1, false);
            }
            pRow->ApplyDefaultAnchors();
        }
        pPanel->ApplyDefaultAnchors();
    }
    while (nElements < 98) {
        COverlayElement *p = new COverlayElement(pRenderer, pRoot);
        p->SetText("Label");
        p->SetTextSize(16);
        p->SetAnchor(k_EOverlayAnchorN, k_EOverlayAnchorN, nullptr, pRoot, 0, nElements * 4, true, true);
        ++nElements;
    }
    for (int i = 0; i < 2; ++i) {
        COverlaySliderElement *pSlider = new COverlaySliderElement(pRenderer, pRoot);
        pSlider->SetSize(200, 16);
        pSlider->SetProgressColor(0.2f, 0.5f, 0.9f, 1.0f);
        pSlider->SetStateImageByName(7, "zev_controlleroverlay_audioknob");
        pSlider->SetThumbSize(16);
        pSlider->SetValue(0.4f);
        pSlider->SetAnchor(k_EOverlayAnchorCenter, k_EOverlayAnchorCenter, nullptr, pRoot, 0, i * 40, true, true);
    }
    return pRoot;
}

struct Tray_t {
    CNullRenderer renderer;
    COverlayElement *pRoot;
    std::vector<Call_t> vecFrame; // the draw calls of one settled frame
    Tray_t()
    {
        pRoot = BuildTray(&renderer);
        pRoot->Render();
        pRoot->Render();
        renderer.m_vecCalls.clear();
        pRoot->Render();
        vecFrame = renderer.m_vecCalls;
    }
    ~Tray_t() { delete pRoot; }
};

void BM_OverlayFrameNothingDirty(benchmark::State &state)
{
    Tray_t tray;
    long nAllocsBefore = g_nAllocations.load();
    long nFrames = 0;
    for (auto _ : state) {
        tray.renderer.m_vecCalls.clear();
        tray.pRoot->Render();
        ++nFrames;
    }
    benchmark::DoNotOptimize(tray.renderer.m_vecCalls.data());
    state.counters["draws"] = (double)tray.renderer.m_vecCalls.size();
    state.counters["allocs_per_frame"] = (double)(g_nAllocations.load() - nAllocsBefore) / (double)(nFrames ? nFrames : 1);
}
BENCHMARK(BM_OverlayFrameNothingDirty);

void BM_SameDrawCallsIssuedDirectly(benchmark::State &state)
{
    Tray_t tray;
    IOverlayRenderer *pRenderer = &tray.renderer;
    const std::vector<Call_t> vecCalls = tray.vecFrame;
    for (auto _ : state) {
        tray.renderer.m_vecCalls.clear();
        for (const Call_t &c : vecCalls) {
            switch (c.m_nOp) {
            case 0: pRenderer->DrawImage(c.m_pImage, c.v[0], c.v[1], c.v[2], c.v[3], c.c[0], c.c[1], c.c[2], c.c[3]); break;
            case 1:
                pRenderer->DrawImageRegion(c.m_pImage, c.v[0], c.v[1], c.v[2], c.v[3], c.c[0], c.c[1], c.c[2], c.c[3], c.v[4],
                                           c.v[5], c.v[6], c.v[7]);
                break;
            case 2: pRenderer->DrawImage9Grid(c.m_pImage, c.v[0], c.v[1], c.v[2], c.v[3], c.c[0], c.c[1], c.c[2], c.c[3]); break;
            default: pRenderer->FillRect(c.v[0], c.v[1], c.v[2], c.v[3], c.c[0], c.c[1], c.c[2], c.c[3]); break;
            }
        }
    }
    benchmark::DoNotOptimize(tray.renderer.m_vecCalls.data());
    state.counters["draws"] = (double)vecCalls.size();
}
BENCHMARK(BM_SameDrawCallsIssuedDirectly);

} // namespace
