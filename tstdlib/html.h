// HTML text: escaping plain text for HTML, decoding character entities, dropping bracketed
// markup, and turning HTML into plain text with a chosen set of tags kept.
#pragma once

#include "kbase/ktypes.h"

class CUtlBuffer;

// The entity that stands for c in escaped HTML ("&quot;", "&#039;", "&lt;", "&gt;", "&amp;"), or
// null for a character written as itself.
const char *V_HTMLEntityForChar(char c);
// False when the output was cut to the capacity.
bool V_EscapeHTML(char *pDest, int nDestSize, const char *pSrc, int nSrcLen, bool bEscapeSpacesAndNewlines);
bool V_EscapeHTMLToBuffer(CUtlBuffer &buf, const char *pSrc, bool bEscapeSpacesAndNewlines);
bool V_UnescapeHTMLEntities(char *pDest, int nDestSize, const char *pSrc, int nSrcLen);
bool V_StripBracketTags(char *pDest, int nDestSize, const char *pSrc, int nSrcLen);
// Plain text of the HTML in buf (NUL-terminated). Allowed tags are copied through; the
// self-contained ones among them are never closed. After nMaxVisible visible characters the
// text is cut and "..." appended.
void V_HTMLToText(CUtlBuffer &buf, const char *pszHTML, const char *const *ppAllowedTags, int nAllowedTags,
                  const char *const *ppSelfContainedTags, int nSelfContainedTags, int nMaxVisible);
