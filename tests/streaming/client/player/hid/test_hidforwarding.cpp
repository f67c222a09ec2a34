#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "tests/common/threadsnamed.h"
#include "tests/streaming/client/player/hid/hidtest_fakes.h"

namespace {

std::mutex g_LogMutex;
std::vector<std::string> g_vecLog;
void SDLCALL RecordLog(void *, int, SDL_LogPriority, const char *pszText)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_vecLog.push_back(pszText);
}

// A device back end whose list and open results the test sets.
class CFakeBackend : public IHIDDeviceBackend
{
public:
    void Update() override { ++m_nUpdates; }
    bool BDevicesChanged() override { return m_bChanged; }
    void ClearDevicesChanged() override { m_bChanged = false; }
    void EnumerateDevices(uint16_t unVendor, uint16_t, std::vector<HIDDeviceInfo_t> *p) override
    {
        m_vecFilters.push_back(unVendor);
        p->insert(p->end(), m_vecDevices.begin(), m_vecDevices.end());
    }
    IHIDDevice *OpenDevice(const HIDDeviceInfo_t &info) override
    {
        if (m_bFailOpen)
            return nullptr;
        auto *p = new CScriptedHIDDevice;
        p->m_sProduct = m_sProduct;
        m_opened.push_back({info.Path(), p});
        return p;
    }
    void SetDevices(std::vector<HIDDeviceInfo_t> v)
    {
        m_vecDevices = std::move(v);
        m_bChanged = true;
    }
    std::vector<HIDDeviceInfo_t> m_vecDevices;
    std::vector<std::pair<std::string, CScriptedHIDDevice *>> m_opened;
    std::vector<uint16_t> m_vecFilters;
    bool m_bChanged = true;
    bool m_bFailOpen = false;
    int m_nUpdates = 0;
    std::string m_sProduct = "Pad";
};

class CFakeOverlay : public IHIDControllerOverlay
{
public:
    bool ProcessControllerState(uint32_t, HIDGamepadState *) override { return m_bConsume; }
    void SetReverseDiamondButtonLayout(uint32_t unDevice, bool b) override { m_vecReverse.push_back({unDevice, b}); }
    bool m_bConsume = false;
    std::vector<std::pair<uint32_t, bool>> m_vecReverse;
};

// The player and session side: records what would go to the host.
class CFakeHost : public IHIDForwardingHost
{
public:
    bool BHIDSessionStreaming() override { return m_bStreaming; }
    void SendRemoteHID(const CHIDMessageFromRemote &msg, bool bActive) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(msg);
        m_vecActive.push_back(bActive);
    }
    void PostHIDPlayerEvent(uint32_t unType, uint32_t unDevice) override { m_events.push_back({unType, unDevice}); }
    bool BHIDInputFocus() override { return m_bFocus; }
    bool BHIDStartupScreenUp() override { return m_bStartup; }
    bool BHIDFirstFrameSeen() override { return m_bFirstFrame; }
    void SetHIDStartupMayEnd() override { m_bStartupMayEnd = true; }
    bool BHIDReservesGuideButton() override { return m_bReserveGuide; }
    std::string GetControllerOverlayHotkey() override { return m_sHotkey; }
    IHIDControllerOverlay *GetHIDControllerOverlay() override { return m_pOverlay; }
    bool BHIDTopDialogTakesController() override { return m_bDialogTakes.load(); }
    void QueueHIDDialogButtons(uint32_t unDevice, uint32_t unButtons) override
    {
        m_dialogButtons.push_back({unDevice, unButtons});
    }
    std::string GetHIDPrefPath() override { return m_sPrefPath; }

    std::vector<CHIDMessageFromRemote> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto v = std::move(m_sent);
        m_sent.clear();
        return v;
    }

    std::mutex m_mutex;
    bool m_bStreaming = true, m_bFocus = true, m_bStartup = false, m_bFirstFrame = false, m_bStartupMayEnd = false;
    bool m_bReserveGuide = false;
    std::atomic<bool> m_bDialogTakes{false};
    std::string m_sHotkey, m_sPrefPath;
    IHIDControllerOverlay *m_pOverlay = nullptr;
    std::vector<CHIDMessageFromRemote> m_sent;
    std::vector<bool> m_vecActive;
    std::vector<std::pair<uint32_t, uint32_t>> m_events, m_dialogButtons;
};

HIDDeviceInfo_t Pad(const char *pszPath, uint32_t unVendor = 0x045E, uint32_t unProduct = 0x028E)
{
    HIDDeviceInfo_t info;
    info.path = pszPath;
    info.vendor_id = unVendor;
    info.product_id = unProduct;
    info.is_generic_gamepad = true;
    info.product_string = "Pad";
    return info;
}

struct Forwarding : testing::Test {
    Forwarding()
    {
        m_pLocal = new CFakeBackend;
        m_pLocal->m_bChanged = false;
        m_pSDL = new CFakeBackend;
        m_pFwd.reset(new CHIDForwarding(&m_host, m_pLocal, m_pSDL));
    }
    void SetUp() override
    {
        g_vecLog.clear();
        SDL_LogGetOutputFunction(&m_pfnOldLog, &m_pOldLog);
        SDL_LogSetOutputFunction(RecordLog, nullptr);
    }
    void TearDown() override
    {
        m_pFwd.reset();
        SDL_LogSetOutputFunction(m_pfnOldLog, m_pOldLog);
    }
    SDL_LogOutputFunction m_pfnOldLog = nullptr;
    void *m_pOldLog = nullptr;
    void Command(const CHIDMessageToRemote &cmd)
    {
        CRemoteHIDMsg msg;
        cmd.SerializeToString(msg.mutable_data());
        std::string s = msg.SerializeAsString();
        m_pFwd->QueueRemoteHIDMessage(reinterpret_cast<const uint8_t *>(s.data()), s.size());
        m_pFwd->ProcessQueuedMessages();
        CheckInvariants();
    }
    // Sends device_open for a path; the answer's result.
    int Open(const char *pszPath, uint32_t unRequest = 1)
    {
        CHIDMessageToRemote cmd;
        cmd.set_request_id(unRequest);
        cmd.mutable_device_open()->mutable_info()->set_path(pszPath);
        Command(cmd);
        auto sent = m_host.Take();
        EXPECT_EQ(sent.size(), 1u);
        if (sent.empty())
            return -99;
        EXPECT_EQ(sent[0].response().request_id(), unRequest);
        return sent[0].response().result();
    }
    void Start(uint32_t unDevice, uint32_t cub = 64)
    {
        CHIDMessageToRemote cmd;
        cmd.mutable_device_start_input_reports()->set_device(unDevice);
        cmd.mutable_device_start_input_reports()->set_length(cub);
        Command(cmd);
    }
    void Close(uint32_t unDevice)
    {
        CHIDMessageToRemote cmd;
        cmd.mutable_device_close()->set_device(unDevice);
        Command(cmd);
    }
    CScriptedHIDDevice *Device(uint32_t unDevice)
    {
        auto t = m_pFwd->GetTableSnapshot();
        auto it = t.mapDevices.find(unDevice);
        return it == t.mapDevices.end() ? nullptr : static_cast<CScriptedHIDDevice *>(it->second);
    }
    // The table's invariants: both maps hold the same handles, every generator's handle is open,
    // at most one generator per handle, and no handle above the last one given.
    void CheckInvariants()
    {
        auto t = m_pFwd->GetTableSnapshot();
        ASSERT_EQ(t.mapDevices.size(), t.mapInfos.size());
        for (auto &it : t.mapDevices) {
            EXPECT_TRUE(t.mapInfos.count(it.first)) << it.first;
            EXPECT_LE(it.first, t.unLastHandle);
            EXPECT_GE(it.first, 1u);
        }
        std::set<uint32_t> seen;
        for (uint32_t u : t.vecGenerators) {
            EXPECT_TRUE(t.mapDevices.count(u)) << u;
            EXPECT_TRUE(seen.insert(u).second) << u;
        }
        EXPECT_GE(t.unLastHandle, m_unLastHandleSeen);
        m_unLastHandleSeen = t.unLastHandle;
    }

    CFakeHost m_host;
    CFakeBackend *m_pLocal;
    CFakeBackend *m_pSDL;
    std::unique_ptr<CHIDForwarding> m_pFwd;
    uint32_t m_unLastHandleSeen = 0;
};

Bytes ShortReport(uint32_t unButtons, int16_t sLeftX = 0)
{
    Bytes b(27, 0);
    b[0] = uint8_t(sLeftX);
    b[1] = uint8_t(uint16_t(sLeftX) >> 8);
    for (int i = 0; i < 15; ++i)
        b[12 + i] = (unButtons >> i) & 1;
    return b;
}

} // namespace

TEST_F(Forwarding, DeviceListAtTurnZeroThenEvery62Turns)
{
    m_pSDL->SetDevices({Pad("sdl://0")});
    m_pFwd->RunReportTurn(0);
    auto sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].has_update_device_list());
    ASSERT_EQ(sent[0].update_device_list().devices_size(), 1);
    EXPECT_EQ(sent[0].update_device_list().devices(0).path(), "sdl://0");
    EXPECT_EQ(sent[0].update_device_list().devices(0).caps_bits(), 0x3F0u);
    EXPECT_EQ(m_pSDL->m_vecFilters, std::vector<uint16_t>{0});
    bool bLogged = false;
    for (auto &s : g_vecLog)
        bLogged = bLogged || s.find("Sending HID device 045e/028e/-1") != std::string::npos;
    EXPECT_TRUE(bLogged);

    m_pSDL->SetDevices({Pad("sdl://0"), Pad("sdl://1")});
    for (uint64_t n = 1; n < 62; ++n)
        m_pFwd->RunReportTurn(n);
    EXPECT_TRUE(m_host.Take().empty());
    m_pFwd->RunReportTurn(62);
    sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].update_device_list().devices_size(), 2);
}

TEST_F(Forwarding, DeviceListRules)
{
    // Nothing at all: never a list.
    m_pSDL->SetDevices({});
    m_pFwd->SendHIDDeviceList();
    EXPECT_TRUE(m_host.Take().empty());
    // Outside streaming: nothing.
    m_host.m_bStreaming = false;
    m_pSDL->SetDevices({Pad("sdl://0")});
    m_pFwd->SendHIDDeviceList();
    EXPECT_TRUE(m_host.Take().empty());
    m_host.m_bStreaming = true;
    m_pFwd->SendHIDDeviceList();
    EXPECT_EQ(m_host.Take().size(), 1u);
    // Same vendor, product and path (another product string): not resent.
    HIDDeviceInfo_t renamed = Pad("sdl://0");
    renamed.product_string = "Other";
    m_pSDL->SetDevices({renamed});
    m_pFwd->SendHIDDeviceList();
    EXPECT_TRUE(m_host.Take().empty());
    // Empty after non-empty: an empty list.
    m_pSDL->SetDevices({});
    m_pFwd->SendHIDDeviceList();
    auto sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].has_update_device_list());
    EXPECT_EQ(sent[0].update_device_list().devices_size(), 0);
}

TEST_F(Forwarding, OpenCommandsAndHandles)
{
    m_pSDL->SetDevices({Pad("sdl://0"), Pad("sdl://5", 0, 0x11FB)});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    EXPECT_EQ(Open("sdl://0"), 1);
    EXPECT_EQ(Open("sdl://0"), 2); // same path twice: n, n + 1, two device objects
    EXPECT_NE(Device(1), Device(2));
    EXPECT_EQ(Open("sdl://5"), -1); // (0, 0x11FB) refused
    EXPECT_EQ(Open("sdl://9"), -1); // not listed
    m_pSDL->m_bFailOpen = true;
    EXPECT_EQ(Open("sdl://0"), -1);
    m_pSDL->m_bFailOpen = false;
    // A path of an older list is refused once a newer list lacks it.
    m_pSDL->SetDevices({Pad("sdl://7")});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    EXPECT_EQ(Open("sdl://0"), -1);
    EXPECT_EQ(Open("sdl://7"), 3);
}

TEST_F(Forwarding, StartInputReportsOnceAndBoundedLengths)
{
    m_pSDL->SetDevices({Pad("sdl://0")});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    ASSERT_EQ(Open("sdl://0"), 1);
    Start(1, 0);
    Start(1, 4097);
    EXPECT_TRUE(m_pFwd->GetTableSnapshot().vecGenerators.empty());
    Start(1);
    Start(1);
    Start(9); // not open
    EXPECT_EQ(m_pFwd->GetTableSnapshot().vecGenerators, std::vector<uint32_t>{1});
    EXPECT_EQ(m_host.m_events, (std::vector<std::pair<uint32_t, uint32_t>>{{k_unHIDEventDeviceStarted, 1}}));
    // Full-report request for a device without a generator does nothing; with one, sets it.
    CHIDMessageToRemote full;
    full.mutable_device_request_full_report()->set_device(1);
    Command(full);
    EXPECT_TRUE(m_pFwd->FindGeneratorForTesting(1)->BFullReportRequested());
    full.mutable_device_request_full_report()->set_device(5);
    Command(full);
}

TEST_F(Forwarding, AnsweringCommands)
{
    m_pSDL->SetDevices({Pad("sdl://0")});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    ASSERT_EQ(Open("sdl://0"), 1);
    struct {
        const char *pszName;
        std::function<void(CHIDMessageToRemote *)> fnFill;
        int nResult;
        Bytes data;
        bool bHasData;
    } rgCases[] = {
        {"product string", [](CHIDMessageToRemote *c) { c->mutable_device_get_product_string()->set_device(1); }, 0,
         Bytes{'P', 'a', 'd', 0}, true},
        {"serial empty", [](CHIDMessageToRemote *c) { c->mutable_device_get_serial_number_string()->set_device(1); }, 0,
         Bytes{0}, true},
        {"read nothing queued", [](CHIDMessageToRemote *c) {
             c->mutable_device_read()->set_device(1);
             c->mutable_device_read()->set_length(64);
         }, 0, {}, false},
        {"read zero length", [](CHIDMessageToRemote *c) {
             c->mutable_device_read()->set_device(1);
             c->mutable_device_read()->set_length(0);
         }, -1, {}, false},
        {"read huge", [](CHIDMessageToRemote *c) {
             c->mutable_device_read()->set_device(1);
             c->mutable_device_read()->set_length(1u << 30);
         }, -1, {}, false},
        {"feature", [](CHIDMessageToRemote *c) {
             c->mutable_device_get_feature_report()->set_device(1);
             c->mutable_device_get_feature_report()->set_report_number("\x07");
             c->mutable_device_get_feature_report()->set_length(8);
         }, 2, Bytes{7, 0xAB}, true},
        {"feature huge", [](CHIDMessageToRemote *c) {
             c->mutable_device_get_feature_report()->set_device(1);
             c->mutable_device_get_feature_report()->set_length(5000);
         }, -1, {}, false},
        {"vendor of unknown device", [](CHIDMessageToRemote *c) { c->mutable_device_get_vendor_string()->set_device(8); },
         -1, {}, false},
    };
    for (auto &c : rgCases) {
        CHIDMessageToRemote cmd;
        cmd.set_request_id(42);
        c.fnFill(&cmd);
        Command(cmd);
        auto sent = m_host.Take();
        ASSERT_EQ(sent.size(), 1u) << c.pszName;
        EXPECT_EQ(sent[0].response().request_id(), 42u);
        EXPECT_EQ(sent[0].response().result(), c.nResult) << c.pszName;
        EXPECT_EQ(sent[0].response().has_data(), c.bHasData) << c.pszName;
        EXPECT_EQ(Bytes(sent[0].response().data().begin(), sent[0].response().data().end()), c.data) << c.pszName;
    }
    // The read timeout is clamped (-1 included), so the thread always comes back.
    for (int nTimeout : {-1, 5000, 20}) {
        CHIDMessageToRemote cmd;
        cmd.mutable_device_read()->set_device(1);
        cmd.mutable_device_read()->set_length(64);
        cmd.mutable_device_read()->set_timeout_ms(nTimeout);
        Command(cmd);
        m_host.Take();
        EXPECT_EQ(Device(1)->m_nLastTimeout, nTimeout == 20 ? 20 : 1000) << nTimeout;
    }
    // No member: a log line and no answer.
    CHIDMessageToRemote none;
    none.set_request_id(3);
    Command(none);
    EXPECT_TRUE(m_host.Take().empty());
    bool bLogged = false;
    for (auto &s : g_vecLog)
        bLogged = bLogged || s.find("OnRemoteHIDMessage: Unexpected command case 0") != std::string::npos;
    EXPECT_TRUE(bLogged);
    // Write, feature, disconnect reach the device and answer nothing.
    CHIDMessageToRemote w;
    w.mutable_device_write()->set_device(1);
    w.mutable_device_write()->set_data("\x01\x02", 2);
    Command(w);
    CHIDMessageToRemote d;
    d.mutable_device_disconnect()->set_device(1);
    d.mutable_device_disconnect()->set_disconnectmethod(k_EDeviceDisconnectMethodFeatureReport);
    Command(d);
    EXPECT_TRUE(m_host.Take().empty());
    EXPECT_EQ(Device(1)->m_writes.size(), 1u);
    EXPECT_EQ(Device(1)->m_nDisconnectKind, 2);
}

TEST_F(Forwarding, QueueIsCappedAndBadFramesAreDropped)
{
    for (size_t i = 0; i < k_nHIDMaxQueuedMessages + 10; ++i) {
        uint8_t ub = 0xFF;
        m_pFwd->QueueRemoteHIDMessage(&ub, 1);
    }
    EXPECT_EQ(m_pFwd->GetQueuedMessageCount(), k_nHIDMaxQueuedMessages);
    m_pFwd->ProcessQueuedMessages();
    EXPECT_EQ(m_pFwd->GetQueuedMessageCount(), 0u);
    EXPECT_TRUE(m_host.Take().empty());
    // A good envelope around a bad command: the error line.
    CRemoteHIDMsg msg;
    msg.set_data("\xFF\xFF\xFF");
    std::string s = msg.SerializeAsString();
    g_vecLog.clear();
    m_pFwd->QueueRemoteHIDMessage(reinterpret_cast<const uint8_t *>(s.data()), s.size());
    m_pFwd->ProcessQueuedMessages();
    ASSERT_FALSE(g_vecLog.empty());
    EXPECT_NE(g_vecLog.back().find("Failed to parse CHIDMessageToRemote"), std::string::npos);
}

TEST_F(Forwarding, ReportsCloseAndGoneDevices)
{
    m_pSDL->SetDevices({Pad("sdl://0"), Pad("sdl://1"), Pad("sdl://2")});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    for (const char *psz : {"sdl://0", "sdl://1", "sdl://2"})
        Open(psz);
    for (uint32_t u = 1; u <= 3; ++u)
        Start(u);
    Device(1)->QueueResult(-1);
    Device(2)->QueueResult(-1);
    Device(3)->QueueReport(ShortReport(1));
    m_pFwd->SendHIDInputReports();
    CheckInvariants();
    auto sent = m_host.Take();
    // Two close_device first (the visit goes from the last generator to the first), then reports.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].close_device().device(), 2u);
    EXPECT_EQ(sent[1].close_device().device(), 1u);
    ASSERT_TRUE(sent[2].has_reports());
    EXPECT_EQ(sent[2].reports().device_reports(0).device(), 3u);
    EXPECT_TRUE(m_host.m_vecActive.back());
    // Gone generators stay out; their handles stay open until the host closes them.
    auto t = m_pFwd->GetTableSnapshot();
    EXPECT_EQ(t.vecGenerators, std::vector<uint32_t>{3});
    EXPECT_EQ(t.mapDevices.size(), 3u);
    Start(1); // the handle is still open: a new generator
    EXPECT_EQ(m_pFwd->GetTableSnapshot().vecGenerators.size(), 2u);
    // Nothing new: nothing sent.
    m_pFwd->SendHIDInputReports();
    EXPECT_TRUE(m_host.Take().empty());
}

TEST_F(Forwarding, CloseRemovesDeviceAndResetsOverlayButtonExceptVirtualController)
{
    m_pSDL->SetDevices({Pad("sdl://0")});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    Open("sdl://0");
    Start(1);
    m_pFwd->SetActiveOverlayButton(3);
    Close(1);
    EXPECT_TRUE(m_pFwd->GetTableSnapshot().mapDevices.empty());
    EXPECT_EQ(m_pFwd->GetActiveOverlayButton(), -1);
    EXPECT_EQ(m_host.m_events.back(), (std::pair<uint32_t, uint32_t>{k_unHIDEventDeviceClosed, 1}));
    Close(77); // unknown: nothing
    EXPECT_EQ(m_host.m_events.size(), 2u);

    CVirtualController virtualController;
    m_pFwd->SetVirtualController(&virtualController);
    uint32_t unVirtual = m_pFwd->AddOpenDevice(&virtualController, HIDDeviceInfo_t());
    EXPECT_EQ(unVirtual, 2u);
    m_pFwd->SetActiveOverlayButton(4);
    Close(unVirtual);
    EXPECT_TRUE(m_pFwd->GetTableSnapshot().mapDevices.empty());
    EXPECT_EQ(m_pFwd->GetActiveOverlayButton(), 4);
    uint8_t buf[8];
    EXPECT_EQ(virtualController.Read(buf, sizeof(buf), 0), -1); // still alive
    EXPECT_EQ(virtualController.Write(buf, 1), -1);
    EXPECT_EQ(virtualController.GetFeatureReport(buf, 8), -1);
    EXPECT_STREQ(virtualController.GetProductString().String() ? virtualController.GetProductString().String() : "", "");
}

TEST_F(Forwarding, OverlayButtonForDevice)
{
    HIDDeviceInfo_t info = Pad("sdl://0");
    struct {
        const char *pszHotkey;
        int nCaps; // -1: no caps_bits
        int nExpect;
    } rgCases[] = {
        {"none", 0x380, -1},
        {"back", -1, 4},
        {"a", -1, 0},
        {"", (1 << 7) | (1 << 8), 4},
        {"", (1 << 8) | (1 << 9), 6},
        {"", (1 << 7) | (1 << 8) | (1 << 9), 4},
        {"", 1 << 9, 3},
        {"", 0, 3},
        {"", -1, -1},
        {"nonsense", (1 << 8) | (1 << 9), 6},
    };
    for (auto &c : rgCases) {
        m_host.m_sHotkey = c.pszHotkey;
        HIDDeviceInfo_t i = info;
        if (c.nCaps >= 0)
            i.caps_bits = uint32_t(c.nCaps);
        EXPECT_EQ(m_pFwd->GetOverlayButtonForDevice(i), c.nExpect) << c.pszHotkey << " " << c.nCaps;
    }
    m_host.m_sHotkey = "back";
    EXPECT_EQ(m_pFwd->GetOverlayButtonForDevice(Pad("x", 0, 0x11FB)), -1);
}

TEST_F(Forwarding, FilterInputThresholdsAndBlanking)
{
    struct {
        int nAxis;
        int16_t sValue;
        bool bInput;
    } rgAxes[] = {{0, 16383, false}, {0, 16384, true}, {1, -16384, false}, {1, -16385, true},
                  {4, 1, true},      {5, 0, false},    {3, 32767, true}};
    for (auto &c : rgAxes) {
        HIDGamepadState s{};
        s.axes[c.nAxis] = c.sValue;
        bool bActive = false, bSuppressed = false;
        EXPECT_FALSE(m_pFwd->FilterForwardedControllerState(1, -1, &s, &bActive, &bSuppressed));
        EXPECT_EQ(bActive, c.bInput) << c.nAxis << " " << c.sValue;
    }
    // The first device with input sets the active overlay button.
    HIDGamepadState s{};
    s.buttons = 1;
    bool bActive = false, bSuppressed = false;
    m_pFwd->FilterForwardedControllerState(1, 6, &s, &bActive, &bSuppressed);
    EXPECT_EQ(m_pFwd->GetActiveOverlayButton(), 6);
    EXPECT_EQ(m_pFwd->GetHintOverlayButton(), 6);

    CFakeOverlay overlay;
    struct {
        const char *pszName;
        std::function<void()> fnSet;
        bool bBlank;
    } rgBlank[] = {
        {"no focus", [&] { m_host.m_bFocus = false; }, true},
        {"start-up screen", [&] { m_host.m_bStartup = true; }, true},
        {"reserved guide", [&] { m_host.m_bReserveGuide = true; }, true},
        {"consuming dialog", [&] { m_host.m_bDialogTakes = true; }, true},
        {"nothing", [] {}, false},
    };
    for (auto &c : rgBlank) {
        m_host.m_bFocus = true;
        m_host.m_bStartup = false;
        m_host.m_bReserveGuide = false;
        m_host.m_bDialogTakes = false;
        c.fnSet();
        HIDGamepadState st{};
        st.buttons = (1u << k_nGamepadButtonGuide) | 1u;
        st.axes[0] = 20000;
        st.report_mode = 3;
        bool bA = false, bS = false;
        bool bTaken = m_pFwd->FilterForwardedControllerState(1, 6, &st, &bA, &bS);
        EXPECT_EQ(bTaken, c.bBlank) << c.pszName;
        EXPECT_EQ(bS, c.bBlank) << c.pszName;
        if (c.bBlank) {
            EXPECT_EQ(st.buttons, 0u) << c.pszName;
            EXPECT_EQ(st.axes[0], 0) << c.pszName;
            EXPECT_EQ(st.report_mode, 3) << c.pszName;
            EXPECT_FALSE(bA);
        } else {
            EXPECT_TRUE(bA);
        }
    }
    EXPECT_FALSE(m_host.m_dialogButtons.empty()); // the dialog's buttons went to the main thread
    // The start-up screen may end on a button once the first frame is there.
    m_host.m_bDialogTakes = false;
    m_host.m_bStartup = true;
    m_host.m_bFirstFrame = true;
    HIDGamepadState st{};
    st.buttons = 1;
    m_pFwd->FilterForwardedControllerState(1, 6, &st, &bActive, &bSuppressed);
    EXPECT_TRUE(m_host.m_bStartupMayEnd);
    // The tray consumes: taken, not blanked.
    m_host.m_bStartup = false;
    m_host.m_pOverlay = &overlay;
    overlay.m_bConsume = true;
    st.buttons = 1;
    bSuppressed = false;
    EXPECT_TRUE(m_pFwd->FilterForwardedControllerState(1, 6, &st, &bActive, &bSuppressed));
    EXPECT_FALSE(bSuppressed);
    EXPECT_EQ(st.buttons, 1u);
}

TEST_F(Forwarding, HasConnectedController)
{
    EXPECT_FALSE(m_pFwd->BHasConnectedController());
    m_pSDL->SetDevices({Pad("sdl://0")});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    Open("sdl://0");
    EXPECT_FALSE(m_pFwd->BHasConnectedController());
    Start(1);
    EXPECT_TRUE(m_pFwd->BHasConnectedController());
}

TEST_F(Forwarding, PersonalizationFiles)
{
    char szDir[] = "/tmp/kl-hidfwd-XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    m_host.m_sPrefPath = szDir;
    CFakeOverlay overlay;
    m_host.m_pOverlay = &overlay;
    m_pSDL->SetDevices({Pad("sdl://0", 0x045E, 0x02E0), Pad("sdl://1", 0x045E, 0x02E0), Pad("sdl://2")});
    m_pFwd->SendHIDDeviceList();
    m_host.Take();
    Open("sdl://0");
    Open("sdl://1");
    Open("sdl://2");
    Start(1);
    Start(2);
    std::string sFile = std::string(szDir) + "/controller_personalization_0x045e_0x02e0.bin";
    EXPECT_EQ(CHIDForwarding::GetPersonalizationFileName(0x45E, 0x2E0), "controller_personalization_0x045e_0x02e0.bin");
    auto fnRead = [&](const std::string &sPath) {
        std::ifstream f(sPath, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    CControllerPersonalizationUpdateMsg msg;
    msg.set_controller_path("sdl://0");
    msg.set_controller_name("first");
    msg.set_reverse_diamond_button_layout(true);
    m_pFwd->OnControllerPersonalizationUpdate(msg);
    EXPECT_EQ(fnRead(sFile), msg.SerializeAsString()) << testing::PrintToString(g_vecLog);
    EXPECT_EQ(overlay.m_vecReverse, (std::vector<std::pair<uint32_t, bool>>{{1, true}}));
    // The same model: one file, the latest wins.
    msg.set_controller_path("sdl://1");
    msg.set_controller_name("second");
    m_pFwd->OnControllerPersonalizationUpdate(msg);
    EXPECT_EQ(fnRead(sFile), msg.SerializeAsString());
    // Opened but not started: no file.
    msg.set_controller_path("sdl://2");
    m_pFwd->OnControllerPersonalizationUpdate(msg);
    EXPECT_FALSE(std::ifstream(std::string(szDir) + "/controller_personalization_0x045e_0x028e.bin").good());
    unlink(sFile.c_str());
    rmdir(szDir);
}

// Each worker is a named thread object: once its start returns it already runs under its name
// (the start waits for the thread to come up); a second start leaves the running thread alone;
// Shutdown joins both, and they start again for the next stream and carry out commands.
TEST_F(Forwarding, WorkerThreadsRunUnderTheirNamesAndStartAgain)
{
    const char *rgpszNames[] = {CHIDForwarding::k_pszReportThreadName, CHIDForwarding::k_pszMessageThreadName};
    for (const char *pszName : rgpszNames)
        ASSERT_LE(strlen(pszName), 15u) << pszName;
    m_host.m_bStreaming = false; // the report thread then reads and sends nothing
    for (int nStream = 0; nStream < 2; ++nStream) {
        ASSERT_TRUE(m_pFwd->StartReportThread());
        ASSERT_TRUE(m_pFwd->StartMessageThread());
        for (const char *pszName : rgpszNames)
            EXPECT_EQ(ThreadsNamed(pszName), 1) << pszName << " in stream " << nStream;
        EXPECT_TRUE(m_pFwd->StartReportThread());
        EXPECT_TRUE(m_pFwd->StartMessageThread());
        for (const char *pszName : rgpszNames)
            EXPECT_EQ(ThreadsNamed(pszName), 1) << pszName << " started twice";

        // The message thread carries out a queued command.
        CHIDMessageToRemote cmd;
        cmd.set_request_id(7);
        cmd.mutable_device_open()->mutable_info()->set_path("sdl://0");
        CRemoteHIDMsg msg;
        cmd.SerializeToString(msg.mutable_data());
        std::string sFrame = msg.SerializeAsString();
        m_pFwd->QueueRemoteHIDMessage(reinterpret_cast<const uint8_t *>(sFrame.data()), sFrame.size());
        std::vector<CHIDMessageFromRemote> vecSent;
        for (int i = 0; i < 12000 && vecSent.empty(); ++i) {
            vecSent = m_host.Take();
            if (vecSent.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(vecSent.size(), 1u) << "stream " << nStream;
        EXPECT_EQ(vecSent[0].response().request_id(), 7u);

        m_pFwd->Shutdown();
        // A joined thread leaves the kernel's task list a moment after the join returns.
        for (const char *pszName : rgpszNames) {
            for (int i = 0; i < 12000 && ThreadsNamed(pszName) > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(ThreadsNamed(pszName), 0) << pszName << " after Shutdown";
        }
    }
}

// Report and message threads running against the table while the main thread asks for
// controllers (run under ThreadSanitizer by the tsan build).
TEST_F(Forwarding, ThreadsShareTheTable)
{
    m_pSDL->SetDevices({Pad("sdl://0"), Pad("sdl://1")});
    m_pFwd->StartReportThread();
    m_pFwd->StartMessageThread();
    auto fnSend = [&](const CHIDMessageToRemote &cmd) {
        CRemoteHIDMsg msg;
        cmd.SerializeToString(msg.mutable_data());
        std::string s = msg.SerializeAsString();
        m_pFwd->QueueRemoteHIDMessage(reinterpret_cast<const uint8_t *>(s.data()), s.size());
    };
    // Wait for the list (the report thread's turn 0).
    for (int i = 0; i < 2000 && m_pFwd->GetTableSnapshot().vecSent.size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(m_pFwd->GetTableSnapshot().vecSent.size(), 2u);
    for (int nRound = 0; nRound < 20; ++nRound) {
        CHIDMessageToRemote open;
        open.mutable_device_open()->mutable_info()->set_path(nRound % 2 ? "sdl://1" : "sdl://0");
        fnSend(open);
        CHIDMessageToRemote start;
        start.mutable_device_start_input_reports()->set_device(uint32_t(nRound + 1));
        start.mutable_device_start_input_reports()->set_length(64);
        fnSend(start);
        CHIDMessageToRemote full;
        full.mutable_device_request_full_report()->set_device(uint32_t(nRound + 1));
        fnSend(full);
        if (nRound % 3 == 2) {
            CHIDMessageToRemote close;
            close.mutable_device_close()->set_device(uint32_t(nRound));
            fnSend(close);
        }
        m_pFwd->BHasConnectedController();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 2000 && m_pFwd->GetQueuedMessageCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_pFwd->Shutdown();
    CheckInvariants();
    EXPECT_TRUE(m_pFwd->GetTableSnapshot().mapDevices.empty());
}
