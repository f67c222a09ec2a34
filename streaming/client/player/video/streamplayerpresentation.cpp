// The render pass's decisions and accounting: the start-up screen's state, stalls, overlay passes
// beside a directly presenting accelerator, and every frame id accounted once.
#include "streaming/client/player/video/streamplayerpresentation.h"

#include "kbase/platformtime.h"

namespace {
// 16.16 stream time.
constexpr int32 k_nStaleFrameTime = 0x4000;      // 0.25 s without a frame: redraw the last one
constexpr int32 k_nStartupFrameWait = 0x51e;     // about 20 ms
constexpr double k_flStartupMinimumSeconds = 2.0;
} // namespace

void CStreamPlayerPresentation::BeginStartupScreen()
{
    m_bStartupScreenActive = true;
    m_bFirstFrameSeen = false;
    m_bStartupMayEnd = false;
}

bool CStreamPlayerPresentation::BAdvanceStartupScreen(bool bVideoEnabled, bool bTookFrame)
{
    if (!m_bStartupScreenActive || (bVideoEnabled && !bTookFrame))
        return false;
    if (!m_bStartupLayoutElement || m_bStartupMayEnd)
        return true;
    m_bFirstFrameSeen = true;
    if (m_flStreamStartTime > 0.0 && GetTimeSeconds() - m_flStreamStartTime > k_flStartupMinimumSeconds)
        m_bStartupMayEnd = true;
    return false;
}

bool CStreamPlayerPresentation::BEndStartupScreen()
{
    const bool bWasActive = m_bStartupScreenActive;
    m_bStartupScreenActive = false;
    m_bStartupLayoutElement = false;
    return bWasActive;
}

void CStreamPlayerPresentation::OnFrameTaken(uint32 unTimestamp)
{
    m_bFrameTaken = true;
    m_unLastFrameTimestamp = unTimestamp;
}

bool CStreamPlayerPresentation::BStalled(uint32 unNow) const
{
    return m_bFrameTaken && (int32)(unNow - m_unLastFrameTimestamp) >= k_nStaleFrameTime;
}

bool CStreamPlayerPresentation::BStartupWaitsForFrame(uint32 unNow) const
{
    return m_bFrameTaken && (int32)(unNow - m_unLastFrameTimestamp) < k_nStartupFrameWait;
}

bool CStreamPlayerPresentation::BOverlayPassFor(bool bNeededNow)
{
    const bool bOverlayPass = bNeededNow || m_bNeededOverlayPassLastPass;
    m_bNeededOverlayPassLastPass = bNeededNow;
    return bOverlayPass;
}

void CStreamPlayerPresentation::AccountFrameID(uint16 nID)
{
    if (!m_bExpectedFrameIDSet || (int16)(uint16)(nID - (uint16)(m_nExpectedFrameID + 1)) < 0) {
        m_nExpectedFrameID = (uint16)(nID - 1);
        m_bExpectedFrameIDSet = true;
    }
    for (;;) {
        m_nExpectedFrameID = (uint16)(m_nExpectedFrameID + 1);
        if (m_nExpectedFrameID == nID)
            break;
        m_FrameWindow.AddDroppedFrame();
    }
}

void CStreamPlayerPresentation::AddPresentedFrame(const CFrameEventTimes *pTimes)
{
    ++m_unPresentedFrames;
    if (pTimes)
        m_FrameWindow.AddFrame(*pTimes);
}
