#include "streaming/client/player/streamclientlog.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kbase/threadtools.h"
#include "streaming/sdl_compat.h"
#include "streaming/client/session/streamclient.h"

namespace {

// One lock for the file state: SDL calls the output function on every thread that logs, and the
// rotation and the FILE* must not be raced.
std::mutex s_LogMutex;
bool s_bFirstWrite = true;
FILE *s_pLogFile = nullptr;
std::string s_sFolderOverride;

SDL_LogOutputFunction s_pfnPreviousOutput = nullptr;
void *s_pPreviousUserData = nullptr;
bool s_bHooksInstalled = false;

KelvoThreadTools::CThreadLocal &ForwardDepth()
{
    static KelvoThreadTools::CThreadLocal s_Depth;
    return s_Depth;
}

std::string LogPath()
{
    std::string sFolder = s_sFolderOverride.empty() ? std::string(GetPrefPath()) : s_sFolderOverride;
    return sFolder + "streaming_client.log";
}

// The log, mode 0600 whatever the umask and never written through a link: it names hosts,
// addresses and accounts.
FILE *OpenPrivateLog(const std::string &sPath, bool bAppend)
{
    return OpenPrivateFileForWriting(sPath.c_str(), bAppend);
}

} // namespace

void WriteLogLine(const char *pszText, bool bFromSDL)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    if (s_bFirstWrite) {
        std::string sPath = LogPath();
        std::string sLast = sPath + ".last";
        unlink(sLast.c_str());
        rename(sPath.c_str(), sLast.c_str());
        s_pLogFile = OpenPrivateLog(sPath, false);
        s_bFirstWrite = false;
    } else if (!s_pLogFile) {
        s_pLogFile = OpenPrivateLog(LogPath(), true);
    }
    if (!s_pLogFile)
        return;

    time_t now = time(nullptr);
    struct tm tmNow;
    char szTime[128];
    if (!gmtime_r(&now, &tmNow) || !strftime(szTime, sizeof(szTime), "%a %b %d %H:%M:%S %Y UTC", &tmNow))
        szTime[0] = '\0';
    // The text is data, never a format.
    if (bFromSDL)
        fprintf(s_pLogFile, "%s - SDL: %s\n", szTime, pszText ? pszText : "");
    else
        fprintf(s_pLogFile, "%s - %s", szTime, pszText ? pszText : "");
    fflush(s_pLogFile);
}

void ForwardLogToStreamClient(CStreamClient *pClient, int nLevel, const char *pszText)
{
    KelvoThreadTools::CThreadLocal &depth = ForwardDepth();
    intptr_t nDepth = (intptr_t)depth.Get();
    Assert(nDepth >= 0);
    depth.Set((void *)(nDepth + 1));
    if (nDepth == 0 && pClient)
        pClient->OnLogMessage(nLevel, pszText);
    depth.Set((void *)nDepth);
}

void OnSDLLogOutput(void *pUserData, int nCategory, SDL_LogPriority ePriority, const char *pszMessage)
{
    WriteLogLine(pszMessage, true);
    ForwardLogToStreamClient((CStreamClient *)pUserData, KlSdlLogPriorityFromSdl2(ePriority), pszMessage);
    SDL_LogOutputFunction pfnPrevious;
    void *pPreviousUserData;
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        pfnPrevious = s_pfnPreviousOutput;
        pPreviousUserData = s_pPreviousUserData;
    }
    if (pfnPrevious)
        pfnPrevious(pPreviousUserData, nCategory, ePriority, pszMessage);
}

int OnSpewOutput(int nType, const char *pszText)
{
    WriteLogLine(pszText, false);
    void *pUserData = nullptr;
    SDL_LogOutputFunction pfn = nullptr;
    SDL_LogGetOutputFunction(&pfn, &pUserData);
    int nLevel = nType == 1 ? 5 : nType == 3 ? 6 : 4;
    ForwardLogToStreamClient(pfn == OnSDLLogOutput ? (CStreamClient *)pUserData : nullptr, nLevel, pszText);
    return nType == 2 ? 0 : 1;
}

void InstallStreamClientLogHooks(CStreamClient *pClient)
{
    SDL_LogOutputFunction pfnCurrent = nullptr;
    void *pCurrentUserData = nullptr;
    SDL_LogGetOutputFunction(&pfnCurrent, &pCurrentUserData);
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        if (pfnCurrent != OnSDLLogOutput) {
            s_pfnPreviousOutput = pfnCurrent;
            s_pPreviousUserData = pCurrentUserData;
        }
        s_bHooksInstalled = true;
    }
    SDL_LogSetOutputFunction(OnSDLLogOutput, pClient);
}

void RemoveStreamClientLogHooks()
{
    SDL_LogOutputFunction pfn;
    void *pUserData;
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        if (!s_bHooksInstalled)
            return;
        s_bHooksInstalled = false;
        pfn = s_pfnPreviousOutput;
        pUserData = s_pPreviousUserData;
        s_pfnPreviousOutput = nullptr;
        s_pPreviousUserData = nullptr;
    }
    SDL_LogSetOutputFunction(pfn, pUserData);
}

void SetStreamClientLogFolderForTesting(const char *pszFolder)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_sFolderOverride = pszFolder ? pszFolder : "";
}

void ResetStreamClientLogForTesting()
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    if (s_pLogFile)
        fclose(s_pLogFile);
    s_pLogFile = nullptr;
    s_bFirstWrite = true;
}
