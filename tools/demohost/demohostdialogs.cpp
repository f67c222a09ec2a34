// The demo host's dialog-raising messages: parsing their switches and sending them on time.
#include "tools/demohost/demohostdialogs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <google/protobuf/text_format.h>

#include "kelvomessages_farcast.pb.h"
#include "tools/demohost/demohost.h"

namespace
{

bool BParseSecondsText(const std::string &s, double *pfl)
{
    if (s.empty())
        return false;
    errno = 0;
    char *pEnd = nullptr;
    double fl = strtod(s.c_str(), &pEnd);
    if (errno != 0 || *pEnd || !std::isfinite(fl) || fl < 0 || fl > 1e6)
        return false;
    *pfl = fl;
    return true;
}

// Splits "VALUE@SECONDS" (the time is optional).
bool BSplitAt(const char *pszValue, std::string *psValue, double *pflSeconds)
{
    std::string s(pszValue);
    size_t nAt = s.rfind('@');
    *pflSeconds = 0;
    if (nAt == std::string::npos) {
        *psValue = s;
        return true;
    }
    *psValue = s.substr(0, nAt);
    return BParseSecondsText(s.substr(nAt + 1), pflSeconds);
}

void Insert(std::vector<DemoDialogStep_t> *pSteps, DemoDialogStep_t step)
{
    auto it = pSteps->begin();
    while (it != pSteps->end() && it->m_flSeconds <= step.m_flSeconds)
        ++it;
    pSteps->insert(it, std::move(step));
}

bool BReadGroupUpdate(const std::string &sPath, std::string *psSerialized, std::string *pError)
{
    std::ifstream f(sPath, std::ios::binary);
    if (!f) {
        *pError = "cannot read the group update file " + sPath;
        return false;
    }
    std::string sText;
    char rgch[4096];
    while (f.read(rgch, sizeof(rgch)) || f.gcount() > 0) {
        sText.append(rgch, (size_t)f.gcount());
        if (sText.size() > (size_t)k_cubDemoGroupUpdateFileMax) {
            *pError = "the group update file " + sPath + " is larger than 64 KB";
            return false;
        }
    }
    CFarcastTogetherGroupUpdateMsg msg;
    if (!google::protobuf::TextFormat::ParseFromString(sText, &msg)) {
        *pError = "the group update file " + sPath + " is not a group update in protobuf text";
        return false;
    }
    return msg.SerializeToString(psSerialized);
}

} // namespace

bool BIsDemoDialogOption(const char *pszArg)
{
    return strcmp(pszArg, "--capture-failed") == 0 || strcmp(pszArg, "--input-disabled") == 0 ||
           strcmp(pszArg, "--group-update") == 0 || strcmp(pszArg, "--client-config") == 0;
}

bool BParseDemoDialogOption(const char *pszArg, const char *pszValue, std::vector<DemoDialogStep_t> *pSteps,
                            std::string *pError)
{
    std::vector<DemoDialogStep_t> vecNew;
    if (strcmp(pszArg, "--capture-failed") == 0) {
        std::string sReason;
        DemoDialogStep_t step;
        step.m_eKind = k_EDemoDialogCaptureFailed;
        char *pEnd = nullptr;
        bool bOK = BSplitAt(pszValue, &sReason, &step.m_flSeconds) && !sReason.empty();
        long n = bOK ? strtol(sReason.c_str(), &pEnd, 10) : -1;
        if (!bOK || *pEnd || n < 0 || n > 1000000) {
            *pError = std::string("option --capture-failed takes REASON[@SECONDS], a reason 0..1000000, not \"") +
                      pszValue + "\"";
            return false;
        }
        step.m_nValue = (int)n;
        vecNew.push_back(step);
    } else if (strcmp(pszArg, "--input-disabled") == 0) {
        std::string sList(pszValue);
        size_t nStart = 0;
        bool bDisable = true;
        for (;;) {
            size_t nComma = sList.find(',', nStart);
            DemoDialogStep_t step;
            step.m_eKind = k_EDemoDialogInputDisabled;
            step.m_nValue = bDisable;
            if (!BParseSecondsText(sList.substr(nStart, nComma == std::string::npos ? nComma : nComma - nStart),
                                   &step.m_flSeconds) ||
                (!vecNew.empty() && step.m_flSeconds < vecNew.back().m_flSeconds)) {
                *pError = std::string("option --input-disabled takes rising times in seconds, comma-separated, not \"") +
                          pszValue + "\"";
                return false;
            }
            vecNew.push_back(step);
            bDisable = !bDisable;
            if (nComma == std::string::npos)
                break;
            nStart = nComma + 1;
        }
    } else if (strcmp(pszArg, "--group-update") == 0) {
        std::string sPath;
        DemoDialogStep_t step;
        step.m_eKind = k_EDemoDialogGroupUpdate;
        if (!BSplitAt(pszValue, &sPath, &step.m_flSeconds) || sPath.empty()) {
            *pError = std::string("option --group-update takes PATH[@SECONDS], not \"") + pszValue + "\"";
            return false;
        }
        if (!BReadGroupUpdate(sPath, &step.m_sGroupUpdate, pError))
            return false;
        vecNew.push_back(step);
    } else if (strcmp(pszArg, "--client-config") == 0) {
        std::string sText;
        DemoDialogStep_t step;
        step.m_eKind = k_EDemoDialogClientConfig;
        CStreamingClientConfig config;
        if (!BSplitAt(pszValue, &sText, &step.m_flSeconds) ||
            !google::protobuf::TextFormat::ParseFromString(sText, &config) || !config.SerializeToString(&step.m_sGroupUpdate)) {
            *pError = std::string("option --client-config takes a CStreamingClientConfig in protobuf text[@SECONDS], not \"") +
                      pszValue + "\"";
            return false;
        }
        vecNew.push_back(step);
    } else {
        *pError = std::string("unknown option \"") + pszArg + "\"";
        return false;
    }
    if (pSteps->size() + vecNew.size() > (size_t)k_nDemoDialogStepsMax) {
        *pError = "too many dialog steps (at most " + std::to_string(k_nDemoDialogStepsMax) + ")";
        return false;
    }
    for (DemoDialogStep_t &step : vecNew)
        Insert(pSteps, std::move(step));
    return true;
}

void CDemoHost::SendDueDialogSteps(uint32 nNow)
{
    const std::vector<DemoDialogStep_t> &vecSteps = m_Options.m_vecDialogSteps;
    while (m_nNextDialogStep < vecSteps.size()) {
        const DemoDialogStep_t &step = vecSteps[m_nNextDialogStep];
        if ((double)(uint32)(nNow - m_nStreamStart) < step.m_flSeconds * k_nStreamTimeSecond)
            return;
        ++m_nNextDialogStep;
        switch (step.m_eKind) {
        case k_EDemoDialogCaptureFailed: {
            // Written by hand so that reasons outside the enumeration go out as they are: field
            // 1, a varint.
            std::string sBytes(1, '\x08');
            for (uint32 u = (uint32)step.m_nValue;; u >>= 7) {
                if (u < 0x80) {
                    sBytes += (char)u;
                    break;
                }
                sBytes += (char)((u & 0x7f) | 0x80);
            }
            SendControlBytes(k_EStreamControlCaptureFailed, sBytes);
            LogEvent("capture failed " + std::to_string(step.m_nValue));
            break;
        }
        case k_EDemoDialogInputDisabled: {
            CSetInputTemporarilyDisabledMsg msg;
            msg.set_disabled(step.m_nValue != 0);
            SendControl(k_EStreamControlSetInputTemporarilyDisabled, msg);
            LogEvent(step.m_nValue ? "input disabled" : "input enabled");
            break;
        }
        case k_EDemoDialogGroupUpdate:
            SendControlBytes(k_EStreamControlFarcastTogetherGroupUpdate, step.m_sGroupUpdate);
            LogEvent("group update");
            break;
        case k_EDemoDialogClientConfig: {
            CSetStreamingClientConfig msg;
            msg.mutable_config()->ParseFromString(step.m_sGroupUpdate);
            SendControl(k_EStreamControlSetStreamingClientConfig, msg);
            LogEvent("client config " + msg.config().ShortDebugString());
            break;
        }
        }
    }
}
