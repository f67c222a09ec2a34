// Link statistics of a stream connection.
#include "streaming/common/streamlinkstats.h"

#include <cmath>

#include "streaming/common/streampacket.h"

CLinkRateWindow::CLinkRateWindow() : m_Window(0x30000) {}

void CLinkRateWindow::AddBytes(uint32 nTime, int32 nBytes)
{
    m_Mutex.Lock();
    if (!m_Window.m_Entries.IsEmpty() && m_Window.m_Entries.Tail().m_nTime == nTime) {
        m_Window.m_Entries.Tail().m_nBytes += nBytes;
    } else {
        m_Window.DropOld(nTime, [this](const Entry_t &e) { m_nSum -= e.m_nBytes; });
        m_Window.m_Entries.PushItemTail({nTime, nBytes});
    }
    m_nSum += nBytes;
    m_flBitsPerSecond.store((float)((double)m_nSum * 8.0 / 3.0), std::memory_order_relaxed);
    m_Mutex.Unlock();
}

CPacketCounterWindow::CPacketCounterWindow() : m_Window(0x30000) {}

void CPacketCounterWindow::Add(uint32 nTime, uint32 nCount, bool bLost)
{
    if (!m_Window.m_Entries.IsEmpty() && m_Window.m_Entries.Tail().m_nTime == nTime &&
        (m_Window.m_Entries.Tail().m_bLost != 0) == bLost) {
        m_Window.m_Entries.Tail().m_nCount += nCount;
    } else {
        m_Window.DropOld(nTime, [this](const Entry_t &e) {
            m_nTotal.fetch_sub(e.m_nCount, std::memory_order_relaxed);
            if (e.m_bLost)
                m_nLost.fetch_sub(e.m_nCount, std::memory_order_relaxed);
        });
        m_Window.m_Entries.PushItemTail({nTime, nCount, (uint8)(bLost ? 1 : 0)});
    }
    m_nTotal.fetch_add(nCount, std::memory_order_relaxed);
    if (bLost)
        m_nLost.fetch_add(nCount, std::memory_order_relaxed);
}

float CPacketCounterWindow::GetLossPercent() const
{
    uint32 nTotal = GetTotal();
    return nTotal ? (float)GetLost() * 100.0f / (float)nTotal : 0.0f;
}

CStreamLinkStats::CStreamLinkStats(uint32 nNow)
    : m_nLastEchoTime(nNow), m_RTTSamples(0x30000), m_nMinRTTDriftTime(nNow), m_ClockOffsetSamples(0xA0000)
{
}

void CStreamLinkStats::OnRTTSample(uint32 a, uint32 b, uint32 c)
{
    if (StreamTimeBefore(a + 2 * k_nStreamTimeMillisecond, m_nLastEchoTime.load()))
        return;
    m_nLastEchoTime.store(a);
    int32 rtt = (int32)(c - a);
    uint32 sample = rtt < 0 ? 0 : (uint32)rtt;

    m_RTTSamples.DropOld(c, [this](const RTTEntry_t &e) { m_nRTTSum -= e.m_nRTT; });
    m_RTTSamples.m_Entries.PushItemTail({c, sample});
    m_nRTTSum += sample;
    m_flRTTMeanMs.store(StreamTimeToMilliseconds(m_nRTTSum / (uint32)m_RTTSamples.m_Entries.Count()),
                        std::memory_order_relaxed);

    uint32 nMin = m_nMinRTT.load();
    if (rtt > 0 && (nMin == 0 || sample < nMin)) {
        nMin = sample;
        m_nMinRTT.store(nMin);
    } else if (nMin != 0 && StreamTimeAfter(c, m_nMinRTTDriftTime)) {
        nMin += k_nStreamTimeMillisecond;
        m_nMinRTT.store(nMin);
        m_nMinRTTDriftTime = c + 0x10000 / 4;
    }

    if (sample <= nMin + k_nStreamTimeMillisecond) {
        // Stream times wrap: the offset is formed in wrapping 32-bit arithmetic.
        int32 nOffset = (int32)((b - a) - (uint32)(rtt / 2));
        m_ClockOffsetSamples.DropOld(c, [this](const OffsetEntry_t &e) { m_nOffsetSum -= e.m_nOffset; });
        m_ClockOffsetSamples.m_Entries.PushItemTail({c, nOffset});
        m_nOffsetSum += nOffset;
        m_nClockOffset.store((int32)(m_nOffsetSum / (int64)m_ClockOffsetSamples.m_Entries.Count()));
    }

    uint32 nSmoothed = m_nSmoothedRTT.load();
    m_nSmoothedRTT.store(nSmoothed == 0 ? sample : (uint32)(((uint64)nSmoothed + sample) / 2));
}

float CStreamLinkStats::GetRTTStdDevMs() const
{
    size_t n = (size_t)m_RTTSamples.m_Entries.Count();
    if (n < 2)
        return 0.0f;
    double mean = 0;
    for (size_t i = 0; i < n; ++i)
        mean += StreamTimeToMilliseconds(m_RTTSamples.Entry((int)i).m_nRTT);
    mean /= (double)n;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        double d = StreamTimeToMilliseconds(m_RTTSamples.Entry((int)i).m_nRTT) - mean;
        sum += d * d;
    }
    return (float)std::sqrt(sum / (double)(n - 1));
}
