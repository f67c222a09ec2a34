// Listing and opening SDL joysticks, on SDL2 virtual joysticks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/hid/hiddevicesdlgamepad.h"
#include "common/hid/hiddevicesdlmanager.h"
#include "common/hid/kelvodeviceids.h"
#include "common/hid/sdlgamepadfunctions.h"
#include "hidtest_util.h"
#include "scriptedlayer.h"
#include "streaming/sdl_compat.h"
#include "virtualpad.h"

namespace {

class SDLManager : public testing::Test
{
protected:
    void SetUp() override
    {
        SetSDLGamepadSupportForTesting(true);
        ASSERT_TRUE(m_sdl.BOK()) << SDL_GetError();
    }
    void TearDown() override { SetSDLGamepadSupportForTesting(true); }

    static const HIDDeviceInfo_t *FindByProduct(const std::vector<HIDDeviceInfo_t> &list, uint32_t pid)
    {
        for (const HIDDeviceInfo_t &info : list)
            if (info.product_id == pid)
                return &info;
        return nullptr;
    }

    CSDLJoystickScope m_sdl;
};

} // namespace

TEST_F(SDLManager, XboxPadListedOpenedAndReported)
{
    CHIDDeviceSDLManager mgr;
    EXPECT_TRUE(mgr.BTakeDevicesChanged()); // the first pass always enumerates
    CVirtualPad pad(0x045E, 0x028E, "Test Pad");
    SDL_JoystickUpdate();
    EXPECT_TRUE(mgr.BTakeDevicesChanged());
    EXPECT_FALSE(mgr.BDevicesChanged());

    std::vector<HIDDeviceInfo_t> list;
    mgr.EnumerateDevices(0, 0, &list);
    const HIDDeviceInfo_t *pInfo = FindByProduct(list, 0x028E);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->Path(), "sdl://" + std::to_string(pad.ID()));
    EXPECT_EQ(*pInfo->usage, 5u);
    EXPECT_EQ(*pInfo->usage_page, 1u);
    EXPECT_EQ(*pInfo->vendor_id, 0x045Eu);
    EXPECT_TRUE(*pInfo->is_generic_gamepad);
    EXPECT_FALSE(pInfo->is_generic_joystick.has_value());
    EXPECT_FALSE(pInfo->serial_number.has_value());
    EXPECT_FALSE(pInfo->manufacturer_string.has_value());
    EXPECT_FALSE(pInfo->interface_number.has_value());
    char *pszMapping = SDL_GameControllerMappingForDeviceIndex(pad.DeviceIndex());
    ASSERT_NE(pszMapping, nullptr);
    uint64_t caps = GetGamepadCapsFromMapping(k_EKlGamepadTypeXbox360, 0x045E, 0x028E, 'v', pszMapping);
    SDL_free(pszMapping);
    EXPECT_EQ(*pInfo->caps_bits, uint32_t(caps));
    EXPECT_EQ(*pInfo->caps_bits2, uint32_t(caps >> 32));
    EXPECT_EQ(*pInfo->caps_bits & 0x3F3u, 0x3F3u); // d-pad, sticks, shoulders, triggers, back, start, guide
    EXPECT_EQ(*pInfo->product_string, SDL_GameControllerNameForIndex(pad.DeviceIndex()));

    std::unique_ptr<IHIDDevice> p(mgr.OpenDevice(*pInfo));
    ASSERT_TRUE(p);
    uint8_t buf[64];
    memset(buf, 0xEE, sizeof(buf));
    ASSERT_EQ(p->Read(buf, sizeof(buf), 0), 27);
    for (uint8_t b : buf)
        EXPECT_EQ(b, 0);
    pad.SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    mgr.Update(); // pumps and commits
    ASSERT_EQ(p->Read(buf, sizeof(buf), 0), 27);
    EXPECT_EQ(buf[8], 0xFF);
    EXPECT_EQ(buf[9], 0x7F);
    EXPECT_EQ(buf[15], 1);

    uint8_t report[21] = {4};
    ASSERT_EQ(p->GetFeatureReport(report, sizeof(report)), 21);
    EXPECT_EQ(report[3], 31);

    // Output rows reach the virtual joystick's callbacks.
    uint8_t player[21] = {11, 255};
    EXPECT_EQ(p->Write(player, sizeof(player)), 21);
    EXPECT_EQ(pad.Record().nPlayerIndex, -1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SDLManager, FiltersAndTheMakersOwnControllers)
{
    CHIDDeviceSDLManager mgr;
    CVirtualPad own(k_unKelvoVendorID, k_unKelvoProductWiredController, "Own");
    CVirtualPad sony(0x054C, 0x0CE6, "Sony");
    CVirtualPad xbox(0x045E, 0x028E, "Xbox");
    std::vector<HIDDeviceInfo_t> all, sonyOnly, byProduct, own2;
    mgr.EnumerateDevices(0, 0, &all);
    EXPECT_EQ(all.size(), 2u);
    for (const HIDDeviceInfo_t &info : all)
        EXPECT_NE(*info.vendor_id, k_unKelvoVendorID);
    mgr.EnumerateDevices(0x054C, 0, &sonyOnly);
    ASSERT_EQ(sonyOnly.size(), 1u);
    EXPECT_EQ(*sonyOnly[0].product_id, 0x0CE6u);
    mgr.EnumerateDevices(0, 0x028E, &byProduct);
    ASSERT_EQ(byProduct.size(), 1u);
    mgr.EnumerateDevices(k_unKelvoVendorID, 0, &own2);
    EXPECT_TRUE(own2.empty());
}

TEST_F(SDLManager, FlyDigiPairsListedOnceThroughHIDAPI)
{
    CScriptedGamepadLayer layer;
    CHIDDeviceSDLManager mgr;
    CVirtualPad a(0x37D7, 0x2401, "FlyDigi A");
    CVirtualPad b(0x37D7, 0x2401, "FlyDigi B");
    std::vector<HIDDeviceInfo_t> neither;
    mgr.EnumerateDevices(0x37D7, 0, &neither);
    EXPECT_EQ(neither.size(), 2u);

    layer.m_guidBytes[b.ID()] = {{14, 'h'}};
    std::vector<HIDDeviceInfo_t> one;
    mgr.EnumerateDevices(0x37D7, 0, &one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Path(), "sdl://" + std::to_string(b.ID()));

    // An HIDAPI instance behind the "nvagipman:" path is not a preferred one.
    layer.m_paths[b.ID()] = std::string("nvagipman:0");
    EXPECT_FALSE(BIsPreferredHIDAPIInstance(b.ID()));
    std::vector<HIDDeviceInfo_t> both;
    mgr.EnumerateDevices(0x37D7, 0, &both);
    EXPECT_EQ(both.size(), 2u);
    layer.m_paths[b.ID()] = std::nullopt;
    EXPECT_TRUE(BIsPreferredHIDAPIInstance(b.ID()));
}

TEST_F(SDLManager, WheelIsAGenericJoystickAndNeverOpens)
{
    CHIDDeviceSDLManager mgr;
    CVirtualPad wheel(0x046D, 0xC24F, "Wheel", SDL_JOYSTICK_TYPE_WHEEL);
    AddMapping(wheel, "Wheel");
    ASSERT_TRUE(SDL_IsGameController(wheel.DeviceIndex())); // SDL maps it as a gamepad
    std::vector<HIDDeviceInfo_t> list;
    mgr.EnumerateDevices(0, 0, &list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(*list[0].usage, 4u);
    EXPECT_TRUE(*list[0].is_generic_joystick);
    EXPECT_FALSE(list[0].is_generic_gamepad.has_value());
    EXPECT_FALSE(list[0].caps_bits.has_value());
    EXPECT_EQ(mgr.OpenDevice(list[0]), nullptr);
}

TEST_F(SDLManager, NamelessJoystickAndPaths)
{
    CHIDDeviceSDLManager mgr;
    CVirtualPad nameless(0x1234, 0x0002, nullptr, SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3);
    std::vector<HIDDeviceInfo_t> list;
    mgr.EnumerateDevices(0x1234, 0, &list);
    ASSERT_EQ(list.size(), 1u);
    const char *pszName = SDL_IsGameController(nameless.DeviceIndex()) ? SDL_GameControllerNameForIndex(nameless.DeviceIndex())
                                                                         : SDL_JoystickNameForIndex(nameless.DeviceIndex());
    EXPECT_EQ(*list[0].product_string, pszName ? pszName : "Unknown Device");

    EXPECT_EQ(ParseSDLDevicePath("sdl://17"), 17);
    EXPECT_EQ(ParseSDLDevicePath("sdl://"), 0);
    EXPECT_EQ(ParseSDLDevicePath("/dev/hidraw0"), std::nullopt);
    EXPECT_EQ(ParseSDLDevicePath("SDL://17"), std::nullopt);
    EXPECT_EQ(ParseSDLDevicePath(nullptr), std::nullopt);
    HIDDeviceInfo_t other;
    other.path = "/dev/hidraw0";
    other.is_generic_gamepad = true;
    EXPECT_EQ(mgr.OpenDevice(other), nullptr);
    HIDDeviceInfo_t missing;
    missing.path = "sdl://987654";
    missing.is_generic_gamepad = true;
    EXPECT_EQ(mgr.OpenDevice(missing), nullptr);
}

TEST_F(SDLManager, NoJoyListsAndOpensNothing)
{
    CVirtualPad pad(0x045E, 0x028E);
    SetSDLGamepadSupportForTesting(false);
    CHIDDeviceSDLManager mgr;
    std::vector<HIDDeviceInfo_t> list;
    mgr.EnumerateDevices(0, 0, &list);
    EXPECT_TRUE(list.empty());
    HIDDeviceInfo_t info;
    info.path = "sdl://" + std::to_string(pad.ID());
    info.is_generic_gamepad = true;
    EXPECT_EQ(mgr.OpenDevice(info), nullptr);
}

namespace {

// SDL's own functions, with the joystick lock, the gamepads opened and closed and the event
// watches counted, and an open that can be made to fail the way a vanished device does.
struct CountingSDL {
    static inline int nLocks, nUnlocks, nOpened, nClosed, nWatchesAdded, nWatchesRemoved;
    static inline bool bFailOpen;
    static SDLGamepadFunctions_t Table()
    {
        SDLGamepadFunctions_t t = GetSDLGamepadFunctionsOfSDL();
        t.LockJoysticks = [] { ++nLocks; SDL_LockJoysticks(); };
        t.UnlockJoysticks = [] { ++nUnlocks; SDL_UnlockJoysticks(); };
        t.GameControllerOpen = [](int iIndex) -> SDL_GameController * {
            if (bFailOpen) {
                SDL_SetError("scripted open failure");
                return nullptr;
            }
            ++nOpened;
            return SDL_GameControllerOpen(iIndex);
        };
        t.GameControllerClose = [](SDL_GameController *p) { ++nClosed; SDL_GameControllerClose(p); };
        t.AddEventWatch = [](SDL_EventFilter pfn, void *p) { ++nWatchesAdded; SDL_AddEventWatch(pfn, p); };
        t.DelEventWatch = [](SDL_EventFilter pfn, void *p) { ++nWatchesRemoved; SDL_DelEventWatch(pfn, p); };
        return t;
    }
    static void Reset()
    {
        nLocks = nUnlocks = nOpened = nClosed = nWatchesAdded = nWatchesRemoved = 0;
        bFailOpen = false;
    }
};

std::vector<std::string> g_vecLog;
void CaptureLog(void *, int, SDL_LogPriority, const char *pszMessage) { g_vecLog.push_back(pszMessage); }

} // namespace

// Every SDL call of the back end goes through its table: with counting functions in SDL's place,
// a device's whole life keeps the joystick lock balanced on every path (a feature report of a
// closed device and a failed open included), closes its gamepad once and removes every watch it
// added; a failed open reports SDL's own error text.
TEST_F(SDLManager, BackEndCallsGoThroughItsFunctionTable)
{
    CountingSDL::Reset();
    const SDLGamepadFunctions_t table = CountingSDL::Table();
    SetSDLGamepadFunctionsForTesting(&table);
    SDL_LogOutputFunction pfnOldLog;
    void *pOldLogData;
    SDL_LogGetOutputFunction(&pfnOldLog, &pOldLogData);
    SDL_LogSetOutputFunction(CaptureLog, nullptr);
    {
        CVirtualPad pad(0x045E, 0x028E, "Test Pad");
        CHIDDeviceSDLManager mgr;
        SDL_JoystickUpdate();
        std::vector<HIDDeviceInfo_t> list;
        mgr.EnumerateDevices(0, 0, &list);
        const HIDDeviceInfo_t *pInfo = FindByProduct(list, 0x028E);
        ASSERT_NE(pInfo, nullptr);

        CountingSDL::bFailOpen = true;
        g_vecLog.clear();
        EXPECT_EQ(mgr.OpenDevice(*pInfo), nullptr);
        ASSERT_EQ(g_vecLog.size(), 1u);
        EXPECT_EQ(g_vecLog[0], "Couldn't open SDL controller " + std::to_string(pad.ID()) + ": scripted open failure");
        CountingSDL::bFailOpen = false;

        std::unique_ptr<IHIDDevice> p(mgr.OpenDevice(*pInfo));
        ASSERT_TRUE(p);
        EXPECT_EQ(CountingSDL::nOpened, 1);
        uint8_t report[21] = {4};
        EXPECT_EQ(p->GetFeatureReport(report, sizeof(report)), 21);
        uint8_t player[21] = {11, 2};
        EXPECT_EQ(p->Write(player, sizeof(player)), 21);
        static_cast<CHIDDeviceSDLGamepad *>(p.get())->Close();
        EXPECT_EQ(CountingSDL::nClosed, 1);
        EXPECT_EQ(p->GetFeatureReport(report, sizeof(report)), -1);
        p.reset();
        EXPECT_EQ(CountingSDL::nClosed, 1) << "closed once";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    SDL_LogSetOutputFunction(pfnOldLog, pOldLogData);
    SetSDLGamepadFunctionsForTesting(nullptr);
    EXPECT_GT(CountingSDL::nLocks, 0);
    EXPECT_EQ(CountingSDL::nLocks, CountingSDL::nUnlocks);
    EXPECT_GE(CountingSDL::nWatchesAdded, 2); // the manager's and the device's
    EXPECT_EQ(CountingSDL::nWatchesAdded, CountingSDL::nWatchesRemoved);
}

TEST(SDLGamepadSupport, NoJoyOnTheCommandLineTurnsItOff)
{
    {
        CScopedCommandLine cmd({"test", "-nojoy"});
        InitSDLGamepadSupport();
        EXPECT_FALSE(BSDLGamepadSupportEnabled());
    }
    InitSDLGamepadSupport();
    EXPECT_TRUE(BSDLGamepadSupportEnabled());
}
