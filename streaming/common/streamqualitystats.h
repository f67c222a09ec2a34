// Link quality from the timing of numbered frames: the network time of every received frame and
// the frames that never came, summarised in windows of 600 frames, averaged over the windows and
// rated poor, fair or excellent.
#pragma once

#include <vector>

#include "kbase/ktypes.h"

class CStreamFrame;

enum EStreamQualityRating
{
    k_EStreamQualityPoor = 0,
    k_EStreamQualityFair = 1,
    k_EStreamQualityExcellent = 2,
};

class CStreamQualityStats
{
public:
    static constexpr uint32 k_nWindowFrames = 600;
    // (user data, frame index since the reset, lost, network time in ms; 0 when lost)
    typedef void (*SampleCallback_t)(void *pUserData, uint32 nFrameIndex, bool bLost, float flNetworkTimeMS);

    struct WindowSummary_t
    {
        float m_flLossPercent;
        float m_flMeanMS;
        float m_flStdDevMS;
        uint32 m_nFrames;  // frames counted in the window, received or missing
        uint32 m_nSamples; // frames received in it
    };
    struct RecordedSample_t
    {
        uint32 m_nBitrateKbps;
        uint32 m_nNetworkTime;
    };

    CStreamQualityStats();
    void Reset();
    void SetSampleCallback(SampleCallback_t pfn, void *pUserData)
    {
        m_pfnSampleCallback = pfn;
        m_pCallbackUserData = pUserData;
    }
    void SetRecordSamples(bool b) { m_bRecordSamples = b; }
    void SetCurrentBitrate(uint32 nKbps) { m_nCurrentBitrate = nKbps; }

    // A received data frame: its sequence is the frame id; last receive time minus send time
    // (both local stream time) is its network time.
    void AddFrame(const CStreamFrame &frame);
    void AddFrame(uint16 nFrameID, uint32 nSendTime, uint32 nReceiveTime);
    void CloseWindow();
    // The open window's figures: loss in percent of the frames it expected (100 when it
    // expected none), mean network time in ms (0 when no frame arrived), and the sample standard
    // deviation around flMean (0 with fewer than two frames).
    float GetWindowLoss() const;
    float GetWindowMean() const;
    float GetWindowStdDev(float flMean) const;
    // Closes the current window when it holds frames (or when no window was closed yet) and sets
    // loss, mean and deviation to the averages over the closed windows, each window weighing as
    // many frames as it holds (its frames for the loss, its received frames for the times): a
    // short last window counts for its few frames, not for a whole window's. Without any frame,
    // loss 100 and mean and deviation 0 (rated poor).
    void Finish();

    // The rating of a measurement: Poor without a mean (nothing measured), at a deviation of 16 ms
    // or a loss of 1 % and above; Fair from 8 ms or 0.25 %; Excellent otherwise. Never fails.
    static EStreamQualityRating RateQuality(float flMeanMS, float flStdDevMS, float flLossPercent);
    // As RateQuality, for the figures Finish computed (Poor before any).
    EStreamQualityRating GetQualityRating() const { return RateQuality(m_flMean, m_flStdDev, m_flLoss); }

    uint32 GetFramesCounted() const { return m_nFramesCounted; }
    uint32 GetFramesInWindow() const { return m_nFramesInWindow; }
    const std::vector<uint32> &GetWindowTimes() const { return m_vecWindowTimes; }
    const std::vector<WindowSummary_t> &GetWindowSummaries() const { return m_vecWindows; }
    const std::vector<RecordedSample_t> &GetRecordedSamples() const { return m_vecRecorded; }
    float GetLoss() const { return m_flLoss; }
    float GetMean() const { return m_flMean; }
    float GetStdDev() const { return m_flStdDev; }

private:
    SampleCallback_t m_pfnSampleCallback = nullptr;
    void *m_pCallbackUserData = nullptr;
    uint16 m_nNextFrameID = 0;
    uint32 m_nFramesCounted = 0;
    uint32 m_nFramesInWindow = 0;
    std::vector<uint32> m_vecWindowTimes;
    std::vector<WindowSummary_t> m_vecWindows;
    bool m_bRecordSamples = false;
    uint32 m_nCurrentBitrate = 0;
    std::vector<RecordedSample_t> m_vecRecorded;
    float m_flLoss = 0.0f;
    float m_flMean = 0.0f;
    float m_flStdDev = 0.0f;
};
