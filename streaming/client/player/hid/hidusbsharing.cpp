#include "streaming/client/player/hid/hidusbsharing.h"

#include "common/hid/controllerfamily.h"
#include "kbase/dbg.h"

const CHIDUSBSharing::DriverHint_t *CHIDUSBSharing::GetDriverHint(uint16_t unVendorID, uint16_t unProductID)
{
    static const DriverHint_t s_Xbox = {"SDL_JOYSTICK_HIDAPI_XBOX", "Turning off streaming support for Xbox controllers\n"};
    static const DriverHint_t s_PS4 = {"SDL_JOYSTICK_HIDAPI_PS4", "Turning off streaming support for PS4 controllers\n"};
    static const DriverHint_t s_Switch = {"SDL_JOYSTICK_HIDAPI_SWITCH",
                                          "Turning off streaming support for Nintendo Switch controllers\n"};
    static const DriverHint_t s_PS5 = {"SDL_JOYSTICK_HIDAPI_PS5", "Turning off streaming support for PS5 controllers\n"};
    static const DriverHint_t s_GameCube = {"SDL_JOYSTICK_HIDAPI_GAMECUBE",
                                            "Turning off streaming support for GameCube controllers\n"};
    switch (LookupControllerType(unVendorID, unProductID)) {
    case 31:
    case 32:
    case 46: return &s_Xbox;
    case 34: return &s_PS4;
    case 38:
    case 42:
    case 51:
    case 52: return &s_Switch;
    case 45:
    case 48: return &s_PS5;
    default: break;
    }
    if (unVendorID == 0x057E && unProductID == 0x0337)
        return &s_GameCube;
    return nullptr;
}

void CHIDUSBSharing::OnVirtualHereReady()
{
    m_bHostReady = true;
    m_pHost->SetVirtualHereHostReady();
    // A copy: sharing a device may change the manager's list.
    std::vector<VirtualHereDevice_t> vecDevices = m_pHost->GetVirtualHereDevices();
    for (const VirtualHereDevice_t &device : vecDevices)
        OnVirtualHereDevice(device);
}

void CHIDUSBSharing::OnVirtualHereDevice(const VirtualHereDevice_t &device)
{
    if (!m_pHost->BIsUSBDeviceShared(device.m_unVendorID, device.m_unProductID))
        return;
    if (!m_bSharingRequested) {
        m_pHost->SendVirtualHereRequest();
        m_bSharingRequested = true;
    }
    if (!m_bHostReady)
        return;
    const char *pszAddress = device.m_sAddress ? device.m_sAddress : "";
    LogMessage("Sharing USB device %s as %s\n", device.m_sName ? device.m_sName : "", pszAddress);
    if (const DriverHint_t *pHint = GetDriverHint(device.m_unVendorID, device.m_unProductID)) {
        LogMessage("%s", pHint->pszLog);
        m_pHost->SetSDLHint(pHint->pszHint, "0");
    }
    m_pHost->SendVirtualHereShareDevice(pszAddress);
}
