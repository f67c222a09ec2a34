// The Wayland client library's own messages (SDL's video probe tries a compositor when no X
// server answers, and the library then prints that XDG_RUNTIME_DIR is not set) go to the log as
// detail lines instead of straight to standard error.
#pragma once

// Loads libwayland-client where the machine has it, keeps it loaded for the process and sets its
// message handler to one that logs each message with LogDetail, so that the SDL video probe
// that loads it later finds the handler set. Does nothing (silently) without the library or its
// handler entry. Main thread, before SDL's video subsystem starts; later calls do nothing more.
void RouteWaylandMessagesToLog();
