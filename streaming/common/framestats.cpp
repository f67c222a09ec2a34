// Frame event times and frame statistics accumulators.
#include "streaming/common/framestats.h"

#include <cmath>
#include <cstring>

#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"

namespace
{
// Signed 16.16 difference of two stream times in milliseconds.
float DeltaMS(uint32 nLater, uint32 nEarlier)
{
    int32 d = (int32)(nLater - nEarlier);
    return (float)(d >> 16) * 1000.0f + (float)(d & 0xFFFF) * 1000.0f / 65536.0f;
}

// A latency in stream-time units as milliseconds, the way the host reads them.
float LatencyMS(uint32 nValue) { return (float)(nValue & 0xFFFF) * 1000.0f / 65536.0f + (float)(uint16)(nValue >> 16) * 1000.0f; }

float DeltaOrMinimum(uint32 nLater, uint32 nEarlier)
{
    if ((int32)(nLater - nEarlier) <= 0)
        return 0.001f;
    return DeltaMS(nLater, nEarlier);
}
} // namespace

// ---- CFrameEventTimes ----------------------------------------------------------------------------

void CFrameEventTimes::Clear()
{
    m_nFrameID = 0;
    m_nFrameSize = 0;
    m_nInputMark = 0;
    memset(m_rgnEventTimes, 0, sizeof(m_rgnEventTimes));
    m_eResult = k_EStreamFrameResultPending;
    m_flFrameStartDelta = m_flFrameDisplayDelta = 0.0f;
    m_flPingTime = m_flServerBitrate = m_flClientBitrate = m_flLinkBandwidth = m_flPacketLoss = 0.0f;
}

void CFrameEventTimes::SetEventTime(int nEvent, uint32 nTime)
{
    if (nEvent < 0 || nEvent >= k_nStreamFrameEventCount)
        return;
    if ((nEvent == k_EStreamFrameEventSend || nEvent == k_EStreamFrameEventDecodeBegin) && m_rgnEventTimes[nEvent] != 0)
        return;
    m_rgnEventTimes[nEvent] = nTime ? nTime : 1;
}

void CFrameEventTimes::SetFrameStartDelta(uint32 nPreviousStart)
{
    uint32 nStart = m_rgnEventTimes[k_EStreamFrameEventStart];
    if (nStart)
        m_flFrameStartDelta = DeltaOrMinimum(nStart, nPreviousStart);
}

void CFrameEventTimes::SetFrameDisplayDelta(uint32 nPreviousComplete)
{
    uint32 nComplete = m_rgnEventTimes[k_EStreamFrameEventComplete];
    if (nComplete)
        m_flFrameDisplayDelta = DeltaOrMinimum(nComplete, nPreviousComplete);
}

#define FRAME_DURATION(name, later, earlier) \
    float CFrameEventTimes::name() const { return DeltaMS(m_rgnEventTimes[later], m_rgnEventTimes[earlier]); }
FRAME_DURATION(GetCaptureDurationMS, k_EStreamFrameEventCaptureEnd, k_EStreamFrameEventCaptureBegin)
FRAME_DURATION(GetConvertDurationMS, k_EStreamFrameEventConvertEnd, k_EStreamFrameEventConvertBegin)
FRAME_DURATION(GetEncodeDurationMS, k_EStreamFrameEventEncodeEnd, k_EStreamFrameEventEncodeBegin)
FRAME_DURATION(GetKelvoDurationMS, k_EStreamFrameEventSend, k_EStreamFrameEventConvertBegin)
FRAME_DURATION(GetServerDurationMS, k_EStreamFrameEventSend, k_EStreamFrameEventStart)
FRAME_DURATION(GetNetworkDurationMS, k_EStreamFrameEventRecv, k_EStreamFrameEventSend)
FRAME_DURATION(GetDecodeDurationMS, k_EStreamFrameEventDecodeEnd, k_EStreamFrameEventDecodeBegin)
FRAME_DURATION(GetDisplayDurationMS, k_EStreamFrameEventComplete, k_EStreamFrameEventUploadBegin)
FRAME_DURATION(GetClientDurationMS, k_EStreamFrameEventComplete, k_EStreamFrameEventRecv)
FRAME_DURATION(GetFrameDurationMS, k_EStreamFrameEventComplete, k_EStreamFrameEventStart)
#undef FRAME_DURATION

uint32 CFrameEventTimes::GetInputLatency() const
{
    uint32 nStart = m_rgnEventTimes[k_EStreamInputEventStart], nRecv = m_rgnEventTimes[k_EStreamInputEventRecv];
    if (!nStart || m_eResult != k_EStreamFrameResultDisplayed || (int32)(nRecv - nStart) <= 0)
        return 0;
    return nRecv - nStart;
}

uint32 CFrameEventTimes::GetGameLatency() const
{
    if (!m_rgnEventTimes[k_EStreamInputEventStart] || m_eResult != k_EStreamFrameResultDisplayed)
        return 0;
    return m_rgnEventTimes[k_EStreamFrameEventStart] - m_rgnEventTimes[k_EStreamInputEventRecv];
}

uint32 CFrameEventTimes::GetRoundTripLatency() const
{
    if (!m_rgnEventTimes[k_EStreamInputEventStart] || m_eResult != k_EStreamFrameResultDisplayed)
        return 0;
    return m_rgnEventTimes[k_EStreamFrameEventComplete] - m_rgnEventTimes[k_EStreamInputEventStart];
}

uint32 CFrameEventTimes::GetFrameDuration() const
{
    if (m_eResult != k_EStreamFrameResultDisplayed)
        return 0;
    return m_rgnEventTimes[k_EStreamFrameEventComplete] - m_rgnEventTimes[k_EStreamFrameEventStart];
}

void CFrameEventTimes::BuildFrameStatsMsg(CFrameStats *pMsg, bool bClientSideOnly, uint32 nTimeOffset) const
{
    pMsg->set_frame_id(m_nFrameID);
    if (!bClientSideOnly)
        pMsg->set_frame_size(m_nFrameSize);
    if (m_nInputMark)
        pMsg->set_input_mark(m_nInputMark);
    bool bFirst = true;
    uint32 nPrevious = 0;
    for (int i = 0; i < k_nStreamFrameEventCount; ++i) {
        if (bClientSideOnly && i >= k_EStreamInputEventRecv && i <= k_EStreamFrameEventSend)
            continue;
        uint32 nTime = m_rgnEventTimes[i];
        if (!nTime)
            continue;
        CFrameEvent *pEvent = pMsg->add_events();
        pEvent->set_event_id((EStreamFrameEvent)i);
        pEvent->set_timestamp(bFirst ? nTime + nTimeOffset : nTime - nPrevious);
        bFirst = false;
        nPrevious = nTime;
    }
    pMsg->set_result((EStreamFrameResult)m_eResult);
    if (m_flFrameStartDelta != 0.0f)
        pMsg->set_frame_start_delta(m_flFrameStartDelta);
    if (m_flFrameDisplayDelta != 0.0f)
        pMsg->set_frame_display_delta(m_flFrameDisplayDelta);
    if (m_flPingTime != 0.0f)
        pMsg->set_ping_time(m_flPingTime);
    if (m_flServerBitrate != 0.0f)
        pMsg->set_server_bitrate(m_flServerBitrate);
    if (m_flClientBitrate != 0.0f)
        pMsg->set_client_bitrate(m_flClientBitrate);
    if (m_flLinkBandwidth != 0.0f)
        pMsg->set_link_bandwidth(m_flLinkBandwidth);
    if (m_flPacketLoss != 0.0f)
        pMsg->set_packet_loss(m_flPacketLoss);
}

void CFrameEventTimes::SetFromFrameStatsMsg(const CFrameStats &msg)
{
    m_nFrameID = (uint16)msg.frame_id();
    if (msg.has_frame_size())
        m_nFrameSize = msg.frame_size();
    if (msg.has_input_mark())
        m_nInputMark = (uint16)msg.input_mark();
    uint32 nTime = 0;
    for (int i = 0; i < msg.events_size(); ++i) {
        nTime = i == 0 ? msg.events(i).timestamp() : nTime + msg.events(i).timestamp();
        SetEventTime(msg.events(i).event_id(), nTime);
    }
    m_eResult = msg.result();
    if (msg.has_frame_start_delta())
        m_flFrameStartDelta = msg.frame_start_delta();
    if (msg.has_frame_display_delta())
        m_flFrameDisplayDelta = msg.frame_display_delta();
    if (msg.has_ping_time())
        m_flPingTime = msg.ping_time();
    if (msg.has_server_bitrate())
        m_flServerBitrate = msg.server_bitrate();
    if (msg.has_client_bitrate())
        m_flClientBitrate = msg.client_bitrate();
    if (msg.has_link_bandwidth())
        m_flLinkBandwidth = msg.link_bandwidth();
    if (msg.has_packet_loss())
        m_flPacketLoss = msg.packet_loss();
}

// ---- CFrameStatAccumulator -----------------------------------------------------------------------

void CFrameStatAccumulator::AddSample(float flValue)
{
    AssertMsg(!m_bCalculated, "!m_bCalculated");
    m_flTotal += flValue;
    m_vecSamples.push_back(flValue);
}

void CFrameStatAccumulator::Calculate()
{
    if (m_bCalculated)
        return;
    int n = (int)m_vecSamples.size();
    m_flAverage = n >= 2 ? m_flTotal / (float)n : m_flTotal;
    m_flStdDev = 0.0f;
    if (n >= 2) {
        float flSum = 0.0f;
        for (float x : m_vecSamples)
            flSum += (x - m_flAverage) * (x - m_flAverage);
        m_flStdDev = sqrtf(flSum / (float)(n - 1));
    }
    m_nCount = n;
    m_bCalculated = true;
    m_flTotal = 0.0f;
    m_vecSamples.clear();
}

void CFrameStatAccumulator::Reset()
{
    m_bCalculated = false;
    m_nCount = 0;
    m_flAverage = m_flStdDev = m_flTotal = 0.0f;
    m_vecSamples.clear();
}

void CFrameStatAccumulator::Set(int nCount, float flAverage, float flStdDev)
{
    m_nCount = nCount;
    m_flAverage = flAverage;
    m_flStdDev = flStdDev;
    m_bCalculated = true;
}

void CFrameStatAccumulator::Combine(const CFrameStatAccumulator &other)
{
    if (other.m_nCount <= 0)
        return;
    if (m_nCount <= 0) {
        Set(other.m_nCount, other.m_flAverage, other.m_flStdDev);
        return;
    }
    double c = m_nCount, e = m_flAverage, f = m_flStdDev;
    double d = other.m_nCount, g = other.m_flAverage, h = other.m_flStdDev;
    double n = c + d;
    double m = (g * d + e * c) / n;
    double var = ((d - 1) * h * h + (c - 1) * f * f + d * (g - m) * (g - m) + c * (e - m) * (e - m)) / (n - 1);
    Set((int)n, (float)m, (float)sqrt(var > 0 ? var : 0));
}

// ---- CFrameStatsAccumulators ---------------------------------------------------------------------

void CFrameStatsAccumulators::AddFrame(const CFrameEventTimes &r, int nFlags)
{
    const uint32 *t = r.m_rgnEventTimes;
    if (nFlags & k_nHostSide) {
        if (t[k_EStreamFrameEventCaptureEnd])
            m_rgStats[k_EFrameStatCaptureDurationMS].AddSample(r.GetCaptureDurationMS());
        if (t[k_EStreamFrameEventConvertEnd])
            m_rgStats[k_EFrameStatConvertDurationMS].AddSample(r.GetConvertDurationMS());
        if (t[k_EStreamFrameEventEncodeEnd])
            m_rgStats[k_EFrameStatEncodeDurationMS].AddSample(r.GetEncodeDurationMS());
        if (t[k_EStreamFrameEventConvertBegin])
            m_rgStats[k_EFrameStatKelvoDurationMS].AddSample(r.GetKelvoDurationMS());
        if (t[k_EStreamFrameEventSend])
            m_rgStats[k_EFrameStatServerDurationMS].AddSample(r.GetServerDurationMS());
    }
    if (!(nFlags & k_nClientSide))
        return;
    if (t[k_EStreamFrameEventRecv])
        m_rgStats[k_EFrameStatNetworkDurationMS].AddSample(r.GetNetworkDurationMS());
    if (t[k_EStreamFrameEventDecodeEnd])
        m_rgStats[k_EFrameStatDecodeDurationMS].AddSample(r.GetDecodeDurationMS());
    bool bDisplayed = r.m_eResult == k_EStreamFrameResultDisplayed;
    if (bDisplayed) {
        // A frame shown without its upload marked (not drawn as the current frame) has no display
        // time: measured from 0 it would add a sample of millions of milliseconds.
        if (t[k_EStreamFrameEventUploadBegin])
            m_rgStats[k_EFrameStatDisplayDurationMS].AddSample(r.GetDisplayDurationMS());
        m_rgStats[k_EFrameStatClientDurationMS].AddSample(r.GetClientDurationMS());
        m_rgStats[k_EFrameStatFrameDurationMS].AddSample(r.GetFrameDurationMS());
        float A = r.m_flFrameStartDelta != 0.0f ? 1000.0f / r.m_flFrameStartDelta : 0.0f;
        float C = r.m_flFrameDisplayDelta != 0.0f ? 1000.0f / r.m_flFrameDisplayDelta : 0.0f;
        m_rgStats[k_EFrameStatFPS].AddSample((A - C) * (A - C) > 10000.0f ? (A < C ? A : C) : C);
    }
    if (t[k_EStreamInputEventStart] && bDisplayed) {
        m_rgStats[k_EFrameStatInputLatencyMS].AddSample(LatencyMS(r.GetInputLatency()));
        m_rgStats[k_EFrameStatGameLatencyMS].AddSample(LatencyMS(r.GetGameLatency()));
        m_rgStats[k_EFrameStatRoundTripLatencyMS].AddSample(LatencyMS(r.GetRoundTripLatency()));
    }
}

void CFrameStatsAccumulators::AddConnectionStats(float flPingMS, float flServerKbps, float flClientKbps, float flLinkKbps,
                                                 float flLossPercent)
{
    m_rgStats[k_EFrameStatPingTimeMS].AddSample(flPingMS);
    m_rgStats[k_EFrameStatServerBitrateKbitPerSec].AddSample(flServerKbps);
    m_rgStats[k_EFrameStatClientBitrateKbitPerSec].AddSample(flClientKbps);
    m_rgStats[k_EFrameStatLinkBandwidthKbitPerSec].AddSample(flLinkKbps);
    m_rgStats[k_EFrameStatPacketLossPercentage].AddSample(flLossPercent);
}

void CFrameStatsAccumulators::Calculate()
{
    for (CFrameStatAccumulator &a : m_rgStats)
        a.Calculate();
}

void CFrameStatsAccumulators::Reset()
{
    for (CFrameStatAccumulator &a : m_rgStats)
        a.Reset();
}
