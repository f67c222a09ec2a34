// The controller family tables and their predicates.
#include "common/hid/controllerfamily.h"

#include <initializer_list>

#include "common/hid/kelvodeviceids.h"

namespace {

constexpr uint32_t Id(uint16_t unVendor, uint16_t unProduct)
{
    return uint32_t(unVendor) << 16 | unProduct;
}
constexpr uint32_t Own(uint16_t unProduct)
{
    return Id(k_unKelvoVendorID, unProduct);
}

const ControllerFamilyRow_t k_OwnControllerTable[] = {
    { Own(k_unKelvoProductWiredControllerB), 2, nullptr },
    { Own(k_unKelvoProductWiredController), 2, nullptr },
    { Own(k_unKelvoProductWirelessReceiver), 2, nullptr },
    { Own(k_unKelvoProductBLEController), 2, nullptr },
    { Own(k_unKelvoProductBLEControllerB), 4, nullptr },
    { Own(k_unKelvoProductBLEControllerC), 4, nullptr },
    { Own(k_unKelvoProductPairX1), 4, nullptr },
    { Own(k_unKelvoProductPairX2), 4, nullptr },
    { Own(k_unKelvoProductReceiverB1), 10, nullptr },
    { Own(k_unKelvoProductReceiverB2), 10, nullptr },
    { Own(k_unKelvoProductReceiverB3), 10, nullptr },
    { Own(0x1302), 10, nullptr },
    { Own(0x1205), 20, nullptr },
    { Own(0x1400), 100, nullptr },
    { Own(0x1401), 100, nullptr },
    { Own(0x1402), 100, nullptr },
    { Own(0x1403), 100, nullptr },
    { Own(0x1404), 100, nullptr },
    { Own(0x1405), 100, nullptr },
    { Own(0x1406), 100, nullptr },
    { Own(0x1407), 100, nullptr },
    { Own(0x1408), 100, nullptr },
    { Own(0x1409), 100, nullptr },
    { Own(0x140A), 100, nullptr },
    { Own(0x140B), 100, nullptr },
    { Own(0x1410), 101, nullptr },
    { Own(0x1411), 102, nullptr },
    { Own(0x1420), 120, nullptr },
    { Own(0x1430), 130, nullptr },
    { Own(k_unKelvoProductReceiverBootloader), 30, nullptr },
};

const ControllerFamilyRow_t k_ControllerTable[] = {
#include "common/hid/controllertable_rows.inc"
    // The maker's rows of the second table (some are shadowed by the first table).
    { Own(k_unKelvoProductWiredControllerB), 2, nullptr },
    { Own(k_unKelvoProductWiredController), 2, nullptr },
    { Own(k_unKelvoProductWirelessReceiver), 2, nullptr },
    { Own(k_unKelvoProductBLEController), 2, nullptr },
    { Own(0x1100), 2, nullptr },
    { Own(0x1110), 3, nullptr },
    { Own(0x1111), 3, nullptr },
    { Own(k_unKelvoProductBLEControllerB), 4, nullptr },
    { Own(k_unKelvoProductReceiverB1), 10, nullptr },
    { Own(k_unKelvoProductReceiverB2), 10, nullptr },
    { Own(k_unKelvoProductReceiverB3), 10, nullptr },
    { Own(0x1302), 10, nullptr },
    { Own(k_unKelvoProductReceiverBootloader), 30, nullptr },
};

const ControllerFamilyRow_t *Find(uint32_t unKey)
{
    for (const ControllerFamilyRow_t &row : k_OwnControllerTable)
        if (row.id == unKey)
            return &row;
    for (const ControllerFamilyRow_t &row : k_ControllerTable)
        if (row.id == unKey)
            return &row;
    return nullptr;
}

bool In(int n, std::initializer_list<int> list)
{
    for (int x : list)
        if (x == n)
            return true;
    return false;
}

} // namespace

int LookupControllerType(uint16_t unVendorID, uint16_t unProductID)
{
    const ControllerFamilyRow_t *pRow = Find(Id(unVendorID, unProductID));
    return pRow ? pRow->family : k_nControllerFamilyUnknown;
}

const char *GetControllerTypeName(uint16_t unVendorID, uint16_t unProductID)
{
    const ControllerFamilyRow_t *pRow = Find(Id(unVendorID, unProductID));
    return pRow ? pRow->name : nullptr;
}

const ControllerFamilyRow_t *GetOwnControllerTable(size_t *pnRows)
{
    if (pnRows)
        *pnRows = sizeof(k_OwnControllerTable) / sizeof(k_OwnControllerTable[0]);
    return k_OwnControllerTable;
}

const ControllerFamilyRow_t *GetControllerTable(size_t *pnRows)
{
    if (pnRows)
        *pnRows = sizeof(k_ControllerTable) / sizeof(k_ControllerTable[0]);
    return k_ControllerTable;
}

bool BIsXboxFamily(int n) { return In(n, {31, 32, 46}); }
bool BIsPlayStationFamily(int n) { return In(n, {33, 34, 45, 48}); }
bool BIsSwitchFamily(int n) { return In(n, {38, 42, 51, 52}); }
bool BIsSwitchOrJoyConPairFamily(int n) { return In(n, {38, 41, 42, 51, 52}); }
bool BIsJoyConFamily(int n) { return In(n, {39, 40, 41}); }
bool BIsPS4Family(int n) { return n == 34; }
bool BIsFamily30To33(int n) { return n >= 30 && n <= 33; }
bool BIsOwnFamilyA(int n) { return In(n, {2, 3}); }
bool BIsOwnFamilyB(int n) { return In(n, {4, 5}); }
bool BIsOwnFamilyC(int n) { return In(n, {2, 3, 4, 5, 10}); }
bool BIsOwnFamilyD(int n) { return In(n, {4, 5, 10, 100, 130}); }
bool BIsOwnFamilyE(int n) { return In(n, {100, 101, 102, 120, 130}); }
bool BIsOwnOrFamily43(int n) { return In(n, {2, 3, 4, 5, 10, 20, 43}); }
bool BIsOwnOrSpecialFamily(int n) { return In(n, {43, 49, 50}) || BIsOwnOrFamily43(n) || BIsOwnFamilyE(n); }
bool BIsOwnFamilyEOrLegacy(int n) { return BIsOwnFamilyE(n) || In(n, {4, 5, 43}); }

bool BIsOwnWirelessReceiver(uint16_t unVendorID, uint16_t unProductID)
{
    return unVendorID == k_unKelvoVendorID &&
           In(unProductID, {k_unKelvoProductReceiverB1, k_unKelvoProductReceiverB2, k_unKelvoProductReceiverB3});
}

bool BIsOwnProductPairX(uint16_t unVendorID, uint16_t unProductID)
{
    return unVendorID == k_unKelvoVendorID && In(unProductID, {k_unKelvoProductPairX1, k_unKelvoProductPairX2});
}

bool BIsOwnProductPairY(uint16_t unVendorID, uint16_t unProductID)
{
    return unVendorID == k_unKelvoVendorID && In(unProductID, {k_unKelvoProductPairY1, k_unKelvoProductPairY2});
}

bool BIsSonyListedProduct(uint16_t unVendorID, uint16_t unProductID)
{
    return unVendorID == 0x054C && In(unProductID, {0x05C4, 0x09CC, 0x0BA0, 0x0CE6, 0x0DF2});
}

bool BIsSwitchExtrasExempt(uint16_t unVendorID, uint16_t unProductID)
{
    return unVendorID == 0x2E8A && In(unProductID, {0x10C6, 0x10DD, 0x10DF, 0x10E0});
}

int GetFamilyReportRate(int n)
{
    if (In(n, {4, 5, 10, 34, 45, 48}))
        return 250;
    if (In(n, {38, 39, 40, 41, 51}))
        return 208;
    if (n == 21)
        return 240;
    return 200;
}

int GetFamilyReportInterval(int n)
{
    return 1000000 / GetFamilyReportRate(n);
}

int GetFamilyGyroRange(int n)
{
    return n == 43 ? 1000 : 2000;
}

int GetFamilyClassMask(int n)
{
    if (BIsXboxFamily(n))
        return 2;
    if (BIsPlayStationFamily(n))
        return 1;
    if (BIsSwitchFamily(n) || BIsJoyConFamily(n))
        return 8;
    if (BIsOwnOrFamily43(n))
        return 0;
    if (BIsOwnOrSpecialFamily(n))
        return 4096;
    return 4;
}

int GetControllerClassMask(uint16_t unVendorID, uint16_t unProductID)
{
    return GetFamilyClassMask(LookupControllerType(unVendorID, unProductID));
}

bool BFamilyMatchesClassMask(int n, int nMask)
{
    if (n == 20)
        return false;
    if (BIsOwnOrSpecialFamily(n))
        return true;
    return (nMask & GetFamilyClassMask(n)) != 0;
}

int GetFamilyGlyphFamily(int n)
{
    if (In(n, {4, 5, 10}))
        return 4;
    if (n == 39)
        return 40;
    if (In(n, {41, 51}))
        return 38;
    if (In(n, {46, 49}))
        return 32;
    if (n == 48)
        return 45;
    return n;
}

int GetFamilyTuningValue(int n, uint16_t unVendorID, int nKind)
{
    if (unVendorID == 0x33DD) {
        if (In(nKind, {1, 2, 3, 6}))
            return 0;
        if (nKind == 27)
            return 2048;
    }
    if (n == 102)
        return 2048;
    if (n > 50)
        return 8192;
    if (In(n, {10, 34}))
        return 4096;
    if (In(n, {30, 31, 32, 33, 45, 46, 48}))
        return 10000;
    if (n == 50)
        return 4600;
    return 8192;
}

void GetFamilyTuningPair(int n, float *pflFirst, float *pflSecond)
{
    float a = 11.0f, b = 100.0f;
    if (n == 10) {
        a = 0.75f;
        b = 6.0f;
    } else if (In(n, {38, 39, 40, 41, 44, 51})) {
        a = 5.0f;
        b = 9.1f;
    } else if (In(n, {45, 48})) {
        a = 0.5f;
        b = 12.0f;
    } else if (n == 34) {
        a = 11.5f;
        b = 105.0f;
    }
    if (pflFirst)
        *pflFirst = a;
    if (pflSecond)
        *pflSecond = b;
}

bool BAreFamiliesRelated(int a, int b)
{
    if (a == b)
        return true;
    if (In(a, {2, 3}))
        return In(b, {2, 3, 4, 5, 10});
    if (In(a, {4, 5, 10, 100, 130}))
        return In(b, {4, 5, 10, 100, 130});
    if (In(a, {30, 31, 32, 33}))
        return In(b, {30, 31, 32, 33, 46, 49, 50, 21});
    if (a == 34)
        return In(b, {4, 5, 10, 45, 48, 100, 130});
    if (a == 38)
        return In(b, {41, 42, 49, 50, 51, 52, 101, 102, 120, 21});
    if (In(a, {41, 42, 51, 52}))
        return In(b, {38, 41, 42, 51, 52});
    return false;
}
