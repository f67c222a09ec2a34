// Unicode text cleaning, line-break rules, legacy code pages, UUID text and edit distance.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

bool V_IsDirectionalControl(int32 cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x206A && cp <= 0x206F); }

bool V_IsInvisibleChar(int32 cp)
{
    static const int32 k_rgRanges[][2] = {
        {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},
        {0x17B4, 0x17B5}, {0x180B, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x2064},
        {0x2066, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFFC, 0xFFFC},
    };
    for (const auto &r : k_rgRanges)
        if (cp >= r[0] && cp <= r[1])
            return true;
    return V_IsDirectionalControl(cp);
}

bool V_IsConnectingUnderscore(int32 cp) { return cp == 0x005F || cp == 0x0332 || cp == 0xFF3F; }
bool V_IsEastAsianChar(int32 cp) { return cp >= 0x2E80 && cp <= 0x9FFF; }
bool V_IsWhitespaceW(int32 cp) { return iswspace((wint_t)cp) != 0; }

bool V_IsSpaceChar(int32 cp)
{
    if (cp < 256)
        return cp == '\t' || cp == '\n' || cp == '\v' || cp == '\f' || cp == ' ';
    return iswspace((wint_t)cp) != 0;
}

static bool IsControlClass(int32 cp)
{
    return (cp >= 0 && cp < 0x20) || cp == 0x85 || cp == 0x2028 || cp == 0x2029 || V_IsDirectionalControl(cp);
}

static bool WhitespaceOnly(int32 cp) { return V_IsWhitespaceW(cp); }
static bool WhitespaceOrInvisible(int32 cp) { return V_IsWhitespaceW(cp) || V_IsInvisibleChar(cp); }

static bool WideTrim(wchar_t *str, bool (*pred)(int32))
{
    if (str == nullptr)
        return false;
    size_t len = wcslen(str);
    bool changed = false;
    while (len > 0 && pred((int32)str[len - 1])) {
        str[--len] = 0;
        changed = true;
    }
    size_t start = 0;
    while (start < len && pred((int32)str[start]))
        ++start;
    if (start > 0) {
        wmemmove(str, str + start, len - start + 1);
        changed = true;
    }
    return changed;
}

static bool WideRemove(wchar_t *str, bool (*pred)(int32))
{
    if (str == nullptr)
        return false;
    wchar_t *dst = str;
    for (const wchar_t *src = str; *src; ++src)
        if (!pred((int32)*src))
            *dst++ = *src;
    bool changed = *dst != 0;
    *dst = 0;
    return changed;
}

bool V_WideTrimWhitespace(wchar_t *str) { return WideTrim(str, WhitespaceOnly); }
bool V_WideTrimWhitespaceAndInvisible(wchar_t *str) { return WideTrim(str, WhitespaceOrInvisible); }
bool V_WideRemoveControlChars(wchar_t *str) { return WideRemove(str, IsControlClass); }

// Runs a wide operation over UTF-8 text in place through a UTF-32 round trip; the buffer stays on
// the stack for texts up to 1023 bytes. Text that needs no change is not re-encoded.
static bool UTF8InPlace(char *str, bool (*op)(wchar_t *))
{
    if (str == nullptr)
        return false;
    size_t byteLen = strlen(str);
    size_t cb = 4 * (byteLen + 1);
    wchar_t stackBuf[1024];
    std::vector<wchar_t> heapBuf;
    wchar_t *wide = stackBuf;
    if (cb > sizeof(stackBuf)) {
        heapBuf.resize(byteLen + 1);
        wide = heapBuf.data();
    }
    int cbLimit = cb > (size_t)INT_MAX ? INT_MAX : (int)cb;
    V_UTF8ToUTF32(str, wide, cbLimit, 0);
    bool changed = op(wide);
    if (changed) {
        int cbOut = byteLen + 1 > (size_t)INT_MAX ? INT_MAX : (int)(byteLen + 1);
        V_UTF32ToUTF8(wide, str, cbOut, 0);
    }
    return changed;
}

static bool RemoveInvisibleWide(wchar_t *str) { return WideRemove(str, V_IsInvisibleChar); }

bool V_UTF8TrimWhitespace(char *str) { return UTF8InPlace(str, V_WideTrimWhitespace); }
bool V_UTF8TrimWhitespaceAndInvisible(char *str) { return UTF8InPlace(str, V_WideTrimWhitespaceAndInvisible); }
bool V_UTF8RemoveInvisible(char *str) { return UTF8InPlace(str, RemoveInvisibleWide); }
bool V_UTF8RemoveControlChars(char *str) { return UTF8InPlace(str, V_WideRemoveControlChars); }

int V_ReplaceHomoglyphs(const char *pSrc, char *pDest, int destSize)
{
    if (pDest == nullptr || destSize < 1)
        return 0;
    if (pSrc == nullptr) {
        pDest[0] = '\0';
        return 0;
    }
    struct Glyph
    {
        uint8 b0, b1;
        char ascii;
    };
    static const Glyph k_rgGlyphs[] = {
        {0xD0, 0xB5, 'e'},  // U+0435
        {0xD0, 0xBE, 'o'},  // U+043E
        {0xD0, 0xB0, 'a'},  // U+0430
        {0xD0, 0x85, 'S'},  // U+0405
        {0xCE, 0xBF, 'o'},  // U+03BF
    };
    int written = 0;
    const uint8 *s = (const uint8 *)pSrc;
    while (*s && written < destSize - 1) {
        char out = 0;
        for (const Glyph &g : k_rgGlyphs) {
            if (s[0] == g.b0 && s[1] == g.b1) {
                out = g.ascii;
                break;
            }
        }
        if (out) {
            pDest[written++] = out;
            s += 2;
        } else {
            pDest[written++] = (char)*s++;
        }
    }
    pDest[written] = '\0';
    return written;
}

// ---------------------------------------------------------------------------------------------
// Line breaking for East Asian text
// ---------------------------------------------------------------------------------------------
static const int32 k_rgNoLineEnd[] = {
    0x0024, 0x0028, 0x002A, 0x003C, 0x005B, 0x005C, 0x007B, 0x00A3, 0x00A5, 0x00AB, 0x00AC, 0x00B7, 0x02C6,
    0x2018, 0x201C, 0x201F, 0x2035, 0x2039, 0x3005, 0x3007, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014,
    0x3016, 0x3018, 0x301A, 0x301D, 0xFE34, 0xFE35, 0xFE37, 0xFE39, 0xFE3B, 0xFE3D, 0xFE3F, 0xFE41, 0xFE43,
    0xFE59, 0xFE5B, 0xFE5D, 0xFF04, 0xFF08, 0xFF0E, 0xFF3B, 0xFF5B, 0xFF5F, 0xFFE1, 0xFFE5, 0xFFE6,
};
static_assert(sizeof(k_rgNoLineEnd) / sizeof(k_rgNoLineEnd[0]) == 51, "51 characters that may not end a line");

static const int32 k_rgNoLineStart[] = {
    0x0020, 0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003E, 0x003F, 0x005D, 0x007D, 0x00A2,
    0x00A8, 0x00B0, 0x00B7, 0x00BB, 0x02C7, 0x02C9, 0x2010, 0x2013, 0x2014, 0x2015, 0x2016, 0x2019, 0x201D,
    0x201E, 0x201F, 0x2020, 0x2021, 0x2022, 0x2025, 0x2026, 0x2027, 0x203A, 0x203C, 0x2047, 0x2048, 0x2049,
    0x2103, 0x2236, 0x2574, 0x3001, 0x3002, 0x3003, 0x3005, 0x3006, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x3017, 0x3019, 0x301B, 0x301C, 0x301E, 0x301F, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049,
    0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FD, 0x30FE, 0x30FC, 0x31F0, 0x31F1,
    0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7, 0x31F8, 0x31F9, 0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE,
    0x31FF, 0xFE30, 0xFE31, 0xFE32, 0xFE33, 0xFE36, 0xFE38, 0xFE3A, 0xFE3C, 0xFE3E, 0xFE40, 0xFE42, 0xFE44,
    0xFE4F, 0xFE50, 0xFE51, 0xFE52, 0xFE53, 0xFE54, 0xFE55, 0xFE56, 0xFE57, 0xFE58, 0xFE5A, 0xFE5C, 0xFE5E,
    0xFF01, 0xFF02, 0xFF05, 0xFF07, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF40, 0xFF5C,
    0xFF5D, 0xFF5E, 0xFF60, 0xFF64,
};
static_assert(sizeof(k_rgNoLineStart) / sizeof(k_rgNoLineStart[0]) == 147, "147 characters that may not start a line");

template <size_t N>
static bool InList(const int32 (&list)[N], int32 cp)
{
    for (int32 c : list)
        if (c == cp)
            return true;
    return false;
}

bool V_CanEndLine(int32 cp) { return !InList(k_rgNoLineEnd, cp); }
bool V_CanStartLine(int32 cp) { return !InList(k_rgNoLineStart, cp); }

bool V_CanBreakLineBetween(int32 prev, int32 next)
{
    if (next == 0)
        return true;
    bool a = V_IsEastAsianChar(prev), b = V_IsEastAsianChar(next);
    if (!a && !b)
        return false;
    if (a != b)
        return true;
    if (!V_CanEndLine(prev) || !V_CanStartLine(next))
        return false;
    if (prev == next && (prev == '-' || prev == '.' || prev == 0x3002))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Legacy single-byte code pages
// ---------------------------------------------------------------------------------------------
static const uint16 k_rgCP1252High[] = {
    0x20AC, '?',    0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, '?',    0x017D, '?',    '?',    0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, '?',    0x017E, 0x0178,
};

static const uint16 k_rgCP437High[] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

static_assert(sizeof(k_rgCP437High) / sizeof(k_rgCP437High[0]) == 128, "code page 437 upper half");
static_assert(sizeof(k_rgCP1252High) / sizeof(k_rgCP1252High[0]) == 32, "code page 1252 0x80-0x9F");

template <class Map>
static int CodePageToUTF8(const char *pSrc, int srcLen, char *pDest, int destSizeInBytes, Map map)
{
    if (pSrc == nullptr)
        return V_UTF32ToUTF8Counted(nullptr, 0, pDest, destSizeInBytes, STRINGCONVERT_FLAG_FAIL_ON_INVALID);
    size_t n = srcLen < 0 ? strlen(pSrc) : (size_t)srcLen;
    wchar_t stackBuf[512];
    std::vector<wchar_t> heapBuf;
    wchar_t *cps = stackBuf;
    if (n > 512) {
        heapBuf.resize(n);
        cps = heapBuf.data();
    }
    for (size_t i = 0; i < n; ++i)
        cps[i] = (wchar_t)map((uint8)pSrc[i]);
    return V_UTF32ToUTF8Counted(cps, n > (size_t)INT_MAX ? INT_MAX : (int)n, pDest, destSizeInBytes,
                                STRINGCONVERT_FLAG_FAIL_ON_INVALID);
}

int V_CP1252ToUTF8(const char *pSrc, int srcLen, char *pDest, int destSizeInBytes)
{
    return CodePageToUTF8(pSrc, srcLen, pDest, destSizeInBytes,
                          [](uint8 b) -> int32 { return (b >= 0x80 && b <= 0x9F) ? k_rgCP1252High[b - 0x80] : b; });
}

int V_CP437ToUTF8(const char *pSrc, int srcLen, char *pDest, int destSizeInBytes)
{
    return CodePageToUTF8(pSrc, srcLen, pDest, destSizeInBytes,
                          [](uint8 b) -> int32 { return b >= 0x80 ? k_rgCP437High[b - 0x80] : b; });
}

// ---------------------------------------------------------------------------------------------
// UUID text
// ---------------------------------------------------------------------------------------------
static void FillUUID(UUID_t *pOut, const unsigned int f[11])
{
    pOut->m_unPart1 = f[0];
    pOut->m_unPart2 = (uint16)f[1];
    pOut->m_unPart3 = (uint16)f[2];
    for (int i = 0; i < 8; ++i)
        pOut->m_rgubPart4[i] = (uint8)f[3 + i];
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
bool V_ConvertStringToUUID(const char *pszText, int form, UUID_t *pOut)
{
    if (pOut == nullptr)
        return false;
    memset(pOut, 0, sizeof(*pOut));
    if (pszText == nullptr)
        return false;
    const char *fmt;
    switch (form) {
    case 0: fmt = "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}"; break;
    case 1:
        fmt = pszText[0] == '{' ? "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}" : "%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X";
        break;
    case 2: fmt = "%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X"; break;
    case 3: fmt = "%8X%4X%4X%2X%2X%2X%2X%2X%2X%2X%2X"; break;
    default: {
        char msg[256];
        snprintf(msg, sizeof(msg), "Invalid flags in %s", "V_ConvertStringToUUID");
        AssertMsg(false, "%s", msg);
        return false;
    }
    }
    unsigned int f[11];
    if (sscanf(pszText, fmt, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10]) != 11)
        return false;
    FillUUID(pOut, f);
    return true;
}

bool V_ConvertStringToUUIDW(const wchar_t *pszText, int form, UUID_t *pOut)
{
    if (pOut == nullptr)
        return false;
    memset(pOut, 0, sizeof(*pOut));
    if (pszText == nullptr)
        return false;
    const wchar_t *fmt;
    switch (form) {
    case 0: fmt = L"{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}"; break;
    case 1:
        fmt = pszText[0] == L'{' ? L"{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}" : L"%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X";
        break;
    case 2: fmt = L"%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X"; break;
    case 3: fmt = L"%8X%4X%4X%2X%2X%2X%2X%2X%2X%2X%2X"; break;
    default: AssertMsg(false, "Invalid flags in %s", "V_ConvertStringToUUIDW"); return false;
    }
    unsigned int f[11];
    if (swscanf(pszText, fmt, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10]) != 11)
        return false;
    FillUUID(pOut, f);
    return true;
}

bool V_ConvertUUIDToString(const UUID_t *pUUID, int form, char *pDest, int destSize)
{
    if (pUUID == nullptr || pDest == nullptr)
        return false;
    const char *fmt;
    int need;
    switch (form) {
    case 0:
    case 1: fmt = "{%0.8X-%0.4X-%0.4X-%0.2X%0.2X-%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X}"; need = 39; break;
    case 2: fmt = "%0.8X-%0.4X-%0.4X-%0.2X%0.2X-%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X"; need = 37; break;
    case 3: fmt = "%0.8X%0.4X%0.4X%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X"; need = 33; break;
    default: AssertMsg(false, "Invalid flags in %s", "V_ConvertUUIDToString"); return false;
    }
    if (destSize < need)
        return false;
    const uint8 *b = pUUID->m_rgubPart4;
    snprintf(pDest, (size_t)destSize, fmt, pUUID->m_unPart1, pUUID->m_unPart2, pUUID->m_unPart3, b[0], b[1], b[2], b[3],
             b[4], b[5], b[6], b[7]);
    return true;
}

bool V_ConvertUUIDToStringW(const UUID_t *pUUID, int form, wchar_t *pDest, int destSizeInChars)
{
    if (pUUID == nullptr || pDest == nullptr)
        return false;
    const wchar_t *fmt;
    int need;
    switch (form) {
    case 0:
    case 1: fmt = L"{%0.8X-%0.4X-%0.4X-%0.2X%0.2X-%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X}"; need = 39; break;
    case 2: fmt = L"%0.8X-%0.4X-%0.4X-%0.2X%0.2X-%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X"; need = 37; break;
    case 3: fmt = L"%0.8X%0.4X%0.4X%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X"; need = 33; break;
    default: AssertMsg(false, "Invalid flags in %s", "V_ConvertUUIDToStringW"); return false;
    }
    if (destSizeInChars < need)
        return false;
    const uint8 *b = pUUID->m_rgubPart4;
    int r = swprintf(pDest, (size_t)destSizeInChars, fmt, pUUID->m_unPart1, pUUID->m_unPart2, pUUID->m_unPart3, b[0],
                     b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    return r == need - 1;
}
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------------------------
// Edit distance over characters
// ---------------------------------------------------------------------------------------------
int V_UTF8EditDistance(const char *pA, const char *pB, bool *pbError)
{
    if (pbError)
        *pbError = false;
    if (pA == nullptr)
        pA = "";
    if (pB == nullptr)
        pB = "";
    int countA = V_UTF8CharCount(pA), countB = V_UTF8CharCount(pB);
    if (countA == 0)
        return countB;
    if (countB == 0)
        return countA;
    std::vector<int32> b((size_t)countB);
    const char *p = pB;
    for (int j = 0; j < countB; ++j) {
        bool invalid = false;
        p += V_UTF8CharToUTF32(p, &b[(size_t)j], &invalid);
        if (invalid) {
            AssertMsg(false, "Error decoding string2: %s", pB);
            if (pbError)
                *pbError = true;
            return INT_MAX;
        }
    }
    std::vector<int> row((size_t)countB + 1), next((size_t)countB + 1);
    for (int j = 0; j <= countB; ++j)
        row[(size_t)j] = j;
    p = pA;
    for (int i = 1; i <= countA; ++i) {
        int32 a;
        bool invalid = false;
        p += V_UTF8CharToUTF32(p, &a, &invalid);
        if (invalid) {
            AssertMsg(false, "Error decoding string1: %s", pA);
            if (pbError)
                *pbError = true;
            return INT_MAX;
        }
        next[0] = i;
        for (int j = 1; j <= countB; ++j) {
            int cost = (a == b[(size_t)j - 1]) ? 0 : 1;
            int v = row[(size_t)j - 1] + cost;
            if (row[(size_t)j] + 1 < v)
                v = row[(size_t)j] + 1;
            if (next[(size_t)j - 1] + 1 < v)
                v = next[(size_t)j - 1] + 1;
            next[(size_t)j] = v;
        }
        row.swap(next);
    }
    return row[(size_t)countB];
}
