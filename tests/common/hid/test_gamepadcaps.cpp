// Capability bits from mapping text, and the synthesized feature reports of SDL gamepads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/hid/hiddevicesdlgamepad.h"
#include "scriptedlayer.h"
#include "streaming/sdl_compat.h"
#include "virtualpad.h"

namespace {
constexpr uint64_t B(int n)
{
    return uint64_t(1) << n;
}
constexpr uint64_t k_Always = B(0) | B(2) | B(3) | B(20);
} // namespace

TEST(GamepadCaps, FromMappingText)
{
    struct {
        int type;
        uint16_t vid, pid;
        uint8_t driver;
        const char *mapping;
        uint64_t caps;
    } cases[] = {
        {1, 0x1234, 0x5678, 'v', "guid,Pad,a:b0,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,", k_Always},
        {1, 0x1234, 0x5678, 'v', "guid,Pad,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,", k_Always | B(1)},
        {1, 0x1234, 0x5678, 'v', "guid,Pad,paddle1:b16,paddle4:b19,", k_Always | B(10) | B(22)},
        {1, 0x0F0D, 0x0196, 'v', "guid,Pad,paddle1:b16,paddle4:b19,", k_Always | B(10) | B(22) | B(24) | B(28)},
        {1, 0x1234, 0x5678, 'v', "guid,Pad,paddle2:b17,", k_Always | B(10) | B(28)},
        {1, 0x1234, 0x5678, 'v', "guid,Pad,paddle3:b18,", k_Always | B(10)},
        {6, 0x1234, 0x5678, 'v', "guid,Pad,", k_Always | B(12) | B(25)},
        {5, 0x1234, 0x5678, 'v', "guid,Pad,", k_Always | B(12) | B(25)},
        {7, 0x1234, 0x5678, 'v', "guid,Pad,", k_Always | B(26)},
        {10, 0x1234, 0x5678, 'v', "guid,Pad,", k_Always | B(26)},
        {11, 0x1234, 0x5678, 'v', "guid,Pad,", k_Always},
        {1, 0x1234, 0x5678, 'v', "guid,Pad,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1", k_Always | B(26)},
        {1, 0x1234, 0x5678, 'h', "guid,Pad,", k_Always | B(14)},
        {1, 0x1234, 0x5678, 'x', "guid,Pad,", k_Always | B(14)},
        {1, 0x1234, 0x5678, 'v',
         "guid,Pad,leftstick:b7,rightshoulder:b10,righttrigger:a5,back:b4,start:b6,guide:b5,misc1:b15,",
         k_Always | B(4) | B(5) | B(6) | B(7) | B(8) | B(9) | B(23)},
        {1, 0x1234, 0x5678, 'v', "guid,Pad,misc2:b1,misc3:b2,misc4:b3,misc5:b4,misc6:b5,",
         k_Always | B(31) | B(32) | B(33) | B(34) | B(35)},
        // Entries are matched with their leading comma.
        {1, 0x1234, 0x5678, 'v', "back:b4", k_Always},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mapping);
        EXPECT_EQ(GetGamepadCapsFromMapping(c.type, c.vid, c.pid, c.driver, c.mapping), c.caps);
    }
}

namespace {

class GamepadFeatureReports : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sdl.BOK()) << SDL_GetError(); }
    void TearDown() override { SDL_SetHint(SDL_HINT_GAMECONTROLLERTYPE, ""); }

    std::unique_ptr<CHIDDeviceSDLGamepad> Open(CVirtualPad &pad)
    {
        SDL_GameController *pGamepad = SDL_GameControllerOpen(pad.DeviceIndex());
        EXPECT_NE(pGamepad, nullptr) << SDL_GetError();
        return std::unique_ptr<CHIDDeviceSDLGamepad>(pGamepad ? new CHIDDeviceSDLGamepad(pGamepad) : nullptr);
    }
    static std::vector<uint8_t> Get(CHIDDeviceSDLGamepad *p, uint8_t id, int *pn, size_t n = 64)
    {
        std::vector<uint8_t> buf(n, 0xEE);
        buf[0] = id;
        *pn = p->GetFeatureReport(buf.data(), buf.size());
        return buf;
    }
    static uint32_t U32(const std::vector<uint8_t> &r, size_t i)
    {
        return uint32_t(r[i]) | uint32_t(r[i + 1]) << 8 | uint32_t(r[i + 2]) << 16 | uint32_t(r[i + 3]) << 24;
    }

    CSDLJoystickScope m_sdl;
};

} // namespace

TEST_F(GamepadFeatureReports, DeviceInfoOfAnXbox360Pad)
{
    CVirtualPad pad(0x045E, 0x028E);
    auto p = Open(pad);
    ASSERT_TRUE(p);
    int n = 0;
    auto r = Get(p.get(), 4, &n);
    ASSERT_EQ(n, 21);
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(U32(r, 3), 31u);
    EXPECT_EQ(r[7], 0x0F);
    EXPECT_EQ(r[8], 0);
    EXPECT_EQ(r[11], 0);
    EXPECT_EQ(U32(r, 12), 1u); // a gamepad
    uint32_t caps = U32(r, 16);
    EXPECT_EQ(caps & 0x7u, 0x5u | (caps & 0x2u));
    EXPECT_TRUE(caps & B(14));                    // the virtual pad has a rumble callback
    EXPECT_EQ(caps & (B(16) | B(17)), B(16) | B(17)); // and an LED
    EXPECT_FALSE(caps & B(11));
    EXPECT_EQ(r[20], SDL_JoystickGetDeviceGUID(pad.DeviceIndex()).data[15]);
    EXPECT_EQ(r[21], 0xEE); // nothing past the 21 bytes
}

TEST_F(GamepadFeatureReports, FamilyFromGamepadTypeAndPaddleRule)
{
    SDL_SetHint(SDL_HINT_GAMECONTROLLERTYPE, "0x1234/0x5678=PS4");
    CVirtualPad ps4(0x1234, 0x5678);
    auto p = Open(ps4);
    ASSERT_TRUE(p);
    int n = 0;
    auto r = Get(p.get(), 4, &n);
    ASSERT_EQ(n, 21);
    EXPECT_EQ(U32(r, 3), 34u);
    EXPECT_TRUE(U32(r, 16) & B(12));
    p.reset();

    // An Xbox One S pad whose mapping has paddles reports the Elite family, and the other way.
    CVirtualPad withPaddles(0x045E, 0x02E0, "Pad With Paddles", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 21);
    p = Open(withPaddles);
    ASSERT_TRUE(p);
    r = Get(p.get(), 4, &n);
    EXPECT_EQ(U32(r, 3), 46u);
    p.reset();
    CVirtualPad elite(0x045E, 0x02E3, "Elite Without Paddles");
    p = Open(elite);
    ASSERT_TRUE(p);
    r = Get(p.get(), 4, &n);
    EXPECT_EQ(U32(r, 3), 32u);
}

TEST_F(GamepadFeatureReports, DriverSignatureStyleAndSensorBits)
{
    CScriptedGamepadLayer layer;
    CVirtualPad pad(0x37D7, 0x2001);
    auto p = Open(pad);
    ASSERT_TRUE(p);
    layer.m_guidBytes[pad.ID()] = {{14, 'h'}, {15, 16}};
    layer.m_sensors = {SDL_SENSOR_GYRO, SDL_SENSOR_GYRO_L};
    int n = 0;
    auto r = Get(p.get(), 4, &n);
    ASSERT_EQ(n, 21);
    EXPECT_EQ(r[11], 1);
    EXPECT_EQ(U32(r, 12), 7u); // Vader
    EXPECT_EQ(r[20], 16);
    EXPECT_EQ(U32(r, 16) & (B(11) | B(18)), B(11) | B(18));
    EXPECT_EQ(r[8], 0x20); // bit 39: left gyroscope
    layer.m_guidBytes[pad.ID()] = {{14, 'h'}, {15, 3}};
    r = Get(p.get(), 4, &n);
    EXPECT_EQ(U32(r, 12), 6u); // Apex

    layer.m_guidBytes[pad.ID()] = {{14, 'x'}};
    SDL_GameControllerSetPlayerIndex(SDL_GameControllerFromInstanceID(pad.ID()), 2);
    r = Get(p.get(), 4, &n);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(r[7], 0x08 | 2);
    r = Get(p.get(), 16, &n);
    EXPECT_EQ(U32(r, 1), 0u);
}

TEST_F(GamepadFeatureReports, SwitchExtrasForHIDAPIDevices)
{
    CScriptedGamepadLayer layer;
    CVirtualPad pro(0x057E, 0x2009);
    auto p = Open(pro);
    ASSERT_TRUE(p);
    layer.m_guidBytes[pro.ID()] = {{14, 'h'}};
    int n = 0;
    auto r = Get(p.get(), 4, &n);
    EXPECT_EQ(U32(r, 3), 38u);
    EXPECT_EQ(U32(r, 16) & (B(13) | B(16)), B(13) | B(16));
    EXPECT_TRUE(U32(r, 16) & B(26)); // east is A on the Nintendo layout
}

TEST_F(GamepadFeatureReports, StylesByIdAndJoystickType)
{
    int n = 0;
    {
        CVirtualPad pad(0x2DC8, 0x6000);
        auto p = Open(pad);
        ASSERT_TRUE(p);
        auto r = Get(p.get(), 4, &n);
        EXPECT_EQ(U32(r, 3), 50u);
        EXPECT_EQ(U32(r, 12), 3u);
    }
    {
        CVirtualPad stick(0x1234, 0x0001, "Stick", SDL_JOYSTICK_TYPE_ARCADE_STICK);
        AddMapping(stick, "Stick");
        auto p = Open(stick);
        ASSERT_TRUE(p);
        auto r = Get(p.get(), 4, &n);
        EXPECT_EQ(U32(r, 12), 50u);
    }
}

TEST_F(GamepadFeatureReports, SerialFirmwareBatteryAndBus)
{
    CScriptedGamepadLayer layer;
    CVirtualPad pad(0x045E, 0x028E);
    auto p = Open(pad);
    ASSERT_TRUE(p);
    int n = 0;
    // No serial at all: both reports zero.
    auto r = Get(p.get(), 7, &n);
    ASSERT_EQ(n, 21);
    for (int i = 1; i < 21; ++i)
        EXPECT_EQ(r[i], 0);

    struct {
        const char *serial;
        const char *first, *second;
    } serials[] = {
        {"AB12,CD34", "AB12", "CD34"},
        {"ONLYONE", "ONLYONE", ""},
        {"A,B,C", "A", "B"},
        {"0123456789ABCDEFGHIJKL,x", "0123456789ABCDEFGHI", "x"},
    };
    for (const auto &s : serials) {
        SCOPED_TRACE(s.serial);
        layer.m_serial = s.serial;
        r = Get(p.get(), 7, &n);
        EXPECT_EQ(n, 21);
        EXPECT_EQ(r[0], 7);
        EXPECT_STREQ(reinterpret_cast<const char *>(r.data() + 1), s.first);
        EXPECT_EQ(r[20], 0);
        r = Get(p.get(), 14, &n);
        EXPECT_EQ(r[0], 14);
        EXPECT_STREQ(reinterpret_cast<const char *>(r.data() + 1), s.second);
    }

    layer.m_unFirmware = 0x0123;
    r = Get(p.get(), 12, &n);
    EXPECT_EQ(r[1], 0x23);
    EXPECT_EQ(r[2], 0x01);

    r = Get(p.get(), 15, &n);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 100);
    layer.m_ePower = SDL_JOYSTICK_POWER_WIRED;
    r = Get(p.get(), 15, &n);
    EXPECT_EQ(r[2], 2);
    r = Get(p.get(), 16, &n);
    EXPECT_EQ(U32(r, 1), 1u);

    layer.m_guidBytes[pad.ID()] = {{0, 0x05}};
    layer.m_ePower = SDL_JOYSTICK_POWER_LOW;
    r = Get(p.get(), 15, &n);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], 1);
    r = Get(p.get(), 16, &n);
    EXPECT_EQ(U32(r, 1), 2u);
}

TEST_F(GamepadFeatureReports, UnknownIdsAndShortBuffers)
{
    CVirtualPad pad(0x045E, 0x028E);
    auto p = Open(pad);
    ASSERT_TRUE(p);
    int n = 0;
    auto r = Get(p.get(), 99, &n, 40);
    EXPECT_EQ(n, 1);
    for (uint8_t b : r)
        EXPECT_EQ(b, 0);
    r = Get(p.get(), 4, &n, 20);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(r[0], 4);
    for (size_t i = 1; i < r.size(); ++i)
        EXPECT_EQ(r[i], 0xEE);
    r = Get(p.get(), 99, &n, 20);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(r[1], 0xEE);
    EXPECT_EQ(p->GetFeatureReport(nullptr, 64), -1);
}
