// Logging and assertion checks of the kbase layer.
//
// Log lines go to the SDL log (category 0) at info, warning or error priority with no prefix of
// their own. Failed assertions are silent: the entry points return true and execution continues,
// so code that must not go on after a failed check tests the condition again as a plain branch.
#pragma once

#include <cstdarg>

#include "kbase/ktypes.h"

void LogMessage(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);
void LogMessageInternal(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);
void LogWarning(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);
void LogError(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);
// An info line of detail (a library's own messages, the steps of a probe that falls back): it
// goes to the SDL log in the category k_nLogCategoryDetail, which the stream client's log file
// keeps and the program's terminal output leaves out.
void LogDetail(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);
// SDL's first custom log category (SDL_LOG_CATEGORY_CUSTOM).
constexpr int k_nLogCategoryDetail = 19;
// SDL passes on a custom category's lines only from critical up, and SDL_Quit puts that back:
// this lets its info lines through. Call it before threads log (SDL's priority list has no lock).
void EnableDetailLogCategory();
void PrintStderr(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);

typedef void (*DebugOutputHook_t)(int nLevel, const char *pszText);
void SetDebugOutputHook(DebugOutputHook_t pfnHook);

// Report a failed check to the assertion hook and return what it returns: true (handled, go
// on) with no hook, which is every program but a test. The formatted forms prefix "Assertion
// Failed: " ("Fatal Assertion Failed: " for a negative line) and cut the message to 511 bytes.
// Nothing is logged.
bool AssertFailed(const char *pszFile, int nLine, const char *pszExpression);
bool AssertFailedFormat(const char *pszFile, int nLine, const char *pszFormat, ...) KBASE_PRINTF_FORMAT(3, 4);
bool AssertFailedFormat2(const char *pszFile, int nLine, const char *pszFormat, ...) KBASE_PRINTF_FORMAT(3, 4);
bool AssertFailedV(const char *pszFile, int nLine, const char *pszFormat, va_list args);
// Always false: no debugger is looked for, so a failed assertion never stops the process.
bool BIsDebuggerAttached();

// The one place a failed assertion is reported. Returns true (handled).
typedef bool (*AssertHook_t)(const char *pszMessage, const char *pszFile, int nLine);
// Tests may observe failed assertions through this hook; nullptr restores the silent default.
void SetAssertHookForTesting(AssertHook_t pfnHook);

#define KBASE_DEBUG_BREAK() __builtin_trap()

// Assert(cond): on a false condition reports through AssertFailed and continues.
#define Assert(cond)                                                                       \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            if (!AssertFailed(__FILE__, __LINE__, #cond) && BIsDebuggerAttached())         \
                KBASE_DEBUG_BREAK();                                                       \
        }                                                                                  \
    } while (0)

// AssertMsg(cond, "format", args...): the formatted form.
#define AssertMsg(cond, ...)                                                               \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            if (!AssertFailedFormat(__FILE__, __LINE__, __VA_ARGS__) && BIsDebuggerAttached()) \
                KBASE_DEBUG_BREAK();                                                       \
        }                                                                                  \
    } while (0)

// AssertOnce(cond): reports only the first failure at this site.
#define AssertOnce(cond)                                                                   \
    do {                                                                                   \
        static bool s_bAsserted_ = false;                                                  \
        if (!(cond) && !__atomic_exchange_n(&s_bAsserted_, true, __ATOMIC_SEQ_CST)) {      \
            if (!AssertFailed(__FILE__, __LINE__, #cond) && BIsDebuggerAttached())         \
                KBASE_DEBUG_BREAK();                                                       \
        }                                                                                  \
    } while (0)

// Verify(expr): always evaluates expr; asserts that it is true.
#define Verify(expr) Assert(expr)
