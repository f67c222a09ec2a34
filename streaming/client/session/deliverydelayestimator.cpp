// The video delivery-delay estimator.
#include "streaming/client/session/deliverydelayestimator.h"

#include "kbase/dbg.h"
#include "streaming/common/streampacket.h"

CDeliveryDelayEstimator::CDeliveryDelayEstimator(const char *pszName, int nWindow)
    : m_sName(pszName ? pszName : ""), m_nWindow(nWindow)
{
}

float CDeliveryDelayEstimator::AgeMilliseconds(uint32 unTimestamp, uint32 unNow)
{
    int32 d = (int32)(unNow - unTimestamp);
    bool bNegative = d < 0;
    uint32 u = bNegative ? (uint32)0 - (uint32)d : (uint32)d;
    float fl = (float)(u & 0xFFFF) * 1000.0f * (1.0f / 65536.0f) + (float)(u >> 16) * 1000.0f;
    return bNegative ? -fl : fl;
}

void CDeliveryDelayEstimator::AddSample(uint32 unTimestamp, uint32 unNow, bool bLog)
{
    float flAge = AgeMilliseconds(unTimestamp, unNow);
    if (flAge < 0)
        return;
    if (flAge > 150.0f) {
        m_nCount = 0;
        m_Samples.Reset();
    }
    m_Samples.AddSample(flAge);
    if (++m_nCount != m_nWindow)
        return;
    m_Samples.Calculate();
    float flAverage = m_Samples.GetAverage(), flStdDev = m_Samples.GetStdDev();
    int32 nCandidate = (int32)(flAverage + 2.0f * flStdDev);
    int32 nDelay = m_nDelay.load(std::memory_order_relaxed);
    nDelay = nDelay == 0 ? nCandidate : (nDelay + nCandidate) / 2;
    m_nDelay.store(nDelay, std::memory_order_relaxed);
    if (bLog)
        LogMessage("%s: Setting delivery delay to %dms (avg %.2fms, stddev %.2fms)\n", m_sName.c_str(), nDelay,
                   flAverage, flStdDev);
    m_nCount = 0;
    m_Samples.Reset();
}

bool CDeliveryDelayEstimator::BIsFrameDueAt(uint32 unTimestamp, uint32 unNow) const
{
    int32 nDelay = m_nDelay.load(std::memory_order_relaxed);
    if (nDelay == 0)
        return true;
    return (float)nDelay <= AgeMilliseconds(unTimestamp, unNow);
}

bool CDeliveryDelayEstimator::BIsFrameDue(uint32 unTimestamp) const
{
    return BIsFrameDueAt(unTimestamp, GetStreamTimestamp());
}

int CDeliveryDelayEstimator::GetMsUntilDue(uint32 unTimestamp) const
{
    int32 nDelay = m_nDelay.load(std::memory_order_relaxed);
    if (nDelay == 0)
        return 0;
    int n = nDelay - (int)AgeMilliseconds(unTimestamp, GetStreamTimestamp());
    return n > 0 ? n : 0;
}
