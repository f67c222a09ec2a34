// Conversions between the input reports of the forwarded controllers and one common gamepad
// state. The report generators decode each report into a HIDGamepadState, show it to the player,
// and rebuild the report from the state when the player changed or blanked it.
//
// Every operation checks the report length against the last byte it reads or writes: a report
// too short for its kind is not decoded, not rebuilt, and cleared only within its length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/hid/hiddevicesdlgamepad.h"

// The 72-byte common gamepad state: six int16 axes (SDL gamepad axis order), the flags word,
// the button word (bit n = SDL gamepad button n), the report-mode byte at offset 27, then the
// sensor and touch data carried along. The same layout as the SDL gamepad device's snapshots.
typedef GamepadState_t HIDGamepadState;
static_assert(sizeof(HIDGamepadState) == 72, "HIDGamepadState is 72 bytes");

// How a device's reports are decoded.
enum EHIDReportType : int32_t {
    k_EHIDReportTypeNone = 0,
    k_EHIDReportTypeKelvoController = 1,
    k_EHIDReportTypeMappedButtons = 2,
    k_EHIDReportTypePassThrough = 3,
    k_EHIDReportTypeGenericGamepad = 4,
};

// The report type for a device of a controller family (generic gamepads first).
// k_EHIDReportTypeNone for a family with no known reports: BParseReport refuses them, so a
// report generator forwards them as read without showing them to the player.
EHIDReportType GetHIDReportTypeForFamily(int nFamily, bool bGenericGamepad);

// The decoded state of the maker's controller reports, kept between reports.
struct KelvoControllerState {
    uint32_t unReserved = 0;
    uint32_t unPacketNum = 0;
    uint64_t ulButtons = 0;
    int16_t sLeftPadX = 0, sLeftPadY = 0;
    int16_t sRightPadX = 0, sRightPadY = 0;
    int16_t sLeftStickX = 0, sLeftStickY = 0;
    int16_t sRightStickX = 0, sRightStickY = 0;
    uint16_t unTriggerLeft = 0, unTriggerRight = 0;
    int16_t rgsSensor1[3] = {};
    int16_t rgsSensor2[3] = {};
    uint8_t rgubSensor3[16] = {};
    uint32_t unExtraWord = 0;
    int16_t sLastLeftPadX = 0, sLastLeftPadY = 0;
    int16_t sLastLeftStickX = 0, sLastLeftStickY = 0;
};

// Bits of the maker's button word.
enum : int {
    k_nKelvoBitRightTriggerFull = 0,
    k_nKelvoBitLeftTriggerFull = 1,
    k_nKelvoBitRightShoulder = 2,
    k_nKelvoBitLeftShoulder = 3,
    k_nKelvoBitNorth = 4,
    k_nKelvoBitEast = 5,
    k_nKelvoBitWest = 6,
    k_nKelvoBitSouth = 7,
    k_nKelvoBitDpadUp = 8,
    k_nKelvoBitDpadRight = 9,
    k_nKelvoBitDpadLeft = 10,
    k_nKelvoBitDpadDown = 11,
    k_nKelvoBitBack = 12,
    k_nKelvoBitGuide = 13,
    k_nKelvoBitStart = 14,
    k_nKelvoBitLeftClickAlt = 17,
    k_nKelvoBitLeftPadInUse = 19,
    k_nKelvoBitRightPadInUse = 20,
    k_nKelvoBitLeftStickClick = 22,
    k_nKelvoBitPadOrStickOnly = 23,
    k_nKelvoBitRightStickClick = 26,
};

// SDL gamepad buttons (the numbers of the button word of HIDGamepadState).
enum : int {
    k_nGamepadButtonSouth = 0,
    k_nGamepadButtonEast = 1,
    k_nGamepadButtonWest = 2,
    k_nGamepadButtonNorth = 3,
    k_nGamepadButtonBack = 4,
    k_nGamepadButtonGuide = 5,
    k_nGamepadButtonStart = 6,
    k_nGamepadButtonLeftStick = 7,
    k_nGamepadButtonRightStick = 8,
    k_nGamepadButtonLeftShoulder = 9,
    k_nGamepadButtonRightShoulder = 10,
    k_nGamepadButtonDpadUp = 11,
    k_nGamepadButtonDpadDown = 12,
    k_nGamepadButtonDpadLeft = 13,
    k_nGamepadButtonDpadRight = 14,
};

// Size of the short generic gamepad report.
constexpr size_t k_cubGenericGamepadShortReport = 27;

// Bit i of the mapped-buttons word is this gamepad button.
extern const int k_rgMappedButtons[20];

// What decoding a report of the maker's controller said about the wireless link.
enum : int {
    k_nWirelessEventNone = 0,
    k_nWirelessEventDisconnected = 1,
    k_nWirelessEventConnected = 2,
};

// Pad turn between report and state (15 degrees, single precision), with the in-use bias.
void TurnPadForState(bool bLeft, bool bInUse, int16_t sX, int16_t sY, int16_t *pX, int16_t *pY);
void TurnPadForReport(bool bLeft, bool bInUse, int16_t sX, int16_t sY, int16_t *pX, int16_t *pY);
// 8-bit trigger to 0..32767 and back, clamped at the top (never fail).
uint16_t ScaleTriggerFromByte(uint8_t ubTrigger);
uint8_t ScaleTriggerToByte(uint16_t unTrigger);

// The maker's controller state to the gamepad state (cleared first, keeping byte 27) and back.
void KelvoStateToGamepadState(const KelvoControllerState &kelvo, HIDGamepadState *pState);
void GamepadStateToKelvoState(const HIDGamepadState &state, KelvoControllerState *pKelvo);

// Decodes a report. pKelvo is the generator's kept state (report type 1 only; may be null for
// the other types). pnWirelessEvent, when given, receives the wireless event of a type 3 report.
// False when the report carries no input state of a known kind.
bool BParseReport(EHIDReportType eType, KelvoControllerState *pKelvo, const uint8_t *pReport, size_t cubReport,
                  HIDGamepadState *pState, int *pnWirelessEvent = nullptr);
// Rewrites the report in place from the state; true when it wrote.
bool BBuildReport(EHIDReportType eType, KelvoControllerState *pKelvo, uint8_t *pReport, size_t cubReport,
                  const HIDGamepadState &state);
// Clears what the state does not carry, for a report the player suppressed.
void ClearSuppressedFields(EHIDReportType eType, uint8_t *pReport, size_t cubReport);
