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
    // open(2), close(2), ioctl(2), read(2), readlink(2) and flock(2) as the system gives them: -1
    // with errno set on failure.
    virtual int Open(const char *pszPath, int nFlags) = 0;
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long ulRequest, void *pArg) = 0;
    // read(2); a failure returns -1 with errno set.
    virtual ssize_t Read(int fd, void *pBuffer, size_t cubBuffer) = 0;
    // The paths the pattern matches; empty when none does (or glob fails).
    virtual std::vector<std::string> Glob(const char *pszPattern) = 0;
    virtual ssize_t Readlink(const char *pszPath, char *pBuffer, size_t cubBuffer) = 0;
    virtual int Flock(int fd, int nOperation) = 0;
    // getenv(3); null when the variable is not set.
    virtual const char *Getenv(const char *pszName) = 0;
    virtual void SleepMicroseconds(unsigned int unMicroseconds) = 0;
};

// The real system calls, or the one a test installed; never fails.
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

// The hidraw numbers of the maker's controllers (only their vendor-defined interface) or of
// receivers in their bootloader, up to nCapacity into the array; returns how many were found
// (maybe more than stored). 0 when there are none.
int EnumerateControllers(int *pnControllers, int nCapacity);
int EnumerateBootloaderReceivers(int *pnReceivers, int nCapacity);
// Opens /dev/hidrawN when it is a supported controller. False, with *pfd -1 and nothing left
// open, when it cannot be opened or is no supported controller.
bool BOpenController(int nHidraw, int *pfd, bool *pbGroupB);
// Forgets the descriptor's Bluetooth LE state and closes it; close(2)'s result (-1 on failure).
int CloseController(int fd);
// Whether the device is one of the Bluetooth LE controllers; false when it is not, and false
// with fd closed when its information cannot be read.
bool BIsBLEController(int fd);
// Whether the device is a supported controller (*pbGroupB: a wireless receiver). False, with fd
// CLOSED, when it is not or its information cannot be read.
bool BIsSupportedController(int fd, bool *pbGroupB);
// Sends one command report (over Bluetooth LE in segments); the last set's result, -1 when it
// failed. A wired controller is retried 50 times, with a USB reset when it seems hung.
int SendControllerReport(int nHidraw, int fd, const uint8_t *pReport, size_t cubReport);
// Reads the reply of the last command into the 65 bytes; its length, -1 when it could not be
// read (50 tries over USB; over Bluetooth LE, "Could not get a full ble packet after 8 retries"
// printed, or a message longer than a reply).
int GetControllerReport(int fd, uint8_t *pReply /* 65 bytes */);
// Resets the wired controller's USB device; false, with a message printed, when its information
// or USB node cannot be found or opened, and false for receivers and Bluetooth LE controllers
// (never reset). A failed reset ioctl is only warned about.
bool BResetHungController(int nHidraw, int fd);
// Sets a supported controller up (a receiver also gets random seed bytes). False, with a
// message printed and fd CLOSED, on any failure.
bool BInitializeController(int nHidraw, int fd);
// Clears the mappings and loads the default settings. False, with a message printed unless
// bQuiet, when a command fails or its reply is bad; fd stays open.
bool BConfigureController(int nHidraw, int fd, bool bQuiet);
// Reads the asked attributes, string, chip id and device info (null outputs are skipped). False,
// with a message printed, when the attributes or the string cannot be had; a missing chip id or
// device info is only printed about (zeros left). fd stays open.
bool BQueryControllerInfo(int nHidraw, int fd, uint32_t *pAttributes, int nAttributes, char *pszString,
                          size_t cubString, uint8_t *pChipID /* 16 bytes */, uint32_t *punDeviceInfo);
// The commands, each false with a message printed ("NAME failed for controller at
// /dev/hidrawN") when the controller refuses the report (settings go 20 at a time: the ones
// sent before stay set).
bool BSetSettings(int nHidraw, int fd, const HidrawSetting_t *pSettings, int nSettings);
bool BTriggerHapticPulse(int nHidraw, int fd, bool bPad, uint16_t unOnTime, uint16_t unOffTime, uint16_t unRepeat);
bool BEnablePairing(int nHidraw, int fd, bool bEnable, int nSeconds);
bool BCommitOrDisconnectDevice(int nHidraw, int fd, int nFlag);
// The receiver's wireless state; -1 when it gives no valid answer (a message is printed).
int GetDongleWirelessState(int nHidraw, int fd);
// The 32-bit device info; -1 when it gives no valid answer (a message is printed).
int64_t GetDeviceInfo(int nHidraw, int fd);
// As the commands above: false, with a message printed, when it is refused.
bool BTurnOffController(int nHidraw, int fd);
// Sent without an answer; a refusal goes unnoticed.
void SendCommand90(int nHidraw, int fd);
// read(2) of one input report into the zeroed buffer: its length, -1 (errno set) on failure.
int ReadInputReport(int fd, uint8_t *pBuffer, size_t cubBuffer);
// Updates *pState from one input report (USB, receiver or Bluetooth LE). False, *pState
// unchanged, for null arguments, a report too short for its type, an unknown type or a
// repeated packet number.
bool BUpdateControllerState(const uint8_t *pReport, size_t cubReport, HidrawControllerState_t *pState);
// Rewrites the receiver's firmware through its bootloader. False, with the device closed and
// nothing written, when it cannot be opened or locked, is no receiver bootloader, its sysfs link
// lacks pszRequiredLink or holds pszExcludedLink, or the image is null, empty or over 255
// pages; false also when a page does not verify (the bootloader itself stays in place).
bool BFlashReceiverBootloader(int nHidraw, const char *pszRequiredLink, const char *pszExcludedLink,
                              const uint8_t *pImage, size_t cubImage);

// Bluetooth LE reassembly, for tests: one device's state.
struct BLEReassembly_t {
    uint8_t buffer[k_nBLEMaxSegments * k_cubBLESegmentPayload];
    int nExpected;
    bool bIsBLE;
};
// Empties the buffer and expects segment 0; never fails.
void ResetBLEReassembly(BLEReassembly_t *pState);
// Adds one report (segment). The whole message's length when complete, -1 otherwise: a segment
// out of order or of a wrong size (printed, and the state reset) and every segment before the
// last. A device that is no Bluetooth LE one gives the report's own length.
int AddBLESegment(BLEReassembly_t *pState, const uint8_t *pReport, size_t cubReport);
