// The detailed performance overlay's latency graph: each column averages the server, network
// and client times of the frames completed within one pixel of graph time (0.064 pixel per
// ms), drawn as three stacked lines (1 pixel = 1 ms, 0 at the bottom) into the right half of
// the 1280x256 overlay texture. The texture is a ring: the newest column moves a cursor right
// and the half is drawn in two pieces so that column sits at the right edge, instead of moving
// pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/video/streamplayerperfoverlay.h"
#include "streaming/client/player/video/frametimewindow.h"
#include "streaming/common/framestats.h"

namespace {
constexpr int k_nGraphWidth = 640;
constexpr int k_nGraphHeight = 256;

// Signed 16.16 stream-time difference in milliseconds.
float StreamDeltaMS(uint32 unLater, uint32 unEarlier)
{
    return (float)(int32)(unLater - unEarlier) * 1000.0f / 65536.0f;
}

float Wrap640(float x)
{
    while (x >= (float)k_nGraphWidth)
        x -= (float)k_nGraphWidth;
    return x;
}
} // namespace

void CStreamPlayerPerfOverlay::AddFrameToGraph(const CFrameEventTimes &times)
{
    if (!m_bDetailed || times.m_eResult != k_EStreamFrameResultDisplayed)
        return;
    uint32 t = times.GetEventTime(k_EStreamFrameEventComplete);
    GraphSample_t *pCurrent = &m_rgGraphSamples[m_nGraphSample];
    bool bNewColumn = pCurrent->m_unStartTime == 0 ||
                      (int)(m_flGraphSpeed * StreamDeltaMS(t, pCurrent->m_unStartTime)) >= 1;
    if (bNewColumn) {
        if (!m_pRoutes->BPerfSuppressed())
            DrawGraph();
        m_nGraphSample ^= 1;
        pCurrent = &m_rgGraphSamples[m_nGraphSample];
        pCurrent->Clear();
        pCurrent->m_unStartTime = t;
    }
    pCurrent->AddFrame(times.GetServerDurationMS(), times.GetNetworkDurationMS(), times.GetClientDurationMS());
}

void CStreamPlayerPerfOverlay::DrawGraph()
{
    const GraphSample_t &p = m_rgGraphSamples[m_nGraphSample];
    const GraphSample_t &q = m_rgGraphSamples[m_nGraphSample ^ 1];
    if (p.m_unStartTime == 0 || q.m_unStartTime == 0)
        return;
    float x0 = m_flGraphCursor;
    float x1 = StreamDeltaMS(p.m_unStartTime, q.m_unStartTime) * m_flGraphSpeed + x0;
    if (BSetTarget()) {
        SDL_Rect viewport{k_nGraphWidth, 0, k_nGraphWidth, k_nGraphHeight};
        SDL_RenderSetViewport(m_pRoutes->GetPerfRenderer(), &viewport);
        SDL_SetRenderDrawBlendMode(m_pRoutes->GetPerfRenderer(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 0, 0, 0, 0);
        SDL_FRect rectClear{x0 + 1, 0, ceilf(x1 - x0) + 1, (float)k_nGraphHeight};
        SDL_RenderFillRectF(m_pRoutes->GetPerfRenderer(), &rectClear);
        if (rectClear.x + rectClear.w > (float)k_nGraphWidth) {
            rectClear.x -= (float)k_nGraphWidth;
            SDL_RenderFillRectF(m_pRoutes->GetPerfRenderer(), &rectClear);
        }
        // The column being drawn next, marked in white.
        float flMark = Wrap640(roundf(x1 + 1));
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 255, 255, 255, 255);
        SDL_RenderDrawLineF(m_pRoutes->GetPerfRenderer(), flMark, 142, flMark, 255);

        auto Y = [](float v) { return std::max(255.0f - v, 0.0f); };
        float flServerQ = q.GetAverageServerMS(), flServerP = p.GetAverageServerMS();
        float flNetworkQ = flServerQ + q.GetAverageNetworkMS(), flNetworkP = flServerP + p.GetAverageNetworkMS();
        float flClientQ = flNetworkQ + q.GetAverageClientMS(), flClientP = flNetworkP + p.GetAverageClientMS();
        struct Line_t
        {
            uint8 r, g, b;
            float from, to;
        } rgLines[] = {{207, 207, 86, flServerQ, flServerP},
                       {76, 148, 255, flNetworkQ, flNetworkP},
                       {239, 79, 66, flClientQ, flClientP}};
        for (const Line_t &line : rgLines) {
            SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), line.r, line.g, line.b, 255);
            SDL_RenderDrawLineF(m_pRoutes->GetPerfRenderer(), x0, Y(line.from), x1, Y(line.to));
            if (x1 >= (float)k_nGraphWidth)
                SDL_RenderDrawLineF(m_pRoutes->GetPerfRenderer(), x0 - k_nGraphWidth, Y(line.from), x1 - k_nGraphWidth, Y(line.to));
        }
        SDL_RenderSetViewport(m_pRoutes->GetPerfRenderer(), nullptr);
        SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), nullptr);
    }
    m_flGraphCursor = Wrap640(x1);
}

void CStreamPlayerPerfOverlay::DrawGraphScale()
{
    if (m_bGraphScaleDrawn || !m_bDetailed || !m_pRoutes->GetPerfRenderer() || (!m_pRoutes->GetPerfOverlayTexture() && !m_pRoutes->GetPerfDRMSurface()))
        return;
    for (int v = 10; v <= 100; v += 10) {
        int y = 255 - v;
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 0, 0, 0, 255);
        SDL_RenderDrawLine(m_pRoutes->GetPerfRenderer(), 636, y + 1, 640, y + 1);
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 255, 255, 255, 255);
        SDL_RenderDrawLine(m_pRoutes->GetPerfRenderer(), 635, y, 639, y);
        char szLabel[16];
        snprintf(szLabel, sizeof(szLabel), "%3d", v);
        DrawText(szLabel, 607, y - 4);
    }
    DrawText("ms", 615, 141);
    m_bGraphScaleDrawn = true;
}

void CStreamPlayerPerfOverlay::ResetGraph()
{
    for (GraphSample_t &sample : m_rgGraphSamples) {
        sample.Clear();
        sample.m_unStartTime = 0;
    }
    m_nGraphSample = 0;
    m_flGraphCursor = 0;
    if (m_bDetailed)
        for (int i = 0; i < m_pRoutes->GetPerfFrameWindow().Count(); ++i)
            AddFrameToGraph(m_pRoutes->GetPerfFrameWindow().Entry(i).m_Times);
}

void CStreamPlayerPerfOverlay::BlitGraph()
{
    const SDL_Rect &r = m_rect;
    int c = (int)roundf(m_flGraphCursor);
    int nHalf = r.w / 2;
    int nFirstSource = k_nGraphWidth - (c + 1);
    int nFirstWidth = nFirstSource * nHalf / k_nGraphWidth;
    SDL_Rect src1{k_nGraphWidth + c + 1, 0, nFirstSource, k_nGraphHeight};
    SDL_Rect dst1{r.x + nHalf, r.y, nFirstWidth, r.h};
    if (nFirstSource > 0)
        SDL_RenderCopy(m_pRoutes->GetPerfRenderer(), m_pRoutes->GetPerfOverlayTexture(), &src1, &dst1);
    SDL_Rect src2{k_nGraphWidth, 0, c + 1, k_nGraphHeight};
    SDL_Rect dst2{r.x + nHalf + nFirstWidth, r.y, nHalf - nFirstWidth, r.h};
    SDL_RenderCopy(m_pRoutes->GetPerfRenderer(), m_pRoutes->GetPerfOverlayTexture(), &src2, &dst2);
}
