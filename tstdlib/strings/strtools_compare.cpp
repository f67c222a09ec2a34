// Comparison, search, case changes, wildcard matching and trimming.
//
// Two foldings: ASCII (only a-z/A-Z) for the compares, path compare, wildcards and
// V_strlower/V_strupr; the C library's single-byte table of the current locale for the searches,
// V_StrICmpToShorter, V_AfterPrefixCaseless and the locale case changers.
#include <cctype>
#include <climits>
#include <cstring>
#include <cwctype>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

static inline int LocaleLower(char c) { return tolower((unsigned char)c); }
static inline signed char AsciiUpper(signed char c) { return (c >= 'a' && c <= 'z') ? (signed char)(c - 32) : c; }

int V_strncmp(const char *s1, const char *s2, uint64 count)
{
    Assert(count == 0 || s1 != NULL);
    Assert(count == 0 || s2 != NULL);
    if (count == 0)
        return 0;
    if (s1 == nullptr || s2 == nullptr)
        return s1 == s2 ? 0 : (s1 == nullptr ? -1 : 1);
    for (uint64 i = 0; i < count; ++i) {
        signed char a = (signed char)s1[i], b = (signed char)s2[i];
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
    return 0;
}

int V_strnicmp(const char *s1, const char *s2, uint64 n)
{
    Assert(n == 0 || s1 != NULL);
    Assert(n == 0 || s2 != NULL);
    if (n == 0)
        return 0;
    if (s1 == nullptr || s2 == nullptr)
        return s1 == s2 ? 0 : (s1 == nullptr ? -1 : 1);
    for (uint64 i = 0; i < n; ++i) {
        signed char a = (signed char)s1[i], b = (signed char)s2[i];
        if (a != b) {
            a = AsciiUpper(a);
            b = AsciiUpper(b);
            if (a != b)
                return a < b ? -1 : 1;
        } else if (a == 0) {
            return 0;
        }
    }
    return 0;
}

int V_ComparePath(const char *s1, const char *s2)
{
    if (s1 == nullptr || s2 == nullptr)
        return s1 == s2 ? 0 : (s1 == nullptr ? -1 : 1);
    for (;; ++s1, ++s2) {
        signed char a = (signed char)*s1, b = (signed char)*s2;
        if (a == '\\')
            a = '/';
        if (b == '\\')
            b = '/';
        if (a != b) {
            a = AsciiUpper(a);
            b = AsciiUpper(b);
            if (a != b)
                return a < b ? -1 : 1;
        } else if (a == 0) {
            return 0;
        }
    }
}

int V_StrCmpToShorter(const char *pStr1, const char *pStr2)
{
    Assert(pStr1 != NULL);
    Assert(pStr2 != NULL);
    if (pStr1 == nullptr || pStr2 == nullptr)
        return 0;
    for (; *pStr1 && *pStr2; ++pStr1, ++pStr2) {
        if (*pStr1 != *pStr2)
            return (signed char)*pStr1 - (signed char)*pStr2;
    }
    return 0;
}

int V_StrICmpToShorter(const char *pStr1, const char *pStr2)
{
    Assert(pStr1 != NULL);
    Assert(pStr2 != NULL);
    if (pStr1 == nullptr || pStr2 == nullptr)
        return 0;
    for (; *pStr1 && *pStr2; ++pStr1, ++pStr2) {
        int a = LocaleLower(*pStr1), b = LocaleLower(*pStr2);
        if (a != b)
            return (signed char)a - (signed char)b;
    }
    return 0;
}

int V_wcsnicmp(const wchar_t *s1, const wchar_t *s2, int32 n)
{
    Assert(n >= 0);
    Assert(n == 0 || s1 != NULL);
    Assert(n == 0 || s2 != NULL);
    if (n <= 0)
        return 0;
    if (s1 == nullptr || s2 == nullptr)
        return s1 == s2 ? 0 : (s1 == nullptr ? -1 : 1);
    for (int32 i = 0; i < n; ++i) {
        wchar_t a = s1[i], b = s2[i];
        if (a == 0)
            return b ? -1 : 0;
        if (b == 0)
            return 1;
        if (a != b) {
            wint_t ua = towupper((wint_t)a), ub = towupper((wint_t)b);
            if (ua != ub)
                return ua < ub ? -1 : 1;
        }
    }
    return 0;
}

int V_wcsicmp(const wchar_t *s1, const wchar_t *s2)
{
    Assert(s1 != NULL);
    Assert(s2 != NULL);
    if (s1 == nullptr || s2 == nullptr)
        return s1 == s2 ? 0 : (s1 == nullptr ? -1 : 1);
    for (;; ++s1, ++s2) {
        wchar_t a = *s1, b = *s2;
        if (a == 0)
            return b ? -1 : 0;
        if (b == 0)
            return 1;
        if (a != b) {
            wint_t ua = towupper((wint_t)a), ub = towupper((wint_t)b);
            if (ua != ub)
                return ua < ub ? -1 : 1;
        }
    }
}

// Locale-caseless search; with a limit, the match must lie wholly within the first nLimit bytes.
static const char *FindCaseless(const char *pStr, const char *pSearch, int64 nLimit)
{
    if (pStr == nullptr || pSearch == nullptr || *pStr == '\0' || *pSearch == '\0')
        return nullptr;
    for (int64 pos = 0; pStr[pos]; ++pos) {
        if (nLimit >= 0 && pos >= nLimit)
            return nullptr;
        int64 i = 0;
        for (;; ++i) {
            if (pSearch[i] == '\0')
                return pStr + pos;
            if (nLimit >= 0 && pos + i >= nLimit)
                break;
            char h = pStr[pos + i];
            if (h == '\0')
                return nullptr;  // haystack exhausted: no later match possible
            if (LocaleLower(h) != LocaleLower(pSearch[i]))
                break;
        }
    }
    return nullptr;
}

const char *V_stristr(const char *pStr, const char *pSearch)
{
    Assert(pStr != NULL);
    Assert(pSearch != NULL);
    return FindCaseless(pStr, pSearch, -1);
}

char *V_stristr(char *pStr, const char *pSearch)
{
    return const_cast<char *>(V_stristr(static_cast<const char *>(pStr), pSearch));
}

const char *V_strnistr(const char *pStr, const char *pSearch, int32 count)
{
    Assert(pStr != NULL);
    Assert(pSearch != NULL);
    if (count <= 0)
        return nullptr;
    return FindCaseless(pStr, pSearch, count);
}

const char *V_strirstr(const char *pchHaystack, const char *pchNeedle)
{
    Assert(pchHaystack != NULL);
    Assert(pchNeedle != NULL);
    if (pchHaystack == nullptr || pchNeedle == nullptr)
        return nullptr;
    size_t hayLen = strlen(pchHaystack);
    size_t needleLen = strlen(pchNeedle);
    if (needleLen == 0)
        return pchHaystack + hayLen;
    if (needleLen > hayLen)
        return nullptr;
    for (size_t start = hayLen - needleLen + 1; start-- > 0;) {
        size_t i = needleLen;
        while (i > 0 && LocaleLower(pchHaystack[start + i - 1]) == LocaleLower(pchNeedle[i - 1]))
            --i;
        if (i == 0)
            return pchHaystack + start;
    }
    return nullptr;
}

int V_StrIndexOf(const char *pchString, const char *pchSearch)
{
    Assert(pchString != nullptr);
    Assert(pchSearch != nullptr);
    if (pchString == nullptr || pchSearch == nullptr)
        return -1;
    const char *p = strstr(pchString, pchSearch);
    return p ? (int)(p - pchString) : -1;
}

int V_StrIndexOfChar(const char *pchString, char ch)
{
    Assert(pchString != nullptr);
    if (pchString == nullptr)
        return -1;
    const char *p = strchr(pchString, ch);
    return p ? (int)(p - pchString) : -1;
}

bool V_StrInCommaList(const char *pchWord, const char *pchList)
{
    if (pchWord == nullptr || pchList == nullptr)
        return false;
    size_t wordLen = strlen(pchWord);
    const char *p = pchList;
    for (;;) {
        const char *pComma = strchr(p, ',');
        size_t itemLen = pComma ? (size_t)(pComma - p) : strlen(p);
        if (itemLen == wordLen) {
            size_t i = 0;
            while (i < wordLen && LocaleLower(p[i]) == LocaleLower(pchWord[i]))
                ++i;
            if (i == wordLen)
                return true;
        }
        if (!pComma)
            return false;
        p = pComma + 1;
    }
}

static const char *AfterPrefix(const char *str, const char *prefix, bool bCaseless)
{
    Assert(str != nullptr);
    Assert(!V_isempty(prefix));
    if (str == nullptr)
        return nullptr;
    if (prefix == nullptr)
        return str;
    for (; *prefix; ++prefix, ++str) {
        if (bCaseless ? LocaleLower(*prefix) != LocaleLower(*str) : *prefix != *str)
            return nullptr;
    }
    return str;
}

const char *V_AfterPrefixCaseless(const char *str, const char *prefix) { return AfterPrefix(str, prefix, true); }
const char *V_AfterPrefix(const char *str, const char *prefix) { return AfterPrefix(str, prefix, false); }

static const char *FindSuffix(const char *str, const char *suffix, bool bCaseless)
{
    Assert(str != nullptr);
    Assert(!V_isempty(suffix));
    if (str == nullptr)
        return nullptr;
    if (suffix == nullptr)
        suffix = "";
    size_t len = strlen(str), suffixLen = strlen(suffix);
    if (len < suffixLen)
        return nullptr;
    const char *tail = str + len - suffixLen;
    bool equal = bCaseless ? V_strnicmp(tail, suffix, INT_MAX) == 0 : strcmp(tail, suffix) == 0;
    return equal ? tail : nullptr;
}

const char *V_FindSuffixCaseless(const char *str, const char *suffix) { return FindSuffix(str, suffix, true); }
const char *V_FindSuffix(const char *str, const char *suffix) { return FindSuffix(str, suffix, false); }

char V_CharToLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
char V_CharToUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

// Maps every byte of str in place; null stays null.
static char *MapBytes(char *str, char (*map)(char))
{
    if (str == nullptr)
        return nullptr;
    for (char *p = str; *p; ++p)
        *p = map(*p);
    return str;
}

static char LocaleLowerChar(char c) { return (char)tolower((unsigned char)c); }
static char LocaleUpperChar(char c) { return (char)toupper((unsigned char)c); }

char *V_strlower(char *str) { return MapBytes(str, V_CharToLower); }
char *V_strupr(char *str) { return MapBytes(str, V_CharToUpper); }
char *V_StrToLowerLocale(char *str) { return MapBytes(str, LocaleLowerChar); }
char *V_StrToUpperLocale(char *str) { return MapBytes(str, LocaleUpperChar); }

bool V_HasNoUpperCase(const char *str)
{
    if (str == nullptr)
        return true;
    for (; *str; ++str)
        if (*str >= 'A' && *str <= 'Z')
            return false;
    return true;
}

static bool WildcardMatch(const char *pattern, const char *str, bool bCaseSensitive, bool bHost)
{
    for (;;) {
        char p = *pattern;
        if (p == '*')
            break;
        if (p == '\0')
            return *str == '\0';
        if (p == '?' && !bHost) {
            if (*str == '\0')
                return false;
        } else {
            char s = *str;
            if (bCaseSensitive ? p != s : V_CharToUpper(p) != V_CharToUpper(s))
                return false;
            if (s == '\0')
                return false;
        }
        ++pattern;
        ++str;
    }
    while (*pattern == '*')
        ++pattern;
    if (*pattern == '\0') {
        // A trailing '*' in a host pattern still may not cross a dot.
        return !bHost || strchr(str, '.') == nullptr;
    }
    for (; *str; ++str) {
        if (WildcardMatch(pattern, str, bCaseSensitive, bHost))
            return true;
        if (bHost && *str == '.')
            return false;
    }
    return false;
}

bool V_WildcardMatch(const char *pattern, const char *str, bool bCaseSensitive)
{
    if (pattern == nullptr || str == nullptr)
        return false;
    return WildcardMatch(pattern, str, bCaseSensitive, false);
}

bool V_MatchHostWildcard(const char *pattern, const char *host)
{
    if (pattern == nullptr || host == nullptr)
        return false;
    return WildcardMatch(pattern, host, false, true);
}

void V_StripTrailingWhitespace(char *str)
{
    if (str == nullptr)
        return;
    size_t len = strlen(str);
    while (len > 0 && isspace((unsigned char)str[len - 1]))
        --len;
    str[len] = '\0';
}

static int TrimWith(char *str, bool (*isTrim)(char))
{
    if (str == nullptr)
        return 0;
    const char *src = str;
    while (*src && isTrim(*src))
        ++src;
    char *dst = str;
    char *runStart = nullptr;
    for (; *src; ++src, ++dst) {
        *dst = *src;
        if (isTrim(*src)) {
            if (!runStart)
                runStart = dst;
        } else {
            runStart = nullptr;
        }
    }
    if (runStart)
        dst = runStart;
    *dst = '\0';
    return (int)(dst - str);
}

static bool IsSpaceClass(char c) { return isspace((unsigned char)c) != 0; }
static bool IsSpaceOnly(char c) { return c == ' '; }

int V_StrTrim(char *str) { return TrimWith(str, IsSpaceClass); }
int V_StrTrimSpaces(char *str) { return TrimWith(str, IsSpaceOnly); }

void V_StripChar(char *str, char ch)
{
    if (str == nullptr)
        return;
    char *dst = str;
    for (const char *src = str; *src; ++src)
        if (*src != ch)
            *dst++ = *src;
    *dst = '\0';
}

void V_ReplaceChar(char *str, char from, char to)
{
    if (str == nullptr)
        return;
    for (; *str; ++str)
        if (*str == from)
            *str = to;
}

bool V_StringIsNumber(const char *str)
{
    if (str == nullptr)
        return false;
    if (*str == '+' || *str == '-')
        ++str;
    for (; *str; ++str)
        if (!((*str >= '0' && *str <= '9') || *str == '.'))
            return false;
    return true;
}

void V_StrSlice(const char *pSrc, int32 start, int32 end, char *pDest, int32 destSize)
{
    if (destSize <= 0 || pDest == nullptr)
        return;
    pDest[0] = '\0';
    if (pSrc == nullptr)
        return;
    int64 length = (int64)strlen(pSrc);
    if (length == 0)
        return;
    int64 s = start, e = end;
    if (s < 0)
        s = length - ((-s) % length);
    if (s >= length)
        return;
    // A negative end counts from the end of the text; an end past the text stops at its end.
    if (e < 0)
        e = length - ((-e) % length);
    else if (e > length)
        e = length;
    if (s >= e)
        return;
    int64 n = e - s;
    if (n > destSize - 1)
        n = destSize - 1;
    memcpy(pDest, pSrc + s, (size_t)n);
    pDest[n] = '\0';
}

void V_StrLeft(const char *pSrc, int32 count, char *pDest, int32 destSize)
{
    if (count == 0) {
        if (pDest && destSize > 0)
            pDest[0] = '\0';
        return;
    }
    V_StrSlice(pSrc, 0, count, pDest, destSize);
}

void V_StrRight(const char *pSrc, int32 count, char *pDest, int32 destSize)
{
    if (pSrc == nullptr || pDest == nullptr || destSize <= 0)
        return;
    int32 len = (int32)strlen(pSrc);
    if (count >= len) {
        V_strncpy(pDest, pSrc, (uint64)destSize);
        return;
    }
    V_StrSlice(pSrc, len - count, len, pDest, destSize);
}

bool V_StrSubst(const char *pIn, const char *pMatch, const char *pReplacement, int32 maxReplacements, char *pOut,
                int32 outCapacity, bool bCaseSensitive)
{
    if (pOut == nullptr || outCapacity <= 0)
        return false;
    pOut[0] = '\0';
    if (pIn == nullptr)
        return false;
    if (pReplacement == nullptr)
        pReplacement = "";
    size_t matchLen = pMatch ? strlen(pMatch) : 0;
    size_t replLen = strlen(pReplacement);
    char *dst = pOut;
    int64 room = outCapacity;
    int32 replacements = 0;
    const char *src = pIn;
    for (;;) {
        const char *hit = nullptr;
        if (matchLen > 0 && (maxReplacements <= 0 || replacements < maxReplacements))
            hit = bCaseSensitive ? strstr(src, pMatch) : V_stristr(src, pMatch);
        if (hit == nullptr) {
            size_t rest = strlen(src);
            V_strncpy(dst, src, (uint64)room);
            return (int64)rest < room;
        }
        size_t before = (size_t)(hit - src);
        // One byte of the room stays reserved for the terminator.
        if ((int64)before >= room)
            return false;
        memcpy(dst, src, before);
        dst[before] = '\0';
        if ((int64)(before + replLen) >= room)
            return false;
        memcpy(dst, src, before);
        memcpy(dst + before, pReplacement, replLen);
        dst += before + replLen;
        room -= (int64)(before + replLen);
        *dst = '\0';
        src = hit + matchLen;
        ++replacements;
    }
}

bool V_StrSubstInPlace(char *pszString, int32 capacity, const char *pMatch, const char *pReplacement, bool bCaseSensitive)
{
    if (pszString == nullptr || capacity <= 0)
        return false;
    char *tmp = new char[(size_t)capacity];
    bool ok = V_StrSubst(pszString, pMatch, pReplacement, 0, tmp, capacity, bCaseSensitive);
    if (ok)
        V_strncpy(pszString, tmp, (uint64)capacity);
    delete[] tmp;
    return ok;
}

const char *V_SkipArticle(const char *str)
{
    if (str == nullptr)
        return nullptr;
    if (V_strnicmp(str, "the ", 4) == 0)
        return str + 4;
    if (V_strnicmp(str, "an ", 3) == 0)
        return str + 3;
    if (V_strnicmp(str, "a ", 2) == 0)
        return str + 2;
    return str;
}

const wchar_t *V_SkipArticleW(const wchar_t *str)
{
    if (str == nullptr)
        return nullptr;
    if (wcsncasecmp(str, L"the ", 4) == 0)
        return str + 4;
    if (wcsncasecmp(str, L"an ", 3) == 0)
        return str + 3;
    if (wcsncasecmp(str, L"a ", 2) == 0)
        return str + 2;
    return str;
}

