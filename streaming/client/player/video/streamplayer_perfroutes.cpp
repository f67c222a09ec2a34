// The player core's side of the performance overlay part (IStreamPlayerPerfOverlayRoutes): what
// the overlay reads of the presentation, the overlay UI and the session, and what it asks of the
// session. Main thread.
#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/overlayrenderertarget.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamconnection.h"

COverlayRendererTarget *CStreamPlayer::GetPerfDRMSurfaceUI() const
{
    return m_Window.GetDRMSurface() ? dynamic_cast<COverlayRendererTarget *>(m_Overlays.GetOverlayRendererTarget()) : nullptr;
}

bool CStreamPlayer::BGetPerfLastFrameTime(uint32 *punTimestamp) const
{
    if (!m_Presentation.BFrameTaken())
        return false;
    *punTimestamp = m_Presentation.GetLastFrameTimestamp();
    return true;
}

void CStreamPlayer::GetPerfVideoSize(int *pnWidth, int *pnHeight) const
{
    *pnWidth = m_Transform.GetVideoWidth();
    *pnHeight = m_Transform.GetVideoHeight();
}

const CStreamingClientConfig &CStreamPlayer::GetPerfSettings() const
{
    return m_pClient->GetClientConfig();
}

CStreamLinkStats *CStreamPlayer::GetPerfLinkStats() const
{
    CStreamConnection *pConnection = m_pClient->GetConnection();
    return pConnection ? &pConnection->GetLinkStats() : nullptr;
}

IStreamPlayerPerfOverlayRoutes::SessionText_t CStreamPlayer::GetPerfSessionText() const
{
    SessionText_t text;
    text.m_sTransport = m_pClient->GetTransportDescription();
    text.m_bDirectUDP = m_pClient->GetUDPTransport() != nullptr;
    text.m_sDecoder = m_pClient->GetDecoderInfo();
    text.m_sEncoder = m_pClient->GetEncoderInfo();
    return text;
}

void CStreamPlayer::StorePerfOverlaySetting(bool bShown)
{
    CStreamingClientConfig config = m_pClient->GetClientConfig();
    config.set_enable_performance_overlay(bShown);
    m_pClient->SetStreamingClientConfig(config, false);
}

void CStreamPlayer::SetPerfDetailedFrameStats(bool bDetailed)
{
    m_pClient->SetDetailedFrameStats(bDetailed);
}

void CStreamPlayer::SetTargetFramerate(uint32 unNumerator, uint32 unDenominator, uint32 unReasons)
{
    LogMessage("Targeting %.2f FPS\n", unDenominator ? (double)unNumerator / (double)unDenominator : 0.0);
    m_PerfOverlay.SetSlowReasons(unReasons);
}
