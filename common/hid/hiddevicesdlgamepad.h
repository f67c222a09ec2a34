// An SDL gamepad presented to the host as a synthetic HID device: input reports from a queue of
// state snapshots filled by SDL's gamepad events, output reports turned into rumble, LED,
// player index, sensor and effect calls, and synthesized feature reports.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/hid/hiddevice.h"
#include "kutil/utlqueue.h"

// One snapshot of the gamepad, 72 bytes, little-endian; also the raw input report of the
// extended report modes.
#pragma pack(push, 1)
struct GamepadState_t {
    int16_t axes[6];
    uint32_t flags;
    uint32_t buttons;
    uint8_t reserved[7];
    uint8_t report_mode;
    int16_t gyro[3];
    int16_t accel[3];
    int16_t touch[4];
    uint32_t time;
    uint32_t sensor_time;
    int16_t left_gyro[3];
    int16_t left_accel[3];
    uint32_t left_sensor_time;
};
#pragma pack(pop)
static_assert(sizeof(GamepadState_t) == 72, "GamepadState_t is a 72-byte wire layout");

enum : uint32_t {
    k_unGamepadStateGyroValid = 0x2,
    k_unGamepadStateAccelValid = 0x4,
    k_unGamepadStateFinger0 = 0x10,
    k_unGamepadStateFinger1 = 0x100,
    k_unGamepadStateLeftGyroValid = 0x200,
    k_unGamepadStateNewGyro = 0x400,
    k_unGamepadStateNewLeftGyro = 0x800,
};

// Size of the basic (mode 0) input report.
constexpr size_t k_cubGamepadBasicReport = 27;
// Size of every synthesized feature report.
constexpr size_t k_cubGamepadFeatureReport = 21;
// Snapshots waiting to be read beyond this many are dropped, oldest first (a second at 1 kHz
// sensor rates would otherwise grow without limit while nobody reads the device).
constexpr int k_nGamepadMaxReadyStates = 256;

// Scaling of sensor and touch values into int16; never fails: values past the range give the
// ends (-32768, 32767).
int16_t ScaleGamepadGyro(float flRadiansPerSecond);
int16_t ScaleGamepadAccel(float flMetresPerSecondSquared);
int16_t ScaleGamepadTouch(float flPosition);

// Capability bits of a gamepad from SDL's mapping text. nGamepadType is an SDL3 gamepad type
// (KlSdlGamepadTypeFromSdl2). Never fails: a null or unreadable mapping gives the bits the type
// and ids alone imply.
uint64_t GetGamepadCapsFromMapping(int nGamepadType, uint16_t unVendorID, uint16_t unProductID,
                                   uint8_t unDriverSignature, const char *pszMapping);

class CHIDDeviceSDLGamepad : public IHIDDevice
{
public:
    explicit CHIDDeviceSDLGamepad(SDL_GameController *pGamepad);
    ~CHIDDeviceSDLGamepad() override;
    CHIDDeviceSDLGamepad(const CHIDDeviceSDLGamepad &) = delete;
    CHIDDeviceSDLGamepad &operator=(const CHIDDeviceSDLGamepad &) = delete;

    void Close();

    // A 21-byte command report (rumble, LED, sensors, report mode, player index) or a 69-byte
    // effect report, carried out on the gamepad when it is still open: the length written, 1 for
    // a report it does not know (nothing done). -1 for null data, another length, or an effect
    // larger than 64 bytes.
    int Write(const uint8_t *pData, size_t nLength) override;
    // The oldest waiting snapshot as an input report (never waits): its length, 0 when none
    // waits. -1, nothing taken, when a basic report does not fit the buffer, and -1 once the
    // gamepad was found detached or the device is closed.
    int Read(uint8_t *pBuffer, size_t nLength, int nTimeoutMS) override;
    int SendFeatureReport(const uint8_t *, size_t) override { return -1; } // never supported: always -1
    // A synthesized 21-byte feature report for the number in pBuffer[0]: 21, or 1 with a zeroed
    // buffer for a number it does not answer. -1 for a null buffer, one under 21 bytes, or a
    // closed device.
    int GetFeatureReport(uint8_t *pBuffer, size_t nLength) override;
    // Only the Bluetooth kind (nothing to do: true, after a failed assertion when the data is no
    // text); false for every other kind.
    bool SendReport(int nKind, const uint8_t *pData, size_t nLength) override;
    CUtlString GetManufacturerString() override { return CUtlString(); } // none known: always empty
    // SDL's name of the gamepad; empty once it is closed or when SDL has none.
    CUtlString GetProductString() override;
    CUtlString GetSerialNumberString() override { return CUtlString(); } // none known: always empty

    // SDL2 has no update-complete event: the thread that pumps SDL events calls this after
    // each pump, so every change of one pump lands in one snapshot.
    void CommitPendingState();
    // CommitPendingState of every open SDL gamepad device.
    static void CommitAllPendingStates();

    SDL_JoystickID GetJoystickID() const { return m_nJoystickID; }
    // Snapshots waiting to be read (for tests and statistics); 0 when none waits.
    int GetReadyStateCount();

private:
    // SDL's event watch; always 1 (SDL ignores the value), never a failure.
    static int SDLCALL GamepadEventWatch(void *pUserData, SDL_Event *pEvent);
    void OnEvent(const SDL_Event &event);
    void OnAxisMotion(const SDL_ControllerAxisEvent &event);
    void OnButton(const SDL_ControllerButtonEvent &event);
    void OnRemapped();
    void OnTouchpad(const SDL_ControllerTouchpadEvent &event);
    void OnSensorUpdate(const SDL_ControllerSensorEvent &event);
    void OnExtraButton(const SDL_Event &event);

    // With the state lock held. The snapshot getters never give null: a spare block is taken or
    // made (an exhausted heap ends the process).
    GamepadState_t *BeginStateUpdate(uint32_t unEventTimeUS, uint32_t unSampleTime, uint32_t unLeftSampleTime);
    void CommitPendingStateLocked();
    void PushReady(GamepadState_t *pState);
    GamepadState_t *GetLatestState();
    GamepadState_t *NewBlock();
    void FreeStateQueues();

    // With SDL's joystick lock held (Close waits for it before the gamepad goes).
    void BuildDeviceInfoReport(uint8_t *pReport, SDL_GameController *pGamepad);
    void BuildSerialReport(uint8_t *pReport, int nField, SDL_GameController *pGamepad);

    SDL_GameController *m_pGamepad;
    SDL_JoystickID m_nJoystickID = -1;
    std::string m_sName;
    int m_nGamepadType = 0; // SDL3 number
    std::mutex m_StateMutex;
    CUtlQueue<GamepadState_t *> m_ReadyQueue;
    GamepadState_t *m_pPending = nullptr;
    // Buttons that changed in the pending snapshot. A second change of one of them starts a new
    // snapshot, so a press and release that arrive in one pump both reach the reader.
    uint32_t m_unPendingButtonChanges = 0;
    CUtlQueue<GamepadState_t *> m_SpareQueue;
    bool m_bCheckConnection = true;
    std::atomic<bool> m_bGone{false};
    bool m_bExtraButtons = false;
    bool m_bWatchInstalled = false;
};
