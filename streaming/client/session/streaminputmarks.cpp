#include "streaming/client/session/streaminputmarks.h"

uint16 CStreamInputMarks::NewMark(uint32 unEventTime, uint32 unSendTime)
{
    uint16 nMark = (uint16)(m_nLatest + 1);
    if (nMark == 0)
        nMark = 1;
    m_nLatest = nMark;
    Mark_t &entry = m_rgMarks[nMark % k_nMarks];
    entry.m_nMark = nMark;
    entry.m_unEventTime = unEventTime;
    entry.m_unSendTime = unSendTime;
    return nMark;
}

bool CStreamInputMarks::BTakeMark(uint16 nMark, Mark_t *pMark)
{
    if (nMark == 0 || (int16)(uint16)(nMark - m_nLatest) > 0)
        return false;
    Mark_t &entry = m_rgMarks[nMark % k_nMarks];
    if (entry.m_nMark != nMark)
        return false;
    *pMark = entry;
    entry.m_nMark = 0;
    return true;
}
