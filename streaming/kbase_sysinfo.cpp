// Facts about the machine and the process.
#include <unistd.h>

#include "kbase/sysinfo.h"

bool BGetExecutablePath(char *pszBuffer, int nSize)
{
    if (!pszBuffer || nSize < 1)
        return false;
    ssize_t n = readlink("/proc/self/exe", pszBuffer, size_t(nSize - 1));
    if (n < 0) {
        pszBuffer[0] = '\0';
        return false;
    }
    pszBuffer[n] = '\0';
    return true;
}

bool BGetExecutablePath(char *pszBuffer, uint32 nSize)
{
    return BGetExecutablePath(pszBuffer, int(nSize > 0x7fffffffu ? 0x7fffffffu : nSize));
}
