// The SDL back end of the device list: every joystick SDL knows, except the maker's own
// controllers (listed as raw HID devices instead), as "sdl://<instance id>", opened as a
// CHIDDeviceSDLGamepad.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "common/hid/hiddevice.h"
#include <vector>

// The SDL gamepad back end's process start-up step: its function table ready and "-nojoy"
// registered (the local back end's handle). Never fails; starts nothing, reads no option.
void InitSDLGamepadBackend();
// Evaluates "-nojoy" once; SDL gamepad support is off when it is given.
void InitSDLGamepadSupport();
// Whether SDL gamepad support is on (evaluated on first use); false with "-nojoy".
bool BSDLGamepadSupportEnabled();
// For tests: sets the flag directly.
void SetSDLGamepadSupportForTesting(bool bEnabled);

// The instance id of an "sdl://<n>" path (read as atoi reads it); nullopt for any other path and
// for null.
std::optional<int> ParseSDLDevicePath(const char *pszPath);
// Whether the joystick runs through SDL's HIDAPI drivers (GUID driver 'h') and not through
// the "nvagipman:" path; false for an unknown instance.
bool BIsPreferredHIDAPIInstance(SDL_JoystickID nInstanceID);
// SDL_JoystickUpdate, then drop every joystick and gamepad event.
void PumpAndFlushJoystickEvents();

class CHIDDeviceSDLManager
{
public:
    CHIDDeviceSDLManager();
    ~CHIDDeviceSDLManager();
    CHIDDeviceSDLManager(const CHIDDeviceSDLManager &) = delete;
    CHIDDeviceSDLManager &operator=(const CHIDDeviceSDLManager &) = delete;

    // Pumps SDL's joysticks and commits the gamepads' snapshots; nothing when support is off.
    void Update();
    // Whether the list changed since the flag was cleared (true at the start); never fails.
    bool BDevicesChanged() const { return m_bChanged.load(); }
    // Reads and clears the changed flag; false when nothing changed since.
    bool BTakeDevicesChanged() { return m_bChanged.exchange(false); }
    void ClearDevicesChanged() { m_bChanged = false; }

    // Appends one entry per joystick (filters of 0 match any; the maker's own controllers left
    // out). Nothing when support is off or pDevices is null.
    void EnumerateDevices(uint16_t unVendorID, uint16_t unProductID, std::vector<HIDDeviceInfo_t> *pDevices);
    // A new gamepad device for an "sdl://<n>" entry, owned by the caller. Null when support is
    // off, the path is no such path, the joystick is gone or SDL cannot open it ("Couldn't open
    // SDL controller N: REASON" logged), and for a generic joystick (a failed assertion: they are
    // not offered as controllers).
    IHIDDevice *OpenDevice(const HIDDeviceInfo_t &info);

private:
    // SDL's event watch; always 1, never a failure.
    static int SDLCALL OnJoystickListChanged(void *pUserData, SDL_Event *pEvent);
    std::atomic<bool> m_bChanged{true};
    bool m_bStarted = false;
};
