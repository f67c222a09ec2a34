// The SDL3 gamepad calls the controller manager is written against, on SDL2.
//
// SDL2 differs in four ways that matter here: a gamepad is an SDL_GameController; device-added
// events carry a device index where SDL3 gives the joystick id (KlNormalizeSDLEvent rewrites
// them); there are 21 gamepad buttons, not 26; and there are no button labels, so the label of a
// face button is derived from the gamepad type. With the label hint off (KlSetPositionalButtons)
// SDL2 reports face buttons by position, as SDL3 always does, so button 0 is the south button.
// Gamepad types use SDL3's numbers through the player's compatibility table (streaming/sdl_compat.h).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// Gamepad buttons and axes, numbered as SDL3 numbers them (the first 21 buttons and the 6 axes
// are numbered alike in SDL2).
enum EKlGamepadButton {
    k_EKlGamepadButtonSouth = 0,
    k_EKlGamepadButtonEast = 1,
    k_EKlGamepadButtonWest = 2,
    k_EKlGamepadButtonNorth = 3,
    k_EKlGamepadButtonBack = 4,
    k_EKlGamepadButtonGuide = 5,
    k_EKlGamepadButtonStart = 6,
    k_EKlGamepadButtonLeftStick = 7,
    k_EKlGamepadButtonRightStick = 8,
    k_EKlGamepadButtonLeftShoulder = 9,
    k_EKlGamepadButtonRightShoulder = 10,
    k_EKlGamepadButtonDPadUp = 11,
    k_EKlGamepadButtonDPadDown = 12,
    k_EKlGamepadButtonDPadLeft = 13,
    k_EKlGamepadButtonDPadRight = 14,
};
constexpr int k_nKlGamepadButtonCount = SDL_CONTROLLER_BUTTON_MAX; // 21 on SDL2 (26 on SDL3)
constexpr int k_nKlGamepadAxisCount = SDL_CONTROLLER_AXIS_MAX;     // 6

// Face-button labels, numbered as SDL3 numbers them.
enum EKlGamepadButtonLabel {
    k_EKlGamepadButtonLabelUnknown = 0,
    k_EKlGamepadButtonLabelA = 1,
    k_EKlGamepadButtonLabelB = 2,
    k_EKlGamepadButtonLabelX = 3,
    k_EKlGamepadButtonLabelY = 4,
    k_EKlGamepadButtonLabelCross = 5,
    k_EKlGamepadButtonLabelCircle = 6,
    k_EKlGamepadButtonLabelSquare = 7,
    k_EKlGamepadButtonLabelTriangle = 8,
};

// The label printed on a face button (south, east, west, north) of a gamepad of an SDL3 gamepad
// type (EKlGamepadType); k_EKlGamepadButtonLabelUnknown for any other button. A type with no
// labels of its own (every one but PlayStation and Nintendo pads) gets A, B, X, Y.
EKlGamepadButtonLabel KlGamepadButtonLabelForType(int nKlGamepadType, int nButton);

// Asks SDL2 to report face buttons by position (call before the gamepad subsystem starts).
void KlSetPositionalButtons();

// Device-added events: replaces the device index in `which` by the joystick id, as SDL3 gives
// it. Call at once when the event is raised (the index is only valid then). Other events are
// left as they are.
void KlNormalizeSDLEvent(SDL_Event &event);

// Joystick ids of every joystick SDL knows now; empty when there are none or the joystick
// subsystem is not running.
std::vector<SDL_JoystickID> KlGetJoysticks();
// Whether SDL can map the joystick as a gamepad; false for an id SDL does not know.
bool KlIsGamepad(SDL_JoystickID nID);
// SDL_JOYSTICK_TYPE_UNKNOWN for an id SDL does not know.
SDL_JoystickType KlGetJoystickTypeForID(SDL_JoystickID nID);
// SDL3 gamepad type of a joystick that is not open: k_EKlGamepadTypeUnknown for an id SDL does
// not know, and standard for a type SDL3 does not have.
int KlGetGamepadTypeForID(SDL_JoystickID nID);
// SDL3 gamepad type of an open gamepad; standard for a type SDL3 does not have, and for a null
// gamepad (SDL reports an unknown type for it).
int KlGetGamepadType(SDL_GameController *pGamepad);
// The joystick's GUID as 32 lower-case hexadecimal characters; empty for an unknown id.
std::string KlGetJoystickGUIDStringForID(SDL_JoystickID nID);
// Opens by joystick id: null when the id is unknown or SDL cannot open it (SDL_GetError says why).
SDL_GameController *KlOpenGamepad(SDL_JoystickID nID);
SDL_Joystick *KlOpenJoystick(SDL_JoystickID nID);
// Names and USB ids by joystick id: empty or 0 for an id SDL does not know (or gives none for).
std::string KlGetJoystickNameForID(SDL_JoystickID nID);
std::string KlGetGamepadNameForID(SDL_JoystickID nID);
Uint16 KlGetJoystickVendorForID(SDL_JoystickID nID);
Uint16 KlGetJoystickProductForID(SDL_JoystickID nID);
// The mapping-string name of an SDL3 gamepad button (numbered as EKlGamepadButton) or axis;
// null for a button SDL2 does not have (SDL3's misc 2-6).
const char *KlGetGamepadStringForButton(int nButton);
const char *KlGetGamepadStringForAxis(int nAxis);
