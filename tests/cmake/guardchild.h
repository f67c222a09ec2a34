// What the single-thread guard's tests share: running code in a forked child and reading how it
// ended, and the code such a child runs to start a thread here or in a program it executes.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/common/singlethreadguard.h"

// Skips a test of the guard where it is compiled out; fails it where the guard should be on and is not.
#define SKIP_WITHOUT_GUARD()                                                                                  \
    do {                                                                                                     \
        if (!KL_SINGLE_THREAD_GUARD_ON)                                                                      \
            GTEST_SKIP() << "not in this build: ThreadSanitizer's runtime starts a thread of its own, so the " \
                            "guard is off";                                                                  \
        ASSERT_TRUE(BSingleThreadGuardInstalled()) << "the guard was not installed before main";             \
    } while (0)

struct ChildEnd
{
    // The wait status; -1 when the pipe or the fork failed.
    int nStatus = -1;
    std::string sStderr;
};

// Forks, runs FN in the child with its standard error into a pipe, and returns how the child ended
// and what it wrote there.
template <typename Fn>
ChildEnd RunInChild(Fn fn)
{
    ChildEnd end;
    int rgfd[2];
    if (pipe(rgfd) != 0)
        return end;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(rgfd[1], STDERR_FILENO);
        close(rgfd[0]);
        close(rgfd[1]);
        fn();
        _exit(0);
    }
    close(rgfd[1]);
    char rgch[1024];
    ssize_t cch;
    while ((cch = read(rgfd[0], rgch, sizeof(rgch))) > 0)
        end.sStderr.append(rgch, (size_t)cch);
    close(rgfd[0]);
    if (pid > 0)
        waitpid(pid, &end.nStatus, 0);
    return end;
}

inline void StartAThreadHere()
{
    std::thread([] {}).join();
}

// Never returns where the exec works: python starts a thread.
inline void StartAProgramThatStartsAThread()
{
    execl("/usr/bin/python3", "python3", "-c", "import threading; threading.Thread(target=lambda: 0).start()",
          (char *)nullptr);
}

// Where a guarded process starts a thread, and whether the guard's line is written: it is in this
// process only; a program it executes keeps the filter, which ends it, but not the guard's
// pthread_create.
struct ThreadStartCase
{
    const char *pszName;
    void (*pfnStart)();
    bool bLineWritten;
};

inline const ThreadStartCase k_rgThreadStarts[] = {
    {"InThisProgram", StartAThreadHere, true},
    {"InAProgramItStarts", StartAProgramThatStartsAThread, false},
};
