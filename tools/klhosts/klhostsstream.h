// The stream of klhosts stream: runs the session client against adr with the session key for
// flSeconds (or until *pbStop, which may be null); 0 when the stream reached the streaming
// state, 1 after a line on standard error otherwise.
#pragma once

#include <csignal>
#include <vector>

#include "kbase/ktypes.h"
#include "kutil/ipaddress.h"

int RunKlhostsStream(const std::vector<uint8> &key, const CIPAndPort &adr, double flSeconds, volatile sig_atomic_t *pbStop);
