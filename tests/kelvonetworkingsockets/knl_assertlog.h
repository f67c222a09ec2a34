// Collects the texts of failed assertions while an object of this class lives, so tests can
// check which diagnostics a parser reported. One at a time; the collecting thread is the test's.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kbase/dbg.h"

namespace knltest {

class CAssertLog
{
public:
    CAssertLog() { Texts().clear(); SetAssertHookForTesting(&Record); }
    ~CAssertLog() { SetAssertHookForTesting(nullptr); }
    CAssertLog(const CAssertLog &) = delete;
    CAssertLog &operator=(const CAssertLog &) = delete;

    // True when some collected text contains part.
    bool BSaw(const std::string &part) const { return CountWith(part) > 0; }
    // How many collected texts contain part.
    int CountWith(const std::string &part) const
    {
        std::lock_guard<std::mutex> lock(Lock());
        int n = 0;
        for (const std::string &s : Texts())
            n += s.find(part) != std::string::npos;
        return n;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(Lock());
        return Texts().size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Lock());
        Texts().clear();
    }

private:
    static std::vector<std::string> &Texts() { static std::vector<std::string> s_vec; return s_vec; }
    static std::mutex &Lock() { static std::mutex s_lock; return s_lock; }
    static bool Record(const char *pszMessage, const char *, int)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Texts().push_back(pszMessage ? pszMessage : "");
        return true;
    }
};

} // namespace knltest
