// Internals of the kbase thread class that tests reach.
#pragma once

#include "kbase/ktypes.h"

// How long CThread::Start waits for the new thread's start report (normally 60,000 ms); 0
// restores the normal time-out.
void KbaseSetThreadStartTimeoutForTesting(uint32 nMilliseconds);
