// What the session offers a decoder besides its reports: the hardware-decoding setting and the
// restart of the video decoder.
//
// Declared here, in the session layer, so that the decoders and their accelerators work without
// knowing CStreamClient; the session client implements each interface, tests use small fakes. The
// thread of each call is stated at it. None of them blocks or takes the socket manager's lock,
// because the main thread joins the decoder thread while holding that lock.
#pragma once

#include "streaming/client/session/istreamdecoderreports.h"

// The session's hardware-decoding setting, as the video decoder and its accelerators see it.
class IStreamDecoderSettings
{
public:
    virtual ~IStreamDecoderSettings() {}

    // Main thread (for a session without threads, its one thread): while a decoder starts and
    // while it chooses between a hardware surface format and software decoding. Whether hardware
    // decoding is allowed for the session now.
    virtual bool BHardwareDecodingEnabled() const = 0;
    // Main thread: a decoder shutting down after a device error, an accelerator that cannot
    // draw. Turns hardware decoding off for the rest of the session (the next start of a decoder
    // decodes in software); it cannot fail and changes nothing else.
    virtual void DisableHardwareDecoding() = 0;
};

// The restart of the session's video decoder, asked for by the decoder's own parts.
class IStreamDecoderRestarts
{
public:
    virtual ~IStreamDecoderRestarts() {}

    // Any thread, the video decoder's own among them; never waits. Marks the session's current
    // video decoder for a restart, which the main thread carries out on its next pass (and then
    // asks the host for a keyframe); bStopNow also stops it from taking packets until then.
    // Nothing happens without a video decoder.
    virtual void RequestVideoDecoderRestart(bool bStopNow) = 0;
};

// Everything a decoder factory hands on: each decoder keeps only the narrow interfaces it uses.
class IStreamDecoderSession : public IStreamDecoderReports, public IStreamDecoderSettings, public IStreamDecoderRestarts
{
public:
    ~IStreamDecoderSession() override {}
};
