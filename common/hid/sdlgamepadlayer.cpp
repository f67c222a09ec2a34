// SDL's own answers to the gamepad layer's queries.
#include "common/hid/sdlgamepadlayer.h"
#include "common/hid/sdlgamepadfunctions.h"

namespace {
CSDLGamepadLayer g_DefaultLayer;
CSDLGamepadLayer *g_pLayer = &g_DefaultLayer;
} // namespace

CSDLGamepadLayer &GetSDLGamepadLayer()
{
    return *g_pLayer;
}

void SetSDLGamepadLayerForTesting(CSDLGamepadLayer *pLayer)
{
    g_pLayer = pLayer ? pLayer : &g_DefaultLayer;
}

int KlJoystickDeviceIndexForID(SDL_JoystickID nInstanceID)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    int nCount = sdl.NumJoysticks();
    for (int i = 0; i < nCount; ++i)
        if (sdl.JoystickGetDeviceInstanceID(i) == nInstanceID)
            return i;
    return -1;
}

SDL_JoystickGUID CSDLGamepadLayer::GetJoystickGUIDForID(SDL_JoystickID nInstanceID)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    sdl.LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nInstanceID);
    SDL_JoystickGUID guid = {};
    if (iIndex >= 0)
        guid = sdl.JoystickGetDeviceGUID(iIndex);
    sdl.UnlockJoysticks();
    return guid;
}

std::optional<std::string> CSDLGamepadLayer::GetJoystickPathForID(SDL_JoystickID nInstanceID)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    sdl.LockJoysticks();
    int iIndex = KlJoystickDeviceIndexForID(nInstanceID);
    const char *pszPath = iIndex >= 0 ? sdl.JoystickPathForIndex(iIndex) : nullptr;
    std::optional<std::string> path;
    if (pszPath)
        path = pszPath;
    sdl.UnlockJoysticks();
    return path;
}

std::optional<std::string> CSDLGamepadLayer::GetGamepadSerial(SDL_GameController *pGamepad)
{
    const char *psz = GetSDLGamepadFunctions().GameControllerGetSerial(pGamepad);
    if (!psz)
        return std::nullopt;
    return std::string(psz);
}

Uint16 CSDLGamepadLayer::GetGamepadFirmwareVersion(SDL_GameController *pGamepad)
{
    return GetSDLGamepadFunctions().GameControllerGetFirmwareVersion(pGamepad);
}

SDL_JoystickPowerLevel CSDLGamepadLayer::GetGamepadPowerLevel(SDL_GameController *pGamepad)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    return sdl.JoystickCurrentPowerLevel(sdl.GameControllerGetJoystick(pGamepad));
}

bool CSDLGamepadLayer::BGamepadHasSensor(SDL_GameController *pGamepad, SDL_SensorType eType)
{
    return GetSDLGamepadFunctions().GameControllerHasSensor(pGamepad, eType) == SDL_TRUE;
}
