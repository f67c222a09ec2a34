// The single-thread guard of the programs scripts/tsan-unthreaded.txt lists: a thread started in
// such a program, or in a program it starts, ends that process with SIGSYS and the line that names
// the list; starting processes stays possible.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "tests/cmake/guardchild.h"
#include "tests/common/selfrerun.h"

namespace {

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
                         testing::ValuesIn(k_rgThreadStarts),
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
