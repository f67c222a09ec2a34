// The host's side of the client's network test: which test frames go out, how large, and, in a
// bandwidth test, the search for the highest rate the link carries. The client sends the test's
// rate and frame count, reports its link once a second (packet loss, receive rate), and takes
// every target-bit-rate message as the rate now tried, the one it replaces as the last that held.
// So the host announces the starting rate, doubles it after each step the client's reports show
// carried in full, and confirms the rate by announcing it again once it is enough for any stream;
// a step that did not hold ends the search with the rate before it as the last good one. Pure
// logic on the host's thread: no clock, no socket; the host feeds it frames and reports.
#pragma once

#include "kbase/ktypes.h"

// Rate at which a search stops raising: a link that carries it streams at any quality.
constexpr uint32 k_nDemoNetTestEnoughKbps = 100000;
// Rates a test is sent at, whatever a peer asks for.
constexpr uint32 k_nDemoNetTestMinKbps = 100;
constexpr uint32 k_nDemoNetTestMaxKbps = 250000;
// One search step lasts this many seconds of frames; its verdict comes from the latest report made
// after k_flDemoNetTestReportFraction of it (the client's receive rate covers its last 3 s).
constexpr uint32 k_nDemoNetTestStepSeconds = 5;
constexpr float k_flDemoNetTestReportFraction = 0.7f;
// A step holds when the client lost at most this share of packets and received at least this
// share of the rate.
constexpr float k_flDemoNetTestMaxLossPercent = 2.0f;
constexpr float k_flDemoNetTestMinReceivedShare = 0.7f;

class CDemoNetworkTestPlan
{
public:
    // A test of nFrames frames (at least; a search sends until it ends), nFrameRate a second, at
    // nKbps (clamped to k_nDemoNetTestMinKbps..k_nDemoNetTestMaxKbps); bSearch: a bandwidth test.
    void Start(bool bSearch, uint32 nKbps, uint32 nFrameRate, uint32 nFrames);
    // The client's latest report: packet loss in percent, receive rate in kbit/s.
    void OnClientReport(float flLossPercent, float flReceiveKbps);
    // The next frame goes out: its payload size in bytes, or 0 when the test has sent all it
    // will. *pnAnnounceKbps gets a rate to announce to the client before the frame (or, with 0,
    // as the test's last word), or 0 for none.
    uint32 NextFrame(uint32 *pnAnnounceKbps);

    bool BSearching() const { return m_bSearching; }
    uint32 GetRate() const { return m_nRate; }
    // The payload size of a frame at the current rate, in bytes (at least 16; never fails).
    uint32 GetFrameBytes() const;
    uint32 GetFramesSent() const { return m_nFramesSent; }

private:
    // Ends a search step by the report taken during it.
    void FinishStep();

    bool m_bSearching = false;
    uint32 m_nRate = 0, m_nFrameRate = 60, m_nFrames = 0;
    uint32 m_nFramesSent = 0, m_nStepFrames = 0;
    // A rate to announce before the next frame (0 none).
    uint32 m_nAnnounce = 0;
    // The report of this step, once it came late enough in it.
    bool m_bStepReported = false;
    float m_flStepLoss = 0, m_flStepReceiveKbps = 0;
};
