// The single-thread guard of the test programs listed in scripts/tsan-unthreaded.txt and of the
// tests listed in scripts/tsan-unthreaded-tests.txt (singlethreadguard.cpp): in them, starting a
// thread ends the process with SIGSYS and a line that names the list.
#pragma once

// 1 where the guard is built in; 0 under ThreadSanitizer, whose runtime starts a thread of its own.
#if defined(__SANITIZE_THREAD__)
#define KL_SINGLE_THREAD_GUARD_ON 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KL_SINGLE_THREAD_GUARD_ON 0
#endif
#endif
#ifndef KL_SINGLE_THREAD_GUARD_ON
#define KL_SINGLE_THREAD_GUARD_ON 1
#endif

// True when this process (or the process it was forked from) installed the guard before main;
// false where it is not asked for (a program that is not listed, run for a test that is not),
// under ThreadSanitizer, where the guard is off, and when the kernel refused the filter.
bool BSingleThreadGuardInstalled();
