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

// Runs this test binary again, limited to the tests the filter names, inside new namespaces of
// the given unshare options (e.g. "--net"), with "VARIABLE=value" set so the inner run knows it
// is the inner one. Returns its standard output and error; *pbPassed says whether it exited 0.
inline std::string RunSelfInNewNamespace(const std::string &sUnshareOptions, const std::string &sEnvironment,
                                         const std::string &sFilter, bool *pbPassed)
{
    *pbPassed = false;
    char szSelf[PATH_MAX] = {};
    if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0)
        return "cannot read /proc/self/exe";
    int nStatus = -1;
    std::string sOutput = RunCommandOutput(sEnvironment + " unshare " + sUnshareOptions + " '" + szSelf +
                                               "' --gtest_filter='" + sFilter + "' 2>&1",
                                           &nStatus);
    *pbPassed = nStatus != -1 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    return sOutput;
}
