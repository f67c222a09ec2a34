// The CUtlBuffer forms of the HTML text tools: escaping into a buffer and HTML to plain text.
#include "tstdlib/html.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kbase/dbg.h"
#include "kutil/utlbuffer.h"
#include "tstdlib/strtools.h"

bool V_EscapeHTMLToBuffer(CUtlBuffer &buf, const char *pSrc, bool bEscapeSpacesAndNewlines)
{
    buf.Clear();
    size_t n = strlen(pSrc);
    if (2 * uint64(n) < 0x7FFFFFFF)
        buf.EnsureCapacity(static_cast<int>(2 * n));
    for (size_t i = 0; i < n; ++i) {
        char c = pSrc[i];
        const char *pszEntity = V_HTMLEntityForChar(c);
        if (!pszEntity && bEscapeSpacesAndNewlines)
            pszEntity = c == ' ' ? "&nbsp;" : c == '\n' ? "<br>" : nullptr;
        if (pszEntity)
            buf.Put(pszEntity, static_cast<int>(strlen(pszEntity)));
        else
            buf.Put(&c, 1);
    }
    return true;
}

namespace {

bool InList(const std::string &name, const char *const *ppList, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        if (ppList[i] && strcasecmp(ppList[i], name.c_str()) == 0)
            return true;
    return false;
}

bool EndsWithSpace(const std::string &s) { return !s.empty() && (s.back() == ' ' || s.back() == '\n'); }

} // namespace

namespace {

// One conversion of V_HTMLToText: the text so far, the allowed tags left open, and the list item
// being written.
struct HTMLToText_t
{
    const char *const *m_ppAllowedTags;
    int m_nAllowedTags;
    const char *const *m_ppSelfContainedTags;
    int m_nSelfContainedTags;
    std::string m_sOut;
    std::vector<std::string> m_vecOpenTags;
    bool m_bInListItem = false;
    size_t m_nItemStart = 0;

    void TrimTrailingSpaces()
    {
        while (!m_sOut.empty() && m_sOut.back() == ' ')
            m_sOut.pop_back();
    }

    // An item ends with ';' unless it ends a sentence itself.
    void EndListItem()
    {
        if (!m_bInListItem)
            return;
        std::string item = m_sOut.substr(m_nItemStart);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        TrimTrailingSpaces();
        char last = item.empty() ? 0 : item.back();
        if (last != '.' && last != '!' && last != '?')
            m_sOut += ';';
        m_sOut += ' ';
        m_bInListItem = false;
    }

    // An allowed tag is copied as it stands, and an opening one is remembered until it closes.
    void KeepAllowedTag(const char *p, const char *pTagEnd, const std::string &name, bool bClosing)
    {
        m_sOut.append(p, pTagEnd);
        bool bSelfContained = InList(name, m_ppSelfContainedTags, m_nSelfContainedTags);
        if (bClosing) {
            for (size_t k = m_vecOpenTags.size(); k-- > 0;)
                if (strcasecmp(m_vecOpenTags[k].c_str(), name.c_str()) == 0) {
                    m_vecOpenTags.erase(m_vecOpenTags.begin() + static_cast<long>(k));
                    break;
                }
        } else if (!bSelfContained && !(pTagEnd - p >= 2 && pTagEnd[-2] == '/')) {
            m_vecOpenTags.push_back(name);
        }
    }

    void BeginListItem()
    {
        if (m_bInListItem) {
            TrimTrailingSpaces();
            m_sOut += "; ";
        } else if (!m_sOut.empty() && !EndsWithSpace(m_sOut)) {
            m_sOut += ' ';
        }
        m_sOut += "* ";
        m_bInListItem = true;
        m_nItemStart = m_sOut.size();
    }

    // The tag at p ('<'): its name, attributes with quotes respected, up to '>'. Returns where
    // reading goes on (past a whole script element for <script>).
    const char *HandleTag(const char *p)
    {
        const char *q = p + 1;
        bool bClosing = *q == '/';
        if (bClosing)
            ++q;
        const char *pName = q;
        while (*q && (isalnum(static_cast<unsigned char>(*q)) || *q == '-' || *q == ':'))
            ++q;
        std::string name(pName, q);
        char quote = 0;
        while (*q && (quote || *q != '>')) {
            if (quote && *q == quote)
                quote = 0;
            else if (!quote && (*q == '"' || *q == '\''))
                quote = *q;
            ++q;
        }
        const char *pTagEnd = *q ? q + 1 : q;
        if (!bClosing && strcasecmp(name.c_str(), "script") == 0) {
            const char *e = strcasestr(pTagEnd, "</script>");
            return e ? e + 9 : pTagEnd + strlen(pTagEnd);
        }
        if (!name.empty() && InList(name, m_ppAllowedTags, m_nAllowedTags)) {
            KeepAllowedTag(p, pTagEnd, name, bClosing);
        } else if (!bClosing && strcasecmp(name.c_str(), "li") == 0) {
            BeginListItem();
        } else {
            if (m_bInListItem && (bClosing || strcasecmp(name.c_str(), "li") != 0))
                EndListItem();
            else if (!m_sOut.empty() && !EndsWithSpace(m_sOut))
                m_sOut += ' ';
        }
        return pTagEnd;
    }
};

} // namespace

void V_HTMLToText(CUtlBuffer &buf, const char *pszHTML, const char *const *ppAllowedTags, int nAllowedTags,
                  const char *const *ppSelfContainedTags, int nSelfContainedTags, int nMaxVisible)
{
    static const char *const k_DefaultSelfContained[] = { "br", "img" };
    if (!ppSelfContainedTags) {
        ppSelfContainedTags = k_DefaultSelfContained;
        nSelfContainedTags = 2;
    }
    bool bKeepNewlines = false;
    for (int i = 0; i < nAllowedTags; ++i)
        if (ppAllowedTags[i] && strcmp(ppAllowedTags[i], "\n") == 0)
            bKeepNewlines = true;

    HTMLToText_t conv{ppAllowedTags, nAllowedTags, ppSelfContainedTags, nSelfContainedTags, {}, {}, false, 0};
    std::string &out = conv.m_sOut;
    int nVisible = 0;
    bool bCut = nMaxVisible <= 0;
    const char *p = pszHTML ? pszHTML : "";
    while (*p && !bCut) {
        if (strncmp(p, "<!--", 4) == 0) {
            const char *e = strstr(p + 4, "-->");
            p = e ? e + 3 : p + strlen(p);
            continue;
        }
        if (*p == '<') {
            p = conv.HandleTag(p);
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n' && bKeepNewlines) {
            out += '\n';
            ++p;
            continue;
        }
        if (isspace(c)) {
            if (!out.empty() && !EndsWithSpace(out))
                out += ' ';
            ++p;
            continue;
        }
        // One visible character: a whole UTF-8 sequence.
        int n = 1;
        if (c >= 0xC0) {
            int32 cp;
            bool bInvalid = false;
            n = V_UTF8CharToUTF32(p, &cp, &bInvalid);
            if (n <= 0)
                n = 1;
        }
        if (nVisible >= nMaxVisible) {
            bCut = true;
            break;
        }
        out.append(p, static_cast<size_t>(n));
        p += n;
        ++nVisible;
    }
    if (bCut) {
        conv.TrimTrailingSpaces();
        out += "...";
    }
    for (size_t k = conv.m_vecOpenTags.size(); k-- > 0;)
        out += "</" + conv.m_vecOpenTags[k] + ">";
    buf.Clear();
    buf.Put(out.data(), static_cast<int>(out.size()));
    char nul = '\0';
    buf.Put(&nul, 1);
}
