// What the networking library logged and asserted during the current test: a fixture clears
// it in SetUp and installs CCaptured::Log as the library's debug output and CCaptured::OnAssert
// as the assertion hook. The library may write from its service thread; the lists are locked.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace knltest {

// What the library logged and asserted during the current test.
struct CCaptured
{
    std::mutex m_mutex;
    std::vector<std::string> m_vecLog;
    std::vector<std::string> m_vecAsserts;

    static CCaptured &Get()
    {
        static CCaptured s;
        return s;
    }
    static void Log(int, const char *psz)
    {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_vecLog.push_back(psz);
    }
    static bool OnAssert(const char *psz, const char *, int)
    {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_vecAsserts.push_back(psz ? psz : "");
        return true;
    }
    static int Count(const std::vector<std::string> &vec, const std::string &part)
    {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        int n = 0;
        for (const std::string &s : vec)
            n += s.find(part) != std::string::npos;
        return n;
    }
    static int CountLog(const std::string &part) { return Count(Get().m_vecLog, part); }
    static int CountAsserts(const std::string &part) { return Count(Get().m_vecAsserts, part); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecLog.clear();
        m_vecAsserts.clear();
    }
};

} // namespace knltest
