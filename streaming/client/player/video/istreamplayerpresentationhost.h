// IStreamPlayerPresentationHost: what the player's window and presentation ask of the session and
// of the machine around them: the session's record of a frame's events, whether it streams, the
// high-resolution capture and debug-dump messages to the host, and the minimised window's pause.
// Main thread. CStreamPlayerPresentationHost is the real one; tests install their own
// (CStreamPlayer::SetPresentationHost).
#pragma once

#include <string>

#include "kbase/ktypes.h"

class CFrameEventTimes;

class IStreamPlayerPresentationHost
{
public:
    // A copy of the session's record of a video frame's events, taken under the record ring's lock
    // (the decode thread writes the same record). False when the session has none: *pTimes is
    // unchanged.
    virtual bool BGetVideoFrameEventTimes(uint16 nFrameID, CFrameEventTimes *pTimes) = 0;
    // Whether the session is in the streaming state.
    virtual bool BClientStreaming() = 0;
    // Asks the host to start or stop capturing at high resolution (sent as it is; the session
    // drops what it cannot send).
    virtual void SendHighResCaptureToHost(bool bEnable) = 0;
    // The window's picture as PNG to the host (empty when it could not be read).
    virtual void SendDebugDumpToHost(const std::string &sPNG) = 0;
    // The pause between passes while the window is minimised.
    virtual void SleepWhileMinimized() = 0;

protected:
    ~IStreamPlayerPresentationHost() = default;
};
