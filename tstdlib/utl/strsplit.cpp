// Splitting, joining, command lines and lists of numbers into kutil containers.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "kbase/dbg.h"
#include "tstdlib/strsplit.h"

namespace {

// Walks the text from one separator occurrence to the next. Each separator is searched once and
// searched again only when its recorded occurrence has been passed.
class CSeparatorScanner
{
public:
    CSeparatorScanner(const char *pText, const char **ppSeparators, int nSeparators)
        : m_pText(pText), m_ppSeparators(ppSeparators), m_hits((size_t)(nSeparators > 0 ? nSeparators : 0))
    {
        for (size_t i = 0; i < m_hits.size(); ++i)
            m_hits[i] = Search(i, pText);
    }
    // Nearest occurrence at or after pFrom (ties: the separator listed first). False when none.
    bool Next(const char *pFrom, const char **ppHit, size_t *pLen)
    {
        int best = -1;
        for (size_t i = 0; i < m_hits.size(); ++i) {
            if (m_hits[i] && m_hits[i] < pFrom)
                m_hits[i] = Search(i, pFrom);
            if (m_hits[i] && (best < 0 || m_hits[i] < m_hits[(size_t)best]))
                best = (int)i;
        }
        if (best < 0)
            return false;
        *ppHit = m_hits[(size_t)best];
        *pLen = strlen(m_ppSeparators[best]);
        return true;
    }

private:
    const char *Search(size_t i, const char *pFrom) const
    {
        const char *sep = m_ppSeparators[i];
        if (V_isempty(sep))
            return nullptr;
        return V_stristr(pFrom, sep);
    }
    const char *m_pText;
    const char **m_ppSeparators;
    std::vector<const char *> m_hits;
};

template <class AddPiece>
void SplitWith(const char *pText, const char **ppSeparators, int nSeparators, bool bIncludeEmpty, AddPiece add)
{
    if (pText == nullptr)
        return;
    CSeparatorScanner scanner(pText, ppSeparators, nSeparators);
    const char *pos = pText;
    const char *hit;
    size_t sepLen;
    while (scanner.Next(pos, &hit, &sepLen)) {
        if (hit > pos || bIncludeEmpty)
            add(pos, (int32)(hit - pos));
        pos = hit + sepLen;
    }
    if (*pos)
        add(pos, (int32)strlen(pos));
}

void ReleaseStrings(CUtlVector<CUtlString> &v)
{
    for (int i = 0; i < v.Count(); ++i)
        v[i].Clear();
    v.RemoveAll();
}

CUtlString MakeString(const char *p, size_t n)
{
    CUtlString s;
    if (n > 0) {
        char *block = (char *)malloc(n + 1);
        memcpy(block, p, n);
        block[n] = '\0';
        s.TakeOwnership(block);
    }
    return s;
}

}  // namespace

void V_SplitString(const char *pText, const char **ppSeparators, int nSeparators, CUtlVector<char *> &outPieces,
                   bool bIncludeEmptyStrings)
{
    outPieces.RemoveAll();
    SplitWith(pText, ppSeparators, nSeparators, bIncludeEmptyStrings,
              [&](const char *p, int32 n) { outPieces.AddToTail(V_strndup(p, n)); });
}

void V_SplitStringToUtlStrings(const char *pText, const char **ppSeparators, int nSeparators,
                               CUtlVector<CUtlString> &outPieces, bool bIncludeEmptyStrings)
{
    ReleaseStrings(outPieces);
    SplitWith(pText, ppSeparators, nSeparators, bIncludeEmptyStrings,
              [&](const char *p, int32 n) { outPieces.AddToTail(MakeString(p, (size_t)n)); });
}

void V_SplitStringKeepSeparators(const char *pText, const char **ppSeparators, int nSeparators,
                                 CUtlVector<CUtlString> &outPieces, CUtlVector<CUtlString> &outSeparators)
{
    // Both start empty: piece i and separator run i belong together.
    ReleaseStrings(outPieces);
    ReleaseStrings(outSeparators);
    if (pText == nullptr)
        return;
    CSeparatorScanner scanner(pText, ppSeparators, nSeparators);
    const char *pos = pText;
    const char *hit;
    size_t sepLen;
    // A run of separators at the very start belongs to a leading empty piece.
    bool havePiece = false;
    while (scanner.Next(pos, &hit, &sepLen)) {
        if (hit > pos || (!havePiece && hit == pText)) {
            outPieces.AddToTail(MakeString(pos, (size_t)(hit - pos)));
            outSeparators.AddToTail(CUtlString());
            havePiece = true;
        }
        CUtlString sepText = MakeString(hit, sepLen);
        outSeparators.Tail().Append(sepText.Get());
        pos = hit + sepLen;
    }
    if (*pos)
        outPieces.AddToTail(MakeString(pos, strlen(pos)));
}

CUtlString &V_JoinStrings(CUtlString &out, const CUtlVector<const char *> &pieces, const char *pSeparator)
{
    CUtlSSOString text;
    for (int i = 0; i < pieces.Count(); ++i) {
        if (i > 0 && !V_isempty(pSeparator))
            text.Append(pSeparator);
        if (!V_isempty(pieces[i]))
            text.Append(pieces[i]);
    }
    out = std::move(text);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Command lines
// ---------------------------------------------------------------------------------------------
static inline bool IsArgSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

template <class ParseOne>
static void SplitCommandLine(const char *pLine, CUtlVector<CUtlString> &outArgs, int maxArgs, const char **ppRest,
                             ParseOne parseOne)
{
    ReleaseStrings(outArgs);
    if (ppRest)
        *ppRest = pLine;
    if (pLine == nullptr || maxArgs == 0)
        return;
    const char *p = pLine;
    std::string arg;
    for (;;) {
        while (IsArgSpace(*p))
            ++p;
        if (maxArgs >= 0 && outArgs.Count() >= maxArgs)
            break;
        if (*p == '\0')
            break;
        arg.clear();
        bool exists = false;
        p = parseOne(p, arg, exists);
        if (exists || !arg.empty())
            outArgs.AddToTail(MakeString(arg.data(), arg.size()));
    }
    if (ppRest)
        *ppRest = p;
}

// Reads one argument with POSIX shell rules; returns the position after it.
static const char *ParsePosixArg(const char *p, std::string &arg, bool &exists)
{
    while (*p && !IsArgSpace(*p)) {
        char c = *p;
        if (c == '\\') {
            if (p[1] == '\0') {
                ++p;
                break;
            }
            if (p[1] != '\n')
                arg += p[1];
            p += 2;
        } else if (c == '\'') {
            exists = true;
            ++p;
            while (*p && *p != '\'')
                arg += *p++;
            if (*p)
                ++p;
        } else if (c == '"') {
            exists = true;
            ++p;
            while (*p && *p != '"') {
                if (*p == '\\' && p[1] && strchr("\"$\\`\n", p[1])) {
                    if (p[1] != '\n')
                        arg += p[1];
                    p += 2;
                } else {
                    arg += *p++;
                }
            }
            if (*p)
                ++p;
        } else {
            arg += c;
            ++p;
        }
    }
    return p;
}

// Reads one argument with the Windows C run-time rules. Two double quotes in a row inside a
// quoted part give one literal double quote.
static const char *ParseWindowsArg(const char *p, std::string &arg, bool &exists)
{
    bool inQuotes = false;
    while (*p && (inQuotes || !IsArgSpace(*p))) {
        if (*p == '\\') {
            size_t n = 0;
            while (p[n] == '\\')
                ++n;
            if (p[n] == '"') {
                arg.append(n / 2, '\\');
                if (n % 2) {
                    arg += '"';
                    p += n + 1;
                } else {
                    p += n;  // the quote is handled below
                }
            } else {
                arg.append(n, '\\');
                p += n;
            }
        } else if (*p == '"') {
            exists = true;
            if (inQuotes && p[1] == '"') {
                arg += '"';
                p += 2;
            } else {
                inQuotes = !inQuotes;
                ++p;
            }
        } else {
            arg += *p++;
        }
    }
    return p;
}

void V_SplitCommandLinePosix(const char *pLine, CUtlVector<CUtlString> &outArgs, int maxArgs, const char **ppRest)
{
    SplitCommandLine(pLine, outArgs, maxArgs, ppRest, ParsePosixArg);
}

void V_SplitCommandLineWindows(const char *pLine, CUtlVector<CUtlString> &outArgs, int maxArgs, const char **ppRest)
{
    SplitCommandLine(pLine, outArgs, maxArgs, ppRest, ParseWindowsArg);
}


uint32 V_AppendCommandLineArg(CUtlSSOString &line, const char *pArg, bool bWindows)
{
    if (pArg == nullptr)
        return 0;
    size_t argLen = strlen(pArg);
    if (argLen >= 0x10000000u) {
        AssertMsg(false, "argLen < 0x10000000u");
        return 0;
    }
    if (line.HasError())
        return 0;
    size_t cb = 4 * argLen + 5;
    std::vector<char> temp(cb);
    temp[0] = '\0';
    uint32 n = bWindows ? V_QuoteArgWindows(temp.data(), cb, pArg) : V_QuoteArgPosix(temp.data(), cb, pArg);
    if (n == 0)
        return 0;
    uint32 before = line.Length();
    if (before > 0 && line.Get()[before - 1] != ' ')
        line.Append(" ", 1);
    line.Append(temp.data(), n);
    if (line.HasError())
        return 0;
    return line.Length() - before;
}


// ---------------------------------------------------------------------------------------------
// Lists of numbers
// ---------------------------------------------------------------------------------------------
template <class T>
static void JoinNumbers(char sep, const CUtlVector<T> &values, CUtlString &out, const char *fmt)
{
    CUtlSSOString text;
    if (values.Count() * 8 > 22)
        text.EnsureCapacity(0, false, (uint32)values.Count() * 8);
    for (int i = 0; i < values.Count(); ++i) {
        if (i > 0)
            text.Append(&sep, 1);
        T v = values[i];
        bool singleDigit = v <= 9;
        if constexpr (std::is_signed_v<T>)
            singleDigit = singleDigit && v >= 0;
        if (singleDigit) {
            char digit = (char)('0' + (int)v);
            text.Append(&digit, 1);
        } else {
            char temp[28];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            snprintf(temp, sizeof(temp), fmt, v);
#pragma GCC diagnostic pop
            text.Append(temp);
        }
    }
    out = std::move(text);
}

void V_IntArrayToString(char sep, const CUtlVector<int32> &values, CUtlString &out) { JoinNumbers(sep, values, out, "%d"); }
void V_Uint32ArrayToString(char sep, const CUtlVector<uint32> &values, CUtlString &out)
{
    JoinNumbers(sep, values, out, "%u");
}
void V_Uint64ArrayToString(char sep, const CUtlVector<uint64> &values, CUtlString &out)
{
    CUtlVector<unsigned long long> copy;
    for (int i = 0; i < values.Count(); ++i)
        copy.AddToTail((unsigned long long)values[i]);
    JoinNumbers(sep, copy, out, "%llu");
}

CUtlString V_IntArrayToString(char sep, const CUtlVector<int32> &values)
{
    CUtlString s;
    V_IntArrayToString(sep, values, s);
    return s;
}
CUtlString V_Uint32ArrayToString(char sep, const CUtlVector<uint32> &values)
{
    CUtlString s;
    V_Uint32ArrayToString(sep, values, s);
    return s;
}
CUtlString V_Uint64ArrayToString(char sep, const CUtlVector<uint64> &values)
{
    CUtlString s;
    V_Uint64ArrayToString(sep, values, s);
    return s;
}

template <class T>
static int SplitNumbers(const char *pText, char sep, CUtlVector<T> &out)
{
    out.RemoveAll();
    if (pText == nullptr)
        return 0;
    const char *p = pText;
    for (;;) {
        const char *pSep = strchr(p, sep);
        size_t n = pSep ? (size_t)(pSep - p) : strlen(p);
        if (n > 0) {
            char piece[32];
            size_t k = n < 31 ? n : 31;
            memcpy(piece, p, k);
            piece[k] = '\0';
            V_UTF8TrimWhitespace(piece);
            out.AddToTail((T)V_atoi(piece));
        }
        if (!pSep || sep == '\0')
            break;
        p = pSep + 1;
    }
    return out.Count();
}

int V_StringToIntArray(const char *pText, char sep, CUtlVector<int32> &out) { return SplitNumbers(pText, sep, out); }
int V_StringToUint32Array(const char *pText, char sep, CUtlVector<uint32> &out) { return SplitNumbers(pText, sep, out); }
