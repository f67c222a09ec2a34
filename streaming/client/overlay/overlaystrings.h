// Texts of the overlay layouts: a layout names a key, the key selects an English text, and the
// English text is translated through the current language's catalogue.
#pragma once

constexpr int k_nOverlayStrings = 35;

struct OverlayString_t {
    const char *m_pszKey;
    const char *m_pszEnglish;
};

// The text to show for a key (ASCII case-insensitive); an unknown key is returned as written
// and a null key gives "", so the lookup never fails. The result is never freed by the caller.
const char *LocalizeOverlayString(const char *pszKey);

// The built-in table of keys and English texts (for checks of the catalogue); never null.
const OverlayString_t *GetOverlayStringTable();
