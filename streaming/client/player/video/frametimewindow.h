// The ten-second window of presented and dropped video frames: every frame the player finishes
// goes in with the stream time it was added at, entries older than the window leave when the
// next one is added, and a listener (the window's own running statistics unless replaced) takes
// every added and every removed entry into account.
#pragma once

#include <algorithm>
#include <deque>

#include "kbase/ktypes.h"
#include "streaming/common/framestats.h"

struct FrameTimeEntry_t
{
    uint32 m_unTime = 0;          // stream time the entry was added at
    CFrameEventTimes m_Times;     // the frame's event record; cleared for a dropped frame
    bool m_bDropped = false;
};

class CFrameTimeWindow
{
public:
    // What is told of each entry that enters or leaves the window.
    class IListener
    {
    public:
        virtual ~IListener() {}
        // Returns the listener's figure for the new state (the average frame duration for the
        // window's own statistics; never fails, 0 before a presented frame).
        virtual float OnFrameAdded(const FrameTimeEntry_t &entry, int nEntries) = 0;
        virtual void OnFrameRemoved(const FrameTimeEntry_t &entry, uint32 unAge) = 0;
    };

    // 0xA0000: ten seconds of 16.16 stream time.
    explicit CFrameTimeWindow(uint32 unWindow = 0xA0000);
    CFrameTimeWindow(const CFrameTimeWindow &) = delete;
    CFrameTimeWindow &operator=(const CFrameTimeWindow &) = delete;

    // Drops entries older than the window (an entry exactly the window length old stays), then
    // appends this one at unNow. Returns the listener's figure; 0 when there is no listener.
    float AddSample(const CFrameEventTimes &times, bool bDropped, uint32 unNow);
    // As AddSample, at the current stream time.
    float AddFrame(const CFrameEventTimes &times);
    float AddDroppedFrame();

    // Null: nothing is averaged. The window's own statistics are the listener at construction.
    void SetListener(IListener *pListener) { m_pListener = pListener; }
    IListener *GetListener() const { return m_pListener; }

    // Entries in the window, 0 when empty; Entry(i) oldest first, i below Count (unchecked).
    int Count() const { return (int)m_Entries.size(); }
    const FrameTimeEntry_t &Entry(int i) const { return m_Entries[(size_t)i]; }
    bool BExpired() const { return m_bExpired; }
    uint32 GetWindowLength() const { return m_unWindow; }

    // The running statistics over the entries in the window: counts, and averages in ms, 0 when
    // no frame (or latency) was averaged yet. The averages are recomputed when a frame comes in,
    // not when one leaves: a window whose frames with latency all left keeps their last average.
    int GetPresentedCount() const { return m_Stats.m_nPresented; }
    int GetDroppedCount() const { return m_Stats.m_nDropped; }
    int GetLatencyCount() const { return m_Stats.m_nWithLatency; }
    float GetAverageFrameDurationMS() const { return m_Stats.m_flAvgFrameDuration; }
    float GetAverageInputLatencyMS() const { return m_Stats.m_flAvgInputLatency; }
    float GetAverageGameLatencyMS() const { return m_Stats.m_flAvgGameLatency; }
    float GetAverageRoundTripLatencyMS() const { return m_Stats.m_flAvgRoundTripLatency; }

    // 16.16 stream-time units to milliseconds (never fails).
    static float StreamTimeToMS(uint64 v);

private:
    class CStats : public IListener
    {
    public:
        // As IListener::OnFrameAdded.
        float OnFrameAdded(const FrameTimeEntry_t &entry, int nEntries) override;
        void OnFrameRemoved(const FrameTimeEntry_t &entry, uint32 unAge) override;

        int m_nPresented = 0;
        int m_nDropped = 0;
        int m_nWithLatency = 0;
        uint64 m_ulFrameDuration = 0;
        uint64 m_ulInputLatency = 0;
        uint64 m_ulGameLatency = 0;
        uint64 m_ulRoundTripLatency = 0;
        float m_flAvgFrameDuration = 0;
        float m_flAvgInputLatency = 0;
        float m_flAvgGameLatency = 0;
        float m_flAvgRoundTripLatency = 0;
    };

    std::deque<FrameTimeEntry_t> m_Entries;
    uint32 m_unWindow;
    bool m_bExpired = false;
    CStats m_Stats;
    IListener *m_pListener;
};
