// Small helpers of the shell tests: a whole file as text, a command's standard output.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadFileText(const std::string &sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string RunCommandOutput(const std::string &sCommand)
{
    std::string sOut;
    if (FILE *p = popen(sCommand.c_str(), "r")) {
        char rgch[512];
        size_t n;
        while ((n = fread(rgch, 1, sizeof(rgch), p)) > 0)
            sOut.append(rgch, n);
        pclose(p);
    }
    return sOut;
}
