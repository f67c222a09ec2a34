// The key of the built-in font package (see uifontpackage.h).
#include "streaming/client/overlay/uifontpackage.h"

const uint8 k_rgubUIFontPackageKey[k_cubUIFontPackageKey] = {
    0x5b, 0x1e, 0xc4, 0x92, 0x07, 0x7d, 0xe3, 0x38, 0xa9, 0x60, 0x2f, 0xd1, 0x84, 0x4b, 0x16, 0xfa,
    0x3c, 0x95, 0x71, 0x0e, 0xb8, 0x26, 0x5f, 0xcd, 0x43, 0x9a, 0xe7, 0x12, 0x68, 0xb0, 0x0d, 0x7e,
};

namespace
{
uint8 s_rgubPackageKey[k_cubUIFontPackageKey];
bool s_bPackageKeySet = false;
}

void SetUIFontPackageKey(const uint8 (&rgubKey)[k_cubUIFontPackageKey])
{
    for (uint32 i = 0; i < k_cubUIFontPackageKey; ++i)
        s_rgubPackageKey[i] = rgubKey[i];
    s_bPackageKeySet = true;
}

const uint8 *GetUIFontPackageKey()
{
    return s_bPackageKeySet ? s_rgubPackageKey : k_rgubUIFontPackageKey;
}
