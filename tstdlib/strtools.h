// tstdlib string tools: bounded copy and formatting, comparison and search, numbers and hex text,
// paths, Unicode cleaning and conversion, UUID text and edit distance.
//
// Every function works on caller-owned buffers. A capacity always counts the terminating NUL,
// every result is NUL-terminated when the capacity is at least 1, text that does not fit is cut
// without error, and nothing allocates unless it says so. Narrow strings are UTF-8, wide strings
// are UTF-32 in wchar_t, UTF-16 lives in arrays of uint16. A null argument where text is
// expected fails an assertion (silent: see kbase/dbg.h) and the function then does what it says
// for that case; nothing here logs.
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

inline bool V_isempty(const char *psz) { return psz == nullptr || psz[0] == '\0'; } // true for null too
inline bool V_isempty(const wchar_t *psz) { return psz == nullptr || psz[0] == L'\0'; } // true for null too

// ---------------------------------------------------------------------------------------------
// Bounded copy, concatenation and formatting
// ---------------------------------------------------------------------------------------------
// Nothing is written for a capacity of 0 or a null destination; a null source gives "".
void V_strncpy(char *pDest, const char *pSrc, uint64 maxLen);
// Appends within maxLen; nothing for null arguments, maxLen < 1, or a dest not terminated within
// maxLen.
void V_strcat(char *dest, const char *src, int32 maxLen);
// Appends at most maxCharsToCopy characters (all for a negative count) within destBufferSize and
// returns pDest; nothing is appended for null arguments, a size of 0, or a dest not terminated
// within its size.
char *V_strncat(char *pDest, const char *pSrc, uint64 destBufferSize, int32 maxCharsToCopy = COPY_ALL_CHARACTERS);
// Allocated with new[]; release with delete[]. At most maxLen characters (-1: all); a null
// source gives a copy of "". Never null (new throws when out of memory).
char *V_strndup(const char *pSrc, int32 maxLen);

// Bounded formatting: returns the characters in the buffer, which is less than the full text
// when it was cut (V_vsnprintfRet sets *pbTruncated then). An encoding error in a conversion
// ends the text after what came before it, and counts as a cut. A null destination or format,
// or a capacity of 0, gives 0 (an empty text when there is room) after a failed assertion.
int V_vsnprintf(char *pDest, uint64 bufferLen, const char *pFormat, va_list params);
int V_snprintf(char *pDest, uint64 bufferLen, const char *pFormat, ...) KBASE_PRINTF_FORMAT(3, 4);
int V_vsnprintfRet(char *pDest, uint64 bufferLen, const char *pFormat, va_list params, bool *pbTruncated);
// Appends the formatted text behind the text in pDest: the characters appended. -1, nothing
// written, for maxLen < 1, a null destination or one not terminated within maxLen (after a
// failed assertion).
int V_vsnprintfcat(char *pDest, int32 maxLen, const char *pFormat, va_list params);
int V_snprintfcat(char *pDest, int32 maxLen, const char *pFormat, ...) KBASE_PRINTF_FORMAT(3, 4);
// Formats at pCursor (inside pBuffer's maxLen bytes) and returns the cursor after the text;
// pCursor itself, nothing written, for a cursor outside the buffer, maxLen < 1 or null pointers.
char *V_snprintfAtCursor(char *pBuffer, char *pCursor, int32 maxLen, const char *pFormat, ...) KBASE_PRINTF_FORMAT(4, 5);

// Formatting into a fixed array: the capacity is the array's size. As V_vsnprintf: the
// characters in the array, fewer than the text when it was cut or an encoding error ended it.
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

// Cursor operations: *pCursor is the index where the next text goes. At most maxChars characters
// (-1: all) are copied and the cursor stops at the last byte of the capacity when the text is
// cut. A capacity of 0 or a null buffer writes nothing and sets the cursor to 0 (after a failed
// assertion); a null cursor does nothing; a null source copies "".
void V_StrCopyAt(char *pBuffer, const char *pSrc, uint64 capacity, uint64 *pCursor, int64 maxChars = -1);
// As V_StrCopyAt at pDest; returns where the text ends. pDest itself, nothing written, for a
// pDest outside the buffer (after a failed assertion).
char *V_StrAppendAtPtr(char *pBuffer, char *pDest, const char *pSrc, uint64 capacity);
// Like V_StrCopyAt, but the cursor advances by the whole source length even when the text is cut.
void V_StrCopyAtCounted(char *pBuffer, const char *pSrc, uint64 capacity, uint64 *pCursor, int64 maxChars = -1);

// Wide copies with a capacity in bytes: nothing is written with room for less than one
// character, a null destination, or (V_wcscat) a destination not terminated within the room.
void V_wcsncpy(wchar_t *pDest, const wchar_t *pSrc, int32 maxLenInBytes);
void V_wcscat(wchar_t *dest, const wchar_t *src, int32 maxLenInBytes);
// As V_strncat in characters: returns pDest; nothing is appended for null arguments, no room or
// a destination not terminated within it.
wchar_t *V_wcsncat(wchar_t *pDest, const wchar_t *pSrc, int64 maxLenInChars, int32 maxCharsToCopy = COPY_ALL_CHARACTERS);
// As V_vsnprintf in wide characters: the characters in the buffer (a cut text and an encoding
// error both end it early); 0 for a null destination or format or no room.
int V_vsnwprintf(wchar_t *pDest, uint64 maxLenInChars, const wchar_t *pFormat, va_list params);

// The length; -1 when no terminator lies within maxLen bytes, for a null text or a negative
// maxLen.
int V_strnlen(const char *psz, int32 maxLen);
// The first c within maxLen characters (the search ends at the terminator); null when there is
// none or the text is null.
const char *V_strnchr(const char *psz, char c, int32 maxLen);
// memcpy for blocks of a megabyte and more (rep movsb, or the streaming path); never fails,
// and the blocks must not overlap.
void V_memcpyLarge(void *pDest, const void *pSrc, size_t count);
// The path V_memcpyLarge takes on processors without fast string moves (tested and measured on
// every machine through this name).
void V_memcpyLargeStreaming(void *pDest, const void *pSrc, size_t count);

// ---------------------------------------------------------------------------------------------
// Comparison, search, case and trimming
// ---------------------------------------------------------------------------------------------
// Three-way compares (-1, 0, 1; signed bytes), ASCII case ignored by the i forms and the path
// compare (which also takes '\\' as '/'), the wide forms through towupper. A null text sorts
// before any other and equals another null (after a failed assertion); a count of 0 gives 0.
int V_strncmp(const char *s1, const char *s2, uint64 count);
int V_strnicmp(const char *s1, const char *s2, uint64 count);
int V_ComparePath(const char *s1, const char *s2);
// Compares only as far as the shorter text goes: 0 when one is a prefix of the other, and for a
// null text (after a failed assertion); otherwise the difference of the first differing bytes
// (the i form in the locale's lower case).
int V_StrCmpToShorter(const char *pStr1, const char *pStr2);
int V_StrICmpToShorter(const char *pStr1, const char *pStr2);
int V_wcsicmp(const wchar_t *s1, const wchar_t *s2);
int V_wcsnicmp(const wchar_t *s1, const wchar_t *s2, int32 count);

// Searches with the locale's case ignored: the first match (V_strnistr: lying wholly within the
// first count bytes; V_strirstr: the last match). Null when there is none, for a null text
// (after a failed assertion), and, except for V_strirstr, for an empty text or search text;
// V_strirstr finds an empty needle at the end.
const char *V_stristr(const char *pStr, const char *pSearch);
char *V_stristr(char *pStr, const char *pSearch);
const char *V_strnistr(const char *pStr, const char *pSearch, int32 count);
const char *V_strirstr(const char *pchHaystack, const char *pchNeedle);
// The index of the first match; -1 when there is none and, after a failed assertion, for null.
int V_StrIndexOf(const char *pchString, const char *pchSearch);
int V_StrIndexOfChar(const char *pchString, char ch);
// Whether the word is one of the list's comma-separated items (the locale's case ignored, no
// blanks trimmed); false for null.
bool V_StrInCommaList(const char *pchWord, const char *pchList);

// The text after the prefix (the locale's case ignored by the caseless form); null when str does
// not start with it or is null (after a failed assertion). A null or empty prefix fails an
// assertion and matches at the start.
const char *V_AfterPrefixCaseless(const char *str, const char *prefix);
const char *V_AfterPrefix(const char *str, const char *prefix);
// Where the suffix starts in str (ASCII case ignored by the caseless form); null when str does
// not end with it or is null (after a failed assertion). A null or empty suffix fails an
// assertion and is found at the end.
const char *V_FindSuffixCaseless(const char *str, const char *suffix);
const char *V_FindSuffix(const char *str, const char *suffix);

// Case changes in place (ASCII, or the locale's single-byte table); return str, null for null.
char *V_strlower(char *str);
char *V_strupr(char *str);
char *V_StrToLowerLocale(char *str);
char *V_StrToUpperLocale(char *str);
// ASCII letters only; every other byte comes back as it is. Never fails.
char V_CharToLower(char c);
char V_CharToUpper(char c);
// Whether no ASCII capital occurs; true for null and "".
bool V_HasNoUpperCase(const char *str);

// Recursive at every '*': exponential on crafted patterns. Only for patterns the program itself
// supplies, never for patterns that come from outside. Whether the whole of str matches ('*' any
// run, '?' one character; ASCII case ignored unless bCaseSensitive); false for null arguments.
bool V_WildcardMatch(const char *pattern, const char *str, bool bCaseSensitive);
// As V_WildcardMatch for host names, case ignored, with '*' never crossing a '.' and '?' taken
// literally; false for null arguments.
bool V_MatchHostWildcard(const char *pattern, const char *host);

void V_StripTrailingWhitespace(char *str);
// White space (V_StrTrimSpaces: only ' ') off both ends, in place; returns the new length, 0
// for null.
int V_StrTrim(char *str);
int V_StrTrimSpaces(char *str);
void V_StripChar(char *str, char ch);
void V_ReplaceChar(char *str, char from, char to);
// Whether the text is an optional sign followed only by digits and dots (so "", "+" and "1..2"
// count as numbers, "1e5" does not); false for null.
bool V_StringIsNumber(const char *str);
// The characters from start to end (negative positions count from the end, an end past the text
// stops at its end), cut to destSize. An empty result when the range is empty or the source null
// or empty; nothing written for a null destination or destSize below 1.
void V_StrSlice(const char *pSrc, int32 start, int32 end, char *pDest, int32 destSize);
// The first (last) count characters, all of them when count reaches the length; as V_StrSlice
// for the failures.
void V_StrLeft(const char *pSrc, int32 count, char *pDest, int32 destSize);
void V_StrRight(const char *pSrc, int32 count, char *pDest, int32 destSize);
// pIn with each match (at most maxReplacements, all for 0 or less) replaced, into pOut. False
// when the result did not fit: pOut then holds it cut after the last whole part that fitted.
// False with an empty pOut for a null pIn; nothing written for a null pOut or no capacity. A
// null or empty match copies pIn as it is; a null replacement removes.
bool V_StrSubst(const char *pIn, const char *pMatch, const char *pReplacement, int32 maxReplacements,
                char *pOut, int32 outCapacity, bool bCaseSensitive);
// As V_StrSubst with every match, in place (through a temporary of capacity bytes); false when it
// would not fit, the string then unchanged.
bool V_StrSubstInPlace(char *pszString, int32 capacity, const char *pMatch, const char *pReplacement,
                       bool bCaseSensitive);
// The text after a leading "the ", "an " or "a " (case ignored), else str itself; null for null.
const char *V_SkipArticle(const char *str);
const wchar_t *V_SkipArticleW(const wchar_t *str);
// The name without its article, non-ASCII bytes and leading punctuation, into *pOut: true when
// that differs from the name. False, pOut untouched, for null arguments, a name that is already
// in that form, and one without article that keeps nothing.
bool V_MakeSortableName(const char *pszName, CUtlString *pOut);

// ---------------------------------------------------------------------------------------------
// Number, size and hex text
// ---------------------------------------------------------------------------------------------
// Lenient readers: an optional sign, then decimal digits, "0x" and hex digits, or a quote and one
// character (its code); V_atof also takes a fraction and an exponent. No white space is skipped
// and overflow wraps. 0 when no number starts the text (*ppEnd = str, or just after "0" of a bare
// "0x" for V_atoi), and 0 with *ppEnd null for a null text (after a failed assertion).
int V_atoi(const char *str, const char **ppEnd = nullptr);
float V_atof(const char *str, const char **ppEnd = nullptr);
// As V_atoi after blanks and tabs, in 64 bits, but with no sign: "-5" reads as 0. 0 for a null
// text (after a failed assertion) or no number.
int64 V_atoi64(const char *str);
uint64 V_atoui64(const char *str);
// The C library's strtoll, strtoull, wcstoll and wcstoull: 0 with *ppEnd = str when no number
// starts the text (a failure the result alone does not show), the type's limit with errno
// ERANGE on overflow.
int64 V_strtoi64(const char *str, char **ppEnd, int base);
uint64 V_strtoui64(const char *str, char **ppEnd, int base);
int64 V_wcstoi64(const wchar_t *str, wchar_t **ppEnd, int base);
uint64 V_wcstoui64(const wchar_t *str, wchar_t **ppEnd, int base);
// Not made on this platform: always 0, *ppEnd untouched, after a failed assertion.
int64 tstdlib_wcstoi64(const wchar_t *str, wchar_t **ppEnd, int base);
uint64 tstdlib_wcstoui64(const wchar_t *str, wchar_t **ppEnd, int base);

// Results live in 8 rotating 32-byte slots of the calling thread: valid until 8 further calls on
// that thread. Never null and never a failure: text that does not fit is cut (never inside a
// separator), with the locale's thousands separator.
const char *V_PrettyPrintSize(int precision, bool bBase1024, bool bBitRate, float value);
const char *V_PrettyPrintNumber(int64 value, int minWidth = 0);

// The value 0-15 of a hexadecimal digit of either case; -1 for any other character.
int V_HexCharToNibble(char c);
// Fills pOut (zeroed first) from pairs of hex digits, up to maxHexChars or the terminator; an odd
// last digit is dropped and a character that is no hex digit reads as 0. A null text leaves pOut
// zeroed; nothing is written for a null pOut or outSize below 1.
void V_hextobinary(const char *pHex, int maxHexChars, uint8 *pOut, int outSize);
void V_hextobinaryW(const wchar_t *pHex, int maxHexChars, uint8 *pOut, int outSize);
// Lower-case hex of the bytes, cut to whole bytes that fit (after a failed assertion when not all
// do); outSize below 1 writes nothing, after a failed assertion, and a null pIn gives "".
void V_binarytohex(const uint8 *pIn, int inputBytes, char *pOut, int outSize);
// Whether the first len characters are all hex digits, len being even and at least 2; false for
// null and at a terminator within len.
bool V_IsHexString(const char *psz, int len);
bool V_IsHexStringW(const wchar_t *psz, int len);

// ---------------------------------------------------------------------------------------------
// Paths and file names ('/' separated)
// ---------------------------------------------------------------------------------------------
// The part after the last '/' (the whole path without one); null for null.
const char *V_UnqualifiedFileName(const char *path);
// Cuts the path at its last '/' (one at the start does not count) and returns the new length;
// 0, with an empty path, when there is none, and for null.
int V_StripFilename(char *path);
// The folder part, its trailing '/' kept, cut to destSize; false, with an empty dest, when the
// path has no folder part or is null or empty, and for destSize below 1 (a failed assertion,
// nothing written).
bool V_ExtractFilePath(const char *path, char *dest, int destSize);
// The file name without folder and extension, cut to maxlen; "" for a null or empty path,
// nothing written for a null out or maxlen below 1 (after a failed assertion).
void V_FileBase(const char *in, char *out, int maxlen);
// The text after the last '.' of the file name; null when the name has none, ends in the dot, or
// the path is null.
const char *V_GetFileExtension(const char *path);
// As V_GetFileExtension, copied and cut to destSize: "" when there is none.
void V_ExtractFileExtension(const char *path, char *dest, int destSize);
// The path without the extension of its file name ('\\' counts as a separator here), cut to
// outSize; nothing written for null arguments or outSize below 1.
void V_StripExtension(const char *in, char *out, int outSize);
// Appends extension (with its dot) when the file name has none; nothing for null arguments, a
// path not terminated within its size, or no room (the extension is cut instead).
void V_DefaultExtension(char *path, const char *extension, int pathStringLength);
// Replaces the file name's extension (a '.' is added when extension has none), cut to the size;
// nothing for null arguments.
void V_SetExtension(char *path, const char *extension, int pathStringLength);
// Drops one trailing '/' (never from "/"); returns the length before, 0 for null (after a failed
// assertion).
int V_StripTrailingSlash(char *ppath);
// Cuts the last folder off ("a/b/" or "a/b" gives "a/"; a single folder gives "./"). False,
// nothing changed, for null or empty text, "./", maxlen below 1, or text not terminated within
// maxlen (after a failed assertion).
bool V_StripLastDir(char *dirName, int maxlen);

// Every '/' and '\\' becomes separator; nothing for null.
void V_FixSlashes(char *pname, char separator = '/');
// As V_FixSlashes into pDest, count being its capacity (terminator included); nothing written for
// null arguments or a count of 0.
void V_FixSlashesCopy(const char *pSrc, char *pDest, size_t count, char separator = '/');
// Runs of separators become one, except at the very start; nothing for null.
void V_FixDoubleSlashes(char *pStr);
// Removes "." parts and folds ".." parts into the part before them, in place (slashes made
// separator first; a drive prefix stays). False for null and for a ".." that climbs above the
// start or the root: the text is then left part-way done, so a caller keeps a copy.
bool V_RemoveDotSlashes(char *pFilename, char separator = '/');
// Copies pSrc (cut to destSize), lower-cased when asked, doubled separators removed, then as
// V_RemoveDotSlashes: false when that fails, and for a null pDest or destSize below 1.
bool V_NormalizePath(char *pDest, int destSize, const char *pSrc, char separator, bool bLowerCase);
// Appends '/' unless the text is empty or ends in one. No room logs "V_AppendSlash: ran out of
// space on TEXT." and changes nothing; so does a text not terminated within strSize, silently.
void V_AppendSlash(char *pStr, int strSize);
// path + '/' + filename, cut to destSize, slashes made '/'; null parts count as "".
void V_ComposeFileName(const char *path, const char *filename, char *dest, int destSize);

// Whether the path starts with '/'; false for null.
bool V_IsAbsolutePath(const char *pPath);
// Always true; a path that is not absolute fails an assertion.
bool V_CheckAbsolutePath(const char *pPath);
// pPath made absolute against pStartingDir (absolute) or the current folder (with a relative
// pStartingDir after it), then as V_RemoveDotSlashes (a failure of that fails an assertion and
// leaves the text part-way done). An unreadable current folder fails an assertion and is left
// out. Cut to outLen; nothing for a null pOut or outLen below 1.
void V_MakeAbsolutePath(char *pOut, int outLen, const char *pPath, const char *pStartingDir = nullptr);
// pFullPath relative to pDirectory (ASCII case ignored): "." for the same folder, "../" steps
// for a sibling. False, with an empty result, when the paths share no leading folder, a path is
// null or empty, or the result does not fit; nothing written for no buffer.
bool V_MakeRelativePath(const char *pFullPath, const char *pDirectory, char *pRelativePath, int relativePathBufferSize);
// getcwd; false when the folder does not fit maxLen or cannot be read (pOut then unspecified),
// and for a null pOut.
bool V_GetCurrentDirectory(char *pOut, int maxLen);
// chdir; false when it fails (errno tells) or for null.
bool V_SetCurrentDirectory(const char *pDirName);

// Whether ch may not appear in a file name (bPath: in a path, where '/', '\\', ':' and '?' may):
// control bytes, the reserved characters and the first extraCount of pExtraInvalid.
bool V_IsInvalidFileNameChar(char ch, bool bPath, const char *pExtraInvalid = nullptr, int extraCount = 0);
// Whether any character is invalid as above; false for null.
bool V_FileNameHasInvalidChars(const char *pchName, const char *pExtraInvalid = nullptr);
bool V_PathHasInvalidChars(const char *pchPath, const char *pExtraInvalid = nullptr);
// Every invalid character becomes replacement; nothing for null arguments (after a failed
// assertion), the copy cut to ccMax.
void V_SanitizeFileName(char *pchFileName, char replacement, const char *pExtraInvalid = nullptr);
void V_SanitizeFileNameCopy(const char *pchFileName, char replacement, char *pchOut, int ccMax,
                            const char *pExtraInvalid = nullptr);
// Removes the reserved characters (and bytes of 128 and above when asked) and trailing blanks;
// nothing for null.
void V_StripIllegalFileNameChars(char *pchName, bool bRemoveNonASCII);

// Splitting, joining and command-line quoting that need no vectors (the rest: strsplit.h).
// Appends pArg quoted for a POSIX shell (in single quotes) or for the Windows command line (plain
// when it needs nothing), after a space when pDest holds text. Returns the characters added; 0,
// with pDest as it was, when the argument does not fit, for null arguments, a maxLen of 0, or a
// pDest not terminated within maxLen or a maxLen over INT_MAX (both after a failed assertion).
uint32 V_QuoteArgPosix(char *pDest, uint64 maxLen, const char *pArg);
uint32 V_QuoteArgWindows(char *pDest, uint64 maxLen, const char *pArg);
// pSrc with a backslash before each character special in double quotes ($ " \\) or in single
// quotes (\\ '). False when it was cut (pDest then holds the whole escapes that fit), for
// destSize below 1 (nothing written), and for a null pDest (after a failed assertion).
bool V_BackslashEscape(char *pDest, int destSize, const char *pSrc, bool bDoubleQuoted);

// ---------------------------------------------------------------------------------------------
// Unicode text cleaning, line breaks, code pages, UUID text and edit distance
// ---------------------------------------------------------------------------------------------
// Character classes of a code point: whether it is a directional control, invisible (the
// controls and spaces that show nothing, and the directional controls), an underscore-like
// connector, in the East Asian blocks U+2E80 ... U+9FFF, white space by the C library (iswspace),
// or a space (ASCII blanks below 256, iswspace above). False for anything outside the class,
// never a failure.
bool V_IsDirectionalControl(int32 cp);
bool V_IsInvisibleChar(int32 cp);
bool V_IsConnectingUnderscore(int32 cp);
bool V_IsEastAsianChar(int32 cp);
bool V_IsWhitespaceW(int32 cp);
bool V_IsSpaceChar(int32 cp);

// In place: trims white space (and invisible characters) from both ends, or removes every
// invisible or control character (C0, U+0085, line and paragraph separators, directional
// controls). Whether anything changed; false for null. The UTF-8 forms go through UTF-32, so when
// something changed, bytes that were no valid UTF-8 come back as '?'.
bool V_UTF8TrimWhitespace(char *str);
bool V_UTF8TrimWhitespaceAndInvisible(char *str);
bool V_UTF8RemoveInvisible(char *str);
bool V_UTF8RemoveControlChars(char *str);
bool V_WideTrimWhitespace(wchar_t *str);
bool V_WideTrimWhitespaceAndInvisible(wchar_t *str);
bool V_WideRemoveControlChars(wchar_t *str);
// Copies pSrc with five Cyrillic and Greek look-alike letters replaced by their ASCII twins, cut
// to destSize; returns the bytes written. 0 (an empty text) for a null pSrc, and 0 without
// writing for a null pDest or destSize below 1.
int V_ReplaceHomoglyphs(const char *pSrc, char *pDest, int destSize);

// The East Asian line-break rules: whether cp may end (start) a line, and whether a line may
// break between prev and next (always at the end of the text, never between two non-East-Asian
// characters). False where the rules forbid it, never a failure.
bool V_CanEndLine(int32 cp);
bool V_CanStartLine(int32 cp);
bool V_CanBreakLineBetween(int32 prev, int32 next);

// Code page 1252 (437) bytes, srcLen of them or up to the terminator when negative, to UTF-8 as
// V_UTF32ToUTF8Counted does with STRINGCONVERT_FLAG_FAIL_ON_INVALID: the bytes written,
// terminator included, 0 when nothing fits; a null pSrc fails an assertion and gives 0.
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
// Reading: false, with *pOut zeroed, when the text does not hold all eleven fields in the form,
// for null text, and for an unknown form (after a failed assertion); false, nothing written, for
// a null pOut. Text after the UUID is ignored.
bool V_ConvertStringToUUID(const char *pszText, int form, UUID_t *pOut);
bool V_ConvertStringToUUIDW(const wchar_t *pszText, int form, UUID_t *pOut);
// Writing, upper-case hex: false, nothing written, when the destination is smaller than the form
// (39, 37 or 33 characters with the terminator), for null arguments, and for an unknown form
// (after a failed assertion).
bool V_ConvertUUIDToString(const UUID_t *pUUID, int form, char *pDest, int destSize);
bool V_ConvertUUIDToStringW(const UUID_t *pUUID, int form, wchar_t *pDest, int destSizeInChars);

// The Levenshtein distance in characters; null counts as "". INT_MAX, with *pbError set (after a
// failed assertion), when either text is no valid UTF-8.
int V_UTF8EditDistance(const char *pA, const char *pB, bool *pbError = nullptr);

// ---------------------------------------------------------------------------------------------
// Unicode conversions. Sizes and results are in bytes, terminator included; 0 = nothing usable.
// A null destination measures. Invalid characters become '?' unless a flag says otherwise.
//
// Failures of the string converters: a null source fails an assertion and gives 0 (and an empty
// destination when it has room); a destination of less than one unit gives 0 with nothing
// written; text that does not fit is cut before the first character that does not, and the
// result is the bytes written (with STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE: the size the whole
// text needs, so a caller can tell); with STRINGCONVERT_FLAG_FAIL_ON_INVALID an invalid
// character gives 0 and an empty destination.
// ---------------------------------------------------------------------------------------------
enum
{
    STRINGCONVERT_FLAG_DROP_INVALID = 1,
    STRINGCONVERT_FLAG_FAIL_ON_INVALID = 2,
    STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE = 8,
};

// Whether cp is a Unicode scalar value and no noncharacter; false for surrogates, values beyond
// U+10FFFF, U+FDD0 ... U+FDEF and the last two of every plane.
bool V_IsValidCodePoint(int32 cp);
// Units the code point takes (1 to 4 bytes; 1 or 2 UTF-16 units); never fails.
int V_UTF8CharLength(int32 cp);
int V_UTF16CharLength(int32 cp);
// Writes the code point's units (pOut must hold 4 bytes or 2 units) and returns how many. Never
// fails: the code point is not checked, so an invalid one is encoded as it stands.
int V_UTF32CharToUTF8(int32 cp, char *pOut);
int V_UTF32CharToUTF16(int32 cp, uint16 *pOut);
// Decodes one character and returns the units consumed (at least 1; a CESU-8 surrogate pair takes
// 6). An invalid or cut sequence fails: '?' with *pbInvalid set, consuming only the units that
// belong to it. The terminator decodes as 0.
int V_UTF8CharToUTF32(const char *pIn, int32 *pCp, bool *pbInvalid);
int V_UTF16CharToUTF32(const uint16 *pIn, int32 *pCp, bool *pbInvalid);

// The string converters, with the failures written at the top of this section; the Counted forms
// read srcCount characters and no terminator.
int V_UTF8ToUTF16(const char *pSrc, uint16 *pDest, int destSizeInBytes, int flags = 0);
int V_UTF8ToUTF32(const char *pSrc, wchar_t *pDest, int destSizeInBytes, int flags = 0);
int V_UTF16ToUTF8(const uint16 *pSrc, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF16ToUTF32(const uint16 *pSrc, wchar_t *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF8(const wchar_t *pSrc, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF16(const wchar_t *pSrc, uint16 *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF8Counted(const wchar_t *pSrc, int srcCount, char *pDest, int destSizeInBytes, int flags = 0);
int V_UTF32ToUTF16Counted(const wchar_t *pSrc, int srcCount, uint16 *pDest, int destSizeInBytes, int flags = 0);

// Repairs the text in place (invalid characters become '?' or are dropped, as the flags say) and
// returns its size in bytes, terminator included. With STRINGCONVERT_FLAG_FAIL_ON_INVALID an
// invalid character empties the whole text and gives 0; a null text fails an assertion and gives
// 0.
int V_UTF8ToUTF8InPlace(char *psz, int flags = 0);
int V_UTF16ToUTF16InPlace(uint16 *psz, int flags = 0);
int V_UTF32ToUTF32InPlace(wchar_t *psz, int flags = 0);

// Whether every character is valid (UTF-8 also refuses the CESU-8 form); false for null.
bool V_IsValidUTF8(const char *psz);
bool V_IsValidUTF16(const uint16 *psz);
bool V_IsValidUTF32(const wchar_t *psz);
// Characters up to the terminator, an invalid sequence counting as one; 0 for null.
int V_UTF8CharCount(const char *psz);
int V_UTF16CharCount(const uint16 *psz);
int V_UTF32CharCount(const wchar_t *psz);
// The text n characters on, stopping at the terminator; null for null.
const char *V_UTF8Advance(const char *psz, int n);
const uint16 *V_UTF16Advance(const uint16 *psz, int n);
const wchar_t *V_UTF32Advance(const wchar_t *psz, int n);
