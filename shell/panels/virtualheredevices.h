// IVirtualHereDevices: what the settings menu and the VirtualHere panel ask of a VirtualHere
// manager, so that tests can stand in for the manager (this build's manager never reports a
// device). MakeVirtualHereDevices gives one over a CVirtualHereManager held by value.
//
// GUI thread only.
#pragma once

#include "streaming/client/servers/virtualheremanager.h"

#include <memory>
#include <vector>

class IVirtualHereDevices
{
public:
    virtual ~IVirtualHereDevices() = default;
    // Whether a VirtualHere client runs to share devices with; false in this build, which has
    // none (the settings menu then shows no VirtualHere tile).
    virtual bool BIsAvailable() const = 0;
    virtual void RefreshDevices() = 0;
    // The delegate is not owned and must outlive this object's use of it.
    virtual void AddDeviceDelegate(IVirtualHereDeviceDelegate *pDelegate) = 0;
    // The devices the client reports, in its order; empty when there is no client (always, in
    // this build).
    virtual const std::vector<VirtualHereDevice_t> &Devices() const = 0;
    // Whether that device is shared with the host; false for a device the client does not
    // report, and for every device in this build.
    virtual bool BIsDeviceShared(uint16 unVendorID, uint16 unProductID) const = 0;
    virtual void SetDeviceShared(uint16 unVendorID, uint16 unProductID, bool bShared) = 0;
};

using VirtualHereDevicesFactory_t = std::unique_ptr<IVirtualHereDevices> (*)();
// A new manager: the real one (never null), or what a test's factory returns (callers do not
// check it for null).
std::unique_ptr<IVirtualHereDevices> MakeVirtualHereDevices();
// nullptr restores the real manager.
void SetVirtualHereDevicesFactoryForTesting(VirtualHereDevicesFactory_t pfnFactory);
