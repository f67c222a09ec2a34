// URL text: percent-encoding and decoding, splitting, query parameters, link forms and hosts.
#include "tstdlib/url.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

namespace {
constexpr uint64 k_nWholeString = 2147483647;

struct CaselessKeyLess {
    template <typename A, typename B>
    bool operator()(const A &a, const B &b) const { return V_strnicmp(Key(a), Key(b), k_nWholeString) < 0; }
    static const char *Key(const char *p) { return p; }
    static const char *Key(const CURLParameters::Entry_t &e) { return e.m_pszKey; }
    static const char *Key(const CURLQueryStringParameters::Entry_t &e) { return e.m_pszKey; }
};

inline bool IsAsciiAlnum(uint8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
} // namespace

// ---------------------------------------------------------------------------------------------
// Parameter maps

bool CURLParameters::BHasKey(const char *pszKey) const
{
    return m_Tree.Find(pszKey, CaselessKeyLess()) >= 0;
}

const char *CURLParameters::Find(const char *pszKey) const
{
    int i = m_Tree.Find(pszKey, CaselessKeyLess());
    return i >= 0 ? m_Tree.Element(i).m_pszValue : nullptr;
}

void CURLParameters::Set(const char *pszKey, const char *pszValue)
{
    m_Tree.InsertOrReplace(Entry_t{ pszKey, pszValue }, CaselessKeyLess());
}

CURLQueryStringParameters::~CURLQueryStringParameters()
{
    for (int i = m_Tree.FirstInorder(); i >= 0; i = m_Tree.NextInorder(i)) {
        free(m_Tree.Element(i).m_pszKey);
        delete m_Tree.Element(i).m_pValue;
    }
}

const CUtlString *CURLQueryStringParameters::Find(const char *pszKey) const
{
    int i = m_Tree.Find(pszKey, CaselessKeyLess());
    return i >= 0 ? m_Tree.Element(i).m_pValue : nullptr;
}

void CURLQueryStringParameters::Set(const char *pszKey, const char *pszValue)
{
    int i = m_Tree.Find(pszKey, CaselessKeyLess());
    if (i >= 0) {
        m_Tree.Element(i).m_pValue->Set(pszValue);
        return;
    }
    Entry_t e{ strdup(pszKey), new CUtlString() };
    e.m_pValue->Set(pszValue);
    if (m_Tree.InsertOrReplace(e, CaselessKeyLess()) < 0) {
        free(e.m_pszKey);
        delete e.m_pValue;
    }
}

// ---------------------------------------------------------------------------------------------
// Encoding and decoding

char V_NibbleToHexChar(int nValue)
{
    Assert(nValue >= 0 && nValue <= 15);
    return "0123456789ABCDEF"[nValue & 15];
}

void V_URLEncode(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen, bool bUsePlusForSpace)
{
    if (nDestLen <= 0 || !pchDest)
        return;
    AssertMsg(3 * static_cast<int64>(nSourceLen) < nDestLen,
              "Target buffer for V_URLEncode should be 3x source length, plus one for terminating null\n");
    int iOut = 0;
    for (int i = 0; i < nSourceLen; ++i) {
        if (iOut + 2 >= nDestLen) {
            AssertMsg(false, "Target buffer too short\n");
            pchDest[0] = '\0';
            return;
        }
        uint8 c = static_cast<uint8>(pchSource[i]);
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_') {
            pchDest[iOut++] = static_cast<char>(c);
        } else if (c == ' ' && bUsePlusForSpace) {
            pchDest[iOut++] = '+';
        } else {
            pchDest[iOut++] = '%';
            pchDest[iOut++] = V_NibbleToHexChar(c >> 4);
            pchDest[iOut++] = V_NibbleToHexChar(c & 15);
        }
    }
    if (iOut >= nDestLen) {
        AssertMsg(false, "Target buffer too short to terminate\n");
        pchDest[0] = '\0';
        return;
    }
    pchDest[iOut] = '\0';
}

void V_URLEncodePlusForSpace(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen)
{
    V_URLEncode(pchDest, nDestLen, pchSource, nSourceLen, true);
}

void V_URLEncodeRaw(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen)
{
    V_URLEncode(pchDest, nDestLen, pchSource, nSourceLen, false);
}

void V_URLEncodeToString(CUtlString &strOut, const char *pchSource, uint32 nSourceLen)
{
    // Sized in 64 bits: 3 x length + 1 must fit the encoder's int capacity.
    uint64 nCapacity = 3ull * nSourceLen + 1;
    if (nCapacity > 0x7FFFFFFF) {
        AssertMsg(false, "Target buffer too short\n");
        strOut.Set("");
        return;
    }
    char *pTemp = static_cast<char *>(malloc(nCapacity));
    if (!pTemp) {
        strOut.Set("");
        return;
    }
    V_URLEncode(pTemp, static_cast<int>(nCapacity), pchSource, static_cast<int>(nSourceLen), true);
    strOut.Set(pTemp);
    free(pTemp);
}

int V_URLDecode(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen, bool bUsePlusForSpace)
{
    if (nDecodeDestLen < nSourceLen) {
        AssertMsg(false, "V_URLDecode needs a dest buffer at least as large as the source");
        return 0;
    }
    int iOut = 0;
    for (int i = 0; i < nSourceLen && iOut < nDecodeDestLen;) {
        char c = pchSource[i];
        if (bUsePlusForSpace && c == '+') {
            pchDest[iOut++] = ' ';
            ++i;
        } else if (c == '%') {
            if (i + 2 >= nSourceLen)
                break; // a "%" among the last two characters is dropped with what follows
            int hi = V_HexCharToNibble(pchSource[i + 1]);
            int lo = V_HexCharToNibble(pchSource[i + 2]);
            if (hi >= 0 && lo >= 0) {
                pchDest[iOut++] = static_cast<char>((hi << 4) | lo);
            } else {
                for (int k = 0; k < 3 && iOut < nDecodeDestLen; ++k)
                    pchDest[iOut++] = pchSource[i + k];
            }
            i += 3;
        } else {
            pchDest[iOut++] = c;
            ++i;
        }
    }
    if (iOut < nDecodeDestLen)
        pchDest[iOut] = '\0';
    return iOut;
}

int V_URLDecodePlusAsSpace(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen)
{
    return V_URLDecode(pchDest, nDecodeDestLen, pchSource, nSourceLen, true);
}

int V_URLDecodeRaw(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen)
{
    return V_URLDecode(pchDest, nDecodeDestLen, pchSource, nSourceLen, false);
}

// ---------------------------------------------------------------------------------------------
// Splitting and query parameters

bool V_ParseURL(char *pchURL, CUtlVector<const char *> &components, CURLParameters &parms)
{
    Assert(components.Count() == 0);
    Assert(parms.Count() == 0);
    char *pScheme = strstr(pchURL, "://");
    if (!pScheme)
        return false;
    *pScheme = '\0';
    char *p = pScheme + 3;
    components.AddToTail(p);
    for (;;) {
        char *pSep = strpbrk(p, "/?");
        if (!pSep)
            return true;
        char sep = *pSep;
        *pSep = '\0';
        p = pSep + 1;
        if (sep == '/') {
            if (*p && *p != '/' && *p != '?')
                components.AddToTail(p);
            continue;
        }
        // The query: key=value pairs separated by "&" or ";".
        char *pKey = p;
        for (;;) {
            char *pFound = strpbrk(p, "=&;");
            if (!pFound) {
                if (pKey && *pKey)
                    parms.Set(pKey, nullptr);
                return true;
            }
            char c = *pFound;
            *pFound = '\0';
            if (c == '=' && pKey) {
                if (!*pKey)
                    return false;
                parms.Set(pKey, pFound + 1);
                pKey = nullptr; // now in a value
            } else if (c == '&' || c == ';') {
                if (pKey && *pKey)
                    parms.Set(pKey, nullptr);
                pKey = pFound + 1;
            }
            p = pFound + 1;
        }
    }
}

void V_ParseQueryString(const char *pchURL, const char *pchRequiredPrefix, CURLQueryStringParameters &parms)
{
    if (!pchURL)
        return;
    if (pchRequiredPrefix && V_strncmp(pchURL, pchRequiredPrefix, strlen(pchRequiredPrefix)) != 0)
        return;
    const char *p = strchr(pchURL, '?');
    if (!p)
        return;
    ++p;
    CUtlString key, value;
    bool bInValue = false;
    auto finish = [&]() {
        if (!key.IsEmpty())
            parms.Set(key.Get(), value.Get());
        key.Clear();
        value.Clear();
        bInValue = false;
    };
    char one[2] = { 0, 0 };
    for (; *p; ++p) {
        if (*p == '&') {
            finish();
            continue;
        }
        if (*p == '=' && !bInValue) {
            bInValue = true;
            continue;
        }
        one[0] = *p;
        (bInValue ? value : key).Append(one);
    }
    finish();
}

void V_URLSetQueryParam(const char *pchName, const char *pchValue, char *pchURL, int nURLCapacity)
{
    size_t nName = strlen(pchName);
    for (char *p = pchURL; *p; ++p) {
        if ((*p == '?' || *p == '&') && V_strnicmp(p + 1, pchName, nName) == 0 && p[1 + nName] == '=') {
            // The parameters after this one, whole (the new value may be longer or shorter).
            const char *pAmp = strchr(p + 1 + nName + 1, '&');
            const std::string rest = pAmp ? pAmp : "";
            p[1] = '\0';
            V_strcat(pchURL, pchName, nURLCapacity);
            V_strcat(pchURL, "=", nURLCapacity);
            V_strcat(pchURL, pchValue, nURLCapacity);
            V_strcat(pchURL, rest.c_str(), nURLCapacity);
            return;
        }
    }
    if (*pchURL) {
        bool bQuestion = strstr(pchURL, "://") && !strpbrk(pchURL, "?&");
        V_strcat(pchURL, bQuestion ? "?" : "&", nURLCapacity);
    }
    V_strcat(pchURL, pchName, nURLCapacity);
    V_strcat(pchURL, "=", nURLCapacity);
    V_strcat(pchURL, pchValue, nURLCapacity);
}

void V_URLSetQueryParamInt(const char *pchName, int nValue, char *pchURL, int nURLCapacity)
{
    char szValue[512];
    V_snprintf(szValue, sizeof(szValue), "%d", nValue);
    V_URLSetQueryParam(pchName, szValue, pchURL, nURLCapacity);
}

// ---------------------------------------------------------------------------------------------
// Hosts

// A multi-byte UTF-8 character in a URL or host name: invalid sequences are refused, characters
// beyond the Basic Multilingual Plane pass, and invisible or direction-changing ones (and, in host
// names, connecting underscores) are refused. *pnLength gets the sequence length (0 when invalid).
static bool BMultiByteCharAllowed(const char *pch, int *pnLength, bool bHostName)
{
    int32 cp = 0;
    bool bInvalid = false;
    int n = V_UTF8CharToUTF32(pch, &cp, &bInvalid);
    if (bInvalid || n <= 0) {
        if (pnLength)
            *pnLength = 0;
        return false;
    }
    if (pnLength)
        *pnLength = n;
    if (cp > 0xFFFF)
        return true;
    return !V_IsInvisibleChar(cp) && !V_IsDirectionalControl(cp) && !(bHostName && V_IsConnectingUnderscore(cp));
}

bool V_IsValidHostNameChar(const char *pch, int *pnLength)
{
    uint8 c = static_cast<uint8>(*pch);
    if (c < 0xC0) {
        if (pnLength)
            *pnLength = 1;
        return IsAsciiAlnum(c) || c == '-' || c == '.';
    }
    return BMultiByteCharAllowed(pch, pnLength, true);
}

bool V_IsValidURLChar(const char *pch, int *pnLength)
{
    uint8 c = static_cast<uint8>(*pch);
    if (c < 0xC0) {
        if (pnLength)
            *pnLength = 1;
        if (c >= 0x80)
            return true;
        return !(c < 0x20 || c == ' ' || c == '"' || c == '<' || c == '>' || c == 127);
    }
    return BMultiByteCharAllowed(pch, pnLength, false);
}

namespace {
// Characters that may stand in the user information before an at sign but not in a host name.
bool IsUserInfoChar(uint8 c)
{
    return c == '_' || c == '~' || c == '%' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' ||
           c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=';
}
} // namespace

bool V_ExtractHostFromURL(const char *pchURL, char *pchHost, int nHostCapacity)
{
    if (!pchHost || nHostCapacity <= 0)
        return false;
    pchHost[0] = '\0';
    if (!pchURL || !*pchURL)
        return false;
    if (const char *p = V_AfterPrefixCaseless(pchURL, "kelvo://openurl/"))
        pchURL = p;
    else if (const char *q = V_AfterPrefixCaseless(pchURL, "kelvo://openurl_external/"))
        pchURL = q;
    if (const char *pSlashes = strstr(pchURL, "//")) {
        pchURL = pSlashes + 2;
        while (*pchURL == '/')
            ++pchURL;
        if (!*pchURL)
            return false;
    }
    V_strncpy(pchHost, pchURL, static_cast<uint64>(nHostCapacity));
    if (!pchHost[0] || pchHost[0] == '?') {
        pchHost[0] = '\0';
        return false;
    }

    // Walk the authority. The host name ends at "/", "?" or "#", or at ":" (a port or a
    // password follows, still checked). An at sign ends user information: the host starts again
    // after it. Characters that user information may hold but a host may not (and a double dot)
    // make the host invalid unless an at sign follows; any other invalid character, such as a
    // backslash that a browser takes for a path separator, rejects the URL for good, so that
    // text before an at sign can never hide the host a browser would visit.
    int iStart = 0, iEnd = -1;
    bool bPendingInvalid = false, bRejected = false;
    int i = 0;
    while (pchHost[i]) {
        char c = pchHost[i];
        if (c == '/' || c == '?' || c == '#')
            break;
        if (c == ':') {
            if (iEnd < 0)
                iEnd = i;
            ++i;
            continue;
        }
        if (c == '@') {
            iStart = i + 1;
            iEnd = -1;
            bPendingInvalid = false;
            ++i;
            continue;
        }
        int nLen = 0;
        bool bValid = V_IsValidHostNameChar(pchHost + i, &nLen);
        if (bValid && c == '.' && i > iStart && pchHost[i - 1] == '.')
            bValid = false;
        if (!bValid) {
            uint8 uc = static_cast<uint8>(c);
            if (c == '.' || IsUserInfoChar(uc) || (uc >= 0xC0 && nLen > 0))
                bPendingInvalid = true;
            else
                bRejected = true;
        }
        i += nLen > 0 ? nLen : 1;
    }
    if (iEnd < 0)
        iEnd = i;
    if (bRejected || bPendingInvalid || iEnd <= iStart) {
        pchHost[0] = '\0';
        return false;
    }
    memmove(pchHost, pchHost + iStart, static_cast<size_t>(iEnd - iStart));
    pchHost[iEnd - iStart] = '\0';
    return true;
}

bool V_BURLHasDomain(const char *pchURL, const char *pchDomain)
{
    char szHost[2048];
    if (!pchDomain || !V_ExtractHostFromURL(pchURL, szHost, sizeof(szHost)))
        return false;
    if (*pchDomain == '.')
        ++pchDomain;
    size_t nHost = strlen(szHost), nDomain = strlen(pchDomain);
    if (nDomain == 0 || nHost < nDomain)
        return false;
    if (V_strnicmp(szHost + nHost - nDomain, pchDomain, k_nWholeString) != 0)
        return false;
    return nHost == nDomain || szHost[nHost - nDomain - 1] == '.';
}

bool V_IsCloseURL(const char *pchURL)
{
    return pchURL && (V_strnicmp(pchURL, "kelvo://close", k_nWholeString) == 0 ||
                      V_strnicmp(pchURL, "kelvo://close/", k_nWholeString) == 0);
}

bool V_GetExternalURL(const char *pchURL, CUtlString &strOut)
{
    const char *pRest = pchURL ? V_AfterPrefixCaseless(pchURL, "kelvo://openurl_external/") : nullptr;
    if (!pRest)
        return false;
    strOut.Set(pRest);
    return true;
}

const char *V_GetBaseDomain(const char *szDomainName)
{
    Assert(szDomainName != nullptr);
    if (!szDomainName)
        return nullptr;
    const char *pLast = strrchr(szDomainName, '.');
    if (!pLast || pLast == szDomainName)
        return nullptr;
    for (const char *p = pLast - 1; p >= szDomainName; --p)
        if (*p == '.')
            return p + 1;
    return szDomainName;
}

const char *V_GetParentDomain(const char *szDomainName)
{
    Assert(szDomainName != nullptr);
    if (!szDomainName)
        return nullptr;
    const char *pDot = strchr(szDomainName, '.');
    if (!pDot || !pDot[1])
        return nullptr;
    return pDot + 1;
}
