// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class CTempFolder
{
public:
    explicit CTempFolder(const char *pszPrefix)
    {
        std::string tmpl = std::string("/tmp/") + pszPrefix + "-XXXXXX";
        if (mkdtemp(tmpl.data()))
            m_path = tmpl;
        EXPECT_FALSE(m_path.empty());
    }
    ~CTempFolder()
    {
        if (!m_path.empty()) {
            EXPECT_EQ(system(("rm -rf '" + m_path + "'").c_str()), 0);
        }
    }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};
