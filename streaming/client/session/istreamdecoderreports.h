// What a decoder tells the session about its stream: the one narrow way up from the decode layer
// for frame results and the decoder's description.
//
// Declared here, in the session layer, so that decoders report without knowing CStreamClient; the
// session client implements it (each call becomes a frame-timing record or a message to the host)
// and tests record it. The thread of each call is stated at it; none of them may block on the
// sockets thread or take the socket manager's lock, because the main thread joins the decoder
// thread while holding that lock.
#pragma once

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

class IStreamDecoderReports
{
public:
    virtual ~IStreamDecoderReports() {}

    // Decoder thread (the caller's thread for a decoder that is not threaded). A received frame of
    // the medium (k_EStreamingVideoData, k_EStreamingAudioData) is finished with this result, for
    // example dropped by a reset or undecodable. The first result of a frame counts; a later one,
    // or one for a frame the session no longer holds, changes nothing.
    virtual void OnDecoderFrameComplete(int nMedium, uint16 nFrameID, EStreamFrameResult eResult) = 0;
    // Decoder thread. One timing event of a received frame (decode begin and end), stamped now.
    virtual void OnDecoderFrameEvent(int nMedium, uint16 nFrameID, EStreamFrameEvent eEvent) = 0;
    // Decoder thread. Video frames nFirstFrameID..nLastFrameID are held up in the decoder's backlog
    // and will be lost if it does not clear (the host is told, so that it can lower its rate).
    virtual void OnDecoderDataLost(uint16 nFirstFrameID, uint16 nLastFrameID) = 0;
    // Decoder thread. The decoder of the medium can only go on from a keyframe (a sequence gap, an
    // undecryptable payload, a reassembly overflow); it asks again while it keeps waiting. Nothing
    // is sent when the session is not streaming or the medium has no channel.
    virtual void OnDecoderKeyframeWanted(int nMedium) = 0;
    // The thread that chose the decoding path: the main thread (the start of a decoder, or its
    // answer to the library's pixel-format request), for a decoder that is not threaded the
    // caller's. Which decoder now decodes the video (a text for the performance overlay and the
    // host) and with how many threads; the text is copied, pszInfo stays the caller's (null: an
    // empty text). Nothing is sent without a connection; the text is kept either way.
    virtual void OnDecoderInfo(const char *pszInfo, int nThreads) = 0;
};
