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

int32 V_UnicodeCharToUpper(int32 cp);
int32 V_UnicodeCharToLower(int32 cp);
int V_UnicodeCharToUpperFull(int32 cp, CaseExpansion *pExpansion);
int V_UnicodeCharToLowerFull(int32 cp, CaseExpansion *pExpansion);
bool V_IsSupportedLetter(int32 cp);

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
// units, UTF-32 32-bit units.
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
