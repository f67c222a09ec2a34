// A renderer that records each frame's drawing, compares it command by command with the last
// frame, and at Present redraws only what changed into a texture of its own. Incremental mode
// copies only the changed rectangles to an output that keeps its pixels (a display plane);
// full mode blends the whole texture over the output every frame.
#pragma once

#include <SDL.h>

#include "kutil/utlvector.h"
#include "streaming/client/overlay/overlayrenderer.h"

enum EOverlayDrawCommand {
    k_EOverlayDrawImage = 1,
    k_EOverlayDrawImageRegion = 2,
    k_EOverlayDrawImage9Grid = 3,
    k_EOverlayDrawLine = 4,
    k_EOverlayDrawRect = 5,
    k_EOverlayFillRect = 6,
    k_EOverlayClear = 7,
};

struct OverlayDrawCommand_t {
    int m_nKind = 0;
    int m_nImageID = 0;  // 0 for no image
    uint32 m_unColor = 0; // alpha 24-31, red 16-23, green 8-15, blue 0-7
    SDL_Rect m_rcSource = {0, 0, 0, 0};
    SDL_Rect m_rc = {0, 0, 0, 0};
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0; // a line's end points
};

class COverlayRendererTarget : public COverlayRenderer {
public:
    explicit COverlayRendererTarget(int bIncremental);
    ~COverlayRendererTarget() override;

    void SetRenderer(SDL_Renderer *pRenderer) override;
    void UpdateOutputSize() override;
    void DrawImage(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) override;
    void DrawImageRegion(IOverlayImage *pImage, int sx, int sy, int sw, int sh, float r, float g, float b, float a,
                         int dx, int dy, int dw, int dh) override;
    void DrawImage9Grid(IOverlayImage *pImage, int x, int y, int w, int h, float r, float g, float b, float a) override;
    void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a) override;
    void DrawRect(int x, int y, int w, int h, float r, float g, float b, float a) override;
    void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) override;
    void Clear(float r, float g, float b, float a) override;
    void Present() override;

    // What the last Present did (for tests and benchmarks).
    struct PresentStats_t {
        int m_nReplayed = 0; // commands drawn into the texture
        int m_nCopied = 0;   // rectangles copied to the output
        int m_nSkippedMissing = 0; // commands whose image no longer exists
    };
    const PresentStats_t &GetLastPresentStats() const { return m_LastStats; }
    const CUtlVector<SDL_Rect> &GetDirtyRects() const { return m_vecDirty; }
    const CUtlVector<OverlayDrawCommand_t> &GetCommands() const { return m_vecCommands; }
    SDL_Texture *GetTargetTexture() const { return m_pTexture; }

    // The colour as alpha, red, green, blue bytes (each as COverlayRenderer::ColorByte); never
    // fails.
    static uint32 PackColor(float r, float g, float b, float a);

private:
    void MarkDirty(SDL_Rect rc);
    void Record(const OverlayDrawCommand_t &cmd);
    void Replay(const OverlayDrawCommand_t &cmd);

    bool m_bIncremental;
    SDL_Texture *m_pTexture = nullptr;
    int m_nCommandIndex = 0;
    CUtlVector<OverlayDrawCommand_t> m_vecCommands;
    CUtlVector<SDL_Rect> m_vecDirty;
    SDL_Rect m_rcBounds = {0, 0, 0, 0};
    PresentStats_t m_LastStats;
};
