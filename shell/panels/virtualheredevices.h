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
    virtual bool BIsAvailable() const = 0;
    virtual void RefreshDevices() = 0;
    // The delegate is not owned and must outlive this object's use of it.
    virtual void AddDeviceDelegate(IVirtualHereDeviceDelegate *pDelegate) = 0;
    virtual const std::vector<VirtualHereDevice_t> &Devices() const = 0;
    virtual bool BIsDeviceShared(uint16 unVendorID, uint16 unProductID) const = 0;
    virtual void SetDeviceShared(uint16 unVendorID, uint16 unProductID, bool bShared) = 0;
};

using VirtualHereDevicesFactory_t = std::unique_ptr<IVirtualHereDevices> (*)();
// A new manager: the real one, or what a test installed.
std::unique_ptr<IVirtualHereDevices> MakeVirtualHereDevices();
// nullptr restores the real manager.
void SetVirtualHereDevicesFactoryForTesting(VirtualHereDevicesFactory_t pfnFactory);
