// Capability bits of SDL gamepads and their synthesized feature reports.
#include <cstring>

#include "common/hid/controllerfamily.h"
#include "common/hid/hiddevicesdlgamepad.h"
#include "common/hid/sdlgamepadlayer.h"
#include "common/hid/sdlgamepadfunctions.h"
#include "kbase/dbg.h"
#include "streaming/sdl_compat.h"

namespace {

constexpr uint64_t Bit(int n)
{
    return uint64_t(1) << n;
}

bool Has(const char *pszMapping, const char *pszEntry)
{
    return strstr(pszMapping, pszEntry) != nullptr;
}

void WriteU32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Controller styles (EControllerStyle).
enum : uint32_t {
    k_unStyleUnknown = 0,
    k_unStyleGamepad = 1,
    k_unStyleGameCube = 2,
    k_unStyle8BitDoSN30 = 3,
    k_unStyle8BitDoPro = 4,
    k_unStyle8BitDoUltimate = 5,
    k_unStyleFlyDigiApex = 6,
    k_unStyleFlyDigiVader = 7,
    k_unStyleArcadeStick = 50,
};

// The family an SDL3 gamepad type stands for when the id tables know nothing.
int FamilyForGamepadType(int nType)
{
    switch (nType) {
    case k_EKlGamepadTypeXbox360: return 31;
    case k_EKlGamepadTypeXboxOne: return 32;
    case k_EKlGamepadTypePS3: return 33;
    case k_EKlGamepadTypePS4: return 34;
    case k_EKlGamepadTypePS5: return 45;
    case k_EKlGamepadTypeSwitchPro: return 38;
    case k_EKlGamepadTypeJoyConLeft: return 39;
    case k_EKlGamepadTypeJoyConRight: return 40;
    case k_EKlGamepadTypeJoyConPair: return 41;
    default: return k_nControllerFamilyUnknown;
    }
}

} // namespace

uint64_t GetGamepadCapsFromMapping(int nGamepadType, uint16_t unVendorID, uint16_t unProductID,
                                   uint8_t unDriverSignature, const char *pszMapping)
{
    if (!pszMapping)
        pszMapping = "";
    const char *m = pszMapping;
    uint64_t caps = Bit(0) | Bit(2) | Bit(3) | Bit(20);
    if (Has(m, ",dpdown:") && Has(m, ",dpup:") && Has(m, ",dpleft:") && Has(m, ",dpright:"))
        caps |= Bit(1);
    if (Has(m, ",leftstick:") || Has(m, ",rightstick:"))
        caps |= Bit(4);
    if (Has(m, ",leftshoulder:") || Has(m, ",rightshoulder:"))
        caps |= Bit(5);
    if (Has(m, ",lefttrigger:") || Has(m, ",righttrigger:"))
        caps |= Bit(6);
    if (Has(m, ",back:"))
        caps |= Bit(7);
    if (Has(m, ",start:"))
        caps |= Bit(8);
    if (Has(m, ",guide:"))
        caps |= Bit(9);
    bool bUpper = Has(m, ",paddle1:") || Has(m, ",paddle2:");
    bool bLower = Has(m, ",paddle3:") || Has(m, ",paddle4:");
    if (bUpper || bLower)
        caps |= Bit(10);
    bool bPlayStation = nGamepadType == k_EKlGamepadTypePS4 || nGamepadType == k_EKlGamepadTypePS5;
    if (bPlayStation)
        caps |= Bit(12) | Bit(25);
    if (unDriverSignature == 'h' || unDriverSignature == 'x')
        caps |= Bit(14);
    bool bFour = bUpper && bLower;
    bool bFamily49 = LookupControllerType(unVendorID, unProductID) == 49;
    if (bFour)
        caps |= Bit(22);
    if (Has(m, ",misc1:"))
        caps |= Bit(23);
    if (bFour && bFamily49)
        caps |= Bit(24);
    // SDL2 has no button-label query: the east button carries the label A on the
    // Nintendo-layout types.
    bool bEastIsA = nGamepadType >= k_EKlGamepadTypeSwitchPro && nGamepadType <= k_EKlGamepadTypeJoyConPair;
    if (Has(m, "SDL_GAMECONTROLLER_USE_BUTTON_LABELS") || bEastIsA)
        caps |= Bit(26);
    if ((bUpper && !bLower) || (bFour && bFamily49))
        caps |= Bit(28);
    if (Has(m, ",misc2:"))
        caps |= Bit(31);
    if (Has(m, ",misc3:"))
        caps |= Bit(32);
    if (Has(m, ",misc4:"))
        caps |= Bit(33);
    if (Has(m, ",misc5:"))
        caps |= Bit(34);
    if (Has(m, ",misc6:"))
        caps |= Bit(35);
    return caps;
}

void CHIDDeviceSDLGamepad::BuildDeviceInfoReport(uint8_t *r, SDL_GameController *pGamepad)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    CSDLGamepadLayer &layer = GetSDLGamepadLayer();
    SDL_JoystickGUID guid = layer.GetJoystickGUIDForID(m_nJoystickID);
    uint8_t unDriver = KlGUIDDriverSignature(guid);
    uint16_t unVendor = sdl.GameControllerGetVendor(pGamepad);
    uint16_t unProduct = sdl.GameControllerGetProduct(pGamepad);
    int nType = KlSdlGamepadTypeFromSdl2(sdl.GameControllerGetType(pGamepad));

    int nFamily = LookupControllerType(unVendor, unProduct);
    if (nFamily == k_nControllerFamilyUnknown)
        nFamily = FamilyForGamepadType(nType);

    uint64_t caps = 0;
    char *pszMapping = sdl.GameControllerMappingForGUID(guid);
    if (pszMapping) {
        if (nFamily == 46 && !strstr(pszMapping, ",paddle"))
            nFamily = 32;
        else if (nFamily == 32 && strstr(pszMapping, ",paddle"))
            nFamily = 46;
    } else {
        pszMapping = sdl.GameControllerMapping(pGamepad);
    }
    if (pszMapping) {
        LogMessage("SDL Mapping for %x/%x: %s\n", unVendor, unProduct, pszMapping);
        caps = GetGamepadCapsFromMapping(nType, unVendor, unProduct, unDriver, pszMapping);
        sdl.free(pszMapping);
    }
    // SDL2 has no capability properties: rumble and an RGB LED are asked directly; there is
    // no player-LED query.
    caps &= ~(Bit(14) | Bit(16) | Bit(17) | Bit(29));
    if (sdl.GameControllerHasRumble(pGamepad))
        caps |= Bit(14);
    if (sdl.GameControllerHasLED(pGamepad))
        caps |= Bit(16) | Bit(17);
    if (layer.BGamepadHasSensor(pGamepad, SDL_SENSOR_GYRO) || (unProduct == 0x146B && !BIsXboxFamily(nFamily)))
        caps |= Bit(11) | Bit(18);
    else
        caps &= ~(Bit(11) | Bit(18));
    if (layer.BGamepadHasSensor(pGamepad, SDL_SENSOR_GYRO_L))
        caps |= Bit(18) | Bit(39);
    if (nFamily == 48)
        caps |= Bit(28);
    if (unDriver == 'h' && !BIsSwitchExtrasExempt(unVendor, unProduct)) {
        if (nFamily == 38)
            caps |= Bit(16) | Bit(13);
        if (nFamily == 39 || nFamily == 40)
            caps |= Bit(13);
    }

    uint32_t unStyle = k_unStyleUnknown;
    SDL_JoystickType eJoyType = sdl.JoystickGetType(sdl.GameControllerGetJoystick(pGamepad));
    if (eJoyType == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        unStyle = k_unStyleGamepad;
        if (nType == k_EKlGamepadTypeGameCube) {
            unStyle = k_unStyleGameCube;
        } else if (unVendor == 0x2DC8) {
            if (unProduct == 0x6000 || unProduct == 0x6001 || unProduct == 0x6100 || unProduct == 0x6101)
                unStyle = k_unStyle8BitDoSN30;
            else if (unProduct == 0x6003 || unProduct == 0x6006 || unProduct == 0x6009)
                unStyle = k_unStyle8BitDoPro;
            else if (unProduct == 0x6012)
                unStyle = k_unStyle8BitDoUltimate;
        } else if ((unVendor == 0x04B4 || unVendor == 0x37D7) && unDriver == 'h') {
            unStyle = guid.data[15] > 15 ? k_unStyleFlyDigiVader : k_unStyleFlyDigiApex;
        }
    } else if (eJoyType == SDL_JOYSTICK_TYPE_ARCADE_STICK) {
        unStyle = k_unStyleArcadeStick;
    }

    r[0] = 4;
    r[1] = 1;
    r[2] = unDriver == 'x' ? 1 : 0;
    WriteU32(r + 3, uint32_t(nFamily));
    uint8_t b7 = unDriver == 'x' ? uint8_t(sdl.JoystickGetPlayerIndex(sdl.GameControllerGetJoystick(pGamepad)) & 7) : 7;
    b7 |= 0x08;
    if (nType == k_EKlGamepadTypeGameCube)
        b7 |= 0x10;
    if (caps & Bit(31))
        b7 |= 0x20;
    if (caps & Bit(32))
        b7 |= 0x40;
    if (caps & Bit(33))
        b7 |= 0x80;
    r[7] = b7;
    r[8] = uint8_t(((caps & Bit(34)) ? 0x01 : 0) | ((caps & Bit(35)) ? 0x02 : 0) | ((caps & Bit(39)) ? 0x20 : 0));
    r[9] = r[10] = 0;
    r[11] = unDriver == 'h' ? 1 : 0;
    WriteU32(r + 12, unStyle);
    WriteU32(r + 16, uint32_t(caps));
    r[20] = guid.data[15];
}

void CHIDDeviceSDLGamepad::BuildSerialReport(uint8_t *r, int nField, SDL_GameController *pGamepad)
{
    std::optional<std::string> serial = GetSDLGamepadLayer().GetGamepadSerial(pGamepad);
    if (!serial)
        return;
    const std::string &s = *serial;
    size_t iStart = 0;
    if (nField == 1) {
        size_t iComma = s.find(',');
        if (iComma == std::string::npos)
            return;
        iStart = iComma + 1;
    }
    size_t iEnd = s.find(',', iStart);
    std::string field = s.substr(iStart, iEnd == std::string::npos ? std::string::npos : iEnd - iStart);
    size_t cub = std::min<size_t>(field.size(), 19);
    memcpy(r + 1, field.data(), cub);
}

int CHIDDeviceSDLGamepad::GetFeatureReport(uint8_t *pBuffer, size_t nLength)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    // Every answer is 21 bytes; a smaller host-sized buffer cannot take it.
    if (!pBuffer || nLength < k_cubGamepadFeatureReport)
        return -1;
    uint8_t unReport = pBuffer[0];
    if (unReport != 4 && unReport != 7 && unReport != 12 && unReport != 14 && unReport != 15 && unReport != 16) {
        memset(pBuffer, 0, nLength);
        return 1;
    }
    uint8_t r[k_cubGamepadFeatureReport] = {};
    r[0] = unReport;
    sdl.LockJoysticks();
    SDL_GameController *pGamepad;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        pGamepad = m_pGamepad;
    }
    if (!pGamepad) {
        sdl.UnlockJoysticks();
        return -1;
    }
    CSDLGamepadLayer &layer = GetSDLGamepadLayer();
    SDL_JoystickGUID guid = layer.GetJoystickGUIDForID(m_nJoystickID);
    bool bBluetooth = guid.data[0] == k_unSDLHardwareBusBluetooth;
    switch (unReport) {
    case 4:
        BuildDeviceInfoReport(r, pGamepad);
        break;
    case 7:
        BuildSerialReport(r, 0, pGamepad);
        break;
    case 14:
        BuildSerialReport(r, 1, pGamepad);
        break;
    case 12: {
        uint16_t unVersion = layer.GetGamepadFirmwareVersion(pGamepad);
        r[1] = uint8_t(unVersion);
        r[2] = uint8_t(unVersion >> 8);
        break;
    }
    case 15:
        // SDL2 reports no connection state: a Bluetooth bus counts as wireless. It reports no
        // battery percentage either: 100, as for a device without battery information.
        r[1] = bBluetooth ? 1 : 0;
        r[2] = uint8_t(KlSdlPowerStateFromSdl2(layer.GetGamepadPowerLevel(pGamepad)));
        r[3] = 100;
        break;
    case 16: {
        uint8_t unDriver = KlGUIDDriverSignature(guid);
        uint32_t unBus = unDriver == 'x' ? 0 : (bBluetooth ? 2 : 1);
        WriteU32(r + 1, unBus);
        break;
    }
    default:
        break;
    }
    sdl.UnlockJoysticks();
    memcpy(pBuffer, r, sizeof(r));
    return int(sizeof(r));
}
