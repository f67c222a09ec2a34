// Test helpers of the overlay suites: a renderer that records every call instead of drawing,
// and a capture of the log lines the overlay code writes.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "streaming/client/overlay/ioverlayrenderer.h"

// 1280 x 960 has a UI scale of exactly 1, so design units are pixels at that size.
constexpr int k_nScale1W = 1280, k_nScale1H = 960;

class CFakeOverlayImage : public IOverlayImage {
public:
    CFakeOverlayImage(int nID, int w, int h, std::string strWhat, int *pnLive)
        : m_nID(nID), m_nWidth(w), m_nHeight(h), m_strWhat(std::move(strWhat)), m_pnLive(pnLive)
    {
        ++*m_pnLive;
    }
    ~CFakeOverlayImage() override { --*m_pnLive; }
    int GetID() override { return m_nID; }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }

    int m_nID, m_nWidth, m_nHeight;
    std::string m_strWhat; // "text:<text>@<size>" or "image:<w>x<h>"
    int *m_pnLive;
};

struct OverlayCall_t {
    std::string m_strOp;
    CFakeOverlayImage *m_pImage = nullptr;
    int v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float c[4] = {0, 0, 0, 0};
    std::string ToString() const;
};

inline std::string OverlayCall_t::ToString() const
{
    char sz[256];
    std::string strImage = m_pImage ? m_pImage->m_strWhat : std::string("-");
    if (m_strOp == "DrawImageRegion")
        snprintf(sz, sizeof(sz), "%s %s src(%d,%d %dx%d) dst(%d,%d %dx%d) rgba(%.2f,%.2f,%.2f,%.2f)", m_strOp.c_str(),
                 strImage.c_str(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], c[0], c[1], c[2], c[3]);
    else if (m_strOp == "FillRect" || m_strOp == "DrawRect")
        snprintf(sz, sizeof(sz), "%s (%d,%d %dx%d) rgba(%.2f,%.2f,%.2f,%.2f)", m_strOp.c_str(), v[0], v[1], v[2], v[3],
                 c[0], c[1], c[2], c[3]);
    else
        snprintf(sz, sizeof(sz), "%s %s (%d,%d %dx%d) rgba(%.2f,%.2f,%.2f,%.2f)", m_strOp.c_str(), strImage.c_str(), v[0],
                 v[1], v[2], v[3], c[0], c[1], c[2], c[3]);
    return sz;
}

// Records every draw call. Text images get the size that m_fnTextSize chooses (default: 8 px a
// character wide and the font size tall); raster and SVG images get the size asked for.
class CRecordingRenderer : public IOverlayRenderer {
public:
    CRecordingRenderer(int w = 1920, int h = 1080) : m_nWidth(w), m_nHeight(h) {}
    ~CRecordingRenderer() override {}

    void SetRenderer(SDL_Renderer *) override {}
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    void UpdateOutputSize() override {}
    IOverlayImage *CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int nStyle, int nAlign) override
    {
        char sz[64];
        snprintf(sz, sizeof(sz), "size=%d wrap=%d style=%d align=%d", nSize, nWrapWidth, nStyle, nAlign);
        m_vecTextRequests.push_back(std::string(pszText) + " " + sz);
        if (m_bFailText)
            return nullptr;
        int w = (int)strlen(pszText) * 8, h = nSize;
        if (m_fnTextSize)
            m_fnTextSize(pszText, nSize, nWrapWidth, w, h);
        return new CFakeOverlayImage(++m_nNextID, w, h, std::string("text:") + pszText + "@" + std::to_string(nSize),
                                     &m_nLiveImages);
    }
    IOverlayImage *CreateImageFromRGBA(const uint8 *, int w, int h) override
    {
        return new CFakeOverlayImage(++m_nNextID, w, h, "rgba:" + std::to_string(w) + "x" + std::to_string(h),
                                     &m_nLiveImages);
    }
    IOverlayImage *LoadImage(const void *pData, uint64, int w, int h) override
    {
        m_vecLoads.push_back({pData, w, h});
        int nw = w ? w : 64, nh = h ? h : 64;
        return new CFakeOverlayImage(++m_nNextID, nw, nh, "image:" + std::to_string(nw) + "x" + std::to_string(nh),
                                     &m_nLiveImages);
    }
    void DrawImage(IOverlayImage *p, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Record("DrawImage", p, {x, y, w, h}, r, g, b, a);
    }
    void DrawImageRegion(IOverlayImage *p, int sx, int sy, int sw, int sh, float r, float g, float b, float a, int dx,
                         int dy, int dw, int dh) override
    {
        Record("DrawImageRegion", p, {sx, sy, sw, sh, dx, dy, dw, dh}, r, g, b, a);
    }
    void DrawImage9Grid(IOverlayImage *p, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Record("DrawImage9Grid", p, {x, y, w, h}, r, g, b, a);
    }
    void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a) override
    {
        Record("DrawLine", nullptr, {x1, y1, x2, y2}, r, g, b, a);
    }
    void DrawRect(int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Record("DrawRect", nullptr, {x, y, w, h}, r, g, b, a);
    }
    void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Record("FillRect", nullptr, {x, y, w, h}, r, g, b, a);
    }
    void Clear(float r, float g, float b, float a) override { Record("Clear", nullptr, {}, r, g, b, a); }
    void Present() override {}

    std::vector<std::string> CallStrings() const
    {
        std::vector<std::string> v;
        for (const OverlayCall_t &c : m_vecCalls)
            v.push_back(c.ToString());
        return v;
    }

    struct Load_t {
        const void *m_pData;
        int w, h;
    };
    int m_nWidth, m_nHeight;
    int m_nNextID = 0;
    int m_nLiveImages = 0;
    bool m_bFailText = false;
    bool m_bRecord = true;
    std::function<void(const char *, int, int, int &, int &)> m_fnTextSize;
    std::vector<OverlayCall_t> m_vecCalls;
    std::vector<std::string> m_vecTextRequests;
    std::vector<Load_t> m_vecLoads;

private:
    void Record(const char *pszOp, IOverlayImage *p, std::initializer_list<int> vals, float r, float g, float b, float a)
    {
        if (!m_bRecord)
            return;
        OverlayCall_t call;
        call.m_strOp = pszOp;
        call.m_pImage = static_cast<CFakeOverlayImage *>(p);
        int i = 0;
        for (int v : vals)
            call.v[i++] = v;
        call.c[0] = r;
        call.c[1] = g;
        call.c[2] = b;
        call.c[3] = a;
        m_vecCalls.push_back(call);
    }
};

// Captures the SDL log lines written while it lives.
class COverlayLogCapture {
public:
    COverlayLogCapture()
    {
        SDL_LogGetOutputFunction(&m_pfnOld, &m_pvOld);
        SDL_LogSetOutputFunction(&COverlayLogCapture::Output, this);
    }
    ~COverlayLogCapture() { SDL_LogSetOutputFunction(m_pfnOld, m_pvOld); }
    int Count(const std::string &strNeedle) const
    {
        int n = 0;
        for (const std::string &s : m_vecLines)
            if (s.find(strNeedle) != std::string::npos)
                ++n;
        return n;
    }
    std::vector<std::string> m_vecLines;

private:
    static void Output(void *pv, int, SDL_LogPriority, const char *pszMessage)
    {
        static_cast<COverlayLogCapture *>(pv)->m_vecLines.push_back(pszMessage);
    }
    SDL_LogOutputFunction m_pfnOld = nullptr;
    void *m_pvOld = nullptr;
};
