// The built-in UI font data: the enciphered font package of the default family and the two
// faces of the second built-in family. The bytes are linked into the program at build time
// (tools/fontpacker makes the package from Debian's Noto faces).
#pragma once

#include "kbase/ktypes.h"

// The package entries are enciphered with AES-CBC (IV block first) under this key. It keeps
// the fonts from being lifted out of the binary as plain files; it protects no user data.
constexpr uint32 k_cubUIFontPackageKey = 32;
extern const uint8 k_rgubUIFontPackageKey[k_cubUIFontPackageKey];
// The key used to open the package: a setting whose default is the key above (a build that
// packs with another key sets it before the first font load).
void SetUIFontPackageKey(const uint8 (&rgubKey)[k_cubUIFontPackageKey]);
// The key set, else the default; never null.
const uint8 *GetUIFontPackageKey();

// The package's file name for each style and what the packer names the faces it packs.
constexpr const char *k_pszUIFontPackageRegularName = "RarezeSans-Medium.otf";
constexpr const char *k_pszUIFontPackageBoldName = "RarezeSans-Bold.otf";

// Linked-in bytes; an empty span (size 0) when the build had no package, reported by no
// failure here (loading from it then finds nothing).
struct UIFontBlob_t {
    const uint8 *m_pData;
    uint32 m_cubData;
};
UIFontBlob_t GetBuiltInFontPackage();
UIFontBlob_t GetBuiltInRobotoMedium();
UIFontBlob_t GetBuiltInRobotoBold();
