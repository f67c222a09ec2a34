// Packet windows of the stream channels.
#include "streaming/common/streampacketwindow.h"

#include <cstring>

#include "kbase/dbg.h"

CStreamPacketWindow::~CStreamPacketWindow()
{
    if (m_pPackets) {
        for (int32 i = 0; i <= m_nMask; ++i)
            if (m_pPackets[i]) {
                m_pPackets[i]->Release();
                if (m_pSharedCount)
                    m_pSharedCount->fetch_sub(1, std::memory_order_relaxed);
            }
    }
    delete[] m_pPackets;
    delete[] m_pTimestamps;
}

void CStreamPacketWindow::Grow(uint32 nNeeded)
{
    uint32 nOld = m_nMask ? (uint32)m_nMask + 1 : 0;
    uint32 c = nOld > 64 ? nOld : 64;
    while (c < nNeeded)
        c *= 2;
    Assert((c & (c - 1)) == 0);
    CStreamPacket **pPackets = new CStreamPacket *[c]();
    uint32 *pTimes = new uint32[c]();
    if (m_pPackets) {
        for (uint16 id = m_nWindowStart; id != m_nWindowEnd; ++id) {
            pPackets[id & (c - 1)] = m_pPackets[id & m_nMask];
            pTimes[id & (c - 1)] = m_pTimestamps[id & m_nMask];
        }
    } else {
        AssertMsg(GetWindowSize() == 0 && GetPacketCount() == 0, "GetWindowSize() == 0 && GetPacketCount() == 0");
    }
    delete[] m_pPackets;
    delete[] m_pTimestamps;
    m_pPackets = pPackets;
    m_pTimestamps = pTimes;
    m_nMask = (int32)c - 1;
}

bool CStreamPacketWindow::AddPacket(CStreamPacket *pPacket)
{
    uint16 nID = pPacket->GetPacketID();
    uint16 d = (uint16)(nID - m_nWindowStart);
    if (!m_nMask || d > (uint16)m_nMask) {
        if (d > 0x3FFF)
            return false;
        Grow((uint32)d + 1);
    }
    uint32 nSlot = nID & m_nMask;
    if (m_pPackets[nSlot]) {
        Assert(pPacket->GetPacketID() == m_pPackets[nSlot]->GetPacketID());
        return false;
    }
    if (!STREAM_NEWER_PACKET_ID(m_nWindowEnd, nID))
        m_nWindowEnd = (uint16)(nID + 1);
    ++m_nCount;
    Assert(m_nCount <= kMaxWindowSize);
    pPacket->AddRef();
    if (m_pSharedCount)
        m_pSharedCount->fetch_add(1, std::memory_order_relaxed);
    m_pPackets[nSlot] = pPacket;

    uint32 t = pPacket->GetSendTime();
    uint32 nOld = m_pTimestamps[nSlot];
    if (nOld != 0 && !StreamTimeAfter(nOld, t))
        return true;
    m_pTimestamps[nSlot] = t;
    uint32 nStartSlot = m_nWindowStart & m_nMask;
    for (uint16 id = nID; (id & m_nMask) != nStartSlot;) {
        --id;
        uint32 &ts = m_pTimestamps[id & m_nMask];
        if (ts != 0 && !StreamTimeAfter(ts, t))
            break;
        ts = t;
    }
    return true;
}

void CStreamPacketWindow::ClearSlot(uint32 nSlot)
{
    if (m_pPackets[nSlot]) {
        m_pPackets[nSlot]->Release();
        m_pPackets[nSlot] = nullptr;
        --m_nCount;
        if (m_pSharedCount)
            m_pSharedCount->fetch_sub(1, std::memory_order_relaxed);
    }
    m_pTimestamps[nSlot] = 0;
}

void CStreamPacketWindow::DropFront()
{
    if (!m_nMask)
        return;
    ClearSlot(m_nWindowStart & m_nMask);
    ++m_nWindowStart;
    if (STREAM_NEWER_PACKET_ID(m_nWindowStart, m_nWindowEnd))
        m_nWindowEnd = m_nWindowStart;
}

void CStreamPacketWindow::RemoveThrough(uint16 nID)
{
    if (!m_nMask)
        return;
    int16 n = (int16)(uint16)(nID + 1 - m_nWindowStart);
    if (n > 0) {
        // An id at or past the end empties the window and leaves start at the old end: the ids
        // this side sends next stay where they were. Moving the window to id + 1 instead let one
        // ack from far ahead throw every later id out of the peer's window for the session.
        int32 nDrop = n < GetWindowSize() ? n : GetWindowSize();
        for (int32 i = 0; i < nDrop; ++i) {
            ClearSlot(m_nWindowStart & m_nMask);
            ++m_nWindowStart;
        }
    }
    while (m_nWindowStart != m_nWindowEnd && !m_pPackets[m_nWindowStart & m_nMask]) {
        m_pTimestamps[m_nWindowStart & m_nMask] = 0;
        ++m_nWindowStart;
    }
}

void CStreamPacketWindow::RemovePacket(uint16 nID)
{
    if (GetPacket(nID))
        ClearSlot(nID & m_nMask);
}

int32 CStreamPacketWindow::CountPresentFromStart() const
{
    int32 n = 0;
    if (!m_nMask)
        return 0;
    for (uint16 id = m_nWindowStart; id != m_nWindowEnd && m_pPackets[id & m_nMask]; ++id)
        ++n;
    return n;
}

CStreamPacket *CStreamPacketWindow::PopMessage(uint32 *pRetransmitSum, bool *pbDropped)
{
    if (pbDropped)
        *pbDropped = false;
    if (!m_nMask)
        return nullptr;
    CStreamPacket *pFirst = m_pPackets[m_nWindowStart & m_nMask];
    if (!pFirst || pFirst->IsFragment())
        return nullptr;
    uint32 n = pFirst->GetFragment();
    if (n > (uint32)m_nMask || n >= GetWindowSize())
        return nullptr;
    int64 cbTotal = pFirst->GetSize();
    for (uint32 i = 1; i <= n; ++i) {
        CStreamPacket *p = m_pPackets[(m_nWindowStart + i) & m_nMask];
        if (!p)
            return nullptr;
        cbTotal += p->GetPayloadSize();
    }
    bool bOK = true;
    if (n > 0) {
        // Every follower must really be a fragment of this message, and the whole must be held.
        if (cbTotal > 0x7FFFFFFF || !pFirst->EnsureCapacity((int32)cbTotal)) {
            bOK = false;
        } else {
            int32 cb = pFirst->GetSize();
            for (uint32 i = 1; i <= n; ++i) {
                CStreamPacket *p = m_pPackets[(m_nWindowStart + i) & m_nMask];
                if (!p->IsFragment() || p->GetFragment() != i - 1) {
                    bOK = false;
                    break;
                }
                int32 cbPayload = p->GetPayloadSize();
                if ((int64)cb + cbPayload > pFirst->GetCapacity()) {
                    LogMessage("Received fragment with too large data size, truncating\n");
                    bOK = false;
                    break;
                }
                memcpy(pFirst->GetData() + cb, p->GetPayload(), cbPayload);
                cb += cbPayload;
                if (StreamTimeAfter(p->m_nLastReceiveTime, pFirst->m_nLastReceiveTime)) {
                    pFirst->m_nLastReceiveTime = p->m_nLastReceiveTime;
                    if (pFirst->m_nFirstReceiveTime == 0)
                        pFirst->m_nFirstReceiveTime = p->m_nLastReceiveTime;
                }
                if (pRetransmitSum)
                    *pRetransmitSum += p->GetRetransmitCount();
            }
            if (bOK)
                pFirst->SetDataSize(cb);
        }
    }
    if (bOK && pRetransmitSum)
        *pRetransmitSum += pFirst->GetRetransmitCount();
    if (bOK)
        pFirst->AddRef();
    for (uint32 i = 0; i <= n; ++i)
        DropFront();
    if (!bOK) {
        if (pbDropped)
            *pbDropped = true;
        return nullptr;
    }
    return pFirst;
}
