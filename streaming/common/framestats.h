// Frame event times (where the time of one audio or video frame went, from the user's input on
// the client through the host to display) and the accumulators that summarise frame and link
// figures as count, average and standard deviation.
#pragma once

#include <vector>

#include "kbase/ktypes.h"

class CFrameStats;

constexpr int k_nStreamFrameEventCount = 19;
constexpr int k_nFrameAccumulatedStatCount = 19;

class CFrameEventTimes
{
public:
    CFrameEventTimes() { Clear(); }
    void Clear();

    // Time 0 is stored as 1 (0 means "not seen"). Send and DecodeBegin keep their first value.
    void SetEventTime(int nEvent, uint32 nTime);
    // The event's time; 0 when it was not seen or nEvent is out of range.
    uint32 GetEventTime(int nEvent) const { return (nEvent >= 0 && nEvent < k_nStreamFrameEventCount) ? m_rgnEventTimes[nEvent] : 0; }
    void SetFrameStartDelta(uint32 nPreviousStart);
    void SetFrameDisplayDelta(uint32 nPreviousComplete);

    // Signed milliseconds between two of the frame's events (capture end - begin, ..., complete -
    // start). No failure is reported: the value means nothing when either event was not seen
    // (time 0), so callers look at both event times first, as CFrameStats does.
    float GetCaptureDurationMS() const;
    float GetConvertDurationMS() const;
    float GetEncodeDurationMS() const;
    float GetKelvoDurationMS() const;
    float GetServerDurationMS() const;
    float GetNetworkDurationMS() const;
    float GetDecodeDurationMS() const;
    float GetDisplayDurationMS() const;
    float GetClientDurationMS() const;
    float GetFrameDurationMS() const;

    // 16.16 stream-time differences, 0 unless the frame was displayed (and carried input).
    uint32 GetInputLatency() const;
    uint32 GetGameLatency() const;
    uint32 GetRoundTripLatency() const;
    uint32 GetFrameDuration() const;

    // Events delta-coded in event order, the first one offset by nTimeOffset. On the client side
    // the host's events (2..12) and the frame size are left out.
    void BuildFrameStatsMsg(CFrameStats *pMsg, bool bClientSideOnly, uint32 nTimeOffset) const;
    // The reverse: events from their running sum; absent optional fields leave the values.
    void SetFromFrameStatsMsg(const CFrameStats &msg);

    uint16 m_nFrameID;
    uint32 m_nFrameSize;
    uint16 m_nInputMark;
    uint32 m_rgnEventTimes[k_nStreamFrameEventCount];
    int32 m_eResult;
    float m_flFrameStartDelta;
    float m_flFrameDisplayDelta;
    float m_flPingTime;
    float m_flServerBitrate;
    float m_flClientBitrate;
    float m_flLinkBandwidth;
    float m_flPacketLoss;
};

class CFrameStatAccumulator
{
public:
    CFrameStatAccumulator() { Reset(); }
    void AddSample(float flValue);
    void Calculate();
    void Reset();
    void Set(int nCount, float flAverage, float flStdDev);
    // Pools another calculated accumulator of the same statistic into this calculated one.
    void Combine(const CFrameStatAccumulator &other);

    // Whether the figures were calculated (false: count, average and deviation mean nothing yet).
    bool BCalculated() const { return m_bCalculated; }
    int GetCount() const { return m_nCount; }
    float GetAverage() const { return m_flAverage; }
    float GetStdDev() const { return m_flStdDev; }

private:
    bool m_bCalculated;
    int m_nCount;
    float m_flAverage;
    float m_flStdDev;
    float m_flTotal;
    std::vector<float> m_vecSamples;
};

class CFrameStatsAccumulators
{
public:
    enum { k_nHostSide = 1, k_nClientSide = 2 };

    void AddFrame(const CFrameEventTimes &frame, int nFlags);
    void AddConnectionStats(float flPingMS, float flServerKbps, float flClientKbps, float flLinkKbps, float flLossPercent);
    void Calculate();
    void Reset();
    CFrameStatAccumulator &operator[](int nStat) { return m_rgStats[nStat]; }
    const CFrameStatAccumulator &operator[](int nStat) const { return m_rgStats[nStat]; }

private:
    CFrameStatAccumulator m_rgStats[k_nFrameAccumulatedStatCount];
};
