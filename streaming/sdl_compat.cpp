// SDL3-to-SDL2 mappings (see sdl_compat.h).
#include "streaming/sdl_compat.h"

namespace {

struct LogPriorityMap_t {
    int nSdl3;
    SDL_LogPriority eSdl2;
};

// SDL3 numbers on the left. SDL2 has no trace level; it becomes verbose.
constexpr LogPriorityMap_t k_rgLogPriorityMap[] = {
    {k_EKlLogPriorityTrace, SDL_LOG_PRIORITY_VERBOSE},
    {k_EKlLogPriorityVerbose, SDL_LOG_PRIORITY_VERBOSE},
    {k_EKlLogPriorityDebug, SDL_LOG_PRIORITY_DEBUG},
    {k_EKlLogPriorityInfo, SDL_LOG_PRIORITY_INFO},
    {k_EKlLogPriorityWarn, SDL_LOG_PRIORITY_WARN},
    {k_EKlLogPriorityError, SDL_LOG_PRIORITY_ERROR},
    {k_EKlLogPriorityCritical, SDL_LOG_PRIORITY_CRITICAL},
};

struct ThreadPriorityMap_t {
    EKlThreadPriority eSdl3;
    SDL_ThreadPriority eSdl2;
};

constexpr ThreadPriorityMap_t k_rgThreadPriorityMap[] = {
    {k_EKlThreadPriorityLow, SDL_THREAD_PRIORITY_LOW},
    {k_EKlThreadPriorityNormal, SDL_THREAD_PRIORITY_NORMAL},
    {k_EKlThreadPriorityHigh, SDL_THREAD_PRIORITY_HIGH},
    {k_EKlThreadPriorityTimeCritical, SDL_THREAD_PRIORITY_TIME_CRITICAL},
};

} // namespace

SDL_LogPriority KlSdlLogPriorityToSdl2(int nSdl3Priority)
{
    for (const LogPriorityMap_t &entry : k_rgLogPriorityMap) {
        if (entry.nSdl3 == nSdl3Priority)
            return entry.eSdl2;
    }
    return SDL_LOG_PRIORITY_INFO;
}

int KlSdlLogPriorityFromSdl2(SDL_LogPriority eSdl2Priority)
{
    // Skip the trace row so that SDL2 verbose maps back to SDL3 verbose.
    for (const LogPriorityMap_t &entry : k_rgLogPriorityMap) {
        if (entry.nSdl3 != k_EKlLogPriorityTrace && entry.eSdl2 == eSdl2Priority)
            return entry.nSdl3;
    }
    return k_EKlLogPriorityInvalid;
}

void KlSdlLogMessageV(int nCategory, int nSdl3Priority, const char *pszFormat, va_list args)
{
    SDL_LogMessageV(nCategory, KlSdlLogPriorityToSdl2(nSdl3Priority), pszFormat, args);
}

bool KlSdlSetCurrentThreadPriority(EKlThreadPriority ePriority)
{
    for (const ThreadPriorityMap_t &entry : k_rgThreadPriorityMap) {
        if (entry.eSdl3 == ePriority)
            return SDL_SetThreadPriority(entry.eSdl2) == 0; // SDL2: 0 on success
    }
    return false;
}

namespace {

struct GamepadTypeMap_t {
    SDL_GameControllerType eSdl2;
    int nSdl3;
};

constexpr GamepadTypeMap_t k_rgGamepadTypeMap[] = {
    {SDL_CONTROLLER_TYPE_XBOX360, k_EKlGamepadTypeXbox360},
    {SDL_CONTROLLER_TYPE_XBOXONE, k_EKlGamepadTypeXboxOne},
    {SDL_CONTROLLER_TYPE_PS3, k_EKlGamepadTypePS3},
    {SDL_CONTROLLER_TYPE_PS4, k_EKlGamepadTypePS4},
    {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, k_EKlGamepadTypeSwitchPro},
    {SDL_CONTROLLER_TYPE_PS5, k_EKlGamepadTypePS5},
    {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT, k_EKlGamepadTypeJoyConLeft},
    {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT, k_EKlGamepadTypeJoyConRight},
    {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, k_EKlGamepadTypeJoyConPair},
};

} // namespace

int KlSdlGamepadTypeFromSdl2(int nSdl2Type)
{
    for (const GamepadTypeMap_t &m : k_rgGamepadTypeMap)
        if (int(m.eSdl2) == nSdl2Type)
            return m.nSdl3;
    return k_EKlGamepadTypeStandard;
}

int KlSdlPowerStateFromSdl2(SDL_JoystickPowerLevel eLevel)
{
    switch (eLevel) {
    case SDL_JOYSTICK_POWER_EMPTY:
    case SDL_JOYSTICK_POWER_LOW:
    case SDL_JOYSTICK_POWER_MEDIUM:
    case SDL_JOYSTICK_POWER_FULL:
        return k_EKlPowerStateOnBattery;
    case SDL_JOYSTICK_POWER_WIRED:
        return k_EKlPowerStateNoBattery;
    default:
        return k_EKlPowerStateUnknown;
    }
}
