#include "streaming/client/player/streamclientlog.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kbase/testclock.h"
#include "kbase/threadtools.h"
#include "streaming/client/player/logrepeatlimit.h"
#include "streaming/sdl_compat.h"
#include "streaming/client/session/streamclient.h"

namespace {

// One lock for the file state: SDL calls the output function on every thread that logs, and the
// rotation and the FILE* must not be raced.
std::mutex s_LogMutex;
bool s_bFirstWrite = true;
FILE *s_pLogFile = nullptr;
// Bytes in the open log file; past k_cbStreamClientLogFileLimit the next line starts a new one.
int64 s_cbLogFile = 0;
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
    // Empty without a preferences folder: no log file is opened. Asked while the log's lock is
    // held, so the folder's failure is not logged from here.
    return s_sFolderOverride.empty() ? PrefFilePathUnlogged("streaming_client.log") : s_sFolderOverride + "streaming_client.log";
}

// The log, mode 0600 whatever the umask and never written through a link: it names hosts,
// addresses and accounts. Sets s_cbLogFile to the bytes the file holds (0 when none was opened).
FILE *OpenPrivateLog(const std::string &sPath, bool bAppend)
{
    FILE *pFile = OpenPrivateFileForWriting(sPath.c_str(), bAppend);
    struct stat st;
    s_cbLogFile = pFile && bAppend && fstat(fileno(pFile), &st) == 0 ? (int64)st.st_size : 0;
    return pFile;
}

// The first line of the process: the previous log becomes ".last" (replacing an older one, and
// dropping the older part of that run, which is older still), and a new log starts.
void StartProcessLog()
{
    std::string sPath = LogPath();
    std::string sLast = sPath + ".last";
    unlink(sLast.c_str());
    unlink((sPath + ".1").c_str());
    rename(sPath.c_str(), sLast.c_str());
    s_pLogFile = OpenPrivateLog(sPath, false);
}

// The log has reached its limit: it becomes ".1" (replacing an older part of this run) and a new
// log starts, so a long stream keeps at most two files' worth. A failed open leaves no file, and
// the next line tries again to append.
void StartNextLogFile()
{
    fclose(s_pLogFile);
    std::string sPath = LogPath();
    std::string sOlder = sPath + ".1";
    unlink(sOlder.c_str());
    rename(sPath.c_str(), sOlder.c_str());
    s_pLogFile = OpenPrivateLog(sPath, false);
}

CLogRepeatLimiter &Limiter()
{
    static CLogRepeatLimiter s_Limiter;
    return s_Limiter;
}

} // namespace

void WriteLogLine(const char *pszText, bool bFromSDL)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    if (s_bFirstWrite) {
        StartProcessLog();
        s_bFirstWrite = false;
    } else if (!s_pLogFile) {
        s_pLogFile = OpenPrivateLog(LogPath(), true);
    }
    if (s_pLogFile && s_cbLogFile >= k_cbStreamClientLogFileLimit)
        StartNextLogFile();
    if (!s_pLogFile)
        return;

    time_t now = time(nullptr);
    struct tm tmNow;
    char szTime[128];
    if (!gmtime_r(&now, &tmNow) || !strftime(szTime, sizeof(szTime), "%a %b %d %H:%M:%S %Y UTC", &tmNow))
        szTime[0] = '\0';
    // The text is data, never a format.
    int cch = bFromSDL ? fprintf(s_pLogFile, "%s - SDL: %s\n", szTime, pszText ? pszText : "")
                       : fprintf(s_pLogFile, "%s - %s", szTime, pszText ? pszText : "");
    if (cch > 0)
        s_cbLogFile += cch;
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

namespace {

// One SDL line to the file, the client and the output function that was there before.
void PassOnLine(CStreamClient *pClient, int nCategory, SDL_LogPriority ePriority, const char *pszMessage)
{
    WriteLogLine(pszMessage, true);
    ForwardLogToStreamClient(pClient, KlSdlLogPriorityFromSdl2(ePriority), pszMessage);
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

void PassOnReports(CStreamClient *pClient, const std::vector<LogRepeatReport_t> &vecReports)
{
    for (const LogRepeatReport_t &report : vecReports)
        PassOnLine(pClient, SDL_LOG_CATEGORY_APPLICATION, (SDL_LogPriority)report.m_nPriority, report.m_sText.c_str());
}

// Whether a line of this SDL priority passes the repeat limit; reports of lines left out earlier
// are passed on first.
bool BAdmitLine(CStreamClient *pClient, SDL_LogPriority ePriority, const char *pszText)
{
    std::vector<LogRepeatReport_t> vecReports;
    bool bAdmit = Limiter().BAdmit(ePriority, pszText, KbaseReadBootClockNanoseconds(), &vecReports);
    PassOnReports(pClient, vecReports);
    return bAdmit;
}

} // namespace

void OnSDLLogOutput(void *pUserData, int nCategory, SDL_LogPriority ePriority, const char *pszMessage)
{
    CStreamClient *pClient = (CStreamClient *)pUserData;
    if (BAdmitLine(pClient, ePriority, pszMessage))
        PassOnLine(pClient, nCategory, ePriority, pszMessage);
}

int OnSpewOutput(int nType, const char *pszText)
{
    void *pUserData = nullptr;
    SDL_LogOutputFunction pfn = nullptr;
    SDL_LogGetOutputFunction(&pfn, &pUserData);
    CStreamClient *pClient = pfn == OnSDLLogOutput ? (CStreamClient *)pUserData : nullptr;
    SDL_LogPriority ePriority = nType == 1 ? SDL_LOG_PRIORITY_WARN : nType == 3 ? SDL_LOG_PRIORITY_ERROR : SDL_LOG_PRIORITY_INFO;
    if (BAdmitLine(pClient, ePriority, pszText)) {
        WriteLogLine(pszText, false);
        ForwardLogToStreamClient(pClient, KlSdlLogPriorityFromSdl2(ePriority), pszText);
    }
    return nType == 2 ? 0 : 1;
}

void InstallStreamClientLogHooks(CStreamClient *pClient)
{
    // The previous stream's SDL_Quit reset the priorities: the file keeps the detail lines.
    EnableDetailLogCategory();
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
    // The counts of lines this stream left out, while its client still takes lines.
    SDL_LogGetOutputFunction(&pfn, &pUserData);
    if (pfn == OnSDLLogOutput) {
        std::vector<LogRepeatReport_t> vecReports;
        Limiter().Flush(&vecReports);
        PassOnReports((CStreamClient *)pUserData, vecReports);
    }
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
    s_cbLogFile = 0;
    s_bFirstWrite = true;
    std::vector<LogRepeatReport_t> vecDiscarded;
    Limiter().Flush(&vecDiscarded);
}
