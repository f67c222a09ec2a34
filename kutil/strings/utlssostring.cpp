// CUtlSSOString: inline up to 23 characters, heap with headroom beyond, sticky error state.
#include "kutil/utlssostring.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

CUtlSSOString::CUtlSSOString(const char *pszFormat, ...)
{
    ResetInline();
    va_list args;
    va_start(args, pszFormat);
    VFormat(pszFormat, args);
    va_end(args);
}

char *CUtlSSOString::SetLength(uint32 n)
{
    if (!IsHeap()) {
        if (n > (uint32)k_cchInline)
            return nullptr;
        SetModeByte((uint8)(k_cchInline - n));
        m_data.inl[n] = '\0';  // n == 23: the terminator is the mode byte itself (0)
        return m_data.inl;
    }
    if (m_data.heap.pch == nullptr || n > m_data.heap.cap)
        return nullptr;
    m_data.heap.len = n;
    m_data.heap.pch[n] = '\0';
    return m_data.heap.pch;
}

char *CUtlSSOString::PrepareBuffer(uint32 n, bool bKeepContents)
{
    char *p = SetLength(n);
    if (p)
        return p;
    if (HasError())
        return nullptr;
    return EnsureCapacity(n, bKeepContents, n);
}

char *CUtlSSOString::EnsureCapacity(uint32 nChars, bool bKeepContents, uint32 nMinCapacity)
{
    if (!(nMinCapacity > Capacity()))
        AssertMsg(false, "nMinCapacity > Capacity()");
    if (!(nMinCapacity >= nChars))
        AssertMsg(false, "nMinCapacity >= nChars");
    if (nMinCapacity < nChars)
        nMinCapacity = nChars;  // never hand out a block shorter than the length
    if (nMinCapacity > k_nMaxStringSize) {
        AssertMsg(false, "nMinCapacity <= k_nMaxStringSize");
        SetError(true);
        return nullptr;
    }
    if (nMinCapacity <= (uint32)k_cchInline) {
        if (IsHeap()) {
            char *pOld = m_data.heap.pch;
            uint32 oldLen = m_data.heap.len;
            if (bKeepContents && pOld)
                memcpy(m_data.inl, pOld, oldLen < nChars ? oldLen : nChars);
            free(pOld);
        }
        SetModeByte((uint8)(k_cchInline - nChars));
        m_data.inl[nChars] = '\0';
        return m_data.inl;
    }
    uint64 C = nMinCapacity;
    if (nMinCapacity == nChars) {
        uint64 headroom = (uint64)nChars / 2 + 32;
        if (headroom > 1000000)
            headroom = 1000000;
        C = (uint64)nChars + headroom;
        if (C > k_nMaxStringSize)
            C = k_nMaxStringSize;
    }
    char *pNew;
    if (IsHeap()) {
        if (bKeepContents) {
            pNew = (char *)realloc(m_data.heap.pch, (size_t)C + 1);
            if (pNew == nullptr) {
                SetError(true);
                return nullptr;
            }
        } else {
            free(m_data.heap.pch);
            m_data.heap.pch = nullptr;
            pNew = (char *)malloc((size_t)C + 1);
            if (pNew == nullptr) {
                m_data.heap.len = m_data.heap.cap = 0;
                SetError(true);
                return nullptr;
            }
        }
    } else {
        pNew = (char *)malloc((size_t)C + 1);
        if (pNew == nullptr) {
            SetError(true);
            return nullptr;
        }
        if (bKeepContents) {
            uint32 oldLen = Length();
            memcpy(pNew, m_data.inl, oldLen < nChars ? oldLen : nChars);
        }
    }
    pNew[C] = '\0';
    pNew[nChars] = '\0';
    m_data.heap.pch = pNew;
    m_data.heap.cap = (uint32)C;
    m_data.heap.len = nChars;
    SetModeByte(0x80);
    return pNew;
}

void CUtlSSOString::Truncate(uint32 n)
{
    if (HasError() || IsEmpty() || n >= Length())
        return;
    SetLength(n);
}

bool CUtlSSOString::SetLengthOrClear(uint32 n)
{
    if (n > 0)
        return SetLength(n) != nullptr;
    bool wasNotEmpty = Length() != 0;
    if (HasError())
        return wasNotEmpty;
    if (IsHeap())
        free(m_data.heap.pch);
    ResetInline();
    return wasNotEmpty;
}

bool CUtlSSOString::MoveToHeap()
{
    if (IsHeap())
        return true;
    uint32 len = Length();
    char *p = (char *)malloc(len + 1);
    if (p == nullptr) {
        m_data.heap.pch = nullptr;
        m_data.heap.len = 0;
        m_data.heap.cap = 0;
        SetModeByte(0xC0);
        return false;
    }
    memcpy(p, m_data.inl, len);
    p[len] = '\0';
    m_data.heap.pch = p;
    m_data.heap.len = len;
    m_data.heap.cap = len;
    SetModeByte(0x80);
    return true;
}

void CUtlSSOString::Attach(char *pBlock, uint32 n)
{
    Assert(!IsHeap());
    if (IsHeap())
        free(m_data.heap.pch);
    m_data.heap.pch = pBlock;
    m_data.heap.len = n;
    m_data.heap.cap = n;
    pBlock[n] = '\0';
    SetModeByte(0x80);
}

char *CUtlSSOString::Detach(uint32 *pLength, uint32 *pCapacity)
{
    if (pLength)
        *pLength = 0;
    if (pCapacity)
        *pCapacity = 0;
    if (HasError() || !MoveToHeap())
        return nullptr;
    char *p = m_data.heap.pch;
    if (pLength)
        *pLength = m_data.heap.len;
    if (pCapacity)
        *pCapacity = m_data.heap.cap;
    ResetInline();
    return p;
}

void CUtlSSOString::SetError(bool bReport)
{
    if (HasError())
        return;
    if (bReport)
        AssertMsg(false, "Error State on string being set.");
    MoveToHeap();
    SetModeByte(0xC0);
}

void CUtlSSOString::ClearError()
{
    if (!HasError())
        return;
    free(m_data.heap.pch);
    ResetInline();
}

void CUtlSSOString::Append(const char *psz, uint32 n)
{
    if (psz == nullptr || n == 0)
        return;
    uint32 L = Length();
    if (L == 0) {
        if (HasError() || psz == Get())
            return;
        char *p = SetLength(n);
        if (!p)
            p = EnsureCapacity(n, false, n);
        if (p)
            memcpy(p, psz, n);
        return;
    }
    uint64 T = (uint64)L + n;
    char *p = nullptr;
    if (T <= Capacity() && (!IsHeap() || m_data.heap.pch)) {
        p = SetLength((uint32)T);
    } else if (!HasError()) {
        // Growth moves the text (into a new block, or out of the inline bytes that the heap form
        // then overwrites): a source inside it is copied first.
        if (psz >= Get() && psz <= Get() + L) {
            char *pCopy = (char *)malloc(n);
            if (pCopy == nullptr) {
                SetError(true);
                return;
            }
            memcpy(pCopy, psz, n);
            Append(pCopy, n);
            free(pCopy);
            return;
        }
        p = T > k_nMaxStringSize ? EnsureCapacity(k_nMaxStringSize, true, (uint32)k_nMaxStringSize + 1)
                                 : EnsureCapacity((uint32)T, true, (uint32)T);
    }
    if (p)
        memcpy(p + L, psz, n);
}

int CUtlSSOString::Format(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int r = VFormat(pszFormat, args);
    va_end(args);
    return r;
}

// Prints the formatted text, makes room for it at position L (keeping what is before it) and
// puts it there. Returns the printed count, or -1 when nothing was printed; *pnMeasured gets
// the measured length.
//
// The text is printed into a buffer of its own before the string changes: an argument may point
// into this string, whose text a growth moves and a Format writes over.
int CUtlSSOString::FormatAt(uint32 L, const char *pszFormat, va_list args, int *pnMeasured)
{
    char szSmall[k_cchFormatOnStack];
    va_list copy;
    va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vsnprintf(szSmall, sizeof(szSmall), pszFormat, copy);
    va_end(copy);
    *pnMeasured = n;
    if (n <= 0)
        return -1;
    int64 T = (int64)L + n;
    if (T > (int64)k_nMaxStringSize) {
        AssertMsg(false, "nMinCapacity <= k_nMaxStringSize");
        SetError(true);
        return -1;
    }
    const char *pText = szSmall;
    char *pLongText = nullptr;
    if ((size_t)n >= sizeof(szSmall)) {
        pLongText = (char *)malloc((size_t)n + 1);
        if (pLongText == nullptr) {
            SetError(true);
            return -1;
        }
        if (vsnprintf(pLongText, (size_t)n + 1, pszFormat, args) != n) {
            free(pLongText);
            return -1;
        }
        pText = pLongText;
    }
#pragma GCC diagnostic pop
    char *p = SetLength((uint32)T);
    if (!p)
        p = EnsureCapacity((uint32)T, true, (uint32)T);
    if (p)
        memcpy(p + L, pText, (size_t)n); // both ways of making room terminate at T
    free(pLongText);
    return p ? n : -1;
}

int CUtlSSOString::VFormat(const char *pszFormat, va_list args)
{
    if (HasError())
        return 0;
    int n;
    int r = FormatAt(0, pszFormat, args, &n);
    if (r > 0)
        return r;
    if (!HasError())
        AssertMsg(false, "len > 0 || HasError()");
    // An empty text replaces the old one like any other.
    if (n == 0)
        SetLengthOrClear(0);
    return n;
}

int CUtlSSOString::AppendFormat(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int r = VAppendFormat(pszFormat, args);
    va_end(args);
    return r;
}

int CUtlSSOString::VAppendFormat(const char *pszFormat, va_list args)
{
    if (HasError())
        return 0;
    uint32 L = Length();
    int n;
    int r = FormatAt(L, pszFormat, args, &n);
    if (r > 0)
        return (int)L + r;
    if (n > 0)
        return (int)L;  // no room could be made
    if (!HasError())
        AssertMsg(false, "len > 0 || HasError()");
    return (int)L + n;
}

void CUtlSSOString::AppendHex(const uint8 *pbInput, size_t cubInput, bool bLowercase)
{
    if (cubInput == 0 || pbInput == nullptr)
        return;
    uint32 L = Length();
    uint64 T = (uint64)L + 2 * (uint64)cubInput;
    char *p = nullptr;
    if (T <= Capacity() && (!IsHeap() || m_data.heap.pch))
        p = SetLength((uint32)T);
    else if (!HasError()) {
        if (T > k_nMaxStringSize) {
            AssertMsg(false, "nMinCapacity <= k_nMaxStringSize");
            SetError(true);
        } else {
            p = EnsureCapacity((uint32)T, true, (uint32)T);
        }
    }
    if (!p)
        return;
    const char *digits = bLowercase ? "0123456789abcdef" : "0123456789ABCDEF";
    char *d = p + L;
    for (size_t i = 0; i < cubInput; ++i) {
        *d++ = digits[pbInput[i] >> 4];
        *d++ = digits[pbInput[i] & 15];
    }
}

namespace {
// The offsets of the occurrences a replacement rewrites; room for 8 before the first allocation.
struct ReplaceHits_t
{
    size_t m_rgLocal[8];
    size_t *m_pHits = m_rgLocal;
    size_t m_nHits = 0, m_nCap = 8;
    ReplaceHits_t() = default;
    ReplaceHits_t(const ReplaceHits_t &) = delete;
    ReplaceHits_t &operator=(const ReplaceHits_t &) = delete;
    ~ReplaceHits_t()
    {
        if (m_pHits != m_rgLocal)
            free(m_pHits);
    }
    // Appends one offset. False when the list cannot grow: it is unchanged.
    bool BAdd(size_t off)
    {
        if (m_nHits == m_nCap) {
            size_t newCap = m_nCap * 2;
            size_t *pNew = (size_t *)malloc(newCap * sizeof(size_t));
            if (pNew == nullptr)
                return false;
            memcpy(pNew, m_pHits, m_nHits * sizeof(size_t));
            if (m_pHits != m_rgLocal)
                free(m_pHits);
            m_pHits = pNew;
            m_nCap = newCap;
        }
        m_pHits[m_nHits++] = off;
        return true;
    }
};

// Every non-overlapping occurrence of pszSearch in pszString, from the front. False when out of
// memory: the hits found so far stay in *pHits.
bool BFindReplaceHits(const char *pszString, const char *pszSearch, size_t searchLen, bool bCaseless, ReplaceHits_t *pHits)
{
    for (const char *p = bCaseless ? V_stristr(pszString, pszSearch) : strstr(pszString, pszSearch); p;
         p = bCaseless ? V_stristr(p + searchLen, pszSearch) : strstr(p + searchLen, pszSearch)) {
        if (!pHits->BAdd((size_t)(p - pszString)))
            return false;
    }
    return true;
}

// A replacement that does not grow the string: rewritten in place from the front.
void RewriteReplaceFromFront(char *pszString, size_t L, const ReplaceHits_t &hits, size_t searchLen,
                             const char *pszReplacement, size_t replLen)
{
    char *dst = pszString;
    size_t src = 0;
    for (size_t h = 0; h < hits.m_nHits; ++h) {
        size_t stretch = hits.m_pHits[h] - src;
        memmove(dst, pszString + src, stretch);
        dst += stretch;
        memcpy(dst, pszReplacement, replLen);
        dst += replLen;
        src = hits.m_pHits[h] + searchLen;
    }
    memmove(dst, pszString + src, L - src);
}
} // namespace

int CUtlSSOString::ReplaceInternal(const char *pszSearch, const char *pszReplacement, bool bCaseless)
{
    if (HasError())
        return 0;
    if (pszReplacement == nullptr)
        pszReplacement = "";
    if (IsEmpty() || V_isempty(pszSearch))
        return 0;
    char *pszString = Access();
    const size_t L = Length();
    const size_t searchLen = strlen(pszSearch), replLen = strlen(pszReplacement);

    ReplaceHits_t hits;
    if (!BFindReplaceHits(pszString, pszSearch, searchLen, bCaseless, &hits)) {
        SetError(true);
        return 0;
    }
    const size_t nHits = hits.m_nHits;
    if (nHits == 0)
        return 0;
    const int64 N64 = (int64)L + (int64)nHits * ((int64)replLen - (int64)searchLen);
    if (N64 > (int64)k_nMaxStringSize) {
        AssertMsg(false, "nMinCapacity <= k_nMaxStringSize");
        SetError(true);
        return 0;
    }
    const size_t N = (size_t)N64;
    if (N == 0) {
        if (IsHeap())
            free(m_data.heap.pch);
        ResetInline();
    } else if (N <= L) {
        RewriteReplaceFromFront(pszString, L, hits, searchLen, pszReplacement, replLen);
        char *pstrNew = PrepareBuffer((uint32)N, true);
        Assert(pstrNew == pszString);
    } else if (!BReplaceGrowing(hits.m_pHits, nHits, searchLen, pszReplacement, replLen, N)) {
        return 0;
    }
    return (int)nHits;
}

bool CUtlSSOString::BReplaceGrowing(const size_t *pHits, size_t nHits, size_t searchLen, const char *pszReplacement,
                                    size_t replLen, size_t N)
{
    char *pszString = Access();
    const size_t L = Length();
    // Either in the same storage or into an exact new block, built from the back.
    char *pDestBlock;
    bool bNewBlock = false;
    if (N <= Capacity() && (!IsHeap() || m_data.heap.pch)) {
        pDestBlock = SetLength((uint32)N);
        Assert(pDestBlock == pszString);
    } else {
        pDestBlock = (char *)malloc(N + 1);
        if (pDestBlock == nullptr) {
            SetError(true);
            return false;
        }
        bNewBlock = true;
    }
    size_t srcEnd = L, dstEnd = N;
    for (size_t h = nHits; h-- > 0;) {
        size_t after = pHits[h] + searchLen;
        size_t stretch = srcEnd - after;
        memmove(pDestBlock + dstEnd - stretch, pszString + after, stretch);
        dstEnd -= stretch;
        memcpy(pDestBlock + dstEnd - replLen, pszReplacement, replLen);
        dstEnd -= replLen;
        srcEnd = pHits[h];
    }
    Assert(dstEnd == srcEnd);
    if (bNewBlock) {
        memcpy(pDestBlock, pszString, srcEnd);
        if (IsHeap())
            free(m_data.heap.pch);
        ResetInline();
        Attach(pDestBlock, (uint32)N);
    } else {
        pDestBlock[N] = '\0';
    }
    return true;
}

int CUtlSSOString::Replace(const char *pszSearch, const char *pszReplacement)
{
    return ReplaceInternal(pszSearch, pszReplacement, false);
}

int CUtlSSOString::ReplaceCaseless(const char *pszSearch, const char *pszReplacement)
{
    return ReplaceInternal(pszSearch, pszReplacement, true);
}

int CUtlSSOString::ReplaceChar(char from, char to)
{
    if (HasError() || IsEmpty())
        return 0;
    int n = 0;
    char *p = Access();
    for (uint32 i = 0, len = Length(); i < len; ++i) {
        if (p[i] == from) {
            p[i] = to;
            ++n;
        }
    }
    return n;
}

int CUtlSSOString::RemoveChar(char c)
{
    if (HasError() || IsEmpty())
        return 0;
    char *p = Access();
    uint32 len = Length(), w = 0;
    for (uint32 r = 0; r < len; ++r)
        if (p[r] != c)
            p[w++] = p[r];
    p[w] = '\0';
    int removed = (int)(len - w);
    SetLengthOrClear(w);
    return removed;
}

int CUtlSSOString::RemoveWhitespace()
{
    if (HasError() || IsEmpty())
        return 0;
    char *p = Access();
    uint32 len = Length(), w = 0;
    for (uint32 r = 0; r < len; ++r)
        if (!isspace((unsigned char)p[r]))
            p[w++] = p[r];
    int removed = (int)(len - w);
    if (removed) {
        p[w] = '\0';
        SetLengthOrClear(w);
        Assert(Get()[Length()] == '\0');
    }
    return removed;
}

int CUtlSSOString::Trim()
{
    if (HasError() || IsEmpty())
        return 0;
    int n = V_StrTrim(Access());
    SetLengthOrClear((uint32)n);
    return n;
}

int CUtlSSOString::TrimRight()
{
    if (HasError() || IsEmpty())
        return 0;
    char *p = Access();
    uint32 len = Length();
    while (len > 0 && isspace((unsigned char)p[len - 1]))
        --len;
    SetLengthOrClear(len);
    return (int)len;
}

bool CUtlSSOString::IsEqualCaseless(const char *psz) const { return V_strnicmp(Get(), psz ? psz : "", INT_MAX) == 0; }
int CUtlSSOString::IndexOf(const char *psz) const { return V_StrIndexOf(Get(), psz); }
bool CUtlSSOString::StartsWith(const char *pszPrefix) const { return V_AfterPrefix(Get(), pszPrefix) != nullptr; }
bool CUtlSSOString::StartsWithCaseless(const char *pszPrefix) const
{
    return V_AfterPrefixCaseless(Get(), pszPrefix) != nullptr;
}
bool CUtlSSOString::EndsWith(const char *pszSuffix) const { return V_FindSuffix(Get(), pszSuffix) != nullptr; }
bool CUtlSSOString::EndsWithCaseless(const char *pszSuffix) const
{
    return V_FindSuffixCaseless(Get(), pszSuffix) != nullptr;
}
