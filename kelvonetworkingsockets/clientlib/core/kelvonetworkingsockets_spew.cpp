// The library log: the global output level, the log file opened from the environment, and the
// application's debug-output function.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kbase/files.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

std::atomic<int> g_nSpewOutputLevel{k_ESpewLevel_Msg};

// Bytes of one formatted message, NUL included; longer messages are cut.
constexpr size_t k_cchMaxSpewMessage = 2048;

static NamedPlainLock s_lockSystemSpew("SystemSpew");
// Guarded by "SystemSpew", except that the levels are atomics so the unlocked checks are
// defined.
static FILE *s_pLogFile = nullptr;
static int64 s_usecLogOpened = 0;
static bool s_bLogDirty = false;
static bool s_bEnvironmentRead = false;
static std::atomic<int> s_nFileLevel{0};
static std::atomic<int> s_nAppLevel{k_ESpewLevel_Msg};
static std::atomic<FKelvoNetworkingSocketsDebugOutput> s_pfnDebugOutput{nullptr};
static std::atomic<FSpewHandler> s_pfnSpewHandler{DefaultSpewHandler};

static void RecomputeOutputLevel()
{
    int nApp = s_nAppLevel.load();
    int nFile = s_nFileLevel.load();
    g_nSpewOutputLevel.store(nApp > nFile ? nApp : nFile);
}

void SpewAtLevelV(int nLevel, const char *pszFormat, va_list ap)
{
    s_pfnSpewHandler.load()(nLevel, true, nullptr, 0, pszFormat, ap);
}

void SpewAtLevel(int nLevel, const char *pszFormat, ...)
{
    va_list ap;
    va_start(ap, pszFormat);
    SpewAtLevelV(nLevel, pszFormat, ap);
    va_end(ap);
}

void DefaultSpewHandler(int nLevel, bool bFormat, const char *, int, const char *pszMsg, va_list ap)
{
    char szText[k_cchMaxSpewMessage];
    if (bFormat)
        vsnprintf(szText, sizeof(szText), pszMsg, ap);
    else
        snprintf(szText, sizeof(szText), "%s", pszMsg);
    size_t cch = strlen(szText);
    while (cch > 0 && (szText[cch - 1] == ' ' || szText[cch - 1] == '\t' || szText[cch - 1] == '\n' ||
                       szText[cch - 1] == '\r' || szText[cch - 1] == '\f' || szText[cch - 1] == '\v'))
        szText[--cch] = '\0';

    if (s_nFileLevel.load(std::memory_order_relaxed) >= nLevel) {
        std::lock_guard<NamedPlainLock> lock(s_lockSystemSpew);
        if (s_pLogFile && s_nFileLevel.load() >= nLevel) {
            fprintf(s_pLogFile, "%8.3f %s\n", double(GetLocalTimestampUsec() - s_usecLogOpened) * 1e-6, szText);
            __atomic_store_n(&s_bLogDirty, true, __ATOMIC_RELAXED);
            if (nLevel < k_ESpewLevel_Important) {
                fflush(s_pLogFile);
                __atomic_store_n(&s_bLogDirty, false, __ATOMIC_RELAXED);
            }
        }
    }
    if (FKelvoNetworkingSocketsDebugOutput pfn = s_pfnDebugOutput.load())
        pfn(nLevel, szText);
}

// The file level asked for by KELVONETWORKINGSOCKETS_LOG_LEVEL: 1-5 give 4-8, anything else 0.
static int FileLevelFromEnvironment()
{
    const char *psz = getenv("KELVONETWORKINGSOCKETS_LOG_LEVEL");
    int64 n;
    if (!psz || !BParseStrictInt64(psz, false, 1, 5, &n))
        return 0;
    return (int)n + 3;
}

void OpenLogFile()
{
    std::lock_guard<NamedPlainLock> lock(s_lockSystemSpew);
    if (!s_bEnvironmentRead) {
        s_bEnvironmentRead = true;
        int nFileLevel = FileLevelFromEnvironment();
        if (nFileLevel > 0) {
            const char *pszPath = getenv("KELVONETWORKINGSOCKETS_LOG_FILE");
            if (!pszPath || !*pszPath)
                pszPath = "kelvonetworkingsockets.log";
            // The log names peers and addresses: 0600, and never written through a link.
            s_pLogFile = OpenPrivateFileForWriting(pszPath, false);
            if (!s_pLogFile) {
                nFileLevel = 0;
            } else {
                s_usecLogOpened = GetLocalTimestampUsec();
                time_t now = time(nullptr);
                char szTime[64];
                ctime_r(&now, szTime);
                fprintf(s_pLogFile, "Log opened, time %lld %s", (long long)now, szTime);
                if (nFileLevel > k_ESpewLevel_Msg) {
                    Assert(!GlobalConfig::LogLevel_P2PRendezvous.IsLocked());
                    Assert(!GlobalConfig::LogLevel_PacketGaps.IsLocked());
                    GlobalConfig::LogLevel_P2PRendezvous.Set(nFileLevel);
                    GlobalConfig::LogLevel_PacketGaps.Set(nFileLevel - 1);
                }
            }
        }
        s_nFileLevel.store(nFileLevel);
    }
    RecomputeOutputLevel();
}

void CloseLogFile()
{
    std::lock_guard<NamedPlainLock> lock(s_lockSystemSpew);
    s_bEnvironmentRead = false;
    s_nFileLevel.store(0);
    s_nAppLevel.store(0);
    __atomic_store_n(&s_bLogDirty, false, __ATOMIC_RELAXED);
    g_nSpewOutputLevel.store(0);
    s_pfnDebugOutput.store(nullptr);
    if (s_pLogFile) {
        fclose(s_pLogFile);
        s_pLogFile = nullptr;
    }
}

void FlushLogFile()
{
    // Unlocked first look; a stale answer only delays the flush to the next call.
    if (!__atomic_load_n(&s_bLogDirty, __ATOMIC_RELAXED))
        return;
    std::lock_guard<NamedPlainLock> lock(s_lockSystemSpew);
    if (__atomic_load_n(&s_bLogDirty, __ATOMIC_RELAXED)) {
        if (s_pLogFile)
            fflush(s_pLogFile);
        __atomic_store_n(&s_bLogDirty, false, __ATOMIC_RELAXED);
    }
}

void InternalSetDebugOutputFunction(int nLevel, FKelvoNetworkingSocketsDebugOutput pfnFunc)
{
    {
        std::lock_guard<NamedPlainLock> lock(s_lockSystemSpew);
        if (!pfnFunc || nLevel <= 0) {
            s_nAppLevel.store(0);
            s_pfnDebugOutput.store(nullptr);
        } else {
            s_nAppLevel.store(nLevel);
            s_pfnDebugOutput.store(pfnFunc);
        }
    }
    OpenLogFile();
}

void SetSpewHandler(int nLevel, FSpewHandler pfnHandler)
{
    g_nSpewOutputLevel.store(nLevel);
    s_pfnSpewHandler.store(pfnHandler ? pfnHandler : DefaultSpewHandler);
}

} // namespace KelvoNetworkingSocketsLib
