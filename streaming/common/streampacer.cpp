// Send pacer. Several threads send through one socket, so the lane times are atomics and the
// advance is a compare-and-swap loop.
#include "streaming/common/streampacer.h"

#include "streaming/common/streampacket.h"

CStreamPacer::CStreamPacer()
{
    uint32 nNow = GetStreamTimestamp();
    m_nRate[0] = 12500000;
    m_nRate[1] = 625000;
    m_nNextSendTime[0] = nNow;
    m_nNextSendTime[1] = nNow;
}

int CStreamPacer::GetLane(uint8 nType)
{
    switch (nType & 0x7F) {
    case k_EStreamPacketTypeUnreliableMessage:
    case k_EStreamPacketTypeUnreliableMessageFragment:
        return 0;
    case k_EStreamPacketTypeReliableMessage:
    case k_EStreamPacketTypeReliableMessageFragment:
        return 1;
    default:
        return -1;
    }
}

bool CStreamPacer::CanSend(const CStreamPacket *pPacket) const
{
    int nLane = GetLane(pPacket->GetPacketType());
    if (nLane < 0)
        return true;
    return (int32)(pPacket->GetSendTime() - m_nNextSendTime[nLane].load(std::memory_order_relaxed)) >= 0;
}

void CStreamPacer::OnPacketSent(const CStreamPacket *pPacket)
{
    int nLane = GetLane(pPacket->GetPacketType());
    if (nLane < 0)
        return;
    uint32 nSend = pPacket->GetSendTime();
    int32 nRate = m_nRate[nLane].load(std::memory_order_relaxed);
    uint32 nOld = m_nNextSendTime[nLane].load(std::memory_order_relaxed);
    uint32 nNew;
    do {
        if (nRate <= 0) {
            nNew = nSend;
        } else {
            uint32 nFloor = nSend - k_nStreamTimeMillisecond;
            uint32 nBase = StreamTimeAfter(nFloor, nOld) ? nFloor : nOld;
            nNew = nBase + (uint32)(((uint64)(uint32)pPacket->GetSize() << 16) / (uint64)nRate);
        }
    } while (!m_nNextSendTime[nLane].compare_exchange_weak(nOld, nNew, std::memory_order_relaxed));
}

void CStreamPacer::OnPacketNotSent(const CStreamPacket *pPacket)
{
    int nLane = GetLane(pPacket->GetPacketType());
    int32 nRate = nLane < 0 ? 0 : m_nRate[nLane].load(std::memory_order_relaxed);
    if (nRate <= 0)
        return;
    m_nNextSendTime[nLane].fetch_sub((uint32)(((uint64)(uint32)pPacket->GetSize() << 16) / (uint64)nRate), std::memory_order_relaxed);
}

void CStreamPacer::SetRate(int nLane, int32 nBytesPerSecond)
{
    if (nLane == 0 || nLane == 1)
        m_nRate[nLane].store(nBytesPerSecond);
}
