// Raw HID devices over SDL's hidapi functions.
#include "common/hid/hiddevicelocal.h"

#include <cwchar>
#include <vector>

#include "kbase/commandline.h"
#include "kbase/dbg.h"
#include "kbase/sysinfo.h"
#include "tstdlib/strtools.h"

namespace {

const HIDAPIFunctions_t k_SDLHIDAPIFunctions = {
    SDL_hid_init,
    SDL_hid_exit,
    SDL_hid_device_change_count,
    SDL_hid_enumerate,
    SDL_hid_free_enumeration,
    SDL_hid_open_path,
    SDL_hid_close,
    SDL_hid_set_nonblocking,
    SDL_hid_write,
    SDL_hid_read_timeout,
    SDL_hid_send_feature_report,
    SDL_hid_get_feature_report,
    SDL_hid_get_manufacturer_string,
    SDL_hid_get_product_string,
    SDL_hid_get_serial_number_string,
};

const HIDAPIFunctions_t *g_pHIDAPIFunctions = &k_SDLHIDAPIFunctions;

// Capability bits of every raw HID device: bits 0 to 9 and 14.
constexpr uint32_t k_unLocalDeviceCaps = 0x43FF;

} // namespace

const HIDAPIFunctions_t &GetHIDAPIFunctions()
{
    return *g_pHIDAPIFunctions;
}

void SetHIDAPIFunctionsForTesting(const HIDAPIFunctions_t *pFunctions)
{
    g_pHIDAPIFunctions = pFunctions ? pFunctions : &k_SDLHIDAPIFunctions;
}

namespace {

const CCommandLineOption &LocalBackendNoJoyOption()
{
    static CCommandLineOption s_optNoJoy(k_szNoJoyOption, k_szNoJoyOptionHelp);
    return s_optNoJoy;
}

} // namespace

void InitHIDDeviceLocalBackend()
{
    GetHIDAPIFunctions();
    LocalBackendNoJoyOption();
}

bool BControllerSupportDisabledByCommandLine()
{
    return GetCommandLineObject()->CheckOption(LocalBackendNoJoyOption()) != nullptr;
}

std::string HIDWideToUTF8(const wchar_t *pwsz)
{
    if (!pwsz)
        return std::string();
    int cubNeeded = V_UTF32ToUTF8(pwsz, nullptr, 0, STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE);
    if (cubNeeded <= 1)
        return std::string();
    std::vector<char> buf(size_t(cubNeeded) + 1, '\0');
    V_UTF32ToUTF8(pwsz, buf.data(), int(buf.size()));
    return std::string(buf.data());
}

// ---------------------------------------------------------------------------------------------

CHIDDeviceLocal::CHIDDeviceLocal(SDL_hid_device *pDevice) : m_pDevice(pDevice)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    GetHIDAPIFunctions().set_nonblocking(m_pDevice, 1);
}

CHIDDeviceLocal::~CHIDDeviceLocal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pDevice)
        GetHIDAPIFunctions().close(m_pDevice);
    m_pDevice = nullptr;
}

int CHIDDeviceLocal::Write(const uint8_t *pData, size_t nLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return GetHIDAPIFunctions().write(m_pDevice, pData, nLength);
}

int CHIDDeviceLocal::Read(uint8_t *pBuffer, size_t nLength, int nTimeoutMS)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return GetHIDAPIFunctions().read_timeout(m_pDevice, pBuffer, nLength, nTimeoutMS);
}

int CHIDDeviceLocal::SendFeatureReport(const uint8_t *pData, size_t nLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return GetHIDAPIFunctions().send_feature_report(m_pDevice, pData, nLength);
}

int CHIDDeviceLocal::GetFeatureReport(uint8_t *pBuffer, size_t nLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return GetHIDAPIFunctions().get_feature_report(m_pDevice, pBuffer, nLength);
}

bool CHIDDeviceLocal::SendReport(int nKind, const uint8_t *pData, size_t nLength)
{
    switch (nKind) {
    case k_nHIDDisconnectMethodFeatureReport:
        return SendFeatureReport(pData, nLength) > 0;
    case k_nHIDDisconnectMethodOutputReport:
        return Write(pData, nLength) > 0;
    case k_nHIDDisconnectMethodBluetooth:
        AssertMsg(nLength > 0 && pData && pData[nLength - 1] == '\0', "Bluetooth disconnect data must be text");
        return true;
    default:
        return false;
    }
}

CUtlString CHIDDeviceLocal::ReadString(int (*pfn)(SDL_hid_device *, wchar_t *, size_t))
{
    wchar_t wsz[128] = {};
    int nResult;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        nResult = pfn(m_pDevice, wsz, 128);
    }
    if (nResult == -1)
        return CUtlString();
    wsz[127] = L'\0';
    CUtlString s;
    s = HIDWideToUTF8(wsz).c_str();
    return s;
}

CUtlString CHIDDeviceLocal::GetManufacturerString()
{
    return ReadString(GetHIDAPIFunctions().get_manufacturer_string);
}

CUtlString CHIDDeviceLocal::GetProductString()
{
    return ReadString(GetHIDAPIFunctions().get_product_string);
}

CUtlString CHIDDeviceLocal::GetSerialNumberString()
{
    return ReadString(GetHIDAPIFunctions().get_serial_number_string);
}

// ---------------------------------------------------------------------------------------------

CHIDDeviceLocalManager::CHIDDeviceLocalManager()
{
    m_bEnabled = !BControllerSupportDisabledByCommandLine();
    if (m_bEnabled)
        GetHIDAPIFunctions().init();
}

CHIDDeviceLocalManager::~CHIDDeviceLocalManager()
{
    if (m_bEnabled)
        GetHIDAPIFunctions().exit();
}

void CHIDDeviceLocalManager::Update()
{
    if (!m_bEnabled)
        return;
    int32_t nCount = int32_t(GetHIDAPIFunctions().device_change_count());
    if (nCount != m_nLastChangeCount) {
        m_bChanged = true;
        m_nLastChangeCount = nCount;
    }
}

void CHIDDeviceLocalManager::EnumerateDevices(uint16_t unVendorID, uint16_t unProductID,
                                              std::vector<HIDDeviceInfo_t> *pDevices)
{
    if (!m_bEnabled || !pDevices)
        return;
    const HIDAPIFunctions_t &hid = GetHIDAPIFunctions();
    SDL_hid_device_info *pList = hid.enumerate(unVendorID, unProductID);
    for (SDL_hid_device_info *p = pList; p; p = p->next) {
        if (!p->path)
            continue;
        HIDDeviceInfo_t info;
        info.location = k_nHIDDeviceLocationLocal;
        info.path = p->path;
        info.manufacturer_string = HIDWideToUTF8(p->manufacturer_string);
        info.product_string = HIDWideToUTF8(p->product_string);
        info.serial_number = HIDWideToUTF8(p->serial_number);
        info.vendor_id = p->vendor_id;
        info.product_id = p->product_id;
        info.release_number = p->release_number;
        info.usage_page = p->usage_page;
        info.usage = p->usage;
        info.interface_number = p->interface_number;
        info.ostype = GetOSType();
        info.caps_bits = k_unLocalDeviceCaps;
        pDevices->push_back(std::move(info));
    }
    if (pList)
        hid.free_enumeration(pList);
}

IHIDDevice *CHIDDeviceLocalManager::OpenDevice(const HIDDeviceInfo_t &info)
{
    if (!m_bEnabled || !info.path)
        return nullptr;
    SDL_hid_device *pDevice = GetHIDAPIFunctions().open_path(info.path->c_str(), 0);
    if (!pDevice)
        return nullptr;
    return new CHIDDeviceLocal(pDevice);
}
