// The gamepad device on the three threads that use it: SDL's event watch on the pumping
// thread, Read on the report thread, Write and feature reports on the message thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/hid/hiddevicesdlgamepad.h"
#include "virtualpad.h"

TEST(HIDThreads, WatchReadAndWriteOnThreeThreads)
{
    CSDLJoystickScope sdl;
    ASSERT_TRUE(sdl.BOK()) << SDL_GetError();
    CVirtualPad pad(0x045E, 0x028E);
    SDL_GameController *pGamepad = SDL_GameControllerOpen(pad.DeviceIndex());
    ASSERT_NE(pGamepad, nullptr);
    std::unique_ptr<CHIDDeviceSDLGamepad> p(new CHIDDeviceSDLGamepad(pGamepad));

    std::atomic<bool> bStop{false};
    std::atomic<int> nReports{0};
    std::thread reader([&] {
        uint8_t buf[72];
        while (!bStop) {
            int n = p->Read(buf, sizeof(buf), 0);
            if (n > 0)
                nReports++;
            else
                std::this_thread::yield();
        }
        SDL_TLSCleanup(); // SDL's per-thread error text of a thread SDL did not start
    });
    std::thread writer([&] {
        uint8_t mode[21] = {9, 2};
        uint8_t rumble[21] = {1, 1, 0, 1, 0, 10};
        uint8_t feature[21] = {4};
        uint8_t sensors[21] = {8, 1};
        while (!bStop) {
            p->Write(mode, sizeof(mode));
            p->Write(rumble, sizeof(rumble));
            p->Write(sensors, sizeof(sensors));
            feature[0] = 4;
            p->GetFeatureReport(feature, sizeof(feature));
        }
        SDL_TLSCleanup();
    });
    // This thread pumps: virtual inputs, sensor events through the watch, commits.
    for (int i = 0; i < 2000; ++i) {
        pad.SetAxis(i % 6, Sint16(i));
        SDL_JoystickUpdate();
        PushSensor(pad.ID(), SDL_SENSOR_GYRO, 0.1f, 0.2f, 0.3f, Uint64(i));
        CHIDDeviceSDLGamepad::CommitAllPendingStates();
        if (i % 100 == 0)
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Let the reader drain what is left.
    for (int i = 0; i < 10000 && p->GetReadyStateCount() > 0; ++i)
        std::this_thread::yield();
    bStop = true;
    reader.join();
    writer.join();
    EXPECT_GT(nReports.load(), 0);
    p.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
