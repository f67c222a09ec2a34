// The helper that runs tests of a binary again inside fresh namespaces (tests/common/selfrerun.h):
// a re-run passes only when it ran and passed the number of tests its caller expects, at least
// one; gtest's own exit status passes a filter that matches nothing. The re-runs here use
// `unshare` without namespace options, which runs the program as it is, so they need no root.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"

namespace {

const char k_szInnerVariable[] = "KL_SELFRERUN_TEST_INNER";

bool BInner() { return getenv(k_szInnerVariable) != nullptr; }

// The tests the re-runs below run inside; outside a re-run they pass at once.
TEST(SelfRerunInner, Passes)
{
    if (!BInner())
        return;
    SUCCEED();
}

TEST(SelfRerunInner, Skips)
{
    if (!BInner())
        return;
    KL_SKIP_IN_THIS_BUILD("a skip planted for the re-run's check");
}

TEST(SelfRerunRegressions, PassedCountMustBeTheOneExpected)
{
    const struct
    {
        const char *m_pszWhat;
        std::string m_sOutput;
        int m_nExpected;
        bool m_bPassed;
    } rows[] = {
        {"one test, one expected", "[==========] 1 test from 1 test suite ran. (3 ms total)\n[  PASSED  ] 1 test.\n", 1, true},
        {"three, three expected", "[  PASSED  ] 3 tests.\n", 3, true},
        {"a filter that matched nothing", "[==========] 0 tests from 0 test suites ran. (0 ms total)\n[  PASSED  ] 0 tests.\n", 1,
         false},
        {"nothing expected is never enough", "[  PASSED  ] 0 tests.\n", 0, false},
        {"fewer than expected", "[  PASSED  ] 1 test.\n", 2, false},
        {"more than expected (11 is not 1)", "[  PASSED  ] 11 tests.\n", 1, false},
        {"a skip beside the passes", "[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test, listed below:\n", 1, false},
        {"a failure beside the passes", "[  PASSED  ] 1 test.\n[  FAILED  ] 1 test, listed below:\n", 1, false},
        {"no summary at all (the run crashed)", "[ RUN      ] A.B\n", 1, false},
    };
    for (const auto &row : rows) {
        std::string sWhy;
        EXPECT_EQ(BGtestRunPassedExactly(row.m_sOutput, row.m_nExpected, &sWhy), row.m_bPassed) << row.m_pszWhat;
        EXPECT_EQ(sWhy.empty(), row.m_bPassed) << row.m_pszWhat << ": " << sWhy;
    }
}

// Real re-runs of this binary: the one that passes, one whose filter matches no test, one whose
// test skips. The failing ones say why, and no "[  SKIPPED ]" of the inner run reaches the
// output (ctest would report the outer test as skipped, even failed, for it).
TEST(SelfRerunRegressions, ReRunOfNoTestOrOfASkipIsNoPass)
{
    if (BInner())
        return;
    const std::string sEnvironment = std::string(k_szInnerVariable) + "=1";
    bool bPassed = false;
    std::string sOutput = RunSelfInNewNamespace("", sEnvironment, "SelfRerunInner.Passes", 1, &bPassed);
    EXPECT_TRUE(bPassed) << sOutput;

    sOutput = RunSelfInNewNamespace("", sEnvironment, "SelfRerunInner.NoSuchTest", 1, &bPassed);
    EXPECT_FALSE(bPassed) << sOutput;
    EXPECT_NE(sOutput.find("exited 0: the re-run did not end with \"[  PASSED  ] 1 test.\""), std::string::npos) << sOutput;

    sOutput = RunSelfInNewNamespace("", sEnvironment, "SelfRerunInner.Skips", 1, &bPassed);
    EXPECT_FALSE(bPassed) << sOutput;
    EXPECT_NE(sOutput.find("tests of the re-run skipped themselves"), std::string::npos) << sOutput;
    EXPECT_NE(sOutput.find("[  skipped ] SelfRerunInner.Skips"), std::string::npos) << sOutput;
    // Built from its halves: this test's own output must not hold the marker either.
    EXPECT_EQ(sOutput.find(std::string("[  SKIP") + "PED ]"), std::string::npos) << "the inner marker came through";
}

} // namespace
