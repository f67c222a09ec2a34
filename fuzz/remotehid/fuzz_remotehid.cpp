// The host's remote-HID frames as the player carries them out, and the device reports that the
// report generators decode and forward. Input: a selector byte, then frames each behind a length
// byte; a length byte of 0 ends the frames and the rest is what the opened devices read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/hid/kelvodeviceids.h"
#include "streaming/client/player/hid/hidforwarding.h"

namespace {

const uint8_t *g_pReports = nullptr;
size_t g_cubReports = 0;
size_t g_cubChunk = 20;

class CFuzzDevice : public IHIDDevice
{
public:
    int Write(const uint8_t *, size_t n) override { return int(n); }
    int Read(uint8_t *pBuffer, size_t nLength, int) override
    {
        if (g_cubReports == 0)
            return 0;
        size_t n = std::min({g_cubChunk, g_cubReports, nLength});
        memcpy(pBuffer, g_pReports, n);
        g_pReports += n;
        g_cubReports -= n;
        return int(n);
    }
    int SendFeatureReport(const uint8_t *, size_t n) override { return int(n); }
    int GetFeatureReport(uint8_t *, size_t nLength) override { return int(std::min<size_t>(nLength, 3)); }
    bool SendReport(int, const uint8_t *, size_t) override { return true; }
    CUtlString GetManufacturerString() override { return CUtlString("M"); }
    CUtlString GetProductString() override { return CUtlString("P"); }
    CUtlString GetSerialNumberString() override { return CUtlString(); }
};

class CFuzzBackend : public IHIDDeviceBackend
{
public:
    explicit CFuzzBackend(std::vector<HIDDeviceInfo_t> v) : m_vec(std::move(v)) {}
    void Update() override {}
    bool BDevicesChanged() override { return m_bChanged; }
    void ClearDevicesChanged() override { m_bChanged = false; }
    void EnumerateDevices(uint16_t, uint16_t, std::vector<HIDDeviceInfo_t> *p) override
    {
        p->insert(p->end(), m_vec.begin(), m_vec.end());
    }
    IHIDDevice *OpenDevice(const HIDDeviceInfo_t &) override { return new CFuzzDevice; }
    std::vector<HIDDeviceInfo_t> m_vec;
    bool m_bChanged = true;
};

class CFuzzHost : public IHIDForwardingHost
{
public:
    bool BHIDSessionStreaming() override { return true; }
    void SendRemoteHID(const CHIDMessageFromRemote &msg, bool) override { m_nBytes += msg.ByteSizeLong(); }
    void PostHIDPlayerEvent(uint32_t, uint32_t) override {}
    bool BHIDInputFocus() override { return m_bFocus; }
    bool BHIDStartupScreenUp() override { return false; }
    bool BHIDFirstFrameSeen() override { return true; }
    void SetHIDStartupMayEnd() override {}
    bool BHIDReservesGuideButton() override { return true; }
    std::string GetControllerOverlayHotkey() override { return ""; }
    IHIDControllerOverlay *GetHIDControllerOverlay() override { return nullptr; }
    bool BHIDTopDialogTakesController() override { return false; }
    void QueueHIDDialogButtons(uint32_t, uint32_t) override {}
    std::string GetHIDPrefPath() override { return "/nonexistent-kl-fuzz/"; }
    size_t m_nBytes = 0;
    bool m_bFocus = true;
};

HIDDeviceInfo_t Info(const char *pszPath, uint16_t unVendor, uint16_t unProduct, bool bGeneric)
{
    HIDDeviceInfo_t info;
    info.path = pszPath;
    info.vendor_id = unVendor;
    info.product_id = unProduct;
    if (bGeneric)
        info.is_generic_gamepad = true;
    info.caps_bits = 0x380;
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    if (cubData == 0)
        return 0;
    // Device reads during the host's frames see no reports: the report bytes of an earlier
    // input are gone by now.
    g_pReports = nullptr;
    g_cubReports = 0;
    uint8_t ubSelector = pData[0];
    g_cubChunk = 1 + ubSelector % 72;
    size_t nPos = 1;
    CFuzzHost host;
    host.m_bFocus = (ubSelector & 0x80) == 0;
    CHIDForwarding fwd(&host,
                       new CFuzzBackend({Info("hid://1", k_unKelvoVendorID, k_unKelvoProductWiredController, false),
                                         Info("hid://2", k_unKelvoVendorID, k_unKelvoProductBLEController, false)}),
                       new CFuzzBackend({Info("sdl://0", 0x045E, 0x028E, true), Info("sdl://3", 0x0001, 0x0002, false)}));
    fwd.SendHIDDeviceList();
    while (nPos < cubData) {
        size_t cub = pData[nPos++];
        if (cub == 0)
            break;
        cub = std::min(cub, cubData - nPos);
        fwd.QueueRemoteHIDMessage(pData + nPos, cub);
        nPos += cub;
        fwd.ProcessQueuedMessages();
    }
    g_pReports = pData + nPos;
    g_cubReports = cubData - nPos;
    for (uint64_t nTurn = 1; nTurn < 6; ++nTurn)
        fwd.RunReportTurn(nTurn);
    fwd.Shutdown();
    return 0;
}
