// Logging through the SDL log and the silent assertion entry points.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <SDL.h>

#include "kbase/dbg.h"
#include "streaming/kbase_log_internal.h"
#include "streaming/sdl_compat.h"

static std::atomic<AssertHook_t> s_pfnAssertHook{nullptr};
static std::atomic<bool> s_bLogPrepared{false};

static void LogText(EKlLogPriority ePriority, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    KlSdlLogMessageV(SDL_LOG_CATEGORY_APPLICATION, ePriority, pszFormat, args);
    va_end(args);
}

// ePriority is an SDL3 priority number (info 4, warn 5, error 6); the compatibility layer maps
// it onto SDL2's enumeration.
static void LogV(EKlLogPriority ePriority, const char *pszFormat, va_list args)
{
    if (!s_bLogPrepared.load()) {
        // The first log of the process sets SDL's log up, which frees the calling thread's SDL
        // error text: an argument that came from SDL_GetError is read into the message first.
        char *pszMessage = nullptr;
        va_list copy;
        va_copy(copy, args);
        const int nChars = vasprintf(&pszMessage, pszFormat, copy);
        va_end(copy);
        PrepareLogForThreads();
        // Out of memory: the bare format, whose arguments may be gone now.
        LogText(ePriority, "%s", nChars >= 0 ? pszMessage : pszFormat);
        if (nChars >= 0)
            free(pszMessage);
        return;
    }
    PrepareLogForThreads();
    KlSdlLogMessageV(SDL_LOG_CATEGORY_APPLICATION, ePriority, pszFormat, args);
}

void PrepareLogForThreads()
{
    // SDL_Init with no subsystem only sets up SDL's own state, the log lock among it. It also
    // clears SDL's error text, which gives the calling thread SDL's per-thread storage; SDL frees
    // that only for threads it started itself, so it is released here at once (a worker thread
    // logging first would otherwise leave it behind when it ends).
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        SDL_Init(0);
        SDL_TLSCleanup();
        s_bLogPrepared = true;
        EnableDetailLogCategory();
    });
}

void LogMessage(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    LogV(k_EKlLogPriorityInfo, pszFormat, args);
    va_end(args);
}

void LogMessageInternal(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    LogV(k_EKlLogPriorityInfo, pszFormat, args);
    va_end(args);
}

void LogWarning(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    LogV(k_EKlLogPriorityWarn, pszFormat, args);
    va_end(args);
}

void LogError(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    LogV(k_EKlLogPriorityError, pszFormat, args);
    va_end(args);
}

void LogDetail(const char *pszFormat, ...)
{
    PrepareLogForThreads();
    va_list args;
    va_start(args, pszFormat);
    KlSdlLogMessageV(k_nLogCategoryDetail, k_EKlLogPriorityInfo, pszFormat, args);
    va_end(args);
}

void EnableDetailLogCategory()
{
    static_assert(k_nLogCategoryDetail == SDL_LOG_CATEGORY_CUSTOM, "the detail category is SDL's first custom one");
    SDL_LogSetPriority(k_nLogCategoryDetail, SDL_LOG_PRIORITY_INFO);
}

void PrintStderr(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    vfprintf(stderr, pszFormat, args);
    va_end(args);
}

void SetDebugOutputHook(DebugOutputHook_t)
{
    // Accepted and ignored: no output is routed through a debug hook.
}

static bool AssertHook(const char *pszMessage, const char *pszFile, int nLine)
{
    AssertHook_t pfn = s_pfnAssertHook.load(std::memory_order_acquire);
    if (pfn)
        return pfn(pszMessage, pszFile, nLine);
    return true;
}

void SetAssertHookForTesting(AssertHook_t pfnHook)
{
    s_pfnAssertHook.store(pfnHook, std::memory_order_release);
}

bool AssertFailed(const char *pszFile, int nLine, const char *pszExpression)
{
    return AssertHook(pszExpression, pszFile, nLine);
}

bool AssertFailedV(const char *pszFile, int nLine, const char *pszFormat, va_list args)
{
    char szMessage[512];
    const char *pszPrefix = nLine < 0 ? "Fatal Assertion Failed: " : "Assertion Failed: ";
    int nPrefix = snprintf(szMessage, sizeof(szMessage), "%s", pszPrefix);
    vsnprintf(szMessage + nPrefix, sizeof(szMessage) - nPrefix, pszFormat, args);
    szMessage[sizeof(szMessage) - 1] = '\0';
    return AssertHook(szMessage, pszFile, nLine);
}

bool AssertFailedFormat(const char *pszFile, int nLine, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    bool bResult = AssertFailedV(pszFile, nLine, pszFormat, args);
    va_end(args);
    return bResult;
}

bool AssertFailedFormat2(const char *pszFile, int nLine, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    bool bResult = AssertFailedV(pszFile, nLine, pszFormat, args);
    va_end(args);
    return bResult;
}

bool BIsDebuggerAttached()
{
    return false;
}
