// CStreamFrameTimes: the timing records of the latest frames of each medium (audio, video and
// the two others the protocol numbers), a ring of 240 per medium indexed by frame id, with what
// the frame statistics need between frames: the previous frame's start and display times, the
// latest displayed frame and the last one reported to the host.
//
// Three threads write these records: the stream sockets thread creates a frame's record when its
// first packet arrives, the decode thread adds decode events and drops frames it cannot decode,
// and the main thread adds the player's upload events, completes presented frames and reports
// them. The ring is the one owner of that state and one mutex guards all of it: no record leaves
// the ring by address, readers get a copy.
#pragma once

#include <functional>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/framestats.h"

class CStreamFrameTimes
{
public:
    static constexpr int k_nMedia = 4;
    static constexpr int k_nRingSize = 240;

    // What the sockets thread knows of a frame when one of its packets arrives.
    struct Packet_t
    {
        uint16 m_nFrameID = 0;
        uint32 m_cubFrame = 0;    // payload bytes, the frame size of a new record
        uint32 m_unStart = 0;     // the host's frame start, local stream time
        uint32 m_unSend = 0;      // the host's send time, local stream time
        uint32 m_unRecv = 0;      // our arrival time
    };

    // Sockets thread. Records a packet: when the frame's slot already holds the received frame,
    // only its Recv event moves; otherwise the slot is cleared and takes the frame. True when the
    // frame took its slot anew (its input mark may then be applied), false when it was known.
    // nMedium out of range records nothing and returns false.
    bool BRecordPacket(int nMedium, const Packet_t &packet);

    // Sockets thread, right after BRecordPacket returned true for the frame. Stores the input
    // mark that the host echoed with the frame and that mark's three input events; nothing when
    // the slot holds another frame by now.
    void SetInputMark(int nMedium, uint16 nFrameID, uint16 nMark, uint32 unInputStart, uint32 unInputSend,
                      uint32 unInputRecv);

    // Any thread (decode thread, main thread). Sets one event of a received frame; nothing when
    // its slot holds no such frame.
    void SetEvent(int nMedium, uint16 nFrameID, int eEvent, uint32 unTime);

    // Any thread (decode thread for frames it drops, main thread for presented ones). Completes a
    // received frame that is still pending: Complete = unNow, the start and display deltas from
    // the previous frames, the result; a Displayed frame becomes the latest displayed. False,
    // changing nothing, when the slot holds no such frame or the frame has a result already.
    bool BMarkComplete(int nMedium, uint16 nFrameID, EStreamFrameResult eResult, uint32 unNow);

    // Any thread. A copy of a received frame's record; false, leaving *pTimes as it was, when its
    // slot holds no such frame (or nMedium is out of range).
    bool BGetFrame(int nMedium, uint16 nFrameID, CFrameEventTimes *pTimes) const;

    // Main thread (the statistics report). Walks the frames after the last reported one up to the
    // latest displayed one, in id order: a received frame still pending is first completed as
    // DroppedLate at unNow, then handed to fnReport and cleared; ids without a record are
    // skipped. The walk holds the lock, so fnReport must only read the record. Returns how many
    // frames were handed on; *pnLastReported (may be null) receives the new last reported id.
    int ReportFrames(int nMedium, uint32 unNow, const std::function<void(const CFrameEventTimes &)> &fnReport,
                     uint16 *pnLastReported);

private:
    struct Medium_t
    {
        uint32 m_unPrevFrameStart = 0;
        uint32 m_unPrevDisplay = 0;
        uint16 m_nLatestDisplayed = 0;
        uint16 m_nLastReported = 0;
        CFrameEventTimes m_rgFrames[k_nRingSize];
    };

    // The record of a received frame held by its slot, or null; the lock must be held.
    CFrameEventTimes *FindLocked(int nMedium, uint16 nFrameID);
    // Completes the slot's frame with its result; the lock must be held. False, slot unchanged,
    // when the frame already has a result.
    bool BMarkCompleteLocked(int nMedium, CFrameEventTimes &slot, EStreamFrameResult eResult, uint32 unNow);

    mutable CThreadMutex m_Mutex;
    Medium_t m_rgMedia[k_nMedia];
};
