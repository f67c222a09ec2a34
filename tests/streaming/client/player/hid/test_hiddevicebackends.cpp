// The two device-list back ends the player hands to HID forwarding: each lists, reports changes
// and opens through its own manager (raw HID devices through hidapi, SDL joysticks as
// "sdl://<instance id>"), never through the other's.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/hid/hiddevicelocal.h"
#include "common/hid/kelvodeviceids.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "tests/common/hid/virtualpad.h"

namespace {

// One raw device behind a scripted hidapi table.
constexpr const char *k_pszRawPath = "test-hidraw-0";
struct RawHandle_t {
    int nUnused = 0;
};
SDL_hid_device_info g_RawInfo;

int RawInit() { return 0; }
int RawExit() { return 0; }
Uint32 RawChangeCount() { return 1; }
SDL_hid_device_info *RawEnumerate(unsigned short vid, unsigned short pid)
{
    if ((vid && vid != k_unKelvoVendorID) || (pid && pid != 0x1102))
        return nullptr;
    g_RawInfo = SDL_hid_device_info{};
    g_RawInfo.path = const_cast<char *>(k_pszRawPath);
    g_RawInfo.vendor_id = k_unKelvoVendorID;
    g_RawInfo.product_id = 0x1102;
    g_RawInfo.interface_number = 2;
    return &g_RawInfo;
}
void RawFree(SDL_hid_device_info *) {}
SDL_hid_device *RawOpen(const char *path, int)
{
    return std::string(path) == k_pszRawPath ? reinterpret_cast<SDL_hid_device *>(new RawHandle_t) : nullptr;
}
void RawClose(SDL_hid_device *p) { delete reinterpret_cast<RawHandle_t *>(p); }
int RawNonblocking(SDL_hid_device *, int) { return 0; }
int RawWrite(SDL_hid_device *, const unsigned char *, size_t n) { return int(n); }
int RawRead(SDL_hid_device *, unsigned char *data, size_t n, int)
{
    memset(data, 0xAB, n);
    return int(n);
}
int RawSendFeature(SDL_hid_device *, const unsigned char *, size_t n) { return int(n); }
int RawGetFeature(SDL_hid_device *, unsigned char *, size_t n) { return int(n); }
int RawString(SDL_hid_device *, wchar_t *, size_t) { return -1; }

const HIDAPIFunctions_t k_RawHID = {RawInit,        RawExit,       RawChangeCount, RawEnumerate, RawFree,
                                    RawOpen,        RawClose,      RawNonblocking, RawWrite,     RawRead,
                                    RawSendFeature, RawGetFeature, RawString,      RawString,    RawString};

struct BackendCase_t {
    const char *pszName;
    IHIDDeviceBackend *(*pfnCreate)();
    bool bListsRaw; // the scripted hidapi device
    bool bListsPad; // the SDL virtual joystick
    int nReadLength; // what a read of 64 bytes from the opened device gives
};

} // namespace

TEST(HIDDeviceBackends, EachListsAndOpensThroughItsOwnManager)
{
    CSDLJoystickScope sdl;
    ASSERT_TRUE(sdl.BOK()) << SDL_GetError();
    SetHIDAPIFunctionsForTesting(&k_RawHID);
    CVirtualPad pad(0x045E, 0x028E, "Test Pad");
    SDL_JoystickUpdate();
    const std::string sPadPath = "sdl://" + std::to_string(pad.ID());

    const BackendCase_t rgCases[] = {
        {"local", CreateLocalHIDDeviceBackend, true, false, 64},
        {"SDL", CreateSDLHIDDeviceBackend, false, true, 27},
    };
    for (const BackendCase_t &c : rgCases) {
        SCOPED_TRACE(c.pszName);
        std::unique_ptr<IHIDDeviceBackend> pBackend(c.pfnCreate());
        ASSERT_TRUE(pBackend);
        pBackend->Update();
        EXPECT_TRUE(pBackend->BDevicesChanged());
        std::vector<HIDDeviceInfo_t> vecDevices;
        pBackend->EnumerateDevices(0, 0, &vecDevices);
        auto fnListed = [&](const std::string &sPath) {
            return std::any_of(vecDevices.begin(), vecDevices.end(),
                               [&](const HIDDeviceInfo_t &i) { return i.Path() == sPath; });
        };
        EXPECT_EQ(fnListed(k_pszRawPath), c.bListsRaw);
        EXPECT_EQ(fnListed(sPadPath), c.bListsPad);
        pBackend->ClearDevicesChanged();
        EXPECT_FALSE(pBackend->BDevicesChanged());

        for (const HIDDeviceInfo_t &info : vecDevices) {
            if (info.Path() != k_pszRawPath && info.Path() != sPadPath)
                continue;
            std::unique_ptr<IHIDDevice> pDevice(pBackend->OpenDevice(info));
            ASSERT_TRUE(pDevice) << info.Path();
            uint8_t rgBuf[64] = {};
            EXPECT_EQ(pDevice->Read(rgBuf, sizeof(rgBuf), 0), c.nReadLength);
        }
    }
    SetHIDAPIFunctionsForTesting(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
