// Numbers and their text: lenient readers, pretty-printed sizes and numbers, hex text.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

int V_HexCharToNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int V_atoi(const char *str, const char **ppEnd)
{
    if (str == nullptr) {
        AssertMsg(false, "NULL buffer passed to V_atoi()");
        if (ppEnd)
            *ppEnd = nullptr;
        return 0;
    }
    const char *p = str;
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    uint32 value = 0;
    const char *end = str;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char *q = p + 2;
        while (V_HexCharToNibble(*q) >= 0)
            value = value * 16 + (uint32)V_HexCharToNibble(*q++);
        end = (q == p + 2) ? p + 1 : q;
    } else if (*p == '\'') {
        if (p[1] != '\0') {
            value = (uint32)(int32)(signed char)p[1];
            end = p + 2;
        } else {
            end = p + 1;
        }
    } else if (*p >= '0' && *p <= '9') {
        while (*p >= '0' && *p <= '9')
            value = value * 10 + (uint32)(*p++ - '0');
        end = p;
    }
    if (ppEnd)
        *ppEnd = end;
    return (int)((uint32)sign * value);
}

float V_atof(const char *str, const char **ppEnd)
{
    if (str == nullptr) {
        AssertMsg(false, "NULL buffer passed to V_atof()");
        if (ppEnd)
            *ppEnd = nullptr;
        return 0.0f;
    }
    const char *p = str;
    double sign = 1.0;
    if (*p == '-') {
        sign = -1.0;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    double value = 0.0;
    const char *end = str;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char *q = p + 2;
        while (V_HexCharToNibble(*q) >= 0)
            value = value * 16.0 + V_HexCharToNibble(*q++);
        end = (q == p + 2) ? str : q;
    } else if (*p == '\'') {
        if (p[1] != '\0') {
            value = (double)(signed char)p[1];
            end = p + 2;
        } else {
            end = p + 1;
        }
    } else {
        int digits = 0;
        int digitsBeforeDot = -1;
        int exponent = 0;
        for (;;) {
            char c = *p;
            if (c >= '0' && c <= '9') {
                value = value * 10.0 + (c - '0');
                ++digits;
                ++p;
            } else if (c == '.' && digitsBeforeDot < 0) {
                digitsBeforeDot = digits;
                ++p;
            } else if (c == 'e' || c == 'E') {
                const char *expEnd = nullptr;
                exponent = V_atoi(p + 1, &expEnd);
                p = (expEnd && expEnd > p + 1) ? expEnd : p + 1;
                break;
            } else {
                break;
            }
        }
        if (digitsBeforeDot >= 0)
            for (int i = digitsBeforeDot; i < digits; ++i)
                value /= 10.0;
        if (exponent != 0)
            value *= pow(10.0, exponent);
        end = digits > 0 ? p : str;
    }
    if (ppEnd)
        *ppEnd = end;
    return (float)(sign * value);
}

static uint64 ReadUnsigned64(const char *str)
{
    Assert(str);
    if (str == nullptr)
        return 0;
    while (*str == ' ' || *str == '\t')
        ++str;
    uint64 value = 0;
    if (str[0] == '0' && (str[1] == 'x' || str[1] == 'X')) {
        for (const char *q = str + 2; V_HexCharToNibble(*q) >= 0; ++q)
            value = value * 16 + (uint64)V_HexCharToNibble(*q);
    } else if (*str == '\'') {
        value = (uint64)(int64)(signed char)str[1];
    } else {
        for (; *str >= '0' && *str <= '9'; ++str)
            value = value * 10 + (uint64)(*str - '0');
    }
    return value;
}

int64 V_atoi64(const char *str) { return (int64)ReadUnsigned64(str); }
uint64 V_atoui64(const char *str) { return ReadUnsigned64(str); }
int64 V_strtoi64(const char *str, char **ppEnd, int base) { return strtoll(str, ppEnd, base); }
uint64 V_strtoui64(const char *str, char **ppEnd, int base) { return strtoull(str, ppEnd, base); }
int64 V_wcstoi64(const wchar_t *str, wchar_t **ppEnd, int base) { return wcstoll(str, ppEnd, base); }
uint64 V_wcstoui64(const wchar_t *str, wchar_t **ppEnd, int base) { return wcstoull(str, ppEnd, base); }

int64 tstdlib_wcstoi64(const wchar_t *, wchar_t **, int)
{
    AssertMsg(false, "%s not implemented", "tstdlib_wcstoi64");
    return 0;
}

uint64 tstdlib_wcstoui64(const wchar_t *, wchar_t **, int)
{
    AssertMsg(false, "%s not implemented", "tstdlib_wcstoui64");
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Pretty printers. Each keeps 8 rotating 32-byte slots per thread, so results from different
// threads never share a slot; all text is cut to the slot.
// ---------------------------------------------------------------------------------------------
namespace {
constexpr int k_nSlots = 8;
constexpr int k_cchSlot = 32;

struct SlotRing
{
    char slots[k_nSlots][k_cchSlot];
    int next = 0;
    char *Take()
    {
        char *p = slots[next];
        next = (next + 1) % k_nSlots;
        return p;
    }
};

thread_local SlotRing t_sizeSlots;
thread_local SlotRing t_numberSlots;

// Appends text at *pLen inside a slot, cutting so that the terminator always fits. A separator is
// appended whole or not at all, so a multi-byte separator is never split.
bool SlotAppend(char *pSlot, int *pLen, const char *pText, size_t n)
{
    if ((size_t)*pLen + n > (size_t)(k_cchSlot - 1))
        return false;
    memcpy(pSlot + *pLen, pText, n);
    *pLen += (int)n;
    pSlot[*pLen] = '\0';
    return true;
}
}  // namespace

const char *V_PrettyPrintSize(int precision, bool bBase1024, bool bBitRate, float value)
{
    double G = bBase1024 ? 1073741824.0 : 1e9, M = bBase1024 ? 1048576.0 : 1e6, K = bBase1024 ? 1024.0 : 1e3;
    const char *unit;
    double v = value;
    if (v > G) {
        v /= G;
        unit = bBitRate ? " Gbps" : " GB";
    } else if (v > M) {
        v /= M;
        unit = bBitRate ? " Mbps" : " MB";
    } else if (v > K) {
        v /= K;
        unit = bBitRate ? " Kbps" : " KB";
    } else {
        unit = bBitRate ? " bps" : " bytes";
    }
    char temp[32];
    // Whole numbers print without decimals (only inside int range; a huge or NaN value takes the
    // formatted path instead of an out-of-range conversion).
    if (v > -2147483648.0 && v < 2147483647.0 && fabs(v - (double)(int)v) < 0.00001) {
        snprintf(temp, sizeof(temp), "%i%s", (int)v, unit);
    } else {
        char format[32];
        snprintf(format, sizeof(format), "%%.%if%s", precision < 0 ? 0 : precision, unit);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(temp, sizeof(temp), format, v);
#pragma GCC diagnostic pop
    }

    const struct lconv *lc = localeconv();
    const char *decimalPoint = (lc && lc->decimal_point && *lc->decimal_point) ? lc->decimal_point : ".";
    const char *sep = (lc && lc->thousands_sep) ? lc->thousands_sep : "";
    size_t sepLen = strlen(sep);
    const char *pMark = strstr(temp, decimalPoint);
    if (pMark == nullptr)
        pMark = strchr(temp, ' ');
    int markPos = pMark ? (int)(pMark - temp) : (int)strlen(temp);

    char *pSlot = t_sizeSlots.Take();
    pSlot[0] = '\0';
    int len = 0;
    for (int i = 0; temp[i]; ++i) {
        int count = markPos - i;
        if (i > 0 && i < markPos && count > 0 && count % 3 == 0 && sepLen > 0) {
            if (!SlotAppend(pSlot, &len, sep, sepLen))
                break;
        }
        if (!SlotAppend(pSlot, &len, &temp[i], 1))
            break;
    }
    return pSlot;
}

const char *V_PrettyPrintNumber(int64 value, int minWidth)
{
    char *pSlot = t_numberSlots.Take();
    char digits[32];
    snprintf(digits, sizeof(digits), "%lld", (long long)value);

    const struct lconv *lc = localeconv();
    const char *sep = (lc && lc->thousands_sep) ? lc->thousands_sep : "";
    const char *negSign = (lc && lc->negative_sign) ? lc->negative_sign : "";
    size_t sepLen = (*negSign == '\0') ? 0 : strlen(sep);

    // Build right to left into a scratch buffer large enough for any separator, then cut.
    char scratch[256];
    int pos = (int)sizeof(scratch) - 1;
    scratch[pos] = '\0';
    int n = (int)strlen(digits);
    int firstDigit = (digits[0] == '-') ? 1 : 0;
    int digitCount = 0;
    for (int i = n - 1; i >= firstDigit; --i) {
        if (digitCount > 0 && digitCount % 3 == 0 && sepLen > 0) {
            if (pos - (int)sepLen < 1)
                break;
            pos -= (int)sepLen;
            memcpy(scratch + pos, sep, sepLen);
        }
        scratch[--pos] = digits[i];
        ++digitCount;
    }
    if (firstDigit)
        scratch[--pos] = '-';
    const char *text = scratch + pos;
    int textLen = (int)strlen(text);
    int width = minWidth < 31 ? minWidth : 31;
    int pad = width > textLen ? width - textLen : 0;
    int len = 0;
    pSlot[0] = '\0';
    for (int i = 0; i < pad; ++i)
        SlotAppend(pSlot, &len, " ", 1);
    // Cut to the slot, never inside a multi-byte separator.
    int keep = textLen;
    if (len + keep > k_cchSlot - 1) {
        keep = k_cchSlot - 1 - len;
        while (keep > 0 && ((uint8)text[keep] & 0xC0) == 0x80)
            --keep;
    }
    memcpy(pSlot + len, text, (size_t)keep);
    len += keep;
    pSlot[len] = '\0';
    return pSlot;
}

// ---------------------------------------------------------------------------------------------
// Hex text
// ---------------------------------------------------------------------------------------------
template <class CharT>
static void HexToBinary(const CharT *pHex, int maxHexChars, uint8 *pOut, int outSize)
{
    if (pOut == nullptr || outSize <= 0)
        return;
    memset(pOut, 0, (size_t)outSize);
    if (pHex == nullptr)
        return;
    int len = 0;
    while (len < maxHexChars && pHex[len])
        ++len;
    len &= ~1;
    auto nibble = [](CharT c) -> int {
        if ((uint32)c >= 128)
            return 0;
        int v = V_HexCharToNibble(c);
        return v < 0 ? 0 : v;
    };
    for (int i = 0; i < len && i / 2 < outSize; i += 2)
        pOut[i / 2] = (uint8)((nibble(pHex[i]) << 4) | nibble(pHex[i + 1]));
}

void V_hextobinary(const char *pHex, int maxHexChars, uint8 *pOut, int outSize)
{
    HexToBinary(pHex, maxHexChars, pOut, outSize);
}

void V_hextobinaryW(const wchar_t *pHex, int maxHexChars, uint8 *pOut, int outSize)
{
    HexToBinary(pHex, maxHexChars, pOut, outSize);
}

void V_binarytohex(const uint8 *pIn, int inputBytes, char *pOut, int outSize)
{
    if (outSize <= 0) {
        AssertMsg(false, "outsize >= 1");
        return;
    }
    if ((int64)outSize < (int64)inputBytes * 2 + 1)
        AssertMsg(false, "outsize >= ( inputbytes * 2 ) + 1");
    if (pOut == nullptr)
        return;
    static const char k_rgchHex[] = "0123456789abcdef";
    pOut[0] = '\0';
    int room = outSize;
    char *p = pOut;
    for (int i = 0; pIn && i < inputBytes && room > 2; ++i) {
        *p++ = k_rgchHex[pIn[i] >> 4];
        *p++ = k_rgchHex[pIn[i] & 15];
        room -= 2;
    }
    *p = '\0';
}

template <class CharT>
static bool IsHex(const CharT *psz, int len)
{
    if (psz == nullptr || len < 2 || (len & 1))
        return false;
    for (int i = 0; i < len; ++i) {
        if ((uint32)psz[i] >= 128 || V_HexCharToNibble(psz[i]) < 0)
            return false;
    }
    return true;
}

bool V_IsHexString(const char *psz, int len) { return IsHex(psz, len); }
bool V_IsHexStringW(const wchar_t *psz, int len) { return IsHex(psz, len); }
