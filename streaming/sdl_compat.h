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

// ---------------------------------------------------------------------------------------------
// Gamepads. Gamepad types as SDL3 numbers them (these travel to the host); SDL2's
// SDL_GameControllerType differs and is converted by table. Buttons 0 to 20 and axes 0 to 5
// keep their numbers in both; sensor types keep theirs too.
enum EKlGamepadType {
    k_EKlGamepadTypeUnknown = 0,
    k_EKlGamepadTypeStandard = 1,
    k_EKlGamepadTypeXbox360 = 2,
    k_EKlGamepadTypeXboxOne = 3,
    k_EKlGamepadTypePS3 = 4,
    k_EKlGamepadTypePS4 = 5,
    k_EKlGamepadTypePS5 = 6,
    k_EKlGamepadTypeSwitchPro = 7,
    k_EKlGamepadTypeJoyConLeft = 8,
    k_EKlGamepadTypeJoyConRight = 9,
    k_EKlGamepadTypeJoyConPair = 10,
    k_EKlGamepadTypeGameCube = 11,
};

// SDL2 controller type -> SDL3 gamepad type; every type SDL3 lacks (and unknown) is standard.
int KlSdlGamepadTypeFromSdl2(int nSdl2Type);

// SDL3 power states, from SDL2's power level: unknown 0, on battery (empty to full) 1,
// wired 2 (no battery in use).
enum EKlPowerState {
    k_EKlPowerStateError = -1,
    k_EKlPowerStateUnknown = 0,
    k_EKlPowerStateOnBattery = 1,
    k_EKlPowerStateNoBattery = 2,
    k_EKlPowerStateCharging = 3,
    k_EKlPowerStateCharged = 4,
};
int KlSdlPowerStateFromSdl2(SDL_JoystickPowerLevel eLevel);

// Event time stamps: SDL2 gives milliseconds, SDL3 nanoseconds; the microsecond value
// (nanoseconds / 1000) is the milliseconds x 1000, wrapping at 32 bits.
inline Uint32 KlSdlEventTimeMicroseconds(Uint32 unSdl2TimestampMS) { return unSdl2TimestampMS * 1000u; }
// Sensor time stamps in SDL3 nanoseconds / 100 units: SDL2's timestamp_us x 10, as uint32.
inline Uint32 KlSdlSensorTime100ns(Uint64 ullSdl2TimestampUS) { return Uint32(ullSdl2TimestampUS * 10u); }

// Scancodes as SDL3 numbers them (they travel to the host). SDL2 and SDL3 agree below 257;
// from 257 on SDL3 renumbered the media and application-control keys.
int KlScancodeFromSdl2(int nSdl2Scancode);
int KlScancodeToSdl2(int nSdl3Scancode);

// Sets an SDL hint while other threads may be calling SDL. SDL2 keeps its hints in a list without
// a lock of its own; the threads of ours that call SDL outside the main thread (the HID threads)
// do so under SDL's joystick lock, so the hint is changed under that lock too. Any thread.
void KlSdlSetHint(const char *pszName, const char *pszValue);
