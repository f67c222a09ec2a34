// Command-line quoting and backslash escaping into caller buffers (no containers).
#include <climits>
#include <cstring>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

// Appends one quoted argument with room checks on every write; on overflow the existing text is
// restored and 0 returned.
template <class Quote>
static uint32 QuoteArg(char *pDest, uint64 maxLen, const char *pArg, Quote quote)
{
    if (maxLen > INT_MAX) {
        AssertMsg(false, "maxLen <= INT_MAX");
        return 0;
    }
    if (maxLen == 0 || pArg == nullptr || pDest == nullptr)
        return 0;
    int checkLen = V_strnlen(pDest, (int32)maxLen);
    if (checkLen < 0) {
        AssertMsg(false, "checkLen >= 0");
        return 0;
    }
    size_t start = (size_t)checkLen, pos = start;
    if (start > 0) {
        if (maxLen - start < 4)
            return 0;
        if (pDest[start - 1] != ' ')
            pDest[pos++] = ' ';
    }
    bool ok = true;
    auto put = [&](char c) {
        if (!ok || pos + 1 >= maxLen) {
            ok = false;
            return;
        }
        pDest[pos++] = c;
    };
    quote(pArg, put);
    if (!ok) {
        pDest[start] = '\0';
        return 0;
    }
    pDest[pos] = '\0';
    return (uint32)(pos - start);
}

uint32 V_QuoteArgPosix(char *pDest, uint64 maxLen, const char *pArg)
{
    return QuoteArg(pDest, maxLen, pArg, [](const char *a, auto &put) {
        put('\'');
        for (; *a; ++a) {
            if (*a == '\'') {
                put('\'');
                put('\\');
                put('\'');
                put('\'');
            } else {
                put(*a);
            }
        }
        put('\'');
    });
}

static bool IsPlainWindowsArg(const char *a)
{
    if (*a == '\0')
        return false;
    for (; *a; ++a) {
        unsigned char c = (unsigned char)*a;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("+-./:\\_", c);
        if (!plain)
            return false;
    }
    return true;
}

uint32 V_QuoteArgWindows(char *pDest, uint64 maxLen, const char *pArg)
{
    return QuoteArg(pDest, maxLen, pArg, [](const char *a, auto &put) {
        if (IsPlainWindowsArg(a)) {
            for (; *a; ++a)
                put(*a);
            return;
        }
        put('"');
        for (;;) {
            size_t backslashes = 0;
            while (*a == '\\') {
                ++backslashes;
                ++a;
            }
            if (*a == '\0') {
                for (size_t i = 0; i < backslashes * 2; ++i)
                    put('\\');
                break;
            }
            if (*a == '"') {
                for (size_t i = 0; i < backslashes * 2 + 1; ++i)
                    put('\\');
                put('"');
            } else {
                for (size_t i = 0; i < backslashes; ++i)
                    put('\\');
                put(*a);
            }
            ++a;
        }
        put('"');
    });
}

bool V_BackslashEscape(char *pDest, int destSize, const char *pSrc, bool bDoubleQuoted)
{
    if (pDest == nullptr) {
        AssertMsg(false, "pDest");
        return false;
    }
    if (destSize <= 0)
        return false;
    const char *special = bDoubleQuoted ? "\"$\\" : "\\'";
    int pos = 0;
    bool complete = true;
    for (const char *s = pSrc ? pSrc : ""; *s; ++s) {
        bool esc = strchr(special, *s) != nullptr;
        int need = esc ? 2 : 1;
        if (pos + need > destSize - 1) {
            complete = false;
            break;
        }
        if (esc)
            pDest[pos++] = '\\';
        pDest[pos++] = *s;
    }
    pDest[pos] = '\0';
    return complete;
}
