// CStreamInputMarks: the marks the client puts on input it sends, so the host can name, in a
// frame, the latest input it had when it made the frame. A ring of the last 1024 marks keeps the
// event and send time of each; a frame's mark is taken once (its times go to that frame's
// record) and a mark newer than the latest one handed out, or one overwritten since, is unknown.
#pragma once

#include "kbase/ktypes.h"

class CStreamInputMarks
{
public:
    static constexpr int k_nMarks = 1024;
    struct Mark_t
    {
        uint16 m_nMark = 0;
        uint32 m_unEventTime = 0;
        uint32 m_unSendTime = 0;
    };

    // The next mark, recorded with the input's event time and its send time; never fails and
    // never returns 0 (the count skips it when it wraps).
    uint16 NewMark(uint32 unEventTime, uint32 unSendTime);
    // The mark handed out last; 0 when none was yet.
    uint16 GetLatest() const { return m_nLatest; }
    // The times of nMark, which is then forgotten; false when it is 0, newer than the latest,
    // already taken or overwritten.
    bool BTakeMark(uint16 nMark, Mark_t *pMark);

private:
    Mark_t m_rgMarks[k_nMarks];
    uint16 m_nLatest = 0;
};
