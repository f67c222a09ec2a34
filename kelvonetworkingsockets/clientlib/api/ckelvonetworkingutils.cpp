// The utilities object's base: delegations to the clock, the log, the configuration registry
// and the text forms.
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutils.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

KelvoNetworkingMessage_t *(*g_pfnAllocateMessage)(int cbSize) = nullptr;

CKelvoNetworkingUtils::CKelvoNetworkingUtils()
{
    EnsureConfigValueTableInitted();
}

CKelvoNetworkingUtils::~CKelvoNetworkingUtils() = default;

KelvoNetworkingMessage_t *CKelvoNetworkingUtils::AllocateMessage(int cbAllocateBuffer)
{
    return g_pfnAllocateMessage ? g_pfnAllocateMessage(cbAllocateBuffer) : nullptr;
}

KelvoNetworkingMicroseconds CKelvoNetworkingUtils::GetLocalTimestamp()
{
    return GetLocalTimestampUsec();
}

void CKelvoNetworkingUtils::SetDebugOutputFunction(int eDetailLevel, FKelvoNetworkingSocketsDebugOutput pfnFunc)
{
    InternalSetDebugOutputFunction(eDetailLevel, pfnFunc);
}

int CKelvoNetworkingUtils::GetFakeIPTypeForIPv4(uint32)
{
    return 1;
}

int CKelvoNetworkingUtils::ResolveFakeAddressIdentity(const KelvoNetworkingIPAddr &, KelvoNetworkingIdentity *)
{
    return 80;
}

bool CKelvoNetworkingUtils::SetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType,
                                           intptr_t scopeObj, EKelvoNetworkingConfigDataType eDataType,
                                           const void *pArg)
{
    return KelvoNetworkingSocketsLib::SetConfigValue(eValue, eScopeType, scopeObj, eDataType, pArg);
}

EKelvoNetworkingConfigResult CKelvoNetworkingUtils::GetConfigValue(EKelvoNetworkingConfigValue eValue,
                                                                   EKelvoNetworkingConfigScope eScopeType,
                                                                   intptr_t scopeObj,
                                                                   EKelvoNetworkingConfigDataType *pOutDataType,
                                                                   void *pResult, size_t *cbResult)
{
    return KelvoNetworkingSocketsLib::GetConfigValue(eValue, eScopeType, scopeObj, pOutDataType, pResult, cbResult);
}

const char *CKelvoNetworkingUtils::GetConfigValueInfo(EKelvoNetworkingConfigValue eValue,
                                                      EKelvoNetworkingConfigDataType *pOutDataType,
                                                      EKelvoNetworkingConfigScope *pOutScope)
{
    return KelvoNetworkingSocketsLib::GetConfigValueInfo(eValue, pOutDataType, pOutScope);
}

EKelvoNetworkingConfigValue CKelvoNetworkingUtils::IterateConfigValues(EKelvoNetworkingConfigValue eCurrent,
                                                                       bool bEnumerateDevVars)
{
    return KelvoNetworkingSocketsLib::IterateConfigValues(eCurrent, bEnumerateDevVars);
}

void CKelvoNetworkingUtils::IPAddrToString(const KelvoNetworkingIPAddr &addr, char *buf, size_t cbBuf, bool bWithPort)
{
    addr.ToString(buf, cbBuf, bWithPort);
}

bool CKelvoNetworkingUtils::ParseIPAddr(KelvoNetworkingIPAddr *pAddr, const char *pszStr)
{
    return pAddr->ParseString(pszStr);
}

int CKelvoNetworkingUtils::GetFakeIPType(const KelvoNetworkingIPAddr &)
{
    return 1;
}

void CKelvoNetworkingUtils::IdentityToString(const KelvoNetworkingIdentity &identity, char *buf, size_t cbBuf)
{
    identity.ToString(buf, cbBuf);
}

bool CKelvoNetworkingUtils::ParseIdentity(KelvoNetworkingIdentity *pIdentity, const char *pszStr)
{
    return pIdentity->ParseString(sizeof(KelvoNetworkingIdentity), pszStr);
}

int64 CKelvoNetworkingUtils::GetTimeSecs()
{
    return (int64)time(nullptr);
}

const char *CKelvoNetworkingUtils::GetBuildString()
{
    // __DATE__ is "Mmm dd yyyy" with a blank-padded day; the text pads it with a zero.
    static char s_szBuild[32];
    if (!s_szBuild[0]) {
        const char *pszDate = __DATE__;
        char szMonth[4] = {pszDate[0], pszDate[1], pszDate[2], 0};
        int nDay = (pszDate[4] == ' ' ? 0 : pszDate[4] - '0') * 10 + (pszDate[5] - '0');
        snprintf(s_szBuild, sizeof(s_szBuild), "lib %s %02d %s %s", szMonth, nDay, pszDate + 7, __TIME__);
    }
    return s_szBuild;
}

const char *CKelvoNetworkingUtils::GetPlatformString()
{
    return "linux";
}

void CKelvoNetworkingUtils::FreeResources()
{
    m_nAppID = 0;
}

} // namespace KelvoNetworkingSocketsLib
