// Internals of the kbase time base shared with the test clock and with tests.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"

// Raises nLastReturned to nReading when that is higher; returns the value to hand out (never
// below the stored one).
uint64 KbaseTimeRaiseToLast(std::atomic<uint64> &nLastReturned, uint64 nReading);
// Forgets the highest test-clock reading, so a newly set test clock may start lower.
void KbaseTimeResetTestClockLast();
