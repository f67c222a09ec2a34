// The table of SDL gamepad, joystick and event functions that the SDL gamepad back end (the
// gamepad device, its manager, the gamepad layer and the capability queries) calls. Every such
// call goes through the table, so that a test can put scripted functions in SDL's place.
#pragma once

#include <SDL.h>

#define KL_SDL_GAMEPAD_FUNCTION(name) decltype(&SDL_##name) name

struct SDLGamepadFunctions_t {
    // Subsystems, events and memory.
    KL_SDL_GAMEPAD_FUNCTION(InitSubSystem);
    KL_SDL_GAMEPAD_FUNCTION(QuitSubSystem);
    KL_SDL_GAMEPAD_FUNCTION(AddEventWatch);
    KL_SDL_GAMEPAD_FUNCTION(DelEventWatch);
    KL_SDL_GAMEPAD_FUNCTION(FlushEvents);
    KL_SDL_GAMEPAD_FUNCTION(GetError);
    KL_SDL_GAMEPAD_FUNCTION(free);

    // Gamepads.
    KL_SDL_GAMEPAD_FUNCTION(IsGameController);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerOpen);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerClose);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerName);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerNameForIndex);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerGetType);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerTypeForIndex);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerGetVendor);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerGetProduct);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerGetSerial);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerGetFirmwareVersion);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerMapping);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerMappingForGUID);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerMappingForDeviceIndex);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerGetAttached);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerGetJoystick);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerHasRumble);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerRumble);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerRumbleTriggers);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerHasLED);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerSetLED);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerSendEffect);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerSetPlayerIndex);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerHasSensor);
    KL_SDL_GAMEPAD_FUNCTION(GameControllerSetSensorEnabled);

    // Joysticks.
    KL_SDL_GAMEPAD_FUNCTION(LockJoysticks);
    KL_SDL_GAMEPAD_FUNCTION(UnlockJoysticks);
    KL_SDL_GAMEPAD_FUNCTION(JoystickUpdate);
    KL_SDL_GAMEPAD_FUNCTION(NumJoysticks);
    KL_SDL_GAMEPAD_FUNCTION(JoystickInstanceID);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetPlayerIndex);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetType);
    KL_SDL_GAMEPAD_FUNCTION(JoystickCurrentPowerLevel);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetDeviceInstanceID);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetDeviceGUID);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetDeviceType);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetDeviceVendor);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetDeviceProduct);
    KL_SDL_GAMEPAD_FUNCTION(JoystickGetDeviceProductVersion);
    KL_SDL_GAMEPAD_FUNCTION(JoystickNameForIndex);
    KL_SDL_GAMEPAD_FUNCTION(JoystickPathForIndex);
};

#undef KL_SDL_GAMEPAD_FUNCTION

// The table in force: SDL's own functions unless a test installed another. Made during process
// start-up; never fails.
const SDLGamepadFunctions_t &GetSDLGamepadFunctions();
// SDL's own functions (a test copies it and replaces what it scripts); never fails.
const SDLGamepadFunctions_t &GetSDLGamepadFunctionsOfSDL();
// Installs a table (null restores SDL's). Not thread-safe: call while no gamepad device or
// manager is in use.
void SetSDLGamepadFunctionsForTesting(const SDLGamepadFunctions_t *pFunctions);
