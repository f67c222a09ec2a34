// CStreamPlayerPerfOverlay: the performance overlay, an owned part of the stream player. It keeps
// the overlay's switches (shown, detailed), the statistics it shows, its 8x8 text with the cache
// of what each line last drew, the latency graph, the status icons and the pending snapshot, and
// draws them into the 1280x256 overlay texture (or straight into the DRM overlay surface) and
// from there over the picture. Everything it reads of the window, the presentation, the session
// and the settings, and everything it asks, goes through IStreamPlayerPerfOverlayRoutes, which
// the player core implements. All on the main thread; the part owns its icon textures and
// nothing else it draws with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "kbase/ktypes.h"

class CFrameEventTimes;
class CFrameTimeWindow;
class COverlayRendererTarget;
class CStreamingClientConfig;
class CStreamLinkStats;

// What the performance overlay reads of the rest of the player and asks of it (main thread; the
// core implements it and outlives the part). Pointers returned are borrowed for the call.
class IStreamPlayerPerfOverlayRoutes
{
public:
    // The window's SDL renderer, its 1280x256 overlay texture and the DRM overlay surface; null
    // for each that does not exist (now).
    virtual SDL_Renderer *GetPerfRenderer() const = 0;
    virtual SDL_Texture *GetPerfOverlayTexture() const = 0;
    virtual SDL_Surface *GetPerfDRMSurface() const = 0;
    // Whether a window exists (a snapshot needs one).
    virtual bool BPerfHasWindow() const = 0;
    // The overlay UI's target when it draws on the DRM surface; null otherwise.
    virtual COverlayRendererTarget *GetPerfDRMSurfaceUI() const = 0;
    // Whether the start-up screen shows (the overlay is suppressed then).
    virtual bool BPerfSuppressed() const = 0;
    // The presented and dropped frames of the last seconds (never fails; empty before a frame).
    virtual const CFrameTimeWindow &GetPerfFrameWindow() const = 0;
    // The stream time of the last frame taken from the queue. False: none was taken yet
    // (*punTimestamp unchanged).
    virtual bool BGetPerfLastFrameTime(uint32 *punTimestamp) const = 0;
    // The video's size in pixels.
    virtual void GetPerfVideoSize(int *pnWidth, int *pnHeight) const = 0;
    // The session client's settings (never fails; the defaults before any were loaded).
    virtual const CStreamingClientConfig &GetPerfSettings() const = 0;
    // The connection's link statistics; null without a connection.
    virtual CStreamLinkStats *GetPerfLinkStats() const = 0;
    // The session's transport (empty when it has no description of its own or there is no
    // connection), whether a direct UDP transport is in use, and the decoder's and encoder's
    // descriptions ("UNKNOWN" until they report).
    struct SessionText_t
    {
        std::string m_sTransport;
        bool m_bDirectUDP = false;
        std::string m_sDecoder, m_sEncoder;
    };
    // The session's texts as they are now (never fails).
    virtual SessionText_t GetPerfSessionText() const = 0;
    // The controller button that opens the controller overlay (an SDL gamepad button); -1 when
    // there is none.
    virtual int GetPerfOverlayButton() = 0;
    // Keeps the shown switch in the session's settings.
    virtual void StorePerfOverlaySetting(bool bShown) = 0;
    // Asks the session for detailed frame statistics, or stops asking.
    virtual void SetPerfDetailedFrameStats(bool bDetailed) = 0;
    // Hands a PNG of the window to the host as a debug dump.
    virtual void SendPerfSnapshot(const std::string &sPNG) = 0;

protected:
    ~IStreamPlayerPerfOverlayRoutes() = default;
};

class CStreamPlayerPerfOverlay
{
public:
    // pRoutes outlives the part.
    explicit CStreamPlayerPerfOverlay(IStreamPlayerPerfOverlayRoutes *pRoutes) : m_pRoutes(pRoutes) {}
    // The icon textures must have been freed (DestroyStatusIconTextures) before the renderer went.
    ~CStreamPlayerPerfOverlay() = default;
    CStreamPlayerPerfOverlay(const CStreamPlayerPerfOverlay &) = delete;
    CStreamPlayerPerfOverlay &operator=(const CStreamPlayerPerfOverlay &) = delete;

    // Switches (main thread). Toggle: on starts detailed; bStore keeps the choice in the settings.
    void Toggle(bool bStore);
    void ToggleDetailed();
    // The stream started: shown and detailed as the settings say.
    void SetShownFromSettings(bool bShown) { m_bShown = m_bDetailed = bShown; }
    // The controller overlay's commands: 2 a snapshot, 3 the detailed page (ignored while hidden).
    void OnCommand(int nCommand);
    // F6 and F8 while the overlay is shown. True when the key was taken; false, nothing changed,
    // otherwise.
    bool HandleKey(const SDL_Event *pEvent);
    // Whether the overlay is shown / shows its detailed page.
    bool BShown() const { return m_bShown; }
    bool BDetailed() const { return m_bDetailed; }

    // Snapshot (main thread, before the present). The window's picture as PNG: empty when there
    // is no window or renderer or the pixels cannot be read or written.
    std::string CaptureWindowPNG();
    // Sends the picture as the host's debug dump, also when it is empty (the dump then carries
    // the frame statistics alone).
    void SendSnapshot() { m_pRoutes->SendPerfSnapshot(CaptureWindowPNG()); }
    // A snapshot asked for (F8 or the command) is taken once, in the next pass before the present.
    void SendPendingSnapshot();

    // The overlay's place in the output; everything is drawn again in the next pass.
    void SetRect(const SDL_Rect &rect)
    {
        m_rect = rect;
        m_bResetPending = true;
    }
    SDL_Rect GetRect() const { return m_rect; }

    // Drawing (main thread, while the renderer exists).
    void UpdateStats();
    void UpdateText();
    void Draw();
    void Reset();
    // On the DRM surface: before the overlay UI's pass, and the overlay drawn after it.
    void BeginDRMSurfaceOverlays();
    void DrawOnDRMSurface();
    // Whether the overlay draws on the DRM surface (false: through its texture in the renderer).
    bool BOnDRMSurface() const { return m_pRoutes->GetPerfDRMSurface() && !m_pRoutes->GetPerfOverlayTexture(); }
    // The overlay texture (or the DRM surface) as the render target. False: neither exists or
    // SDL refused; the target is then unchanged or none.
    bool BSetTarget();
    // ARGB8888 pixels of the 1280x256 overlay (texture or DRM surface); empty when there is
    // neither or they cannot be read. Leaves the render target at the window.
    std::vector<uint32> ReadTexture();

    // The 8x8 text: only cells that changed since the last text at (x, y) are drawn.
    // The 8 rows of a Latin-1 character; never null ("?" for one outside 32 to 255).
    static const uint8 *GetGlyph(uint32 unCodePoint);
    void DrawText(const char *pszText, int x, int y);
    void SetTextColor(uint8 r, uint8 g, uint8 b) { m_rgubTextColor[0] = r, m_rgubTextColor[1] = g, m_rgubTextColor[2] = b; }
    // The translation when the font can show it (Latin-1 only), otherwise the English text.
    static std::string Localize(const char *pszText);

    // The host's reasons for a lowered frame rate (the game's own is not shown).
    void SetSlowReasons(uint32 unReasons);
    uint32 GetSlowReasons() const { return m_unSlowReasons; }
    // The slow line for the reasons set; empty when none are set.
    std::string GetSlowReasonText() const;
    void SetPingTimeForTesting(float flMs) { m_flPingTime = flMs; }

    // Status icons: made with the renderer (a failed one is left null and never drawn), freed
    // before it goes. The row for the current state: 0 none, 1 network limited, 2 severe.
    void CreateStatusIconTextures();
    void DestroyStatusIconTextures();
    bool BHasStatusIconTextures() const { return !m_vecIconTextures.empty(); }
    int ComputeStatusIconIndex() const;
    void DrawStatusIcon();

    // The latency graph: one column per pixel of graph time, averaging its frames.
    void AddFrameToGraph(const CFrameEventTimes &times);
    void DrawGraph();
    float GetGraphCursor() const { return m_flGraphCursor; }

private:
    // The latencies of the frames in one graph column.
    struct GraphSample_t
    {
        uint32 m_unStartTime = 0; // Complete time of its first frame; 0 = empty
        // Sums of the column's frame times; the averages are all a column draws.
        float m_flServerMS = 0, m_flNetworkMS = 0, m_flClientMS = 0;
        int m_cFrames = 0;
        void AddFrame(float flServerMS, float flNetworkMS, float flClientMS)
        {
            m_flServerMS += flServerMS;
            m_flNetworkMS += flNetworkMS;
            m_flClientMS += flClientMS;
            ++m_cFrames;
        }
        // Only read of a column with frames: DrawGraph draws none of an empty one, which would
        // divide by 0 (never fails otherwise).
        float GetAverageServerMS() const { return m_flServerMS / (float)m_cFrames; }
        float GetAverageNetworkMS() const { return m_flNetworkMS / (float)m_cFrames; }
        float GetAverageClientMS() const { return m_flClientMS / (float)m_cFrames; }
        void Clear()
        {
            m_flServerMS = m_flNetworkMS = m_flClientMS = 0;
            m_cFrames = 0;
        }
    };
    // Axis ticks and labels, once after each reset (render target: the overlay texture).
    void DrawGraphScale();
    // Clears the samples and replays the frame window into them (from a reset).
    void ResetGraph();
    // The graph half of the texture, newest column at the right edge.
    void BlitGraph();

    IStreamPlayerPerfOverlayRoutes *m_pRoutes;
    bool m_bShown = false;
    bool m_bDetailed = false;
    uint32 m_unTextUpdateTime = 0;
    bool m_bResetPending = false;
    bool m_bSnapshotPending = false;
    SDL_Rect m_rect{0, 0, 0, 0};

    uint8 m_rgubTextColor[3] = {255, 255, 255};
    std::vector<std::pair<int, std::string>> m_vecTextCache;
    float m_flPingTime = 0;
    float m_flIncomingBitrate = 0, m_flVideoBitrate = 0, m_flOutgoingBitrate = 0;
    float m_flPacketLoss = 0;
    float m_flFrameRate = 0;
    uint32 m_unSlowReasons = 0;
    int m_nStatusIconIndex = 0;
    uint32 m_unStatusIconChangeTime = 0;
    std::vector<SDL_Texture *> m_vecIconTextures;

    GraphSample_t m_rgGraphSamples[2];
    int m_nGraphSample = 0;
    float m_flGraphCursor = 0;
    float m_flGraphSpeed = 0.064f; // pixels per millisecond
    bool m_bGraphScaleDrawn = false;
};
