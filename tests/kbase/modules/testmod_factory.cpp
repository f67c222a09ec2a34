#include <cstring>

static int s_nWidget = 42;

extern "C" __attribute__((visibility("default"))) void *CreateInterface(const char *pszName, int *pReturnCode)
{
    bool bKnown = pszName && strcmp(pszName, "Widget001") == 0;
    if (pReturnCode)
        *pReturnCode = bKnown ? 0 : 1;
    return bKnown ? &s_nWidget : nullptr;
}
