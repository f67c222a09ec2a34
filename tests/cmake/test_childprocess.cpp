// The tests' helper-process runner (tests/common/childprocess.h): ending a helper ends the
// programs it started too, so a shell pipeline's programs do not go on running after the test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "tests/common/childprocess.h"
#include "tests/common/realwait.h"

namespace {

bool BProcessGone(pid_t pid)
{
    // A zombie still has its folder; its state is Z.
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    if (!std::getline(f, s))
        return true;
    size_t i = s.rfind(')');
    return i != std::string::npos && i + 2 < s.size() && s[i + 2] == 'Z';
}

// The first line of the helper's output, once there is one (polled, with a bound far beyond
// what a busy machine needs); empty when none came.
std::string WaitForFirstLine(const CChildProcess &child)
{
    std::string s;
    BWaitReal([&] { return (s = child.Output()).find('\n') != std::string::npos; }, 60000);
    return s.substr(0, s.find('\n'));
}

struct EndCase
{
    const char *pszName;
    const char *pszScript; // prints the process id of a program it started, then keeps running
};

class ChildProcessEnd : public testing::TestWithParam<EndCase>
{
};

TEST_P(ChildProcessEnd, EndsWhatTheHelperStarted)
{
    const std::string sOut = testing::TempDir() + "childprocess-" + GetParam().pszName + ".txt";
    pid_t pidStarted = -1;
    {
        CChildProcess child({"/bin/sh", "-c", GetParam().pszScript}, sOut);
        ASSERT_TRUE(child.BStarted());
        const std::string sLine = WaitForFirstLine(child);
        ASSERT_FALSE(sLine.empty()) << child.Output();
        pidStarted = (pid_t)atoi(sLine.c_str());
        ASSERT_GT(pidStarted, 0) << sLine;
        ASSERT_FALSE(BProcessGone(pidStarted));
        child.End(2000);
    }
    // The started program was a child of the shell, so init reaps it; wait for that.
    EXPECT_TRUE(BWaitReal([&] { return BProcessGone(pidStarted); }, 60000))
        << "process " << pidStarted << " outlived its helper";
    unlink(sOut.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, ChildProcessEnd,
    testing::Values(
        // A pipeline: the shell forks both programs and waits.
        EndCase{"Pipeline", "sleep 300 | sleep 301 & echo $!; wait"},
        // A program that ignores SIGTERM, so only the SIGKILL after the grace ends it.
        EndCase{"IgnoresSIGTERM", "trap '' TERM; sleep 302 & echo $!; wait"}),
    [](const testing::TestParamInfo<EndCase> &info) { return info.param.pszName; });

} // namespace
