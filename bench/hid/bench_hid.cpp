// SDL gamepad devices at sensor rates: one sensor event through SDL's event watch into a
// snapshot and out through Read, beside a locked copy of the 72-byte state.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/hid/hiddevicesdlgamepad.h"

namespace {

struct Pad_t {
    SDL_JoystickID id = -1;
    std::unique_ptr<CHIDDeviceSDLGamepad> device;
    Pad_t()
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.vendor_id = 0x054C;
        desc.product_id = 0x0CE6;
        desc.button_mask = 0x7FFF;
        desc.axis_mask = 0x3F;
        desc.name = "Bench Pad";
        int iIndex = SDL_JoystickAttachVirtualEx(&desc);
        id = SDL_JoystickGetDeviceInstanceID(iIndex);
        device.reset(new CHIDDeviceSDLGamepad(SDL_GameControllerOpen(iIndex)));
        uint8_t mode[21] = {9, 2};
        device->Write(mode, sizeof(mode));
    }
    ~Pad_t()
    {
        device.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
};

// One 1 kHz gyro sample: pushed (SDL calls the watch), committed, read as a 72-byte report.
void BM_SensorEventThroughWatchAndRead(benchmark::State &state)
{
    Pad_t pad;
    SDL_Event e = {};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.which = pad.id;
    e.csensor.sensor = SDL_SENSOR_GYRO;
    uint8_t report[72];
    Uint64 t = 0;
    int n = 0;
    for (auto _ : state) {
        e.csensor.timestamp_us = (t += 1000);
        e.csensor.data[0] = float(t & 0xFF) * 0.01f;
        SDL_PushEvent(&e);
        pad.device->CommitPendingState();
        benchmark::DoNotOptimize(pad.device->Read(report, sizeof(report), 0));
        if (++n == 1024) {
            state.PauseTiming();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            n = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SensorEventThroughWatchAndRead);

// The same event straight into SDL's queue with no device watching: SDL's own share.
void BM_SDLPushEventOnly(benchmark::State &state)
{
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_Event e = {};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    int n = 0;
    for (auto _ : state) {
        SDL_PushEvent(&e);
        if (++n == 1024) {
            state.PauseTiming();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            n = 0;
            state.ResumeTiming();
        }
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(BM_SDLPushEventOnly);

void BM_LockedCopy72(benchmark::State &state)
{
    std::mutex m;
    GamepadState_t src = {};
    uint8_t dst[72];
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(m);
        memcpy(dst, &src, sizeof(dst));
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LockedCopy72);

} // namespace
