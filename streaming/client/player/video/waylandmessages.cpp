// The Wayland client library's message handler that logs instead of printing.
#include "streaming/client/player/video/waylandmessages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"

namespace {

// libwayland-client's wl_log_func_t and wl_log_set_handler_client, as the library exports them.
typedef void (*WaylandLogHandler_t)(const char *pszFormat, va_list args);
typedef void (*WaylandSetLogHandler_t)(WaylandLogHandler_t pfnHandler);

// The text the library would print, as a detail line.
void OnWaylandMessage(const char *pszFormat, va_list args)
{
    char szMessage[512];
    vsnprintf(szMessage, sizeof(szMessage), pszFormat ? pszFormat : "", args);
    const size_t cch = strlen(szMessage);
    LogDetail("Wayland: %s%s", szMessage, cch && szMessage[cch - 1] == '\n' ? "" : "\n");
}

} // namespace

void RouteWaylandMessagesToLog()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    // The reference is kept: the handler must stay set for SDL's own load of the library.
    void *pLibrary = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!pLibrary)
        return;
    auto pfnSet = (WaylandSetLogHandler_t)dlsym(pLibrary, "wl_log_set_handler_client");
    if (pfnSet)
        pfnSet(&OnWaylandMessage);
}
