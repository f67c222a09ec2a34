// The one clock seam of the program. Every reading of the boot-time clock (kbase time, stream
// time, protocol timers) goes through KbaseReadBootClockNanoseconds, so a test can freeze and
// step time and exercise time-outs of seconds or minutes in microseconds.
#pragma once

#include "kbase/ktypes.h"

// CLOCK_BOOTTIME in nanoseconds, or the test clock while one is installed; never fails. Unlike
// GetTimeNanoseconds the raw reading: nothing holds it from going back when a test sets the
// clock lower.
uint64 KbaseReadBootClockNanoseconds();

// Installs a test clock that stands at nNanoseconds until moved. Process-wide.
void KbaseSetTestClockNanoseconds(uint64 nNanoseconds);
// Moves the installed test clock forward.
void KbaseAdvanceTestClockNanoseconds(uint64 nDelta);
// Returns to the real clock.
void KbaseClearTestClock();
// Whether a test clock is installed; false from KbaseClearTestClock on.
bool KbaseBTestClockActive();
