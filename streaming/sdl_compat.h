// The one place where SDL3 names and numbers are mapped onto SDL2. Numbers that leave the
// process (log priorities in log files and messages) are SDL3's; SDL2's enumerations differ and
// are converted here, in tables.
#pragma once

#include <cstdarg>
#include <mutex>
#include <vector>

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

// ---------------------------------------------------------------------------------------------
// Windows. SDL3 tells a change of a window's pixel density (SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED)
// and of a display's content scale (SDL_EVENT_DISPLAY_CONTENT_SCALE_CHANGED) by events of their
// own; SDL2 has neither, and a window's density can change only when it moves to another display
// (SDL_WINDOWEVENT_DISPLAY_CHANGED) or its size changes (SDL_WINDOWEVENT_SIZE_CHANGED).

// SDL_GetWindowPixelDensity: the drawable's width over the window's; 1 when either is 0 (or
// there is no window).
float KlSdlGetWindowPixelDensity(SDL_Window *pWindow);
// Whether an SDL2 window event may come with a change of the window's density, so that SDL3's
// window-density event is due when the density is no longer the one the window had: a move to
// another display or a change of size.
bool KlSdlWindowEventMayChangePixelDensity(const SDL_WindowEvent &event);
// The display (SDL2's index) whose content-scale event an SDL2 window event stands for: the one a
// window moved to; -1 for every other event.
int KlSdlWindowEventScaleChangedDisplay(const SDL_WindowEvent &event);

// ---------------------------------------------------------------------------------------------
// Audio. SDL3's audio stream bound to a playback device, on SDL2: what is put into it plays in
// order through the device's callback (silence once it is empty), and a caller that mixes by
// itself can take it out instead (SDL_GetAudioStreamData). Samples go in and out in the device's
// format: nothing is converted. Put, Clear, GetQueuedBytes and Get may be called from any thread
// while the device's callback runs on SDL's audio thread.
class CKlSdlPlaybackStream
{
public:
    CKlSdlPlaybackStream() = default;
    ~CKlSdlPlaybackStream() { Close(); }
    CKlSdlPlaybackStream(const CKlSdlPlaybackStream &) = delete;
    CKlSdlPlaybackStream &operator=(const CKlSdlPlaybackStream &) = delete;

    // Opens the default playback device in the format of want (its callback is the stream's
    // own) and starts it. False, nothing open (SDL_GetError tells why), when SDL cannot open it.
    // Main thread.
    bool BOpen(const SDL_AudioSpec &want);
    // Closes the device (its callback has returned once this returns) and empties the stream.
    void Close();
    // 0 while no device is open.
    SDL_AudioDeviceID GetDevice() const { return m_nDevice; }
    // Appends the bytes (nothing for a null pointer or a size of 0 or less).
    void Put(const void *pData, int cubData);
    // Drops everything not yet played or taken.
    void Clear();
    // Bytes waiting (0 when empty).
    int GetQueuedBytes();
    // Takes up to cubWanted of the waiting bytes into pOut (they will not play): the count taken,
    // 0 when none wait or for a size of 0 or less.
    int Get(void *pOut, int cubWanted);

private:
    static void SDLCALL OnDeviceCallback(void *pUserData, Uint8 *pStream, int cubWanted);

    SDL_AudioDeviceID m_nDevice = 0;
    Uint8 m_ubSilence = 0;
    std::mutex m_Mutex;
    // The waiting bytes are m_vecQueued from m_nReadOffset on. Only Put grows the buffer (the
    // callback never allocates).
    std::vector<Uint8> m_vecQueued;
    size_t m_nReadOffset = 0;
};
