// The single-thread guard of the tests scripts/tsan-unthreaded-tests.txt lists inside programs
// that start threads: that file lists this program's SingleThreadTestGuard.ListedTest* tests, which
// ctest runs with KL_SINGLE_THREAD_TEST set, so the guard is on in them and a thread started there
// (or in a program they start) ends that process with SIGSYS and the line naming the test and the
// list; the program's other tests start threads as they please.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <string>

#include "tests/cmake/guardchild.h"

namespace {

class SingleThreadTestGuard : public testing::TestWithParam<ThreadStartCase>
{
};

TEST_P(SingleThreadTestGuard, ListedTestThatStartsAThreadEndsWithSIGSYS)
{
    ASSERT_NE(getenv("KL_SINGLE_THREAD_TEST"), nullptr)
        << "ctest did not set KL_SINGLE_THREAD_TEST for a test that scripts/tsan-unthreaded-tests.txt lists";
    SKIP_WITHOUT_GUARD();
    ChildEnd end = RunInChild(GetParam().pfnStart);
    ASSERT_TRUE(WIFSIGNALED(end.nStatus)) << "status " << end.nStatus << "; stderr: " << end.sStderr;
    EXPECT_EQ(WTERMSIG(end.nStatus), SIGSYS) << end.sStderr;
    if (GetParam().bLineWritten) {
        const std::string sTest = testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                                  std::string(".") + testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_NE(end.sStderr.find("test_singlethreadtests: " + sTest + " started a thread, but "
                                   "scripts/tsan-unthreaded-tests.txt lists it"),
                  std::string::npos)
            << end.sStderr;
    }
}

INSTANTIATE_TEST_SUITE_P(Where, SingleThreadTestGuard, testing::ValuesIn(k_rgThreadStarts),
                         [](const testing::TestParamInfo<ThreadStartCase> &info) { return info.param.pszName; });

// Not listed: no guard, and threads run.
TEST(SingleThreadTestGuardOff, UnlistedTestStartsThreads)
{
    EXPECT_EQ(getenv("KL_SINGLE_THREAD_TEST"), nullptr);
    EXPECT_FALSE(BSingleThreadGuardInstalled());
    std::atomic<int> nRan{0};
    std::thread([&] { nRan = 1; }).join();
    EXPECT_EQ(nRan.load(), 1);
}

} // namespace
