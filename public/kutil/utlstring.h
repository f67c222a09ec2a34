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

    const char *Get() const { return m_pchString ? m_pchString : ""; }
    const char *String() const { return Get(); }
    operator const char *() const { return Get(); }
    // The raw block (null for the empty value).
    char *Access() { return m_pchString; }
    int Length() const;
    bool IsEmpty() const { return m_pchString == nullptr || m_pchString[0] == '\0'; }
    void Clear()
    {
        free(m_pchString);
        m_pchString = nullptr;
    }

    void Set(const char *psz);
    void Append(const char *psz);
    int Format(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VFormat(const char *pszFormat, va_list args);
    int AppendFormat(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
    int VAppendFormat(const char *pszFormat, va_list args);
    void AppendHex(const uint8 *pbInput, size_t cubInput, bool bLowercase = true);
    void ReportMaxLengthExceeded();

    int Replace(const char *pszSearch, const char *pszReplacement);
    int ReplaceCaseless(const char *pszSearch, const char *pszReplacement);
    bool IsEqualCaseless(const char *psz) const;
    int IndexOf(const char *psz) const;
    bool StartsWith(const char *pszPrefix) const;
    bool StartsWithCaseless(const char *pszPrefix) const;
    bool EndsWith(const char *pszSuffix) const;
    bool EndsWithCaseless(const char *pszSuffix) const;
    int Trim();
    int TrimSpaces();
    int TrimRight();
    int RemoveWhitespace();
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
    // Hands the block to the caller (who frees it) and becomes null.
    char *Detach()
    {
        char *p = m_pchString;
        m_pchString = nullptr;
        return p;
    }

private:
    int ReplaceInternal(const char *pszSearch, const char *pszReplacement, bool bCaseless);
    char *m_pchString;
};

// One pointer: safe to move byte by byte inside kutil containers.
KUTIL_DECLARE_RELOCATABLE(CUtlString);
