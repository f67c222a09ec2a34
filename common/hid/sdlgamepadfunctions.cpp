// SDL's gamepad, joystick and event functions as the SDL gamepad back end's table.
#include "common/hid/sdlgamepadfunctions.h"

namespace {

const SDLGamepadFunctions_t k_SDLGamepadFunctions = {
    .InitSubSystem = SDL_InitSubSystem,
    .QuitSubSystem = SDL_QuitSubSystem,
    .AddEventWatch = SDL_AddEventWatch,
    .DelEventWatch = SDL_DelEventWatch,
    .FlushEvents = SDL_FlushEvents,
    .GetError = SDL_GetError,
    .free = SDL_free,

    .IsGameController = SDL_IsGameController,
    .GameControllerOpen = SDL_GameControllerOpen,
    .GameControllerClose = SDL_GameControllerClose,
    .GameControllerName = SDL_GameControllerName,
    .GameControllerNameForIndex = SDL_GameControllerNameForIndex,
    .GameControllerGetType = SDL_GameControllerGetType,
    .GameControllerTypeForIndex = SDL_GameControllerTypeForIndex,
    .GameControllerGetVendor = SDL_GameControllerGetVendor,
    .GameControllerGetProduct = SDL_GameControllerGetProduct,
    .GameControllerGetSerial = SDL_GameControllerGetSerial,
    .GameControllerGetFirmwareVersion = SDL_GameControllerGetFirmwareVersion,
    .GameControllerMapping = SDL_GameControllerMapping,
    .GameControllerMappingForGUID = SDL_GameControllerMappingForGUID,
    .GameControllerMappingForDeviceIndex = SDL_GameControllerMappingForDeviceIndex,
    .GameControllerGetAttached = SDL_GameControllerGetAttached,
    .GameControllerGetJoystick = SDL_GameControllerGetJoystick,
    .GameControllerHasRumble = SDL_GameControllerHasRumble,
    .GameControllerRumble = SDL_GameControllerRumble,
    .GameControllerRumbleTriggers = SDL_GameControllerRumbleTriggers,
    .GameControllerHasLED = SDL_GameControllerHasLED,
    .GameControllerSetLED = SDL_GameControllerSetLED,
    .GameControllerSendEffect = SDL_GameControllerSendEffect,
    .GameControllerSetPlayerIndex = SDL_GameControllerSetPlayerIndex,
    .GameControllerHasSensor = SDL_GameControllerHasSensor,
    .GameControllerSetSensorEnabled = SDL_GameControllerSetSensorEnabled,

    .LockJoysticks = SDL_LockJoysticks,
    .UnlockJoysticks = SDL_UnlockJoysticks,
    .JoystickUpdate = SDL_JoystickUpdate,
    .NumJoysticks = SDL_NumJoysticks,
    .JoystickInstanceID = SDL_JoystickInstanceID,
    .JoystickGetPlayerIndex = SDL_JoystickGetPlayerIndex,
    .JoystickGetType = SDL_JoystickGetType,
    .JoystickCurrentPowerLevel = SDL_JoystickCurrentPowerLevel,
    .JoystickGetDeviceInstanceID = SDL_JoystickGetDeviceInstanceID,
    .JoystickGetDeviceGUID = SDL_JoystickGetDeviceGUID,
    .JoystickGetDeviceType = SDL_JoystickGetDeviceType,
    .JoystickGetDeviceVendor = SDL_JoystickGetDeviceVendor,
    .JoystickGetDeviceProduct = SDL_JoystickGetDeviceProduct,
    .JoystickGetDeviceProductVersion = SDL_JoystickGetDeviceProductVersion,
    .JoystickNameForIndex = SDL_JoystickNameForIndex,
    .JoystickPathForIndex = SDL_JoystickPathForIndex,
};

const SDLGamepadFunctions_t *g_pSDLGamepadFunctions = &k_SDLGamepadFunctions;

} // namespace

const SDLGamepadFunctions_t &GetSDLGamepadFunctions()
{
    return *g_pSDLGamepadFunctions;
}

const SDLGamepadFunctions_t &GetSDLGamepadFunctionsOfSDL()
{
    return k_SDLGamepadFunctions;
}

void SetSDLGamepadFunctionsForTesting(const SDLGamepadFunctions_t *pFunctions)
{
    g_pSDLGamepadFunctions = pFunctions ? pFunctions : &k_SDLGamepadFunctions;
}
