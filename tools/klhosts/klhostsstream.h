// The stream of klhosts stream: runs the session client against adr with the session key for
// flSeconds (or until *pbStop, which may be null); 0 when the stream reached the streaming
// state, 1 after a line on standard error otherwise.
#pragma once

#include <csignal>
#include <vector>

#include "kbase/ktypes.h"
#include "kutil/ipaddress.h"

// Runs on the calling thread with the socket manager unthreaded and the counting decoders
// installed (the factory is reset before it returns). 0 once the stream reached the streaming
// state; 1, after a line on standard error, when the UDP transport cannot start, the connection
// cannot begin, or the stream did not start before flSeconds passed or *pbStop was set.
int RunKlhostsStream(const std::vector<uint8> &key, const CIPAndPort &adr, double flSeconds, volatile sig_atomic_t *pbStop);
