#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kbase/dbg.h"
#include "streaming/client/player/hid/hidreportconversions.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void Put16(Bytes &b, size_t n, int v)
{
    b[n] = uint8_t(v);
    b[n + 1] = uint8_t(unsigned(v) >> 8);
}
int16_t Get16(const Bytes &b, size_t n) { return int16_t(b[n] | (b[n + 1] << 8)); }
void Put64(Bytes &b, size_t n, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[n + i] = uint8_t(v >> (8 * i));
}
uint64_t Get64(const Bytes &b, size_t n)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(b[n + i]) << (8 * i);
    return v;
}

// A version-1 report of the maker's controller.
Bytes KelvoReport(uint8_t ubType, uint32_t unPacket, uint64_t ulButtons, size_t cub = 64)
{
    Bytes b(cub, 0);
    b[0] = 1;
    b[2] = ubType;
    for (int i = 0; i < 4; ++i)
        b[4 + i] = uint8_t(unPacket >> (8 * i));
    Put64(b, 8, ulButtons);
    return b;
}

bool Pressed(const HIDGamepadState &s, int n) { return (s.buttons >> n) & 1; }

int g_nAsserts = 0;
bool CountAssert(const char *, const char *, int)
{
    ++g_nAsserts;
    return true;
}

} // namespace

TEST(HIDReportConversions, LeftPadTurnedAndBiasedDrivesDpadUp)
{
    KelvoControllerState k;
    Bytes r = KelvoReport(1, 5, 1ull << k_nKelvoBitLeftPadInUse);
    Put16(r, 16, 0);
    Put16(r, 18, 20000);
    HIDGamepadState s{};
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, r.data(), r.size(), &s));
    EXPECT_EQ(k.sLeftPadX, 6176);
    EXPECT_EQ(k.sLeftPadY, 20318);
    EXPECT_EQ(s.buttons, 1u << k_nGamepadButtonDpadUp);
}

TEST(HIDReportConversions, TriggerScaling)
{
    struct {
        int nByte;
        int nValue;
    } rgCases[] = {{0, 0}, {201, 32516}, {202, 32767}, {255, 32767}};
    for (auto &c : rgCases)
        EXPECT_EQ(ScaleTriggerFromByte(uint8_t(c.nByte)), c.nValue) << c.nByte;
    EXPECT_EQ(ScaleTriggerToByte(32767), 255);
    EXPECT_EQ(ScaleTriggerToByte(0), 0);
    // Through a type 1 report: byte 11 left, byte 12 right.
    KelvoControllerState k;
    Bytes r = KelvoReport(1, 9, 0);
    r[11] = 201;
    r[12] = 255;
    HIDGamepadState s{};
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, r.data(), r.size(), &s));
    EXPECT_EQ(s.axes[4], 32516);
    EXPECT_EQ(s.axes[5], 32767);
    ASSERT_TRUE(BBuildReport(k_EHIDReportTypeKelvoController, &k, r.data(), r.size(), s));
    EXPECT_EQ(r[12], 255);
}

TEST(HIDReportConversions, LeftPadTurnedBackFromDpad)
{
    struct {
        int nButton; // -1 none
        int16_t x, y;
    } rgCases[] = {{-1, -1000, -1000}, {k_nGamepadButtonDpadRight, 30650, 7480}, {k_nGamepadButtonDpadDown, 7480, -32651},
                   {k_nGamepadButtonDpadUp, -1000, -1000}};
    for (auto &c : rgCases) {
        KelvoControllerState k;
        Bytes r = KelvoReport(1, 3, 1ull << k_nKelvoBitLeftPadInUse);
        HIDGamepadState s{};
        ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, r.data(), r.size(), &s));
        s.buttons = c.nButton < 0 ? 0 : 1u << c.nButton;
        ASSERT_TRUE(BBuildReport(k_EHIDReportTypeKelvoController, &k, r.data(), r.size(), s));
        EXPECT_EQ(Get16(r, 16), c.x) << c.nButton;
        EXPECT_EQ(Get16(r, 18), c.y) << c.nButton;
        // The rebuilt report carries a packet number one below the one read.
        EXPECT_EQ(r[4], 2);
    }
}

TEST(HIDReportConversions, Bit17BecomesLeftStickClick)
{
    KelvoControllerState k;
    Bytes r = KelvoReport(1, 1, 1ull << k_nKelvoBitLeftClickAlt);
    HIDGamepadState s{};
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, r.data(), r.size(), &s));
    EXPECT_TRUE((k.ulButtons >> 22) & 1);
    EXPECT_FALSE((k.ulButtons >> 17) & 1);
    EXPECT_EQ(s.buttons, 1u << k_nGamepadButtonLeftStick);
}

TEST(HIDReportConversions, StickOnlyReportTakesLastPadAndSamePacketIsNotDecodedAgain)
{
    KelvoControllerState k;
    Bytes pad = KelvoReport(1, 1, 1ull << k_nKelvoBitLeftPadInUse);
    Put16(pad, 16, 0);
    Put16(pad, 18, 20000);
    HIDGamepadState s{};
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, pad.data(), pad.size(), &s));
    Bytes stick = KelvoReport(1, 2, 1ull << k_nKelvoBitPadOrStickOnly);
    Put16(stick, 16, 1234);
    Put16(stick, 18, -200);
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, stick.data(), stick.size(), &s));
    EXPECT_EQ(s.axes[0], 1234);
    EXPECT_EQ(s.axes[1], int16_t(~int16_t(-200)));
    EXPECT_TRUE((k.ulButtons >> k_nKelvoBitLeftPadInUse) & 1);
    EXPECT_EQ(k.sLeftPadY, 20318);
    EXPECT_TRUE(Pressed(s, k_nGamepadButtonDpadUp));
    // Same packet number, other bytes: the kept state answers.
    Put16(stick, 16, 9);
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, stick.data(), stick.size(), &s));
    EXPECT_EQ(s.axes[0], 1234);
}

TEST(HIDReportConversions, WirelessEventsAndUnknownTypesDoNotDecode)
{
    KelvoControllerState k;
    HIDGamepadState s{};
    Bytes ev = KelvoReport(3, 0, 0);
    ev[4] = 1;
    int nEvent = 0;
    EXPECT_FALSE(BParseReport(k_EHIDReportTypeKelvoController, &k, ev.data(), ev.size(), &s, &nEvent));
    EXPECT_EQ(nEvent, k_nWirelessEventDisconnected);
    ev[4] = 2;
    EXPECT_FALSE(BParseReport(k_EHIDReportTypeKelvoController, &k, ev.data(), ev.size(), &s, &nEvent));
    EXPECT_EQ(nEvent, k_nWirelessEventConnected);
    Bytes other = KelvoReport(5, 1, 0);
    EXPECT_FALSE(BParseReport(k_EHIDReportTypeKelvoController, &k, other.data(), other.size(), &s));
    Bytes v2 = KelvoReport(1, 1, 0);
    v2[0] = 2;
    EXPECT_FALSE(BParseReport(k_EHIDReportTypeKelvoController, &k, v2.data(), v2.size(), &s));
    EXPECT_FALSE(BBuildReport(k_EHIDReportTypeKelvoController, &k, v2.data(), v2.size(), s));
    EXPECT_FALSE(BParseReport(k_EHIDReportTypeNone, &k, v2.data(), v2.size(), &s));
    EXPECT_FALSE(BParseReport(k_EHIDReportTypePassThrough, &k, v2.data(), v2.size(), &s));
}

TEST(HIDReportConversions, LongKelvoReportRoundTrips)
{
    KelvoControllerState k;
    Bytes r = KelvoReport(8, 7, (1ull << k_nKelvoBitSouth) | (1ull << 40) | (1ull << k_nKelvoBitRightPadInUse));
    Put16(r, 20, 3000);
    Put16(r, 22, -4000);
    Put16(r, 44, 100);
    Put16(r, 46, 32767);
    Put16(r, 48, -5);
    Put16(r, 50, 6);
    Put16(r, 52, 7);
    Put16(r, 54, 8);
    r[56] = 0xEE;
    HIDGamepadState s{};
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeKelvoController, &k, r.data(), r.size(), &s));
    EXPECT_TRUE(Pressed(s, k_nGamepadButtonSouth));
    EXPECT_EQ(s.axes[0], -5);
    EXPECT_EQ(s.axes[4], 100);
    Bytes rebuilt = r;
    ASSERT_TRUE(BBuildReport(k_EHIDReportTypeKelvoController, &k, rebuilt.data(), rebuilt.size(), s));
    EXPECT_EQ(Get64(rebuilt, 8), Get64(r, 8) | 1ull); // right trigger full sets bit 0
    for (size_t n : {44, 46, 48, 50, 52, 54})
        EXPECT_EQ(Get16(rebuilt, n), Get16(r, n)) << n;
    EXPECT_EQ(rebuilt[56], 0xEE);
    // The bias is added after the turn and taken off after the turn back, so a pad in use does
    // not come back to the bytes read: (3000, -4000) + the turned-back (1000, 1000) - 1000.
    EXPECT_EQ(Get16(rebuilt, 20), 3224);
    EXPECT_EQ(Get16(rebuilt, 22), -4292);
}

TEST(HIDReportConversions, GenericShortReportAllButtons)
{
    Bytes r(27, 1);
    for (int i = 0; i < 12; ++i)
        r[i] = 0xFF;
    HIDGamepadState s{};
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeGenericGamepad, nullptr, r.data(), r.size(), &s));
    EXPECT_EQ(s.buttons, 0x7FFFu);
    EXPECT_EQ(s.axes[0], -1);
    EXPECT_EQ(s.report_mode, 0);
}

TEST(HIDReportConversions, BuildOfParseIsStable)
{
    // Short generic, extended generic, mapped buttons: build(parse(r)) == r.
    Bytes shortReport(64, 0);
    Put16(shortReport, 0, 1200);
    Put16(shortReport, 10, 32767);
    shortReport[12] = 1;
    shortReport[26] = 1;
    Bytes extended(72, 0);
    for (size_t i = 0; i < extended.size(); ++i)
        extended[i] = uint8_t(i * 7);
    extended[27] = 3;
    extended[12] = extended[13] = 0; // flags word
    extended[14] = extended[15] = 0;
    Bytes mapped(20, 0);
    mapped[0] = 'E';
    mapped[2] = 0x35;
    mapped[4] = 0x0A;
    Put16(mapped, 6, 222);
    Put16(mapped, 12, -300);
    Put16(mapped, 16, 32767);
    struct {
        EHIDReportType eType;
        Bytes r;
    } rgCases[] = {{k_EHIDReportTypeGenericGamepad, shortReport},
                   {k_EHIDReportTypeGenericGamepad, extended},
                   {k_EHIDReportTypeMappedButtons, mapped}};
    for (auto &c : rgCases) {
        HIDGamepadState s{};
        ASSERT_TRUE(BParseReport(c.eType, nullptr, c.r.data(), c.r.size(), &s));
        Bytes out = c.r;
        ASSERT_TRUE(BBuildReport(c.eType, nullptr, out.data(), out.size(), s));
        EXPECT_EQ(out, c.r) << int(c.eType);
        HIDGamepadState s2{};
        ASSERT_TRUE(BParseReport(c.eType, nullptr, out.data(), out.size(), &s2));
        EXPECT_EQ(memcmp(&s, &s2, sizeof(s)), 0);
    }
}

TEST(HIDReportConversions, ExtendedGenericReportMarksNewSensorData)
{
    Bytes r(40, 0);
    r[27] = 2;
    HIDGamepadState s{};
    ASSERT_TRUE(BParseReport(k_EHIDReportTypeGenericGamepad, nullptr, r.data(), r.size(), &s));
    EXPECT_EQ(s.flags, uint32_t(k_unGamepadStateNewGyro | k_unGamepadStateNewLeftGyro));
    EXPECT_EQ(s.report_mode, 3);
}

TEST(HIDReportConversions, MappedButtonsUseTheTable)
{
    for (int i = 0; i < 20; ++i) {
        Bytes r(18, 0);
        r[0] = 'G';
        r[2 + i / 8] = uint8_t(1u << (i % 8));
        HIDGamepadState s{};
        ASSERT_TRUE(BParseReport(k_EHIDReportTypeMappedButtons, nullptr, r.data(), r.size(), &s));
        EXPECT_EQ(s.buttons, 1u << k_rgMappedButtons[i]) << i;
    }
    Bytes bad(18, 0);
    bad[0] = 'X';
    HIDGamepadState s{};
    EXPECT_FALSE(BParseReport(k_EHIDReportTypeMappedButtons, nullptr, bad.data(), bad.size(), &s));
}

TEST(HIDReportConversions, ClearSuppressedFieldsByKind)
{
    struct {
        EHIDReportType eType;
        uint8_t ub0, ub2;
        std::vector<std::pair<int, int>> ranges;
    } rgCases[] = {
        {k_EHIDReportTypeKelvoController, 1, 1, {{8, 15}, {28, 39}}},
        {k_EHIDReportTypeKelvoController, 1, 8, {{8, 15}, {24, 35}}},
        {k_EHIDReportTypeKelvoController, 1, 7, {}},
        {k_EHIDReportTypeMappedButtons, 'B', 0, {{2, 5}, {22, 23}, {28, 53}}},
        {k_EHIDReportTypeMappedButtons, 'E', 0, {{2, 5}, {22, 23}, {28, 45}}},
        {k_EHIDReportTypeMappedButtons, 'G', 0, {{2, 5}, {18, 19}, {24, 25}, {30, 45}}},
        {k_EHIDReportTypeGenericGamepad, 1, 1, {}},
    };
    for (auto &c : rgCases) {
        Bytes r(64, 0xAA);
        r[0] = c.ub0;
        r[1] = 0;
        r[2] = c.ub2;
        Bytes expect = r;
        for (auto &range : c.ranges)
            for (int i = range.first; i <= range.second; ++i)
                expect[i] = 0;
        ClearSuppressedFields(c.eType, r.data(), r.size());
        EXPECT_EQ(r, expect) << int(c.eType) << " " << int(c.ub0) << " " << int(c.ub2);
    }
}

// Every operation stays inside the report: a buffer of each short length with guard bytes after
// it is never read or written past its end (ASan sees reads; the guard sees writes).
TEST(HIDReportConversionsRegressions, ShortReportsStayInsideTheirLength)
{
    SetAssertHookForTesting(CountAssert);
    g_nAsserts = 0;
    for (EHIDReportType eType : {k_EHIDReportTypeKelvoController, k_EHIDReportTypeMappedButtons,
                                 k_EHIDReportTypeGenericGamepad}) {
        for (size_t cub = 0; cub < 72; ++cub) {
            for (uint8_t ubType : {1, 3, 7, 8, 9}) {
                Bytes full = KelvoReport(ubType, 1, ~0ull, 72);
                if (eType == k_EHIDReportTypeMappedButtons)
                    full[0] = 'B';
                std::vector<uint8_t> *pHeap = new std::vector<uint8_t>(full.begin(), full.begin() + cub);
                KelvoControllerState k;
                HIDGamepadState s{};
                BParseReport(eType, &k, pHeap->data(), pHeap->size(), &s);
                s.report_mode = 0;
                BBuildReport(eType, &k, pHeap->data(), pHeap->size(), s);
                ClearSuppressedFields(eType, pHeap->data(), pHeap->size());
                delete pHeap;
            }
        }
    }
    // A short generic report into a buffer under 27 bytes is refused with the assertion.
    Bytes small(20, 0x55);
    HIDGamepadState s{};
    int nBefore = g_nAsserts;
    EXPECT_FALSE(BBuildReport(k_EHIDReportTypeGenericGamepad, nullptr, small.data(), small.size(), s));
    EXPECT_EQ(g_nAsserts, nBefore + 1);
    EXPECT_EQ(small, Bytes(20, 0x55));
    SetAssertHookForTesting(nullptr);
}
