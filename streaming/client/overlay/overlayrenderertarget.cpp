// COverlayRendererTarget: command recording, dirty rectangles and replay.
#include "streaming/client/overlay/overlayrenderertarget.h"

#include <cstdlib>

COverlayRendererTarget::COverlayRendererTarget(int bIncremental) : m_bIncremental(bIncremental != 0) {}

COverlayRendererTarget::~COverlayRendererTarget()
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    m_pTexture = nullptr;
    m_vecCommands.Purge();
    m_vecDirty.Purge();
}

uint32 COverlayRendererTarget::PackColor(float r, float g, float b, float a)
{
    return ((uint32)ColorByte(a) << 24) | ((uint32)ColorByte(r) << 16) | ((uint32)ColorByte(g) << 8) |
           (uint32)ColorByte(b);
}

void COverlayRendererTarget::SetRenderer(SDL_Renderer *pRenderer)
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    m_pTexture = nullptr;
    COverlayRenderer::SetRenderer(pRenderer);
    if (!pRenderer)
        return;
    m_pTexture = SDL_CreateTexture(pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, GetWidth(), GetHeight());
    m_rcBounds = {0, 0, GetWidth(), GetHeight()};
    if (m_pTexture) {
        SDL_SetTextureBlendMode(m_pTexture, m_bIncremental ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(pRenderer, m_pTexture);
        COverlayRenderer::Clear(0, 0, 0, 0);
        SDL_SetRenderTarget(pRenderer, nullptr);
    }
    Clear(0, 0, 0, 0);
    m_vecDirty.RemoveAll();
}

void COverlayRendererTarget::UpdateOutputSize()
{
    COverlayRenderer::UpdateOutputSize();
    MarkDirty({0, 0, GetWidth(), GetHeight()});
}

void COverlayRendererTarget::MarkDirty(SDL_Rect rc)
{
    SDL_Rect rcClipped;
    if (!SDL_IntersectRect(&rc, &m_rcBounds, &rcClipped))
        rcClipped = {0, 0, 0, 0};
    for (int i = 0; i < m_vecDirty.Count(); ++i) {
        if (SDL_HasIntersection(&m_vecDirty[i], &rcClipped)) {
            SDL_Rect rcUnion;
            SDL_UnionRect(&m_vecDirty[i], &rcClipped, &rcUnion);
            m_vecDirty[i] = rcUnion;
            return;
        }
    }
    m_vecDirty.AddToTail(rcClipped);
}

static bool BSameRect(const SDL_Rect &a, const SDL_Rect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

void COverlayRendererTarget::Record(const OverlayDrawCommand_t &cmd)
{
    if (m_nCommandIndex >= m_vecCommands.Count()) {
        MarkDirty(cmd.m_rc);
        m_vecCommands.AddToTail(cmd);
    } else {
        OverlayDrawCommand_t &old = m_vecCommands[m_nCommandIndex];
        bool bSame = old.m_nKind == cmd.m_nKind && old.m_nImageID == cmd.m_nImageID && old.m_unColor == cmd.m_unColor &&
                     BSameRect(old.m_rcSource, cmd.m_rcSource) && BSameRect(old.m_rc, cmd.m_rc) &&
                     old.m_x1 == cmd.m_x1 && old.m_y1 == cmd.m_y1 && old.m_x2 == cmd.m_x2 && old.m_y2 == cmd.m_y2;
        if (!bSame) {
            MarkDirty(old.m_rc);
            MarkDirty(cmd.m_rc);
            old = cmd;
        }
    }
    ++m_nCommandIndex;
}

void COverlayRendererTarget::DrawImage(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b,
                                       float a)
{
    OverlayDrawCommand_t cmd;
    cmd.m_nKind = k_EOverlayDrawImage;
    cmd.m_nImageID = pImage ? pImage->GetID() : 0;
    cmd.m_unColor = PackColor(r, g, b, a);
    cmd.m_rc = {x, y, w, h};
    Record(cmd);
}

void COverlayRendererTarget::DrawImageRegion(IOverlayImage *pImage, int sx, int sy, int sw, int sh, float r, float g,
                                             float b, float a, int dx, int dy, int dw, int dh)
{
    OverlayDrawCommand_t cmd;
    cmd.m_nKind = k_EOverlayDrawImageRegion;
    cmd.m_nImageID = pImage ? pImage->GetID() : 0;
    cmd.m_unColor = PackColor(r, g, b, a);
    cmd.m_rcSource = {sx, sy, sw, sh};
    cmd.m_rc = {dx, dy, dw, dh};
    Record(cmd);
}

void COverlayRendererTarget::DrawImage9Grid(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g,
                                            float b, float a)
{
    OverlayDrawCommand_t cmd;
    cmd.m_nKind = k_EOverlayDrawImage9Grid;
    cmd.m_nImageID = pImage ? pImage->GetID() : 0;
    cmd.m_unColor = PackColor(r, g, b, a);
    cmd.m_rc = {x, y, w, h};
    Record(cmd);
}

void COverlayRendererTarget::DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a)
{
    OverlayDrawCommand_t cmd;
    cmd.m_nKind = k_EOverlayDrawLine;
    cmd.m_unColor = PackColor(r, g, b, a);
    cmd.m_rc = {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
    cmd.m_x1 = x1;
    cmd.m_y1 = y1;
    cmd.m_x2 = x2;
    cmd.m_y2 = y2;
    Record(cmd);
}

void COverlayRendererTarget::DrawRect(int x, int y, int w, int h, float r, float g, float b, float a)
{
    OverlayDrawCommand_t cmd;
    cmd.m_nKind = k_EOverlayDrawRect;
    cmd.m_unColor = PackColor(r, g, b, a);
    cmd.m_rc = {x, y, w, h};
    Record(cmd);
}

void COverlayRendererTarget::FillRect(int x, int y, int w, int h, float r, float g, float b, float a)
{
    OverlayDrawCommand_t cmd;
    cmd.m_nKind = k_EOverlayFillRect;
    cmd.m_unColor = PackColor(r, g, b, a);
    cmd.m_rc = {x, y, w, h};
    Record(cmd);
}

void COverlayRendererTarget::Clear(float r, float g, float b, float a)
{
    OverlayDrawCommand_t cmd;
    cmd.m_nKind = k_EOverlayClear;
    cmd.m_unColor = PackColor(r, g, b, a);
    cmd.m_rc = {0, 0, GetWidth(), GetHeight()};
    Record(cmd);
}

void COverlayRendererTarget::Replay(const OverlayDrawCommand_t &cmd)
{
    const float r = ((cmd.m_unColor >> 16) & 0xFF) / 255.0f, g = ((cmd.m_unColor >> 8) & 0xFF) / 255.0f,
                b = (cmd.m_unColor & 0xFF) / 255.0f, a = ((cmd.m_unColor >> 24) & 0xFF) / 255.0f;
    // Images are found by id: one deleted since it was drawn is skipped, never read.
    IOverlayImage *pImage = nullptr;
    if (cmd.m_nKind >= k_EOverlayDrawImage && cmd.m_nKind <= k_EOverlayDrawImage9Grid) {
        pImage = cmd.m_nImageID ? FindImage(cmd.m_nImageID) : nullptr;
        if (!pImage) {
            ++m_LastStats.m_nSkippedMissing;
            return;
        }
    }
    ++m_LastStats.m_nReplayed;
    const SDL_Rect &rc = cmd.m_rc;
    switch (cmd.m_nKind) {
    case k_EOverlayDrawImage:
        COverlayRenderer::DrawImage(pImage, rc.x, rc.y, rc.w, rc.h, r, g, b, a);
        break;
    case k_EOverlayDrawImageRegion:
        COverlayRenderer::DrawImageRegion(pImage, cmd.m_rcSource.x, cmd.m_rcSource.y, cmd.m_rcSource.w,
                                          cmd.m_rcSource.h, r, g, b, a, rc.x, rc.y, rc.w, rc.h);
        break;
    case k_EOverlayDrawImage9Grid:
        COverlayRenderer::DrawImage9Grid(pImage, rc.x, rc.y, rc.w, rc.h, r, g, b, a);
        break;
    case k_EOverlayDrawLine:
        COverlayRenderer::DrawLine(cmd.m_x1, cmd.m_y1, cmd.m_x2, cmd.m_y2, r, g, b, a);
        break;
    case k_EOverlayDrawRect:
        COverlayRenderer::DrawRect(rc.x, rc.y, rc.w, rc.h, r, g, b, a);
        break;
    case k_EOverlayFillRect:
        COverlayRenderer::FillRect(rc.x, rc.y, rc.w, rc.h, r, g, b, a);
        break;
    case k_EOverlayClear:
        COverlayRenderer::Clear(r, g, b, a);
        break;
    default:
        break;
    }
}

void COverlayRendererTarget::Present()
{
    m_LastStats = PresentStats_t();
    for (int i = m_nCommandIndex; i < m_vecCommands.Count(); ++i)
        MarkDirty(m_vecCommands[i].m_rc);
    m_vecCommands.SetCount(m_nCommandIndex);

    SDL_Renderer *pRenderer = GetSDLRenderer();
    if (m_vecDirty.Count() > 0 && m_pTexture && pRenderer) {
        SDL_SetRenderTarget(pRenderer, m_pTexture);
        for (int i = 0; i < m_vecCommands.Count(); ++i) {
            const OverlayDrawCommand_t &cmd = m_vecCommands[i];
            if (cmd.m_nKind < k_EOverlayDrawImage || cmd.m_nKind > k_EOverlayClear)
                continue;
            if (m_bIncremental) {
                bool bTouches = false;
                for (int j = 0; j < m_vecDirty.Count() && !bTouches; ++j)
                    bTouches = SDL_HasIntersection(&cmd.m_rc, &m_vecDirty[j]);
                if (!bTouches)
                    continue;
            }
            Replay(cmd);
        }
        SDL_SetRenderTarget(pRenderer, nullptr);
        if (m_bIncremental) {
            for (int j = 0; j < m_vecDirty.Count(); ++j) {
                const SDL_Rect &rc = m_vecDirty[j];
                if (rc.w <= 0 || rc.h <= 0)
                    continue;
                SDL_FRect dst = {(float)rc.x, (float)rc.y, (float)rc.w, (float)rc.h};
                SDL_RenderCopyF(pRenderer, m_pTexture, &rc, &dst);
                ++m_LastStats.m_nCopied;
            }
        }
    }
    m_vecDirty.RemoveAll();
    if (!m_bIncremental && m_pTexture && pRenderer)
        SDL_RenderCopyF(pRenderer, m_pTexture, nullptr, nullptr);
    m_nCommandIndex = 0;
    Clear(0, 0, 0, 0);
}
