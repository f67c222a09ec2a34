// Sortable names: a title with its leading article moved behind, into a CUtlString.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kbase/dbg.h"
#include "kutil/utlstring.h"
#include "tstdlib/strtools.h"

bool V_MakeSortableName(const char *pszName, CUtlString *pOut)
{
    if (pszName == nullptr || pOut == nullptr)
        return false;
    const char *pNoArticle = V_SkipArticle(pszName);
    size_t len = strlen(pNoArticle);
    char *copy = (char *)malloc(len + 1);
    size_t n = 0;
    for (const char *p = pNoArticle; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (c >= 0x80)
            continue;
        if (n == 0 && !isalnum(c))
            continue;
        copy[n++] = (char)c;
    }
    copy[n] = '\0';
    const char *result = copy;
    if (n == 0) {
        if (pNoArticle == pszName) {
            free(copy);
            return false;
        }
        result = pNoArticle;
    }
    if (strcmp(result, pszName) == 0) {
        free(copy);
        return false;
    }
    pOut->Set(result);
    free(copy);
    return true;
}
