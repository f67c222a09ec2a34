#include "tools/demohost/demohostcursor.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool BParseDemoCursorScript(const std::string &sText, std::vector<DemoCursorStep_t> *pSteps, std::string *pError)
{
    pSteps->clear();
    std::istringstream in(sText);
    std::string sLine;
    int nLine = 0;
    while (std::getline(in, sLine)) {
        ++nLine;
        std::istringstream ss(sLine);
        std::string sTime, sKind;
        if (!(ss >> sTime) || sTime[0] == '#')
            continue;
        auto Fail = [&](const char *pszWhy) {
            *pError = "cursor script line " + std::to_string(nLine) + ": " + pszWhy;
            return false;
        };
        DemoCursorStep_t step;
        char *pEnd = nullptr;
        step.m_flSeconds = strtod(sTime.c_str(), &pEnd);
        if (*pEnd || !std::isfinite(step.m_flSeconds) || step.m_flSeconds < 0 || step.m_flSeconds > 1e6)
            return Fail("the time is not a number of seconds");
        if (!(ss >> sKind))
            return Fail("no step after the time");
        if (sKind == "show") {
            step.m_eKind = k_EDemoCursorShow;
            if (!(ss >> step.m_flX >> step.m_flY) || !std::isfinite(step.m_flX) || !std::isfinite(step.m_flY))
                return Fail("show takes x and y");
            std::string sLocked;
            if (ss >> sLocked) {
                if (sLocked != "locked")
                    return Fail("show ends with 'locked' or nothing");
                step.m_bLocked = true;
            }
        } else if (sKind == "hide") {
            step.m_eKind = k_EDemoCursorHide;
        } else if (sKind == "set" || sKind == "delete") {
            step.m_eKind = sKind == "set" ? k_EDemoCursorSet : k_EDemoCursorDelete;
            if (!(ss >> step.m_ulID))
                return Fail("an id is needed");
        } else if (sKind == "image") {
            step.m_eKind = k_EDemoCursorImage;
            if (!(ss >> step.m_ulID >> step.m_nWidth >> step.m_nHeight) || step.m_nWidth < 1 || step.m_nHeight < 1 ||
                step.m_nWidth > k_nDemoCursorImageMax || step.m_nHeight > k_nDemoCursorImageMax)
                return Fail("image takes an id, a width and a height of 1 to 256");
        } else {
            return Fail("unknown step");
        }
        pSteps->push_back(step);
    }
    return true;
}

bool BReadDemoCursorScript(const char *pszPath, std::vector<DemoCursorStep_t> *pSteps, std::string *pError)
{
    std::ifstream f(pszPath, std::ios::binary);
    if (!f) {
        *pError = std::string("cannot read the cursor script ") + pszPath;
        return false;
    }
    std::string sText(k_cubDemoCursorScriptMax + 1, '\0');
    f.read(sText.data(), (std::streamsize)sText.size());
    sText.resize((size_t)f.gcount());
    if ((int)sText.size() > k_cubDemoCursorScriptMax) {
        *pError = std::string("the cursor script ") + pszPath + " is larger than 64 KiB";
        return false;
    }
    return BParseDemoCursorScript(sText, pSteps, pError);
}
