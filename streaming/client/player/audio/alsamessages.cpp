// The ALSA message handler that logs instead of printing.
#include "streaming/client/player/audio/alsamessages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"

namespace {

// libasound's snd_lib_error_handler_t and snd_lib_error_set_handler, as the library exports them.
typedef void (*ALSAErrorHandler_t)(const char *pszFile, int nLine, const char *pszFunction, int nErr, const char *pszFormat, ...);
typedef int (*ALSASetErrorHandler_t)(ALSAErrorHandler_t pfnHandler);

// The same text ALSA's default handler prints, as a detail line.
void OnALSAMessage(const char *pszFile, int nLine, const char *pszFunction, int nErr, const char *pszFormat, ...)
{
    char szMessage[512];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szMessage, sizeof(szMessage), pszFormat ? pszFormat : "", args);
    va_end(args);
    LogDetail("ALSA lib %s:%d:(%s) %s%s%s\n", pszFile ? pszFile : "", nLine, pszFunction ? pszFunction : "", szMessage,
              nErr ? ": " : "", nErr ? strerror(nErr < 0 ? -nErr : nErr) : "");
}

} // namespace

void RouteALSAMessagesToLog()
{
    void *pLibrary = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!pLibrary)
        return;
    auto pfnSet = (ALSASetErrorHandler_t)dlsym(pLibrary, "snd_lib_error_set_handler");
    if (pfnSet)
        pfnSet(&OnALSAMessage);
    // The handle NOLOAD gave counts as a reference of its own.
    dlclose(pLibrary);
}
