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

    // The relays' availability (m_eAvailAnyRelay of the record), the whole cached record into
    // *pDetails when given; never fails, a problem shows as a failed availability.
    virtual EKelvoNetworkingAvailability GetRelayNetworkStatus(KelvoRelayNetworkStatus_t *pDetails) = 0;
    // Our ping location into result and its age in seconds. -1 when there is none yet (no relay
    // network access, no finished ping measurement, no POP with a ping); result is then empty.
    virtual float GetLocalPingLocation(KelvoNetworkPingLocation_t &result) = 0;
    // Estimated ping in ms between the two hosts; -2 when either location is empty or they
    // share no POP with a direct ping on one side.
    virtual int EstimatePingBetweenLocations(const KelvoNetworkPingLocation_t &location1,
                                             const KelvoNetworkPingLocation_t &location2) = 0;
    // Estimated ping in ms from this host to the location; -1 while no ping measurement has
    // finished, -2 when no POP of the location is usable here.
    virtual int EstimatePingFromLocalHost(const KelvoNetworkPingLocation_t &remoteLocation) = 0;
    virtual void ConvertPingLocationToString(const KelvoNetworkPingLocation_t &location, char *pszBuf,
                                             int cchBufSize) = 0;
    // True when the text gave at least one marker; false on null, empty or malformed text,
    // with result then empty.
    virtual bool ParsePingLocationString(const char *pszString, KelvoNetworkPingLocation_t &result) = 0;
    // True when the relays are available and the last ping measurement finished less than
    // flMaxAgeSeconds ago. Otherwise false, and a new measurement is started unless one runs
    // (nothing is started without relay network access).
    virtual bool CheckPingDataUpToDate(float flMaxAgeSeconds) = 0;
    // The best route's ping in ms to the POP, and the POP it passes through into *pViaRelayPoP
    // (0 without a route). -2 for an unknown POP; without a route -1 while the relays'
    // availability is Waiting, Previously, Failed or DependencyUnavailable, else -2.
    virtual int GetPingToDataCenter(KelvoNetworkingPOPID popID, KelvoNetworkingPOPID *pViaRelayPoP) = 0;
    // Our direct ping in ms to the POP's cluster; -2 when the POP is unknown or has no direct
    // ping.
    virtual int GetDirectPingToPOP(KelvoNetworkingPOPID popID) = 0;
    // How many POPs the relay network configuration names; 0 when none is loaded.
    virtual int GetPOPCount() = 0;
    // Copies up to nListSz POP ids into list (the rest of it zeroed) and returns how many; 0
    // when list is null or nListSz is 0 or less (nothing written).
    virtual int GetPOPList(KelvoNetworkingPOPID *list, int nListSz) = 0;

    // Microseconds on the library clock (never goes back).
    virtual KelvoNetworkingMicroseconds GetLocalTimestamp() = 0;
    // Messages up to eDetailLevel go to pfnFunc (level 0 or a null function removes it).
    virtual void SetDebugOutputFunction(int eDetailLevel, FKelvoNetworkingSocketsDebugOutput pfnFunc) = 0;
    // Always 1: no address is a fake one; never fails.
    virtual int GetFakeIPTypeForIPv4(uint32 nIPv4) = 0;
    // Always 80: fake addresses are not supported, so no address resolves; nothing is written.
    virtual int ResolveFakeAddressIdentity(const KelvoNetworkingIPAddr &fakeIP, KelvoNetworkingIdentity *pOutRealIdentity) = 0;

    // Sets a configuration value in a scope (a null pArg resets it). False when the id is
    // unknown or read-only, the scope object or the value refused, or the value locked; the
    // value is then unchanged.
    virtual bool SetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType,
                                intptr_t scopeObj, EKelvoNetworkingConfigDataType eDataType, const void *pArg) = 0;
    // The value's effective setting into pResult (*cbResult: its size in, the size written or
    // needed out) and its type into *pOutDataType. OK when set in that scope, OKInherited when
    // it comes from a parent; k_EKelvoNetworkingConfigResult_BadValue for an unknown id or a
    // null cbResult, _BadScopeObject when the scope object names nothing (*cbResult 0),
    // _BufferTooSmall with the size needed in *cbResult (nothing written).
    virtual EKelvoNetworkingConfigResult GetConfigValue(EKelvoNetworkingConfigValue eValue,
                                                        EKelvoNetworkingConfigScope eScopeType, intptr_t scopeObj,
                                                        EKelvoNetworkingConfigDataType *pOutDataType, void *pResult,
                                                        size_t *cbResult) = 0;
    // The value's name, with its type and registered scope into the out values when given;
    // null for an unknown id (nothing written).
    virtual const char *GetConfigValueInfo(EKelvoNetworkingConfigValue eValue,
                                           EKelvoNetworkingConfigDataType *pOutDataType,
                                           EKelvoNetworkingConfigScope *pOutScope) = 0;
    // The value after eCurrent in id order (the first for k_EKelvoNetworkingConfig_Invalid),
    // leaving out pointers, per-connection values and, without bEnumerateDevVars, the
    // development ones. k_EKelvoNetworkingConfig_Invalid after the last or for an unknown id.
    virtual EKelvoNetworkingConfigValue IterateConfigValues(EKelvoNetworkingConfigValue eCurrent,
                                                            bool bEnumerateDevVars) = 0;

    virtual void IPAddrToString(const KelvoNetworkingIPAddr &addr, char *buf, size_t cbBuf, bool bWithPort) = 0;
    // Reads an address ("1.2.3.4:27015", "[::1]:80", with or without the port) into *pAddr.
    // False for null or malformed text, and *pAddr is then cleared.
    virtual bool ParseIPAddr(KelvoNetworkingIPAddr *pAddr, const char *pszStr) = 0;
    // Always 1: no address is a fake one; never fails.
    virtual int GetFakeIPType(const KelvoNetworkingIPAddr &addr) = 0;
    virtual void IdentityToString(const KelvoNetworkingIdentity &identity, char *buf, size_t cbBuf) = 0;
    // Reads an identity text ("kelvoid:...", "ip:...", "str:..." and the other prefixes; an
    // unknown "prefix:rest" is kept as an unknown form) into *pIdentity. False for null, empty,
    // malformed or too long text, and *pIdentity is then cleared.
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
