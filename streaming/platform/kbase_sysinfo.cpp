// Processor, operating-system, memory and environment facts, read from /proc with cpuid and SDL
// as fall-backs, and the quoting process launcher.
#include <cerrno>
#include <climits>
#include <cpuid.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kbase/sysinfo.h"
#include "kbase/threadsync.h"
#include "streaming/platform/kbase_sysinfo_internal.h"
#include "kutil/utlvector.h"
#include "tstdlib/strsplit.h"
#include "tstdlib/strtools.h"

namespace {

CThreadMutex s_FactsLock;
CUtlString s_strFactsRoot;

CPUInformation s_CPUInfo;
bool s_bCPUInfoFilled = false;
char s_szVendor[13];
bool s_bVendorFilled = false;
char s_szModel[48];
bool s_bModelFilled = false;
int s_nOSType = 0;
bool s_bOSTypeCached = false;
int s_n64Bit = -1;
int s_nPaneo = -1;

// Lines of /proc/cpuinfo are read in pieces of at most 255 characters.
constexpr int k_cchCpuInfoLine = 256;

bool BStartsWithNoCase(const char *pszLine, const char *pszPrefix)
{
    return V_strnicmp(pszLine, pszPrefix, strlen(pszPrefix)) == 0;
}

// The value after the first ":" of a line, with the blanks after the colon skipped (so that the
// cut to the buffer's length keeps the text's own characters).
const char *ValueAfterColon(const char *pszLine)
{
    const char *pColon = strchr(pszLine, ':');
    if (!pColon)
        return nullptr;
    ++pColon;
    while (*pColon == ' ' || *pColon == '\t')
        ++pColon;
    return pColon;
}

// The first line of /proc/cpuinfo that begins with pszKey, its value cut and trimmed into pszOut.
bool BReadCpuInfoValue(const char *pszKey, char *pszOut, int cchOut)
{
    FILE *fp = fopen(SystemFactsPath("/proc/cpuinfo").String(), "r");
    if (!fp)
        return false;
    char szLine[k_cchCpuInfoLine];
    bool bFound = false;
    while (fgets(szLine, sizeof(szLine), fp)) {
        if (!BStartsWithNoCase(szLine, pszKey))
            continue;
        if (const char *pszValue = ValueAfterColon(szLine)) {
            V_strncpy(pszOut, pszValue, cchOut);
            V_StrTrim(pszOut);
            bFound = pszOut[0] != '\0';
        }
        break;
    }
    fclose(fp);
    return bFound;
}

// Number after the colon of a "core id" / "physical id" line, or -1 outside 0 ... 255.
int IdFromLine(const char *pszLine)
{
    const char *pszValue = ValueAfterColon(pszLine);
    if (!pszValue)
        return -1;
    char *pEnd = nullptr;
    errno = 0;
    long n = strtol(pszValue, &pEnd, 10);
    if (pEnd == pszValue || errno != 0 || n < 0 || n > 255)
        return -1;
    return int(n);
}

void FillProcessorCounts(CPUInformation &info)
{
    FILE *fp = fopen(SystemFactsPath("/proc/cpuinfo").String(), "r");
    if (!fp) {
        info.m_nLogicalProcessors = 1;
        info.m_nPhysicalProcessors = 1;
        AssertMsg(false, "!\"couldn't read cpu information from /proc/cpuinfo\"");
        return;
    }
    bool rgbCoreIds[256] = {};
    bool rgbPhysicalIds[256] = {};
    uint8 nLogical = 0;
    char szLine[k_cchCpuInfoLine];
    while (fgets(szLine, sizeof(szLine), fp)) {
        if (BStartsWithNoCase(szLine, "processor")) {
            ++nLogical;
        } else if (BStartsWithNoCase(szLine, "core id")) {
            int n = IdFromLine(szLine);
            if (n >= 0)
                rgbCoreIds[n] = true;
        } else if (BStartsWithNoCase(szLine, "physical id")) {
            int n = IdFromLine(szLine);
            if (n >= 0)
                rgbPhysicalIds[n] = true;
        }
    }
    fclose(fp);
    int nCores = 0, nSockets = 0;
    for (int i = 0; i < 256; ++i) {
        nCores += rgbCoreIds[i];
        nSockets += rgbPhysicalIds[i];
    }
    info.m_nLogicalProcessors = nLogical;
    int nPhysical = nCores * nSockets;
    info.m_nPhysicalProcessors = nPhysical ? uint8(nPhysical) : nLogical;
}

void FillVendorLocked()
{
    if (s_bVendorFilled)
        return;
    s_szVendor[0] = '\0';
    if (!BReadCpuInfoValue("vendor_id", s_szVendor, sizeof(s_szVendor))) {
        unsigned int eax, ebx, ecx, edx;
        if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
            memcpy(s_szVendor + 0, &ebx, 4);
            memcpy(s_szVendor + 4, &edx, 4);
            memcpy(s_szVendor + 8, &ecx, 4);
            s_szVendor[12] = '\0';
            V_StrTrim(s_szVendor);
        }
    }
    if (!s_szVendor[0])
        V_strncpy(s_szVendor, "Generic_x86", sizeof(s_szVendor));
    if (!s_szVendor[0])
        V_strncpy(s_szVendor, "Unknown", sizeof(s_szVendor));
    s_bVendorFilled = true;
}

void FillModelLocked()
{
    if (s_bModelFilled)
        return;
    s_szModel[0] = '\0';
    if (!BReadCpuInfoValue("model name", s_szModel, sizeof(s_szModel))) {
        unsigned int nHighest = __get_cpuid_max(0x80000000u, nullptr);
        if (nHighest > 0x80000003u) {
            char szBrand[49] = {};
            for (unsigned int i = 0; i < 3; ++i) {
                unsigned int regs[4];
                __cpuid(0x80000002u + i, regs[0], regs[1], regs[2], regs[3]);
                memcpy(szBrand + 16 * i, regs, 16);
            }
            V_strncpy(s_szModel, szBrand, sizeof(s_szModel));
            V_StrTrim(s_szModel);
        }
    }
    if (!s_szModel[0])
        V_strncpy(s_szModel, "Unknown", sizeof(s_szModel));
    s_bModelFilled = true;
}

} // namespace

CUtlString SystemFactsPath(const char *pszAbsolutePath)
{
    CUtlString strPath;
    {
        AUTO_LOCK(s_FactsLock);
        strPath = s_strFactsRoot;
    }
    strPath.Append(pszAbsolutePath);
    return strPath;
}

void SetSystemFactsRootForTesting(const char *pszRoot)
{
    {
        AUTO_LOCK(s_FactsLock);
        s_strFactsRoot.Set(pszRoot ? pszRoot : "");
        s_bCPUInfoFilled = false;
        s_bVendorFilled = false;
        s_bModelFilled = false;
        s_bOSTypeCached = false;
        s_n64Bit = -1;
        s_nPaneo = -1;
    }
    ForgetGamingDeviceType();
}

const char *GetProcessorVendor()
{
    AUTO_LOCK(s_FactsLock);
    FillVendorLocked();
    return s_szVendor;
}

const char *GetProcessorModelName()
{
    const char *pszModel;
    {
        AUTO_LOCK(s_FactsLock);
        FillModelLocked();
        pszModel = s_szModel;
    }
    LogDetail("Hardware: %s", pszModel);
    return pszModel;
}

const CPUInformation &GetCPUInfo()
{
    {
        AUTO_LOCK(s_FactsLock);
        if (s_bCPUInfoFilled)
            return s_CPUInfo;
    }
    // Counted outside the lock: SystemFactsPath takes it.
    CPUInformation info = {};
    info.m_Size = 56;
    FillProcessorCounts(info);
    info.m_nFeatures1 = k_nCPUFeature1Always;
    static const struct {
        SDL_bool (*pfnHas)();
        bool bSecondByte;
        uint8 nBit;
    } s_rgFeatures[] = {
        {SDL_HasSSE, false, k_nCPUFeature1SSE},     {SDL_HasSSE2, false, k_nCPUFeature1SSE2},
        {SDL_HasSSE3, false, k_nCPUFeature1SSE3},   {SDL_HasSSE41, false, k_nCPUFeature1SSE41},
        {SDL_HasSSE42, true, k_nCPUFeature2SSE42}, {SDL_HasMMX, true, k_nCPUFeature2MMX},
        {SDL_HasAVX, true, k_nCPUFeature2AVX},
    };
    for (const auto &feature : s_rgFeatures) {
        if (feature.pfnHas())
            (feature.bSecondByte ? info.m_nFeatures2 : info.m_nFeatures1) |= feature.nBit;
    }
    info.m_szProcessorID = GetProcessorVendor();
    info.m_szProcessorBrand = GetProcessorModelName();

    AUTO_LOCK(s_FactsLock);
    if (!s_bCPUInfoFilled) {
        s_CPUInfo = info;
        s_bCPUInfoFilled = true;
    }
    return s_CPUInfo;
}

int OSTypeFromKernelVersionLine(const char *pszLine)
{
    if (!pszLine || strlen(pszLine) < 14)
        return k_eOSTypeLinuxUnknown;
    const char *p = pszLine + 14; // after "Linux version "
    if (p[0] == '2' && p[1] == '.') {
        // p[3] lies past the text when it ends after "2.".
        if (p[2] == '\0' || p[3] != '.')
            return k_eOSTypeLinuxUnknown;
        switch (p[2]) {
        case '2': return k_eOSTypeLinux22;
        case '4': return k_eOSTypeLinux24;
        case '6': return k_eOSTypeLinux26;
        default: return k_eOSTypeLinuxUnknown;
        }
    }
    if (p[0] == '3' && p[1] == '.') {
        const char *q = p + 2;
        int nMinor = 0, nDigits = 0;
        while (*q >= '0' && *q <= '9' && nDigits < 6) {
            nMinor = nMinor * 10 + (*q - '0');
            ++q;
            ++nDigits;
        }
        if (nDigits == 0 || *q != '.')
            return k_eOSTypeLinuxUnknown;
        if (nMinor > 9)
            return k_eOSTypeLinux310;
        if (nMinor >= 6)
            return k_eOSTypeLinux36;
        if (nMinor == 5)
            return k_eOSTypeLinux35;
        if (nMinor >= 2)
            return k_eOSTypeLinux32;
    }
    return k_eOSTypeLinuxUnknown;
}

int GetOSType()
{
    {
        AUTO_LOCK(s_FactsLock);
        if (s_bOSTypeCached)
            return s_nOSType;
    }
    FILE *fp = fopen(SystemFactsPath("/proc/version").String(), "r");
    if (!fp)
        return k_eOSTypeLinuxUnknown;
    char szLine[1024];
    if (!fgets(szLine, sizeof(szLine), fp))
        szLine[0] = '\0';
    fclose(fp);
    int nType = OSTypeFromKernelVersionLine(szLine);
    AUTO_LOCK(s_FactsLock);
    s_nOSType = nType;
    s_bOSTypeCached = true;
    return nType;
}

bool BIsOSVersionAtLeast(int nCurrent, int nWanted)
{
    if (nWanted >= 0)
        return nCurrent >= nWanted;
    if (nWanted == -1)
        return true;
    if (nWanted >= -102 && nWanted <= -2)
        return nWanted <= nCurrent && nCurrent < -1;
    if (nWanted >= -203 && nWanted <= -103)
        return nWanted <= nCurrent && nCurrent < -102;
    if (nWanted >= -500 && nWanted <= -401)
        return nWanted <= nCurrent && nCurrent < -400;
    if (nWanted >= -600 && nWanted <= -501)
        return nWanted <= nCurrent && nCurrent < -500;
    if (nWanted == -300 || nWanted == -700 || nWanted == -675)
        return nCurrent == nWanted;
    return false;
}

bool BIsRunningOSVersionAtLeast(int nWanted)
{
    return BIsOSVersionAtLeast(GetOSType(), nWanted);
}

int OSTypeToPlatformType(int nOSType, bool b64Bit)
{
    if (nOSType == -300)
        return 5;
    if (nOSType == -700)
        return 13;
    if (nOSType >= 0)
        return b64Bit ? 2 : 1;
    if (nOSType >= -102 && nOSType <= -2)
        return 4;
    if (nOSType >= -203 && nOSType <= -103)
        return b64Bit ? 3 : 6;
    if (nOSType >= -500 && nOSType <= -401)
        return b64Bit ? 8 : 7;
    if (nOSType >= -600 && nOSType <= -501)
        return b64Bit ? 10 : 9;
    if (nOSType == -675)
        return 12;
    return 0;
}

bool BIs64BitOS()
{
    AUTO_LOCK(s_FactsLock);
    if (s_n64Bit < 0) {
        struct utsname name;
        bool b64 = false;
        if (uname(&name) == 0)
            b64 = BStartsWithNoCase(name.machine, "x86_64") || BStartsWithNoCase(name.machine, "aarch64");
        s_n64Bit = b64 ? 1 : 0;
    }
    return s_n64Bit == 1;
}

int GetPhysicalMemoryMB()
{
    FILE *fp = fopen(SystemFactsPath("/proc/meminfo").String(), "r");
    if (!fp)
        return 0;
    char szLine[256];
    int64 nMB = 0;
    while (fgets(szLine, sizeof(szLine), fp)) {
        if (strncmp(szLine, "MemTotal:", 9) != 0)
            continue;
        errno = 0;
        long long nKB = strtoll(szLine + 9, nullptr, 10);
        if (errno == ERANGE || nKB < 0)
            nKB = errno == ERANGE ? LLONG_MAX : 0;
        nMB = int64(nKB / 1024);
        break;
    }
    fclose(fp);
    return int(nMB > 131072 ? 131072 : nMB);
}

bool BIsRunningUnderPaneo()
{
    AUTO_LOCK(s_FactsLock);
    if (s_nPaneo < 0) {
        const char *pszDisplay = getenv("PANEO_WAYLAND_DISPLAY");
        s_nPaneo = (pszDisplay && *pszDisplay) ? 1 : 0;
    }
    return s_nPaneo == 1;
}

bool BIsSpecialDisplayPlatform()
{
    return false;
}

bool BIsFirstPlatformClassDevice()
{
    return false;
}

bool BIsSecondPlatformClassDevice()
{
    return false;
}

bool BIsThirdPlatformClassDevice()
{
    return false;
}
