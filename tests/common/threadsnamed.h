// How many of the test process's threads run under a name: what a user sees of them in
// /proc, which lists a thread until it has ended.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

// The count of this process's tasks whose kernel name (comm, the first 15 characters) is
// pszName; 0 when /proc cannot be read.
inline int ThreadsNamed(const char *pszName)
{
    int nCount = 0;
    if (DIR *pDir = opendir("/proc/self/task")) {
        while (struct dirent *pEntry = readdir(pDir)) {
            if (pEntry->d_name[0] == '.')
                continue;
            std::string sComm;
            std::getline(std::ifstream(std::string("/proc/self/task/") + pEntry->d_name + "/comm"), sComm);
            nCount += sComm == pszName;
        }
        closedir(pDir);
    }
    return nCount;
}
