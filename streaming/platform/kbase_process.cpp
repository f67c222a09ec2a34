// The executable's path and the process helpers: spawning through the shell or with quoted words,
// existence checks, termination, reaping, exit codes and waiting.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "kbase/process.h"
#include "kbase/sysinfo.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"
#include "tstdlib/strsplit.h"
#include "tstdlib/strtools.h"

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

pid_t ProcessSpawnShell(const char *pszCommand, uint32 nFlags)
{
    if (!pszCommand)
        return 0;
    pid_t pid = fork();
    if (pid == 0) {
        if (nFlags & k_nProcessSpawnNewSession)
            setsid();
        sigset_t childSignal;
        sigemptyset(&childSignal);
        sigaddset(&childSignal, SIGCHLD);
        pthread_sigmask(SIG_UNBLOCK, &childSignal, nullptr);
        int nStatus = system(pszCommand);
        _exit((nStatus != -1 && WIFEXITED(nStatus)) ? WEXITSTATUS(nStatus) : 255);
    }
    return pid > 0 ? pid : 0;
}

namespace {

// In a freshly forked child: closes every descriptor above 2.
void CloseInheritedDescriptors()
{
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
#endif
    DIR *pDir = opendir("/proc/self/fd");
    if (!pDir)
        return;
    int fdDir = dirfd(pDir);
    while (struct dirent *pEntry = readdir(pDir)) {
        char *pEnd = nullptr;
        long fd = strtol(pEntry->d_name, &pEnd, 10);
        if (pEnd != pEntry->d_name && *pEnd == '\0' && fd > 2 && fd != fdDir)
            close(int(fd));
    }
    closedir(pDir);
}

} // namespace

int RunShellCommand(const char *pszCommand)
{
    if (!pszCommand)
        return -1;
    struct sigaction ignore = {}, oldInt, oldQuit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    sigset_t blockChild, oldMask;
    sigemptyset(&blockChild);
    sigaddset(&blockChild, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &blockChild, &oldMask);

    int nResult = -1;
    pid_t pid = fork();
    if (pid == 0) {
        CloseInheritedDescriptors();
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
        char szShell[] = "/bin/sh", szC[] = "-c";
        char *rgArgs[] = {szShell, szC, const_cast<char *>(pszCommand), nullptr};
        int ret = execv(szShell, rgArgs);
        fprintf(stderr, "ERROR: execv is not supposed to return! ret=%d, errno=%d\n", ret, errno);
        _exit(127);
    }
    if (pid < 0) {
        fprintf(stderr, "ERROR: Fork failed");
    } else {
        int nStatus = 0;
        pid_t r;
        do {
            r = waitpid(pid, &nStatus, 0);
        } while (r < 0 && errno == EINTR);
        if (r == pid)
            nResult = nStatus;
        else
            fprintf(stderr, "ERROR: Waitpid returned with %d, errno=%d\n", int(r), errno);
    }

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    return nResult;
}

// kill and waitpid read 0 and negative ids as process groups or "every process"; the helpers
// below act on one process only.
bool BProcessExists(pid_t pid)
{
    if (pid <= 0)
        return false;
    if (kill(pid, 0) == 0)
        return true;
    return errno != ESRCH;
}

bool BProcessExists(ProcessHandle_t hProcess)
{
    return BProcessExists(ProcessIdFromHandle(hProcess));
}

bool ProcessTerminate(pid_t pid)
{
    return pid > 0 && kill(pid, SIGKILL) == 0;
}

bool ProcessRelease(pid_t pid)
{
    if (pid == 0)
        return false;
    if (pid > 0)
        waitpid(pid, nullptr, WNOHANG);
    return true;
}

bool BWaitForProcessExit(pid_t pid, uint32 nTimeoutMs)
{
    if (pid <= 0)
        return false;
    uint64 nRemainingMs = nTimeoutMs;
    for (;;) {
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        // An ended child stays visible to kill until it is reaped.
        waitpid(pid, nullptr, WNOHANG);
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        if (nRemainingMs == 0)
            return false;
        uint32 nSleepMs = nRemainingMs > 9 ? 10 : 1;
        if (nSleepMs > nRemainingMs)
            nSleepMs = uint32(nRemainingMs);
        ThreadSleep(nSleepMs);
        nRemainingMs -= nSleepMs;
    }
}

pid_t ProcessGetCurrentId()
{
    return getpid();
}

ProcessHandle_t ProcessGetCurrentHandle()
{
    return ProcessHandleFromId(ProcessGetCurrentId());
}

uint32 ProcessGetCurrentSessionId()
{
    return 0;
}

namespace KelvoThreadTools {

bool ThreadGetProcessExitCode(pid_t pid, int *pnExitCode)
{
    int nStatus = 0;
    pid_t r = pid > 0 ? waitpid(pid, &nStatus, WNOHANG) : -1;
    if (r == 0)
        return false;
    if (r < 0) {
        AssertMsg(false, "%s: no such process %d", "ThreadGetProcessExitCode", int(pid));
        if (pnExitCode)
            *pnExitCode = -1;
        return true;
    }
    if (pnExitCode)
        *pnExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : nStatus;
    return true;
}

} // namespace KelvoThreadTools

// ---------------------------------------------------------------------------------------------
// ProcessLaunch

namespace {

constexpr int k_cchLaunchText = 2048;
constexpr int k_nMaxLaunchedChildren = 64;
// Children started by ProcessLaunch; the SIGCHLD handler reaps only these, so the exit status of
// every other child (ProcessSpawnShell's) stays for its owner to read.
volatile sig_atomic_t s_rgLaunchedPids[k_nMaxLaunchedChildren];

void ReapLaunchedChildren(int)
{
    int nSavedErrno = errno;
    for (int i = 0; i < k_nMaxLaunchedChildren; ++i) {
        pid_t pid = s_rgLaunchedPids[i];
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
            __atomic_compare_exchange_n(&s_rgLaunchedPids[i], &pid, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
    errno = nSavedErrno;
}

void InstallChildReaper()
{
    static const bool s_bInstalled = [] {
        struct sigaction sa = {};
        sa.sa_handler = ReapLaunchedChildren;
        sa.sa_flags = SA_NOCLDSTOP | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        return sigaction(SIGCHLD, &sa, nullptr) == 0;
    }();
    (void)s_bInstalled;
}

void RememberLaunchedChild(pid_t pid)
{
    for (int i = 0; i < k_nMaxLaunchedChildren; ++i) {
        sig_atomic_t nFree = 0;
        if (__atomic_compare_exchange_n(&s_rgLaunchedPids[i], &nFree, pid, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            // It may have ended before it was listed.
            ReapLaunchedChildren(0);
            return;
        }
    }
    // Table full: this child is reaped by ProcessRelease or at exit.
}

// Appends every word of pszText (POSIX shell splitting, no expansion) quoted to pszCommand.
bool BAppendQuotedWords(char *pszCommand, int cchCommand, const char *pszText)
{
    CUtlVector<CUtlString> vecWords;
    V_SplitCommandLinePosix(pszText, vecWords);
    for (int i = 0; i < vecWords.Count(); ++i) {
        if (V_QuoteArgPosix(pszCommand, cchCommand, vecWords[i].String()) == 0)
            return false;
    }
    return true;
}

} // namespace

pid_t ProcessLaunch(const char *pszProgram, const char *pszArguments, const char *pszWorkingFolder,
                    const char *pszPrefix)
{
    if (!pszProgram || !*pszProgram)
        return 0;
    if (pszWorkingFolder && *pszWorkingFolder && !BIsDirectory(pszWorkingFolder))
        return 0;
    InstallChildReaper();
    for (const char *psz : {pszProgram, pszArguments, pszWorkingFolder, pszPrefix}) {
        if (psz && strlen(psz) >= size_t(k_cchLaunchText))
            return 0;
    }
    char szCommand[k_cchLaunchText];
    szCommand[0] = '\0';
    if (pszPrefix && *pszPrefix && !BAppendQuotedWords(szCommand, sizeof(szCommand), pszPrefix))
        return 0;
    if (V_QuoteArgPosix(szCommand, sizeof(szCommand), pszProgram) == 0)
        return 0;
    if (pszArguments && *pszArguments && !BAppendQuotedWords(szCommand, sizeof(szCommand), pszArguments))
        return 0;

    // Block SIGCHLD until the child is listed, so the handler cannot miss it.
    sigset_t blockChild, previous;
    sigemptyset(&blockChild);
    sigaddset(&blockChild, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &blockChild, &previous);
    pid_t pid = fork();
    if (pid == 0) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (pszWorkingFolder && *pszWorkingFolder && chdir(pszWorkingFolder) != 0)
            _exit(-1);
        int nStatus = system(szCommand);
        _exit(WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 255);
    }
    if (pid > 0)
        RememberLaunchedChild(pid);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return pid > 0 ? pid : 0;
}

pid_t ProcessLaunch(const char *pszProgram, const char *pszArguments, const char *pszWorkingFolder,
                    const char *pszPrefix, bool)
{
    return ProcessLaunch(pszProgram, pszArguments, pszWorkingFolder, pszPrefix);
}
