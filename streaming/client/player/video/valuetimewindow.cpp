// The one-second value window: expiry through the shared sliding window, a running total, and
// the average and standard deviation computed over what is in the window when asked.
#include "streaming/client/player/video/valuetimewindow.h"

#include <cmath>

#include "kbase/dbg.h"
#include "streaming/client/player/video/timewindow.h"
#include "streaming/common/streampacket.h"

void CValueTimeWindow::AddSample(int32 nValue, uint32 unNow)
{
    DropEntriesOlderThanWindow(&m_Entries, unNow, m_unWindow,
                               [this](const ValueTimeEntry_t &entry, uint32) { m_nTotalSamples -= entry.m_nValue; });
    AssertMsg((m_nTotalSamples + nValue) >= m_nTotalSamples, "( m_nTotalSamples + *pSample ) >= m_nTotalSamples");
    m_nTotalSamples += nValue;
    m_Entries.push_back({unNow, nValue});
}

void CValueTimeWindow::AddSample(int32 nValue)
{
    AddSample(nValue, GetStreamTimestamp());
}

double CValueTimeWindow::GetAverage() const
{
    return m_Entries.empty() ? 0.0 : (double)m_nTotalSamples / (double)m_Entries.size();
}

double CValueTimeWindow::GetStandardDeviation() const
{
    if (m_Entries.empty())
        return 0.0;
    const double flAverage = GetAverage();
    double flSquares = 0.0;
    for (const ValueTimeEntry_t &entry : m_Entries)
        flSquares += (entry.m_nValue - flAverage) * (entry.m_nValue - flAverage);
    return std::sqrt(flSquares / (double)m_Entries.size());
}
