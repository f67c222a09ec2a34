// Send pacer of a stream socket: two lanes (0 unreliable data, 1 reliable data), each allowing a
// sustained rate with about 1 ms of credit saved while idle. Other packet types pass freely.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"

class CStreamPacket;

class CStreamPacer
{
public:
    CStreamPacer();
    // True when the packet's send time (just stamped) is at or after its lane's next send time.
    bool CanSend(const CStreamPacket *pPacket) const;
    // next = max(next, send time - 1 ms) + (size << 16) / rate; next = send time when the rate is 0.
    void OnPacketSent(const CStreamPacket *pPacket);
    // Gives back the advance of OnPacketSent for a packet that then was not sent (a batch whose
    // later packets the transport refused): next - (size << 16) / rate; nothing when the rate is 0.
    void OnPacketNotSent(const CStreamPacket *pPacket);
    void SetRate(int nLane, int32 nBytesPerSecond);
    int32 GetRate(int nLane) const { return m_nRate[nLane].load(); }
    uint32 GetNextSendTime(int nLane) const { return m_nNextSendTime[nLane].load(); }
    // Lane of a packet type (bits 0-6): 0, 1, or -1 for unpaced types.
    static int GetLane(uint8 nType);

private:
    std::atomic<int32> m_nRate[2];
    std::atomic<uint32> m_nNextSendTime[2];
};
