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
    int Count() const { return m_Tree.Count(); }
    bool BHasKey(const char *pszKey) const;
    // The value of the key (null when absent or written without "=").
    const char *Find(const char *pszKey) const;
    void Set(const char *pszKey, const char *pszValue);
    // In key order.
    int First() const { return m_Tree.FirstInorder(); }
    int Next(int i) const { return m_Tree.NextInorder(i); }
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
    int Count() const { return m_Tree.Count(); }
    // The value of the key, or null when absent.
    const CUtlString *Find(const char *pszKey) const;
    void Set(const char *pszKey, const char *pszValue);
    int First() const { return m_Tree.FirstInorder(); }
    int Next(int i) const { return m_Tree.NextInorder(i); }
    const Entry_t &Element(int i) const { return m_Tree.Element(i); }

private:
    CUtlRedBlackTree<Entry_t> m_Tree;
};

void V_URLEncode(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen, bool bUsePlusForSpace);
void V_URLEncodePlusForSpace(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen);
void V_URLEncodeRaw(char *pchDest, int nDestLen, const char *pchSource, int nSourceLen);
void V_URLEncodeToString(CUtlString &strOut, const char *pchSource, uint32 nSourceLen);
int V_URLDecode(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen, bool bUsePlusForSpace);
int V_URLDecodePlusAsSpace(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen);
int V_URLDecodeRaw(char *pchDest, int nDecodeDestLen, const char *pchSource, int nSourceLen);

char V_NibbleToHexChar(int nValue);

// Cuts the URL in place: the scheme stays at the start, components and parameters point into
// the buffer. Both outputs must start empty.
bool V_ParseURL(char *pchURL, CUtlVector<const char *> &components, CURLParameters &parms);
void V_ParseQueryString(const char *pchURL, const char *pchRequiredPrefix, CURLQueryStringParameters &parms);
void V_URLSetQueryParam(const char *pchName, const char *pchValue, char *pchURL, int nURLCapacity);
void V_URLSetQueryParamInt(const char *pchName, int nValue, char *pchURL, int nURLCapacity);

bool V_ExtractHostFromURL(const char *pchURL, char *pchHost, int nHostCapacity);
// True when the URL's host is the domain or lies below it.
bool V_BURLHasDomain(const char *pchURL, const char *pchDomain);
bool V_IsCloseURL(const char *pchURL);
bool V_GetExternalURL(const char *pchURL, CUtlString &strOut);
const char *V_GetBaseDomain(const char *szDomainName);
const char *V_GetParentDomain(const char *szDomainName);
bool V_IsValidHostNameChar(const char *pch, int *pnLength = nullptr);
bool V_IsValidURLChar(const char *pch, int *pnLength = nullptr);
