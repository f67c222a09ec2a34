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
bool BSDLGamepadSupportEnabled();
// For tests: sets the flag directly.
void SetSDLGamepadSupportForTesting(bool bEnabled);

// The instance id of an "sdl://<n>" path; nullopt for any other path.
std::optional<int> ParseSDLDevicePath(const char *pszPath);
// Whether the joystick runs through SDL's HIDAPI drivers (GUID driver 'h') and not through
// the "nvagipman:" path.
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

    void Update();
    bool BDevicesChanged() const { return m_bChanged.load(); }
    // Reads and clears the changed flag.
    bool BTakeDevicesChanged() { return m_bChanged.exchange(false); }
    void ClearDevicesChanged() { m_bChanged = false; }

    void EnumerateDevices(uint16_t unVendorID, uint16_t unProductID, std::vector<HIDDeviceInfo_t> *pDevices);
    IHIDDevice *OpenDevice(const HIDDeviceInfo_t &info);

private:
    static int SDLCALL OnJoystickListChanged(void *pUserData, SDL_Event *pEvent);
    std::atomic<bool> m_bChanged{true};
    bool m_bStarted = false;
};
