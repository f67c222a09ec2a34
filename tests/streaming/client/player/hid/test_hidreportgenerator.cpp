#include <gtest/gtest.h>

#include <cstring>

#include "common/hid/kelvodeviceids.h"
#include "kbase/dbg.h"
#include "tests/streaming/client/player/hid/hidtest_fakes.h"

namespace {

HIDDeviceInfo_t UnknownDeviceInfo()
{
    HIDDeviceInfo_t info;
    info.path = "hidraw:test";
    info.vendor_id = 0x1234;
    info.product_id = 0x5678;
    return info;
}

HIDDeviceInfo_t GenericGamepadInfo()
{
    HIDDeviceInfo_t info;
    info.path = "sdl://0";
    info.vendor_id = 0x045E;
    info.product_id = 0x028E;
    info.is_generic_gamepad = true;
    return info;
}

std::string AssertTexts;
bool RecordAssert(const char *pszMessage, const char *, int)
{
    AssertTexts += pszMessage;
    AssertTexts += "\n";
    return true;
}

struct GeneratorFixture : testing::Test {
    void SetUp() override
    {
        AssertTexts.clear();
        SetAssertHookForTesting(RecordAssert);
    }
    void TearDown() override { SetAssertHookForTesting(nullptr); }

    // One turn: the reports of the device as the host rebuilds them.
    std::vector<Bytes> Turn(CHIDDeviceReportGenerator &gen, bool *pbOK = nullptr, bool *pbActive = nullptr)
    {
        CHIDMessageFromRemote_DeviceInputReports msg;
        bool bActive = false;
        bool bOK = gen.GenerateReports(&msg, &bActive);
        if (pbOK)
            *pbOK = bOK;
        if (pbActive)
            *pbActive = bActive;
        m_nEntries = msg.device_reports_size();
        m_last = msg;
        std::vector<Bytes> out;
        for (auto &entry : msg.device_reports()) {
            EXPECT_EQ(entry.device(), 7u);
            auto v = m_receiver.Apply(entry);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }

    CScriptedHIDDevice m_device;
    CRecordingStateHandler m_player;
    CReportReceiver m_receiver;
    CHIDMessageFromRemote_DeviceInputReports m_last;
    int m_nEntries = 0;
};

Bytes Pattern(size_t cub, uint8_t ubSeed)
{
    Bytes b(cub);
    for (size_t i = 0; i < cub; ++i)
        b[i] = uint8_t(ubSeed + i * 3);
    return b;
}

} // namespace

TEST_F(GeneratorFixture, WholeThenDeltasByChangedByteCount)
{
    CHIDDeviceReportGenerator gen(&m_player, 7, &m_device, UnknownDeviceInfo(), -1, 64);
    EXPECT_NE(AssertTexts.find("Unknown report type for controller type 30"), std::string::npos);
    Bytes a = Pattern(64, 1);
    m_device.QueueReport(a);
    EXPECT_EQ(Turn(gen), std::vector<Bytes>{a});
    EXPECT_EQ(m_receiver.m_nFull, 1);
    EXPECT_EQ(m_device.m_nLastTimeout, 0);

    // Identical: nothing, and no device entry.
    m_device.QueueReport(a);
    EXPECT_TRUE(Turn(gen).empty());
    EXPECT_EQ(m_nEntries, 0);

    struct {
        int nChanged;
        bool bDelta;
    } rgCases[] = {{1, true}, {47, true}, {48, false}, {20, true}};
    Bytes cur = a;
    for (auto &c : rgCases) {
        for (int i = 0; i < c.nChanged; ++i)
            cur[i] ^= 0xFF;
        m_device.QueueReport(cur);
        int nDelta = m_receiver.m_nDelta;
        EXPECT_EQ(Turn(gen), std::vector<Bytes>{cur}) << c.nChanged;
        EXPECT_EQ(m_receiver.m_nDelta - nDelta, c.bDelta ? 1 : 0) << c.nChanged;
    }
    // Size change: whole.
    Bytes shorter(cur.begin(), cur.begin() + 40);
    shorter[0] ^= 1;
    int nFull = m_receiver.m_nFull;
    EXPECT_EQ(Turn(gen).size(), 0u); // nothing queued yet
    m_device.QueueReport(shorter);
    EXPECT_EQ(Turn(gen), std::vector<Bytes>{shorter});
    EXPECT_EQ(m_receiver.m_nFull, nFull + 1);
    // Undecoded devices are never shown to the player.
    EXPECT_TRUE(m_player.m_states.empty());
}

// The report turn reuses one message: what an earlier turn set never reaches a later turn's reports.
TEST_F(GeneratorFixture, ReusedTurnMessageCarriesOnlyThisTurnsReports)
{
    CHIDDeviceReportGenerator gen(&m_player, 7, &m_device, UnknownDeviceInfo(), -1, 64);
    CHIDMessageFromRemote outer;
    outer.mutable_close_device()->set_device(3); // another member first: the reset switches over
    Bytes cur = Pattern(64, 9);
    struct {
        int nChanged; // bytes flipped before the turn, -1: nothing queued
        int nReports; // reports in the turn
        bool bDelta;
    } rgTurns[] = {{0, 1, false}, {2, 1, true}, {-1, 0, false}, {48, 1, false}, {1, 1, true}, {0, 0, false}};
    for (size_t t = 0; t < std::size(rgTurns); ++t) {
        const auto &c = rgTurns[t];
        for (int i = 0; i < c.nChanged; ++i)
            cur[i] ^= 0x5A;
        if (c.nChanged >= 0)
            m_device.QueueReport(cur);
        bool bActive = false;
        CHIDMessageFromRemote_DeviceInputReports *pReports = ResetInputReportsMessage(&outer);
        EXPECT_TRUE(gen.GenerateReports(pReports, &bActive));
        EXPECT_FALSE(outer.has_close_device());
        // What the host gets is the serialized message.
        CHIDMessageFromRemote wire;
        ASSERT_TRUE(wire.ParseFromString(outer.SerializeAsString()));
        ASSERT_EQ(wire.reports().device_reports_size(), c.nReports ? 1 : 0) << t;
        if (!c.nReports)
            continue;
        const auto &entry = wire.reports().device_reports(0);
        ASSERT_EQ(entry.reports_size(), c.nReports) << t;
        EXPECT_EQ(entry.reports(0).has_delta_report(), c.bDelta) << t;
        EXPECT_EQ(entry.reports(0).has_full_report(), !c.bDelta) << t;
        EXPECT_EQ(entry.reports(0).has_delta_report_crc(), c.bDelta) << t;
        EXPECT_EQ(m_receiver.Apply(entry), std::vector<Bytes>{cur}) << t;
    }
}

TEST_F(GeneratorFixture, FullRequestWaitsWhileIdentical)
{
    CHIDDeviceReportGenerator gen(&m_player, 7, &m_device, UnknownDeviceInfo(), -1, 64);
    Bytes a = Pattern(64, 1);
    m_device.QueueReport(a);
    Turn(gen);
    gen.RequestFullReport();
    m_device.QueueReport(a);
    EXPECT_TRUE(Turn(gen).empty());
    EXPECT_TRUE(gen.BFullReportRequested());
    a[3] ^= 1;
    m_device.QueueReport(a);
    int nFull = m_receiver.m_nFull;
    Turn(gen);
    EXPECT_EQ(m_receiver.m_nFull, nFull + 1);
    EXPECT_FALSE(gen.BFullReportRequested());
}

TEST_F(GeneratorFixture, ReadErrorMidBurstKeepsEarlierReports)
{
    CHIDDeviceReportGenerator gen(&m_player, 7, &m_device, UnknownDeviceInfo(), -1, 64);
    Bytes a = Pattern(64, 1), b = Pattern(64, 9);
    m_device.QueueReport(a);
    m_device.QueueReport(b);
    m_device.QueueResult(-1);
    bool bOK = true;
    EXPECT_EQ(Turn(gen, &bOK), (std::vector<Bytes>{a, b}));
    EXPECT_FALSE(bOK);
}

TEST_F(GeneratorFixture, BlankingRebuildsOnceThenIdleSilentThenAsRead)
{
    CHIDDeviceReportGenerator gen(&m_player, 7, &m_device, GenericGamepadInfo(), 3, 64);
    EXPECT_EQ(gen.GetReportType(), k_EHIDReportTypeGenericGamepad);
    Bytes pressed(27, 0);
    pressed[0] = 0x00;
    pressed[1] = 0x40; // left stick x 16384
    pressed[12] = 1;   // south
    m_device.QueueReport(pressed);
    bool bActive = false;
    EXPECT_EQ(Turn(gen, nullptr, &bActive), std::vector<Bytes>{pressed});
    EXPECT_TRUE(bActive);

    m_player.m_bBlank = true;
    auto blank = Turn(gen); // idle turn: the current report is looked at again
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0], Bytes(27, 0));
    EXPECT_TRUE(Turn(gen).empty());
    EXPECT_TRUE(Turn(gen).empty());

    m_player.m_bBlank = false;
    EXPECT_EQ(Turn(gen), std::vector<Bytes>{pressed});
    EXPECT_TRUE(Turn(gen).empty());
    EXPECT_GE(m_player.m_states.size(), 5u);
}

TEST_F(GeneratorFixture, WirelessDisconnectClearsConnectedAndOverlayButton)
{
    HIDDeviceInfo_t info;
    info.path = "hidraw:kelvo";
    info.vendor_id = k_unKelvoVendorID;
    info.product_id = k_unKelvoProductWiredController;
    CHIDDeviceReportGenerator gen(&m_player, 7, &m_device, info, 3, 64);
    ASSERT_EQ(gen.GetReportType(), k_EHIDReportTypeKelvoController);
    EXPECT_TRUE(gen.BControllerConnected());
    Bytes ev(64, 0);
    ev[0] = 1;
    ev[2] = 3;
    ev[4] = 1;
    m_device.QueueReport(ev);
    EXPECT_EQ(Turn(gen), std::vector<Bytes>{ev}); // forwarded as read
    EXPECT_FALSE(gen.BControllerConnected());
    EXPECT_EQ(m_player.m_vecOverlayButtons, std::vector<int>{-1});
    ev[4] = 2;
    m_device.QueueReport(ev);
    Turn(gen);
    EXPECT_TRUE(gen.BControllerConnected());
}

TEST_F(GeneratorFixture, ReceiversStartNotConnectedAndLengthsAreBounded)
{
    HIDDeviceInfo_t info;
    info.vendor_id = k_unKelvoVendorID;
    info.product_id = k_unKelvoProductReceiverB1;
    CHIDDeviceReportGenerator gen(&m_player, 7, &m_device, info, -1, 64);
    EXPECT_FALSE(gen.BControllerConnected());
    EXPECT_EQ(CreateHIDDeviceReportGenerator(&m_player, 7, &m_device, info, -1, 0), nullptr);
    EXPECT_EQ(CreateHIDDeviceReportGenerator(&m_player, 7, &m_device, info, -1, 4097), nullptr);
    std::unique_ptr<CHIDDeviceReportGenerator> pMax(
        CreateHIDDeviceReportGenerator(&m_player, 7, &m_device, info, -1, 4096));
    EXPECT_NE(pMax, nullptr);
}

// ---- Bluetooth LE ----------------------------------------------------------------------------

namespace {

HIDDeviceInfo_t BLEInfo()
{
    HIDDeviceInfo_t info;
    info.path = "hidraw:ble";
    info.vendor_id = k_unKelvoVendorID;
    info.product_id = k_unKelvoProductBLEController;
    return info;
}

Bytes Segment(int nSeq, bool bLast, const uint8_t *pPayload, uint8_t ubReport = 3, bool bData = true)
{
    Bytes s(20, 0);
    s[0] = ubReport;
    s[1] = uint8_t((bData ? 0x80 : 0) | (bLast ? 0x40 : 0) | (nSeq & 7));
    memcpy(s.data() + 2, pPayload, 18);
    return s;
}

// A message with buttons, triggers and stick, 54 bytes of payload in three segments.
Bytes Message54(uint8_t ubButton0)
{
    Bytes m(54, 0);
    m[0] = 0x10 | 0x20 | 0x80;
    m[1] = 0x04; // sensor block 1
    m[2] = ubButton0;
    m[5] = 100; // left trigger
    m[7] = 0x10; // stick x
    m[9] = 0x01;  // stick y
    m[11] = 0x11; // sensor 1
    for (size_t i = 20; i < 54; ++i)
        m[i] = uint8_t(i);
    return m;
}

void QueueMessage(CScriptedHIDDevice &dev, const Bytes &m)
{
    size_t nSegments = (m.size() + 17) / 18;
    for (size_t i = 0; i < nSegments; ++i) {
        uint8_t piece[18] = {};
        memcpy(piece, m.data() + 18 * i, std::min<size_t>(18, m.size() - 18 * i));
        dev.QueueReport(Segment(int(i), i + 1 == nSegments, piece));
    }
}

// Data bytes of each segment sent (the last piece may be shorter), reassembled.
std::vector<Bytes> SentMessages(const CHIDMessageFromRemote_DeviceInputReports &msg, std::vector<size_t> *pPieces = nullptr)
{
    std::vector<Bytes> out;
    Bytes cur;
    for (auto &entry : msg.device_reports()) {
        for (auto &r : entry.reports()) {
            const std::string &s = r.full_report();
            EXPECT_EQ(s.size(), 20u);
            EXPECT_EQ(uint8_t(s[0]), 3);
            uint8_t h = uint8_t(s[1]);
            EXPECT_TRUE(h & 0x80);
            cur.insert(cur.end(), s.begin() + 2, s.end());
            if (pPieces)
                pPieces->push_back(18);
            if (h & 0x40) {
                out.push_back(cur);
                cur.clear();
            }
        }
    }
    return out;
}

} // namespace

TEST_F(GeneratorFixture, BLEReassemblesAndSegmentsAgain)
{
    CBLEKelvoControllerReportGenerator gen(&m_player, 7, &m_device, BLEInfo(), 3, 64);
    EXPECT_EQ(gen.GetReportLength(), 144u);
    Bytes m = Message54(0x80); // south
    QueueMessage(m_device, m);
    CHIDMessageFromRemote_DeviceInputReports msg;
    bool bActive = false;
    ASSERT_TRUE(gen.GenerateReports(&msg, &bActive));
    ASSERT_EQ(msg.device_reports_size(), 1);
    auto &reports = msg.device_reports(0).reports();
    ASSERT_EQ(reports.size(), 4); // 55 bytes: 18, 18, 18, 1
    EXPECT_EQ(uint8_t(reports[3].full_report()[1]), 0x80 | 0x40 | 3);
    auto sent = SentMessages(msg);
    ASSERT_EQ(sent.size(), 1u);
    Bytes expect = m;
    expect.push_back(0);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 55), expect);
    ASSERT_EQ(m_player.m_states.size(), 1u);
    EXPECT_EQ(m_player.m_states[0].buttons, 1u << k_nGamepadButtonSouth);
    EXPECT_EQ(m_player.m_states[0].axes[4], ScaleTriggerFromByte(100));
    EXPECT_EQ(m_player.m_states[0].axes[0], 0x10);
    // Idle: the same message again sends nothing.
    CHIDMessageFromRemote_DeviceInputReports idle;
    ASSERT_TRUE(gen.GenerateReports(&idle, &bActive));
    EXPECT_EQ(idle.device_reports_size(), 0);
}

TEST_F(GeneratorFixture, BLEGapsRestartsAndSkippedReports)
{
    CBLEKelvoControllerReportGenerator gen(&m_player, 7, &m_device, BLEInfo(), 3, 64);
    uint8_t a[18] = {0x10, 0, 0x01}, b[18] = {0x10, 0, 0x02}, c[18] = {0x10, 0, 0x04};
    // Gap: 0 then 2 -> dropped; then 0 (no last) then 0 last -> restart, one message from c.
    m_device.QueueReport(Segment(0, false, a));
    m_device.QueueReport(Segment(2, true, b));
    m_device.QueueReport(Segment(0, false, b));
    m_device.QueueReport(Bytes{2, 0, 0}); // report 2, short: skipped either way
    Bytes two(20, 0);
    two[0] = 2;
    m_device.QueueReport(two);
    m_device.QueueReport(Bytes(12, 3)); // a short read carries no whole payload: dropped
    m_device.QueueReport(Segment(0, true, c));
    CHIDMessageFromRemote_DeviceInputReports msg;
    bool bActive = false;
    ASSERT_TRUE(gen.GenerateReports(&msg, &bActive));
    auto sent = SentMessages(msg);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], 0x04);
    ASSERT_EQ(m_player.m_states.size(), 1u);
}

TEST_F(GeneratorFixture, BLEBadReportsEndTheDevice)
{
    uint8_t a[18] = {};
    struct {
        Bytes seg;
        const char *pszAssert;
    } rgCases[] = {{Segment(0, true, a, 4), "Received an unexpected report number"},
                   {Segment(0, true, a, 3, false), "Segment data flag not set"}};
    for (auto &c : rgCases) {
        CScriptedHIDDevice dev;
        CBLEKelvoControllerReportGenerator gen(&m_player, 7, &dev, BLEInfo(), 3, 64);
        uint8_t good[18] = {0x10, 0, 1};
        dev.QueueReport(Segment(0, true, good));
        dev.QueueReport(c.seg);
        AssertTexts.clear();
        CHIDMessageFromRemote_DeviceInputReports msg;
        bool bActive = false;
        EXPECT_FALSE(gen.GenerateReports(&msg, &bActive));
        EXPECT_EQ(msg.device_reports_size(), 0);
        EXPECT_NE(AssertTexts.find(c.pszAssert), std::string::npos) << AssertTexts;
    }
}

TEST_F(GeneratorFixture, BLEEightSegmentsAssertButDeliver)
{
    CBLEKelvoControllerReportGenerator gen(&m_player, 7, &m_device, BLEInfo(), 3, 64);
    Bytes m(144, 0);
    m[0] = 0x10;
    m[2] = 0x80;
    QueueMessage(m_device, m);
    CHIDMessageFromRemote_DeviceInputReports msg;
    bool bActive = false;
    ASSERT_TRUE(gen.GenerateReports(&msg, &bActive));
    EXPECT_NE(AssertTexts.find("( m_unCurrentMsgIndex + nLength ) < ( k_nMaxMessageSize )"), std::string::npos);
    ASSERT_EQ(msg.device_reports_size(), 1);
    EXPECT_EQ(msg.device_reports(0).reports_size(), 9); // 145 bytes
    EXPECT_EQ(m_player.m_states.size(), 1u);
}

TEST_F(GeneratorFixture, BLEBlankedSendsRebuiltMessagesWithoutSensorsAndOneAfter)
{
    CBLEKelvoControllerReportGenerator gen(&m_player, 7, &m_device, BLEInfo(), 3, 64);
    m_player.m_bBlank = true;
    Bytes m1 = Message54(0x80), m2 = Message54(0x40);
    QueueMessage(m_device, m1);
    QueueMessage(m_device, m2);
    CHIDMessageFromRemote_DeviceInputReports msg;
    bool bActive = false;
    ASSERT_TRUE(gen.GenerateReports(&msg, &bActive));
    auto sent = SentMessages(msg);
    // Both blank messages rebuild to the same 50 bytes: the second is not sent again.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(msg.device_reports(0).reports_size(), 3);
    EXPECT_EQ(sent[0][0], 0xF4);
    EXPECT_EQ(sent[0][1], 0x1F);
    for (size_t i = 22; i < 50; ++i)
        EXPECT_EQ(sent[0][i], 0) << i;

    // The player stops blanking: the first message after is still rebuilt (50 bytes, three
    // segments), the second goes out as received.
    m_player.m_bBlank = false;
    Bytes m3 = Message54(0x20), m4 = Message54(0x10);
    QueueMessage(m_device, m3);
    QueueMessage(m_device, m4);
    CHIDMessageFromRemote_DeviceInputReports after;
    ASSERT_TRUE(gen.GenerateReports(&after, &bActive));
    auto sentAfter = SentMessages(after);
    ASSERT_EQ(sentAfter.size(), 2u);
    EXPECT_EQ(after.device_reports(0).reports_size(), 3 + 4);
    EXPECT_EQ(sentAfter[0][0], 0xF4);
    EXPECT_EQ(sentAfter[0][2], 0x20);
    EXPECT_EQ(sentAfter[1][2], 0x10);
    EXPECT_EQ(sentAfter[1][11], 0x11); // sensor data as received
}

TEST_F(GeneratorFixture, BLEPadsSaturateInsteadOfWrapping)
{
    KelvoControllerState k;
    k.ulButtons = 1u << k_nKelvoBitLeftPadInUse;
    Bytes m(8, 0);
    m[1] = 0x01;
    // (32767, 32767) turned is about (39130, 23170): saturates at 32767, never wraps negative.
    m[2] = 0xFF;
    m[3] = 0x7F;
    m[4] = 0xFF;
    m[5] = 0x7F;
    CBLEKelvoControllerReportGenerator::DecodeMessage(m.data(), m.size(), &k);
    EXPECT_EQ(k.sLeftPadX, 32767);
    EXPECT_GT(k.sLeftPadY, 20000);
    // A message cut short keeps the earlier values of the sections it lacks.
    KelvoControllerState k2;
    k2.sLeftStickX = 55;
    Bytes cut = {0x80, 0x00, 0x01};
    CBLEKelvoControllerReportGenerator::DecodeMessage(cut.data(), cut.size(), &k2);
    EXPECT_EQ(k2.sLeftStickX, 55);
}
