// CUtlString: exact-size heap blocks, null for the empty value.
#include "kutil/utlstring.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "kutil/utlssostring.h"
#include "tstdlib/strtools.h"

CUtlString::CUtlString(const char *pszFormat, ...) : m_pchString(nullptr)
{
    va_list args;
    va_start(args, pszFormat);
    VFormat(pszFormat, args);
    va_end(args);
}

int CUtlString::Length() const { return m_pchString ? (int)strlen(m_pchString) : 0; }

bool CUtlString::operator==(const CUtlString &other) const { return strcmp(Get(), other.Get()) == 0; }
bool CUtlString::operator==(const char *psz) const { return strcmp(Get(), psz ? psz : "") == 0; }

void CUtlString::ReportMaxLengthExceeded() { AssertMsg(false, "Assertion failed: length > k_cchMaxString"); }

void CUtlString::Set(const char *psz)
{
    if (psz == m_pchString)
        return;
    char *pNew = nullptr;
    if (psz && *psz) {
        size_t n = strlen(psz) + 1;
        if (n > k_cchMaxString)
            ReportMaxLengthExceeded();
        pNew = (char *)malloc(n);
        memcpy(pNew, psz, n);
    }
    free(m_pchString);
    m_pchString = pNew;
}

void CUtlString::Append(const char *psz)
{
    if (psz == nullptr || *psz == '\0')
        return;
    size_t oldLen = m_pchString ? strlen(m_pchString) : 0;
    size_t addLen = strlen(psz);
    size_t n = oldLen + addLen + 1;
    if (n > k_cchMaxString)
        ReportMaxLengthExceeded();
    char *pNew = (char *)malloc(n);
    if (oldLen)
        memcpy(pNew, m_pchString, oldLen);
    memcpy(pNew + oldLen, psz, addLen + 1);
    free(m_pchString);
    m_pchString = pNew;
}

int CUtlString::Format(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int r = VFormat(pszFormat, args);
    va_end(args);
    return r;
}

// Formats with vasprintf into a temporary heap string; null on failure.
static char *FormatToHeap(const char *pszFormat, va_list args, int *pnLen)
{
    char *pTemp = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    *pnLen = vasprintf(&pTemp, pszFormat, args);
#pragma GCC diagnostic pop
    if (*pnLen < 0) {
        free(pTemp);
        return nullptr;
    }
    return pTemp;
}

int CUtlString::VFormat(const char *pszFormat, va_list args)
{
    int r;
    char *pTemp = FormatToHeap(pszFormat, args, &r);
    if (pTemp == nullptr)
        return -1;
    Set(pTemp);
    free(pTemp);
    return r;
}

int CUtlString::AppendFormat(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int r = VAppendFormat(pszFormat, args);
    va_end(args);
    return r;
}

int CUtlString::VAppendFormat(const char *pszFormat, va_list args)
{
    int r;
    char *pTemp = FormatToHeap(pszFormat, args, &r);
    if (pTemp == nullptr)
        return -1;
    if (r > 0)
        Append(pTemp);
    free(pTemp);
    return r;
}

void CUtlString::AppendHex(const uint8 *pbInput, size_t cubInput, bool bLowercase)
{
    if (cubInput == 0)
        return;
    size_t existingLen = m_pchString ? strlen(m_pchString) : 0;
    if (existingLen > 0x7FFEFFFF || cubInput * 2 >= k_cchMaxString - existingLen) {
        AssertMsg(false, "existingLen < k_cchMaxString && cubInput * 2 < k_cchMaxString - existingLen");
        return;
    }
    const char *digits = bLowercase ? "0123456789abcdef" : "0123456789ABCDEF";
    char *pNew = (char *)malloc(existingLen + 2 * cubInput + 1);
    if (existingLen)
        memcpy(pNew, m_pchString, existingLen);
    char *p = pNew + existingLen;
    for (size_t i = 0; i < cubInput; ++i) {
        *p++ = digits[pbInput[i] >> 4];
        *p++ = digits[pbInput[i] & 15];
    }
    *p = '\0';
    free(m_pchString);
    m_pchString = pNew;
}

static const char *FindOccurrence(const char *pHay, const char *pNeedle, bool bCaseless)
{
    return bCaseless ? V_stristr(pHay, pNeedle) : strstr(pHay, pNeedle);
}

int CUtlString::ReplaceInternal(const char *pszSearch, const char *pszReplacement, bool bCaseless)
{
    if (pszReplacement == nullptr)
        pszReplacement = "";
    size_t nTargetLength = pszSearch ? strlen(pszSearch) : 0;
    if (nTargetLength == 0) {
        AssertMsg(false, "nTargetLength > 0");
        return 0;
    }
    if (m_pchString == nullptr)
        return 0;
    int cReplacements = 0;
    for (const char *p = FindOccurrence(m_pchString, pszSearch, bCaseless); p;
         p = FindOccurrence(p + nTargetLength, pszSearch, bCaseless))
        ++cReplacements;
    if (cReplacements == 0)
        return 0;
    size_t oldLen = strlen(m_pchString);
    size_t replLen = strlen(pszReplacement);
    size_t nNewLength = oldLen + (size_t)cReplacements * replLen - (size_t)cReplacements * nTargetLength;
    char *pstrNew = (char *)malloc(nNewLength + 1);
    char *pstrDestination = pstrNew;
    const char *pSrc = m_pchString;
    int cActualReplacements = 0;
    for (const char *p = FindOccurrence(pSrc, pszSearch, bCaseless); p;
         p = FindOccurrence(pSrc, pszSearch, bCaseless)) {
        memcpy(pstrDestination, pSrc, (size_t)(p - pSrc));
        pstrDestination += p - pSrc;
        memcpy(pstrDestination, pszReplacement, replLen);
        pstrDestination += replLen;
        pSrc = p + nTargetLength;
        ++cActualReplacements;
    }
    size_t tail = strlen(pSrc);
    memcpy(pstrDestination, pSrc, tail + 1);
    pstrDestination += tail;
    Assert(pstrNew + nNewLength == pstrDestination);
    Assert(cActualReplacements == cReplacements);
    free(m_pchString);
    m_pchString = pstrNew;
    return cReplacements;
}

int CUtlString::Replace(const char *pszSearch, const char *pszReplacement)
{
    return ReplaceInternal(pszSearch, pszReplacement, false);
}

int CUtlString::ReplaceCaseless(const char *pszSearch, const char *pszReplacement)
{
    return ReplaceInternal(pszSearch, pszReplacement, true);
}

bool CUtlString::IsEqualCaseless(const char *psz) const { return V_strnicmp(Get(), psz ? psz : "", INT_MAX) == 0; }
int CUtlString::IndexOf(const char *psz) const { return V_StrIndexOf(Get(), psz); }
bool CUtlString::StartsWith(const char *pszPrefix) const { return V_AfterPrefix(Get(), pszPrefix) != nullptr; }
bool CUtlString::StartsWithCaseless(const char *pszPrefix) const
{
    return V_AfterPrefixCaseless(Get(), pszPrefix) != nullptr;
}
bool CUtlString::EndsWith(const char *pszSuffix) const { return V_FindSuffix(Get(), pszSuffix) != nullptr; }
bool CUtlString::EndsWithCaseless(const char *pszSuffix) const
{
    return V_FindSuffixCaseless(Get(), pszSuffix) != nullptr;
}

int CUtlString::Trim() { return m_pchString ? V_StrTrim(m_pchString) : 0; }
int CUtlString::TrimSpaces() { return m_pchString ? V_StrTrimSpaces(m_pchString) : 0; }

int CUtlString::TrimRight()
{
    if (m_pchString == nullptr || *m_pchString == '\0')
        return 0;
    size_t len = strlen(m_pchString), end = len;
    while (end > 0 && isspace((unsigned char)m_pchString[end - 1]))
        --end;
    m_pchString[end] = '\0';
    (void)len;
    return (int)end;
}

int CUtlString::RemoveWhitespace()
{
    if (m_pchString == nullptr)
        return 0;
    char *dst = m_pchString;
    int removed = 0;
    for (const char *src = m_pchString; *src; ++src) {
        if (isspace((unsigned char)*src))
            ++removed;
        else
            *dst++ = *src;
    }
    *dst = '\0';
    return removed;
}

bool CUtlString::TruncateUTF8(uint32 maxChars, uint32 maxBytes)
{
    if (m_pchString == nullptr)
        return false;
    if (maxChars == 0 || maxBytes == 0) {
        m_pchString[0] = '\0';
        return true;
    }
    const uint8 *s = (const uint8 *)m_pchString;
    size_t pos = 0;  // end of the last character taken
    uint32 chars = 0;
    for (;;) {
        uint8 b = s[pos];
        if (b == 0)
            break;
        int n;
        if (b < 0x80)
            n = 1;
        else if ((b & 0xE0) == 0xC0)
            n = 2;
        else if ((b & 0xF0) == 0xE0)
            n = 3;
        else if ((b & 0xF8) == 0xF0)
            n = 4;
        else if ((b & 0xFC) == 0xF8)
            n = 5;
        else if ((b & 0xFE) == 0xFC)
            n = 6;
        else
            n = 0;
        for (int k = 1; k < n; ++k) {
            if ((s[pos + (size_t)k] & 0xC0) != 0x80) {
                n = 0;
                break;
            }
        }
        if (n == 0) {
            m_pchString[pos] = '\0';
            return false;
        }
        size_t end = pos + (size_t)n;
        if (end > maxBytes)
            break;  // this character would pass the byte limit: cut before it
        pos = end;
        ++chars;
        if (end == maxBytes || chars >= maxChars)
            break;
    }
    m_pchString[pos] = '\0';
    return true;
}

// ---------------------------------------------------------------------------------------------
// Moves between CUtlString and CUtlSSOString
// ---------------------------------------------------------------------------------------------
CUtlString::CUtlString(CUtlSSOString &&sso) : m_pchString(nullptr)
{
    if (!sso.IsEmpty() && !sso.HasError())
        m_pchString = sso.Detach();
}

CUtlString &CUtlString::operator=(CUtlSSOString &&sso)
{
    free(m_pchString);
    m_pchString = nullptr;
    if (!sso.IsEmpty() && !sso.HasError())
        m_pchString = sso.Detach();
    return *this;
}

void CUtlString::Swap(CUtlSSOString &other)
{
    char *pOld = m_pchString;
    m_pchString = nullptr;
    if (!other.IsEmpty() && !other.HasError())
        m_pchString = other.Detach();
    if (pOld && *pOld) {
        if (other.IsHeap())
            free(other.m_data.heap.pch);
        other.ResetInline();
        other.Attach(pOld, (uint32)strlen(pOld));
    } else {
        free(pOld);
    }
}
