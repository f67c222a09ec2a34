// Raw HID devices and their manager, over a scripted hidapi function table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/hid/hiddevicelocal.h"
#include "hidtest_util.h"

namespace {

struct ScriptedDevice_t {
    std::string path; // empty: listed with a null path
    unsigned short vid, pid;
    const wchar_t *serial, *manufacturer, *product;
    bool unplugged = false;
};

struct ScriptedHID_t {
    std::vector<ScriptedDevice_t> devices;
    int nInitCalls = 0, nExitCalls = 0;
    Uint32 unChangeCount = 0;
    int nWrites = 0, nFeatureSends = 0;
    std::atomic<int> nInCall{0};
    std::atomic<int> nOverlaps{0};
    std::vector<SDL_hid_device_info> infos;
    std::vector<std::string> paths;
} *g_pScript;

struct FakeHandle_t {
    ScriptedDevice_t *pDevice;
};

// Notes calls that overlap on one handle (the handle is not safe for that).
struct CallGuard_t {
    CallGuard_t()
    {
        if (g_pScript->nInCall.fetch_add(1) != 0)
            g_pScript->nOverlaps++;
        std::this_thread::yield();
    }
    ~CallGuard_t() { g_pScript->nInCall.fetch_sub(1); }
};

int FakeInit() { return ++g_pScript->nInitCalls, 0; }
int FakeExit() { return ++g_pScript->nExitCalls, 0; }
Uint32 FakeChangeCount() { return g_pScript->unChangeCount; }
SDL_hid_device_info *FakeEnumerate(unsigned short vid, unsigned short pid)
{
    auto &s = *g_pScript;
    s.infos.assign(s.devices.size(), SDL_hid_device_info{});
    s.paths.clear();
    s.paths.reserve(s.devices.size());
    SDL_hid_device_info *pHead = nullptr, **ppNext = &pHead;
    for (size_t i = 0; i < s.devices.size(); ++i) {
        ScriptedDevice_t &d = s.devices[i];
        if ((vid && d.vid != vid) || (pid && d.pid != pid))
            continue;
        SDL_hid_device_info &info = s.infos[i];
        s.paths.push_back(d.path);
        info.path = d.path.empty() ? nullptr : s.paths.back().data();
        info.vendor_id = d.vid;
        info.product_id = d.pid;
        info.serial_number = const_cast<wchar_t *>(d.serial);
        info.manufacturer_string = const_cast<wchar_t *>(d.manufacturer);
        info.product_string = const_cast<wchar_t *>(d.product);
        info.release_number = 0x0110;
        info.usage_page = 1;
        info.usage = 5;
        info.interface_number = 2;
        *ppNext = &info;
        ppNext = &info.next;
    }
    return pHead;
}
void FakeFree(SDL_hid_device_info *) {}
SDL_hid_device *FakeOpen(const char *path, int)
{
    for (ScriptedDevice_t &d : g_pScript->devices)
        if (!d.path.empty() && d.path == path)
            return reinterpret_cast<SDL_hid_device *>(new FakeHandle_t{&d});
    return nullptr;
}
void FakeClose(SDL_hid_device *p) { delete reinterpret_cast<FakeHandle_t *>(p); }
int FakeNonblocking(SDL_hid_device *, int) { return 0; }
ScriptedDevice_t &Dev(SDL_hid_device *p) { return *reinterpret_cast<FakeHandle_t *>(p)->pDevice; }
int FakeWrite(SDL_hid_device *p, const unsigned char *, size_t n)
{
    CallGuard_t g;
    if (Dev(p).unplugged)
        return -1;
    g_pScript->nWrites++;
    return int(n);
}
int FakeRead(SDL_hid_device *p, unsigned char *data, size_t n, int)
{
    CallGuard_t g;
    if (Dev(p).unplugged)
        return -1;
    memset(data, 0xAB, n);
    return int(n);
}
int FakeSendFeature(SDL_hid_device *p, const unsigned char *, size_t n)
{
    CallGuard_t g;
    if (Dev(p).unplugged)
        return -1;
    g_pScript->nFeatureSends++;
    return int(n);
}
int FakeGetFeature(SDL_hid_device *p, unsigned char *data, size_t n)
{
    CallGuard_t g;
    if (Dev(p).unplugged)
        return -1;
    memset(data, 0x11, n);
    return int(n);
}
int CopyString(const wchar_t *src, wchar_t *dst, size_t maxlen)
{
    if (!src)
        return -1;
    wcsncpy(dst, src, maxlen);
    return 0;
}
int FakeManufacturer(SDL_hid_device *p, wchar_t *s, size_t n) { return CopyString(Dev(p).manufacturer, s, n); }
int FakeProduct(SDL_hid_device *p, wchar_t *s, size_t n) { return CopyString(Dev(p).product, s, n); }
int FakeSerial(SDL_hid_device *p, wchar_t *s, size_t n) { return CopyString(Dev(p).serial, s, n); }

const HIDAPIFunctions_t k_Fake = {FakeInit, FakeExit, FakeChangeCount, FakeEnumerate, FakeFree, FakeOpen, FakeClose,
                                  FakeNonblocking, FakeWrite, FakeRead, FakeSendFeature, FakeGetFeature,
                                  FakeManufacturer, FakeProduct, FakeSerial};

class LocalHID : public testing::Test
{
protected:
    void SetUp() override
    {
        g_pScript = &m_script;
        m_script.devices = {
            {"/dev/hidraw3", 0x28DE, 0x1142, L"SN-1", L"Maker", L"Receiver"},
            {"", 0x045E, 0x028E, L"x", L"y", L"z"},
            {"/dev/hidraw5", 0x054C, 0x0CE6, nullptr, L"Sony", L"Wireless Controller \u00e9"},
        };
        SetHIDAPIFunctionsForTesting(&k_Fake);
    }
    void TearDown() override
    {
        SetHIDAPIFunctionsForTesting(nullptr);
        g_pScript = nullptr;
    }
    ScriptedHID_t m_script;
};

} // namespace

TEST_F(LocalHID, EnumerationSkipsNullPathAndSetsEveryField)
{
    CHIDDeviceLocalManager mgr;
    EXPECT_EQ(m_script.nInitCalls, 1);
    std::vector<HIDDeviceInfo_t> list;
    mgr.EnumerateDevices(0, 0, &list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Path(), "/dev/hidraw3");
    EXPECT_EQ(*list[0].serial_number, "SN-1");
    EXPECT_EQ(*list[0].caps_bits, 0x43FFu);
    EXPECT_FALSE(list[0].caps_bits2.has_value());
    EXPECT_FALSE(list[0].is_generic_gamepad.has_value());
    EXPECT_FALSE(list[0].session_id.has_value());
    EXPECT_EQ(*list[0].location, k_nHIDDeviceLocationLocal);
    EXPECT_EQ(*list[0].interface_number, 2);
    EXPECT_EQ(*list[0].release_number, 0x0110u);
    EXPECT_TRUE(list[0].ostype.has_value());
    // No serial: the field is there, empty.
    ASSERT_TRUE(list[1].serial_number.has_value());
    EXPECT_EQ(*list[1].serial_number, "");
    EXPECT_EQ(*list[1].product_string, "Wireless Controller \xc3\xa9");

    std::vector<HIDDeviceInfo_t> filtered;
    mgr.EnumerateDevices(0x054C, 0, &filtered);
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(*filtered[0].vendor_id, 0x054Cu);
}

TEST_F(LocalHID, NoJoyStartsNothingAndListsNothing)
{
    CScopedCommandLine cmd({"test", "-nojoy"});
    {
        CHIDDeviceLocalManager mgr;
        EXPECT_FALSE(mgr.BEnabled());
        std::vector<HIDDeviceInfo_t> list;
        mgr.EnumerateDevices(0, 0, &list);
        EXPECT_TRUE(list.empty());
        m_script.unChangeCount = 7;
        mgr.Update();
        EXPECT_FALSE(mgr.BDevicesChanged());
    }
    EXPECT_EQ(m_script.nInitCalls, 0);
    EXPECT_EQ(m_script.nExitCalls, 0);
}

TEST_F(LocalHID, ChangeCountRaisesFlagUntilCleared)
{
    CHIDDeviceLocalManager mgr;
    mgr.Update();
    EXPECT_FALSE(mgr.BDevicesChanged());
    m_script.unChangeCount = 1;
    mgr.Update();
    EXPECT_TRUE(mgr.BDevicesChanged());
    mgr.Update();
    EXPECT_TRUE(mgr.BDevicesChanged());
    mgr.ClearDevicesChanged();
    mgr.Update();
    EXPECT_FALSE(mgr.BDevicesChanged());
}

TEST_F(LocalHID, SendReportKindsAndStrings)
{
    CHIDDeviceLocalManager mgr;
    std::vector<HIDDeviceInfo_t> list;
    mgr.EnumerateDevices(0, 0, &list);
    IHIDDevice *p = mgr.OpenDevice(list[0]);
    ASSERT_NE(p, nullptr);
    const uint8_t text[] = "bye";
    const uint8_t report[] = {1, 2, 3};
    EXPECT_FALSE(p->SendReport(0, report, sizeof(report)));
    EXPECT_TRUE(p->SendReport(1, text, sizeof(text)));
    EXPECT_EQ(m_script.nWrites + m_script.nFeatureSends, 0);
    EXPECT_TRUE(p->SendReport(2, report, sizeof(report)));
    EXPECT_EQ(m_script.nFeatureSends, 1);
    EXPECT_TRUE(p->SendReport(3, report, sizeof(report)));
    EXPECT_EQ(m_script.nWrites, 1);
    EXPECT_FALSE(p->SendReport(4, report, sizeof(report)));
    m_script.devices[0].unplugged = true;
    EXPECT_FALSE(p->SendReport(3, report, sizeof(report)));
    EXPECT_STREQ(p->GetProductString().Get(), "Receiver");
    EXPECT_STREQ(p->GetSerialNumberString().Get(), "SN-1");
    EXPECT_EQ(p->ReservedQueryA(), 0);
    EXPECT_EQ(p->ReservedQueryB(), 3);
    EXPECT_EQ(p->ReservedQueryC(), 0);
    EXPECT_EQ(p->ReservedQueryD(), 0);
    delete p;

    IHIDDevice *pNoSerial = mgr.OpenDevice(list[1]);
    ASSERT_NE(pNoSerial, nullptr);
    EXPECT_STREQ(pNoSerial->GetSerialNumberString().Get(), "");
    delete pNoSerial;

    HIDDeviceInfo_t gone;
    gone.path = "/dev/hidraw99";
    EXPECT_EQ(mgr.OpenDevice(gone), nullptr);
}

TEST_F(LocalHID, TwoThreadsNeverOverlapOnOneHandle)
{
    CHIDDeviceLocalManager mgr;
    std::vector<HIDDeviceInfo_t> list;
    mgr.EnumerateDevices(0, 0, &list);
    IHIDDevice *p = mgr.OpenDevice(list[0]);
    ASSERT_NE(p, nullptr);
    std::thread reader([p] {
        uint8_t buf[64];
        for (int i = 0; i < 2000; ++i)
            p->Read(buf, sizeof(buf), 0);
    });
    uint8_t report[64] = {0};
    for (int i = 0; i < 2000; ++i) {
        p->Write(report, sizeof(report));
        p->GetFeatureReport(report, sizeof(report));
    }
    reader.join();
    EXPECT_EQ(m_script.nOverlaps.load(), 0);
    delete p;
}
