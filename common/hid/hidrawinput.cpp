// Input reports of the maker's controllers, read straight from hidraw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/hid/hidrawutils.h"

namespace {

int16_t ReadI16(const uint8_t *p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

int16_t ClampI16(double v)
{
    return int16_t(std::max(-32768.0, std::min(32767.0, v)));
}

int16_t ConvertTrigger(uint8_t b)
{
    double t = double(b | b << 7) / 26000.0;
    t = std::min(std::max(t, 0.0), 1.0);
    return int16_t(t * 32767.0);
}

// Pads sit turned on the controller: the left by -15 degrees, the right by +15; a touched pad
// is moved 1000 away from the centre line.
void ConvertPad(int16_t x, int16_t y, bool bRight, bool bTouched, int16_t *pX, int16_t *pY)
{
    const double c = 0.96592593, s = bRight ? 0.2588187 : -0.2588187;
    double rx = x * c - y * s, ry = x * s + y * c;
    if (bTouched) {
        rx += 1000;
        ry += 1000;
    }
    *pX = ClampI16(rx);
    *pY = ClampI16(ry);
}

constexpr uint64_t k_ullLeftPadTouch = 0x80000;
constexpr uint64_t k_ullRightPadTouch = 0x100000;


// A USB or receiver report (first 16-bit word 1). False, *pState unchanged, for a repeated packet
// number, an unknown type or a report too short for its type.
bool BUpdateFromUSBReport(const uint8_t *p, size_t n, HidrawControllerState_t *pState)
{
    uint8_t ubType = p[2];
    uint32_t unPacket = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    if (unPacket == pState->packet_number)
        return false;
    switch (ubType) {
    case 1:
        if (n < 40)
            return false;
        pState->buttons = uint64_t(p[8]) | uint64_t(p[9]) << 8 | uint64_t(p[10]) << 16;
        pState->left_trigger = ConvertTrigger(p[11]);
        pState->right_trigger = ConvertTrigger(p[12]);
        ConvertPad(ReadI16(p + 16), ReadI16(p + 18), false, pState->buttons & k_ullLeftPadTouch, &pState->left_x, &pState->left_y);
        ConvertPad(ReadI16(p + 20), ReadI16(p + 22), true, pState->buttons & k_ullRightPadTouch, &pState->right_x, &pState->right_y);
        for (int i = 0; i < 3; ++i) {
            pState->accel[i] = ReadI16(p + 28 + 2 * i);
            pState->gyro[i] = ReadI16(p + 34 + 2 * i);
        }
        break;
    case 6:
        if (n < 12)
            return false;
        pState->value6 = uint32_t(p[8]) | uint32_t(p[9]) << 8 | uint32_t(p[10]) << 16 | uint32_t(p[11]) << 24;
        break;
    case 7: {
        if (n < 32)
            return false;
        ConvertPad(ReadI16(p + 8), ReadI16(p + 10), false, pState->buttons & k_ullLeftPadTouch, &pState->left_x, &pState->left_y);
        ConvertPad(ReadI16(p + 12), ReadI16(p + 14), true, pState->buttons & k_ullRightPadTouch, &pState->right_x, &pState->right_y);
        pState->left_trigger = ConvertTrigger(p[16]);
        pState->right_trigger = ConvertTrigger(p[17]);
        int16_t *pGroup = p[24] == 2 ? pState->accel : p[24] == 3 ? pState->gyro : nullptr;
        if (pGroup)
            for (int i = 0; i < 3; ++i)
                pGroup[i] = ReadI16(p + 26 + 2 * i);
        break;
    }
    default:
        return false;
    }
    pState->packet_number = unPacket;
    return true;
}

// A Bluetooth LE report. False, *pState unchanged, when it is not one or its fields run past n.
bool BUpdateFromBLEReport(const uint8_t *p, size_t n, HidrawControllerState_t *pState)
{
    if ((p[0] & 0x0F) != 4)
        return false;
    size_t i = 2;
    auto need = [&](size_t k) { return i + k <= n; };
    HidrawControllerState_t s = *pState;
    if (p[0] & 0x10) {
        if (!need(3))
            return false;
        s.buttons = uint64_t(p[i]) | uint64_t(p[i + 1]) << 8 | uint64_t(p[i + 2]) << 16;
        i += 3;
    }
    if (p[0] & 0x20) {
        if (!need(2))
            return false;
        s.left_trigger = ConvertTrigger(p[i]);
        s.right_trigger = ConvertTrigger(p[i + 1]);
        i += 2;
    }
    if (p[0] & 0x40) {
        if (!need(3))
            return false;
        i += 3;
    }
    if (p[0] & 0x80) {
        if (!need(4))
            return false;
        i += 4;
    }
    if (p[1] & 0x01) {
        if (!need(4))
            return false;
        ConvertPad(ReadI16(p + i), ReadI16(p + i + 2), false, s.buttons & k_ullLeftPadTouch, &s.left_x, &s.left_y);
        i += 4;
    }
    if (p[1] & 0x02) {
        if (!need(4))
            return false;
        ConvertPad(ReadI16(p + i), ReadI16(p + i + 2), true, s.buttons & k_ullRightPadTouch, &s.right_x, &s.right_y);
        i += 4;
    }
    if (p[1] & 0x04) {
        if (!need(6))
            return false;
        for (int k = 0; k < 3; ++k)
            s.accel[k] = ReadI16(p + i + 2 * k);
        i += 6;
    }
    if (p[1] & 0x08) {
        if (!need(6))
            return false;
        for (int k = 0; k < 3; ++k)
            s.gyro[k] = ReadI16(p + i + 2 * k);
        i += 6;
    }
    s.packet_number = pState->packet_number + 1;
    *pState = s;
    return true;
}
} // namespace

// USB and receiver reports (first 16-bit word 1), by the type byte at offset 2:
//   1: packet u32 at 4, buttons (24 bits) at 8, triggers at 11 and 12, left pad or stick x, y at
//      16, right pad x, y at 20, six motion values (accel, gyro) at 28;
//   6: packet at 4, one u32 at 8;
//   7: packet at 4, pads at 8 and 12, triggers at 16 and 17, motion group selector at 24
//      (2 accel, 3 gyro), three values at 26.
// Bluetooth LE reports: low four bits of byte 0 are 4; fields follow byte 1 as its flag bits say.
bool BUpdateControllerState(const uint8_t *p, size_t n, HidrawControllerState_t *pState)
{
    if (!p || !pState || n < 2)
        return false;
    if (n >= 8 && p[0] == 1 && p[1] == 0)
        return BUpdateFromUSBReport(p, n, pState);
    return BUpdateFromBLEReport(p, n, pState);
}
