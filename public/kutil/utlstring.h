// CUtlString: an owned, heap-allocated, NUL-terminated string. A null pointer stands for the
// empty string. Every change of length allocates a new block of exactly the needed size; there is
// no spare capacity. Not locked: one thread at a time.
#pragma once

#include <cstdarg>
#include <cstdlib>

#include "kbase/ktypes.h"
#include "kutil/utlmemory.h"

class CUtlSSOString;

class CUtlString
{
public:
    // Largest block size, terminator included, that the class is meant to hold.
    static constexpr uint32 k_cchMaxString = 0x7FFF0000;

    CUtlString() : m_pchString(nullptr) {}
    CUtlString(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    CUtlString(const CUtlString &other) : m_pchString(nullptr) { Set(other.m_pchString); }
    CUtlString(CUtlString &&other) noexcept : m_pchString(other.m_pchString) { other.m_pchString = nullptr; }
    // Takes the small-buffer string's block; an empty or errored source gives a null value.
    explicit CUtlString(CUtlSSOString &&sso);
    ~CUtlString() { free(m_pchString); }

    CUtlString &operator=(const CUtlString &other)
    {
        Set(other.m_pchString);
        return *this;
    }
    CUtlString &operator=(CUtlString &&other) noexcept
    {
        if (this != &other) {
            free(m_pchString);
            m_pchString = other.m_pchString;
            other.m_pchString = nullptr;
        }
        return *this;
    }
    CUtlString &operator=(const char *psz)
    {
        Set(psz);
        return *this;
    }
    CUtlString &operator=(CUtlSSOString &&sso);

    bool operator==(const CUtlString &other) const;
    bool operator==(const char *psz) const;
    bool operator!=(const CUtlString &other) const { return !(*this == other); }
    bool operator!=(const char *psz) const { return !(*this == psz); }

    // The text, never null ("" for the empty value).
    const char *Get() const { return m_pchString ? m_pchString : ""; }
    const char *String() const { return Get(); } // as Get: never null
    operator const char *() const { return Get(); }
    // The raw block (null for the empty value).
    char *Access() { return m_pchString; }
    // 0 for the empty value; never fails.
    int Length() const;
    bool IsEmpty() const { return m_pchString == nullptr || m_pchString[0] == '\0'; } // true for ""
    void Clear()
    {
        free(m_pchString);
        m_pchString = nullptr;
    }

    // Set copies psz (null or "" give the empty value; a tail of the own text is allowed);
    // Append adds a copy (nothing for null or ""). A block past k_cchMaxString fails an
    // assertion and is made all the same.
    void Set(const char *psz);
    void Append(const char *psz);
    // Replaces the text with the formatted one and returns its length; -1, the text unchanged,
    // when the formatting fails (an encoding error or no memory). An empty text gives the empty
    // value and 0.
    int Format(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VFormat(const char *pszFormat, va_list args);
    // Appends the formatted text and returns the length of what was appended (not the total);
    // -1, the text unchanged, when the formatting fails.
    int AppendFormat(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VAppendFormat(const char *pszFormat, va_list args);
    // Appends two hex digits per byte; a total past k_cchMaxString appends nothing, after a failed
    // assertion.
    void AppendHex(const uint8 *pbInput, size_t cubInput, bool bLowercase = true);
    // The failed assertion for a block past k_cchMaxString; nothing else happens.
    void ReportMaxLengthExceeded();

    // Replaces every non-overlapping occurrence, from the front; returns how many. 0, nothing
    // changed, when there is none or the text is empty, and for a null or empty search text
    // (after a failed assertion). A null replacement removes.
    int Replace(const char *pszSearch, const char *pszReplacement);
    int ReplaceCaseless(const char *pszSearch, const char *pszReplacement);
    // The comparisons of tstdlib on Get(): a null argument counts as "" for IsEqualCaseless; for
    // the others a null or empty prefix or suffix fails an assertion and matches (true), and
    // IndexOf gives -1 for a text not found and, after a failed assertion, for null.
    bool IsEqualCaseless(const char *psz) const;
    int IndexOf(const char *psz) const;
    bool StartsWith(const char *pszPrefix) const;
    bool StartsWithCaseless(const char *pszPrefix) const;
    bool EndsWith(const char *pszSuffix) const;
    bool EndsWithCaseless(const char *pszSuffix) const;
    // White space (Trim, TrimRight) or blanks (TrimSpaces) off both ends or the end; the new
    // length, 0 for the empty value. The block keeps its size.
    int Trim();
    int TrimSpaces();
    int TrimRight();
    // How many white-space characters were removed; 0 for the empty value.
    int RemoveWhitespace();
    // Cuts the text to at most maxChars UTF-8 characters and maxBytes bytes, never inside a
    // character; 0 for either empties it. False for the empty value (nothing to cut) and for
    // text that is not valid UTF-8: it is then cut before the first bad sequence.
    bool TruncateUTF8(uint32 maxChars, uint32 maxBytes);

    void Swap(CUtlString &other)
    {
        char *p = m_pchString;
        m_pchString = other.m_pchString;
        other.m_pchString = p;
    }
    // Exchanges contents with a small-buffer string (see the class notes in utlssostring.h).
    void Swap(CUtlSSOString &other);

    // Takes ownership of a malloc'd NUL-terminated block (null allowed).
    void TakeOwnership(char *pszMalloced)
    {
        free(m_pchString);
        m_pchString = pszMalloced;
    }
    // Hands the block to the caller (who frees it) and becomes null; null when the value was
    // empty without a block.
    char *Detach()
    {
        char *p = m_pchString;
        m_pchString = nullptr;
        return p;
    }

private:
    // As Replace: the count, 0 when nothing was replaced.
    int ReplaceInternal(const char *pszSearch, const char *pszReplacement, bool bCaseless);
    char *m_pchString;
};

// One pointer: safe to move byte by byte inside kutil containers.
KUTIL_DECLARE_RELOCATABLE(CUtlString);
