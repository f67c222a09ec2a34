// Test helpers for running a command and for running tests of this binary again inside fresh
// Linux namespaces (`unshare --ipc`, `unshare --net`), so that what they create stays private.
#pragma once

#include <limits.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Runs the command through the shell and returns everything it wrote to its standard output;
// *pnStatus (when given) receives the wait status, or -1 when the command could not be started.
inline std::string RunCommandOutput(const std::string &sCommand, int *pnStatus = nullptr)
{
    std::string sOutput;
    FILE *pPipe = popen(sCommand.c_str(), "r");
    if (!pPipe) {
        if (pnStatus)
            *pnStatus = -1;
        return sOutput;
    }
    char rgch[4096];
    size_t cch;
    while ((cch = fread(rgch, 1, sizeof(rgch), pPipe)) > 0)
        sOutput.append(rgch, cch);
    int nStatus = pclose(pPipe);
    if (pnStatus)
        *pnStatus = nStatus;
    return sOutput;
}

// Whether the output of a run of a gtest binary says that exactly nExpected tests passed, and
// that none failed or skipped ("[  PASSED  ] 1 test.", "[  PASSED  ] 3 tests."). A filter that
// matches no test passes too as far as gtest's exit status goes ("[  PASSED  ] 0 tests."): at
// least one is always expected. *psWhy (when given) receives what was wrong.
inline bool BGtestRunPassedExactly(const std::string &sOutput, int nExpected, std::string *psWhy = nullptr)
{
    auto fnFail = [&](const std::string &sWhy) {
        if (psWhy)
            *psWhy = sWhy;
        return false;
    };
    if (nExpected < 1)
        return fnFail("a re-run must expect at least one test");
    if (sOutput.find("[  SKIPPED ]") != std::string::npos)
        return fnFail("tests of the re-run skipped themselves");
    if (sOutput.find("[  FAILED  ]") != std::string::npos)
        return fnFail("tests of the re-run failed");
    const std::string sPassed = "[  PASSED  ] " + std::to_string(nExpected) + (nExpected == 1 ? " test." : " tests.");
    if (sOutput.find(sPassed) == std::string::npos)
        return fnFail("the re-run did not end with \"" + sPassed + "\"");
    return true;
}

// Runs this test binary again, limited to the tests the filter names, inside new namespaces of
// the given unshare options (e.g. "--net"), with "VARIABLE=value" set so the inner run knows it
// is the inner one. Returns its standard output and error; *pbPassed says whether it exited 0
// and ran and passed exactly nExpectedTests tests (at least one), none skipped.
// gtest's "[  SKIPPED ]" in the inner output is returned as "[  skipped ]": ctest takes a test
// whose output holds the former for skipped, even when it failed, and a failure that prints the
// inner output would be reported as a skip.
inline std::string RunSelfInNewNamespace(const std::string &sUnshareOptions, const std::string &sEnvironment,
                                         const std::string &sFilter, int nExpectedTests, bool *pbPassed)
{
    *pbPassed = false;
    char szSelf[PATH_MAX] = {};
    if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0)
        return "cannot read /proc/self/exe";
    int nStatus = -1;
    std::string sOutput = RunCommandOutput(sEnvironment + " unshare " + sUnshareOptions + " '" + szSelf +
                                               "' --gtest_filter='" + sFilter + "' 2>&1",
                                           &nStatus);
    std::string sWhy;
    const bool bExited0 = nStatus != -1 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    *pbPassed = bExited0 && BGtestRunPassedExactly(sOutput, nExpectedTests, &sWhy);
    for (size_t i = sOutput.find("[  SKIPPED ]"); i != std::string::npos; i = sOutput.find("[  SKIPPED ]", i))
        sOutput.replace(i, 12, "[  skipped ]");
    if (!*pbPassed)
        sOutput = "the re-run of '" + sFilter + "' under unshare " + sUnshareOptions + " " +
                  (bExited0 ? "exited 0" : "did not exit 0") + (sWhy.empty() ? "" : ": " + sWhy) + "\n" + sOutput;
    return sOutput;
}
