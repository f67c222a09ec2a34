// Where the microphone encoder sends what it encodes: the stream's microphone channel.
//
// Declared here, in the session layer, so that the encoder works without knowing CStreamClient;
// the session client implements it, tests record it. The player opens and closes the encoder on
// the main thread and feeds it on the audio capture thread, and keeps the two from overlapping; the
// session guards its channel against the main thread's own changes (a stop, a disconnect).
#pragma once

#include <string>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

class IStreamMicrophoneSender
{
public:
    virtual ~IStreamMicrophoneSender() {}

    // Main thread. Opens a new microphone channel and tells the host its codec, rate, channels and
    // codec data (null: none; copied, the string stays the caller's). The message is sent without
    // a connection check: without one nothing leaves, yet the channel counts as open.
    virtual void SendStartMicrophoneData(EStreamAudioCodec eCodec, uint32 unFrequency, uint32 unChannels,
                                         const std::string *psCodecData) = 0;
    // Capture thread. One encoded packet (copied; pData stays the caller's) on the open channel
    // with the next sequence number. Dropped, nothing kept: no open channel or no connection (no
    // sequence number used), or more than 1 MiB (its sequence number is used up, so the host sees
    // the gap).
    virtual void SendMicrophoneData(const uint8 *pData, uint32 cubData) = 0;
    // Main thread. Closes the open channel and tells the host; nothing when none is open.
    virtual void SendStopMicrophoneData() = 0;
};
