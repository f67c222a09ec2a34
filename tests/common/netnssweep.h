// Sweeping the named network namespaces that killed test processes left behind.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <string>
#include <vector>

// Removes the network namespaces named PREFIX-<pid> or PREFIX-<pid>-... whose test process no
// longer exists: a process that is killed (a ctest time-out) runs no destructor or suite
// tear-down, so each new fixture sweeps what such a run left. Namespaces of live processes stay.
// Needs root; without a namespace folder it does nothing.
inline void RemoveNamespacesOfEndedProcesses(const std::string &strPrefix)
{
    DIR *pDir = opendir("/var/run/netns");
    if (!pDir)
        return;
    const std::string strStart = strPrefix + "-";
    std::vector<std::string> vecEnded;
    while (const dirent *pEntry = readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName.compare(0, strStart.size(), strStart) != 0)
            continue;
        // The name goes to a shell below: only letters, digits and '-' are taken.
        if (strName.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-") !=
            std::string::npos)
            continue;
        int nPid = 0;
        char chAfter = 0;
        const int nFields = sscanf(strName.c_str() + strStart.size(), "%d%c", &nPid, &chAfter);
        const bool bNamed = nFields == 1 || (nFields == 2 && chAfter == '-');
        if (bNamed && nPid > 0 && kill(nPid, 0) != 0 && errno == ESRCH)
            vecEnded.push_back(strName);
    }
    closedir(pDir);
    for (const std::string &strName : vecEnded)
        system(("ip netns del " + strName + " 2>/dev/null").c_str());
}
