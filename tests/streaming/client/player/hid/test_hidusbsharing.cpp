#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/hid/controllerfamily.h"
#include "streaming/client/player/hid/hidusbsharing.h"

namespace {

// A vendor/product pair of family 47 (a family without a driver hint).
uint32_t Family47Device()
{
    size_t nRows = 0;
    const ControllerFamilyRow_t *pRows = GetControllerTable(&nRows);
    for (size_t i = 0; i < nRows; ++i) {
        if (LookupControllerType(uint16_t(pRows[i].id >> 16), uint16_t(pRows[i].id)) == 47)
            return pRows[i].id;
    }
    return 0;
}

class CFakeSharingHost : public IHIDUSBSharingHost
{
public:
    bool BIsUSBDeviceShared(uint16_t unVendor, uint16_t unProduct) override
    {
        return m_shared.count(uint32_t(unVendor) << 16 | unProduct) != 0;
    }
    void SetVirtualHereHostReady() override { m_calls.push_back("ready"); }
    const std::vector<VirtualHereDevice_t> &GetVirtualHereDevices() override { return m_devices; }
    void SendVirtualHereRequest() override { m_calls.push_back("request"); }
    void SendVirtualHereShareDevice(const char *psz) override { m_calls.push_back(std::string("share ") + psz); }
    void SetSDLHint(const char *pszName, const char *pszValue) override
    {
        m_calls.push_back(std::string("hint ") + pszName + "=" + pszValue);
    }
    std::set<uint32_t> m_shared;
    std::vector<VirtualHereDevice_t> m_devices;
    std::vector<std::string> m_calls;
};

} // namespace

TEST(HIDUSBSharing, OneRequestPerStreamSharedWhenHostReady)
{
    CFakeSharingHost host;
    uint32_t unOther = Family47Device();
    ASSERT_NE(unOther, 0u);
    host.m_shared = {0x045E028E, unOther};
    host.m_devices.emplace_back("1", "Pad", "addr.1", 0x045E, 0x028E);
    host.m_devices.emplace_back("2", "Other", nullptr, uint16_t(unOther >> 16), uint16_t(unOther)); // no hint
    host.m_devices.emplace_back("3", "Not shared", "addr.3", 0x1234, 0x0001);
    CHIDUSBSharing sharing(&host);
    sharing.OnStreamStart();
    sharing.OnVirtualHereDeviceAdded(host.m_devices[0]);
    sharing.OnVirtualHereDeviceAdded(host.m_devices[1]);
    EXPECT_EQ(host.m_calls, std::vector<std::string>{"request"});
    sharing.OnVirtualHereReady();
    EXPECT_EQ(host.m_calls, (std::vector<std::string>{"request", "ready", "hint SDL_JOYSTICK_HIDAPI_XBOX=0",
                                                      "share addr.1", "share "}));
    // The next stream asks again, once.
    host.m_calls.clear();
    sharing.OnStreamStart();
    sharing.OnVirtualHereDevice(host.m_devices[0]);
    sharing.OnVirtualHereDevice(host.m_devices[0]);
    EXPECT_EQ(host.m_calls, std::vector<std::string>{"request"});
}

TEST(HIDUSBSharing, DriverHintPerFamily)
{
    struct {
        uint16_t unVendor, unProduct;
        const char *pszHint; // null: none
    } rgCases[] = {
        {0x045E, 0x028E, "SDL_JOYSTICK_HIDAPI_XBOX"},   {0x054C, 0x05C4, "SDL_JOYSTICK_HIDAPI_PS4"},
        {0x054C, 0x0CE6, "SDL_JOYSTICK_HIDAPI_PS5"},    {0x057E, 0x0337, "SDL_JOYSTICK_HIDAPI_GAMECUBE"},
        {uint16_t(Family47Device() >> 16), uint16_t(Family47Device()), nullptr}, {0x1234, 0x5678, nullptr},
    };
    for (auto &c : rgCases) {
        const CHIDUSBSharing::DriverHint_t *p = CHIDUSBSharing::GetDriverHint(c.unVendor, c.unProduct);
        if (!c.pszHint) {
            EXPECT_EQ(p, nullptr) << std::hex << c.unVendor << ":" << c.unProduct;
        } else {
            ASSERT_NE(p, nullptr) << std::hex << c.unVendor << ":" << c.unProduct;
            EXPECT_STREQ(p->pszHint, c.pszHint);
        }
    }
}
