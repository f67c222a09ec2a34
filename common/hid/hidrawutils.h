// Utilities that talk to the maker's controllers and their wireless receiver directly through
// Linux hidraw (/dev/hidrawN and sysfs), without SDL: finding them, feature-report commands over
// USB or in segments over Bluetooth LE, configuration, queries, input-report parsing and the
// receiver's bootloader update. Every system call goes through IHidrawSystem so that tests can
// script devices. Messages go to standard output.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IHidrawSystem
{
public:
    virtual ~IHidrawSystem() = default;
    virtual int Open(const char *pszPath, int nFlags) = 0;
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long ulRequest, void *pArg) = 0;
    // read(2); a failure returns -1 with errno set.
    virtual ssize_t Read(int fd, void *pBuffer, size_t cubBuffer) = 0;
    virtual std::vector<std::string> Glob(const char *pszPattern) = 0;
    virtual ssize_t Readlink(const char *pszPath, char *pBuffer, size_t cubBuffer) = 0;
    virtual int Flock(int fd, int nOperation) = 0;
    virtual const char *Getenv(const char *pszName) = 0;
    virtual void SleepMicroseconds(unsigned int unMicroseconds) = 0;
};

// The real system calls, or the one a test installed.
IHidrawSystem &GetHidrawSystem();
void SetHidrawSystemForTesting(IHidrawSystem *pSystem);

// Command ids of the controllers.
enum : uint8_t {
    k_ubHidrawCmdSetDigitalMappings = 0x80,
    k_ubHidrawCmdClearDigitalMappings = 0x81,
    k_ubHidrawCmdGetDigitalMappings = 0x82,
    k_ubHidrawCmdGetAttributesValues = 0x83,
    k_ubHidrawCmdSetSettings = 0x87,
    k_ubHidrawCmdLoadDefaultSettings = 0x8E,
    k_ubHidrawCmdTriggerHapticPulse = 0x8F,
    k_ubHidrawCmd90 = 0x90,
    k_ubHidrawCmdSetPRNGEntropy = 0x96,
    k_ubHidrawCmdTurnOffController = 0x9F,
    k_ubHidrawCmdGetDeviceInfo = 0xA1,
    k_ubHidrawCmdEnablePairing = 0xAD,
    k_ubHidrawCmdGetStringAttribute = 0xAE,
    k_ubHidrawCmdMouseMode = 0xB1,
    k_ubHidrawCmdCommitDevice = 0xB2,
    k_ubHidrawCmdDisconnectDevice = 0xB3,
    k_ubHidrawCmdDongleGetWirelessState = 0xB4,
    k_ubHidrawCmdGetChipID = 0xBA,
};

// Size of a command report sent over USB, and of a feature report read back.
constexpr size_t k_cubHidrawCommandReport = 64;
constexpr size_t k_cubHidrawReply = 65;
constexpr size_t k_cubBLESegment = 20;
constexpr size_t k_cubBLESegmentPayload = 18;
constexpr int k_nBLEMaxSegments = 8;

struct HidrawSetting_t {
    uint8_t id;
    uint16_t value;
};

struct HidrawControllerState_t {
    uint32_t packet_number;
    uint64_t buttons;
    int16_t left_x, left_y, right_x, right_y;
    int16_t left_trigger, right_trigger;
    int16_t accel[3];
    int16_t gyro[3];
    uint32_t value6; // the value of a type-6 report
};

int EnumerateControllers(int *pnControllers, int nCapacity);
int EnumerateBootloaderReceivers(int *pnReceivers, int nCapacity);
bool BOpenController(int nHidraw, int *pfd, bool *pbGroupB);
int CloseController(int fd);
bool BIsBLEController(int fd);
bool BIsSupportedController(int fd, bool *pbGroupB);
int SendControllerReport(int nHidraw, int fd, const uint8_t *pReport, size_t cubReport);
int GetControllerReport(int fd, uint8_t *pReply /* 65 bytes */);
bool BResetHungController(int nHidraw, int fd);
bool BInitializeController(int nHidraw, int fd);
bool BConfigureController(int nHidraw, int fd, bool bQuiet);
bool BQueryControllerInfo(int nHidraw, int fd, uint32_t *pAttributes, int nAttributes, char *pszString,
                          size_t cubString, uint8_t *pChipID /* 16 bytes */, uint32_t *punDeviceInfo);
bool BSetSettings(int nHidraw, int fd, const HidrawSetting_t *pSettings, int nSettings);
bool BTriggerHapticPulse(int nHidraw, int fd, bool bPad, uint16_t unOnTime, uint16_t unOffTime, uint16_t unRepeat);
bool BEnablePairing(int nHidraw, int fd, bool bEnable, int nSeconds);
bool BCommitOrDisconnectDevice(int nHidraw, int fd, int nFlag);
int GetDongleWirelessState(int nHidraw, int fd);
int64_t GetDeviceInfo(int nHidraw, int fd);
bool BTurnOffController(int nHidraw, int fd);
void SendCommand90(int nHidraw, int fd);
int ReadInputReport(int fd, uint8_t *pBuffer, size_t cubBuffer);
bool BUpdateControllerState(const uint8_t *pReport, size_t cubReport, HidrawControllerState_t *pState);
bool BFlashReceiverBootloader(int nHidraw, const char *pszRequiredLink, const char *pszExcludedLink,
                              const uint8_t *pImage, size_t cubImage);

// Bluetooth LE reassembly, for tests: one device's state.
struct BLEReassembly_t {
    uint8_t buffer[k_nBLEMaxSegments * k_cubBLESegmentPayload];
    int nExpected;
    bool bIsBLE;
};
void ResetBLEReassembly(BLEReassembly_t *pState);
// Adds one report (segment). The whole message's length when complete, -1 otherwise.
int AddBLESegment(BLEReassembly_t *pState, const uint8_t *pReport, size_t cubReport);
