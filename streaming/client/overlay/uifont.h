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

// Number of times the built-in package has been deciphered (for tests); 0 when it never was.
int GetUIFontPackageLoadCountForTesting();
