// SDL3 gamepad calls on SDL2.
#include "shell/controller/sdlgamepadcompat.h"

#include "common/hid/sdlgamepadlayer.h"
#include "streaming/sdl_compat.h"

namespace {
// Face-button labels by layout, in button order south, east, west, north.
constexpr EKlGamepadButtonLabel k_LabelsXbox[4] = {k_EKlGamepadButtonLabelA, k_EKlGamepadButtonLabelB,
                                                  k_EKlGamepadButtonLabelX, k_EKlGamepadButtonLabelY};
constexpr EKlGamepadButtonLabel k_LabelsPlayStation[4] = {k_EKlGamepadButtonLabelCross, k_EKlGamepadButtonLabelCircle,
                                                         k_EKlGamepadButtonLabelSquare, k_EKlGamepadButtonLabelTriangle};
constexpr EKlGamepadButtonLabel k_LabelsNintendo[4] = {k_EKlGamepadButtonLabelB, k_EKlGamepadButtonLabelA,
                                                      k_EKlGamepadButtonLabelY, k_EKlGamepadButtonLabelX};
} // namespace

EKlGamepadButtonLabel KlGamepadButtonLabelForType(int nKlGamepadType, int nButton)
{
    if (nButton < k_EKlGamepadButtonSouth || nButton > k_EKlGamepadButtonNorth)
        return k_EKlGamepadButtonLabelUnknown;
    switch (nKlGamepadType) {
    case k_EKlGamepadTypePS3:
    case k_EKlGamepadTypePS4:
    case k_EKlGamepadTypePS5:
        return k_LabelsPlayStation[nButton];
    case k_EKlGamepadTypeSwitchPro:
    case k_EKlGamepadTypeJoyConLeft:
    case k_EKlGamepadTypeJoyConRight:
    case k_EKlGamepadTypeJoyConPair:
        return k_LabelsNintendo[nButton];
    default:
        return k_LabelsXbox[nButton];
    }
}

void KlSetPositionalButtons()
{
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
}

void KlNormalizeSDLEvent(SDL_Event &event)
{
    if (event.type == SDL_JOYDEVICEADDED)
        event.jdevice.which = SDL_JoystickGetDeviceInstanceID(event.jdevice.which);
    else if (event.type == SDL_CONTROLLERDEVICEADDED)
        event.cdevice.which = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
}

std::vector<SDL_JoystickID> KlGetJoysticks()
{
    std::vector<SDL_JoystickID> vecIDs;
    SDL_LockJoysticks();
    int nCount = SDL_NumJoysticks();
    for (int i = 0; i < nCount; ++i)
        vecIDs.push_back(SDL_JoystickGetDeviceInstanceID(i));
    SDL_UnlockJoysticks();
    return vecIDs;
}

bool KlIsGamepad(SDL_JoystickID nID)
{
    SDL_LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nID);
    bool bGamepad = iIndex >= 0 && SDL_IsGameController(iIndex);
    SDL_UnlockJoysticks();
    return bGamepad;
}

SDL_JoystickType KlGetJoystickTypeForID(SDL_JoystickID nID)
{
    SDL_LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nID);
    SDL_JoystickType eType = iIndex >= 0 ? SDL_JoystickGetDeviceType(iIndex) : SDL_JOYSTICK_TYPE_UNKNOWN;
    SDL_UnlockJoysticks();
    return eType;
}

int KlGetGamepadTypeForID(SDL_JoystickID nID)
{
    SDL_LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nID);
    int nType = iIndex >= 0 ? KlSdlGamepadTypeFromSdl2(SDL_GameControllerTypeForIndex(iIndex)) : k_EKlGamepadTypeUnknown;
    SDL_UnlockJoysticks();
    return nType;
}

int KlGetGamepadType(SDL_GameController *pGamepad)
{
    return KlSdlGamepadTypeFromSdl2(SDL_GameControllerGetType(pGamepad));
}

std::string KlGetJoystickGUIDStringForID(SDL_JoystickID nID)
{
    if (KlJoystickDeviceIndexForID(nID) < 0)
        return std::string();
    SDL_JoystickGUID guid = GetSDLGamepadLayer().GetJoystickGUIDForID(nID);
    char szGUID[33];
    SDL_JoystickGetGUIDString(guid, szGUID, sizeof(szGUID));
    return szGUID;
}

SDL_GameController *KlOpenGamepad(SDL_JoystickID nID)
{
    SDL_LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nID);
    SDL_GameController *pGamepad = iIndex >= 0 ? SDL_GameControllerOpen(iIndex) : nullptr;
    SDL_UnlockJoysticks();
    return pGamepad;
}

SDL_Joystick *KlOpenJoystick(SDL_JoystickID nID)
{
    SDL_LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nID);
    SDL_Joystick *pJoystick = iIndex >= 0 ? SDL_JoystickOpen(iIndex) : nullptr;
    SDL_UnlockJoysticks();
    return pJoystick;
}

namespace {
template <class T, class F>
T ForJoystickIndex(SDL_JoystickID nID, T fallback, F fn)
{
    SDL_LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nID);
    T result = iIndex >= 0 ? fn(iIndex) : fallback;
    SDL_UnlockJoysticks();
    return result;
}
std::string NameOrEmpty(const char *psz) { return psz ? std::string(psz) : std::string(); }
} // namespace

std::string KlGetJoystickNameForID(SDL_JoystickID nID)
{
    return ForJoystickIndex(nID, std::string(), [](int i) { return NameOrEmpty(SDL_JoystickNameForIndex(i)); });
}

std::string KlGetGamepadNameForID(SDL_JoystickID nID)
{
    return ForJoystickIndex(nID, std::string(), [](int i) { return NameOrEmpty(SDL_GameControllerNameForIndex(i)); });
}

Uint16 KlGetJoystickVendorForID(SDL_JoystickID nID)
{
    return ForJoystickIndex(nID, Uint16(0), [](int i) { return SDL_JoystickGetDeviceVendor(i); });
}

Uint16 KlGetJoystickProductForID(SDL_JoystickID nID)
{
    return ForJoystickIndex(nID, Uint16(0), [](int i) { return SDL_JoystickGetDeviceProduct(i); });
}

const char *KlGetGamepadStringForButton(int nButton)
{
    // SDL3's first 21 buttons are SDL2's, paddles included (right 1, left 1, right 2, left 2
    // are SDL2's paddles 1 to 4); misc 2-6 do not exist in SDL2.
    if (nButton < 0 || nButton >= SDL_CONTROLLER_BUTTON_MAX)
        return nullptr;
    return SDL_GameControllerGetStringForButton(SDL_GameControllerButton(nButton));
}

const char *KlGetGamepadStringForAxis(int nAxis)
{
    if (nAxis < 0 || nAxis >= SDL_CONTROLLER_AXIS_MAX)
        return nullptr;
    return SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(nAxis));
}
