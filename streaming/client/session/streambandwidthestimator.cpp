#include "streaming/client/session/streambandwidthestimator.h"

namespace
{
double StreamTimeSeconds(uint64 t) { return (double)t / 65536.0; }
}

void CStreamBandwidthEstimator::AddFramePacket(uint32 unSendTime, uint32 unFirstRecvTime, uint32 unLastRecvTime,
                                               uint16 nFrameID, int32 cubBytes)
{
    if (m_bHaveFrame && nFrameID == m_nFrameID) {
        m_nBytes += cubBytes;
        m_unLastRecvTime = unLastRecvTime;
        return;
    }
    if (m_bHaveFrame && m_unSendTime && m_nBytes) {
        int32 nDuration = (int32)(m_unLastRecvTime - m_unSendTime);
        int32 nGap = (int32)(unSendTime - m_unLastRecvTime);
        if (nDuration > 0 && nGap >= 0) {
            AUTO_LOCK(m_Mutex);
            while (!m_Samples.empty() && m_unLastRecvTime - m_Samples.front().m_unTime > k_nWindow) {
                const Sample_t &old = m_Samples.front();
                m_unSumSpread -= old.m_unSpread;
                m_unSumDuration -= old.m_unDuration;
                m_unSumGap -= old.m_unGap;
                m_nSumBytes -= old.m_nBytes;
                m_Samples.pop_front();
                m_bExpired.store(true, std::memory_order_relaxed);
            }
            Sample_t sample = {m_unLastRecvTime, unLastRecvTime - unFirstRecvTime, (uint32)nDuration, (uint32)nGap, m_nBytes};
            m_Samples.push_back(sample);
            m_unSumSpread += sample.m_unSpread;
            m_unSumDuration += sample.m_unDuration;
            m_unSumGap += sample.m_unGap;
            m_nSumBytes += sample.m_nBytes;
            if (m_Samples.size() >= k_nMinSamples) {
                double flSeconds = StreamTimeSeconds(m_unSumDuration + m_unSumGap);
                if (flSeconds > 0)
                    m_flReceiveBitrate.store((float)(8.0 * (double)m_nSumBytes / flSeconds), std::memory_order_relaxed);
                if (m_unSumSpread != 0)
                    m_flLinkBandwidth.store((float)(8.0 * (double)m_nSumBytes / StreamTimeSeconds(m_unSumSpread)),
                                            std::memory_order_relaxed);
            }
        }
    }
    m_bHaveFrame = true;
    m_nFrameID = nFrameID;
    m_unSendTime = unSendTime;
    m_unLastRecvTime = unLastRecvTime;
    m_nBytes = cubBytes;
}

size_t CStreamBandwidthEstimator::GetSampleCount()
{
    AUTO_LOCK(m_Mutex);
    return m_Samples.size();
}
