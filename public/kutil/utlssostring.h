// CUtlSSOString: a 24-byte string builder that keeps up to 23 characters inside itself and longer
// text in a heap block with headroom. Once an allocation fails (or a size limit is exceeded) the
// string enters a sticky error state and stops changing; a builder checks HasError() at the end.
//
// Storage: the last byte is the mode byte. 0..23: inline, the length is 23 minus it (a
// 23-character string's terminator is the mode byte itself). 0x80: heap (pointer, length,
// capacity). 0xC0: heap with the error flag.
#pragma once

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "kbase/ktypes.h"
#include "kutil/utlmemory.h"

class CUtlString;

class CUtlSSOString
{
public:
    static constexpr uint32 k_nMaxStringSize = 0x7FFFFFFF;
    static constexpr int k_cchInline = 23;
    // Formatted text up to this size (terminator included) is printed on the stack first; longer
    // text is printed into a heap block of its own before it is copied in.
    static constexpr int k_cchFormatOnStack = 256;

    CUtlSSOString()
    {
        m_data.inl[0] = '\0';
        m_data.inl[k_cchInline] = k_cchInline;
    }
    CUtlSSOString(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    CUtlSSOString(const CUtlSSOString &) = delete;
    CUtlSSOString &operator=(const CUtlSSOString &) = delete;
    ~CUtlSSOString()
    {
        if (IsHeap())
            free(m_data.heap.pch);
    }

    bool HasError() const { return (ModeByte() & 0x40) != 0; }
    bool IsHeap() const { return (ModeByte() & 0x80) != 0; }
    uint32 Capacity() const { return IsHeap() ? m_data.heap.cap : k_cchInline; }
    uint32 Length() const { return IsHeap() ? m_data.heap.len : (uint32)(k_cchInline - ModeByte()); }
    bool IsEmpty() const { return Length() == 0; }
    const char *Get() const
    {
        if (!IsHeap())
            return m_data.inl;
        return m_data.heap.pch ? m_data.heap.pch : "";
    }
    const char *String() const { return Get(); }
    // Writable characters (null for a heap form without a block).
    char *Access() { return IsHeap() ? m_data.heap.pch : m_data.inl; }

    char *SetLength(uint32 n);
    char *PrepareBuffer(uint32 n, bool bKeepContents);
    char *EnsureCapacity(uint32 nChars, bool bKeepContents, uint32 nMinCapacity);
    void Truncate(uint32 n);
    bool SetLengthOrClear(uint32 n);
    bool MoveToHeap();
    void Attach(char *pBlock, uint32 n);
    char *Detach(uint32 *pLength = nullptr, uint32 *pCapacity = nullptr);
    void SetError(bool bReport);
    void ClearError();
    void Swap(CUtlSSOString &other)
    {
        Storage t;
        memcpy(&t, &m_data, sizeof(t));
        memcpy(&m_data, &other.m_data, sizeof(t));
        memcpy(&other.m_data, &t, sizeof(t));
    }

    void Append(const char *psz, uint32 n);
    void Append(const char *psz) { if (psz) Append(psz, (uint32)strlen(psz)); }
    // Replaces the content with n bytes.
    void SetBytes(const char *p, uint32 n)
    {
        SetLengthOrClear(0);
        Append(p, n);
    }
    // Replaces the content with a copy of psz (null: empty).
    void Set(const char *psz)
    {
        if (psz && psz >= Get() && psz <= Get() + Length()) {
            // A tail of the own text: keep it through a temporary copy.
            char *copy = strdup(psz);
            SetBytes(copy, (uint32)strlen(copy));
            free(copy);
            return;
        }
        SetLengthOrClear(0);
        Append(psz);
    }
    int Format(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VFormat(const char *pszFormat, va_list args);
    int AppendFormat(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VAppendFormat(const char *pszFormat, va_list args);
    void AppendHex(const uint8 *pbInput, size_t cubInput, bool bLowercase = true);
    int Replace(const char *pszSearch, const char *pszReplacement);
    int ReplaceCaseless(const char *pszSearch, const char *pszReplacement);
    int ReplaceChar(char from, char to);
    int RemoveChar(char c);
    int RemoveWhitespace();
    int Trim();
    int TrimRight();

    bool IsEqualCaseless(const char *psz) const;
    int IndexOf(const char *psz) const;
    bool StartsWith(const char *pszPrefix) const;
    bool StartsWithCaseless(const char *pszPrefix) const;
    bool EndsWith(const char *pszSuffix) const;
    bool EndsWithCaseless(const char *pszSuffix) const;

    // Raw storage, for tests of the layout.
    const uint8 *RawBytes() const { return (const uint8 *)&m_data; }

private:
    friend class CUtlString;
    uint8 ModeByte() const { return (uint8)m_data.inl[k_cchInline]; }
    void SetModeByte(uint8 b) { m_data.inl[k_cchInline] = (char)b; }
    void ResetInline()
    {
        m_data.inl[0] = '\0';
        SetModeByte(k_cchInline);
    }
    int ReplaceInternal(const char *pszSearch, const char *pszReplacement, bool bCaseless);
    // The growing step of ReplaceInternal: the string rewritten to N bytes with each of the nHits
    // occurrences at pHits (offsets into the old string) replaced. False when the longer block
    // cannot be allocated: the error flag is set and the string is unchanged.
    bool BReplaceGrowing(const size_t *pHits, size_t nHits, size_t searchLen, const char *pszReplacement, size_t replLen,
                         size_t N);
    int FormatAt(uint32 L, const char *pszFormat, va_list args, int *pnMeasured);

    union Storage {
        char inl[24];
        struct
        {
            char *pch;
            uint32 len;
            uint32 cap;
            char unused[7];
            uint8 mode;
        } heap;
    } m_data;
};

static_assert(sizeof(CUtlSSOString) == 24, "CUtlSSOString is 24 bytes");
// No pointer into itself: safe to move byte by byte inside kutil containers.
KUTIL_DECLARE_RELOCATABLE(CUtlSSOString);
