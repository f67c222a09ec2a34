// The networking library's public utilities interface: message allocation, the library clock,
// debug output, configuration values, address and identity text, and the relay-network and
// polling operations that the relay client's subclass fills.
#pragma once

#include "kelvonetworkingsockets/kelvonetworkingtypes.h"

class IKelvoNetworkingUtils
{
public:
    // A message with a payload buffer of that size; null when message objects are unavailable.
    virtual KelvoNetworkingMessage_t *AllocateMessage(int cbAllocateBuffer) = 0;

    virtual EKelvoNetworkingAvailability GetRelayNetworkStatus(KelvoRelayNetworkStatus_t *pDetails) = 0;
    virtual float GetLocalPingLocation(KelvoNetworkPingLocation_t &result) = 0;
    virtual int EstimatePingBetweenLocations(const KelvoNetworkPingLocation_t &location1,
                                             const KelvoNetworkPingLocation_t &location2) = 0;
    virtual int EstimatePingFromLocalHost(const KelvoNetworkPingLocation_t &remoteLocation) = 0;
    virtual void ConvertPingLocationToString(const KelvoNetworkPingLocation_t &location, char *pszBuf,
                                             int cchBufSize) = 0;
    virtual bool ParsePingLocationString(const char *pszString, KelvoNetworkPingLocation_t &result) = 0;
    virtual bool CheckPingDataUpToDate(float flMaxAgeSeconds) = 0;
    virtual int GetPingToDataCenter(KelvoNetworkingPOPID popID, KelvoNetworkingPOPID *pViaRelayPoP) = 0;
    virtual int GetDirectPingToPOP(KelvoNetworkingPOPID popID) = 0;
    virtual int GetPOPCount() = 0;
    virtual int GetPOPList(KelvoNetworkingPOPID *list, int nListSz) = 0;

    // Microseconds on the library clock (never goes back).
    virtual KelvoNetworkingMicroseconds GetLocalTimestamp() = 0;
    // Messages up to eDetailLevel go to pfnFunc (level 0 or a null function removes it).
    virtual void SetDebugOutputFunction(int eDetailLevel, FKelvoNetworkingSocketsDebugOutput pfnFunc) = 0;
    // Always 1: no address is a fake one.
    virtual int GetFakeIPTypeForIPv4(uint32 nIPv4) = 0;
    // Always 80: fake addresses are not supported.
    virtual int ResolveFakeAddressIdentity(const KelvoNetworkingIPAddr &fakeIP, KelvoNetworkingIdentity *pOutRealIdentity) = 0;

    virtual bool SetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType,
                                intptr_t scopeObj, EKelvoNetworkingConfigDataType eDataType, const void *pArg) = 0;
    virtual EKelvoNetworkingConfigResult GetConfigValue(EKelvoNetworkingConfigValue eValue,
                                                        EKelvoNetworkingConfigScope eScopeType, intptr_t scopeObj,
                                                        EKelvoNetworkingConfigDataType *pOutDataType, void *pResult,
                                                        size_t *cbResult) = 0;
    virtual const char *GetConfigValueInfo(EKelvoNetworkingConfigValue eValue,
                                           EKelvoNetworkingConfigDataType *pOutDataType,
                                           EKelvoNetworkingConfigScope *pOutScope) = 0;
    virtual EKelvoNetworkingConfigValue IterateConfigValues(EKelvoNetworkingConfigValue eCurrent,
                                                            bool bEnumerateDevVars) = 0;

    virtual void IPAddrToString(const KelvoNetworkingIPAddr &addr, char *buf, size_t cbBuf, bool bWithPort) = 0;
    virtual bool ParseIPAddr(KelvoNetworkingIPAddr *pAddr, const char *pszStr) = 0;
    virtual int GetFakeIPType(const KelvoNetworkingIPAddr &addr) = 0;
    virtual void IdentityToString(const KelvoNetworkingIdentity &identity, char *buf, size_t cbBuf) = 0;
    virtual bool ParseIdentity(KelvoNetworkingIdentity *pIdentity, const char *pszStr) = 0;

    // Two platform operations without effect in this program.
    virtual void PlatformReserved1() = 0;
    virtual void PlatformReserved2() = 0;

    virtual void SetManualPollMode(bool bFlag) = 0;
    virtual void Poll(int msMaxWaitTime) = 0;
    virtual void SetICESessionFactory(IKelvoNetworkingICESessionFactory *pFactory) = 0;
    // Applies a relay network configuration JSON text. False: errMsg (1024 characters) says why
    // and the configuration in use is unchanged.
    virtual bool SetNetworkConfigText(const char *pszText, size_t cchText, char *errMsg) = 0;
};

class IClientNetworkingUtils : public IKelvoNetworkingUtils
{
};
