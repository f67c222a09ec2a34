// What the command-line stream clients (demostreamclient, klhosts stream) share: the session
// client in this process over a UDP transport, with a player that shows nothing, run for a while
// with the tool's own decoders and a line of figures printed once a second. Single-threaded: the
// stream socket manager runs on the caller's thread and is shut down at the end.
#pragma once

#include <csignal>
#include <vector>

#include "kbase/ktypes.h"
#include "kutil/ipaddress.h"
#include "streaming/client/session/istreamdecoder.h"

class CStreamClient;

struct ToolStream_t
{
    // The program's name, first on every line the run writes to standard error.
    const char *m_pszProgram = "";
    std::vector<uint8> m_vecSessionKey;
    CIPAndPort m_adrHost;
    // How long the stream runs at most; it ends sooner when the host ends it, or when the stop
    // flag (set by a signal handler; may be null) is set.
    double m_flSeconds = 5;
    volatile sig_atomic_t *m_pbStop = nullptr;
    // The decoders of the run: installed for the run and removed after it.
    StreamDecoderFactory_t m_pfnDecoders = nullptr;
    // Called once a second of the run with the seconds since its start; prints the tool's line
    // of figures to standard output (the run flushes it).
    void (*m_pfnPrintFigures)(double flElapsedSeconds, const CStreamClient &client) = nullptr;
};

// Streams from stream.m_adrHost with the session key. 0 when the stream reached the streaming
// state; 1 after one line on standard error ("<program>: could not connect to ..." or "... the
// stream did not start (error N)"). Either way the client is disconnected, the decoder factory
// removed and the stream socket manager shut down before it returns.
int RunToolStream(const ToolStream_t &stream);
