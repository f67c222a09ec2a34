#include "streaming/client/player/video/frametimewindow.h"

#include "streaming/client/player/video/timewindow.h"

#include "kelvomessages_farcast.pb.h"
#include "streaming/common/streampacket.h"

CFrameTimeWindow::CFrameTimeWindow(uint32 unWindow) : m_unWindow(unWindow), m_pListener(&m_Stats) {}

float CFrameTimeWindow::StreamTimeToMS(uint64 v)
{
    return (float)((double)(v & 0xffff) * 1000.0 / 65536.0 + (double)(v >> 16) * 1000.0);
}

float CFrameTimeWindow::AddSample(const CFrameEventTimes &times, bool bDropped, uint32 unNow)
{
    if (DropEntriesOlderThanWindow(&m_Entries, unNow, m_unWindow, [this](const FrameTimeEntry_t &entry, uint32 unAge) {
            if (m_pListener)
                m_pListener->OnFrameRemoved(entry, unAge);
        }))
        m_bExpired = true;
    FrameTimeEntry_t &entry = m_Entries.emplace_back();
    entry.m_unTime = unNow;
    entry.m_Times = times;
    entry.m_bDropped = bDropped;
    if (!m_pListener)
        return 0.0f;
    return m_pListener->OnFrameAdded(entry, (int)m_Entries.size());
}

float CFrameTimeWindow::AddFrame(const CFrameEventTimes &times)
{
    return AddSample(times, false, GetStreamTimestamp());
}

float CFrameTimeWindow::AddDroppedFrame()
{
    return AddSample(CFrameEventTimes(), true, GetStreamTimestamp());
}

namespace {
bool BHasLatency(const CFrameEventTimes &t)
{
    return t.GetEventTime(k_EStreamInputEventStart) != 0 && t.m_eResult == k_EStreamFrameResultDisplayed;
}
} // namespace

float CFrameTimeWindow::CStats::OnFrameAdded(const FrameTimeEntry_t &entry, int)
{
    if (entry.m_bDropped) {
        ++m_nDropped;
        return m_flAvgFrameDuration;
    }
    const CFrameEventTimes &t = entry.m_Times;
    ++m_nPresented;
    m_ulFrameDuration += t.GetFrameDuration();
    m_flAvgFrameDuration = StreamTimeToMS(m_ulFrameDuration / (uint64)m_nPresented);
    if (BHasLatency(t)) {
        ++m_nWithLatency;
        m_ulInputLatency += t.GetInputLatency();
        m_ulGameLatency += t.GetGameLatency();
        m_ulRoundTripLatency += t.GetRoundTripLatency();
        m_flAvgInputLatency = StreamTimeToMS(m_ulInputLatency / (uint64)m_nWithLatency);
        m_flAvgGameLatency = StreamTimeToMS(m_ulGameLatency / (uint64)m_nWithLatency);
        m_flAvgRoundTripLatency = StreamTimeToMS(m_ulRoundTripLatency / (uint64)m_nWithLatency);
    }
    return m_flAvgFrameDuration;
}

void CFrameTimeWindow::CStats::OnFrameRemoved(const FrameTimeEntry_t &entry, uint32)
{
    if (entry.m_bDropped) {
        if (m_nDropped > 0)
            --m_nDropped;
        return;
    }
    const CFrameEventTimes &t = entry.m_Times;
    if (m_nPresented > 0)
        --m_nPresented;
    m_ulFrameDuration -= std::min<uint64>(m_ulFrameDuration, t.GetFrameDuration());
    if (BHasLatency(t)) {
        if (m_nWithLatency > 0)
            --m_nWithLatency;
        m_ulInputLatency -= std::min<uint64>(m_ulInputLatency, t.GetInputLatency());
        m_ulGameLatency -= std::min<uint64>(m_ulGameLatency, t.GetGameLatency());
        m_ulRoundTripLatency -= std::min<uint64>(m_ulRoundTripLatency, t.GetRoundTripLatency());
    }
}
