// The SDL joystick queries whose SDL2 answers differ from what the gamepad back end needs, or
// that SDL2's virtual joysticks cannot give (driver signature, path, serial, firmware, power,
// sensors). Each goes through one overridable object; tests install their own.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

class CSDLGamepadLayer
{
public:
    virtual ~CSDLGamepadLayer() = default;

    // The joystick's GUID (byte 0 bus type, byte 14 driver signature, byte 15 driver data);
    // otherwise, when no joystick has the id, all zeros.
    virtual SDL_JoystickGUID GetJoystickGUIDForID(SDL_JoystickID nInstanceID);
    // The joystick's device path; empty when SDL has none or no joystick has the id.
    virtual std::optional<std::string> GetJoystickPathForID(SDL_JoystickID nInstanceID);
    // The serial; empty when SDL has none.
    virtual std::optional<std::string> GetGamepadSerial(SDL_GameController *pGamepad);
    // SDL's answers as they come: 0 for an unknown firmware version, SDL_JOYSTICK_POWER_UNKNOWN
    // for an unknown power level, false for a sensor SDL does not report.
    virtual Uint16 GetGamepadFirmwareVersion(SDL_GameController *pGamepad);
    virtual SDL_JoystickPowerLevel GetGamepadPowerLevel(SDL_GameController *pGamepad);
    virtual bool BGamepadHasSensor(SDL_GameController *pGamepad, SDL_SensorType eType);
};

// The layer in force (SDL's own unless a test installed one); never fails.
CSDLGamepadLayer &GetSDLGamepadLayer();
// Installs a layer (null restores SDL's own). Call while no gamepad device is in use.
void SetSDLGamepadLayerForTesting(CSDLGamepadLayer *pLayer);

// The device index of a joystick instance id; -1 when no joystick has it. Call with SDL's
// joystick lock held when the answer must stay valid.
int KlJoystickDeviceIndexForID(SDL_JoystickID nInstanceID);
// Byte 14 of the joystick GUID: 'h' for SDL's HIDAPI drivers, 'x' for XInput, 'v' virtual; 0
// for a GUID without one. Never fails.
inline Uint8 KlGUIDDriverSignature(const SDL_JoystickGUID &guid) { return guid.data[14]; }
// SDL's bus type for Bluetooth, in GUID byte 0.
constexpr Uint8 k_unSDLHardwareBusBluetooth = 0x05;
