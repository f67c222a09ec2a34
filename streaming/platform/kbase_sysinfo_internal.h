// Shared between the system-facts sources: the root folder that tests point /proc and /sys at.
#pragma once

#include "kutil/utlstring.h"

// pszAbsolutePath ("/proc/...") below the current facts root.
CUtlString SystemFactsPath(const char *pszAbsolutePath);
// Forgets the cached device type (called when the facts root changes).
void ForgetGamingDeviceType();
