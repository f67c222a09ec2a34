// The single-thread guard of the programs scripts/tsan-unthreaded.txt lists: a thread started in
// such a program, or in a program it starts, ends that process with SIGSYS and the line that names
// the list; starting processes stays possible.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/common/selfrerun.h"
#include "tests/common/singlethreadguard.h"

namespace {

#define SKIP_WITHOUT_GUARD()                                                                                  \
    do {                                                                                                     \
        if (!KL_SINGLE_THREAD_GUARD_ON)                                                                      \
            GTEST_SKIP() << "not in this build: ThreadSanitizer's runtime starts a thread of its own, so the " \
                            "guard is off";                                                                  \
        ASSERT_TRUE(BSingleThreadGuardInstalled()) << "the guard was not installed before main";             \
    } while (0)

struct ChildEnd
{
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

struct ThreadStartCase
{
    const char *pszName;
    void (*pfnStart)();
    // The guard's own line is written only by this program's pthread_create; a program it
    // executes keeps the filter, which ends it, but not that function.
    bool bLineWritten;
};

void StartAThreadHere()
{
    std::thread([] {}).join();
}

void StartAProgramThatStartsAThread()
{
    execl("/usr/bin/python3", "python3", "-c", "import threading; threading.Thread(target=lambda: 0).start()",
          (char *)nullptr);
}

class SingleThreadGuardStart : public testing::TestWithParam<ThreadStartCase>
{
};

TEST_P(SingleThreadGuardStart, EndsTheProcessWithSIGSYS)
{
    SKIP_WITHOUT_GUARD();
    ChildEnd end = RunInChild(GetParam().pfnStart);
    ASSERT_TRUE(WIFSIGNALED(end.nStatus)) << "status " << end.nStatus << "; stderr: " << end.sStderr;
    EXPECT_EQ(WTERMSIG(end.nStatus), SIGSYS) << end.sStderr;
    if (GetParam().bLineWritten) {
        EXPECT_NE(end.sStderr.find("test_singlethreadguard: this test program started a thread"), std::string::npos)
            << end.sStderr;
        EXPECT_NE(end.sStderr.find("scripts/tsan-unthreaded.txt"), std::string::npos) << end.sStderr;
    }
}

INSTANTIATE_TEST_SUITE_P(Where, SingleThreadGuardStart,
                         testing::Values(ThreadStartCase{"InThisProgram", StartAThreadHere, true},
                                         ThreadStartCase{"InAProgramItStarts", StartAProgramThatStartsAThread,
                                                         false}),
                         [](const testing::TestParamInfo<ThreadStartCase> &info) { return info.param.pszName; });

// fork (above), posix_spawn and the shell's own forks (popen) still start processes.
TEST(SingleThreadGuard, ProcessesStillStart)
{
    SKIP_WITHOUT_GUARD();
    int nStatus = -1;
    EXPECT_EQ(RunCommandOutput("echo started; (echo and its child)", &nStatus), "started\nand its child\n");
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
    ChildEnd end = RunInChild([] {});
    EXPECT_TRUE(WIFEXITED(end.nStatus) && WEXITSTATUS(end.nStatus) == 0) << end.nStatus << " " << end.sStderr;
}

} // namespace
