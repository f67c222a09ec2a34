// ALSA's own messages (a machine without a sound card gets eight lines of them for one failed
// open) go to the log as detail lines instead of straight to standard error.
#pragma once

// When SDL's audio driver has loaded libasound, replaces its message handler with one that logs
// each message with LogDetail. Does nothing (and fails silently) when the library is not loaded
// or has no handler entry. Main thread, after SDL's audio subsystem started.
void RouteALSAMessagesToLog();
