// Gaming device type from the firmware's DMI names, else from the operating system.
#include <atomic>
#include "kbase/devicetype.h"
#include "kbase/files.h"
#include "kbase/sysinfo.h"
#include "kbase/threadsync.h"
#include "streaming/platform/kbase_sysinfo_internal.h"
#include "tstdlib/strtools.h"

const char k_szMarlinProductName[] = "Marlin";
const char k_szMarlinSecondModelProductName[] = "Marlin2";
const char k_szKestrelProductName[] = "Kestrel";

namespace {

CThreadMutex s_DeviceTypeLock;
bool s_bDeviceTypeKnown = false;
uint32 s_nDeviceType = k_EGamingDeviceTypeUnknown;
int s_nSecondHandheldModel = -1;

bool BEqualNoCase(const CUtlString &str, const char *psz)
{
    return V_strnicmp(str.String(), psz, 2147483647) == 0;
}

uint32 DeviceTypeFromDMI(const DMIVendorAndProduct_t &dmi)
{
    if (BEqualNoCase(dmi.m_strVendor, "tarvo")) {
        if (BEqualNoCase(dmi.m_strProduct, k_szMarlinProductName) ||
            BEqualNoCase(dmi.m_strProduct, k_szMarlinSecondModelProductName))
            return k_EGamingDeviceTypeKelvoMarlin;
        if (BEqualNoCase(dmi.m_strProduct, k_szKestrelProductName))
            return k_EGamingDeviceTypeKelvoKestrel;
    } else if (BEqualNoCase(dmi.m_strVendor, "lenovo")) {
        for (const char *pszProduct : {"83L3", "83N6", "83Q2", "83Q3"}) {
            if (BEqualNoCase(dmi.m_strProduct, pszProduct))
                return k_EGamingDeviceTypeLenovoHandheld;
        }
    } else if (BEqualNoCase(dmi.m_strVendor, "OEM")) {
        if (BEqualNoCase(dmi.m_strProduct, "F7F"))
            return k_EGamingDeviceTypeKelvoKestrel;
    }
    return k_EGamingDeviceTypeUnknown;
}

} // namespace

void ForgetGamingDeviceType()
{
    AUTO_LOCK(s_DeviceTypeLock);
    s_bDeviceTypeKnown = false;
    s_nSecondHandheldModel = -1;
}

bool BReadDMIVendorAndProduct(DMIVendorAndProduct_t &record)
{
    record.m_strVendor = ReadFileToString(SystemFactsPath("/sys/devices/virtual/dmi/id/sys_vendor").String());
    record.m_strProduct = ReadFileToString(SystemFactsPath("/sys/devices/virtual/dmi/id/product_name").String());
    return !record.m_strVendor.IsEmpty() && !record.m_strProduct.IsEmpty();
}

uint32 GetGamingDeviceTypeForPlatform(int nPlatform, bool bHandheld, bool bFirstPlatformClass, bool bSecondPlatformClass)
{
    if (bHandheld)
        return k_EGamingDeviceTypeKelvoMarlin;
    if (bFirstPlatformClass)
        return k_EGamingDeviceTypeFirstPlatformClass;
    if (bSecondPlatformClass)
        return k_EGamingDeviceTypeSecondPlatformClass;
    switch (nPlatform) {
    case 1: case 2: case 3: case 4: case 6:
        return k_EGamingDeviceTypePC;
    case 5:
        return k_EGamingDeviceTypeConsoleSystem;
    case 7: case 8: case 9: case 10: case 12:
        return k_EGamingDeviceTypePhoneOrTablet;
    default:
        return k_EGamingDeviceTypeUnknown;
    }
}

namespace
{
std::atomic<uint32> s_nDeviceTypeOverride{0};
}

void SetGamingDeviceTypeOverrideForTesting(uint32 nType)
{
    s_nDeviceTypeOverride = nType;
}

uint32 GetGamingDeviceType()
{
    if (uint32 nOverride = s_nDeviceTypeOverride.load())
        return nOverride;
    {
        AUTO_LOCK(s_DeviceTypeLock);
        if (s_bDeviceTypeKnown)
            return s_nDeviceType;
    }
    uint32 nType = k_EGamingDeviceTypeUnknown;
    DMIVendorAndProduct_t dmi;
    if (BReadDMIVendorAndProduct(dmi))
        nType = DeviceTypeFromDMI(dmi);
    if (nType == k_EGamingDeviceTypeUnknown) {
        int nPlatform = OSTypeToPlatformType(GetOSType(), BIs64BitOS());
        nType = GetGamingDeviceTypeForPlatform(nPlatform, false, BIsFirstPlatformClassDevice(),
                                               BIsSecondPlatformClassDevice());
    }
    AUTO_LOCK(s_DeviceTypeLock);
    if (!s_bDeviceTypeKnown) {
        s_nDeviceType = nType;
        s_bDeviceTypeKnown = true;
    }
    return s_nDeviceType;
}

bool BIsSecondHandheldModel()
{
    {
        AUTO_LOCK(s_DeviceTypeLock);
        if (s_nSecondHandheldModel >= 0)
            return s_nSecondHandheldModel == 1;
    }
    DMIVendorAndProduct_t dmi;
    bool bSecond = BReadDMIVendorAndProduct(dmi) && BEqualNoCase(dmi.m_strVendor, "tarvo") &&
                   BEqualNoCase(dmi.m_strProduct, k_szMarlinSecondModelProductName);
    AUTO_LOCK(s_DeviceTypeLock);
    if (s_nSecondHandheldModel < 0)
        s_nSecondHandheldModel = bSecond ? 1 : 0;
    return s_nSecondHandheldModel == 1;
}

int GetGamingDeviceVariantForType(uint32 nDeviceType, bool bSecondHandheldModel)
{
    switch (nDeviceType) {
    case k_EGamingDeviceTypeKelvoKestrel: return 3;
    case k_EGamingDeviceTypeKelvoMarlin: return bSecondHandheldModel ? 2 : 1;
    case k_EGamingDeviceTypeLenovoHandheld: return 4;
    case 5001: return 5;
    default: return 0;
    }
}

int GetGamingDeviceVariant()
{
    uint32 nType = GetGamingDeviceType();
    return GetGamingDeviceVariantForType(nType, nType == k_EGamingDeviceTypeKelvoMarlin && BIsSecondHandheldModel());
}

bool BGamingDeviceQueriesAvailable()
{
    return true;
}
