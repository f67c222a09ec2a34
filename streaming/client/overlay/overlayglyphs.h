// The built-in glyph images that layouts and dialogs name: SVG documents and a few PNG and
// JPEG pictures, each with a layout size and a nine-grid flag.
#pragma once

#include "kbase/ktypes.h"

// Image bytes as an element stores them. The bytes are not owned by the record.
struct OverlayImageSource_t {
    const void *m_pData = nullptr; // the encoded document; null for no image
    uint64 m_cubData = 0;          // exact byte length (no terminating NUL counted)
    int32 m_nWidth = 0;            // natural (design) size in pixels; 0 when none
    int32 m_nHeight = 0;
    bool m_bNineGrid = false;      // draw as a nine-part frame
};

struct OverlayGlyph_t {
    const char *m_pszName;
    OverlayImageSource_t m_Source;
};

constexpr int k_nOverlayGlyphs = 105;

// The glyph of that name (ASCII case-insensitive, whole name), or null.
const OverlayImageSource_t *FindOverlayGlyph(const char *pszName);
// The embedded image lookup that layouts and code use: FindOverlayGlyph, null after a
// "Couldn't find image <name>" log line when there is no such image.
const OverlayImageSource_t *FindOverlayImage(const char *pszName);

// The table in its fixed order (for contact sheets and checks of the artwork): k_nOverlayGlyphs
// entries; never null.
const OverlayGlyph_t *GetOverlayGlyphTable();
