// Loads arbitrary text as an overlay layout and lays the elements out and draws them at two
// output sizes on a renderer that only counts what it is asked to do.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

class CCountingImage : public IOverlayImage {
public:
    CCountingImage(int nID, int w, int h) : m_nID(nID), m_nWidth(w), m_nHeight(h) {}
    int GetID() override { return m_nID; }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    int m_nID, m_nWidth, m_nHeight;
};

class CCountingRenderer : public IOverlayRenderer {
public:
    void SetRenderer(SDL_Renderer *) override {}
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    void UpdateOutputSize() override {}
    IOverlayImage *CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int, int) override
    {
        size_t n = 0;
        while (pszText[n])
            ++n;
        int w = (int)(n % 4096) * (nSize > 0 ? nSize % 256 : 1) / 2;
        if (nWrapWidth > 0 && w > nWrapWidth)
            w = nWrapWidth;
        return new CCountingImage(++m_nImages, w, nSize > 0 ? nSize % 4096 : 0);
    }
    IOverlayImage *CreateImageFromRGBA(const uint8 *, int w, int h) override { return new CCountingImage(++m_nImages, w, h); }
    IOverlayImage *LoadImage(const void *, uint64, int w, int h) override { return new CCountingImage(++m_nImages, w, h); }
    void DrawImage(IOverlayImage *, int, int, int, int, float, float, float, float) override { ++m_nDraws; }
    void DrawImageRegion(IOverlayImage *, int, int, int, int, float, float, float, float, int, int, int, int) override
    {
        ++m_nDraws;
    }
    void DrawImage9Grid(IOverlayImage *, int, int, int, int, float, float, float, float) override { ++m_nDraws; }
    void DrawLine(int, int, int, int, float, float, float, float) override { ++m_nDraws; }
    void DrawRect(int, int, int, int, float, float, float, float) override { ++m_nDraws; }
    void FillRect(int, int, int, int, float, float, float, float) override { ++m_nDraws; }
    void Clear(float, float, float, float) override {}
    void Present() override {}

    int m_nWidth = 1920, m_nHeight = 1080;
    int m_nImages = 0;
    long m_nDraws = 0;
};

void QuietLog(void *, int, SDL_LogPriority, const char *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    SDL_LogSetOutputFunction(QuietLog, nullptr);
    CCountingRenderer renderer;
    CUtlVector<COverlayElement *> vecElements;
    LoadOverlayLayout(&renderer, nullptr, reinterpret_cast<const char *>(data), size, &vecElements);
    for (int i = 0; i < vecElements.Count(); ++i)
        vecElements[i]->Render();
    renderer.m_nWidth = 640;
    renderer.m_nHeight = 200;
    for (int i = 0; i < vecElements.Count(); ++i) {
        vecElements[i]->OnRendererResized();
        vecElements[i]->Render();
        vecElements[i]->HitTest(0.5f, 0.5f, 4.0f);
    }
    for (int i = 0; i < vecElements.Count(); ++i)
        delete vecElements[i];
    return 0;
}
