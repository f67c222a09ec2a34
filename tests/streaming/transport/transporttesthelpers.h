// Helpers of the stream transport tests: captured log lines and running a shell command.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>

#include "kbase/dbg.h"

// Collects every log line while it lives.
class CLogCapture
{
public:
    CLogCapture()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
        SDL_LogGetOutputFunction(&m_pfnOld, &m_pOldData);
        SDL_LogSetOutputFunction(&CLogCapture::Hook, nullptr);
    }
    ~CLogCapture() { SDL_LogSetOutputFunction(m_pfnOld, m_pOldData); }
    int Count(const std::string &strText) const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        int n = 0;
        for (const std::string &s : Lines())
            if (s.find(strText) != std::string::npos)
                ++n;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }

private:
    SDL_LogOutputFunction m_pfnOld = nullptr;
    void *m_pOldData = nullptr;
    static void Hook(void *, int, SDL_LogPriority, const char *pszText)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(pszText);
    }
    static std::mutex &Mutex()
    {
        static std::mutex s;
        return s;
    }
    static std::vector<std::string> &Lines()
    {
        static std::vector<std::string> s;
        return s;
    }
};

inline std::string RunCommand(const std::string &strCommand)
{
    std::string strOut;
    FILE *p = popen(strCommand.c_str(), "r");
    if (!p)
        return strOut;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        strOut.append(buf, n);
    pclose(p);
    return strOut;
}

inline std::string ToHex(const unsigned char *p, size_t n)
{
    static const char k[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += k[p[i] >> 4];
        s += k[p[i] & 15];
    }
    return s;
}
