// URL text: percent-encoding and decoding, splitting a URL into path components and query
// parameters, rewriting query parameters, the in-client link forms, and finding and checking
// the host of a URL.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlrbtree.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"

// Query parameters of V_ParseURL: key and value point into the URL buffer that V_ParseURL cut
// up; the value is null for a parameter written without "=". Keys compare ASCII
// case-insensitively; a later duplicate key replaces the earlier entry.
class CURLParameters {
public:
    struct Entry_t {
        const char *m_pszKey;
        const char *m_pszValue;
    };
    int Count() const { return m_Tree.Count(); } // 0 when empty; never fails
    // Whether the key is there (with or without a value).
    bool BHasKey(const char *pszKey) const;
    // The value of the key (null when absent or written without "=").
    const char *Find(const char *pszKey) const;
    // Keeps the pointers (not copies); an equal key gets the new value.
    void Set(const char *pszKey, const char *pszValue);
    // In key order: the first index, -1 when empty; the next one, -1 after the last.
    int First() const { return m_Tree.FirstInorder(); }
    int Next(int i) const { return m_Tree.NextInorder(i); } // as First: -1 when i is the last
    // Unchecked: i must come from First or Next (otherwise the access is out of bounds).
    const Entry_t &Element(int i) const { return m_Tree.Element(i); }

private:
    CUtlRedBlackTree<Entry_t> m_Tree;
};

// Query parameters of V_ParseQueryString: owned copies of the keys and values.
class CURLQueryStringParameters {
public:
    struct Entry_t {
        char *m_pszKey;
        CUtlString *m_pValue;
    };
    CURLQueryStringParameters() = default;
    CURLQueryStringParameters(const CURLQueryStringParameters &) = delete;
    CURLQueryStringParameters &operator=(const CURLQueryStringParameters &) = delete;
    ~CURLQueryStringParameters();
    int Count() const { return m_Tree.Count(); } // 0 when empty; never fails
    // The value of the key, or null when absent.
    const CUtlString *Find(const char *pszKey) const;
    // Copies both texts; an equal key (ASCII case ignored) gets the new value.
    void Set(const char *pszKey, const char *pszValue);
    // As CURLParameters: in key order, -1 when there is no (further) entry.
    int First() const { return m_Tree.FirstInorder(); }
    int Next(int i) const { return m_Tree.NextInorder(i); } // as First: -1 when i is the last
    // Unchecked: i must come from First or Next (otherwise the access is out of bounds).
    const Entry_t &Element(int i) const { return m_Tree.Element(i); }

private:
    CUtlRedBlackTree<Entry_t> m_Tree;
};

// Percent-encodes nSourceLen bytes (letters, digits, '-', '.', '_' stay; a space may become '+').
// The destination should hold 3 bytes per source byte and a terminator; one too small fails an
// assertion and is left empty. Nothing is written for a null destination or nDestLen below 1.
void V_URLEncode(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen, bool bUsePlusForSpace);
void V_URLEncodePlusForSpace(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen);
void V_URLEncodeRaw(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen);
// As V_URLEncodePlusForSpace into strOut; "" when the encoded text would pass 2 GiB (after a
// failed assertion) or the buffer cannot be allocated.
void V_URLEncodeToString(CUtlString &strOut, const char *pchSource, uint32 nSourceLen);
// Decodes "%XX" (and '+' as a space when asked) and returns the bytes written; a '%' without two
// hex digits is kept as it is, and one among the last two characters is dropped with what follows.
// The text is terminated only when there is room after it. 0, nothing written, for a destination
// shorter than the source (after a failed assertion).
int V_URLDecode(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen, bool bUsePlusForSpace);
int V_URLDecodePlusAsSpace(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen);
int V_URLDecodeRaw(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen);

// The upper-case hex digit of the low four bits; a value outside 0 ... 15 fails an assertion.
char V_NibbleToHexChar(int nValue);

// Cuts the URL in place: the scheme stays at the start, components and parameters point into
// the buffer. Both outputs must start empty (a failed assertion otherwise). False when there is
// no "://" (nothing cut) or a query parameter has an empty key before '=' (the outputs then hold
// what came before it).
bool V_ParseURL(char *pchURL, CUtlVector<const char *> &components, CURLParameters &parms);
// Adds the key=value pairs after the '?' (pairs split at '&'; a key without '=' gets ""); nothing
// for a null URL, one without '?', or one that does not start with pchRequiredPrefix.
void V_ParseQueryString(const char *pchURL, const char *pchRequiredPrefix, CURLQueryStringParameters &parms);
// Replaces the value of the parameter (ASCII case of the name ignored) or appends "name=value"
// after '?' or '&'; the rest of the query is kept. The URL is cut to nURLCapacity when it does
// not fit; nothing is said then.
void V_URLSetQueryParam(const char *pchName, const char *pchValue, char *pchURL, int nURLCapacity);
void V_URLSetQueryParamInt(const char *pchName, int nValue, char *pchURL, int nURLCapacity);

// The host of the URL (the in-client link forms unwrapped, user information and port dropped)
// into pchHost. False, with an empty pchHost, when there is none or it holds a character no host
// may have (text before an '@' can never hide the host), for a null or empty URL, and for no
// room (nothing written then).
bool V_ExtractHostFromURL(const char *pchURL, char *pchHost, int nHostCapacity);
// True when the URL's host is the domain or lies below it; false when either has none.
bool V_BURLHasDomain(const char *pchURL, const char *pchDomain);
// Whether the URL is the in-client close link; false for null.
bool V_IsCloseURL(const char *pchURL);
// The URL an in-client external link wraps, into strOut; false (strOut untouched) for anything
// else.
bool V_GetExternalURL(const char *pchURL, CUtlString &strOut);
// The last two labels of a domain ("b.c" of "a.b.c"), or its parent (all after the first dot);
// null when the name has no such part, and for null (after a failed assertion).
const char *V_GetBaseDomain(const char *szDomainName);
const char *V_GetParentDomain(const char *szDomainName);
// Whether the character at pch may stand in a host name (URL: in a URL); *pnLength gets its
// length in bytes, 0 for an invalid UTF-8 sequence (which is refused). Invisible and direction
// controls are refused, characters beyond the BMP pass.
bool V_IsValidHostNameChar(const char *pch, int *pnLength = nullptr);
bool V_IsValidURLChar(const char *pch, int *pnLength = nullptr);
