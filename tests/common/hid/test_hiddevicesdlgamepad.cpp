// SDL gamepads as synthetic HID devices, on SDL2 virtual joysticks.
#include <gtest/gtest.h>

#include <cstring>

#include "common/hid/hiddevicesdlgamepad.h"
#include "common/hid/sdlgamepadlayer.h"
#include "virtualpad.h"

namespace {

class SDLGamepadDevice : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sdl.BOK()) << SDL_GetError(); }

    CHIDDeviceSDLGamepad *Open(CVirtualPad &pad)
    {
        SDL_GameController *pGamepad = SDL_GameControllerOpen(pad.DeviceIndex());
        EXPECT_NE(pGamepad, nullptr) << SDL_GetError();
        return pGamepad ? new CHIDDeviceSDLGamepad(pGamepad) : nullptr;
    }
    // One pump of the main thread: SDL updates joysticks, then the device commits.
    static void Pump(CHIDDeviceSDLGamepad *p)
    {
        SDL_JoystickUpdate();
        p->CommitPendingState();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static std::vector<uint8_t> ReadReport(CHIDDeviceSDLGamepad *p, size_t n, int *pnResult)
    {
        std::vector<uint8_t> buf(n, 0xEE);
        *pnResult = p->Read(buf.data(), buf.size(), 0);
        return buf;
    }
    static void Output(CHIDDeviceSDLGamepad *p, std::initializer_list<uint8_t> head, int *pnResult, size_t n = 21)
    {
        std::vector<uint8_t> r(n, 0);
        std::copy(head.begin(), head.end(), r.begin());
        *pnResult = p->Write(r.data(), r.size());
    }

    CSDLJoystickScope m_sdl;
};

} // namespace

TEST_F(SDLGamepadDevice, FirstReadIsZeroThenButtonAndAxis)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    int n = 0;
    auto r = ReadReport(p.get(), 64, &n);
    ASSERT_EQ(n, 27);
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(p->Read(r.data(), r.size(), 0), 0); // nothing queued, still attached

    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0x1234);
    Pump(p.get());
    r = ReadReport(p.get(), 64, &n);
    ASSERT_EQ(n, 27);
    EXPECT_EQ(r[0], 0x34);
    EXPECT_EQ(r[1], 0x12);
    EXPECT_EQ(r[12], 1);  // south
    EXPECT_EQ(r[13], 0);
    EXPECT_EQ(p->GetReadyStateCount(), 0);
}

TEST_F(SDLGamepadDevice, ReportModesAndLengths)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    struct {
        uint8_t mode;
        size_t length;
        int result;
    } cases[] = {{0, 64, 27}, {1, 64, 64}, {2, 100, 72}, {1, 10, 10}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        Output(p.get(), {9, c.mode}, &n);
        EXPECT_EQ(n, 21);
        pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, Sint16(-1000 - c.mode));
        Pump(p.get());
        // Drain to the newest snapshot.
        std::vector<uint8_t> r;
        int nLast = 0;
        while (true) {
            auto buf = ReadReport(p.get(), c.length, &n);
            if (n <= 0)
                break;
            r = buf;
            nLast = n;
        }
        ASSERT_EQ(nLast, c.result);
        if (c.mode == 0) {
            for (size_t i = 27; i < c.length; ++i)
                EXPECT_EQ(r[i], 0) << i;
        } else {
            GamepadState_t s;
            memset(&s, 0, sizeof(s));
            memcpy(&s, r.data(), std::min(sizeof(s), size_t(nLast)));
            if (nLast >= 27) {
                EXPECT_EQ(s.report_mode, c.mode);
            }
            if (nLast >= 8) {
                EXPECT_EQ(s.axes[3], Sint16(-1000 - c.mode));
            }
            for (size_t i = size_t(nLast); i < c.length; ++i)
                EXPECT_EQ(r[i], 0xEE) << i; // bytes past the report are left alone
        }
    }
    Output(p.get(), {9, 7}, &n);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 5);
    Pump(p.get());
    GamepadState_t s;
    while (p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0) > 0) {
    }
    EXPECT_EQ(s.report_mode, 3);
}

TEST_F(SDLGamepadDevice, ShortBasicReadIsRefusedAndWritesNothing)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    uint8_t buf[26];
    memset(buf, 0x5A, sizeof(buf));
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), -1);
    for (uint8_t b : buf)
        EXPECT_EQ(b, 0x5A);
    uint8_t full[27];
    EXPECT_EQ(p->Read(full, sizeof(full), 0), 27); // the snapshot was kept
}

TEST_F(SDLGamepadDevice, SnapshotsPerSensorSampleAndOnePerPumpOtherwise)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    uint8_t buf[72];
    p->Read(buf, sizeof(buf), 0);

    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 100);
    pad.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    Pump(p.get());
    EXPECT_EQ(p->GetReadyStateCount(), 1);
    p->Read(buf, sizeof(buf), 0);

    int n = 0;
    Output(p.get(), {9, 2}, &n);
    PushSensor(pad.ID(), SDL_SENSOR_GYRO, 34.906586f, 0, -34.906586f, 1000);
    PushSensor(pad.ID(), SDL_SENSOR_GYRO, 0, 0, 0, 2000);
    p->CommitPendingState();
    ASSERT_EQ(p->GetReadyStateCount(), 2);
    GamepadState_t a, b;
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&a), sizeof(a), 0), 72);
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&b), sizeof(b), 0), 72);
    EXPECT_EQ(a.gyro[0], 32767);
    EXPECT_EQ(a.gyro[2], -32768);
    EXPECT_EQ(a.sensor_time, 10000u);
    EXPECT_EQ(b.sensor_time, 20000u);
    EXPECT_EQ(a.flags & 0x402u, 0x402u);
    EXPECT_EQ(b.flags & 0x402u, 0x402u);
    EXPECT_EQ(a.axes[0], 100);          // later snapshots start as copies
    EXPECT_EQ(b.buttons, 1u << SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(b.report_mode, 2);

    // A snapshot without a new gyro sample has bit 10 clear again.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 200);
    Pump(p.get());
    GamepadState_t c;
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&c), sizeof(c), 0), 72);
    EXPECT_EQ(c.flags & 0x400u, 0u);
    EXPECT_EQ(c.sensor_time, 0u);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

namespace {
// Says the gamepad has a combined gyroscope and accelerometer.
class CLayerWithGyro : public CSDLGamepadLayer
{
public:
    bool BGamepadHasSensor(SDL_GameController *, SDL_SensorType e) override
    {
        return e == SDL_SENSOR_GYRO || e == SDL_SENSOR_ACCEL;
    }
};
} // namespace

TEST_F(SDLGamepadDevice, RightHandSamplesIgnoredBesideCombinedSensors)
{
    CLayerWithGyro layer;
    SetSDLGamepadLayerForTesting(&layer);
    CVirtualPad pad(0x057E, 0x2008);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    uint8_t buf[72];
    p->Read(buf, sizeof(buf), 0);
    PushSensor(pad.ID(), SDL_SENSOR_GYRO_R, 1, 1, 1, 10);
    PushSensor(pad.ID(), SDL_SENSOR_ACCEL_R, 1, 1, 1, 10);
    PushSensor(pad.ID(), 9, 1, 1, 1, 10);
    p->CommitPendingState();
    EXPECT_EQ(p->GetReadyStateCount(), 0);
    PushSensor(pad.ID(), SDL_SENSOR_GYRO_L, 0, 0, 0, 10);
    PushSensor(pad.ID(), SDL_SENSOR_ACCEL_L, 19.6133f, 0, -19.6133f, 10);
    p->CommitPendingState();
    SetSDLGamepadLayerForTesting(nullptr);
    int n = 0;
    Output(p.get(), {9, 1}, &n);
    GamepadState_t s;
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.flags & 0xA04u, 0xA04u);
    EXPECT_EQ(s.left_sensor_time, 100u);
    EXPECT_EQ(s.left_accel[0], 32767);
    EXPECT_EQ(s.left_accel[2], -32768);
    EXPECT_EQ(s.sensor_time, 0u);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SDLGamepadDevice, TouchpadFingers)
{
    CVirtualPad pad(0x054C, 0x0CE6);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    int n = 0;
    Output(p.get(), {9, 1}, &n);
    uint8_t buf[72];
    p->Read(buf, sizeof(buf), 0);
    PushTouch(pad.ID(), SDL_CONTROLLERTOUCHPADDOWN, 0, 0, 0.5f, 0.25f);
    PushTouch(pad.ID(), SDL_CONTROLLERTOUCHPADDOWN, 0, 1, 1.5f, -0.5f);
    PushTouch(pad.ID(), SDL_CONTROLLERTOUCHPADDOWN, 1, 0, 0.9f, 0.9f); // second touchpad: ignored
    PushTouch(pad.ID(), SDL_CONTROLLERTOUCHPADDOWN, 0, 2, 0.9f, 0.9f); // third finger: ignored
    p->CommitPendingState();
    GamepadState_t s;
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.touch[0], 0);
    EXPECT_EQ(s.touch[1], 16383);
    EXPECT_EQ(s.touch[2], 32767);
    EXPECT_EQ(s.touch[3], 32767); // 1 - (-0.5) is clamped to 1
    EXPECT_EQ(s.flags & 0x110u, 0x110u);
    PushTouch(pad.ID(), SDL_CONTROLLERTOUCHPADUP, 0, 0, -0.25f, 0.5f);
    p->CommitPendingState();
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.flags & 0x110u, 0x100u);
    EXPECT_EQ(s.touch[0], -32768);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SDLGamepadDevice, Scaling)
{
    EXPECT_EQ(ScaleGamepadGyro(34.906586f), 32767);
    EXPECT_EQ(ScaleGamepadGyro(-34.906586f), -32768);
    EXPECT_EQ(ScaleGamepadGyro(100.0f), 32767);
    EXPECT_EQ(ScaleGamepadGyro(-100.0f), -32768);
    EXPECT_EQ(ScaleGamepadAccel(19.6133f), 32767);
    EXPECT_EQ(ScaleGamepadAccel(0.0f), 0); // 0.5 * 65535 - 32768 = -0.5, toward zero
    EXPECT_EQ(ScaleGamepadTouch(0.5f), 0);
    EXPECT_EQ(ScaleGamepadTouch(0.75f), 16383);
}

TEST_F(SDLGamepadDevice, RemovedDeviceReadsMinusOneOnceDrained)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    pad.SetButton(SDL_CONTROLLER_BUTTON_X, true);
    Pump(p.get());
    pad.Detach();
    SDL_JoystickUpdate();
    uint8_t buf[64];
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), 27); // the zero snapshot
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), 27); // the button
    EXPECT_EQ(buf[14], 1);
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), -1);
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), -1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SDLGamepadDevice, RenamingRemapMarksGoneSameNameDoesNot)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    uint8_t buf[64];
    p->Read(buf, sizeof(buf), 0);
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(pad.DeviceIndex());
    char szGUID[64];
    SDL_JoystickGetGUIDString(guid, szGUID, sizeof(szGUID));
    std::string sName = SDL_GameControllerNameForIndex(pad.DeviceIndex());
    std::string same = std::string(szGUID) + "," + sName + ",a:b0,b:b1,leftx:a0,";
    ASSERT_GE(SDL_GameControllerAddMapping(same.c_str()), 0) << SDL_GetError();
    SDL_JoystickUpdate();
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), 0);
    std::string renamed = std::string(szGUID) + ",Renamed Pad,a:b0,b:b1,leftx:a0,";
    ASSERT_GE(SDL_GameControllerAddMapping(renamed.c_str()), 0) << SDL_GetError();
    SDL_JoystickUpdate();
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), -1);
    EXPECT_STREQ(p->GetProductString().Get(), "Renamed Pad");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SDLGamepadDevice, OutputReportsReachTheController)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    struct {
        std::vector<uint8_t> head;
        size_t length;
        int result;
        const char *call; // null: no call
    } cases[] = {
        {{1, 0x34, 0x12, 0x78, 0x56, 100, 0, 0, 0}, 21, 21, "rumble 4660 22136"},
        {{5, 10, 20, 30}, 21, 21, "led 10 20 30"},
        {{6, 1, 0, 2, 0, 50, 0, 0, 0}, 21, 21, "triggers 1 2"},
        {{11, 255}, 21, 21, "player -1"},
        {{11, 2}, 21, 21, "player 2"},
        {{10}, 21, 21, nullptr},
        {{0}, 21, 1, nullptr},
        {{7}, 21, 1, nullptr},
        {{12}, 21, 1, nullptr},
        {{13, 3, 0, 0, 0, 0x42}, 69, 69, "effect 3 66"},
        {{13, 64, 0, 0, 0, 0x42}, 69, 69, "effect 64 66"},
        {{13, 65, 0, 0, 0}, 69, -1, nullptr},
        {{13, 0, 0, 0, 1}, 69, -1, nullptr},
        {{14}, 69, 1, nullptr},
        {{1}, 20, -1, nullptr},
        {{1}, 64, -1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.head[0]) << "/" << c.length);
        pad.Record().calls.clear();
        std::vector<uint8_t> r(c.length, 0);
        std::copy(c.head.begin(), c.head.end(), r.begin());
        EXPECT_EQ(p->Write(r.data(), r.size()), c.result);
        if (c.call) {
            ASSERT_EQ(pad.Record().calls.size(), 1u);
            EXPECT_EQ(pad.Record().calls[0], c.call);
        } else {
            EXPECT_TRUE(pad.Record().calls.empty()) << pad.Record().calls[0];
        }
    }
    // Sensors on or off flag the latest snapshot, even on a gamepad without sensors.
    int n = 0;
    Output(p.get(), {9, 1}, &n);
    Output(p.get(), {8, 1}, &n);
    EXPECT_EQ(n, 21);
    GamepadState_t s;
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.flags & 0x6u, 0x6u);
    Output(p.get(), {8, 0}, &n);
    pad.SetAxis(0, 1);
    Pump(p.get());
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.flags & 0x206u, 0u);
}

TEST_F(SDLGamepadDevice, FixedAnswers)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    const uint8_t text[] = "x";
    EXPECT_TRUE(p->SendReport(1, text, sizeof(text)));
    EXPECT_FALSE(p->SendReport(2, text, sizeof(text)));
    EXPECT_FALSE(p->SendReport(3, text, sizeof(text)));
    EXPECT_EQ(p->SendFeatureReport(text, sizeof(text)), -1);
    EXPECT_STREQ(p->GetManufacturerString().Get(), "");
    EXPECT_STREQ(p->GetSerialNumberString().Get(), "");
    EXPECT_STREQ(p->GetProductString().Get(), SDL_GameControllerNameForIndex(pad.DeviceIndex()));
    EXPECT_EQ(p->ReservedQueryB(), 3);
    p->Close();
    uint8_t buf[64];
    EXPECT_EQ(p->Read(buf, sizeof(buf), 0), -1);
}

TEST_F(SDLGamepadDevice, ReadyQueueIsBoundedDroppingTheOldest)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    int n = 0;
    Output(p.get(), {9, 1}, &n);
    for (int i = 1; i <= k_nGamepadMaxReadyStates + 50; ++i) {
        PushSensor(pad.ID(), SDL_SENSOR_GYRO, 0, 0, 0, Uint64(i));
        if (i % 1000 == 0)
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    p->CommitPendingState();
    EXPECT_EQ(p->GetReadyStateCount(), k_nGamepadMaxReadyStates);
    GamepadState_t s;
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.sensor_time, 10u * 51u); // samples 1 to 50 and the first zero snapshot are gone
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SDLGamepadDevice, ExtraButtonsOfFamily49)
{
    CVirtualPad pad(0x0F0D, 0x0196);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    int n = 0;
    Output(p.get(), {9, 1}, &n);
    uint8_t buf[72];
    p->Read(buf, sizeof(buf), 0);
    SDL_Event e = {};
    e.type = 0x65C;
    e.cbutton.which = pad.ID();
    e.cbutton.button = 1;
    SDL_PushEvent(&e);
    e.cbutton.button = 2; // neither extra button
    SDL_PushEvent(&e);
    p->CommitPendingState();
    GamepadState_t s;
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.buttons, 1u << 23);
    e.type = 0x65D;
    e.cbutton.button = 1;
    SDL_PushEvent(&e);
    p->CommitPendingState();
    ASSERT_EQ(p->Read(reinterpret_cast<uint8_t *>(&s), sizeof(s), 0), 72);
    EXPECT_EQ(s.buttons, 0u);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A pad's press and release can both arrive before the main thread's next pump (a stalled pass,
// or a quick tap read in one joystick update). Each change of the button gets a snapshot of its
// own, so the reader sees the press; other changes still share one snapshot per pump.
TEST_F(SDLGamepadDevice, PressAndReleaseInOnePumpBothReachTheReader)
{
    CVirtualPad pad(0x045E, 0x028E);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(Open(pad));
    ASSERT_TRUE(p);
    uint8_t buf[72];
    p->Read(buf, sizeof(buf), 0);

    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 100);
    SDL_JoystickUpdate();
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    pad.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    SDL_JoystickUpdate();
    Pump(p.get());
    ASSERT_EQ(p->GetReadyStateCount(), 2);
    int n = 0;
    auto a = ReadReport(p.get(), 64, &n);
    ASSERT_EQ(n, 27);
    auto b = ReadReport(p.get(), 64, &n);
    ASSERT_EQ(n, 27);
    EXPECT_EQ(a[0], 100); // the stick, in both
    EXPECT_EQ(b[0], 100);
    EXPECT_EQ(a[12], 1);  // south pressed
    EXPECT_EQ(a[13], 0);
    EXPECT_EQ(b[12], 0);  // then released, and east pressed
    EXPECT_EQ(b[13], 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
