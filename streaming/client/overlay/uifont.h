// The UI font operations of the overlay library (CUIFont's store operations live beside the
// built-in font data here; the family choice is in tstdlib/langs.h).
#pragma once

#include "kbase/ktypes.h"
#include "tstdlib/langs.h"

// Replaces the package file name that fills style 0 (regular) or 1 (bold); other styles are
// ignored.
void SetInternalFontFileName(const char *pszName, int nStyle);

// Saves a downloaded font file for the family: only bytes that open as a font are written (a
// completed download can be an error page), to the family's file path. True when saved.
bool BSaveDownloadedFontFile(const CUIFont &font, const void *pData, uint64 cubData);

// A font of this machine for a locale whose family is a download (CJK, Thai), for when the
// family's file is not there: fontconfig's match for the family's name, or else a font that
// covers the locale's language (ja, ko, th, zh-cn, zh-tw). True, with the file and its face
// registered for the family, when one was found: the store then loads it (LoadFontData) until
// the family's own file is there. False, registering nothing, when the family is not a download
// or no installed font serves it. Main thread.
bool BUseSystemFontForLocale(const CUIFont &font, const char *pszLocaleCode);
// The face of the store's file to open (a font collection holds several, the system's CJK file
// one per language); 0 for single-face files and the built-in fonts. Never fails.
int GetInternalFontFaceIndex();

// A read-only stream over the default family's data for the style (bold for style 1 when the
// package has it, else regular), held apart from the font store: the overlays draw with it the
// characters the current family has no glyph for. The package is deciphered on the first call
// and its two faces kept for the process; the stream reads them in place and stays valid. Null
// (SDL's error set) when the package does not load (the next call tries again) or holds no data
// for the style. Main thread.
SDL_RWops *OpenFallbackFontStream(int nStyle);

// Number of times the built-in package has been deciphered (for tests); 0 when it never was.
int GetUIFontPackageLoadCountForTesting();
