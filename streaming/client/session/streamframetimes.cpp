// The frame-timing ring under its one lock: packets create records, decoders and the player add
// events and results, the statistics report walks and clears what was completed.
#include "streaming/client/session/streamframetimes.h"

CFrameEventTimes *CStreamFrameTimes::FindLocked(int nMedium, uint16 nFrameID)
{
    if (nMedium < 0 || nMedium >= k_nMedia)
        return nullptr;
    CFrameEventTimes &slot = m_rgMedia[nMedium].m_rgFrames[nFrameID % k_nRingSize];
    if (slot.m_nFrameID != nFrameID || !slot.GetEventTime(k_EStreamFrameEventRecv))
        return nullptr;
    return &slot;
}

bool CStreamFrameTimes::BRecordPacket(int nMedium, const Packet_t &packet)
{
    if (nMedium < 0 || nMedium >= k_nMedia)
        return false;
    AUTO_LOCK(m_Mutex);
    if (CFrameEventTimes *pKnown = FindLocked(nMedium, packet.m_nFrameID)) {
        pKnown->SetEventTime(k_EStreamFrameEventRecv, packet.m_unRecv);
        return false;
    }
    CFrameEventTimes &slot = m_rgMedia[nMedium].m_rgFrames[packet.m_nFrameID % k_nRingSize];
    slot.Clear();
    slot.m_nFrameID = packet.m_nFrameID;
    slot.m_nFrameSize = packet.m_cubFrame;
    slot.SetEventTime(k_EStreamFrameEventStart, packet.m_unStart);
    slot.SetEventTime(k_EStreamFrameEventSend, packet.m_unSend);
    slot.SetEventTime(k_EStreamFrameEventRecv, packet.m_unRecv);
    return true;
}

void CStreamFrameTimes::SetInputMark(int nMedium, uint16 nFrameID, uint16 nMark, uint32 unInputStart,
                                     uint32 unInputSend, uint32 unInputRecv)
{
    AUTO_LOCK(m_Mutex);
    CFrameEventTimes *pSlot = FindLocked(nMedium, nFrameID);
    if (!pSlot)
        return;
    pSlot->m_nInputMark = nMark;
    pSlot->SetEventTime(k_EStreamInputEventStart, unInputStart);
    pSlot->SetEventTime(k_EStreamInputEventSend, unInputSend);
    pSlot->SetEventTime(k_EStreamInputEventRecv, unInputRecv);
}

void CStreamFrameTimes::SetEvent(int nMedium, uint16 nFrameID, int eEvent, uint32 unTime)
{
    AUTO_LOCK(m_Mutex);
    if (CFrameEventTimes *pSlot = FindLocked(nMedium, nFrameID))
        pSlot->SetEventTime(eEvent, unTime);
}

bool CStreamFrameTimes::BMarkCompleteLocked(int nMedium, CFrameEventTimes &slot, EStreamFrameResult eResult,
                                            uint32 unNow)
{
    if (slot.m_eResult != k_EStreamFrameResultPending)
        return false;
    slot.SetEventTime(k_EStreamFrameEventComplete, unNow);
    Medium_t &record = m_rgMedia[nMedium];
    if (record.m_unPrevFrameStart)
        slot.SetFrameStartDelta(record.m_unPrevFrameStart);
    if (slot.GetEventTime(k_EStreamFrameEventStart))
        record.m_unPrevFrameStart = slot.GetEventTime(k_EStreamFrameEventStart);
    if (record.m_unPrevDisplay)
        slot.SetFrameDisplayDelta(record.m_unPrevDisplay);
    slot.m_eResult = eResult;
    if (eResult == k_EStreamFrameResultDisplayed) {
        record.m_nLatestDisplayed = slot.m_nFrameID;
        record.m_unPrevDisplay = slot.GetEventTime(k_EStreamFrameEventComplete);
    }
    return true;
}

bool CStreamFrameTimes::BMarkComplete(int nMedium, uint16 nFrameID, EStreamFrameResult eResult, uint32 unNow)
{
    AUTO_LOCK(m_Mutex);
    CFrameEventTimes *pSlot = FindLocked(nMedium, nFrameID);
    return pSlot && BMarkCompleteLocked(nMedium, *pSlot, eResult, unNow);
}

bool CStreamFrameTimes::BGetFrame(int nMedium, uint16 nFrameID, CFrameEventTimes *pTimes) const
{
    AUTO_LOCK(m_Mutex);
    const CFrameEventTimes *pSlot = const_cast<CStreamFrameTimes *>(this)->FindLocked(nMedium, nFrameID);
    if (!pSlot)
        return false;
    *pTimes = *pSlot;
    return true;
}

int CStreamFrameTimes::ReportFrames(int nMedium, uint32 unNow,
                                    const std::function<void(const CFrameEventTimes &)> &fnReport,
                                    uint16 *pnLastReported)
{
    if (nMedium < 0 || nMedium >= k_nMedia)
        return 0;
    AUTO_LOCK(m_Mutex);
    Medium_t &record = m_rgMedia[nMedium];
    int nCounted = 0;
    while (record.m_nLastReported != record.m_nLatestDisplayed) {
        uint16 nFrameID = ++record.m_nLastReported;
        CFrameEventTimes *pSlot = FindLocked(nMedium, nFrameID);
        if (!pSlot)
            continue;
        BMarkCompleteLocked(nMedium, *pSlot, k_EStreamFrameResultDroppedLate, unNow);
        fnReport(*pSlot);
        pSlot->Clear();
        ++nCounted;
    }
    if (pnLastReported)
        *pnLastReported = record.m_nLastReported;
    return nCounted;
}
