// The log lines an accelerator test captured from SDL's log output, and how many hold a text.
// One log for the whole test program: a fixture clears it and installs LogHook as SDL's log
// output function; the lines are read on the test's thread.
#pragma once

#include <string>
#include <vector>

#include <SDL.h>

inline std::vector<std::string> g_vecLog;
inline void LogHook(void *, int, SDL_LogPriority, const char *pszText) { g_vecLog.push_back(pszText); }
inline int CountLines(const std::string &s)
{
    int n = 0;
    for (const std::string &line : g_vecLog)
        n += line.find(s) != std::string::npos;
    return n;
}
