#include "tstdlib/html.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

const char *V_HTMLEntityForChar(char c)
{
    switch (c) {
    case '"': return "&quot;";
    case '\'': return "&#039;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    default: return nullptr;
    }
}

namespace {

struct Entity_t {
    const char *m_pszText;
    int32 m_nCodePoint;
};

// HTML 4 entities, tried in this order; nbsp decodes to a plain space.
constexpr Entity_t k_Entities[] = {
    { "&quot;", 0x22 },   { "&apos;", 0x27 },   { "&amp;", 0x26 },    { "&lt;", 0x3C },     { "&gt;", 0x3E },
    { "&nbsp;", 0x20 },   { "&trade;", 0x2122 }, { "&copy;", 0xA9 },  { "&reg;", 0xAE },    { "&ndash;", 0x2013 },
    { "&mdash;", 0x2014 }, { "&euro;", 0x20AC }, { "&iexcl;", 0xA1 }, { "&cent;", 0xA2 },   { "&pound;", 0xA3 },
    { "&curren;", 0xA4 }, { "&yen;", 0xA5 },    { "&brvbar;", 0xA6 }, { "&sect;", 0xA7 },   { "&uml;", 0xA8 },
    { "&ordf;", 0xAA },   { "&laquo;", 0xAB },  { "&not;", 0xAC },    { "&shy;", 0xAD },    { "&macr;", 0xAF },
    { "&deg;", 0xB0 },    { "&plusmn;", 0xB1 }, { "&sup2;", 0xB2 },   { "&sup3;", 0xB3 },   { "&acute;", 0xB4 },
    { "&micro;", 0xB5 },  { "&para;", 0xB6 },   { "&middot;", 0xB7 }, { "&cedil;", 0xB8 },  { "&sup1;", 0xB9 },
    { "&ordm;", 0xBA },   { "&raquo;", 0xBB },  { "&frac14;", 0xBC }, { "&frac12;", 0xBD }, { "&frac34;", 0xBE },
    { "&iquest;", 0xBF }, { "&times;", 0xD7 },  { "&divide;", 0xF7 }, { "&Agrave;", 0xC0 }, { "&Aacute;", 0xC1 },
    { "&Acirc;", 0xC2 },  { "&Atilde;", 0xC3 }, { "&Auml;", 0xC4 },   { "&Aring;", 0xC5 },  { "&AElig;", 0xC6 },
    { "&Ccedil;", 0xC7 }, { "&Egrave;", 0xC8 }, { "&Eacute;", 0xC9 }, { "&Ecirc;", 0xCA },  { "&Euml;", 0xCB },
    { "&Igrave;", 0xCC }, { "&Iacute;", 0xCD }, { "&Icirc;", 0xCE },  { "&Iuml;", 0xCF },   { "&ETH;", 0xD0 },
    { "&Ntilde;", 0xD1 }, { "&Ograve;", 0xD2 }, { "&Oacute;", 0xD3 }, { "&Ocirc;", 0xD4 },  { "&Otilde;", 0xD5 },
    { "&Ouml;", 0xD6 },   { "&Oslash;", 0xD8 }, { "&Ugrave;", 0xD9 }, { "&Uacute;", 0xDA }, { "&Ucirc;", 0xDB },
    { "&Uuml;", 0xDC },   { "&Yacute;", 0xDD }, { "&THORN;", 0xDE },  { "&szlig;", 0xDF },  { "&agrave;", 0xE0 },
    { "&aacute;", 0xE1 }, { "&acirc;", 0xE2 },  { "&atilde;", 0xE3 }, { "&auml;", 0xE4 },   { "&aring;", 0xE5 },
    { "&aelig;", 0xE6 },  { "&ccedil;", 0xE7 }, { "&egrave;", 0xE8 }, { "&eacute;", 0xE9 }, { "&ecirc;", 0xEA },
    { "&euml;", 0xEB },   { "&igrave;", 0xEC }, { "&iacute;", 0xED }, { "&icirc;", 0xEE },  { "&iuml;", 0xEF },
    { "&eth;", 0xF0 },    { "&ntilde;", 0xF1 }, { "&ograve;", 0xF2 }, { "&oacute;", 0xF3 }, { "&ocirc;", 0xF4 },
    { "&otilde;", 0xF5 }, { "&ouml;", 0xF6 },   { "&oslash;", 0xF8 }, { "&ugrave;", 0xF9 }, { "&uacute;", 0xFA },
    { "&ucirc;", 0xFB },  { "&uuml;", 0xFC },   { "&yacute;", 0xFD }, { "&thorn;", 0xFE },  { "&yuml;", 0xFF },
    { "&lsquo;", 0x2018 }, { "&rsquo;", 0x2019 }, { "&hellip;", 0x2026 },
};
static_assert(sizeof(k_Entities) / sizeof(k_Entities[0]) == 108);

} // namespace

bool V_EscapeHTML(char *pDest, int nDestSize, const char *pSrc, int nSrcLen, bool bEscapeSpacesAndNewlines)
{
    Assert(nDestSize == 0 || pDest != NULL);
    if (nDestSize <= 0 || !pDest)
        return false;
    int iOut = 0;
    auto put = [&](const char *psz, int n) {
        for (int k = 0; k < n; ++k) {
            if (iOut >= nDestSize - 1)
                return false;
            pDest[iOut++] = psz[k];
        }
        return true;
    };
    for (int i = 0; i < nSrcLen; ++i) {
        char c = pSrc[i];
        const char *pszEntity = V_HTMLEntityForChar(c);
        if (!pszEntity && bEscapeSpacesAndNewlines)
            pszEntity = c == ' ' ? "&nbsp;" : c == '\n' ? "<br>" : nullptr;
        bool bFits = pszEntity ? put(pszEntity, (int)strlen(pszEntity)) : put(&c, 1);
        if (!bFits) {
            pDest[nDestSize - 1] = '\0';
            return false;
        }
    }
    pDest[iOut] = '\0';
    return true;
}


bool V_UnescapeHTMLEntities(char *pDest, int nDestSize, const char *pSrc, int nSrcLen)
{
    Assert(nDestSize == 0 || pDest != NULL);
    if (nDestSize <= 0 || !pDest)
        return true;
    int iOut = 0, i = 0;
    while (i < nSrcLen && pSrc[i] && iOut < nDestSize - 1) {
        if (pSrc[i] != '&') {
            pDest[iOut++] = pSrc[i++];
            continue;
        }
        const char *pSemi = static_cast<const char *>(memchr(pSrc + i + 1, ';', static_cast<size_t>(nSrcLen - i - 1)));
        int32 cp = 0;
        if (pSemi) {
            if (i + 1 < nSrcLen && pSrc[i + 1] == '#') {
                bool bHex = i + 2 < nSrcLen && pSrc[i + 2] == 'x';
                // The ';' inside the source stops the number at the latest.
                long long v = strtoll(pSrc + i + (bHex ? 3 : 2), nullptr, bHex ? 16 : 10);
                cp = (v > 0 && v <= 0x7FFFFFFF) ? static_cast<int32>(v) : (v == 0 ? 0 : -1);
            } else {
                size_t nEntity = static_cast<size_t>(pSemi - (pSrc + i)) + 1;
                for (const Entity_t &e : k_Entities)
                    if (strlen(e.m_pszText) == nEntity && memcmp(e.m_pszText, pSrc + i, nEntity) == 0) {
                        cp = e.m_nCodePoint;
                        break;
                    }
            }
        }
        char utf8[16] = "";
        if (cp != 0) {
            const wchar_t wide[2] = { static_cast<wchar_t>(cp), 0 };
            V_UTF32ToUTF8(wide, utf8, sizeof(utf8));
        }
        if (!utf8[0]) {
            pDest[iOut++] = pSrc[i++];
            continue;
        }
        int n = (int)strlen(utf8);
        if (n <= nDestSize - 1 - iOut) {
            memcpy(pDest + iOut, utf8, n);
            iOut += n;
        }
        i = static_cast<int>(pSemi - pSrc) + 1;
    }
    pDest[iOut] = '\0';
    return true;
}

bool V_StripBracketTags(char *pDest, int nDestSize, const char *pSrc, int nSrcLen)
{
    Assert(nDestSize == 0 || pDest != NULL);
    if (nDestSize <= 0 || !pDest)
        return true;
    int iOut = 0;
    bool bInTag = false, bLastSpace = true; // white space at the start is dropped
    for (int i = 0; i < nSrcLen && pSrc[i] && iOut < nDestSize - 1; ++i) {
        char c = pSrc[i];
        if (bInTag) {
            if (c == ']')
                bInTag = false;
            continue;
        }
        if (c == '[') {
            bInTag = true;
            continue;
        }
        if (isspace(static_cast<unsigned char>(c))) {
            if (!bLastSpace)
                pDest[iOut++] = ' ';
            bLastSpace = true;
            continue;
        }
        pDest[iOut++] = c;
        bLastSpace = false;
    }
    pDest[iOut] = '\0';
    return true;
}

