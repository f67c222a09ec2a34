// The single-thread guard of the test programs listed in scripts/tsan-unthreaded.txt
// (singlethreadguard.cpp): in them, starting a thread ends the process with SIGSYS and a line
// that names the list.
#pragma once

// True when this process (or the process it was forked from) installed the guard before main;
// false under ThreadSanitizer, where the guard is off, and when the kernel refused the filter.
bool BSingleThreadGuardInstalled();
