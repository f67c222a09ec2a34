// The VirtualHere manager behind IVirtualHereDevices (see virtualheredevices.h).
#include "shell/panels/virtualheredevices.h"

namespace {

class CVirtualHereDevices : public IVirtualHereDevices
{
public:
    bool BIsAvailable() const override { return m_manager.BIsAvailable(); }
    void RefreshDevices() override { m_manager.RefreshDevices(); }
    void AddDeviceDelegate(IVirtualHereDeviceDelegate *pDelegate) override { m_manager.AddDeviceDelegate(pDelegate); }
    const std::vector<VirtualHereDevice_t> &Devices() const override { return m_manager.m_vecDevices; }
    bool BIsDeviceShared(uint16 unVendorID, uint16 unProductID) const override
    {
        return m_manager.BIsDeviceShared(unVendorID, unProductID);
    }
    void SetDeviceShared(uint16 unVendorID, uint16 unProductID, bool bShared) override
    {
        m_manager.SetDeviceShared(unVendorID, unProductID, bShared);
    }

private:
    CVirtualHereManager m_manager;
};

VirtualHereDevicesFactory_t g_pfnFactory = nullptr;

} // namespace

std::unique_ptr<IVirtualHereDevices> MakeVirtualHereDevices()
{
    if (g_pfnFactory)
        return g_pfnFactory();
    return std::make_unique<CVirtualHereDevices>();
}

void SetVirtualHereDevicesFactoryForTesting(VirtualHereDevicesFactory_t pfnFactory) { g_pfnFactory = pfnFactory; }
