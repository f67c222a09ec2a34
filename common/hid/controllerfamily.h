// Controller families: the number, shared with the host, that says what kind of controller a
// USB vendor/product pair is, from two fixed tables; and the small predicates kept with them.
#pragma once

#include <cstddef>
#include <cstdint>

struct ControllerFamilyRow_t {
    uint32_t id; // vendor id << 16 | product id
    int32_t family;
    const char *name; // display name, or null
};

// The answer of LookupControllerType when no row matches.
constexpr int k_nControllerFamilyUnknown = 30;

// The family of the pair (the maker's own table first), otherwise k_nControllerFamilyUnknown.
int LookupControllerType(uint16_t unVendorID, uint16_t unProductID);
// The row's display name; null when no row has the pair or the row has none.
const char *GetControllerTypeName(uint16_t unVendorID, uint16_t unProductID);
// The fixed tables and their row counts (into *pnRows when given); never null.
const ControllerFamilyRow_t *GetOwnControllerTable(size_t *pnRows);
const ControllerFamilyRow_t *GetControllerTable(size_t *pnRows);

// Whether the family belongs to the named group (fixed lists of family numbers); false for any
// number outside it, unknown ones included. None can fail.
bool BIsXboxFamily(int nFamily);
bool BIsPlayStationFamily(int nFamily);
bool BIsSwitchFamily(int nFamily);
bool BIsSwitchOrJoyConPairFamily(int nFamily);
bool BIsJoyConFamily(int nFamily);
bool BIsPS4Family(int nFamily);
bool BIsFamily30To33(int nFamily);
bool BIsOwnFamilyA(int nFamily);
bool BIsOwnFamilyB(int nFamily);
bool BIsOwnFamilyC(int nFamily);
bool BIsOwnFamilyD(int nFamily);
bool BIsOwnFamilyE(int nFamily);
bool BIsOwnOrFamily43(int nFamily);
bool BIsOwnOrSpecialFamily(int nFamily);
bool BIsOwnFamilyEOrLegacy(int nFamily);

// Whether the vendor/product pair is one of the listed products; false for every other pair.
bool BIsOwnWirelessReceiver(uint16_t unVendorID, uint16_t unProductID);
bool BIsOwnProductPairX(uint16_t unVendorID, uint16_t unProductID);
bool BIsOwnProductPairY(uint16_t unVendorID, uint16_t unProductID);
bool BIsSonyListedProduct(uint16_t unVendorID, uint16_t unProductID);
bool BIsSwitchExtrasExempt(uint16_t unVendorID, uint16_t unProductID);

// Per-family values from fixed rules: report rate in Hz (200 unless listed) and interval in
// microseconds, gyro range, class mask, glyph family (the family itself unless listed), tuning
// values, and whether two families count as related (false unless listed, a family always
// relates to itself). An unknown family gets the defaults; none can fail, and the tuning pair
// writes only the outputs given.
int GetFamilyReportRate(int nFamily);
int GetFamilyReportInterval(int nFamily);
int GetFamilyGyroRange(int nFamily);
int GetFamilyClassMask(int nFamily);
int GetControllerClassMask(uint16_t unVendorID, uint16_t unProductID);
bool BFamilyMatchesClassMask(int nFamily, int nMask);
int GetFamilyGlyphFamily(int nFamily);
int GetFamilyTuningValue(int nFamily, uint16_t unVendorID, int nKind);
void GetFamilyTuningPair(int nFamily, float *pflFirst, float *pflSecond);
bool BAreFamiliesRelated(int nFirst, int nSecond);
