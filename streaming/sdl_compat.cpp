// SDL3-to-SDL2 mappings (see sdl_compat.h).
#include "streaming/sdl_compat.h"

#include <algorithm>
#include <cstring>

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

namespace {
// SDL2 scancode -> SDL3 scancode for SDL2's codes 257..290 (index = code - 257); 0 where SDL3 has
// no such key.
const int k_rgScancodeSdl2To3[] = {
    257, // MODE
    267, // AUDIONEXT -> MEDIA_NEXT_TRACK
    268, // AUDIOPREV -> MEDIA_PREVIOUS_TRACK
    269, // AUDIOSTOP -> MEDIA_STOP
    262, // AUDIOPLAY -> MEDIA_PLAY
    127, // AUDIOMUTE -> MUTE
    272, // MEDIASELECT -> MEDIA_SELECT
    0,   // WWW
    0,   // MAIL
    0,   // CALCULATOR
    0,   // COMPUTER
    280, // AC_SEARCH
    281, // AC_HOME
    282, // AC_BACK
    283, // AC_FORWARD
    284, // AC_STOP
    285, // AC_REFRESH
    286, // AC_BOOKMARKS
    0,   // BRIGHTNESSDOWN
    0,   // BRIGHTNESSUP
    0,   // DISPLAYSWITCH
    0,   // KBDILLUMTOGGLE
    0,   // KBDILLUMDOWN
    0,   // KBDILLUMUP
    270, // EJECT -> MEDIA_EJECT
    258, // SLEEP
    0,   // APP1
    0,   // APP2
    266, // AUDIOREWIND -> MEDIA_REWIND
    265, // AUDIOFASTFORWARD -> MEDIA_FAST_FORWARD
    287, // SOFTLEFT
    288, // SOFTRIGHT
    289, // CALL
    290, // ENDCALL
};
constexpr int k_nFirstRenumberedScancode = 257;
constexpr int k_nRenumberedScancodes = (int)(sizeof(k_rgScancodeSdl2To3) / sizeof(k_rgScancodeSdl2To3[0]));
} // namespace

int KlScancodeFromSdl2(int nSdl2Scancode)
{
    if (nSdl2Scancode < k_nFirstRenumberedScancode)
        return nSdl2Scancode < 0 ? 0 : nSdl2Scancode;
    int i = nSdl2Scancode - k_nFirstRenumberedScancode;
    return i < k_nRenumberedScancodes ? k_rgScancodeSdl2To3[i] : 0;
}

int KlScancodeToSdl2(int nSdl3Scancode)
{
    if (nSdl3Scancode < k_nFirstRenumberedScancode && nSdl3Scancode != 127)
        return nSdl3Scancode < 0 ? 0 : nSdl3Scancode;
    if (nSdl3Scancode == 127)
        return 127;
    for (int i = 0; i < k_nRenumberedScancodes; ++i)
        if (k_rgScancodeSdl2To3[i] == nSdl3Scancode)
            return k_nFirstRenumberedScancode + i;
    return 0;
}

void KlSdlSetHint(const char *pszName, const char *pszValue)
{
    SDL_LockJoysticks();
    SDL_SetHint(pszName, pszValue);
    SDL_UnlockJoysticks();
}

float KlSdlGetWindowPixelDensity(SDL_Window *pWindow)
{
    if (!pWindow)
        return 1.0f;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(pWindow, &w, &h);
    SDL_GL_GetDrawableSize(pWindow, &pw, &ph);
    return (w > 0 && pw > 0) ? (float)pw / (float)w : 1.0f;
}

bool KlSdlWindowEventMayChangePixelDensity(const SDL_WindowEvent &event)
{
    return event.event == SDL_WINDOWEVENT_DISPLAY_CHANGED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED;
}

int KlSdlWindowEventScaleChangedDisplay(const SDL_WindowEvent &event)
{
    return event.event == SDL_WINDOWEVENT_DISPLAY_CHANGED ? (int)event.data1 : -1;
}

bool CKlSdlPlaybackStream::BOpen(const SDL_AudioSpec &want)
{
    Close();
    SDL_AudioSpec spec = want;
    spec.callback = OnDeviceCallback;
    spec.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: the samples put are in exactly this format.
    m_nDevice = SDL_OpenAudioDevice(nullptr, 0, &spec, &have, 0);
    if (!m_nDevice)
        return false;
    m_ubSilence = have.silence;
    SDL_PauseAudioDevice(m_nDevice, 0);
    return true;
}

void CKlSdlPlaybackStream::Close()
{
    if (m_nDevice)
        SDL_CloseAudioDevice(m_nDevice);
    m_nDevice = 0;
    Clear();
}

void CKlSdlPlaybackStream::Put(const void *pData, int cubData)
{
    if (!pData || cubData <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // What was played or taken already is dropped before the buffer grows.
    m_vecQueued.erase(m_vecQueued.begin(), m_vecQueued.begin() + (std::ptrdiff_t)m_nReadOffset);
    m_nReadOffset = 0;
    const Uint8 *pubData = static_cast<const Uint8 *>(pData);
    m_vecQueued.insert(m_vecQueued.end(), pubData, pubData + cubData);
}

void CKlSdlPlaybackStream::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_vecQueued.clear();
    m_nReadOffset = 0;
}

int CKlSdlPlaybackStream::GetQueuedBytes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return (int)(m_vecQueued.size() - m_nReadOffset);
}

int CKlSdlPlaybackStream::Get(void *pOut, int cubWanted)
{
    if (!pOut || cubWanted <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_Mutex);
    const size_t cubTaken = std::min((size_t)cubWanted, m_vecQueued.size() - m_nReadOffset);
    if (cubTaken > 0)
        memcpy(pOut, m_vecQueued.data() + m_nReadOffset, cubTaken);
    m_nReadOffset += cubTaken;
    return (int)cubTaken;
}

void SDLCALL CKlSdlPlaybackStream::OnDeviceCallback(void *pUserData, Uint8 *pStream, int cubWanted)
{
    CKlSdlPlaybackStream *pSelf = static_cast<CKlSdlPlaybackStream *>(pUserData);
    const int cubGot = pSelf->Get(pStream, cubWanted);
    if (cubGot < cubWanted)
        memset(pStream + cubGot, pSelf->m_ubSilence, (size_t)(cubWanted - cubGot));
}
