// A window of stream packets addressed by 16-bit id: a power-of-two ring of at most 0x4000
// packets with a send-time stamp per slot. One per delivery class and direction of a channel.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"
#include "streaming/common/streampacket.h"

class CStreamPacketWindow
{
public:
    static constexpr int32 kMaxWindowSize = 0x4000;

    CStreamPacketWindow() = default;
    ~CStreamPacketWindow();
    CStreamPacketWindow(const CStreamPacketWindow &) = delete;
    CStreamPacketWindow &operator=(const CStreamPacketWindow &) = delete;

    // Packets stored here are also counted in *pCounter (the connection's buffered-packet total).
    void SetSharedCounter(std::atomic<int32> *pCounter) { m_pSharedCount = pCounter; }

    // Stores the packet (one reference) at id bytes 7-8; false for duplicates, ids older than the
    // start or more than 0x3FFF ahead.
    bool AddPacket(CStreamPacket *pPacket);
    // Cumulative acknowledgement: empties every slot up to and including nID. An id at or past
    // the end empties the window with start = the old end (the ids sent next do not move); an id
    // before the start changes nothing.
    void RemoveThrough(uint16 nID);
    // The next complete message from the start with a reference for the caller, or null.
    // *pbDropped is set when a complete message could not be reassembled and was discarded.
    CStreamPacket *PopMessage(uint32 *pRetransmitSum, bool *pbDropped);
    // Empties one slot without moving the start.
    void RemovePacket(uint16 nID);
    // Empties the start slot and advances the start (end follows when passed).
    void DropFront();

    // The packet in slot nID (no reference added); null when the id lies outside the window or
    // its slot is empty.
    CStreamPacket *GetPacket(uint16 nID) const
    {
        if (!m_nMask || (uint16)(nID - m_nWindowStart) >= GetWindowSize())
            return nullptr;
        return m_pPackets[nID & m_nMask];
    }
    // Slot stamp; 0 for ids outside the storage.
    uint32 GetWindowTimestampByID(uint16 nID) const
    {
        if (!m_nMask || (uint16)(nID - m_nWindowStart) > (uint16)m_nMask)
            return 0;
        return m_pTimestamps[nID & m_nMask];
    }
    uint16 GetWindowStart() const { return m_nWindowStart; }
    uint16 GetWindowEnd() const { return m_nWindowEnd; }
    uint16 GetWindowSize() const { return (uint16)(m_nWindowEnd - m_nWindowStart); }
    int32 GetPacketCount() const { return m_nCount; }
    // Slots allocated; 0 before the first packet.
    int32 GetStorageSize() const { return m_nMask ? m_nMask + 1 : 0; }
    // Packets present in a row from the start; 0 when the start slot is empty.
    int32 CountPresentFromStart() const;

private:
    void Grow(uint32 nNeeded);
    void ClearSlot(uint32 nSlot);

    int32 m_nCount = 0;
    int32 m_nMask = 0;
    uint16 m_nWindowStart = 0;
    uint16 m_nWindowEnd = 0;
    CStreamPacket **m_pPackets = nullptr;
    uint32 *m_pTimestamps = nullptr;
    std::atomic<int32> *m_pSharedCount = nullptr;
};
