// Listing and opening SDL joysticks as HID devices.
#include "common/hid/hiddevicesdlmanager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/hid/hiddevicesdlgamepad.h"
#include "common/hid/kelvodeviceids.h"
#include "common/hid/sdlgamepadlayer.h"
#include "common/hid/sdlgamepadfunctions.h"
#include "kbase/commandline.h"
#include "kbase/dbg.h"
#include "kbase/sysinfo.h"
#include "streaming/sdl_compat.h"

namespace {
std::atomic<int> g_nSDLGamepadSupport{-1}; // -1 not evaluated yet
constexpr char k_szSDLPathPrefix[] = "sdl://";
} // namespace

void InitSDLGamepadBackend()
{
    GetSDLGamepadFunctions();
    static CCommandLineOption s_optNoJoy(k_szNoJoyOption, k_szNoJoyOptionHelp);
}

void InitSDLGamepadSupport()
{
    g_nSDLGamepadSupport = BControllerSupportDisabledByCommandLine() ? 0 : 1;
}

bool BSDLGamepadSupportEnabled()
{
    if (g_nSDLGamepadSupport.load() < 0)
        InitSDLGamepadSupport();
    return g_nSDLGamepadSupport.load() == 1;
}

void SetSDLGamepadSupportForTesting(bool bEnabled)
{
    g_nSDLGamepadSupport = bEnabled ? 1 : 0;
}

std::optional<int> ParseSDLDevicePath(const char *pszPath)
{
    if (!pszPath || strncmp(pszPath, k_szSDLPathPrefix, sizeof(k_szSDLPathPrefix) - 1) != 0)
        return std::nullopt;
    return atoi(pszPath + sizeof(k_szSDLPathPrefix) - 1);
}

bool BIsPreferredHIDAPIInstance(SDL_JoystickID nInstanceID)
{
    CSDLGamepadLayer &layer = GetSDLGamepadLayer();
    if (KlGUIDDriverSignature(layer.GetJoystickGUIDForID(nInstanceID)) != 'h')
        return false;
    std::optional<std::string> path = layer.GetJoystickPathForID(nInstanceID);
    return !path || path->compare(0, 10, "nvagipman:") != 0;
}

void PumpAndFlushJoystickEvents()
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    if (!BSDLGamepadSupportEnabled())
        return;
    sdl.JoystickUpdate();
    sdl.FlushEvents(0x600, 0x65A);
}

CHIDDeviceSDLManager::CHIDDeviceSDLManager()
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    if (!BSDLGamepadSupportEnabled())
        return;
    sdl.InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    sdl.AddEventWatch(OnJoystickListChanged, this);
    m_bStarted = true;
}

CHIDDeviceSDLManager::~CHIDDeviceSDLManager()
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    if (!m_bStarted)
        return;
    sdl.DelEventWatch(OnJoystickListChanged, this);
    sdl.QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

int SDLCALL CHIDDeviceSDLManager::OnJoystickListChanged(void *pUserData, SDL_Event *pEvent)
{
    if (pEvent->type == SDL_JOYDEVICEADDED || pEvent->type == SDL_JOYDEVICEREMOVED)
        static_cast<CHIDDeviceSDLManager *>(pUserData)->m_bChanged = true;
    return 1;
}

void CHIDDeviceSDLManager::Update()
{
    if (!m_bStarted)
        return;
    GetSDLGamepadFunctions().JoystickUpdate();
    // A pump: what it changed becomes one snapshot per device (SDL2 sends no update-complete).
    CHIDDeviceSDLGamepad::CommitAllPendingStates();
}

void CHIDDeviceSDLManager::EnumerateDevices(uint16_t unVendorID, uint16_t unProductID,
                                            std::vector<HIDDeviceInfo_t> *pDevices)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    if (!m_bStarted || !pDevices)
        return;
    sdl.LockJoysticks();
    struct Joy_t {
        SDL_JoystickID id;
        uint16_t vendor, product;
        int index;
    };
    std::vector<Joy_t> joysticks;
    int nCount = sdl.NumJoysticks();
    for (int i = 0; i < nCount; ++i)
        joysticks.push_back({sdl.JoystickGetDeviceInstanceID(i), sdl.JoystickGetDeviceVendor(i),
                             sdl.JoystickGetDeviceProduct(i), i});
    for (const Joy_t &joy : joysticks) {
        if (unVendorID && joy.vendor != unVendorID)
            continue;
        if (unProductID && joy.product != unProductID)
            continue;
        if (joy.vendor == k_unKelvoVendorID)
            continue;
        if (joy.vendor == 0x37D7 && !BIsPreferredHIDAPIInstance(joy.id)) {
            bool bOtherPreferred = false;
            for (const Joy_t &other : joysticks)
                if (other.id != joy.id && other.vendor == 0x37D7 && other.product == joy.product &&
                    BIsPreferredHIDAPIInstance(other.id))
                    bOtherPreferred = true;
            if (bOtherPreferred)
                continue;
        }
        bool bGamepad = sdl.IsGameController(joy.index) && sdl.JoystickGetDeviceType(joy.index) != SDL_JOYSTICK_TYPE_WHEEL;
        HIDDeviceInfo_t info;
        info.location = k_nHIDDeviceLocationLocal;
        char szPath[32];
        snprintf(szPath, sizeof(szPath), "sdl://%d", int(joy.id));
        info.path = szPath;
        const char *pszName = bGamepad ? sdl.GameControllerNameForIndex(joy.index) : sdl.JoystickNameForIndex(joy.index);
        info.product_string = pszName ? pszName : "Unknown Device";
        info.vendor_id = joy.vendor;
        info.product_id = joy.product;
        info.release_number = sdl.JoystickGetDeviceProductVersion(joy.index);
        info.usage_page = 1;
        info.ostype = GetOSType();
        if (bGamepad) {
            info.usage = 5;
            info.is_generic_gamepad = true;
            uint64_t caps = 0;
            char *pszMapping = sdl.GameControllerMappingForDeviceIndex(joy.index);
            if (pszMapping) {
                int nType = KlSdlGamepadTypeFromSdl2(sdl.GameControllerTypeForIndex(joy.index));
                uint8_t unDriver = KlGUIDDriverSignature(GetSDLGamepadLayer().GetJoystickGUIDForID(joy.id));
                caps = GetGamepadCapsFromMapping(nType, joy.vendor, joy.product, unDriver, pszMapping);
                sdl.free(pszMapping);
            }
            info.caps_bits = uint32_t(caps);
            info.caps_bits2 = uint32_t(caps >> 32);
        } else {
            info.usage = 4;
            info.is_generic_joystick = true;
        }
        pDevices->push_back(std::move(info));
    }
    sdl.UnlockJoysticks();
}

IHIDDevice *CHIDDeviceSDLManager::OpenDevice(const HIDDeviceInfo_t &info)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    if (!m_bStarted || !info.path)
        return nullptr;
    std::optional<int> id = ParseSDLDevicePath(info.path->c_str());
    if (!id)
        return nullptr;
    IHIDDevice *pDevice = nullptr;
    sdl.LockJoysticks();
    if (info.is_generic_gamepad.value_or(false)) {
        int iIndex = KlJoystickDeviceIndexForID(*id);
        SDL_GameController *pGamepad = iIndex >= 0 ? sdl.GameControllerOpen(iIndex) : nullptr;
        if (pGamepad)
            pDevice = new CHIDDeviceSDLGamepad(pGamepad);
        else
            LogMessage("Couldn't open SDL controller %u: %s\n", unsigned(*id), iIndex >= 0 ? sdl.GetError() : "no such joystick");
    } else if (info.is_generic_joystick.value_or(false)) {
        AssertMsg(false, "Generic joysticks aren't supported as Kelvo controllers");
    }
    sdl.UnlockJoysticks();
    return pDevice;
}
