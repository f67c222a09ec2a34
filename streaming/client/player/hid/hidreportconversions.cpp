#include "streaming/client/player/hid/hidreportconversions.h"

#include <algorithm>
#include <cstring>

#include "kbase/dbg.h"

const int k_rgMappedButtons[20] = {0, 1, 2, 3, 15, 8, 6, 16, 18, 10, 12, 14, 13, 11, 4, 7, 5, 17, 19, 9};

namespace {

constexpr float k_flCos15 = 0.96592593f;
constexpr float k_flSin15 = 0.2588187f;

uint16_t ReadU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t ReadS16(const uint8_t *p) { return int16_t(ReadU16(p)); }
uint32_t ReadU32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t ReadU64(const uint8_t *p) { return uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32; }
void WriteU16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void WriteU32(uint8_t *p, uint32_t v)
{
    WriteU16(p, uint16_t(v));
    WriteU16(p + 2, uint16_t(v >> 16));
}
void WriteU64(uint8_t *p, uint64_t v)
{
    WriteU32(p, uint32_t(v));
    WriteU32(p + 4, uint32_t(v >> 32));
}

int16_t Saturate16(int32_t n) { return int16_t(std::clamp<int32_t>(n, -32768, 32767)); }
// The complement used between upward-positive and downward-positive vertical axes.
int16_t Flip(int16_t n) { return int16_t(~n); }
bool Bit(uint64_t ul, int n) { return (ul >> n) & 1; }
void SetBit(uint64_t *pul, int n, bool b)
{
    if (b)
        *pul |= uint64_t(1) << n;
    else
        *pul &= ~(uint64_t(1) << n);
}
bool Button(const HIDGamepadState &s, int n) { return (s.buttons >> n) & 1; }

// Clears bytes [nFirst, nLast] of a report, within its length.
void ClearRange(uint8_t *pReport, size_t cubReport, size_t nFirst, size_t nLast)
{
    if (nFirst >= cubReport)
        return;
    size_t nEnd = std::min(nLast + 1, cubReport);
    memset(pReport + nFirst, 0, nEnd - nFirst);
}

bool BIsVersion1(const uint8_t *pReport, size_t cubReport)
{
    return cubReport >= 3 && ReadU16(pReport) == 1;
}

// ---- report type 1: the maker's version-1 reports -----------------------------------------

bool BParseKelvoReport(KelvoControllerState *pKelvo, const uint8_t *pReport, size_t cubReport, HIDGamepadState *pState,
                       int *pnWirelessEvent)
{
    if (!pKelvo || !BIsVersion1(pReport, cubReport))
        return false;
    uint8_t ubType = pReport[2];
    if (ubType == 3) {
        if (cubReport < 5)
            return false;
        if (pnWirelessEvent)
            *pnWirelessEvent = pReport[4] == 1 ? k_nWirelessEventDisconnected
                               : pReport[4] == 2 ? k_nWirelessEventConnected
                                                 : k_nWirelessEventNone;
        return false;
    }
    if (ubType == 1 || ubType == 7) {
        if (cubReport < 24)
            return false;
        uint32_t unPacket = ReadU32(pReport + 4);
        if (unPacket != pKelvo->unPacketNum) {
            KelvoControllerState kept = *pKelvo;
            *pKelvo = KelvoControllerState();
            pKelvo->unExtraWord = kept.unExtraWord;
            pKelvo->sLastLeftPadX = kept.sLastLeftPadX;
            pKelvo->sLastLeftPadY = kept.sLastLeftPadY;
            pKelvo->sLastLeftStickX = kept.sLastLeftStickX;
            pKelvo->sLastLeftStickY = kept.sLastLeftStickY;
            pKelvo->unPacketNum = unPacket;
            uint64_t ulButtons = ReadU64(pReport + 8) & ~(uint64_t(0xFFFF) << 24);
            bool bOnlyOne = Bit(ulButtons, k_nKelvoBitPadOrStickOnly);
            int16_t sPadX = 0, sPadY = 0;
            int16_t sX = ReadS16(pReport + 16), sY = ReadS16(pReport + 18);
            if (Bit(ulButtons, k_nKelvoBitLeftPadInUse)) {
                sPadX = pKelvo->sLastLeftPadX = sX;
                sPadY = pKelvo->sLastLeftPadY = sY;
                if (bOnlyOne) {
                    pKelvo->sLeftStickX = pKelvo->sLastLeftStickX;
                    pKelvo->sLeftStickY = pKelvo->sLastLeftStickY;
                } else {
                    pKelvo->sLastLeftStickX = pKelvo->sLastLeftStickY = 0;
                }
            } else {
                pKelvo->sLeftStickX = pKelvo->sLastLeftStickX = sX;
                pKelvo->sLeftStickY = pKelvo->sLastLeftStickY = sY;
                if (bOnlyOne) {
                    sPadX = pKelvo->sLastLeftPadX;
                    sPadY = pKelvo->sLastLeftPadY;
                } else {
                    pKelvo->sLastLeftPadX = pKelvo->sLastLeftPadY = 0;
                    if (Bit(ulButtons, k_nKelvoBitLeftClickAlt)) {
                        SetBit(&ulButtons, k_nKelvoBitLeftClickAlt, false);
                        SetBit(&ulButtons, k_nKelvoBitLeftStickClick, true);
                    }
                }
            }
            if (bOnlyOne)
                SetBit(&ulButtons, k_nKelvoBitLeftPadInUse, true);
            pKelvo->ulButtons = ulButtons;
            TurnPadForState(true, Bit(ulButtons, k_nKelvoBitLeftPadInUse), sPadX, sPadY, &pKelvo->sLeftPadX,
                            &pKelvo->sLeftPadY);
            TurnPadForState(false, Bit(ulButtons, k_nKelvoBitRightPadInUse), ReadS16(pReport + 20),
                            ReadS16(pReport + 22), &pKelvo->sRightPadX, &pKelvo->sRightPadY);
            pKelvo->unTriggerLeft = ScaleTriggerFromByte(pReport[11]);
            pKelvo->unTriggerRight = ScaleTriggerFromByte(pReport[12]);
        }
    } else if (ubType == 8 || ubType == 9) {
        if (cubReport < 60)
            return false;
        uint32_t unPacket = ReadU32(pReport + 4);
        if (unPacket != pKelvo->unPacketNum) {
            KelvoControllerState kept = *pKelvo;
            *pKelvo = KelvoControllerState();
            pKelvo->sLastLeftPadX = kept.sLastLeftPadX;
            pKelvo->sLastLeftPadY = kept.sLastLeftPadY;
            pKelvo->sLastLeftStickX = kept.sLastLeftStickX;
            pKelvo->sLastLeftStickY = kept.sLastLeftStickY;
            pKelvo->unPacketNum = unPacket;
            pKelvo->ulButtons = ReadU64(pReport + 8);
            pKelvo->unExtraWord = ReadU32(pReport + 56);
            pKelvo->sLeftStickX = ReadS16(pReport + 48);
            pKelvo->sLeftStickY = ReadS16(pReport + 50);
            pKelvo->sRightStickX = ReadS16(pReport + 52);
            pKelvo->sRightStickY = ReadS16(pReport + 54);
            TurnPadForState(true, Bit(pKelvo->ulButtons, k_nKelvoBitLeftPadInUse), ReadS16(pReport + 16),
                            ReadS16(pReport + 18), &pKelvo->sLeftPadX, &pKelvo->sLeftPadY);
            TurnPadForState(false, Bit(pKelvo->ulButtons, k_nKelvoBitRightPadInUse), ReadS16(pReport + 20),
                            ReadS16(pReport + 22), &pKelvo->sRightPadX, &pKelvo->sRightPadY);
            pKelvo->unTriggerLeft = ReadU16(pReport + 44);
            pKelvo->unTriggerRight = ReadU16(pReport + 46);
        }
    } else {
        return false;
    }
    KelvoStateToGamepadState(*pKelvo, pState);
    return true;
}

bool BBuildKelvoReport(KelvoControllerState *pKelvo, uint8_t *pReport, size_t cubReport, const HIDGamepadState &state)
{
    if (!pKelvo || !BIsVersion1(pReport, cubReport))
        return false;
    uint8_t ubType = pReport[2];
    bool bShort = ubType == 1 || ubType == 7;
    bool bLong = ubType == 8 || ubType == 9;
    if (!bShort && !bLong)
        return false;
    if (cubReport < (bShort ? 24u : 60u))
        return false;
    pKelvo->unPacketNum -= 1;
    KelvoControllerState copy = *pKelvo;
    GamepadStateToKelvoState(state, &copy);
    WriteU32(pReport + 4, copy.unPacketNum);
    int16_t sLX, sLY, sRX, sRY;
    TurnPadForReport(true, Bit(copy.ulButtons, k_nKelvoBitLeftPadInUse), copy.sLeftPadX, copy.sLeftPadY, &sLX, &sLY);
    TurnPadForReport(false, Bit(copy.ulButtons, k_nKelvoBitRightPadInUse), copy.sRightPadX, copy.sRightPadY, &sRX,
                     &sRY);
    if (bShort) {
        uint64_t ulRead = ReadU64(pReport + 8);
        uint64_t ulMask = 0x7FFFull | (1ull << k_nKelvoBitLeftStickClick) | (1ull << k_nKelvoBitRightStickClick);
        uint64_t ulWord = (ulRead & ~ulMask) | (copy.ulButtons & ulMask);
        WriteU64(pReport + 8, ulWord);
        if (Bit(ulRead, k_nKelvoBitLeftPadInUse)) {
            WriteU16(pReport + 16, uint16_t(sLX));
            WriteU16(pReport + 18, uint16_t(sLY));
        } else {
            // The report carried the stick in these bytes: write the stick back.
            WriteU16(pReport + 16, uint16_t(copy.sLeftStickX));
            WriteU16(pReport + 18, uint16_t(copy.sLeftStickY));
        }
        WriteU16(pReport + 20, uint16_t(sRX));
        WriteU16(pReport + 22, uint16_t(sRY));
        pReport[11] = ScaleTriggerToByte(copy.unTriggerLeft);
        pReport[12] = ScaleTriggerToByte(copy.unTriggerRight);
    } else {
        WriteU64(pReport + 8, copy.ulButtons);
        WriteU32(pReport + 56, copy.unExtraWord);
        WriteU16(pReport + 48, uint16_t(copy.sLeftStickX));
        WriteU16(pReport + 50, uint16_t(copy.sLeftStickY));
        WriteU16(pReport + 52, uint16_t(copy.sRightStickX));
        WriteU16(pReport + 54, uint16_t(copy.sRightStickY));
        WriteU16(pReport + 16, uint16_t(sLX));
        WriteU16(pReport + 18, uint16_t(sLY));
        WriteU16(pReport + 20, uint16_t(sRX));
        WriteU16(pReport + 22, uint16_t(sRY));
        WriteU16(pReport + 44, copy.unTriggerLeft);
        WriteU16(pReport + 46, copy.unTriggerRight);
    }
    return true;
}

// ---- report type 2: mapped buttons --------------------------------------------------------

bool BIsMappedReportID(uint8_t ub) { return ub == 'B' || ub == 'E' || ub == 'G'; }

uint32_t MappedBitMask(int iButton)
{
    bool bInRange = iButton >= 0 && iButton < int(sizeof(uint32_t) * 8);
    AssertMsg(bInRange, "iButton >= 0 && iButton < sizeof( m_unButtons ) * 8");
    return bInRange ? (1u << iButton) : 0;
}

bool BParseMappedReport(const uint8_t *pReport, size_t cubReport, HIDGamepadState *pState)
{
    if (cubReport < 18 || !BIsMappedReportID(pReport[0]))
        return false;
    uint32_t unWord = ReadU32(pReport + 2);
    for (int i = 0; i < 20; ++i) {
        if ((unWord >> i) & 1)
            pState->buttons |= MappedBitMask(k_rgMappedButtons[i]);
    }
    pState->axes[4] = ReadS16(pReport + 6);
    pState->axes[5] = ReadS16(pReport + 8);
    pState->axes[0] = ReadS16(pReport + 10);
    pState->axes[1] = Flip(ReadS16(pReport + 12));
    pState->axes[2] = ReadS16(pReport + 14);
    pState->axes[3] = Flip(ReadS16(pReport + 16));
    return true;
}

bool BBuildMappedReport(uint8_t *pReport, size_t cubReport, const HIDGamepadState &state)
{
    if (cubReport < 18 || !BIsMappedReportID(pReport[0]))
        return false;
    uint32_t unWord = 0;
    for (int i = 0; i < 20; ++i) {
        if (state.buttons & MappedBitMask(k_rgMappedButtons[i]))
            unWord |= 1u << i;
    }
    WriteU32(pReport + 2, unWord);
    WriteU16(pReport + 6, uint16_t(state.axes[4]));
    WriteU16(pReport + 8, uint16_t(state.axes[5]));
    WriteU16(pReport + 10, uint16_t(state.axes[0]));
    WriteU16(pReport + 12, uint16_t(Flip(state.axes[1])));
    WriteU16(pReport + 14, uint16_t(state.axes[2]));
    WriteU16(pReport + 16, uint16_t(Flip(state.axes[3])));
    return true;
}

// ---- report type 4: the SDL gamepad device's reports --------------------------------------

bool BParseGenericReport(const uint8_t *pReport, size_t cubReport, HIDGamepadState *pState)
{
    bool bExtended = cubReport > 27 && pReport[27] != 0;
    if (!bExtended) {
        if (cubReport < k_cubGenericGamepadShortReport)
            return false;
        for (int i = 0; i < 6; ++i)
            pState->axes[i] = ReadS16(pReport + 2 * i);
        for (int i = 0; i < 15; ++i) {
            if (pReport[12 + i])
                pState->buttons |= 1u << i;
        }
        pState->report_mode = 0;
        return true;
    }
    memcpy(pState, pReport, std::min(cubReport, sizeof(HIDGamepadState)));
    if (pReport[27] <= 2)
        pState->flags |= k_unGamepadStateNewGyro | k_unGamepadStateNewLeftGyro;
    pState->report_mode = 3;
    return true;
}

bool BBuildGenericReport(uint8_t *pReport, size_t cubReport, const HIDGamepadState &state)
{
    if (state.report_mode != 0) {
        memcpy(pReport, &state, std::min(cubReport, sizeof(HIDGamepadState)));
        return true;
    }
    if (cubReport < k_cubGenericGamepadShortReport) {
        AssertMsg(false, "nReportSize <= nLength");
        return false;
    }
    for (int i = 0; i < 6; ++i)
        WriteU16(pReport + 2 * i, uint16_t(state.axes[i]));
    for (int i = 0; i < 15; ++i)
        pReport[12 + i] = Button(state, i) ? 1 : 0;
    if (cubReport > k_cubGenericGamepadShortReport)
        memset(pReport + 27, 0, cubReport - 27);
    return true;
}

} // namespace

EHIDReportType GetHIDReportTypeForFamily(int nFamily, bool bGenericGamepad)
{
    if (bGenericGamepad)
        return k_EHIDReportTypeGenericGamepad;
    switch (nFamily) {
    case 43: return k_EHIDReportTypePassThrough;
    case 2:
    case 3:
    case 4:
    case 100:
    case 101:
    case 102:
    case 120:
    case 130: return k_EHIDReportTypeKelvoController;
    case 10: return k_EHIDReportTypeMappedButtons;
    default: return k_EHIDReportTypeNone;
    }
}

void TurnPadForState(bool bLeft, bool bInUse, int16_t sX, int16_t sY, int16_t *pX, int16_t *pY)
{
    float x = float(sX), y = float(sY);
    float flX = bLeft ? x * k_flCos15 + y * k_flSin15 : x * k_flCos15 - y * k_flSin15;
    float flY = bLeft ? -x * k_flSin15 + y * k_flCos15 : x * k_flSin15 + y * k_flCos15;
    int32_t nX = int32_t(flX), nY = int32_t(flY);
    if (bInUse) {
        nX += 1000;
        nY += 1000;
    }
    *pX = Saturate16(nX);
    *pY = Saturate16(nY);
}

void TurnPadForReport(bool bLeft, bool bInUse, int16_t sX, int16_t sY, int16_t *pX, int16_t *pY)
{
    float x = float(sX), y = float(sY);
    float flX = bLeft ? x * k_flCos15 - y * k_flSin15 : x * k_flCos15 + y * k_flSin15;
    float flY = bLeft ? x * k_flSin15 + y * k_flCos15 : -x * k_flSin15 + y * k_flCos15;
    int32_t nX = int32_t(flX), nY = int32_t(flY);
    if (bInUse) {
        nX -= 1000;
        nY -= 1000;
    }
    *pX = Saturate16(nX);
    *pY = Saturate16(nY);
}

uint16_t ScaleTriggerFromByte(uint8_t ubTrigger)
{
    float fl = std::min(float((uint32_t(ubTrigger) << 7) | ubTrigger) / 26000.0f, 1.0f);
    return uint16_t(fl * 32767.0f);
}

uint8_t ScaleTriggerToByte(uint16_t unTrigger)
{
    float fl = std::min(float(unTrigger) / 32767.0f, 1.0f);
    return uint8_t(fl * 255.0f);
}

void KelvoStateToGamepadState(const KelvoControllerState &k, HIDGamepadState *pState)
{
    uint8_t ubMode = pState->report_mode;
    memset(pState, 0, sizeof(*pState));
    pState->report_mode = ubMode;
    static const int s_rgFromBit[11] = {7, 5, 6, 4, 12, 13, 14, 22, 26, 3, 2};
    uint32_t unButtons = 0;
    for (int i = 0; i < 11; ++i) {
        if (Bit(k.ulButtons, s_rgFromBit[i]))
            unButtons |= 1u << i;
    }
    bool bUp, bDown, bLeft, bRight;
    if (Bit(k.ulButtons, k_nKelvoBitLeftPadInUse)) {
        bUp = k.sLeftPadY > 10000;
        bDown = !bUp && k.sLeftPadY < -10000;
        bLeft = k.sLeftPadX < -10000;
        bRight = !bLeft && k.sLeftPadX > 10000;
    } else {
        bUp = Bit(k.ulButtons, k_nKelvoBitDpadUp);
        bDown = Bit(k.ulButtons, k_nKelvoBitDpadDown);
        bLeft = Bit(k.ulButtons, k_nKelvoBitDpadLeft);
        bRight = Bit(k.ulButtons, k_nKelvoBitDpadRight);
    }
    if (bUp)
        unButtons |= 1u << k_nGamepadButtonDpadUp;
    if (bDown)
        unButtons |= 1u << k_nGamepadButtonDpadDown;
    if (bLeft)
        unButtons |= 1u << k_nGamepadButtonDpadLeft;
    if (bRight)
        unButtons |= 1u << k_nGamepadButtonDpadRight;
    pState->buttons = unButtons;
    pState->axes[0] = k.sLeftStickX;
    pState->axes[1] = Flip(k.sLeftStickY);
    if (Bit(k.ulButtons, k_nKelvoBitRightPadInUse)) {
        pState->axes[2] = k.sRightPadX;
        pState->axes[3] = Flip(k.sRightPadY);
    } else {
        pState->axes[2] = k.sRightStickX;
        pState->axes[3] = Flip(k.sRightStickY);
    }
    pState->axes[4] = int16_t(std::min<uint16_t>(k.unTriggerLeft, 32767));
    pState->axes[5] = int16_t(std::min<uint16_t>(k.unTriggerRight, 32767));
}

void GamepadStateToKelvoState(const HIDGamepadState &s, KelvoControllerState *pK)
{
    static const int s_rgBit[11] = {7, 5, 6, 4, 3, 2, 12, 14, 13, 22, 26};
    static const int s_rgButton[11] = {0, 1, 2, 3, 9, 10, 4, 6, 5, 7, 8};
    for (int i = 0; i < 11; ++i)
        SetBit(&pK->ulButtons, s_rgBit[i], Button(s, s_rgButton[i]));
    int16_t sLeftTrigger = std::max<int16_t>(s.axes[4], 0);
    int16_t sRightTrigger = std::max<int16_t>(s.axes[5], 0);
    SetBit(&pK->ulButtons, k_nKelvoBitLeftTriggerFull, sLeftTrigger == 32767);
    SetBit(&pK->ulButtons, k_nKelvoBitRightTriggerFull, sRightTrigger == 32767);
    if (Bit(pK->ulButtons, k_nKelvoBitLeftPadInUse)) {
        // The pad stands for the d-pad: right and down are written back, up and left are not.
        pK->sLeftPadX = Button(s, k_nGamepadButtonDpadRight) ? 32767 : 0;
        pK->sLeftPadY = Button(s, k_nGamepadButtonDpadDown) ? -32768 : 0;
    } else {
        SetBit(&pK->ulButtons, k_nKelvoBitDpadUp, Button(s, k_nGamepadButtonDpadUp));
        SetBit(&pK->ulButtons, k_nKelvoBitDpadDown, Button(s, k_nGamepadButtonDpadDown));
        SetBit(&pK->ulButtons, k_nKelvoBitDpadLeft, Button(s, k_nGamepadButtonDpadLeft));
        SetBit(&pK->ulButtons, k_nKelvoBitDpadRight, Button(s, k_nGamepadButtonDpadRight));
    }
    pK->unTriggerLeft = uint16_t(sLeftTrigger);
    pK->unTriggerRight = uint16_t(sRightTrigger);
    pK->sLeftStickX = s.axes[0];
    pK->sLeftStickY = Flip(s.axes[1]);
    if (Bit(pK->ulButtons, k_nKelvoBitRightPadInUse)) {
        pK->sRightPadX = s.axes[2];
        pK->sRightPadY = Flip(s.axes[3]);
    } else {
        pK->sRightStickX = s.axes[2];
        pK->sRightStickY = Flip(s.axes[3]);
    }
}

bool BParseReport(EHIDReportType eType, KelvoControllerState *pKelvo, const uint8_t *pReport, size_t cubReport,
                  HIDGamepadState *pState, int *pnWirelessEvent)
{
    if (!pReport || !pState)
        return false;
    switch (eType) {
    case k_EHIDReportTypeKelvoController: return BParseKelvoReport(pKelvo, pReport, cubReport, pState, pnWirelessEvent);
    case k_EHIDReportTypeMappedButtons: return BParseMappedReport(pReport, cubReport, pState);
    case k_EHIDReportTypeGenericGamepad: return BParseGenericReport(pReport, cubReport, pState);
    default: return false;
    }
}

bool BBuildReport(EHIDReportType eType, KelvoControllerState *pKelvo, uint8_t *pReport, size_t cubReport,
                  const HIDGamepadState &state)
{
    if (!pReport)
        return false;
    switch (eType) {
    case k_EHIDReportTypeKelvoController: return BBuildKelvoReport(pKelvo, pReport, cubReport, state);
    case k_EHIDReportTypeMappedButtons: return BBuildMappedReport(pReport, cubReport, state);
    case k_EHIDReportTypeGenericGamepad: return BBuildGenericReport(pReport, cubReport, state);
    default: return false;
    }
}

void ClearSuppressedFields(EHIDReportType eType, uint8_t *pReport, size_t cubReport)
{
    if (!pReport)
        return;
    if (eType == k_EHIDReportTypeKelvoController) {
        if (!BIsVersion1(pReport, cubReport))
            return;
        if (pReport[2] == 1) {
            ClearRange(pReport, cubReport, 8, 15);
            ClearRange(pReport, cubReport, 28, 39);
        } else if (pReport[2] == 8 || pReport[2] == 9) {
            ClearRange(pReport, cubReport, 8, 15);
            ClearRange(pReport, cubReport, 24, 35);
        }
    } else if (eType == k_EHIDReportTypeMappedButtons) {
        if (cubReport < 1)
            return;
        switch (pReport[0]) {
        case 'B':
            ClearRange(pReport, cubReport, 2, 5);
            ClearRange(pReport, cubReport, 22, 23);
            ClearRange(pReport, cubReport, 28, 53);
            break;
        case 'E':
            ClearRange(pReport, cubReport, 2, 5);
            ClearRange(pReport, cubReport, 22, 23);
            ClearRange(pReport, cubReport, 28, 45);
            break;
        case 'G':
            ClearRange(pReport, cubReport, 2, 5);
            ClearRange(pReport, cubReport, 18, 19);
            ClearRange(pReport, cubReport, 24, 25);
            ClearRange(pReport, cubReport, 30, 45);
            break;
        default: break;
        }
    }
}
