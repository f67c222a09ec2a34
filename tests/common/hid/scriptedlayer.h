// A gamepad layer whose GUID bytes, path, serial, firmware, power and sensors a test sets.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "common/hid/sdlgamepadlayer.h"

class CScriptedGamepadLayer : public CSDLGamepadLayer
{
public:
    CScriptedGamepadLayer() { SetSDLGamepadLayerForTesting(this); }
    ~CScriptedGamepadLayer() override { SetSDLGamepadLayerForTesting(nullptr); }

    SDL_JoystickGUID GetJoystickGUIDForID(SDL_JoystickID id) override
    {
        SDL_JoystickGUID guid = CSDLGamepadLayer::GetJoystickGUIDForID(id);
        auto it = m_guidBytes.find(id);
        if (it != m_guidBytes.end())
            for (auto &[iByte, unValue] : it->second)
                guid.data[iByte] = unValue;
        return guid;
    }
    std::optional<std::string> GetJoystickPathForID(SDL_JoystickID id) override
    {
        auto it = m_paths.find(id);
        if (it != m_paths.end())
            return it->second;
        return CSDLGamepadLayer::GetJoystickPathForID(id);
    }
    std::optional<std::string> GetGamepadSerial(SDL_GameController *) override { return m_serial; }
    Uint16 GetGamepadFirmwareVersion(SDL_GameController *) override { return m_unFirmware; }
    SDL_JoystickPowerLevel GetGamepadPowerLevel(SDL_GameController *) override { return m_ePower; }
    bool BGamepadHasSensor(SDL_GameController *, SDL_SensorType e) override { return m_sensors.count(e) != 0; }

    std::map<SDL_JoystickID, std::map<int, Uint8>> m_guidBytes;
    std::map<SDL_JoystickID, std::optional<std::string>> m_paths;
    std::optional<std::string> m_serial;
    Uint16 m_unFirmware = 0;
    SDL_JoystickPowerLevel m_ePower = SDL_JOYSTICK_POWER_UNKNOWN;
    std::set<int> m_sensors;
};
