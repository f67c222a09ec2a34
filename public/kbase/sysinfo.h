// Facts about the machine and the process.
#pragma once

#include "kbase/ktypes.h"

// readlink of /proc/self/exe into at most nSize - 1 bytes, NUL-terminated; false (and an empty
// buffer) on failure.
bool BGetExecutablePath(char *pszBuffer, int nSize);
bool BGetExecutablePath(char *pszBuffer, uint32 nSize);
