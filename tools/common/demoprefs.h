// Keeps a demo program's files inside the build tree it was built in: its preferences, settings
// and caches go to BUILD/demo-prefs/{data,config,cache}, the folder the README names, never to
// the user's own folders. A caller that chose folders of its own (XDG_DATA_HOME and the others
// set, as the demo script and the tests do) keeps them.
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

// Points the unset XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME at the build tree's
// demo-prefs folder. The program sits at BUILD/tools/NAME/NAME, so BUILD is three levels above
// its file. Call first in main, before anything reads those variables. False: the program's own
// path could not be read; nothing was changed and the caller must not write anything.
inline bool BKeepDemoFilesInTheBuildTree()
{
    char szExe[4096];
    ssize_t cch = readlink("/proc/self/exe", szExe, sizeof(szExe) - 1);
    if (cch <= 0)
        return false;
    std::string build(szExe, (size_t)cch);
    for (int i = 0; i < 3; ++i) {
        size_t nSlash = build.find_last_of('/');
        if (nSlash == std::string::npos || nSlash == 0)
            return false;
        build.resize(nSlash);
    }
    const std::string prefs = build + "/demo-prefs";
    setenv("XDG_DATA_HOME", (prefs + "/data").c_str(), 0);
    setenv("XDG_CONFIG_HOME", (prefs + "/config").c_str(), 0);
    setenv("XDG_CACHE_HOME", (prefs + "/cache").c_str(), 0);
    return true;
}
