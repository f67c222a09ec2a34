// The utilities object's base class: everything of the public utilities interface except the
// relay, platform and polling operations, which the relay client's subclass provides.
#pragma once

#include "kelvonetworkingsockets/ikelvonetworkingutils.h"

namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkingUtils : public IClientNetworkingUtils
{
public:
    // Builds the configuration tables the first time. Application id 0.
    CKelvoNetworkingUtils();
    virtual ~CKelvoNetworkingUtils();

    // As IKelvoNetworkingUtils declares them (each one's failure is written there).
    KelvoNetworkingMessage_t *AllocateMessage(int cbAllocateBuffer) override;
    KelvoNetworkingMicroseconds GetLocalTimestamp() override;
    void SetDebugOutputFunction(int eDetailLevel, FKelvoNetworkingSocketsDebugOutput pfnFunc) override;
    int GetFakeIPTypeForIPv4(uint32 nIPv4) override;
    int ResolveFakeAddressIdentity(const KelvoNetworkingIPAddr &fakeIP, KelvoNetworkingIdentity *pOutRealIdentity) override;
    bool SetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType, intptr_t scopeObj,
                        EKelvoNetworkingConfigDataType eDataType, const void *pArg) override;
    EKelvoNetworkingConfigResult GetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType,
                                                intptr_t scopeObj, EKelvoNetworkingConfigDataType *pOutDataType,
                                                void *pResult, size_t *cbResult) override;
    const char *GetConfigValueInfo(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigDataType *pOutDataType,
                                   EKelvoNetworkingConfigScope *pOutScope) override;
    EKelvoNetworkingConfigValue IterateConfigValues(EKelvoNetworkingConfigValue eCurrent, bool bEnumerateDevVars) override;
    void IPAddrToString(const KelvoNetworkingIPAddr &addr, char *buf, size_t cbBuf, bool bWithPort) override;
    bool ParseIPAddr(KelvoNetworkingIPAddr *pAddr, const char *pszStr) override;
    int GetFakeIPType(const KelvoNetworkingIPAddr &addr) override;
    void IdentityToString(const KelvoNetworkingIdentity &identity, char *buf, size_t cbBuf) override;
    bool ParseIdentity(KelvoNetworkingIdentity *pIdentity, const char *pszStr) override;

    virtual uint32 GetAppID() const { return m_nAppID; }
    // Wall-clock seconds since the epoch (the system's time(); never fails).
    virtual int64 GetTimeSecs();
    // "lib Mmm DD YYYY HH:MM:SS" of this build, and "linux": static texts, never null.
    virtual const char *GetBuildString();
    virtual const char *GetPlatformString();
    // Application id back to 0.
    virtual void FreeResources();

protected:
    uint32 m_nAppID = 0;
};

} // namespace KelvoNetworkingSocketsLib
