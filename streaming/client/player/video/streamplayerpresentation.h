// CStreamPlayerPresentation: what the render pass decides and counts, a part the player core owns.
// It holds the start-up screen's state (shown, first frame seen, may end, kept up for a tip, the
// stream's start time), when the last frame was taken from the frame queue (a stalled stream is
// redrawn from the previous picture), whether a pass draws the overlays next to an accelerator that
// presents by itself, and the accounting of every frame id once: dropped ids and presented frames
// into the ten-second frame window, the presented and overlay-pass counts. It draws nothing and
// owns no frame: the frame queue's owner is IStreamPlayer (streamvideoframequeue.h), and the core
// takes frames from it and draws them through the window, overlays and performance-overlay code.
// Main thread only.
#pragma once

#include "kbase/ktypes.h"
#include "streaming/client/player/video/frametimewindow.h"
#include "streaming/client/player/video/valuetimewindow.h"

class CFrameEventTimes;

class CStreamPlayerPresentation
{
public:
    // ---- The start-up screen ----
    // Init's last step: the screen shows, no frame seen yet.
    void BeginStartupScreen();
    // Whether the screen stays up after the first frame until it may end (a tip is shown on it).
    void SetStartupKeptForTip(bool bKept) { m_bStartupLayoutElement = bKept; }
    // The start-up UI (with or without its layout element) shows until the first frame.
    void SetStartupScreenActive(bool bActive, bool bLayoutElement)
    {
        m_bStartupScreenActive = bActive;
        m_bStartupLayoutElement = bActive && bLayoutElement;
    }
    // Whether the start-up screen is showing.
    bool BStartupScreenActive() const { return m_bStartupScreenActive; }
    // Whether a frame came while the start-up screen showed.
    bool BFirstFrameSeen() const { return m_bFirstFrameSeen; }
    // Whether the start-up screen may end (a first frame has come and the user pressed something).
    bool BStartupMayEnd() const { return m_bStartupMayEnd; }
    // A key, button, touch or pen released on the start-up screen: after the first frame it may end.
    void OnStartupRelease()
    {
        if (m_bFirstFrameSeen)
            m_bStartupMayEnd = true;
    }
    // When the stream started (wall clock, seconds; 0 before).
    void SetStreamStartTime(double flSeconds) { m_flStreamStartTime = flSeconds; }
    // After a pass, with the first frame (or without video): true when the screen ends now (the
    // caller ends it); otherwise the first frame is marked seen and, two seconds after the stream
    // started (wall clock), the screen may end. False, nothing changed, while no frame came (with
    // video) or the screen is not showing.
    bool BAdvanceStartupScreen(bool bVideoEnabled, bool bTookFrame);
    // The screen ends. Whether it was showing (false: it had already ended).
    bool BEndStartupScreen();

    // ---- Frames taken from the queue ----
    // A frame with that timestamp was taken this pass.
    void OnFrameTaken(uint32 unTimestamp);
    // Whether a frame was ever taken.
    bool BFrameTaken() const { return m_bFrameTaken; }
    uint32 GetLastFrameTimestamp() const { return m_unLastFrameTimestamp; }
    // Whether the stream stalled at unNow: a frame was taken, but none for a quarter second.
    bool BStalled(uint32 unNow) const;
    // Whether the start-up screen waits a little longer for the next frame (about 20 ms after the
    // last one) before it is drawn without one.
    bool BStartupWaitsForFrame(uint32 unNow) const;
    // Whether a pass with nothing new draws anyway (never set here: false).
    bool BForcedRedraw() const { return m_bForcedRedraw; }

    // ---- Overlay passes ----
    // In a window with an accelerator that presents by itself: whether this pass draws the
    // overlays and presents, true while they are needed and for one pass after (to take the last
    // ones away).
    bool BOverlayPassFor(bool bNeededNow);
    // A pass drew (or did not draw) the overlays.
    void OnPassDrawn(bool bOverlayPass) { m_bOverlaysDrawnLastPass = bOverlayPass; }
    void CountOverlayPass() { ++m_unOverlayPasses; }
    // Passes that drew the overlays and presented through SDL.
    uint32 GetOverlayPassCount() const { return m_unOverlayPasses; }

    // ---- Accounting ----
    // The ids skipped before frame nID go into the frame window as dropped. The first id sets the
    // expectation; an id at or before the expected one (a restart that went back) resets it.
    void AccountFrameID(uint16 nID);
    // A frame was presented; its completed record, when the session had one, goes into the window.
    void AddPresentedFrame(const CFrameEventTimes *pTimes);
    uint32 GetPresentedFrameCount() const { return m_unPresentedFrames; }
    const CFrameTimeWindow &GetFrameWindow() const { return m_FrameWindow; }
    CFrameTimeWindow &FrameWindowForTesting() { return m_FrameWindow; }
    // The one-second value window the player holds beside the frame window; nothing in this
    // system adds values to it or reads them.
    const CValueTimeWindow &GetValueWindow() const { return m_ValueWindow; }

private:
    bool m_bStartupScreenActive = false;
    bool m_bFirstFrameSeen = false;
    bool m_bStartupMayEnd = false;
    bool m_bStartupLayoutElement = false;
    double m_flStreamStartTime = 0.0;
    bool m_bForcedRedraw = false;
    bool m_bFrameTaken = false;
    uint32 m_unLastFrameTimestamp = 0;
    bool m_bOverlaysDrawnLastPass = false;
    bool m_bNeededOverlayPassLastPass = false;
    uint32 m_unOverlayPasses = 0;
    uint32 m_unPresentedFrames = 0;
    uint16 m_nExpectedFrameID = 0;
    bool m_bExpectedFrameIDSet = false;
    CFrameTimeWindow m_FrameWindow;
    CValueTimeWindow m_ValueWindow;
};
