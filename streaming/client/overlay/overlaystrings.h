// Texts of the overlay layouts: a layout names a key, the key selects an English text, and the
// English text is translated through the current language's catalogue.
#pragma once

constexpr int k_nOverlayStrings = 35;

struct OverlayString_t {
    const char *m_pszKey;
    const char *m_pszEnglish;
};

// The text to show for a key (ASCII case-insensitive); an unknown key is returned as written.
// The result is never freed by the caller.
const char *LocalizeOverlayString(const char *pszKey);

const OverlayString_t *GetOverlayStringTable();
