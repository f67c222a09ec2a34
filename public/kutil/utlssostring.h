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

    // Whether the sticky error state was entered (see the file's notes).
    bool HasError() const { return (ModeByte() & 0x40) != 0; }
    bool IsHeap() const { return (ModeByte() & 0x80) != 0; } // false for the inline form
    // Characters that fit without a new block: 23 inline; 0 for an errored string without a block.
    uint32 Capacity() const { return IsHeap() ? m_data.heap.cap : k_cchInline; }
    // 0 when empty (an errored string keeps the length it had).
    uint32 Length() const { return IsHeap() ? m_data.heap.len : (uint32)(k_cchInline - ModeByte()); }
    bool IsEmpty() const { return Length() == 0; } // true when Length is 0
    // The text, never null ("" for a heap form without a block).
    const char *Get() const
    {
        if (!IsHeap())
            return m_data.inl;
        return m_data.heap.pch ? m_data.heap.pch : "";
    }
    const char *String() const { return Get(); } // as Get: never null
    // Writable characters (null for a heap form without a block).
    char *Access() { return IsHeap() ? m_data.heap.pch : m_data.inl; }

    // Sets the length within the present capacity (terminated at n) and returns the
    // characters; null, with nothing changed, when n does not fit (or there is no block).
    char *SetLength(uint32 n);
    // As SetLength, growing when n does not fit: null when the string has the error flag or the
    // growth failed (the error flag is then set).
    char *PrepareBuffer(uint32 n, bool bKeepContents);
    // Makes room for nMinCapacity characters (at least nChars; for nMinCapacity == nChars with
    // headroom of half plus 32, at most 10^6) with the length nChars, keeping the first nChars
    // characters when bKeepContents. Null, with the error flag set, when nMinCapacity passes
    // k_nMaxStringSize (after a failed assertion) or the block cannot be allocated; a
    // nMinCapacity not above Capacity() or below nChars fails an assertion but is served.
    char *EnsureCapacity(uint32 nChars, bool bKeepContents, uint32 nMinCapacity);
    // Cuts the text to n characters; nothing when it is not longer or on the error flag.
    void Truncate(uint32 n);
    // n > 0: as SetLength, true when n fit (false, nothing changed, otherwise). n == 0: frees
    // the block and empties the string (not on the error flag) and tells whether it held text.
    bool SetLengthOrClear(uint32 n);
    // Moves inline text into a heap block of its exact size; true when it is on the heap. False
    // when the block cannot be allocated: the string then enters the error state, emptied.
    bool MoveToHeap();
    // Takes a malloc'd block of n characters plus a terminator byte (written here) as the text.
    // Meant for an inline string: a heap block held is freed after a failed assertion.
    void Attach(char *pBlock, uint32 n);
    // Hands the text to the caller as a malloc'd block (inline text is copied out first) and
    // becomes empty. Null, with 0 in both outputs and nothing changed, on the error flag or when
    // the copy cannot be allocated (the error flag is then set).
    char *Detach(uint32 *pLength = nullptr, uint32 *pCapacity = nullptr);
    // Enters the error state (a failed assertion when bReport); the text moves to the heap.
    void SetError(bool bReport);
    // Leaves the error state with an empty string; nothing when not in it.
    void ClearError();
    void Swap(CUtlSSOString &other)
    {
        Storage t;
        memcpy(&t, &m_data, sizeof(t));
        memcpy(&m_data, &other.m_data, sizeof(t));
        memcpy(&other.m_data, &t, sizeof(t));
    }

    // Appends n bytes (the own text may be the source). Nothing for a null source or n == 0, or
    // on the error flag; when the room cannot be made (a failed allocation, or a total past
    // k_nMaxStringSize after a failed assertion) the error flag is set and the text stays.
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
    // Replaces the text with the formatted one (arguments may point into the string); returns
    // its length. 0 on the error flag (nothing changed); an empty text empties the string and
    // returns 0 (after a failed assertion); a text past k_nMaxStringSize or a failed allocation
    // sets the error flag (the old text stays) and returns the measured length.
    int Format(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VFormat(const char *pszFormat, va_list args);
    // Appends the formatted text and returns the new length. 0 on the error flag; the old length
    // when nothing could be appended (an empty text, or room that cannot be made: the error flag
    // is then set).
    int AppendFormat(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VAppendFormat(const char *pszFormat, va_list args);
    // Appends two hex digits per byte; nothing for no bytes, on the error flag, or when the room
    // cannot be made (the error flag is then set).
    void AppendHex(const uint8 *pbInput, size_t cubInput, bool bLowercase = true);
    // Replaces every non-overlapping occurrence, from the front; returns how many. 0, nothing
    // changed, for an empty string or search text, on the error flag, and when the longer text
    // cannot be allocated or passes k_nMaxStringSize (the error flag is then set). A null
    // replacement removes.
    int Replace(const char *pszSearch, const char *pszReplacement);
    int ReplaceCaseless(const char *pszSearch, const char *pszReplacement);
    // How many characters were replaced or removed; 0 for an empty string or on the error flag.
    int ReplaceChar(char from, char to);
    int RemoveChar(char c);
    int RemoveWhitespace();
    // White space off both ends (Trim) or the end (TrimRight); returns the new length, 0 for an
    // empty string or on the error flag.
    int Trim();
    int TrimRight();

    // The comparisons of tstdlib on Get(): a null argument counts as "" for IsEqualCaseless; for
    // the others a null or empty prefix or suffix fails an assertion and matches (true), and
    // IndexOf gives -1 for a text not found and, after a failed assertion, for null.
    bool IsEqualCaseless(const char *psz) const;
    int IndexOf(const char *psz) const;
    bool StartsWith(const char *pszPrefix) const;
    bool StartsWithCaseless(const char *pszPrefix) const;
    bool EndsWith(const char *pszSuffix) const;
    bool EndsWithCaseless(const char *pszSuffix) const;

    // Raw storage, for tests of the layout; never null.
    const uint8 *RawBytes() const { return (const uint8 *)&m_data; }

private:
    friend class CUtlString;
    uint8 ModeByte() const { return (uint8)m_data.inl[k_cchInline]; } // never fails
    void SetModeByte(uint8 b) { m_data.inl[k_cchInline] = (char)b; }
    void ResetInline()
    {
        m_data.inl[0] = '\0';
        SetModeByte(k_cchInline);
    }
    // As Replace: the count, 0 when nothing was replaced.
    int ReplaceInternal(const char *pszSearch, const char *pszReplacement, bool bCaseless);
    // The growing step of ReplaceInternal: the string rewritten to N bytes with each of the nHits
    // occurrences at pHits (offsets into the old string) replaced. False when the longer block
    // cannot be allocated: the error flag is set and the string is unchanged.
    bool BReplaceGrowing(const size_t *pHits, size_t nHits, size_t searchLen, const char *pszReplacement, size_t replLen,
                         size_t N);
    // Formats at position L (keeping what is before it): the printed count, or -1 when nothing
    // was printed (an empty text, a failed allocation or a total past k_nMaxStringSize, the last
    // two setting the error flag); *pnMeasured gets the measured length.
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
