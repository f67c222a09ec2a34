// The kind of gaming device the program runs on: the maker's handheld or console, a Lenovo
// handheld, or otherwise a code derived from the operating system. The hardware match reads the
// firmware's DMI vendor and product names.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlstring.h"

// Gaming-device-type codes (the platform's values).
enum EGamingDeviceType : uint32 {
    k_EGamingDeviceTypeUnknown = 0,
    k_EGamingDeviceTypePC = 1,
    k_EGamingDeviceTypeConsoleSystem = 272,
    k_EGamingDeviceTypeSecondPlatformClass = 320, // chosen by a platform predicate (never true here)
    k_EGamingDeviceTypePhoneOrTablet = 528,
    k_EGamingDeviceTypeFirstPlatformClass = 541,  // chosen by a platform predicate (never true here)
    k_EGamingDeviceTypeKelvoMarlin = 544,
    k_EGamingDeviceTypeLenovoHandheld = 545,
    k_EGamingDeviceTypeKelvoKestrel = 546,
};

// DMI product names of the maker's devices (vendor "tarvo").
extern const char k_szMarlinProductName[];
extern const char k_szMarlinSecondModelProductName[];
extern const char k_szKestrelProductName[];

struct DMIVendorAndProduct_t {
    CUtlString m_strVendor;
    CUtlString m_strProduct;
};

// Fills the record from /sys/devices/virtual/dmi/id/{sys_vendor,product_name} (trimmed). False
// when either file is missing, unreadable or empty; the record then holds what was read (an
// empty text for each one that failed).
bool BReadDMIVendorAndProduct(DMIVendorAndProduct_t &record);
// An EGamingDeviceType, computed once and cached (the test override first): the maker's and
// Lenovo's handhelds by their DMI names, otherwise the code for the operating system, and
// k_EGamingDeviceTypeUnknown when neither tells. Never fails.
uint32 GetGamingDeviceType();
// Tests stand in another device type (0 returns to the computed one).
void SetGamingDeviceTypeOverrideForTesting(uint32 nType);
// The device type for a platform code: the flags first (handheld, then the two platform
// classes), then PC, console or phone by nPlatform; k_EGamingDeviceTypeUnknown for a code that
// is none of those.
uint32 GetGamingDeviceTypeForPlatform(int nPlatform, bool bHandheld, bool bFirstPlatformClass, bool bSecondPlatformClass);
// Whether the vendor is "tarvo" and the product the handheld's second model (cached); false
// when the DMI names cannot be read.
bool BIsSecondHandheldModel();
// 546 -> 3; 544 -> 1 (first model) or 2 (second); 545 -> 4; 5001 -> 5; 0 for every other type.
int GetGamingDeviceVariantForType(uint32 nDeviceType, bool bSecondHandheldModel);
// As GetGamingDeviceVariantForType for this machine's device type; 0 when it has no variant.
int GetGamingDeviceVariant();
// Whether the device queries above can answer here: always (true). It asks nothing and changes
// nothing; the answers are computed when first asked.
bool BGamingDeviceQueriesAvailable();
