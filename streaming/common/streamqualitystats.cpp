// Link quality statistics.
#include "streaming/common/streamqualitystats.h"

#include <cmath>

#include "streaming/common/streamframe.h"
#include "streaming/common/streampacket.h"

CStreamQualityStats::CStreamQualityStats() { m_vecWindowTimes.reserve(k_nWindowFrames); }

void CStreamQualityStats::Reset()
{
    m_nNextFrameID = 0;
    m_nFramesCounted = m_nFramesInWindow = 0;
    m_vecWindowTimes.clear();
    m_vecWindows.clear();
    m_vecRecorded.clear();
    m_nCurrentBitrate = 0;
    m_flLoss = m_flMean = m_flStdDev = 0.0f;
}

void CStreamQualityStats::AddFrame(const CStreamFrame &frame)
{
    AddFrame(frame.GetSequence(), frame.GetSendTime(), frame.GetLastReceiveTime());
}

void CStreamQualityStats::AddFrame(uint16 nFrameID, uint32 nSendTime, uint32 nReceiveTime)
{
    if ((int16)(uint16)(m_nNextFrameID - nFrameID) > 0)
        return;
    for (uint16 nMissing = m_nNextFrameID; nMissing != nFrameID; ++nMissing) {
        ++m_nFramesCounted;
        ++m_nFramesInWindow;
        if (m_pfnSampleCallback)
            m_pfnSampleCallback(m_pCallbackUserData, m_nFramesCounted - 1, true, 0.0f);
    }
    ++m_nFramesCounted;
    ++m_nFramesInWindow;
    m_nNextFrameID = (uint16)(nFrameID + 1);
    int32 nDelta = (int32)(nReceiveTime - nSendTime);
    uint32 nNetworkTime = nDelta > 0 ? (uint32)nDelta : 0;
    m_vecWindowTimes.push_back(nNetworkTime);
    if (m_bRecordSamples)
        m_vecRecorded.push_back({m_nCurrentBitrate, nNetworkTime});
    if (m_pfnSampleCallback)
        m_pfnSampleCallback(m_pCallbackUserData, m_nFramesCounted - 1, false, StreamTimeToMilliseconds(nNetworkTime));
    if (m_nFramesInWindow >= k_nWindowFrames)
        CloseWindow();
}

void CStreamQualityStats::CloseWindow()
{
    float flMean = GetWindowMean();
    m_vecWindows.push_back({GetWindowLoss(), flMean, GetWindowStdDev(flMean), m_nFramesInWindow, (uint32)m_vecWindowTimes.size()});
    m_nFramesInWindow = 0;
    m_vecWindowTimes.clear();
}

float CStreamQualityStats::GetWindowLoss() const
{
    if (m_nFramesInWindow == 0)
        return 100.0f;
    return 100.0f - (float)m_vecWindowTimes.size() * 100.0f / (float)m_nFramesInWindow;
}

float CStreamQualityStats::GetWindowMean() const
{
    if (m_vecWindowTimes.empty())
        return 0.0f;
    float flSum = 0.0f;
    for (uint32 t : m_vecWindowTimes)
        flSum += StreamTimeToMilliseconds(t);
    return flSum / (float)m_vecWindowTimes.size();
}

float CStreamQualityStats::GetWindowStdDev(float flMean) const
{
    size_t n = m_vecWindowTimes.size();
    if (n < 2)
        return 0.0f;
    float flSum = 0.0f;
    for (uint32 t : m_vecWindowTimes) {
        float x = StreamTimeToMilliseconds(t) - flMean;
        flSum += x * x;
    }
    return sqrtf(flSum / (float)(n - 1));
}

void CStreamQualityStats::Finish()
{
    // The last window joins the averages only when it holds frames: a run that ends on a window
    // boundary (a network test's 600 frames always does) would otherwise average in an empty
    // window of loss 100, mean 0 and deviation 0, halving the mean and deviation and rating a
    // clean link poor. A run without any frame still closes its one empty window.
    if (m_nFramesInWindow > 0 || m_vecWindows.empty())
        CloseWindow();
    // Weighted by what each window holds: averaged window by window, the 43 frames after a
    // stream's first 600 weighed as much as those 600, so one frame lost among them read as more
    // than 1 % for the whole stream (and a one-frame window halved the deviation).
    double flLoss = 0.0, flMean = 0.0, flDev = 0.0;
    uint64 nFrames = 0, nSamples = 0;
    for (const WindowSummary_t &w : m_vecWindows) {
        flLoss += (double)w.m_flLossPercent * w.m_nFrames;
        flMean += (double)w.m_flMeanMS * w.m_nSamples;
        flDev += (double)w.m_flStdDevMS * w.m_nSamples;
        nFrames += w.m_nFrames;
        nSamples += w.m_nSamples;
    }
    m_flLoss = nFrames ? (float)(flLoss / (double)nFrames) : 100.0f;
    m_flMean = nSamples ? (float)(flMean / (double)nSamples) : 0.0f;
    m_flStdDev = nSamples ? (float)(flDev / (double)nSamples) : 0.0f;
}

EStreamQualityRating CStreamQualityStats::RateQuality(float flMeanMS, float flStdDevMS, float flLossPercent)
{
    if (flMeanMS == 0.0f || flStdDevMS >= 16.0f || flLossPercent >= 1.0f)
        return k_EStreamQualityPoor;
    if (flStdDevMS >= 8.0f || flLossPercent >= 0.25f)
        return k_EStreamQualityFair;
    return k_EStreamQualityExcellent;
}
