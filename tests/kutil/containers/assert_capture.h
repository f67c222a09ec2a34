// Collects the messages of failed assertions while a test runs.
#pragma once
#include <string>
#include <vector>
#include "kbase/dbg.h"

struct CAssertCapture
{
    static std::vector<std::string> &Messages()
    {
        static std::vector<std::string> s;
        return s;
    }
    static bool Hook(const char *pszMessage, const char *, int)
    {
        Messages().push_back(pszMessage ? pszMessage : "");
        return true;
    }
    CAssertCapture()
    {
        Messages().clear();
        SetAssertHookForTesting(&Hook);
    }
    ~CAssertCapture() { SetAssertHookForTesting(nullptr); }
    bool Saw(const std::string &s) const
    {
        for (auto &m : Messages())
            if (m.find(s) != std::string::npos)
                return true;
        return false;
    }
    size_t Count() const { return Messages().size(); }
};
