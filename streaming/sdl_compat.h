// The one place where SDL3 names and numbers are mapped onto SDL2. Numbers that leave the
// process (log priorities in log files and messages) are SDL3's; SDL2's enumerations differ and
// are converted here, in tables.
#pragma once

#include <cstdarg>

#include <SDL.h>

// Log priorities as SDL3 numbers them.
enum EKlLogPriority {
    k_EKlLogPriorityInvalid = 0,
    k_EKlLogPriorityTrace = 1,
    k_EKlLogPriorityVerbose = 2,
    k_EKlLogPriorityDebug = 3,
    k_EKlLogPriorityInfo = 4,
    k_EKlLogPriorityWarn = 5,
    k_EKlLogPriorityError = 6,
    k_EKlLogPriorityCritical = 7,
};

// SDL3 log priority -> SDL2 (trace becomes verbose; invalid and unknown become info).
SDL_LogPriority KlSdlLogPriorityToSdl2(int nSdl3Priority);
// SDL2 log priority -> SDL3 number (as received by an SDL2 log output function).
int KlSdlLogPriorityFromSdl2(SDL_LogPriority eSdl2Priority);
// SDL_LogMessageV with an SDL3 priority.
void KlSdlLogMessageV(int nCategory, int nSdl3Priority, const char *pszFormat, va_list args);

// Thread priorities as SDL3 numbers them (the same numbers as SDL2's).
enum EKlThreadPriority {
    k_EKlThreadPriorityLow = 0,
    k_EKlThreadPriorityNormal = 1,
    k_EKlThreadPriorityHigh = 2,
    k_EKlThreadPriorityTimeCritical = 3,
};

// SDL_SetCurrentThreadPriority: true when SDL accepted the priority.
bool KlSdlSetCurrentThreadPriority(EKlThreadPriority ePriority);

// Scancodes as SDL3 numbers them (they travel to the host). SDL2 and SDL3 agree below 257;
// from 257 on SDL3 renumbered the media and application-control keys.
int KlScancodeFromSdl2(int nSdl2Scancode);
int KlScancodeToSdl2(int nSdl3Scancode);
