// USB device sharing through VirtualHere while streaming: the request to the host goes once per
// stream, devices are shared once the host is ready, and SDL's own driver for the kind of
// controller shared is switched off so that the device is not used twice.
#pragma once

#include <cstdint>
#include <vector>

#include "streaming/client/servers/virtualheremanager.h"

class IHIDUSBSharingHost
{
public:
    virtual ~IHIDUSBSharingHost() = default;
    // Whether devices of this vendor and product id are to be shared over USB (false: the device
    // is left alone, nothing is sent for it).
    virtual bool BIsUSBDeviceShared(uint16_t unVendorID, uint16_t unProductID) = 0;
    virtual void SetVirtualHereHostReady() = 0;
    // The devices the VirtualHere client reports (never fails; empty in this build).
    virtual const std::vector<VirtualHereDevice_t> &GetVirtualHereDevices() = 0;
    virtual void SendVirtualHereRequest() = 0;
    virtual void SendVirtualHereShareDevice(const char *pszAddress) = 0;
    // SDL_SetHint by default; tests record it.
    virtual void SetSDLHint(const char *pszName, const char *pszValue) = 0;
};

class CHIDUSBSharing : public IVirtualHereDeviceDelegate
{
public:
    explicit CHIDUSBSharing(IHIDUSBSharingHost *pHost) : m_pHost(pHost) {}
    virtual ~CHIDUSBSharing() = default;

    // At the start of every stream.
    void OnStreamStart()
    {
        m_bSharingRequested = false;
        m_bHostReady = false;
    }
    void OnVirtualHereReady();
    void OnVirtualHereDevice(const VirtualHereDevice_t &device);
    // Whether this stream's sharing request went to the host (false until a device to share is
    // seen).
    bool BSharingRequested() const { return m_bSharingRequested; }
    // Whether the host said it is ready this stream; until then no device is shared.
    bool BHostReady() const { return m_bHostReady; }

    // IVirtualHereDeviceDelegate
    void OnVirtualHereDeviceAdded(const VirtualHereDevice_t &device) override { OnVirtualHereDevice(device); }
    void OnVirtualHereDeviceRemoved(const VirtualHereDevice_t &) override {}

    // The SDL hint that turns off SDL's driver for a controller kind, with its log line; null
    // when the kind has none.
    struct DriverHint_t {
        const char *pszHint;
        const char *pszLog;
    };
    // Null when the controller kind has no driver to turn off.
    static const DriverHint_t *GetDriverHint(uint16_t unVendorID, uint16_t unProductID);

private:
    IHIDUSBSharingHost *m_pHost;
    bool m_bSharingRequested = false;
    bool m_bHostReady = false;
};
