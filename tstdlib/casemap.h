// Unicode case mapping (Unicode 8.0 data): simple (one code point to one) and full (up to three,
// with the Greek final-sigma rule) upper- and lower-casing of UTF-8, UTF-16 and UTF-32 text,
// and a letter test for a fixed set of scripts. Sizes, flags and results follow the Unicode
// conversions of tstdlib/strtools.h.
#pragma once

#include "kbase/ktypes.h"

enum {
    STRINGCASE_FLAG_UPPER = 1,
    STRINGCASE_FLAG_FULL = 8,
    STRINGCASE_FLAG_TURKISH = 16, // not supported: asserted absent, otherwise ignored
};

struct CaseExpansion {
    int32 items[3];
    uint8 next;
    uint8 count;
    uint8 pending_length;
};

// The simple mapping of one code point; a code point without one (or outside Unicode) comes back
// as it is. Never fails.
int32 V_UnicodeCharToUpper(int32 cp);
int32 V_UnicodeCharToLower(int32 cp);
// The full mapping into pExpansion->items (count set, the rest zeroed); returns how many code
// points (1 to 3). Never fails: a code point without a mapping is its own one item.
int V_UnicodeCharToUpperFull(int32 cp, CaseExpansion *pExpansion);
int V_UnicodeCharToLowerFull(int32 cp, CaseExpansion *pExpansion);
// Whether cp is a letter (or a full-width digit) of the scripts the fonts carry; false for
// anything else.
bool V_IsSupportedLetter(int32 cp);

// The string converters. As the Unicode conversions of tstdlib/strtools.h: a null destination
// measures; text that does not fit is cut before a character (or expansion part) that does not;
// the result is the size written, terminator included, or with STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE
// the size the whole text needs. 0 when the destination has no room for one unit (nothing
// written), for a null source (after a failed assertion, nothing written), and with
// STRINGCONVERT_FLAG_FAIL_ON_INVALID for an invalid character (an empty destination). The Full
// forms keep an expansion cut between calls in *pExpansion.
int V_UTF8ToUpper(const char *pSrc, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF8ToLower(const char *pSrc, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF8ToUpperFull(const char *pSrc, char *pDest, int destSizeInBytes, int flags, CaseExpansion *pExpansion);
int V_UTF8ToLowerFull(const char *pSrc, char *pDest, int destSizeInBytes, int flags, CaseExpansion *pExpansion);
int V_UTF16ToUpper(const uint16 *pSrc, uint16 *pDest, int destSizeInBytes, int flags = 0);
int V_UTF16ToLower(const uint16 *pSrc, uint16 *pDest, int destSizeInBytes, int flags = 0);
int V_UTF16ToUpperFull(const uint16 *pSrc, uint16 *pDest, int destSizeInBytes, int flags, CaseExpansion *pExpansion);
int V_UTF16ToLowerFull(const uint16 *pSrc, uint16 *pDest, int destSizeInBytes, int flags, CaseExpansion *pExpansion);
int V_UTF32ToUpper(const wchar_t *pSrc, wchar_t *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToLower(const wchar_t *pSrc, wchar_t *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUpperFull(const wchar_t *pSrc, wchar_t *pDest, int destSizeInBytes, int flags, CaseExpansion *pExpansion);
int V_UTF32ToLowerFull(const wchar_t *pSrc, wchar_t *pDest, int destSizeInBytes, int flags, CaseExpansion *pExpansion);

// Choose the converter by the case flags. UTF-8 sizes and results are bytes, UTF-16 16-bit
// units, UTF-32 32-bit units. Failures as the converters above; the Turkish flag, a source that
// is the destination and flag sets other than lower, upper and their full forms fail an
// assertion (the last then converts to simple upper case).
int V_UTF8ChangeCase(const char *pSrc, char *pDest, int destSizeInBytes, int nStringCaseFlags, int flags = 0);
int V_UTF16ChangeCase(const uint16 *pSrc, uint16 *pDest, int destSizeInUnits, int nStringCaseFlags, int flags = 0);
int V_UTF32ChangeCase(const wchar_t *pSrc, wchar_t *pDest, int destSizeInUnits, int nStringCaseFlags, int flags = 0);

class CUtlSSOString;
class CUtlString;
template <typename T> class CUtlVector;

// In-place forms over kutil containers; each returns the size result of the conversion (bytes
// for the strings, units for the wide array). A failed conversion leaves the content unchanged.
int V_SSOStringChangeCase(CUtlSSOString &str, int nStringCaseFlags, int flags = 0);
int V_UtlStringChangeCase(CUtlString &str, int nStringCaseFlags, int flags = 0);
int V_WideVectorChangeCase(CUtlVector<wchar_t> &vec, int nStringCaseFlags, int flags = 0);
