// tstdlib string tools: bounded copy and formatting, comparison and search, numbers and hex text,
// paths, Unicode cleaning and conversion, UUID text and edit distance.
//
// Every function works on caller-owned buffers. A capacity always counts the terminating NUL,
// every result is NUL-terminated when the capacity is at least 1, text that does not fit is cut
// without error, and nothing allocates unless it says so. Narrow strings are UTF-8, wide strings
// are UTF-32 in wchar_t, UTF-16 lives in arrays of uint16.
//
// The functions that take or fill kutil vectors (splitting, joining, number lists) are declared
// in tstdlib/strsplit.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cwchar>

#include "kbase/ktypes.h"

class CUtlString;

#define COPY_ALL_CHARACTERS -1

inline bool V_isempty(const char *psz) { return psz == nullptr || psz[0] == '\0'; }
inline bool V_isempty(const wchar_t *psz) { return psz == nullptr || psz[0] == L'\0'; }

// ---------------------------------------------------------------------------------------------
// Bounded copy, concatenation and formatting
// ---------------------------------------------------------------------------------------------
void V_strncpy(char *pDest, const char *pSrc, uint64 maxLen);
void V_strcat(char *dest, const char *src, int32 maxLen);
char *V_strncat(char *pDest, const char *pSrc, uint64 destBufferSize, int32 maxCharsToCopy = COPY_ALL_CHARACTERS);
// Allocated with new[]; release with delete[].
char *V_strndup(const char *pSrc, int32 maxLen);

int V_vsnprintf(char *pDest, uint64 bufferLen, const char *pFormat, va_list params);
int V_snprintf(char *pDest, uint64 bufferLen, const char *pFormat, ...) KBASE_PRINTF_FORMAT(3, 4);
int V_vsnprintfRet(char *pDest, uint64 bufferLen, const char *pFormat, va_list params, bool *pbTruncated);
int V_vsnprintfcat(char *pDest, int32 maxLen, const char *pFormat, va_list params);
int V_snprintfcat(char *pDest, int32 maxLen, const char *pFormat, ...) KBASE_PRINTF_FORMAT(3, 4);
char *V_snprintfAtCursor(char *pBuffer, char *pCursor, int32 maxLen, const char *pFormat, ...) KBASE_PRINTF_FORMAT(4, 5);

// Formatting into a fixed array: the capacity is the array's size.
template <size_t N>
inline int V_sprintf_safe(char (&dest)[N], const char *pFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
template <size_t N>
inline int V_sprintf_safe(char (&dest)[N], const char *pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    int r = V_vsnprintf(dest, N, pFormat, args);
    va_end(args);
    return r;
}

// Cursor operations: *pCursor is the index where the next text goes.
void V_StrCopyAt(char *pBuffer, const char *pSrc, uint64 capacity, uint64 *pCursor, int64 maxChars = -1);
char *V_StrAppendAtPtr(char *pBuffer, char *pDest, const char *pSrc, uint64 capacity);
// Like V_StrCopyAt, but the cursor advances by the whole source length even when the text is cut.
void V_StrCopyAtCounted(char *pBuffer, const char *pSrc, uint64 capacity, uint64 *pCursor, int64 maxChars = -1);

void V_wcsncpy(wchar_t *pDest, const wchar_t *pSrc, int32 maxLenInBytes);
void V_wcscat(wchar_t *dest, const wchar_t *src, int32 maxLenInBytes);
wchar_t *V_wcsncat(wchar_t *pDest, const wchar_t *pSrc, int64 maxLenInChars, int32 maxCharsToCopy = COPY_ALL_CHARACTERS);
int V_vsnwprintf(wchar_t *pDest, uint64 maxLenInChars, const wchar_t *pFormat, va_list params);

int V_strnlen(const char *psz, int32 maxLen);
const char *V_strnchr(const char *psz, char c, int32 maxLen);
void V_memcpyLarge(void *pDest, const void *pSrc, size_t count);
// The path V_memcpyLarge takes on processors without fast string moves (tested and measured on
// every machine through this name).
void V_memcpyLargeStreaming(void *pDest, const void *pSrc, size_t count);

// ---------------------------------------------------------------------------------------------
// Comparison, search, case and trimming
// ---------------------------------------------------------------------------------------------
int V_strncmp(const char *s1, const char *s2, uint64 count);
int V_strnicmp(const char *s1, const char *s2, uint64 count);
int V_ComparePath(const char *s1, const char *s2);
int V_StrCmpToShorter(const char *pStr1, const char *pStr2);
int V_StrICmpToShorter(const char *pStr1, const char *pStr2);
int V_wcsicmp(const wchar_t *s1, const wchar_t *s2);
int V_wcsnicmp(const wchar_t *s1, const wchar_t *s2, int32 count);

const char *V_stristr(const char *pStr, const char *pSearch);
char *V_stristr(char *pStr, const char *pSearch);
const char *V_strnistr(const char *pStr, const char *pSearch, int32 count);
const char *V_strirstr(const char *pchHaystack, const char *pchNeedle);
int V_StrIndexOf(const char *pchString, const char *pchSearch);
int V_StrIndexOfChar(const char *pchString, char ch);
bool V_StrInCommaList(const char *pchWord, const char *pchList);

const char *V_AfterPrefixCaseless(const char *str, const char *prefix);
const char *V_AfterPrefix(const char *str, const char *prefix);
const char *V_FindSuffixCaseless(const char *str, const char *suffix);
const char *V_FindSuffix(const char *str, const char *suffix);

char *V_strlower(char *str);
char *V_strupr(char *str);
char *V_StrToLowerLocale(char *str);
char *V_StrToUpperLocale(char *str);
char V_CharToLower(char c);
char V_CharToUpper(char c);
bool V_HasNoUpperCase(const char *str);

// Recursive at every '*': exponential on crafted patterns. Only for patterns the program itself
// supplies, never for patterns that come from outside.
bool V_WildcardMatch(const char *pattern, const char *str, bool bCaseSensitive);
bool V_MatchHostWildcard(const char *pattern, const char *host);

void V_StripTrailingWhitespace(char *str);
int V_StrTrim(char *str);
int V_StrTrimSpaces(char *str);
void V_StripChar(char *str, char ch);
void V_ReplaceChar(char *str, char from, char to);
bool V_StringIsNumber(const char *str);
void V_StrSlice(const char *pSrc, int32 start, int32 end, char *pDest, int32 destSize);
void V_StrLeft(const char *pSrc, int32 count, char *pDest, int32 destSize);
void V_StrRight(const char *pSrc, int32 count, char *pDest, int32 destSize);
bool V_StrSubst(const char *pIn, const char *pMatch, const char *pReplacement, int32 maxReplacements,
                char *pOut, int32 outCapacity, bool bCaseSensitive);
bool V_StrSubstInPlace(char *pszString, int32 capacity, const char *pMatch, const char *pReplacement,
                       bool bCaseSensitive);
const char *V_SkipArticle(const char *str);
const wchar_t *V_SkipArticleW(const wchar_t *str);
bool V_MakeSortableName(const char *pszName, CUtlString *pOut);

// ---------------------------------------------------------------------------------------------
// Number, size and hex text
// ---------------------------------------------------------------------------------------------
int V_atoi(const char *str, const char **ppEnd = nullptr);
float V_atof(const char *str, const char **ppEnd = nullptr);
int64 V_atoi64(const char *str);
uint64 V_atoui64(const char *str);
int64 V_strtoi64(const char *str, char **ppEnd, int base);
uint64 V_strtoui64(const char *str, char **ppEnd, int base);
int64 V_wcstoi64(const wchar_t *str, wchar_t **ppEnd, int base);
uint64 V_wcstoui64(const wchar_t *str, wchar_t **ppEnd, int base);
int64 tstdlib_wcstoi64(const wchar_t *str, wchar_t **ppEnd, int base);
uint64 tstdlib_wcstoui64(const wchar_t *str, wchar_t **ppEnd, int base);

// Results live in 8 rotating 32-byte slots of the calling thread: valid until 8 further calls on
// that thread.
const char *V_PrettyPrintSize(int precision, bool bBase1024, bool bBitRate, float value);
const char *V_PrettyPrintNumber(int64 value, int minWidth = 0);

// The value 0-15 of a hexadecimal digit of either case; -1 for any other character.
int V_HexCharToNibble(char c);
void V_hextobinary(const char *pHex, int maxHexChars, uint8 *pOut, int outSize);
void V_hextobinaryW(const wchar_t *pHex, int maxHexChars, uint8 *pOut, int outSize);
void V_binarytohex(const uint8 *pIn, int inputBytes, char *pOut, int outSize);
bool V_IsHexString(const char *psz, int len);
bool V_IsHexStringW(const wchar_t *psz, int len);

// ---------------------------------------------------------------------------------------------
// Paths and file names ('/' separated)
// ---------------------------------------------------------------------------------------------
const char *V_UnqualifiedFileName(const char *path);
int V_StripFilename(char *path);
bool V_ExtractFilePath(const char *path, char *dest, int destSize);
void V_FileBase(const char *in, char *out, int maxlen);
const char *V_GetFileExtension(const char *path);
void V_ExtractFileExtension(const char *path, char *dest, int destSize);
void V_StripExtension(const char *in, char *out, int outSize);
void V_DefaultExtension(char *path, const char *extension, int pathStringLength);
void V_SetExtension(char *path, const char *extension, int pathStringLength);
int V_StripTrailingSlash(char *ppath);
bool V_StripLastDir(char *dirName, int maxlen);

void V_FixSlashes(char *pname, char separator = '/');
void V_FixSlashesCopy(const char *pSrc, char *pDest, size_t count, char separator = '/');
void V_FixDoubleSlashes(char *pStr);
bool V_RemoveDotSlashes(char *pFilename, char separator = '/');
bool V_NormalizePath(char *pDest, int destSize, const char *pSrc, char separator, bool bLowerCase);
void V_AppendSlash(char *pStr, int strSize);
void V_ComposeFileName(const char *path, const char *filename, char *dest, int destSize);

bool V_IsAbsolutePath(const char *pPath);
bool V_CheckAbsolutePath(const char *pPath);
void V_MakeAbsolutePath(char *pOut, int outLen, const char *pPath, const char *pStartingDir = nullptr);
bool V_MakeRelativePath(const char *pFullPath, const char *pDirectory, char *pRelativePath, int relativePathBufferSize);
bool V_GetCurrentDirectory(char *pOut, int maxLen);
bool V_SetCurrentDirectory(const char *pDirName);

bool V_IsInvalidFileNameChar(char ch, bool bPath, const char *pExtraInvalid = nullptr, int extraCount = 0);
bool V_FileNameHasInvalidChars(const char *pchName, const char *pExtraInvalid = nullptr);
bool V_PathHasInvalidChars(const char *pchPath, const char *pExtraInvalid = nullptr);
void V_SanitizeFileName(char *pchFileName, char replacement, const char *pExtraInvalid = nullptr);
void V_SanitizeFileNameCopy(const char *pchFileName, char replacement, char *pchOut, int ccMax,
                            const char *pExtraInvalid = nullptr);
void V_StripIllegalFileNameChars(char *pchName, bool bRemoveNonASCII);

// Splitting, joining and command-line quoting that need no vectors (the rest: strsplit.h).
uint32 V_QuoteArgPosix(char *pDest, uint64 maxLen, const char *pArg);
uint32 V_QuoteArgWindows(char *pDest, uint64 maxLen, const char *pArg);
bool V_BackslashEscape(char *pDest, int destSize, const char *pSrc, bool bDoubleQuoted);

// ---------------------------------------------------------------------------------------------
// Unicode text cleaning, line breaks, code pages, UUID text and edit distance
// ---------------------------------------------------------------------------------------------
bool V_IsDirectionalControl(int32 cp);
bool V_IsInvisibleChar(int32 cp);
bool V_IsConnectingUnderscore(int32 cp);
bool V_IsEastAsianChar(int32 cp);
bool V_IsWhitespaceW(int32 cp);
bool V_IsSpaceChar(int32 cp);

bool V_UTF8TrimWhitespace(char *str);
bool V_UTF8TrimWhitespaceAndInvisible(char *str);
bool V_UTF8RemoveInvisible(char *str);
bool V_UTF8RemoveControlChars(char *str);
bool V_WideTrimWhitespace(wchar_t *str);
bool V_WideTrimWhitespaceAndInvisible(wchar_t *str);
bool V_WideRemoveControlChars(wchar_t *str);
int V_ReplaceHomoglyphs(const char *pSrc, char *pDest, int destSize);

bool V_CanEndLine(int32 cp);
bool V_CanStartLine(int32 cp);
bool V_CanBreakLineBetween(int32 prev, int32 next);

int V_CP1252ToUTF8(const char *pSrc, int srcLen, char *pDest, int destSizeInBytes);
int V_CP437ToUTF8(const char *pSrc, int srcLen, char *pDest, int destSizeInBytes);

struct UUID_t
{
    uint32 m_unPart1;
    uint16 m_unPart2;
    uint16 m_unPart3;
    uint8 m_rgubPart4[8];
};
// Forms: 0 braced, 1 braced or plain (reading) / braced (writing), 2 plain hyphenated, 3 bare hex.
bool V_ConvertStringToUUID(const char *pszText, int form, UUID_t *pOut);
bool V_ConvertStringToUUIDW(const wchar_t *pszText, int form, UUID_t *pOut);
bool V_ConvertUUIDToString(const UUID_t *pUUID, int form, char *pDest, int destSize);
bool V_ConvertUUIDToStringW(const UUID_t *pUUID, int form, wchar_t *pDest, int destSizeInChars);

int V_UTF8EditDistance(const char *pA, const char *pB, bool *pbError = nullptr);

// ---------------------------------------------------------------------------------------------
// Unicode conversions. Sizes and results are in bytes, terminator included; 0 = nothing usable.
// A null destination measures. Invalid characters become '?' unless a flag says otherwise.
// ---------------------------------------------------------------------------------------------
enum
{
    STRINGCONVERT_FLAG_DROP_INVALID = 1,
    STRINGCONVERT_FLAG_FAIL_ON_INVALID = 2,
    STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE = 8,
};

bool V_IsValidCodePoint(int32 cp);
int V_UTF8CharLength(int32 cp);
int V_UTF16CharLength(int32 cp);
int V_UTF32CharToUTF8(int32 cp, char *pOut);
int V_UTF32CharToUTF16(int32 cp, uint16 *pOut);
int V_UTF8CharToUTF32(const char *pIn, int32 *pCp, bool *pbInvalid);
int V_UTF16CharToUTF32(const uint16 *pIn, int32 *pCp, bool *pbInvalid);

int V_UTF8ToUTF16(const char *pSrc, uint16 *pDest, int destSizeInBytes, int flags = 0);
int V_UTF8ToUTF32(const char *pSrc, wchar_t *pDest, int destSizeInBytes, int flags = 0);
int V_UTF16ToUTF8(const uint16 *pSrc, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF16ToUTF32(const uint16 *pSrc, wchar_t *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF8(const wchar_t *pSrc, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF16(const wchar_t *pSrc, uint16 *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF8Counted(const wchar_t *pSrc, int srcCount, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF16Counted(const wchar_t *pSrc, int srcCount, uint16 *pDest, int destSizeInBytes, int flags = 0);

int V_UTF8ToUTF8InPlace(char *psz, int flags = 0);
int V_UTF16ToUTF16InPlace(uint16 *psz, int flags = 0);
int V_UTF32ToUTF32InPlace(wchar_t *psz, int flags = 0);

bool V_IsValidUTF8(const char *psz);
bool V_IsValidUTF16(const uint16 *psz);
bool V_IsValidUTF32(const wchar_t *psz);
int V_UTF8CharCount(const char *psz);
int V_UTF16CharCount(const uint16 *psz);
int V_UTF32CharCount(const wchar_t *psz);
const char *V_UTF8Advance(const char *psz, int n);
const uint16 *V_UTF16Advance(const uint16 *psz, int n);
const wchar_t *V_UTF32Advance(const wchar_t *psz, int n);
