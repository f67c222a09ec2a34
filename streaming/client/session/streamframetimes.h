// CStreamFrameTimes: the timing records of the latest frames of each medium (audio, video and
// the two others the protocol numbers), a ring of 240 per medium indexed by frame id, with what
// the frame statistics need between frames: the previous frame's start and display times, the
// latest displayed frame and the last one reported to the host.
#pragma once

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/framestats.h"

class CStreamFrameTimes
{
public:
    static constexpr int k_nMedia = 4;
    static constexpr int k_nRingSize = 240;
    struct Medium_t
    {
        uint32 m_unPrevFrameStart = 0;
        uint32 m_unPrevDisplay = 0;
        uint16 m_nLatestDisplayed = 0;
        uint16 m_nLastReported = 0;
        CFrameEventTimes m_rgFrames[k_nRingSize];
    };

    // The ring slot of a frame id, whatever frame it holds now; nMedium must be valid.
    CFrameEventTimes &Slot(int nMedium, uint16 nFrameID) { return m_rgMedia[nMedium].m_rgFrames[nFrameID % k_nRingSize]; }
    // The record of that frame when its slot holds it and it was received; null otherwise or
    // for a medium out of range.
    CFrameEventTimes *Find(int nMedium, uint16 nFrameID)
    {
        if (nMedium < 0 || nMedium >= k_nMedia)
            return nullptr;
        CFrameEventTimes &slot = Slot(nMedium, nFrameID);
        if (slot.m_nFrameID != nFrameID || !slot.GetEventTime(k_EStreamFrameEventRecv))
            return nullptr;
        return &slot;
    }
    Medium_t &Medium(int nMedium) { return m_rgMedia[nMedium]; }

private:
    Medium_t m_rgMedia[k_nMedia];
};
