// The SDL2 -> SDL3 gamepad numbers that travel to the host.
#include <gtest/gtest.h>

#include "streaming/sdl_compat.h"

TEST(SdlCompatGamepad, GamepadTypes)
{
    struct {
        int sdl2;
        int sdl3;
    } cases[] = {
        {SDL_CONTROLLER_TYPE_UNKNOWN, 1},
        {SDL_CONTROLLER_TYPE_XBOX360, 2},
        {SDL_CONTROLLER_TYPE_XBOXONE, 3},
        {SDL_CONTROLLER_TYPE_PS3, 4},
        {SDL_CONTROLLER_TYPE_PS4, 5},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, 7},
        {SDL_CONTROLLER_TYPE_VIRTUAL, 1},
        {SDL_CONTROLLER_TYPE_PS5, 6},
        {SDL_CONTROLLER_TYPE_AMAZON_LUNA, 1},
        {SDL_CONTROLLER_TYPE_GOOGLE_STADIA, 1},
        {SDL_CONTROLLER_TYPE_NVIDIA_SHIELD, 1},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT, 8},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT, 9},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, 10},
        {99, 1},
        {-1, 1},
    };
    // The SDL2 numbers themselves, as the mapping assumes them.
    EXPECT_EQ(int(SDL_CONTROLLER_TYPE_PS5), 7);
    EXPECT_EQ(int(SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT), 11);
    for (const auto &c : cases)
        EXPECT_EQ(KlSdlGamepadTypeFromSdl2(c.sdl2), c.sdl3) << int(c.sdl2);
}

TEST(SdlCompatGamepad, ButtonsAxesSensorsAndEventsKeepTheirNumbers)
{
    EXPECT_EQ(int(SDL_CONTROLLER_BUTTON_A), 0);
    EXPECT_EQ(int(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 14);
    EXPECT_EQ(int(SDL_CONTROLLER_BUTTON_MISC1), 15);
    EXPECT_EQ(int(SDL_CONTROLLER_BUTTON_PADDLE1), 16);
    EXPECT_EQ(int(SDL_CONTROLLER_BUTTON_TOUCHPAD), 20);
    EXPECT_EQ(int(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 5);
    EXPECT_EQ(int(SDL_SENSOR_ACCEL), 1);
    EXPECT_EQ(int(SDL_SENSOR_GYRO_R), 6);
    EXPECT_EQ(int(SDL_CONTROLLERAXISMOTION), 0x650);
    EXPECT_EQ(int(SDL_CONTROLLERDEVICEREMAPPED), 0x655);
    EXPECT_EQ(int(SDL_CONTROLLERSENSORUPDATE), 0x659);
    EXPECT_EQ(int(SDL_JOYDEVICEADDED), 0x605);
    EXPECT_EQ(int(SDL_JOYDEVICEREMOVED), 0x606);
}

TEST(SdlCompatGamepad, PowerAndTimes)
{
    EXPECT_EQ(KlSdlPowerStateFromSdl2(SDL_JOYSTICK_POWER_UNKNOWN), 0);
    EXPECT_EQ(KlSdlPowerStateFromSdl2(SDL_JOYSTICK_POWER_EMPTY), 1);
    EXPECT_EQ(KlSdlPowerStateFromSdl2(SDL_JOYSTICK_POWER_FULL), 1);
    EXPECT_EQ(KlSdlPowerStateFromSdl2(SDL_JOYSTICK_POWER_WIRED), 2);
    EXPECT_EQ(KlSdlPowerStateFromSdl2(SDL_JOYSTICK_POWER_MAX), 0);
    EXPECT_EQ(KlSdlEventTimeMicroseconds(1500), 1500000u);
    EXPECT_EQ(KlSdlEventTimeMicroseconds(5000000), uint32_t(5000000ull * 1000 % (1ull << 32)));
    EXPECT_EQ(KlSdlSensorTime100ns(123), 1230u);
}
