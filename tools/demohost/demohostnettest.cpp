// The host's side of the network test: frame sizes by rate and the bandwidth search's steps.
#include "tools/demohost/demohostnettest.h"

#include <algorithm>

void CDemoNetworkTestPlan::Start(bool bSearch, uint32 nKbps, uint32 nFrameRate, uint32 nFrames)
{
    m_bSearching = bSearch;
    m_nRate = std::clamp(nKbps, k_nDemoNetTestMinKbps, k_nDemoNetTestMaxKbps);
    m_nFrameRate = std::max<uint32>(nFrameRate, 1);
    m_nFrames = nFrames;
    m_nFramesSent = m_nStepFrames = 0;
    m_bStepReported = false;
    // The client's own rate first, so that each later announcement names the one before as held.
    m_nAnnounce = bSearch ? m_nRate : 0;
}

void CDemoNetworkTestPlan::OnClientReport(float flLossPercent, float flReceiveKbps)
{
    if (!m_bSearching ||
        float(m_nStepFrames) < k_flDemoNetTestReportFraction * float(k_nDemoNetTestStepSeconds * m_nFrameRate))
        return;
    m_bStepReported = true;
    m_flStepLoss = flLossPercent;
    m_flStepReceiveKbps = flReceiveKbps;
}

void CDemoNetworkTestPlan::FinishStep()
{
    const bool bHeld = m_bStepReported && m_flStepLoss <= k_flDemoNetTestMaxLossPercent &&
                       m_flStepReceiveKbps >= k_flDemoNetTestMinReceivedShare * float(m_nRate);
    m_nStepFrames = 0;
    m_bStepReported = false;
    if (!bHeld) {
        // The rate before this one stays the client's last good rate; the rest goes at it.
        m_bSearching = false;
        m_nRate = std::max(m_nRate / 2, k_nDemoNetTestMinKbps);
        return;
    }
    if (m_nRate >= k_nDemoNetTestEnoughKbps || m_nRate >= k_nDemoNetTestMaxKbps) {
        // Announced again, the rate becomes the last good one.
        m_bSearching = false;
        m_nAnnounce = m_nRate;
        return;
    }
    m_nRate = std::min(m_nRate * 2, k_nDemoNetTestMaxKbps);
    m_nAnnounce = m_nRate;
}

uint32 CDemoNetworkTestPlan::NextFrame(uint32 *pnAnnounceKbps)
{
    *pnAnnounceKbps = 0;
    if (m_bSearching && m_nStepFrames >= k_nDemoNetTestStepSeconds * m_nFrameRate)
        FinishStep();
    // An announcement goes out even when no frame follows it (the confirmation at the end).
    *pnAnnounceKbps = m_nAnnounce;
    m_nAnnounce = 0;
    if (!m_bSearching && m_nFramesSent >= m_nFrames)
        return 0;
    ++m_nFramesSent;
    ++m_nStepFrames;
    return GetFrameBytes();
}

uint32 CDemoNetworkTestPlan::GetFrameBytes() const
{
    return uint32(std::max<uint64>(uint64(m_nRate) * 1000 / 8 / m_nFrameRate, 16));
}
