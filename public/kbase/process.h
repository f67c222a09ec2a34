// Process helpers: spawning children through the shell or with quoted words, running a shell
// command, and asking after, ending, reaping and waiting for a process.
#pragma once

#include <sys/types.h>

#include "kbase/ktypes.h"

// Flag of ProcessSpawnShell: the child starts a new session.
enum { k_nProcessSpawnNewSession = 1 << 1 };

// A process as the handle-taking entries below name it. On this platform a process is named by
// its id alone, so a handle holds the id; the type only keeps ids and handles from being mixed up
// unnoticed. ProcessHandleFromId and ProcessIdFromHandle convert (never failing: each returns
// its argument).
enum class ProcessHandle_t : pid_t {};
inline ProcessHandle_t ProcessHandleFromId(pid_t pid) { return ProcessHandle_t(pid); }
inline pid_t ProcessIdFromHandle(ProcessHandle_t hProcess) { return pid_t(hProcess); }

// Forks a child that runs pszCommand through the shell (`system`) and exits with its status, or
// 255 when the shell could not run it or it ended by a signal. The command is shell text: only
// program-made text may reach it, never text from outside the program. Returns the child's
// process id, 0 when the fork failed.
pid_t ProcessSpawnShell(const char *pszCommand, uint32 nFlags);

// Starts pszProgram in a child process (in pszWorkingFolder when given, which must be a
// directory). The argument text and the prefix (a command put in front, such as "nice -n 5")
// are split into words with POSIX shell rules, and the program path and every word are passed
// quoted, so no word can be read by the shell as anything but one literal argument. Each text
// must be shorter than 2048 characters and the whole command must fit in 2048. Children started
// here are reaped when they end. Returns the child's process id, 0 on failure.
pid_t ProcessLaunch(const char *pszProgram, const char *pszArguments, const char *pszWorkingFolder,
                    const char *pszPrefix);
// The same launch; the flag is accepted and ignored (a child starts the same way either way).
pid_t ProcessLaunch(const char *pszProgram, const char *pszArguments, const char *pszWorkingFolder,
                    const char *pszPrefix, bool bIgnoredFlag);

// Runs pszCommand with "/bin/sh" "-c" in a child process that inherits no descriptor above 2, and
// returns its wait status (-1 when the fork or the wait failed). SIGINT and SIGQUIT are ignored
// and SIGCHLD blocked while it waits. The command is shell text: only program-made text may
// reach it, never text from outside the program.
int RunShellCommand(const char *pszCommand);

// Ids of 0 and below name no process: these helpers then report false (ProcessRelease: true for
// negative ids, without reaping anything).
bool BProcessExists(pid_t pid);
// As BProcessExists for the handle's id.
bool BProcessExists(ProcessHandle_t hProcess);
// True when SIGKILL was sent (the process may not have ended yet, nor been reaped); false when
// no process has the id or it may not be signalled.
bool ProcessTerminate(pid_t pid);
// Reaps the process if it has ended (without blocking); true for every pid other than 0.
bool ProcessRelease(pid_t pid);
// Polls until the process is gone (true) or nTimeoutMs has passed (false); 0 checks once. An
// ended child of this process is reaped on the way.
bool BWaitForProcessExit(pid_t pid, uint32 nTimeoutMs);

// The calling process's id, and the same as a handle; never fail.
pid_t ProcessGetCurrentId();
ProcessHandle_t ProcessGetCurrentHandle();
// The login session the process belongs to, as the platform's session queries number them:
// sessions are not numbered on this platform, so always 0 (never fails).
uint32 ProcessGetCurrentSessionId();

namespace KelvoThreadTools {
// Without blocking: false while the process runs; true with its exit status once it ended; true
// with -1 (and an assertion) when there is no such child.
bool ThreadGetProcessExitCode(pid_t pid, int *pnExitCode);
} // namespace KelvoThreadTools
